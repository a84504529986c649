#pragma once
// Manual versions, schema packages, operation modes and the other setting enumerations of each
// document family, with their texts: value -> text (...ToStr) and text -> value (StrTo...).
#include <set>
#include <string>

namespace vizCodes {
// How the certificate is reached; the same in every family.
enum TCertificadoKind { ckMemory, ckLocalMachine, ckFile, ckActiveDiretory, ckSmartCard };
// Transport security of the e-mail sender; the same in every family.
enum TUseTLS { utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS };
// Environment of the tax authority (tpAmb).
enum TAmbienteKind { akProducao, akHomologacao };

// "MEMORY", "LOCALMACHINE", "FILE", "ACTIVEDIRECTORY", "SMARTCARD" ("FILE" for anything else).
std::string TipoCertificadoToStr(TCertificadoKind aValue);
// The kind named by the text in any case; "FILE" and every unknown text give ckFile.
TCertificadoKind StrToTipoCertificado(const std::string& aValue);
// "NoTLSSupport", "UseImplicitTLS", "UseRequireTLS", "UseExplicitTLS".
std::string UseTLSToStr(TUseTLS aValue);
// "1" for production, "2" for the test environment.
std::string AmbienteToStr(TAmbienteKind aValue);
}  // namespace vizCodes

