/*
 * Writes the printable form of one stored document to a file with a component made for the
 * company, choosing NFC-e, CT-e or NF-e by a kind number, and registers the maker of the
 * in-process NFC-e component.
 */
#include "module/ComponentesImpressao.h"

#include "edoc/control/U_ControleEdoc.h"
#include "platform/db/Query.h"
#include "platform/data/Field.h"

namespace KordaEdoc {

void RegistrarComponenteNFCeNativo() {
  // Nothing is built at registration; each call of the maker returns a new component owned by its
  // caller.
  Edoc::RegistrarComponenteNFCe([] { return std::make_unique<TComponenteNFCeNativo>(); });
}

namespace {

// The company's DANFE template, or the NF-e component's own.
std::string ModeloDanfe(double aCodigoEmpresa, Edoc::IvizNFe& aNFe) {
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT *");
  q.SQL.Add("  FROM KORDA_NFE.PARAMETROS ");
  q.SQL.Add(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  q.ParamByName("CODIGO_EMPRESA").SetAsFloat(aCodigoEmpresa);
  q.Open();
  std::string modelo;
  // No row, no such column, a NULL and an empty text all leave modelo empty.
  if (!q.Eof())
    if (data::TField* f = q.FindField("ARQUIVO_RTM"); f && !f->IsNull()) modelo = f->AsString();
  q.Close();
  // No separator is added, so the directory must end in one: "t/" gives "t/Danfe/retrato.rtm".
  return modelo.empty() ? aNFe.GetDiretorioTemplates() + "Danfe/retrato.rtm" : modelo;
}

}  // namespace

void ExportarDocumentoAuxiliar(double aCodigoEmpresa, int aTipoComponente, const std::string& aXml,
                               const std::string& aArquivo) {
  const int empresa = static_cast<int>(aCodigoEmpresa);
  switch (aTipoComponente) {
    case 1: {
      auto nfce = U_ControleEdoc::criarComponenteNFCe(empresa);
      nfce->ExportarDanfce("1", aXml, aArquivo, 1, nfce->GetDiretorioTemplates() + "Danfce/retrato.rtm");
      break;
    }
    case 2: {
      auto cte = U_ControleEdoc::criarComponenteCTe(empresa);
      cte->ExportarDACTEParaPDF(aXml, "", 1, aArquivo);
      break;
    }
    // Kind 0 comes here, and so does any number without a case.
    default: {
      auto nfe = U_ControleEdoc::criarComponenteNFe(empresa);
      nfe->ExportarDanfe("1", aXml, false, aArquivo, 1, ModeloDanfe(aCodigoEmpresa, *nfe));
      break;
    }
  }
}

}  // namespace KordaEdoc
