# Shared build helpers for the folders of the project.
include(GNUInstallDirs)
find_package(PkgConfig REQUIRED)

# -Wshadow=local is gcc's alone.
set(KORDA_WARNINGS -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor
    -Wno-unused-parameter -Wno-missing-field-initializers)
if(KORDA_WERROR)
  list(APPEND KORDA_WARNINGS -Werror)
endif()
if(KORDA_FUZZ)
  # Every library gets coverage feedback; the fuzz targets add libFuzzer's own main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(KORDA_FUZZ OR KORDA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang links the checkers' runtime into executables only, so a shared library linked with
    # --no-undefined (the module) would miss its symbols: every program and library uses the
    # runtime's shared form instead, found through the run path.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
      OUTPUT_VARIABLE KORDA_CLANG_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    add_link_options(-shared-libasan -Wl,-rpath,${KORDA_CLANG_RUNTIME_DIR})
  endif()
endif()

# korda_public_folder(<target> <scope> [<folder>])
# Makes the headers of one folder (default: the calling one) visible to the target as
# "<folder>/<header>" and nothing else of the tree: the include root is a folder of the build tree
# holding only a link to that folder. A target so sees its own folder and those of the targets it
# links, so a header of a layer it does not use does not compile.
function(korda_public_folder target scope)
  if(ARGC GREATER 2)
    set(folder ${ARGV2})
  else()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(root ${CMAKE_BINARY_DIR}/include/${id})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# korda_area_headers(<target>)
