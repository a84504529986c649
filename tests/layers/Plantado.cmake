# Runs the layer checker on a small tree: it passes while every arrow points down the order, and
# fails, naming the file and the arrow, once a wrong include is planted.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/CMakeLists.txt "set(KORDA_FOLDERS\n  base/rtl base/db # the database\n  app\n  app/sub host)\n")
file(WRITE ${WORK}/base/rtl/Texto.h "#pragma once\n#include <string>\n")
file(WRITE ${WORK}/base/db/Banco.h "#pragma once\n#include \"base/rtl/Texto.h\"\n#include \"base/db/Cursor.h\"\n")
file(WRITE ${WORK}/app/Tela.cpp "#include \"base/db/Banco.h\"\n#include \"tests/support/Ajuda.h\"\n")
file(WRITE ${WORK}/app/sub/Parte.cpp "#include \"app/Tela.h\"\n")
file(WRITE ${WORK}/host/main.cpp "  #  include \"app/sub/Parte.h\"\n")
# An area's header included under its parent folder's path ("app/Peca.h" for app/sub/Peca.h).
file(WRITE ${WORK}/app/sub/Peca.h "#pragma once\n#include \"app/Tela.h\"\n")
file(APPEND ${WORK}/host/main.cpp "#include \"app/Peca.h\"\n")

include(${CMAKE_CURRENT_LIST_DIR}/Verifica.cmake)

check(TRUE "sound tree")
# A layer reaching up to one listed after it, and a parent folder's file reaching down to its later
# area (by the area's path or by its own): each is named.
file(WRITE ${WORK}/base/db/Cursor.h "#pragma once\n#include \"app/Tela.h\"\n")
file(APPEND ${WORK}/app/Tela.cpp "#include \"app/sub/Parte.h\"\n#include \"app/Peca.h\"\n")
check(FALSE "planted includes")
expect_named("${out}" "base/db/Cursor.h: base/db -> app (\"app/Tela.h\")"
             "app/Tela.cpp: app -> app/sub (\"app/sub/Parte.h\")" "app/Tela.cpp: app -> app/sub (\"app/Peca.h\")")
file(REMOVE_RECURSE ${WORK})
