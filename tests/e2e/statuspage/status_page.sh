#!/usr/bin/env bash
# The status page of a running quelvar, in a real browser: a demo workspace
# whose health table an earlier version made (without the columns added
# since), one clock described as markup with a long description, the first
# pass waited for, then the page loaded in headless Chromium at 1280 x 900:
# its rendered DOM checked for every clock, its state, address and failing
# since, every cell measured inside the window, a screenshot kept, and
# /metrics read by a Prometheus parser and compared with docs/health.md.
# Usage: status_page.sh QUELVAR_EXE SOURCE_DIR OUTPUT_DIR
set -euo pipefail
exe=$1 source_dir=$2 out=$3
rm -rf "$out" && mkdir -p "$out"
ws="$out/ws" profile="$out/chromium-profile"
python=/usr/bin/python3  # Debian's, which has prometheus_client
"$source_dir/scripts/make-workspace.sh" "$ws" > /dev/null

# Clock health as an earlier version's passes left it: ok, failing once,
# failing three times since a known moment, and one never recorded.
long='Sala de máquinas do galpão norte, atrás da prensa hidráulica nº 3'
sqlite3 "$ws/aplicacao.db" "update tbrep set descricao = '<script>alert(1)</script> $long' \
  where idrep = '00014003750012348'"
sqlite3 "$ws/halvoret_afd.db" <<'SQL'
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
  ('00014003750012348', 'x', '2026-11-02T07:00:02', '', 3,
   'Número do rep identificado é diferente do cadastrado: <b>x</b>', 0, 0, '2026-11-02', 0, 0, 4,
   900);
SQL

port=$($python -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'portastatus=%s\r\ntemposinc=60\r\n' "$port" >> "$ws/SISTEMA.INI"
"$exe" --dir "$ws" > "$out/quelvar.log" 2>&1 &
quelvar_pid=$!
trap 'kill "$quelvar_pid" 2>/dev/null || true; wait "$quelvar_pid" 2>/dev/null || true; rm -rf "$profile"' EXIT
# The first pass starts about 5 s after start-up; the next one is an hour away.
passed=0
for _ in $(seq 600); do
  if curl -sf "http://127.0.0.1:$port/status.json" > "$out/status.json" 2> /dev/null &&
    $python -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d["ultima_passagem"]["fim"] and not d["passagem"]["em_andamento"] else 1)' "$out/status.json"; then
    passed=1
    break
  fi
  sleep 0.2
done
[ "$passed" -eq 1 ] || { echo "FAIL: the first pass did not end in 120 s"; cat "$out/quelvar.log"; exit 1; }

chromium_flags=(--headless --no-sandbox --disable-gpu --disable-quic --no-first-run
  --disable-background-networking --disable-component-update --disable-sync
  --user-data-dir="$profile" --window-size=1280,900)
curl -sf "http://127.0.0.1:$port/" > "$out/page.html"
timeout 60 chromium "${chromium_flags[@]}" --dump-dom "http://127.0.0.1:$port/" \
  > "$out/dom.html" 2> "$out/chromium.log"
timeout 60 chromium "${chromium_flags[@]}" --screenshot="$out/status-page.png" \
  "http://127.0.0.1:$port/" >> "$out/chromium.log" 2>&1

# The same page, with a script of the test's own at its end that measures
# every cell's box in the window and writes what it found into the DOM.
sed 's|</body>|<script>\
(function () {\
  var width = document.documentElement.clientWidth, height = window.innerHeight, outside = [];\
  var cells = document.querySelectorAll("#relogios th, #relogios td");\
  for (var i = 0; i < cells.length; ++i) {\
    var box = cells[i].getBoundingClientRect();\
    if (box.left < 0 \|\| box.right > width \|\| box.bottom > 900 \|\| box.width < 1)\
      outside.push(cells[i].tagName + "." + cells[i].className + " " + Math.round(box.left) +\
                   ".." + Math.round(box.right) + " x " + Math.round(box.bottom));\
  }\
  document.body.setAttribute("data-medida", JSON.stringify({width: width, height: height,\
    scrollWidth: document.documentElement.scrollWidth, cells: cells.length,\
    columns: document.querySelectorAll("#relogios th").length, outside: outside}));\
})();\
</script></body>|' "$out/page.html" > "$out/measure.html"
timeout 60 chromium "${chromium_flags[@]}" --dump-dom "file://$out/measure.html" \
  > "$out/measure-dom.html" 2>> "$out/chromium.log"

fail=0
expect() {  # pattern description
  if ! grep -qF -- "$1" "$out/dom.html"; then echo "FAIL: $2 (missing: $1)"; fail=1; fi
}
expect 'data-idrep="00014003750012345" data-estado="ok"' "Recepção em dia"
expect 'data-idrep="00014003750012346" data-estado="ok"' "Portaria recovered"
expect 'data-idrep="00014003750012347" data-estado="instavel"' "Galpão failed once"
expect 'data-idrep="00014003750012348" data-estado="falhando"' "markup clock failing"
# The description is text on the page, not an element: the DOM shows it escaped.
expect '&lt;script&gt;alert(1)&lt;/script&gt;' "markup description shown as text"
if grep -qi '<script' "$out/dom.html"; then echo "FAIL: a script element reached the page"; fail=1; fi
rows=$(grep -o '<tr class="estado-' "$out/dom.html" | wc -l)
[ "$rows" -eq 4 ] || { echo "FAIL: $rows clock rows instead of 4"; fail=1; }
expect '<td class="endereco">192.168.0.101:3000</td>' "the clock's address"
# The run of failures began before the table had the column: it counts from
# the earliest attempt the row knew.
expect '<td class="desde"><span class="dia">2026-11-02</span> 07:00:02</td>' \
  "failing since, kept over the upgrade"
