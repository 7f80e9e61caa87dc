#!/usr/bin/env bash
# Typing and large pages, Pelmora beside FeatherPad, Geany and Kate in one run.
# Method: Xvfb 1280x1024 without a window manager, a private session bus, LC_ALL=C.UTF-8,
# NO_AT_BRIDGE=1; every launch gets a fresh HOME/XDG tree copied from a template made by one
# discarded start of that editor; rounds are interleaved launch by launch (round r: every editor
# on case 1, then every editor on case 2, ...), so all editors share the machine's load alike.
# tools/xlaunchwait times fork -> mapped window -> painted text in a rectangle of the text area
# -> ready (the last change of the process's CPU time before 500 ms without one) and reads the
# peak RSS; tools/xkeylat then times each key from the XTest press to the first visible change of
# the text area (after the area was still for 1 s). The load average is noted per launch.
#
# Cases (the issue's table, plus what must not regress):
#   10mb     10 MiB page (CR LF lines of ~85 characters): open, Ctrl+End, one typed character
#   lines1m  1,000,000 short lines: open, Ctrl+End, one typed character
#   oneline  the 10 MiB page as one single line: open (first line painted), End, one character
#   nofile   start with no page;  1mb / 50mb / 200mb: open only (200mb waits up to 60 s for ready)
#
# usage: bench/typing_bench.sh [OUTDIR]            (by hand; never part of the tests)
# env:   RUNS=5 (rounds)  RUNS_50=3  RUNS_200=2  CASES="nofile 1mb 10mb lines1m oneline 50mb" (200mb on request)
#        EMBEDDED=1 (pages with a style sheet and a script every 300 lines: make_html.py --embedded)
#        PEERS="featherpad geany kate"  BEFORE=/path/to/an/older/pelmora (measured too, as
#        pelmora_before)  XDISPLAY=:81  BUILD=build-bench  SHOTS=1 (screenshots after the keys)
# Needs: Xvfb, x11-utils, xdotool, imagemagick (SHOTS), gcc, libx11-dev, libxtst-dev, dbus-daemon,
#        python3, cmake, and the peers, which are no dependencies of Pelmora:
#        apt-get install featherpad geany kate     (kate pulls in about 170 packages)
# Summary: OUTDIR/typing_summary.md (median and min-max per editor and case); raw: typing_raw.tsv.
set -u
HERE=$(cd "$(dirname "$0")" && pwd); ROOT=$(cd "$HERE/.." && pwd)
OUTDIR=${1:-$HERE/results}; mkdir -p "$OUTDIR"; OUTDIR=$(cd "$OUTDIR" && pwd)
RUNS=${RUNS:-5}; RUNS_50=${RUNS_50:-3}; RUNS_200=${RUNS_200:-2}; CASES=${CASES:-"nofile 1mb 10mb lines1m oneline 50mb"}
PEERS=${PEERS:-"featherpad geany kate"}; XDISPLAY=${XDISPLAY:-:81}; BUILD=${BUILD:-$ROOT/build-bench}
EDITORS="pelmora${BEFORE:+ pelmora_before} $PEERS"
for p in $PEERS; do command -v "$p" > /dev/null || { echo "$p is not installed (apt-get install $p)" >&2; exit 1; }; done

