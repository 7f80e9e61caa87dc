#!/usr/bin/env bash
# Start-up, open and save figures for Pelmora beside two peer editors, in one run.
# Method: each launch gets a fresh HOME/XDG tree (copied from a per-editor template made by a
# discarded warm-up), Xvfb without a window manager, tools/xlaunchwait polling the X server every
# 2 ms for the mapped window and for painted text in a rectangle of the text area, idle as the
# last change of the process's CPU time, peak RSS (VmHWM) read after idle. Then, offscreen,
# pelmora_file_bench times Open and Save through the program's own commands, beside cat and cp.
#
# usage: bench/documents_bench.sh [OUTDIR]         (run by hand; never part of the tests)
# env:   PEERS="featherpad geany"  RUNS_NOFILE=7 RUNS_1=5 RUNS_10=5 RUNS_50=3  IDLE_CAP_S=15
#        XDISPLAY=:79  BUILD=build-bench
#        BASE_BUILD=DIR  a build tree of another Pelmora (say, the previous commit) measured beside
#                        this one as "pelmora-base", launch for launch
# Needs: Xvfb, gcc + libx11-dev, x11-utils, dbus-daemon, python3, and the peer editors installed by hand
#        (apt-get install featherpad geany); they are not dependencies of Pelmora.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
OUTDIR=${1:-$HERE/results}
mkdir -p "$OUTDIR"
PEERS=${PEERS:-"featherpad geany"}
RUNS_NOFILE=${RUNS_NOFILE:-7}; RUNS_1=${RUNS_1:-5}; RUNS_10=${RUNS_10:-5}; RUNS_50=${RUNS_50:-3}
IDLE_CAP_S=${IDLE_CAP_S:-15}; XDISPLAY=${XDISPLAY:-:79}; BUILD=${BUILD:-$ROOT/build-bench}
# Rectangles inside each editor's text area at 1280x1024 (checked on screenshots).
declare -A RECT=([pelmora]=230,210,450,150 [pelmora-base]=230,210,450,150 [featherpad]=20,240,600,150 [geany]=250,200,550,200)
BASE_BUILD=${BASE_BUILD:-}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-bench.XXXXXX")
XVFB_PID=; DBUS_PID=
cleanup() {
  # services the bus started share the bus daemon's session id: end them by pid
  if [ -n "$DBUS_PID" ]; then
    for p in $(ps -eo pid=,sid= | awk -v s="$DBUS_PID" '$2 == s && $1 != s {print $1}'); do kill "$p" 2>/dev/null; done
    kill "$DBUS_PID" 2>/dev/null
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$WORK/cmake.log" || exit 1
cmake --build "$BUILD" --target pelmora pelmora_file_bench > "$WORK/build.log" || { cat "$WORK/build.log"; exit 1; }
gcc -O2 -o "$WORK/xlaunchwait" "$HERE/tools/xlaunchwait.c" -lX11 || exit 1
mkdir -p "$WORK/data"
for s in 1 10 50; do /usr/bin/python3 "$HERE/tools/make_html.py" "$s" "$WORK/data/test-${s}mb.html"; done
cat "$WORK"/data/*.html > /dev/null     # page cache

Xvfb "$XDISPLAY" -screen 0 1280x1024x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=$XDISPLAY
for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# a private session bus, as the peers expect one for their own single-instance checks
dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 > "$WORK/dbus.txt"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$WORK/dbus.txt"); DBUS_PID=$(sed -n 2p "$WORK/dbus.txt")
export NO_AT_BRIDGE=1 LC_ALL=C.UTF-8

program() {
  case $1 in pelmora) echo "$BUILD/src/pelmora" ;; pelmora-base) echo "$BASE_BUILD/src/pelmora" ;; *) echo "$1" ;; esac
}
# the X window class the launch waits for
windowclass() { [ "$1" = pelmora-base ] && echo pelmora || echo "$1"; }
homeenv() { echo HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_CACHE_HOME="$1/.cache" XDG_DATA_HOME="$1/.local/share" \
  XDG_STATE_HOME="$1/.local/state" XDG_RUNTIME_DIR="$1/run"; }
launch() {   # editor case round file|''
  local ed=$1 case=$2 round=$3 file=$4 h line
  h=$(mktemp -d "$WORK/home.XXXXXX"); cp -a "$WORK/tpl-$ed/." "$h/"
  local args=(-c "$(windowclass "$ed")" -T 150 -q 500 -I "$IDLE_CAP_S")
  [ -n "$file" ] && args+=(-R "${RECT[$ed]}")
  line=$(env $(homeenv "$h") "$WORK/xlaunchwait" "${args[@]}" -- "$(program "$ed")" ${file:+"$file"} \
      2>>"$WORK/$ed.stderr" | grep '^map_ms=')
  printf '%s\t%s\t%s\t%s\n' "$ed" "$case" "$round" "$line" | tee -a "$OUTDIR/editors_raw.tsv"
  rm -rf "$h"
}

EDITORS="pelmora${BASE_BUILD:+ pelmora-base} $PEERS"
: > "$OUTDIR/editors_raw.tsv"
{ echo "# $(date -u +%FT%TZ) $(uname -r) nproc=$(nproc) commit=$(git -C "$ROOT" rev-parse --short HEAD)"
  for ed in $PEERS; do echo "$ed $(dpkg-query -W -f='${Version}' "$ed" 2>/dev/null)"; done; } > "$OUTDIR/env.txt"
for ed in $EDITORS; do
  mkdir -p "$WORK/tpl-$ed"/{.config,.cache,.local/share,.local/state,run}; chmod 700 "$WORK/tpl-$ed/run"
  env $(homeenv "$WORK/tpl-$ed") "$WORK/xlaunchwait" -c "$(windowclass "$ed")" -T 150 -q 500 -I "$IDLE_CAP_S" -- "$(program "$ed")" \
      2>>"$WORK/$ed.stderr" > /dev/null
  launch "$ed" warm1 0 "$WORK/data/test-1mb.html" > /dev/null
done
max=$RUNS_NOFILE; for r in $RUNS_1 $RUNS_10 $RUNS_50; do [ "$r" -gt "$max" ] && max=$r; done
for round in $(seq 1 "$max"); do
  for ed in $EDITORS; do [ "$round" -le "$RUNS_NOFILE" ] && launch "$ed" nofile "$round" ""; done
  for ed in $EDITORS; do [ "$round" -le "$RUNS_1" ] && launch "$ed" 1mb "$round" "$WORK/data/test-1mb.html"; done
  for ed in $EDITORS; do [ "$round" -le "$RUNS_10" ] && launch "$ed" 10mb "$round" "$WORK/data/test-10mb.html"; done
  for ed in $EDITORS; do [ "$round" -le "$RUNS_50" ] && launch "$ed" 50mb "$round" "$WORK/data/test-50mb.html"; done
done
/usr/bin/python3 "$HERE/tools/summarize.py" editors "$OUTDIR/editors_raw.tsv" | grep -v warm1 > "$OUTDIR/editors_summary.md"

# Open and save through the program's commands (offscreen), with cat and cp as the floor.
: > "$OUTDIR/files_raw.tsv"
for s in 1 10 50; do
  f="$WORK/data/test-${s}mb.html"
  env $(homeenv "$WORK/tpl-pelmora") QT_QPA_PLATFORM=offscreen "$BUILD/bench/pelmora_file_bench" "$f" 5 2>/dev/null \
      | sed "s/^/pelmora\t/" >> "$OUTDIR/files_raw.tsv"
  [ -n "$BASE_BUILD" ] && env $(homeenv "$WORK/tpl-pelmora") QT_QPA_PLATFORM=offscreen "$BASE_BUILD/bench/pelmora_file_bench" "$f" 5 2>/dev/null \
      | sed "s/^/pelmora-base\t/" >> "$OUTDIR/files_raw.tsv"
  /usr/bin/python3 - "$f" "$WORK/cp.out" >> "$OUTDIR/files_raw.tsv" <<'PY'
import statistics, subprocess, sys, time
src, dst = sys.argv[1], sys.argv[2]
def median_ms(cmd, **kw):
    t = []
    for _ in range(9):
        a = time.perf_counter(); subprocess.run(cmd, check=True, **kw); t.append((time.perf_counter() - a) * 1000)
    return statistics.median(t)
cat = median_ms(["cat", src], stdout=subprocess.DEVNULL)
cp = median_ms(["cp", src, dst])
print("floor\tfile=%s cat_ms=%.1f cp_ms=%.1f" % (src.rsplit("/", 1)[-1], cat, cp))
PY
done
cat "$OUTDIR/editors_summary.md" "$OUTDIR/files_raw.tsv"
