/*
 * Reads the XML of fiscal events and note summaries into a single in-memory table, "Dados", for
 * printing. A derived class gives its field list to the base constructor and fills the fields in
 * CarregarXml, which PopulaDataSet calls after emptying the table. The text comes from TextoXml,
 * which accepts a file name or the XML itself and makes one document of it. The correction letter
 * and the cancellation give one row, the summary one row per note found.
 */
#include "fiscalkit/print_data/TvizDadosImpressaoEventos.h"

#include <charconv>
#include <optional>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/TabelasImpressao.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizPrintData {

namespace {

std::string Tag(const std::string& aTag, const std::string& aXml) { return vizNFeUtils::GetValueTag(aTag, aXml); }

// The first non-empty of two elements.
std::string TagOu(const std::string& aTag, const std::string& aAlternativa, const std::string& aXml) {
  const std::string v = Tag(aTag, aXml);
  return v.empty() ? Tag(aAlternativa, aXml) : v;
}

// An xsd:dateTime as the platform's date-time text ("dd/mm/yyyy hh:nn:ss"); empty stays empty.
std::string DataHora(const std::string& aXsd) {
  const std::string v = rtl::Trim(aXsd);
  if (v.empty()) return v;
  rtl::TDateTime wall{};
  std::optional<int> zona;
  // The offset goes into zona and is not used afterwards, so the time printed is not moved to
  // another zone.
  if (!rtl::TryParseISO8601(v, wall, zona))
    throw rtl::EConvertError(rtl::Format("'%s' não é uma data e hora válida", {aXsd}));
  return rtl::DateTimeToStr(wall, rtl::TFormatSettings::Brazilian());
}

std::vector<std::string> Elementos(const std::string& aXml, const char* aNome) {
  // Matching on local-name() finds the elements whatever namespace or prefix they carry. A
  // selection without a value counts as an empty list.
  return vizXmlUtils::Selecionar(aXml, std::string("//*[local-name()='") + aNome + "']")
      .value_or(std::vector<std::string>{});
}

}  // namespace

// Text that is already valid is returned unchanged. Several documents written one after the other
// have no common root, so they are put under one.
std::string DocumentoUnico(const std::string& aXml) {
  if (vizXmlUtils::cte::IsValidXml(aXml)) return aXml;
  std::string corpo = aXml;
  // An XML declaration may stand only at the very start of a document, so each one has to go
  // before the text is wrapped. Every pass removes one such instruction, and one that is not
  // closed ends the loop.
  for (size_t a; (a = corpo.find("<?")) != std::string::npos;) {
    const size_t b = corpo.find("?>", a);
    if (b == std::string::npos) break;
    corpo.erase(a, b + 2 - a);
  }
  return "<root>" + corpo + "</root>";
}

// Takes "," or "." as the decimal separator, but no thousands separators: "1234.5" gives
// "1.234,50", while "1.234,50" turns into "1.234.50", is not read to its end and gives "0,00". An
// empty text gives "0,00" too.
std::string FormatarValorResumo(const std::string& aValor) {
  std::string v = rtl::Trim(aValor);
  for (char& c : v)
    if (c == ',') c = '.';
  double n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // from_chars keeps the number it read before a stray character, so a partial result is reset
  // here.
  if (ec != std::errc() || p != v.data() + v.size()) n = 0;
  return rtl::FormatFloat("#,##0.00", n, rtl::TFormatSettings::Brazilian());
}

// Every field is a string, and the size given with it is the limit at which Set cuts. The source
// is made last because it refers to the data set.
TvizDadosImpressaoEvento::TvizDadosImpressaoEvento(const std::vector<std::pair<std::string, int>>& aCampos)
    : FDados(std::make_unique<data::TClientDataSet>("Dados")) {
  for (const auto& [nome, tamanho] : aCampos) FDados->FieldDefs().Add(nome, data::ftString, tamanho);
  FDados->CreateDataSet();
  FSource = std::make_unique<data::TDataSource>(FDados.get());
}

