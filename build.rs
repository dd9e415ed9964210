//! Builds the C++ engine into a static library and links it into the proc-macro.
//!
//! Only the standard library is used here: the crate has no dependencies, so this does by hand
//! what a build helper crate would do (one compiler process per source file under cargo's
//! jobserver, then `ar`), with the same environment variables.
//!
//! A proc-macro runs inside the compiler, so the engine is always built for the host: `CXX`,
//! `CXXFLAGS`, `AR` and `CXXSTDLIB` are looked up as `VAR_<host>`, `VAR_<host_with_underscores>`,
//! `HOST_VAR`, then `VAR`.

use std::env;
use std::ffi::OsString;
use std::fs::{self, File};
use std::io::{self, Read, Write};
use std::mem::ManuallyDrop;
use std::path::{Path, PathBuf};
use std::process::{self, Command, Output};
use std::sync::{Arc, Condvar, Mutex, MutexGuard};
use std::thread;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    // The folder, not only today's files: a new source must rerun this script. Nothing writes
    // into engine/ (CMake and the fuzzers build under build/).
    println!("cargo:rerun-if-changed=engine");
    // The probes' answer depends on whether feature gates are allowed.
    for var in ["RUSTC_BOOTSTRAP", "RUSTFLAGS", "CARGO_ENCODED_RUSTFLAGS"] {
        println!("cargo:rerun-if-env-changed={var}");
    }
    println!("cargo:rustc-check-cfg=cfg(tarvek_span_join)");
    println!("cargo:rustc-check-cfg=cfg(tarvek_span_join_gated)");

    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let host = env::var("HOST")
        .or_else(|_| env::var("TARGET"))
        .unwrap_or_default();
    if host.ends_with("-msvc") {
        fail(&format!(
            "tarvek_macros cannot be built for the host `{host}`: its build needs a \
             GCC-compatible C++17 compiler (g++ or clang) and `ar`, so use a `*-gnu` toolchain."
        ));
    }
    let vars = HostVars { host: &host };

    let sources = engine_sources(&manifest_dir.join("engine")).unwrap_or_else(|e| {
        fail(&format!(
            "tarvek_macros: cannot read the engine sources: {e}"
        ));
    });
    if sources.is_empty() {
        fail("tarvek_macros: no engine sources found in engine/");
    }

    let cxx = vars.tool("CXX", "c++");
    let ar = vars.tool("AR", "ar");
    let flags = vars.flags("CXXFLAGS");
    let stdlib = vars.get("CXXSTDLIB");

    // The largest units first: the last one to finish bounds the whole step. The probes are
    // short and go right after the largest unit, so they never end up last.
    let mut jobs: Vec<Job> = sources
        .iter()
        .map(|(source, _)| Job::Compile {
            object: out_dir
                .join(source.file_stem().expect("source file name"))
                .with_extension("o"),
            source: source.clone(),
        })
        .collect();
    let probes = span_join_probes(&out_dir);
    let at = jobs.len().min(1);
    jobs.splice(at..at, probes);

    let runner = Runner {
        cxx: &cxx,
        flags: &flags,
    };
    let results = run_jobs(&jobs, |job| runner.run(job));

    let mut failed = 0;
    for (job, result) in jobs.iter().zip(&results) {
        if let Job::Compile { source, .. } = job {
            if !report_compile(&cxx, source, result) {
                failed += 1;
            }
        }
    }
    if failed > 0 {
        fail(&format!(
            "tarvek_macros: {failed} of {} engine sources failed to compile",
            sources.len()
        ));
    }

    let objects: Vec<&Path> = jobs
        .iter()
        .filter_map(|job| match job {
            Job::Compile { object, .. } => Some(object.as_path()),
            Job::Probe { .. } => None,
        })
        .collect();
    archive(&ar, &objects, &out_dir.join("libtarvek_engine.a"));

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=tarvek_engine");
    let runtime = match stdlib {
        // Set but empty: the flags or the toolchain bring the runtime themselves.
        Some(lib) => lib.to_string_lossy().into_owned(),
        None => match env::var("CARGO_CFG_TARGET_OS").unwrap_or_default().as_str() {
            "macos" | "ios" | "freebsd" | "openbsd" => "c++".to_owned(),
            _ => "stdc++".to_owned(),
        },
    };
    if !runtime.is_empty() {
        println!("cargo:rustc-link-lib=dylib={runtime}");
    }

    let passed = |name: &str| {
        jobs.iter().zip(&results).any(|(job, result)| {
            matches!(job, Job::Probe { name: n, .. } if *n == name)
                && matches!(result, Ok(out) if out.status.success())
        })
    };
    if passed(PROBE_PLAIN) {
        println!("cargo:rustc-cfg=tarvek_span_join");
    } else if passed(PROBE_GATED) {
        println!("cargo:rustc-cfg=tarvek_span_join");
        println!("cargo:rustc-cfg=tarvek_span_join_gated");
    }
}

