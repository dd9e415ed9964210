//! Inputs at and far past every size limit, through the real compiler: nesting 100,000 levels
//! deep, a 100,000-term binary chain, 10,000 arms, a 1 MB string literal. Each must end in a
//! clear compile error or a correct expansion, never in a crash or a hang of the compiler.
//!
//! The compiler has limits of its own: it overflows its stack on token trees nested some ten
//! thousand levels deep before any macro sees them, and on the expression tree of a long binary
//! chain after the macro has returned it. A crash is therefore accepted only when the same
//! construct crashes the compiler without the macro as well (the case's control) and no frame of
//! the crash is in this library.

mod support;

use std::sync::mpsc;
use std::sync::Arc;
use std::thread;
use std::time::Duration;

use support::Compiler;

const DEEP: usize = 100_000;
/// Nesting that the compiler reads into token trees, yet far beyond the macros' limit.
const READABLE_DEEP: usize = 5_000;
const TIMEOUT: Duration = Duration::from_secs(120);

#[derive(Clone, Copy, Debug)]
enum Expect {
    /// Compiles without errors.
    Compiles,
    /// One compile error whose message contains this text.
    Error(&'static str),
}

struct Case {
    name: String,
    source: String,
    expect: Expect,
    /// The construct without the macro, compiled when the macro's run crashes.
    control: String,
}

/// What one compiler run came to, from its stderr.
#[derive(Debug)]
enum Outcome {
    Finished { errors: Vec<String> },
    Crashed { stderr: String },
}

fn crashed(stderr: &str) -> bool {
    [
        "interrupted by SIGSEGV",
        "overflowed its stack",
        "internal compiler error",
        "proc macro panicked",
        "exited with signal",
    ]
    .iter()
    .any(|marker| stderr.contains(marker))
}

fn compile(compiler: &Arc<Compiler>, name: String, source: String) -> Outcome {
    let (send, receive) = mpsc::channel();
    let compiler = Arc::clone(compiler);
    let run_name = name.clone();
    thread::spawn(move || {
        let _ = send.send(compiler.check_source(&run_name, &source));
    });
    match receive.recv_timeout(TIMEOUT) {
        Ok(Ok(run)) if !crashed(&run.raw_stderr) => Outcome::Finished { errors: run.errors },
        Ok(Ok(run)) => Outcome::Crashed {
            stderr: run.raw_stderr,
        },
        // Exit status and diagnostics disagree: killed by a signal, or a crash report.
        Ok(Err(report)) => Outcome::Crashed { stderr: report },
        Err(_) => panic!("{name}: the compiler did not finish within {TIMEOUT:?}"),
    }
}

fn match_byte_fn(scrutinee: &str, body: &str) -> String {
    format!(
        "pub fn f(x: u8) -> i64 {{\n    let _ = x;\n    \
         tarvek_macros::match_byte! {{ {scrutinee}, b'a' => 0, _ => {body}, }}\n}}\n"
    )
}

/// The macro's input given to a `macro_rules!` macro that drops it: the compiler only lexes it.
fn lexed_only(scrutinee: &str, body: &str) -> String {
    format!(
        "macro_rules! drop_all {{ ($($t:tt)*) => {{}} }}\n\
         drop_all! {{ {scrutinee}, b'a' => 0, _ => {body}, }}\n"
    )
}

/// `match_byte_fn` with its scrutinee given to `wrap!`.
fn match_byte_fn_wrapped(scrutinee: &str) -> String {
    format!(
        "pub fn f(x: u8) -> i64 {{\n    let _ = x;\n    {}\n}}\n",
        wrapped(&format!(
            "tarvek_macros::match_byte! {{ {scrutinee}, b'a' => 0, _ => 1, }}"
        ))
    )
}

fn plain_fn(expr: &str) -> String {
    format!("pub fn f(x: i64) -> i64 {{\n    let _ = x;\n    {expr}\n}}\n")
}

fn nested(open: &str, inner: &str, close: &str, levels: usize) -> String {
    let mut s = String::with_capacity((open.len() + close.len()) * levels + inner.len());
    for _ in 0..levels {
        s.push_str(open);
    }
    s.push_str(inner);
    for _ in 0..levels {
        s.push_str(close);
    }
    s
}

/// `tokens` given to the test-only `wrap!` macro, which puts every `__invisible(..)` in them in
/// `DEEP` groups without delimiters, as a fragment passed on through that many macros arrives.
fn wrapped(tokens: &str) -> String {
    format!("invisible_groups::wrap! {{ {DEEP}; {tokens} }}")
}

fn chain(term: &str, terms: usize) -> String {
    vec![term; terms].join(" + ")
}

fn cases() -> Vec<Case> {
    const TOO_DEEP: Expect = Expect::Error("nesting is too deep");
    let mut cases = Vec::new();
    // Groups: the scrutinee or the body is `levels` groups around one token.
    for (what, open, close) in [("parens", "(", ")"), ("blocks", "{", "}")] {
        for levels in [READABLE_DEEP, DEEP] {
            let deep = nested(open, "1", close, levels);
            for (place, scrutinee, body) in [("scrutinee", &*deep, "1"), ("body", "x", &*deep)] {
                cases.push(Case {
                    name: format!("{place}_{what}_{levels}"),
                    source: match_byte_fn(scrutinee, body),
                    expect: TOO_DEEP,
                    control: lexed_only(scrutinee, body),
                });
            }
        }
    }
    // Prefix operators nest without groups: the compiler lexes them flat, the macro must stop.
    let minus = nested("-", "1", "", DEEP);
    // A binary chain is one loop in the parser: the macro expands it as written.
    // Without a binding arm the table is indexed by `<scrutinee> as usize`: the parentheses keep
    // `as` off the last term.
    let (bytes, ones) = (format!("({})", chain("x", DEEP)), chain("1", DEEP));
    for (name, scrutinee, body, deep, expect) in [
        ("scrutinee_unary_minus", &*minus, "1", &*minus, TOO_DEEP),
        ("body_unary_minus", "x", &*minus, &*minus, TOO_DEEP),
        (
            "scrutinee_binary_chain",
            &*bytes,
            "1",
            &*bytes,
            Expect::Compiles,
        ),
        ("body_binary_chain", "x", &*ones, &*ones, Expect::Compiles),
    ] {
        cases.push(Case {
            name: format!("{name}_{DEEP}"),
            source: match_byte_fn(scrutinee, body),
            expect,
            control: plain_fn(deep),
        });
    }

    // Deep, but within the macros' limit and the compiler's: a correct expansion.
    for (name, scrutinee, body) in [
        (
            "scrutinee_parens_300",
            nested("(", "x", ")", 300),
            "1".to_owned(),
        ),
        (
            "body_blocks_300",
            "x".to_owned(),
            nested("{", "1", "}", 300),
        ),
        (
            "body_closures_100",
            "x".to_owned(),
            nested("(|| ", "1", ")()", 100),
        ),
    ] {
        cases.push(Case {
            name: name.to_owned(),
            control: String::new(),
            source: match_byte_fn(&scrutinee, &body),
            expect: Expect::Compiles,
        });
    }

    // Invisible groups around each construct: where the parser recurses into them, the depth
    // budget answers; where it reads through them, the macro expands as without them.
    let drop_all = "macro_rules! drop_all { ($($t:tt)*) => { 0 } }\n";
    for (construct, arms, expect) in [
        (
            "statement",
            "_ => { __invisible(let a = 1i64;) a }",
            TOO_DEEP,
        ),
        (
            "item",
            "_ => { __invisible(fn g() -> i64 { 1 }) g() }",
            TOO_DEEP,
        ),
        ("expression", "_ => __invisible(1)", TOO_DEEP),
        (
            "pattern",
            "__invisible(b'z') => 1, _ => 2",
            Expect::Compiles,
        ),
    ] {
        let call = |name: &str| format!("{name}! {{ x, b'a' => 0, {arms} }}");
        cases.push(Case {
            name: format!("invisible_{construct}_{DEEP}"),
            source: plain_fn(&wrapped(&call("tarvek_macros::match_byte"))),
            expect,
            control: format!("{drop_all}{}", plain_fn(&wrapped(&call("drop_all")))),
        });
    }
    cases.push(Case {
        name: format!("invisible_scrutinee_{DEEP}"),
        source: match_byte_fn_wrapped("__invisible(x)"),
        expect: TOO_DEEP,
        control: format!(
            "{drop_all}{}",
            plain_fn(&wrapped("drop_all! { __invisible(x), b'a' => 0, _ => 1 }"))
        ),
    });
    cases.push(Case {
        name: format!("invisible_max_len_{DEEP}"),
        source: format!(
            "mod words {{\n    {}\n}}\nconst _: () = assert!(words::MAX_LENGTH == 3);\n",
            wrapped("tarvek_macros::_tarvek_internal_max_len!(__invisible(\"abc\" _) \"de\");")
        ),
        expect: Expect::Compiles,
        control: format!(
            "macro_rules! drop_items {{ ($($t:tt)*) => {{}} }}\nmod words {{\n    {}\n}}\n",
            wrapped("drop_items!(__invisible(\"abc\" _) \"de\");")
        ),
    });

    let mut arms = String::from("pub fn f(x: u8) -> u8 {\n    tarvek_macros::match_byte! { x,\n");
    for i in 0..10_000 {
        arms.push_str(&format!("        b'a' => {},\n", i % 200));
    }
    arms.push_str("        _ => 0,\n    }\n}\n");
    cases.push(Case {
        name: "arms_10000".to_owned(),
        source: arms,
        expect: Expect::Error("at most 255 arms"),
        control: String::new(),
    });

    let mega = "a".repeat(1 << 20);
    cases.push(Case {
        name: "max_len_1mb_literal".to_owned(),
        source: format!(
            "mod words {{\n    tarvek_macros::_tarvek_internal_max_len!(\"ab\" \"{mega}\" _ \"c\");\n}}\n\
             const _: () = assert!(words::MAX_LENGTH == 1 << 20);\n"
        ),
        expect: Expect::Compiles,
        control: String::new(),
    });
    cases
}

/// Why `case` failed, or None when it held.
fn judge(compiler: &Arc<Compiler>, case: &Case) -> Option<String> {
    let name = &case.name;
    match compile(compiler, format!("limits_{name}"), case.source.clone()) {
        Outcome::Finished { errors } => match case.expect {
            Expect::Compiles if errors.is_empty() => None,
            Expect::Error(text) if errors.len() == 1 && errors[0].contains(text) => None,
            expect => Some(format!("{name}: expected {expect:?}, got {errors:#?}")),
        },
        Outcome::Crashed { stderr } => {
            if stderr.contains("libtarvek_macros") || stderr.contains("proc macro panicked") {
                return Some(format!("{name}: crashed in the macro:\n{}", tail(&stderr)));
            }
            if case.control.is_empty() {
                return Some(format!("{name}: the compiler crashed:\n{}", tail(&stderr)));
            }
            match compile(
                compiler,
                format!("limits_{name}_control"),
                case.control.clone(),
            ) {
                Outcome::Crashed { .. } => {
                    eprintln!("{name}: beyond the compiler's own limit (its control crashes too)");
                    None
                }
                Outcome::Finished { .. } => Some(format!(
                    "{name}: the compiler crashed with the macro but not without it:\n{}",
                    tail(&stderr)
                )),
            }
        }
    }
}

fn tail(text: &str) -> String {
    let lines: Vec<&str> = text.lines().collect();
    lines[lines.len().saturating_sub(30)..].join("\n")
}

#[test]
fn extreme_inputs_end_in_an_error_or_an_expansion() {
    let compiler = Arc::new(Compiler::locate().with_extern("invisible_groups"));
    let cases = cases();
    let failures: Vec<String> = thread::scope(|scope| {
        let runs: Vec<_> = cases
            .iter()
            .map(|case| {
                let compiler = &compiler;
                scope.spawn(move || judge(compiler, case))
            })
            .collect();
        runs.into_iter()
            .filter_map(|run| run.join().expect("a case's thread panicked"))
            .collect()
    });
    assert!(failures.is_empty(), "{}", failures.join("\n\n"));
}
