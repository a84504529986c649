/*
 * Two adapters put the CT-e and MDF-e kit objects behind the Edoc interfaces. Each holds its kit
 * object by value and mostly forwards to it, evening out differences in argument order, in the
 * numbering of the environment and in the treatment of an empty state. Configuration written
 * through the setters stays in the kit object for the calls that follow. Mail settings take
 * another way: the caller fills fEmail through GetEmailSettings, and the adapter copies them into
 * the kit object at the time of a send.
 */
#pragma once
// The in-process CT-e and MDF-e components (fiscalkit/cte_mdfe) as the controller and the
// screens see them, and their registration as the makers of CT-e and MDF-e components.
#include <memory>

#include "edoc/common/ComponentesFiscais.h"
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"

namespace U_ControleEdoc {

// Edoc::IvizCTe over vizCTe::TvizCTe.
class TComponenteCTeNativo : public Edoc::IvizCTe {
 public:
  // Gives direct access to the wrapped object, so a mode or state set through it bypasses the
  // checks in SetModoOperacao and SetUF. The reference is valid only while this adapter lives.
  vizCTe::TvizCTe& Componente() { return fCTe; }

  void SetAtualizarArquivoServidores(bool aValue) override { fCTe.AtualizarArquivoServidores = aValue; }
  // SetUF relies on the state loaded here when it receives an empty value.
  void LoadConfig(const std::string& aArquivoIni) override { fCTe.LoadConfig(aArquivoIni); }
  void SetCNPJ(const std::string& aValue) override { fCTe.CNPJ = aValue; }
  // A company without a state in its parameters keeps the state of the configuration file.
  void SetUF(const std::string& aValue) override {
    if (!aValue.empty()) fCTe.SetUF(aValue);
  }
  void SetCaminhoCertificado(const std::string& aValue) override { fCTe.CaminhoCertificado = aValue; }
  void SetSenhaCertificado(const std::string& aValue) override { fCTe.SenhaCertificado = aValue; }
  void SetLogotipoEmitente(const std::string& aArquivo) override { fCTe.DacteSettings().LogotipoEmitente = aArquivo; }
  // Callers get 0 for production and 1 for any other environment, whatever numbers the kit's own
  // enumeration uses.
  int GetAmbiente() override { return fCTe.Ambiente == vizCodes::akProducao ? 0 : 1; }
  // The kit's modes are numbered as the screens' (normal, FS-DA, SVC-RS, SVC-SP, EPEC, NFF).
  int GetModoOperacao() override { return static_cast<int>(fCTe.ModoOperacao()); }
  // Throws for a number outside moNormal to moNFF.
  void SetModoOperacao(int aModo) override;
  std::string GetUF() override { return fCTe.UF(); }
  rtl::TDateTime GetVencimentoCertificado() override { return fCTe.GetVencimentoCertificado(); }
  std::string StatusDoServico() override { return fCTe.StatusDoServico(); }

  std::string GerarXMLporTX2(const std::string& aTx2) override { return fCTe.GerarXMLporTX2(aTx2); }
  // Takes the XML by const reference and returns the result, while the kit's method is handed a
  // copy.
  std::string AssinarCT(const std::string& aXml) override;
  std::string EnviarCTSincrono(const std::string& aXml) override { return fCTe.EnviarCTSincrono(aXml); }
  std::string ConsultarCT(const std::string& aChave) override { return fCTe.ConsultarCT(aChave); }
  std::string CancelarCTEvento(const std::string& aChave, const std::string& aProtocolo,
                               const std::string& aJustificativa, const std::string& aDataHoraEvento,
                               const std::string& aSequencia) override {
    return fCTe.CancelarCTEvento(aChave, aProtocolo, aJustificativa, aDataHoraEvento, aSequencia);
  }
  std::string InutilizarCT(const std::string& aAno, const std::string& aCNPJCPF, const std::string& aModelo,
                           const std::string& aSerie, const std::string& aNFIni, const std::string& aNFFin,
                           const std::string& aJustificativa) override {
    return fCTe.InutilizarCT(aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa);
  }
  void ImprimirDACTE(const std::string& aXml, const std::string& aTemplate, const std::string& aImpressora) override {
    fCTe.ImprimirDACTE(aXml, aTemplate, aImpressora);
  }
  void ExportarDACTEParaPDF(const std::string& aXml, const std::string& aTemplate, int aFormato,
                            const std::string& aArquivo) override {
    // The last two arguments change places: the interface passes format then file, the kit takes
    // file then format.
    fCTe.ExportarDACTEParaPDF(aXml, aTemplate, aArquivo, aFormato);
  }
  std::string DiretorioXmlTomadorServico() override { return fCTe.DiretorioXmlTomadorServico(); }
  // Returns the adapter's own settings by reference, so the caller edits them in place. They must
  // be filled before EnviarConhecimentoTomadorAnexos is called, which reads them at that moment.
  Edoc::TConfiguracaoEmail& GetEmailSettings() override { return fEmail; }
  std::string GetCSRT() override { return fCTe.CSRT; }
  // Mails with the settings as the caller left them.
  bool EnviarConhecimentoTomadorAnexos(const std::string& aXml, const std::string& aPdf,
                                       const std::string& aAnexos) override;

