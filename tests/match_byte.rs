//! `match_byte!` through the compiler: for every byte value the arm it runs is the one a plain
//! `match` with the same arms selects (ranges written with `..` include their upper end).

use std::cell::Cell;
use tarvek_macros::match_byte;

/// Checks, for all 256 bytes, a `match_byte!` against a reference `match` on `u8`.
macro_rules! same_as_match {
    ($name:ident, { $($arms:tt)* }, { $($reference:tt)* }) => {
        #[test]
        #[allow(unreachable_patterns, unused_braces, clippy::match_overlapping_arm)]
        fn $name() {
            for byte in 0..=255u8 {
                let got: u32 = match_byte! { byte, $($arms)* };
                let want: u32 = match byte { $($reference)* };
                assert_eq!(got, want, "byte {byte:#04x}");
            }
        }
    };
}

same_as_match!(single_bytes,
    { b'a' => 1, b'\n' => 2, b'\x00' => 3, b'\xff' => 4, _ => 0 },
    { b'a' => 1, b'\n' => 2, 0 => 3, 255 => 4, _ => 0 });

same_as_match!(both_range_forms_include_the_upper_end,
    { b'a'..b'z' => 1, b'0'..=b'9' => 2, _ => 0 },
    { b'a'..=b'z' => 1, b'0'..=b'9' => 2, _ => 0 });

same_as_match!(reversed_range_claims_its_upper_end_and_one_byte_ranges_one_byte,
    { b'z'..b'a' => 1, b'x'..b'x' => 2, b'q'..=b'q' => 3, _ => 0 },
    { b'a' => 1, b'x' => 2, b'q' => 3, _ => 0 });

same_as_match!(overlapping_arms_the_first_wins,
    { b'a'..=b'm' => 1, b'g'..=b'z' => 2, b'g' => 3, _ => 0 },
    { b'a'..=b'm' => 1, b'g'..=b'z' => 2, b'g' => 3, _ => 0 });

same_as_match!(alternatives,
    { b' ' | b'\t' | b'\n' => 1, b'a' | b'0'..b'9' | b'_' => 2, | b'-' => 3, _ => 0 },
    { b' ' | b'\t' | b'\n' => 1, b'a' | b'0'..=b'9' | b'_' => 2, b'-' => 3, _ => 0 });

same_as_match!(whole_byte_range,
    { b'\x00'..=b'\xFF' => 1, _ => 0 },
    { _ => 1 });

same_as_match!(binding_first,
    { x => x as u32 + 1000, b'a' => 1 },
    { x => x as u32 + 1000 });

same_as_match!(binding_in_the_middle,
    { b'a' => 1, x => x as u32 + 1000, b'b' => 2 },
    { b'a' => 1, x => x as u32 + 1000 });

same_as_match!(binding_last,
    { b'a'..=b'f' => 1, b'0'..b'9' => 2, rest => rest as u32 + 1000 },
    { b'a'..=b'f' => 1, b'0'..=b'9' => 2, rest => rest as u32 + 1000 });

same_as_match!(wildcard_then_arms_that_claim_nothing,
    { b'a' => 1, _ => 0, b'b' => 2, _ => 3 },
    { b'a' => 1, _ => 0 });

same_as_match!(block_bodies_without_commas,
    { b'a' => { 1 } b'b' => { if true { 2 } else { 9 } } _ => { 0 } },
    { b'a' => 1, b'b' => 2, _ => 0 });

#[test]
fn scrutinee_is_evaluated_once() {
    for with_binding in [false, true] {
        let calls = Cell::new(0);
        let next = || {
            calls.set(calls.get() + 1);
            b'q'
        };
        let got = if with_binding {
            match_byte! { next(), b'a' => 1, other => other as u32 }
        } else {
            match_byte! { next(), b'a' => 1, _ => 2 }
        };
        assert_eq!(calls.get(), 1);
        assert_eq!(got, if with_binding { b'q' as u32 } else { 2 });
    }
}

