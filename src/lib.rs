// The crate's documentation is the users' guide, README.md. The macros themselves live in the
// C++ engine under `engine/`; this file only moves tokens across the C interface of
// `engine/abi.h` and back.
#![doc = include_str!("../README.md")]
#![cfg_attr(tarvek_span_join_gated, feature(proc_macro_span))]

use proc_macro::{
    token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};
use std::os::raw::c_char;
use std::ptr::NonNull;

// Declares `pub(super) const MAX_LENGTH: usize`: the greatest length in bytes of the given
// string literals, none of which may hold an upper-case ASCII letter; `_` tokens are skipped.
#[proc_macro]
pub fn _tarvek_internal_max_len(input: TokenStream) -> TokenStream {
    expand(TV_MACRO_MAX_LEN, input)
}

/// Expand a TokenStream corresponding to the `match_byte` macro.
///
/// ## Example
///
/// ```rust,ignore
/// match_byte! { tokenizer.next_byte_unchecked(),
///     b'a'..b'z' => { ... }
///     b'0'..b'9' => { ... }
///     b'\n' | b'\\' => { ... }
///     foo => { ... }
/// }
/// ```
#[proc_macro]
pub fn match_byte(input: TokenStream) -> TokenStream {
    expand(TV_MACRO_MATCH_BYTE, input)
}

// Mirror of engine/abi.h.

const TV_IDENT: u8 = 0;
const TV_PUNCT: u8 = 1;
const TV_LITERAL: u8 = 2;
const TV_OPEN: u8 = 3;
const TV_CLOSE: u8 = 4;

const TV_PAREN: u8 = 0;
const TV_BRACE: u8 = 1;
const TV_BRACKET: u8 = 2;
const TV_NONE: u8 = 3;

const TV_ALONE: u8 = 0;
const TV_JOINT: u8 = 1;

const TV_OP_COPY: u8 = 0;
const TV_OP_IDENT: u8 = 1;
const TV_OP_PUNCT: u8 = 2;
const TV_OP_LITERAL: u8 = 3;
const TV_OP_STRING: u8 = 4;
const TV_OP_OPEN: u8 = 5;
const TV_OP_CLOSE: u8 = 6;
const TV_OP_PARSE: u8 = 7;

const TV_MACRO_MAX_LEN: u32 = 0;
const TV_MACRO_MATCH_BYTE: u32 = 1;

const TV_STATUS_EXPANSION: u32 = 0;
const TV_STATUS_STOP: u32 = 1;

const TV_ABI_VERSION: u32 = 1;

#[repr(C)]
#[derive(Clone, Copy, Default)]
struct TvInToken {
    kind: u8,
    delimiter: u8,
    spacing: u8,
    reserved: u8,
    text_offset: u32,
    text_len: u32,
    span: u32,
    open_span: u32,
    close_span: u32,
}

#[repr(C)]
#[derive(Clone, Copy)]
struct TvOutOp {
    kind: u8,
    delimiter: u8,
    spacing: u8,
    reserved: u8,
    tree: u32,
    span_first: u32,
    span_last: u32,
    text_offset: u32,
    text_len: u32,
}

// The same figures as the static_asserts in engine/abi.cc, so drift fails both builds.
const _: () = {
    use std::mem::{align_of, offset_of, size_of};
    assert!(size_of::<TvInToken>() == 24 && align_of::<TvInToken>() == 4);
    assert!(offset_of!(TvInToken, kind) == 0);
    assert!(offset_of!(TvInToken, delimiter) == 1);
    assert!(offset_of!(TvInToken, spacing) == 2);
    assert!(offset_of!(TvInToken, reserved) == 3);
    assert!(offset_of!(TvInToken, text_offset) == 4);
    assert!(offset_of!(TvInToken, text_len) == 8);
    assert!(offset_of!(TvInToken, span) == 12);
    assert!(offset_of!(TvInToken, open_span) == 16);
    assert!(offset_of!(TvInToken, close_span) == 20);
    assert!(size_of::<TvOutOp>() == 24 && align_of::<TvOutOp>() == 4);
    assert!(offset_of!(TvOutOp, kind) == 0);
    assert!(offset_of!(TvOutOp, delimiter) == 1);
    assert!(offset_of!(TvOutOp, spacing) == 2);
    assert!(offset_of!(TvOutOp, reserved) == 3);
    assert!(offset_of!(TvOutOp, tree) == 4);
    assert!(offset_of!(TvOutOp, span_first) == 8);
    assert!(offset_of!(TvOutOp, span_last) == 12);
    assert!(offset_of!(TvOutOp, text_offset) == 16);
    assert!(offset_of!(TvOutOp, text_len) == 20);
};

