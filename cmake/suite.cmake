# Shared compile settings and helpers for every library of the suite.

add_library(suite_options INTERFACE)
target_compile_options(suite_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor> -Wno-missing-field-initializers
  $<$<BOOL:${SUITE_WERROR}>:-Werror>)

# Optimised builds put every function and object in a section of its own, so that a shared
# library's link drops what nothing in it reaches (suite_add_library: --gc-sections).
set(suite_optimised_configs Release,RelWithDebInfo,MinSizeRel)
target_compile_options(suite_options INTERFACE
  $<$<CONFIG:${suite_optimised_configs}>:-ffunction-sections -fdata-sections>)
# GCC 12, optimising, warns of overlapping copies inside the standard library's
# `"text" + std::string` that cannot happen (GCC bugs 105329 and 105651, fixed in GCC 13);
# with -Werror the Release build would stop on them. Off for those compilers there only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(suite_options INTERFACE
    $<$<AND:$<CONFIG:${suite_optimised_configs}>,$<COMPILE_LANGUAGE:CXX>>:-Wno-restrict>)
endif()

# Thread-locals are reached through TLS descriptors where the target has them as an option
# (x86-64; AArch64 uses nothing else): in a shared library loaded with the program, a
# descriptor's call returns a constant offset, nearly as cheap as an initial-exec load, and
# a library opened later with dlopen still works (initial-exec would need room in the
# static block, which glibc keeps little of for such libraries).
option(SUITE_TLS_DESCRIPTORS "Reach thread-locals through TLS descriptors (-mtls-dialect=gnu2)" ON)
if(SUITE_TLS_DESCRIPTORS AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64)$")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-mtls-dialect=gnu2 SUITE_HAVE_TLS_DIALECT_GNU2)
  if(SUITE_HAVE_TLS_DIALECT_GNU2)
    target_compile_options(suite_options INTERFACE -mtls-dialect=gnu2)
  endif()
endif()

