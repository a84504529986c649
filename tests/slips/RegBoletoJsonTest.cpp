// The slip registration service's field maps, the print request, the observation messages, the text
// utilities, the readers of its answers and its addresses.
#include <gtest/gtest.h>

#include "platform/data/ClientDataSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/UDeDadosParaJSON.h"
#include "slips/U_RegBoletoServicos.h"

using namespace slips;
using T = TJSONTipoCampo;

namespace {

// One row with a column of each kind the module's data sets give.
std::unique_ptr<data::TClientDataSet> Linha() {
  auto ds = std::make_unique<data::TClientDataSet>();
  ds->FieldDefs().Add("VALOR", data::ftFloat);
  ds->FieldDefs().Add("QTD", data::ftInteger);
  ds->FieldDefs().Add("TEXTO", data::ftString, 40);
  ds->FieldDefs().Add("hibrido", data::ftString, 10);
  ds->FieldDefs().Add("NAO", data::ftString, 10);
  ds->FieldDefs().Add("BOOL", data::ftBoolean);
  ds->FieldDefs().Add("DATA", data::ftDate);
  ds->FieldDefs().Add("MOMENTO", data::ftDateTime);
  ds->FieldDefs().Add("VAZIA", data::ftDate);
  ds->CreateDataSet();
  // Values follow the column order above. "true" and "false" are texts, to be told apart from the
  // real boolean in BOOL, and VAZIA is null, which is a different case from a column that does not
  // exist.
  ds->AppendRecord({rtl::Variant(1234.5), rtl::Variant(7), rtl::Variant(std::string("ÁGUA Á")),
                    rtl::Variant(std::string("true")), rtl::Variant(std::string("false")), rtl::Variant(true),
                    rtl::Variant::FromDate(rtl::EncodeDate(2027, 1, 15)),
                    rtl::Variant::FromDate(rtl::EncodeDateTime(2027, 1, 15, 8, 30, 5, 120)), rtl::Variant::Null()});
  return ds;
}

}  // namespace

TEST(RegBoletoJson, EachKindOfMappedValue) {
  auto ds = Linha();
  // The result depends on both the mapped type and the column's own kind. 1234.5 becomes
  // "1.234,50" as money but "1234,5" as numeric, while an integer column gives a bare 7 as numeric
  // and no field as money. A missing column still writes a default: 0, "", false or null.
  struct Caso {
    const char* coluna;
    T tipo;
    const char* esperado;  // the JSON value written, "-" when the field is left out
  } casos[] = {
      {"VALOR", T::tpMoney, R"("1.234,50")"},
      {"QTD", T::tpMoney, "-"},
      {"AUSENTE", T::tpMoney, "0"},
      {"VALOR", T::tpNumeric, R"("1234,5")"},
      {"QTD", T::tpNumeric, "7"},
      {"TEXTO", T::tpNumeric, "-"},
      {"AUSENTE", T::tpNumeric, "0"},
      {"QTD", T::tpInteger, "7"},
      {"AUSENTE", T::tpInteger, "0"},
      {"TEXTO", T::tpString, R"("AGUA A")"},
      {"DATA", T::tpString, R"("15/01/2027")"},
      {"AUSENTE", T::tpString, R"("")"},
      {"", T::tpString, R"("")"},
      {"hibrido", T::tpBoolean, "true"},
      {"NAO", T::tpBoolean, "false"},
      {"BOOL", T::tpBoolean, "true"},
      {"AUSENTE", T::tpBoolean, "false"},
      {"DATA", T::tpDate, R"("15-01-2027")"},
      {"MOMENTO", T::tpDateTime, R"("15-01-2027T08:30:05.120")"},
      {"VAZIA", T::tpDate, "null"},
      {"AUSENTE", T::tpDateTime, "null"},
  };
  for (const Caso& c : casos) {
    // A new object for each case, so a field left out cannot be mistaken for one written by the
    // case before.
    TJsonOrdenado o = TJsonOrdenado::object();
    EscreveCampo(*ds, TDeDadosParaJSON(c.coluna, "campo", c.tipo), o);
    // contains() is asked first because a written null and an absent field are different results:
    // "null" against "-".
    const std::string obtido = o.contains("campo") ? o["campo"].dump() : "-";
    EXPECT_EQ(obtido, c.esperado) << c.coluna << " as type " << static_cast<int>(c.tipo);
  }
}

