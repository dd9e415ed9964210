#!/usr/bin/env python3
"""Writes the Rust sources that the benchmark scripts compile and run.

  gen.py compile DIR N     DIR/inputs (N `match_byte!` inputs, NUL-separated) and DIR/macro.rs,
                           a library with N functions that each call `match_byte!` once
  gen.py expanded DIR      DIR/expanded.rs: macro.rs with each call replaced by its expansion,
                           read from DIR/expansions (NUL-separated, in the order of DIR/inputs)
  gen.py dispatch DIR      DIR/dispatch.rs: one tokenizer loop with `match_byte!` and the same
                           loop with a plain `match`, timed against each other
  gen.py time CMD...       runs CMD and prints its wall time and CPU time (user + system, all
                           threads) in seconds; exits with CMD's status
"""
import os
import resource
import subprocess
import sys
import time

# A tokenizer's dispatch in 20 arms; `{k}` varies the bodies so that no two functions are equal.
ARMS = [
    ("b'a'..=b'z' | b'A'..=b'Z' | b'_'", "{{ s.idents += {k}; let start = pos; while pos < input.len() && input[pos].is_ascii_alphanumeric() {{ pos += 1; }} (pos - start) as u32 }}"),
    ("b'0'..=b'9'", "{{ s.numbers += 1; s.value = s.value * 10 + {k}; 1 }}"),
    ("b' ' | b'\\t' | b'\\n' | b'\\r'", "{{ s.spaces += 1; 0 }}"),
    ("b'\"' | b'\\''", "{{ s.strings += {k}; if s.quote == 0 {{ s.quote = 1; }} else {{ s.quote = 0; }} 2 }}"),
    ("b'/'", "{{ if input.get(pos) == Some(&b'/') {{ s.comments += 1; }} 3 }}"),
    ("b'('", "{{ s.depth += 1; 4 }}"),
    ("b')'", "{{ s.depth -= 1; 5 }}"),
    ("b'{'", "{{ s.braces += {k}; 6 }}"),
    ("b'}'", "{{ s.braces -= 1; 7 }}"),
    ("b'['", "{{ s.brackets += 1; 8 }}"),
    ("b']'", "{{ s.brackets -= 1; 9 }}"),
    ("b','", "{{ s.commas += {k}; 10 }}"),
    ("b';'", "{{ s.semis += 1; 11 }}"),
    ("b':'", "{{ s.colons += 1; 12 }}"),
    ("b'.'", "{{ s.dots = s.dots.wrapping_add({k}); 13 }}"),
    ("b'+' | b'-'", "{{ s.ops += 1; 14 }}"),
    ("b'*' | b'%'", "{{ s.ops += 2; 15 }}"),
    ("b'<'..b'>'", "{{ s.compares += {k}; 16 }}"),
    ("b'#' | b'@' | b'$'", "{{ s.marks += 1; 17 }}"),
    ("other", "{{ s.other = s.other.wrapping_add(other as u32 + {k}); 18 }}"),
]

STATE = """#[derive(Default)]
pub struct State {
    pub idents: u32, pub numbers: u32, pub value: u32, pub spaces: u32, pub strings: u32,
    pub quote: u8, pub comments: u32, pub depth: i32, pub braces: i32, pub brackets: i32,
    pub commas: u32, pub semis: u32, pub colons: u32, pub dots: u32, pub ops: u32,
    pub compares: u32, pub marks: u32, pub other: u32,
}
"""

MARK = "\u0001CALL{}\u0001"


def call_input(k):
    arms = "".join(f"        {pat} => {body.format(k=k)}\n" for pat, body in ARMS)
    return f"input[pos - 1],\n{arms}"


def compile_crate(out, n):
    inputs = [call_input(k) for k in range(n)]
    with open(os.path.join(out, "inputs"), "w") as f:
        f.write("\0".join(inputs))
    fns = []
    for k in range(n):
        fns.append(
            f"pub fn dispatch_{k}(input: &[u8], mut pos: usize, s: &mut State) -> u32 {{\n"
            f"    pos += 1;\n    let _ = pos;\n"
            f"    {MARK.format(k)}\n}}\n"
        )
    template = STATE + "".join(fns)
    with open(os.path.join(out, "template.rs"), "w") as f:
        f.write(template)
    source = template
    for k in range(n):
        source = source.replace(MARK.format(k), "tarvek_macros::match_byte! { " + inputs[k] + "    }", 1)
    with open(os.path.join(out, "macro.rs"), "w") as f:
        f.write("#![allow(unused_assignments, unused_mut)]\n" + source)


def expanded_crate(out):
    with open(os.path.join(out, "template.rs")) as f:
        source = f.read()
    with open(os.path.join(out, "expansions")) as f:
        expansions = [e for e in f.read().split("\0") if e]
    for k, e in enumerate(expansions):
        source = source.replace(MARK.format(k), e, 1)
    with open(os.path.join(out, "expanded.rs"), "w") as f:
        f.write("#![allow(unused_assignments, unused_mut)]\n" + source)


