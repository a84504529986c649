// The CF-e SAT coupons: the accent folding, the tag lines of a row, the readers of the SAT host's
// delimited replies, and each coupon sent, queried, cancelled and printed against the SAT host.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "edoc/control/U_SAT.h"
#include "erpdb/SeedCupomSat.h"
#include "fiscalkit/foundation/utilities/Segredos.h"
#include "platform/data/ClientDataSet.h"
#include "platform/report/OutputDevice.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocPeer.h"
#include "peers/HttpPeer.h"
#include "tests/support/Command.h"

namespace {

using U_SAT::TF_SAT;
using U_SAT::TRetornoSAT;
using U_SAT::TSAT;

TEST(SAT, ReplaceCaracteresFoldsOnlyTheTable) {
  const std::pair<const char*, const char*> casos[] = {
      {"Ação", "Acao"}, {"Nº 12", "N. 12"}, {"1ª via", "1. via"}, {"Piñata", "Piñata"},
      {"ÉÈÊË ÚÙÛÜ ÇçÕõ", "EEEE UUUU CcOo"}, {"", ""},
  };
  for (const auto& [de, para] : casos) EXPECT_EQ(TF_SAT::ReplaceCaracteres(de), para) << de;
}

TEST(SAT, GerarTagsWritesTheRowUpToFim) {
  data::TClientDataSet ds("Tags");
  for (const char* c : {"versaoDadosEnt_A03", "CNPJ_E02", "xCpl_G04", "XNOME_E04", "FIM", "depois"})
    ds.FieldDefs().Add(c, data::ftString, 60);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("versaoDadosEnt_A03")->SetAsString(" 0.08 ");
  ds.FieldByName("CNPJ_E02")->SetAsString(" ");
  ds.FieldByName("XNOME_E04")->SetAsString("Açougue São João\r\nLtda");
  ds.FieldByName("depois")->SetAsString("x");
  ds.Post();
  rtl::TStringList l;
  TF_SAT::GerarTags(l, ds);
  ASSERT_EQ(l.Count(), 3u);
  EXPECT_EQ(l[0], "versaoDadosEnt_A03=0.08");
  EXPECT_EQ(l[1], "CNPJ_E02=");  // a blank value ends at the equal sign; the null xCpl_G04 is skipped
  EXPECT_EQ(l[2].substr(0, 26), "XNOME_E04=Acougue Sao Joao");
}

TEST(SAT, RepliesAreCutAtTheDelimiter) {
  TRetornoSAT r("|");
  EXPECT_EQ(r.LerRetornoEnvioSAT("P|K|06000|T"), "06000");
  EXPECT_EQ(r.FProtocolo, "P");
  EXPECT_EQ(r.FChave, "K");
  EXPECT_EQ(r.FDescricao, "|T");
  EXPECT_EQ(r.LerRetornoCancelamentoSAT("P2|07000|Cancelado|ok"), "07000");
  EXPECT_EQ(r.FProtocolo, "P2");
  EXPECT_EQ(r.FDescricao, "|Cancelado|ok");
  for (const char* data : {"2023-05-09", "20230509"}) {
    EXPECT_EQ(r.LerRetornoConsultaSAT(std::string("K9|x|06000|x|") + data + "|10:31:02|123|x|x|Autorizado|mais"),
              "06000");
    EXPECT_EQ(r.FDataEmissao, "09/05/2023") << data;
    EXPECT_EQ(r.FHoraEmissao, "10:31:02");
    EXPECT_EQ(r.FNumeroCupom, "123");
    EXPECT_EQ(r.FDescricao, "Autorizado");
    EXPECT_EQ(r.FChave, "K9");
  }
  // A date that is not one is an error naming it, never a wrong date.
  EXPECT_THROW(r.LerRetornoConsultaSAT("K9|x|06000|x|2023-5-9|10:31|1|x|x|A"), rtl::Exception);
  // Another delimiter than the coupon's.
  try {
    r.LerRetornoEnvioSAT("P;K;06000;T");
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Delimitador de arquivo"), std::string::npos);
  }
  try {
    r.VerificarExcecaoSAT("erro|Exception|Falha na comunicação com o SAT");
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), " Falha na comunicação com o SAT");
  }
  EXPECT_NO_THROW(r.VerificarExcecaoSAT("P|K|06000|T"));
}


