/*
 * Prepares one folder in which a CT-e component can talk to a tax authority played in-process. The
 * constructor empties the folder, lays out the schemas, starts the peer and saves its server
 * lists. Configurar then points a component at the same paths, so a file or folder name changed in
 * one of them has to change in the other.
 */
#include "host/DemoCTeLocal.h"

#if KORDA_DEMO_SEFAZ
#include "fiscalkit/foundation/vizPaths.h"
#include "host/DemoSefazLocal.h"

namespace fs = std::filesystem;

namespace host {

CTeLocal::CTeLocal(const fs::path& aPasta) : base(fs::absolute(aPasta)) {
  fs::remove_all(base);
  esquemasOficiais = fs::path(vizPaths::SchemasDir()) / "cte" / "v4.00";
  const fs::path esquemas = base / "Esquemas" / "4.00";
  CopiarEsquemas(esquemasOficiais, esquemas);
  // Goes into the folder that already received the official schemas, so the component finds both
  // under a single path.
  fs::copy(fs::path(vizPaths::HostDir()) / "cte", esquemas, fs::copy_options::recursive);
  // The password given here has to be the one Configurar sets for the certificate, and certs must
  // be ready before Configurar reads its paths.
  sefaz = IniciarSefazDemo<peers::SefazCTePeer>(base, esquemasOficiais, "1234", certs, peers::SefazCTePeerOptions{});
  vizPaths::SaveToFile(sefaz->ListaServidores(false), (base / "cteServidoresHom.ini").string());
  vizPaths::SaveToFile(sefaz->ListaServidores(true), (base / "cteServidoresProd.ini").string());
}

void CTeLocal::Configurar(vizCTe::TvizCTe& c, const std::string& aUf, const std::string& aCnpj) const {
  c.SetVersaoManual(vizCTeUtils::vm400);
  c.SetUF(aUf);
  c.CNPJ = aCnpj;
  c.CaminhoCertificado = certs.companyPfx;
  c.SenhaCertificado = "1234";
  c.ArquivoCAConfiavel = certs.caPem;
  c.AtualizarArquivoServidores = false;
  c.ValidarEsquemaAntesEnvio = true;
  c.SetArquivoServidoresHom((base / "cteServidoresHom.ini").string());
  c.SetArquivoServidoresProd((base / "cteServidoresProd.ini").string());
  c.SetDiretorioEsquemas((base / "Esquemas").string() + "/");
  c.SetDiretorioLog((base / "trocas").string() + "/");
  c.SetDiretorioLogErro((base / "LogErro").string() + "/");
  c.SetDiretorioXmlTomadorServico((base / "XmlTomadorServico").string() + "/");
}

}  // namespace host
#endif
