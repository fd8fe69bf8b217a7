#!/usr/bin/env bash
# Builds both presets: the host logic with its unit tests, and the Windows program.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
if [ "${1:-all}" != win32 ]; then
  cmake --preset host >/dev/null
  cmake --build --preset host -j "$jobs"
fi
if [ "${1:-all}" != host ]; then
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$jobs"
fi
