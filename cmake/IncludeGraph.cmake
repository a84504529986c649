# What the include checks share: the folder list of KORDA_FOLDERS in ROOT/CMakeLists.txt (in the
# variable `folders`, in order) and `resolve`, the file a quoted include names. `checker` names the
# calling check in its errors.
cmake_policy(SET CMP0007 NEW)
if(NOT ROOT)
  message(FATAL_ERROR "${checker}: give -DROOT=<project folder>")
endif()
file(READ ${ROOT}/CMakeLists.txt top)
string(REGEX MATCH "set\\(KORDA_FOLDERS([^)]*)\\)" block "${top}")
if(NOT block)
  message(FATAL_ERROR "${checker}: no set(KORDA_FOLDERS ...) in ${ROOT}/CMakeLists.txt")
endif()
string(REGEX REPLACE "#[^\n]*" "" folders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "[ \t\r\n]+" ";" folders "${folders}")
list(REMOVE_ITEM folders "")

# The file an include names: a folder split into areas still exports its areas' headers under its
# own path ("fiscalkit/foundation/X.h" for fiscalkit/foundation/xsd/X.h), so a header that is not
# where the path says is looked for in the areas of that folder.
function(resolve inc out)
  set(${out} "${inc}" PARENT_SCOPE)
  if(EXISTS ${ROOT}/${inc})
    return()
  endif()
  get_filename_component(dir "${inc}" DIRECTORY)
  get_filename_component(name "${inc}" NAME)
  if(dir STREQUAL "")
    return()
  endif()
  file(GLOB found RELATIVE ${ROOT} ${ROOT}/${dir}/*/${name})
  list(LENGTH found n)
  if(n EQUAL 1)
    set(${out} "${found}" PARENT_SCOPE)
  endif()
endfunction()
