korda_bench(bench_nfe SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nfe.cpp DEPS korda_fiscalkit_nfe korda_crypto)
target_compile_definitions(bench_nfe PRIVATE KORDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORDA_SCHEMA_DIR="${CMAKE_SOURCE_DIR}/fiscalkit/schemas")
