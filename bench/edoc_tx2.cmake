korda_bench(bench_edoc_tx2 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_edoc_tx2.cpp DEPS korda_edoc_common korda_erpdb)
