#!/usr/bin/env bash
# Installs the Windows edition silently under Wine and checks what landed:
# the program runs, the example settings became SISTEMA.INI, the docs are
# there; a second install keeps the administrator's SISTEMA.INI.
set -euo pipefail
setup="$1"
run="$(dirname "$0")/../../scripts/wine-run.sh"
export WINEPREFIX="${QUELVAR_WINEPREFIX:-${WINEPREFIX:-/tmp/quelvar-wine-$(id -u)}}"
target='C:\QuelvarInstalado'
dir="$WINEPREFIX/drive_c/QuelvarInstalado"
rm -rf "$dir"
fail() { echo "FAIL: $*"; exit 1; }

"$run" "$setup" /S "/D=$target"
for f in quelvar.exe SISTEMA.INI SISTEMA.INI.exemplo docs/windows.md desinstalar.exe; do
  [ -f "$dir/$f" ] || fail "$f not installed"
done
grep -q '^sdk=com' "$dir/SISTEMA.INI" || fail "SISTEMA.INI is not the example"
version=$("$run" "$dir/quelvar.exe" --version | tr -d '\r')
[[ "$version" == quelvar\ * ]] || fail "installed program answered '$version'"

printf '[config]\r\ntemposinc=3\r\n' > "$dir/SISTEMA.INI"
"$run" "$setup" /S "/D=$target"
grep -q 'temposinc=3' "$dir/SISTEMA.INI" || fail "reinstall replaced SISTEMA.INI"

# The reinstall found settings and so started the service; the uninstaller
# stops and removes it and leaves the administrator's files.
"$run" "$dir/desinstalar.exe" /S '_?=C:\QuelvarInstalado'
[ ! -f "$dir/quelvar.exe" ] || fail "uninstaller left quelvar.exe"
grep -q 'temposinc=3' "$dir/SISTEMA.INI" || fail "uninstaller removed SISTEMA.INI"
if "$run" sc query Quelvar 2> /dev/null | grep -q STATE; then fail "uninstaller left the service"; fi
