; The Windows installer of Trivalo, both widths in one: made by tools/package.sh with
; Debian's makensis, which passes
;   VERZE (1.00), VERZE4 (1.0.0.0), IKONA (packaging/trivalo.ico), KOREN (the folder of what is installed:
;   trivalo-start.exe, x64\, x86\, doc\, licence\), SOUBORY and ODSTRANENI (the File and
;   the Delete lines of every file, written from that folder), VYSTUP (the .exe made).
; The uninstaller removes exactly the files the installer wrote, then each of its folders
; that is empty: a backup or a report a user saved in there stays, and so does its folder.
; A 64-bit installer: it installs the 64-bit program and the 32-bit one, which a 32-bit
; driver library needs, on 64-bit Windows (32-bit Windows: the i686 zip).
Unicode true
Target amd64-unicode
; KOMPRESE: how the files are packed (CI's check passes zlib, which packs in a few seconds).
!ifndef KOMPRESE
  !define KOMPRESE "/SOLID lzma"
!endif
SetCompressor ${KOMPRESE}
!include "MUI2.nsh"

Name "Trivalo ${VERZE}"
OutFile "${VYSTUP}"
InstallDir "$PROGRAMFILES64\Trivalo"
InstallDirRegKey HKLM "Software\Trivalo" "Slozka"
RequestExecutionLevel admin
BrandingText "Trivalo ${VERZE}"

VIProductVersion "${VERZE4}"
VIAddVersionKey /LANG=1029 "ProductName" "Trivalo"
VIAddVersionKey /LANG=1029 "FileDescription" "Trivalo ${VERZE} – instalace"
VIAddVersionKey /LANG=1029 "FileVersion" "${VERZE}"
VIAddVersionKey /LANG=1029 "ProductVersion" "${VERZE}"
VIAddVersionKey /LANG=1029 "CompanyName" "Trivalo"
VIAddVersionKey /LANG=1029 "LegalCopyright" "Trivalo developers"

!define MUI_ICON "${IKONA}"
!define MUI_UNICON "${IKONA}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${KOREN}\licence\CTI-ME.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\trivalo-start.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\doc\navod.html"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"

!define ODINSTALACE "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trivalo"

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Trivalo"
  !include "${SOUBORY}"
  WriteUninstaller "$INSTDIR\odinstalovat.exe"

  ; The Start menu: "Trivalo" is the launcher, which starts the width of the installed
  ; driver library.
  CreateDirectory "$SMPROGRAMS\Trivalo"
  CreateShortCut "$SMPROGRAMS\Trivalo\Trivalo.lnk" "$INSTDIR\trivalo-start.exe" "" "$INSTDIR\x64\trivalo.exe" 0
  CreateShortCut "$SMPROGRAMS\Trivalo\Trivalo – simulované karty.lnk" "$INSTDIR\x64\trivalo.exe" \
    '--knihovna "$INSTDIR\x64\simulator\zorva_ox952.dll"' "$INSTDIR\x64\trivalo.exe" 0
  CreateShortCut "$SMPROGRAMS\Trivalo\Návod k obsluze.lnk" "$INSTDIR\doc\navod.html"
  CreateShortCut "$SMPROGRAMS\Trivalo\Odinstalovat Trivalo.lnk" "$INSTDIR\odinstalovat.exe"

  WriteRegStr HKLM "Software\Trivalo" "Slozka" "$INSTDIR"
  WriteRegStr HKLM "${ODINSTALACE}" "DisplayName" "Trivalo ${VERZE}"
  WriteRegStr HKLM "${ODINSTALACE}" "DisplayVersion" "${VERZE}"
  WriteRegStr HKLM "${ODINSTALACE}" "Publisher" "Trivalo developers"
  WriteRegStr HKLM "${ODINSTALACE}" "DisplayIcon" "$INSTDIR\x64\trivalo.exe"
  WriteRegStr HKLM "${ODINSTALACE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${ODINSTALACE}" "UninstallString" '"$INSTDIR\odinstalovat.exe"'
  WriteRegStr HKLM "${ODINSTALACE}" "QuietUninstallString" '"$INSTDIR\odinstalovat.exe" /S'
  WriteRegDWORD HKLM "${ODINSTALACE}" "NoModify" 1
  WriteRegDWORD HKLM "${ODINSTALACE}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !include "${ODSTRANENI}"
  Delete "$SMPROGRAMS\Trivalo\Trivalo.lnk"
  Delete "$SMPROGRAMS\Trivalo\Trivalo – simulované karty.lnk"
  Delete "$SMPROGRAMS\Trivalo\Návod k obsluze.lnk"
  Delete "$SMPROGRAMS\Trivalo\Odinstalovat Trivalo.lnk"
  RMDir "$SMPROGRAMS\Trivalo"
  Delete "$INSTDIR\odinstalovat.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${ODINSTALACE}"
  DeleteRegKey HKLM "Software\Trivalo"
SectionEnd