if(SUITE_SANITIZE)
  target_compile_options(suite_options INTERFACE -fsanitize=${SUITE_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=all -O1)
  target_link_options(suite_options INTERFACE -fsanitize=${SUITE_SANITIZE})
endif()

# suite_link_no_undefined(<target>): the shared library's link fails on any symbol that
# neither it nor what it links defines. Not where clang instruments the code for a
# sanitizer or for coverage (SUITE_SANITIZE, or -fsanitize=... in the flags, as a fuzzing
# build passes it): clang links its sanitizer runtimes into executables only, so the
# library's calls into them resolve once a program loads it. GCC links its runtimes into
# shared libraries too, and keeps the check.
function(suite_link_no_undefined target)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS_${config}} ${CMAKE_CXX_FLAGS_${config}}")
  set(clang_runtime_in_programs OFF)
  if((CMAKE_C_COMPILER_ID MATCHES "Clang" OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
     AND (SUITE_SANITIZE OR flags MATCHES "-fsanitize="))
    set(clang_runtime_in_programs ON)
  endif()
  if(NOT clang_runtime_in_programs)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# suite_add_tests(<lib> <sources...>): one GoogleTest binary per library, registered with CTest.
function(suite_add_tests lib)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  add_executable(${lib}_tests ${ARGN})
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    suite_link_internals(${lib}_tests ${lib})
  else()
    target_link_libraries(${lib}_tests PRIVATE ${lib})
  endif()
  target_link_libraries(${lib}_tests PRIVATE suite_options GTest::gtest GTest::gtest_main GTest::gmock)
  # Tests reach the library's internal headers and the platform layer beside its public ones.
  target_include_directories(${lib}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                             $<TARGET_PROPERTY:platform,INTERFACE_INCLUDE_DIRECTORIES>)
  gtest_discover_tests(${lib}_tests DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
                       PROPERTIES ENVIRONMENT "SUITE_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# suite_hide_symbols(<target>): only what a public header declares is exported. Public
# headers wrap their declarations in `#pragma GCC visibility push(default)` ... `pop`;
# everything else, inline functions and template instances included, stays inside.
function(suite_hide_symbols target)
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# suite_link_internals(<target> <lib>): <target> (a test, benchmark or fuzz program) is
# built from <lib>'s own object files instead of linking its shared library, so that it
# reaches the internal functions the library does not export. It gets the library's
# include folders, definitions and everything the library links.
function(suite_link_internals target lib)
  target_link_libraries(${target} PRIVATE ${lib}_internals)
  # The shared library is built too: it must link on its own.
  add_dependencies(${target} ${lib})
endfunction()

# The objects and usage of <lib> for suite_link_internals; made in the library's own folder,
# where the imported targets it links are known. The program links them the way the
# library does (its link options: quenlo's identical-code folding, unused sections
# dropped), so that the tests run the code as the library ships it.
function(suite_add_internals lib)
  add_library(${lib}_internals INTERFACE)
  target_sources(${lib}_internals INTERFACE $<TARGET_OBJECTS:${lib}>)
  target_include_directories(${lib}_internals INTERFACE $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${lib}_internals INTERFACE $<TARGET_PROPERTY:${lib},COMPILE_DEFINITIONS>)
  target_link_libraries(${lib}_internals INTERFACE $<TARGET_PROPERTY:${lib},LINK_LIBRARIES>)
  target_link_options(${lib}_internals INTERFACE $<TARGET_PROPERTY:${lib},LINK_OPTIONS>)
endfunction()

# suite_add_library(<lib>): a shared library from every source below src/ and cbits/,
# with include/ public, src/ private, and the shared platform library linked.
function(suite_add_library lib)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/cbits/*.c)
  if(NOT sources)
    return()  # a library whose first sources have not landed yet
  endif()
  add_library(${lib} SHARED ${sources})
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                             PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/cbits)
  target_link_libraries(${lib} PRIVATE suite_options platform)
  # The inline code of the platform headers that public headers include calls into the
  # platform library: a program using the library links it too (suite_install_library).
  target_link_options(${lib} PRIVATE $<$<CONFIG:${suite_optimised_configs}>:LINKER:--gc-sections>)
  suite_hide_symbols(${lib})
  suite_add_internals(${lib})
  suite_version_library(${lib})
  # Installed once the library's folder has said all it has to say about the target.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL suite_install_library [[${lib}]])")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)

# suite_select_libraries(<out> <wanted> <all libraries...>): the libraries to configure, in
# the order of <all>: those of the list <wanted> (every one when it is empty) and the
# libraries they build on, as the variables suite_needs_<lib> name them.
function(suite_select_libraries out wanted)
  set(all ${ARGN})
  if(NOT wanted)
    set(${out} ${all} PARENT_SCOPE)
    return()
  endif()
  set(chosen)
  set(pending ${wanted})
  while(pending)
    list(POP_FRONT pending lib)
    if(NOT lib IN_LIST all)
      message(FATAL_ERROR "SUITE_LIBRARIES names \"${lib}\", which is none of: ${all}")
    endif()
    if(NOT lib IN_LIST chosen)
      list(APPEND chosen ${lib})
      list(APPEND pending ${suite_needs_${lib}})
    endif()
  endwhile()
  set(selected)
  foreach(lib IN LISTS all)
    if(lib IN_LIST chosen)
      list(APPEND selected ${lib})
    endif()
  endforeach()
  set(${out} ${selected} PARENT_SCOPE)
endfunction()

# suite_check_library_needs(<libraries...>): fails when one of them links a suite library
# that its suite_needs_<lib> list leaves out, so that selecting it alone would not build.
function(suite_check_library_needs)
  foreach(lib IN LISTS ARGN)
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(links ${lib} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link IN_LIST suite_all_libraries AND NOT link IN_LIST suite_needs_${lib})
        message(FATAL_ERROR "${lib} links ${link}: add it to suite_needs_${lib} in the top CMakeLists.txt")
      endif()
    endforeach()
  endforeach()
endfunction()

# suite_add_test_dir(<lib>): the test binary of a library from every tests/*.cpp.
function(suite_add_test_dir lib)
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources AND TARGET ${lib})
    suite_add_tests(${lib} ${test_sources})
    if(TARGET ${lib}_tests)
      target_link_libraries(${lib}_tests PRIVATE platform)
    endif()
  endif()
endfunction()
