# Helpers so each library adds itself in a few lines.
#
# add_system_library(NAME <name> FOLDER <dir> [SOURCES_DIR <dir>] [INCLUDE_ROOT <dir>]
#                    [PACKAGE <package>] [HEADER_DEPENDS <targets...>]
#                    [DEPENDS <targets...>] [PRIVATE_DEPENDS <targets...>]
#                    [PKG <pkg-config modules...>] [PRIVATE_PKG <pkg-config modules...>]
#                    [LIBS <libraries...>] [PRIVATE_LIBS <libraries...>])
#   A shared library from every .cpp under <dir>/Core (or SOURCES_DIR), its headers included
#   relative to <dir> (or INCLUDE_ROOT). DEPENDS, PKG and LIBS are what its public headers
#   expose; the PRIVATE_ forms are used by its sources only. Every symbol it uses must come
#   from what it names (the link refuses undefined symbols). HEADER_DEPENDS are libraries
#   whose header-only value types its headers use without linking them: a host gets their
#   include folders. When <dir>/Resources exists it is copied next to the library as
#   <name>.resources/ at build time.
#   Installed (see Install.cmake): lib<name>.so.<major>, its headers under include/<name>/
#   in the layout they are included by, <name>.resources/ beside the library, the target
#   <package>::<name> in the CMake package <package> (default <name>) and <name in lower
#   case>.pc.
#
# add_system_tests(NAME <name> SOURCES_DIR <dir> [LIBS <targets...>] [PKG <pkg-config modules...>])
#   One GoogleTest binary from every .cpp under <dir>, run through CTest. PKG names the
#   system libraries the tests call themselves (to write fixture files, say).

include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

# The imported target of a pkg-config module, made once per build.
function(system_pkg_target pkg out)
  string(MAKE_C_IDENTIFIER ${pkg} pkg_id)
  if(NOT TARGET PkgConfig::${pkg_id})
    pkg_check_modules(${pkg_id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
  endif()
  set(${out} PkgConfig::${pkg_id} PARENT_SCOPE)
endfunction()

function(add_system_library)
  cmake_parse_arguments(ARG "" "NAME;FOLDER;SOURCES_DIR;INCLUDE_ROOT;PACKAGE"
    "HEADER_DEPENDS;DEPENDS;PRIVATE_DEPENDS;PKG;PRIVATE_PKG;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${ARG_FOLDER}/Core)
  endif()
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT ${ARG_FOLDER})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  add_library(${ARG_NAME} SHARED ${sources})
  target_include_directories(${ARG_NAME} PUBLIC $<BUILD_INTERFACE:${ARG_INCLUDE_ROOT}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${ARG_NAME}>)
  foreach(header_dependency ${ARG_HEADER_DEPENDS})
    target_include_directories(${ARG_NAME} PUBLIC
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${header_dependency}>)
  endforeach()
  target_compile_features(${ARG_NAME} PUBLIC cxx_std_20)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_DEPENDS} ${ARG_PRIVATE_LIBS})
  foreach(pkg ${ARG_PKG})
    system_pkg_target(${pkg} pkg_target)
    target_link_libraries(${ARG_NAME} PUBLIC ${pkg_target})
  endforeach()
  foreach(pkg ${ARG_PRIVATE_PKG})
    system_pkg_target(${pkg} pkg_target)
    target_link_libraries(${ARG_NAME} PRIVATE ${pkg_target})
  endforeach()
  # A library names everything it uses; a missing dependency fails here, not in a host.
  # (Not in the fuzzing build: there the sanitizer and coverage hooks come from the harness.)
  if(NOT FUZZ)
    target_link_options(${ARG_NAME} PRIVATE "LINKER:--no-undefined")
  endif()
  if(NOT ARG_PACKAGE)
    set(ARG_PACKAGE ${ARG_NAME})
  endif()
  install_system_library(${ARG_NAME} PACKAGE ${ARG_PACKAGE} FOLDER ${ARG_FOLDER}
    SOURCES_DIR ${ARG_SOURCES_DIR} INCLUDE_ROOT ${ARG_INCLUDE_ROOT} HEADER_DEPENDS ${ARG_HEADER_DEPENDS}
    DEPENDS ${ARG_DEPENDS} PRIVATE_DEPENDS ${ARG_PRIVATE_DEPENDS}
    PKG ${ARG_PKG} PRIVATE_PKG ${ARG_PRIVATE_PKG} LIBS ${ARG_LIBS} PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
  if(EXISTS ${ARG_FOLDER}/Resources)
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${ARG_FOLDER}/Resources/*)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.resources.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${ARG_NAME}.resources
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_FOLDER}/Resources
              ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${ARG_NAME}.resources
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${resources}
      COMMENT "Copying ${ARG_NAME} resources")
    add_custom_target(${ARG_NAME}_resources DEPENDS ${stamp})
    add_dependencies(${ARG_NAME} ${ARG_NAME}_resources)
  endif()
endfunction()

function(add_system_tests)
  cmake_parse_arguments(ARG "" "NAME;SOURCES_DIR" "LIBS;PKG" ${ARGN})
  if(NOT BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} PlatformTesting GTest::gtest GTest::gmock)
  foreach(pkg ${ARG_PKG})
    system_pkg_target(${pkg} pkg_target)
    target_link_libraries(${ARG_NAME} PRIVATE ${pkg_target})
  endforeach()
  target_compile_definitions(${ARG_NAME} PRIVATE
    TEST_SOURCE_DIR="${ARG_SOURCES_DIR}"
    TEST_OUTPUT_DIR="${TEST_OUTPUT_DIRECTORY}/${ARG_NAME}"
    PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/.ci/lsan.supp:print_suppressions=0")
endfunction()
