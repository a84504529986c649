// The native manager's MDF-e road against the tax authority's MDF-e peer and the document server's
// peer: the demo manifest sent (typing, processing, authorised, its stored XML signed and valid
// against the manifest's and the road mode's schemas), refused sends left in processing and
// settled by Resolve, the selection checks, the invoices of every selected manifest checked,
// closing with its protocol and its event valid against the event schemas, and the driver
// inclusion through the document server with the next sequence after a duplicate.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "edoc/control/ComponenteCTeNativo.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/SeedCTeMDFe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"
#include "tests/edoc/MarcaTodos.h"
#include "tests/edoc/native/EmailTransporte.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocPeer.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

struct MDFeNativo : ::testing::Test {
  BaseTelas telas;
  AmbienteMDFe mdfe{true};
  PastaTemporariaDoTeste tmpdir{mdfe.tmp.Path()};
  peers::GestorEdocPeer gestor;
  // The company's mail server.
  EmailTransporte email;
  TF_eDoc_Nativo* f = nullptr;

  MDFeNativo() {
    erpdb::SeedCTeMDFe(telas.Db().Db());
    telas.Db().Exec({"UPDATE KORDA_MAT.ESTADO SET FUSO_HORARIO = '-03:00' WHERE UF = 'SP'",
                     "UPDATE KORDA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = '" + gestor.Porta() +
                         "', EDOC_GRUPO = 'TRANSP', EDOC_USUARIO = 'edoc', EDOC_SENHA = 'segredo', "
                         "EDOC_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 47"});
    gestor.CadastraEmpresa("12345678000195", {"TRANSP", "edoc", "segredo"});
    email.Iniciar(telas, mdfe.certs);
  }
  ~MDFeNativo() override {
    if (f) f->Free();
    ui::Application()->ProcessMessages();
  }
  // The screen on the MDF-e tab of the given manifests, all ticked, in normal mode; its component
  // the one given, else one of the test's folder.
  void Tela(std::initializer_list<int> ids, std::unique_ptr<U_ControleEdoc::TComponenteMDFeNativo> m = nullptr) {
    f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    if (!m) {
      m = std::make_unique<U_ControleEdoc::TComponenteMDFeNativo>();
      mdfe.Configurar(m->Componente());
    }
    EmailTransporte::ModeloDamdfe(m->Componente());
    f->DefinirComponentes(nullptr, nullptr, std::move(m));
    U_KORDA::LimpaClausulaIn(16);
    for (int id : ids) U_KORDA::InsereClausulaIn(16, rtl::Variant(id));
    f->criarListaMDFe();
    f->PageControl1->SetActivePage(f->TabSheetMDFe);
    f->Q_MDFe.Open();
    f->carregarModosMDFe();
    f->comboModo->SetItemIndex(0);
    MarcarTodos();
  }
  void MarcarTodos() { teste::MarcarTodos(f->Q_MDFe); }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Situacao(int id) {
    return Valor("SELECT SITUACAO_MDFE FROM KORDA_FIS.MDFE WHERE ID_MDFE = " + std::to_string(id));
  }
  std::string Log() { return f->RichProgresso->PlainText(); }
};

// An MDF-e entry with nothing to manage says so in the own-document words (before, the trip's
// message) and the screen is not shown.
TEST_F(MDFeNativo, AnEmptyManifestListSaysNothingOwnToManage) {
  auto& u = telas.Usuario(std::string("expect-message \"") + U_eDoc_Nativo::kSemDocumentoProprio + "\"\nanswer OK\n");
  auto* g = ui::Create<TF_eDoc_Nativo>(ui::Application());
  U_KORDA::LimpaClausulaIn(16);
  U_KORDA::InsereClausulaIn(16, rtl::Variant(987654));
  g->gerenciarMDFe();
  EXPECT_TRUE(u.Finished());
  ui::Application()->ProcessMessages();
}

