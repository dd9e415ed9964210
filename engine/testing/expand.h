// Runs a macro of the engine over a source snippet and describes its answer in one line of text,
// so macro tests are tables of snippets and expected answers.
#ifndef TARVEK_ENGINE_TESTING_EXPAND_H_
#define TARVEK_ENGINE_TESTING_EXPAND_H_

#include <string>
#include <string_view>

#include "../builder.h"
#include "../error.h"
#include "lexer.h"

namespace tarvek::testing {

enum class Macro { MaxLen, MatchByte };

// One of:
//   "stop: <message>"                       the macro stopped
//   "error: <message> @ L:C"                the expansion is one compile_error! call at L:C
//   the printed expansion                   otherwise
//   "lex error: ..."                        the snippet itself did not lex
std::string run_macro(Macro macro, std::string_view source);

// Describes an answer as run_macro does.
std::string describe(const Result<TokenBuilder>& answer, const Lexed& input);

}  // namespace tarvek::testing

#endif  // TARVEK_ENGINE_TESTING_EXPAND_H_
