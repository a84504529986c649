// Registering slips at the slip registration service and fetching their PDFs, against its loopback
// stand-in on two HTTPS hosts: what is stored with each receivable, the slip files and the request log.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "erpdb/Fixture.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_RegBoleto.h"
#include "peers/RegBoletoPeer.h"
#include "tests/platform/net/TestPki.h"

using namespace printing;

namespace {

// Field order is part of the contract: the tests fill this by position, so {902, "1002", "12345",
// "C-77", 0} overrides just the amount. An omitted tail keeps the defaults, which describe a slip
// the service accepts.
struct Titulo {
  double seq;
  std::string nosso, conta = "12345", convenio = "C-77";
  double valor = 150.25;
};

// A receivable without an id gives an empty text here, which is why the tests compare missing ids
// with "".
std::string Texto(const rtl::Variant& v) { return rtl::VarToStr(v); }

// A number as SQL text, whatever the locale.
std::string Sql(double v) {
  // to_chars writes the shortest text that reads back as the same double, 150.25 as "150.25", and
  // adds no terminator, so the string must end at r.ptr. No double needs more than 32 characters
  // in this form.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Each test gets a new object of this class, hence its own database fixture, peer and log box. The
// usual path is Receber to insert receivables, Inclui to register them, Imprime to fetch their
// PDFs, then Id, Log and Linhas to read what was left behind.
class RegBoleto : public ::testing::Test {
 protected:
  RegBoleto() : peer(TestPki().serverCertPem, TestPki().serverKeyPem) {
    // This is a reference to configuration shared by the whole process, so it is saved whole,
    // reset to defaults and then pointed at the peer. Without the reset, a value set elsewhere
    // could change what these tests see.
    slips::TConfiguracaoRegBoleto& c = slips::ConfiguracaoRegBoleto();
    antes = c;
    c = slips::TConfiguracaoRegBoleto{};
    c.HostPrincipalHomologacao = peer.UrlPrincipal();
    c.HostSecundarioHomologacao = peer.UrlSecundario();
    c.HostPrincipalProducao = "https://127.0.0.1:1";  // never reached: the accounts are homologation ones
    c.HostSecundarioProducao = "https://127.0.0.1:1";
    c.CnpjCedentePadrao = "58716523000119";
    // The peer's server certificate comes from the same test PKI, so the client has to be given
    // this CA to accept the loopback hosts over HTTPS.
    c.Tls.CAFile = TestPki().caPem;
    c.ConnectTimeoutMs = 2000;
    // The delayed answers in PerdeResposta rely on this limit being far below their 9000 ms; raise
    // one and the other has to follow.
    c.ReadTimeoutMs = 1000;
    c.PausaPdfMs = 1;
    // Key 77 and number 12345 match what DataSet() puts in its account columns. 'API' is also the
    // value the inclusion test later expects in the receivable's own TIPO_REMESSA.
    db.Exec({"INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, "
             "TIPO_REMESSA) VALUES (77, 1, '12345', 'API')"});
    log = std::make_unique<ui::TRichEdit>(nullptr);
  }
  // Puts the shared configuration back even when a test fails, because the fixture is destroyed
  // either way.
  ~RegBoleto() override { slips::ConfiguracaoRegBoleto() = antes; }

  // Replaces the current list instead of adding to it: after a second call DataSet() gives just
  // the new receivables, while the earlier rows stay in the table. Sequence numbers therefore must
  // not repeat within a test.
  void Receber(const std::vector<Titulo>& ts) {
    titulos = ts;
    for (const Titulo& t : ts)
      db.Exec({"INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, "
               "VALOR) VALUES (" + std::to_string(static_cast<int>(t.seq)) + ", 1, '" + t.nosso + "', " +
               Sql(t.valor) + ")"});
  }

  // The receivables as the managers hand them over, with the ids stored so far.
  std::unique_ptr<data::TClientDataSet> DataSet(bool comCnpj = true) {
    // Columns are declared in the same order in which the values are pushed below, since
    // AppendRecord matches them by position. A new column needs its value at the same place in
    // both lists; CNPJ is left out of both when comCnpj is false.
    auto ds = std::make_unique<data::TClientDataSet>();
    auto& d = ds->FieldDefs();
    d.Add("SEQUENCIAL_TITULO_RECEBER", data::ftFloat);
    d.Add("ID_INTEGRACAO_REGBOLETO", data::ftString, 100);
    d.Add("NUMERO_TITULO_BANCO", data::ftString, 20);
    d.Add("SEQ_CONTA_CORRENTE_DEFAULT", data::ftFloat);
    d.Add("VALOR", data::ftFloat);
    d.Add("certificado_boleto_vencimento", data::ftDateTime);
    d.Add("certificado_boleto_dias_aviso", data::ftInteger);
    if (comCnpj) d.Add("CNPJ", data::ftString, 14);
    d.Add("conta_homologada", data::ftString, 1);
    d.Add("CONTA_CORRENTE_DEFAULT", data::ftString, 20);
    d.Add("CODIGO_BANCO", data::ftString, 3);
    d.Add("ID_ESPECIE_COBRANCA", data::ftString, 10);
    d.Add("NOME_CLIENTE", data::ftString, 60);
    d.Add("DESCONTO_ABATIMENTO", data::ftFloat);
    d.Add("VALOR_MULTA", data::ftFloat);
    d.Add("DIAS_PROTESTO", data::ftInteger);
    ds->CreateDataSet();
    // The id is read from the table at each call, so a data set built after a run carries the ids
    // that run stored. Number, account, agreement and amount come from titulos, not from the
    // table.
    for (const Titulo& t : titulos) {
      std::vector<rtl::Variant> v = {
          rtl::Variant(t.seq),
          db.Scalar("SELECT ID_INTEGRACAO_REGBOLETO FROM KORDA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " +
                    std::to_string(static_cast<int>(t.seq))),
          rtl::Variant(t.nosso), rtl::Variant(77.0), rtl::Variant(t.valor),
          rtl::Variant::FromDate(rtl::Date() + 400), rtl::Variant(30)};
      if (comCnpj) v.push_back(rtl::Variant(std::string("11222333000181")));
      // Value of conta_homologada. With "0" the requests go to the homologation hosts, which are
      // the peer's.
      for (const char* s : {"0"}) v.push_back(rtl::Variant(std::string(s)));
      v.push_back(rtl::Variant(t.conta));
      v.push_back(rtl::Variant(std::string("104")));
      v.push_back(rtl::Variant(t.convenio));
      // The accented letters are needed: the inclusion test looks for their Windows-1252 bytes in
      // the request.
      v.push_back(rtl::Variant(std::string("Açougue São João")));
      v.push_back(rtl::Variant(0.0));
      v.push_back(rtl::Variant(2.5));
      v.push_back(rtl::Variant(5));
      ds->AppendRecord(v);
    }
    return ds;
  }

  std::unique_ptr<data::TClientDataSet> Observacao() {
    // The two placeholders are filled from the row: VALOR_MULTA 2.5 becomes "2,50", and
    // DIAS_PROTESTO 5 becomes the sentence about protest after 5 days. The full stops then split
    // the text into two messages.
    auto obs = std::make_unique<data::TClientDataSet>();
    obs->FieldDefs().Add("OBSERVACAO_BOLETO", data::ftString, 400);
    obs->CreateDataSet();
    obs->AppendRecord({rtl::Variant(std::string("Multa de R$ <valor_multa> após o vencimento. <dias protesto>."))});
    return obs;
  }

  // Data sets are built afresh for each run, so calling this twice acts like two separate runs by
  // the user. Without the log box, refusals come out as dialogs or as an exception.
  void Inclui(bool comLog = true) {
    auto ds = DataSet();
    auto obs = Observacao();
    IncluiBoletosRegBoleto(*ds, *obs, comLog ? log.get() : nullptr);
  }
  // The origin decides what happens to slip files already stored: "E-DOC" replaces them,
  // "TITULOS_RECEBER" keeps them and adds the new one.
  void Imprime(const std::string& origem) {
    auto ds = DataSet();
    ImprimeBoletosRegBoleto(*ds, "GESTAO_VENDAS", origem, "", log.get());
  }

  std::string Id(double seq) {
    return Texto(db.Scalar("SELECT ID_INTEGRACAO_REGBOLETO FROM KORDA_FIN.TITULO_RECEBER WHERE "
                           "SEQUENCIAL_TITULO_RECEBER = " + std::to_string(static_cast<int>(seq))));
  }
  // Result and message of each log row, in order.
  std::vector<std::string> Log() {
    // Sorting by the history key gives the order of writing. A row with no message ends after the
    // colon and space, as in "901 Sucesso: ".
    std::vector<std::string> r;
    for (const auto& row : db.Rows("SELECT SEQUENCIAL_TITULO_RECEBER, RESULTADO, MENSAGEM FROM "
                                   "KORDA_FIN.HISTORICO_REGBOLETO ORDER BY ID_HISTORICO_REGBOLETO"))
      r.push_back(Texto(row[0]) + " " + Texto(row[1]) + ": " + Texto(row[2]));
    return r;
  }
  std::vector<std::string> Linhas() {
    std::vector<std::string> r;
    // Colour is turned into a two-character prefix, "R " for red, "G " for green and two spaces
    // for anything else, so one string comparison covers both colour and text.
    for (const ui::TRichLine& l : log->Lines()) r.push_back((l.Color == ui::clRed ? "R " : l.Color == ui::clGreen ? "G " : "  ") + l.Text);
    return r;
  }
  void PerdeResposta(const std::vector<peers::RegBoletoFalha>& falhas);
  size_t Inclusoes() {
    size_t n = 0;
    // The comparison adds 1 for a request to the inclusion path and 0 for others, so status
    // queries on the same host do not count.
    for (const auto& r : peer.Principal().Requests()) n += r.Path == "/api/v1/boletos/lote";
    return n;
  }

  // Members are built in this order, so the peer is already listening on its addresses when the
  // constructor body copies them into the configuration.
  erpdb::Fixture db;
  peers::RegBoletoPeer peer;
  slips::TConfiguracaoRegBoleto antes;
  std::unique_ptr<ui::TRichEdit> log;
  // The rows the next DataSet() will give. Tests also assign it directly to choose among
  // receivables already inserted, without a second insert.
  std::vector<Titulo> titulos;
};

}  // namespace

TEST_F(RegBoleto, InclusionAnswersEndInIdsLogRowsAndLogLines) {
  Receber({{901, "1001"},
           {902, "1002", "12345", "C-77", 0},   // the service refuses the amount: no id
           {903, "1001"},                       // the same our-number: the service answers the existing id
           {904, "1004", "99999"},              // an account of another creditor: 403
           {905, "1005", "12345", ""}});        // no agreement: 400
  // Has to be set before the run, since it makes the peer refuse receivable 904's account.
  peer.ContaProibida("99999");
  Inclui();
  const std::string id = Id(901);
  EXPECT_EQ(id, "rb-0001-Q");
  // The duplicate ends with a usable id although its log row says Erro: the id is taken from the
  // refusal itself.
  EXPECT_EQ(Id(903), id);
  EXPECT_EQ(Id(902), "");
  EXPECT_EQ(Id(904), "");
  EXPECT_EQ(Id(905), "");
  EXPECT_EQ(Texto(db.Scalar("SELECT TIPO_REMESSA FROM KORDA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 903")),
            "API");
  // Five slips were sent, but just 1001 was registered: three were refused and the duplicate
  // points to the first.
  EXPECT_EQ(peer.Registros().size(), 1u);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "901 Sucesso: Boleto com título nosso número 1001 foi incluído.",
                       "902 Erro: \"TituloValor\":\"Valor do título inválido\"",
                       "903 Erro: \"TituloNossoNumero\":\"Nosso número já cadastrado para esta conta\"",
                       "904 Erro: {\"_mensagem\":\"Conta não pertence ao cedente\"}",
                       "905 Erro: {\"_mensagem\":\"Campos obrigatórios do cedente não informados\"}"}));
  // The box does not follow the order of the rows: refusals come first and the green line for 901
  // last. The duplicate 903 has a row in the history table but no line here.
  EXPECT_EQ(Linhas(), (std::vector<std::string>{
                          "R Ocorreu um erro:\"TituloValor\":\"Valor do título inválido\"",
                          "R Boleto com título nosso número 1004 não foi incluído. ",
                          "R Número do Banco, Conta e/ou Dígito Verificador Inválidos. ",
                          "R Boleto com o título nosso número 1005 não foi incluído. ",
                          "R Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio "
                          "Número. Campos Obrigatórios. ",
                          "G Boleto com título nosso número 1001 foi incluído."}));
  // What the service received: Windows-1252 text with the creditor's CNPJ and the mapped fields.
  const peers::RecordedRequest primeiro = peer.Principal().Requests().front();
  EXPECT_EQ(primeiro.Header("cnpj-cedente"), "11222333000181");
  // E7 and E3 are ç and ã as single bytes in Windows-1252; UTF-8 would need two bytes for each, so
  // this fails if the body is sent unconverted.
  EXPECT_NE(primeiro.Body.find("A\xE7ougue S\xE3o Jo\xE3o"), std::string::npos);
  const auto corpo = nlohmann::json::parse(peer.Registros().at(id).corpo);
  EXPECT_EQ(corpo["TituloValor"], "150,25");
  // The amount gets a decimal comma and two places, 2.5 to "2,50", and "após" loses its accent.
  EXPECT_EQ(corpo["TituloMensagem01"], "Multa de R$ 2,50 apos o vencimento.");
  EXPECT_EQ(corpo["TituloMensagem02"], "Sujeito a Protesto apos 5 dias do Vencimento.");

  // A slip the service knows is neither sent again nor logged; one it forgot is cleared and sent again.
  peer.Principal().Requests();
  // This local is a request count and hides the member antes, which holds the saved configuration.
  const size_t antes = Inclusoes();
  db.Exec({"UPDATE KORDA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_REGBOLETO = 'esquecido' WHERE SEQUENCIAL_TITULO_RECEBER = 902"});
  // Receivable 902 now has an amount of 10, as the service refused it with 0. The amount is
  // changed here because DataSet() reads it from this list.
  titulos = {{901, "1001"}, {902, "1002", "12345", "C-77", 10}};
  db.Exec({"UPDATE KORDA_FIN.TITULO_RECEBER SET VALOR = 10 WHERE SEQUENCIAL_TITULO_RECEBER = 902"});
  const size_t linhasLog = Log().size();
  Inclui();
  // One more request proves both halves: 901 was left alone and 902 was sent again.
  EXPECT_EQ(Inclusoes(), antes + 1);
  // The number after 0001 shows that the earlier refusals used up no id.
  EXPECT_EQ(Id(902), "rb-0002-Q");
  EXPECT_EQ(Log().size(), linhasLog + 1);
}

