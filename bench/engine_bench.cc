// Expansion time of `match_byte!` in the engine: from the shim's token records to the result's
// output operations, through the C interface as the shim calls it. Each input is lexed once,
// outside the timed loop. `ns/token` is per input record (a group counts twice: open and close).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../engine/abi.h"
#include "../engine/testing/lexer.h"
#include "inputs.h"

namespace {

using tarvek::testing::Lexed;

void run(benchmark::State& state, const std::string& source, uint32_t macro_id) {
  const Lexed lexed(source);
  if (!lexed.ok()) {
    state.SkipWithError(("input does not lex: " + lexed.error()).c_str());
    return;
  }
  const auto& records = lexed.records();
  const std::string& text = lexed.text();
  // A stop or a compile error would measure the error path: say so instead of timing it.
  {
    tv_result* r = tv_expand(macro_id, records.data(), records.size(), text.data(), text.size());
    size_t n = 0;
    const char* message = tv_result_text(r, &n);
    const bool stopped = tv_result_status(r) != TV_STATUS_EXPANSION;
    size_t ops = 0;
    tv_result_ops(r, &ops);
    const std::string m(message, n);
    tv_result_free(r);
    if (stopped) {
      state.SkipWithError(("the macro stopped: " + m).c_str());
      return;
    }
    state.counters["out_ops"] = static_cast<double>(ops);
  }
  for (auto _ : state) {
    tv_result* r = tv_expand(macro_id, records.data(), records.size(), text.data(), text.size());
    benchmark::DoNotOptimize(r);
    tv_result_free(r);
  }
  const double tokens = static_cast<double>(records.size());
  state.counters["tokens"] = tokens;
  state.counters["ns/token"] = benchmark::Counter(
      tokens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
}

void BM_Typical20Arms(benchmark::State& state) {
  run(state, tarvek::bench::typical_call(0), TV_MACRO_MATCH_BYTE);
}
BENCHMARK(BM_Typical20Arms);

void BM_255Arms(benchmark::State& state) {
  run(state, tarvek::bench::arms_255_call(), TV_MACRO_MATCH_BYTE);
}
BENCHMARK(BM_255Arms);

void BM_Body10kTokens(benchmark::State& state) {
  run(state, tarvek::bench::big_body_call(10000), TV_MACRO_MATCH_BYTE);
}
BENCHMARK(BM_Body10kTokens);

// 20 arms whose bodies grow with the input: the time per token should stay flat.
void BM_InputTokens(benchmark::State& state) {
  // About 70 records of patterns and tails besides the bodies.
  const auto total = static_cast<size_t>(state.range(0));
  run(state, tarvek::bench::typical_call((total - 300) / 20), TV_MACRO_MATCH_BYTE);
}
BENCHMARK(BM_InputTokens)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_MaxLen1000Literals(benchmark::State& state) {
  std::string source;
  for (int i = 0; i < 1000; ++i)
    source += "\"keyword" + std::to_string(i) + "\" _ ";
  run(state, source, TV_MACRO_MAX_LEN);
}
BENCHMARK(BM_MaxLen1000Literals);

}  // namespace

BENCHMARK_MAIN();