TvizDadosImpressaoEvento::~TvizDadosImpressaoEvento() = default;

std::string TvizDadosImpressaoEvento::TextoXml() const {
  // Xml may hold a file name or the document. The length is tested first, so a long document is
  // never looked up as a path.
  return DocumentoUnico(Xml.size() < 4096 && vizPaths::FileExists(Xml) ? vizPaths::LoadFromFile(Xml) : Xml);
}

// Writes to the current row, so it is called between Append and Post.
void TvizDadosImpressaoEvento::Set(const std::string& aCampo, const std::string& aValor) {
  data::TField* f = FDados->FieldByName(aCampo);
  f->SetAsString(CortarTexto(aValor, static_cast<size_t>(f->Size())));
}

void TvizDadosImpressaoEvento::LimparDataSet() { FDados->EmptyDataSet(); }

// Opens and posts exactly one row around CarregarXml, which therefore only sets fields. A class
// that needs another number of rows overrides this method as well.
void TvizDadosImpressaoEvento::PopulaDataSet() {
  LimparDataSet();
  FDados->Append();
  CarregarXml();
  FDados->Post();
}

// ---------------------------------------------------------------------------------------------
TvizCCeDadosImpressao::TvizCCeDadosImpressao()
    : TvizDadosImpressaoEvento({{"CNPJ", 255},
                                {"chNFe", 255},
                                {"nProt", 255},
                                {"dhRegEvento", 255},
                                {"nSeqEvento", 255},
                                {"xCorrecao", 1000},
                                {"cOrgao", 255},
                                {"LogotipoEmitente", 255},
                                {"CPFCNPJDest", 14},
                                {"xMotivo", 1000},
                                {"tpEvento", 14}}) {}

void TvizCCeDadosImpressao::CarregarXml() {
  // Of several letters, the first of the highest sequence.
  std::string xml;
  long long maior = 0;
  // Lets the first event win even if its sequence is 0. After that only a greater number replaces
  // it: of the sequences 1, 3, 3 the second event is kept. With no event at all xml stays empty.
  bool primeiro = true;
  for (const auto& evento : Elementos(TextoXml(), "procEventoNFe")) {
    const std::string seq = rtl::Trim(Tag("nSeqEvento", evento));
    long long n = 0;
    auto [p, ec] = std::from_chars(seq.data(), seq.data() + seq.size(), n);
    // The whole text must be a number; an empty or partly numeric sequence raises the error
    // instead of being skipped.
    if (ec != std::errc() || p != seq.data() + seq.size())
      throw rtl::EConvertError(rtl::Format("'%s' não é um número inteiro válido", {seq}));
    if (primeiro || n > maior) {
      maior = n;
      xml = evento;
      primeiro = false;
    }
  }
  Set("CNPJ", TagOu("CNPJ", "CPF", xml));
  Set("chNFe", Tag("chNFe", xml));
  Set("nProt", Tag("nProt", xml));
  Set("dhRegEvento", DataHora(Tag("dhRegEvento", xml)));
  Set("nSeqEvento", Tag("nSeqEvento", xml));
  // Entities are decoded first, so that a delimiter written with them in the XML is still found.
  // The line breaks are in place before Set cuts the text at 1000 bytes.
  std::string correcao = vizCodes::Unescape(Tag("xCorrecao", xml));
  if (!LineDelimiter.empty())
    correcao = rtl::StringReplace(correcao, LineDelimiter, "\r\n", rtl::rfReplaceAll);
  Set("xCorrecao", correcao);
  Set("cOrgao", Tag("cOrgao", xml));
  Set("CPFCNPJDest", TagOu("CNPJDest", "CPFDest", xml));
  // The reason is taken from inside infEvento; without that element the field is not set.
  if (xml.find("<infEvento") != std::string::npos) Set("xMotivo", Tag("xMotivo", Tag("infEvento", xml)));
  Set("tpEvento", Tag("tpEvento", xml));
}

