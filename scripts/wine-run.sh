#!/usr/bin/env bash
# Runs a Windows program of the project under Wine, quietly and without
# network look-ups. The prefix is QUELVAR_WINEPREFIX (default
# /tmp/quelvar-wine-$UID); scripts/windows-test.sh makes it fresh and keeps
# one wineserver alive for the whole suite.
set -euo pipefail
export WINEPREFIX="${QUELVAR_WINEPREFIX:-${WINEPREFIX:-/tmp/quelvar-wine-$(id -u)}}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LANG="${QUELVAR_WINE_LANG:-C.UTF-8}"
exec wine "$@"
