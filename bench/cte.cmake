korda_bench(bench_cte SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_cte.cpp DEPS korda_fiscalkit_cte_mdfe korda_crypto)
target_compile_definitions(bench_cte PRIVATE KORDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORDA_SCHEMA_DIR="${CMAKE_SOURCE_DIR}/fiscalkit/schemas")
