// Service invoices through the document server's peer, from both manager screens (the native one
// and the server-mode one run the same road): the RPS text of both layouts against golden files,
// the RPS the user ticks on the tab's grid as the batch, the batch with the company's city, the
// key dialog with each line's RPS, the answers read back, an RPS already at the server, a pending
// one discarded, one the server does not know left without a discard request, the faults of the
// send and of the resolve (an answer lost after the work, a late one, a 5xx) that never lose nor
// duplicate an NFS-e, the printer line of the user's
// preference and the cancellation through the server; every request with the company's exact
// cookie line, and none refused by the peer as malformed. Then the server screen's NF-e status
// reply cuts, its status step and its DANFE preview on the same server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "edoc/native/U_eDoc_Nativo.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFSe.h"
#include "erpdb/SeedNFeTx2.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "tests/forms/BaseForms.h"
#include "tests/support/Command.h"
#include "tests/edoc/server/Comando.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"

namespace {

using peers::GestorEdocFalha;
using U_eDoc_Nativo::TF_eDoc_Nativo;

constexpr const char* kCnpj = "44332211000105";
constexpr const char* kCookie = "EdocAPIWeb=cnpj=44332211000105&grupo=MATRIZ&usuario=edoc&senha=s3nh@;";

using testes::Executar;

std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct NFSeGestor : ::testing::Test {
  BaseTelas telas;
  peers::GestorEdocPeer gestor;
  TF_eDoc_Nativo* f = nullptr;

  NFSeGestor() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedEnvioNFe(telas.Db().Db());
    erpdb::SeedNFSe(telas.Db().Db());
    gestor.CadastraEmpresa(kCnpj, {"MATRIZ", "edoc", "s3nh@"});
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = '" + gestor.Porta() +
                     "', EDOC_GRUPO = 'MATRIZ', EDOC_USUARIO = 'edoc', EDOC_SENHA = 's3nh@', "
                     "EDOC_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 44"});
    Cidade("Campo Grande");
  }
  ~NFSeGestor() override { Fechar(); }
  void Fechar() {
    if (!f) return;
    f->Free();
    f = nullptr;
    ui::Application()->ProcessMessages();
  }
  void Cidade(const std::string& cidade) {
    telas.Db().Exec({"UPDATE KORDA_FIS.EMPRESA SET CIDADE = '" + cidade + "' WHERE CODIGO_EMPRESA = 44"});
    gestor.CadastraCidadeNFSe(kCnpj, rtl::UpperCase(cidade) == "TIFERNO" ? "TIFERNO" : cidade);
  }
  // The screen (the server-mode one when asked) on the NFS-e tab with the invoices selected.
  TF_eDoc_Nativo& Tela(bool servidor, std::initializer_list<int> notas = {5401, 5402}) {
    Fechar();
    f = servidor ? ui::Create<U_eDoc::TF_eDoc>(ui::Application()) : ui::Create<TF_eDoc_Nativo>(ui::Application());
    U_KORDA::LimpaClausulaIn(14);
    U_KORDA::InsereClausulaIn(14, rtl::Variant(4480));
    f->Q_Romaneio.Open();
    f->configurarConexaoEdoc();
    f->IdHTTP1.ReadTimeout = 700;
    f->mostrarAbaNFSe();
    U_KORDA::LimpaClausulaIn(1);
    for (int n : notas) U_KORDA::InsereClausulaIn(1, rtl::Variant(n));
    return *f;
  }
  // The key dialog of each answer line, showing that line's RPS, closed by the user.
  void Dialogos(std::initializer_list<const char*> rps) {
    std::string s;
    for (const char* r : rps) s += std::string("expect-form F_eDocSetaChaveNFSe\nexpect-value edNFSe \"") + r + "\"\nclose\n";
    telas.Usuario(s);
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Situacao(int id) {
    return Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  std::string Protocolo(int id) {
    return Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  const peers::GestorEdocPeer::Rps* NoGestor(int id) {
    // The latest RPS of the invoice.
    static peers::GestorEdocPeer::Rps achado;
    const peers::GestorEdocPeer::Rps* r = nullptr;
    for (const auto& x : gestor.RpsRecebidos())
      if (x.idIntegracao == std::to_string(id)) r = &(achado = x);
    return r;
  }
  void ConfereRequisicoes() {
    for (const auto& c : gestor.Cookies()) EXPECT_EQ(c, kCookie);
    EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
  }
  void Enviar() { f->enviarNFSeFacade(*f->selecionarNFSe()); }
  void Resolver() { f->resolverNFSeFacade(*f->selecionarNFSe()); }
};

// Every SQL text of the road runs against the stand-in schema.
TEST_F(NFSeGestor, QueriesRunOnTheSchema) {
  for (const auto& [nome, sql] : TF_eDoc_Nativo::SqlDaNFSe()) {
    SCOPED_TRACE(nome);
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    for (int i = 0; i < q.Params().Count(); ++i) q.Params()[i].SetAsString("5401");
    EXPECT_NO_THROW(q.Open());
  }
}

// Both layouts of the RPS text, as the document server receives them.
TEST_F(NFSeGestor, RpsTextOfBothLayoutsMatchesTheGoldenFiles) {
  const std::string ouro = std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/nfse_tx2/";
  struct Caso {
    const char* cidade;
    int nota;
    const char* arquivo;
  } casos[] = {{"Campo Grande", 5401, "rps_generico.tx2"}, {"Tiferno", 5402, "rps_tiferno.tx2"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.arquivo);
    Cidade(c.cidade);
    Tela(false);
    Edoc::TNFe rps;
    rps.id_nota = c.nota;
    f->gerarNFSe(rps);
    EXPECT_EQ(rps.NFe->Text(), Ler(ouro + c.arquivo));
    // The text is kept with the invoice.
    EXPECT_EQ(rtl::TrimRight(Valor("SELECT ARQUIVO_TX2 FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " +
                                   std::to_string(c.nota))),
              rtl::TrimRight(rps.NFe->Text()));
  }
}

// Both screens: the batch with the company's city, one key dialog per answer line with its own
// RPS, each invoice authorised with the NFS-e number the server gave it, once.
TEST_F(NFSeGestor, BothScreensSendTheBatchAndStoreEachNFSeNumber) {
  for (bool servidor : {false, true}) {
    SCOPED_TRACE(servidor ? "servidor" : "nativo");
    telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D', PROTOCOLO = NULL WHERE ID_NOTA_FISCAL IN "
                     "(5401, 5402)",
                     "UPDATE KORDA_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = NUMERO_DOCUMENTO + 100 WHERE ID_NOTA_FISCAL "
                     "IN (5401, 5402)"});
    Tela(servidor);
    const std::string a = std::to_string(servidor ? 5601 : 5501), b = std::to_string(servidor ? 5602 : 5502);
    Dialogos({a.c_str(), b.c_str()});
    Enviar();
    EXPECT_EQ(Situacao(5401) + Situacao(5402), "AA") << f->RichProgresso->PlainText();
    for (int id : {5401, 5402}) {
      ASSERT_NE(NoGestor(id), nullptr);
      EXPECT_EQ(Protocolo(id), NoGestor(id)->nfse);
    }
    EXPECT_NE(f->RichProgresso->PlainText().find("NFSe " + a + " adicionada ao lote."), std::string::npos);
    // The export asks by the company's city and the invoice's number; the file fetched without
    // the cookie is named after the number.
    TempDir pasta;
    f->gerenciaExportacao(*f->selecionarNFSe(), pasta.Path());
    EXPECT_NE(pasta.Read(a + ".xml").find("<Numero>" + NoGestor(5401)->nfse + "</Numero>"), std::string::npos);
    EXPECT_NE(pasta.Read(b + ".xml").find("<Numero>" + b + "</Numero>"), std::string::npos);
    // Re-sent numbers are new RPS: one NFS-e per invoice and send.
    EXPECT_EQ(gestor.NFSePorIntegracao().at("5401"), servidor ? 2 : 1);
  }
  ConfereRequisicoes();
}