TEST_F(RegBoleto, WithoutLogBoxRefusalsAreDialogsAndAnException) {
  // One slip for each way out: 901 has no agreement and ends in a dialog, 902 has a zero amount
  // and ends in the exception, and 903 is valid.
  Receber({{901, "1001", "12345", ""}, {902, "1002", "12345", "C-77", 0}, {903, "1003"}});
  // One scripted answer for the one dialog expected, the missing agreement of slip 1001.
  auto driver = ui::ScriptedUiDriver::FromText("answer OK\n");
  ui::ScopedUiDriver s(driver);
  try {
    Inclui(false);
    ADD_FAILURE() << "a refused slip must end in an exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Ocorreu um erro:\"TituloValor\":\"Valor do título inválido\"");
  }
  ASSERT_EQ(driver->Messages().size(), 1u);
  EXPECT_EQ(driver->Messages()[0],
            " Boleto 1001 não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente "
            "Convenio Número. Campos Obrigatórios.");
  // The slip after the refused ones was still registered.
  EXPECT_EQ(Id(903), "rb-0001-Q");
}

// Each fault leaves the slip registered at the service without its id here; the next run sends the same
// our-number again and stores the id the service answers for it.
void RegBoleto::PerdeResposta(const std::vector<peers::RegBoletoFalha>& falhas) {
  // n gives the receivable its key and our-number (910 and "200", then 911 and "201") and also the
  // expected count of registrations, so the peer must hold none when this is called.
  int n = 0;
  for (peers::RegBoletoFalha f : falhas) {
    SCOPED_TRACE(n);
    const double seq = 910 + n;
    Receber({{seq, "20" + std::to_string(n)}});
    peer.Falha(f, 9000);  // well past the time-out: the client counts it coarsely
    EXPECT_ANY_THROW(Inclui());
    EXPECT_EQ(Id(seq), "");
    // Eight characters cover a three-digit key, a space and "Erro", as in "910 Erro"; keys of
    // another length would break the comparison.
    EXPECT_EQ(Log().back().substr(0, 8), std::to_string(static_cast<int>(seq)) + " Erro");
    Inclui();
    const auto regs = peer.Registros();
    // The peer kept the slip from the failed run, so the second run must not add another: after
    // fault n there are n + 1 registrations.
    EXPECT_EQ(regs.size(), static_cast<size_t>(n + 1));
    // Ids count up with a fixed width, so the last key in the sorted map is the newest
    // registration.
    EXPECT_EQ(Id(seq), (--regs.end())->first);
    ++n;
  }
}