/// Environment lookup for a tool that runs on the host, the way C/C++ build helpers do it.
struct HostVars<'a> {
    host: &'a str,
}

impl HostVars<'_> {
    /// The first of `VAR_<host>`, `VAR_<host_with_underscores>`, `HOST_VAR`, `VAR` that is set.
    fn get(&self, var: &str) -> Option<OsString> {
        let names = [
            format!("{var}_{}", self.host),
            format!("{var}_{}", self.host.replace('-', "_")),
            format!("HOST_{var}"),
            var.to_owned(),
        ];
        for name in &names {
            println!("cargo:rerun-if-env-changed={name}");
        }
        names.iter().find_map(env::var_os)
    }

    /// A program and its leading arguments (`ccache g++`, `env CCACHE_DISABLE=1 c++`). A value
    /// naming an existing file is taken whole, so paths with spaces work.
    fn tool(&self, var: &str, default: &str) -> Tool {
        let value = self.get(var).unwrap_or_default();
        if Path::new(&value).is_file() {
            return Tool {
                program: value,
                args: Vec::new(),
            };
        }
        let mut words = value
            .to_str()
            .map(|v| v.split_whitespace().map(OsString::from).collect())
            .unwrap_or_else(|| vec![value.clone()]);
        if words.is_empty() {
            words.push(default.into());
        }
        let program = words.remove(0);
        Tool {
            program,
            args: words,
        }
    }

    fn flags(&self, var: &str) -> Vec<String> {
        self.get(var)
            .map(|f| {
                f.to_string_lossy()
                    .split_ascii_whitespace()
                    .map(str::to_owned)
                    .collect()
            })
            .unwrap_or_default()
    }
}

struct Tool {
    program: OsString,
    args: Vec<OsString>,
}

impl Tool {
    fn command(&self) -> Command {
        let mut command = Command::new(&self.program);
        command.args(&self.args);
        command
    }

    /// As written in the environment, for messages.
    fn shown(&self) -> String {
        let mut words = vec![self.program.to_string_lossy().into_owned()];
        words.extend(self.args.iter().map(|a| a.to_string_lossy().into_owned()));
        words.join(" ")
    }
}

/// The library's translation units, largest first (tests and the test-only lexer are left out),
/// with their sizes.
fn engine_sources(engine: &Path) -> io::Result<Vec<(PathBuf, u64)>> {
    let mut sources = Vec::new();
    for entry in fs::read_dir(engine)? {
        let entry = entry?;
        let path = entry.path();
        let name = path
            .file_name()
            .and_then(|n| n.to_str())
            .unwrap_or_default();
        if path.is_file() && name.ends_with(".cc") && !name.ends_with("_test.cc") {
            sources.push((path.clone(), entry.metadata()?.len()));
        }
    }
    sources.sort_by(|a, b| b.1.cmp(&a.1).then_with(|| a.0.cmp(&b.0)));
    Ok(sources)
}

enum Job {
    Compile {
        source: PathBuf,
        object: PathBuf,
    },
    Probe {
        name: &'static str,
        command: Command,
    },
}

struct Runner<'a> {
    cxx: &'a Tool,
    flags: &'a [String],
}

impl Runner<'_> {
    fn run(&self, job: &Job) -> io::Result<Output> {
        match job {
            Job::Compile { source, object } => self
                .cxx
                .command()
                .args(["-std=c++17", "-O2", "-fPIC"])
                .args(self.flags)
                .arg("-c")
                .arg(source)
                .arg("-o")
                .arg(object)
                .output(),
            Job::Probe { command, .. } => {
                // `Command::output` needs `&mut`; rebuild it from its parts.
                let mut again = Command::new(command.get_program());
                again.args(command.get_args());
                again.output()
            }
        }
    }
}

