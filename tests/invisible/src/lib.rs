//! Test helper for the limits tests: `wrap! { N; tokens }` gives back `tokens` in which every
//! `__invisible(..)` is replaced by the contents of its parentheses wrapped in N groups without
//! delimiters, the way a fragment arrives that has been passed on through N macros.

use proc_macro::{Delimiter, Group, TokenStream, TokenTree};

const MARKER: &str = "__invisible";

#[proc_macro]
pub fn wrap(input: TokenStream) -> TokenStream {
    let mut trees = input.into_iter();
    let depth: usize = match trees.next() {
        Some(TokenTree::Literal(n)) => n.to_string().replace('_', "").parse().expect("a depth"),
        _ => panic!("wrap! {{ N; tokens }}: expected the depth first"),
    };
    match trees.next() {
        Some(TokenTree::Punct(p)) if p.as_char() == ';' => {}
        _ => panic!("wrap! {{ N; tokens }}: expected `;` after the depth"),
    }
    replace(trees.collect(), depth)
}

fn replace(input: TokenStream, depth: usize) -> TokenStream {
    let mut out = Vec::new();
    let mut trees = input.into_iter().peekable();
    while let Some(tree) = trees.next() {
        match tree {
            TokenTree::Ident(ref ident) if ident.to_string() == MARKER => {
                let Some(TokenTree::Group(inner)) = trees.next() else {
                    panic!("{MARKER} must be followed by parentheses");
                };
                // A loop, not recursion: the depth is far beyond what a stack would take.
                let mut wrapped = inner.stream();
                for _ in 0..depth {
                    wrapped = TokenTree::Group(Group::new(Delimiter::None, wrapped)).into();
                }
                out.extend(wrapped);
            }
            TokenTree::Group(group) => {
                let mut copy = Group::new(group.delimiter(), replace(group.stream(), depth));
                copy.set_span(group.span());
                out.push(TokenTree::Group(copy));
            }
            other => out.push(other),
        }
    }
    out.into_iter().collect()
}
