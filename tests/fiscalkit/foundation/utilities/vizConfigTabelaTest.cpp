// The table-driven store: each kind read and written as the components store it, the load order
// apart from the written order, the older key kept where the store has it, and keys written only
// when configured.
#include <gtest/gtest.h>

#include <memory>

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

// A member's row by its pointers: a text, a number and a switch of the component, of a group held
// by value and of one held by unique_ptr, written once set or under an older key, as the
// hand-written rows above read and write them.
struct Grupo {
  std::string texto;
  int numero = 0;
  bool ligado = false;
};
struct ComGrupos {
  std::string ca;
  bool ligado = false;
  Grupo porValor;
  std::unique_ptr<Grupo> porPonteiro = std::make_unique<Grupo>();
};

TEST(ConfigTabela, MemberRowsReadAndWriteByTheMembersType) {
  using G = ComGrupos;
  using vizConfigStore::Membro;
  static const std::vector<vizConfigStore::TChave<G>> tabela = {
      Membro<G, &G::ca>(nullptr, "CA", T, "", 1, vizConfigStore::Preenchido<G, &G::ca>),
      Membro<G, &G::ligado>(nullptr, "Ligado", B, "0", 2, nullptr, "LigadoAntigo"),
      Membro<G, &G::porValor, &Grupo::texto>("GRUPO", "Texto", T, "t", 3),
      Membro<G, &G::porValor, &Grupo::numero>("GRUPO", "Numero", N, "5", 4),
      Membro<G, &G::porPonteiro, &Grupo::ligado>("PONTEIRO", "Ligado", B, "1", 5),
      Membro<G, &G::porPonteiro, &Grupo::numero>("PONTEIRO", "Numero", N, "0", 6),
  };
  const auto regras = vizConfigStore::RegrasDaSecao<G>("PRINCIPAL");
  rtl::TMemIniFile ini("");
  ini.SetText("[PRINCIPAL]\nLigadoAntigo=1\n[GRUPO]\nNumero=x\n[PONTEIRO]\nLigado=0\nNumero= 12 \n");
  G g;
  vizConfigStore::CarregarTabela(g, ini, tabela, regras);
  EXPECT_EQ(g.ca, "");
  EXPECT_TRUE(g.ligado);
  EXPECT_EQ(g.porValor.texto, "t");
  EXPECT_EQ(g.porValor.numero, 5);
  EXPECT_FALSE(g.porPonteiro->ligado);
  EXPECT_EQ(g.porPonteiro->numero, 12);
  rtl::TMemIniFile novo("");
  vizConfigStore::GravarTabela(g, novo, tabela, regras);
  EXPECT_EQ(novo.ToText(),
            "[PRINCIPAL]\r\nLigado=1\r\n\r\n[GRUPO]\r\nTexto=t\r\nNumero=5\r\n\r\n[PONTEIRO]\r\nLigado=0\r\n"
            "Numero=12\r\n\r\n");
}

}  // namespace
