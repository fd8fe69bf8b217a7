; Setup of the QUIL display plugin: gen_quil.dll goes into the Plugins folder of the
; player, QuilConfig.exe beside it. installer/CMakeLists.txt passes the version and the
; files: makensis -DQUIL_VERSION=... -DQUIL_PANEL=... (see there).
;
;   QuilSetup.exe [/S] [/COLUMNS=16|20] [/ROWS=2|4] [/MODULE=PARALLEL|COMn:BAUD]
;                 [/COMMANDSET=MATRIXORBITAL|CRYSTALFONTZ] [/D=PLAYER_FOLDER]
;                                                /D= must come last, unquoted
;   QuilUninstall.exe [/S] [/REMOVELAYOUT]       /REMOVELAYOUT also removes the stored layout

Unicode true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include nsDialogs.nsh

!macro QUIL_REQUIRE NAME
  !ifndef ${NAME}
    !error "${NAME} comes from the build: see installer/CMakeLists.txt"
  !endif
!macroend
!insertmacro QUIL_REQUIRE QUIL_VERSION
!insertmacro QUIL_REQUIRE QUIL_VERSION_MAJOR
!insertmacro QUIL_REQUIRE QUIL_VERSION_MINOR
!insertmacro QUIL_REQUIRE QUIL_VERSION_PATCH
!insertmacro QUIL_REQUIRE QUIL_WEB_ADDRESS
!insertmacro QUIL_REQUIRE QUIL_PANEL
!insertmacro QUIL_REQUIRE QUIL_PLUGIN
!insertmacro QUIL_REQUIRE QUIL_ICON
!insertmacro QUIL_REQUIRE QUIL_OUTFILE

!define PRODUCT "QUIL WinAMP Plugin"
!define PUBLISHER "Vantrel"
!define UNINSTALLER "QuilUninstall.exe"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QUIL WinAMP Plugin"
; The plugin starts the panel from the path in this key's default value.
!define PATH_KEY "SOFTWARE\Vantrel\QUIL\QUIL_MP3\WinAMP"
!define LAYOUT_KEY "Software\Vantrel\QUIL\QUIL_MP3"
!define PLAYER_UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp"
!define PLAYER_KEY "Software\Winamp"
!define PLAYER_WINDOW "Winamp v1.x"
!define PANEL_WINDOW "Tfvarlo"
!define SHORTCUT "$SMPROGRAMS\QUIL WinAMP Configuration Panel.lnk"
!define MUTEX "Vantrel.QUIL.Setup"
!define ERROR_ALREADY_EXISTS 183
!define PORT_LIBRARY "inpout32.dll"
; The ports the system lists, one value each.
!define SERIAL_PORTS_KEY "HARDWARE\DEVICEMAP\SERIALCOMM"

; The module's size (the plugin's Columns and Rows), its kind (Module: 0 parallel, 1 serial)
; with the serial module's SerialPort and BaudRate, and what the last page says of the port
; library.
Var Columns
Var Rows
Var Module
Var SerialPort
Var BaudRate
Var PortLibraryText
Var Width16
Var Width20
Var Width16x4
Var Width20x4
Var KindParallel
Var KindSerial
Var PortField
Var BaudField
Var CommandSet
Var CommandSetField

Name "${PRODUCT}"
Caption "${PRODUCT} ${QUIL_VERSION} Setup"
UninstallCaption "${PRODUCT} ${QUIL_VERSION} Uninstall"
OutFile "${QUIL_OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "${PUBLISHER}"
ShowInstDetails show
ShowUninstDetails show
; No InstallDir: $INSTDIR is empty in .onInit unless /D= gave it.

VIProductVersion "${QUIL_VERSION_MAJOR}.${QUIL_VERSION_MINOR}.${QUIL_VERSION_PATCH}.0"
VIFileVersion "${QUIL_VERSION_MAJOR}.${QUIL_VERSION_MINOR}.${QUIL_VERSION_PATCH}.0"

!define MUI_ICON "${QUIL_ICON}"
!define MUI_UNICON "${QUIL_ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will install the QUIL display plugin into the Plugins folder of the Winamp installation below, and the QUIL configuration panel beside it. To use another Winamp installation, click Browse and select its folder."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckPlayerFolder
!insertmacro MUI_PAGE_DIRECTORY
Page custom WidthPage WidthPageLeave
Page custom ModulePage ModulePageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been installed.$\r$\n$\r$\n$PortLibraryText"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${QUIL_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "QuilSetup.exe"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${QUIL_VERSION}"

