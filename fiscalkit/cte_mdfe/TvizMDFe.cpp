/*
 * Keeps the settings of the MDF-e component and turns them into what its services need: folders,
 * server addresses, schema files and state codes. One table of keys drives both loading and
 * saving, with the rules for secrets and mail beside it, so a setting is described in a single
 * place. Folder getters fill a blank field with its default before resolving it, which lets later
 * code read the field itself. Service addresses come from an ini list that stays open until the
 * path changes or a download replaces it. Failures of the kit are caught or received through
 * callbacks and raised again as exceptions of this component.
 */
#include "fiscalkit/cte_mdfe/TvizMDFe.h"

#include <unistd.h>

#include <filesystem>

#include "fiscalkit/cte_mdfe/TvizCTeMDFeComum.h"
#include "fiscalkit/cte_mdfe/TvizCustomCTe.h"
#include "fiscalkit/foundation/vizCertificadosKit.h"
#include "fiscalkit/foundation/vizConfigTabela.h"
#include "fiscalkit/foundation/vizCTeMDFeTemplates.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFeServidores.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizMDFe {

namespace {

// Namespace handed to the kit's validator together with the schema file in ValidarEsquema.
constexpr const char* kNsMDFe = "http://www.portalfiscal.inf.br/mdfe";

// Each entry is two letters, "=" and the code, so the code starts at offset 3: "PR=41" gives "41".
// CodigoDe relies on that fixed shape.
const char* kEstados[] = {"AC=12", "AL=27", "AP=16", "AM=13", "BA=29", "CE=23", "DF=53", "ES=32", "GO=52", "MA=21",
                          "MT=51", "MS=50", "MG=31", "PA=15", "PB=25", "PR=41", "PE=26", "PI=22", "RJ=33", "RN=24",
                          "RS=43", "RO=11", "RR=14", "SC=42", "SP=35", "SE=28", "TO=17"};

// Turns a state abbreviation into its code text; blanks around it and letter case do not matter,
// so " pr " gives "41". An unknown state gives an empty text and the caller decides what that
// means: ObterCodigoUF raises, ObterCodigoUFLocal passes it on.
std::string CodigoDe(const std::string& aUF) {
  const std::string uf = rtl::UpperCase(rtl::Trim(aUF));
  // The comparison takes in the "=", so the whole key has to match and not just its beginning.
  for (const char* e : kEstados)
    if (uf.size() == 2 && std::string(e).compare(0, 3, uf + "=") == 0) return std::string(e + 3);
  return {};
}

// Gives d when the text is no number, so the caller never sees a conversion error.
int Inteiro(const std::string& s, int d) {
  int v = d;
  return rtl::TryStrToInt(rtl::Trim(s), v) ? v : d;
}

}  // namespace

const char* EnderecoPortalMDFe(bool aProducao) {
  return aProducao ? "https://dfe-portal.svrs.rs.gov.br/Mdfe/Servicos"
                   : "https://dfe-portal.svrs.rs.gov.br/Mdfe/ServicosHomologacao";
}

// The state names asked for here are the section names that ObterUrlServico later reads with UF,
// and the service names are its keys. A service outside these four is not demanded of a list; its
// absence shows when its address is asked for.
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
// host folder. Where the working folder is the host folder the default stays relative, as stores
// written before keep it.
std::string Resolver(vizGov::TvizGovUtils& u, std::string& aValor, const char* aPadrao, bool aCriar) {
  // aValor is the caller's field, not a copy: a blank one receives the default for good, and a
  // later SaveConfig stores it.
  if (rtl::Trim(aValor).empty()) {
    // The working folder counts for written folders alone; for a read folder the text stays empty,
    // which selects the plain relative default below.
    const std::string trabalho = aCriar ? vizPaths::WorkDir() : std::string();
    // The two parts are joined without a separator, so the working folder must end in one:
    // "/dados/" and "Log/" give "/dados/Log/".
    aValor = trabalho.empty() || trabalho == vizPaths::HostDir() ? std::string(aPadrao) : trabalho + aPadrao;
  }
  // Only the local copy is expanded. The field keeps the text as configured, so a relative folder
  // remains relative in the store.
  std::string p = u.ExpandPath(aValor);
  if (aCriar) vizPaths::ForceDirectories(p);
  // A written folder always ends in a delimiter, so callers can append a file name directly. A
  // read folder that does not exist comes back as expanded, and callers such as AtualizarVersao
  // test for it themselves.
  if (aCriar || vizPaths::vizDirectoryExists(p)) p = vizPaths::IncludeTrailingDelimiter(p);
  return p;
}
}  // namespace

