# Helpers shared by the benchmark scripts (sourced, not run).
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
target_dir=${CARGO_TARGET_DIR:-$root/target}

# Seconds, with millisecond precision, that "$@" takes.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; "$@" >&2 || true; exit 1; }
  end=$(date +%s%N)
  echo "scale=3; ($end - $start) / 1000000000" | bc
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratio() { echo "scale=3; $1 / $2" | bc; }

# The proc-macro library of a cargo profile (dev or release), freshly built.
macro_library() {
  local profile=$1 dir=debug
  [ "$profile" = release ] && dir=release
  cargo build --quiet --lib --profile "$profile" >&2
  echo "$target_dir/$dir/libtarvek_macros.so"
}

bench_tools() {
  local configure=(-S bench -B build/bench -DCMAKE_BUILD_TYPE=Release)
  if [ ! -f build/bench/CMakeCache.txt ] && command -v ninja >/dev/null 2>&1; then
    configure+=(-G Ninja)
  fi
  cmake "${configure[@]}" >/dev/null
  cmake --build build/bench --parallel "$(nproc)" >/dev/null
}