// The answers' states: an RPS already at the server is read by the number and series the answer
// names; a pending one goes back to typing and is discarded there; one the server no longer knows
// goes back to typing without any discard request.
TEST_F(NFSeGestor, AlreadyThereRegisteredPendingAndUnknownRps) {
  Tela(true, {5401});
  Dialogos({"5401"});
  Enviar();
  ASSERT_EQ(Situacao(5401), "A");
  // Sent again: "EvizManNFSeJaExiste", settled by rps( ) and série( ) without a dialog.
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 5401"});
  Enviar();
  EXPECT_EQ(Situacao(5401), "A") << f->RichProgresso->PlainText();
  EXPECT_EQ(gestor.NFSePorIntegracao().at("5401"), 1);

  // "REGISTRADA" becomes an NFS-e with the resolve of the send; "PENDENTE" stays and is discarded.
  Tela(true, {5402});
  gestor.SituacaoRps("REGISTRADA");
  Dialogos({"5402"});
  Enviar();
  EXPECT_EQ(Situacao(5402), "A") << f->RichProgresso->PlainText();
  const std::string handle = NoGestor(5402)->handle;
  // Forgotten at the server: back to typing, "não localizada", no discard request.
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 5402",
                   "UPDATE KORDA_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = 5702 WHERE ID_NOTA_FISCAL = 5402"});
  gestor.SituacaoRps("PENDENTE");
  Tela(true, {5402});
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 5402"});
  Dialogos({"5702"});
  Enviar();
  EXPECT_EQ(Situacao(5402), "D") << f->RichProgresso->PlainText();
  ASSERT_EQ(gestor.DescartesNFSe().size(), 1u);
  EXPECT_NE(gestor.DescartesNFSe().back(), handle);
  EXPECT_EQ(NoGestor(5402)->situacao, "AUTORIZADA");
  // The resolve of each line with a handle and the discard name the server's own cities, whatever
  // the company's (Campo Grande here; before, the company's city went).
  std::vector<std::string> cidades;
  for (const auto& p : gestor.Http().Requests())
    if (p.Path == "/EdocAPIWeb/nfse/resolve" || p.Path == "/EdocAPIWeb/nfse/descarta")
      cidades.push_back(p.Path.substr(p.Path.rfind('/') + 1) + " " + p.Body.substr(0, p.Body.find('&')));
  EXPECT_EQ(cidades, (std::vector<std::string>{"resolve NomeCidade=TifernoSP", "resolve NomeCidade=TifernoSP",
                                               "resolve NomeCidade=TifernoSP", "descarta NomeCidade=Tiferno"}));

  const auto descartes = gestor.DescartesNFSe().size();
  Tela(true, {5401});
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'P', NUMERO_DOCUMENTO = 5801 WHERE ID_NOTA_FISCAL = "
                   "5401"});
  // Integration id 5401 is known (authorised above): it stays authorised. The unknown one:
  telas.Db().Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO, "
                   "SERIE) VALUES (5409, 44, 'P', 5409, 1)"});
  U_KORDA::InsereClausulaIn(1, rtl::Variant(5409));
  Resolver();
  EXPECT_EQ(Situacao(5401), "A");
  EXPECT_EQ(Situacao(5409), "D");
  EXPECT_NE(f->RichProgresso->PlainText().find("NFSe não localizada, envie-a novamente..."), std::string::npos);
  EXPECT_EQ(gestor.DescartesNFSe().size(), descartes);
  ConfereRequisicoes();
}

