; Installer of the Windows edition, built on Linux with makensis:
;   makensis -DEXE=<quelvar.exe> -DDOCS=<docs folder> -DOUTFILE=<setup.exe> quelvar.nsi
; The program writes its daily log beside the executable, so it is installed
; in a folder its users can write to, not under Program Files.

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

Name "Comunicação Quelvar ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\Quelvar"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Quelvar"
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
  CreateShortcut "$SMPROGRAMS\Comunicação Quelvar.lnk" "$INSTDIR\quelvar.exe"
SectionEnd

Section "Uninstall"
  ; SISTEMA.INI and the log files are the administrator's: they stay.
  Delete "$INSTDIR\quelvar.exe"
  Delete "$INSTDIR\SISTEMA.INI.exemplo"
  RMDir /r "$INSTDIR\docs"
  Delete "$SMPROGRAMS\Comunicação Quelvar.lnk"
  Delete "$INSTDIR\desinstalar.exe"
  RMDir "$INSTDIR"
SectionEnd
