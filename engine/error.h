// Errors are values. A parse function returns Result<T>: the value, or one Error.
//
// An Error is either a compile error (a message over a span range, which becomes the call's
// `compile_error!` expansion) or a stop (a message that fails the macro call). Both travel the same
// way up to the macro's entry, so a stop deep inside the byte table needs no special path.
#ifndef TARVEK_ENGINE_ERROR_H_
#define TARVEK_ENGINE_ERROR_H_

#include <optional>
#include <string>
#include <utility>

#include "span.h"

namespace tarvek {

class TokenBuilder;

struct Error {
  enum class Kind : uint8_t { Compile, Stop };

  Kind kind = Kind::Compile;
  std::string message;
  Span start;
  Span end;

  // An error travels up through every rule on its way, and each step moves it. Errors are the
  // rare path, so these are out of line: inlined at every step, they doubled the code of a rule.
  Error(Kind k, std::string m, Span s, Span e);
  Error(const Error& other);
  Error(Error&& other) noexcept;
  Error& operator=(const Error& other);
  Error& operator=(Error&& other) noexcept;
  ~Error();

  static Error at(Span span, std::string message) {
    return Error{Kind::Compile, std::move(message), span, span};
  }
  static Error stop(std::string message) {
    return Error{Kind::Stop, std::move(message), Span(), Span()};
  }
  bool is_stop() const { return kind == Kind::Stop; }
};

// The tokens of `::core::compile_error! { "message" }`: the path and `!` at the start span, the
// braces and the literal at the end span.
void append_compile_error(TokenBuilder& out, const Error& error);

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return value_.has_value(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  Error& error() & { return *error_; }
  const Error& error() const& { return *error_; }
  Error&& error() && { return std::move(*error_); }

 private:
  std::optional<T> value_;
  std::optional<Error> error_;
};

// Result of a step that yields nothing.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return !error_.has_value(); }
  Error& error() & { return *error_; }
  Error&& error() && { return std::move(*error_); }

 private:
  std::optional<Error> error_;
};

// The outcome of a Result without its value.
template <class T>
Status as_status(Result<T> r) {
  if (!r.ok()) return std::move(r).error();
  return Status();
}

}  // namespace tarvek

// Returns the error of a Result or Status from the enclosing function.
#define TV_TRY(expr) TV_TRY_IMPL(expr, TV_CONCAT(tv_try_, __LINE__))
#define TV_TRY_IMPL(expr, tmp)       \
  do {                               \
    auto&& tmp = (expr);             \
    if (!tmp.ok()) {                 \
      return std::move(tmp).error(); \
    }                                \
  } while (0)

// Declares `var` as the value of a Result, or returns its error.
#define TV_ASSIGN(var, expr) TV_ASSIGN_IMPL(var, expr, TV_CONCAT(tv_assign_, __LINE__))
#define TV_CONCAT_INNER(a, b) a##b
#define TV_CONCAT(a, b) TV_CONCAT_INNER(a, b)
#define TV_ASSIGN_IMPL(var, expr, tmp)          \
  auto tmp = (expr);                            \
  if (!tmp.ok()) return std::move(tmp).error(); \
  var = std::move(tmp).value()

#endif  // TARVEK_ENGINE_ERROR_H_
