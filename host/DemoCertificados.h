#pragma once
// Printing a certificate form as the host does: the chosen orders in KORDA.CLAUSULA_IN (key 0),
// the form's fields and queries, the print job opened with the form's default page set-up, the
// export called with the form, and the job written as text and PDF.
#include <map>
#include <string>
#include <vector>

namespace host {

class HostDatabase;
class HostUi;
class ModuleLoader;

struct ImpressaoCertificado {
  std::string exportacao;                     // the print export's exact name
  std::vector<int> pedidos;                   // the chosen orders
  std::map<std::string, std::string> campos;  // form fields by name (see CertificateForm::SetField)
  std::vector<std::vector<std::string>> produtos;  // the stand-alone form's grid (CertificateForm::SetProducts)
};

// True for the exports of the stand-alone form (TF_CertificadoInspecaoAvulsa).
bool ExportacaoAvulsa(const std::string& exportacao);

// Prints through the export and writes OUT/<export>.txt and OUT/<export>.pdf. Raises what the
// module raised (after committing the lots it stamped, as they stay stamped). The stand-alone
// exports get the stand-alone form, filled from the fields and products only.
void ImprimeCertificado(ModuleLoader& module, HostDatabase& database, const std::string& out,
                        const ImpressaoCertificado& impressao, HostUi& ui);

// The Marquel-norte and Tolvane certificates of the demo load's two invoices, one per invoice, each
// checked at rows and columns of its layout in the text it printed.
void DemoCertificadosPorNota(ModuleLoader& module, HostDatabase& database, const std::string& out, HostUi& ui);

// The demo load's certificate in the Ostrel and Ardemo editions, the per-invoice ones, the lots they
// stamped, a stand-alone certificate typed by the host and the message of a transit-guide export. Each failure is shown and the demo goes on.
void DemoCertificados(ModuleLoader& module, HostDatabase& database, const std::string& out, HostUi& ui);

}  // namespace host
