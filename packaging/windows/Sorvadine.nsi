; SPDX-FileCopyrightText: 2026 The Sorvadine developers
; SPDX-License-Identifier: GPL-3.0-or-later

; The Windows installer, built by tools/windows.sh with Debian's makensis:
;
;   makensis -DVERSION=<x.y.z> -DSTAGE=<folder with the zip's files> \
;            -DOUTFILE=<installer .exe> Sorvadine.nsi
;
; The VST3 and LV2 bundles go where every VST3 and LV2 host looks, the programs into
; Program Files, and an uninstaller is registered. "/S" installs and
; uninstalls without a window.

; A 64-bit installer: the plug-in is 64-bit only anyway, and a 64-bit
; Wine prefix (Debian's wine64 alone) can run it to test it.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "x64.nsh"

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be defined"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvadine"

Name "Sorvadine ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Sorvadine"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Sorvadine"
VIAddVersionKey "CompanyName" "Sorvadine"
VIAddVersionKey "FileDescription" "Sorvadine installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "2026 The Sorvadine developers, GPL-3.0-or-later"

; The licence comes first, on a page of its own; a silent install ("/S")
; shows no pages and so accepts it as the one who runs it does.
LicenseText "Sorvadine is free software under the GNU General Public License, version 3 or later. The notices of the code it carries from others are installed with it (THIRD-PARTY-NOTICES.txt)." "I &Agree"
LicenseData "${STAGE}\LICENSE.txt"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    ; The plug-in is 64-bit only: it would be of no use to a 32-bit host.
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Sorvadine needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Sorvadine"
    SetOutPath "$INSTDIR"
    File "${STAGE}\Sorvadine.exe"
    File "${STAGE}\sorvadine-render.exe"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\THIRD-PARTY-NOTICES.txt"

    ; A bundle from an older version may hold files this one does not.
    RMDir /r "$COMMONFILES64\VST3\Sorvadine.vst3"
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${STAGE}\Sorvadine.vst3"

    RMDir /r "$COMMONFILES64\LV2\Sorvadine.lv2"
    SetOutPath "$COMMONFILES64\LV2"
    File /r "${STAGE}\Sorvadine.lv2"

    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateDirectory "$SMPROGRAMS\Sorvadine"
    CreateShortcut "$SMPROGRAMS\Sorvadine\Sorvadine.lnk" "$INSTDIR\Sorvadine.exe"
    CreateShortcut "$SMPROGRAMS\Sorvadine\Uninstall Sorvadine.lnk" "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Sorvadine"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Sorvadine"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://sorvadine.org"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Sorvadine.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\Sorvadine.exe"
    Delete "$INSTDIR\sorvadine-render.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    RMDir /r "$COMMONFILES64\VST3\Sorvadine.vst3"
    RMDir /r "$COMMONFILES64\LV2\Sorvadine.lv2"

    Delete "$SMPROGRAMS\Sorvadine\Sorvadine.lnk"
    Delete "$SMPROGRAMS\Sorvadine\Uninstall Sorvadine.lnk"
    RMDir "$SMPROGRAMS\Sorvadine"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
