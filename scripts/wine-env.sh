# Sourced by the scripts that run the Windows build: a private Wine prefix that opens every
# program inside one virtual desktop, on a virtual X display when there is none.
# Defines start_wine_env and stop_wine_env; stop only ends what start began.

: "${QUIL_DESKTOP_SIZE:=1024x768}"
export WINEDEBUG=-all
# No downloads of the .NET or HTML engines: the machine has no network for them.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

_xvfb_pid=""

start_wine_env() {
  local work="$1"
  mkdir -p "$work"
  if [ -z "${DISPLAY:-}" ] || [ "${QUIL_FORCE_XVFB:-0}" = 1 ]; then
    local n
    for n in $(seq 91 140); do
      [ -e "/tmp/.X${n}-lock" ] && continue
      Xvfb ":$n" -screen 0 "${QUIL_DESKTOP_SIZE}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
      _xvfb_pid=$!
      export DISPLAY=":$n"
      local i
      for i in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
      done
      xdpyinfo >/dev/null 2>&1 && break
      kill "$_xvfb_pid" 2>/dev/null; wait "$_xvfb_pid" 2>/dev/null; _xvfb_pid=""
    done
    [ -n "$_xvfb_pid" ] || { echo "no virtual display could be started" >&2; return 1; }
  fi
  export WINEPREFIX="$work/prefix"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    if [ -n "${QUIL_PREFIX_CACHE:-}" ] && [ -f "$QUIL_PREFIX_CACHE/system.reg" ]; then
      cp -a "$QUIL_PREFIX_CACHE" "$WINEPREFIX"
    else
      timeout 180 wineboot -i >"$work/wineboot.log" 2>&1 || true
      timeout 60 wineserver -w || true
    fi
  fi
  # Wine's own fonts (MS Sans Serif, Marlett for the caption buttons, Tahoma) are looked up
  # in the prefix's Fonts folder; without them every text falls back to a Linux font.
  if [ -d /usr/share/wine/fonts ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  # One virtual desktop for everything: Wine then draws frames, captions and close boxes.
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$QUIL_DESKTOP_SIZE" /f >/dev/null 2>&1
  timeout 60 wineserver -w || true
}

stop_wine_env() {
  # Our programs have ended by now; the prefix's server follows them.
  if [ -n "${WINEPREFIX:-}" ]; then timeout 30 wineserver -w >/dev/null 2>&1 || true; fi
  if [ -n "$_xvfb_pid" ]; then
    kill "$_xvfb_pid" 2>/dev/null || true
    wait "$_xvfb_pid" 2>/dev/null || true
    _xvfb_pid=""
  fi
}
