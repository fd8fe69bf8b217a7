#!/usr/bin/env bash
# Everything from a fresh Debian machine: installs what is missing, builds both presets and
# runs every test, the host's and the ones under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
echo "== host tests"
ctest --preset host --timeout 600
echo "== Windows tests under Wine"
QUIL_FORCE_XVFB=1 QUIL_REQUIRE_INSTALLER=1 scripts/run-e2e.sh
