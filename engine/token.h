// Token trees of one macro call, flattened.
//
// The buffer holds the call's tokens in source order: a group is an Open entry, its contents and a
// Close entry, and each of the two knows the index of the other, so stepping over a group is O(1).
// An End entry closes the buffer. Text is a view into the caller's text buffer, which outlives the
// TokenBuffer. Entry indices are the shim's record indices, so an index names an input tree that
// the output can copy.
#ifndef TARVEK_ENGINE_TOKEN_H_
#define TARVEK_ENGINE_TOKEN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "abi.h"
#include "span.h"

namespace tarvek {

enum class TokenKind : uint8_t { Ident, Punct, Literal, Open, Close, End };
enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Alone, Joint };

struct Token {
  TokenKind kind = TokenKind::End;
  Delimiter delimiter = Delimiter::None;  // Open and Close
  Spacing spacing = Spacing::Alone;       // Punct
  std::string_view text;                  // Ident, Literal; Punct: its one character
  SpanHandle span = kCallSite;            // Open: the whole group; Close: the closing delimiter
  SpanHandle open_span = kCallSite;       // Open only
  SpanHandle close_span = kCallSite;      // Open only
  uint32_t partner = 0;                   // Open: index of its Close; Close: index of its Open

  bool is_ident(std::string_view t) const { return kind == TokenKind::Ident && text == t; }
  bool is_punct(char c) const {
    return kind == TokenKind::Punct && text.size() == 1 && text[0] == c;
  }
  bool is_open(Delimiter d) const { return kind == TokenKind::Open && delimiter == d; }
  bool joint() const { return spacing == Spacing::Joint; }
};

// Half-open range of entry indices [begin, end) holding whole sibling trees.
struct TokenRange {
  uint32_t begin = 0;
  uint32_t end = 0;
  bool empty() const { return begin >= end; }
};

class TokenBuffer {
 public:
  // Builds the buffer from the shim's records. Returns nothing when the records are malformed
  // (unbalanced groups, bad kinds, text out of bounds).
  static std::optional<TokenBuffer> from_records(const tv_in_token* records, size_t count,
                                                 std::string_view text);

  const Token& operator[](uint32_t i) const { return tokens_[i]; }
  // Number of entries before the End sentinel.
  uint32_t size() const { return static_cast<uint32_t>(tokens_.size() - 1); }

  // Index just past the tree that starts at `i` (past the Close for a group).
  uint32_t tree_end(uint32_t i) const {
    return tokens_[i].kind == TokenKind::Open ? tokens_[i].partner + 1 : i + 1;
  }
  // Span of the tree that starts at `i`: a group's whole span.
  SpanHandle tree_span(uint32_t i) const { return tokens_[i].span; }
  // Span where an error about the tree at `i` sits: a group's opening delimiter.
  SpanHandle error_span(uint32_t i) const {
    return tokens_[i].kind == TokenKind::Open ? tokens_[i].open_span : tokens_[i].span;
  }
  // First tree's span joined with the last tree's; the call site for an empty range.
  Span range_span(TokenRange r) const;

 private:
  std::vector<Token> tokens_;  // ends with the End sentinel
};

}  // namespace tarvek

#endif  // TARVEK_ENGINE_TOKEN_H_
