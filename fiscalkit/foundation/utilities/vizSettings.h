#pragma once
// The printing, e-mail, certificate and integrator settings of the fiscal-document components,
// filled by each component's configuration loader and read by printing, e-mail and the QR code.
// Secrets (SMTP password, the NFC-e CSC) are plain fields here and are never written to any log
// or to GetParams.
#include <functional>
#include <string>

#include "fiscalkit/foundation/VersionTexts.h"
#include "platform/rtl/StringList.h"

namespace vizSettings {

// DANFE printing options (NF-e).
class TDanfeSettings {
 public:
  std::string FraseContingencia = "Danfe em contingência - Impresso em decorrência de problemas técnicos";
  std::string FraseHomologacao = "SEM VALOR FISCAL";
  std::string ModeloRetrato;
  std::string ModeloPaisagem;
  std::string ModeloDanfeSimplificado;
  std::string ModeloRetratoCancelamento;
  int QtdeCopias = 1;
  std::string LogotipoEmitente;
  std::string LineDelimiter = "|";
  bool ImprimirVolume = false;
  bool ImprimirDuplicata = true;
  bool MensagemPartilhaAutomatica = false;
  bool MensagemFCP = false;
  bool ImprimirUnidadeTributada = false;
  std::string ModeloRTMCCe;
  bool ImprimirObsCont = false;
  vizNFeUtils::TImprimirFrenteVersoKind ImprimirFrenteVerso = vizNFeUtils::fvDesabilitado;
  bool ImprimirLocalRetiradaEntrega = true;
  bool InfCplQuebrarLinhaAut = false;
  std::string ConfigTextoRodapeEsq;
  std::string ConfigTextoRodapeDir;
  bool MensagemIcmsDesonerado = false;
  std::string ModeloDanfeXmlResumo;
  std::string EmailEmitente;
  bool ImprimirVlrTotalDanfeSimplificado = false;
  bool MensagemIcmsMonofasico = false;
  bool ExibirAcrescimoEDesconto = false;

  // Columns of the additional-information box (68 by default).
  int InfCplMaxCol() const { return fInfCplMaxCol; }
  // Stores the value; 0 or less stores 68.
  void SetInfCplMaxCol(int aValue) { fInfCplMaxCol = aValue <= 0 ? 68 : aValue; }
  // Rows of that box (7 by default).
  int InfCplMaxRow() const { return fInfCplMaxRow; }
  // Stores the value; 0 or less stores 7.
  void SetInfCplMaxRow(int aValue) { fInfCplMaxRow = aValue <= 0 ? 7 : aValue; }

  // The name=value lines for the report; empty template names are filled with the default
  // templates' expanded paths, which then stay in the properties.
  std::string GetParams();

 private:
  int fInfCplMaxCol = 68;
  int fInfCplMaxRow = 7;
};

// DANFCE printing options (NFC-e).
class TDanfceSettings {
 public:
  TDanfceSettings();
  std::string FraseContingencia = "Danfce em contingência - Impresso em decorrência de problemas técnicos";
  std::string FraseHomologacao = "SEM VALOR FISCAL";
  int QtdeCopias = 1;
  std::string LogotipoEmitente;
  std::string LineDelimiter = "|";
  int InfCplMaxCol = 68;  // stored as written
  int InfCplMaxRow = 7;   // stored as written
  std::string ModeloDanfce;
  std::string ModeloDanfceMensagemEletronica;
  vizNFCeUtils::TFormatoDanfce FormatoDanfce = vizNFCeUtils::fdNormal;
  bool ExibirDetalhamento = false;
  bool ExibirAcrescimoEDesconto = false;
  std::string TokenNFCe;  // the CSC: a secret, never logged
  std::string IdTokenNFCe;
  std::string ParamsAvancados;
  bool InfCplQuebrarLinhaAut = false;
  bool ImprimirFrete = false;
  bool ImprimirFreteProduto = false;
  bool ImprimirISSQNProduto = false;
  bool ImprimecAut = false;
  bool MensagemIcmsMonofasico = false;

  // The name=value lines for the report.
  std::string GetParams() const;
};

// Receipt-printer (ESC/POS) options of the DANFCE.
struct TEscPosSettings {
  int ModeloEscPos = 1;
  std::string PortaEscPos;
  int ColunasFonteNormalEscPos = 48;
  int EspacoEntreLinhasEscPos = 10;
  int LinhasEntreCuponsEscPos = 3;
  bool CortaPapelEscPos = true;
  int PaginaDeCodigoEscPos = 2;
  int QtdeCopiasEscPos = 1;
  bool ResumidoEscPos = false;
  bool ImprimeDescAcrescItemEscPos = false;
  bool ImprimeNomeFantasiaEscPos = false;

