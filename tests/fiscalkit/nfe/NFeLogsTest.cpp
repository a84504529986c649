// What an operation reads back later stays its own: batches sent with the same number, a letter
// of the same batch number and a cancellation resent after a lost answer all end with their
// recipient files, valid and verified.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace fs = std::filesystem;
using namespace vizNFe;
using namespace vizNFeUtils;
using nfeteste::Chaves;

namespace {

const std::string kIdNFe = "http://www.portalfiscal.inf.br/nfe:infNFe";
const std::string kIdEvento = "http://www.portalfiscal.inf.br/nfe:infEvento";

struct NFeLogs : ::testing::Test {
  nfeteste::Ambiente amb;
  peers::SefazPeer& sefaz = amb.IniciarSefaz();
  std::unique_ptr<TvizNFe> c = amb.NovoComponente();

  std::string Assinar(int aPrimeiro, int aQtde) {
    return c->AssinarNota(
        c->ConverterLoteParaXml(nfeteste::Tx2Lote(aPrimeiro, aQtde), vizNFeModel::lkTXTDataSet, pl_009o, false));
  }
  std::string Destinatario(const std::string& aArquivo) { return amb.tmp.Read("XmlDestinatario/" + aArquivo); }
  // The recipient file of an authorised note: the NF-e namespace only, valid, verified, with the
  // protocol the authority keeps.
  void NotaCompleta(const std::string& aChave) {
    const std::string proc = Destinatario(aChave + "-nfe.xml");
    ASSERT_FALSE(proc.empty()) << aChave;
    EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procNFe_v4.00.xsd", amb.Pasta()), "") << proc;
    EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, kIdNFe, amb.Pasta()), "");
    EXPECT_NE(proc.find(GetValueTag("nProt", sefaz.ProtNFe(aChave))), std::string::npos);
    const auto p = proc.find("<infProt");
    ASSERT_NE(p, std::string::npos);
    EXPECT_EQ(proc.substr(p, proc.find('>', p) - p).find("xmlns"), std::string::npos)
        << "the protocol carries no namespace of the envelope: " << proc.substr(p, 200);
    EXPECT_EQ(proc.find("soap"), std::string::npos);
  }
};

// Fault mended: the logs were named by batch number only, so a second batch "1" (and a letter of
// batch "1") overwrote the first batch's send log and its notes' recipient files were never made.
TEST_F(NFeLogs, BatchesOfTheSameNumberKeepTheirOwnLogs) {
  const std::string a = Assinar(1, 2), b = Assinar(3, 2);
  const auto chavesA = Chaves(a), chavesB = Chaves(b);
  const std::string envioA = c->EnviarNF("1", a, false);
  const std::string envioB = c->EnviarNF("1", b, false);
  ASSERT_EQ(GetValueTag("cStat", envioA), "103") << envioA;
  ASSERT_EQ(GetValueTag("cStat", envioB), "103") << envioB;
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarRecibo(ObterNumeroRecibo(envioA))), "104");
  for (const auto& chave : chavesA) NotaCompleta(chave);
  // A letter of batch "1" on the first note, then the second batch's key query and receipt.
  EXPECT_EQ(ValorDoRetEvento("cStat", c->EnviarCCe(chavesA[0], "Peso bruto correto e 1500 kg", "", "35", "1", 1, "")),
            "135");
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(chavesB[0])), "100");
  NotaCompleta(chavesB[0]);
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarRecibo(ObterNumeroRecibo(envioB))), "104");
  NotaCompleta(chavesB[1]);
  // The first batch's key queries still answer, its files stay whole.
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(chavesA[0])), "100");
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(chavesA[1])), "100");
  for (const auto& chave : chavesA) NotaCompleta(chave);
  const std::string cce = Destinatario(chavesA[0] + "-cce.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(cce, "procCCeNFe_v1.00.xsd", amb.Pasta()), "") << cce;
  EXPECT_EQ(nfeteste::VerificarComXmlsec(cce, kIdEvento, amb.Pasta()), "");
  // Every send log names one operation.
  std::set<std::string> envios;
  for (const auto& e : fs::directory_iterator(amb.Pasta() + "Log"))
    if (e.path().filename().string().find("env-lot") != std::string::npos) envios.insert(e.path().filename());
  EXPECT_EQ(envios.size(), 3u);
  for (const auto& [chave, n] : sefaz.AutorizacoesPorChave()) EXPECT_EQ(n, 1) << chave;
}