// A send whose answer is lost after the server's work, comes too late or is a 5xx, and a resolve
// that meets the same: the RPS stay in processing, the next resolve settles them, and every
// invoice ends with exactly one NFS-e.
TEST_F(NFSeGestor, FaultsOnSendAndResolveNeverLoseNorDuplicateAnNFSe) {
  struct Caso {
    const char* nome;
    int nota;
    GestorEdocFalha falha;
    int atraso;
    bool feito;  // the server did the work
  } casos[] = {{"perdida", 5401, GestorEdocFalha::Derruba, 0, true},
               {"atrasada", 5402, GestorEdocFalha::Atrasa, 8000, true},
               {"erro 500", 5403, GestorEdocFalha::Erro500, 0, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Tela(true, {c.nota});
    gestor.Falha(c.falha, c.atraso, "/EdocAPIWeb/nfse/envia");
    Enviar();
    EXPECT_EQ(Situacao(c.nota), "P") << f->RichProgresso->PlainText();
    // The resolve meets a 5xx first: nothing changes.
    gestor.Falha(GestorEdocFalha::Erro500, 0, "/EdocAPIWeb/nfse/consulta");
    Resolver();
    EXPECT_EQ(Situacao(c.nota), "P");
    Resolver();
    EXPECT_EQ(Situacao(c.nota), c.feito ? "A" : "D") << f->RichProgresso->PlainText();
    if (!c.feito) {
      Dialogos({std::to_string(c.nota).c_str()});
      Enviar();
      EXPECT_EQ(Situacao(c.nota), "A") << f->RichProgresso->PlainText();
    }
    EXPECT_EQ(Protocolo(c.nota), NoGestor(c.nota)->nfse);
  }
  EXPECT_EQ(gestor.NFSePorIntegracao(), (std::map<std::string, int>{{"5401", 1}, {"5402", 1}, {"5403", 1}}));
  EXPECT_EQ(gestor.RpsRecebidos().size(), 3u);
  ConfereRequisicoes();
}

// The printer of the user's preference goes with the RPS only for a preference other than 0 and 1
// (before, the rule was inverted and preference 1 sent the line); the server screen also needs a
// printer of its box other than the default.
TEST_F(NFSeGestor, PrinterLineOnlyForAPreferenceOtherThanZeroAndOne) {
  struct Caso {
    int utiliza;
    bool servidor;
    int item;  // the server screen's printer box
    bool linha;
  } casos[] = {{0, false, 0, false}, {1, false, 0, false}, {2, false, 0, true}, {2, true, 0, false},
               {2, true, 1, true},   {1, true, 1, false},  {0, true, 1, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.utiliza) + (c.servidor ? " servidor " : " nativo ") + std::to_string(c.item));
    telas.Db().Exec({"DELETE FROM KORDA.USUARIO_PREFERENCIAS",
                     "INSERT INTO KORDA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, ID_ENTIDADE, "
                     "UTILIZA_IMPRESSAO_EDOC, IMPRESSORA) VALUES (5401, 5450, " +
                         std::to_string(c.utiliza) + ", 'Faturamento')"});
    TF_eDoc_Nativo& t = Tela(c.servidor);
    t.Q_UsuarioPreferencias.Close();
    t.Q_UsuarioPreferencias.ParamByName("id_entidade").SetAsFloat(5450);
    t.Q_UsuarioPreferencias.Open();
    if (auto* s = dynamic_cast<U_eDoc::TF_eDoc*>(&t)) {
      s->ComboBoxImpressoras->Items.Add("Faturamento");
      s->ComboBoxImpressoras->SetItemIndex(c.item);
    }
    Edoc::TNFe rps;
    rps.id_nota = 5401;
    t.gerarNFSe(rps);
    EXPECT_EQ(rps.NFe->IndexOf("IMPRESSORA=Faturamento") >= 0, c.linha);
  }
}

