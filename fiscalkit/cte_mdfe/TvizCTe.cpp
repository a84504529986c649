/*
 * Sets up the CT-e component, moves its settings between the object and an ini store, and tests
 * them on request. Loading and saving walk the same table, TabelaConfig, whose rows pair a key
 * with the code that reads and writes the matching setting, under the rules that RegrasConfig
 * supplies. The public LoadConfig and SaveConfig overloads choose the ini, either a file opened
 * here or an object of the caller, and CarregarConfiguracoes or SalvarConfiguracoes then does the
 * transfer through ConfigINI(). CheckConfig and ChecarEmailConfig look at the values held in the
 * object, not at the store, so they belong after a load.
 */
#include "fiscalkit/cte_mdfe/TvizCTe.h"

#include "fiscalkit/cte_mdfe/TvizCTeMDFeComum.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizConfigTabela.h"
#include "fiscalkit/foundation/vizIniEmprestado.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

using vizConfigStore::Inteiro;

TvizCTe::TvizCTe() {
  // This virtual call made during construction reaches the version of this class, even when the
  // object being built is of a class derived from it.
  PreencherListaEstados();
  // FVersaoManual already starts as vm300. The call is needed for the other two copies of the
  // version, the one of the base class and the text in the print settings.
  SetVersaoManual(vizCTeUtils::vm300);
  SetMappingFileName("MappingCTe.txt");
  SetMappingFileNameCCe("MappingCCeCTe.txt");
}

TvizCTe::~TvizCTe() = default;

void TvizCTe::PreencherListaEstados() {
  PreencherEstadosIBGE();
}

// The version is held in three places: FVersaoManual, VersaoManualCustom and, as text,
// FDacteSettings.VersaoManual. Change it through this setter only, as the "VersaoManual" row of
// the table does; assigning one of them directly lets schema folder, base class and print settings
// disagree.
void TvizCTe::SetVersaoManual(TVersaoManualCTe aValue) {
  FVersaoManual = aValue;
  VersaoManualCustom = aValue;
  FDacteSettings.VersaoManual = TvizCTEUtils::VersaoManualToStr(aValue);
}

std::string TvizCTe::GetDiretorioEsquemasVersao(bool aSimplificado) const {
  // No separator is put between the schema folder and the version, so DiretorioEsquemas() has to
  // end in one. With "Esquemas/" and version 4.00 the result is "Esquemas/4.00/", or
  // "Esquemas/4.00/SIMP/" for the simplified document.
  return DiretorioEsquemas() + TvizCTEUtils::VersaoManualToStr(FVersaoManual) + (aSimplificado ? "/SIMP/" : "/");
}

