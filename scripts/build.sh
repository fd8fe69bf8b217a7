#!/usr/bin/env bash
# Builds both presets: the host logic with its unit tests, and the Windows program.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
# Configure quietly, but show what it said when it fails.
configure() {
  local out
  if ! out=$(cmake --preset "$1" 2>&1); then
    printf '%s\n' "$out" >&2
    echo "configuring the $1 preset failed" >&2
    exit 1
  fi
}
if [ "${1:-all}" != win32 ]; then
  configure host
  cmake --build --preset host -j "$jobs"
fi
if [ "${1:-all}" != host ]; then
  configure win32
  cmake --build --preset win32 -j "$jobs"
fi