// ---- The coupons against the SAT host ----

// The shop of the demo data with its terminal pointed at a SAT host played by the peer, and a
// printer that keeps what it prints.
struct Loja {
  Loja() {
    erpdb::SeedCupomSat(b.Db().Db());
    sat.CadastraEmpresa("12345678003615", {"LOJA", "caixa01", kSenha});
    b.Db().Exec({"UPDATE KORDA_PDV.PDV SET SAT_PORTA = '" + sat.Porta() + "', SAT_SENHA = '" +
                 vizGov::SegredoGuardado(kSenha) + "' WHERE SEQUENCIAL_PDV = 1"});
    report::RegisterDevice("Printer", [this] { return std::make_unique<Impressora>(this); });
  }
  // The coupon as the manager hands it over.
  static Edoc::TNFCe Cupom(double id) {
    Edoc::TNFCe c;
    c.id_NFCe = id;
    c.TipoEnvio = Edoc::TeCFE;
    return c;
  }
  // The coupon sent and issued; its key.
  std::string Emitido(double id) {
    TSAT s(id, Edoc::tcDBE);
    Edoc::TNFCe c = Cupom(id);
    return s.enviarCFESat(0, c, nullptr, nullptr).chaveAcesso;
  }
  std::string Linha(const std::string& sql) { return b.Db().Scalar(sql).IsNull() ? "" : b.Db().Scalar(sql).AsString(); }

  class Impressora : public report::OutputDevice {
   public:
    explicit Impressora(Loja* l) : l_(l) {}
    std::string Output(report::PrintJob& job, const report::PrintSettings& s) override {
      l_->impressos.push_back({job.Title(), s.printerName, job.PdfBytes()});
      return "";
    }

   private:
    Loja* l_;
  };
  struct Impresso {
    std::string titulo, impressora, pdf;
  };

  static constexpr const char* kSenha = "s3nha-do-caixa-01";
  BaseTelas b;
  TempDir dir;
  peers::GestorEdocPeer sat;
  std::vector<Impresso> impressos;
};

