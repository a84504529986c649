// The tour's step of the DANFCE as text: the coupon the NFC-e step authorised, exported by the NFC-e
// component as text (format 3) with the template its settings name by default, whose text form is
// the shipped "retrato_texto.rtm"; written beside the coupon's PDF as "nfce/<key>-danfce.txt", the
// receipt as a 48-column text printer prints it.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "host/DemoCamadas.h"

namespace fs = std::filesystem;

namespace host {

void DemoCamadas::DanfceTexto() {
  const fs::path pasta = fs::path(out_) / "nfce";
  fs::path autorizado;
  if (fs::is_directory(pasta))
    for (const auto& e : fs::directory_iterator(pasta))
      if (e.path().filename().string().size() == 53 && e.path().string().ends_with("-nfce.xml")) autorizado = e.path();
  if (autorizado.empty()) throw std::runtime_error("nenhum NFC-e autorizado em nfce/ (a etapa do NFC-e não o emitiu)");
  const std::string chave = autorizado.filename().string().substr(0, 44);
  vizNFCe::TvizNFCe c;
  c.SetUF(dados_.empresaUf);
  c.SetVersaoManual(vizNFCeUtils::vm60);
  // The server lists beside the programs (the coupon carries its own QR code).
  c.SetArquivoServidoresHom("nfceServidoresHom.ini");
  c.SetArquivoServidoresProd("nfceServidoresProd.ini");
  c.SetDiretorioLogErro((fs::absolute(fs::path(out_)) / "LogErro").string() + "/");
  const fs::path txt = pasta / (chave + "-danfce.txt");
  c.ExportarDanfce("0", autorizado.string(), "", 3, txt.string());
  const std::string texto = vizPaths::LoadFromFile(txt.string());
  std::size_t linhas = 0;
  for (std::size_t p = 0; (p = texto.find("\r\n", p)) != std::string::npos; p += 2) ++linhas;
  // The settings' template, whose text form the export took.
  const fs::path modelo = fs::path(c.DanfceSettings().ModeloDanfce);
  Linha("  " + fs::relative(txt, fs::path(out_)).lexically_normal().string() + " (formato 3, modelo " +
        modelo.parent_path().filename().string() + "/" + modelo.stem().string() + "_texto.rtm, " +
        std::to_string(linhas) + " linhas de até 48 colunas), ao lado do seu PDF " + chave + "-danfce.pdf");
}

}  // namespace host
