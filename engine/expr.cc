// Expressions: precedence climbing over one precedence table for the binary operators, recursive
// descent for prefix operators and atoms. Each recursive path takes a nesting level, and a chain
// of left-associative operators is one loop, so the recursion depth follows the nesting of the
// source and not its length. Operands are read in expr_atom.cc, the forms that hold blocks in
// expr_block.cc.
#include "expr.h"

#include <optional>
#include <string_view>
#include <utility>

#include "attr.h"
#include "classify.h"
#include "expr_internal.h"
#include "path.h"
#include "ty.h"

namespace tarvek {

namespace expr_internal {

namespace {

struct BinOp {
  std::string_view text;
  Prec prec;
  bool ends;  // a run that looks like an operator but ends the expression (`=>`, `->`, `...`)
};

// Longer runs first, so that `<<=` is not read as `<`.
constexpr BinOp kBinOps[] = {
    {"<<=", Prec::Assign, false}, {">>=", Prec::Assign, false}, {"...", Prec::Range, true},
    {"..=", Prec::Range, false},  {"==", Prec::Compare, false}, {"!=", Prec::Compare, false},
    {"<=", Prec::Compare, false}, {">=", Prec::Compare, false}, {"&&", Prec::And, false},
    {"||", Prec::Or, false},      {"<<", Prec::Shift, false},   {">>", Prec::Shift, false},
    {"+=", Prec::Assign, false},  {"-=", Prec::Assign, false},  {"*=", Prec::Assign, false},
    {"/=", Prec::Assign, false},  {"%=", Prec::Assign, false},  {"^=", Prec::Assign, false},
    {"&=", Prec::Assign, false},  {"|=", Prec::Assign, false},  {"..", Prec::Range, false},
    {"=>", Prec::Assign, true},   {"->", Prec::Assign, true},   {"=", Prec::Assign, false},
    {"<", Prec::Compare, false},  {">", Prec::Compare, false},  {"+", Prec::Sum, false},
    {"-", Prec::Sum, false},      {"*", Prec::Product, false},  {"/", Prec::Product, false},
    {"%", Prec::Product, false},  {"^", Prec::BitXor, false},   {"&", Prec::BitAnd, false},
    {"|", Prec::BitOr, false},
};

// `..` or `..=`, not the `...` that Rust rejects in expressions.
bool range_op_ahead(const ParseStream& s) {
  return s.peek_tree_op("..") && !s.peek_tree_op("...");
}
bool prefix_op_ahead(const ParseStream& s) {
  const Token& t = s.peek_tree();
  return t.is_punct('-') || t.is_punct('!') || t.is_punct('*') || t.is_punct('&');
}

std::optional<BinOp> binop_ahead(const ParseStream& s) {
  const Token& t = s.peek_tree();
  if (t.is_ident("as")) return BinOp{"as", Prec::Cast, false};
  if (t.kind != TokenKind::Punct) return std::nullopt;
  for (const BinOp& op : kBinOps) {
    if (op.text[0] == t.text[0] && s.peek_tree_op(op.text)) {
      if (op.ends) return std::nullopt;
      return op;
    }
  }
  return std::nullopt;
}

// A tuple index after `.`: `0`, or `0.1` (two indices that the lexer read as one literal).
bool is_tuple_index(std::string_view text) {
  bool digit_before = false;
  bool dot = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit_before = true;
    } else if (c == '.' && digit_before && !dot) {
      dot = true;
      digit_before = false;
    } else {
      return false;
    }
  }
  return digit_before;
}

TV_RULE Result<Expr> parse_assoc_rest(ParseStream& s, Ctx ctx, Prec min, Expr lhs);
TV_RULE Result<Expr> parse_prefix_range(ParseStream& s, Ctx ctx, uint32_t begin, bool attrs);
TV_RULE Result<Expr> parse_unary(ParseStream& s, Ctx ctx, uint32_t begin, bool attrs);
TV_RULE Result<Expr> parse_trailers(ParseStream& s, Expr e);

}  // namespace

