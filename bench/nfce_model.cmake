korda_bench(bench_nfce_model SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nfce_model.cpp DEPS korda_fiscalkit_nfce)
target_compile_definitions(bench_nfce_model PRIVATE KORDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_include_directories(bench_nfce_model PRIVATE ${CMAKE_SOURCE_DIR})
