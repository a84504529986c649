# Runs the circle checker on a small tree: a form and two platforms that depend on it pass; once the
# form's source includes a platform, the form and that platform are named, and the other one is not.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/CMakeLists.txt "set(KORDA_FOLDERS\n  app)\n")
file(WRITE ${WORK}/app/Form.h "#pragma once\n#include <string>\n")
file(WRITE ${WORK}/app/Form.cpp "#include \"app/Form.h\"\n")
file(WRITE ${WORK}/app/PlatA.h "#pragma once\n#include \"app/Form.h\"\n")
file(WRITE ${WORK}/app/PlatA.cpp "#include \"app/PlatA.h\"\n")
file(WRITE ${WORK}/app/PlatB.cpp "#include \"app/Form.h\"\n")

include(${CMAKE_CURRENT_LIST_DIR}/Verifica.cmake)

check(TRUE "platforms on their form")
file(APPEND ${WORK}/app/Form.cpp "#include \"app/PlatA.h\"\n")
check(FALSE "the form including a platform")
expect_named("${out}" "app/Form -> app/PlatA" "app/PlatA -> app/Form")
string(FIND "${out}" "app/PlatB" at)
if(NOT at LESS 0)
  message(FATAL_ERROR "the checker named a unit on no circle:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
