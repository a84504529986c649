# The native manager's send road needs the tax authority's peer of the tests.
if(TARGET korda_test_sefaz)
  find_package(GTest REQUIRED)
  korda_bench(bench_envio_nfe SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_envio_nfe.cpp
    ${CMAKE_SOURCE_DIR}/tests/fiscalkit/nfe/NFeAmbiente.cpp ${CMAKE_SOURCE_DIR}/tests/fiscalkit/foundation/TempDir.cpp
    ${CMAKE_SOURCE_DIR}/tests/edoc/native/LotesNFe.cpp
    DEPS korda_edoc_native korda_edoc_control korda_erpdb korda_fiscalkit_nfe korda_test_sefaz korda_crypto GTest::gtest)
  target_include_directories(bench_envio_nfe PRIVATE ${CMAKE_SOURCE_DIR})
endif()