std::string TvizMDFe::DiretorioLog() {
  // Unlike the other getters, this one writes the resolved path back into the field. After the
  // first call the configured text is gone, which is why CheckConfig copies it beforehand.
  FDiretorioLog = Resolver(ObterGovUtils(), FDiretorioLog, "Log/", true);
  return FDiretorioLog;
}
std::string TvizMDFe::DiretorioLogErro() { return Resolver(ObterGovUtils(), FDiretorioLogErro, "LogErro/", true); }
// The config table calls this setter for the "DiretorioLogErro" key, first in the load order, so
// the exception log already has its folder when the remaining keys are read.
void TvizMDFe::SetDiretorioLogErro(const std::string& aValue) {
  FDiretorioLogErro = aValue;
  // The qualified name reaches the free function of the namespace; without it the member of the
  // same name would be found and call itself endlessly. The field is set first because
  // DiretorioLogErro() resolves, and if need be defaults and creates, what the field holds.
  vizMDFe::SetDiretorioLogErro(DiretorioLogErro());
}
// Schemas and templates are input, so these two getters pass false and never create the folder.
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
  // The host folder is tested before the argument is looked at, so even an absolute path fails
  // when that folder is missing.
  if (!vizPaths::vizDirectoryExists(host))
    throw EvizMDFeDirNotFoundException("Não foi possível encontrar o Diretório Atual: " + host);
  if (aConfigFile.empty()) return host + "mdfeConfig.ini";
  const std::string expandido = ObterGovUtils().ExpandPath(aConfigFile);
  // When the name stands for an existing folder, the default file name is added to its part up to
  // the last separator, either slash being accepted: "conf/" keeps "conf/" and gets
  // "mdfeConfig.ini" after it.
  if (vizPaths::vizDirectoryExists(expandido)) {
    const auto barra = aConfigFile.find_last_of("/\\");
    const std::string pasta = barra == std::string::npos ? std::string() : aConfigFile.substr(0, barra + 1);
    return ObterGovUtils().ExpandPath(pasta) + (pasta.empty() ? host : std::string()) + "mdfeConfig.ini";
  }
  if (vizPaths::FileExists(expandido)) return expandido;
  // Second chance: the folder part is dropped and the bare file name is looked up in the host
  // folder, so "outra/meu.ini" can still find "meu.ini" there.
  const std::string nome = std::filesystem::path(aConfigFile).filename().string();
  if (vizPaths::FileExists(host + nome)) return host + nome;
  // With no file found the name goes back as given. SaveConfig can then start a new file under it,
  // while LoadConfig refuses it.
  return aConfigFile;
}

void TvizMDFe::LoadConfig(const std::string& aConfigFile) {
  const std::string arquivo = ResolverArquivoConfig(aConfigFile);
  // ResolverArquivoConfig may answer with a name that does not exist, so the test belongs here,
  // before any setting is touched.
  if (!vizPaths::FileExists(arquivo))
    throw EvizMDFeArquivoNaoEncontradoException::CreateFmt("Arquivo ini de configuração não foi encontrado em %s",
                                                           {arquivo});
  DoOnProgress("LoadConfig: Configurando o componente MDFe, arquivo " + arquivo);
  rtl::TMemIniFile ini(arquivo);
  CarregarConfiguracoes(ini);
}

// Reads the settings from an ini object already in memory. The object remains the caller's; a null
// pointer is refused as a load failure before any progress is reported.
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
  // The table writes into the ini object in memory; this call is what brings the keys to disk. The
  // final progress message therefore follows it.
  ini.UpdateFile();
  DoOnProgress("SaveConfig: As configurações foram armazenadas em: " + arquivo);
}

// Fills the caller's object and stops there: nothing is written to disk, so a caller who wants a
// file has to save the object.
void TvizMDFe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  if (!aIniContent) throw EvizMDFeSaveConfigException("Tstrings não está instanciado para realizar SaveConfig");
  DoOnProgress("SaveConfig: Salvando as configurações do componente no TStrings");
  SalvarConfiguracoes(*aIniContent);
  DoOnProgress("SaveConfig: Configuracoes atualizadas com sucesso");
}

// Used with Desproteger by RegrasConfig for the secret keys. The two must stay inverse to each
// other, or secrets already stored can no longer be read.
std::string TvizMDFe::Proteger(const std::string& aValor) {
  return vizCTeMDFe::ProtegerSegredo(ObterGovUtils(), aValor);
}

std::string TvizMDFe::Desproteger(const std::string& aValor) {
  return vizCTeMDFe::DesprotegerSegredo(ObterGovUtils(), aValor);
}

