#include "fiscalkit/cte_mdfe/TvizMDFe.h"

#include <unistd.h>

#include <filesystem>

#include "fiscalkit/cte_mdfe/TvizCustomCTe.h"
#include "fiscalkit/foundation/vizCertificadosKit.h"
#include "fiscalkit/foundation/vizCTeMDFeTemplates.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFeServidores.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizMDFe {

namespace {

constexpr const char* kNsMDFe = "http://www.portalfiscal.inf.br/mdfe";

const char* kEstados[] = {"AC=12", "AL=27", "AP=16", "AM=13", "BA=29", "CE=23", "DF=53", "ES=32", "GO=52", "MA=21",
                          "MT=51", "MS=50", "MG=31", "PA=15", "PB=25", "PR=41", "PE=26", "PI=22", "RJ=33", "RN=24",
                          "RS=43", "RO=11", "RR=14", "SC=42", "SP=35", "SE=28", "TO=17"};

std::string CodigoDe(const std::string& aUF) {
  const std::string uf = rtl::UpperCase(rtl::Trim(aUF));
  for (const char* e : kEstados)
    if (uf.size() == 2 && std::string(e).compare(0, 3, uf + "=") == 0) return std::string(e + 3);
  return {};
}

int Inteiro(const std::string& s, int d) {
  int v = d;
  return rtl::TryStrToInt(rtl::Trim(s), v) ? v : d;
}

}  // namespace

const char* EnderecoPortalMDFe(bool aProducao) {
  return aProducao ? "https://dfe-portal.svrs.rs.gov.br/Mdfe/Servicos"
                   : "https://dfe-portal.svrs.rs.gov.br/Mdfe/ServicosHomologacao";
}

std::string ValidarListaServidoresMDFe(const std::string& aTexto, bool aProducao) {
  return vizNFe::ValidarListaServidores(
      aTexto, EnderecoPortalMDFe(aProducao),
      {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
       "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"},
      {"MDFeStatusServico", "MDFeRecepcaoSinc", "MDFeConsulta", "MDFeRecepcaoEvento"});
}

TvizMDFe::TvizMDFe() = default;
TvizMDFe::~TvizMDFe() = default;

// ---- folders
namespace {
// A folder the component writes (aCriar) defaults below the working folder, one it reads below the
// host folder.
std::string Resolver(vizGov::TvizGovUtils& u, std::string& aValor, const char* aPadrao, bool aCriar) {
  if (rtl::Trim(aValor).empty()) aValor = aCriar ? vizPaths::WorkDir() + aPadrao : std::string(aPadrao);
  std::string p = u.ExpandPath(aValor);
  if (aCriar) vizPaths::ForceDirectories(p);
  if (aCriar || vizPaths::vizDirectoryExists(p)) p = vizPaths::IncludeTrailingDelimiter(p);
  return p;
}
}  // namespace

std::string TvizMDFe::DiretorioLog() {
  FDiretorioLog = Resolver(ObterGovUtils(), FDiretorioLog, "Log/", true);
  return FDiretorioLog;
}
std::string TvizMDFe::DiretorioLogErro() { return Resolver(ObterGovUtils(), FDiretorioLogErro, "LogErro/", true); }
void TvizMDFe::SetDiretorioLogErro(const std::string& aValue) {
  FDiretorioLogErro = aValue;
  vizMDFe::SetDiretorioLogErro(DiretorioLogErro());
}
std::string TvizMDFe::DiretorioEsquemas() { return Resolver(ObterGovUtils(), FDiretorioEsquemas, "Esquemas/", false); }
std::string TvizMDFe::DiretorioTemplates() {
  return Resolver(ObterGovUtils(), FDiretorioTemplates, "Templates/", false);
}
std::string TvizMDFe::DiretorioTemporario() { return Resolver(ObterGovUtils(), FDiretorioTemporario, "Temp/", true); }
std::string TvizMDFe::DiretorioXmlDestinatario() {
  return Resolver(ObterGovUtils(), FDiretorioXmlDestinatario, "XmlDestinatario/", true);
}

