#!/usr/bin/env bash
# The Windows service end to end under Wine's service manager: the installer
# registers the service and the Apps & Features entry; started on the ODBC
# demo workspace it runs a pass; it stops within its wait hint; the
# uninstaller stops and removes it and leaves the settings and the logs.
# Usage: service_test.sh SETUP_EXE
set -euo pipefail
setup="$1"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
run="$source_dir/scripts/wine-run.sh"
export WINEPREFIX="${QUELVAR_WINEPREFIX:-${WINEPREFIX:-/tmp/quelvar-wine-$(id -u)}}"
target='C:\QuelvarServico'
dir="$WINEPREFIX/drive_c/QuelvarServico"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelvar'
stop_wait_hint=15
work="$(mktemp -d /tmp/quelvar-service-XXXXXX)"
cleanup() {
  timeout 20 wineserver -k > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$dir"/log_*.txt; do [ -f "$log" ] && tr -d '\r' < "$log"; done
  exit 1
}
state() { "$run" sc query Quelvar 2> /dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *[0-9]* *//p'; }
wait_state() {  # wait_state STATE SECONDS
  local until=$((SECONDS + $2))
  while [ "$(state)" != "$1" ]; do
    [ $SECONDS -lt $until ] || return 1
    sleep 0.5
  done
}

"$source_dir/scripts/make-workspace.sh" "$work" > /dev/null
source "$source_dir/scripts/wine-odbc.sh"
use_wine_sqlite_odbc "$work" || fail "32-bit SQLite ODBC driver missing: $sqlite_odbc_driver_32"
# Services inherit the service manager's environment: a fresh wineserver, so
# that the manager starts from this one and the service finds the driver. It
# is kept alive between the commands below: a server without clients would
# end, and the service with it.
timeout 20 wineserver -k > /dev/null 2>&1 || true
wineserver -p > /dev/null 2>&1
rm -rf "$dir"

"$run" "$setup" /S "/D=$target" > /dev/null 2>&1
[ -f "$dir/quelvar.exe" ] || fail "not installed"
registry=$("$run" reg query "$uninstall_key" /reg:32 2> /dev/null | tr -d '\r' || true)
for value in 'DisplayName.*Comunica' "DisplayVersion.*[0-9]" 'Publisher' \
  'UninstallString.*desinstalar.exe'; do
  grep -q "$value" <<< "$registry" || fail "Apps & Features entry lacks $value: $registry"
done
# (Wine's `sc qc` fails; the registration is read where the manager keeps it.)
config=$("$run" reg query 'HKLM\System\CurrentControlSet\Services\Quelvar' 2> /dev/null | tr -d '\r' || true)
grep -q 'ImagePath.*quelvar.exe" service run --dir "C:\\QuelvarServico"' <<< "$config" ||
  fail "service not registered: $config"
grep -q 'Start *REG_DWORD *0x2$' <<< "$config" || fail "service does not start at boot: $config"
# A fresh install waits for the administrator's settings.
[ "$(state)" = "STOPPED" ] || fail "service started before it was configured: $(state)"

fleet_windows="Z:${source_dir//\//\\}\\demo\\fleet.json"
printf '%s\r\n' '[config]' 'Protocol=odbc' "Database=Driver=SQLite3;Database=$work/aplicacao.db" \
  'databaseAFD=halvoret_afd' 'debug=1' 'temposinc=10' 'sdk=simulador' "frota=$fleet_windows" \
  'falhasalerta=1' "comandoalerta=cmd.exe /d /c more >> $target\\alertas.json" \
  > "$dir/SISTEMA.INI"
"$run" sc start Quelvar > /dev/null
wait_state RUNNING 20 || fail "service did not start: $(state)"
until grep -q ' - Tudo sincronizado' "$dir"/log_*.txt 2> /dev/null; do
  [ $SECONDS -lt 120 ] || fail "no pass ended within two minutes"
  sleep 1
done
grep -q 'iniciado: configuração C:\\QuelvarServico\\SISTEMA.INI' <(iconv -f cp1252 -t utf-8 "$dir"/log_*.txt) ||
  fail "no start-up line"
[ "$(grep -c ' - Coleta realizada!' "$dir"/log_*.txt)" -eq 2 ] || fail "the demo clocks were not collected"
# The service runs the alert command for a failing demo clock, and logs it.
until grep -q ' - Alerta enviado (falhando, ' "$dir"/log_*.txt 2> /dev/null; do
  [ $SECONDS -lt 150 ] || fail "the service logged no alert"
  sleep 1
done
grep -q '"evento": "falhando"' "$dir/alertas.json" ||
  fail "the alert command did not get the event: $(cat "$dir/alertas.json" 2> /dev/null)"

stop_start=$SECONDS
"$run" sc stop Quelvar > /dev/null
wait_state STOPPED "$stop_wait_hint" || fail "service did not stop within $stop_wait_hint s: $(state)"
echo "stopped in $((SECONDS - stop_start)) s"
# The service says why it ended, in its last log line.
grep -q 'Execução encerrada: serviço parado após ' <(iconv -f cp1252 -t utf-8 "$dir"/log_*.txt) ||
  fail "no stop line"

"$run" "$dir/desinstalar.exe" /S "_?=$target"
[ -z "$(state)" ] || fail "uninstaller left the service: $(state)"
[ ! -f "$dir/quelvar.exe" ] || fail "uninstaller left quelvar.exe"
[ -f "$dir/SISTEMA.INI" ] || fail "uninstaller removed SISTEMA.INI"
ls "$dir"/log_*.txt > /dev/null 2>&1 || fail "uninstaller removed the log files"
if "$run" reg query "$uninstall_key" /reg:32 > /dev/null 2>&1; then
  fail "uninstaller left the Apps & Features entry"
fi
echo "service installed, ran a pass, stopped and removed"