// The server screen's cancellation of an authorised NFS-e: the ERP's record made once in the
// run's transaction, the success message, and the cancelled state brought by the next resolve
// (without a second record); a lost answer is settled by the server's word.
TEST_F(NFSeGestor, CancellationThroughTheServerIsRecordedOnce) {
  for (GestorEdocFalha falha : {GestorEdocFalha::Nenhuma, GestorEdocFalha::Derruba}) {
    const int id = falha == GestorEdocFalha::Nenhuma ? 5401 : 5402;
    SCOPED_TRACE(id);
    Tela(true, {id});
    Dialogos({std::to_string(id).c_str()});
    Enviar();
    ASSERT_EQ(Situacao(id), "A");
    f->Q_NFeSelecionada.Close();
    f->Q_NFeSelecionada.Open();
    f->vCancelamento.confirmado = true;
    f->vCancelamento.justificativa = "Serviço faturado em duplicidade";
    gestor.Falha(falha, 0, "/EdocAPIWeb/nfse/cancela");
    f->executarCancelamentoNFe(id);
    EXPECT_NE(f->RichProgresso->PlainText().find("Cancelamento de NFSe feito com sucesso!"), std::string::npos)
        << f->RichProgresso->PlainText();
    EXPECT_EQ(NoGestor(id)->situacao, "CANCELADA");
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = " + std::to_string(id)), "C");
    Resolver();
    EXPECT_EQ(Situacao(id), "C") << f->RichProgresso->PlainText();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE' AND ID_DOCUMENTO = " +
                    std::to_string(id)),
              "1");
  }
  ConfereRequisicoes();
}

}  // namespace

