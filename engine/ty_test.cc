#include "ty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pat.h"
#include "render.h"
#include "stream.h"
#include "testing/lexer.h"

namespace tarvek {
namespace {

using testing::Lexed;

const char* kind_name(TypeKind k) {
  // There is no `default`, so compilers that warn about unhandled enumerators can point out a new
  // `TypeKind` that lacks a name here.
  switch (k) {
    case TypeKind::Array:
      return "Array";
    case TypeKind::BareFn:
      return "BareFn";
    case TypeKind::Group:
      return "Group";
    case TypeKind::ImplTrait:
      return "ImplTrait";
    case TypeKind::Infer:
      return "Infer";
    case TypeKind::Macro:
      return "Macro";
    case TypeKind::Never:
      return "Never";
    case TypeKind::Paren:
      return "Paren";
    case TypeKind::Path:
      return "Path";
    case TypeKind::Ptr:
      return "Ptr";
    case TypeKind::Reference:
      return "Reference";
    case TypeKind::Slice:
      return "Slice";
    case TypeKind::TraitObject:
      return "TraitObject";
    case TypeKind::Tuple:
      return "Tuple";
  }
  // Reached only for a value with no case above. No table expects "?", so such a value fails its
  // test.
  return "?";
}

// "Kind" when the type is the whole input, or the parse error with its position.
template <class Rule>
std::string type_of(const char* source, Rule rule) {
  // `lx` has to stay alive through the whole function: the parse reads its buffer, and `where`
  // turns the error's start into the `line:column` text.
  Lexed lx(source);
  if (!lx.ok()) return "lex error: " + lx.error();
  Result<Type> r = parse_all(lx.buffer(), rule);
  if (!r.ok()) return r.error().message + " @ " + lx.where(r.error().start);
  const Type& t = r.value();
  // The kind alone would not show a wrong extent. `parse_all` is given the whole buffer, so the
  // type's half-open range must run from 0 to the buffer's size.
  if (t.range.begin != 0 || t.range.end != lx.buffer().size()) return "bad range";
  return kind_name(t.kind);
}

// `parse_all` calls its rule with the stream alone, and a default argument is lost when a function
// is passed as a value, so `parse_type` needs this one-argument wrapper.
Result<Type> any_type(ParseStream& s) {
  return parse_type(s);
}
Result<Type> no_plus(ParseStream& s) {
  return parse_type(s, /*allow_plus=*/false);
}

// `expected` holds whatever string the test's helper produces: a kind name, `message @
// line:column`, or the split token text.
struct Case {
  const char* source;
  const char* expected;
};

// Only the outermost kind is compared, so `&dyn Tr` is a Reference. Several rows differ by one
// token that decides the kind: `(T)` is a Paren but `(T,)` a Tuple, and after `for<'a>` a `Fn`
// gives a TraitObject while `fn` gives a BareFn.
TEST(Type, Kinds) {
  const Case cases[] = {
      {"u8", "Path"},
      {"::std::vec::Vec<u8>", "Path"},
      {"Vec<Vec<u8>>", "Path"},
      {"Vec::<u8>", "Path"},
      {"HashMap<&'static str, Vec<(u8, u16)>>", "Path"},
      {"Option<<T as Tr>::X>", "Path"},
      {"<T as Tr<u8>>::X::Y", "Path"},
      {"<T>::X", "Path"},
      {"Self", "Path"},
      {"r#type", "Path"},
      {"A<'a, T, 3, -1, true, 'c', { N + 1 }, N>", "Path"},
      {"Iterator<Item = u8>", "Path"},
      {"Tr<N = 3>", "Path"},
      {"Tr<Assoc: Send + 'static, T>", "Path"},
      {"Tr<Gat<'a> = &'a u8>", "Path"},
      {"Tr<Gat<u8>: Copy>", "Path"},
      {"Tr<X<u8>>", "Path"},
      {"Tr<X<u8>::Y + Send>", "Path"},
      {"Box<dyn Fn() -> u8 + Send>", "Path"},
      {"Fn(u8, u16) -> bool", "Path"},
      {"FnOnce()", "Path"},
      {"&'a mut T", "Reference"},
      {"&&T", "Reference"},
      {"&dyn Tr", "Reference"},
      {"*const T", "Ptr"},
      {"*mut *const T", "Ptr"},
      {"[T]", "Slice"},
      {"[T; 4]", "Array"},
      {"[[u8; 2]; N * 2]", "Array"},
      {"()", "Tuple"},
      {"(T,)", "Tuple"},
      {"(T, U)", "Tuple"},
      {"(T)", "Paren"},
      {"(dyn Tr + Send)", "Paren"},
      {"!", "Never"},
      {"_", "Infer"},
      {"impl Tr + 'a", "ImplTrait"},
      {"impl Fn(u8) -> u8 + Send", "ImplTrait"},
      {"impl ?Sized + use<'a, T>", "ImplTrait"},
      {"impl ~const Tr + const Tr + async Fn()", "ImplTrait"},
      {"impl (Tr) + (for<'a> Fn(&'a u8))", "ImplTrait"},
      {"dyn Tr + Send", "TraitObject"},
      {"dyn for<'a> Fn(&'a u8)", "TraitObject"},
      {"dyn 'a + Tr +", "TraitObject"},
      {"for<'a> Fn(&'a u8)", "TraitObject"},
      {"Tr + ?Sized", "TraitObject"},
      {"(Tr) + Send", "TraitObject"},
      {"fn()", "BareFn"},
      {"unsafe extern \"C\" fn(u8, ...) -> u8", "BareFn"},
      {"extern fn(x: u8, _: u16,)", "BareFn"},
      {"fn(#[attr] u8) -> !", "BareFn"},
      {"for<'a, 'b: 'a> fn(&'a u8) -> &'b u8", "BareFn"},
      {"m!(u8)", "Macro"},
      {"a::m![x]", "Macro"},
      {"⟦u8⟧", "Group"},
      {"⟦Vec<u8>⟧", "Group"},
      {"⟦dyn Tr⟧ + Send", "TraitObject"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(type_of(c.source, any_type), c.expected) << c.source;
}

// The ban on `+` covers just the outer level: inside `<...>` or `(...)` a bound list may use it
// again, so `Box<dyn A + B>` still parses whole. Elsewhere the type stops before the `+`, which is
// then reported as a leftover token; in `u8 + 1` that is column 4.
TEST(Type, PlusEndsTypeWhereNotAllowed) {
  const Case cases[] = {
      {"u8", "Path"},
      {"u8 + 1", "unexpected token @ 1:4"},
      {"dyn A + B", "unexpected token @ 1:7"},
      {"impl A + B", "unexpected token @ 1:8"},
      {"Box<dyn A + B>", "Path"},
      {"(dyn A + B)", "Paren"},
      {"fn() -> u8", "BareFn"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(type_of(c.source, no_plus), c.expected) << c.source;
  // Under `&` and in a fn return type the `+` is not the type's either.
  const Case nested[] = {
      {"&dyn A + B", "unexpected token @ 1:8"},
      {"*const A + B", "unexpected token @ 1:10"},
      {"dyn Fn() -> u8 + Send", "TraitObject"},
      {"fn() -> u8 + Send", "unexpected token @ 1:12"},
  };
  // These run with `+` allowed at the top, so a leftover `+` shows the inner restriction at work.
  // In `dyn Fn() -> u8 + Send` the return type stops at `u8` and the outer `dyn` list takes `+
  // Send`; `fn() -> u8 + Send` has no such list, so column 12 is left over.
  for (const Case& c : nested)
    EXPECT_EQ(type_of(c.source, any_type), c.expected) << c.source;
}

// The position is that of the offending token. When the whole input runs out there is none, and
// the text reads `call site`; when a bracketed part runs out, the closing bracket is used, as in
// `[u8;]` at 1:5.
TEST(Type, Errors) {
  const Case cases[] = {
      {"", "unexpected end of input, expected type @ call site"},
      {",", "expected type @ 1:1"},
      {"match", "expected type @ 1:1"},
      {"*u8", "expected `mut` or `const` in raw pointer type @ 1:2"},
      {"Vec<u8", "expected `>` @ call site"},
      {"Vec<u8 u16>", "expected `>` @ 1:8"},
      {"Vec<,>", "expected type @ 1:5"},
      {"<T>", "expected `::` @ call site"},
      {"<T as>::X", "expected identifier @ 1:6"},
      {"<T u8>::X", "expected `>` @ 1:4"},
      {"unsafe u8", "expected `fn` @ 1:8"},
      {"fn", "expected `(` @ call site"},
      {"fn(u8 u16)", "unexpected token, expected `)` @ 1:7"},
      {"impl", "unexpected end of input, expected a trait or lifetime bound @ call site"},
      {"dyn 5", "expected a trait or lifetime bound @ 1:5"},
      {"impl ~Tr", "expected `const` @ 1:7"},
      {"(u8 u16)", "unexpected token, expected `)` @ 1:5"},
      {"[u8, u16]", "unexpected token, expected `]` @ 1:4"},
      {"[u8;]", "unexpected end of input, expected an expression @ 1:5"},
      {"for<5> Fn()", "expected a lifetime @ 1:5"},
      {"for<'a Fn()", "expected `>` @ 1:8"},
      {"Fn(u8) ->", "unexpected end of input, expected type @ call site"},
      {"Tr<A = >", "expected type @ 1:8"},
      {"Vec<-x>", "expected a literal after `-` @ 1:6"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(type_of(c.source, any_type), c.expected) << c.source;
}

// `>` closing generic arguments is one character; what follows it stays for the caller.
Result<std::string> type_then_rest(ParseStream& s) {
  TV_ASSIGN(Type t, parse_type(s));
  // Taken before the loop below advances the stream, since `position()` must still mark the first
  // token after the type.
  const TokenRange rest{s.position(), s.scope_end()};
  std::string text = tokens_text(s.buffer(), t.range) + " | " + tokens_text(s.buffer(), rest);
  // `parse_all` rejects leftover tokens, so the rest is consumed here to let the recorded text
  // come back as a success.
  while (!s.is_empty())
    s.advance();
  return text;
}

// In `Vec<Vec<u8>>>= x` the inner list takes one `>`, the outer list a second, and `>=` remains
// for the caller.
TEST(Type, ClosingAnglesSplitOneAtATime) {
  const Case cases[] = {
      {"Vec<u8>= x", "Vec < u8 > | = x"},
      {"Vec<Vec<u8>>= x", "Vec < Vec < u8 >> | = x"},
      {"Vec<Vec<u8>>>= x", "Vec < Vec < u8 >> | >= x"},
      {"Vec<Vec<u8>>>> x", "Vec < Vec < u8 >> | >> x"},
      // In a type, `<` opens generic arguments: `x as u8 < y` is no comparison.
      {"u8 < x", "expected `>`"},
      {"u8 <= x", "u8 | <= x"},
  };
  for (const Case& c : cases) {
    Lexed lx(c.source);
    ASSERT_TRUE(lx.ok());
    Result<std::string> r = parse_all(lx.buffer(), type_then_rest);
    // Only the message is compared on failure, so these expectations carry no position.
    EXPECT_EQ(r.ok() ? r.value() : r.error().message, c.expected) << c.source;
  }
}

// A recursive parser without a depth limit would overflow the stack on such input; the test
// demands an ordinary error instead.
TEST(Type, DeepNestingIsAnError) {
  // The source is `prefix` once, `open` 100000 times, `core` once, then `close` 100000 times. The
  // fourth-from-last row below therefore starts `impl (((`, which nests parenthesized bounds
  // rather than types.
  struct Shape {
    const char* prefix;
    const char* open;
    const char* core;
    const char* close;
  };
  // Each row nests through a different construct, so a path that skips the depth check fails under
  // its own `open` text.
  const Shape shapes[] = {
      {"", "&", "u8", ""},        {"", "*const ", "u8", ""},
      {"", "(", "u8", ")"},       {"", "[", "u8", "]"},
      {"", "Vec<", "u8", ">"},    {"", "<", "u8", ">::X"},
      {"", "Fn(", "u8", ")"},     {"", "impl Fn(", "u8", ")"},
      {"", "fn() -> ", "u8", ""}, {"impl ", "(", "Tr", ")"},
      {"", "Tr<A = ", "u8", ">"}, {"", "for<'a: 'a, T: ", "Tr", "> fn()"},
  };
  for (const Shape& shape : shapes) {
    std::string source = shape.prefix;
    for (int i = 0; i < 100000; ++i)
      source += shape.open;
    source += shape.core;
    for (int i = 0; i < 100000; ++i)
      source += shape.close;
    Lexed lx(source);
    // The lexer has to accept the input, so that the error checked below comes from the parser.
    ASSERT_TRUE(lx.ok()) << lx.error();
    Result<Type> r = parse_all(lx.buffer(), any_type);
    ASSERT_FALSE(r.ok()) << shape.open;
    EXPECT_EQ(r.error().message, "nesting is too deep") << shape.open;
  }
}

}  // namespace
}  // namespace tarvek
