#include "fiscalkit/foundation/vizConfigStore.h"

#include "fiscalkit/foundation/vizConfigTabela.h"

#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizConfigStore {

std::string ComBarra(const std::string& aPath) { return vizPaths::IncludeTrailingDelimiter(vizPaths::MapPath(aPath)); }

bool CriarPasta(const std::string& aPasta) { return !aPasta.empty() && vizPaths::ForceDirectories(aPasta); }

int Inteiro(const std::string& aTexto, int aPadrao) {
  int v = aPadrao;
  return rtl::TryStrToInt(rtl::Trim(aTexto), v) ? v : aPadrao;
}

bool LerLogico(rtl::TMemIniFile& aIni, const std::string& aSecao, const std::string& aChave, bool aPadrao) {
  const std::string v = rtl::Trim(aIni.ReadString(aSecao, aChave, TextoLogico(aPadrao)));
  return v != "0" && !rtl::SameText(v, "False");
}

// The default error-log folder, below the working folder; looked up only when needed, as a working
// folder that cannot be made raises, and a configured folder does not depend on it.
static std::string PastaLogErroPadrao() { return vizPaths::WorkDir() + "LogErro/"; }

std::string PastaLogErro(const std::string& aConfigurada, TExpandir aExpandir) {
  const std::string p = ComBarra(aExpandir(aConfigurada.empty() ? PastaLogErroPadrao() : aConfigurada));
  if (vizPaths::vizDirectoryExists(p)) return p;
  const std::string padrao = PastaLogErroPadrao();
  CriarPasta(padrao);
  return padrao;
}

std::string DefinirPastaLogErro(const std::string& aValor, TExpandir aExpandir) {
  const std::string p = ComBarra(aExpandir(aValor.empty() ? PastaLogErroPadrao() : aValor));
  CriarPasta(p);
  return vizPaths::vizDirectoryExists(p) ? p : PastaLogErroPadrao();
}

std::string ArquivoNoHost(const std::string& aNome, TExpandir aExpandirFull) {
  if (aNome.empty()) return "";
  return aExpandirFull(vizPaths::MapPath(vizPaths::HasDrivePart(aNome) ? aNome : vizPaths::HostDir() + aNome));
}

std::string PastaSemVersao(const std::string& aValor, const std::string& aPadrao, TExpandir aExpandir,
                           void (*aRemoverVersao)(std::string&)) {
  std::string p = ComBarra(aExpandir(aValor.empty() ? aPadrao : aValor));
  p = p.substr(0, p.rfind('/') + 1);
  aRemoverVersao(p);
  return ComBarra(p);
}

std::string ProtegerSegredo(vizGov::TvizGovUtils& aUtils, const std::string& aValor) {
  if (aValor.empty()) return "";
  return kPrefixoProtegido + aUtils.Encrypt(aValor);
}

std::string DesprotegerSegredo(vizGov::TvizGovUtils& aUtils, const std::string& aValor) {
  if (!rtl::StartsStr(kPrefixoProtegido, aValor)) return aValor;
  return aUtils.Decrypt(aValor.substr(std::string(kPrefixoProtegido).size()));
}

std::string LerSegredo(vizGov::TvizGovUtils& aUtils, rtl::TMemIniFile& aIni, const std::string& aSecao,
                       const std::string& aChave) {
  return DesprotegerSegredo(aUtils, aIni.ReadString(aSecao, aChave, ""));
}

bool LerLogico(rtl::TMemIniFile& aIni, bool aNumerico, const std::string& aSecao, const std::string& aChave,
               bool aPadrao) {
  if (!aNumerico) return LerLogico(aIni, aSecao, aChave, aPadrao);
  return Inteiro(aIni.ReadString(aSecao, aChave, TextoLogico(aPadrao)), aPadrao ? 1 : 0) != 0;
}

