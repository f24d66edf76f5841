#!/usr/bin/env bash
# Builds the libFuzzer targets of Tests/Fuzz with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) and runs them.
#   scripts/fuzz.sh TARGET SECONDS   runs fuzz_TARGET for SECONDS on every core, its corpus kept in
#                                    build-fuzz/corpus/TARGET (seeded from the writers), crashes saved
#                                    in build-fuzz/artifacts/TARGET
#   scripts/fuzz.sh --brief [RUNS]   runs every target for RUNS inputs (default 20000) from its seeds, all
#                                    targets side by side; what ./test.sh does
#   scripts/fuzz.sh --list           names the targets
# FUZZ_BUILD_DIR sets the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=$(nproc)

usage() {
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

targets() {
  for f in Tests/Fuzz/fuzz_*.cpp; do
    f=${f##*/fuzz_}
    echo "${f%.cpp}"
  done
}

build() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is not installed; the fuzz targets need it (apt-get install clang)" >&2
    return 3
  fi
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=ON -DQF_FUZZ=ON \
    -DQF_TESTS=OFF -DQF_BENCH=OFF >/dev/null
  ninja -C "$BUILD" fuzz
}

# One target for a fixed number of inputs on a fresh copy of its seeds; its output kept in a log. A slow
# target names fewer with "#define QF_FUZZ_BRIEF_RUNS N" in its file.
brief_one() {
  local name=$1 runs=$2 dir="$BUILD/brief/$1" own
  own=$(sed -n 's/^#define QF_FUZZ_BRIEF_RUNS \([0-9][0-9]*\).*/\1/p' "Tests/Fuzz/fuzz_$name.cpp")
  [ -n "$own" ] && [ "$own" -lt "$runs" ] && runs=$own
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  if QF_FUZZ_SEEDS="$dir/corpus" "$BUILD/fuzz_$name" "$dir/corpus" -runs="$runs" -seed=1 -close_fd_mask=2 \
    -artifact_prefix="$dir/artifacts/" -rss_limit_mb=4096 -timeout=60 >"$dir/log" 2>&1; then
    echo "fuzz_$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$dir/log" || echo done)"
  else
    echo "fuzz_$name: FAILED"
    tail -n 60 "$dir/log"
    local crash
    for crash in "$dir"/artifacts/*; do
      [ -e "$crash" ] || continue
      echo "--- fuzz_$name on $crash:"
      "$BUILD/fuzz_$name" "$crash" 2>&1 | tail -n 60 || true
    done
    return 1
  fi
}

# The platform's exit path must end a target as a crash, never as a clean finish.
exit_check() {
  local log="$BUILD/brief/exit-check.log" tmp="$BUILD/brief/exit-check.tmp"
  rm -rf "$tmp"
  mkdir -p "$tmp"
  if TMPDIR="$tmp" QF_FUZZ_EXIT_CHECK=1 "$BUILD/fuzz_inputscript" -runs=1 -artifact_prefix="$BUILD/brief/" >"$log" 2>&1; then
    echo "fuzz: a target that ended through the platform's exit path was not reported as a crash"
    tail -n 20 "$log"
    return 1
  fi
  if ! grep -q "_exit" "$log"; then
    echo "fuzz: the exit path's crash report is missing"
    tail -n 20 "$log"
    return 1
  fi
  echo "fuzz: the platform's exit path is reported as a crash"
}

case "${1:-}" in
  --list)
    targets
    ;;
  --brief)
    runs=${2:-20000}
    build
    export -f brief_one
    export BUILD
    failed=0
    targets | xargs -P "$JOBS" -I{} bash -c 'brief_one "$@"' _ {} "$runs" || failed=1
    exit_check || failed=1
    exit $failed
    ;;
  ""|-*)
    usage
    ;;
  *)
    name=$1
    seconds=${2:-}
    [[ "$seconds" =~ ^[0-9]+$ ]] || usage
    [ -f "Tests/Fuzz/fuzz_$name.cpp" ] || { echo "fuzz: no target $name (scripts/fuzz.sh --list)" >&2; exit 2; }
    build
    corpus="$BUILD/corpus/$name"
    artifacts="$BUILD/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    QF_FUZZ_SEEDS="$corpus" "$BUILD/fuzz_$name" "$corpus" -max_total_time="$seconds" -fork="$JOBS" \
      -close_fd_mask=2 -artifact_prefix="$artifacts/" -rss_limit_mb=4096 -timeout=60
    ;;
esac
