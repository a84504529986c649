/*
 * Loads pipe-separated records into a document set and answers the resulting XML. The parser hands
 * each record to OnRecord, which first lets Action open or close documents, items and parts, and
 * then writes the record's values into their fields. Converter drives the run: it checks the whole
 * text, parses it, closes the last document and then reports. Structural errors stop the run at
 * once, while errors in single fields are gathered in errors_ and raised together at the end. The
 * document set is borrowed, and ds_ points to it only during Converter.
 */
#include "fiscalkit/nfe_model/TvizNFeRecToDs.h"

#include <algorithm>
#include <utility>

#include "fiscalkit/foundation/TextoEntrada.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;

TvizNFeRecToDs::TvizNFeRecToDs() : IgnoreList{"NOTA FISCAL", "NOTAFISCAL"} {
  // The handler captures this, so it stays bound to this very object.
  parser_.OnGroupSelected = [this](const std::string& g, const std::vector<TRecElements>& e) { OnRecord(g, e); };
}

// A group the package does not have counts as not open, which makes closeIfOpen do nothing for it.
bool TvizNFeRecToDs::Open(const char* aGroup) const {
  TXmlDataSetNFe* g = ds_->Package().FindDataSetOrNull(aGroup);
  return g && g->State() == TDataSetState::dsInsert;
}

// Expects id in upper case. An id without a branch changes no state, and its fields go to whatever
// is already open.
void TvizNFeRecToDs::Action(const std::string& id) {
  auto part = [this](const char* g) { ds_->IncluirPart(g); };
  auto closeIfOpen = [this](const char* g) {
    if (Open(g)) ds_->SalvarPart(g);
  };
  if (id == "A") {
    // A document has no closing record: the next A ends the one before it, and it is checked first
    // so that an incomplete one is not saved.
    if (ds_->State() == TDataSetState::dsInsert) {
      ChecarDocumentoCompleto();
      ds_->Salvar();
    }
    ds_->Incluir();
    ++documento_;
    totais_ = transporte_ = false;
  } else if (id == "B13" || id == "B14" || id == "B20A" || id == "B20B" || id == "B20I" || id == "B20J" ||
             id == "BA02" || id == "BA03" || id == "BA10" || id == "BA20") {
    // Each reference record gets its own NREF entry: of two B13 records in a row, the second saves
    // the first. The last entry is saved by record C.
    closeIfOpen("NREF");
    part("NREF");
  } else if (id == "C") {
    closeIfOpen("NREF");
  } else if (id == "GA02" || id == "GA03") {
    part("AUTXML");
  } else if (id == "H") {
    if (Upper(ds_->XMLDicionario()).find("\\VM50A\\") != std::string::npos) closeIfOpen("AUTXML");
    // An item is ended by the next H, and the last one by W: in H, H, W the second H saves item
    // one and W saves item two.
    if (Open("H")) ds_->SalvarItem();
    ds_->IncluirItem();
  } else if (id == "I80") part("I80");
  else if (id == "I18") part("DI");
  else if (id == "I25") part("ADI");
  else if (id == "I50") {
    closeIfOpen("DETEXPORT");
    part("DETEXPORT");
  } else if (id == "I52") {
    closeIfOpen("EXPORTIND");
    part("EXPORTIND");
  } else if (id == "K") part("K");
  else if (id == "L") part("L");
  else if (id == "L01") part("L1");
  else if (id == "M") {
    closeIfOpen("EXPORTIND");
    closeIfOpen("DETEXPORT");
  } else if (id == "W") ds_->SalvarItem();
  else if (id == "X22") part("REBOQUE");
  else if (id == "X26") part("VOL");
  else if (id == "X33") part("LACRE");
  else if (id == "Y07") part("DUP");
  else if (id == "YA") part("YA");
  else if (id == "Z04") part("OBSCONT");
  else if (id == "Z07") part("OBSFISCO");
  else if (id == "Z10") part("PROCREF");
  else if (id == "ZC01") part("CANA");
  else if (id == "ZC04") part("FORDIA");
  else if (id == "ZC10") part("DEDUC");
  else if (id == "I05A") part("NVE");
  else if (id == "LA18") part("LA18");
  else if (id == "I05G") part("I05G");
}

