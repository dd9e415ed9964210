// Paths: `a::b`, `::a`, `crate`/`self`/`super`/`Self`, generic arguments (turbofish in
// expressions and patterns), qualified paths `<T as Tr>::x`, and generics on items (`for<'a>`).
#ifndef TARVEK_ENGINE_PATH_H_
#define TARVEK_ENGINE_PATH_H_

#include <string_view>

#include "error.h"
#include "stream.h"
#include "syntax.h"

namespace tarvek {

// Where a path stands: in an expression or pattern generic arguments need `::<`, in a type they
// follow the segment directly and `Fn(A) -> B` sugar is allowed.
enum class PathStyle : uint8_t { Expr, Type };

// True when a path (or qualified path) can begin at the cursor.
bool peek_path_start(const ParseStream& s);
// Reads a path or a qualified path; returns its range.
Result<TokenRange> parse_path(ParseStream& s, PathStyle style);
// Reads generic arguments `<...>` (the cursor is at `<`).
Status parse_generic_args(ParseStream& s);
// Reads `for<'a, 'b>` when present.
Status parse_opt_bound_lifetimes(ParseStream& s);

// Words that cannot name a binding, field or path segment: strict and reserved keywords,
// `true`/`false`, and `_`. Raw identifiers (`r#match`) are never reserved.
bool is_reserved_word(std::string_view text);
// `self`, `Self`, `super`, `crate`, `$crate`: keywords that may still be path segments.
bool is_path_segment_keyword(std::string_view text);
// An identifier usable as a binding or field name: an Ident token that is not reserved.
bool is_plain_ident(const Token& token);
// `::` at the n-th token ahead (the first `:` joint to the second).
bool peek_path_sep(const ParseStream& s, uint32_t n = 0);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_PATH_H_