std::string Golden(const std::string& nome) {
  std::ifstream f(std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/cfe_sat/" + nome, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(SAT, TheAnonymousCouponInHomologationGivesTheReviewedTx2) {
  Loja l;
  TSAT s(3601, Edoc::tcDBE);
  Edoc::TNFCe c = Loja::Cupom(3601);
  s.GerarTX2Sat(0, c, nullptr, nullptr);
  EXPECT_EQ(c.NFCe->Text(), Golden("cupom-3601.tx2"));
}


// The buyer's lines of the header: a CPF, a company's tax number, a foreign buyer, a farm with
// its own tax number and address, and the tax numbers of production.
TEST(SAT, TheBuyerAndTheIssuerInTheHeader) {
  Loja l;
  const struct {
    const char *cpf, *uf, *propriedade, *ambiente;
    std::vector<std::string> linhas;
  } casos[] = {
      {"12345678909", "SP", "NULL", "2",
       {"CNPJ_E02=", "CPF_E03=12345678909", "XNOME_E04=Jose da Conceicao", "xLgr_G02=Rua Coracao de Maria",
        "nro_G03=S/N", "xBairro_G05=Jardim Acao", "xMun_G06=Campinas", "UF_G07=SP", "CNPJ_C02=11111111111111"}},
      {"44555666000181", "SP", "NULL", "2", {"CNPJ_E02=44555666000181", "xMun_G06=Campinas"}},
      {"12345678909", "EX", "NULL", "2", {"CNPJ_E02="}},
      {"12345678909", "SP", "3603", "2",
       {"CNPJ_E02=55667788000186", "xLgr_G02=Estrada Municipal SOR-040", "nro_G03=KM 12", "xBairro_G05=Zona Rural",
        "xMun_G06=Sorocaba", "UF_G07=SP"}},
      {"12345678909", "SP", "NULL", "1",
       {"CNPJ_B11=11222333000181", "CNPJ_C02=12345678003615", "IE_C12=244123456119"}},
  };
  for (const auto& c : casos) {
    l.b.Db().Exec({std::string("UPDATE KORDA_PDV.CUPOM SET CPF = '") + c.cpf + "', ID_PROPRIEDADE_RURAL = " +
                       c.propriedade + " WHERE ID_CUPOM = 3602",
                   std::string("UPDATE KORDA_FIN.CLIENTE SET UF = '") + c.uf + "' WHERE CODIGO_CLIENTE = 3602",
                   std::string("UPDATE KORDA_PDV.PARAMETRO_EMPRESA SET IDENTIFICACAO_AMBIENTE_NFCE = ") + c.ambiente});
    TSAT s(3602, Edoc::tcBDE);
    Edoc::TNFCe cupom = Loja::Cupom(3602);
    s.GerarTX2Sat(0, cupom, nullptr, nullptr);
    const std::string tx2 = cupom.NFCe->Text();
    for (const auto& linha : c.linhas) EXPECT_NE(tx2.find("\r\n" + linha + "\r\n"), std::string::npos) << c.cpf << " " << linha;
    // A foreign buyer or a farm with its own number gives no CPF line.
    if (std::string(c.uf) == "EX" || std::string(c.propriedade) != "NULL") {
      EXPECT_EQ(tx2.find("CPF_E03="), std::string::npos) << c.cpf;
    }
  }
  // The printer line, when the manager's parameters print at the SAT host.
  data::TClientDataSet p("Parametros");
  p.FieldDefs().Add("FORMA_IMPRESSAO", data::ftString, 1);
  p.FieldDefs().Add("NFCE_IMPRESSORA", data::ftString, 60);
  p.CreateDataSet();
  p.Append();
  p.FieldByName("FORMA_IMPRESSAO")->SetAsString("E");
  p.FieldByName("NFCE_IMPRESSORA")->SetAsString("CAIXA01-TERMICA");
  p.Post();
  TSAT s(3602, Edoc::tcDBE);
  Edoc::TNFCe cupom = Loja::Cupom(3602);
  s.GerarTX2Sat(0, cupom, &p, nullptr);
  EXPECT_TRUE(cupom.NFCe->Text().ends_with("SALVARPARTE=PAGAMENTO\r\nImpressora=CAIXA01-TERMICA\r\nSALVAR\r\n"));
  // The totals query of the form answers too.
  auto* f = U_SAT::F_SAT();
  ASSERT_NE(f, nullptr);
  f->Q_TagsSAT_Soma_Totais.ParamByName("P_ID_CUPOM").SetAsFloat(3601);
  f->Q_TagsSAT_Soma_Totais.Open();
  EXPECT_EQ(f->Q_TagsSAT_Soma_Totais.FieldByName("vDescSubtot_W19")->AsString(), "1.50");
  EXPECT_EQ(f->Q_TagsSAT_Soma_Totais.FieldByName("vAcresSubtot_W20")->AsString(), "0.30");
}

// Each missing parameter is refused with its own message, in order; the customer's checks hold for
// an identified customer only.
TEST(SAT, MissingParametersAreRefusedOneByOne) {
  Loja l;
  const struct {
    const char* sql;
    double cupom;
    const char* mensagem;
  } casos[] = {
      {"UPDATE KORDA_PDV.PDV SET SAT_IP = NULL", 3601, "Os parâmetros de comunicação do SAT não estão informados"},
      {"UPDATE KORDA_PDV.PARAMETROS SET SAT_DELIMITADOR = NULL", 3601, "O delimitador de campo utilizado"},
      {"UPDATE KORDA_PDV.PARAMETROS SET CNPJ_SOFTWARE_HOUSE = NULL", 3601, "O CNPJ da Software House"},
      {"UPDATE KORDA_PDV.PDV SET SAT_VERSAO = '  '", 3601, "A versão do SAT utilizado"},
      {"UPDATE KORDA_PDV.PARAMETRO_EMPRESA SET SAT_ID_MODELO_DOCUMENTO = NULL", 3601, "O modelo de documento"},
      {"UPDATE KORDA_PDV.PARAMETRO_EMPRESA SET SAT_SIGN_AC = NULL", 3601, "A assinatura do SAT"},
      {"UPDATE KORDA_FIN.CLIENTE SET CEP = NULL WHERE CODIGO_CLIENTE = 3602", 3602, "A UF do cliente"},
      {"UPDATE KORDA_FIN.CLIENTE SET CIDADE = NULL WHERE CODIGO_CLIENTE = 3602", 3602, "O município do cliente"},
      {"UPDATE KORDA_FIN.CLIENTE SET BAIRRO = NULL WHERE CODIGO_CLIENTE = 3602", 3602, "O bairro do cliente"},
      {"UPDATE KORDA_FIN.CLIENTE SET ENDERECO = NULL WHERE CODIGO_CLIENTE = 3602", 3602, "O endereço do cliente"},
      {"UPDATE KORDA_PDV.CUPOM SET ID_CUPOM = 9999 WHERE ID_CUPOM = 3602", 3602, "Cupom 3602 não encontrado."},
  };
  // Each change is made and undone in the main session, whose coupon query (tcBDE) sees it.
  for (const auto& c : casos) {
    l.b.Db().Db().StartTransaction();
    l.b.Db().Exec({c.sql});
    try {
      TSAT s(c.cupom, Edoc::tcBDE);
      ADD_FAILURE() << c.sql;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(std::string(e.what()).find(c.mensagem), 0u) << e.what();
    }
    // The anonymous consumer's coupon is not held back by the customer's address.
    if (c.cupom == 3602) {
      EXPECT_NO_THROW(TSAT(3601, Edoc::tcBDE)) << c.sql;
    }
    l.b.Db().Db().Rollback();
  }
}


// The anonymous coupon sent to the SAT host: issued, queried, written to the coupon row with the
// TX2 that went out, and its PDF, fetched from the SAT host, printed here; the cookie line carries
// the terminal's access once per request, and the password reaches nothing else.
TEST(SAT, ACouponSentIsIssuedRecordedAndPrinted) {
  Loja l;
  l.sat.DataEmissaoSat("2023-05-09", "10:31:02");
  // The answer comes late, but within the client's wait.
  l.sat.Falha(peers::GestorEdocFalha::Atrasa, 300, "/EdocAPIWeb/nfce/envia");
  U_KORDA::TRetornoManager r;
  {
    TSAT s(3601, Edoc::tcDBE);
    Edoc::TNFCe c = Loja::Cupom(3601);
    r = s.enviarCFESat(0, c, nullptr, nullptr);
    EXPECT_EQ(s.Stat(), "06000");
    EXPECT_EQ(s.numeroCupom(), "1");
    EXPECT_EQ(s.Serie(), "900004019");
  }
  const auto cupons = l.sat.CuponsSat();
  ASSERT_EQ(cupons.size(), 1u);
  EXPECT_EQ(cupons[0].tx2, Golden("cupom-3601.tx2"));
  EXPECT_EQ(r.situacao, "A");
  EXPECT_EQ(r.codigoRetorno, "100");
  EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da CFe pelo SAT.");
  EXPECT_EQ(r.chaveAcesso, cupons[0].chave);
  EXPECT_EQ(r.protocolo, cupons[0].protocolo);
  EXPECT_EQ(r.numero_documento, "1");
  EXPECT_EQ(l.Linha("SELECT SITUACAO || '|' || CHAVE_ACESSO || '|' || NUMERO_DOCUMENTO || '|' || SERIE_NFE || '|' || "
                    "TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 3601"),
            "A|" + cupons[0].chave + "|1|900004019|09/05/2023 10:31:02");
  EXPECT_EQ(l.Linha("SELECT TXT2 FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 3601"), Golden("cupom-3601.tx2"));
  // Printed on this machine's printer, from the SAT host's own PDF.
  ASSERT_EQ(l.impressos.size(), 1u);
  EXPECT_EQ(l.impressos[0].titulo, "CF-e " + cupons[0].chave);
  const std::string pdf = l.dir.Write("cupom.pdf", l.impressos[0].pdf);
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  EXPECT_NE(test_support::RunCommand("pdftotext '" + pdf + "' -").out.find("CF-e SAT " + cupons[0].chave),
            std::string::npos);
  // Send, query, print request: each with the terminal's cookie line; the PDF itself without it.
  const auto pedidos = l.sat.Http().Requests();
  ASSERT_EQ(pedidos.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pedidos[i].Header("Cookie"),
              std::string("EdocAPIWeb=cnpj=12345678003615&grupo=LOJA&usuario=caixa01&senha=") + Loja::kSenha + ";");
    EXPECT_EQ(pedidos[i].Header("Content-Language"), "pt-br");
    EXPECT_EQ(pedidos[i].Header("Accept"), "*/*");
  }
  EXPECT_EQ(pedidos[3].Header("Cookie"), "");

  // Printing at the SAT host's printer: its name and one copy go in the request.
  l.b.Db().Exec({"UPDATE KORDA_PDV.PDV SET FORMA_IMPRESSAO = 'E'"});
  TSAT caixa(1);
  EXPECT_EQ(caixa.ImprimirCFE(cupons[0].chave), "OK|Impresso|CAIXA01-TERMICA|");
  ASSERT_EQ(l.sat.ImpressoesSat().size(), 1u);
  EXPECT_EQ(l.sat.ImpressoesSat()[0].impressora, "CAIXA01-TERMICA");
  EXPECT_EQ(l.sat.ImpressoesSat()[0].quantidade, "1");
  EXPECT_EQ(l.impressos.size(), 1u);
}

