#!/usr/bin/env bash
# Build cost: a clean `cargo build` of this crate (the build script compiles the C++ engine)
# against a clean `cargo build` of an empty proc-macro crate, each in a fresh target directory.
#   bench/run_build_cost.sh [cargo build flags, e.g. --release]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/empty/src"
cat >"$work/empty/Cargo.toml" <<'TOML'
[package]
name = "empty_macros"
version = "0.1.0"
edition = "2021"

[lib]
proc-macro = true
TOML
cat >"$work/empty/src/lib.rs" <<'RS'
use proc_macro::TokenStream;

#[proc_macro]
pub fn nothing(input: TokenStream) -> TokenStream {
    input
}
RS
: >"$work/empty/Cargo.lock"

echo "machine: $(nproc) cores; $(cargo -V)"
t_ours=$(seconds env CARGO_TARGET_DIR="$work/target-ours" cargo build --lib --offline "$@")
t_empty=$(seconds env CARGO_TARGET_DIR="$work/target-empty" cargo build --offline \
  --manifest-path "$work/empty/Cargo.toml" "$@")
echo "clean cargo build $*: tarvek_macros ${t_ours}s, empty proc-macro ${t_empty}s, ratio $(ratio "$t_ours" "$t_empty")"
