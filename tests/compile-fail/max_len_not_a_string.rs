// Anything but a string literal or `_` where an item is due; groups are reported at their opener.
mod comma {
    tarvek_macros::_tarvek_internal_max_len!("a", "b");
}
mod byte_string {
  tarvek_macros::_tarvek_internal_max_len!(b"abc");
}
mod integer {
      tarvek_macros::_tarvek_internal_max_len!("x" _ 5);
}
mod parenthesised {
   tarvek_macros::_tarvek_internal_max_len!(("a"));
}
mod char_literal {
     tarvek_macros::_tarvek_internal_max_len!('a');
}
mod c_string {
       tarvek_macros::_tarvek_internal_max_len!(c"abc");
}
mod boolean {
         tarvek_macros::_tarvek_internal_max_len!(true);
}
mod comma_before_bad_literal {
    tarvek_macros::_tarvek_internal_max_len!(_ "a" , "B");
}
mod brackets {
 tarvek_macros::_tarvek_internal_max_len!([]);
}
