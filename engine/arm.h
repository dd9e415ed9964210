// Match arms.
#ifndef TARVEK_ENGINE_ARM_H_
#define TARVEK_ENGINE_ARM_H_

#include "error.h"
#include "stream.h"
#include "syntax.h"

namespace tarvek {

// Reads one match arm with its comma: attributes, pattern, guard, `=>`, body, and the comma that
// a non-block-like body needs when a token follows.
Result<Arm> parse_arm(ParseStream& s);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_ARM_H_
