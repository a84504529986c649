#pragma once
// TF_eDoc ("Gerenciador e-Doc"): the e-document manager of the companies that issue through the
// document server (messenger mode "M"). It is the native screen's frame with the document server
// as its transport: the same tabs, lists, entry points, selection, TX2 builders and state setters,
// with the batch posted to the server and read back by one consult, documents settled by the
// server's resolve and removed there before they go back to typing. The printer is one of the
// server's, remembered in the user's preferences.
#include <string>

#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/ui/StdCtrls.h"

namespace U_eDoc {

class TF_eDoc : public U_eDoc_Nativo::TF_eDoc_Nativo {
 public:
  explicit TF_eDoc(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDoc"; }

  // Accepted and ignored: the server knows the CT-e issuer.
  void fncSetEmitenteCTe(double) override {}

  // ---- the server's printers
  ui::TLabel* Label16 = nullptr;
  ui::TCheckBox* CheckUtilizaImpressaoEdoc = nullptr;
  ui::TComboBox* ComboBoxImpressoras = nullptr;
  ui::TLabel* lblSituacao = nullptr;
  void CheckUtilizaImpressaoEdocClick();
  void ComboBoxImpressorasCloseUp();
  // The preferences saved when the screen closes (a user without a row gets one).
  void salvarPreferenciasImpressao();
  // The server's printer chosen ("" unless the box is checked and an item past the first chosen).
  std::string impressoraEdocSelecionada();

  // ---- NF-e through the document server
  // The batch's first line ("NumLote=" and the next batch number); the number.
  std::string gerarNumeroLote(rtl::TStringList& lote);
  // "1" when the server numbers the documents of the kind ("NFE", "NFCE", "CTE", "MDFE") itself.
  std::string retornarNumeracaoAutomatica(const std::string& tipo);
  // A document line of the server read into a record for the invoice `id`.
  void converterRetornoNFe(const std::string& linha, U_KORDA::TRetornoManager& retorno, double id);
  // The outcome of a reply line (consultar: from a fresh consult of the key instead).
  void montarRetornoNFe(int id, const std::string& chave, U_KORDA::TRetornoManager& retorno, bool consultar,
                        const std::string& modo, const std::string& linha);
  void consultarNFe(const std::string& chave, double id, U_KORDA::TRetornoManager& retorno) override;
  void descartarNFe(const std::string& chave, double id) override;

  // ---- cancellation through the document server (U_eDocCancelamento.cpp)
  // The record of the invoice after a cancellation reply (queried by key); the reply's text past
  // its first two fields becomes the last message.
  U_KORDA::TRetornoManager validaRetornoCancelamento(const std::string& retorno, double id_nota,
                                                     const std::string& chave_acesso);
  // The invoice's cancellation XML at the server ("" when it cannot be fetched).
  std::string buscarXmlCancelamentoDestinatario(const std::string& chave_acesso);
  // The CT-e's cancellation XML at the server ("" when it cannot be fetched).
  std::string consultarXmlCancelamentoCTe(const std::string& chave_acesso);
  // The CT-e's line at the server, by key.
  void consultarCTeCancelamento(const std::string& chave, double id, U_KORDA::TRetornoManager& retorno);

  // The SQL texts of the screen's own, for the schema tests.
  static std::vector<std::pair<std::string, std::string>> SqlDaTela();

 protected:
  bool servidorEdoc() const override { return true; }
  bool validarEnvioLoteNFe(db::TQuery& rows) override;
  std::string iniciarLoteNFe(rtl::TStringList& lote) override;
  void acrescentarDocumentoLote(rtl::TStringList& lote, const rtl::TStringList& tx2) override;
  void transmitirLoteNFe(db::TQuery& rows, const rtl::TStringList& lote, const std::string& numeroLote, int qtd,
                         U_KORDA::TRetornoManager& retorno) override;
  bool resolverPorRecibo(db::TQuery&) override { return false; }
  U_KORDA::TRetornoManager resolverNoTransporte(int id, const std::string& chave,
                                                const U_KORDA::TRetornoManager& resposta) override;
  void gravarXmlAutorizada(const U_KORDA::TRetornoManager& r) override;
  void prepararFamilia(const std::string& familia) override;
  std::string ambienteTx2() override;
  std::string impressoraTx2() override { return impressoraEdocSelecionada(); }
  TCancelamentoTransporte cancelarNFeNoTransporte(double id, const std::string& chave) override;
  U_KORDA::TRetornoManager cancelarCTeNoTransporte(double id, db::TQuery& c) override;
  bool cteAindaAutorizado(const std::string& chave) override;
  void inutilizarCTe() override;

 private:
  // Selects in the mode box the mode the server reports for the kind; a server that cannot be
  // reached leaves the screen without control (no send, resolve or cancel).
  void lerModoServidor(const std::string& familia);
  // The cancellation form: its first line, then the company's CNPJ and server group.
  std::vector<std::string> formularioCancelamento(const std::string& primeiraLinha, const std::string& cnpj);
  // The protocol of a cancellation event's answer inside its process XML.
  static std::string ExtrairProtocolo(const std::string& xml);
};

// Makes the controller create this screen for the companies of messenger mode "M".
void RegistrarGerenciadorServidor();

}  // namespace U_eDoc
