// The native manager's decisions against a component that answers what each case needs: receipt
// outcomes and waits, contingency outcomes, mode lists by state, the certificate panel, the
// emission-form stamp on the key, the 50-row limits and the carrier notifications of a manifest.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "edoc/common/SituacaoNFe.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/PacotesEnvioNFe.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/edoc/NFeNula.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/forms/BaseForms.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

std::string Prot(const std::string& chave, int cStat, const std::string& xMotivo) {
  return std::string("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>T</verAplic><chNFe>") + chave +
         "</chNFe><dhRecbto>2026-12-10T11:40:00-04:00</dhRecbto>" +
         (cStat == 100 || cStat == 110 ? "<nProt>150260000000" + chave.substr(40) + "</nProt>" : "") + "<cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
}

std::string Recibo(int cStat, const std::string& xMotivo, const std::string& prots = "") {
  return std::string("<retConsReciNFe xmlns=\"") + kNs +
         "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>T</verAplic><nRec>351000000000077</nRec><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>50</cUF>" +
         "<dhRecbto>2026-12-10T11:40:00-04:00</dhRecbto>" + prots + "</retConsReciNFe>";
}

// A component answering from the test: the batch is "sent", receipts come from a queue.
class NFe : public testes::NFeNula<Edoc::IvizNFe> {
 public:
  int ambiente = 1, modo = 0;
  std::string uf = "MS", pasta;
  double vencimento = 0;
  std::deque<std::string> recibos;
  int consultasRecibo = 0;
  void SetAtualizarArquivoServidores(bool) override {}
  void LoadConfig(const std::string&) override {}
  void SetCNPJ(const std::string&) override {}
  void SetUF(const std::string&) override {}
  void SetCaminhoCertificado(const std::string&) override {}
  void SetSenhaCertificado(const std::string&) override {}
  void SetLogotipoEmitente(const std::string&) override {}
  int GetAmbiente() override { return ambiente; }
  int GetModoOperacao() override { return modo; }
  void SetModoOperacao(int m) override { modo = m; }
  std::string GetUF() override { return uf; }
  rtl::TDateTime GetVencimentoCertificado() override {
    if (vencimento == 0) throw rtl::Exception("certificado ilegível");
    return vencimento;
  }
  std::string StatusDoServico() override {
    return std::string("<retConsStatServ xmlns=\"") + kNs +
           "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>T</verAplic><cStat>107</cStat><xMotivo>Servico em "
           "Operacao</xMotivo><cUF>50</cUF></retConsStatServ>";
  }
  std::string ConverterLoteParaXml(const std::string&) override { return "<enviNFe/>"; }
  std::string AssinarNota(const std::string& x) override { return x; }
  std::string EnviarNF(const std::string&, const std::string&, bool) override {
    return std::string("<retEnviNFe xmlns=\"") + kNs +
           "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>T</verAplic><cStat>103</cStat><xMotivo>Lote recebido com "
           "sucesso</xMotivo><cUF>50</cUF><dhRecbto>2026-12-10T11:40:00-04:00</dhRecbto><infRec><nRec>"
           "351000000000077</nRec><tMed>1</tMed></infRec></retEnviNFe>";
  }
  std::string ConsultarRecibo(const std::string&) override {
    ++consultasRecibo;
    std::string r = recibos.front();
    if (recibos.size() > 1) recibos.pop_front();
    return r;
  }
  std::string GetDiretorioXmlDestinatario() override { return pasta; }
  void ExportarDanfe(const std::string&, const std::string&, bool, const std::string& arquivo, int,
                     const std::string&) override {
    std::ofstream(arquivo, std::ios::binary) << "%PDF-1.4 DANFE";
  }
  // A document whose XML holds "sem-papel" fails at the printer.
  std::vector<std::string> impressos;
  void ImprimirDanfe(const std::string&, const std::string& xml, const std::string&, const std::string&) override {
    if (xml.find("sem-papel") != std::string::npos) throw rtl::Exception("Impressora sem papel");
    impressos.push_back(xml);
  }
};

// The steps handed over, recording the webhook of a billing undo with the invoices of manifest
// 4480 it finds in the database when it is told.
struct PassosDesfazer : U_eDoc_Nativo::IPassosEdocNativo {
  std::vector<std::string> chamadas;
  bool recusar = false;
  void enviarReclassificacaoWebhook(TF_eDoc_Nativo&, int romaneio, const std::string& op) override {
    db::TQuery q("Data_Base");
    q.SQL.SetText("SELECT COUNT(*) N FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (4401, 4403, 4404, 4405)");
    q.Open();
    chamadas.push_back(std::to_string(romaneio) + " " + op + " " + q.FieldByName("N")->AsString());
    if (recusar) throw rtl::Exception("Erro ao comunicar com o WebHooks \rrecusado pelo servidor");
  }
};