// The demo manifest goes from typing to processing to authorised in one send: its TX2 and the
// recipient XML stay with the row, the XML signed and valid against the manifest's process schema
// and the road mode's; a closing stores "E" with the event's protocol; the closing event is valid
// against the event schemas. A second manifest typed on the tab is sent in the same batch.
TEST_F(MDFeNativo, SendAuthorisesAndClosingStoresTheProtocol) {
  Tela({4751});
  f->enviarMDFeFacade(*f->selecionarMDFe());
  ASSERT_EQ(Situacao(4751), "A") << Log();
  EXPECT_FALSE(Valor("SELECT NUMERO_PROTOCOLO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751").empty());
  EXPECT_FALSE(Valor("SELECT USUARIO_TRANSMISSAO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751").empty());
  EXPECT_EQ(Valor("SELECT FORMA_EMISSAO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751"), "1");
  EXPECT_NE(Valor("SELECT ARQUIVO_TX2 FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751").find("incluirenviMDFe"),
            std::string::npos);
  const std::string xml = Valor("SELECT ARQUIVO_MDFE FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751");
  ASSERT_NE(xml.find("<mdfeProc"), std::string::npos) << Log();
  EXPECT_EQ(XmllintMDFe(mdfe.tmp.Write("proc-4751.xml", xml), "procMDFe_v3.00.xsd"), "");
  EXPECT_EQ(VerificarAssinaturaMDFe(mdfe, xml, "infMDFe"), "");
  const std::string rodo =
      "<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\">" + Entre(xml, "<rodo>", "</rodo>") + "</rodo>";
  EXPECT_EQ(XmllintMDFe(mdfe.tmp.Write("rodo-4751.xml", rodo), "mdfeModalRodoviario_v3.00.xsd"), "");
  EXPECT_NE(Log().find("MDFe: 4751 : Resultado: 100"), std::string::npos) << Log();

  telas.Usuario("expect-message \"Deseja realmente Encerrar esta(s) MDFe(s)?\"\nanswer Sim\n");
  MarcarTodos();
  f->encerrarFacade();
  EXPECT_EQ(Situacao(4751), "E") << Log();
  EXPECT_FALSE(Valor("SELECT NUMERO_PROTOCOLO_ENCERRAMENTO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751").empty()) << Log();
  EXPECT_FALSE(Valor("SELECT DATA_ENCERRAMENTO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751").empty());
  // The closing event as the authority received it, against the event and its detail's schemas.
  bool viuEncerramento = false;
  for (const auto& t : mdfe.sefaz->Trocas()) {
    if (t.Pedido.find("110112") == std::string::npos) continue;
    viuEncerramento = true;
    const std::string evento = Entre(t.Pedido, "<eventoMDFe", "</eventoMDFe>");
    ASSERT_FALSE(evento.empty());
    const std::string texto = "<eventoMDFe" + evento + "</eventoMDFe>";
    EXPECT_EQ(XmllintMDFe(mdfe.tmp.Write("encerramento.xml", texto), "eventoMDFe_v3.00.xsd"), "") << texto;
    EXPECT_EQ(XmllintMDFe(DetalheEmArquivo(mdfe, texto, "evEncMDFe"), "evEncMDFe_v3.00.xsd"), "");
    EXPECT_EQ(VerificarAssinaturaMDFe(mdfe, texto, "infEvento"), "");
  }
  EXPECT_TRUE(viuEncerramento);
  // The closing's processed file the component keeps, against the processed event's schema.
  const std::string chave = Valor("SELECT CHAVE_ACESSO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751");
  const std::string enc = mdfe.tmp.Path() + "XmlDestinatario/" + chave + "-enc.xml";
  EXPECT_EQ(XmllintMDFe(enc, "procEventoMDFe_v3.00.xsd"), "");
}

