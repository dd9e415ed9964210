// The C interface: records in, one result out. Every exception stops here.
#include "abi.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "expansion.h"
#include "token.h"

// src/lib.rs restates the records and asserts the same figures, so drift fails both builds.
static_assert(sizeof(tv_in_token) == 24 && alignof(tv_in_token) == 4, "tv_in_token size");
static_assert(offsetof(tv_in_token, kind) == 0, "tv_in_token.kind");
static_assert(offsetof(tv_in_token, delimiter) == 1, "tv_in_token.delimiter");
static_assert(offsetof(tv_in_token, spacing) == 2, "tv_in_token.spacing");
static_assert(offsetof(tv_in_token, reserved) == 3, "tv_in_token.reserved");
static_assert(offsetof(tv_in_token, text_offset) == 4, "tv_in_token.text_offset");
static_assert(offsetof(tv_in_token, text_len) == 8, "tv_in_token.text_len");
static_assert(offsetof(tv_in_token, span) == 12, "tv_in_token.span");
static_assert(offsetof(tv_in_token, open_span) == 16, "tv_in_token.open_span");
static_assert(offsetof(tv_in_token, close_span) == 20, "tv_in_token.close_span");
static_assert(sizeof(tv_out_op) == 24 && alignof(tv_out_op) == 4, "tv_out_op size");
static_assert(offsetof(tv_out_op, kind) == 0, "tv_out_op.kind");
static_assert(offsetof(tv_out_op, delimiter) == 1, "tv_out_op.delimiter");
static_assert(offsetof(tv_out_op, spacing) == 2, "tv_out_op.spacing");
static_assert(offsetof(tv_out_op, reserved) == 3, "tv_out_op.reserved");
static_assert(offsetof(tv_out_op, tree) == 4, "tv_out_op.tree");
static_assert(offsetof(tv_out_op, span_first) == 8, "tv_out_op.span_first");
static_assert(offsetof(tv_out_op, span_last) == 12, "tv_out_op.span_last");
static_assert(offsetof(tv_out_op, text_offset) == 16, "tv_out_op.text_offset");
static_assert(offsetof(tv_out_op, text_len) == 20, "tv_out_op.text_len");

// Owns both buffers; the pointers that the accessors hand out point into them and die with the
// result. The status starts as an expansion, and `stop` overrides it.
struct tv_result {
  uint32_t status = TV_STATUS_EXPANSION;
  std::vector<tv_out_op> ops;
  std::string text;
};

namespace {

std::unique_ptr<tv_result> stop(std::string message) {
  auto result = std::make_unique<tv_result>();
  result->status = TV_STATUS_STOP;
  result->text = std::move(message);
  return result;
}

// The records are checked before the macro id, so malformed records with an unknown id report the
// records.
std::unique_ptr<tv_result> expand(uint32_t macro_id, const tv_in_token* tokens, size_t count,
                                  const char* text, size_t text_len) {
  std::string_view all_text =
      text == nullptr ? std::string_view() : std::string_view(text, text_len);
  std::optional<tarvek::TokenBuffer> buffer =
      tarvek::TokenBuffer::from_records(tokens, count, all_text);
  if (!buffer) return stop("internal error: malformed token records");
  // An unknown id becomes an error Result too, so the one check below turns both kinds of failure
  // into a stop.
  tarvek::Result<tarvek::TokenBuilder> out =
      macro_id == TV_MACRO_MAX_LEN      ? tarvek::expand_max_len(*buffer)
      : macro_id == TV_MACRO_MATCH_BYTE ? tarvek::expand_match_byte(*buffer)
                                        : tarvek::Result<tarvek::TokenBuilder>(
                                              tarvek::Error::stop("internal error: unknown macro"));
  if (!out.ok()) return stop(std::move(out).error().message);
  auto result = std::make_unique<tv_result>();
  result->ops = out.value().ops();
  result->text = out.value().text();
  // TokenBuilder::push narrows offsets and lengths to 32 bits without a check. The text only
  // grows, so a final size under the limit shows that no earlier offset was cut.
  if (result->ops.size() >= UINT32_MAX || result->text.size() >= UINT32_MAX) {
    return stop("internal error: expansion too large");
  }
  return result;
}

}  // namespace

extern "C" {

uint32_t tv_abi_version() {
  return TV_ABI_VERSION;
}

// The caller owns the returned result and must give it to tv_result_free.
tv_result* tv_expand(uint32_t macro_id, const tv_in_token* tokens, size_t count, const char* text,
                     size_t text_len) {
  try {
    return expand(macro_id, tokens, count, text, text_len).release();
  } catch (const std::bad_alloc&) {
    // Building the stop allocates as well and can throw again; null is then the only answer left.
    try {
      return stop("internal error: out of memory").release();
    } catch (...) {
      return nullptr;
    }
  } catch (...) {
    try {
      return stop("internal error: unexpected failure").release();
    } catch (...) {
      return nullptr;
    }
  }
}

uint32_t tv_result_status(const tv_result* result) {
  return result->status;
}

// With no operations the pointer may be null, so go by the count.
const tv_out_op* tv_result_ops(const tv_result* result, size_t* count) {
  *count = result->ops.size();
  return result->ops.data();
}

const char* tv_result_text(const tv_result* result, size_t* len) {
  *len = result->text.size();
  return result->text.data();
}

void tv_result_free(tv_result* result) {
  std::unique_ptr<tv_result> owned(result);
}

}  // extern "C"
