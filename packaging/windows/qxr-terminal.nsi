; The Windows installer of qxr-Terminal, made on Linux with makensis:
;   makensis -DVERSION=1.26.412 -DQUELLE=<folder of the programs>
;            -DDATEIEN=<list>.nsh -DENTFERNEN=<list>.nsh -DAUSGABE=<setup.exe>
;            qxr-terminal.nsi
; DATEIEN installs every file of QUELLE, ENTFERNEN removes exactly those, so
; the uninstaller leaves nothing behind and touches nothing else.
; A 64-bit installer for a 64-bit program (and Wine without 32-bit support
; runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

!define NAME "qxr-Terminal"
!define FIRMA "qxr-Terminal"
!define DEINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"

Name "${NAME} ${VERSION}"
OutFile "${AUSGABE}"
InstallDir "$PROGRAMFILES64\${NAME}"
InstallDirRegKey HKLM "Software\${NAME}" "Ordner"
BrandingText "${NAME} ${VERSION}"

!define MUI_ICON "${QUELLE}/qxr-terminal.ico"
!define MUI_UNICON "${QUELLE}/qxr-terminal.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\qxr-terminal.exe"
!define MUI_FINISHPAGE_RUN_TEXT "${NAME} starten"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; A file kind the terminal opens, named on its command line.
!macro Dateiart ENDUNG ART TEXT
  WriteRegStr HKLM "Software\Classes\${ENDUNG}" "" "${ART}"
  WriteRegStr HKLM "Software\Classes\${ART}" "" "${TEXT}"
  WriteRegStr HKLM "Software\Classes\${ART}\DefaultIcon" "" "$INSTDIR\qxr-terminal.exe,0"
  WriteRegStr HKLM "Software\Classes\${ART}\shell\open\command" "" '"$INSTDIR\qxr-terminal.exe" "%1"'
!macroend
!macro DateiartWeg ENDUNG ART
  ReadRegStr $0 HKLM "Software\Classes\${ENDUNG}" ""
  StrCmp $0 "${ART}" 0 +2
    DeleteRegKey HKLM "Software\Classes\${ENDUNG}"
  DeleteRegKey HKLM "Software\Classes\${ART}"
!macroend

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "${NAME}"
  SetShellVarContext all
  !include "${DATEIEN}"
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\qxr-terminal.exe" "" "$INSTDIR\qxr-terminal.ico" 0
  !insertmacro Dateiart ".qxp" "qxrTerminal.Parameter" "qxr-Parameterdatei"
  !insertmacro Dateiart ".qxw" "qxrTerminal.Fahrt" "qxr-Fahrtaufzeichnung"
  !insertmacro Dateiart ".qxe" "qxrTerminal.Ereignislog" "qxr-Ereignislog"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  WriteRegStr HKLM "Software\${NAME}" "Ordner" "$INSTDIR"
  WriteRegStr HKLM "${DEINSTALLATION}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${DEINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${DEINSTALLATION}" "Publisher" "${FIRMA}"
  WriteRegStr HKLM "${DEINSTALLATION}" "DisplayIcon" "$INSTDIR\qxr-terminal.ico"
  WriteRegStr HKLM "${DEINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${DEINSTALLATION}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKLM "${DEINSTALLATION}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKLM "${DEINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKLM "${DEINSTALLATION}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${NAME}.lnk"
  !insertmacro DateiartWeg ".qxp" "qxrTerminal.Parameter"
  !insertmacro DateiartWeg ".qxw" "qxrTerminal.Fahrt"
  !insertmacro DateiartWeg ".qxe" "qxrTerminal.Ereignislog"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  !include "${ENTFERNEN}"
  Delete "$INSTDIR\Deinstallieren.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${DEINSTALLATION}"
  DeleteRegKey HKLM "Software\${NAME}"
SectionEnd
