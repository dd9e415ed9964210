// Test helpers for the expression, arm and statement grammars: node shapes printed as the source
// text they were read from.
#ifndef TARVEK_ENGINE_TESTING_GRAMMAR_H_
#define TARVEK_ENGINE_TESTING_GRAMMAR_H_

#include <cstdlib>
#include <string>
#include <string_view>

#include "../error.h"
#include "../syntax.h"
#include "../token.h"
#include "lexer.h"

namespace tarvek::grammar_test {

// The switch has no default, so a compiler that warns on unhandled enumerators points here when
// ExprKind grows; `?` is left for a value outside the enum.
inline const char* kind_name(ExprKind kind) {
  switch (kind) {
    case ExprKind::Array:
      return "Array";
    case ExprKind::Assign:
      return "Assign";
    case ExprKind::Async:
      return "Async";
    case ExprKind::Await:
      return "Await";
    case ExprKind::Binary:
      return "Binary";
    case ExprKind::Block:
      return "Block";
    case ExprKind::Break:
      return "Break";
    case ExprKind::Call:
      return "Call";
    case ExprKind::Cast:
      return "Cast";
    case ExprKind::Closure:
      return "Closure";
    case ExprKind::Const:
      return "Const";
    case ExprKind::Continue:
      return "Continue";
    case ExprKind::Field:
      return "Field";
    case ExprKind::ForLoop:
      return "ForLoop";
    case ExprKind::Group:
      return "Group";
    case ExprKind::If:
      return "If";
    case ExprKind::Index:
      return "Index";
    case ExprKind::Infer:
      return "Infer";
    case ExprKind::Let:
      return "Let";
    case ExprKind::Lit:
      return "Lit";
    case ExprKind::Loop:
      return "Loop";
    case ExprKind::Macro:
      return "Macro";
    case ExprKind::Match:
      return "Match";
    case ExprKind::MethodCall:
      return "MethodCall";
    case ExprKind::Paren:
      return "Paren";
    case ExprKind::Path:
      return "Path";
    case ExprKind::Range:
      return "Range";
    case ExprKind::Reference:
      return "Reference";
    case ExprKind::Repeat:
      return "Repeat";
    case ExprKind::Return:
      return "Return";
    case ExprKind::Struct:
      return "Struct";
    case ExprKind::Try:
      return "Try";
    case ExprKind::TryBlock:
      return "TryBlock";
    case ExprKind::Tuple:
      return "Tuple";
    case ExprKind::Unary:
      return "Unary";
    case ExprKind::Unsafe:
      return "Unsafe";
    case ExprKind::While:
      return "While";
    case ExprKind::Yield:
      return "Yield";
  }
  return "?";
}

// Byte offset of line:column (1-based, column in characters) in `source`.
inline size_t offset_of(std::string_view source, std::string_view where) {
  // Text without numbers, such as `call site`, has no colon: find gives npos, npos + 1 wraps to 0,
  // both parts parse as 0 and the result is offset 0.
  const size_t colon = where.find(':');
  const long line = std::strtol(std::string(where.substr(0, colon)).c_str(), nullptr, 10);
  const long column = std::strtol(std::string(where.substr(colon + 1)).c_str(), nullptr, 10);
  size_t i = 0;
  // Stops just past the newline that ends the line before: for `2:3` in `ab\ncdef` i becomes 3,
  // and two column steps then give 5.
  for (long l = 1; l < line && i < source.size(); ++i) {
    if (source[i] == '\n') ++l;
  }
  for (long c = 1; c < column && i < source.size(); ++c) {
    ++i;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are passed without counting a
    // column.
    while (i < source.size() && (static_cast<unsigned char>(source[i]) & 0xC0) == 0x80)
      ++i;
  }
  return i;
}

// Offset just past `chars` characters from `at`.
inline size_t skip_chars(std::string_view source, size_t at, size_t chars) {
  for (; chars > 0 && at < source.size(); --chars) {
    ++at;
    while (at < source.size() && (static_cast<unsigned char>(source[at]) & 0xC0) == 0x80)
      ++at;
  }
  return at;
}

// The source text of the trees in `r`, as written.
inline std::string source_of(const testing::Lexed& lx, std::string_view source, TokenRange r) {
  // Must come before the reads below: an empty range has no first token, and r.end - 1 would fall
  // outside it.
  if (r.empty()) return "";
  const TokenBuffer& b = lx.buffer();
  const Token& first = b[r.begin];
  // An opening token is located by open_span, the position of its delimiter; other tokens are
  // located by span.
  const size_t start =
      offset_of(source, lx.where(first.kind == TokenKind::Open ? first.open_span : first.span));
  // The range counts tokens, not trees, so when the last tree is a group this is its closing
  // delimiter.
  const Token& last = b[r.end - 1];
  const size_t at = offset_of(source, lx.where(last.span));
  // A closer is measured as one character, since `⟧` takes three bytes; a text token is measured
  // in bytes, as size() gives them. For `f(a)` the closer is at offset 3, the end is 4 and the
  // whole text comes back.
  const size_t chars = last.kind == TokenKind::Close ? 1 : std::string_view(last.text).size();
  const size_t end = last.kind == TokenKind::Close ? skip_chars(source, at, 1) : at + chars;
  return std::string(source.substr(start, end - start));
}

// "Kind(source)": `#` before the kind when the expression has attributes, `=lit` after a literal.
inline std::string shape(const testing::Lexed& lx, std::string_view source, const Expr& e) {
  std::string out = e.has_attrs ? "#" : "";
  out += kind_name(e.kind);
  out += "(" + source_of(lx, source, e.range) + ")";
  // lit is read for literals alone, because its default kNoToken is no index. The literal `1`
  // prints as `Lit(1)=1`.
  if (e.kind == ExprKind::Lit) out += "=" + std::string(lx.buffer()[e.lit].text);
  return out;
}

inline std::string describe(const testing::Lexed& lx, const Error& e) {
  return e.message + " @ " + lx.where(e.start);
}

// `piece` written `n` times, for inputs nested or repeated past the parser's limits.
inline std::string repeat(std::string_view piece, size_t n) {
  std::string out;
  // Reserves the full size up front, as the inputs can be long; n = 0 gives an empty string.
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i)
    out.append(piece);
  return out;
}

}  // namespace tarvek::grammar_test

#endif  // TARVEK_ENGINE_TESTING_GRAMMAR_H_
