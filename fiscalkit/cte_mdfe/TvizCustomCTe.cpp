#include "fiscalkit/cte_mdfe/TvizCustomCTe.h"

#include "fiscalkit/cte_mdfe/TvizCTeMDFeComum.h"
#include "fiscalkit/foundation/vizCertificadosKit.h"

#include <chrono>
#include <ctime>

#include "fiscalkit/foundation/vizCTeMDFeTemplates.h"
#include "fiscalkit/foundation/vizCertificadosKit.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

namespace {
// The configured path resolved against the host folder.
std::string Resolver(const std::string& aPath) { return TvizCTEUtils::ExpandPath(aPath); }

// Everything up to and including the last "/".
std::string PartePasta(const std::string& aPath) {
  const auto p = aPath.rfind('/');
  return p == std::string::npos ? "" : aPath.substr(0, p + 1);
}

std::string ParteArquivo(const std::string& aPath) {
  const auto p = aPath.rfind('/');
  return p == std::string::npos ? aPath : aPath.substr(p + 1);
}

bool CriarPasta(const std::string& aPasta) { return !aPasta.empty() && vizPaths::ForceDirectories(aPasta); }

std::string ComBarra(std::string aPath) {
  vizCTeUtils::IncluirBarraFinal(aPath);
  return aPath;
}
}  // namespace

TvizCustomCTe::TvizCustomCTe() = default;
TvizCustomCTe::~TvizCustomCTe() = default;

void TvizCustomCTe::PreencherEstadosIBGE() {
  for (const char* e : {"AC=12", "AL=27", "AP=16", "AM=13", "BA=29", "CE=23", "DF=53", "ES=32", "GO=52",
                        "MA=21", "MT=51", "MS=50", "MG=31", "PA=15", "PB=25", "PR=41", "PE=26", "PI=22",
                        "RJ=33", "RN=24", "RS=43", "RO=11", "RR=14", "SC=42", "SP=35", "SE=28", "TO=17"})
    FLocalList.Add(e);
}

// ---- properties
void TvizCustomCTe::SetLocal(const std::string& aValue) {
  if (aValue.empty() || FLocalList.IndexOfName(rtl::UpperCase(aValue)) < 0)
    throw EvizCTeException::CreateFmt("Valor inválido para Local: %s", {aValue}, DiretorioLogErro());
  FLocal = aValue;
}

std::string TvizCustomCTe::GetLocalCode() const { return FLocalList.Values(rtl::UpperCase(FLocal)); }

std::string TvizCustomCTe::VersaoManualStr() const { return TvizCTEUtils::VersaoManualToStr(VersaoManualCustom); }

std::string TvizCustomCTe::DiretorioTemplates() const {
  return PartePasta(Resolver(FDiretorioTemplates.empty() ? "Templates/" : FDiretorioTemplates));
}

void TvizCustomCTe::SetDiretorioTemplates(const std::string& aValue) {
  FDiretorioTemplates = aValue;
  FAllowedElementsFile = DiretorioTemplates() + "elementospermitidos.bin";
}

std::string TvizCustomCTe::DiretorioEsquemas() const {
  return PartePasta(Resolver(FDiretorioEsquemas.empty() ? "Esquemas/" : FDiretorioEsquemas));
}

std::string TvizCustomCTe::ArquivoServidoresHom() const {
  return Resolver(FArquivoServidoresHom.empty() ? "cteServidoresHom.ini" : FArquivoServidoresHom);
}

std::string TvizCustomCTe::ArquivoServidoresProd() const {
  return Resolver(FArquivoServidoresProd.empty() ? "cteServidoresProd.ini" : FArquivoServidoresProd);
}

std::string TvizCustomCTe::DiretorioLog() const {
  const std::string p = ComBarra(Resolver(FDiretorioLog.empty() ? vizPaths::WorkDir() + "Log/" : FDiretorioLog));
  CriarPasta(p);
  return p;
}