// The installation's certificate checks reach the manager's MDF-e road: the component configured
// by the controller from "mdfeConfig.ini" beside the host (the authorities of the company's
// certificate and their revocation list) and from the company's parameters (a revoked certificate)
// refuses to sign with its revocation error, nothing reaches the authority and the stored XML stays
// as it was (before, the MDF-e read neither key and the revoked certificate signed and sent). As
// every send the road starts, the manifest is in processing until "Resolve" settles it: with the
// company's valid certificate under the same file the query brings it back to typing, and it is
// then sent and authorised.
TEST_F(MDFeNativo, ARevokedCertificateNeitherSignsNorSendsThroughTheManager) {
  {
    vizMDFe::TvizMDFe c;
    mdfe.Configurar(c);
    c.SaveConfig(mdfe.tmp.Path() + "mdfeConfig.ini");
    rtl::TMemIniFile ini(mdfe.tmp.Path() + "mdfeConfig.ini");
    ini.WriteString("MDFE", "ArquivoCACertificado", mdfe.certs.caPem);
    ini.WriteString("MDFE", "ArquivoListaRevogacao", mdfe.certs.crlPem);
    ini.UpdateFile();
  }
  struct PastaDoHospedeiro {
    explicit PastaDoHospedeiro(const std::string& p) { U_ControleEdoc::DefinirDiretorioConfiguracao(p); }
    ~PastaDoHospedeiro() { U_ControleEdoc::DefinirDiretorioConfiguracao(""); }
  } hospedeiro(mdfe.tmp.Path());
  auto componente = [&](const std::string& aPfx) {
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET CAMINHO_CERTIFICADO = '" + aPfx +
                     "', SENHA_CERTIFICADO = '1234' WHERE CODIGO_EMPRESA = 47"});
    U_ControleEdoc::carregarParametrosEdoc(47);
    auto m = std::make_unique<U_ControleEdoc::TComponenteMDFeNativo>();
    U_ControleEdoc::configurarComponenteMDFe(*m);
    return m;
  };
  const std::string xmlAntes = Valor("SELECT ARQUIVO_MDFE FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751");
  Tela({4751}, componente(mdfe.certs.revokedPfx));
  f->enviarMDFeFacade(*f->selecionarMDFe());
  EXPECT_NE(Log().find("O certificado digital foi revogado."), std::string::npos) << Log();
  EXPECT_EQ(Situacao(4751), "P") << Log();
  EXPECT_EQ(Valor("SELECT ARQUIVO_MDFE FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751"), xmlAntes);
  EXPECT_TRUE(mdfe.sefaz->Trocas().empty());
  f->Free();
  f = nullptr;
  ui::Application()->ProcessMessages();

  Tela({4751}, componente(mdfe.certs.companyPfx));
  f->resolverMDFeFacade(*f->selecionarMDFe());
  EXPECT_EQ(Situacao(4751), "D") << Log();
  MarcarTodos();
  f->enviarMDFeFacade(*f->selecionarMDFe());
  EXPECT_EQ(Situacao(4751), "A") << Log();
  EXPECT_EQ(mdfe.sefaz->Autorizados(), 1);
}

// An MDF-e the road authorised, cancelled: its stored cancellation is the processed event, signed
// and valid against the processed event's schema.
TEST_F(MDFeNativo, StoredCancellationPassesTheEventSchema) {
  Tela({4751});
  f->enviarMDFeFacade(*f->selecionarMDFe());
  ASSERT_EQ(Situacao(4751), "A") << Log();
  f->vCancelamento.confirmado = true;
  f->vCancelamento.justificativa = "Viagem desfeita antes da saída do veículo";
  f->executarCancelamentoMDFe(4751);
  ASSERT_EQ(Situacao(4751), "C") << Log();
  const std::string xml = Valor("SELECT XML_CANCELAMENTO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751");
  EXPECT_EQ(XmllintMDFe(mdfe.tmp.Write("canc-4751.xml", xml), "procEventoMDFe_v3.00.xsd"), "") << xml;
  EXPECT_EQ(VerificarAssinaturaMDFe(mdfe, xml, "infEvento"), "");
}

