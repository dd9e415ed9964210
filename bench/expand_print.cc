// Prints `match_byte!` expansions as source text, for the compile-time benchmark.
//
//   expand_print < inputs > expansions    inputs and expansions separated by NUL bytes
//   expand_print --time N < inputs        prints the engine's time for all inputs (best of N)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../engine/abi.h"
#include "../engine/expansion.h"
#include "../engine/testing/lexer.h"

namespace {

// Splits stdin at NUL bytes. Empty pieces are dropped, so a NUL after the last input or two in a
// row add nothing: `a`, NUL, NUL, `b`, NUL yields `a` and `b`.
std::vector<std::string> read_inputs() {
  const std::string all((std::istreambuf_iterator<char>(std::cin)),
                        std::istreambuf_iterator<char>());
  std::vector<std::string> inputs;
  size_t start = 0;
  // The last piece sets `end` to the size, so `start` becomes size + 1 and the loop ends.
  while (start <= all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) inputs.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> inputs = read_inputs();
  std::vector<std::unique_ptr<tarvek::testing::Lexed>> lexed;
  for (const std::string& in : inputs) {
    // All inputs are lexed before any timing or printing, so a bad one fails the run with nothing
    // on stdout.
    lexed.push_back(std::make_unique<tarvek::testing::Lexed>(in));
    if (!lexed.back()->ok()) {
      std::fprintf(stderr, "input does not lex: %s\n", lexed.back()->error().c_str());
      return 1;
    }
  }
  // `--time` without a count falls through to printing; a count that is not a number reads as 0
  // and is raised to one round.
  if (argc == 3 && std::string(argv[1]) == "--time") {
    const int rounds = std::max(1, std::atoi(argv[2]));
    double best = 1e300;
    size_t records = 0;
    for (int round = 0; round < rounds; ++round) {
      // Reset in each round, so the total belongs to one round, as `best` does.
      records = 0;
      const auto start = std::chrono::steady_clock::now();
      for (const auto& l : lexed) {
        records += l->records().size();
        tv_result* r = tv_expand(TV_MACRO_MATCH_BYTE, l->records().data(), l->records().size(),
                                 l->text().data(), l->text().size());
        tv_result_free(r);
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      best = std::min(best, took.count());
    }
    // A best round of 0.002 s over 10000 records prints 2.000 ms and 200.0 ns/record.
    std::printf("%zu calls, %zu input records: %.3f ms (%.1f ns/record)\n", lexed.size(), records,
                best * 1e3, best * 1e9 / static_cast<double>(records));
    return 0;
  }
  for (const auto& l : lexed) {
    // Calls the engine without the C interface, since print_ops takes the TokenBuilder itself.
    tarvek::Result<tarvek::TokenBuilder> out = tarvek::expand_match_byte(l->buffer());
    if (!out.ok()) {
      std::fprintf(stderr, "the macro failed: %s\n", out.error().message.c_str());
      return 1;
    }
    const std::string text = tarvek::testing::print_ops(out.value(), *l);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\0', stdout);
  }
  return 0;
}
