// The native e-document manager's frame: ini files and printers, the entry points on the demo
// database, the mode list of an NFC-e, the log and the controller's choice of this screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/native/GeradorTx2NFe.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/SeedCertificados.h"
#include "erpdb/SeedNotas.h"
#include "erpdb/SeedOrdemCompra.h"
#include "erpdb/SeedViagens.h"
#include "frame/U_Erro.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "tests/edoc/NFeNula.h"
#include "tests/edoc/native/LogTela.h"
#include "peers/PdfSimples.h"
#include "tests/support/Command.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/forms/BaseForms.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

bool AbriuTela(const ui::ScriptedUiDriver& u) {
  for (const auto& s : u.Shown())
    if (s.Kind == "tela") return true;
  return false;
}

// A fiscal component that only answers its environment and mode.
template <class I>
class Componente : public I {
 public:
  int ambiente = 1, modo = 0;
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
  rtl::TDateTime GetVencimentoCertificado() override { return U_KORDA::DataHoraServidor() + 365; }
};

class NFe : public testes::NFeNula<Componente<Edoc::IvizNFe>> {};

class CTe : public Componente<Edoc::IvizCTe> {
 public:
  void ExportarDACTEParaPDF(const std::string&, const std::string&, int, const std::string&) override {}
};

class MDFe : public Componente<Edoc::IvizMDFe> {};

class NFCe : public Componente<Edoc::IvizNFCe> {
 public:
  std::string GetDiretorioTemplates() override { return "Templates/"; }
  void ExportarDanfce(const std::string&, const std::string&, const std::string&, int, const std::string&) override {}
};

// The screen's world: the demo database, a scripted user, the host's folder and the temporary
// folder in a test folder, and the installed printers the test chooses.
struct Gerenciador : ::testing::Test {
  BaseTelas telas;
  TempDir pasta;
  std::string tmpAnterior;
  std::vector<std::string> impressoras;

  Gerenciador() {
    // The demo invoices, and the billed load manifest 1501 with its CT-e trip.
    erpdb::SeedNotas(telas.Db().Db());
    erpdb::SeedCertificados(telas.Db().Db());
    erpdb::SeedViagens(telas.Db().Db());
    U_ControleEdoc::DefinirDiretorioConfiguracao(pasta.Path());
    const char* t = std::getenv("TMPDIR");
    tmpAnterior = t ? t : "";
    setenv("TMPDIR", pasta.Path().c_str(), 1);
    U_eDoc_Nativo::DefinirListaImpressoras([this] { return impressoras; });
  }
  ~Gerenciador() override {
    U_eDoc_Nativo::DefinirListaImpressoras({});
    U_ControleEdoc::DefinirDiretorioConfiguracao("");
    if (tmpAnterior.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", tmpAnterior.c_str(), 1);
  }

  // A new screen with an NF-e component (environment and mode as given); the application frees it.
  TF_eDoc_Nativo* Tela(int ambiente = 1, int modo = 0) {
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    auto nfe = std::make_unique<NFe>();
    nfe->ambiente = ambiente;
    nfe->modo = modo;
    f->DefinirComponentes(std::move(nfe), nullptr, nullptr);
    return f;
  }
};

TEST_F(Gerenciador, IniFilesGetTheirDefaultsAndThePrinterComesBack) {
  struct Caso {
    std::string nfeConfig;  // "" = no file
    std::vector<std::string> impressoras;
    std::string edoc;  // eDOC.ini
    int intervalo, tentativas;
    std::vector<std::string> itens;
    int selecionado;
  } casos[] = {
      // No file: both keys are written with their defaults; no printer, no empty item.
      {"", {}, "", 5000, 2, {}, -1},
      // A file without section NFe; the saved printer is selected among the installed ones.
      {"[MAIL]\nServidor=smtp\n",
       {"Expedição", "Fiscal"},
       "[NFe]\nPrinter=Fiscal\n",
       5000,
       2,
       {"Expedição", "Fiscal", ""},
       1},
      // The keys the file has are kept; a saved printer no longer installed selects nothing.
      {"[NFe]\nIntervaloConsulta=1500\n", {"Expedição"}, "[NFe]\nPrinter=Antiga\n", 1500, 2, {"Expedição", ""}, -1},
  };
  for (const Caso& c : casos) {
    std::remove((pasta.Path() + "nfeConfig.ini").c_str());
    // The printer's file lives in the user's own temporary folder.
    const std::string edoc = Edoc::GetNomeDiretorioTemp() + "eDOC.ini";
    std::remove(edoc.c_str());
    if (!c.nfeConfig.empty()) pasta.Write("nfeConfig.ini", c.nfeConfig);
    if (!c.edoc.empty()) std::ofstream(edoc, std::ios::binary) << c.edoc;
    impressoras = c.impressoras;
    TF_eDoc_Nativo* f = Tela();
    EXPECT_EQ(f->FIntervaloConsultaSefaz, c.intervalo);
    EXPECT_EQ(f->FNumeroTentativas, c.tentativas);
    std::string ini = pasta.Read("nfeConfig.ini");
    EXPECT_NE(ini.find("NumeroTentativas=2"), std::string::npos) << ini;
    EXPECT_NE(ini.find("IntervaloConsulta=" + std::to_string(c.intervalo)), std::string::npos) << ini;
    std::vector<std::string> itens;
    for (int i = 0; i < f->cmbImpressoras->Items.Count(); ++i) itens.push_back(f->cmbImpressoras->Items.Strings(i));
    EXPECT_EQ(itens, c.itens);
    EXPECT_EQ(f->cmbImpressoras->ItemIndex(), c.selecionado);
    EXPECT_FALSE(f->TabSheetDFe->TabVisible);
    f->Free();
  }
}

TEST_F(Gerenciador, ChoosingAPrinterKeepsItInEdocIni) {
  impressoras = {"Expedição", "Fiscal"};
  TF_eDoc_Nativo* f = Tela();
  f->cmbImpressoras->SetItemIndex(1);
  f->cmbImpressoras->OnSelect(f->cmbImpressoras);
  EXPECT_EQ(f->FNomeImpressora, "Fiscal");
  EXPECT_NE(rtl::LoadFileBytes(Edoc::GetNomeDiretorioTemp() + "eDOC.ini").find("Printer=Fiscal"), std::string::npos);
  f->Free();
}

TEST_F(Gerenciador, NFeTabShowsStateModeAndEnvironment) {
  // Demo invoice 1012 (NF-e 512, authorised, model 55) of a company that issues NF-e.
  telas.Db().Exec({"UPDATE KORDA_VEN.PARAMETROS SET UTILIZA_NFE = 1 WHERE CODIGO_EMPRESA = 1"});
  auto& u = telas.Usuario(
      "expect-form F_eDoc_Nativo\n"
      "expect-value DBText1 512\n"
      "expect-value DBText9 Emitida\n"
      "expect-value DBText10 Normal\n"
      "expect-value lblAmbiente Homologação\n"
      "close\n");
  TF_eDoc_Nativo* f = Tela();
  Edoc::TNFe r = f->gerenciarNFe(512);
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  EXPECT_EQ(r.id_nota, 512);
  EXPECT_EQ(r.situacao, "A");
  EXPECT_EQ(r.descricao_situacao, "Emitida");
  EXPECT_TRUE(f->TabSheetNFe->TabVisible);
  EXPECT_FALSE(f->TabSheetRomaneio->TabVisible);
  // The demo company is in MS: its contingency service is SVC-RS.
  EXPECT_EQ(f->comboModo->Items.Count(), 3);
  EXPECT_EQ(f->comboModo->Text(), "Normal");
  EXPECT_FALSE(f->GroupBoxMotivoContingencia->Visible);
  EXPECT_FALSE(f->GroupBoxCancelamento->Visible);
  EXPECT_EQ(f->Height, 605);
  // Selecting on the NF-e tab puts the invoice under IN-list key 1.
  db::TQuery* sel = f->selecionarNFe();
  ASSERT_FALSE(sel->IsEmpty());
  EXPECT_EQ(sel->FieldByName("ID_NOTA_FISCAL")->AsInteger(), 512);
  // The access key's pop-up menu copies the key.
  ASSERT_EQ(f->DBText4->PopupMenu, f->ppChaveAcesso);
  U_Erro::CopiaParaAreaTransferencia("");
  f->CopiarChaveAcesso1->Click();
  EXPECT_EQ(U_Erro::TextoAreaTransferencia(), f->Q_NFe.FieldByName("CHAVE_ACESSO")->AsString());
  EXPECT_EQ(U_Erro::TextoAreaTransferencia().size(), 44u);
  ui::Application()->ProcessMessages();
}

// A document in typing is shown by the description of its state, as the others are (the letter
// "D" had no description and the tab and lists showed the bare letter).
TEST_F(Gerenciador, TypingInvoiceShowsItsStateDescription) {
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 512"});
  auto& u = telas.Usuario("expect-form F_eDoc_Nativo\nexpect-value DBText9 \"Em Digitação\"\nclose\n");
  Edoc::TNFe r = Tela()->gerenciarNFe(512);
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  EXPECT_EQ(r.situacao, "D");
  EXPECT_EQ(r.descricao_situacao, "Em Digitação");
  ui::Application()->ProcessMessages();
}

TEST_F(Gerenciador, ProductionAndContingencyModeOfTheComponent) {
  telas.Usuario("expect-value lblAmbiente Produção\n");
  TF_eDoc_Nativo* f = Tela(0, 3);
  f->gerenciarNFe(512);
  EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible);
  // Company 1 does not issue NF-e: the printing panel in place of the operations.
  EXPECT_FALSE(f->Panel1->Visible);
  EXPECT_TRUE(f->Pnl_Impressao->Visible);
  EXPECT_FALSE(f->BtnCancelaFormulario->Enabled);
  ui::Application()->ProcessMessages();
}

