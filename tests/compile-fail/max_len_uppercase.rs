// A value holding an upper-case ASCII letter is rejected at that literal, however it is written.
mod plain {
    tarvek_macros::_tarvek_internal_max_len!("ok" "A");
}
mod hex_escape {
  tarvek_macros::_tarvek_internal_max_len!(_ "\x41");
}
mod unicode_escape {
        tarvek_macros::_tarvek_internal_max_len!("\u{41}");
}
mod raw {
      tarvek_macros::_tarvek_internal_max_len!(r"Abc" "never read");
}
mod before_a_comma {
   tarvek_macros::_tarvek_internal_max_len!("abc" "xyZ" ,);
}
