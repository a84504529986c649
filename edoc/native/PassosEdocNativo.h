#pragma once
// The steps the native e-document manager hands over to code built elsewhere: the post-billing
// steps (supplier payment, card capture, slips after billing, trip monitoring, traceability, the
// webhook reclassification, cargo insurance), the pallet voucher and the conference reports, the
// shipping files by customer layout, and the CT-e and MDF-e mail. The screen calls them
// where its operations say; an installation binds what it has (RegistrarPassosEdocNativo), and
// what it does not bind does nothing (the post-billing steps) or refuses with a message (the
// document roads). Also the slip-issuing screen's generation, which the module binds.
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Variant.h"

namespace db {
class TQuery;
}

namespace U_eDoc_Nativo {

class TF_eDoc_Nativo;

class IPassosEdocNativo {
 public:
  virtual ~IPassosEdocNativo() = default;

  // ---- after an NF-e send or resolve (rows: the selected invoices)
  virtual void validarPreAutorizacaoSupplierPay(TF_eDoc_Nativo&, db::TQuery&) {}
  virtual void validarVendasCartao(TF_eDoc_Nativo&, db::TQuery&) {}
  virtual void enviarFaturamentoSupplierPay(TF_eDoc_Nativo&, db::TQuery&) {}
  virtual void solicitarBoletosSupplierPay(TF_eDoc_Nativo&, db::TQuery&) {}
  virtual void capturarVendasCartao(TF_eDoc_Nativo&, db::TQuery&) {}
  virtual void gerarBoletosFaturamento(TF_eDoc_Nativo&, db::TQuery&) {}
  virtual void cancelarFaturamentoSupplierPay(TF_eDoc_Nativo&, double /*id_nota_fiscal*/) {}
  virtual void enviarXMLViagemMonitoramento(TF_eDoc_Nativo&) {}
  virtual void enviarXMLSafeTrace(TF_eDoc_Nativo&) {}
  virtual void iniciarMonitoramentoViagem(TF_eDoc_Nativo&) {}
  // After NF-e cancellations, when trip monitoring is in use.
  virtual void atualizarMonitoramentoCancelamento(TF_eDoc_Nativo&) {}
  // Before a load manifest's billing is undone (operation "D"); a failure raises.
  virtual void enviarReclassificacaoWebhook(TF_eDoc_Nativo&, int /*romaneio*/, const std::string& /*operacao*/) {}
  // The cargo insurance of the CT-e selection (mode 0 after cancellations).
  virtual void averbarSeguroCTe(TF_eDoc_Nativo&, db::TQuery&, int /*modo*/) {}
  // The pallet voucher of the invoice, shown in the preview window when it has one.
  virtual void valePallet(TF_eDoc_Nativo&, double /*id_nota_fiscal*/) {}
  // The DANFE conference report of the documents of IN-list key 5 with its three title texts,
  // printed on the report's printer or previewed.
  virtual void relatorioConferenciaDanfe(TF_eDoc_Nativo&, const std::string& /*titulo1*/,
                                         const std::string& /*titulo2*/, const std::string& /*titulo3*/,
                                         bool /*visualizar*/) {}
  // The NFS-e conference report of the documents of IN-list key 5, and the DACTE conference report
  // of the CT-e of key 5 or (manual) the manual CT-e report of those of key 25.
  virtual void relatorioConferenciaNFSe(TF_eDoc_Nativo&, bool /*visualizar*/) {}
  virtual void relatorioConferenciaDacte(TF_eDoc_Nativo&, bool /*manual*/, bool /*visualizar*/) {}
  // The shipping files of the load manifests of the rows, mailed through the outbox.
  virtual void enviarArquivoExpedicao(TF_eDoc_Nativo&, db::TQuery&) {}
  // The trip fuelling orders of the screen's selected CT-e, printed or previewed (both screens'
  // documents dialogs); without them bound, a refusal naming the report.
  virtual void previewAbastecimentoViagem(TF_eDoc_Nativo&, bool imprimir);

  // ---- the buttons of the print road and the billing follow-ups
  // "Documentos", "Certificados", "Comprovantes", the print panel's "Imprime" (invoices in typing
  // on their layouts), "Termo Compromisso" and "Monitoramento".
  virtual void btnDocumentosClick(TF_eDoc_Nativo&) {}
  virtual void BtnCertificadosClick(TF_eDoc_Nativo&) {}
  virtual void btnComprovanteClick(TF_eDoc_Nativo&) {}
  virtual void btnImprimeNotaClick(TF_eDoc_Nativo&) {}
  virtual void btnTermoCompromissoClick(TF_eDoc_Nativo&) {}
  virtual void BtnMonitoramentoClick(TF_eDoc_Nativo&) {}
};

// What the slip-issuing screen is asked for (the notes of IN-list key 9, the invoices of key 7).
struct TPedidoBoletos {
  double empresa = 0;
  bool enviaApenasSeNaoExistir = true;
  int operacao = 0;
  bool enviar = true, mostrar = false;
};
// Generates (and sends) the slips; true when they were generated and sent.
using TGerarBoletos = std::function<bool(const TPedidoBoletos&)>;

// Binds the installation's steps (null goes back to the steps that do nothing).
void RegistrarPassosEdocNativo(std::shared_ptr<IPassosEdocNativo> aPassos);
// The bound steps.
IPassosEdocNativo& PassosEdocNativo();
// Binds the slip-issuing screen's generation (an empty function unbinds it).
void RegistrarGeracaoBoletos(TGerarBoletos aGerar);
// The bound generation; raises rtl::Exception when none is bound.
bool GerarBoletos(const TPedidoBoletos& aPedido);

}  // namespace U_eDoc_Nativo