TEST_F(Gerenciador, Model65OffersOnlyNormal) {
  telas.Db().Exec(
      {"INSERT INTO KORDA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES "
       "(65, '65', 'NFC-e')",
       "UPDATE KORDA_NFE.NOTA_FISCAL SET ID_MODELO_DOCUMENTO_EFD = 65 WHERE ID_NOTA_FISCAL = 512"});
  telas.Usuario("expect-value lblAmbiente Produção\n");
  TF_eDoc_Nativo* f = Tela(1, 3);
  int empresa = -1;
  f->CriarComponenteNFCe = [&](int e) {
    empresa = e;
    auto c = std::make_unique<NFCe>();
    c->ambiente = 0;
    return c;
  };
  f->gerenciarNFe(512);
  EXPECT_TRUE(f->FIs_NFCe);
  EXPECT_EQ(empresa, 1);
  ASSERT_EQ(f->comboModo->Items.Count(), 1);
  EXPECT_EQ(f->comboModo->Items.Strings(0), "Normal");
  EXPECT_FALSE(f->GroupBoxMotivoContingencia->Visible);
  ui::Application()->ProcessMessages();
}

// The NF-e tab manages what the NF-e view marks to be shown, whether or not the invoice has a
// document model row yet (before, an invoice without one, as most invoices of the list are, gave
// "nothing to manage"); an invoice whose NF-e header hides it is not managed.
TEST_F(Gerenciador, NFeTabFollowsTheViewsShowFlagNotTheModelRow) {
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET ID_MODELO_DOCUMENTO_EFD = NULL WHERE ID_NOTA_FISCAL = 512"});
  auto& u = telas.Usuario("expect-form F_eDoc_Nativo\nexpect-value DBText1 512\nclose\n");
  EXPECT_EQ(Tela()->gerenciarNFe(512).id_nota, 512);
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  ui::Application()->ProcessMessages();

  telas.Db().Exec({"DELETE FROM KORDA_NFE.NOTA_FISCAL_NFE WHERE ID_NOTA_FISCAL = 512",
                   "INSERT INTO KORDA_NFE.NOTA_FISCAL_NFE (ID_NOTA_FISCAL, VISUALIZAR) VALUES (512, 0)"});
  auto& v = telas.Usuario(std::string("expect-message \"") + U_eDoc_Nativo::kSemDocumentoNFe + "\"\nanswer OK\n");
  EXPECT_EQ(Tela()->gerenciarNFe(512).id_nota, 0);
  EXPECT_TRUE(v.Finished()) << v.TranscriptText();
  EXPECT_FALSE(AbriuTela(v));
  ui::Application()->ProcessMessages();
}

TEST_F(Gerenciador, UnknownInvoiceWarnsAndReturnsAnEmptyRecord) {
  auto& u = telas.Usuario(std::string("expect-message \"") + U_eDoc_Nativo::kSemDocumentoNFe + "\"\nanswer OK\n");
  TF_eDoc_Nativo* f = Tela();
  Edoc::TNFe r = f->gerenciarNFe(987654);
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  EXPECT_EQ(r.id_nota, 0);
  EXPECT_TRUE(r.situacao.empty());
  EXPECT_TRUE(r.descricao_situacao.empty());
  EXPECT_FALSE(r.NFe);
  EXPECT_FALSE(AbriuTela(u)) << u.TranscriptText();
  ui::Application()->ProcessMessages();
}

