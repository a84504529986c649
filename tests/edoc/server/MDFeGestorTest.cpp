// The server-mode manager's MDF-e road against the document server's peer: two manifests sent as
// one batch in the grid's view order (typing, processing, authorised, the answers in the audit
// log, the company's CSRT hashed and never written), a rejection kept in processing by the send and
// brought back to typing with a discard by Resolve, a key holding "999" and a contingency
// registration read from the right field, the cancellation through the server's dialog (135 → "C",
// any other code → "P"), the closing ("E"), two driver inclusions, the merged DAMDFE from the
// server's own host only, and the answers that never came: a send dropped after the work and a
// resolve answered 500 end in the server's state with one authorisation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "edoc/common/TextoTx2.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedCTeMDFe.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/SysUtils.h"
#include "tests/edoc/MarcaTodos.h"
#include "tests/edoc/server/Comando.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocPeer.h"

namespace {

using peers::GestorEdocFalha;
using U_eDoc::TF_eDoc;

constexpr const char* kCSRT = "CSRTEMPRESA47SEGREDO0123456789ABCDEFGHIJ";

using testes::Executar;

int Ocorrencias(const std::string& texto, const std::string& parte) {
  int n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

struct MDFeGestor : ::testing::Test {
  BaseTelas telas;
  peers::GestorEdocPeer gestor;
  TF_eDoc* f = nullptr;

  MDFeGestor() {
    erpdb::SeedCTeMDFe(telas.Db().Db());
    telas.Db().Exec({"UPDATE KORDA_MAT.ESTADO SET FUSO_HORARIO = '-03:00' WHERE UF = 'SP'",
                     "UPDATE KORDA_NFE.PARAMETROS SET MENSAGEIRO = 'M', EDOC_HOST = '127.0.0.1', EDOC_PORTA = '" +
                         gestor.Porta() +
                         "', EDOC_GRUPO = 'TRANSP', EDOC_USUARIO = 'edoc', EDOC_SENHA = 'mdfe#1', "
                         "EDOC_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 47"});
    gestor.CadastraEmpresa("12345678000195", {"TRANSP", "edoc", "mdfe#1"});
    U_eDoc::DefinirCSRTEmpresa([](int empresa) { return empresa == 47 ? std::string(kCSRT) : std::string(); });
  }
  ~MDFeGestor() override {
    U_eDoc::DefinirCSRTEmpresa({});
    if (f) f->Free();
    ui::Application()->ProcessMessages();
  }
  // The screen opened on the MDF-e tab of the manifests (the user closes it at once; it stays
  // alive, hidden), every row ticked.
  void Tela(std::initializer_list<int> ids) {
    U_KORDA::LimpaClausulaIn(16);
    for (int id : ids) U_KORDA::InsereClausulaIn(16, rtl::Variant(id));
    f = ui::Create<TF_eDoc>(ui::Application());
    f->IdHTTP1.ReadTimeout = 3000;
    f->AbrirArquivo = [](const std::string&) { return true; };
    auto& d = telas.Usuario("expect-form F_eDoc\nclose\n");
    f->gerenciarMDFe();
    EXPECT_TRUE(d.Finished());
    Marcar();
  }
  void Marcar() { teste::MarcarTodos(f->Q_MDFe); }
  void Enviar() {
    Marcar();
    f->enviarMDFeFacade(*f->selecionarMDFe());
  }
  void Resolver() {
    Marcar();
    f->resolverMDFeFacade(*f->selecionarMDFe());
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Coluna(const char* coluna, int id) {
    return Valor(std::string("SELECT ") + coluna + " FROM KORDA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id));
  }
  std::string Situacao(int id) { return Coluna("SITUACAO_MDFE", id); }
  std::string Chave(int id) { return Coluna("CHAVE_ACESSO", id); }
  std::string Log() { return f->RichProgresso->PlainText(); }
  int Auditoria(const std::string& inicio) {
    return std::stoi(Valor("SELECT COUNT(*) FROM KORDA.LOG_KORDA WHERE FORM = 'F_eDoc' AND ACTION = 'insert' AND "
                           "OBSERVACAO LIKE '" + inicio + "%'"));
  }
};

// Both manifests in one batch, in the order the grid shows them (sorted by number, descending):
// "Formato=tx2", then each manifest with its hash of the company's CSRT; both authorised with
// their protocol and the server's XML; the send's answer and each key query in the audit log; the
// CSRT itself nowhere.
TEST_F(MDFeGestor, TwoManifestsAuthorisedInOneBatchWithTheirAuditLines) {
  Tela({4751, 4752});
  f->cxGridDBTMDFe->ColumnByField("NUMERO_MDFE")->SortOrder = ui::TSortOrder::soDescending;
  // The select-all and clear-all buttons of the tab.
  f->b_DesmarcarTodosClick();
  EXPECT_TRUE(f->selecionarMDFe()->IsEmpty());
  f->b_SelecionarTodosClick();
  f->enviarMDFeFacade(*f->selecionarMDFe());
  EXPECT_EQ(Situacao(4751) + Situacao(4752), "AA") << Log();
  ASSERT_EQ(gestor.EnviosMDFe().size(), 1u) << Log();
  const std::string lote = gestor.EnviosMDFe()[0];
  EXPECT_EQ(lote.rfind("Formato=tx2\r\nincluirenviMDFe\r\nidLote=", 0), 0u) << lote.substr(0, 80);
  EXPECT_EQ(Ocorrencias(lote, "incluirenviMDFe\r\n"), 2);
  EXPECT_LT(lote.find("MDFe" + Chave(4752)), lote.find("MDFe" + Chave(4751)));
  for (int id : {4751, 4752}) {
    SCOPED_TRACE(id);
    EXPECT_NE(lote.find("=" + Edoc::hashCSRT(kCSRT, Chave(id))), std::string::npos);
    EXPECT_FALSE(Coluna("NUMERO_PROTOCOLO", id).empty());
    EXPECT_FALSE(Coluna("DATA_AUTORIZACAO", id).empty());
    EXPECT_NE(Coluna("ARQUIVO_MDFE", id).find("<mdfeProc"), std::string::npos);
    EXPECT_NE(Log().find("MDFe: " + std::to_string(id) + " : Resultado: 100  Autorizado o uso do MDF-e"),
              std::string::npos)
        << Log();
  }
  EXPECT_EQ(Auditoria("Retorno MDFE - "), 1);
  EXPECT_EQ(Auditoria("Consulta MDFE - 4751 - "), 1);
  EXPECT_EQ(Auditoria("Consulta MDFE - 4752 - "), 1);
  EXPECT_EQ(lote.find(kCSRT), std::string::npos);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.LOG_KORDA WHERE OBSERVACAO LIKE '%" + std::string(kCSRT) + "%'"), "0");
  EXPECT_EQ(Coluna("ARQUIVO_TX2", 4751).find(kCSRT), std::string::npos);
  EXPECT_EQ(Log().find(kCSRT), std::string::npos);
  // The environment of the text is the server's, as its status named it.
  EXPECT_EQ(f->lblAmbiente->Caption, "Homologação");
  for (const auto& c : gestor.Cookies())
    EXPECT_EQ(c, "EdocAPIWeb=cnpj=12345678000195&grupo=TRANSP&usuario=edoc&senha=mdfe#1;");
  EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
}

// A rejection read back after the send leaves the manifest in processing; Resolve reads it again,
// sends no resolve, brings it back to typing in normal form and discards it at the server.
TEST_F(MDFeGestor, RejectionStaysInProcessingUntilResolveDiscardsIt) {
  Tela({4751});
  gestor.RejeitaProxima("207", "Rejeição: CNPJ do emitente inválido");
  Enviar();
  EXPECT_EQ(Situacao(4751), "P") << Log();
  EXPECT_NE(Log().find("MDFe: 4751 : Resultado: 207  Rejeição: CNPJ do emitente inválido"), std::string::npos) << Log();
  EXPECT_TRUE(gestor.DescartesMDFe().empty());
  Resolver();
  EXPECT_EQ(Situacao(4751), "D") << Log();
  EXPECT_EQ(Coluna("FORMA_EMISSAO", 4751), "1");
  EXPECT_EQ(gestor.DescartesMDFe(), std::vector<std::string>{Chave(4751)});
  EXPECT_EQ(Auditoria("Resolve MDFE - "), 0);
}

// The key of an answer line is the field that is a key: one holding "999" is read from the
// second field, a contingency registration from the first; the contingency keeps its date and
// reason on the row.
TEST_F(MDFeGestor, AnswerLinesAreReadByTheirKeyField) {
  telas.Db().Exec({"UPDATE KORDA_FIS.MDFE SET CHAVE_ACESSO = '" + erpdb::ChaveDocumentoTransporte(58, 999, 999) +
                   "' WHERE ID_MDFE = 4751"});
  Tela({4751});
  ASSERT_NE(Chave(4751).find("999"), std::string::npos);
  Enviar();
  EXPECT_EQ(Situacao(4751), "A") << Log();
  EXPECT_FALSE(Coluna("NUMERO_PROTOCOLO", 4751).empty());

  // The server in contingency: the status at the opening selects it, the reason is given.
  f->Free();
  f = nullptr;
  gestor.ModoMDFe("Contingencia");
  Tela({4752});
  EXPECT_EQ(f->comboModo->ItemIndex(), 1);
  EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible);
  f->carregarMotivosContingencia("Falha na comunicação com a SEFAZ;Outro");
  f->ComboBoxMotivoContingencia->SetItemIndex(0);
  Enviar();
  EXPECT_EQ(Situacao(4752), "P") << Log();
  EXPECT_EQ(Coluna("FORMA_EMISSAO", 4752), "2");
  EXPECT_EQ(Coluna("CONTINGENCIA_JUSTIFICATIVA", 4752), "Falha na comunicação com a SEFAZ");
  EXPECT_FALSE(Coluna("CONTINGENCIA_DATA", 4752).empty());
  EXPECT_NE(Log().find("MDFe: 4752 : Resultado: MDFe emitido em Contingência"), std::string::npos) << Log();
}

// Cancellation through the server's dialog: 135 stores "C" with the protocol, the justification
// and the server's cancellation event; another code leaves "P" with the message in red.
TEST_F(MDFeGestor, CancellationThroughTheDialog) {
  Tela({4751});
  Enviar();
  ASSERT_EQ(Situacao(4751), "A") << Log();
  struct Caso {
    const char* cstat;
    const char* situacao;
  } casos[] = {{"220", "P"}, {"", "C"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.situacao);
    telas.Db().Exec({"UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 4751"});
    if (*c.cstat) gestor.RecusaEventoMDFe(c.cstat, "Rejeição: Prazo de cancelamento superior ao previsto");
    auto& d = telas.Usuario(
        "expect-message \"Deseja realmente Cancelar esta(s) MDFe(s)?\"\nanswer Sim\n"
        "expect-form TF_eDocCancelamento\n"
        "type MemoJustificativaCancelamento \"Viagem desfeita & carga devolvida\"\nclick B_Sair\n");
    Marcar();
    f->cancelarFacade();
    EXPECT_TRUE(d.Finished());
    EXPECT_EQ(Situacao(4751), c.situacao) << Log();
  }
  EXPECT_EQ(Coluna("JUSTIFICATIVA_CANCELAMENTO", 4751), "Viagem desfeita & carga devolvida");
  EXPECT_FALSE(Coluna("NUMERO_PROTOCOLO_CANCELAMENTO", 4751).empty());
  EXPECT_NE(Coluna("XML_CANCELAMENTO", 4751).find("</procEventoMDFe>"), std::string::npos);
  EXPECT_NE(Log().find("Evento registrado e vinculado a MDF-e"), std::string::npos) << Log();
  const auto eventos = gestor.EventosMDFe();
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(eventos[1].second[1].second, "Viagem desfeita & carga devolvida");
  EXPECT_EQ(eventos[1].second[2].second.substr(19), "-03:00");
}

// The observations button edits the first selected manifest's complementary information while it
// is in typing; an authorised one is refused before the dialog opens.
TEST_F(MDFeGestor, ObservationsOfAManifestInTyping) {
  Tela({4751});
  ASSERT_EQ(Situacao(4751), "D");
  auto& d = telas.Usuario("expect-form TF_eDocObservacao\ntype DBMemo1 \"Lacre 991 & 992\"\nclick B_Grava\n");
  Marcar();
  f->btnObservacaoMDFeClick();
  EXPECT_TRUE(d.Finished());
  EXPECT_EQ(Coluna("INFORMACAO_COMPLEMENTAR", 4751), "Lacre 991 & 992");
  Enviar();
  ASSERT_EQ(Situacao(4751), "A") << Log();
  auto& r = telas.Usuario("expect-message \"Somente é permitido alterar observações de MDFe em digitaçao!\"\nanswer OK\n");
  Marcar();
  EXPECT_THROW(f->btnObservacaoMDFeClick(), rtl::EAbort);
  EXPECT_TRUE(r.Finished());
  EXPECT_EQ(Coluna("INFORMACAO_COMPLEMENTAR", 4751), "Lacre 991 & 992");
}

// Closing stores "E" with the server's closing protocol and date; two drivers are included, the
// second after its first sequence came back as used (573).
TEST_F(MDFeGestor, ClosingAndTwoDriverInclusions) {
  telas.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET CODIGO_FUNCAO_MOTORISTA = 12",
                   "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) VALUES "
                   "(4779, 'JOSE & FILHOS', '98765432100', 'F'), (4780, 'MARIA CONDUTORA', '11144477735', 'F')",
                   "INSERT INTO KORDA_RH.FUNCIONARIO (USERNAME, NOME, ID_ENTIDADE, CODIGO_FUNCIONARIO, CODIGO_FUNCAO) "
                   "VALUES ('JOSE', 'JOSE & FILHOS', 4779, 477, 12), ('MARIA', 'MARIA CONDUTORA', 4780, 478, 12)"});
  Tela({4751});
  Enviar();
  ASSERT_EQ(Situacao(4751), "A") << Log();
  for (int codigo : {477, 478}) {
    f->PesquisarCondutor = [codigo](const std::string&) { return rtl::Variant(codigo); };
    Marcar();
    f->incluirCondutorMDFe(*f->selecionarMDFe());
  }
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 4751 AND ID_ENTIDADE IN (4779, 4780)"),
            "2")
      << Log();
  std::vector<int> sequencias;
  for (const auto& e : gestor.Eventos())
    if (e.tipo == "ICO") sequencias.push_back(e.sequencia);
  EXPECT_EQ(sequencias, (std::vector<int>{1, 2}));