namespace {

// ---- the server screen's NF-e status, DANFE and EPEC re-send, on the same server

// The NFS-e tab's own list, from the IN-list key the screen is given, on both screens: an empty key
// warns and shows nothing; otherwise the invoices by species, series and number with their
// receivable, the "Normal" mode only, and the RPS ticked on the list are the road's selection.
TEST_F(NFSeGestor, TheTabListsTheInvoicesOfItsKey) {
  for (bool servidor : {false, true}) {
    SCOPED_TRACE(servidor ? "servidor" : "nativo");
    const std::string nome = servidor ? "F_eDoc" : "F_eDoc_Nativo";
    Fechar();
    U_KORDA::LimpaClausulaIn(30);
    auto* vazia = servidor ? ui::Create<U_eDoc::TF_eDoc>(ui::Application()) : ui::Create<TF_eDoc_Nativo>(ui::Application());
    telas.Usuario("expect-message \"Nenhum documento eletrônico (Próprio) a ser gerenciado\"\nanswer OK\n");
    vazia->gerenciarNFSe(30);
    ui::Application()->ProcessMessages();
    for (int n : {5402, 5401}) U_KORDA::InsereClausulaIn(30, rtl::Variant(n));
    f = servidor ? ui::Create<U_eDoc::TF_eDoc>(ui::Application()) : ui::Create<TF_eDoc_Nativo>(ui::Application());
    telas.Usuario("expect-form " + nome + "\nclose\n");
    f->gerenciarNFSe(30);
    EXPECT_TRUE(f->TabSheetNFSe->TabVisible);
    EXPECT_FALSE(f->TabSheetRomaneio->TabVisible);
    EXPECT_EQ(f->retornarListaAtiva(), &f->Q_NFSe);
    ASSERT_EQ(f->Q_NFSe.RecordCount(), 2);
    f->Q_NFSe.First();
    EXPECT_EQ(f->Q_NFSe.FieldByName("ID_NOTA_FISCAL")->AsInteger(), 5401);
    EXPECT_EQ(f->Q_NFSe.FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsInteger(), 540101);
    EXPECT_EQ(f->Q_NFSe.FieldByName("VALOR_TOTAL")->DisplayFormat(), "#,0.00");
    ASSERT_EQ(f->comboModo->Items.Count(), 1);
    EXPECT_EQ(f->comboModo->Items.Strings(0), "Normal");
    // Only the second one ticked: the selection holds it alone.
    f->Q_NFSe.Edit();
    f->Q_NFSe.FieldByName("SEL")->SetAsInteger(0);
    f->Q_NFSe.Post();
    db::TQuery& sel = *f->selecionarNFSe();
    ASSERT_EQ(sel.RecordCount(), 1);
    EXPECT_EQ(sel.FieldByName("ID_NOTA_FISCAL")->AsInteger(), 5402);
    // The selection the other operations read: the row shown, with its receivable under key 10.
    f->Q_NFSe.First();
    EXPECT_EQ(f->selecionarNFe()->FieldByName("ID_NOTA_FISCAL")->AsInteger(), 5401);
    EXPECT_EQ(Valor("SELECT COUNT(*) || ' ' || MAX(NUMERO) FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1"), "1 5401");
    EXPECT_EQ(Valor("SELECT COUNT(*) || ' ' || MAX(NUMERO) FROM KORDA.CLAUSULA_IN WHERE CHAVE = 10"), "1 540101");
  }
}

// The NFS-e tab's grid on both screens: its columns with the list's formats, each RPS in typing
// ticked when the tab opens; the selection bar's buttons leave the tab's ticks as they are; the
// user unticks two of three RPS and "Envia" sends only the one still ticked.
TEST_F(NFSeGestor, TheTabsGridTicksTheRpsTheUserSends) {
  for (bool servidor : {false, true}) {
    SCOPED_TRACE(servidor ? "servidor" : "nativo");
    telas.Db().Exec(
        {"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D', PROTOCOLO = NULL WHERE ID_NOTA_FISCAL IN "
         "(5401, 5402, 5403)",
         // Each screen sends its RPS under numbers of its own.
         std::string("UPDATE KORDA_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = ID_NOTA_FISCAL + ") +
             (servidor ? "300" : "200") + " WHERE ID_NOTA_FISCAL IN (5401, 5402, 5403)",
         "UPDATE KORDA_NFE.NOTA_FISCAL SET VALOR_TOTAL = 1234.5 WHERE ID_NOTA_FISCAL = 5401"});
    Fechar();
    U_KORDA::LimpaClausulaIn(31);
    for (int n : {5401, 5402, 5403}) U_KORDA::InsereClausulaIn(31, rtl::Variant(n));
    f = servidor ? ui::Create<U_eDoc::TF_eDoc>(ui::Application()) : ui::Create<TF_eDoc_Nativo>(ui::Application());
    const std::string rps = std::to_string(5402 + (servidor ? 300 : 200));
    auto& u = telas.Usuario(std::string("expect-form ") + (servidor ? "F_eDoc" : "F_eDoc_Nativo") +
                            "\nexpect-rows cxGridDBTNFSe 3\n"
                            "untick cxGridDBTNFSe 1\nuntick cxGridDBTNFSe 3\n"
                            "click b_SelecionarTodos\nclick b_InverterSelecao\n"
                            "click btnEnvia\n"
                            "expect-form F_eDocSetaChaveNFSe\nexpect-value edNFSe \"" +
                            rps +
                            "\"\nclose\n"
                            "close\n");
    f->gerenciarNFSe(31);
    EXPECT_TRUE(u.Finished()) << f->RichProgresso->PlainText();
    EXPECT_EQ(Situacao(5401) + Situacao(5402) + Situacao(5403), "DAD") << f->RichProgresso->PlainText();
    ASSERT_NE(NoGestor(5402), nullptr);
    EXPECT_EQ(NoGestor(5402)->numero, rps);
    EXPECT_EQ(gestor.RpsRecebidos().size(), servidor ? 2u : 1u);
    // The grid as the user saw it: the list's columns, the total in its display format.
    const auto tabela = f->cxGridDBTNFSe->Table();
    ASSERT_EQ(tabela.size(), 4u);
    EXPECT_EQ(tabela[0], (std::vector<std::string>{"SEL", "Modelo", "Espécie", "Série", "Documento", "Situação", "Modo",
                                                   "Razão Social", "Data Emissão", "Valor", "Chave de Acesso", "ID"}));
    EXPECT_EQ(tabela[1][9], "1.234,50");
    EXPECT_EQ(tabela[1][11], "5401");
    EXPECT_TRUE(f->cxGridDBTNFSe->ColumnByField("SEL")->CheckBox);
  }
  ConfereRequisicoes();
}

// The re-send of the NFS-e mail through the server: a selection with one not issued is refused and
// nothing goes; confirmed, each issued NFS-e goes to each billing address of its recipient by the
// handle the server gave its RPS; one the server does not know is told in red and the others go.
TEST_F(NFSeGestor, MailOfEachIssuedNFSeByItsHandle) {
  Tela(true, {5401, 5402});
  Dialogos({"5401", "5402"});
  Enviar();
  ASSERT_EQ(Situacao(5401) + Situacao(5402), "AA") << f->RichProgresso->PlainText();
  Tela(true, {5401, 5403});
  telas.Usuario("expect-message \"Para a(s) NFSe(s) 5403 selecionada(s) não é permitido envio de email! Somente é "
                "permitido enviar e-mail de NFSes Autorizadas ou Canceladas! \"\nanswer OK\n");
  EXPECT_THROW(f->gerenciaReenvioemailsNFSe(*f->selecionarNFSe()), rtl::EAbort);
  EXPECT_TRUE(gestor.Emails().empty());

  // Authorised in the ERP but unknown at the server.
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 5403"});
  Tela(true, {5401, 5403, 5402});
  telas.Usuario("expect-message \"Deseja reenviar o email da NFS-e?\"\nanswer Sim\n");
  f->gerenciaReenvioemailsNFSe(*f->selecionarNFSe());
  const std::string log = f->RichProgresso->PlainText();
  ASSERT_EQ(gestor.Emails().size(), 4u) << log;
  std::vector<std::string> enviados;
  for (const auto& m : gestor.Emails()) {
    const auto* rps = m.chave == NoGestor(5401)->handle ? NoGestor(5401) : NoGestor(5402);
    ASSERT_EQ(m.chave, rps->handle);
    EXPECT_EQ(m.assunto, "Envio de Nota de Serviço Eletronica - " + rps->numero);
    EXPECT_EQ(m.texto, "Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: " + rps->numero);
    enviados.push_back(rps->numero + " " + m.destinatario);
  }
  EXPECT_EQ(enviados, (std::vector<std::string>{"5401 contas@bompasto.vet.br", "5401 fiscal@bompasto.vet.br",
                                                "5402 contas@bompasto.vet.br", "5402 fiscal@bompasto.vet.br"}));
  EXPECT_NE(log.find("NFSe não encontrada no Gestor e-Doc!"), std::string::npos) << log;
  EXPECT_NE(log.find("E-mail enviado! Nota: 5402 ! Destinatário :CLINICA VETERINARIA BOM PASTO LTDA"),
            std::string::npos)
      << log;
  EXPECT_TRUE(f->btnReenvia->Enabled);
  ConfereRequisicoes();
}

// The preview of the NFS-e tab: the issued NFS-e as the server's PDF (fetched without the cookie,
// one valid file opened), the RPS not yet issued to the NFS-e conference report; no RPS is sent.
TEST_F(NFSeGestor, PreviewJoinsTheServersPdfsAndSendsTheRestToTheConference) {
  struct Conferencia : U_eDoc_Nativo::IPassosEdocNativo {
    std::vector<std::string> vistas;
    void relatorioConferenciaNFSe(TF_eDoc_Nativo&, bool visualizar) override {
      db::TQuery q("Data_Base");
      q.SQL.SetText("SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 5 ORDER BY NUMERO");
      q.Open();
      std::string ids;
      for (; !q.Eof(); q.Next()) ids += q.FieldByName("NUMERO")->AsString() + " ";
      vistas.push_back(ids + (visualizar ? "visualizada" : ""));
    }
  };
  Tela(false, {5401});
  Dialogos({"5401"});
  Enviar();
  ASSERT_EQ(Situacao(5401), "A");
  const auto envios = gestor.RpsRecebidos().size();
  Tela(false, {5401, 5402});
  auto conferencia = std::make_shared<Conferencia>();
  f->DefinirPassos(conferencia);
  std::string aberto;
  f->AbrirArquivo = [&](const std::string& a) {
    aberto = a;
    return true;
  };
  f->btnPreviewClick();
  ASSERT_FALSE(aberto.empty()) << f->RichProgresso->PlainText();
  EXPECT_EQ(Executar("qpdf --check '" + aberto + "'").rfind("falhou", 0), std::string::npos);
  EXPECT_NE(Executar("pdftotext '" + aberto + "' -").find("NFS-e " + NoGestor(5401)->nfse), std::string::npos);
  EXPECT_EQ(conferencia->vistas, (std::vector<std::string>{"5402 visualizada"}));
  EXPECT_EQ(gestor.RpsRecebidos().size(), envios);
  EXPECT_EQ(Situacao(5402), "D");
  ConfereRequisicoes();
}

// Printing on the NFS-e tab goes through the document server: in direct mode the server prints
// the issued NFS-e (this screen names no printer), in PDF mode its PDFs are merged and sent to the
// printer.
TEST_F(NFSeGestor, PrintGoesThroughTheServer) {
  Tela(false, {5401});
  Dialogos({"5401"});
  Enviar();
  ASSERT_EQ(Situacao(5401), "A");
  Tela(false, {5401});
  telas.Usuario("expect-message \"Documentos impressos na impressora padrão!\"\nanswer OK\n");
  f->btnImprimeClick();
  ASSERT_EQ(gestor.ImpressoesNFSe().size(), 1u) << f->RichProgresso->PlainText();
  EXPECT_EQ(gestor.ImpressoesNFSe()[0], std::make_pair(NoGestor(5401)->handle, std::string()));
  telas.Db().Exec({"UPDATE KORDA_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1"});
  std::string impresso;
  f->ImprimirArquivo = [&](const std::string& a) {
    impresso = a;
    return true;
  };
  telas.Usuario("expect-message \"Documentos impressos na impressora padrão!\"\nanswer OK\n");
  f->btnImprimeClick();
  ASSERT_FALSE(impresso.empty()) << f->RichProgresso->PlainText();
  EXPECT_EQ(Executar("qpdf --check '" + impresso + "'").rfind("falhou", 0), std::string::npos);
  EXPECT_NE(Executar("pdftotext '" + impresso + "' -").find("NFS-e " + NoGestor(5401)->nfse), std::string::npos);
  EXPECT_EQ(gestor.ImpressoesNFSe().size(), 1u);
  ConfereRequisicoes();
}

// On the server screen the direct print names the server's printer the user chose in its box, and
// none while the box is unticked. (The request named a printer field this screen never fills, so the
// chosen printer never reached the server.)
TEST_F(NFSeGestor, TheServerScreensPrintNamesTheChosenPrinter) {
  Tela(false, {5401});
  Dialogos({"5401"});
  Enviar();
  ASSERT_EQ(Situacao(5401), "A");
  telas.Db().Exec(
      {"UPDATE KORDA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'Fiscal 1;Expedição 2' WHERE CODIGO_EMPRESA = 44"});
  auto& s = dynamic_cast<U_eDoc::TF_eDoc&>(Tela(true, {5401}));
  struct Caso {
    bool marcada;
    int item;
    std::string impressora;
  };
  for (const Caso& c : {Caso{true, 2, "Expedição 2"}, Caso{true, 0, ""}, Caso{false, 0, ""}}) {
    s.CheckUtilizaImpressaoEdoc->SetChecked(c.marcada);
    s.CheckUtilizaImpressaoEdocClick();
    if (c.marcada) {
      ASSERT_EQ(s.ComboBoxImpressoras->Items.Count(), 3) << c.impressora;
      s.ComboBoxImpressoras->SetItemIndex(c.item);
    }
    const auto antes = gestor.ImpressoesNFSe().size();
    telas.Usuario("expect-message \"Documentos impressos na impressora padrão!\"\nanswer OK\n");
    s.btnImprimeClick();
    ASSERT_EQ(gestor.ImpressoesNFSe().size(), antes + 1) << s.RichProgresso->PlainText();
    EXPECT_EQ(gestor.ImpressoesNFSe().back(), std::make_pair(NoGestor(5401)->handle, c.impressora)) << c.impressora;
  }
  ConfereRequisicoes();
}

struct StatusServidorNFe : NFSeGestor {
  U_eDoc::TF_eDoc& Servidor() {
    Tela(true, {4401});
    auto& s = dynamic_cast<U_eDoc::TF_eDoc&>(*f);
    s.TabSheetNFSe->TabVisible = false;
    s.TabSheetNFe->TabVisible = true;
    s.PageControl1->SetActivePage(s.TabSheetNFe);
    s.comboModo->Items.Clear();
    for (const char* m : {"Normal", "FS-DA", "SVC-AN", "EPEC"}) s.comboModo->Items.Add(m);
    return s;
  }
};

// The cuts of a status reply: the environment, the mode (its item and the motive box), the
// contingency and the tax authority's texts past their code, "|" and ";" as blanks.
TEST_F(StatusServidorNFe, StatusReplyCuts) {
  struct Caso {
    const char* resposta;
    int item;
    const char *ambiente, *scan, *sefaz;
  } casos[] = {
      {"AMBIENTE=Homologação\r\nMODOATUAL=Normal\r\nSCAN=107|Serviço em Operação\r\nNORMAL=107|Serviço em "
       "Operação\r\n[Estatística]\r\nLotes=3",
       0, "Homologação", "Serviço em Operação", "Serviço em Operação"},
      {"AMBIENTE=Produção\nMODOATUAL=SVCAN\nSCAN=107|Em operação;normal\nNORMAL=108|Paralisado|Momentaneamente\n"
       "[Estatística]",
       2, "Produção", "Em operação normal", "Paralisado Momentaneamente"},
      {"AMBIENTE=Produção MODOATUAL=FS SCAN=999|- NORMAL=109|Paralisado sem previsão", 1, "Produção", "-", ""},
      {"AMBIENTE=Homologação\r\nMODOATUAL=EPEC\r\nSCAN=107|Ok\r\nNORMAL=107|Ok\r\n[Estatística]", 3, "Homologação",
       "Ok", "Ok"},
  };
  U_eDoc::TF_eDoc& s = Servidor();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.resposta);
    std::string modo;
    s.validarStatus(c.resposta, modo);
    EXPECT_EQ(s.comboModo->ItemIndex(), c.item);
    EXPECT_EQ(s.GroupBoxMotivoContingencia->Visible, c.item > 0);
    EXPECT_EQ(s.lblAmbiente->Caption, c.ambiente);
    EXPECT_EQ(s.lblScan->Caption, c.scan);
    EXPECT_EQ(s.lblSefaz->Caption, c.sefaz);
  }
}

