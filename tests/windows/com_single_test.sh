#!/usr/bin/env bash
# Clocks served in parallel through an automation server registered with the
# "Single" threading model: every worker's call is carried out in the main
# thread's apartment, so the pass completes only if the main thread keeps
# dispatching its messages while the workers wait on it. The fake server
# answers from the demo fleet; the database is the ODBC demo workspace.
# Usage: com_single_test.sh QUELVAR_EXE FAKE_SERVER_DLL
set -euo pipefail
exe="$1" server="$2"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
run="$source_dir/scripts/wine-run.sh"
export WINEPREFIX="${QUELVAR_WINEPREFIX:-${WINEPREFIX:-/tmp/quelvar-wine-$(id -u)}}"
clsid='HKLM\Software\Classes\CLSID\{6D1D3C6E-5B8A-4C0E-9F2A-51A7E0C4B901}\InprocServer32'
work="$(mktemp -d /tmp/quelvar-single-XXXXXX)"
cleanup() {
  "$run" regsvr32 /s /u "$work/quelvar_fakesdk_server.dll" > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tr -d '\r' < "$work/saida.txt" 2> /dev/null || true
  exit 1
}

"$source_dir/scripts/make-workspace.sh" "$work" > /dev/null
cp "$exe" "$work/quelvar.exe"
cp "$server" "$work/quelvar_fakesdk_server.dll"
source "$source_dir/scripts/wine-odbc.sh"
use_wine_sqlite_odbc "$work" || fail "32-bit SQLite ODBC driver missing: $sqlite_odbc_driver_32"

"$run" regsvr32 /s "$work/quelvar_fakesdk_server.dll" || fail "fake server not registered"
"$run" reg add "$clsid" /v ThreadingModel /d Single /f /reg:32 > /dev/null ||
  fail "threading model not set"
"$run" reg query "$clsid" /v ThreadingModel /reg:32 | tr -d '\r' | grep 'Single$' > /dev/null ||
  fail "threading model is not Single"

printf '%s\r\n' '[config]' 'Protocol=odbc' "Database=Driver=SQLite3;Database=$work/aplicacao.db" \
  'databaseAFD=halvoret_afd' 'sdk=com' 'relogiossimultaneos=3' > "$work/SISTEMA.INI"
export QUELVAR_FAKE_SDK_FLEET="Z:${source_dir//\//\\}\\demo\\fleet.json"
status=0
timeout -k 5 120 "$run" "$work/quelvar.exe" --once --dir "Z:${work//\//\\}" > "$work/saida.txt" 2>&1 ||
  status=$?
# Two demo clocks fail on purpose (one never answers, one reports another
# serial): a pass that visited every clock ends with 2.
[ "$status" -eq 2 ] || fail "the pass ended with status $status, not 2"
log=$(tr -d '\r' < "$work/saida.txt")
grep -q 'relógios simultâneos 3' <<< "$log" || fail "not served by three workers"
[ "$(grep -c ' - Coleta realizada!$' <<< "$log")" -eq 2 ] || fail "the demo clocks were not collected"
grep -q ' - Tudo sincronizado$' <<< "$log" || fail "the pass did not finish"
echo "pass over the \"Single\" server with three workers completed"
