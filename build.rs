//! Builds the C++ engine into a static library and links it into the proc-macro.
//!
//! Only the standard library is used here: the crate has no dependencies, so this does by hand
//! what a build helper crate would do (one compiler process per source file, then `ar`).

use std::env;
use std::ffi::OsString;
use std::fs;
use std::io;
use std::path::{Path, PathBuf};
use std::process::{self, Command, Output};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=CXX");
    println!("cargo:rerun-if-env-changed=CXXFLAGS");
    println!("cargo:rerun-if-env-changed=AR");
    println!("cargo:rustc-check-cfg=cfg(tarvek_span_join)");
    println!("cargo:rustc-check-cfg=cfg(tarvek_span_join_gated)");

    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));

    let sources = engine_sources(&manifest_dir.join("engine")).unwrap_or_else(|e| {
        fail(&format!(
            "tarvek_macros: cannot read the engine sources: {e}"
        ));
    });
    if sources.is_empty() {
        fail("tarvek_macros: no engine sources found in engine/");
    }

    let objects = compile_all(&sources, &out_dir);
    archive(&objects, &out_dir.join("libtarvek_engine.a"));

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=tarvek_engine");
    let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let runtime = match target_os.as_str() {
        "macos" | "ios" | "freebsd" | "openbsd" => "c++",
        _ => "stdc++",
    };
    println!("cargo:rustc-link-lib=dylib={runtime}");

    probe_span_join(&out_dir);
}

/// The library's translation units (tests and the test-only lexer are left out) and, for change
/// tracking, every engine file they can include.
fn engine_sources(engine: &Path) -> io::Result<Vec<PathBuf>> {
    let mut sources = Vec::new();
    for entry in fs::read_dir(engine)? {
        let path = entry?.path();
        if !path.is_file() {
            continue;
        }
        let name = path
            .file_name()
            .and_then(|n| n.to_str())
            .unwrap_or_default();
        let is_source = name.ends_with(".cc") && !name.ends_with("_test.cc");
        if is_source || name.ends_with(".h") {
            println!("cargo:rerun-if-changed={}", path.display());
        }
        if is_source {
            sources.push(path);
        }
    }
    sources.sort();
    Ok(sources)
}

fn compiler() -> OsString {
    env::var_os("CXX")
        .filter(|c| !c.is_empty())
        .unwrap_or_else(|| "c++".into())
}

fn extra_flags() -> Vec<String> {
    env::var("CXXFLAGS")
        .map(|f| f.split_whitespace().map(str::to_owned).collect())
        .unwrap_or_default()
}

/// Compiles every source into OUT_DIR, a bounded number of compiler processes at a time.
fn compile_all(sources: &[PathBuf], out_dir: &Path) -> Vec<PathBuf> {
    let cxx = compiler();
    let flags = extra_flags();
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(1)
        .clamp(1, sources.len());

    let objects: Vec<PathBuf> = sources
        .iter()
        .map(|s| {
            out_dir
                .join(s.file_stem().expect("source file name"))
                .with_extension("o")
        })
        .collect();
    let next = AtomicUsize::new(0);
    let failures: Mutex<Vec<(usize, io::Result<Output>)>> = Mutex::new(Vec::new());

    thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::Relaxed);
                if i >= sources.len() {
                    break;
                }
                let result = Command::new(&cxx)
                    .args(["-std=c++17", "-O2", "-fPIC"])
                    .args(&flags)
                    .arg("-c")
                    .arg(&sources[i])
                    .arg("-o")
                    .arg(&objects[i])
                    .output();
                let ok = matches!(&result, Ok(out) if out.status.success());
                if !ok {
                    failures.lock().unwrap().push((i, result));
                }
            });
        }
    });

    let mut failures = failures.into_inner().unwrap();
    if failures.is_empty() {
        return objects;
    }
    failures.sort_by_key(|(i, _)| *i);
    for (i, result) in &failures {
        match result {
            Err(e) if e.kind() == io::ErrorKind::NotFound => fail(&format!(
                "tarvek_macros needs a C++17 compiler: none found as `{}`; set CXX to one.",
                cxx.to_string_lossy()
            )),
            Err(e) => fail(&format!(
                "tarvek_macros: cannot run the C++ compiler `{}`: {e}",
                cxx.to_string_lossy()
            )),
            Ok(out) => {
                eprintln!(
                    "tarvek_macros: `{}` failed on {} ({}):",
                    cxx.to_string_lossy(),
                    sources[*i].display(),
                    out.status
                );
                for stream in [&out.stdout, &out.stderr] {
                    if !stream.is_empty() {
                        eprintln!("{}", String::from_utf8_lossy(stream).trim_end());
                    }
                }
            }
        }
    }
    fail(&format!(
        "tarvek_macros: {} of {} engine sources failed to compile",
        failures.len(),
        sources.len()
    ));
}

fn archive(objects: &[PathBuf], lib: &Path) {
    let ar = env::var_os("AR")
        .filter(|a| !a.is_empty())
        .unwrap_or_else(|| "ar".into());
    // `ar crs` adds to an existing archive; start afresh so removed sources leave no objects.
    let _ = fs::remove_file(lib);
    match Command::new(&ar).arg("crs").arg(lib).args(objects).output() {
        Ok(out) if out.status.success() => {}
        Ok(out) => {
            eprintln!("{}", String::from_utf8_lossy(&out.stderr));
            fail(&format!(
                "tarvek_macros: `{} crs` failed ({})",
                ar.to_string_lossy(),
                out.status
            ));
        }
        Err(e) if e.kind() == io::ErrorKind::NotFound => fail(&format!(
            "tarvek_macros needs an archiver: none found as `{}`; set AR to one.",
            ar.to_string_lossy()
        )),
        Err(e) => fail(&format!(
            "tarvek_macros: cannot run `{}`: {e}",
            ar.to_string_lossy()
        )),
    }
}

/// Finds out whether this compiler lets a proc-macro join two spans, with or without the
/// `proc_macro_span` feature gate. Without it, an arm's span is the span of its first token.
fn probe_span_join(out_dir: &Path) {
    const BODY: &str = "extern crate proc_macro;\n\
        fn _join(a: proc_macro::Span, b: proc_macro::Span) -> Option<proc_macro::Span> {\n\
            a.join(b)\n\
        }\n";
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let compiles = |name: &str, source: String| -> bool {
        let file = out_dir.join(format!("{name}.rs"));
        if fs::write(&file, source).is_err() {
            return false;
        }
        Command::new(&rustc)
            .args([
                "--crate-type",
                "proc-macro",
                "--edition",
                "2021",
                "--emit=metadata",
            ])
            .args(["-A", "warnings", "--crate-name", name])
            .arg("--out-dir")
            .arg(out_dir)
            .arg(&file)
            .output()
            .map(|out| out.status.success())
            .unwrap_or(false)
    };
    if compiles("tarvek_probe_join", BODY.to_owned()) {
        println!("cargo:rustc-cfg=tarvek_span_join");
    } else if compiles(
        "tarvek_probe_join_gated",
        format!("#![feature(proc_macro_span)]\n{BODY}"),
    ) {
        println!("cargo:rustc-cfg=tarvek_span_join");
        println!("cargo:rustc-cfg=tarvek_span_join_gated");
    }
}

fn fail(message: &str) -> ! {
    eprintln!("{message}");
    process::exit(1);
}
