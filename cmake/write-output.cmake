# Runs PROGRAM with the arguments ARGS (a list) and writes what it prints
# to OUTPUT; a failure fails the build.
#   cmake -DPROGRAM=... -DARGS=a;b -DOUTPUT=... -P write-output.cmake
execute_process(COMMAND "${PROGRAM}" ${ARGS} OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} failed: ${result}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
