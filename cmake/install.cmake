# Installing the libraries: shared objects with a version and an soname, public headers,
# one CMake package per library (namespaced imported targets), an umbrella package that
# finds them all, and a pkg-config file per library.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# While the major version is 0 every minor release may break the binary interface.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(SUITE_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(SUITE_VERSION_COMPATIBILITY SameMinorVersion)
else()
  set(SUITE_SOVERSION ${PROJECT_VERSION_MAJOR})
  set(SUITE_VERSION_COMPATIBILITY SameMajorVersion)
endif()

# The platform headers that installed headers need live beside the libraries' own,
# in a folder of the suite so that a generic name takes no place of the system's.
set(SUITE_PLATFORM_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/${PROJECT_NAME})
set(SUITE_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake)
set(SUITE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR})

# suite_version_library(<lib>): the project's version and soname, the C++20 requirement,
# and the include folders as an installed user sees them.
function(suite_version_library lib)
  set_target_properties(${lib} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${SUITE_SOVERSION}
                                          INSTALL_RPATH "$ORIGIN")
  target_compile_features(${lib} PUBLIC cxx_std_20)
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                             $<INSTALL_INTERFACE:${SUITE_PLATFORM_INCLUDEDIR}>)
endfunction()

# suite_install_package_config(<name> <template> <package_dir>): <name>-config.cmake made
# from <template> (with the caller's variables) and its version file, installed in <package_dir>.
function(suite_install_package_config name template package_dir)
  set(generated ${CMAKE_BINARY_DIR}/package/${name})
  configure_package_config_file(${SUITE_TEMPLATES}/${template} ${generated}/${name}-config.cmake
                                INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${generated}/${name}-config-version.cmake
                                   COMPATIBILITY ${SUITE_VERSION_COMPATIBILITY})
  install(FILES ${generated}/${name}-config.cmake ${generated}/${name}-config-version.cmake
          DESTINATION ${package_dir})
endfunction()

