# Runs every example command line of the README ("    ./build/korda-host ...") as a user would, from
# a folder laid out like the project root (build/ and host/ linked), and fails on the first one
# that does not succeed. -DREADME=<file> -DBUILD=<build folder> -DSOURCE=<project> -DWORK=<scratch>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(CREATE_LINK ${BUILD} ${WORK}/build SYMBOLIC)
file(CREATE_LINK ${SOURCE}/host ${WORK}/host SYMBOLIC)
file(STRINGS ${README} lines REGEX "^    \\./build/korda-host ")
list(LENGTH lines count)
if(count LESS 3)
  message(FATAL_ERROR "the README has ${count} example lines of korda-host")
endif()
foreach(line IN LISTS lines)
  string(STRIP "${line}" command)
  execute_process(COMMAND sh -c "${command}" WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE out INPUT_FILE /dev/null)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "README example failed (${rc}): ${command}\n${out}")
  endif()
  message(STATUS "ok: ${command}")
endforeach()
file(REMOVE_RECURSE ${WORK})
