#!/usr/bin/env bash
# Installs what building, running and testing need, by Debian package name.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqscintilla2-qt6-dev
  libsqlite3-dev libcurl4-openssl-dev libssh-dev
  libhunspell-dev hunspell-en-us libtidy-dev
  python3 python3-pyftpdlib poppler-utils
  xdg-utils desktop-file-utils appstream
  qtkeychain-qt6-dev libsecret-1-0 libssl-dev
  openssh-server openssh-client python3-openssl openssl gnome-keyring dbus
  qt6-webengine-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${missing[@]}"