  auto& d = telas.Usuario("expect-message \"Deseja realmente Encerrar esta(s) MDFe(s)?\"\nanswer Sim\n");
  Marcar();
  f->encerrarFacade();
  EXPECT_TRUE(d.Finished());
  EXPECT_EQ(Situacao(4751), "E") << Log();
  EXPECT_EQ(Coluna("NUMERO_PROTOCOLO_ENCERRAMENTO", 4751), gestor.DocumentosMDFe()[Chave(4751)].nprotenc);
  EXPECT_FALSE(Coluna("DATA_ENCERRAMENTO", 4751).empty());
  EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
  // Closed: a second closing is refused here, nothing is posted.
  auto& d2 = telas.Usuario(
      "expect-message \"Deseja realmente Encerrar esta(s) MDFe(s)?\"\nanswer Sim\n"
      "expect-contains \"Somente é permitido encerrar uma MDFe\"\nanswer OK\n");
  Marcar();
  f->encerrarFacade();
  EXPECT_TRUE(d2.Finished());
  EXPECT_EQ(gestor.EventosMDFe().size(), 1u);
}

// The DAMDFE of both manifests merged into one PDF that passes qpdf and shows both keys; an
// address outside the server, or a text that is no PDF, is refused and nothing is opened.
TEST_F(MDFeGestor, MergedDamdfeOnlyFromTheServersHost) {
  Tela({4751, 4752});
  Enviar();
  ASSERT_EQ(Situacao(4751) + Situacao(4752), "AA") << Log();
  int abertos = 0;
  f->AbrirArquivo = [&](const std::string&) { return ++abertos > 0; };
  f->previewMDFe();
  ASSERT_EQ(abertos, 1);
  const std::string pdf = f->UltimoPdf();
  EXPECT_EQ(Executar("qpdf --check '" + pdf + "'").rfind("falhou", 0), std::string::npos);
  const std::string texto = Executar("pdftotext '" + pdf + "' -");
  EXPECT_NE(texto.find(Chave(4751)), std::string::npos) << texto;
  EXPECT_NE(texto.find(Chave(4752)), std::string::npos) << texto;

  for (const std::string& endereco :
       {std::string("http://192.0.2.1:9/EdocAPIWeb/pdf/") + Chave(4751) + "-mdfe.pdf",
        gestor.Host() + ":" + gestor.Porta() + "/EdocAPIWeb/mdfe/status"}) {
    SCOPED_TRACE(endereco);
    gestor.EnderecoPdfMDFe(endereco);
    Marcar();
    EXPECT_THROW(f->previewMDFe(), std::exception);
    EXPECT_EQ(abertos, 1);
    EXPECT_TRUE(f->btnPreview->Enabled);
  }
}

