// The fiscal menu file of Santa Catarina's layout: a given file carried in Base64 inside the
// menuFiscal element, signed on request, for a component of that state only.
#include <filesystem>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCe {

namespace fs = std::filesystem;
using namespace vizNFCeUtils;

std::string TvizNFCe::GerarXMLMenuFiscal(const std::string& aNroArquivo, const std::string& aArquiteturaBD,
                                         const std::string& aArquiteturaSistema, const std::string& aArquivo,
                                         bool aAssinar, const std::string& aSalvarComo) {
  using E = EvizNFCeCheckParamsException;
  // All checks on the arguments come before the file is read, signed or saved, so a refused call
  // leaves nothing behind on disk from the menu itself.
  CheckConfig();
  const std::string log = DiretorioLogErro();
  if (FUF != "SC") throw E("Permitido apenas para UF SC.", log);
  if (rtl::Trim(aNroArquivo).empty()) throw E("Número do arquivo não pode estar vazio.", log);
  if (rtl::Trim(aArquiteturaBD).empty()) throw E("Arquitetura do banco de dados não pode estar vazio.", log);
  if (rtl::Trim(aArquiteturaSistema).empty()) throw E("Arquitetura do sistema não pode estar vazio.", log);
  if (rtl::Trim(aArquivo).empty()) throw E("Caminho do arquivo não pode estar vazio.", log);
  // The mapped path is used for access, while the error messages quote aArquivo as the caller
  // wrote it.
  const std::string arquivo = vizPaths::MapPath(aArquivo);
  if (!vizPaths::FileExists(arquivo))
    throw EvizFileNotFoundException::CreateFmt("O arquivo informado não existe: %s", {aArquivo}, log);
  auto& u = ObterUtils();
  const std::string conteudo = u.LoadFromFile(arquivo);
  if (rtl::Trim(conteudo).empty()) throw EvizNFCeCheckTXT::CreateFmt("Não há conteudo no arquivo: %s", {aArquivo}, log);
  // A destination without an extension, such as "/tmp/menu", is taken for a folder and refused
  // here, ahead of the signing.
  if (!aSalvarComo.empty() && fs::path(aSalvarComo).extension().empty())
    throw E::CreateFmt("Informe um nome de arquivo válido para ser salvo: %s", {aSalvarComo}, log);
  // Caller texts go into attributes: escaped.
  const rtl::TDateTime agora = Agora();
  // Date and time come from the one reading in agora, so they can't fall on two sides of midnight.
  // In these masks "nn" is the minutes: 14:07:09 gives "140709". The file goes in as Base64, whose
  // alphabet needs no XML escaping.
  std::string menu = rtl::Format(LoadTemplate("menufiscal.xml"),
                                 {EscapeXml(aNroArquivo), rtl::FormatDateTime("ddmmyyyy", agora),
                                  rtl::FormatDateTime("hhnnss", agora), EscapeXml(aArquiteturaBD),
                                  EscapeXml(aArquiteturaSistema), u.EncodeBase64(conteudo)});
  if (aAssinar) {
    // The certificate is checked only on this path; an unsigned menu can be made without one.
    ChecarCertificado();
    vizGov::TvizGovX& gov = ObterGov();
    // ElementToSign belongs to the shared signer and has to be set before SignXmlDocument runs.
    gov.Signer.ElementToSign = "menuFiscal";
    try {
      // The menu carries no Id: the whole document is signed.
      menu = gov.SignXmlDocument(menu);
    } catch (const std::exception& e) {
      // Any signing failure is turned into the component's signature exception, keeping the
      // original text.
      throw EvizSignatureException(e.what(), log);
    }
  }
  // The declaration is added after signing, so signed and unsigned menus both start with it, and
  // the template must not bring one of its own.
  menu = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + menu;
  if (!aSalvarComo.empty()) {
    const std::string destino = vizPaths::MapPath(aSalvarComo);
    vizPaths::ForceDirectories(fs::path(destino).parent_path().string());
    // The saved bytes are the same text that is returned, declaration included.
    rtl::SaveFileBytes(destino, menu);
  }
  return menu;
}

}  // namespace vizNFCe
