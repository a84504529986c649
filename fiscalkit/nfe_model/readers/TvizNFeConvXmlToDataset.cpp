#include "fiscalkit/nfe_model/TvizNFeConvXmlToDataset.h"

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Document.h"
#include "platform/xml/References.h"
#include "platform/xml/XmlError.h"

namespace vizNFeModel {

using vizNFeUtils::GetValueTag;

namespace {

std::string LocalName(const std::string& aTag) { return "//*[local-name()='" + aTag + "']"; }

// Element texts cut out of a signed document carry the layout's default namespace on their root;
// the plain tag reader only finds "<tag>" written bare.
std::string Bare(const std::string& aXml) { return vizXmlUtils::RemoverNamespacePadrao(aXml, vizXmlUtils::kNsNFe); }

}  // namespace

TvizNFeConvXmlToDataset::TvizNFeConvXmlToDataset(vizGov::TvizGovUtils& aUtils) : utils_(aUtils) {}

std::string TvizNFeConvXmlToDataset::SelectNodeXml(const std::string& aTag) {
  std::string r;
  if (!utils_.XPathSelectSingleNode(Xml, LocalName(aTag), r)) return {};
  return Bare(r);
}

std::vector<std::string> TvizNFeConvXmlToDataset::SelectNodesXml(const std::string& aTag, const std::string& aXml) {
  std::vector<std::string> r;
  if (!utils_.XPathSelectNodes(aXml.empty() ? Xml : aXml, LocalName(aTag), r)) r.clear();
  for (auto& e : r) e = Bare(e);
  return r;
}

std::string TvizNFeConvXmlToDataset::AttributeOf(const std::string& aElement, const std::string& aAttr) {
  std::string r;
  if (!utils_.XPathSelectSingleNode(aElement, "//@" + aAttr, r, "", true)) return {};
  return r;
}

namespace {
// Whether the value read (XML text) holds a line break: raw, or as a character reference (the
// selected markup writes a CR of the text as "&#13;").
bool TemQuebraDeLinha(const std::string& aValue) {
  if (aValue.find_first_of("\r\n") != std::string::npos) return true;
  return aValue.find("&#") != std::string::npos &&
         xml::UnescapeText(aValue, xml::TBadReference::Keep).find_first_of("\r\n") != std::string::npos;
}
}  // namespace

void TvizNFeConvXmlToDataset::Assign(TvizNFeXMLField* aField, const std::string& aValue) {
  // The layout's texts hold no line break, and the batch holds one document per line: a value that
  // carries one is refused, naming its field, rather than written.
  if (TemQuebraDeLinha(aValue))
    throw vizNFe::EvizNFeDataSetException::CreateFmt(
        "O campo %s contém uma quebra de linha, que o leiaute da NF-e não admite.", {aField->FieldName},
        DiretorioLogErro);
  TXmlDataSetNFe* g = aField->DataSet();
  // Groups outside the document's and item's parts (cana, for one) are not opened by the verbs.
  if (!g->Editing()) g->Edit();
  aField->SetAsString(aValue);
}

void TvizNFeConvXmlToDataset::ReadField(TvizNFeXMLField* aField, const std::string& aXml) {
  Assign(aField, GetValueTag(aField->Tag(), aXml));
}

void TvizNFeConvXmlToDataset::ReadField(const char* aField, const std::string& aXml) {
  ReadField(DS->Campo(aField), aXml);
}

void TvizNFeConvXmlToDataset::ReadGroup(const std::string& aGroup, const std::string& aTag,
                                        const std::string* aElement) {
  TXmlDataSetNFe* g = DS->FindDataSet(aGroup);
  const std::string text = aElement ? GetValueTag(aTag, *aElement) : SelectNodeXml(aTag);
  if (text.empty()) return;
  for (const auto& f : g->Fields()) {
    std::string v = GetValueTag(f->Tag(), text);
    if (!v.empty()) Assign(f.get(), v);
  }
}

void TvizNFeConvXmlToDataset::ReadGroupList(const std::string& aTag, const std::string& aGroup,
                                            const std::string* aXml) {
  for (const std::string& e : SelectNodesXml(aTag, aXml ? *aXml : std::string())) {
    DS->IncluirPart(aGroup);
    ReadGroup(aGroup, aTag, &e);
    DS->SalvarPart(aGroup);
  }
}

bool TvizNFeConvXmlToDataset::Versao3Or4() const {
  const std::string& v = DS->Campo("versao_A02")->AsString();
  return v == "3.10" || v == "4.00";
}

std::unique_ptr<TvizNFeDataSets> TvizNFeConvXmlToDataset::ConvertDataset() {
  DS = std::make_unique<TvizNFeDataSets>();
  DS->SetVersaoEsquema(VersaoEsquema);
  DS->UsarDatasetExportacao = UsarDatasetExportacao;
  DS->SetXMLDicionario(XmlDicionario);
  DS->SetDiretorioLogErro(DiretorioLogErro);
  utils_.PreAddXPathCache(Xml);
  try {
    ConvertXml();
    ReadDadosAutorizacao();
  } catch (...) {
    utils_.RemovePreAddedXPathCache(Xml);
    DS.reset();
    throw;
  }
  utils_.RemovePreAddedXPathCache(Xml);
  return std::move(DS);
}

void TvizNFeConvXmlToDataset::ReadDadosAutorizacao() {
  DadosAutorizacao.clear();
  // The protocol element carries a versao attribute, so its children are read from the element
  // selected by name rather than from a plain "<protNFe>" search, which never matches.
  const std::string prot = SelectNodeXml("protNFe");
  for (const char* n : {"tpAmb", "verAplic", "chNFe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"})
    DadosAutorizacao.push_back(std::string(n) + "=" + (prot.empty() ? std::string() : GetValueTag(n, prot)));
}

void TvizNFeConvXmlToDataset::ReadKey() {
  const std::string infNFe = SelectNodeXml("infNFe");
  const std::string id = infNFe.empty() ? std::string() : AttributeOf(infNFe, "Id");
  if (id.empty()) return;  // a document without an Id gets the key of its fields
  const std::string chave = id.size() == 47 && id.compare(0, 3, "NFe") == 0 ? id.substr(3) : std::string();
  if (chave.size() != 44 || chave.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
    throw vizNFe::EvizNFeDataSetException::CreateFmt("O Id %s do documento não é uma chave de acesso.", {id},
                                                     DiretorioLogErro);
  const std::string dv = vizCodes::DigVerificador(chave.substr(0, 43), 9, false);
  if (dv != chave.substr(43))
    Avisos.push_back(
        rtl::Format("A chave de acesso %s tem dígito verificador %s; o calculado é %s. A chave foi mantida.",
                    {chave, chave.substr(43), dv}));
  DS->Package().ChaveDoDocumento = chave;
}

namespace {
// The canonical form of an infNFe text (indentation between tags, attribute order, empty elements
// and entities settled); empty when it is not XML.
std::string Canonica(const std::string& aInfNFe) {
  std::string compacto;
  compacto.reserve(aInfNFe.size());
  for (std::size_t i = 0; i < aInfNFe.size(); ++i) {
    compacto += aInfNFe[i];
    if (aInfNFe[i] != '>') continue;
    std::size_t j = i + 1;
    while (j < aInfNFe.size() && (aInfNFe[j] == ' ' || aInfNFe[j] == '\t' || aInfNFe[j] == '\r' || aInfNFe[j] == '\n'))
      ++j;
    if (j < aInfNFe.size() && aInfNFe[j] == '<') i = j - 1;
  }
  try {
    xml::Document d = xml::Document::Parse(compacto);
    return d.Canonicalize(xml::C14NMode::Exclusive);
  } catch (const xml::EXmlError&) {
    return {};
  }
}
}  // namespace

void TvizNFeConvXmlToDataset::CompararComOriginal() {
  // What the model does not hold (an element it does not read) would vanish on the next write:
  // the first difference between the document read and the one written is reported.
  const std::string lido = Canonica(SelectNodeXml("infNFe"));
  std::string escrito = DS->LoteNFe().empty() ? std::string() : DS->LoteNFe().back();
  escrito = escrito.substr(0, escrito.find("<infNFeSupl>"));
  const std::string novo = Canonica(escrito);
  if (lido.empty() || lido == novo) return;
  std::size_t i = 0;
  while (i < lido.size() && i < novo.size() && lido[i] == novo[i]) ++i;
  const std::size_t de = i > 40 ? i - 40 : 0;
  Avisos.push_back("O documento escrito difere do lido a partir de \"" + lido.substr(de, 80) + "\" (escrito: \"" +
                   novo.substr(de, 80) + "\").");
}

void TvizNFeConvXmlToDataset::ReadReferences() {
  std::string versao = vizXmlUtils::TvizNFeXmlUtils::GetXMLAttribute(Xml, "nfeProc", "versao", DiretorioLogErro);
  if (versao.empty()) versao = vizXmlUtils::TvizNFeXmlUtils::GetXMLAttribute(Xml, "infNFe", "versao", DiretorioLogErro);
  const bool v3 = versao == "3.10" || versao == "4.00";
  struct Kind {
    const char* tag;
    bool sub;  // fields read from the kind's element text
    std::vector<const char*> ids3, ids2;
  };
  static const std::vector<Kind> kinds = {
      {"refNFe", false, {"refNFe_BA02"}, {"refNFe_B13"}},
      {"refNFeSig", false, {"refNFeSig_BA02a"}, {}},
      {"refNF",
       true,
       {"cUF_BA04", "AAMM_BA05", "CNPJ_BA06", "mod_BA07", "serie_BA08", "nNF_BA09"},
       {"cUF_B15", "AAMM_B16", "CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20"}},
      {"refNFP",
       true,
       {"cUF_BA11", "AAMM_BA12", "CNPJ_BA13", "CPF_BA14", "IE_BA15", "mod_BA16", "serie_BA17", "nNF_BA18"},
       {"cUF_B20b", "AAMM_B20c", "CNPJ_B20d", "CPF_B20e", "IE_B20f", "mod_B20g", "serie_B20h", "nNF_B20ha"}},
      {"refCTe", false, {"refCTe_BA19"}, {"refCTe_B20i"}},
      {"refECF", true, {"mod_BA21", "nECF_BA22", "nCOO_BA23"}, {"mod_B20k", "nECF_B20l", "nCOO_B20m"}},
  };
  TXmlDataSetNFe* nref = DS->FindDataSet("NREF");
  for (const std::string& e : SelectNodesXml("NFref")) {
    DS->IncluirPart("NREF");
    for (const Kind& k : kinds) {
      const std::string open = std::string("<") + k.tag + ">";
      if (e.find(open) == std::string::npos) continue;
      const std::string text = k.sub ? GetValueTag(k.tag, e) : e;
      for (const char* id : v3 ? k.ids3 : k.ids2) ReadField(nref->FieldByName(id), text);
    }
    DS->SalvarPart("NREF");
  }
}

void TvizNFeConvXmlToDataset::ReadItem(const std::string& aDet) {
  const int v = static_cast<int>(VersaoEsquema);
  using namespace vizNFeUtils;
  DS->IncluirItem();
  Assign(DS->FindDataSet("H")->FieldByName("nItem_H02"), AttributeOf(aDet, "nItem"));
  ReadGroup("I", "prod", &aDet);
  if (v >= pl_008a) {
    // Each NVE code is a bare element: one record per code.
    for (const std::string& e : SelectNodesXml("NVE", aDet)) {
      DS->IncluirPart("NVE");
      Assign(DS->FindDataSet("NVE")->FieldByName("NVE_I05a"), GetValueTag("NVE", e));
      DS->SalvarPart("NVE");
    }
  }
  if (v >= pl_009m) ReadGroup("I05G", "gCred", &aDet);
  for (const std::string& di : SelectNodesXml("DI", aDet)) {
    ReadGroupList("DI", "DI", &di);
    ReadGroupList("adi", "ADI", &di);
  }
  if (Versao3Or4())
    for (const std::string& de : SelectNodesXml("detExport", aDet)) {
      ReadGroupList("detExport", "DETEXPORT", &de);
      ReadGroupList("exportInd", "EXPORTIND", &de);
    }
  if (v >= pl_009) ReadGroupList("rastro", "I80", &aDet);
  ReadGroup("J", "veicProd", &aDet);
  ReadGroupList("med", "K", &aDet);
  ReadGroupList("arma", "L", &aDet);
  ReadGroup("L1", "comb", &aDet);
  if (v >= pl_009k) ReadGroup("LA18", "origComb", &aDet);
  if (Versao3Or4()) {
    ReadField(DS->FindDataSet("L2")->FieldByName("nRECOPI_LB01"), aDet);
    ReadField(DS->FindDataSet("M")->FieldByName("vTotTrib_M02"), aDet);
  }
  // Which ICMS member the item had survives only through CST_N12 / CSOSN_N12a.
  ReadGroup("N", "ICMS", &aDet);
  if (v >= pl_008g) ReadGroup("NA", "ICMSUFDest", &aDet);
  // "<PIS>" does not match "<PISST>", nor "<COFINS>" "<COFINSST>".
  static const std::pair<const char*, const char*> taxes[] = {
      {"O", "IPI"}, {"P", "II"}, {"Q", "PIS"}, {"R", "PISST"}, {"S", "COFINS"}, {"T", "COFINSST"}, {"U", "ISSQN"}};
  for (const auto& [g, tag] : taxes) ReadGroup(g, tag, &aDet);
  if (v >= pl_008a) ReadGroupList("impostoDevol", "UB", &aDet);
  ReadField(DS->Campo("infAdProd_V01"), aDet);
  DS->SalvarItem();
}

void TvizNFeConvXmlToDataset::ConvertXml() {
  using namespace vizNFeUtils;
  const int v = static_cast<int>(VersaoEsquema);
  DS->Incluir();
  Avisos.clear();
  // The version follows the package the document is read into, not the XML.
  const char* versao = v <= pl_005f ? "1.10" : v <= pl_006v ? "2.00" : v <= pl_008i2 ? "3.10" : "4.00";
  Assign(DS->Campo("versao_A02"), versao);
  // Read into its own layout the document keeps its key; into another one it gets that layout's.
  const bool mesmoLeiaute =
      vizXmlUtils::TvizNFeXmlUtils::GetXMLAttribute(Xml, "infNFe", "versao", DiretorioLogErro) == versao;
  if (mesmoLeiaute) ReadKey();
  ReadGroup("B", "ide");
  ReadReferences();
  ReadGroup("C", "emit");
  ReadGroup("D", "avulsa");
  ReadGroup("E", "dest");
  ReadGroup("F", "retirada");
  ReadGroup("G", "entrega");
  if (v >= pl_008a) ReadGroupList("autXML", "AUTXML");
  // Export and purchase data both live in group Z.
  ReadGroup("Z", "exporta");
  ReadGroup("Z", "compra");

  // ICMSTot puts the goods totals into every W field of the same tag (vBC, vPIS, vCOFINS, vOutro);
  // the service totals then get their own values from ISSQNtot, empty when it is absent.
  ReadGroup("W", "ICMSTot");
  ReadGroup("W", "retTrib");
  const std::string iss = SelectNodeXml("ISSQNtot");
  TXmlDataSetNFe* w = DS->FindDataSet("W");
  for (const char* f : {"vServ_W18", "vBC_W19", "vISS_W20", "vPIS_W21", "vCOFINS_W22"})
    ReadField(w->FieldByName(f), iss);
  if (v >= pl_008g) ReadField(w->FieldByName("vOutro_W22c"), iss);

  if (v >= pl_006e) {
    ReadGroup("CANA", "cana");
    ReadGroupList("deduc", "DEDUC");
    for (const std::string& e : SelectNodesXml("forDia")) {
      DS->IncluirPart("FORDIA");
      TXmlDataSetNFe* g = DS->FindDataSet("FORDIA");
      Assign(g->FieldByName("dia_ZC05"), AttributeOf(e, "dia"));
      ReadField(g->FieldByName("qtde_ZC06"), e);
      DS->SalvarPart("FORDIA");
    }
  }

  for (const std::string& det : SelectNodesXml("det")) ReadItem(det);

  ReadField("modFrete_X02", Xml);
  ReadGroup("X", "transporta");
  ReadGroup("X", "retTransp");
  if (Versao3Or4() || DS->Campo("versao_A02")->AsString() == "2.00") {
    ReadField("vagao_X25a", Xml);
    ReadField("balsa_X25b", Xml);
  }
  const std::string veic = GetValueTag("veicTransp", Xml);
  for (const char* f : {"placa_X19", "UF_X20", "RNTC_X21"}) ReadField(f, veic);
  ReadGroupList("reboque", "REBOQUE");
  ReadGroupList("vol", "VOL");
  // The seals are read after all volumes, as one list for the document.
  ReadGroupList("lacres", "LACRE");

  ReadGroup("Z", "infAdic");
  ReadGroupList("procRef", "PROCREF");
  for (const std::string& e : SelectNodesXml("obsCont")) {
    DS->IncluirPart("OBSCONT");
    TXmlDataSetNFe* g = DS->FindDataSet("OBSCONT");
    Assign(g->FieldByName("xCampo_Z05"), AttributeOf(e, "xCampo"));
    ReadField(g->FieldByName("xTexto_Z06"), e);
    DS->SalvarPart("OBSCONT");
  }

  ReadGroup("Y", "fat");
  ReadGroupList("dup", "DUP");

  if (v >= pl_009) {
    for (const std::string& e : SelectNodesXml("detPag")) {
      DS->IncluirPart("YA");
      ReadGroup("YA", "detPag", &e);
      ReadField(DS->FindDataSet("YA01")->FieldByName("vTroco_YA09"), Xml);
      DS->SalvarPart("YA");
    }
    ReadGroup("YB", "infIntermed");
    ReadGroup("ZD", "infRespTec");
  }
  // The NFC-e QR code and key address; a CDATA section becomes its text (written escaped).
  if (TXmlDataSetNFe* zx = DS->Package().FindDataSetOrNull("ZX")) {
    const std::string supl = SelectNodeXml("infNFeSupl");
    for (const auto& f : zx->Fields()) {
      std::string texto = supl.empty() ? std::string() : GetValueTag(f->Tag(), supl);
      if (texto.size() >= 12 && texto.compare(0, 9, "<![CDATA[") == 0 && texto.compare(texto.size() - 3, 3, "]]>") == 0)
        texto = texto.substr(9, texto.size() - 12);
      else texto = vizCodes::Unescape(texto);
      if (!texto.empty()) Assign(f.get(), texto);
    }
  }
  DS->Salvar();
  if (mesmoLeiaute) CompararComOriginal();
}

std::unique_ptr<TvizNFeDataSets> ConvertXmlToDataSet(const TvizNFeConverter& aConverter, const std::string& aXML,
                                                     const std::string& /*Versao*/,
                                                     vizNFeUtils::TVersaoEsquema aVersaoEsquema, bool aExportacao,
                                                     std::vector<std::string>* aDadosAutorizacao,
                                                     std::vector<std::string>* aAvisos) {
  vizGov::TvizGovUtils utils;
  TvizNFeConvXmlToDataset reader(utils);
  reader.VersaoEsquema = aVersaoEsquema;
  reader.DiretorioLogErro = aConverter.DiretorioLogErro;
  reader.XmlDicionario = aConverter.ConverterFilePath(aExportacao);
  reader.Xml = aXML;
  auto ds = reader.ConvertDataset();
  if (aDadosAutorizacao) *aDadosAutorizacao = reader.DadosAutorizacao;
  if (aAvisos) *aAvisos = reader.Avisos;
  return ds;
}

}  // namespace vizNFeModel
