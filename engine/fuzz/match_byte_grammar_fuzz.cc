// Structure-aware fuzzing of `match_byte`: the fuzzer's bytes choose productions of a small
// grammar of the macro's input (scrutinee, comma, arms with many pattern kinds, bodies with
// closures, blocks, `match`, loops, deep nesting), with occasional wrong tokens, so that most
// runs get past the lexer and deep into the parser instead of failing on the first character.
// One choice wraps the next rule in up to thousands of invisible groups, as a fragment passed on
// through many macros arrives: deep invisible nesting from two bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../abi.h"
#include "../testing/lexer.h"
#include "fuzz_check.h"

namespace {

// A soft limit: it is tested between steps, so the text may grow past it while open constructs are
// being closed.
constexpr size_t kMaxOutput = 64 * 1024;
// Bounds the generator's own recursion. Deeper sources come from `deep`, which uses loops.
constexpr int kMaxDepth = 40;

class Gen {
 public:
  Gen(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Moves the text out, so it is meant to be called once per object. With no bytes at all the
  // scrutinee is `x`, there is no comma and no arm.
  std::string input() {
    expr(0);
    if (choose(16) != 0) emit(",");
    const int arms = choose(32);
    for (int i = 0; i < arms && !full(); ++i)
      arm();
    return std::move(out_);
  }

 private:
  // The next choice in [0, n); 0 once the bytes run out, which always picks a leaf.
  int choose(int n) {
    if (pos_ >= size_) return 0;
    return data_[pos_++] % n;
  }
  bool full() const { return out_.size() > kMaxOutput; }
  void emit(std::string_view s) {
    out_ += s;
    out_ += ' ';
  }
  // Runs `rule`, now and then inside invisible groups (`⟦ ⟧` to the test lexer), as many as
  // one more byte chooses, past the nesting limit at the top.
  template <class F>
  void invisible(F&& rule) {
    const int groups = choose(32) == 1 ? choose(256) * 16 : 0;
    for (int i = 0; i < groups; ++i)
      out_ += "⟦";
    rule();
    for (int i = 0; i < groups; ++i)
      out_ += "⟧";
    out_ += ' ';
  }

  // A wrong or stray token now and then, to reach the error paths.
  void noise() {
    static constexpr std::string_view kNoise[] = {",", "=>", "|", "..", "..=", "if", "#",  "@",
                                                  "(", ")",  "{", "}",  ";",   "::", "'a", "b'a'"};
    if (choose(64) == 1) emit(kNoise[choose(16)]);
  }

  void byte_lit() {
    // `b'\0'` and `b'\x00'` are two spellings of one byte, so arms can repeat a value in different
    // text. The count must match the 16 below.
    static constexpr std::string_view kBytes[] = {
        "b'a'",     "b'z'",   "b'0'", "b'9'",  "b'\\n'", "b'\\\\'", "b'\\''",   "b'\\x7f'",
        "b'\\xff'", "b'\\0'", "b' '", "b'\"'", "b'\\t'", "b'A'",    "b'\\x00'", "b'_'"};
    emit(kBytes[choose(16)]);
  }

  void pat(int depth) {
    invisible([&] { pat_rule(depth); });
  }

  void pat_rule(int depth) {
    noise();
    switch (depth > kMaxDepth ? 0 : choose(20)) {
      case 0:
        byte_lit();
        break;
      case 1:
        emit("_");
        break;
      case 2:
        emit("x");
        break;
      case 3:
        byte_lit();
        emit("..");
        byte_lit();
        break;
      case 4:
        byte_lit();
        emit("..=");
        byte_lit();
        break;
      case 5:
        pat(depth + 1);
        emit("|");
        pat(depth + 1);
        break;
      case 6:
        emit("|");
        pat(depth + 1);
        break;
      case 7:
        emit("(");
        pat(depth + 1);
        emit(")");
        break;
      case 8:
        byte_lit();
        emit("..");
        break;
      case 9:
        emit("..=");
        byte_lit();
        break;
      case 10:
        emit("b\"ab\"");
        break;
      case 11:
        emit("'a'");
        break;
      case 12:
        emit("1u8");
        break;
      case 13:
        emit("Some");
        emit("(");
        pat(depth + 1);
        emit(")");
        break;
      case 14:
        emit("x");
        emit("@");
        pat(depth + 1);
        break;
      case 15:
        emit("&");
        pat(depth + 1);
        break;
      case 16:
        emit("ref mut y");
        break;
      case 17:
        emit("[b'a', ..]");
        break;
      case 18:
        emit("S { a, .. }");
        break;
      default:
        emit("-1");
        break;
    }
  }

  void block(int depth) {
    emit("{");
    const int stmts = choose(4);
    for (int i = 0; i < stmts && !full(); ++i)
      invisible([&] { stmt(depth); });
    if (choose(2) != 0) expr(depth + 1);
    emit("}");
  }

  void stmt(int depth) {
    switch (choose(6)) {
      case 0:
        emit("let v =");
        expr(depth + 1);
        emit(";");
        break;
      case 1:
        expr(depth + 1);
        emit(";");
        break;
      case 2:
        emit("fn f() {}");
        break;
      case 3:
        emit("let");
        pat(depth + 1);
        emit("=");
        expr(depth + 1);
        emit("else { return };");
        break;
      case 4:
        emit("#[allow(unused)] let _ = 1;");
        break;
      default:
        emit(";");
        break;
    }
  }

  void expr(int depth) {
    invisible([&] { expr_rule(depth); });
  }

  void expr_rule(int depth) {
    noise();
    if (full() || depth > kMaxDepth) {
      emit("x");
      return;
    }
    switch (choose(32)) {
      case 0:
        emit("x");
        break;
      case 1:
        emit("tokenizer.next_byte_unchecked()");
        break;
      case 2:
        byte_lit();
        break;
      case 3:
        emit("(");
        expr(depth + 1);
        emit(")");
        break;
      case 4:
        emit("-");
        expr(depth + 1);
        break;
      case 5:
        expr(depth + 1);
        emit(choose(2) ? "+" : "<<");
        expr(depth + 1);
        break;
      case 6:
        block(depth);
        break;
      case 7:
        emit("|a, b: u8| ->");
        emit("u8");
        block(depth);
        break;
      case 8:
        emit("move ||");
        expr(depth + 1);
        break;
      case 9:
        emit("match");
        expr(depth + 1);
        emit("{");
        for (int i = choose(4); i > 0; --i) {
          pat(depth + 1);
          emit("=>");
          expr(depth + 1);
          emit(",");
        }
        emit("}");
        break;
      case 10:
        emit("if");
        expr(depth + 1);
        block(depth);
        emit("else");
        block(depth);
        break;
      case 11:
        emit("'l: loop");
        block(depth);
        break;
      case 12:
        emit("break 'l");
        expr(depth + 1);
        break;
      case 13:
        expr(depth + 1);
        emit(".f::<u8>(");
        expr(depth + 1);
        emit(")");
        break;
      case 14:
        expr(depth + 1);
        emit("[");
        expr(depth + 1);
        emit("]");
        break;
      case 15:
        emit("&mut");
        expr(depth + 1);
        break;
      case 16:
        expr(depth + 1);
        emit("as u8");
        break;
      case 17:
        emit("return");
        break;
      case 18:
        emit("println!(\"{}\",");
        expr(depth + 1);
        emit(")");
        break;
      case 19:
        emit("S { a:");
        expr(depth + 1);
        emit(", ..Default::default() }");
        break;
      case 20:
        emit("[");
        expr(depth + 1);
        emit("; 3]");
        break;
      case 21:
        emit("(");
        expr(depth + 1);
        emit(",");
        expr(depth + 1);
        emit(")");
        break;
      case 22:
        expr(depth + 1);
        emit("..");
        expr(depth + 1);
        break;
      case 23:
        emit("unsafe");
        block(depth);
        break;
      case 24:
        emit("async move");
        block(depth);
        break;
      case 25:
        expr(depth + 1);
        emit("?");
        break;
      case 26:
        emit("while let Some(c) = it.next()");
        block(depth);
        break;
      case 27:
        emit("for i in 0..n");
        block(depth);
        break;
      case 28:
        expr(depth + 1);
        emit(".await.0.1");
        break;
      case 29:
        emit("x =");
        expr(depth + 1);
        break;
      case 30:
        deep();
        break;
      default:
        emit("1.5e3f64");
        break;
    }
  }

  // One construct repeated to a depth around and beyond the engine's nesting limit.
  void deep() {
    // The two tables are read with the same index. Prefix forms have an empty closing part, and `1
    // +` gives a flat chain, not nesting.
    static constexpr std::string_view kOpen[] = {"(", "{", "[", "-", "!", "&", "1 +", "|_|"};
    static constexpr std::string_view kClose[] = {")", "}", "]", "", "", "", "", ""};
    const int kind = choose(8);
    // One byte sets the depth in steps of 8, up to 255 * 8 = 2040; a byte of 100 gives 800 levels.
    const int levels = choose(256) * 8;
    // Appends directly, without the space of `emit`, so repeated `&` or `-` signs touch. The
    // output limit is not checked, but the openings add at most 2040 * 3 = 6120 bytes.
    for (int i = 0; i < levels; ++i)
      out_ += kOpen[kind];
    out_ += " x ";
    for (int i = 0; i < levels; ++i)
      out_ += kClose[kind];
    out_ += ' ';
  }

  void arm() {
    if (choose(16) == 1) emit("#[cfg(any())]");
    pat(0);
    if (choose(16) == 1) {
      emit("if");
      expr(1);
    }
    // Once in 32 values the arrow is replaced by `=`, to reach the error for a missing `=>`.
    emit(choose(32) == 1 ? "=" : "=>");
    if (choose(2) == 0) {
      block(1);
      // After a block the comma is optional, so it is present about half the time. After other
      // bodies it is left out only for one value in eight.
      if (choose(2) == 0) emit(",");
    } else {
      expr(1);
      if (choose(8) != 1) emit(",");
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // In libFuzzer -1 keeps the input out of the corpus; the same answer is given below for text
  // that does not lex.
  if (size > 4096) return -1;
  const std::string source = Gen(data, size).input();
  const tarvek::testing::Lexed lexed(source);
  if (!lexed.ok()) return -1;
  // The returned status is not used: a stop with a message is as acceptable as an expansion, and
  // faults abort inside the call.
  tarvek::fuzz::expand_and_check(TV_MACRO_MATCH_BYTE, lexed.records(), lexed.text());
  return 0;
}
