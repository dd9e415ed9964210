// Paths are read segment by segment. In expression style generic arguments need `::<`, so that
// `a < b` stays a comparison; in type style they follow the segment directly. A `>` closing a
// generic list is one punctuation token, so `Vec<Vec<u8>>` and `Vec<u8>=` close one level at a
// time without splitting anything.
#include "path.h"

#include <algorithm>
#include <array>

#include "attr.h"
#include "expr.h"
#include "ty.h"

namespace tarvek {

namespace {

// Sorted (byte order), for binary search.
constexpr std::array<std::string_view, 53> kReserved = {
    "$crate", "Self",   "_",        "abstract", "as",      "async",    "await", "become", "box",
    "break",  "const",  "continue", "crate",    "do",      "dyn",      "else",  "enum",   "extern",
    "false",  "final",  "fn",       "for",      "if",      "impl",     "in",    "let",    "loop",
    "macro",  "match",  "mod",      "move",     "mut",     "override", "priv",  "pub",    "ref",
    "return", "self",   "static",   "struct",   "super",   "trait",    "true",  "try",    "type",
    "typeof", "unsafe", "unsized",  "use",      "virtual", "where",    "while", "yield"};

constexpr bool sorted_words() {
  for (size_t i = 1; i < kReserved.size(); ++i) {
    if (!(kReserved[i - 1] < kReserved[i])) return false;
  }
  return true;
}
static_assert(sorted_words(), "kReserved must stay sorted");

constexpr size_t longest_word() {
  size_t longest = 0;
  for (std::string_view word : kReserved) {
    if (word.size() > longest) longest = word.size();
  }
  return longest;
}
constexpr size_t kLongestReserved = longest_word();

bool peek_segment(const ParseStream& s, uint32_t n = 0) {
  const Token& t = s.peek_token(n);
  return t.kind == TokenKind::Ident &&
         (!is_reserved_word(t.text) || is_path_segment_keyword(t.text));
}

// `<` that opens generic arguments right after a type-style segment; `<=` never does.
bool peek_type_generics(const ParseStream& s) {
  return s.peek_punct('<') && !s.peek_op("<=");
}

// `=` of an associated binding (`Assoc = T`), not `==`.
bool peek_binding_eq(const ParseStream& s) {
  return s.peek_punct('=') && !s.peek_op("==");
}
// `:` of an associated bound (`Assoc: Tr`), not `::`.
bool peek_bound_colon(const ParseStream& s) {
  return s.peek_punct(':') && !peek_path_sep(s);
}

bool peek_const_arg(const ParseStream& s) {
  return s.peek_literal() || s.peek_punct('-') || s.peek_keyword("true") ||
         s.peek_keyword("false") || s.peek_group(Delimiter::Brace);
}

// A const generic argument: a literal (negative too), `true`/`false`, or a block.
Status parse_const_arg(ParseStream& s) {
  if (s.peek_group(Delimiter::Brace)) {
    TV_TRY(parse_block(s));
    return Status();
  }
  if (s.peek_punct('-')) {
    s.advance_token();
    if (!s.peek_literal()) return s.error_here("expected a literal after `-`");
  }
  s.advance_token();
  return Status();
}

// `(A, B) -> C` after a type-style segment.
Status parse_fn_sugar(ParseStream& s) {
  TV_TRY(s.parse_group([](ParseStream& in) {
    return parse_comma_list(in, [](ParseStream& item) { return parse_type(item); });
  }));
  return parse_return_type(s);
}

// One segment: an identifier with its generic arguments (or `Fn(..)` sugar in type style).
Status parse_segment(ParseStream& s, PathStyle style) {
  if (!peek_segment(s)) return s.error_here("expected identifier");
  s.advance_token();
  if (peek_path_sep(s) && s.peek_punct('<', 2)) {
    s.advance_op("::");
    return parse_generic_args(s);
  }
  if (style == PathStyle::Type) {
    if (peek_type_generics(s)) return parse_generic_args(s);
    if (s.peek_group(Delimiter::Parenthesis)) return parse_fn_sugar(s);
  }
  return Status();
}

// Further `::segment`s. A `::` followed by anything else (`a::*`, `a::{..}`) is left to the
// caller.
Status parse_path_tail(ParseStream& s, PathStyle style) {
  while (peek_path_sep(s) && peek_segment(s, 2)) {
    s.advance_op("::");
    TV_TRY(parse_segment(s, style));
  }
  return Status();
}

// `<T>::x` or `<T as Tr>::x`: the qualified part and the first segment after it.
Status parse_qself(ParseStream& s, PathStyle style) {
  s.advance_token();
  TV_TRY(parse_type(s));
  if (s.peek_keyword("as")) {
    s.advance_token();
    TV_TRY(parse_path(s, PathStyle::Type));
  }
  if (!s.peek_punct('>')) return s.expected(">");
  s.advance_token();
  if (!peek_path_sep(s)) return s.expected("::");
  s.advance_op("::");
  return parse_segment(s, style);
}

// Lifetime bounds after `'a:` in a binder: `'b + 'c`.
void skip_lifetime_bounds(ParseStream& s) {
  while (s.peek_lifetime()) {
    s.advance_token();
    s.advance_token();
    if (!s.peek_punct('+')) break;
    s.advance_token();
  }
}

Status parse_generic_arg(ParseStream& s) {
  if (s.peek_lifetime()) {
    s.advance_token();
    s.advance_token();
    return Status();
  }
  if (peek_const_arg(s)) return parse_const_arg(s);
  if (is_plain_ident(s.peek_token())) {
    const Token& after = s.peek_token(1);
    const bool generics = after.is_punct('<');
    if (after.is_punct('=') || after.is_punct(':') || generics) {
      s.advance_token();
      // `Assoc<T>` is read once; when no `=` or `:` follows, it was the first segment of a type.
      if (generics) TV_TRY(parse_generic_args(s));
      if (peek_binding_eq(s)) {
        s.advance_token();
        if (peek_const_arg(s)) return parse_const_arg(s);
        TV_TRY(parse_type(s));
        return Status();
      }
      if (peek_bound_colon(s)) {
        s.advance_token();
        return parse_bounds(s);
      }
      TV_TRY(parse_path_tail(s, PathStyle::Type));
      if (s.peek_punct('+')) {
        s.advance_token();
        return parse_bounds(s);
      }
      return Status();
    }
  }
  TV_TRY(parse_type(s));
  return Status();
}

}  // namespace

bool is_reserved_word(std::string_view text) {
  // Most identifiers are longer than every reserved word; this is asked of each one read.
  if (text.size() > kLongestReserved) return false;
  return std::binary_search(kReserved.begin(), kReserved.end(), text);
}

bool is_path_segment_keyword(std::string_view text) {
  return text == "self" || text == "Self" || text == "super" || text == "crate" || text == "$crate";
}

bool is_plain_ident(const Token& token) {
  return token.kind == TokenKind::Ident && !is_reserved_word(token.text);
}

bool peek_path_sep(const ParseStream& s, uint32_t n) {
  const Token& first = s.peek_token(n);
  return first.is_punct(':') && first.joint() && s.peek_punct(':', n + 1);
}

bool peek_path_start(const ParseStream& s) {
  return peek_segment(s) || peek_path_sep(s) || s.peek_punct('<');
}

Result<TokenRange> parse_path(ParseStream& s, PathStyle style) {
  return s.nested([&]() -> Result<TokenRange> {
    const uint32_t begin = s.position();
    if (s.peek_punct('<')) {
      TV_TRY(parse_qself(s, style));
    } else {
      if (peek_path_sep(s)) s.advance_op("::");
      TV_TRY(parse_segment(s, style));
    }
    TV_TRY(parse_path_tail(s, style));
    return s.range_from(begin);
  });
}

Status parse_generic_args(ParseStream& s) {
  return s.nested([&]() -> Status {
    s.advance_token();  // `<`
    while (!s.peek_punct('>')) {
      TV_TRY(parse_generic_arg(s));
      if (s.peek_punct(',')) {
        s.advance_token();
      } else if (!s.peek_punct('>')) {
        return s.expected(">");
      }
    }
    s.advance_token();  // `>`, one character even when joint to another `>` or `=`
    return Status();
  });
}

Status parse_opt_bound_lifetimes(ParseStream& s) {
  if (!s.peek_keyword("for") || !s.peek_punct('<', 1)) return Status();
  s.advance_token();
  s.advance_token();
  while (!s.peek_punct('>')) {
    TV_TRY(parse_outer_attrs(s));
    if (s.peek_lifetime()) {
      s.advance_token();
      s.advance_token();
      if (peek_bound_colon(s)) {
        s.advance_token();
        skip_lifetime_bounds(s);
      }
    } else if (is_plain_ident(s.peek_token())) {
      s.advance_token();
      if (peek_bound_colon(s)) {
        s.advance_token();
        TV_TRY(parse_bounds(s));
      }
    } else {
      return s.error_here("expected a lifetime");
    }
    if (s.peek_punct(',')) {
      s.advance_token();
    } else if (!s.peek_punct('>')) {
      return s.expected(">");
    }
  }
  s.advance_token();
  return Status();
}

}  // namespace tarvek
