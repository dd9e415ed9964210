// Fuzzes `max_len` from source text: the bytes are lexed by the test lexer (input that does not
// lex is skipped) and the records go through the C interface, as the shim sends them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../abi.h"
#include "../testing/lexer.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger inputs only make each run slower; depth and breadth limits are reached well below.
  if (size > 4096) return -1;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  // The compiler's tokens are always UTF-8; the test lexer would take any byte.
  if (!tarvek::fuzz::valid_utf8(source)) return -1;
  const tarvek::testing::Lexed lexed(source);
  if (!lexed.ok()) return -1;
  tarvek::fuzz::expand_and_check(TV_MACRO_MAX_LEN, lexed.records(), lexed.text());
  return 0;
}