/// Whether the compile went well; says what went wrong otherwise.
fn report_compile(cxx: &Tool, source: &Path, result: &io::Result<Output>) -> bool {
    match result {
        Ok(out) if out.status.success() => true,
        Err(e) if e.kind() == io::ErrorKind::NotFound => fail(&format!(
            "tarvek_macros needs a C++17 compiler: none found as `{}`; set CXX (or HOST_CXX) to one.",
            cxx.shown()
        )),
        Err(e) => fail(&format!(
            "tarvek_macros: cannot run the C++ compiler `{}`: {e}",
            cxx.shown()
        )),
        Ok(out) => {
            eprintln!(
                "tarvek_macros: `{}` failed on {} ({}):",
                cxx.shown(),
                source.display(),
                out.status
            );
            for stream in [&out.stdout, &out.stderr] {
                if !stream.is_empty() {
                    eprintln!("{}", String::from_utf8_lossy(stream).trim_end());
                }
            }
            false
        }
    }
}

fn archive(ar: &Tool, objects: &[&Path], lib: &Path) {
    // `ar crs` adds to an existing archive; start afresh so removed sources leave no objects.
    let _ = fs::remove_file(lib);
    match ar.command().arg("crs").arg(lib).args(objects).output() {
        Ok(out) if out.status.success() => {}
        Ok(out) => {
            eprintln!("{}", String::from_utf8_lossy(&out.stderr));
            fail(&format!(
                "tarvek_macros: `{} crs` failed ({})",
                ar.shown(),
                out.status
            ));
        }
        Err(e) if e.kind() == io::ErrorKind::NotFound => fail(&format!(
            "tarvek_macros needs an archiver: none found as `{}`; set AR (or HOST_AR) to one.",
            ar.shown()
        )),
        Err(e) => fail(&format!("tarvek_macros: cannot run `{}`: {e}", ar.shown())),
    }
}

const PROBE_PLAIN: &str = "tarvek_probe_join";
const PROBE_GATED: &str = "tarvek_probe_join_gated";

/// Whether this compiler lets a proc-macro join two spans, with or without the
/// `proc_macro_span` feature gate (without it, an arm's span is the span of its first token).
/// The probes are compiled as the crate is: same wrappers, flags and target, and the gated
/// form only where the flags allow that feature.
fn span_join_probes(out_dir: &Path) -> Vec<Job> {
    const BODY: &str = "extern crate proc_macro;\n\
        fn _join(a: proc_macro::Span, b: proc_macro::Span) -> Option<proc_macro::Span> {\n\
            a.join(b)\n\
        }\n";
    let rustflags: Vec<OsString> = match env::var_os("CARGO_ENCODED_RUSTFLAGS") {
        Some(f) if !f.is_empty() => f
            .to_string_lossy()
            .split('\x1f')
            .map(OsString::from)
            .collect(),
        _ => Vec::new(),
    };
    let mut forms = vec![(PROBE_PLAIN, BODY.to_owned())];
    if feature_allowed(&rustflags, "proc_macro_span") {
        forms.push((PROBE_GATED, format!("#![feature(proc_macro_span)]\n{BODY}")));
    }

    // Cargo runs `$RUSTC_WORKSPACE_WRAPPER $RUSTC_WRAPPER $RUSTC ...`, leaving out unset ones.
    let mut invocation: Vec<OsString> = ["RUSTC_WORKSPACE_WRAPPER", "RUSTC_WRAPPER"]
        .iter()
        .filter_map(env::var_os)
        .filter(|w| !w.is_empty())
        .collect();
    invocation.push(env::var_os("RUSTC").unwrap_or_else(|| "rustc".into()));
    let target = env::var_os("TARGET");

    forms
        .into_iter()
        .filter_map(|(name, source)| {
            let file = out_dir.join(format!("{name}.rs"));
            fs::write(&file, source).ok()?;
            let mut command = Command::new(&invocation[0]);
            command.args(&invocation[1..]);
            command
                .args(["--crate-type", "proc-macro", "--edition", "2021"])
                .args(["--emit=metadata", "--crate-name", name]);
            if let Some(target) = &target {
                command.arg("--target").arg(target);
            }
            // After the user's flags, so `-D warnings` there cannot fail a probe.
            command
                .args(&rustflags)
                .args(["-A", "warnings", "--out-dir"])
                .arg(out_dir)
                .arg(&file);
            Some(Job::Probe { name, command })
        })
        .collect()
}