namespace vizNFeUtils {
// The enumerations and routines shared by every family.
using vizCodes::TCertificadoKind;
using vizCodes::TUseTLS;
using enum vizCodes::TCertificadoKind;
using enum vizCodes::TUseTLS;
using vizCodes::StrToTipoCertificado;
using vizCodes::TAmbienteKind;
using vizCodes::TipoCertificadoToStr;
using vizCodes::UseTLSToStr;
using enum vizCodes::TAmbienteKind;
using vizCodes::AmbienteToStr;
// NF-e integration manual versions. The enumerations read from settings and callers are int-based,
// so a number outside the list (refused by the routines that take them) is a value, not undefined.
enum TVersaoManual : int { vm202a, vm30, vm40, vm50, vm50a, vm60 };
// NF-e schema packages, oldest first.
enum TVersaoEsquema : int {
  pl_005a,
  pl_005b,
  pl_005c,
  pl_005d,
  pl_005f,
  pl_006e,
  pl_006f,
  pl_006g,
  pl_006i,
  pl_006j,
  pl_006m,
  pl_006n,
  pl_006p,
  pl_006q,
  pl_006r,
  pl_006s,
  pl_006t,
  pl_006u,
  pl_006v,
  pl_008a,
  pl_008b,
  pl_008c,
  pl_008d,
  pl_008e,
  pl_008f,
  pl_008g,
  pl_008h,
  pl_008i,
  pl_008i1,
  pl_008i2,
  pl_009,
  pl_009g,
  pl_009i,
  pl_009j,
  pl_009k,
  pl_009m,
  pl_009n,
  pl_009o
};
// A set of schema packages.
using TVersoesEsquema = std::set<TVersaoEsquema>;
// Normal emission or one of the contingency services.
enum TModoOperacao { moNormal, moSVCAN, moSVCRS, moEPEC };
// DANFE duplex printing.
enum TImprimirFrenteVersoKind { fvDesabilitado, fvVertical, fvHorizontal };
// Extension request event and its cancellation.
enum TTipoPedidoProrrogacao { tEPP1, tEPP2 };
enum TTipoCancelamentoPedidoProrrogacao { tECPP1, tECPP2 };
// Interested-party event: author kind (1-3) and authorization kind (0-1).
enum TTipoAutorAtorInteressado { taaiEmitente = 1, taaiDestinatario = 2, taaiTransportador = 3 };
enum TTipoAutorizacao { tazNaoPermite = 0, tazPermite = 1 };
// Event author; the ordinal is the code.
enum TTipoAutorNFe {
  tanEmitente = 1,
  tanDestinatario = 2,
  tanEmpresa = 3,
  tanFisco = 5,
  tanRFB = 6,
  tanOutrosOrgaos = 9
};
// Reason of a failed delivery (1-4).
enum TTipoMotivoInsucesso { tmiRecusaRecebimento = 1, tmiNaoEncontrado = 2, tmiEnderecoInexistente = 3, tmiOutros = 4 };

// "2.0.2a" ... "6.0".
std::string VersaoManualToStr(TVersaoManual aValue);
// The version of exactly that text; raises EvizNFeVersaoManualException otherwise.
TVersaoManual StrToVersaoManual(const std::string& aValue, const std::string& aPathLog = "");
// The package's name ("pl_009o").
std::string VersaoEsquemaToStr(TVersaoEsquema aValue);
// The package of that name in any case; raises EvizNFeVersaoManualException listing all names.
TVersaoEsquema StrToVersaoEsquema(const std::string& aValue, const std::string& aPathLog = "");
// The names of the set's packages in enumeration order, joined by ", ".
std::string VersoesEsquemaToStr(const TVersoesEsquema& aValue);
// The manual version a schema package belongs to.
TVersaoManual VersaoEsquemaToVersaoManual(TVersaoEsquema aValue, const std::string& aPathLog = "");
// "NORMAL", "SVCAN", "SVCRS", "EPEC".
std::string ModoOperacaoToStr(TModoOperacao aValue);
// The mode of the text in any case; raises EvizNFeModoOperacaoException otherwise.
TModoOperacao StrToModoOperacao(const std::string& aValue, const std::string& aPathLog = "");
// The security of the text in any case; raises EvizNFeModoOperacaoException otherwise.
TUseTLS StrToUseTLS(const std::string& aValue, const std::string& aPathLog = "");
// "DESABILITADO", "VERTICAL", "HORIZONTAL".
std::string ImprimirFrenteVersoToStr(TImprimirFrenteVersoKind aValue);
// "VERTICAL"/"HORIZONTAL" in any case give their kinds; anything else fvDesabilitado.
TImprimirFrenteVersoKind StrToImprimirFrenteVerso(const std::string& aValue);
// Name of a recipient manifestation by its event code (210200 ...); empty for another code.
std::string TipoManifestacaoToStr(int aTipoEvento);
// "111500"/"111501" and "111502"/"111503".
std::string TipoPedidoProrrogacaoToStr(TTipoPedidoProrrogacao aValue);
std::string TipoCancelamentoPedidoProrrogacaoToStr(TTipoCancelamentoPedidoProrrogacao aValue);
// The ordinal as text ("1"-"3", "0"-"1", author codes, "1"-"4"); empty outside the enumeration.
std::string TipoAutorAtorInteressadoToStr(TTipoAutorAtorInteressado aValue);
std::string TipoAutorizacaoToStr(TTipoAutorizacao aValue);
std::string TipoAutorToStr(TTipoAutorNFe aValue);
std::string TipoMotivoInsucessoToStr(TTipoMotivoInsucesso aValue);
}  // namespace vizNFeUtils

