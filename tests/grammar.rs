//! `match_byte!` over scrutinees and arm bodies written with every part of the expression
//! grammar. The macro must find where each expression and each arm ends: a body cut at the wrong
//! token, or valid Rust that it rejects, makes this file fail to compile; a body that runs the
//! wrong code fails the assertions.
// The odd forms are the point: each stands for a part of the grammar, however it reads.
#![allow(unused_braces, unused_parens, unused_labels, unreachable_code)]
#![allow(
    clippy::blocks_in_conditions,
    clippy::borrow_deref_ref,
    clippy::deref_addrof,
    clippy::diverging_sub_expression,
    clippy::identity_op,
    clippy::init_numbered_fields,
    clippy::len_zero,
    clippy::let_and_return,
    clippy::manual_range_patterns,
    clippy::match_single_binding,
    clippy::needless_return,
    clippy::never_loop,
    clippy::obfuscated_if_else,
    clippy::precedence,
    clippy::print_literal,
    clippy::redundant_closure_call,
    clippy::redundant_comparisons,
    clippy::reversed_empty_ranges,
    clippy::single_element_loop,
    clippy::unnecessary_min_or_max,
    clippy::useless_format,
    clippy::while_let_on_iterator
)]

use std::cell::Cell;
use std::collections::HashMap;
use std::future::Future;
use std::pin::pin;
use std::task::{Context, Poll, Waker};
use tarvek_macros::match_byte;

#[derive(Debug, Default, Clone, Copy, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

struct Pair(u8, (u8, u8));

enum Shape {
    Dot,
    Line(u8),
    Box { w: u8, h: u8 },
}

fn poll_once<F: Future>(fut: F) -> Option<F::Output> {
    match pin!(fut).poll(&mut Context::from_waker(Waker::noop())) {
        Poll::Ready(v) => Some(v),
        Poll::Pending => None,
    }
}

#[test]
fn closures() {
    let add = 2u32;
    let got = match_byte! { b'a',
        b'a' => {
            let plus = move |x: u32| -> u32 { x + add };
            let twice = |f: &dyn Fn(u32) -> u32, x| f(f(x));
            twice(&plus, 1)
        }
        _ => 0,
    };
    assert_eq!(got, 5);

    // Closures as the values of bodies, with and without a comma after them.
    let is_three = match_byte! { b'x', b'x' => |x: u32| x == add + 1, _ => unreachable!() };
    assert!(is_three(3));
    let unit = match_byte! { b'x', b'x' => || (), _ => || () };
    unit();
    let ignore = match_byte! { b'x', b'x' => |_| {}, _ => unreachable!() };
    ignore(1u8);
    let adder = match_byte! { b'7',
        b'0'..=b'9' => |a: u32| move |b: u32| a + b,
        _ => unreachable!()
    };
    assert_eq!(adder(1)(2), 3);
    let or = match_byte! { b'|', b'|' => |a: bool, b: bool| a || b | false, _ => unreachable!() };
    assert!(or(false, true));

    // A closure with a return type is an operand: it can be called where it stands.
    assert_eq!(match_byte! { b'x', b'x' => || -> u8 { 7 }(), _ => 0 }, 7);
    assert_eq!(
        match_byte! { b'x', b'x' => move || -> u32 { add }() + 1, _ => 0 },
        3
    );
    assert_eq!(
        match_byte! { b'x', b'x' => (|| -> u8 { 7 })().max(8), _ => 0 },
        8
    );

    // `?` inside closures returning Option.
    let first_plus_one = |v: &[u8]| -> Option<u8> { Some(*v.first()? + 1) };
    let got = match_byte! { b'a',
        b'a' => (|| Some(first_plus_one(b"ab")? * 2))(),
        _ => None,
    };
    assert_eq!(got, Some(b'b' * 2));
    let none = match_byte! { b'a', b'a' => (|| first_plus_one(b"")?.checked_add(1))(), _ => None };
    assert_eq!(none, None);

    // Closure parameters with patterns and types that hold `|`, `,` and `>`.
    let got = match_byte! { b'p',
        b'p' => {
            let sum = |&(a, b): &(u32, u32), Point { x, .. }: Point| a + b + x as u32;
            let apply = |f: fn(u32) -> u32, v: Vec<u32>| v.into_iter().map(f).sum::<u32>();
            sum(&(1, 2), Point { x: 3, y: 0 }) + apply(|x| x * 10, vec![1, 2])
        }
        _ => 0
    };
    assert_eq!(got, 36);

    // Async closures.
    let got = match_byte! { b'a', b'a' => poll_once((async move || add * 2)()), _ => None };
    assert_eq!(got, Some(4));
    let future_of = match_byte! { b'a', b'a' => async |x: u32| x + 1, _ => unreachable!() };
    assert_eq!(poll_once(future_of(1)), Some(2));
}

