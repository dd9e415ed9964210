// Where expressions end: the rules of block-likeness, trailers, statement ends and the comma
// after a match arm, each one switch over every expression kind (no `default`, so adding a kind
// makes the compiler ask about each rule).
#ifndef TARVEK_ENGINE_CLASSIFY_H_
#define TARVEK_ENGINE_CLASSIFY_H_

#include "stream.h"
#include "syntax.h"
#include "token.h"

namespace tarvek {

// Whether an expression is block-like: it ends a statement or a match arm without `;` or `,`.
// An invisible group is not block-like here, whatever it holds.
bool is_block_like(const Expr& expr);

// Whether trailers (`.f`, `?`, `(..)`, `[..]`) can follow an expression of this kind. The kinds
// that take none end with an operand that took the trailers already.
bool takes_trailers(ExprKind kind);

// After a block-like form: `.` (not `..`) or `?` carries the expression on.
bool continues_after_block(const ParseStream& s);

// Where a form at the start of an arm body or an expression statement is whole.
enum class BlockEnd : uint8_t { ArmBody, Statement };

// Whether `atom`, read at the start of an arm body or expression statement, ends it when nothing
// carries it on: a block-like form, an invisible group holding one (`inner_block_like`), and in a
// statement also a macro call with braces.
bool ends_at_block(const TokenBuffer& buffer, const Expr& atom, bool inner_block_like,
                   BlockEnd where);

// Whether an expression statement that `expr` ended needs no `;`: it ended at a block
// (`complete`), or it is one invisible group that nothing continued, which may be a whole
// statement passed on as `$s:stmt`.
bool ends_statement(const TokenBuffer& buffer, const Expr& expr, bool complete);

// Whether a match arm with this body needs a `,` before another arm.
bool arm_needs_comma(const Expr& body);

}  // namespace tarvek

#endif  // TARVEK_ENGINE_CLASSIFY_H_
