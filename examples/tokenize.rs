//! A small byte tokenizer: counts the keywords, identifiers, numbers, punctuation and whitespace
//! runs of a source text.
//!
//! Usage: `cargo run --example tokenize -- [FILE]` (reads standard input without FILE).
//!
//! `match_byte!` picks the token kind from the first byte with one table load; `MAX_LENGTH`
//! bounds the keyword lookup, so a word longer than the longest keyword is never looked up.

use std::io::Read;
use std::process::ExitCode;
use tarvek_macros::match_byte;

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
    identifiers: usize,
    numbers: usize,
    punctuation: usize,
    whitespace_runs: usize,
    other_bytes: usize,
}

/// The index of the first byte at or after `i` that `keep` rejects.
fn skip(text: &[u8], mut i: usize, keep: impl Fn(u8) -> bool) -> usize {
    while i < text.len() && keep(text[i]) {
        i += 1;
    }
    i
}

fn tokenize(text: &[u8]) -> Counts {
    let mut counts = Counts::default();
    let mut i = 0;
    while i < text.len() {
        let start = i;
        i = match_byte! { text[i],
            b'a'..=b'z' | b'A'..=b'Z' | b'_' => {
                let end = skip(text, i, |b| b.is_ascii_alphanumeric() || b == b'_');
                let word = &text[start..end];
                if word.len() <= keyword::MAX_LENGTH
                    && KEYWORDS.iter().any(|kw| kw.as_bytes() == word)
                {
                    counts.keywords += 1;
                } else {
                    counts.identifiers += 1;
                }
                end
            }
            b'0'..=b'9' => {
                counts.numbers += 1;
                skip(text, i, |b| b.is_ascii_alphanumeric() || b == b'_' || b == b'.')
            }
            b' ' | b'\t' | b'\n' | b'\r' => {
                counts.whitespace_runs += 1;
                skip(text, i, |b| b.is_ascii_whitespace())
            }
            b'!'..=b'/' | b':'..=b'@' | b'['..=b'`' | b'{'..=b'~' => {
                counts.punctuation += 1;
                i + 1
            }
            byte => {
                // Control bytes and the bytes of non-ASCII characters.
                debug_assert!(!byte.is_ascii_graphic());
                counts.other_bytes += 1;
                i + 1
            }
        };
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
    let counts = tokenize(&text);
    println!("longest keyword: {} bytes", keyword::MAX_LENGTH);
    println!("keywords: {}", counts.keywords);
    println!("identifiers: {}", counts.identifiers);
    println!("numbers: {}", counts.numbers);
    println!("punctuation: {}", counts.punctuation);
    println!("whitespace runs: {}", counts.whitespace_runs);
    println!("other bytes: {}", counts.other_bytes);
    ExitCode::SUCCESS
}
