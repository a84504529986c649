# Runs every example command line of the README ("    ./build/korda-host ...") as a user would, from
# a folder laid out like the project root (build/ and host/ linked), and fails on the first one
# that does not succeed. -DREADME=<file> -DBUILD=<build folder> -DSOURCE=<project> -DWORK=<scratch>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/build)
# build/ is a folder of the scratch's own, its entries linked to the build's: korda-host (and the
# layers' program it starts) take the folder they are started from as their host folder, where the
# components create their working folders (Log/, LogErro/, ...), so they are hard links (copies
# where the file system refuses one) and those folders are left out.
file(GLOB entradas LIST_DIRECTORIES true ${BUILD}/*)
foreach(entrada IN LISTS entradas)
  get_filename_component(nome ${entrada} NAME)
  if(nome MATCHES "^(Log|LogErro|XmlDestinatario|XmlTomadorServico|Downloads|Temp|fiscalkit\\.key)$|_exception\\.log$")
    continue()
  endif()
  if(IS_DIRECTORY ${entrada})
    file(CREATE_LINK ${entrada} ${WORK}/build/${nome} SYMBOLIC)
  else()
    file(CREATE_LINK ${entrada} ${WORK}/build/${nome} COPY_ON_ERROR)
  endif()
endforeach()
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