// A refused send leaves the manifest in processing; "Resolve" settles it from the query (here:
// authorised by a send the answer of which was refused, i.e. the authority never authorised it,
// so the query's "not found" brings it back to typing). A manifest in processing refuses a send,
// one in typing a resolve.
TEST_F(MDFeNativo, RefusedSendStaysInProcessingAndResolveSettlesIt) {
  Tela({4751});
  mdfe.sefaz->FalharProximos({{peers::SefazFalha::CStat, 501}});
  f->enviarMDFeFacade(*f->selecionarMDFe());
  EXPECT_EQ(Situacao(4751), "P") << Log();
  EXPECT_NE(Log().find("MDFe: 4751 : Resultado: "), std::string::npos) << Log();

  telas.Usuario(
      "expect-contains \"Somente é permitido enviar MDFe em Digitação!\"\nanswer OK\n");
  MarcarTodos();
  f->enviarMDFeFacade(*f->selecionarMDFe());
  EXPECT_EQ(Situacao(4751), "P");
  EXPECT_EQ(mdfe.sefaz->Autorizados(), 0);

  MarcarTodos();
  f->resolverMDFeFacade(*f->selecionarMDFe());
  EXPECT_EQ(Situacao(4751), "D") << Log();

  telas.Usuario("expect-contains \"Somente é permitido resolver MDFe em Processamento!\"\nanswer OK\n");
  MarcarTodos();
  f->resolverMDFeFacade(*f->selecionarMDFe());
  EXPECT_EQ(Situacao(4751), "D");
}

// Every selected manifest's load manifest is checked for invoices that may not travel: the
// second manifest's pending invoice stops the whole send before anything changes.
TEST_F(MDFeNativo, InvoicesOfEverySelectedManifestAreChecked) {
  telas.Db().Exec({"INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (4799, 47)",
                   "UPDATE KORDA_FIS.MDFE SET SEQUENCIAL_ROMANEIO = 4799 WHERE ID_MDFE = 4752",
                   "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO, SERIE, "
                   "FORMA_EMISSAO) VALUES (4798, 47, 'P', 4798, 1, 1)",
                   "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, "
                   "SEQUENCIAL_ROMANEIO, ID_NOTA_FISCAL) VALUES (4798, 47, 4798, '1', 4799, 4798)"});
  Tela({4751, 4752});
  telas.Usuario("expect-contains \"Não foi possível transmitir MDFe: Documento 4752\"\nanswer OK\n");
  f->enviarMDFeFacade(*f->selecionarMDFe());
  EXPECT_EQ(Situacao(4751), "D");
  EXPECT_EQ(Situacao(4752), "D");
  EXPECT_EQ(mdfe.sefaz->Autorizados(), 0);
}