struct RoteiroNFe : ::testing::Test {
  BaseTelas telas;
  TempDir pasta;
  std::vector<int> esperas;
  NFe* nfe = nullptr;
  std::vector<std::pair<std::string, ui::TColor>> log;

  RoteiroNFe() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedEnvioNFe(telas.Db().Db());
  }
  TF_eDoc_Nativo* Tela() {
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    auto c = std::make_unique<NFe>();
    c->pasta = pasta.Path();
    c->vencimento = U_KORDA::DataHoraServidor() + 365;
    nfe = c.get();
    f->DefinirComponentes(std::move(c), nullptr, nullptr);
    f->Dormir = [this](int ms) { esperas.push_back(ms); };
    f->DefinirPassos(std::make_shared<U_eDoc_Nativo::IPassosEdocNativo>());
    auto fechar = f->OnClose;
    f->OnClose = [this, f, fechar](ui::TComponent* quem, ui::TCloseAction& a) {
      log.clear();
      for (const auto& x : f->RichProgresso->Lines()) log.push_back({x.Text, x.Color});
      fechar(quem, a);
    };
    return f;
  }
  TF_eDoc_Nativo* Romaneio(int romaneio, const std::string& acoes, const std::function<void(TF_eDoc_Nativo&)>& antes = {}) {
    U_KORDA::LimpaClausulaIn(14);
    U_KORDA::InsereClausulaIn(14, rtl::Variant(romaneio));
    auto& d = telas.Usuario("expect-form F_eDoc_Nativo\n" + acoes + "close\n");
    TF_eDoc_Nativo* f = Tela();
    if (antes) antes(*f);
    f->gerenciarRomaneio();
    EXPECT_TRUE(d.Finished()) << d.TranscriptText();
    return f;
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Chave(int id) {
    return Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  std::string Situacoes() {
    std::string s;
    for (int id : {4401, 4403, 4404, 4405})
      s += Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
    return s;
  }
  bool TemLinha(const std::string& texto, ui::TColor cor) {
    for (const auto& x : log)
      if (x.first == texto && x.second == cor) return true;
    return false;
  }
  // The states of 4401, 4403, 4404, 4405 (one letter each) and their stored XML.
  void Estados(const std::string& s, const std::vector<std::string>& xml = {}) {
    const int ids[] = {4401, 4403, 4404, 4405};
    for (int i = 0; i < 4; ++i)
      telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = '" + s.substr(i, 1) + "', ARQUIVO_NFE = " +
                       (i < static_cast<int>(xml.size()) ? "'" + xml[i] + "'" : std::string("NULL")) +
                       " WHERE ID_NOTA_FISCAL = " + std::to_string(ids[i])});
  }
  // Ticks only the first two rows of the manifest (4401 and 4403).
  static constexpr const char* kDuasPrimeiras =
      "click b_DesmarcarTodos\ntick cxGridDBTRomaneio 1\ntick cxGridDBTRomaneio 2\n";
  // A load manifest of `n` invoices of company 44 in the given state, for carrier 4460.
  void Manifesto(int romaneio, int n, const std::string& situacao) {
    telas.Db().Exec({"INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO, "
                     "SEQUENCIAL_TRANSPORTADORA) VALUES (" +
                     std::to_string(romaneio) + ", 44, 'HQR1A23', 4460)"});
    for (int i = 1; i <= n; ++i) {
      const std::string id = std::to_string(romaneio * 100 + i);
      telas.Db().Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, FORMA_EMISSAO, "
                       "TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO, ARQUIVO_NFE) VALUES (" +
                           id + ", 44, '" + situacao + "', 1, 1, " + id + ", 1, '5026124433221100010555001" +
                           std::string(9 - id.size(), '0') + id + "1000000000', '<nfeProc/>')",
                       "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, "
                       "NOTA_SAIDA, SEQUENCIAL_ROMANEIO) VALUES (" +
                           id + ", 44, " + id + ", " + id + ", " + std::to_string(romaneio) + ")"});
    }
  }
};