// The store's keys in the order they are written, each with its place in the load order.
const std::vector<vizConfigStore::TChave<TvizMDFe>>& TvizMDFe::TabelaConfig() {
  using M = TvizMDFe;
  using vizConfigStore::TTipoChave;
  using namespace vizConfigStore::tipos;
  // A row holds section, key, kind, default text, load position, reader and writer. Row order
  // decides the saved file, the number decides loading: UF is written first but loaded at 15,
  // DiretorioLogErro at 1. The lambdas capture nothing and get the component as an argument, so
  // one table serves every instance. Readers take the folder fields and not the getters, so saving
  // neither resolves nor creates folders. Defaults can differ from the member initialisers:
  // VersaoManual is "3.00b" here but vm30a in a component that never loaded a store.
  static const std::vector<vizConfigStore::TChave<M>> tabela = {
      {"MDFE", "UF", T, "PR", 15, [](M& c) { return c.UF; }, [](M& c, const std::string& v) { c.UF = v; }},
      {"MDFE", "CNPJ", T, "", 3, [](M& c) { return c.CNPJ; }, [](M& c, const std::string& v) { c.CNPJ = v; }},
      {"MDFE", "NomeCertificado", T, "", 4, [](M& c) { return rtl::Trim(c.NomeCertificado); },
       [](M& c, const std::string& v) { c.NomeCertificado = v; }},
      {"MDFE", "ArquivoServidoresHom", T, "mdfeServidoresHom.ini", 5, [](M& c) { return c.ArquivoServidoresHom; },
       [](M& c, const std::string& v) { c.ArquivoServidoresHom = v; }},
      {"MDFE", "ArquivoServidoresProd", T, "mdfeServidoresProd.ini", 6, [](M& c) { return c.ArquivoServidoresProd; },
       [](M& c, const std::string& v) { c.ArquivoServidoresProd = v; }},
      {"MDFE", "TipoCertificado", T, "FILE", 22,
       [](M& c) { return rtl::UpperCase(vizMDFeUtils::TipoCertificadoToStr(c.TipoCertificado)); },
       [](M& c, const std::string& v) { c.TipoCertificado = vizMDFeUtils::StrToTipoCertificado(v); }},
      {"MDFE", "DiretorioEsquemas", T, "DiretorioEsquemas/", 18, [](M& c) { return c.FDiretorioEsquemas; },
       [](M& c, const std::string& v) { c.FDiretorioEsquemas = v; }},
      {"MDFE", "DiretorioTemplates", T, "DiretorioTemplates/", 19, [](M& c) { return c.FDiretorioTemplates; },
       [](M& c, const std::string& v) { c.FDiretorioTemplates = v; }},
      {"MDFE", "DiretorioLog", T, "Log/", 2, [](M& c) { return c.FDiretorioLog; },
       [](M& c, const std::string& v) { c.FDiretorioLog = v; }},
      {"MDFE", "DiretorioTemporario", T, "", 23, [](M& c) { return c.FDiretorioTemporario; },
       [](M& c, const std::string& v) { c.FDiretorioTemporario = v; }},
      {"MDFE", "DiretorioLogErro", T, "", 1, [](M& c) { return c.FDiretorioLogErro; },
       [](M& c, const std::string& v) { c.SetDiretorioLogErro(v); }},
      // 1 production, 2 homologation; another number loads and fails the configuration check.
      {"MDFE", "Ambiente", N, "2", 7, [](M& c) { return std::string(c.Ambiente == vizCodes::akProducao ? "1" : "2"); },
       [](M& c, const std::string& v) {
         const int ambiente = vizConfigStore::Inteiro(v, 2);
         // Ambiente has just two values and cannot show a bad number, so the flag remembers it for
         // CheckConfig. With "3" the flag is set; loading "1" or "2" later clears it.
         c.FAmbienteInvalido = ambiente != 1 && ambiente != 2;
         // Anything but 1 becomes homologation, so a bad number in the store never leads to
         // production.
         c.Ambiente = ambiente == 1 ? vizCodes::akProducao : vizCodes::akHomologacao;
       }},
      {"MDFE", "ValidarEsquemaAntesEnvio", B, "1", 8,
       [](M& c) { return vizConfigStore::TextoLogico(c.ValidarEsquemaAntesEnvio); },
       [](M& c, const std::string& v) { c.ValidarEsquemaAntesEnvio = v == "1"; }},
      {"MDFE", "Pincode", S, "", 20, [](M& c) { return c.PinCode; }, [](M& c, const std::string& v) { c.PinCode = v; }},
      {"MDFE", "VersaoManual", T, "3.00b", 14, [](M& c) { return vizMDFeUtils::VersaoManualToStr(c.VersaoManual); },
       [](M& c, const std::string& v) { c.VersaoManual = vizMDFeUtils::StrToVersaoManual(v); }},
      {"MDFE", "MaxSizeLoteEnvio", N, "2048", 16, [](M& c) { return std::to_string(c.MaxSizeLoteEnvio); },
       [](M& c, const std::string& v) { c.MaxSizeLoteEnvio = vizConfigStore::Inteiro(v, 0); }},
      {"MDFE", "DiretorioXmlDestinatario", T, "DiretorioXmlDestinatario/", 17,
       [](M& c) { return c.FDiretorioXmlDestinatario; },
       [](M& c, const std::string& v) { c.FDiretorioXmlDestinatario = v; }},
      {"MDFE", "TimeOut", N, "0", 12, [](M& c) { return std::to_string(c.TimeOut); },
       [](M& c, const std::string& v) { c.TimeOut = vizConfigStore::Inteiro(v, 0); }},
      {"MDFE", "UsuarioProxy", T, "UsuarioProxy", 10, [](M& c) { return c.UsuarioProxy; },
       [](M& c, const std::string& v) { c.UsuarioProxy = v; }},
      {"MDFE", "SenhaProxy", S, "SenhaProxy", 11, [](M& c) { return c.SenhaProxy; },
       [](M& c, const std::string& v) { c.SenhaProxy = v; }},
      {"MDFE", "Proxy", T, "Proxy", 9, [](M& c) { return c.Proxy; }, [](M& c, const std::string& v) { c.Proxy = v; }},
      {"MDFE", "ModoOperacao", T, "", 21, [](M& c) { return vizMDFeUtils::ModoOperacaoToStr(c.ModoOperacao); },
       [](M& c, const std::string& v) { c.ModoOperacao = vizMDFeUtils::StrToModoOperacao(v); }},
      {"MDFE", "CaracteresRemoverAcentos", T, nullptr, 13, [](M& c) { return c.CaracteresRemoverAcentos; },
       [](M& c, const std::string& v) { c.CaracteresRemoverAcentos = v; }},
      {"MDFE", "CaminhoCertificado", T, "", 24, [](M& c) { return c.CaminhoCertificado; },
       [](M& c, const std::string& v) { c.CaminhoCertificado = v; }},
      {"MDFE", "SenhaCertificado", S, "", 25, [](M& c) { return c.SenhaCertificado; },
       [](M& c, const std::string& v) { c.SenhaCertificado = v; }},
      {"MDFE", "AtualizarArquivoServidores", B, "1", 26,
       [](M& c) { return vizConfigStore::TextoLogico(c.AtualizarArquivoServidores); },
       [](M& c, const std::string& v) { c.AtualizarArquivoServidores = v == "1"; }},
      {"MDFE", "HttpLibs", T, "", 27, [](M& c) { return c.HttpLibs; },
       [](M& c, const std::string& v) { c.HttpLibs = v; }},
      // Written once configured, as the certificate checks below.
      vizConfigStore::Membro<M, &M::ArquivoCAConfiavel>("MDFE", "ArquivoCAConfiavel", T, "", 27,
                                                        vizConfigStore::Preenchido<M, &M::ArquivoCAConfiavel>),
      vizConfigStore::ChaveArquivoCACertificado<M>("MDFE", 27),
      vizConfigStore::ChaveArquivoListaRevogacao<M>("MDFE", 27),
      vizConfigStore::ChaveArquivoListaRevogacaoServidor<M>("MDFE", 27),
      {"MAIL", "AnexarDamdfePDF", B, "1", 28,
       [](M& c) { return vizConfigStore::TextoLogico(c.FEmailSettings.AnexarDAMDFEPDF); },
       [](M& c, const std::string& v) { c.FEmailSettings.AnexarDAMDFEPDF = v == "1"; }},
      {"MAIL", nullptr, TTipoChave::Email, nullptr, 29, nullptr, nullptr},
      {"DAMDFE", "LogotipoEmitente", T, "", 30, [](M& c) { return c.FDAMDFESettings.LogotipoEmitente; },
       [](M& c, const std::string& v) { c.FDAMDFESettings.LogotipoEmitente = v; }},
      {"DAMDFE", "FraseContingencia", T,
       "Impressão em contingência. Obrigatória a autorização em 24 horas após esta impressão.", 31,
       [](M& c) { return c.FDAMDFESettings.FraseContingencia; },
       [](M& c, const std::string& v) { c.FDAMDFESettings.FraseContingencia = v; }},
      {"DAMDFE", "FraseHomologacao", T, "SEM VALOR FISCAL", 32, [](M& c) { return c.FDAMDFESettings.FraseHomologacao; },
       [](M& c, const std::string& v) { c.FDAMDFESettings.FraseHomologacao = v; }},
      {"DAMDFE", "ModeloRetrato", T, "", 33, [](M& c) { return c.FDAMDFESettings.ModeloRetrato; },
       [](M& c, const std::string& v) { c.FDAMDFESettings.ModeloRetrato = v; }},
      {"DAMDFE", "ModeloPaisagem", T, "", 34, [](M& c) { return c.FDAMDFESettings.ModeloPaisagem; },
       [](M& c, const std::string& v) { c.FDAMDFESettings.ModeloPaisagem = v; }},
      {"DAMDFE", "LineDelimiter", T, "", 35, [](M& c) { return c.FDAMDFESettings.LineDelimiter; },
       [](M& c, const std::string& v) { c.FDAMDFESettings.LineDelimiter = v; }},
      {"DAMDFE", "QtdeCopias", N, "1", 36, [](M& c) { return std::to_string(c.FDAMDFESettings.QtdeCopias); },
       [](M& c, const std::string& v) { c.FDAMDFESettings.QtdeCopias = vizConfigStore::Inteiro(v, 0); }},
      {"DAMDFE", "ModeloImpressao", T, "Retrato", 37, [](M& c) { return c.FDAMDFESettings.ModeloImpressaoTexto(); },
       [](M& c, const std::string& v) {
         // Only "PAISAGEM", in any case and with blanks around it, selects landscape (2). Every
         // other text, an empty one included, is portrait (1).
         c.FDAMDFESettings.SetModeloImpressao(rtl::UpperCase(rtl::Trim(v)) == "PAISAGEM" ? 2 : 1);
       }},
      {"DAMDFE", "ImprimirComposicaoCarga", B, "1", 38,
       [](M& c) { return vizConfigStore::TextoLogico(c.FDAMDFESettings.ImprimirComposicaoCarga); },
       [](M& c, const std::string& v) { c.FDAMDFESettings.ImprimirComposicaoCarga = v == "1"; }},
      {"DAMDFE", "ImprimirUFsPercurso", B, "0", 39,
       [](M& c) { return vizConfigStore::TextoLogico(c.FDAMDFESettings.ImprimirUFsPercurso); },
       [](M& c, const std::string& v) { c.FDAMDFESettings.ImprimirUFsPercurso = v == "1"; }},
  };
  return tabela;
}