# Rectangles at 1280x1024, each editor's default first-start layout (checked on screenshots).
# text probe (painted text), whole text area (key latency), a strip over the first text line.
declare -A TEXT_RECT=([pelmora]=230,210,450,150 [featherpad]=20,240,600,150 [geany]=250,200,550,200 [kate]=130,200,440,240)
declare -A AREA_RECT=([pelmora]=170,205,920,650 [featherpad]=0,95,685,350 [geany]=160,120,720,310 [kate]=40,105,535,345)
declare -A LINE_RECT=([pelmora]=230,206,450,14 [featherpad]=20,100,600,14 [geany]=250,123,550,14 [kate]=130,106,440,14)
TEXT_RECT[pelmora_before]=${TEXT_RECT[pelmora]}; AREA_RECT[pelmora_before]=${AREA_RECT[pelmora]}
LINE_RECT[pelmora_before]=${LINE_RECT[pelmora]}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-typing.XXXXXX")
XVFB_PID=; DBUS_PID=
cleanup() {
  if [ -n "$DBUS_PID" ]; then   # services the bus started share its session id: end them by pid
    for p in $(ps -eo pid=,sid= | awk -v s="$DBUS_PID" '$2 == s && $1 != s {print $1}'); do kill "$p" 2>/dev/null; done
    kill "$DBUS_PID" 2>/dev/null
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null; rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$WORK/cmake.log" || exit 1
cmake --build "$BUILD" --parallel 8 --target pelmora > "$WORK/build.log" || { cat "$WORK/build.log"; exit 1; }
PELMORA=$BUILD/src/pelmora
gcc -O2 -o "$WORK/xlaunchwait" "$HERE/tools/xlaunchwait.c" -lX11 \
  && gcc -O2 -o "$WORK/xkeylat" "$HERE/tools/xkeylat.c" -lX11 -lXtst || exit 1
D=$WORK/data; mkdir -p "$D"
sizes="1 10 50"; case " $CASES " in *" 200mb "*) sizes="$sizes 200" ;; esac
for s in $sizes; do /usr/bin/python3 "$HERE/tools/make_html.py" "$s" "$D/test-${s}mb.html" ${EMBEDDED:+--embedded}; done
tr -d '\r\n' < "$D/test-10mb.html" > "$D/oneline-10mb.html"
/usr/bin/python3 -c "import sys; open(sys.argv[1], 'w').write(''.join('row%06d\n' % i for i in range(1000000)))" "$D/lines-1m.html"
cat "$D"/*.html > /dev/null     # page cache

Xvfb "$XDISPLAY" -screen 0 1280x1024x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 & XVFB_PID=$!
export DISPLAY=$XDISPLAY NO_AT_BRIDGE=1 LC_ALL=C.UTF-8
for i in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 > "$WORK/dbus.txt"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$WORK/dbus.txt"); DBUS_PID=$(sed -n 2p "$WORK/dbus.txt")

prog_of() { case $1 in pelmora) echo "$PELMORA" ;; pelmora_before) echo "$BEFORE" ;; *) echo "$1" ;; esac; }
class_of() { case $1 in pelmora*) echo pelmora ;; *) echo "$1" ;; esac; }
homeenv() { echo HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_CACHE_HOME="$1/.cache" XDG_DATA_HOME="$1/.local/share" \
  XDG_STATE_HOME="$1/.local/state" XDG_RUNTIME_DIR="$1/run"; }
killsess() {  # the editor was started in its own session: end it and what it left there
  local s=$1 i
  kill "$s" 2>/dev/null
  for i in $(seq 30); do kill -0 "$s" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$s" 2>/dev/null
  for p in $(ps -eo pid=,sid= | awk -v s="$s" '$2 == s {print $1}'); do kill -9 "$p" 2>/dev/null; done
}
OUT=$OUTDIR/typing_raw.tsv
# launch ED CASE ROUND FILE|'' RECT [KEY...]
launch() {
  local ed=$1 case=$2 round=$3 file=$4 rect=$5; shift 5
  local h line pid win extra="" la0 la1
  la0=$(cut -d' ' -f1 /proc/loadavg)
  h=$(mktemp -d "$WORK/home.XXXXXX"); cp -a "$WORK/tpl-$ed/." "$h/"
  local args=(-k -c "$(class_of "$ed")" -T "${TIMEOUT_S:-60}" -q 500 -I "${IDLE_CAP_S:-15}")
  [ -n "$file" ] && args+=(-R "$rect")
  env $(homeenv "$h") "$WORK/xlaunchwait" "${args[@]}" -- "$(prog_of "$ed")" ${file:+"$file"} \
    > "$WORK/xl.out" 2>>"$WORK/$ed.stderr"
  line=$(grep '^map_ms=' "$WORK/xl.out")
  pid=$(sed -n 's/.* pid=\([0-9]*\) .*/\1/p' <<<"$line"); win=$(sed -n 's/.* win=\(0x[0-9a-f]*\) .*/\1/p' <<<"$line")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    if [ $# -gt 0 ]; then
      extra=$("$WORK/xkeylat" -w "$win" -R "${AREA_RECT[$ed]}" -s 1000 -T "${KEY_TIMEOUT_MS:-30000}" "$@" 2>&1 \
        | tr '\n' ' ' | sed 's/key=/| key=/g')
      [ "${SHOTS:-0}" = 1 ] && import -window root "$OUTDIR/shot-$ed-$case-$round.png" 2>/dev/null
    fi
    killsess "$pid"
  fi
  la1=$(cut -d' ' -f1 /proc/loadavg)
  printf '%s\t%s\t%s\t%s load=%s/%s %s\n' "$ed" "$case" "$round" "$line" "$la0" "$la1" "$extra" | tee -a "$OUT"
  rm -rf "$h"
}

