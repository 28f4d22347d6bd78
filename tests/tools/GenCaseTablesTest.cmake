# Runs tools/gen_case_tables.py into OUT and compares the result byte for byte with
# text/unicode/UnicodeCaseData.cpp.
#   cmake -DPYTHON=python3 -DSOURCE_DIR=<checkout> -DOUT=<file> -P GenCaseTablesTest.cmake
set(checked_in "${SOURCE_DIR}/text/unicode/UnicodeCaseData.cpp")

execute_process(COMMAND "${PYTHON}" "${SOURCE_DIR}/tools/gen_case_tables.py" --out "${OUT}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tools/gen_case_tables.py failed (${result}); it reads Debian's "
                      "unicode-data in /usr/share/unicode:\n${output}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${checked_in}"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${OUT} differs from ${checked_in}: the generator or the Unicode "
                      "Character Database it reads no longer gives the checked-in bytes")
endif()
message(STATUS "regenerated ${checked_in} byte for byte")
