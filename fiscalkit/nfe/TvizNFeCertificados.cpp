// The NF-e component's logs, its certificates on the kit's server and the audit of a batch.
#include "fiscalkit/nfe/TvizNFe.h"

#include <filesystem>

#include "fiscalkit/foundation/vizCertificadosKit.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe_model/TvizControllerRulesNFe.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"

namespace fs = std::filesystem;

namespace vizNFe {

using namespace vizNFeUtils;
using vizCertificadosKit::Levanta;

// ---------------------------------------------------------------------------------------------
// Logs and certificates

void TvizNFe::ListarLogs(rtl::TStringList* aList, TLogFilter aFilter, const std::string& aCustomFilter) {
  static const char* const kMascaras[] = {"*.xml",         "*-nfe.xml",     "*-env-lot.xml", "*-rec.xml",
                                          "*-ped-rec.xml", "*-pro-rec.xml", "*-den.xml",     "*-ped-can.xml",
                                          "*-can.xml",     "*-ped-inu.xml", "*-inu.xml",     "*-ped-sit.xml",
                                          "*-sit.xml",     "*-ped-sta.xml", "*-sta.xml",     ""};
  const std::string log = DiretorioLogErro();
  vizCertificadosKit::ListarLogs(
      aList, DiretorioLog(), kMascaras, aFilter, lfCustom, aCustomFilter, Levanta<EvizNFeCheckParams>(log),
      vizCertificadosKit::LevantaFormatado<EvizNFeLogException>(vizCertificadosKit::kPastaLogInvalida, log));
}

std::string TvizNFe::LerLog(const std::string& aPathArquivoLog) {
  AtualizarNFeData();
  const std::string caminho = ExpandPath(aPathArquivoLog);
  if (!vizPaths::FileExists(caminho))
    throw EvizNFeCheckParams::CreateFmt("Arquivo de log %s não encontrado.", {caminho}, DiretorioLogErro());
  return ObterGov().LoadFromFile(caminho);
}

namespace {
// The component's server, set up inside the store's failure: a failure of setting it up is the
// store's too.
vizCertificadosKit::TObterGov Servidor(TvizNFe& c) {
  return [&c]() -> vizGov::TvizGovX& { return c.ObterGov(); };
}
}  // namespace

void TvizNFe::ListarCertificados(rtl::TStringList* aList) {
  const std::string log = DiretorioLogErro();
  vizCertificadosKit::Listar(Servidor(*this), aList, Levanta<EvizCheckParams>(log),
                             Levanta<EvizCertStoreException>(log));
}
bool TvizNFe::RemoverCertificado(const std::string& CertificateName) {
  return vizCertificadosKit::Remover(Servidor(*this), CertificateName,
                                     Levanta<EvizCertStoreException>(DiretorioLogErro()));
}
rtl::TDateTime TvizNFe::GetVencimentoCertificado() {
  return vizCertificadosKit::Vencimento(Servidor(*this), Levanta<EvizCertStoreException>(DiretorioLogErro()));
}
rtl::TDateTime TvizNFe::GetValidadeInicialCertificado() {
  return vizCertificadosKit::ValidadeInicial(Servidor(*this), Levanta<EvizCertStoreException>(DiretorioLogErro()));
}
std::string TvizNFe::GetNomeCertificadoViaCaminho(const std::string& aCaminho, const std::string& aSenha) {
  return vizCertificadosKit::NomeViaCaminho(Servidor(*this), aCaminho, aSenha,
                                            Levanta<EvizCertStoreException>(DiretorioLogErro()));
}

std::string TvizNFe::AuditarXml(const std::string& aXml, const std::string& aDelimitador, const std::string& aServidor,
                                bool aExibirRegra, bool aExibirHtml, const std::string&) {
  std::string esquemas = DiretorioEsquemas(), modelos = DiretorioTemplates();
  vizNFeUtils::RemoverPastaVersaoManual(esquemas);
  vizNFeUtils::RemoverPastaVersaoManual(modelos);
  modelos = vizPaths::IncludeTrailingDelimiter(modelos);
  rtl::TMemIniFile config(vizPaths::MapPath(modelos + "Auditor/AuditorConfig.ini"));
  if (!ComponenteAuditor) throw EvizNFeException("Componente Validador Client não instanciado", DiretorioLogErro());
  TvizValidadorClientX& a = *ComponenteAuditor;
  if (a.HeigthHtml == 0)
    a.HeigthHtml = static_cast<int>(rtl::StrToInt64(config.ReadString("AUDITOR", "HeightHtml", "500")));
  if (a.WidthHtml == 0)
    a.WidthHtml = static_cast<int>(rtl::StrToInt64(config.ReadString("AUDITOR", "WidthHtml", "500")));
  a.Estagio = esProducao;
  a.CodigoProduto = 1;
  a.Servidor = aServidor;
  a.TipoResposta = trJSON;
  a.LinguagemResposta = tlJavaScript;
  a.ExibirRegrasValidacao = aExibirRegra;
  if (a.DiretorioEsquemas.empty()) a.DiretorioEsquemas = esquemas;
  if (a.DiretorioTemplates.empty()) a.DiretorioTemplates = modelos;
  if (a.DiretorioRegras.empty()) a.DiretorioRegras = modelos + "Auditor/Regras/";
  if (a.DiretorioLogErro.empty()) a.DiretorioLogErro = DiretorioLogErro();
  if (!vizPaths::vizDirectoryExists(a.DiretorioRegras)) {
    std::error_code ec;
    // With its parents: the module ships no "Auditor" folder, and a fresh installation audits too.
    std::filesystem::create_directories(vizPaths::MapPath(a.DiretorioRegras), ec);
    if (ec)
      throw EvizNFeException::CreateFmt("Diretório para regras não encontrado. %s", {a.DiretorioRegras},
                                        DiretorioLogErro());
  }
  // The rule sets of the kit for the document's layout (the 4.00 packages have none of the tax
  // authority), unless the caller gave the control a check of its own.
  if (!a.ChecarRegras)
    a.ChecarRegras = [this](const std::string& aNFe) -> std::string {
      try {
        auto ds = ConverteXmlParaDataSet(aNFe, pl_006s);
        vizNFeModel::TvizControllerRulesNFe regras;
        regras.SetNFeDataSet(&ds->Package());
        regras.SetVersaoEsquema(ds->VersaoEsquema());
        regras.AplicarRegras(vizNFeModel::rkSefaz);
      } catch (const std::exception& e) {
        return e.what();
      }
      return {};
    };
  const std::string resultado = a.ValidarXml(aXml, aDelimitador);
  const std::string parte = "Rejeição";
  std::size_t n = 0;
  for (std::size_t p = 0; (p = resultado.find(parte, p)) != std::string::npos; p += parte.size()) ++n;
  a.TotalRejeicao = std::to_string(n);
  if (aExibirHtml) a.ShowHtml(resultado);
  return resultado;
}

}  // namespace vizNFe
