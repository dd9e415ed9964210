/*
 * Drives the engine through its C functions alone, with records from the test lexer or built by
 * hand. Results are held in a smart pointer that returns them through tv_result_free, so a failed
 * assertion leaks nothing. The tests cover one good expansion and the two internal stops that a
 * caller can provoke with bad arguments.
 */
#include "abi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/lexer.h"

namespace tarvek {
namespace {

struct ResultDeleter {
  void operator()(tv_result* r) const { tv_result_free(r); }
};
using ResultPtr = std::unique_ptr<tv_result, ResultDeleter>;

ResultPtr expand(uint32_t macro, const std::vector<tv_in_token>& records, const std::string& text) {
  return ResultPtr(tv_expand(macro, records.data(), records.size(), text.data(), text.size()));
}

std::string stop_text(const tv_result* r) {
  size_t len = 0;
  const char* text = tv_result_text(r, &len);
  return std::string(text, len);
}

TEST(Abi, ExpandsMaxLen) {
  testing::Lexed lx(R"("abc" _)");
  ASSERT_TRUE(lx.ok());
  ResultPtr r = expand(TV_MACRO_MAX_LEN, lx.records(), lx.text());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(tv_result_status(r.get()), uint32_t{TV_STATUS_EXPANSION});
  size_t count = 0;
  const tv_out_op* ops = tv_result_ops(r.get(), &count);
  // An ASSERT, because the lines below index into the operations.
  ASSERT_EQ(count, 11u);  // nine trees; the parenthesis group is an open and a close
  EXPECT_EQ(ops[0].kind, TV_OP_IDENT);
  EXPECT_EQ(ops[1].kind, TV_OP_OPEN);
  EXPECT_EQ(ops[1].delimiter, TV_PAREN);
}

TEST(Abi, MalformedRecordsStop) {
  std::string text = "x";
  tv_in_token open{};
  open.kind = TV_OPEN;
  tv_in_token bad_text{};
  bad_text.kind = TV_IDENT;
  bad_text.text_offset = 0;
  bad_text.text_len = 2;
  tv_in_token bad_kind{};
  bad_kind.kind = 9;
  tv_in_token close_paren{};
  close_paren.kind = TV_CLOSE;
  tv_in_token close_brace = close_paren;
  close_brace.delimiter = TV_BRACE;
  // Each list breaks one rule: a group never closed, a closer without an opener, two bytes of text
  // in a one-byte buffer, an unknown kind, and a parenthesis closed by a brace.
  const std::vector<tv_in_token> inputs[] = {
      {open}, {close_paren}, {bad_text}, {bad_kind}, {open, close_brace},
  };
  for (const auto& records : inputs) {
    ResultPtr r = expand(TV_MACRO_MAX_LEN, records, text);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(tv_result_status(r.get()), uint32_t{TV_STATUS_STOP});
    EXPECT_EQ(stop_text(r.get()), "internal error: malformed token records");
  }
}

TEST(Abi, UnknownMacroStops) {
  // An empty record list is well formed, so the call gets as far as the macro id.
  ResultPtr r = expand(7, {}, "");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(tv_result_status(r.get()), uint32_t{TV_STATUS_STOP});
  EXPECT_EQ(stop_text(r.get()), "internal error: unknown macro");
}

}  // namespace
}  // namespace tarvek