// "Atualiza" on the NF-e tab asks the server: the list filled again (FS-DA marked when not allowed),
// the timer armed unless the server runs in EPEC; an expired certificate only shows its notice; the
// second item is FS-DA whatever its text.
TEST_F(StatusServidorNFe, StatusThroughTheServer) {
  struct Caso {
    const char* modo;
    bool vencido, fsda, timer;
    const char* segundo;
  } casos[] = {{"NORMAL", false, true, true, "FS-DA"},
               {"EPEC", false, false, false, "FS-DA (Desabilitado)"},
               {"NORMAL", true, true, false, ""}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo + std::string(c.vencido ? " vencido" : ""));
    U_eDoc::TF_eDoc& s = Servidor();
    gestor.ModoOperacao(c.modo);
    gestor.CertificadoVencido(c.vencido);
    s.vPermiteContigenciaFSDA = c.fsda;
    s.comboModo->SetItemIndex(0);
    s.btnAtualizaStatus->Enabled = true;
    s.TimerAtualizaStatus->Enabled = false;
    s.consultarStatusFacade();
    EXPECT_EQ(s.TimerAtualizaStatus->Enabled, c.timer);
    if (c.vencido) {
      EXPECT_TRUE(s.pnlStatusComunicacaoManager->Visible);
      continue;
    }
    EXPECT_EQ(s.comboModo->Items.Strings(1), c.segundo);
    EXPECT_EQ(s.comboModo->Items.Strings(2), "SVC-RS");  // the company is in MS
    Edoc::TFormaEmissao forma;
    s.comboModo->SetItemIndex(1);
    s.retornarFormaEmissao(forma);
    EXPECT_EQ(forma.codigo, 5);
  }
  gestor.CertificadoVencido(false);
  ConfereRequisicoes();
}

