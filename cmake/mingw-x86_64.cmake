# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix:
# the POSIX thread model, which std::thread needs). Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TRIVALO_MINGW x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-spolecne.cmake)
# The tests and test discovery run the built programs under 64-bit Wine.
find_program(TRIVALO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TRIVALO_WINE64 NAMES wine64 wine)
if(TRIVALO_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TRIVALO_WINE64})
endif()
