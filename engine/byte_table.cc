#include "byte_table.h"

#include <cstdint>
#include <optional>

#include "literal.h"
#include "render.h"

namespace tarvek {

namespace {

Result<uint8_t> get_byte_from_lit(const TokenBuffer& tokens, uint32_t lit, bool negative) {
  if (!negative && classify_token(tokens[lit]).kind == LitKind::Byte) {
    if (std::optional<uint8_t> value = byte_value(tokens[lit].text)) return *value;
  }
  return Error::stop("Found a pattern that wasn't a byte");
}

Result<uint8_t> get_byte_from_expr_lit(const TokenBuffer& tokens, const Expr& expr) {
  if (expr.kind != ExprKind::Lit) return Error::stop("internal error: entered unreachable code");
  return get_byte_from_lit(tokens, expr.lit, false);
}

void claim(CaseTable& table, uint8_t byte, uint8_t case_id) {
  if (table[byte] == 0) table[byte] = case_id;
}

void claim_all(CaseTable& table, uint8_t case_id) {
  for (uint8_t& entry : table) {
    if (entry == 0) entry = case_id;
  }
}

}  // namespace

Status parse_pat_to_table(const TokenBuffer& tokens, const Pat& pat, uint8_t case_id,
                          std::optional<uint32_t>& binding, CaseTable& table) {
  switch (pat.kind) {
    case PatKind::Ident:
      if (binding) {
        return Error::stop("assertion `left == right` failed\n  left: Some(" +
                           debug_ident(tokens, *binding) + ")\n right: None");
      }
      binding = pat.ident;
      claim_all(table, case_id);
      return Status();
    case PatKind::Lit: {
      TV_ASSIGN(uint8_t byte, get_byte_from_lit(tokens, pat.lit, pat.negative));
      claim(table, byte, case_id);
      return Status();
    }
    case PatKind::Or:
      for (const Pat& alt : pat.alts)
        TV_TRY(parse_pat_to_table(tokens, alt, case_id, binding, table));
      return Status();
    case PatKind::Range: {
      const char* unwrap_none = "called `Option::unwrap()` on a `None` value";
      if (!pat.lo) return Error::stop(unwrap_none);
      TV_ASSIGN(uint8_t lo, get_byte_from_expr_lit(tokens, *pat.lo));
      if (!pat.hi) return Error::stop(unwrap_none);
      TV_ASSIGN(uint8_t hi, get_byte_from_expr_lit(tokens, *pat.hi));
      // Both range forms include their upper end.
      for (unsigned b = lo; b < hi; ++b)
        claim(table, static_cast<uint8_t>(b), case_id);
      claim(table, hi, case_id);
      return Status();
    }
    case PatKind::Wild:
      claim_all(table, case_id);
      return Status();
    case PatKind::Const:
    case PatKind::Macro:
    case PatKind::Paren:
    case PatKind::Path:
    case PatKind::Reference:
    case PatKind::Rest:
    case PatKind::Slice:
    case PatKind::Struct:
    case PatKind::Tuple:
    case PatKind::TupleStruct:
    case PatKind::Type:
    case PatKind::Verbatim:
      break;
  }
  return Error::stop("Unexpected pattern: " + debug_pat(tokens, pat) + ". Buggy code ?");
}

}  // namespace tarvek
