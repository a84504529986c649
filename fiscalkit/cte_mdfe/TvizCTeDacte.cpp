/*
 * Turns the print XML of one or more CT-e into the tables and the template path of a DACTE report.
 * PrepararParametros has to run first: it creates the data object FDados, loads its mapping and
 * settles the template. CarregarDados then loads the documents one at a time; dataset hooks add
 * the print fields and stamp them on each new main row from values left in FDados just before the
 * load. Once every document is in, the derived datasets are built by walking the main rows, with
 * the details following the current one. The cursor of the main dataset is therefore shared state
 * that most steps depend on.
 */
#include "fiscalkit/cte_mdfe/TvizCTeDacte.h"

#include "fiscalkit/cte_mdfe/ModaisImpressao.h"

#include <charconv>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizReportData.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/ParametrosImpressao.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizXsd::TvizXsdClientDataSet;

namespace {

// Goes on the root element that PrepararDados wraps round each document.
const char* const kNamespaceCTe = "http://www.portalfiscal.inf.br/cte";

// Kind names of earlier paper documents by tpDoc (a non-integer counts as 99).
int CodigoTipo(const std::string& aTexto) {
  // The whole trimmed text has to be a number: "07" gives 7, while "", "7a" and an overflowing
  // value give 99. A negative number does parse, so a caller that uses the result as an index must
  // check the lower bound too.
  const std::string t = rtl::Trim(aTexto);
  int n = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  return t.empty() || ec != std::errc() || p != t.data() + t.size() ? 99 : n;
}

// The position in the table is the code itself, so the order of the names must not change: "07"
// gives "ATRE" and "12" gives "TIF". Codes outside 0 to 12 fall to "Outros".
std::string TipoDocAnteriorToStr(const std::string& aTpDoc) {
  static const char* const kNomes[] = {"CTRC", "CTAC",    "ACT",   "NF7",    "NF27", "Aéreo N", "CTMC",
                                       "ATRE", "DTA",     "Aéreo I", "Carta", "Avulso", "TIF"};
  const int n = CodigoTipo(aTpDoc);
  return n >= 0 && n <= 12 ? kNomes[n] : "Outros";
}

// The codes are sparse, hence a switch and not a table; 99, which also stands for unreadable text,
// ends in the default.
std::string TipoDocOutrosToStr(const std::string& aTpDoc) {
  switch (CodigoTipo(aTpDoc)) {
    case 0: return "Declaração";
    case 10: return "Dutoviário";
    case 59: return "CF-e SAT";
    case 65: return "NFC-e";
    default: return "Outros";
  }
}

// The digits laid into the pattern ('#' one digit); a value of another length stays as given.
std::string Mascarar(const std::string& aValor, const std::string& aPadrao, size_t aDigitos) {
  // This check also keeps the index below within aValor, provided aDigitos equals the number of
  // '#' in the pattern. With 11 digits, "12345678901" in "###.###.###-##" becomes
  // "123.456.789-01".
  if (aValor.size() != aDigitos) return aValor;
  std::string r;
  size_t i = 0;
  for (char c : aPadrao) r += c == '#' ? aValor[i++] : c;
  return r;
}

// A number of the print data: "." and "," both read as the decimal separator; 0 when not a number.
double LerNumero(const std::string& aTexto) {
  // Thousands separators are not understood: "1.234,5" becomes "1.234.5", parsing stops at the
  // second dot and the result is 0, whereas "1234,5" gives 1234.5.
  std::string t = rtl::Trim(aTexto);
  for (char& c : t)
    if (c == ',') c = '.';
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return t.empty() || ec != std::errc() || p != t.data() + t.size() ? 0 : v;
}

// Up to 15 significant digits with a decimal comma, whatever the process locale.
std::string TextoNumero(double aValor) {
  // Rounding to 15 digits hides binary noise from the sums: 0.1 + 0.2 prints as "0,3". The general
  // format drops trailing zeros, so 2500.0 prints as "2500".
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, aValor, std::chars_format::general, 15);
  std::string r(buf, ec == std::errc() ? p : buf);
  for (char& c : r)
    if (c == '.') c = ',';
  return r;
}

// The fields of the DACTE's fiscal block the main row carries besides the document's own.
const char* const kCamposFiscais[] = {"TomadorNome",      "TomadorCNPJ", "TomadorIE",  "TomadorEndereco",
                                      "TomadorMunicipio", "TomadorUF",   "ICMSCST",    "ICMSBase",
                                      "ICMSAliquota",     "ICMSValor",   "ICMSReducao"};

// For fields that must exist, since the result of the lookup is used unchecked; CampoSeHouver is
// the variant for fields that a layout may lack.
std::string Campo(const data::TDataSet& aDataSet, const std::string& aNome) {
  return aDataSet.FieldByName(aNome)->AsString();
}

// An absent field and an empty one both read as "", so callers can list field names of several
// layouts and test just for emptiness.
std::string CampoSeHouver(const data::TDataSet& aDataSet, const std::string& aNome) {
  data::TField* f = aDataSet.FindField(aNome);
  return f ? f->AsString() : std::string();
}

// Runs the action on each row of the dataset (its current master's rows for a detail).
template <class F>
void ParaCada(data::TDataSet& aDataSet, F aAcao) {
  // The cursor ends past the last row, so code after the loop must not count on the row it was on
  // before. A loop over a detail belongs inside the loop over its master, because it sees the rows
  // of the master's current row.
  for (aDataSet.First(); !aDataSet.Eof(); aDataSet.Next()) aAcao();
}

}  // namespace

// The virtual call made here runs this class's own SetVersaoManual, even when the object being
// built is of a derived class.
TvizCTeDacte::TvizCTeDacte() {
  GovX().Print.Copies = 1;
  SetVersaoManual(vizCTeUtils::vm300);
}

// The modal datasets were loaded against the main dataset, so they go first, while it still
// exists.
TvizCTeDacte::~TvizCTeDacte() {
  FModais.clear();
  if (FDados) FDados->DataSetList().Clear();
}

