// What the files of the expression grammar share: expr.cc (operators and trailers), expr_atom.cc
// (operands) and expr_block.cc (the forms that hold blocks) call each other's rules through this
// header. Only they include it; other areas go through expr.h.
#ifndef TARVEK_ENGINE_EXPR_INTERNAL_H_
#define TARVEK_ENGINE_EXPR_INTERNAL_H_

#include <cstdint>
#include <string_view>
#include <utility>

#include "error.h"
#include "stream.h"
#include "syntax.h"

// Each grammar rule on a recursive path keeps its own frame: inlined into a dispatcher, the
// locals of every alternative would be paid at every level of nesting.
#if defined(__GNUC__)
#define TV_RULE __attribute__((noinline))
#elif defined(_MSC_VER)
#define TV_RULE __declspec(noinline)
#else
#define TV_RULE
#endif

namespace tarvek::expr_internal {

// Binding power, loosest first, in the order of the Rust Reference.
enum class Prec : uint8_t {
  Assign,   // = += -= ... (right-associative)
  Range,    // .. ..= (not associative)
  Or,       // ||
  And,      // &&
  Compare,  // == != < > <= >= (not associative)
  BitOr,    // |
  BitXor,   // ^
  BitAnd,   // &
  Shift,    // << >>
  Sum,      // + -
  Product,  // * / %
  Cast,     // as
};

inline Prec tighter(Prec p) {
  return static_cast<Prec>(static_cast<uint8_t>(p) + 1);
}

// Whether `S { .. }` is a struct literal here; not in the head of `if`, `while`, `match`, `for`.
struct Ctx {
  bool allow_struct;
};
inline constexpr Ctx kStruct{true};
inline constexpr Ctx kNoStruct{false};

inline bool punct_ahead(const ParseStream& s, char c, uint32_t n = 0) {
  return s.peek_tree(n).is_punct(c);
}
inline bool keyword_ahead(const ParseStream& s, std::string_view word, uint32_t n = 0) {
  return s.peek_tree(n).is_ident(word);
}
inline bool group_ahead(const ParseStream& s, Delimiter d, uint32_t n = 0) {
  return s.peek_tree(n).is_open(d);
}
// Index past the label at the cursor, or the cursor when there is none. A label is `'` joint to
// an identifier, or an invisible group holding only one: a `$l:lifetime` fragment arrives so.
inline uint32_t label_end(const ParseStream& s) {
  const TokenBuffer& b = s.buffer();
  const uint32_t begin = s.position();
  uint32_t at = begin;
  uint32_t stop = s.scope_end();
  while (at < stop && b[at].is_open(Delimiter::None)) {
    stop = b[at].partner;
    ++at;
    if (at < stop && b[at].is_open(Delimiter::None) && b.tree_end(at) != stop) return begin;
  }
  if (at + 1 >= stop || !b[at].is_punct('\'') || !b[at].joint() ||
      b[at + 1].kind != TokenKind::Ident) {
    return begin;
  }
  if (at == begin) return at + 2;
  return at + 2 == stop ? b.tree_end(begin) : begin;
}
inline bool label_ahead(const ParseStream& s) {
  return label_end(s) != s.position();
}
inline void advance_label(ParseStream& s) {
  const uint32_t end = label_end(s);
  while (s.position() < end)
    s.advance();
}

// Reads the group at the cursor with `parse`, one nesting level deeper. Groups are where the
// heaviest recursive paths go through, so each counts on top of the rule that reads it.
template <class F>
auto parse_nested(ParseStream& s, F&& parse) -> decltype(parse(std::declval<ParseStream&>())) {
  return s.nested([&] { return s.parse_group(std::forward<F>(parse)); });
}

inline Expr node(ExprKind kind, const ParseStream& s, uint32_t begin, bool attrs) {
  Expr e;
  e.kind = kind;
  e.range = s.range_from(begin);
  e.has_attrs = attrs;
  return e;
}

// In expr.cc.
TV_RULE Result<Expr> parse_expr_in(ParseStream& s, Ctx ctx);
// Keywords that cannot begin an expression.
bool cannot_begin_expr(std::string_view word);
// Whether an expression can begin at the cursor (the optional operand of a jump or a range end).
bool can_begin_expr(const ParseStream& s, Ctx ctx);
// Comma-separated expressions up to the end of a group.
TV_RULE Status parse_expr_list(ParseStream& in);
// An expression whose operators all bind at least as tightly as `min`.
TV_RULE Result<Expr> parse_assoc(ParseStream& s, Ctx ctx, Prec min);
// Trailers after `e`, which takes them.
TV_RULE Result<Expr> parse_trailer_chain(ParseStream& s, Expr e);

// In expr_atom.cc. One operand without prefix operators or trailers; `inner_block_like`, when
// given, tells whether an invisible group held a block-like form.
TV_RULE Result<Expr> parse_atom(ParseStream& s, Ctx ctx, uint32_t begin, bool attrs,
                                bool* inner_block_like);

// In expr_block.cc. Each is called at its keyword (or label, or `|`), which it reads.
TV_RULE Status parse_block_group(ParseStream& s);
TV_RULE Result<ExprKind> parse_if(ParseStream& s);
TV_RULE Result<ExprKind> parse_while(ParseStream& s);
TV_RULE Result<ExprKind> parse_loop(ParseStream& s);
TV_RULE Result<ExprKind> parse_for(ParseStream& s);
TV_RULE Result<ExprKind> parse_match(ParseStream& s);
TV_RULE Result<ExprKind> parse_labeled(ParseStream& s);
TV_RULE Result<ExprKind> parse_let(ParseStream& s, Ctx ctx);
TV_RULE Result<ExprKind> parse_closure(ParseStream& s, Ctx ctx);
TV_RULE Result<ExprKind> parse_keyword_block(ParseStream& s, std::string_view word);
TV_RULE Result<ExprKind> parse_async(ParseStream& s, Ctx ctx);

}  // namespace tarvek::expr_internal

#endif  // TARVEK_ENGINE_EXPR_INTERNAL_H_
