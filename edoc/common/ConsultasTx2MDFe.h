#pragma once
// The queries the MDF-e text is built from, one per group (parameter :id_mdfe; the documents of an
// unloading town also :CODIGO_MUNICIPIO_IBGE, the averbações :id_mdfe_seguro, the groups that follow
// the technical notes :NT_2021_001, :NT_2021_002 and :NT_2022_001). Their column aliases are the
// text's keys; the last column is the row's key, never written.
#include <string>

namespace Edoc::sql {

extern const char* const kMDFe;
extern const char* const kMDFeMunicipioCarregamento;
extern const char* const kMDFePercurso;
extern const char* const kMDFeMunicipioDescarga;
extern const char* const kMDFeCTe;
extern const char* const kMDFeCT;
extern const char* const kMDFeNFe;
extern const char* const kMDFeNF;
extern const char* const kMDFeLacre;
extern const char* const kMDFeModalRodoviario;
extern const char* const kMDFeCiotRodoviario;
extern const char* const kMDFeCondutor;
// Vehicles 2, 3 and 4 of the manifest, each when it is set.
const std::string& MDFeReboque();
extern const char* const kMDFeValePedagio;
extern const char* const kMDFeContratante;
extern const char* const kMDFeSeguro;
extern const char* const kMDFeAverbacao;
extern const char* const kMDFeInfPag;
extern const char* const kMDFeComp;
extern const char* const kMDFeInfPrazo;
// The manifests that carry an invoice (:id_nota_fiscal, with :id_cte 0) or a CT-e (:id_cte, with
// :id_nota_fiscal 0), with their state.
extern const char* const kMDFeDocumentos;

}  // namespace Edoc::sql