// Fault mended: a cancellation resent after a lost answer was answered 573 and left no recipient
// file although the authority holds it; the registered copy becomes the file, after any sequence.
TEST_F(NFeLogs, CancellationResentAfterALostAnswerKeepsTheRegisteredCopy) {
  const std::string a = Assinar(1, 2);
  const auto chaves = Chaves(a);
  const std::string envio = c->EnviarNF("1", a, false);
  // A second batch "1" and a letter "1" ran before, as in a working day.
  const std::string outro = Assinar(5, 1);
  const std::string envio2 = c->EnviarNF("1", outro, false);
  ASSERT_EQ(GetValueTag("cStat", c->ConsultarRecibo(ObterNumeroRecibo(envio))), "104");
  c->EnviarCCe(chaves[1], "Peso bruto correto e 1500 kg", "", "35", "1", 1, "");
  const std::string nProt = GetValueTag("nProt", sefaz.ProtNFe(chaves[0]));
  const std::string just = "Erro de digitacao no valor da nota";
  sefaz.FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  // The answer is lost after the authority registered the event: the send reports the lost connection.
  EXPECT_THAT([&] { c->CancelarNFeEvento("1", chaves[0], nProt, just, "2024-05-10T12:00:00", 1, ""); },
              testing::ThrowsMessage<std::exception>(
                  testing::StartsWith("Erro ao cancelar NF-e por evento: Falha na comunicação")));
  EXPECT_TRUE(sefaz.Cancelada(chaves[0]));
  EXPECT_FALSE(fs::exists(amb.Pasta() + "XmlDestinatario/" + chaves[0] + "-caneve.xml"));
  const std::string r = c->CancelarNFeEvento("1", chaves[0], nProt, just, "2024-05-10T12:00:00", 1, "");
  EXPECT_EQ(ValorDoRetEvento("cStat", r), "573") << r;
  EXPECT_TRUE(c->ObterEventos().EventoJaRegistrado());
  const std::string proc = Destinatario(chaves[0] + "-caneve.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procEventoCancNFe_v1.00.xsd", amb.Pasta()), "") << proc;
  EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, kIdEvento, amb.Pasta()), "");
  EXPECT_NE(GetValueTag("nProt", proc), "");
  EXPECT_EQ(sefaz.EventosRegistrados()[chaves[0] + ":110111"], 1);
  // The second batch's note still gets its file by its key.
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(Chaves(outro)[0])), "100");
  NotaCompleta(Chaves(outro)[0]);
  (void)envio2;
}

// Fault mended: OnLogContent set after the first operation was never raised for the logs the event
// component writes (the utilities object took no handler): it is read when raised.
TEST_F(NFeLogs, LogContentHandlerSetLaterIsTold) {
  const std::string a = Assinar(1, 1);
  ASSERT_EQ(GetValueTag("cStat", c->ConsultarRecibo(ObterNumeroRecibo(c->EnviarNF("1", a, false)))), "104");
  std::vector<std::string> conteudos;
  c->OnLogContent = [&](const std::string&, const std::string&, const std::string&, const std::string& aConteudo) {
    conteudos.push_back(aConteudo);
  };
  c->EnviarCCe(Chaves(a)[0], "Peso bruto correto e 1500 kg", "", "35", "1", 1, "");
  bool pedido = false, resposta = false;
  for (const auto& t : conteudos) {
    pedido = pedido || t.find("<envEvento") != std::string::npos;
    resposta = resposta || t.find("<retEnvEvento") != std::string::npos;
  }
  EXPECT_TRUE(pedido);
  EXPECT_TRUE(resposta);
}

