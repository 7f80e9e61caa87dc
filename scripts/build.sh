#!/usr/bin/env bash
# Configures build/ once (Release unless CMAKE_BUILD_TYPE says otherwise) and builds the
# targets named, or everything when none is: build.sh pelmora builds the program alone.
# PELMORA_JOBS sets how many compile jobs run at once (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${PELMORA_JOBS:-$(nproc)}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "PELMORA_JOBS must be a whole number above 0, not '$jobs'" >&2; exit 2 ;;
esac
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$jobs" "${targets[@]}"
