# Helpers so each library adds itself in a few lines.
#
# add_system_library(NAME <name> FOLDER <dir> [DEPENDS <targets...>] [PKG <pkg-config modules...>])
#   A shared library from every .cpp under <dir>/Core (or <dir> itself for Platform),
#   public headers found from <dir>. When <dir>/Resources exists it is copied next to
#   the library as <name>.resources/ at build time.
#
# add_system_tests(NAME <name> SOURCES_DIR <dir> [LIBS <targets...>])
#   One GoogleTest binary from every .cpp under <dir>, run through CTest.

function(add_system_library)
  cmake_parse_arguments(ARG "" "NAME;FOLDER;SOURCES_DIR" "DEPENDS;PKG;PRIVATE_DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES_DIR)
    set(ARG_SOURCES_DIR ${ARG_FOLDER}/Core)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  add_library(${ARG_NAME} SHARED ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${ARG_FOLDER})
  if(ARG_DEPENDS)
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS})
  endif()
  if(ARG_PRIVATE_DEPENDS)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()
  foreach(pkg ${ARG_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} pkg_id)
    if(NOT TARGET PkgConfig::${pkg_id})
      pkg_check_modules(${pkg_id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${ARG_NAME} PUBLIC PkgConfig::${pkg_id})
  endforeach()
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
  cmake_parse_arguments(ARG "" "NAME;SOURCES_DIR" "LIBS" ${ARGN})
  if(NOT BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} PlatformTesting GTest::gtest GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE
    TEST_SOURCE_DIR="${ARG_SOURCES_DIR}"
    TEST_OUTPUT_DIR="${TEST_OUTPUT_DIRECTORY}/${ARG_NAME}"
    PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/.ci/lsan.supp:print_suppressions=0")
endfunction()
