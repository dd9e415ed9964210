// The parse stream: a cursor over one scope of a TokenBuffer.
//
// A stream is a small copyable value {position, scope end} plus a pointer to the state shared by
// the whole parse (leftover record, nesting depth). A scope is the whole input or the contents of
// one group. Every rule looks ahead through this one vocabulary, in two grains:
//   - trees (`peek_tree`, `peek_tree_op`, `advance`): a group is one tree, an invisible one
//     included, as where an expression takes an invisible group for one operand;
//   - tokens (`peek_punct`, `peek_ident`, `peek_op`, ..., `advance_token`): invisible groups are
//     looked into, and consuming a token found that way leaves the cursor inside the invisible
//     group, which is left again automatically at its end.
// In both, an empty invisible group (an empty fragment such as an empty `$v:vis`) between tokens
// holds nothing and is stepped over. Only `is_empty` still sees one at the end of a scope, so
// that a rule expecting more there reports it. Multi-character operators are punctuation runs
// with joint spacing: `=>` is `=` joint then `>`.
#ifndef TARVEK_ENGINE_STREAM_H_
#define TARVEK_ENGINE_STREAM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "error.h"
#include "span.h"
#include "token.h"

namespace tarvek {

// Deeper nesting than this is a compile error instead of a stack overflow.
inline constexpr uint32_t kMaxNesting = 1000;

struct ParseState {
  // The first token left unread inside a group whose contents a rule finished with.
  std::optional<Error> leftover;
  // Nesting levels taken by rules, and groups entered straight inside another group (see
  // `Nesting`); whether the innermost level already has a group read inside it (true at the top,
  // where there is no level).
  uint32_t depth = 0;
  uint32_t group_depth = 0;
  bool level_used = true;
};

class ParseStream {
 public:
  // A stream over the whole buffer; its end-of-input span is the call site.
  ParseStream(const TokenBuffer& buffer, ParseState& state);

  const TokenBuffer& buffer() const { return *buffer_; }
  uint32_t position() const { return pos_; }
  uint32_t scope_end() const { return end_; }

  // No tree left in this scope; an empty invisible group at its end is still one.
  bool is_empty() const { return pos_ >= end_; }

  // The n-th tree after the cursor (an invisible group is returned as the group), or the End
  // sentinel. Empty invisible groups are stepped over.
  const Token& peek_tree(uint32_t n = 0) const { return (*buffer_)[peek_tree_index(n)]; }
  uint32_t peek_tree_index(uint32_t n = 0) const {
    // The next tree is nearly always plain: that case stays inline.
    if (n == 0 && pos_ < end_ && is_plain((*buffer_)[pos_])) return pos_;
    return peek_tree_from(pos_, n);
  }
  // The punctuation run `op` in the next trees, every character but the last joint to the next.
  // Unlike `peek_op` it does not look into invisible groups: in an expression an invisible group
  // is one operand, never the operator after one.
  bool peek_tree_op(std::string_view op) const;
  // An invisible group at the cursor, an empty one too: where an operand, a type or a statement
  // is due, such a group is one, and reading an empty one reports that nothing is in it.
  bool peek_invisible_group() const {
    return pos_ < end_ && (*buffer_)[pos_].is_open(Delimiter::None);
  }
  // Index of the first leaf-or-delimited-group token at or after the cursor, looking through
  // invisible groups (`n` further such tokens ahead). The End sentinel's index when none is left.
  uint32_t peek_token_index(uint32_t n = 0) const {
    if (n == 0 && pos_ < end_ && is_plain((*buffer_)[pos_])) return pos_;
    return peek_token_from(pos_, n);
  }
  const Token& peek_token(uint32_t n = 0) const { return (*buffer_)[peek_token_index(n)]; }

  bool peek_ident() const { return peek_token().kind == TokenKind::Ident; }
  // The identifier `text` (a keyword is an identifier with the keyword's text).
  bool peek_keyword(std::string_view text, uint32_t n = 0) const {
    return peek_token(n).is_ident(text);
  }
  bool peek_literal() const { return peek_token().kind == TokenKind::Literal; }
  bool peek_punct(char c, uint32_t n = 0) const { return peek_token(n).is_punct(c); }
  // A run of punctuation spelling `op`, every character but the last joint to the next.
  bool peek_op(std::string_view op) const;
  // A lifetime or label: `'` joint followed by an identifier.
  bool peek_lifetime() const;
  // A delimited group (not an invisible one) with delimiter `d` next.
  bool peek_group(Delimiter d) const { return peek_token().is_open(d); }

