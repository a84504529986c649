// The native manager's steps around billing on load manifest 4901 of company 49: the credit
// platform and card outcomes that put invoices back in processing, the slips by remittance type with
// our-numbers generated, the traceability failure reported, the cargo insurance outcomes with the
// MDF-e rows, the delivery receipts and stub list as PDF, the documents run's duplicate layouts, and
// the shipping files "E" and "J".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/SeedPosFaturamento.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/forms/BaseForms.h"
#include "tests/edoc/native/TelaRomaneio.h"
#include "tests/support/Command.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;
using U_eDoc_Nativo::TPassosPosFaturamento;
using U_AverbacaoCTe::TTipoRetorno;

struct PosFaturamento : ::testing::Test {
  BaseTelas telas;
  TempDir pasta;
  std::vector<std::string> chamadas;
  std::map<std::string, std::string> pdfs;
  std::unique_ptr<TPassosPosFaturamento> passos;

  PosFaturamento() {
    erpdb::SeedPosFaturamento(telas.Db().Db());
    U_eDoc_Nativo::TServicosPosFaturamento s;
    s.ConsultarPagamentoCartao = [this](const std::string& p, std::string&) {
      chamadas.push_back("consulta cartão " + p);
      return std::string("OK");
    };
    s.CapturarTransacaoCartao = [this](const std::string& p, std::string&) {
      chamadas.push_back("captura " + p);
      return std::string("OK");
    };
    s.IncluiBoletosRegBoleto = [this](data::TDataSet& p, data::TDataSet&, ui::TRichEdit*) {
      for (p.First(); !p.Eof(); p.Next())
        chamadas.push_back("regboleto " + p.FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsString() + " nosso " +
                           p.FieldByName("NUMERO_TITULO_BANCO")->AsString());
    };
    s.EnviarRomaneioSafeTrace = [this](int, double r) {
      chamadas.push_back("safetrace " + std::to_string(static_cast<int>(r)));
      throw rtl::Exception("Falha no envio do XML. Erro: serviço indisponível");
    };
    s.SaidaRelatorio = [this](report::Report& r, const std::string& nome, bool) {
      const std::string arquivo = pasta.Path() + nome + ".pdf";
      r.RenderPdf(arquivo);
      pdfs[nome] = arquivo;
    };
    s.Esperar = [this](int ms) { chamadas.push_back("espera " + std::to_string(ms)); };
    passos = std::make_unique<TPassosPosFaturamento>(s);
    U_eDoc_Nativo::RegistrarGeracaoBoletos([this](const U_eDoc_Nativo::TPedidoBoletos& p) {
      chamadas.push_back("tela de boletos operação " + std::to_string(p.operacao));
      return true;
    });
  }
  ~PosFaturamento() override { U_eDoc_Nativo::RegistrarGeracaoBoletos({}); }

  // The manager on manifest 4901 with the given invoices ticked (all when empty).
  TF_eDoc_Nativo* Tela(const std::vector<int>& ids = {}) { return teste::TelaRomaneio(4901, ids); }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Situacao(int id) {
    return Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  }
  static std::vector<std::string> Vermelhas(TF_eDoc_Nativo& f) {
    std::vector<std::string> r;
    for (const auto& l : f.RichProgresso->Lines())
      if (l.Color == ui::clRed && !l.Text.empty()) r.push_back(l.Text);
    return r;
  }
  static bool Tem(TF_eDoc_Nativo& f, const std::string& texto) {
    for (const auto& l : f.RichProgresso->Lines())
      if (l.Text.find(texto) != std::string::npos) return true;
    return false;
  }
};

// Every SQL text of the steps reads the stand-in schema.
TEST_F(PosFaturamento, QueriesRunOnTheStandInSchema) {
  for (const auto& [nome, sql] : TPassosPosFaturamento::Sql()) {
    if (rtl::UpperCase(sql).rfind("SELECT", 0) != 0 && rtl::UpperCase(sql).rfind("/*", 0) != 0) continue;
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    EXPECT_NO_THROW(q.Open()) << nome;
  }
}

