#!/usr/bin/env bash
# The panel's file against its budget of 400 KiB (README, "Start-up, memory and size"), the
# plugin library's size beside it; exit code 1 past the budget. Every feature adds to the
# figure, so the full test run checks it rather than a benchmark now and then.
set -uo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/win32/bin"
budget=409600
panel=$(stat -c %s "$bin/QuilConfig.exe" 2>/dev/null) || { echo "no $bin/QuilConfig.exe" >&2; exit 1; }
library=$(stat -c %s "$bin/gen_quil.dll" 2>/dev/null) || library="(missing)"
if [ "$panel" -le "$budget" ]; then
  echo "QuilConfig.exe $panel bytes, budget $budget: $((budget - panel)) to spare; gen_quil.dll $library bytes"
else
  echo "QuilConfig.exe $panel bytes, $((panel - budget)) past its budget of $budget; gen_quil.dll $library bytes" >&2
  exit 1
fi
