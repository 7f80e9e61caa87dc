#!/usr/bin/env bash
# One large file (200 MiB by default) up and down over FTP, FTP over TLS and SFTP: the transfer
# engine (one job, as the transfers panel runs it) beside curl -T / curl -o, same servers (the
# site kit's), interleaved rounds, the order of the two swapped every round. Times are connect,
# login and transfer for both: curl's time_total, and the engine's job from its enqueueing to
# its end. Every file is compared with the original. Prints raw rows, then medians and
# curl's time over ours (the target: at least 0.9). SYNC=1 adds a sync's upload of the file;
# DIGEST=1 has every job of ours read the file's SHA-256 too (the site panel's, for a site with a
# local folder, do: its sync record).
#   bench/big_transfer.sh [WORK] [ROUNDS] [MIB]
# The kit's servers take fixed ports: run one benchmark of it at a time.
# Needs: cmake --build build --target bench_big_transfer; curl; the kit's servers.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The site kit beside the checkout (SITE_KIT names another place).
kit=${SITE_KIT:-$here/../../shared/peer-bench/site}
work=${1:-/tmp/pelmora-big-transfer}; rounds=${2:-5}; mib=${3:-200}
bin=${PELMORA_BIG_TRANSFER:-$here/../build/bench/bench_big_transfer}
protos=${PROTOS:-ftp ftps sftp}
# With SYNC=1, also a sync's upload of the file (bench_site_sync).
syncbin=; [ "${SYNC:-0}" = 1 ] && syncbin=${PELMORA_SITE_SYNC:-$here/../build/bench/bench_site_sync}
[ -x "$bin" ] || { echo "build $bin first (cmake --build build --target bench_big_transfer)" >&2; exit 2; }
mkdir -p "$work"; work=$(cd "$work" && pwd)
"$kit/servers.sh" start "$work" > /dev/null || exit 1
trap '"$kit/servers.sh" stop "$work"' EXIT
. "$work/state/env.sh"
home="$BENCH_TMP/pelmora-home"; mkdir -p "$home/.ssh"; install -m 600 "$BENCH_SSH_KEY" "$home/.ssh/id_ed25519"
src="$work/big.bin"
size=$((mib * 1024 * 1024))
[ "$(stat -c %s "$src" 2>/dev/null)" = "$size" ] || head -c "$size" /dev/urandom > "$src"
mkdir -p "$work/down" "$work/syncsite"; ln -f "$src" "$work/syncsite/big.bin"