// Keywords that cannot begin an expression.
bool cannot_begin_expr(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "abstract", "as",       "await",   "become", "box",     "do",     "dyn",    "else",
      "enum",     "extern",   "final",   "fn",     "impl",    "in",     "macro",  "mod",
      "mut",      "override", "priv",    "pub",    "ref",     "static", "struct", "trait",
      "type",     "typeof",   "unsized", "use",    "virtual", "where"};
  for (std::string_view w : kWords) {
    if (w == word) return true;
  }
  return false;
}

// Whether an expression can begin at the cursor: the optional operand of `return`, `break`,
// `yield` and the end of a range. A brace group does not where struct literals are not allowed,
// so that `for i in 0.. { }` keeps its body. Nor does `_`, which is an operand only on the left
// of `=`: in `b'a' => 0.. _ => 1` the missing comma is at the `_`.
bool can_begin_expr(const ParseStream& s, Ctx ctx) {
  if (s.peek_invisible_group()) return true;
  const Token& t = s.peek_tree();
  switch (t.kind) {
    case TokenKind::Literal:
      return true;
    case TokenKind::Ident:
      return !cannot_begin_expr(t.text) && t.text != "_";
    case TokenKind::Open:
      return t.delimiter != Delimiter::Brace || ctx.allow_struct;
    case TokenKind::Punct:
      switch (t.text[0]) {
        case '!':
        case '-':
        case '*':
        case '&':
        case '|':
        case '<':
        case '#':
          return true;
        case '.':
          return s.peek_tree_op("..");
        case ':':
          return s.peek_tree_op("::");
        case '\'':
          return label_ahead(s);
        default:
          return false;
      }
    case TokenKind::Close:
    case TokenKind::End:
      return false;
  }
  return false;
}

// Comma-separated expressions up to the end of a group.
TV_RULE Status parse_expr_list(ParseStream& in) {
  TV_TRY(parse_comma_list(in, [](ParseStream& item) { return parse_expr(item); }));
  return Status();
}

TV_RULE Result<Expr> parse_expr_in(ParseStream& s, Ctx ctx) {
  return s.nested([&]() -> Result<Expr> { return parse_assoc(s, ctx, Prec::Assign); });
}

// An expression whose operators all bind at least as tightly as `min`.
TV_RULE Result<Expr> parse_assoc(ParseStream& s, Ctx ctx, Prec min) {
  const uint32_t begin = s.position();
  TV_ASSIGN(const uint32_t attrs, parse_outer_attrs(s));
  if (range_op_ahead(s)) return parse_prefix_range(s, ctx, begin, attrs > 0);
  TV_ASSIGN(Expr lhs, parse_unary(s, ctx, begin, attrs > 0));
  return parse_assoc_rest(s, ctx, min, std::move(lhs));
}