TEST_F(RegBoleto, DroppedOrUnreadableInclusionAnswerEndsNextRunWithTheSameIdAndA500RegistersNothing) {
  PerdeResposta({peers::RegBoletoFalha::Derruba, peers::RegBoletoFalha::JsonRuim});
  Receber({{920, "3001"}});
  peer.Falha(peers::RegBoletoFalha::Erro500);
  // Unlike a lost answer, a 500 does not throw when there is a log box: the slip is reported in
  // red and the run returns.
  Inclui();
  EXPECT_EQ(Id(920), "");
  EXPECT_EQ(Linhas().back().rfind("R Boleto com título nosso número 3001 não foi incluído. HTTP", 0), 0u) << Linhas().back();
  Inclui();
  // The two lost answers used ids 1 and 2. Getting 3 here shows that the 500 registered nothing.
  EXPECT_EQ(Id(920), "rb-0003-Q");
}

// The peer answers after 9000 ms while the client stops reading after 1000 ms, so the slip is
// registered but its id arrives too late.
TEST_F(RegBoleto, LateInclusionAnswerEndsNextRunWithTheSameId) { PerdeResposta({peers::RegBoletoFalha::Atrasa}); }

TEST_F(RegBoleto, CertificateCheck) {
  Receber({{901, "1001"}});
  // Has the expiry date but not the warning days, so the check must stop at the missing column and
  // name it.
  auto semColuna = std::make_unique<data::TClientDataSet>();
  semColuna->FieldDefs().Add("certificado_boleto_vencimento", data::ftDateTime);
  semColuna->CreateDataSet();
  EXPECT_THROW(
      {
        try {
          VerificaCertificadoRegBoleto(*semColuna);
        } catch (const rtl::Exception& e) {
          EXPECT_STREQ(e.what(), "Atenção! Campo [certificado_boleto_dias_aviso] não informado no processo de "
                                 "Inclusão do RegBoleto");
          // Rethrown so that EXPECT_THROW still sees the exception after its text was compared.
          throw;
        }
      },
      rtl::Exception);
  auto ds = DataSet();
  ds->Edit();
  // The day of expiry already counts as expired, so today's date is the boundary case.
  ds->FieldByName("certificado_boleto_vencimento")->SetAsDateTime(rtl::Date());
  ds->Post();
  try {
    auto obs = Observacao();
    IncluiBoletosRegBoleto(*ds, *obs, log.get());
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("O Certificado está Vencido desde " +
                                              rtl::FormatDateTime("dd/mm/yyyy", rtl::Date(), rtl::TFormatSettings::Brazilian()) + "!", 0),
              0u);
  }
  // The check runs before anything is sent, so an expired certificate leaves no request at the
  // service.
  EXPECT_TRUE(peer.Principal().Requests().empty());
  // Close to expiry: a warning, and the inclusion goes on.
  ds->Edit();
  // Three days lie inside the 30-day window, which gives the warning dialog.
  ds->FieldByName("certificado_boleto_vencimento")->SetAsDateTime(rtl::Date() + 3);
  ds->Post();
  auto driver = ui::ScriptedUiDriver::FromText("answer OK\n");
  ui::ScopedUiDriver s(driver);
  auto obs = Observacao();
  IncluiBoletosRegBoleto(*ds, *obs, log.get());
  ASSERT_EQ(driver->Messages().size(), 1u);
  EXPECT_EQ(driver->Messages()[0].rfind("Faltam 3 dias para o vencimento do Certificado! É ", 0), 0u);
  EXPECT_EQ(Id(901), "rb-0001-Q");
}