; Two copies at once would race over the same files and keys. The mutex lives as long as
; the process; the uninstaller takes the same one.
!macro QUIL_SINGLE_COPY
  System::Call 'kernel32::CreateMutex(p 0, i 0, t "${MUTEX}") p .r0 ?e'
  Pop $1
  ${If} $1 = ${ERROR_ALREADY_EXISTS}
    MessageBox MB_OK|MB_ICONEXCLAMATION "The QUIL setup is already running." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

; Where elevation does not exist (XP, UAC off) an ordinary account starts the setup
; unelevated; it could write neither the Plugins folder nor HKLM.
!macro QUIL_REQUIRE_ADMIN WHAT
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "Administrator rights are needed to ${WHAT} the QUIL plugin." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

; While Winamp or the panel runs, the plugin library is in use and cannot be replaced.
; Leaves in $0 a window of either, or 0.
!macro QUIL_FIND_USER
  FindWindow $0 "${PLAYER_WINDOW}"
  ${If} $0 = 0
    FindWindow $0 "${PANEL_WINDOW}"
  ${EndIf}
!macroend

; Interactive runs ask until both are closed (Cancel aborts); silent runs do not ask.
!macro QUIL_ASK_TO_CLOSE
  ${Do}
    !insertmacro QUIL_FIND_USER
    ${If} $0 = 0
    ${OrIf} ${Silent}
      ${ExitDo}
    ${EndIf}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Winamp or the QUIL configuration panel is running. Close it, then click Retry." IDCANCEL`
      Abort
    ${EndIf}
  ${Loop}
!macroend

; $0: a command line such as "C:\Program Files\Winamp\UninstWA.exe" /S, quoted or not.
; Returns in $0 the folder of its program.
Function FolderOfCommand
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $0 $0 "" 1
    StrCpy $2 0
    ${Do}
      StrCpy $1 $0 1 $2
      ${If} $1 == '"'
      ${OrIf} $1 == ""
        ${ExitDo}
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
    StrCpy $0 $0 $2
  ${EndIf}
  ${GetParent} $0 $0
FunctionEnd

; Where the player is: where the last QUIL setup went, then the player's uninstall entry,
; then its install key (per user, then per machine), else the usual folder. A candidate
; counts only when the folder exists.
Function FindPlayerFolder
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
    ${GetParent} $0 $0
    ${If} ${FileExists} "$0\*.*"
      StrCpy $INSTDIR $0
      Return
    ${EndIf}
  ${EndIf}
  ReadRegStr $0 HKLM "${PLAYER_UNINST_KEY}" "UninstallString"
  ${If} $0 != ""
    Call FolderOfCommand
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\*.*"
      StrCpy $INSTDIR $0
      Return
    ${EndIf}
  ${EndIf}
  ReadRegStr $0 HKCU "${PLAYER_KEY}" ""
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\*.*"
    StrCpy $INSTDIR $0
    Return
  ${EndIf}
  ReadRegStr $0 HKLM "${PLAYER_KEY}" ""
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\*.*"
    StrCpy $INSTDIR $0
    Return
  ${EndIf}
  StrCpy $INSTDIR "$PROGRAMFILES\Winamp"
FunctionEnd