std::string TvizCustomCTe::DiretorioLogErro() const {
  const std::string p = ComBarra(Resolver(FDiretorioLogErro.empty() ? vizPaths::WorkDir() + "LogErro/" : FDiretorioLogErro));
  CriarPasta(p);
  return p;
}

void TvizCustomCTe::SetDiretorioLogErro(const std::string& aValue) {
  if (aValue.empty()) return;
  FDiretorioLogErro = ComBarra(Resolver(aValue));
  CriarPasta(FDiretorioLogErro);
}

std::string TvizCustomCTe::DiretorioTemporario() {
  if (FDiretorioTemporario.empty()) FDiretorioTemporario = ComBarra(Resolver(TvizCTEUtils::GetDiretoriosEspeciais(1)));
  CriarPasta(FDiretorioTemporario);
  return FDiretorioTemporario;
}

void TvizCustomCTe::SetDiretorioTemporario(const std::string& aValue) {
  if (aValue.empty()) return;
  FDiretorioTemporario = ComBarra(Resolver(aValue));
  CriarPasta(FDiretorioTemporario);
}

std::string TvizCustomCTe::DiretorioXmlTomadorServico() const {
  const std::string p =
      ComBarra(Resolver(FDiretorioXmlTomadorServico.empty() ? vizPaths::WorkDir() + "XmlTomadorServico/"
                                                       : FDiretorioXmlTomadorServico));
  CriarPasta(p);
  return p;
}

void TvizCustomCTe::SetDiretorioXmlTomadorServico(const std::string& aValue) {
  if (aValue == FDiretorioXmlTomadorServico) return;
  FDiretorioXmlTomadorServico = aValue.empty() ? aValue : ComBarra(Resolver(aValue));
  CriarPasta(FDiretorioXmlTomadorServico);
}

void TvizCustomCTe::SetMappingFileNameCCe(const std::string& aValue) {
  const std::string base = DiretorioEsquemas() + VersaoManualStr();
  if (aValue.empty()) {
    FMappingFileNameCCe = base + "/MappingCCeCTe.txt";
  } else if (aValue == FMappingFileNameCCe) {
    return;
  } else if (vizPaths::FileExists(vizPaths::MapPath(aValue))) {
    FMappingFileNameCCe = aValue;
  } else {
    FMappingFileNameCCe = base + "/" + aValue;
  }
}

void TvizCustomCTe::SetModoOperacao(TModoOperacao aValue) {
  FModoOperacao = aValue;
  // Each path keeps its folder and gets the standard name again. A path without the standard stem
  // is kept as it is: cutting it at nothing would lose the configured list.
  auto reiniciar = [](std::string aPath, const std::string& aRaiz) {
    const auto p = aPath.find(aRaiz);
    if (p == std::string::npos) return aPath;
    return aPath.substr(0, p) + aRaiz + ".ini";
  };
  FArquivoServidoresHom = reiniciar(ArquivoServidoresHom(), "cteServidoresHom");
  FArquivoServidoresProd = reiniciar(ArquivoServidoresProd(), "cteServidoresProd");
}

void TvizCustomCTe::SetNomeCertificado(const std::string& aTexto) {
  if (aTexto == FNomeCertificado) return;
  FNomeCertificado = aTexto;
  if (!rtl::Trim(aTexto).empty()) CheckCertificate();
}

rtl::TMemIniFile& TvizCustomCTe::ConfigINI() {
  if (!FConfigINI) FConfigINI = std::make_unique<rtl::TMemIniFile>(GetINIFilePath(""));
  return *FConfigINI;
}

// ---- server lists
void TvizCustomCTe::AbrirArquivoServidores(const std::string& aFile) {
  const std::string path = ComBarra(Resolver(PartePasta(aFile))) + ParteArquivo(aFile);
  if (!vizPaths::FileExists(path))
    throw EvizCTeFileNotFoundException::CreateFmt("O arquivo de servidores informado não existe: %s", {path},
                                                  DiretorioLogErro());
  if (!FServersIni || FServersIni->FileName() != path) FServersIni = std::make_unique<rtl::TMemIniFile>(path);
}

