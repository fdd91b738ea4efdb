# cmake -DCOMMAND=<program and arguments, joined by "|"> -DEXPECT=<text> -DRUNS=<n> -P expect-failure.cmake
# Runs a program that must fail, RUNS times: every run must end with a non-zero exit code and print
# EXPECT, which shows that it got as far as the failure.
string(REPLACE "|" ";" command "${COMMAND}")
foreach(run RANGE 1 ${RUNS})
    execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(FIND "${output}" "${EXPECT}" found)
    if(result STREQUAL "0" OR found EQUAL -1)
        message(FATAL_ERROR "Run ${run} of ${RUNS} ended with \"${result}\"; it must fail after \"${EXPECT}\":\n${output}")
    endif()
endforeach()
