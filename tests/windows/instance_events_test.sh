#!/usr/bin/env bash
# The running program's events under Wine, end to end: quelvar.exe makes one
# pass on the ODBC demo with falhasalerta=1. Wine's event log keeps nothing,
# so the events are read from its trace of ReportEventW: the start
# (information, 1) and each failing demo clock (warning, 10) once. The alert
# command runs for each failing clock and gets the event's JSON, and the log
# says it did.
# Usage: instance_events_test.sh QUELVAR_EXE
set -euo pipefail
exe="$1"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
run="$source_dir/scripts/wine-run.sh"
work="$(mktemp -d /tmp/quelvar-events-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  tr -d '\r' < "$work/saida.txt"
  exit 1
}

"$source_dir/scripts/make-workspace.sh" "$work" > /dev/null
source "$source_dir/scripts/wine-odbc.sh"
use_wine_sqlite_odbc "$work" || fail "32-bit SQLite ODBC driver missing: $sqlite_odbc_driver_32"
windows_work="Z:${work//\//\\}"
printf '%s\r\n' '[config]' 'Protocol=odbc' "Database=Driver=SQLite3;Database=$work/aplicacao.db" \
  'databaseAFD=halvoret_afd' 'sdk=simulador' "frota=Z:${source_dir//\//\\}\\demo\\fleet.json" \
  'falhasalerta=1' "comandoalerta=cmd.exe /d /c more >> $windows_work\\alertas.json" \
  > "$work/SISTEMA.INI"

status=0
WINEDEBUG='-all,fixme+advapi,+eventlog' timeout -k 5 150 "$run" "$exe" --once --dir "$windows_work" \
  > "$work/saida.txt" 2> "$work/trace.txt" || status=$?
# Two demo clocks fail on purpose: the pass ends with exit status 2.
[ "$status" -eq 2 ] || fail "exit status $status"
tr -d '\r' < "$work/trace.txt" | grep -a 'ReportEventW' > "$work/eventos.txt" || true
count() { grep -c "fixme:advapi:ReportEventW ([0-9A-Fa-f]*,$1,0x0000,$2," "$work/eventos.txt" || true; }
[ "$(count 0x0004 0x00000001)" -eq 1 ] || fail "start event: $(cat "$work/eventos.txt")"
[ "$(count 0x0002 0x0000000a)" -eq 2 ] || fail "failing-clock events: $(cat "$work/eventos.txt")"
grep -q -a 'eventlog:ReportEventW L"Quelvar [0-9.]* iniciado' "$work/eventos.txt" ||
  fail "start event's text: $(cat "$work/eventos.txt")"
[ "$(grep -c '"evento": "falhando"' "$work/alertas.json")" -eq 2 ] ||
  fail "the alert command did not get both events: $(cat "$work/alertas.json" 2> /dev/null)"
[ "$(tr -d '\r' < "$work/saida.txt" | grep -c ' - Alerta enviado (falhando, ')" -eq 2 ] ||
  fail "the run did not log both alerts"
echo "start and failing clocks in the event log; both alerts sent"
