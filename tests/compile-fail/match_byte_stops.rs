// Forms the byte table does not take stop the macro with a message.
use tarvek_macros::match_byte;

fn guard(x: u8) -> u8 { match_byte! { x, b'a' if x > 0 => 1, _ => 2 } }
fn attribute(x: u8) -> u8 { match_byte! { x, #[cold] b'a' => 1, _ => 2 } }
fn guard_and_attribute(x: u8) -> u8 { match_byte! { x, #[cold] b'a' if x > 0 => 1, _ => 2 } }
fn guard_before_a_bad_arm(x: u8) -> u8 { match_byte! { x, b'a' if x > 0 => 1, _ 2 } }
fn char_literal(x: u8) -> u8 { match_byte! { x, 'a' => 1, _ => 2 } }
fn integer(x: u8) -> u8 { match_byte! { x, 97u8 => 1, _ => 2 } }
fn negative(x: u8) -> u8 { match_byte! { x, -1 => 1, _ => 2 } }
fn string(x: u8) -> u8 { match_byte! { x, b"a" => 1, _ => 2 } }
fn boolean(x: u8) -> u8 { match_byte! { x, true => 1, _ => 2 } }
fn char_range(x: u8) -> u8 { match_byte! { x, 'a'..='z' => 1, _ => 2 } }
fn path_end(x: u8) -> u8 { match_byte! { x, b'a'..=Z => 1, _ => 2 } }
fn path_start(x: u8) -> u8 { match_byte! { x, Z..=b'z' => 1, _ => 2 } }
fn const_block_start(x: u8) -> u8 { match_byte! { x, const { b'a' }..=b'z' => 1, _ => 2 } }
fn no_start(x: u8) -> u8 { match_byte! { x, ..=b'z' => 1, _ => 2 } }
fn no_end(x: u8) -> u8 { match_byte! { x, b'a'.. => 1, _ => 2 } }
fn parenthesised(x: u8) -> u8 { match_byte! { x, b'a' | (b'b') => 1, _ => 2 } }
fn tuple(x: u8) -> u8 { match_byte! { x, (a, b) => 1, _ => 2 } }
fn reference(x: u8) -> u8 { match_byte! { x, &b'a' => 1, _ => 2 } }
fn second_binding(x: u8) -> u8 { match_byte! { x, first => 1, b'c' => 2, second => 3 } }
fn same_binding_twice(x: u8) -> u8 { match_byte! { x, y | y => 1 } }
fn rejected_after_a_wildcard(x: u8) -> u8 { match_byte! { x, _ => 1, [b'a'] => 2 } }
const Z: u8 = b'z';