// ---- the store
std::string TvizMDFe::ResolverArquivoConfig(const std::string& aConfigFile) {
  const std::string host = vizPaths::IncludeTrailingDelimiter(vizPaths::HostDir());
  if (!vizPaths::vizDirectoryExists(host))
    throw EvizMDFeDirNotFoundException("Não foi possível encontrar o Diretório Atual: " + host);
  if (aConfigFile.empty()) return host + "mdfeConfig.ini";
  const std::string expandido = ObterGovUtils().ExpandPath(aConfigFile);
  if (vizPaths::vizDirectoryExists(expandido)) {
    const auto barra = aConfigFile.find_last_of("/\\");
    const std::string pasta = barra == std::string::npos ? std::string() : aConfigFile.substr(0, barra + 1);
    return ObterGovUtils().ExpandPath(pasta) + (pasta.empty() ? host : std::string()) + "mdfeConfig.ini";
  }
  if (vizPaths::FileExists(expandido)) return expandido;
  const std::string nome = std::filesystem::path(aConfigFile).filename().string();
  if (vizPaths::FileExists(host + nome)) return host + nome;
  return aConfigFile;
}

void TvizMDFe::LoadConfig(const std::string& aConfigFile) {
  const std::string arquivo = ResolverArquivoConfig(aConfigFile);
  if (!vizPaths::FileExists(arquivo))
    throw EvizMDFeArquivoNaoEncontradoException::CreateFmt("Arquivo ini de configuração não foi encontrado em %s",
                                                           {arquivo});
  DoOnProgress("LoadConfig: Configurando o componente MDFe, arquivo " + arquivo);
  rtl::TMemIniFile ini(arquivo);
  CarregarConfiguracoes(ini);
}

void TvizMDFe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  if (!aIniContent) throw EvizMDFeLoadConfigException("Tstrings não está instanciado para realizar LoadConfig");
  DoOnProgress("LoadConfig: Configurando o componente MDFe, a partir do conteudo");
  CarregarConfiguracoes(*aIniContent);
}

void TvizMDFe::SaveConfig(const std::string& aConfigFile) {
  const std::string arquivo = ResolverArquivoConfig(aConfigFile);
  DoOnProgress("SaveConfig: Salvando as configurações do componente no arquivo " + arquivo);
  rtl::TMemIniFile ini(arquivo);
  SalvarConfiguracoes(ini);
  ini.UpdateFile();
  DoOnProgress("SaveConfig: As configurações foram armazenadas em: " + arquivo);
}

void TvizMDFe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  if (!aIniContent) throw EvizMDFeSaveConfigException("Tstrings não está instanciado para realizar SaveConfig");
  DoOnProgress("SaveConfig: Salvando as configurações do componente no TStrings");
  SalvarConfiguracoes(*aIniContent);
  DoOnProgress("SaveConfig: Configuracoes atualizadas com sucesso");
}

std::string TvizMDFe::Proteger(const std::string& aValor) {
  return aValor.empty() ? aValor : vizCTe::kPrefixoProtegidoCTe + ObterGovUtils().Encrypt(aValor);
}

std::string TvizMDFe::Desproteger(const std::string& aValor) {
  const std::string prefixo = vizCTe::kPrefixoProtegidoCTe;
  if (aValor.rfind(prefixo, 0) != 0) return aValor;  // written plain before protection existed
  return ObterGovUtils().Decrypt(aValor.substr(prefixo.size()));
}

