# Installs the build into a temporary prefix (stripped) and runs the installed `bin/korda-host demo`
# with the source and build trees out of sight and the prefix read-only (in a mount namespace of its
# own, where the machine allows one), as an installation under /opt runs: the same story must end
# without an error step, with the NF-e, a slip and the CNAB file under its output folder, and the
# components' working folders in the user's data folder.
# -DBUILD=<build folder> -DSOURCE=<project> -DWORK=<scratch folder outside both>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The install writes its list of files into the build folder: the build's own list, when it has
# one, is kept, and the test's taken out again.
set(manifest ${BUILD}/install_manifest.txt)
if(EXISTS ${manifest})
  file(COPY_FILE ${manifest} ${WORK}/install_manifest.txt)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix --strip
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(EXISTS ${WORK}/install_manifest.txt)
  file(COPY_FILE ${WORK}/install_manifest.txt ${manifest})
else()
  file(REMOVE ${manifest})
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()
# The NF-e file templates and schema folders of the manual versions 3.0, 4.0 and 5.0, for every state.
foreach(versao vm30 vm40 vm50)
  foreach(f Templates/${versao}/SP/pedido_status.soap Templates/${versao}/TO/pedido_enviarnota.xml
            Templates/${versao}/AC/envio.soap Templates/${versao}/Conversor/NFeDataSets.xml Esquemas/${versao}/Mapping.txt
            Esquemas/${versao}/servicosNFe_v2.xsd Esquemas/${versao}/consCad_v2.00.xsd)
    if(NOT EXISTS ${WORK}/prefix/lib/korda/${f})
      message(FATAL_ERROR "cmake --install did not install lib/korda/${f}")
    endif()
  endforeach()
endforeach()
# Under the sanitizers the leak checker reads its suppressions from the source tree, which is hidden
# while the demo runs: it reads a copy beside the installed folder.
if(DEFINED ENV{LSAN_OPTIONS} AND "$ENV{LSAN_OPTIONS}" MATCHES "suppressions=([^:]+)")
  set(supp ${CMAKE_MATCH_1})
  if(EXISTS ${supp})
    file(COPY_FILE ${supp} ${WORK}/lsan.supp)
    string(REPLACE "suppressions=${supp}" "suppressions=${WORK}/lsan.supp" lsan "$ENV{LSAN_OPTIONS}")
    set(ENV{LSAN_OPTIONS} "${lsan}")
  endif()
endif()
# The user's data folder of the run.
set(ENV{XDG_DATA_HOME} ${WORK}/dados)
set(demo ${WORK}/prefix/bin/korda-host demo --out ${WORK}/out --script ${WORK}/prefix/lib/korda/roteiros/notas.txt)
string(REPLACE ";" " " demo_line "${demo}")
execute_process(COMMAND unshare --mount true RESULT_VARIABLE can_hide OUTPUT_QUIET ERROR_QUIET)
set(read_only FALSE)
if(can_hide EQUAL 0)
  set(read_only TRUE)
  # Each tree is covered by an empty folder (the build's first: it may lie inside the source's), so
  # nothing of them can be read while the demo runs; the prefix is mounted again read-only, which
  # binds its owner too.
  execute_process(COMMAND unshare --mount sh -c
                  "mount --make-rprivate / && mount -t tmpfs none '${BUILD}' && mount -t tmpfs none '${SOURCE}' && \
mount --bind '${WORK}/prefix' '${WORK}/prefix' && mount -o remount,bind,ro '${WORK}/prefix' && ${demo_line}"
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out INPUT_FILE /dev/null)
else()
  if(DEFINED ENV{KORDA_CI})
    message(FATAL_ERROR "unshare --mount is not allowed here: the trees cannot be hidden")
  endif()
  message(STATUS "unshare --mount is not allowed here: the demo runs with the trees in place")
  execute_process(COMMAND ${demo} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out
                  INPUT_FILE /dev/null)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed demo failed (${rc}):\n${out}")
endif()
foreach(expected "camadas concluídas sem erros" "korda-host: arquivos gravados em ")
  string(FIND "${out}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the installed demo did not print \"${expected}\":\n${out}")
  endif()
endforeach()
string(FIND "${out}" "ERRO nesta etapa" at)
if(NOT at LESS 0)
  message(FATAL_ERROR "a step of the installed demo failed:\n${out}")
endif()
file(GLOB nfe ${WORK}/out/nfe/*-nfe.xml)
foreach(f ${WORK}/out/boletos/boleto-341-titulo-9701.pdf ${WORK}/out/boletos/341-remessa-cnab400.rem)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "the installed demo did not write ${f}")
  endif()
endforeach()
if(NOT nfe)
  message(FATAL_ERROR "the installed demo wrote no NF-e under out/nfe/")
endif()
# The NF-e component logs the rejection the story provokes in its error-log folder, which the
# read-only prefix cannot hold.
if(read_only AND NOT EXISTS ${WORK}/dados/korda/LogErro/nfe_exception.log)
  message(FATAL_ERROR "the installed demo wrote no error log under the user's data folder (dados/korda/LogErro/)")
endif()
file(REMOVE_RECURSE ${WORK})
