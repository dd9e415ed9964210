// Bytes that no arm covers name the variant Case0, which the enumeration never declares: the
// expansion is complete but does not compile.
use tarvek_macros::match_byte;

fn uncovered(x: u8) -> u8 { match_byte! { x, b'a' => 1, b'b'..=b'z' => 2 } }
fn no_arms(x: u8) { match_byte! { x, } }