// The SAT host issues the coupon but the connection drops before its answer: nothing is written
// but the TX2; the query brings the coupon in with the SAT's key, and sending again takes the
// issued coupon instead of issuing a second one.
TEST(SAT, ALostAnswerIsRecoveredByTheQueryWithoutASecondCoupon) {
  Loja l;
  l.sat.Falha(peers::GestorEdocFalha::Derruba, 0, "/EdocAPIWeb/nfce/envia");
  TSAT s(3601, Edoc::tcDBE);
  Edoc::TNFCe c = Loja::Cupom(3601);
  try {
    s.enviarCFESat(0, c, nullptr, nullptr);
    ADD_FAILURE() << "o envio sem resposta foi dado como feito";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(std::string(e.what()).find("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r"),
              0u);
    EXPECT_EQ(std::string(e.what()).find(Loja::kSenha), std::string::npos);
  }
  ASSERT_EQ(l.sat.CuponsSat().size(), 1u);
  const std::string chave = l.sat.CuponsSat()[0].chave;
  EXPECT_EQ(l.Linha("SELECT SITUACAO || '|' || NVL(CHAVE_ACESSO, '-') FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 3601"),
            "D|-");
  EXPECT_EQ(l.Linha("SELECT TXT2 FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 3601"), Golden("cupom-3601.tx2"));
  const U_KORDA::TRetornoManager q = s.ConsultarCFeSAT();
  EXPECT_EQ(q.situacao, "A");
  EXPECT_EQ(q.chaveAcesso, chave);
  EXPECT_EQ(l.Linha("SELECT SITUACAO || '|' || CHAVE_ACESSO FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 3601"), "A|" + chave);
  // The user sends again: the SAT is asked first and the coupon it has is taken (and printed).
  const U_KORDA::TRetornoManager r = s.enviarCFESat(0, c, nullptr, nullptr);
  EXPECT_EQ(r.situacao, "A");
  EXPECT_EQ(r.chaveAcesso, chave);
  EXPECT_EQ(l.sat.CuponsSat().size(), 1u);
  EXPECT_EQ(l.impressos.size(), 1u);
}