const vizConfigStore::TRegrasConfig<TvizMDFe>& TvizMDFe::RegrasConfig() {
  using M = TvizMDFe;
  // The rules below keep a pointer to this list, so it has to be static and defined before them.
  static const std::vector<std::string> ordemEmail = {"Servidor",
                                                      "EmailRemetente",
                                                      "EmailDestinatario",
                                                      "CCo",
                                                      "CC",
                                                      "Assunto",
                                                      "Mensagem",
                                                      "Usuario",
                                                      "Senha",
                                                      "Porta",
                                                      "Autenticacao",
                                                      "TimeOut",
                                                      "ConteudoHtml",
                                                      "UseSecureBlackBox",
                                                      "QtdeTentativas",
                                                      "UseTLS"};
  // Gives the generic store code its way into this component: the private pair that protects
  // secrets, the mail settings behind the "MAIL" row and the reading of the TLS text. The lambdas
  // are written inside a member function because they use private members.
  static const vizConfigStore::TRegrasConfig<M> regras{
      "MDFE",
      true,
      [](M& c, const std::string& v) { return c.Proteger(v); },
      [](M& c, const std::string& v) { return c.Desproteger(v); },
      [](M& c) -> vizSettings::TvizEmailSettingsBase& { return c.FEmailSettings; },
      [](M&, const std::string& v) { return vizMDFeUtils::StrToUseTLS(v); },
      &ordemEmail};
  return regras;
}

