#!/usr/bin/env bash
# The setup under Wine, in a prefix of its own made anew on every run: a second copy is
# refused; a silent install finds the player from the registry (or goes where /D= says),
# registers the panel and an uninstaller; the installed panel runs and records its path;
# the silent uninstall removes what the setup added and nothing else. One line per check;
# the exit code is non-zero when any check fails.
# Needs the Windows build with the setup (scripts/build.sh win32, makensis installed).
# QUIL_INSTALLER_WORK sets the work folder (default build/installer-e2e).
set -uo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/build/win32/bin"
work="${QUIL_INSTALLER_WORK:-$PWD/build/installer-e2e}"
for f in QuilSetup.exe inst_probe.exe QuilConfig.exe gen_quil.dll; do
  [ -f "$bin/$f" ] || { echo "missing $bin/$f: build first (scripts/build.sh win32, with makensis)" >&2; exit 1; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win32/CMakeCache.txt)
[ -n "$version" ] || { echo "no project version in build/win32/CMakeCache.txt" >&2; exit 1; }

source scripts/wine-env.sh
# A fresh prefix: nothing left from an earlier run can make a check pass.
if [ -d "$work/prefix" ]; then
  WINEPREFIX="$work/prefix" timeout 60 wineserver -w || true
  rm -rf "$work/prefix"
