#!/usr/bin/env bash
# Builds the libFuzzer targets of Tests/Fuzz with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) and runs them. Each target keeps a minimised corpus in Tests/Fuzz/corpus/TARGET: inputs grown from
# the writers' seeds, and every input that once found a fault (named fault_*), so that it stays found.
#   scripts/fuzz.sh TARGET SECONDS   runs fuzz_TARGET for SECONDS on FUZZ_JOBS cores (default every
#                                    core) from its seeds and its kept corpus, the inputs it grows kept
#                                    in build-fuzz/corpus/TARGET, crashes saved in
#                                    build-fuzz/artifacts/TARGET
#   scripts/fuzz.sh --merge TARGET   minimises the kept corpus with what the runs grew (libFuzzer's
#                                    -merge=1) into Tests/Fuzz/corpus/TARGET, keeping the fault_* inputs
#   scripts/fuzz.sh --brief [RUNS]   replays every kept corpus file of every target, then runs each for
#                                    RUNS inputs (default 20000) from its seeds, all targets side by
#                                    side; what ./test.sh does
#   scripts/fuzz.sh --list           names the targets
# FUZZ_BUILD_DIR sets the build folder (default build-fuzz); FUZZ_NO_BUILD=1 uses the targets built
# there as they are (for runs side by side); FUZZ_FLAGS adds libFuzzer flags to a run at length (such
# as -ignore_crashes=1, to go on after a crash).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${FUZZ_JOBS:-$(nproc)}
KEPT=Tests/Fuzz/corpus

usage() {
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

targets() {
  for f in Tests/Fuzz/fuzz_*.cpp; do
    f=${f##*/fuzz_}
    echo "${f%.cpp}"
  done
}

build() {
  # Several runs side by side build once beforehand and set FUZZ_NO_BUILD=1.
  [ -n "${FUZZ_NO_BUILD:-}" ] && return 0
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is not installed; the fuzz targets need it (apt-get install clang)" >&2
    return 3
  fi
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=ON -DQF_FUZZ=ON \
    -DQF_TESTS=OFF -DQF_BENCH=OFF >/dev/null
  ninja -C "$BUILD" fuzz
}

# Every file of a target's kept corpus, each run once; a file that fails is shown with the target's
# report.
replay_one() {
  local name=$1 dir="$BUILD/brief/$1" files
  files=$(find "$KEPT/$name" -type f 2>/dev/null | wc -l)
  [ "$files" -gt 0 ] || return 0
  mkdir -p "$dir/replay-artifacts"
  if "$BUILD/fuzz_$name" -runs=0 -close_fd_mask=2 -rss_limit_mb=4096 -timeout=60 \
    -artifact_prefix="$dir/replay-artifacts/" "$KEPT/$name" >"$dir/replay.log" 2>&1; then
    echo "fuzz_$name: replayed $files kept inputs"
  else
    echo "fuzz_$name: FAILED on its kept corpus"
    tail -n 60 "$dir/replay.log"
    return 1
  fi
}

# One target: its kept corpus replayed, then a fixed number of inputs on a fresh copy of its seeds; the
# output kept in logs. A slow target names fewer inputs with "#define QF_FUZZ_BRIEF_RUNS N" in its file.
brief_one() {
  local name=$1 runs=$2 dir="$BUILD/brief/$1" own
  own=$(sed -n 's/^#define QF_FUZZ_BRIEF_RUNS \([0-9][0-9]*\).*/\1/p' "Tests/Fuzz/fuzz_$name.cpp")
  [ -n "$own" ] && [ "$own" -lt "$runs" ] && runs=$own
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  replay_one "$name" || return 1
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
    export -f brief_one replay_one
    export BUILD KEPT
    failed=0
    targets | xargs -P "$JOBS" -I{} bash -c 'brief_one "$@"' _ {} "$runs" || failed=1
    exit_check || failed=1
    exit $failed
    ;;
  --merge)
    name=${2:-}
    [ -f "Tests/Fuzz/fuzz_$name.cpp" ] || { echo "fuzz: no target $name (scripts/fuzz.sh --list)" >&2; exit 2; }
    build
    # The writers' seeds, the kept corpus and what the runs grew, down to the inputs that each add
    # coverage of an edge (hit counts aside, which would keep several times as many files); the fault
    # inputs stay whatever the merge makes of them.
    work="$BUILD/merge/$name"
    rm -rf "$work"
    mkdir -p "$work/seeds" "$work/out" "$KEPT/$name" "$BUILD/corpus/$name"
    QF_FUZZ_SEEDS="$work/seeds" "$BUILD/fuzz_$name" -runs=0 "$work/seeds" >/dev/null 2>&1 || true
    "$BUILD/fuzz_$name" -set_cover_merge=1 -use_counters=0 -close_fd_mask=2 -rss_limit_mb=4096 -timeout=60 "$work/out" \
      "$KEPT/$name" "$work/seeds" "$BUILD/corpus/$name" >"$work/merge.log" 2>&1 ||
      { tail -n 30 "$work/merge.log"; exit 1; }
    # A seed named fault_* reproduces a fault that was found: kept as it stands.
    for f in "$work/seeds"/seed_fault_*; do
      [ -e "$f" ] && cp "$f" "$KEPT/$name/${f##*/seed_}"
    done
    find "$KEPT/$name" -type f -name 'fault_*' -exec cp {} "$work/out/" \;
    find "$KEPT/$name" -type f ! -name 'fault_*' -delete
    find "$work/out" -type f ! -name 'fault_*' -exec cp {} "$KEPT/$name/" \;
    echo "fuzz_$name: $(find "$KEPT/$name" -type f | wc -l) kept inputs ($(du -sh "$KEPT/$name" | cut -f1))"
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
    mkdir -p "$KEPT/$name"
    QF_FUZZ_SEEDS="$corpus" "$BUILD/fuzz_$name" "$corpus" "$KEPT/$name" -max_total_time="$seconds" -fork="$JOBS" \
      -close_fd_mask=2 -artifact_prefix="$artifacts/" -rss_limit_mb=4096 -timeout=60 ${FUZZ_FLAGS:-}
    ;;
esac
