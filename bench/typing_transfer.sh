#!/usr/bin/env bash
# Typing while a batch of transfers goes: the program (bench_typing_transfer: the real main
# window) opens a page under a private Xvfb; tools/xkeylat types keys into it and times each
# from the XTest key press to the first visible change of the text area, first with nothing
# else going on, then while the program sends the site kit's 2,000-file site up and down (or
# one large file) in its transfers panel without end. Prints one line per key and a summary.
#   bench/typing_transfer.sh [site|big] [PROTO] [PAGE] [KEYS]
#   site (default): the kit's site A (2,000 files, 10 MB); big: one file of BIG_MIB (200) MiB
#   PROTO: ftp (default) | ftps | sftp      PAGE: 1mb (default) | 10mb | a path
#   KEYS: how many keys are typed in each phase, x and BackSpace by turns (default 30)
# env: BUILD=build  XDISPLAY=:94  WORK=/tmp/pelmora-typing-transfer  AREA=X,Y,W,H  SHOT=file.png
# The kit's servers take fixed ports: run one benchmark of it at a time.
# Needs: Xvfb, x11-utils, gcc + libx11-dev + libxtst-dev, python3, the kit's servers.
set -u
HERE=$(cd "$(dirname "$0")" && pwd); ROOT=$(cd "$HERE/.." && pwd)
KIT=${SITE_KIT:-$ROOT/../shared/peer-bench/site}
WHAT=${1:-site}; PROTO=${2:-ftp}; PAGE=${3:-1mb}; KEYS=${4:-30}
BUILD=${BUILD:-$ROOT/build}; XDISPLAY=${XDISPLAY:-:94}; WORK=${WORK:-/tmp/pelmora-typing-transfer}
# The first lines of the text area at 1280x1024, first start, with the transfers panel shown
# under the pages (checked on a screenshot).
AREA=${AREA:-170,205,600,60}
PROBE=230,210,450,40

mkdir -p "$WORK"; WORK=$(cd "$WORK" && pwd)
RUN=$(mktemp -d "$WORK/run.XXXXXX")
XVFB_PID=; PID=
cleanup() {
  rm -f "$RUN/go"
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  "$KIT/servers.sh" stop "$WORK" > /dev/null 2>&1
  wait 2>/dev/null; rm -rf "$RUN"
}
trap cleanup EXIT INT TERM

cmake --build "$BUILD" --target bench_typing_transfer > "$RUN/build.log" 2>&1 || { cat "$RUN/build.log"; exit 1; }
BIN=$BUILD/bench/bench_typing_transfer
gcc -O2 -o "$RUN/xlaunchwait" "$HERE/tools/xlaunchwait.c" -lX11 \
  && gcc -O2 -o "$RUN/xkeylat" "$HERE/tools/xkeylat.c" -lX11 -lXtst || exit 1

"$KIT/servers.sh" start "$WORK" > /dev/null || exit 1
. "$WORK/state/env.sh"
case $WHAT in
site) [ -d "$WORK/fx/siteA" ] || /usr/bin/python3 "$KIT/fixtures.py" gen "$WORK/fx" --seed 42 > /dev/null
      LOCAL=$WORK/fx/siteA ;;
big)  LOCAL=$WORK/big.bin; size=$((${BIG_MIB:-200} * 1024 * 1024))
      [ "$(stat -c %s "$LOCAL" 2>/dev/null)" = "$size" ] || head -c "$size" /dev/urandom > "$LOCAL" ;;
*) echo "site or big, not $WHAT" >&2; exit 2 ;;
esac
REMOTE=$([ "$PROTO" = sftp ] && echo "$BENCH_ROOT_SFTP/typing" || echo /typing)
rm -rf "$WORK/srv/$PROTO/typing"; mkdir -p "$WORK/srv/$PROTO/typing"

case $PAGE in
1mb|10mb) F=$RUN/test-$PAGE.html; /usr/bin/python3 "$HERE/tools/make_html.py" "${PAGE%mb}" "$F" ;;
*) F=$PAGE ;;
esac

