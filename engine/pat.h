// Patterns.
#ifndef TARVEK_ENGINE_PAT_H_
#define TARVEK_ENGINE_PAT_H_

#include <string>

#include "error.h"
#include "stream.h"
#include "syntax.h"

namespace tarvek {

// Reads a pattern with alternatives: an optional leading `|`, then patterns joined by `|` (a `|`
// that begins `||` or `|=` does not join). One alternative without a leading `|` is returned as
// itself; otherwise the result is an Or pattern.
Result<Pat> parse_pat_multi(ParseStream& s);
// Reads one pattern without top-level alternatives.
Result<Pat> parse_pat_single(ParseStream& s);
// Reads a closure parameter: one pattern without top-level alternatives (a `|` there ends the
// parameter list), optionally followed by `: Type`.
Result<Pat> parse_pat_typed(ParseStream& s);
// Reads the pattern of a `let` statement: a pattern with alternatives, optionally followed by
// `: Type`.
Result<Pat> parse_pat_let(ParseStream& s);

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

#endif  // TARVEK_ENGINE_PAT_H_
