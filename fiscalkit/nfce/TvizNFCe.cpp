/*
 * Turns the component's properties into usable settings and moves them between memory and an INI
 * store, then answers address lookups from them. One table of keys drives both directions: the
 * LoadConfig and SaveConfig overloads settle which store FConfigINI holds, and
 * CarregarConfiguracoes or SalvarConfiguracoes runs the table over it. Folder and file properties
 * are resolved when read, not when set, so a change of manual version or host folder shows at the
 * next read. A service lookup goes from Ambiente to a server list file, through the parsed copies
 * in FServidores, to the section named by FUF, so both settings must be in place first.
 * ChaveCriptografia must be set before a load or save, because secrets are converted with the key
 * in force at that moment.
 */
#include "fiscalkit/nfce/TvizNFCe.h"

#include <filesystem>

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizConfigStore.h"
#include "fiscalkit/foundation/vizConfigTabela.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizStoreComponente.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace fs = std::filesystem;

namespace vizNFCe {

using namespace vizNFCeUtils;

namespace {
constexpr const char* kArquivoConfig = "nfceConfig.ini";

using vizConfigStore::ComBarra;
using vizConfigStore::CriarPasta;
using vizConfigStore::Inteiro;

// Case and surrounding blanks do not matter: " smartcard " gives ckSmartCard. Text that matches
// none of the four names, including "FILE" and empty text, falls through to ckFile, so a misspelt
// kind raises nothing here.
TCertificadoKind TipoCertificadoDoTexto(const std::string& aTexto) {
  const std::string t = rtl::UpperCase(rtl::Trim(aTexto));
  if (t == "MEMORY") return ckMemory;
  if (t == "LOCALMACHINE") return ckLocalMachine;
  if (t == "ACTIVEDIRECTORY") return ckActiveDiretory;
  if (t == "SMARTCARD") return ckSmartCard;
  return ckFile;
}
}  // namespace

// Gives the list a value before a store is loaded; the CaracteresRemoverAcentos key of the table
// can replace it later.
TvizNFCe::TvizNFCe() { CaracteresRemoverAcentos = "áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇºª"; }

// FBibliotecaEscPos is a raw handle that no member destructor would release, unlike the unique_ptr
// members, so it is given back here.
TvizNFCe::~TvizNFCe() { LiberarBibliotecaEscPos(); }

// ---- properties
void TvizNFCe::SetVersaoManual(TVersaoManual aValue) {
  // The test comes before the assignment, so a refused value leaves the previous version in force.
  // It also keeps PastaVersao from indexing past its last entry, which belongs to vm60; a newer
  // version needs both this limit and that array extended.
  if (aValue > vm60)
    throw EvizNFCeVersaoManualException("Não foi possível completar o processo. A versão do manual não é válida.",
                                        FDiretorioLogErro);
  fVersaoManual = aValue;
}

// The upper-cased text is what gets checked and stored, so "sp" becomes "SP" and matches the
// section name used in the server lists. "AN" is let through without a table lookup, since
// CodigoUFAtual supplies its code itself. On failure FUF keeps its old value and the message
// quotes the text as the caller typed it.
void TvizNFCe::SetUF(const std::string& aValue) {
  const std::string uf = rtl::UpperCase(aValue);
  if (uf != "AN" && CodigoUF(uf).empty())
    throw EvizNFCeCheckParamsException::CreateFmt("a sigla da UF %s, é inválida.", {aValue}, DiretorioLogErro());
  FUF = uf;
}

// "AN" is answered with the fixed "91" and an unset state with "", both without asking the state
// table; SetUF has already made sure that any other value has a code there.
std::string TvizNFCe::CodigoUFAtual() const { return FUF == "AN" ? "91" : (FUF.empty() ? "" : CodigoUF(FUF)); }

namespace {
// Indexed by the enum's numeric value, so the entries must stay in the order of TVersaoManual.
const char* PastaVersao(TVersaoManual v) {
  static const char* kPastas[] = {"vm50/", "vm50a/", "vm50b/", "vm60/"};
  return kPastas[v];
}
// The setting is first reduced to a folder without a version part, then the current version's part
// is added. This way a configured path that already ends in a version folder does not get a second
// one, and a later SetVersaoManual redirects the folder: under vm50a the result ends in "vm50a/",
// after a change to vm60 in "vm60/".
std::string PastaComVersao(TVersaoManual aVersao, const std::string& aValor, const std::string& aPadrao) {
  return vizConfigStore::PastaSemVersao(aValor, aPadrao, ExpandPath, RemoverPastaVersaoManual) + PastaVersao(aVersao);
}
}  // namespace

std::string TvizNFCe::DiretorioTemplates() const {
  return PastaComVersao(fVersaoManual, FDiretorioTemplates, "Templates/");
}
std::string TvizNFCe::DiretorioEsquemas() const {
  return PastaComVersao(fVersaoManual, FDiretorioEsquemas, "Esquemas/");
}

// An empty setting stands for "Log/" under the work folder. This getter resolves the path but does
// not create the folder, unlike DiretorioTemporario and DiretorioXmlDestinatario.
std::string TvizNFCe::DiretorioLog() const {
  return ComBarra(ExpandPath(FDiretorioLog.empty() ? vizPaths::WorkDir() + "Log/" : FDiretorioLog));
}

std::string TvizNFCe::DiretorioLogErro() const { return vizConfigStore::PastaLogErro(FDiretorioLogErro, ExpandPath); }
// Unlike the neighbouring setters, this one keeps what DefinirPastaLogErro makes of the text, not
// the text itself.
void TvizNFCe::SetDiretorioLogErro(const std::string& aValue) {
  FDiretorioLogErro = vizConfigStore::DefinirPastaLogErro(aValue, ExpandPath);
}

// Reading this property has side effects: the folder is created when missing, and an empty setting
// makes ObterUtils build the utility object, which is why the const_cast is needed. The table
// saves this resolved path instead of the raw field, so a save made with an empty setting hands
// the store an actual folder.
std::string TvizNFCe::DiretorioTemporario() const {
  std::string p = fDirTemp;
  if (p.empty()) p = const_cast<TvizNFCe*>(this)->ObterUtils().GetSpecialDirectories(1);
  p = ComBarra(ExpandPath(p));
  CriarPasta(p);
  return p;
}

std::string TvizNFCe::DiretorioXmlDestinatario() const {
  const std::string p =
      ComBarra(ExpandPath(FDiretorioXmlDestinatario.empty() ? "XmlDestinatario/" : FDiretorioXmlDestinatario));
  // The result is not looked at here; CheckConfig tests the folder afterwards and raises if it
  // still cannot be made.
  CriarPasta(p);
  return p;
}

// The resolved path matters beyond opening the file: it is also the key under which
// CarregarArquivoServidores keeps the parsed list.
std::string TvizNFCe::ArquivoServidoresHom() const {
  return vizConfigStore::ArquivoNoHost(FArquivoServidoresHom, ExpandPathFull);
}
std::string TvizNFCe::ArquivoServidoresProd() const {
  return vizConfigStore::ArquivoNoHost(FArquivoServidoresProd, ExpandPathFull);
}

// Opens the default store only when no LoadConfig or SaveConfig has set one. The reference is good
// until FConfigINI is replaced, so fetch it again after a load or a save to a named file.
rtl::TMemIniFile& TvizNFCe::ConfigINI() {
  if (!FConfigINI) FConfigINI = std::make_unique<rtl::TMemIniFile>(ObterArquivoConfiguracao(""));
  return *FConfigINI;
}

// ---- the store
// A name that is not there yet, and not in the host folder, stands for the host's default store.
std::string TvizNFCe::ObterArquivoConfiguracao(const std::string& aNome) const {
  return vizConfigStore::ResolverArquivoStore(aNome, {kArquivoConfig});
}

// The new store is assigned only after AbrirStore returns, so an exception while opening leaves
// the previous one in place. The error folder passed along is the one configured before this load,
// as the store's own value has not been read yet.
void TvizNFCe::LoadConfig(const std::string& aConfigFile) {
  FConfigINI =
      vizConfigStore::AbrirStore<EvizConfigINIException>(ObterArquivoConfiguracao(aConfigFile), DiretorioLogErro());
  CarregarConfiguracoes();
}

// FConfigINI is handed over together with the caller's store because the callback takes no store
// argument: CarregarConfiguracoes reaches it through ConfigINI(), which returns whatever
// FConfigINI holds.
void TvizNFCe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  vizConfigStore::ComStoreDoChamador<EvizConfigINIException>(FConfigINI, aIniContent, "LoadConfig", DiretorioLogErro(),
                                                             [this] { CarregarConfiguracoes(); });
}