void TvizMDFe::CarregarConfiguracoes(rtl::TMemIniFile& ini) {
  try {
    auto t = [&](const char* s, const char* k, const std::string& d) { return ini.ReadString(s, k, d); };
    auto b = [&](const char* s, const char* k, bool d) { return Inteiro(t(s, k, d ? "1" : "0"), d ? 1 : 0) != 0; };
    auto n = [&](const char* s, const char* k, int d) { return Inteiro(t(s, k, std::to_string(d)), d); };
    SetDiretorioLogErro(t("MDFE", "DiretorioLogErro", ""));
    FDiretorioLog = t("MDFE", "DiretorioLog", "Log/");
    CNPJ = t("MDFE", "CNPJ", "");
    NomeCertificado = t("MDFE", "NomeCertificado", "");
    ArquivoServidoresHom = t("MDFE", "ArquivoServidoresHom", "mdfeServidoresHom.ini");
    ArquivoServidoresProd = t("MDFE", "ArquivoServidoresProd", "mdfeServidoresProd.ini");
    // 1 production, 2 homologation; another number loads and fails the configuration check.
    const int ambiente = n("MDFE", "Ambiente", 2);
    FAmbienteInvalido = ambiente != 1 && ambiente != 2;
    Ambiente = ambiente == 1 ? vizCodes::akProducao : vizCodes::akHomologacao;
    ValidarEsquemaAntesEnvio = b("MDFE", "ValidarEsquemaAntesEnvio", true);
    Proxy = t("MDFE", "Proxy", "Proxy");
    UsuarioProxy = t("MDFE", "UsuarioProxy", "UsuarioProxy");
    SenhaProxy = Desproteger(t("MDFE", "SenhaProxy", "SenhaProxy"));
    TimeOut = n("MDFE", "TimeOut", 0);
    CaracteresRemoverAcentos = t("MDFE", "CaracteresRemoverAcentos", CaracteresRemoverAcentos);
    VersaoManual = vizMDFeUtils::StrToVersaoManual(t("MDFE", "VersaoManual", "3.00b"));
    UF = t("MDFE", "UF", "PR");
    MaxSizeLoteEnvio = n("MDFE", "MaxSizeLoteEnvio", 2048);
    FDiretorioXmlDestinatario = t("MDFE", "DiretorioXmlDestinatario", "DiretorioXmlDestinatario/");
    FDiretorioEsquemas = t("MDFE", "DiretorioEsquemas", "DiretorioEsquemas/");
    FDiretorioTemplates = t("MDFE", "DiretorioTemplates", "DiretorioTemplates/");
    PinCode = Desproteger(t("MDFE", "Pincode", ""));
    ModoOperacao = vizMDFeUtils::StrToModoOperacao(t("MDFE", "ModoOperacao", ""));
    TipoCertificado = vizMDFeUtils::StrToTipoCertificado(t("MDFE", "TipoCertificado", "FILE"));
    FDiretorioTemporario = t("MDFE", "DiretorioTemporario", "");
    CaminhoCertificado = t("MDFE", "CaminhoCertificado", "");
    SenhaCertificado = Desproteger(t("MDFE", "SenhaCertificado", ""));
    AtualizarArquivoServidores = b("MDFE", "AtualizarArquivoServidores", true);
    HttpLibs = t("MDFE", "HttpLibs", "");
    LerVerificacaoServidor(ini, "MDFE");
    vizMDFeUtils::TvizEmailSettings& m = FEmailSettings;
    m.AnexarDAMDFEPDF = b("MAIL", "AnexarDamdfePDF", true);
    m.ServidorSmtp = t("MAIL", "Servidor", "");
    m.EmailRemetente = t("MAIL", "EmailRemetente", "");
    m.EmailDestinatario = t("MAIL", "EmailDestinatario", "");
    m.Assunto = t("MAIL", "Assunto", "");
    m.Mensagem = t("MAIL", "Mensagem", "");
    m.Usuario = t("MAIL", "Usuario", "");
    m.Senha = Desproteger(t("MAIL", "Senha", ""));
    m.Porta = n("MAIL", "Porta", 0);
    m.Autenticacao = b("MAIL", "Autenticacao", false);
    m.TimeOut = n("MAIL", "TimeOut", 30000);
    m.CC = t("MAIL", "CC", "");
    m.CCo = t("MAIL", "CCo", "");
    m.ConteudoHtml = b("MAIL", "ConteudoHtml", false);
    m.UseSecureBlackBox = b("MAIL", "UseSecureBlackBox", false);
    m.QtdeTentativas = n("MAIL", "QtdeTentativas", 3);
    m.UseTLS = vizMDFeUtils::StrToUseTLS(t("MAIL", "UseTLS", "UseRequireTLS"));
    vizSettings::TDAMDFESettings& d = FDAMDFESettings;
    d.LogotipoEmitente = t("DAMDFE", "LogotipoEmitente", "");
    d.FraseContingencia = t("DAMDFE", "FraseContingencia",
                            "Impressão em contingência. Obrigatória a autorização em 24 horas após esta impressão.");
    d.FraseHomologacao = t("DAMDFE", "FraseHomologacao", "SEM VALOR FISCAL");
    d.ModeloRetrato = t("DAMDFE", "ModeloRetrato", "");
    d.ModeloPaisagem = t("DAMDFE", "ModeloPaisagem", "");
    d.LineDelimiter = t("DAMDFE", "LineDelimiter", "");
    d.QtdeCopias = n("DAMDFE", "QtdeCopias", 1);
    d.SetModeloImpressao(rtl::UpperCase(rtl::Trim(t("DAMDFE", "ModeloImpressao", "Retrato"))) == "PAISAGEM" ? 2 : 1);
    d.ImprimirComposicaoCarga = b("DAMDFE", "ImprimirComposicaoCarga", true);
    d.ImprimirUFsPercurso = b("DAMDFE", "ImprimirUFsPercurso", false);
  } catch (const std::exception& e) {
    throw EvizMDFeLoadConfigException::CreateFmt("Não foi possível carregar as configurações no Componente. %s",
                                                 {e.what()});
  }
  DoOnProgress("LoadConfig: Componente MDFe configurado.");
}