// The cattle purchase order's tab lists the documents of the order's settlements: of the closed
// settlement every document, of the open one only the authorised, cancelled or denied; no note of
// another note type. Entries first, then outputs, each by id; what is still to send is ticked, and
// the ticked rows are what the operations get. An order without documents is warned about.
TEST_F(Gerenciador, CattlePurchaseOrderTabListsTheSettlementsDocuments) {
  erpdb::SeedOrdemCompra(telas.Db().Db());
  auto& u = telas.Usuario(
      "expect-form F_eDoc_Nativo\n"
      "expect-rows DBTVOrdemCompra 6\n"
      "untick DBTVOrdemCompra 2\n"
      "tick DBTVOrdemCompra 5\n"
      "close\n");
  TF_eDoc_Nativo* f = Tela();
  std::string selecionadas;
  f->OnClose = [f, &selecionadas](ui::TComponent*, ui::TCloseAction& a) {
    db::TQuery* sel = f->selecionarNFe();
    for (sel->First(); !sel->Eof(); sel->Next())
      selecionadas += (selecionadas.empty() ? "" : " ") + sel->FieldByName("ID_NOTA_FISCAL")->AsString();
    a = ui::TCloseAction::caHide;
  };
  f->gerenciarOrdemCompra(6101);
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  std::string lista;
  for (f->Q_OrdemCompra.First(); !f->Q_OrdemCompra.Eof(); f->Q_OrdemCompra.Next())
    lista += f->Q_OrdemCompra.FieldByName("TIPO")->AsString() + f->Q_OrdemCompra.FieldByName("NUMERO_DOCUMENTO")->AsString() +
             " ";
  EXPECT_EQ(lista, "E9101 E9102 E9104 E9105 E9106 S9103 ");
  EXPECT_EQ(selecionadas, "6121 6126");
  EXPECT_TRUE(f->TabSheetOrdemCompra->TabVisible);
  EXPECT_FALSE(f->TabSheetNFe->TabVisible);
  EXPECT_FALSE(f->DBTVOrdemCompraIdNotaFiscal->Visible);
  EXPECT_EQ(f->gridAtiva(), f->DBTVOrdemCompra);
  EXPECT_EQ(f->retornarListaAtiva(), &f->Q_OrdemCompra);
  EXPECT_FALSE(f->V_ExistGuiaRecolhimento);
  f->Free();

  auto& vazio =
      telas.Usuario(std::string("expect-message \"") + U_eDoc_Nativo::kSemDocumentoProprio + "\"\nanswer OK\n");
  Tela()->gerenciarOrdemCompra(6199);
  EXPECT_TRUE(vazio.Finished()) << vazio.TranscriptText();
  EXPECT_FALSE(AbriuTela(vazio));
  ui::Application()->ProcessMessages();
}

// The cancellation of a cattle purchase order's notes is refused while a slaughter batch of the
// order lies in a closed SIGSIF apuration, or while the order has ICMS collection guides the
// company informs (also from the NF-e tab of one of its entry notes); otherwise it asks to go on.
TEST_F(Gerenciador, CattlePurchaseCancellationChecksTheSlaughterMapAndTheGuides) {
  const std::string sigsif =
      "Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso seja "
      "necessário reabra a apuração.!";
  const std::string guia =
      "Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
      "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir com o "
      "cancelamento.";
  const std::string pergunta = "Deseja realmente Cancelar esta(s) NFe(s)?";
  const std::string lote =
      "INSERT INTO KORDA_PEC.ACERTO_LOTE (ID_ACERTO_LOTE, ID_ACERTO, ID_LOTE_ABATE) VALUES (6151, 6111, 6152);"
      "INSERT INTO KORDA_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA) VALUES (6152, 1, TO_DATE('2026-12-01', 'YYYY-MM-DD'));"
      "INSERT INTO KORDA_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE_LOTE, ID_SIGSIF_APURACAO_ABATE, "
      "ID_LOTE_ABATE) VALUES (6153, 6154, 6152);";
  struct Caso {
    const char* nome;
    std::string sql;  // statements separated by ";"
    bool nfe;         // through the NF-e tab of entry note 6126, else the order's tab
    std::string mensagem;
  };
  const Caso casos[] = {
      {"guias", "", false, guia},
      {"apuração fechada",
       lote + "INSERT INTO KORDA_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, FECHAMENTO_DATA, "
              "SITUACAO) VALUES (6154, TO_DATE('2026-12-01', 'YYYY-MM-DD'), TO_DATE('2026-12-02', 'YYYY-MM-DD'), 'F')",
       false, sigsif},
      {"apuração reaberta",
       lote + "INSERT INTO KORDA_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, FECHAMENTO_DATA, "
              "SITUACAO) VALUES (6154, TO_DATE('2026-12-01', 'YYYY-MM-DD'), TO_DATE('2026-12-02', 'YYYY-MM-DD'), 'A');"
              "UPDATE KORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO SET INFORMAR_GUIA_RECOLHIMENTO = 0",
       false, pergunta},
      {"apuração de outro dia",
       lote + "INSERT INTO KORDA_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, FECHAMENTO_DATA, "
              "SITUACAO) VALUES (6154, TO_DATE('2026-12-03', 'YYYY-MM-DD'), TO_DATE('2026-12-04', 'YYYY-MM-DD'), 'F');"
              "DELETE FROM KORDA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS",
       false, pergunta},
      {"aba NF-e com guias", "", true, guia},
      {"aba NF-e, empresa sem guias", "UPDATE KORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO SET INFORMAR_GUIA_RECOLHIMENTO = NULL",
       true, pergunta},
  };
  // The company issues NF-e: the NF-e tab offers the operations.
  telas.Db().Exec({"UPDATE KORDA_VEN.PARAMETROS SET UTILIZA_NFE = 1 WHERE CODIGO_EMPRESA = 1"});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    telas.Db().Exec({"DELETE FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL BETWEEN 6100 AND 6199"});
    for (const char* t : {"KORDA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA", "KORDA_MAT.NOTA_SAIDA WHERE "
                          "SEQUENCIAL_NOTA_SAIDA", "KORDA_VEN.ENTIDADE WHERE ID_ENTIDADE", "KORDA_PEC.ORDEM_COMPRA_GADO "
                          "WHERE ID_ORDEM_COMPRA_GADO", "KORDA_PEC.ACERTO WHERE ID_ACERTO"})
      telas.Db().Exec({std::string("DELETE FROM ") + t + " BETWEEN 6100 AND 6199"});
    telas.Db().Exec({"DELETE FROM KORDA_PEC.ACERTO_NOTA_FISCAL", "DELETE FROM KORDA_PEC.ACERTO_NOTA_COMPLEMENTAR",
                     "DELETE FROM KORDA_PEC.ACERTO_NOTA_DEVOLUCAO", "DELETE FROM KORDA_PEC.ACERTO_NOTA_CANCELADA",
                     "DELETE FROM KORDA_PEC.ACERTO_NOTAS_ESTORNADAS", "DELETE FROM KORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO",
                     "DELETE FROM KORDA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS", "DELETE FROM KORDA_PEC.ACERTO_LOTE",
                     "DELETE FROM KORDA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 6152",
                     "DELETE FROM KORDA_PCP.SIGSIF_APURACAO_ABATE", "DELETE FROM KORDA_PCP.SIGSIF_APURACAO_ABATE_LOTE"});
    erpdb::SeedOrdemCompra(telas.Db().Db());
    for (std::size_t a = 0, b; a < c.sql.size(); a = b + 1) {
      b = c.sql.find(';', a);
      if (b == std::string::npos) b = c.sql.size();
      if (b > a) telas.Db().Exec({c.sql.substr(a, b - a)});
    }
    // Only the authorised entry note 6126 (the fifth row of the order's list) is ticked.
    const std::string marcar = c.nfe ? "" : "untick DBTVOrdemCompra 1\nuntick DBTVOrdemCompra 2\ntick DBTVOrdemCompra 5\n";
    auto& u = telas.Usuario("expect-form F_eDoc_Nativo\n" + marcar + "click btnCancela\nexpect-message \"" +
                            c.mensagem + "\"\n" + (c.mensagem == pergunta ? "answer No\n" : "answer OK\n") + "close\n");
    TF_eDoc_Nativo* f = Tela();
    if (c.nfe) f->gerenciarNFe(6126);
    else f->gerenciarOrdemCompra(6101);
    EXPECT_TRUE(u.Finished()) << u.TranscriptText();
    // Both flags are the screen's for the time it is shown.
    EXPECT_FALSE(f->V_ExistGuiaRecolhimento);
    EXPECT_FALSE(f->V_ValidaSigSifApuracaoFechamentoAbate);
    ui::Application()->ProcessMessages();
  }
}

