#include <filesystem>

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizConfigStore.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizIniEmprestado.h"
#include "fiscalkit/foundation/vizNFeTemplates.h"
#include "fiscalkit/foundation/vizPaths.h"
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

std::string Host() { return vizPaths::HostDir(); }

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

std::string TvizCustomNFe::DiretorioTemplates() const {
  return PastaComVersao(*this, FDiretorioTemplates, "Templates/");
}
std::string TvizCustomNFe::DiretorioEsquemas() const { return PastaComVersao(*this, FDiretorioEsquemas, "Esquemas/"); }

std::string TvizCustomNFe::DiretorioLog() const {
  return ComBarra(ExpandPath(FDiretorioLog.empty() ? vizPaths::WorkDir() + "Log/" : FDiretorioLog));
}
void TvizCustomNFe::SetDiretorioLog(const std::string& aValue) {
  FDiretorioLog = aValue.empty() ? aValue : ComBarra(aValue);
}

std::string TvizCustomNFe::DiretorioLogErro() const {
  return vizConfigStore::PastaLogErro(FDiretorioLogErro, ExpandPath);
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
std::string TvizCustomNFe::ResolverArquivoConfig(const std::string& aNome) const {
  const std::string padrao = Host() + "nfeConfig.ini";
  if (aNome.empty()) return padrao;
  const std::string nome = vizPaths::MapPath(aNome);
  if (vizPaths::FileExists(nome)) return fs::absolute(nome).string();
  const auto barra = nome.rfind('/');
  const std::string pasta = barra == std::string::npos ? "" : nome.substr(0, barra + 1);
  const std::string arquivo = barra == std::string::npos ? nome : nome.substr(barra + 1);
  if (vizPaths::vizDirectoryExists(nome)) return pasta + "nfeConfig.ini";
  if (!pasta.empty() && vizPaths::vizDirectoryExists(pasta) && !arquivo.empty()) return nome;
  if (!arquivo.empty() && vizPaths::FileExists(Host() + arquivo)) return Host() + arquivo;
  if (!arquivo.empty() && pasta.empty()) return Host() + arquivo;
  return padrao;
}

void TvizCustomNFe::LoadConfig(const std::string& aConfigFile) {
  const std::string arquivo = ResolverArquivoConfig(aConfigFile);
  if (!vizPaths::FileExists(arquivo))
    throw EvizConfigINIException::CreateFmt("Arquivo %s não foi encontrado", {arquivo}, DiretorioLogErro());
  FConfigINI = std::make_unique<rtl::TMemIniFile>(arquivo);
  LerConfiguracoes();
}

void TvizCustomNFe::ComIniDoChamador(rtl::TMemIniFile* aIni, const std::function<void()>& aAcao) {
  vizSettings::ComIniEmprestado(FConfigINI, aIni, aAcao);
}

void TvizCustomNFe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  if (!aIniContent)
    throw EvizConfigINIException("O parâmetro não pode ser nil para realizar o LoadConfig", DiretorioLogErro());
  ComIniDoChamador(aIniContent, [this] { LerConfiguracoes(); });
}

void TvizCustomNFe::SaveConfig(const std::string& aConfigFile) {
  if (!aConfigFile.empty()) FConfigINI = std::make_unique<rtl::TMemIniFile>(ResolverArquivoConfig(aConfigFile));
  GravarConfiguracoes();
  ConfigINI().UpdateFile();
}

void TvizCustomNFe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  if (!aIniContent)
    throw EvizConfigINIException("O parâmetro não pode ser nil para realizar o SaveConfig", DiretorioLogErro());
  ComIniDoChamador(aIniContent, [this] { GravarConfiguracoes(); });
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

