; What the client's installer and its resource package share: the product's names and
; registry keys, and how an updater reads its switches.

!define PRODUCT "Pelbo-Tamrix"
!define TITLE "Pelbo-Tamrix客户端"
!define PUBLISHER "Orvex"
!define CLIENT_EXE "Pelbo-Tamrix.exe"
!define UNINSTALLER "uninst.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelbo-Tamrix"
!define PRODUCT_KEY "Software\Orvex\Zereru"
!define OTHER_KEY "Software\Orvex\Zereru\Config\Other"
!define SETUP_KEY "Software\Orvex\Zereru\SetupInfo"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define CLIENT_MUTEX "{E02D94D6-E89C-4d9f-9C96-B592093948A1}"
; The client runs its exit sequence on this message to its main window.
!define WM_CLIENT_EXIT 2029
; How long a running client gets to end, in steps of 200 ms.
!define CLIENT_EXIT_STEPS 50
; The version the client sends to the update service is its file version and this suffix;
; the installer records the same text.
!define VERSION_SUFFIX ".Zereru"

; Hands the recorded package's path to the copy of it that does the work.
!define PACKAGE_VARIABLE "PELBO_SETUP_PACKAGE"

!define EXIT_CLIENT_RUNNING 3
!define EXIT_FAILED 4

!include LogicLib.nsh

; The value of an updater switch in the parameters: the text after it up to the next of the
; four switches (" /exe=", " /dep=", " /res=", " /ver=") or the end. Values are not quoted
; and may hold spaces, quotes and apostrophes, as paths do.
; In: $R0 parameters, $R1 switch. Out: $R2 the value, the error flag set when it is absent.
Function SwitchValue
  Push $3
  Push $4
  Push $5
  Push $6
  StrLen $3 $R0
  StrLen $4 $R1
  StrCpy $5 0
  StrCpy $R2 ""
  ClearErrors
  ${Do}
    ${If} $5 >= $3
      SetErrors
      ${Break}
    ${EndIf}
    StrCpy $6 $R0 $4 $5
    ${If} $6 S== $R1
      IntOp $6 $5 - 1
      StrCpy $6 $R0 1 $6
      ${If} $5 == 0
      ${OrIf} $6 == " "
        IntOp $5 $5 + $4
        StrCpy $6 $5
        ${Do}
          ${If} $6 >= $3
            ${Break}
          ${EndIf}
          StrCpy $R2 $R0 6 $6
          ${If} $R2 S== " /exe="
          ${OrIf} $R2 S== " /dep="
          ${OrIf} $R2 S== " /res="
          ${OrIf} $R2 S== " /ver="
            ${Break}
          ${EndIf}
          IntOp $6 $6 + 1
        ${Loop}
        IntOp $6 $6 - $5
        StrCpy $R2 $R0 $6 $5
        ${Break}
      ${EndIf}
    ${EndIf}
    IntOp $5 $5 + 1
  ${Loop}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
FunctionEnd

; A running program cannot delete its own file, and a recorded package file must go once
; the update is done: the package runs as a copy in the temporary folder, which learns the
; package's path from the environment and deletes that file when it is done.
; Both scripts declare `Var OwnPackage`.

; In .onInit of the copy: $OwnPackage is the package it runs for (empty in the package
; itself), and the copy's own file goes at the next restart.
!macro TakeOverFromPackage
  ReadEnvStr $OwnPackage "${PACKAGE_VARIABLE}"
  ${If} $OwnPackage != ""
  ${AndIfNot} ${FileExists} $OwnPackage
    StrCpy $OwnPackage ""
  ${EndIf}
  ${If} $OwnPackage != ""
    System::Call 'kernel32::SetEnvironmentVariableW(w "${PACKAGE_VARIABLE}", p 0)'
    Delete /REBOOTOK $EXEPATH
    SetRebootFlag false
  ${EndIf}
!macroend

; In .onInit of the package: starts the copy with the same parameters ($R0) and ends; when
; no copy can be made, the package goes on itself.
!macro HandOverToCopy
  GetTempFileName $2
  Delete $2
  StrCpy $2 "$2.exe"
  ClearErrors
  CopyFiles /SILENT $EXEPATH $2
  ${IfNot} ${Errors}
  ${AndIf} ${FileExists} $2
    System::Call 'kernel32::SetEnvironmentVariableW(w "${PACKAGE_VARIABLE}", w "$EXEPATH")'
    Exec '"$2" $R0'
    SetErrorLevel 0
    Quit
  ${EndIf}
!macroend

; At the end of the copy's work: deletes the package file (its process ends as soon as it
; has started the copy); when it cannot go, the client's record of it goes instead.
!macro DeleteOwnPackage name
  StrCpy $1 0
  ${Do}
    ClearErrors
    Delete $OwnPackage
    ${IfNot} ${FileExists} $OwnPackage
    ${OrIf} $1 >= 50
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    Sleep 100
  ${Loop}
  ${If} ${FileExists} $OwnPackage
    DeleteRegKey HKCU "${SETUP_KEY}\${name}"
    Delete /REBOOTOK $OwnPackage
    SetRebootFlag false
  ${EndIf}
!macroend
