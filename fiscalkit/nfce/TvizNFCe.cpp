#include "fiscalkit/nfce/TvizNFCe.h"

#include <filesystem>

#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizConfigStore.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizIniEmprestado.h"
#include "fiscalkit/foundation/vizPaths.h"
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

std::string Host() { return vizPaths::HostDir(); }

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
std::string TvizNFCe::ObterArquivoConfiguracao(const std::string& aNome) const {
  const std::string padrao = Host() + kArquivoConfig;
  if (aNome.empty()) return padrao;
  const std::string nome = vizPaths::MapPath(aNome);
  if (vizPaths::FileExists(nome)) return nome;
  const auto barra = nome.rfind('/');
  const std::string pasta = barra == std::string::npos ? "" : nome.substr(0, barra + 1);
  const std::string arquivo = barra == std::string::npos ? nome : nome.substr(barra + 1);
  if (vizPaths::vizDirectoryExists(nome)) return pasta + kArquivoConfig;
  if (!arquivo.empty() && vizPaths::FileExists(Host() + arquivo)) return Host() + arquivo;
  return padrao;
}

void TvizNFCe::LoadConfig(const std::string& aConfigFile) {
  const std::string arquivo = ObterArquivoConfiguracao(aConfigFile);
  if (!vizPaths::FileExists(arquivo))
    throw EvizConfigINIException::CreateFmt("Arquivo %s não foi encontrado", {arquivo}, DiretorioLogErro());
  FConfigINI = std::make_unique<rtl::TMemIniFile>(arquivo);
  CarregarConfiguracoes();
}

void TvizNFCe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  if (!aIniContent)
    throw EvizConfigINIException("O parâmetro não pode ser nil para realizar o LoadConfig", DiretorioLogErro());
  vizSettings::ComIniEmprestado(FConfigINI, aIniContent, [this] { CarregarConfiguracoes(); });
}

void TvizNFCe::SaveConfig(const std::string& aConfigFile) {
  if (!aConfigFile.empty()) FConfigINI = std::make_unique<rtl::TMemIniFile>(vizPaths::MapPath(aConfigFile));
  SalvarConfiguracoes();
  ConfigINI().UpdateFile();
}

void TvizNFCe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  if (!aIniContent)
    throw EvizConfigINIException("O parâmetro não pode ser nil para realizar o SaveConfig", DiretorioLogErro());
  vizSettings::ComIniEmprestado(FConfigINI, aIniContent, [this] { SalvarConfiguracoes(); });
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