/// Whether `-Z allow-features=...` in the flags, if any, lets `feature` through.
fn feature_allowed(flags: &[OsString], feature: &str) -> bool {
    let mut allowed: Option<String> = None;
    let mut flags = flags.iter().map(|f| f.to_string_lossy());
    while let Some(flag) = flags.next() {
        let option = match flag.strip_prefix("-Z") {
            Some("") => flags.next().map(|f| f.into_owned()),
            Some(rest) => Some(rest.to_owned()),
            None => None,
        };
        if let Some(list) = option
            .as_deref()
            .and_then(|o| o.strip_prefix("allow-features="))
        {
            allowed = Some(list.to_owned());
        }
    }
    allowed.is_none_or(|list| list.split(',').any(|f| f.trim() == feature))
}

// ---------------------------------------------------------------------------------------------
// Running jobs under cargo's jobserver.
//
// This process holds one implicit token, so one job can always run. Each further job runs on a
// token read from the jobserver (one byte) and written back as soon as no job waits for it.
// Without a usable jobserver, NUM_JOBS jobs run at a time.

/// Runs every job and returns their results in order; at most as many at once as cargo allows.
fn run_jobs<R: Send>(jobs: &[Job], run: impl Fn(&Job) -> R + Sync) -> Vec<R> {
    let num_jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(1)
        .max(1);
    let client = Jobserver::from_env();
    let shared = Arc::new(Shared {
        state: Mutex::new(State {
            pending: jobs.len(),
            running: 0,
            held: Vec::new(),
            reading: false,
            exiting: false,
            broken: client.is_none(),
            num_jobs,
        }),
        changed: Condvar::new(),
        client,
    });
    let reader = shared.client.as_ref().map(|_| {
        let shared = Arc::clone(&shared);
        thread::spawn(move || shared.read_tokens())
    });

    let results: Vec<Mutex<Option<R>>> = jobs.iter().map(|_| Mutex::new(None)).collect();
    thread::scope(|scope| {
        for (job, slot) in jobs.iter().zip(&results) {
            let mut state = shared.lock();
            while state.running >= state.limit() {
                state = shared
                    .changed
                    .wait(state)
                    .unwrap_or_else(|e| e.into_inner());
            }
            state.pending -= 1;
            state.running += 1;
            drop(state);
            shared.changed.notify_all();
            let (shared, run) = (&shared, &run);
            scope.spawn(move || {
                let result = run(job);
                *slot.lock().unwrap_or_else(|e| e.into_inner()) = Some(result);
                let mut state = shared.lock();
                state.running -= 1;
                shared.give_back_unneeded(&mut state);
                drop(state);
                shared.changed.notify_all();
            });
        }
    });
    shared.finish(reader);

    results
        .into_iter()
        .map(|r| {
            r.into_inner()
                .unwrap_or_else(|e| e.into_inner())
                .expect("every job ran")
        })
        .collect()
}

/// The jobserver's pipe or fifo: one byte read is one token, written back to release it. The
/// files are never closed here: inherited descriptors stay cargo's, and a fifo opened here is
/// closed when the process exits.
struct Jobserver {
    read: ManuallyDrop<File>,
    write: ManuallyDrop<File>,
}

impl Jobserver {
    /// The client that `CARGO_MAKEFLAGS` names (`--jobserver-auth=R,W`, `--jobserver-fds=R,W`
    /// or `--jobserver-auth=fifo:PATH`), if it is usable.
    fn from_env() -> Option<Jobserver> {
        let flags = env::var("CARGO_MAKEFLAGS").ok()?;
        let auth = flags
            .split_ascii_whitespace()
            .filter_map(|f| {
                f.strip_prefix("--jobserver-auth=")
                    .or_else(|| f.strip_prefix("--jobserver-fds="))
            })
            .next_back()?;
        if let Some(path) = auth.strip_prefix("fifo:") {
            let fifo = fs::OpenOptions::new()
                .read(true)
                .write(true)
                .open(path)
                .ok()?;
            let copy = fifo.try_clone().ok()?;
            let client = Jobserver {
                read: ManuallyDrop::new(fifo),
                write: ManuallyDrop::new(copy),
            };
            return client.is_pipe().then_some(client);
        }
        let (r, w) = auth.split_once(',')?;
        Jobserver::inherited(r.parse().ok()?, w.parse().ok()?)
    }

    #[cfg(unix)]
    fn inherited(read: i32, write: i32) -> Option<Jobserver> {
        use std::os::unix::io::FromRawFd;
        // Standard streams are never the jobserver; a number naming one is a stale setting.
        if read <= 2 || write <= 2 || !fd_is_open(read) || !fd_is_open(write) {
            return None;
        }
        // SAFETY: both descriptors are open in this process (checked above) and, held in
        // ManuallyDrop, are never closed here: they stay cargo's.
        let client = unsafe {
            Jobserver {
                read: ManuallyDrop::new(File::from_raw_fd(read)),
                write: ManuallyDrop::new(File::from_raw_fd(write)),
            }
        };
        client.is_pipe().then_some(client)
    }