#[test]
fn method_chains_and_generics() {
    let words = ["a", "bb", "ccc"];
    let lens = match_byte! { b'm',
        b'm' => words.iter().map(|w| w.len()).collect::<Vec<_>>(),
        _ => Vec::new(),
    };
    assert_eq!(lens, [1, 2, 3]);

    let got = match_byte! { b'g',
        b'g' => {
            let nested = Vec::<Vec<u8>>::new();
            let map = HashMap::<u8, Vec<u8>>::new();
            let parsed = "42".parse::<u32>().unwrap_or_default();
            let default = <Vec<u8> as Default>::default();
            let len = <[u8]>::len(&[1, 2, 3][..]);
            let max = <u8>::MAX as usize;
            let typed: Vec<Vec<u8>>= vec![vec![1]];
            let boxed: Box<dyn Fn(u8) -> u8 + Send> = Box::new(|x| x + 1);
            let results = ["1", "2"].iter().map(|s| s.parse::<u8>()).collect::<Result<Vec<_>, _>>();
            nested.len() + map.len() + parsed as usize + default.len() + len + max
                + typed[0][0] as usize + boxed(1) as usize + results.unwrap().len()
        }
        _ => 0,
    };
    assert_eq!(got, 42 + 3 + 255 + 1 + 2 + 2);

    // `<` and `>` as comparisons next to generic paths, and shifts.
    let (a, b, c, d) = (1, 2, 4, 3);
    let got = match_byte! { b'c',
        b'c' => a < b && c > d && Vec::<u8>::new().len() < 1 && c >> 1 == b && a << 2 == c,
        _ => false,
    };
    assert!(got);
    let x = 200u8;
    let got = match_byte! { b'c', b'c' => x as u32 > 100 && x as u32 >= 200 && x as u32 <= 200, _ => false };
    assert!(got);
}

#[test]
fn struct_literals() {
    let x = 5;
    let p = match_byte! { b's', b's' => Point { x, ..Default::default() }, _ => Point::default() };
    assert_eq!(p, Point { x: 5, y: 0 });
    let q = match_byte! { b's',
        b's' => Point { y: 2, ..p },
        _ => Point { x: 0, y: 0 }
    };
    assert_eq!(q, Point { x: 5, y: 2 });
    let pair = match_byte! { b't', b't' => Pair { 0: 1, 1: (2, 3) }, _ => Pair(0, (0, 0)) };
    assert_eq!(pair.1 .1, 3);

    // In the head of `if`, `while`, `match` and `for` a struct literal needs parentheses or a
    // block of its own; its braces are the body otherwise.
    let got = match_byte! { b'i',
        b'i' => if (Point { x: 1, y: 2 }).x == 1 { 1 } else { 2 }
        b'j' => if p == (Point { x, y: 0 }) { 3 } else { 4 }
        b'k' => match { Point { x: 1, y: 1 } } { Point { x: 1, .. } => 5, _ => 6 }
        _ => { let mut n = 0; for v in [Point { x: 7, y: 0 }] { n += v.x } n }
    };
    assert_eq!(got, 1);
    let got = match_byte! { b'k',
        b'k' => match (Point { x: 1, y: 1 }) { Point { x: 1, .. } => 5, _ => 6 },
        _ => 0
    };
    assert_eq!(got, 5);
    let mut n = 0;
    match_byte! { b'w', b'w' => while n < (Point { x: 3, y: 0 }).x { n += 1 } _ => {} }
    assert_eq!(n, 3);

    // A struct literal in the scrutinee.
    let got = match_byte! { Point { x: 97, y: 0 }.x as u8, b'a' => 1, _ => 0 };
    assert_eq!(got, 1);

    let shape = match_byte! { b'b', b'b' => Shape::Box { w: 2, h: 3 }, b'l' => Shape::Line(1), _ => Shape::Dot };
    let area = match shape {
        Shape::Box { w, h } => w * h,
        Shape::Line(l) => l,
        Shape::Dot => 0,
    };
    assert_eq!(area, 6);
}

