// The NF-e and NFC-e components side by side: the routines they share, and each place where the
// two read or check their settings their own way, one row per difference.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/crypto/TestCertificates.h"
#include "tests/fiscalkit/foundation/TempDir.h"

namespace {

// The store file each component takes a name for.
TEST(Componentes, StoreFileOfAName) {
  TempDir tmp;
  const std::string h = tmp.Path();
  std::filesystem::create_directories(h + "sub");
  tmp.Write("sub/loja.ini", "[NFE]\n");
  tmp.Write("empresa.ini", "[NFE]\n");
  struct Caso {
    std::string nome, nfe, nfce;
  } casos[] = {
      {"", h + "nfeConfig.ini", h + "nfceConfig.ini"},
      {h + "sub/loja.ini", h + "sub/loja.ini", h + "sub/loja.ini"},
      // A folder names the default file of the folder above it, unless written with its "/".
      {h + "sub", h + "nfeConfig.ini", h + "nfceConfig.ini"},
      {h + "sub/", h + "sub/nfeConfig.ini", h + "sub/nfceConfig.ini"},
      // A name whose file is in the host folder is that file.
      {"/pasta/que/nao/existe/empresa.ini", h + "empresa.ini", h + "empresa.ini"},
      {"/pasta/que/nao/existe/nova.ini", h + "nfeConfig.ini", h + "nfceConfig.ini"},
      // The NF-e takes a new file (a store to write) in an existing folder, or of a bare name in
      // the host folder; the NFC-e its default store.
      {h + "sub/nova.ini", h + "sub/nova.ini", h + "nfceConfig.ini"},
      {"nova-loja.ini", h + "nova-loja.ini", h + "nfceConfig.ini"},
  };
  vizNFe::TvizNFe nfe;
  vizNFCe::TvizNFCe nfce;
  for (const auto& c : casos) {
    EXPECT_EQ(nfe.ResolverArquivoConfig(c.nome), c.nfe) << "NF-e " << c.nome;
    EXPECT_EQ(nfce.ObterArquivoConfiguracao(c.nome), c.nfce) << "NFC-e " << c.nome;
  }
}

// The store routines raise each family's own exception classes, with the same texts.
TEST(Componentes, StoreFailuresOfEachFamily) {
  TempDir tmp;
  vizNFe::TvizNFe nfe;
  vizNFCe::TvizNFCe nfce;
  const std::string falta = tmp.Path() + "falta/";
  auto texto = [](const auto& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_THROW(nfe.LoadConfig(falta), vizNFe::EvizConfigINIException);
  EXPECT_THROW(nfce.LoadConfig(falta), vizNFCe::EvizConfigINIException);
  EXPECT_EQ(texto([&] { nfe.LoadConfig(""); }), "Arquivo " + tmp.Path() + "nfeConfig.ini não foi encontrado");
  EXPECT_EQ(texto([&] { nfce.LoadConfig(""); }), "Arquivo " + tmp.Path() + "nfceConfig.ini não foi encontrado");
  for (const char* op : {"LoadConfig", "SaveConfig"}) {
    const std::string esperado = std::string("O parâmetro não pode ser nil para realizar o ") + op;
    const bool carregar = std::string(op) == "LoadConfig";
    EXPECT_THROW(carregar ? nfe.LoadConfig(static_cast<rtl::TMemIniFile*>(nullptr))
                          : nfe.SaveConfig(static_cast<rtl::TMemIniFile*>(nullptr)),
                 vizNFe::EvizConfigINIException);
    EXPECT_THROW(carregar ? nfce.LoadConfig(static_cast<rtl::TMemIniFile*>(nullptr))
                          : nfce.SaveConfig(static_cast<rtl::TMemIniFile*>(nullptr)),
                 vizNFCe::EvizConfigINIException);
    EXPECT_EQ(texto([&] {
                carregar ? nfe.LoadConfig(static_cast<rtl::TMemIniFile*>(nullptr))
                         : nfe.SaveConfig(static_cast<rtl::TMemIniFile*>(nullptr));
              }),
              esperado);
    EXPECT_EQ(texto([&] {
                carregar ? nfce.LoadConfig(static_cast<rtl::TMemIniFile*>(nullptr))
                         : nfce.SaveConfig(static_cast<rtl::TMemIniFile*>(nullptr));
              }),
              esperado);
  }
  // A value that does not load is the family's configuration error, naming the cause.
  rtl::TMemIniFile ruim("");
  ruim.WriteString("NFE", "VersaoManual", "9.9");
  nfe.SectionINI = "NFE";
  ruim.WriteString("NFCE", "VersaoManual", "9.9");
  EXPECT_THROW(nfe.LoadConfig(&ruim), vizNFe::EvizNFeConfigException);
  EXPECT_THROW(nfce.LoadConfig(&ruim), vizNFCe::EvizNFCeConfigException);
  EXPECT_EQ(texto([&] { nfce.LoadConfig(&ruim); }).rfind("Erro ao carregar configurações: ", 0), 0u);
}

// The checks before an operation: the same texts in each family's class, the CNPJ as each family
// takes it.
TEST(Componentes, SettingsCheckedBeforeAnOperation) {
  TempDir tmp;
  const std::string hom = tmp.Write("hom.ini", "[SP]\n"), prod = tmp.Path() + "prod.ini";
  const std::string cnpj = "33657677000156", cpf = "12345678909";
  struct Caso {
    bool uf;
    std::string cnpj;
    bool producao;
    std::string nfe, nfce;  // the message raised; empty: the check passes
  } casos[] = {
      {false, cnpj, false, "O campo UF está vazio.", "O campo UF está vazio."},
      {true, "", false, "O campo CNPJ está vazio.", "O campo CNPJ está vazio."},
      {true, cnpj, false, "", ""},
      {true, cpf, false, "", "O CNPJ não possui 14 digitos. " + cpf},
      {true, "123", false, "CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF. 123",
       "O CNPJ não possui 14 digitos. 123"},
      {true, cnpj, true, "Caminho dos servidores de Produção inválido. " + prod,
       "Caminho dos servidores de Produção inválido. " + prod},
  };
  for (const auto& c : casos) {
    vizNFe::TvizNFe nfe;
    vizNFCe::TvizNFCe nfce;
    if (c.uf) {
      nfe.SetUF("SP");
      nfce.SetUF("SP");
    }
    nfe.CNPJ = nfce.CNPJ = c.cnpj;
    nfe.SetDiretorioLog(tmp.Path() + "Log/");
    nfce.SetDiretorioLog(tmp.Path() + "Log/");
    nfce.SetDiretorioXmlDestinatario(tmp.Path() + "Dest/");
    nfe.SetArquivoServidoresHom(hom);
    nfce.SetArquivoServidoresHom(hom);
    nfe.SetArquivoServidoresProd(prod);
    nfce.SetArquivoServidoresProd(prod);
    nfe.Ambiente = c.producao ? vizNFeUtils::akProducao : vizNFeUtils::akHomologacao;
    nfce.Ambiente = c.producao ? vizNFCeUtils::akProducao : vizNFCeUtils::akHomologacao;
    std::string nfeLido, nfceLido;
    try {
      nfe.TvizCustomNFe::CheckConfig();
    } catch (const vizNFe::EvizNFeException& e) {
      nfeLido = e.what();
    }
    try {
      nfce.CheckConfig();
    } catch (const vizNFCe::EvizNFCeCheckParamsException& e) {
      nfceLido = e.what();
    }
    EXPECT_EQ(nfeLido, c.nfe) << c.cnpj;
    EXPECT_EQ(nfceLido, c.nfce) << c.cnpj;
  }
}

// The certificate operations: the same texts and the same reading of the store, the nil list in
// each family's parameter class, a failure of the store in its certificate-store class with the
// server's message.
TEST(Componentes, CertificateOperationsOfEachFamily) {
  TempDir tmp;
  const crypto::TestCertificateFiles certs =
      crypto::WriteTestCertificates(crypto::MakeTestCertificates("1234"), tmp.Path() + "certs");
  vizNFe::TvizNFe nfe;
  vizNFCe::TvizNFCe nfce;
  nfe.SetUF("SP");
  nfce.SetUF("SP");
  nfe.SetDiretorioLogErro(tmp.Path() + "LogErro/");
  nfce.SetDiretorioLogErro(tmp.Path() + "LogErro/");
  struct Familia {
    const char* nome;
    std::function<void(const std::string& aCaminho)> usar;  // the certificate file of the settings
    std::function<void(rtl::TStringList*)> listar;
    std::function<rtl::TDateTime()> vencimento;
    std::function<std::string(const std::string&, const std::string&)> nomeViaCaminho;
    std::function<bool(const std::exception&)> daListaNula, daLoja;
  };
  const Familia familias[] = {
      {"NF-e", [&](const std::string& c) { nfe.CaminhoCertificado = c, nfe.SenhaCertificado = "1234"; },
       [&](rtl::TStringList* l) { nfe.ListarCertificados(l); }, [&] { return nfe.GetVencimentoCertificado(); },
       [&](const std::string& c, const std::string& s) { return nfe.GetNomeCertificadoViaCaminho(c, s); },
       [](const std::exception& e) { return dynamic_cast<const vizNFe::EvizCheckParams*>(&e) != nullptr; },
       [](const std::exception& e) { return dynamic_cast<const vizNFe::EvizCertStoreException*>(&e) != nullptr; }},
      {"NFC-e", [&](const std::string& c) { nfce.CaminhoCertificado = c, nfce.SenhaCertificado = "1234"; },
       [&](rtl::TStringList* l) { nfce.ListarCertificados(l); }, [&] { return nfce.GetVencimentoCertificado(); },
       [&](const std::string& c, const std::string& s) { return nfce.GetNomeCertificadoViaCaminho(c, s); },
       [](const std::exception& e) {
         return dynamic_cast<const vizNFCe::EvizNFCeCheckParamsException*>(&e) != nullptr;
       },
       [](const std::exception& e) { return dynamic_cast<const vizNFCe::EvizCertStoreException*>(&e) != nullptr; }},
  };
  // What an operation raised: its message, and whether the family's check took its class.
  auto falha = [](const std::function<void()>& f, const std::function<bool(const std::exception&)>& classe) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::make_pair(std::string(e.what()), classe(e));
    }
    return std::make_pair(std::string("(nada)"), false);
  };
  for (const auto& f : familias) {
    SCOPED_TRACE(f.nome);
    f.usar(certs.companyPfx);
    EXPECT_EQ(falha([&] { f.listar(nullptr); }, f.daListaNula),
              std::make_pair(std::string("A lista do certificado não foi instanciada. "), true));
    rtl::TStringList lista;
    lista.Add("antigo");
    f.listar(&lista);
    EXPECT_EQ(lista.IndexOf("antigo"), -1) << "the list is cleared first";
    EXPECT_EQ(f.nomeViaCaminho(certs.companyPfx, "1234"), "EMPRESA TESTE LTDA:12345678000195");
    const auto senhaErrada = falha([&] { f.nomeViaCaminho(certs.companyPfx, "errada"); }, f.daLoja);
    EXPECT_TRUE(senhaErrada.second) << senhaErrada.first;
    EXPECT_FALSE(senhaErrada.first.empty());
    EXPECT_GT(f.vencimento(), rtl::Now());
    f.usar(tmp.Path() + "falta.pfx");
    const auto semArquivo = falha([&] { f.vencimento(); }, f.daLoja);
    EXPECT_TRUE(semArquivo.second) << semArquivo.first;
    EXPECT_NE(semArquivo.first.find("falta.pfx"), std::string::npos) << semArquivo.first;
  }
  // Only the NF-e publishes the start of the validity.
  nfe.CaminhoCertificado = certs.companyPfx;
  EXPECT_LT(nfe.GetValidadeInicialCertificado(), rtl::Now());
}

