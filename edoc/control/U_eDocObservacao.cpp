/*
 * Edits one observation text and writes it to the documents selected in the calling manager. The
 * kind set beforehand chooses the table, the column and the source of the ids. Invoices and CT-e
 * pass through the Grava overload that asks for confirmation and collects the keys, while the
 * manifest goes straight to the overload that runs the updates. The kind, the database and, except
 * for the manifest, the calling manager must be set before saving.
 */
#include "edoc/control/U_eDocObservacao.h"

#include "forms/Componentes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDocObservacao {

TF_eDocObservacao::TF_eDocObservacao(ui::TComponent* AOwner) : TF_DetailGrid5(AOwner) {
  SetName("F_eDocObservacao");
  Caption = "Observações";
  B_Novo->Visible = false;
  B_Grava->Hint = "Gravar e fechar a tela";
  Label1 = Componentes::Novo<ui::TLabel>(this, "Label1", this);
  Label1->Caption = "Observações";
  DBMemo1 = Componentes::Novo<ui::TDBMemo>(this, "DBMemo1", this);
  B_Grava->OnClick = [this](ui::TComponent* s) { B_GravaClick(s); };
  // The state is read when the window is shown, so prc_set_situacaoDocumento has to be called
  // before that for state C to lock the memo.
  ui::Chain(OnShow, [this](ui::TComponent*) {
    FirstTabField = DBMemo1;
    DBMemo1->ReadOnly = _situacao == "C";
    if (DBMemo1->CanFocus()) DBMemo1->SetFocus();
  });
}

void TF_eDocObservacao::prc_set_dsObservacoes(data::TDataSource* p_dataSource) {
  _dataSource = p_dataSource;
  DBMemo1->SetDataSource(p_dataSource);
  DBMemo1->SetDataField("OBSERVACOES");
}

void TF_eDocObservacao::B_GravaClick(ui::TComponent*) {
  gravaObservacoes();
  Close();
}

// The kind is compared exactly, in lower case. Incoming and outgoing invoices share the same
// selection query and differ in the table and column updated.
void TF_eDocObservacao::gravaObservacoes() {
  if (_tipoObservacao == "ne") {
    gravarObservacaoEntrada(*_telaEdoc->selecionarNFe());
  } else if (_tipoObservacao == "ns") {
    gravarObservacaoSaida(*_telaEdoc->selecionarNFe());
  } else if (_tipoObservacao == "ct") {
    gravarObservacaoCTe(*_telaEdoc->selecionarCTe());
  } else if (_tipoObservacao == "mdf") {
    gravarObservacaoMDFe();
  } else {
    // Any other kind has no writer here: the selected invoices must not get its text.
    ui::Application()->MessageBox("Observações deste tipo de documento (" + _tipoObservacao +
                                      ") não são gravadas por esta tela. Nada foi gravado.",
                                  "Atenção", ui::MB_ICONWARNING);
  }
}

void TF_eDocObservacao::gravarObservacaoEntrada(db::TQuery& Q_Notas) {
  // Moves to the last row before Grava reads RecordCount. Grava returns to the first row by
  // itself, so the position left here does not matter.
  Q_Notas.Last();
  Grava(Q_Notas, "NFe",
        "update korda_mat.nota_entrada set observacoes_adicionais = :observacoes where id_nota_fiscal = :id_nota_fiscal",
        "ID_NOTA_FISCAL");
}

void TF_eDocObservacao::gravarObservacaoSaida(db::TQuery& Q_Notas) {
  Q_Notas.Last();
  Grava(Q_Notas, "NFe",
        "update korda_mat.nota_saida set observacoes_corpo = :observacoes where id_nota_fiscal = :id_nota_fiscal",
        "ID_NOTA_FISCAL");
}

void TF_eDocObservacao::gravarObservacaoCTe(db::TQuery& Q_Notas) {
  Grava(Q_Notas, "CTe", "update korda_fis.cte set observacoes_gerais = :observacoes where id_cte = :id_cte", "ID_CTE");
}

void TF_eDocObservacao::gravarObservacaoMDFe() {
  // The manifest whose row the observations hold (the first selected one).
  data::TDataSet* ds = _dataSource ? _dataSource->DataSet() : nullptr;
  // Without an observation row there is no manifest id, and the method returns without writing or
  // showing a message.
  if (!ds || ds->IsEmpty()) return;
  Grava({ds->FieldByName("ID")->AsFloat()},
        "update korda_fis.mdfe set informacao_complementar = :observacoes where id_mdfe = :id_mdfe", "id_mdfe");
}

// With one document it writes at once. With two or more it asks first, with No as the default
// button, and an answer other than Yes leaves the documents unchanged.
void TF_eDocObservacao::Grava(db::TQuery& selecionados, const char* documento, const char* sql, const char* chave) {
  selecionados.First();
  if (selecionados.RecordCount() > 1) {
    const std::string doc = documento;
    const std::string texto = "Atenção! Existe mais de uma " + doc + " selecionada. Esta observação será aplicada em todas " +
                              doc + "´s selecionadas.\rCofirma a operação?";
    if (ui::Application()->MessageBox(texto, "Atenção", ui::MB_ICONWARNING | ui::MB_YESNO | ui::MB_DEFBUTTON2) !=
        ui::IDYES)
      return;
  }
  std::vector<double> ids;
  for (selecionados.First(); !selecionados.Eof(); selecionados.Next())
    ids.push_back(selecionados.FieldByName(chave)->AsFloat());
  // The key column in lower case doubles as the parameter name: ID_CTE becomes id_cte, which must
  // match the placeholder in the statement.
  Grava(ids, sql, rtl::LowerCase(chave));
}

// Updates the documents as one unit: if the third of five fails, the first two are rolled back
// with it.
void TF_eDocObservacao::Grava(const std::vector<double>& ids, const char* sql, const std::string& parametro) {
  // The memo's text as it stands now (the field it types into), the same for every document.
  data::TDataSet* ds = _dataSource ? _dataSource->DataSet() : nullptr;
  const std::string observacoes = ds ? ds->FieldByName("OBSERVACOES")->AsString() : DBMemo1->Text();
  try {
    // A transaction already open is joined, not nested, so the commit or rollback below also
    // covers what was done in it earlier.
    if (!_database->InTransaction()) _database->StartTransaction();
    for (double id : ids) {
      db::TQuery q(_database->DatabaseName());
      q.SQL.Add(sql);
      q.ParamByName("observacoes").SetAsString(observacoes);
      q.ParamByName(parametro).SetAsFloat(id);
      q.ExecSQL();
    }
    _database->Commit();
  } catch (const std::exception& e) {
    // The check is needed because starting the transaction may itself be what failed. The error is
    // shown and not raised again, so the caller carries on.
    if (_database->InTransaction()) _database->Rollback();
    ui::Application()->MessageBox(std::string("Problemas ao gravar Observações!\r") + e.what(), "Erro",
                                  ui::MB_ICONERROR);
  }
}

}  // namespace U_eDocObservacao
