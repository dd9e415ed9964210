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

}  // namespace tarvek

#endif  // TARVEK_ENGINE_TY_H_
