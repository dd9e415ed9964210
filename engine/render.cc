#include "render.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tarvek {

namespace {

const char* kind_name(PatKind kind) {
  switch (kind) {
    case PatKind::Const:
      return "Const";
    case PatKind::Ident:
      return "Ident";
    case PatKind::Lit:
      return "Lit";
    case PatKind::Macro:
      return "Macro";
    case PatKind::Or:
      return "Or";
    case PatKind::Paren:
      return "Paren";
    case PatKind::Path:
      return "Path";
    case PatKind::Range:
      return "Range";
    case PatKind::Reference:
      return "Reference";
    case PatKind::Rest:
      return "Rest";
    case PatKind::Slice:
      return "Slice";
    case PatKind::Struct:
      return "Struct";
    case PatKind::Tuple:
      return "Tuple";
    case PatKind::TupleStruct:
      return "TupleStruct";
    case PatKind::Type:
      return "Type";
    case PatKind::Verbatim:
      return "Verbatim";
    case PatKind::Wild:
      return "Wild";
  }
  return "?";
}

char open_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? '(' : d == Delimiter::Brace ? '{' : '[';
}
char close_char(Delimiter d) {
  return d == Delimiter::Parenthesis ? ')' : d == Delimiter::Brace ? '}' : ']';
}

}  // namespace

std::string tokens_text(const TokenBuffer& buffer, TokenRange range) {
  std::string out;
  bool space = false;  // whether the next token is set apart from the previous one
  const uint32_t end = std::min(range.end, buffer.size());
  for (uint32_t i = range.begin; i < end; ++i) {
    const Token& t = buffer[i];
    switch (t.kind) {
      case TokenKind::Open:
        if (t.delimiter == Delimiter::None) break;
        if (space) out.push_back(' ');
        out.push_back(open_char(t.delimiter));
        space = false;
        break;
      case TokenKind::Close:
        if (t.delimiter == Delimiter::None) break;
        out.push_back(close_char(t.delimiter));
        space = true;
        break;
      case TokenKind::Punct:
        if (space) out.push_back(' ');
        out.append(t.text);
        space = !t.joint();
        break;
      case TokenKind::Ident:
      case TokenKind::Literal:
        if (space) out.push_back(' ');
        out.append(t.text);
        space = true;
        break;
      case TokenKind::End:
        return out;
    }
  }
  return out;
}

std::string debug_pat(const TokenBuffer& buffer, const Pat& pat) {
  std::string out = "Pat::";
  out.append(kind_name(pat.kind));
  out.append(" { tokens: ");
  out.append(tokens_text(buffer, pat.range));
  out.append(" }");
  return out;
}

std::string debug_ident(const TokenBuffer& buffer, uint32_t ident) {
  std::string out = "Ident(";
  if (ident < buffer.size()) out.append(buffer[ident].text);
  out.push_back(')');
  return out;
}

}  // namespace tarvek
