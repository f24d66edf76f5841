#!/usr/bin/env bash
# Builds the game and the sample disc (Release) and starts the game on it: in a window where a display
# is available (or with --window), headless otherwise (a fixed number of frames; the last frame is
# written as a PNG into the output folder with the debug log). Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
source ./scripts/deps.sh
qf_install_deps

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQF_SANITIZE=OFF -DQF_TESTS=OFF -DQF_BENCH=OFF >/dev/null
ninja -C "$BUILD"

args=("$@")
headless=1
for a in "${args[@]}"; do [ "$a" = "--window" ] && headless=0; done
if [ $headless = 1 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then headless=0; fi
for a in "${args[@]}"; do [ "$a" = "--headless" ] && headless=1; done
extra=()
if [ $headless = 1 ]; then
  have_frames=0
  for a in "${args[@]}"; do [ "$a" = "--frames" ] && have_frames=1; done
  [ $have_frames = 1 ] || extra+=(--frames 300)
  extra+=(--headless)
fi
disc=()
[ -d "$BUILD/disc" ] && disc=(--disc "$BUILD/disc")
exec "$BUILD/quillfin" --out "${QF_OUT:-out}" "${disc[@]}" "${extra[@]}" "${args[@]}"
