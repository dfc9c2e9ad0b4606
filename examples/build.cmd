@echo off
rem build.cmd - builds the textmode driver set of an unattended Windows
rem installation and fills in its answer file, with Prowl32.exe.
rem
rem   build.cmd MEDIA [ANSWERFILE [WINDOWS]]
rem
rem MEDIA       the folder of the installation files that holds $OEM$; the
rem             drivers are in MEDIA\$OEM$\$1\Drivers, one folder per
rem             driver, or, when that folder is missing, in
rem             MEDIA\$OEM$\Drivers. Setup copies $OEM$\$1 to the system
rem             drive, so only there do Plug and Play drivers reach it.
rem ANSWERFILE  the answer file to fill in; default MEDIA\I386\WINNT.SIF.
rem             It is created when it is missing.
rem WINDOWS     the target Windows version for Prowl32.exe /W: (0 Windows
rem             2000 Server, 1 Windows 2003 Server, 2 Windows 2000
rem             Professional, 3 Windows XP); default 0.
rem
rem Prowl32.exe scans every driver that has no DrvInfo.ini yet, rebuilds
rem MEDIA\$OEM$\textmode and updates [MassStorageDrivers], [OEMBootFiles]
rem and OemPreinstall in [Unattended] of the answer file, and for drivers in
rem $OEM$\$1\Drivers also OemPnPDriversPath. This file looks
rem for Prowl32.exe in the folder above its own (the toolkit's folder); set
rem PROWL32 to use another one.
rem
rem Exit code: 0 when everything is ready; otherwise Prowl32.exe's exit
rem code, or 9 when this file was started the wrong way.

setlocal EnableExtensions DisableDelayedExpansion

if "%~1"=="" goto usage
set "MEDIA=%~f1"
if "%~2"=="" (set "ANSWER=%MEDIA%\I386\WINNT.SIF") else (set "ANSWER=%~f2")
if "%~3"=="" (set "WINDOWS=0") else (set "WINDOWS=%~3")
if not defined PROWL32 set "PROWL32=%~dp0..\Prowl32.exe"

if not exist "%PROWL32%" goto noprogram
set "DRIVERS=%MEDIA%\$OEM$\$1\Drivers"
if not exist "%DRIVERS%\" set "DRIVERS=%MEDIA%\$OEM$\Drivers"
if not exist "%DRIVERS%\" goto nodrivers
for %%F in ("%ANSWER%") do if not exist "%%~dpF" goto noanswerdir

echo Building the textmode drivers of "%MEDIA%"
"%PROWL32%" "%DRIVERS%" "/W:%WINDOWS%" "/A:%ANSWER%"
set "RESULT=%ERRORLEVEL%"
if not "%RESULT%"=="0" goto failed

if not exist "%MEDIA%\$OEM$\textmode\TxtSetup.oem" echo No textmode driver in "%DRIVERS%": the answer file names none.
echo Ready: "%MEDIA%\$OEM$\textmode" and "%ANSWER%"
endlocal & exit /b 0

:failed
echo build.cmd: Prowl32.exe ended with exit code %RESULT%; see its messages above. 1>&2
endlocal & exit /b %RESULT%

:usage
echo usage: build.cmd MEDIA [ANSWERFILE [WINDOWS]] 1>&2
endlocal & exit /b 9

:noprogram
echo build.cmd: Prowl32.exe not found: "%PROWL32%" 1>&2
endlocal & exit /b 9

:nodrivers
echo build.cmd: no driver folder "%MEDIA%\$OEM$\$1\Drivers" or "%MEDIA%\$OEM$\Drivers" 1>&2
endlocal & exit /b 9

:noanswerdir
echo build.cmd: the folder of the answer file does not exist: "%ANSWER%" 1>&2
endlocal & exit /b 9
