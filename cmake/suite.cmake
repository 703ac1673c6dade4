# Shared compile settings and helpers for every library of the suite.

add_library(suite_options INTERFACE)
target_compile_options(suite_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers
  $<$<BOOL:${SUITE_WERROR}>:-Werror>)

if(SUITE_SANITIZE)
  target_compile_options(suite_options INTERFACE -fsanitize=${SUITE_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=all -O1)
  target_link_options(suite_options INTERFACE -fsanitize=${SUITE_SANITIZE})
endif()

# suite_add_tests(<lib> <sources...>): one GoogleTest binary per library, registered with CTest.
function(suite_add_tests lib)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  add_executable(${lib}_tests ${ARGN})
  target_link_libraries(${lib}_tests PRIVATE ${lib} suite_options GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${lib}_tests DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
                       PROPERTIES ENVIRONMENT "SUITE_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
