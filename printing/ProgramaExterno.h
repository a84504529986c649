#pragma once
// The outside programs the prints run (the office suite that renders documents, the PDF
// rasteriser, the spooler's queue listing): found on the PATH, started without a shell, every
// argument passed as it is, waited for within a bound; and the private folders they work in.
#include <filesystem>
#include <string>
#include <vector>

namespace ProgramaExterno {

// The program's path: a path as given when it is executable, else the first executable of that
// name on the PATH; empty when there is none.
std::string Localiza(const std::string& programa);

// Runs the program with its arguments and waits at most `segundos`; answers its exit status, -1
// when it could not start, -2 when it did not end in time (it is then killed). What it prints goes
// to `saida` when given, else nowhere.
int Executa(const std::string& programa, const std::vector<std::string>& argumentos, int segundos,
            std::string* saida = nullptr);

// A private folder "/tmp/<prefixo>-XXXXXX", removed with everything in it when the object goes.
class TPastaTemporaria {
 public:
  explicit TPastaTemporaria(const std::string& prefixo);
  ~TPastaTemporaria();
  TPastaTemporaria(const TPastaTemporaria&) = delete;
  TPastaTemporaria& operator=(const TPastaTemporaria&) = delete;
  const std::filesystem::path& Caminho() const { return caminho_; }

 private:
  std::filesystem::path caminho_;
};

}  // namespace ProgramaExterno