void TvizNFeRecToDs::OnRecord(const std::string& aGroup, const std::vector<TRecElements>& aElements) {
  if (!ds_) throw rtl::Exception("Não foi definido um dataset para executar a conversão.");
  // Upper case here is what lets Action and the ignore list match ids in any case.
  const std::string id = Upper(FirstChars(aGroup, 255));
  for (const auto& i : IgnoreList)
    if (Upper(i) == id) return;
  // Runs before the fields are written, since it opens the record they belong to. An exception
  // from it is not caught here and ends the conversion.
  Action(id);
  // The totals (W..) and transport (X..) records that every complete document has.
  if (!id.empty() && id[0] == 'W') totais_ = true;
  // Only the first letter counts, so X26 satisfies it as well as X.
  if (!id.empty() && id[0] == 'X') transporte_ = true;
  for (const auto& e : aElements) {
    try {
      // The field is found by group and position; a failure is noted and the remaining values are
      // still tried, so one run reports them all.
      ds_->Campo(e.Group, e.Index)->SetAsString(e.Value);
    } catch (const rtl::Exception& ex) {
      errors_.push_back("EXCEPTION, " + std::string(ex.ClassName()) + ", " + ex.Message());
    } catch (const std::exception& ex) {
      errors_.push_back("EXCEPTION, Exception, " + std::string(ex.what()));
    }
  }
}

void TvizNFeRecToDs::CarregarArquivo(const std::string& aArquivo) {
  if (!FileExistsText(aArquivo) || !ReadFileText(aArquivo, TXT))
    throw EvizFileNotFoundException::CreateFmt("Arquivo %s não encontrado.", {aArquivo}, DiretorioLogErro);
}

// Needs ds_ to be set, because the field's name is looked up there.
void TvizNFeRecToDs::ChecarTexto() const {
  // Broken UTF-8 or a control character is refused before anything is read, naming the line, the
  // record and the position of the value.
  const std::vector<std::string> linhas = SplitLines(TXT);
  for (std::size_t n = 0; n < linhas.size(); ++n) {
    const std::string& l = linhas[n];
    const std::size_t p = vizTexto::PrimeiroDefeito(l);
    if (p == std::string::npos) continue;
    // Positions count from 1 with the record id as the first: a defect after two bars, as in the
    // third part of "E|12|x", gives position 3.
    const auto posicao = static_cast<int>(std::count(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(p), '|')) + 1;
    const std::string registro = l.substr(0, l.find('|'));
    std::string campo;
    try {
      campo = " (" + ds_->Campo(Upper(TrimText(registro)), posicao)->FieldName + ")";
    } catch (const std::exception&) {
      // a position no field takes is named by its number alone
    }
    throw EvizNFeConvTX2::CreateFmt(
        "Linha %d, registro %s, posição %d%s: %s.",
        {static_cast<int>(n) + 1, vizTexto::Visivel(registro), posicao, campo, vizTexto::DescreverDefeito(l, p)},
        DiretorioLogErro);
  }
}

// The flags start afresh at each A. When both records are absent, W is the one named.
void TvizNFeRecToDs::ChecarDocumentoCompleto() const {
  // Every layout closes a document with its totals and transport records: a text that ends before
  // them was cut, and its document is not taken as converted.
  if (!totais_ || !transporte_)
    throw EvizNFeConvTX2::CreateFmt("O documento %d termina sem o registro %s: o texto está incompleto.",
                                    {documento_, std::string(!totais_ ? "W" : "X")}, DiretorioLogErro);
}

void TvizNFeRecToDs::Converter(TvizNFeDataSets& aDS) {
  ds_ = &aDS;
  errors_.clear();
  documento_ = 0;
  try {
    ChecarTexto();
    parser_.SetREC(TXT);
    parser_.Execute();
    // No further A follows the last document, so it is still in insert state and is closed here.
    if (aDS.State() == TDataSetState::dsInsert) {
      ChecarDocumentoCompleto();
      aDS.Salvar();
    }
    if (documento_ == 0) throw EvizNFeConvTX2("O texto não tem nenhum documento (registro A).", DiretorioLogErro);
  } catch (...) {
    // Cleared on failure as well, so no pointer to the caller's set is kept and a late OnRecord
    // raises instead of using it.
    ds_ = nullptr;
    throw;
  }
  ds_ = nullptr;
  // Reported only after the whole text was read; the documents saved by then are already in aDS.
  if (!errors_.empty()) {
    std::string msg = "Não foi possível converter os registros:";
    for (const auto& e : errors_) msg += "\r\n" + e;
    throw EvizNFeConvTX2(msg, DiretorioLogErro);
  }
}

std::string TvizNFeRecToDs::ConverterXML() {
  TvizNFeDataSets ds;
  // The schema, dictionary and log folder must be in place before Converter, which already looks
  // up fields while checking the text.
  ds.SetVersaoEsquema(VersaoEsquema);
  ds.UsarDatasetExportacao = UsarDatasetExportacao;
  ds.SetXMLDicionario(XMLDicionario);
  ds.SetDiretorioLogErro(DiretorioLogErro);
  Converter(ds);
  // The set is local and about to be destroyed, so its batch is moved out.
  return JoinLote(std::move(ds.LoteNFe()));
}

}  // namespace vizNFeModel
