#!/usr/bin/env bash
# The event log writer and the status page of the Windows edition, run by
# quelvar_probe under Wine and checked from the Linux side:
# - Wine's event log keeps nothing: ReportEventW traces each event's type,
#   number and text (WINEDEBUG "fixme" of advapi, channel "eventlog" at the
#   level of the event's type). Each event must be traced once, with its type
#   and number.
# - Wine's http.sys listens on a real socket: curl on the Linux side reads
#   the page served through the HTTP Server API, on a loopback address and on
#   every address (the strong wildcard); a loopback page serves no request
#   naming another host.
# Usage: probe_test.sh QUELVAR_PROBE_EXE
set -euo pipefail
probe="$1"
run="$(dirname "$0")/../../scripts/wine-run.sh"
work="$(mktemp -d /tmp/quelvar-probe-XXXXXX)"
trap 'touch "$work/parar"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# --- event log ---
WINEDEBUG='-all,fixme+advapi,+eventlog' "$run" "$probe" eventos > "$work/saida.txt" 2> "$work/trace.txt" ||
  fail "writer reported an event not taken: $(cat "$work/saida.txt" "$work/trace.txt")"
tr -d '\r' < "$work/trace.txt" | grep 'ReportEventW' > "$work/eventos.txt" || true
# type: 0x0001 error, 0x0002 warning, 0x0004 information; then the number.
expect_event() {  # expect_event TYPE ID CHANNEL TEXT
  local calls texts
  calls=$(grep -c "fixme:advapi:ReportEventW ([0-9A-Fa-f]*,$1,0x0000,$2," "$work/eventos.txt" || true)
  [ "$calls" -eq 1 ] || fail "event $2 of type $1 reported $calls times: $(cat "$work/eventos.txt")"
  texts=$(grep -c -F "$3:eventlog:ReportEventW L\"$4" "$work/eventos.txt" || true)
  [ "$texts" -eq 1 ] || fail "text of event $2 ('$4' at $3) traced $texts times: $(cat "$work/eventos.txt")"
}
expect_event 0x0004 0x00000001 trace 'Quelvar 9.9.9 iniciado.\r\nConfigura\00e7\00f5es: C:\\Quelvar\\SISTEMA.INI'
expect_event 0x0002 0x0000000a warn 'Rel\00f3gio 00014003750012347 - Galp\00e3o falhou em 3 passagens seguidas: Timeout'
expect_event 0x0004 0x0000000b trace 'Rel\00f3gio 00014003750012347 - Galp\00e3o voltou a comunicar'
expect_event 0x0001 0x0000000c err 'Rel\00f3gio 00014003750012347 - Galp\00e3o: 2 registro(s) perdido(s)'
expect_event 0x0001 0x0000000d err 'Passagem n\00e3o executada: Falha ao conectar ao banco de dados'
expect_event 0x0004 0x00000002 trace 'Quelvar parado: teste'
[ "$(grep -c 'fixme:advapi:ReportEventW' "$work/eventos.txt")" -eq 6 ] ||
  fail "more events than facts: $(cat "$work/eventos.txt")"

# --- status page, read from the Linux side ---
serve() {  # serve ADDRESS: starts the probe, sets $port
  rm -f "$work/parar" "$work/pagina.txt"
  "$run" "$probe" pagina "$1" "Z:${work//\//\\}\\parar" > "$work/pagina.txt" 2> /dev/null &
  page_pid=$!
  port=""
  for _ in $(seq 1 300); do
    port=$(sed -n 's/^porta \([0-9]*\).*/\1/p' "$work/pagina.txt" | head -1)
    [ -n "$port" ] && return 0
    grep -q '^falha' "$work/pagina.txt" && fail "page on $1 did not start: $(cat "$work/pagina.txt")"
    sleep 0.1
  done
  fail "page on $1 did not start within 30 s"
}
stop() {
  touch "$work/parar"
  wait "$page_pid" || fail "probe serving the page failed"
}

serve 127.0.0.1
json=$(curl -sS --max-time 10 -D "$work/cabecalho.txt" "http://127.0.0.1:$port/status.json")
grep -q '"falhando"' <<< "$json" || fail "status.json from the Linux side: $json"
grep -qi '^Content-Type: application/json; charset=utf-8' "$work/cabecalho.txt" ||
  fail "status.json headers: $(cat "$work/cabecalho.txt")"
# Read whole answers before matching: under pipefail a grep -q that stops at
# its first match makes curl fail writing the rest ("Failed writing body").
html=$(curl -sS --max-time 10 "http://127.0.0.1:$port/")
grep -q 'Recep' <<< "$html" || fail "HTML page from the Linux side"
# Windows answers a request for another host 400; Wine's http.sys leaves it
# unanswered. Either way the page is not served.
status=$(curl -sS --max-time 3 -o /dev/null -w '%{http_code}' -H "Host: outro.exemplo:$port" "http://127.0.0.1:$port/" 2> /dev/null || true)
[ "$status" != 200 ] || fail "a loopback page answered a request for another host"
metrics=$(curl -sS --max-time 10 "http://127.0.0.1:$port/metrics" || true)
grep -q '^quelvar_' <<< "$metrics" || fail "page stopped after a request for another host"
stop

serve 0.0.0.0
status=$(curl -sS --max-time 10 -o /dev/null -w '%{http_code}' -H "Host: servidor.exemplo:$port" "http://127.0.0.1:$port/metrics")
[ "$status" = 200 ] || fail "a page on every address refused another host name: $status"
stop
echo "event log traced once per fact; page read from the Linux side"