// Both LoadConfig overloads end here, so a failure has the same exception class whether the
// settings come from a file or from memory.
void TvizMDFe::CarregarConfiguracoes(rtl::TMemIniFile& ini) {
  try {
    // The writers of the table set the component's fields directly and nothing here restores
    // earlier values. After a failure, settings may therefore be a mix of old and new until a load
    // succeeds.
    vizConfigStore::CarregarTabela(*this, ini, TabelaConfig(), RegrasConfig());
  } catch (const std::exception& e) {
    throw EvizMDFeLoadConfigException::CreateFmt("Não foi possível carregar as configurações no Componente. %s",
                                                 {e.what()});
  }
  DoOnProgress("LoadConfig: Componente MDFe configurado.");
}

// Errors of the writing are not wrapped as those of loading are; they reach the caller of
// SaveConfig as raised.
void TvizMDFe::SalvarConfiguracoes(rtl::TMemIniFile& ini) {
  vizConfigStore::GravarTabela(*this, ini, TabelaConfig(), RegrasConfig());
}

// The tests run from plain field checks to those that touch the disk and stop at the first
// failure, so the caller sees one problem at a time.
void TvizMDFe::CheckConfig() {
  using E = EvizMDFeCheckConfigException;
  if (UF.empty()) throw E("O campo UF está vazio.");
  if (CNPJ.empty()) throw E("O campo CNPJ está vazio.");
  // The length counts characters, not digits: a CNPJ written with its punctuation has 18 and is
  // refused. 14 is a company's CNPJ, 11 a person's CPF.
  if (CNPJ.size() != 14 && CNPJ.size() != 11) throw E::CreateFmt("O CNPJ/CPF não possui 14 ou 11 digitos. %s", {CNPJ});
  if (ArquivoServidoresHom.empty()) throw E("O ArquivoServidoresHom não pode ser vazio.");
  if (ArquivoServidoresProd.empty()) throw E("O ArquivoServidoresProd não pode ser vazio.");
  if (FAmbienteInvalido) throw E("O Ambiente não pode ser vazio.");
  // A range test on the enum, which needs vm10 to stay the lowest and vm30b the highest valid
  // version. A newer version means moving the upper bound too.
  if (VersaoManual < vizMDFeUtils::vm10 || VersaoManual > vizMDFeUtils::vm30b)
    throw E("Versao Manual nao pode ser vazio.");
  // Copied before DiretorioLog() replaces the field with the resolved path, so the message shows
  // what was configured. That call also creates the folder, so the test is about a folder that is
  // still not there afterwards.
  const std::string log = FDiretorioLog;
  if (!vizPaths::vizDirectoryExists(DiretorioLog()))
    throw E::CreateFmt("O diretório para salvar os Logs, é inválido. %s", {log});
  vizGov::TvizGovUtils& u = ObterGovUtils();
  if (!vizPaths::FileExists(u.ExpandPath(ArquivoServidoresHom)))
    throw E::CreateFmt("Caminho dos servidores de Homologação inválido. %s", {u.ExpandPath(ArquivoServidoresHom)});
  // The production list has to exist only when production is selected, whereas the homologation
  // list above is required in both environments.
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
  // The kit reports problems through the two callbacks, which throw: the first as a wrong
  // parameter, the second as a general failure. The closing progress message is thus reached only
  // when neither was called.
  vizCertificadosKit::Listar(
      ObterGovX(), aList, [](const std::string& m) { throw EvizMDFeCheckParamsException(m); },
      [](const std::string& m) { throw EvizMDFeException(m); });
  DoOnProgress("ListarCertificados: Certificados listados");
}

