// `match_byte!`: a byte expression, a comma and match arms over byte patterns.
//
// The expansion is one block:
//   { enum Case { Case1 = 1isize, .. } static __CASES: [Case; 256] = [Case::CaseN, ..];
//     [let name = <expr>;] match __CASES[<expr or name> as usize] { Case::Case1 => { body }, .. } }
// The table is worked out at expansion (byte_table.cc), so dispatching a byte costs one load and
// one `match`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arm.h"
#include "byte_table.h"
#include "expansion.h"
#include "expr.h"
#include "stream.h"

namespace tarvek {

namespace {

// Case numbers are 8 bits and 0 means "unclaimed".
constexpr size_t kMaxArms = 255;

// The parsed input: the expression, then the arms in source order, which decides their case
// numbers. Both refer to tokens by index and range, so they mean something only together with the
// buffer they were parsed from.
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
      // The table fixes each byte's arm during expansion, before a guard's condition could be
      // known.
      if (arm.guard) return Error::stop("match_byte doesn't support guards");
      if (arm.has_attrs) return Error::stop("match_byte doesn't support attributes");
      input.arms.push_back(std::move(arm));
    }
    return input;
  }
};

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
  // The longest entry, `, Case::Case255`, is 15 characters, so 16 per entry avoids regrowth.
  paths.reserve(table.size() * 16);
  for (size_t b = 0; b < table.size(); ++b) {
    if (b > 0) paths += ", ";
    paths += "Case::Case";
    // An unclaimed byte is written as `Case::Case0`, which the enum does not declare, so arms that
    // leave a byte out do not compile.
    paths += std::to_string(table[b]);
  }
  out.open(Delimiter::Bracket);
  out.parse_text(paths);
  out.close();
  out.punct(';');
  return out;
}

}  // namespace

// Parses, then numbers the arms from 1 and builds variants, table and match arms in one pass
// before assembling the block. Stop errors are returned as errors, while other parse errors become
// a successful result that holds a compile error.
Result<TokenBuilder> expand_match_byte(const TokenBuffer& tokens) {
  Result<MatchByte> parsed = parse_all(tokens, MatchByte::parse);
  if (parsed.ok() && parsed.value().arms.size() > kMaxArms) {
    // Index 255 is the 256th arm, whose number would wrap to 0, the unclaimed mark. `extra` refers
    // into `parsed`, so its span has to be read before the assignment replaces that value.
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
  // The braces zero every entry, which marks it unclaimed.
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
  // The `let` comes ahead of the match so that arm bodies can use the name. The expression is then
  // copied here and not into the index, which keeps it evaluated once.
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