void TvizMDFe::SalvarConfiguracoes(rtl::TMemIniFile& ini) {
  auto w = [&](const char* s, const char* k, const std::string& v) { ini.WriteString(s, k, v); };
  auto wb = [&](const char* s, const char* k, bool v) { w(s, k, v ? "1" : "0"); };
  w("MDFE", "UF", UF);
  w("MDFE", "CNPJ", CNPJ);
  w("MDFE", "NomeCertificado", rtl::Trim(NomeCertificado));
  w("MDFE", "ArquivoServidoresHom", ArquivoServidoresHom);
  w("MDFE", "ArquivoServidoresProd", ArquivoServidoresProd);
  w("MDFE", "TipoCertificado", rtl::UpperCase(vizMDFeUtils::TipoCertificadoToStr(TipoCertificado)));
  w("MDFE", "DiretorioEsquemas", FDiretorioEsquemas);
  w("MDFE", "DiretorioTemplates", FDiretorioTemplates);
  w("MDFE", "DiretorioLog", FDiretorioLog);
  w("MDFE", "DiretorioTemporario", FDiretorioTemporario);
  w("MDFE", "DiretorioLogErro", FDiretorioLogErro);
  w("MDFE", "Ambiente", Ambiente == vizCodes::akProducao ? "1" : "2");
  wb("MDFE", "ValidarEsquemaAntesEnvio", ValidarEsquemaAntesEnvio);
  w("MDFE", "Pincode", Proteger(PinCode));
  w("MDFE", "VersaoManual", vizMDFeUtils::VersaoManualToStr(VersaoManual));
  w("MDFE", "MaxSizeLoteEnvio", std::to_string(MaxSizeLoteEnvio));
  w("MDFE", "DiretorioXmlDestinatario", FDiretorioXmlDestinatario);
  w("MDFE", "TimeOut", std::to_string(TimeOut));
  w("MDFE", "UsuarioProxy", UsuarioProxy);
  w("MDFE", "SenhaProxy", Proteger(SenhaProxy));
  w("MDFE", "Proxy", Proxy);
  w("MDFE", "ModoOperacao", vizMDFeUtils::ModoOperacaoToStr(ModoOperacao));
  w("MDFE", "CaracteresRemoverAcentos", CaracteresRemoverAcentos);
  w("MDFE", "CaminhoCertificado", CaminhoCertificado);
  w("MDFE", "SenhaCertificado", Proteger(SenhaCertificado));
  wb("MDFE", "AtualizarArquivoServidores", AtualizarArquivoServidores);
  w("MDFE", "HttpLibs", HttpLibs);
  GravarVerificacaoServidor(ini, "MDFE");
  const vizMDFeUtils::TvizEmailSettings& m = FEmailSettings;
  wb("MAIL", "AnexarDamdfePDF", m.AnexarDAMDFEPDF);
  w("MAIL", "Servidor", m.ServidorSmtp);
  w("MAIL", "EmailRemetente", m.EmailRemetente);
  w("MAIL", "EmailDestinatario", m.EmailDestinatario);
  w("MAIL", "CCo", m.CCo);
  w("MAIL", "CC", m.CC);
  w("MAIL", "Assunto", m.Assunto);
  w("MAIL", "Mensagem", m.Mensagem);
  w("MAIL", "Usuario", m.Usuario);
  w("MAIL", "Senha", Proteger(m.Senha));
  w("MAIL", "Porta", std::to_string(m.Porta));
  wb("MAIL", "Autenticacao", m.Autenticacao);
  w("MAIL", "TimeOut", std::to_string(m.TimeOut));
  wb("MAIL", "ConteudoHtml", m.ConteudoHtml);
  wb("MAIL", "UseSecureBlackBox", m.UseSecureBlackBox);
  w("MAIL", "QtdeTentativas", std::to_string(m.QtdeTentativas));
  w("MAIL", "UseTLS", vizMDFeUtils::UseTLSToStr(m.UseTLS));
  const vizSettings::TDAMDFESettings& d = FDAMDFESettings;
  w("DAMDFE", "LogotipoEmitente", d.LogotipoEmitente);
  w("DAMDFE", "FraseContingencia", d.FraseContingencia);
  w("DAMDFE", "FraseHomologacao", d.FraseHomologacao);
  w("DAMDFE", "ModeloRetrato", d.ModeloRetrato);
  w("DAMDFE", "ModeloPaisagem", d.ModeloPaisagem);
  w("DAMDFE", "LineDelimiter", d.LineDelimiter);
  w("DAMDFE", "QtdeCopias", std::to_string(d.QtdeCopias));
  w("DAMDFE", "ModeloImpressao", d.ModeloImpressaoTexto());
  wb("DAMDFE", "ImprimirComposicaoCarga", d.ImprimirComposicaoCarga);
  wb("DAMDFE", "ImprimirUFsPercurso", d.ImprimirUFsPercurso);
}

