// Attributes are kept as tokens: `#` and a bracket group (`#!` and the group for inner ones).
// What is inside the brackets is not read.
#include "attr.h"

namespace tarvek {

namespace {

bool peek_inner_attr(const ParseStream& s) {
  return s.peek_punct('#') && s.peek_punct('!', 1) && s.peek_token(2).is_open(Delimiter::Bracket);
}

}  // namespace

Result<uint32_t> parse_outer_attrs(ParseStream& s) {
  uint32_t count = 0;
  while (s.peek_punct('#')) {
    if (peek_inner_attr(s)) {
      return s.error_here("an inner attribute is not permitted in this context");
    }
    if (!s.peek_token(1).is_open(Delimiter::Bracket)) break;
    s.advance_token();
    s.advance_token();
    ++count;
  }
  return count;
}

Result<uint32_t> parse_inner_attrs(ParseStream& s) {
  uint32_t count = 0;
  while (peek_inner_attr(s)) {
    s.advance_op("#!");
    s.advance_token();
    ++count;
  }
  return count;
}

}  // namespace tarvek
