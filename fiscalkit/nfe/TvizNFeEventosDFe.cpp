// The national DF-e distribution query: documents of interest by NSU, by one NSU or by access key;
// the document found by key is written to the download folder.
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;

std::string TvizNFeEventos::ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                                     const std::string& aNSU, TNSUKind aTipoNSU,
                                                     const std::string& aChaveConsultada) {
  const std::string& log = DiretorioLogErro;
  const std::string uf = rtl::Trim(aCodigoUF);
  if (uf.size() != 2) throw EvizNFeDFeUFInvalidaException("Código da UF deve ter dois digitos.", log);
  if (!rtl::IsDigits(uf)) throw EvizNFeDFeUFInvalidaException("Código da UF deve conter somente números.", log);
  if (aNSU != "0") {
    if (aNSU.size() != 15) throw EvizNFeDFeNSUInvalidaException("NSU deve conter 15 dígitos.", log);
    if (!rtl::IsDigits(aNSU)) throw EvizNFeDFeNSUInvalidaException("NSU deve conter somente números.", log);
  }
  if (aCNPJCPF.size() != 11 && aCNPJCPF.size() != 14)
    throw EvizNFeDFeCNPJInvalidoException("Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos.", log);
  if (aCNPJCPF.size() == 11 && !FUtils->ValidateCPF(aCNPJCPF))
    throw EvizNFeDFeCPFInvalidoException("CPF é inválido.", log);
  if (aCNPJCPF.size() == 14 && !FUtils->ValidateCNPJ(aCNPJCPF))
    throw EvizNFeDFeCNPJInvalidoException("CNPJ é inválido.", log);
  if (!aChaveConsultada.empty() && aChaveConsultada.size() != 44)
    throw EvizNFeDFeChaveInvalidaException("Chave da consulta precisa ter 44 digitos", log);
  try {
    const std::string doc = aCNPJCPF.size() == 11 ? "<CPF>" + aCNPJCPF + "</CPF>" : "<CNPJ>" + aCNPJCPF + "</CNPJ>";
    std::string escolha;
    switch (aTipoNSU) {
      case TNSUKind::nkUltimo: escolha = "<distNSU><ultNSU>" + EscapeXml(aNSU) + "</ultNSU></distNSU>"; break;
      case TNSUKind::nkEspecifico: escolha = "<consNSU><NSU>" + EscapeXml(aNSU) + "</NSU></consNSU>"; break;
      case TNSUKind::nkConsChNFe:
        escolha = "<consChNFe><chNFe>" + EscapeXml(aChaveConsultada) + "</chNFe></consChNFe>";
        break;
    }
    const std::string pedido = rtl::Trim(
        rtl::Format(LoadTemplate("consulta_distribuicaodfe.xml"), {AmbienteToStr(Ambiente), uf, doc, escolha}));
    ValidarEsquema(pedido, "CONSULTADFE");
    const std::string id = aTipoNSU == TNSUKind::nkConsChNFe ? aChaveConsultada : aNSU;
    FUtils->Log(pedido, "dist-dfe", id, FUtils->GetLogFileName("dist-dfe", id), DiretorioLog);
    // The distribution is always the national environment's.
    const std::string endereco = GetServersIni().ReadString("AN", "nfeDistDFeInteresse", "");
    if (endereco.empty())
      throw EvizEventosAddressException::CreateFmt("Servidor para %s não definido no arquivo: %s",
                                                   {std::string("nfeDistDFeInteresse"), GetServersIni().FileName()});
    const std::string raiz = RaizWsdlNFe() + "NFeDistribuicaoDFe";
    const std::string resposta =
        FGov->PostSOAP(endereco, rtl::Format(LoadTemplate("consulta_dfe.soap"), {pedido}),
                       raiz + "/nfeDistDFeInteresse", "nfeDistDFeInteresseResult", raiz);
    FUtils->Log(resposta, "dist-dfe-ret", id, FUtils->GetLogFileName("dist-dfe-ret", id), DiretorioLog);
    if (aTipoNSU != TNSUKind::nkConsChNFe) return resposta;
    const std::size_t p = rtl::LowerCase(resposta).find("<doczip");
    if (p == std::string::npos) return resposta;
    // Only a key of 44 digits names a file; a folder that cannot be created is an error.
    rtl::CheckDigitName(aChaveConsultada, {44}, "Chave da consulta");
    const std::string pasta = FUtils->ExpandPath(DiretorioDownloads);
    if (pasta.empty()) throw EvizNFeDFeException("A pasta de downloads não foi informada.");
    vizPaths::ForceDirectories(pasta);
    if (!vizPaths::vizDirectoryExists(pasta))
      throw EvizNFeDFeException(rtl::Format("Não foi possível criar a pasta de downloads: %s", {pasta}));
    const std::size_t ini = resposta.find('>', p) + 1, fim = resposta.find("</docZip>", ini);
    if (fim == std::string::npos) throw EvizNFeDFeException("docZip sem fim na resposta.");
    const std::string documento = FUtils->DecompressBase64Gz(rtl::Trim(resposta.substr(ini, fim - ini)));
    vizPaths::SaveToFile(documento, vizPaths::IncludeTrailingDelimiter(pasta) + aChaveConsultada + "-nfe.xml");
    return resposta;
  } catch (const std::exception& e) {
    throw EvizNFeEventosException(
        rtl::Format("Um problema foi encontrado durante a Consulta de Distribuição DF-e: \"%s\"",
                    {std::string(e.what())}),
        log);
  }
}

}  // namespace vizNFe
