#include "stream.h"

#include <algorithm>

namespace tarvek {

namespace {

const char* leftover_message(Delimiter innermost) {
  switch (innermost) {
    case Delimiter::Parenthesis:
      return "unexpected token, expected `)`";
    case Delimiter::Brace:
      return "unexpected token, expected `}`";
    case Delimiter::Bracket:
      return "unexpected token, expected `]`";
    case Delimiter::None:
      return "unexpected token";
  }
  return "unexpected token";
}

}  // namespace

ParseStream::ParseStream(const TokenBuffer& buffer, ParseState& state)
    : ParseStream(buffer, state, 0, buffer.size(), kCallSite, Delimiter::None, true) {}

ParseStream::ParseStream(const TokenBuffer& buffer, ParseState& state, uint32_t pos, uint32_t end,
                         SpanHandle end_span, Delimiter scope, bool record)
    : buffer_(&buffer),
      state_(&state),
      pos_(pos),
      end_(end),
      end_span_(end_span),
      scope_(scope),
      record_(record) {}

void ParseStream::skip_closed_invisible() {
  // Only the Close entries of invisible groups entered by a token-level read can stand before the
  // scope's end.
  while (pos_ < end_ && (*buffer_)[pos_].kind == TokenKind::Close)
    ++pos_;
}

uint32_t ParseStream::first_token(uint32_t i) const {
  const TokenBuffer& b = *buffer_;
  while (i < end_ && (b[i].kind == TokenKind::Close || b[i].is_open(Delimiter::None)))
    ++i;
  return std::min(i, end_);
}

uint32_t ParseStream::skip_empty(uint32_t i) const {
  const TokenBuffer& b = *buffer_;
  while (i < end_) {
    if (b[i].kind == TokenKind::Close) {
      ++i;
    } else if (b[i].is_open(Delimiter::None) && first_token(i + 1) > b[i].partner) {
      i = b.tree_end(i);
    } else {
      break;
    }
  }
  return std::min(i, end_);
}

uint32_t ParseStream::peek_tree_from(uint32_t i, uint32_t n) const {
  const TokenBuffer& b = *buffer_;
  i = skip_empty(i);
  for (; n > 0 && i < end_; --n)
    i = skip_empty(b.tree_end(i));
  return i < end_ ? i : b.size();
}

bool ParseStream::peek_tree_op(std::string_view op) const {
  const TokenBuffer& b = *buffer_;
  uint32_t i = peek_tree_index();
  for (size_t k = 0; k < op.size(); ++k, ++i) {
    if (i >= end_ || !b[i].is_punct(op[k])) return false;
    if (k + 1 < op.size() && !b[i].joint()) return false;
  }
  return true;
}

uint32_t ParseStream::peek_token_from(uint32_t i, uint32_t n) const {
  const TokenBuffer& b = *buffer_;
  for (i = first_token(i); i < end_; i = first_token(b.tree_end(i))) {
    if (n == 0) return i;
    --n;
  }
  return b.size();
}

bool ParseStream::peek_op(std::string_view op) const {
  for (uint32_t k = 0; k < op.size(); ++k) {
    const Token& t = peek_token(k);
    if (!t.is_punct(op[k])) return false;
    if (k + 1 < op.size() && !t.joint()) return false;
  }
  return true;
}

bool ParseStream::peek_lifetime() const {
  const Token& quote = peek_token(0);
  return quote.is_punct('\'') && quote.joint() && peek_token(1).kind == TokenKind::Ident;
}

uint32_t ParseStream::step_past(uint32_t index) {
  if (index >= end_) {
    pos_ = end_;
    return index;
  }
  pos_ = buffer_->tree_end(index);
  skip_closed_invisible();
  return index;
}

uint32_t ParseStream::advance() {
  return step_past(pos_ < end_ && is_plain((*buffer_)[pos_]) ? pos_ : skip_empty(pos_));
}

uint32_t ParseStream::advance_token() {
  return step_past(peek_token_index());
}

uint32_t ParseStream::advance_op(std::string_view op) {
  const uint32_t first = peek_token_index();
  for (size_t k = 0; k < op.size(); ++k)
    advance_token();
  return first;
}

ParseStream ParseStream::enter_group(uint32_t open) {
  const TokenBuffer& b = *buffer_;
  const Token& g = b[open];
  ParseStream inner(b, *state_, open + 1, g.partner, g.close_span, g.delimiter, record_);
  pos_ = b.tree_end(open);
  skip_closed_invisible();
  return inner;
}

ParseStream ParseStream::fork() const {
  ParseStream copy = *this;
  copy.record_ = false;
  return copy;
}

void ParseStream::record_leftover() {
  if (!record_ || is_empty() || state_->leftover) return;
  // Look into invisible groups for the first real token; the innermost group holding it decides
  // the message. Empty invisible groups left over hold nothing.
  const TokenBuffer& b = *buffer_;
  const uint32_t i = first_token(pos_);
  if (i >= end_) return;
  // An invisible group holds the token when a Close follows it at its own level before the
  // scope ends: the group was entered by this walk or by a token read before the cursor.
  uint32_t j = i;
  while (j < end_ && b[j].kind != TokenKind::Close)
    j = b.tree_end(j);
  const Delimiter innermost = j < end_ ? Delimiter::None : scope_;
  state_->leftover = Error::at(b.error_span(i), leftover_message(innermost));
}

SpanHandle ParseStream::span_here() const {
  if (is_empty()) return end_span_;
  const uint32_t i = peek_token_index();
  // Only empty invisible groups left: point at the first of them.
  if (i >= end_) return (*buffer_)[pos_].span;
  return buffer_->error_span(i);
}

Error ParseStream::error_here(std::string_view message) const {
  if (is_empty()) {
    std::string text = "unexpected end of input, ";
    text.append(message);
    return Error::at(end_span_, std::move(text));
  }
  return Error::at(span_here(), std::string(message));
}

Error ParseStream::expected_here(std::string_view tok) const {
  std::string message = "expected `";
  message.append(tok);
  message.push_back('`');
  return error_here(message);
}

Error ParseStream::expected(std::string_view tok) const {
  std::string text = "expected `";
  text.append(tok);
  text.push_back('`');
  // For the whole input the end-of-input span is the call site; inside a group, its closing
  // delimiter.
  return Error::at(is_empty() ? end_span_ : span_here(), std::move(text));
}

Status finish_all(ParseStream& stream, ParseState& state) {
  if (state.leftover) return std::move(*state.leftover);
  // Empty invisible groups left at the end hold nothing.
  if (stream.first_token(stream.pos_) < stream.end_) {
    return Error::at(stream.span_here(), "unexpected token");
  }
  return Status();
}

}  // namespace tarvek
