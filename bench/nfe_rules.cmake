korda_bench(bench_nfe_rules SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nfe_rules.cpp DEPS korda_fiscalkit_nfe_model)
target_compile_definitions(bench_nfe_rules PRIVATE KORDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
