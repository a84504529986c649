// The server-mode manager's CT-e road against the document server's peer: the batch of a company
// whose modal version is not "4.00" (its header, "Formato=tx2" and only the CT-e that pass
// validarCTe), one request per CT-e for "4.00" (a CT-e left in processing keeps "P" without an
// outcome line, a CT-e with findings never posted), and the server's resolve: authorised later, a
// handle the server does not know (back to typing without a discard), a rejection (discarded), a
// failed transport or a suspended service (kept in processing), a cancelled CT-e whose cancellation
// XML cannot be fetched (cancelled with an empty XML).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedCTeMDFe.h"
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/edoc/native/LogTela.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"

namespace {

using U_eDoc::TF_eDoc;

// The cargo insurance after the CT-e road, recorded only.
struct PassosTeste : U_eDoc_Nativo::IPassosEdocNativo {
  int averbacoes = 0, modo = -1;
  std::vector<int> averbados;  // the CT-e of the last call
  void averbarSeguroCTe(U_eDoc_Nativo::TF_eDoc_Nativo&, db::TQuery& rows, int m) override {
    ++averbacoes;
    modo = m;
    averbados.clear();
    for (rows.First(); !rows.Eof(); rows.Next()) averbados.push_back(rows.FieldByName("ID_CTE")->AsInteger());
  }
};

struct CTeGestor : ::testing::Test {
  BaseTelas telas;
  AmbienteCTe amb;
  peers::GestorEdocPeer gestor;
  std::shared_ptr<PassosTeste> passos = std::make_shared<PassosTeste>();
  LogTela log;

  CTeGestor() {
    erpdb::SeedCTeMDFe(telas.Db().Db());
    gestor.CadastraEmpresa("12345678000195", {"TRANSP", "edoc", "cte#1"});
    gestor.UsarEmissorCTe(
        std::make_shared<peers::EmissorKitCTe>([this](vizCTe::TvizCTe& c) { amb.Configurar(c); }));
    Versao("3.00");
    U_eDoc::RegistrarGerenciadorServidor();
  }
  ~CTeGestor() override { U_ControleEdoc::RegistrarGerenciadorServidor({}); }

  void Versao(const std::string& v) {
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET MENSAGEIRO = 'M', EDOC_HOST = '127.0.0.1', EDOC_PORTA = '" +
                     gestor.Porta() +
                     "', EDOC_GRUPO = 'TRANSP', EDOC_USUARIO = 'edoc', EDOC_SENHA = 'cte#1', EDOC_DELIMITADOR = '|', "
                     "VERSAO_CTE_MODAL = '" + v + "' WHERE CODIGO_EMPRESA = 47"});
  }
  // The controller's manager for company 47 on the stand-alone CT-e, the user playing the actions.
  void Tela(const std::vector<int>& ids, const std::string& acoes) {
    U_KORDA::LimpaClausulaIn(15);
    for (int id : ids) U_KORDA::InsereClausulaIn(15, rtl::Variant(id));
    auto& d = telas.Usuario("expect-form F_eDoc\n" + acoes + "close\n");
    auto* f = dynamic_cast<TF_eDoc*>(U_ControleEdoc::criarGerenciadorEdoc(47));
    ASSERT_NE(f, nullptr);
    f->IdHTTP1.ReadTimeout = 3000;
    f->DefinirPassos(passos);
    log.Capturar(*f);
    try {
      f->gerenciarCTe();
    } catch (...) {
      ADD_FAILURE() << "painel: " << f->MemoMensagemFalhaComunicacao->Text() << "\nlog: " << Log();
      throw;
    }
    std::string historia;
    for (const auto& l : d.Transcript()) historia += l + "\n";
    EXPECT_TRUE(d.Finished()) << historia << Log();
    f->Free();
    ui::Application()->ProcessMessages();
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Situacao(int id) { return Valor("SELECT SITUACAO FROM KORDA_FIS.CTE WHERE ID_CTE = " + std::to_string(id)); }
  std::string Chave(int id) { return Valor("SELECT CHAVE_ACESSO FROM KORDA_FIS.CTE WHERE ID_CTE = " + std::to_string(id)); }
  std::string Log() const { return log.Texto(); }
  bool TemLinha(const std::string& parte, ui::TColor cor) const { return log.Tem(parte, cor); }
  static int Ocorrencias(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
  }
  void ConfereCookies() {
    for (const auto& c : gestor.Cookies())
      EXPECT_EQ(c, "EdocAPIWeb=cnpj=12345678000195&grupo=TRANSP&usuario=edoc&senha=cte#1;");
    EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
  }
  // A CT-e the server holds in processing, in "P" here.
  void EmProcessamento(int id, const std::string& situacaoServidor = "RECEBIDA") {
    telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = " + std::to_string(id)});
    peers::GestorEdocPeer::Documento d;
    d.situacao = situacaoServidor;
    d.cstat = "105";
    d.motivo = "Lote em processamento";
    gestor.CadastraDocumentoCTe(Chave(id), d);
  }
};

