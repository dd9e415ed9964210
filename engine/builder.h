// The token builder: an output token stream as a flat list of operations for the shim.
#ifndef TARVEK_ENGINE_BUILDER_H_
#define TARVEK_ENGINE_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "abi.h"
#include "span.h"
#include "token.h"

namespace tarvek {

class TokenBuilder {
 public:
  // Out of line (builder.cc): an expansion passes builders around whole, and inlined, their
  // moves and destruction were a sixth of match_byte's code.
  TokenBuilder();
  TokenBuilder(const TokenBuilder& other);
  TokenBuilder(TokenBuilder&& other) noexcept;
  TokenBuilder& operator=(const TokenBuilder& other);
  TokenBuilder& operator=(TokenBuilder&& other) noexcept;
  ~TokenBuilder();

  // A copy of the input tree at `index`: the same token with the same span.
  void copy_tree(uint32_t index);
  // Copies of the trees in `range`, as they were read.
  void copy_range(const TokenBuffer& input, TokenRange range);

  void ident(std::string_view text, Span span = Span());
  void punct(char c, Spacing spacing = Spacing::Alone, Span span = Span());
  // A multi-character operator: every character joint but the last, which is alone.
  void op(std::string_view text, Span span = Span());
  // A literal given by its source text, such as `12isize`.
  void literal(std::string_view text, Span span = Span());
  // A string literal (no suffix) whose value is `value`.
  void string(std::string_view value, Span span = Span());
  // The tokens of a short source text, all with the call-site span. The shim lexes the text in
  // one step, which is far cheaper for the compiler than the same tokens one by one.
  void parse_text(std::string_view source);
  // A group: `open`, its contents, `close`. The span covers the delimiters and the whole group.
  // `close` ends the innermost group opened; with none open it writes nothing.
  void open(Delimiter delimiter, Span span = Span());
  void close();

  // Appends another builder's operations flat.
  void append(const TokenBuilder& other);

  const std::vector<tv_out_op>& ops() const { return ops_; }
  const std::string& text() const { return text_; }

 private:
  void push(uint8_t kind, Span span, std::string_view text);

  std::vector<tv_out_op> ops_;
  std::string text_;
  std::vector<size_t> open_groups_;  // indices of the OPEN ops not yet closed
};

}  // namespace tarvek

#endif  // TARVEK_ENGINE_BUILDER_H_