TEST_F(Gerenciador, LoadManifestTabAndItsTrip) {
  // An empty list returns at once, shows nothing and still clears key 14.
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(424242));
  auto& vazio = telas.Usuario("");
  Tela()->gerenciarRomaneio();
  EXPECT_TRUE(vazio.Messages().empty());
  EXPECT_FALSE(AbriuTela(vazio)) << vazio.TranscriptText();
  EXPECT_EQ(telas.Db().Scalar("SELECT COUNT(*) FROM KORDA.CLAUSULA_IN WHERE CHAVE = 14").AsInteger(), 0);
  ui::Application()->ProcessMessages();

  // Manifest 1501: its two invoices; the first is covered by a CT-e, so the trip tab shows too.
  U_KORDA::InsereClausulaIn(14, rtl::Variant(1501));
  auto& u = telas.Usuario(
      "expect-form F_eDoc_Nativo\n"
      "expect-rows cxGridDBTRomaneio 2\n"
      "select PageControl1 TabSheetViagem\n"
      "expect-rows cxGridDBTViagem 1\n"
      "close\n");
  TF_eDoc_Nativo* f = Tela();
  f->gerenciarRomaneio();
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  EXPECT_TRUE(f->TabSheetViagem->TabVisible);
  EXPECT_FALSE(f->TabSheetMDFe->TabVisible);
  EXPECT_EQ(f->v_sequencial_romaneio_viagem, 1501);
  EXPECT_EQ(f->LblDanfeDacte->Caption, "DACTE");
  EXPECT_EQ(telas.Db().Scalar("SELECT COUNT(*) FROM KORDA.CLAUSULA_IN WHERE CHAVE = 14").AsInteger(), 0);
  ui::Application()->ProcessMessages();
}

// The manifest list's counts: the invoice paid by duplicates, the bank of its first receivable (else
// of its order's), the manifest's distribution, orders whose client sells as its own representative,
// finished redeliveries (one not finished does not count), acquirer sales notes and the orders whose
// category asks for the acquirer's key.
TEST_F(Gerenciador, LoadManifestListCounts) {
  telas.Db().Exec({
      "INSERT INTO KORDA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (4451, 'CARTEIRA', 'CA')",
      "UPDATE KORDA_MAT.NOTA_SAIDA SET ID_ESPECIE_COBRANCA = 4451 WHERE SEQUENCIAL_NOTA_SAIDA = 9521",
      "UPDATE KORDA_FIN.CLIENTE SET ID_ENTIDADE = 9301 WHERE CODIGO_CLIENTE = 9301",
      "INSERT INTO KORDA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, ID_ENTIDADE) VALUES (4452, 9301)",
      "INSERT INTO KORDA_VEN.TIPO_COMISSAO (SEQUENCIAL_TIPO_COMISSAO, DESCRICAO, COMPOSICAO) VALUES (1, 'PROPRIA', 'R')",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, EXIGIR_CHAVE_ADIQUIRENTE_ROMAN) "
      "VALUES (4453, 'VENDA A ORDEM', 1)",
      "UPDATE KORDA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = 4452, SEQUENCIAL_TIPO_COMISSAO = 1, "
      "SEQUENCIAL_CATEGORIA_PEDIDO = 4453 WHERE SEQUENCIAL_PEDIDO = 95021",
      "INSERT INTO KORDA_VEN.CONTROLE_PEDIDO_ENTREGAS (ID_CONTROLE_PEDIDO_ENTREGAS, SEQUENCIAL_PEDIDO, "
      "SEQUENCIAL_ROMANEIO, SITUACAO) VALUES (1, 95022, 1501, 'F')",
      "INSERT INTO KORDA_VEN.CONTROLE_PEDIDO_ENTREGAS (ID_CONTROLE_PEDIDO_ENTREGAS, SEQUENCIAL_PEDIDO, "
      "SEQUENCIAL_ROMANEIO, SITUACAO) VALUES (2, 95021, 1501, 'A')",
      "INSERT INTO KORDA_VEN.NOTA_VENDA_ADQUIRENTE (ID_NOTA_VENDA_ADQUIRENTE, SEQUENCIAL_PEDIDO) VALUES (1, 95021)",
      // The first receivable of note 521 is at one bank, a later one at another; note 522 has none
      // of its own and takes its order's.
      "UPDATE KORDA_VEN.ROMANEIO SET DISTRIBUIR = 'C' WHERE SEQUENCIAL_ROMANEIO = 1501",
      "INSERT INTO KORDA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (4454, 'BANCO DO PANTANAL')",
      "INSERT INTO KORDA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (4455, 'BANCO DO CERRADO')",
      "INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO) VALUES (4454, 4454)",
      "INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO) VALUES (4455, 4455)",
      "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA) VALUES (4454, 4454)",
      "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA) VALUES (4455, 4455)",
      "INSERT INTO KORDA_FIN.TITULO_RECEBER_COBRANCA (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, "
      "CODIGO_CLIENTE) VALUES (445401, 4454, 9301)",
      "INSERT INTO KORDA_FIN.TITULO_RECEBER_COBRANCA (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, "
      "CODIGO_CLIENTE) VALUES (445402, 4455, 9301)",
      "INSERT INTO KORDA_FIN.TITULO_RECEBER_COBRANCA (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, "
      "CODIGO_CLIENTE) VALUES (445403, 4455, 9301)",
      "INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, "
      "SEQUENCIAL_NOTA_SAIDA) VALUES (445402, 95021, 9521)",
      "INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, "
      "SEQUENCIAL_NOTA_SAIDA) VALUES (445401, 95021, 9521)",
      "INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES "
      "(445403, 95022)",
  });
  U_KORDA::InsereClausulaIn(14, rtl::Variant(1501));
  auto& u = telas.Usuario("expect-form F_eDoc_Nativo\nclose\n");
  TF_eDoc_Nativo* f = Tela();
  f->gerenciarRomaneio();
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  db::TQuery& q = f->Q_Romaneio;
  ASSERT_TRUE(q.Active());
  const char* colunas[] = {"NOTA_SAIDA", "ESPECIE_COBRANCA", "DUPLICATA", "MARCHANT", "REENTREGA", "QTDE_REENTREGA",
                           "NOTA_REMESSA_REFERENCIADA", "EXIGIR_CHAVE_ADIQUIRENTE_ROMAN", "DISTRIBUIR", "BANCO"};
  std::vector<std::string> linhas;
  for (q.First(); !q.Eof(); q.Next()) {
    std::string l;
    for (const char* c : colunas) l += (l.empty() ? "" : "|") + q.FieldByName(c)->AsString();
    linhas.push_back(l);
  }
  EXPECT_EQ(linhas, (std::vector<std::string>{"521|CARTEIRA|S|1|Não|1|1|1|C|BANCO DO PANTANAL",
                                               "522||N|1|Sim|1|1|1|C|BANCO DO CERRADO"}));
  ui::Application()->ProcessMessages();
}

