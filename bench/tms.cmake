korda_bench(bench_tms SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tms.cpp DEPS korda_tms)
