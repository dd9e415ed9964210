/*
 * Lexes short Rust snippets and compares compact text renderings of the result with expected
 * strings. `kinds` renders what each token is and `positions` where it starts; both walk the token
 * buffer by index up to `size()`, which leaves out the End sentinel. The buffer exists only after
 * a successful lex, so the tests assert `ok()` before they touch it. Failing snippets are judged
 * by the text of `error()` instead, and the last test prints copied and newly built tokens through
 * `print_ops`.
 */
#include "lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek::testing {
namespace {

// One word per token: `I:name`, `P:c` (`P:c+` when joint), `L:text`, and the delimiters
// themselves.
std::string kinds(const Lexed& lexed) {
  std::string out;
  const TokenBuffer& b = lexed.buffer();
  for (uint32_t i = 0; i < b.size(); ++i) {
    const Token& t = b[i];
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::Ident:
        out += "I:" + std::string(t.text);
        break;
      case TokenKind::Punct:
        // The suffix follows the character itself, so a joint plus reads `P:++` and a joint colon
        // `P::+`.
        out += "P:" + std::string(t.text) + (t.joint() ? "+" : "");
        break;
      case TokenKind::Literal:
        out += "L:" + std::string(t.text);
        break;
      case TokenKind::Open:
      case TokenKind::Close: {
        // Both tables are indexed by the numeric value of Delimiter, so their order must stay
        // Parenthesis, Brace, Bracket, None. Bracket is 2 and picks `[` or `]`.
        static const char* const kOpen[] = {"(", "{", "[", "\u27E6"};
        static const char* const kClose[] = {")", "}", "]", "\u27E7"};
        const auto d = static_cast<size_t>(t.delimiter);
        out += t.kind == TokenKind::Open ? kOpen[d] : kClose[d];
        break;
      }
      case TokenKind::End:
        out += "END";
        break;
    }
  }
  return out;
}

// Shared by two tests: `tokens` is the whole expected rendering, made by `kinds` in one and by
// `positions` in the other.
struct LexCase {
  const char* source;
  const char* tokens;
};

