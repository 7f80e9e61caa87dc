#!/bin/sh
# Upload and download of a 100 MB binary file against one loopback FTP server,
# through our client layer and through curl (passive mode, both), side by side.
# Usage: bench/ftp_transfer.sh [BUILD_DIR] [MEGABYTES] [ROUNDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
mb=${2:-100}
rounds=${3:-3}
prog=$build/bench/bench_ftp_transfer
[ -x "$prog" ] || { echo "build $prog first (cmake --build $build --target bench_ftp_transfer)" >&2; exit 2; }

# BENCH_DIR picks the file system (for example /dev/shm to leave the disk out of it).
work=$(mktemp -d "${BENCH_DIR:-/tmp}/pelmora-ftpbench-XXXXXX")
server_pid=
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT INT TERM
mkdir -p "$work/root"
head -c $((mb * 1024 * 1024)) /dev/urandom > "$work/data.bin"
password=bench-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')

/usr/bin/python3 - "$work/root" "$password" > "$work/port" 2>"$work/server.log" <<'PY' &
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
auth.add_user("bench", sys.argv[2], sys.argv[1], perm="elradfmwMT")
FTPHandler.authorizer = auth
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
printf 'machine 127.0.0.1 login bench password %s\n' "$password" > "$work/netrc"
chmod 600 "$work/netrc"

curl_speed() { # direction
    if [ "$1" = up ]; then
        curl -sS --netrc-file "$work/netrc" -T "$work/data.bin" \
            "ftp://127.0.0.1:$port/curl.bin" -o /dev/null -w '%{speed_upload}\n'
    else
        curl -sS --netrc-file "$work/netrc" "ftp://127.0.0.1:$port/curl.bin" \
            -o "$work/curl-down.bin" -w '%{speed_download}\n'
    fi
}

# Our download is flushed to disk (fdatasync) before it replaces the target, so that a
# crash leaves the old file or the new one. curl does not flush; the last column is curl
# followed by the same flush, for a like-for-like figure.
curl_down_synced() {
    start=$(date +%s.%N)
    curl -sS --netrc-file "$work/netrc" "ftp://127.0.0.1:$port/curl.bin" -o "$work/curl-down.bin"
    sync -d "$work/curl-down.bin"
    end=$(date +%s.%N)
    echo "$start $end" | awk -v b=$((mb * 1024 * 1024)) '{ printf "%.0f\n", b / ($2 - $1) }'
}

echo "file: ${mb} MiB, ${rounds} rounds, server 127.0.0.1:$port (passive mode both)"
printf '%-6s %14s %14s %14s %14s %14s %14s\n' round curl_up ours_up ours_safe_up curl_down ours_down curl_down_sync
for r in $(seq "$rounds"); do
    cu=$(curl_speed up)
    cd_=$(curl_speed down)
    ours=$(printf '%s\n' "$password" | "$prog" "127.0.0.1:$port" bench "$work/data.bin" ours.bin "$work/ours-down.bin")
    ou=$(echo "$ours" | awk '$1=="upload"{print $2}')
    os=$(echo "$ours" | awk '$1=="safe_upload"{print $2}')
    od_=$(echo "$ours" | awk '$1=="download"{print $2}')
    cs=$(curl_down_synced)
    cmp -s "$work/data.bin" "$work/ours-down.bin" || { echo "downloaded bytes differ" >&2; exit 1; }
    printf '%-6s %14.0f %14.0f %14.0f %14.0f %14.0f %14.0f\n' "$r" "$cu" "$ou" "$os" "$cd_" "$od_" "$cs"
    echo "$cu $ou $os $cd_ $od_ $cs" >> "$work/all"
done
awk '{cu+=$1; ou+=$2; os+=$3; cd+=$4; od+=$5; cs+=$6} END {
    printf "mean MB/s: curl up %.1f, ours up %.1f (%.2fx), safe up %.1f (%.2fx)\n", cu/NR/1e6, ou/NR/1e6, ou/cu, os/NR/1e6, os/cu
    printf "           curl down %.1f, ours down %.1f (%.2fx); curl down + flush %.1f (ours %.2fx of it)\n",
        cd/NR/1e6, od/NR/1e6, od/cd, cs/NR/1e6, od/cs }' "$work/all"
