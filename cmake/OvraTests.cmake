# ovra_add_test(<name> <sources>...): one GoogleTest program, one CTest entry. ctest runs
# the programs in parallel under Wine, and no discovery pass has to start Wine for each.
# Each test is labelled with its layer, the first folder below tests/ (core, text,
# streams, win32, audio, tools), so that `ctest -L core` runs one layer.
function(ovra_add_test name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${QBVNFLAC_WARNINGS})
  target_link_libraries(${name} PRIVATE ovra_test_main ovra_test_support ovra)
  add_test(NAME ${name} COMMAND ${name})
  file(RELATIVE_PATH below_tests "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" layer "${below_tests}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "${layer}")
endfunction()
