# The Windows resources of a program: the icon (the card picture of the overview,
# packaging/trivalo.ico, made by tools/ikona.sh) and the version information Explorer
# shows, from the project's version; the image version in the PE header too.
# Elsewhere it does nothing.
function(trivalo_prostredky_windows target popis)
  if(NOT WIN32)
    return()
  endif()
  set(TRIVALO_RC_POPIS "${popis}")
  set(TRIVALO_RC_SOUBOR "${target}.exe")
  set(TRIVALO_RC_IKONA "${CMAKE_SOURCE_DIR}/packaging/trivalo.ico")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/trivalo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TRIVALO_RC_IKONA})
  # CMake's own link rule gives the linker the image version from the VERSION property
  # (0.0 without it), which on an executable would also install a versioned copy; these
  # options come after it on the command line, with the libraries, and win.
  math(EXPR mensi "${PROJECT_VERSION_MINOR}")
  target_link_libraries(${target} PRIVATE
    "-Wl,--major-image-version,${PROJECT_VERSION_MAJOR},--minor-image-version,${mensi}")
endfunction()