// Phrases, mapping and loaded rows of the previous data object are lost, and pointers into it,
// Dados() included, become invalid. Whatever configures FDados must therefore come after this
// call.
void TvizCTeDacte::SetVersaoManual(TVersaoManualCTe aValue) {
  FVersaoManual = aValue;
  FDados.reset();
  if (aValue == vizCTeUtils::vm100) return;
  FDados = std::make_unique<TvizXsdCTeDados>();
  // Set before any configuration is loaded, so that the hook is in place when the datasets are
  // created.
  FDados->OnBeforeCreateNewDataSet = [this](TvizXsdClientDataSet& ds) { AntesCriarDataSet(ds); };
  FDados->FraseHomologacao = "SEM VALOR FISCAL";
  FDados->FraseContingencia = "DACTE em Contingência - impresso em decorrência de problemas técnicos";
}

// Reads the caller's parameters into the fields and the data object. The order matters: the
// version creates FDados, the phrases and the mapping go into it, and the validation looks at what
// the mapping loaded.
void TvizCTeDacte::PrepararParametros() {
  auto& g = GovX();
  const std::string& log = DiretorioLogErro;
  if (const std::string v = Param("QtdeCopias"); !v.empty())
    g.Print.Copies = vizPrintData::ParametroInteiro<EvizCTeCheckParams>("QtdeCopias", v, log);
  if (const std::string v = Param("Impressora"); !v.empty()) g.Print.PrinterName = v;
  LerDestino(true);
  fModeloRetrato = Param("ModeloRetrato");
  fModeloPaisagem = Param("ModeloPaisagem");
  FModeloRetratoSimplificado = Param("ModeloRetratoSimplificado");
  FModeloPaisagemSimplificado = Param("ModeloPaisagemSimplificado");
  // Taken before ValidarParametros, which asks for the simplified templates just when this flag is
  // set, and used later to choose root element, field names and datasets.
  FCteSimplificado = vizCTeUtils::TvizCTEUtilsXml::isXMlSimplificado(g.Print.Xml);
  FArquivoRtm = Param("ArquivoRtm");
  SetVersaoManual(vizCTeUtils::TvizCTEUtilsVersoes::StrToVersaoManual(Param("VersaoManual"), log));
  const bool prever = rtl::SameText(Param("PreverDacte"), "true");
  // The preview text replaces a phrase that was given; when the parameter is blank, the default
  // set by SetVersaoManual stays, preview or not.
  if (const std::string v = Param("FraseContingencia"); !rtl::Trim(v).empty())
    FDados->FraseContingencia = prever ? "PREVISÃO DE DACTE" : v;
  if (const std::string v = Param("FraseHomologacao"); !rtl::Trim(v).empty())
    FDados->FraseHomologacao = prever ? "PREVISÃO DACTE" : v;
  // The section is chosen before LoadConfig, which reads the mapping file set in between.
  FDados->SetConfigSection("DACTE");
  const std::string mapa = Param("MappingFileName");
  if (mapa.empty() || !vizPaths::FileExists(g.ExpandPath(mapa)))
    throw EvizCTeCheckParams("MappingFile não configurado ou arquivo inexistente.", log);
  FDados->SetMappingFileName(g.ExpandPath(mapa));
  FDados->LoadConfig();
  // Runs before the template is chosen, so the model parameters are required even when ArquivoRtm
  // names a template.
  ValidarParametros();
  // A template named by the caller wins over the one chosen by tpImp.
  const std::string rtm = FArquivoRtm.empty() ? EscolherModelo() : FArquivoRtm;
  // An empty name is passed on as empty and not expanded, since expanding it could turn it into a
  // path.
  g.Print.Template = rtm.empty() ? rtm : g.ExpandPath(rtm);
}

// Collects the messages and throws once, so that the caller sees all the gaps together. One
// template of each pair is enough: a portrait model without a landscape one passes. XSDElementName
// and XsdFile are read from FDados, which is why LoadConfig has to come first.
void TvizCTeDacte::ValidarParametros() {
  std::string erros;
  if (fModeloRetrato.empty() && fModeloPaisagem.empty())
    erros += "Modelos paisagem e retrato não configurados. Favor configurar ao menos um dos dois.\r\n";
  if (FCteSimplificado && FModeloRetratoSimplificado.empty() && FModeloPaisagemSimplificado.empty())
    erros +=
        "Modelos paisagemSimplificado e retratoSimplificado não configurados. Favor configurar ao menos um dos "
        "dois.\r\n";
  if (FDados->XSDElementName().empty()) erros += "XSDElementName não configurado.\r\n";
  if (FDados->XsdFile().empty()) erros += "XsdFile não configurado.\r\n";
  if (!erros.empty()) throw EvizCTeCheckParams(erros, DiretorioLogErro);
}

// Can return an empty string: validation accepts a single orientation, so a tpImp of "2" with just
// the portrait model set finds nothing. There is no fallback to the other orientation.
std::string TvizCTeDacte::EscolherModelo() {
  const std::string tpImp = vizCTeUtils::TvizCTEUtilsXml::GetValueTag("tpImp", GovX().Print.Xml);
  if (vizCTeUtils::TvizCTEUtilsXml::isXMlSimplificado(GovX().Print.Xml))
    return tpImp == "2" ? FModeloPaisagemSimplificado : FModeloRetratoSimplificado;
  return tpImp == "2" ? fModeloPaisagem : fModeloRetrato;
}

void TvizCTeDacte::FalhaSemArquivo(const std::string& aMensagem) {
  throw EvizCTeCheckParams(aMensagem, DiretorioLogErro);
}

// Keeps just the message of the original exception; its type is lost to the caller.
void TvizCTeDacte::RelancarComo(const std::exception& e) { throw EvizCTeException(e.what(), DiretorioLogErro); }

