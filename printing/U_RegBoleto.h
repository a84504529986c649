#pragma once
// The slip registration service's client and flows: include the slips of billed receivables, fetch each
// registered slip's PDF and store it as a slip file, discard a failed slip; every request is logged.
#include <memory>
#include <string>

#include "platform/rtl/Types.h"
#include "platform/ui/Graphics.h"
#include "slips/UDeDadosParaJSON.h"
#include "slips/U_RegBoletoServicos.h"

namespace data {
class TDataSet;
}
namespace net {
class TIdHTTP;
}
namespace ui {
class TRichEdit;
}

namespace printing {

// A slip's situation at the service.
struct tregBoleto {
  std::string id_integracao;
  std::string situacao;
};

// Producao from the data set's conta_homologada ("0" without that column).
void DefineAmbienteRegBoleto(const data::TDataSet& ds, slips::TServicosRegBoleto& servicos);
// A client sending JSON with the creditor's CNPJ (the data set's CNPJ, else the configured default).
std::unique_ptr<net::TIdHTTP> CriaHTTPRegBoleto(const data::TDataSet& ds);
// Keeps the integration id and the account's remittance type with the receivable.
void GravaIntegracaoRegBoleto(const std::string& idIntegracao, double sequencialTitulo, const std::string& tipoRemessa);
// The remittance type of a bank account; empty when there is no such account.
std::string TipoRemessaConta(double sequencialConta);
// One log entry of a request; a failure to write it is dropped.
void RegistraLogRegBoleto(const std::string& requisicao, const std::string& resposta, const std::string& mensagem,
                          const std::string& resultado, double sequencialTitulo);
// The situation of the current row's slip; both empty when the service does not know its id.
tregBoleto ConsultaSituacaoRegBoleto(const data::TDataSet& ds);

// The inclusion body: one object per row of the receivables with the mapped fields and the messages cut
// from the row's observation (its variables replaced).
std::string MontaJsonBoletos(data::TDataSet& titulos, const slips::TListaCampos& lista, data::TDataSet& observacoes);

// The creditor certificate's expiry check that starts an inclusion.
void VerificaCertificadoRegBoleto(const data::TDataSet& titulos);
// Registers the slips of the receivables; reports into the log box, or by dialogs and an exception.
void IncluiBoletosRegBoleto(data::TDataSet& titulos, data::TDataSet& observacoes, ui::TRichEdit* log = nullptr);
// Fetches the PDF of each registered slip and stores it as a slip file of its receivable ("E-DOC": it
// replaces the stored ones; "TITULOS_RECEBER": it is added).
void ImprimeBoletosRegBoleto(data::TDataSet& titulos, const std::string& origemSistema,
                             const std::string& origemChamada, const std::string& justificativa,
                             ui::TRichEdit* log = nullptr);
// Discards a slip at the service and clears its id from every receivable holding it.
void DescartaBoletoRegBoleto(const data::TDataSet& ds, const std::string& idIntegracao);
// Deletes the stored slip files of a receivable.
void ApagaArquivosBoleto(double sequencialTitulo);
// Appends a bold line of the colour to the log box.
void AdicionaLogRegBoleto(ui::TRichEdit& log, const std::string& texto, ui::TColor cor);
// "pb_<dd-mm-yyyy>_<the id's letters and digits>.pdf"; raises when the id has none.
std::string NomeArquivoRegBoleto(const std::string& idIntegracao, rtl::TDateTime data);

}  // namespace printing
