// Patterns, by recursive descent over token trees. Only what the macros read is kept beyond a
// node's kind and range: the alternatives of an or-pattern, the ends of a range, the literal of a
// literal pattern, the identifier of a binding. Literal, `const` and range patterns are in
// pat_range.cc, the patterns that hold a list (tuples, slices, structs) in pat_list.cc.
#include "pat.h"

#include <utility>
#include <vector>

#include "pat_internal.h"
#include "path.h"
#include "ty.h"

namespace tarvek {

namespace {

using pat_internal::make_pat;
using pat_internal::parse_const_led;
using pat_internal::parse_literal_led;
using pat_internal::parse_paren_led;
using pat_internal::parse_path_range;
using pat_internal::parse_rest_or_range_to;
using pat_internal::parse_slice;
using pat_internal::parse_struct_tail;
using pat_internal::parse_tuple_struct_tail;
using pat_internal::peek_bool;
using pat_internal::peek_inline_const;
using pat_internal::peek_range_op;
using pat_internal::RangeOp;

// A `|` that joins alternatives: not the start of `||` or `|=`.
bool peek_alt_sep(const ParseStream& s) {
  return s.peek_punct('|') && !s.peek_op("||") && !s.peek_op("|=");
}

Result<Pat> parse_single(ParseStream& s, bool allow_range);

// `ref`, `mut`, `ref mut`, then the name and an optional `@ p`.
Result<Pat> parse_binding(ParseStream& s, uint32_t begin) {
  Pat p;
  p.kind = PatKind::Ident;
  if (s.peek_keyword("ref")) {
    s.advance_token();
    p.by_ref = true;
  }
  if (s.peek_keyword("mut")) {
    s.advance_token();
    p.mutable_ = true;
  }
  if (!is_plain_ident(s.peek_token())) return s.error_here("expected identifier");
  p.ident = s.advance_token();
  if (s.peek_punct('@')) {
    s.advance_token();
    TV_TRY(parse_single(s, /*allow_range=*/true));
    p.has_subpat = true;
  }
  p.range = s.range_from(begin);
  return p;
}

bool peek_delimited_group(const ParseStream& s, uint32_t n = 0) {
  const Token& t = s.peek_token(n);
  return t.kind == TokenKind::Open && t.delimiter != Delimiter::None;
}

// `m!(..)` after its path.
Result<Pat> parse_macro_tail(ParseStream& s, uint32_t begin) {
  s.advance_token();  // `!`
  if (!peek_delimited_group(s)) return s.error_here("expected `(`, `[` or `{`");
  s.advance_token();
  return make_pat(PatKind::Macro, s.range_from(begin));
}

// A pattern that begins with a path: a macro call, a tuple struct, a struct, a range from a path,
// or the path itself.
Result<Pat> parse_path_led(ParseStream& s, uint32_t begin, bool allow_range) {
  Result<TokenRange> path = parse_path(s, PathStyle::Expr);
  if (!path.ok()) return std::move(path).error();
  if (s.peek_punct('!')) return parse_macro_tail(s, begin);
  if (s.peek_group(Delimiter::Parenthesis)) return parse_tuple_struct_tail(s, begin);
  if (s.peek_group(Delimiter::Brace)) return parse_struct_tail(s, begin);
  if (allow_range && peek_range_op(s) != RangeOp::None) {
    return parse_path_range(s, begin, path.value());
  }
  return make_pat(PatKind::Path, s.range_from(begin));
}

// An identifier that is a binding name: not followed by what makes it a path (`::`), a tuple
// struct or struct (`(`, `{`), a macro call (`!`) or a range start.
bool peek_binding_name(const ParseStream& s, bool allow_range) {
  if (!is_plain_ident(s.peek_token())) return false;
  if (peek_path_sep(s, 1) || s.peek_punct('!', 1)) return false;
  if (s.peek_token(1).is_open(Delimiter::Parenthesis) ||
      s.peek_token(1).is_open(Delimiter::Brace)) {
    return false;
  }
  return !(allow_range && peek_range_op(s, 1) != RangeOp::None);
}

// `&p`, `&mut p`, and `box p` (kept as Verbatim): the inner pattern is no range start.
Result<Pat> parse_prefixed(ParseStream& s, uint32_t begin, PatKind kind) {
  s.advance_token();  // `&` (one: `&&p` is two references) or `box`
  if (kind == PatKind::Reference && s.peek_keyword("mut")) s.advance_token();
  Result<Pat> inner = parse_single(s, /*allow_range=*/false);
  if (!inner.ok()) return inner;
  return make_pat(kind, s.range_from(begin));
}

// One token that is a whole pattern: `_`, or `!` (the never pattern).
Result<Pat> parse_one_token(ParseStream& s, uint32_t begin, PatKind kind) {
  s.advance_token();
  return make_pat(kind, s.range_from(begin));
}

// With `allow_range` false (after `&` and `box`) a literal or path is not taken as a range start.
// Dispatches on the first token to the reader of each form.
Result<Pat> parse_single(ParseStream& s, bool allow_range) {
  return s.nested([&]() -> Result<Pat> {
    const uint32_t begin = s.position();
    if (s.peek_keyword("_")) return parse_one_token(s, begin, PatKind::Wild);
    const RangeOp op = peek_range_op(s);
    if (op != RangeOp::None) return parse_rest_or_range_to(s, begin, op);
    if (s.peek_literal() || s.peek_punct('-') || peek_bool(s)) {
      return parse_literal_led(s, begin, allow_range);
    }
    if (peek_inline_const(s)) return parse_const_led(s, begin, allow_range);
    if (s.peek_punct('&')) return parse_prefixed(s, begin, PatKind::Reference);
    if (s.peek_keyword("box")) return parse_prefixed(s, begin, PatKind::Verbatim);
    if (s.peek_group(Delimiter::Parenthesis)) return parse_paren_led(s, begin, allow_range);
    if (s.peek_group(Delimiter::Bracket)) return parse_slice(s, begin);
    if (s.peek_keyword("ref") || s.peek_keyword("mut")) return parse_binding(s, begin);
    if (s.peek_punct('!')) return parse_one_token(s, begin, PatKind::Verbatim);
    if (peek_binding_name(s, allow_range)) return parse_binding(s, begin);
    if (peek_path_start(s)) return parse_path_led(s, begin, allow_range);
    return s.error_here("expected pattern");
  });
}

// The alternatives after the first one, and the Or pattern of them all.
Result<Pat> parse_more_alts(ParseStream& s, uint32_t begin, bool leading_vert, Pat first) {
  std::vector<Pat> alts;
  alts.push_back(std::move(first));
  while (peek_alt_sep(s)) {
    s.advance_token();
    TV_ASSIGN(Pat alt, parse_pat_single(s));
    alts.push_back(std::move(alt));
  }
  Pat p = make_pat(PatKind::Or, s.range_from(begin));
  p.alts = std::move(alts);
  p.leading_vert = leading_vert;
  return p;
}

}  // namespace

Result<Pat> parse_pat_single(ParseStream& s) {
  return parse_single(s, /*allow_range=*/true);
}

Result<Pat> parse_pat_multi(ParseStream& s) {
  const uint32_t begin = s.position();
  const bool leading_vert = peek_alt_sep(s);
  if (leading_vert) s.advance_token();
  Result<Pat> first = parse_pat_single(s);
  if (!first.ok() || (!leading_vert && !peek_alt_sep(s))) return first;
  return parse_more_alts(s, begin, leading_vert, std::move(first).value());
}

namespace {

Result<Pat> with_opt_type(ParseStream& s, uint32_t begin, Pat pat) {
  if (!s.peek_punct(':') || peek_path_sep(s)) return pat;
  s.advance_token();
  TV_TRY(parse_type(s));
  return make_pat(PatKind::Type, s.range_from(begin));
}

}  // namespace

Result<Pat> parse_pat_typed(ParseStream& s) {
  const uint32_t begin = s.position();
  TV_ASSIGN(Pat pat, parse_pat_single(s));
  return with_opt_type(s, begin, std::move(pat));
}

Result<Pat> parse_pat_let(ParseStream& s) {
  const uint32_t begin = s.position();
  TV_ASSIGN(Pat pat, parse_pat_multi(s));
  return with_opt_type(s, begin, std::move(pat));
}

}  // namespace tarvek
