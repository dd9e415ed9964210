#include "path.h"

#include <gtest/gtest.h>

#include <string>

#include "pat.h"
#include "render.h"
#include "stream.h"
#include "testing/lexer.h"

namespace tarvek {
namespace {

using testing::Lexed;

struct Case {
  const char* source;
  const char* expected;
};

// The path's tokens, then `|` and whatever the path left unread; or the error with its position.
std::string path_of(const char* source, PathStyle style) {
  Lexed lx(source);
  if (!lx.ok()) return "lex error: " + lx.error();
  // The text is built inside the rule because the cursor, which marks the end of the path, is
  // available only while the stream is being read.
  auto rule = [style](ParseStream& s) -> Result<std::string> {
    TV_ASSIGN(TokenRange path, parse_path(s, style));
    std::string text = tokens_text(s.buffer(), path);
    // The rest runs from the cursor to the end of the current scope, so `a < b` in expression
    // style gives `a | < b`. It has to be captured before the loop below moves the cursor.
    if (!s.is_empty()) text += " | " + tokens_text(s.buffer(), {s.position(), s.scope_end()});
    while (!s.is_empty())
      s.advance();
    return text;
  };
  Result<std::string> r = parse_all(lx.buffer(), rule);
  if (!r.ok()) return r.error().message + " @ " + lx.where(r.error().start);
  return r.value();
}

TEST(Path, ExpressionStyle) {
  // `::` is taken only when a segment or `<` follows it, so `a::*` leaves the separator unread
  // along with the star. The two `>` of `a::<Vec<u8>>` are separate tokens, each closing one
  // level.
  const Case cases[] = {
      {"a", "a"},
      {"a::b::c", "a :: b :: c"},
      {"::a", ":: a"},
      {"self::a", "self :: a"},
      {"super::super::a", "super :: super :: a"},
      {"crate::a", "crate :: a"},
      {"Self::A", "Self :: A"},
      {"r#type::r#match", "r#type :: r#match"},
      {"a::<u8>::b", "a ::< u8 >:: b"},
      {"a:: <u8>", "a :: < u8 >"},
      {"a::<Vec<u8>>", "a ::< Vec < u8 >>"},
      {"<T>::x", "< T >:: x"},
      {"<T as Tr>::x::y", "< T as Tr >:: x :: y"},
      {"<Vec<u8> as Tr<u8>>::x", "< Vec < u8 > as Tr < u8 >>:: x"},
      {"<<A as B>::C as D>::E", "<< A as B >:: C as D >:: E"},
      // Without `::<` a `<` is a comparison, and nothing else continues the path either.
      {"a < b", "a | < b"},
      {"a::b<c>", "a :: b | < c >"},
      {"a(b)", "a | (b)"},
      {"a::*", "a | ::*"},
      {"a::{b, c}", "a | :: {b , c}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(path_of(c.source, PathStyle::Expr), c.expected) << c.source;
}

// A return type after `->` is read without `+`, so `Fn() -> u8 + Send` leaves `+ Send` to the
// caller. `<=` never opens generic arguments, while the `>` in `Vec<u8>= x` closes the list and
// leaves the `=`.
TEST(Path, TypeStyle) {
  const Case cases[] = {
      {"Vec<u8>", "Vec < u8 >"},
      {"Vec::<u8>", "Vec ::< u8 >"},
      {"a::b<'a>::C", "a :: b < 'a >:: C"},
      {"Fn(u8, u16) -> bool", "Fn (u8 , u16) -> bool"},
      {"FnMut()", "FnMut ()"},
      {"Fn() -> u8 + Send", "Fn () -> u8 | + Send"},
      {"Option<<T as Tr>::X>", "Option << T as Tr >:: X >"},
      {"<T as Tr<A = u8>>::X", "< T as Tr < A = u8 >>:: X"},
      {"Vec<u8>= x", "Vec < u8 > | = x"},
      {"u8 <= x", "u8 | <= x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(path_of(c.source, PathStyle::Type), c.expected) << c.source;
}

// At the end of input, a missing identifier or type says `unexpected end of input`, while a
// missing `>` or `::` gives the bare `expected` text. Both print `call site`. A `::<` commits to
// generic arguments, so `a::<` asks for a type.
TEST(Path, Errors) {
  const Case cases[] = {
      {"", "unexpected end of input, expected identifier @ call site"},
      {"match::a", "expected identifier @ 1:1"},
      {"_", "expected identifier @ 1:1"},
      {"::", "unexpected end of input, expected identifier @ call site"},
      {"a::<", "unexpected end of input, expected type @ call site"},
      {"a::<u8 u16>", "expected `>` @ 1:8"},
      {"<T", "expected `>` @ call site"},
      {"<T>", "expected `::` @ call site"},
      {"<T>::", "unexpected end of input, expected identifier @ call site"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(path_of(c.source, PathStyle::Expr), c.expected) << c.source;
}

// The check looks at the first tokens without reading a path, so a yes does not promise that
// parsing will succeed: `<` alone is enough.
TEST(Path, PeekPathStart) {
  const Case cases[] = {
      {"a", "yes"},    {"::a", "yes"},   {"<T>::a", "yes"},  {"self", "yes"},
      {"Self", "yes"}, {"crate", "yes"}, {"r#match", "yes"}, {"⟦a⟧", "yes"},
      {"match", "no"}, {"true", "no"},   {"_", "no"},        {"1", "no"},
      {"'a", "no"},    {": a", "no"},    {"(a)", "no"},      {"", "no"},
  };
  for (const Case& c : cases) {
    Lexed lx(c.source);
    ASSERT_TRUE(lx.ok()) << lx.error();
    ParseState state;
    // The stream is built directly, since peeking consumes nothing and parse_all would report the
    // unread tokens.
    ParseStream s(lx.buffer(), state);
    // Making one side a std::string compares the text; two character pointers would be compared by
    // address.
    EXPECT_EQ(peek_path_start(s) ? "yes" : "no", std::string(c.expected)) << c.source;
  }
}

TEST(Path, BoundLifetimes) {
  auto binder = [](const char* source) {
    Lexed lx(source);
    if (!lx.ok()) return "lex error: " + lx.error();
    auto rule = [](ParseStream& s) -> Result<std::string> {
      // The binder reader returns only a status, so its effect is judged by what remains: `for x`
      // comes back whole because `for` without `<` is left untouched.
      TV_TRY(parse_opt_bound_lifetimes(s));
      std::string rest = tokens_text(s.buffer(), {s.position(), s.scope_end()});
      while (!s.is_empty())
        s.advance();
      return rest;
    };
    Result<std::string> r = parse_all(lx.buffer(), rule);
    return r.ok() ? r.value() : r.error().message + " @ " + lx.where(r.error().start);
  };
  const Case cases[] = {
      {"for<'a> x", "x"},
      {"for<'a, 'b: 'a + 'c,> x", "x"},
      {"for<> x", "x"},
      {"for<T: Copy> x", "x"},
      {"for x", "for x"},
      {"x", "x"},
      {"for<'a x", "expected `>` @ 1:8"},
      {"for<1> x", "expected a lifetime @ 1:5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(binder(c.source), c.expected) << c.source;
}

// Path keywords such as `self` count as reserved too, so code that accepts path segments has to
// admit them separately.
TEST(Path, ReservedWords) {
  for (const char* word : {"match", "fn", "self", "Self", "_", "true", "async", "dyn", "yield"}) {
    EXPECT_TRUE(is_reserved_word(word)) << word;
  }
  // Whole words are compared, so `matches` and `Self_` are free, and a raw identifier keeps its
  // `r#` prefix and never equals a listed word.
  for (const char* word : {"x", "union", "default", "raw", "r#match", "Self_", "matches"}) {
    EXPECT_FALSE(is_reserved_word(word)) << word;
  }
}

}  // namespace
}  // namespace tarvek
