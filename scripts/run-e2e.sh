#!/usr/bin/env bash
# Runs the end-to-end tests of the Windows build under Wine, in a private prefix on a
# virtual display. Arguments select tests by name.
set -uo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/win32/bin"
work="${QUIL_E2E_WORK:-$PWD/build/e2e}"
# Room on the virtual screen for the windows at 192 DPI (the desktop stays at its size but for
# the high-DPI runs).
[ $# -eq 0 ] && : "${QUIL_SCREEN_SIZE:=1920x1080}"
source scripts/wine-env.sh
pty_pid=""
stop_all() {
  if [ -n "$pty_pid" ]; then kill "$pty_pid" 2>/dev/null; wait "$pty_pid" 2>/dev/null; fi
  stop_wine_env
}
trap stop_all EXIT
start_wine_env "$work" || exit 1
# The serial module tests' ports: COM5 and COM6 are pseudo-terminals that a helper holds and
# logs (tests/e2e/pty_module.py); Wine maps a COM port to the path in its Ports key, read when
# its server starts.
export QUIL_PTY_DIR="$(cd "$work" && pwd)/pty"
rm -rf "$QUIL_PTY_DIR" && mkdir -p "$QUIL_PTY_DIR"
python3 tests/e2e/pty_module.py "$QUIL_PTY_DIR" COM5 COM6 &
pty_pid=$!
for port in COM5 COM6; do
  if ! timeout 60 wine reg add 'HKLM\Software\Wine\Ports' /v "$port" /d "$QUIL_PTY_DIR/$port" /f >/dev/null 2>&1; then
    echo "could not map $port to a pseudo-terminal in the prefix" >&2
    exit 1
  fi
done
timeout 60 wineserver -w || true
# The prefix's browser is a recorder: web links append their address to a file that the
# tests read (winebrowser tries the listed commands in order; this is the only one).
export QUIL_BROWSER_RECORD="$(cd "$work" && pwd)/browser.log"
if ! timeout 60 wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$PWD/tests/e2e/record_browser.sh" /f >/dev/null 2>&1; then
  echo "could not register the recording browser in the prefix" >&2
  exit 1
fi

status=0
if [ $# -eq 0 ]; then
  echo "== size"
  scripts/check-size.sh || status=1
fi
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
  # In code page 1252, whatever the user's locale: its 8-bit texts are written in it.
  LC_ALL=en_US.UTF-8 timeout 120 wine "$bin/player_query_test.exe" || status=1
fi
echo "== panel"
timeout 1800 wine "$bin/quil_e2e.exe" "$@" || status=1
# The layout tests again at the DPI a user with a high-resolution screen sets (Wine's LogPixels,
# read when its server starts), on a desktop wide enough for the windows; then back to 96.
set_dpi() {
  timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 &&
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$2" /f >/dev/null 2>&1 &&
  { timeout 60 wineserver -w || true; }
}
if [ $# -eq 0 ] && [ "$QUIL_SCREEN_SIZE" != "$QUIL_DESKTOP_SIZE" ]; then
  for dpi in 120 144 192; do
    echo "== panel at $dpi DPI"
    if set_dpi "$dpi" "$QUIL_SCREEN_SIZE"; then
      timeout 600 wine "$bin/quil_e2e.exe" Dpi || status=1
    else
      echo "could not set $dpi DPI in the prefix" >&2
      status=1
    fi
  done
  set_dpi 96 "$QUIL_DESKTOP_SIZE" || status=1
fi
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
