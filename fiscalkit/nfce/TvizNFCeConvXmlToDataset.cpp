/*
 * Parses an NFC-e and copies its element texts and attributes into a new document set, starting at
 * infNFe and going group by group. ConvertDataset drives the order: it opens the document with
 * Incluir, hands each element to Preencher, Partes or LerItem, then saves it and collects the
 * protocol's data. Values reach the fields through Gravar, whichever helper found them. The
 * helpers write to the shared ds_, so they work only between its creation in ConvertDataset and
 * the move that hands it to the caller. Absent elements travel as empty handles, which the search
 * functions and Preencher accept.
 */
#include "fiscalkit/nfce/TvizNFCeConvXmlToDataset.h"

#include <algorithm>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "platform/xml/XmlError.h"

namespace vizNFCeModel {

using namespace vizNFCeUtils;

namespace {

// Every element of that local name below aPai (not aPai itself), in document order.
void Juntar(const xml::Node& aPai, const std::string& aNome, std::vector<xml::Node>& aSaida) {
  for (const xml::Node& c : aPai.Children()) {
    if (c.Name() == aNome) aSaida.push_back(c);
    Juntar(c, aNome, aSaida);
  }
}
std::vector<xml::Node> Todos(const xml::Node& aPai, const std::string& aNome) {
  std::vector<xml::Node> r;
  if (aPai) Juntar(aPai, aNome, r);
  return r;
}
// The first element of that local name below aPai; an empty handle when none.
xml::Node Primeiro(const xml::Node& aPai, const std::string& aNome) {
  if (!aPai) return {};
  for (const xml::Node& c : aPai.Children()) {
    if (c.Name() == aNome) return c;
    // The child's whole subtree is searched before its next sibling, so a deeper element that
    // comes earlier in the document wins over a shallower one after it.
    if (xml::Node f = Primeiro(c, aNome)) return f;
  }
  return {};
}
std::string TextoDe(const xml::Node& aPai, const std::string& aNome) {
  const xml::Node n = Primeiro(aPai, aNome);
  return n ? n.Text() : std::string();
}

}  // namespace

void TvizNFCeConvXmlToDataset::Atribuir(const std::string& aCampo, const std::string& aValor) {
  Gravar(ds_->Campo(aCampo), aValor);
}

void TvizNFCeConvXmlToDataset::Gravar(TvizNFCeXMLField* aCampo, const std::string& aValor) {
  // The layout's texts hold no line break, and the batch holds one coupon per line: a value read
  // with one is refused, naming its field, rather than written.
  if (aValor.find_first_of("\r\n") != std::string::npos)
    throw vizNFCe::EvizNFCeDataSetsException(
        "O campo " + aCampo->Def().FieldName + " contém uma quebra de linha, que o leiaute da NFC-e não admite.",
        DiretorioLogErro);
  // Groups outside the document's and item's parts are not opened by the verbs.
  if (!aCampo->DataSet()->Editing()) aCampo->DataSet()->Edit();
  aCampo->SetAsString(aValor);
}

void TvizNFCeConvXmlToDataset::Campo(const std::string& aCampo, const xml::Node& aElemento) {
  // The tag is the field name up to its first underscore: modFrete_X02 reads the element modFrete.
  // An absent element stores an empty text, where Preencher would leave the field alone.
  Atribuir(aCampo, TextoDe(aElemento, aCampo.substr(0, aCampo.find('_'))));
}

void TvizNFCeConvXmlToDataset::Preencher(const std::string& aGrupo, const xml::Node& aElemento,
                                         const std::vector<std::string>& aExcluir) {
  if (!aElemento) return;
  TXmlDataSetNFCe* g = ds_->FindDataSet(aGrupo);
  for (const auto& f : g->Fields()) {
    const std::string& nome = f->Def().FieldName;
    if (nome.find('_') == std::string::npos) continue;  // handle and the master links
    if (std::any_of(aExcluir.begin(), aExcluir.end(), [&](const std::string& e) { return rtl::SameText(e, nome); }))
      continue;
    const std::string v = TextoDe(aElemento, f->Tag());
    // Skipping empty texts lets several elements fill one group: Z takes values from exporta,
    // compra and infAdic in turn, and a later call must not blank what an earlier one wrote.
    if (!v.empty()) Gravar(f.get(), v);
  }
}

void TvizNFCeConvXmlToDataset::Partes(const std::string& aTag, const std::string& aGrupo, const xml::Node& aPai) {
  for (const xml::Node& e : Todos(aPai, aTag)) {
    ds_->IncluirPart(aGrupo);
    Preencher(aGrupo, e);
    ds_->SalvarPart(aGrupo);
  }
}

void TvizNFCeConvXmlToDataset::PartesComAtributo(const std::string& aTag, const std::string& aGrupo,
                                                  const xml::Node& aPai, const std::string& aAtributo,
                                                  const std::string& aCampoAtributo, const std::string& aCampoTexto) {
  for (const xml::Node& e : Todos(aPai, aTag)) {
    ds_->IncluirPart(aGrupo);
    // For obsCont with the attribute xCampo set to A and a child xTexto holding B, xCampo_Z05
    // becomes A and xTexto_Z06 becomes B. Both are written even when empty.
    Atribuir(aCampoAtributo, e.Attribute(aAtributo));
    Campo(aCampoTexto, e);
    ds_->SalvarPart(aGrupo);
  }
}

void TvizNFCeConvXmlToDataset::LerItem(const xml::Node& aDet) {
  ds_->IncluirItem();
  Atribuir("nItem_H02", aDet.Attribute("nItem"));
  const xml::Node prod = Primeiro(aDet, "prod");
  Preencher("I", prod);
  Partes("gCred", "I05G", prod);
  Partes("DI", "DI", prod);
  Partes("adi", "ADI", prod);
  Preencher("J", Primeiro(aDet, "veicProd"));
  Partes("med", "K", prod);
  Partes("arma", "L", prod);
  // The batches of the item belong to it (a detail of the item, not of the document).
  if (VersaoEsquema >= pl_009) Partes("rastro", "I80", prod);
  Preencher("L1", Primeiro(aDet, "comb"));
  // Without imposto the handle is empty, Primeiro passes that on and Preencher returns at once, so
  // the tax groups stay unfilled.
  const xml::Node imposto = Primeiro(aDet, "imposto");
  Preencher("N", Primeiro(imposto, "ICMS"));
  // The interstate destination tax is a group of each item, inside its imposto.
  Preencher("ICMSUFDEST", Primeiro(imposto, "ICMSUFDest"));
  Preencher("O", Primeiro(imposto, "IPI"));
  Preencher("P", Primeiro(imposto, "II"));
  Preencher("Q", Primeiro(imposto, "PIS"));
  Preencher("R", Primeiro(imposto, "PISST"));
  Preencher("S", Primeiro(imposto, "COFINS"));
  Preencher("T", Primeiro(imposto, "COFINSST"));
  Preencher("U", Primeiro(imposto, "ISSQN"));
  // Only imposto's and det's own values: the taxes below imposto are read into their groups.
  if (const xml::Node v = imposto ? imposto.Child("vTotTrib") : xml::Node()) Atribuir("vTotTrib_M02", v.Text());
  const xml::Node adProd = aDet.Child("infAdProd");
  Atribuir("infAdProd_V01", adProd ? adProd.Text() : std::string());
  ds_->SalvarItem();
}

std::unique_ptr<TvizNFCeDataSets> TvizNFCeConvXmlToDataset::ConvertDataset() {
  xml::Document doc;
  try {
    doc = xml::Document::Parse(Xml);
  } catch (const xml::EXmlError& e) {
    throw vizNFCe::EvizNFCeDataSetsException(std::string("O XML da NFC-e não pôde ser lido: ") + e.what(),
                                             DiretorioLogErro);
  }
  const xml::Node inf = doc.Root().Find("infNFe");
  if (!inf) throw vizNFCe::EvizNFCeDataSetsException("O XML informado não contém uma NFC-e (infNFe).", DiretorioLogErro);
  ds_ = std::make_unique<TvizNFCeDataSets>();
  ds_->SetVersaoEsquema(VersaoEsquema);
  ds_->SetXMLDicionario(XmlDicionario);
  ds_->SetDiretorioLogErro(DiretorioLogErro);
  // The comparisons below depend on the order of the enumerators: up to 4 stands for layout 2.00,
  // 5 to 14 for 3.10 and 15 onwards for 4.00. A package inserted among them shifts these limits.
  const int pacote = static_cast<int>(VersaoEsquema);
  ds_->Incluir();
  // The document's own layout version; the package's when the document names none.
  std::string versao = inf.Attribute("versao");
  // Layout version and package may differ: a 2.00 document read with package 15 keeps versao 2.00,
  // so cana is read by versao while the payments are read by the package's rules.
  if (versao.empty()) versao = pacote <= 4 ? "2.00" : pacote <= 14 ? "3.10" : "4.00";
  Atribuir("versao_A02", versao);
  const xml::Node ide = inf.Child("ide");
  Preencher("B", ide);
  for (const xml::Node& ref : Todos(ide, "NFref")) {
    // One reference a part, each kind into its own fields.
    ds_->IncluirPart("NREF");
    const bool v2 = pacote <= 4;
    // tag is the child of NFref that marks the kind; v3 names its fields from package 5 on and v2
    // those up to package 4. The table's entries follow this member order.
    struct Tipo {
      const char* tag;
      std::vector<const char*> v3, v2;
    };
    static const Tipo tipos[] = {
        {"refNFe", {"refNFe_BA02"}, {"refNFe_B13"}},
        {"refNF",
         {"cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08", "nNF_BA09"},
         {"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20"}},
        {"refNFP",
         {"cUF_BA11", "AAMM_BA12", "CNPJ_BA13", "CPF_BA14", "IE_BA15", "mod_BA16", "serie_BA17", "nNF_BA18"},
         {"cUF_B20b", "AAMM_B20c", "CNPJ_B20d", "CPF_B20e", "IE_B20f", "mod_B20g", "serie_B20h", "nNF_B20ha"}},
        {"refCTe", {"refCTe_BA19"}, {"refCTe_B20i"}},
        {"refECF", {"mod_BA21", "nECF_BA22", "nCOO_BA23"}, {"mod_B20k", "nECF_B20l", "nCOO_B20m"}}};
    for (const Tipo& t : tipos) {
      const xml::Node e = ref.Child(t.tag);
      if (!e) continue;
      for (const char* campo : v2 ? t.v2 : t.v3) {
        const std::string nome = campo;
        const std::string tag = nome.substr(0, nome.find('_'));
        // refNFe and refCTe carry their value as their own text: refNFe_BA02 cut at the underscore
        // equals the kind's tag. For refNF, cUF_BA04 gives cUF, which is looked up inside the
        // element.
        Atribuir(nome, tag == t.tag ? e.Text() : TextoDe(e, tag));
      }
    }
    ds_->SalvarPart("NREF");
  }
  if (pacote >= 5) Partes("autXML", "AUTXML", inf);
  Preencher("C", inf.Child("emit"));
  Preencher("D", inf.Child("avulsa"));
  Preencher("E", inf.Child("dest"));
  Preencher("F", inf.Child("retirada"));
  Preencher("G", inf.Child("entrega"));
  Preencher("Z", inf.Child("exporta"));
  Preencher("Z", inf.Child("compra"));
  // The supplement (QR code and key-query address) follows infNFe from pl_008g on; its values are
  // held plain, as typed.
  if (VersaoEsquema >= pl_008g) Preencher("ZX", doc.Root().Find("infNFeSupl"));
  const xml::Node total = inf.Child("total");
  // Fields are matched by tag alone, and vBC, vPIS and vCOFINS occur in both ICMSTot and ISSQNtot.
  // The exclusions keep the ICMSTot amounts out of the service fields, which are read from
  // ISSQNtot below.
  Preencher("W", Primeiro(total, "ICMSTot"), {"vOutro_W22c", "vBC_W19", "vPIS_W21", "vCOFINS_W22"});
  Preencher("W", Primeiro(total, "retTrib"));
  if (const xml::Node iss = Primeiro(total, "ISSQNtot"))
    for (const char* campo : {"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22"}) Campo(campo, iss);
  if (versao == "2.00") {
    const xml::Node cana = inf.Child("cana");
    Preencher("CANA", cana);
    Partes("deduc", "DEDUC", cana);
    PartesComAtributo("forDia", "FORDIA", cana, "dia", "dia_ZC05", "qtde_ZC06");
  }
  for (const xml::Node& det : inf.Children("det")) LerItem(det);
  // Up to package 14 each pag is a payment of its own; from 15 on a single pag wraps the detPag
  // payments.
  if (pacote < 15) {
    Partes("pag", "YA", inf);
  } else {
    const xml::Node pag = inf.Child("pag");
    // YA01 is opened only when there is a payment, and it stays open while the YA parts are added
    // so that vTroco can still be written to it.
    if (!Todos(pag, "detPag").empty()) {
      ds_->IncluirPart("YA01");
      Partes("detPag", "YA", pag);
      Atribuir("vTroco_YA09", TextoDe(pag, "vTroco"));
      ds_->SalvarPart("YA01");
    }
    Preencher("YB", inf.Child("infIntermed"));
    Preencher("ZD", inf.Child("infRespTec"));
  }
  const xml::Node transp = inf.Child("transp");
  if (transp) {
    Campo("modFrete_X02", transp);
    Preencher("X", transp.Child("transporta"));
    Preencher("X", transp.Child("retTransp"));
    if (versao == "2.00") {
      Campo("vagao_X25a", transp);
      Campo("balsa_X25b", transp);
    }
    // Read from veicTransp itself: a search from transp could take the plate of a reboque when
    // there is no vehicle.
    const xml::Node veic = transp.Child("veicTransp");
    for (const char* campo : {"placa_X19", "UF_X20", "RNTC_X21"})
      if (veic) Campo(campo, veic);
    Partes("reboque", "REBOQUE", transp);
    Partes("vol", "VOL", transp);
    Partes("lacres", "LACRE", transp);
  }
  const xml::Node adic = inf.Child("infAdic");
  Preencher("Z", adic);
  Partes("procRef", "PROCREF", adic);
  PartesComAtributo("obsCont", "OBSCONT", adic, "xCampo", "xCampo_Z05", "xTexto_Z06");
  const xml::Node cobr = inf.Child("cobr");
  Preencher("Y", Primeiro(cobr, "fat"));
  Partes("dup", "DUP", cobr);
  ds_->Salvar();
  // A document the set could not save is not handed on as read.
  ds_->ExigirSalva();
  DadosAutorizacao.clear();
  // The values are searched below protNFe because tpAmb also occurs in ide. Without a protocol the
  // eight entries are still added, in the same order, with nothing after the equals sign.
  const xml::Node prot = doc.Root().Find("protNFe");
  for (const char* n : {"tpAmb", "verAplic", "chNFe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"})
    DadosAutorizacao.push_back(std::string(n) + "=" + TextoDe(prot, n));
  // ds_ is null after this, and the next call creates a fresh set.
  return std::move(ds_);
}

}  // namespace vizNFCeModel
