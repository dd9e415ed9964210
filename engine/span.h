// Spans are opaque handles that the Rust shim owns; the engine only passes them back.
#ifndef TARVEK_ENGINE_SPAN_H_
#define TARVEK_ENGINE_SPAN_H_

#include <cstdint>

namespace tarvek {

using SpanHandle = uint32_t;
inline constexpr SpanHandle kCallSite = 0;

// A span as the output sees it: one handle, or two that the shim joins where the compiler can
// (and otherwise takes `first`).
struct Span {
  SpanHandle first = kCallSite;
  SpanHandle last = kCallSite;

  constexpr Span() = default;
  constexpr Span(SpanHandle one) : first(one), last(one) {}  // NOLINT: a handle is a span
  constexpr Span(SpanHandle a, SpanHandle b) : first(a), last(b) {}

  friend constexpr bool operator==(Span a, Span b) {
    return a.first == b.first && a.last == b.last;
  }
  friend constexpr bool operator!=(Span a, Span b) { return !(a == b); }
};

inline constexpr Span join(Span a, Span b) {
  return Span(a.first, b.last);
}

}  // namespace tarvek

#endif  // TARVEK_ENGINE_SPAN_H_
