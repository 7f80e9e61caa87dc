#!/usr/bin/env bash
# Adapter for the site publishing benchmark kit: pelmora.sh ACTION PROTO LOCAL REMOTE PARALLEL.
# Runs bench_site_sync (build it with: cmake --build build --target bench_site_sync) with a
# HOME of its own under BENCH_TMP, where its sync record and the trusted server keys live.
set -uo pipefail
act=$1 proto=$2 local=$3 remote=$4 par=${5:-2}
here="$(cd "$(dirname "$(readlink -f "$0")")" && pwd)"
bin=${PELMORA_SITE_SYNC:-$here/../../build/bench/bench_site_sync}
case "$act" in upload|sync|dryrun) ;; *) exit 3;; esac
home="$BENCH_TMP/pelmora-home"
mkdir -p "$home/.ssh"
install -m 600 "$BENCH_SSH_KEY" "$home/.ssh/id_ed25519"
exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" "$bin" "$act" "$proto" "$local" "$remote" "$par"
