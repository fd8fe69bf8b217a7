#!/usr/bin/env bash
# The plugin in the tests' own player (plugin_player.exe with the recording inpout32.dll),
# scrolling the player's title on line 1 at 16 and 40 columns and delay multipliers 1, 4 and
# 16: the player
# process's CPU while the plugin runs, the memory the plugin adds, and the time from the end
# of the round of queries that found a changed frame to that frame's last write. Figures
# only, nothing passes or fails. Needs the win32 build.
#
#   bench/plugin.sh [SECONDS]        (default 20)
set -uo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/win32/bin"
work="${QUIL_BENCH_WORK:-$PWD/build/bench-plugin}"
seconds="${1:-20}"
for f in plugin_player.exe gen_quil.dll testlib/inpout32.dll; do
  [ -f "$bin/$f" ] || { echo "missing $bin/$f: build the win32 preset first" >&2; exit 1; }
done
source scripts/wine-env.sh
trap stop_wine_env EXIT
start_wine_env "$work" || exit 1
plugins="$work/plugins"
rm -rf "$plugins" && mkdir -p "$plugins"
cp "$bin/gen_quil.dll" "$bin/testlib/inpout32.dll" "$plugins/"

# One page: Song Title scrolling left over Play Status, LPT1; the plugin's own values unset.
layout=$(python3 - <<'PY'
import struct, zlib
body = b"QLAY" + struct.pack("<IiI", 1, 1, 0x378) + struct.pack("<iiiiI", 16, 1, 10, 0, 10000) + bytes(20)
print((body + struct.pack("<I", zlib.crc32(body))).hex())
PY
)
key='HKCU\Software\Vantrel\QUIL\QUIL_MP3'
timeout 60 wine reg add "$key" /v Layout /t REG_BINARY /d "$layout" /f >/dev/null 2>&1
setdword() { timeout 60 wine reg add "$key" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1; }

report="$work/report.txt"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
get() { sed -n "s/^$1 //p" "$report" | tr -d '\r' | head -1; }
# The module's width and the delay multiplier: the defaults first, then the widest module and
# the longest waits.
for columns in 16 40; do
  for multiplier in 1 4 16; do
    setdword Columns "$columns"
    setdword DelayMultiplier "$multiplier"
    rm -f "$report"
    timeout $((seconds + 60)) wine "$bin/plugin_player.exe" "$(winpath "$plugins")" "$(winpath "$report")" 1 $((seconds * 1000)) ||
      { echo "plugin_player.exe failed" >&2; exit 1; }
    cpu=$(get cpu_us) wall=$(get wall_us)
    echo "== ${columns} x 2, delay multiplier ${multiplier}: ${seconds} s, $(get writes) port writes"
    awk -v c="$cpu" -v w="$wall" 'BEGIN { printf "player CPU while the plugin scrolls: %.2f %% of one core\n", 100 * c / w }'
    echo "memory added by the plugin (loaded and running): $(( $(get committed_added) / 1024 )) KB committed, $(( $(get working_set_added) / 1024 )) KB working set"
    echo "init: $(( $(get init_us) / 1000 )) ms, quit: $(( $(get quit_us) / 1000 )) ms"
    echo "changed frame to its last write (us): $(get frame_to_last_write_us)"
  done
done
timeout 60 wine reg delete "$key" /v Columns /f >/dev/null 2>&1
timeout 60 wine reg delete "$key" /v DelayMultiplier /f >/dev/null 2>&1
