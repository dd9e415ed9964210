/*
 * Writes an Error as tokens into the caller's builder without checking its kind, so a stop must be
 * told apart before this point.
 */
#include "error.h"

#include "builder.h"

namespace tarvek {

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
