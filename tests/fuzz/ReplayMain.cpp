// Runs a fuzz target once over every file of the folders (or files) given: the ordinary build
// keeps the fuzz seeds and any crash inputs added to them as regression tests. In a target that
// links the fiscal kit, the kit's working folder (where the logs of the exceptions the inputs
// raise are written, by default beside the program in the build tree) is a temporary folder of
// the run, removed at its end.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The kit's setting of the working folder: weak, so a target without the kit links without it.
namespace vizPaths {
[[gnu::weak]] void SetWorkDir(const std::string& aDir);
}

namespace fs = std::filesystem;

namespace {

void RunFile(const fs::path& p, size_t& count) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ++count;
}

// The run's working folder for the kit, removed with what the inputs left in it.
class PastaDeTrabalho {
 public:
  PastaDeTrabalho() {
    if (!vizPaths::SetWorkDir) return;
    const char* base = std::getenv("TMPDIR");
    std::string modelo = std::string(base && *base ? base : "/tmp") + "/korda-fuzz-XXXXXX";
    if (::mkdtemp(modelo.data()) == nullptr) return;
    pasta_ = modelo + "/";
    vizPaths::SetWorkDir(pasta_);
  }
  ~PastaDeTrabalho() {
    if (pasta_.empty()) return;
    vizPaths::SetWorkDir("");
    std::error_code ec;
    fs::remove_all(pasta_, ec);
  }
  PastaDeTrabalho(const PastaDeTrabalho&) = delete;
  PastaDeTrabalho& operator=(const PastaDeTrabalho&) = delete;

 private:
  std::string pasta_;
};

}  // namespace

int main(int argc, char** argv) {
  const PastaDeTrabalho trabalho;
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