TEST_F(RegBoleto, FetchedPdfsAreStoredByCallOrigin) {
  Receber({{901, "1001"}, {902, "1002"}, {903, "1003"}, {904, "1004"}});
  Inclui();
  // Receivables 901 and 902 each start with an old file, to show replacing for one call origin and
  // adding for the other.
  db.Exec({"INSERT INTO KORDA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
           "NOME_ARQUIVO, BOLETO_IMPRESSO) VALUES (500, 901, 'antigo.pdf', 'x')",
           "INSERT INTO KORDA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
           "NOME_ARQUIVO, BOLETO_IMPRESSO) VALUES (501, 902, 'antigo.pdf', 'x')"});
  peer.Situacao(Id(903), "FALHA", "CEP do sacado inválido");
  db.Exec({"UPDATE KORDA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_REGBOLETO = 'desconhecido' WHERE SEQUENCIAL_TITULO_RECEBER = 904"});
  const size_t logAntes = Log().size();
  const size_t baixasAntes = peer.Secundario().Requests().size();

  // 902 is left out of this run, so its old file is still there for the second half of the test.
  titulos = {{901, "1001"}, {903, "1003"}, {904, "1004"}};
  Imprime("E-DOC");
  const std::string hoje = rtl::FormatDateTime("dd-mm-yyyy", rtl::Date(), rtl::TFormatSettings::Brazilian());
  auto arquivos = db.Rows("SELECT NOME_ARQUIVO, BOLETO_IMPRESSO, ORIGEM, VALOR_BOLETO FROM KORDA_FIN.TITULO_RECEBER_BOLETO "
                          "WHERE SEQUENCIAL_TITULO_RECEBER = 901");
  // One row means the old file was deleted when the new one was stored.
  ASSERT_EQ(arquivos.size(), 1u);
  // The file name carries today's date and the id without its hyphens: rb-0001-Q becomes rb0001Q.
  EXPECT_EQ(Texto(arquivos[0][0]), "pb_" + hoje + "_rb0001Q.pdf");
  EXPECT_EQ(Texto(arquivos[0][1]), peers::RegBoletoPeer::Pdf("rb-0001-Q"));
  EXPECT_EQ(Texto(arquivos[0][2]), "A");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / ("pb_" + hoje + "_rb0001Q.pdf")));
  // The failed slip: discarded and its id cleared, nothing downloaded.
  EXPECT_EQ(Id(903), "");
  EXPECT_TRUE(peer.Registros().at("rb-0003-Q").descartado);
  // The single new request on the second host is the download for 901; neither the failed slip nor
  // the unknown id caused one.
  EXPECT_EQ(peer.Secundario().Requests().size(), baixasAntes + 1);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 903").AsFloat(), 0);
  const auto log = Log();
  // Skips the rows written by the inclusion run, so just the three rows of the print run are
  // compared.
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(logAntes), log.end()),
            (std::vector<std::string>{"901 Sucesso: ", "903 erro: Boleto em situação de Falha", "904 Sucesso: "}));
  EXPECT_EQ(Linhas().back(), "  Atenção! Boleto em situação de Falha, por favor, verifique os dados do título. Motivo: "
                             "CEP do sacado inválido");

  // From the receivables screen the new file is added to the stored ones.
  titulos = {{902, "1002"}};
  Imprime("TITULOS_RECEBER");
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 902").AsFloat(), 2);

  // While the service still processes the print nothing is stored; the row is logged.
  peer.ImpressaoProcessando(true);
  Imprime("E-DOC");
  EXPECT_EQ(Log().back(), "902 erro: Impressão em processamento");
  // "E-DOC" would have replaced both files, so a count of 2 shows that nothing was deleted either.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 902").AsFloat(), 2);
}

