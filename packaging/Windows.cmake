# What a Windows build installs (`cmake --install`, which tools/package.sh makes the zip
# and the installer of): the window program (trivalo.exe) and its console twin for the
# commands (trivalo-cli.exe) beside the Qt and MinGW run-time DLLs they load, Qt's Windows
# platform plugin and style, the Czech translation of Qt's own texts, trivalo-stdcall.exe;
# the simulated driver library in simulator\ with its firmware image tool and a .cmd that
# starts the program on it; the user guide and the README in doc\, the licence texts of
# what is shipped in licence\. The installer's launcher (trivalo-start.exe) is not in here:
# tools/instalator.sh puts it in beside the two widths.
# The DLLs are found by CMake from the programs' and the plugins' imports (objdump of
# the MinGW-w64 binutils), not from a list kept by hand.
set(CMAKE_INSTALL_BINDIR .)
set(TRIVALO_MINGW_OBJDUMP ${TRIVALO_MINGW}-objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${TRIVALO_MINGW_OBJDUMP})

# Where the imported DLLs are looked for: Qt's bin folder, then MinGW-w64's run time
# (the C++ and thread libraries Qt was built with).
get_target_property(TRIVALO_QTCORE_DLL Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT TRIVALO_QTCORE_DLL)
  get_target_property(TRIVALO_QTCORE_DLL Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(TRIVALO_QT_BIN ${TRIVALO_QTCORE_DLL} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE TRIVALO_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(TRIVALO_GCC_BIN ${TRIVALO_LIBSTDCXX} DIRECTORY)
# The imports name DLLs in lower case ("qt6core.dll"), which a case-sensitive file system
# does not find as Qt6Core.dll: Qt's DLLs are linked (or copied) under lower-case names
# into a folder of the build, which is searched first. Windows finds them either way.
set(TRIVALO_DLL_MALA ${CMAKE_CURRENT_BINARY_DIR}/dll-mala-pismena)
file(MAKE_DIRECTORY ${TRIVALO_DLL_MALA})
file(GLOB TRIVALO_QT_DLL ${TRIVALO_QT_BIN}/*.dll)
foreach(dll ${TRIVALO_QT_DLL})
  get_filename_component(jmeno ${dll} NAME)
  string(TOLOWER ${jmeno} jmeno)
  file(CREATE_LINK ${dll} ${TRIVALO_DLL_MALA}/${jmeno} COPY_ON_ERROR)
endforeach()
set(TRIVALO_DLL_SLOZKY ${TRIVALO_DLL_MALA} ${TRIVALO_QT_BIN} ${TRIVALO_GCC_BIN} /usr/${TRIVALO_MINGW}/lib
    /usr/${TRIVALO_MINGW}/bin)

install(TARGETS trivalo trivalo-cli trivalo-stdcall RUNTIME_DEPENDENCY_SET trivalo_dll RUNTIME DESTINATION .)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin RUNTIME_DEPENDENCY_SET trivalo_dll
        LIBRARY DESTINATION platforms RUNTIME DESTINATION platforms)
if(TARGET Qt6::QWindowsVistaStylePlugin)
  install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin RUNTIME_DEPENDENCY_SET trivalo_dll
          LIBRARY DESTINATION styles RUNTIME DESTINATION styles)
endif()
install(RUNTIME_DEPENDENCY_SET trivalo_dll DESTINATION .
        # Windows' own DLLs (kernel32, user32, d3d9 …) are on every PC and are not looked
        # for: only Qt's (qt6*) and MinGW-w64's run time (lib*: libstdc++, libgcc_s,
        # libwinpthread) are resolved and go in. The names come lower-case.
        PRE_INCLUDE_REGEXES "^qt6" "^lib"
        PRE_EXCLUDE_REGEXES ".*"
        POST_INCLUDE_REGEXES "${TRIVALO_DLL_MALA}/" "${TRIVALO_QT_BIN}/" "${TRIVALO_GCC_BIN}/" "/usr/${TRIVALO_MINGW}/"
        POST_EXCLUDE_REGEXES ".*"
        DIRECTORIES ${TRIVALO_DLL_SLOZKY})

# Qt looks for its plugins and translations from the program's folder.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qt.conf DESTINATION .)
# Qt's Czech texts come from the host's Qt of the same version (the files are the
# same on every platform).
foreach(qm qtbase_cs.qm)
  if(EXISTS /usr/share/qt6/translations/${qm})
    install(FILES /usr/share/qt6/translations/${qm} DESTINATION translations)
  else()
    message(WARNING "${qm} not found: install qt6-translations-l10n; the zip's dialogs stay English")
  endif()
endforeach()

install(TARGETS zorva_ox952 RUNTIME DESTINATION simulator LIBRARY DESTINATION simulator)
install(TARGETS trivalo-sim-image RUNTIME DESTINATION simulator)
install(FILES trivalo-sim.cmd DESTINATION simulator)
install(FILES ${CMAKE_SOURCE_DIR}/docs/navod.html DESTINATION doc)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION doc)
install(FILES ${CMAKE_SOURCE_DIR}/sim/README.md DESTINATION doc RENAME README.simulator.md)

# The licences of what goes in: Trivalo's own, Qt's (LGPL-3, which builds on the GPL-3)
# and MinGW-w64's run time (GCC's libraries with their run-time exception, winpthreads),
# from Debian's copyright files of the packages they come from.
install(FILES windows/licence.txt DESTINATION licence RENAME CTI-ME.txt)
install(FILES copyright DESTINATION licence RENAME Trivalo.txt)
foreach(par "/usr/share/common-licenses/LGPL-3|LGPL-3.txt" "/usr/share/common-licenses/GPL-3|GPL-3.txt"
            "/usr/share/doc/libqt6core6/copyright|Qt6.txt"
            "/usr/share/doc/gcc-mingw-w64-base/copyright|MinGW-w64-GCC.txt"
            "/usr/share/doc/mingw-w64-common/copyright|MinGW-w64.txt")
  string(REPLACE "|" ";" par "${par}")
  list(GET par 0 zdroj)
  list(GET par 1 jmeno)
  if(EXISTS ${zdroj})
    install(FILES ${zdroj} DESTINATION licence RENAME ${jmeno})
  else()
    message(FATAL_ERROR "${zdroj} not found: the Windows packages must carry that licence")
  endif()
endforeach()
