// Writes the model databases the tests' fixtures copy (erpdb::Fixture): korda_fixture_models <folder>.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "erpdb/Fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: korda_fixture_models <pasta>\n");
    return 2;
  }
  try {
    const std::filesystem::path pasta = argv[1];
    std::filesystem::create_directories(pasta);
    for (bool demo : {true, false}) {
      // Written under another name and renamed, so a test never copies a half-written model.
      const std::string final = (pasta / erpdb::FixtureModelName(demo, "DEMO")).string();
      erpdb::WriteFixtureModel(final + ".novo", demo, "DEMO");
      std::filesystem::rename(final + ".novo", final);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korda_fixture_models: %s\n", e.what());
    return 1;
  }
  return 0;
}
