#!/usr/bin/env bash
# Compile time of a crate with N `match_byte!` calls (default 500) against the same crate with each
# call replaced by its expansion, written out as source. From RUNS (default 7) alternating rustc
# runs of each: the median wall time and the median CPU time (user + system), which other load on
# the machine disturbs less; then one `-Z time-passes` run of each (RUSTC_BOOTSTRAP=1),
# the engine alone on the same inputs and, where perf is installed, a profile of the macro crate's
# compilation by library show where the difference goes.
#   bench/run_compile_time.sh [N]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
n=${1:-500}
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench_tools
python3 bench/gen.py compile "$work" "$n"
build/bench/expand_print <"$work/inputs" >"$work/expansions"
python3 bench/gen.py expanded "$work"

rustc_lib=(rustc --edition 2021 --crate-type lib --crate-name bench_crate -o "$work/out")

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
      timed "${rustc_lib[@]}" "${flags[@]}" "$work/macro.rs" >>"$work/t_macro"
      timed "${rustc_lib[@]}" "${flags[@]}" "$work/expanded.rs" >>"$work/t_plain"
    done
    wall_macro=$(cut -d' ' -f1 "$work/t_macro" | median)
    wall_plain=$(cut -d' ' -f1 "$work/t_plain" | median)
    cpu_macro=$(cut -d' ' -f2 "$work/t_macro" | median)
    cpu_plain=$(cut -d' ' -f2 "$work/t_plain" | median)
    echo "macro library $profile, rustc $mode:" \
      "wall ${wall_macro}s with match_byte!, ${wall_plain}s expanded, ratio $(ratio "$wall_macro" "$wall_plain");" \
      "CPU ${cpu_macro}s, ${cpu_plain}s, ratio $(ratio "$cpu_macro" "$cpu_plain")"
  done
done

echo
echo "where the time goes (one -Z time-passes run each, release macro library):"
so=$(macro_library release)
for source in macro expanded; do
  RUSTC_BOOTSTRAP=1 "${rustc_lib[@]}" --extern "tarvek_macros=$so" --emit=metadata -Z time-passes \
    "$work/$source.rs" 2>&1 | awk -v s="$source" '$NF ~ /^(parse_crate|expand_crate|total)$/ { printf "  %-8s %-12s %ss\n", s, $NF, $2 }' | tr -d ';'
done
echo "  engine alone on the same $n inputs (records to output ops, best of 5):"
echo "    $(build/bench/expand_print --time 5 <"$work/inputs")"

if command -v perf >/dev/null 2>&1; then
  echo "  profile of one check of the macro crate (share of samples):"
  perf record -q -o "$work/perf.data" -- "${rustc_lib[@]}" --extern "tarvek_macros=$so" \
    --emit=metadata "$work/macro.rs" >/dev/null 2>&1
  perf report -i "$work/perf.data" --sort dso --stdio 2>/dev/null |
    awk '/libtarvek_macros/ { printf "    %s in libtarvek_macros.so (engine and shim, with the client side of the bridge)\n", $1 }'
  perf report -i "$work/perf.data" --sort sym --stdio 2>/dev/null |
    awk '/rustc_proc_macro::bridge|proc_macro_server/ { sum += $1 } END { printf "    %.2f%% in the server side of the proc-macro bridge (in the compiler)\n", sum }'
fi
