# Helpers shared by the benchmark scripts (sourced, not run).
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
target_dir=${CARGO_TARGET_DIR:-$root/target}

# "wall cpu": the seconds that the command "$@" takes, and its CPU seconds (user + system).
timed() {
  python3 bench/gen.py time "$@" || { echo "failed: $*" >&2; "$@" >&2 || true; exit 1; }
}

# Wall seconds only.
seconds() { timed "$@" | cut -d' ' -f1; }

minimum() { sort -n | head -n 1; }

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
