// Trips and CT-e of the server screen: whether a CT-e or an invoice is carried by a live MDF-e, and
// the CT-e emission mode as the document server reports it (the MDF-e tab of a load manifest or
// trip is the native screen's).
#include "edoc/events/GestorEdoc.h"
#include "edoc/server/U_eDoc.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc {

namespace {

// The states of the MDF-e that carry the CT-e (invoice 0) or the invoice (CT-e 0).
const char* const kMDFeAtivo =
    "SELECT M.SITUACAO_MDFE\n"
    "  FROM KORDA_FIS.MDFE_DOCUMENTO D\n"
    "  JOIN KORDA_FIS.MDFE M ON M.ID_MDFE = D.ID_MDFE\n"
    " WHERE (:id_cte = 0 AND D.ID_NOTA_FISCAL = :id_nota_fiscal)\n"
    "    OR (:id_nota_fiscal = 0 AND D.ID_CTE = :id_cte)\n"
    " ORDER BY D.ID_MDFE_DOCUMENTO";

}  // namespace

// Any of the manifests counts, not only the first one listed: a document carried by an authorised
// manifest stays carried even when an older, cancelled manifest also lists it.
bool TF_eDoc::existeMDFeAtivo(double id_cte, double id_nota_fiscal) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(kMDFeAtivo);
  q.ParamByName("id_cte").SetAsFloat(id_cte);
  q.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const std::string s = rtl::Trim(q.Fields(0)->AsString());
    if (s != "D" && s != "C") return true;
  }
  return false;
}

void TF_eDoc::retornaModoCTe(std::string& modo) {
  const std::string resposta = getEdoc("/EdocAPIWeb/cte/modo?getconfig");
  Edoc::validaException(resposta, delimitador);
  const std::string u = rtl::UpperCase(resposta);
  if (u.find("MODOOPERACAO=FSDA") == std::string::npos) {
    modo = "NORMAL";
    return;
  }
  modo = "CONTINGENCIA";
  const size_t p = u.find("AMBIENTE=");
  const char ambiente = p != std::string::npos && p + 9 < u.size() ? u[p + 9] : ' ';
  lblAmbiente->Caption = ambiente == '2' ? "Homologação" : "Produção";
  if (comboModo->Items.Count() > 1) comboModo->SetItemIndex(1);
  GroupBoxMotivoContingencia->Visible = true;
}

std::vector<std::pair<std::string, std::string>> SqlViagem() { return {{"Q_MDFeAtivo", kMDFeAtivo}}; }

}  // namespace U_eDoc
