#pragma once
// The NF-e component against the tax authority's homologation services played in-process by the
// loopback peer (real TLS with client certificate): demo invoices sent and authorised, recipient
// files written, a number range voided and one invoice cancelled by event.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace peers {
class SefazPeer;
}
namespace vizNFe {
class TvizNFe;
}

namespace host {

// A tour's folder with the module's files (dictionary, schemas, mapping), throw-away certificates,
// the tax-authority peer started with its server list, and the NF-e component configured for it.
struct HomologacaoLocal {
  std::filesystem::path base, esquemasOficiais;
  std::unique_ptr<peers::SefazPeer> sefaz;
  std::unique_ptr<vizNFe::TvizNFe> nfe;
  HomologacaoLocal();
  ~HomologacaoLocal();
  HomologacaoLocal(HomologacaoLocal&&) noexcept;
};
// A component of company 44 (MS) on the tour's folder: the throw-away certificate, the templates,
// schemas and log folders of h, the recipient files in its XmlDestinatario.
void ConfigurarComponenteDemo(vizNFe::TvizNFe& n, const HomologacaoLocal& h);
// Empties aBase and prepares it.
HomologacaoLocal PrepararHomologacao(const std::filesystem::path& aBase,
                                     const std::function<void(const std::string&)>& linha);
// loteTx2 sent as batch 1 under the numbers aNumeros; the signed batch and the receipt's answer.
std::pair<std::string, std::string> EnviarLoteHomologacao(HomologacaoLocal& h, const std::string& loteTx2,
                                                          const std::vector<int>& aNumeros,
                                                          const std::function<void(const std::string&)>& linha);

// Runs the tour into outFolder/nfe-homologacao with the module's files found beside the program
// (the converter dictionary, the schemas and the component's data files), sending loteTx2 under
// three numbers. Raises on the first failure; answers the number of authorised invoices.
int DemoNFeHomologacao(const std::string& outFolder, const std::string& loteTx2,
                       const std::function<void(const std::string&)>& linha);

}  // namespace host