; The width: /COLUMNS= when given (16 or 20, else the setup stops), else the stored one when
; it is one of the two, else 16.
Function ReadColumns
  ReadRegDWORD $Columns HKCU "${LAYOUT_KEY}" "Columns"
  ${If} $Columns != 20
    StrCpy $Columns 16
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/COLUMNS=" $1
  ${IfNot} ${Errors}
    ${If} $1 == "16"
    ${OrIf} $1 == "20"
      StrCpy $Columns $1
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "/COLUMNS= takes the display's width: 16 or 20." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  ReadRegDWORD $Rows HKCU "${LAYOUT_KEY}" "Rows"
  ${If} $Rows != 4
    StrCpy $Rows 2
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/ROWS=" $1
  ${IfNot} ${Errors}
    ${If} $1 == "2"
    ${OrIf} $1 == "4"
      StrCpy $Rows $1
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "/ROWS= takes the display's rows: 2 or 4." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; $R0: a COM port's name, COM1 ... COM256 in any case. Leaves it in upper case in $R0, or
; sets the error flag.
Function CheckSerialPort
  StrCpy $R1 $R0 3
  StrCpy $R2 $R0 "" 3
  ; The number read back must be the digits as typed: no sign, blank, leading zero or letter.
  IntOp $R3 $R2 + 0
  ${If} $R1 != "COM"
  ${OrIf} "$R3" != "$R2"
  ${OrIf} $R3 < 1
  ${OrIf} $R3 > 256
    SetErrors
    Return
  ${EndIf}
  StrCpy $R0 "COM$R3"
FunctionEnd

; $R0: a baud rate; sets the error flag unless it is one the modules take.
Function CheckBaudRate
  ${If} $R0 S== "9600"
  ${OrIf} $R0 S== "19200"
  ${OrIf} $R0 S== "38400"
  ${OrIf} $R0 S== "57600"
  ${OrIf} $R0 S== "115200"
    Return
  ${EndIf}
  SetErrors
FunctionEnd

; The kind of module: /MODULE= when given (PARALLEL, or COMn:BAUD for a serial module; else
; the setup stops), else the stored one.
Function ReadModule
  ReadRegDWORD $Module HKCU "${LAYOUT_KEY}" "Module"
  ${If} $Module != 1
    StrCpy $Module 0
  ${EndIf}
  ReadRegStr $R0 HKCU "${LAYOUT_KEY}" "SerialPort"
  ClearErrors
  Call CheckSerialPort
  ${If} ${Errors}
    StrCpy $R0 "COM1"
  ${EndIf}
  StrCpy $SerialPort $R0
  ReadRegDWORD $R0 HKCU "${LAYOUT_KEY}" "BaudRate"
  ClearErrors
  Call CheckBaudRate
  ${If} ${Errors}
    StrCpy $R0 19200
  ${EndIf}
  StrCpy $BaudRate $R0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/MODULE=" $1
  ${If} ${Errors}
    Return
  ${EndIf}
  ${If} $1 == "PARALLEL"
    StrCpy $Module 0
    Return
  ${EndIf}
  ; COMn:BAUD, split at the colon.
  StrLen $2 $1
  StrCpy $3 0
  ${Do}
    StrCpy $4 $1 1 $3
    ${If} $4 == ":"
    ${OrIf} $3 >= $2
      ${ExitDo}
    ${EndIf}
    IntOp $3 $3 + 1
  ${Loop}
  StrCpy $R0 $1 $3
  IntOp $3 $3 + 1
  StrCpy $5 $1 "" $3
  ; Testing the error flag clears it: the outcome goes into $7.
  StrCpy $7 "refused"
  ${If} $4 == ":"
    ClearErrors
    Call CheckSerialPort
    ${IfNot} ${Errors}
      StrCpy $6 $R0
      StrCpy $R0 $5
      Call CheckBaudRate
      ${IfNot} ${Errors}
        StrCpy $7 "taken"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $7 != "taken"
    MessageBox MB_OK|MB_ICONSTOP "/MODULE= takes PARALLEL, or a serial module's COM port and baud rate, for example /MODULE=COM3:19200 (COM1 to COM256; 9600, 19200, 38400, 57600 or 115200 baud)." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  StrCpy $Module 1
  StrCpy $SerialPort $6
  StrCpy $BaudRate $5
FunctionEnd

; A serial module's command set: /COMMANDSET= when given (MATRIXORBITAL or CRYSTALFONTZ, in
; any case; else the setup stops), else the stored one.
Function ReadCommandSet
  ReadRegDWORD $CommandSet HKCU "${LAYOUT_KEY}" "CommandSet"
  ${If} $CommandSet != 1
    StrCpy $CommandSet 0
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/COMMANDSET=" $1
  ${If} ${Errors}
    Return
  ${EndIf}
  ${If} $1 == "MATRIXORBITAL"
    StrCpy $CommandSet 0
  ${ElseIf} $1 == "CRYSTALFONTZ"
    StrCpy $CommandSet 1
  ${Else}
    MessageBox MB_OK|MB_ICONSTOP "/COMMANDSET= takes a serial module's command set: MATRIXORBITAL (the default) or CRYSTALFONTZ." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

