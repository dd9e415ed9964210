#include "pat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attr.h"
#include "render.h"
#include "stream.h"
#include "testing/lexer.h"

namespace tarvek {
namespace {

using testing::Lexed;

// The position is the start of the offending token as `line:column`, both counted from 1: in `a |
// , b` the comma gives `1:5`. An error at the end of input has no token to point at and prints as
// `call site`.
std::string describe(const Lexed& lx, const Error& e) {
  return e.message + " @ " + lx.where(e.start);
}

// `i` is a token index into the buffer, the form in which a pattern stores its identifier and
// literal.
std::string text_of(const TokenBuffer& b, uint32_t i) {
  return std::string(b[i].text);
}

std::string end_shape(const TokenBuffer& b, const std::optional<Expr>& e) {
  if (!e) return "none";
  const char* kind = e->kind == ExprKind::Lit     ? "Lit"
                     : e->kind == ExprKind::Path  ? "Path"
                     : e->kind == ExprKind::Const ? "Const"
                                                  : "Other";
  std::string out = std::string(kind) + "(" + tokens_text(b, e->range) + ")";
  if (e->kind == ExprKind::Lit) out += "=" + text_of(b, e->lit);
  return out;
}

// The parts the byte table reads, on one line; other kinds by their debug rendering.
std::string shape(const TokenBuffer& b, const Pat& p) {
  // Kinds without a case of their own still need a readable form, since they occur as alternatives
  // inside an Or pattern.
  switch (p.kind) {
    case PatKind::Ident:
      // A subpattern is marked by ` @` but its content is not shown, so `x @ (A | B)` and `x @
      // b'a'` both print `ident x @`.
      return std::string("ident ") + (p.by_ref ? "ref " : "") + (p.mutable_ ? "mut " : "") +
             text_of(b, p.ident) + (p.has_subpat ? " @" : "");
    case PatKind::Lit:
      // The sign is a flag beside the literal token, so `- 1.5` prints as `lit -1.5` whatever the
      // spacing in the source.
      return std::string("lit ") + (p.negative ? "-" : "") + text_of(b, p.lit);
    case PatKind::Range:
      // `...` and `..=` both set `inclusive`, so both print as ` ..= `; the written operator is
      // visible only through debug_pat.
      return "range " + end_shape(b, p.lo) + (p.inclusive ? " ..= " : " .. ") + end_shape(b, p.hi);
    case PatKind::Or: {
      // The leading `|` has to be visible because it alone turns a single alternative into an Or
      // pattern: `| b'a'` gives `or | [lit b'a']`, while `b'a'` gives `lit b'a'`.
      std::string out = p.leading_vert ? "or | [" : "or [";
      for (size_t i = 0; i < p.alts.size(); ++i) {
        if (i > 0) out += "; ";
        out += shape(b, p.alts[i]);
      }
      return out + "]";
    }
    default:
      return debug_pat(b, p);
  }
}

// `rule` parses from a ParseStream and `show` renders its value together with the buffer. The
// lexed source has to stay alive until `show` returns, because a pattern holds token indexes and
// ranges that mean nothing without their buffer.
template <class Rule, class Show>
std::string run(const char* source, Rule rule, Show show) {
  Lexed lx(source);
  // The separate prefix keeps a source that fails to lex from matching an expected parse error.
  if (!lx.ok()) return "lex error: " + lx.error();
  auto r = parse_all(lx.buffer(), rule);
  if (!r.ok()) return describe(lx, r.error());
  return show(lx.buffer(), r.value());
}

// Use this form to check the kind and extent of a pattern, and shape_of to check its fields.
std::string debug_of(const char* source) {
  return run(source, parse_pat_multi, debug_pat);
}
std::string shape_of(const char* source) {
  return run(source, parse_pat_multi, shape);
}

struct Case {
  const char* source;
  const char* expected;
};

// Pins which kind is chosen and which tokens the pattern covers. Close neighbours matter most:
// `(a)` is Paren but `(a,)` and `(..)` are Tuple, `x` is Ident but `self` is Path, and `..` is
// Rest but `..5` is Range.
TEST(Pat, KindsAndExtent) {
  // Spacing in the expected text follows jointness, not the source layout. In `A::B..=<T>::C` the
  // `=` touches `<` and the `>` touches `:`, so the text is `A :: B ..=< T >:: C`.
  const Case cases[] = {
      {"_", "Pat::Wild { tokens: _ }"},
      {"..", "Pat::Rest { tokens: .. }"},
      {"x", "Pat::Ident { tokens: x }"},
      {"Foo", "Pat::Ident { tokens: Foo }"},
      {"r#match", "Pat::Ident { tokens: r#match }"},
      {"ref mut x", "Pat::Ident { tokens: ref mut x }"},
      {"x @ Some(_)", "Pat::Ident { tokens: x @ Some (_) }"},
      {"b'a'", "Pat::Lit { tokens: b'a' }"},
      {"-1", "Pat::Lit { tokens: - 1 }"},
      {"\"s\"", "Pat::Lit { tokens: \"s\" }"},
      {"br#\"x\"#", "Pat::Lit { tokens: br#\"x\"# }"},
      {"'c'", "Pat::Lit { tokens: 'c' }"},
      {"false", "Pat::Lit { tokens: false }"},
      {"b'a'..=b'z'", "Pat::Range { tokens: b'a' ..= b'z' }"},
      {"0..10", "Pat::Range { tokens: 0 .. 10 }"},
      {"1...2", "Pat::Range { tokens: 1 ... 2 }"},
      {"b'a'..", "Pat::Range { tokens: b'a' .. }"},
      {"..=b'z'", "Pat::Range { tokens: ..= b'z' }"},
      {"..5", "Pat::Range { tokens: .. 5 }"},
      {"A::B..=<T>::C", "Pat::Range { tokens: A :: B ..=< T >:: C }"},
      {"a::B", "Pat::Path { tokens: a :: B }"},
      {"::a", "Pat::Path { tokens: :: a }"},
      {"x::y", "Pat::Path { tokens: x :: y }"},
      {"<T as Tr>::C", "Pat::Path { tokens: < T as Tr >:: C }"},
      {"a::<u8>::B", "Pat::Path { tokens: a ::< u8 >:: B }"},
      {"self", "Pat::Path { tokens: self }"},
      {"Self::A", "Pat::Path { tokens: Self :: A }"},
      {"()", "Pat::Tuple { tokens: () }"},
      {"(a,)", "Pat::Tuple { tokens: (a ,) }"},
      {"(a, b)", "Pat::Tuple { tokens: (a , b) }"},
      {"(..)", "Pat::Tuple { tokens: (..) }"},
      {"(a)", "Pat::Paren { tokens: (a) }"},
      {"(b'a')", "Pat::Paren { tokens: (b'a') }"},
      {"(a | b)", "Pat::Paren { tokens: (a | b) }"},
      {"S(a, ..)", "Pat::TupleStruct { tokens: S (a , ..) }"},
      {"<T>::V()", "Pat::TupleStruct { tokens: < T >:: V () }"},
      {"S { a, b: c, ref d, .. }", "Pat::Struct { tokens: S {a , b : c , ref d , ..} }"},
      {"S {}", "Pat::Struct { tokens: S {} }"},
      {"S { 0: x, box ref mut y, #[cfg(t)] z, }",
       "Pat::Struct { tokens: S {0 : x , box ref mut y , # [cfg (t)] z ,} }"},
      {"[a, .., b]", "Pat::Slice { tokens: [a , .., b] }"},
      {"[]", "Pat::Slice { tokens: [] }"},
      {"[x @ .., y]", "Pat::Slice { tokens: [x @ .., y] }"},
      {"&p", "Pat::Reference { tokens: & p }"},
      {"&mut p", "Pat::Reference { tokens: & mut p }"},
      {"&&p", "Pat::Reference { tokens: && p }"},
      {"&&mut (a, b)", "Pat::Reference { tokens: && mut (a , b) }"},
      {"m!(x)", "Pat::Macro { tokens: m ! (x) }"},
      {"a::m![x]", "Pat::Macro { tokens: a :: m ! [x] }"},
      {"box x", "Pat::Verbatim { tokens: box x }"},
      {"!", "Pat::Verbatim { tokens: ! }"},
      {"| a", "Pat::Or { tokens: | a }"},
      {"a | b | c", "Pat::Or { tokens: a | b | c }"},
      // Invisible groups (macro_rules fragments) are read through.
      {"⟦b'a'⟧", "Pat::Lit { tokens: b'a' }"},
      {"⟦b'a'⟧..=⟦b'z'⟧", "Pat::Range { tokens: b'a' ..= b'z' }"},
      {"⟦(a, b)⟧", "Pat::Tuple { tokens: (a , b) }"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the source is printed to identify
  // the row.
  for (const Case& c : cases)
    EXPECT_EQ(debug_of(c.source), c.expected) << c.source;
}

// A lone `x` is an identifier pattern, but as a range bound it becomes a path expression, so
// `x..=b'z'` starts with `Path(x)`. An invisible group may also hold a whole list of alternatives,
// which then comes out as an ordinary Or pattern.
TEST(Pat, WhatTheByteTableReads) {
  const Case cases[] = {
      {"x", "ident x"},
      {"ref x", "ident ref x"},
      {"mut x", "ident mut x"},
      {"ref mut x @ b'a'", "ident ref mut x @"},
      {"x @ (A | B)", "ident x @"},
      {"b'a'", "lit b'a'"},
      {"-1", "lit -1"},
      {"- 1.5", "lit -1.5"},
      {"true", "lit true"},
      {"b'a'..=b'z'", "range Lit(b'a')=b'a' ..= Lit(b'z')=b'z'"},
      {"b'0'..b'9'", "range Lit(b'0')=b'0' .. Lit(b'9')=b'9'"},
      {"b'0'...b'9'", "range Lit(b'0')=b'0' ..= Lit(b'9')=b'9'"},
      {"-1..=b'z'", "range Lit(- 1)=1 ..= Lit(b'z')=b'z'"},
      {"b'a'..=-1", "range Lit(b'a')=b'a' ..= Lit(- 1)=1"},
      {"x..=b'z'", "range Path(x) ..= Lit(b'z')=b'z'"},
      {"b'a'..=x", "range Lit(b'a')=b'a' ..= Path(x)"},
      {"x..='z'", "range Path(x) ..= Lit('z')='z'"},
      {"a::B..<T>::C", "range Path(a :: B) .. Path(< T >:: C)"},
      {"..=b'z'", "range none ..= Lit(b'z')=b'z'"},
      {"..b'z'", "range none .. Lit(b'z')=b'z'"},
      {"b'a'..", "range Lit(b'a')=b'a' .. none"},
      {"true..=false", "range Lit(true)=true ..= Lit(false)=false"},
      {"| b'a'", "or | [lit b'a']"},
      {"b'a' | b'b'", "or [lit b'a'; lit b'b']"},
      {"| b'a' | x", "or | [lit b'a'; ident x]"},
      // `@` binds tighter than `|`.
      {"x @ b'a' | y", "or [ident x @; ident y]"},
      {"b'a' | (b'b')", "or [lit b'a'; Pat::Paren { tokens: (b'b') }]"},
      {"b'a'..=b'c' | _", "or [range Lit(b'a')=b'a' ..= Lit(b'c')=b'c'; Pat::Wild { tokens: _ }]"},
      {"⟦b'a' | b'b'⟧", "or [lit b'a'; lit b'b']"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shape_of(c.source), c.expected) << c.source;
}

// The same block is a Const pattern when it stands alone and a Const expression when it is a range
// bound. In both cases the extent includes the `const` keyword.
TEST(Pat, InlineConstBlocks) {
  const Case cases[] = {
      {"const { 1 }", "Pat::Const { tokens: const {1} }"},
      {"const { b'a' }..=b'z'", "range Const(const {b'a'}) ..= Lit(b'z')=b'z'"},
      {"b'a'..=const { b'z' }", "range Lit(b'a')=b'a' ..= Const(const {b'z'})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shape_of(c.source), c.expected) << c.source;
}

// A pattern followed by `=>`, the way an arm reads it: shows where the pattern stops.
Result<Pat> pat_then_arrow(ParseStream& s) {
  // The pattern is read first and nothing is skipped before the check below, so the cursor is
  // exactly where the pattern stopped.
  TV_ASSIGN(Pat p, parse_pat_multi(s));
  // The error points at the first token the pattern did not take. For `b'a' || b'b' => 1` that is
  // column 6, which proves that `||` was left alone.
  if (!s.peek_op("=>")) return s.expected("=>");
  // Without draining, parse_all would report the arm's `=> 1` as an unexpected token. The
  // pattern's own range is already fixed and does not grow.
  while (!s.is_empty())
    s.advance();
  return p;
}

// Rows that succeed show the pattern's extent, and rows that fail show the stopping column. In
// `5.. if c => 1` the error at column 5 means the range was accepted with no upper end and `if`
// was not tried as a bound.
TEST(Pat, WherePatternsStop) {
  const Case cases[] = {
      {"b'a' => 1", "Pat::Lit { tokens: b'a' }"},
      {"b'a'.. => 1", "Pat::Range { tokens: b'a' .. }"},
      {"b'a'..=b'z' => 1", "Pat::Range { tokens: b'a' ..= b'z' }"},
      {"x | y => 1", "Pat::Or { tokens: x | y }"},
      {"x => 1", "Pat::Ident { tokens: x }"},
      // `||` and `|=` do not join alternatives.
      {"b'a' || b'b' => 1", "expected `=>` @ 1:6"},
      {"b'a' |= 1", "expected `=>` @ 1:6"},
      // An open range stops before a keyword, so a guard can follow it.
      {"5.. if c => 1", "expected `=>` @ 1:5"},
      // No range after `&`: the pattern is `&b'a'`.
      {"&b'a'..=b'z' => 1", "expected `=>` @ 1:6"},
      {"b'a' 1 => 2", "expected `=>` @ 1:6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.source, pat_then_arrow, debug_pat), c.expected) << c.source;
  }
}

// Messages beginning with `unexpected end of input` have no token to point at, hence `call site`.
// Otherwise the column tells which token is blamed: `b'a'..=` blames the operator at column 5,
// while `b'a'..=(b'z')` blames the parenthesis at column 8.
TEST(Pat, Errors) {
  const Case cases[] = {
      {"", "unexpected end of input, expected pattern @ call site"},
      {",", "expected pattern @ 1:1"},
      {"a | , b", "expected pattern @ 1:5"},
      {"|| a", "expected pattern @ 1:1"},
      {"if", "expected pattern @ 1:1"},
      {"x @", "unexpected end of input, expected pattern @ call site"},
      {"[a,,]", "expected pattern @ 1:4"},
      {"b'a'..=(b'z')", "range pattern bounds cannot have parentheses @ 1:8"},
      {"b'a'..(b'z')", "range pattern bounds cannot have parentheses @ 1:7"},
      {"(b'a')..=b'z'", "range pattern bounds cannot have parentheses @ 1:1"},
      {"b'a'..=", "inclusive range with no end @ 1:5"},
      {"b'a'... ", "inclusive range with no end @ 1:5"},
      {"..=", "inclusive range with no end @ 1:1"},
      {"...5", "range-to patterns with `...` are not allowed @ 1:1"},
      {"-x", "expected a number after `-` @ 1:2"},
      {"-b'a'", "expected a number after `-` @ 1:2"},
      {"b'a'..=-'z'", "expected a number after `-` @ 1:9"},
      {"ref", "unexpected end of input, expected identifier @ call site"},
      {"ref 5", "expected identifier @ 1:5"},
      {"mut (a)", "expected identifier @ 1:5"},
      {"(a b)", "unexpected token, expected `)` @ 1:4"},
      {"S { a b }", "unexpected token, expected `}` @ 1:7"},
      {"S { .., a }", "unexpected token, expected `}` @ 1:7"},
      {"S { 5 }", "expected identifier @ 1:5"},
      {"S(a b)", "unexpected token, expected `)` @ 1:5"},
      {"m!", "unexpected end of input, expected `(`, `[` or `{` @ call site"},
      {"m! x", "expected `(`, `[` or `{` @ 1:4"},
      {"x y", "unexpected token @ 1:3"},
      {"a::<", "unexpected end of input, expected type @ call site"},
      {"a::<u8 u16>", "expected `>` @ 1:8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(debug_of(c.source), c.expected) << c.source;
}

// The two entry points differ in how they treat `|`. The typed one leaves it unread, so parse_all
// rejects `a | b` at column 3; the `let` one takes it as part of the pattern.
TEST(Pat, TypedAndLetPatterns) {
  const Case typed[] = {
      {"x", "Pat::Ident { tokens: x }"},
      {"x: u8", "Pat::Type { tokens: x : u8 }"},
      {"(a, b): (u8, &str)", "Pat::Type { tokens: (a , b) : (u8 , & str) }"},
      {"&x: &Vec<u8>", "Pat::Type { tokens: & x : & Vec < u8 > }"},
      {"a::B", "Pat::Path { tokens: a :: B }"},
      // A closure parameter ends at `|`.
      {"a | b", "unexpected token @ 1:3"},
      {"x:", "unexpected end of input, expected type @ call site"},
  };
  for (const Case& c : typed)
    EXPECT_EQ(run(c.source, parse_pat_typed, debug_pat), c.expected);
  // The type applies to the whole list of alternatives: the second row is a Type pattern around an
  // Or, not an Or whose last alternative is typed.
  const Case let[] = {
      {"A | B", "Pat::Or { tokens: A | B }"},
      {"Some(x) | None: Option<u8>", "Pat::Type { tokens: Some (x) | None : Option < u8 > }"},
  };
  for (const Case& c : let)
    EXPECT_EQ(run(c.source, parse_pat_let, debug_pat), c.expected);
}

// Checks positions directly, as the debug text cannot show them. The source mixes a leading `|`, a
// range and an invisible group, each of which could shift where an alternative begins or ends.
TEST(Pat, RangesOfAlternativesAndEnds) {
  Lexed lx("| b'a' | x..=b'z' | ⟦b'q'⟧");
  ASSERT_TRUE(lx.ok()) << lx.error();
  Result<Pat> r = parse_all(lx.buffer(), parse_pat_multi);
  ASSERT_TRUE(r.ok()) << describe(lx, r.error());
  const Pat& p = r.value();
  const TokenBuffer& b = lx.buffer();
  EXPECT_EQ(p.range.begin, 0u);
  // `end` is exclusive, so a pattern that takes the whole input ends at the buffer size. The
  // leading `|` belongs to the range too, which is why it begins at 0.
  EXPECT_EQ(p.range.end, b.size());
  // This must be an ASSERT, since the lines below index `alts` up to 2.
  ASSERT_EQ(p.alts.size(), 3u);
  EXPECT_EQ(lx.where(b.range_span(p.alts[0].range)), "1:3");
  // A span over several tokens prints the starts of its first and last token: `x` is at column 10
  // and `b'z'` at column 14. A span of one token prints a single position.
  EXPECT_EQ(lx.where(b.range_span(p.alts[1].range)), "1:10..1:14");
  EXPECT_EQ(lx.where(b.range_span(p.alts[1].lo->range)), "1:10");
  EXPECT_EQ(lx.where(b.range_span(p.alts[1].hi->range)), "1:14");
  EXPECT_EQ(p.alts[2].kind, PatKind::Lit);
  // `lit` has to index the literal inside the invisible group, not the group's opening delimiter.
  EXPECT_EQ(text_of(b, p.alts[2].lit), "b'q'");
}

// Nested patterns are read by recursion, so input this deep has to be refused by a depth limit
// before it exhausts the call stack. A change that adds a recursive form needs the same guard and
// a row here.
TEST(Pat, DeepNestingIsAnError) {
  const size_t depth = 100000;
  // Each pair reaches recursion by a different route. The prefix forms have nothing to close, so
  // their second string is empty.
  const std::vector<std::pair<std::string, std::string>> shapes = {
      {"(", ")"}, {"[", "]"}, {"&", ""}, {"S(", ")"}, {"x @ ", ""}, {"box ", ""},
  };
  for (const auto& [open, close] : shapes) {
    std::string source;
    for (size_t i = 0; i < depth; ++i)
      source += open;
    // The innermost pattern is valid and the delimiters balance, which leaves depth as the one
    // reason to fail.
    source += "_";
    for (size_t i = 0; i < depth; ++i)
      source += close;
    Lexed lx(source);
    ASSERT_TRUE(lx.ok()) << lx.error();
    Result<Pat> r = parse_all(lx.buffer(), parse_pat_multi);
    // error() is read next, so the test has to stop here if the parse unexpectedly succeeded.
    ASSERT_FALSE(r.ok()) << open;
    EXPECT_EQ(r.error().message, "nesting is too deep") << open;
  }
}

// Invisible groups are looked through without recursion, so depth alone is no error there.
TEST(Pat, DeepInvisibleGroupsAreReadThrough) {
  std::string source;
  for (int i = 0; i < 100000; ++i)
    source += "⟦";
  // The literal sits under 100000 groups, the same depth that the test above expects to be refused
  // for visible nesting.
  source += "b'a'";
  for (int i = 0; i < 100000; ++i)
    source += "⟧";
  Lexed lx(source);
  ASSERT_TRUE(lx.ok()) << lx.error();
  Result<Pat> r = parse_all(lx.buffer(), parse_pat_multi);
  ASSERT_TRUE(r.ok()) << describe(lx, r.error());
  EXPECT_EQ(r.value().kind, PatKind::Lit);
}

// Depth must be given back after each alternative. If siblings added up, this flat list would
// count as 20001 levels.
TEST(Pat, LongAlternativeListsAreNotNesting) {
  std::string source = "b'a'";
  for (int i = 0; i < 20000; ++i)
    source += " | b'a'";
  Lexed lx(source);
  ASSERT_TRUE(lx.ok());
  Result<Pat> r = parse_all(lx.buffer(), parse_pat_multi);
  ASSERT_TRUE(r.ok()) << describe(lx, r.error());
  // The first alternative is written before the loop, so 20000 repetitions give 20001.
  EXPECT_EQ(r.value().alts.size(), 20001u);
}

// The second arguments are token indexes: `foo` is token 0 and `r#foo` is token 1, a single token
// that keeps its prefix.
TEST(PatDebug, IdentAndTokensText) {
  Lexed lx("foo r#foo");
  ASSERT_TRUE(lx.ok());
  EXPECT_EQ(debug_ident(lx.buffer(), 0), "Ident(foo)");
  EXPECT_EQ(debug_ident(lx.buffer(), 1), "Ident(r#foo)");

  // A lifetime is an apostrophe joint to a name, so `'a` prints without a gap under the same rule
  // that keeps `=>` together.
  const Case texts[] = {
      {"m!(a, b)", "m ! (a , b)"},
      {"x => 'a", "x => 'a"},
      {"[ ( x ) ]", "[(x)]"},
      {"{ a }", "{a}"},
      {"⟦a⟧ b", "a b"},
      {"a..=b", "a ..= b"},
  };
  for (const Case& c : texts) {
    Lexed t(c.source);
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(tokens_text(t.buffer(), TokenRange{0, t.buffer().size()}), c.expected) << c.source;
  }
}

// Outer attributes then the count; the rest of the input is skipped.
Result<uint32_t> outer_then_rest(ParseStream& s) {
  // Reading stops at the first token that does not begin an attribute. A `#` without brackets
  // after it is such a token, so `# x` counts 0.
  TV_ASSIGN(uint32_t n, parse_outer_attrs(s));
  while (!s.is_empty())
    s.advance();
  return n;
}

// Packs both counts into one number, inner in the tens and outer in the units: two inner and one
// outer give 2 * 10 + 1 = 21. This stays unambiguous while a row has fewer than ten outer
// attributes.
Result<uint32_t> inner_then_outer(ParseStream& s) {
  TV_ASSIGN(uint32_t inner, parse_inner_attrs(s));
  TV_ASSIGN(uint32_t outer, parse_outer_attrs(s));
  while (!s.is_empty())
    s.advance();
  return inner * 10 + outer;
}

TEST(Attr, Counts) {
  // Turns the count into text so that counts and error messages fit the same table. The buffer
  // parameter is unused but needed, because run passes it to each renderer.
  auto count = [](const char* source, auto rule) {
    return run(source, rule, [](const TokenBuffer&, uint32_t n) { return std::to_string(n); });
  };
  const Case outer[] = {
      {"x", "0"},
      {"#[a] #[b(c)] x", "2"},
      {"#[doc = \"x\"] 1", "1"},
      {"# x", "0"},
      {"#(a) x", "0"},
      {"⟦#[a]⟧ x", "1"},
      {"#![a] x", "an inner attribute is not permitted in this context @ 1:1"},
  };
  for (const Case& c : outer)
    EXPECT_EQ(count(c.source, outer_then_rest), c.expected) << c.source;
  // In the last row the inner pass takes nothing, the outer pass takes `#[c]`, and the `#!` that
  // follows is rejected at column 6. Inner attributes therefore have to come first.
  const Case inner[] = {
      {"#![a] #![b] #[c] x", "21"},
      {"# ![a]", "10"},
      {"#[c] #![a]", "an inner attribute is not permitted in this context @ 1:6"},
  };
  for (const Case& c : inner)
    EXPECT_EQ(count(c.source, inner_then_outer), c.expected) << c.source;
}

}  // namespace
}  // namespace tarvek
