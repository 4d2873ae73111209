#!/usr/bin/env bash
# Installs the Windows edition silently under Wine and checks what landed:
# the program runs, the example settings became SISTEMA.INI, the docs are
# there; the folder is recorded for a prompt without --dir and the event
# source is registered; a second install keeps the administrator's
# SISTEMA.INI; the uninstaller removes the registrations.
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

folder_key='HKLM\Software\Quelvar'
eventlog_key='HKLM\System\CurrentControlSet\Services\EventLog\Application\Quelvar'
registry=$("$run" reg query "$folder_key" /v Pasta /reg:32 2> /dev/null | tr -d '\r' || true)
grep -q 'Pasta *REG_SZ *C:\\QuelvarInstalado$' <<< "$registry" || fail "folder not recorded: $registry"
registry=$("$run" reg query "$eventlog_key" 2> /dev/null | tr -d '\r' || true)
grep -q 'EventMessageFile *REG_EXPAND_SZ *C:\\QuelvarInstalado\\quelvar.exe$' <<< "$registry" ||
  fail "event source not registered: $registry"
grep -q 'TypesSupported *REG_DWORD *0x7$' <<< "$registry" || fail "event source levels: $registry"
# A copy elsewhere, started without --dir or QUELVAR_DIR (an administrator's
# prompt in another folder), reads the installed settings.
other="$WINEPREFIX/drive_c/OutraPasta"
rm -rf "$other" && mkdir -p "$other" && cp "$dir/quelvar.exe" "$other/"
said=$(env -u QUELVAR_DIR "$run" "$other/quelvar.exe" check 2>&1 | tr -d '\r' || true)
grep -q 'C:\\QuelvarInstalado\\SISTEMA.INI' <<< "$said" || fail "no --dir: not the installed settings: $said"
rm -rf "$other"

printf '[config]\r\ntemposinc=3\r\n' > "$dir/SISTEMA.INI"
"$run" "$setup" /S "/D=$target"
grep -q 'temposinc=3' "$dir/SISTEMA.INI" || fail "reinstall replaced SISTEMA.INI"

# The reinstall found settings and so started the service; the uninstaller
# stops and removes it and leaves the administrator's files.
"$run" "$dir/desinstalar.exe" /S '_?=C:\QuelvarInstalado'
[ ! -f "$dir/quelvar.exe" ] || fail "uninstaller left quelvar.exe"
grep -q 'temposinc=3' "$dir/SISTEMA.INI" || fail "uninstaller removed SISTEMA.INI"
if "$run" sc query Quelvar 2> /dev/null | grep STATE > /dev/null; then fail "uninstaller left the service"; fi
for key in "$folder_key" "$eventlog_key"; do
  if "$run" reg query "$key" /reg:32 > /dev/null 2>&1; then fail "uninstaller left $key"; fi
done
