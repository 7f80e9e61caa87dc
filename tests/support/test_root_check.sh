#!/usr/bin/env bash
# A test process removes its private root when it ends, and the root a crashed one left
# behind goes with the next test process; a root of a running process stays.
set -euo pipefail
test_binary="$1"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/pelmora-rootcheck-XXXXXX")"
sleeper=""
trap '[ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

sleep 300 & sleeper=$!
mkdir -p "$tmp/pelmora-test-999999999-crashed/home" "$tmp/pelmora-test-$sleeper-running"
TMPDIR="$tmp" QT_QPA_PLATFORM=offscreen "$test_binary" > "$tmp/run.log" 2>&1 || { cat "$tmp/run.log"; fail "the test failed"; }
left="$(cd "$tmp" && ls -d pelmora-test-* 2>/dev/null | tr '\n' ' ')"
[ "$left" = "pelmora-test-$sleeper-running " ] || fail "left in the temp folder: $left"
echo "test root check: 1 passed, 0 failed"
