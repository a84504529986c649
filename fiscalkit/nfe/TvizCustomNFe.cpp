#include <filesystem>

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizConfigStore.h"
#include "fiscalkit/foundation/vizConfigTabela.h"
#include "fiscalkit/foundation/vizGovComponente.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizNFeTemplates.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizStoreComponente.h"
#include "fiscalkit/nfe/EmailKit.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace fs = std::filesystem;

namespace vizNFe {

using namespace vizNFeUtils;

namespace {
const char* kEstados[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                          "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

using vizConfigStore::ComBarra;
using vizConfigStore::CriarPasta;
using vizConfigStore::Inteiro;
}  // namespace

TvizCustomNFe::TvizCustomNFe() : FDanfeSettings(std::make_unique<vizSettings::TDanfeSettings>()) {
  CaracteresRemoverAcentos = "áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇºª";
}

TvizCustomNFe::~TvizCustomNFe() = default;

// ---- properties
void TvizCustomNFe::SetVersaoManual(TVersaoManual aValue) {
  fVersaoManual = aValue;
  if (FGov) SelecionarServico();
}

void TvizCustomNFe::SetUF(const std::string& aValue) {
  const std::string uf = rtl::UpperCase(aValue);
  if (uf != "AN" && CodigoUF(uf).empty())
    throw EvizCheckParams::CreateFmt("a sigla da UF %s, é inválida.", {aValue}, DiretorioLogErro());
  FUF = uf;
}

void TvizCustomNFe::GetDiretorioVersaoManual(std::string& aPath) const {
  static const char* kPastas[] = {"vm30/", "vm30/", "vm40/", "vm50/", "vm50a/", "vm60/"};
  if (fVersaoManual > vm60)
    throw EvizNFeVersaoManualException("Não foi possível completar o processo. A versão do manual não é válida.",
                                       FDiretorioLogErro);
  RemoverPastaVersaoManual(aPath);
  aPath = ComBarra(aPath) + kPastas[fVersaoManual];
}

namespace {
std::string PastaComVersao(const TvizCustomNFe& c, const std::string& aValor, const std::string& aPadrao) {
  std::string p = vizConfigStore::PastaSemVersao(aValor, aPadrao, ExpandPath, RemoverPastaVersaoManual);
  c.GetDiretorioVersaoManual(p);
  return p;
}
}  // namespace

TvizCustomNFe::TOperacaoPastas::TOperacaoPastas(const TvizCustomNFe& aComponente) : fComponente(aComponente) {
  ++fComponente.fOperacoesAbertas;
}
TvizCustomNFe::TOperacaoPastas::~TOperacaoPastas() {
  if (--fComponente.fOperacoesAbertas == 0) {
    for (auto& p : fComponente.fPastasDaOperacao) p.Valida = false;
    fComponente.fTrabalhoDaOperacao.reset();
  }
}

std::string TvizCustomNFe::PastaDeTrabalho() const {
  if (fOperacoesAbertas == 0) return vizPaths::WorkDir();
  if (!fTrabalhoDaOperacao) fTrabalhoDaOperacao = vizPaths::WorkDir();
  return *fTrabalhoDaOperacao;
}

template <class F>
std::string TvizCustomNFe::PastaDaOperacao(TQualPasta aQual, const std::string& aValor, bool aDoTrabalho,
                                           F&& aCalcular) const {
  TPastaDaOperacao& p = fPastasDaOperacao[aQual];
  const bool mesmoValor = p.Conhecida && p.Valor == aValor && p.Versao == fVersaoManual;
  if (fOperacoesAbertas > 0 && p.Valida && mesmoValor) return p.Pasta;
  // What the answer is worked out from besides the value: none of these looks at the disk but the
  // working folder's (the host folder's write access when none is set).
  std::string origem = vizPaths::HostDir() + '\n' + vizPaths::MapPath(aValor);
  if (aDoTrabalho) origem += '\n' + PastaDeTrabalho();
  p.Valida = false;
  if (!mesmoValor || p.Origem != origem || !vizPaths::vizDirectoryExists(p.Pasta)) {
    p.Conhecida = false;
    p.Pasta = aCalcular();
    p.Valor = aValor;
    p.Versao = fVersaoManual;
    p.Origem = std::move(origem);
    p.Conhecida = true;
  }
  p.Valida = fOperacoesAbertas > 0;
  return p.Pasta;
}

std::string TvizCustomNFe::DiretorioTemplates() const {
  return PastaDaOperacao(qpTemplates, FDiretorioTemplates, false,
                         [&] { return PastaComVersao(*this, FDiretorioTemplates, "Templates/"); });
}
std::string TvizCustomNFe::DiretorioEsquemas() const {
  return PastaDaOperacao(qpEsquemas, FDiretorioEsquemas, false,
                         [&] { return PastaComVersao(*this, FDiretorioEsquemas, "Esquemas/"); });
}

std::string TvizCustomNFe::DiretorioLog() const {
  return PastaDaOperacao(qpLog, FDiretorioLog, FDiretorioLog.empty(), [&] {
    return ComBarra(ExpandPath(FDiretorioLog.empty() ? PastaDeTrabalho() + "Log/" : FDiretorioLog));
  });
}
void TvizCustomNFe::SetDiretorioLog(const std::string& aValue) {
  FDiretorioLog = aValue.empty() ? aValue : ComBarra(aValue);
}

std::string TvizCustomNFe::DiretorioLogErro() const {
  return PastaDaOperacao(qpLogErro, FDiretorioLogErro, FDiretorioLogErro.empty(),
                         [&] { return vizConfigStore::PastaLogErro(FDiretorioLogErro, ExpandPath); });
}
void TvizCustomNFe::SetDiretorioLogErro(const std::string& aValue) {
  FDiretorioLogErro = vizConfigStore::DefinirPastaLogErro(aValue, ExpandPath);
  if (fNFe) fNFe->DiretorioLogErro = FDiretorioLogErro;
}

std::string TvizCustomNFe::DiretorioTemporario() const {
  std::string p = fDirTemp;
  if (p.empty()) {
    vizGov::TvizGovUtils u;
    p = u.GetSpecialDirectories(1);
  }
  p = ComBarra(ExpandPath(p));
  CriarPasta(p);
  return p;
}
void TvizCustomNFe::SetDiretorioTemporario(const std::string& aValue) {
  if (aValue.empty()) return;
  fDirTemp = ComBarra(ExpandPath(aValue));
  CriarPasta(fDirTemp);
}

std::string TvizCustomNFe::ArquivoServidoresHom() const {
  return vizConfigStore::ArquivoNoHost(FArquivoServidoresHom, ExpandPathFull);
}
std::string TvizCustomNFe::ArquivoServidoresProd() const {
  return vizConfigStore::ArquivoNoHost(FArquivoServidoresProd, ExpandPathFull);
}

rtl::TStringList& TvizCustomNFe::NomeCertificado() {
  if (rtl::Trim(FNomeCertificado.Text()).empty() && !CaminhoCertificado.empty()) {
    try {
      FNomeCertificado.SetText(
          ObterGov().CertificateNameByPath(vizPaths::MapPath(CaminhoCertificado), SenhaCertificado));
    } catch (const std::exception& e) {
      throw EvizCertStoreException(e.what(), DiretorioLogErro());
    }
  }
  return FNomeCertificado;
}

rtl::TMemIniFile& TvizCustomNFe::ConfigINI() {
  if (!FConfigINI) FConfigINI = std::make_unique<rtl::TMemIniFile>(ResolverArquivoConfig(""));
  return *FConfigINI;
}

// ---- the store
// An existing file comes back absolute; a new file named in an existing folder, or a bare new name
// (then in the host folder), is taken as the store to write.
std::string TvizCustomNFe::ResolverArquivoConfig(const std::string& aNome) const {
  return vizConfigStore::ResolverArquivoStore(aNome, {"nfeConfig.ini", true, true, true});
}

void TvizCustomNFe::LoadConfig(const std::string& aConfigFile) {
  FConfigINI =
      vizConfigStore::AbrirStore<EvizConfigINIException>(ResolverArquivoConfig(aConfigFile), DiretorioLogErro());
  LerConfiguracoes();
}

void TvizCustomNFe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  vizConfigStore::ComStoreDoChamador<EvizConfigINIException>(FConfigINI, aIniContent, "LoadConfig", DiretorioLogErro(),
                                                             [this] { LerConfiguracoes(); });
}

void TvizCustomNFe::SaveConfig(const std::string& aConfigFile) {
  if (!aConfigFile.empty()) FConfigINI = std::make_unique<rtl::TMemIniFile>(ResolverArquivoConfig(aConfigFile));
  GravarConfiguracoes();
  ConfigINI().UpdateFile();
}

void TvizCustomNFe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  vizConfigStore::ComStoreDoChamador<EvizConfigINIException>(FConfigINI, aIniContent, "SaveConfig", DiretorioLogErro(),
                                                             [this] { GravarConfiguracoes(); });
}

