/*
 * Table-driven tests of literal classification and decoding. Each test walks an array of inputs
 * with their expected results and streams the input into the assertion, so a failed expectation
 * names its row and the later rows still run. Three tests pass text straight in, which lets them
 * include malformed literals; the fourth lexes source first and so covers tokens that are not
 * literals. The refused rows matter as much as the accepted ones, because the decoders cut by
 * position once classification succeeds.
 */
#include "literal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/lexer.h"

namespace tarvek {
namespace {

// Turns a kind into text so that a mismatch prints as `Int` against `Float` instead of raw enum
// values. The switch has no default, which lets compilers that check enum switches point out a new
// LitKind.
const char* kind_name(LitKind k) {
  switch (k) {
    case LitKind::Str:
      return "Str";
    case LitKind::ByteStr:
      return "ByteStr";
    case LitKind::CStr:
      return "CStr";
    case LitKind::Byte:
      return "Byte";
    case LitKind::Char:
      return "Char";
    case LitKind::Int:
      return "Int";
    case LitKind::Float:
      return "Float";
    case LitKind::Bool:
      return "Bool";
    case LitKind::Verbatim:
      return "Verbatim";
  }
  return "?";
}

struct KindCase {
  const char* text;
  LitKind kind;
  bool raw;
  // Use an empty string for no suffix, not null: the comparison with a string_view reads this as a
  // C string.
  const char* suffix;
};

// The rows pin the boundaries between kinds. In `r###"a"##b"###_x` the middle quote has two hashes
// where three are needed, so the literal runs on and `_x` is the suffix. `0x1f32` is an Int with
// no suffix because `f`, `3` and `2` are hex digits, while `1f32` is a Float.
TEST(LiteralTest, ClassifiesKindRawnessAndSuffix) {
  const KindCase cases[] = {
      // Strings of every flavour, raw ones with any number of `#`.
      {"\"abc\"", LitKind::Str, false, ""},
      {"\"abc\"Xyz", LitKind::Str, false, "Xyz"},
      {"\"a\\\"b\"", LitKind::Str, false, ""},
      {"\"\"", LitKind::Str, false, ""},
      {"r\"a\\\"", LitKind::Str, true, ""},
      {"r#\"a\"b\"#", LitKind::Str, true, ""},
      {"r###\"a\"##b\"###_x", LitKind::Str, true, "_x"},
      {"b\"ab\"", LitKind::ByteStr, false, ""},
      {"br#\"a\"#s", LitKind::ByteStr, true, "s"},
      {"c\"ab\"", LitKind::CStr, false, ""},
      {"cr\"ab\"", LitKind::CStr, true, ""},
      // Characters and bytes.
      {"'a'", LitKind::Char, false, ""},
      {"'\\''", LitKind::Char, false, ""},
      {"'\u00e9'x", LitKind::Char, false, "x"},
      {"b'a'", LitKind::Byte, false, ""},
      {"b'\\''u8", LitKind::Byte, false, "u8"},
      // Integers, in every base, with suffixes and signs.
      {"0", LitKind::Int, false, ""},
      {"1_000", LitKind::Int, false, ""},
      {"0x1Fu8", LitKind::Int, false, "u8"},
      {"0x1e3", LitKind::Int, false, ""},
      {"0o17", LitKind::Int, false, ""},
      {"0b1010_i8", LitKind::Int, false, "i8"},
      {"12isize", LitKind::Int, false, "isize"},
      {"1_u8", LitKind::Int, false, "u8"},
      {"-1", LitKind::Int, false, ""},
      {"-0x80i8", LitKind::Int, false, "i8"},
      {"1foo", LitKind::Int, false, "foo"},
      // Floats, including an integer spelled with a float suffix.
      {"1.0", LitKind::Float, false, ""},
      {"1.", LitKind::Float, false, ""},
      {"1e3", LitKind::Float, false, ""},
      {"1E-3", LitKind::Float, false, ""},
      {"1.5e+10f64", LitKind::Float, false, "f64"},
      {"1.5f32", LitKind::Float, false, "f32"},
      {"1f32", LitKind::Float, false, "f32"},
      {"-1.5", LitKind::Float, false, ""},
      {"0x1f32", LitKind::Int, false, ""},
      // Booleans.
      {"true", LitKind::Bool, false, ""},
      {"false", LitKind::Bool, false, ""},
      // Anything else is kept as written.
      {"", LitKind::Verbatim, false, ""},
      {"\"abc", LitKind::Verbatim, false, ""},
      {"\"a\\\"", LitKind::Verbatim, false, ""},
      {"\"a\"b\"", LitKind::Verbatim, false, ""},
      {"\"a\"1", LitKind::Verbatim, false, ""},
      {"r#\"a\"", LitKind::Verbatim, false, ""},
      {"r#x", LitKind::Verbatim, false, ""},
      {"'a", LitKind::Verbatim, false, ""},
      {"b'a", LitKind::Verbatim, false, ""},
      {"c'a'", LitKind::Verbatim, false, ""},
      {"0x", LitKind::Verbatim, false, ""},
      {"0b12", LitKind::Verbatim, false, ""},
      {"0x1.5", LitKind::Verbatim, false, ""},
      {"1e", LitKind::Verbatim, false, ""},
      {"1..2", LitKind::Verbatim, false, ""},
      {"1.foo", LitKind::Verbatim, false, ""},
      {"-", LitKind::Verbatim, false, ""},
      {"-x", LitKind::Verbatim, false, ""},
      {"-\"s\"", LitKind::Verbatim, false, ""},
      {"--1", LitKind::Verbatim, false, ""},
      {"x", LitKind::Verbatim, false, ""},
      {"True", LitKind::Verbatim, false, ""},
  };
  for (const KindCase& c : cases) {
    const LitInfo info = classify_literal(c.text);
    EXPECT_STREQ(kind_name(info.kind), kind_name(c.kind)) << c.text;
    EXPECT_EQ(info.raw, c.raw) << c.text;
    EXPECT_EQ(info.suffix, c.suffix) << c.text;
  }
}

// Covers the step from token to kind: `true` comes as an identifier and must still be Bool, while
// `r#true` and a group are Verbatim.
TEST(LiteralTest, ClassifiesTokens) {
  const struct {
    const char* source;
    LitKind kind;
  } cases[] = {
      {"b'a'", LitKind::Byte},  {"\"s\"", LitKind::Str},       {"true", LitKind::Bool},
      {"false", LitKind::Bool}, {"r#true", LitKind::Verbatim}, {"x", LitKind::Verbatim},
      {"-", LitKind::Verbatim}, {"()", LitKind::Verbatim},
  };
  for (const auto& c : cases) {
    testing::Lexed lexed(c.source);
    // Indexing the buffer needs a source that lexed, so a failure here ends the test instead of
    // moving on to the next row.
    ASSERT_TRUE(lexed.ok()) << c.source << ": " << lexed.error();
    // Index 0 is the one token checked, so a row's source should start with the token it is about.
    EXPECT_STREQ(kind_name(classify_token(lexed.buffer()[0]).kind), kind_name(c.kind)) << c.source;
  }
}

TEST(LiteralTest, StringValues) {
  const struct {
    const char* text;
    // An empty string and nullopt are different results: `""` decodes to the former. A value
    // holding a NUL needs an explicit length, as in the `a\0b` row, or the conversion from a C
    // string would stop at it.
    std::optional<std::string> value;
  } cases[] = {
      {"\"abc\"", "abc"},
      {"\"\"", ""},
      {"\"\u00e9\"", "\u00e9"},
      {"\"a\\nb\"", "a\nb"},
      {"\"\\r\\t\\\\\\'\\\"\"", "\r\t\\'\""},
      {"\"a\\0b\"", std::string("a\0b", 3)},
      {"\"\\x41\\x7f\\x7F\"", "A\x7f\x7f"},
      {"\"\\u{41}\"", "A"},
      {"\"\\u{E9}\\u{e9}\"", "\u00e9\u00e9"},
      {"\"\\u{20AC}\"", "\u20ac"},
      {"\"\\u{1F600}\"", "\U0001F600"},
      {"\"\\u{10FFFF}\"", "\U0010FFFF"},
      {"\"\\u{0_0_4_1}\"", "A"},
      {"\"\\u{000041}\"", "A"},
      {"\"abc\"suffix", "abc"},
      // A backslash at the end of a line skips the break and the blanks after it.
      {"\"a\\\n   b\"", "ab"},
      {"\"a\\\n \t\n\r\n  b\"", "ab"},
      {"\"a\\\r\n b\"", "ab"},
      {"\"a\\\n\"", "a"},
      {"\"two\nlines\"", "two\nlines"},
      {"\"crlf\r\n\"", "crlf\r\n"},
      // Raw strings are taken as written.
      {"r\"a\\nb\"", "a\\nb"},
      {"r#\"a\"b\"#", "a\"b"},
      {"r##\"a\"#b\"##", "a\"#b"},
      {"r#\"\"#", ""},
      {"r\"\u00e9\"x", "\u00e9"},
      // Malformed escapes and values.
      {"\"\\q\"", std::nullopt},
      {"\"\\x80\"", std::nullopt},
      {"\"\\xFF\"", std::nullopt},
      {"\"\\x4\"", std::nullopt},
      {"\"\\x\"", std::nullopt},
      {"\"\\u41\"", std::nullopt},
      {"\"\\u{}\"", std::nullopt},
      {"\"\\u{_41}\"", std::nullopt},
      {"\"\\u{1234567}\"", std::nullopt},
      {"\"\\u{41\"", std::nullopt},
      {"\"\\u{D800}\"", std::nullopt},
      {"\"\\u{DFFF}\"", std::nullopt},
      {"\"\\u{110000}\"", std::nullopt},
      {"\"\\u{g}\"", std::nullopt},
      {"\"bare\rcr\"", std::nullopt},
      {"r\"bare\rcr\"", std::nullopt},
      // Not a string literal at all.
      {"\"abc", std::nullopt},
      {"b\"abc\"", std::nullopt},
      {"c\"abc\"", std::nullopt},
      {"br\"abc\"", std::nullopt},
      {"'a'", std::nullopt},
      {"1", std::nullopt},
      {"r#\"abc\"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(string_value(c.text), c.value) << c.text;
  }
}

// Bytes go up to 255, so `\xFF` is valid here though the string rows refuse it. `b'\x100'` has a
// five-character body, which fits none of the accepted lengths 1, 2 and 4. An accented letter
// fails too, being two UTF-8 bytes that do not start with a backslash.
TEST(LiteralTest, ByteValues) {
  const struct {
    const char* text;
    // Zero is a valid value that the optional keeps apart from nullopt: `b'\0'` must give 0, `b''`
    // nothing.
    std::optional<uint8_t> value;
  } cases[] = {
      {"b'a'", 97},
      {"b' '", 32},
      {"b'\"'", 34},
      {"b'\\x00'", 0},
      {"b'\\0'", 0},
      {"b'\\xFF'", 255},
      {"b'\\xff'", 255},
      {"b'\\x7f'", 127},
      {"b'\\x4A'", 0x4A},
      {"b'\\n'", 10},
      {"b'\\r'", 13},
      {"b'\\t'", 9},
      {"b'\\\\'", 92},
      {"b'\\''", 39},
      {"b'\\\"'", 34},
      {"b'a'u8", 97},
      {"b'\\x41'_x", 65},
      // Malformed.
      {"b''", std::nullopt},
      {"b'ab'", std::nullopt},
      {"b'''", std::nullopt},
      {"b'\\'", std::nullopt},
      {"b'\n'", std::nullopt},
      {"b'\r'", std::nullopt},
      {"b'\t'", std::nullopt},
      {"b'\u00e9'", std::nullopt},
      {"b'\\x4'", std::nullopt},
      {"b'\\x4g'", std::nullopt},
      {"b'\\x100'", std::nullopt},
      {"b'\\u{41}'", std::nullopt},
      {"b'\\q'", std::nullopt},
      {"b'a", std::nullopt},
      {"b'a'1", std::nullopt},
      // Not a byte literal.
      {"'a'", std::nullopt},
      {"b\"a\"", std::nullopt},
      {"97", std::nullopt},
      {"97u8", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byte_value(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace tarvek
