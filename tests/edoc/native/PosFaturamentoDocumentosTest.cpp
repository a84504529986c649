// The native manager's steps bound to the printing units, as the installation binds them: the text
// shipping layouts "F", "P", "I" and "T" written by the shared writer and queued in the outbox
// (golden files), a writer failure naming its field; the "Documentos" run on a CT-e (the documents
// dialog printing the freight letter and the fuelling orders, the entry invoice of the letter); the
// fuelling-order lines; the duplicate bills of the "PADRAO" layout; the DANFE conference report; the
// layout print of a paper invoice; the commitment term's model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/SeedCTeMDFe.h"
#include "erpdb/SeedImpressao.h"
#include "erpdb/SeedPosFaturamento.h"
#include "frame/U_KORDA.h"
#include "module/PassosInstalacao.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/U_ImprimeDocumento.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/forms/BaseForms.h"
#include "tests/edoc/native/TelaRomaneio.h"
#include "tests/support/Command.h"

namespace {

namespace fs = std::filesystem;
using U_eDoc_Nativo::TF_eDoc_Nativo;
using U_eDoc_Nativo::TPassosPosFaturamento;

std::string Ler(const std::string& p) {
  std::ifstream i(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(i), {});
}

std::string Texto(const std::string& pdf) { return test_support::RunCommand("pdftotext -layout '" + pdf + "' -").out; }

int Ocorrencias(const std::string& texto, const std::string& parte) {
  int n = 0;
  for (std::size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

struct PosFaturamentoDocumentos : ::testing::Test {
  BaseTelas telas;
  TempDir pasta;
  std::map<std::string, std::string> pdfs;
  std::unique_ptr<TPassosPosFaturamento> passos;
  std::string spoolAnterior, pastaAnterior;

  PosFaturamentoDocumentos() {
    erpdb::SeedPosFaturamento(telas.Db().Db());
    // The installation's own bindings; only where a report goes is the test's.
    U_eDoc_Nativo::TServicosPosFaturamento s = instalacao::ServicosPosFaturamento();
    s.SaidaRelatorio = [this](report::Report& r, const std::string& nome, bool) {
      const std::string arquivo = pasta.Path() + nome + ".pdf";
      r.RenderPdf(arquivo);
      pdfs[nome] = arquivo;
    };
    passos = std::make_unique<TPassosPosFaturamento>(s);
    // Every print becomes a file of the test's folder.
    auto& impressora = ImpressoraAplicacao::Printer();
    spoolAnterior = impressora.Spooler;
    pastaAnterior = impressora.PastaSaida;
    impressora.Spooler.clear();
    impressora.PastaSaida = pasta.Path() + "spool";
    fs::create_directories(impressora.PastaSaida);
  }
  ~PosFaturamentoDocumentos() override {
    ImpressoraAplicacao::Printer().Spooler = spoolAnterior;
    ImpressoraAplicacao::Printer().PastaSaida = pastaAnterior;
  }

  // The manager on the CT-e tab with the given CT-e ticked.
  TF_eDoc_Nativo* TelaCTe(double id) {
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    f->vCodigoEmpresa = 495;
    U_KORDA::LimpaClausulaIn(15);
    U_KORDA::InsereClausulaIn(15, rtl::Variant(id));
    f->TabSheetCTe->TabVisible = true;
    f->PageControl1->SetActivePage(f->TabSheetCTe);
    f->Q_Cte.Open();
    f->Q_Cte.Edit();
    f->Q_Cte.FieldByName("SEL")->SetAsInteger(1);
    f->Q_Cte.Post();
    return f;
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  static std::vector<std::string> Vermelhas(TF_eDoc_Nativo& f) {
    std::vector<std::string> r;
    for (const auto& l : f.RichProgresso->Lines())
      if (l.Color == ui::clRed && !l.Text.empty()) r.push_back(l.Text);
    return r;
  }
  std::vector<std::string> Impressos() {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(ImpressoraAplicacao::Printer().PastaSaida))
      r.push_back(e.path().string());
    std::sort(r.begin(), r.end());
    return r;
  }
};

// Customer 4902's layout in each text format: the file the shared writer wrote for invoice 4904 is
// queued to the billing address as the golden file says (a null number under "999" one blank, the
// description cut to its ten characters, the date written by its format, the plate through its
// edit mask; "T" without the mask), and no file is left behind.
TEST_F(PosFaturamentoDocumentos, TextShippingLayoutsThroughTheSharedWriterAgainstGoldenFiles) {
  telas.Db().Exec(
      {"UPDATE KORDA_VEN.LAYOUT_EXP_REC_CAMPOS SET FORMATO = 'XXXXXXXXXX' WHERE ID_LAYOUT_EXP_REC_CAMPOS = 490203"});
  const std::string ouro = std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/expedicao/";
  for (const char* tipo : {"F", "P", "I", "T"}) {
    telas.Db().Exec({"DELETE FROM KORDA.NOTIFICACAO_ANEXO", "DELETE FROM KORDA.NOTIFICACAO",
                     std::string("UPDATE KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC SET FORMATO = '") + tipo +
                         "' WHERE ID_LAYOUT = 4902"});
    TF_eDoc_Nativo* f = teste::TelaRomaneio(4901, {4904});
    passos->enviarArquivoExpedicao(*f, *f->selecionarNFe());
    EXPECT_TRUE(Vermelhas(*f).empty()) << tipo << ": " << (Vermelhas(*f).empty() ? "" : Vermelhas(*f)[0]);
    f->Free();
    const auto linhas = telas.Db().Rows(
        "SELECT N.DESTINATARIO, A.NOME_ARQUIVO, A.ANEXO FROM KORDA.NOTIFICACAO N JOIN KORDA.NOTIFICACAO_ANEXO A ON "
        "A.ID_NOTIFICACAO = N.ID_NOTIFICACAO");
    ASSERT_EQ(linhas.size(), 1u) << tipo;
    EXPECT_EQ(rtl::VarToStr(linhas[0][0]), "notas@boiadeiro.example");
    EXPECT_EQ(rtl::VarToStr(linhas[0][1]), "EXPEDICAO_NF104904.txt");
    const std::string esperado = Ler(ouro + "EXPEDICAO_NF104904-" + tipo + ".txt");
    EXPECT_FALSE(esperado.empty()) << tipo;
    EXPECT_EQ(rtl::VarToStr(linhas[0][2]), esperado) << tipo;
    EXPECT_FALSE(fs::exists(Edoc::GetNomeDiretorioTemp() + "EXPEDICAO_NF104904.txt")) << tipo;
  }
}

// A value the file's code page cannot hold stops the writer: the red line names the field by its
// position and display name, nothing is queued and the partial file is gone.
TEST_F(PosFaturamentoDocumentos, ATextWriterFailureNamesItsFieldAndQueuesNothing) {
  telas.Db().Exec({"UPDATE KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC SET FORMATO = 'F' WHERE ID_LAYOUT = 4902",
                   "UPDATE KORDA_NFE.ITEM_NOTA_NFE SET DESCRICAO = 'Alcatra 牛' WHERE ID_ITEM_NOTA IN (SELECT "
                   "ID_ITEM_NOTA FROM KORDA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 4904)"});
  TF_eDoc_Nativo* f = teste::TelaRomaneio(4901, {4904});
  passos->enviarArquivoExpedicao(*f, *f->selecionarNFe());
  const auto vermelhas = Vermelhas(*f);
  f->Free();
  ASSERT_EQ(vermelhas.size(), 1u);
  EXPECT_NE(vermelhas[0].find("possui o campo 3 - Descrição do Produto com problema de formato."), std::string::npos)
      << vermelhas[0];
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO"), "0");
  EXPECT_FALSE(fs::exists(Edoc::GetNomeDiretorioTemp() + "EXPEDICAO_NF104904.txt"));
}

// "Documentos" on CT-e 49501: the documents dialog offers the freight letter and the fuelling
// orders; "Imprimir" prints the letter (one emission recorded) and the three orders, and the run
// has the database generate the letter's entry invoice. A second run reprints the letter as a draft
// for a user without second copies (no emission) and generates no second entry invoice; a run that
// prints only the fuelling orders asks for no entry invoice of the earlier letters.
TEST_F(PosFaturamentoDocumentos, DocumentsRunPrintsTheLetterAndFuellingOrdersAndGeneratesTheEntryInvoice) {
  for (int rodada = 1; rodada <= 2; ++rodada) {
    auto usuario = ui::ScriptedUiDriver::FromText(
        "expect-form F_eDocImpressaoDocumentos\n"
        "click B_Imprime\n");
    ui::ScopedUiDriver scoped(usuario);
    TF_eDoc_Nativo* f = TelaCTe(49501);
    pdfs.clear();
    passos->btnDocumentosClick(*f);
    f->Free();
    EXPECT_TRUE(usuario->Finished()) << rodada;
    const auto impressos = Impressos();
    ASSERT_EQ(impressos.size(), static_cast<std::size_t>(rodada)) << rodada;
    const std::string carta = Texto(impressos.back());
    EXPECT_NE(carta.find("CARTA FRETE"), std::string::npos);
    EXPECT_NE(carta.find("0000000149501"), std::string::npos);
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + impressos.back() + "' >/dev/null").rc, 0);
    ASSERT_EQ(pdfs.count("abastecimento"), 1u) << rodada;
    const std::string ordens = Texto(pdfs["abastecimento"]);
    EXPECT_EQ(Ocorrencias(ordens, "ORDEM DE ABASTECIMENTO"), 3);
    EXPECT_NE(ordens.find("CNPJ: 49.123.456/0002-70 Insc. Estadual: 283456789"), std::string::npos);
    EXPECT_NE(ordens.find("Auto Posto Rio Verde Ltda"), std::string::npos);
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdfs["abastecimento"] + "' >/dev/null").rc, 0);
    EXPECT_TRUE(passos->CartasFrete().empty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = 49505"), "1");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 49505"), "1");
  }
  telas.Db().Exec({"DELETE FROM KORDA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 49505"});
  auto usuario = ui::ScriptedUiDriver::FromText(
      "expect-form F_eDocImpressaoDocumentos\nuncheck chkCartaFrete\nclick B_Imprime\n");
  ui::ScopedUiDriver scoped(usuario);
  TF_eDoc_Nativo* f = TelaCTe(49501);
  passos->btnDocumentosClick(*f);
  f->Free();
  EXPECT_TRUE(usuario->Finished());
  EXPECT_EQ(Impressos().size(), 2u);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 49505"), "0");
}