// The server's XML never replaces the stored one with an error: an exception for the manifest's
// XML leaves ARQUIVO_MDFE, a failed cancellation-XML query leaves XML_CANCELAMENTO.
TEST_F(MDFeGestor, ServerXmlErrorsLeaveTheStoredXml) {
  Tela({4751});
  Enviar();
  ASSERT_EQ(Situacao(4751), "A") << Log();
  telas.Db().Exec({"UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'P', ARQUIVO_MDFE = 'anterior', "
                   "XML_CANCELAMENTO = 'anterior' WHERE ID_MDFE = 4751"});
  gestor.FalhaXmlMDFe(true, true);
  Resolver();
  EXPECT_EQ(Situacao(4751), "A") << Log();
  EXPECT_EQ(Coluna("ARQUIVO_MDFE", 4751), "anterior");
  f->vCancelamento.confirmado = true;
  f->vCancelamento.justificativa = "Viagem desfeita antes da saída";
  f->executarCancelamentoMDFe(4751);
  EXPECT_EQ(Situacao(4751), "C") << Log();
  EXPECT_EQ(Coluna("XML_CANCELAMENTO", 4751), "anterior");
  EXPECT_FALSE(Coluna("NUMERO_PROTOCOLO_CANCELAMENTO", 4751).empty());
}

