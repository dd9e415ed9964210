#include "builder.h"

#include <cassert>
#include <cstdint>

namespace tarvek {

TokenBuilder::TokenBuilder() = default;
TokenBuilder::TokenBuilder(const TokenBuilder& other) = default;
TokenBuilder::TokenBuilder(TokenBuilder&& other) noexcept = default;
TokenBuilder& TokenBuilder::operator=(const TokenBuilder& other) = default;
TokenBuilder& TokenBuilder::operator=(TokenBuilder&& other) noexcept = default;
TokenBuilder::~TokenBuilder() = default;

void TokenBuilder::push(uint8_t kind, Span span, std::string_view text) {
  tv_out_op op{};
  op.kind = kind;
  op.span_first = span.first;
  op.span_last = span.last;
  // The interface's offsets are 32 bits. Generated text is a few bytes per token, far from the
  // limit; were it ever reached, the op gets no text rather than an offset that wrapped.
  const bool fits = text_.size() + text.size() <= UINT32_MAX;
  assert(fits);
  if (fits) {
    op.text_offset = static_cast<uint32_t>(text_.size());
    op.text_len = static_cast<uint32_t>(text.size());
    text_.append(text);
  }
  ops_.push_back(op);
}

void TokenBuilder::copy_tree(uint32_t index) {
  push(TV_OP_COPY, Span(), {});
  ops_.back().tree = index;
}

void TokenBuilder::copy_range(const TokenBuffer& input, TokenRange range) {
  // A range normally holds whole sibling trees, each copied in one step. A range that begins or
  // ends inside an invisible group is rebuilt around the copies of its leaves.
  uint32_t depth = 0;
  for (uint32_t i = range.begin; i < range.end;) {
    const Token& t = input[i];
    // A group is copied whole only if its closer is in the range too. For a group at 3 to 9 and
    // the range 3 to 6, end excluded, the output is an open, copies of 4 and 5, and a close.
    if (t.kind == TokenKind::Open && t.partner < range.end) {
      copy_tree(i);
      i = t.partner + 1;
      continue;
    }
    if (t.kind == TokenKind::Open) {
      open(t.delimiter, Span(t.span));
      ++depth;
    } else if (t.kind == TokenKind::Close) {
      // A closer whose opener lies before the range adds nothing.
      if (depth > 0) {
        close();
        --depth;
      }
    } else {
      copy_tree(i);
    }
    ++i;
  }
  for (; depth > 0; --depth)
    close();
}

void TokenBuilder::ident(std::string_view text, Span span) {
  push(TV_OP_IDENT, span, text);
}

void TokenBuilder::punct(char c, Spacing spacing, Span span) {
  push(TV_OP_PUNCT, span, std::string_view(&c, 1));
  ops_.back().spacing = spacing == Spacing::Joint ? TV_JOINT : TV_ALONE;
}

void TokenBuilder::op(std::string_view text, Span span) {
  for (size_t i = 0; i < text.size(); ++i) {
    // `=>` becomes a joint `=` and a lone `>`, both with the same span.
    punct(text[i], i + 1 < text.size() ? Spacing::Joint : Spacing::Alone, span);
  }
}

void TokenBuilder::literal(std::string_view text, Span span) {
  push(TV_OP_LITERAL, span, text);
}

void TokenBuilder::string(std::string_view value, Span span) {
  push(TV_OP_STRING, span, value);
}

void TokenBuilder::parse_text(std::string_view source) {
  push(TV_OP_PARSE, Span(), source);
}

void TokenBuilder::open(Delimiter delimiter, Span span) {
  push(TV_OP_OPEN, span, {});
  // Relies on Delimiter being numbered like the TV_PAREN to TV_NONE constants.
  ops_.back().delimiter = static_cast<uint8_t>(delimiter);
  open_groups_.push_back(ops_.size() - 1);
}

void TokenBuilder::close() {
  // Every caller closes what it opened; a stray close would reach the shim as a group it never
  // opened, so it is dropped here.
  assert(!open_groups_.empty());
  if (open_groups_.empty()) return;
  const tv_out_op opener = ops_[open_groups_.back()];  // a copy: push may reallocate
  open_groups_.pop_back();
  push(TV_OP_CLOSE, Span(opener.span_first, opener.span_last), {});
  ops_.back().delimiter = opener.delimiter;
}

void TokenBuilder::append(const TokenBuilder& other) {
  // Offsets stay 32 bits, as in `push`.
  const bool fits = text_.size() + other.text_.size() <= UINT32_MAX;
  assert(fits);
  if (!fits) return;
  const auto shift = static_cast<uint32_t>(text_.size());
  text_.append(other.text_);
  ops_.reserve(ops_.size() + other.ops_.size());
  for (tv_out_op op : other.ops_) {
    op.text_offset += shift;
    ops_.push_back(op);
  }
}

}  // namespace tarvek
