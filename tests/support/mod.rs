//! Runs the compiler on Rust sources that use the freshly built macros and reads back its errors.
#![allow(dead_code)]

use std::collections::BTreeMap;
use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::time::SystemTime;

pub struct Compiler {
    rustc: PathBuf,
    macros: PathBuf,
    deps: PathBuf,
    scratch: PathBuf,
    /// Further proc-macro crates given to every run: (crate name, library).
    externs: Vec<(String, PathBuf)>,
    /// The compiler's version as the libraries' metadata holds it.
    marker: String,
}

pub struct Run {
    /// One entry per error, normalised as `diagnostics` describes.
    pub errors: Vec<String>,
    /// Whether the compiler accepted the crate (lint errors make it fail, yet are not listed).
    pub success: bool,
    pub raw_stderr: String,
}

impl Compiler {
    /// The compiler that cargo uses and the proc-macro library that it built for this test run.
    ///
    /// Several builds of the library can sit in `deps/` (a plain build, the build for the tests,
    /// clippy's, another toolchain's). Only a build by this same compiler can be loaded, and its
    /// metadata names the compiler's version, so the candidates are narrowed to those; of these
    /// the newest is the one cargo rebuilt last.
    pub fn locate() -> Compiler {
        let rustc = rustc_path();
        let version = Command::new(&rustc)
            .arg("-V")
            .output()
            .unwrap_or_else(|e| panic!("cannot run {}: {e}", rustc.display()));
        let version = String::from_utf8_lossy(&version.stdout).trim().to_owned();
        // "rustc 1.95.0 (59807616e 2026-04-14)": the metadata holds the part after "rustc ".
        let marker = version
            .strip_prefix("rustc ")
            .unwrap_or(&version)
            .to_owned();
        assert!(!marker.is_empty(), "{} -V printed nothing", rustc.display());

        let macros = newest_library("tarvek_macros", &marker);
        let deps = macros.parent().expect("library directory").to_path_buf();
        let scratch = Path::new(env!("CARGO_TARGET_TMPDIR")).join("compile-fail");
        fs::create_dir_all(&scratch).expect("scratch directory");
        Compiler {
            rustc,
            macros,
            deps,
            scratch,
            externs: Vec::new(),
            marker,
        }
    }

    /// Also gives every run the proc-macro crate `name`, a dev-dependency built for this run.
    pub fn with_extern(mut self, name: &str) -> Compiler {
        let library = newest_library(name, &self.marker);
        self.externs.push((name.to_owned(), library));
        self
    }

    /// Type-checks one library crate and collects its errors; `name` keeps scratch files apart.
    pub fn check_file(&self, source: &Path, name: &str) -> Result<Run, String> {
        let out_dir = self.scratch.join(name);
        fs::create_dir_all(&out_dir).map_err(|e| format!("{}: {e}", out_dir.display()))?;
        let mut extern_arg = std::ffi::OsString::from("tarvek_macros=");
        extern_arg.push(&self.macros);
        let mut dependency = std::ffi::OsString::from("dependency=");
        dependency.push(&self.deps);
        let output = Command::new(&self.rustc)
            .args([
                "--edition",
                "2021",
                "--crate-type",
                "lib",
                "--crate-name",
                "fixture",
            ])
            .args(["--error-format=json", "--emit=metadata"])
            .arg("--extern")
            .arg(extern_arg)
            .args(self.externs.iter().flat_map(|(name, library)| {
                let mut arg = std::ffi::OsString::from(format!("{name}="));
                arg.push(library);
                [std::ffi::OsString::from("--extern"), arg]
            }))
            .arg("-L")
            .arg(dependency)
            .arg("--out-dir")
            .arg(&out_dir)
            .arg(source)
            .output()
            .map_err(|e| format!("cannot run {}: {e}", self.rustc.display()))?;
        let raw_stderr = String::from_utf8_lossy(&output.stderr).into_owned();
        let errors = diagnostics(&raw_stderr);
        let success = output.status.success();
        if success && !errors.is_empty() {
            return Err(format!(
                "the compiler succeeded but reported {} errors:\n{raw_stderr}",
                errors.len()
            ));
        }
        Ok(Run {
            errors,
            success,
            raw_stderr,
        })
    }

