// Statements, and items inside blocks. Items are recognised by their leading words and read to
// their end without looking at their contents: a block only needs to know where they stop.
#include "stmt.h"

#include "attr.h"
#include "classify.h"
#include "expr.h"
#include "pat.h"
#include "ty.h"

namespace tarvek {

namespace {

// `fn`, `struct`, `impl` and the like end with their first brace group outside generic
// arguments, or with a `;` (`fn f();`, `struct S(u8);`, `mod m;`). `<..>` is tracked so that a
// const argument `Foo<{ N }>` in a signature is not taken for the body; `->` is no closing `>`.
Status skip_to_body(ParseStream& s) {
  uint32_t angle = 0;
  bool after_minus = false;
  while (!s.is_empty()) {
    const Token& t = s.peek_token();
    if (t.kind == TokenKind::End) break;
    if (angle == 0 && (t.is_open(Delimiter::Brace) || t.is_punct(';'))) {
      s.advance_token();
      return Status();
    }
    if (t.is_punct('<')) {
      ++angle;
    } else if (t.is_punct('>') && !after_minus && angle > 0) {
      --angle;
    }
    after_minus = t.is_punct('-') && t.joint();
    s.advance_token();
  }
  return s.error_here("expected `{` or `;`");
}

// `use`, `const`, `static`, `type`, `extern crate` end with the first `;` outside groups.
Status skip_to_semi(ParseStream& s) {
  while (!s.is_empty() && s.peek_token().kind != TokenKind::End) {
    if (s.peek_punct(';')) {
      s.advance_token();
      return Status();
    }
    s.advance_token();
  }
  return s.expected_here(";");
}

bool is_body_item_word(const Token& t) {
  return t.is_ident("fn") || t.is_ident("struct") || t.is_ident("enum") || t.is_ident("trait") ||
         t.is_ident("impl") || t.is_ident("mod");
}

// `union U {`: `union` is a keyword only before a name and the start of the item's generics,
// where-clause or fields.
bool peek_union(const ParseStream& s, uint32_t n) {
  if (!s.peek_keyword("union", n)) return false;
  const Token& name = s.peek_token(n + 1);
  if (name.kind != TokenKind::Ident || name.is_ident("as")) return false;
  const Token& next = s.peek_token(n + 2);
  return next.is_open(Delimiter::Brace) || next.is_punct('<') || next.is_ident("where");
}

bool peek_macro_rules(const ParseStream& s) {
  return s.peek_keyword("macro_rules") && s.peek_punct('!', 1) &&
         s.peek_token(2).kind == TokenKind::Ident;
}

// `let p: T = e else { .. };`
Status parse_local(ParseStream& s, bool fragment) {
  s.advance_token();
  TV_TRY(parse_pat_let(s));
  if (s.peek_punct('=') && !s.peek_op("==") && !s.peek_op("=>")) {
    s.advance_token();
    TV_TRY(parse_expr(s));
    if (s.peek_keyword("else")) {
      s.advance_token();
      TV_TRY(parse_block(s));
    }
  }
  if (s.peek_punct(';')) {
    s.advance_token();
    return Status();
  }
  // A statement passed in an invisible group may leave its `;` outside the group.
  if (fragment && s.is_empty()) return Status();
  return s.expected_here(";");
}

// An invisible group that holds only a visibility (a `$v:vis` fragment): it is the start of the
// item after the group, not a statement of its own.
bool peek_visibility_group(const ParseStream& s) {
  const TokenBuffer& b = s.buffer();
  uint32_t at = s.position();
  uint32_t stop = s.scope_end();
  while (at < stop && b[at].is_open(Delimiter::None)) {
    stop = b[at].partner;
    ++at;
  }
  if (at == s.position() || at >= stop || !b[at].is_ident("pub")) return false;
  const uint32_t next = at + 1;
  return next == stop || (b[next].is_open(Delimiter::Parenthesis) && b.tree_end(next) == stop);
}

// An invisible group of statements (a `$s:stmt` or `$i:item` passed on by a macro).
bool peek_fragment(const ParseStream& s) {
  return s.peek_invisible_group() && !peek_visibility_group(s) &&
         (s.peek_keyword("let") || peek_item(s));
}

// One statement; `fragment` inside an invisible group of statements.
Status parse_stmt(ParseStream& s, bool fragment) {
  if (s.peek_tree().is_punct(';')) {
    s.advance();
    return Status();
  }
  TV_TRY(parse_outer_attrs(s));
  if (s.peek_keyword("let")) return parse_local(s, fragment);
  if (peek_item(s)) return parse_item(s);
  bool complete = false;
  TV_ASSIGN(const Expr expr, parse_stmt_expr(s, complete));
  if (s.peek_tree().is_punct(';')) {
    s.advance();
    return Status();
  }
  // The tail expression needs no `;`.
  if (s.is_empty() || ends_statement(s.buffer(), expr, complete)) return Status();
  return s.expected_here(";");
}

}  // namespace

Status parse_block_contents(ParseStream& s) {
  TV_TRY(parse_inner_attrs(s));
  return s.parse_through_groups(peek_fragment, parse_stmt);
}

bool peek_item(const ParseStream& s) {
  uint32_t n = 0;
  if (s.peek_keyword("pub")) return true;
  if (peek_macro_rules(s)) return true;
  for (;;) {
    const Token& t = s.peek_token(n);
    const Token& next = s.peek_token(n + 1);
    if (t.is_ident("extern") || t.is_ident("static")) {
      // `static ||` closures are not stable Rust; `static` is an item here.
      return true;
    }
    if (t.is_ident("unsafe")) {
      if (next.is_open(Delimiter::Brace)) return false;
      ++n;
      continue;
    }
    if (t.is_ident("async")) {
      if (!next.is_ident("fn") && !next.is_ident("unsafe")) return false;
      ++n;
      continue;
    }
    if (t.is_ident("const")) {
      // `const {` is a block, `const fn` and `const unsafe fn` qualify a function, anything else
      // names a constant (`const X: T = ..;`, `const _: () = ..;`).
      if (next.is_ident("fn") || next.is_ident("unsafe") || next.is_ident("async") ||
          next.is_ident("extern")) {
        ++n;
        continue;
      }
      return next.kind == TokenKind::Ident;
    }
    return is_body_item_word(t) || t.is_ident("use") || t.is_ident("type") || peek_union(s, n);
  }
}

Status parse_item(ParseStream& s) {
  if (s.peek_keyword("pub")) {
    s.advance_token();
    if (s.peek_group(Delimiter::Parenthesis)) s.advance_token();
  }
  if (peek_macro_rules(s)) {
    s.advance_token();
    s.advance_token();
    s.advance_token();
    if (s.peek_group(Delimiter::Brace)) {
      s.advance_token();
      return Status();
    }
    if (!s.peek_group(Delimiter::Parenthesis) && !s.peek_group(Delimiter::Bracket)) {
      return s.expected_here("{");
    }
    s.advance_token();
    if (!s.peek_punct(';')) return s.expected_here(";");
    s.advance_token();
    return Status();
  }
  for (;;) {
    if (s.peek_keyword("unsafe") || s.peek_keyword("async")) {
      s.advance_token();
    } else if (s.peek_keyword("extern")) {
      s.advance_token();
      if (s.peek_keyword("crate")) return skip_to_semi(s);
      if (s.peek_literal()) s.advance_token();
    } else if (s.peek_keyword("const") || s.peek_keyword("static")) {
      const Token& next = s.peek_token(1);
      if (s.peek_keyword("const") && (next.is_ident("fn") || next.is_ident("unsafe") ||
                                      next.is_ident("async") || next.is_ident("extern"))) {
        s.advance_token();
        continue;
      }
      return skip_to_semi(s);
    } else {
      break;
    }
  }
  const Token& t = s.peek_token();
  // An `extern` block: `extern "C" { .. }`.
  if (t.is_open(Delimiter::Brace)) {
    s.advance_token();
    return Status();
  }
  if (is_body_item_word(t) || t.is_ident("union")) return skip_to_body(s);
  if (t.is_ident("use") || t.is_ident("type")) return skip_to_semi(s);
  return s.error_here("expected an item");
}

}  // namespace tarvek
