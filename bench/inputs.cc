/*
 * Assembles calls as strings: a first line with the expression to match, then one arm per line.
 * Where a caller chooses the size, the arm bodies come from `body`, which repeats one fixed chunk
 * of code and ends with a tail expression. Bodies in braces let an arm go without a comma.
 */
#include "inputs.h"

#include <cstdio>
#include <string_view>

namespace tarvek::bench {

namespace {

// Statements and expressions of the kinds arm bodies hold: about kChunkTokens records (a group
// counts twice).
constexpr std::string_view kChunk =
    "let v = a + b * (c - 1); "
    "if v > 2 { f(v, &mut w) } else { g[v as usize] = 0; } "
    "n += t.next().map(|x| x * 2).unwrap_or(0); ";
// An estimate that has to follow kChunk when its text changes, or requested and real sizes drift
// apart.
constexpr size_t kChunkTokens = 55;

// `{ chunks tail }` of about `tokens` records; no chunk for 0.
std::string body(size_t tokens, std::string_view tail) {
  std::string out = "{ ";
  // Rounds up to whole chunks: 100 tokens give two, 0 gives none and leaves just the tail.
  for (size_t n = 0; n < tokens; n += kChunkTokens) {
    out += kChunk;
  }
  out += tail;
  out += " }";
  return out;
}

// Two hex digits with a leading zero: 10 becomes `b'\x0a'`.
std::string byte_lit(unsigned b) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "b'\\x%02x'", b);
  return buf;
}

}  // namespace

std::string typical_call(size_t body_tokens) {
  static constexpr std::string_view kPatterns[] = {
      "b'a'..=b'z' | b'A'..=b'Z' | b'_'",
      "b'0'..=b'9'",
      "b' ' | b'\\t' | b'\\n' | b'\\r'",
      "b'\"' | b'\\''",
      "b'/'",
      "b'('",
      "b')'",
      "b'{'",
      "b'}'",
      "b'['",
      "b']'",
      "b','",
      "b';'",
      "b':'",
      "b'.'",
      "b'+' | b'-'",
      "b'*' | b'%'",
      "b'<'..b'>'",
      "b'#' | b'@' | b'$'",
  };
  std::string out = "tokenizer.next_byte_unchecked(),\n";
  for (std::string_view pat : kPatterns) {
    out += "    ";
    out += pat;
    out += " => ";
    out += body(body_tokens, "Token::Delim(tokenizer.advance(1))");
    out += "\n";
  }
  out += "    other => ";
  out += body(body_tokens, "Token::Other(other)");
  out += "\n";
  return out;
}

std::string arms_255_call() {
  std::string out = "input[pos],\n";
  // Stops at 253, so 254 and 255 are left to the `_` arm.
  for (unsigned b = 0; b < 254; ++b) {
    out += "    " + byte_lit(b) + " => { n += " + std::to_string(b) + "; }\n";
  }
  out += "    _ => {}\n";
  return out;
}

std::string big_body_call(size_t body_tokens) {
  return "input[pos],\n    b'a'..=b'z' => " + body(body_tokens, "n") + "\n    _ => 0,\n";
}

}  // namespace tarvek::bench
