// Types.
#ifndef TARVEK_ENGINE_TY_H_
#define TARVEK_ENGINE_TY_H_

#include "error.h"
#include "stream.h"
#include "syntax.h"

namespace tarvek {

// Reads one type. With `allow_plus` false (after `as`, in `&T`), a `+` ends the type.
Result<Type> parse_type(ParseStream& s, bool allow_plus = true);
// Reads a bound list `Tr + 'a + ?Sized` (after `impl`, `dyn`, or `T:`).
Status parse_bounds(ParseStream& s);
// Reads `-> Type` when present: the return type of a fn pointer or of `Fn(..)`, where a `+`
// after the type ends it.
Status parse_return_type(ParseStream& s);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_TY_H_
