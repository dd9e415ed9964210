// Test-only lexer: Rust source text into the engine's token records, with line:column spans.
//
// It produces the same records the shim produces from the compiler's token trees (lifetimes as
// `'` joint + identifier, `x.0.1` as `x`, `.`, `0.1`, comments dropped, spacing joint when the next
// character is punctuation other than the quote of a lifetime or character literal or the slash of
// a comment), so engine tests can be written as source snippets. `⟦` and `⟧` (never Rust) open
// and close an invisible group.
#ifndef TARVEK_ENGINE_TESTING_LEXER_H_
#define TARVEK_ENGINE_TESTING_LEXER_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../abi.h"
#include "../builder.h"
#include "../span.h"
#include "../token.h"

namespace tarvek::testing {

struct SourcePos {
  uint32_t line = 0;    // 1-based; 0 for the call site
  uint32_t column = 0;  // 1-based, in characters
};

// A lexed snippet. Not movable: the buffer views into `text`.
class Lexed {
 public:
  // Lexes `source`. On a lexing error `ok()` is false and `error()` says why.
  explicit Lexed(std::string_view source);
  Lexed(const Lexed&) = delete;
  Lexed& operator=(const Lexed&) = delete;

  bool ok() const { return buffer_.has_value(); }
  const std::string& error() const { return error_; }
  const TokenBuffer& buffer() const { return *buffer_; }
  const std::vector<tv_in_token>& records() const { return records_; }
  const std::string& text() const { return text_; }

  // Where a span handle starts: "L:C", or "call site" for handle 0.
  std::string where(SpanHandle handle) const;
  // "L:C" for one handle, "L:C..L:C" for a joined span.
  std::string where(Span span) const;

 private:
  std::string text_;
  std::vector<tv_in_token> records_;
  std::vector<SourcePos> spans_;  // index = handle; spans_[0] is the call site
  std::optional<TokenBuffer> buffer_;
  std::string error_;
};

// Prints output operations back as source text: one space between tokens, none after a joint
// punctuation character or an opening delimiter and none before a closing one, so `=>` stays
// whole and a group prints as `(a , b)`. Invisible groups print as ⟦ ⟧. Copies are printed from
// `input` (a copied group whole); a string operation prints as an escaped string literal.
std::string print_ops(const TokenBuilder& out, const Lexed& input);

}  // namespace tarvek::testing

#endif  // TARVEK_ENGINE_TESTING_LEXER_H_
