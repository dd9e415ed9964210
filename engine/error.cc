#include "error.h"

#include <string>
#include <utility>

#include "builder.h"

namespace tarvek {

Error::Error(Kind k, std::string m, Span s, Span e)
    : kind(k), message(std::move(m)), start(s), end(e) {}
Error::Error(const Error& other) = default;
Error::Error(Error&& other) noexcept = default;
Error& Error::operator=(const Error& other) = default;
Error& Error::operator=(Error&& other) noexcept = default;
Error::~Error() = default;

void append_compile_error(TokenBuilder& out, const Error& error) {
  // Joint makes both colons one `::`; the leading `::` keeps a caller's own `core` module from
  // being picked.
  out.punct(':', Spacing::Joint, error.start);
  out.punct(':', Spacing::Alone, error.start);
  out.ident("core", error.start);
  out.punct(':', Spacing::Joint, error.start);
  out.punct(':', Spacing::Alone, error.start);
  out.ident("compile_error", error.start);
  out.punct('!', Spacing::Alone, error.start);
  out.open(Delimiter::Brace, error.end);
  out.string(error.message, error.end);
  out.close();
}

}  // namespace tarvek
