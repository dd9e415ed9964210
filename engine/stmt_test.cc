/*
 * Exercises the statement and item parser by running it over short Rust sources and comparing
 * text, at three levels. Whole blocks go through parse_all with parse_block_contents, and the
 * outcome is flattened to "ok" or to an error with its position. Single items are read with
 * peek_item and then parse_item on a bare stream, so that the cursor position shows where the item
 * ended. peek_item is also tested alone, on leading words that need not form a complete item. In
 * the sources, `⟦` and `⟧` mark an invisible group.
 */
#include "stmt.h"

#include <gtest/gtest.h>

#include <string>

#include "expr.h"
#include "stream.h"
#include "testing/grammar.h"
#include "testing/lexer.h"

namespace tarvek {
namespace {

using grammar_test::describe;
using grammar_test::repeat;
using grammar_test::source_of;
using testing::Lexed;

// One row of a table. `expected` is an error with its position in RejectedBlocks, but the item's
// extent and the remaining source, split by ` | `, in ItemExtent.
struct Case {
  const char* source;
  const char* expected;
};

// The contents of a block, given without its braces: "ok" or the error.
std::string block_of(const char* source) {
  Lexed lx(source);
  // A source that does not lex yields text that equals none of the expected strings, so a mistake
  // in a table row shows up as a failed comparison.
  if (!lx.ok()) return "lex error: " + lx.error();
  // parse_all also applies the whole-input rule, so tokens left unread inside a nested group turn
  // into an error even when parse_block_contents itself succeeds.
  Status r = parse_all(lx.buffer(), parse_block_contents);
  return r.ok() ? "ok" : describe(lx, r.error());
}

TEST(Stmt, AcceptedBlocks) {
  // Two rows worth tracing: in `⟦let x = 1⟧; x` the let may end without `;` because its group is
  // exhausted, and the `;` outside is then read as an empty statement. In `⟦⟦pub(super)⟧⟧ fn f()
  // {}` the visibility is found two groups down, so the group is not read as a statement but as
  // the start of the function.
  const char* const sources[] = {
      "",
      "1",
      ";;;",
      "#![allow(x)] 1",
      "#![a] #![b]",
      "let x = 1; x",
      "let x;",
      "let x: u8;",
      "let (a, b): (u8, u8) = (1, 2);",
      "let A | B = x;",
      "let Some(x) = y else { return; };",
      "let x = if a { 1 } else { 2 };",
      "#[cfg(x)] let a = 1;",
      // A block-like expression ends its statement: `- 1`, `(1)` and `[1]` start new ones.
      "match x {} - 1",
      "if a {} else {} (1)",
      "{} [1]",
      "loop {} *x = 1;",
      "unsafe {} &x",
      "'a: loop {} 'b: {}",
      "while a {} for x in y {} x",
      "const { 1 } 2",
      // ... unless `.` or `?` carries it on.
      "{}.len(); 1",
      "match x {}.f()",
      "if a { b } else { c }?; 1",
      "{ 1 }.0",
      "|| -> u8 { 1 }(); || -> u8 { 1 }.max(2)",
      "async ⟦{}⟧; const ⟦{}⟧ 1",
      // Macro calls: braces end the statement, other delimiters need `;` unless at the end.
      "m!{} m!(); m![]",
      "m!{}.f(); 1",
      "m!(a) + 1",
      "a::m! { x } y",
      // Other expression statements need `;` unless they are the tail.
      "async {};",
      "x = 1; y += 2; f(x)",
      "return",
      "|x| x;",
      "S { a: 1 };",
      "#[a] f();",
      // Items.
      "fn f() {} 1",
      "fn f<T: Tr<{ N }>>() -> Foo<{ N }> where T: Fn() -> u8 {}",
      "fn f();",
      "pub(crate) fn p() {} pub fn q() {} pub(in a::b) fn r() {}",
      "unsafe fn u() {} const fn c() {} async fn a() {} const unsafe fn cu() {}",
      "async unsafe fn au() {} extern \"C\" fn e() {} unsafe extern \"C\" fn ue() {}",
      "struct S; struct T(u8); struct U { a: u8 } struct V<T>(T) where T: Tr;",
      "enum E { A, B(u8) } union W { a: u8 } union X<T> { a: T }",
      "trait T { fn f(&self); } impl S { fn g(&self) {} } impl<T> Tr for S<T> where T: X {}",
      "unsafe impl Send for S {} unsafe trait U {} impl !Send for S {}",
      "mod m {} mod n;",
      "use a::b; use a::{b, c}; use a::*;",
      "const X: u8 = 1; const _: () = (); static Y: u8 = 2; static mut Z: [u8; 2] = [0; 2];",
      "type Z = u8; type F<'a> = &'a u8;",
      "extern crate alloc; extern crate std as s; extern \"C\" { fn c(); } extern {}",
      "unsafe extern \"C\" { fn c(); }",
      "macro_rules! m { () => {} } macro_rules! n ( () => {} ); macro_rules! o [ () => {} ];",
      "#[derive(Debug)] struct S; #[inline] fn f() {}",
      // Contextual keywords stay identifiers where no item can begin.
      "let union = 1; union.f(); union",
      "let macro_rules = 1; macro_rules",
      "let raw = 1; &raw",
      "default",
      // Statements passed in invisible groups.
      "⟦let x = 1⟧; x",
      "⟦let x = 1;⟧ x",
      "⟦fn f() {}⟧ 1",
      "⟦{ 1 }⟧ 2",
      "⟦x⟧; 2",
      "⟦⟧ fn f() {}",
      // `$s:stmt`: nothing after the group continues it, so it needs no `;`.
      "⟦f()⟧ 1",
      "⟦f()⟧ - 1",
      // `$v:vis` belongs to the item after it.
      "⟦pub(crate)⟧ fn f() {} ⟦pub⟧ struct S; ⟦pub(in a::b)⟧ const X: u8 = 1; 1",
      "⟦⟦pub(super)⟧⟧ fn f() {}",
  };
  for (const char* source : sources) {
    // Comparing text instead of a bool makes a failure print the parser's error and its position.
    EXPECT_EQ(block_of(source), "ok") << source;
  }
}

TEST(Stmt, RejectedBlocks) {
  // Input that ends too early is reported at the end of its scope: the call site at top level, the
  // closing brace inside a block, as with `{ let x = 1 }` at 1:13. Columns count characters, not
  // bytes: in `⟦pub⟧ 1` the `1` is at column 7. `pub x` fails as an item because `pub` alone
  // commits to one, while `unsafe x` is left to the expression parser and so asks for `{`.
  const Case cases[] = {
      {"1 2", "expected `;` @ 1:3"},
      {"let x = 1", "unexpected end of input, expected `;` @ call site"},
      {"{ let x = 1 }", "unexpected end of input, expected `;` @ 1:13"},
      {"let x = 1 let y = 2;", "expected `;` @ 1:11"},
      {"let = 1;", "expected pattern @ 1:5"},
      {"let x = ;", "expected an expression @ 1:9"},
      {"let x = 1 else 2;", "expected `{` @ 1:16"},
      {"m!() x", "expected `;` @ 1:6"},
      {"m![] x", "expected `;` @ 1:6"},
      {"async {} x", "expected `;` @ 1:10"},
      {"{}.len() x", "expected `;` @ 1:10"},
      {"m!{}.len() x", "expected `;` @ 1:12"},
      {"x = 1 y", "expected `;` @ 1:7"},
      {"fn f()", "unexpected end of input, expected `{` or `;` @ call site"},
      {"{ fn f() }", "unexpected end of input, expected `{` or `;` @ 1:10"},
      {"struct S", "unexpected end of input, expected `{` or `;` @ call site"},
      {"use a::b", "unexpected end of input, expected `;` @ call site"},
      {"const X: u8 = 1", "unexpected end of input, expected `;` @ call site"},
      {"macro_rules! m ()", "unexpected end of input, expected `;` @ call site"},
      {"macro_rules! m x", "expected `{` @ 1:16"},
      {"pub x", "expected an item @ 1:5"},
      {"unsafe x", "expected `{` @ 1:8"},
      {"#[a]", "unexpected end of input, expected an expression @ call site"},
      {"1 #![a]", "expected `;` @ 1:3"},
      {"match x {} + 1", "expected an expression @ 1:12"},
      {"⟦x⟧.f() 1", "expected `;` @ 1:9"},
      {"⟦pub⟧ 1", "expected an item @ 1:7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(block_of(c.source), c.expected) << c.source;
  }
}

// Items are recognised by their leading words, and read to their end: the item's extent is
// printed, then what follows it.
TEST(Stmt, ItemExtent) {
  // In `fn f() -> Foo<{ N }> {} x` the `<` raises the angle depth to 1, so `{ N }` is passed over;
  // the `>` brings it back to 0 and the next `{}` ends the item. In the array constant, the `;`
  // inside `[u8; 2]` belongs to a group that is stepped over whole, so it does not end the item.
  const Case cases[] = {
      {"fn f() {} x", "fn f() {} | x"},
      {"fn f() -> Foo<{ N }> {} x", "fn f() -> Foo<{ N }> {} | x"},
      {"fn f<T>() -> impl Fn() -> T where T: Tr<A = u8> {} x",
       "fn f<T>() -> impl Fn() -> T where T: Tr<A = u8> {} | x"},
      {"fn f(x: Vec<Vec<u8>>) {} x", "fn f(x: Vec<Vec<u8>>) {} | x"},
      {"fn f(); x", "fn f(); | x"},
      {"struct S(u8); x", "struct S(u8); | x"},
      {"struct S { a: u8 } x", "struct S { a: u8 } | x"},
      {"impl<T> A for B<T> {} x", "impl<T> A for B<T> {} | x"},
      {"mod m; x", "mod m; | x"},
      {"const X: [u8; 2] = { [1, 2] }; x", "const X: [u8; 2] = { [1, 2] }; | x"},
      {"const fn f() {} x", "const fn f() {} | x"},
      {"static S: &str = \"s\"; x", "static S: &str = \"s\"; | x"},
      {"extern \"C\" { fn f(); } x", "extern \"C\" { fn f(); } | x"},
      {"extern crate a; x", "extern crate a; | x"},
      {"pub(crate) use a::{b, c}; x", "pub(crate) use a::{b, c}; | x"},
      {"macro_rules! m { } x", "macro_rules! m { } | x"},
      {"macro_rules! m ( ); x", "macro_rules! m ( ); | x"},
      {"union U { a: u8 } x", "union U { a: u8 } | x"},
  };
  for (const Case& c : cases) {
    Lexed lx(c.source);
    ASSERT_TRUE(lx.ok()) << lx.error();
    ParseState state;
    // The stream is built by hand because parse_all would reject the trailing `x` as an unexpected
    // token. It keeps a pointer to `state`, which therefore has to outlive it.
    ParseStream s(lx.buffer(), state);
    // Same order as in parse_stmt: parse_item runs once peek_item has said yes.
    ASSERT_TRUE(peek_item(s)) << c.source;
    Status r = parse_item(s);
    ASSERT_TRUE(r.ok()) << c.source << ": " << r.error().message;
    // Both ranges are token indices, not character offsets; together they cover the whole buffer,
    // so a cursor that stops early or late moves the ` | `.
    const std::string got = source_of(lx, c.source, {0, s.position()}) + " | " +
                            source_of(lx, c.source, {s.position(), s.scope_end()});
    EXPECT_EQ(got, c.expected);
  }
}

TEST(Stmt, PeekItem) {
  // Incomplete items are enough here, since peek_item decides from the leading tokens. `pub x`
  // counts as an item too, although parse_item then rejects it.
  const char* const items[] = {
      "fn f",           "pub x",         "struct S",      "enum E",         "union U {}",
      "union U<T>",     "union U where", "trait T",       "impl X",         "mod m",
      "use a",          "type T",        "static S",      "extern crate a", "extern \"C\" {}",
      "extern {}",      "const X",       "const _",       "const fn",       "const unsafe fn",
      "unsafe fn",      "unsafe impl",   "unsafe extern", "async fn",       "async unsafe fn",
      "macro_rules! m",
  };
  // `union U` is refused because a `{`, `<` or `where` must follow the name, and `union as u8`
  // because `as` is not taken for a name. `macro_rules!()` lacks the name after `!`.
  const char* const not_items[] = {
      "x",
      "union",
      "union.f()",
      "union = 1",
      "union as u8",
      "union U",
      "const { }",
      "const ||",
      "unsafe { }",
      "async { }",
      "async move { }",
      "async || x",
      "macro_rules",
      "macro_rules!()",
      "let x",
      "default fn",
      "{ }",
      "1",
  };
  for (const char* source : items) {
    Lexed lx(source);
    ASSERT_TRUE(lx.ok()) << lx.error();
    ParseState state;
    EXPECT_TRUE(peek_item(ParseStream(lx.buffer(), state))) << source;
  }
  for (const char* source : not_items) {
    Lexed lx(source);
    ASSERT_TRUE(lx.ok()) << lx.error();
    ParseState state;
    EXPECT_FALSE(peek_item(ParseStream(lx.buffer(), state))) << source;
  }
}

// Nested blocks and statements deeper than the limit are an error; a long run of statements is
// not nesting.
TEST(Stmt, DepthAndLength) {
  // 100000 levels are far past kMaxNesting (1000), so the parser has to stop with an error before
  // recursion exhausts the stack.
  const std::string deep_blocks = repeat("{", 100000) + repeat("}", 100000);
  // The first 19 characters are exactly the message; the position after it is left out of the
  // comparison.
  EXPECT_EQ(block_of(deep_blocks.c_str()).substr(0, 19), "nesting is too deep");
  // Here the nesting runs through let initialisers, so the limit has to hold on that path as well
  // as for bare blocks.
  const std::string deep_lets = repeat("let x = { ", 5000) + repeat("};", 5000);
  EXPECT_EQ(block_of(deep_lets.c_str()).substr(0, 19), "nesting is too deep");
  // Five statements repeated 20000 times make 100000, all at one level. parse_block_contents reads
  // them in a loop, so their number must not count towards the depth.
  const std::string long_run = repeat("let x = 1; f(x); {} match x {} fn f() {} ", 20000);
  EXPECT_EQ(block_of(long_run.c_str()), "ok");
}

}  // namespace
}  // namespace tarvek
