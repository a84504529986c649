// The report statement over the invoices of the chosen orders, on the demo load plus a few rows.
#include <algorithm>

#include "certificates/sanitary/medium/RelatorioPorNota.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "tests/certificates/CertificadoFixture.h"

namespace {

class RelatorioPorNota : public CertificadoFixture {
 public:
  RelatorioPorNota() {
    fx.Exec({
        // Invoice 1005 of series 2 (state G) for the other customer: product 603 of invoice 1005
        // now has two consignees and two destinations.
        "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SITUACAO, "
        "CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (90, 1, 1005, '2', 'G', 101, 7002, 900)",
        "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, "
        "QUANTIDADE, PESO) VALUES (90, 90, 603, 10, 500)",
        "UPDATE KORDA_MAT.NOTA_SAIDA SET DATA_EMISSAO = (SELECT DATA_EMISSAO FROM KORDA_MAT.NOTA_SAIDA "
        "WHERE SEQUENCIAL_NOTA_SAIDA = 5) WHERE SEQUENCIAL_NOTA_SAIDA = 90",
        // A cancelled invoice of the same order and load is left out.
        "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SITUACAO, "
        "CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (91, 1, 1099, '1', 'C', 101, 7001, 900)",
        "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, "
        "QUANTIDADE, PESO) VALUES (91, 91, 602, 99, 99)",
        // The tallow is certified by the drum: each one counts 2.5.
        "INSERT INTO KORDA_VEN.COMPOSICAO_CERTIFICADO (SEQUENCIAL_COMPOSICAO, SEQUENCIAL_PRODUTO, DESCRICAO, "
        "QUANTIDADE, "
        "PERCENTUAL) VALUES (3, 604, NULL, 2.5, NULL)",
        "UPDATE KORDA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = 'OBS 7002' WHERE SEQUENCIAL_PEDIDO = 7002",
    });
  }
  // The rows as "NOTAS|DESCRICAO|PESO|QUANTIDADE|CONSIGNATARIO|DESTINO|MEIO_TRANSPORTE|HORA_LACRE"
  // (and "|QTDE_ITEM_NOTA|OBSERVACAO_CERTIFICADO"), composition lines of one product by description.
  std::vector<std::string> Linhas(bool observacao) {
    db::TQuery q("Data_Base");
    for (const auto& l : certificados::LinhasRelatorioPorNota(observacao)) q.SQL.Add(l);
    q.Open();
    std::vector<std::string> linhas;
    for (; !q.Eof(); q.Next()) {
      std::string l = q.FieldByName("NOTAS")->AsString();
      for (const char* c :
           {"DESCRICAO", "PESO", "QUANTIDADE", "CONSIGNATARIO", "DESTINO", "MEIO_TRANSPORTE", "HORA_LACRE"})
        l += "|" + q.FieldByName(c)->AsString();
      if (observacao)
        l += "|" + q.FieldByName("QTDE_ITEM_NOTA")->AsString() + "|" +
             q.FieldByName("OBSERVACAO_CERTIFICADO")->AsString();
      linhas.push_back(l);
    }
    std::sort(linhas.begin(), linhas.end());
    return linhas;
  }
};

// Worked by hand. Invoice 1003 (order 7001, customer 101): the striploin (1,250.5 kg, 40 boxes)
// splits 60/40 into 750.3 and 500.2 kg, each with the 40 boxes; the rump cap prints its
// certificate description. Invoice 1005 (order 7002): the meal of series 1 (customer 102, 1,500 kg,
// 30) and of series 2 (customer 101, 500 kg, 10) add up to 2,000 kg and 40 sacks under "DIVERSOS";
// the tallow's 4 drums count 2.5 each. Invoice 1099 is cancelled.
TEST_F(RelatorioPorNota, OneRowPerInvoiceAndCompositionLine) {
  const std::string caminhao = "|CAMINHAO FRIGORIFICO VOLVO FH 540 PLACA: ABC1D23|06:30";
  const std::string bomPreco = "|Supermercado Bom Preço Ltda|Campo Grande - MS" + caminhao;
  const std::string paulista = "|Distribuidora de Carnes Paulista S/A|São Paulo - SP" + caminhao;
  const std::string diversos = "|DIVERSOS|DIVERSOS" + caminhao;
  const std::vector<std::string> semObservacao = {
      "1003|CARNE BOVINA CONGELADA - PICANHA (CERT.)|612,75|25" + bomPreco,
      "1003|CARNE BOVINA RESFRIADA - APARAS DE CONTRAFILE|500,2|40" + bomPreco,
      "1003|CARNE BOVINA RESFRIADA - CONTRAFILE EM PECAS|750,3|40" + bomPreco,
      "1005|FARINHA DE CARNE E OSSOS|2000|40" + diversos,
      "1005|SEBO BOVINO INDUSTRIAL|720,4|10" + paulista,
  };
  Pedidos({7001, 7002});
  EXPECT_EQ(Linhas(false), semObservacao);
  const std::vector<std::string> comObservacao = {
      "1003|CARNE BOVINA CONGELADA - PICANHA (CERT.)|612,75|25" + bomPreco + "|3|MANTER RESFRIADO ENTRE 0 E 4 GRAUS",
      "1003|CARNE BOVINA RESFRIADA - APARAS DE CONTRAFILE|500,2|40" + bomPreco +
          "|3|MANTER RESFRIADO ENTRE 0 E 4 GRAUS",
      "1003|CARNE BOVINA RESFRIADA - CONTRAFILE EM PECAS|750,3|40" + bomPreco + "|3|MANTER RESFRIADO ENTRE 0 E 4 GRAUS",
      "1005|FARINHA DE CARNE E OSSOS|2000|40" + diversos + "|2|OBS 7002",
      "1005|SEBO BOVINO INDUSTRIAL|720,4|10" + paulista + "|2|OBS 7002",
  };
  EXPECT_EQ(Linhas(true), comObservacao);
  // Only the chosen orders; none chosen, no row.
  Pedidos({7002});
  EXPECT_EQ(Linhas(false).size(), 2u);
  Pedidos({});
  EXPECT_TRUE(Linhas(true).empty());
}

}  // namespace