TEST(LexerTest, TokenKindsTextsAndSpacing) {
  const LexCase cases[] = {
      // Identifiers: keywords and `_` are identifiers, raw ones keep `r#`.
      {"foo r#match _ self _x9", "I:foo I:r#match I:_ I:self I:_x9"},
      {"caf\u00e9 \u00e9t\u00e9", "I:caf\u00e9 I:\u00e9t\u00e9"},
      // Lifetimes versus character literals.
      {"'a 'static", "P:'+ I:a P:'+ I:static"},
      {"'a' 'b", "L:'a' P:'+ I:b"},
      {"'\\'' '\\\\' '\\n' '\\x7f' '\\u{1F600}' '\u00e9' '\"'",
       "L:'\\'' L:'\\\\' L:'\\n' L:'\\x7f' L:'\\u{1F600}' L:'\u00e9' L:'\"'"},
      {"&'a T", "P:& P:'+ I:a I:T"},
      {"='x'", "P:= L:'x'"},
      // Byte, string and C-string literals, raw ones with any number of `#`, with suffixes.
      {"b'x' b'\\'' b'\\xFF' b'a'u8", "L:b'x' L:b'\\'' L:b'\\xFF' L:b'a'u8"},
      {"\"abc\"Xyz \"a\\\"b\" \"\\\\\" \"\"", "L:\"abc\"Xyz L:\"a\\\"b\" L:\"\\\\\" L:\"\""},
      {"\"two\nlines\"", "L:\"two\nlines\""},
      {"r\"x\" r#\"a\"b\"# r##\"a\"#b\"## r#\"x\"#_s",
       "L:r\"x\" L:r#\"a\"b\"# L:r##\"a\"#b\"## L:r#\"x\"#_s"},
      {"r#\"x\"## y", "L:r#\"x\"# P:# I:y"},
      {"b\"x\" br\"x\" br#\"x\"# c\"x\" cr\"x\" cr#\"x\"#",
       "L:b\"x\" L:br\"x\" L:br#\"x\"# L:c\"x\" L:cr\"x\" L:cr#\"x\"#"},
      {"rb b c r", "I:rb I:b I:c I:r"},
      // Integers.
      {"0 1_000 0x1F 0xffu8 0o17 0b1010_1010 1usize 1_u8 0x1e3",
       "L:0 L:1_000 L:0x1F L:0xffu8 L:0o17 L:0b1010_1010 L:1usize L:1_u8 L:0x1e3"},
      // Floats, and where a dot after digits is not part of the number.
      {"1.0 1e3 1E-3 1.5f32 1.5e+10 1e_3 1f64 2.",
       "L:1.0 L:1e3 L:1E-3 L:1.5f32 L:1.5e+10 L:1e_3 L:1f64 L:2."},
      {"1..2", "L:1 P:.+ P:. L:2"},
      {"1..=2", "L:1 P:.+ P:.+ P:= L:2"},
      {"(1.)", "( L:1. )"},
      {"x.0.1", "I:x P:. L:0.1"},
      {"x.0 .1", "I:x P:. L:0 P:. L:1"},
      {"1.foo()", "L:1 P:. I:foo ( )"},
      {"1.e3", "L:1 P:. I:e3"},
      {"1.0.max", "L:1.0 P:. I:max"},
      {"0x1.max", "L:0x1 P:. I:max"},
      // Punctuation: joint exactly when an operator character follows at once.
      {"=> :: -> ..= #! $x", "P:=+ P:> P::+ P:: P:-+ P:> P:.+ P:.+ P:= P:#+ P:! P:$ I:x"},
      {"~!@#$%^&*-=+|;:,.<>/?",
       "P:~+ P:!+ P:@+ P:#+ P:$+ P:%+ P:^+ P:&+ P:*+ P:-+ P:=+ P:++ P:|+ "
       "P:;+ P::+ P:,+ P:.+ P:<+ P:>+ P:/+ P:?"},
      {"a= b=-c", "I:a P:= I:b P:=+ P:- I:c"},
      {"-(1) -[1] -1", "P:- ( L:1 ) P:- [ L:1 ] P:- L:1"},
      {"=// c\n=/* c */=", "P:= P:= P:="},
      // Comments, nested block comments and doc comments are dropped.
      {"a // x\nb /* c /* nested */ d */ e", "I:a I:b I:e"},
      {"/// doc\n//! inner\n/** block */ x", "I:x"},
      // Groups, including invisible ones.
      {"(a [b] {c})", "( I:a [ I:b ] { I:c } )"},
      {"\u27E6a b\u27E7 \u27E6\u27E7", "\u27E6 I:a I:b \u27E7 \u27E6 \u27E7"},
      {"", ""},
  };
  for (const LexCase& c : cases) {
    Lexed lexed(c.source);
    // A failed assertion leaves the whole test, so later cases do not run, and `kinds` never reads
    // a missing buffer. A wrong rendering below only records a failure and the loop goes on.
    ASSERT_TRUE(lexed.ok()) << c.source << ": " << lexed.error();
    EXPECT_EQ(kinds(lexed), c.tokens) << c.source;
  }
}

// Where each token starts; a group shows its whole span, opening and closing delimiters.
std::string positions(const Lexed& lexed) {
  std::string out;
  const TokenBuffer& b = lexed.buffer();
  for (uint32_t i = 0; i < b.size(); ++i) {
    const Token& t = b[i];
    if (!out.empty()) out += ' ';
    out += lexed.where(t.span);
    // An Open entry carries three spans, all shown here; its Close is printed again as an entry of
    // its own. `(a)` would give `1:1[1:1,1:3] 1:2 1:3`.
    if (t.kind == TokenKind::Open) {
      out += "[" + lexed.where(t.open_span) + "," + lexed.where(t.close_span) + "]";
    }
  }
  return out;
}