#[test]
fn conditionals_and_loops() {
    let pick = |a: Option<u8>, b: Option<u8>| {
        match_byte! { b'?',
            b'?' => if let Some(x) = a { x } else if let Some(y) = b { y + 10 } else { 99 }
            _ => 0
        }
    };
    assert_eq!(
        (pick(Some(1), None), pick(None, Some(2)), pick(None, None)),
        (1, 12, 99)
    );

    let got = match_byte! { b'w',
        b'w' => {
            let mut it = [1, 2, 3].into_iter();
            let mut sum = 0;
            while let Some(x) = it.next() { sum += x; }
            sum
        }
        _ => 0
    };
    assert_eq!(got, 6);

    let got = match_byte! { b'l',
        b'l' => 'outer: loop {
            for i in 0.. {
                if i == 4 { break 'outer i * 10; }
                if i % 2 == 0 { continue; }
            }
        }
        _ => 0
    };
    assert_eq!(got, 40);
    let got = match_byte! { b'b',
        b'b' => 'block: { if got > 1 { break 'block 1 } 2 }
        _ => 0
    };
    assert_eq!(got, 1);
    let got = match_byte! { b'r', b'r' => 'r#loop: loop { break 'r#loop 3 } _ => 0 };
    assert_eq!(got, 3);

    // `match` with guards inside a body is an ordinary match.
    let classify = |v: i32| {
        match_byte! { b'm',
            b'm' => match v {
                n if n < 0 => "negative",
                0 => "zero",
                n if n > 100 => match n { 101..=200 => "big", _ => "huge" },
                #[allow(unreachable_patterns)]
                1 | 2 | 3 => "small",
                _ => "medium",
            }
            _ => ""
        }
    };
    assert_eq!(
        [
            classify(-1),
            classify(0),
            classify(2),
            classify(50),
            classify(150),
            classify(500)
        ],
        ["negative", "zero", "small", "medium", "big", "huge"]
    );

    let first_digit = |s: &str| -> u32 {
        match_byte! { s.as_bytes()[0],
            b'0'..=b'9' => {
                let Some(d) = s.chars().next().and_then(|c| c.to_digit(10)) else { return 0 };
                d
            }
            _ => return 100,
        }
    };
    assert_eq!((first_digit("7a"), first_digit("x")), (7, 100));
}

#[test]
fn items_inside_bodies() {
    let got = match_byte! { b'i',
        b'i' => {
            fn keep<'a>(x: &'a str, _y: &str) -> &'a str { x }
            fn sum<const N: usize>(v: [u32; N]) -> u32 where [u32; N]: Sized { v.iter().sum() }
            #[derive(Clone, Copy)]
            struct Local<T> { v: T }
            enum Kind { A = 1, B = 1 << 2 }
            impl<T: Copy> Local<T> { fn get(&self) -> T { self.v } }
            trait Twice { fn twice(&self) -> u32; }
            impl Twice for u32 { fn twice(&self) -> u32 { self * 2 } }
            const C: u32 = { 3 };
            static S: &[u8] = b"ab";
            use std::fmt::Write as _;
            type Pairs = Vec<(u8, u8)>;
            macro_rules! add { ($a:expr, $b:expr) => { $a + $b }; }
            mod inner { pub fn one() -> u32 { 1 } }
            union Bits { i: u32, f: f32 }
            let mut text = String::new();
            write!(text, "{}", keep("x", "y")).unwrap();
            let pairs: Pairs = vec![(1, 2)];
            let bits = Bits { f: 1.0 };
            add!(sum([1, 2]), Local { v: C }.get().twice()) + inner::one() + S.len() as u32
                + text.len() as u32 + pairs.len() as u32 + Kind::B as u32 - Kind::A as u32
                + unsafe { bits.i >> 30 }
        }
        _ => 0
    };
    assert_eq!(got, 3 + 6 + 1 + 2 + 1 + 1 + 3 + 0);
}

