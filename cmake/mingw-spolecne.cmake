# What both MinGW-w64 toolchains share; TRIVALO_MINGW names the target triple.
set(CMAKE_C_COMPILER ${TRIVALO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRIVALO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TRIVALO_MINGW}-windres)
# Libraries and packages come from MinGW-w64's own tree and from CMAKE_PREFIX_PATH (the
# Qt for MinGW-w64 of tools/qt-mingw.sh), never from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${TRIVALO_MINGW} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
