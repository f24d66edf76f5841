#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer on) and runs every
# test with ctest, then the fuzz targets briefly. Installs what a fresh Debian machine lacks.
set -euo pipefail
cd "$(dirname "$0")"
source ./scripts/deps.sh
qf_install_deps

BUILD=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=ON -DQF_BENCH=ON >/dev/null
ninja -C "$BUILD"
# Host-side leaks count as failures too; the engine heap reports its own in the debug log.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# ctest starts the tests it knows to be long first; on a fresh build it knows the end-to-end runs' times
# from scripts/ctest-costs.txt (measured on a full run), so none of them starts last and holds up the end.
if [ ! -s "$BUILD/Testing/Temporary/CTestCostData.txt" ]; then
  mkdir -p "$BUILD/Testing/Temporary"
  { cat scripts/ctest-costs.txt; echo "---"; } >"$BUILD/Testing/Temporary/CTestCostData.txt"
fi
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
# Every fuzz target of Tests/Fuzz: each file of its kept corpus (Tests/Fuzz/corpus/TARGET) replayed, then a
# short, fixed number of inputs on its seeds (all side by side, well under two minutes);
# scripts/fuzz.sh TARGET SECONDS runs one at length.
if command -v clang++ >/dev/null 2>&1; then
  ./scripts/fuzz.sh --brief
else
  echo "clang++ not found: the fuzz targets are skipped"
fi
