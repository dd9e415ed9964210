//! `_tarvek_internal_max_len!` expanded by the real compiler and read back at run time.

// Each case becomes a module whose `MAX_LENGTH` (declared `pub(super)`) is visible here.
macro_rules! cases {
    ($($name:ident: [$($input:tt)*],)*) => {
        $(mod $name {
            tarvek_macros::_tarvek_internal_max_len!($($input)*);
        })*
    };
}

cases! {
    empty: [],
    underscores_only: [_ _ _],
    empty_string: [""],
    longest_in_the_middle: ["abc" _ "defg" "hi"],
    longest_first: ["hi" "defg" _ "abc"],
    empty_then_one: ["" "a"],
    three_five_zero: ["abc" _ "abcde" ""],
    repeated: ["ab" "ab" _ _ "ab"],
    two_byte_char: ["é"],
    escape_is_one_byte: ["a\nb"],
    raw_with_quote: [r#"a"b"#],
    raw_plain: [r"x\y"],
    suffix_not_measured: ["abc"Xyz],
    non_ascii_capital: ["É"],
    greek_capital: ["Σ"],
    unicode_escape_with_hex_capital: ["\u{E9}"],
    four_byte_char: ["🦀"],
    digits_and_punctuation: ["0-9 ?!"],
    byte_escapes_resolved: ["\x7f\t\\"],
}

#[test]
fn greatest_value_length_in_bytes() {
    let table: &[(&str, usize, usize)] = &[
        ("empty", empty::MAX_LENGTH, 0),
        ("underscores_only", underscores_only::MAX_LENGTH, 0),
        ("empty_string", empty_string::MAX_LENGTH, 0),
        (
            "longest_in_the_middle",
            longest_in_the_middle::MAX_LENGTH,
            4,
        ),
        ("longest_first", longest_first::MAX_LENGTH, 4),
        ("empty_then_one", empty_then_one::MAX_LENGTH, 1),
        ("three_five_zero", three_five_zero::MAX_LENGTH, 5),
        ("repeated", repeated::MAX_LENGTH, 2),
        ("two_byte_char", two_byte_char::MAX_LENGTH, 2),
        ("escape_is_one_byte", escape_is_one_byte::MAX_LENGTH, 3),
        ("raw_with_quote", raw_with_quote::MAX_LENGTH, 3),
        ("raw_plain", raw_plain::MAX_LENGTH, 3),
        ("suffix_not_measured", suffix_not_measured::MAX_LENGTH, 3),
        ("non_ascii_capital", non_ascii_capital::MAX_LENGTH, 2),
        ("greek_capital", greek_capital::MAX_LENGTH, 2),
        (
            "unicode_escape_with_hex_capital",
            unicode_escape_with_hex_capital::MAX_LENGTH,
            2,
        ),
        ("four_byte_char", four_byte_char::MAX_LENGTH, 4),
        (
            "digits_and_punctuation",
            digits_and_punctuation::MAX_LENGTH,
            6,
        ),
        (
            "byte_escapes_resolved",
            byte_escapes_resolved::MAX_LENGTH,
            3,
        ),
    ];
    let wrong: Vec<String> = table
        .iter()
        .filter(|(_, got, want)| got != want)
        .map(|(name, got, want)| format!("{name}: got {got}, want {want}"))
        .collect();
    assert!(wrong.is_empty(), "{}", wrong.join("\n"));
}

// Fragments forwarded by `macro_rules!` arrive wrapped in invisible groups.
macro_rules! through_fragments {
    ($name:ident, $s:expr, $u:pat, $l:literal) => {
        mod $name {
            tarvek_macros::_tarvek_internal_max_len!($s $u $l);
        }
    };
}

through_fragments!(fragments, "abcdef", _, "xyz");

#[test]
fn invisible_groups_are_looked_through() {
    assert_eq!(fragments::MAX_LENGTH, 6);
}

mod outer {
    mod inner {
        tarvek_macros::_tarvek_internal_max_len!("seven!!");
    }

    // `pub(super)` reaches exactly the parent of the calling module.
    pub const FROM_PARENT: usize = inner::MAX_LENGTH;
}

#[test]
fn constant_is_visible_in_the_parent_module() {
    assert_eq!(outer::FROM_PARENT, 7);
}

#[test]
fn constant_is_a_usize_usable_in_const_context() {
    mod buffer {
        tarvek_macros::_tarvek_internal_max_len!("keyword" _ "kw");
    }
    let scratch = [0u8; buffer::MAX_LENGTH];
    let typed: usize = buffer::MAX_LENGTH;
    assert_eq!((scratch.len(), typed), (7, 7));
}
