/*
 * Turns Rust source text into token records for the engine's buffer, and prints token operations
 * back as text. Lexed runs a Lexer once over the source; it appends token text to one string,
 * records to a second list and positions to a third, and the records refer to the other two by
 * offset and index. When the whole source has lexed, the records become a TokenBuffer. In the
 * other direction print_ops walks a builder's operations through a Printer, which sets the blanks,
 * and fetches copied trees from the input's buffer.
 */
#include "lexer.h"

#include "../literal.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tarvek::testing {

namespace {

// Invisible-group markers; they never occur in Rust source.
constexpr std::string_view kNoneOpen = "\u27E6";
constexpr std::string_view kNoneClose = "\u27E7";

// The quote is listed, but token() sends it to lifetime_or_char before it looks here, and punct()
// leaves it out when it decides on jointness.
constexpr std::string_view kPunctChars = "~!@#$%^&*-=+|;:,.<>/?'";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_punct_char(char c) {
  return c != '\0' && kPunctChars.find(c) != std::string_view::npos;
}
// UTF-8 continuation bytes have the top bits 10. `⟦` is one lead byte and two of these, so
// counting the other bytes counts characters.
bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string pos_text(SourcePos p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

// Single-use: run() goes from the first byte to the last and appends to containers that belong to
// the caller. The first failure clears ok_, and that stops the main loop, so no token is read
// after an error.
class Lexer {
 public:
  Lexer(std::string_view src, std::string& text, std::vector<tv_in_token>& records,
        std::vector<SourcePos>& spans)
      : src_(src), text_(text), records_(records), spans_(spans) {}

  // Lexes the whole source; false with `error` set on bad input.
  bool run(std::string& error) {
    while (ok_) {
      skip_trivia();
      // skip_trivia can itself fail, on an unterminated block comment, so ok_ is tested again
      // before a token is read.
      if (!ok_ || at_end()) break;
      token();
    }
    if (ok_ && !groups_.empty()) {
      // Reports the innermost open group: `(x) [` gives `1:5: unclosed delimiter` for the bracket.
      const OpenGroup& g = groups_.back();
      fail(g.pos, "unclosed delimiter `" + std::string(g.open) + "`");
    }
    if (!ok_) error = error_;
    return ok_;
  }

 private:
  struct OpenGroup {
    // An index into records_, not a pointer, because the vector may move its elements as it grows.
    size_t record;
    uint8_t delimiter;
    std::string_view open;
    SourcePos pos;
  };

  bool at_end() const { return pos_ >= src_.size(); }
  // Gives NUL past the end, so lookahead needs no bounds test. A NUL in the source looks the same,
  // which is why loops ask at_end() as well.
  char at(size_t i) const { return i < src_.size() ? src_[i] : '\0'; }
  char cur() const { return at(pos_); }
  // Length in bytes of the character at byte `i`.
  size_t char_len(size_t i) const {
    size_t n = 1;
    while (i + n < src_.size() && is_continuation(src_[i + n]))
      ++n;
    return n;
  }
  bool starts_with(size_t i, std::string_view s) const {
    // The clamp matters because string_view::substr throws when its start lies past the end.
    return src_.substr(std::min(i, src_.size())).substr(0, s.size()) == s;
  }
  bool is_marker(size_t i) const { return starts_with(i, kNoneOpen) || starts_with(i, kNoneClose); }
  bool is_id_start(size_t i) const {
    const char c = at(i);
    if (c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    // Takes a non-ASCII character as a letter, without consulting Unicode tables. The group
    // markers are left out, so in `⟦a⟧` the identifier ends before the closer.
    return static_cast<unsigned char>(c) >= 0x80 && !is_marker(i);
  }
  bool is_id_continue(size_t i) const { return is_id_start(i) || is_digit(at(i)); }

  // The one place that moves pos_ and here_, which keeps byte offset and line:column in step. A
  // character adds its column on its lead byte, so the three bytes of `⟦` add 1, 0 and 0.
  void bump() {
    if (at_end()) return;
    const char c = src_[pos_++];
    if (c == '\n') {
      ++here_.line;
      here_.column = 1;
    } else if (!is_continuation(c)) {
      ++here_.column;
    }
  }
  void bump_char() {
    const size_t n = char_len(pos_);
    for (size_t i = 0; i < n; ++i)
      bump();
  }
  void bump_n(size_t n) {
    for (size_t i = 0; i < n; ++i)
      bump();
  }
  void eat_ident_continue() {
    while (!at_end() && is_id_continue(pos_))
      bump_char();
  }

  void fail(SourcePos p, const std::string& message) {
    // Keeps the first error; a later one would merely follow from it.
    if (!ok_) return;
    ok_ = false;
    error_ = pos_text(p) + ": " + message;
  }

  // A handle is an index into spans_. Lexed puts a placeholder at index 0 beforehand, so tokens
  // get handles from 1 on.
  SpanHandle new_span(SourcePos p) {
    spans_.push_back(p);
    return static_cast<SpanHandle>(spans_.size() - 1);
  }

  void push_text_token(uint8_t kind, std::string_view text, SourcePos p, uint8_t spacing) {
    tv_in_token r{};
    r.kind = kind;
    r.spacing = spacing;
    // The offset has to be taken before the append below. For `ab +` the pool becomes `ab+`: the
    // identifier is offset 0, length 2, and the plus is offset 2, length 1.
    r.text_offset = static_cast<uint32_t>(text_.size());
    r.text_len = static_cast<uint32_t>(text.size());
    r.span = new_span(p);
    text_.append(text);
    records_.push_back(r);
  }

  // Drops blanks and comments. Doc comments go the same way, so they leave no tokens.
  void skip_trivia() {
    while (!at_end()) {
      const char c = cur();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        bump();
      } else if (c == '/' && at(pos_ + 1) == '/') {
        while (!at_end() && cur() != '\n')
          bump();
      } else if (c == '/' && at(pos_ + 1) == '*') {
        const SourcePos start = here_;
        bump_n(2);
        int depth = 1;
        while (depth > 0) {
          if (at_end()) return fail(start, "unterminated block comment");
          if (cur() == '/' && at(pos_ + 1) == '*') {
            ++depth;
            bump_n(2);
          } else if (cur() == '*' && at(pos_ + 1) == '/') {
            --depth;
            bump_n(2);
          } else {
            bump();
          }
        }
      } else {
        return;
      }
    }
  }

  // Picks the token kind from up to three bytes of lookahead. Each branch consumes at least one
  // byte or fails, so the loop in run() comes to an end. The prefixed forms must be tried before
  // the plain identifier, because `r`, `b` and `c` are letters too.
  void token() {
    const size_t start = pos_;
    const SourcePos p = here_;
    const char c = cur();
    const char c1 = at(pos_ + 1);
    const char c2 = at(pos_ + 2);
    if (starts_with(pos_, kNoneOpen)) return open_group(TV_NONE, kNoneOpen);
    if (starts_with(pos_, kNoneClose)) return close_group(TV_NONE, kNoneClose);
    switch (c) {
      case '(':
        return open_group(TV_PAREN, "(");
      case '[':
        return open_group(TV_BRACKET, "[");
      case '{':
        return open_group(TV_BRACE, "{");
      case ')':
        return close_group(TV_PAREN, ")");
      case ']':
        return close_group(TV_BRACKET, "]");
      case '}':
        return close_group(TV_BRACE, "}");
      case '"':
        bump();
        return quoted_string(start, p);
      case '\'':
        return lifetime_or_char(start, p);
      default:
        break;
    }
    if (is_digit(c)) return number(start, p);
    // Tells `r#name` from `r#"text"#` by the third character: a quote or another `#` cannot start
    // an identifier, so those fall through to the raw string.
    if (c == 'r' && c1 == '#' && is_id_start(pos_ + 2)) return raw_ident(start, p);
    if (c == 'r' && (c1 == '"' || c1 == '#')) {
      bump();
      return raw_string(start, p);
    }
    if ((c == 'b' || c == 'c') && c1 == '"') {
      bump_n(2);
      return quoted_string(start, p);
    }
    if ((c == 'b' || c == 'c') && c1 == 'r' && (c2 == '"' || c2 == '#')) {
      bump_n(2);
      return raw_string(start, p);
    }
    if (c == 'b' && c1 == '\'') {
      bump_n(2);
      return quoted_char(start, p, /*byte=*/true);
    }
    if (is_id_start(pos_)) return ident(start, p);
    if (is_punct_char(c) && c != '\'') return punct(p);
    fail(p, "unknown start of token: `" + std::string(src_.substr(start, char_len(start))) + "`");
  }

  void open_group(uint8_t delimiter, std::string_view open) {
    const SourcePos p = here_;
    tv_in_token r{};
    r.kind = TV_OPEN;
    r.delimiter = delimiter;
    r.span = new_span(p);
    r.open_span = new_span(p);
    // records_.size() is the index the opening record gets in the next statement, so this push has
    // to come first. close_group uses it to fill in close_span.
    groups_.push_back(OpenGroup{records_.size(), delimiter, open, p});
    records_.push_back(r);
    bump_n(open.size());
  }

  void close_group(uint8_t delimiter, std::string_view close) {
    const SourcePos p = here_;
    if (groups_.empty())
      return fail(p, "unexpected closing delimiter `" + std::string(close) + "`");
    // A copy, since the entry is popped before its record index is used.
    const OpenGroup g = groups_.back();
    // `(]` fails here at 1:2 and names the parenthesis at 1:1. The group stays on the stack, but
    // with ok_ cleared run() does not report it as unclosed.
    if (g.delimiter != delimiter) {
      return fail(p, "mismatched closing delimiter `" + std::string(close) + "` for `" +
                         std::string(g.open) + "` at " + pos_text(g.pos));
    }
    groups_.pop_back();
    tv_in_token r{};
    r.kind = TV_CLOSE;
    r.delimiter = delimiter;
    r.span = new_span(p);
    // The opening record and the closing record share this one handle for the closer's position.
    records_[g.record].close_span = r.span;
    records_.push_back(r);
    bump_n(close.size());
  }

  void punct(SourcePos p) {
    const char c = cur();
    bump();
    // Joint when another operator character follows at once. A quote there starts a lifetime or
    // a character literal, and a slash may start a comment: neither is an operator.
    const char next = cur();
    const bool comment = next == '/' && (at(pos_ + 1) == '/' || at(pos_ + 1) == '*');
    // In `=>` the `=` is joint and the `>` alone; in `= >` both are alone. In `&'a` and `=//` the
    // first character is alone as well.
    const bool joint = is_punct_char(next) && next != '\'' && !comment;
    push_text_token(TV_PUNCT, std::string_view(&c, 1), p, joint ? TV_JOINT : TV_ALONE);
  }

  void ident(size_t start, SourcePos p) {
    eat_ident_continue();
    const char next = cur();
    // The known prefixes were taken in token(), so a quote or `#` right after a name means a
    // prefix the language does not have, as in `f"x"`.
    if (next == '#' || next == '"' || next == '\'') {
      return fail(p, "prefix `" + std::string(src_.substr(start, pos_ - start)) + "` is unknown");
    }
    push_text_token(TV_IDENT, src_.substr(start, pos_ - start), p, TV_ALONE);
  }

  void raw_ident(size_t start, SourcePos p) {
    bump_n(2);
    eat_ident_continue();
    // The name without `r#` serves the check below alone; the token's text keeps the prefix.
    const std::string_view name = src_.substr(start + 2, pos_ - start - 2);
    if (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self") {
      return fail(p, "`" + std::string(name) + "` cannot be a raw identifier");
    }
    push_text_token(TV_IDENT, src_.substr(start, pos_ - start), p, TV_ALONE);
  }

  void literal_end(size_t start, SourcePos p) {
    // A suffix belongs to the literal's own token, so `1u8` is one record. Which suffixes make
    // sense is not checked here.
    if (is_id_start(pos_)) eat_ident_continue();  // the suffix
    push_text_token(TV_LITERAL, src_.substr(start, pos_ - start), p, TV_ALONE);
  }

  // After the opening quote.
  void quoted_string(size_t start, SourcePos p) {
    for (;;) {
      if (at_end()) return fail(p, "unterminated double quote string");
      const char c = cur();
      if (c == '"') break;
      bump();
      // Takes the character after a backslash along with it, so an escaped quote does not end the
      // string.
      if (c == '\\' && !at_end()) bump_char();
    }
    bump();
    // start is at the prefix for `b"` and `c"` strings, so string_value gets to judge unprefixed
    // strings alone.
    if (src_[start] == '"' && !string_value(src_.substr(start, pos_ - start))) {
      return fail(p, "invalid escape or character in string literal");
    }
    literal_end(start, p);
  }

  // At the first `#` or the quote after the prefix.
  void raw_string(size_t start, SourcePos p) {
    size_t hashes = 0;
    while (cur() == '#') {
      ++hashes;
      bump();
    }
    if (hashes > 255)
      return fail(p, "too many `#` symbols: raw strings may be delimited by up to 255");
    if (cur() != '"') return fail(p, "invalid raw string literal: expected `\"` after the `#`s");
    bump();
    for (;;) {
      if (at_end()) return fail(p, "unterminated raw string");
      const char c = cur();
      bump_char();
      if (c != '"') continue;
      // A quote followed by too few `#` is content. In `r##"a"#b"##` the second quote finds one of
      // two and the scan goes on; the third finds both. Without hashes the first quote ends the
      // string.
      size_t closing = 0;
      while (closing < hashes && cur() == '#') {
        ++closing;
        bump();
      }
      if (closing == hashes) break;
    }
    literal_end(start, p);
  }

  void lifetime_or_char(size_t start, SourcePos p) {
    bump();  // the quote
    const size_t first = pos_;
    const size_t second = first + char_len(first);
    // A quote after exactly one character means a character literal: `'a'` is one, `'a,` starts a
    // lifetime. Digits are let through so that `'12'` and `'1` get their own messages below.
    const bool can_be_lifetime =
        !at_end() && at(second) != '\'' && (is_id_start(first) || is_digit(at(first)));
    if (!can_be_lifetime) return quoted_char(start, p, /*byte=*/false);
    bump_char();
    eat_ident_continue();
    if (cur() == '\'') {
      // 'ab': a character literal that is too long.
      return fail(p, "character literal may only contain one codepoint");
    }
    if (is_digit(at(first))) return fail(p, "lifetimes cannot start with a number");
    // The quote is one column wide and the name follows on the same line, so its position needs no
    // tracking.
    const SourcePos name_pos{p.line, p.column + 1};
    push_text_token(TV_PUNCT, "'", p, TV_JOINT);
    push_text_token(TV_IDENT, src_.substr(first, pos_ - first), name_pos, TV_ALONE);
  }

  // After the opening quote of '.' or b'.'.
  void quoted_char(size_t start, SourcePos p, bool byte) {
    const size_t body = pos_;
    // One unescaped character and a quote: the common case. It takes `'''` as well, with a quote
    // as content, which valid_char_content then rejects.
    if (!at_end() && cur() != '\\' && at(pos_ + char_len(pos_)) == '\'') {
      bump_char();
    } else {
      // Handles escapes and malformed literals by looking for the closing quote. For `''` it stops
      // at once, and the empty content is rejected below.
      for (;;) {
        const char c = cur();
        // Gives up at a slash or a line end instead of running on into later code; a newline right
        // before the closing quote is let through and fails as invalid content.
        if (at_end() || c == '/' || (c == '\n' && at(pos_ + 1) != '\'')) {
          return fail(p, "unterminated character literal");
        }
        if (c == '\'') break;
        bump();
        if (c == '\\' && !at_end()) bump_char();
      }
    }
    const std::string_view content = src_.substr(body, pos_ - body);
    bump();  // the closing quote
    if (!valid_char_content(content, byte)) {
      return fail(p, std::string("invalid ") + (byte ? "byte" : "character") + " literal");
    }
    literal_end(start, p);
  }

  static bool valid_char_content(std::string_view s, bool byte) {
    if (s.empty()) return false;
    if (s[0] != '\\') {
      // Accepts exactly one UTF-8 character: the first byte and its continuation bytes must use up
      // the content.
      size_t n = 1;
      while (n < s.size() && is_continuation(s[n]))
        ++n;
      if (n != s.size()) return false;
      if (byte && static_cast<unsigned char>(s[0]) >= 0x80) return false;
      return s[0] != '\'' && s[0] != '\n' && s[0] != '\r' && s[0] != '\t';
    }
    // s[1] exists here, because quoted_char takes the character after a backslash before it looks
    // for the closing quote.
    if (s.size() == 2) return std::string_view("nrt\\0'\"").find(s[1]) != std::string_view::npos;
    if (s[1] == 'x') {
      // A character's `\x` escape stops at 7F, hence the first digit up to 7; a byte may go to FF.
      // Hex letters sort after `7` in ASCII and fail the same test.
      return s.size() == 4 && is_hex(s[2]) && is_hex(s[3]) && (byte || s[2] <= '7');
    }
    // The shortest form is five bytes, a backslash and `u{1}`. Byte literals have no such escape.
    if (s[1] != 'u' || byte || s.size() < 5 || s[2] != '{' || s.back() != '}') return false;
    uint32_t value = 0;
    int digits = 0;
    for (size_t i = 3; i + 1 < s.size(); ++i) {
      const char c = s[i];
      if (c == '_' && digits > 0) continue;
      // The limit of six digits also keeps value within 24 bits, so the shift by 16 cannot
      // overflow.
      if (!is_hex(c) || ++digits > 6) return false;
      // Setting bit 0x20 lowers a letter, so `A` and `a` both give 10. For `1F` value goes from 1
      // to 16 + 15 = 31.
      value = value * 16 + static_cast<uint32_t>(is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    // Excludes surrogates, D800 to DFFF, and values beyond the last code point.
    return digits > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  }

  // Digits of `base` and underscores; false when no digit was seen.
  bool eat_digits(int base) {
    bool any = false;
    // For bases 2 and 8 this takes decimal digits too; number() checks their range afterwards, so
    // `0b12` is reported as a bad digit and not split into two tokens.
    while (cur() == '_' || (base == 16 ? is_hex(cur()) : is_digit(cur()))) {
      if (cur() != '_') any = true;
      bump();
    }
    return any;
  }

  // After `e`/`E`: an optional sign and at least one digit.
  bool eat_exponent() {
    if (cur() == '+' || cur() == '-') bump();
    return eat_digits(10);
  }

  void number(size_t start, SourcePos p) {
    int base = 10;
    if (cur() == '0' && (at(pos_ + 1) == 'x' || at(pos_ + 1) == 'o' || at(pos_ + 1) == 'b')) {
      const char b = at(pos_ + 1);
      base = b == 'x' ? 16 : b == 'o' ? 8 : 2;
      bump_n(2);
      const size_t digits = pos_;
      // Underscores do not count as digits, so `0x_` fails here.
      if (!eat_digits(base)) return fail(p, "no valid digits found for number");
      for (size_t i = digits; i < pos_; ++i) {
        const char d = src_[i];
        if (base != 16 && d != '_' && d - '0' >= base) {
          return fail(p, "invalid digit for a base " + std::to_string(base) + " literal");
        }
      }
    } else {
      eat_digits(10);
    }
    bool is_float = false;
    // `1.` is a float unless a second dot (a range) or a name (a field or method) follows.
    if (cur() == '.' && at(pos_ + 1) != '.' && !is_id_start(pos_ + 1)) {
      is_float = true;
      bump();
      if (is_digit(cur())) {
        eat_digits(10);
        if (cur() == 'e' || cur() == 'E') {
          bump();
          if (!eat_exponent()) return fail(p, "expected at least one digit in exponent");
        }
      }
    } else if (base != 16 && (cur() == 'e' || cur() == 'E')) {
      is_float = true;
      bump();
      if (!eat_exponent()) return fail(p, "expected at least one digit in exponent");
    }
    // Reached by input such as `0x1.5` or `0b1e3`, which is read to its end first so that the
    // message names the base.
    if (is_float && base != 10) return fail(p, "this base does not support float literals");
    literal_end(start, p);
  }

  std::string_view src_;
  std::string& text_;
  std::vector<tv_in_token>& records_;
  std::vector<SourcePos>& spans_;
  size_t pos_ = 0;
  SourcePos here_{1, 1};
  // Open groups, outermost first; a closer has to match the last one.
  std::vector<OpenGroup> groups_;
  bool ok_ = true;
  std::string error_;
};

std::string_view open_text(uint8_t delimiter) {
  switch (delimiter) {
    case TV_PAREN:
      return "(";
    case TV_BRACE:
      return "{";
    case TV_BRACKET:
      return "[";
    default:
      // Invisible groups print as the markers the lexer reads, so expected text shows them and can
      // be lexed again.
      return kNoneOpen;
  }
}

std::string_view close_text(uint8_t delimiter) {
  switch (delimiter) {
    case TV_PAREN:
      return ")";
    case TV_BRACE:
      return "}";
    case TV_BRACKET:
      return "]";
    default:
      return kNoneClose;
  }
}

// Joins printed tokens: one space between two tokens, none after a joint punctuation character,
// an opening delimiter or before a closing one.
class Printer {
 public:
  void token(std::string_view text, bool joint) {
    separate();
    out_.append(text);
    // Remembered for the next item, which decides on the blank before it. `f(a,b)` prints as `f (a
    // , b)`, and a joint quote stays with its name in `'a`.
    glue_ = joint;
  }
  void open(uint8_t delimiter) {
    separate();
    out_.append(open_text(delimiter));
    glue_ = true;
  }
  void close(uint8_t delimiter) {
    // Writes no blank before the closer, so an empty group prints as `()`.
    out_.append(close_text(delimiter));
    glue_ = false;
  }
  std::string take() { return std::move(out_); }

 private:
  void separate() {
    if (!out_.empty() && !glue_) out_ += ' ';
  }
  std::string out_;
  bool glue_ = false;
};

std::string string_literal(std::string_view value) {
  std::string s = "\"";
  for (const char c : value) {
    switch (c) {
      case '"':
        s += "\\\"";
        break;
      case '\\':
        s += "\\\\";
        break;
      case '\n':
        s += "\\n";
        break;
      case '\r':
        s += "\\r";
        break;
      case '\t':
        s += "\\t";
        break;
      case '\0':
        s += "\\0";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          s += buf;
        } else {
          s += c;
        }
    }
  }
  s += '"';
  return s;
}

void print_copy(Printer& printer, const TokenBuffer& input, uint32_t tree) {
  // A bad index becomes visible text in the printed line, so the comparison in a test fails with
  // the number shown.
  if (tree >= input.size()) return printer.token("<bad copy " + std::to_string(tree) + ">", false);
  // tree is the index of the tree's first token. For a group the end lies past its closer, so the
  // loop prints the delimiters and what is between them.
  const uint32_t end = input.tree_end(tree);
  for (uint32_t i = tree; i < end; ++i) {
    const Token& t = input[i];
    switch (t.kind) {
      case TokenKind::Open:
        printer.open(static_cast<uint8_t>(t.delimiter));
        break;
      case TokenKind::Close:
        printer.close(static_cast<uint8_t>(t.delimiter));
        break;
      case TokenKind::Punct:
        printer.token(t.text, t.joint());
        break;
      default:
        printer.token(t.text, false);
        break;
    }
  }
}

}  // namespace

Lexed::Lexed(std::string_view source) {
  // Takes index 0, so no token's handle is 0.
  spans_.push_back(SourcePos{});
  Lexer lexer(source, text_, records_, spans_);
  // On failure error_ is set and no buffer is built.
  if (!lexer.run(error_)) return;
  buffer_ = TokenBuffer::from_records(records_.data(), records_.size(), text_);
  if (!buffer_) error_ = "the token buffer rejected the records";
}

std::string Lexed::where(SpanHandle handle) const {
  // Tested before the range check, so the call site does not depend on what the table holds.
  if (handle == kCallSite) return "call site";
  if (handle >= spans_.size()) return "bad span " + std::to_string(handle);
  return pos_text(spans_[handle]);
}

std::string Lexed::where(Span span) const {
  // Equal ends print once, as `1:3`; different ones as `1:3..1:7`.
  if (span.first == span.last) return where(span.first);
  return where(span.first) + ".." + where(span.last);
}

std::string print_ops(const TokenBuilder& out, const Lexed& input) {
  Printer printer;
  const std::string_view text = out.text();
  for (const tv_out_op& op : out.ops()) {
    const std::string_view op_text =
        op.text_offset <= text.size() ? text.substr(op.text_offset, op.text_len) : "";
    switch (op.kind) {
      case TV_OP_COPY:
        // Copy operations hold indexes into the input's buffer, so they can be printed just when
        // that input lexed.
        if (input.ok()) {
          print_copy(printer, input.buffer(), op.tree);
        } else {
          printer.token("<copy from bad input>", false);
        }
        break;
      case TV_OP_PUNCT:
        printer.token(op_text, op.spacing == TV_JOINT);
        break;
      case TV_OP_STRING:
        // The operation holds the bare value; quotes and escapes are added here.
        printer.token(string_literal(op_text), false);
        break;
      case TV_OP_OPEN:
        printer.open(op.delimiter);
        break;
      case TV_OP_CLOSE:
        printer.close(op.delimiter);
        break;
      case TV_OP_PARSE: {
        // Printed as the tokens the compiler makes of the text.
        Lexed parsed(op_text);
        if (!parsed.ok()) {
          printer.token("<text that does not lex: " + parsed.error() + ">", false);
          break;
        }
        // Steps from tree to tree, because print_copy already prints everything inside a group.
        for (uint32_t i = 0; i < parsed.buffer().size(); i = parsed.buffer().tree_end(i)) {
          print_copy(printer, parsed.buffer(), i);
        }
        break;
      }
      default:  // identifiers and literals
        printer.token(op_text, false);
        break;
    }
  }
  return printer.take();
}

}  // namespace tarvek::testing
