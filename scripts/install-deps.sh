#!/usr/bin/env bash
# Installs the Debian packages a task needs, when any is missing.
# usage: scripts/install-deps.sh [package|all]
#   package: what building the program and its Debian package needs
#   all (the default): that, and what the tests and the sanitizer and fuzzing
#   builds need
set -euo pipefail
set_name="${1:-all}"
package=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev unixodbc-dev
  libcli11-dev nlohmann-json3-dev libcpp-httplib-dev
  # CPack's dependency list (dpkg-shlibdeps, and file to find the binaries),
  # and the manual page from the program's --help
  dpkg-dev file help2man
)
tests=(
  # clang and its runtimes: the sanitizer and fuzzing builds of `make test`
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 unixodbc libsqliteodbc tdsodbc
  python3 python3-sqlglot
  chromium python3-prometheus-client
  # the package's checks: systemd-analyze (the unit) and lintian
  systemd lintian
)
case "$set_name" in
  package) packages=("${package[@]}") ;;
  all) packages=("${package[@]}" "${tests[@]}") ;;
  *)
    echo "usage: $0 [package|all]" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