TEST_F(Gerenciador, LogColoursAndTheStatusTimer) {
  TF_eDoc_Nativo* f = Tela();
  f->exibirLog("Gerando TX2", ui::clBlack);
  f->exibirLog("NFe autorizada", ui::clGreen);
  f->exibirLog("Rejeição", ui::clRed);
  const auto& l = f->RichProgresso->Lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_FALSE(l[0].Bold);
  EXPECT_EQ(l[1].Color, ui::clGreen);
  EXPECT_TRUE(l[1].Bold);
  EXPECT_EQ(l[2].Color, ui::clRed);
  EXPECT_TRUE(l[2].Bold);
  // A status query waits for the timer before it may run again.
  f->btnAtualizaStatus->Enabled = false;
  f->TimerAtualizaStatus->Fire();
  EXPECT_TRUE(f->btnAtualizaStatus->Enabled);
  EXPECT_FALSE(f->TimerAtualizaStatus->Enabled);
  EXPECT_EQ(f->TimerAtualizaStatus->Interval, 180000);
  EXPECT_EQ(f->TimerStandBy->Interval, 60000);
  f->Free();
}

TEST_F(Gerenciador, TheTx2GoesThroughTheBoundBuilder) {
  TF_eDoc_Nativo* f = Tela();
  Edoc::TNFe nfe;
  nfe.id_nota = 512;
  // Without a bound builder the screen reads the invoice from the database, which refuses this one
  // (it has no access key).
  U_eDoc_Nativo::RegistrarGeradorTx2NFe({});
  EXPECT_THROW(f->gerarTx2NFe(nfe), std::exception);
  nfe = Edoc::TNFe{};
  nfe.id_nota = 512;
  // A builder that leaves the text empty did not build it.
  U_eDoc_Nativo::RegistrarGeradorTx2NFe([](Edoc::TNFe&) {});
  EXPECT_THROW(f->gerarTx2NFe(nfe), rtl::Exception);
  U_eDoc_Nativo::RegistrarGeradorTx2NFe([](Edoc::TNFe& n) {
    n.NFe = std::make_shared<rtl::TStringList>();
    n.NFe->Add("INCLUIR");
    n.chave_acesso = "chave " + std::to_string(n.id_nota);
  });
  f->gerarTx2NFe(nfe);
  EXPECT_EQ(nfe.NFe->Count(), 1u);
  EXPECT_EQ(nfe.chave_acesso, "chave 512");
  U_eDoc_Nativo::RegistrarGeradorTx2NFe({});
  f->Free();
}

TEST_F(Gerenciador, UserPreferencesRowIsCreatedForTheEmployee) {
  telas.Db().Exec({"UPDATE KORDA_RH.FUNCIONARIO SET ID_ENTIDADE = 77 WHERE USERNAME = 'DEMO'"});
  telas.Usuario("");
  TF_eDoc_Nativo* f = Tela();
  f->carregarPreferenciasUsuario();
  db::TQuery& q = f->Q_UsuarioPreferencias;
  q.FieldByName("IMPRESSORA")->SetAsString("Fiscal");
  q.Post();
  EXPECT_EQ(
      rtl::VarToStr(telas.Db().Scalar("SELECT IMPRESSORA FROM KORDA.USUARIO_PREFERENCIAS WHERE ID_ENTIDADE = 77")),
      "Fiscal");
  f->Free();
}

// The TX2's printer is the user's preferred printer when the preference says the documents print
// through the e-document printing (1); nothing otherwise. The screen's local printer box (eDOC.ini)
// is not the TX2's (before, every invoice named it, preference or not).
TEST_F(Gerenciador, TheTx2PrinterIsTheUsersPreference) {
  telas.Db().Exec({"UPDATE KORDA_RH.FUNCIONARIO SET ID_ENTIDADE = 77 WHERE USERNAME = 'DEMO'"});
  impressoras = {"Expedição", "Fiscal"};
  struct Caso {
    const char* preferencia;  // the row's UTILIZA_IMPRESSAO_EDOC, nullptr: no row
    const char* linha;
  };
  for (const Caso& c : {Caso{nullptr, ""}, Caso{"0", ""}, Caso{"NULL", ""}, Caso{"1", "Fiscal"}, Caso{"2", ""}}) {
    SCOPED_TRACE(c.preferencia ? c.preferencia : "sem linha");
    telas.Db().Exec({"DELETE FROM KORDA.USUARIO_PREFERENCIAS"});
    if (c.preferencia)
      telas.Db().Exec({std::string("INSERT INTO KORDA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, ID_ENTIDADE, "
                                   "UTILIZA_IMPRESSAO_EDOC, IMPRESSORA) VALUES (7701, 77, ") +
                       c.preferencia + ", 'Fiscal')"});
    telas.Usuario("");
    TF_eDoc_Nativo* f = Tela();
    f->cmbImpressoras->SetItemIndex(0);
    f->cmbImpressoras->OnSelect(f->cmbImpressoras);
    f->carregarPreferenciasUsuario();
    EXPECT_EQ(f->impressoraTx2(), c.linha);
    f->Free();
  }
}

