#!/bin/sh
# 100 MiB up and down over SFTP (OpenSSH's sshd) and FTP over TLS (pyftpdlib's TLS handler),
# through our client layer and through curl against the same loopback servers, interleaved
# (curl up, ours up, curl down, ours down, each round). Speeds are bytes over the whole
# request (connect, login and transfer) for both, as curl's time_total counts them.
# Usage: bench/secure_transfer.sh [BUILD_DIR] [MEGABYTES] [ROUNDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
mb=${2:-100}
rounds=${3:-3}
prog=$build/bench/bench_secure_transfer
[ -x "$prog" ] || { echo "build $prog first (cmake --build $build --target bench_secure_transfer)" >&2; exit 2; }

work=$(mktemp -d "${BENCH_DIR:-/tmp}/pelmora-securebench-XXXXXX")
pids=
cleanup() { for p in $pids; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT INT TERM
mkdir -p "$work/home/.ssh" "$work/sftp" "$work/ftps" "$work/data"
head -c $((mb * 1024 * 1024)) /dev/urandom > "$work/data.bin"
bytes=$((mb * 1024 * 1024))

# SFTP: our sshd, logging in by key (the same key for both clients).
ssh-keygen -q -t ed25519 -N "" -f "$work/home/.ssh/id_ed25519"
SFTP_TEST_PASSWORD=unused /usr/bin/python3 "$here/../tests/ftp/sshserver.py" --dir "$work/sshd" \
    --home "$work/sftp" --authorized-keys "$work/home/.ssh/id_ed25519.pub" --port-file "$work/sftp.port" \
    --parent-pid $$ &
pids="$pids $!"
# FTP over TLS: a certificate for 127.0.0.1 that curl is told to trust; ours trusts it on first sight.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$work/tls.key" -out "$work/tls.pem" 2>/dev/null
password=bench-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
FTP_TEST_PASSWORD=$password /usr/bin/python3 "$here/../tests/ftp/ftpserver.py" --root "$work/ftps" --user bench \
    --port-file "$work/ftps.port" --parent-pid $$ --tls-cert "$work/tls.pem" --tls-key "$work/tls.key" \
    > /dev/null &
pids="$pids $!"
for _ in $(seq 300); do [ -s "$work/sftp.port" ] && [ -s "$work/ftps.port" ] && break; sleep 0.1; done
set -- $(cat "$work/sftp.port")
sport=$1 suser=$2
fport=$(cat "$work/ftps.port")
hostsha=$(ssh-keygen -lf "$work/sshd/host_ed25519.pub" -E sha256 | awk '{print $2}' | sed 's/^SHA256://')
printf 'machine 127.0.0.1 login bench password %s\n' "$password" > "$work/netrc"
chmod 600 "$work/netrc"

rate() { awk -v b="$bytes" '{ printf "%.0f\n", b / $1 }'; }
curl_sftp() { # up|down
    if [ "$1" = up ]; then
        curl -sS -u "$suser:" --key "$work/home/.ssh/id_ed25519" --pubkey "$work/home/.ssh/id_ed25519.pub" \
            --hostpubsha256 "$hostsha" -T "$work/data.bin" "sftp://127.0.0.1:$sport$work/sftp/curl.bin" \
            -o /dev/null -w '%{time_total}\n' | rate
    else
        curl -sS -u "$suser:" --key "$work/home/.ssh/id_ed25519" --pubkey "$work/home/.ssh/id_ed25519.pub" \
            --hostpubsha256 "$hostsha" "sftp://127.0.0.1:$sport$work/sftp/curl.bin" \
            -o "$work/curl-down.bin" -w '%{time_total}\n' | rate
    fi
}
curl_ftps() {
    if [ "$1" = up ]; then
        curl -sS --ssl-reqd --cacert "$work/tls.pem" --netrc-file "$work/netrc" -T "$work/data.bin" \
            "ftp://127.0.0.1:$fport/curl.bin" -o /dev/null -w '%{time_total}\n' | rate
    else
        curl -sS --ssl-reqd --cacert "$work/tls.pem" --netrc-file "$work/netrc" "ftp://127.0.0.1:$fport/curl.bin" \
            -o "$work/curl-down.bin" -w '%{time_total}\n' | rate
    fi
}
ours() { # sftp|ftps up|down
    if [ "$1" = sftp ]; then hp=127.0.0.1:$sport u=$suser start=$work/sftp pw=; else hp=127.0.0.1:$fport u=bench start=/ pw=$password; fi
    if [ "$2" = up ]; then local=$work/data.bin; else local=$work/ours-down.bin; fi
    printf '%s\n' "$pw" | HOME="$work/home" XDG_DATA_HOME="$work/data" "$prog" "$1" "$hp" "$u" "$start" "$2" "$local" ours.bin
}

echo "file: ${mb} MiB, ${rounds} rounds; sshd 127.0.0.1:$sport, FTP over TLS 127.0.0.1:$fport"
printf '%-6s %-5s %14s %14s %14s %14s\n' round proto curl_up ours_up curl_down ours_down
for r in $(seq "$rounds"); do
    for proto in sftp ftps; do
        cu=$(curl_$proto up)
        ou=$(ours $proto up)
        cd_=$(curl_$proto down)
        od_=$(ours $proto down)
        cmp -s "$work/data.bin" "$work/ours-down.bin" || { echo "$proto: downloaded bytes differ" >&2; exit 1; }
        cmp -s "$work/data.bin" "$work/curl-down.bin" || { echo "$proto: curl's bytes differ" >&2; exit 1; }
        printf '%-6s %-5s %14.0f %14.0f %14.0f %14.0f\n' "$r" "$proto" "$cu" "$ou" "$cd_" "$od_"
        echo "$proto $cu $ou $cd_ $od_" >> "$work/all"
    done
done
for proto in sftp ftps; do
    awk -v p="$proto" '$1==p {cu+=$2; ou+=$3; cd+=$4; od+=$5; n++} END {
        printf "%s mean MB/s: up curl %.1f, ours %.1f (%.2fx); down curl %.1f, ours %.1f (%.2fx)\n",
            p, cu/n/1e6, ou/n/1e6, ou/cu, cd/n/1e6, od/n/1e6, od/cd }' "$work/all"
done