// Empties the data but keeps FDados with its configuration. FDocOrig points at a dataset owned by
// FDados' list, so it is reset before that list is cleared.
void TvizCTeDacte::LimparDataSets() {
  FModais.clear();
  FDocOrig = nullptr;
  if (FDados) FDados->Clear();
}

// The main dataset is the first of the list. Derived datasets are appended after it, and anything
// inserted at the front would break every user of this method. It needs a live FDados with its
// datasets created.
TvizXsdClientDataSet& TvizCTeDacte::Main() const { return *FDados->DataSetList().GetItems(0); }

// For datasets the mapping must provide, as the result is used unchecked; code that can do without
// one calls GetDataSetByName and tests for null.
TvizXsdClientDataSet& TvizCTeDacte::DataSet(const std::string& aNome) const {
  return *FDados->DataSetByName(aNome)->DataSet();
}

// Called through OnBeforeCreateNewDataSet, while the field list can still grow. Both root names
// are accepted, so standard and simplified CT-e get the same print fields.
void TvizCTeDacte::AntesCriarDataSet(TvizXsdClientDataSet& aDataSet) {
  const std::string& nome = aDataSet.Name();
  if (rtl::SameText(nome, "cteProc") || rtl::SameText(nome, "cteSimpProc")) {
    std::vector<std::pair<const char*, int>> extras = {{"FraseHomologacao", 100}, {"FraseContingencia", 100},
                                                       {"TarjaCancelada", 1}, {"CodBarAdicional", 100}};
    for (const char* c : kCamposFiscais) extras.emplace_back(c, 255);
    for (auto [campo, tamanho] : extras) {
      auto f = std::make_unique<TVizXSDStringField>(tamanho);
      f->SetFieldName(campo);
      f->SetName(campo);
      f->SetDisplayLabel(campo);
      // The path sits directly under the root, for example "cteProc/TomadorNome". The value itself
      // is filled in by code after the row is created.
      f->XPath().Add(nome + "/" + campo);
      aDataSet.AddField(std::move(f));
    }
    aDataSet.BeforePost = [this](data::TDataSet& ds) { AntesGravarDados(ds); };
    vizXmlUtils::cte::RedimensionarCamposGrandesCte(aDataSet);
  } else if (rtl::SameText(nome, "ContVag") || rtl::SameText(nome, "ContDCL") || rtl::SameText(nome, "detVagDCL")) {
    // Without a master source these datasets are no longer limited to the rows of a current parent
    // row.
    aDataSet.SetMasterSource(nullptr);
  }
}

void TvizCTeDacte::AntesGravarDados(data::TDataSet& aDataSet) {
  // Stamps on insertion only. Later Edit and Post pairs on the same row, such as the one in
  // AjustarFrases that blanks a phrase, would otherwise have their change overwritten here.
  if (aDataSet.State() != data::dsInsert) return;
  // Skips a field that the dataset does not have.
  auto definir = [&](const char* campo, const std::string& valor) {
    if (data::TField* f = aDataSet.FindField(campo)) f->SetAsString(valor);
  };
  // These values describe the document being loaded, so PrepararDados must set them in FDados
  // before it calls LoadFromXMLContent.
  definir("FraseHomologacao", FDados->FraseHomologacao);
  definir("FraseContingencia", FDados->FraseContingencia);
  definir("qrCodCTe", FDados->QrCodCTe);
  definir("TarjaCancelada", FDados->ImprimirTarjaCancelada ? "1" : "");
  // A document without protocol (contingency) still shows its key, from its Id.
  data::TField* chave = aDataSet.FindField("chCTe_1501");
  data::TField* id = aDataSet.FindField("Id_3");
  // Acts just when the key is empty and the Id starts with "CTe"; dropping those three letters
  // leaves the bare key.
  if (chave && id && chave->AsString().empty() && id->AsString().rfind("CTe", 0) == 0)
    chave->SetAsString(id->AsString().substr(3));
}

// The main list comes first, followed by the modal datasets that were really generated.
// PrepararDados must have finished, because it still adds datasets to both lists.
void TvizCTeDacte::CarregarDados() {
  auto& g = GovX();
  PrepararDados();
  std::vector<data::TDataSource*> fontes;
  auto incluir = [&](vizXsd::TvizXsdDatasetList& lista) {
    for (int i = 0; i < lista.Count(); ++i) fontes.push_back(lista.GetItems(i)->DataSource());
  };
  incluir(FDados->DataSetList());
  for (auto& m : FModais)
    if (m->DataSetsGerados()) incluir(m->DataSetList());
  g.Print.ReportData = vizReportData::TDadosRelatorio::DasTabelas(fontes);
}

