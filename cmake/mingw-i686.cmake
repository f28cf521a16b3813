# Cross build for 32-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-i686-posix).
# The driver interface is __stdcall there. Built, not run: no 32-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TRIVALO_MINGW i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-spolecne.cmake)
