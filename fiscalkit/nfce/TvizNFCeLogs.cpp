// The NFC-e component's log folder listing and the refresh of its two server lists.
#include <unistd.h>

#include <filesystem>

#include "fiscalkit/foundation/vizCertificadosKit.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfe/TvizNFeServidores.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace vizNFCe {

namespace fs = std::filesystem;
using vizCertificadosKit::Levanta;

// The certificate work is done by the shared kit on the object ObterGov returns. The kit gets one
// handler for bad parameters and one for store trouble, so each failure reaches the caller as an
// exception type of this component, with the same error log path.
void TvizNFCe::ListarCertificados(rtl::TStringList* aList) {
  const std::string log = DiretorioLogErro();
  vizCertificadosKit::Listar(ObterGov(), aList, Levanta<EvizNFCeCheckParamsException>(log),
                             Levanta<EvizCertStoreException>(log));
}

bool TvizNFCe::RemoverCertificado(const std::string& CertificateName) {
  return vizCertificadosKit::Remover(ObterGov(), CertificateName, Levanta<EvizCertStoreException>(DiretorioLogErro()));
}

rtl::TDateTime TvizNFCe::GetVencimentoCertificado() {
  return vizCertificadosKit::Vencimento(ObterGov(), Levanta<EvizCertStoreException>(DiretorioLogErro()));
}

std::string TvizNFCe::GetNomeCertificadoViaCaminho(const std::string& aCaminho, const std::string& aSenha) {
  return vizCertificadosKit::NomeViaCaminho(ObterGov(), aCaminho, aSenha,
                                            Levanta<EvizCertStoreException>(DiretorioLogErro()));
}

std::string TvizNFCe::EncodeBase64(const std::string& aXml) { return ObterUtils().EncodeBase64(aXml); }
std::string TvizNFCe::DecodeBase64(const std::string& aXml) { return ObterUtils().DecodeBase64(aXml); }

// The handler captures this rather than a ready path, so DiretorioLogErro runs only when the kit
// reports a failure. It leaves by throwing, which means a refused path never yields a text to the
// caller.
std::string TvizNFCe::LerLog(const std::string& aPathArquivoLog) {
  return vizCertificadosKit::LerLog(DiretorioLog(), aPathArquivoLog, [this](const std::string& m) {
    throw EvizNFCeDirNotFoundException(m, DiretorioLogErro());
  });
}

// The masks mirror the log types the services write: ConsultarNF, for example, logs its request as
// "ped-sit" and its answer as "sit". A log type renamed there needs its mask changed here, or the
// listing stops finding those files.
void TvizNFCe::ListarLogs(rtl::TStringList* aList, TLogFilter aFilter, const std::string& aCustomFilter) {
  static const char* const kMascaras[] = {
      "*.xml",          "*-nfce.xml",           "*-env-lot.xml",        "*-rec.xml",
      "*-ped-rec.xml",  "*-pro-rec.xml",        "*-den.xml",            "*-caneve-env.xml",
      "*-caneve-ret.xml", "*-caneve-sub-env.xml", "*-caneve-sub-ret.xml", "*-ped-inu.xml",
      "*-inu.xml",      "*-ped-sit.xml",        "*-sit.xml",            "*-ped-sta.xml",
      "*-sta.xml",      "",                     "*-env-sinc-lot.xml",   "*-env-sinc-ret.xml"};
  const std::string log = DiretorioLogErro();
  vizCertificadosKit::ListarLogs(
      aList, DiretorioLog(), kMascaras, aFilter, lfCustom, aCustomFilter, Levanta<EvizNFCeCheckParamsException>(log),
      vizCertificadosKit::LevantaFormatado<EvizNFCeDirNotFoundException>(vizCertificadosKit::kPastaLogInvalida, log));
}

