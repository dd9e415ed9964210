#include "classify.h"

namespace tarvek {

bool is_block_like(const Expr& expr) {
  switch (expr.kind) {
    case ExprKind::Block:
    case ExprKind::If:
    case ExprKind::While:
    case ExprKind::ForLoop:
    case ExprKind::Loop:
    case ExprKind::Match:
    case ExprKind::Unsafe:
    case ExprKind::Const:
    case ExprKind::TryBlock:
      return true;
    case ExprKind::Array:
    case ExprKind::Assign:
    case ExprKind::Async:
    case ExprKind::Await:
    case ExprKind::Binary:
    case ExprKind::Break:
    case ExprKind::Call:
    case ExprKind::Cast:
    case ExprKind::Closure:
    case ExprKind::Continue:
    case ExprKind::Field:
    case ExprKind::Group:
    case ExprKind::Index:
    case ExprKind::Infer:
    case ExprKind::Let:
    case ExprKind::Lit:
    case ExprKind::Macro:
    case ExprKind::MethodCall:
    case ExprKind::Paren:
    case ExprKind::Path:
    case ExprKind::Range:
    case ExprKind::Reference:
    case ExprKind::Repeat:
    case ExprKind::Return:
    case ExprKind::Struct:
    case ExprKind::Try:
    case ExprKind::Tuple:
    case ExprKind::Unary:
    case ExprKind::Yield:
      return false;
  }
  return false;
}

bool takes_trailers(ExprKind kind) {
  switch (kind) {
    case ExprKind::Closure:
    case ExprKind::Return:
    case ExprKind::Break:
    case ExprKind::Continue:
    case ExprKind::Yield:
    case ExprKind::Let:
    case ExprKind::Range:
      return false;
    case ExprKind::Array:
    case ExprKind::Assign:
    case ExprKind::Async:
    case ExprKind::Await:
    case ExprKind::Binary:
    case ExprKind::Block:
    case ExprKind::Call:
    case ExprKind::Cast:
    case ExprKind::Const:
    case ExprKind::Field:
    case ExprKind::ForLoop:
    case ExprKind::Group:
    case ExprKind::If:
    case ExprKind::Index:
    case ExprKind::Infer:
    case ExprKind::Lit:
    case ExprKind::Loop:
    case ExprKind::Macro:
    case ExprKind::Match:
    case ExprKind::MethodCall:
    case ExprKind::Paren:
    case ExprKind::Path:
    case ExprKind::Reference:
    case ExprKind::Repeat:
    case ExprKind::Struct:
    case ExprKind::Try:
    case ExprKind::TryBlock:
    case ExprKind::Tuple:
    case ExprKind::Unary:
    case ExprKind::Unsafe:
    case ExprKind::While:
      return true;
  }
  return true;
}

bool continues_after_block(const ParseStream& s) {
  return s.peek_tree().is_punct('?') || (s.peek_tree().is_punct('.') && !s.peek_tree_op(".."));
}

namespace {

bool is_brace_macro(const TokenBuffer& buffer, const Expr& e) {
  if (e.kind != ExprKind::Macro || e.range.empty()) return false;
  const Token& last = buffer[e.range.end - 1];
  return last.kind == TokenKind::Close && last.delimiter == Delimiter::Brace;
}

}  // namespace

bool ends_at_block(const TokenBuffer& buffer, const Expr& atom, bool inner_block_like,
                   BlockEnd where) {
  if (is_block_like(atom)) return true;
  if (atom.kind == ExprKind::Group) return inner_block_like;
  switch (where) {
    case BlockEnd::ArmBody:
      return false;
    case BlockEnd::Statement:
      return is_brace_macro(buffer, atom);
  }
  return false;
}

bool ends_statement(const TokenBuffer& buffer, const Expr& expr, bool complete) {
  return complete ||
         (expr.kind == ExprKind::Group && buffer.tree_end(expr.range.begin) == expr.range.end);
}

bool arm_needs_comma(const Expr& body) {
  return !is_block_like(body);
}

}  // namespace tarvek
