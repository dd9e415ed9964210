//! Builds the C++ engine into a static library and links it into the proc-macro.
//!
//! Only the standard library is used here: the crate has no dependencies, so this does by hand
//! what a build helper crate would do (compiler processes under cargo's jobserver, then `ar`),
//! reading the same environment variables. The code is kept plain (loops rather than iterator
//! chains, one argument type) because compiling this file is on the critical path of every
//! clean build.
//!
//! A proc-macro runs inside the compiler, so the engine is always built for the host: `CXX`,
//! `CXXFLAGS`, `AR` and `CXXSTDLIB` are looked up as `VAR_<host>`, `VAR_<host_with_underscores>`,
//! `HOST_VAR`, then `VAR`.

use std::env;
use std::fs::{self, File};
use std::io::{self, Read, Write};
use std::mem::ManuallyDrop;
use std::path::{Path, PathBuf};
use std::process::{self, Command, Output};
use std::sync::{Condvar, Mutex, MutexGuard};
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
    let host = match env::var("HOST") {
        Ok(host) => host,
        Err(_) => env::var("TARGET").unwrap_or_default(),
    };
    if host.ends_with("-msvc") {
        fail(&format!(
            "tarvek_macros cannot be built for the host `{host}`: its build needs a \
             GCC-compatible C++17 compiler (g++ or clang) and `ar`, so use a `*-gnu` toolchain."
        ));
    }

    let cxx = tool(host_var(&host, "CXX"), "c++");
    let ar = tool(host_var(&host, "AR"), "ar");
    let flags = words(&host_var(&host, "CXXFLAGS").unwrap_or_default());
    let stdlib = host_var(&host, "CXXSTDLIB");

    let sources = match engine_sources(&manifest_dir.join("engine")) {
        Ok(sources) if sources.is_empty() => {
            fail("tarvek_macros: no engine sources found in engine/")
        }
        Ok(sources) => sources,
        Err(e) => fail(&format!(
            "tarvek_macros: cannot read the engine sources: {e}"
        )),
    };
    let mut jobs = match plan_units(&sources, &out_dir) {
        Ok(units) => units,
        Err(e) => fail(&format!("tarvek_macros: cannot write to OUT_DIR: {e}")),
    };
    // The probes are short and go right after the largest job, so they never end up last.
    let probes = span_join_probes(&out_dir);
    let probes_at = 1;
    let probes_end = probes_at + probes.len();
    for (i, probe) in probes.into_iter().enumerate() {
        jobs.insert(probes_at + i, probe);
    }

    let results = run_jobs(&jobs, &cxx, &flags);

    let mut objects = Vec::new();
    let mut failed = 0;
    for (i, result) in results.iter().enumerate() {
        if (probes_at..probes_end).contains(&i) {
            continue;
        }
        for (source, object, output) in result {
            if report_compile(&cxx, source, output) {
                objects.push(object.as_path());
            } else {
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
    archive(&ar, &objects, &out_dir.join("libtarvek_engine.a"));

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=tarvek_engine");
    // Set but empty: the flags or the toolchain bring the runtime themselves.
    let runtime = stdlib.unwrap_or_else(|| {
        match env::var("CARGO_CFG_TARGET_OS").unwrap_or_default().as_str() {
            "macos" | "ios" | "freebsd" | "openbsd" => "c++".to_owned(),
            _ => "stdc++".to_owned(),
        }
    });
    if !runtime.is_empty() {
        println!("cargo:rustc-link-lib=dylib={runtime}");
    }

    let passed = |i: usize| {
        i < probes_end
            && matches!(results[i].first(), Some((_, _, Ok(out))) if out.status.success())
    };
    if passed(probes_at) {
        println!("cargo:rustc-cfg=tarvek_span_join");
    } else if passed(probes_at + 1) {
        println!("cargo:rustc-cfg=tarvek_span_join");
        println!("cargo:rustc-cfg=tarvek_span_join_gated");
    }
}

/// The first of `VAR_<host>`, `VAR_<host_with_underscores>`, `HOST_VAR`, `VAR` that is set, as
/// C/C++ build helpers look up a tool that runs on the host.
fn host_var(host: &str, var: &str) -> Option<String> {
    let names = [
        format!("{var}_{host}"),
        format!("{var}_{}", host.replace('-', "_")),
        format!("HOST_{var}"),
        var.to_owned(),
    ];
    let mut found = None;
    for name in &names {
        println!("cargo:rerun-if-env-changed={name}");
        if found.is_none() {
            found = env::var(name).ok();
        }
    }
    found
}

fn words(text: &str) -> Vec<String> {
    let mut words = Vec::new();
    for word in text.split_ascii_whitespace() {
        words.push(word.to_owned());
    }
    words
}

/// A program and the arguments it always gets.
struct Tool {
    program: String,
    args: Vec<String>,
}

/// A compiler or archiver from its variable: a program and its leading arguments (`ccache g++`,
/// `env CCACHE_DISABLE=1 c++`). A value naming an existing file is taken whole, so paths with
/// spaces work.
fn tool(value: Option<String>, default: &str) -> Tool {
    let value = value.unwrap_or_default();
    if Path::new(&value).is_file() {
        return Tool {
            program: value,
            args: Vec::new(),
        };
    }
    let mut args = words(&value);
    if args.is_empty() {
        args.push(default.to_owned());
    }
    let program = args.remove(0);
    Tool { program, args }
}

impl Tool {
    fn command(&self) -> Command {
        let mut command = Command::new(&self.program);
        command.args(&self.args);
        command
    }

    /// As written in the environment, for messages.
    fn shown(&self) -> String {
        let mut shown = self.program.clone();
        for arg in &self.args {
            shown.push(' ');
            shown.push_str(arg);
        }
        shown
    }
}

/// The library's translation units, largest first, with their sizes (tests and the test-only
/// lexer are left out).
fn engine_sources(engine: &Path) -> io::Result<Vec<(PathBuf, u64)>> {
    let mut sources = Vec::new();
    for entry in fs::read_dir(engine)? {
        let entry = entry?;
        let path = entry.path();
        let name = path
            .file_name()
            .and_then(|n| n.to_str())
            .unwrap_or_default();
        if name.ends_with(".cc") && !name.ends_with("_test.cc") && path.is_file() {
            sources.push((path, entry.metadata()?.len()));
        }
    }
    sources.sort_by(|a, b| b.1.cmp(&a.1).then(a.0.cmp(&b.0)));
    Ok(sources)
}

/// One process: a compile of one or more sources, or a probe (a command, once).
struct Job {
    /// The sources, and the generated file that includes them when there are several.
    sources: Vec<PathBuf>,
    group: Option<PathBuf>,
    object: PathBuf,
    probe: Option<Tool>,
}

/// Estimated compile cost, in bytes of engine source: a unit pays its size and the headers (the
/// standard ones are most of a small unit's cost) once; each source of a group pays its size and
/// the headers that only it includes. Fitted to the engine's units at -O2.
const HEADER_BYTES: u64 = 12 * 1024;
const MEMBER_BYTES: u64 = 2560;

/// One job per source, except that the smallest sources are compiled together, a few at a time,
/// through generated files that include them: a group pays the shared headers once. No group is
/// estimated above the largest unit, so none becomes the slowest compile. Jobs come largest first:
/// the last one to finish bounds the whole step.
fn plan_units(sources: &[(PathBuf, u64)], out_dir: &Path) -> io::Result<Vec<Job>> {
    let budget = sources[0].1;
    let mut planned: Vec<(u64, Job)> = Vec::new();
    let mut members: Vec<PathBuf> = Vec::new();
    let mut size = 0;
    // Smallest first; `sources` is sorted largest first.
    for (i, (source, bytes)) in sources.iter().enumerate().rev() {
        if size + bytes + MEMBER_BYTES > budget && !members.is_empty() {
            planned.push(group_job(&members, size, out_dir)?);
            members.clear();
            size = 0;
        }
        // Once two sources no longer fit together, neither do larger ones.
        let pairs = i > 0 && 2 * MEMBER_BYTES + bytes + sources[i - 1].1 <= budget;
        if members.is_empty() && !pairs {
            for (source, bytes) in &sources[..=i] {
                planned.push((HEADER_BYTES + bytes, single_job(source, out_dir)));
            }
            break;
        }
        members.push(source.clone());
        size += bytes + MEMBER_BYTES;
    }
    if !members.is_empty() {
        planned.push(group_job(&members, size, out_dir)?);
    }
    planned.sort_by_key(|job| std::cmp::Reverse(job.0));
    let mut jobs = Vec::new();
    for (_, job) in planned {
        jobs.push(job);
    }
    Ok(jobs)
}

fn single_job(source: &Path, out_dir: &Path) -> Job {
    let stem = source.file_stem().unwrap_or_default();
    Job {
        sources: vec![source.to_path_buf()],
        group: None,
        object: out_dir.join(stem).with_extension("o"),
        probe: None,
    }
}

/// A job for `members`, with its estimated cost; one member alone is a single job. Each group's
/// file has the same name, in a folder of its own.
fn group_job(members: &[PathBuf], size: u64, out_dir: &Path) -> io::Result<(u64, Job)> {
    if members.len() == 1 {
        return Ok((HEADER_BYTES + size, single_job(&members[0], out_dir)));
    }
    let stem = members[0].file_stem().unwrap_or_default().to_string_lossy();
    let dir = out_dir.join(format!("group_{stem}"));
    fs::create_dir_all(&dir)?;
    let file = dir.join("tarvek_small_units.cc");
    let mut text = String::new();
    for source in members {
        text.push_str(&format!("#include \"{}\"\n", source.display()));
    }
    fs::write(&file, text)?;
    let job = Job {
        sources: members.to_vec(),
        group: Some(file),
        object: out_dir.join(format!("group_{stem}.o")),
        probe: None,
    };
    Ok((HEADER_BYTES + size, job))
}

/// Each source (or group) of a job, its object and how its compile went.
type Compiled = Vec<(PathBuf, PathBuf, io::Result<Output>)>;

fn run_job(job: &Job, cxx: &Tool, flags: &[String]) -> Compiled {
    let compile = |source: &Path, object: &Path| {
        cxx.command()
            .args(["-std=c++17", "-O2", "-fPIC"])
            .args(flags)
            .arg("-c")
            .arg(source)
            .arg("-o")
            .arg(object)
            .output()
    };
    if let Some(probe) = &job.probe {
        return vec![(PathBuf::new(), PathBuf::new(), probe.command().output())];
    }
    let source = job.group.as_ref().unwrap_or(&job.sources[0]);
    let output = compile(source, &job.object);
    let ok = matches!(&output, Ok(out) if out.status.success());
    let mut compiled = vec![(source.clone(), job.object.clone(), output)];
    if ok || job.group.is_none() {
        return compiled;
    }
    // One by one, so that errors name their own file, and a name clashing between the members
    // cannot fail the build.
    compiled.clear();
    for source in &job.sources {
        let object = job
            .object
            .with_file_name(source.file_stem().unwrap_or_default())
            .with_extension("o");
        let output = compile(source, &object);
        compiled.push((source.clone(), object, output));
    }
    compiled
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

/// Whether this compiler lets a proc-macro join two spans, without and then with the
/// `proc_macro_span` feature gate (without it, an arm's span is the span of its first token).
/// The probes are compiled as the crate is: same wrappers, flags and target, and the gated
/// form only where the flags allow that feature.
fn span_join_probes(out_dir: &Path) -> Vec<Job> {
    const BODY: &str = "extern crate proc_macro;\n\
        fn _join(a: proc_macro::Span, b: proc_macro::Span) -> Option<proc_macro::Span> {\n\
            a.join(b)\n\
        }\n";
    let mut rustflags = Vec::new();
    let encoded = env::var("CARGO_ENCODED_RUSTFLAGS").unwrap_or_default();
    if !encoded.is_empty() {
        for flag in encoded.split('\x1f') {
            rustflags.push(flag.to_owned());
        }
    }
    let mut forms = vec![("tarvek_probe_join", BODY.to_owned())];
    if feature_allowed(&rustflags, "proc_macro_span") {
        forms.push((
            "tarvek_probe_join_gated",
            format!("#![feature(proc_macro_span)]\n{BODY}"),
        ));
    }

    // Cargo runs `$RUSTC_WRAPPER $RUSTC_WORKSPACE_WRAPPER $RUSTC ...`, leaving out unset ones.
    let mut invocation = Vec::new();
    for var in ["RUSTC_WRAPPER", "RUSTC_WORKSPACE_WRAPPER"] {
        match env::var(var) {
            Ok(wrapper) if !wrapper.is_empty() => invocation.push(wrapper),
            _ => {}
        }
    }
    invocation.push(env::var("RUSTC").unwrap_or_else(|_| "rustc".to_owned()));

    let mut probes = Vec::new();
    for (name, source) in forms {
        let file = out_dir.join(format!("{name}.rs"));
        if fs::write(&file, source).is_err() {
            break;
        }
        let mut args = invocation.clone();
        for arg in [
            "--crate-type",
            "proc-macro",
            "--edition",
            "2021",
            "--emit=metadata",
            "--crate-name",
            name,
        ] {
            args.push(arg.to_owned());
        }
        if let Ok(target) = env::var("TARGET") {
            args.push("--target".to_owned());
            args.push(target);
        }
        // After the user's flags, so that `-D warnings` there cannot fail a probe.
        args.extend_from_slice(&rustflags);
        for arg in ["-A", "warnings", "--out-dir"] {
            args.push(arg.to_owned());
        }
        args.push(out_dir.display().to_string());
        args.push(file.display().to_string());
        let program = args.remove(0);
        probes.push(Job {
            sources: Vec::new(),
            group: None,
            object: PathBuf::new(),
            probe: Some(Tool { program, args }),
        });
    }
    probes
}

/// Whether `-Z allow-features=...` in the flags, if any, lets `feature` through.
fn feature_allowed(flags: &[String], feature: &str) -> bool {
    let mut allowed = None;
    for (i, flag) in flags.iter().enumerate() {
        let option = match flag.strip_prefix("-Z") {
            Some("") => flags.get(i + 1).map_or("", |f| f.as_str()),
            Some(rest) => rest,
            None => continue,
        };
        if let Some(list) = option.strip_prefix("allow-features=") {
            allowed = Some(list);
        }
    }
    match allowed {
        Some(list) => list.split(',').any(|f| f.trim() == feature),
        None => true,
    }
}

// ---------------------------------------------------------------------------------------------
// Running jobs under cargo's jobserver.
//
// This process holds one implicit token, so one job can always run. Each further job runs on a
// token read from the jobserver (one byte) and written back as soon as no job waits for it.
// Without a usable jobserver, NUM_JOBS jobs run at a time.

/// Runs every job and returns their results in order; at most as many at once as cargo allows.
fn run_jobs(jobs: &[Job], cxx: &Tool, flags: &[String]) -> Vec<Compiled> {
    let mut num_jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .unwrap_or(0);
    if num_jobs == 0 {
        num_jobs = thread::available_parallelism().map_or(1, |n| n.get());
    }
    let client = Jobserver::from_env();
    let shared = Shared {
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
    };

    let mut results = Vec::new();
    let mut panicked = false;
    thread::scope(|scope| {
        let shared = &shared;
        if shared.client.is_some() {
            scope.spawn(|| shared.read_tokens());
        }
        let mut running = Vec::new();
        for job in jobs {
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
            running.push(scope.spawn(move || {
                // Frees the slot even if the job panics.
                let _slot = Slot(shared);
                run_job(job, cxx, flags)
            }));
        }
        for job in running {
            match job.join() {
                Ok(result) => results.push(result),
                Err(_) => panicked = true,
            }
        }
        shared.finish();
    });
    if panicked {
        fail("tarvek_macros: a build job panicked");
    }
    results
}

struct Slot<'a>(&'a Shared);

impl Drop for Slot<'_> {
    fn drop(&mut self) {
        let mut state = self.0.lock();
        state.running -= 1;
        self.0.give_back_unneeded(&mut state);
        drop(state);
        self.0.changed.notify_all();
    }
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
        let mut auth = None;
        for flag in flags.split_ascii_whitespace() {
            if let Some(value) = flag.strip_prefix("--jobserver-auth=") {
                auth = Some(value);
            } else if let Some(value) = flag.strip_prefix("--jobserver-fds=") {
                auth = Some(value);
            }
        }
        let auth = auth?;
        let client = if let Some(path) = auth.strip_prefix("fifo:") {
            let fifo = fs::OpenOptions::new()
                .read(true)
                .write(true)
                .open(path)
                .ok()?;
            let copy = fifo.try_clone().ok()?;
            Jobserver {
                read: ManuallyDrop::new(fifo),
                write: ManuallyDrop::new(copy),
            }
        } else {
            let (read, write) = auth.split_once(',')?;
            Jobserver::inherited(read.parse().ok()?, write.parse().ok()?)?
        };
        // Hands this process's own token back and takes one again, as a first use: a client
        // that cannot do both is no jobserver, and one whose write end works can always wake
        // the reader thread at the end.
        if client.is_pipe() && client.release(b'+') && client.acquire().is_some() {
            Some(client)
        } else {
            None
        }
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
        unsafe {
            Some(Jobserver {
                read: ManuallyDrop::new(File::from_raw_fd(read)),
                write: ManuallyDrop::new(File::from_raw_fd(write)),
            })
        }
    }

    #[cfg(not(unix))]
    fn inherited(_read: i32, _write: i32) -> Option<Jobserver> {
        None
    }

    /// Both ends are of one pipe or fifo (else a token written would never come back).
    fn is_pipe(&self) -> bool {
        #[cfg(unix)]
        {
            use std::os::unix::fs::{FileTypeExt, MetadataExt};
            match (self.read.metadata(), self.write.metadata()) {
                (Ok(r), Ok(w)) => {
                    r.file_type().is_fifo() && (r.dev(), r.ino()) == (w.dev(), w.ino())
                }
                _ => false,
            }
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
    Path::new(&format!("/dev/fd/{fd}")).exists()
        || Path::new(&format!("/proc/self/fd/{fd}")).exists()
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
            let token = state.held.pop().unwrap_or(b'+');
            if !client.release(token) {
                state.broken = true;
            }
        }
    }

    /// Gives every token back and stops the reader thread.
    fn finish(&self) {
        let Some(client) = &self.client else { return };
        let mut state = self.lock();
        state.exiting = true;
        for &token in &state.held {
            client.release(token);
        }
        state.held.clear();
        if state.reading {
            // The reader, blocked in `read`, takes this byte (or another once one is free) and
            // keeps it. The write end was tried when the client was opened.
            client.release(b'+');
        }
        drop(state);
        self.changed.notify_all();
    }
}

fn fail(message: &str) -> ! {
    eprintln!("{message}");
    process::exit(1);
}