void TvizMDFe::CheckConfig() {
  using E = EvizMDFeCheckConfigException;
  if (UF.empty()) throw E("O campo UF está vazio.");
  if (CNPJ.empty()) throw E("O campo CNPJ está vazio.");
  if (CNPJ.size() != 14 && CNPJ.size() != 11) throw E::CreateFmt("O CNPJ/CPF não possui 14 ou 11 digitos. %s", {CNPJ});
  if (ArquivoServidoresHom.empty()) throw E("O ArquivoServidoresHom não pode ser vazio.");
  if (ArquivoServidoresProd.empty()) throw E("O ArquivoServidoresProd não pode ser vazio.");
  if (FAmbienteInvalido) throw E("O Ambiente não pode ser vazio.");
  if (VersaoManual < vizMDFeUtils::vm10 || VersaoManual > vizMDFeUtils::vm30b)
    throw E("Versao Manual nao pode ser vazio.");
  const std::string log = FDiretorioLog;
  if (!vizPaths::vizDirectoryExists(DiretorioLog()))
    throw E::CreateFmt("O diretório para salvar os Logs, é inválido. %s", {log});
  vizGov::TvizGovUtils& u = ObterGovUtils();
  if (!vizPaths::FileExists(u.ExpandPath(ArquivoServidoresHom)))
    throw E::CreateFmt("Caminho dos servidores de Homologação inválido. %s", {u.ExpandPath(ArquivoServidoresHom)});
  if (Ambiente == vizCodes::akProducao && !vizPaths::FileExists(u.ExpandPath(ArquivoServidoresProd)))
    throw E::CreateFmt("Caminho dos servidores de Produção inválido. %s", {u.ExpandPath(ArquivoServidoresProd)});
  if (MaxSizeLoteEnvio < 1) throw E("O tamanho máximo para o lote está com valor menor que um.");
}

void TvizMDFe::CheckCertificate() {
  try {
    ObterGovX().CheckCertificate();
  } catch (const std::exception& e) {
    throw EvizMDFeChecaCertificadoException(e.what());
  }
}

void TvizMDFe::ListarCertificados(rtl::TStringList* aList) {
  DoOnProgress("ListarCertificados: Listando certificados");
  vizCertificadosKit::Listar(
      ObterGovX(), aList, [](const std::string& m) { throw EvizMDFeCheckParamsException(m); },
      [](const std::string& m) { throw EvizMDFeException(m); });
  DoOnProgress("ListarCertificados: Certificados listados");
}

bool TvizMDFe::RemoverCertificado(const std::string& CertificateName) {
  if (CertificateName.empty()) throw EvizMDFeCheckParamsException("Favor informar o nome do certificado");
  return vizCertificadosKit::Remover(ObterGovX(), CertificateName,
                                     [](const std::string& m) { throw EvizMDFeException(m); });
}