// An empty name writes to the store already in use, or to the default one if there is none. A
// given name is mapped directly, without the fallback of ObterArquivoConfiguracao, so a file that
// does not exist yet can be named. That file then stays the component's current store.
void TvizNFCe::SaveConfig(const std::string& aConfigFile) {
  if (!aConfigFile.empty()) FConfigINI = std::make_unique<rtl::TMemIniFile>(vizPaths::MapPath(aConfigFile));
  SalvarConfiguracoes();
  // The values written by SalvarConfiguracoes sit in memory until this call puts them in the file,
  // so it has to come last.
  ConfigINI().UpdateFile();
}

// Works like the LoadConfig overload for a caller's store. This method makes no UpdateFile call of
// its own, in contrast to saving by file name.
void TvizNFCe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  vizConfigStore::ComStoreDoChamador<EvizConfigINIException>(FConfigINI, aIniContent, "SaveConfig", DiretorioLogErro(),
                                                             [this] { SalvarConfiguracoes(); });
}

// The object is created once, but the settings are pushed again at each call, so a new
// ChaveCriptografia or SalvarLogsEmDisco counts from the next use without rebuilding it. An empty
// key is not pushed.
vizGov::TvizGovUtils& TvizNFCe::ObterUtils() {
  if (!FUtils) FUtils = std::make_unique<vizGov::TvizGovUtils>();
  if (!ChaveCriptografia.empty()) FUtils->Configure("ChaveCriptografia", ChaveCriptografia);
  FUtils->SetSaveLogToFile(SalvarLogsEmDisco);
  return *FUtils;
}