void TvizNFCe::CarregarConfiguracoes() {
  rtl::TMemIniFile& ini = ConfigINI();
  const std::string s = SectionINI;
  auto texto = [&](const std::string& sec, const char* k, const std::string& d) { return ini.ReadString(sec, k, d); };
  auto logico = [&](const std::string& sec, const char* k, bool d) {
    return vizConfigStore::LerLogico(ini, sec, k, d);
  };
  auto segredo = [&](const std::string& sec, const char* k, const std::string& d) {
    return ini.ValueExists(sec, k) ? Desproteger(texto(sec, k, "")) : d;
  };
  auto inteiro = [&](const std::string& sec, const char* k, int d) { return Inteiro(texto(sec, k, ""), d); };
  try {
    SetDiretorioLogErro(texto(s, "DiretorioLogErro", ""));
    SetDiretorioLog(texto(s, "DiretorioLog", "Log"));
    CNPJ = texto(s, "CNPJ", "");
    CaminhoCertificado = texto(s, "CaminhoCertificado", "");
    SenhaCertificado = Desproteger(texto(s, "SenhaCertificado", ""));
    FNomeCertificado.SetText(texto(s, "NomeCertificado", ""));
    HashCertificado = texto(s, "HashCertificado", "");
    ArquivoCAConfiavel = texto(s, "ArquivoCAConfiavel", "");
    ArquivoCACertificado = texto(s, "ArquivoCACertificado", "");
    ArquivoListaRevogacao = texto(s, "ArquivoListaRevogacao", "");
    LerVerificacaoServidor(ini, s);
    TipoCertificado = TipoCertificadoDoTexto(texto(s, "TipoCertificado", ""));
    PinCode = Desproteger(texto(s, "PinCode", ""));
    SetDiretorioTemplates(texto(s, "DiretorioTemplates", "Templates"));
    SetDiretorioEsquemas(texto(s, "DiretorioEsquemas", "Esquemas"));
    SetArquivoServidoresHom(texto(s, "ArquivoServidoresHom", "nfceServidoresHom.ini"));
    SetArquivoServidoresProd(texto(s, "ArquivoServidoresProd", "nfceServidoresProd.ini"));
    AtualizarArquivoServidores = logico(s, "AtualizarArquivoServidores", true);
    Ambiente = inteiro(s, "Ambiente", 2) == 1 ? akProducao : akHomologacao;
    ValidarEsquemaAntesEnvio = ini.ValueExists(s, "ValidarEsquema") ? logico(s, "ValidarEsquema", false)
                                                                    : logico(s, "ValidarEsquemaAntesEnvio", false);
    IgnoreInvalidCertificates = logico(s, "IgnoreInvalidCertificates", false);
    ConexaoSegura = logico(s, "ConexaoSegura", true);
    Proxy = texto(s, "Proxy", "");
    Senha = Desproteger(texto(s, "Senha", ""));
    Usuario = texto(s, "Usuario", "");
    TimeOut = inteiro(s, "TimeOut", 0);
    CaracteresRemoverAcentos = texto(s, "CaracteresRemoverAcentos", CaracteresRemoverAcentos);
    SetVersaoManual(StrToVersaoManual(texto(s, "VersaoManual", VersaoManualToStr(fVersaoManual)), DiretorioLogErro()));
    SetUF(texto(s, "UF", "SP"));
    MaxSizeLoteEnvio = inteiro(s, "MaxSizeLoteEnvio", 500);
    SetDiretorioXmlDestinatario(texto(s, "DiretorioXmlDestinatario", "XmlDestinatario/"));
    SetDiretorioTemporario(texto(s, "DiretorioTemporario", ""));
    SalvarLogsEmDisco = logico(s, "SalvarLogsEmDisco", true);
    IdCSRT = texto(s, "IdCSRT", "");
    CSRT = segredo(s, "CSRT", "");
    HttpLibs = texto(s, "HttpLibs", "");
    UtilizarEscPOS = logico(s, "UtilizarEscPOS", false);
    FEmailSettings.AnexarDanfcePDF = logico(s, "AnexarDanfcePDF", true);

    const std::string I = "INTEGRADOR";
    FIntegrador.Ativar = logico(I, "Ativar", false);
    FIntegrador.SetDiretorioEntrada(texto(I, "DiretorioEntrada", "C:\\Integrador\\Input"));
    FIntegrador.SetDiretorioSaida(texto(I, "DiretorioSaida", "C:\\Integrador\\Output"));
    FIntegrador.TimeOut = inteiro(I, "TimeOut", 30);
    FIntegrador.NumeroSessao = inteiro(I, "NumeroSessao", 111111);

    const std::string M = "MAIL";
    auto& m = FEmailSettings;
    m.ServidorSmtp = texto(M, ini.ValueExists(M, "Servidor") ? "Servidor" : "ServidorSmtp", "");
    m.EmailRemetente = texto(M, "EmailRemetente", "");
    m.EmailDestinatario = texto(M, "EmailDestinatario", "");
    m.Assunto = texto(M, "Assunto", "");
    m.Mensagem = texto(M, "Mensagem", "");
    m.Usuario = texto(M, "Usuario", "");
    m.Senha = Desproteger(texto(M, "Senha", ""));
    m.Porta = inteiro(M, "Porta", 0);
    m.Autenticacao = logico(M, "Autenticacao", false);
    m.TimeOut = inteiro(M, "TimeOut", 30000);
    m.CCo = texto(M, "CCo", "");
    m.CC = texto(M, "CC", "");
    m.ConteudoHtml = logico(M, "ConteudoHtml", false);
    m.UseSecureBlackBox = logico(M, "UseSecureBlackBox", false);
    m.QtdeTentativas = inteiro(M, "QtdeTentativas", 3);
    m.UseTLS = StrToUseTLS(rtl::UpperCase(texto(M, "UseTLS", "UseRequireTLS")), DiretorioLogErro());

    const std::string D = "DANFCE";
    auto& d = FDanfceSettings;
    d.FraseHomologacao = texto(D, "FraseHomologacao", d.FraseHomologacao);
    d.LogotipoEmitente = texto(D, "LogotipoEmitente", "");
    d.FraseContingencia = texto(D, "FraseContingencia", d.FraseContingencia);
    d.LineDelimiter = texto(D, "LineDelimiter", d.LineDelimiter);
    d.QtdeCopias = inteiro(D, "QtdeCopias", 1);
    d.InfCplMaxCol = inteiro(D, "InfCplMaxCol", 68);
    d.InfCplMaxRow = inteiro(D, "InfCplMaxRow", 7);
    d.InfCplQuebrarLinhaAut = logico(D, "InfCplQuebrarLinhaAut", false);
    d.ModeloDanfce = texto(D, "ModeloDanfce", d.ModeloDanfce);
    d.ModeloDanfceMensagemEletronica = texto(D, "ModeloDanfceMensagemEletronica", d.ModeloDanfceMensagemEletronica);
    d.FormatoDanfce =
        StrToFormatoDanfce(rtl::UpperCase(texto(D, "FormatoDanfce", FormatoDanfceToStr(d.FormatoDanfce))),
                           DiretorioLogErro());
    d.ExibirDetalhamento = logico(D, "ExibirDetalhamento", d.ExibirDetalhamento);
    d.ExibirAcrescimoEDesconto = logico(D, "ExibirAcrescimoEDesconto", d.ExibirAcrescimoEDesconto);
    d.TokenNFCe = segredo(D, "TokenNFCe", d.TokenNFCe);
    d.IdTokenNFCe = segredo(D, "IdTokenNFCe", d.IdTokenNFCe);
    d.ParamsAvancados = texto(D, "ParamsAvancados", d.ParamsAvancados);
    d.ImprimirFrete = logico(D, "ImprimirFrete", d.ImprimirFrete);
    d.ImprimirFreteProduto = logico(D, "ImprimirFreteProduto", d.ImprimirFreteProduto);
    d.ImprimirISSQNProduto = logico(D, "ImprimirISSQNProduto", d.ImprimirISSQNProduto);
    d.ImprimecAut = logico(D, "ImprimecAut", d.ImprimecAut);
    d.MensagemIcmsMonofasico = logico(D, "MensagemIcmsMonofasico", false);

    const std::string P = "ESCPOS";
    auto& e = FEscPosSettings;
    e.ModeloEscPos = inteiro(P, "ModeloEscPos", e.ModeloEscPos);
    e.PortaEscPos = texto(P, "PortaEscPos", e.PortaEscPos);
    e.ColunasFonteNormalEscPos = inteiro(P, "ColunasFonteNormalEscPos", e.ColunasFonteNormalEscPos);
    e.EspacoEntreLinhasEscPos = inteiro(P, "EspacoEntreLinhasEscPos", e.EspacoEntreLinhasEscPos);
    e.LinhasEntreCuponsEscPos = inteiro(P, "LinhasEntreCuponsEscPos", e.LinhasEntreCuponsEscPos);
    e.CortaPapelEscPos = logico(P, "CortaPapelEscPos", e.CortaPapelEscPos);
    e.PaginaDeCodigoEscPos = inteiro(P, "PaginaDeCodigoEscPos", e.PaginaDeCodigoEscPos);
    e.QtdeCopiasEscPos = inteiro(P, "QtdeCopiasEscPos", e.QtdeCopiasEscPos);
    e.ImprimeNomeFantasiaEscPos = logico(P, "ImprimeNomeFantasiaEscPos", e.ImprimeNomeFantasiaEscPos);
    e.ImprimeDescAcrescItemEscPos = logico(P, "ImprimeDescAcrescItemEscPos", e.ImprimeDescAcrescItemEscPos);
    e.ResumidoEscPos = logico(P, "ResumidoEscPos", e.ResumidoEscPos);
    BibliotecaEscPos = texto(P, "BibliotecaEscPos", BibliotecaEscPos);
  } catch (const std::exception& e) {
    throw EvizNFCeConfigException(std::string("Erro ao carregar configurações: ") + e.what(), DiretorioLogErro());
  }
}

