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

TCertificadoKind TipoCertificadoDoTexto(const std::string& aTexto) {
  const std::string t = rtl::UpperCase(rtl::Trim(aTexto));
  if (t == "MEMORY") return ckMemory;
  if (t == "LOCALMACHINE") return ckLocalMachine;
  if (t == "ACTIVEDIRECTORY") return ckActiveDiretory;
  if (t == "SMARTCARD") return ckSmartCard;
  return ckFile;
}
}  // namespace

TvizNFCe::TvizNFCe() {
  CaracteresRemoverAcentos = "áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇºª";
}

TvizNFCe::~TvizNFCe() { LiberarBibliotecaEscPos(); }

// ---- properties
void TvizNFCe::SetVersaoManual(TVersaoManual aValue) {
  if (aValue > vm60)
    throw EvizNFCeVersaoManualException("Não foi possível completar o processo. A versão do manual não é válida.",
                                        FDiretorioLogErro);
  fVersaoManual = aValue;
}

void TvizNFCe::SetUF(const std::string& aValue) {
  const std::string uf = rtl::UpperCase(aValue);
  if (uf != "AN" && CodigoUF(uf).empty())
    throw EvizNFCeCheckParamsException::CreateFmt("a sigla da UF %s, é inválida.", {aValue}, DiretorioLogErro());
  FUF = uf;
}

std::string TvizNFCe::CodigoUFAtual() const { return FUF == "AN" ? "91" : (FUF.empty() ? "" : CodigoUF(FUF)); }

namespace {
const char* PastaVersao(TVersaoManual v) {
  static const char* kPastas[] = {"vm50/", "vm50a/", "vm50b/", "vm60/"};
  return kPastas[v];
}
std::string PastaComVersao(TVersaoManual aVersao, const std::string& aValor, const std::string& aPadrao) {
  return vizConfigStore::PastaSemVersao(aValor, aPadrao, ExpandPath, RemoverPastaVersaoManual) + PastaVersao(aVersao);
}
}  // namespace

std::string TvizNFCe::DiretorioTemplates() const {
  return PastaComVersao(fVersaoManual, FDiretorioTemplates, "Templates/");
}
std::string TvizNFCe::DiretorioEsquemas() const { return PastaComVersao(fVersaoManual, FDiretorioEsquemas, "Esquemas/"); }

std::string TvizNFCe::DiretorioLog() const {
  return ComBarra(ExpandPath(FDiretorioLog.empty() ? vizPaths::WorkDir() + "Log/" : FDiretorioLog));
}

std::string TvizNFCe::DiretorioLogErro() const { return vizConfigStore::PastaLogErro(FDiretorioLogErro, ExpandPath); }
void TvizNFCe::SetDiretorioLogErro(const std::string& aValue) {
  FDiretorioLogErro = vizConfigStore::DefinirPastaLogErro(aValue, ExpandPath);
}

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
  CriarPasta(p);
  return p;
}

std::string TvizNFCe::ArquivoServidoresHom() const {
  return vizConfigStore::ArquivoNoHost(FArquivoServidoresHom, ExpandPathFull);
}
std::string TvizNFCe::ArquivoServidoresProd() const {
  return vizConfigStore::ArquivoNoHost(FArquivoServidoresProd, ExpandPathFull);
}

rtl::TMemIniFile& TvizNFCe::ConfigINI() {
  if (!FConfigINI) FConfigINI = std::make_unique<rtl::TMemIniFile>(ObterArquivoConfiguracao(""));
  return *FConfigINI;
}

// ---- the store
// A name that is not there yet, and not in the host folder, stands for the host's default store.
std::string TvizNFCe::ObterArquivoConfiguracao(const std::string& aNome) const {
  return vizConfigStore::ResolverArquivoStore(aNome, {kArquivoConfig});
}

void TvizNFCe::LoadConfig(const std::string& aConfigFile) {
  FConfigINI = vizConfigStore::AbrirStore<EvizConfigINIException>(ObterArquivoConfiguracao(aConfigFile),
                                                                  DiretorioLogErro());
  CarregarConfiguracoes();
}

