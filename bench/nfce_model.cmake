korda_bench(bench_nfce_model SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nfce_model.cpp DEPS korda_fiscalkit_nfce)
target_include_directories(bench_nfce_model PRIVATE ${CMAKE_SOURCE_DIR})