expect "<td class=\"desde\"><span class=\"dia\">$(date +%Y-%m-%d)</span>" "failing since today"
expect 'Próxima passagem: ' "time of the next pass"
[ -s "$out/status-page.png" ] || { echo "FAIL: no screenshot"; fail=1; }

$python - "$out/measure-dom.html" <<'PY' || fail=1
import html, json, re, sys
found = re.search(r'data-medida="([^"]*)"', open(sys.argv[1]).read())
if not found:
    sys.exit("FAIL: the measuring script did not run")
m = json.loads(html.unescape(found.group(1)))
print(f"status page at {m['width']} px: {m['columns']} columns, {m['cells']} cells, "
      f"page width {m['scrollWidth']}")
# The page is laid out at the window's width (less a scroll bar, if any); the
# screenshot shows 900 px of it whatever room the headless window leaves below
# its own frame.
if not 1260 <= m["width"] <= 1280:
    sys.exit(f"FAIL: window {m['width']} px wide instead of 1280")
if m["cells"] != m["columns"] * 5:
    sys.exit(f"FAIL: {m['cells']} cells for {m['columns']} columns and 4 clocks")
if m["scrollWidth"] > m["width"] or m["outside"]:
    sys.exit(f"FAIL: cells outside the window: {m['outside']}")
PY

curl -sf "http://127.0.0.1:$port/metrics" > "$out/metrics.txt"
$python - "$out/metrics.txt" "$source_dir/docs/health.md" <<'PY' || fail=1
import re, sys
from prometheus_client.parser import text_string_to_metric_families
families = list(text_string_to_metric_families(open(sys.argv[1]).read()))
samples = [s for f in families for s in f.samples]
served = {s.name for s in samples}
# The metrics table of docs/health.md: its first column.
documented = set(re.findall(r"^\| `(quelvar_[a-z_]+)` \|", open(sys.argv[2]).read(), re.M))
if served != documented:
    sys.exit(f"FAIL: served but not documented {sorted(served - documented)}, "
             f"documented but not served {sorted(documented - served)}")
for s in samples:
    allowed = {"quelvar_clock_info": {"idrep", "descricao"}, "quelvar_clock_state": {"idrep", "state"},
               "quelvar_build_info": {"version"}}.get(s.name)
    if allowed is None:
        allowed = {"idrep"} if s.name.startswith("quelvar_clock_") else set()
    if set(s.labels) != allowed:
        sys.exit(f"FAIL: {s.name} labelled {sorted(s.labels)}")
counters = {f.name for f in families if f.type == "counter"}
if counters != {"quelvar_clock_records_stored", "quelvar_clock_passes", "quelvar_clock_failures",
                "quelvar_passes"}:
    sys.exit(f"FAIL: counters {sorted(counters)}")

def by_clock(name):
    return {s.labels["idrep"]: s.value for s in samples if s.name == name}

expected = {
    "quelvar_clock_up": {"00014003750012345": 1, "00014003750012346": 1, "00014003750012347": 0,
                         "00014003750012348": 0},
    "quelvar_clock_records_stored_total": {"00014003750012345": 300, "00014003750012346": 200,
                                           "00014003750012347": 0, "00014003750012348": 0},
    "quelvar_clock_passes_total": {"00014003750012345": 1, "00014003750012346": 1,
                                   "00014003750012347": 1, "00014003750012348": 1},
    "quelvar_clock_failures_total": {"00014003750012345": 0, "00014003750012346": 0,
                                     "00014003750012347": 1, "00014003750012348": 1},
    "quelvar_clock_failures_in_a_row": {"00014003750012345": 0, "00014003750012346": 0,
                                        "00014003750012347": 1, "00014003750012348": 4},
}
for name, values in expected.items():
    if by_clock(name) != values:
        sys.exit(f"FAIL: {name} {by_clock(name)}")
states = {s.labels["idrep"]: s.labels["state"] for s in samples
          if s.name == "quelvar_clock_state" and s.value == 1}
if states["00014003750012348"] != "falhando" or len(states) != 4:
    sys.exit(f"FAIL: quelvar_clock_state {states}")
info = {s.labels["idrep"]: s.labels["descricao"] for s in samples if s.name == "quelvar_clock_info"}
if not info["00014003750012348"].startswith("<script>alert(1)</script> Sala"):
    sys.exit(f"FAIL: quelvar_clock_info {info}")
single = {s.name: s for s in samples if not s.labels or s.name == "quelvar_build_info"}
if single["quelvar_passes_total"].value != 1 or single["quelvar_next_pass_timestamp_seconds"].value <= 0:
    sys.exit("FAIL: quelvar_passes_total or quelvar_next_pass_timestamp_seconds")
if not single["quelvar_build_info"].labels["version"]:
    sys.exit("FAIL: quelvar_build_info without version")
print(f"metrics: {len(served)} names as docs/health.md lists them, {len(samples)} samples")
PY
[ "$fail" -eq 0 ] && echo "status page: 4 clocks after a pass, every cell inside 1280 x 900; screenshot $out/status-page.png"
exit "$fail"
