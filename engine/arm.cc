// A match arm: attributes, pattern, optional guard, `=>`, body and the comma after it.
#include "arm.h"

#include "attr.h"
#include "classify.h"
#include "expr.h"
#include "pat.h"

namespace tarvek {

Result<Arm> parse_arm(ParseStream& s) {
  return s.nested([&]() -> Result<Arm> {
    Arm arm;
    const uint32_t begin = s.position();
    TV_ASSIGN(const uint32_t attrs, parse_outer_attrs(s));
    arm.has_attrs = attrs > 0;
    TV_ASSIGN(arm.pat, parse_pat_multi(s));
    if (s.peek_tree().is_ident("if")) {
      s.advance();
      TV_ASSIGN(arm.guard, parse_expr(s));
    }
    // `=>` only as `=` joint to `>`: `= >` is no arrow.
    if (!s.peek_tree_op("=>")) return s.expected("=>");
    s.advance_op("=>");
    TV_ASSIGN(arm.body, parse_arm_body(s));
    // A body that is not block-like needs its comma unless it ends the arms; a block-like one (an
    // invisible group never counts as one) takes a comma when written.
    if (s.peek_tree().is_punct(',')) {
      arm.comma = s.advance();
    } else if (arm_needs_comma(arm.body) && !s.is_empty()) {
      return s.expected(",");
    }
    arm.range = s.range_from(begin);
    return arm;
  });
}

}  // namespace tarvek
