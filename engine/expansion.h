// The two macros' entries, as the C interface calls them.
//
// Each returns the expansion (which is the `compile_error!` call when the input does not parse)
// or an Error of kind Stop whose message fails the macro call.
#ifndef TARVEK_ENGINE_EXPANSION_H_
#define TARVEK_ENGINE_EXPANSION_H_

#include "builder.h"
#include "error.h"
#include "token.h"

namespace tarvek {

Result<TokenBuilder> expand_max_len(const TokenBuffer& input);
Result<TokenBuilder> expand_match_byte(const TokenBuffer& input);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_EXPANSION_H_