namespace vizNFCeUtils {
// The enumerations and routines shared by every family.
using vizCodes::TCertificadoKind;
using vizCodes::TUseTLS;
using enum vizCodes::TCertificadoKind;
using enum vizCodes::TUseTLS;
using vizCodes::StrToTipoCertificado;
using vizCodes::TAmbienteKind;
using vizCodes::TipoCertificadoToStr;
using vizCodes::UseTLSToStr;
using enum vizCodes::TAmbienteKind;
using vizCodes::AmbienteToStr;
// NFC-e integration manual versions.
enum TVersaoManual { vm50, vm50a, vm50b, vm60 };
// NFC-e schema packages, oldest first.
enum TVersaoEsquema {
  pl_006n,
  pl_006p,
  pl_006q,
  pl_006r,
  pl_007a,
  pl_008a,
  pl_008b,
  pl_008c,
  pl_008d,
  pl_008e,
  pl_008f,
  pl_008g,
  pl_008h,
  pl_008i,
  pl_008i1,
  pl_009,
  pl_009g,
  pl_009k,
  pl_009m,
  pl_009n,
  pl_009o
};
// A set of schema packages.
using TVersoesEsquema = std::set<TVersaoEsquema>;
// DANFCE layout.
enum TFormatoDanfce { fdNormal, fdMensagemEletronica };
// Event author.
enum TTipoAutor { taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutrosOrgaos };

// "5.0", "5.0a", "5.0b", "6.0".
std::string VersaoManualToStr(TVersaoManual aValue);
// The version of exactly that text; raises EvizNFCeVersaoManualException otherwise.
TVersaoManual StrToVersaoManual(const std::string& aValue, const std::string& aPathLog = "");
// The layout version of the messages: "3.00", "3.10", "4.00".
std::string VersaoManualToVersaoLayout(TVersaoManual aValue);
// The package's name.
std::string VersaoEsquemaToStr(TVersaoEsquema aValue);
// The package of that name in any case; raises EvizNFCeVersaoEsquemaInvalidaException.
TVersaoEsquema StrToVersaoEsquema(const std::string& aValue, const std::string& aPathLog = "");
// The names of the set's packages in enumeration order, joined by ", ".
std::string VersoesEsquemaToStr(const TVersoesEsquema& aValue);
// The manual version a schema package belongs to.
TVersaoManual VersaoEsquemaToVersaoManual(TVersaoEsquema aValue, const std::string& aPathLog = "");
// The security of the text in any case; raises EvizNFCeConfigException otherwise.
TUseTLS StrToUseTLS(const std::string& aValue, const std::string& aPathLog = "");
// "NORMAL", "MENSAGEMELETRONICA".
std::string FormatoDanfceToStr(TFormatoDanfce aValue);
// Empty or "NORMAL" give fdNormal, "MENSAGEMELETRONICA" the other; raises otherwise.
TFormatoDanfce StrToFormatoDanfce(const std::string& aValue, const std::string& aPathLog = "");
// Author code "1", "2", "3", "5", "6", "9".
std::string TipoAutorToStr(TTipoAutor aValue);
// "ID" + event code + key + two-digit sequence for kinds 0 (cancellation), 1 (EPEC) and
// 2 (cancellation by substitution); empty for another kind.
std::string GerarIdEvento(const std::string& aChave, int aSequencia, int aTipoEvento);
}  // namespace vizNFCeUtils

