@echo off
rem Trivalo on the simulated cards: the simulated driver library of this folder named
rem explicitly, never found by the library search. ZORVA_SIM_CONFIG may name a
rem configuration of your own.
"%~dp0..\trivalo.exe" --knihovna "%~dp0zorva_ox952.dll" %*