DISPATCH = r"""
// A tokenizer loop over a few MB of mixed text, once with `match_byte!` and once with a plain
// `match` on the byte; both classify every byte the same way and return the same counts.
use std::hint::black_box;
use std::time::Instant;

#[derive(Default, PartialEq, Debug, Clone, Copy)]
struct Counts { idents: u64, numbers: u64, spaces: u64, strings: u64, puncts: u64, other: u64 }

fn text(len: usize) -> Vec<u8> {
    // Words, numbers, spaces, punctuation and some non-ASCII, from a fixed pseudo-random stream.
    const WORDS: &[&[u8]] = &[b"match", b"let", b"tokenizer", b"x", b"value_1", b"Self", b"fn", b"r#type"];
    const PUNCT: &[u8] = b"(){}[];:,.+-*/%<>=!&|^~?#@$";
    let mut out = Vec::with_capacity(len + 16);
    let mut seed: u64 = 0x2545F4914F6CDD1D;
    while out.len() < len {
        seed ^= seed << 13; seed ^= seed >> 7; seed ^= seed << 17;
        match seed % 10 {
            0..=3 => out.extend_from_slice(WORDS[(seed >> 8) as usize % WORDS.len()]),
            4 => out.extend_from_slice(format!("{}", (seed >> 16) % 100000).as_bytes()),
            5 | 6 => out.push(b" \n\t "[(seed >> 8) as usize % 4]),
            7 => out.push(PUNCT[(seed >> 8) as usize % PUNCT.len()]),
            8 => out.extend_from_slice(b"\"a string\""),
            _ => out.extend_from_slice("é→".as_bytes()),
        }
    }
    out
}

@LOOPS@fn best_of(rounds: usize, input: &[u8], f: fn(&[u8]) -> Counts) -> (f64, Counts) {
    let mut best = f64::MAX;
    let mut counts = Counts::default();
    for _ in 0..rounds {
        let start = Instant::now();
        counts = black_box(f(black_box(input)));
        best = best.min(start.elapsed().as_secs_f64());
    }
    (best, counts)
}

fn main() {
    let mb: usize = std::env::args().nth(1).and_then(|a| a.parse().ok()).unwrap_or(8);
    let input = text(mb << 20);
    // Interleaved rounds, so that frequency changes hit both loops alike.
    let (mut t_table, mut t_plain) = (f64::MAX, f64::MAX);
    for _ in 0..5 {
        let (a, ca) = best_of(4, &input, with_match_byte);
        let (b, cb) = best_of(4, &input, with_plain_match);
        assert_eq!(ca, cb, "the two loops disagree");
        t_table = t_table.min(a);
        t_plain = t_plain.min(b);
    }
    let mbytes = input.len() as f64 / (1 << 20) as f64;
    println!("input: {:.1} MB", mbytes);
    println!("match_byte!: {:.3} ms ({:.0} MB/s)", t_table * 1e3, mbytes / t_table);
    println!("plain match: {:.3} ms ({:.0} MB/s)", t_plain * 1e3, mbytes / t_plain);
    println!("ratio plain/match_byte: {:.3} (>= 1.0: match_byte! is as fast or faster)", t_plain / t_table);
}
"""


# The arms of both loops: one list, so the two dispatch on exactly the same patterns.
DISPATCH_ARMS = r"""            b'a'..=b'z' | b'A'..=b'Z' | b'_' => {
                while i < input.len() && (input[i].is_ascii_alphanumeric() || input[i] == b'_') { i += 1; }
                c.idents += 1;
            }
            b'0'..=b'9' => {
                while i < input.len() && input[i].is_ascii_digit() { i += 1; }
                c.numbers += 1;
            }
            b' ' | b'\t' | b'\n' | b'\r' => { c.spaces += 1; }
            b'"' => {
                while i < input.len() && input[i] != b'"' { i += 1; }
                i += 1;
                c.strings += 1;
            }
            b'(' | b')' | b'{' | b'}' | b'[' | b']' | b';' | b':' | b',' | b'.' => { c.puncts += 1; }
            b'+' | b'-' | b'*' | b'/' | b'%' | b'<' | b'>' | b'=' | b'!' | b'&' | b'|' | b'^' | b'~' | b'?' => { c.puncts += 2; }
            b'#' | b'@' | b'$' => { c.puncts += 3; }
            _ => { c.other += 1; }
"""

DISPATCH_LOOP = """#[inline(never)]
fn {name}(input: &[u8]) -> Counts {{
    let mut c = Counts::default();
    let mut i = 0;
    while i < input.len() {{
        let b = input[i];
        i += 1;
        {head}
@ARMS@        }}
    }}
    c
}}

"""


def dispatch_crate(out):
    loops = "".join(
        DISPATCH_LOOP.format(name=name, head=head).replace("@ARMS@", DISPATCH_ARMS)
        for name, head in (
            ("with_match_byte", "tarvek_macros::match_byte! { b,"),
            ("with_plain_match", "match b {"),
        )
    )
    with open(os.path.join(out, "dispatch.rs"), "w") as f:
        f.write(DISPATCH.replace("@LOOPS@", loops))


def time_command(argv):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    status = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    print(f"{wall:.3f} {cpu:.3f}")
    sys.exit(status)


def main():
    if sys.argv[1] == "time":
        time_command(sys.argv[2:])
    cmd, out = sys.argv[1], sys.argv[2]
    if cmd == "compile":
        compile_crate(out, int(sys.argv[3]))
    elif cmd == "expanded":
        expanded_crate(out)
    elif cmd == "dispatch":
        dispatch_crate(out)
    else:
        sys.exit(f"unknown command {cmd}")


if __name__ == "__main__":
    main()
