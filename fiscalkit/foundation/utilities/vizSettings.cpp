/*
 * Turns the settings objects into name=value text for reports and the receipt printer, fills in
 * default templates, and guards changes to the certificate list and the integrator folders. The
 * three GetParams build a fresh string list on each call from the fields as they stand, so later
 * changes need another call. The DANFE defaults are resolved when its GetParams runs, those of the
 * DANFCE at construction. The folder setters check each new value against the other folder's
 * stored one, so the order of the calls matters.
 */
#include "fiscalkit/foundation/vizSettings.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/StrUtils.h"

namespace vizSettings {

namespace {
// True is "-1" here but "1" in the receipt printer's lines, so the two helpers are not
// interchangeable. It returns a plain char pointer, which is why callers wrap the name in
// std::string before the +.
const char* Bool(bool v) { return v ? "-1" : "0"; }

// An empty template name takes the default template's expanded path, kept in the property.
void DefaultTemplate(std::string& property, const char* relative) {
  // Once filled, the property is no longer empty, so later calls keep the first expanded path.
  // Nothing here catches a failure of ExpandPath; it leaves through GetParams.
  if (property.empty()) property = vizGov::TvizGovUtils().ExpandPath(relative);
}
}  // namespace

std::string TDanfeSettings::GetParams() {
  // These four calls must precede the Add lines, which copy the values.
  DefaultTemplate(ModeloRetrato, "Templates\\Vm50a\\Danfe\\retrato.rtm");
  DefaultTemplate(ModeloPaisagem, "Templates\\Vm50a\\Danfe\\paisagem.rtm");
  DefaultTemplate(ModeloRetratoCancelamento, "Templates\\Vm50a\\Danfe\\RetratoCanc.rtm");
  DefaultTemplate(ModeloDanfeXmlResumo, "Templates\\Vm50a\\Danfe\\Resumo.rtm");
  rtl::TStringList l;
  l.Add("ModeloRetrato=" + ModeloRetrato);
  l.Add("ModeloPaisagem=" + ModeloPaisagem);
  l.Add("LogotipoEmitente=" + LogotipoEmitente);
  l.Add("FraseContingencia=" + FraseContingencia);
  l.Add("FraseHomologacao=" + FraseHomologacao);
  l.Add("QtdeCopias=" + std::to_string(QtdeCopias));
  l.Add(std::string("ImprimirVolume=") + Bool(ImprimirVolume));
  l.Add(std::string("ImprimirDuplicata=") + Bool(ImprimirDuplicata));
  l.Add(std::string("ImprimirUnidadeTributada=") + Bool(ImprimirUnidadeTributada));
  l.Add("ModeloRetratoCancelamento=" + ModeloRetratoCancelamento);
  l.Add(std::string("MensagemPartilhaAutomatica=") + Bool(MensagemPartilhaAutomatica));
  l.Add(std::string("MensagemFCP=") + Bool(MensagemFCP));
  l.Add("ImprimirFrenteVerso=" + vizNFeUtils::ImprimirFrenteVersoToStr(ImprimirFrenteVerso));
  l.Add(std::string("ImprimirLocalRetiradaEntrega=") + Bool(ImprimirLocalRetiradaEntrega));
  l.Add(std::string("InfCplQuebrarLinhaAut=") + Bool(InfCplQuebrarLinhaAut));
  l.Add(std::string("MensagemIcmsDesonerado=") + Bool(MensagemIcmsDesonerado));
  l.Add("ModeloDanfeXmlResumo=" + ModeloDanfeXmlResumo);
  l.Add("EmailEmitente=" + EmailEmitente);
  return l.Text();
}

TDanfceSettings::TDanfceSettings() {
  // The default template lies under the host folder; a host folder that cannot be found leaves it empty.
  try {
    // The NFC-e component's templates folder for the 6.0 manual ("Templates/vm60/"), where the
    // module ships the DANFCE: the folder's name in its own letter case, as file systems compare it.
    ModeloDanfce = vizNFCeUtils::ExpandPath("Templates\\vm60\\Danfce\\retrato.rtm");
  } catch (const std::exception&) {
    // Swallowing the failure lets the settings object still be constructed.
    ModeloDanfce.clear();
  }
  // A copy made once: changing ModeloDanfce later does not change this template.
  ModeloDanfceMensagemEletronica = ModeloDanfce;
}

std::string TDanfceSettings::GetParams() const {
  rtl::TStringList l;
  // The key differs from the property name, and an empty template is written as an empty value,
  // since this const method fills nothing in.
  l.Add("ModeloDanfceNFCe=" + ModeloDanfce);
  l.Add("ModeloDanfceNFCeMensagemEletronica=" + ModeloDanfceMensagemEletronica);
  l.Add("LogotipoEmitente=" + LogotipoEmitente);
  l.Add("FraseContingencia=" + FraseContingencia);
  l.Add("FraseHomologacao=" + FraseHomologacao);
  l.Add("QtdeCopias=" + std::to_string(QtdeCopias));
  l.Add(std::string("InfCplQuebrarLinhaAut=") + Bool(InfCplQuebrarLinhaAut));
  return l.Text();
}

std::string TEscPosSettings::GetParams() const {
  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  rtl::TStringList l;
  // Keys drop the EscPos suffix of the fields; an object with its defaults starts with "Modelo=1".
  l.Add("Modelo=" + std::to_string(ModeloEscPos));
  l.Add("Porta=" + PortaEscPos);
  l.Add("ColunasFonteNormal=" + std::to_string(ColunasFonteNormalEscPos));
  l.Add("EspacoEntreLinhas=" + std::to_string(EspacoEntreLinhasEscPos));
  l.Add("LinhasEntreCupons=" + std::to_string(LinhasEntreCuponsEscPos));
  l.Add("CortaPapel=" + b(CortaPapelEscPos));
  l.Add("PaginaDeCodigo=" + std::to_string(PaginaDeCodigoEscPos));
  l.Add("QtdeCopias=" + std::to_string(QtdeCopiasEscPos));
  l.Add("ImprimeNomeFantasia=" + b(ImprimeNomeFantasiaEscPos));
  l.Add("ImprimeDescAcrescItem=" + b(ImprimeDescAcrescItemEscPos));
  l.Add("Resumido=" + b(ResumidoEscPos));
  return l.Text();
}

void TvizCertString::SetText(const std::string& aText) {
  // The qualified name matters: a bare SetText would call this method again without end.
  rtl::TStringList::SetText(aText);
  // Runs after the lines are replaced, so a handler reading the list finds the new content.
  DoSetText(aText);
}

void TvizCertString::DoSetText(const std::string& aText) {
  // Calling an unassigned std::function would throw std::bad_function_call.
  if (OnSetText) OnSetText(aText);
}

void TvizIntegrador::SetDiretorioEntrada(const std::string& aValue) {
  // Checks run only while Ativar is true; turning it on later does not recheck stored folders.
  if (Ativar) {
    if (!vizPaths::vizDirectoryExists(aValue))
      throw vizNFCe::EvizNFCeCheckParamsException(
          "DiretorioEntrada, Diretório inexistente: " + aValue +
          "\r\nPor favor configure o mesmo diretório monitorado pelo Integrador do Ceará.");
    // SameText ignores case, so "C:\Int" and "c:\int" count as one folder. With input A and output
    // B, setting the input to B is refused until the output has moved.
    if (!aValue.empty() && rtl::SameText(aValue, fDiretorioSaida))
      throw vizNFCe::EvizNFCeCheckParamsException(
          "As propriedades DiretorioEntrada e DiretorioSaida devem ser configuradas em diretórios diferentes.");
  }
  // Reached only when no check threw, so a refused value leaves the previous folder in place.
  fDiretorioEntrada = aValue;
}

void TvizIntegrador::SetDiretorioSaida(const std::string& aValue) {
  if (Ativar) {
    if (!vizPaths::vizDirectoryExists(aValue))
      throw vizNFCe::EvizNFCeCheckParamsException(
          "DiretorioSaida, Diretório inexistente: " + aValue +
          "\r\n Por favor configure o mesmo diretório monitorado pelo Integrador do Ceará.");
    if (!aValue.empty() && rtl::SameText(aValue, fDiretorioEntrada))
      throw vizNFCe::EvizNFCeCheckParamsException(
          "As propriedades DiretorioEntrada e DiretorioSaida devem ser configuradas em diretórios diferentes.");
  }
  fDiretorioSaida = aValue;
}

}  // namespace vizSettings