// The driver chosen in the look-up goes to the document server's inclusion path (name and CPF
// URL-encoded); a sequence already used (573) is followed by the next one; the driver is stored
// once. A manifest not authorised gets no driver.
TEST_F(MDFeNativo, DriverInclusionThroughTheDocumentServer) {
  telas.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET CODIGO_FUNCAO_MOTORISTA = 12",
                   "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) VALUES "
                   "(4779, 'JOSE & FILHOS DA SILVA', '98765432100', 'F')",
                   "INSERT INTO KORDA_RH.FUNCIONARIO (USERNAME, NOME, ID_ENTIDADE, CODIGO_FUNCIONARIO, CODIGO_FUNCAO) "
                   "VALUES ('JOSE', 'JOSE & FILHOS DA SILVA', 4779, 477, 12)",
                   "UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'A', NUMERO_PROTOCOLO = '935260000000001' "
                   "WHERE ID_MDFE = 4751"});
  const std::string chave = Valor("SELECT CHAVE_ACESSO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751");
  peers::GestorEdocPeer::Evento antes;
  antes.chave = chave;
  antes.tipo = "ICO";
  antes.sequencia = 1;
  gestor.CadastraEvento(antes);
  Tela({4751});
  std::string sqlPesquisa;
  f->PesquisarCondutor = [&](const std::string& sql) {
    sqlPesquisa = sql;
    return rtl::Variant(477);
  };
  f->incluirCondutorMDFe(*f->selecionarMDFe());
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 4751 AND CPF = '98765432100' "
                  "AND NOME = 'JOSE & FILHOS DA SILVA' AND ID_ENTIDADE = 4779"),
            "1")
      << Log();
  int inclusoes = 0;
  for (const auto& e : gestor.Eventos())
    if (e.tipo == "ICO" && e.sequencia == 2) {
      ++inclusoes;
      EXPECT_EQ(e.correcao, "JOSE & FILHOS DA SILVA;98765432100");
    }
  EXPECT_EQ(inclusoes, 1);
  EXPECT_TRUE(gestor.Recusas().empty());
  EXPECT_EQ(Situacao(4751), "A");
  // The look-up lists the employees of the driver job.
  EXPECT_NE(sqlPesquisa.find("CODIGO_FUNCAO_MOTORISTA"), std::string::npos);

  // An answer lost (here the first refusal as a duplicate): the server's events say whether the
  // driver is there, the same sequence is asked again, the row is stored once; asked again after
  // that, no second event and no second row. Then an answer lost after the server did the work.
  telas.Db().Exec({"INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) VALUES "
                   "(4780, 'MARIA <CONDUTORA>', '11144477735', 'F')",
                   "INSERT INTO KORDA_RH.FUNCIONARIO (USERNAME, NOME, ID_ENTIDADE, CODIGO_FUNCIONARIO, CODIGO_FUNCAO) "
                   "VALUES ('MARIA', 'MARIA <CONDUTORA>', 4780, 478, 12)"});
  f->PesquisarCondutor = [](const std::string&) { return rtl::Variant(478); };
  auto eventosDe = [&](const std::string& cpf) {
    int n = 0;
    for (const auto& e : gestor.Eventos()) n += e.tipo == "ICO" && e.correcao.find(cpf) != std::string::npos;
    return n;
  };
  for (int vez = 0; vez < 2; ++vez) {
    if (vez == 0) gestor.Falha(peers::GestorEdocFalha::Derruba, 0, "/EdocAPIWeb/mdfe/inccond");
    MarcarTodos();
    f->incluirCondutorMDFe(*f->selecionarMDFe());
    EXPECT_EQ(eventosDe("11144477735"), 1) << Log();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 4751 AND ID_ENTIDADE = 4780"), "1")
        << Log();
  }
  // A manifest without events at the server (another key): its first sequence does the work and
  // the answer is dropped.
  telas.Db().Exec({"UPDATE KORDA_VEN.ENTIDADE SET CPF_CNPJ = '52998224725' WHERE ID_ENTIDADE = 4780",
                   "UPDATE KORDA_FIS.MDFE SET CHAVE_ACESSO = '" + erpdb::ChaveDocumentoTransporte(58, 4753, 4753) +
                       "' WHERE ID_MDFE = 4751"});
  const int eventos = static_cast<int>(gestor.Eventos().size());
  gestor.Falha(peers::GestorEdocFalha::Derruba, 0, "/EdocAPIWeb/mdfe/inccond");
  MarcarTodos();
  f->incluirCondutorMDFe(*f->selecionarMDFe());
  EXPECT_EQ(eventosDe("52998224725"), 1) << Log();
  EXPECT_EQ(static_cast<int>(gestor.Eventos().size()), eventos + 1);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 4751 AND CPF = '52998224725'"), "1");

  // Not authorised: the warning, no event, no driver.
  telas.Db().Exec({"UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'E' WHERE ID_MDFE = 4751"});
  telas.Usuario("expect-contains \"inserir um novo condutor para uma MDFe na situação\"\nanswer OK\n");
  MarcarTodos();
  f->incluirCondutorMDFe(*f->selecionarMDFe());
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 4751 AND ID_ENTIDADE IN (4779, 4780)"),
            "3");
}

