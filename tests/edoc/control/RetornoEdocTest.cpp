// The answer readers on published and hand-written answers, the state letters and the text routines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "edoc/control/U_RetornoEdoc.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Document.h"
#include "platform/xml/XmlError.h"

namespace {

using namespace U_RetornoEdoc;
using U_KORDA::TRetornoManager;

// The whole file is read in one go. A missing or empty sample fails the check with its name, but
// the empty text is still returned: a gtest ASSERT needs a void function, so the caller runs on
// and its own checks fail too.
std::string Amostra(const std::string& nome) {
  std::ifstream f(std::string(KORDA_SAMPLES_DIR) + "/nfe/" + nome);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_FALSE(s.str().empty()) << nome;
  return s.str();
}

// The answer inside a SOAP envelope, as the component hands it to the readers.
std::string Corpo(const std::string& envelope, const std::string& elemento) {
  // The document stays in a local while the element is found. The markup comes back as a string of
  // its own, so the caller holds nothing that depends on the parsed tree.
  auto doc = xml::Document::Parse(envelope);
  return doc.Root().Find(elemento).Markup();
}

// The answer as the XML list holds it.
std::string ComoLista(const std::string& xml) {
  // A string list may rewrite line ends and close the last line. The expected text takes the same
  // route as the reader's list, so the comparison does not depend on how a sample file ends its
  // lines.
  rtl::TStringList l;
  l.SetText(xml);
  return l.Text();
}

// The state letter a caller derives from a reader's status code.
std::string Letra(const std::string& cStat) {
  // Text that is no number counts as 0, which gives "D". That is why an answer with an empty
  // status or the sample status "stri" is expected to give "D".
  int codigo = 0;
  return retornarSituacaoPorCodigo(rtl::TryStrToInt(cStat, codigo) ? codigo : 0);
}

// The leading space lets it be pasted straight after an element name. Some answers below carry the
// namespace and some do not, so the readers have to find elements either way.
const std::string kNs = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// Query answers and what they become: status, key, protocols and dates, and the state letter.
TEST(RetornoEdoc, ReadsDocumentQueryAnswers) {
  // The rows are filled by position and nearly every field is a string, so a field added in the
  // middle would shift the expected values without a compile error. Add new ones at the end.
  struct Caso {
    const char* nome;
    std::string xml;
    std::string situacao, descricao, chave, protocolo, dataAutorizacao, protocoloCanc, dataCanc, protocoloEnc, letra;
  };
  // This must stay equal to the key inside the published nfeProc sample, because the first row
  // expects it from that file as well as from the answers built here.
  const std::string chave = "43180906929383000163550010000000261000010301";
  // The nfeProc row has no status at the top, so status and reason stay empty though key and
  // protocol are read. In the cancelled row, event 110111 supplies cancellation protocol 222, the
  // document keeps 111, and 333 from event 110110 must appear nowhere. In the registration row,
  // the event's 135 replaces the root's 100 and protocol 444 counts as a cancellation although no
  // event type is given. Time offsets are dropped, not converted: 14:05:09-03:00 stays 14:05:09.
  const Caso casos[] = {
      {"authorised (published nfeProc)", Amostra("nfe_layout4_com_prot.xml"), "", "", chave, "143180006932433",
       "25/09/2018 16:21:05", "", "", "", "D"},
      {"authorised",
       "<retConsSitNFe" + kNs +
           "><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
           "<protNFe><infProt><chNFe>" +
           chave +
           "</chNFe><dhRecbto>2019-03-07T14:05:09-03:00</dhRecbto>"
           "<nProt>143190000000001</nProt><cStat>100</cStat></infProt></protNFe></retConsSitNFe>",
       "100", "Autorizado o uso da NF-e", chave, "143190000000001", "07/03/2019 14:05:09", "", "", "", "A"},
      {"denied",
       "<retConsSitNFe" + kNs +
           "><cStat>110</cStat><xMotivo>Uso Denegado</xMotivo><protNFe><infProt>"
           "<chNFe>" +
           chave +
           "</chNFe><dhRecbto>2019-03-08T10:00:00-03:00</dhRecbto><nProt>1431900002</nProt>"
           "</infProt></protNFe></retConsSitNFe>",
       "110", "Uso Denegado", chave, "1431900002", "08/03/2019 10:00:00", "", "", "", "G"},
      {"cancelled by event (a correction letter beside it is ignored)",
       "<retConsSitNFe" + kNs +
           "><cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo>"
           "<protNFe><infProt><chNFe>" +
           chave +
           "</chNFe><dhRecbto>2019-03-07T14:05:09</dhRecbto><nProt>111</nProt>"
           "</infProt></protNFe>"
           "<procEventoNFe><evento/><retEvento><infEvento><tpEvento>110111</tpEvento><chNFe>" +
           chave +
           "</chNFe>"
           "<nProt>222</nProt><dhRegEvento>2019-03-09T08:30:00-03:00</dhRegEvento></infEvento></retEvento></"
           "procEventoNFe>"
           "<procEventoNFe><retEvento><infEvento><tpEvento>110110</tpEvento><nProt>333</nProt>"
           "<dhRegEvento>2019-03-10T08:30:00</dhRegEvento></infEvento></retEvento></procEventoNFe></retConsSitNFe>",
       "101", "Cancelamento de NF-e homologado", chave, "111", "07/03/2019 14:05:09", "222", "09/03/2019 08:30:00", "",
       "C"},
      {"MDF-e closed",
       "<retConsSitMDFe><cStat>132</cStat><xMotivo>Encerramento de MDF-e homologado</xMotivo>"
       "<protMDFe><infProt><chMDFe>50190312345678000195580010000000011000000010</chMDFe>"
       "<nProt>950</nProt><dhRecbto>2019-03-01T09:00:00</dhRecbto></infProt></protMDFe>"
       "<procEventoMDFe><retEventoMDFe><infEvento><tpEvento>110112</tpEvento><nProt>951</nProt>"
       "<dhRegEvento>2019-03-02T18:00:00</dhRegEvento></infEvento></retEventoMDFe></procEventoMDFe>"
       "</retConsSitMDFe>",
       "132", "Encerramento de MDF-e homologado", "50190312345678000195580010000000011000000010", "950",
       "01/03/2019 09:00:00", "", "", "951", "E"},
      // Prefixed element names are the same answer.
      {"published query answer with prefixed names", Amostra("retConsSitNFe_v4.00.xsd.xml"), "stri", "string", "string",
       "string", "14/02/2004 16:44:14", "string", "27/10/2014 07:44:59", "", "D"},
      {"event registration inside a query overrides the root status",
       "<retConsSitNFe><cStat>100</cStat><retEnvEvento><retEvento><infEvento><cStat>135</cStat>"
       "<xMotivo>Evento registrado</xMotivo><chNFe>" +
           chave +
           "</chNFe><nProt>444</nProt>"
           "<dhRegEvento>2019-04-01T10:11:12-03:00</dhRegEvento></infEvento></retEvento></retEnvEvento></"
           "retConsSitNFe>",
       "135", "Evento registrado", chave, "", "", "444", "01/04/2019 10:11:12", "", "C"},
      {"consumption rejected", "<retConsSitNFe><cStat>656</cStat><xMotivo>Consumo Indevido</xMotivo></retConsSitNFe>",
       "656", "Consumo Indevido", "", "", "", "", "", "", "X"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TRetornoManager r;
    // The answers below contain no receipt number, so this value can only disappear if the reader
    // clears the record before filling it.
    r.recibo = "left over";
    lerRetornoConsultaDocumento(c.xml, r);
    EXPECT_EQ(r.situacao, c.situacao);
    EXPECT_EQ(r.descricaoSituacao, c.descricao);
    EXPECT_EQ(r.chaveAcesso, c.chave);
    EXPECT_EQ(r.protocolo, c.protocolo);
    EXPECT_EQ(r.dataAutorizacao, c.dataAutorizacao);
    EXPECT_EQ(r.protocoloCancelamento, c.protocoloCanc);
    EXPECT_EQ(r.dataCancelamento, c.dataCanc);
    EXPECT_EQ(r.protocoloEncerramento, c.protocoloEnc);
    EXPECT_EQ(r.recibo, "");  // a fresh record
    // An ASSERT, because the next line dereferences the list and a null one would end the whole
    // run instead of failing this case.
    ASSERT_TRUE(r.XML);
    EXPECT_EQ(r.XML->Text(), ComoLista(c.xml));
    // The letter is derived from the status just read, so this also checks that the two routines
    // agree: 132 gives "E", 110 gives "G", 656 gives "X".
    EXPECT_EQ(Letra(r.situacao), c.letra);
  }
}

TEST(RetornoEdoc, ReadsReceiptQueriesEntryByEntry) {
  // Batch and document values differ on purpose, so that a mix-up shows: the batch has status 104
  // and time 14:05:09, while K1 has status 100 and 14:05:10. K2 and K3 have no protocol or date.
  const std::string resposta =
      "<retConsReciNFe" + kNs +
      "><nRec>351000000000001</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
      "<dhRecbto>2019-03-07T14:05:09-03:00</dhRecbto>"
      "<protNFe><infProt><chNFe>K1</chNFe><dhRecbto>2019-03-07T14:05:10</dhRecbto><nProt>P1</nProt>"
      "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
      "<protNFe><infProt><chNFe>K2</chNFe><cStat>110</cStat><xMotivo>Uso Denegado</xMotivo></infProt></protNFe>"
      "<protNFe><infProt><chNFe>K3</chNFe><cStat>204</cStat><xMotivo>Duplicidade de NF-e</xMotivo></infProt></protNFe>"
      "</retConsReciNFe>";
  // The expected size is the larger of the announced count and the three protocols in the answer:
  // 0 and 2 give 3, 5 gives 5.
  struct Caso {
    int qtde;
    size_t entradas;
  };
  // Fewer documents announced than protocols answered: every protocol is kept, nothing is
  // written past the end; more announced: the extra entries stay empty.
  for (Caso c : {Caso{3, 3}, Caso{2, 3}, Caso{0, 3}, Caso{5, 5}}) {
    SCOPED_TRACE(c.qtde);
    U_KORDA::TRetornoRecibo r;
    // The answer has no cUF, so the empty value expected further down proves that the receipt
    // record is reset as well.
    r.cUF = "35";
    lerRetornoConsultaRecibo(resposta, c.qtde, r);
    EXPECT_EQ(r.nRec, "351000000000001");
    EXPECT_EQ(r.cStat, "104");
    EXPECT_EQ(r.xMotivo, "Lote processado");
    EXPECT_EQ(r.dhRecbto, "07/03/2019 14:05:09");
    EXPECT_EQ(r.cUF, "");
    // The loop below indexes three entries without checking, so a wrong size has to stop the test
    // here.
    ASSERT_EQ(r.protNFe.size(), c.entradas);
    const char* chaves[] = {"K1", "K2", "K3"};
    // These follow from the statuses 100, 110 and 204, in the order of the answer. The batch's own
    // 104 would give "P" for all three.
    const char* letras[] = {"A", "G", "P"};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(r.protNFe[i].chaveAcesso, chaves[i]);
      EXPECT_EQ(Letra(r.protNFe[i].situacao), letras[i]);
      ASSERT_TRUE(r.protNFe[i].XML);
      // Each entry keeps the complete batch answer, not just its own protNFe element.
      EXPECT_EQ(r.protNFe[i].XML->Text(), ComoLista(resposta));
    }
    EXPECT_EQ(r.protNFe[0].protocolo, "P1");
    EXPECT_EQ(r.protNFe[0].dataAutorizacao, "07/03/2019 14:05:10");
    EXPECT_EQ(r.protNFe[1].descricaoSituacao, "Uso Denegado");
    // Only the count of 5 gets into this loop, for entries 3 and 4. The joined text is empty only
    // if both fields are.
    for (size_t i = 3; i < r.protNFe.size(); ++i) EXPECT_EQ(r.protNFe[i].chaveAcesso + r.protNFe[i].situacao, "");
  }

  // The published receipt answer (its signature beside infProt is not a value).
  U_KORDA::TRetornoRecibo p;
  // The sample's status is not a number. The reader has to copy it as text, since converting it
  // here would raise an error.
  lerRetornoConsultaRecibo(Amostra("retConsReciNFe_v4.00.xsd.xml"), 1, p);
  ASSERT_EQ(p.protNFe.size(), 1u);
  EXPECT_EQ(p.nRec, "string");
  EXPECT_EQ(p.protNFe[0].chaveAcesso, "string");
  EXPECT_EQ(p.protNFe[0].situacao, "stri");
}

TEST(RetornoEdoc, ReadsBatchSubmissionAndServiceStatus) {
  // One record serves every call in this test, so each reader must also remove what the previous
  // one left behind.
  TRetornoManager r;
  lerRetornoEnvioLote(Amostra("retEnviNFe_v4.00.xsd.xml"), r);
  EXPECT_EQ(r.recibo, "string");
  EXPECT_EQ(r.situacao, "stri");
  EXPECT_EQ(r.descricaoSituacao, "string");

  lerRetornoEnvioLote("<retEnviNFe" + kNs +
                          "><cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo>"
                          "<infRec><nRec>351000000000009</nRec><tMed>1</tMed></infRec></retEnviNFe>",
                      r);
  EXPECT_EQ(r.situacao, "103");
  // The letter comes from the code table, where 103, 104 and 105 all give "P".
  EXPECT_EQ(Letra(r.situacao), "P");
  EXPECT_EQ(r.recibo, "351000000000009");

  // A synchronous CT-e answer carries its protocol.
  lerRetornoEnvioLote(
      "<retCTeOS><cStat>100</cStat><xMotivo>Autorizado</xMotivo><protCTe><infProt>"
      "<chCTe>CTEKEY</chCTe><nProt>CP1</nProt><dhRecbto>2020-12-31T23:59:59-03:00</dhRecbto>"
      "</infProt></protCTe></retCTeOS>",
      r);
  EXPECT_EQ(r.chaveAcesso, "CTEKEY");
  EXPECT_EQ(r.protocolo, "CP1");
  EXPECT_EQ(r.dataAutorizacao, "31/12/2020 23:59:59");
  // The previous call left receipt 351000000000009 in the record, and this answer has none, so the
  // old number must be gone.
  EXPECT_EQ(r.recibo, "");

  // A root without children: only the answer text comes back.
  r.situacao = "old";
  lerRetornoEnvioLote("<retEnviNFe/>", r);
  // The three fields are joined so that one comparison covers them. The planted "old" would show
  // up if an empty root made the reader return before resetting the record.
  EXPECT_EQ(r.situacao + r.descricaoSituacao + r.recibo, "");
  ASSERT_TRUE(r.XML);
  EXPECT_EQ(r.XML->Text(), ComoLista("<retEnviNFe/>"));

  lerRetornoStatusServico("<retConsStatServ" + kNs +
                              "><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo>"
                              "</retConsStatServ>",
                          r);
  EXPECT_EQ(r.situacao, "107");
  // The service status puts its reason in descricaoRetorno, while the batch reader above puts it
  // in descricaoSituacao. Callers have to read the field that belongs to the reader they used.
  EXPECT_EQ(r.descricaoRetorno, "Servico em Operacao");
}

TEST(RetornoEdoc, ReadsCorrectionLetterAnswers) {
  TRetornoManager r;
  lerRetornoEventoCCe(
      "<nfeResultMsg><retEnvEvento" + kNs +
          "><cStat>128</cStat><retEvento><infEvento>"
          "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
          "<dhRegEvento>2019-05-06T07:08:09-03:00</dhRegEvento><nProt>CCE1</nProt></infEvento></retEvento>"
          "</retEnvEvento></nfeResultMsg>",
      r);
  // The batch says 128 and the event inside it says 135. The event's status wins, because it tells
  // what became of the letter itself.
  EXPECT_EQ(r.situacao, "135");
  EXPECT_EQ(r.descricaoRetorno, "Evento registrado e vinculado a NF-e");
  EXPECT_EQ(r.protocolo, "CCE1");
  EXPECT_EQ(r.dataAutorizacao, "06/05/2019 07:08:09");
  // Events have their own letter table: 135 is "A" here, but retornarSituacaoPorCodigo gives "C"
  // for the same code. Using the wrong routine would show a registered correction letter as "C".
  EXPECT_EQ(retornarSituacaoEvento(135), "A");

  lerRetornoEventoCCe(
      "<retEventoCTe><infEvento><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
      "<chCTe>CTEKEY</chCTe><nProt>CCE2</nProt><dhRegEvento>2019-05-06T07:08:10</dhRegEvento>"
      "</infEvento></retEventoCTe>",
      r);
  EXPECT_EQ(r.chaveAcesso, "CTEKEY");
  EXPECT_EQ(r.protocolo, "CCE2");
  EXPECT_EQ(r.descricaoSituacao, "Evento registrado");
  // In the bare CT-e form the reason goes to descricaoSituacao and the return text stays empty.
  // The record is reused, so this also shows that the NF-e reason from the call before was
  // cleared.
  EXPECT_EQ(r.descricaoRetorno, "");
}

TEST(RetornoEdoc, ReadsCancellationEventAnswers) {
  // The reason R then the event name N: the state description is R, the return text "R. N".
  TRetornoManager r;
  lerRetornoEventoCancelamento(
      "<procEventoNFe" + kNs +
          "><retEvento><infEvento><chNFe>K1</chNFe><cStat>135</cStat>"
          "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><xEvento>Cancelamento</xEvento>"
          "<dhRegEvento>2019-03-09T08:30:00-03:00</dhRegEvento><nProt>C1</nProt></infEvento>"
          "</retEvento></procEventoNFe>",
      r);
  EXPECT_EQ(r.chaveAcesso, "K1");
  EXPECT_EQ(r.situacao, "135");
  EXPECT_EQ(r.descricaoSituacao, "Evento registrado e vinculado a NF-e");
  EXPECT_EQ(r.descricaoRetorno, "Evento registrado e vinculado a NF-e. Cancelamento");
  EXPECT_EQ(r.protocoloCancelamento, "C1");
  EXPECT_EQ(r.dataCancelamento, "09/03/2019 08:30:00");

  // Without an event name the return text is the reason.
  lerRetornoEventoCancelamento(
      "<x><retEvento><infEvento><cStat>573</cStat><xMotivo>Duplicidade de evento</xMotivo>"
      "</infEvento></retEvento></x>",
      r);
  EXPECT_EQ(r.descricaoRetorno, "Duplicidade de evento");
  // 573 has no letter of its own in the table and falls to the default "D".
  EXPECT_EQ(Letra(r.situacao), "D");

  lerRetornoEventoCancelamento(
      "<nfeResultMsg><retEnvEvento><retEvento><infEvento><chNFe>K2</chNFe><cStat>135</cStat>"
      "<xMotivo>Evento registrado</xMotivo><xEvento>Cancelamento</xEvento><nProt>C2</nProt>"
      "</infEvento></retEvento></retEnvEvento></nfeResultMsg>",
      r);
  // For an event inside retEnvEvento the code goes to codigoRetorno and situacao stays empty,
  // whereas the procEventoNFe form above filled situacao. A caller that tests only one of the two
  // fields would miss the other form.
  EXPECT_EQ(r.codigoRetorno, "135");
  EXPECT_EQ(r.descricaoRetorno, "Evento registrado. Cancelamento");
  EXPECT_EQ(r.protocoloCancelamento, "C2");
  EXPECT_EQ(r.situacao, "");

  // A batch refused as a whole has no event: its own status and reason are the answer (before,
  // nothing was read), wrapped in its result message or alone.
  for (const std::string& lote :
       {std::string("<nfeResultMsg><retEnvEvento><idLote>1</idLote><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>501"
                    "</cStat><xMotivo>Rejeição: Prazo de cancelamento superior ao previsto na Legislação</xMotivo>"
                    "</retEnvEvento></nfeResultMsg>"),
        std::string("<retEnvEvento" + kNs +
                    "><idLote>1</idLote><cStat>501</cStat><xMotivo>Rejeição: Prazo de "
                    "cancelamento superior ao previsto na Legislação</xMotivo></retEnvEvento>")}) {
    // On the first pass the record still holds code 135 and protocol C2 from the event before, so
    // the empty protocol expected below shows that a refused batch cannot pass on an earlier
    // cancellation's protocol.
    lerRetornoEventoCancelamento(lote, r);
    EXPECT_EQ(r.codigoRetorno, "501") << lote;
    EXPECT_EQ(r.descricaoRetorno, "Rejeição: Prazo de cancelamento superior ao previsto na Legislação") << lote;
    EXPECT_EQ(r.protocoloCancelamento, "") << lote;
  }

  lerRetornoEventoCancelamento(
      "<retEventoMDFe><infEvento><chMDFe>MK</chMDFe><cStat>135</cStat><nProt>M1</nProt>"
      "<xMotivo>Evento registrado</xMotivo></infEvento></retEventoMDFe>",
      r);
  EXPECT_EQ(r.chaveAcesso, "MK");
  EXPECT_EQ(r.protocoloCancelamento, "M1");
  EXPECT_EQ(r.descricaoSituacao, "Evento registrado");
  // The code the MDF-e and CT-e cancellations accept, and the text they show.
  EXPECT_EQ(r.codigoRetorno, "135");
  EXPECT_EQ(r.descricaoRetorno, "Evento registrado");
}

TEST(RetornoEdoc, ReadsNumberVoidingAnswer) {
  TRetornoManager r;
  // The sample is a whole SOAP envelope, so the retInutNFe element is cut out first and the reader
  // sees only that. Status 102 is then expected in codigoRetorno, not in situacao.
  lerRetornoInutilizacao(Corpo(Amostra("res_inut.xml"), "retInutNFe"), r);
  EXPECT_EQ(r.codigoRetorno, "102");
  EXPECT_EQ(r.descricaoRetorno, "Inutilização de número homologado");
  EXPECT_EQ(r.protocolo, "135130006498891");
  EXPECT_EQ(r.dataAutorizacao, "01/12/2013 15:01:03");
}

TEST(RetornoEdoc, ReadsEventLists) {
  const std::string lista =
      "<retDistEventos>"
      "<procEventoNFe><evento/><retEvento><infEvento><tpEvento>110110</tpEvento><nProt>E1</nProt>"
      "<dhRegEvento>2019-01-02T03:04:05-03:00</dhRegEvento><cStat>135</cStat><xMotivo>Registrado</xMotivo>"
      "<xEvento>CC-e</xEvento></infEvento></retEvento></procEventoNFe>"
      "<retEvento><infEvento><tpEvento>110111</tpEvento><nProt>E2</nProt><cStat>136</cStat></infEvento></retEvento>"
      // Two answers inside one process element: more entries than the count of process elements.
      "<procEventoCTe><retEventoCTe><infEvento><tpEvento>110112</tpEvento><nProt>E3</nProt></infEvento></retEventoCTe>"
      "<retEventoCTe><infEvento><tpEvento>610600</tpEvento><nProt>E4</nProt></infEvento></retEventoCTe></procEventoCTe>"
      "</retDistEventos>";
  U_KORDA::TRetEventos r;
  lerRetornoEventos(lista, r);
  // Entries are counted by event answer: one in the first process element, one standing alone and
  // two in the CT-e process element make four. The ASSERT protects the indexing below.
  ASSERT_EQ(r.Eventos.size(), 4u);
  // The name comes from the event code through the name table, not from the answer's xEvento,
  // which says "CC-e".
  EXPECT_EQ(r.Eventos[0].evento, "Carta de Correção");
  EXPECT_EQ(r.Eventos[0].codigoEvento, "110110");
  EXPECT_EQ(r.Eventos[0].protocolo, "E1");
  EXPECT_EQ(r.Eventos[0].data, "02/01/2019 03:04:05");
  EXPECT_EQ(r.Eventos[0].situacao, "135");
  EXPECT_EQ(r.Eventos[0].retorno, "Registrado");
  EXPECT_EQ(r.Eventos[1].evento, "Cancelamento");
  // std::stoi throws on empty text, so this line works only because this entry has a status. The
  // third and fourth entries have none.
  EXPECT_EQ(retornarSituacaoEvento(std::stoi(r.Eventos[1].situacao)), "P");
  EXPECT_EQ(r.Eventos[2].evento, "Encerramento");
  EXPECT_EQ(r.Eventos[3].protocolo, "E4");
  // Code 610600 is not in the name table. The entry is still kept with its protocol, only without
  // a name.
  EXPECT_EQ(r.Eventos[3].evento, "");
  ASSERT_TRUE(r.Xml);
  EXPECT_EQ(r.Xml->Text(), ComoLista(lista));
}

TEST(RetornoEdoc, ErrorsLeaveTheCallersRecordAlone) {
  U_KORDA::TRetEventos ev;
  // An entry is planted so that a reader that resized or cleared the list before failing would be
  // caught. The result has to reach the caller's record only once everything has been read.
  ev.Eventos.resize(1);
  ev.Eventos[0].protocolo = "kept";
  // The answer has a process element but no event in it, so the status beside it becomes the
  // error, built as code, " - " and reason.
  try {
    lerRetornoEventos(
        "<retDistEventos><procEventoNFe/><cStat>656</cStat><xMotivo>Consumo Indevido</xMotivo>"
        "</retDistEventos>",
        ev);
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "656 - Consumo Indevido");
  }
  // The event code must be a number, because its name is looked up by number. The conversion error
  // passes through to the caller instead of giving an unnamed entry.
  EXPECT_THROW(lerRetornoEventos("<r><retEvento><infEvento><tpEvento>abc</tpEvento></infEvento></retEvento></r>", ev),
               rtl::EConvertError);
  // Checked after both failures, the refused answer and the bad event code, so neither may touch
  // the record.
  EXPECT_EQ(ev.Eventos.size(), 1u);
  EXPECT_EQ(ev.Eventos[0].protocolo, "kept");