// Loads every document, completing its main row at once, then builds the datasets that span all
// documents. An XML without any CT-e raises EvizCTeReportException before anything is loaded.
void TvizCTeDacte::PrepararDados() {
  auto& g = GovX();
  const std::string& xml = g.Print.Xml;
  const std::string& log = DiretorioLogErro;
  vizXmlUtils::TvizCTeXmlUtils utils;
  const int n = utils.GetNumCTs(xml);
  if (n < 1)
    throw EvizCTeReportException("XML para impressão do Dacte está vazio, ou não é um XML válido para impressão",
                                 log);
  // Decided once for the whole XML, so all documents of a batch are treated alike.
  const bool autorizado = xml.find("<nProt>") != std::string::npos;
  const bool debug = rtl::SameText(Param("DebugMode"), "true");
  for (int i = 0; i < n; ++i) {
    std::string doc = utils.GetCT(i, xml, autorizado);
    if (!autorizado && rtl::ContainsText(xml, "qrCodCTe")) {
      std::string supl;
      if (g.XPathSelectSingleNode(xml, ".//*[local-name()=\"infCTeSupl\"]", supl)) doc += supl;
    }
    const std::string raiz = FCteSimplificado ? "cteSimpProc" : "cteProc";
    const std::string cte = FCteSimplificado ? "CTeSimp" : "CTe";
    // The authorised text brings its own closing tag of the CT-e element together with the
    // protocol, so just the root is closed here; for the other case both are closed.
    doc = "<" + raiz + " xmlns=\"" + kNamespaceCTe + "\"><" + cte + ">" + doc +
          (autorizado ? "</" + raiz + ">" : "</" + cte + "></" + raiz + ">");
    // Documents that carry other CT-e keys take their own from the protocol.
    std::string chave;
    if (doc.find("<docAnt>") == std::string::npos && doc.find("<infCteComp>") == std::string::npos &&
        doc.find("<chCTeMultimodal>") == std::string::npos)
      chave = vizCTeUtils::TvizCTEUtilsXml::GetValueTag("chCTe", doc);
    else
      chave = vizCTeUtils::TvizCTEUtilsXml::GetValueTag("chCTe", vizMDFeUtils::ExtrairElementoXml("infProt", doc));
    // Set before the load, because the BeforePost hook reads it to fill TarjaCancelada.
    FDados->ImprimirTarjaCancelada = utils.CteIsCancelado(chave, xml);
    // Each row carries the QR code of its own document.
    FDados->QrCodCTe.clear();
    // For vm300 the text stays empty, as it does when the document has no QR code.
    if (FVersaoManual != vizCTeUtils::vm300 && rtl::ContainsText(doc, "qrCodCTe"))
      g.XPathSelectSingleNode(doc, ".//*[local-name()=\"qrCodCTe\"]", FDados->QrCodCTe, "", true);
    // Adds the document's rows to those already loaded; the hooks fire during this call.
    FDados->LoadFromXMLContent(doc);
    // Moves to the row just added. The three steps that follow edit the current main row and would
    // otherwise change another document.
    Main().Last();
    if (debug && !log.empty())
      g.SaveToFile(vizXmlUtils::cte::FormatarXml(FDados->AsXML()),
                   vizPaths::IncludeTrailingDelimiter(g.ExpandPath(log)) + "XmlDados" + std::to_string(i) +
                       ".xml");
    GerarCodBarAdicional();
    // The simplified CT-e prints its taker from its own group; its ICMS block as the standard one.
    PreencherTomadorEIcms();
    // Comes after the load because the row was stamped with the phrases on insertion; here the
    // ones that do not apply are taken off.
    AjustarFrases();
  }
  // From here on the steps loop over all main rows themselves, so they stand outside the document
  // loop. The 8 is the number of documents each CT-e keeps in the first list; the rest goes to the
  // continuation.
  if (FCteSimplificado) {
    CriarDocumentosOriginariosSimp(8);
    CarregarModaisSimp();
  } else {
    CriarDocumentosOriginarios(8);
    CarregarModais();
  }
  CalcularInfQ();
  ContarComponentes();
  try {
    TratarQuebrasDeLinha();
  } catch (const rtl::Exception& e) {
    // This handler can give the class name of the error; the one for other standard exceptions
    // reports the fixed name "Exception".
    throw EvizCTeQuebraDeLinhaException::CreateFmt("Erro durante o tratamento de quebra de linha: %s - %s",
                                                   {e.ClassName(), e.what()}, log);
  } catch (const std::exception& e) {
    throw EvizCTeQuebraDeLinhaException::CreateFmt("Erro durante o tratamento de quebra de linha: %s - %s",
                                                   {"Exception", e.what()}, log);
  }
}

// Puts real line breaks where the caller's delimiter stands in the observation texts: with "|" as
// delimiter, "a|b" becomes "a", CR LF, "b". An empty LineDelimiter means there is nothing to do.
void TvizCTeDacte::TratarQuebrasDeLinha() {
  const std::string delim = Param("LineDelimiter");
  if (delim.empty()) return;
  TvizXsdClientDataSet& main = Main();
  auto trocar = [&](data::TDataSet& ds, const char* campo) {
    data::TField* f = ds.FindField(campo);
    if (!f) return;
    // Edit, not insert, so the main row's BeforePost hook leaves the print fields as they are.
    ds.Edit();
    f->SetAsString(rtl::StringReplace(f->AsString(), delim, "\r\n", rtl::rfReplaceAll));
    ds.Post();
  };
  std::vector<TvizXsdClientDataSet*> detalhes;
  for (const char* nome : {"ObsCont", "ObsFisco"}) {
    TvizXsdClientDataSet& d = DataSet(nome);
    // The nested loops below rely on both datasets following the main row; an unlinked one would
    // be walked in full again for each CT-e.
    if (d.MasterSource() != main.DataSource())
      throw EvizCTeReportException(std::string("O DataSet ") + nome + " não é detalhe de " + main.Name(),
                                   DiretorioLogErro);
    detalhes.push_back(&d);
  }
  ParaCada(main, [&] {
    ParaCada(*detalhes[0], [&] { trocar(*detalhes[0], "xTexto_90"); });
    ParaCada(*detalhes[1], [&] { trocar(*detalhes[1], "xTexto_93"); });
    trocar(main, "xObs_87");
  });
}

