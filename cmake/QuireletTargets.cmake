# Shared helpers so every library and test is declared the same way.

function(quirelet_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QUIRELET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# quirelet_library(<folder> SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# Builds lib/<folder> as the static library quirelet_<folder> with include/ public and src/ private.
function(quirelet_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  string(REPLACE "-" "_" name "quirelet_${folder}")
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  quirelet_warnings(${name})
endfunction()

# quirelet_test(<name> SOURCES ... LINKS ... [LABELS ...])
# One GoogleTest executable; every test in it is registered with ctest.
function(quirelet_test name)
  if(NOT QUIRELET_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} quirelet_testing GTest::gtest GTest::gtest_main)
  quirelet_warnings(${name})
  include(GoogleTest)
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    PROPERTIES LABELS "${labels}"
               ENVIRONMENT "QUIRELET_CORPUS=${QUIRELET_CORPUS_DIR};QUIRELET_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# quirelet_glob_tests(<folder> LINKS ...): tests/*_test.cpp become one unit-test executable and
# tests/*_corpus_test.cpp one executable labelled `corpus`, so helpers add test files without
# touching the build files.
function(quirelet_glob_tests folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  string(REPLACE "-" "_" name "${folder}")
  file(GLOB all_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB corpus_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_corpus_test.cpp)
  set(unit_tests ${all_tests})
  if(corpus_tests)
    list(REMOVE_ITEM unit_tests ${corpus_tests})
  endif()
  if(unit_tests)
    quirelet_test(${name}_test SOURCES ${unit_tests} LINKS ${ARG_LINKS})
  endif()
  if(corpus_tests)
    quirelet_test(${name}_corpus_test SOURCES ${corpus_tests} LINKS ${ARG_LINKS} LABELS corpus)
  endif()
endfunction()
