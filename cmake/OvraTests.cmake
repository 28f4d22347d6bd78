# The test programs. The test files of each folder below tests/ (a layer: core, text,
# streams, win32, audio, tools, support) link into one GoogleTest program of that layer,
# <layer>_tests, and each file keeps a CTest entry of its own, which runs the program on
# that file's suites alone (--gtest_filter). So every entry still has a process of its
# own, ctest runs them in parallel under Wine without a discovery pass, and the build
# links a few programs where it would link one per file. Each entry is labelled with its
# layer, so that `ctest -L core` runs one layer.
#
#   ovra_add_test(<name> <sources>... [RUN_UNDER <wrapper> <arguments>...])
#     The test file of one unit (with any helper sources of its own), built as the object
#     library <name> and linked into the layer's program; target_link_libraries and
#     add_dependencies on <name> reach the program. The CTest entry <name> runs the
#     suites that the sources define with TEST, TEST_F, TEST_P, TYPED_TEST, TYPED_TEST_P
#     or INSTANTIATE_(TYPED_)TEST_SUITE_P; a suite belongs to one entry of a program.
#     With RUN_UNDER the entry runs `<wrapper> <arguments>... <program> <filter>`, and
#     the wrapper starts the program under Wine itself.
#   ovra_add_test_program(<name> <sources>...)
#     The same in a program <name> of its own, for tests that the layer's program cannot
#     hold: a main of their own, or a replacement of a function of the whole program
#     (operator new, say).
# Both set the target property OVRA_TEST_COMMAND to the entry's command, for further
# entries of the same tests (another time zone, say).

# The layer of the calling folder: its first folder below tests/.
function(ovra_test_layer out)
  file(RELATIVE_PATH below_tests "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" layer "${below_tests}")
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# Reads a test's sources: sets <out_filter> to the GoogleTest filter of their suites and
# <out_suites> to the suites, and stops the configuration when a source brings what only
# a program of its own can hold (<out_own_reason> gets the reason; empty when none). The
# sources become configure dependencies, so that a suite added to a file is seen.
function(ovra_read_test_sources out_filter out_suites out_own_reason)
  set(name "[A-Za-z_][A-Za-z_0-9]*")
  set(space "[ \t\r\n]*")
  set(macro "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|INSTANTIATE_(TYPED_)?TEST_(SUITE|CASE)_P)")
  set(use "(^|\n)[ \t]*${macro}${space}\\(${space}(${name})${space},${space}(${name})")
  set(patterns "")
  set(suites "")
  set(own "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" text)
    if(text MATCHES "(^|\n)int[ \t]+w?main[ \t]*\\(")
      set(own "${source} defines a main of its own")
    elseif(text MATCHES "(^|\n)[^ \t\n/][^\n]*operator[ \t]+(new|delete)[ \t]*\\(")
      set(own "${source} replaces operator new or delete for the whole program")
    endif()
    string(REGEX MATCHALL "${use}" uses "${text}")
    foreach(found IN LISTS uses)
      string(REGEX REPLACE "${use}" "\\2;\\5;\\6" parts "${found}")
      list(GET parts 0 kind)
      list(GET parts 1 first)
      list(GET parts 2 second)
      # The full names GoogleTest gives: Suite.Test, Prefix/Suite.Test/N (value-
      # parameterised), Suite/N.Test (typed) and Prefix/Suite/N.Test (type-parameterised).
      if(kind MATCHES "^INSTANTIATE_TYPED")
        set(suite "${second}")
        set(pattern "${first}/${second}/*")
      elseif(kind MATCHES "^INSTANTIATE")
        set(suite "${second}")
        set(pattern "${first}/${second}.*")
      elseif(kind STREQUAL "TEST_P")
        set(suite "${first}")
        set(pattern "*/${first}.*")
      elseif(kind STREQUAL "TYPED_TEST")
        set(suite "${first}")
        set(pattern "${first}/*")
      elseif(kind STREQUAL "TYPED_TEST_P")
        set(suite "${first}")
        set(pattern "*/${first}/*")
      else()
        set(suite "${first}")
        set(pattern "${first}.*")
      endif()
      list(APPEND suites "${suite}")
      list(APPEND patterns "${pattern}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(REMOVE_DUPLICATES patterns)
  list(JOIN patterns ":" filter)
  set(${out_filter} "${filter}" PARENT_SCOPE)
  set(${out_suites} "${suites}" PARENT_SCOPE)
  set(${out_own_reason} "${own}" PARENT_SCOPE)
endfunction()

# The CTest entry <name>: <command>..., with the layer's label and the time-out. Wine
# reports a crash it cannot hand to a debugger ("wine: Unhandled stack overflow ...") and
# may still end the program with status 0: that line fails the entry too.
function(ovra_add_test_entry name)
  ovra_test_layer(layer)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "${layer}"
                       FAIL_REGULAR_EXPRESSION "wine: Unhandled")
  set_target_properties(${name} PROPERTIES OVRA_TEST_COMMAND "${ARGN}")
endfunction()

function(ovra_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "RUN_UNDER")
  set(sources ${ARG_UNPARSED_ARGUMENTS})
  ovra_read_test_sources(filter suites own ${sources})
  if(own)
    message(FATAL_ERROR "${name}: ${own}, which would become every test's in its layer's "
                        "program: register it with ovra_add_test_program")
  endif()
  if(NOT filter)
    message(FATAL_ERROR "${name}: no GoogleTest suite found in ${sources}")
  endif()

  ovra_test_layer(layer)
  set(program ${layer}_tests)
  if(NOT TARGET ${program})
    add_executable(${program})
    target_link_libraries(${program} PRIVATE ovra_test_main ovra_test_support ovra)
  endif()
  # Two entries running one suite would each run the other's tests too.
  foreach(suite IN LISTS suites)
    get_property(owner GLOBAL PROPERTY OVRA_TEST_SUITE_${program}_${suite})
    if(owner)
      message(FATAL_ERROR "${name}: the suite ${suite} is also ${owner}'s, in the same "
                          "program ${program}: give one of them another name")
    endif()
    set_property(GLOBAL PROPERTY OVRA_TEST_SUITE_${program}_${suite} ${name})
  endforeach()

  add_library(${name} OBJECT ${sources})
  target_compile_options(${name} PRIVATE ${QBVNFLAC_WARNINGS})
  target_link_libraries(${name} PRIVATE ovra_test_support ovra)
  target_link_libraries(${program} PRIVATE ${name})
  if(ARG_RUN_UNDER)
    ovra_add_test_entry(${name} ${ARG_RUN_UNDER} $<TARGET_FILE:${program}>
                        --gtest_filter=${filter})
  else()
    ovra_add_test_entry(${name} ${program} --gtest_filter=${filter})
  endif()
endfunction()

function(ovra_add_test_program name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${QBVNFLAC_WARNINGS})
  target_link_libraries(${name} PRIVATE ovra_test_main ovra_test_support ovra)
  ovra_add_test_entry(${name} ${name})
endfunction()