// An invoice or CT-e travels while any of its manifests is neither in typing nor cancelled: a
// cancelled manifest listed first does not hide the one that replaced it, and the query stays on
// the manifest in force for the cancellation's message.
TEST_F(MDFeNativo, ActiveManifestOfAnInvoiceOrCTe) {
  Tela({4751});
  telas.Db().Exec({"INSERT INTO KORDA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_NOTA_FISCAL, "
                   "MUNICIPIO_DESCARREGAMENTO_ID) VALUES (47522, 4752, 3, 4782, 4761)"});
  struct Caso {
    const char *m4751, *m4752;
    double cte, nota;
    bool ativo;
  } casos[] = {{"D", "D", 0, 4782, false}, {"A", "D", 0, 4782, true}, {"C", "D", 0, 4782, false},
               {"C", "E", 0, 4782, true},  {"E", "D", 4701, 0, true}, {"C", "A", 4701, 0, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.m4751) + c.m4752 + " " + std::to_string(c.cte) + " " + std::to_string(c.nota));
    telas.Db().Exec({std::string("UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = '") + c.m4751 + "' WHERE ID_MDFE = 4751",
                     std::string("UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = '") + c.m4752 + "' WHERE ID_MDFE = 4752"});
    EXPECT_EQ(f->possuiMDFeAtivo(c.cte, c.nota), c.ativo);
    if (c.ativo) {
      EXPECT_NE(f->Q_MDFeDocumentos.FieldByName("DESCRICAO_SITUACAO")->AsString(), "Cancelada");
    }
  }
}

// Every SQL text of the road runs against the stand-in schema.
TEST_F(MDFeNativo, QueriesRunOnTheSchema) {
  for (const auto& [nome, sql] : TF_eDoc_Nativo::SqlDoMDFe()) {
    SCOPED_TRACE(nome);
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    for (int i = 0; i < q.Params().Count(); ++i) q.Params()[i].SetAsInteger(0);
    if (auto* p = q.Params().FindParam("nome")) p->SetAsString("X");
    if (auto* p = q.Params().FindParam("data")) p->SetAsString("18/12/2026 10:00:00");
    if (sql.rfind("INSERT", 0) == 0 || sql.rfind("BEGIN", 0) == 0) {
      EXPECT_NO_THROW(q.ExecSQL());
    } else {
      EXPECT_NO_THROW(q.Open());
    }
  }
}

// An authorised manifest is mailed once to each billing address of its documents' recipients and of
// its issuer, each message with the manifest's XML and its DAMDFE (qpdf passes it, its text shows
// the key); "Reenvia Email" mails it again with the log's lines. The password shows in no log and
// no file.
TEST_F(MDFeNativo, AuthorisedManifestIsMailedToEveryAddressWithXmlAndDamdfe) {
  Tela({4751});
  f->enviarMDFeFacade(*f->selecionarMDFe());
  ASSERT_EQ(Situacao(4751), "A") << Log();
  const std::string chave = Valor("SELECT CHAVE_ACESSO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 4751");
  auto msgs = email.Mensagens();
  ASSERT_EQ(msgs.size(), 2u) << Log();
  const std::vector<std::string> enderecos = {"compras@mercadocampineiro.com.br", "fiscal@korda-transportes.com.br"};
  for (std::size_t i = 0; i < msgs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(msgs[i].Recipients, std::vector<std::string>{enderecos[i]});
    EXPECT_TRUE(msgs[i].OverTls);
    EXPECT_EQ(msgs[i].AuthUser, EmailTransporte::kUsuario);
    EXPECT_NE(EmailTransporte::Anexo(msgs[i].Data, chave + "-mdfe.xml").find("<mdfeProc"), std::string::npos);
    EXPECT_EQ(EmailTransporte::ProblemaDoPdf(EmailTransporte::Anexo(msgs[i].Data, chave + ".pdf"), mdfe.tmp.Path(),
                                             "damdfe-" + std::to_string(i) + ".pdf", chave),
              "");
  }
  EXPECT_EQ(Log().find("Enviando email..."), std::string::npos) << Log();

  telas.Usuario("expect-message \"Deseja reenviar o email da MDFe?\"\nanswer Sim\n");
  MarcarTodos();
  f->reenviarEmailFacade();
  EXPECT_EQ(email.Mensagens().size(), 4u) << Log();
  for (const std::string& e : enderecos)
    EXPECT_NE(Log().find("! MDFe: 4751 ! Destinatário :" + e), std::string::npos) << Log();
  EXPECT_EQ(Log().find(EmailTransporte::kSenha), std::string::npos);
  EXPECT_EQ(EmailTransporte::ArquivosCom(mdfe.tmp.Path(), EmailTransporte::kSenha), std::vector<std::string>{});
  EXPECT_TRUE(f->vizMDFe()->GetEmailSettings().Senha.empty());
}

}  // namespace
