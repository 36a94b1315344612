; The client's resource package: brings the skins and pages of a release (the program
; folder's Resource\) into an installed client's folder while the client keeps running.
;
; Built by makensis with these definitions (installer/CMakeLists.txt passes them):
;   VERSION      four numbers, the release's version
;   PROGRAM_DIR  the program folder whose Resource\ it carries
;   OUTFILE      the package to write
;   ICON         the client's icon
;
; It asks nothing and shows nothing. Two uses:
; - Started by the client as the updater of a resource-only update, "PACKAGE /exe=NAME
;   [/ver=VERSION]" (values unquoted): it updates Resource\, records /ver= as the installed
;   version and deletes the package file, so that the client's next start forgets the
;   record. The client is not asked to end.
; - Run with /S by the client's installer as the updater of a release that has a main
;   program too: it updates Resource\ only; the installer records the version and deletes
;   the package.
;
; Exit codes: 0 done, 4 no installed client found or the resources could not be put in
; place (the previous ones stay).

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
SilentInstall silent

!ifndef VERSION | PROGRAM_DIR | OUTFILE | ICON
  !error "define VERSION, PROGRAM_DIR, OUTFILE and ICON"
!endif

!include "Shared.nsh"
!include LogicLib.nsh
!include FileFunc.nsh

Name "${TITLE}"
OutFile "${OUTFILE}"
Icon "${ICON}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${TITLE} 资源更新包"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}. 保留所有权利。"

Var Updater          ; 1 when started by the client as the updater
Var UpdateVersion    ; /ver=
Var OwnPackage       ; the recorded package file this copy runs for, or empty

Function .onInit
  StrCpy $Updater 0
  ${GetParameters} $R0
  StrCpy $R1 "/ver="
  Call SwitchValue
  StrCpy $UpdateVersion $R2
  ${IfNot} ${Errors}
    StrCpy $Updater 1
  ${EndIf}
  StrCpy $R1 "/exe="
  Call SwitchValue
  ${IfNot} ${Errors}
    StrCpy $Updater 1
  ${EndIf}
  !insertmacro TakeOverFromPackage
  ${If} $OwnPackage == ""
  ${AndIf} $Updater == 1
    !insertmacro HandOverToCopy
  ${EndIf}
FunctionEnd

Section "-Resources"
  ; Where the client's installer put it.
  ClearErrors
  ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} ${Errors}
  ${OrIf} $INSTDIR == ""
  ${OrIfNot} ${FileExists} "$INSTDIR\${CLIENT_EXE}"
    SetErrorLevel ${EXIT_FAILED}
    Abort
  ${EndIf}

  ; The new resources are unpacked beside the old ones and swapped in whole; a run that was
  ; cut off earlier left only a staging folder or a backup, which go first.
  ${If} ${FileExists} "$INSTDIR\Resource.old\*.*"
  ${AndIfNot} ${FileExists} "$INSTDIR\Resource\*.*"
    Rename "$INSTDIR\Resource.old" "$INSTDIR\Resource"
  ${EndIf}
  RMDir /r "$INSTDIR\Resource.old"
  RMDir /r "$INSTDIR\Resource.new"
  SetOverwrite on
  SetOutPath "$INSTDIR\Resource.new"
  ClearErrors
  File /r "${PROGRAM_DIR}/Resource"
  SetOutPath "$INSTDIR"
  ${If} ${Errors}
    RMDir /r "$INSTDIR\Resource.new"
    SetErrorLevel ${EXIT_FAILED}
    Abort
  ${EndIf}

  ClearErrors
  Rename "$INSTDIR\Resource" "$INSTDIR\Resource.old"
  ${If} ${Errors}
    ; A file of the old resources is held open: the new files go over the old ones, and
    ; one that is held keeps its old content until the next update.
    ClearErrors
    CopyFiles /SILENT "$INSTDIR\Resource.new\Resource\*.*" "$INSTDIR\Resource"
  ${Else}
    Rename "$INSTDIR\Resource.new\Resource" "$INSTDIR\Resource"
    ${If} ${Errors}
      Rename "$INSTDIR\Resource.old" "$INSTDIR\Resource"
      RMDir /r "$INSTDIR\Resource.new"
      SetErrorLevel ${EXIT_FAILED}
      Abort
    ${EndIf}
  ${EndIf}
  RMDir /r "$INSTDIR\Resource.new"
  RMDir /r "$INSTDIR\Resource.old"

  ${If} $Updater == 1
    ; The version the client reports; it reads at most 15 characters.
    ${If} $UpdateVersion != ""
      StrCpy $0 $UpdateVersion 15
      WriteRegStr HKCU "${PRODUCT_KEY}" "VersionInfo" $0
    ${EndIf}
    ${If} $OwnPackage != ""
      !insertmacro DeleteOwnPackage "resource.exe"
    ${Else}
      ; No copy could be made: the record goes now, the file at the next restart.
      DeleteRegKey HKCU "${SETUP_KEY}\resource.exe"
      Delete /REBOOTOK $EXEPATH
      SetRebootFlag false
    ${EndIf}
  ${EndIf}
SectionEnd