std::string TvizCustomNFe::Proteger(const std::string& aValor) {
  return vizConfigStore::ProtegerSegredo(ObterUtils(), aValor);
}

std::string TvizCustomNFe::Desproteger(const std::string& aValor) {
  return vizConfigStore::DesprotegerSegredo(ObterUtils(), aValor);
}

std::string TvizCustomNFe::LerSegredo(rtl::TMemIniFile& aIni, const std::string& aSecao, const std::string& aChave) {
  return vizConfigStore::LerSegredo(ObterUtils(), aIni, aSecao, aChave);
}

// The store's keys in the order they are written, each with its place in the load order.
const std::vector<vizConfigStore::TChave<TvizCustomNFe>>& TvizCustomNFe::TabelaConfig() {
  using C = TvizCustomNFe;
  using vizConfigStore::Membro;
  using vizConfigStore::Preenchido;
  using vizConfigStore::TextoLogico;
  using vizConfigStore::TTipoChave;
  using namespace vizConfigStore::tipos;
  using Danfe = vizSettings::TDanfeSettings;
  static const std::vector<vizConfigStore::TChave<C>> tabela = {
      {nullptr, "DiretorioLogErro", T, nullptr, 1, [](C& c) { return c.DiretorioLogErro(); },
       [](C& c, const std::string& v) { c.SetDiretorioLogErro(v); }, nullptr, nullptr,
       [](C& c) { return c.FDiretorioLogErro; }},
      {nullptr, "Repositorio", T, nullptr, 0,
       [](C& c) { return vizConfigStore::RepositorioCertificado(c.TipoCertificado); }, nullptr},
      Membro<C, &C::IgnoreInvalidCertificates>(nullptr, "IgnoreInvalidCertificates", B, "0", 15),
      Membro<C, &C::CNPJ>(nullptr, "CNPJ", T, "", 3),
      {nullptr, "ArquivoServidoresHom", T, "nfeServidoresHom.ini", 11, [](C& c) { return c.FArquivoServidoresHom; },
       [](C& c, const std::string& v) { c.SetArquivoServidoresHom(v); }},
      {nullptr, "ArquivoServidoresProd", T, "nfeServidoresProd.ini", 12, [](C& c) { return c.FArquivoServidoresProd; },
       [](C& c, const std::string& v) { c.SetArquivoServidoresProd(v); }},
      {nullptr, "Ambiente", N, "2", 13, [](C& c) { return std::to_string(static_cast<int>(c.Ambiente) + 1); },
       [](C& c, const std::string& v) { c.Ambiente = Inteiro(v, 2) == 1 ? akProducao : akHomologacao; }},
      {nullptr, "DiretorioLog", T, nullptr, 2, [](C& c) { return c.FDiretorioLog; },
       [](C& c, const std::string& v) { c.SetDiretorioLog(v); }},
      Membro<C, &C::ValidarEsquemaAntesEnvio>(nullptr, "ValidarEsquema", B, "0", 14),
      {nullptr, "DiretorioTemplates", T, "Templates", 9, [](C& c) { return c.FDiretorioTemplates; },
       [](C& c, const std::string& v) { c.SetDiretorioTemplates(v); }},
      {nullptr, "DiretorioEsquemas", T, "Esquemas", 10, [](C& c) { return c.FDiretorioEsquemas; },
       [](C& c, const std::string& v) { c.SetDiretorioEsquemas(v); }},
      {nullptr, "NomeCertificado", T, "", 6,
       [](C& c) { return vizConfigStore::NomeCertificadoGravado(c.FNomeCertificado.Text()); },
       [](C& c, const std::string& v) { c.FNomeCertificado.SetText(v); }},
      // Kept whatever the certificate kind: a store of a file certificate keeps the PIN it loaded.
      Membro<C, &C::PinCode>(nullptr, "PinCode", S, "", 16),
      {nullptr, "DiretorioTemporario", T, "", 24, [](C& c) { return c.DiretorioTemporario(); },
       [](C& c, const std::string& v) { c.SetDiretorioTemporario(v); }},
      {nullptr, "ModoOperacao", T, "Normal", 25, [](C& c) { return ModoOperacaoToStr(c.ModoOperacao); },
       [](C& c, const std::string& v) { c.ModoOperacao = StrToModoOperacao(rtl::UpperCase(v), c.DiretorioLogErro()); }},
      Membro<C, &C::SalvarLogsEmDisco>(nullptr, "SalvarLogsEmDisco", B, "1", 26),
      {nullptr, "TipoCertificado", T, "", 7, [](C& c) { return TipoCertificadoToStr(c.TipoCertificado); },
       [](C& c, const std::string& v) { c.TipoCertificado = StrToTipoCertificado(rtl::UpperCase(v)); }},
      // The file certificate and its password are written only for a store that names the file.
      Membro<C, &C::CaminhoCertificado>(nullptr, "CaminhoCertificado", T, "", 4, Preenchido<C, &C::CaminhoCertificado>),
      Membro<C, &C::SenhaCertificado>(nullptr, "SenhaCertificado", S, "", 5, Preenchido<C, &C::CaminhoCertificado>),
      Membro<C, &C::ConexaoSegura>(nullptr, "ConexaoSegura", B, "1", 17),
      Membro<C, &C::Proxy>(nullptr, "Proxy", T, "", 18),
      Membro<C, &C::Senha>(nullptr, "Senha", S, "", 19),
      Membro<C, &C::Usuario>(nullptr, "Usuario", T, "", 20),
      Membro<C, &C::TimeOut>(nullptr, "TimeOut", N, "0", 21),
      Membro<C, &C::CaracteresRemoverAcentos>(nullptr, "CaracteresRemoverAcentos", T, nullptr, 22),
      {nullptr, "VersaoManual", T, nullptr, 8, [](C& c) { return VersaoManualToStr(c.fVersaoManual); },
       [](C& c, const std::string& v) { c.SetVersaoManual(StrToVersaoManual(v, c.DiretorioLogErro())); }},
      {nullptr, "UF", T, "SP", 23, [](C& c) { return c.FUF; }, [](C& c, const std::string& v) { c.SetUF(v); }},
      Membro<C, &C::AnexarDanfePDF>(nullptr, "AnexarDanfePDF", B, "1", 27),
      Membro<C, &C::AtualizarArquivoServidores>(nullptr, "AtualizarArquivoServidores", B, "1", 28),
      Membro<C, &C::IdCSRT>(nullptr, "IdCSRT", T, "", 29),
      Membro<C, &C::CSRT>(nullptr, "CSRT", S, "", 30),
      Membro<C, &C::HttpLibs>(nullptr, "HttpLibs", T, "", 31),
      Membro<C, &C::ArquivoCAConfiavel>(nullptr, "ArquivoCAConfiavel", T, "", 32),
      vizConfigStore::ChaveArquivoCACertificado<C>(nullptr, 33),
      vizConfigStore::ChaveArquivoListaRevogacao<C>(nullptr, 34),
      vizConfigStore::ChaveArquivoListaRevogacaoServidor<C>(nullptr, 34),
      Membro<C, &C::UrlServidores>(nullptr, "UrlServidores", T, "", 35),
      Membro<C, &C::FDanfeSettings, &Danfe::LogotipoEmitente>("DANFE", "LogotipoEmitente", T, "", 38),
      Membro<C, &C::FDanfeSettings, &Danfe::FraseContingencia>("DANFE", "FraseContingencia", T, nullptr, 39),
      Membro<C, &C::FDanfeSettings, &Danfe::FraseHomologacao>("DANFE", "FraseHomologacao", T, nullptr, 37),
      Membro<C, &C::FDanfeSettings, &Danfe::ModeloRetrato>("DANFE", "ModeloRetrato", T, nullptr, 40),
      Membro<C, &C::FDanfeSettings, &Danfe::ModeloPaisagem>("DANFE", "ModeloPaisagem", T, nullptr, 41),
      Membro<C, &C::FDanfeSettings, &Danfe::ModeloDanfeSimplificado>("DANFE", "ModeloDanfeSimplificado", T, nullptr,
                                                                     42),
      Membro<C, &C::FDanfeSettings, &Danfe::ModeloRetratoCancelamento>("DANFE", "ModeloRetratoCancelamento", T, nullptr,
                                                                       56),
      Membro<C, &C::FDanfeSettings, &Danfe::ModeloDanfeXmlResumo>("DANFE", "ModeloDanfeXmlResumo", T, nullptr, 60),
      Membro<C, &C::FDanfeSettings, &Danfe::LineDelimiter>("DANFE", "LineDelimiter", T, nullptr, 43),
      Membro<C, &C::FDanfeSettings, &Danfe::QtdeCopias>("DANFE", "QtdeCopias", N, "1", 44),
      {"DANFE", "InfCplMaxCol", N, "68", 45, [](C& c) { return std::to_string(c.FDanfeSettings->InfCplMaxCol()); },
       [](C& c, const std::string& v) { c.FDanfeSettings->SetInfCplMaxCol(Inteiro(v, 0)); }},
      {"DANFE", "InfCplMaxRow", N, "7", 46, [](C& c) { return std::to_string(c.FDanfeSettings->InfCplMaxRow()); },
       [](C& c, const std::string& v) { c.FDanfeSettings->SetInfCplMaxRow(Inteiro(v, 0)); }},
      Membro<C, &C::FDanfeSettings, &Danfe::InfCplQuebrarLinhaAut>("DANFE", "InfCplQuebrarLinhaAut", B, "0", 47),
      Membro<C, &C::FDanfeSettings, &Danfe::ImprimirVolume>("DANFE", "ImprimirVolume", B, "0", 48),
      Membro<C, &C::FDanfeSettings, &Danfe::ImprimirDuplicata>("DANFE", "ImprimirDuplicata", B, "1", 49),
      Membro<C, &C::FDanfeSettings, &Danfe::MensagemPartilhaAutomatica>("DANFE", "MensagemPartilhaAutomatica", B, "1",
                                                                        50),
      Membro<C, &C::FDanfeSettings, &Danfe::MensagemFCP>("DANFE", "MensagemFCP", B, "0", 51),
      Membro<C, &C::FDanfeSettings, &Danfe::ImprimirUnidadeTributada>("DANFE", "ImprimirUnidadeTributada", B, "0", 52),
      Membro<C, &C::DanfeSimplificado>("DANFE", "DanfeSimplificado", B, "0", 53),
      Membro<C, &C::FDanfeSettings, &Danfe::ModeloRTMCCe>("DANFE", "ModeloRTMCCe", T, nullptr, 54),
      Membro<C, &C::FDanfeSettings, &Danfe::ImprimirObsCont>("DANFE", "ImprimirObsCont", B, "1", 55),
      {"DANFE", "ImprimirFrenteVerso", T, "Desabilitado", 57,
       [](C& c) { return ImprimirFrenteVersoToStr(c.FDanfeSettings->ImprimirFrenteVerso); },
       [](C& c, const std::string& v) { c.FDanfeSettings->ImprimirFrenteVerso = StrToImprimirFrenteVerso(v); }},
      Membro<C, &C::FDanfeSettings, &Danfe::ImprimirLocalRetiradaEntrega>("DANFE", "ImprimirLocalRetiradaEntrega", B,
                                                                          "0", 58),
      Membro<C, &C::FDanfeSettings, &Danfe::MensagemIcmsDesonerado>("DANFE", "MensagemIcmsDesonerado", B, "1", 59),
      Membro<C, &C::FDanfeSettings, &Danfe::EmailEmitente>("DANFE", "EmailEmitente", T, nullptr, 61),
      Membro<C, &C::FDanfeSettings, &Danfe::ImprimirVlrTotalDanfeSimplificado>(
          "DANFE", "ImprimirVlrTotalDanfeSimplificado", B, "1", 62),
      Membro<C, &C::FDanfeSettings, &Danfe::MensagemIcmsMonofasico>("DANFE", "MensagemIcmsMonofasico", B, "1", 63),
      Membro<C, &C::FDanfeSettings, &Danfe::ExibirAcrescimoEDesconto>("DANFE", "ExibirAcrescimoEDesconto", B, nullptr,
                                                                      64),
      {"MAIL", nullptr, TTipoChave::Email, nullptr, 36, nullptr, nullptr},
  };
  return tabela;
}

