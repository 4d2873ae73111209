#!/usr/bin/env bash
# Installs what the Windows edition needs on a Debian 12 host, when missing:
# the mingw-w64 cross compilers (posix thread model, for std::thread/std::mutex),
# Wine with its 32-bit half (the 32-bit build is the one that can load a 32-bit
# in-process COM server), NSIS for the installer, Xvfb for the screenshot test,
# and the 32-bit unixODBC with its SQLite driver, which Wine's ODBC forwards to.
set -euo pipefail
packages=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  wine wine32:i386 wine64
  nsis
  xvfb xauth x11-apps imagemagick
  libodbc2:i386 libsqliteodbc:i386
)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
