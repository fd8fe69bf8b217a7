#!/usr/bin/env bash
# Builds the Windows program and opens the panel under Wine. Without a display it runs on a
# virtual one, leaves screenshots in build/screenshots (panel.png, preview.png with the
# display preview open beside the panel, preview-clock.png the same while the tests' player
# is stopped, module.png the module window) and closes the panel
# again. It does its own set-up, so it runs first on a fresh machine as well as after
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh win32 >/dev/null
bin="$PWD/build/win32/bin"
work="$PWD/build/run"
mkdir -p build/screenshots
# Wide enough for the preview to open beside the panel.
: "${QUIL_DESKTOP_SIZE:=1920x1080}"
export QUIL_DESKTOP_SIZE
source scripts/wine-env.sh
had_display="${DISPLAY:-}"
trap stop_wine_env EXIT
start_wine_env "$work"
if [ -n "$had_display" ] && [ "${QUIL_FORCE_XVFB:-0}" != 1 ]; then
  wine "$bin/QuilConfig.exe"
else
  bmp="$PWD/build/screenshots/panel.bmp"
  timeout 120 wine "$bin/quil_e2e.exe" --screenshot "$(winepath -w "$bmp")"
  # ImageMagick 7 names its command magick; 6 has convert.
  if command -v magick >/dev/null 2>&1; then im=magick; else im=convert; fi
  "$im" "$bmp" -alpha off build/screenshots/panel.png
  timeout 120 wine "$bin/quil_e2e.exe" --screenshot-preview "$(winepath -w "$bmp")"
  "$im" "$bmp" -alpha off build/screenshots/preview.png
  timeout 120 wine "$bin/quil_e2e.exe" --screenshot-clock "$(winepath -w "$bmp")"
  "$im" "$bmp" -alpha off build/screenshots/preview-clock.png
  timeout 120 wine "$bin/quil_e2e.exe" --screenshot-module "$(winepath -w "$bmp")"
  "$im" "$bmp" -alpha off build/screenshots/module.png
  rm -f "$bmp"
  echo "screenshots: build/screenshots/panel.png build/screenshots/preview.png build/screenshots/preview-clock.png build/screenshots/module.png"
fi