  TRetornoManager r;
  r.protocolo = "kept";
  // The root is never closed, so parsing itself fails. The earlier protocol must survive and the
  // answer list must stay unset.
  EXPECT_THROW(lerRetornoConsultaDocumento("<retConsSitNFe><cStat>100</cStat>", r), xml::EXmlError);
  EXPECT_EQ(r.protocolo, "kept");
  EXPECT_FALSE(r.XML);
}

TEST(RetornoEdoc, StateLettersAndEventNames) {
  // Codes without an entry fall to "D", among them 0, 102 and 136. Note 135 as "C" here, against
  // "A" in the event table below.
  const std::pair<int, const char*> codigos[] = {{1, "A"},   {100, "A"}, {138, "A"}, {3, "C"},   {101, "C"},
                                                 {135, "C"}, {151, "C"}, {103, "P"}, {104, "P"}, {105, "P"},
                                                 {204, "P"}, {501, "P"}, {110, "G"}, {132, "E"}, {656, "X"},
                                                 {2, "D"},   {0, "D"},   {102, "D"}, {136, "D"}, {999, "D"}};
  for (auto [codigo, letra] : codigos) EXPECT_EQ(retornarSituacaoPorCodigo(codigo), letra) << codigo;
  // Only 135 is accepted and the other codes tried, 0 included, give "P". The first pair's type is
  // written out because bare braces alone would leave the compiler nothing to deduce the list's
  // type from.
  for (auto [codigo, letra] : {std::pair{135, "A"}, {136, "P"}, {128, "P"}, {0, "P"}})
    EXPECT_EQ(retornarSituacaoEvento(codigo), letra) << codigo;
  EXPECT_EQ(retornarDescricaoEvento("110110"), "Carta de Correção");
  EXPECT_EQ(retornarDescricaoEvento("110111"), "Cancelamento");
  EXPECT_EQ(retornarDescricaoEvento("110112"), "Encerramento");
  EXPECT_EQ(retornarDescricaoEvento("210200"), "");
  // An unknown but numeric code such as 210200 gives an empty name, while text that is no number
  // raises an error. Callers must be ready for both.
  EXPECT_THROW(retornarDescricaoEvento("x"), rtl::EConvertError);
}

