; The client's installer, its uninstaller, and the updater that the client starts to apply
; a downloaded update.
;
; Built by makensis with these definitions (installer/CMakeLists.txt passes them):
;   VERSION      four numbers, the client's file version
;   PROGRAM_DIR  the program folder the build assembled
;   OUTFILE      the installer to write
;   ICON         the client's icon
;
; Plain use: pages in Simplified Chinese, /S for silent, /D=FOLDER for the folder.
; Updater use: started by the client as "PACKAGE [/exe=NAME] [/dep=PATH] [/res=PATH]
; [/ver=VERSION]", values unquoted (a value runs up to the next " /"). It asks nothing,
; shows its progress, installs itself into the installed folder, runs the other packages
; silently (/S) in that order, records /ver= as the installed version, deletes the package
; files and starts the client again.
;
; Exit codes: 0 done, 1 cancelled by the user, 2 aborted, 3 the client did not end (nothing
; was changed), 4 the installation failed and the previous state was put back.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifndef VERSION | PROGRAM_DIR | OUTFILE | ICON
  !error "define VERSION, PROGRAM_DIR, OUTFILE and ICON"
!endif

!include "Shared.nsh"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

Name "${TITLE}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES32\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${TITLE} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${TITLE} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}. 保留所有权利。"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

Var Updater          ; 1 when started by the client to apply an update
Var UpdateVersion    ; /ver=
Var DepPackage       ; /dep=
Var ResPackage       ; /res=
Var Upgrade          ; 1 when a version is installed in the folder already
Var SwapState        ; 0 nothing changed, 1 the old folder is the backup, 2 new folder in place
Var OwnPackage       ; the recorded package file this copy runs for, or empty
Var ClientWasRunning
Var ClientWasHidden

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenUpdating
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenUpdating
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenUpdating
!define MUI_FINISHPAGE_RUN "$INSTDIR\${CLIENT_EXE}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

LangString MsgClientRunning ${LANG_SIMPCHINESE} "${TITLE}正在运行，无法结束它。$\r$\n请退出${TITLE}后再试。没有做任何更改。"
LangString MsgInstallFailed ${LANG_SIMPCHINESE} "安装没有完成：$0$\r$\n原来的版本保持不变。"
LangString MsgCopyFailed ${LANG_SIMPCHINESE} "无法复制程序文件"
LangString MsgInUse ${LANG_SIMPCHINESE} "原来的程序文件正在使用中"
LangString MsgSwapFailed ${LANG_SIMPCHINESE} "无法放入新的程序文件"
LangString MsgRegisterFailed ${LANG_SIMPCHINESE} "无法注册组件"
LangString DetailEndingClient ${LANG_SIMPCHINESE} "正在结束正在运行的${TITLE}..."
LangString DetailRestoring ${LANG_SIMPCHINESE} "正在恢复原来的版本..."
LangString DetailPackage ${LANG_SIMPCHINESE} "正在安装更新包："
LangString SecDataName ${LANG_SIMPCHINESE} "删除用户设置和数据"
LangString SecDataDesc ${LANG_SIMPCHINESE} "同时删除设置、Cookie和节目预约（默认保留）"
LangString SecProgramName ${LANG_SIMPCHINESE} "程序文件"

; --- Shared by the installer and the uninstaller ---------------------------------------

; Asks a running client to end through its own exit sequence and waits for it, bounded.
; Result on the stack: 1 when no client runs (any more), 0 when it is still running.
; Sets $ClientWasRunning and, when its main window was hidden (in the tray), $ClientWasHidden.
!macro EndRunningClient prefix
Function ${prefix}EndRunningClient
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $ClientWasRunning 0
  StrCpy $ClientWasHidden 0
  StrCpy $2 0
  StrCpy $3 "${CLIENT_MUTEX}"
  ${Do}
    ; Running: its main window, its single-instance mutex, or its program file still in use
    ; (a process that released both may still be on its way out).
    FindWindow $0 "#32770" "${TITLE}"
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w r3) p .r1'
    ${If} $1 P<> 0
      System::Call 'kernel32::CloseHandle(p r1)'
    ${ElseIf} ${FileExists} "$INSTDIR\${CLIENT_EXE}"
      ClearErrors
      FileOpen $1 "$INSTDIR\${CLIENT_EXE}" a
      ${If} ${Errors}
        StrCpy $1 1
      ${Else}
        FileClose $1
        StrCpy $1 0
      ${EndIf}
    ${EndIf}
    ${If} $0 == 0
    ${AndIf} $1 P= 0
      ${Break}
    ${EndIf}
    ${If} $ClientWasRunning == 0
      StrCpy $ClientWasRunning 1
      DetailPrint "$(DetailEndingClient)"
      ${If} $0 <> 0
        System::Call 'user32::IsWindowVisible(p r0) i .r1'
        ${If} $1 == 0
          StrCpy $ClientWasHidden 1
        ${EndIf}
      ${EndIf}
    ${EndIf}
    ${If} $0 <> 0
      System::Call 'user32::PostMessageW(p r0, i ${WM_CLIENT_EXIT}, p 0, p 0)'
    ${EndIf}
    IntOp $2 $2 + 1
    ${If} $2 > ${CLIENT_EXIT_STEPS}
      ${Break}
    ${EndIf}
    Sleep 200
  ${Loop}
  ${If} $2 > ${CLIENT_EXIT_STEPS}
    StrCpy $0 0
  ${Else}
    StrCpy $0 1
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro EndRunningClient ""
!insertmacro EndRunningClient "un."