# For an area of a folder split into areas (fiscalkit/foundation/xsd, ...): exports the area's
# headers also under the folder's own path ("fiscalkit/foundation/<header>"), the path they had
# before the split, so that callers keep their includes. The include root holds one link per header
# of the area and nothing else, so a target still sees only the areas it links.
function(korda_area_headers target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(parent ${folder} DIRECTORY)
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(root ${CMAKE_BINARY_DIR}/include/${id}_area)
  file(GLOB headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(MAKE_DIRECTORY ${root}/${parent})
  foreach(h IN LISTS headers)
    if(NOT EXISTS ${root}/${parent}/${h})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${h} ${root}/${parent}/${h} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# korda_library(<target> [AREA] [DEPS <targets/libs>...] [PKG <pkg-config modules>...])
# A static library of every .cpp in the calling folder (not recursive). It exports only its own
# folder's headers; the ones of the layers below come with its DEPS. AREA: the folder is an area of
# its parent folder (korda_area_headers).
function(korda_library target)
  cmake_parse_arguments(K "AREA" "" "DEPS;PKG;SOURCES" ${ARGN})
  if(K_SOURCES)
    set(srcs ${K_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  korda_public_folder(${target} PUBLIC)
  if(K_AREA)
    korda_area_headers(${target})
  endif()
  target_compile_options(${target} PRIVATE ${KORDA_WARNINGS})
  if(K_DEPS)
    target_link_libraries(${target} PUBLIC ${K_DEPS})
  endif()
  foreach(pkg IN LISTS K_PKG)
    string(MAKE_C_IDENTIFIER "${pkg}" pkgid)
    string(TOUPPER "${pkgid}" pkgid)
    if(NOT TARGET PkgConfig::${pkgid})
      pkg_check_modules(${pkgid} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${target} PUBLIC PkgConfig::${pkgid})
  endforeach()
endfunction()

# Where the build writes the model databases the tests' fixtures copy (tests/support).
set(KORDA_FIXTURE_MODELS ${CMAKE_BINARY_DIR}/fixture-models)

# korda_tree_paths(<target>)
# The target's sources name the project's folders (KORDA_SOURCE_DIR, KORDA_SCHEMA_DIR,
# KORDA_SAMPLES_DIR, KORDA_SHARED_DIR, KORDA_BINARY_DIR and korda_binary_file() definitions) through
# tests/support/TreePaths.h, which finds them at run time from the executable: the compile lines
# hold only relative ways, the same in every clone, so the compiler cache serves another clone too.
# The executable is written to the calling folder's build folder.
function(korda_tree_paths target)
  file(RELATIVE_PATH to_binary ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR})
  file(RELATIVE_PATH to_source ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/TreePaths.h)
  target_compile_definitions(${target} PRIVATE KORDA_TREE_TO_BINARY="${to_binary}"
    KORDA_TREE_TO_SOURCE="${to_source}")
endfunction()

# korda_binary_file(<target> <macro> <built target>)
# Defines <macro> in the target's sources as the path of what <built target> writes (its executable
# or library), found as korda_tree_paths() does.
function(korda_binary_file target macro built)
  target_compile_definitions(${target} PRIVATE
    "${macro}=::korda_tree::InBinary(\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${built}>,${CMAKE_BINARY_DIR}>\")")
endfunction()

# korda_embedded_texts(<out> <pattern> <delimiter>)
# Sets <out> to the C++ initializer rows {"<name>", R"<delimiter>(<text>)<delimiter>"}, one per file of
# the calling folder that matches <pattern> (a glob relative to it), sorted by path: files compiled in
# so that nothing of them is read at run time. A changed file configures again, so the compiled-in
# text follows it.
function(korda_embedded_texts out pattern delimiter)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  list(SORT files)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  set(body "")
  foreach(f IN LISTS files)
    file(READ ${f} txt)
    get_filename_component(n ${f} NAME_WE)
    string(APPEND body "  {\"${n}\", R\"${delimiter}(${txt})${delimiter}\"},\n")
  endforeach()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

# korda_test(<name> SOURCES <files>... DEPS <targets>... [TIMEOUT <seconds>])
# A GoogleTest executable registered with CTest, one CTest entry per test case; each case may run
# TIMEOUT seconds (300 unless given).
function(korda_test name)
  cmake_parse_arguments(K "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT K_TIMEOUT)
    set(K_TIMEOUT 300)
  endif()
  add_executable(${name} ${K_SOURCES} $<TARGET_OBJECTS:korda_test_main>)
  # Tests are no layer: they may reach their own helpers anywhere below tests/.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORDA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${K_DEPS} GTest::gtest GTest::gmock)
  # The stand-in database's fixtures copy the model databases the build writes.
  add_dependencies(${name} korda_fixture_model_files)
  korda_tree_paths(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${K_TIMEOUT} ENVIRONMENT "KORDA_FIXTURE_MODELS=${KORDA_FIXTURE_MODELS}")
endfunction()

# korda_fuzz(<name> SOURCES <files>... DEPS <targets>... SEEDS <folders>...)
# A fuzz target: a file defining LLVMFuzzerTestOneInput. With KORDA_FUZZ it links libFuzzer
# (scripts/fuzz.sh runs it from its seed folders); otherwise it links a driver that feeds it every
# seed file once, registered with CTest, so the seeds stay regression tests of the ordinary build.
function(korda_fuzz name)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(KORDA_FUZZ)
    add_executable(${name} ${K_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # libFuzzer runs every seed once and stops when asked for no runs of its own. Its link puts the
    # C++ library before the checkers' shared runtime, which the runtime would refuse to start with
    # (scripts/fuzz.sh says the same).
    add_test(NAME Fuzz.${name}.Seeds COMMAND ${name} -runs=0 ${K_SEEDS})
    set_tests_properties(Fuzz.${name}.Seeds PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
  else()
    add_executable(${name} ${K_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/ReplayMain.cpp)
    add_test(NAME Fuzz.${name}.Seeds COMMAND ${name} ${K_SEEDS})
  endif()
  set_tests_properties(Fuzz.${name}.Seeds PROPERTIES TIMEOUT 300)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORDA_WARNINGS})
  korda_tree_paths(${name})
  target_link_libraries(${name} PRIVATE ${K_DEPS})
  add_dependencies(fuzz-targets ${name})
  string(REPLACE ";" " " seeds "${K_SEEDS}")
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${name} ${seeds}\n")
endfunction()