// Before the batch the platform's pre-authorisations hold; after it the platform refuses invoice
// 4902's billing and invoice 4903's card pre-authorisation has expired: both go back to "P", the
// others stay authorised and only they get their slips requested and their card captured.
TEST_F(PosFaturamento, PlatformRefusalAndExpiredCardPutTheInvoiceBackInProcessing) {
  TF_eDoc_Nativo* f = Tela();
  db::TQuery& sel = *f->selecionarNFe();
  passos->validarPreAutorizacaoSupplierPay(*f, sel);
  passos->validarVendasCartao(*f, sel);
  passos->enviarFaturamentoSupplierPay(*f, sel);
  passos->solicitarBoletosSupplierPay(*f, sel);
  passos->capturarVendasCartao(*f, sel);
  EXPECT_EQ(Situacao(4901) + Situacao(4902) + Situacao(4903) + Situacao(4904), "APPA");
  std::string historico;
  for (const auto& r : telas.Db().Rows("SELECT OPERACAO, ID_NOTA_FISCAL FROM KORDA_VEN.SUPPLIER_PAY_HISTORICO "
                                       "ORDER BY ID_SUPPLIER_PAY_HISTORICO"))
    historico += rtl::VarToStr(r[0]) + " " + rtl::VarToStr(r[1]) + "; ";
  EXPECT_EQ(historico,
            "REVALIDARPREAUTORIZACAO 4901; REVALIDARPREAUTORIZACAO 4902; ENVIARFATURAMENTO 4901; "
            "SOLICITARBOLETOS 4901; ");
  EXPECT_EQ(chamadas, (std::vector<std::string>{"consulta cartão 4903"}));
  const auto r = Vermelhas(*f);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NE(r[0].find("A Pré Autorização do Cartão de Crédito do Pedido 4903 expirou!"), std::string::npos);
  EXPECT_NE(r[1].find("Cliente sem limite disponível na plataforma Supplier Pay"), std::string::npos);
  f->Free();
}

// The remittance type of the default account decides the slips; the slip registration service gets
// every receivable with its own our-number, generated where it was missing or ".".
TEST_F(PosFaturamento, SlipsGoByRemittanceType) {
  struct Caso {
    const char* tipo;
    const char* regboleto;
    std::vector<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {"SM", nullptr, {"tela de boletos operação 0"}},
      {"PM", nullptr, {"regboleto 4941 nosso 7001", "regboleto 4942 nosso 7002", "espera 150"}},
      {"PA", nullptr, {"regboleto 4941 nosso 7001", "regboleto 4942 nosso 7002", "espera 150"}},
      {"XX", "77", {"regboleto 4941 nosso 7001", "regboleto 4942 nosso 7002", "espera 150"}},
      {"XX", nullptr, {}},
  };
  for (const Caso& c : casos) {
    telas.Db().Exec({std::string("UPDATE KORDA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 7000, TIPO_REMESSA = '") + c.tipo +
                         "', ID_CONTA_REGBOLETO = " + (c.regboleto ? c.regboleto : "NULL") +
                         " WHERE SEQUENCIAL_CONTA_CORRENTE = 4902",
                     "UPDATE KORDA_FIN.TITULO_RECEBER_COBRANCA SET NOSSO_NUMERO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 4941",
                     "UPDATE KORDA_FIN.TITULO_RECEBER_COBRANCA SET NOSSO_NUMERO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 4942"});
    chamadas.clear();
    TF_eDoc_Nativo* f = Tela({4904});
    passos->gerarBoletosFaturamento(*f, *f->selecionarNFe());
    EXPECT_EQ(chamadas, c.esperado) << c.tipo << (c.regboleto ? " com conta RegBoleto" : "");
    f->Free();
  }
}

// A traceability send that fails is written in red with the library's reason, never as concluded.
TEST_F(PosFaturamento, TraceabilityFailureIsReportedInRed) {
  telas.Db().Exec({"UPDATE KORDA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 1 WHERE CODIGO_CLIENTE = 4901"});
  TF_eDoc_Nativo* f = Tela();
  f->selecionarNFe();
  passos->enviarXMLSafeTrace(*f);
  EXPECT_EQ(chamadas, (std::vector<std::string>{"safetrace 4901"}));
  EXPECT_FALSE(Tem(*f, "Envio do XML Concluído!"));
  EXPECT_EQ(Vermelhas(*f), (std::vector<std::string>{"Falha ao enviar o XML da Safe Trace do Romaneio: 4901. Erro: "
                                                      "Falha no envio do XML. Erro: serviço indisponível"}));
  f->Free();
}

