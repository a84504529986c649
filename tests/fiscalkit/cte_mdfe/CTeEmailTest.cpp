// The e-mail of given CT-e files to the service taker, through a loopback SMTP server.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "peers/SmtpSink.h"

namespace {

void Configurar(vizCTe::TvizCTe& c, int aPorta) { ConfigurarEmailTeste(c, aPorta); }

std::string Erro(vizCTe::TvizCTe& c, const std::string& aXml, const std::string& aPdf, const std::string& aAnexos) {
  try {
    c.EnviarConhecimentoTomadorAnexos(aXml, aPdf, aAnexos);
  } catch (const vizCTe::EvizCTeException& e) {
    return e.what();
  }
  return "sem erro";
}

TEST(CTeEmail, GivenFilesReachTheTakerInOrderAndMissingOnesStopTheMail) {
  TempDir dir;
  peers::SmtpSink smtp;
  vizCTe::TvizCTe c;
  Configurar(c, smtp.Port());
  const std::string xml = dir.Path() + "chave-cte.xml", pdf = dir.Path() + "chave.pdf", extra = dir.Path() + "extra.txt";
  std::ofstream(xml) << "<cteProc/>";
  std::ofstream(pdf) << "%PDF-1.4";
  std::ofstream(extra) << "romaneio";
  EXPECT_TRUE(c.EnviarConhecimentoTomadorAnexos(xml, pdf, extra));
  EXPECT_TRUE(c.EnviarConhecimentoTomadorAnexos("", pdf, ""));
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].Recipients, std::vector<std::string>{"tomador@cliente.com.br"});
  const std::string& d = msgs[0].Data;
  ASSERT_NE(d.find("chave.pdf"), std::string::npos);
  EXPECT_LT(d.find("chave.pdf"), d.find("chave-cte.xml"));
  EXPECT_LT(d.find("chave-cte.xml"), d.find("extra.txt"));
  EXPECT_EQ(msgs[1].Data.find("chave-cte.xml"), std::string::npos);
  const struct {
    std::string xml, pdf, anexos, erro;
  } casos[] = {
      {"", "", "", "É necessário informar pelo menos um arquivo para Anexar no Email"},
      {xml, dir.Path() + "falta.pdf", "", "Arquivo: [" + dir.Path() + "falta.pdf] PDF do DACTE não foi encontrado"},
      {dir.Path() + "falta.xml", "", "", "Arquivo: [" + dir.Path() + "falta.xml] XML do CTe não foi encontrado"},
      {xml, "", extra + "," + dir.Path() + "falta.txt",
       "Arquivo " + dir.Path() + "falta.txt não encontrado para anexar ao email."},
  };
  for (const auto& caso : casos) EXPECT_EQ(Erro(c, caso.xml, caso.pdf, caso.anexos), caso.erro) << caso.erro;
  EXPECT_EQ(smtp.Messages().size(), 2u);
}

TEST(CTeEmail, AServerThatRefusesTheMailGivesFalse) {
  TempDir dir;
  peers::SmtpSinkOptions opcoes;
  opcoes.User = "cte";
  opcoes.Password = "certa";
  peers::SmtpSink smtp(opcoes);
  vizCTe::TvizCTe c;
  Configurar(c, smtp.Port());
  c.EmailSettings().Usuario = "cte";
  c.EmailSettings().Senha = "errada";
  const std::string xml = dir.Path() + "chave-cte.xml";
  std::ofstream(xml) << "<cteProc/>";
  EXPECT_FALSE(c.EnviarConhecimentoTomadorAnexos(xml, "", ""));
  EXPECT_TRUE(smtp.Messages().empty());
}

}  // namespace
