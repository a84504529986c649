#include "fiscalkit/cte_mdfe/TvizCTe.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizIniEmprestado.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

namespace {
int Inteiro(const std::string& s, int def) {
  int v = def;
  return rtl::TryStrToInt(rtl::Trim(s), v) ? v : def;
}
}  // namespace

TvizCTe::TvizCTe() {
  PreencherListaEstados();
  SetVersaoManual(vizCTeUtils::vm300);
  SetMappingFileName("MappingCTe.txt");
  SetMappingFileNameCCe("MappingCCeCTe.txt");
}

TvizCTe::~TvizCTe() = default;

void TvizCTe::PreencherListaEstados() {
  PreencherEstadosIBGE();
}

void TvizCTe::SetVersaoManual(TVersaoManualCTe aValue) {
  FVersaoManual = aValue;
  VersaoManualCustom = aValue;
  FDacteSettings.VersaoManual = TvizCTEUtils::VersaoManualToStr(aValue);
}

std::string TvizCTe::GetDiretorioEsquemasVersao(bool aSimplificado) const {
  return DiretorioEsquemas() + TvizCTEUtils::VersaoManualToStr(FVersaoManual) + (aSimplificado ? "/SIMP/" : "/");
}

std::string TvizCTe::LoadTemplate(const std::string& aXMLFileName) {
  try {
    return TvizCustomCTe::LoadTemplate(VersaoManualStr() + "\\" + Local() + "\\" + aXMLFileName);
  } catch (const EvizCTeException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

int TvizCTe::ObterCodigoUF(const std::string& aUF) {
  int codigo = 0;
  if (FLocalList.IndexOfName(rtl::UpperCase(aUF)) < 0 ||
      !rtl::TryStrToInt(FLocalList.Values(rtl::UpperCase(aUF)), codigo))
    throw EvizCTeException("UF não encontrada", DiretorioLogErro());
  return codigo;
}

// ---- the store
void TvizCTe::LoadConfig(const std::string& aConfigFile) {
  try {
    const std::string arquivo = GetINIFilePath(aConfigFile);
    if (!vizPaths::FileExists(arquivo))
      throw EvizCTeConfigINIException::CreateFmt("Arquivo %s não foi encontrado", {arquivo}, DiretorioLogErro());
    FConfigINI = std::make_unique<rtl::TMemIniFile>(arquivo);
    CarregarConfiguracoes();
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::ComIniDoChamador(rtl::TMemIniFile* aIni, const std::function<void()>& aAcao) {
  vizSettings::ComIniEmprestado(FConfigINI, aIni, aAcao);
}

void TvizCTe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  try {
    if (!aIniContent)
      throw EvizCTeConfigINIException("O parâmetro não pode ser nil para reaizar o LoadConfig", DiretorioLogErro());
    ComIniDoChamador(aIniContent, [this] { CarregarConfiguracoes(); });
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::SaveConfig(const std::string& aConfigFile) {
  try {
    if (!aConfigFile.empty()) FConfigINI = std::make_unique<rtl::TMemIniFile>(GetINIFilePath(aConfigFile));
    SalvarConfiguracoes();
    ConfigINI().UpdateFile();
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  try {
    if (!aIniContent)
      throw EvizCTeConfigINIException("O Parâmetro não pode ser nil para salvar as configurações", DiretorioLogErro());
    ComIniDoChamador(aIniContent, [this] { SalvarConfiguracoes(); });
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::CarregarConfiguracoes() {
  if (SectionINI.empty()) SectionINI = "CTE";
  rtl::TMemIniFile& ini = ConfigINI();
  const std::string s = SectionINI;
  auto texto = [&](const char* k, const std::string& d) { return ini.ReadString(s, k, d); };
  auto logico = [&](const std::string& sec, const char* k, bool d) {
    return Inteiro(ini.ReadString(sec, k, d ? "1" : "0"), d ? 1 : 0) != 0;
  };
  try {
    SetDiretorioLogErro(texto("DiretorioLogErro", ""));
    SetDiretorioLog(texto("DiretorioLog", "Log/"));
    CNPJ = texto("CNPJ", "");
    SetVersaoManual(TvizCTEUtils::StrToVersaoManual(
        texto("VersaoManual", TvizCTEUtils::VersaoManualToStr(FVersaoManual)), DiretorioLog()));
    SetMappingFileName(texto("MappingFileName", "MappingCTe.txt"));
    MaxSizeLoteEnvio = Inteiro(texto("MaxSizeLoteEnvio", "500"), 500);
    SetDiretorioXmlTomadorServico(texto("DiretorioXmlTomadorServico", "XmlTomadorServico/"));
    AnexarDactePDF = logico(s, "AnexarDactePDF", true);
    IgnoreInvalidCertificates = logico(s, "IgnoreInvalidCertificates", false);
    CaminhoCertificado = texto("CaminhoCertificado", "");
    SenhaCertificado = Desproteger(texto("SenhaCertificado", ""));
    CSRT = Desproteger(texto("CSRT", ""));
    SetNomeCertificado(texto("NomeCertificado", ""));
    SetUF(texto("UF", "SP"));
    SetArquivoServidoresHom(texto("ArquivoServidoresHom", "cteServidoresHom.ini"));
    SetArquivoServidoresProd(texto("ArquivoServidoresProd", "cteServidoresProd.ini"));
    SetDiretorioEsquemas(texto("DiretorioEsquemas", "Esquemas/"));
    SetDiretorioTemplates(texto("DiretorioTemplates", "Templates/"));
    SetDiretorioTemporario(texto("DiretorioTemporario", ""));
    Ambiente = Inteiro(texto("Ambiente", "2"), 2) == 1 ? akProducao : akHomologacao;
    Usuario = texto("Usuario", "");
    Senha = Desproteger(texto("Senha", ""));
    TimeOut = Inteiro(texto("TimeOut", "0"), 0);
    ConexaoSegura = logico(s, "ConexaoSegura", false);
    ValidarEsquemaAntesEnvio = logico(s, "ValidarEsquema", false);
    Proxy = texto("Proxy", "");
    SetModoOperacao(TvizCTEUtils::StrToModoOperacao(texto("ModoOperacao", "NORMAL")));
    SetMappingFileNameCCe(texto("MappingFileNameCCe", ""));
    PinCode = Desproteger(texto("PinCode", ""));
    AtualizarArquivoServidores = logico(s, "AtualizarArquivoServidores", true);
    HttpLibs = texto("HttpLibs", "");
    CaracteresRemoverAcentos = texto("CaracteresRemoverAcentos", kCaracteresRemoverAcentosCTe);
    ArquivoCAConfiavel = texto("ArquivoCAConfiavel", "");
    ArquivoCACertificado = texto("ArquivoCACertificado", "");
    ArquivoListaRevogacao = texto("ArquivoListaRevogacao", "");
    LerVerificacaoServidor(ini, s);
    AnexarDactePDF = logico(s, "AnexarDactePDF", true);

    TDacteSettings& d = FDacteSettings;
    auto dt = [&](const char* k, const std::string& def) { return ini.ReadString("DACTE", k, def); };
    d.LogotipoEmitente = dt("LogotipoEmitente", "");
    d.ModeloRetrato = dt("ModeloRetrato", d.ModeloRetrato);
    d.ModeloPaisagem = dt("ModeloPaisagem", d.ModeloPaisagem);
    d.ModeloRetratoSimplificado = dt("ModeloRetratoSimplificado", d.ModeloRetratoSimplificado);
    d.ModeloPaisagemSimplificado = dt("ModeloPaisagemSimplificado", d.ModeloPaisagemSimplificado);
    d.FraseHomologacao = dt("FraseHomologacao", d.FraseHomologacao);
    d.FraseContingencia = dt("FraseContingencia", d.FraseContingencia);
    d.QtdeCopias = Inteiro(dt("QtdeCopias", "1"), 1);
    d.LineDelimiter = dt("LineDelimiter", "|");
    d.ModeloRTMCCe = dt("ModeloRTMCCe", d.ModeloRTMCCe);

    TvizEmailSettings& m = FEmailSettings;
    auto ml = [&](const char* k, const std::string& def) { return ini.ReadString("MAIL", k, def); };
    m.ServidorSmtp = ml("Servidor", "");
    m.EmailRemetente = ml("EmailRemetente", "");
    m.EmailDestinatario = ml("EmailDestinatario", "");
    m.Assunto = ml("Assunto", "");
    m.Mensagem = ml("Mensagem", "");
    m.Usuario = ml("Usuario", "");
    m.Senha = Desproteger(ml("Senha", ""));
    m.Porta = Inteiro(ml("Porta", "0"), 0);
    m.Autenticacao = logico("MAIL", "Autenticacao", false);
    m.TimeOut = Inteiro(ml("TimeOut", "30000"), 30000);
    m.CCo = ml("CCo", "");
    m.CC = ml("CC", "");
    m.ConteudoHtml = logico("MAIL", "ConteudoHtml", false);
    m.UseSecureBlackBox = logico("MAIL", "UseSecureBlackBox", false);
    m.QtdeTentativas = Inteiro(ml("QtdeTentativas", "3"), 3);
    m.UseTLS = TvizCTEUtils::StrToUseTLS(ml("UseTLS", "UseRequireTLS"), DiretorioLogErro());
  } catch (const std::exception& e) {
    throw EvizCTeConfigINIException(std::string("Erro ao carregar configurações: ") + e.what(), DiretorioLogErro());
  }
}

void TvizCTe::SalvarConfiguracoes() {
  static const char* kRepositorio[] = {"MEMORY_STORE", "LOCAL_MACHINE_STORE", "CURRENT_USER_STORE",
                                       "ACTIVE_DIRECTORY_USER_STORE", "SMART_CARD_USER_STORE"};
  if (SectionINI.empty()) SectionINI = "CTE";
  try {
    rtl::TMemIniFile& ini = ConfigINI();
    const std::string s = SectionINI;
    auto w = [&](const std::string& sec, const char* k, const std::string& v) { ini.WriteString(sec, k, v); };
    auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    auto n = [](int v) { return std::to_string(v); };
    w(s, "Repositorio", kRepositorio[TipoCertificado]);

    const TDacteSettings& d = FDacteSettings;
    w("DACTE", "LogotipoEmitente", d.LogotipoEmitente);
    w("DACTE", "ModeloRetrato", d.ModeloRetrato);
    w("DACTE", "ModeloPaisagem", d.ModeloPaisagem);
    w("DACTE", "ModeloRetratoSimplificado", d.ModeloRetratoSimplificado);
    w("DACTE", "ModeloPaisagemSimplificado", d.ModeloPaisagemSimplificado);
    w("DACTE", "FraseHomologacao", d.FraseHomologacao);
    w("DACTE", "FraseContingencia", d.FraseContingencia);
    w("DACTE", "QtdeCopias", n(d.QtdeCopias));
    w("DACTE", "LineDelimiter", d.LineDelimiter);
    w("DACTE", "ModeloRTMCCe", d.ModeloRTMCCe);

    std::string nome = FNomeCertificado;
    if (auto p = nome.find("\r\n"); p != std::string::npos) nome.erase(p, 2);
    else if (auto q = nome.find('\n'); q != std::string::npos) nome.erase(q, 1);
    w(s, "VersaoManual", TvizCTEUtils::VersaoManualToStr(FVersaoManual));
    w(s, "MaxSizeLoteEnvio", n(MaxSizeLoteEnvio));
    w(s, "DiretorioXmlTomadorServico", DiretorioXmlTomadorServico());
    w(s, "MappingFileName", MappingFileName());
    w(s, "IgnoreInvalidCertificates", b(IgnoreInvalidCertificates));
    w(s, "NomeCertificado", nome);
    w(s, "UF", UF());
    w(s, "ArquivoServidoresHom", ArquivoServidoresHom());
    w(s, "ArquivoServidoresProd", ArquivoServidoresProd());
    w(s, "CNPJ", CNPJ);
    w(s, "DiretorioEsquemas", DiretorioEsquemas());
    w(s, "DiretorioTemplates", DiretorioTemplates());
    w(s, "DiretorioLog", DiretorioLog());
    w(s, "DiretorioTemporario", DiretorioTemporario());
    w(s, "DiretorioLogErro", DiretorioLogErro());
    w(s, "Ambiente", Ambiente == akProducao ? "1" : "2");
    w(s, "TimeOut", n(TimeOut));
    w(s, "Usuario", Usuario);
    w(s, "Senha", Proteger(Senha));
    w(s, "ConexaoSegura", b(ConexaoSegura));
    w(s, "ValidarEsquema", b(ValidarEsquemaAntesEnvio));
    w(s, "Proxy", Proxy);
    w(s, "ModoOperacao", TvizCTEUtils::ModoOperacaoToStr(ModoOperacao()));
    w(s, "PinCode", Proteger(PinCode));
    w(s, "MappingFileNameCCe", MappingFileNameCCe());
    w(s, "CaminhoCertificado", CaminhoCertificado);
    w(s, "SenhaCertificado", Proteger(SenhaCertificado));
    w(s, "CSRT", Proteger(CSRT));
    w(s, "AtualizarArquivoServidores", b(AtualizarArquivoServidores));
    w(s, "HttpLibs", HttpLibs);
    w(s, "CaracteresRemoverAcentos", CaracteresRemoverAcentos);
    if (!ArquivoCAConfiavel.empty()) w(s, "ArquivoCAConfiavel", ArquivoCAConfiavel);
    if (!ArquivoCACertificado.empty()) w(s, "ArquivoCACertificado", ArquivoCACertificado);
    if (!ArquivoListaRevogacao.empty()) w(s, "ArquivoListaRevogacao", ArquivoListaRevogacao);
    GravarVerificacaoServidor(ini, s);

    const TvizEmailSettings& m = FEmailSettings;
    w("MAIL", "Servidor", m.ServidorSmtp);
    w("MAIL", "EmailRemetente", m.EmailRemetente);
    w("MAIL", "Assunto", m.Assunto);
    w("MAIL", "Mensagem", m.Mensagem);
    w("MAIL", "Usuario", m.Usuario);
    w("MAIL", "Senha", Proteger(m.Senha));
    w("MAIL", "TimeOut", n(m.TimeOut));
    w("MAIL", "EmailDestinatario", m.EmailDestinatario);
    w("MAIL", "CCo", m.CCo);
    w("MAIL", "CC", m.CC);
    w("MAIL", "Autenticacao", b(m.Autenticacao));
    w("MAIL", "Porta", n(m.Porta));
    w(s, "AnexarDactePDF", b(AnexarDactePDF));
    w("MAIL", "ConteudoHtml", b(m.ConteudoHtml));
    w("MAIL", "UseSecureBlackBox", b(m.UseSecureBlackBox));
    w("MAIL", "QtdeTentativas", n(m.QtdeTentativas));
    w("MAIL", "UseTLS", TvizCTEUtils::UseTLSToStr(m.UseTLS));
  } catch (const std::exception& e) {
    throw EvizCTeConfigINIException(std::string("Erro ao salvar configurações: ") + e.what(), DiretorioLogErro());
  }
}

void TvizCTe::CheckConfig(const std::string& /*aConfigFile*/) {
  try {
    if (Local().empty()) throw EvizCTeCheckParams("O campo Local está vazio.", DiretorioLogErro());
    if (CNPJ.empty()) throw EvizCTeCheckParams("O campo CNPJ está vazio.", DiretorioLogErro());
    if (CNPJ.size() != 14)
      throw EvizCTeCheckParams::CreateFmt("O CNPJ não possui 14 dígitos. %s", {CNPJ}, DiretorioLogErro());
    const std::string log = DiretorioLog();
    if (!vizPaths::vizDirectoryExists(log))
      throw EvizCTeCheckParams::CreateFmt("O diretório para salvar os Logs é inválido. %s", {log}, DiretorioLogErro());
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
    if (MaxSizeLoteEnvio <= 0)
      throw EvizCTeCheckParams("O tamanho máximo para o lote está com valor menor que um.", DiretorioLogErro());
  } catch (const EvizCTeException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTe::ChecarEmailConfig() {
  const TvizEmailSettings& m = FEmailSettings;
  const std::pair<const char*, bool> campos[] = {
      {"ServidorSmtp", m.ServidorSmtp.empty()}, {"Porta", m.Porta == 0},
      {"Usuario", m.Usuario.empty()},           {"Senha", m.Senha.empty()},
      {"Assunto", m.Assunto.empty()},           {"Mensagem", m.Mensagem.empty()}};
  for (const auto& [nome, vazio] : campos)
    if (vazio)
      throw EvizCTeCheckParams::CreateFmt("O campo \"%s\" da configuração de e-mail está vazio.", {nome},
                                          DiretorioLogErro());
}

std::string TvizCTe::TestarEmailConfig() {
  TvizEmailSettings& m = FEmailSettings;
  const std::string assunto = m.Assunto, mensagem = m.Mensagem;
  std::string resultado;
  try {
    ChecarEmailConfig();
    m.Assunto = "Teste de configuração de e-mail do Componente CTe";
    m.Mensagem = "Se você recebeu este email é porque suas configurações estão corretas!";
    GetGov().SendEmail(m.EmailDestinatario, "");
  } catch (const std::exception& e) {
    resultado = std::string("Erro ao testar configurações de email: ") + e.what();
  }
  m.Assunto = assunto;
  m.Mensagem = mensagem;
  return resultado;
}

}  // namespace vizCTe
