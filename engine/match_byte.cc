// `match_byte!`: a byte expression, a comma and match arms over byte patterns.
//
// The expansion is one block:
//   { enum Case { Case1 = 1isize, .. } static __CASES: [Case; 256] = [Case::CaseN, ..];
//     [let name = <expr>;] match __CASES[<expr or name> as usize] { Case::Case1 => { body }, .. } }
// The table is worked out here, so dispatching a byte costs one load and one `match`.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arm.h"
#include "expansion.h"
#include "expr.h"
#include "literal.h"
#include "pat.h"
#include "render.h"
#include "stream.h"

namespace tarvek {

namespace {

const char* kind_name(PatKind kind) {
  switch (kind) {
    case PatKind::Const:
      return "Const";
    case PatKind::Ident:
      return "Ident";
    case PatKind::Lit:
      return "Lit";
    case PatKind::Macro:
      return "Macro";
    case PatKind::Or:
      return "Or";
    case PatKind::Paren:
      return "Paren";
    case PatKind::Path:
      return "Path";
    case PatKind::Range:
      return "Range";
    case PatKind::Reference:
      return "Reference";
    case PatKind::Rest:
      return "Rest";
    case PatKind::Slice:
      return "Slice";
    case PatKind::Struct:
      return "Struct";
    case PatKind::Tuple:
      return "Tuple";
    case PatKind::TupleStruct:
      return "TupleStruct";
    case PatKind::Type:
      return "Type";
    case PatKind::Verbatim:
      return "Verbatim";
    case PatKind::Wild:
      return "Wild";
  }
  return "?";
}

char open_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? '(' : d == Delimiter::Brace ? '{' : '[';
}
char close_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? ')' : d == Delimiter::Brace ? '}' : ']';
}

}  // namespace

std::string tokens_text(const TokenBuffer& buffer, TokenRange range) {
  std::string out;
  bool space = false;  // whether the next token is set apart from the previous one
  const uint32_t end = std::min(range.end, buffer.size());
  for (uint32_t i = range.begin; i < end; ++i) {
    const Token& t = buffer[i];
    switch (t.kind) {
      case TokenKind::Open:
        if (t.delimiter == Delimiter::None) break;
        if (space) out.push_back(' ');
        out.push_back(open_char(t.delimiter));
        space = false;
        break;
      case TokenKind::Close:
        if (t.delimiter == Delimiter::None) break;
        out.push_back(close_char(t.delimiter));
        space = true;
        break;
      case TokenKind::Punct:
        if (space) out.push_back(' ');
        out.append(t.text);
        space = !t.joint();
        break;
      case TokenKind::Ident:
      case TokenKind::Literal:
        if (space) out.push_back(' ');
        out.append(t.text);
        space = true;
        break;
      case TokenKind::End:
        return out;
    }
  }
  return out;
}

std::string debug_pat(const TokenBuffer& buffer, const Pat& pat) {
  std::string out = "Pat::";
  out.append(kind_name(pat.kind));
  out.append(" { tokens: ");
  out.append(tokens_text(buffer, pat.range));
  out.append(" }");
  return out;
}

std::string debug_ident(const TokenBuffer& buffer, uint32_t ident) {
  std::string out = "Ident(";
  if (ident < buffer.size()) out.append(buffer[ident].text);
  out.push_back(')');
  return out;
}

namespace {

// Case numbers are 8 bits and 0 means "unclaimed".
constexpr size_t kMaxArms = 255;

using CaseTable = std::array<uint8_t, 256>;

struct MatchByte {
  Expr expr;
  std::vector<Arm> arms;

  static Result<MatchByte> parse(ParseStream& s) {
    MatchByte input;
    TV_ASSIGN(input.expr, parse_expr(s));
    if (!s.peek_punct(',')) return s.expected(",");
    s.advance_token();
    while (!s.is_empty()) {
      TV_ASSIGN(Arm arm, parse_arm(s));
      if (arm.guard) return Error::stop("match_byte doesn't support guards");
      if (arm.has_attrs) return Error::stop("match_byte doesn't support attributes");
      input.arms.push_back(std::move(arm));
    }
    return input;
  }
};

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

// Appends `items` separated by `,`.
void append_list(TokenBuilder& out, const std::vector<TokenBuilder>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.punct(',');
    out.append(items[i]);
  }
}

