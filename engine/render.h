// Renderings of patterns and tokens for `match_byte!`'s messages (its stops quote the pattern or
// binding they are about).
#ifndef TARVEK_ENGINE_RENDER_H_
#define TARVEK_ENGINE_RENDER_H_

#include <cstdint>
#include <string>

#include "syntax.h"
#include "token.h"

namespace tarvek {

// Single-line debug rendering of a pattern, showing its kind and written tokens, such as
// `Pat::Paren { tokens: (b'a') }`.
std::string debug_pat(const TokenBuffer& buffer, const Pat& pat);
// Debug rendering of an identifier token, such as `Ident(foo)` (a raw one stays `r#foo`).
std::string debug_ident(const TokenBuffer& buffer, uint32_t ident);

// The tokens of `range` as source text: single spaces between tokens, none after a joint
// punctuation character, after an opening delimiter or before a closing one; invisible
// delimiters are not shown.
std::string tokens_text(const TokenBuffer& buffer, TokenRange range);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_RENDER_H_
