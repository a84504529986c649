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
  ~TF_eDoc() override;
  std::string ClassName() const override { return "TF_eDoc"; }

  // The manager created last and not yet freed (empty before), as the trip-monitoring form finds it.
  static TF_eDoc* Atual();
  // A line of the trip-monitoring form, added to this screen's log as it happens; for a company of
  // country 5860 every line that is not empty is also shown in the warning box.
  void exibirLogMonitoramento(const std::string& texto, ui::TColor cor);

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

  // ---- the NF-e service status, the DANFE and the EPEC re-send (U_eDocModos.cpp)
  // The status reply cut into the environment, the server's mode (selected in the mode box, the
  // motive box shown for a contingency), the contingency and the tax authority's service texts.
  void validarStatus(const std::string& resposta, std::string& modo);
  // Tells the server whether the DANFE prints the taxable units (an item whose unit differs from
  // its taxable one among the selected invoices, or the database "ARDEMO").
  void definirModoImpressaoUnidadeTributada();
  // One invoice sent again on its own in normal transmission ("ignorarmodo=true"), its outcome
  // applied without a further re-send.
  void reenviarNFe(int id);

  // ---- printing from the screen (U_eDocImpressao.cpp)
  // The freight letters of the selected CT-e (IN-list key 1; the letters printed before go under
  // key 5, the others under key 6), printed (true) or previewed, with the screen's one letter report.
  void imprimeCartaFrete(bool p_imprimir);
  // The trip fuelling orders of the selected CT-e, printed (true) or previewed: the native screen's
  // report, through the steps the installation binds.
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
  // The NFS-e's cancellation at the server (the NFS-e tab shown): its record, "C" when cancelled.
  TCancelamentoTransporte cancelarNFSeNoTransporte(double id);
  // The CT-e's line at the server, by key.
  void consultarCTeCancelamento(const std::string& chave, double id, U_KORDA::TRetornoManager& retorno);

  // ---- the coupon's TX2 text and the invoice's part writers (U_eDocCupomTx2.cpp): the shared
  // builders, with this screen's spelling and payment choices (opcoesTx2Cupom).
  // The whole text of coupon cupom.id_NFCe as cupom.TipoEnvio into a new cupom.NFCe.
  void GerarTX2NFCe(Edoc::TNFCe& cupom, ui::TRichEdit* mmFita);
  // Appends the coupon's item groups; its e-mail lines (none without an address).
  void GerarItensTX2NFCe(rtl::TStringList& linhas, ui::TRichEdit* mmFita, double idCupom);
  void GerarEmailTX2NFCe(rtl::TStringList& linhas, ui::TRichEdit* mmFita, Edoc::TTipoEnvioNFCe TipoEnvio,
                         double idCupom);
  // The field lines of the query's current row (every column but the last, none for NULL).
  static void AdicionarCamposTX2(rtl::TStringList& linhas, data::TDataSet& query);
  // Keeps cupom.NFCe with the coupon (TXT2); a failure leaves the send going without it.
  void GravarTX2NFCe(const Edoc::TNFCe& cupom);
  // Appends the payment (YA) and intermediary (YB) groups of a coupon, of an invoice.
  void GerarPagamentosTX2NFCe(rtl::TStringList& linhas, double idCupom);
  void GerarPagamentosTX2NFe(rtl::TStringList& linhas, double idNota);
  // The intermediary profile of the coupon's, of the invoice's order category ("" when none).
  std::string PerfilIntermediadorNFCe(double idCupom);
  std::string PerfilIntermediadorNFe(double idNota);
  // The invoice's AUTXML parts; an item's export parts; an item's fuel-origin (LA18) parts.
  void adicionaAutorizadosXMLTX2(rtl::TStringList& linhas, int id_nota);
  void adicionaExportacaoTX2(rtl::TStringList& linhas, int id_item_nota);
  void adicionaOrigemCombustivelTX2(rtl::TStringList& linhas, int id_item_nota);
  // The date from which a technical note is in force (0 when the database knows none), through the
  // screen's connection and through the point of sale's.
  rtl::TDateTime dataVigenciaNotaTecnica(const std::string& codigo, const std::string& modelo,
                                         const std::string& ambiente, double versao, double empresa);
  rtl::TDateTime dataVigenciaNotaTecnicaFD(const std::string& codigo, const std::string& modelo,
                                           const std::string& ambiente, double versao, double empresa);
  // The same for an MDF-e (its company and model, the screen's environment); 01/01/2021 for an
  // MDF-e that does not exist, so that no note counts as in force for it.
  rtl::TDateTime dataVigenciaNotaTecnicaMDFe(const std::string& codigo, double versao, double id_mdfe);
  bool notaTecnicaVigenteMDFe(const std::string& codigo, double versao, double id_mdfe);
  bool notaTecnica2021001VigenteMDFe(double id_mdfe);
  // The coupon's order category; the category's, the invoice category's intermediary CNPJ.
  double categoriaPedidoCupom(double id_cupom);
  std::string cnpjIntermediadorCategoria(double categoria);
  std::string cnpjIntermediadorNFe(double id_nota_fiscal);
  // An individual issuer's series must be 920 to 969 (raises the refusal).
  static void validaSeriePessoaFisica(int serie, bool pessoaFisica);
  // Tells the server whether the DANFE prints the taxable unit (the selected invoices under IN-list
  // key 1 have an item whose units differ, or the database is the demonstration one).
  void configuraImpressaoUnidadeTributada();

  // ---- screen checks (U_eDocCupomTx2.cpp)
  // Marks the mode item as disabled while FS-DA is not permitted (once; none without a box).
  void desabilitaItemModo(ui::TComboBox* combo, int index, bool marcar);
  // True when a slaughter batch of the cattle purchase order's settlements lies in a closed SIGSIF
  // slaughter-map period.
  static bool apuracaoAbateFechada(int id_ordem_compra_gado);
  // ---- trips and CT-e look-ups (U_eDocViagem.cpp)
  // The MDF-e of the load manifest (its master manifest when it has one) or of the trip: when there
  // are any, the MDF-e tab shows the closed ones of the manifest with those of the trip.
  // An MDF-e of the CT-e (invoice 0) or of the invoice (CT-e 0) in a state other than typing or
  // cancelled.
  bool existeMDFeAtivo(double id_cte, double id_nota_fiscal);
  // The CT-e emission mode at the server ("CONTINGENCIA" for FS-DA, with the environment label, the
  // mode box and the reason box set; "NORMAL" leaves the screen as it is).
  void retornaModoCTe(std::string& modo);

  // ---- slips, carrier mail and cargo insurance after billing (U_eDocPosFaturamento.cpp): the
  // native screen's steps, this screen's differences read from it.
  // The remittance type of the visible tab's receivables ("PG", the account's type, "SM").
  std::string tipoRemessaBoleto();
  // The receivables of the visible tab at the slip registration service, their PDFs stored.
  void gerenciaBoletosRegBoleto();
  // "Averbar Seguro": the selected CT-e and the pending cancellations at the insurer.
  void btnAverbarSeguroClick();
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
  // Sends a CF-e through the terminal's SAT host; failures are logged and returned, never raised.
  U_KORDA::TRetornoManager EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita,
                                        const Edoc::TFormaEmissao& FormaEmissaoSelecionada,
                                        Edoc::TTipoEnvioNFCe TipoEnvio) override;
  // ---- MDF-e through the document server (U_eDocMDFe.cpp): the native road's routines with the
  // server as their transport: one batch of the selection in the grid's view order, each manifest
  // read back by its key, the server's resolve, discard, events, XML and DAMDFE.
  void consultarMDFe(const std::string& chave, U_KORDA::TRetornoManager& retorno, double id) override;
  void atualizarStatusServicoMDFe() override;
  void alterarModoMDFe(const std::string& nome) override;
  // Stores the record's XML (the server's when the record has none) as the manifest's; an answer
  // that is no XML (an exception, "not found") leaves the stored one.
  void gravarXMLMDFe(const U_KORDA::TRetornoManager& r);
  // One post of the manifest's e-mail per "FA" address of its recipients and issuer; a failure
  // is logged in red and ends that manifest's mails.
  void reenviarEmailMDFe(const std::string& chave, double id, const std::string& numero);
  // The manifest's cancellation event at the server ("" when it cannot be had).
  std::string consultarXmlCancelamentoMDFe(const std::string& chave);

  // The SQL texts of the screen's own, for the schema tests.
  static std::vector<std::pair<std::string, std::string>> SqlDaTela();
  static std::vector<std::pair<std::string, std::string>> SqlDoMDFeServidor();

 protected:
  bool servidorEdoc() const override { return true; }
  bool impressoraNFSeEscolhida() override { return ComboBoxImpressoras->ItemIndex() > 0; }
  // The carrier mail lists the invoices; their files stay at the document server.
  bool anexaNotasEmailTransportadora() const override { return false; }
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
  void iniciarCancelamentoCTe(db::TQuery& rows) override;
  void concluirCancelamentoCTe(db::TQuery& rows) override;
  bool validarEnvioLoteNFe(db::TQuery& rows) override;
  std::string iniciarLoteNFe(rtl::TStringList& lote) override;
  void acrescentarDocumentoLote(rtl::TStringList& lote, const rtl::TStringList& tx2) override;
  void transmitirLoteNFe(db::TQuery& rows, const rtl::TStringList& lote, const std::string& numeroLote, int qtd,
                         U_KORDA::TRetornoManager& retorno) override;
  bool resolverPorRecibo(db::TQuery&) override { return false; }
  U_KORDA::TRetornoManager resolverNoTransporte(int id, const std::string& chave,
                                                const U_KORDA::TRetornoManager& resposta) override;
  void gravarXmlAutorizada(const U_KORDA::TRetornoManager& r) override;
  void consultarStatusServicoNFe() override;
  void antesImpressaoNFe() override;
  bool reenviarEPEC(const U_KORDA::TRetornoManager& r) override;
  std::string exportarDanfeNota(db::TQuery& q) override;
  void prepararFamilia(const std::string& familia) override;
  std::string ambienteTx2() override;
  std::string impressoraTx2() override { return impressoraEdocSelecionada(); }
  // A printed invoice whose cancellation fails shows the error dialog outside country 5860.
  bool avisaErroCancelamentoImpressa(const std::string& pais) override { return pais != "5860"; }
  TCancelamentoTransporte cancelarNFeNoTransporte(double id, const std::string& chave) override;
  U_KORDA::TRetornoManager cancelarCTeNoTransporte(double id, db::TQuery& c) override;
  // The server's cancellation dialog, owned by the screen, which reaches the screen's queries as the
  // manager's single instance and hands its answers to dadosCancelamento.
  CancelamentoEdoc::TF_CancelamentoEdoc* criarDialogoCancelamento() override;
  // The run's dialog shown with this screen as the single instance.
  bool confirmarCancelamento() override;
  bool cteAindaAutorizado(const std::string& chave) override;
  Edoc::TOpcoesTx2Cupom opcoesTx2Cupom() override;
  void inutilizarCTe() override;
  U_KORDA::TRetornoManager lerRetornoEnvioCupom(const std::string& chave, const std::string& consulta,
                                                const Edoc::TFormaEmissao& forma, Edoc::TTipoEnvioNFCe tipo,
                                                double idCupom) override;
  // The certificate's expiry as the document server tells it.
  std::string vencimentoCertificado(const std::string& tipo) override;
  std::string avisoCertificadoNaoLocalizado() const override;
  bool ordemDeVistaMDFe() const override { return true; }
  void validarEnvioMDFe() override;
  void iniciarOperacaoMDFe(db::TQuery& rows) override;
  void transmitirMDFe(db::TQuery& rows, Edoc::TMDFe& m, const std::string& lote,
                      U_KORDA::TRetornoManager& retorno) override;
  void concluirLoteMDFe(db::TQuery& rows, const std::string& lote, U_KORDA::TRetornoManager& retorno) override;
  std::string csrtMDFe() override;
  std::string ambienteMDFe() override;
  U_KORDA::TRetornoManager resolverMDFeNoTransporte(int id, const std::string& chave,
                                                    const U_KORDA::TRetornoManager& consultado) override;
  void antesAtualizarSituacaoMDFe(const U_KORDA::TRetornoManager& r) override { gravarXMLMDFe(r); }
  void descartarMDFe(const std::string& chave) override;
  std::string xmlCancelamentoMDFe(const U_KORDA::TRetornoManager& r) override {
    return consultarXmlCancelamentoMDFe(r.chaveAcesso);
  }
  U_KORDA::TRetornoManager cancelarMDFeNoTransporte(double id, db::TQuery& c) override;
  bool mdfeAindaAutorizado(const std::string&) override { return false; }
  std::string encerrarMDFeNoTransporte(db::TQuery& q) override;
  void exportarDamdfe(db::TQuery& q, const std::string& arquivo) override;
  std::string xmlExportacaoMDFe(db::TQuery& q) override;
  void enviarEmailMDFe(db::TQuery& q, bool log) override;

 private:
  // The batch of the send in progress ("Formato=tx2" and the manifests' texts) and its numbers.
  rtl::TStringList fLoteMDFe;
  std::vector<std::string> fNumerosLoteMDFe;
  // An audit line of an MDF-e answer: the label, the number, " - " and the answer's first 1800
  // characters, trimmed.
  void registrarRetornoMDFe(const std::string& rotulo, const std::string& numero, const std::string& resposta);
  // The MDF-e tab's connection (the list's issuer as the cookie's CNPJ), reasons, modes and status.
  void prepararMDFe();
  // Removes a document of the kind ("nfe", "cte", "mdfe") at the server; a failure raises
  // "Problemas ao descartar <documento> do Gestor e-Doc!" and the error.
  void descartarNoServidor(const std::string& familia, const std::string& documento, const std::string& chave);
  // The server's resolve of a document of the kind; no answer (time-out, refused, an HTTP error)
  // raises that it stays in processing (the server may well have settled it).
  std::string resolverNoServidor(const std::string& familia, const std::string& documento, const std::string& chave);
  // The reply's text after its first `n` delimited fields.
  static std::string RestanteResposta(const std::string& resposta, char d, int n);
  // The server's line of one CT-e by its key (the first non-blank line; "" when there is none).
  std::string linhaCTe(const std::string& chave);
  // Selects in the mode box the mode the server reports for the kind; a server that cannot be
  // reached leaves the screen without control (no send, resolve or cancel).
  void lerModoServidor(const std::string& familia);
  // A server that cannot be reached: the screen without control and the communication panel.
  void semComunicacao(const std::string& erro);
  std::unique_ptr<U_CartaFrete::TCartaFrete> fCartaFrete;
  // The cancellation form: its first line, then the company's CNPJ and server group.
  std::vector<std::string> formularioCancelamento(const std::string& primeiraLinha, const std::string& cnpj);
  // The protocol of a cancellation event's answer inside its process XML.
  static std::string ExtrairProtocolo(const std::string& xml);
};

// The SQL texts of the trip look-ups, for the schema tests.
std::vector<std::pair<std::string, std::string>> SqlViagem();
// The technical responsible's CSRT of a company, as the installation keeps it (a secret: only hashed
// with each manifest's key, never written or logged). By default the environment's
// KORDA_CSRT_<company code>; an empty function goes back to it.
using TCSRTEmpresa = std::function<std::string(int codigo_empresa)>;
void DefinirCSRTEmpresa(TCSRTEmpresa csrt);

// Makes the controller create this screen for the companies of messenger mode "M".
void RegistrarGerenciadorServidor();

}  // namespace U_eDoc