    pub fn check_source(&self, name: &str, source: &str) -> Result<Run, String> {
        let dir = self.scratch.join(name);
        fs::create_dir_all(&dir).map_err(|e| format!("{}: {e}", dir.display()))?;
        let file = dir.join("source.rs");
        fs::write(&file, source).map_err(|e| format!("{}: {e}", file.display()))?;
        self.check_file(&file, name)
    }
}

fn rustc_path() -> PathBuf {
    if let Some(rustc) = env::var_os("RUSTC") {
        return rustc.into();
    }
    // cargo runs tests with CARGO set; its toolchain's rustc sits beside it.
    if let Some(cargo) = env::var_os("CARGO") {
        let beside = Path::new(&cargo).with_file_name(format!("rustc{}", env::consts::EXE_SUFFIX));
        if beside.is_file() {
            return beside;
        }
    }
    PathBuf::from("rustc")
}

/// Where cargo puts proc-macro libraries: beside the test binary, or, when building for an
/// explicit `--target`, in the host's `target/<profile>/deps`.
fn library_dirs(test_deps: &Path) -> Vec<PathBuf> {
    let mut dirs = vec![test_deps.to_path_buf()];
    let profile = test_deps.parent();
    let target_dir = profile.and_then(Path::parent).and_then(Path::parent);
    if let (Some(profile), Some(target_dir)) = (profile.and_then(Path::file_name), target_dir) {
        dirs.push(target_dir.join(profile).join("deps"));
    }
    dirs
}

/// The newest build of the proc-macro crate `name` by the compiler whose version is `marker`.
fn newest_library(name: &str, marker: &str) -> PathBuf {
    let exe = env::current_exe().expect("path of the test binary");
    let deps = exe.parent().expect("deps directory").to_path_buf();
    let mut candidates: Vec<(SystemTime, PathBuf)> = library_dirs(&deps)
        .iter()
        .filter_map(|dir| fs::read_dir(dir).ok())
        .flatten()
        .filter_map(|e| e.ok().map(|e| e.path()))
        .filter(|p| is_macro_library(p, name))
        .filter_map(|p| {
            let built = fs::metadata(&p).and_then(|m| m.modified()).ok()?;
            let bytes = fs::read(&p).ok()?;
            contains(&bytes, marker.as_bytes()).then_some((built, p))
        })
        .collect();
    candidates.sort();
    let Some((_, library)) = candidates.pop() else {
        panic!(
            "no {name} library built by `rustc {marker}` near {}",
            deps.display()
        );
    };
    library
}

fn is_macro_library(path: &Path, crate_name: &str) -> bool {
    let Some(name) = path.file_name().and_then(|n| n.to_str()) else {
        return false;
    };
    let prefix = format!("{}{crate_name}-", env::consts::DLL_PREFIX);
    name.starts_with(&prefix) && name.ends_with(env::consts::DLL_SUFFIX)
}

fn contains(haystack: &[u8], needle: &[u8]) -> bool {
    let Some((&first, rest)) = needle.split_first() else {
        return true;
    };
    haystack
        .iter()
        .enumerate()
        .filter(|&(_, &b)| b == first)
        .any(|(i, _)| haystack[i + 1..].starts_with(rest))
}