namespace {

// The operator of a range and its end, when an expression follows (`a..`, `..` have none).
TV_RULE Status parse_range_end(ParseStream& s, Ctx ctx) {
  const bool inclusive = s.peek_tree_op("..=");
  const uint32_t op = s.advance_op(inclusive ? "..=" : "..");
  if (can_begin_expr(s, ctx)) {
    TV_TRY(parse_assoc(s, ctx, Prec::Or));
  } else if (inclusive) {
    return Error::at(s.buffer().error_span(op), "inclusive range with no end");
  }
  return Status();
}

TV_RULE Result<Expr> parse_prefix_range(ParseStream& s, Ctx ctx, uint32_t begin, bool attrs) {
  return s.nested([&]() -> Result<Expr> {
    TV_TRY(parse_range_end(s, ctx));
    return node(ExprKind::Range, s, begin, attrs);
  });
}

ExprKind binary_kind(Prec prec) {
  switch (prec) {
    case Prec::Assign:
      return ExprKind::Assign;
    case Prec::Range:
      return ExprKind::Range;
    case Prec::Cast:
      return ExprKind::Cast;
    default:
      return ExprKind::Binary;
  }
}

// The operator `op` and what follows it: a type after `as`, the optional end of a range, the
// right-hand side of an assignment (right-associative) or of a binary operator (left-associative,
// so it binds one level tighter).
TV_RULE Status parse_rhs(ParseStream& s, Ctx ctx, const BinOp& op) {
  switch (op.prec) {
    case Prec::Cast:
      s.advance();
      return as_status(parse_type(s, /*allow_plus=*/false));
    case Prec::Range:
      return parse_range_end(s, ctx);
    case Prec::Assign: {
      s.advance_op(op.text);
      return s.nested([&] { return as_status(parse_assoc(s, ctx, Prec::Assign)); });
    }
    default:
      s.advance_op(op.text);
      return as_status(parse_assoc(s, ctx, tighter(op.prec)));
  }
}

// Binary operators, casts, ranges and assignments after `lhs`, while they bind at least as
// tightly as `min`. A chain of one precedence is this loop, not recursion.
TV_RULE Result<Expr> parse_assoc_rest(ParseStream& s, Ctx ctx, Prec min, Expr lhs) {
  const uint32_t begin = lhs.range.begin;
  const bool attrs = lhs.has_attrs;
  bool after_compare = false;
  for (;;) {
    const std::optional<BinOp> op = binop_ahead(s);
    if (!op || op->prec < min) break;
    if (op->prec == Prec::Compare && after_compare) {
      return s.error_here("comparison operators cannot be chained");
    }
    TV_TRY(parse_rhs(s, ctx, *op));
    lhs = node(binary_kind(op->prec), s, begin, attrs);
    // A range takes no further operator at its level: `a..b..c` is not an expression.
    if (op->prec == Prec::Range) break;
    after_compare = op->prec == Prec::Compare;
  }
  return lhs;
}

// An atom and its trailers.
TV_RULE Result<Expr> parse_operand(ParseStream& s, Ctx ctx, uint32_t begin, bool attrs) {
  TV_ASSIGN(Expr atom, parse_atom(s, ctx, begin, attrs, nullptr));
  return parse_trailers(s, std::move(atom));
}

// Prefix operators `-`, `!`, `*`, `&`, `&mut`, `&raw const`, `&raw mut`, then an atom with its
// trailers. The outer attributes at `begin` are read already.
TV_RULE Result<Expr> parse_unary(ParseStream& s, Ctx ctx, uint32_t begin, bool attrs) {
  ExprKind kind = ExprKind::Unary;
  if (punct_ahead(s, '-') || punct_ahead(s, '!') || punct_ahead(s, '*')) {
    s.advance();
  } else if (punct_ahead(s, '&')) {
    // `&&x` is two references: one `&` at a time.
    kind = ExprKind::Reference;
    s.advance();
    if (keyword_ahead(s, "mut")) {
      s.advance();
    } else if (keyword_ahead(s, "raw") &&
               (keyword_ahead(s, "const", 1) || keyword_ahead(s, "mut", 1))) {
      s.advance();
      s.advance();
    }
  } else {
    return parse_operand(s, ctx, begin, attrs);
  }
  return s.nested([&]() -> Result<Expr> {
    const uint32_t operand = s.position();
    TV_ASSIGN(const uint32_t operand_attrs, parse_outer_attrs(s));
    TV_TRY(parse_unary(s, ctx, operand, operand_attrs > 0));
    return node(kind, s, begin, attrs);
  });
}

TV_RULE Status parse_call_args(ParseStream& s) {
  return parse_nested(s, parse_expr_list);
}

// After `.`: `await`, a field, a method call with optional turbofish, or a tuple index.
TV_RULE Result<ExprKind> parse_dot_tail(ParseStream& s) {
  const Token& t = s.peek_tree();
  if (t.is_ident("await")) {
    s.advance();
    return ExprKind::Await;
  }
  if (is_plain_ident(t)) {
    s.advance();
    if (s.peek_tree_op("::")) {
      s.advance_op("::");
      if (!punct_ahead(s, '<')) return s.expected_here("<");
      TV_TRY(parse_generic_args(s));
      if (!group_ahead(s, Delimiter::Parenthesis)) return s.expected_here("(");
    }
    if (group_ahead(s, Delimiter::Parenthesis)) {
      TV_TRY(parse_call_args(s));
      return ExprKind::MethodCall;
    }
    return ExprKind::Field;
  }
  if (t.kind == TokenKind::Literal && is_tuple_index(t.text)) {
    s.advance();
    return ExprKind::Field;
  }
  return s.error_here("expected a field name or a method call after `.`");
}

// Trailers: `?`, `.field`, `.method(..)`, `.await`, `.0`, calls and indexing.
TV_RULE Result<Expr> parse_trailers(ParseStream& s, Expr e) {
  if (!takes_trailers(e.kind)) return e;
  return parse_trailer_chain(s, std::move(e));
}

}  // namespace

