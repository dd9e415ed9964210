// Patterns that hold a list: tuples and parenthesised patterns, slices, tuple structs and the
// fields of struct patterns.
#include "attr.h"
#include "pat.h"
#include "pat_internal.h"
#include "path.h"

namespace tarvek::pat_internal {

namespace {

// Elements of `( )` or `[ ]`, each with alternatives, separated by commas.
struct ListShape {
  CommaList list;
  bool first_is_rest = false;
};

Result<ListShape> parse_pat_list(ParseStream& s) {
  ListShape shape;
  auto read = [&](ParseStream& in) -> Result<CommaList> {
    return parse_comma_list(in, [&](ParseStream& item) -> Status {
      TV_ASSIGN(const Pat elem, parse_pat_multi(item));
      if (shape.list.count == 0) shape.first_is_rest = elem.kind == PatKind::Rest;
      return Status();
    });
  };
  TV_ASSIGN(shape.list, s.parse_group(read));
  return shape;
}

// One field of a struct pattern: `name: p`, `0: p`, or the shorthand `box ref mut name`.
Status parse_field(ParseStream& in) {
  const Token& name = in.peek_token();
  if ((is_plain_ident(name) || is_number(name)) && in.peek_punct(':', 1) && !peek_path_sep(in, 1)) {
    in.advance_token();
    in.advance_token();
    TV_TRY(parse_pat_multi(in));
    return Status();
  }
  if (in.peek_keyword("box")) in.advance_token();
  if (in.peek_keyword("ref")) in.advance_token();
  if (in.peek_keyword("mut")) in.advance_token();
  if (!is_plain_ident(in.peek_token())) return in.error_here("expected identifier");
  in.advance_token();
  return Status();
}

// The braces of `S { a, b: c, .. }`. Nothing may follow the `..`.
Status parse_fields(ParseStream& s) {
  return s.parse_group([](ParseStream& in) -> Status {
    TV_TRY(parse_comma_list(in, [](ParseStream& item) -> Result<bool> {
      TV_TRY(parse_outer_attrs(item));
      if (peek_range_op(item) == RangeOp::Exclusive) {
        item.advance_op("..");
        return false;
      }
      TV_TRY(parse_field(item));
      return true;
    }));
    return Status();
  });
}

}  // namespace

Result<Pat> parse_tuple_struct_tail(ParseStream& s, uint32_t begin) {
  TV_TRY(parse_pat_list(s));
  return make_pat(PatKind::TupleStruct, s.range_from(begin));
}

Result<Pat> parse_struct_tail(ParseStream& s, uint32_t begin) {
  TV_TRY(parse_fields(s));
  return make_pat(PatKind::Struct, s.range_from(begin));
}

// `(..)`: unit, a tuple, or one parenthesised pattern.
Result<Pat> parse_paren_led(ParseStream& s, uint32_t begin, bool allow_range) {
  const uint32_t open = s.peek_token_index();
  TV_ASSIGN(ListShape shape, parse_pat_list(s));
  if (shape.list.count != 1 || shape.list.trailing_comma || shape.first_is_rest) {
    return make_pat(PatKind::Tuple, s.range_from(begin));
  }
  if (allow_range && peek_range_op(s) != RangeOp::None) {
    return Error::at(s.buffer().error_span(open), "range pattern bounds cannot have parentheses");
  }
  return make_pat(PatKind::Paren, s.range_from(begin));
}

Result<Pat> parse_slice(ParseStream& s, uint32_t begin) {
  TV_TRY(parse_pat_list(s));
  return make_pat(PatKind::Slice, s.range_from(begin));
}

}  // namespace tarvek::pat_internal
