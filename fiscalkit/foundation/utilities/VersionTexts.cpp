#include "fiscalkit/foundation/VersionTexts.h"

#include <array>
#include <string_view>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Text of an enumeration value by its ordinal; empty outside the table.
template <std::size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, int ordinal) {
  if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= N) return {};
  return std::string(names[ordinal]);
}

// Ordinal of the first name equal to the text (exactly or ignoring case), or -1.
template <std::size_t N>
int OrdinalOf(const std::array<std::string_view, N>& names, std::string_view text, bool ignoreCase) {
  for (std::size_t i = 0; i < N; ++i)
    if (ignoreCase ? rtl::SameText(names[i], text) : names[i] == text) return static_cast<int>(i);
  return -1;
}

// All names joined by ", ".
template <std::size_t N>
std::string JoinNames(const std::array<std::string_view, N>& names) {
  std::string out;
  for (auto n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

// The names of a set's members in enumeration order, joined by ", ".
template <typename Set, std::size_t N>
std::string JoinSet(const Set& set, const std::array<std::string_view, N>& names) {
  std::string out;
  for (auto v : set) {  // std::set iterates in enumeration order
    if (!out.empty()) out += ", ";
    out += NameOf(names, static_cast<int>(v));
  }
  return out;
}

constexpr std::array<std::string_view, 5> kCertificados{"MEMORY", "LOCALMACHINE", "FILE", "ACTIVEDIRECTORY",
                                                        "SMARTCARD"};
constexpr std::array<std::string_view, 4> kUseTLS{"NoTLSSupport", "UseImplicitTLS", "UseRequireTLS", "UseExplicitTLS"};
constexpr const char* kUseTLSMsg =
    "UseTLS informado: %s não é suportado. \rUtilize: NoTLSSupport, UseImplicitTLS, UseRequireTLS ou "
    "UseExplicitTLS";

// The TLS value of the text in any case, or -1.
int UseTLSOrdinal(const std::string& aValue) { return OrdinalOf(kUseTLS, rtl::UpperCase(aValue), true); }

constexpr std::array<std::string_view, 38> kEsquemasNFe{
    "pl_005a", "pl_005b", "pl_005c", "pl_005d", "pl_005f", "pl_006e", "pl_006f", "pl_006g", "pl_006i",  "pl_006j",
    "pl_006m", "pl_006n", "pl_006p", "pl_006q", "pl_006r", "pl_006s", "pl_006t", "pl_006u", "pl_006v",  "pl_008a",
    "pl_008b", "pl_008c", "pl_008d", "pl_008e", "pl_008f", "pl_008g", "pl_008h", "pl_008i", "pl_008i1", "pl_008i2",
    "pl_009",  "pl_009g", "pl_009i", "pl_009j", "pl_009k", "pl_009m", "pl_009n", "pl_009o"};
constexpr std::array<std::string_view, 21> kEsquemasNFCe{
    "pl_006n",  "pl_006p", "pl_006q", "pl_006r", "pl_007a", "pl_008a", "pl_008b",
    "pl_008c",  "pl_008d", "pl_008e", "pl_008f", "pl_008g", "pl_008h", "pl_008i",
    "pl_008i1", "pl_009",  "pl_009g", "pl_009k", "pl_009m", "pl_009n", "pl_009o"};
constexpr const char* kEsquemaSemManual =
    "A Versão de Esquema não está referenciada a nenhuma versão de Manual de Integração.";

}  // namespace

namespace vizCodes {

std::string TipoCertificadoToStr(TCertificadoKind aValue) {
  auto s = NameOf(kCertificados, aValue);
  return s.empty() ? "FILE" : s;
}

TCertificadoKind StrToTipoCertificado(const std::string& aValue) {
  int i = OrdinalOf(kCertificados, aValue, true);
  return i < 0 ? ckFile : static_cast<TCertificadoKind>(i);
}

std::string UseTLSToStr(TUseTLS aValue) {
  auto s = NameOf(kUseTLS, aValue);
  return s.empty() ? "NoTLSSupport" : s;
}

std::string AmbienteToStr(TAmbienteKind aValue) { return aValue == akHomologacao ? "2" : "1"; }

}  // namespace vizCodes

namespace vizNFeUtils {
using namespace vizNFe;

namespace {
constexpr std::array<std::string_view, 6> kManuais{"2.0.2a", "3.0", "4.0", "5.0", "5.0a", "6.0"};
constexpr std::array<std::string_view, 4> kModos{"NORMAL", "SVCAN", "SVCRS", "EPEC"};
constexpr std::array<std::string_view, 3> kFrenteVerso{"DESABILITADO", "VERTICAL", "HORIZONTAL"};
}  // namespace

std::string VersaoManualToStr(TVersaoManual aValue) { return NameOf(kManuais, aValue); }

TVersaoManual StrToVersaoManual(const std::string& aValue, const std::string& aPathLog) {
  int i = OrdinalOf(kManuais, aValue, false);
  if (i < 0)
    throw EvizNFeVersaoManualException::CreateFmt(
        "Versão do Manual informada: %s não é suportada. \rUtilize: 2.0.2a, 3.0, 4.0, 5.0, 5.0a ou 6.0", {aValue},
        aPathLog);
  return static_cast<TVersaoManual>(i);
}

std::string VersaoEsquemaToStr(TVersaoEsquema aValue) { return NameOf(kEsquemasNFe, aValue); }

TVersaoEsquema StrToVersaoEsquema(const std::string& aValue, const std::string& aPathLog) {
  int i = OrdinalOf(kEsquemasNFe, rtl::LowerCase(aValue), true);
  if (i < 0)
    throw EvizNFeVersaoManualException::CreateFmt(
        "Versão de Esquema informado: %s não é suportada. \rUtilize as seguintes versões: %s",
        {aValue, JoinNames(kEsquemasNFe)}, aPathLog);
  return static_cast<TVersaoEsquema>(i);
}

std::string VersoesEsquemaToStr(const TVersoesEsquema& aValue) { return JoinSet(aValue, kEsquemasNFe); }

TVersaoManual VersaoEsquemaToVersaoManual(TVersaoEsquema aValue, const std::string& aPathLog) {
  if (aValue >= pl_005a && aValue <= pl_005f) return vm30;
  if (aValue >= pl_006e && aValue <= pl_006j) return vm40;
  if (aValue >= pl_006m && aValue <= pl_006v) return vm50;
  if (aValue >= pl_008a && aValue <= pl_008i2) return vm50a;
  if (aValue >= pl_009 && aValue <= pl_009o) return vm60;
  throw EvizNFeVersaoManualException(kEsquemaSemManual, aPathLog);
}

std::string ModoOperacaoToStr(TModoOperacao aValue) {
  auto s = NameOf(kModos, aValue);
  return s.empty() ? "NORMAL" : s;
}

TModoOperacao StrToModoOperacao(const std::string& aValue, const std::string& aPathLog) {
  int i = OrdinalOf(kModos, rtl::UpperCase(aValue), false);
  if (i < 0)
    throw EvizNFeModoOperacaoException::CreateFmt(
        "Modo Operação informado: %s não é suportado. \rUtilize: Normal, EPEC, SVCAN ou SVCRS", {aValue}, aPathLog);
  return static_cast<TModoOperacao>(i);
}

TUseTLS StrToUseTLS(const std::string& aValue, const std::string& aPathLog) {
  int i = UseTLSOrdinal(aValue);
  if (i < 0) throw EvizNFeModoOperacaoException::CreateFmt(kUseTLSMsg, {aValue}, aPathLog);
  return static_cast<TUseTLS>(i);
}

std::string ImprimirFrenteVersoToStr(TImprimirFrenteVersoKind aValue) {
  auto s = NameOf(kFrenteVerso, aValue);
  return s.empty() ? "DESABILITADO" : s;
}

TImprimirFrenteVersoKind StrToImprimirFrenteVerso(const std::string& aValue) {
  int i = OrdinalOf(kFrenteVerso, aValue, true);
  return i < 0 ? fvDesabilitado : static_cast<TImprimirFrenteVersoKind>(i);
}

std::string TipoManifestacaoToStr(int aTipoEvento) {
  switch (aTipoEvento) {
    case 210200: return "Confirmacao da Operacao";
    case 210210: return "Ciencia da Operacao";
    case 210220: return "Desconhecimento da Operacao";
    case 210240: return "Operacao nao Realizada";
    default: return {};
  }
}

std::string TipoPedidoProrrogacaoToStr(TTipoPedidoProrrogacao aValue) { return aValue == tEPP2 ? "111501" : "111500"; }

std::string TipoCancelamentoPedidoProrrogacaoToStr(TTipoCancelamentoPedidoProrrogacao aValue) {
  return aValue == tECPP2 ? "111503" : "111502";
}

std::string TipoAutorAtorInteressadoToStr(TTipoAutorAtorInteressado aValue) {
  return aValue >= 1 && aValue <= 3 ? std::to_string(static_cast<int>(aValue)) : std::string();
}

std::string TipoAutorizacaoToStr(TTipoAutorizacao aValue) {
  return aValue == 0 || aValue == 1 ? std::to_string(static_cast<int>(aValue)) : std::string();
}

std::string TipoAutorToStr(TTipoAutorNFe aValue) {
  switch (aValue) {
    case tanEmitente:
    case tanDestinatario:
    case tanEmpresa:
    case tanFisco:
    case tanRFB:
    case tanOutrosOrgaos: return std::to_string(static_cast<int>(aValue));
  }
  return {};
}

std::string TipoMotivoInsucessoToStr(TTipoMotivoInsucesso aValue) {
  return aValue >= 1 && aValue <= 4 ? std::to_string(static_cast<int>(aValue)) : std::string();
}

}  // namespace vizNFeUtils

namespace vizNFCeUtils {
using namespace vizNFCe;

namespace {
constexpr std::array<std::string_view, 4> kManuais{"5.0", "5.0a", "5.0b", "6.0"};
constexpr std::array<std::string_view, 2> kFormatos{"NORMAL", "MENSAGEMELETRONICA"};
constexpr std::array<std::string_view, 6> kAutores{"1", "2", "3", "5", "6", "9"};
}  // namespace

std::string VersaoManualToStr(TVersaoManual aValue) { return NameOf(kManuais, aValue); }

TVersaoManual StrToVersaoManual(const std::string& aValue, const std::string& aPathLog) {
  int i = OrdinalOf(kManuais, aValue, false);
  if (i < 0)
    throw EvizNFCeVersaoManualException::CreateFmt(
        "Versão do Manual informada: %s não é suportada. \rUtilize: 5.0, 5.0a, 5.0b ou 6.0", {aValue}, aPathLog);
  return static_cast<TVersaoManual>(i);
}

std::string VersaoManualToVersaoLayout(TVersaoManual aValue) {
  switch (aValue) {
    case vm50: return "3.00";
    case vm50a:
    case vm50b: return "3.10";
    case vm60: return "4.00";
  }
  return {};
}

std::string VersaoEsquemaToStr(TVersaoEsquema aValue) { return NameOf(kEsquemasNFCe, aValue); }

TVersaoEsquema StrToVersaoEsquema(const std::string& aValue, const std::string& aPathLog) {
  int i = OrdinalOf(kEsquemasNFCe, rtl::LowerCase(aValue), true);
  if (i < 0)
    throw EvizNFCeVersaoEsquemaInvalidaException::CreateFmt(
        "Versão de Esquema informado: %s não é suportada. \rUtilize: %s", {aValue, JoinNames(kEsquemasNFCe)}, aPathLog);
  return static_cast<TVersaoEsquema>(i);
}

std::string VersoesEsquemaToStr(const TVersoesEsquema& aValue) { return JoinSet(aValue, kEsquemasNFCe); }

TVersaoManual VersaoEsquemaToVersaoManual(TVersaoEsquema aValue, const std::string& aPathLog) {
  if (aValue >= pl_006n && aValue <= pl_007a) return vm50;
  if (aValue >= pl_008a && aValue <= pl_008f) return vm50a;
  if (aValue >= pl_008g && aValue <= pl_008i1) return vm50b;
  if (aValue >= pl_009 && aValue <= pl_009o) return vm60;
  throw EvizNFCeVersaoManualException(kEsquemaSemManual, aPathLog);
}

TUseTLS StrToUseTLS(const std::string& aValue, const std::string& aPathLog) {
  int i = UseTLSOrdinal(aValue);
  if (i < 0) throw EvizNFCeConfigException::CreateFmt(kUseTLSMsg, {aValue}, aPathLog);
  return static_cast<TUseTLS>(i);
}

std::string FormatoDanfceToStr(TFormatoDanfce aValue) { return NameOf(kFormatos, aValue); }

TFormatoDanfce StrToFormatoDanfce(const std::string& aValue, const std::string& aPathLog) {
  if (aValue.empty()) return fdNormal;
  int i = OrdinalOf(kFormatos, aValue, true);
  if (i < 0)
    throw EvizNFCeCheckParamsException::CreateFmt(
        "Formato Danfce informado: %s não é suportado. \rUtilize: NORMAL ou MENSAGEMELETRONICA", {aValue}, aPathLog);
  return static_cast<TFormatoDanfce>(i);
}

std::string TipoAutorToStr(TTipoAutor aValue) {
  auto s = NameOf(kAutores, aValue);
  return s.empty() ? "1" : s;
}

std::string GerarIdEvento(const std::string& aChave, int aSequencia, int aTipoEvento) {
  const char* codigo = aTipoEvento == 0   ? "110111"
                       : aTipoEvento == 1 ? "110140"
                       : aTipoEvento == 2 ? "110112"
                                          : nullptr;
  if (!codigo) return {};
  return rtl::Format("ID%s%s%2.2d", {codigo, aChave, aSequencia});
}

}  // namespace vizNFCeUtils

namespace vizCTeUtils {
using namespace vizCTe;

namespace {
constexpr std::array<std::string_view, 8> kManuais{"", "", "", "", "", "3.00", "3.00a", "4.00"};
constexpr std::array<std::string_view, 6> kModos{"NORMAL", "FSDA", "SVCRS", "SVCSP", "EPEC", "NFF"};
constexpr const char* kModoMsg =
    "Modo de Operação informado: %s não é suportado. \rUtilize: NORMAL, FSDA, SVCRS, SVCSP ou EPEC";

struct Evento {
  std::string_view codigo;
  TEventoKind kind;
  std::string_view curto;
  std::string_view longo;
};
constexpr std::array<Evento, 8> kEventos{{
    {"110110", ekCCe, "cce", "CCe"},
    {"110160", ekMultiModal, "mult", "Multimodal"},
    {"110180", ekComprovanteEntrega, "cent", "ComprovanteEntrega"},
    {"110181", ekCancelamentoComprovanteEntrega, "cancent", "CancelamentoComprovanteEntrega"},
    {"110190", ekInsucessoEntrega, "inent", "InsucessoEntrega"},
    {"110191", ekCancelamentoInsucessoEntrega, "caninent", "CancelamentoInsucessoEntrega"},
    {"610110", ekDesacordo, "desa", "Desacordo"},
    {"610111", ekCancelamentoDesacordo, "candesa", "CancelamentoDesacordo"},
}};

const Evento* FindEvento(std::string_view codigo) {
  for (const auto& e : kEventos)
    if (e.codigo == codigo) return &e;
  return nullptr;
}
}  // namespace

std::string TvizCTEUtilsVersoes::VersaoManualToStr(TVersaoManualCTe aValue) { return NameOf(kManuais, aValue); }

TVersaoManualCTe TvizCTEUtilsVersoes::StrToVersaoManual(const std::string& aValue, const std::string& aPathLog) {
  if (!aValue.empty()) {
    int i = OrdinalOf(kManuais, aValue, false);
    if (i >= 0) return static_cast<TVersaoManualCTe>(i);
  }
  throw EvizCTeVersaoManualException::CreateFmt(
      "Versão do Manual informada: %s não é suportada. \rUtilize: 3.00 ou 3.00a ou 4.00", {aValue}, aPathLog);
}

std::string TvizCTEUtilsVersoes::GetVersaoManualXML(TVersaoManualCTe aValue) {
  switch (aValue) {
    case vm300:
    case vm300a: return "3.00";
    case vm400: return "4.00";
    default: return {};
  }
}

std::string TvizCTEUtilsVersoes::ModoOperacaoToStr(TModoOperacao aValue) {
  auto s = NameOf(kModos, aValue);
  if (s.empty()) throw EvizCTeModoOperacaoException::CreateFmt(kModoMsg, {""});
  return s;
}

TModoOperacao TvizCTEUtilsVersoes::StrToModoOperacao(const std::string& aValue) {
  int i = OrdinalOf(kModos, rtl::UpperCase(aValue), false);
  if (i < 0) throw EvizCTeModoOperacaoException::CreateFmt(kModoMsg, {aValue});
  return static_cast<TModoOperacao>(i);
}

TUseTLS TvizCTEUtilsVersoes::StrToUseTLS(const std::string& aValue, const std::string& aPathLog) {
  int i = UseTLSOrdinal(aValue);
  if (i < 0) throw EvizCTeModoOperacaoException::CreateFmt(kUseTLSMsg, {aValue}, aPathLog);
  return static_cast<TUseTLS>(i);
}

TEventoKind TvizCTEUtilsVersoes::TpEventoToKind(const std::string& aTpEvento) {
  const Evento* e = FindEvento(aTpEvento);
  return e ? e->kind : ekCCe;
}

std::string TvizCTEUtilsVersoes::TpEventoToStr(const std::string& aTpEvento, bool aDescricaoLonga) {
  const Evento* e = FindEvento(aTpEvento);
  if (!e) return {};
  return std::string(aDescricaoLonga ? e->longo : e->curto);
}

std::string TvizCTEUtilsVersoes::TipoEventoToStr(TEventoKind aValue) {
  switch (aValue) {
    case ekEPEC: return "epec";
    case ekCCe: return "cce";
    case ekMultiModal: return "mult";
    case ekComprovanteEntrega: return "cent";
    case ekCancelamentoComprovanteEntrega: return "canccent";
    case ekDesacordo: return "desa";
    case ekCancelamentoDesacordo: return "candesa";
    default: return {};
  }
}

}  // namespace vizCTeUtils

namespace vizMDFeUtils {
using namespace vizMDFe;

namespace {
constexpr std::array<std::string_view, 4> kManuais{"1.00", "3.00", "3.00a", "3.00b"};
constexpr std::array<std::string_view, 11> kOperacoes{"",
                                                      "ConsultarReciboMDFe",
                                                      "ConsultarMDFe",
                                                      "CancelamentoMDFe",
                                                      "EncerramentoMDFe",
                                                      "StatusDoServicoMDFe",
                                                      "InclusaoCondutorMDFe",
                                                      "",
                                                      "PagamentoOperacaoMDFe",
                                                      "ConfirmarServicoMDFe",
                                                      "AlteracaoPagamentoServicoMDFe"};
}  // namespace

std::string VersaoManualToStr(TVersaoManualMDFe aValue) { return NameOf(kManuais, aValue); }

TVersaoManualMDFe StrToVersaoManual(const std::string& aValue) {
  int i = OrdinalOf(kManuais, aValue, true);
  if (i < 0)
    throw EvizMDFeVersaoManualException::CreateFmt("Versão do Manual informada: %s não é suportada. \rUtilize: %s",
                                                   {aValue, "3.00b"});
  return static_cast<TVersaoManualMDFe>(i);
}

std::string ModoOperacaoToStr(TModoOperacaoMDFe aValue) { return aValue == moContingencia ? "CONTINGENCIA" : "NORMAL"; }

TModoOperacaoMDFe StrToModoOperacao(const std::string& aValue) {
  return rtl::SameText(aValue, "CONTINGENCIA") ? moContingencia : moNormal;
}

TUseTLS StrToUseTLS(const std::string& aValue) {
  int i = UseTLSOrdinal(aValue);
  if (i < 0) throw EvizException::CreateFmt(kUseTLSMsg, {aValue});
  return static_cast<TUseTLS>(i);
}

std::string OrientacaoToStr(int aValue) { return aValue == 1 ? "Retrato" : aValue == 2 ? "Paisagem" : std::string(); }

int StrToOrientacao(const std::string& aValue) { return rtl::UpperCase(aValue) == "PAISAGEM" ? 2 : 1; }

std::string TipoOperacaoMDFeToStr(TTipoOperacaoMDFe aValue) { return NameOf(kOperacoes, aValue); }

}  // namespace vizMDFeUtils