#[repr(C)]
struct TvResult {
    _opaque: [u8; 0],
}

extern "C" {
    fn tv_abi_version() -> u32;
    fn tv_expand(
        macro_id: u32,
        tokens: *const TvInToken,
        count: usize,
        text: *const c_char,
        text_len: usize,
    ) -> *mut TvResult;
    fn tv_result_status(result: *const TvResult) -> u32;
    fn tv_result_ops(result: *const TvResult, count: *mut usize) -> *const TvOutOp;
    fn tv_result_text(result: *const TvResult, len: *mut usize) -> *const c_char;
    fn tv_result_free(result: *mut TvResult);
}

/// Owns an engine result and frees it on every way out, panics included.
struct ExpandResult(NonNull<TvResult>);

impl ExpandResult {
    fn status(&self) -> u32 {
        // SAFETY: the pointer came from tv_expand and is freed only by Drop.
        unsafe { tv_result_status(self.0.as_ptr()) }
    }

    fn ops(&self) -> &[TvOutOp] {
        let mut count = 0;
        // SAFETY: as above; the ops live as long as the result, which outlives the borrow.
        let ops = unsafe { tv_result_ops(self.0.as_ptr(), &mut count) };
        if count == 0 || ops.is_null() {
            return &[];
        }
        // SAFETY: the engine hands out `count` initialised records at `ops`.
        unsafe { std::slice::from_raw_parts(ops, count) }
    }

    fn text(&self) -> &str {
        let mut len = 0;
        // SAFETY: as for ops().
        let text = unsafe { tv_result_text(self.0.as_ptr(), &mut len) };
        if len == 0 || text.is_null() {
            return "";
        }
        // SAFETY: the engine hands out `len` bytes at `text`.
        let bytes = unsafe { std::slice::from_raw_parts(text.cast::<u8>(), len) };
        std::str::from_utf8(bytes)
            .expect("tarvek_macros: the engine returned text that is not UTF-8")
    }
}

impl Drop for ExpandResult {
    fn drop(&mut self) {
        // SAFETY: the pointer came from tv_expand and is freed exactly once, here.
        unsafe { tv_result_free(self.0.as_ptr()) }
    }
}

/// The call's input, flattened for the engine.
#[derive(Default)]
struct Flat {
    records: Vec<TvInToken>,
    text: String,
    /// Index 0 is the call site; the records refer to the rest.
    spans: Vec<Span>,
    /// The tree that each record begins (none for CLOSE), for the engine's copies.
    trees: Vec<Option<TokenTree>>,
}

impl Flat {
    fn span(&mut self, span: Span) -> u32 {
        self.spans.push(span);
        index32(self.spans.len() - 1)
    }

    fn text(&mut self, text: &str) -> (u32, u32) {
        let offset = index32(self.text.len());
        self.text.push_str(text);
        (offset, index32(text.len()))
    }

    fn push(&mut self, record: TvInToken, tree: Option<TokenTree>) {
        self.records.push(record);
        self.trees.push(tree);
    }

