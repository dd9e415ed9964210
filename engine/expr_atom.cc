// Operands: literals, paths and macro calls, struct literals, tuples and parentheses, arrays,
// invisible groups, `return`, `break`, `continue` and `yield`, and the dispatch of the keyword
// forms, whose readers are in expr_block.cc. Operators and trailers are in expr.cc.
#include <cstdint>
#include <string_view>

#include "attr.h"
#include "classify.h"
#include "expr.h"
#include "expr_internal.h"
#include "path.h"

namespace tarvek {
namespace expr_internal {

namespace {

bool is_field_number(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Fields of a struct literal: `a`, `a: x`, `0: x`, `..base` last.
TV_RULE Status parse_struct_fields(ParseStream& s) {
  TV_TRY(parse_comma_list(s, [](ParseStream& in) -> Result<bool> {
    TV_TRY(parse_outer_attrs(in));
    if (in.peek_tree_op("..") && !in.peek_tree_op("..=")) {
      in.advance_op("..");
      // The base ends the literal; a token after it is left over.
      if (!in.is_empty()) TV_TRY(parse_expr(in));
      return false;
    }
    const Token& name = in.peek_tree();
    const bool numbered = name.kind == TokenKind::Literal && is_field_number(name.text);
    if (!numbered && !is_plain_ident(name)) return in.error_here("expected a field name");
    in.advance();
    if (punct_ahead(in, ':') && !in.peek_tree_op("::")) {
      in.advance();
      TV_TRY(parse_expr(in));
    } else if (numbered) {
      return in.expected_here(":");
    }
    return true;
  }));
  return Status();
}

// What may follow a path: `!` and a delimited group (a macro call), or the fields of a struct
// literal where one is allowed; otherwise the path is `plain`.
TV_RULE Result<ExprKind> parse_path_tail(ParseStream& s, Ctx ctx, ExprKind plain) {
  if (punct_ahead(s, '!')) {
    const Token& g = s.peek_tree(1);
    if (g.kind == TokenKind::Open && g.delimiter != Delimiter::None) {
      s.advance();
      s.advance();
      return ExprKind::Macro;
    }
  }
  if (ctx.allow_struct && group_ahead(s, Delimiter::Brace)) {
    TV_TRY(parse_nested(s, parse_struct_fields));
    return ExprKind::Struct;
  }
  return plain;
}

TV_RULE Result<ExprKind> parse_path_expr(ParseStream& s, Ctx ctx) {
  TV_TRY(parse_path(s, PathStyle::Expr));
  return parse_path_tail(s, ctx, ExprKind::Path);
}

TV_RULE Result<ExprKind> parse_paren(ParseStream& s) {
  return parse_nested(s, [](ParseStream& in) -> Result<ExprKind> {
    if (in.is_empty()) return ExprKind::Tuple;
    TV_TRY(parse_expr(in));
    if (!punct_ahead(in, ',')) return ExprKind::Paren;
    in.advance();
    TV_TRY(parse_expr_list(in));
    return ExprKind::Tuple;
  });
}

TV_RULE Result<ExprKind> parse_array(ParseStream& s) {
  return parse_nested(s, [](ParseStream& in) -> Result<ExprKind> {
    if (in.is_empty()) return ExprKind::Array;
    TV_TRY(parse_expr(in));
    if (punct_ahead(in, ';')) {
      in.advance();
      TV_TRY(parse_expr(in));
      return ExprKind::Repeat;
    }
    if (punct_ahead(in, ',')) {
      in.advance();
      TV_TRY(parse_expr_list(in));
    }
    return ExprKind::Array;
  });
}

// An invisible group is one operand whatever it holds. A path in one may still take a macro
// call's group or a struct literal's fields after the group.
TV_RULE Result<ExprKind> parse_invisible(ParseStream& s, Ctx ctx, bool* inner_block_like) {
  TV_ASSIGN(const Expr inner,
            s.parse_invisible_group([](ParseStream& in) { return parse_expr(in); }));
  if (inner_block_like != nullptr) *inner_block_like = is_block_like(inner);
  if (inner.kind == ExprKind::Path && !inner.has_attrs) {
    return parse_path_tail(s, ctx, ExprKind::Group);
  }
  return ExprKind::Group;
}

// `return`, `yield` and `break` take an operand when one can begin; `break` and `continue` a label.
TV_RULE Result<ExprKind> parse_jump(ParseStream& s, Ctx ctx, ExprKind kind) {
  s.advance();
  if (kind == ExprKind::Break || kind == ExprKind::Continue) advance_label(s);
  if (kind != ExprKind::Continue && can_begin_expr(s, ctx)) TV_TRY(parse_expr_in(s, ctx));
  return kind;
}

TV_RULE Result<ExprKind> parse_block_kind(ParseStream& s) {
  TV_TRY(parse_block_group(s));
  return ExprKind::Block;
}

TV_RULE Result<ExprKind> parse_ident_atom(ParseStream& s, Ctx ctx, uint32_t& lit) {
  // Keyword forms hold blocks, conditions and patterns: one level more than a plain operand.
  return s.nested([&]() -> Result<ExprKind> {
    const std::string_view word = s.peek_tree().text;
    if (word == "true" || word == "false") {
      lit = s.advance();
      return ExprKind::Lit;
    }
    if (word == "_") {
      s.advance();
      return ExprKind::Infer;
    }
    if (word == "if") return parse_if(s);
    if (word == "match") return parse_match(s);
    if (word == "while") return parse_while(s);
    if (word == "for") return parse_for(s);
    if (word == "loop") return parse_loop(s);
    if (word == "let") return parse_let(s, ctx);
    // `try!(..)` is the 2015 edition's macro; reading it costs no valid input anything.
    if (word == "try" && punct_ahead(s, '!', 1) && s.peek_tree(2).kind == TokenKind::Open) {
      s.advance();
      return parse_path_tail(s, ctx, ExprKind::Path);
    }
    if (word == "unsafe" || word == "const" || word == "try") return parse_keyword_block(s, word);
    if (word == "async") return parse_async(s, ctx);
    if (word == "move") return parse_closure(s, ctx);
    if (word == "return") return parse_jump(s, ctx, ExprKind::Return);
    if (word == "yield") return parse_jump(s, ctx, ExprKind::Yield);
    if (word == "break") return parse_jump(s, ctx, ExprKind::Break);
    if (word == "continue") return parse_jump(s, ctx, ExprKind::Continue);
    if (cannot_begin_expr(word)) return s.error_here("expected an expression");
    return parse_path_expr(s, ctx);
  });
}

TV_RULE Result<ExprKind> parse_atom_kind(ParseStream& s, Ctx ctx, bool* inner_block_like,
                                         uint32_t& lit) {
  if (s.peek_invisible_group()) {
    if (label_ahead(s)) return parse_labeled(s);
    return parse_invisible(s, ctx, inner_block_like);
  }
  const Token& t = s.peek_tree();
  switch (t.kind) {
    case TokenKind::Literal:
      lit = s.advance();
      return ExprKind::Lit;
    case TokenKind::Ident:
      return parse_ident_atom(s, ctx, lit);
    case TokenKind::Open:
      switch (t.delimiter) {
        case Delimiter::Parenthesis:
          return parse_paren(s);
        case Delimiter::Bracket:
          return parse_array(s);
        case Delimiter::Brace:
          return parse_block_kind(s);
        case Delimiter::None:
          if (label_ahead(s)) return parse_labeled(s);
          return parse_invisible(s, ctx, inner_block_like);
      }
      break;
    case TokenKind::Punct:
      if (t.is_punct('|')) return parse_closure(s, ctx);
      if (label_ahead(s)) return parse_labeled(s);
      if (t.is_punct('<') || s.peek_tree_op("::")) return parse_path_expr(s, ctx);
      break;
    case TokenKind::Close:
    case TokenKind::End:
      break;
  }
  return s.error_here("expected an expression");
}

}  // namespace

// One operand without prefix operators or trailers. `inner_block_like`, when given, tells whether
// an invisible group held a block-like form.
TV_RULE Result<Expr> parse_atom(ParseStream& s, Ctx ctx, uint32_t begin, bool attrs,
                                bool* inner_block_like) {
  return s.nested([&]() -> Result<Expr> {
    uint32_t lit = kNoToken;
    TV_ASSIGN(const ExprKind kind, parse_atom_kind(s, ctx, inner_block_like, lit));
    Expr e = node(kind, s, begin, attrs);
    e.lit = lit;
    return e;
  });
}

}  // namespace expr_internal
}  // namespace tarvek

#undef TV_RULE
