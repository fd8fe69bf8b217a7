# Sourced by the scripts that run the Windows build: a private Wine prefix that opens every
# program inside one virtual desktop, on a virtual X display when there is none.
# Defines start_wine_env and stop_wine_env; stop only ends what start began. Each step that
# fails says so here and makes start_wine_env return non-zero.

: "${QUIL_DESKTOP_SIZE:=1024x768}"
# The virtual X screen holds the desktop; it may be larger (the high-DPI runs widen the desktop).
: "${QUIL_SCREEN_SIZE:=$QUIL_DESKTOP_SIZE}"
export WINEDEBUG=-all
# No downloads of the .NET or HTML engines: the machine has no network for them.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

_xvfb_pid=""

# Xvfb picks a free display number itself and writes it once it is ready: no race with
# another run over a number that looked free.
_start_xvfb() {
  local work="$1" i
  : >"$work/xvfb.display"
  Xvfb -displayfd 3 -screen 0 "${QUIL_SCREEN_SIZE}x24" -nolisten tcp 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
  _xvfb_pid=$!
  for i in $(seq 1 100); do
    [ -s "$work/xvfb.display" ] && break
    kill -0 "$_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  local n
  n=$(tr -dc 0-9 <"$work/xvfb.display")
  if [ -z "$n" ]; then
    echo "no virtual display could be started (see $work/xvfb.log)" >&2
    kill "$_xvfb_pid" 2>/dev/null; wait "$_xvfb_pid" 2>/dev/null; _xvfb_pid=""
    return 1
  fi
  export DISPLAY=":$n"
}

# Runs a set-up command with a bound; says which one failed.
_setup_step() {
  local what="$1"
  shift
  "$@" >/dev/null 2>&1 || { echo "wine set-up failed: $what" >&2; return 1; }
}

start_wine_env() {
  local work="$1"
  mkdir -p "$work"
  if [ -z "${DISPLAY:-}" ] || [ "${QUIL_FORCE_XVFB:-0}" = 1 ]; then
    _start_xvfb "$work" || return 1
  fi
  export WINEPREFIX="$work/prefix"
  # A prefix made by another Wine is made again: an upgrade leaves it half converted.
  local version stamp="$WINEPREFIX/.quil-wine-version"
  version=$(wine --version 2>/dev/null)
  if [ -f "$WINEPREFIX/system.reg" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$version" ]; then
    echo "Wine is now ${version:-unknown}: making the prefix anew" >&2
    timeout 60 wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    if [ -n "${QUIL_PREFIX_CACHE:-}" ] && [ -f "$QUIL_PREFIX_CACHE/system.reg" ] &&
       [ "$(cat "$QUIL_PREFIX_CACHE/.quil-wine-version" 2>/dev/null)" = "$version" ]; then
      cp -a "$QUIL_PREFIX_CACHE" "$WINEPREFIX"
    else
      timeout 180 wineboot -i >"$work/wineboot.log" 2>&1
      timeout 60 wineserver -w || true
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine set-up failed: wineboot made no prefix (see $work/wineboot.log)" >&2
        return 1
      fi
    fi
    printf '%s\n' "$version" >"$stamp"
  fi
  # Wine's own fonts (MS Sans Serif, Marlett for the caption buttons, Tahoma) are looked up
  # in the prefix's Fonts folder; without them every text falls back to a Linux font.
  if [ -d /usr/share/wine/fonts ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  # One virtual desktop for everything: Wine then draws frames, captions and close boxes.
  _setup_step "the virtual desktop" timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f || return 1
  _setup_step "the desktop size" timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$QUIL_DESKTOP_SIZE" /f || return 1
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
