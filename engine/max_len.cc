// `_tarvek_internal_max_len!`: a run of string literals and `_` with no separators, none holding
// an ASCII upper-case letter; expands to `pub(super) const MAX_LENGTH: usize = Nusize;` where N is
// the greatest value length in bytes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "expansion.h"
#include "literal.h"
#include "stream.h"

namespace tarvek {

namespace {

struct Input {
  uint64_t max_length = 0;

  static Result<Input> parse(ParseStream& s) {
    Input input;
    while (!s.is_empty()) {
      const Token& next = s.peek_token();
      if (next.is_ident("_") || next.is_punct('_')) {
        s.advance_token();
        continue;
      }
      if (next.kind != TokenKind::Literal || classify_literal(next.text).kind != LitKind::Str) {
        return Error::at(s.span_here(), "expected string literal");
      }
      const SpanHandle span = next.span;
      std::optional<std::string> value = string_value(next.text);
      if (!value) return Error::at(span, "invalid string literal");
      s.advance_token();
      if (std::any_of(value->begin(), value->end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return Error::at(span, "must be ASCII-lowercase");
      }
      input.max_length = std::max<uint64_t>(input.max_length, value->size());
    }
    return input;
  }
};

}  // namespace

Result<TokenBuilder> expand_max_len(const TokenBuffer& tokens) {
  Result<Input> input = parse_all(tokens, Input::parse);
  TokenBuilder out;
  if (!input.ok()) {
    if (input.error().is_stop()) return std::move(input).error();
    append_compile_error(out, input.error());
    return out;
  }
  out.ident("pub");
  out.open(Delimiter::Parenthesis);
  out.ident("super");
  out.close();
  out.ident("const");
  out.ident("MAX_LENGTH");
  out.punct(':');
  out.ident("usize");
  out.punct('=');
  out.literal(std::to_string(input.value().max_length) + "usize");
  out.punct(';');
  return out;
}

}  // namespace tarvek
