// The two voiding dialogs are one dialog with a row per kind: their names, captions, grid columns
// and the table their granted ranges are written to.
#include <gtest/gtest.h>

#include <string>

#include "edoc/events/U_Inutilizacao_CTe.h"
#include "edoc/events/U_Inutilizacao_eDoc.h"
#include "platform/ui/Forms.h"

namespace {

// Creates each voiding dialog without calling ShowModal, copies its identifying texts into a plain
// struct and frees it. The test then compares those copies with literal rows by index, so both
// arrays must list the kinds in the same order.
struct TTipoInutilizacao {
  std::string nome, titulo, ultimaColuna, insercao;
};

// The update object has a different member name in each dialog, so the caller passes a pointer to
// member, from which F is also deduced.
template <class F>
TTipoInutilizacao Tipo(db::TUpdateSQL F::*upd) {
  auto* f = ui::Create<F>(ui::Application());
  // Everything is copied as strings here because f is gone after Free. Column indexes start at
  // zero, so the grid needs at least one column.
  TTipoInutilizacao t{f->Name(), f->Caption, f->cxGrid1->Columns(f->cxGrid1->ColumnCount() - 1)->FieldName,
                      (f->*upd).InsertSQL.Text()};
  // The list's text ends its lines with CR LF.
  std::erase(t.insercao, '\r');
  // Checks common to both kinds. EXPECT lets the run go on to Free, and ASSERT would not compile
  // in a function that returns a value.
  EXPECT_EQ(f->B_Grava->Caption, "&Inutilizar");
  EXPECT_FALSE(f->B_Novo->Visible);
  EXPECT_EQ(f->DBEdit4->MaxLength, 60);
  f->Free();
  return t;
}

TEST(InutilizacaoTipos, EachKindKeepsItsNamesColumnsAndTable) {
  const std::string colunas =
      "serie,\n   numero_inicial,\n   numero_final,\n   data_criacao,\n   usuario_Criacao,\n   motivo,\n"
      "   codigo_empresa,\n   numero_protocolo,\n   ";
  // Must stay in step with colunas: SYSDATE and USER stand fourth and fifth, opposite data_criacao
  // and usuario_Criacao, so neither takes a parameter.
  const std::string valores =
      ":serie,\n   :numero_inicial,\n   :numero_final,\n   SYSDATE,\n   USER,\n   :motivo,\n   :codigo_empresa,\n"
      "   :numero_protocolo,\n   ";
  const TTipoInutilizacao esperados[] = {
      {"F_Inutilizacao_eDoc", "Inutilização", "INDICADOR_OPERACAO",
       " INSERT into korda_mat.inutilizacao_nfe\n  (id_inutilizacao_nfe,\n   " + colunas +
           "INDICADOR_OPERACAO)\n VALUES\n  (:id_inutilizacao_nfe,\n   " + valores + ":indicador_operacao)"},
      {"F_Inutilizacao_CTe", "Inutilização CTe", "USUARIO_CRIACAO",
       " INSERT into korda_fis.cte_inutilizacao\n  (id_cte_inutilizacao,\n   " + colunas +
           "id_entidade_emit)\n VALUES\n  (:id_cte_inutilizacao,\n   " + valores + ":id_entidade_emit)"}};
  const TTipoInutilizacao obtidos[] = {
      Tipo(&U_Inutilizacao_eDoc::TF_Inutilizacao_eDoc::upd_inutilizacaoEdoc),
      Tipo(&U_Inutilizacao_CTe::TF_Inutilizacao_CTe::upd_inutilizacaoCTe)};
  for (size_t i = 0; i < std::size(esperados); ++i) {
    SCOPED_TRACE(esperados[i].nome);
    EXPECT_EQ(obtidos[i].nome, esperados[i].nome);
    EXPECT_EQ(obtidos[i].titulo, esperados[i].titulo);
    EXPECT_EQ(obtidos[i].ultimaColuna, esperados[i].ultimaColuna);
    // Text() ends the last line with a break too, hence the added newline.
    EXPECT_EQ(obtidos[i].insercao, esperados[i].insercao + "\n");
  }
}

}  // namespace