// The mode change asks the server for the mode chosen and shows the reason box in contingency.
TEST_F(MDFeGestor, ModeChangeAtTheServer) {
  Tela({4751});
  auto& d = telas.Usuario("expect-contains \"alterado com sucesso para Contingência\"\nanswer OK\n"
                          "expect-contains \"alterado com sucesso para Normal\"\nanswer OK\n");
  f->alterarModoMDFe("CONTINGENCIA");
  EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible);
  f->btnAtualizaStatus->Enabled = true;
  f->atualizarStatusServicoMDFe();
  EXPECT_EQ(f->comboModo->ItemIndex(), 1);
  f->alterarModoMDFe("NORMAL");
  EXPECT_FALSE(f->GroupBoxMotivoContingencia->Visible);
  EXPECT_TRUE(d.Finished());
  f->btnAtualizaStatus->Enabled = true;
  f->atualizarStatusServicoMDFe();
  EXPECT_EQ(f->comboModo->ItemIndex(), 0);
}

// Each "FA" address of the manifest's recipients and issuer gets a post of its own, carrying only its
// recipient; the XML export writes the server's XML as folder/key.xml.
TEST_F(MDFeGestor, EmailPerRecipientAndXmlExportFromTheServer) {
  telas.Db().Exec({"UPDATE KORDA_FIS.MDFE SET EMITENTE_ID_ENTIDADE = 4770 WHERE ID_MDFE = 4751",
                   "UPDATE KORDA_FIS.CTE SET ID_ENTIDADE_DESTINATARIO = 4771 WHERE ID_CTE = 4701",
                   "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
                   "(47701, 4770, 'FA', 'fiscal@korda.com.br'), (47702, 4770, 'FA', 'logistica+mdfe@korda.com.br'), "
                   "(47703, 4770, 'CO', 'compras@korda.com.br'), (47711, 4771, 'FA', 'recebimento@cliente.com.br')"});
  Tela({4751});
  Enviar();
  ASSERT_EQ(Situacao(4751), "A") << Log();
  Marcar();
  f->gerenciaReenvioEmailsMDFe(*f->selecionarMDFe(), false);
  const auto emails = gestor.Emails();
  ASSERT_EQ(emails.size(), 3u) << Log();
  std::vector<std::string> destinatarios;
  for (const auto& e : emails) {
    destinatarios.push_back(e.destinatario);
    EXPECT_EQ(e.chave, Chave(4751));
    EXPECT_EQ(e.assunto, "Envio de Manifesto Eletrônico de Documentos Fiscais");
  }
  EXPECT_EQ(destinatarios, (std::vector<std::string>{"fiscal@korda.com.br", "logistica+mdfe@korda.com.br",
                                                     "recebimento@cliente.com.br"}));
  EXPECT_NE(Log().find("! MDFe: 4751 ! Destinatário :logistica+mdfe@korda.com.br"), std::string::npos) << Log();

  const std::string pasta = testing::TempDir() + "mdfe-xml-" + std::to_string(::getpid());
  std::filesystem::create_directories(pasta);
  Marcar();
  f->gerenciaExportacao(*f->selecionarMDFe(), pasta);
  std::ifstream arquivo(pasta + "/" + Chave(4751) + ".xml", std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  EXPECT_EQ(xml, gestor.DocumentosMDFe()[Chave(4751)].xml);
  std::filesystem::remove_all(pasta);
}

// Every SQL text of the screen's own runs against the stand-in schema.
TEST_F(MDFeGestor, QueriesRunOnTheSchema) {
  for (const auto& [nome, sql] : TF_eDoc::SqlDaTela()) {
    SCOPED_TRACE(nome);
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    for (int i = 0; i < q.Params().Count(); ++i) q.Params()[i].SetAsInteger(4751);
    EXPECT_NO_THROW(q.Open());
  }
}

// Answers that never came: a send dropped after the server did the work stays in processing and
// Resolve brings the server's state with one authorisation; a resolve answered 500 keeps "P" and
// discards nothing, the next one settles it.
TEST_F(MDFeGestor, LostAnswersEndInTheServersState) {
  Tela({4751});
  gestor.Falha(GestorEdocFalha::Derruba, 0, "/EdocAPIWeb/mdfe/envia");
  Enviar();
  EXPECT_EQ(Situacao(4751), "P") << Log();
  Resolver();
  EXPECT_EQ(Situacao(4751), "A") << Log();
  EXPECT_EQ(gestor.AutorizacoesPorChave()[Chave(4751)], 1);

  telas.Db().Exec({"UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'D' WHERE ID_MDFE = 4752"});
  f->Free();
  f = nullptr;
  Tela({4752});
  gestor.ProcessamentoPendente(1);
  Enviar();
  ASSERT_EQ(Situacao(4752), "P") << Log();
  gestor.Falha(GestorEdocFalha::Erro500, 0, "/EdocAPIWeb/mdfe/resolve");
  Resolver();
  EXPECT_EQ(Situacao(4752), "P") << Log();
  EXPECT_TRUE(gestor.DescartesMDFe().empty());
  EXPECT_NE(Log().find("continua em processamento"), std::string::npos) << Log();
  Resolver();
  EXPECT_EQ(Situacao(4752), "A") << Log();
  EXPECT_EQ(gestor.AutorizacoesPorChave()[Chave(4752)], 1);
  EXPECT_EQ(Auditoria("Resolve MDFE - 4752 - "), 1);
}

}  // namespace