// The log listing: each family's masks, and the same reading of a mask. A mask without a wildcard
// is the whole name and "?" stands for one character, as the folder search takes them (the NF-e
// took a mask without "*" as a prefix, listing "12345-sit.xml.bak" for "12345-sit.xml", and read
// "?" as itself).
TEST(Componentes, LogListingOfEachFamily) {
  TempDir tmp;
  const std::string pasta = tmp.Path() + "Log/";
  for (const char* n : {"12345-sit.xml", "12345-ped-sit.xml", "999-sit.xml", "12345-sit.xml.bak", "1-nfe.xml",
                        "1-nfce.xml", "1-can.xml", "1-caneve-env.xml", "abc1.txt"})
    tmp.Write(std::string("Log/") + n, "<a/>");
  vizNFe::TvizNFe nfe;
  vizNFCe::TvizNFCe nfce;
  nfe.SetDiretorioLog(pasta);
  nfce.SetDiretorioLog(pasta);
  nfe.SetDiretorioLogErro(tmp.Path() + "LogErro/");
  nfce.SetDiretorioLogErro(tmp.Path() + "LogErro/");
  using NFe = vizNFe::TLogFilter;
  using NFCe = vizNFCe::TvizNFCe::TLogFilter;
  struct Caso {
    int nfe, nfce;  // the filter of each family
    std::string texto;
    std::vector<std::string> nomes;  // listed, sorted; the same for both
  } casos[] = {
      {NFe::lfSit, NFCe::lfSit, "12345", {"12345-ped-sit.xml", "12345-sit.xml"}},
      {NFe::lfCustom, NFCe::lfCustom, "12345-sit.xml", {"12345-sit.xml"}},
      {NFe::lfCustom, NFCe::lfCustom, "1234?-sit.xml", {"12345-sit.xml"}},
      {NFe::lfCustom, NFCe::lfCustom, "abc*.txt", {"abc1.txt"}},
      {NFe::lfSit, NFCe::lfSit, " ", {"12345-ped-sit.xml", "12345-sit.xml", "999-sit.xml"}},
      // Each family's own kinds.
      {NFe::lfNFe, NFCe::lfNFCe, "", {}},
      {NFe::lfCan, NFCe::lfCaneveEnv, "", {}},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.texto);
    for (int familia = 0; familia < 2; ++familia) {
      rtl::TStringList l;
      l.Add("antigo");
      if (familia == 0)
        nfe.ListarLogs(&l, static_cast<NFe>(k.nfe), k.texto);
      else
        nfce.ListarLogs(&l, static_cast<NFCe>(k.nfce), k.texto);
      std::vector<std::string> nomes;
      for (const auto& n : l.Lines()) {
        EXPECT_EQ(n.rfind(pasta, 0), 0u) << n;
        nomes.push_back(std::filesystem::path(n).filename().string());
      }
      std::sort(nomes.begin(), nomes.end());
      std::vector<std::string> esperados = k.nomes;
      if (k.nfe == NFe::lfNFe) esperados = {familia == 0 ? "1-nfe.xml" : "1-nfce.xml"};
      if (k.nfe == NFe::lfCan) esperados = {familia == 0 ? "1-can.xml" : "1-caneve-env.xml"};
      EXPECT_EQ(nomes, esperados) << (familia == 0 ? "NF-e" : "NFC-e");
    }
  }
  // A nil list is each family's parameter error; a folder that cannot be created its own class.
  auto texto = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("(nada)");
  };
  EXPECT_THROW(nfe.ListarLogs(nullptr, NFe::lfXml, ""), vizNFe::EvizNFeCheckParams);
  EXPECT_THROW(nfce.ListarLogs(nullptr, NFCe::lfXml, ""), vizNFCe::EvizNFCeCheckParamsException);
  EXPECT_EQ(texto([&] { nfe.ListarLogs(nullptr, NFe::lfXml, ""); }), "Parâmetro aList não foi instanciado (nil).");
  const std::string ocupada = tmp.Write("ocupada", "um arquivo") + "/";
  nfe.SetDiretorioLog(ocupada);
  nfce.SetDiretorioLog(ocupada);
  rtl::TStringList l;
  EXPECT_THROW(nfe.ListarLogs(&l, NFe::lfXml, ""), vizNFe::EvizNFeLogException);
  EXPECT_THROW(nfce.ListarLogs(&l, NFCe::lfXml, ""), vizNFCe::EvizNFCeDirNotFoundException);
  for (const std::string& m : {texto([&] { nfe.ListarLogs(&l, NFe::lfXml, ""); }),
                               texto([&] { nfce.ListarLogs(&l, NFCe::lfXml, ""); })})
    EXPECT_EQ(m, "Diretório de log não pode ser criado ou está vazio: " + ocupada);
}

}  // namespace
