// The e-document controller: manager choice by messenger mode, parameter loading and component set-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "edoc/control/U_ControleEdoc.h"
#include "erpdb/Fixture.h"
#include "tests/edoc/GerenteNulo.h"
#include "tests/edoc/NFeNula.h"

namespace {

namespace fs = std::filesystem;
using namespace U_ControleEdoc;

// Records every set-up call a component receives, in order.
template <class I>
class FakeComponente : public I {
 public:
  std::vector<std::string> chamadas;
  std::string cnpj, uf, certificado, senha, logo = "logo-anterior.bmp";
  int GetAmbiente() override { return 1; }
  int GetModoOperacao() override { return 0; }
  void SetAtualizarArquivoServidores(bool v) override {
    chamadas.push_back(std::string("Atualizar=") + (v ? "1" : "0"));
  }
  void LoadConfig(const std::string& a) override {
    chamadas.push_back("LoadConfig=" + fs::path(a).filename().string());
  }
  void SetCNPJ(const std::string& v) override {
    chamadas.push_back("CNPJ");
    cnpj = v;
  }
  void SetUF(const std::string& v) override {
    chamadas.push_back("UF");
    uf = v;
  }
  void SetCaminhoCertificado(const std::string& v) override {
    chamadas.push_back("Certificado");
    certificado = v;
  }
  void SetSenhaCertificado(const std::string& v) override {
    chamadas.push_back("Senha");
    senha = v;
  }
  void SetLogotipoEmitente(const std::string& v) override {
    chamadas.push_back("Logo");
    logo = v;
  }
};

class FakeNFe : public testes::NFeNula<FakeComponente<Edoc::IvizNFe>> {};
class FakeCTe : public FakeComponente<Edoc::IvizCTe> {
 public:
  void ExportarDACTEParaPDF(const std::string&, const std::string&, int, const std::string&) override {}
};
class FakeMDFe : public FakeComponente<Edoc::IvizMDFe> {};
class FakeNFCe : public FakeComponente<Edoc::IvizNFCe> {
 public:
  std::string GetDiretorioTemplates() override { return "Templates/"; }
  void ExportarDanfce(const std::string&, const std::string&, const std::string&, int, const std::string&) override {}
};

class FakeGerenciador : public testes::GerenteNulo {
 public:
  explicit FakeGerenciador(std::string tipo) : tipo(std::move(tipo)) {}
  ~FakeGerenciador() override = default;
  std::string tipo;
  FakeNFe nfe;
  FakeCTe cte;
  FakeMDFe mdfe;
  Edoc::TNFe gerenciarNFe(int id) override {
    Edoc::TNFe r;
    r.id_nota = id;
    return r;
  }
};

const std::vector<std::string> kSetUp = {
    "Atualizar=0", "LoadConfig=nfeConfig.ini", "CNPJ", "UF", "Certificado", "Senha", "Logo"};

class ControleEdocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("edocctl-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    for (const char* ini : {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini", "nfceConfig.ini"})
      std::ofstream(dir_ / ini) << "[Geral]\n";
    DefinirDiretorioConfiguracao(dir_.string());
    LiberarParametrosEdoc();
    RegistrarGerenciadorServidor([this] {
      servidor_.push_back(std::make_unique<FakeGerenciador>("servidor"));
      return servidor_.back().get();
    });
    RegistrarGerenciadorNativo([this] {
      nativo_.push_back(std::make_unique<FakeGerenciador>("nativo"));
      FakeGerenciador* g = nativo_.back().get();
      return TGerenciadorNativo{g, &g->nfe, &g->cte, &g->mdfe};
    });
    Edoc::RegistrarComponenteNFe([] { return std::make_unique<FakeNFe>(); });
    Edoc::RegistrarComponenteCTe([] { return std::make_unique<FakeCTe>(); });
    Edoc::RegistrarComponenteNFCe([] { return std::make_unique<FakeNFCe>(); });
  }
  void TearDown() override {
    RegistrarGerenciadorServidor({});
    RegistrarGerenciadorNativo({});
    Edoc::RegistrarComponenteNFe({});
    Edoc::RegistrarComponenteCTe({});
    Edoc::RegistrarComponenteNFCe({});
    DefinirDiretorioConfiguracao("");
    LiberarParametrosEdoc();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Parametros(int empresa, const std::string& mensageiro, const std::string& logo = "logo.bmp") {
    db_.Exec(
        {"INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, CAMINHO_CERTIFICADO, SENHA_CERTIFICADO, "
         "ARQUIVO_LOGO) VALUES (" +
         std::to_string(empresa) + ", '" + mensageiro + "', '/cert/empresa" + std::to_string(empresa) +
         ".pfx', 'segredo" + std::to_string(empresa) + "', '" + logo + "')"});
  }
  erpdb::Fixture db_;
  fs::path dir_;
  std::vector<std::unique_ptr<FakeGerenciador>> servidor_, nativo_;
};