// Goes through ObterUtils for each value, so the current key is applied first. RegrasConfig hands
// this method and Desproteger to the store code, one for each direction.
std::string TvizNFCe::Proteger(const std::string& aValor) {
  return vizConfigStore::ProtegerSegredo(ObterUtils(), aValor);
}

std::string TvizNFCe::Desproteger(const std::string& aValor) {
  return vizConfigStore::DesprotegerSegredo(ObterUtils(), aValor);
}

// The store's keys in the order they are written, each with its place in the load order.
const std::vector<vizConfigStore::TChave<TvizNFCe>>& TvizNFCe::TabelaConfig() {
  using C = TvizNFCe;
  using vizConfigStore::Membro;
  using vizConfigStore::Preenchido;
  using vizConfigStore::TextoLogico;
  using vizConfigStore::TTipoChave;
  using namespace vizConfigStore::tipos;
  using Danfce = vizSettings::TDanfceSettings;
  using EscPos = vizSettings::TEscPosSettings;
  using Integrador = vizSettings::TvizIntegrador;
  using Email = vizNFCeUtils::TvizEmailSettings;
  // Indexed by TipoCertificado, so the order must follow the enum. Each text must also be
  // understood by TipoCertificadoDoTexto, or a saved kind would load as ckFile.
  static const char* kTipo[] = {"MEMORY", "LOCALMACHINE", "FILE", "ACTIVEDIRECTORY", "SMARTCARD"};
  // The number in each row is its load position. DiretorioLogErro has 1, so a later row that
  // fails, such as VersaoManual at 27, reports to the configured error folder. Rows with
  // hand-written setters pass through the property's setter, so an unknown UF in a store raises as
  // it would in code. Folder rows read the raw field, which keeps relative paths relative, except
  // DiretorioTemporario. Repositorio has no setter because it is derived from TipoCertificado. For
  // Ambiente, 1 means production and another number, such as 3, means homologation.
  static const std::vector<vizConfigStore::TChave<C>> tabela = {
      {nullptr, "DiretorioLogErro", T, "", 1, [](C& c) { return c.FDiretorioLogErro; },
       [](C& c, const std::string& v) { c.SetDiretorioLogErro(v); }},
      {nullptr, "Repositorio", T, "", 0, [](C& c) { return vizConfigStore::RepositorioCertificado(c.TipoCertificado); },
       nullptr},
      {nullptr, "DiretorioLog", T, "Log", 2, [](C& c) { return c.FDiretorioLog; },
       [](C& c, const std::string& v) { c.SetDiretorioLog(v); }},
      Membro<C, &C::CNPJ>(nullptr, "CNPJ", T, "", 3),
      Membro<C, &C::CaminhoCertificado>(nullptr, "CaminhoCertificado", T, "", 4),
      Membro<C, &C::SenhaCertificado>(nullptr, "SenhaCertificado", S, "", 5),
      {nullptr, "NomeCertificado", T, "", 6,
       [](C& c) { return vizConfigStore::NomeCertificadoGravado(c.FNomeCertificado.Text()); },
       [](C& c, const std::string& v) { c.FNomeCertificado.SetText(v); }},
      Membro<C, &C::HashCertificado>(nullptr, "HashCertificado", T, "", 7),
      Membro<C, &C::ArquivoCAConfiavel>(nullptr, "ArquivoCAConfiavel", T, "", 8),
      vizConfigStore::ChaveArquivoCACertificado<C>(nullptr, 9),
      vizConfigStore::ChaveArquivoListaRevogacao<C>(nullptr, 10),
      vizConfigStore::ChaveArquivoListaRevogacaoServidor<C>(nullptr, 10),
      {nullptr, "TipoCertificado", T, "", 11, [](C& c) { return std::string(kTipo[c.TipoCertificado]); },
       [](C& c, const std::string& v) { c.TipoCertificado = TipoCertificadoDoTexto(v); }},
      Membro<C, &C::PinCode>(nullptr, "PinCode", S, "", 12),
      {nullptr, "DiretorioTemplates", T, "Templates", 13, [](C& c) { return c.FDiretorioTemplates; },
       [](C& c, const std::string& v) { c.SetDiretorioTemplates(v); }},
      {nullptr, "DiretorioEsquemas", T, "Esquemas", 14, [](C& c) { return c.FDiretorioEsquemas; },
       [](C& c, const std::string& v) { c.SetDiretorioEsquemas(v); }},
      {nullptr, "ArquivoServidoresHom", T, "nfceServidoresHom.ini", 15, [](C& c) { return c.FArquivoServidoresHom; },
       [](C& c, const std::string& v) { c.SetArquivoServidoresHom(v); }},
      {nullptr, "ArquivoServidoresProd", T, "nfceServidoresProd.ini", 16, [](C& c) { return c.FArquivoServidoresProd; },
       [](C& c, const std::string& v) { c.SetArquivoServidoresProd(v); }},
      Membro<C, &C::AtualizarArquivoServidores>(nullptr, "AtualizarArquivoServidores", B, "1", 17),
      {nullptr, "Ambiente", N, "2", 18, [](C& c) { return std::string(c.Ambiente == akProducao ? "1" : "2"); },
       [](C& c, const std::string& v) { c.Ambiente = Inteiro(v, 2) == 1 ? akProducao : akHomologacao; }},
      // The older key ValidarEsquema is read and written when the store has it.
      Membro<C, &C::ValidarEsquemaAntesEnvio>(nullptr, "ValidarEsquemaAntesEnvio", B, "0", 19, nullptr,
                                              "ValidarEsquema"),
      Membro<C, &C::IgnoreInvalidCertificates>(nullptr, "IgnoreInvalidCertificates", B, "0", 20),
      Membro<C, &C::ConexaoSegura>(nullptr, "ConexaoSegura", B, "1", 21),
      Membro<C, &C::Proxy>(nullptr, "Proxy", T, "", 22),
      Membro<C, &C::Senha>(nullptr, "Senha", S, "", 23),
      Membro<C, &C::Usuario>(nullptr, "Usuario", T, "", 24),
      Membro<C, &C::TimeOut>(nullptr, "TimeOut", N, "0", 25),
      Membro<C, &C::CaracteresRemoverAcentos>(nullptr, "CaracteresRemoverAcentos", T, nullptr, 26),
      {nullptr, "VersaoManual", T, nullptr, 27, [](C& c) { return VersaoManualToStr(c.fVersaoManual); },
       [](C& c, const std::string& v) { c.SetVersaoManual(StrToVersaoManual(v, c.DiretorioLogErro())); }},
      {nullptr, "UF", T, "SP", 28, [](C& c) { return c.FUF; }, [](C& c, const std::string& v) { c.SetUF(v); }},
      Membro<C, &C::MaxSizeLoteEnvio>(nullptr, "MaxSizeLoteEnvio", N, "500", 29),
      {nullptr, "DiretorioXmlDestinatario", T, "XmlDestinatario/", 30, [](C& c) { return c.FDiretorioXmlDestinatario; },
       [](C& c, const std::string& v) { c.SetDiretorioXmlDestinatario(v); }},
      {nullptr, "DiretorioTemporario", T, "", 31, [](C& c) { return c.DiretorioTemporario(); },
       [](C& c, const std::string& v) { c.SetDiretorioTemporario(v); }},
      Membro<C, &C::SalvarLogsEmDisco>(nullptr, "SalvarLogsEmDisco", B, "1", 32),
      Membro<C, &C::IdCSRT>(nullptr, "IdCSRT", T, "", 33),
      Membro<C, &C::CSRT>(nullptr, "CSRT", P, "", 34),
      Membro<C, &C::HttpLibs>(nullptr, "HttpLibs", T, "", 35),
      Membro<C, &C::UtilizarEscPOS>(nullptr, "UtilizarEscPOS", B, "0", 36),
      Membro<C, &C::FEmailSettings, &Email::AnexarDanfcePDF>(nullptr, "AnexarDanfcePDF", B, "1", 37),
      Membro<C, &C::FIntegrador, &Integrador::Ativar>("INTEGRADOR", "Ativar", B, "0", 38),
      {"INTEGRADOR", "DiretorioEntrada", T, "C:\\Integrador\\Input", 39,
       [](C& c) { return c.FIntegrador.DiretorioEntrada(); },
       [](C& c, const std::string& v) { c.FIntegrador.SetDiretorioEntrada(v); }},
      {"INTEGRADOR", "DiretorioSaida", T, "C:\\Integrador\\Output", 40,
       [](C& c) { return c.FIntegrador.DiretorioSaida(); },
       [](C& c, const std::string& v) { c.FIntegrador.SetDiretorioSaida(v); }},
      Membro<C, &C::FIntegrador, &Integrador::TimeOut>("INTEGRADOR", "TimeOut", N, "30", 41),
      Membro<C, &C::FIntegrador, &Integrador::NumeroSessao>("INTEGRADOR", "NumeroSessao", N, "111111", 42),
      {"MAIL", nullptr, TTipoChave::Email, nullptr, 43, nullptr, nullptr},
      Membro<C, &C::FDanfceSettings, &Danfce::FraseHomologacao>("DANFCE", "FraseHomologacao", T, nullptr, 44),
      Membro<C, &C::FDanfceSettings, &Danfce::LogotipoEmitente>("DANFCE", "LogotipoEmitente", T, "", 45),
      Membro<C, &C::FDanfceSettings, &Danfce::FraseContingencia>("DANFCE", "FraseContingencia", T, nullptr, 46),
      Membro<C, &C::FDanfceSettings, &Danfce::LineDelimiter>("DANFCE", "LineDelimiter", T, nullptr, 47),
      Membro<C, &C::FDanfceSettings, &Danfce::QtdeCopias>("DANFCE", "QtdeCopias", N, "1", 48),
      Membro<C, &C::FDanfceSettings, &Danfce::InfCplMaxCol>("DANFCE", "InfCplMaxCol", N, "68", 49),
      Membro<C, &C::FDanfceSettings, &Danfce::InfCplMaxRow>("DANFCE", "InfCplMaxRow", N, "7", 50),
      Membro<C, &C::FDanfceSettings, &Danfce::InfCplQuebrarLinhaAut>("DANFCE", "InfCplQuebrarLinhaAut", B, "0", 51),
      Membro<C, &C::FDanfceSettings, &Danfce::ModeloDanfce>("DANFCE", "ModeloDanfce", T, nullptr, 52),
      Membro<C, &C::FDanfceSettings, &Danfce::ModeloDanfceMensagemEletronica>(
          "DANFCE", "ModeloDanfceMensagemEletronica", T, nullptr, 53),
      {"DANFCE", "FormatoDanfce", T, nullptr, 54,
       [](C& c) { return FormatoDanfceToStr(c.FDanfceSettings.FormatoDanfce); },
       [](C& c, const std::string& v) {
         // Upper-casing first lets a store edited by hand hold the format in lower case.
         c.FDanfceSettings.FormatoDanfce = StrToFormatoDanfce(rtl::UpperCase(v), c.DiretorioLogErro());
       }},
      Membro<C, &C::FDanfceSettings, &Danfce::ExibirDetalhamento>("DANFCE", "ExibirDetalhamento", B, nullptr, 55),
      Membro<C, &C::FDanfceSettings, &Danfce::ExibirAcrescimoEDesconto>("DANFCE", "ExibirAcrescimoEDesconto", B,
                                                                        nullptr, 56),
      Membro<C, &C::FDanfceSettings, &Danfce::TokenNFCe>("DANFCE", "TokenNFCe", P, nullptr, 57),
      Membro<C, &C::FDanfceSettings, &Danfce::IdTokenNFCe>("DANFCE", "IdTokenNFCe", P, nullptr, 58),
      Membro<C, &C::FDanfceSettings, &Danfce::ParamsAvancados>("DANFCE", "ParamsAvancados", T, nullptr, 59),
      Membro<C, &C::FDanfceSettings, &Danfce::ImprimirFrete>("DANFCE", "ImprimirFrete", B, nullptr, 60),
      Membro<C, &C::FDanfceSettings, &Danfce::ImprimirFreteProduto>("DANFCE", "ImprimirFreteProduto", B, nullptr, 61),
      Membro<C, &C::FDanfceSettings, &Danfce::ImprimirISSQNProduto>("DANFCE", "ImprimirISSQNProduto", B, nullptr, 62),
      Membro<C, &C::FDanfceSettings, &Danfce::ImprimecAut>("DANFCE", "ImprimecAut", B, nullptr, 63),
      Membro<C, &C::FDanfceSettings, &Danfce::MensagemIcmsMonofasico>("DANFCE", "MensagemIcmsMonofasico", B, "0", 64),
      Membro<C, &C::FEscPosSettings, &EscPos::ModeloEscPos>("ESCPOS", "ModeloEscPos", N, nullptr, 65),
      Membro<C, &C::FEscPosSettings, &EscPos::PortaEscPos>("ESCPOS", "PortaEscPos", T, nullptr, 66),
      Membro<C, &C::FEscPosSettings, &EscPos::ColunasFonteNormalEscPos>("ESCPOS", "ColunasFonteNormalEscPos", N,
                                                                        nullptr, 67),
      Membro<C, &C::FEscPosSettings, &EscPos::EspacoEntreLinhasEscPos>("ESCPOS", "EspacoEntreLinhasEscPos", N, nullptr,
                                                                       68),
      Membro<C, &C::FEscPosSettings, &EscPos::LinhasEntreCuponsEscPos>("ESCPOS", "LinhasEntreCuponsEscPos", N, nullptr,
                                                                       69),
      Membro<C, &C::FEscPosSettings, &EscPos::CortaPapelEscPos>("ESCPOS", "CortaPapelEscPos", B, nullptr, 70),
      Membro<C, &C::FEscPosSettings, &EscPos::PaginaDeCodigoEscPos>("ESCPOS", "PaginaDeCodigoEscPos", N, nullptr, 71),
      Membro<C, &C::FEscPosSettings, &EscPos::QtdeCopiasEscPos>("ESCPOS", "QtdeCopiasEscPos", N, nullptr, 72),
      Membro<C, &C::FEscPosSettings, &EscPos::ImprimeNomeFantasiaEscPos>("ESCPOS", "ImprimeNomeFantasiaEscPos", B,
                                                                         nullptr, 73),
      Membro<C, &C::FEscPosSettings, &EscPos::ImprimeDescAcrescItemEscPos>("ESCPOS", "ImprimeDescAcrescItemEscPos", B,
                                                                           nullptr, 74),
      Membro<C, &C::FEscPosSettings, &EscPos::ResumidoEscPos>("ESCPOS", "ResumidoEscPos", B, nullptr, 75),
      Membro<C, &C::BibliotecaEscPos>("ESCPOS", "BibliotecaEscPos", T, nullptr, 76),
  };
  // The table is built once and shared by all components, which works because its functions
  // receive the component as an argument and capture nothing. Loading and saving use the same
  // rows, so a new key is added in one place, with a load position after any setting its setter
  // depends on.
  return tabela;
}

