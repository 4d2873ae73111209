; Installer of the Windows edition, built on Linux with makensis:
;   makensis -DEXE=<quelvar.exe> -DDOCS=<docs folder> -DOUTFILE=<setup.exe> quelvar.nsi
; The program writes its daily log beside the executable, so it is installed
; in a folder of its own, not under Program Files; the installer gives that
; folder the permissions Program Files would have had (see ProtegePasta).

Unicode true
!ifndef EXE
  !error "EXE (path of quelvar.exe) not given"
!endif
!ifndef DOCS
  !error "DOCS (folder of the documentation) not given"
!endif
!ifndef OUTFILE
  !define OUTFILE "quelvar-setup.exe"
!endif
!ifndef VERSION
  !define VERSION "0.0.0"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelvar"
; Where the installed folder is recorded, so that `quelvar.exe` started
; from an administrator's prompt without --dir finds the service's settings
; (host/settings/SettingsFolder). Written in the 32-bit view, as the program reads it.
!define FOLDER_KEY "Software\Quelvar"
; The event source of the service and the window in the Application log;
; quelvar.exe carries its message table (health/windows/EventMessages.mc).
!define EVENTLOG_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\Quelvar"

Name "Comunicação Quelvar ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\Quelvar"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The service runs quelvar.exe as LocalSystem, and SISTEMA.INI holds the
; database login: a folder under C:\ inherits write access for every
; authenticated user, who could then replace the program. Only administrators
; and SYSTEM may change the folder and what is in it; other users may read and
; run. Done before anything is written into it. Well-known SIDs, so that a
; Windows in another language (Administradores, Usuários) matches as well.
; A folder an ordinary user created beforehand is taken from them: its owner
; becomes the administrators, and what it holds loses any permission of its
; own and inherits the folder's.
Function ProtegePasta
  CreateDirectory "$INSTDIR"
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /setowner *S-1-5-32-544 /T /C /Q'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /reset /T /C /Q'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /Q'
  Pop $0
  StrCmp $0 0 protegida
    MessageBox MB_ICONSTOP "Não foi possível restringir as permissões de $INSTDIR (icacls: $0). Nada foi instalado." /SD IDOK
    Abort
  protegida:
FunctionEnd

Section "Quelvar" SecPrograma
  SectionIn RO
  Call ProtegePasta
  ; A running service holds quelvar.exe open: an upgrade stops it first and
  ; starts it again at the end (section SecServico).
  IfFileExists "$INSTDIR\quelvar.exe" 0 +2
    ExecWait '"$INSTDIR\quelvar.exe" service uninstall'
  StrCpy $R9 0
  IfFileExists "$INSTDIR\SISTEMA.INI" 0 +2
    StrCpy $R9 1
  SetOutPath "$INSTDIR"
  File "/oname=quelvar.exe" "${EXE}"
  ; The example is installed as the settings only where none exist yet: an
  ; upgrade keeps the administrator's SISTEMA.INI.
  File "/oname=SISTEMA.INI.exemplo" "SISTEMA.INI.exemplo"
  IfFileExists "$INSTDIR\SISTEMA.INI" +2 0
    CopyFiles /SILENT "$INSTDIR\SISTEMA.INI.exemplo" "$INSTDIR\SISTEMA.INI"
  SetOutPath "$INSTDIR\docs"
  File "${DOCS}\*.md"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\desinstalar.exe"
  ; Apps & Features (Programs and Features) lists it for every user.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Comunicação Quelvar"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Comunicação Quelvar"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quelvar.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKLM "${FOLDER_KEY}" "Pasta" "$INSTDIR"
  ; Error, warning and information (EVENTLOG_*_TYPE).
  WriteRegExpandStr HKLM "${EVENTLOG_KEY}" "EventMessageFile" "$INSTDIR\quelvar.exe"
  WriteRegDWORD HKLM "${EVENTLOG_KEY}" "TypesSupported" 7
  ; The status page (portastatus) needs no URL reservation for the service:
  ; it runs as LocalSystem, which may register any URL with the system's
  ; HTTP service. See docs/windows.md for the window of an ordinary user.
SectionEnd

; Runs at boot without a logged-on user. Registered with automatic start; it
; starts at once only on an upgrade of a site whose SISTEMA.INI existed, as a
; fresh one needs the administrator's settings first.
Section "Serviço do Windows (sem usuário conectado)" SecServico
  ExecWait '"$INSTDIR\quelvar.exe" service install --dir "$INSTDIR"' $0
  StrCmp $0 0 +3
    DetailPrint "Falha ao registrar o serviço (código $0)"
    Goto fim
  StrCmp $R9 1 0 fim
    ExecWait '"$SYSDIR\sc.exe" start Quelvar'
  fim:
SectionEnd

; For sites that keep a user logged on and want the window.
Section /o "Atalho no menu Iniciar (modo janela)" SecAtalho
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\Comunicação Quelvar.lnk" "$INSTDIR\quelvar.exe"
SectionEnd

Section "Uninstall"
  ; SISTEMA.INI and the log files are the administrator's: they stay.
  ExecWait '"$INSTDIR\quelvar.exe" service uninstall'
  Delete "$INSTDIR\quelvar.exe"
  Delete "$INSTDIR\SISTEMA.INI.exemplo"
  RMDir /r "$INSTDIR\docs"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Comunicação Quelvar.lnk"
  ; Shortcuts of earlier versions went to the installing user's menu.
  SetShellVarContext current
  Delete "$SMPROGRAMS\Comunicação Quelvar.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${FOLDER_KEY}"
  DeleteRegKey HKLM "${EVENTLOG_KEY}"
  Delete "$INSTDIR\desinstalar.exe"
  RMDir "$INSTDIR"
SectionEnd
