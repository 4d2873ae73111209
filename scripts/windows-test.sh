#!/usr/bin/env bash
# Builds the Windows edition with mingw-w64 and runs its test suite under Wine
# in a fresh prefix. Usage: scripts/windows-test.sh [i686|x86_64] [--build-only]
# --build-only builds the program and its installer, without the tests.
# QUELVAR_WIN_BUILD_DIR and QUELVAR_WINEPREFIX choose the build folder and the
# Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
arch="${1:-i686}"
build="${QUELVAR_WIN_BUILD_DIR:-build-win-$arch}"
jobs="${JOBS:-2}"

./scripts/install-windows-deps.sh

# A compiler cache where the machine has one.
launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

start=$(date +%s)
if [ "${2:-}" = "--build-only" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw-$arch.cmake" \
    "${launcher[@]}" -DQUELVAR_BUILD_TESTS=OFF > /dev/null
  cmake --build "$build" -j "$jobs"
  echo "windows ($arch): built in $(($(date +%s) - start)) s, not tested"
  exit 0
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw-$arch.cmake" \
  "${launcher[@]}" > /dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s)

# A fresh prefix per run, so nothing registered by an earlier run is seen.
# QUELVAR_WINEPREFIX chooses another, for builds of several checkouts side by
# side (the script deletes and recreates it).
export QUELVAR_WINEPREFIX="${QUELVAR_WINEPREFIX:-/tmp/quelvar-wine-$(id -u)-$arch}"
export WINEPREFIX="$QUELVAR_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A server left from an earlier run would keep the old prefix alive.
wineserver -k > /dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
wineboot -i > /dev/null 2>&1 || true
[ -d "$WINEPREFIX/drive_c" ] || { echo "Wine prefix could not be created"; exit 1; }
# One persistent wineserver for all the tests; stopped whatever happens. The
# one wineboot leaves is waited out first: its service manager read the
# service database before the prefix's setup had finished, and cannot start
# the HTTP service (http.sys) that the status page needs.
wineserver -w > /dev/null 2>&1 || true
wineserver -p > /dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
# The prefix's HTTP service (the status page's http.sys) started once here:
# its first start in a fresh prefix takes long, and the tests that use it
# would otherwise all wait for it at once.
wine sc start http > /dev/null 2>&1 || true
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs") || status=$?
end=$(date +%s)
echo "windows ($arch): build $((built - start)) s, prefix and tests $((end - built)) s"
exit $status
