#pragma once
// TF_Notify ("Notificação"): one e-mail written by the user to a list of business entities and queued
// in the notification outbox, one message per ticked recipient, with the same subject, text, sender
// and attachments.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/C_Form5.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "printing/U_Notify.h"

namespace printing {

// Recipient entities or attachments in order, keyed by the entity id as text or the file name.
using TListaEntidades = std::vector<std::pair<std::string, std::shared_ptr<TEntidade>>>;
using TListaAnexos = std::vector<std::pair<std::string, std::shared_ptr<TAnexo>>>;

class TF_Notify : public C_Form5::TF_Single_Form5 {
 public:
  explicit TF_Notify(ui::TComponent* AOwner);
  ~TF_Notify() override;
  std::string ClassName() const override { return "TF_Notify"; }

  double idProcesso = 0;
  double codigoEmpresa = 0;
  std::string vTabela;
  // The screen's attachments (look-up by name ignores case); the messages share them.
  TListaAnexos listaAnexos;
  // The caller's recipient entities; the messages share them.
  TListaEntidades ListaEntidades;

  // The recipient grid: SELECIONADO (1 ticked), CODIGO_CLIENTE, RAZAO_SOCIAL, EMAIL, ID_ENTIDADE.
  data::TClientDataSet Q_Destinatarios{"Q_Destinatarios"};
  data::TDataSource dsDestinatarios;
  ui::TSpeedButton* btnEnviar = nullptr;
  ui::TComboBox* cmbRemetente = nullptr;
  ui::TGroupBox* gbDestinatarios = nullptr;
  ui::TDBGrid* grdDestinatarios = nullptr;
  ui::TButton* btnEmailDestinatario = nullptr;
  ui::TButton* b_SelecionarTodos = nullptr;
  ui::TButton* b_DesmarcarTodos = nullptr;
  ui::TButton* b_InverterSelecao = nullptr;
  ui::TEdit* edtAssunto = nullptr;
  ui::TButton* btnLocalizarAssunto = nullptr;
  ui::TMemo* meMensagens = nullptr;
  ui::TPanel* pnlAnexo = nullptr;
  // One line per attachment: the name, a tab and the size text.
  ui::TListBox* lvAnexos = nullptr;
  ui::TButton* btnAnexarArquivo = nullptr;
  ui::TButton* btnRemoverAnexo = nullptr;
  ui::TOpenDialog* OpenDialog1 = nullptr;

  // Sets the screen up without showing it: process (1 financial, 2 purchasing), table of the keys,
  // recipients, company, attachment panel shown or not.
  void gerenciarNotificacoes(double idTipoProcesso, const std::string& tabela, const TListaEntidades& ListaEntidade,
                             double vCodigoEmpresa, bool vExibiListaAnexos);
  // Adds a copy of the attachment limited to the entity (0: every recipient); false (with a warning)
  // when a file of that name is already attached.
  bool adicionarAnexo(const TAnexo& anexo, double idEntidade);
  void removerAnexo(const std::string& arquivo);
  // The size as "1,5 Kb", "1024 bytes" (comma decimal separator).
  static std::string formatarTamanhoArquivo(std::int64_t bytes);
  static std::string getTamanhoArquivoFormatado(const std::string& caminho);
  // -1 when the file is not found.
  static std::int64_t TamanhoArquivoBytes(const std::string& arquivo);

  // One ticked row per entity with its addresses of the process's kind.
  void alimentarGridDestinatario();
  // One message per ticked row.
  std::vector<std::unique_ptr<TNotificacoes>> alimentarListaNotificacoes();
  // The first message with a blank text, sender, subject or recipient, or an invalid address, is
  // named in a warning and fails the list.
  bool validarListaDeEmail(const std::vector<TNotificacoes*>& lista);
  static bool validarEmail(const std::string& email);
  // Keeps the addresses typed for an entity in its register (lower case, once).
  void gravarEmailsEntidade(const std::vector<TNotificacoes*>& lista);
  bool existeDestinatarioSelecionado();

  void FormShowNotify();
  void btnEnviarClick();
  void btnLocalizarAssuntoClick();
  // Adds another address of the current row's entity, picked in the look-up dialog.
  void btnEmailDestinatarioClick();
  void btnAnexarArquivoClick();
  void btnRemoverAnexoClick();
  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();

 private:
  // The e-mail kind of the process: "FI" for 1, "CP" for 2, empty otherwise.
  std::string TipoProcesso() const;
  void Marca(int (*regra)(int));
  void MostraAnexo(const TAnexo& a);
};

}  // namespace printing