 private:
  // Held by value, so two adapters never share a certificate, mode or state.
  vizCTe::TvizCTe fCTe;
  // Separate from the kit's mail settings. A send clears the password in the kit's copy but not
  // here, so a second send works without filling it again.
  Edoc::TConfiguracaoEmail fEmail;
};

// Edoc::IvizMDFe over vizMDFe::TvizMDFe.
class TComponenteMDFeNativo : public Edoc::IvizMDFe {
 public:
  // As with the CT-e adapter, changes made through this reference skip the range check on the mode
  // and the empty-state rule.
  vizMDFe::TvizMDFe& Componente() { return fMDFe; }

  void SetAtualizarArquivoServidores(bool aValue) override { fMDFe.AtualizarArquivoServidores = aValue; }
  void LoadConfig(const std::string& aArquivoIni) override { fMDFe.LoadConfig(aArquivoIni); }
  void SetCNPJ(const std::string& aValue) override { fMDFe.CNPJ = aValue; }
  void SetUF(const std::string& aValue) override {
    // An empty state is ignored here too, so the one already in the component stays. UF is a plain
    // member in this kit object, where the CT-e one has a setter.
    if (!aValue.empty()) fMDFe.UF = aValue;
  }
  void SetCaminhoCertificado(const std::string& aValue) override { fMDFe.CaminhoCertificado = aValue; }
  void SetSenhaCertificado(const std::string& aValue) override { fMDFe.SenhaCertificado = aValue; }
  void SetLogotipoEmitente(const std::string& aArquivo) override;
  // Same convention as the CT-e adapter: 0 is production, 1 is anything else.
  int GetAmbiente() override { return fMDFe.Ambiente == vizCodes::akProducao ? 0 : 1; }
  int GetModoOperacao() override { return static_cast<int>(fMDFe.ModoOperacao); }
  // Accepts moNormal to moContingencia and throws otherwise. This range differs from the CT-e one,
  // so a mode number valid there may be refused here.
  void SetModoOperacao(int aModo) override;
  std::string GetUF() override { return fMDFe.UF; }
  rtl::TDateTime GetVencimentoCertificado() override { return fMDFe.GetVencimentoCertificado(); }
  std::string StatusDoServico() override { return fMDFe.StatusDoServicoMDFe(); }

  std::string ConverterTx2ParaXml(const std::string& aTx2) override { return fMDFe.ConverterTx2ParaXml(aTx2); }
  std::string AssinarMDFe(const std::string& aXml) override { return fMDFe.AssinarMDFe(aXml); }
  std::string EnviarMDFeSincrono(const std::string& aXml) override { return fMDFe.EnviarMDFeSincrono(aXml); }
  std::string ConsultarMDFe(const std::string& aChave) override { return fMDFe.ConsultarMDFe(aChave); }
  std::string CancelarMDFe(const std::string& aChave, const std::string& aProtocolo, const std::string& aJustificativa,
                           const std::string& aDataHoraEvento, const std::string& aSequencia,
                           const std::string& aFuso) override {
    // The time zone comes last in both signatures. These are all strings, so the compiler would
    // not notice two of them swapped.
    return fMDFe.CancelarMDFe(aChave, aProtocolo, aJustificativa, aDataHoraEvento, aSequencia, aFuso);
  }
  std::string EncerrarMDFe(const std::string& aChave, const std::string& aProtocolo, const std::string& aDataHoraEvento,
                           const std::string& aSequencia, const std::string& aDataEncerramento,
                           const std::string& aCodigoUF, const std::string& aCodigoMunicipio, const std::string& aFuso,
                           const std::string& aEncerradoPorTerceiro) override {
    // Nine string arguments pass in the same order on both sides; a change of order in either
    // signature would still compile and send values in the wrong fields.
    return fMDFe.EncerrarMDFe(aChave, aProtocolo, aDataHoraEvento, aSequencia, aDataEncerramento, aCodigoUF,
                              aCodigoMunicipio, aFuso, aEncerradoPorTerceiro);
  }
  void ImprimirMDFe(const std::string& aXml, const std::string& aTemplate, const std::string& aImpressora) override {
    fMDFe.ImprimirMDFe(aXml, aTemplate, aImpressora);
  }
  void ExportarMDFe(const std::string& aXml, const std::string& aTemplate, const std::string& aArquivo,
                    int aFormato) override {
    // The reverse of the CT-e export: here the interface passes file then format and the kit takes
    // format then file.
    fMDFe.ExportarMDFe(aXml, aTemplate, aFormato, aArquivo);
  }
  std::string GetDiretorioXmlDestinatario() override { return fMDFe.DiretorioXmlDestinatario(); }
  // Filled in place by the caller before EnviaEmailXMLMDFe, which copies it into the kit's
  // settings.
  Edoc::TConfiguracaoEmail& GetEmailSettings() override { return fEmail; }
  // Mails with the settings as the caller left them.
  void EnviaEmailXMLMDFe(const std::string& aXml, const std::string& aOutros, const std::string& aEmail) override;

 private:
  vizMDFe::TvizMDFe fMDFe;
  // Keeps its password after a send, unlike the kit's copy.
  Edoc::TConfiguracaoEmail fEmail;
};

// Makes the in-process CT-e and MDF-e components the ones Edoc::NovoComponenteCTe and
// Edoc::NovoComponenteMDFe hand out.
void RegistrarComponentesTransporteNativos();

}  // namespace U_ControleEdoc