#[test]
fn macro_calls() {
    let got = match_byte! { b'v',
        b'v' => vec![1u8, 2, 3],
        b'f' => format!("{}", 1).into_bytes(),
        b'b' => { println!{"{}", "braces"} vec![] }
        b'p' => { println!("parens"); print![""]; Vec::new() }
        _ => unreachable!(),
    };
    assert_eq!(got, [1, 2, 3]);
    let got = match_byte! { b'm', b'm' => matches!(Some(3), Some(1..=5)), _ => false };
    assert!(got);
    let got = match_byte! { b'a', b'a' => vec![0u8; 3].len() + format!("ab").len(), _ => 0 };
    assert_eq!(got, 5);
}

#[test]
fn operators_casts_and_references() {
    let x = 300u32;
    let got = match_byte! { b'c', b'c' => x as u8 as u64, _ => 0 };
    assert_eq!(got, 44);
    let got = match_byte! { b'c', b'c' => -(x as i32) as i64 * 2 - 1, _ => 0 };
    assert_eq!(got, -601);
    let v = 7u8;
    let got = match_byte! { b'r', b'r' => unsafe { *&raw const v }, _ => 0 };
    assert_eq!(got, 7);
    let mut m = 1u8;
    match_byte! { b'r', b'r' => unsafe { *&raw mut m += 1 } _ => {} }
    assert_eq!(m, 2);
    let got = match_byte! { b'o',
        b'o' => !0u8 & 0x0f | 1 << 4 ^ 3 % 2 + 8 / 4 - -1i32 as u8 % 2,
        _ => 0
    };
    assert_eq!(got, !0u8 & 0x0f | 1 << 4 ^ 3 % 2 + 8 / 4 - -1i32 as u8 % 2);
    let got = match_byte! { b'd', b'd' => **&&*&5, _ => 0 };
    assert_eq!(got, 5);
    let mut acc = 1u32;
    match_byte! { b'a', b'a' => acc <<= 3, _ => acc = 0 }
    match_byte! { b'a', b'a' => { acc += 1; acc *= 2; acc -= 2; acc >>= 1; acc |= 32; acc ^= 1 } _ => {} }
    assert_eq!(acc, 9 - 1 + 32 + 1);
    let (mut a, mut b) = (1, 2);
    match_byte! { b's', b's' => (a, b) = (b, a), _ => {} }
    match_byte! { b's', b's' => [a, _] = [a + 10, 0], _ => {} }
    assert_eq!((a, b), (12, 1));
}

#[test]
fn ranges_and_indexing() {
    let got: i32 = match_byte! { b'r', b'r' => (0..10).sum(), _ => 0 };
    assert_eq!(got, 45);
    let r = match_byte! { b'r', b'r' => 0..=9, _ => 1..=0 };
    assert_eq!(r.count(), 10);
    let from = match_byte! { b'a', b'a' => 3.., _ => 0.. };
    assert_eq!(from.start, 3);
    let to = match_byte! { b'a', b'a' => ..4, _ => ..0 };
    assert_eq!(to.end, 4);
    let full = match_byte! { b'a', b'a' => .., _ => .. };
    assert_eq!(&[1, 2][full], &[1, 2]);
    let bytes = b"hello";
    let got = match_byte! { b'h', b'h' => &bytes[1..], _ => &bytes[..0] };
    assert_eq!(got, b"ello");
    let got =
        match_byte! { b'h', b'h' => bytes[..=1].len() + bytes[bytes.len() - 1..].len(), _ => 0 };
    assert_eq!(got, 3);
    let n = 3usize;
    let got = match_byte! { b'n', b'n' => (0..n as u32 * 2).rev().step_by(2).collect::<Vec<_>>(), _ => vec![] };
    assert_eq!(got, [5, 3, 1]);
}