for ed in $EDITORS; do   # template homes: one discarded start with no file each
  h=$WORK/tpl-$ed; mkdir -p "$h"/{.config,.cache,.local/share,.local/state,run}; chmod 700 "$h/run"
  env $(homeenv "$h") "$WORK/xlaunchwait" -c "$(class_of "$ed")" -T 60 -q 500 -I 20 -- "$(prog_of "$ed")" > /dev/null 2>&1
done
{
  echo "# start $(date -u +%FT%TZ) loadavg $(cat /proc/loadavg) nproc $(nproc)"
  echo "# $(uname -sr); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
  for p in $PEERS; do echo "# $p $(dpkg-query -W -f='${Version}' "$p" 2>/dev/null)"; done
  echo "# pelmora $(git -C "$ROOT" describe --always --dirty 2>/dev/null)${BEFORE:+ before: $BEFORE}"
} >> "$OUT"
for round in $(seq 1 "$RUNS"); do
  for c in $CASES; do
    [ "$c" = 50mb ] && [ "$round" -gt "$RUNS_50" ] && continue
    [ "$c" = 200mb ] && [ "$round" -gt "$RUNS_200" ] && continue
    for ed in $EDITORS; do
      case $c in
      nofile)  launch "$ed" nofile "$round" "" "" ;;
      1mb)     launch "$ed" 1mb "$round" "$D/test-1mb.html" "${TEXT_RECT[$ed]}" ;;
      50mb)    launch "$ed" 50mb "$round" "$D/test-50mb.html" "${TEXT_RECT[$ed]}" ;;
      200mb)   IDLE_CAP_S=60 launch "$ed" 200mb "$round" "$D/test-200mb.html" "${TEXT_RECT[$ed]}" ;;
      10mb)    launch "$ed" 10mb "$round" "$D/test-10mb.html" "${TEXT_RECT[$ed]}" ctrl+End x ;;
      lines1m) IDLE_CAP_S=20 KEY_TIMEOUT_MS=20000 launch "$ed" lines1m "$round" "$D/lines-1m.html" "${TEXT_RECT[$ed]}" ctrl+End x ;;
      oneline) IDLE_CAP_S=20 KEY_TIMEOUT_MS=20000 launch "$ed" oneline "$round" "$D/oneline-10mb.html" "${LINE_RECT[$ed]}" End x ;;
      esac
    done
  done
done
echo "# end $(date -u +%FT%TZ) loadavg $(cat /proc/loadavg)" >> "$OUT"
/usr/bin/python3 "$HERE/tools/summarize_typing.py" "$OUT" > "$OUTDIR/typing_summary.md"
cat "$OUTDIR/typing_summary.md"