  // Consumes the next tree (a group whole) and returns its index.
  uint32_t advance();
  // Consumes the next token, entering invisible groups first; returns its index. At a delimited
  // group it consumes the group whole.
  uint32_t advance_token();
  // Consumes the punctuation run `op` (the caller has peeked it). Returns the index of its first
  // character.
  uint32_t advance_op(std::string_view op);

  // Runs `parse` over the contents of the delimited group that is the next token (looking
  // through invisible groups, as `peek_group` does) and steps past the group. When `parse`
  // succeeds but leaves tokens unread, the first of them is recorded as the parse's leftover
  // (see `parse_all`). Entering the group passes the depth budget (see `Nesting`).
  template <class F>
  auto parse_group(F&& parse) -> decltype(parse(std::declval<ParseStream&>())) {
    return parse_contents(peek_token_index(), std::forward<F>(parse));
  }
  // Same for the invisible group at the cursor (`peek_invisible_group()`).
  template <class F>
  auto parse_invisible_group(F&& parse) -> decltype(parse(std::declval<ParseStream&>())) {
    return parse_contents(pos_, std::forward<F>(parse));
  }
  // Reads this scope to its end with `item(scope, in_group)`, where `opens(scope)` says that the
  // next tree is an invisible group holding items of its own (statements passed on by a macro as
  // `$s:stmt` or `$i:item`); `in_group` is true inside one. Such groups are read in this loop from
  // a stack of scopes on the heap rather than by recursion, so wrapping them takes no stack and
  // no level of any rule; more than kMaxNesting of them inside each other is too deep, as for
  // every other kind of nesting.
  template <class Opens, class Item>
  Status parse_through_groups(Opens&& opens, Item&& item) {
    std::vector<ParseStream> groups;  // the groups entered, innermost last
    for (;;) {
      ParseStream& scope = groups.empty() ? *this : groups.back();
      if (scope.is_empty()) {
        if (groups.empty()) return Status();
        groups.pop_back();
      } else if (opens(std::as_const(scope))) {
        if (groups.size() >= kMaxNesting) return scope.too_deep();
        ParseStream inner = scope.enter_group(scope.pos_);
        groups.push_back(inner);
      } else {
        TV_TRY(item(scope, !groups.empty()));
      }
    }
  }
  // Runs `parse` one nesting level deeper: the budget of a rule that can call itself.
  template <class F>
  auto nested(F&& parse) -> decltype(parse()) {
    Nesting level(*this);
    if (level.too_deep()) return too_deep();
    return parse();
  }

  // A copy that reads ahead without recording leftovers; take its position with `advance_to`.
  ParseStream fork() const;
  void advance_to(const ParseStream& fork) { pos_ = fork.pos_; }

  // Token range from `begin` to the cursor (the trees consumed since `begin` was taken).
  TokenRange range_from(uint32_t begin) const { return TokenRange{begin, pos_}; }

  // An error at the current position: at the next token (a delimited group's opening delimiter),
  // or, when the scope is empty, "unexpected end of input, " + message at the end-of-input span.
  Error error_here(std::string_view message) const;
  // "expected `tok`" at the next token, or at the end-of-input span when the scope is empty
  // (without the end-of-input prefix): the arm's `=>` and `,` and the scrutinee's `,`.
  Error expected(std::string_view tok) const;
  // "expected `tok`" as `error_here` makes it: with the end-of-input prefix at the end of the
  // scope (inside a group, at its closing delimiter). For the grammar's own missing tokens.
  Error expected_here(std::string_view tok) const;
  // The error for nesting deeper than kMaxNesting.
  Error too_deep() const { return error_here("nesting is too deep"); }
  // Span of the next token for errors; the end-of-input span when the scope is empty.
  SpanHandle span_here() const;

  // The depth budget: `too_deep()` past kMaxNesting levels. Every recursion of the parser passes
  // it: a rule that calls itself takes a level (`nested`), and entering a group passes it too. A
  // group read by a rule belongs to the rule's level. A group entered straight inside another
  // group, with no rule level between them, takes a level of a second budget of the same size
  // (`GroupLevel`), so that groups never use up the levels of the rules around them.
  class Nesting {
   public:
    explicit Nesting(ParseStream& s) : state_(*s.state_), saved_used_(state_.level_used) {
      ++state_.depth;
      state_.level_used = false;
    }
    ~Nesting() {
      --state_.depth;
      state_.level_used = saved_used_;
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool too_deep() const { return state_.depth > kMaxNesting; }

   private:
    ParseState& state_;
    bool saved_used_;
  };