// Creates a detail of the main dataset. The field order is a contract: field 0 is the own HANDLE,
// field 1 the link to the main row and the data fields start at 2, which CriarContinuacao counts
// on.
TvizXsdClientDataSet* TvizCTeDacte::NovoDataSet(const std::string& aNome, const std::string& aCampoLink,
                                                const std::vector<std::string>& aCampos) {
  TvizXsdClientDataSet& main = Main();
  auto ds = std::make_unique<TvizXsdClientDataSet>(vizXsd::TvizXsdFamily::CTe);
  ds->SetName(aNome);
  auto chave = std::make_unique<TVizHandleField>();
  chave->SetFieldName("HANDLE");
  chave->SetName("HANDLE");
  chave->SetDataSetLink(ds.get());
  ds->AddField(std::move(chave));
  auto link = std::make_unique<TVizHandleField>();
  link->SetFieldName(aCampoLink);
  link->SetName(aCampoLink);
  link->SetDataSetLink(&main);
  ds->AddField(std::move(link));
  for (const std::string& nome : aCampos) {
    auto f = std::make_unique<TVizXSDStringField>(255);
    f->SetFieldName(nome);
    f->SetName(nome);
    f->SetDisplayLabel(nome);
    f->SetDisplayWidth(20);
    ds->AddField(std::move(f));
  }
  // Detail rows are matched by their link field, used as index, against the HANDLE of the current
  // main row. This link is what makes RecordCount and ParaCada work per CT-e.
  ds->SetMasterSource(main.DataSource());
  ds->SetIndexFieldNames(aCampoLink);
  ds->SetMasterFields("HANDLE");
  // The fields and the link are complete by now; the dataset is created from them.
  ds->CreateDataSet();
  TvizXsdClientDataSet* r = ds.get();
  // Ownership passes to FDados' list. The returned pointer is borrowed and ends with that list, so
  // it must not be kept past LimparDataSets or SetVersaoManual.
  FDados->DataSetList().Add(std::move(ds));
  return r;
}

// Adds one row to FDocOrig, which the caller must have created. The link field is not set here, so
// the main dataset has to stand on the CT-e the row belongs to.
void TvizCTeDacte::IncluirDocOriginario(const std::string& aTipo, const std::string& aCNPJ, const std::string& aCPF,
                                        const std::string& aChave, const std::string& aSerie,
                                        const std::string& aNDoc, const std::string& aDescOutros) {
  const std::string cnpj = rtl::Trim(aCNPJ), cpf = rtl::Trim(aCPF), chave = rtl::Trim(aChave);
  const std::string serie = rtl::Trim(aSerie), nDoc = rtl::Trim(aNDoc);
  TvizXsdClientDataSet& d = *FDocOrig;
  d.Append();
  d.FieldByName("tpDoc")->SetAsString(rtl::Trim(aTipo));
  // One column serves three kinds of content, the first filled one winning: CNPJ, then CPF, then
  // the key. An identifier of unexpected length is shown unmasked.
  d.FieldByName("CpfCnpjChave")
      ->SetAsString(!cnpj.empty() ? Mascarar(cnpj, "##.###.###/####-##", 14)
                    : !cpf.empty() ? Mascarar(cpf, "###.###.###-##", 11)
                                   : chave);
  // Series "1" and number "123" give "1/123"; when one is missing, the other stands alone without
  // the slash.
  d.FieldByName("SerieNroDoc")
      ->SetAsString(!serie.empty() && !nDoc.empty() ? serie + "/" + nDoc : !serie.empty() ? serie : nDoc);
  // The list of the simplified CT-e is created without this field.
  if (data::TField* f = d.FindField("descOutros_160")) f->SetAsString(rtl::Trim(aDescOutros));
  d.Post();
}

// Walks every main row and, inside it, each kind of related document, so rows appear in the order
// of the blocks below: previous documents, NF, NF-e, others, multimodal keys and finally keys of
// related CT-e. That order also decides which rows stay within the limit.
void TvizCTeDacte::CriarDocumentosOriginarios(int aLimite) {
  TvizXsdClientDataSet& main = Main();
  FDocOrig = NovoDataSet("DocumentosOriginarios", "HANDLE_" + main.Name(),
                         {"tpDoc", "CpfCnpjChave", "SerieNroDoc", "descOutros_160"});
  TvizXsdClientDataSet& emiDocAnt = DataSet("emiDocAnt");
  TvizXsdClientDataSet& idDocAnt = DataSet("idDocAnt");
  TvizXsdClientDataSet& idDocAntPap = DataSet("idDocAntPap");
  TvizXsdClientDataSet& idDocAntEle = DataSet("idDocAntEle");
  TvizXsdClientDataSet& infNF = DataSet("infNF");
  TvizXsdClientDataSet& infNFe = DataSet("infNFe");
  TvizXsdClientDataSet& infOutros = DataSet("infOutros");
  TvizXsdClientDataSet& multimodal = DataSet("infCTeMultimodal");
  // May be null, since the dataset is not in every layout; it is tested before use below.
  TvizXsdClientDataSet* comp = FDados->GetDataSetByName("infCteComp");
  // Blank keys add no row, so the calls below need no check of their own.
  auto cte = [&](const std::string& chave) {
    if (!rtl::Trim(chave).empty()) IncluirDocOriginario("CT-E", "", "", "CHAVE: " + chave, "", "", "");
  };
  ParaCada(main, [&] {
    const std::string cnpj = Campo(main, "CNPJ_112"), cpf = Campo(main, "CPF_113");
    // The nesting follows the master links: idDocAnt shows the rows of the current emiDocAnt, and
    // the paper and electronic lists those of the current idDocAnt. The issuer is read from the
    // outer row.
    ParaCada(emiDocAnt, [&] {
      ParaCada(idDocAnt, [&] {
        ParaCada(idDocAntPap, [&] {
          IncluirDocOriginario(TipoDocAnteriorToStr(Campo(idDocAntPap, "tpDoc_291")), Campo(emiDocAnt, "CNPJ_284"),
                               Campo(emiDocAnt, "CPF_285"), "", Campo(idDocAntPap, "serie_292"),
                               Campo(idDocAntPap, "nDoc_294"), "");
        });
        ParaCada(idDocAntEle, [&] { cte(Campo(idDocAntEle, "chCTe_1410")); });
      });
    });
    ParaCada(infNF, [&] {
      // An NF entry carries no issuer here, so the CNPJ or CPF of the sender (CNPJ_112, CPF_113)
      // is shown.
      IncluirDocOriginario("NF", cnpj, cpf, "", Campo(infNF, "serie_132"), Campo(infNF, "nDoc_133"), "");
    });
    ParaCada(infNFe, [&] {
      IncluirDocOriginario("NF-E", "", "", "CHAVE: " + Campo(infNFe, "chave_156"), "", "", "");
    });
    ParaCada(infOutros, [&] {
      const std::string tp = Campo(infOutros, "tpDoc_159");
      const int codigo = CodigoTipo(tp);
      // The sender's identifier is printed for codes 0 and 99, and thus for an unreadable code
      // too, which CodigoTipo turns into 99. Code 59, for example, shows just its number.
      const bool comDoc = codigo == 0 || codigo == 99;
      // Each row of another kind carries its own description.
      IncluirDocOriginario(TipoDocOutrosToStr(tp), comDoc ? cnpj : "", comDoc ? cpf : "", "", "",
                           Campo(infOutros, "nDoc_161"), Campo(infOutros, "descOutros_160"));
    });
    ParaCada(multimodal, [&] { cte(Campo(multimodal, "chCTeMultimodal_1415")); });
    cte(CampoSeHouver(main, "chCte_452"));
    // Before vm400 the complemented or annulled keys are single fields of the main row, of which a
    // layout may lack some; in vm400 they are rows of infCteComp.
    if (FVersaoManual != vizCTeUtils::vm400) {
      for (const char* campo : {"chCTe_1414", "refCteAnu_1411", "chCte_509"}) cte(CampoSeHouver(main, campo));
    } else if (comp) {
      // The keys complemented by this CT-e, not those of the other documents of the print.
      ParaCada(*comp, [&] { cte(Campo(*comp, "chCTe_1414")); });
    }
  });
  // Runs once the list is complete, as it moves the surplus rows away.
  CriarContinuacao(FDocOrig, aLimite);
}

