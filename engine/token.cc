/*
 * Turns the flat records of a macro call into a TokenBuffer in one checking pass, and joins the
 * spans of a range of trees. A stack of open groups pairs each Close with the latest Open, and the
 * two then store each other's index, which `range_span` uses to get from a group's end to its
 * start. A malformed record or an unbalanced group yields no buffer.
 */
#include "token.h"

namespace tarvek {

namespace {

bool valid_delimiter(uint8_t d) {
  return d <= TV_NONE;
}

}  // namespace

std::optional<TokenBuffer> TokenBuffer::from_records(const tv_in_token* records, size_t count,
                                                     std::string_view text) {
  // Indices are 32 bits; the End sentinel needs one more.
  if (count >= UINT32_MAX || (count > 0 && records == nullptr)) return std::nullopt;
  TokenBuffer buffer;
  buffer.tokens_.reserve(count + 1);
  std::vector<uint32_t> open;  // indices of the groups not yet closed
  for (size_t i = 0; i < count; ++i) {
    const tv_in_token& r = records[i];
    Token t;
    t.span = r.span;
    const auto index = static_cast<uint32_t>(i);
    switch (r.kind) {
      case TV_IDENT:
      case TV_PUNCT:
      case TV_LITERAL: {
        // Checking the offset first keeps the subtraction from wrapping. With 10 bytes of text,
        // offset 8 and length 4 fail because 4 > 2.
        if (r.text_offset > text.size() || r.text_len > text.size() - r.text_offset ||
            r.text_len == 0) {
          return std::nullopt;
        }
        t.text = text.substr(r.text_offset, r.text_len);
        t.kind = r.kind == TV_IDENT   ? TokenKind::Ident
                 : r.kind == TV_PUNCT ? TokenKind::Punct
                                      : TokenKind::Literal;
        if (t.kind == TokenKind::Punct) {
          if (t.text.size() != 1) return std::nullopt;
          t.spacing = r.spacing == TV_JOINT ? Spacing::Joint : Spacing::Alone;
        }
        break;
      }
      case TV_OPEN:
        if (!valid_delimiter(r.delimiter)) return std::nullopt;
        t.kind = TokenKind::Open;
        t.delimiter = static_cast<Delimiter>(r.delimiter);
        t.open_span = r.open_span;
        t.close_span = r.close_span;
        open.push_back(index);
        break;
      case TV_CLOSE: {
        if (open.empty()) return std::nullopt;
        Token& opener = buffer.tokens_[open.back()];
        if (r.delimiter != static_cast<uint8_t>(opener.delimiter)) return std::nullopt;
        t.kind = TokenKind::Close;
        t.delimiter = opener.delimiter;
        t.partner = open.back();
        opener.partner = index;
        open.pop_back();
        break;
      }
      default:
        return std::nullopt;
    }
    buffer.tokens_.push_back(t);
  }
  if (!open.empty()) return std::nullopt;
  Token end;
  end.kind = TokenKind::End;
  end.partner = static_cast<uint32_t>(count);
  buffer.tokens_.push_back(end);
  return buffer;
}

Span TokenBuffer::range_span(TokenRange r) const {
  // Returning here also keeps `end - 1` from wrapping at 0.
  if (r.empty()) return Span(kCallSite);
  uint32_t last = r.end - 1;
  // A Close has only the closing delimiter's span. For `f(a)` as [0, 4), entry 3 leads back to 1,
  // the Open that holds the whole group's span.
  if (tokens_[last].kind == TokenKind::Close) last = tokens_[last].partner;
  return Span(tree_span(r.begin), tree_span(last));
}

}  // namespace tarvek
