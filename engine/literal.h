// Literal tokens: their kind, suffix and decoded values.
#ifndef TARVEK_ENGINE_LITERAL_H_
#define TARVEK_ENGINE_LITERAL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "token.h"

namespace tarvek {

enum class LitKind : uint8_t {
  Str,       // "..." and r#"..."#
  ByteStr,   // b"..." and br#"..."#
  CStr,      // c"..." and cr#"..."#
  Byte,      // b'.'
  Char,      // '.'
  Int,       // 1, 0x1f, 1u8, -1 (a negative literal in a pattern)
  Float,     // 1.0, 1e3, 1f32
  Bool,      // the identifiers `true` and `false`
  Verbatim,  // a literal token of no known kind
};

struct LitInfo {
  LitKind kind = LitKind::Verbatim;
  bool raw = false;         // r"..", br"..", cr".."
  std::string_view suffix;  // text after the closing quote or the digits; empty when none
};

// Kind and suffix of a literal token's text. `-` before a number is accepted (negative literal),
// and `true`/`false` are Bool.
LitInfo classify_literal(std::string_view text);
// Same for a token: a Literal, or the identifiers `true`/`false` (Bool); Verbatim otherwise.
LitInfo classify_token(const Token& token);

// Value of a string literal (plain or raw, any suffix): escapes resolved in a plain literal, the
// text as written in a raw one. Nothing when `text` is not a well-formed string literal.
std::optional<std::string> string_value(std::string_view text);

// Value of a byte literal b'.', suffix ignored. Nothing when `text` is not a well-formed byte
// literal.
std::optional<uint8_t> byte_value(std::string_view text);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_LITERAL_H_