TV_RULE Result<Expr> parse_trailer_chain(ParseStream& s, Expr e) {
  const uint32_t begin = e.range.begin;
  for (;;) {
    ExprKind kind;
    if (punct_ahead(s, '?')) {
      s.advance();
      kind = ExprKind::Try;
    } else if (punct_ahead(s, '.') && !s.peek_tree_op("..")) {
      s.advance();
      TV_ASSIGN(kind, parse_dot_tail(s));
    } else if (group_ahead(s, Delimiter::Parenthesis)) {
      TV_TRY(parse_call_args(s));
      kind = ExprKind::Call;
    } else if (group_ahead(s, Delimiter::Bracket)) {
      TV_TRY(parse_nested(s, [](ParseStream& in) { return parse_expr(in); }));
      kind = ExprKind::Index;
    } else {
      break;
    }
    e = node(kind, s, begin, e.has_attrs);
  }
  return e;
}

namespace {

// The rule shared by match arm bodies and expression statements: a block-like form at the start
// (for a statement also a macro call with braces) is the whole expression unless `.` or `?`
// carries it on; anything else is read as a complete expression.
TV_RULE Result<Expr> parse_with_block_rule(ParseStream& s, bool statement, bool& complete) {
  complete = false;
  const uint32_t begin = s.position();
  bool attrs = false;
  if (!statement) {
    TV_ASSIGN(const uint32_t count, parse_outer_attrs(s));
    attrs = count > 0;
  }
  if (range_op_ahead(s)) return parse_prefix_range(s, kStruct, begin, attrs);
  if (prefix_op_ahead(s)) {
    TV_ASSIGN(Expr lhs, parse_unary(s, kStruct, begin, attrs));
    return parse_assoc_rest(s, kStruct, Prec::Assign, std::move(lhs));
  }
  bool inner_block_like = false;
  TV_ASSIGN(Expr atom, parse_atom(s, kStruct, begin, attrs, &inner_block_like));
  const BlockEnd end = statement ? BlockEnd::Statement : BlockEnd::ArmBody;
  if (ends_at_block(s.buffer(), atom, inner_block_like, end) && !continues_after_block(s)) {
    complete = true;
    return atom;
  }
  TV_ASSIGN(Expr e, parse_trailers(s, std::move(atom)));
  return parse_assoc_rest(s, kStruct, Prec::Assign, std::move(e));
}

}  // namespace

}  // namespace expr_internal

using expr_internal::kNoStruct;
using expr_internal::kStruct;

Result<Expr> parse_expr(ParseStream& s) {
  return expr_internal::parse_expr_in(s, kStruct);
}

Result<Expr> parse_expr_no_struct(ParseStream& s) {
  return expr_internal::parse_expr_in(s, kNoStruct);
}

Result<Expr> parse_arm_body(ParseStream& s) {
  bool complete = false;
  return expr_internal::parse_with_block_rule(s, /*statement=*/false, complete);
}

Result<Expr> parse_stmt_expr(ParseStream& s, bool& complete) {
  return expr_internal::parse_with_block_rule(s, /*statement=*/true, complete);
}

}  // namespace tarvek

#undef TV_RULE