// The fuelling orders of the selected CT-e in code order, each with its station, and the dividing
// line on the first and third; a CT-e whose trips have none gets the warning and no report.
TEST_F(PosFaturamentoDocumentos, FuellingOrderLines) {
  U_KORDA::LimpaClausulaIn(5);
  U_KORDA::InsereClausulaIn(5, rtl::Variant(49501));
  std::string sql;
  for (const auto& [nome, texto] : TPassosPosFaturamento::Sql())
    if (nome == "Q_CTE_Viagem_Abastecimento") sql = texto;
  ASSERT_FALSE(sql.empty());
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  q.Open();
  struct Linha {
    const char* ordem;
    const char* posto;
    const char* cidade;
    const char* combustivel;
    const char* divisoria;
  };
  const std::vector<Linha> esperado = {
      {"701", "Posto Trevo Sul Ltda", "Campo Grande - MS", "Diesel S10", "1"},
      {"702", "Auto Posto Rio Verde Ltda", "Rio Verde de Mato Grosso - MS", "Arla 32", "0"},
      {"703", "Posto Trevo Sul Ltda", "Campo Grande - MS", "Diesel S10", "1"}};
  for (const Linha& l : esperado) {
    ASSERT_FALSE(q.Eof()) << l.ordem;
    EXPECT_EQ(q.FieldByName("CODIGO_ORDEM_ABASTECIMENTO")->AsString(), l.ordem);
    EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_FORNECEDOR")->AsString(), l.posto) << l.ordem;
    EXPECT_EQ(q.FieldByName("CIDADE_UF_FORNECEDOR")->AsString(), l.cidade) << l.ordem;
    EXPECT_EQ(q.FieldByName("COMBUSTIVEL")->AsString(), l.combustivel) << l.ordem;
    EXPECT_EQ(q.FieldByName("PAG_PAR_IMPAR")->AsString(), l.divisoria) << l.ordem;
    EXPECT_EQ(q.FieldByName("P_FONE_EMITENTE")->AsString(), "Fone: 6733001234");
    q.Next();
  }
  EXPECT_TRUE(q.Eof());

  auto usuario = ui::ScriptedUiDriver::FromText(
      "expect-message \"Não foi Encontrado Dados para a Impressão!\"\nanswer OK\n");
  ui::ScopedUiDriver scoped(usuario);
  TF_eDoc_Nativo* f = TelaCTe(4951);
  passos->previewAbastecimentoViagem(*f, true);
  f->Free();
  EXPECT_TRUE(usuario->Finished());
  EXPECT_EQ(pdfs.count("abastecimento"), 0u);
}

