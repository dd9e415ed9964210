#include <gtest/gtest.h>

#include <string>

#include "builder.h"
#include "stream.h"
#include "testing/lexer.h"

namespace tarvek {
namespace {

using testing::Lexed;

// Prints just the start of the error's span, so tests that compare this text say nothing about its
// end.
std::string describe(const Lexed& lx, const Error& e) {
  return e.message + " @ " + lx.where(e.start);
}

// Reads one identifier; with `groups`, first enters the delimited group in front of it (and
// nested ones), leaving whatever follows the identifier inside unread.
Result<uint32_t> one_ident(ParseStream& s) {
  if (s.peek_token().kind == TokenKind::Open) {
    return s.parse_group([](ParseStream& inner) { return one_ident(inner); });
  }
  if (!s.peek_ident()) return s.error_here("expected identifier");
  // Tokens after the identifier are not looked at here: parse_group and parse_all report them,
  // which is why `((a b) c)` fails at `b`, inside the inner group.
  return s.advance_token();
}

std::string parse_all_text(const char* source) {
  Lexed lx(source);
  EXPECT_TRUE(lx.ok()) << lx.error();
  Result<uint32_t> r = parse_all(lx.buffer(), one_ident);
  return r.ok() ? "ok" : describe(lx, r.error());
}

TEST(ParseAll, LeftoversAndErrors) {
  // Columns count characters, not bytes: in `a ⟦b⟧` the marker is column 3 and `b` column 4. A
  // leftover inside an invisible group, or one that is itself such a group, gets the message
  // without an expected closer.
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"a", "ok"},
      {"(a)", "ok"},
      {"⟦a⟧", "ok"},
      {"", "unexpected end of input, expected identifier @ call site"},
      {"()", "unexpected end of input, expected identifier @ 1:2"},
      {"[ ]", "unexpected end of input, expected identifier @ 1:3"},
      {"a b", "unexpected token @ 1:3"},
      {"a (b)", "unexpected token @ 1:3"},
      {"a ⟦b⟧", "unexpected token @ 1:4"},
      {"(a b)", "unexpected token, expected `)` @ 1:4"},
      {"{a b}", "unexpected token, expected `}` @ 1:4"},
      {"[a b]", "unexpected token, expected `]` @ 1:4"},
      {"[a (b)]", "unexpected token, expected `]` @ 1:4"},
      {"(a ⟦b⟧)", "unexpected token @ 1:5"},
      {"(⟦a b⟧)", "unexpected token @ 1:5"},
      {"(⟦⟦a⟧ b⟧ c)", "unexpected token @ 1:7"},
      {"((a b) c)", "unexpected token, expected `)` @ 1:5"},
      {"(a) b", "unexpected token @ 1:5"},
      {",", "expected identifier @ 1:1"},
      {"(,)", "expected identifier @ 1:2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_all_text(c.source), c.expected) << c.source;
}

TEST(ParseStream, PeeksLookThroughInvisibleGroups) {
  Lexed lx("⟦⟦=>⟧⟧ ⟦'a⟧ = >");
  ASSERT_TRUE(lx.ok()) << lx.error();
  ParseState state;
  ParseStream s(lx.buffer(), state);
  // peek_tree shows the invisible opener itself, while the peeks below see the `=` two levels
  // down.
  EXPECT_EQ(s.peek_tree().kind, TokenKind::Open);
  EXPECT_TRUE(s.peek_punct('='));
  EXPECT_TRUE(s.peek_op("=>"));
  s.advance_op("=>");
  EXPECT_TRUE(s.peek_lifetime());
  // A lifetime is two tokens, the joint quote and its name, hence two advances.
  s.advance_token();
  s.advance_token();
  EXPECT_FALSE(s.peek_op("=>")) << "`= >` has a blank, so `=` is alone";
  EXPECT_TRUE(s.peek_punct('='));
  s.advance_token();
  s.advance_token();
  EXPECT_TRUE(s.is_empty());
}

TEST(ParseStream, ExpectedSitsAtTokenOrCallSite) {
  Lexed lx("(x) [");
  // An unbalanced snippet does not lex; the rest of the test uses a balanced one.
  EXPECT_FALSE(lx.ok());
  Lexed ok("( ) y");
  ASSERT_TRUE(ok.ok());
  ParseState state;
  ParseStream s(ok.buffer(), state);
  EXPECT_EQ(describe(ok, s.expected(",")), "expected `,` @ 1:1");
  Status inside = s.parse_group([&](ParseStream& in) -> Status {
    // Inside a group both sit at its closing delimiter; only the error made at the current
    // position takes the end-of-input prefix.
    EXPECT_EQ(describe(ok, in.expected("=>")), "expected `=>` @ 1:3");
    EXPECT_EQ(describe(ok, in.error_here("expected an expression")),
              "unexpected end of input, expected an expression @ 1:3");
    return Status();
  });
  EXPECT_TRUE(inside.ok());
  EXPECT_EQ(describe(ok, s.expected(",")), "expected `,` @ 1:5");
  // Past `y` no closing delimiter is left to point at, so the error falls back to the call site.
  s.advance();
  EXPECT_EQ(describe(ok, s.expected(",")), "expected `,` @ call site");
}

// Tree and token peeks agree: an empty invisible group between tokens holds nothing, a full
// one is one tree; only `is_empty` still sees an empty group at the end of the scope.
TEST(ParseStream, EmptyInvisibleGroupsHoldNothing) {
  Lexed lx("⟦⟧ a ⟦⟦⟧⟧ => ⟦b⟧ ⟦⟧");
  ASSERT_TRUE(lx.ok()) << lx.error();
  ParseState state;
  ParseStream s(lx.buffer(), state);
  EXPECT_TRUE(s.peek_invisible_group());
  EXPECT_TRUE(s.peek_tree().is_ident("a"));
  EXPECT_TRUE(s.peek_tree(1).is_punct('='));
  EXPECT_EQ(s.peek_tree(3).kind, TokenKind::Open);
  EXPECT_EQ(s.peek_tree(4).kind, TokenKind::End);
  EXPECT_EQ(lx.buffer()[s.advance()].text, "a");
  EXPECT_TRUE(s.peek_tree_op("=>"));
  EXPECT_TRUE(s.peek_op("=>"));
  s.advance_op("=>");
  EXPECT_TRUE(s.peek_invisible_group());
  EXPECT_FALSE(s.peek_tree().is_ident("b"));
  EXPECT_TRUE(s.peek_ident());
  s.advance();
  EXPECT_FALSE(s.is_empty());
  EXPECT_EQ(s.peek_tree().kind, TokenKind::End);
  EXPECT_EQ(describe(lx, s.expected_here("x")), "expected `x` @ 1:18");
  // Left over inside a group, or at the end of the input, an empty group is no leftover.
  EXPECT_EQ(parse_all_text("(a ⟦⟧)"), "ok");
  EXPECT_EQ(parse_all_text("a ⟦⟦⟧⟧"), "ok");
}

TEST(ParseStream, NestingIsBounded) {
  Lexed lx("x");
  ASSERT_TRUE(lx.ok());
  ParseState state;
  ParseStream s(lx.buffer(), state);
  // Keeps the guards alive together, so the depth has reached kMaxNesting when one_more is made.
  std::vector<std::unique_ptr<ParseStream::Nesting>> levels;
  for (uint32_t i = 0; i < kMaxNesting; ++i) {
    levels.push_back(std::make_unique<ParseStream::Nesting>(s));
    ASSERT_FALSE(levels.back()->too_deep());
  }
  ParseStream::Nesting one_more(s);
  EXPECT_TRUE(one_more.too_deep());
}

// Groups entered straight inside groups, with no rule level between them, have a budget of
// their own: bounded, and taking none of the levels the rules count.
TEST(ParseStream, GroupsInsideGroupsHaveTheirOwnBudget) {
  auto parens = [](size_t depth) {
    return std::string(depth, '(') + "a" + std::string(depth, ')');
  };
  EXPECT_EQ(parse_all_text(parens(kMaxNesting).c_str()), "ok");
  EXPECT_EQ(parse_all_text(parens(kMaxNesting + 1).c_str()), "nesting is too deep @ 1:1001");
  EXPECT_EQ(parse_all_text(parens(100000).c_str()).substr(0, 19), "nesting is too deep");
  Lexed lx(parens(kMaxNesting));
  ASSERT_TRUE(lx.ok());
  ParseState state;
  ParseStream s(lx.buffer(), state);
  std::vector<std::unique_ptr<ParseStream::Nesting>> levels;
  for (uint32_t i = 0; i < kMaxNesting; ++i)
    levels.push_back(std::make_unique<ParseStream::Nesting>(s));
  EXPECT_TRUE(one_ident(s).ok());
}

TEST(CompileError, EightTreesWithStartAndEndSpans) {
  TokenBuilder out;
  append_compile_error(out, Error{Error::Kind::Compile, "boom", Span(3), Span(5, 7)});
  const auto& ops = out.ops();
  ASSERT_EQ(ops.size(), 10u);  // eight trees; the brace group is an open and a close
  const uint8_t kinds[] = {TV_OP_PUNCT, TV_OP_PUNCT, TV_OP_IDENT, TV_OP_PUNCT,  TV_OP_PUNCT,
                           TV_OP_IDENT, TV_OP_PUNCT, TV_OP_OPEN,  TV_OP_STRING, TV_OP_CLOSE};
  // Zeros fill the places of other operations; the loop compares spacing for punctuation alone.
  const uint8_t spacing[] = {TV_JOINT, TV_ALONE, 0, TV_JOINT, TV_ALONE, 0, TV_ALONE, 0, 0, 0};
  for (size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].kind, kinds[i]) << i;
    if (ops[i].kind == TV_OP_PUNCT) {
      EXPECT_EQ(ops[i].spacing, spacing[i]) << i;
    }
    // The seven operations before the brace group take the start span, the group and its message
    // the end span.
    const Span expected = i < 7 ? Span(3) : Span(5, 7);
    EXPECT_EQ(Span(ops[i].span_first, ops[i].span_last), expected) << i;
  }
  EXPECT_EQ(out.text().substr(ops[8].text_offset, ops[8].text_len), "boom");
  EXPECT_EQ(ops[7].delimiter, TV_BRACE);
}

}  // namespace
}  // namespace tarvek