void TvizCTeDacte::CriarDocumentosOriginariosSimp(int aLimite) {
  TvizXsdClientDataSet& main = Main();
  FDocOrig = NovoDataSet("DocumentosOriginarios", "HANDLE_" + main.Name(), {"tpDoc", "CpfCnpjChave", "SerieNroDoc"});
  // The NF-e are grouped by stretch of the journey (det): each CT-e lists those of all its stretches.
  TvizXsdClientDataSet& det = DataSet("det");
  TvizXsdClientDataSet& infNFe = DataSet("infNFe");
  ParaCada(main, [&] {
    // infNFe is a detail of det, so without this loop just the NF-e of one stretch would be
    // listed.
    ParaCada(det, [&] {
      ParaCada(infNFe, [&] {
        IncluirDocOriginario("NF-E", "", "", "CHAVE: " + Campo(infNFe, "chNFe_48"), "", "", "");
      });
    });
    const std::string substituido = rtl::Trim(Campo(main, "chCte_452"));
    if (FVersaoManual == vizCTeUtils::vm400 && !substituido.empty())
      IncluirDocOriginario("CT-E", "", "", "CHAVE: " + substituido, "", "", "");
  });
  CriarContinuacao(FDocOrig, aLimite);
}

// With a limit of 8 and 11 rows, rows 11, 10 and 9 are removed in turn and each is put at the
// front of the buffer, which ends as 9, 10, 11. The continuation dataset is created even when no
// CT-e exceeds the limit.
void TvizCTeDacte::CriarContinuacao(TvizXsdClientDataSet* aDataSet, int aLimite) {
  TvizXsdClientDataSet& main = Main();
  std::vector<std::string> campos;
  // Starts at 2 to skip HANDLE and the link, which NovoDataSet creates anew for the continuation.
  for (int i = 2; i < aDataSet->FieldCount(); ++i) campos.push_back(aDataSet->Fields(i)->FieldName());
  TvizXsdClientDataSet* cont = NovoDataSet(aDataSet->Name() + "Continuacao", aDataSet->Fields(1)->FieldName(), campos);
  ParaCada(main, [&] {
    // The rows beyond the limit, taken from the end and put back in their order.
    std::vector<std::vector<std::string>> alem;
    // RecordCount counts the rows of the current CT-e and drops by one with each Delete, which
    // ends the loop.
    while (aDataSet->RecordCount() > aLimite) {
      aDataSet->Last();
      std::vector<std::string> valores;
      for (const std::string& c : campos) valores.push_back(Campo(*aDataSet, c));
      alem.insert(alem.begin(), std::move(valores));
      aDataSet->Delete();
    }
    // Appended while the main dataset is still on the same CT-e, so the rows belong to it.
    for (const auto& valores : alem) {
      cont->Append();
      for (size_t i = 0; i < campos.size(); ++i) cont->FieldByName(campos[i])->SetAsString(valores[i]);
      cont->Post();
    }
  });
}

void TvizCTeDacte::CarregarModais() {
  CarregarModais({"rodo", "aereo", "aquav", "ferrov", "duto", "multimodal"},
                 "Modal presente no XmlTomadorServico não é suportado: \"%s\"");
}

void TvizCTeDacte::CarregarModaisSimp() {
  CarregarModais({"rodo", "aereo", "aquav"},
                 "Modal presente no XmlTomadorServico não é suportado na versão simplificada: \"%s\"");
}

// Describes to the shared loader how to get each document, report an error and check names; the
// two overloads without arguments differ in the accepted modals and the message. The callbacks
// capture this object.
void TvizCTeDacte::CarregarModais(std::vector<std::string> aNomes, const std::string& aMsgNaoSuportado) {
  vizXsd::TvizModaisImpressao cfg;
  cfg.Familia = vizXsd::TvizXsdFamily::CTe;
  cfg.Nomes = std::move(aNomes);
  cfg.ChaveMestre = "HANDLE";
  cfg.MsgInvalido = "Conteúdo do %dº CT-e do lote é inválido";
  cfg.MsgNaoSuportado = aMsgNaoSuportado;
  cfg.Documento = [this](int i) { return vizXmlUtils::TvizCTeXmlUtils().GetCT(i, GovX().Print.Xml, false); };
  cfg.Falhar = [this](const std::string& m) -> void { throw EvizCTeReportException(m, DiretorioLogErro); };
  // Tells the loader whether a dataset name is already taken in the main data object.
  cfg.NomeUsado = [this](const std::string& n) { return FDados->GetDataSetByName(n) != nullptr; };
  // Frees the old datasets before the load; the assignment alone would keep them alive until the
  // new ones were ready.
  FModais.clear();
  FModais = vizXsd::CarregarModaisImpressao(cfg, Main(), FDados->MappingFileName(), GovX());
}