vizConfigStore::TRegrasConfig<TvizCustomNFe> TvizCustomNFe::RegrasConfig() const {
  using C = TvizCustomNFe;
  return {SectionINI,
          false,
          [](C& c, const std::string& v) { return c.Proteger(v); },
          [](C& c, const std::string& v) { return c.Desproteger(v); },
          [](C& c) -> vizSettings::TvizEmailSettingsBase& { return c.FEmailSettings; },
          [](C& c, const std::string& v) { return StrToUseTLS(rtl::UpperCase(v), c.DiretorioLogErro()); }};
}

void TvizCustomNFe::LerConfiguracoes() {
  vizConfigStore::CarregarStore<EvizNFeConfigException>(*this, ConfigINI(), TabelaConfig(), RegrasConfig());
}

void TvizCustomNFe::GravarConfiguracoes() {
  vizConfigStore::GravarStore<EvizNFeConfigException>(*this, ConfigINI(), TabelaConfig(), RegrasConfig());
}

void TvizCustomNFe::CheckConfig() {
  // The NF-e's issuer may be a person: a CPF of 11 digits passes too.
  vizConfigStore::ChecarComponente<EvizNFeException>(
      {FUF, CNPJ, true, "CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF. %s", DiretorioLog(),
       ArquivoServidoresHom(), ArquivoServidoresProd(), Ambiente == akProducao},
      DiretorioLogErro());
}

