#!/usr/bin/env bash
# A 2,000-file site (the site kit's site A: 10 MB, 50 folders) up and down over FTP, FTP over
# TLS and SFTP: the transfer engine beside lftp mirror and rclone copy, same parallelism, same
# servers, interleaved rounds. Each result is checked byte for byte with diff -r.
#   bench/site_transfer.sh [WORK] [ROUNDS] [PARALLEL]
# SITE_PROTOS picks the protocols (default "ftp ftps sftp").
# The kit's servers take fixed ports: run one benchmark of it at a time.
# Needs: cmake --build build --target bench_site_transfer; lftp, rclone, the kit's servers.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The site kit beside the checkout (SITE_KIT names another place).
kit=${SITE_KIT:-$here/../../shared/peer-bench/site}
work=${1:-/tmp/pelmora-site-transfer}; rounds=${2:-3}; par=${3:-2}
bin=${PELMORA_SITE_TRANSFER:-$here/../build/bench/bench_site_transfer}
mkdir -p "$work"; work=$(cd "$work" && pwd)
[ -d "$work/fx/siteA" ] || /usr/bin/python3 "$kit/fixtures.py" gen "$work/fx" --seed 42 > /dev/null
"$kit/servers.sh" start "$work" > /dev/null || exit 1
trap '"$kit/servers.sh" stop "$work"' EXIT
. "$work/state/env.sh"
home="$BENCH_TMP/pelmora-home"; mkdir -p "$home/.ssh"; install -m 600 "$BENCH_SSH_KEY" "$home/.ssh/id_ed25519"

pre="set cmd:fail-exit yes; set net:max-retries 2; set net:timeout 30;"
remote_of() { [ "$1" = sftp ] && echo "$BENCH_ROOT_SFTP/$2" || echo "/$2"; }
srv_of() { echo "$work/srv/$1/$2"; }

lftp_run() { # dir proto local remote
  local url login=(-u "$BENCH_FTP_USER,$BENCH_FTP_PASS") p="$pre"
  case "$2" in
    ftp) url="ftp://$BENCH_HOST:$BENCH_PORT_FTP";;
    ftps) url="ftp://$BENCH_HOST:$BENCH_PORT_FTPS"
          p="$p set ftp:ssl-force true; set ftp:ssl-protect-data true; set ftp:ssl-protect-list true; set ssl:verify-certificate no;";;
    sftp) url="sftp://$BENCH_HOST:$BENCH_PORT_SFTP"; login=(-u "$BENCH_SSH_USER,")
          p="$p set sftp:connect-program 'ssh -a -x -i $BENCH_SSH_KEY -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR';";;
  esac
  if [ "$1" = up ]; then lftp "${login[@]}" -e "$p mirror -R --parallel=$par '$3' '$4'; quit" "$url"
  else lftp "${login[@]}" -e "$p mirror --parallel=$par '$4' '$3'; quit" "$url"; fi
}
rclone_run() {
  export RCLONE_CONFIG="$BENCH_TMP/rclone.conf"; : >> "$RCLONE_CONFIG"
  local env=()
  case "$2" in
    ftp|ftps) env=(RCLONE_CONFIG_B_TYPE=ftp RCLONE_CONFIG_B_HOST="$BENCH_HOST" RCLONE_CONFIG_B_USER="$BENCH_FTP_USER"
                   RCLONE_CONFIG_B_PASS="$(rclone obscure "$BENCH_FTP_PASS")")
              [ "$2" = ftp ] && env+=(RCLONE_CONFIG_B_PORT="$BENCH_PORT_FTP") ||
                env+=(RCLONE_CONFIG_B_PORT="$BENCH_PORT_FTPS" RCLONE_CONFIG_B_EXPLICIT_TLS=true RCLONE_CONFIG_B_NO_CHECK_CERTIFICATE=true);;
    sftp) env=(RCLONE_CONFIG_B_TYPE=sftp RCLONE_CONFIG_B_HOST="$BENCH_HOST" RCLONE_CONFIG_B_PORT="$BENCH_PORT_SFTP"
               RCLONE_CONFIG_B_USER="$BENCH_SSH_USER" RCLONE_CONFIG_B_KEY_FILE="$BENCH_SSH_KEY" RCLONE_CONFIG_B_DISABLE_HASHCHECK=true);;
  esac
  if [ "$1" = up ]; then env "${env[@]}" rclone copy "$3" "B:$4" --transfers "$par" --retries 1
  else env "${env[@]}" rclone copy "B:$4" "$3" --transfers "$par" --retries 1; fi
}
pelmora_run() {
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    "$bin" "$([ "$1" = up ] && echo upload || echo download)" "$2" "$3" "$4" "$par" > /dev/null
}

printf 'direction\tproto\tclient\tround\tseconds\tresult\n'
clients=(pelmora lftp rclone)
for round in $(seq "$rounds"); do
  for proto in ${SITE_PROTOS:-ftp ftps sftp}; do
    for client in "${clients[@]}"; do
      for dir in up down; do
        if [ "$dir" = up ]; then
          rm -rf "$(srv_of "$proto" siteA)"; src="$work/fx/siteA"; dst=$(srv_of "$proto" siteA)
          args=("$src" "$(remote_of "$proto" siteA)")
        else
          # The site as the upload left it, or as the fixtures have it.
          [ -d "$(srv_of "$proto" siteA)" ] || cp -a "$work/fx/siteA" "$(srv_of "$proto" siteA)"
          rm -rf "$work/down"; mkdir -p "$work/down"; src=$(srv_of "$proto" siteA); dst="$work/down/siteA"
          [ "$client" = pelmora ] || [ "$client" = rclone ] && mkdir -p "$dst"
          args=("$dst" "$(remote_of "$proto" siteA)")
        fi
        t0=$(date +%s.%N)
        "${client}_run" "$dir" "$proto" "${args[@]}" > "$work/last.log" 2>&1; rc=$?
        t1=$(date +%s.%N)
        if [ $rc -eq 0 ] && diff -r "$src" "$dst" > /dev/null 2>&1; then result=ok; else result="fail(rc=$rc)"; fi
        printf '%s\t%s\t%s\t%s\t%.2f\t%s\n' "$dir" "$proto" "$client" "$round" "$(echo "$t1 - $t0" | bc)" "$result"
      done
    done
  done
  clients=("${clients[@]:1}" "${clients[0]}")
done
