#include "fiscalkit/foundation/vizXMLLogs.h"

#include <gtest/gtest.h>

#include "../TempDir.h"
#include "Fixtures.h"
#include "fiscalkit/foundation/vizExceptions.h"

using namespace vizXMLLogs;
using namespace fixtures;

namespace {

TEST(vizXMLLogs, LoadLogResolvesFileNameFullPathOrText) {
  TempDir d;
  d.Write("logs/a.xml", "\xEF\xBB\xBF<a/>");
  EXPECT_EQ(TvizNFeXMLLogs::LoadLog("a.xml", d.Path() + "logs"), "<a/>");
  EXPECT_EQ(TvizNFeXMLLogs::LoadLog("b.xml", d.Path() + "logs"), "b.xml");
  EXPECT_EQ(TvizNFeXMLLogs::LoadLog("<x a=\"http://w/y\"/>", d.Path() + "logs"), "<x a=\"http://w/y\"/>");
  try {
    TvizNFeXMLLogs::LoadLog(d.Path() + "nada.xml", "");
    FAIL();
  } catch (const vizNFe::EvizNFeLogNotFoundException& e) {
    EXPECT_EQ(e.Message(), "Arquivo de Log " + d.Path() + "nada.xml não existe.");
  }
}

TEST(vizXMLLogs, FindersCompareTheKeyAskedFor) {
  std::string k1 = Chave(1), k2 = Chave(2);
  std::string env = EnviNFe({NFeAssinada(k1, "D1"), NFeAssinada(k2, "D2")});
  std::string ret = RetConsReci({ProtNFe(k1, "100", "D1"), ProtNFe(k2, "302", "D2")});
  // The second document's text mentions the first key (a reference), which must not confuse the search.
  EXPECT_NE(TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(k2, env, "", "").find("NFe" + k2), std::string::npos);
  EXPECT_EQ(TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(Chave(3), env, "", ""), "");
  EXPECT_NE(TvizNFeXMLLogs::AchaInfProtLogConsRec(k2, ret, "", "").find("<cStat>302</cStat>"), std::string::npos);
  EXPECT_EQ(TvizNFeXMLLogs::AchaInfProtLogConsRec(Chave(3), ret, "", ""), "");
  EXPECT_EQ(TvizNFeXMLLogs::AchaInfProtLogConsNF(Chave(3), ret, ""), "");
  EXPECT_THROW(TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio("NFe" + k1, env, "", ""), vizNFe::EvizChaveNFeException);
  EXPECT_THROW(TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(k1, "", "", ""), vizNFe::EvizNFeCheckParams);
  EXPECT_THROW(TvizNFCeXMLLogs::AchaNFCeAssinadaLogEnvio(k1, "<a", "", ""), vizNFCe::EvizNFCeCheckParamsException);
  // Every key of a batch is looked up in turn: the same log again gives each its own document, and
  // another log (a broken one too) is read for what it holds.
  for (const auto& [k, d] : {std::pair{k1, "D1"}, {k2, "D2"}, {k1, "D1"}}) {
    EXPECT_NE(TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(k, env, "", "").find(d), std::string::npos) << k;
    EXPECT_NE(TvizNFeXMLLogs::AchaInfProtLogConsRec(k, ret, "", "").find(d), std::string::npos) << k;
  }
  const std::string outro = EnviNFe({NFeAssinada(k1, "D9")});
  EXPECT_NE(TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(k1, outro, "", "").find("D9"), std::string::npos);
  EXPECT_EQ(TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(k2, outro, "", ""), "");
  EXPECT_THROW(TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(k1, outro.substr(0, outro.size() / 2), "", ""),
               vizNFe::EvizNFeCheckParams);
  EXPECT_EQ(TvizNFeXMLLogs::AchaInfProtLogConsRec(k1, "<a", "", ""), "");
}

// What one receipt's index of its send log answers is what the lookup of each key in that text
// answers: the same document (the first of a repeated key, whatever the case of its Id), the same
// empty answer, the same exception with the same message.
TEST(vizXMLLogs, SendLogIndexAnswersAsTheLookupOfEachKey) {
  const std::string k1 = Chave(1), k2 = Chave(2), k3 = Chave(3);
  std::string minusculo = NFeAssinada(k3, "D3");
  minusculo.replace(minusculo.find("Id=\"NFe"), 7, "Id=\"nfe");
  std::string acentuado = NFeAssinada(k2, "DX");
  acentuado.replace(acentuado.find("Id=\"NFe"), 7, "Id=\"NFé");
  const std::string lote = EnviNFe({NFeAssinada(k1, "D1"), NFeAssinada(k2, "D2"), NFeAssinada(k1, "D9"), minusculo,
                                    acentuado});
  const std::vector<std::string> logs = {lote, "\xEF\xBB\xBF" + lote, lote.substr(0, lote.size() / 2), "", "  \r\n",
                                         "<a", "nada.xml", EnviNFe({})};
  const std::vector<std::string> chaves = {k1, k2, k3, Chave(4), "NFe" + k1, "", "é"};
  auto resultado = [](auto&& f) {
    try {
      return "ok:" + f();
    } catch (const rtl::Exception& e) {
      return std::string(e.ClassName()) + ":" + e.Message();
    }
  };
  for (const bool nfce : {false, true}) {
    for (const std::string& log : logs) {
      const TNotasAssinadasDoLog indice(nfce, log, nfce ? "erros" : "");
      for (const std::string& chave : chaves) {
        const std::string esperado = resultado([&] {
          return nfce ? TvizNFCeXMLLogs::AchaNFCeAssinadaLogEnvio(chave, log, "", "erros")
                      : TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(chave, log, "", "");
        });
        EXPECT_EQ(resultado([&] { return indice.Acha(chave); }), esperado) << nfce << " [" << log << "] " << chave;
      }
    }
  }
  EXPECT_NE(TNotasAssinadasDoLog(false, lote, "").Acha(k1).find("D1"), std::string::npos);
  EXPECT_NE(TNotasAssinadasDoLog(false, lote, "").Acha(k3).find("D3"), std::string::npos);
}

// A batch's send log is read when its pointer files are written and again when its receipt's
// recipient files are: the second reading answers from the log as it is on disk then, the very
// same bytes or a log changed in between (a document replaced, the file cut short, made empty),
// and answers as a lookup of each key in what it then holds.
TEST(vizXMLLogs, ReceiptIndexReadsTheSendLogAsItIsOnDisk) {
  const std::string k1 = Chave(1), k2 = Chave(2);
  const std::string lote = EnviNFe({NFeAssinada(k1, "D1"), NFeAssinada(k2, "D2")});
  const std::vector<std::string> depois = {lote, EnviNFe({NFeAssinada(k1, "D9"), NFeAssinada(k2, "D2")}),
                                           lote.substr(0, lote.size() / 2), "", "\xEF\xBB\xBF" + lote};
  for (const std::string& agora : depois) {
    TempDir d;
    const std::string arquivo = d.Write("Log/env-lot.xml", lote);
    rtl::TStringList chaves;
    TvizNFeXMLLogs::ListaChavesLogEnv(arquivo, &chaves, d.Path() + "Log", "");
    EXPECT_EQ(chaves.Lines(), (std::vector<std::string>{k1, k2}));
    d.Write("Log/env-lot.xml", agora);
    const TNotasAssinadasDoLog indice(false, TvizNFeXMLLogs::LoadLog(arquivo, d.Path() + "Log"), "");
    for (const std::string& chave : {k1, k2}) {
      std::string esperado, obtido;
      try {
        esperado = TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(chave, agora, "", "");
      } catch (const rtl::Exception& e) {
        esperado = e.Message();
      }
      try {
        obtido = indice.Acha(chave);
      } catch (const rtl::Exception& e) {
        obtido = e.Message();
      }
      EXPECT_EQ(obtido, esperado) << "[" << agora << "] " << chave;
    }
  }
  // The document replaced is the one the receipt finds, its text as it was signed.
  TempDir d;
  const std::string arquivo = d.Write("Log/env-lot.xml", lote);
  rtl::TStringList chaves;
  TvizNFeXMLLogs::ListaChavesLogEnv(arquivo, &chaves, d.Path() + "Log", "");
  d.Write("Log/env-lot.xml", depois[1]);
  const TNotasAssinadasDoLog indice(false, TvizNFeXMLLogs::LoadLog(arquivo, d.Path() + "Log"), "");
  EXPECT_NE(indice.Acha(k1).find("D9"), std::string::npos);
  EXPECT_EQ(indice.Acha(k1).find("D1"), std::string::npos);
}

TEST(vizXMLLogs, ListaChavesLogReciboByStatus) {
  std::string ret =
      RetConsReci({ProtNFe(Chave(1), "100", ""), ProtNFe(Chave(2), "100", ""), ProtNFe(Chave(3), "110", "")});
  struct Caso {
    int cStat;
    size_t n;
  };
  for (auto c : {Caso{100, 2}, Caso{110, 1}, Caso{150, 0}}) {
    rtl::TStringList l;
    TvizNFeXMLLogs::ListaChavesLogRecibo(ret, c.cStat, &l, "", "");
    EXPECT_EQ(l.Count(), c.n) << c.cStat;
  }
  // Several statuses: the keys of the first, then those of the next, as one call per status lists them.
  for (const bool nfce : {false, true}) {
    rtl::TStringList varios;
    if (nfce) TvizNFCeXMLLogs::ListaChavesLogRecibo(ret, {110, 150, 100}, &varios, "", "");
    else TvizNFeXMLLogs::ListaChavesLogRecibo(ret, {110, 150, 100}, &varios, "", "");
    EXPECT_EQ(varios.Lines(), (std::vector<std::string>{Chave(3), Chave(1), Chave(2)})) << nfce;
  }
  rtl::TStringList l;
  EXPECT_THROW(TvizNFeXMLLogs::ListaChavesLogRecibo(ret, {100, 0}, &l, "", ""), vizNFe::EvizNFeCheckParams);
  EXPECT_THROW(TvizNFeXMLLogs::ListaChavesLogRecibo(ret, 0, &l, "", ""), vizNFe::EvizNFeCheckParams);
  EXPECT_THROW(TvizNFeXMLLogs::ListaChavesLogRecibo(ret, 100, nullptr, "", ""), vizNFe::EvizNFeCheckParams);
  TvizNFeXMLLogs::ListaChavesLogEnv(EnviNFe({NFeAssinada(Chave(4), "")}), &l, "", "");
  ASSERT_EQ(l.Count(), 1u);
  EXPECT_EQ(l[0], Chave(4));
}

// A send log lists every document's key (its infNFe's Id without "NFe"), in the log's order; a log
// that is not XML lists nothing.
TEST(vizXMLLogs, ListaChavesLogEnvEveryDocumentInOrder) {
  const std::string k1 = Chave(7), k2 = Chave(8), k3 = Chave(9);
  rtl::TStringList l;
  TvizNFeXMLLogs::ListaChavesLogEnv(EnviNFe({NFeAssinada(k2, "D2"), NFeAssinada(k1, "D1"), NFeAssinada(k3, "D3")}),
                                    &l, "", "");
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{k2, k1, k3}));
  rtl::TStringList nada;
  TvizNFeXMLLogs::ListaChavesLogEnv(EnviNFe({NFeAssinada(k1, "")}).substr(0, 40), &nada, "", "");
  EXPECT_EQ(nada.Count(), 0u);
}

TEST(vizXMLLogs, CTeSendLogFinder) {
  TvizCTeXMLLogs logs("");
  std::string k = Chave(5);
  std::string cte = "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte versao=\"3.00\" Id=\"CTe" + k +
                    "\"><ide/></infCte><infCTeSupl><qrCodCTe>https://x?a=1&b=2</qrCodCTe></infCTeSupl></CTe>";
  std::string lote = "<enviCTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><idLote>1</idLote>" + cte + "</enviCTe>";
  EXPECT_NE(logs.AchaCTeAssinadaLogEnvio(k, lote, vizCTeUtils::vm300).find("CTe" + k), std::string::npos);
  EXPECT_EQ(logs.AchaCTeAssinadaLogEnvio(Chave(6), lote, vizCTeUtils::vm300), "");
  // From manual 4.00 a send log holds one document: it is the whole log.
  EXPECT_NE(logs.AchaCTeAssinadaLogEnvio(Chave(6), cte, vizCTeUtils::vm400).find("<CTe"), std::string::npos);
  EXPECT_THROW(logs.AchaCTeAssinadaLogEnvio("CTe" + k, lote, vizCTeUtils::vm300), vizCTe::EvizCTeCheckParams);
}

}  // namespace
