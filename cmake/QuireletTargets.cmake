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
  # The layering check pairs each library with the folder whose headers it owns.
  get_filename_component(owner ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set_property(GLOBAL APPEND PROPERTY QUIRELET_LIBRARIES "${owner}:${name}")
endfunction()

# Writes <build>/library_links.txt, one line per library: folder, target and its declared links
# (public and private), as the build itself resolves them, for the layering check.
function(quirelet_write_library_links)
  get_property(libraries GLOBAL PROPERTY QUIRELET_LIBRARIES)
  set(lines "")
  foreach(entry IN LISTS libraries)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 folder)
    list(GET parts 1 target)
    string(APPEND lines "${folder} ${target} $<JOIN:$<TARGET_PROPERTY:${target},LINK_LIBRARIES>, >\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/library_links.txt CONTENT "${lines}")
endfunction()

# quirelet_test(<name> SOURCES ... LINKS ... [LABELS ...])
# One GoogleTest executable; every test in it is registered with ctest.
function(quirelet_test name)
  if(NOT QUIRELET_TESTS)
    return()
  endif()
  # PROCESSORS: how many cores one test of the executable keeps busy (a window test runs an X
  # server, the window and the control client at once), so that ctest -j N never starts more
  # tests than the cores can serve.
  cmake_parse_arguments(ARG "" "PROCESSORS" "SOURCES;LINKS;LABELS" ${ARGN})
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} quirelet_testing GTest::gtest GTest::gtest_main)
  quirelet_warnings(${name})
  # Tests that recognise text find the models as the programs do.
  quirelet_models_beside(${name})
  include(GoogleTest)
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    PROPERTIES LABELS "${labels}"
               PROCESSORS ${ARG_PROCESSORS}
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

# Compiles files into the program: an assembler file with .incbin puts each file's bytes between
# the symbols <prefix><name> and <prefix><name>_end, so that megabytes of data cost no compile
# time. Arguments after the output variable and the prefix are name/path pairs; the variable
# receives the assembler file to add to a target's sources.
function(quirelet_embed_files output prefix)
  set(assembly "  .section .rodata.${prefix},\"a\"\n")
  set(files)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    list(APPEND files ${path})
    string(APPEND assembly
      "  .balign 16\n  .global ${prefix}${name}\n${prefix}${name}:\n  .incbin \"${path}\"\n"
      "  .global ${prefix}${name}_end\n${prefix}${name}_end:\n")
  endwhile()
  string(APPEND assembly "  .section .note.GNU-stack,\"\",@progbits\n")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${prefix}embedded.S)
  file(CONFIGURE OUTPUT ${source} CONTENT "${assembly}")
  # The assembler sees no C++ warnings options worth having.
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS "${files}"
                              COMPILE_OPTIONS "-Wno-unused-command-line-argument")
  set(${output} ${source} PARENT_SCOPE)
endfunction()
