/*
 * One adapter puts the NF-e kit object behind the Edoc interface. Setters write the configuration
 * into the kit object, and the document, event and printing methods then forward to that same
 * object. Several methods reorder their arguments because the interface and the kit disagree on
 * the order, and one joins three kit steps into a single call. Mail settings are kept apart in
 * fEmail until a mail is sent.
 */
#pragma once
// The in-process NF-e component (fiscalkit/nfe) as the controller and the screens see it, and its
// registration as the maker of NF-e components.
#include <memory>

#include "edoc/common/ComponentesFiscais.h"
#include "fiscalkit/nfe/TvizNFe.h"

namespace U_ControleEdoc {

// Edoc::IvizNFe over vizNFe::TvizNFe.
class TComponenteNFeNativo : public Edoc::IvizNFe {
 public:
  // Exposes the wrapped object itself, valid while the adapter lives. A state set through it is
  // not filtered for empty values as in SetUF.
  vizNFe::TvizNFe& Componente() { return fNFe; }

  void SetAtualizarArquivoServidores(bool aValue) override { fNFe.AtualizarArquivoServidores = aValue; }
  void LoadConfig(const std::string& aArquivoIni) override { fNFe.LoadConfig(aArquivoIni); }
  void SetCNPJ(const std::string& aValue) override { fNFe.CNPJ = aValue; }
  // A company without a state in its parameters keeps the state of the configuration file.
  void SetUF(const std::string& aValue) override {
    if (!aValue.empty()) fNFe.SetUF(aValue);
  }
  void SetCaminhoCertificado(const std::string& aValue) override { fNFe.CaminhoCertificado = aValue; }
  void SetSenhaCertificado(const std::string& aValue) override { fNFe.SenhaCertificado = aValue; }
  void SetLogotipoEmitente(const std::string& aArquivo) override { fNFe.DanfeSettings().LogotipoEmitente = aArquivo; }
  std::string GetCSRT() override { return fNFe.CSRT; }
  // Reduces the kit's environment to 0 for production and 1 for anything else.
  int GetAmbiente() override { return fNFe.Ambiente == vizNFeUtils::akProducao ? 0 : 1; }
  // Returns the number that SetModoOperacao takes, so a mode can be read, changed and restored.
  int GetModoOperacao() override { return static_cast<int>(fNFe.ModoOperacao); }
  void SetModoOperacao(int aModo) override { fNFe.ModoOperacao = static_cast<vizNFeUtils::TModoOperacao>(aModo); }
  std::string GetUF() override { return fNFe.UF(); }
  rtl::TDateTime GetVencimentoCertificado() override { return fNFe.GetVencimentoCertificado(); }
  std::string StatusDoServico() override { return fNFe.StatusDoServico(); }
  // The TX2 batch through the kit's dataset converter, layout pl_009o, not for export.
  std::string ConverterLoteParaXml(const std::string& aLoteTx2) override;
  std::string AssinarNota(const std::string& aXml) override { return fNFe.AssinarNota(aXml); }
  std::string EnviarNF(const std::string& aNumLote, const std::string& aXml, bool aCompactado) override {
    return fNFe.EnviarNF(aNumLote, aXml, aCompactado);
  }
  std::string ConsultarRecibo(const std::string& aRecibo) override { return fNFe.ConsultarRecibo(aRecibo); }
  std::string EnviarEPEC(const std::string& aIdLote, const std::string& aXmlNFeAssinado,
                         const std::string& aDataHoraEvento, const std::string& aFusoHorario) override {
    // Reads from the inside out: the event is built from the signed NF-e, then signed, then sent.
    // The order matters because the signature must cover the finished event, and an exception in
    // an earlier step prevents the send.
    return fNFe.EnviarEPEC(fNFe.AssinarEPEC(fNFe.MontarEPEC(aIdLote, aXmlNFeAssinado, aDataHoraEvento, aFusoHorario)));
  }
  std::string CancelarNFeEvento(const std::string& aNotaID, const std::string& aNumProtocolo,
                                const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                int aSequenciaEvento, const std::string& aFusoHorario,
                                const std::string& aIdLote) override {
    // The batch id is last in the interface but first in the kit. As most arguments are strings, a
    // wrong order would compile without complaint.
    return fNFe.CancelarNFeEvento(aIdLote, aNotaID, aNumProtocolo, aJustificativa, aDataHoraEvento, aSequenciaEvento,
                                  aFusoHorario);
  }
  std::string InutilizarNF(const std::string& aNotaID, const std::string& aAno, const std::string& aCNPJCPF,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNFIni,
                           const std::string& aNFFin, const std::string& aJustificativa) override {
    return fNFe.InutilizarNF(aNotaID, aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa);
  }
  void ImprimirDanfe(const std::string& aNumLote, const std::string& aXml, const std::string& aImpressora,
                     const std::string& aTemplate) override {
    // Printer and template change places: the interface passes the printer first, the kit takes
    // the template first.
    fNFe.ImprimirDanfe(aNumLote, aXml, aTemplate, aImpressora);
  }
  std::string GetDiretorioTemplates() override { return fNFe.DiretorioTemplates(); }
  std::string ConsultarNF(const std::string& aChaveAcesso) override { return fNFe.ConsultarNF(aChaveAcesso); }
  std::string GetDiretorioXmlDestinatario() override { return fNFe.DiretorioXmlDestinatario(); }
  std::string EnviarCCe(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&, int, const std::string&) override;
  // The bool is the other-company flag and the int the format; the definition passes both on in
  // another order.
  void ExportarDanfe(const std::string&, const std::string&, bool, const std::string&, int,
                     const std::string&) override;
  void ExportarCCe(const std::string&, const std::string&) override;
  void ImprimirCCe(const std::string&, const std::string&) override;
  // The caller fills these settings through the reference before EnviarNotaDestinatarioAnexos
  // reads them.
  Edoc::TConfiguracaoEmail& GetEmailSettings() override { return fEmail; }
  // Mails with the settings as the caller left them.
  void EnviarNotaDestinatarioAnexos(const std::string& aPdf, const std::string& aXml,
                                    const std::string& aAnexos) override;

 private:
  // Owned by value, so certificate, mode and state belong to this adapter alone.
  vizNFe::TvizNFe fNFe;
  // Its password survives a send, which clears only the copy in the kit's settings.
  Edoc::TConfiguracaoEmail fEmail;
};

// Makes the in-process NF-e component the one Edoc::NovoComponenteNFe hands out.
void RegistrarComponenteNFeNativo();

}  // namespace U_ControleEdoc