  // The name=value lines for the receipt printer (booleans "1"/"0").
  std::string GetParams() const;
};

// DAMDFE printing options (MDF-e).
class TDAMDFESettings {
 public:
  std::string ModeloRetrato;
  std::string ModeloPaisagem;
  int QtdeCopias = 1;
  std::string LogotipoEmitente;
  std::string FraseContingencia;
  std::string FraseHomologacao;
  std::string LineDelimiter = "|";
  bool ImprimirComposicaoCarga = false;
  bool ImprimirUFsPercurso = false;

  // The orientation: 1 portrait (default), 2 landscape.
  int ModeloImpressao() const { return FModeloImpressao; }
  void SetModeloImpressao(int aValue) { FModeloImpressao = aValue; }
  // "Retrato" or "Paisagem", as the DAMDFE printing takes it.
  std::string ModeloImpressaoTexto() const { return FModeloImpressao == 2 ? "Paisagem" : "Retrato"; }
  // The template of the orientation: landscape for 2, portrait otherwise.
  const std::string& ModeloSelecionado() const { return FModeloImpressao == 2 ? ModeloPaisagem : ModeloRetrato; }

 private:
  int FModeloImpressao = 1;
};

// E-mail options shared by every family's copy (no defaults: empty, 0, false, no TLS).
struct TvizEmailSettingsBase {
  std::string EmailRemetente;
  std::string EmailDestinatario;
  std::string ServidorSmtp;
  std::string Usuario;
  std::string Senha;  // the SMTP password: never logged nor shown
  std::string Assunto;
  std::string Mensagem;
  int Porta = 0;
  bool Autenticacao = false;
  std::string CCo;
  std::string CC;
  int TimeOut = 0;
  bool ConteudoHtml = false;
  bool UseSecureBlackBox = false;
  int QtdeTentativas = 0;
  vizCodes::TUseTLS UseTLS = vizCodes::utNoTLSSupport;
};

// HTML view size of the NF-e auditor.
struct TAuditorSettings {
  std::string HeightHtml;
  std::string WidthHtml;
};

// A list of certificate names that tells a handler when its whole text is replaced.
class TvizCertString : public rtl::TStringList {
 public:
  using TOnSetTextEvent = std::function<void(const std::string& aText)>;
  virtual ~TvizCertString() = default;
  // Called with the new text after SetText.
  TOnSetTextEvent OnSetText;
  // Replaces the lines by the text, then calls OnSetText.
  void SetText(const std::string& aText);

 protected:
  // Calls OnSetText when assigned.
  virtual void DoSetText(const std::string& aText);
};

// The exchange folders of the Ceará integrator program (NFC-e).
class TvizIntegrador {
 public:
  bool Ativar = false;
  int NumeroSessao = 0;
  int TimeOut = 0;
  const std::string& DiretorioEntrada() const { return fDiretorioEntrada; }
  // Stores the input folder; while Ativar, it must exist and differ from the output folder
  // (else EvizNFCeCheckParamsException).
  void SetDiretorioEntrada(const std::string& aValue);
  const std::string& DiretorioSaida() const { return fDiretorioSaida; }
  // Stores the output folder, checked as the input folder.
  void SetDiretorioSaida(const std::string& aValue);

 private:
  std::string fDiretorioEntrada;
  std::string fDiretorioSaida;
};

}  // namespace vizSettings

namespace vizNFeUtils {
using TvizEmailSettings = vizSettings::TvizEmailSettingsBase;
using TvizCertStringNFe = vizSettings::TvizCertString;
}  // namespace vizNFeUtils
namespace vizCTeUtils {
using TvizEmailSettings = vizSettings::TvizEmailSettingsBase;
using TvizCertStringCTe = vizSettings::TvizCertString;
}  // namespace vizCTeUtils
namespace vizNFCeUtils {
// NFC-e e-mail options: attaching the DANFCE PDF is on by default.
struct TvizEmailSettings : vizSettings::TvizEmailSettingsBase {
  bool AnexarDanfcePDF = true;
};
using TvizCertStringNFCe = vizSettings::TvizCertString;
}  // namespace vizNFCeUtils
namespace vizMDFeUtils {
// MDF-e e-mail options: attaching the DAMDFE PDF is off by default.
struct TvizEmailSettings : vizSettings::TvizEmailSettingsBase {
  bool AnexarDAMDFEPDF = false;
};
}  // namespace vizMDFeUtils