url_of() { # proto -> the folder's URL as curl takes it
  case "$1" in
    ftp) echo "ftp://$BENCH_HOST:$BENCH_PORT_FTP/big";;
    ftps) echo "ftp://$BENCH_HOST:$BENCH_PORT_FTPS/big";;
    sftp) echo "sftp://$BENCH_HOST:$BENCH_PORT_SFTP$BENCH_ROOT_SFTP/big";;
  esac
}
remote_of() { [ "$1" = sftp ] && echo "$BENCH_ROOT_SFTP/big" || echo /big; }
curl_run() { # dir proto
  local login=(-u "$BENCH_FTP_USER:$BENCH_FTP_PASS")
  case "$2" in
    ftps) login+=(--ssl-reqd -k);;
    sftp) login=(-u "$BENCH_SSH_USER:" --key "$BENCH_SSH_KEY" -k);;
  esac
  if [ "$1" = up ]; then
    curl -sS "${login[@]}" --ftp-create-dirs -T "$src" "$(url_of "$2")/curl.bin" -o /dev/null -w '%{time_total}\n'
  else
    curl -sS "${login[@]}" "$(url_of "$2")/big.bin" -o "$work/down/curl.bin" -w '%{time_total}\n'
  fi
}
ours_run() { # dir proto; an upload also times the file back down over its connection ("again")
  local action=upload file=$src out
  [ "$1" = down ] && action=download file="$work/down/big.bin"
  out=$(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    BENCH_SIZE="$size" BENCH_DIGEST="${DIGEST:-0}" BENCH_THEN_DOWN="$work/again.bin" "$bin" "$action" "$2" "$file" "$(remote_of "$2")") || return 1
  head -1 <<<"$out"
  if [ "$1" = up ]; then
    again=$(sed -n 2p <<<"$out")
    cmp -s "$src" "$work/again.bin" && result=ok || result=differs
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$2" again ours "$round" "${again:-nan}" "$result" >> "$raw"
    rm -f "$work/again.bin"
  fi
}
# A sync's first upload of a folder holding the file (compare, upload, hash and record), as the
# sync commands run it: the time from the start of its login to the end of the transfer.
sync_run() { # up proto
  rm -rf "$home/.config/pelmora/sync.db"*; mkdir -p "$work/srv/$2/big"
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    PELMORA_BENCH_PHASES=1 "$syncbin" upload "$2" "$work/syncsite" "$(remote_of "$2")" 1 2>&1 >/dev/null |
    awk '/ ms transferred$/ { printf "%.3f\n", $1 / 1000 }'
}
check() { # dir proto client -> ok | differs
  local f
  if [ "$1" = up ]; then f="$work/srv/$2/big/$([ "$3" = curl ] && echo curl.bin || echo big.bin)"
  elif [ "$3" = sync ]; then f="$work/srv/$2/big/big.bin"
  else f="$work/down/$([ "$3" = curl ] && echo curl.bin || echo big.bin)"; fi
  cmp -s "$src" "$f" && echo ok || echo differs
}

raw="$work/raw.tsv"
printf 'proto\tdirection\tclient\tround\tseconds\tresult\n' | tee "$raw"
order=(curl ours)
for round in $(seq "$rounds"); do
  for proto in $protos; do
    mkdir -p "$work/srv/$proto/big"
    for dir in up down; do
      # The server's copy the downloads read: the original, put in place by hand.
      [ "$dir" = down ] && cp "$src" "$work/srv/$proto/big/big.bin"
      clients=("${order[@]}")
      [ "$dir" = up ] && [ -n "$syncbin" ] && clients+=(sync)
      for client in "${clients[@]}"; do
        if [ "$dir" = up ]; then rm -f "$work/srv/$proto/big/"*; else rm -f "$work/down/"*; fi
        secs=$("${client}_run" "$dir" "$proto" 2> "$work/last.log"); rc=$?
        result=$([ $rc -eq 0 ] && check "$dir" "$proto" "$client" || echo "fail(rc=$rc)")
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$proto" "$dir" "$client" "$round" "${secs:-nan}" "$result" | tee -a "$raw"
      done
    done
  done
  order=("${order[1]}" "${order[0]}")
done

echo
echo "medians over $rounds rounds, $mib MiB (load now: $(cut -d' ' -f1-3 /proc/loadavg))"
/usr/bin/python3 - "$raw" <<'PY'
import csv, statistics, sys
rows = [r for r in csv.DictReader(open(sys.argv[1]), delimiter='\t') if r['result'] == 'ok']
print('| proto | direction | curl | ours | curl / ours |')
print('|---|---|---|---|---|')
for proto in ('ftp', 'ftps', 'sftp'):
    for d in ('up', 'down', 'again'):
        # "again": the download after the upload on its connection, beside curl's download.
        t = {c: [float(r['seconds']) for r in rows
                 if (r['proto'], r['direction'], r['client']) == (proto, 'down' if c == 'curl' and d == 'again' else d, c)]
             for c in ('curl', 'ours', 'sync')}
        if not t['curl']:
            continue
        c = statistics.median(t['curl'])
        for who, label in (('ours', 'down (after the upload, same connection)' if d == 'again' else d),
                           ('sync', d + ' (sync)')):
            if t[who]:
                o = statistics.median(t[who])
                print(f"| {proto} | {label} | {c:.3f} s | {o:.3f} s | {c / o:.2f} |")
PY
