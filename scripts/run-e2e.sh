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
# The prefix's browser is a recorder: web links append their address to a file that the
# tests read (winebrowser tries the listed commands in order; this is the only one).
export QUIL_BROWSER_RECORD="$(cd "$work" && pwd)/browser.log"
if ! timeout 60 wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$PWD/tests/e2e/record_browser.sh" /f >/dev/null 2>&1; then
  echo "could not register the recording browser in the prefix" >&2
  exit 1
fi

status=0
if [ -f "$bin/plugin_test.exe" ] && [ $# -eq 0 ]; then
  echo "== plugin library"
  timeout 300 wine "$bin/plugin_test.exe" || status=1
fi
if [ -f "$bin/binding_test.exe" ] && { [ $# -eq 0 ] || [[ " $* " == *" Binding "* ]]; }; then
  echo "== toolkit binding"
  timeout 120 wine "$bin/binding_test.exe" || status=1
fi
if [ -f "$bin/player_query_test.exe" ] && [ $# -eq 0 ]; then
  echo "== player queries"
  timeout 120 wine "$bin/player_query_test.exe" || status=1
fi
echo "== panel"
timeout 1800 wine "$bin/quil_e2e.exe" "$@" || status=1
if [ $# -eq 0 ]; then
  if [ -f "$bin/QuilSetup.exe" ]; then
    echo "== installer"
    installer/test_installer.sh || status=1
  else
    echo "== installer: no QuilSetup.exe (is makensis installed?), not tested"
    [ "${QUIL_REQUIRE_INSTALLER:-0}" = 1 ] && status=1
  fi
fi
exit $status
