#pragma once
// TF_eDoc ("Gerenciador e-Doc"): the e-document manager of the companies that issue through the
// document server (messenger mode "M"). It is the native screen's frame with the document server
// as its transport: the same tabs, lists, entry points, selection, TX2 builders and state setters,
// with the batch posted to the server and read back by one consult, documents settled by the
// server's resolve and removed there before they go back to typing. The printer is one of the
// server's, remembered in the user's preferences.
#include <functional>
#include <memory>
#include <string>

#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/ui/StdCtrls.h"
#include "printing/U_CartaFrete.h"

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
  // A document line of the server read into a record for the invoice `id`.
  void converterRetornoNFe(const std::string& linha, U_KORDA::TRetornoManager& retorno, double id);
  // The outcome of a reply line (consultar: from a fresh consult of the key instead).
  void montarRetornoNFe(int id, const std::string& chave, U_KORDA::TRetornoManager& retorno, bool consultar,
                        const std::string& modo, const std::string& linha);
  void consultarNFe(const std::string& chave, double id, U_KORDA::TRetornoManager& retorno) override;
  void descartarNFe(const std::string& chave, double id) override;

  // ---- printing from the screen (U_eDocImpressao.cpp)
  // The freight letters of the selected CT-e (IN-list key 1; the letters printed before go under
  // key 5, the others under key 6), printed (true) or previewed, with the screen's one letter report.
  void imprimeCartaFrete(bool p_imprimir);
  // The trip fuelling report of the selected CT-e (IN-list key 1), printed (true) or previewed.
  void previewAbastecimentoViagem(bool p_imprimir);
  // The print panel's "Imprime": the selected invoices in typing on their category's layout, the
  // selection marked again afterwards.
  void btnImprimeNotaClick();
  // "Certificados": the print parameters of the certificate or guide of each selected invoice,
  // modally, after the selection's authorisation check.
  void BtnCertificadosClick();
  // The documents dialog of the selected CT-e, with this screen's letter and fuelling prints.
  bool imprimirDocumentosTransporte() override;
  // The letter report as this screen's last print left it (draft marks, header, titles).
  U_CartaFrete::TCartaFrete& CartaFrete();

  // ---- CT-e through the document server (U_eDocCTe.cpp): the native road's routines with the
  // server as their transport, a batch for the modal versions other than "4.00", one request per
  // CT-e for "4.00".
  // The batch's four header lines (modal version not "4.00"); the batch number.
  std::string incluirLoteCTe(rtl::TStringList& lote);
  // The query of one document by the shown kind (CT-e, else NF-e).
  void consultarDocumento(const std::string& chave, U_KORDA::TRetornoManager& retorno, double id);
  void consultarCTe(const std::string& chave, U_KORDA::TRetornoManager& retorno, double id) override;
  void descartarCTe(const std::string& chave) override;
  // The CT-e's cancellation XML (procEventoCTe) at the server; empty when it cannot be had.
  std::string consultarXmlCancelamentoCTe(const std::string& chave);
  void consultarStatusServicoCTe() override;
  // True, with the red line, when the reply says the tax authority's service is suspended (108, 109).
  bool servicoParalisado(const std::string& resposta);

  // ---- cancellation through the document server (U_eDocCancelamento.cpp)
  // The record of the invoice after a cancellation reply (queried by key); the reply's text past
  // its first two fields becomes the last message.
  U_KORDA::TRetornoManager validaRetornoCancelamento(const std::string& retorno, double id_nota,
                                                     const std::string& chave_acesso);
  // The invoice's cancellation XML at the server ("" when it cannot be fetched).
  std::string buscarXmlCancelamentoDestinatario(const std::string& chave_acesso);
  // The CT-e's line at the server, by key.
  void consultarCTeCancelamento(const std::string& chave, double id, U_KORDA::TRetornoManager& retorno);

  // ---- the point of sale's coupons through the document server (U_eDocCupom.cpp); the rest of the
  // coupon road is the native screen's.
  // A consult answer adjusted for the emission mode `descricao` ("FS-DA", "DPEC", "OFFLINE",
  // "FSDA", "Contingencia Offline"): its code, state and text when the mode's registration was
  // accepted.
  void TratarRetornoContingenciaNFCe(const std::string& chave, const std::string& retorno,
                                     U_KORDA::TRetornoManager& resultado, const std::string& descricao,
                                     Edoc::TTipoEnvioNFCe TipoEnvio, double idCupom);
  // The NF-e service status (the expired certificate shown instead of read).
  Edoc::TStatusNFCe ConsultarStatusNFe(ui::TRichEdit* mmFita);
  std::string ConsultarStatusNFeParametros();
  static Edoc::TStatusNFCe ValidarStatusNFeParametros(const std::string& retorno);
  // The server's emission configuration of the kind, as it answers.
  std::string ConsultaFormaEmissaoNFCE();
  std::string ConsultaFormaEmissaoNFE();
  // The server's emission mode: the NFC-e by emission code ("1", "5", "9"), the NF-e by name.
  void SetarModoManagerNFCe(const std::string& modo);
  void AlterarModoNFeParametros(const std::string& modo);
  // The point of sale's contingency reasons appended to the box (none selected).
  void CarregarMotivosContingenciaNFCe(ui::TComboBox& Combo);
  // The coupon's authorised XML saved in the temporary folder (offered to open).
  void RecuperarXMLNFCe(const std::string& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom,
                        Edoc::TTipoEnvioNFCe TipoEnvio);
  // Sends a CF-e through the terminal's SAT host; failures are logged and returned, never raised.
  U_KORDA::TRetornoManager EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita,
                                        const Edoc::TFormaEmissao& FormaEmissaoSelecionada,
                                        Edoc::TTipoEnvioNFCe TipoEnvio) override;

  // The SQL texts of the screen's own, for the schema tests.
  static std::vector<std::pair<std::string, std::string>> SqlDaTela();

 protected:
  bool servidorEdoc() const override { return true; }
  void validarEnvioCTe() override;
  bool enviarLoteCTe(db::TQuery& rows, U_KORDA::TRetornoManager& retorno) override;
  bool pularCTeComAchados() const override { return true; }
  bool transmitirCTe(const rtl::TStringList& texto, const Edoc::TCTe& cte, U_KORDA::TRetornoManager& resposta) override;
  U_KORDA::TRetornoManager montarRetornoCTe(int id, const std::string& chave,
                                            const U_KORDA::TRetornoManager& resposta) override;
  bool resolverCTeNoTransporte(int id, const std::string& chave, const U_KORDA::TRetornoManager& resposta,
                               U_KORDA::TRetornoManager& saida) override;
  void antesAtualizarSituacaoCTe(const U_KORDA::TRetornoManager& r) override;
  std::string xmlCancelamentoCTe(const U_KORDA::TRetornoManager& r) override;
  void iniciarOperacaoCTe(db::TQuery& rows) override;
  void concluirOperacaoCTe(db::TQuery& rows) override;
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
  // A printed invoice whose cancellation fails shows the error dialog outside country 5860.
  bool avisaErroCancelamentoImpressa(const std::string& pais) override { return pais != "5860"; }
  TCancelamentoTransporte cancelarNFeNoTransporte(double id, const std::string& chave) override;
  U_KORDA::TRetornoManager cancelarCTeNoTransporte(double id, db::TQuery& c) override;
  bool cteAindaAutorizado(const std::string& chave) override;
  void inutilizarCTe() override;
  U_KORDA::TRetornoManager lerRetornoEnvioCupom(const std::string& chave, const std::string& consulta,
                                                const Edoc::TFormaEmissao& forma, Edoc::TTipoEnvioNFCe tipo,
                                                double idCupom) override;
  std::string vencimentoCertificado(const std::string& tipo) override;
  std::string avisoCertificadoNaoLocalizado() const override;

 private:
  // The server's line of one CT-e by its key (the first non-blank line; "" when there is none).
  std::string linhaCTe(const std::string& chave);
  // Selects in the mode box the mode the server reports for the kind; a server that cannot be
  // reached leaves the screen without control (no send, resolve or cancel).
  void lerModoServidor(const std::string& familia);
  std::unique_ptr<U_CartaFrete::TCartaFrete> fCartaFrete;
  // The cancellation form: its first line, then the company's CNPJ and server group.
  std::vector<std::string> formularioCancelamento(const std::string& primeiraLinha, const std::string& cnpj);
  // The protocol of a cancellation event's answer inside its process XML.
  static std::string ExtrairProtocolo(const std::string& xml);
};

// The installation's trip fuelling report of the CT-e under IN-list key 1 (printed when true, else
// previewed); an empty function unbinds it, and the screen then says the report is not available.
using TRelatorioAbastecimento = std::function<void(bool p_imprimir)>;
void DefinirRelatorioAbastecimento(TRelatorioAbastecimento relatorio);

// Makes the controller create this screen for the companies of messenger mode "M".
void RegistrarGerenciadorServidor();

}  // namespace U_eDoc
