#pragma once
// The in-process NFC-e component (fiscalkit/nfce) as the controller, the native manager and the
// invoice list see it, its registration as the maker of NFC-e components, and the invoice list's
// export of the auxiliary prints through the company's configured components.
#include <memory>
#include <string>

#include "edoc/common/ComponentesFiscais.h"
#include "fiscalkit/nfce/TvizNFCe.h"

namespace KordaEdoc {

// Edoc::IvizNFCe over vizNFCe::TvizNFCe.
class TComponenteNFCeNativo : public Edoc::IvizNFCe {
 public:
  vizNFCe::TvizNFCe& Componente() { return fNFCe; }

  void SetAtualizarArquivoServidores(bool aValue) override { fNFCe.AtualizarArquivoServidores = aValue; }
  void LoadConfig(const std::string& aArquivoIni) override { fNFCe.LoadConfig(aArquivoIni); }
  void SetCNPJ(const std::string& aValue) override { fNFCe.CNPJ = aValue; }
  // A company without a state in its parameters keeps the state of the configuration file.
  void SetUF(const std::string& aValue) override {
    if (!aValue.empty()) fNFCe.SetUF(aValue);
  }
  void SetCaminhoCertificado(const std::string& aValue) override { fNFCe.CaminhoCertificado = aValue; }
  void SetSenhaCertificado(const std::string& aValue) override { fNFCe.SenhaCertificado = aValue; }
  void SetLogotipoEmitente(const std::string& aArquivo) override { fNFCe.DanfceSettings().LogotipoEmitente = aArquivo; }
  int GetAmbiente() override { return fNFCe.Ambiente == vizNFCeUtils::akProducao ? 0 : 1; }
  int GetModoOperacao() override { return 0; }
  std::string StatusDoServico() override { return fNFCe.StatusDoServico(); }
  std::string GetDiretorioTemplates() override { return fNFCe.DiretorioTemplates(); }
  void ExportarDanfce(const std::string& aLote, const std::string& aXml, const std::string& aArquivo, int aFormato,
                      const std::string& aTemplate) override {
    fNFCe.ExportarDanfce(aLote, aXml, aTemplate, aFormato, aArquivo);
  }
  std::string ConsultarNF(const std::string& aChave) override { return fNFCe.ConsultarNF(aChave); }
  std::string CancelarNF(const std::string& aChave, const std::string& aProtocolo, const std::string& aJustificativa,
                         const std::string& aDataHoraEvento, int aSequencia, const std::string& aFuso,
                         const std::string& aIdLote) override {
    return fNFCe.CancelarNF(aChave, aProtocolo, aJustificativa, aDataHoraEvento, aSequencia, aFuso, aIdLote);
  }
  void ImprimirDanfce(const std::string& aLote, const std::string& aXml, const std::string& aImpressora,
                      const std::string& aTemplate) override {
    fNFCe.ImprimirDanfce(aLote, aXml, aTemplate, aImpressora);
  }

 private:
  vizNFCe::TvizNFCe fNFCe;
};

// Makes the in-process NFC-e component the one Edoc::NovoComponenteNFCe hands out.
void RegistrarComponenteNFCeNativo();

// The invoice list's "Danfe" export of one stored document to a PDF: the kind 0 (NF-e) with the
// NF-e component of the company and its DANFE template (the company's ARQUIVO_RTM, else the
// component's "Danfe/retrato.rtm"), 1 (NFC-e) with the NFC-e component and its
// "Danfce/retrato.rtm", 2 (CT-e) with the CT-e component and its own templates.
void ExportarDocumentoAuxiliar(double aCodigoEmpresa, int aTipoComponente, const std::string& aXml,
                               const std::string& aArquivo);

}  // namespace KordaEdoc