// "Documentos" on invoice 4904, whose charge kind is a duplicate's, with the layout "padrao": the
// duplicate bill of each of its receivables, the run going on to the voucher and the stubs.
TEST_F(PosFaturamentoDocumentos, PadraoLayoutPrintsADuplicateBillPerReceivable) {
  telas.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET IMPRIME_DUPLICATA = 'padrao'",
                   "UPDATE KORDA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'SM', ID_CONTA_REGBOLETO = NULL WHERE "
                   "SEQUENCIAL_CONTA_CORRENTE = 4902",
                   "UPDATE KORDA_FIN.ESPECIE_COBRANCA SET TIPO = 'CA' WHERE ID_ESPECIE_COBRANCA = 4901"});
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver scoped(usuario);
  TF_eDoc_Nativo* f = teste::TelaRomaneio(4901, {4904});
  passos->btnDocumentosClick(*f);
  f->Free();
  ASSERT_EQ(pdfs.count("duplicatas"), 1u);
  const std::string texto = Texto(pdfs["duplicatas"]);
  EXPECT_EQ(Ocorrencias(texto, "DUPLICATA"), 2);
  EXPECT_NE(texto.find("104904-1"), std::string::npos);
  EXPECT_NE(texto.find("104904-2"), std::string::npos);
  EXPECT_EQ(Ocorrencias(texto, "750,25"), 2);
  EXPECT_NE(texto.find("Mercado Boiadeiro Ltda"), std::string::npos);
  // Emission and due dates as the bill shows them.
  const std::regex data("\\b\\d{2}/\\d{2}/\\d{4}\\b");
  EXPECT_GE(std::distance(std::sregex_iterator(texto.begin(), texto.end(), data), std::sregex_iterator()), 4) << texto;
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdfs["duplicatas"] + "' >/dev/null").rc, 0);
}

