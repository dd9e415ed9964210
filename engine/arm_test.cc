/*
 * Checks arm parsing by comparing strings. `arms_of` lexes a source, parses arms until the input
 * is used up and prints each arm's extent and parts, or else the error with its position. The
 * tests are tables of source and expected text run through it, except the last, which reaches arms
 * through a whole `match` expression. In the sources, `⟦` and `⟧` mark an invisible group, and
 * columns count from 1 by character, so each of these marks is one column wide.
 */
#include "arm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr.h"
#include "stream.h"
#include "testing/grammar.h"
#include "testing/lexer.h"

namespace tarvek {
namespace {

using grammar_test::describe;
using grammar_test::shape;
using grammar_test::source_of;
using testing::Lexed;

// Arms read one after the other up to the end of the input, as the byte-dispatch macro reads
// them. Each arm prints as "[its whole extent] body-shape", with "attrs", "guard(..)" and
// "or/N" (an alternatives pattern of N alternatives) noted; arms are separated by " | ".
std::string arms_of(const char* source) {
  // The printed extents are cut from `source`, so a wrong arm boundary shows up as different text
  // in the comparison.
  Lexed lx(source);
  // Returned as text, so a source that does not lex fails its own case and the table goes on.
  if (!lx.ok()) return "lex error: " + lx.error();
  // The return type is spelled out because `return arms` alone would make it a plain vector, with
  // no room for an error.
  auto r = parse_all(lx.buffer(), [](ParseStream& s) -> Result<std::vector<Arm>> {
    std::vector<Arm> arms;
    // Ends because each arm read without error has consumed at least its `=>`. The first error
    // abandons the arms already read, so a case shows either all its arms or one error.
    while (!s.is_empty()) {
      TV_ASSIGN(Arm arm, parse_arm(s));
      arms.push_back(std::move(arm));
    }
    return arms;
  });
  if (!r.ok()) return describe(lx, r.error());
  std::string out;
  for (const Arm& arm : r.value()) {
    if (!out.empty()) out += " | ";
    out += "[" + source_of(lx, source, arm.range) + "] ";
    // Attributes before the pattern print as `attrs`; those after `=>` belong to the body and show
    // as a `#` before its shape.
    if (arm.has_attrs) out += "attrs ";
    // A leading `|` makes an alternatives pattern even with one alternative, so `| b'a'` prints
    // `or/1` while `b'a'` prints nothing here.
    if (arm.pat.kind == PatKind::Or) out += "or/" + std::to_string(arm.pat.alts.size()) + " ";
    if (arm.guard) out += "guard(" + source_of(lx, source, arm.guard->range) + ") ";
    out += shape(lx, source, arm.body);
    // The comma index must be the arm's last tree.
    if (arm.comma != kNoToken && arm.comma + 1 != arm.range.end) out += " (comma misplaced)";
  }
  return out;
}

struct Case {
  const char* source;
  const char* expected;
};

TEST(Arm, CommaRule) {
  // A missing comma is reported at the token found in its place, not at the end of the body: in
  // `b'a' => 1 _ => 2` that is the `_` in column 11. An arm takes a single comma, so in `1,,` the
  // second one starts a new arm and fails as a pattern. A trailer such as `.len()` turns a block
  // into an ordinary expression, which needs its comma again. Ending in a brace is not enough:
  // `async {}`, `m!{}`, `S {}` and a closure with a block body all need one.
  const Case cases[] = {
      {"b'a' => 1, _ => 2", "[b'a' => 1,] Lit(1)=1 | [_ => 2] Lit(2)=2"},
      {"b'a' => 1, _ => 2,", "[b'a' => 1,] Lit(1)=1 | [_ => 2,] Lit(2)=2"},
      {"b'a' => { a } _ => { b }", "[b'a' => { a }] Block({ a }) | [_ => { b }] Block({ b })"},
      {"b'a' => { a }, _ => { b },", "[b'a' => { a },] Block({ a }) | [_ => { b },] Block({ b })"},
      {"b'a' => 1", "[b'a' => 1] Lit(1)=1"},
      {"b'a' => 1 _ => 2", "expected `,` @ 1:11"},
      {"b'a' => { a }.len() _ => 2", "expected `,` @ 1:21"},
      {"b'a' => { a }.len(), _ => 2",
       "[b'a' => { a }.len(),] MethodCall({ a }.len()) | [_ => 2] Lit(2)=2"},
      {"b'a' => 1,, _ => 2", "expected pattern @ 1:11"},
      // Every block-like form ends its body without a comma.
      {"_ => if a { 1 } else { 2 } _ => 3",
       "[_ => if a { 1 } else { 2 }] If(if a { 1 } else { 2 }) | [_ => 3] Lit(3)=3"},
      {"_ => match x { _ => 1 } _ => 3",
       "[_ => match x { _ => 1 }] Match(match x { _ => 1 }) | [_ => 3] Lit(3)=3"},
      {"_ => loop {} _ => 3", "[_ => loop {}] Loop(loop {}) | [_ => 3] Lit(3)=3"},
      {"_ => while a {} _ => 3", "[_ => while a {}] While(while a {}) | [_ => 3] Lit(3)=3"},
      {"_ => for a in b {} _ => 3",
       "[_ => for a in b {}] ForLoop(for a in b {}) | [_ => 3] Lit(3)=3"},
      {"_ => unsafe { f() } _ => 3",
       "[_ => unsafe { f() }] Unsafe(unsafe { f() }) | [_ => 3] Lit(3)=3"},
      {"_ => const { 1 } _ => 3", "[_ => const { 1 }] Const(const { 1 }) | [_ => 3] Lit(3)=3"},
      {"_ => try { 1 } _ => 3", "[_ => try { 1 }] TryBlock(try { 1 }) | [_ => 3] Lit(3)=3"},
      {"_ => 'a: loop {} _ => 3", "[_ => 'a: loop {}] Loop('a: loop {}) | [_ => 3] Lit(3)=3"},
      {"_ => 'a: {} _ => 3", "[_ => 'a: {}] Block('a: {}) | [_ => 3] Lit(3)=3"},
      // Forms that are not block-like need the comma before another arm.
      {"_ => async {} _ => 3", "expected `,` @ 1:15"},
      {"_ => async move {} _ => 3", "expected `,` @ 1:20"},
      {"_ => || {} _ => 3", "expected `,` @ 1:12"},
      {"_ => m!{} _ => 3", "expected `,` @ 1:11"},
      {"_ => S {} _ => 3", "expected `,` @ 1:11"},
      {"_ => {}? _ => 3", "expected `,` @ 1:10"},
      {"_ => {}.0 _ => 3", "expected `,` @ 1:11"},
      {"_ => async {}, _ => 3", "[_ => async {},] Async(async {}) | [_ => 3] Lit(3)=3"},
      {"_ => m!{}, _ => 3", "[_ => m!{},] Macro(m!{}) | [_ => 3] Lit(3)=3"},
      // An invisible group never counts as block-like, whatever it holds.
      {"_ => ⟦{ 1 }⟧ _ => 3", "expected `,` @ 1:14"},
      {"_ => ⟦{ 1 }⟧, _ => 3", "[_ => ⟦{ 1 }⟧,] Group(⟦{ 1 }⟧) | [_ => 3] Lit(3)=3"},
      {"_ => ⟦if a {} else {}⟧, _ => 3",
       "[_ => ⟦if a {} else {}⟧,] Group(⟦if a {} else {}⟧) | [_ => 3] Lit(3)=3"},
      {"_ => ⟦a⟧ _ => 3", "expected `,` @ 1:10"},
  };
  for (const Case& c : cases) {
    // EXPECT with the source attached lets the rest of the table run and names the case that
    // failed.
    EXPECT_EQ(arms_of(c.source), c.expected) << c.source;
  }
}

// A block-like body ends at its closing brace unless `.` (not `..`) or `?` follows; then
// trailers and operators carry it on as a complete expression.
TEST(Arm, BodyExtent) {
  // Tokens that could continue an expression start a new arm after a closed block: `- 1`, `(x)`
  // and `[x]` are patterns there, not a subtraction, a call or an index. So `{ 1 } + 1` fails at
  // the `+`, which begins no pattern. After `⟦{ 1 }⟧` the body also stops before `-`, but the
  // group is not block-like, so the error is the missing comma. `⟦a⟧ + 1` goes on as a binary
  // expression. In `0.. _` the range stays open, because `_` is not taken as its end.
  const Case cases[] = {
      {"_ => { a }.len() + 1, _ => 2",
       "[_ => { a }.len() + 1,] Binary({ a }.len() + 1) | [_ => 2] Lit(2)=2"},
      {"_ => { a }?.b[0](1) as u8, _ => 2",
       "[_ => { a }?.b[0](1) as u8,] Cast({ a }?.b[0](1) as u8) | [_ => 2] Lit(2)=2"},
      {"_ => match x {}.f() == 1, _ => 2",
       "[_ => match x {}.f() == 1,] Binary(match x {}.f() == 1) | [_ => 2] Lit(2)=2"},
      // After the brace, `- 1` begins the next arm's pattern.
      {"_ => {} - 1 => 2", "[_ => {}] Block({}) | [- 1 => 2] Lit(2)=2"},
      {"_ => {} (x) => 2", "[_ => {}] Block({}) | [(x) => 2] Lit(2)=2"},
      {"_ => {} [x] => 2", "[_ => {}] Block({}) | [[x] => 2] Lit(2)=2"},
      {"_ => {} ..=b'z' => 2", "[_ => {}] Block({}) | [..=b'z' => 2] Lit(2)=2"},
      {"_ => {} | b'z' => 2", "[_ => {}] Block({}) | [| b'z' => 2] or/1 Lit(2)=2"},
      {"_ => { 1 } + 1", "expected pattern @ 1:12"},
      // An invisible group holding a block-like form ends the body the same way (and, not being
      // block-like itself, then needs a comma).
      {"_ => ⟦{ 1 }⟧ - 1 => 2", "expected `,` @ 1:14"},
      {"_ => ⟦{ 1 }⟧.len(), _ => 2",
       "[_ => ⟦{ 1 }⟧.len(),] MethodCall(⟦{ 1 }⟧.len()) | [_ => 2] Lit(2)=2"},
      {"_ => ⟦a⟧ + 1, _ => 2", "[_ => ⟦a⟧ + 1,] Binary(⟦a⟧ + 1) | [_ => 2] Lit(2)=2"},
      {"_ => ⟦a⟧ * ⟦b⟧", "[_ => ⟦a⟧ * ⟦b⟧] Binary(⟦a⟧ * ⟦b⟧)"},
      // Other bodies are complete expressions.
      {"_ => x = 1, _ => 2", "[_ => x = 1,] Assign(x = 1) | [_ => 2] Lit(2)=2"},
      {"_ => a..b, _ => 2", "[_ => a..b,] Range(a..b) | [_ => 2] Lit(2)=2"},
      {"_ => .., _ => 2", "[_ => ..,] Range(..) | [_ => 2] Lit(2)=2"},
      {"_ => return, _ => 2", "[_ => return,] Return(return) | [_ => 2] Lit(2)=2"},
      {"_ => break 'a, _ => 2", "[_ => break 'a,] Break(break 'a) | [_ => 2] Lit(2)=2"},
      {"_ => |x| x + 1, _ => 2", "[_ => |x| x + 1,] Closure(|x| x + 1) | [_ => 2] Lit(2)=2"},
      {"_ => S { a: 1 }, _ => 2", "[_ => S { a: 1 },] Struct(S { a: 1 }) | [_ => 2] Lit(2)=2"},
      {"_ => -{ 1 }, _ => 2", "[_ => -{ 1 },] Unary(-{ 1 }) | [_ => 2] Lit(2)=2"},
      {"_ => f(x)?, _ => 2", "[_ => f(x)?,] Try(f(x)?) | [_ => 2] Lit(2)=2"},
      {"_ => || -> u8 { 1 }(), _ => 2",
       "[_ => || -> u8 { 1 }(),] Call(|| -> u8 { 1 }()) | [_ => 2] Lit(2)=2"},
      {"_ => || -> u8 { 1 } _ => 2", "expected `,` @ 1:21"},
      {"b'a' => 0.., _ => 1", "[b'a' => 0..,] Range(0..) | [_ => 1] Lit(1)=1"},
      {"b'a' => 0.. _ => 1", "expected `,` @ 1:13"},
      {"_ => async ⟦{}⟧, _ => 2", "[_ => async ⟦{}⟧,] Async(async ⟦{}⟧) | [_ => 2] Lit(2)=2"},
      {"_ => const ⟦{}⟧ _ => 2", "[_ => const ⟦{}⟧] Const(const ⟦{}⟧) | [_ => 2] Lit(2)=2"},
      // Attributes after `=>` belong to the body.
      {"b'a' => #[cold] { 1 }", "[b'a' => #[cold] { 1 }] #Block(#[cold] { 1 })"},
      {"b'a' => #[cold] { 1 } _ => 2",
       "[b'a' => #[cold] { 1 }] #Block(#[cold] { 1 }) | [_ => 2] Lit(2)=2"},
      {"b'a' => #[a] x + 1, _ => 2",
       "[b'a' => #[a] x + 1,] #Binary(#[a] x + 1) | [_ => 2] Lit(2)=2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arms_of(c.source), c.expected) << c.source;
  }
}

TEST(Arm, PatternGuardAndArrow) {
  // An error at the end of the input has no token to point at and is placed at the call site. `=
  // >` is refused because its two characters are not joint. `||` and `|=` do not separate
  // alternatives, so the pattern ends before them and the arrow is found missing in column 6. A
  // guard is a full expression, in which a struct literal such as `S { a: 1 }` may stand.
  const Case cases[] = {
      {"| b'a' => 1", "[| b'a' => 1] or/1 Lit(1)=1"},
      {"b'a' | b'b' => 1", "[b'a' | b'b' => 1] or/2 Lit(1)=1"},
      {"b'a'..=b'z' => 1", "[b'a'..=b'z' => 1] Lit(1)=1"},
      {"b'a' if c => 1", "[b'a' if c => 1] guard(c) Lit(1)=1"},
      {"x if x == S { a: 1 } => 1", "[x if x == S { a: 1 } => 1] guard(x == S { a: 1 }) Lit(1)=1"},
      {"#[cold] b'a' => 1", "[#[cold] b'a' => 1] attrs Lit(1)=1"},
      {"#[cold] b'a' if c => 1", "[#[cold] b'a' if c => 1] attrs guard(c) Lit(1)=1"},
      {"b'a' 1 => 2", "expected `=>` @ 1:6"},
      {"b'a'", "expected `=>` @ call site"},
      {"b'a' = > 1", "expected `=>` @ 1:6"},
      {"b'a' =>", "unexpected end of input, expected an expression @ call site"},
      {"b'a' => ,", "expected an expression @ 1:9"},
      {"b'a' || b'b' => 1", "expected `=>` @ 1:6"},
      {"b'a' |= b'b' => 1", "expected `=>` @ 1:6"},
      {"_ 2, b'a' if c => 1", "expected `=>` @ 1:3"},
      {"b'a' if c => 1 _ => 2", "expected `,` @ 1:16"},
      {"b'a' if => 1", "expected an expression @ 1:9"},
      {"b'a' if c", "expected `=>` @ call site"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arms_of(c.source), c.expected) << c.source;
  }
}

// Inside a `match`, a missing `=>` or `,` is reported the same way, within the braces.
TEST(Arm, InsideMatch) {
  // The braces bound the arms here: the last arm may leave out its comma, no arms at all are
  // accepted, and an inner attribute may come before the first arm.
  const Case cases[] = {
      {"match x { _ => 1 _ => 2 }", "expected `,` @ 1:18"},
      {"match x { a b => 1 }", "expected `=>` @ 1:13"},
      {"match x { _ => 1 }", "ok"},
      {"match x { #![a] _ => {} _ => 1, }", "ok"},
      {"match x { _ => {}, }", "ok"},
      {"match x { }", "ok"},
  };
  for (const Case& c : cases) {
    Lexed lx(c.source);
    // Unlike the EXPECT below, this ends the whole test at the first source that does not lex.
    ASSERT_TRUE(lx.ok()) << lx.error();
    auto r = parse_all(lx.buffer(), parse_expr);
    // Only success or the error text is compared; the shape of the parsed `match` is not looked
    // at.
    EXPECT_EQ(r.ok() ? std::string("ok") : describe(lx, r.error()), c.expected) << c.source;
  }
}

}  // namespace
}  // namespace tarvek