bool TvizMDFe::RemoverCertificado(const std::string& CertificateName) {
  // An empty name is stopped here, before the certificate store is reached.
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
  // Two callbacks keep two classes of failure apart: the general exception and the one for a text
  // that cannot be unpacked.
  return vizCTeMDFe::DescompactarXml(
      ObterGovUtils(), aXML, [](const std::string& m) { throw EvizMDFeException(m); },
      [](const std::string& m) { throw EvizMDFeDescompactarXMLException(m); });
}

// Checks version, server list and folders before the updater is contacted, so a wrong setting
// raises and the false answer is left for an updater that returned an empty text.
bool TvizMDFe::AtualizarVersao(const std::string& aVersao, const TAutoUpdaterMDFeOptions& aOpcoes) {
  using E = EvizMDFeAutoUpdaterException;
  if (rtl::Trim(aVersao).empty()) throw E("Favor preencher o parâmetro aVersao");
  if (!vizPaths::ValidarNumeroVersao(aVersao)) throw E("Parâmetro aVersao com valor inválido.");
  vizGov::TvizGovUtils& u = ObterGovUtils();
  const bool producao = Ambiente == vizCodes::akProducao;
  // Just the list of the selected environment is tested; its folder is what the updater receives
  // as the place of the ini files.
  const std::string servidores = u.ExpandPath(producao ? ArquivoServidoresProd : ArquivoServidoresHom);
  if (!vizPaths::FileExists(servidores))
    throw E::CreateFmt(producao ? "Caminho do arquivo de servidor de Produção inválido. %s"
                                : "Caminho do arquivo de servidor de Homologação inválido. %s",
                       {producao ? ArquivoServidoresProd : ArquivoServidoresHom});
  // Besides testing the folder, this getter fills a blank FDiretorioEsquemas with its default, as
  // the next one does for the templates. The request text below reads the fields, so both calls
  // must come before it.
  if (!vizPaths::vizDirectoryExists(DiretorioEsquemas()))
    throw E::CreateFmt("Caminho da pasta Esquemas inválido. %s", {FDiretorioEsquemas});
  if (!vizPaths::vizDirectoryExists(DiretorioTemplates()))
    throw E::CreateFmt("Caminho da pasta Templates inválido. %s", {FDiretorioTemplates});
  // An option counts as on when the set contains it and is sent as "1", else as "0".
  auto opcao = [&](TAutoUpdaterMDFeOption o) { return std::string(aOpcoes.count(o) ? "1" : "0"); };
  // One "key=value" per line, each closed by CR LF. The ini folder is the path up to and including
  // the last "/": "/app/ini/servidores.ini" gives "/app/ini/".
  const std::string conteudo = "pastaEsquemas=" + FDiretorioEsquemas + "\r\npastaTemplates=" + FDiretorioTemplates +
                               "\r\npastaInis=" + servidores.substr(0, servidores.rfind('/') + 1) +
                               "\r\nreiniciarAplicacao=" + opcao(auMDFeReiniciarAplicacao) +
                               "\r\nnaoAtualizarRTMs=" + opcao(auMDFeNaoAtualizarRTMs) +
                               "\r\nnaoMostrarProgresso=" + opcao(auMDFeNaoMostrarProgresso) + "\r\n";
  // The process id identifies this running program to the updater. The request goes through a
  // virtual method, so a derived class can replace it without repeating the checks above.
  return !SolicitarAtualizacaoLocal(aVersao, "MDFE", conteudo, "GET", UrlAtualizador, 1000000000,
                                    static_cast<int>(::getpid()))
              .empty();
}

