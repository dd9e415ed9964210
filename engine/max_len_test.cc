#include <gtest/gtest.h>

#include <string>

#include "testing/expand.h"

namespace tarvek {
namespace {

using testing::Macro;
using testing::run_macro;

std::string constant(const std::string& n) {
  return "pub (super) const MAX_LENGTH : usize = " + n + "usize ;";
}

// `expected` owns its text because `constant` returns a temporary, which a plain pointer would
// outlive.
struct Case {
  const char* input;
  std::string expected;
};

TEST(MaxLen, Values) {
  const Case cases[] = {
      {"", constant("0")},
      {"_ _ _", constant("0")},
      {R"("")", constant("0")},
      {R"("abc" _ "defg" "hi")", constant("4")},
      {R"("hi" "defg" _ "abc")", constant("4")},
      {R"("" "a")", constant("1")},
      {R"("é")", constant("2")},
      {R"("a\nb")", constant("3")},
      {R"(r#"a"b"#)", constant("3")},
      {R"("É" "Σ")", constant("2")},
      {R"("\u{E9}")", constant("2")},
      {R"("abc"Xyz)", constant("3")},
      {"⟦\"abcd\"⟧ ⟦_⟧", constant("4")},
      {"\"a\" ⟦⟧ \"bc\"", constant("2")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_macro(Macro::MaxLen, c.input), c.expected) << c.input;
}

TEST(MaxLen, Errors) {
  const Case cases[] = {
      {R"("A")", "error: must be ASCII-lowercase @ 1:1"},
      {R"("ok" "\x41")", "error: must be ASCII-lowercase @ 1:6"},
      {R"("\u{41}")", "error: must be ASCII-lowercase @ 1:1"},
      {R"(r"Abc")", "error: must be ASCII-lowercase @ 1:1"},
      {R"("a", "b")", "error: expected string literal @ 1:4"},
      {R"("A" ,)", "error: must be ASCII-lowercase @ 1:1"},
      {R"("a" , "B")", "error: expected string literal @ 1:5"},
      {R"(b"abc")", "error: expected string literal @ 1:1"},
      {"5", "error: expected string literal @ 1:1"},
      {"'a'", "error: expected string literal @ 1:1"},
      {R"(c"abc")", "error: expected string literal @ 1:1"},
      {"true", "error: expected string literal @ 1:1"},
      {R"(_ ("a"))", "error: expected string literal @ 1:3"},
      // An empty invisible group at the very end is still a tree where an item is due.
      {R"("a" ⟦⟧)", "error: expected string literal @ 1:5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_macro(Macro::MaxLen, c.input), c.expected) << c.input;
}

TEST(MaxLen, LongLiteralKeepsAllDigits) {
  // The two quotes aren't part of the value, so the length is exactly 1000000.
  const std::string input = "\"" + std::string(1000000, 'x') + "\"";
  EXPECT_EQ(run_macro(Macro::MaxLen, input), constant("1000000"));
}

// The literals are read through invisible groups however deep, without recursion.
TEST(MaxLen, DeepInvisibleGroups) {
  std::string input;
  for (int i = 0; i < 100000; ++i)
    input += "⟦";
  input += "\"abc\" _";
  for (int i = 0; i < 100000; ++i)
    input += "⟧";
  EXPECT_EQ(run_macro(Macro::MaxLen, input + " \"de\""), constant("3"));
  EXPECT_EQ(run_macro(Macro::MaxLen, input + " 5").substr(0, 30), "error: expected string literal");
}

}  // namespace
}  // namespace tarvek