// ---- shared services
std::string TvizCustomNFe::LoadTemplate(const std::string& aXMLFileName) {
  if (fVersaoManual >= vm50a)
    return vizNFeTemplates::TvizNFeTemplates::LoadTemplate(fVersaoManual, FUF, aXMLFileName, &fNFeData);
  const std::string arquivo = ExpandPath(GetDiretorioTemplatesUF()) + aXMLFileName;
  if (!vizPaths::FileExists(arquivo))
    throw EvizTemplateNotFoundException::CreateFmt("Arquivo de template não encontrado: %s", {arquivo},
                                                   DiretorioLogErro());
  return ObterUtils().LoadFromFile(arquivo);
}

int TvizCustomNFe::ObterCodigoUF(const std::string& aUF) {
  for (const char* uf : kEstados)
    if (rtl::SameText(uf, aUF)) return std::stoi(CodigoUF(uf));
  throw EvizNFeException::CreateFmt("UF %s não encontrada.", {aUF}, DiretorioLogErro());
}

vizGov::TvizGovUtils& TvizCustomNFe::ObterUtils() {
  if (!FUtils) {
    FUtils = std::make_unique<vizGov::TvizGovUtils>();
    // Both read the component's handlers when raised: a handler set after the first operation is told too.
    FUtils->OnLog = [this](const std::string& f) {
      if (OnLog) OnLog("", "", f);
    };
    FUtils->OnLogContent = [this](const std::string& aConteudo) {
      if (OnLogContent) OnLogContent("", "", "", aConteudo);
    };
  }
  if (!ChaveCriptografia.empty()) FUtils->Configure("ChaveCriptografia", ChaveCriptografia);
  FUtils->SetSaveLogToFile(SalvarLogsEmDisco);
  return *FUtils;
}