TEST(LexerTest, PositionsAreLineAndCharacterColumn) {
  // Columns count characters, not bytes: in the last line of the first case the two accented
  // letters take columns 2 and 3, the space 4 and the parenthesis 5. A tab is one column, and
  // `\r\n` starts one new line. A literal or comment that spans lines must still leave the count
  // right for the token after it.
  const LexCase cases[] = {
      {"a\n  bc 'x\n(\u00e9\u00e9 )", "1:1 2:3 2:6 2:7 3:1[3:1,3:5] 3:2 3:5"},
      {"\t=>\r\n\"\u00e9\" x", "1:2 1:3 2:1 2:5"},
      {"/* \u00e9\n */ r#\"a\nb\"# z", "2:5 3:5"},
      {"\u27E6a\u27E7 b", "1:1[1:1,1:3] 1:2 1:3 1:5"},
  };
  for (const LexCase& c : cases) {
    Lexed lexed(c.source);
    ASSERT_TRUE(lexed.ok()) << c.source << ": " << lexed.error();
    EXPECT_EQ(positions(lexed), c.tokens) << c.source;
  }
}

TEST(LexerTest, GroupRecordsMatchTheShim) {
  Lexed lexed("f(a)");
  ASSERT_TRUE(lexed.ok()) << lexed.error();
  const std::vector<tv_in_token>& r = lexed.records();
  // The records are `f`, `(`, `a` and `)`; the End sentinel is added only in the TokenBuffer.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1].kind, TV_OPEN);
  EXPECT_EQ(r[1].delimiter, TV_PAREN);
  EXPECT_EQ(r[3].kind, TV_CLOSE);
  EXPECT_EQ(r[3].delimiter, TV_PAREN);
  // Three distinct handles per group; the close record carries the closing delimiter's span.
  EXPECT_NE(r[1].span, r[1].open_span);
  EXPECT_EQ(r[3].span, r[1].close_span);
  EXPECT_EQ(lexed.where(r[1].close_span), "1:4");
  // Text records point into the one buffer.
  EXPECT_EQ(lexed.text().substr(r[2].text_offset, r[2].text_len), "a");
  // Partner values are record indices, so the Open at 1 and the Close at 3 name each other.
  EXPECT_EQ(lexed.buffer()[1].partner, 3u);
  EXPECT_EQ(lexed.buffer()[3].partner, 1u);
}

TEST(LexerTest, WherePrintsHandlesAndJoinedSpans) {
  Lexed lexed("a\n b");
  ASSERT_TRUE(lexed.ok()) << lexed.error();
  const SpanHandle a = lexed.buffer()[0].span;
  const SpanHandle b = lexed.buffer()[1].span;
  EXPECT_EQ(lexed.where(kCallSite), "call site");
  EXPECT_EQ(lexed.where(Span(a)), "1:1");
  EXPECT_EQ(lexed.where(Span(a, b)), "1:1..2:2");
  EXPECT_EQ(lexed.where(Span(kCallSite, b)), "call site..2:2");
}

struct ErrorCase {
  const char* source;
  const char* at;    // where the error is reported
  const char* says;  // a word of the message
};