#[test]
fn tuples_arrays_and_literals() {
    let t = (1, (2, 3));
    assert_eq!(
        match_byte! { b't', b't' => t.1.1 + t.1 .0 + (t.1).1, _ => 0 },
        8
    );
    let p = Pair(4, (5, 6));
    assert_eq!(match_byte! { b't', b't' => p.1.0 + p.0, _ => 0 }, 9);
    assert_eq!(match_byte! { b'a', b'a' => [0u8; 4], _ => [1; 4] }, [0; 4]);
    assert_eq!(
        match_byte! { b'a', b'a' => [1, 2, 3].map(|x| x * 2), _ => [0; 3] },
        [2, 4, 6]
    );
    let got = match_byte! { b'l',
        b'l' => b"ab"[1] as u32 + 'c' as u32 + b'\'' as u32 + br"\n".len() as u32
            + r#"a"b"#.len() as u32 + c"xy".count_bytes() as u32 + 0x10 + 1_000 + 1e1 as u32,
        _ => 0
    };
    assert_eq!(
        got,
        b'b' as u32 + 'c' as u32 + b'\'' as u32 + 2 + 3 + 2 + 16 + 1000 + 10
    );
    let r#match = 3;
    let got = match_byte! { b'r', b'r' => { let r#type = r#match; r#type + 1 } _ => 0 };
    assert_eq!(got, 4);
    let lifetimes = match_byte! { b'l',
        b'l' => {
            fn longest<'a, T: AsRef<str> + ?Sized>(a: &'a T, b: &'a T) -> &'a str {
                if a.as_ref().len() >= b.as_ref().len() { a.as_ref() } else { b.as_ref() }
            }
            let s: &'static str = longest("ab", "c");
            s
        }
        _ => ""
    };
    assert_eq!(lifetimes, "ab");
}

#[test]
fn async_blocks() {
    let ready = async { 3u8 };
    let fut = match_byte! { b'a', b'a' => async move { ready.await + 1 }, _ => unreachable!() };
    assert_eq!(poll_once(fut), Some(4));
    let fut = match_byte! { b'a', b'a' => async { 1 }, _ => unreachable!() };
    assert_eq!(poll_once(fut), Some(1));
}

#[test]
fn unsafe_and_const_blocks() {
    let byte = 255u8;
    let ptr = &raw const byte;
    let got = match_byte! { b'u', b'u' => unsafe { *ptr.cast::<i8>() } _ => 0 };
    assert_eq!(got, -1);
    let got = match_byte! { b'c', b'c' => const { 1 + 2 } _ => 0 };
    assert_eq!(got, 3);
    let got = match_byte! { b'c', b'c' => const { u8::MAX }.count_ones(), _ => 0 };
    assert_eq!(got, 8);
    let got = match_byte! { b'u', b'u' => unsafe { *ptr as u32 }.pow(2) * 3, _ => 0 };
    assert_eq!(got, 255 * 255 * 3);
}

#[test]
fn attributes_in_bodies() {
    let got = match_byte! { b'a',
        b'a' => #[allow(unused_braces)] { 1 }
        b'b' => #[allow(unused_variables)] {
            #[allow(unused_mut)]
            let mut x = 2;
            #[allow(clippy::let_and_return)]
            let y = x;
            y
        }
        _ => { #![allow(unused)] 3 }
    };
    assert_eq!(got, 1);
    let got = match_byte! { b'b',
        b'b' => { #[cfg(all())] let x = 5; #[cfg(any())] let x = 6; x }
        _ => 0
    };
    assert_eq!(got, 5);
    let got = match_byte! { b'f',
        b'f' => Point { #[cfg(all())] x: 1, y: 2 },
        _ => Point::default()
    };
    assert_eq!(got.x, 1);
}

#[test]
fn jumps() {
    let find = |hay: &[u8]| -> usize {
        let mut spaces = 0;
        for (i, &b) in hay.iter().enumerate() {
            match_byte! { b,
                b' ' => { spaces += 1; continue }
                b'.' => return i * 100 + spaces,
                b'!' => break,
                _ => continue,
            }
        }
        spaces
    };
    assert_eq!(find(b"a b.c"), 301);
    assert_eq!(find(b" ! "), 1);
    assert_eq!(find(b"  "), 2);
    early_unit();
    let got = loop {
        match_byte! { b'x', b'x' => break 5, _ => continue }
    };
    assert_eq!(got, 5);
    let got = 'l: loop {
        match_byte! { b'x', b'x' => { break 'l 6 } _ => break 'l 0 }
    };
    assert_eq!(got, 6);
}

fn early_unit() {
    match_byte! { b'r', b'r' => return, _ => {} }
    unreachable!()
}

#[test]
fn block_like_bodies_need_no_comma() {
    let flag = Cell::new(true);
    let six = 6;
    let run = |b: u8| -> u32 {
        match_byte! { b,
            b'a' => { true }.then_some(1).unwrap_or(0)
            ,
            b'b' => { 2 }
            b'c' => if flag.get() { 3 } else { 0 }
            b'd' => match b { _ => 4 }
            b'e' => loop { break 5 }
            b'f' => unsafe { *&raw const six }
            b'g' => 'l: loop { break 'l 7 }
            b'h' => 'b: { break 'b 8 }
            b'i' => { 9 }.max(2),
            b'j' => match b { _ => 10 }.min(99)
            ,
            b'k' => const { 11 }
            b'l' => { let mut n = 0; while n < 12 { n += 1 } n }
            b'm' => { let mut n = 0; for _ in 0..13 { n += 1 } n }
            b'n' => (if flag.get() { 14 } else { 0 }) + 0,
            _ => 0
        }
    };
    let got: Vec<u32> = (b'a'..=b'o').map(run).collect();
    assert_eq!(got, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0]);
    // Statements that are block-like end without `;` inside a body as well.
    let got = match_byte! { b's',
        b's' => {
            let (mut v, one) = (0, 1);
            if true { v += 1 } else { v -= 1 }
            match v { _ => v += 1 }
            loop { v += 1; break }
            unsafe { v += *&raw const one; }
            { v += 1 }
            -v
        }
        _ => 0
    };
    assert_eq!(got, -5);
}

#[test]
fn complex_scrutinees() {
    let bytes = b"xa";
    let i = 1;
    assert_eq!(
        match_byte! { *bytes.get(i).unwrap_or(&0), b'a' => 1, _ => 0 },
        1
    );
    assert_eq!(
        match_byte! { *bytes.get(9).unwrap_or(&0), b'\0' => 1, _ => 0 },
        1
    );
    let s = "za";
    assert_eq!(match_byte! { s.as_bytes()[i], b'a' => 1, _ => 0 }, 1);
    let c = false;
    assert_eq!(
        match_byte! { if c { b'x' } else { b'y' }, b'y' => 1, _ => 0 },
        1
    );
    let x = b'q';
    assert_eq!(match_byte! { { let t = x; t }, b'q' => 1, _ => 0 }, 1);
    let y = 5;
    assert_eq!(match_byte! { match y { _ => b'a' }, b'a' => 1, _ => 0 }, 1);
    assert_eq!(match_byte! { (|| b'c')(), b'c' => 1, _ => 0 }, 1);
    assert_eq!(match_byte! { || -> u8 { b'c' }(), b'c' => 1, _ => 0 }, 1);
    assert_eq!(
        match_byte! { unsafe { *bytes.as_ptr() }, b'x' => 1, _ => 0 },
        1
    );
    assert_eq!(match_byte! { loop { break b'l' }, b'l' => 1, _ => 0 }, 1);
    assert_eq!(match_byte! { 'a: { break 'a b'l' }, b'l' => 1, _ => 0 }, 1);
    assert_eq!(match_byte! { (b'a' + 1), b'b' => 1, _ => 0 }, 1);
    assert_eq!(match_byte! { b'a' + 1, n => n }, b'b');
    assert_eq!(
        match_byte! { bytes.iter().copied().max().unwrap(), b'x' => 1, _ => 0 },
        1
    );
    assert_eq!(match_byte! { **&&*&b'a', b'a' => 1, _ => 0 }, 1);
    assert_eq!(match_byte! { [b'a', b'b'][1], b'b' => 1, _ => 0 }, 1);
    assert_eq!(match_byte! { (b'a', b'b').1, b'b' => 1, _ => 0 }, 1);
    assert_eq!(match_byte! { 300u32 as u8, b',' => 1, _ => 0 }, 1);
}