// Only the capital letter M alone selects the document server; every other mode, and a company
// without a parameter row, gets the native manager with its three components configured.
TEST_F(ControleEdocTest, ChoosesTheManagerByMessengerMode) {
  struct Caso {
    const char* mensageiro;  // nullptr: the company has no parameter row
    const char* esperado;
  };
  const Caso casos[] = {{"M", "servidor"}, {"m", "nativo"}, {" M", "nativo"},
                        {"N", "nativo"},   {"", "nativo"},  {nullptr, "nativo"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensageiro ? std::string("mode '") + c.mensageiro + "'" : std::string("no row"));
    db_.Exec({"DELETE FROM KORDA_NFE.PARAMETROS"});
    if (c.mensageiro) Parametros(1, c.mensageiro);
    servidor_.clear();
    nativo_.clear();
    Edoc::IImplementsEdoc* g = criarGerenciadorEdoc(1);
    ASSERT_NE(g, nullptr);
    auto* fake = static_cast<FakeGerenciador*>(g);
    EXPECT_EQ(fake->tipo, c.esperado);
    EXPECT_EQ(g->gerenciarNFe(42).id_nota, 42);
    if (fake->tipo == "nativo") {
      std::vector<std::string> cte = kSetUp, mdfe = kSetUp;
      cte[1] = "LoadConfig=cteConfig.ini";
      mdfe[1] = "LoadConfig=mdfeConfig.ini";
      if (!c.mensageiro) {  // no row: empty logo, nothing set on the print settings
        for (auto* v : {&cte, &mdfe}) v->pop_back();
      }
      auto nfe = c.mensageiro ? kSetUp : std::vector<std::string>(kSetUp.begin(), kSetUp.end() - 1);
      EXPECT_EQ(fake->nfe.chamadas, nfe);
      EXPECT_EQ(fake->cte.chamadas, cte);
      EXPECT_EQ(fake->mdfe.chamadas, mdfe);
    } else {
      EXPECT_TRUE(fake->nfe.chamadas.empty());
    }
  }
}

TEST_F(ControleEdocTest, LoadsTheCompanyParametersAndConfiguresEachComponent) {
  Parametros(1, "N");
  auto nfe = criarComponenteNFe(1);
  auto& f = static_cast<FakeNFe&>(*nfe);
  EXPECT_EQ(f.chamadas, kSetUp);
  EXPECT_EQ(f.cnpj, "12345678000195");  // the stored "12.345.678/0001-95" as digits
  EXPECT_EQ(f.uf, "MS");
  EXPECT_EQ(f.certificado, "/cert/empresa1.pfx");
  EXPECT_EQ(f.senha, "segredo1");
  EXPECT_EQ(f.logo, "logo.bmp");

  auto cte = criarComponenteCTe(1);
  EXPECT_EQ(static_cast<FakeCTe&>(*cte).chamadas[1], "LoadConfig=cteConfig.ini");
  auto nfce = criarComponenteNFCe(1);
  EXPECT_EQ(static_cast<FakeNFCe&>(*nfce).chamadas[1], "LoadConfig=nfceConfig.ini");
  FakeMDFe mdfe;
  configurarComponenteMDFe(mdfe);
  EXPECT_EQ(mdfe.chamadas[1], "LoadConfig=mdfeConfig.ini");
}

