# A benchmark program run as a test: its exit status must be the one expected (FAIL=ON: not 0,
# else 0), and with FAIL=ON its output must name the cause expected (CAUSE, a regular
# expression).
#   cmake -DPROGRAM=<path> -DARGS=<a;b> -DFAIL=ON|OFF [-DCAUSE=<regex>] -P expect_status.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
message("${out}${err}")
if(FAIL)
  if(status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} exited 0, though its run must fail")
  endif()
  if(NOT "${out}${err}" MATCHES "${CAUSE}")
    message(FATAL_ERROR "${PROGRAM} failed (${status}) without naming the cause '${CAUSE}'")
  endif()
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited ${status}, though its run must pass")
endif()
