/* The C interface between the Rust shim and the engine.
 *
 * The shim flattens the call's token trees into records (a group is an OPEN record, its contents
 * and a CLOSE record) and hands them over with one text buffer that holds every identifier,
 * punctuation character and literal. Spans are opaque handles owned by the shim; handle 0 is the
 * call site. The engine answers with a result: either a list of output operations that the shim
 * rebuilds into a token stream, or a stop with a message that the shim turns into a panic.
 *
 * Nothing thrown inside the engine crosses this interface. */
#ifndef TARVEK_ENGINE_ABI_H_
#define TARVEK_ENGINE_ABI_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { TV_IDENT = 0, TV_PUNCT = 1, TV_LITERAL = 2, TV_OPEN = 3, TV_CLOSE = 4 };
enum { TV_PAREN = 0, TV_BRACE = 1, TV_BRACKET = 2, TV_NONE = 3 };
enum { TV_ALONE = 0, TV_JOINT = 1 };

/* Span handle of the macro call site. */
#define TV_CALL_SITE 0u

typedef struct tv_in_token {
  uint8_t kind;      /* TV_IDENT .. TV_CLOSE */
  uint8_t delimiter; /* OPEN and CLOSE */
  uint8_t spacing;   /* PUNCT */
  uint8_t reserved;
  uint32_t text_offset; /* IDENT, PUNCT, LITERAL: text in the shared buffer */
  uint32_t text_len;
  uint32_t span;       /* token span; OPEN: the whole group; CLOSE: the closing delimiter */
  uint32_t open_span;  /* OPEN: the opening delimiter */
  uint32_t close_span; /* OPEN: the closing delimiter */
} tv_in_token;

enum {
  TV_OP_COPY = 0,    /* a copy of input tree `tree` (a record index; a group is copied whole) */
  TV_OP_IDENT = 1,   /* identifier `text` */
  TV_OP_PUNCT = 2,   /* punctuation `text` (one character) with `spacing` */
  TV_OP_LITERAL = 3, /* literal whose source text is `text` */
  TV_OP_STRING = 4,  /* string literal whose value is `text` */
  TV_OP_OPEN = 5,    /* open a group with `delimiter`; this op's span is the group's span */
  TV_OP_CLOSE = 6,   /* close the innermost open group: the group is built here */
  TV_OP_PARSE = 7    /* the tokens of the source `text`, every one with the call-site span */
};

typedef struct tv_out_op {
  uint8_t kind;
  uint8_t delimiter;
  uint8_t spacing;
  uint8_t reserved;
  uint32_t tree;
  /* The span: `span_first` alone when both are equal, else the two joined where the compiler can
   * join them and `span_first` where it cannot. */
  uint32_t span_first;
  uint32_t span_last;
  uint32_t text_offset; /* into the result's text buffer */
  uint32_t text_len;
} tv_out_op;

enum { TV_MACRO_MAX_LEN = 0, TV_MACRO_MATCH_BYTE = 1 };
enum { TV_STATUS_EXPANSION = 0, TV_STATUS_STOP = 1 };

/* Raise on every change to a constant, record or function here: the shim states the version it
 * was written against and refuses an engine that answers another. */
#define TV_ABI_VERSION 1u

typedef struct tv_result tv_result;

/* TV_ABI_VERSION as this engine was built. */
uint32_t tv_abi_version(void);

/* Expands one macro call. Returns NULL only when not even the result could be allocated. */
tv_result* tv_expand(uint32_t macro_id, const tv_in_token* tokens, size_t count, const char* text,
                     size_t text_len);

uint32_t tv_result_status(const tv_result* result);
/* The output operations of an expansion. */
const tv_out_op* tv_result_ops(const tv_result* result, size_t* count);
/* The text buffer of the operations, or the stop's message. */
const char* tv_result_text(const tv_result* result, size_t* len);
void tv_result_free(tv_result* result);

#ifdef __cplusplus
}
#endif

#endif /* TARVEK_ENGINE_ABI_H_ */
