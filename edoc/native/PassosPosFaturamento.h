#pragma once
// The steps of the native manager around billing: the credit platform's package calls, the card
// checks and captures, the slips of the billed receivables by the remittance type of the default
// account (the slip screen or the slip registration service, our-numbers generated first), the trip
// sent to the monitoring platforms, the traceability document, the webhook reclassification of a
// billing undo, the commitment term; the cargo insurance of the CT-e with the MDF-e rows; the
// delivery receipts, the invoice-stub list, the conference DANFE, the return and pallet vouchers and
// the pending stubs; the documents run; the shipping files by customer layout. The outside services
// and the screens of other units are reached through TServicosPosFaturamento, which the installation
// fills (module) and the tests fill with the real clients or with recorders.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "edoc/control/U_AverbacaoCTe.h"
#include "edoc/native/PassosEdocNativo.h"

namespace data {
class TDataSet;
}
namespace report {
class Report;
}
namespace ui {
class TRichEdit;
}

namespace U_eDoc_Nativo {

// A freight letter of the last print: its CT-e, the letter, and whether it was printed the first time.
struct TCartaFreteRodada {
  double idCte = 0, sequencialCartaFrete = 0;
  bool primeira = false;
};

struct TServicosPosFaturamento {
  // Card checkout: the payment query and the capture of a sales order ("OK" or the failure's text).
  std::function<std::string(const std::string& pedido, std::string& json)> ConsultarPagamentoCartao;
  std::function<std::string(const std::string& pedido, std::string& json)> CapturarTransacaoCartao;
  // The legacy trip service: the send (protocol > 0 accepted) and the cancel (result > 0 cancelled),
  // each storing its outcome on the manifest.
  std::function<void(int empresa, double romaneio, int& protocolo, std::string& mensagem)> EnviarViagemMonitoramento;
  std::function<void(int protocolo, const std::string& romaneio, int empresa, int& resultado, std::string& mensagem)>
      CancelarViagemMonitoramento;
  // The traceability document of a manifest; raises on a failure.
  std::function<void(int empresa, double romaneio)> EnviarRomaneioSafeTrace;
  // The trip-monitoring form run hidden: true when the platform took the trip; memo: its answer text.
  std::function<bool(int empresa, double romaneio, std::string& memo)> IniciarMonitoramentoViagem;
  // The webhook reclassification ("OK" or the failure's text).
  std::function<std::string(const std::string& id, const std::string& operacao, const std::string& tipo)>
      PostReclassificacao;
  // The slip registration service: the batch of the slip parameters, then the PDFs of the
  // registered receivables stored with the given origins.
  std::function<void(data::TDataSet& parametros, data::TDataSet& observacoes, ui::TRichEdit* log)>
      IncluiBoletosRegBoleto;
  std::function<void(data::TDataSet& titulos, const std::string& origem, const std::string& origemArquivo,
                     ui::TRichEdit* log)>
      ImprimeBoletosRegBoleto;
  // The slip screen: the last stored slip file of a receivable (empty when none) and the print of
  // stored slip files.
  std::function<std::string(double empresa, double titulo)> CarregarBoleto;
  std::function<void(double empresa, const std::vector<std::string>& arquivos)> ImprimeBoletosGerados;
  // The slip screen's view of a receivable's latest stored slip (false when it has none).
  std::function<bool(double titulo)> VisualizarBoletoGerado;
  // The slip screen's duplicate report of the notes of IN-list key 8, previewed ("PADRAO"); empty: the
  // manager's own duplicate bills (imprimeDuplicatas).
  std::function<void(double empresa)> VisualizarDuplicatas;
  // The cargo insurer (U_AverbacaoCTe::averbarCTe when empty).
  std::function<U_AverbacaoCTe::TXMLAverbacao(bool cancelar, double id_cte)> AverbarCTe;
  // The document-printing form: a user-defined document model printed with named string parameters
  // (visualizar: on screen).
  std::function<void(const std::vector<std::pair<std::string, std::string>>& parametros, double documento,
                     bool visualizar)>
      ImprimeDocumentoSemTela;
  // The certificate and guide print dialog of one invoice.
  std::function<void(double id_nota_fiscal)> ImprimirCertificadoGuia;
  // The shared writer of the text shipping layouts "F", "P", "I" and "T", from the data's first row;
  // campo: the column being (or last) written ("position - name"), for the failure message.
  std::function<void(db::TQuery& dados, const std::string& tipo, double layout, const std::string& arquivo,
                     std::string& campo)>
      GravarArquivoExpedicaoTexto;
  // The documents dialog of the CT-e of IN-list key 16, shown modally; its freight-letter and fuelling
  // prints are the manager's (true prints, false previews).
  std::function<void(std::function<void(bool)> cartaFrete, std::function<void(bool)> abastecimento)> DocumentosCTe;
  // The freight letters of the CT-e selected under IN-list key 1 printed (true) or previewed; cartas:
  // the letters of the run, those printed the first time and those printed before.
  std::function<void(bool imprimir, std::vector<TCartaFreteRodada>& cartas)> ImprimeCartaFrete;
  // The layout print of the selected invoices in typing (each set to "A" once printed); the manager's
  // list is marked again afterwards.
  std::function<void(TF_eDoc_Nativo&)> ImprimirLayoutNotaFiscal;
  // Where a report goes: previewed (visualizar) or printed on the report's printer without dialog.
  // Empty: the preview window, or the default printer.
  std::function<void(report::Report& relatorio, const std::string& nome, bool visualizar)> SaidaRelatorio;
  // The waits of the slip registration (milliseconds), the window processing its messages meanwhile.
  std::function<void(int ms)> Esperar;
};

class TPassosPosFaturamento : public IPassosEdocNativo {
 public:
  explicit TPassosPosFaturamento(TServicosPosFaturamento servicos);
  TServicosPosFaturamento& Servicos() { return s_; }

