/*
 * Classifies the text of a literal token and decodes string and byte values. The leading
 * characters decide whether the text goes to the number scanner or the quote scanner, and whatever
 * follows the digits or closing quote must be a valid suffix, or the result is Verbatim. The value
 * decoders classify first and then cut off prefix, quotes and suffix by position, so loosening
 * what classification accepts also changes what those cuts may assume. A returned suffix is a view
 * into the caller's text, which must outlive it.
 */
#include "literal.h"

namespace tarvek {

namespace {

constexpr size_t npos = std::string_view::npos;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Expects a character that passed is_hex. Setting bit 0x20 lowers the letter case: `F` is 0x46 and
// becomes 0x66, and 0x66 - 0x61 + 10 gives 15.
uint32_t hex_value(char c) {
  return static_cast<uint32_t>(is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
}
// Every byte from 0x80 up counts as a letter, so a UTF-8 identifier passes without being decoded.
// The cast matters where char is signed, since such bytes would compare as negative.
bool is_id_start(char c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool is_id_continue(char c) {
  return is_id_start(c) || is_digit(c);
}

// A suffix is empty or an identifier.
bool valid_suffix(std::string_view s) {
  if (s.empty()) return true;
  if (!is_id_start(s[0])) return false;
  for (char c : s) {
    if (!is_id_continue(c)) return false;
  }
  return true;
}

// Index just past the closing `quote` of a literal whose body starts at `i`, or npos.
size_t scan_quoted(std::string_view t, size_t i, char quote) {
  while (i < t.size()) {
    if (t[i] == quote) return i + 1;
    // A backslash takes the next character with it, so an escaped quote does not close the
    // literal. The step can land past the end, which the loop condition then treats as
    // unterminated.
    i += t[i] == '\\' ? 2 : 1;
  }
  return npos;
}

// Index just past the closing delimiter of a raw literal whose `#`s start at `i`, or npos. The
// body's bounds go to `body_begin`/`body_end`.
size_t scan_raw(std::string_view t, size_t i, size_t& body_begin, size_t& body_end) {
  size_t hashes = 0;
  while (i < t.size() && t[i] == '#') {
    ++hashes;
    ++i;
  }
  if (i >= t.size() || t[i] != '"') return npos;
  body_begin = ++i;
  for (; i < t.size(); ++i) {
    if (t[i] != '"') continue;
    // A quote closes the literal only when as many hashes follow as opened it. In `r##"a"#b"##`
    // the quote after `a` has one of two, so it belongs to the body.
    size_t n = 0;
    while (n < hashes && i + 1 + n < t.size() && t[i + 1 + n] == '#')
      ++n;
    if (n == hashes) {
      body_end = i;
      return i + 1 + hashes;
    }
  }
  return npos;
}

// Digits of `base` and underscores from `i`; false when no digit is among them or one is out of
// the base.
bool scan_digits(std::string_view t, size_t& i, int base) {
  bool any = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '_') continue;
    // A character that is no digit ends the run with `i` on it, leaving it for the exponent or
    // suffix. A decimal digit too big for the base, like the 2 in `0b12`, fails the whole number
    // instead.
    if (base == 16 ? !is_hex(c) : !is_digit(c)) break;
    if (base < 10 && c - '0' >= base) return false;
    any = true;
  }
  return any;
}

// Moves one index over prefix, digits, fraction and exponent, and gives up with the default
// LitInfo as soon as a step fails. `1.5e+10f64` leaves `i` at 7, so the suffix is `f64` and the
// kind Float.
LitInfo number(std::string_view t) {
  const LitInfo verbatim;
  size_t i = 0;
  int base = 10;
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o' || t[1] == 'b')) {
    base = t[1] == 'x' ? 16 : t[1] == 'o' ? 8 : 2;
    i = 2;
  }
  if (!scan_digits(t, i, base)) return verbatim;
  bool is_float = false;
  // A point followed by another point or a name is not a fraction: `1..2` and `1.foo` keep it in
  // the remainder, where it fails as a suffix.
  if (i < t.size() && t[i] == '.' &&
      (i + 1 == t.size() || (t[i + 1] != '.' && !is_id_start(t[i + 1])))) {
    is_float = true;
    ++i;
    if (i < t.size() && is_digit(t[i])) {
      scan_digits(t, i, 10);
      if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!scan_digits(t, i, 10)) return verbatim;
      }
    }
  } else if (base != 16 && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    // In base 16 `e` is a digit that scan_digits has already taken, so `0x1e3` is an Int.
    is_float = true;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!scan_digits(t, i, 10)) return verbatim;
  }
  const std::string_view suffix = t.substr(i);
  if (!valid_suffix(suffix)) return verbatim;
  // Prefixed numbers also run through the fraction branch above, so `0x1.5` gets this far as a
  // float and is refused here.
  if (is_float && base != 10) return verbatim;
  // `1f32` is a float written without a fraction.
  if (base == 10 && (suffix == "f16" || suffix == "f32" || suffix == "f64" || suffix == "f128")) {
    is_float = true;
  }
  return LitInfo{is_float ? LitKind::Float : LitKind::Int, false, suffix};
}

