//! Counts the keywords and other words of a source text.
//!
//! Usage: `cargo run --example tokenize -- [FILE]` (reads standard input without FILE).
//!
//! `MAX_LENGTH` bounds the keyword lookup: a word longer than the longest keyword is never looked
//! up at all.

use std::io::Read;
use std::process::ExitCode;

// One list feeds both the lookup table and the length bound, so the two cannot drift apart.
macro_rules! keywords {
    ($($kw:literal)*) => {
        const KEYWORDS: &[&str] = &[$($kw),*];
        mod keyword {
            tarvek_macros::_tarvek_internal_max_len!($($kw)*);
        }
    };
}

keywords! { "as" "break" "const" "continue" "else" "enum" "fn" "for" "if" "impl" "in" "let"
"loop" "match" "mod" "mut" "pub" "return" "static" "struct" "trait" "type" "use" "where" "while" }

#[derive(Default)]
struct Counts {
    keywords: usize,
    words: usize,
    skipped_lookups: usize,
}

fn is_word_byte(b: u8) -> bool {
    b.is_ascii_alphanumeric() || b == b'_'
}

fn count(text: &[u8]) -> Counts {
    let mut counts = Counts::default();
    let mut i = 0;
    while i < text.len() {
        if !is_word_byte(text[i]) {
            i += 1;
            continue;
        }
        let start = i;
        while i < text.len() && is_word_byte(text[i]) {
            i += 1;
        }
        let word = &text[start..i];
        if word.len() > keyword::MAX_LENGTH {
            counts.skipped_lookups += 1;
            counts.words += 1;
        } else if KEYWORDS.iter().any(|kw| kw.as_bytes() == word) {
            counts.keywords += 1;
        } else {
            counts.words += 1;
        }
    }
    counts
}

fn main() -> ExitCode {
    let mut text = Vec::new();
    let read = match std::env::args_os().nth(1) {
        Some(path) => std::fs::read(&path)
            .map(|bytes| text = bytes)
            .map_err(|e| format!("{}: {e}", path.to_string_lossy())),
        None => std::io::stdin()
            .read_to_end(&mut text)
            .map(drop)
            .map_err(|e| format!("standard input: {e}")),
    };
    if let Err(message) = read {
        eprintln!("tokenize: {message}");
        return ExitCode::FAILURE;
    }
    let counts = count(&text);
    println!("longest keyword: {} bytes", keyword::MAX_LENGTH);
    println!("keywords: {}", counts.keywords);
    println!(
        "other words: {} ({} too long to be a keyword)",
        counts.words, counts.skipped_lookups
    );
    ExitCode::SUCCESS
}
