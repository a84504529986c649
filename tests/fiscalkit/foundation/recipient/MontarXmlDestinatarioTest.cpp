// The cancellation and voiding recipient files built from log references: which builder a request
// takes, the older cancellation and the voiding builders' checks, templates and saving.
#include <gtest/gtest.h>

#include "../TempDir.h"
#include "Fixtures.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"
#include "platform/xml/Document.h"

using namespace vizXmlCancelamentoDestinatario;

namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

std::string PedidoEvento(const std::string& k, const std::string& tp) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<envEvento xmlns=\"" + kNs +
         "\" versao=\"1.00\"><idLote>1</idLote>"
         "<evento versao=\"1.00\"><infEvento Id=\"ID" +
         tp + k + "01\"><chNFe>" + k + "</chNFe><tpEvento>" + tp +
         "</tpEvento><nSeqEvento>1</nSeqEvento></infEvento></evento></envEvento>";
}
std::string RetornoEvento(const std::string& k, const std::string& st) {
  return "<retEnvEvento xmlns=\"" + kNs +
         "\" versao=\"1.00\"><cStat>128</cStat><retEvento versao=\"1.00\"><infEvento>"
         "<cStat>" +
         st + "</cStat><chNFe>" + k + "</chNFe></infEvento></retEvento></retEnvEvento>";
}
std::string PedidoAntigo(const std::string& k) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cancNFe xmlns=\"" + kNs +
         "\" versao=\"2.00\"><infCanc Id=\"ID" + k + "\"><tpAmb>2</tpAmb><xServ>CANCELAR</xServ><chNFe>" + k +
         "</chNFe><nProt>135260000000001</nProt><xJust>Erro de digitacao no pedido</xJust></infCanc></cancNFe>";
}
std::string RetornoAntigo(const std::string& k, const std::string& st) {
  return "<retCancNFe xmlns=\"" + kNs + "\" versao=\"2.00\"><infCanc><tpAmb>2</tpAmb><cStat>" + st + "</cStat><chNFe>" +
         k + "</chNFe></infCanc></retCancNFe>";
}
const std::string kFaixa = "35261234567800019955001000000001000000010";
std::string PedidoInut(const std::string& id) {
  return "<inutNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><infInut Id=\"ID" + id +
         "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>26</ano></infInut></inutNFe>";
}
std::string RetornoInut(const std::string& st) {
  return "<retInutNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><infInut><tpAmb>2</tpAmb><cStat>" + st +
         "</cStat></infInut></retInutNFe>";
}

