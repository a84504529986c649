#include "fiscalkit/foundation/vizConfigStore.h"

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

std::string PastaLogErro(const std::string& aConfigurada, TExpandir aExpandir) {
  const std::string padrao = vizPaths::WorkDir() + "LogErro/";
  const std::string p = ComBarra(aExpandir(aConfigurada.empty() ? padrao : aConfigurada));
  if (vizPaths::vizDirectoryExists(p)) return p;
  CriarPasta(padrao);
  return padrao;
}

std::string DefinirPastaLogErro(const std::string& aValor, TExpandir aExpandir) {
  const std::string padrao = vizPaths::WorkDir() + "LogErro/";
  const std::string p = ComBarra(aExpandir(aValor.empty() ? padrao : aValor));
  CriarPasta(p);
  return vizPaths::vizDirectoryExists(p) ? p : padrao;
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

void GravarEmail(rtl::TMemIniFile& aIni, const vizSettings::TvizEmailSettingsBase& m, const std::string& aSenhaProtegida,
                 const std::string& aChaveServidor) {
  const std::string M = "MAIL";
  auto w = [&](const char* k, const std::string& v) { aIni.WriteString(M, k, v); };
  auto n = [](int v) { return std::to_string(v); };
  aIni.WriteString(M, aChaveServidor, m.ServidorSmtp);
  w("EmailRemetente", m.EmailRemetente);
  w("EmailDestinatario", m.EmailDestinatario);
  w("Assunto", m.Assunto);
  w("Mensagem", m.Mensagem);
  w("Usuario", m.Usuario);
  w("Senha", aSenhaProtegida);
  w("Porta", n(m.Porta));
  w("Autenticacao", TextoLogico(m.Autenticacao));
  w("TimeOut", n(m.TimeOut));
  w("CCo", m.CCo);
  w("CC", m.CC);
  w("ConteudoHtml", TextoLogico(m.ConteudoHtml));
  w("UseSecureBlackBox", TextoLogico(m.UseSecureBlackBox));
  w("QtdeTentativas", n(m.QtdeTentativas));
  w("UseTLS", vizCodes::UseTLSToStr(m.UseTLS));
}

}  // namespace vizConfigStore
