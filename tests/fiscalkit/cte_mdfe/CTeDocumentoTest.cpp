// The CT-e document: TX2 of the manager's builder to a CT-e 4.00 that the official schemas accept
// (document and road mode), the access key kept or computed, empty registrations written where the
// layout wants them, and the TX2 reader's errors.
#include <gtest/gtest.h>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

using namespace vizCTe;

namespace {

std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  const auto i = s.find(a);
  if (i == std::string::npos) return {};
  const auto j = s.find(b, i + a.size());
  return s.substr(i + a.size(), j == std::string::npos ? std::string::npos : j - i - a.size());
}

std::string Trocar(std::string s, const std::string& de, const std::string& para) {
  return rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
}

const std::string kFaltaAssinatura =
    "Element '{http://www.portalfiscal.inf.br/cte}CTe': Missing child element(s). Expected is one of ( "
    "{http://www.portalfiscal.inf.br/cte}infCTeSupl, {http://www.w3.org/2000/09/xmldsig#}Signature ).\n";

template <typename F>
std::string Erro(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sem erro)";
}

}  // namespace

TEST(CTeDocumento, Tx2OfTheBuilderBecomesASchemaValidRoadCTe) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string xml = c->GerarXMLporTX2(DadoCTe("cte_rodo.tx2"));
  // Valid but for the signature, which signing adds.
  EXPECT_EQ(ValidarResposta(xml, "cte_v4.00.xsd"), kFaltaAssinatura) << xml;
  EXPECT_EQ(ValidarResposta("<rodo xmlns=\"http://www.portalfiscal.inf.br/cte\">" + Entre(xml, "<rodo>", "</rodo>") +
                                "</rodo>",
                            "cteModalRodoviario_v4.00.xsd"),
            "");
  EXPECT_NE(xml.find("<infCte Id=\"CTe35261212345678000195570010000001231123456789\" versao=\"4.00\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<rodo><RNTRC>12345678</RNTRC></rodo>"), std::string::npos);
  // The sender has no registration: its element is there, empty.
  EXPECT_NE(Entre(xml, "<rem>", "</rem>").find("<IE></IE>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("VAZIO"), std::string::npos);
  EXPECT_NE(xml.find("<ObsCont xCampo=\"MOTORISTA\"><xTexto>JOAO DA SILVA</xTexto></ObsCont>"), std::string::npos);
}

TEST(CTeDocumento, AccessKeyIsKeptOnlyWhenWholeAndRight) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string base = DadoCTe("cte_rodo.tx2");
  const std::string certo = "CTe35261212345678000195570010000001231123456789";
  struct Caso {
    std::string id, dv, espera;
  };
  for (const Caso& k : {Caso{certo, "9", certo},
                        // No check digit: computed again from the fields.
                        Caso{certo, "", certo}, Caso{"", "", certo},
                        // A shorter Id is computed again.
                        Caso{"CTe3526121234567800019557001000000123112345678", "9", certo}}) {
    std::string tx2 = Trocar(base, "id_3=" + certo, "id_3=" + k.id);
    tx2 = Trocar(tx2, "cDV_16=9", "cDV_16=" + k.dv);
    const std::string xml = c->GerarXMLporTX2(tx2);
    EXPECT_EQ(Entre(xml, "Id=\"", "\""), k.espera) << k.id;
    EXPECT_NE(xml.find("<cDV>9</cDV>"), std::string::npos);
  }
  // A whole key with a wrong digit is refused, naming it.
  const std::string errado = "CTe35261212345678000195570010000001231123456788";
  const std::string msg =
      Erro([&] { c->GerarXMLporTX2(Trocar(Trocar(base, "id_3=" + certo, "id_3=" + errado), "cDV_16=9", "cDV_16=8")); });
  EXPECT_NE(msg.find(errado), std::string::npos) << msg;
}

TEST(CTeDocumento, Tx2ReaderErrors) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string base = DadoCTe("cte_rodo.tx2");
  struct Caso {
    std::string tx2, contem;
  };
  const Caso casos[] = {
      {Trocar(base, "xObs_87=", "xNaoExiste_9999="),
       "Erro: Campo \"xNaoExiste_9999\" não encontrado no Dataset. Verifique se a versão do manual configurada está "
       "correta. (Versão configurada: 4.00)"},
      {Trocar(base, "incluirComp\n", "incluirNada\n"), "Comando inválido: \"incluirNada\""},
      // Beyond the schema's limit: refused, naming the field and the line.
      {Trocar(base, "xObs_87=CARGA REFRIGERADA", "xObs_87=" + std::string(2001, 'A')),
       "valor do campo \"xObs_87\" recusado na linha"},
      // A field of a group that was not opened.
      {Trocar(base, "incluirinfQ\n", ""), "\"cUnid_274\""},
      {"Formato=tx2\nINCLUIRCTE=x", "nenhum comando"},
      {"nada", "Conteúdo inválido ou Arquivo TX2 não foi encontrado no caminho \"nada\""},
  };
  for (const Caso& k : casos) {
    const std::string msg = Erro([&] { c->GerarXMLporTX2(k.tx2); });
    EXPECT_NE(msg.find(k.contem), std::string::npos) << msg;
  }
}

TEST(CTeDocumento, OnlyOneModeMayHoldData) {
  AmbienteCTe a;
  auto c = a.Componente();
  std::string tx2 = Trocar(DadoCTe("cte_rodo.tx2"), "rntrc_305=12345678\n", "rntrc_305=12345678\nnMinu_2083=123456789\n");
  // The air mode's first field has an automatic number: find it in the mapping.
  const std::string mapa = DadoCTe("../../../../fiscalkit/cte_mdfe/data/MappingCTe.txt");
  const auto p = mapa.find("=aereo/nMinu");
  ASSERT_NE(p, std::string::npos);
  const std::string nome = mapa.substr(mapa.rfind('\n', p) + 1, p - mapa.rfind('\n', p) - 1);
  tx2 = Trocar(tx2, "nMinu_2083", nome);
  EXPECT_EQ(Erro([&] { c->GerarXMLporTX2(tx2); }), "Favor preencher com dados somente um modal");
}