// Expressions passed on by a macro_rules macro reach match_byte! in invisible groups.
macro_rules! dispatch {
    ($byte:expr, $hit:expr, $miss:expr) => {
        match_byte! { $byte, b'a'..=b'z' => $hit, _ => $miss }
    };
}

macro_rules! dispatch_block {
    ($byte:expr, $hit:block, $miss:block) => {
        match_byte! { $byte, b'a'..=b'z' => $hit, _ => $miss }
    };
}

macro_rules! dispatch_stmt {
    ($byte:expr, $s:stmt, $e:expr) => {
        match_byte! { $byte, b'a' => { $s $e } _ => 0 }
    };
}

#[test]
fn expressions_from_macro_rules() {
    let bytes = b"q";
    assert_eq!(dispatch!(bytes[0], 1, 2), 1);
    // The compiler reads `⟦b'a' + 1⟧ as usize` as `b'a' + (1 as usize)`: the parentheses stay.
    assert_eq!(dispatch!((b'a' + 1), { 1 }, { 2 }), 1);
    assert_eq!(
        dispatch!(
            0u8,
            if true { 1 } else { 3 },
            match 0 {
                _ => 2,
            }
        ),
        2
    );
    assert_eq!(dispatch!(*bytes.first().unwrap(), 1 + 1, 0) * 2, 4);
    assert_eq!(dispatch!(b'z', |x: u8| x, |_: u8| 0)(3), 3);
    assert_eq!(dispatch_block!(b'a', { 1 }, { 2 }), 1);
    assert_eq!(dispatch_stmt!(b'a', let x = 4, x + 1), 5);
}