// The functions take the component as a parameter instead of capturing this, so the returned rules
// hold no pointer to it. The rules are built anew for each load or save, so a change to SectionINI
// counts from the next one.
vizConfigStore::TRegrasConfig<TvizNFCe> TvizNFCe::RegrasConfig() const {
  using C = TvizNFCe;
  vizConfigStore::TRegrasConfig<C> regras{
      SectionINI,
      false,
      [](C& c, const std::string& v) { return c.Proteger(v); },
      [](C& c, const std::string& v) { return c.Desproteger(v); },
      [](C& c) -> vizSettings::TvizEmailSettingsBase& { return c.FEmailSettings; },
      [](C& c, const std::string& v) { return StrToUseTLS(rtl::UpperCase(v), c.DiretorioLogErro()); }};
  regras.emailServidorAntigo = true;
  return regras;
}

// Works on whatever ConfigINI() returns, so the LoadConfig overloads must have put the right store
// in place before calling it.
void TvizNFCe::CarregarConfiguracoes() {
  vizConfigStore::CarregarStore<EvizNFCeConfigException>(*this, ConfigINI(), TabelaConfig(), RegrasConfig());
}

// Fills the store without flushing it; SaveConfig by file name does that afterwards.
void TvizNFCe::SalvarConfiguracoes() {
  vizConfigStore::GravarStore<EvizNFCeConfigException>(*this, ConfigINI(), TabelaConfig(), RegrasConfig());
}