TEST_F(RegBoleto, StoredPdfPassesQpdfAndReadsWithPdftotext) {
  Receber({{901, "1001"}});
  Inclui();
  Imprime("E-DOC");
  const std::string pdf = Texto(db.Scalar("SELECT BOLETO_IMPRESSO FROM KORDA_FIN.TITULO_RECEBER_BOLETO"));
  const std::string arquivo = (std::filesystem::temp_directory_path() / "korda-regboleto-teste.pdf").string();
  rtl::SaveFileBytes(arquivo, pdf);
  // Needs qpdf and pdftotext on the machine. The quotes keep a temporary path with spaces as one
  // argument, and a result of 0 means qpdf accepted the file.
  EXPECT_EQ(std::system(("qpdf --check '" + arquivo + "' > /dev/null").c_str()), 0);
  FILE* p = popen(("pdftotext '" + arquivo + "' -").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string texto;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) texto.append(buf, n);
  // Waits for pdftotext to end, so the file is removed only after its reader is done.
  pclose(p);
  std::remove(arquivo.c_str());
  EXPECT_NE(texto.find("Boleto registrado rb-0001-Q"), std::string::npos);
}

// A fetched slip that cannot be stored is an error of its row, and from the managers the stored slip
// files stay as they were: the old ones are deleted only together with the new one's insert.
TEST_F(RegBoleto, SlipFileThatCannotBeStoredKeepsTheOldOnesAndIsAnError) {
  Receber({{901, "1001"}});
  Inclui();
  // Without the sequence no key can be drawn for the new row, so storing fails after the PDF was
  // fetched.
  db.Exec({"INSERT INTO KORDA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
           "NOME_ARQUIVO, BOLETO_IMPRESSO) VALUES (500, 901, 'antigo.pdf', 'x')",
           "DROP SEQUENCE KORDA_FIN.SQ_TITULO_RECEBER_BOLETO"});
  // Returns normally: the failure is reported in the log row and in a red line, not by an
  // exception.
  Imprime("E-DOC");
  EXPECT_EQ(Texto(db.Scalar("SELECT NOME_ARQUIVO FROM KORDA_FIN.TITULO_RECEBER_BOLETO")), "antigo.pdf");
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO").AsFloat(), 1);
  EXPECT_EQ(Log().back().rfind("901 Erro: ", 0), 0u) << Log().back();
  EXPECT_EQ(Linhas().back().rfind("R ", 0), 0u) << Linhas().back();
}