  // ---- credit platform, cards and slips
  void validarPreAutorizacaoSupplierPay(TF_eDoc_Nativo& f, db::TQuery& rows) override;
  void validarVendasCartao(TF_eDoc_Nativo& f, db::TQuery& rows) override;
  void enviarFaturamentoSupplierPay(TF_eDoc_Nativo& f, db::TQuery& rows) override;
  void solicitarBoletosSupplierPay(TF_eDoc_Nativo& f, db::TQuery& rows) override;
  void capturarVendasCartao(TF_eDoc_Nativo& f, db::TQuery& rows) override;
  void gerarBoletosFaturamento(TF_eDoc_Nativo& f, db::TQuery& rows) override;
  void cancelarFaturamentoSupplierPay(TF_eDoc_Nativo& f, double id_nota_fiscal) override;
  // The slip source of the visible tab and the slip parameters re-opened; the remittance type of
  // the current parameter row's default account ("PG" with a slip-service account, "SM" when empty).
  std::string tipoRemessaContaPadrao(TF_eDoc_Nativo& f);
  // The slips of the billed receivables at the slip registration service, printed afterwards.
  void enviarBoletosRegBoleto(TF_eDoc_Nativo& f);
  // ---- trips, traceability, webhook, term
  void enviarXMLViagemMonitoramento(TF_eDoc_Nativo& f) override;
  void atualizarMonitoramentoCancelamento(TF_eDoc_Nativo& f) override;
  void enviarXMLSafeTrace(TF_eDoc_Nativo& f) override;
  void iniciarMonitoramentoViagem(TF_eDoc_Nativo& f) override;
  void enviarReclassificacaoWebhook(TF_eDoc_Nativo& f, int romaneio, const std::string& operacao) override;
  void btnTermoCompromissoClick(TF_eDoc_Nativo& f) override;
  void BtnMonitoramentoClick(TF_eDoc_Nativo& f) override;
  // ---- cargo insurance
  void averbarSeguroCTe(TF_eDoc_Nativo& f, db::TQuery& rows, int modo) override;
  // The "Averbar Seguro" buttons.
  void btnAverbarSeguroClick(TF_eDoc_Nativo& f);
  // One pass over CT-e rows (ID_CTE, SITUACAO, NUMERO_DOCUMENTO).
  void processarAverbacaoCTe(TF_eDoc_Nativo& f, db::TQuery& rows);
  // Stores one outcome in the CT-e's insurance, its trip orders' and the MDF-e rows.
  void gravarRetornoAverbacao(const U_AverbacaoCTe::TXMLAverbacao& r, bool cancelar, double id_cte);
  // ---- reports and the documents run
  void valePallet(TF_eDoc_Nativo& f, double id_nota_fiscal) override;
  // The DANFE conference report of the invoices of IN-list key 5 ("Documento" "para" "Conferência",
  // or "Documento" " " "Cancelado"), one invoice a page with its instalments and items.
  void relatorioConferenciaDanfe(TF_eDoc_Nativo& f, const std::string& titulo1, const std::string& titulo2,
                                 const std::string& titulo3, bool visualizar) override;
  // The NFS-e conference report of the service invoices of IN-list key 5 (taker, services,
  // retentions, totals), one invoice a page.
  void relatorioConferenciaNFSe(TF_eDoc_Nativo& f, bool visualizar) override;
  // The DACTE conference report of the CT-e of IN-list key 5, or (manual) the manual CT-e report of
  // those of key 25, one CT-e a page with its documents, value components and vehicles.
  void relatorioConferenciaDacte(TF_eDoc_Nativo& f, bool manual, bool visualizar) override;
  // The decimals of an item's quantity on the DANFE conference report: the company's setting
  // (`casas`, 0 to 4; any other value 5) for an invoice of origin "F" or "A" and for another
  // issuer's entry document of return purpose (issuer 0, kind 0, purpose 4); 4 for the others.
  static int casasQuantidadeConferencia(const std::string& origem, int emitente, int tipoDocumento, int finalidade,
                                        int casas);
  // The quantity with those decimals and its thousands grouped.
  static std::string quantidadeConferencia(double quantidade, int casas);
  void btnComprovanteClick(TF_eDoc_Nativo& f) override;
  // The delivery receipts of the invoices of IN-list key 1, in blocks of `linhas` items.
  void imprimeComprovante(TF_eDoc_Nativo& f, int linhas, bool visualizar);
  // The stub list of the selected invoices (key 13).
  void imprimirRelacaoCanhotos(TF_eDoc_Nativo& f, bool visualizar);
  void btnDocumentosClick(TF_eDoc_Nativo& f) override;
  void BtnCertificadosClick(TF_eDoc_Nativo& f) override;
  void btnImprimeNotaClick(TF_eDoc_Nativo& f) override;
  // The duplicate bills of the receivables of the notes of IN-list key 8 (layout "PADRAO", when the
  // installation binds no duplicate report of its own); nothing when they have none.
  void imprimeDuplicatas(bool visualizar);
  // ---- freight letters and fuelling orders (the documents dialog of the CT-e)
  // The freight letters of the selected CT-e, the operation buttons disabled meanwhile.
  void imprimeCartaFrete(TF_eDoc_Nativo& f, bool imprimir);
  // The fuelling orders of the trips of the selected CT-e, printed or previewed.
  void previewAbastecimentoViagem(TF_eDoc_Nativo& f, bool imprimir) override;
  // The entry invoices of the letters of the last freight-letter print: every letter printed the first
  // time, and those printed before that have none yet; once generated the letters are done with.
  void geraNotaEntradaCartaFrete();
  // The letters of the last freight-letter print still waiting for their entry invoices.
  const std::vector<TCartaFreteRodada>& CartasFrete() const { return fCartas; }
  // The duplicate-layout choice of the documents run: "PADRAO", a named routine, "" or refused.
  enum class TLayoutDuplicata { Padrao, Rotina, Nenhum, Recusado };
  static TLayoutDuplicata layoutDuplicata(const std::string& valor);
  // ---- shipping files
  void enviarArquivoExpedicao(TF_eDoc_Nativo& f, db::TQuery& rows) override;
  // The file of one invoice built, queued for each billing address and deleted.
  void gerarArquivoExpedicao(TF_eDoc_Nativo& f, double layout, const std::string& numero, int empresa,
                             double id_nota_fiscal, double id_entidade);
  // The data query of a layout: its fields (only those the layout may use) under their display names.
  static std::string sqlDadosExpedicao(const std::vector<std::pair<std::string, std::string>>& campos);
  // The "E" (CSV) and "J" (JSON) files of the data query.
  void gravarArquivoExpedicaoCsv(db::TQuery& dados, double layout, const std::string& arquivo);
  void gravarArquivoExpedicaoJson(db::TQuery& dados, double layout, const std::string& arquivo);
  // One e-mail with the file attached in the outbox.
  void notificarArquivoExpedicao(TF_eDoc_Nativo& f, const std::string& arquivo, const std::string& destinatario,
                                 int empresa, const std::string& numero, const std::string& id);
  // Field formatting as the database does it (TO_CHAR masks, RPAD) and the edit mask of the layouts.
  // A number (or a text holding one) that does not fit its mask, and a text that is no number, raise
  // rtl::Exception naming the field: a cut number would be a wrong value. An empty value is empty.
  static std::string formatarNumeroCampo(const std::string& formato, const rtl::Variant& valor,
                                         const std::string& campo = {});
  static std::string formatarDataHoraCampo(const std::string& texto, const std::string& formato);
  static std::string completarTextoCampo(const std::string& formato, const std::string& valor);
  static std::string aplicarMascara(const std::string& mascara, const std::string& texto);

  // The SQL texts of this unit, for the schema tests.
  static std::vector<std::pair<std::string, std::string>> Sql();

 private:
  void saida(report::Report& r, const std::string& nome, bool visualizar);
  int empresa(TF_eDoc_Nativo& f);
  void abrirParametrosRegBoleto(TF_eDoc_Nativo& f, db::TQuery& fonte);
  TServicosPosFaturamento s_;
  int fFinal = 0;
  bool vExisteAutoTexto = false;
  bool fConfigurando = false;
  // The column a shipping-file writer is at ("position - name"), for its failure message.
  std::string fCampoEmEscrita;
  // The letters of the last freight-letter print.
  std::vector<TCartaFreteRodada> fCartas;
};

// The SQL texts of each part of the steps (TPassosPosFaturamento::Sql joins them).
std::vector<std::pair<std::string, std::string>> SqlRelatorios();
std::vector<std::pair<std::string, std::string>> SqlAverbacao();
std::vector<std::pair<std::string, std::string>> SqlExpedicao();

}  // namespace U_eDoc_Nativo