// Stops at the first failure, in this order: state, CNPJ and server lists through the shared
// check, then the recipient folder, then the lot size. Both list paths are passed along with a
// flag telling which environment is active.
void TvizNFCe::CheckConfig() {
  const std::string log = DiretorioLogErro();
  using E = EvizNFCeCheckParamsException;
  // The NFC-e's issuer is a company: its CNPJ has 14 digits.
  vizConfigStore::ChecarComponente<E>({FUF, CNPJ, false, "O CNPJ não possui 14 digitos. %s", DiretorioLog(),
                                       ArquivoServidoresHom(), ArquivoServidoresProd(), Ambiente == akProducao},
                                      log);
  const std::string pastaDest = DiretorioXmlDestinatario();
  // The getter above has already tried to create the folder. If it is still absent, one more
  // attempt decides, and its result is tested this time.
  if (!vizPaths::vizDirectoryExists(pastaDest) && !CriarPasta(pastaDest))
    throw E::CreateFmt("O caminho configurado para salvar o XMLDestinatario é inválido. %s", {pastaDest}, log);
  // Zero is refused as well as negative values; 1 is the smallest limit accepted.
  if (MaxSizeLoteEnvio <= 0) throw E("O tamanho máximo para o lote está com valor menor que um.", log);
}

// ---- server lists
rtl::TMemIniFile& TvizNFCe::CarregarArquivoServidores(const std::string& aArquivo) {
  // Within one signing call a list already read is returned without touching the disk, so the
  // notes signed together see the same addresses even if the file is edited meanwhile. With call
  // number 7, the first lookup reads the file and marks the entry 7, the second returns here, and
  // call 8 reads again. Zero means no signing is under way, and then the shortcut is skipped.
  if (FAssinaturaAtual != 0) {
    const auto lida = FServidores.find(aArquivo);
    if (lida != FServidores.end() && lida->second.ini && lida->second.lidaNaAssinatura == FAssinaturaAtual)
      return *lida->second.ini;
  }
  // Tested before FServidores is indexed, because indexing would add an empty entry for a path
  // that has no file.
  if (!vizPaths::FileExists(aArquivo))
    throw EvizFileNotFoundException::CreateFmt("O arquivo de servidores informado não existe: %s", {aArquivo},
                                               DiretorioLogErro());
  // The file is read at every use, but parsed again only when its bytes changed.
  std::string conteudo = rtl::LoadFileBytes(aArquivo);
  // Adds an entry with a null ini for a path seen for the first time, which forces the parse
  // below. Entries are kept per path, so switching between environments does not discard the other
  // list.
  TListaServidores& lista = FServidores[aArquivo];
  // Replacing ini destroys the old object, so a reference from an earlier lookup of the same file
  // must not be kept across this call. The bytes are stored after the parse: if parsing raises,
  // the old text remains, the comparison differs again and the next lookup retries.
  if (!lista.ini || lista.conteudo != conteudo) {
    lista.ini = std::make_unique<rtl::TMemIniFile>(aArquivo);
    lista.conteudo = std::move(conteudo);
  }
  // Marks the entry as read in the current signing call. Outside one this writes 0, which the
  // shortcut above does not accept as a match.
  lista.lidaNaAssinatura = FAssinaturaAtual;
  return *lista.ini;
}