// The DANFE conference report of invoices 4901 (27 items) and 4904 (two instalments of its NF-e and
// one of zero, left out), one invoice a page with the titles the caller gives; 4904, billed from
// its order, shows its quantity with the company's two decimals, 4901 with four.
TEST_F(PosFaturamentoDocumentos, DanfeConferenceReportOfTheSelectedInvoices) {
  telas.Db().Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL_DUPLICATA (ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR) "
                   "VALUES (4904, 2, TO_DATE('2025-12-10', 'YYYY-MM-DD'), 750.25), "
                   "(4904, 1, TO_DATE('2025-11-25', 'YYYY-MM-DD'), 750.25), "
                   "(4904, 3, TO_DATE('2025-12-25', 'YYYY-MM-DD'), 0)",
                   "UPDATE KORDA_NFE.NOTA_FISCAL SET ORIGEM = 'F' WHERE ID_NOTA_FISCAL = 4904",
                   "UPDATE KORDA_NFE.PARAMETROS SET CASA_DECIMAL_QUANTIDADE_NFE = 2 WHERE CODIGO_EMPRESA = 49"});
  U_KORDA::LimpaClausulaIn(5);
  U_KORDA::InsereClausulaIn(5, rtl::Variant(4901));
  U_KORDA::InsereClausulaIn(5, rtl::Variant(4904));
  TF_eDoc_Nativo* f = teste::TelaRomaneio(4901, {4904});
  passos->relatorioConferenciaDanfe(*f, "Documento", "para", "Conferência", true);
  ASSERT_EQ(pdfs.count("danfe-conferencia"), 1u);
  const std::string conferencia = pdfs["danfe-conferencia"];
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + conferencia + "' >/dev/null").rc, 0);
  const std::string texto = Texto(conferencia);
  EXPECT_EQ(Ocorrencias(texto, "Conferência"), 2) << texto;
  EXPECT_NE(texto.find("104901"), std::string::npos);
  EXPECT_NE(texto.find("Corte bovino 27"), std::string::npos);
  EXPECT_NE(texto.find("Mercado Boiadeiro Ltda"), std::string::npos);
  const std::string pagina2 = test_support::RunCommand("pdftotext -f 2 -l 2 -layout '" + conferencia + "' -").out;
  EXPECT_EQ(pagina2.find("Corte bovino"), std::string::npos) << "a nota 4904 começa em página nova";
  // The NF-e's instalments in due-date order, numbered as its duplicates group; not the receivables.
  const std::regex parcela1("001\\s+25/11/2025\\s+750,25"), parcela2("002\\s+10/12/2025\\s+750,25");
  EXPECT_TRUE(std::regex_search(pagina2, parcela1)) << pagina2;
  EXPECT_TRUE(std::regex_search(pagina2, parcela2)) << pagina2;
  EXPECT_EQ(pagina2.find("25/12/2025"), std::string::npos);
  EXPECT_EQ(pagina2.find("104904-1"), std::string::npos);
  // Quantity decimals: the company's two for 4904, four for 4901's items.
  EXPECT_TRUE(std::regex_search(pagina2, std::regex("Alcatra bovina resfriada.*\\s50,01\\s"))) << pagina2;
  EXPECT_EQ(pagina2.find("50,0100"), std::string::npos);
  const std::string pagina1 = test_support::RunCommand("pdftotext -f 1 -l 1 -layout '" + conferencia + "' -").out;
  EXPECT_TRUE(std::regex_search(pagina1, std::regex("Corte bovino 1\\b.*\\s\\d+,\\d{4}\\s"))) << pagina1;
  pdfs.clear();
  passos->relatorioConferenciaDanfe(*f, "Documento", " ", "Cancelado", true);
  f->Free();
  ASSERT_EQ(pdfs.count("danfe-conferencia"), 1u);
  EXPECT_EQ(Ocorrencias(Texto(pdfs["danfe-conferencia"]), "Cancelado"), 2);
}