!macro RegisterModules folder
  ClearErrors
  RegDLL "${folder}\TamriPlayer.ocx"
  RegDLL "${folder}\Quenz_Tamri.dll"
  RegDLL "${folder}\d3dx9_30.dll"
!macroend

!macro UnregisterModules folder
  UnRegDLL "${folder}\TamriPlayer.ocx"
  UnRegDLL "${folder}\Quenz_Tamri.dll"
  UnRegDLL "${folder}\d3dx9_30.dll"
!macroend

; The program's own files only: a folder shared with other files keeps those.
!macro DeleteProgramFiles folder
  Delete "${folder}\${CLIENT_EXE}"
  Delete "${folder}\TamriPlayer.ocx"
  Delete "${folder}\Quenz_Tamri.dll"
  Delete "${folder}\d3dx9_30.dll"
  Delete "${folder}\VEZiz.dll"
  RMDir /r "${folder}\Resource"
  RMDir /r "${folder}\Resource.new"
  RMDir /r "${folder}\Resource.old"
  Delete "${folder}\${UNINSTALLER}"
  RMDir "${folder}"
!macroend

; --- Installer --------------------------------------------------------------------------

Function .onInit
  StrCpy $Updater 0
  StrCpy $SwapState 0
  ${GetParameters} $R0
  StrCpy $R1 "/ver="
  Call SwitchValue
  StrCpy $UpdateVersion $R2
  ${IfNot} ${Errors}
    StrCpy $Updater 1
  ${EndIf}
  StrCpy $R1 "/dep="
  Call SwitchValue
  StrCpy $DepPackage $R2
  ${IfNot} ${Errors}
    StrCpy $Updater 1
  ${EndIf}
  StrCpy $R1 "/res="
  Call SwitchValue
  StrCpy $ResPackage $R2
  ${IfNot} ${Errors}
    StrCpy $Updater 1
  ${EndIf}
  StrCpy $R1 "/exe="
  Call SwitchValue
  ${IfNot} ${Errors}
    StrCpy $Updater 1
  ${EndIf}
  ${If} $Updater == 1
    ; The user accepted the offer in the client: progress only, and it closes itself.
    SetAutoClose true
  ${EndIf}

  ; The recorded package runs as a copy of itself (Shared.nsh says why).
  !insertmacro TakeOverFromPackage
  ${If} $OwnPackage != ""
    Return
  ${EndIf}
  StrCpy $0 $EXEPATH
  Call IsRecordedPackage
  Pop $1
  ${If} $Updater == 1
  ${OrIf} $1 == 1
    !insertmacro HandOverToCopy
  ${EndIf}
FunctionEnd

Function SkipWhenUpdating
  ${If} $Updater == 1
    Abort
  ${EndIf}
FunctionEnd

; An earlier run that ended between taking the old folder away and finishing left the old
; folder as "<folder>.old": put it back before anything else happens.
Function RecoverInterruptedRun
  ${If} ${FileExists} "$INSTDIR.old\${CLIENT_EXE}"
    DetailPrint "$(DetailRestoring)"
    RMDir /r "$INSTDIR"
    Rename "$INSTDIR.old" "$INSTDIR"
    !insertmacro RegisterModules "$INSTDIR"
  ${EndIf}
  RMDir /r "$INSTDIR.old"
  RMDir /r "$INSTDIR.new"
FunctionEnd

; Undoes what the section did so far, per $SwapState, and ends with exit code 4; $0 says why.
Function FailInstall
  ${If} $SwapState == 2
    DetailPrint "$(DetailRestoring)"
    !insertmacro UnregisterModules "$INSTDIR"
    !insertmacro DeleteProgramFiles "$INSTDIR"
    ${If} $Upgrade == 1
      Rename "$INSTDIR.old" "$INSTDIR"
      !insertmacro RegisterModules "$INSTDIR"
    ${EndIf}
  ${ElseIf} $SwapState == 1
    Rename "$INSTDIR.old" "$INSTDIR"
  ${EndIf}
  RMDir /r "$INSTDIR.new"
  StrCpy $SwapState 0
  MessageBox MB_ICONSTOP "$(MsgInstallFailed)" /SD IDOK
  SetErrorLevel ${EXIT_FAILED}
  Abort
