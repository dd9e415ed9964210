// Nodes of the Rust syntax that the engine reads, shared by the grammar areas.
//
// A node records its kind and the range of sibling trees it was read from; printing a node copies
// those input trees, and its span is the first tree's span joined with the last's. Only what the
// macros look at is kept beyond that: the alternatives of a pattern, the ends of a range pattern,
// the literal of a literal, the identifier of a binding.
#ifndef TARVEK_ENGINE_SYNTAX_H_
#define TARVEK_ENGINE_SYNTAX_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "token.h"

namespace tarvek {

inline constexpr uint32_t kNoToken = UINT32_MAX;

enum class ExprKind : uint8_t {
  Array,       // [a, b] and [x; n]
  Assign,      // a = b, a += b
  Async,       // async { }, async move { }
  Await,       // x.await
  Binary,      // a + b
  Block,       // { }, 'a: { }
  Break,       // break 'a x
  Call,        // f(x)
  Cast,        // x as T
  Closure,     // |x| x, move || {}, async || {}
  Const,       // const { }
  Continue,    // continue 'a
  Field,       // x.y, x.0
  ForLoop,     // for p in e { }
  Group,       // an invisible group
  If,          // if c { } else { }
  Index,       // x[i]
  Infer,       // _
  Let,         // let p = e (in a condition)
  Lit,         // 1, "s", b'a', true
  Loop,        // loop { }
  Macro,       // m!(..), m![..], m!{..}
  Match,       // match x { }
  MethodCall,  // x.f::<T>(a)
  Paren,       // (x)
  Path,        // a::b, <T as Tr>::x
  Range,       // a..b, a..=b, a.., ..b, ..
  Reference,   // &x, &mut x, &raw const x
  Repeat,      // [x; n]
  Return,      // return x
  Struct,      // S { a, b: c, ..d }
  Try,         // x?
  TryBlock,    // try { }
  Tuple,       // (a, b), ()
  Unary,       // -x, !x, *x
  Unsafe,      // unsafe { }
  While,       // while c { }, while let p = e { }
  Yield,       // yield x
};

struct Expr {
  ExprKind kind = ExprKind::Lit;
  TokenRange range;
  bool has_attrs = false;   // outer attributes at its start
  uint32_t lit = kNoToken;  // Lit: the literal token (or `true`/`false` identifier)
};

enum class PatKind : uint8_t {
  Const,        // const { }
  Ident,        // x, ref x, mut x, ref mut x, x @ p
  Lit,          // b'a', -1, "s", true
  Macro,        // m!(..)
  Or,           // p | q, | p
  Paren,        // (p)
  Path,         // a::B, <T as Tr>::C
  Range,        // a..b, a..=b, a.., ..=b
  Reference,    // &p, &mut p
  Rest,         // ..
  Slice,        // [a, b]
  Struct,       // S { a, b: c, .. }
  Tuple,        // (a, b)
  TupleStruct,  // S(a, b)
  Type,         // p: T (closure parameters)
  Verbatim,     // tokens kept without structure (`box p`, `deref!(..)`-like keywords)
  Wild,         // _
};

struct Pat {
  // Out of line (syntax.cc): a pattern owns its alternatives, and inlined into every rule that
  // passes one on, their moves and destruction made the pattern rules' code half again as large.
  Pat() = default;
  Pat(const Pat& other);
  Pat(Pat&& other) noexcept;
  Pat& operator=(const Pat& other);
  Pat& operator=(Pat&& other) noexcept;
  ~Pat();

  PatKind kind = PatKind::Wild;
  TokenRange range;
  // Ident: the identifier token; by_ref / mutable markers; whether `@ p` follows.
  uint32_t ident = kNoToken;
  bool by_ref = false;
  bool mutable_ = false;
  bool has_subpat = false;
  // Lit: the literal token (for a negative literal, the literal after `-`); `negative` is set.
  uint32_t lit = kNoToken;
  bool negative = false;
  // Range: the ends, each absent when left out; `inclusive` for `..=`.
  std::optional<Expr> lo;
  std::optional<Expr> hi;
  bool inclusive = false;
  // Or: the alternatives in written order; whether a leading `|` was written.
  std::vector<Pat> alts;
  bool leading_vert = false;
};

enum class TypeKind : uint8_t {
  Array,
  BareFn,
  Group,
  ImplTrait,
  Infer,
  Macro,
  Never,
  Paren,
  Path,
  Ptr,
  Reference,
  Slice,
  TraitObject,
  Tuple,
};

struct Type {
  TypeKind kind = TypeKind::Path;
  TokenRange range;
};

struct Arm {
  TokenRange range;  // attributes, pattern, guard, `=>`, body and the comma when written
  bool has_attrs = false;
  Pat pat;
  std::optional<Expr> guard;
  Expr body;
  uint32_t comma = kNoToken;  // the arm's comma, when one was written
};

}  // namespace tarvek

#endif  // TARVEK_ENGINE_SYNTAX_H_