namespace vizCTeUtils {
using vizCodes::TCertificadoKind;
using vizCodes::TUseTLS;
using enum vizCodes::TCertificadoKind;
using enum vizCodes::TUseTLS;
// CT-e integration manual versions.
enum TVersaoManualCTe { vm100, vm103, vm104, vm200, vm200a, vm300, vm300a, vm400 };
// Normal emission or one of the contingency forms (int-based, as the NF-e enumerations).
enum TModoOperacao : int { moNormal, moFSDA, moSVCRS, moSVCSP, moEPEC, moNFF };
// CT-e events.
enum TEventoKind {
  ekEPEC,
  ekCCe,
  ekMultiModal,
  ekDesacordo,
  ekComprovanteEntrega,
  ekCancelamentoComprovanteEntrega,
  ekInsucessoEntrega,
  ekCancelamentoInsucessoEntrega,
  ekCancelamentoDesacordo
};

// The CT-e texts of this unit, as class functions of the CT-e utilities.
class TvizCTEUtilsVersoes {
 public:
  // "3.00", "3.00a", "4.00"; empty for the older versions.
  static std::string VersaoManualToStr(TVersaoManualCTe aValue);
  // "3.00", "3.00a" or "4.00" exactly; raises EvizCTeVersaoManualException otherwise.
  static TVersaoManualCTe StrToVersaoManual(const std::string& aValue, const std::string& aPathLog = "");
  // Layout version of the messages: "3.00" or "4.00"; empty for the older versions.
  static std::string GetVersaoManualXML(TVersaoManualCTe aValue);
  // "NORMAL", "FSDA", "SVCRS", "SVCSP", "EPEC", "NFF"; raises EvizCTeModoOperacaoException otherwise.
  static std::string ModoOperacaoToStr(TModoOperacao aValue);
  // The mode of the text in any case; raises EvizCTeModoOperacaoException otherwise.
  static TModoOperacao StrToModoOperacao(const std::string& aValue);
  // The security of the text in any case; raises EvizCTeModoOperacaoException otherwise.
  static TUseTLS StrToUseTLS(const std::string& aValue, const std::string& aPathLog = "");
  // The event kind of an event code (ekCCe for an unknown one).
  static TEventoKind TpEventoToKind(const std::string& aTpEvento);
  // Short name ("cce") or, with aDescricaoLonga, long name ("CCe") of an event code; empty if unknown.
  static std::string TpEventoToStr(const std::string& aTpEvento, bool aDescricaoLonga = false);
  // Short name of an event kind ("epec", "cce" ...); empty for the failed-delivery kinds.
  static std::string TipoEventoToStr(TEventoKind aValue);
  // "MEMORY" ... "SMARTCARD" ("FILE" for anything else).
  static std::string TipoCertificadoToStr(TCertificadoKind aValue) { return vizCodes::TipoCertificadoToStr(aValue); }
  // "NoTLSSupport" ... "UseExplicitTLS".
  static std::string UseTLSToStr(TUseTLS aValue) { return vizCodes::UseTLSToStr(aValue); }
};
}  // namespace vizCTeUtils

namespace vizMDFeUtils {
// The enumerations and routines shared by every family.
using vizCodes::TCertificadoKind;
using vizCodes::TUseTLS;
using enum vizCodes::TCertificadoKind;
using enum vizCodes::TUseTLS;
using vizCodes::StrToTipoCertificado;
using vizCodes::TipoCertificadoToStr;
using vizCodes::UseTLSToStr;
// MDF-e integration manual versions.
enum TVersaoManualMDFe { vm10, vm30, vm30a, vm30b };
// Normal emission or contingency.
enum TModoOperacaoMDFe { moNormal, moContingencia };
// Operations of the MDF-e component.
enum TTipoOperacaoMDFe {
  toEnvio,
  toConsultaRecibo,
  toConsultaSituacao,
  toCancelamento,
  toEncerramento,
  toStatus,
  toInclusaoCondutor,
  toInclusaoDfe,
  toPagamentoOperacao,
  toConfirmacaoServico,
  toAlteracaoPagamentoServico
};

// "1.00", "3.00", "3.00a", "3.00b".
std::string VersaoManualToStr(TVersaoManualMDFe aValue);
// The version of the text in any case; raises EvizMDFeVersaoManualException otherwise.
TVersaoManualMDFe StrToVersaoManual(const std::string& aValue);
// "CONTINGENCIA" or "NORMAL".
std::string ModoOperacaoToStr(TModoOperacaoMDFe aValue);
// "CONTINGENCIA" in any case gives moContingencia; every other text moNormal.
TModoOperacaoMDFe StrToModoOperacao(const std::string& aValue);
// The security of the text in any case; raises the family's EvizException otherwise.
TUseTLS StrToUseTLS(const std::string& aValue);
// 1 "Retrato", 2 "Paisagem".
std::string OrientacaoToStr(int aValue);
// "PAISAGEM" in any case gives 2; everything else 1.
int StrToOrientacao(const std::string& aValue);
// Operation name of the web service ("ConsultarMDFe" ...); empty for toEnvio and toInclusaoDfe.
std::string TipoOperacaoMDFeToStr(TTipoOperacaoMDFe aValue);
}  // namespace vizMDFeUtils
