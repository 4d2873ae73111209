#!/usr/bin/env bash
# The status page of a running quelvar, in a real browser: a demo workspace
# with kept health for its clocks (one of them described as markup), the page
# loaded in headless Chromium, its rendered DOM checked for every clock and
# its state, a screenshot kept, and /metrics read by a Prometheus parser.
# Usage: status_page.sh QUELVAR_EXE SOURCE_DIR OUTPUT_DIR
set -euo pipefail
exe=$1 source_dir=$2 out=$3
rm -rf "$out" && mkdir -p "$out"
ws="$out/ws" profile="$out/chromium-profile"
"$source_dir/scripts/make-workspace.sh" "$ws" > /dev/null

# Clock health as passes leave it: ok, failing once, failing three times
# with lost records, and one never recorded. Attempts of minutes ago: one of
# hours ago would be overdue, hence failing.
sqlite3 "$ws/aplicacao.db" \
  "update tbrep set descricao = '<script>alert(1)</script>' where idrep = '00014003750012348'"
recente=$(date -d '-5 minutes' +%Y-%m-%dT%H:%M:%S)
hoje=${recente:0:10}
sed -e "s/2026-11-02T07:00:0/${recente:0:18}/g" -e "s/2026-11-02/$hoje/g" <<'SQL' |
create table tbsauderep (idrep nvarchar(50) not null primary key, descricao nvarchar(100),
  dhultimatentativa datetime, dhultimosucesso datetime, falhasseguidas int not null default 0,
  ultimafalha nvarchar(1000), registrosultimapassagem int not null default 0,
  registroshoje int not null default 0, diaregistros char(10), maiornsr bigint not null default 0,
  aguardando int not null default 0, perdidos int not null default 0,
  duracaoms int not null default 0);
insert into tbsauderep values
  ('00014003750012345', 'Recepção', '2026-11-02T07:00:00', '2026-11-02T07:00:01', 0, '', 12, 300,
   '2026-11-02', 300, 0, 0, 1200),
  ('00014003750012346', 'Portaria', '2026-11-02T07:00:01', '2026-10-30T17:00:00', 1,
   'Falha ao coletar: Timeout', 0, 0, '2026-11-02', 120, 2, 0, 5000),
  ('00014003750012348', '<script>alert(1)</script>', '2026-11-02T07:00:02', '', 3,
   'Número do rep identificado é diferente do cadastrado: <b>x</b>', 0, 0, '2026-11-02', 0, 0, 4,
   900);
SQL
  sqlite3 "$ws/halvoret_afd.db"

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'portastatus=%s\r\ntemposinc=60\r\n' "$port" >> "$ws/SISTEMA.INI"
"$exe" --dir "$ws" > "$out/quelvar.log" 2>&1 &
quelvar_pid=$!
trap 'kill "$quelvar_pid" 2>/dev/null || true; wait "$quelvar_pid" 2>/dev/null || true; rm -rf "$profile"' EXIT
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$port/status.json" > /dev/null && break
  sleep 0.1
done

chromium_flags=(--headless --no-sandbox --disable-gpu --disable-quic --no-first-run
  --disable-background-networking --disable-component-update --disable-sync
  --user-data-dir="$profile" --window-size=1400,600)
timeout 60 chromium "${chromium_flags[@]}" --dump-dom "http://127.0.0.1:$port/" \
  > "$out/dom.html" 2> "$out/chromium.log"
timeout 60 chromium "${chromium_flags[@]}" --screenshot="$out/status-page.png" \
  "http://127.0.0.1:$port/" >> "$out/chromium.log" 2>&1

fail=0
expect() {  # pattern description
  if ! grep -qF -- "$1" "$out/dom.html"; then echo "FAIL: $2 (missing: $1)"; fail=1; fi
}
expect 'data-idrep="00014003750012345" data-estado="ok"' "Recepção em dia"
expect 'data-idrep="00014003750012346" data-estado="instavel"' "Portaria instável"
expect 'data-idrep="00014003750012347" data-estado="sem-registro"' "Galpão sem registro"
expect 'data-idrep="00014003750012348" data-estado="falhando"' "markup clock failing"
# The description is text on the page, not an element: the DOM shows it escaped.
expect '&lt;script&gt;alert(1)&lt;/script&gt;' "markup description shown as text"
expect '&lt;b&gt;x&lt;/b&gt;' "markup in a failure shown as text"
if grep -qi '<script' "$out/dom.html"; then echo "FAIL: a script element reached the page"; fail=1; fi
rows=$(grep -o '<tr class="estado-' "$out/dom.html" | wc -l)
[ "$rows" -eq 4 ] || { echo "FAIL: $rows clock rows instead of 4"; fail=1; }
[ -s "$out/status-page.png" ] || { echo "FAIL: no screenshot"; fail=1; }

curl -sf "http://127.0.0.1:$port/metrics" > "$out/metrics.txt"
/usr/bin/python3 - "$out/metrics.txt" <<'PY' || fail=1
import sys
from prometheus_client.parser import text_string_to_metric_families
families = {f.name: f for f in text_string_to_metric_families(open(sys.argv[1]).read())}
up = {s.labels["idrep"]: s.value for s in families["quelvar_clock_up"].samples}
expected = {"00014003750012345": 1, "00014003750012346": 0, "00014003750012347": 0,
            "00014003750012348": 0}
if up != expected:
    sys.exit(f"FAIL: quelvar_clock_up {up}")
lost = {s.labels["idrep"]: s.value for s in families["quelvar_clock_ledger_lost"].samples}
if lost["00014003750012348"] != 4:
    sys.exit(f"FAIL: quelvar_clock_ledger_lost {lost}")
PY
[ "$fail" -eq 0 ] && echo "status page: 4 clocks, states and escaping as expected; screenshot $out/status-page.png"
exit "$fail"