// The MDF-e tab of a load manifest or trip (before, never shown): the closed MDF-e of the manifest
// (its master when it has one) with those of the trip; hidden when neither has any.
TEST_F(Gerenciador, MDFeTabOfALoadManifestOrTrip) {
  telas.Db().Exec(
      {"INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (8801, 1)",
       "INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (8802, 1, "
       "8801)",
       "INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO, "
       "SEQUENCIAL_ROMANEIO, SITUACAO_FECHAMENTO) VALUES (8811, 1, 11, 'D', 1, 8801, 'F')",
       "INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO, "
       "SEQUENCIAL_ROMANEIO, SITUACAO_FECHAMENTO) VALUES (8812, 1, 12, 'D', 1, 8801, NULL)",
       "INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO, "
       "ID_CTE_VIAGEM) VALUES (8813, 1, 13, 'A', 1, 8890)"});
  struct Caso {
    int romaneio, viagem;
    const char* mdfe;  // the MDF-e listed, empty: the tab hidden
  };
  for (const Caso& c : {Caso{8802, 0, "11"}, Caso{8801, 8890, "11 13"}, Caso{0, 8890, "13"}, Caso{0, 8891, ""}}) {
    SCOPED_TRACE(std::to_string(c.romaneio) + " " + std::to_string(c.viagem));
    telas.Usuario("");
    TF_eDoc_Nativo* f = Tela();
    f->verificarMDFeRomaneioViagem(c.romaneio, c.viagem);
    std::string lista;
    if (f->Q_MDFe.Active())
      for (f->Q_MDFe.First(); !f->Q_MDFe.Eof(); f->Q_MDFe.Next())
        lista += (lista.empty() ? "" : " ") + f->Q_MDFe.FieldByName("NUMERO_MDFE")->AsString();
    EXPECT_EQ(f->TabSheetMDFe->TabVisible, std::string(c.mdfe) != "");
    if (f->TabSheetMDFe->TabVisible) {
      EXPECT_EQ(lista, c.mdfe);
    }
    f->Free();
  }
}

// Each page change of a load manifest's screen gives the mode box the list of the page's documents
// with its first item, and the motive box of that page's component: the MDF-e page (before, it kept
// the list of the page left behind, whose second item the MDF-e operations read as their
// contingency) reopens its list, reloads the parameters and the motives, and its "Contingência" is
// the MDF-e component's.
TEST_F(Gerenciador, EachPageChangeLoadsItsDocumentsModes) {
  telas.Db().Exec(
      {"UPDATE KORDA_VEN.PARAMETROS SET UTILIZA_NFE = 1 WHERE CODIGO_EMPRESA = 5",
       "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_MOTIVOS_CONTINGENCIA) VALUES (5, 'N', "
       "'SEFAZ FORA DO AR;QUEDA DE LINK')",
       "INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO, "
       "SEQUENCIAL_ROMANEIO, SITUACAO_FECHAMENTO) VALUES (8821, 5, 21, 'D', 1, 1501, 'F')"});
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(1501));
  // Manifest 1501 (company 5, GO): its trip's CT-e and its MDF-e give the two other pages. The user
  // visits the MDF-e page, turns the MDF-e to contingency with a motive, then the trip page and
  // the manifest's own page.
  auto& u = telas.Usuario(
      "expect-form F_eDoc_Nativo\n"
      "select PageControl1 TabSheetMDFe\n"
      "expect-rows cxGridDBTMDFe 2\n"
      "select comboModo \"Contingência\"\n"
      "expect-message \"Deseja realmente mudar o Modo de Transmissão?\"\n"
      "answer Sim\n"
      "expect-message \"Modo de Emissão alterado com sucesso para Contingência CONTINGENCIA\rInforme o Motivo da "
      "Contingência.\"\n"
      "answer OK\n"
      "select ComboBoxMotivoContingencia \"QUEDA DE LINK\"\n"
      "select PageControl1 TabSheetViagem\n"
      "select PageControl1 TabSheetRomaneio\n"
      "close\n");
  auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
  auto mdfe = std::make_unique<MDFe>();
  MDFe* m = mdfe.get();
  // The CT-e component is in contingency, the others in normal mode.
  auto cte = std::make_unique<CTe>();
  cte->modo = Edoc::moCTeEPEC;
  f->DefinirComponentes(std::make_unique<NFe>(), std::move(cte), std::move(mdfe));
  // What each page change left on the screen; another session types a second MDF-e of the manifest
  // while the screen is open, before the first visit of the MDF-e page.
  std::vector<std::string> paginas;
  auto mudou = f->PageControl1->OnChange;
  f->PageControl1->OnChange = [&](ui::TComponent* c) {
    if (f->PageControl1->ActivePage() == f->TabSheetMDFe && paginas.empty())
      telas.Db().Exec(
          {"INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO, "
           "SEQUENCIAL_ROMANEIO, SITUACAO_FECHAMENTO) VALUES (8822, 5, 22, 'D', 1, 1501, 'F')"});
    mudou(c);
    std::string itens;
    for (int i = 0; i < f->comboModo->Items.Count(); ++i) itens += (i ? "|" : "") + f->comboModo->Items.Strings(i);
    std::string motivos;
    for (int i = 0; i < f->ComboBoxMotivoContingencia->Items.Count(); ++i)
      motivos += (i ? "|" : "") + f->ComboBoxMotivoContingencia->Items.Strings(i);
    paginas.push_back(f->PageControl1->ActivePage()->Name() + ": " + itens + " [" + f->comboModo->Text() + "] " +
                      motivos + (f->GroupBoxMotivoContingencia->Visible ? " motivo visível" : "") + " " +
                      f->LblDanfeDacte->Caption);
  };
  f->gerenciarRomaneio();
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  EXPECT_EQ(
      paginas,
      (std::vector<std::string>{
          "TabSheetMDFe: Normal|Contingência [Normal] SEFAZ FORA DO AR|QUEDA DE LINK DAMDFE",
          "TabSheetViagem: Normal|FS-DA|SVC-RS|EPEC|NFF [Normal] SEFAZ FORA DO AR|QUEDA DE LINK motivo visível DACTE",
          "TabSheetRomaneio: Normal|SVC-RS|EPEC [Normal] SEFAZ FORA DO AR|QUEDA DE LINK DAMDFE"}));
  // The MDF-e's contingency went to the MDF-e component.
  EXPECT_EQ(m->modo, Edoc::moContingencia);
  ui::Application()->ProcessMessages();
}

