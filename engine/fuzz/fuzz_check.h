// What every fuzz target checks about one answer of the C interface, beyond "no crash": the
// shim rebuilds the operations without further checks and panics on any of these faults.
#ifndef TARVEK_ENGINE_FUZZ_FUZZ_CHECK_H_
#define TARVEK_ENGINE_FUZZ_FUZZ_CHECK_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "../abi.h"
#include "../testing/lexer.h"

namespace tarvek::fuzz {

// Aborting is what makes the fuzzer record the input as a crash. `[[noreturn]]` lets the callers
// go on as if the condition held, for example using the result after the null check. Faults not
// tied to one operation pass 0 or the count.
[[noreturn]] inline void fail(const char* what, size_t op) {
  std::fprintf(stderr, "fuzz check failed: %s (op %zu)\n", what, op);
  std::abort();
}

inline bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The length comes from the high bits of the first byte: 0xC3 shifted right by 5 is 6, so two
    // bytes. A continuation byte such as 0x80 matches no form and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The bound is tested before the loop reads ahead, so a three-byte form cut off after two
    // bytes is refused and not read past the end.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// The characters proc_macro::Punct::new accepts.
inline bool punct_char(char c) {
  return c != '\0' && std::string_view("=<>!~+-*/%^&|@.,;:#$?'").find(c) != std::string_view::npos;
}

inline bool ident_text(std::string_view s) {
  // The raw prefix goes first, so the later tests see the bare name: `r#` alone is empty and
  // `r#1a` starts with a digit, and both are refused.
  if (s.substr(0, 2) == "r#") s.remove_prefix(2);
  if (s.empty()) return false;
  const auto first = static_cast<unsigned char>(s[0]);
  if (first >= '0' && first <= '9') return false;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up are accepted without looking at which character they form.
    const bool ok = c >= 0x80 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// Holds plain numbers only, so it stays valid after the C result is freed. `ops` is 0 for a stop.
struct Result {
  uint32_t status;
  size_t ops;
};

// Expands `records` through tv_expand and checks the answer; aborts on a fault.
inline Result expand_and_check(uint32_t macro_id, const std::vector<tv_in_token>& records,
                               std::string_view text) {
  // The highest span in the input bounds the spans of the answer. Starting from 0 means span 0
  // passes even when there are no records.
  uint32_t max_span = 0;
  for (const tv_in_token& r : records) {
    for (uint32_t s : {r.span, r.open_span, r.close_span})
      max_span = s > max_span ? s : max_span;
  }
  struct Free {
    void operator()(tv_result* r) const { tv_result_free(r); }
  };
  std::unique_ptr<tv_result, Free> result(
      tv_expand(macro_id, records.data(), records.size(), text.data(), text.size()));
  if (!result) fail("no result", 0);

  size_t text_len = 0;
  const char* out_text = tv_result_text(result.get(), &text_len);
  const std::string_view all(out_text, text_len);
  if (!valid_utf8(all)) fail("result text is not UTF-8", 0);
  const uint32_t status = tv_result_status(result.get());
  if (status == TV_STATUS_STOP) {
    if (all.empty()) fail("stop without a message", 0);
    return {status, 0};
  }
  if (status != TV_STATUS_EXPANSION) fail("unknown status", 0);

  size_t count = 0;
  const tv_out_op* ops = tv_result_ops(result.get(), &count);
  size_t depth = 0;
  for (size_t i = 0; i < count; ++i) {
    const tv_out_op& op = ops[i];
    if (op.span_first > max_span || op.span_last > max_span) fail("unknown span", i);
    // Must come before `substr`, which throws when the offset lies past the end.
    if (static_cast<size_t>(op.text_offset) + op.text_len > all.size())
      fail("text out of range", i);
    const std::string_view t = all.substr(op.text_offset, op.text_len);
    switch (op.kind) {
      case TV_OP_COPY:
        // A copied tree is named by the record it starts at, so the index of a closing record is
        // refused.
        if (op.tree >= records.size() || records[op.tree].kind == TV_CLOSE) fail("bad copy", i);
        break;
      case TV_OP_IDENT:
        if (!ident_text(t)) fail("bad identifier", i);
        break;
      case TV_OP_PUNCT:
        // The size test comes first so that `t[0]` is not read from empty text.
        if (t.size() != 1 || !punct_char(t[0]) || op.spacing > TV_JOINT) fail("bad punct", i);
        break;
      case TV_OP_LITERAL:
        if (t.empty()) fail("empty literal", i);
        break;
      case TV_OP_STRING:
        break;
      case TV_OP_PARSE:
        // The shim hands this text to the compiler's lexer, which must accept it.
        if (t.empty() || !testing::Lexed(t).ok()) fail("text that does not lex", i);
        break;
      case TV_OP_OPEN:
        if (op.delimiter > TV_NONE) fail("bad delimiter", i);
        ++depth;
        break;
      case TV_OP_CLOSE:
        // `depth` is unsigned, so a close at zero must be caught before the decrement wraps it.
        if (depth == 0) fail("close without open", i);
        --depth;
        break;
      default:
        fail("unknown operation", i);
    }
  }
  if (depth != 0) fail("group left open", count);
  return {status, count};
}

}  // namespace tarvek::fuzz

#endif  // TARVEK_ENGINE_FUZZ_FUZZ_CHECK_H_
