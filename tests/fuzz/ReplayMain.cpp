// Runs a fuzz target once over every file of the folders (or files) given: the ordinary build
// keeps the fuzz seeds and any crash inputs added to them as regression tests.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

void RunFile(const fs::path& p, size_t& count) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ++count;
}

}  // namespace

int main(int argc, char** argv) {
  size_t count = 0;
  LLVMFuzzerTestOneInput(nullptr, 0);
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    if (fs::is_directory(arg)) {
      for (const auto& e : fs::recursive_directory_iterator(arg))
        if (e.is_regular_file()) RunFile(e.path(), count);
    } else if (fs::is_regular_file(arg)) {
      RunFile(arg, count);
    } else {
      std::cerr << "semente não encontrada: " << arg << "\n";
      return 1;
    }
  }
  std::cout << count << " entrada(s) sem falha\n";
  return 0;
}