Function .onInit
  !insertmacro QUIL_SINGLE_COPY
  !insertmacro QUIL_REQUIRE_ADMIN "install"
  SetShellVarContext all
  Call ReadColumns
  Call ReadModule
  Call ReadCommandSet
  ${If} $INSTDIR == ""
    Call FindPlayerFolder
  ${EndIf}
FunctionEnd

Function WidthPage
  !insertmacro MUI_HEADER_TEXT "Display module" "Choose the size of the display."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "How many characters does each line of the display hold, and how many lines has it? The plugin drives the display at this size, and the configuration panel's preview opens at it."
  Pop $0
  ${NSD_CreateRadioButton} 10u 34u 90% 12u "16 x 2 (16 characters per line, two lines)"
  Pop $Width16
  ${NSD_CreateRadioButton} 10u 50u 90% 12u "20 x 2 (20 characters per line, two lines)"
  Pop $Width20
  ${NSD_CreateRadioButton} 10u 66u 90% 12u "16 x 4 (16 characters per line, four lines)"
  Pop $Width16x4
  ${NSD_CreateRadioButton} 10u 82u 90% 12u "20 x 4 (20 characters per line, four lines)"
  Pop $Width20x4
  ${If} $Rows == 4
    ${If} $Columns == 20
      ${NSD_Check} $Width20x4
    ${Else}
      ${NSD_Check} $Width16x4
    ${EndIf}
  ${ElseIf} $Columns == 20
    ${NSD_Check} $Width20
  ${Else}
    ${NSD_Check} $Width16
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function WidthPageLeave
  StrCpy $Columns 16
  StrCpy $Rows 2
  ${NSD_GetState} $Width20 $0
  ${NSD_GetState} $Width20x4 $1
  ${If} $0 == ${BST_CHECKED}
  ${OrIf} $1 == ${BST_CHECKED}
    StrCpy $Columns 20
  ${EndIf}
  ${NSD_GetState} $Width16x4 $0
  ${If} $0 == ${BST_CHECKED}
  ${OrIf} $1 == ${BST_CHECKED}
    StrCpy $Rows 4
  ${EndIf}
FunctionEnd

Function ModuleKindClick
  Pop $0
  ${NSD_GetState} $KindSerial $0
  ${If} $0 == ${BST_CHECKED}
    EnableWindow $PortField 1
    EnableWindow $BaudField 1
    EnableWindow $CommandSetField 1
  ${Else}
    EnableWindow $PortField 0
    EnableWindow $BaudField 0
    EnableWindow $CommandSetField 0
  ${EndIf}
FunctionEnd

