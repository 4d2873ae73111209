#!/usr/bin/env bash
# End to end on the Win32 front end: a demo workspace, quelvar.exe started on
# a virtual X screen inside a Wine desktop, one pass over the demo fleet
# (database through Wine's ODBC and the host's SQLite ODBC driver), then the
# log view is read off the window and a screenshot is kept.
#
# usage: e2e_screenshot.sh QUELVAR_EXE LEJANELA_EXE OUT_DIR
set -euo pipefail
exe="$1" reader="$2" out="$3"
source_dir="$(cd "$(dirname "$0")/../../.." && pwd)"
run="$source_dir/scripts/wine-run.sh"
export WINEPREFIX="${QUELVAR_WINEPREFIX:-${WINEPREFIX:-/tmp/quelvar-wine-$(id -u)}}"
mkdir -p "$out"
rm -f "$out/janela.txt" "$out/quelvar-win32.png"
work="$(mktemp -d /tmp/quelvar-e2e-XXXXXX)"
# Everything this run starts in the prefix goes with its server at the end,
# so no Wine process outlives the test holding its output open.
cleanup() {
  timeout 20 wineserver -k > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"$source_dir/scripts/make-workspace.sh" "$work" > /dev/null
cp "$exe" "$work/quelvar.exe"

source "$source_dir/scripts/wine-odbc.sh"
use_wine_sqlite_odbc "$work" || {
  echo "32-bit SQLite ODBC driver missing: $sqlite_odbc_driver_32"
  exit 1
}

fleet_windows="Z:${source_dir//\//\\}\\demo\\fleet.json"
# Two demo clocks fail on purpose: with falhasalerta=1 each raises an alert,
# whose command appends the JSON it reads on standard input to a file.
alert_windows="Z:${work//\//\\}\\alertas.json"
printf '%s\r\n' \
  '[config]' \
  'falhasalerta=1' \
  "comandoalerta=cmd.exe /d /c more >> $alert_windows" \
  'Protocol=odbc' \
  "Database=Driver=SQLite3;Database=$work/aplicacao.db" \
  'databaseAFD=halvoret_afd' \
  'debug=1' \
  'temposinc=10' \
  'sdk=simulador' \
  "frota=$fleet_windows" \
  > "$work/SISTEMA.INI"

# The main window sits at (1254, 211), so the screen must reach past it. The
# program runs on the virtual desktop "quelvar"; the reader joins that desktop
# to find the window. Every wait is bounded; the whole run at most 100 s.
status=0
timeout -k 5 100 xvfb-run -a -s "-screen 0 1680x1050x24" bash -c '
  set -u
  run=$1 work=$2 reader=$3 out=$4
  "$run" explorer /desktop=quelvar,1680x1050 "$work/quelvar.exe" > "$work/explorer.log" 2>&1 &
  desktop=$!
  status=0
  timeout -k 5 70 "$run" "$reader" quelvar espera "Tudo sincronizado" 60 \
    > /dev/null 2> "$work/reader.log" || status=$?
  # The alerts outcomes are logged when their commands end, after the pass.
  timeout -k 5 40 "$run" "$reader" quelvar espera "Alerta enviado" 30 \
    > "$out/janela.txt" 2>> "$work/reader.log" || status=$?
  timeout -k 5 20 import -window root "$out/quelvar-win32.png" || status=$?
  timeout -k 5 20 "$run" "$reader" quelvar fecha > /dev/null 2>&1 || true
  # The desktop closes with its last window; do not wait on it forever.
  timeout 15 tail --pid="$desktop" -f /dev/null || kill "$desktop" 2> /dev/null || true
  exit $status
' _ "$run" "$work" "$reader" "$out" < /dev/null || status=$?
[ "$status" -eq 0 ] || echo "window run ended with status $status"

tr -d '\r' < "$out/janela.txt" > "$out/janela.utf8.txt"
fail() {
  echo "FAIL: $*"
  cat "$out/janela.utf8.txt"
  exit 1
}
# Every demo clock is visited and the reachable ones are collected. Served
# several at once, each clock's block comes when its turn ends, so the
# blocks' order is not the list's.
visited=$(sed -n 's/^[0-9:,]* - Verificando: //p' "$out/janela.utf8.txt" | LC_ALL=C sort)
expected=$(printf '%s\n' '00014003750012345 - Recepção' '00014003750012346 - Portaria' \
  '00014003750012347 - Galpão' '00014003750012348 - Escritório' | LC_ALL=C sort)
[ "$visited" = "$expected" ] || fail "window shows the clocks visited as: $visited"
[ "$(grep -c ' - Coleta realizada!$' "$out/janela.utf8.txt")" -eq 2 ] ||
  fail "window lacks the two collections"
grep -q ' - Tudo sincronizado$' "$out/janela.utf8.txt" || fail "the pass did not finish"
[ -s "$out/quelvar-win32.png" ] || fail "no screenshot"
grep -q ' - Alerta enviado (falhando, [0-9]*)$' "$out/janela.utf8.txt" ||
  fail "the window did not log its alert"
grep -q '"evento": "falhando"' "$work/alertas.json" ||
  fail "the alert command did not get the event: $(cat "$work/alertas.json" 2> /dev/null)"
# The log file of the pass is in the ANSI code page: "Recepção" arrives as
# single bytes (Windows-1252), not as UTF-8 pairs.
log=$(ls "$work"/log_*.txt | head -1)
[ -n "$log" ] || fail "no log file"
LC_ALL=C grep -q $'Recep\xe7\xe3o\r$' "$log" || fail "log file is not in the ANSI code page"
echo "screenshot: $out/quelvar-win32.png"