void LerEmail(rtl::TMemIniFile& aIni, vizSettings::TvizEmailSettingsBase& m, bool aLogicoNumerico, bool aServidorAntigo,
              const std::function<std::string(const std::string&)>& aDesproteger,
              const std::function<vizCodes::TUseTLS(const std::string&)>& aLerTLS) {
  const std::string M = "MAIL";
  auto texto = [&](const char* k) { return aIni.ReadString(M, k, ""); };
  auto inteiro = [&](const char* k, int d) { return Inteiro(aIni.ReadString(M, k, ""), d); };
  auto logico = [&](const char* k) { return LerLogico(aIni, aLogicoNumerico, M, k, false); };
  m.ServidorSmtp = texto(aServidorAntigo && !aIni.ValueExists(M, "Servidor") ? "ServidorSmtp" : "Servidor");
  m.EmailRemetente = texto("EmailRemetente");
  m.EmailDestinatario = texto("EmailDestinatario");
  m.Assunto = texto("Assunto");
  m.Mensagem = texto("Mensagem");
  m.Usuario = texto("Usuario");
  m.Senha = aDesproteger(texto("Senha"));
  m.Porta = inteiro("Porta", 0);
  m.Autenticacao = logico("Autenticacao");
  m.TimeOut = inteiro("TimeOut", 30000);
  m.CCo = texto("CCo");
  m.CC = texto("CC");
  m.ConteudoHtml = logico("ConteudoHtml");
  m.UseSecureBlackBox = logico("UseSecureBlackBox");
  m.QtdeTentativas = inteiro("QtdeTentativas", 3);
  m.UseTLS = aLerTLS(aIni.ReadString(M, "UseTLS", "UseRequireTLS"));
}

void GravarEmail(rtl::TMemIniFile& aIni, const vizSettings::TvizEmailSettingsBase& m,
                 const std::string& aSenhaProtegida, const std::string& aChaveServidor,
                 const std::vector<std::string>* aOrdem) {
  static const std::vector<std::string> kOrdem = {"Servidor",
                                                  "EmailRemetente",
                                                  "EmailDestinatario",
                                                  "Assunto",
                                                  "Mensagem",
                                                  "Usuario",
                                                  "Senha",
                                                  "Porta",
                                                  "Autenticacao",
                                                  "TimeOut",
                                                  "CCo",
                                                  "CC",
                                                  "ConteudoHtml",
                                                  "UseSecureBlackBox",
                                                  "QtdeTentativas",
                                                  "UseTLS"};
  auto n = [](int v) { return std::to_string(v); };
  auto valor = [&](const std::string& k) -> std::string {
    if (k == "Servidor") return m.ServidorSmtp;
    if (k == "EmailRemetente") return m.EmailRemetente;
    if (k == "EmailDestinatario") return m.EmailDestinatario;
    if (k == "Assunto") return m.Assunto;
    if (k == "Mensagem") return m.Mensagem;
    if (k == "Usuario") return m.Usuario;
    if (k == "Senha") return aSenhaProtegida;
    if (k == "Porta") return n(m.Porta);
    if (k == "Autenticacao") return TextoLogico(m.Autenticacao);
    if (k == "TimeOut") return n(m.TimeOut);
    if (k == "CCo") return m.CCo;
    if (k == "CC") return m.CC;
    if (k == "ConteudoHtml") return TextoLogico(m.ConteudoHtml);
    if (k == "UseSecureBlackBox") return TextoLogico(m.UseSecureBlackBox);
    if (k == "QtdeTentativas") return n(m.QtdeTentativas);
    return vizCodes::UseTLSToStr(m.UseTLS);
  };
  for (const std::string& k : aOrdem ? *aOrdem : kOrdem)
    aIni.WriteString("MAIL", k == "Servidor" ? aChaveServidor : k, valor(k));
}

std::string RepositorioCertificado(int aTipo) {
  static const char* kRepositorio[] = {"MEMORY_STORE", "LOCAL_MACHINE_STORE", "CURRENT_USER_STORE",
                                       "ACTIVE_DIRECTORY_USER_STORE", "SMART_CARD_USER_STORE"};
  return kRepositorio[aTipo];
}

std::string NomeCertificadoGravado(std::string aTexto) {
  if (auto p = aTexto.find("\r\n"); p != std::string::npos) aTexto.erase(p, 2);
  else if (auto q = aTexto.find('\n'); q != std::string::npos) aTexto.erase(q, 1);
  return aTexto;
}

}  // namespace vizConfigStore