// The insurer's outcomes: what each stores on the CT-e's insurance, its trip orders and the MDF-e
// rows, and the line it writes.
TEST_F(PosFaturamento, InsuranceOutcomesWithTheManifestRows) {
  struct Caso {
    const char* nome;
    int cte;
    TTipoRetorno tipo;
    const char* codigo;
    const char* situacao;        // CTE_SEGURO.SITUACAO_AVERBACAO afterwards
    const char* mdfe;            // MDF-e registrations afterwards
    const char* linha;           // the line written
  };
  const std::vector<Caso> casos = {
      {"averbado", 4951, TTipoRetorno::trAverbado, "", "A", "4981 AV-4952-1; 4981 PR-1; ",
       "Averbação Seguro. CTe 49051 Averbado com Sucesso! Protocolo Averbação: PR-1"},
      {"erro 001", 4951, TTipoRetorno::trErroAverbacao, "001", "P", "4981 AV-4952-1; ",
       "Averbação Seguro. CTe 49051. Erro: 001 | recusado"},
      {"outro erro", 4951, TTipoRetorno::trErroAverbacao, "999", "P", "4981 AV-4952-1; ",
       "Averbação Seguro. CTe 49051. Erro: 999 | recusado"},
      {"teste", 4951, TTipoRetorno::trTeste, "", "A", "4981 AV-4952-1; 4981 PR-1; ",
       "Averbação Seguro. CTe 49051 Averbado com Sucesso! Protocolo Averbação: PR-1"},
      {"não usa", 4951, TTipoRetorno::trNaoUtilizaWebService, "", "P", "4981 AV-4952-1; ", ""},
      {"cancelamento", 4952, TTipoRetorno::trAverbado, "", "C", "",
       "Averbação Seguro. CTe 49052 Cancelamento Averbação com Sucesso! Protocolo Averbação: PR-1"},
  };
  for (const Caso& c : casos) {
    telas.Db().Exec({"UPDATE KORDA_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = 4951",
                     "UPDATE KORDA_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'A', NUMERO_AVERBACAO = 'AV-4952-1' "
                     "WHERE ID_CTE = 4952",
                     "DELETE FROM KORDA_FIS.MDFE_SEGURO_AVERBACAO",
                     "INSERT INTO KORDA_FIS.MDFE_SEGURO_AVERBACAO VALUES (4991, 4981, 'AV-4952-1')"});
    passos->Servicos().AverbarCTe = [&c](bool cancelar, double id) {
      U_AverbacaoCTe::TXMLAverbacao r;
      EXPECT_EQ(cancelar, c.cte == 4952) << c.nome;
      r.tipoRetorno = c.tipo;
      r.NumDoc = std::to_string(static_cast<int>(id) + 44100);
      r.ProtocoloAverbacao = "PR-1";
      r.CodigoErro = c.codigo;
      r.DescCompletaErro = "recusado";
      r.XML = "<retorno/>";
      r.DataAverbacao = "15/01/2026";
      r.HoraAverbacao = "10:20:30";
      return r;
    };
    TF_eDoc_Nativo* f = Tela();
    db::TQuery q("Data_Base");
    q.SQL.SetText("SELECT ID_CTE, SITUACAO, NUMERO_DOCUMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = :id");
    q.ParamByName("id").SetAsInteger(c.cte);
    q.Open();
    passos->processarAverbacaoCTe(*f, q);
    const std::string w = " FROM KORDA_FIS.CTE_SEGURO WHERE ID_CTE = " + std::to_string(c.cte);
    EXPECT_EQ(Valor("SELECT SITUACAO_AVERBACAO" + w), c.situacao) << c.nome;
    std::string mdfe;
    for (const auto& r : telas.Db().Rows("SELECT ID_MDFE_SEGURO, NUMERO_AVERBACAO FROM KORDA_FIS.MDFE_SEGURO_AVERBACAO "
                                         "ORDER BY NUMERO_AVERBACAO"))
      mdfe += rtl::VarToStr(r[0]) + " " + rtl::VarToStr(r[1]) + "; ";
    EXPECT_EQ(mdfe, c.mdfe) << c.nome;
    if (*c.linha) {
      EXPECT_TRUE(Tem(*f, c.linha)) << c.nome;
    }
    if (std::string(c.nome) == "averbado") {
      EXPECT_EQ(Valor("SELECT NUMERO_AVERBACAO FROM KORDA_FIS.CTE_VIAGEM_PEDIDO_SEGURO WHERE ID_CTE_VIAGEM_PEDIDO = 4954"),
                "PR-1");
      EXPECT_EQ(Valor("SELECT TO_CHAR(DATA_AVERBACAO, 'DD/MM/YYYY HH24:MI:SS')" + w), "15/01/2026 10:20:30");
    }
    f->Free();
  }
}

