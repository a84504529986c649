korda_bench(bench_nfe_model SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nfe_model.cpp DEPS korda_fiscalkit_nfe_model korda_crypto korda_xml)
target_compile_definitions(bench_nfe_model PRIVATE KORDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