void TvizCustomNFe::LerConfiguracoes() {
  rtl::TMemIniFile& ini = ConfigINI();
  const std::string s = SectionINI;
  auto texto = [&](const char* k, const std::string& d) { return ini.ReadString(s, k, d); };
  auto logico = [&](const std::string& sec, const char* k, bool d) {
    return vizConfigStore::LerLogico(ini, sec, k, d);
  };
  try {
    SetDiretorioLogErro(texto("DiretorioLogErro", FDiretorioLogErro));
    SetDiretorioLog(texto("DiretorioLog", FDiretorioLog));
    CNPJ = texto("CNPJ", "");
    CaminhoCertificado = texto("CaminhoCertificado", "");
    SenhaCertificado = LerSegredo(ini, s, "SenhaCertificado");
    FNomeCertificado.SetText(texto("NomeCertificado", ""));
    TipoCertificado = StrToTipoCertificado(rtl::UpperCase(texto("TipoCertificado", "")));
    SetVersaoManual(StrToVersaoManual(texto("VersaoManual", VersaoManualToStr(fVersaoManual)), DiretorioLogErro()));
    SetDiretorioTemplates(texto("DiretorioTemplates", "Templates"));
    SetDiretorioEsquemas(texto("DiretorioEsquemas", "Esquemas"));
    SetArquivoServidoresHom(texto("ArquivoServidoresHom", "nfeServidoresHom.ini"));
    SetArquivoServidoresProd(texto("ArquivoServidoresProd", "nfeServidoresProd.ini"));
    Ambiente = Inteiro(texto("Ambiente", "2"), 2) == 1 ? akProducao : akHomologacao;
    ValidarEsquemaAntesEnvio = logico(s, "ValidarEsquema", false);
    IgnoreInvalidCertificates = logico(s, "IgnoreInvalidCertificates", false);
    PinCode = LerSegredo(ini, s, "PinCode");
    ConexaoSegura = logico(s, "ConexaoSegura", true);
    Proxy = texto("Proxy", "");
    Senha = LerSegredo(ini, s, "Senha");
    Usuario = texto("Usuario", "");
    TimeOut = Inteiro(texto("TimeOut", "0"), 0);
    CaracteresRemoverAcentos = texto("CaracteresRemoverAcentos", CaracteresRemoverAcentos);
    SetUF(texto("UF", "SP"));
    SetDiretorioTemporario(texto("DiretorioTemporario", ""));
    ModoOperacao = StrToModoOperacao(rtl::UpperCase(texto("ModoOperacao", "Normal")), DiretorioLogErro());
    SalvarLogsEmDisco = logico(s, "SalvarLogsEmDisco", true);
    AnexarDanfePDF = logico(s, "AnexarDanfePDF", true);
    AtualizarArquivoServidores = logico(s, "AtualizarArquivoServidores", true);
    IdCSRT = texto("IdCSRT", "");
    CSRT = LerSegredo(ini, s, "CSRT");
    HttpLibs = texto("HttpLibs", "");
    ArquivoCAConfiavel = texto("ArquivoCAConfiavel", "");
    ArquivoCACertificado = texto("ArquivoCACertificado", "");
    ArquivoListaRevogacao = texto("ArquivoListaRevogacao", "");
    LerVerificacaoServidor(ini, s);
    UrlServidores = texto("UrlServidores", "");

    auto& m = FEmailSettings;
    m.ServidorSmtp = ini.ReadString("MAIL", "Servidor", "");
    m.EmailRemetente = ini.ReadString("MAIL", "EmailRemetente", "");
    m.EmailDestinatario = ini.ReadString("MAIL", "EmailDestinatario", "");
    m.Assunto = ini.ReadString("MAIL", "Assunto", "");
    m.Mensagem = ini.ReadString("MAIL", "Mensagem", "");
    m.Usuario = ini.ReadString("MAIL", "Usuario", "");
    m.Senha = LerSegredo(ini, "MAIL", "Senha");
    m.Porta = Inteiro(ini.ReadString("MAIL", "Porta", "0"), 0);
    m.Autenticacao = logico("MAIL", "Autenticacao", false);
    m.TimeOut = Inteiro(ini.ReadString("MAIL", "TimeOut", "30000"), 30000);
    m.CCo = ini.ReadString("MAIL", "CCo", "");
    m.CC = ini.ReadString("MAIL", "CC", "");
    m.ConteudoHtml = logico("MAIL", "ConteudoHtml", false);
    m.UseSecureBlackBox = logico("MAIL", "UseSecureBlackBox", false);
    m.QtdeTentativas = Inteiro(ini.ReadString("MAIL", "QtdeTentativas", "3"), 3);
    m.UseTLS = StrToUseTLS(rtl::UpperCase(ini.ReadString("MAIL", "UseTLS", "UseRequireTLS")), DiretorioLogErro());

    auto& d = *FDanfeSettings;
    auto dt = [&](const char* k, const std::string& def) { return ini.ReadString("DANFE", k, def); };
    d.FraseHomologacao = dt("FraseHomologacao", d.FraseHomologacao);
    d.LogotipoEmitente = dt("LogotipoEmitente", "");
    d.FraseContingencia = dt("FraseContingencia", d.FraseContingencia);
    d.ModeloRetrato = dt("ModeloRetrato", d.ModeloRetrato);
    d.ModeloPaisagem = dt("ModeloPaisagem", d.ModeloPaisagem);
    d.ModeloDanfeSimplificado = dt("ModeloDanfeSimplificado", d.ModeloDanfeSimplificado);
    d.LineDelimiter = dt("LineDelimiter", d.LineDelimiter);
    d.QtdeCopias = Inteiro(dt("QtdeCopias", "1"), 1);
    d.SetInfCplMaxCol(Inteiro(dt("InfCplMaxCol", "68"), 68));
    d.SetInfCplMaxRow(Inteiro(dt("InfCplMaxRow", "7"), 7));
    d.InfCplQuebrarLinhaAut = logico("DANFE", "InfCplQuebrarLinhaAut", false);
    d.ImprimirVolume = logico("DANFE", "ImprimirVolume", false);
    d.ImprimirDuplicata = logico("DANFE", "ImprimirDuplicata", true);
    d.MensagemPartilhaAutomatica = logico("DANFE", "MensagemPartilhaAutomatica", true);
    d.MensagemFCP = logico("DANFE", "MensagemFCP", false);
    d.ImprimirUnidadeTributada = logico("DANFE", "ImprimirUnidadeTributada", false);
    DanfeSimplificado = logico("DANFE", "DanfeSimplificado", false);
    d.ModeloRTMCCe = dt("ModeloRTMCCe", d.ModeloRTMCCe);
    d.ImprimirObsCont = logico("DANFE", "ImprimirObsCont", true);
    d.ModeloRetratoCancelamento = dt("ModeloRetratoCancelamento", d.ModeloRetratoCancelamento);
    d.ImprimirFrenteVerso = StrToImprimirFrenteVerso(dt("ImprimirFrenteVerso", "Desabilitado"));
    d.ImprimirLocalRetiradaEntrega = logico("DANFE", "ImprimirLocalRetiradaEntrega", false);
    d.MensagemIcmsDesonerado = logico("DANFE", "MensagemIcmsDesonerado", true);
    d.ModeloDanfeXmlResumo = dt("ModeloDanfeXmlResumo", d.ModeloDanfeXmlResumo);
    d.EmailEmitente = dt("EmailEmitente", d.EmailEmitente);
    d.ImprimirVlrTotalDanfeSimplificado = logico("DANFE", "ImprimirVlrTotalDanfeSimplificado", true);
    d.MensagemIcmsMonofasico = logico("DANFE", "MensagemIcmsMonofasico", true);
    d.ExibirAcrescimoEDesconto = logico("DANFE", "ExibirAcrescimoEDesconto", d.ExibirAcrescimoEDesconto);
  } catch (const std::exception& e) {
    throw EvizNFeConfigException(std::string("Erro ao carregar configurações: ") + e.what(), DiretorioLogErro());
  }
}