vizGov::TvizGovX& TvizCustomNFe::ObterGov() {
  if (!FGov) FGov = std::make_unique<vizGov::TvizGovX>();
  vizGov::TvizGovX& g = *FGov;
  ConfigurarEmail(g, FEmailSettings);
  // The mail server's certificate is verified like the services' (against ArquivoCAConfiavel when set).
  g.Email.CAFile = vizPaths::MapPath(ArquivoCAConfiavel);
  g.Email.VerifyPeer = true;
  // The certificate: a file when a path is set, else the store by name. The server's certificate is
  // always verified (against ArquivoCAConfiavel when set).
  ConfigurarCertificados(g, CaminhoCertificado, SenhaCertificado, FNomeCertificado.Text(), PinCode);
  vizGov::ConfigurarConexao(g, *this);
  g.Http.SomenteRespostaSoap = true;
  g.Configure("HttpLibs", rtl::Trim(HttpLibs).empty() ? "wininet,sbb" : HttpLibs);
  if (!fNFe || std::string(fNFe->ClassName()) == "TvizNFEInterface") SelecionarServico();
  return g;
}

void ConfigurarEmail(vizGov::TvizGovX& aGov, const vizSettings::TvizEmailSettingsBase& m) {
  aGov.Email.EmailRemetente = m.EmailRemetente;
  aGov.Email.ServidorSmtp = m.ServidorSmtp;
  aGov.Email.Usuario = m.Usuario;
  aGov.Email.Senha = m.Senha;
  aGov.Email.Assunto = m.Assunto;
  aGov.Email.Mensagem = m.Mensagem;
  aGov.Email.Porta = m.Porta;
  aGov.Email.Autenticacao = m.Autenticacao;
  aGov.Email.CCo = m.CCo;
  aGov.Email.CC = m.CC;
  aGov.Email.TimeOut = m.TimeOut;
  aGov.Email.ConteudoHtml = m.ConteudoHtml;
  aGov.Email.QtdeTentativas = m.QtdeTentativas;
  aGov.Email.UseTLS = m.UseTLS;
}

