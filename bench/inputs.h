// Generated `match_byte!` inputs for the benchmarks, as source text.
#ifndef TARVEK_BENCH_INPUTS_H_
#define TARVEK_BENCH_INPUTS_H_

#include <cstddef>
#include <string>

namespace tarvek::bench {

// A tokenizer's dispatch in 20 arms (ranges, alternatives, single bytes, a binding last), each
// body about `body_tokens` tokens long; with 0, each body is one short expression.
std::string typical_call(size_t body_tokens);
// 254 single-byte arms and `_`: 255 arms, the most a call can have.
std::string arms_255_call();
// Two arms, the first with a body of about `body_tokens` tokens.
std::string big_body_call(size_t body_tokens);

}  // namespace tarvek::bench

#endif  // TARVEK_BENCH_INPUTS_H_