Function ModulePage
  !insertmacro MUI_HEADER_TEXT "Display module" "Choose how the display is connected."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Is the display wired to the PC's parallel port, or is it a serial module (USB or COM port) with the Matrix Orbital commands or the Crystalfontz packets?"
  Pop $0
  ${NSD_CreateRadioButton} 10u 30u 90% 12u "Parallel port (set the port in the configuration panel)"
  Pop $KindParallel
  ${NSD_OnClick} $KindParallel ModuleKindClick
  ${NSD_CreateRadioButton} 10u 46u 90% 12u "Serial module"
  Pop $KindSerial
  ${NSD_OnClick} $KindSerial ModuleKindClick
  ${NSD_CreateLabel} 26u 66u 50u 10u "COM port:"
  Pop $0
  ${NSD_CreateComboBox} 80u 64u 60u 80u "$SerialPort"
  Pop $PortField
  ; The ports the system lists; any other can be typed.
  StrCpy $1 0
  ${Do}
    EnumRegValue $2 HKLM "${SERIAL_PORTS_KEY}" $1
    ${If} $2 == ""
      ${ExitDo}
    ${EndIf}
    ReadRegStr $R0 HKLM "${SERIAL_PORTS_KEY}" $2
    ClearErrors
    Call CheckSerialPort
    ${IfNot} ${Errors}
      ${NSD_CB_AddString} $PortField $R0
    ${EndIf}
    IntOp $1 $1 + 1
  ${LoopUntil} $1 > 255
  ${NSD_SetText} $PortField "$SerialPort"
  ${NSD_CreateLabel} 26u 84u 50u 10u "Baud rate:"
  Pop $0
  ${NSD_CreateDropList} 80u 82u 60u 80u ""
  Pop $BaudField
  ${NSD_CB_AddString} $BaudField "9600"
  ${NSD_CB_AddString} $BaudField "19200"
  ${NSD_CB_AddString} $BaudField "38400"
  ${NSD_CB_AddString} $BaudField "57600"
  ${NSD_CB_AddString} $BaudField "115200"
  ${NSD_CB_SelectString} $BaudField "$BaudRate"
  ${NSD_CreateLabel} 26u 102u 50u 10u "Command set:"
  Pop $0
  ${NSD_CreateDropList} 80u 100u 180u 80u ""
  Pop $CommandSetField
  ${NSD_CB_AddString} $CommandSetField "Matrix Orbital"
  ${NSD_CB_AddString} $CommandSetField "Crystalfontz packet (CFA533, 631, 633, 635)"
  ${If} $CommandSet == 1
    ${NSD_CB_SelectString} $CommandSetField "Crystalfontz packet (CFA533, 631, 633, 635)"
  ${Else}
    ${NSD_CB_SelectString} $CommandSetField "Matrix Orbital"
  ${EndIf}
  ${If} $Module == 1
    ${NSD_Check} $KindSerial
  ${Else}
    ${NSD_Check} $KindParallel
  ${EndIf}
  Push $KindSerial
  Call ModuleKindClick
  nsDialogs::Show
FunctionEnd

Function ModulePageLeave
  ${NSD_GetState} $KindSerial $0
  ${If} $0 != ${BST_CHECKED}
    StrCpy $Module 0
    Return
  ${EndIf}
  ${NSD_GetText} $PortField $R0
  ClearErrors
  Call CheckSerialPort
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "$\"$R0$\" is not a COM port: choose one from the list, or type one from COM1 to COM256."
    Abort
  ${EndIf}
  StrCpy $SerialPort $R0
  ${NSD_GetText} $BaudField $BaudRate
  ${NSD_GetText} $CommandSetField $0
  StrCpy $CommandSet 0
  ${If} $0 != "Matrix Orbital"
    StrCpy $CommandSet 1
  ${EndIf}
  StrCpy $Module 1
FunctionEnd