// The preview of an authorised invoice: the server told how to print units first, the DANFE of the
// invoice (the server issued it) fetched from the address it names (without the cookie) and opened.
TEST_F(StatusServidorNFe, PreviewFetchesTheServersDanfe) {
  const std::string chave = "50261244332211000105550010000044011000044012";
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A', CHAVE_ACESSO = '" + chave +
                   "', ARQUIVO_NFE = '<nfeProc/>' WHERE ID_NOTA_FISCAL = 4401"});
  gestor.CadastraDocumento(chave, {});
  U_eDoc::TF_eDoc& s = Servidor();
  // The invoice ticked on the load manifest's tab.
  s.TabSheetRomaneio->TabVisible = true;
  s.PageControl1->SetActivePage(s.TabSheetRomaneio);
  ASSERT_TRUE(s.Q_Romaneio.Locate("ID_NOTA_FISCAL", rtl::Variant(4401)));
  s.Q_Romaneio.Edit();
  s.Q_Romaneio.FieldByName("SEL")->SetAsInteger(1);
  s.Q_Romaneio.Post();
  std::string aberto;
  s.AbrirArquivo = [&](const std::string& a) {
    aberto = a;
    return true;
  };
  // Units equal, then one taxable unit of its own.
  for (bool propria : {false, true}) {
    telas.Db().Exec({std::string("UPDATE KORDA_NFE.ITEM_NOTA_NFE SET UNIDADE_TRIBUTAVEL = (SELECT I.UNIDADE_MEDIDA "
                                 "FROM KORDA_NFE.ITEM_NOTA I WHERE I.ID_ITEM_NOTA = KORDA_NFE.ITEM_NOTA_NFE.ID_ITEM_NOTA)") +
                     (propria ? " || 'X'" : "")});
    aberto.clear();
    s.previewNFe();
    ASSERT_FALSE(aberto.empty()) << s.RichProgresso->PlainText();
    EXPECT_EQ(Ler(aberto).rfind("%PDF", 0), 0u);
    EXPECT_NE(test_support::RunCommand("pdftotext '" + aberto + "' -").out.find("DANFE " + chave), std::string::npos);
    ASSERT_FALSE(gestor.ImpressoesUnidadeTributada().empty());
    EXPECT_EQ(gestor.ImpressoesUnidadeTributada().back(), propria);
  }
  std::vector<std::string> caminhos;
  for (const auto& p : gestor.Http().Requests()) caminhos.push_back(p.Path);
  const auto modo = std::find(caminhos.begin(), caminhos.end(), "/EdocAPIWeb/nfe/modo");
  const auto imprime = std::find(caminhos.begin(), caminhos.end(), "/EdocAPIWeb/nfe/imprime");
  EXPECT_LT(modo, imprime);
  for (const auto& p : gestor.Http().Requests()) {
    if (p.Path.rfind("/EdocAPIWeb/pdf/", 0) == 0) {
      EXPECT_TRUE(p.Header("Cookie").empty());
    }
  }
}

