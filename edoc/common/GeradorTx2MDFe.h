#pragma once
// The MDF-e (model 58, layout 3.00, road mode) TX2 text built from the ERP database: the batch and
// manifest group, loading towns, route, the documents of each unloading town, seals, the road mode
// with its CIOT, drivers, trailers, toll vouchers and contractors, insurance with its averbações and
// the freight payments; the groups of the payment and toll technical notes follow whether each note
// is in force for the manifest. Also the check the cancellations make: whether a document is in a
// manifest still in force. Both manager screens use it; it needs no screen.
#include <string>

#include "edoc/common/EdocTypes.h"
#include "edoc/common/GruposTx2.h"
#include "edoc/common/ResponsavelTecnico.h"
#include "platform/rtl/Types.h"

namespace Edoc {

class TLogProgresso;

// What the builder reads from the MDF-e component's settings.
using IConfiguracaoTx2MDFe = IConfiguracaoResponsavelTecnico;

// How the screen that calls the builder is set up.
struct TOpcoesTx2MDFe {
  // The environment label's first letter ("P" production, "H" homologation); empty means "P".
  std::string ambiente;
};

// Which technical notes are in force for a manifest.
struct TNotasTecnicasMDFe {
  bool nt2021001 = false;  // "2021.001" 1.01: toll types, vehicle combination, PIX, high performance
  bool nt2021002 = false;  // "2021.002" 1.02: the advance of a payment in instalments
  bool nt2022001 = false;  // "2022.001" 1.00: the contract, the advance's anticipation
};

class TGeradorTx2MDFe {
 public:
  // `alias` names the database connection the queries run on ("Data_Base" in the screens).
  TGeradorTx2MDFe(std::string alias, const IConfiguracaoTx2MDFe& configuracao, TLogProgresso& log,
                  TOpcoesTx2MDFe opcoes = {});

  // Builds the text of documento.id_mdfe for the batch `lote` into a new documento.MDFe, sets
  // documento.chave_acesso from the main group and stores the text with the manifest (a failed
  // store is logged in red, the text stays). Raises rtl::Exception "Atenção! A Chave de acesso não
  // foi gerada corretamente!" when the manifest gives no key; nothing is stored then.
  void gerarTx2MDFe(TMDFe& documento, const std::string& lote);
  // The same with the technical notes given.
  void gerarTx2MDFe(TMDFe& documento, const std::string& lote, const TNotasTecnicasMDFe& notas);
  // Stores the text with the manifest; a failure is logged in red (false).
  bool gravarTx2MDFe(const TMDFe& documento);

  // The date from which the technical note is in force for the manifest's company and model and
  // the screen's environment; 1 January 2021 when the manifest is not found.
  rtl::TDateTime vigenciaNotaTecnica(const std::string& codigo, const std::string& versao, double idMdfe);
  // True when that date is after 1 January 2021 and not after the server's date and time.
  bool notaTecnicaVigente(const std::string& codigo, const std::string& versao, double idMdfe);
  bool notaTecnica2021001Vigente(double idMdfe) { return notaTecnicaVigente("2021.001", "1.01", idMdfe); }
  // The three notes of the manifest.
  TNotasTecnicasMDFe notasTecnicas(double idMdfe);

 private:
  std::string alias_;
  const IConfiguracaoTx2MDFe& configuracao_;
  TLogProgresso& log_;
  TOpcoesTx2MDFe opcoes_;
  TConsultasTx2 consultas_;
};

// True when a manifest that carries the invoice (idCte 0) or the CT-e (idNotaFiscal 0) is in a state
// other than typing ("D") or cancelled ("C"): the document may not be cancelled while it travels.
bool possuiMDFeAtivo(double idNotaFiscal, double idCte, const std::string& alias = "Data_Base");

}  // namespace Edoc