TEST(RetornoEdoc, TimestampsAndTagValues) {
  // The clock time is taken as written and any offset is cut off, so the result is the sender's
  // local time. Empty input gives empty output, not an error.
  const std::pair<const char*, const char*> datas[] = {
      {"2019-03-07T14:05:09-03:00", "07/03/2019 14:05:09"}, {"2020-12-31T23:59:59", "31/12/2020 23:59:59"}, {"", ""}};
  for (auto [entrada, saida] : datas) EXPECT_EQ(formatarDataHoraRetorno(entrada), saida) << entrada;

  // A TDateTime counts days, with the time of day as the fraction, so a date and a time are
  // combined by adding them.
  const rtl::TDateTime momento = rtl::EncodeDate(2019, 3, 7) + rtl::EncodeTime(14, 5, 9, 0);
  // The offset is appended exactly as given and does not shift the time. An empty one leaves the
  // timestamp without any.
  EXPECT_EQ(formatarDataHoraEvento("-03:00", momento), "2019-03-07T14:05:09-03:00");
  EXPECT_EQ(formatarDataHoraEvento("", momento), "2019-03-07T14:05:09");

  struct Caso {
    const char *texto, *abre, *fecha, *valor;
  };
  // The tag names are passed without their closing bracket. The value starts one character after
  // the opening name, which skips ">" in a plain tag but only the space in the second row, so the
  // attribute ends up in the result. It stops before the closing name, and a missing or misplaced
  // tag gives an empty value.
  const Caso tags[] = {
      {"<a><nProt>135130006498891</nProt></a>", "<nProt", "</nProt", "135130006498891"},
      {"<nProt x=\"1\">99</nProt>", "<nProt", "</nProt", "x=\"1\">99"},  // attributes are not supported
      {"<cStat>100</cStat>", "<nProt", "</nProt", ""},
      {"<nProt>100", "<nProt", "</nProt", ""},
      {"</nProt><nProt>1", "<nProt", "</nProt", ""},  // closing before opening
  };
  for (const Caso& c : tags) EXPECT_EQ(extrairValorTag(c.texto, c.abre, c.fecha), c.valor) << c.texto;
}

}  // namespace