/// The errors in the compiler's JSON output, one string per error: `error: message` (or
/// `error[CODE]` for one of the compiler's own), then ` --> line:column` of the primary span when
/// there is one, then `  help: message: ...` for a panic's message. Lints, warnings, notes and
/// the closing "aborting due to" line are left out; lines that are not JSON are skipped.
pub fn diagnostics(stderr: &str) -> Vec<String> {
    let mut errors = Vec::new();
    for line in stderr.lines() {
        let Some(Json::Object(d)) = Json::parse(line) else {
            continue;
        };
        if d.get("level").and_then(Json::as_str) != Some("error") {
            continue;
        }
        let message = d.get("message").and_then(Json::as_str).unwrap_or_default();
        let spans = d.get("spans").and_then(Json::as_array).unwrap_or_default();
        if spans.is_empty() && message.starts_with("aborting due to") {
            continue;
        }
        // The compiler words its own errors differently from one release to the next (stable and
        // nightly disagree already), so those are known by their code; the macros' messages,
        // which have no code, are kept word for word. Lints (coded by name) are left out: which
        // ones exist and which deny by default changes too (nightly denies `uninhabited_static`,
        // 1.95 does not).
        let code = d
            .get("code")
            .and_then(|c| c.get("code"))
            .and_then(Json::as_str);
        if code.is_some_and(|c| !is_error_code(c)) {
            continue;
        }
        let mut entry = match code {
            Some(code) => format!("error[{code}]"),
            None => format!("error: {message}"),
        };
        let primary = spans
            .iter()
            .find(|s| s.get("is_primary").and_then(Json::as_bool) == Some(true));
        if let Some(span) = primary {
            let line = span.get("line_start").and_then(Json::as_u64).unwrap_or(0);
            let column = span.get("column_start").and_then(Json::as_u64).unwrap_or(0);
            entry.push_str(&format!(" --> {line}:{column}"));
        }
        let children = d
            .get("children")
            .and_then(Json::as_array)
            .unwrap_or_default();
        for child in children {
            let text = child
                .get("message")
                .and_then(Json::as_str)
                .unwrap_or_default();
            if !text.starts_with("message: ") {
                continue;
            }
            let level = child.get("level").and_then(Json::as_str).unwrap_or("help");
            entry.push_str(&format!("\n  {level}: {}", text.replace('\n', "\n    ")));
        }
        errors.push(entry);
    }
    errors
}

/// `E0599`, as opposed to a lint's name.
fn is_error_code(code: &str) -> bool {
    code.len() == 5 && code.starts_with('E') && code[1..].bytes().all(|b| b.is_ascii_digit())
}

/// Just enough JSON for the compiler's diagnostics.
#[derive(Debug, Clone, PartialEq)]
pub enum Json {
    Null,
    Bool(bool),
    Number(f64),
    String(String),
    Array(Vec<Json>),
    Object(BTreeMap<String, Json>),
}

impl Json {
    pub fn parse(text: &str) -> Option<Json> {
        let mut p = JsonParser {
            bytes: text.as_bytes(),
            pos: 0,
        };
        let value = p.value(0)?;
        p.skip_ws();
        (p.pos == p.bytes.len()).then_some(value)
    }

    pub fn get(&self, key: &str) -> Option<&Json> {
        match self {
            Json::Object(map) => map.get(key),
            _ => None,
        }
    }

    pub fn as_str(&self) -> Option<&str> {
        match self {
            Json::String(s) => Some(s),
            _ => None,
        }
    }

    pub fn as_array(&self) -> Option<&[Json]> {
        match self {
            Json::Array(items) => Some(items),
            _ => None,
        }
    }

    pub fn as_bool(&self) -> Option<bool> {
        match self {
            Json::Bool(b) => Some(*b),
            _ => None,
        }
    }

    pub fn as_u64(&self) -> Option<u64> {
        match self {
            Json::Number(n) if *n >= 0.0 && n.fract() == 0.0 => Some(*n as u64),
            _ => None,
        }
    }
}

struct JsonParser<'a> {
    bytes: &'a [u8],
    pos: usize,
}