// What each receipt answer does to the batch: still in processing, or processed with each entry's
// state; the waits and queries follow NumeroTentativas; the receipt is stored on every invoice and
// the XML of an invoice whose recipient file exists.
TEST_F(RoteiroNFe, ReceiptOutcomesAndWaits) {
  struct Caso {
    std::vector<std::string> recibos;
    int tentativas;
    std::string situacoes;
    std::vector<int> esperas;
    int consultas;
  };
  const std::string a = Chave(4401), b = Chave(4403), c = Chave(4404), d = Chave(4405);
  const Caso casos[] = {
      {{Recibo(105, "Lote em processamento")}, 2, "PPPP", {5000, 1500, 1500}, 3},
      {{Recibo(105, "Lote em processamento")}, 0, "PPPP", {5000}, 1},
      {{Recibo(105, "Lote em processamento"),
        Recibo(104, "Lote processado",
               Prot(a, 100, "Autorizado o uso da NF-e") + Prot(b, 110, "Uso Denegado") +
                   Prot(c, 204, "Rejeição: Duplicidade de NF-e") + Prot(d, 100, "Autorizado o uso da NF-e"))},
       2, "AGPA", {5000, 1500}, 2},
  };
  std::ofstream(pasta.Path() + a + "-nfe.xml", std::ios::binary) << "<nfeProc versao=\"4.00\"/>";
  for (const Caso& k : casos) {
    telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D', ARQUIVO_NFE = NULL, NUMERO_RECIBO = NULL "
                     "WHERE ID_NOTA_FISCAL IN (4401, 4403, 4404, 4405)"});
    esperas.clear();
    int consultas = 0;
    Romaneio(4480, "click btnEnvia\n", [&](TF_eDoc_Nativo& f) {
      f.FIntervaloConsultaSefaz = 1500;
      f.FNumeroTentativas = k.tentativas;
      nfe->recibos.assign(k.recibos.begin(), k.recibos.end());
    });
    consultas = nfe->consultasRecibo;
    EXPECT_EQ(Situacoes(), k.situacoes);
    EXPECT_EQ(esperas, k.esperas);
    EXPECT_EQ(consultas, k.consultas);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE NUMERO_RECIBO = '351000000000077'"), "4");
    EXPECT_EQ(Valor("SELECT ARQUIVO_NFE FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"),
              "<nfeProc versao=\"4.00\"/>");
    if (k.situacoes == "PPPP") {
      EXPECT_TRUE(TemLinha("Lote em processamento", ui::clBlack));
    }
    ui::Application()->ProcessMessages();
  }
  EXPECT_TRUE(TemLinha("NFe: 000001003 : Código 110  Uso Denegado", ui::clRed));
  EXPECT_TRUE(TemLinha("NFe: 000001004 : Código 204  Rejeição: Duplicidade de NF-e", ui::clRed));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'DENEGAR_NFE_FACADE'"), "1");
  EXPECT_EQ(Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4405"), "150260000000" + d.substr(40));
}

// An entry's outcome under the current emission mode.
TEST_F(RoteiroNFe, ContingencyOutcomes) {
  struct Caso {
    std::string modo, motivo, cStat, situacao, codigo, descricao;
  } casos[] = {
      {"Normal", "Autorizado o uso da NF-e", "100", "A", "100", "Autorizado o uso da NF-e"},
      {"FS-DA", "NFe REGISTRADA em contingencia 999", "999", "P", "999", "NFe emitida em Contingência FS-DA"},
      {"FS-DA", "NFe registrada", "105", "P", "105", "NFe registrada"},
      {"EPEC", "EPEC 124 RECEBIDO pela SEFAZ", "124", "P", "124", "NFe emitida em Contingência EPEC"},
      {"EPEC", "Evento EPEC 124 enviado", "124", "P", "124", "NFe emitida em Contingência EPEC"},
      {"DPEC", "DPEC 124 RECEBIDO", "124", "P", "124", "NFe emitida em Contingência DPEC"},
      {"CONTINGENCIA", "MDFe registrada", "135", "P", "999", "MDFe emitido em Contingência"},
      {"Normal", "Uso Denegado", "110", "G", "110", "Uso Denegado"},
  };
  TF_eDoc_Nativo* f = Tela();
  for (const Caso& c : casos) {
    U_KORDA::TRetornoManager entrada, saida;
    entrada.chaveAcesso = Chave(4401);
    entrada.situacao = c.cStat;
    entrada.descricaoSituacao = c.motivo;
    f->montarRetornoNFe(4401, entrada, saida, c.modo);
    EXPECT_EQ(saida.situacao, c.situacao) << c.modo << " " << c.motivo;
    EXPECT_EQ(saida.codigoRetorno, c.codigo) << c.modo << " " << c.motivo;
    EXPECT_EQ(saida.descricaoRetorno, c.descricao) << c.modo << " " << c.motivo;
    EXPECT_EQ(saida.numero_documento, "000001001");
    EXPECT_FALSE(saida.EPEC);
  }
  f->Free();
}

