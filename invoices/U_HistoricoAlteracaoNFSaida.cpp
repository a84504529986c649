/*
 * Shows the change log of one outgoing invoice in a read-only grid. The constructor writes the SQL
 * and wires the events; each showing closes and reopens the query, and BeforeOpen then binds
 * FSequencialNota, so the number has to be in place before the form is shown. A title click is
 * handed on to the shared handler of TF_EntryGrid5.
 */
#include "invoices/U_HistoricoAlteracaoNFSaida.h"

#include "forms/C_EntryGrid5.h"

namespace U_HistoricoAlteracaoNFSaida {

TF_HistoricoAlteracaoNFSaida::TF_HistoricoAlteracaoNFSaida(ui::TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_HistoricoAlteracaoNFSaida");
  Caption = "Histórico de alterações Efetuadas...";
  Width = 800;
  Height = 450;
  // The outer SELECT lets a title click order by the sub-select's column names.
  for (const char* l : {"SELECT V.*", "  FROM (SELECT h.data,", "               h.usuario,",
                        "               h.nome_tabela,", "               substr(h.nome_campo,1,255) nome_campo,",
                        "               substr(h.valor_anterior,1,255) valor_anterior,",
                        "               substr(h.valor_novo,1,255) valor_novo",
                        "          FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA h",
                        "         WHERE h.sequencial_nota_saida = :sequencial_nota_saida",
                        "         ORDER BY h.data, h.nome_tabela, h.nome_campo", "       ) V", "", ""})
    Q_Historico.SQL.Add(l);
  dsHistorico.SetDataSet(&Q_Historico);
  DBGrid1 = Componentes::Novo<ui::TDBGrid>(this, "DBGrid1", this);
  DBGrid1->Align = ui::TAlign::alClient;
  DBGrid1->SetDataSource(&dsHistorico);
  DBGrid1->ReadOnly = true;
  const std::pair<const char*, const char*> colunas[] = {{"DATA", "Data"},
                                                         {"USUARIO", "Usuário"},
                                                         {"NOME_TABELA", "Tabela"},
                                                         {"NOME_CAMPO", "Campo"},
                                                         {"VALOR_ANTERIOR", "Valor Anterior"},
                                                         {"VALOR_NOVO", "Valor Novo"}};
  for (auto& [campo, titulo] : colunas) DBGrid1->AddColumn(campo, titulo);
  // Bound at each open and not in the constructor, where FSequencialNota is still 0; the caller
  // sets it after creation.
  Q_Historico.BeforeOpen = [this](data::TDataSet&) {
    Q_Historico.ParamByName("sequencial_nota_saida").SetAsFloat(FSequencialNota);
  };
  DBGrid1->OnTitleClick = [this](ui::TComponent*, ui::TDBGridColumn* c) { DBGrid1TitleClick(c); };
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowHistorico(); });
}

TF_HistoricoAlteracaoNFSaida::~TF_HistoricoAlteracaoNFSaida() {
  // The handler captures this and the grid points at a member data source, so both ties are cut
  // before the members are destroyed.
  Q_Historico.BeforeOpen = nullptr;
  DBGrid1->SetDataSource(nullptr);
}

void TF_HistoricoAlteracaoNFSaida::FormShowHistorico() {
  // Closing first makes a repeated showing read again, with the number FSequencialNota holds by
  // then.
  Q_Historico.Close();
  Q_Historico.Open();
}

void TF_HistoricoAlteracaoNFSaida::DBGrid1TitleClick(ui::TDBGridColumn* Column) {
  C_EntryGrid5::TF_EntryGrid5::CliqueTitulo(Column, *DBGrid1);
}

}  // namespace U_HistoricoAlteracaoNFSaida