// An EPEC invoice still in processing is sent once more on its own in normal transmission
// ("ignorarmodo=true") and takes the server's outcome; that outcome starts no further re-send.
TEST_F(StatusServidorNFe, EpecInvoiceInProcessingIsSentOnceMoreInNormalTransmission) {
  nfeteste::Ambiente amb;
  gestor.UsarEmissor(std::make_shared<peers::EmissorKitFiscal>([&amb](vizNFe::TvizNFe& c) {
    amb.Configurar(c);
    c.SetUF("MS");
  }));
  U_eDoc::TF_eDoc& s = Servidor();
  U_KORDA::TRetornoManager r;
  r.id_documento = 4401;
  r.situacao = "P";
  r.EPEC = true;
  s.atualizarSituacaoNFe(r, false);
  EXPECT_TRUE(gestor.Lotes().empty());
  s.atualizarSituacaoNFe(r, true);
  EXPECT_EQ(Situacao(4401), "A") << s.RichProgresso->PlainText();
  ASSERT_EQ(gestor.Lotes().size(), 1u);
  const std::string lote = gestor.Lotes().begin()->second;
  EXPECT_EQ(lote.rfind("NumLote=" + gestor.Lotes().begin()->first + "\r\nFormato=tx2\r\n", 0), 0u);
  EXPECT_NE(lote.find("\r\nignorarmodo=true"), std::string::npos);
  for (const auto& [chave, n] : gestor.AutorizacoesPorChave()) EXPECT_EQ(n, 1) << chave;
  ConfereRequisicoes();
}

}  // namespace