// Invoice 4901's 27 items print three receipts of 13, 13 and 1 item, numbered "1/3" to "3/3",
// with the totals and the receipt text only on the last; the stub list carries the access keys as
// bar codes that read back.
TEST_F(PosFaturamento, ReceiptsInBlocksAndTheStubListReadBack) {
  TF_eDoc_Nativo* f = Tela({4901, 4902});
  f->selecionarNFe();
  U_KORDA::LimpaClausulaIn(13);
  passos->imprimeComprovante(*f, 13, false);
  ASSERT_TRUE(pdfs.count("comprovante"));
  const std::string pdf = pdfs["comprovante"];
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = test_support::RunCommand("pdftotext -layout '" + pdf + "' -").out;
  std::vector<std::string> paginas;
  for (std::size_t i = 0, p; i <= texto.size(); i = p + 1) {
    p = texto.find('\f', i);
    if (p == std::string::npos) p = texto.size();
    paginas.push_back(texto.substr(i, p - i));
  }
  ASSERT_GE(paginas.size(), 4u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NE(paginas[k].find(std::to_string(k + 1) + "/3"), std::string::npos) << k;
    EXPECT_EQ(paginas[k].find("Total Geral:") != std::string::npos, k == 2) << k;
    EXPECT_EQ(paginas[k].find("continua no próximo comprovante") != std::string::npos, k < 2) << k;
  }
  EXPECT_NE(paginas[0].find("Corte bovino 13"), std::string::npos);
  EXPECT_EQ(paginas[0].find("Corte bovino 14"), std::string::npos);
  EXPECT_NE(paginas[2].find("Corte bovino 27"), std::string::npos);
  EXPECT_NE(paginas[2].find("a importância de R$ 982,80"), std::string::npos);
  EXPECT_NE(paginas[3].find("1/1"), std::string::npos);
  // A block size other than 13 counts its blocks by that size.
  passos->imprimeComprovante(*f, 10, false);
  EXPECT_NE(test_support::RunCommand("pdftotext '" + pdfs["comprovante"] + "' -").out.find("3/3"), std::string::npos);

  f->selecionarNFe();
  passos->imprimirRelacaoCanhotos(*f, false);
  ASSERT_TRUE(pdfs.count("canhotos"));
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdfs["canhotos"] + "' >/dev/null 2>&1").rc, 0);
  const std::string png = pasta.Path() + "canhotos";
  ASSERT_EQ(test_support::RunCommand("pdftoppm -r 200 -png '" + pdfs["canhotos"] + "' '" + png + "'").rc, 0);
  const std::string lido = test_support::RunCommand("zbarimg -q --raw '" + png + "-1.png'").out;
  EXPECT_NE(lido.find("50261149123456000190550010001049011001049017"), std::string::npos) << lido;
  EXPECT_NE(lido.find("50261149123456000190550010001049021001049022"), std::string::npos) << lido;
  f->Free();
}

