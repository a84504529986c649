/*
 * Runs two demonstration tours of the host in a temporary folder and judges the files they leave,
 * not only the number they return. Each test points the host folder at the build folder before its
 * tour and sets it back straight after. It then walks the output, picks a schema by file name, and
 * hands each recognised text to xmllint and, for recipient files, to xmlsec1. Those helpers answer
 * with an empty string on success, so a failed comparison shows the tool's own output. Exact file
 * counts close each test, because a loop over an empty folder would otherwise pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "fiscalkit/foundation/vizPaths.h"
#include "host/DemoNFeHomologacao.h"
#include "host/DemoRecipientesNFe.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace fs = std::filesystem;

namespace {

// The host's homologation tour: each authorised document verifies with xmlsec1, its "-nfe.xml"
// and every request and answer of the peer validate with xmllint against their schemas.
TEST(DemoNFeHomologacao, EveryDocumentAndExchangeValidates) {
  TempDir tmp;
  std::vector<std::string> linhas;
  // The tour finds the module's files in the host folder: the build folder has their layout.
  vizPaths::SetHostDir(KORDA_BINARY_DIR);
  const int n =
      host::DemoNFeHomologacao(tmp.Path(), nfeteste::Tx2Nota(1), [&](const std::string& l) { linhas.push_back(l); });
  vizPaths::SetHostDir("");
  EXPECT_EQ(n, 3);
  const std::string base = tmp.Path() + "nfe-homologacao/";
  int nfes = 0, trocas = 0;
  for (const auto& e : fs::directory_iterator(base + "XmlDestinatario")) {
    const std::string nome = e.path().filename().string();
    // The length test comes first because size() - 8 is unsigned and would wrap on a shorter name,
    // making substr throw.
    if (nome.size() < 8 || nome.substr(nome.size() - 8) != "-nfe.xml") continue;
    ++nfes;
    const std::string texto = tmp.Read("nfe-homologacao/XmlDestinatario/" + nome);
    EXPECT_EQ(nfeteste::ValidarComXmllint(texto, "procNFe_v4.00.xsd", tmp.Path()), "") << nome;
    // The helper looks for certs/ca.pem under the folder it is given, hence base here and not the
    // temporary root. Its working copy lands outside XmlDestinatario, so the folder being walked
    // does not change.
    EXPECT_EQ(nfeteste::VerificarComXmlsec(texto, "http://www.portalfiscal.inf.br/nfe:infNFe", base), "") << nome;
  }
  EXPECT_EQ(nfes, 3);
  const std::pair<const char*, const char*> esquemas[] = {
      {"NFeStatusServico4", "consStatServ_v4.00.xsd|retConsStatServ_v4.00.xsd"},
      {"NFeAutorizacao4", "enviNFe_v4.00.xsd|retEnviNFe_v4.00.xsd"},
      {"NFeRetAutorizacao4", "consReciNFe_v4.00.xsd|retConsReciNFe_v4.00.xsd"},
      {"NFeInutilizacao4", "inutNFe_v4.00.xsd|retInutNFe_v4.00.xsd"},
      {"NFeRecepcaoEvento4", "envEventoCancNFe_v1.00.xsd|retEnvEventoCancNFe_v1.00.xsd"}};
  for (const auto& e : fs::directory_iterator(base + "trocas")) {
    const std::string nome = e.path().filename().string();
    for (const auto& [servico, par] : esquemas) {
      if (nome.find(std::string("-") + servico + "-") == std::string::npos) continue;
      const std::string p(par);
      const bool pedido = nome.find("-pedido.xml") != std::string::npos;
      // The request schema stands before the bar: a status name with "-pedido.xml" takes
      // consStatServ_v4.00.xsd, one without it takes retConsStatServ_v4.00.xsd.
      const std::string esquema = pedido ? p.substr(0, p.find('|')) : p.substr(p.find('|') + 1);
      EXPECT_EQ(nfeteste::ValidarComXmllint(tmp.Read("nfe-homologacao/trocas/" + nome), esquema, tmp.Path()), "")
          << nome;
      // Only files whose service is in the table are validated and counted; a request and its
      // answer count as two.
      ++trocas;
    }
  }
  EXPECT_EQ(trocas, 10);
}

// The tour of repeated batch numbers: every note and event it leaves in the recipient folder
// validates with xmllint and verifies with xmlsec1.
TEST(DemoNFeHomologacao, RepeatedBatchNumbersAndALostAnswerLeaveEveryRecipientFile) {
  TempDir tmp;
  std::vector<std::string> linhas;
  vizPaths::SetHostDir(KORDA_BINARY_DIR);
  int n = 0;
  // An exception becomes a failure that prints the lines logged so far, and the test goes on, so
  // the host folder is still set back below.
  try {
    n = host::DemoRecipientesNFe(tmp.Path(), nfeteste::Tx2Nota(1), [&](const std::string& l) { linhas.push_back(l); });
  } catch (const std::exception& e) {
    std::string visto;
    for (const auto& l : linhas) visto += l + "\n";
    ADD_FAILURE() << e.what() << "\n" << visto;
  }
  vizPaths::SetHostDir("");
  EXPECT_EQ(n, 4);
  const std::string base = tmp.Path() + "nfe-recipientes/";
  const std::pair<const char*, const char*> tipos[] = {{"-nfe.xml", "procNFe_v4.00.xsd|infNFe"},
                                                       {"-cce.xml", "procCCeNFe_v1.00.xsd|infEvento"},
                                                       {"-caneve.xml", "procEventoCancNFe_v1.00.xsd|infEvento"}};
  std::map<std::string, int> arquivos;
  for (const auto& e : fs::directory_iterator(base + "XmlDestinatario")) {
    const std::string nome = e.path().filename().string();
    for (const auto& [sufixo, par] : tipos) {
      const std::string s(sufixo), p(par);
      if (nome.size() <= s.size() || nome.substr(nome.size() - s.size()) != s) continue;
      ++arquivos[s];
      const std::string texto = tmp.Read("nfe-recipientes/XmlDestinatario/" + nome);
      EXPECT_EQ(nfeteste::ValidarComXmllint(texto, p.substr(0, p.find('|')), tmp.Path()), "") << nome;
      // The part after the bar names the element whose Id the signature refers to; joined to the
      // namespace it gives the qualified name xmlsec1 needs.
      EXPECT_EQ(nfeteste::VerificarComXmlsec(texto, "http://www.portalfiscal.inf.br/nfe:" + p.substr(p.find('|') + 1),
                                             base),
                "")
          << nome;
    }
  }
  // A suffix that never turned up is created here with count 0, so a missing kind fails the
  // comparison.
  EXPECT_EQ(arquivos["-nfe.xml"], 4);
  EXPECT_EQ(arquivos["-cce.xml"], 1);
  EXPECT_EQ(arquivos["-caneve.xml"], 1);
}

}  // namespace