// Ambiente is looked at on each call, so changing it takes effect at the next lookup. Any value
// other than akProducao selects the homologation list.
rtl::TMemIniFile& TvizNFCe::ObterArquivoServidores() {
  return CarregarArquivoServidores(Ambiente == akProducao ? ArquivoServidoresProd() : ArquivoServidoresHom());
}

// With UF "SP" the address is the value of aChave in section [SP] of the active list. A missing
// section, a missing key and an empty value all read as "" and raise the same exception, which
// names the key and the file.
std::string TvizNFCe::ObterUrlServico(const std::string& aChave) {
  rtl::TMemIniFile& ini = ObterArquivoServidores();
  const std::string url = ini.ReadString(FUF, aChave, "");
  if (url.empty())
    throw EvizNFCeAddressException::CreateFmt("Servidor para %s não definido no arquivo: %s", {aChave, ini.FileName()},
                                              DiretorioLogErro());
  return url;
}

// The lenient counterpart of ObterUrlServico: an absent key gives aPadrao. A missing server list
// file still raises, because the list is loaded the same way.
std::string TvizNFCe::ObterValorServidor(const std::string& aChave, const std::string& aPadrao) {
  return ObterArquivoServidores().ReadString(FUF, aChave, aPadrao);
}

}  // namespace vizNFCe
