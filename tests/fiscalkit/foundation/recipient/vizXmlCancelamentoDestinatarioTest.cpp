/*
 * Feeds made-up request and answer logs to TvizXmlOperacaoDestinatario and checks the document
 * Gerar builds or the error raised. Pedido and Retorno write the two logs around a chosen key,
 * event type and status, so one table row can break a single link between them. The caller sets Id
 * and Template and loads both logs before Gerar. A second test varies only how Id is written.
 */
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/xml/Document.h"

using namespace vizXmlCancelamentoDestinatario;

namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

// The declaration and the two CRLFs are there on purpose: the table test demands that neither
// reaches the generated document.
std::string Pedido(const std::string& k, const std::string& tp) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<envEvento xmlns=\"" + kNs +
         "\"><evento versao=\"1.00\">"
         "<infEvento Id=\"ID" +
         tp + k + "01\">\r\n<chNFe>" + k + "</chNFe><tpEvento>" + tp + "</tpEvento></infEvento></evento></envEvento>";
}
// Two cStat values are nested here. The outer 128 belongs to the batch and st to the event, so a
// reader taking the first cStat would see 128 in each row.
std::string Retorno(const std::string& k, const std::string& st) {
  return "<retEnvEvento xmlns=\"" + kNs + "\"><cStat>128</cStat><retEvento versao=\"1.00\"><infEvento><cStat>" + st +
         "</cStat><chNFe>" + k + "</chNFe></infEvento></retEvento></retEnvEvento>";
}

struct Caso {
  TTipoOperacao tipo;
  std::string tpEvento, cStat, chaveRet;
  const char* erro;  // null: accepted
};

TEST(vizXmlCancelamentoDestinatario, EventCasesTable) {
  std::string k = fixtures::Chave(1), outra = fixtures::Chave(2);
  // Status 136 is refused for CancelamentoEvento but accepted for CancelamentoNFCe, so the
  // accepted statuses depend on the operation.
  const Caso casos[] = {
      {TTipoOperacao::CancelamentoEvento, "110111", "135", k, nullptr},
      {TTipoOperacao::CancelamentoEvento, "110111", "155", k, nullptr},
      {TTipoOperacao::CancelamentoEvento, "110111", "136", k, "Não se trata de cancelamento de NF-e homologado."},
      {TTipoOperacao::CancelamentoEvento, "110111", "135", outra,
       "A chave do log de pedido de cancelamento não confere com a chave do log de retorno de cancelamento."},
      {TTipoOperacao::CancelamentoEvento, "110110", "135", k,
       "O conteúdo do Log de pedido de Cancelamento é inválido."},
      {TTipoOperacao::CancelamentoNFCe, "110112", "136", k, nullptr},
      {TTipoOperacao::Manifestacao, "210200", "135", k, nullptr},
      {TTipoOperacao::Manifestacao, "210200", "573", k, "Não se trata de um manifesto de destinatário."},
  };
  for (const auto& c : casos) {
    TvizXmlOperacaoDestinatario b(c.tipo);
    b.TipoEvento = c.tpEvento;
    b.Id = c.tpEvento + k + "01";
    b.Template = "<procEventoNFe xmlns=\"" + kNs + "\" versao=\"1.00\">%s%s</procEventoNFe>";
    // The setters stand inside the try as well, so a row fixes the message but not which of the
    // three calls raises it.
    try {
      b.SetLogPedido(Pedido(k, c.tpEvento));
      b.SetLogRetorno(Retorno(c.chaveRet, c.cStat));
      std::string r = b.Gerar();
      ASSERT_EQ(c.erro, nullptr) << r;
      EXPECT_EQ(r.find("<?xml"), std::string::npos);
      EXPECT_EQ(r.find("\r\n"), std::string::npos);
      EXPECT_TRUE(xml::Document::IsWellFormed(r)) << r;
    } catch (const vizFiscalException& e) {
      ASSERT_NE(c.erro, nullptr) << e.Message();
      EXPECT_EQ(e.Message(), c.erro);
    }
  }
}

TEST(vizXmlCancelamentoDestinatario, IdKeepsOnePrefix) {
  std::string k = fixtures::Chave(1);
  for (std::string id : {"110111" + k + "01", "ID110111" + k + "01"}) {
    TvizXmlOperacaoDestinatario b(TTipoOperacao::CancelamentoEvento);
    b.Id = id;
    b.Template = "<p>%s%s</p>";
    b.SetLogPedido(Pedido(k, "110111"));
    b.SetLogRetorno(Retorno(k, "135"));
    EXPECT_NO_THROW(b.Gerar()) << id;
  }
  TvizXmlOperacaoDestinatario b(TTipoOperacao::CancelamentoEvento);
  // The logs still agree with each other on key 1; only Id names key 3, and that alone must raise
  // the error.
  b.Id = "110111" + fixtures::Chave(3) + "01";
  b.Template = "<p>%s%s</p>";
  b.SetLogPedido(Pedido(k, "110111"));
  b.SetLogRetorno(Retorno(k, "135"));
  EXPECT_THROW(b.Gerar(), vizNFe::EvizNFeNotaCanceladaDestinatario);
}

}  // namespace
