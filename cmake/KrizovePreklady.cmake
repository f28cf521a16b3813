# What a cross build (MinGW-w64 on Linux) takes from the build machine: the header-only
# JSON library and GoogleTest, built from Debian's sources for the target.

# nlohmann/json is only headers. They are seen through a folder of their own so that
# no other header of the build machine (/usr/include) gets onto the target's include path.
set(TRIVALO_HOSTITELSKE_HLAVICKY ${CMAKE_BINARY_DIR}/hostitelske-hlavicky)
if(NOT EXISTS ${TRIVALO_HOSTITELSKE_HLAVICKY}/nlohmann)
  file(MAKE_DIRECTORY ${TRIVALO_HOSTITELSKE_HLAVICKY})
  file(CREATE_LINK /usr/include/nlohmann ${TRIVALO_HOSTITELSKE_HLAVICKY}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${TRIVALO_HOSTITELSKE_HLAVICKY})

# GoogleTest and GoogleMock from source (Debian's googletest package).
set(TRIVALO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TRIVALO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Its own sources are not held to this project's warnings.
foreach(cil gtest gtest_main gmock gmock_main)
  target_compile_options(${cil} PRIVATE -Wno-error)
endforeach()
# GoogleTest names them GTest::gtest, GTest::gtest_main and GTest::gmock itself.