TEST_F(Gerenciador, ControllerCreatesThisScreenUnlessMessengerIsM) {
  Edoc::RegistrarComponenteNFe([] { return std::make_unique<NFe>(); });
  pasta.Write("nfeConfig.ini", "[NFe]\nIntervaloConsulta=5000\nNumeroTentativas=2\n");
  U_eDoc_Nativo::RegistrarGerenciadorNativo();
  Edoc::IImplementsEdoc* g = U_ControleEdoc::criarGerenciadorEdoc(1);
  auto* f = dynamic_cast<TF_eDoc_Nativo*>(g);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->vizNFe(), nullptr);
  EXPECT_EQ(f->vizCTe(), nullptr);
  f->Free();
  U_ControleEdoc::RegistrarGerenciadorNativo({});
  Edoc::RegistrarComponenteNFe({});
}

TEST_F(Gerenciador, TripAndStandAloneCTeTabs) {
  // Trip 9541 carries CT-e 8801; its selection goes under IN-list key 1.
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(9541));
  auto& u = telas.Usuario(
      "expect-form F_eDoc_Nativo\n"
      "expect-rows cxGridDBTViagem 1\n"
      "close\n");
  TF_eDoc_Nativo* f = Tela();
  f->gerenciarViagem();
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  EXPECT_EQ(f->LblDanfeDacte->Caption, "DACTE");
  EXPECT_FALSE(f->btnComprovante->Visible);
  f->Q_Viagem.First();
  EXPECT_EQ(f->Q_Viagem.FieldByName("NUMERO")->AsInteger(), 8801);
  // An authorised CT-e starts unticked: ticking it selects it.
  f->Q_Viagem.Edit();
  f->Q_Viagem.FieldByName("SEL")->SetAsInteger(1);
  f->Q_Viagem.Post();
  db::TQuery* sel = f->selecionarCTe();
  ASSERT_EQ(sel->RecordCount(), 1);
  EXPECT_EQ(sel->FieldByName("ID_CTE")->AsInteger(), 9531);
  ui::Application()->ProcessMessages();

  // No stand-alone CT-e listed under key 15.
  U_KORDA::LimpaClausulaIn(15);
  auto& vazio =
      telas.Usuario(std::string("expect-message \"") + U_eDoc_Nativo::kSemDocumentoProprio + "\"\nanswer OK\n");
  Tela()->gerenciarCTe();
  EXPECT_TRUE(vazio.Finished()) << vazio.TranscriptText();
  EXPECT_FALSE(AbriuTela(vazio));
  ui::Application()->ProcessMessages();
}

// Every list text runs on the database as it stands.
// Received documents of the entry-note screen (the distribution's XML of each key): the DFe tab with
// only print, preview and export; the XML saved under its own name in the chosen folder; the DANFE
// rendered without the issuer's logo, merged and opened; the missing XML and the name that would
// leave the folder refused; a note not imported is no received document.
TEST_F(Gerenciador, ReceivedDocumentsAreExportedAndPrintedFromTheDistributionXml) {
  const std::string chave = "50261112345678000195550010000056011000056017";
  const std::string xml = "<nfeProc versao=\"4.00\"><NFe>Recebida 5601 ção</NFe></nfeProc>";
  auto entrada = [](int id, int importada, const std::string& chaveNota) {
    return "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, ID_NOTA_FISCAL, CODIGO_EMPRESA, "
           "IMPORTADA, ESPECIE, SITUACAO, CHAVE_ACESSO, CODIGO_FORNECEDOR) VALUES (" +
           std::to_string(id) + ", " + std::to_string(id) + ", " + std::to_string(id) + ", 1, " +
           std::to_string(importada) + ", '" + (id == 5601 ? "nfe" : "NFE") + "', 'F', '" + chaveNota + "', 5601)";
  };
  const std::string chave5604 = "50261112345678000195550010000056041000056044";
  telas.Db().Exec(
      {"INSERT INTO KORDA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (5601, 'FRIGORIFICO FORNECEDOR')",
       entrada(5601, 1, chave), entrada(5602, 1, "50261112345678000195550010000056021000056022"),
       entrada(5603, 0, "50261112345678000195550010000056031000056033"), entrada(5604, 1, chave5604),
       "INSERT INTO KORDA_FIS.MDE_XMLNFE (ID_MDE_XMLNFE, CHAVE, ARQUIVO_ZIP_NOME, ARQUIVO_XML) VALUES (5601, '" + chave +
           "', 'NFe" + chave + "', '" + xml + "')",
       "INSERT INTO KORDA_FIS.MDE_XMLNFE (ID_MDE_XMLNFE, CHAVE, ARQUIVO_ZIP_NOME, ARQUIVO_XML) VALUES (5604, '" +
           chave5604 + "', '../fora', '<nfeProc/>')"});
  struct NFeDanfe : NFe {
    std::vector<std::string> logos, xmls;
    void SetLogotipoEmitente(const std::string& l) override { logos.push_back(l); }
    void ExportarDanfe(const std::string&, const std::string& x, bool, const std::string& arquivo, int,
                       const std::string&) override {
      xmls.push_back(x);
      rtl::SaveFileBytes(arquivo, peers::PdfUmaLinha("DANFE " + x.substr(x.find("Recebida"), 13)));
    }
  };
  auto abrir = [&](int id, const std::string& acoes, LogTela& log, NFeDanfe*& nfe, std::string& aberto) {
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    auto c = std::make_unique<NFeDanfe>();
    nfe = c.get();
    f->DefinirComponentes(std::move(c), nullptr, nullptr);
    f->fncSetIdentificador(U_eDoc_Nativo::kIdentificadorNotaEntrada);
    f->AbrirArquivo = [&aberto](const std::string& a) {
      aberto = a;
      return true;
    };
    log.Capturar(*f);
    auto& u = telas.Usuario(acoes);
    f->gerenciarNFe(id);
    EXPECT_TRUE(u.Finished()) << u.TranscriptText();
    return f;
  };
  const std::string pasta = this->pasta.Path() + "escolhida";
  std::filesystem::create_directories(pasta);
  LogTela log;
  NFeDanfe* nfe = nullptr;
  std::string aberto;
  TF_eDoc_Nativo* f = abrir(5601,
                            "expect-form F_eDoc_Nativo\n"
                            "expect-value DBTextDFe6 \"FRIGORIFICO FORNECEDOR\"\n"
                            "expect-value DBTextDFe9 Fechada\n"
                            "click btnExporta\n"
                            "choose-file " + pasta + "/outro-nome.xml\n"
                            "click btnPreview\n"
                            "close\n",
                            log, nfe, aberto);
  EXPECT_TRUE(f->TabSheetDFe->TabVisible);
  EXPECT_EQ(f->TabSheetDFe->Caption, " NFe ");
  EXPECT_FALSE(f->TabSheetNFe->TabVisible);
  EXPECT_EQ(f->LblDanfeDacte->Caption, "DANFE");
  EXPECT_FALSE(f->GroupBoxEdoc->Visible);
  for (ui::TButton* b : {f->btnEnvia, f->btnCancela, f->btnResolve, f->btnInutiliza, f->btnReenvia})
    EXPECT_FALSE(b->Visible) << b->Name();
  for (ui::TButton* b : {f->btnImprime, f->btnPreview, f->btnExporta}) EXPECT_TRUE(b->Visible) << b->Name();
  EXPECT_EQ(this->pasta.Read("escolhida/NFe" + chave + ".xml"), xml);
  EXPECT_FALSE(std::filesystem::exists(pasta + "/outro-nome.xml"));
  EXPECT_TRUE(log.Tem("Realizando download da NF-e 5601 ...", ui::clBlack)) << log.Texto();
  EXPECT_EQ(nfe->xmls, std::vector<std::string>{xml});
  EXPECT_EQ(nfe->logos, std::vector<std::string>{""});
  ASSERT_FALSE(aberto.empty());
  EXPECT_EQ(std::filesystem::path(aberto).filename().string().rfind("Danfe", 0), 0u) << aberto;
  const auto texto = test_support::RunCommand("pdftotext '" + aberto + "' - 2>&1");
  EXPECT_NE(texto.out.find("DANFE Recebida 5601"), std::string::npos) << texto.out;
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + aberto + "' >/dev/null 2>&1").rc, 0);

  // No XML yet: the export says so in red, the preview warns; nothing is opened.
  aberto.clear();
  abrir(5602,
        "click btnExporta\n"
        "click btnImprime\n"
        "expect-message \"Nenhum Documento Selecionado para ser Impresso!\"\nanswer OK\n"
        "close\n",
        log, nfe, aberto);
  EXPECT_TRUE(aberto.empty());
  EXPECT_TRUE(nfe->xmls.empty());
  // (the preview cleared the export's line: the log holds the last operation's lines)
  EXPECT_FALSE(log.Tem("Realizando download", ui::clBlack)) << log.Texto();
  LogTela exportacao;
  {
    auto* g = abrir(5602, "click btnExporta\nclose\n", exportacao, nfe, aberto);
    (void)g;
  }
  EXPECT_TRUE(exportacao.Tem("Documento eletrônico ainda não disponibilizado pela Sefaz...", ui::clRed))
      << exportacao.Texto();
  // A stored name with a folder part is refused: nothing written beside the chosen folder.
  abrir(5604, "click btnExporta\nclose\n", exportacao, nfe, aberto);
  EXPECT_TRUE(exportacao.Tem("Nome de arquivo inválido", ui::clRed)) << exportacao.Texto();
  EXPECT_FALSE(std::filesystem::exists(this->pasta.Path() + "fora.xml"));
  // Not imported, and no own NF-e of that id: nothing to manage.
  auto& u = telas.Usuario(std::string("expect-message \"") + U_eDoc_Nativo::kSemDocumentoNFe + "\"\nanswer OK\n");
  auto* sem = Tela();
  sem->fncSetIdentificador(U_eDoc_Nativo::kIdentificadorNotaEntrada);
  sem->gerenciarNFe(5603);
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  EXPECT_FALSE(AbriuTela(u));
  ui::Application()->ProcessMessages();
}

