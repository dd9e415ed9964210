/*
 * Pins down which node kind an expression gets, where it ends and what error text comes out, for
 * `parse_expr` and its variant for heads. Table rows hold Rust source that `whole` or `prefix`
 * lexes, parses and turns into one line of text, to be compared with the text beside it. `whole`
 * goes through `parse_all`, while `prefix` keeps the stream in hand so that it can also print the
 * tokens the rule left. Failures become text too, so good and bad input share one row format. The
 * last three tests build long sources with `repeat` to tell nesting, which is limited, from flat
 * chains.
 */
#include "expr.h"

#include <gtest/gtest.h>

#include <string>

#include "stream.h"
#include "testing/grammar.h"
#include "testing/lexer.h"

namespace tarvek {
namespace {

using grammar_test::describe;
using grammar_test::repeat;
using grammar_test::shape;
using grammar_test::source_of;
using testing::Lexed;

// The whole input as one expression.
template <class Rule>
std::string whole(const char* source, Rule rule) {
  Lexed lx(source);
  // A lexer failure carries its own prefix so that it cannot pass for a parser error: a deep
  // source refused by the lexer would start with `lex error: ` and not with the nesting message
  // that its test wants.
  if (!lx.ok()) return "lex error: " + lx.error();
  auto r = parse_all(lx.buffer(), rule);
  if (!r.ok()) return describe(lx, r.error());
  // The text is the kind of the outermost node around the tokens it spans. A literal adds `=` and
  // its own text, and outer attributes put `#` in front, so `#[a] x + y` gives `#Binary(#[a] x +
  // y)`.
  return shape(lx, source, r.value());
}

// One expression from the start of the input, and the tokens after it: "Kind(tokens) | rest".
template <class Rule>
std::string prefix(const char* source, Rule rule) {
  Lexed lx(source);
  if (!lx.ok()) return "lex error: " + lx.error();
  // The state is a local of its own because it is read again after the rule has returned, for the
  // leftover below.
  ParseState state;
  ParseStream s(lx.buffer(), state);
  auto r = rule(s);
  if (!r.ok()) return describe(lx, r.error());
  // A rule can succeed while the state still holds a leftover error, so the result alone is not
  // enough. Without this check such a row would show a normal expression and hide the error.
  if (state.leftover) return "leftover " + describe(lx, *state.leftover);
  std::string out = shape(lx, source, r.value());
  // The bar appears only if tokens remain between the cursor and the end of the scope. For `a, b`
  // the rule stops at the comma, which gives `Path(a) | , b`; a source read to its end has no bar.
  if (!s.is_empty()) out += " | " + source_of(lx, source, {s.position(), s.scope_end()});
  return out;
}

// One table row. `expected` is compared as exact text, and for a bad source it holds the error
// message and its position.
struct Case {
  const char* source;
  const char* expected;
};

// Small marks decide the kind of a group: `(a)` is Paren, but `(a,)` and `()` are Tuple, and `;`
// turns an Array into a Repeat. An invisible group, written ⟦ ⟧, keeps its contents together, so
// `⟦a + b⟧ * c` multiplies the whole sum. Standing alone it is a Group, even when it holds a
// block.
TEST(Expr, KindAndExtent) {
  // Only the outermost node is shown, which reveals how tightly an operator binds when two kinds
  // compete. `-x as u8` is a Cast, so the minus lies inside it; `a * x as u8` is a Binary, so the
  // cast covers just the right operand. Trailers bind tighter than prefixes: `-x.y()` is Unary. A
  // closure without a return type takes the call after its block into its body, so `|| { 1 }()` is
  // a Closure, while `|| -> u8 { 1 }()` is a Call.
  const Case cases[] = {
      // Literals and paths.
      {"1", "Lit(1)=1"},
      {"b'a'", "Lit(b'a')=b'a'"},
      {"false", "Lit(false)=false"},
      {"a::b", "Path(a::b)"},
      {"::a", "Path(::a)"},
      {"Self", "Path(Self)"},
      {"super::x", "Path(super::x)"},
      {"crate::x", "Path(crate::x)"},
      {"Vec::<u8>::new", "Path(Vec::<u8>::new)"},
      {"<T as Tr>::x", "Path(<T as Tr>::x)"},
      {"r#match", "Path(r#match)"},
      {"_", "Infer(_)"},
      // Prefix operators; `&&` is two references.
      {"-x", "Unary(-x)"},
      {"!x", "Unary(!x)"},
      {"*x", "Unary(*x)"},
      {"- -x", "Unary(- -x)"},
      {"&x", "Reference(&x)"},
      {"&&x", "Reference(&&x)"},
      {"&mut x", "Reference(&mut x)"},
      {"&raw const x", "Reference(&raw const x)"},
      {"&raw mut x", "Reference(&raw mut x)"},
      {"&raw", "Reference(&raw)"},
      // The loosest operator is the node.
      {"a + b * c", "Binary(a + b * c)"},
      {"a * b + c", "Binary(a * b + c)"},
      {"a || b && c", "Binary(a || b && c)"},
      {"a == b && c < d", "Binary(a == b && c < d)"},
      {"a | b ^ c & d << e", "Binary(a | b ^ c & d << e)"},
      {"a = b = c", "Assign(a = b = c)"},
      {"a += 1", "Assign(a += 1)"},
      {"a <<= 1", "Assign(a <<= 1)"},
      {"a >>= b | c", "Assign(a >>= b | c)"},
      {"x as u8", "Cast(x as u8)"},
      {"-x as u8", "Cast(-x as u8)"},
      {"x as u8 as i32", "Cast(x as u8 as i32)"},
      {"a * x as u8", "Binary(a * x as u8)"},
      {"&x as *const u8", "Cast(&x as *const u8)"},
      {"a != b", "Binary(a != b)"},
      {"_ = x", "Assign(_ = x)"},
      // Ranges.
      {"a..b", "Range(a..b)"},
      {"a..=b", "Range(a..=b)"},
      {"a..", "Range(a..)"},
      {"..b", "Range(..b)"},
      {"..", "Range(..)"},
      {"..=b", "Range(..=b)"},
      {"a + 1..b * 2", "Range(a + 1..b * 2)"},
      {"a || b..c", "Range(a || b..c)"},
      {"x = a..b", "Assign(x = a..b)"},
      {"x = ..", "Assign(x = ..)"},
      {"a + ..b", "Binary(a + ..b)"},
      // Trailers.
      {"f(x)", "Call(f(x))"},
      {"f()", "Call(f())"},
      {"f(a, b,)", "Call(f(a, b,))"},
      {"x.f::<T>(a)", "MethodCall(x.f::<T>(a))"},
      {"x.f()", "MethodCall(x.f())"},
      {"x.y", "Field(x.y)"},
      {"x.0", "Field(x.0)"},
      {"x.0.1", "Field(x.0.1)"},
      {"x.0.1.2", "Field(x.0.1.2)"},
      {"x[i]", "Index(x[i])"},
      {"x?", "Try(x?)"},
      {"x.await", "Await(x.await)"},
      {"x.await?.y[0](1)", "Call(x.await?.y[0](1))"},
      {"-x.y()", "Unary(-x.y())"},
      {"f(x)(y)", "Call(f(x)(y))"},
      {"a.b.c", "Field(a.b.c)"},
      // Groups.
      {"()", "Tuple(())"},
      {"(a)", "Paren((a))"},
      {"(a,)", "Tuple((a,))"},
      {"(a, b)", "Tuple((a, b))"},
      {"[]", "Array([])"},
      {"[a, b,]", "Array([a, b,])"},
      {"[x; n]", "Repeat([x; n])"},
      {"[0u8; 256]", "Repeat([0u8; 256])"},
      // Struct literals.
      {"S { a, b: c, ..d }", "Struct(S { a, b: c, ..d })"},
      {"S { 0: x, 1: y }", "Struct(S { 0: x, 1: y })"},
      {"S {}", "Struct(S {})"},
      {"S { .. }", "Struct(S { .. })"},
      {"a::S { x: 1 }", "Struct(a::S { x: 1 })"},
      {"Self { x }", "Struct(Self { x })"},
      {"<T as Tr>::S { x }", "Struct(<T as Tr>::S { x })"},
      {"S { #[cfg(x)] a: 1 }", "Struct(S { #[cfg(x)] a: 1 })"},
      // Blocks.
      {"{ 1 }", "Block({ 1 })"},
      {"unsafe { f() }", "Unsafe(unsafe { f() })"},
      {"async { 1 }", "Async(async { 1 })"},
      {"async move { 1 }", "Async(async move { 1 })"},
      {"const { 1 }", "Const(const { 1 })"},
      {"try { x? }", "TryBlock(try { x? })"},
      {"'a: { 1 }", "Block('a: { 1 })"},
      {"{ 1 }.f()", "MethodCall({ 1 }.f())"},
      {"{ 1 } + 1", "Binary({ 1 } + 1)"},
      // Control flow.
      {"if a { 1 }", "If(if a { 1 })"},
      {"if a { 1 } else { 2 }", "If(if a { 1 } else { 2 })"},
      {"if a {} else if b {} else {}", "If(if a {} else if b {} else {})"},
      {"if let Some(x) = y {}", "If(if let Some(x) = y {})"},
      {"if let Some(x) = y && x > 1 {}", "If(if let Some(x) = y && x > 1 {})"},
      {"if let A | B = y {}", "If(if let A | B = y {})"},
      {"if a && let Some(x) = y {}", "If(if a && let Some(x) = y {})"},
      {"if x == S {}", "If(if x == S {})"},
      {"if (S { a: 1 }).a {}", "If(if (S { a: 1 }).a {})"},
      {"if { true } {}", "If(if { true } {})"},
      {"while x {}", "While(while x {})"},
      {"while let Some(x) = it.next() {}", "While(while let Some(x) = it.next() {})"},
      {"'outer: while x {}", "While('outer: while x {})"},
      {"for x in 0..n {}", "ForLoop(for x in 0..n {})"},
      {"for i in 0.. {}", "ForLoop(for i in 0.. {})"},
      {"for (a, b) in v.iter() {}", "ForLoop(for (a, b) in v.iter() {})"},
      {"'a: for x in y {}", "ForLoop('a: for x in y {})"},
      {"loop {}", "Loop(loop {})"},
      {"'a: loop { break 'a 1; }", "Loop('a: loop { break 'a 1; })"},
      {"match x { _ => 1 }", "Match(match x { _ => 1 })"},
      {"match x { #![a] }", "Match(match x { #![a] })"},
      {"match S { _ => 1 }", "Match(match S { _ => 1 })"},
      {"match x {}.f()", "MethodCall(match x {}.f())"},
      {"if a {} else {}.f()", "MethodCall(if a {} else {}.f())"},
      // Closures.
      {"|x| x + 1", "Closure(|x| x + 1)"},
      {"|| 1", "Closure(|| 1)"},
      {"| | 1", "Closure(| | 1)"},
      {"move || 1", "Closure(move || 1)"},
      {"async || 1", "Closure(async || 1)"},
      {"async move |x| x", "Closure(async move |x| x)"},
      {"|x: u8, y| -> u8 { x }", "Closure(|x: u8, y| -> u8 { x })"},
      {"|(a, b), c,| a", "Closure(|(a, b), c,| a)"},
      {"|&x| x", "Closure(|&x| x)"},
      {"|x| |y| x + y", "Closure(|x| |y| x + y)"},
      {"f(|x| x, 1)", "Call(f(|x| x, 1))"},
      {"a || |x| x", "Binary(a || |x| x)"},
      // With a return type the body ends with its block, and the closure is an operand.
      {"|| -> u8 { 1 }()", "Call(|| -> u8 { 1 }())"},
      {"move |x: u8| -> u8 { x }.f()?", "Try(move |x: u8| -> u8 { x }.f()?)"},
      {"|| -> u8 { 1 }[0] + 1", "Binary(|| -> u8 { 1 }[0] + 1)"},
      {"|| { 1 }()", "Closure(|| { 1 }())"},
      {"|| -> u8 { 1 }..", "Range(|| -> u8 { 1 }..)"},
      // Jumps.
      {"return", "Return(return)"},
      {"return x + 1", "Return(return x + 1)"},
      {"break", "Break(break)"},
      {"break 'a", "Break(break 'a)"},
      {"break 'a x", "Break(break 'a x)"},
      {"break x", "Break(break x)"},
      {"continue", "Continue(continue)"},
      {"continue 'a", "Continue(continue 'a)"},
      {"yield x", "Yield(yield x)"},
      // Macro calls.
      {"m!(a)", "Macro(m!(a))"},
      {"m![a]", "Macro(m![a])"},
      {"m!{a}", "Macro(m!{a})"},
      {"a::m!(x)", "Macro(a::m!(x))"},
      {"m!(a).b", "Field(m!(a).b)"},
      {"vec![1; 3].len()", "MethodCall(vec![1; 3].len())"},
      // Attributes.
      {"#[a] x", "#Path(#[a] x)"},
      {"#[a] x + y", "#Binary(#[a] x + y)"},
      {"#[a] #[b] { }", "#Block(#[a] #[b] { })"},
      {"(#[a] x)", "Paren((#[a] x))"},
      // Invisible groups are operands.
      {"⟦a + b⟧ * c", "Binary(⟦a + b⟧ * c)"},
      {"⟦a⟧", "Group(⟦a⟧)"},
      {"⟦{ 1 }⟧", "Group(⟦{ 1 }⟧)"},
      {"⟦a⟧.b", "Field(⟦a⟧.b)"},
      {"⟦a::b⟧ { x }", "Struct(⟦a::b⟧ { x })"},
      {"⟦m⟧!(x)", "Macro(⟦m⟧!(x))"},
      {"f(⟦x⟧)", "Call(f(⟦x⟧))"},
      {"⟦-1⟧ - 1", "Binary(⟦-1⟧ - 1)"},
      // A block passed as a fragment after `async` and `const`.
      {"async ⟦{ 1 }⟧", "Async(async ⟦{ 1 }⟧)"},
      {"async move ⟦{ 1 }⟧", "Async(async move ⟦{ 1 }⟧)"},
      {"const ⟦{ 1 }⟧", "Const(const ⟦{ 1 }⟧)"},
      {"unsafe ⟦{ 1 }⟧", "Unsafe(unsafe ⟦{ 1 }⟧)"},
      {"loop ⟦{ 1 }⟧", "Loop(loop ⟦{ 1 }⟧)"},
      // `$l:lifetime` arrives in an invisible group.
      {"⟦'a⟧: loop { break ⟦'a⟧ 1 }", "Loop(⟦'a⟧: loop { break ⟦'a⟧ 1 })"},
      {"⟦⟦'a⟧⟧: { continue ⟦⟦'a⟧⟧ }", "Block(⟦⟦'a⟧⟧: { continue ⟦⟦'a⟧⟧ })"},
      {"⟦'a⟧: while x {}", "While(⟦'a⟧: while x {})"},
  };
  for (const Case& c : cases) {
    // A mismatch does not end the loop, so one run reports every failing row. The source is
    // streamed in because all rows share this line.
    EXPECT_EQ(whole(c.source, parse_expr), c.expected) << c.source;
  }
}

// Where an expression stops: the tokens after it are left to the caller.
TEST(Expr, StopsBeforeWhatCannotContinueIt) {
  // Ranges do not chain: `a..b..c` ends after `b` and leaves `..c`. After an open range or
  // `return`, `_` is not taken as an operand although it is an expression on its own, so in `a.. _
  // => 1` it stays for the caller as the next pattern. An operator inside an invisible group does
  // not continue the expression either: `x ⟦+ 1⟧` stops after `x`. In `m! x` no delimiter follows
  // the `!`, so only the path `m` is read.
  const Case cases[] = {
      {"a, b", "Path(a) | , b"},
      {"a => b", "Path(a) | => b"},
      {"a b", "Path(a) | b"},
      {"f(x) ;", "Call(f(x)) | ;"},
      {"a..b..c", "Range(a..b) | ..c"},
      {"a...b", "Path(a) | ...b"},
      {"a -> b", "Path(a) | -> b"},
      {"return, x", "Return(return) | , x"},
      {"break => 1", "Break(break) | => 1"},
      {"return _", "Return(return) | _"},
      {"x.., _ => 1", "Range(x..) | , _ => 1"},
      {"a.. _ => 1", "Range(a..) | _ => 1"},
      {"break ⟦'a⟧ 1, x", "Break(break ⟦'a⟧ 1) | , x"},
      {"continue ⟦'a⟧, x", "Continue(continue ⟦'a⟧) | , x"},
      {"x ⟦+ 1⟧", "Path(x) | ⟦+ 1⟧"},
      {"x.0 ⟦.1⟧", "Field(x.0) | ⟦.1⟧"},
      {"x else", "Path(x) | else"},
      {"|x| x, y", "Closure(|x| x) | , y"},
      {"{ } [1]", "Index({ } [1])"},
      {"m! x", "Path(m) | ! x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefix(c.source, parse_expr), c.expected) << c.source;
  }
}

// In the head of `if`, `while`, `match` and `for` a brace group is the body, not a struct
// literal's fields, unless it stands in a group of its own.
TEST(Expr, NoStructLiteralInHeads) {
  // The ban on struct literals ends inside a group: `f(S { a }) { }` reads the literal as an
  // argument and leaves the second braces. The brace group is also refused as the operand of an
  // open range or a `return`, so `0.. { }` and `return { }` both leave it for the body. Macro
  // braces and pattern braces are not affected, as in `m!{ a } { }` and `let S { a } = s { }`.
  const Case cases[] = {
      {"S { a }", "Path(S) | { a }"},
      {"a == S { }", "Binary(a == S) | { }"},
      {"0.. { }", "Range(0..) | { }"},
      {"..{ }", "Range(..) | { }"},
      {"(S { a }) { }", "Paren((S { a })) | { }"},
      {"f(S { a }) { }", "Call(f(S { a })) | { }"},
      {"[S { a }] { }", "Array([S { a }]) | { }"},
      {"{ S { a } } { }", "Block({ S { a } }) | { }"},
      {"|x| x { }", "Closure(|x| x) | { }"},
      {"return { }", "Return(return) | { }"},
      {"x.f { }", "Field(x.f) | { }"},
      {"m!{ a } { }", "Macro(m!{ a }) | { }"},
      {"let S { a } = s { }", "Let(let S { a } = s) | { }"},
  };
  for (const Case& c : cases) {
    // The same rows under `parse_expr` would read `S { a }` as one Struct, so the rule passed here
    // is what the test depends on.
    EXPECT_EQ(prefix(c.source, parse_expr_no_struct), c.expected) << c.source;
  }
}

// Where an error points depends on the construct. `unsafe x` blames the token that should have
// been a brace, column 8, while `const x` and `try x` blame the keyword itself at column 1, since
// without a block they do not start an expression. An inclusive range with no end is reported at
// its operator, so `a..=` gives column 2.
TEST(Expr, Errors) {
  // Positions are line and column, both from 1. Input that ends too early outside any group has no
  // token to point at and reports the call site; inside a group the closing delimiter is used, so
  // `(a +)` reports column 5. Columns count characters, not bytes: in `⟦a b⟧` the token `b` is at
  // column 4, although the opening bracket takes three bytes in UTF-8. For chained comparisons the
  // second operator is reported, column 7 in `a < b < c`.
  const Case cases[] = {
      {"", "unexpected end of input, expected an expression @ call site"},
      {",", "expected an expression @ 1:1"},
      {"else", "expected an expression @ 1:1"},
      {"fn", "expected an expression @ 1:1"},
      {"a +", "unexpected end of input, expected an expression @ call site"},
      {"a + ,", "expected an expression @ 1:5"},
      {"x = > y", "expected an expression @ 1:5"},
      {"(a +)", "unexpected end of input, expected an expression @ 1:5"},
      {"a < b < c", "comparison operators cannot be chained @ 1:7"},
      {"a == b != c", "comparison operators cannot be chained @ 1:8"},
      {"a..=", "inclusive range with no end @ 1:2"},
      {"..=", "inclusive range with no end @ 1:1"},
      {"x.",
       "unexpected end of input, expected a field name or a method call after `.` @ call site"},
      {"x.\"s\"", "expected a field name or a method call after `.` @ 1:3"},
      {"x.f::<T>", "unexpected end of input, expected `(` @ call site"},
      {"x.f::y()", "expected `<` @ 1:6"},
      {"f(a b)", "unexpected token, expected `)` @ 1:5"},
      {"x[a b]", "unexpected token, expected `]` @ 1:5"},
      {"(a b)", "unexpected token, expected `)` @ 1:4"},
      {"[a; b c]", "unexpected token, expected `]` @ 1:7"},
      {"S { a b }", "unexpected token, expected `}` @ 1:7"},
      {"S { ..a, }", "unexpected token, expected `}` @ 1:8"},
      {"S { 0 }", "unexpected end of input, expected `:` @ 1:7"},
      {"S { + }", "expected a field name @ 1:5"},
      {"if x y {}", "expected `{` @ 1:6"},
      {"if x", "unexpected end of input, expected `{` @ call site"},
      {"if x {} else y", "expected `{` @ 1:14"},
      {"while x", "unexpected end of input, expected `{` @ call site"},
      {"for x y {}", "expected `in` @ 1:7"},
      {"match x", "unexpected end of input, expected `{` @ call site"},
      {"match x { _ => 1 _ => 2 }", "expected `,` @ 1:18"},
      {"loop x", "expected `{` @ 1:6"},
      {"unsafe x", "expected `{` @ 1:8"},
      {"const x", "expected an expression @ 1:1"},
      {"try x", "expected an expression @ 1:1"},
      {"'a: x", "expected a loop or a block after a label @ 1:5"},
      {"'a x", "expected `:` @ 1:4"},
      {"⟦'a x⟧: {}", "expected `:` @ 1:5"},
      {"|| -> u8 1", "expected `{` @ 1:10"},
      {"|x x", "expected `|` @ 1:4"},
      {"move x", "expected `|` @ 1:6"},
      {"if let x == y {}", "expected `=` @ 1:10"},
      {"if x { 1 2 }", "expected `;` @ 1:10"},
      {"⟦⟧", "unexpected end of input, expected an expression @ 1:2"},
      {"⟦a b⟧", "unexpected token @ 1:4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(whole(c.source, parse_expr), c.expected) << c.source;
  }
}

// Used on both sides of the limit: this many nested parentheses, braces or minus signs must be
// refused, while a sum with this many `+` signs must be accepted.
constexpr size_t kDeep = 100000;
// Deeper than the nesting limit allows for any form.
constexpr size_t kOverLimit = 3 * kMaxNesting;

// Builds the opening part `depth` times, the middle once and the closing part `depth` times. With
// `f(`, an empty middle, `)` and depth 2 the result is `f(f())`. Prefix forms pass an empty
// closing part.
std::string nested(std::string_view open, std::string_view middle, std::string_view close,
                   size_t depth) {
  return repeat(open, depth) + std::string(middle) + repeat(close, depth);
}

// Deep nesting is an error, not a stack overflow, in every recursive form.
TEST(Expr, DeepNestingIsAnError) {
  // The rows differ in the path by which the parser returns to itself, so a new recursive form
  // needs a row of its own. `match { ` with `} {}` nests in the scrutinee: two levels give `match
  // { match { } {}} {}`. The last row nests through the right side of `let` in a condition. `else
  // { ` with another `if` inside it is nesting, unlike the `else if` chain in the next test.
  const std::string sources[] = {
      nested("(", "x", ")", kDeep),
      nested("{", "", "}", kDeep),
      nested("-", "x", "", kDeep),
      nested("&", "x", "", kOverLimit),
      nested("!", "x", "", kOverLimit),
      nested("&mut ", "x", "", kOverLimit),
      nested("[", "", "]", kOverLimit),
      nested("x[", "x", "]", kOverLimit),
      nested("f(", "", ")", kOverLimit),
      nested("x.f(", "", ")", kOverLimit),
      nested("(x, ", "", ")", kOverLimit),
      nested("S { a: ", "x", " }", kOverLimit),
      nested("S { ..", "x", " }", kOverLimit),
      nested("⟦", "x", "⟧", kOverLimit),
      nested("|x| ", "x", "", kOverLimit),
      nested("|| -> u8 { ", "", "}", kOverLimit),
      nested("x = ", "x", "", kOverLimit),
      nested(".. ", "", "", kOverLimit),
      nested("return ", "", "", kOverLimit),
      nested("break ", "", "", kOverLimit),
      nested("if x { ", "", "}", kOverLimit),
      nested("if x {} else { ", "", "}", kOverLimit),
      nested("match x { _ => ", "", "}", kOverLimit),
      nested("match x { _ => { ", "", "} }", kOverLimit),
      nested("match { ", "", "} {}", kOverLimit),
      nested("while x { ", "", "}", kOverLimit),
      nested("loop { ", "", "}", kOverLimit),
      nested("for x in y { ", "", "}", kOverLimit),
      nested("unsafe { ", "", "}", kOverLimit),
      nested("async { ", "", "}", kOverLimit),
      nested("'a: { ", "", "}", kOverLimit),
      nested("{ let x = ", "x", "; }", kOverLimit),
      nested("x = { ", "", "}", kOverLimit),
      "if " + nested("let a = ", "x {}", "", kOverLimit),
  };
  // Just the message is fixed here. The position that follows it varies with the form and the
  // limit, so the comparison stops at the length of this text.
  const std::string too_deep = "nesting is too deep";
  for (const std::string& source : sources) {
    const std::string got = whole(source.c_str(), parse_expr);
    // Cutting `got` is fine for shorter texts too, because `substr` clamps the count. The source
    // is cut to 20 characters because a full one would flood the log; the start is enough to tell
    // which form failed.
    EXPECT_EQ(got.substr(0, too_deep.size()), too_deep) << source.substr(0, 20);
  }
}

// Long flat chains are read in a loop, whatever their length.
TEST(Expr, LongChainsAreNotNesting) {
  // Mixed operators matter as well as plain ones: in ` * x - x` and ` && x || x` the binding
  // strength goes down and up again at each step, so a parser that recursed per change of level
  // would hit the limit. The remaining rows cover method calls, `?`, casts and `else if`, each of
  // which wraps or extends what was read before it.
  const std::string sources[] = {
      "x" + repeat(" + x", kDeep),
      "x" + repeat(" * x - x", kOverLimit),
      "x" + repeat(" && x || x", kOverLimit),
      "x" + repeat(".f()", kOverLimit),
      "x" + repeat("?", kOverLimit),
      "x" + repeat(" as u8", kOverLimit),
      "if x {}" + repeat(" else if x {}", kOverLimit),
  };
  for (const std::string& source : sources) {
    // Written out instead of calling `whole`, since the checks need the node's range and not a
    // printed copy of a very long source.
    Lexed lx(source);
    ASSERT_TRUE(lx.ok());
    auto r = parse_all(lx.buffer(), parse_expr);
    // This has to stop the test, because the next line calls `value()`, which needs a successful
    // result. The streamed `r.error()` is evaluated only when the assertion fails, so it is not
    // called on a success.
    ASSERT_TRUE(r.ok()) << source.substr(0, 20) << ": " << r.error().message;
    // The range ends at a token index, so equality with the buffer size shows that the node covers
    // the chain to its last link.
    EXPECT_EQ(r.value().range.end, lx.buffer().size()) << source.substr(0, 20);
  }
}

// Nesting well below the limit is fine in every recursive form.
TEST(Expr, ModerateNestingIsAccepted) {
  // Depths are chosen per form, since one written level may cost more than one level of the
  // parser's count: 500 minus signs but 100 `match` expressions. The innermost arm of the `match`
  // row has no body, which is an error of another kind.
  const std::string sources[] = {
      repeat("(", 200) + "x" + repeat(")", 200),
      repeat("{", 200) + repeat("}", 200),
      repeat("-", 500) + "x",
      repeat("match x { _ => ", 100) + repeat("}", 100),
  };
  for (const std::string& source : sources) {
    const std::string got = whole(source.c_str(), parse_expr);
    // Any outcome without the nesting message passes, including a different error, so this test
    // says nothing about the resulting node.
    EXPECT_EQ(got.find("nesting"), std::string::npos) << source.substr(0, 20);
  }
}

}  // namespace
}  // namespace tarvek
