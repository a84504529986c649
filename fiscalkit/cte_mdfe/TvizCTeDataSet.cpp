/*
 * Holds CT-e documents in datasets built from an XSD mapping and converts them between TX2 text,
 * XML and records. CreateDataSets builds FSets, with the document set at index 0 and one set per
 * transport mode after it, then indexes the commands, fields and synonyms that the other methods
 * look up. A handle field ties modes to documents: inserting a document appends a record in each
 * mode set, and scrolling filters those sets. TX2 lines go through the command table or the field
 * index, while LoteCTe posts everything, completes the access keys and splices each document's
 * mode XML into its infModal. FState decides whether Campo opens a record.
 */
#include "fiscalkit/cte_mdfe/TvizCTeDataSet.h"

#include <algorithm>
#include <cctype>

#include "fiscalkit/foundation/TextoEntrada.h"
#include "fiscalkit/foundation/XsdFields.h"
#include "fiscalkit/foundation/vizCTeUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

namespace {

// Besides serving as the selection namespace, this exact text is what GerarLote strips from the
// mode elements.
const char* const kNsCTe = "http://www.portalfiscal.inf.br/cte";

// Posting, and accepting TX2 values, depends on this: Post is called on a mode set only when its
// record is open.
bool EmEdicao(const data::TDataSet& ds) {
  return ds.State() == data::dsEdit || ds.State() == data::dsInsert || ds.State() == data::dsSetKey;
}

// The result has at least one entry: empty text gives one empty line, and "a\r\nb\n" gives "a",
// "b" and "". CarregarTX2 reports index + 1 as the line number, so blank lines have to be kept.
std::vector<std::string> Linhas(const std::string& aTexto) {
  std::vector<std::string> r;
  std::size_t ini = 0;
  // With "<=" a start equal to size() is still processed, which adds the empty line after a final
  // newline. substr accepts that position, and the npos result then ends the loop.
  while (ini <= aTexto.size()) {
    std::size_t fim = aTexto.find('\n', ini);
    std::string l = aTexto.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
    if (fim == std::string::npos) break;
    ini = fim + 1;
  }
  return r;
}

// Field names and commands are ASCII: folding them needs no Unicode tables.
std::string Minusculo(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The casts to unsigned char matter: tolower is undefined for negative values, which accented
// bytes can give when char is signed.
bool ContemIgnorandoCaixa(const std::string& aTexto, const std::string& aProcurado) {
  return std::search(aTexto.begin(), aTexto.end(), aProcurado.begin(), aProcurado.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != aTexto.end();
}

// A part command keeps its "=": INCLUIRPARTE=x and SALVARPARTE=x (any case, blanks around "=").
bool EhComandoParte(const std::string& aLinha) {
  const auto p = aLinha.find('=');
  if (p == std::string::npos) return false;
  const std::string nome = Minusculo(rtl::Trim(aLinha.substr(0, p)));
  return nome == "incluirparte" || nome == "salvarparte";
}

// An empty string has no "=" and so counts as a command here, which is why CarregarTX2 tests for
// blank lines first.
bool EhComando(const std::string& aLinha) { return aLinha.find('=') == std::string::npos || EhComandoParte(aLinha); }

// A mode's XML holds data when its root has a child or an attribute besides its namespace.
bool ModalPreenchido(const std::string& aXml) {
  const xml::Document d = xml::Document::Parse(aXml);
  const xml::Node raiz = d.Root();
  if (!raiz.Children().empty()) return true;
  // Attributes other than namespace declarations (which libxml keeps apart) count as data.
  const std::string marca = raiz.Markup();
  // With "xmlns=" taken out, a root carrying just xmlns="u" has no "=" left and counts as empty,
  // while one that also has a="1" still shows an "=" and counts as filled.
  return marca.find('=') != std::string::npos &&
         rtl::StringReplace(marca, "xmlns=", "", rtl::rfReplaceAll).find('=') != std::string::npos;
}

}  // namespace

// No dataset is created here, so methods guarded by ChecarListaDatasets throw until CreateDataSets
// has run.
TvizCTeDataSet::TvizCTeDataSet() { TvizCTEUtils::StrToVersaoManual(FVersao); }

TvizCTeDataSet::TvizCTeDataSet(const std::string& AMappingFile, const std::string& AConfigSection)
    : TvizCTeDataSet() {
  SetMappingFileName(AMappingFile);
  FConfigSection = AConfigSection;
  CreateDataSets();
}

// The order counts: FVersao is stored before SetMappingFileName, whose fallback folder is built
// from it, and CreateDataSets comes last because it reads the version, the mapping path and the
// section.
TvizCTeDataSet::TvizCTeDataSet(const std::string& AMappingFile, const std::string& AConfigSection,
                               const std::string& aVersao)
    : TvizCTeDataSet() {
  TvizCTEUtils::StrToVersaoManual(aVersao);
  FVersao = aVersao;
  SetMappingFileName(AMappingFile);
  FConfigSection = AConfigSection;
  CreateDataSets();
}

// FSets is popped from the back, so the document set at index 0 is the last to be destroyed. The
// null tests cover an object whose datasets were never created.
TvizCTeDataSet::~TvizCTeDataSet() {
  // The mode sets go first: the document dataset's events point at them.
  if (TvizXSDDatasetCTe* p = ConjuntoPrincipal(); p && p->DsPrincipal()) {
    p->DsPrincipal()->AfterInsert = nullptr;
    p->DsPrincipal()->AfterScroll = nullptr;
  }
  while (!FSets.empty()) FSets.pop_back();
}

// An empty value keeps the current folder. Otherwise the path is expanded, given a trailing
// delimiter and created at once, so exceptions raised later can be handed a folder that is ready.
void TvizCTeDataSet::SetDiretorioLogErro(const std::string& aValue) {
  if (aValue.empty()) return;
  fDiretorioLogErro = vizPaths::IncludeTrailingDelimiter(TvizCTEUtils::ExpandPath(aValue));
  vizPaths::ForceDirectories(fDiretorioLogErro);
}

// The path is tried as given, then by file name in the version's schema folder: with FVersao
// "4.00", a missing "x/a.xml" is looked for as "Esquemas/4.00/a.xml". If neither exists the
// original value is kept without an error, so the failure shows up when the mapping is used.
void TvizCTeDataSet::SetMappingFileName(const std::string& aValue) {
  if (aValue.empty() || vizPaths::FileExists(aValue)) {
    FMappingFileName = aValue;
    return;
  }
  const std::string alternativo =
      TvizCTEUtils::ExpandPath("Esquemas/" + FVersao + "/") + vizXsd::ExtractFileName(aValue);
  FMappingFileName = vizPaths::FileExists(alternativo) ? alternativo : aValue;
}

std::string TvizCTeDataSet::MappingFileSimplificado() const {
  if (TvizCTEUtils::StrToVersaoManual(FVersao, fDiretorioLogErro) < vizCTeUtils::vm400)
    throw EvizCTeVersaoManualException::CreateFmt(
        "Versão do Manual informada: %s não é suportada na versão simplificada. \rUtilize: 4.00", {FVersao},
        fDiretorioLogErro);
  // The simplified mapping lives in the version folder's "SIMP" folder.
  const std::string pasta = vizXsd::ExtractFilePath(FMappingFileName);
  // For example, "p/a.xml" becomes "p/SIMP/a.xml".
  const std::string derivado = pasta + "SIMP/" + vizXsd::ExtractFileName(FMappingFileName);
  // Both the regular mapping and the derived one must exist; the message names the derived path.
  if (!vizPaths::FileExists(FMappingFileName) || !vizPaths::FileExists(derivado))
    throw EvizCTeFileNotFoundException::CreateFmt("Arquivo Mapping \"%s\" não foi encontrado.", {derivado},
                                                  fDiretorioLogErro);
  return derivado;
}

// The simplified path is worked out on each call, so FMappingFileName keeps the regular path
// whatever the flag says.
std::string TvizCTeDataSet::GetMappingFileName() const {
  return FCteSimplificado ? MappingFileSimplificado() : FMappingFileName;
}

void TvizCTeDataSet::SetCteSimplificado(bool aValue) {
  // The flag is stored before the comparison because GetMappingFileName reads it. A rebuild
  // discards the records held, so it is done only when the existing sets came from another
  // mapping.
  FCteSimplificado = aValue;
  if (aValue && ConjuntoPrincipal() && ConjuntoPrincipal()->MappingFileName() != GetMappingFileName())
    CreateDataSets();
}

void TvizCTeDataSet::ChecarListaDatasets() const {
  if (!ConjuntoPrincipal())
    throw EvizCTeDataSetError("Lista de datasets não criada. Utilize o método CreateDataSets.", fDiretorioLogErro);
}

// Each name serves three ways: as the set's name in FSets, as the prefix in "set.dataset" part
// names, and upper-cased in its "MODAL_" configuration section.
std::vector<std::string> TvizCTeDataSet::NomesModais() const {
  if (FCteSimplificado) return {"rodo", "aereo", "aquav"};
  return {"rodo", "aereo", "aquav", "ferrov", "duto", "multimodal"};
}

// Rebuilds everything from nothing: records, commands, synonyms and the field index are dropped
// and the state returns to browse. Dataset or field pointers obtained earlier must not be used
// afterwards.
void TvizCTeDataSet::CreateDataSets() {
  // The handlers capture this object and walk FSets, so they are detached before the sets are
  // cleared.
  if (TvizXSDDatasetCTe* p = ConjuntoPrincipal(); p && p->DsPrincipal()) {
    p->DsPrincipal()->AfterInsert = nullptr;
    p->DsPrincipal()->AfterScroll = nullptr;
  }
  FSets.clear();
  FComandosTx2.clear();
  FSinonimos.clear();
  FCampos.clear();
  FState = cteBrowse;
  const std::string mapeamento = GetMappingFileName();

  auto principal = std::make_unique<TvizXSDDatasetCTe>();
  principal->SetConfigSection(FConfigSection);
  principal->SetMappingFileName(mapeamento);
  principal->CreateXSDDataset();
  // The raw pointer stays valid after the move below, since moving a unique_ptr does not relocate
  // the object it owns.
  TvizXSDDatasetCTe* p = principal.get();
  // The empty name marks the document set, and Limpar tests for it. It must be the first entry,
  // because the loops over modes start at index 1.
  FSets.push_back({"", std::move(principal)});

  // Gives each dataset of a set its two part commands: a dataset "rodo" gets "IncluirParte=rodo"
  // with operation 10 (open) and "SalvarParte=rodo" with operation 20 (save), the codes
  // ExecutarComando acts on.
  auto comandosDoConjunto = [this](TvizXSDDatasetCTe& s) {
    const std::string xsdDs = s.DsPrincipal() ? s.DsPrincipal()->Name() : std::string();
    for (int i = 0; i < s.DataSetList().Count(); ++i) {
      const std::string nome = s.DataSetList().GetItems(i)->Name();
      FComandosTx2.push_back({"IncluirParte=" + nome, xsdDs, nome, 10});
      FComandosTx2.push_back({"SalvarParte=" + nome, xsdDs, nome, 20});
    }
  };
  TVizXSDClientDataSetCTe* doc = DatasetCTe();
  FComandosTx2.push_back({"INCLUIR", p->DsPrincipal()->Name(), doc->Name(), 10});
  FComandosTx2.push_back({"SALVAR", p->DsPrincipal()->Name(), doc->Name(), 20});
  comandosDoConjunto(*p);
  doc->AfterInsert = [this](data::TDataSet&) { AposIncluirCTe(); };

  for (const std::string& modal : NomesModais()) {
    auto s = std::make_unique<TvizXSDDatasetCTe>();
    s->SetConfigSection("MODAL_" + rtl::UpperCase(modal));
    s->SetMappingFileName(mapeamento);
    const std::string handle = NomeCampoHandle();
    // Adds the handle field to the mode's own dataset before it is created. AposIncluirCTe,
    // AposRolarCTe and LoadFromXML all need that field to link a mode record to its document. The
    // name is captured by value because the callback lives on in the set after this iteration
    // ends.
    s->OnBeforeCreateNewDataSet = [handle](vizXsd::TvizXsdClientDataSet& ds) {
      for (const char* m : {"rodo", "aereo", "aquav", "ferrov", "duto", "multimodal"})
        if (rtl::SameText(ds.Name(), m)) {
          auto f = std::make_unique<TVizHandleField>();
          f->SetFieldName(handle);
          f->SetName(handle);
          f->XPath().Add(ds.Name());
          ds.AddField(std::move(f));
          return;
        }
    };
    s->CreateXSDDataset();
    comandosDoConjunto(*s);
    FSets.push_back({modal, std::move(s)});
  }
  doc->AfterScroll = [this](data::TDataSet&) { AposRolarCTe(); };

  // The mapping's own commands: "<dataset path>.<insert|post>=WORD" or "<set>.<dataset>.<op>=WORD".
  rtl::TStringList secao;
  // Two key shapes are read. "a/cte.insert=W" splits into "a/cte" and "insert", keeps the last
  // path segment "cte", and registers word "w" with operation 10. "rodo.x.post=W" registers
  // dataset "rodo.x" with operation 20, which Parte later resolves inside the rodo set.
  p->Mapping().ReadSectionValues("comandos", secao);
  for (std::size_t i = 0; i < secao.Count(); ++i) {
    // Lower-casing the whole line lets the operation be compared exactly; command words and
    // dataset names are matched without regard to case later on.
    const std::string linha = rtl::LowerCase(secao[i]);
    const auto igual = linha.find('=');
    if (igual == std::string::npos) continue;
    const std::string chave = rtl::Trim(linha.substr(0, igual)), palavra = rtl::Trim(linha.substr(igual + 1));
    std::vector<std::string> partes;
    for (std::size_t ini = 0;;) {
      const auto ponto = chave.find('.', ini);
      partes.push_back(chave.substr(ini, ponto == std::string::npos ? std::string::npos : ponto - ini));
      if (ponto == std::string::npos) break;
      ini = ponto + 1;
    }
    // Keys with another number of parts are passed over silently, while an unknown operation in a
    // well-shaped key stops the build with an error.
    if (partes.size() != 2 && partes.size() != 3) continue;
    const std::string& op = partes.back();
    int operacao = op == "insert" ? 10 : op == "post" ? 20 : 0;
    if (operacao == 0)
      throw EvizCTeDataSetError::CreateFmt(
          "Erro na inicialização dos datasets. Configuração inválida de comando no mapeamento: \"%s\" (operação "
          "\"%s\" inválida)",
          {linha, op}, fDiretorioLogErro);
    if (partes.size() == 2) {
      const auto barra = partes[0].rfind('/');
      const std::string nome = barra == std::string::npos ? partes[0] : partes[0].substr(barra + 1);
      // Each dataset already has its part commands in the table, so this search both proves that
      // the name exists and supplies its XsdDsName. A name that no set contains is skipped.
      auto it = std::find_if(FComandosTx2.begin(), FComandosTx2.end(),
                             [&](const TvizComandoTx2& c) { return rtl::SameText(c.DatasetName, nome); });
      if (it == FComandosTx2.end()) continue;
      // The new entry is built from the iterator before push_back can reallocate the vector and
      // invalidate it.
      FComandosTx2.push_back({palavra, it->XsdDsName, nome, operacao});
    } else {
      FComandosTx2.push_back({palavra, partes[0], partes[0] + "." + partes[1], operacao});
    }
  }
  // Every field by name, the first one in search order winning.
  for (const Conjunto& c : FSets)
    for (int i = 0; i < c.Set->DataSetList().Count(); ++i) {
      TVizXSDClientDataSetCTe* ds = c.Set->DataSetList().GetItems(i);
      // emplace leaves an existing key alone, so a document field hides a mode field of the same
      // name. The pointers stored belong to the sets in FSets and last only until the next
      // CreateDataSets, which clears both.
      for (int f = 0; f < ds->FieldCount(); ++f) FCampos.emplace(Minusculo(ds->Fields(f)->FieldName()), std::pair{ds, ds->Fields(f)});
    }
  rtl::TStringList sinonimos;
  p->Mapping().ReadSectionValues("sinonimos", sinonimos);
  // A repeated alias replaces the earlier one. Targets are looked up directly in FCampos, so an
  // alias of another alias is not followed.
  for (std::size_t i = 0; i < sinonimos.Count(); ++i)
    FSinonimos[rtl::LowerCase(rtl::Trim(sinonimos.Names(i)))] = rtl::Trim(sinonimos.ValueFromIndex(i));
}

TVizXSDClientDataSetCTe* TvizCTeDataSet::DatasetCTe() const {
  ChecarListaDatasets();
  TvizXSDDatasetCTe* p = ConjuntoPrincipal();
  TVizXSDClientDataSetCTe* ds = p->DsPrincipal();
  // When the mapping's top dataset is the batch wrapper, the documents are one level down, under a
  // name that depends on the layout. Otherwise the top dataset is the document itself.
  if (ds && ds->Name() == "enviCTe") ds = p->GetDataSetByName(FCteSimplificado ? "CTeSimp" : "CTe");
  if (!ds) throw EvizCTeDataSetError("Não foi possível encontrar o dataset CTe", fDiretorioLogErro);
  return ds;
}

TvizXSDDatasetCTe* TvizCTeDataSet::ObterConjuntoModal(const std::string& aNome) const {
  ChecarListaDatasets();
  if (aNome == "enviCTe") return ConjuntoPrincipal();
  // Starting at 1 keeps the document set, whose name is empty, out of the search.
  for (std::size_t i = 1; i < FSets.size(); ++i)
    if (rtl::SameText(FSets[i].Nome, aNome)) return FSets[i].Set.get();
  throw EvizCTeDataSetError::CreateFmt(
      "Erro na carga do arquivo TX2: \"%s\" não é um conjunto de datasets válido.", {aNome}, fDiretorioLogErro);
}

// ---- record verbs --------------------------------------------------------------------------------

void TvizCTeDataSet::Incluir() {
  ChecarListaDatasets();
  if (FState != cteBrowse)
    throw EvizCTeException("Inclusão não permitida. O Dataset está aberto, salve-o antes de continuar.",
                           fDiretorioLogErro);
  // The state changes only after the record has opened, so a failure leaves the object in browse
  // and Incluir can be tried again.
  IncluirParte(DatasetCTe()->Name());
  FState = cteAppend;
}

// Only the state changes here; Campo puts a dataset into edit when one of its fields is first
// asked for.
void TvizCTeDataSet::Editar() {
  ChecarListaDatasets();
  if (FState != cteBrowse)
    throw EvizCTeException("Edição não permitida. O Dataset está aberto, salve-o antes de continuar.",
                           fDiretorioLogErro);
  FState = cteEdit;
}

void TvizCTeDataSet::Salvar() {
  ChecarListaDatasets();
  // If saving throws, FState stays as it was, so the document still counts as open and can be
  // corrected or cancelled.
  SalvarParte(DatasetCTe()->Name());
  FState = cteBrowse;
}

void TvizCTeDataSet::Cancelar() {
  ChecarListaDatasets();
  ConjuntoPrincipal()->DataSetList().CancelDataSetsInList();
  FState = cteBrowse;
}

void TvizCTeDataSet::IncluirParte(const std::string& ANomeParte) { Parte(ANomeParte)->Incluir(); }

void TvizCTeDataSet::EditarParte(const std::string& ANomeParte) {
  ChecarListaDatasets();
  if (FState == cteBrowse)
    throw EvizCTeException("Edição não permitida. Abra o dataset principal para edição antes de continuar.",
                           fDiretorioLogErro);
  Parte(ANomeParte)->Editar();
}

void TvizCTeDataSet::SalvarParte(const std::string& ANomeParte) { Parte(ANomeParte)->Salvar(); }

// A name with a dot goes straight to the named set. A plain name is searched set by set, documents
// first: a single match in a set is taken whether or not its parent is open, and several matches
// are told apart by an open parent.
TvizCTeXsdClientDatasetHandler* TvizCTeDataSet::Parte(const std::string& ANomeParte) {
  ChecarListaDatasets();
  if (const auto ponto = ANomeParte.find('.'); ponto != std::string::npos)
    return ObterConjuntoModal(ANomeParte.substr(0, ponto))->DataSetByName(ANomeParte.substr(ponto + 1));
  for (const Conjunto& c : FSets) {
    std::vector<TVizXSDClientDataSetCTe*> achados;
    for (int i = 0; i < c.Set->DataSetList().Count(); ++i)
      if (rtl::SameText(c.Set->DataSetList().GetItems(i)->Name(), ANomeParte))
        achados.push_back(c.Set->DataSetList().GetItems(i));
    if (achados.size() == 1) return c.Set->DataSetByName(ANomeParte);
    // The same group under several parents: the one whose parent record is open.
    for (auto it = achados.rbegin(); it != achados.rend(); ++it) {
      data::TDataSet* mestre = (*it)->Master();
      if (mestre && EmEdicao(*mestre)) return c.Set->DataSetByXPath((*it)->XPath());
    }
  }
  throw EvizCTeDataSetError::CreateFmt("Parte \"%s\" não foi encontrada", {ANomeParte}, fDiretorioLogErro);
}

// The name itself is tried before its synonym, without regard to case. When nothing is found, null
// is returned and aDataSet is left untouched, so callers must test the result before using the
// dataset.
data::TField* TvizCTeDataSet::AcharCampo(const std::string& ANome, TVizXSDClientDataSetCTe** aDataSet) const {
  ChecarListaDatasets();
  auto it = FCampos.find(Minusculo(ANome));
  if (it == FCampos.end()) {
    auto sin = FSinonimos.find(Minusculo(ANome));
    if (sin != FSinonimos.end()) it = FCampos.find(Minusculo(sin->second));
  }
  if (it == FCampos.end()) return nullptr;
  if (aDataSet) *aDataSet = it->second.first;
  return it->second.second;
}

void TvizCTeDataSet::ErroCampo(const std::string& ANome) const {
  throw EvizCTeDataSetError::CreateFmt(
      "Erro: Campo \"%s\" não encontrado no Dataset. Verifique se a versão do manual configurada está correta. "
      "(Versão configurada: %s)%s",
      {ANome, FVersao, FCteSimplificado ? " Cte Simplificado" : ""}, fDiretorioLogErro);
}

// Opens the field's dataset on demand: in browse, it is appended to or edited according to FState.
// With FState at cteBrowse the field is returned without opening anything. ErroCampo always
// throws, so ds is set by the time it is read.
data::TField* TvizCTeDataSet::Campo(const std::string& ANome) {
  TVizXSDClientDataSetCTe* ds = nullptr;
  data::TField* f = AcharCampo(ANome, &ds);
  if (!f) ErroCampo(ANome);
  if (ds->State() == data::dsBrowse) {
    if (FState == cteAppend) ds->Append();
    else if (FState == cteEdit) ds->Edit();
  }
  return f;
}

bool TvizCTeDataSet::CampoExiste(const std::string& ANome) const { return AcharCampo(ANome, nullptr) != nullptr; }

// ---- mode records --------------------------------------------------------------------------------

void TvizCTeDataSet::AposIncluirCTe() {
  data::TField* handle = DatasetCTe()->FieldByName("HANDLE");
  for (std::size_t i = 1; i < FSets.size(); ++i) {
    TVizXSDClientDataSetCTe* m = FSets[i].Set->DsPrincipal();
    // A mode record still open belongs to the previous document, so it is posted before the new
    // one is appended.
    if (EmEdicao(*m)) m->Post();
    m->Append();
    m->FieldByName(NomeCampoHandle())->SetAsInteger(handle->AsInteger());
  }
}

void TvizCTeDataSet::AposRolarCTe() {
  TVizXSDClientDataSetCTe* doc = DatasetCTe();
  if (doc->State() == data::dsInsert) return;  // the new record's modes were just appended
  const std::string handle = doc->FieldByName("HANDLE")->AsString();
  for (std::size_t i = 1; i < FSets.size(); ++i) {
    TVizXSDClientDataSetCTe* m = FSets[i].Set->DsPrincipal();
    // Post ends editing, so the earlier state is remembered and the record is reopened once the
    // new filter is in place.
    const bool editando = EmEdicao(*m);
    if (editando) m->Post();
    m->SetFiltered(false);
    m->SetFilter("");
    // With handle 3 the filter is the handle field's name followed by "=3". An empty handle leaves
    // the set unfiltered. GerarLote relies on this filter, since it serialises the mode sets once
    // for each document it scrolls to.
    if (!handle.empty()) {
      m->SetFilter(NomeCampoHandle() + "=" + handle);
      m->SetFiltered(true);
    }
    if (editando && !m->IsEmpty()) m->Edit();
  }
}

// ---- TX2 ----------------------------------------------------------------------------------------

void TvizCTeDataSet::LoadFromTX2(const std::string& ATX2FilePath) {
  ChecarListaDatasets();
  if (TvizCTEUtils::isTx2Simplificado(ATX2FilePath) != FCteSimplificado)
    SetCteSimplificado(TvizCTEUtils::isTx2Simplificado(ATX2FilePath));
  // The argument may be the TX2 text itself: if INCLUIRCTE appears in it, in any case, it is
  // loaded as content, otherwise it is treated as a path.
  if (ContemIgnorandoCaixa(ATX2FilePath, "INCLUIRCTE")) {
    LoadFromTX2Content(ATX2FilePath);
    return;
  }
  if (!vizPaths::FileExists(ATX2FilePath))
    throw EvizCTeFileNotFoundException::CreateFmt("Arquivo \"%s\" não foi encontrado.", {ATX2FilePath},
                                                  fDiretorioLogErro);
  LoadFromTX2Content(vizPaths::LoadFromFile(ATX2FilePath));
}

void TvizCTeDataSet::LoadFromTX2Content(const std::string& aTx2Content) {
  ChecarListaDatasets();
  TvizCTEUtils::StrToVersaoManual(FVersao, fDiretorioLogErro);
  CarregarTX2(aTx2Content);
}

void TvizCTeDataSet::ExecutarComando(const std::string& aTexto, int aLinha) {
  // The whole text is compared, including "=" and the part name. The first match wins, so the
  // built-in commands, registered earlier, take precedence over words from the mapping.
  auto it = std::find_if(FComandosTx2.begin(), FComandosTx2.end(),
                         [&](const TvizComandoTx2& c) { return rtl::SameText(c.Comando, aTexto); });
  if (it == FComandosTx2.end())
    throw EvizCTeDataSetError::CreateFmt("Comando inválido: \"%s\"\rLinha %d", {aTexto, aLinha}, fDiretorioLogErro);
  if (it->Operacao == 10) Parte(it->DatasetName)->Incluir();
  else if (it->Operacao == 20) Parte(it->DatasetName)->Salvar();
  else
    throw EvizCTeDataSetError::CreateFmt("Erro na carga do arquivo TX2: operação desconhecida (%d)", {it->Operacao},
                                         fDiretorioLogErro);
}

// Lines take effect as they are read. An error stops the load but does not undo the records and
// values set by earlier lines.
void TvizCTeDataSet::CarregarTX2(const std::string& aTexto) {
  const std::vector<std::string> linhas = Linhas(aTexto);
  std::size_t i = 0;
  // Header lines ("Formato=tx2", ...) up to the first command or empty line.
  while (i < linhas.size() && !rtl::Trim(linhas[i]).empty() && !EhComando(rtl::Trim(linhas[i]))) ++i;
  // Reached when the text is nothing but header lines. Empty text passes, because its single blank
  // line stops the scan at index 0, and it loads nothing.
  if (i == linhas.size())
    throw EvizCTeDataSetError(
        "Erro na carga do arquivo TX2: o conteúdo não tem nenhum comando nem linha vazia antes dos campos.",
        fDiretorioLogErro);
  for (; i < linhas.size(); ++i) {
    const std::string linha = rtl::Trim(linhas[i]);
    const int numero = static_cast<int>(i) + 1;
    if (linha.empty()) continue;
    if (EhComando(linha)) {
      std::string texto = linha;
      // Part commands are registered without blanks, so "SalvarParte = rodo" is rewritten as
      // "SalvarParte=rodo" before the lookup.
      if (const auto p = linha.find('='); p != std::string::npos)
        texto = rtl::Trim(linha.substr(0, p)) + "=" + rtl::Trim(linha.substr(p + 1));
      ExecutarComando(texto, numero);
      continue;
    }
    // EhComando was false, so an "=" is certain to be found. The split is at the first one:
    // "a=b=c" gives name "a" and value "b=c".
    const auto p = linha.find('=');
    const std::string nome = rtl::Trim(linha.substr(0, p)), valor = rtl::Trim(linha.substr(p + 1));
    TVizXSDClientDataSetCTe* ds = nullptr;
    data::TField* f = AcharCampo(nome, &ds);
    const std::string msg = rtl::Format(
        "Erro: Campo \"%s\" não encontrado no Dataset. Verifique se a versão do manual configurada está correta. "
        "(Versão configurada: %s)%s",
        {nome, FVersao, FCteSimplificado ? " Cte Simplificado" : ""});
    if (!f) throw EvizCTeDataSetNaoEncontradoException(msg, fDiretorioLogErro);
    // The checks below throw inside the try on purpose: the handler adds the field name and the
    // line number to whatever reason they give.
    try {
      if (!EmEdicao(*ds))
        throw std::runtime_error("o grupo \"" + ds->Name() + "\" não está aberto (falta o comando de inclusão)");
      // Broken UTF-8 or a control character is refused where it is read, not carried into the
      // document, whose writing would fail on it.
      if (const std::size_t d = vizTexto::PrimeiroDefeito(valor); d != std::string::npos)
        throw std::runtime_error(vizTexto::DescreverDefeito(valor, d));
      f->SetAsString(valor);
    } catch (const std::exception& e) {
      // The field exists: say why the value was refused and where.
      throw EvizCTeDataSetNaoEncontradoException(
          rtl::Format("Erro: valor do campo \"%s\" recusado na linha %d: %s", {nome, numero, e.what()}),
          fDiretorioLogErro);
    }
  }
}

// ---- writing ------------------------------------------------------------------------------------

std::string TvizCTeDataSet::LoteCTe() {
  ChecarListaDatasets();
  TVizXSDClientDataSetCTe* doc = DatasetCTe();
  // The flag decides first. Without it, tpCTe_18 of the current record does, with 5 and 6 meaning
  // simplified; a missing field or an empty dataset counts as regular.
  const bool simp = FCteSimplificado || [&] {
    data::TField* tp = doc->FindField("tpCTe_18");
    const std::string v = tp && !doc->IsEmpty() ? rtl::Trim(tp->AsString()) : "";
    return v == "5" || v == "6";
  }();
  if (simp && !FCteSimplificado) SetCteSimplificado(true);
  return GerarLote(simp);
}

std::string TvizCTeDataSet::GerarLote(bool aSimplificado) {
  const std::string log = fDiretorioLogErro;
  if (aSimplificado && TvizCTEUtils::StrToVersaoManual(FVersao, log) < vizCTeUtils::vm400)
    throw EvizCTeVersaoManualException::CreateFmt(
        "Versão do Manual informada: %s não é suportada na versão simplificada. \rUtilize: 4.00", {FVersao}, log);
  // Open records are posted first, so values still being edited are part of the XML and the loops
  // below can scroll freely.
  for (const Conjunto& c : FSets) c.Set->DataSetList().PostDataSetsInList();
  TVizXSDClientDataSetCTe* doc = DatasetCTe();
  // Reads the current record. An unknown field or an empty dataset gives "", so the same checks
  // run on layouts that lack some of these fields.
  auto valor = [&](const char* nome) {
    TVizXSDClientDataSetCTe* ds = nullptr;
    data::TField* f = AcharCampo(nome, &ds);
    return f && !ds->IsEmpty() ? rtl::Trim(f->AsString()) : std::string();
  };
  // Writes a placeholder so that the empty field is still serialised; semVazio later turns it into
  // an empty element. The placeholder stays in the record, and a later run replaces it in the text
  // in the same way.
  auto marcar = [&](const char* nome) {
    TVizXSDClientDataSetCTe* ds = nullptr;
    data::TField* f = AcharCampo(nome, &ds);
    if (!f || ds->IsEmpty()) return;
    ds->Edit();
    f->SetAsString("VAZIO");
    ds->Post();
  };

  // 1. Access keys; 2. the registrations the layout wants present even when empty.
  for (doc->First(); !doc->Eof(); doc->Next()) {
    const std::string id = valor("Id_3"), dv = valor("cDV_16");
    // A full Id is "CTe" plus 44 digits, 47 characters. A shorter Id, or one without cDV_16, is
    // replaced by a calculated key.
    if (id.size() > 46 && !dv.empty()) {
      // A key given by the caller is kept, but never with a wrong check digit.
      const std::string chave = id.substr(id.size() - 44);
      // Three things must agree: the length and prefix, the last character with cDV_16, and the
      // digit calculated over the first 43 with the 44th.
      bool certo = id.size() == 47 && id.rfind("CTe", 0) == 0 && chave.back() == dv.back();
      try {
        certo = certo && TvizCTEUtils::DigVerificador(chave.substr(0, 43), 9, false) == chave.substr(43);
      } catch (const std::exception&) {
        // A key whose digit cannot be calculated is reported as a wrong key, with the same
        // message.
        certo = false;
      }
      if (!certo)
        throw EvizCTeDataSetError::CreateFmt(
            "Chave de acesso inválida no campo Id_3: \"%s\" (cDV_16: \"%s\"): o dígito verificador não confere.",
            {id, dv}, log);
    } else {
      // Only the first ten characters of dhEmi_13, the date without its time, go into the key.
      const std::string chave = TvizCTEUtils::CalculaChave(valor("cUF_5"), valor("dhEmi_13").substr(0, 10), valor("CNPJ_95"),
                                                           valor("mod_10"), valor("serie_11"), valor("nCT_12"),
                                                           valor("tpEmis_15"), valor("cCT_6"), log);
      doc->Edit();
      Campo("Id_3")->SetAsString("CTe" + chave);
      // Index 43 is the 44th and last digit, the check digit, so Id_3 and cDV_16 cannot disagree.
      Campo("cDV_16")->SetAsString(chave.substr(43));
      doc->Post();
    }
    auto vazio = [&](const char* ie) { return valor(ie).empty(); };
    auto algum = [&](const char* a, const char* b) { return !valor(a).empty() || (b && !valor(b).empty()); };
    // The two-part test for IE_114 amounts to this: TpServ_26 is "3", or indIEToma_1406 is not
    // "9". The simplified layout skips this whole group and gets only the two checks that follow
    // it.
    if (!aSimplificado) {
      // The sender's registration only when there is a sender.
      if (vazio("IE_114") && algum("CNPJ_112", "CPF_113") &&
          ((valor("TpServ_26") != "3" && valor("indIEToma_1406") != "9") || valor("TpServ_26") == "3"))
        marcar("IE_114");
      if (vazio("IE_167") && algum("CNPJ_165", "CPF_166") && valor("indIEToma_1406") != "9") marcar("IE_167");
      if (vazio("IE_184") && algum("CNPJ_182", "CPF_183")) marcar("IE_184");
      if (vazio("IE_286") && algum("CNPJ_284", "CPF_285") && !valor("UF_287").empty()) marcar("IE_286");
      if (vazio("IE_390") && algum("CNPJ_388", nullptr)) marcar("IE_390");
    }
    if (vazio("IE_96") && algum("CNPJ_95", nullptr)) marcar("IE_96");
    if (vazio("IE_318") && algum("CNPJ_316", nullptr)) marcar("IE_318");
  }

  // 3. The document without its mode, then each CT-e's mode spliced into its infModal.
  auto semVazio = [](std::string s) { return rtl::StringReplace(s, "<IE>VAZIO</IE>", "<IE></IE>", rtl::rfReplaceAll); };
  xml::Document xmlDoc = xml::Document::Parse(semVazio(ConjuntoPrincipal()->AsXML()));
  xmlDoc.AddSelectionNamespace("c", kNsCTe);
  const std::string raiz = aSimplificado ? "CTeSimp" : "CTe";
  vizXmlUtils::TvizCTeXmlUtils utils;
  std::vector<std::string> modais;
  int n = 0;
  for (doc->First(); !doc->Eof(); doc->Next()) {
    // Counted from 1 to match XPath positions: the nth record is paired with the nth document
    // element.
    ++n;
    std::string preenchido;
    int quantos = 0;
    for (std::size_t i = 1; i < FSets.size(); ++i) {
      // AsXML covers the current document's mode, since scrolling has just filtered the set by
      // handle.
      std::string t = FSets[i].Set->AsXML();
      if (FSets[i].Nome == "rodo" || FSets[i].Nome == "ferrov") t = semVazio(t);
      if (FSets[i].Nome == "aereo")
        t = rtl::StringReplace(t, "<xDime>VAZIO</xDime>", "<xDime></xDime>", rtl::rfReplaceAll);
      if (!ModalPreenchido(t)) continue;
      ++quantos;
      preenchido = utils.CompressXML(t);
    }
    if (quantos > 1) throw EvizCTeDataSetError("Favor preencher com dados somente um modal", log);
    // Pushed even when no mode is filled, so that modais[i - 1] stays lined up with document i;
    // the marker is then replaced by nothing.
    modais.push_back(preenchido);
    xml::Node infModal = xmlDoc.SelectSingleNode(
        rtl::Format("//*[local-name()=\"%s\"][%d]//*[local-name()=\"infModal\"]", {raiz, n}));
    // A marker stands in for the mode because XML set as text would be escaped. The closing
    // asterisks keep marker 1 from matching inside marker 10.
    if (infModal) infModal.SetText(rtl::Format("***XMLMODAL_%d***", {n}));
  }
  // 5. Id before versao in infCte.
  for (xml::Node inf : xmlDoc.SelectNodes("//*[local-name()=\"infCte\"][@Id and @versao]")) {
    const std::string versao = inf.Attribute("versao");
    // An attribute set again after removal goes to the end, which places versao after Id.
    inf.RemoveAttribute("versao");
    inf.SetAttribute("versao", versao);
  }
  std::string texto = utils.CompressXML(xmlDoc.ToString(false));
  for (int i = 1; i <= n; ++i) {
    const std::string marca = rtl::Format("***XMLMODAL_%d***", {i});
    if (const auto p = texto.find(marca); p != std::string::npos)
      texto.replace(p, marca.size(), modais[static_cast<std::size_t>(i - 1)]);
  }
  // An empty registration is written with both tags, as the services expect it.
  texto = rtl::StringReplace(texto, "<IE/>", "<IE></IE>", rtl::rfReplaceAll);
  texto = rtl::StringReplace(texto, "<xDime/>", "<xDime></xDime>", rtl::rfReplaceAll);
  // 6. The mode element inherits the document's namespace.
  for (const char* m : {"rodo", "aereo", "aquav", "ferrov", "duto", "multimodal"}) {
    // Matches only a mode element whose single attribute is this namespace; a start tag with more
    // attributes is left as it is.
    texto = rtl::StringReplace(texto, std::string("<") + m + " xmlns=\"" + kNsCTe + "\">", std::string("<") + m + ">",
                               rtl::rfReplaceAll);
  }
  return texto;
}

// ---- XML ----------------------------------------------------------------------------------------

void TvizCTeDataSet::LoadFromXML(const std::string& aXML) {
  const bool ehArquivo = vizPaths::FileExists(aXML);
  const std::string texto = ehArquivo ? vizPaths::LoadFromFile(aXML) : aXML;
  const bool simp = TvizCTEUtils::isXMlSimplificado(texto);
  // Rebuilds when the layout differs, when no sets exist or when records are already held, so a
  // load replaces the old documents instead of adding to them. The null test must precede
  // DatasetCTe(), which throws without datasets.
  if (simp != FCteSimplificado || !ConjuntoPrincipal() || !DatasetCTe()->IsEmpty()) {
    FCteSimplificado = simp;
    CreateDataSets();
  }
  TvizCTEUtils::StrToVersaoManual(FVersao, fDiretorioLogErro);
  ConjuntoPrincipal()->LoadFromXMLContent(texto);
  const xml::Document d = xml::Document::Parse(texto);
  TVizXSDClientDataSetCTe* doc = DatasetCTe();
  const std::string raiz = simp ? "CTeSimp" : "CTe";
  std::string alternativas;
  // Builds a test such as local-name()="rodo" or local-name()="aereo", so that only a mode known
  // to the current layout is picked from infModal.
  for (const std::string& m : NomesModais())
    alternativas += (alternativas.empty() ? "" : " or ") + std::string("local-name()=\"") + m + "\"";
  int n = 0;
  for (doc->First(); !doc->Eof(); doc->Next()) {
    ++n;
    const xml::Node no = d.SelectSingleNode(rtl::Format(
        "//*[ local-name()=\"%s\"][%d]//*[local-name()=\"infModal\"]/*[%s]", {raiz, n, alternativas}));
    if (!no) continue;
    TvizXSDDatasetCTe* s = ObterConjuntoModal(no.Name());
    TVizXSDClientDataSetCTe* m = s->DsPrincipal();
    while (!m->IsEmpty()) m->Delete();
    // The deletion above ran with the document's filter on, so other documents' modes were spared.
    // The filter now goes off because the loaded record has no matching handle yet and would be
    // hidden from Last(). It comes back on once the handle is posted.
    m->SetFiltered(false);
    s->LoadFromXMLContent(no.Markup());
    m->Last();
    m->Edit();
    m->FieldByName(NomeCampoHandle())->SetAsInteger(doc->FieldByName("HANDLE")->AsInteger());
    m->Post();
    m->SetFiltered(true);
  }
  // Leaves each dataset at its first record; moving the document also filters the modes to that
  // document.
  for (int i = 0; i < ConjuntoPrincipal()->DataSetList().Count(); ++i)
    ConjuntoPrincipal()->DataSetList().GetItems(i)->First();
}

// ---- navigation ---------------------------------------------------------------------------------

void TvizCTeDataSet::First() { DatasetCTe()->First(); }
// Moving the document fires AposRolarCTe, so the mode sets follow and need no navigation of their
// own.
void TvizCTeDataSet::Last() { DatasetCTe()->Last(); }
void TvizCTeDataSet::Next() { DatasetCTe()->Next(); }
void TvizCTeDataSet::Prior() { DatasetCTe()->Prior(); }
bool TvizCTeDataSet::Eof() const { return DatasetCTe()->Eof(); }
int TvizCTeDataSet::Count() const { return DatasetCTe()->RecordCount(); }

void TvizCTeDataSet::EmptyDataSets() {
  ChecarListaDatasets();
  for (const Conjunto& c : FSets) c.Set->DataSetList().CleanDataSetsInList();
}

// Open records are cancelled and the mode filters removed before emptying; with a filter still on,
// only the current document's modes would be in view. The datasets themselves stay, so the object
// can be filled again without CreateDataSets.
void TvizCTeDataSet::Limpar() {
  ChecarListaDatasets();
  for (const Conjunto& c : FSets) {
    c.Set->DataSetList().CancelDataSetsInList();
    TVizXSDClientDataSetCTe* m = c.Set->DsPrincipal();
    if (!c.Nome.empty() && m) {
      m->SetFiltered(false);
      m->SetFilter("");
    }
  }
  EmptyDataSets();
  FState = cteBrowse;
}

}  // namespace vizCTe