// The mode lists follow the company's state; FS-DA can be switched off for CT-e.
TEST_F(RoteiroNFe, ModeListsByState) {
  struct Caso {
    std::string uf;
    bool fsda;
    std::vector<std::string> nfe, cte;
    std::string rotulo;
  } casos[] = {
      {"SP", true, {"Normal", "SVC-AN", "EPEC"}, {"Normal", "FS-DA", "SVC-SP", "EPEC", "NFF"}, "Situação SVC-SP"},
      {"PR", true, {"Normal", "SVC-RS", "EPEC"}, {"Normal", "FS-DA", "SVC-SP", "EPEC", "NFF"}, "Situação SVC-SP"},
      {"MS", false, {"Normal", "SVC-RS", "EPEC"}, {"Normal", "FS-DA (Desabilitado)", "SVC-RS", "EPEC", "NFF"},
       "Situação SVC-RS"},
  };
  for (const Caso& c : casos) {
    TF_eDoc_Nativo* f = Tela();
    nfe->uf = c.uf;
    f->vPermiteContigenciaFSDA = c.fsda;
    auto itens = [&] {
      std::vector<std::string> v;
      for (int i = 0; i < f->comboModo->Items.Count(); ++i) v.push_back(f->comboModo->Items.Strings(i));
      return v;
    };
    f->carregarModosNFe();
    EXPECT_EQ(itens(), c.nfe) << c.uf;
    f->carregarModosCTe();
    EXPECT_EQ(itens(), c.cte) << c.uf;
    EXPECT_EQ(f->Label22->Caption, c.rotulo);
    f->Free();
  }
}

// The certificate panel: days left against the company's notice (50 when not set), today, past,
// and a kind without certificate.
TEST_F(RoteiroNFe, CertificateDays) {
  struct Caso {
    std::string tipo;
    int dias;
    std::string mensagem;
    bool vermelho;
  } casos[] = {
      {"nfe", 30, "Faltam 30 Dia(s) para vencer o Certificado Digital!", true},
      {"nfe", 60, "", false},
      {"nfe", 0, "O Certificado Digital Vence Hoje!", true},
      {"nfe", -3, "O Certificado Digital expirou!", true},
      {"nfse", 30, "Data de Validade do Certificado não encontrada!", false},
  };
  for (const Caso& c : casos) {
    TF_eDoc_Nativo* f = Tela();
    nfe->vencimento = static_cast<double>(static_cast<long long>(U_KORDA::DataHoraServidor())) + c.dias + 0.5;
    f->VerificaVencimentoCertificado(c.tipo);
    EXPECT_EQ(f->lblInfoCertificado->Caption, c.mensagem) << c.dias;
    EXPECT_EQ(f->lblInfoDataCertificado->Font.Color == ui::clRed, c.vermelho) << c.dias;
    f->Free();
  }
  // An answer that reports the expired certificate takes the progress area's place; a later one
  // without it gives it back.
  TF_eDoc_Nativo* f = Tela();
  EXPECT_TRUE(f->verificarCertificadoVencido("Rejeicao: Certificado vencido em 01/12/2026 - renove o certificado"));
  EXPECT_TRUE(f->pnlStatusComunicacaoManager->Visible);
  // Two blank lines, then "Atenção! " and the 43 characters of the answer from those words.
  ASSERT_EQ(f->MemoMensagemFalhaComunicacao->Lines.size(), 3u);
  EXPECT_EQ(f->MemoMensagemFalhaComunicacao->Lines[2], "Atenção! Certificado vencido em 01/12/2026 - renove ");
  EXPECT_EQ(f->MemoMensagemFalhaComunicacao->Font.Size, 12);
  EXPECT_FALSE(f->btnEnvia->Enabled);
  EXPECT_TRUE(f->btnDocumentos->Enabled);
  EXPECT_FALSE(f->GroupBoxProgresso->Visible);
  EXPECT_FALSE(f->verificarCertificadoVencido("Servico em Operacao"));
  EXPECT_FALSE(f->pnlStatusComunicacaoManager->Visible);
  EXPECT_TRUE(f->btnEnvia->Enabled);
  f->Free();
}