; Where the plugin looks for the port library: the Plugins folder, then the normal search
; path (the player's folder, the system folders). The setup never ships it.
Function FindPortLibrary
  StrCpy $0 ""
  ${If} ${FileExists} "$INSTDIR\Plugins\${PORT_LIBRARY}"
    StrCpy $0 "$INSTDIR\Plugins\${PORT_LIBRARY}"
  ${ElseIf} ${FileExists} "$INSTDIR\${PORT_LIBRARY}"
    StrCpy $0 "$INSTDIR\${PORT_LIBRARY}"
  ${ElseIf} ${FileExists} "$SYSDIR\${PORT_LIBRARY}"
    StrCpy $0 "$SYSDIR\${PORT_LIBRARY}"
  ${ElseIf} ${FileExists} "$WINDIR\${PORT_LIBRARY}"
    StrCpy $0 "$WINDIR\${PORT_LIBRARY}"
  ${EndIf}
  ${If} $0 != ""
    StrCpy $PortLibraryText "The port I/O library was found ($0): the display shows what Winamp plays from its next start."
  ${Else}
    StrCpy $PortLibraryText "The port I/O library ${PORT_LIBRARY} was not found. The plugin needs it to reach the parallel port: put ${PORT_LIBRARY} into $INSTDIR\Plugins and start Winamp once as administrator, so the library can install its driver (see the README). Until then Winamp plays as before and the display stays blank."
  ${EndIf}
FunctionEnd

Function CheckPlayerFolder
  ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
    ${If} ${Cmd} `MessageBox MB_YESNO|MB_ICONQUESTION "There is no winamp.exe in$\r$\n$INSTDIR$\r$\n$\r$\nInstall the plugin there anyway?" IDNO`
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "!QUIL plugin and configuration panel" SecMain
  SectionIn RO
  ; An update must not leave old and new files mixed: a silent one stops instead.
  ${If} ${FileExists} "$INSTDIR\Plugins\gen_quil.dll"
    !insertmacro QUIL_ASK_TO_CLOSE
    !insertmacro QUIL_FIND_USER
    ${If} $0 <> 0
      DetailPrint "Winamp or the QUIL configuration panel is running."
      SetErrorLevel 3
      Abort
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR\Plugins"
  File /oname=gen_quil.dll "${QUIL_PLUGIN}"
  File /oname=QuilConfig.exe "${QUIL_PANEL}"
  WriteUninstaller "$INSTDIR\Plugins\${UNINSTALLER}"

  ; The panel rewrites this path whenever it closes; the plugin reads it to start the panel.
  WriteRegStr HKLM "${PATH_KEY}" "" "$INSTDIR\Plugins\QuilConfig.exe"
  WriteRegDWORD HKCU "${LAYOUT_KEY}" "Columns" $Columns
  WriteRegDWORD HKCU "${LAYOUT_KEY}" "Rows" $Rows
  DetailPrint "Display size: $Columns x $Rows"
  WriteRegDWORD HKCU "${LAYOUT_KEY}" "Module" $Module
  ${If} $Module == 1
    WriteRegStr HKCU "${LAYOUT_KEY}" "SerialPort" $SerialPort
    WriteRegDWORD HKCU "${LAYOUT_KEY}" "BaudRate" $BaudRate
    WriteRegDWORD HKCU "${LAYOUT_KEY}" "CommandSet" $CommandSet
    ; A serial module needs no port library and no driver.
    StrCpy $PortLibraryText "The plugin drives the serial module on $SerialPort at $BaudRate baud from Winamp's next start; the configuration panel's View > Display Module changes that."
  ${Else}
    Call FindPortLibrary
  ${EndIf}
  DetailPrint "$PortLibraryText"

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${QUIL_VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Plugins\QuilConfig.exe,0"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR\Plugins"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
  WriteRegStr HKLM "${UNINST_KEY}" "URLInfoAbout" "http://${QUIL_WEB_ADDRESS}"
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  SectionGetSize ${SecMain} $0
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "Start menu shortcut" SecShortcut
  CreateShortCut "${SHORTCUT}" "$INSTDIR\Plugins\QuilConfig.exe" "" "$INSTDIR\Plugins\QuilConfig.exe" 0 \
    SW_SHOWNORMAL "" "Choose what the QUIL display shows"
SectionEnd

; $INSTDIR is the Plugins folder here. Only what the setup put there goes; the folder and
; the player's files stay.
Section "!un.QUIL plugin and configuration panel" UnSecMain
  SectionIn RO
  ; Files still in use go at the next restart.
  !insertmacro QUIL_ASK_TO_CLOSE
  ; A port library the user put here stays: other programs may use it.
  Delete /REBOOTOK "$INSTDIR\gen_quil.dll"
  Delete /REBOOTOK "$INSTDIR\QuilConfig.exe"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "DisplayStatus"
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${PATH_KEY}"
  DeleteRegKey /ifempty HKLM "SOFTWARE\Vantrel\QUIL\QUIL_MP3"
  DeleteRegKey /ifempty HKLM "SOFTWARE\Vantrel\QUIL"
  DeleteRegKey /ifempty HKLM "SOFTWARE\Vantrel"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd

; Off unless asked for: a later install picks the layout up again.
Section /o "un.Saved display layout" UnSecLayout
  DeleteRegValue HKCU "${LAYOUT_KEY}" "Layout"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "Columns"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "DelayMultiplier"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "Rows"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "Module"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "SerialPort"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "BaudRate"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "StartupWaitMs"
  DeleteRegValue HKCU "${LAYOUT_KEY}" "CommandSet"
  DeleteRegKey /ifempty HKCU "${LAYOUT_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Vantrel\QUIL"
  DeleteRegKey /ifempty HKCU "Software\Vantrel"
SectionEnd

; After the sections: it selects one of them.
Function un.onInit
  !insertmacro QUIL_SINGLE_COPY
  !insertmacro QUIL_REQUIRE_ADMIN "remove"
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVELAYOUT" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecLayout}
  ${EndIf}
FunctionEnd
