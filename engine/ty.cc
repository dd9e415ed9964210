// Types. `allow_plus` is false where a `+` belongs to the surrounding syntax (after `as`, under
// `&` and `*`, in a fn return type): there a type ends before `+`.
#include "ty.h"

#include "attr.h"
#include "expr.h"
#include "path.h"

namespace tarvek {

namespace {

bool peek_bound_start(const ParseStream& s) {
  return s.peek_lifetime() || s.peek_punct('?') || s.peek_punct('~') ||
         s.peek_group(Delimiter::Parenthesis) || s.peek_keyword("for") || s.peek_keyword("const") ||
         s.peek_keyword("async") || (s.peek_keyword("use") && s.peek_punct('<', 1)) ||
         peek_path_start(s);
}

// `+` that continues a bound list (`+=` never does).
bool peek_plus(const ParseStream& s) {
  return s.peek_punct('+') && !s.peek_op("+=");
}

// One bound: `'a`, `Tr`, `?Sized`, `for<'a> Fn(&'a u8)`, `~const Tr`, `(Tr)`, `use<'a, T>`.
Status parse_bound(ParseStream& s) {
  return s.nested([&]() -> Status {
    if (s.peek_lifetime()) {
      s.advance_token();
      s.advance_token();
      return Status();
    }
    if (s.peek_group(Delimiter::Parenthesis)) {
      return s.parse_group([](ParseStream& in) { return parse_bound(in); });
    }
    if (s.peek_keyword("use") && s.peek_punct('<', 1)) {
      s.advance_token();
      return parse_generic_args(s);
    }
    TV_TRY(parse_opt_bound_lifetimes(s));
    if (s.peek_punct('~')) {
      s.advance_token();
      if (!s.peek_keyword("const")) return s.expected("const");
      s.advance_token();
    } else if (s.peek_keyword("const")) {
      s.advance_token();
    }
    if (s.peek_keyword("async")) s.advance_token();
    if (s.peek_punct('?')) s.advance_token();
    if (!peek_path_start(s)) return s.error_here("expected a trait or lifetime bound");
    TV_TRY(parse_path(s, PathStyle::Type));
    return Status();
  });
}

// A bound list; with `allow_plus` false only its first bound. A trailing `+` is accepted.
Status parse_bound_list(ParseStream& s, bool allow_plus) {
  TV_TRY(parse_bound(s));
  while (allow_plus && peek_plus(s)) {
    s.advance_token();
    if (!peek_bound_start(s)) break;
    TV_TRY(parse_bound(s));
  }
  return Status();
}

// `+ Tr + 'a` after a type that may begin a trait object (`(Tr) + Send`, `Tr + Send`); without
// one the type is `plain`.
Result<TypeKind> with_bounds_tail(ParseStream& s, bool allow_plus, TypeKind plain) {
  if (!allow_plus || !peek_plus(s)) return plain;
  s.advance_token();
  TV_TRY(parse_bound_list(s, true));
  return TypeKind::TraitObject;
}

// One parameter of a fn pointer: `u8`, `x: u16`, `...`.
Status parse_fn_param(ParseStream& in) {
  TV_TRY(parse_outer_attrs(in));
  const Token& name = in.peek_token();
  const bool named = (is_plain_ident(name) || name.is_ident("_")) && in.peek_punct(':', 1) &&
                     !peek_path_sep(in, 1);
  if (named) {
    in.advance_token();
    in.advance_token();
  }
  if (in.peek_op("...")) {
    in.advance_op("...");
  } else {
    TV_TRY(parse_type(in));
  }
  return Status();
}

bool peek_fn_qualifier(const ParseStream& s) {
  return s.peek_keyword("fn") || s.peek_keyword("unsafe") || s.peek_keyword("extern");
}

// `for<'a> unsafe extern "C" fn(..) -> T`.
Status parse_bare_fn(ParseStream& s) {
  TV_TRY(parse_opt_bound_lifetimes(s));
  if (s.peek_keyword("unsafe")) s.advance_token();
  if (s.peek_keyword("extern")) {
    s.advance_token();
    if (s.peek_literal()) s.advance_token();
  }
  if (!s.peek_keyword("fn")) return s.expected("fn");
  s.advance_token();
  if (!s.peek_group(Delimiter::Parenthesis)) return s.expected("(");
  TV_TRY(s.parse_group([](ParseStream& in) { return parse_comma_list(in, parse_fn_param); }));
  return parse_return_type(s);
}

// `(..)`: unit, a tuple, or one parenthesised type (which may go on as `(Tr) + Send`).
Result<TypeKind> parse_paren_type(ParseStream& s, bool allow_plus) {
  TV_ASSIGN(const CommaList list, s.parse_group([](ParseStream& in) {
    return parse_comma_list(in, [](ParseStream& item) { return parse_type(item); });
  }));
  if (list.count != 1 || list.trailing_comma) return TypeKind::Tuple;
  return with_bounds_tail(s, allow_plus, TypeKind::Paren);
}

// `[T]` or `[T; N]`.
Result<TypeKind> parse_bracket_type(ParseStream& s) {
  TypeKind kind = TypeKind::Slice;
  auto read = [&](ParseStream& in) -> Status {
    TV_TRY(parse_type(in));
    if (in.peek_punct(';')) {
      in.advance_token();
      TV_TRY(parse_expr(in));
      kind = TypeKind::Array;
    }
    return Status();
  };
  TV_TRY(s.parse_group(read));
  return kind;
}

// A path type, a macro call `m!(..)`, or a bare trait object `Tr + Send`.
Result<TypeKind> parse_path_type(ParseStream& s, bool allow_plus) {
  TV_TRY(parse_path(s, PathStyle::Type));
  if (s.peek_punct('!') && !s.peek_op("!=")) {
    const Token& group = s.peek_token(1);
    if (group.kind == TokenKind::Open && group.delimiter != Delimiter::None) {
      s.advance_token();
      s.advance_token();
      return TypeKind::Macro;
    }
  }
  return with_bounds_tail(s, allow_plus, TypeKind::Path);
}

// `*const T`, `*mut T`.
Result<TypeKind> parse_ptr_type(ParseStream& s) {
  s.advance_token();
  if (!s.peek_keyword("const") && !s.peek_keyword("mut")) {
    return s.error_here("expected `mut` or `const` in raw pointer type");
  }
  s.advance_token();
  TV_TRY(parse_type(s, /*allow_plus=*/false));
  return TypeKind::Ptr;
}

// `&'a mut T`; one `&` at a time, so `&&T` is two references.
Result<TypeKind> parse_ref_type(ParseStream& s) {
  s.advance_token();
  if (s.peek_lifetime()) {
    s.advance_token();
    s.advance_token();
  }
  if (s.peek_keyword("mut")) s.advance_token();
  TV_TRY(parse_type(s, /*allow_plus=*/false));
  return TypeKind::Reference;
}

// An invisible group (`$t:ty` from a macro_rules macro) holds one whole type.
Result<TypeKind> parse_group_type(ParseStream& s, bool allow_plus) {
  TV_TRY(s.parse_invisible_group([](ParseStream& in) { return parse_type(in); }));
  return with_bounds_tail(s, allow_plus, TypeKind::Group);
}

// `impl Tr`, `dyn Tr`, and bare `?Tr` lists (`kind` says which node they make).
Result<TypeKind> parse_bounds_type(ParseStream& s, bool allow_plus, TypeKind kind, bool keyword) {
  if (keyword) s.advance_token();
  TV_TRY(parse_bound_list(s, allow_plus));
  return kind;
}

// `for<'a>` then a fn pointer or a trait bound. The binder is read once; what follows it decides.
Result<TypeKind> parse_for_type(ParseStream& s, bool allow_plus) {
  TV_TRY(parse_opt_bound_lifetimes(s));
  if (peek_fn_qualifier(s)) {
    TV_TRY(parse_bare_fn(s));
    return TypeKind::BareFn;
  }
  TV_TRY(parse_bound_list(s, allow_plus));
  return TypeKind::TraitObject;
}

Result<TypeKind> parse_bare_fn_type(ParseStream& s) {
  TV_TRY(parse_bare_fn(s));
  return TypeKind::BareFn;
}

Result<TypeKind> parse_one_token(ParseStream& s, TypeKind kind) {
  s.advance_token();
  return kind;
}

// Dispatches on the first token to the reader of each form.
Result<TypeKind> parse_type_kind(ParseStream& s, bool allow_plus) {
  if (s.peek_invisible_group()) return parse_group_type(s, allow_plus);
  if (s.peek_group(Delimiter::Parenthesis)) return parse_paren_type(s, allow_plus);
  if (s.peek_group(Delimiter::Bracket)) return parse_bracket_type(s);
  if (s.peek_punct('!')) return parse_one_token(s, TypeKind::Never);
  if (s.peek_keyword("_")) return parse_one_token(s, TypeKind::Infer);
  if (s.peek_punct('*')) return parse_ptr_type(s);
  if (s.peek_punct('&')) return parse_ref_type(s);
  if (s.peek_keyword("impl")) return parse_bounds_type(s, allow_plus, TypeKind::ImplTrait, true);
  if (s.peek_keyword("dyn")) return parse_bounds_type(s, allow_plus, TypeKind::TraitObject, true);
  if (s.peek_punct('?')) return parse_bounds_type(s, allow_plus, TypeKind::TraitObject, false);
  if (peek_fn_qualifier(s)) return parse_bare_fn_type(s);
  if (s.peek_keyword("for")) return parse_for_type(s, allow_plus);
  if (peek_path_start(s)) return parse_path_type(s, allow_plus);
  return s.error_here("expected type");
}

}  // namespace

Result<Type> parse_type(ParseStream& s, bool allow_plus) {
  return s.nested([&]() -> Result<Type> {
    const uint32_t begin = s.position();
    TV_ASSIGN(TypeKind kind, parse_type_kind(s, allow_plus));
    return Type{kind, s.range_from(begin)};
  });
}

Status parse_bounds(ParseStream& s) {
  return parse_bound_list(s, /*allow_plus=*/true);
}

Status parse_return_type(ParseStream& s) {
  if (!s.peek_op("->")) return Status();
  s.advance_op("->");
  return as_status(parse_type(s, /*allow_plus=*/false));
}

}  // namespace tarvek