// A coupon the SAT refused may go again: the query does not know it, so it is sent once more.
TEST(SAT, ARefusedCouponIsSentAgain) {
  Loja l;
  l.sat.RecusaCupomSat("06098", "Rejeição: SAT em processamento");
  TSAT s(3601, Edoc::tcDBE);
  Edoc::TNFCe c = Loja::Cupom(3601);
  try {
    s.enviarCFESat(0, c, nullptr, nullptr);
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Problema ao Enviar CFe ao SAT: 0||06098|Rejeição: SAT em processamento"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(l.sat.CuponsSat().size(), 0u);
  EXPECT_EQ(l.Linha("SELECT SITUACAO FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 3601"), "D");
  EXPECT_EQ(s.enviarCFESat(0, c, nullptr, nullptr).situacao, "A");
  EXPECT_EQ(l.sat.CuponsSat().size(), 1u);
}

// Cancelling by key through a terminal: "07000" is the SAT's cancellation, anything else a problem
// described; the coupon row waits for the manager or for the query, which also settles a lost answer.
TEST(SAT, CancellationByKey) {
  Loja l;
  const std::string chave = l.Emitido(3601);
  TSAT caixa(1);
  l.sat.Falha(peers::GestorEdocFalha::Derruba, 0, "/EdocAPIWeb/nfce/cancela");
  EXPECT_THROW(caixa.CancelarCFESAT(chave, "Cliente desistiu da compra"), rtl::Exception);
  EXPECT_EQ(l.sat.CuponsSat()[0].status, "07000");
  U_KORDA::TRetornoManager r = caixa.CancelarCFESAT(chave, "Cliente desistiu da compra");
  EXPECT_EQ(r.situacao, "");
  EXPECT_EQ(r.descricaoRetorno, "\r Problema ao Cancelar CFe pelo SAT. \r07007: |Cupom já cancelado");
  EXPECT_EQ(l.Linha("SELECT SITUACAO FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 3601"), "A");
  TSAT s(3601, Edoc::tcDBE);
  r = s.ConsultarCFeSAT();
  EXPECT_EQ(r.situacao, "C");
  EXPECT_EQ(r.codigoRetorno, "101");
  EXPECT_EQ(l.Linha("SELECT SITUACAO FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 3601"), "C");
  // A coupon issued and cancelled at once.
  r = caixa.CancelarCFESAT(l.Emitido(3602), "Cliente desistiu da compra");
  EXPECT_EQ(r.situacao, "C");
  EXPECT_EQ(r.descricaoRetorno, "|Cupom cancelado com sucesso");
  EXPECT_EQ(r.protocoloCancelamento, l.sat.CuponsSat()[1].protocoloCancelamento);
}


// The query's replies as a SAT host may give them: both date forms, the cancellation, a status
// that changes nothing, the coupon the SAT does not know, an empty reply, the server's exception
// (with the password it echoed masked), a key whose check digit is wrong and another delimiter.
TEST(SAT, QueryRepliesAndWhatTheyWrite) {
  Loja l;
  peers::HttpPeer host;
  l.b.Db().Exec({"UPDATE KORDA_PDV.PDV SET SAT_PORTA = '" + std::to_string(host.Port()) + "'"});
  const std::string k = "35230511111111111111599000040190000010000010";
  const std::string senha = Loja::kSenha;
  const struct {
    std::string resposta, situacao, linha, erro;
  } casos[] = {
      {k + "|x|06000|0|2023-05-09|10:31:02|123|p|CFE|Autorizado|mais", "A", "A|" + k + "|123|09/05/2023 10:31:02", ""},
      {k + "|x|06000|0|20230509|103102|123|p|CFE|Autorizado", "A", "A|" + k + "|123|09/05/2023 10:31:02", ""},
      {k + "|x|07000|0|2023-05-09|10:31:02|123|p|CFE|Cancelado", "C", "C|" + k + "|123|-", ""},
      {k + "|x|06098|0|2023-05-09|10:31:02|123|p|CFE|Em processamento", "", "D|-|-|-", ""},
      {"Nenhum registro foi encontrado", "", "D|-|-|-", "O Cupom Consultado não foi encontrado no SAT."},
      {"  ", "", "D|-|-|-", "Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"},
      {"EXCEPTION|401|Acesso negado: senha=" + senha + " inválida", "", "D|-|-|-", " Acesso negado: senha=*** inválida"},
      {k.substr(0, 43) + "9|x|06000|0|2023-05-09|10:31:02|123|p|CFE|Autorizado", "", "D|-|-|-",
       "Chave de acesso inválida no retorno da consulta do SAT"},
      {k + ";x;06000;0;2023-05-09;10:31:02;123;p;CFE;Autorizado", "", "D|-|-|-", "O Delimitador de arquivo"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    l.b.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'D', CHAVE_ACESSO = NULL, NUMERO_DOCUMENTO = NULL, "
                   "DATA_AUTORIZACAO = NULL WHERE ID_CUPOM = 3601"});
    host.Reply("GET", "/EdocAPIWeb/nfce/consultaoffline", peers::PeerReply{200, c.resposta});
    TSAT s(3601, Edoc::tcDBE);
    try {
      EXPECT_EQ(s.ConsultarCFeSAT().situacao, c.situacao);
      EXPECT_EQ(c.erro, "");
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(std::string(e.what()).find(c.erro), 0u) << e.what();
      EXPECT_NE(c.erro, "");
      EXPECT_EQ(std::string(e.what()).find(senha), std::string::npos);
    }
    EXPECT_EQ(l.Linha("SELECT SITUACAO || '|' || NVL(CHAVE_ACESSO, '-') || '|' || NVL(TO_CHAR(NUMERO_DOCUMENTO), '-') "
                      "|| '|' || NVL(TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS'), '-') FROM KORDA_PDV.CUPOM "
                      "WHERE ID_CUPOM = 3601"),
              c.linha);
  }
  EXPECT_EQ(host.LastRequest().Target, "/EdocAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=3601");
}