void TvizNFCe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  vizConfigStore::ComStoreDoChamador<EvizConfigINIException>(FConfigINI, aIniContent, "LoadConfig", DiretorioLogErro(),
                                                             [this] { CarregarConfiguracoes(); });
}

void TvizNFCe::SaveConfig(const std::string& aConfigFile) {
  if (!aConfigFile.empty()) FConfigINI = std::make_unique<rtl::TMemIniFile>(vizPaths::MapPath(aConfigFile));
  SalvarConfiguracoes();
  ConfigINI().UpdateFile();
}

void TvizNFCe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  vizConfigStore::ComStoreDoChamador<EvizConfigINIException>(FConfigINI, aIniContent, "SaveConfig", DiretorioLogErro(),
                                                             [this] { SalvarConfiguracoes(); });
}

vizGov::TvizGovUtils& TvizNFCe::ObterUtils() {
  if (!FUtils) FUtils = std::make_unique<vizGov::TvizGovUtils>();
  if (!ChaveCriptografia.empty()) FUtils->Configure("ChaveCriptografia", ChaveCriptografia);
  FUtils->SetSaveLogToFile(SalvarLogsEmDisco);
  return *FUtils;
}

std::string TvizNFCe::Proteger(const std::string& aValor) {
  return vizConfigStore::ProtegerSegredo(ObterUtils(), aValor);
}

std::string TvizNFCe::Desproteger(const std::string& aValor) {
  return vizConfigStore::DesprotegerSegredo(ObterUtils(), aValor);
}

