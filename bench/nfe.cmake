korda_bench(bench_nfe SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nfe.cpp DEPS korda_fiscalkit_nfe korda_crypto)
