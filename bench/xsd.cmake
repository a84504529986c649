korda_bench(bench_xsd SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_xsd.cpp DEPS korda_fiscalkit_foundation)
target_compile_definitions(bench_xsd PRIVATE KORDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