rtl::TDateTime TvizMDFe::GetVencimentoCertificado() {
  return vizCertificadosKit::Vencimento(ObterGovX(), [](const std::string& m) { throw EvizMDFeException(m); });
}

std::string TvizMDFe::ReformatXml(const std::string& aXml) {
  try {
    return ObterGovUtils().ReformatXML(aXml);
  } catch (const std::exception& e) {
    throw EvizMDFeException(e.what());
  }
}

std::string TvizMDFe::DescompactarXMLZip(const std::string& aXML) {
  try {
    const std::string xml = ObterGovUtils().DecompressBase64Gz(rtl::Trim(aXML));
    if (xml.empty()) throw EvizMDFeException("Verifique se o conteúdo informado é um xml compactado válido");
    return xml;
  } catch (const std::exception& e) {
    throw EvizMDFeDescompactarXMLException(std::string("Ocorreu um erro ao descompactar o XML: ") + e.what());
  }
}

bool TvizMDFe::AtualizarVersao(const std::string& aVersao, const TAutoUpdaterMDFeOptions& aOpcoes) {
  using E = EvizMDFeAutoUpdaterException;
  if (rtl::Trim(aVersao).empty()) throw E("Favor preencher o parâmetro aVersao");
  if (!vizPaths::ValidarNumeroVersao(aVersao)) throw E("Parâmetro aVersao com valor inválido.");
  vizGov::TvizGovUtils& u = ObterGovUtils();
  const bool producao = Ambiente == vizCodes::akProducao;
  const std::string servidores = u.ExpandPath(producao ? ArquivoServidoresProd : ArquivoServidoresHom);
  if (!vizPaths::FileExists(servidores))
    throw E::CreateFmt(producao ? "Caminho do arquivo de servidor de Produção inválido. %s"
                                : "Caminho do arquivo de servidor de Homologação inválido. %s",
                       {producao ? ArquivoServidoresProd : ArquivoServidoresHom});
  if (!vizPaths::vizDirectoryExists(DiretorioEsquemas()))
    throw E::CreateFmt("Caminho da pasta Esquemas inválido. %s", {FDiretorioEsquemas});
  if (!vizPaths::vizDirectoryExists(DiretorioTemplates()))
    throw E::CreateFmt("Caminho da pasta Templates inválido. %s", {FDiretorioTemplates});
  auto opcao = [&](TAutoUpdaterMDFeOption o) { return std::string(aOpcoes.count(o) ? "1" : "0"); };
  const std::string conteudo = "pastaEsquemas=" + FDiretorioEsquemas + "\r\npastaTemplates=" + FDiretorioTemplates +
                               "\r\npastaInis=" + servidores.substr(0, servidores.rfind('/') + 1) +
                               "\r\nreiniciarAplicacao=" + opcao(auMDFeReiniciarAplicacao) +
                               "\r\nnaoAtualizarRTMs=" + opcao(auMDFeNaoAtualizarRTMs) +
                               "\r\nnaoMostrarProgresso=" + opcao(auMDFeNaoMostrarProgresso) + "\r\n";
  return !SolicitarAtualizacaoLocal(aVersao, "MDFE", conteudo, "GET", UrlAtualizador, 1000000000,
                                    static_cast<int>(::getpid()))
              .empty();
}

std::string TvizMDFe::SolicitarAtualizacaoLocal(const std::string& aVersao, const std::string& aDocumento,
                                                const std::string& aContent, const std::string& aMethod,
                                                const std::string& aURL, int aTimeout, int aPid) {
  return vizNFe::PedirAtualizadorLocal({aVersao, aDocumento, aPid, aTimeout, aURL, aMethod, aContent},
                                       [](const std::string& aMensagem) {
                                         throw EvizMDFeAutoUpdaterException(aMensagem);
                                       });
}

int TvizMDFe::ObterCodigoUF(const std::string& aUF) {
  const std::string codigo = CodigoDe(aUF);
  if (codigo.empty()) throw EvizMDFeException::CreateFmt("UF %s não encontrada.", {aUF});
  return Inteiro(codigo, 0);
}

