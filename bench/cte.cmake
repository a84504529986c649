korda_bench(bench_cte SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_cte.cpp DEPS korda_fiscalkit_cte_mdfe korda_crypto)
