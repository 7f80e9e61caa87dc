#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what a desktop relies on:
# the installed files, their validity, the launcher entry's Exec and MimeType lines, the
# association through xdg-mime, and that the installed program starts.
set -euo pipefail
build_dir="$1"
root="$(mktemp -d "${TMPDIR:-/tmp}/pelmora-install-XXXXXX")"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix="$root/prefix"
cmake --install "$build_dir" --prefix "$prefix" > "$root/install.log"

id=org.pelmora.Pelmora
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
for f in "$prefix/bin/pelmora" "$desktop" "$metainfo" \
         "$prefix/share/icons/hicolor/scalable/apps/$id.svg" \
         "$prefix/share/icons/hicolor/48x48/apps/$id.png" \
         "$prefix/share/icons/hicolor/256x256/apps/$id.png"; do
  [ -e "$f" ] || fail "not installed: ${f#$prefix/}"
done
[ -x "$prefix/bin/pelmora" ] || fail "bin/pelmora is not executable"
# The live preview module (when built) goes where the installed program looks: ../lib/pelmora.
if [ -f "$build_dir/src/pelmora_preview.so" ]; then
  [ -f "$prefix/lib/pelmora/pelmora_preview.so" ] || fail "not installed: lib/pelmora/pelmora_preview.so"
fi

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"

grep -qx 'Exec=pelmora %f' "$desktop" || fail "Exec line must take one file"
mimes="$(sed -n 's/^MimeType=//p' "$desktop")"
for m in text/html application/xhtml+xml text/plain application/x-asp; do
  case ";$mimes" in *";$m;"*) ;; *) fail "MimeType lacks $m" ;; esac
done
grep -qx 'StartupWMClass=pelmora' "$desktop" || fail "window class must match the entry"

# The association a file manager uses, in private XDG folders. Nothing of the machine's
# own associations, MIME caches or desktop session takes part: the system folders are left
# out of the search paths, and xdg-mime uses its plain desktop-neutral lookup.
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
       XDG_RUNTIME_DIR="$root/runtime" XDG_CACHE_HOME="$root/cache" XDG_CONFIG_DIRS="$root/etc-xdg"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_DIRS"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_DATA_DIRS="$prefix/share"
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION \
      GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID XDG_MENU_PREFIX
# xdg-mime only takes an entry whose program is on PATH, as an installed one is.
export PATH="$prefix/bin:$PATH"
xdg-mime default "$id.desktop" text/html
[ "$(xdg-mime query default text/html)" = "$id.desktop" ] || fail "xdg-mime does not pick the entry"

# The installed program starts: it creates its settings store once its window is up.
page="$root/page.htm"
printf '<HTML>\r\n</HTML>\r\n' > "$page"
QT_QPA_PLATFORM=offscreen "$prefix/bin/pelmora" "$page" > "$root/run.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || { cat "$root/run.log"; fail "the installed program ended early"; }
  [ -s "$XDG_CONFIG_HOME/pelmora/settings.sqlite" ] && break
  sleep 0.1
done
[ -s "$XDG_CONFIG_HOME/pelmora/settings.sqlite" ] || fail "the installed program did not come up"
kill -0 "$pid" 2>/dev/null || fail "the installed program ended"
echo "install check: 1 passed, 0 failed"