std::string TvizMDFe::SolicitarAtualizacaoLocal(const std::string& aVersao, const std::string& aDocumento,
                                                const std::string& aContent, const std::string& aMethod,
                                                const std::string& aURL, int aTimeout, int aPid) {
  // The request is filled by position and in another order than the parameters: process id and
  // timeout come third and fourth, then address, method and content. Several neighbours are
  // strings, so the compiler would not notice two of them swapped.
  return vizNFe::PedirAtualizadorLocal({aVersao, aDocumento, aPid, aTimeout, aURL, aMethod, aContent},
                                       [](const std::string& aMensagem) {
                                         throw EvizMDFeAutoUpdaterException(aMensagem);
                                       });
}

int TvizMDFe::ObterCodigoUF(const std::string& aUF) {
  // Goes through the normalising lookup, so "pr" gives 41, while an unknown state raises with the
  // text as the caller wrote it.
  const std::string codigo = CodigoDe(aUF);
  if (codigo.empty()) throw EvizMDFeException::CreateFmt("UF %s não encontrada.", {aUF});
  return Inteiro(codigo, 0);
}

// ---- service frame
std::string TvizMDFe::ObterVersaoLeiaute() const {
  // Versions 3.00a and 3.00b share one layout number; they differ in their schema folder, see
  // DiretorioMapeamento.
  return VersaoManual == vizMDFeUtils::vm10 ? "1.00" : "3.00";
}

// Does not raise for an unknown UF as ObterCodigoUF does: the answer is then empty.
std::string TvizMDFe::ObterCodigoUFLocal() const { return CodigoDe(UF); }

// Keeps the parsed list between calls. The reference is good until the list is reopened for
// another path or dropped by UpdateIniServidores, so it should not be stored.
rtl::TMemIniFile& TvizMDFe::ObterArquivoServidores() {
  const std::string nome =
      ObterGovUtils().ExpandPath(Ambiente == vizCodes::akProducao ? ArquivoServidoresProd : ArquivoServidoresHom);
  if (!vizPaths::FileExists(nome))
    throw EvizMDFeArquivoNaoEncontradoException::CreateFmt("O arquivo de servidores informado não existe: %s", {nome});
  // The path serves as the cache key: switching Ambiente or naming another file changes it and
  // forces a new read, with no explicit reset needed.
  if (!FServidores || FArquivoServidoresAberto != nome) {
    FServidores = std::make_unique<rtl::TMemIniFile>(nome);
    // Recorded after the file was opened, so if opening throws, the old list and its name still
    // belong together.
    FArquivoServidoresAberto = nome;
  }
  return *FServidores;
}

