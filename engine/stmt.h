// Statements inside blocks, and items (recognised and read to their end).
#ifndef TARVEK_ENGINE_STMT_H_
#define TARVEK_ENGINE_STMT_H_

#include "error.h"
#include "stream.h"

namespace tarvek {

// Reads the contents of a block: inner attributes, then statements to the end of the scope.
Status parse_block_contents(ParseStream& s);
// True when an item (with visibility and qualifiers) begins at the cursor.
bool peek_item(const ParseStream& s);
// Reads one item to its end.
Status parse_item(ParseStream& s);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_STMT_H_
