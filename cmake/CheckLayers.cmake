# Checks the include graph against the layer order: cmake -DROOT=<project> -P cmake/CheckLayers.cmake
# The order is KORDA_FOLDERS in ROOT/CMakeLists.txt: a source of a folder may include headers of its
# own folder and of the folders listed before it, never of one listed after it. A header path is
# matched to the longest folder that holds it (a header a split folder exports under its own path, to
# the area that holds it); files and headers outside the listed folders
# (tests, benchmarks, system headers) are not checked. Exits non-zero listing every wrong arrow.
set(checker CheckLayers)
include(${CMAKE_CURRENT_LIST_DIR}/IncludeGraph.cmake)

# The listed folder that holds a path (the longest match), or "" when none does.
function(owner path out)
  set(best "")
  foreach(f IN LISTS folders)
    string(LENGTH "${f}" n)
    string(LENGTH "${best}" nb)
    if(path MATCHES "^${f}/" AND n GREATER nb)
      set(best "${f}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(wrong "")
set(files 0)
foreach(f IN LISTS folders)
  file(GLOB_RECURSE srcs RELATIVE ${ROOT} ${ROOT}/${f}/*.cpp ${ROOT}/${f}/*.h ${ROOT}/${f}/*.def)
  foreach(src IN LISTS srcs)
    owner("${src}" own)
    if(NOT own STREQUAL f)
      continue()  # a file of a nested listed folder is checked as that folder's
    endif()
    math(EXPR files "${files} + 1")
    list(FIND folders "${own}" own_at)
    file(STRINGS ${ROOT}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
      resolve("${inc}" at)
      owner("${at}" to)
      if(to STREQUAL "" OR to STREQUAL own)
        continue()
      endif()
      list(FIND folders "${to}" to_at)
      if(to_at GREATER own_at)
        list(APPEND wrong "${src}: ${own} -> ${to} (\"${inc}\")")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Includes against the layer order (a folder may use only the ones listed before it):\n  ${text}")
endif()
message(STATUS "Layer order kept: ${files} files in ${ROOT}")
