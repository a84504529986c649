// The schema packages and sample files ship with the module; when the team's shared folder is
// beside the clone, the shipped copies must be the same files, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `reference` exists under `shipped` with the same bytes.
void ExpectSameTree(const fs::path& reference, const fs::path& shipped) {
  size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(reference)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), reference);
    ASSERT_TRUE(fs::exists(shipped / rel)) << "não enviado com o módulo: " << rel;
    EXPECT_EQ(Bytes(e.path()), Bytes(shipped / rel)) << "diferente do oficial: " << rel;
    ++count;
  }
  EXPECT_GT(count, 0u);
}

TEST(ShippedFiles, SchemasAndSamplesEqualTheSharedOnes) {
  const fs::path shared = KORDA_SHARED_DIR;
  if (!fs::is_directory(shared / "schemas")) GTEST_SKIP() << "sem pasta compartilhada ao lado do clone";
  for (const char* pkg : {"nfe", "cte", "mdfe"})
    ExpectSameTree(shared / "schemas" / pkg, fs::path(KORDA_SCHEMA_DIR) / pkg);
  ExpectSameTree(shared / "samples", KORDA_SAMPLES_DIR);
}

TEST(ShippedFiles, RootSchemasOfEachPackageArePresent) {
  const fs::path root = KORDA_SCHEMA_DIR;
  for (const char* f : {"nfe/PL_009_V4/nfe_v4.00.xsd", "nfe/PL_009_V4/enviNFe_v4.00.xsd", "cte/v4.00/cte_v4.00.xsd",
                        "mdfe/v3.00/mdfe_v3.00.xsd"})
    EXPECT_TRUE(fs::exists(root / f)) << f;
}

}  // namespace