// The emission form stamped on an invoice moves the key's 35th digit and its check digit with it;
// a key whose check digit is wrong is refused and nothing changes.
TEST_F(RoteiroNFe, EmissionFormKeepsTheKeyCoherent) {
  const std::string original = Chave(4401);
  Edoc::setarFormaEmissaoNFe(4401, 4, "Falha de comunicação com a SEFAZ");
  const std::string epec = Chave(4401);
  EXPECT_EQ(epec.substr(0, 34), original.substr(0, 34));
  EXPECT_EQ(epec[34], '4');
  EXPECT_EQ(epec[43], erpdb::DigitoChaveAcesso(epec.substr(0, 43)));
  EXPECT_EQ(Valor("SELECT FORMA_EMISSAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"), "4");
  EXPECT_EQ(Valor("SELECT JUSTIFICATIVA_CONTINGENCIA FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"),
            "Falha de comunicação com a SEFAZ");
  Edoc::setarFormaEmissaoNFe(4401, 1, "");
  EXPECT_EQ(Chave(4401), original);
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = '" + original.substr(0, 43) +
                   (original[43] == '9' ? "0" : "9") + "' WHERE ID_NOTA_FISCAL = 4401"});
  EXPECT_THROW(Edoc::setarFormaEmissaoNFe(4401, 4, "x"), rtl::Exception);
  EXPECT_EQ(Valor("SELECT FORMA_EMISSAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"), "1");
}

// A manifest of 51 invoices: "Selecionar Todos" asks before taking only the first 50 (Yes) or all
// (No); 51 selected invoices are refused by the send, resolve has no limit.
TEST_F(RoteiroNFe, FiftyRowLimitOfTheManifest) {
  Manifesto(4490, 51, "D");
  const std::string pergunta = "expect-message \"Deseja selecionar apenas as 50 primeiras NFe´s ?\"\n";
  for (const auto& [resposta, marcadas] : {std::pair{"Sim", 50}, std::pair{"Não", 51}}) {
    int n = 0;
    TF_eDoc_Nativo* f = Romaneio(4490, "click b_SelecionarTodos\n" + pergunta + "answer " + resposta + "\n");
    for (f->Q_Romaneio.First(); !f->Q_Romaneio.Eof(); f->Q_Romaneio.Next())
      n += f->Q_Romaneio.FieldByName("SEL")->AsInteger();
    EXPECT_EQ(n, marcadas);
    ui::Application()->ProcessMessages();
  }
  auto& u = telas.Usuario("expect-message \"Atenção! Envio não permitido, selecione no máximo 50 NFe´s\"\nanswer OK\n");
  TF_eDoc_Nativo* f = Tela();
  U_KORDA::LimpaClausulaIn(1);
  for (int i = 1; i <= 51; ++i) U_KORDA::InsereClausulaIn(1, rtl::Variant(449000 + i));
  f->Q_NFeSelecionada.Open();
  EXPECT_FALSE(f->verificaSelecaoEnvio("E"));
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  f->Free();
}

// 23 authorised invoices of one manifest for a carrier with two addresses: three groups (10, 10,
// 3), the first two continued, one notification per group and address with each invoice's XML
// and DANFE; each names an invoice of its own group and the manifest's company.
TEST_F(RoteiroNFe, CarrierNotificationsOfAManifest) {
  Manifesto(4491, 23, "A");
  // "Reenvia Email" without mailing the invoices again: the carrier's notifications follow.
  Romaneio(4491,
           "click b_SelecionarTodos\nclick btnReenvia\n"
           "expect-message \"Deseja reenviar o email da nota Fiscal eletrônica?\"\nanswer Não\n");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO"), "6");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO_ANEXO"), std::to_string(2 * 2 * 23));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO WHERE MENSAGEM LIKE '%CONTINUE...%'"), "4");
  EXPECT_EQ(Valor("SELECT COUNT(DISTINCT CHAVE) FROM KORDA.NOTIFICACAO"), "3");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO WHERE CODIGO_EMPRESA = 44 AND ASSUNTO = 'Romaneio 4491 - "
                  "placa HQR1A23'"),
            "6");
  EXPECT_EQ(Valor("SELECT COUNT(DISTINCT DESTINATARIO) FROM KORDA.NOTIFICACAO"), "2");
  ui::Application()->ProcessMessages();
}