 private:
  ParseStream(const TokenBuffer& buffer, ParseState& state, uint32_t pos, uint32_t end,
              SpanHandle end_span, Delimiter scope, bool record);
  ParseStream enter_group(uint32_t open);
  // Entering a group: counted only when the innermost level already has a group inside it.
  class GroupLevel {
   public:
    explicit GroupLevel(ParseState& state) : state_(state), counted_(state.level_used) {
      if (counted_) ++state_.group_depth;
      state_.level_used = true;
    }
    ~GroupLevel() {
      if (counted_) --state_.group_depth;
      state_.level_used = counted_;
    }
    GroupLevel(const GroupLevel&) = delete;
    GroupLevel& operator=(const GroupLevel&) = delete;
    bool too_deep() const { return counted_ && state_.group_depth > kMaxNesting; }

   private:
    ParseState& state_;
    bool counted_;  // also the innermost level's flag before the group
  };
  template <class F>
  auto parse_contents(uint32_t open, F&& parse) -> decltype(parse(std::declval<ParseStream&>())) {
    GroupLevel level(*state_);
    if (level.too_deep()) return too_deep();
    ParseStream inner = enter_group(open);
    auto result = parse(inner);
    if (result.ok()) inner.record_leftover();
    return result;
  }
  void record_leftover();
  friend Status finish_all(ParseStream& stream, ParseState& state);
  void skip_closed_invisible();
  // Moves the cursor past the tree at `index` (to the scope end when `index` is past it) and
  // returns `index`.
  uint32_t step_past(uint32_t index);
  // Neither a Close nor an invisible group: a tree that every peek takes as it stands.
  static bool is_plain(const Token& t) {
    return t.kind != TokenKind::Close && !t.is_open(Delimiter::None);
  }
  // The walks of `peek_tree_index` and `peek_token_index` from entry `i`, `n` trees on.
  uint32_t peek_tree_from(uint32_t i, uint32_t n) const;
  uint32_t peek_token_from(uint32_t i, uint32_t n) const;
  // Index of the first entry at or after `i` that is neither a Close nor an empty invisible
  // group; the scope end when none is left.
  uint32_t skip_empty(uint32_t i) const;
  // The first leaf or delimited group at or after `i`, looking through invisible groups; the
  // scope end when none is left.
  uint32_t first_token(uint32_t i) const;

  const TokenBuffer* buffer_;
  ParseState* state_;
  uint32_t pos_;
  uint32_t end_;
  SpanHandle end_span_;
  Delimiter scope_;  // delimiter of the group this scope is the contents of
  bool record_;      // false for forks
};

// The shape of a comma-separated list.
struct CommaList {
  size_t count = 0;             // items read
  bool trailing_comma = false;  // the last item was followed by a comma
};

// Reads items separated by commas up to the end of the scope, a trailing comma allowed. A missing
// comma ends the list, and the leftover rule of the group reports the token found. `item` returns
// a Status or Result, or a Result<bool> that is false after an item that must come last (a
// rest `..`).
template <class F>
Result<CommaList> parse_comma_list(ParseStream& in, F&& item) {
  CommaList list;
  while (!in.is_empty()) {
    if constexpr (std::is_same_v<decltype(item(in)), Result<bool>>) {
      TV_ASSIGN(const bool more, item(in));
      if (!more) break;
    } else {
      TV_TRY(item(in));
    }
    ++list.count;
    list.trailing_comma = false;
    if (!in.peek_punct(',')) break;
    in.advance_token();
    list.trailing_comma = true;
  }
  return list;
}

// The whole-input rule after a successful parse of the whole input.
Status finish_all(ParseStream& stream, ParseState& state);

// Runs `parse` over the whole input and applies the whole-input rule: a leftover recorded inside
// a group ("unexpected token, expected `)`" and the like), then tokens left at the top level
// ("unexpected token").
template <class F>
auto parse_all(const TokenBuffer& buffer, F&& parse)
    -> decltype(parse(std::declval<ParseStream&>())) {
  ParseState state;
  ParseStream stream(buffer, state);
  auto result = parse(stream);
  if (!result.ok()) return result;
  Status done = finish_all(stream, state);
  if (!done.ok()) return std::move(done).error();
  return result;
}

}  // namespace tarvek

#endif  // TARVEK_ENGINE_STREAM_H_
