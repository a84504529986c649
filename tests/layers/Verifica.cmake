# What the checker tests share: `check(expect_ok what)` runs CHECKER on the tree in WORK and stops the
# test when it refuses a sound tree or passes a planted fault; `expect_named(out ...)` stops it when the
# checker's output lacks one of the texts given.
function(check expect_ok what)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECKER} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: the checker refused a sound tree:\n${out}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${what}: the checker passed a planted fault:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_named out)
  foreach(text IN LISTS ARGN)
    string(FIND "${out}" "${text}" at)
    if(at LESS 0)
      message(FATAL_ERROR "the checker did not name ${text}:\n${out}")
    endif()
  endforeach()
endfunction()
