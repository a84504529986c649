korda_bench(bench_edoc_tx2_cte SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_edoc_tx2_cte.cpp DEPS korda_edoc_common korda_erpdb)
