#!/usr/bin/env bash
# Creates a workspace for quelvar in DIR: SISTEMA.INI for the embedded
# database and the clock simulator, and the two demo databases built from
# demo/aplicacao*.sql and demo/afd*.sql (each set in file-name order).
# An existing workspace is rebuilt from scratch: its databases, their WAL
# files and its log files are removed first.
#
# usage: scripts/make-workspace.sh DIR [FLEET_FILE]
#   FLEET_FILE defaults to demo/fleet.json of this repository.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DIR [FLEET_FILE]" >&2
  exit 2
fi

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
fleet="${2:-$source_dir/demo/fleet.json}"
case "$fleet" in
  /*) ;;
  *) fleet="$(pwd)/$fleet" ;;
esac

command -v sqlite3 > /dev/null || {
  echo "$0: the sqlite3 command is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
}

rm -f "$dir"/aplicacao.db{,-wal,-shm,-journal} "$dir"/halvoret_afd.db{,-wal,-shm,-journal} \
  "$dir"/log_*.txt

# Applies every file of a pattern, in name order, to one database; stops at
# the first failing statement.
apply() {
  local database="$1" pattern="$2" file
  # The database file exists even when no statement creates anything in it.
  : > "$database"
  for file in "$source_dir"/demo/$pattern; do
    [ -e "$file" ] || continue
    sqlite3 -bail "$database" < "$file" || {
      echo "$0: $file failed on $database" >&2
      exit 1
    }
  done
}
apply "$dir/aplicacao.db" 'aplicacao*.sql'
apply "$dir/halvoret_afd.db" 'afd*.sql'

# CR LF, as the settings file is written on the system it comes from.
printf '%s\r\n' \
  '[config]' \
  'Protocol=sqlite' \
  "Database=$dir/aplicacao.db" \
  'databaseAFD=halvoret_afd' \
  'debug=1' \
  'temposinc=10' \
  'sdk=simulador' \
  "frota=$fleet" \
  > "$dir/SISTEMA.INI"

echo "workspace ready: $dir"
