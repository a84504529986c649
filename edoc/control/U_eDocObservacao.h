#pragma once
// TF_eDocObservacao: the observation text of the documents selected in an e-document manager,
// edited once and written into every selected document (additional observations of incoming
// invoices, body observations of outgoing invoices, general observations of CT-e), or the
// complementary information of the manifest whose observation row it shows.
#include <string>
#include <vector>

#include "edoc/common/IImplementsEdoc.h"
#include "forms/C_DetailGrid5.h"
#include "platform/db/Database.h"
#include "platform/ui/DBCtrls.h"

namespace U_eDocObservacao {

class TF_eDocObservacao : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  explicit TF_eDocObservacao(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocObservacao"; }

  ui::TLabel* Label1 = nullptr;
  ui::TDBMemo* DBMemo1 = nullptr;

  // The state letter of the document ("C": the text is read-only).
  void prc_set_situacaoDocumento(const std::string& p_situacao) { _situacao = p_situacao; }
  // "ne" incoming invoice, "ns" outgoing invoice, "ct" CT-e, "mdf" manifest.
  void prc_set_tipoObservacao(const std::string& p_tipoObservacao) { _tipoObservacao = p_tipoObservacao; }
  // The database in whose transaction the text is written.
  void prc_set_database(db::TDatabase* p_database) { _database = p_database; }
  // The calling manager, asked for its selected documents.
  void prc_set_telaEdoc(Edoc::IImplementsEdoc* p_telaEdoc) { _telaEdoc = p_telaEdoc; }
  // The observation rows; the memo is bound to their OBSERVACOES field.
  void prc_set_dsObservacoes(data::TDataSource* p_dataSource);

  // Saves and closes (the save button).
  void B_GravaClick(ui::TComponent* Sender);
  void gravaObservacoes();
  void gravarObservacaoEntrada(db::TQuery& Q_Notas);
  void gravarObservacaoSaida(db::TQuery& Q_Notas);
  void gravarObservacaoCTe(db::TQuery& Q_Notas);
  void gravarObservacaoMDFe();

 private:
  void Grava(db::TQuery& selecionados, const char* documento, const char* sql, const char* chave);
  void Grava(const std::vector<double>& ids, const char* sql, const std::string& parametro);
  std::string _situacao, _tipoObservacao;
  db::TDatabase* _database = nullptr;
  Edoc::IImplementsEdoc* _telaEdoc = nullptr;
  data::TDataSource* _dataSource = nullptr;
};

}  // namespace U_eDocObservacao
