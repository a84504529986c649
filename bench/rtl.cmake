korda_bench(bench_rtl SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_rtl.cpp DEPS korda_rtl)