void ConfigurarCertificados(vizGov::TvizGovX& aGov, const std::string& aCaminho, const std::string& aSenha,
                            const std::string& aNome, const std::string& aPin) {
  for (vizGov::TvizCertificateSettings* c : {static_cast<vizGov::TvizCertificateSettings*>(&aGov.Signer),
                                             static_cast<vizGov::TvizCertificateSettings*>(&aGov.Http)}) {
    c->Kind = aCaminho.empty() ? vizGov::TvizCertSource::Store : vizGov::TvizCertSource::File;
    c->CertificateFile = vizPaths::MapPath(aCaminho);
    c->CertificatePassword = aSenha;
    c->CertificateName = rtl::Trim(aNome);
    c->StorePassword = aPin;
  }
}

void TvizCustomNFe::SelecionarServico() {
  const char* classe = fVersaoManual == vm40    ? "TvizNFE40Intf"
                       : fVersaoManual == vm50  ? "TvizNFE50Intf"
                       : fVersaoManual == vm50a ? "TvizNFE50aIntf"
                       : fVersaoManual == vm60  ? "TvizNFE60Intf"
                                                : "TvizNFE30Intf";
  if (fNFe && std::string(fNFe->ClassName()) == classe) {
    fNFe->DiretorioLogErro = DiretorioLogErro();
    return;
  }
  vizGov::TvizGovX* gov = FGov.get();
  vizGov::TvizGovUtils* utils = &ObterUtils();
  switch (fVersaoManual) {
    case vm40: fNFe = std::make_unique<TvizNFE40Intf>(&fNFeData, gov, utils); break;
    case vm50: fNFe = std::make_unique<TvizNFE50Intf>(&fNFeData, gov, utils); break;
    case vm50a: fNFe = std::make_unique<TvizNFE50aIntf>(&fNFeData, gov, utils); break;
    case vm60: fNFe = std::make_unique<TvizNFE60Intf>(&fNFeData, gov, utils); break;
    default: fNFe = std::make_unique<TvizNFE30Intf>(&fNFeData, gov, utils); break;
  }
  fNFe->DiretorioLogErro = DiretorioLogErro();
}

