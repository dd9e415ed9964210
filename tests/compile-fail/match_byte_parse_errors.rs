// Input that does not parse becomes one compile_error! at the offending token, or at the call
// site when the input ends where more is due.
use tarvek_macros::match_byte;

fn empty() { match_byte! {} }
fn no_expression() { match_byte! { => 1 } }
fn scrutinee_alone(x: u8) { match_byte! { x } }
fn no_comma_after_scrutinee(x: u8, y: u8) { match_byte! { x y, _ => 1 } }
fn arm_needs_comma(x: u8) -> u8 { match_byte! { x, b'a' => 1 _ => 2 } }
fn block_that_went_on(x: u8) -> usize { match_byte! { x, b'a' => { "a" }.len() _ => 2 } }
fn no_arrow(x: u8) -> u8 { match_byte! { x, b'a' 1 => 2 } }
fn ends_after_pattern(x: u8) { match_byte! { x, b'a' } }
fn arrow_with_a_blank(x: u8) -> u8 { match_byte! { x, b'a' = > 1 } }
fn nothing_after_arrow(x: u8) { match_byte! { x, b'a' => } }
fn double_bar(x: u8) -> u8 { match_byte! { x, b'a' || b'b' => 1 } }
fn second_comma(x: u8) -> u8 { match_byte! { x, b'a' => 1,, _ => 2 } }
fn leftover_in_index(v: [u8; 2], a: usize, b: usize) -> u8 { match_byte! { v[a b], _ => 1 } }
fn guard_never_reached(x: u8) -> u8 { match_byte! { x, _ 2, b'a' if true => 1 } }
fn guard_arm_missing_comma(x: u8) -> u8 { match_byte! { x, b'a' if true => 1 _ => 2 } }
fn parenthesised_range_end(x: u8) -> u8 { match_byte! { x, b'a'..=(b'z') => 1, _ => 2 } }
