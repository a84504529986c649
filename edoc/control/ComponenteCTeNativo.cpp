/*
 * The CT-e and MDF-e adapter methods that do more than forward a call: they check the operating
 * mode, protect the caller's XML while signing and route mail through EnviarComEmail. The
 * registration at the end gives the factory one maker for each adapter.
 */
#include "edoc/control/ComponenteCTeNativo.h"

#include "edoc/control/EmailComponente.h"
#include "platform/rtl/SysUtils.h"

namespace U_ControleEdoc {

namespace {

[[noreturn]] void ModoInvalido(const char* componente, int modo) {
  throw rtl::Exception(std::string("Modo de operação ") + std::to_string(modo) + " inválido para o componente " +
                       componente + ".");
}

}  // namespace

void TComponenteCTeNativo::SetModoOperacao(int aModo) {
  // Checked before the cast, which would turn an out-of-range integer into a mode without
  // complaint. The exception leaves the current mode unchanged.
  if (aModo < vizCTeUtils::moNormal || aModo > vizCTeUtils::moNFF) ModoInvalido("CT-e", aModo);
  fCTe.SetModoOperacao(static_cast<vizCTeUtils::TModoOperacao>(aModo));
}

std::string TComponenteCTeNativo::AssinarCT(const std::string& aXml) {
  // Signs a local copy, so aXml stays as passed whatever the kit does with its argument.
  std::string xml = aXml;
  return fCTe.AssinarCT(xml);
}

bool TComponenteCTeNativo::EnviarConhecimentoTomadorAnexos(const std::string& aXml, const std::string& aPdf,
                                                           const std::string& aAnexos) {
  // The lambda runs after fEmail has been copied into the kit's settings, and its bool comes back
  // through EnviarComEmail.
  return EnviarComEmail(fEmail, fCTe.EmailSettings(),
                        [&] { return fCTe.EnviarConhecimentoTomadorAnexos(aXml, aPdf, aAnexos); });
}

void TComponenteMDFeNativo::SetLogotipoEmitente(const std::string& aArquivo) {
  fMDFe.DAMDFESettings().LogotipoEmitente = aArquivo;
}

void TComponenteMDFeNativo::SetModoOperacao(int aModo) {
  if (aModo < vizMDFeUtils::moNormal || aModo > vizMDFeUtils::moContingencia) ModoInvalido("MDF-e", aModo);
  fMDFe.ModoOperacao = static_cast<vizMDFeUtils::TModoOperacaoMDFe>(aModo);
}

void TComponenteMDFeNativo::EnviaEmailXMLMDFe(const std::string& aXml, const std::string& aOutros,
                                              const std::string& aEmail) {
  EnviarComEmail(fEmail, fMDFe.EmailSettings(), [&] { fMDFe.EnviaEmailXMLMDFe(aXml, aOutros, aEmail); });
}

void RegistrarComponentesTransporteNativos() {
  // Each call of a maker builds a new component with its own configuration and mail settings.
  Edoc::RegistrarComponenteCTe([] { return std::make_unique<TComponenteCTeNativo>(); });
  Edoc::RegistrarComponenteMDFe([] { return std::make_unique<TComponenteMDFeNativo>(); });
}

}  // namespace U_ControleEdoc
