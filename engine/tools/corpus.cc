// corpus_check: reads every function body in a tree of Rust sources with the block grammar, to
// find valid Rust that the parser rejects.
//
//   corpus_check DIR...
//
// Each .rs file is lexed with the test lexer; every `fn name ... { body }` found by a token-level
// scan (in modules, impls, traits and other bodies, but not inside macro calls or macro_rules
// definitions, whose tokens need not be Rust) is read with parse_block, and the group leftover
// rule is applied to it. Prints every rejection as file:line:col: message, then the counts.
// Exits 1 when a file could not be lexed or a body was rejected.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../expr.h"
#include "../stream.h"
#include "../testing/lexer.h"

namespace {

namespace fs = std::filesystem;
using tarvek::Delimiter;
using tarvek::ParseState;
using tarvek::ParseStream;
using tarvek::Status;
using tarvek::Token;
using tarvek::TokenKind;

struct Totals {
  size_t files = 0;
  size_t unlexed = 0;
  size_t bodies = 0;
  size_t rejected = 0;
};

class FileScan {
 public:
  FileScan(const std::string& path, const tarvek::testing::Lexed& lx, ParseState& state,
           Totals& totals)
      : path_(path), lx_(lx), state_(state), totals_(totals) {}

  // Walks the trees of one scope, reading function bodies and descending into other groups.
  Status scan(ParseStream& s) {
    while (!s.is_empty()) {
      const Token& t = s.peek_tree();
      if (t.is_ident("fn") && s.peek_tree(1).kind == TokenKind::Ident) {
        s.advance();
        s.advance();
        if (!skip_signature(s)) continue;
        read_body(s);
        Status inner = s.parse_group([this](ParseStream& in) { return scan(in); });
        if (!inner.ok()) return inner;
      } else if (t.is_punct('!') && skip_macro(s)) {
        continue;
      } else if (t.kind == TokenKind::Open) {
        Status inner = s.parse_group([this](ParseStream& in) { return scan(in); });
        if (!inner.ok()) return inner;
      } else {
        s.advance();
      }
    }
    return Status();
  }

 private:
  // To the body's brace group (true) or past a `;` (false), outside generic brackets.
  static bool skip_signature(ParseStream& s) {
    uint32_t angle = 0;
    bool after_minus = false;
    while (!s.is_empty()) {
      const Token& t = s.peek_tree();
      if (angle == 0 && t.is_open(Delimiter::Brace)) return true;
      if (angle == 0 && t.is_punct(';')) {
        s.advance();
        return false;
      }
      if (t.is_punct('<')) {
        ++angle;
      } else if (t.is_punct('>') && !after_minus && angle > 0) {
        --angle;
      }
      after_minus = t.is_punct('-') && t.joint();
      s.advance();
    }
    return false;
  }

  // `!` of a macro call or `macro_rules! name`: skips the `!`, the name and the group.
  static bool skip_macro(ParseStream& s) {
    uint32_t n = 1;
    if (s.peek_tree(n).kind == TokenKind::Ident) ++n;
    const Token& g = s.peek_tree(n);
    if (g.kind != TokenKind::Open) return false;
    for (uint32_t i = 0; i <= n; ++i)
      s.advance();
    return true;
  }

  void read_body(const ParseStream& s) {
    ++totals_.bodies;
    ParseStream body = s;
    auto r = tarvek::parse_block(body);
    if (!r.ok()) {
      report(r.error());
    } else if (state_.leftover) {
      report(*state_.leftover);
    }
    state_.leftover.reset();
  }

  void report(const tarvek::Error& e) {
    ++totals_.rejected;
    std::printf("%s:%s: %s\n", path_.c_str(), lx_.where(e.start).c_str(), e.message.c_str());
  }

  const std::string& path_;
  const tarvek::testing::Lexed& lx_;
  ParseState& state_;
  Totals& totals_;
};

void check_file(const std::string& path, Totals& totals) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  ++totals.files;
  tarvek::testing::Lexed lx(source);
  if (!lx.ok()) {
    ++totals.unlexed;
    std::printf("%s: not lexed: %s\n", path.c_str(), lx.error().c_str());
    return;
  }
  ParseState state;
  ParseStream s(lx.buffer(), state);
  FileScan scan(path, lx, state, totals);
  Status done = scan.scan(s);
  if (!done.ok()) std::printf("%s: scan failed: %s\n", path.c_str(), done.error().message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR...\n", argv[0]);
    return 2;
  }
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (fs::is_regular_file(argv[i], ec)) {
      paths.push_back(argv[i]);
      continue;
    }
    for (auto it = fs::recursive_directory_iterator(argv[i], ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file() && it->path().extension() == ".rs") {
        paths.push_back(it->path().string());
      }
    }
    if (ec) std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
  }
  std::sort(paths.begin(), paths.end());
  Totals totals;
  for (const std::string& path : paths)
    check_file(path, totals);
  std::printf("%zu files (%zu not lexed), %zu function bodies read, %zu rejected\n", totals.files,
              totals.unlexed, totals.bodies, totals.rejected);
  return totals.unlexed > 0 || totals.rejected > 0 ? 1 : 0;
}