// Billing undo of the manifest's ticked invoices, one at a time: the webhook hears of the undo
// first (the invoice still there), so that its refusal leaves the billing as it was; then
// DESFAZER_FATURAMENTO and the retained ICMS-ST reversal of its own outgoing note, whose block
// commits, and the deletion of its control rows. Entry item 4470/2002 holds 20 units, 4 used by
// 4401 and 6 by 4403.
TEST_F(RoteiroNFe, BillingUndoTellsTheWebhookFirstThenUndoesAndReverses) {
  struct Caso {
    const char* nome;
    std::string acoes;
    bool recusar;
    std::vector<std::string> webhook;
    std::string restantes;  // invoices of the manifest left, and the control rows (id:available)
  };
  // An authorised invoice in the selection blocks the whole undo.
  Estados("ADDD");
  Romaneio(4480, "tick cxGridDBTRomaneio 1\nclick btnDesfazer\nexpect-message \"Somente é permitido Desfazer o "
                 "faturamento de notas fiscais em digitaçao!\"\nanswer OK\n");
  ui::Application()->ProcessMessages();
  Estados("DDDD");
  const Caso casos[] = {
      // The webhook hears of each undo before it is done (before, after the undo's database work).
      // The first invoice's webhook refuses: nothing of it is done, the run ends.
      {"webhook recusa", "", true, {"4480 D 4"}, "4 1:10 2:10"},
      // 4401 alone: 4403's control row gets back the 20 units less the 6 it uses.
      {"só 4401", std::string(kDuasPrimeiras) + "untick cxGridDBTRomaneio 2\n", false, {"4480 D 4"}, "3 2:14"},
      // The three left, one transaction each.
      {"as três restantes", "", false, {"4480 D 3", "4480 D 2", "4480 D 1"}, "0 "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto passos = std::make_shared<PassosDesfazer>();
    passos->recusar = c.recusar;
    const std::string fim = c.recusar ? "expect-contains \"recusado pelo servidor\"\nanswer OK\n"
                                      : "expect-message \"Processamento Concluído!\"\nanswer OK\n";
    Romaneio(4480,
             c.acoes + "click btnDesfazer\nexpect-message \"Deseja desfazer o faturamento da(s) nota(s) "
                       "selecionada(s)?\"\nanswer Sim\n" + fim,
             [&](TF_eDoc_Nativo& f) { f.DefinirPassos(passos); });
    EXPECT_EQ(passos->chamadas, c.webhook);
    std::string r = Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (4401, 4403, 4404, 4405)");
    db::TQuery q("Data_Base");
    q.SQL.SetText("SELECT ID_CONTROLE_ICMSST_RETIDO, UNIDADES_DISPONIVEIS FROM KORDA_VEN.CONTROLE_ICMSST_RETIDO ORDER BY 1");
    q.Open();
    r += " ";
    for (bool primeiro = true; !q.Eof(); q.Next(), primeiro = false)
      r += (primeiro ? "" : " ") + q.Fields(0)->AsString() + ":" + q.Fields(1)->AsString();
    EXPECT_EQ(r, c.restantes);
    ui::Application()->ProcessMessages();
  }
}

// Observations of the manifest's first two invoices: edited only when every selected one is in
// typing, shown read-only when one is cancelled (the others in typing), refused otherwise.
TEST_F(RoteiroNFe, ObservationsFollowTheSelectionsStates) {
  const std::string recusa =
      "expect-message \"Somente é permitido alterar observações de notas fiscais em digitaçao!\"\nanswer OK\n";
  struct Caso {
    std::string estados, acoes, texto;
  } casos[] = {
      {"DDDD",
       "type DBMemo1 \"Entregar pela doca 3\"\nclick B_Grava\nexpect-contains \"Esta observação será aplicada em "
       "todas NFe´s selecionadas.\"\nanswer Sim\n",
       "Entregar pela doca 3"},
      {"ADDD", recusa, ""},
      {"CADD", recusa, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estados);
    Estados(c.estados);
    telas.Db().Exec({"UPDATE KORDA_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = NULL"});
    Romaneio(4480, std::string(kDuasPrimeiras) + "click btnObservacoesRomaneio\n" + c.acoes);
    for (int id : {4401, 4403})
      EXPECT_EQ(Valor("SELECT OBSERVACOES_CORPO FROM KORDA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = " + std::to_string(id)),
                c.texto);
    ui::Application()->ProcessMessages();
  }
  Romaneio(4480, "click b_DesmarcarTodos\nclick btnObservacoesRomaneio\nexpect-message \"Selecione uma nota para "
                 "prosseguir!\"\nanswer OK\n");
  ui::Application()->ProcessMessages();
  // A cancelled invoice among ones in typing: the text is shown, read-only (the memo refuses the
  // user's typing; it is showing and enabled, as the first case typed into it).
  Estados("CDDD");
  try {
    Romaneio(4480, std::string(kDuasPrimeiras) + "click btnObservacoesRomaneio\ntype DBMemo1 \"Outro texto\"\n");
    ADD_FAILURE() << "o texto de uma seleção com nota cancelada aceitou digitação";
  } catch (const ui::EUiScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("DBMemo1 não está disponível"), std::string::npos) << e.what();
  }
  // The script stopped with the screen still open: it is freed, so that the next test's screen
  // gets the manager's name again.
  if (auto* aberta = ui::Application()->FindComponent("F_eDoc_Nativo")) aberta->Free();
  ui::Application()->ProcessMessages();
}