// Modal version "3.00": one batch with the header, "Formato=tx2" and the two CT-e that pass the
// check; the one with findings stays in typing, the others are authorised from the batch consult
// with the server's cteProc stored.
TEST_F(CTeGestor, BatchHoldsOnlyTheCTeThatPassTheCheck) {
  telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 0 WHERE ID_CTE = 4707"});
  Tela({4701, 4707, 4708}, "click btnEnvia\n");
  const auto envios = gestor.EnviosCTe();
  ASSERT_EQ(envios.size(), 1u) << Log();
  const std::string lote = envios[0];
  EXPECT_EQ(lote.rfind("incluirenviCTe\r\nidLote=", 0), 0u) << lote.substr(0, 80);
  EXPECT_NE(lote.find("\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\nincluirCTe\r\n"), std::string::npos);
  EXPECT_EQ(Ocorrencias(lote, "\r\nincluirCTe\r\n"), 2);
  EXPECT_NE(lote.find("ID_3=CTe" + Chave(4701)), std::string::npos);
  EXPECT_EQ(lote.find("ID_3=CTe" + Chave(4707)), std::string::npos);
  EXPECT_NE(lote.find("emaildestinatario="), std::string::npos);
  EXPECT_EQ(Situacao(4701) + Situacao(4707) + Situacao(4708), "ADA") << Log();
  EXPECT_TRUE(telas.Db().Scalar("SELECT ARQUIVO_TX2 FROM KORDA_FIS.CTE WHERE ID_CTE = 4707").IsNull());
  EXPECT_FALSE(Valor("SELECT NUMERO_PROTOCOLO FROM KORDA_FIS.CTE WHERE ID_CTE = 4701").empty());
  EXPECT_NE(Valor("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = 4708").find("<cteProc"), std::string::npos);
  EXPECT_TRUE(TemLinha("CTe 4701 adicionado ao lote.", ui::clBlack)) << Log();
  EXPECT_TRUE(TemLinha("O campo Alíquota Redução ICMS deverá ser preenchido.", ui::clRed)) << Log();
  EXPECT_EQ(passos->averbacoes, 1);
  ConfereCookies();
}

// A batch whose every CT-e has findings is not posted at all.
TEST_F(CTeGestor, ABatchWithoutCTeIsNotPosted) {
  telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 0 WHERE ID_CTE = 4707"});
  Tela({4707}, "click btnEnvia\n");
  EXPECT_TRUE(gestor.EnviosCTe().empty());
  EXPECT_EQ(Situacao(4707), "D");
  EXPECT_TRUE(TemLinha("nenhum lote foi enviado", ui::clRed)) << Log();
}