// The duplicate layout setting of the documents run.
TEST_F(PosFaturamento, DuplicateLayoutValues) {
  using L = TPassosPosFaturamento::TLayoutDuplicata;
  const std::vector<std::pair<const char*, L>> casos = {
      {"PADRAO", L::Padrao}, {"padrao", L::Padrao}, {"", L::Nenhum}, {"  ", L::Nenhum},
      {"EX_EDOC_IMPRESSAO_DUPLICATA_TOLVANE", L::Rotina}, {"ex_edoc_impressao_duplicata_voltera", L::Rotina},
      {"EX_IMPRESSAO_DUPLICATA_TOLVANE", L::Rotina}, {"MODELO_X", L::Recusado}};
  for (const auto& [valor, esperado] : casos) EXPECT_EQ(TPassosPosFaturamento::layoutDuplicata(valor), esperado) << valor;
}

// The shipping files of the manifest: customer 4901's JSON and customer 4902's CSV queued for each
// billing address with the file attached, matching the golden files; the field and value rules.
TEST_F(PosFaturamento, ShippingFilesJsonAndCsvAgainstGoldenFiles) {
  TF_eDoc_Nativo* f = Tela({4902, 4904});
  passos->enviarArquivoExpedicao(*f, *f->selecionarNFe());
  EXPECT_TRUE(Vermelhas(*f).empty()) << (Vermelhas(*f).empty() ? "" : Vermelhas(*f)[0]);
  const auto linhas = telas.Db().Rows(
      "SELECT N.DESTINATARIO, N.ASSUNTO, A.NOME_ARQUIVO, A.ANEXO, N.CHAVE FROM KORDA.NOTIFICACAO N JOIN "
      "KORDA.NOTIFICACAO_ANEXO A ON A.ID_NOTIFICACAO = N.ID_NOTIFICACAO ORDER BY N.ID_NOTIFICACAO");
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(rtl::VarToStr(linhas[0][0]), "compras@pantanal.example");
  EXPECT_EQ(rtl::VarToStr(linhas[1][0]), "fiscal@pantanal.example");
  EXPECT_EQ(rtl::VarToStr(linhas[2][0]), "notas@boiadeiro.example");
  EXPECT_EQ(rtl::VarToStr(linhas[0][1]), "Arquivo de expedição do pedido 74901");
  EXPECT_EQ(rtl::VarToStr(linhas[0][2]), "EXPEDICAO_NF104902.json");
  EXPECT_EQ(rtl::VarToStr(linhas[2][2]), "EXPEDICAO_NF104904.csv");
  const std::string json = rtl::VarToStr(linhas[0][3]);
  EXPECT_TRUE(nlohmann::json::accept(json));
  const std::string ouro = std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/expedicao/";
  auto ler = [](const std::string& p) {
    std::ifstream i(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(i), {});
  };
  EXPECT_EQ(json, ler(ouro + "EXPEDICAO_NF104902.json"));
  EXPECT_EQ(rtl::VarToStr(linhas[2][3]), ler(ouro + "EXPEDICAO_NF104904.csv"));
  EXPECT_EQ(test_support::RunCommand("printf '%s' '" + json + "' | jq -e 'length == 1' >/dev/null").rc, 0);
  f->Free();
}

// A number wider than its field's mask is an error naming the field (it was cut, a wrong value in
// the customer's file): the file is not queued and the log names the field; so is a text that is no
// number under a number format.
TEST_F(PosFaturamento, ShippingNumberThatDoesNotFitItsMaskIsNotCut) {
  struct Caso {
    const char* campo;    // the CSV layout's field
    const char* formato;  // its new format
    const char* erro;     // what the red line says of it
  } casos[] = {
      {"QUANTIDADE", "9,99", "o campo 4 - Quantidade com problema de formato"},
      {"QUANTIDADE", "9,99", "do campo Quantidade não cabe na máscara 9,99"},
      {"NUMERO_DOCUMENTO", "9999", "do campo Numero Nota não cabe na máscara 9999"},
      {"PLACA_VEICULO", "9999", "O valor QAB1C23 do campo Placa não é um número para a máscara 9999"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.campo) + " " + c.formato);
    telas.Db().Exec({"DELETE FROM KORDA.NOTIFICACAO_ANEXO", "DELETE FROM KORDA.NOTIFICACAO",
                     "UPDATE KORDA_VEN.LAYOUT_EXP_REC_CAMPOS SET FORMATO = CASE CAMPO WHEN 'QUANTIDADE' THEN "
                     "'99990,00' WHEN 'NUMERO_DOCUMENTO' THEN '999999999' ELSE 'LLL-9A99' END WHERE "
                     "ID_LAYOUT_ARQUIVO_EXP_REC = 4902 AND CAMPO IN ('QUANTIDADE', 'NUMERO_DOCUMENTO', "
                     "'PLACA_VEICULO')",
                     std::string("UPDATE KORDA_VEN.LAYOUT_EXP_REC_CAMPOS SET FORMATO = '") + c.formato +
                         "' WHERE ID_LAYOUT_ARQUIVO_EXP_REC = 4902 AND CAMPO = '" + c.campo + "'"});
    TF_eDoc_Nativo* f = Tela({4904});
    passos->enviarArquivoExpedicao(*f, *f->selecionarNFe());
    ASSERT_EQ(Vermelhas(*f).size(), 1u);
    EXPECT_NE(Vermelhas(*f)[0].find(c.erro), std::string::npos) << Vermelhas(*f)[0];
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO"), "0");
    f->Free();
  }
}