    /// Walks the input once, with an explicit stack so that deep nesting costs no Rust stack.
    fn from_stream(input: TokenStream) -> Flat {
        let mut flat = Flat {
            spans: vec![Span::call_site()],
            ..Flat::default()
        };
        // Each level: its token iterator and, for a group, the CLOSE record to emit at its end.
        let mut stack: Vec<(token_stream::IntoIter, Option<TvInToken>)> =
            vec![(input.into_iter(), None)];
        while let Some((iter, _)) = stack.last_mut() {
            let Some(tree) = iter.next() else {
                if let Some(close) = stack.pop().and_then(|(_, close)| close) {
                    flat.push(close, None);
                }
                continue;
            };
            let (kind, spacing, text, span) = match &tree {
                TokenTree::Ident(ident) => (TV_IDENT, TV_ALONE, ident.to_string(), ident.span()),
                TokenTree::Punct(punct) => {
                    let spacing = if punct.spacing() == Spacing::Joint {
                        TV_JOINT
                    } else {
                        TV_ALONE
                    };
                    (TV_PUNCT, spacing, punct.as_char().to_string(), punct.span())
                }
                TokenTree::Literal(lit) => (TV_LITERAL, TV_ALONE, lit.to_string(), lit.span()),
                TokenTree::Group(group) => {
                    let delimiter = match group.delimiter() {
                        Delimiter::Parenthesis => TV_PAREN,
                        Delimiter::Brace => TV_BRACE,
                        Delimiter::Bracket => TV_BRACKET,
                        Delimiter::None => TV_NONE,
                    };
                    let span = flat.span(group.span());
                    let open_span = flat.span(group.span_open());
                    let close_span = flat.span(group.span_close());
                    let inner = group.stream().into_iter();
                    let open = TvInToken {
                        kind: TV_OPEN,
                        delimiter,
                        span,
                        open_span,
                        close_span,
                        ..TvInToken::default()
                    };
                    let close = TvInToken {
                        kind: TV_CLOSE,
                        delimiter,
                        span: close_span,
                        ..TvInToken::default()
                    };
                    flat.push(open, Some(tree));
                    stack.push((inner, Some(close)));
                    continue;
                }
            };
            let (text_offset, text_len) = flat.text(&text);
            let span = flat.span(span);
            let record = TvInToken {
                kind,
                spacing,
                text_offset,
                text_len,
                span,
                ..TvInToken::default()
            };
            flat.push(record, Some(tree));
        }
        flat
    }
}

fn index32(n: usize) -> u32 {
    u32::try_from(n).unwrap_or_else(|_| panic!("tarvek_macros: the macro input is too large"))
}

fn expand(macro_id: u32, input: TokenStream) -> TokenStream {
    // SAFETY: takes nothing and returns a constant.
    let version = unsafe { tv_abi_version() };
    if version != TV_ABI_VERSION {
        panic!(
            "tarvek_macros: the engine has interface version {version}, this shim expects \
             {TV_ABI_VERSION}; build both from one source tree"
        );
    }
    let flat = Flat::from_stream(input);
    // SAFETY: the records and the text stay alive and unchanged for the whole call.
    let result = unsafe {
        tv_expand(
            macro_id,
            flat.records.as_ptr(),
            flat.records.len(),
            flat.text.as_ptr().cast::<c_char>(),
            flat.text.len(),
        )
    };
    let Some(result) = NonNull::new(result) else {
        panic!("tarvek_macros: out of memory");
    };
    let result = ExpandResult(result);
    match result.status() {
        TV_STATUS_EXPANSION => rebuild(&result, &flat),
        TV_STATUS_STOP => {
            let message = result.text().to_owned();
            drop(result);
            panic!("{}", message);
        }
        status => panic!("tarvek_macros: unknown engine status {status}"),
    }
}

