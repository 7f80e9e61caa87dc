#!/usr/bin/env bash
# One page, one program, under a minute: how long a few keys take to reach the screen.
# Opens the page in Pelmora under a private Xvfb (fresh HOME, no window manager), waits until it is
# idle, then sends the keys with tools/xkeylat (XTest key press to the first visible change of the
# text area) and prints one line per key. With PERF=1 the keys are also recorded by perf (call
# graphs) and the top entries are printed: the way to see what a keystroke costs.
#
# usage: bench/typing_quick.sh [PAGE] [KEY...]
#   PAGE: 10mb (default) | 1mb | 50mb | lines1m (1,000,000 short lines) | oneline (10 MiB on one line)
#         | a path to an HTML file
#   KEY:  xdotool-like names; default "ctrl+End x x BackSpace" ("End x" for oneline)
# env:   BUILD=build (an existing build tree; pelmora is built there first)  XDISPLAY=:93
#        PERF=1 PERF_S=8  WRAP=1 (turn Word Wrap on before the keys)  SHOT=file.png
# Needs: Xvfb, x11-utils, gcc + libx11-dev + libxtst-dev, python3; perf (linux-perf) for PERF=1.
set -u
HERE=$(cd "$(dirname "$0")" && pwd); ROOT=$(cd "$HERE/.." && pwd)
PAGE=${1:-10mb}; [ $# -gt 0 ] && shift
BUILD=${BUILD:-$ROOT/build}; XDISPLAY=${XDISPLAY:-:93}
AREA=170,205,920,650   # the page's text area at 1280x1024, first start (checked on a screenshot)
PROBE=230,210,450,150  # painted-text probe: the first lines of the text area

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-quick.XXXXXX")
XVFB_PID=; PID=
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null; rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

cmake --build "$BUILD" --target pelmora > "$WORK/build.log" 2>&1 || { cat "$WORK/build.log"; exit 1; }
gcc -O2 -o "$WORK/xlaunchwait" "$HERE/tools/xlaunchwait.c" -lX11 \
  && gcc -O2 -o "$WORK/xkeylat" "$HERE/tools/xkeylat.c" -lX11 -lXtst || exit 1

case $PAGE in
1mb|10mb|50mb) F=$WORK/test-$PAGE.html; /usr/bin/python3 "$HERE/tools/make_html.py" "${PAGE%mb}" "$F" ;;
lines1m) F=$WORK/lines-1m.html
  /usr/bin/python3 -c "import sys; open(sys.argv[1], 'w').write(''.join('row%06d\n' % i for i in range(1000000)))" "$F" ;;
oneline) F=$WORK/oneline-10mb.html
  /usr/bin/python3 "$HERE/tools/make_html.py" 10 "$WORK/src.html"; tr -d '\r\n' < "$WORK/src.html" > "$F"; rm "$WORK/src.html"
  PROBE=230,206,450,14 ;;
*) F=$PAGE ;;
esac
[ -f "$F" ] || { echo "no page $F" >&2; exit 1; }
if [ $# -eq 0 ]; then
  if [ "$PAGE" = oneline ]; then set -- End x; else set -- ctrl+End x x BackSpace; fi
fi

Xvfb "$XDISPLAY" -screen 0 1280x1024x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 & XVFB_PID=$!
export DISPLAY=$XDISPLAY NO_AT_BRIDGE=1 LC_ALL=C.UTF-8
for i in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
H=$WORK/home; mkdir -p "$H"/{.config,.cache,.local/share,.local/state,run}; chmod 700 "$H/run"
export HOME=$H XDG_CONFIG_HOME=$H/.config XDG_CACHE_HOME=$H/.cache XDG_DATA_HOME=$H/.local/share \
  XDG_STATE_HOME=$H/.local/state XDG_RUNTIME_DIR=$H/run
# a discarded start leaves the default settings, as on a second start
"$WORK/xlaunchwait" -c pelmora -T 30 -q 500 -I 10 -- "$BUILD/src/pelmora" > /dev/null 2>&1
cat "$F" > /dev/null
"$WORK/xlaunchwait" -k -c pelmora -T 60 -q 500 -I 30 -R "$PROBE" -- "$BUILD/src/pelmora" "$F" > "$WORK/xl.out" 2>"$WORK/err.txt"
line=$(grep '^map_ms=' "$WORK/xl.out"); echo "open: $line"
PID=$(sed -n 's/.* pid=\([0-9]*\) .*/\1/p' <<<"$line"); WIN=$(sed -n 's/.* win=\(0x[0-9a-f]*\) .*/\1/p' <<<"$line")
[ -n "$PID" ] && kill -0 "$PID" 2>/dev/null || { echo "pelmora did not stay up" >&2; cat "$WORK/err.txt" >&2; exit 1; }
if [ "${WRAP:-0}" = 1 ]; then
  "$WORK/xkeylat" -w "$WIN" -R "$AREA" -s 1000 -T 20000 ctrl+w
fi
if [ "${PERF:-0}" = 1 ]; then
  perf record -F 999 --call-graph dwarf,16384 -p "$PID" -o "$WORK/perf.data" -- sleep "${PERF_S:-8}" > /dev/null 2>&1 &
  RP=$!; sleep 0.5
fi
"$WORK/xkeylat" -w "$WIN" -R "$AREA" -s 1000 -T "${KEY_TIMEOUT_MS:-30000}" "$@"
[ -n "${SHOT:-}" ] && import -window root "$SHOT" 2>/dev/null
echo "peak RSS: $(awk '/^VmHWM:/{print $2 / 1024 " MiB"}' "/proc/$PID/status")  load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "${PERF:-0}" = 1 ]; then
  wait "$RP"
  echo "--- perf: children (inclusive) over 3 %"
  perf report -i "$WORK/perf.data" --children --stdio --percent-limit 3 -g none 2>/dev/null | grep -v '^#' | grep -v '^$' | head -40
  echo "--- perf: self over 1 %"
  perf report -i "$WORK/perf.data" --no-children --stdio --percent-limit 1 -g none 2>/dev/null | grep -v '^#' | grep -v '^$' | head -25
fi
