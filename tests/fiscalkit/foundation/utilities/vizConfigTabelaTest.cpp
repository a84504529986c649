// The table-driven store: each kind read and written as the components store it, the load order
// apart from the written order, the older key kept where the store has it, and keys written only
// when configured.
#include <gtest/gtest.h>

#include "fiscalkit/foundation/vizConfigTabela.h"

namespace {

struct Componente {
  std::string pasta, arquivo, senha = "anterior", token = "padrao", ca;
  int copias = 0;
  bool ligado = false;
};

using C = Componente;
using namespace vizConfigStore::tipos;

const std::vector<vizConfigStore::TChave<C>>& Tabela() {
  static const std::vector<vizConfigStore::TChave<C>> t = {
      // Written first, loaded after "Pasta": its setter sees the folder.
      {nullptr, "Arquivo", T, "a.ini", 2, [](C& c) { return c.arquivo; },
       [](C& c, const std::string& v) { c.arquivo = c.pasta + v; }},
      {nullptr, "Pasta", T, "base/", 1, [](C& c) { return c.pasta; }, [](C& c, const std::string& v) { c.pasta = v; }},
      {"OUTRA", "Copias", N, "1", 3, [](C& c) { return std::to_string(c.copias); },
       [](C& c, const std::string& v) { c.copias = vizConfigStore::Inteiro(v, 0); }},
      {nullptr, "Ligado", B, "0", 4, [](C& c) { return vizConfigStore::TextoLogico(c.ligado); },
       [](C& c, const std::string& v) { c.ligado = v == "1"; }, nullptr, "LigadoAntigo"},
      {nullptr, "Senha", S, "", 5, [](C& c) { return c.senha; }, [](C& c, const std::string& v) { c.senha = v; }},
      {nullptr, "Token", P, nullptr, 6, [](C& c) { return c.token; }, [](C& c, const std::string& v) { c.token = v; }},
      {nullptr, "CA", T, "", 7, [](C& c) { return c.ca; }, [](C& c, const std::string& v) { c.ca = v; },
       [](C& c) { return !c.ca.empty(); }},
      {nullptr, "Versao", T, "", 0, [](C&) { return std::string("9"); }, nullptr},
  };
  return t;
}

vizConfigStore::TRegrasConfig<C> Regras(bool aNumerico) {
  auto r = vizConfigStore::RegrasDaSecao<C>("PRINCIPAL");
  r.logicoNumerico = aNumerico;
  r.proteger = [](C&, const std::string& v) { return v.empty() ? v : "{x}" + v; };
  r.desproteger = [](C&, const std::string& v) { return v.rfind("{x}", 0) == 0 ? v.substr(3) : v; };
  return r;
}

TEST(ConfigTabela, LoadsEachKindAsStored) {
  struct Caso {
    const char* ini;
    bool numerico;
    std::string arquivo, senha, token;
    int copias;
    bool ligado;
  };
  const Caso casos[] = {
      {"", false, "base/a.ini", "", "padrao", 1, false},
      {"[PRINCIPAL]\nPasta=p/\nArquivo=b.ini\nSenha={x}s1\nToken={x}t1\nLigado=\n[OUTRA]\nCopias= 7 \n", false,
       "p/b.ini", "s1", "t1", 7, true},
      // A plain value written before protection reads as it is; a bad number takes the default.
      {"[PRINCIPAL]\nSenha=simples\nLigado=False\n[OUTRA]\nCopias=x\n", false, "base/a.ini", "simples", "padrao", 1,
       false},
      // Read as numbers, an empty switch takes its default and any non-zero number is on.
      {"[PRINCIPAL]\nLigado=\n", true, "base/a.ini", "", "padrao", 1, false},
      {"[PRINCIPAL]\nLigado=2\n", true, "base/a.ini", "", "padrao", 1, true},
      // The older key wins where the store has it.
      {"[PRINCIPAL]\nLigado=0\nLigadoAntigo=1\n", false, "base/a.ini", "", "padrao", 1, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.ini);
    rtl::TMemIniFile ini("");
    ini.SetText(k.ini);
    C c;
    vizConfigStore::CarregarTabela(c, ini, Tabela(), Regras(k.numerico));
    EXPECT_EQ(c.arquivo, k.arquivo);
    EXPECT_EQ(c.senha, k.senha);
    EXPECT_EQ(c.token, k.token);
    EXPECT_EQ(c.copias, k.copias);
    EXPECT_EQ(c.ligado, k.ligado);
  }
}

TEST(ConfigTabela, SavesInTableOrderKeepingTheStoresKeys) {
  C c;
  c.pasta = "p/";
  c.arquivo = "p/b.ini";
  c.senha = "s1";
  c.token = "";
  c.copias = 3;
  c.ligado = true;
  rtl::TMemIniFile novo("");
  vizConfigStore::GravarTabela(c, novo, Tabela(), Regras(false));
  EXPECT_EQ(novo.ToText(),
            "[PRINCIPAL]\r\nArquivo=p/b.ini\r\nPasta=p/\r\nLigado=1\r\nSenha={x}s1\r\nToken=\r\nVersao=9\r\n\r\n"
            "[OUTRA]\r\nCopias=3\r\n\r\n");
  rtl::TMemIniFile velho("");
  velho.SetText("[PRINCIPAL]\r\nLigadoAntigo=0\r\nCA=antiga\r\n");
  c.ca = "nova";
  vizConfigStore::GravarTabela(c, velho, Tabela(), Regras(false));
  EXPECT_EQ(velho.ToText(),
            "[PRINCIPAL]\r\nLigadoAntigo=1\r\nCA=nova\r\nArquivo=p/b.ini\r\nPasta=p/\r\nSenha={x}s1\r\nToken=\r\n"
            "Versao=9\r\n\r\n[OUTRA]\r\nCopias=3\r\n\r\n");
}

TEST(ConfigTabela, CertificateNameLosesItsFirstLineBreak) {
  struct Caso {
    const char* texto;
    const char* gravado;
  };
  for (const Caso& k : {Caso{"EMPRESA\r\n", "EMPRESA"}, Caso{"EMPRESA\n", "EMPRESA"}, Caso{"A\r\nB\r\n", "AB\r\n"},
                        Caso{"A\nB\n", "AB\n"}, Caso{"", ""}})
    EXPECT_EQ(vizConfigStore::NomeCertificadoGravado(k.texto), k.gravado) << k.texto;
}

}  // namespace
