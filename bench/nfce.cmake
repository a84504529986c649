korda_bench(bench_nfce SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_nfce.cpp DEPS korda_fiscalkit_nfce korda_crypto)
target_include_directories(bench_nfce PRIVATE ${CMAKE_SOURCE_DIR})