Xvfb "$XDISPLAY" -screen 0 1280x1024x24 -nolisten tcp > "$RUN/xvfb.log" 2>&1 & XVFB_PID=$!
export DISPLAY=$XDISPLAY NO_AT_BRIDGE=1 LC_ALL=C.UTF-8
for i in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
H=$RUN/home; mkdir -p "$H"/{.config,.cache,.local/share,.local/state,run,.ssh}; chmod 700 "$H/run"
install -m 600 "$BENCH_SSH_KEY" "$H/.ssh/id_ed25519"
export HOME=$H XDG_CONFIG_HOME=$H/.config XDG_CACHE_HOME=$H/.cache XDG_DATA_HOME=$H/.local/share \
  XDG_STATE_HOME=$H/.local/state XDG_RUNTIME_DIR=$H/run PELMORA_BENCH_GO=$RUN/go PELMORA_BENCH_SCRATCH=$RUN
# A discarded start leaves the default settings, as on a second start.
"$RUN/xlaunchwait" -c pelmora -T 30 -q 500 -I 10 -- "$BIN" "$F" "$PROTO" "$LOCAL" "$REMOTE" > /dev/null 2>&1
cat "$F" "$LOCAL" > /dev/null 2>&1
"$RUN/xlaunchwait" -k -c pelmora -T 60 -q 500 -I 30 -R "$PROBE" -- "$BIN" "$F" "$PROTO" "$LOCAL" "$REMOTE" \
  > "$RUN/xl.out" 2> "$RUN/err.txt"
line=$(grep '^map_ms=' "$RUN/xl.out"); echo "open: $line"
PID=$(sed -n 's/.* pid=\([0-9]*\) .*/\1/p' <<<"$line"); WIN=$(sed -n 's/.* win=\(0x[0-9a-f]*\) .*/\1/p' <<<"$line")
[ -n "$PID" ] && kill -0 "$PID" 2>/dev/null || { echo "the program did not stay up" >&2; cat "$RUN/err.txt" >&2; exit 1; }

# x and BackSpace by turns: the caret stays inside the watched rectangle.
keys=(); for i in $(seq "$KEYS"); do [ $((i % 2)) = 1 ] && keys+=(x) || keys+=(BackSpace); done
type_keys() { # phase
  "$RUN/xkeylat" -w "$WIN" -R "$AREA" -s "${SETTLE_MS:-300}" -T 20000 "${keys[@]}" | sed "s/^/$1 /" | tee -a "$RUN/keys.txt"
}
# The transfers panel shows itself with the first batch: show it first, so both phases type
# into the same layout.
touch "$RUN/go"
for i in $(seq 600); do grep -q 'batch over' "$RUN/err.txt" && break; sleep 0.1; done
rm -f "$RUN/go"
for i in $(seq 600); do [ "$(grep -c 'batch over' "$RUN/err.txt")" -ge 2 ] && break; sleep 0.1; done
type_keys idle
touch "$RUN/go"
for i in $(seq 100); do [ "$(grep -c 'batch up\|batch down' "$RUN/err.txt")" -ge 3 ] && break; sleep 0.1; done
sleep 1
type_keys batch
[ -n "${SHOT:-}" ] && import -window root "$SHOT" 2>/dev/null
rm -f "$RUN/go"
echo "--- the program's batches"
cat "$RUN/err.txt"
echo "peak RSS: $(awk '/^VmHWM:/{print $2 / 1024 " MiB"}' "/proc/$PID/status")  load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$RUN/keys.txt" <<'PY'
import re, statistics, sys
by = {}
for line in open(sys.argv[1]):
    phase, rest = line.split(' ', 1)
    m = re.search(r'key=(\S+) .*latency_ms=([\d.]+).*status=(\S+)', rest)
    if m and m.group(3) == 'ok':
        by.setdefault(phase, []).append(float(m.group(2)))
for phase, v in by.items():
    v.sort()
    print(f"{phase}: {len(v)} keys, median {statistics.median(v):.1f} ms, "
          f"90th {v[int(len(v) * 0.9) - 1]:.1f} ms, worst {v[-1]:.1f} ms, over 16 ms: {sum(x > 16 for x in v)}")
PY