// A quoted or raw literal whose prefix (`b`, `cr`, ...) ends at `i`.
LitInfo quoted(std::string_view t, size_t i, LitKind kind, bool raw) {
  size_t end;
  if (raw) {
    size_t body_begin = 0;
    size_t body_end = 0;
    end = scan_raw(t, i, body_begin, body_end);
  } else {
    const char quote = t[i];
    end = scan_quoted(t, i + 1, quote);
  }
  if (end == npos || !valid_suffix(t.substr(end))) return LitInfo{};
  return LitInfo{kind, raw, t.substr(end)};
}

// Appends `cp` as UTF-8.
void append_utf8(std::string& out, uint32_t cp) {
  // Callers must have excluded surrogates and values above 0x10FFFF, as unescape does. For 0x20AC
  // the three-byte branch yields E2 82 AC.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A carriage return is only allowed as part of a line break.
bool bare_cr(std::string_view body, size_t i) {
  return body[i] == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n');
}

// The simple escapes shared by every quoted literal: the character after the backslash to its
// value, or -1.
int simple_escape(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case '\\':
      return '\\';
    case '0':
      return 0;
    case '\'':
      return '\'';
    case '"':
      return '"';
    default:
      return -1;
  }
}

// Decodes the body of a plain string literal.
std::optional<std::string> unescape(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  size_t i = 0;
  while (i < body.size()) {
    const char c = body[i];
    if (c != '\\') {
      if (bare_cr(body, i)) return std::nullopt;
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= body.size()) return std::nullopt;
    const char e = body[i + 1];
    i += 2;
    if (const int v = simple_escape(e); v >= 0) {
      out += static_cast<char>(v);
    } else if (e == 'x') {
      // Two hex digits, ASCII only: a string holds characters, not bytes.
      if (i + 2 > body.size() || !is_hex(body[i]) || !is_hex(body[i + 1])) return std::nullopt;
      const uint32_t v2 = hex_value(body[i]) * 16 + hex_value(body[i + 1]);
      if (v2 > 0x7F) return std::nullopt;
      out += static_cast<char>(v2);
      i += 2;
    } else if (e == 'u') {
      if (i >= body.size() || body[i] != '{') return std::nullopt;
      ++i;
      uint32_t cp = 0;
      int digits = 0;
      for (;; ++i) {
        if (i >= body.size()) return std::nullopt;
        const char d = body[i];
        if (d == '}') break;
        if (d == '_' && digits > 0) continue;
        // The count rises only for a hex digit and the seventh is refused, so `cp` stays within 24
        // bits and cannot overflow.
        if (!is_hex(d) || ++digits > 6) return std::nullopt;
        cp = cp * 16 + hex_value(d);
      }
      ++i;  // the closing brace
      if (digits == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
      append_utf8(out, cp);
    } else if (e == '\n' || (e == '\r' && i < body.size() && body[i] == '\n')) {
      // A line continuation: the break and the blanks that follow are not part of the value.
      while (i < body.size() &&
             (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' || body[i] == '\r')) {
        // After a backslash and CR LF, `i` is on the LF, which this loop consumes along with the
        // blanks.
        ++i;
      }
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

LitInfo classify_literal(std::string_view text) {
  if (text.empty()) return LitInfo{};
  if (text == "true" || text == "false") return LitInfo{LitKind::Bool, false, {}};
  if (text[0] == '-') {
    // A negative number: the sign the pattern parser put back in front of a literal.
    const std::string_view rest = text.substr(1);
    // Without the digit test `-_1` would pass as an Int, since scan_digits skips underscores. It
    // also refuses `--1` and a sign before a quote.
    if (rest.empty() || !is_digit(rest[0])) return LitInfo{};
    return number(rest);
  }
  if (is_digit(text[0])) return number(text);
  const char c0 = text[0];
  // A missing character reads as NUL, which matches none of the comparisons below, so short texts
  // need no bounds checks there.
  const char c1 = text.size() > 1 ? text[1] : '\0';
  const char c2 = text.size() > 2 ? text[2] : '\0';
  switch (c0) {
    case '"':
      return quoted(text, 0, LitKind::Str, false);
    case '\'':
      return quoted(text, 0, LitKind::Char, false);
    case 'r':
      // `r#` may also open a raw identifier; scan_raw then meets no quote after the hashes, and
      // the result is Verbatim.
      if (c1 == '"' || c1 == '#') return quoted(text, 1, LitKind::Str, true);
      break;
    case 'b':
    case 'c': {
      const LitKind kind = c0 == 'b' ? LitKind::ByteStr : LitKind::CStr;
      if (c1 == '"') return quoted(text, 1, kind, false);
      if (c1 == '\'' && c0 == 'b') return quoted(text, 1, LitKind::Byte, false);
      if (c1 == 'r' && (c2 == '"' || c2 == '#')) return quoted(text, 2, kind, true);
      break;
    }
    default:
      break;
  }
  return LitInfo{};
}

LitInfo classify_token(const Token& token) {
  if (token.kind == TokenKind::Literal) return classify_literal(token.text);
  if (token.is_ident("true") || token.is_ident("false")) return LitInfo{LitKind::Bool, false, {}};
  return LitInfo{};
}

std::optional<std::string> string_value(std::string_view text) {
  const LitInfo info = classify_literal(text);
  if (info.kind != LitKind::Str) return std::nullopt;
  const std::string_view lit = text.substr(0, text.size() - info.suffix.size());
  if (info.raw) {
    size_t body_begin = 0;
    size_t body_end = 0;
    // Index 1 skips the `r`. The same scan succeeded during classification, but its bounds were
    // not kept, so it runs again.
    if (scan_raw(lit, 1, body_begin, body_end) == npos) return std::nullopt;
    const std::string_view body = lit.substr(body_begin, body_end - body_begin);
    for (size_t i = 0; i < body.size(); ++i) {
      if (bare_cr(body, i)) return std::nullopt;
    }
    return std::string(body);
  }
  // Classification has found both quotes, so the length is at least 2; `""` gives an empty body.
  return unescape(lit.substr(1, lit.size() - 2));
}

std::optional<uint8_t> byte_value(std::string_view text) {
  const LitInfo info = classify_literal(text);
  if (info.kind != LitKind::Byte) return std::nullopt;
  const std::string_view lit = text.substr(0, text.size() - info.suffix.size());
  const std::string_view body = lit.substr(2, lit.size() - 3);  // between b' and '
  if (body.size() == 1) {
    const auto c = static_cast<unsigned char>(body[0]);
    if (c >= 0x80 || c == '\'' || c == '\\' || c == '\n' || c == '\r' || c == '\t') {
      return std::nullopt;
    }
    return c;
  }
  if (body.size() == 2 && body[0] == '\\') {
    const int v = simple_escape(body[1]);
    if (v < 0) return std::nullopt;
    return static_cast<uint8_t>(v);
  }
  // Unlike a string, a byte may use the full range: `\xFF` is 15 * 16 + 15 = 255.
  if (body.size() == 4 && body[0] == '\\' && body[1] == 'x' && is_hex(body[2]) && is_hex(body[3])) {
    return static_cast<uint8_t>(hex_value(body[2]) * 16 + hex_value(body[3]));
  }
  return std::nullopt;
}

}  // namespace tarvek
