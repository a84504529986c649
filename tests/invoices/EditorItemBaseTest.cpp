// What the item editors share, one row per item kind where the kinds differ: an ICMS situation the
// table lacks is let through in silence (billing), shown and let through (stand-alone) or shown and
// refused (return); a PIS situation the table lacks is refused only by the return editor, which
// clears both situations; the CFOP look-up and check write the CFOP's name to the kind's own column.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "TelasNotas.h"
#include "erpdb/SeedItens.h"
#include "invoices/U_NotasFiscaisAvulsasItensDetalhe.h"
#include "invoices/U_NotasFiscaisDevolucaoItensDetalhe.h"
#include "invoices/U_NotasFiscaisFaturamentoItensDetalhe.h"
#include "invoices/U_NotasFiscaisGadoItensDetalhe.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/ui/UiDriver.h"

namespace {

struct Caso {
  const char* tipo;
  int nota;
  std::string abre;                     // the header's tab and the editor opened on the item
  std::string icms;                     // the ICMS situation edit
  std::string pagina;                   // the page control of the tax tabs
  std::string ncm;                      // an edit outside the tabs (the NCM)
  std::string aoSairIcms;               // what follows an unknown ICMS situation left
  std::string aoSairPis;                // what follows an unknown PIS situation left
  std::string tabela, chave, item;      // where the item is stored
  std::string icmsGravada, pisGravada;  // the situations saved
};

const std::string kIcmsDesconhecida =
    "expect-message \"É necessário informar a situação tributária do ICMS!\"\nanswer OK\n";

const Caso kCasos[] = {
    {"stand-alone", 1004,
     "select PageControl1 tbItensAvulsa\nrow DBGrid4 1\nclick b_modifica_item\n"
     "expect-form F_NotasFiscaisAvulsasItensDetalhe\n",
     "DBEdit47", "PageControl2", "DBEdit7", kIcmsDesconhecida, "", "KORDA_MAT.ITEM_NOTA_SERVICO",
     "SEQUENCIAL_ITEM_NOTA_SERVICO", "41", "999", "99"},
    {"billing", 1005,
     "select PageControl1 tbItensFaturamento\nrow DBGrid1 2\nclick B_Modifica\n"
     "expect-form F_NotasFiscaisFaturamentoItensDetalhe\n",
     "DBEdit47", "PageControl2", "DBEdit7", "", "", "KORDA_VEN.ITEM_SAIDA_PRODUTO", "ID_ITEM_SAIDA_PRODUTO", "52",
     "999", "99"},
    // Refused: the user is sent back to the situation until it is one the table has.
    {"return", 1012,
     "select PageControl1 tbItensDevolucao\nclick b_modifica_item_devolucao\n"
     "expect-form F_NotasFiscaisDevolucaoItensDetalhe\n",
     "DBEdit25", "PageControl3", "NCM", kIcmsDesconhecida + "type DBEdit25 000\n",
     "expect-message \"Situação Tributária Inválida.\"\nanswer OK\n", "KORDA_MAT.ITEM_NOTA_DEVOLUCAO",
     "ID_ITEM_NOTA_DEVOLUCAO", "1", "000", ""},
};

}  // namespace

TEST(EditorItemBase, UnknownSituationsByItemKind) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.tipo);
    TelasNotas t;
    erpdb::SeedItens(t.Db().Db());
    {
      EditorNota e(c.nota);
      t.Usuario("expect-form F_NotasFiscaisDetalhe\n" + c.abre + "type " + c.icms + " 999\nfocus " + c.ncm + "\n" +
                c.aoSairIcms + "select " + c.pagina + " TabPISCOFINS\ntype DBEdit29 99\nfocus DBEdit31\n" +
                c.aoSairPis + "click B_Grava\nclose\n");
      e.f->B_Altera->Click();
      std::string resto;
      for (const auto& l : t.Driver().Remaining()) resto += l + "|";
      EXPECT_TRUE(t.Driver().Finished()) << resto;
    }
    auto r = t.Db().Rows("SELECT SITUACAO_TRIBUTARIA_ICMS, SITUACAO_TRIBUTARIA_PIS FROM " + c.tabela + " WHERE " +
                         c.chave + " = " + c.item);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(rtl::VarToStr(r[0][0]), c.icmsGravada);
    EXPECT_EQ(rtl::VarToStr(r[0][1]), c.pisGravada);
  }
}

// The four editors of the header keep their form names and captions.
TEST(EditorItemBase, EachKindKeepsItsNameAndCaption) {
  TelasNotas t;
  EditorNota e(1005);
  auto* d = e.d();
  ASSERT_NE(d, nullptr);
  const std::tuple<ui::TForm*, const char*, const char*> formas[] = {
      {d->F_Avulsa, "F_NotasFiscaisAvulsasItensDetalhe", "Detalhes Item Saída - Serviços"},
      {d->F_Faturamento, "F_NotasFiscaisFaturamentoItensDetalhe", "Detalhes Item Saída - Faturamento"},
      {d->F_Devolucao, "F_NotasFiscaisDevolucaoItensDetalhe", "Detalhes Itens Devolução - Faturamento"},
      {d->F_Gado, "F_NotasFiscaisGadoItensDetalhe", "Detalhes Item"}};
  for (auto [f, nome, titulo] : formas) {
    ASSERT_NE(f, nullptr) << nome;
    EXPECT_EQ(f->Name(), nome);
    EXPECT_EQ(f->Caption, titulo);
  }
}