TEST(LexerTest, BadInputIsAnErrorAtTheOffendingToken) {
  const ErrorCase cases[] = {
      // Delimiters.
      {"a (b", "1:3", "unclosed"},
      {"a )", "1:3", "unexpected"},
      {"(]", "1:2", "mismatched"},
      {"\u27E6a)", "1:3", "mismatched"},
      {"a\u27E7", "1:2", "unexpected"},
      // Unterminated literals and comments.
      {"x \"abc", "1:3", "unterminated"},
      {"r#\"abc\"", "1:1", "unterminated"},
      {"r##\"abc\"#", "1:1", "unterminated"},
      {"/* a /* b */", "1:1", "unterminated"},
      {"' ", "1:1", "unterminated"},
      {"b'a", "1:1", "unterminated"},
      {"x \"a\\qb\"", "1:3", "invalid escape"},
      {"\"\\u{D800}\"", "1:1", "invalid escape"},
      // Malformed character and byte literals.
      {"'ab'", "1:1", "one codepoint"},
      {"''", "1:1", "invalid"},
      {"'''", "1:1", "invalid"},
      {"'\\q'", "1:1", "invalid"},
      {"'\\x80'", "1:1", "invalid"},
      {"'\\u{D800}'", "1:1", "invalid"},
      {"'\\u{110000}'", "1:1", "invalid"},
      {"'\\u{}'", "1:1", "invalid"},
      {"'\t'", "1:1", "invalid"},
      {"b'\u00e9'", "1:1", "invalid"},
      {"b'\\u{41}'", "1:1", "invalid"},
      {"b'\\x4'", "1:1", "invalid"},
      {"'1a", "1:1", "number"},
      // Numbers.
      {"0x", "1:1", "digits"},
      {"0b_u8", "1:1", "digits"},
      {"0b12", "1:1", "base 2"},
      {"0o8", "1:1", "base 8"},
      {"1e", "1:1", "exponent"},
      {"1.5e+", "1:1", "exponent"},
      {"0x1.5", "1:1", "float"},
      {"0b1e3", "1:1", "float"},
      // Prefixes, raw strings and raw identifiers.
      {"x f\"s\"", "1:3", "prefix"},
      {"k#x", "1:1", "prefix"},
      {"br#x", "1:1", "raw string"},
      {"r#self", "1:1", "raw identifier"},
      {"r#_", "1:1", "raw identifier"},
      // Characters that start no token.
      {"a \\ b", "1:3", "unknown"},
      {"`", "1:1", "unknown"},
  };
  for (const ErrorCase& c : cases) {
    Lexed lexed(c.source);
    ASSERT_FALSE(lexed.ok()) << c.source;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The added `: ` keeps an expected `1:1` from accepting `1:12`.
    EXPECT_EQ(lexed.error().rfind(std::string(c.at) + ": ", 0), 0u)
        << c.source << ": " << lexed.error();
    EXPECT_NE(lexed.error().find(c.says), std::string::npos) << c.source << ": " << lexed.error();
  }
}

TEST(LexerTest, PrintOpsRendersCopiesAndBuiltTokens) {
  Lexed input("a => (b, c::d) \u27E6e\u27E7");
  ASSERT_TRUE(input.ok()) << input.error();
  TokenBuilder out;
  // `copy_tree` is given an index into the input's entries, not a count of trees.
  out.copy_tree(0);                              // a
  out.copy_tree(1);                              // `=` joint
  out.copy_tree(2);                              // `>`
  out.copy_tree(3);                              // the whole parenthesized group
  // The parenthesized group opens at 3 and closes at 10, so the next tree starts at 11.
  out.copy_tree(input.buffer()[3].partner + 1);  // the invisible group
  out.ident("x");
  out.op("..=");
  // Joint spacing makes the printer put no space before the literal, which gives `-1u8`.
  out.punct('-', Spacing::Joint);
  out.literal("1u8");
  out.string("q\"\n\\\t\x01\u00e9");
  out.open(Delimiter::Brace);
  out.open(Delimiter::None);
  out.ident("y");
  // `close` takes no delimiter: the first call ends the invisible group and the second the brace
  // group around it.
  out.close();
  out.close();
  out.open(Delimiter::Bracket);
  out.close();
  EXPECT_EQ(print_ops(out, input),
            "a => (b , c :: d) \u27E6e\u27E7 x ..= -1u8 \"q\\\"\\n\\\\\\t\\u{1}\u00e9\" "
            "{\u27E6y\u27E7} []");
}

}  // namespace
}  // namespace tarvek::testing