TEST(RegBoletoJson, InclusionMapWritesEveryFieldInOrderWithDefaults) {
  auto ds = Linha();
  TJsonOrdenado o = TJsonOrdenado::object();
  EscreveCampos(*ds, ListaCamposBoleto(), o);
  // The row has nine columns, yet all 59 fields appear, because fields whose column is missing get
  // their default.
  ASSERT_EQ(o.size(), 59u);
  // The object keeps the order of insertion, so checking its first and last keys checks that the
  // map is written in order.
  EXPECT_EQ(o.begin().key(), "TituloLocalPagamento");
  EXPECT_EQ(o["TituloValor"], "1.234,50");
  EXPECT_EQ(o["TituloCodigoMulta"], "");
  EXPECT_EQ(o["hibrido"], true);
  EXPECT_EQ((--o.end()).key(), "hibrido");
  // The counts pin the size of each map: adding or removing a mapped field means changing the
  // number here.
  EXPECT_EQ(ListaCamposCedente().size(), 11u);
  EXPECT_EQ(ListaCamposConta().size(), 10u);
  EXPECT_EQ(ListaCamposConvenio().size(), 15u);
  // The print request keeps alphanumeric ids as strings.
  EXPECT_EQ(MontaJsonImpressao(*ds, ListaCamposImpressao(), {"rb-0001-Q", "42"}),
            R"({"TipoImpressao":0,"Boletos":["rb-0001-Q","42"]})");
}

TEST(RegBoletoJson, ObservationIsCutIntoMessages) {
  // Longer than the 70 characters a message can hold.
  const std::string longa(75, 'x');
  // A message ends at a full stop, and text after the last stop is dropped. Line breaks vanish
  // without a space, giving "Linhaum.". A sentence is cut at 70 characters: 75 x's lose their tail
  // and the stop, while 69 y's plus the stop just fit. Eight messages are the limit, so "i." and
  // "j." are lost.
  struct Caso {
    std::string obs;
    std::vector<std::string> msgs;
  } casos[] = {
      {"Não receber após o vencimento. Sujeito a Protesto após 5 dias do Vencimento.",
       {"Nao receber apos o vencimento.", "Sujeito a Protesto apos 5 dias do Vencimento."}},
      {"Sem ponto nenhum", {}},
      {"   ", {}},
      {"Linha\r\num. Resto sem ponto", {"Linhaum."}},
      {longa + ".", {std::string(70, 'x')}},
      {std::string(69, 'y') + ".", {std::string(69, 'y') + "."}},
      {"a.b.c.d.e.f.g.h.i.j.", {"a.", "b.", "c.", "d.", "e.", "f.", "g.", "h."}},
      {"Ação €.", {"Acao ?."}},
  };
  for (const Caso& c : casos) EXPECT_EQ(MensagensObservacao(c.obs), c.msgs) << c.obs;
}

TEST(RegBoletoJson, TextUtilities) {
  EXPECT_EQ(TFMXUtils::ReplaceHexToString(R"(S\u00e3o Jo\u00e3o \u0041)"), "São João A");
  EXPECT_EQ(TFMXUtils::ReplaceHexToString("sem escape"), "sem escape");
  // A digit that is not hexadecimal, or fewer than four of them, raises an error instead of
  // leaving the text as it was.
  EXPECT_THROW(TFMXUtils::ReplaceHexToString(R"(fim \u00G1)"), rtl::EConvertError);
  EXPECT_THROW(TFMXUtils::ReplaceHexToString(R"(fim \u00)"), rtl::EConvertError);
  // Letters with a plain counterpart are replaced by it, including ç, º and ª; ß has none here and
  // becomes a question mark.
  EXPECT_EQ(TFMXUtils::RemoveAcento("Ação ÉÍÓÚ çñ ºª ß"), "Acao EIOU cn oa ?");
  // é counts as the single byte E9, not as its two UTF-8 bytes.
  EXPECT_EQ(TFMXUtils::StringToHex("Aé"), "41E9");
  EXPECT_EQ(TFMXUtils::ReplaceCommaText(R"("a","b c")"), "a,b c");
}