TvizNFEInterface& TvizCustomNFe::ObterServico() {
  ObterGov();
  const std::string log = DiretorioLogErro();
  if (!fNFe) throw EvizNFeConfigException("Versão do Manual não definida", log);
  if (Ambiente == akHomologacao) {
    if (FArquivoServidoresHom.empty())
      throw EvizNFeConfigException("Arquivo de servidores de homologação não informado", log);
    if (!vizPaths::FileExists(ArquivoServidoresHom()))
      throw EvizNFeConfigException(
          "Arquivo \"" + ArquivoServidoresHom() + "\" de servidores de homologação não encontrado", log);
  } else {
    if (FArquivoServidoresProd.empty())
      throw EvizNFeConfigException("Arquivo de servidores de produção não informado", log);
    if (!vizPaths::FileExists(ArquivoServidoresProd()))
      throw EvizNFeConfigException(
          "Arquivo \"" + ArquivoServidoresProd() + "\" de servidores de produção não encontrado", log);
  }
  CarregarServidoresIni();
  fNFeData.ServersIni = FServersIni.get();
  return *fNFe;
}

void TvizCustomNFe::CarregarServidoresIni() {
  const std::string arquivo = Ambiente == akProducao ? ArquivoServidoresProd() : ArquivoServidoresHom();
  if (!vizPaths::FileExists(arquivo))
    throw EvizFileNotFoundException::CreateFmt("O arquivo de servidores informado não existe: %s", {arquivo},
                                               DiretorioLogErro());
  // Reopened when the file changes on disk too (a refresh replaces it): read at every call, and
  // parsed again unless its bytes are those parsed last.
  if (!FServersIni || FServersIni->FileName() != arquivo) {
    FServersIni = std::make_unique<rtl::TMemIniFile>(arquivo);
    FServersIniTexto.reset();
  } else {
    std::string texto = vizPaths::LoadFromFile(arquivo);
    if (FServersIniTexto != texto) {
      FServersIni->SetText(texto);
      FServersIniTexto = std::move(texto);
    }
  }
}