// "Exporta XML" writes each selected document's stored XML byte for byte as <key>.xml (a text
// that merely holds the word "exception" included); an error answer stored in the XML's place is
// refused and a document in typing stops the export before anything is written.
TEST_F(RoteiroNFe, XmlExportWritesTheStoredBytes) {
  const std::string autorizada =
      "<nfeProc versao=\"4.00\"><infAdic>Exceção: entregar até às 6h; ExceptionHandler não se aplica</infAdic></nfeProc>";
  const std::string cancelada = "<nfeProc versao=\"4.00\"><xMotivo>Cancelamento homologado</xMotivo></nfeProc>";
  const std::string exporta = std::string(kDuasPrimeiras) + "click btnExporta\n";
  Estados("ACDD", {autorizada, cancelada});
  Romaneio(4480, exporta + "expect-message \"Deseja realmente Exportar o XML?\"\nanswer Sim\nchoose-folder " +
                     pasta.Path() + "\n");
  auto ler = [&](int id) {
    std::ifstream f(pasta.Path() + "/" + Chave(id) + ".xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  EXPECT_EQ(ler(4401), autorizada);
  EXPECT_EQ(ler(4403), cancelada);
  EXPECT_TRUE(TemLinha("Xml gerado com Sucesso no caminho: " + pasta.Path(), ui::clGreen));
  ui::Application()->ProcessMessages();
  std::filesystem::remove(pasta.Path() + "/" + Chave(4401) + ".xml");
  Estados("ACDD", {"Exception|EOleException|Falha de comunicação com o servidor", cancelada});
  Romaneio(4480, exporta + "expect-message \"Deseja realmente Exportar o XML?\"\nanswer Sim\nchoose-folder " +
                     pasta.Path() + "\nexpect-contains \"Problemas ao exportar XML!\"\nanswer OK\n",
           [](TF_eDoc_Nativo& f) { f.delimitador = "|"; });
  EXPECT_FALSE(std::filesystem::exists(pasta.Path() + "/" + Chave(4401) + ".xml"));
  bool vermelha = false;
  for (const auto& [texto, cor] : log)
    vermelha |= cor == ui::clRed && texto.find("EOleException Falha de comunicação com o servidor") != std::string::npos;
  EXPECT_TRUE(vermelha);
  ui::Application()->ProcessMessages();
  Estados("ADDD", {autorizada});
  Romaneio(4480, exporta + "expect-message \"A(s) nota(s) 1003 selecionada(s) não podem ser exportadas! Somente é "
                           "permitido exportar XML de notas fiscais Autorizadas ou Canceladas! \"\nanswer OK\n");
  ui::Application()->ProcessMessages();
}

// Direct print of the first two invoices: a printer failure is reported (red line and an error
// naming the document) and the closing message speaks only of what was printed.
TEST_F(RoteiroNFe, DirectPrintReportsFailuresAndOnlyPrintsWhatIsPrintable) {
  const std::string ok = "<nfeProc versao=\"4.00\">ok</nfeProc>", falha = "<nfeProc versao=\"4.00\">sem-papel</nfeProc>";
  const std::string impressos = "expect-message \"Documentos impressos na impressora padrão!\"\nanswer OK\n";
  const std::string naoImpressos =
      "Os Documentos 1003 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
  const std::string erro = "expect-message \"Não foi possível imprimir: 1003. Verifique a mensagem em vermelho no "
                           "campo Progresso!\"\nanswer OK\n";
  struct Caso {
    std::string estados;
    std::vector<std::string> xml;
    std::string mensagens;
    std::size_t impressos;
  } casos[] = {
      {"AADD", {ok, ok}, impressos, 2},
      {"AADD", {ok, falha}, erro + impressos, 1},
      {"AADD", {falha, falha},
       "expect-message \"Não foi possível imprimir: 1001, 1003. Verifique a mensagem em vermelho no campo "
       "Progresso!\"\nanswer OK\n",
       0},
      {"ADDD", {ok, ok}, "expect-message \"" + naoImpressos + "\rOS outros Documentos Selecionados foram impressos!\"\nanswer OK\n", 1},
      {"DDDD", {ok, ok}, "expect-message \"Os Documentos 1001, 1003 não serão impressos pois não se encontram "
                         "Autorizados, Cancelados ou Denegados!\"\nanswer OK\n", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estados + " " + c.xml[1]);
    Estados(c.estados, c.xml);
    std::size_t n = 0;
    Romaneio(4480, std::string(kDuasPrimeiras) + "click btnImprime\n" + c.mensagens);
    n = nfe->impressos.size();
    EXPECT_EQ(n, c.impressos);
    if (c.xml[1] == falha) {
      EXPECT_TRUE(TemLinha("Impressora sem papel", ui::clRed));
    }
    ui::Application()->ProcessMessages();
  }
}

// The points of sale's emission mode: every active terminal of the company takes it (a date of 0
// leaves none); the log gets one row per active online terminal, with the motive for the terminal
// that changed and a note naming it (cut to 256 characters) for the others. The texts go as typed,
// quotes and semicolons included.
TEST_F(RoteiroNFe, PointOfSaleModeAndItsLog) {
  for (const char* v : {"4471, 44, 1, 'ONLINE'", "4472, 44, 1, 'ONLINE'", "4473, 44, 0, 'ONLINE'",
                        "4474, 44, 1, 'OFFLINE'", "4475, 45, 1, 'ONLINE'"})
    telas.Db().Exec({std::string("INSERT INTO KORDA_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, ATIVO, MODO_INTEGRACAO) "
                                 "VALUES (") + v + ")"});
  TF_eDoc_Nativo* f = Tela();
  const std::string motivo = "Queda do link d'água; \"SEFAZ\" fora -- END;";
  f->AtualizarTipoEmissaoPDVs(9, Edoc::tcDBE, rtl::EncodeDateTime(2026, 12, 10, 11, 40, 5, 0), motivo, 44);
  auto pdvs = [&](const std::string& coluna) {
    std::string r;
    for (int p : {4471, 4472, 4473, 4474, 4475})
      r += Valor("SELECT " + coluna + " FROM KORDA_PDV.PDV WHERE SEQUENCIAL_PDV = " + std::to_string(p)) + "|";
    return r;
  };
  EXPECT_EQ(pdvs("TIPO_EMISSAO"), "9|9||9||");
  EXPECT_EQ(pdvs("TO_CHAR(CONTINGENCIA_DATA, 'DD/MM/YYYY HH24:MI:SS')"),
            "10/12/2026 11:40:05|10/12/2026 11:40:05||10/12/2026 11:40:05||");
  EXPECT_EQ(pdvs("CONTINGENCIA_MOTIVO"), motivo + "|" + motivo + "||" + motivo + "||");

  f->InserirLogTipoEmissao(motivo, "CAIXA01", Edoc::tcBDE, "OFFLINE", 44, 17, 9, 4471);
  auto log = [&](int p, const std::string& coluna) {
    return Valor("SELECT " + coluna + " FROM KORDA_PDV.PDV_LOG_TIPO_EMISSAO WHERE SEQUENCIAL_PDV = " +
                 std::to_string(p) + " ORDER BY ID_PDV_LOG_TIPO_EMISSAO DESC");
  };
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_PDV.PDV_LOG_TIPO_EMISSAO"), "2");
  EXPECT_EQ(log(4471, "MOTIVO"), motivo);
  EXPECT_EQ(log(4472, "MOTIVO"), "Tipo Emissão Alterado pelo PDV:  4471 Motivo: " + motivo);
  EXPECT_EQ(log(4472, "TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS')"), "10/12/2026 11:40:05");
  EXPECT_EQ(log(4472, "USUARIO") + " " + log(4472, "ID_USUARIO") + " " + log(4472, "TIPO_EMISSAO") + " " +
                log(4472, "CONTINGENCIA_FORMA"),
            "CAIXA01 17 9 OFFLINE");

  // Back to normal: no contingency date; the log dates the change now, and a long motive is cut
  // for the other terminals at 256 characters.
  f->AtualizarTipoEmissaoPDVs(1, Edoc::tcBDE, 0, "", 44);
  EXPECT_EQ(pdvs("TIPO_EMISSAO") + pdvs("CONTINGENCIA_DATA"), "1|1||1||" "|||||");
  const std::string longo(220, 'x');
  f->InserirLogTipoEmissao("Retorno à emissão normal " + longo, "CAIXA01", Edoc::tcBDE, "NORMAL", 44, 17, 1, 4472);
  EXPECT_FALSE(log(4471, "DATA").empty());
  const std::string outro = log(4471, "MOTIVO");
  EXPECT_EQ(outro.rfind("Tipo Emissão Alterado pelo PDV:  4472 Motivo: Retorno à emissão normal xxx", 0), 0u);
  EXPECT_EQ(Valor("SELECT LENGTH(MOTIVO) FROM KORDA_PDV.PDV_LOG_TIPO_EMISSAO WHERE SEQUENCIAL_PDV = 4471 ORDER BY "
                  "ID_PDV_LOG_TIPO_EMISSAO DESC"),
            "256");
  f->Free();
}

}  // namespace
