korda_bench(bench_slips SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_slips.cpp DEPS korda_slips)
