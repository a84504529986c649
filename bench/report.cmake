korda_bench(bench_report SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_report.cpp DEPS korda_report)
