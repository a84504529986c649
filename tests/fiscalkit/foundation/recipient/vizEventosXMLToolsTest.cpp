// Event tools of every family: SOAP unwrapping, event date-times, the event log readers, the
// event recipient file choosing the answer of its own event, and the extension-request items.
#include <gtest/gtest.h>

#include "../TempDir.h"
#include "Fixtures.h"
#include "fiscalkit/foundation/TvizAdicionaPedidoProrrogacao.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizExceptions.h"

using namespace vizEventosXML;

namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kSoap = "http://www.w3.org/2003/05/soap-envelope";

std::string Envelope(const std::string& body) {
  return "<soap:Envelope xmlns:soap=\"" + kSoap + "\"><soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

std::string Evento(const std::string& k, const std::string& tp, const std::string& seq) {
  return "<evento versao=\"1.00\"><infEvento Id=\"ID" + tp + k + "0" + seq + "\"><chNFe>" + k + "</chNFe><tpEvento>" +
         tp + "</tpEvento><nSeqEvento>" + seq + "</nSeqEvento></infEvento></evento>";
}
std::string RetEvento(const std::string& k, const std::string& tp, const std::string& seq, const std::string& prot) {
  return "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><chNFe>" + k + "</chNFe><tpEvento>" + tp +
         "</tpEvento><nSeqEvento>" + seq + "</nSeqEvento><nProt>" + prot + "</nProt></infEvento></retEvento>";
}

template <class E>
std::string Falha(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace

TEST(EventosXMLTools, SoapUnwrapPerFamily) {
  const std::string ret = "<retEnvEvento xmlns=\"" + kNs + "\"><cStat>128</cStat></retEnvEvento>";
  const std::string retCte =
      "<retEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infEvento><cStat>135</cStat>"
      "</infEvento></retEventoCTe>";
  EXPECT_NE(TvizEventosXMLUtils::Eventos_DesenveloparSOAP(Envelope(ret)).find("<retEnvEvento"), std::string::npos);
  EXPECT_EQ(TvizEventosXMLUtils::Eventos_DesenveloparSOAP(ret), ret);  // already unwrapped
  EXPECT_NE(cte::TvizEventosXMLUtils::Eventos_DesenveloparSOAP(
                Envelope("<cteRecepcaoEventoResult>" + retCte + "</cteRecepcaoEventoResult>"))
                .find("<retEventoCTe"),
            std::string::npos);
  // Failures are errors, never the input passed off as the answer.
  for (const std::string& bad : {std::string("<soap:Envelope"), Envelope("")}) {
    EXPECT_THROW(TvizEventosXMLUtils::Eventos_DesenveloparSOAP(bad), vizNFe::EvizEventosException) << bad;
    EXPECT_THROW(cte::TvizEventosXMLUtils::Eventos_DesenveloparSOAP(bad), vizCTe::EvizCTeEventosException) << bad;
  }
  EXPECT_THROW(cte::TvizEventosXMLUtils::Eventos_DesenveloparSOAP(Envelope(ret)), vizCTe::EvizCTeEventosException);
}

TEST(EventosXMLTools, TextTools) {
  EXPECT_EQ(TvizEventosXMLUtils::RemoveHeaderXml("<?xml version=\"1.0\"?><a><b>1</b></a>"), "<a><b>1</b></a>");
  EXPECT_EQ(TvizEventosXMLUtils::RemoveHeaderXml("<a>"), "");
  EXPECT_THROW(cte::TvizEventosXMLUtils::RemoveHeaderXml("<a>"), vizCTe::EvizCTeException);
  EXPECT_EQ(
      TvizEventosXMLUtils::GetValueTagFilho("infEvento", "cStat", "<infEvento Id=\"1\"><cStat>1</cStat></infEvento>"),
      "");  // the parent tag must be written without attributes
  EXPECT_EQ(TvizEventosXMLUtils::GetValueTagFilho("a", "b", "<a><b>7</b></a>"), "7");
  EXPECT_TRUE(TvizEventosXMLUtils::IsSignedXml(fixtures::NFeAssinada(fixtures::Chave(1), "abc")));
  EXPECT_FALSE(TvizEventosXMLUtils::IsSignedXml("<NFe><infNFe/></NFe>"));
  const std::string lote = "<envEvento xmlns=\"" + kNs + "\">" + Evento(fixtures::Chave(1), "110110", "1") +
                           Evento(fixtures::Chave(2), "110110", "1") + "</envEvento>";
  EXPECT_NE(TvizEventosXMLUtils::getNotaXPath(1, "evento", lote).find(fixtures::Chave(2)), std::string::npos);
  EXPECT_EQ(TvizEventosXMLUtils::getNotaXPath(2, "evento", lote), "");
  struct Nros {
    const char* s;
    bool ok;
  };
  for (auto c : {Nros{"", true}, Nros{"0123", true}, Nros{"12a", false}, Nros{" 1", false}})
    EXPECT_EQ(cte::PossuiSomenteNros(c.s), c.ok) << c.s;

  TempDir dir;
  EXPECT_EQ(
      Falha<vizNFe::EvizTemplateNotFoundException>([&] { TvizEventosXMLUtils::LoadTemplate(dir.Path() + "x.xml"); }),
      "Arquivo de template não encontrado: " + dir.Path() + "x.xml");
  dir.Write("t.xml", "<xJust>Correção</xJust>");
  EXPECT_EQ(TvizEventosXMLUtils::LoadTemplate(dir.Path() + "t.xml"), "<xJust>Correcao</xJust>");
}

TEST(EventosXMLTools, CteEventDateTimes) {
  const std::string agora = cte::TvizEventosXMLUtils::FormataDataHoraEvento("  ");
  EXPECT_TRUE(TvizEventosXMLUtils::SeguePadrao(agora, "####-##-##T##:##:##")) << agora;
  EXPECT_EQ(cte::TvizEventosXMLUtils::FormataDataHoraEvento(" 2026-01-10T10:00:00 "), "2026-01-10T10:00:00");
  EXPECT_EQ(cte::TvizEventosXMLUtils::FormataDataHoraEventoV300(" 2026-01-10T10:00:00-03:00", ""),
            "2026-01-10T10:00:00-03:00");
  struct Caso {
    const char* texto;
    const char* inicio;
  };
  for (auto c : {Caso{"", "Data do evento deve ser informado no formato \"yyyy-mm-dd\"T\"hh:nn:ss-ff:ff\""},
                 Caso{"2026-01-10T10:00:00", "Data do evento deve estar no formato \"yyyy-mm-dd\"T\"hh:nn:ss-ff:ff\""},
                 Caso{"2026-01-10T10:00:00+03:00", "Data do evento deve estar no formato"}}) {
    const std::string m =
        Falha<vizCTe::EvizCTeCCeException>([&] { cte::TvizEventosXMLUtils::FormataDataHoraEventoV300(c.texto, ""); });
    EXPECT_EQ(m.rfind(c.inicio, 0), 0u) << c.texto << ": " << m;
  }
}

TEST(EventosXMLTools, RecipientFileTakesTheAnswerOfItsOwnEvent) {
  TempDir dir;
  const std::string k1 = fixtures::Chave(1), k2 = fixtures::Chave(2);
  dir.Write("logs/env.xml", "<envEvento xmlns=\"" + kNs + "\">" + Evento(k1, "110110", "1") +
                                Evento(k2, "110110", "2") + "</envEvento>");
  // The answers come in another order than the events.
  const std::string ret = "<retEnvEvento xmlns=\"" + kNs + "\"><cStat>128</cStat>" +
                          RetEvento(k2, "110110", "2", "P2") + RetEvento(k1, "110110", "1", "P1") + "</retEnvEvento>";
  for (TFamiliaEventos f : {TFamiliaEventos::NFe, TFamiliaEventos::NFCe}) {
    TvizEventosXmlDestinatario b(f);
    b.LogEnvio = "env.xml";
    b.DiretorioLog = dir.Path() + "logs";
    b.LogConsRec = ret;
    b.Template = "<procEventoNFe>%s%s</procEventoNFe>";
    b.SalvarComo = dir.Path() + "out.xml";
    std::string salvo;
    b.OnGenerateXMLDestinatario = [&](const std::string&, const std::string& x) { salvo = x; };
    // The second event with its answer (listed first), then the first event with its answer (second).
    struct Caso {
      std::string id, chave, seq, prot, outro;
    };
    for (const Caso& c :
         {Caso{"ID110110" + k2 + "02", k2, "2", "P2", "P1"}, Caso{"110110" + k1 + "01", k1, "1", "P1", "P2"}}) {
      b.IdEvento = c.id;
      const std::string r = b.GerarXmlDestinatario();
      EXPECT_NE(r.find("<chNFe>" + c.chave + "</chNFe><tpEvento>110110</tpEvento><nSeqEvento>" + c.seq),
                std::string::npos)
          << r;
      EXPECT_NE(r.find("<nProt>" + c.prot + "</nProt>"), std::string::npos) << r;
      EXPECT_EQ(r.find(c.outro), std::string::npos) << r;
      EXPECT_EQ(salvo, r);
    }

    b.IdEvento = "110110" + k1 + "03";  // no such event
    EXPECT_THROW(b.GerarXmlDestinatario(), vizFiscalException);
    b.IdEvento = "110110" + k1 + "01";
    b.LogConsRec = "<retEnvEvento xmlns=\"" + kNs + "\">" + RetEvento(k2, "110110", "2", "P2") + "</retEnvEvento>";
    EXPECT_THROW(b.GerarXmlDestinatario(), vizFiscalException);  // its answer is not there
  }
}

TEST(EventosXMLTools, EventLogReaders) {
  TempDir dir;
  const std::string k1 = fixtures::Chave(1), k2 = fixtures::Chave(2);
  const std::string env = dir.Write("env.xml", "<envEvento xmlns=\"" + kNs + "\">" + Evento(k1, "110110", "1") +
                                                   Evento(k2, "110111", "1") + "</envEvento>");
  dir.Write("ret.xml", "<lote><retEnvEvento><idLote>1</idLote>" + RetEvento(k1, "110110", "1", "P1") +
                           "</retEnvEvento><retEnvEvento><idLote>2</idLote>" + RetEvento(k2, "110111", "1", "P2") +
                           "</retEnvEvento></lote>");
  for (TFamiliaEventos f : {TFamiliaEventos::NFe, TFamiliaEventos::NFCe}) {
    TvizEventosXMLLogs logs(f);
    EXPECT_NE(logs.AchaInfChaveLogConsRec(k2, "ret.xml", dir.Path()).find("<idLote>2</idLote>"), std::string::npos);
    EXPECT_EQ(logs.AchaInfChaveLogConsRec(fixtures::Chave(3), "ret.xml", dir.Path()), "");
    rtl::TStringList chaves;
    logs.ListaChavesLogEnv(env, &chaves, dir.Path());
    ASSERT_EQ(chaves.Count(), 2u);
    EXPECT_EQ(chaves[0], k1);
    EXPECT_EQ(chaves[1], k2);
    EXPECT_THROW(logs.ListaChavesLogEnv(dir.Path() + "nao.xml", &chaves, dir.Path()), vizFiscalException);
    EXPECT_THROW(logs.ListaChavesLogEnv(env, nullptr, dir.Path()), vizFiscalException);
    EXPECT_EQ(logs.getIDNotaXPath(fixtures::NFeAssinada(k1, "d"), false), k1);
  }
  EXPECT_EQ(Falha<vizNFe::EvizEventoFileNotFoundException>([&] {
              rtl::TStringList l;
              TvizEventosXMLLogs().ListaChavesLogEnv("/nao/existe.xml", &l, "");
            }),
            "Arquivo de Log:  /nao/existe.xml não encontrado.");
}

TEST(EventosXMLTools, ExtensionRequestItems) {
  vizNFeUtils::TvizAdicionaPedidoProrrogacao p;
  p.AdicionarItens("1", "10.0000");
  p.AdicionarItens("3", "2.5000");
  EXPECT_EQ(p.itens(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(p.quantidade(), (std::vector<std::string>{"10.0000", "2.5000"}));
  p.LimparLista();
  EXPECT_TRUE(p.itens().empty());
  EXPECT_TRUE(p.quantidade().empty());
}