rtl::TMemIniFile& TvizCustomCTe::ServersIni() {
  AbrirArquivoServidores(Ambiente == akProducao ? ArquivoServidoresProd() : ArquivoServidoresHom());
  return *FServersIni;
}

std::string TvizCustomCTe::GetWSAddress(const std::string& aWSName) {
  rtl::TMemIniFile& ini = ServersIni();
  std::string secao;
  switch (FModoOperacao) {
    case vizCTeUtils::moNormal:
    case vizCTeUtils::moEPEC: secao = rtl::UpperCase(FLocal); break;
    case vizCTeUtils::moSVCRS: secao = "SVCRS"; break;
    case vizCTeUtils::moSVCSP: secao = "SVCSP"; break;
    default: break;
  }
  const std::string url = secao.empty() ? "" : rtl::Trim(ini.ReadString(secao, aWSName, ""));
  if (url.empty())
    throw EvizCTeAddressException::CreateFmt("Servidor para %s não definido no arquivo: %s", {aWSName, ini.FileName()},
                                             DiretorioLogErro());
  return url;
}

// ---- templates, logs, validation
std::string TvizCustomCTe::LoadTemplate(const std::string& aXMLFileName) {
  std::string texto = vizCTeMDFeTemplates::ObterTemplateCTe(aXMLFileName);
  if (texto.empty())
    throw EvizCTeTemplateNotFoundException::CreateFmt("Arquivo de template não encontrado: %s", {aXMLFileName},
                                                      DiretorioLogErro());
  return texto;
}

std::string TvizCustomCTe::GerarNomeArquivoLog(const std::string& aNome, const std::string& aID) const {
  const auto agora = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(agora);
  const int ms =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d-%02d-%02d-%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return std::string(buf) + (aID.empty() ? "" : "-" + aID) + "-" + aNome + ".xml";
}

std::string TvizCustomCTe::Log(const std::string& aConteudo, const std::string& aNome, const std::string& aID,
                               const std::string& aLogFileName) {
  const std::string arquivo = aLogFileName.empty() ? GetUtils().GetLogFileName(aNome, aID) : aLogFileName;
  std::string pasta;
  if (SalvarLogsEmDisco) {
    pasta = Resolver(FDiretorioLog.empty() ? vizPaths::WorkDir() + "Log/" : FDiretorioLog);
    if (pasta.empty() || !CriarPasta(pasta))
      throw EvizCTeLogException::CreateFmt("Diretório de log não pode ser criado ou está vazio: %s", {pasta},
                                           DiretorioLogErro());
    pasta = ComBarra(pasta);
    std::string texto;
    const std::string semCR = rtl::StringReplace(aConteudo, "\r\n", "\n", rtl::rfReplaceAll);
    for (const std::string& linha : vizPaths::SepararPorDelimitadores(semCR, "\n")) texto += linha + "\r\n";
    vizPaths::SaveToFile(texto, pasta + vizPaths::MapPath(arquivo));
  }
  const std::string completo = pasta + arquivo;
  if (arquivo.find("env-lot") != std::string::npos || arquivo.find("ped") != std::string::npos ||
      arquivo.find("envi-dfe") != std::string::npos)
    UltimoLogEnvio = completo;
  else UltimoLogRetorno = completo;
  DoOnLog(aNome, aID, completo);
  if (OnLogContent) OnLogContent(aNome, aID, arquivo, aConteudo);
  return completo;
}

void TvizCustomCTe::DoOnLog(const std::string& aNome, const std::string& aID, const std::string& aFileName) {
  if (OnLog) OnLog(aNome, aID, aFileName);
}

std::string TvizCustomCTe::GetINIFilePath(const std::string& aConfigFile) {
  const std::string host = TvizCTEUtils::GetActualDir();
  if (aConfigFile.empty()) return host + "cteConfig.ini";
  const std::string nome = vizPaths::MapPath(aConfigFile);
  if (vizPaths::FileExists(nome)) return nome;
  const std::string pasta = PartePasta(nome);
  if (!pasta.empty() && vizPaths::vizDirectoryExists(pasta)) return pasta + "cteConfig.ini";
  if (vizPaths::FileExists(host + ParteArquivo(nome))) return host + ParteArquivo(nome);
  return host + "cteConfig.ini";
}