// ---------------------------------------------------------------------------------------------
TvizCancDadosImpressao::TvizCancDadosImpressao()
    : TvizDadosImpressaoEvento({{"ChaveCancelamento", 255},
                                {"CodOrgao", 255},
                                {"ChaveNFe", 255},
                                {"DataHoraPedido", 255},
                                {"NumSeqEvento", 255},
                                {"NumProtAutorizacaoNFe", 255},
                                {"Justificativa", 255},
                                {"TipoEvento", 255},
                                {"Motivo", 255},
                                {"DataHoraRegistro", 255},
                                {"NumProtCancelamento", 255}}) {}

// Unlike the other two classes, this one keeps the dates as the XML writes them, without DataHora.
void TvizCancDadosImpressao::CarregarXml() {
  const std::string xml = TextoXml();
  // The Id is an attribute, so it is selected by path rather than read as an element.
  Set("ChaveCancelamento",
      vizXmlUtils::SelecionarPrimeiro(xml, "//*[local-name()='infEvento']/@Id", "", true));
  Set("CodOrgao", Tag("cOrgao", xml));
  Set("ChaveNFe", Tag("chNFe", xml));
  Set("DataHoraPedido", Tag("dhEvento", xml));
  Set("NumSeqEvento", Tag("nSeqEvento", xml));
  Set("NumProtAutorizacaoNFe", Tag("nProt", xml));
  Set("Justificativa", vizCodes::Unescape(Tag("xJust", xml)));
  Set("TipoEvento", Tag("tpEvento", xml));
  Set("Motivo", vizCodes::Unescape(Tag("xMotivo", xml)));
  Set("DataHoraRegistro", Tag("dhRegEvento", xml));
  // The request and its answer both use the name nProt. The full path through retEvento picks the
  // protocol of the answer, apart from the one stored in "NumProtAutorizacaoNFe".
  Set("NumProtCancelamento",
      vizXmlUtils::SelecionarPrimeiro(
          xml, "//*[local-name()='retEvento']/*[local-name()='infEvento']/*[local-name()='nProt']", "", true));
}

// ---------------------------------------------------------------------------------------------
TvizResumoDadosImpressao::TvizResumoDadosImpressao()
    : TvizDadosImpressaoEvento({{"chNFe", 255},
                                {"xNome", 255},
                                {"CNPJ", 255},
                                {"IE", 255},
                                {"dhEmi", 255},
                                {"tpNF", 255},
                                {"vNF", 255},
                                {"digVal", 255},
                                {"dhRecbto", 255},
                                {"nProt", 255},
                                {"cSitNFe", 255}}) {}

// CarregarXml appends and posts its own rows here; the base version would open one more around
// them. Without any resNFe the table stays empty.
void TvizResumoDadosImpressao::PopulaDataSet() {
  LimparDataSet();
  CarregarXml();
}

void TvizResumoDadosImpressao::CarregarXml() {
  for (const auto& res : Elementos(TextoXml(), "resNFe")) {
    FDados->Append();
    Set("chNFe", Tag("chNFe", res));
    Set("xNome", vizCodes::Unescape(Tag("xNome", res)));
    Set("CNPJ", TagOu("CNPJ", "CPF", res));
    Set("IE", Tag("IE", res));
    Set("dhEmi", DataHora(Tag("dhEmi", res)));
    Set("tpNF", Tag("tpNF", res));
    // Formats the amount for print; a value that cannot be read appears as "0,00" rather than
    // stopping the load, whereas a date that cannot be read raises an error.
    Set("vNF", FormatarValorResumo(Tag("vNF", res)));
    Set("digVal", Tag("digVal", res));
    Set("dhRecbto", DataHora(Tag("dhRecbto", res)));
    Set("nProt", Tag("nProt", res));
    Set("cSitNFe", Tag("cSitNFe", res));
    FDados->Post();
  }
}

}  // namespace vizPrintData
