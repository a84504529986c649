korda_bench(bench_print_data SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_print_data.cpp DEPS korda_fiscalkit_print_data)
target_compile_definitions(bench_print_data PRIVATE KORDA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KORDA_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures/samples")