// ---- service frame
std::string TvizMDFe::ObterVersaoLeiaute() const {
  return VersaoManual == vizMDFeUtils::vm10 ? "1.00" : "3.00";
}

std::string TvizMDFe::ObterCodigoUFLocal() const { return CodigoDe(UF); }

rtl::TMemIniFile& TvizMDFe::ObterArquivoServidores() {
  const std::string nome =
      ObterGovUtils().ExpandPath(Ambiente == vizCodes::akProducao ? ArquivoServidoresProd : ArquivoServidoresHom);
  if (!vizPaths::FileExists(nome))
    throw EvizMDFeArquivoNaoEncontradoException::CreateFmt("O arquivo de servidores informado não existe: %s", {nome});
  if (!FServidores || FArquivoServidoresAberto != nome) {
    FServidores = std::make_unique<rtl::TMemIniFile>(nome);
    FArquivoServidoresAberto = nome;
  }
  return *FServidores;
}

std::string TvizMDFe::ObterUrlServico(const std::string& aServico) {
  rtl::TMemIniFile& ini = ObterArquivoServidores();
  const std::string url = rtl::Trim(ini.ReadString(UF, aServico, ""));
  if (url.empty())
    throw EvizMDFeEnderecoNaoEncontradoException::CreateFmt("Servidor para %s não definido no arquivo: %s",
                                                            {aServico, FArquivoServidoresAberto});
  return url;
}

void TvizMDFe::UpdateIniServidores() {
  if (!AtualizarArquivoServidores) return;
  try {
    vizGov::TvizGovUtils& u = ObterGovUtils();
    const std::string prod = u.ExpandPath(ArquivoServidoresProd), hom = u.ExpandPath(ArquivoServidoresHom);
    if (vizNFe::ListasServidoresRecentes(prod, hom)) return;
    if (rtl::Trim(UrlServidores).empty()) {
      EvizMDFeException registro("Listas de servidores não atualizadas: endereço de atualização não configurado.");
      return;
    }
    vizNFe::BaixarListasServidores(
        {UrlServidores, "mdfe", prod, hom, ArquivoCAConfiavel, TimeOut > 0 ? TimeOut : 30000, ValidarListaServidoresMDFe});
    FServidores.reset();
  } catch (const std::exception& e) {
    // The operation goes on with the lists it has; the failure is on the exception log.
    EvizMDFeException registro(std::string("Listas de servidores não atualizadas: ") + e.what());
  }
}

std::string TvizMDFe::ObterTemplate(const std::string& aNome) {
  const std::string t = vizCTeMDFeTemplates::ObterTemplateMDFe(aNome);
  if (t.empty()) throw EvizMDFeArquivoNaoEncontradoException::CreateFmt("Arquivo de template não encontrado: %s", {aNome});
  return t;
}

std::string TvizMDFe::DiretorioMapeamento() {
  return vizPaths::IncludeTrailingDelimiter(DiretorioEsquemas() + vizMDFeUtils::VersaoManualToStr(VersaoManual));
}

std::string TvizMDFe::ObterArquivoEsquema(const std::string& aComando) {
  const std::string mapeamento = ArquivoMapeamento();
  if (!vizPaths::FileExists(mapeamento))
    throw EvizMDFeArquivoNaoEncontradoException::CreateFmt(
        "Arquivo %s utilizado na validação de esquema, não foi encontrado", {mapeamento});
  rtl::TMemIniFile ini(mapeamento);
  const std::string xsd = rtl::Trim(ini.ReadString("ValidarXML", aComando, ""));
  if (xsd.empty())
    throw EvizMDFeCheckParamsException::CreateFmt("Não foi encontrado mapeamento de XSD para o comando %s ", {aComando});
  return DiretorioMapeamento() + xsd;
}

void TvizMDFe::ValidarEsquema(const std::string& aXml, const std::string& aComando) {
  vizGov::TvizGovX& g = ObterGovX();
  try {
    g.ValidateSchema(aXml, kNsMDFe, ObterArquivoEsquema(aComando));
  } catch (const std::exception& e) {
    FErrosValidador.Clear();
    for (const std::string& l : g.GetValidatorErrors()) FErrosValidador.Add(l);
    throw EvizMDFeFalhaEsquemaException(e.what());
  }
}

}  // namespace vizMDFe
