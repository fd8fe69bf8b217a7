#!/usr/bin/env bash
# One command: builds the Windows program and the benchmark, then runs the benchmark under
# Wine in a private prefix on a virtual display of its own and prints the figures.
# Arguments go to the driver: --rounds N (default 16, the first dropped), --verbose,
# --state nothing|two-pages. Exit code: 0 targets met, 1 a target missed, 2 runs failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh win32 >/dev/null
bin="$PWD/build/win32/bin"
work="${QUIL_BENCH_WORK:-$PWD/build/bench}"
# A display of our own even when there is one: nothing else draws while we measure.
export QUIL_FORCE_XVFB="${QUIL_FORCE_XVFB:-1}"
source scripts/wine-env.sh
trap stop_wine_env EXIT
start_wine_env "$work"
status=0
timeout 1800 wine "$bin/bench_driver.exe" "$@" || status=$?
exit "$status"
