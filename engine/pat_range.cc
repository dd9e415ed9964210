// Literal, `const` and range patterns. Range ends are expressions of three kinds only: a literal
// (a negative number included), a path, or an inline `const` block.
#include "expr.h"
#include "pat_internal.h"
#include "path.h"

namespace tarvek::pat_internal {

namespace {

// Consumes the operator and returns the index of its first `.`.
uint32_t advance_range_op(ParseStream& s, RangeOp op) {
  return s.advance_op(op == RangeOp::Exclusive ? ".." : op == RangeOp::Inclusive ? "..=" : "...");
}

// Whether a range end can begin here. `(` counts, so that a parenthesised end gets its own error
// instead of being taken for what follows an open range.
bool peek_range_end(const ParseStream& s) {
  return s.peek_literal() || s.peek_punct('-') || peek_bool(s) || peek_inline_const(s) ||
         s.peek_group(Delimiter::Parenthesis) || peek_path_start(s);
}

Expr make_expr(ExprKind kind, TokenRange range, uint32_t lit = kNoToken) {
  Expr e;
  e.kind = kind;
  e.range = range;
  e.lit = lit;
  return e;
}

// After `-` in a pattern only a number may follow: `-1` and `-1.5` are single literals.
Result<uint32_t> parse_signed_literal(ParseStream& s, bool* negative) {
  *negative = false;
  if (s.peek_punct('-')) {
    s.advance_token();
    if (!is_number(s.peek_token())) return s.error_here("expected a number after `-`");
    *negative = true;
  }
  return s.advance_token();
}

Result<Expr> parse_range_end(ParseStream& s) {
  const uint32_t begin = s.position();
  if (s.peek_literal() || s.peek_punct('-') || peek_bool(s)) {
    bool negative = false;
    TV_ASSIGN(uint32_t lit, parse_signed_literal(s, &negative));
    return make_expr(ExprKind::Lit, s.range_from(begin), lit);
  }
  if (peek_inline_const(s)) {
    s.advance_token();
    TV_TRY(parse_block(s));
    return make_expr(ExprKind::Const, s.range_from(begin));
  }
  if (s.peek_group(Delimiter::Parenthesis)) {
    return s.error_here("range pattern bounds cannot have parentheses");
  }
  if (peek_path_start(s)) {
    TV_TRY(parse_path(s, PathStyle::Expr));
    return make_expr(ExprKind::Path, s.range_from(begin));
  }
  return s.error_here("expected a range end");
}

// The operator and the end of a range whose start `lo` has been read.
Result<Pat> finish_range(ParseStream& s, uint32_t begin, Expr lo) {
  const RangeOp op = peek_range_op(s);
  const uint32_t op_index = advance_range_op(s, op);
  Pat p;
  p.kind = PatKind::Range;
  p.lo = lo;
  p.inclusive = op != RangeOp::Exclusive;
  if (peek_range_end(s)) {
    TV_ASSIGN(Expr hi, parse_range_end(s));
    p.hi = hi;
  } else if (op != RangeOp::Exclusive) {
    return Error::at(s.buffer().error_span(op_index), "inclusive range with no end");
  }
  p.range = s.range_from(begin);
  return p;
}

}  // namespace

// `..`, `..=hi`, `..hi` at the start of a pattern.
Result<Pat> parse_rest_or_range_to(ParseStream& s, uint32_t begin, RangeOp op) {
  if (op == RangeOp::Obsolete) return s.error_here("range-to patterns with `...` are not allowed");
  const uint32_t op_index = advance_range_op(s, op);
  if (!peek_range_end(s)) {
    if (op == RangeOp::Exclusive) return make_pat(PatKind::Rest, s.range_from(begin));
    return Error::at(s.buffer().error_span(op_index), "inclusive range with no end");
  }
  TV_ASSIGN(Expr hi, parse_range_end(s));
  Pat p = make_pat(PatKind::Range, TokenRange{});
  p.hi = hi;
  p.inclusive = op == RangeOp::Inclusive;
  p.range = s.range_from(begin);
  return p;
}

Result<Pat> parse_path_range(ParseStream& s, uint32_t begin, TokenRange path) {
  return finish_range(s, begin, make_expr(ExprKind::Path, path));
}

Result<Pat> parse_literal_led(ParseStream& s, uint32_t begin, bool allow_range) {
  bool negative = false;
  TV_ASSIGN(uint32_t lit, parse_signed_literal(s, &negative));
  if (allow_range && peek_range_op(s) != RangeOp::None) {
    return finish_range(s, begin, make_expr(ExprKind::Lit, s.range_from(begin), lit));
  }
  Pat p = make_pat(PatKind::Lit, s.range_from(begin));
  p.lit = lit;
  p.negative = negative;
  return p;
}

Result<Pat> parse_const_led(ParseStream& s, uint32_t begin, bool allow_range) {
  s.advance_token();
  TV_TRY(parse_block(s));
  if (allow_range && peek_range_op(s) != RangeOp::None) {
    return finish_range(s, begin, make_expr(ExprKind::Const, s.range_from(begin)));
  }
  return make_pat(PatKind::Const, s.range_from(begin));
}

}  // namespace tarvek::pat_internal