std::string TvizCTe::LoadTemplate(const std::string& aXMLFileName) {
  try {
    // The key uses backslashes on every platform because it names an entry of the built-in store,
    // for example "4.00\SP\" followed by the file name. The call names the base class explicitly;
    // without that, this override would call itself without end.
    return TvizCustomCTe::LoadTemplate(VersaoManualStr() + "\\" + Local() + "\\" + aXMLFileName);
  } catch (const EvizCTeException&) {
    // An error that already belongs to the component's family goes out with its own type and text;
    // the next handler converts the rest, so callers need to catch one family only.
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

// Looks the state up by its upper-case abbreviation, so "sp" and "SP" give the same code; with an
// entry "SP=35" the answer is 35. An unknown state and an entry whose value is not a number raise
// the same error, so no caller receives 0 as a code for a failed lookup.
int TvizCTe::ObterCodigoUF(const std::string& aUF) {
  int codigo = 0;
  if (FLocalList.IndexOfName(rtl::UpperCase(aUF)) < 0 ||
      !rtl::TryStrToInt(FLocalList.Values(rtl::UpperCase(aUF)), codigo))
    throw EvizCTeException("UF não encontrada", DiretorioLogErro());
  return codigo;
}

// ---- the store
void TvizCTe::LoadConfig(const std::string& aConfigFile) {
  // Errors derived from std::exception, the configuration ones included, leave as a plain
  // EvizCTeException with the same text. A caller can therefore not tell a missing file from a bad
  // value by the exception type.
  try {
    const std::string arquivo = GetINIFilePath(aConfigFile);
    // This test comes before FConfigINI is replaced, so a wrong path leaves the store opened
    // earlier in place.
    if (!vizPaths::FileExists(arquivo))
      throw EvizCTeConfigINIException::CreateFmt("Arquivo %s não foi encontrado", {arquivo}, DiretorioLogErro());
    // The new store stays in FConfigINI after the load, which is what lets a later SaveConfig with
    // an empty name write back to it. It also stays there when reading the settings fails.
    FConfigINI = std::make_unique<rtl::TMemIniFile>(arquivo);
    CarregarConfiguracoes();
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

// CarregarConfiguracoes and SalvarConfiguracoes take no ini argument and go through ConfigINI().
// The caller's object therefore has to stand in for FConfigINI while the action runs.
void TvizCTe::ComIniDoChamador(rtl::TMemIniFile* aIni, const std::function<void()>& aAcao) {
  vizSettings::ComIniEmprestado(FConfigINI, aIni, aAcao);
}

void TvizCTe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  try {
    // A null pointer is refused before it can take the place of the component's own store.
    if (!aIniContent)
      throw EvizCTeConfigINIException("O parâmetro não pode ser nil para reaizar o LoadConfig", DiretorioLogErro());
    ComIniDoChamador(aIniContent, [this] { CarregarConfiguracoes(); });
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::SaveConfig(const std::string& aConfigFile) {
  try {
    // An empty name saves to the store already held. A given name opens a store on that path and
    // keeps it, so later saves with an empty name go there too. Unlike in LoadConfig, the file
    // need not exist yet.
    if (!aConfigFile.empty()) FConfigINI = std::make_unique<rtl::TMemIniFile>(GetINIFilePath(aConfigFile));
    SalvarConfiguracoes();
    // A TMemIniFile collects its changes in memory; without this call nothing would reach the
    // disk.
    ConfigINI().UpdateFile();
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  try {
    if (!aIniContent)
      throw EvizCTeConfigINIException("O Parâmetro não pode ser nil para salvar as configurações", DiretorioLogErro());
    // Here UpdateFile is not called. The values are put into the caller's object, and writing that
    // object to disk is left to the caller.
    ComIniDoChamador(aIniContent, [this] { SalvarConfiguracoes(); });
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

// The store's keys in the order they are written, each with its place in the load order.
const std::vector<vizConfigStore::TChave<TvizCTe>>& TvizCTe::TabelaConfig() {
  using C = TvizCTe;
  using vizConfigStore::TextoLogico;
  using vizConfigStore::TTipoChave;
  using namespace vizConfigStore::tipos;
  // Rows stand in writing order, and the number after the default is the place in loading. The two
  // log folders load first (1 and 2) because later rows use them for errors: "VersaoManual", at 4,
  // passes DiretorioLog() to its conversion. A null section means SectionINI. "Repositorio" has no
  // setter, so it is written but sets nothing on loading. Logical rows count only "1" as true, so
  // "true" loads as false. "Ambiente" gives production only for 1; a stored 3 gives homologation.
  // Use S, not T, for a new password or PIN, as its existing rows do.
  static const std::vector<vizConfigStore::TChave<C>> tabela = {
      {nullptr, "Repositorio", T, "", 0, [](C& c) { return vizConfigStore::RepositorioCertificado(c.TipoCertificado); },
       nullptr},
      {"DACTE", "LogotipoEmitente", T, "", 36, [](C& c) { return c.FDacteSettings.LogotipoEmitente; },
       [](C& c, const std::string& v) { c.FDacteSettings.LogotipoEmitente = v; }},
      {"DACTE", "ModeloRetrato", T, nullptr, 37, [](C& c) { return c.FDacteSettings.ModeloRetrato; },
       [](C& c, const std::string& v) { c.FDacteSettings.ModeloRetrato = v; }},
      {"DACTE", "ModeloPaisagem", T, nullptr, 38, [](C& c) { return c.FDacteSettings.ModeloPaisagem; },
       [](C& c, const std::string& v) { c.FDacteSettings.ModeloPaisagem = v; }},
      {"DACTE", "ModeloRetratoSimplificado", T, nullptr, 39,
       [](C& c) { return c.FDacteSettings.ModeloRetratoSimplificado; },
       [](C& c, const std::string& v) { c.FDacteSettings.ModeloRetratoSimplificado = v; }},
      {"DACTE", "ModeloPaisagemSimplificado", T, nullptr, 40,
       [](C& c) { return c.FDacteSettings.ModeloPaisagemSimplificado; },
       [](C& c, const std::string& v) { c.FDacteSettings.ModeloPaisagemSimplificado = v; }},
      {"DACTE", "FraseHomologacao", T, nullptr, 41, [](C& c) { return c.FDacteSettings.FraseHomologacao; },
       [](C& c, const std::string& v) { c.FDacteSettings.FraseHomologacao = v; }},
      {"DACTE", "FraseContingencia", T, nullptr, 42, [](C& c) { return c.FDacteSettings.FraseContingencia; },
       [](C& c, const std::string& v) { c.FDacteSettings.FraseContingencia = v; }},
      {"DACTE", "QtdeCopias", N, "1", 43, [](C& c) { return std::to_string(c.FDacteSettings.QtdeCopias); },
       [](C& c, const std::string& v) { c.FDacteSettings.QtdeCopias = Inteiro(v, 0); }},
      {"DACTE", "LineDelimiter", T, "|", 44, [](C& c) { return c.FDacteSettings.LineDelimiter; },
       [](C& c, const std::string& v) { c.FDacteSettings.LineDelimiter = v; }},
      {"DACTE", "ModeloRTMCCe", T, nullptr, 45, [](C& c) { return c.FDacteSettings.ModeloRTMCCe; },
       [](C& c, const std::string& v) { c.FDacteSettings.ModeloRTMCCe = v; }},
      {nullptr, "VersaoManual", T, nullptr, 4, [](C& c) { return TvizCTEUtils::VersaoManualToStr(c.FVersaoManual); },
       [](C& c, const std::string& v) { c.SetVersaoManual(TvizCTEUtils::StrToVersaoManual(v, c.DiretorioLog())); }},
      {nullptr, "MaxSizeLoteEnvio", N, "500", 6, [](C& c) { return std::to_string(c.MaxSizeLoteEnvio); },
       [](C& c, const std::string& v) { c.MaxSizeLoteEnvio = Inteiro(v, 0); }},
      {nullptr, "DiretorioXmlTomadorServico", T, "XmlTomadorServico/", 7,
       [](C& c) { return c.DiretorioXmlTomadorServico(); },
       [](C& c, const std::string& v) { c.SetDiretorioXmlTomadorServico(v); }},
      {nullptr, "MappingFileName", T, "MappingCTe.txt", 5, [](C& c) { return c.MappingFileName(); },
       [](C& c, const std::string& v) { c.SetMappingFileName(v); }},
      {nullptr, "IgnoreInvalidCertificates", B, "0", 9, [](C& c) { return TextoLogico(c.IgnoreInvalidCertificates); },
       [](C& c, const std::string& v) { c.IgnoreInvalidCertificates = v == "1"; }},
      {nullptr, "NomeCertificado", T, "", 13,
       [](C& c) { return vizConfigStore::NomeCertificadoGravado(c.FNomeCertificado); },
       [](C& c, const std::string& v) { c.SetNomeCertificado(v); }},
      {nullptr, "UF", T, "SP", 14, [](C& c) { return c.UF(); }, [](C& c, const std::string& v) { c.SetUF(v); }},
      {nullptr, "ArquivoServidoresHom", T, "cteServidoresHom.ini", 15, [](C& c) { return c.ArquivoServidoresHom(); },
       [](C& c, const std::string& v) { c.SetArquivoServidoresHom(v); }},
      {nullptr, "ArquivoServidoresProd", T, "cteServidoresProd.ini", 16, [](C& c) { return c.ArquivoServidoresProd(); },
       [](C& c, const std::string& v) { c.SetArquivoServidoresProd(v); }},
      {nullptr, "CNPJ", T, "", 3, [](C& c) { return c.CNPJ; }, [](C& c, const std::string& v) { c.CNPJ = v; }},
      {nullptr, "DiretorioEsquemas", T, "Esquemas/", 17, [](C& c) { return c.DiretorioEsquemas(); },
       [](C& c, const std::string& v) { c.SetDiretorioEsquemas(v); }},
      {nullptr, "DiretorioTemplates", T, "Templates/", 18, [](C& c) { return c.DiretorioTemplates(); },
       [](C& c, const std::string& v) { c.SetDiretorioTemplates(v); }},
      {nullptr, "DiretorioLog", T, "Log/", 2, [](C& c) { return c.DiretorioLog(); },
       [](C& c, const std::string& v) { c.SetDiretorioLog(v); }},
      {nullptr, "DiretorioTemporario", T, "", 19, [](C& c) { return c.DiretorioTemporario(); },
       [](C& c, const std::string& v) { c.SetDiretorioTemporario(v); }},
      {nullptr, "DiretorioLogErro", T, "", 1, [](C& c) { return c.DiretorioLogErro(); },
       [](C& c, const std::string& v) { c.SetDiretorioLogErro(v); }},
      {nullptr, "Ambiente", N, "2", 20, [](C& c) { return std::string(c.Ambiente == akProducao ? "1" : "2"); },
       [](C& c, const std::string& v) { c.Ambiente = Inteiro(v, 2) == 1 ? akProducao : akHomologacao; }},
      {nullptr, "TimeOut", N, "0", 23, [](C& c) { return std::to_string(c.TimeOut); },
       [](C& c, const std::string& v) { c.TimeOut = Inteiro(v, 0); }},
      {nullptr, "Usuario", T, "", 21, [](C& c) { return c.Usuario; },
       [](C& c, const std::string& v) { c.Usuario = v; }},
      {nullptr, "Senha", S, "", 22, [](C& c) { return c.Senha; }, [](C& c, const std::string& v) { c.Senha = v; }},
      {nullptr, "ConexaoSegura", B, "0", 24, [](C& c) { return TextoLogico(c.ConexaoSegura); },
       [](C& c, const std::string& v) { c.ConexaoSegura = v == "1"; }},
      {nullptr, "ValidarEsquema", B, "0", 25, [](C& c) { return TextoLogico(c.ValidarEsquemaAntesEnvio); },
       [](C& c, const std::string& v) { c.ValidarEsquemaAntesEnvio = v == "1"; }},
      {nullptr, "Proxy", T, "", 26, [](C& c) { return c.Proxy; }, [](C& c, const std::string& v) { c.Proxy = v; }},
      {nullptr, "ModoOperacao", T, "NORMAL", 27, [](C& c) { return TvizCTEUtils::ModoOperacaoToStr(c.ModoOperacao()); },
       [](C& c, const std::string& v) { c.SetModoOperacao(TvizCTEUtils::StrToModoOperacao(v)); }},
      {nullptr, "PinCode", S, "", 29, [](C& c) { return c.PinCode; },
       [](C& c, const std::string& v) { c.PinCode = v; }},
      {nullptr, "MappingFileNameCCe", T, "", 28, [](C& c) { return c.MappingFileNameCCe(); },
       [](C& c, const std::string& v) { c.SetMappingFileNameCCe(v); }},
      {nullptr, "CaminhoCertificado", T, "", 10, [](C& c) { return c.CaminhoCertificado; },
       [](C& c, const std::string& v) { c.CaminhoCertificado = v; }},
      {nullptr, "SenhaCertificado", S, "", 11, [](C& c) { return c.SenhaCertificado; },
       [](C& c, const std::string& v) { c.SenhaCertificado = v; }},
      {nullptr, "CSRT", S, "", 12, [](C& c) { return c.CSRT; }, [](C& c, const std::string& v) { c.CSRT = v; }},
      {nullptr, "AtualizarArquivoServidores", B, "1", 30,
       [](C& c) { return TextoLogico(c.AtualizarArquivoServidores); },
       [](C& c, const std::string& v) { c.AtualizarArquivoServidores = v == "1"; }},
      {nullptr, "HttpLibs", T, "", 31, [](C& c) { return c.HttpLibs; },
       [](C& c, const std::string& v) { c.HttpLibs = v; }},
      {nullptr, "CaracteresRemoverAcentos", T, kCaracteresRemoverAcentosCTe, 32,
       [](C& c) { return c.CaracteresRemoverAcentos; },
       [](C& c, const std::string& v) { c.CaracteresRemoverAcentos = v; }},
      // Written once configured: a store of an installation that never set them stays as it was.
      {nullptr, "ArquivoCAConfiavel", T, "", 33, [](C& c) { return c.ArquivoCAConfiavel; },
       [](C& c, const std::string& v) { c.ArquivoCAConfiavel = v; },
       [](C& c) { return !c.ArquivoCAConfiavel.empty(); }},
      vizConfigStore::ChaveArquivoCACertificado<C>(nullptr, 34),
      vizConfigStore::ChaveArquivoListaRevogacao<C>(nullptr, 35),
      vizConfigStore::ChaveArquivoListaRevogacaoServidor<C>(nullptr, 35),
      {nullptr, "AnexarDactePDF", B, "1", 8, [](C& c) { return TextoLogico(c.AnexarDactePDF); },
       [](C& c, const std::string& v) { c.AnexarDactePDF = v == "1"; }},
      {"MAIL", nullptr, TTipoChave::Email, nullptr, 46, nullptr, nullptr},
  };
  // One table is built on first use and shared by all instances. This works because the row
  // functions capture nothing and receive the component as an argument; a row that captured an
  // object would tie the table to the first one.
  return tabela;
}

// Gathers what the generic table code needs to know about this component. SectionINI is taken as
// it stands at the call, so it must be filled beforehand, as both callers do.
vizConfigStore::TRegrasConfig<TvizCTe> TvizCTe::RegrasConfig() const {
  using C = TvizCTe;
  // The order of the keys in the "MAIL" section. It must remain static, because the rules returned
  // below carry only a pointer to it, which would dangle after the return if the list were local.
  static const std::vector<std::string> ordemEmail = {"Servidor",     "EmailRemetente",    "Assunto",
                                                      "Mensagem",     "Usuario",           "Senha",
                                                      "TimeOut",      "EmailDestinatario", "CCo",
                                                      "CC",           "Autenticacao",      "Porta",
                                                      "ConteudoHtml", "UseSecureBlackBox", "QtdeTentativas",
                                                      "UseTLS"};
  // The values are matched by position to the fields of TRegrasConfig, so their order matters. The
  // e-mail settings are given by reference, so loaded values land in FEmailSettings itself and not
  // in a copy.
  return {SectionINI,
          true,
          [](C& c, const std::string& v) { return c.Proteger(v); },
          [](C& c, const std::string& v) { return c.Desproteger(v); },
          [](C& c) -> vizSettings::TvizEmailSettingsBase& { return c.FEmailSettings; },
          [](C& c, const std::string& v) { return TvizCTEUtils::StrToUseTLS(v, c.DiretorioLogErro()); },
          &ordemEmail};
}

void TvizCTe::CarregarConfiguracoes() {
  // The default section is set only when none was chosen, so a component given another SectionINI
  // keeps it. This has to come before RegrasConfig() is called, which copies the name.
  if (SectionINI.empty()) SectionINI = "CTE";
  try {
    vizConfigStore::CarregarTabela(*this, ConfigINI(), TabelaConfig(), RegrasConfig());
  } catch (const std::exception& e) {
    // The prefix tells a failed load from a failed save, and it survives the conversion in
    // LoadConfig because that keeps the text.
    throw EvizCTeConfigINIException(std::string("Erro ao carregar configurações: ") + e.what(), DiretorioLogErro());
  }
}

void TvizCTe::SalvarConfiguracoes() {
  // The same default as in loading, so that a component saved without ever being loaded uses the
  // section that a later load will read.
  if (SectionINI.empty()) SectionINI = "CTE";
  try {
    vizConfigStore::GravarTabela(*this, ConfigINI(), TabelaConfig(), RegrasConfig());
  } catch (const std::exception& e) {
    throw EvizCTeConfigINIException(std::string("Erro ao salvar configurações: ") + e.what(), DiretorioLogErro());
  }
}

// Stops at the first setting that fails, so correcting one may bring up the next. The file name is
// ignored: what is tested is what the object holds now. The e-mail settings are not covered here;
// ChecarEmailConfig tests those.
void TvizCTe::CheckConfig(const std::string& /*aConfigFile*/) {
  try {
    if (Local().empty()) throw EvizCTeCheckParams("O campo Local está vazio.", DiretorioLogErro());
    if (CNPJ.empty()) throw EvizCTeCheckParams("O campo CNPJ está vazio.", DiretorioLogErro());
    // Only the length is tested. A number with its punctuation, such as "00.000.000/0000-00", has
    // 18 characters and is refused, so the CNPJ must be stored without it.
    if (CNPJ.size() != 14)
      throw EvizCTeCheckParams::CreateFmt("O CNPJ não possui 14 dígitos. %s", {CNPJ}, DiretorioLogErro());
    const std::string log = DiretorioLog();
    if (!vizPaths::vizDirectoryExists(log))
      throw EvizCTeCheckParams::CreateFmt("O diretório para salvar os Logs é inválido. %s", {log}, DiretorioLogErro());
    // Both server lists must exist whatever Ambiente says, so an installation that only uses
    // production still needs the homologation file.
    if (!vizPaths::FileExists(ArquivoServidoresHom()))
      throw EvizCTeFileNotFoundException::CreateFmt("Caminho dos servidores de Homologação inválido. %s",
                                                    {ArquivoServidoresHom()}, DiretorioLogErro());
    if (!vizPaths::FileExists(ArquivoServidoresProd()))
      throw EvizCTeFileNotFoundException::CreateFmt("Caminho dos servidores de Produção inválido. %s",
                                                    {ArquivoServidoresProd()}, DiretorioLogErro());
    const std::string tomador = DiretorioXmlTomadorServico();
    if (!vizPaths::vizDirectoryExists(tomador))
      throw EvizCTeCheckParams::CreateFmt("O diretório para envio de XML ao Tomador do serviço é inválido. %s",
                                          {tomador}, DiretorioLogErro());
    // Loading takes a stored 0 or negative size as it is; the refusal happens here. The smallest
    // accepted value is 1.
    if (MaxSizeLoteEnvio <= 0)
      throw EvizCTeCheckParams("O tamanho máximo para o lote está com valor menor que um.", DiretorioLogErro());
  } catch (const EvizCTeException&) {
    // Lets the specific types raised above through, so that a caller can tell a bad parameter from
    // a missing file.
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::ChecarEmailConfig() {
  // The helper answers with the name of an empty field, which goes into the message; an empty
  // answer means that nothing is missing and the method returns quietly.
  const std::string campo = vizCTeMDFe::CampoEmailVazio(FEmailSettings, "Usuario");
  if (!campo.empty())
    throw EvizCTeCheckParams::CreateFmt("O campo \"%s\" da configuração de e-mail está vazio.", {campo},
                                        DiretorioLogErro());
}

std::string TvizCTe::TestarEmailConfig() {
  // Check and sending are handed over as callbacks, and there is no handler here: turning a
  // failure of either into the answer text is left to TestarEmail. Both use the component's
  // current FEmailSettings, so unsaved changes are tested too.
  return vizCTeMDFe::TestarEmail(
      FEmailSettings, "CTe", [this] { ChecarEmailConfig(); },
      [this] { GetGov().SendEmail(FEmailSettings.EmailDestinatario, ""); });
}

}  // namespace vizCTe