void TvizCTeDacte::AjustarFrases() {
  // A production document is not stamped as homologation (a preview always is), nor a
  // document of normal emission as contingency.
  TvizXsdClientDataSet& main = Main();
  const bool producao = Campo(main, "tpAmb_17") == "1" && !rtl::SameText(Param("PreverDacte"), "true");
  const bool normal = Campo(main, "tpEmis_15") == "1";
  // Nothing to blank, so the row is not opened for editing. With tpAmb "1" and tpEmis "5" the
  // homologation phrase goes and the contingency phrase stays; with "2" and "1" it is the other
  // way round.
  if (!producao && !normal) return;
  main.Edit();
  if (producao) main.FieldByName("FraseHomologacao")->SetAsString("");
  if (normal) main.FieldByName("FraseContingencia")->SetAsString("");
  main.Post();
}

// Copies the taker and the ICMS values from wherever the document holds them to fixed fields of
// the current main row, so that the report reads one set of names. Must run after the load, with
// the main dataset on the new row.
void TvizCTeDacte::PreencherTomadorEIcms() {
  TvizXsdClientDataSet& main = Main();
  auto valor = [&](const char* nome) { return CampoSeHouver(main, nome); };
  // The party's fields: CNPJ, CPF, IE, name, street, number, town, state.
  struct Parte {
    const char *cnpj, *cpf, *ie, *nome, *lgr, *nro, *mun, *uf;
  };
  // The position is the toma code, 0 to 3, so the order of these lines must be kept.
  static const Parte kPartes[] = {
      {"CNPJ_112", "CPF_113", "IE_114", "xNome_115", "xLgr_119", "nro_120", "xMun_124", "UF_126"},  // remetente
      {"CNPJ_165", "CPF_166", "IE_167", "xNome_168", "xLgr_171", "nro_172", "xMun_176", "UF_178"},  // expedidor
      {"CNPJ_182", "CPF_183", "IE_184", "xNome_185", "xLgr_188", "nro_189", "xMun_193", "UF_195"},  // recebedor
      {"CNPJ_199", "CPF_200", "IE_201", "xNome_202", "xLgr_206", "nro_207", "xMun_211", "UF_213"},  // destinatário
  };
  static const Parte kOutro = {"CNPJ_39", "CPF_40", "IE_41", "xNome_42", "xLgr_46", "nro_47", "xMun_51", "UF_53"};
  const std::string toma3 = rtl::Trim(valor("toma_36"));
  // A toma_38 of "4" selects the taker's own group and wins over toma_36. Otherwise "3", for
  // instance, picks the fourth party. The length and range test protects the index; with no match
  // p stays null and the taker fields are not written.
  const Parte* p = rtl::Trim(valor("toma_38")) == "4" ? &kOutro
                   : toma3.size() == 1 && toma3[0] >= '0' && toma3[0] <= '3' ? &kPartes[toma3[0] - '0']
                                                                            : nullptr;
  // The first value of the ICMS groups (only one is present in a document).
  auto primeiro = [&](std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
      if (std::string v = rtl::Trim(valor(n)); !v.empty()) return v;
    return std::string();
  };
  main.Edit();
  auto definir = [&](const char* campo, const std::string& v) { main.FieldByName(campo)->SetAsString(v); };
  if (p) {
    definir("TomadorNome", valor(p->nome));
    // The CPF stands in when the CNPJ is empty.
    definir("TomadorCNPJ", valor(p->cnpj).empty() ? valor(p->cpf) : valor(p->cnpj));
    definir("TomadorIE", valor(p->ie));
    const std::string nro = valor(p->nro);
    // The comma appears just when there is a number: "Rua A" and "10" give "Rua A, 10".
    definir("TomadorEndereco", valor(p->lgr) + (nro.empty() ? "" : ", " + nro));
    definir("TomadorMunicipio", valor(p->mun));
    definir("TomadorUF", valor(p->uf));
  }
  // Each list names the same value in the different ICMS groups, and the first one that is not
  // blank is taken. In the next three lists the retained ST values come last.
  definir("ICMSCST", primeiro({"CST_609", "CST_613", "CST_618", "CST_619", "CST_624", "CST_630", "CST_2030"}));
  definir("ICMSBase", primeiro({"vBC_610", "vBC_615", "vBC_626", "vBCOutraUF_632", "vBCSTRet_620"}));
  definir("ICMSAliquota", primeiro({"pICMS_611", "pICMS_616", "pICMS_627", "pICMSOutraUF_633", "pICMSSTRet_622"}));
  definir("ICMSValor", primeiro({"vICMS_612", "vICMS_617", "vICMS_628", "vICMSOutraUF_634", "vICMSSTRet_621"}));
  definir("ICMSReducao", primeiro({"pRedBC_614", "pRedBC_625", "pRedBCOutraUF_631"}));
  main.Post();
}

