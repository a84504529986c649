#pragma once
// The NFC-e (model 65) component: its settings (properties and the "nfceConfig.ini" store), its
// folders, the configuration check that every web-service operation runs first, and the lookup of
// service addresses in the server lists of the two environments. Every failure is an exception of
// the NFC-e family created with DiretorioLogErro.
#include <memory>
#include <string>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

namespace vizNFCe {

using vizNFCeUtils::TAmbienteKind;
using vizNFCeUtils::TCertificadoKind;
using vizNFCeUtils::TVersaoManual;

class TvizNFCe {
 public:
  TvizNFCe();
  virtual ~TvizNFCe();
  TvizNFCe(const TvizNFCe&) = delete;
  TvizNFCe& operator=(const TvizNFCe&) = delete;

  // ---- plain properties
  std::string CaracteresRemoverAcentos;
  TCertificadoKind TipoCertificado = vizNFCeUtils::ckMemory;
  // Kept and stored for older stores; the server's certificate is verified all the same.
  bool IgnoreInvalidCertificates = false;
  std::string CNPJ;
  TAmbienteKind Ambiente = vizNFCeUtils::akHomologacao;
  bool ValidarEsquemaAntesEnvio = false;
  bool ConexaoSegura = false;
  int TimeOut = 0;
  std::string SectionINI = "NFCE";
  std::string Proxy, Usuario, Senha;  // Senha: a secret, stored protected
  std::string PinCode;                // a secret, stored protected
  int MaxSizeLoteEnvio = 500;         // KB
  std::string CaminhoCertificado;
  std::string SenhaCertificado;  // a secret, stored protected
  std::string HashCertificado;
  std::string IdCSRT, CSRT;
  bool AtualizarArquivoServidores = true;
  std::string HttpLibs;
  bool UtilizarEscPOS = false;
  bool SalvarLogsEmDisco = true;
  bool AnexarDanfcePDF = true;
  // Key of the protection of stored secrets (empty: the kit's key). Never stored.
  std::string ChaveCriptografia;

  // ---- properties with behaviour
  TVersaoManual VersaoManual() const { return fVersaoManual; }
  // Raises EvizNFCeVersaoManualException for a version this component does not know.
  virtual void SetVersaoManual(TVersaoManual aValue);
  const std::string& UF() const { return FUF; }
  // Must name a state of the table (or AN); stored upper case.
  virtual void SetUF(const std::string& aValue);
  // The code of the configured state ("" when none).
  std::string CodigoUFAtual() const;
  std::string Versao() const { return "10.1.79.1044"; }
  // The folder with its manual-version subfolder and a final "/".
  std::string DiretorioTemplates() const;
  virtual void SetDiretorioTemplates(const std::string& aValue) { FDiretorioTemplates = aValue; }
  std::string DiretorioEsquemas() const;
  void SetDiretorioEsquemas(const std::string& aValue) { FDiretorioEsquemas = aValue; }
  std::string DiretorioLog() const;
  void SetDiretorioLog(const std::string& aValue) { FDiretorioLog = aValue; }
  std::string DiretorioLogErro() const;
  void SetDiretorioLogErro(const std::string& aValue);
  std::string DiretorioTemporario() const;
  void SetDiretorioTemporario(const std::string& aValue) { fDirTemp = aValue; }
  // Created on read when missing.
  std::string DiretorioXmlDestinatario() const;
  void SetDiretorioXmlDestinatario(const std::string& aValue) { FDiretorioXmlDestinatario = aValue; }
  std::string ArquivoServidoresHom() const;
  void SetArquivoServidoresHom(const std::string& aValue) { FArquivoServidoresHom = aValue; }
  std::string ArquivoServidoresProd() const;
  void SetArquivoServidoresProd(const std::string& aValue) { FArquivoServidoresProd = aValue; }
  vizSettings::TvizEmailSettingsBase& EmailSettings() { return FEmailSettings; }
  rtl::TStringList& NomeCertificado() { return FNomeCertificado; }
  // The store; created on first read on the default file.
  rtl::TMemIniFile& ConfigINI();

  // ---- configuration store
  // The store file a name stands for (empty: host folder + "nfceConfig.ini").
  std::string ObterArquivoConfiguracao(const std::string& aNome) const;
  void LoadConfig(const std::string& aConfigFile);
  void LoadConfig(rtl::TMemIniFile* aIniContent);
  void SaveConfig(const std::string& aConfigFile);
  void SaveConfig(rtl::TMemIniFile* aIniContent);
  // The checks every web-service operation runs first (EvizNFCeCheckParamsException).
  void CheckConfig();

  // ---- server lists
  // The server list of the current environment, opened afresh.
  rtl::TMemIniFile& ObterArquivoServidores();
  // The address of a service in the section of UF; raises EvizNFCeAddressException when empty.
  std::string ObterUrlServico(const std::string& aChave);
  std::string ObterValorServidor(const std::string& aChave, const std::string& aPadrao);

  // The protected text of a secret for the store, and back (plain old values come back as they are).
  std::string Proteger(const std::string& aValor);
  std::string Desproteger(const std::string& aValor);

 protected:
  void CarregarConfiguracoes();
  void SalvarConfiguracoes();
  std::unique_ptr<rtl::TMemIniFile> CarregarArquivoServidores(const std::string& aArquivo) const;
  vizGov::TvizGovUtils& ObterUtils();

  std::string FUF;
  TVersaoManual fVersaoManual = vizNFCeUtils::vm60;
  std::string FDiretorioTemplates, FDiretorioEsquemas, FDiretorioLog, FDiretorioLogErro, fDirTemp;
  std::string FDiretorioXmlDestinatario;
  std::string FArquivoServidoresHom, FArquivoServidoresProd;
  vizSettings::TvizEmailSettingsBase FEmailSettings;
  rtl::TStringList FNomeCertificado;
  std::unique_ptr<rtl::TMemIniFile> FConfigINI;
  std::unique_ptr<rtl::TMemIniFile> FServidores;
  std::unique_ptr<vizGov::TvizGovUtils> FUtils;
};

}  // namespace vizNFCe