// The print panel's "Imprime" on the paper invoice 1001 in typing (an installation of the country
// whose invoices are paper ones): a print the printer refuses leaves it in typing; a print that goes
// through marks it printed ("A").
TEST_F(PosFaturamentoDocumentos, LayoutPrintMarksTheInvoicePrintedOnlyAfterThePrint) {
  erpdb::SeedImpressao(telas.Db().Db());
  telas.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET CODIGO_PAIS_EMPRESA = 5860"});
  auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
  f->TabSheetNFe->TabVisible = true;
  f->PageControl1->SetActivePage(f->TabSheetNFe);
  f->Q_NFe.ParamByName("id_nota_fiscal").SetAsFloat(4821);
  f->Q_NFe.Open();
  const char* const confirma = "expect-form F_eDocValidaNumeroNota\ntype Edit1 1001\nclick SpeedButton2\n";
  for (const bool recusa : {true, false}) {
    ImpressoraAplicacao::Printer().Spooler = recusa ? "false" : "";
    auto usuario = ui::ScriptedUiDriver::FromText(confirma);
    ui::ScopedUiDriver scoped(usuario);
    if (recusa) EXPECT_THROW(passos->btnImprimeNotaClick(*f), std::exception);
    else EXPECT_NO_THROW(passos->btnImprimeNotaClick(*f));
    EXPECT_TRUE(usuario->Finished()) << recusa << ::testing::PrintToString(usuario->Transcript());
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4821"), recusa ? "D" : "A");
  }
  f->Free();
  ASSERT_EQ(Impressos().size(), 1u);
  EXPECT_NE(Texto(Impressos()[0]).find("Açougue Boi Gordo Ltda"), std::string::npos);
}