/// Turns the engine's output operations back into compiler tokens, again without recursion.
fn rebuild(result: &ExpandResult, flat: &Flat) -> TokenStream {
    let text = result.text();
    let spans = &flat.spans;
    let span_of = |handle: u32| -> Span {
        *spans
            .get(handle as usize)
            .unwrap_or_else(|| panic!("tarvek_macros: the engine named an unknown span {handle}"))
    };
    let join = |first: u32, last: u32| -> Span {
        let a = span_of(first);
        if first == last {
            return a;
        }
        #[cfg(tarvek_span_join)]
        {
            a.join(span_of(last)).unwrap_or(a)
        }
        #[cfg(not(tarvek_span_join))]
        {
            a
        }
    };

    // The innermost open group is last: its delimiter, span and the tokens read so far.
    let mut open: Vec<(Delimiter, Span, Level)> = Vec::new();
    let mut current = Level::default();
    for op in result.ops() {
        let span = join(op.span_first, op.span_last);
        let op_text = || -> &str {
            let start = op.text_offset as usize;
            text.get(start..start + op.text_len as usize)
                .expect("tarvek_macros: the engine named text outside its buffer")
        };
        match op.kind {
            TV_OP_COPY => {
                let tree = flat
                    .trees
                    .get(op.tree as usize)
                    .and_then(Option::as_ref)
                    .unwrap_or_else(|| {
                        panic!("tarvek_macros: the engine copied no tree ({})", op.tree)
                    });
                current.trees.push(tree.clone());
            }
            TV_OP_IDENT => {
                let name = op_text();
                let ident = match name.strip_prefix("r#") {
                    Some(raw) => Ident::new_raw(raw, span),
                    None => Ident::new(name, span),
                };
                current.trees.push(ident.into());
            }
            TV_OP_PUNCT => {
                let mut chars = op_text().chars();
                let (Some(ch), None) = (chars.next(), chars.next()) else {
                    panic!(
                        "tarvek_macros: the engine made punctuation of {:?}",
                        op_text()
                    );
                };
                let spacing = if op.spacing == TV_JOINT {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span);
                current.trees.push(punct.into());
            }
            TV_OP_LITERAL => {
                let source = op_text();
                let mut literal = source.parse::<Literal>().unwrap_or_else(|_| {
                    panic!("tarvek_macros: the engine made an invalid literal {source:?}")
                });
                literal.set_span(span);
                current.trees.push(literal.into());
            }
            TV_OP_STRING => {
                let mut literal = Literal::string(op_text());
                literal.set_span(span);
                current.trees.push(literal.into());
            }
            TV_OP_OPEN => {
                let delimiter = match op.delimiter {
                    TV_PAREN => Delimiter::Parenthesis,
                    TV_BRACE => Delimiter::Brace,
                    TV_BRACKET => Delimiter::Bracket,
                    TV_NONE => Delimiter::None,
                    d => panic!("tarvek_macros: the engine opened a group with delimiter {d}"),
                };
                open.push((delimiter, span, std::mem::take(&mut current)));
            }
            TV_OP_CLOSE => {
                let Some((delimiter, group_span, parent)) = open.pop() else {
                    panic!("tarvek_macros: the engine closed a group it never opened");
                };
                let inner = std::mem::replace(&mut current, parent);
                let mut group = Group::new(delimiter, inner.finish());
                group.set_span(group_span);
                current.trees.push(group.into());
            }
            TV_OP_PARSE => {
                let source = op_text();
                let stream = source.parse::<TokenStream>().unwrap_or_else(|_| {
                    panic!("tarvek_macros: the engine made text that does not lex {source:?}")
                });
                current.splice(stream);
            }
            kind => panic!("tarvek_macros: unknown engine operation {kind}"),
        }
    }
    if !open.is_empty() {
        panic!("tarvek_macros: the engine left a group open");
    }
    current.finish()
}

/// The tokens of one group (or of the whole output) while they are rebuilt: single trees, and
/// whole streams parsed from text, which are spliced in without being taken apart.
#[derive(Default)]
struct Level {
    trees: Vec<TokenTree>,
    streams: Vec<TokenStream>,
}

impl Level {
    fn splice(&mut self, stream: TokenStream) {
        if !self.trees.is_empty() {
            self.streams.push(self.trees.drain(..).collect());
        }
        self.streams.push(stream);
    }

    fn finish(mut self) -> TokenStream {
        if self.streams.is_empty() {
            return self.trees.into_iter().collect();
        }
        if !self.trees.is_empty() {
            self.streams.push(self.trees.into_iter().collect());
        }
        self.streams.into_iter().collect()
    }
}