// Fragments of every kind that can stand in a pattern or a body.
macro_rules! fragments {
    ($lit:literal, $pat:pat, $name:ident, $t:ty, $label:lifetime, $b:block, $e:expr) => {
        |byte: u8| {
            match_byte! { byte,
                $lit => $e,
                $pat => {
                    let $name: $t = <$t>::MAX;
                    let looped = $label: loop { break $label $name as u32 };
                    let fut = async $b;
                    looped + const $b + poll_once(fut).unwrap()
                }
                _ => 0
            }
        }
    };
}

#[test]
fn fragments_from_macro_rules() {
    let run = fragments!(b'a', b'b' | b'c', top, u8, 'x, { 2 }, if true { 1 } else { 0 });
    assert_eq!(
        [run(b'a'), run(b'b'), run(b'c'), run(b'd')],
        [1, 259, 259, 0]
    );
}

// A statement, a visibility and an item passed on as fragments stand whole in a body.
macro_rules! body_fragments {
    ($s:stmt, $v:vis, $i:item, $e:expr) => {
        match_byte! { b'x',
            b'x' => { $s $v fn helper() -> u32 { 2 } $i $e }
            _ => 0
        }
    };
}

#[test]
fn statement_fragments_from_macro_rules() {
    let n = Cell::new(0);
    let got = body_fragments!(
        n.set(n.get() + 1),
        pub(crate),
        fn third() -> u32 { 3 },
        n.get() + helper() + third()
    );
    assert_eq!(got, 6);
}
