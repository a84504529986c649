korda_bench(bench_db SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_db.cpp DEPS korda_erpdb)
