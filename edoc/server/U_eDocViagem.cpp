// Trips and CT-e of the server screen: the MDF-e of a load manifest or trip on the MDF-e tab, whether a
// CT-e or an invoice is carried by a live MDF-e, and the CT-e emission mode as the document server
// reports it.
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

// The manifest's master manifest, or the manifest itself.
const char* const kMestre =
    "(SELECT NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) FROM KORDA_VEN.ROMANEIO R\n"
    "  WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)";

const std::string kMDFeViagem = std::string(
                                    "SELECT COUNT(*) QTDE\n"
                                    "  FROM KORDA_FIS.MDFE M\n"
                                    " WHERE M.SEQUENCIAL_ROMANEIO = ") +
                                kMestre + "\n    OR M.ID_CTE_VIAGEM = :id_cte_viagem";

// The MDF-e list of a trip: the closed MDF-e of the manifest with those of the trip (the columns of
// the tab's list).
const char* const kColunasMDFe =
    "SELECT CASE WHEN M.SITUACAO_MDFE IN ('D', 'P') THEN 1 ELSE 0 END SEL, M.ID_MDFE, M.NUMERO_MDFE, M.SERIE,\n"
    "       M.SITUACAO_MDFE, KORDA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE) DESCRICAO_SITUACAO,\n"
    "       M.FORMA_EMISSAO, M.CHAVE_ACESSO, M.SEQUENCIAL_ROMANEIO, M.CODIGO_EMPRESA, M.NUMERO_PROTOCOLO\n"
    "  FROM KORDA_FIS.MDFE M\n";
const std::string kListaMDFeViagem = std::string(kColunasMDFe) + " WHERE M.SEQUENCIAL_ROMANEIO = " + kMestre +
                                     "\n   AND M.SITUACAO_FECHAMENTO = 'F'\nUNION\n" + kColunasMDFe +
                                     " WHERE M.ID_CTE_VIAGEM = :id_cte_viagem\n ORDER BY NUMERO_MDFE";

// Opens a query of the manifest's or the trip's MDF-e.
void AbrirMDFeViagem(db::TQuery& q, const std::string& sql, int sequencial_romaneio, int id_cte_viagem) {
  q.Close();
  q.SQL.SetText(sql);
  q.ParamByName("sequencial_romaneio").SetAsInteger(sequencial_romaneio);
  q.ParamByName("id_cte_viagem").SetAsInteger(id_cte_viagem);
  q.Open();
}

}  // namespace

void TF_eDoc::verificarMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem) {
  db::TQuery q("Data_Base");
  AbrirMDFeViagem(q, kMDFeViagem, sequencial_romaneio, id_cte_viagem);
  if (q.Fields(0)->AsInteger() > 0) habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

void TF_eDoc::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem) {
  criarListaMDFe();
  AbrirMDFeViagem(Q_MDFe, kListaMDFeViagem, sequencial_romaneio, id_cte_viagem);
  TabSheetMDFe->TabVisible = !Q_MDFe.IsEmpty();
}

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

std::vector<std::pair<std::string, std::string>> SqlViagem() {
  return {{"Q_MDFeAtivo", kMDFeAtivo}, {"Q_MDFeViagem", kMDFeViagem}, {"Q_MDFeListaViagem", kListaMDFeViagem}};
}

}  // namespace U_eDoc
