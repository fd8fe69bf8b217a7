#!/usr/bin/env bash
# From a module's key on the wire to the player's button: the Wine tests of the keys (a
# Matrix Orbital module with the title scrolling, a packet module, and a Matrix Orbital
# module whose display stands still) ROUNDS times, each printing the longest time from the
# byte on the pty's wire to the WM_COMMAND that reached the test player, and the longest
# from the moment the test asked the pty helper for it. Needs the win32 build.
#
#   bench/keys.sh [ROUNDS]        (default 3)
set -uo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
status=0
for round in $(seq "$rounds"); do
  echo "== round $round"
  scripts/run-e2e.sh KeysPressThePlayersButtons KeysFollowTheModuleWindowsMap |
    grep -E '^--- |longest from|^(not )?ok ' || status=1
done
exit "$status"
