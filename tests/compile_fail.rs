//! Compiles every `tests/compile-fail/*.rs` against the freshly built macros and compares the
//! compiler's errors with the checked-in `<name>.stderr`.
//!
//! Each error is written as `error: <message> --> <line>:<column>` of its primary span, followed
//! by `  help: message: <text>` when a macro panicked; the compiler's own errors appear by code
//! only (`error[E0599] --> 5:5`). `TARVEK_BLESS=1` rewrites the expected files.

mod support;

use std::fs;
use std::io::Write;
use std::path::{Path, PathBuf};
use std::thread;

use support::{diagnostics, Compiler};

fn fixtures_dir() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR")).join("tests/compile-fail")
}

struct Outcome {
    name: String,
    failure: Option<String>,
}

fn check_fixture(compiler: &Compiler, fixture: &Path, bless: bool) -> Outcome {
    let name = fixture.file_stem().unwrap().to_string_lossy().into_owned();
    let expected_path = fixture.with_extension("stderr");
    let fail = |why: String| Outcome {
        name: name.clone(),
        failure: Some(why),
    };

    let actual = match compiler.check_file(fixture, &name) {
        Ok(run) => run,
        Err(e) => return fail(e),
    };
    if actual.success {
        return fail(format!(
            "compiled without errors{}",
            indent_block("compiler output", &actual.raw_stderr)
        ));
    }
    if actual.errors.is_empty() {
        return fail(format!(
            "failed only through lints, which are not compared{}",
            indent_block("compiler output", &actual.raw_stderr)
        ));
    }
    let actual_text = actual.errors.join("\n") + "\n";
    if bless {
        if let Err(e) = fs::write(&expected_path, &actual_text) {
            return fail(format!("cannot write {}: {e}", expected_path.display()));
        }
        return Outcome {
            name,
            failure: None,
        };
    }
    let expected_text = match fs::read_to_string(&expected_path) {
        Ok(text) => text,
        Err(_) => {
            return fail(format!(
                "no {} (run with TARVEK_BLESS=1 to create it){}",
                expected_path.display(),
                indent_block("actual", &actual_text)
            ))
        }
    };
    if expected_text == actual_text {
        Outcome {
            name,
            failure: None,
        }
    } else {
        fail(diff(&expected_text, &actual_text))
    }
}

#[test]
fn compile_fail_fixtures() {
    let compiler = Compiler::locate();
    let bless = std::env::var_os("TARVEK_BLESS").is_some_and(|v| v == "1");

    let mut fixtures: Vec<PathBuf> = fs::read_dir(fixtures_dir())
        .expect("tests/compile-fail is readable")
        .map(|e| e.expect("directory entry").path())
        .filter(|p| p.extension().is_some_and(|e| e == "rs"))
        .collect();
    fixtures.sort();
    assert!(!fixtures.is_empty(), "no fixtures in tests/compile-fail");

    // One compiler process per fixture, a few at a time.
    let workers = thread::available_parallelism()
        .map_or(4, |n| n.get())
        .min(8);
    let mut outcomes: Vec<Outcome> = Vec::with_capacity(fixtures.len());
    for chunk in fixtures.chunks(workers) {
        thread::scope(|scope| {
            let handles: Vec<_> = chunk
                .iter()
                .map(|f| scope.spawn(|| check_fixture(&compiler, f, bless)))
                .collect();
            outcomes.extend(handles.into_iter().map(|h| h.join().unwrap()));
        });
    }

    let failed: Vec<&Outcome> = outcomes.iter().filter(|o| o.failure.is_some()).collect();
    for outcome in &failed {
        eprintln!(
            "--- {}: {}\n",
            outcome.name,
            outcome.failure.as_deref().unwrap()
        );
    }
    // Straight to stderr, past the test harness's capture, so a passing run shows it too.
    let _ = writeln!(
        std::io::stderr(),
        "compile-fail: {} fixtures, {} failed{}",
        outcomes.len(),
        failed.len(),
        if bless { " (blessed)" } else { "" }
    );
    assert!(
        failed.is_empty(),
        "compile-fail fixtures failed: {}",
        failed
            .iter()
            .map(|o| o.name.as_str())
            .collect::<Vec<_>>()
            .join(", ")
    );
}

// Inputs too large to check in, made here and compiled the same way.

#[test]
fn million_byte_literal_is_measured_in_full() {
    let compiler = Compiler::locate();
    let literal = "ab".repeat(500_000);
    let source = format!(
        "mod m {{ tarvek_macros::_tarvek_internal_max_len!(\"x\" \"{literal}\" _); }}\n\
         const _: () = assert!(m::MAX_LENGTH == 1_000_000);\n"
    );
    let run = compiler
        .check_source("million_byte_literal", &source)
        .unwrap();
    assert!(run.success, "{}", run.raw_stderr);
}

