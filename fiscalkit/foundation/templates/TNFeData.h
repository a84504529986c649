#pragma once
// The NF-e component's settings record, filled by the component before each operation and read
// by its service object and by the built-in template store. It lives here, below the component,
// because the template store of this layer reads it.
#include <string>

#include "fiscalkit/foundation/VersionTexts.h"
#include "platform/rtl/IniFile.h"

namespace vizNFe {

using vizNFeUtils::TAmbienteKind;
using vizNFeUtils::TModoOperacao;
using vizNFeUtils::TVersaoManual;

// Settings shared by the NF-e component and its current service object (plain record).
struct TNFeData {
  std::string ArquivoServidoresHom;                     // server-list file of the homologation environment
  std::string ArquivoServidoresProd;                    // server-list file of the production environment
  rtl::TMemIniFile* ServersIni = nullptr;               // open server-list file of the current environment (not owned)
  TAmbienteKind Ambiente = vizNFeUtils::akHomologacao;  // environment
  std::string DiretorioLog;                             // log folder
  bool ValidarEsquemaAntesEnvio = false;                // validate against the schema before sending
  bool IgnoreInvalidCertificates = false;               // accept invalid server certificates
  int TimeOut = 0;                                      // post time-out
  std::string DiretorioEsquemas;                        // schema folder
  std::string DiretorioTemplates;                       // template folder of the manual version
  std::string NomeCeritificado;                         // certificate name(s), as text
  TVersaoManual VersaoManual = vizNFeUtils::vm60;       // manual version
  std::string AmbienteStr;                              // tpAmb: "1" production, "2" homologation
  std::string LocalCode;                                // numeric code of the issuer's state (cUF)
  std::string UF;                                       // issuer's state, two letters
  std::string CNPJ;                                     // issuer's CNPJ
  TModoOperacao ModoOperacao = vizNFeUtils::moNormal;   // emission mode
};

}  // namespace vizNFe