std::string Erro(const std::function<void()>& f) {
  try {
    f();
  } catch (const vizFiscalException& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace

TEST(MontarXmlDestinatario, CancellationTakesTheBuilderOfItsRequest) {
  TempDir dir;
  const std::string k = fixtures::Chave(1);
  dir.Write("logs/ped-can.xml", PedidoEvento(k, "110111"));
  // An event request from a file of the log folder, saved into a folder that does not exist yet.
  std::string r =
      MontarXmlCancelamentoDestinatario(k, "ped-can.xml", RetornoEvento(k, "135"), dir.Path() + "logs", "", "SP", "",
                                        dir.Path() + "dest/" + k + "-can.xml", vizNFeUtils::vm60, "");
  EXPECT_NE(r.find("<procEventoNFe"), std::string::npos) << r;
  EXPECT_LT(r.find("<evento"), r.find("<retEvento"));
  EXPECT_EQ(r.find("<envEvento"), std::string::npos);  // the evento alone, not the batch
  EXPECT_EQ(r.find("\r\n"), std::string::npos);
  EXPECT_TRUE(xml::Document::IsWellFormed(r)) << r;
  EXPECT_EQ(dir.Read("dest/" + k + "-can.xml"), r);

  // An older request (infCanc, no evento) goes through the older builder with the plain key.
  r = MontarXmlCancelamentoDestinatario(k, PedidoAntigo(k), RetornoAntigo(k, "101"), "", "", "SP", "", "",
                                        vizNFeUtils::vm60, "");
  EXPECT_NE(r.find("<procCancNFe"), std::string::npos) << r;
  EXPECT_NE(r.find("<retCancNFe"), std::string::npos);
  EXPECT_EQ(r.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cancNFe"), std::string::npos);
}

TEST(MontarXmlDestinatario, OlderCancellationAndVoidingChecks) {
  const std::string k = fixtures::Chave(1), outra = fixtures::Chave(2);
  auto canc = [&](const std::string& ped, const std::string& ret) {
    return Erro([&] { MontarXmlCancelamentoDestinatario(k, ped, ret, "", "", "SP", "", "", vizNFeUtils::vm60, ""); });
  };
  auto inut = [&](const std::string& id, const std::string& ped, const std::string& ret) {
    return Erro([&] { MontarXmlInutilizacaoDestinatario(id, ped, ret, "", "", "SP", "", "", vizNFeUtils::vm60, ""); });
  };
  struct Caso {
    std::string erro, esperado;
  };
  const Caso casos[] = {
      {canc(PedidoAntigo(k), RetornoAntigo(k, "151")), "(no error)"},
      {canc(PedidoAntigo(k), RetornoAntigo(k, "220")), "Não se trata de cancelamento de NF-e homologado."},
      {canc(PedidoAntigo(k), RetornoAntigo(outra, "101")),
       "A chave do log de pedido de cancelamento não confere com a chave do log de retorno de cancelamento."},
      {canc(PedidoAntigo(outra), RetornoAntigo(outra, "101")),
       "ID informado não confere com a chave do log de pedido de cancelamento."},
      {canc(PedidoAntigo(k), "<retConsSitNFe/>"), "O conteúdo do Log de Retorno de Cancelamento é inválido."},
      {canc("", RetornoAntigo(k, "101")), "O log de pedido de cancelamento não pode ser vazio."},
      {canc(PedidoAntigo(k), ""), "O log de pedido de cancelamento não pode ser vazio."},
      {canc("<cancNFe><infCanc>", RetornoAntigo(k, "101")), "O log de pedido de cancelamento deve ser um Xml válido."},
      {inut(kFaixa, PedidoInut(kFaixa), RetornoInut("102")), "(no error)"},
      {inut("ID" + kFaixa, PedidoInut(kFaixa), RetornoInut("102")), "(no error)"},
      {inut(kFaixa, PedidoInut(kFaixa), RetornoInut("241")), "Não se trata de uma inutilização de faixa homologada."},
      {inut(kFaixa, PedidoInut(kFaixa), "<retConsStatServ/>"), "Não se trata de uma inutilização de faixa homologada."},
      {inut("35" + kFaixa.substr(2, 38) + "9", PedidoInut(kFaixa), RetornoInut("102")),
       "ID informado não confere com a chave do log de pedido de Inutilização."},
      {inut(kFaixa, "", RetornoInut("102")), "O log de pedido de inutilização não pode ser vazio."},
      {inut(kFaixa, "<inutNFe", RetornoInut("102")), "O log de pedido de inutilização deve ser um Xml válido."},
  };
  for (const auto& c : casos) EXPECT_EQ(c.erro, c.esperado);

  const std::string r = MontarXmlInutilizacaoDestinatario(kFaixa, PedidoInut(kFaixa), RetornoInut("102"), "", "", "SP",
                                                          "", "", vizNFeUtils::vm60, "");
  EXPECT_NE(r.find("<infInut Id=\"ID" + kFaixa + "\""), std::string::npos) << r;
  EXPECT_LT(r.find("<inutNFe"), r.find("<retInutNFe"));
}

TEST(MontarXmlDestinatario, OlderManualsReadTheirTemplateFromTheStateFolder) {
  TempDir dir;
  const std::string k = fixtures::Chave(1);
  const std::string esperado = dir.Path() + "tpl/SP/eventoxml_dest.xml";
  EXPECT_EQ(Erro([&] {
              MontarXmlCancelamentoDestinatario(k, PedidoEvento(k, "110111"), RetornoEvento(k, "135"), "",
                                                dir.Path() + "tpl", "SP", "", "", vizNFeUtils::vm50, "");
            }),
            "Arquivo de template não encontrado: " + esperado);
  dir.Write("tpl/SP/eventoxml_dest.xml", "<procEventoNFe xmlns=\"" + kNs + "\" versao=\"1.00\">%s%s</procEventoNFe>");
  EXPECT_NO_THROW(MontarXmlCancelamentoDestinatario(k, PedidoEvento(k, "110111"), RetornoEvento(k, "135"), "",
                                                    dir.Path() + "tpl", "SP", "", "", vizNFeUtils::vm50, ""));
}

TEST(MontarXmlDestinatario, NfceCancellationBySubstitutionOrNothing) {
  TempDir dir;
  const std::string k = fixtures::Chave(1);
  const std::string arquivo = dir.Path() + "can.xml";
  // Without an evento in the request nothing is built nor written.
  EXPECT_EQ(nfce::MontarXmlCancelamentoDestinatario(k, PedidoAntigo(k), RetornoEvento(k, "135"), "", "", "SP", "",
                                                    arquivo, vizNFCeUtils::vm60, ""),
            "");
  EXPECT_EQ(dir.Read("can.xml"), "");
  const std::string r = nfce::MontarXmlCancelamentoDestinatario(k, PedidoEvento(k, "110112"), RetornoEvento(k, "136"),
                                                                "", "", "SP", "", arquivo, vizNFCeUtils::vm60, "");
  EXPECT_NE(r.find("<tpEvento>110112</tpEvento>"), std::string::npos) << r;
  EXPECT_EQ(dir.Read("can.xml"), r);
}