std::string TvizCustomCTe::EsquemaMapeado(const std::string& aPasta, const std::string& aMapeamento,
                                          const std::string& aComando) {
  if (!vizPaths::FileExists(aMapeamento))
    throw EvizCTeFileNotFoundException::CreateFmt("Arquivo %s utilizado na validação de esquema, não foi encontrado",
                                                  {aMapeamento}, DiretorioLogErro());
  rtl::TMemIniFile ini(aMapeamento);
  const std::string xsd = rtl::Trim(ini.ReadString("ValidarXML", aComando, ""));
  if (xsd.empty())
    throw EvizCTeCheckParams::CreateFmt("Não foi encontrado mapeamento de esquema XML para o comando %s", {aComando},
                                        DiretorioLogErro());
  return aPasta + xsd;
}

void TvizCustomCTe::ValidarXML(const std::string& aXml, const std::string& aDiretorioEsquemas) {
  FErrosValidador.Clear();
  if (!ValidarEsquemaAntesEnvio) return;
  vizXmlUtils::TvizCTeXmlUtils utils;
  std::string erros;
  try {
    erros = utils.ValidarEsquemaXML(aXml, aDiretorioEsquemas.empty() ? DiretorioEsquemas() : aDiretorioEsquemas,
                                    DiretorioLogErro());
    if (erros.empty()) vizXmlUtils::cte::ValidarChavesNFeTransportadas(aXml, DiretorioLogErro());
  } catch (const std::exception& e) {
    FErrosValidador.SetText(e.what());
    throw;
  }
  FErrosValidador.SetText(erros);
}

void TvizCustomCTe::ValidarXML(const std::string& aXml, const std::string& aURI, const std::string& aFileNameXSD) {
  FErrosValidador.Clear();
  if (!ValidarEsquemaAntesEnvio) return;
  vizXmlUtils::TvizCTeXmlUtils utils;
  std::string erros;
  try {
    erros = utils.ValidarEsquemaXML(aXml, aURI, aFileNameXSD, DiretorioLogErro());
    if (erros.empty()) vizXmlUtils::cte::ValidarChavesNFeTransportadas(aXml, DiretorioLogErro());
  } catch (const std::exception& e) {
    FErrosValidador.SetText(e.what());
    throw;
  }
  FErrosValidador.SetText(erros);
}

// ---- certificates
void TvizCustomCTe::CheckCertificate() {
  try {
    GetGov().CheckCertificate();
  } catch (const EvizCTeException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeCertStoreException(e.what(), DiretorioLogErro());
  }
}

void TvizCustomCTe::ListarCertificados(rtl::TStringList* aList) {
  const std::string log = DiretorioLogErro();
  vizCertificadosKit::Listar(
      GetGov(), aList, [&](const std::string& m) { throw EvizCTeCheckParams(m, log); },
      [&](const std::string& m) { throw EvizCTeCertStoreException(m, log); });
}

bool TvizCustomCTe::RemoverCertificado(const std::string& aCertificateName) {
  const std::string log = DiretorioLogErro();
  return vizCertificadosKit::Remover(GetGov(), aCertificateName,
                                     [&](const std::string& m) { throw EvizCTeException(m, log); });
}

rtl::TDateTime TvizCustomCTe::GetVencimentoCertificado() {
  const std::string log = DiretorioLogErro();
  return vizCertificadosKit::Vencimento(GetGov(), [&](const std::string& m) { throw EvizCTeException(m, log); });
}

std::string TvizCustomCTe::Escape(const std::string& aValue) {
  return rtl::StringReplace(GetUtils().Escape(aValue), "&amp;quot;", "&quot;", rtl::rfReplaceAll);
}

// ---- the kit's server
void TvizCustomCTe::AplicarEmailSettings(vizGov::TvizGovX& g) { AplicarEmail(g, FEmailSettings); }

