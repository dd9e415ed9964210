/*
 * Runs one of two macro expansions over a lexed snippet and turns the answer into a line of text.
 * run_macro lexes first and returns early on bad input; describe then tells a stop, a compile
 * error and an ordinary expansion apart, in that order. Positions are looked up in the same Lexed
 * that made the input, because its span handles index its own table.
 */
#include "expand.h"

#include "../expansion.h"

namespace tarvek::testing {

namespace {

bool is_compile_error(const TokenBuilder& out) {
  const auto& ops = out.ops();
  auto text = [&](size_t i) {
    return std::string_view(out.text()).substr(ops[i].text_offset, ops[i].text_len);
  };
  // The size test comes first, since it makes the fixed indexes after it valid.
  return ops.size() == 10 && ops[2].kind == TV_OP_IDENT && text(2) == "core" &&
         ops[5].kind == TV_OP_IDENT && text(5) == "compile_error" && ops[8].kind == TV_OP_STRING;
}

}  // namespace

std::string describe(const Result<TokenBuilder>& answer, const Lexed& input) {
  if (!answer.ok()) {
    return "stop: " + answer.error().message;
  }
  const TokenBuilder& out = answer.value();
  if (is_compile_error(out)) {
    const tv_out_op& message = out.ops()[8];
    const tv_out_op& start = out.ops()[0];
    return "error: " + out.text().substr(message.text_offset, message.text_len) + " @ " +
           input.where(Span(start.span_first, start.span_last));
  }
  return print_ops(out, input);
}

std::string run_macro(Macro macro, std::string_view source) {
  Lexed input(source);
  if (!input.ok()) return "lex error: " + input.error();
  Result<TokenBuilder> answer =
      macro == Macro::MaxLen ? expand_max_len(input.buffer()) : expand_match_byte(input.buffer());
  return describe(answer, input);
}

}  // namespace tarvek::testing