// A layout field outside the available ones never reaches the data query; inactive and reception
// layouts are refused by name.
TEST_F(PosFaturamento, ShippingLayoutRefusals) {
  telas.Db().Exec({"INSERT INTO KORDA_VEN.LAYOUT_EXP_REC_CAMPOS VALUES (490299, 4902, "
                   "'NOME_DEST FROM KORDA.USUARIO --', 'X', 7)"});
  TF_eDoc_Nativo* f = Tela({4904});
  passos->enviarArquivoExpedicao(*f, *f->selecionarNFe());
  ASSERT_EQ(Vermelhas(*f).size(), 1u);
  EXPECT_NE(Vermelhas(*f)[0].find("possui o campo 7 - NOME_DEST FROM KORDA.USUARIO -- com problema de formato"),
            std::string::npos);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO"), "0");
  EXPECT_THROW(TPassosPosFaturamento::sqlDadosExpedicao({{"A;B", "x"}}), rtl::Exception);
  EXPECT_NE(TPassosPosFaturamento::sqlDadosExpedicao({{"SERIE", "Nome \"citado\""}}).find("\"Nome \"\"citado\"\"\""),
            std::string::npos);
  f->Free();
  for (const auto& [layout, fim] : std::vector<std::pair<int, const char*>>{{4904, " não está Ativo."},
                                                                            {4905, " não é do tipo Expedição."}}) {
    telas.Db().Exec({"UPDATE KORDA_FIN.CLIENTE SET ID_LAYOUT_ARQUIVO_EXP_REC = " + std::to_string(layout) +
                     " WHERE CODIGO_CLIENTE = 4902"});
    TF_eDoc_Nativo* g = Tela({4904});
    passos->enviarArquivoExpedicao(*g, *g->selecionarNFe());
    EXPECT_EQ(Vermelhas(*g), (std::vector<std::string>{"Arquivo Expedição não enviado porque o Layout " +
                                                       std::to_string(layout) +
                                                       " parametrizado nas Preferências do Cliente 4902" + fim}));
    g->Free();
  }
  // Value rules: a null number under "999" is one blank; a text is cut to its format; the edit mask.
  EXPECT_EQ(TPassosPosFaturamento::formatarNumeroCampo("99990,00", rtl::Variant(12.5)), "12,50");
  EXPECT_EQ(TPassosPosFaturamento::formatarNumeroCampo("00000000000000", rtl::Variant("7865757000102")),
            "07865757000102");
  EXPECT_EQ(TPassosPosFaturamento::formatarNumeroCampo("990,00", rtl::Variant("3,5")), "3,50");
  EXPECT_EQ(TPassosPosFaturamento::completarTextoCampo("XXXX", "Picanha"), "Pica");
  EXPECT_EQ(TPassosPosFaturamento::completarTextoCampo("XXXX", ""), "    ");
  EXPECT_EQ(TPassosPosFaturamento::aplicarMascara("99.999.999/9999-99;0;_", "27865757000102"), "27.865.757/0001-02");
  EXPECT_EQ(TPassosPosFaturamento::aplicarMascara("999-99", "12"), "12 -  ");
}

}  // namespace