// The services call this before ObterServico hands the server list to the service object, so a
// fresh list counts from that same call. With AtualizarArquivoServidores off it returns at once. A
// synchronous resend passes here twice, since it also goes through ConsultarNF.
void TvizNFCe::UpdateIniServidores() {
  if (!AtualizarArquivoServidores) return;
  const std::string log = DiretorioLogErro();
  // A list replaces the old one only when it names the portal and the NFC-e services of the
  // configured state.
  const std::string uf = FUF;
  try {
    // The message handler builds an exception and lets it go without throwing: a list that can't
    // be fetched or doesn't validate must not stop the service call waiting behind it.
    vizNFe::AtualizarListasServidores(
        {UrlServidores, "nfce", ArquivoServidoresProd(), ArquivoServidoresHom(), ArquivoCAConfiavel, TimeOut,
         [uf](const std::string& t, bool p) {
           return vizNFe::ValidarListaServidores(t, vizNFe::EnderecoPortal(p), {uf.c_str()},
                                                 {"NfeStatusServico4", "NfeRecepcao4", "NfeConsulta4"});
         }},
        [&](const std::string& m) { EvizNFCeException registro(m, log); });
  } catch (const std::exception& e) {
    // Built, not thrown, for the same reason: whatever std::exception the refresh raises ends
    // here, and the caller goes on with the lists already on disk.
    EvizNFCeException registro(std::string("Listas de servidores não atualizadas: ") + e.what(), log);
  }
}

// Everything the updater depends on is checked first, so a wrong path is reported by name before
// any request is made. The result is true when the local updater answered with some text; failures
// it reports come out as EvizNFCeAutoUpdaterException.
bool TvizNFCe::AtualizarVersao(const std::string& aVersao, const std::set<TAutoUpdaterNFCeOption>& aOpcoes) {
  const std::string log = DiretorioLogErro();
  using E = EvizNFCeAutoUpdaterException;
  if (rtl::Trim(aVersao).empty()) throw E("Favor preencher o parâmetro aVersao", log);
  if (!vizPaths::ValidarNumeroVersao(aVersao)) throw E("Parâmetro aVersao com valor inválido.", log);
  // Only the server file of the environment in use has to exist; the other one may be missing.
  const bool producao = Ambiente == vizNFCeUtils::akProducao;
  const std::string servidores = producao ? ArquivoServidoresProd() : ArquivoServidoresHom();
  if (!vizPaths::FileExists(servidores))
    throw E::CreateFmt(producao ? "Caminho do arquivo de servidor de Produção inválido. %s"
                                : "Caminho do arquivo de servidor de Homologação inválido. %s",
                       {servidores}, log);
  if (!vizPaths::vizDirectoryExists(DiretorioEsquemas()))
    throw E::CreateFmt("Caminho da pasta Esquemas inválido. %s", {DiretorioEsquemas()}, log);
  if (!vizPaths::vizDirectoryExists(DiretorioTemplates()))
    throw E::CreateFmt("Caminho da pasta Templates inválido. %s", {DiretorioTemplates()}, log);
  // One name=value line each; a folder that was never set is left out.
  const std::pair<const char*, std::string> linhas[] = {
      {"pastaEsquemas", FDiretorioEsquemas},
      {"pastaTemplates", FDiretorioTemplates},
      {"pastaInis", servidores.substr(0, servidores.rfind('/') + 1)},
      {"reiniciarAplicacao", aOpcoes.count(auNFCeReiniciarAplicacao) ? "1" : "0"},
      {"naoAtualizarRTMs", aOpcoes.count(auNFCeNaoAtualizarRTMs) ? "1" : "0"},
      {"naoMostrarProgresso", aOpcoes.count(auNFCeNaoMostrarProgresso) ? "1" : "0"}};
  // The server folder is cut from its file path: "/a/b/s.ini" gives "/a/b/". With no slash, rfind
  // returns npos, npos + 1 wraps to 0, and the empty result drops the line. The three options are
  // "1" or "0", never empty, so their lines are always written.
  std::string conteudo;
  for (const auto& [nome, valor] : linhas)
    if (!valor.empty()) conteudo += std::string(nome) + "=" + valor + "\r\n";
  return !vizNFe::PedirAtualizadorLocal(
              {aVersao, "NFCE", static_cast<int>(::getpid()), 1000000000, UrlAtualizador, "GET", conteudo},
              [&](const std::string& aMensagem) { throw E(aMensagem, log); })
              .empty();
}

}  // namespace vizNFCe
