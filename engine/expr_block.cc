// Expressions that hold blocks: `if`, `while`, `loop`, `for`, `match`, labelled loops and blocks,
// `let` in conditions, closures, and `async`, `const`, `unsafe` and `try` blocks. Operators and
// the other operands are in expr.cc.
#include <string_view>

#include "arm.h"
#include "attr.h"
#include "expr.h"
#include "expr_internal.h"
#include "pat.h"
#include "stmt.h"
#include "ty.h"

namespace tarvek {
namespace expr_internal {

namespace {

TV_RULE Status parse_closure_params(ParseStream& s) {
  for (;;) {
    if (punct_ahead(s, '|')) {
      s.advance();
      return Status();
    }
    TV_TRY(parse_outer_attrs(s));
    TV_TRY(parse_pat_typed(s));
    if (punct_ahead(s, ',')) {
      s.advance();
    } else if (!punct_ahead(s, '|')) {
      return s.expected_here("|");
    }
  }
}

// A brace group `n` tokens ahead, also one passed in an invisible group (a `$b:block` fragment:
// `async $b` and `const $b` are valid Rust).
bool block_ahead(const ParseStream& s, uint32_t n) {
  return s.peek_token(n).is_open(Delimiter::Brace);
}

}  // namespace

// `{ .. }` with its statements; the brace group may stand in an invisible group.
TV_RULE Status parse_block_group(ParseStream& s) {
  if (!s.peek_group(Delimiter::Brace)) return s.expected_here("{");
  return parse_nested(s, [](ParseStream& in) { return parse_block_contents(in); });
}

TV_RULE Result<ExprKind> parse_if(ParseStream& s) {
  // `else if` chains are a loop, not nesting.
  for (;;) {
    s.advance();
    TV_TRY(parse_expr_in(s, kNoStruct));
    TV_TRY(parse_block_group(s));
    if (!keyword_ahead(s, "else")) break;
    s.advance();
    if (keyword_ahead(s, "if")) continue;
    TV_TRY(parse_block_group(s));
    break;
  }
  return ExprKind::If;
}

TV_RULE Result<ExprKind> parse_while(ParseStream& s) {
  s.advance();
  TV_TRY(parse_expr_in(s, kNoStruct));
  TV_TRY(parse_block_group(s));
  return ExprKind::While;
}

TV_RULE Result<ExprKind> parse_loop(ParseStream& s) {
  s.advance();
  TV_TRY(parse_block_group(s));
  return ExprKind::Loop;
}

TV_RULE Result<ExprKind> parse_for(ParseStream& s) {
  s.advance();
  TV_TRY(parse_pat_multi(s));
  if (!keyword_ahead(s, "in")) return s.expected_here("in");
  s.advance();
  TV_TRY(parse_expr_in(s, kNoStruct));
  TV_TRY(parse_block_group(s));
  return ExprKind::ForLoop;
}

TV_RULE Result<ExprKind> parse_match(ParseStream& s) {
  s.advance();
  TV_TRY(parse_expr_in(s, kNoStruct));
  if (!s.peek_group(Delimiter::Brace)) return s.expected_here("{");
  TV_TRY(parse_nested(s, [](ParseStream& in) -> Status {
    TV_TRY(parse_inner_attrs(in));
    while (!in.is_empty())
      TV_TRY(parse_arm(in));
    return Status();
  }));
  return ExprKind::Match;
}

// `'a:` before a loop or a block.
TV_RULE Result<ExprKind> parse_labeled(ParseStream& s) {
  return s.nested([&]() -> Result<ExprKind> {
    advance_label(s);
    if (!punct_ahead(s, ':') || s.peek_tree_op("::")) return s.expected_here(":");
    s.advance();
    if (keyword_ahead(s, "loop")) return parse_loop(s);
    if (keyword_ahead(s, "while")) return parse_while(s);
    if (keyword_ahead(s, "for")) return parse_for(s);
    if (s.peek_group(Delimiter::Brace)) {
      TV_TRY(parse_block_group(s));
      return ExprKind::Block;
    }
    return s.error_here("expected a loop or a block after a label");
  });
}

// `let p = e` in a condition. The scrutinee binds tighter than `&&` and `||`, so that
// `let x = a && b` is `(let x = a) && b`.
TV_RULE Result<ExprKind> parse_let(ParseStream& s, Ctx ctx) {
  s.advance();
  TV_TRY(parse_pat_multi(s));
  if (!punct_ahead(s, '=') || s.peek_tree_op("==") || s.peek_tree_op("=>"))
    return s.expected_here("=");
  s.advance();
  TV_TRY(parse_assoc(s, ctx, Prec::Compare));
  return ExprKind::Let;
}

// `async`? `move`? `|params|` or `||`, then a body, or `-> T` and a block. A body after `-> T`
// ends with its block, so the closure is an operand that trailers apply to: `|| -> u8 { 1 }()`
// calls it; the kind returned is then that of the last trailer.
TV_RULE Result<ExprKind> parse_closure(ParseStream& s, Ctx ctx) {
  return s.nested([&]() -> Result<ExprKind> {
    const uint32_t begin = s.position();
    if (keyword_ahead(s, "async")) s.advance();
    if (keyword_ahead(s, "move")) s.advance();
    if (s.peek_tree_op("||")) {
      s.advance_op("||");
    } else if (punct_ahead(s, '|')) {
      s.advance();
      TV_TRY(parse_closure_params(s));
    } else {
      return s.expected_here("|");
    }
    if (s.peek_tree_op("->")) {
      s.advance_op("->");
      TV_TRY(parse_type(s));
      TV_TRY(parse_block_group(s));
      TV_ASSIGN(const Expr e, parse_trailer_chain(s, node(ExprKind::Closure, s, begin, false)));
      return e.kind;
    }
    TV_TRY(parse_expr_in(s, ctx));
    return ExprKind::Closure;
  });
}  // `unsafe { }`, `const { }`, `try { }`.
TV_RULE Result<ExprKind> parse_keyword_block(ParseStream& s, std::string_view word) {
  if (!block_ahead(s, 1)) {
    if (word != "unsafe") return s.error_here("expected an expression");
    s.advance();
    return s.expected_here("{");
  }
  s.advance();
  TV_TRY(parse_block_group(s));
  return word == "unsafe"  ? ExprKind::Unsafe
         : word == "const" ? ExprKind::Const
                           : ExprKind::TryBlock;
}

// `async { }`, `async move { }`, or an async closure.
TV_RULE Result<ExprKind> parse_async(ParseStream& s, Ctx ctx) {
  const bool block = block_ahead(s, 1) || (keyword_ahead(s, "move", 1) && block_ahead(s, 2));
  if (!block) return parse_closure(s, ctx);
  s.advance();
  if (keyword_ahead(s, "move")) s.advance();
  TV_TRY(parse_block_group(s));
  return ExprKind::Async;
}

}  // namespace expr_internal

Result<Expr> parse_block(ParseStream& s) {
  return s.nested([&]() -> Result<Expr> {
    const uint32_t begin = s.position();
    TV_TRY(expr_internal::parse_block_group(s));
    return expr_internal::node(ExprKind::Block, s, begin, false);
  });
}

}  // namespace tarvek

#undef TV_RULE
