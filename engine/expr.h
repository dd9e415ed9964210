// Expressions.
#ifndef TARVEK_ENGINE_EXPR_H_
#define TARVEK_ENGINE_EXPR_H_

#include "error.h"
#include "stream.h"
#include "syntax.h"

namespace tarvek {

// Reads one complete expression at the lowest precedence (assignments, ranges, casts and every
// binary operator included), struct literals allowed, outer attributes at its start accepted.
Result<Expr> parse_expr(ParseStream& s);
// Same, in the head of `if`, `while`, `match` and `for`, where `S { .. }` is not a struct literal.
Result<Expr> parse_expr_no_struct(ParseStream& s);
// Reads a block `{ ... }` with its statements (the cursor is at the brace group).
Result<Expr> parse_block(ParseStream& s);
// Reads a match arm body: a block-like form ends it unless `.` (not `..`) or `?` follows.
Result<Expr> parse_arm_body(ParseStream& s);

// Reads the expression of an expression statement (outer attributes already read). A block-like
// form at its start, an invisible group holding one, or a macro call with braces ends the
// statement unless `.` (not `..`) or `?` follows; `complete` tells whether it ended that way, so
// that no `;` is needed after it.
Result<Expr> parse_stmt_expr(ParseStream& s, bool& complete);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_EXPR_H_