    #[cfg(not(unix))]
    fn inherited(_read: i32, _write: i32) -> Option<Jobserver> {
        None
    }

    fn is_pipe(&self) -> bool {
        #[cfg(unix)]
        {
            use std::os::unix::fs::FileTypeExt;
            [&self.read, &self.write]
                .iter()
                .all(|f| f.metadata().is_ok_and(|m| m.file_type().is_fifo()))
        }
        #[cfg(not(unix))]
        {
            false
        }
    }

    fn acquire(&self) -> Option<u8> {
        let mut byte = [0u8];
        loop {
            match (&*self.read).read(&mut byte) {
                Ok(1) => return Some(byte[0]),
                Err(e) if e.kind() == io::ErrorKind::Interrupted => continue,
                _ => return None,
            }
        }
    }

    fn release(&self, token: u8) -> bool {
        (&*self.write).write_all(&[token]).is_ok()
    }
}

/// Whether `fd` is an open descriptor of this process, asked without taking it over.
#[cfg(unix)]
fn fd_is_open(fd: i32) -> bool {
    Path::new("/dev/fd").join(fd.to_string()).exists()
        || Path::new("/proc/self/fd").join(fd.to_string()).exists()
}

struct Shared {
    state: Mutex<State>,
    changed: Condvar,
    client: Option<Jobserver>,
}

struct State {
    /// Jobs not started yet.
    pending: usize,
    running: usize,
    /// Tokens taken from the jobserver, as read (make wants the same bytes back).
    held: Vec<u8>,
    /// The reader thread is blocked reading a token.
    reading: bool,
    exiting: bool,
    /// No usable jobserver: NUM_JOBS is the limit.
    broken: bool,
    num_jobs: usize,
}

impl State {
    fn limit(&self) -> usize {
        if self.broken {
            self.num_jobs
        } else {
            1 + self.held.len()
        }
    }

    fn wants_token(&self) -> bool {
        !self.broken && !self.exiting && self.pending > 0 && self.running >= self.limit()
    }
}

impl Shared {
    fn lock(&self) -> MutexGuard<'_, State> {
        self.state.lock().unwrap_or_else(|e| e.into_inner())
    }

    /// The reader thread: takes a token whenever a job waits for one.
    fn read_tokens(&self) {
        let Some(client) = &self.client else { return };
        let mut state = self.lock();
        loop {
            while !state.exiting && !state.wants_token() {
                state = self.changed.wait(state).unwrap_or_else(|e| e.into_inner());
            }
            if state.exiting {
                return;
            }
            state.reading = true;
            drop(state);
            let token = client.acquire();
            state = self.lock();
            state.reading = false;
            match token {
                // `finish` wrote a byte to wake this read: keeping this one evens it out.
                Some(_) if state.exiting => return,
                Some(token) if state.wants_token() => state.held.push(token),
                Some(token) => {
                    if !client.release(token) {
                        state.broken = true;
                    }
                }
                None => state.broken = true,
            }
            drop(state);
            self.changed.notify_all();
            state = self.lock();
        }
    }

    /// Writes back tokens that no waiting job needs.
    fn give_back_unneeded(&self, state: &mut State) {
        let Some(client) = &self.client else { return };
        while !state.held.is_empty() && state.pending < state.limit().saturating_sub(state.running)
        {
            let token = state.held.pop().expect("a held token");
            if !client.release(token) {
                state.broken = true;
            }
        }
    }

    /// Gives every token back and stops the reader thread.
    fn finish(&self, reader: Option<thread::JoinHandle<()>>) {
        let Some(client) = &self.client else { return };
        let mut state = self.lock();
        state.exiting = true;
        for token in std::mem::take(&mut state.held) {
            client.release(token);
        }
        let wake = state.reading;
        drop(state);
        self.changed.notify_all();
        // A reader blocked in `read` takes this byte (or another once one is free) and keeps it;
        // if the write fails there is nothing to wait for.
        if (!wake || client.release(b'+')) && reader.is_some() {
            let _ = reader.map(thread::JoinHandle::join);
        }
    }
}

fn fail(message: &str) -> ! {
    eprintln!("{message}");
    process::exit(1);
}
