#!/usr/bin/env bash
# Compile time of a crate with N `match_byte!` calls (default 500) against the same crate with each
# call replaced by its expansion, written out as source. Times are medians of RUNS (default 5)
# alternating rustc runs; then one `-Z time-passes` run of each (RUSTC_BOOTSTRAP=1) and the
# engine alone on the same inputs show where the difference goes.
#   bench/run_compile_time.sh [N]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
n=${1:-500}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench_tools
python3 bench/gen.py compile "$work" "$n"
build/bench/expand_print <"$work/inputs" >"$work/expansions"
python3 bench/gen.py expanded "$work"

rustc_lib() {  # source, extra flags...
  local source=$1
  shift
  rustc --edition 2021 --crate-type lib --crate-name bench_crate "$@" -o "$work/out" "$source"
}

echo "machine: $(nproc) cores; $(rustc -V)"
echo "$n calls; macro.rs $(wc -c <"$work/macro.rs") bytes, expanded.rs $(wc -c <"$work/expanded.rs") bytes"
for profile in dev release; do
  so=$(macro_library "$profile")
  for mode in check build; do
    flags=(--extern "tarvek_macros=$so")
    [ "$mode" = check ] && flags+=(--emit=metadata) || flags+=(-C opt-level=0)
    : >"$work/t_macro"
    : >"$work/t_plain"
    for _ in $(seq "$runs"); do
      seconds rustc_lib "$work/macro.rs" "${flags[@]}" >>"$work/t_macro"
      seconds rustc_lib "$work/expanded.rs" "${flags[@]}" >>"$work/t_plain"
    done
    t_macro=$(median <"$work/t_macro")
    t_plain=$(median <"$work/t_plain")
    echo "macro library $profile, rustc $mode: with match_byte! ${t_macro}s, expanded ${t_plain}s, ratio $(ratio "$t_macro" "$t_plain")"
  done
done

echo
echo "where the time goes (one -Z time-passes run each, release macro library):"
so=$(macro_library release)
for source in macro expanded; do
  RUSTC_BOOTSTRAP=1 rustc_lib "$work/$source.rs" --extern "tarvek_macros=$so" --emit=metadata \
    -Z time-passes 2>&1 | awk -v s="$source" '$NF ~ /^(parse_crate|expand_crate|total)$/ { printf "  %-8s %-12s %ss\n", s, $NF, $2 }' | tr -d ';'
done
echo "  engine alone on the same $n inputs (records to output ops, best of 5):"
echo "    $(build/bench/expand_print --time 5 <"$work/inputs")"