// Modal version "4.00": one request per CT-e, "Formato=tx2" and its text without a header. The CT-e
// the server keeps in processing stays in "P" without an outcome line; the authorised one is stored
// with the server's cteProc, valid against procCTe_v4.00 with its signature verified; the CT-e with
// findings is skipped, never posted.
TEST_F(CTeGestor, OneRequestPerCTeFor400) {
  Versao("4.00");
  telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 0 WHERE ID_CTE = 4707"});
  gestor.ProcessamentoPendente(1);
  Tela({4701, 4707, 4708}, "click btnEnvia\n");
  const auto envios = gestor.EnviosCTe();
  ASSERT_EQ(envios.size(), 2u) << Log();
  for (const auto& e : envios) {
    EXPECT_EQ(e.rfind("Formato=tx2\r\nincluirCTe\r\n", 0), 0u);
    EXPECT_EQ(Ocorrencias(e, "incluirCTe\r\n"), 1);
  }
  EXPECT_EQ(Situacao(4701) + Situacao(4707) + Situacao(4708), "PDA") << Log();
  EXPECT_FALSE(TemLinha("CTe: 000004701 : Resultado", ui::clRed)) << Log();
  EXPECT_TRUE(TemLinha("CTe: 000004708 : Resultado: 100", ui::clGreen)) << Log();
  const std::string xml = Valor("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = 4708");
  const std::string arquivo = amb.tmp.Write("proc-4708.xml", xml);
  auto [rc, saida] = RodarComando("xmllint --noout --schema '" + kEsquemasCTe + "/procCTe_v4.00.xsd' '" + arquivo + "'");
  EXPECT_EQ(rc, 0) << saida << xml;
  EXPECT_EQ(VerificarAssinaturaCTe(amb, xml), "");
  ConfereCookies();

  // The server settles the one in processing: "Resolve" authorises it.
  Tela({4701}, "click btnResolve\n");
  EXPECT_EQ(Situacao(4701), "A") << Log();
  EXPECT_FALSE(Valor("SELECT NUMERO_PROTOCOLO FROM KORDA_FIS.CTE WHERE ID_CTE = 4701").empty());
  EXPECT_NE(Valor("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = 4701").find("<cteProc"), std::string::npos);
}

// The numbering of the server refuses the send before anything is built.
TEST_F(CTeGestor, ServerNumberingRefusesTheSend) {
  gestor.NumeracaoAutomatica(true);
  Tela({4701}, "click btnEnvia\n");
  EXPECT_TRUE(gestor.EnviosCTe().empty());
  EXPECT_EQ(Situacao(4701), "D");
  EXPECT_TRUE(TemLinha("O ducumento CT-e está com numeração", ui::clRed)) << Log();
}

// The server's resolve: a handle it does not know goes back to typing without a discard; a rejection
// is discarded and goes back to typing; a failed transport and a suspended service keep "P".
TEST_F(CTeGestor, ResolveOutcomes) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::string situacao;
    size_t descartes;
    std::string linhaVermelha;
  };
  const std::vector<Caso> casos = {
      {"desconhecido", [] {}, "D", 0, "EvizManCTeHandleNotFoundException"},
      {"rejeitado", [this] { EmProcessamento(4701, "REJEITADA"); }, "D", 1, "EvizManCTeRejeicaoException"},
      {"transporte", [this] {
         EmProcessamento(4701);
         gestor.Falha(peers::GestorEdocFalha::Erro500, 0, "/EdocAPIWeb/cte/resolve");
       }, "P", 0, "continua em processamento"},
      {"paralisado", [this] {
         EmProcessamento(4701);
         gestor.ParalisaServicoCTe("108");
       }, "P", 0, "SEFAZ: Serviço paralizado Momentaneamente"},
  };
  size_t descartes = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 4701"});
    c.preparar();
    Tela({4701}, "click btnResolve\n");
    EXPECT_EQ(Situacao(4701), c.situacao) << Log();
    descartes += c.descartes;
    EXPECT_EQ(gestor.DescartesCTe().size(), descartes);
    EXPECT_TRUE(TemLinha(c.linhaVermelha, ui::clRed)) << Log();
  }
  ConfereCookies();
}

// A CT-e the server reports cancelled is stored cancelled; its cancellation XML comes from the
// server, or is left empty when the server cannot hand it out.
TEST_F(CTeGestor, CancelledAtTheServer) {
  for (bool falha : {false, true}) {
    SCOPED_TRACE(falha);
    telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET XML_CANCELAMENTO = NULL WHERE ID_CTE = 4701"});
    EmProcessamento(4701, "AUTORIZADA");
    const size_t cancelamentos = gestor.Cancelamentos().size();
    gestor.CancelaCTe(Chave(4701));
    // The control is the server's own cancellation: recorded once, its line reads 135.
    EXPECT_EQ(gestor.Cancelamentos().size(), cancelamentos + 1);
    EXPECT_EQ(gestor.DocumentosCTe().at(Chave(4701)).cstat, "135");
    gestor.FalhaXmlCancelamentoCTe(falha);
    Tela({4701}, "click btnResolve\n");
    EXPECT_EQ(Situacao(4701), "C") << Log();
    const std::string xml = Valor("SELECT XML_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 4701");
    if (falha) {
      EXPECT_EQ(xml, "");
    } else {
      EXPECT_EQ(xml.rfind("<procEventoCTe", 0), 0u) << xml;
      EXPECT_EQ(xml.substr(xml.size() - 16), "</procEventoCTe>");
    }
  }
}

}  // namespace

