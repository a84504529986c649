korda_bench(bench_xsd SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_xsd.cpp DEPS korda_fiscalkit_foundation)