#[test]
fn deeply_nested_input_is_an_error_not_a_crash() {
    let compiler = Compiler::locate();
    let depth = 2_000;
    let source = format!(
        "mod m {{ tarvek_macros::_tarvek_internal_max_len!({}\"a\"{}); }}\n",
        "(".repeat(depth),
        ")".repeat(depth)
    );
    let run = compiler.check_source("deeply_nested", &source).unwrap();
    assert_eq!(
        run.errors,
        ["error: expected string literal --> 1:50"],
        "{}",
        run.raw_stderr
    );
}

fn indent_block(title: &str, text: &str) -> String {
    let mut out = format!("\n  {title}:\n");
    for line in text.lines() {
        out.push_str("    ");
        out.push_str(line);
        out.push('\n');
    }
    out
}

/// A line diff (longest common subsequence; fixture outputs are short).
fn diff(expected: &str, actual: &str) -> String {
    let a: Vec<&str> = expected.lines().collect();
    let b: Vec<&str> = actual.lines().collect();
    let mut lcs = vec![vec![0usize; b.len() + 1]; a.len() + 1];
    for i in (0..a.len()).rev() {
        for j in (0..b.len()).rev() {
            lcs[i][j] = if a[i] == b[j] {
                lcs[i + 1][j + 1] + 1
            } else {
                lcs[i + 1][j].max(lcs[i][j + 1])
            };
        }
    }
    let mut out = String::from("output differs (- expected, + actual):\n");
    let (mut i, mut j) = (0, 0);
    while i < a.len() || j < b.len() {
        if i < a.len() && j < b.len() && a[i] == b[j] {
            out.push_str(&format!("   {}\n", a[i]));
            i += 1;
            j += 1;
        } else if i < a.len() && (j == b.len() || lcs[i + 1][j] >= lcs[i][j + 1]) {
            out.push_str(&format!(" - {}\n", a[i]));
            i += 1;
        } else {
            out.push_str(&format!(" + {}\n", b[j]));
            j += 1;
        }
    }
    out
}

#[test]
fn diagnostics_are_normalised() {
    let stderr = concat!(
        r#"{"$message_type":"diagnostic","message":"must be ASCII-lowercase","code":null,"level":"error","spans":[{"file_name":"f.rs","byte_start":40,"byte_end":43,"line_start":3,"line_end":3,"column_start":28,"column_end":31,"is_primary":true,"text":[],"label":null,"suggested_replacement":null,"suggestion_applicability":null,"expansion":null}],"children":[],"rendered":"error: must be ASCII-lowercase\n"}"#,
        "\n",
        "thread 'rustc' panicked: not JSON, skipped\n",
        r#"{"$message_type":"diagnostic","message":"proc macro panicked","code":null,"level":"error","spans":[{"file_name":"f.rs","line_start":5,"column_start":5,"is_primary":false},{"file_name":"f.rs","line_start":6,"column_start":9,"is_primary":true}],"children":[{"message":"message: first line\nsecond \"quoted\" \u00e9","code":null,"level":"help","spans":[],"children":[],"rendered":null},{"message":"unrelated note","level":"note","spans":[],"children":[]}],"rendered":"..."}"#,
        "\n",
        r#"{"$message_type":"diagnostic","message":"unused variable: `x`","code":{"code":"unused_variables","explanation":null},"level":"warning","spans":[],"children":[],"rendered":"..."}"#,
        "\n",
        r#"{"$message_type":"diagnostic","message":"no variant named `Case0`","code":{"code":"E0599","explanation":"..."},"level":"error","spans":[{"line_start":2,"column_start":1,"is_primary":true}],"children":[],"rendered":"..."}"#,
        "\n",
        r#"{"$message_type":"diagnostic","message":"static of uninhabited type","code":{"code":"uninhabited_static","explanation":null},"level":"error","spans":[{"line_start":2,"column_start":1,"is_primary":true}],"children":[],"rendered":"..."}"#,
        "\n",
        r#"{"$message_type":"diagnostic","message":"aborting due to 3 previous errors","code":null,"level":"error","spans":[],"children":[],"rendered":"..."}"#,
        "\n",
    );
    assert_eq!(
        diagnostics(stderr),
        [
            "error: must be ASCII-lowercase --> 3:28",
            "error: proc macro panicked --> 6:9\n  help: message: first line\n    second \"quoted\" é",
            "error[E0599] --> 2:1",
        ]
    );
}