# The platform headers reached from <headers>, following the platform's own includes.
# Only the platform's public folder may be reached: the rest of it is not installed.
function(suite_platform_headers_used out)
  set(pending ${ARGN})
  set(found)
  get_target_property(platform_public platform_public INTERFACE_INCLUDE_DIRECTORIES)
  while(pending)
    list(POP_FRONT pending header)
    file(STRINGS ${header} lines REGEX "^#include \"platform/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"(platform/[^\"]+)\".*" "\\1" name "${line}")
      if(NOT EXISTS ${platform_public}/${name})
        message(FATAL_ERROR "${header} includes \"${name}\", which is private to the platform layer: "
                            "public headers include only what platform/public/ holds")
      endif()
      if(NOT name IN_LIST found)
        list(APPEND found ${name})
        list(APPEND pending ${platform_public}/${name})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# suite_install_library(<lib>): runs at the end of the library's folder.
function(suite_install_library lib)
  set(include_dir ${CMAKE_CURRENT_SOURCE_DIR}/include)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${include_dir}/*.hpp ${include_dir}/*.h)
  # A header whose functions this build of the library leaves out is not installed: the
  # library names such headers, relative to include/, in its property SUITE_HEADERS_LEFT_OUT.
  get_target_property(left_out ${lib} SUITE_HEADERS_LEFT_OUT)
  if(left_out)
    list(TRANSFORM left_out PREPEND ${include_dir}/)
    list(REMOVE_ITEM headers ${left_out})
  endif()

  # Public headers that include platform headers make those part of the interface, and
  # the platform library too: their inline code calls it (the cells' allocator, the
  # thunk's per-thread state), and so does a program that uses them. Linked only: its
  # include folders are the library's own business.
  suite_platform_headers_used(platform_headers ${headers})
  get_target_property(platform_includes platform_public INTERFACE_INCLUDE_DIRECTORIES)
  if(platform_headers)
    target_include_directories(${lib} INTERFACE ${platform_includes})
    target_link_libraries(${lib} INTERFACE $<LINK_ONLY:platform>)
  endif()

  # Include folders of the source tree hold only inside the build.
  get_target_property(includes ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  set(rewritten)
  foreach(dir IN LISTS includes)
    if(dir MATCHES "^\\$<(BUILD|INSTALL)_INTERFACE:")
      list(APPEND rewritten "${dir}")
    else()
      list(APPEND rewritten "$<BUILD_INTERFACE:${dir}>")
    endif()
  endforeach()
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${rewritten}")

  # Headers that use Boost make the Boost headers part of the interface.
  set(uses_boost FALSE)
  foreach(header IN LISTS headers)
    file(STRINGS ${header} boost_lines REGEX "^#include <boost/")
    if(boost_lines)
      set(uses_boost TRUE)
    endif()
  endforeach()
  get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
  if(uses_boost AND NOT "Boost::headers" IN_LIST links)
    find_package(Boost 1.81 CONFIG REQUIRED)
    target_link_libraries(${lib} INTERFACE Boost::headers)
    list(APPEND links Boost::headers)
  endif()

  # What the installed package must find again, from what the target hands on to its users.
  set(find_lines)
  set(pc_requires)
  set(pc_libs "-L\${libdir} -l${lib}")
  set(pc_cflags)
  set(pc_notes)
  if(platform_headers)
    get_target_property(platform_name platform OUTPUT_NAME)
    string(APPEND find_lines "find_dependency(${platform_name} ${PROJECT_VERSION} EXACT CONFIG\n"
           "                PATHS \${CMAKE_CURRENT_LIST_DIR}/.. NO_DEFAULT_PATH)\n")
    string(APPEND pc_libs " -l${platform_name}")
  endif()
  foreach(link IN LISTS links)
    if(link MATCHES "^PkgConfig::(.+)$")
      set(module ${${CMAKE_MATCH_1}_MODULE_NAME})
      string(APPEND find_lines "find_dependency(PkgConfig)\n"
             "if(NOT TARGET ${link})\n  pkg_check_modules(${CMAKE_MATCH_1} REQUIRED IMPORTED_TARGET ${module})\nendif()\n")
      list(APPEND pc_requires ${module})
    elseif(link STREQUAL "Threads::Threads")
      string(APPEND find_lines "find_dependency(Threads)\n")
      string(APPEND pc_libs " -pthread")
    elseif(link STREQUAL "Boost::headers")
      string(APPEND find_lines "find_dependency(Boost ${Boost_VERSION} CONFIG)\n")
      # Boost has no pkg-config file to require: the file says so, and names Boost's
      # include folder when the compiler does not search it anyway.
      set(pc_notes "# The public headers include Boost's: the Boost headers (${Boost_VERSION} or later) must be\n"
                   "# installed (Boost has no pkg-config file of its own).\n")
      get_target_property(boost_includes Boost::headers INTERFACE_INCLUDE_DIRECTORIES)
      foreach(dir IN LISTS boost_includes)
        if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
          string(APPEND pc_cflags " -I${dir}")
        endif()
      endforeach()
    elseif(TARGET ${link} AND NOT link MATCHES "::")
      # Another library of the suite.
      string(APPEND find_lines "find_dependency(${link} ${PROJECT_VERSION} EXACT CONFIG\n"
             "                PATHS \${CMAKE_CURRENT_LIST_DIR}/.. NO_DEFAULT_PATH)\n")
      list(APPEND pc_requires ${link})
    endif()
  endforeach()

  # Modules the library links for itself only: a static link of its users needs them too.
  set(pc_requires_private)
  get_target_property(own_links ${lib} LINK_LIBRARIES)
  foreach(link IN LISTS own_links)
    if(link MATCHES "^PkgConfig::(.+)$" AND NOT link IN_LIST links)
      list(APPEND pc_requires_private ${${CMAKE_MATCH_1}_MODULE_NAME})
    endif()
  endforeach()

  install(TARGETS ${lib} EXPORT ${lib}-targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH name ${include_dir} ${header})
    get_filename_component(subdir ${name} DIRECTORY)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${subdir})
  endforeach()
  foreach(name IN LISTS platform_headers)
    get_filename_component(subdir ${name} DIRECTORY)
    install(FILES ${platform_includes}/${name} DESTINATION ${SUITE_PLATFORM_INCLUDEDIR}/${subdir})
  endforeach()

  set(package_dir ${SUITE_CMAKEDIR}/${lib})
  install(EXPORT ${lib}-targets NAMESPACE ${lib}:: DESTINATION ${package_dir})
  set(SUITE_LIBRARY ${lib})
  set(SUITE_DEPENDENCIES "${find_lines}")
  set(generated ${CMAKE_BINARY_DIR}/package/${lib})
  suite_install_package_config(${lib} library-config.cmake.in ${package_dir})

  list(JOIN pc_requires ", " SUITE_PC_REQUIRES)
  set(SUITE_PC_REQUIRES_PRIVATE_LINE "")
  if(pc_requires_private)
    list(JOIN pc_requires_private ", " private_modules)
    set(SUITE_PC_REQUIRES_PRIVATE_LINE "Requires.private: ${private_modules}\n")
  endif()
  set(SUITE_PC_LIBS "${pc_libs}")
  set(SUITE_PC_CFLAGS "${pc_cflags}")
  string(CONCAT SUITE_PC_NOTES ${pc_notes})
  # The file names its prefix from where it lies, so an installed tree may be moved.
  file(RELATIVE_PATH SUITE_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" SUITE_PC_PREFIX "${SUITE_PC_PREFIX}")
  configure_file(${SUITE_TEMPLATES}/library.pc.in ${generated}/${lib}.pc @ONLY)
  install(FILES ${generated}/${lib}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

  set_property(GLOBAL APPEND PROPERTY SUITE_INSTALLED_LIBRARIES ${lib})
  suite_check_exports(${lib} ${include_dir})
endfunction()

# suite_install_platform(): the shared platform library, installed beside the libraries
# with their soname and version, and a CMake package of its own (<project>_platform, the
# imported target <project>::platform) that the libraries' packages find for the
# programs that link them. It has no pkg-config file: the libraries' files name it in
# their Libs. Not one of the umbrella package's components: it is no API of its own.
function(suite_install_platform)
  get_target_property(name platform OUTPUT_NAME)
  install(TARGETS platform EXPORT ${name}-targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(package_dir ${SUITE_CMAKEDIR}/${name})
  install(EXPORT ${name}-targets NAMESPACE ${PROJECT_NAME}:: DESTINATION ${package_dir})
  set(SUITE_LIBRARY ${name})
  suite_install_package_config(${name} platform-config.cmake.in ${package_dir})
  if(SUITE_BUILD_TESTS AND SUITE_PACKAGING_TESTS)
    # Its exports are what the platform's headers declare: the public ones, and the internal
    # ones that declare what the library defines for the others (they carry the visibility
    # pragmas); headers that are all inline templates stay hidden in the libraries that use them.
    get_target_property(platform_public platform_public INTERFACE_INCLUDE_DIRECTORIES)
    file(GLOB internal_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/include/platform/*.hpp)
    set(exporting_headers)
    foreach(header IN LISTS internal_headers)
      file(STRINGS ${header} pragma REGEX "^#pragma GCC visibility push\\(default\\)$")
      if(pragma)
        list(APPEND exporting_headers ${header})
      endif()
    endforeach()
    set(mode)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(mode --any-std-instance)
    endif()
    add_test(NAME exports.platform
             COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check-exports.sh ${mode} $<TARGET_FILE:platform>
                     ${exporting_headers} ${platform_public})
  endif()
endfunction()

# suite_check_exports(<lib> <include folder>): the test exports.<lib>, failing when the
# shared library exports a name that none of the public headers it may export from
# declares: its own, those of the suite libraries it links, the platform's public ones.
function(suite_check_exports lib include_dir)
  get_target_property(platform_public platform_public INTERFACE_INCLUDE_DIRECTORIES)
  set(folders ${include_dir})
  get_target_property(links ${lib} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    get_property(link_folders GLOBAL PROPERTY SUITE_PUBLIC_FOLDERS_${link})
    list(APPEND folders ${link_folders})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL PROPERTY SUITE_PUBLIC_FOLDERS_${lib} ${folders})
  if(SUITE_BUILD_TESTS AND SUITE_PACKAGING_TESTS)
    set(mode)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(mode --any-std-instance)
    endif()
    add_test(NAME exports.${lib}
             COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check-exports.sh ${mode} --beside $<TARGET_FILE:platform>
                     $<TARGET_FILE:${lib}> ${folders} ${platform_public})
  endif()
endfunction()

# suite_install_umbrella(): the package that finds every installed library, or the
# components asked for. Called once, after every library's folder.
function(suite_install_umbrella)
  get_property(SUITE_LIBRARIES GLOBAL PROPERTY SUITE_INSTALLED_LIBRARIES)
  set(package_dir ${SUITE_CMAKEDIR}/${PROJECT_NAME})
  suite_install_package_config(${PROJECT_NAME} suite-config.cmake.in ${package_dir})
endfunction()
