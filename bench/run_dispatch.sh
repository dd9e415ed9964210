#!/usr/bin/env bash
# Run-time dispatch: a tokenizer loop over MB megabytes (default 8) of mixed text with
# `match_byte!`, against the same loop with a plain `match` on the byte, built with
# `rustc -C opt-level=3` (what `cargo build --release` uses) in one program, run once.
#   bench/run_dispatch.sh [MB]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
mb=${1:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

so=$(macro_library release)
python3 bench/gen.py dispatch "$work"
rustc --edition 2021 -C opt-level=3 -C codegen-units=1 --extern "tarvek_macros=$so" \
  -o "$work/dispatch" "$work/dispatch.rs"
echo "machine: $(nproc) cores; $(rustc -V)"
"$work/dispatch" "$mb"