// The commitment term's model prints the manifests named one per line in its parameter.
TEST_F(PosFaturamentoDocumentos, CommitmentTermModelPrintsTheNamedManifests) {
  const auto gravados = U_ImprimeDocumento::TF_ImprimeDocumento::ImprimeDocumentoSemTela(
      {{"SEQUENCIAL_ROMANEIO", rtl::Variant(std::string("4901\r\n4977"))}}, false, 4901);
  ASSERT_EQ(gravados.size(), 1u);
  const std::string texto = Texto(gravados[0]);
  EXPECT_NE(texto.find("TERMO DE COMPROMISSO"), std::string::npos);
  EXPECT_NE(texto.find("4901"), std::string::npos);
  EXPECT_EQ(Ocorrencias(texto, "Romaneio nº"), 1);
}

}  // namespace

// The quantity decimals of the DANFE conference's item lines: the company's setting for invoices of
// origin "F" or "A" and for another issuer's return entry document, 4 for all others.
TEST(QuantidadeConferencia, DecimalsByOriginIssuerKindAndPurpose) {
  using P = U_eDoc_Nativo::TPassosPosFaturamento;
  const struct {
    const char* origem;
    int emitente, tipo, finalidade, casas;
    int esperado;
  } casos[] = {
      {"F", 1, 1, 1, 2, 2},  {"A", 1, 1, 1, 0, 0},  {"F", 1, 1, 1, 4, 4},  {"A", 1, 1, 1, 7, 5},
      {"F", 1, 1, 1, -1, 5}, {"", 0, 0, 4, 3, 3},   {"M", 0, 0, 4, 9, 5},  {"", 1, 0, 4, 2, 4},
      {"", 0, 1, 4, 2, 4},   {"", 0, 0, 1, 2, 4},   {"M", 1, 1, 1, 2, 4},  {"f", 1, 1, 1, 2, 4},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.origem) + " " + std::to_string(c.emitente) + std::to_string(c.tipo) +
                 std::to_string(c.finalidade) + " casas " + std::to_string(c.casas));
    EXPECT_EQ(P::casasQuantidadeConferencia(c.origem, c.emitente, c.tipo, c.finalidade, c.casas), c.esperado);
  }
  EXPECT_EQ(P::quantidadeConferencia(12345.6789, 2), "12.345,68");
  EXPECT_EQ(P::quantidadeConferencia(12345.6789, 0), "12.346");
  EXPECT_EQ(P::quantidadeConferencia(1234567.5, 5), "1.234.567,50000");
}