TokenBuilder enum_decl(const std::vector<TokenBuilder>& variants) {
  TokenBuilder out;
  out.ident("enum");
  out.ident("Case");
  out.open(Delimiter::Brace);
  append_list(out, variants);
  out.close();
  return out;
}

TokenBuilder table_decl(const CaseTable& table) {
  TokenBuilder out;
  out.ident("static");
  out.ident("__CASES");
  out.punct(':');
  out.open(Delimiter::Bracket);
  out.ident("Case");
  out.punct(';');
  out.literal("256");
  out.close();
  out.punct('=');
  // The 256 paths `Case::CaseN` are all call-site tokens, so they travel as one text.
  std::string paths;
  paths.reserve(table.size() * 16);
  for (size_t b = 0; b < table.size(); ++b) {
    if (b > 0) paths += ", ";
    paths += "Case::Case";
    paths += std::to_string(table[b]);
  }
  out.open(Delimiter::Bracket);
  out.parse_text(paths);
  out.close();
  out.punct(';');
  return out;
}

}  // namespace

Result<TokenBuilder> expand_match_byte(const TokenBuffer& tokens) {
  Result<MatchByte> parsed = parse_all(tokens, MatchByte::parse);
  if (parsed.ok() && parsed.value().arms.size() > kMaxArms) {
    const Arm& extra = parsed.value().arms[kMaxArms];
    parsed =
        Error::at(tokens.error_span(extra.range.begin), "`match_byte!` takes at most 255 arms");
  }
  if (!parsed.ok()) {
    if (parsed.error().is_stop()) return std::move(parsed).error();
    TokenBuilder out;
    append_compile_error(out, parsed.error());
    return out;
  }
  const MatchByte& input = parsed.value();

  std::vector<TokenBuilder> variants;
  CaseTable case_table{};
  std::vector<TokenBuilder> match_arms;
  std::optional<uint32_t> binding;
  variants.reserve(input.arms.size());
  match_arms.reserve(input.arms.size());
  for (size_t i = 0; i < input.arms.size(); ++i) {
    const Arm& arm = input.arms[i];
    const auto case_id = static_cast<uint8_t>(i + 1);
    const std::string name = "Case" + std::to_string(case_id);
    const Span arm_span = tokens.range_span(arm.range);
    TV_TRY(parse_pat_to_table(tokens, arm.pat, case_id, binding, case_table));

    TokenBuilder& variant = variants.emplace_back();
    variant.ident(name, arm_span);
    variant.punct('=');
    variant.literal(std::to_string(case_id) + "isize");

    TokenBuilder& match_arm = match_arms.emplace_back();
    match_arm.ident("Case");
    match_arm.op("::");
    match_arm.ident(name, arm_span);
    match_arm.op("=>");
    match_arm.open(Delimiter::Brace);
    match_arm.copy_range(tokens, arm.body.range);
    match_arm.close();
  }

  TokenBuilder out;
  out.open(Delimiter::Brace);
  out.append(enum_decl(variants));
  out.append(table_decl(case_table));
  if (binding) {
    out.ident("let");
    out.copy_tree(*binding);
    out.punct('=');
    out.copy_range(tokens, input.expr.range);
    out.punct(';');
  }
  out.ident("match");
  out.ident("__CASES");
  out.open(Delimiter::Bracket);
  if (binding) {
    out.copy_tree(*binding);
  } else {
    out.copy_range(tokens, input.expr.range);
  }
  out.ident("as");
  out.ident("usize");
  out.close();
  out.open(Delimiter::Brace);
  append_list(out, match_arms);
  out.close();
  out.close();
  return out;
}

}  // namespace tarvek
