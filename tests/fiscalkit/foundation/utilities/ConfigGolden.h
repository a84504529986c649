#pragma once
// The text a component's SaveConfig writes, checked against a golden file: each case loads a store
// text, saves into an empty store and onto the store it loaded, and loads the saved text back. The
// host folder, the process's temporary folder and the protected secrets (new on every save) are written as placeholders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rtl/IniFile.h"

namespace configGolden {

// Replaces from each aInicio up to the end of the line or aFim (included) by aPor.
inline void Trocar(std::string& aTexto, const std::string& aInicio, const char* aFim, const std::string& aPor) {
  for (std::size_t p = 0; (p = aTexto.find(aInicio, p)) != std::string::npos; p += aPor.size()) {
    std::size_t f = aTexto.find_first_of(std::string("\r\n") + aFim, p + aInicio.size());
    if (f == std::string::npos) f = aTexto.size();
    else if (aTexto[f] != '\r' && aTexto[f] != '\n') ++f;
    aTexto.replace(p, f - p, aPor);
  }
}

inline std::string Normalizado(std::string aTexto, const std::string& aHost) {
  for (std::size_t p; (p = aTexto.find(aHost)) != std::string::npos;) aTexto.replace(p, aHost.size(), "<host>/");
  // The process's temporary folder, and the folders a test made in it ("korda-…").
  const char* temp = std::getenv("KORDA_TESTE_TEMP");
  const std::string raiz = temp && *temp ? std::string(temp) + "/" : std::string("/tmp/");
  for (std::size_t p; (p = aTexto.find(raiz)) != std::string::npos;) {
    std::size_t f = p + raiz.size();
    for (std::size_t b; aTexto.compare(f, 6, "korda-") == 0 && (b = aTexto.find_first_of("/\r\n", f)) != std::string::npos &&
                        aTexto[b] == '/';)
      f = b + 1;
    aTexto.replace(p, f - p, "<temp>/");
  }
  Trocar(aTexto, "{enc}", "", "{enc}*");
  return aTexto;
}

inline void Conferir(const std::string& aArquivo, const std::string& aTexto) {
  if (std::getenv("KORDA_GRAVAR_GOLDEN")) {
    std::ofstream(aArquivo, std::ios::binary) << aTexto;
    return;
  }
  std::ifstream in(aArquivo, std::ios::binary);
  ASSERT_TRUE(in) << aArquivo;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(aTexto, ss.str()) << aArquivo;
}

// aNovo makes a component ready to load (its key and section set as the caller uses it); "<host>/"
// in aEntrada stands for the host folder. aIdaEVolta: the saved text loads back to the same text.
template <class C, class Novo>
void ConferirCaso(const std::string& aPasta, const std::string& aNome, const std::string& aEntrada,
                  const std::string& aHost, Novo&& aNovo, bool aIdaEVolta = true) {
  SCOPED_TRACE(aNome);
  rtl::TMemIniFile entrada("");
  std::string texto = aEntrada;
  for (std::size_t p; (p = texto.find("<host>/")) != std::string::npos;) texto.replace(p, 7, aHost);
  entrada.SetText(texto);
  C a;
  aNovo(a);
  a.LoadConfig(&entrada);
  rtl::TMemIniFile vazio("");
  a.SaveConfig(&vazio);
  const std::string salvo = Normalizado(vazio.ToText(), aHost);
  Conferir(aPasta + aNome + ".ini", salvo);
  a.SaveConfig(&entrada);
  Conferir(aPasta + aNome + "-sobre.ini", Normalizado(entrada.ToText(), aHost));
  if (!aIdaEVolta) return;
  C b;
  aNovo(b);
  b.LoadConfig(&vazio);
  rtl::TMemIniFile outra("");
  b.SaveConfig(&outra);
  EXPECT_EQ(Normalizado(outra.ToText(), aHost), salvo);
}

}  // namespace configGolden
