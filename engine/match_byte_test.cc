#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "expansion.h"
#include "testing/expand.h"

namespace tarvek {
namespace {

using testing::Lexed;
using testing::Macro;
using testing::run_macro;

// The expansion with its 256 table paths written as runs, `Case2*97 Case1 Case2*158`, so that
// expected texts stay readable.
std::string expand(const std::string& source) {
  // The head below has to match the printed token spacing exactly. Error and stop texts don't
  // contain it and are returned as they are.
  std::string text = run_macro(Macro::MatchByte, source);
  const std::string head = "__CASES : [Case ; 256] = [";
  const size_t start = text.find(head);
  if (start == std::string::npos) return text;
  const size_t list = start + head.size();
  const size_t stop = text.find(']', list);
  std::vector<std::string> paths;
  for (size_t i = list; i < stop;) {
    // For the last entry the next comma lies beyond the table or doesn't exist, so the bracket
    // bounds it; `i` then becomes `stop + 1` and the loop ends.
    const size_t comma = std::min(text.find(',', i), stop);
    std::string path = text.substr(i, comma - i);
    path.erase(0, path.find_first_not_of(' '));
    path.erase(path.find_last_not_of(' ') + 1);
    // Keeps the last word of a path, so `Case :: Case2` becomes `Case2`. With no space in the
    // path, `rfind` gives `npos`, which wraps to 0 on adding 1, and the whole path is kept.
    paths.push_back(path.substr(path.rfind(' ') + 1));
    i = comma + 1;
  }
  std::string runs;
  for (size_t i = 0; i < paths.size();) {
    size_t j = i;
    // `j` stops at the first different name, so `j - i` is the run length; a run of one is written
    // without `*1`.
    while (j < paths.size() && paths[j] == paths[i])
      ++j;
    if (!runs.empty()) runs += ' ';
    runs += paths[i];
    if (j - i > 1) runs += "*" + std::to_string(j - i);
    i = j;
  }
  // A table of the wrong length gets a count appended, so each expected text without that suffix
  // also checks that there are 256 entries.
  if (paths.size() != 256) runs += " (" + std::to_string(paths.size()) + " paths)";
  return text.substr(0, list) + runs + text.substr(stop);
}

// Shared by three tables of cases. `expected` is compared with the result of whichever function
// the test calls: the packed expansion, the joined bodies or the raw macro output.
struct Case {
  const char* input;
  const char* expected;
};

// The first arm to claim a byte keeps it, and bytes no arm claims stay `Case0`, which the enum
// doesn't declare. Both range forms include their upper end: `b'0'..b'9'` fills 48 to 57, hence
// `Case1*10` after `Case3*48`. A reversed range such as `b'z'..b'a'` fills nothing. An arm that
// binds a name adds a `let` of that name before the match.
TEST(MatchByte, Expansions) {
  const Case cases[] = {
      {"x, b'a' => 1",
       "{enum Case {Case1 = 1isize} static __CASES : [Case ; 256] = [Case0*97 Case1 Case0*158] ; "
       "match __CASES [x as usize] {Case :: Case1 => {1}}}"},
      {"x, b'a' => 1, _ => { 2 }",
       "{enum Case {Case1 = 1isize , Case2 = 2isize} static __CASES : [Case ; 256] = [Case2*97 "
       "Case1 Case2*158] ; match __CASES [x as usize] {Case :: Case1 => {1} , Case :: Case2 => "
       "{{2}}}}"},
      {"a + b, byte => byte",
       "{enum Case {Case1 = 1isize} static __CASES : [Case ; 256] = [Case1*256] ; let byte = a + "
       "b ; match __CASES [byte as usize] {Case :: Case1 => {byte}}}"},
      {"x,",
       "{enum Case {} static __CASES : [Case ; 256] = [Case0*256] ; match __CASES [x as usize] "
       "{}}"},
      {"a + b, b'0'..b'9' => 0, b'a'..=b'z' | b'_' => 1, mut v => v,",
       "{enum Case {Case1 = 1isize , Case2 = 2isize , Case3 = 3isize} static __CASES : [Case ; "
       "256] = [Case3*48 Case1*10 Case3*37 Case2 Case3 Case2*26 Case3*133] ; let v = a + b ; "
       "match __CASES [v as usize] {Case :: Case1 => {0} , Case :: Case2 => {1} , Case :: Case3 "
       "=> {v}}}"},
      {"x, b'z'..b'a' => 1, b'x'..b'x' => 2, b'\\x00'..=b'\\xFF' => 3",
       "{enum Case {Case1 = 1isize , Case2 = 2isize , Case3 = 3isize} static __CASES : [Case ; "
       "256] = [Case3*97 Case1 Case3*22 Case2 Case3*135] ; match __CASES [x as usize] {Case :: "
       "Case1 => {1} , Case :: Case2 => {2} , Case :: Case3 => {3}}}"},
      {"x, _ => 1, b'a' => 2, _ => 3",
       "{enum Case {Case1 = 1isize , Case2 = 2isize , Case3 = 3isize} static __CASES : [Case ; "
       "256] = [Case1*256] ; match __CASES [x as usize] {Case :: Case1 => {1} , Case :: Case2 => "
       "{2} , Case :: Case3 => {3}}}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expand(c.input), c.expected) << c.input;
}

// Inputs the grammar accepts; only the bodies of the generated match arms are shown.
std::string bodies(const std::string& source) {
  const std::string text = run_macro(Macro::MatchByte, source);
  std::string out;
  // Starting at the match itself keeps an arrow inside an earlier `let` from being taken for an
  // arm.
  for (size_t at = text.find("match __CASES"); at != std::string::npos;) {
    const size_t arrow = text.find("=> ", at);
    if (arrow == std::string::npos) break;
    // The body group runs to its matching brace.
    const size_t begin = arrow + 3;
    size_t end = begin;
    // Braces are counted as plain characters, so a test body must not hold an unbalanced brace
    // inside a literal.
    for (int depth = 0; end < text.size(); ++end) {
      if (text[end] == '{') ++depth;
      if (text[end] == '}' && --depth == 0) break;
    }
    if (!out.empty()) out += " , ";
    out += text.substr(begin, end + 1 - begin);
    // The search resumes at the body's closing brace, so arrows nested in a body, as in `match y {
    // _ => 3 }`, aren't counted as arms.
    at = end;
  }
  // With no arm found the full text is returned, so a rejected input shows its error in the failed
  // comparison.
  return out.empty() ? text : out;
}

// A comma may be left out after a body that ends as a block-like expression, but `{ 1 }.max(2)`
// carries on past its brace and is one body.
TEST(MatchByte, AcceptedForms) {
  const Case cases[] = {
      {"x, | b'a' => 1", "{1}"},
      {"x, b'a' => #[cold] { 1 }", "{# [cold] {1}}"},
      {"#[cold] x, _ => 1", "{1}"},
      {"x, b'a' => { a } _ => { b }", "{{a}} , {{b}}"},
      {"x, b'a' => 1, _ => 2,", "{1} , {2}"},
      {"x, b'a' => if c { 1 } else { 2 } b'b' => loop {} _ => match y { _ => 3 }",
       "{if c {1} else {2}} , {loop {}} , {match y {_ => 3}}"},
      {"x, b'a' => unsafe { f() } b'b' => 'l: { 1 } _ => const { 2 }",
       "{unsafe {f ()}} , {'l : {1}} , {const {2}}"},
      {"x, b'a' => |c| c + 1, _ => async move { 1 }", "{| c | c + 1} , {async move {1}}"},
      {"x, b'a' => { 1 }.max(2), _ => { 3 }? + 1", "{{1} . max (2)} , {{3} ? + 1}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bodies(c.input), c.expected) << c.input;
}

// An `error:` has a position, which is the call site when the top-level input runs out; a `stop:`
// has none. Arms are judged in source order, and a guard is reported after its whole arm has been
// read: `b'a' if c => 1 _ => 2` fails on the missing comma first. Guards win over attributes, and
// the low end of a range is judged before the high end, so `'a'..=y` and `y..='z'` stop
// differently.
TEST(MatchByte, ErrorsAndStops) {
  const Case cases[] = {
      {"", "error: unexpected end of input, expected an expression @ call site"},
      {"=> 1", "error: expected an expression @ 1:1"},
      {"x", "error: expected `,` @ call site"},
      {"x y, _ => 1", "error: expected `,` @ 1:3"},
      {"x, b'a' => 1 _ => 2", "error: expected `,` @ 1:14"},
      {"x, b'a' => { a }.len() _ => 2", "error: expected `,` @ 1:24"},
      {"x, b'a' 1 => 2", "error: expected `=>` @ 1:9"},
      {"x, b'a'", "error: expected `=>` @ call site"},
      {"x, b'a' = > 1", "error: expected `=>` @ 1:9"},
      {"x, b'a' =>", "error: unexpected end of input, expected an expression @ call site"},
      {"x, b'a' || b'b' => 1", "error: expected `=>` @ 1:9"},
      {"v[a b], _ => 1", "error: unexpected token, expected `]` @ 1:5"},
      {"x, b'a' if c => 1", "stop: match_byte doesn't support guards"},
      {"x, #[cold] b'a' => 1", "stop: match_byte doesn't support attributes"},
      {"x, #[cold] b'a' if c => 1", "stop: match_byte doesn't support guards"},
      {"x, b'a' if c => 1, _ 2", "stop: match_byte doesn't support guards"},
      {"x, _ 2, b'a' if c => 1", "error: expected `=>` @ 1:6"},
      {"x, b'a' if c => 1 _ => 2", "error: expected `,` @ 1:19"},
      // Inside a body's own group, missing punctuation sits at the group's closing delimiter.
      {"x, _ => match y { 1 }", "error: expected `=>` @ 1:21"},
      {"x, 'a' => 1", "stop: Found a pattern that wasn't a byte"},
      {"x, 97 => 1", "stop: Found a pattern that wasn't a byte"},
      {"x, -1 => 1", "stop: Found a pattern that wasn't a byte"},
      {"x, \"a\" => 1", "stop: Found a pattern that wasn't a byte"},
      {"x, true => 1", "stop: Found a pattern that wasn't a byte"},
      {"x, 'a'..='z' => 1", "stop: Found a pattern that wasn't a byte"},
      {"x, -1..=b'z' => 1", "stop: Found a pattern that wasn't a byte"},
      {"x, b'a'..=y => 1", "stop: internal error: entered unreachable code"},
      {"x, y..=b'z' => 1", "stop: internal error: entered unreachable code"},
      {"x, const { b'a' }..=b'z' => 1", "stop: internal error: entered unreachable code"},
      {"x, y..='z' => 1", "stop: internal error: entered unreachable code"},
      {"x, 'a'..=y => 1", "stop: Found a pattern that wasn't a byte"},
      {"x, ..=b'z' => 1", "stop: called `Option::unwrap()` on a `None` value"},
      {"x, b'a'.. => 1", "stop: called `Option::unwrap()` on a `None` value"},
      {"x, a => 1, b'c' => 2, b => 3",
       "stop: assertion `left == right` failed\n  left: Some(Ident(a))\n right: None"},
      {"x, a | a => 1",
       "stop: assertion `left == right` failed\n  left: Some(Ident(a))\n right: None"},
      {"x, _ => 1, (b'a') => 2",
       "stop: Unexpected pattern: Pat::Paren { tokens: (b'a') }. Buggy code ?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_macro(Macro::MatchByte, c.input), c.expected) << c.input;
}

// Each repeat is eight characters long and the first `_` is at column 4, counting from 1, so the
// arm one past the limit is at 4 + 2040 = 2044.
TEST(MatchByte, TooManyArms) {
  std::string input = "x,";
  for (int i = 0; i < 256; ++i)
    input += " _ => 0,";
  // The 256th arm starts at column 3 + 8 * 255.
  EXPECT_EQ(run_macro(Macro::MatchByte, input),
            "error: `match_byte!` takes at most 255 arms @ 1:" + std::to_string(4 + 8 * 255));
}

// An empty invisible group (an empty `$v:vis`) between tokens holds nothing: each input expands
// as it does without the group. The scrutinee's tokens are copied as written, group included.
TEST(MatchByte, EmptyInvisibleGroupsHoldNothing) {
  const Case cases[] = {
      {"0u8, b'a' ⟦⟧ => 1, _ => 2", "0u8, b'a' => 1, _ => 2"},
      {"x, b'a' => 1 ⟦⟧, _ => 2", "x, b'a' => 1, _ => 2"},
      {"x, b'a' => { 1 } ⟦⟧ _ => 2", "x, b'a' => { 1 } _ => 2"},
      {"x, b'a' ⟦⟧ | ⟦⟧ b'b' => 1, _ => 2", "x, b'a' | b'b' => 1, _ => 2"},
      {"x, ⟦⟧ | b'a' => 1, _ => 2", "x, | b'a' => 1, _ => 2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expand(c.input), expand(c.expected)) << c.input;
  const std::string one_arm =
      "{enum Case {Case1 = 1isize} static __CASES : [Case ; 256] = [Case1*256] ; ";
  const Case copied[] = {
      {"X[0 ⟦⟧], _ => 1", "match __CASES [X [0 ⟦⟧] as usize] {Case :: Case1 => {1}}}"},
      {"x, _ => 1 ⟦⟧ + 2", "match __CASES [x as usize] {Case :: Case1 => {1 ⟦⟧ + 2}}}"},
      {"x, _ => { ⟦⟧ let a = 1; a }",
       "match __CASES [x as usize] {Case :: Case1 => {{⟦⟧ let a = 1 ; a}}}}"},
  };
  for (const Case& c : copied)
    EXPECT_EQ(expand(c.input), one_arm + c.expected) << c.input;
  // Where no token follows, the group is still there to be reported, as before.
  const Case errors[] = {
      {"x, _ => 1 ⟦⟧", "error: expected `,` @ 1:11"},
      {"x, _ => { 1 } ⟦⟧", "error: expected pattern @ 1:15"},
      {"x, _ => ⟦⟧", "error: unexpected end of input, expected an expression @ 1:10"},
  };
  for (const Case& c : errors)
    EXPECT_EQ(run_macro(Macro::MatchByte, c.input), c.expected) << c.input;
}

// `inner` inside `depth` times `open` .. `close`.
std::string nested(std::string_view open, std::string_view inner, std::string_view close,
                   size_t depth) {
  std::string out;
  for (size_t i = 0; i < depth; ++i)
    out += open;
  out += inner;
  for (size_t i = 0; i < depth; ++i)
    out += close;
  return out;
}

// `inner` wrapped in `depth` invisible groups, as a macro passes on a fragment it was given.
std::string invisible(std::string_view inner, size_t depth) {
  return nested("⟦", inner, "⟧", depth);
}

// 100,000 invisible groups around each construct: where the parser recurses into them the depth
// budget answers, where it reads through them the macro expands as without them. Statements in
// invisible groups nest up to the limit; mixed with nesting that the rules count, such groups
// take none of the rules' levels, so the limit is where the rules alone put it.
TEST(MatchByte, DeepInvisibleGroups) {
  const size_t deep = 100000;
  struct Shape {
    const char* construct;
    std::string input;
    const char* answer;  // the start of the answer
  };
  const Shape shapes[] = {
      {"statement", "x, _ => { " + invisible("let a = 1u8;", deep) + " a }",
       "error: nesting is too deep"},
      {"statement without its `;`", "x, _ => { " + invisible("let a = 1u8", deep) + "; a }",
       "error: nesting is too deep"},
      {"item", "x, _ => { " + invisible("fn g() {}", deep) + " 1 }", "error: nesting is too deep"},
      {"expression", "x, _ => " + invisible("1", deep), "error: nesting is too deep"},
      {"block", "x, _ => " + invisible("{ 1 }", deep), "error: nesting is too deep"},
      {"scrutinee", invisible("x", deep) + ", _ => 1", "error: nesting is too deep"},
      {"type", "x as " + invisible("u8", deep) + ", _ => 1", "error: nesting is too deep"},
      {"pattern", "x, " + invisible("b'a'", deep) + " => 1, _ => 2", "{enum Case"},
      {"attribute", "x, _ => { " + invisible("#[allow(unused)]", deep) + " let a = 1; a }",
       "{enum Case"},
      {"statement at the limit", "x, _ => { " + invisible("let a = 1u8;", 1000) + " a }",
       "{enum Case"},
      {"statement past the limit", "x, _ => { " + invisible("let a = 1u8;", 1001) + " a }",
       "error: nesting is too deep @ 1:1012"},
      {"block of a statement at the limit", "x, _ => " + nested("{⟦let a = ", "1", ";⟧ a}", 332),
       "{enum Case"},
      {"block of a statement past the limit", "x, _ => " + nested("{⟦let a = ", "1", ";⟧ a}", 333),
       "error: nesting is too deep @ 1:3339"},
      {"statement of a block at the limit",
       "x, _ => { " + nested("⟦⟦let a = {", "", "};⟧⟧", 332) + " 1 }", "{enum Case"},
      {"statement of a block past the limit",
       "x, _ => { " + nested("⟦⟦let a = {", "", "};⟧⟧", 333) + " 1 }",
       "error: nesting is too deep @ 1:3673"},
      {"statement in four groups at the limit",
       "x, _ => { " + nested("⟦⟦⟦⟦let a = {", "", "};⟧⟧⟧⟧", 332) + " 1 }", "{enum Case"},
      {"statement in four groups past the limit",
       "x, _ => { " + nested("⟦⟦⟦⟦let a = {", "", "};⟧⟧⟧⟧", 333) + " 1 }",
       "error: nesting is too deep @ 1:4339"},
      {"unsafe block at the limit", "x, _ => " + nested("unsafe {⟦let a = ", "1", ";⟧ a}", 249),
       "{enum Case"},
      {"unsafe block past the limit", "x, _ => " + nested("unsafe {⟦let a = ", "1", ";⟧ a}", 250),
       "error: nesting is too deep @ 1:4255"},
      {"grouped block at the limit", "x, _ => " + nested("⟦{⟦let a = ", "1", ";⟧ a}⟧", 199),
       "{enum Case"},
      {"grouped block past the limit", "x, _ => " + nested("⟦{⟦let a = ", "1", ";⟧ a}⟧", 200),
       "error: nesting is too deep @ 1:2205"},
  };
  for (const Shape& shape : shapes) {
    const std::string answer = run_macro(Macro::MatchByte, shape.input);
    EXPECT_EQ(answer.substr(0, std::string_view(shape.answer).size()), shape.answer)
        << shape.construct << ": " << answer.substr(0, 200);
  }
  // Through the same groups, the whole expansion is the one written without them.
  EXPECT_EQ(run_macro(Macro::MatchByte, "x, " + invisible("b'a'", deep) + " => 1, _ => 2"),
            run_macro(Macro::MatchByte, "x, b'a' => 1, _ => 2"));
}

// The variant names carry the arm's span: its first token joined with its last (the comma when
// one is written); every other generated token carries the call site.
TEST(MatchByte, ArmSpans) {
  // The three arms cover a written comma, a leading `|` with a braced body and no comma, and a
  // bare last expression. A group at the end counts by its opening brace, so the second span ends
  // at 1:25 rather than at the closing brace.
  Lexed lx("x, b'a' => 1, | b'b' => { 2 } _ => 3");
  ASSERT_TRUE(lx.ok());
  // Called directly rather than through `run_macro`, whose text shows no spans for a successful
  // expansion.
  Result<TokenBuilder> out = expand_match_byte(lx.buffer());
  ASSERT_TRUE(out.ok());
  std::vector<std::string> variant_spans;
  size_t call_site_idents = 0;
  for (const tv_out_op& op : out.value().ops()) {
    if (op.kind != TV_OP_IDENT) continue;
    const std::string text = out.value().text().substr(op.text_offset, op.text_len);
    const std::string where = lx.where(Span(op.span_first, op.span_last));
    // Table entries name the same variants but carry the call site, so they fall to the other
    // branch. A variant that wrongly had the call site would pass there too, yet be missed from
    // the list compared below.
    if (text.rfind("Case", 0) == 0 && text != "Case" && where != "call site") {
      variant_spans.push_back(text + " " + where);
    } else {
      EXPECT_EQ(where, "call site") << text;
      ++call_site_idents;
    }
  }
  // Each arm appears twice, first from the enum declaration and then from the match arms, in
  // output order.
  const std::vector<std::string> expected = {
      "Case1 1:4..1:13", "Case2 1:15..1:25", "Case3 1:31..1:36",
      "Case1 1:4..1:13", "Case2 1:15..1:25", "Case3 1:31..1:36",
  };
  EXPECT_EQ(variant_spans, expected);
  // Guards against a loop that passes because it saw hardly any identifiers.
  EXPECT_GT(call_site_idents, 10u);
}

}  // namespace
}  // namespace tarvek