fi
trap stop_wine_env EXIT
start_wine_env "$work" || exit 1

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1${2:+ ($2)}"; }
# check NAME COMMAND...: passes when the command succeeds.
check() {
  local name="$1"
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
# same NAME EXPECTED ACTUAL
same() { if [ "$2" == "$3" ]; then pass "$1"; else fail "$1" "expected '$2', got '$3'"; fi; }

probe() { timeout 180 wine "$bin/inst_probe.exe" "$@"; }
# Prints a registry value; the status is 3 without the key, 4 without the value.
reg() { probe reg-get "$@" 2>/dev/null; }
reg_status() { reg "$@" >/dev/null; echo $?; }
unix_path() {
  local p="${1#[Cc]:\\}"
  printf '%s/drive_c/%s' "$WINEPREFIX" "${p//\\//}"
}
# The Start-menu shortcuts, one a line.
shortcuts() { (cd "$programs" && find . -name '*.lnk' | sort); }
unquote() { local s="${1#\"}"; printf '%s' "${s%%\"*}"; }

setup="Z:${bin//\//\\}\\QuilSetup.exe"
path_key='SOFTWARE\Vantrel\QUIL\QUIL_MP3\WinAMP'
plugin_key='SOFTWARE\Vantrel\QUIL\QUIL_MP3'
layout_key='Software\Vantrel\QUIL\QUIL_MP3'
our_entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\QUIL WinAMP Plugin'
player_entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp'
programs=$(unix_path "$(probe folder programs)")
program_files=$(probe folder program-files)

# Installs silently with the given arguments after /S.
install() {
  local rc
  probe run 120000 "\"$setup\" /S${1:+ $1}"
  rc=$?
  same "setup /S${1:+ $1} succeeds" 0 "$rc"
}
# Uninstalls as Add/Remove Programs does, through the registered command line.
uninstall() {
  local cmd rc
  cmd=$(reg HKLM "$our_entry" UninstallString)
  if [ -z "$cmd" ]; then
    fail "an uninstall command is registered"
    return
  fi
  probe run 120000 "$cmd /S${1:+ $1}"
  rc=$?
  same "uninstall /S${1:+ $1} succeeds" 0 "$rc"
}
# The two files in FOLDER (a Windows path) are the built ones.
check_installed_in() {
  local dir
  dir=$(unix_path "$1")
  for f in gen_quil.dll QuilConfig.exe; do
    check "$f in $1 is the built one" cmp -s "$bin/$f" "$dir/$f"
  done
}
# check_version NAME FILETYPE WINDOWS_PATH
check_version() {
  local file="$1" type="$2" info
  info=$(probe version "$3" 2>&1)
  get() { sed -n "s/^$1=//p" <<<"$info"; }
  same "$file: file version" "$version" "$(get FileVersion)"
  same "$file: product version" "$version" "$(get ProductVersion)"
  same "$file: numeric version" "$version.0" "$(get Fixed)"
  same "$file: company" "Vantrel" "$(get CompanyName)"
  same "$file: copyright" "Copyright (C) 2026 Vantrel" "$(get LegalCopyright)"
  same "$file: original file name" "$file" "$(get OriginalFilename)"
  same "$file: file type" "$type" "$(get FileType)"
  check "$file: description, product and internal names" \
    test -n "$(get FileDescription)" -a -n "$(get ProductName)" -a -n "$(get InternalName)"
}

echo "-- a second copy of the setup"
out=$(probe second-copy 60000 "$setup")
field() { sed -n "s/^$1=//p" <<<"$out"; }
same "the first setup shows its window" shown "$(field first)"
silent=$(field silent)
check "a silent second copy stops with an error exit" test -n "$silent" -a "$silent" != running -a "$silent" != 0
same "an interactive second copy says why" "The QUIL setup is already running." "$(field box)"
interactive=$(field interactive)
check "... and stops with an error exit" test -n "$interactive" -a "$interactive" != running -a "$interactive" != 0
same "the second copies installed nothing" 3 "$(reg_status HKLM "$path_key")"

echo "-- install into the player found through its uninstall entry"
player='C:\Media Players\Winamp'
player_dir=$(unix_path "$player")
mkdir -p "$player_dir/Plugins"
echo "the player's own plugin" >"$player_dir/Plugins/in_dummy.dll"
echo "the player" >"$player_dir/winamp.exe"
probe reg-set HKLM "$player_entry" UninstallString sz "\"$player\\UninstWA.exe\""
probe reg-set HKLM "$player_entry" DisplayName sz "Winamp"
# A stored layout, and a value of someone else's beside the key the setup owns.
layout=$(head -c 60 /dev/urandom | od -An -tx1 | tr -d ' \n')
probe reg-set HKCU "$layout_key" Layout hex "$layout"
probe reg-set HKLM "$plugin_key" Other sz "not the setup's"
shortcuts_before=$(shortcuts)

install
check_installed_in "$player\\Plugins"
check "nothing went to the usual folder instead" test ! -e "$(unix_path "$program_files\\Winamp")"
same "the WinAMP key names the installed panel" "$player\\Plugins\\QuilConfig.exe" "$(reg HKLM "$path_key")"
same "the entry's version is the build's" "$version" "$(reg HKLM "$our_entry" DisplayVersion)"
same "the entry's publisher" "Vantrel" "$(reg HKLM "$our_entry" Publisher)"
check "the entry has a display name" test -n "$(reg HKLM "$our_entry" DisplayName)"
same "the entry's install location" "$player\\Plugins" "$(reg HKLM "$our_entry" InstallLocation)"
uninstaller=$(unquote "$(reg HKLM "$our_entry" UninstallString)")
same "the uninstaller sits beside the plugin" "$player\\Plugins" "${uninstaller%\\*}"
check "the uninstaller exists" test -f "$(unix_path "$uninstaller")"
icon=$(reg HKLM "$our_entry" DisplayIcon)
check "the entry's icon is an installed file" test -f "$(unix_path "${icon%,*}")"
same "the entry offers no modify" 1 "$(reg HKLM "$our_entry" NoModify)"
same "the entry offers no repair" 1 "$(reg HKLM "$our_entry" NoRepair)"
same "the display's width, none asked or stored, is 16" 16 "$(reg HKCU "$layout_key" Columns)"
same "... its rows 2" 2 "$(reg HKCU "$layout_key" Rows)"
same "... on the parallel port" 0 "$(reg HKCU "$layout_key" Module)"
same "... and no serial port is written" 4 "$(reg_status HKCU "$layout_key" SerialPort)"
new_shortcuts=$(comm -13 <(echo "$shortcuts_before") <(shortcuts))
same "one Start-menu shortcut was added" 1 "$(grep -c . <<<"$new_shortcuts")"

echo "-- version resources and manifest of the installed files"
check_version QuilConfig.exe app "$player\\Plugins\\QuilConfig.exe"
check_version gen_quil.dll dll "$player\\Plugins\\gen_quil.dll"
same "the setup's own version" "$version" "$(probe version "$setup" | sed -n 's/^ProductVersion=//p')"
manifest=$(probe manifest "$player\\Plugins\\QuilConfig.exe" | sed 's/<!--.*-->//g')
check "the manifest asks for no elevation" grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest"
check "the manifest declares system DPI awareness" grep -q -i '<dpiAware[^>]*>true</dpiAware>' <<<"$manifest"
check "the manifest takes the classic controls" test "$(grep -c 'Microsoft.Windows.Common-Controls' <<<"$manifest")" = 0
for id in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
          4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
          8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
  check "the manifest lists supportedOS $id" grep -q -i "supportedOS Id=\"{$id}\"" <<<"$manifest"
done

echo "-- an update while Winamp runs"
probe reg-set HKLM "$path_key" "" sz 'C:\marker'
probe with-window 'Winamp v1.x' 120000 "\"$setup\" /S"
rc=$?
check "a silent update stops with an error exit" test "$rc" != 0 -a "$rc" != 124
same "... before it changes anything" 'C:\marker' "$(reg HKLM "$path_key")"

echo "-- the installed panel runs and records its path"
probe reg-set HKLM "$path_key" "" sz 'C:\elsewhere\QuilConfig.exe'
probe panel 60000 "$player\\Plugins\\QuilConfig.exe"
same "the panel starts from the Plugins folder and closes on WM_CLOSE" 0 "$?"
same "the panel wrote its installed path" "$player\\Plugins\\QuilConfig.exe" "$(reg HKLM "$path_key")"

echo "-- silent uninstall"
echo "the user's port library" >"$player_dir/Plugins/inpout32.dll"
probe reg-set HKCU "$layout_key" DisplayStatus sz "Stopped"
uninstall
check "the port library the user put there stays" test -f "$player_dir/Plugins/inpout32.dll"
same "the plugin's status is gone" 4 "$(reg_status HKCU "$layout_key" DisplayStatus)"
same "the display's width stays" 16 "$(reg HKCU "$layout_key" Columns)"
for f in gen_quil.dll QuilConfig.exe; do
  check "$f is gone" test ! -e "$player_dir/Plugins/$f"
done
check "the uninstaller is gone" test ! -e "$(unix_path "$uninstaller")"
check "the Plugins folder and the player's plugin stay" test -f "$player_dir/Plugins/in_dummy.dll"
check "the player stays" test -f "$player_dir/winamp.exe"
same "the WinAMP key is gone" 3 "$(reg_status HKLM "$path_key")"
same "the value beside it stays" "not the setup's" "$(reg HKLM "$plugin_key" Other)"
same "the uninstall entry is gone" 3 "$(reg_status HKLM "$our_entry")"
check "the player's uninstall entry stays" test -n "$(reg HKLM "$player_entry" UninstallString)"
same "the stored layout stays" "$layout" "$(reg HKCU "$layout_key" Layout)"
same "the shortcut is gone" "$shortcuts_before" "$(shortcuts)"

echo "-- a width the module does not have"
probe run 120000 "\"$setup\" /S /COLUMNS=24"
rc=$?
check "/COLUMNS=24 stops with an error exit" test "$rc" != 0 -a "$rc" != 124
check "... and installs nothing" test ! -e "$player_dir/Plugins/gen_quil.dll"

echo "-- a size or a module the setup does not know"
for bad in /ROWS=3 /ROWS=20 /MODULE=COM3 /MODULE=COM0:19200 /MODULE=COM257:19200 /MODULE=COM03:19200 \
           /MODULE=COM3:12345 /MODULE=COM3:19200x /MODULE=USB1:9600 /MODULE=LPT1 /MODULE= \
           /COMMANDSET=PACKET /COMMANDSET=CRYSTALFONTZX /COMMANDSET=; do
  probe run 120000 "\"$setup\" /S $bad"
  rc=$?
  check "$bad stops with an error exit" test "$rc" != 0 -a "$rc" != 124
  check "... and installs nothing" test ! -e "$player_dir/Plugins/gen_quil.dll"
done
same "... nor writes the rows" 2 "$(reg HKCU "$layout_key" Rows)"
same "... nor the module" 0 "$(reg HKCU "$layout_key" Module)"

echo "-- a 20 x 4 serial module, silently"
install "/COLUMNS=20 /ROWS=4 /MODULE=com3:19200"
same "/COLUMNS=20 /ROWS=4: the width" 20 "$(reg HKCU "$layout_key" Columns)"
same "... and the rows" 4 "$(reg HKCU "$layout_key" Rows)"
same "/MODULE=com3:19200: a serial module" 1 "$(reg HKCU "$layout_key" Module)"
same "... on COM3, in upper case" COM3 "$(reg HKCU "$layout_key" SerialPort)"
same "... at 19200 baud" 19200 "$(reg HKCU "$layout_key" BaudRate)"
install
same "a later setup keeps the stored module" 1 "$(reg HKCU "$layout_key" Module)"
same "... and its rows" 4 "$(reg HKCU "$layout_key" Rows)"
install "/ROWS=2 /MODULE=COM12:115200"
same "/MODULE=COM12:115200: the port" COM12 "$(reg HKCU "$layout_key" SerialPort)"
same "... and the baud rate" 115200 "$(reg HKCU "$layout_key" BaudRate)"
same "/ROWS=2: two rows again" 2 "$(reg HKCU "$layout_key" Rows)"
install "/COLUMNS=16 /MODULE=parallel"
same "/MODULE=parallel: the parallel port again" 0 "$(reg HKCU "$layout_key" Module)"
same "... the serial port stays for later" COM12 "$(reg HKCU "$layout_key" SerialPort)"
install "/MODULE=COM3:115200 /COMMANDSET=crystalfontz"
same "/COMMANDSET=crystalfontz: the packet modules" 1 "$(reg HKCU "$layout_key" CommandSet)"
install "/MODULE=COM3:115200"
same "... kept by a later setup" 1 "$(reg HKCU "$layout_key" CommandSet)"
install "/MODULE=COM3:19200 /COMMANDSET=MATRIXORBITAL"
same "/COMMANDSET=MATRIXORBITAL: the default again" 0 "$(reg HKCU "$layout_key" CommandSet)"
uninstall

echo "-- the pages of an interactive setup"
# walk LABEL ARGS: runs the setup with its pages, Next on each; leaves the pages in $pages.
walk() {
  local rc
  pages=$(probe walk 120000 "\"$setup\" $2")
  rc=$?
  same "$1: the setup ends well" 0 "$rc"
}
walk "a 20 x 4 serial module" "/COLUMNS=20 /ROWS=4 /MODULE=COM3:19200"
check "... the size page offers 16 x 4 and 20 x 4" grep -q '16 x 4 .*20 x 4' <<<"$pages"
check "... the module page asks parallel or serial" grep -q 'Parallel port.*Serial module' <<<"$pages"
check "... and offers the command set" grep -q 'Command set:' <<<"$pages"
last=$(grep '^page=' <<<"$pages" | tail -1)
check "... the last page names the serial port" grep -q 'serial module on COM3 at 19200 baud' <<<"$last"
check "... and does not mention the port library" test -z "$(grep -i inpout32 <<<"$last")"
same "... the rows" 4 "$(reg HKCU "$layout_key" Rows)"
same "... and the module" 1 "$(reg HKCU "$layout_key" Module)"
walk "a parallel module" "/MODULE=PARALLEL"
last=$(grep '^page=' <<<"$pages" | tail -1)
check "... the last page speaks of the port library" grep -q 'inpout32.dll' <<<"$last"
same "... the module" 0 "$(reg HKCU "$layout_key" Module)"
uninstall

echo "-- /D= installs into another folder"
other='C:\Other Place\Winamp'
install "/COLUMNS=20 /D=$other"
same "/COLUMNS=20 keeps the width" 20 "$(reg HKCU "$layout_key" Columns)"
check_installed_in "$other\\Plugins"
check "nothing went to the registered player" test ! -e "$player_dir/Plugins/gen_quil.dll"
same "the WinAMP key names that panel" "$other\\Plugins\\QuilConfig.exe" "$(reg HKLM "$path_key")"
same "the entry's install location" "$other\\Plugins" "$(reg HKLM "$our_entry" InstallLocation)"
install
same "a later setup keeps the stored width" 20 "$(reg HKCU "$layout_key" Columns)"
check "a later setup updates the same folder" test ! -e "$player_dir/Plugins/gen_quil.dll" \
  -a "$(reg HKLM "$path_key")" = "$other\\Plugins\\QuilConfig.exe"
uninstall /REMOVELAYOUT
check "the files are gone" test ! -e "$(unix_path "$other")/Plugins/gen_quil.dll" \
  -a ! -e "$(unix_path "$other")/Plugins/QuilConfig.exe"
same "/REMOVELAYOUT removes the stored layout, the module's values and their empty keys" 3 "$(reg_status HKCU 'Software\Vantrel')"

echo "-- the player's install key, then nothing registered"
probe reg-del HKLM "$player_entry"
apps='C:\Apps\Winamp'
mkdir -p "$(unix_path "$apps")"
probe reg-set HKCU 'Software\Winamp' "" sz "$apps"
install
check_installed_in "$apps\\Plugins"
uninstall
probe reg-del HKCU 'Software\Winamp'
install
check_installed_in "$program_files\\Winamp\\Plugins"
uninstall
same "the uninstall entry is gone" 3 "$(reg_status HKLM "$our_entry")"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
