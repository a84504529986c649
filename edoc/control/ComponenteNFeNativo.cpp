/*
 * The NF-e adapter methods kept out of the class body, and the registration of its maker. They fix
 * the batch conversion options, reorder export arguments and wrap the mail send, so callers need
 * not know the kit's signatures.
 */
#include "edoc/control/ComponenteNFeNativo.h"

#include "edoc/control/EmailComponente.h"


namespace U_ControleEdoc {

std::string TComponenteNFeNativo::ConverterLoteParaXml(const std::string& aLoteTx2) {
  // The input kind, the layout and the final flag are fixed here; callers of the interface cannot
  // choose another conversion.
  return fNFe.ConverterLoteParaXml(aLoteTx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false);
}

std::string TComponenteNFeNativo::EnviarCCe(const std::string& aChaveAcesso, const std::string& aCorrecao,
                                            const std::string& aDataHoraEvento, const std::string& aOrgao,
                                            const std::string& aIdLote, int aSequenciaEvento,
                                            const std::string& aFusoHorario) {
  return fNFe.EnviarCCe(aChaveAcesso, aCorrecao, aDataHoraEvento, aOrgao, aIdLote, aSequenciaEvento, aFusoHorario);
}
void TComponenteNFeNativo::ExportarDanfe(const std::string& aLote, const std::string& aXml, bool aCnpjOutraEmpresa,
                                         const std::string& aArquivo, int aFormato, const std::string& aTemplate) {
  // The kit wants template, format, file and then the other-company flag, while the interface
  // passes flag, file, format and template.
  fNFe.ExportarDanfe(aLote, aXml, aTemplate, aFormato, aArquivo, aCnpjOutraEmpresa);
}
void TComponenteNFeNativo::ExportarCCe(const std::string& aXml, const std::string& aArquivo) {
  fNFe.ExportarCCe(aXml, aArquivo);
}
void TComponenteNFeNativo::ImprimirCCe(const std::string& aXml, const std::string& aImpressora) {
  fNFe.ImprimirCCe(aXml, aImpressora);
}

void TComponenteNFeNativo::EnviarNotaDestinatarioAnexos(const std::string& aPdf, const std::string& aXml,
                                                        const std::string& aAnexos) {
  // The call runs while the kit holds the mail settings from fEmail; its password is cleared on
  // return or on an exception.
  EnviarComEmail(fEmail, fNFe.EmailSettings(), [&] { fNFe.EnviarNotaDestinatarioAnexos(aPdf, aXml, aAnexos); });
}

void RegistrarComponenteNFeNativo() {
  // Builds a new component on each request, so no configuration carries over between them.
  Edoc::RegistrarComponenteNFe([] { return std::make_unique<TComponenteNFeNativo>(); });
}

}  // namespace U_ControleEdoc