namespace {

// A CT-e cancelled from its tab through the server's dialog (its justification in the request): once
// the user confirmed, the CT-e service status is asked of the
// server before the first cancellation request, and after the run, whatever its answer (cancelled,
// refused with the CT-e still authorised, or none at all), the status again and the cargo
// insurance of the selection.
TEST_F(CTeGestor, CancellationAsksTheServiceStatusFirstAndRegistersTheInsuranceAfter) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    const char* situacao;
    bool erro;  // the CT-e error dialog
  };
  const std::vector<Caso> casos = {
      {"cancelado", [] {}, "C", false},
      {"recusado", [this] { gestor.RecusaCupomSat("501", "Rejeição: Prazo de cancelamento superior ao previsto"); },
       "A", true},
      {"sem resposta", [this] { gestor.Falha(peers::GestorEdocFalha::Erro500, 0, "/EdocAPIWeb/cte/cancela"); }, "A",
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET SITUACAO = 'A', NUMERO_PROTOCOLO = '135260000004708', "
                     "XML_CANCELAMENTO = NULL WHERE ID_CTE = 4708",
                     "DELETE FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_CTE'"});
    peers::GestorEdocPeer::Documento d;
    d.protocolo = "135260000004708";
    gestor.CadastraDocumentoCTe(Chave(4708), d);
    c.preparar();
    const size_t antes = gestor.Http().Requests().size();
    const int averbacoes = passos->averbacoes;
    Tela({4708}, std::string("tick cxGridDBTCTeAvulso 1\nclick btnCancela\n"
                             "expect-message \"Deseja realmente Cancelar esta(s) CTe(s)?\"\nanswer Sim\n"
                             "expect-form TF_eDocCancelamento\n"
                             "type MemoJustificativaCancelamento \"Frete contratado em duplicidade\"\nclick B_Sair\n") +
                     (c.erro ? "expect-contains \"Ocorreu um erro durante o cancelamento da CTe.\"\nanswer OK\n" : ""));
    gestor.Falha(peers::GestorEdocFalha::Nenhuma);
    EXPECT_EQ(Situacao(4708), c.situacao) << Log();
    if (!c.erro) {
      // The server's dialog handed the justification to the screen, which sent it.
      ASSERT_FALSE(gestor.Cancelamentos().empty());
      EXPECT_EQ(gestor.Cancelamentos().back(), std::make_pair(Chave(4708), std::string("Frete contratado em duplicidade")));
    }
    std::vector<std::string> caminhos;
    const auto pedidos = gestor.Http().Requests();
    for (size_t i = antes; i < pedidos.size(); ++i)
      if (pedidos[i].Path == "/EdocAPIWeb/cte/status" || pedidos[i].Path == "/EdocAPIWeb/cte/cancela")
        caminhos.push_back(pedidos[i].Path.substr(16));
    const auto primeiro = std::find(caminhos.begin(), caminhos.end(), "cancela");
    ASSERT_NE(primeiro, caminhos.end()) << Log();
    EXPECT_EQ(std::count(caminhos.begin(), primeiro, "status"), 1) << Log();
    EXPECT_EQ(std::count(primeiro, caminhos.end(), "status"), 1) << Log();
    EXPECT_EQ(passos->averbacoes, averbacoes + 1);
    EXPECT_EQ(passos->averbados, std::vector<int>{4708});
    EXPECT_EQ(passos->modo, 1);  // the send's follow-up, as after a send or resolve
  }
  ConfereCookies();
}

}  // namespace