std::string TvizMDFe::ObterUrlServico(const std::string& aServico) {
  rtl::TMemIniFile& ini = ObterArquivoServidores();
  // UF is used as the section name as it stands, without the trimming and upper-casing of
  // CodigoDe.
  const std::string url = rtl::Trim(ini.ReadString(UF, aServico, ""));
  // A missing section, a missing key and a blank address all end here. The file named in the
  // message is the one ObterArquivoServidores has just made current.
  if (url.empty())
    throw EvizMDFeEnderecoNaoEncontradoException::CreateFmt("Servidor para %s não definido no arquivo: %s",
                                                            {aServico, FArquivoServidoresAberto});
  return url;
}

void TvizMDFe::UpdateIniServidores() {
  if (!AtualizarArquivoServidores) return;
  // Neither the callback nor the handler throws. Creating the exception object is what writes the
  // log line, so the seemingly idle "registro" variables must stay.
  try {
    // A TimeOut of 0 becomes 30000 ms for the download; a positive one, say 5000, is passed on as
    // it is.
    vizGov::TvizGovUtils& u = ObterGovUtils();
    // Lists replaced on disk are read again at the next use.
    if (vizCTeMDFe::AtualizarServidores(
            {UrlServidores, "mdfe", u.ExpandPath(ArquivoServidoresProd), u.ExpandPath(ArquivoServidoresHom),
             ArquivoCAConfiavel, TimeOut > 0 ? TimeOut : 30000, ValidarListaServidoresMDFe},
            [](const std::string& m) { EvizMDFeException registro(m); }))
      FServidores.reset();
  } catch (const std::exception& e) {
    // The operation goes on with the lists it has; the failure is on the exception log.
    EvizMDFeException registro(std::string("Listas de servidores não atualizadas: ") + e.what());
  }
}

std::string TvizMDFe::ObterTemplate(const std::string& aNome) {
  // The lookup signals an unknown name by an empty text, so a template can never legitimately be
  // empty.
  const std::string t = vizCTeMDFeTemplates::ObterTemplateMDFe(aNome);
  if (t.empty()) throw EvizMDFeArquivoNaoEncontradoException::CreateFmt("Arquivo de template não encontrado: %s", {aNome});
  return t;
}

std::string TvizMDFe::DiretorioMapeamento() {
  // The folder follows the manual version, not the layout number: 3.00a and 3.00b each have their
  // own schemas and mapping, though both send "3.00".
  return vizPaths::IncludeTrailingDelimiter(DiretorioEsquemas() + vizMDFeUtils::VersaoManualToStr(VersaoManual));
}

std::string TvizMDFe::ObterArquivoEsquema(const std::string& aComando) {
  const std::string mapeamento = ArquivoMapeamento();
  if (!vizPaths::FileExists(mapeamento))
    throw EvizMDFeArquivoNaoEncontradoException::CreateFmt(
        "Arquivo %s utilizado na validação de esquema, não foi encontrado", {mapeamento});
  // The mapping has ini form: its section "ValidarXML" gives the schema file name for each
  // command, relative to the folder the mapping itself is in.
  rtl::TMemIniFile ini(mapeamento);
  const std::string xsd = rtl::Trim(ini.ReadString("ValidarXML", aComando, ""));
  // A command without an entry is reported as a wrong parameter, apart from the missing mapping
  // file above, which is a file not found.
  if (xsd.empty())
    throw EvizMDFeCheckParamsException::CreateFmt("Não foi encontrado mapeamento de XSD para o comando %s ", {aComando});
  return DiretorioMapeamento() + xsd;
}

void TvizMDFe::ValidarEsquema(const std::string& aXml, const std::string& aComando) {
  // Obtained outside the try, so a failure while setting up the kit's server passes as raised and
  // is not reported as a schema error.
  vizGov::TvizGovX& g = ObterGovX();
  try {
    // The schema file is looked up inside the try, so a missing mapping or command also reaches
    // the caller as EvizMDFeFalhaEsquemaException, with the original message.
    g.ValidateSchema(aXml, kNsMDFe, ObterArquivoEsquema(aComando));
  } catch (const std::exception& e) {
    // The list is rebuilt on failure only; after a successful validation it still holds the lines
    // of the previous failure. Read it in response to this exception.
    FErrosValidador.Clear();
    for (const std::string& l : g.GetValidatorErrors()) FErrosValidador.Add(l);
    throw EvizMDFeFalhaEsquemaException(e.what());
  }
}

}  // namespace vizMDFe
