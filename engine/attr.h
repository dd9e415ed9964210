// Attributes: outer `#[..]` and inner `#![..]`.
#ifndef TARVEK_ENGINE_ATTR_H_
#define TARVEK_ENGINE_ATTR_H_

#include "error.h"
#include "stream.h"

namespace tarvek {

// Reads zero or more outer attributes; returns how many were read.
Result<uint32_t> parse_outer_attrs(ParseStream& s);
// Reads zero or more inner attributes (at the start of a block); returns how many were read.
Result<uint32_t> parse_inner_attrs(ParseStream& s);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_ATTR_H_
