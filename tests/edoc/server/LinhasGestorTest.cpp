// The document server's replies as the managers read them: document lines and their states,
// coupon lines, status cuts, rejections and the parameters of the connection.
#include <gtest/gtest.h>

#include <string>

#include "edoc/events/GestorEdoc.h"

namespace {

using GestorEdoc::TListaLinha;

// nprotenvio|chave|cstat|motivo|situacao|envemail|email|dtCanc|dtAut|numero|serie|nprotcanc|xml
std::string Linha(const std::string& situacao, const std::string& motivo, const std::string& chave,
                  const std::string& resto = "") {
  // The text ends with the delimiter after the series, so whatever resto holds starts at the
  // cancellation protocol. The empty field is the cancellation date. The return code stays 100
  // even for rejected lines, so the state letters tested below must come from the situation, the
  // reason, the key and the list.
  return "135260000000001|" + chave + "|100|" + motivo + "|" + situacao + "|Sim|a@b.com||10/12/2026 10:00:00|1001|1|" +
         resto;
}

constexpr const char* kChave55 = "50261244332211000105550010000010011123456784";
// Differs from the key above in its 35th digit alone, the emission form: 1 there, 4 here. That
// digit is enough to make a line count as EPEC.
constexpr const char* kChaveEpec = "50261244332211000105550010000010014123456784";

// The reason can outrank the situation: an authorised line whose reason says the batch is still
// processing gives "P". A rejection normally gives "D", but "P" when the reason reports a
// duplicate or an earlier authorisation, or when the key is EPEC. A situation with no matching
// rule comes back as the server wrote it, as "PENDENTE" does.
TEST(LinhaDocumento, ServerSituationsBecomeStateLetters) {
  struct Caso {
    const char* situacao;
    const char* motivo;
    const char* chave;
    // The kind of document changes the outcome: the same rejection for an issue date later than
    // the receipt gives "P" for an MDF-e and "D" for an NF-e.
    TListaLinha lista;
    const char* esperado;
  } casos[] = {
      {"AUTORIZADA", "Autorizado o uso da NF-e", kChave55, TListaLinha::NFe, "A"},
      {"autorizada", "Lote em processamento", kChave55, TListaLinha::NFe, "P"},
      {"REJEITADA", "Rejeição: Duplicidade de NF-e", kChave55, TListaLinha::NFe, "P"},
      {"REJEITADA", "Rejeição: Falha no schema", kChave55, TListaLinha::NFe, "D"},
      {"REJEITADA", "Rejeição: Falha no schema", kChaveEpec, TListaLinha::NFe, "P"},
      {"REJEITADA", "NF-e já AUTORIZADO anteriormente", kChave55, TListaLinha::NFe, "P"},
      {"INUTILIZADA", "Inutilizada", kChave55, TListaLinha::NFe, "D"},
      {"INUTILIZADA", "Inutilizada", kChaveEpec, TListaLinha::NFe, "INUTILIZADA"},
      {"RECEBIDA", "Recebido", kChave55, TListaLinha::NFe, "RECEBIDA"},
      {"RECEBIDA", "Recebido", kChaveEpec, TListaLinha::NFe, "P"},
      {"CANCELADA", "Cancelamento homologado", kChave55, TListaLinha::NFe, "C"},
      {"DENEGADA", "Uso denegado", kChave55, TListaLinha::NFe, "G"},
      {"ENCERRADA", "Encerrado", kChave55, TListaLinha::MDFe, "E"},
      {"REJEITADA", "Data de emissão posterior a data/hora de recebimento", kChave55, TListaLinha::MDFe, "P"},
      {"REJEITADA", "Data de emissão posterior a data/hora de recebimento", kChave55, TListaLinha::NFe, "D"},
      {"PENDENTE", "Aguardando", kChave55, TListaLinha::NFSe, "PENDENTE"},
      {"ENVIADA", "Uso indevido", kChave55, TListaLinha::NFe, "P"},
      {"", "", "", TListaLinha::NFe, ""},
  };
  for (const Caso& c : casos) {
    const auto r = GestorEdoc::LerLinhaDocumento(Linha(c.situacao, c.motivo, c.chave), '|', 7, c.lista);
    EXPECT_EQ(r.situacao, c.esperado) << c.situacao << " / " << c.motivo << " / " << c.chave;
  }
}

// Fields are found by position, so this test pins the order of the whole line. The model, emission
// form and check digit are not sent as fields; they are cut from the access key.
TEST(LinhaDocumento, FieldsKeyPartsXmlAndClosingFields) {
  const std::string xml = "<nfeProc versao=\"4.00\"><NFe/></nfeProc>";
  // "99" lands in the cancellation protocol and the wrapped text in the XML field. The CDATA
  // wrapper must be gone from the result, while the quotes and tags inside it stay untouched.
  auto r = GestorEdoc::LerLinhaDocumento(Linha("AUTORIZADA", "ok", kChaveEpec, "99|<![CDATA[" + xml + "]]>"), '|', 7,
                                         TListaLinha::NFe);
  EXPECT_EQ(r.id_documento, 7);
  EXPECT_EQ(r.protocolo, "135260000000001");
  EXPECT_EQ(r.codigoRetorno, "100");
  EXPECT_EQ(r.eMailEnviado, "Sim");
  EXPECT_EQ(r.destinatariosEmail, "a@b.com");
  EXPECT_EQ(r.dataAutorizacao, "10/12/2026 10:00:00");
  EXPECT_EQ(r.numero_documento, "1001");
  EXPECT_EQ(r.serie_documento, "1");
  EXPECT_EQ(r.protocoloCancelamento, "99");
  EXPECT_EQ(r.xmlDestinatario, xml);
  // Digits 21 and 22 of the key give the model, digit 35 the emission form and the last one the
  // check digit.
  EXPECT_EQ(r.modeloDocumento, "55");
  EXPECT_EQ(r.formaEmissao, "4");
  EXPECT_EQ(r.digitoChaveAcesso, "4");
  // The reason is just "ok" here, so the mark comes from the 4 in the key.
  EXPECT_TRUE(r.EPEC);
  // " EPEC " anywhere in the line marks it too.
  r = GestorEdoc::LerLinhaDocumento(Linha("REJEITADA", "Registro EPEC aceito", kChave55), '|', 1, TListaLinha::NFe);
  EXPECT_TRUE(r.EPEC);
  // With an ordinary key this rejection would give "D"; the EPEC mark keeps it in processing.
  EXPECT_EQ(r.situacao, "P");
  // The closing date and protocol of an MDF-e follow the cancellation protocol.
  r = GestorEdoc::LerLinhaDocumento(Linha("ENCERRADA", "ok", kChave55, "|11/12/2026|958000000001"), '|', 1,
                                    TListaLinha::MDFe);
  // The extra text opens with a delimiter, which leaves the cancellation protocol empty. The
  // closing date then takes the position that held the XML in the NF-e line above.
  EXPECT_EQ(r.dataEncerramento, "11/12/2026");
  EXPECT_EQ(r.protocoloEncerramento, "958000000001");
  // Another delimiter reads the same fields; a line without delimiters has only its first.
  std::string outra = Linha("AUTORIZADA", "ok", kChave55);
  for (char& c : outra)
    if (c == '|') c = '#';
  EXPECT_EQ(GestorEdoc::LerLinhaDocumento(outra, '#', 1, TListaLinha::NFe).chaveAcesso, kChave55);
  // The key is the second field, so plain text from the server gives an empty key instead of an
  // error.
  EXPECT_EQ(GestorEdoc::LerLinhaDocumento("Nenhum registro encontrado", '|', 1, TListaLinha::NFe).chaveAcesso, "");
}

// Coupons have their own rules. A rejection becomes "D" only when the reason is a real refusal,
// such as an invalid CPF; a timeout, a key not found at SEFAZ or a NULL in the reason gives "P".
// Authorised and cancelled coupons keep "A" and "C" even when the reason is NULL.
TEST(LinhaCupom, CouponStatesPatternsAndNull) {
  struct Caso {
    const char* situacao;
    const char* motivo;
    const char* esperado;
  } casos[] = {
      {"AUTORIZADA", "Autorizado o uso da NFC-e", "A"},
      {"REJEITADA", "Rejeição: Lote em processamento", "P"},
      {"REJEITADA", "Rejeição: CPF inválido", "D"},
      {"INUTILIZADA", "", "D"},
      {"CANCELADA", "", "C"},
      {"DENEGADA", "", "G"},
      {"R", "Operation timed out after 30000 ms", "P"},
      {"REJEITADA", "Chave não consta na base de dados da SEFAZ", "P"},
      {"REJEITADA", "InvalidContentType", "P"},
      {"", "Documento ENVIADO ao servidor", "P"},
      {"REGISTRADA", "Existe NFe ja autorizado", "P"},
      {"REGISTRADA", "Registrada", "REGISTRADA"},
      {"", "NULL", "P"},
      {"AUTORIZADA", "null", "A"},
      {"CANCELADA", "NULL", "C"},
      {"REJEITADA", "valor NULL no campo", "P"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(GestorEdoc::LerLinhaCupom(Linha(c.situacao, c.motivo, kChave55), '|').situacao, c.esperado)
        << c.situacao << " / " << c.motivo;
  // A line that stops at a blank cancellation protocol has no XML field, and the result is empty.
  EXPECT_EQ(GestorEdoc::LerLinhaCupom(Linha("AUTORIZADA", "ok", kChave55, " "), '|').xmlDestinatario, "");
  // XML without a CDATA wrapper is taken as it stands.
  EXPECT_EQ(GestorEdoc::LerLinhaCupom(Linha("AUTORIZADA", "ok", kChave55, "9|<xml/>"), '|').xmlDestinatario, "<xml/>");
}

TEST(StatusGestor, EachReaderSkipsItsOwnCharacters) {
  const std::string resposta =
      "AMBIENTE=Homologação|\r\nMODOATUAL=FSDA;\r\nSCAN=107|Serviço em Operação\r\nNORMAL=108|Serviço "
      "Paralisado;Momentaneamente\r\n[Estatística]\r\nLotes=2";
  struct Caso {
    // Characters dropped after "SCAN=" and "NORMAL=". In "107|Serviço em Operação", 4 drops
    // "107|"; 3 leaves the bar, which is cleaned away, so both give the same text. 13 also drops
    // "Serviço e" and leaves "m Operação". The count is in characters, not UTF-8 bytes, or the ç
    // would shift the cut.
    std::size_t scan, normal;
    const char* sitScan;
    const char* sitSefaz;
  } casos[] = {
      {4, 4, "Serviço em Operação", "Serviço Paralisado Momentaneamente"},      // the server screen's status panel
      {3, 3, "Serviço em Operação", "Serviço Paralisado Momentaneamente"},       // the coupons' reader
      {13, 13, "m Operação", "aralisado Momentaneamente"},                      // the coupons' NF-e reader
  };
  for (const Caso& c : casos) {
    const auto s = GestorEdoc::LerStatus(resposta, c.scan, c.normal);
    EXPECT_EQ(s.ambiente, "Homologação");
    EXPECT_EQ(s.modo, "FSDA");
    EXPECT_EQ(s.scan, c.sitScan) << c.scan;
    EXPECT_EQ(s.sefaz, c.sitSefaz) << c.normal;
  }
  // Without "[Estatística]" the tax authority's status is empty.
  EXPECT_EQ(GestorEdoc::LerStatus("AMBIENTE=P MODOATUAL=Normal SCAN=107|ok NORMAL=107|ok", 4, 4).sefaz, "");
  // The name is matched without regard to case, and the value ends at the line break.
  EXPECT_EQ(GestorEdoc::ValorConfiguracao("ModoOperacao=EPEC\r\nNumeroAutomatico=1\r\n", "numeroautomatico"), "1");
  EXPECT_EQ(GestorEdoc::ValorConfiguracao("ModoOperacao=EPEC", "NumeroAutomatico"), "");
}

// Exceptions, rejections and the granted voiding (code 102) raise their description: a caller that
// asks for the check is told the outcome as the message.
TEST(RejeicaoGestor, ExceptionsRejectionsAndTheGrantedVoidingRaiseTheirMessage) {
  // The message is the third field. Code 102 raises although it reports success, while 135 passes.
  // Text that begins with "exception" but has no delimiter does not raise.
  struct Caso {
    const char* resposta;
    const char* mensagem;  // empty: no raise
  } casos[] = {
      {"135260000000009|102|Inutilização de número homologado", "Inutilização de número homologado"},
      {"135260000000009|135|Evento registrado", ""},
      {"EXCEPTION|EvizManNFeException|Série não cadastrada", "Série não cadastrada"},
      {"0|241|REJEICAO: Um número da faixa já foi utilizado", "REJEICAO: Um número da faixa já foi utilizado"},
      {"0|206|Rejeição: NF-e já está inutilizada", "Rejeição: NF-e já está inutilizada"},
      {"exception sem delimitador", ""},
  };
  for (const Caso& c : casos) {
    if (*c.mensagem == '\0') {
      EXPECT_NO_THROW(GestorEdoc::ValidarRejeicao(c.resposta, '|')) << c.resposta;
      continue;
    }
    try {
      GestorEdoc::ValidarRejeicao(c.resposta, '|');
      ADD_FAILURE() << c.resposta;
    } catch (const GestorEdoc::EGestorEdoc& e) {
      // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
      EXPECT_STREQ(e.what(), c.mensagem);
    }
  }
}

TEST(ParametrosGestor, TheFirstMissingParameterIsNamedAndAFailedSetUpLeavesNoConnection) {
  const GestorEdoc::TParametrosGestor completo{"127.0.0.1", "8080", "G", "u", "s", "|", "44332211000105"};
  struct Caso {
    // A pointer to member lets each row blank one field of an otherwise complete set.
    std::string GestorEdoc::TParametrosGestor::*campo;
    const char* mensagem;
  } casos[] = {{&GestorEdoc::TParametrosGestor::host, "Atenção! Host não configurado!"},
               {&GestorEdoc::TParametrosGestor::porta, "Atenção! Porta não configurada!"},
               {&GestorEdoc::TParametrosGestor::grupo, "Atenção! Grupo não configurado!"},
               {&GestorEdoc::TParametrosGestor::usuario, "Atenção! Usuario não configurado!"},
               {&GestorEdoc::TParametrosGestor::senha, "Atenção! Senha não configurada!"},
               {&GestorEdoc::TParametrosGestor::delimitador, "Atenção! Delimitador não configurado!"}};
  for (const Caso& c : casos) {
    net::TIdHTTP http;
    std::string url, d;
    // The complete set-up runs first so that the header, address and delimiter are filled;
    // otherwise the checks for emptiness after the failure would prove nothing.
    GestorEdoc::ConfigurarConexao(http, completo, url, d);
    EXPECT_EQ(url, "http://127.0.0.1:8080");
    EXPECT_EQ(http.Request.CustomHeaders,
              std::vector<std::string>{"Cookie: EdocAPIWeb=cnpj=44332211000105&grupo=G&usuario=u&senha=s;"});
    GestorEdoc::TParametrosGestor p = completo;
    // Spaces alone count as missing.
    p.*c.campo = "  ";
    try {
      GestorEdoc::ConfigurarConexao(http, p, url, d);
      ADD_FAILURE() << c.mensagem;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.mensagem);
    }
    // Nothing of the earlier set-up stays in force.
    EXPECT_TRUE(http.Request.CustomHeaders.empty());
    EXPECT_EQ(url, "");
    EXPECT_EQ(d, "");
    // With the address cleared, a request made after the failed set-up ends in the manager's own
    // exception.
    EXPECT_THROW(GestorEdoc::Obter(http, url, "/EdocAPIWeb/nfe/status"), GestorEdoc::EGestorEdoc);
  }
}

}  // namespace