// The CT-e not yet valid as fiscal documents previewed from their tab: the DACTE conference of the
// electronic ones, one CT-e a page with its key, parties, documents (an NF-e by its key), value
// components with the tariff and vehicles; the manual CT-e report of those of IN-list key 25.
TEST_F(PosFaturamentoDocumentos, DacteConferenceAndManualCTeReports) {
  erpdb::SeedCTeMDFe(telas.Db().Db());
  const std::string chave4701 = Valor("SELECT CHAVE_ACESSO FROM KORDA_FIS.CTE WHERE ID_CTE = 4701");
  const std::string chave4708 = Valor("SELECT CHAVE_ACESSO FROM KORDA_FIS.CTE WHERE ID_CTE = 4708");
  TF_eDoc_Nativo* f = TelaCTe(4701);
  U_KORDA::InsereClausulaIn(15, rtl::Variant(4708));
  f->Q_Cte.Close();
  f->Q_Cte.Open();
  for (f->Q_Cte.First(); !f->Q_Cte.Eof(); f->Q_Cte.Next()) {
    f->Q_Cte.Edit();
    f->Q_Cte.FieldByName("SEL")->SetAsInteger(1);
    f->Q_Cte.Post();
  }
  f->DefinirPassos(std::shared_ptr<TPassosPosFaturamento>(passos.get(), [](TPassosPosFaturamento*) {}));
  f->previewCTe();
  ASSERT_EQ(pdfs.count("dacte-conferencia"), 1u) << f->RichProgresso->PlainText();
  const std::string dacte = pdfs["dacte-conferencia"];
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + dacte + "' >/dev/null").rc, 0);
  const std::string pagina1 = test_support::RunCommand("pdftotext -f 1 -l 1 -layout '" + dacte + "' -").out;
  const std::string pagina2 = test_support::RunCommand("pdftotext -f 2 -l 2 -layout '" + dacte + "' -").out;
  EXPECT_NE(pagina1.find(chave4701), std::string::npos) << pagina1;
  EXPECT_NE(pagina2.find(chave4708), std::string::npos) << pagina2;
  for (const char* t : {"Documento para Conferência", "KORDA TRANSPORTES E LOGISTICA LTDA", "FRETE PESO REFRIGERADO",
                        "TARIFA", "CHAVE: ", "1/1", "Consulta de autenticidade"})
    EXPECT_NE(pagina1.find(t), std::string::npos) << t << "\n" << pagina1;
  EXPECT_TRUE(std::regex_search(pagina1, std::regex("Tração|Reboque"))) << pagina1;
  EXPECT_EQ(pdfs.count("cte-manual"), 0u);

  // The same CT-e as manual documents (key 25): the paper transport document's layout.
  pdfs.clear();
  U_KORDA::LimpaClausulaIn(5);
  U_KORDA::LimpaClausulaIn(25);
  U_KORDA::InsereClausulaIn(25, rtl::Variant(4701));
  passos->relatorioConferenciaDacte(*f, true, true);
  f->Free();
  ASSERT_EQ(pdfs.count("cte-manual"), 1u);
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdfs["cte-manual"] + "' >/dev/null").rc, 0);
  const std::string manual = Texto(pdfs["cte-manual"]);
  EXPECT_NE(manual.find("Conhecimento Transporte"), std::string::npos) << manual;
  EXPECT_NE(manual.find("TARIFA"), std::string::npos);
  EXPECT_EQ(manual.find("Documento para Conferência"), std::string::npos);
}

// The NFS-e conference report: the city hall's heading, the taker, the services and every
// retention with the invoice's totals.
TEST_F(PosFaturamentoDocumentos, NFSeConferenceReport) {
  telas.Db().Exec({"DELETE FROM KORDA_NFE.NOTA_FISCAL_NFE WHERE ID_NOTA_FISCAL = 4904",
                   "INSERT INTO KORDA_NFE.NOTA_FISCAL_NFE (ID_NOTA_FISCAL, VALOR_CSLL_RETIDO, VALOR_INSS_RETIDO, "
                   "VALOR_IRRF_RETIDO, VALOR_ISS_RETIDO) VALUES (4904, 15.01, 16.5, 22.5, 75.03)"});
  U_KORDA::LimpaClausulaIn(5);
  U_KORDA::InsereClausulaIn(5, rtl::Variant(4904));
  TF_eDoc_Nativo* f = teste::TelaRomaneio(4901, {4904});
  passos->relatorioConferenciaNFSe(*f, true);
  f->Free();
  ASSERT_EQ(pdfs.count("nfse-conferencia"), 1u);
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdfs["nfse-conferencia"] + "' >/dev/null").rc, 0);
  const std::string texto = Texto(pdfs["nfse-conferencia"]);
  for (const char* t : {"PREFEITURA MUNICIPAL DE TIFERNO - Nota Fiscal de Serviços Eletrônicos - NFS-e",
                        "Mercado Boiadeiro Ltda", "Alcatra bovina resfriada", "CSLL", "ISS", "15,01", "16,50", "22,50",
                        "75,03", "104904"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  // Nothing of the kind when key 5 holds no document.
  pdfs.clear();
  U_KORDA::LimpaClausulaIn(5);
  f = teste::TelaRomaneio(4901, {4904});
  passos->relatorioConferenciaNFSe(*f, true);
  f->Free();
  EXPECT_TRUE(pdfs.empty());
}