impl JsonParser<'_> {
    // Diagnostics nest a few levels (children, macro expansions); this is far beyond that.
    const MAX_DEPTH: usize = 256;

    fn skip_ws(&mut self) {
        while self
            .bytes
            .get(self.pos)
            .is_some_and(|b| b.is_ascii_whitespace())
        {
            self.pos += 1;
        }
    }

    fn eat(&mut self, byte: u8) -> bool {
        self.skip_ws();
        if self.bytes.get(self.pos) == Some(&byte) {
            self.pos += 1;
            true
        } else {
            false
        }
    }

    fn keyword(&mut self, word: &str, value: Json) -> Option<Json> {
        if self.bytes[self.pos..].starts_with(word.as_bytes()) {
            self.pos += word.len();
            Some(value)
        } else {
            None
        }
    }

    fn value(&mut self, depth: usize) -> Option<Json> {
        if depth > Self::MAX_DEPTH {
            return None;
        }
        self.skip_ws();
        match *self.bytes.get(self.pos)? {
            b'n' => self.keyword("null", Json::Null),
            b't' => self.keyword("true", Json::Bool(true)),
            b'f' => self.keyword("false", Json::Bool(false)),
            b'"' => self.string().map(Json::String),
            b'[' => {
                self.pos += 1;
                let mut items = Vec::new();
                if self.eat(b']') {
                    return Some(Json::Array(items));
                }
                loop {
                    items.push(self.value(depth + 1)?);
                    if self.eat(b']') {
                        return Some(Json::Array(items));
                    }
                    if !self.eat(b',') {
                        return None;
                    }
                }
            }
            b'{' => {
                self.pos += 1;
                let mut map = BTreeMap::new();
                if self.eat(b'}') {
                    return Some(Json::Object(map));
                }
                loop {
                    self.skip_ws();
                    let key = self.string()?;
                    if !self.eat(b':') {
                        return None;
                    }
                    map.insert(key, self.value(depth + 1)?);
                    if self.eat(b'}') {
                        return Some(Json::Object(map));
                    }
                    if !self.eat(b',') {
                        return None;
                    }
                }
            }
            _ => self.number(),
        }
    }

    fn number(&mut self) -> Option<Json> {
        let start = self.pos;
        while self
            .bytes
            .get(self.pos)
            .is_some_and(|b| b.is_ascii_digit() || b"+-.eE".contains(b))
        {
            self.pos += 1;
        }
        let text = std::str::from_utf8(&self.bytes[start..self.pos]).ok()?;
        text.parse().ok().map(Json::Number)
    }

    fn hex4(&mut self) -> Option<u32> {
        let digits = self.bytes.get(self.pos..self.pos + 4)?;
        self.pos += 4;
        u32::from_str_radix(std::str::from_utf8(digits).ok()?, 16).ok()
    }

    fn string(&mut self) -> Option<String> {
        if self.bytes.get(self.pos) != Some(&b'"') {
            return None;
        }
        self.pos += 1;
        let mut out = Vec::new();
        loop {
            let b = *self.bytes.get(self.pos)?;
            self.pos += 1;
            match b {
                b'"' => return String::from_utf8(out).ok(),
                b'\\' => {
                    let escape = *self.bytes.get(self.pos)?;
                    self.pos += 1;
                    let ch = match escape {
                        b'"' => '"',
                        b'\\' => '\\',
                        b'/' => '/',
                        b'b' => '\u{8}',
                        b'f' => '\u{c}',
                        b'n' => '\n',
                        b'r' => '\r',
                        b't' => '\t',
                        b'u' => {
                            let high = self.hex4()?;
                            let code = if (0xD800..0xDC00).contains(&high) {
                                if !self.bytes[self.pos..].starts_with(b"\\u") {
                                    return None;
                                }
                                self.pos += 2;
                                let low = self.hex4()?;
                                if !(0xDC00..0xE000).contains(&low) {
                                    return None;
                                }
                                0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00)
                            } else {
                                high
                            };
                            char::from_u32(code)?
                        }
                        _ => return None,
                    };
                    let mut buf = [0; 4];
                    out.extend_from_slice(ch.encode_utf8(&mut buf).as_bytes());
                }
                _ => out.push(b),
            }
        }
    }
}