// AuditarXml raised only: the validator client it talks to is our own stand-in, auditing each
// document with the official schema of its version and the kit's rule sets.
TEST_F(NFeLogs, AuditWithTheValidatorClient) {
  const std::string lote = Assinar(1, 1);
  const std::string nfe = lote.substr(lote.find("<NFe"), lote.find("</NFe>") + 6 - lote.find("<NFe"));
  std::string semTotal = nfe;
  semTotal.erase(semTotal.find("<total>"), semTotal.find("</total>") + 8 - semTotal.find("<total>"));
  const std::string antiga =
      vizPaths::LoadFromFile(std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/samples/nfe/2017signed.xml");
  try {
    c->AuditarXml(nfe, "", "", false, false, "");
    ADD_FAILURE() << "audited without a control";
  } catch (const EvizNFeException& e) {
    EXPECT_EQ(e.Message(), "Componente Validador Client não instanciado");
  }
  TvizValidadorClientX auditor;
  auditor.HeigthHtml = 700;
  c->ComponenteAuditor = &auditor;
  const std::string r = c->AuditarXml(nfe + "@@" + semTotal + "@@" + antiga, "@@", "auditor.local", true, true, "");
  EXPECT_EQ(auditor.HeigthHtml, 700);
  EXPECT_EQ(auditor.WidthHtml, 500);
  EXPECT_EQ(auditor.Estagio, esProducao);
  EXPECT_EQ(auditor.TipoResposta, trJSON);
  EXPECT_EQ(auditor.Servidor, "auditor.local");
  EXPECT_TRUE(fs::is_directory(auditor.DiretorioRegras)) << auditor.DiretorioRegras;
  // The valid 4.00 note passes; the one without totals fails its schema; the 2017 note passes the
  // 3.10 schema and fails the rules of its manual (an emission date long past).
  const auto j = nlohmann::json::parse(r);
  ASSERT_EQ(j["documentos"].size(), 3u) << r;
  EXPECT_TRUE(j["documentos"][0]["rejeicoes"].empty()) << r;
  ASSERT_FALSE(j["documentos"][1]["rejeicoes"].empty());
  EXPECT_NE(j["documentos"][1]["rejeicoes"][0].get<std::string>().find("Falha no Schema XML"), std::string::npos);
  ASSERT_EQ(j["documentos"][2]["rejeicoes"].size(), 1u) << r;
  EXPECT_EQ(j["documentos"][2]["rejeicoes"][0].get<std::string>().rfind("[GB09.1]", 0), 0u) << r;
  std::size_t n = 0;
  for (std::size_t p = 0; (p = r.find("Rejeição", p)) != std::string::npos; p += 9) ++n;
  EXPECT_EQ(auditor.TotalRejeicao, std::to_string(n));
  EXPECT_GE(n, 2u);
  const std::string html = vizPaths::LoadFromFile(auditor.ArquivoHtml());
  EXPECT_NE(html.find("height:700px"), std::string::npos);
  EXPECT_NE(html.find("[GB09.1]"), std::string::npos);
  // The configured size is read when the control has none.
  amb.tmp.Write("Templates/Auditor/AuditorConfig.ini", "[AUDITOR]\r\nHeightHtml=300\r\nWidthHtml=640\r\n");
  TvizValidadorClientX outro;
  c->ComponenteAuditor = &outro;
  c->AuditarXml(nfe, "", "", false, false, "");
  EXPECT_EQ(outro.HeigthHtml, 300);
  EXPECT_EQ(outro.WidthHtml, 640);
  EXPECT_EQ(outro.TotalRejeicao, "0");
}

// Fault mended: checking by folder took the first file declaring the root, so in the official
// folder (layouts 3.10 and 4.00 side by side) a valid 4.00 NF-e was refused. Both checks by folder
// choose the schema by the document's version and agree on every document.
TEST_F(NFeLogs, SchemaByFolderFollowsTheDocumentsVersion) {
  const std::string lote = Assinar(1, 1);
  const auto p = lote.find("<NFe"), f = lote.find("</NFe>") + 6;
  const std::string nfe = lote.substr(p, f - p);
  std::string semTotal = nfe;
  semTotal.erase(semTotal.find("<total>"), semTotal.find("</total>") + 8 - semTotal.find("<total>"));
  const std::string amostra =
      vizPaths::LoadFromFile(std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/samples/nfe/2017signed.xml");
  const std::string pasta = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4";
  struct Caso {
    const char* nome;
    std::string xml;
    bool valido;
  } casos[] = {
      {"NF-e 4.00", nfe, true},
      {"NF-e 3.10 assinada", amostra, true},
      {"NF-e 4.00 sem total", semTotal, false},
      {"consulta de status 4.00",
       "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
       "<xServ>STATUS</xServ></consStatServ>",
       true},
      {"consulta de status 4.00 sem UF",
       "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
       "<xServ>STATUS</xServ></consStatServ>",
       false},
  };
  for (const auto& c : casos) {
    bool porPasta = true, porDiretorio = true;
    try {
      vizXmlUtils::TvizCTeXmlUtils u;
      u.ValidarEsquemaXML(c.xml, pasta, "");
    } catch (const std::exception& e) {
      porPasta = false;
      if (c.valido) ADD_FAILURE() << c.nome << ": " << e.what();
    }
    try {
      vizGov::TvizGovX gov;
      gov.ValidateSchemaByDirectory(c.xml, pasta);
    } catch (const std::exception& e) {
      porDiretorio = false;
      if (c.valido) ADD_FAILURE() << c.nome << ": " << e.what();
    }
    EXPECT_EQ(porPasta, c.valido) << c.nome;
    EXPECT_EQ(porDiretorio, c.valido) << c.nome;
  }
}

}  // namespace
