// What the files of the pattern grammar share: pat.cc (the dispatch, bindings, paths,
// alternatives and the entries), pat_range.cc (literal, `const` and range patterns) and
// pat_list.cc (tuples, slices, structs) call each other through this header. Only they include
// it; other areas go through pat.h.
#ifndef TARVEK_ENGINE_PAT_INTERNAL_H_
#define TARVEK_ENGINE_PAT_INTERNAL_H_

#include <cstdint>

#include "error.h"
#include "stream.h"
#include "syntax.h"
#include "token.h"

namespace tarvek::pat_internal {

enum class RangeOp : uint8_t { None, Exclusive, Inclusive, Obsolete };  // `..`, `..=`, `...`

inline RangeOp peek_range_op(const ParseStream& s, uint32_t n = 0) {
  const Token& a = s.peek_token(n);
  if (!a.is_punct('.') || !a.joint()) return RangeOp::None;
  const Token& b = s.peek_token(n + 1);
  if (!b.is_punct('.')) return RangeOp::None;
  if (b.joint()) {
    const Token& c = s.peek_token(n + 2);
    if (c.is_punct('=')) return RangeOp::Inclusive;
    if (c.is_punct('.')) return RangeOp::Obsolete;
  }
  return RangeOp::Exclusive;
}

inline bool is_number(const Token& t) {
  return t.kind == TokenKind::Literal && !t.text.empty() && t.text[0] >= '0' && t.text[0] <= '9';
}

inline bool peek_bool(const ParseStream& s) {
  return s.peek_keyword("true") || s.peek_keyword("false");
}

inline bool peek_inline_const(const ParseStream& s) {
  return s.peek_keyword("const") && s.peek_token(1).is_open(Delimiter::Brace);
}

inline Pat make_pat(PatKind kind, TokenRange range) {
  Pat p;
  p.kind = kind;
  p.range = range;
  return p;
}

// In pat_range.cc; `begin` is where the pattern starts.
// `..`, `..=hi`, `..hi`: the range operator `op` is next.
Result<Pat> parse_rest_or_range_to(ParseStream& s, uint32_t begin, RangeOp op);
// A range whose start is the path `path`, read already.
Result<Pat> parse_path_range(ParseStream& s, uint32_t begin, TokenRange path);
// A literal (`-` and a number included) or `true`/`false`, or a range starting with one.
Result<Pat> parse_literal_led(ParseStream& s, uint32_t begin, bool allow_range);
// `const { }`, or a range starting with one.
Result<Pat> parse_const_led(ParseStream& s, uint32_t begin, bool allow_range);

// In pat_list.cc; the group is next.
// `S(..)` after its path.
Result<Pat> parse_tuple_struct_tail(ParseStream& s, uint32_t begin);
// `S { .. }` after its path.
Result<Pat> parse_struct_tail(ParseStream& s, uint32_t begin);
// `(..)`: unit, a tuple, or one parenthesised pattern.
Result<Pat> parse_paren_led(ParseStream& s, uint32_t begin, bool allow_range);
// `[..]`.
Result<Pat> parse_slice(ParseStream& s, uint32_t begin);

}  // namespace tarvek::pat_internal

#endif  // TARVEK_ENGINE_PAT_INTERNAL_H_