FunctionEnd

Section "-Install"
  SetShellVarContext all
  Call EndRunningClient
  Pop $0
  ${If} $0 != 1
    MessageBox MB_ICONSTOP "$(MsgClientRunning)" /SD IDOK
    SetErrorLevel ${EXIT_CLIENT_RUNNING}
    Abort
  ${EndIf}

  Call RecoverInterruptedRun
  StrCpy $Upgrade 0
  ${If} ${FileExists} "$INSTDIR\${CLIENT_EXE}"
    StrCpy $Upgrade 1
  ${EndIf}

  ; The new version goes into a staging folder beside the installed one; the installed
  ; folder is only touched once the new one is complete.
  SetOverwrite on
  SetOutPath "$INSTDIR.new"
  ClearErrors
  File "${PROGRAM_DIR}/${CLIENT_EXE}"
  File "${PROGRAM_DIR}/TamriPlayer.ocx"
  File "${PROGRAM_DIR}/Quenz_Tamri.dll"
  File "${PROGRAM_DIR}/d3dx9_30.dll"
  File "${PROGRAM_DIR}/VEZiz.dll"
  File /r "${PROGRAM_DIR}/Resource"
  WriteUninstaller "$INSTDIR.new\${UNINSTALLER}"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$INSTDIR.new\${CLIENT_EXE}"
  ${OrIfNot} ${FileExists} "$INSTDIR.new\${UNINSTALLER}"
    StrCpy $0 "$(MsgCopyFailed)"
    Call FailInstall
  ${EndIf}
  SetOutPath "$TEMP"

  ${If} $Upgrade == 1
    ClearErrors
    Rename "$INSTDIR" "$INSTDIR.old"
    ${If} ${Errors}
      StrCpy $0 "$(MsgInUse)"
      Call FailInstall
    ${EndIf}
    StrCpy $SwapState 1
  ${Else}
    ; A fresh installation into a folder that exists: an empty one makes way, one with
    ; other files in it keeps them and gets the program's files beside them.
    RMDir "$INSTDIR"
  ${EndIf}
  ClearErrors
  ${If} ${FileExists} "$INSTDIR\*.*"
    StrCpy $SwapState 2
    CopyFiles /SILENT "$INSTDIR.new\*.*" "$INSTDIR"
    RMDir /r "$INSTDIR.new"
  ${Else}
    Rename "$INSTDIR.new" "$INSTDIR"
  ${EndIf}
  ${If} ${Errors}
    StrCpy $0 "$(MsgSwapFailed)"
    Call FailInstall
  ${EndIf}
  StrCpy $SwapState 2

  !insertmacro RegisterModules "$INSTDIR"
  ${If} ${Errors}
    StrCpy $0 "$(MsgRegisterFailed)"
    Call FailInstall
  ${EndIf}

  ; From here on nothing fails: record the installation.
  CreateDirectory "$SMPROGRAMS\${TITLE}"
  CreateShortcut "$SMPROGRAMS\${TITLE}\${TITLE}.lnk" "$INSTDIR\${CLIENT_EXE}"
  CreateShortcut "$SMPROGRAMS\${TITLE}\卸载${TITLE}.lnk" "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$DESKTOP\${TITLE}.lnk" "$INSTDIR\${CLIENT_EXE}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${CLIENT_EXE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ; The version the client reports; the client reads at most 15 characters.
  ${If} $UpdateVersion != ""
    StrCpy $0 $UpdateVersion 15
  ${Else}
    StrCpy $0 "${VERSION}${VERSION_SUFFIX}" 15
  ${EndIf}
  WriteRegStr HKCU "${PRODUCT_KEY}" "VersionInfo" $0
  ; Presence flags the client consumes at its next start: the install report, and a full
  ; reload of the guide page after an upgrade.
  WriteRegDWORD HKCU "${OTHER_KEY}" "FirstRun" 1
  ${If} $Upgrade == 1
    WriteRegDWORD HKCU "${OTHER_KEY}" "ClearCache" 1
  ${EndIf}

  RMDir /r "$INSTDIR.old"
  StrCpy $SwapState 0

  ${If} $Updater == 1
    Call RunOtherPackages
  ${EndIf}
  Call ForgetOwnPackage
SectionEnd