TEST_F(Gerenciador, EveryListRunsOnTheSchema) {
  for (const auto& [nome, sql] : TF_eDoc_Nativo::SqlDosDestinados()) {
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    EXPECT_NO_THROW(q.Open()) << nome;
  }
  for (const auto& [nome, sql] : U_eDoc_Nativo::SqlDasListas()) {
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    EXPECT_NO_THROW(q.Open()) << nome;
  }
}

// The PDF of a DANFE export is named after the invoice's key as the database holds it: a key that
// is not 44 digits ("../x/nota" once wrote outside the temporary folder) is refused with its
// message, and nothing is written.
TEST_F(Gerenciador, DanfeExportNamesNoFileFromAKeyThatIsNotOne) {
  struct Exposta : TF_eDoc_Nativo {
    using TF_eDoc_Nativo::TF_eDoc_Nativo;
    using TF_eDoc_Nativo::exportarDanfeNota;
  };
  struct NFeArquivo : NFe {
    std::vector<std::string> arquivos;
    void ExportarDanfe(const std::string&, const std::string&, bool, const std::string& arquivo, int,
                       const std::string&) override {
      arquivos.push_back(arquivo);
      rtl::SaveFileBytes(arquivo, peers::PdfUmaLinha("DANFE"));
    }
  };
  auto* f = ui::Create<Exposta>(ui::Application());
  auto componente = std::make_unique<NFeArquivo>();
  NFeArquivo* nfe = componente.get();
  f->DefinirComponentes(std::move(componente), nullptr, nullptr);
  const struct {
    std::string chave;
    bool aceita;
  } casos[] = {{"50261112345678000195550010000056011000056017", true},
               {"../x/nota", false},
               {"5026111234567800019555001000005601100005601/", false},
               {"", false}};
  for (const auto& c : casos) {
    db::TQuery q("Data_Base");
    q.SQL.Add("SELECT '<nfeProc/>' ARQUIVO_NFE, :chave CHAVE_ACESSO, 1 ID_NOTA_FISCAL, '1' NUMERO_DOCUMENTO FROM DUAL");
    q.ParamByName("chave").SetAsString(c.chave);
    q.Open();
    nfe->arquivos.clear();
    if (c.aceita) {
      const std::string arquivo = f->exportarDanfeNota(q);
      EXPECT_EQ(std::filesystem::path(arquivo).filename().string(), c.chave + ".pdf");
      EXPECT_TRUE(std::filesystem::exists(arquivo));
      continue;
    }
    try {
      f->exportarDanfeNota(q);
      ADD_FAILURE() << c.chave << " named a file";
    } catch (const rtl::EInOutError& e) {
      EXPECT_NE(std::string(e.what()).find("Chave de acesso inválido(a) para nome de arquivo"), std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(nfe->arquivos.empty()) << c.chave;
  }
  // The temporary folder is the test's: "../x/nota" would have written beside it.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(pasta.Path()).parent_path().parent_path() / "x" / "nota.pdf"));
  f->Free();
}

}  // namespace
