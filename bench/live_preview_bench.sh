#!/usr/bin/env bash
# The live preview's figures, in one run:
#  1. start-up to a mapped window, idle and peak memory with the pane closed, this build beside
#     the build before the live preview (BASE_REV, built here from its own commit), launch for
#     launch, through bench/documents_bench.sh (no file, and a 1 MiB page);
#  2. the pane itself (livepreview_bench): its first opening, the redraw after a key on a page
#     of about 100 KiB, and typing with the pane open beside the same keys with it closed, on
#     Xvfb (the engine drawing through OpenGL, as on a desktop) and offscreen.
#
# usage: bench/live_preview_bench.sh [BASE_REV] [OUTDIR]     (run by hand; never part of the tests)
#   BASE_REV: the commit to compare start-up with (default: the parent of the commit that
#             brought the live preview in)
# env:   XDISPLAY=:81  KEYS=60  RUNS_NOFILE=9 RUNS_1=5
# Needs: what bench/documents_bench.sh needs, and the web engine (qt6-webengine-dev).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
FIRST=$(git -C "$ROOT" log --format=%H --diff-filter=A -- src/editing/LivePreviewEngine.h | tail -1)
BASE_REV=${1:-${FIRST:+$FIRST^}}
OUTDIR=${2:-$HERE/results/live-preview}
XDISPLAY=${XDISPLAY:-:81}; KEYS=${KEYS:-60}
mkdir -p "$OUTDIR"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-lpbench.XXXXXX")
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  git -C "$ROOT" worktree remove --force "$WORK/base" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# The build before, from its own sources.
git -C "$ROOT" worktree add --detach "$WORK/base" "$BASE_REV" > /dev/null 2>&1 || { echo "no commit $BASE_REV"; exit 1; }
cmake -S "$WORK/base" -B "$WORK/base-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$WORK/base-cmake.log" || exit 1
cmake --build "$WORK/base-build" --target pelmora pelmora_file_bench > "$WORK/base-build.log" || { cat "$WORK/base-build.log"; exit 1; }

# 1. Start-up with the pane closed, against the build before.
XDISPLAY=$XDISPLAY BASE_BUILD="$WORK/base-build" PEERS="" RUNS_NOFILE=${RUNS_NOFILE:-9} RUNS_1=${RUNS_1:-5} RUNS_10=0 RUNS_50=0 \
  "$HERE/documents_bench.sh" "$OUTDIR/startup" > "$WORK/startup.log" 2>&1 || { cat "$WORK/startup.log"; exit 1; }

# 2. The pane, on a display and offscreen.
BUILD=${BUILD:-$ROOT/build-bench}
cmake --build "$BUILD" --target livepreview_bench > "$WORK/build.log" || { cat "$WORK/build.log"; exit 1; }
homeenv() { echo HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_CACHE_HOME="$1/.cache" XDG_DATA_HOME="$1/.local/share" \
  XDG_STATE_HOME="$1/.local/state" XDG_RUNTIME_DIR="$1/run"; }
Xvfb "$XDISPLAY" -screen 0 1280x1024x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for i in $(seq 50); do DISPLAY=$XDISPLAY xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
for platform in xcb offscreen; do
  h="$WORK/home-$platform"; mkdir -p "$h"/{.config,.cache,.local/share,.local/state,run}; chmod 700 "$h/run"
  echo "## $platform" 
  env $(homeenv "$h") DISPLAY=$XDISPLAY QT_QPA_PLATFORM=$platform PELMORA_PREVIEW_MODULE="$BUILD/src/pelmora_preview.so" \
    "$BUILD/bench/livepreview_bench" "$KEYS" 2>>"$WORK/pane-$platform.stderr"
done > "$OUTDIR/pane.txt"
{ echo "# $(date -u +%FT%TZ) $(uname -r) nproc=$(nproc) commit=$(git -C "$ROOT" rev-parse --short HEAD) base=$(git -C "$ROOT" rev-parse --short "$BASE_REV")"
  cat "$OUTDIR/startup/editors_summary.md" "$OUTDIR/pane.txt"; } | tee "$OUTDIR/summary.md"
