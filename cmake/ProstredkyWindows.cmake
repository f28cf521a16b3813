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
  # CMake gives the linker the image version from VERSION (0.0 without it).
  math(EXPR mensi "${PROJECT_VERSION_MINOR}")
  set_target_properties(${target} PROPERTIES VERSION "${PROJECT_VERSION_MAJOR}.${mensi}")
endfunction()