#[test]
#[allow(unused_braces)]
fn binding_is_visible_in_every_arm() {
    let run = |input: u8| -> u32 {
        match_byte! { input,
            b'a' => { byte as u32 + 1 }
            byte => { byte as u32 }
            b'b' => { byte as u32 + 2 }
        }
    };
    assert_eq!(run(b'a'), b'a' as u32 + 1);
    assert_eq!(run(b'b'), b'b' as u32);
    assert_eq!(run(7), 7);
}

#[test]
fn value_of_the_block_is_the_arm_value() {
    let text: &[u8] = b"a1 ";
    let kinds: Vec<&str> = text
        .iter()
        .map(|&b| match_byte! { b, b'a'..=b'z' => "letter", b'0'..=b'9' => "digit", _ => "other" })
        .collect();
    assert_eq!(kinds, ["letter", "digit", "other"]);
}

#[test]
fn without_a_binding_only_the_last_operand_is_converted() {
    // `__CASES[base + offset as usize]` compiles only because `as` applies to `offset` alone.
    let base: usize = 1;
    let offset: u8 = b'a' - 1;
    let got = match_byte! { base + offset, b'a' => 1, _ => 0 };
    assert_eq!(got, 1);
}

#[test]
fn calls_in_one_scope_do_not_collide() {
    let a = match_byte! { b'x', b'x' => 1, _ => 0 };
    let b = match_byte! { b'y', b'x' => 1, b'y' => 2, _ => 0 };
    assert_eq!((a, b), (1, 2));
}

#[test]
#[allow(
    clippy::never_loop,
    clippy::needless_match,
    clippy::manual_unwrap_or,
    clippy::manual_unwrap_or_default
)]
fn bodies_are_arbitrary_rust() {
    let mut seen = Vec::new();
    for &b in b"a;9" {
        let v = match_byte! { b,
            b'a' => 'l: loop { seen.push("loop"); break 'l 1 }
            b';' => {
                let n = match seen.len() { 0 => 0, n => n };
                (0..n).map(|i| i as u32).sum::<u32>()
            }
            b'0'..=b'9' => if let Some(d) = (b as char).to_digit(10) { d } else { 0 },
            _ => unreachable!(),
        };
        seen.push(if v > 0 { "pos" } else { "zero" });
    }
    assert_eq!(seen, ["loop", "pos", "pos", "pos"]);
}

/// An empty `$v:vis` reaches `match_byte!` as an empty group without delimiters, which holds
/// nothing wherever it stands between tokens. (In the scrutinee it would be copied into the
/// expansion, where the compiler's own parser rejects it; the engine tests cover that place.)
macro_rules! with_empty_fragment {
    ($v:vis,) => {
        pub fn between_pattern_and_arrow(byte: u8) -> u32 {
            match_byte! { byte, b'a' $v => 1, _ => 2 }
        }
        pub fn before_a_comma(byte: u8) -> u32 {
            match_byte! { byte, b'a' => 1 $v, _ => 2 }
        }
        #[allow(unused_braces)]
        pub fn after_a_block_body(byte: u8) -> u32 {
            match_byte! { byte, b'a' => { 1 } $v _ => 2 }
        }
        pub fn in_an_alternative(byte: u8) -> u32 {
            match_byte! { byte, b'a' $v | $v b'b' => 1, _ => 2 }
        }
    };
}

mod empty_fragment {
    use tarvek_macros::match_byte;
    with_empty_fragment!(,);
}

#[test]
fn empty_invisible_groups_hold_nothing() {
    use empty_fragment::*;
    for byte in 0..=255u8 {
        let want = if byte == b'a' { 1 } else { 2 };
        assert_eq!(between_pattern_and_arrow(byte), want, "byte {byte:#04x}");
        assert_eq!(before_a_comma(byte), want, "byte {byte:#04x}");
        assert_eq!(after_a_block_body(byte), want, "byte {byte:#04x}");
        let either = if byte == b'a' || byte == b'b' { 1 } else { 2 };
        assert_eq!(in_an_alternative(byte), either, "byte {byte:#04x}");
    }
}
