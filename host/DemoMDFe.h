#pragma once
// What the tour's MDF-e steps share: a folder with the 3.00 schemas, test certificates and the
// tax authority's MDF-e services played in-process, the component set up on it, and the check of
// a processed file. Only with the tests' peers built (KORDA_DEMO_SEFAZ).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "edoc/native/U_eDoc_Nativo.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "platform/crypto/TestCertificates.h"
#include "peers/GestorEdocPeer.h"
#include "peers/SefazMDFePeer.h"

namespace host {

struct SefazMDFeLocal {
  // Empties the folder and fills it: "Esquemas/3.00a/", "certs/" (the company's certificate under
  // that password), the server lists naming the played services.
  SefazMDFeLocal(const std::filesystem::path& aBase, const std::string& aSenha);
  // A component of the example company (SP) on this folder, schema validation on.
  void Configurar(vizMDFe::TvizMDFe& m) const;

  std::filesystem::path base;
  std::string esquemasOficiais, senha;
  crypto::TestCertificateFiles certs;
  std::unique_ptr<peers::SefazMDFePeer> sefaz;
};

// Throws unless the processed file at aArquivo verifies and validates against aEsquema.
void ConferirProcessadoMDFe(const std::filesystem::path& aArquivo, const std::string& aEsquemas, const char* aEsquema,
                            const char* aElemento);

// A column of an MDF-e row of the demo database ("" when there is none).
std::string ValorMDFe(int idMdfe, const std::string& coluna);
// Company 47's document server at the peer (group TRANSPORTES, user edoc, the run's secret).
void GestorDaEmpresa47(peers::GestorEdocPeer& gestor, const std::string& senha);
// Keeps the non-empty lines of the manager's progress log when it closes.
void GuardarProgresso(U_eDoc_Nativo::TF_eDoc_Nativo& f, std::vector<std::string>& progresso);

}  // namespace host