void TvizNFCe::SalvarConfiguracoes() {
  static const char* kRepositorio[] = {"MEMORY_STORE", "LOCAL_MACHINE_STORE", "CURRENT_USER_STORE",
                                       "ACTIVE_DIRECTORY_USER_STORE", "SMART_CARD_USER_STORE"};
  static const char* kTipo[] = {"MEMORY", "LOCALMACHINE", "FILE", "ACTIVEDIRECTORY", "SMARTCARD"};
  try {
    rtl::TMemIniFile& ini = ConfigINI();
    const std::string s = SectionINI;
    auto w = [&](const std::string& sec, const char* k, const std::string& v) { ini.WriteString(sec, k, v); };
    auto b = vizConfigStore::TextoLogico;
    auto n = [](int v) { return std::to_string(v); };
    std::string nome = FNomeCertificado.Text();
    if (auto p = nome.find("\r\n"); p != std::string::npos) nome.erase(p, 2);
    else if (auto q = nome.find('\n'); q != std::string::npos) nome.erase(q, 1);
    w(s, "DiretorioLogErro", FDiretorioLogErro);
    w(s, "Repositorio", kRepositorio[TipoCertificado]);
    w(s, "DiretorioLog", FDiretorioLog);
    w(s, "CNPJ", CNPJ);
    w(s, "CaminhoCertificado", CaminhoCertificado);
    w(s, "SenhaCertificado", Proteger(SenhaCertificado));
    w(s, "NomeCertificado", nome);
    w(s, "HashCertificado", HashCertificado);
    w(s, "ArquivoCAConfiavel", ArquivoCAConfiavel);
    // Written once configured: a file of an installation that never set them stays as it was.
    if (!ArquivoCACertificado.empty()) w(s, "ArquivoCACertificado", ArquivoCACertificado);
    if (!ArquivoListaRevogacao.empty()) w(s, "ArquivoListaRevogacao", ArquivoListaRevogacao);
    GravarVerificacaoServidor(ini, s);
    w(s, "TipoCertificado", kTipo[TipoCertificado]);
    w(s, "PinCode", Proteger(PinCode));
    w(s, "DiretorioTemplates", FDiretorioTemplates);
    w(s, "DiretorioEsquemas", FDiretorioEsquemas);
    w(s, "ArquivoServidoresHom", FArquivoServidoresHom);
    w(s, "ArquivoServidoresProd", FArquivoServidoresProd);
    w(s, "AtualizarArquivoServidores", b(AtualizarArquivoServidores));
    w(s, "Ambiente", Ambiente == akProducao ? "1" : "2");
    w(s, ini.ValueExists(s, "ValidarEsquema") ? "ValidarEsquema" : "ValidarEsquemaAntesEnvio",
      b(ValidarEsquemaAntesEnvio));
    w(s, "IgnoreInvalidCertificates", b(IgnoreInvalidCertificates));
    w(s, "ConexaoSegura", b(ConexaoSegura));
    w(s, "Proxy", Proxy);
    w(s, "Senha", Proteger(Senha));
    w(s, "Usuario", Usuario);
    w(s, "TimeOut", n(TimeOut));
    w(s, "CaracteresRemoverAcentos", CaracteresRemoverAcentos);
    w(s, "VersaoManual", VersaoManualToStr(fVersaoManual));
    w(s, "UF", FUF);
    w(s, "MaxSizeLoteEnvio", n(MaxSizeLoteEnvio));
    w(s, "DiretorioXmlDestinatario", FDiretorioXmlDestinatario);
    w(s, "DiretorioTemporario", DiretorioTemporario());
    w(s, "SalvarLogsEmDisco", b(SalvarLogsEmDisco));
    w(s, "IdCSRT", IdCSRT);
    w(s, "CSRT", Proteger(CSRT));
    w(s, "HttpLibs", HttpLibs);
    w(s, "UtilizarEscPOS", b(UtilizarEscPOS));
    const std::string I = "INTEGRADOR";
    w(I, "Ativar", b(FIntegrador.Ativar));
    w(I, "DiretorioEntrada", FIntegrador.DiretorioEntrada());
    w(I, "DiretorioSaida", FIntegrador.DiretorioSaida());
    w(I, "TimeOut", n(FIntegrador.TimeOut));
    w(I, "NumeroSessao", n(FIntegrador.NumeroSessao));
    const auto& m = FEmailSettings;
    vizConfigStore::GravarEmail(ini, m, Proteger(m.Senha),
                                ini.ValueExists("MAIL", "Servidor") ? "Servidor" : "ServidorSmtp");
    w(s, "AnexarDanfcePDF", b(m.AnexarDanfcePDF));
    const std::string D = "DANFCE";
    const auto& d = FDanfceSettings;
    w(D, "FraseHomologacao", d.FraseHomologacao);
    w(D, "LogotipoEmitente", d.LogotipoEmitente);
    w(D, "FraseContingencia", d.FraseContingencia);
    w(D, "LineDelimiter", d.LineDelimiter);
    w(D, "QtdeCopias", n(d.QtdeCopias));
    w(D, "InfCplMaxCol", n(d.InfCplMaxCol));
    w(D, "InfCplMaxRow", n(d.InfCplMaxRow));
    w(D, "InfCplQuebrarLinhaAut", b(d.InfCplQuebrarLinhaAut));
    w(D, "ModeloDanfce", d.ModeloDanfce);
    w(D, "ModeloDanfceMensagemEletronica", d.ModeloDanfceMensagemEletronica);
    w(D, "FormatoDanfce", FormatoDanfceToStr(d.FormatoDanfce));
    w(D, "ExibirDetalhamento", b(d.ExibirDetalhamento));
    w(D, "ExibirAcrescimoEDesconto", b(d.ExibirAcrescimoEDesconto));
    w(D, "TokenNFCe", Proteger(d.TokenNFCe));
    w(D, "IdTokenNFCe", Proteger(d.IdTokenNFCe));
    w(D, "ParamsAvancados", d.ParamsAvancados);
    w(D, "ImprimirFrete", b(d.ImprimirFrete));
    w(D, "ImprimirFreteProduto", b(d.ImprimirFreteProduto));
    w(D, "ImprimirISSQNProduto", b(d.ImprimirISSQNProduto));
    w(D, "ImprimecAut", b(d.ImprimecAut));
    w(D, "MensagemIcmsMonofasico", b(d.MensagemIcmsMonofasico));
    const std::string P = "ESCPOS";
    const auto& e = FEscPosSettings;
    w(P, "ModeloEscPos", n(e.ModeloEscPos));
    w(P, "PortaEscPos", e.PortaEscPos);
    w(P, "ColunasFonteNormalEscPos", n(e.ColunasFonteNormalEscPos));
    w(P, "EspacoEntreLinhasEscPos", n(e.EspacoEntreLinhasEscPos));
    w(P, "LinhasEntreCuponsEscPos", n(e.LinhasEntreCuponsEscPos));
    w(P, "CortaPapelEscPos", b(e.CortaPapelEscPos));
    w(P, "PaginaDeCodigoEscPos", n(e.PaginaDeCodigoEscPos));
    w(P, "QtdeCopiasEscPos", n(e.QtdeCopiasEscPos));
    w(P, "ImprimeNomeFantasiaEscPos", b(e.ImprimeNomeFantasiaEscPos));
    w(P, "ImprimeDescAcrescItemEscPos", b(e.ImprimeDescAcrescItemEscPos));
    w(P, "ResumidoEscPos", b(e.ResumidoEscPos));
    w(P, "BibliotecaEscPos", BibliotecaEscPos);
  } catch (const std::exception& e) {
    throw EvizNFCeConfigException(std::string("Erro ao salvar configurações: ") + e.what(), DiretorioLogErro());
  }
}

void TvizNFCe::CheckConfig() {
  const std::string log = DiretorioLogErro();
  using E = EvizNFCeCheckParamsException;
  if (FUF.empty()) throw E("O campo UF está vazio.", log);
  if (CNPJ.empty()) throw E("O campo CNPJ está vazio.", log);
  if (CNPJ.size() != 14) throw E::CreateFmt("O CNPJ não possui 14 digitos. %s", {CNPJ}, log);
  const std::string pastaLog = DiretorioLog();
  if (!vizPaths::vizDirectoryExists(pastaLog) && !CriarPasta(pastaLog))
    throw E::CreateFmt("O diretório para salvar os Logs, é inválido. %s", {pastaLog}, log);
  if (!vizPaths::FileExists(ArquivoServidoresHom()))
    throw E::CreateFmt("Caminho dos servidores de Homologação inválido. %s", {ArquivoServidoresHom()}, log);
  if (Ambiente == akProducao && !vizPaths::FileExists(ArquivoServidoresProd()))
    throw E::CreateFmt("Caminho dos servidores de Produção inválido. %s", {ArquivoServidoresProd()}, log);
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