; The library and resource packages the client handed over with this one, silently and in
; order; each package file goes once it has run, so that the client's next start forgets
; the record.
Function RunOtherPackages
  ${If} $DepPackage != ""
  ${AndIf} ${FileExists} $DepPackage
    DetailPrint "$(DetailPackage)$DepPackage"
    ExecWait '"$DepPackage" /S'
    Delete $DepPackage
  ${EndIf}
  ${If} $ResPackage != ""
  ${AndIf} ${FileExists} $ResPackage
    DetailPrint "$(DetailPackage)$ResPackage"
    ExecWait '"$ResPackage" /S'
    Delete $ResPackage
  ${EndIf}
FunctionEnd

; True (1 on the stack) when the client recorded this file as its downloaded main program:
; the updater use, or the forced-update prompt starting it. $0 names the file.
Function IsRecordedPackage
  Push $1
  Push $2
  ClearErrors
  ReadRegStr $1 HKCU "${SETUP_KEY}\main.exe" "Path"
  ${If} ${Errors}
  ${OrIf} $1 == ""
    StrCpy $1 0
  ${Else}
    GetFullPathName /SHORT $1 $1
    GetFullPathName /SHORT $2 $0
    ${If} $1 != ""
    ${AndIf} $1 == $2
      StrCpy $1 1
    ${Else}
      StrCpy $1 0
    ${EndIf}
  ${EndIf}
  Pop $2
  Exch $1
FunctionEnd

; The update is done: a mandatory mark on the recorded package goes, and so does the package
; file (the one the client recorded, or the one the updater ran as), so that the client's
; next start forgets the record. The file is the one this copy was started from; when this
; process is the package itself (no copy could be made), the record goes instead and the
; file at the next restart.
Function ForgetOwnPackage
  ${If} $OwnPackage != ""
    StrCpy $0 $OwnPackage
  ${Else}
    StrCpy $0 $EXEPATH
  ${EndIf}
  Call IsRecordedPackage
  Pop $1
  ${If} $1 == 1
    DeleteRegValue HKCU "${SETUP_KEY}\main.exe" "Force"
  ${ElseIf} $Updater != 1
    Return
  ${EndIf}
  ${If} $OwnPackage == ""
    ${If} $1 == 1
      DeleteRegKey HKCU "${SETUP_KEY}\main.exe"
    ${EndIf}
    Delete /REBOOTOK $EXEPATH
    SetRebootFlag false
    Return
  ${EndIf}
  !insertmacro DeleteOwnPackage "main.exe"
FunctionEnd

Function .onInstSuccess
  ${If} $Updater == 1
    Call StartClient
  ${EndIf}
FunctionEnd

Function .onInstFailed
  ; The updater brings back the client it ended, at the version that is still installed.
  ${If} $Updater == 1
  ${AndIf} ${FileExists} "$INSTDIR\${CLIENT_EXE}"
    Call StartClient
  ${EndIf}
FunctionEnd

Function StartClient
  ${If} $ClientWasHidden == 1
    Exec '"$INSTDIR\${CLIENT_EXE}" /start'
  ${Else}
    Exec '"$INSTDIR\${CLIENT_EXE}"'
  ${EndIf}
FunctionEnd

; --- Uninstaller ------------------------------------------------------------------------

Section "un.$(SecProgramName)" SecProgram
  SectionIn RO
  SetShellVarContext all
  Call un.EndRunningClient
  Pop $0
  ${If} $0 != 1
    MessageBox MB_ICONSTOP "$(MsgClientRunning)" /SD IDOK
    SetErrorLevel ${EXIT_CLIENT_RUNNING}
    Abort
  ${EndIf}

  !insertmacro UnregisterModules "$INSTDIR"
  !insertmacro DeleteProgramFiles "$INSTDIR"
  RMDir /r "$INSTDIR.old"
  RMDir /r "$INSTDIR.new"

  Delete "$DESKTOP\${TITLE}.lnk"
  RMDir /r "$SMPROGRAMS\${TITLE}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${RUN_KEY}" "Pelbo"
  ; What the installer and the update client recorded for the program, not the user's.
  DeleteRegValue HKCU "${PRODUCT_KEY}" "VersionInfo"
  DeleteRegValue HKCU "${OTHER_KEY}" "FirstRun"
  DeleteRegValue HKCU "${OTHER_KEY}" "ClearCache"
  DeleteRegKey HKCU "${SETUP_KEY}"
  DeleteRegKey HKCU "${PRODUCT_KEY}\Upd"
  SetShellVarContext current
  RMDir /r "$TEMP\${CLIENT_EXE}"
SectionEnd

Section /o "un.$(SecDataName)" SecData
  DeleteRegKey HKCU "${PRODUCT_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Orvex"
  SetShellVarContext current
  RMDir /r "$APPDATA\Pelbo"
  SetShellVarContext all
  RMDir /r "$APPDATA\Pelbo"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecData} "$(SecDataDesc)"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
  ; /REMOVEDATA: the switch for the box that removes the user's settings and data.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVEDATA" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecData}
  ${EndIf}
FunctionEnd
