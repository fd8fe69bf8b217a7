#!/usr/bin/env bash
# Runs the end-to-end tests of the Windows build under Wine, in a private prefix on a
# virtual display. Arguments select tests by name.
set -uo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/win32/bin"
work="${QUIL_E2E_WORK:-$PWD/build/e2e}"
source scripts/wine-env.sh
trap stop_wine_env EXIT
start_wine_env "$work" || exit 1

status=0
if [ -f "$bin/plugin_test.exe" ] && [ $# -eq 0 ]; then
  echo "== plugin library"
  timeout 300 wine "$bin/plugin_test.exe" || status=1
fi
echo "== panel"
timeout 1800 wine "$bin/quil_e2e.exe" "$@" || status=1
exit $status