// The shared form lives while any TSAT uses it: a second TSAT keeps working after the first is
// gone, and the form goes with the last one.
TEST(SAT, TheSharedFormLivesWhileAnyTsatUsesIt) {
  Loja l;
  auto primeiro = std::make_unique<TSAT>(3601, Edoc::tcDBE);
  TF_SAT* forma = U_SAT::F_SAT();
  ASSERT_NE(forma, nullptr);
  auto segundo = std::make_unique<TSAT>(1.0);
  EXPECT_EQ(U_SAT::F_SAT(), forma);
  primeiro.reset();
  ASSERT_EQ(U_SAT::F_SAT(), forma);
  {
    Edoc::TNFCe c = Loja::Cupom(3601);
    TSAT terceiro(3601, Edoc::tcBDE);
    EXPECT_EQ(terceiro.enviarCFESat(0, c, nullptr, nullptr).situacao, "A");
    EXPECT_EQ(segundo->ImprimirCFE(l.sat.CuponsSat()[0].chave).rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(l.impressos.size(), 2u);
    segundo.reset();
    EXPECT_EQ(U_SAT::F_SAT(), forma);
  }
  EXPECT_EQ(U_SAT::F_SAT(), nullptr);
}

// The coupon's PDF comes only from the SAT host's own address: an address elsewhere is refused
// before anything is fetched, and what is not a PDF is not printed.
TEST(SAT, ThePdfComesOnlyFromTheSatHost) {
  Loja l;
  const std::string chave = l.Emitido(3601);
  peers::HttpPeer outro;
  outro.Reply("GET", "/cupom.pdf", peers::PeerReply{200, peers::GestorEdocPeer::PdfCFe(chave)});
  const struct {
    std::string endereco, erro;
  } casos[] = {
      {outro.Url("/cupom.pdf"), "O endereço do PDF do cupom não é do servidor do SAT"},
      {"http://127.0.0.1:" + l.sat.Porta() + "@127.0.0.1:" + std::to_string(outro.Port()) + "/cupom.pdf",
       "O endereço do PDF do cupom não é do servidor do SAT"},
      {"http://127.0.0.1:" + l.sat.Porta() + "/EdocAPIWeb/pdf/nada.txt", "Not Found"},
  };
  TSAT caixa(1);
  for (const auto& c : casos) {
    l.sat.EnderecoPdfSat(c.endereco);
    try {
      caixa.ImprimirCFE(chave);
      ADD_FAILURE() << c.endereco;
    } catch (const rtl::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(outro.Requests().empty());
  EXPECT_EQ(l.impressos.size(), 1u);
}

}  // namespace
