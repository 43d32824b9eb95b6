# What `cmake --install` puts under the prefix, so a host builds against the libraries with
# find_package(<Name>) or pkg-config alone:
#   lib/lib<Name>.so.<version>        each library, finding its neighbours through $ORIGIN
#   lib/<Name>.resources/             its resources (folders 0755, files 0644)
#   include/<Name>/...                its headers, in the layout they are included by
#   lib/cmake/<Package>/              <Package>Config.cmake, its version file and targets
#   lib/pkgconfig/<name>.pc           one per library, and platform.pc over every framework
# Every destination is relative to the prefix. Nothing test-only is installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(SYSTEM_PC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/Package.pc.in)

# The pkg-config module names of targets (lower-case target names) and modules (as they are).
function(system_pc_modules out)
  set(modules)
  foreach(item ${ARGN})
    if(TARGET ${item})
      string(TOLOWER ${item} item)
    endif()
    list(APPEND modules ${item})
  endforeach()
  list(JOIN modules " " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# Link flags of plain libraries: Threads::Threads is -pthread, a library file is -l<name>.
function(system_pc_link_flags out)
  set(flags)
  foreach(library ${ARGN})
    if(library STREQUAL "Threads::Threads")
      list(APPEND flags -pthread)
    elseif(library MATCHES "/lib([^/]+)\\.(so|a)[.0-9]*$")
      list(APPEND flags -l${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(JOIN flags " " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# <name in lower case>.pc; Libs carries the library folder as run path, so a program built
# against a prefix outside the loader's folders runs as it is.
function(system_write_pc name)
  cmake_parse_arguments(PC "" "CFLAGS;LIBS;LIBS_PRIVATE" "REQUIRES;REQUIRES_PRIVATE" ${ARGN})
  string(TOLOWER ${name} pc_name)
  file(RELATIVE_PATH PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  set(PC_NAME ${name})
  set(PC_VERSION ${PROJECT_VERSION})
  system_pc_modules(PC_REQUIRES ${PC_REQUIRES})
  system_pc_modules(PC_REQUIRES_PRIVATE ${PC_REQUIRES_PRIVATE})
  set(pc_file ${CMAKE_BINARY_DIR}/pkgconfig/${pc_name}.pc)
  configure_file(${SYSTEM_PC_TEMPLATE} ${pc_file} @ONLY)
  install(FILES ${pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# Called by add_system_library for each library it makes.
function(install_system_library name)
  cmake_parse_arguments(ARG "" "PACKAGE;FOLDER;SOURCES_DIR;INCLUDE_ROOT"
    "HEADER_DEPENDS;DEPENDS;PRIVATE_DEPENDS;PKG;PRIVATE_PKG;LIBS;PRIVATE_LIBS" ${ARGN})
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN"
    SYSTEM_PACKAGE ${ARG_PACKAGE}
    SYSTEM_DEPENDS "${ARG_DEPENDS};${ARG_PRIVATE_DEPENDS}"
    SYSTEM_PKG "${ARG_PKG}"
    SYSTEM_LIBS "${ARG_LIBS}")
  set_property(GLOBAL APPEND PROPERTY SYSTEM_PACKAGES ${ARG_PACKAGE})
  set_property(GLOBAL APPEND PROPERTY SYSTEM_PACKAGE_TARGETS_${ARG_PACKAGE} ${name})
  install(TARGETS ${name} EXPORT ${ARG_PACKAGE}Targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

  # Headers keep the path they are included by. Each library has its own include folder,
  # so two libraries with one relative header path would hide one another in a host.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.h)
  foreach(header ${headers})
    file(RELATIVE_PATH relative ${ARG_INCLUDE_ROOT} ${header})
    get_property(owner GLOBAL PROPERTY "SYSTEM_HEADER:${relative}")
    if(owner AND NOT owner STREQUAL name)
      message(FATAL_ERROR "${name} and ${owner} both have the header \"${relative}\": "
                          "a host using both would include only one of them. Rename one.")
    endif()
    set_property(GLOBAL PROPERTY "SYSTEM_HEADER:${relative}" ${name})
    get_filename_component(folder ${relative} DIRECTORY)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${name}/${folder})
  endforeach()

  if(EXISTS ${ARG_FOLDER}/Resources)
    install(DIRECTORY ${ARG_FOLDER}/Resources/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/${name}.resources
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
      DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                            WORLD_READ WORLD_EXECUTE)
  endif()

  set(cflags "-I\${includedir}/${name}")
  foreach(header_dependency ${ARG_HEADER_DEPENDS})
    string(APPEND cflags " -I\${includedir}/${header_dependency}")
  endforeach()
  system_pc_link_flags(libs ${ARG_LIBS})
  system_pc_link_flags(libs_private ${ARG_PRIVATE_LIBS})
  system_write_pc(${name}
    CFLAGS "${cflags} -std=c++20"
    LIBS "-L\${libdir} -Wl,-rpath,\${libdir} -l${name} ${libs}"
    LIBS_PRIVATE "${libs_private}"
    REQUIRES ${ARG_DEPENDS} ${ARG_PKG}
    REQUIRES_PRIVATE ${ARG_PRIVATE_DEPENDS} ${ARG_PRIVATE_PKG})
endfunction()

# An interface target over other libraries of its package (the Platform umbrella).
function(install_system_umbrella name)
  cmake_parse_arguments(ARG "" "PACKAGE" "MEMBERS" ${ARGN})
  set_target_properties(${name} PROPERTIES SYSTEM_PACKAGE ${ARG_PACKAGE} SYSTEM_DEPENDS "${ARG_MEMBERS}")
  set_property(GLOBAL APPEND PROPERTY SYSTEM_PACKAGES ${ARG_PACKAGE})
  set_property(GLOBAL APPEND PROPERTY SYSTEM_PACKAGE_TARGETS_${ARG_PACKAGE} ${name})
  install(TARGETS ${name} EXPORT ${ARG_PACKAGE}Targets)
  system_write_pc(${name} REQUIRES ${ARG_MEMBERS})
endfunction()

# One CMake package per PACKAGE name, once every library exists: its exported targets
# (<Package>::<Name>), a configuration that finds what they link (other packages, Threads,
# the pkg-config modules their headers use) and a version file.
function(install_system_packages)
  get_property(packages GLOBAL PROPERTY SYSTEM_PACKAGES)
  list(REMOVE_DUPLICATES packages)
  foreach(package ${packages})
    get_property(targets GLOBAL PROPERTY SYSTEM_PACKAGE_TARGETS_${package})
    set(needed_packages)
    set(modules)
    set(threads OFF)
    foreach(target ${targets})
      get_target_property(depends ${target} SYSTEM_DEPENDS)
      foreach(dependency ${depends})
        get_target_property(other ${dependency} SYSTEM_PACKAGE)
        if(other AND NOT other STREQUAL package)
          list(APPEND needed_packages ${other})
        endif()
      endforeach()
      get_target_property(pkg ${target} SYSTEM_PKG)
      if(pkg)
        list(APPEND modules ${pkg})
      endif()
      get_target_property(libs ${target} SYSTEM_LIBS)
      if("Threads::Threads" IN_LIST libs)
        set(threads ON)
      endif()
    endforeach()
    list(REMOVE_DUPLICATES needed_packages)
    list(REMOVE_DUPLICATES modules)

    set(body "include(CMakeFindDependencyMacro)\n")
    if(threads)
      string(APPEND body "find_dependency(Threads)\n")
    endif()
    if(modules)
      string(APPEND body "find_dependency(PkgConfig)\n")
      foreach(module ${modules})
        string(MAKE_C_IDENTIFIER ${module} id)
        string(APPEND body "if(NOT TARGET PkgConfig::${id})\n"
                           "  pkg_check_modules(${id} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${module})\n"
                           "endif()\n")
      endforeach()
    endif()
    foreach(other ${needed_packages})
      string(APPEND body "find_dependency(${other} ${PROJECT_VERSION})\n")
    endforeach()
    list(GET targets 0 first)
    string(APPEND body "if(NOT TARGET ${package}::${first})\n"
                       "  include(\"\${CMAKE_CURRENT_LIST_DIR}/${package}Targets.cmake\")\n"
                       "endif()\n"
                       "check_required_components(${package})\n")

    set(destination ${CMAKE_INSTALL_LIBDIR}/cmake/${package})
    set(folder ${CMAKE_BINARY_DIR}/cmake-packages/${package})
    file(WRITE ${folder}/${package}Config.cmake.in "@PACKAGE_INIT@\n\n${body}")
    configure_package_config_file(${folder}/${package}Config.cmake.in ${folder}/${package}Config.cmake
      INSTALL_DESTINATION ${destination})
    write_basic_package_version_file(${folder}/${package}ConfigVersion.cmake
      VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
    install(EXPORT ${package}Targets NAMESPACE ${package}:: DESTINATION ${destination})
    install(FILES ${folder}/${package}Config.cmake ${folder}/${package}ConfigVersion.cmake
      DESTINATION ${destination})
  endforeach()
endfunction()