void TvizCustomNFe::GravarConfiguracoes() {
  static const char* kRepositorio[] = {"MEMORY_STORE", "LOCAL_MACHINE_STORE", "CURRENT_USER_STORE",
                                       "ACTIVE_DIRECTORY_USER_STORE", "SMART_CARD_USER_STORE"};
  try {
    rtl::TMemIniFile& ini = ConfigINI();
    const std::string s = SectionINI;
    auto w = [&](const std::string& sec, const char* k, const std::string& v) { ini.WriteString(sec, k, v); };
    auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    auto n = [](int v) { return std::to_string(v); };
    std::string nome = FNomeCertificado.Text();
    if (auto p = nome.find("\r\n"); p != std::string::npos) nome.erase(p, 2);
    else if (auto q = nome.find('\n'); q != std::string::npos) nome.erase(q, 1);
    w(s, "DiretorioLogErro", DiretorioLogErro());
    w(s, "Repositorio", kRepositorio[TipoCertificado]);
    w(s, "IgnoreInvalidCertificates", b(IgnoreInvalidCertificates));
    w(s, "CNPJ", CNPJ);
    w(s, "ArquivoServidoresHom", FArquivoServidoresHom);
    w(s, "ArquivoServidoresProd", FArquivoServidoresProd);
    w(s, "Ambiente", n(static_cast<int>(Ambiente) + 1));
    w(s, "DiretorioLog", FDiretorioLog);
    w(s, "ValidarEsquema", b(ValidarEsquemaAntesEnvio));
    w(s, "DiretorioTemplates", FDiretorioTemplates);
    w(s, "DiretorioEsquemas", FDiretorioEsquemas);
    w(s, "NomeCertificado", nome);
    // Kept whatever the certificate kind: a store of a file certificate keeps the PIN it loaded.
    w(s, "PinCode", Proteger(PinCode));
    w(s, "DiretorioTemporario", DiretorioTemporario());
    w(s, "ModoOperacao", ModoOperacaoToStr(ModoOperacao));
    w(s, "SalvarLogsEmDisco", b(SalvarLogsEmDisco));
    w(s, "TipoCertificado", TipoCertificadoToStr(TipoCertificado));
    if (!CaminhoCertificado.empty()) {
      w(s, "CaminhoCertificado", CaminhoCertificado);
      w(s, "SenhaCertificado", Proteger(SenhaCertificado));
    }
    w(s, "ConexaoSegura", b(ConexaoSegura));
    w(s, "Proxy", Proxy);
    w(s, "Senha", Proteger(Senha));
    w(s, "Usuario", Usuario);
    w(s, "TimeOut", n(TimeOut));
    w(s, "CaracteresRemoverAcentos", CaracteresRemoverAcentos);
    w(s, "VersaoManual", VersaoManualToStr(fVersaoManual));
    w(s, "UF", FUF);
    w(s, "AnexarDanfePDF", b(AnexarDanfePDF));
    w(s, "AtualizarArquivoServidores", b(AtualizarArquivoServidores));
    w(s, "IdCSRT", IdCSRT);
    w(s, "CSRT", Proteger(CSRT));
    w(s, "HttpLibs", HttpLibs);
    w(s, "ArquivoCAConfiavel", ArquivoCAConfiavel);
    if (!ArquivoCACertificado.empty()) w(s, "ArquivoCACertificado", ArquivoCACertificado);
    if (!ArquivoListaRevogacao.empty()) w(s, "ArquivoListaRevogacao", ArquivoListaRevogacao);
    GravarVerificacaoServidor(ini, s);
    w(s, "UrlServidores", UrlServidores);
    const auto& d = *FDanfeSettings;
    const std::string D = "DANFE";
    w(D, "LogotipoEmitente", d.LogotipoEmitente);
    w(D, "FraseContingencia", d.FraseContingencia);
    w(D, "FraseHomologacao", d.FraseHomologacao);
    w(D, "ModeloRetrato", d.ModeloRetrato);
    w(D, "ModeloPaisagem", d.ModeloPaisagem);
    w(D, "ModeloDanfeSimplificado", d.ModeloDanfeSimplificado);
    w(D, "ModeloRetratoCancelamento", d.ModeloRetratoCancelamento);
    w(D, "ModeloDanfeXmlResumo", d.ModeloDanfeXmlResumo);
    w(D, "LineDelimiter", d.LineDelimiter);
    w(D, "QtdeCopias", n(d.QtdeCopias));
    w(D, "InfCplMaxCol", n(d.InfCplMaxCol()));
    w(D, "InfCplMaxRow", n(d.InfCplMaxRow()));
    w(D, "InfCplQuebrarLinhaAut", b(d.InfCplQuebrarLinhaAut));
    w(D, "ImprimirVolume", b(d.ImprimirVolume));
    w(D, "ImprimirDuplicata", b(d.ImprimirDuplicata));
    w(D, "MensagemPartilhaAutomatica", b(d.MensagemPartilhaAutomatica));
    w(D, "MensagemFCP", b(d.MensagemFCP));
    w(D, "ImprimirUnidadeTributada", b(d.ImprimirUnidadeTributada));
    w(D, "DanfeSimplificado", b(DanfeSimplificado));
    w(D, "ModeloRTMCCe", d.ModeloRTMCCe);
    w(D, "ImprimirObsCont", b(d.ImprimirObsCont));
    w(D, "ImprimirFrenteVerso", ImprimirFrenteVersoToStr(d.ImprimirFrenteVerso));
    w(D, "ImprimirLocalRetiradaEntrega", b(d.ImprimirLocalRetiradaEntrega));
    w(D, "MensagemIcmsDesonerado", b(d.MensagemIcmsDesonerado));
    w(D, "EmailEmitente", d.EmailEmitente);
    w(D, "ImprimirVlrTotalDanfeSimplificado", b(d.ImprimirVlrTotalDanfeSimplificado));
    w(D, "MensagemIcmsMonofasico", b(d.MensagemIcmsMonofasico));
    w(D, "ExibirAcrescimoEDesconto", b(d.ExibirAcrescimoEDesconto));
    vizConfigStore::GravarEmail(ini, FEmailSettings, Proteger(FEmailSettings.Senha));
  } catch (const std::exception& e) {
    throw EvizNFeConfigException(std::string("Erro ao salvar configurações: ") + e.what(), DiretorioLogErro());
  }
}

