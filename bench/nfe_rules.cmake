korda_bench(bench_nfe_rules SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nfe_rules.cpp DEPS korda_fiscalkit_nfe_model)