void TvizCustomNFe::AtualizarNFeData() {
  fNFeData.ArquivoServidoresHom = ArquivoServidoresHom();
  fNFeData.ArquivoServidoresProd = ArquivoServidoresProd();
  const std::string atual = Ambiente == akProducao ? fNFeData.ArquivoServidoresProd : fNFeData.ArquivoServidoresHom;
  if (!atual.empty() && vizPaths::FileExists(atual)) {
    CarregarServidoresIni();
    fNFeData.ServersIni = FServersIni.get();
  }
  fNFeData.Ambiente = Ambiente;
  fNFeData.AmbienteStr = AmbienteToStr(Ambiente);
  fNFeData.DiretorioLog = DiretorioLog();
  fNFeData.ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio;
  fNFeData.IgnoreInvalidCertificates = IgnoreInvalidCertificates;
  fNFeData.TimeOut = TimeOut;
  fNFeData.DiretorioEsquemas = DiretorioEsquemas();
  fNFeData.DiretorioTemplates = DiretorioTemplates();
  fNFeData.NomeCeritificado = FNomeCertificado.Text();
  fNFeData.VersaoManual = fVersaoManual;
  fNFeData.LocalCode = FUF == "AN" ? "91" : CodigoUF(FUF);
  fNFeData.UF = FUF;
  fNFeData.CNPJ = CNPJ;
  fNFeData.ModoOperacao = ModoOperacao;
}

std::string TvizCustomNFe::GravarLogXml(const std::string& aConteudo, const std::string& aPrefixo,
                                        const std::string& aArquivo, const std::string& aId) {
  const std::string arquivo = aArquivo.empty() ? ObterUtils().GetLogFileName(aPrefixo, aId) : aArquivo;
  if (SalvarLogsEmDisco) {
    const std::string pasta = DiretorioLog();
    if (pasta.empty() || !CriarPasta(pasta))
      throw EvizLogException::CreateFmt("Diretório de log não pode ser criado ou está vazio: %s", {pasta},
                                        DiretorioLogErro());
    std::string texto = "\xEF\xBB\xBF";
    texto.reserve(aConteudo.size() + 8);
    std::size_t ini = 0;
    while (ini <= aConteudo.size()) {
      std::size_t fim = aConteudo.find('\n', ini);
      std::string linha = aConteudo.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
      if (!linha.empty() && linha.back() == '\r') linha.pop_back();
      texto += linha + "\r\n";
      if (fim == std::string::npos) break;
      ini = fim + 1;
    }
    vizPaths::SaveToFile(texto, pasta + arquivo);
    if (OnLog) OnLog(aPrefixo, aId, pasta + arquivo);
  }
  if (OnLogContent) OnLogContent(aPrefixo, aId, arquivo, aConteudo);
  return arquivo;
}

std::string TvizCustomNFe::IdLogUnico(const std::string& aId, std::initializer_list<std::string> aSufixos) {
  return SalvarLogsEmDisco ? ObterUtils().UniqueLogId(aId, aSufixos, DiretorioLog()) : aId;
}

void TvizCustomNFe::ChecarCertificado() { vizGov::ChecarCertificado<EvizCertStoreException>(*this); }

}  // namespace vizNFe