void TvizCustomNFe::CheckConfig() {
  const std::string log = DiretorioLogErro();
  if (FUF.empty()) throw EvizNFeException("O campo UF está vazio.", log);
  if (CNPJ.empty()) throw EvizNFeException("O campo CNPJ está vazio.", log);
  if (CNPJ.size() != 11 && CNPJ.size() != 14)
    throw EvizNFeException::CreateFmt("CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF. %s", {CNPJ}, log);
  const std::string pastaLog = DiretorioLog();
  if (!vizPaths::vizDirectoryExists(pastaLog) && !CriarPasta(pastaLog))
    throw EvizNFeException::CreateFmt("O diretório para salvar os Logs, é inválido. %s", {pastaLog}, log);
  if (!vizPaths::FileExists(ArquivoServidoresHom()))
    throw EvizNFeException::CreateFmt("Caminho dos servidores de Homologação inválido. %s", {ArquivoServidoresHom()},
                                      log);
  if (Ambiente == akProducao && !vizPaths::FileExists(ArquivoServidoresProd()))
    throw EvizNFeException::CreateFmt("Caminho dos servidores de Produção inválido. %s", {ArquivoServidoresProd()},
                                      log);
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
  g.Http.TimeOut = TimeOut > 0 ? TimeOut : 60000;
  g.Http.SomenteRespostaSoap = true;
  g.Http.CAFile = vizPaths::MapPath(ArquivoCAConfiavel);
  g.Http.VerifyPeer = true;
  AplicarVerificacaoServidor(g.Http);
  g.Signer.IssuerCAFile = ArquivoCACertificado;
  g.Signer.CRLFile = ArquivoListaRevogacao;
  g.SetSaveLogToFile(SalvarLogsEmDisco);
  if (!ChaveCriptografia.empty()) g.Configure("ChaveCriptografia", ChaveCriptografia);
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
  // Reopened when the file changes on disk too (a refresh replaces it).
  if (!FServersIni || FServersIni->FileName() != arquivo) {
    FServersIni = std::make_unique<rtl::TMemIniFile>(arquivo);
  } else {
    FServersIni->SetText(vizPaths::LoadFromFile(arquivo));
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

void TvizCustomNFe::ChecarCertificado() {
  try {
    ObterGov().CheckCertificate();
  } catch (const std::exception& e) {
    throw EvizCertStoreException(e.what(), DiretorioLogErro());
  }
}

}  // namespace vizNFe