void AplicarCertificadoHttp(vizGov::TvizGovX& g, const TCertificadoHttp& a) {
  // The certificate: a file when a path is set, else the store by name. The server's certificate
  // is always verified (against the trusted CAs when set).
  for (vizGov::TvizCertificateSettings* c : {static_cast<vizGov::TvizCertificateSettings*>(&g.Signer),
                                             static_cast<vizGov::TvizCertificateSettings*>(&g.Http)}) {
    c->StorePassword = a.PinCode;
    c->CertificateName = rtl::Trim(a.NomeCertificado);
    c->Kind = a.CaminhoCertificado.empty() ? vizGov::TvizCertSource::Store : vizGov::TvizCertSource::File;
    if (!a.CaminhoCertificado.empty()) c->CertificateFile = vizPaths::MapPath(a.CaminhoCertificado);
    if (!a.SenhaCertificado.empty()) c->CertificatePassword = a.SenhaCertificado;
  }
  g.Http.TimeOut = a.TimeOut > 0 ? a.TimeOut : 60000;
  g.Http.CAFile = vizPaths::MapPath(a.ArquivoCAConfiavel);
  g.Http.VerifyPeer = true;
  a.Servidor.AplicarVerificacaoServidor(g.Http);
  g.Signer.IssuerCAFile = a.ArquivoCACertificado;
  g.Signer.CRLFile = a.ArquivoListaRevogacao;
  // The mail server's certificate is verified like the services' (against the same trusted CAs).
  g.Email.CAFile = g.Http.CAFile;
  g.Email.VerifyPeer = true;
  if (rtl::Trim(a.HttpLibs).empty()) a.HttpLibs = "wininet,sbb";
  g.Configure("HttpLibs", a.HttpLibs);
}

std::string EnviarAssentado(const TEnvioAssentado& a, const std::function<void(const std::string&)>& aFalha) {
  if (a.Pendente) {
    std::string consulta;
    try {
      consulta = a.Consultar();
    } catch (const std::exception& e) {
      aFalha(e.what());
      throw;
    }
    if (a.Resolvida(consulta)) return consulta;
  }
  const std::string resposta = a.Enviar();
  if (!a.Duplicada(resposta)) return resposta;
  const std::string consulta = a.Consultar();
  return a.Resolvida(consulta) ? consulta : resposta;
}

void TvizCustomCTe::AplicarHttpSettings(vizGov::TvizGovX& g) {
  AplicarCertificadoHttp(g, {PinCode, FNomeCertificado, CaminhoCertificado, SenhaCertificado, TimeOut,
                             ArquivoCAConfiavel, HttpLibs, ArquivoCACertificado, ArquivoListaRevogacao, *this});
}

vizGov::TvizGovX& TvizCustomCTe::GetGov() {
  if (!FGov) FGov = std::make_unique<vizGov::TvizGovX>();
  vizGov::TvizGovX& g = *FGov;
  if (!ChaveCriptografia.empty()) g.Configure("ChaveCriptografia", ChaveCriptografia);
  AplicarEmailSettings(g);
  AplicarHttpSettings(g);
  g.SetSaveLogToFile(SalvarLogsEmDisco);
  return g;
}

vizGov::TvizGovUtils& TvizCustomCTe::GetUtils() {
  if (!FUtils) FUtils = std::make_unique<vizGov::TvizGovUtils>();
  if (!ChaveCriptografia.empty()) FUtils->Configure("ChaveCriptografia", ChaveCriptografia);
  FUtils->SetSaveLogToFile(SalvarLogsEmDisco);
  FUtils->OnLogContent = [this](const std::string& aContent) {
    if (OnLogContent) OnLogContent("", "", "", aContent);
  };
  return *FUtils;
}

std::string TvizCustomCTe::Proteger(const std::string& aValor) { return vizCTeMDFe::ProtegerSegredo(GetUtils(), aValor); }

std::string TvizCustomCTe::Desproteger(const std::string& aValor) {
  return vizCTeMDFe::DesprotegerSegredo(GetUtils(), aValor);
}

}  // namespace vizCTe