// Applies to tpEmis "5" and leaves other rows untouched. It edits the current main row, so it must
// follow the move to the document just loaded.
void TvizCTeDacte::GerarCodBarAdicional() {
  TvizXsdClientDataSet& main = Main();
  if (Campo(main, "tpEmis_15") != "5") return;
  const std::string& log = DiretorioLogErro;
  const std::string cUF = Campo(main, "cUF_5");
  const bool exterior = cUF == "EX";
  std::string doc;
  if (exterior) {
    // A service with "EX" as state has no CNPJ to give, so zeros fill its 14 places, and "99"
    // replaces the state code further down.
    doc = std::string(14, '0');
  } else if (FCteSimplificado) {
    // The taker of the simplified CT-e: its own group, when it is the sender (toma 0).
    if (Campo(main, "toma_112") == "0") {
      doc = Campo(main, "CNPJ_114");
      if (doc.empty()) doc = Campo(main, "CPF_115");
    }
  } else {
    doc = Campo(main, "CNPJ_112");
    if (doc.empty()) doc = Campo(main, "CPF_113");
  }
  // The amount goes in as digits without a separator, the last two being cents: "1500.75" becomes
  // "150075" and "1500" becomes "150000".
  std::string valor = Campo(main, FCteSimplificado ? "vTPrest_217" : "vTPrest_228");
  if (auto p = valor.find('.'); p != std::string::npos) valor.erase(p, 1);
  else valor += "00";
  // The flag is "1" when one of the three fields holds text and "2" when all are blank; joining
  // them is just a quick way to test them together.
  const std::string icms =
      rtl::Trim(Campo(main, "vICMS_612") + Campo(main, "vICMS_617") + Campo(main, "vICMS_628")).empty() ? "2" : "1";
  const std::string st = rtl::Trim(Campo(main, "vICMSSTRet_621")).empty() ? "2" : "1";
  const std::string dhEmi = Campo(main, "dhEmi_13");
  vizCTeUtils::XsdDateTimeToDateTime(dhEmi, log);  // refuses a malformed date
  // The day is cut from the date at position 8, so "2024-05-17T10:00:00" gives "17". The date
  // check above has to come first, since a short text would make the cut fail.
  const std::string codigo = vizCTeUtils::TvizCTEUtilsChave::CalcularCodigoBarrasAdic(
      exterior ? "99" : cUF, "5", doc, valor, icms, st, dhEmi.substr(8, 2), log);
  main.Edit();
  main.FieldByName("CodBarAdicional")->SetAsString(codigo);
  main.Post();
}

// Adds up the infQ rows of each CT-e by unit and, for weights, by the name of the measure. Every
// CT-e gets one InfQCalc row, with "0" for totals that had no quantity.
void TvizCTeDacte::CalcularInfQ() {
  TvizXsdClientDataSet& main = Main();
  // The positions match the indexes of total used below; a change of order here needs the same
  // change there.
  static const char* const kTotais[] = {"PesoBrutoInfQ",     "PesoBaseInfQ",      "PesoAferidoInfQ",
                                        "CubagemInfQ",       "QtdeVolumesInfQ",   "PesoDeclaradoInfQ",
                                        "PesoAforadoInfQ",   "LitragemInfQ",      "MMBTUInfQ"};
  TvizXsdClientDataSet* calc =
      NovoDataSet("InfQCalc", "XSDDS_ID_" + main.Name(), std::vector<std::string>(std::begin(kTotais), std::end(kTotais)));
  TvizXsdClientDataSet& infQ = DataSet("infQ");
  ParaCada(main, [&] {
    // Declared inside the loop, so each CT-e starts again from zero.
    double total[9] = {};
    ParaCada(infQ, [&] {
      const double v = LerNumero(Campo(infQ, "qCarga_276"));
      auto porMedida = [&](double valor) {
        // Weights are sorted by their description, whatever its case; a description not listed
        // here is left out of all totals. The name with an accent is compared without it, and the
        // second UpperCase catches a letter that was still lower case when its accent was removed.
        const std::string tp = rtl::UpperCase(Campo(infQ, "tpMed_275"));
        if (tp == "PESO BRUTO") total[0] += valor;
        else if (rtl::UpperCase(vizCTeUtils::RemoverAcentos(tp)) == "PESO BASE DE CALCULO") total[1] += valor;
        else if (tp == "PESO AFERIDO") total[2] += valor;
        else if (tp == "PESO DECLARADO") total[5] += valor;
        else if (tp == "PESO AFORADO") total[6] += valor;
      };
      switch (CodigoTipo(Campo(infQ, "cUnid_274"))) {
        case 0: total[3] += v; break;
        case 1: porMedida(v); break;
        // Tonnes are brought to kilograms, so both units add up in the same total: 2.5 with "PESO
        // BRUTO" adds 2500.
        case 2: porMedida(v * 1000); break;
        case 3: total[4] += v; break;
        case 4: total[7] += v; break;
        case 5: total[8] += v; break;
        // Covers unknown units and unreadable codes, which arrive as 99.
        default: break;
      }
    });
    calc->Append();
    for (int i = 0; i < 9; ++i) calc->FieldByName(kTotais[i])->SetAsString(TextoNumero(total[i]));
    calc->Post();
    // A CT-e without quantities gets one blank row, so the report finds at least one infQ row for
    // each document.
    if (infQ.IsEmpty()) {
      infQ.Append();
      infQ.Post();
    }
  });
}

// Stores the count per CT-e as text in a dataset of its own, with one row for each main row, zero
// included.
void TvizCTeDacte::ContarComponentes() {
  TvizXsdClientDataSet& main = Main();
  TvizXsdClientDataSet* conta = NovoDataSet("DataSetCount", "XSDDS_ID_" + main.Name(), {"CountComp"});
  TvizXsdClientDataSet& comp = DataSet("Comp");
  // The components of the simplified CT-e are given per stretch of the journey (det).
  TvizXsdClientDataSet* det = FCteSimplificado ? &DataSet("det") : nullptr;
  ParaCada(main, [&] {
    int n = 0;
    // RecordCount is that of the current stretch, so the counts are summed: stretches with 3 and 2
    // components give 5. In the standard CT-e the components hang directly on the main row and one
    // count is enough.
    if (det)
      ParaCada(*det, [&] { n += comp.RecordCount(); });
    else
      n = comp.RecordCount();
    conta->Append();
    conta->FieldByName("CountComp")->SetAsString(std::to_string(n));
    conta->Post();
  });
}

}  // namespace vizCTe