TEST(RegBoletoJson, InclusionAnswerReaders) {
  const nlohmann::json ok = nlohmann::json::parse(R"({"_sucesso":[{"idintegracao":"rb-1"}],"_falha":[]})");
  // The status depends on which list has an entry: one in _sucesso means SUCESSO, one in _falha
  // means ERRO.
  EXPECT_EQ(StatusInclusaoRegBoleto(ok), "SUCESSO");
  EXPECT_EQ(IdIntegracaoSucessoRegBoleto(ok), "rb-1");
  const nlohmann::json dup = nlohmann::json::parse(
      R"({"_sucesso":[],"_falha":[{"_dados":{"idintegracao":"rb-7"},"_erro":{"erros":{"TituloNossoNumero":"já existe"}}}]})");
  EXPECT_EQ(StatusInclusaoRegBoleto(dup), "ERRO");
  // A refused duplicate carries the id of the existing registration, which lets the inclusion
  // store it despite the error.
  EXPECT_EQ(IdIntegracaoFalhaRegBoleto(dup), "rb-7");
  // The error text is the JSON of the erros object without its outer braces, the form that also
  // appears in the log rows.
  EXPECT_EQ(ErroInclusaoRegBoleto(dup), R"("TituloNossoNumero":"já existe")");
  const nlohmann::json semId =
      nlohmann::json::parse(R"({"_sucesso":[],"_falha":[{"_erro":{"erros":{"TituloValor":"inválido"}}}]})");
  // A refusal without _dados is normal and gives an empty id, whereas asking for a success id when
  // there is none throws.
  EXPECT_EQ(IdIntegracaoFalhaRegBoleto(semId), "");
  EXPECT_THROW(IdIntegracaoSucessoRegBoleto(semId), rtl::Exception);
  // An answer with neither list cannot be classified, so it throws rather than counting as a
  // refusal.
  EXPECT_THROW(StatusInclusaoRegBoleto(nlohmann::json::object()), rtl::Exception);

  EXPECT_EQ(ProtocoloImpressaoRegBoleto(R"({"_dados":{"protocolo":"p-9"}})"), "p-9");
  struct Caso {
    const char* resposta;
    const char* mensagem;
  } ruins[] = {{R"({"outro":1})", "Atenção boleto não processado! Objeto _dados não encontrado"},
               {"<html>", "Resposta do RegBoleto não é um JSON válido"},
               {R"({"_dados":{}})", "Resposta do RegBoleto sem o membro protocolo"}};
  // Three stages can fail, each with its own message: text that is not JSON, JSON without _dados,
  // and _dados without protocolo.
  for (const Caso& c : ruins) {
    try {
      ProtocoloImpressaoRegBoleto(c.resposta);
      ADD_FAILURE() << c.resposta;
    } catch (const rtl::Exception& e) {
      // Only the start is compared, so the message may carry further details after it.
      EXPECT_EQ(std::string(e.what()).rfind(c.mensagem, 0), 0u) << e.what();
    }
  }
}

TEST(RegBoletoJson, AddressesFollowTheProductionSwitch) {
  // A local configuration, so this test neither reads nor changes the shared one.
  TConfiguracaoRegBoleto cfg;
  // The trailing slash is deliberate: the address expected below has a single slash between host
  // and path.
  cfg.HostPrincipalProducao = "https://prod.example/";
  cfg.HostPrincipalHomologacao = "https://homolog.example";
  cfg.HostSecundarioProducao = "https://pdf.example";
  TServicosRegBoleto s(cfg);
  // The switch is read when an address is asked for, so changing it on the same object moves the
  // next address to the other host.
  s.Producao = "1";
  EXPECT_EQ(s.IncluiServicoBoleto(), "https://prod.example/api/v1/boletos/lote");
  EXPECT_EQ(s.ProtocoloPDF(), "https://pdf.example/api/v1/boletos/impressao/lote/");
  EXPECT_EQ(s.GeraArquivoRemessa(), "https://homolog.example/api/v1/remessas/lote");
  s.Producao = "0";
  EXPECT_EQ(s.ConsultaBoleto(), "https://homolog.example/api/v1/boletos");
  // An address the installation did not set is an error, never a relative request.
  try {
    s.ProtocoloPDF();
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    // HostSecundarioHomologacao was left unset above; the message names both the host and the
    // environment, so the user can tell which setting is missing.
    EXPECT_STREQ(e.what(), "Endereço do RegBoleto (secundário, homologação) não configurado");
  }
}
