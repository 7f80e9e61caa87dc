#!/usr/bin/env bash
# A newcomer's first run: a fresh clone of each commit given, scripts/run in it, timed from the
# start to the program's mapped window (Xvfb, fresh HOME, no compiler cache), with the size of
# the clone afterwards. Commits are measured one after the other on the same machine.
#
# usage: bench/first_run.sh COMMIT...        (by hand; never part of the tests)
# env:   JOBS=4 (compile jobs for every commit: PELMORA_JOBS, and OMP_NUM_THREADS for scripts
#        that only know nproc)  XDISPLAY=:91  TIMEOUT_S=1800
# Needs: Xvfb, x11-utils, gcc + libx11-dev, git; the packages scripts/install-deps.sh installs.
set -u
HERE=$(cd "$(dirname "$0")" && pwd); ROOT=$(cd "$HERE/.." && pwd)
JOBS=${JOBS:-4}; XDISPLAY=${XDISPLAY:-:91}; TIMEOUT_S=${TIMEOUT_S:-1800}
[ $# -gt 0 ] || { echo "usage: $0 COMMIT..." >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-first.XXXXXX")
XVFB_PID=
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT INT TERM

gcc -O2 -o "$WORK/xlaunchwait" "$HERE/tools/xlaunchwait.c" -lX11 || exit 1
Xvfb "$XDISPLAY" -screen 0 1280x1024x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 & XVFB_PID=$!
export DISPLAY=$XDISPLAY NO_AT_BRIDGE=1 LC_ALL=C.UTF-8
for i in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

echo "| commit | scripts/run to window, s | clone afterwards, MB | status |"
echo "|---|---|---|---|"
for commit in "$@"; do
  clone=$WORK/clone-$commit
  git clone -q "$ROOT" "$clone" && git -C "$clone" checkout -q "$commit" || { echo "| $commit | – | – | no clone |"; continue; }
  H=$WORK/home-$commit; mkdir -p "$H"/{.config,.cache,.local/share,.local/state,run}; chmod 700 "$H/run"
  line=$(env -u CCACHE_DIR HOME="$H" XDG_CONFIG_HOME="$H/.config" XDG_CACHE_HOME="$H/.cache" \
    XDG_DATA_HOME="$H/.local/share" XDG_STATE_HOME="$H/.local/state" XDG_RUNTIME_DIR="$H/run" \
    PELMORA_JOBS="$JOBS" OMP_NUM_THREADS="$JOBS" \
    "$WORK/xlaunchwait" -c pelmora -T "$TIMEOUT_S" -I 1 -- "$clone/scripts/run" 2> "$WORK/err-$commit.txt" | grep '^map_ms=')
  ms=$(sed -n 's/^map_ms=\([0-9.]*\).*/\1/p' <<<"$line"); status=$(sed -n 's/.*status=\([a-z-]*\).*/\1/p' <<<"$line")
  mb=$(du -sm "$clone" | cut -f1)
  echo "| $(git -C "$ROOT" rev-parse --short "$commit") | $(awk -v m="${ms:-0}" 'BEGIN { printf "%.0f", m / 1000 }') | $mb | ${status:-none} |"
  rm -rf "$clone"
done
