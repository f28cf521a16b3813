@echo off
rem Trivalo on the simulated cards: the simulated driver library of this folder named
rem explicitly, never found by the library search. ZORVA_SIM_CONFIG may name a
rem configuration of your own. Without arguments the window (trivalo.exe, this console
rem is free at once); with a command the console program (trivalo-cli.exe), whose output,
rem exit status and Ctrl+C are this console's.
if "%~1"=="" (
  start "" "%~dp0..\trivalo.exe" --knihovna "%~dp0zorva_ox952.dll"
) else (
  "%~dp0..\trivalo-cli.exe" --knihovna "%~dp0zorva_ox952.dll" %*
)
