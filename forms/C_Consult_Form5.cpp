/*
 * Builds the buttons of a query screen on the inherited tool bar and gives a click action to the
 * locate button alone; the other new buttons get no handler here. Title sorting works on the grid
 * passed in and uses no form state.
 */
#include "forms/C_Consult_Form5.h"

#include "forms/OrdenaTitulo.h"

namespace C_Consult_Form5 {

TF_Consult_Form5::TF_Consult_Form5(ui::TComponent* AOwner) : C_Form5::TF_Single_Form5(AOwner) {
  Caption = "F_Consult_Form5";
  B_Sair->Hint = "Fechar a janela";
  using Componentes::Botao;
  Componentes::Novo<ui::TBevel>(this, "ToolButton1", ToolBar1);
  B_Localiza = Botao(this, "B_Localiza", "&Localizar", "Localiza um registro", ToolBar1);
  b_detalhe = Botao(this, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado", ToolBar1);
  b_imprime = Botao(this, "b_imprime", "&Imprime", "Imprimir os dados da consulta", ToolBar1);
  b_grafico = Botao(this, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta", ToolBar1);
  b_grafico->Visible = false;
  PrintDialog1 = Componentes::Novo<ui::TPrintDialog>(this, "PrintDialog1");
  B_Localiza->OnClick = [this](ui::TComponent* s) { B_LocalizaClick(s); };
}

void TF_Consult_Form5::B_LocalizaClick(ui::TComponent*) { FocusControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(ui::TDBGridColumn* Column, ui::TDBGrid& grid) {
  // The cast gives null for a grid without a data set and for one that isn't a TQuery; both leave
  // the order untouched.
  auto* q = dynamic_cast<db::TQuery*>(grid.DataSet());
  if (!q || !Column) return;
  OrdenaTitulo::Ordena(*q, Column->FieldName, OrdenaTitulo::TesteWhere::MarcadorOrderBy);
}

}  // namespace C_Consult_Form5
