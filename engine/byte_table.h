// The byte table of `match_byte!`: each arm's patterns claim the bytes they match, in arm order,
// so that a byte goes to the first arm that matches it.
#ifndef TARVEK_ENGINE_BYTE_TABLE_H_
#define TARVEK_ENGINE_BYTE_TABLE_H_

#include <array>
#include <cstdint>
#include <optional>

#include "error.h"
#include "syntax.h"
#include "token.h"

namespace tarvek {

// The case number of each byte; 0 while no arm has claimed it.
using CaseTable = std::array<uint8_t, 256>;

// Claims for `case_id` the bytes that `pat` matches and that no earlier arm claimed: a byte
// literal, a range of them, alternatives, `_` or a binding (every byte). The first binding is
// kept in `binding`; a second one, or any other pattern, stops the macro.
Status parse_pat_to_table(const TokenBuffer& tokens, const Pat& pat, uint8_t case_id,
                          std::optional<uint32_t>& binding, CaseTable& table);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_BYTE_TABLE_H_