TEST_F(ControleEdocTest, LastCompanyLoadedWinsButEarlierComponentsKeepTheirSetUp) {
  Parametros(1, "N");
  Parametros(2, "M", "filial.bmp");
  auto primeiro = criarComponenteNFe(1);
  auto segundo = criarComponenteNFe(2);
  EXPECT_EQ(ParametrosEdoc().uf, "MT");
  EXPECT_EQ(ParametrosEdoc().mensageiro, "M");
  EXPECT_EQ(ParametrosEdoc().senhaCertificado, "segredo2");
  EXPECT_EQ(static_cast<FakeNFe&>(*primeiro).uf, "MS");
  EXPECT_EQ(static_cast<FakeNFe&>(*primeiro).cnpj, "12345678000195");
  EXPECT_EQ(static_cast<FakeNFe&>(*segundo).cnpj, "12345678000276");
  EXPECT_EQ(static_cast<FakeNFe&>(*segundo).logo, "filial.bmp");
}

TEST_F(ControleEdocTest, EmptyLogoKeepsTheEarlierLogo) {
  Parametros(1, "N", "");
  carregarParametrosEdoc(1);
  FakeNFe nfe;
  configurarComponenteNFe(nfe);
  EXPECT_EQ(nfe.logo, "logo-anterior.bmp");
  EXPECT_EQ(nfe.chamadas.back(), "Senha");
}

TEST_F(ControleEdocTest, MissingIniFileIsAClearErrorAndLeavesTheComponentAlone) {
  Parametros(1, "N");
  fs::remove(dir_ / "nfeConfig.ini");
  carregarParametrosEdoc(1);
  FakeNFe nfe;
  try {
    configurarComponenteNFe(nfe);
    FAIL() << "no error";
  } catch (const EConfiguracaoEdoc& e) {
    EXPECT_NE(std::string(e.what()).find("nfeConfig.ini"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos);
  }
  EXPECT_TRUE(nfe.chamadas.empty());
  // The native manager needs its NF-e component: it is not handed back half configured.
  EXPECT_THROW(criarGerenciadorEdoc(1), EConfiguracaoEdoc);
}

TEST_F(ControleEdocTest, MessengerLookUpLeavesTheControllerStateAlone) {
  Parametros(1, "N");
  Parametros(2, "M");
  carregarParametrosEdoc(1);
  EXPECT_EQ(retornarMensageiro(2), "M");
  EXPECT_EQ(retornarMensageiro(9), "");
  EXPECT_EQ(ParametrosEdoc().mensageiro, "N");
  EXPECT_EQ(ParametrosEdoc().uf, "MS");
}

TEST_F(ControleEdocTest, CompanyWithoutRowGivesEmptyParameters) {
  Parametros(1, "M");
  carregarParametrosEdoc(1);
  carregarParametrosEdoc(7);
  const TParametrosEdoc& p = ParametrosEdoc();
  EXPECT_EQ(p.mensageiro + p.cnpj + p.uf + p.caminhoCertificado + p.senhaCertificado + p.arquivoLogo, "");
}

TEST_F(ControleEdocTest, NoManagerOrComponentInstalledIsAClearError) {
  Parametros(1, "M");
  RegistrarGerenciadorServidor({});
  EXPECT_THROW(criarGerenciadorEdoc(1), EConfiguracaoEdoc);
  Edoc::RegistrarComponenteNFe({});
  EXPECT_THROW(criarComponenteNFe(1), rtl::Exception);
}

TEST(ControleEdocDiretorio, IniFilesAreLookedForBesideTheRunningProgram) {
  DefinirDiretorioConfiguracao("");
  EXPECT_EQ(DiretorioConfiguracao(), fs::read_symlink("/proc/self/exe").parent_path().string() + "/");
  DefinirDiretorioConfiguracao("/opt/korda");
  EXPECT_EQ(DiretorioConfiguracao(), "/opt/korda/");
  DefinirDiretorioConfiguracao("");
}

}  // namespace