// The store's keys in the order they are written, each with its place in the load order.
const std::vector<vizConfigStore::TChave<TvizNFCe>>& TvizNFCe::TabelaConfig() {
  using C = TvizNFCe;
  using vizConfigStore::TextoLogico;
  using vizConfigStore::TTipoChave;
  using namespace vizConfigStore::tipos;
  static const char* kTipo[] = {"MEMORY", "LOCALMACHINE", "FILE", "ACTIVEDIRECTORY", "SMARTCARD"};
  static const std::vector<vizConfigStore::TChave<C>> tabela = {
      {nullptr, "DiretorioLogErro", T, "", 1, [](C& c) { return c.FDiretorioLogErro; },
       [](C& c, const std::string& v) { c.SetDiretorioLogErro(v); }},
      {nullptr, "Repositorio", T, "", 0, [](C& c) { return vizConfigStore::RepositorioCertificado(c.TipoCertificado); },
       nullptr},
      {nullptr, "DiretorioLog", T, "Log", 2, [](C& c) { return c.FDiretorioLog; },
       [](C& c, const std::string& v) { c.SetDiretorioLog(v); }},
      {nullptr, "CNPJ", T, "", 3, [](C& c) { return c.CNPJ; }, [](C& c, const std::string& v) { c.CNPJ = v; }},
      {nullptr, "CaminhoCertificado", T, "", 4, [](C& c) { return c.CaminhoCertificado; },
       [](C& c, const std::string& v) { c.CaminhoCertificado = v; }},
      {nullptr, "SenhaCertificado", S, "", 5, [](C& c) { return c.SenhaCertificado; },
       [](C& c, const std::string& v) { c.SenhaCertificado = v; }},
      {nullptr, "NomeCertificado", T, "", 6,
       [](C& c) { return vizConfigStore::NomeCertificadoGravado(c.FNomeCertificado.Text()); },
       [](C& c, const std::string& v) { c.FNomeCertificado.SetText(v); }},
      {nullptr, "HashCertificado", T, "", 7, [](C& c) { return c.HashCertificado; },
       [](C& c, const std::string& v) { c.HashCertificado = v; }},
      {nullptr, "ArquivoCAConfiavel", T, "", 8, [](C& c) { return c.ArquivoCAConfiavel; },
       [](C& c, const std::string& v) { c.ArquivoCAConfiavel = v; }},
      // Written once configured: a store of an installation that never set them stays as it was.
      {nullptr, "ArquivoCACertificado", T, "", 9, [](C& c) { return c.ArquivoCACertificado; },
       [](C& c, const std::string& v) { c.ArquivoCACertificado = v; },
       [](C& c) { return !c.ArquivoCACertificado.empty(); }},
      {nullptr, "ArquivoListaRevogacao", T, "", 10, [](C& c) { return c.ArquivoListaRevogacao; },
       [](C& c, const std::string& v) { c.ArquivoListaRevogacao = v; },
       [](C& c) { return !c.ArquivoListaRevogacao.empty(); }},
      {nullptr, "ArquivoListaRevogacaoServidor", T, "", 10, [](C& c) { return c.ArquivoListaRevogacaoServidor; },
       [](C& c, const std::string& v) { c.ArquivoListaRevogacaoServidor = v; },
       [](C& c) { return !c.ArquivoListaRevogacaoServidor.empty(); }},
      {nullptr, "TipoCertificado", T, "", 11, [](C& c) { return std::string(kTipo[c.TipoCertificado]); },
       [](C& c, const std::string& v) { c.TipoCertificado = TipoCertificadoDoTexto(v); }},
      {nullptr, "PinCode", S, "", 12, [](C& c) { return c.PinCode; },
       [](C& c, const std::string& v) { c.PinCode = v; }},
      {nullptr, "DiretorioTemplates", T, "Templates", 13, [](C& c) { return c.FDiretorioTemplates; },
       [](C& c, const std::string& v) { c.SetDiretorioTemplates(v); }},
      {nullptr, "DiretorioEsquemas", T, "Esquemas", 14, [](C& c) { return c.FDiretorioEsquemas; },
       [](C& c, const std::string& v) { c.SetDiretorioEsquemas(v); }},
      {nullptr, "ArquivoServidoresHom", T, "nfceServidoresHom.ini", 15, [](C& c) { return c.FArquivoServidoresHom; },
       [](C& c, const std::string& v) { c.SetArquivoServidoresHom(v); }},
      {nullptr, "ArquivoServidoresProd", T, "nfceServidoresProd.ini", 16, [](C& c) { return c.FArquivoServidoresProd; },
       [](C& c, const std::string& v) { c.SetArquivoServidoresProd(v); }},
      {nullptr, "AtualizarArquivoServidores", B, "1", 17,
       [](C& c) { return TextoLogico(c.AtualizarArquivoServidores); },
       [](C& c, const std::string& v) { c.AtualizarArquivoServidores = v == "1"; }},
      {nullptr, "Ambiente", N, "2", 18, [](C& c) { return std::string(c.Ambiente == akProducao ? "1" : "2"); },
       [](C& c, const std::string& v) { c.Ambiente = Inteiro(v, 2) == 1 ? akProducao : akHomologacao; }},
      // The older key ValidarEsquema is read and written when the store has it.
      {nullptr, "ValidarEsquemaAntesEnvio", B, "0", 19, [](C& c) { return TextoLogico(c.ValidarEsquemaAntesEnvio); },
       [](C& c, const std::string& v) { c.ValidarEsquemaAntesEnvio = v == "1"; }, nullptr, "ValidarEsquema"},
      {nullptr, "IgnoreInvalidCertificates", B, "0", 20, [](C& c) { return TextoLogico(c.IgnoreInvalidCertificates); },
       [](C& c, const std::string& v) { c.IgnoreInvalidCertificates = v == "1"; }},
      {nullptr, "ConexaoSegura", B, "1", 21, [](C& c) { return TextoLogico(c.ConexaoSegura); },
       [](C& c, const std::string& v) { c.ConexaoSegura = v == "1"; }},
      {nullptr, "Proxy", T, "", 22, [](C& c) { return c.Proxy; }, [](C& c, const std::string& v) { c.Proxy = v; }},
      {nullptr, "Senha", S, "", 23, [](C& c) { return c.Senha; }, [](C& c, const std::string& v) { c.Senha = v; }},
      {nullptr, "Usuario", T, "", 24, [](C& c) { return c.Usuario; },
       [](C& c, const std::string& v) { c.Usuario = v; }},
      {nullptr, "TimeOut", N, "0", 25, [](C& c) { return std::to_string(c.TimeOut); },
       [](C& c, const std::string& v) { c.TimeOut = Inteiro(v, 0); }},
      {nullptr, "CaracteresRemoverAcentos", T, nullptr, 26, [](C& c) { return c.CaracteresRemoverAcentos; },
       [](C& c, const std::string& v) { c.CaracteresRemoverAcentos = v; }},
      {nullptr, "VersaoManual", T, nullptr, 27, [](C& c) { return VersaoManualToStr(c.fVersaoManual); },
       [](C& c, const std::string& v) { c.SetVersaoManual(StrToVersaoManual(v, c.DiretorioLogErro())); }},
      {nullptr, "UF", T, "SP", 28, [](C& c) { return c.FUF; }, [](C& c, const std::string& v) { c.SetUF(v); }},
      {nullptr, "MaxSizeLoteEnvio", N, "500", 29, [](C& c) { return std::to_string(c.MaxSizeLoteEnvio); },
       [](C& c, const std::string& v) { c.MaxSizeLoteEnvio = Inteiro(v, 0); }},
      {nullptr, "DiretorioXmlDestinatario", T, "XmlDestinatario/", 30, [](C& c) { return c.FDiretorioXmlDestinatario; },
       [](C& c, const std::string& v) { c.SetDiretorioXmlDestinatario(v); }},
      {nullptr, "DiretorioTemporario", T, "", 31, [](C& c) { return c.DiretorioTemporario(); },
       [](C& c, const std::string& v) { c.SetDiretorioTemporario(v); }},
      {nullptr, "SalvarLogsEmDisco", B, "1", 32, [](C& c) { return TextoLogico(c.SalvarLogsEmDisco); },
       [](C& c, const std::string& v) { c.SalvarLogsEmDisco = v == "1"; }},
      {nullptr, "IdCSRT", T, "", 33, [](C& c) { return c.IdCSRT; }, [](C& c, const std::string& v) { c.IdCSRT = v; }},
      {nullptr, "CSRT", P, "", 34, [](C& c) { return c.CSRT; }, [](C& c, const std::string& v) { c.CSRT = v; }},
      {nullptr, "HttpLibs", T, "", 35, [](C& c) { return c.HttpLibs; },
       [](C& c, const std::string& v) { c.HttpLibs = v; }},
      {nullptr, "UtilizarEscPOS", B, "0", 36, [](C& c) { return TextoLogico(c.UtilizarEscPOS); },
       [](C& c, const std::string& v) { c.UtilizarEscPOS = v == "1"; }},
      {nullptr, "AnexarDanfcePDF", B, "1", 37, [](C& c) { return TextoLogico(c.FEmailSettings.AnexarDanfcePDF); },
       [](C& c, const std::string& v) { c.FEmailSettings.AnexarDanfcePDF = v == "1"; }},
      {"INTEGRADOR", "Ativar", B, "0", 38, [](C& c) { return TextoLogico(c.FIntegrador.Ativar); },
       [](C& c, const std::string& v) { c.FIntegrador.Ativar = v == "1"; }},
      {"INTEGRADOR", "DiretorioEntrada", T, "C:\\Integrador\\Input", 39,
       [](C& c) { return c.FIntegrador.DiretorioEntrada(); },
       [](C& c, const std::string& v) { c.FIntegrador.SetDiretorioEntrada(v); }},
      {"INTEGRADOR", "DiretorioSaida", T, "C:\\Integrador\\Output", 40,
       [](C& c) { return c.FIntegrador.DiretorioSaida(); },
       [](C& c, const std::string& v) { c.FIntegrador.SetDiretorioSaida(v); }},
      {"INTEGRADOR", "TimeOut", N, "30", 41, [](C& c) { return std::to_string(c.FIntegrador.TimeOut); },
       [](C& c, const std::string& v) { c.FIntegrador.TimeOut = Inteiro(v, 0); }},
      {"INTEGRADOR", "NumeroSessao", N, "111111", 42, [](C& c) { return std::to_string(c.FIntegrador.NumeroSessao); },
       [](C& c, const std::string& v) { c.FIntegrador.NumeroSessao = Inteiro(v, 0); }},
      {"MAIL", nullptr, TTipoChave::Email, nullptr, 43, nullptr, nullptr},
      {"DANFCE", "FraseHomologacao", T, nullptr, 44, [](C& c) { return c.FDanfceSettings.FraseHomologacao; },
       [](C& c, const std::string& v) { c.FDanfceSettings.FraseHomologacao = v; }},
      {"DANFCE", "LogotipoEmitente", T, "", 45, [](C& c) { return c.FDanfceSettings.LogotipoEmitente; },
       [](C& c, const std::string& v) { c.FDanfceSettings.LogotipoEmitente = v; }},
      {"DANFCE", "FraseContingencia", T, nullptr, 46, [](C& c) { return c.FDanfceSettings.FraseContingencia; },
       [](C& c, const std::string& v) { c.FDanfceSettings.FraseContingencia = v; }},
      {"DANFCE", "LineDelimiter", T, nullptr, 47, [](C& c) { return c.FDanfceSettings.LineDelimiter; },
       [](C& c, const std::string& v) { c.FDanfceSettings.LineDelimiter = v; }},
      {"DANFCE", "QtdeCopias", N, "1", 48, [](C& c) { return std::to_string(c.FDanfceSettings.QtdeCopias); },
       [](C& c, const std::string& v) { c.FDanfceSettings.QtdeCopias = Inteiro(v, 0); }},
      {"DANFCE", "InfCplMaxCol", N, "68", 49, [](C& c) { return std::to_string(c.FDanfceSettings.InfCplMaxCol); },
       [](C& c, const std::string& v) { c.FDanfceSettings.InfCplMaxCol = Inteiro(v, 0); }},
      {"DANFCE", "InfCplMaxRow", N, "7", 50, [](C& c) { return std::to_string(c.FDanfceSettings.InfCplMaxRow); },
       [](C& c, const std::string& v) { c.FDanfceSettings.InfCplMaxRow = Inteiro(v, 0); }},
      {"DANFCE", "InfCplQuebrarLinhaAut", B, "0", 51,
       [](C& c) { return TextoLogico(c.FDanfceSettings.InfCplQuebrarLinhaAut); },
       [](C& c, const std::string& v) { c.FDanfceSettings.InfCplQuebrarLinhaAut = v == "1"; }},
      {"DANFCE", "ModeloDanfce", T, nullptr, 52, [](C& c) { return c.FDanfceSettings.ModeloDanfce; },
       [](C& c, const std::string& v) { c.FDanfceSettings.ModeloDanfce = v; }},
      {"DANFCE", "ModeloDanfceMensagemEletronica", T, nullptr, 53,
       [](C& c) { return c.FDanfceSettings.ModeloDanfceMensagemEletronica; },
       [](C& c, const std::string& v) { c.FDanfceSettings.ModeloDanfceMensagemEletronica = v; }},
      {"DANFCE", "FormatoDanfce", T, nullptr, 54,
       [](C& c) { return FormatoDanfceToStr(c.FDanfceSettings.FormatoDanfce); },
       [](C& c, const std::string& v) {
         c.FDanfceSettings.FormatoDanfce = StrToFormatoDanfce(rtl::UpperCase(v), c.DiretorioLogErro());
       }},
      {"DANFCE", "ExibirDetalhamento", B, nullptr, 55,
       [](C& c) { return TextoLogico(c.FDanfceSettings.ExibirDetalhamento); },
       [](C& c, const std::string& v) { c.FDanfceSettings.ExibirDetalhamento = v == "1"; }},
      {"DANFCE", "ExibirAcrescimoEDesconto", B, nullptr, 56,
       [](C& c) { return TextoLogico(c.FDanfceSettings.ExibirAcrescimoEDesconto); },
       [](C& c, const std::string& v) { c.FDanfceSettings.ExibirAcrescimoEDesconto = v == "1"; }},
      {"DANFCE", "TokenNFCe", P, nullptr, 57, [](C& c) { return c.FDanfceSettings.TokenNFCe; },
       [](C& c, const std::string& v) { c.FDanfceSettings.TokenNFCe = v; }},
      {"DANFCE", "IdTokenNFCe", P, nullptr, 58, [](C& c) { return c.FDanfceSettings.IdTokenNFCe; },
       [](C& c, const std::string& v) { c.FDanfceSettings.IdTokenNFCe = v; }},
      {"DANFCE", "ParamsAvancados", T, nullptr, 59, [](C& c) { return c.FDanfceSettings.ParamsAvancados; },
       [](C& c, const std::string& v) { c.FDanfceSettings.ParamsAvancados = v; }},
      {"DANFCE", "ImprimirFrete", B, nullptr, 60, [](C& c) { return TextoLogico(c.FDanfceSettings.ImprimirFrete); },
       [](C& c, const std::string& v) { c.FDanfceSettings.ImprimirFrete = v == "1"; }},
      {"DANFCE", "ImprimirFreteProduto", B, nullptr, 61,
       [](C& c) { return TextoLogico(c.FDanfceSettings.ImprimirFreteProduto); },
       [](C& c, const std::string& v) { c.FDanfceSettings.ImprimirFreteProduto = v == "1"; }},
      {"DANFCE", "ImprimirISSQNProduto", B, nullptr, 62,
       [](C& c) { return TextoLogico(c.FDanfceSettings.ImprimirISSQNProduto); },
       [](C& c, const std::string& v) { c.FDanfceSettings.ImprimirISSQNProduto = v == "1"; }},
      {"DANFCE", "ImprimecAut", B, nullptr, 63, [](C& c) { return TextoLogico(c.FDanfceSettings.ImprimecAut); },
       [](C& c, const std::string& v) { c.FDanfceSettings.ImprimecAut = v == "1"; }},
      {"DANFCE", "MensagemIcmsMonofasico", B, "0", 64,
       [](C& c) { return TextoLogico(c.FDanfceSettings.MensagemIcmsMonofasico); },
       [](C& c, const std::string& v) { c.FDanfceSettings.MensagemIcmsMonofasico = v == "1"; }},
      {"ESCPOS", "ModeloEscPos", N, nullptr, 65, [](C& c) { return std::to_string(c.FEscPosSettings.ModeloEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.ModeloEscPos = Inteiro(v, 0); }},
      {"ESCPOS", "PortaEscPos", T, nullptr, 66, [](C& c) { return c.FEscPosSettings.PortaEscPos; },
       [](C& c, const std::string& v) { c.FEscPosSettings.PortaEscPos = v; }},
      {"ESCPOS", "ColunasFonteNormalEscPos", N, nullptr, 67,
       [](C& c) { return std::to_string(c.FEscPosSettings.ColunasFonteNormalEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.ColunasFonteNormalEscPos = Inteiro(v, 0); }},
      {"ESCPOS", "EspacoEntreLinhasEscPos", N, nullptr, 68,
       [](C& c) { return std::to_string(c.FEscPosSettings.EspacoEntreLinhasEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.EspacoEntreLinhasEscPos = Inteiro(v, 0); }},
      {"ESCPOS", "LinhasEntreCuponsEscPos", N, nullptr, 69,
       [](C& c) { return std::to_string(c.FEscPosSettings.LinhasEntreCuponsEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.LinhasEntreCuponsEscPos = Inteiro(v, 0); }},
      {"ESCPOS", "CortaPapelEscPos", B, nullptr, 70,
       [](C& c) { return TextoLogico(c.FEscPosSettings.CortaPapelEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.CortaPapelEscPos = v == "1"; }},
      {"ESCPOS", "PaginaDeCodigoEscPos", N, nullptr, 71,
       [](C& c) { return std::to_string(c.FEscPosSettings.PaginaDeCodigoEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.PaginaDeCodigoEscPos = Inteiro(v, 0); }},
      {"ESCPOS", "QtdeCopiasEscPos", N, nullptr, 72,
       [](C& c) { return std::to_string(c.FEscPosSettings.QtdeCopiasEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.QtdeCopiasEscPos = Inteiro(v, 0); }},
      {"ESCPOS", "ImprimeNomeFantasiaEscPos", B, nullptr, 73,
       [](C& c) { return TextoLogico(c.FEscPosSettings.ImprimeNomeFantasiaEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.ImprimeNomeFantasiaEscPos = v == "1"; }},
      {"ESCPOS", "ImprimeDescAcrescItemEscPos", B, nullptr, 74,
       [](C& c) { return TextoLogico(c.FEscPosSettings.ImprimeDescAcrescItemEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.ImprimeDescAcrescItemEscPos = v == "1"; }},
      {"ESCPOS", "ResumidoEscPos", B, nullptr, 75, [](C& c) { return TextoLogico(c.FEscPosSettings.ResumidoEscPos); },
       [](C& c, const std::string& v) { c.FEscPosSettings.ResumidoEscPos = v == "1"; }},
      {"ESCPOS", "BibliotecaEscPos", T, nullptr, 76, [](C& c) { return c.BibliotecaEscPos; },
       [](C& c, const std::string& v) { c.BibliotecaEscPos = v; }},
  };
  return tabela;
}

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

void TvizNFCe::CarregarConfiguracoes() {
  vizConfigStore::CarregarStore<EvizNFCeConfigException>(*this, ConfigINI(), TabelaConfig(), RegrasConfig());
}

void TvizNFCe::SalvarConfiguracoes() {
  vizConfigStore::GravarStore<EvizNFCeConfigException>(*this, ConfigINI(), TabelaConfig(), RegrasConfig());
}

void TvizNFCe::CheckConfig() {
  const std::string log = DiretorioLogErro();
  using E = EvizNFCeCheckParamsException;
  // The NFC-e's issuer is a company: its CNPJ has 14 digits.
  vizConfigStore::ChecarComponente<E>({FUF, CNPJ, false, "O CNPJ não possui 14 digitos. %s", DiretorioLog(),
                                       ArquivoServidoresHom(), ArquivoServidoresProd(), Ambiente == akProducao},
                                      log);
  const std::string pastaDest = DiretorioXmlDestinatario();
  if (!vizPaths::vizDirectoryExists(pastaDest) && !CriarPasta(pastaDest))
    throw E::CreateFmt("O caminho configurado para salvar o XMLDestinatario é inválido. %s", {pastaDest}, log);
  if (MaxSizeLoteEnvio <= 0) throw E("O tamanho máximo para o lote está com valor menor que um.", log);
}

// ---- server lists
rtl::TMemIniFile& TvizNFCe::CarregarArquivoServidores(const std::string& aArquivo) {
  if (FAssinaturaAtual != 0) {
    const auto lida = FServidores.find(aArquivo);
    if (lida != FServidores.end() && lida->second.ini && lida->second.lidaNaAssinatura == FAssinaturaAtual)
      return *lida->second.ini;
  }
  if (!vizPaths::FileExists(aArquivo))
    throw EvizFileNotFoundException::CreateFmt("O arquivo de servidores informado não existe: %s", {aArquivo},
                                               DiretorioLogErro());
  // The file is read at every use, but parsed again only when its bytes changed.
  std::string conteudo = rtl::LoadFileBytes(aArquivo);
  TListaServidores& lista = FServidores[aArquivo];
  if (!lista.ini || lista.conteudo != conteudo) {
    lista.ini = std::make_unique<rtl::TMemIniFile>(aArquivo);
    lista.conteudo = std::move(conteudo);
  }
  lista.lidaNaAssinatura = FAssinaturaAtual;
  return *lista.ini;
}

rtl::TMemIniFile& TvizNFCe::ObterArquivoServidores() {
  return CarregarArquivoServidores(Ambiente == akProducao ? ArquivoServidoresProd() : ArquivoServidoresHom());
}

std::string TvizNFCe::ObterUrlServico(const std::string& aChave) {
  rtl::TMemIniFile& ini = ObterArquivoServidores();
  const std::string url = ini.ReadString(FUF, aChave, "");
  if (url.empty())
    throw EvizNFCeAddressException::CreateFmt("Servidor para %s não definido no arquivo: %s",
                                              {aChave, ini.FileName()}, DiretorioLogErro());
  return url;
}

std::string TvizNFCe::ObterValorServidor(const std::string& aChave, const std::string& aPadrao) {
  return ObterArquivoServidores().ReadString(FUF, aChave, aPadrao);
}

}  // namespace vizNFCe
