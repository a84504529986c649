/*
 * Keeps named in-memory tables for a report and fills them by table and field name, with text
 * helpers that find, replace, cut and convert what goes into them. Criar makes the tables, Ligar
 * joins a detail to its master, and a row is then written by Novo, some Set calls and Gravar.
 * Every Set and Get goes through Campo and Buscar, which share two caches: the last table used and
 * the fields already found in each table. PreencherVolumesCabecalho and PreencherReferencias write
 * through the same interface, so the tables they name must exist beforehand.
 */
#include "fiscalkit/print_data/TabelasImpressao.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/data/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizPrintData {

// Drops each "." and turns "," into ".", so "1.234,50" is read as 1234.50. The whole text must be
// consumed: "12 kg" gives 0, not 12, and so does an empty text.
double NumeroBR(const std::string& aTexto) {
  std::string v;
  for (char c : rtl::Trim(aTexto))
    if (c != '.') v += c == ',' ? '.' : c;
  double n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && p == v.data() + v.size() ? n : 0;
}

std::string TextoCurto(double n) {
  char buf[64];
  // Without a precision to_chars writes the fewest digits that read back as the same number, so
  // 2.5 ends as "2,5" and 3 as "3".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, n);
  std::string s(buf, ec == std::errc() ? p : buf);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

// Moves the cursor of "vol" and leaves it there. The table must exist, since DataSet gives null
// for an unknown name.
void PreencherVolumesCabecalho(TabelasImpressao& aTabelas, bool aImprimirVolume) {
  const char* campos[] = {"VolQuantidade", "VolEspecie", "VolMarca", "VolNumeracao", "VolPesoBruto", "VolPesoLiquido"};
  auto* vol = aTabelas.DataSet("vol");
  const int quantos = vol->RecordCount();
  if (aImprimirVolume && quantos >= 2) {
    for (const char* c : {"VolEspecie", "VolMarca", "VolNumeracao"}) aTabelas.Set("Dados", c, "VER INF. COMP.");
    double qtd = 0, bruto = 0, liquido = 0;
    for (vol->First(); !vol->Eof(); vol->Next()) {
      // The quantity as written in the note ("." as decimal separator), the weights as printed.
      std::string q = aTabelas.Get("vol", "VolQuantidade");
      // NumeroBR drops "." as a thousands separator, so without this a quantity of "1.5" would be
      // summed as 15.
      std::replace(q.begin(), q.end(), '.', ',');
      qtd += NumeroBR(q);
      bruto += NumeroBR(aTabelas.Get("vol", "VolPesoBruto"));
      liquido += NumeroBR(aTabelas.Get("vol", "VolPesoLiquido"));
    }
    aTabelas.Set("Dados", "VolQuantidade", TextoCurto(qtd));
    auto peso = [](double p) { return rtl::FormatFloat("0.000", p, rtl::TFormatSettings::Brazilian()); };
    // A total of zero leaves the weight field as it was instead of printing "0,000".
    if (bruto > 0) aTabelas.Set("Dados", "VolPesoBruto", peso(bruto));
    if (liquido > 0) aTabelas.Set("Dados", "VolPesoLiquido", peso(liquido));
    return;
  }
  if (quantos == 0) return;
  // With aImprimirVolume there is exactly one row here, as two or more have returned above;
  // without it the last row is taken, however many there are.
  if (aImprimirVolume) vol->First();
  else vol->Last();
  for (const char* c : campos) aTabelas.Set("Dados", c, aTabelas.Get("vol", c));
}

namespace {
// Changes A-Z alone and ignores the locale, so the bytes of accented UTF-8 letters pass through as
// they are.
char Minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool Letra(char c) { return Minuscula(c) >= 'a' && Minuscula(c) <= 'z'; }

// The place of the pattern's character a search looks for first: one of a single case (one memchr
// instead of two), and of those the first that markup is not full of; else the first character.
size_t Ancora(const std::string& aPadrao) {
  // For "VER INF. COMP." the space at 3 is noted as a fallback, but the first "." at 7 is
  // returned, being rarer in markup. A pattern of letters alone keeps 0.
  size_t ancora = 0;
  bool semCaixa = false;
  for (size_t i = 0; i < aPadrao.size(); ++i) {
    const char c = aPadrao[i];
    if (Letra(c)) continue;
    if (!std::strchr("<>/\"= \t\r\n", c)) return i;
    if (!semCaixa) ancora = i;
    semCaixa = true;
  }
  return ancora;
}
}  // namespace

size_t BuscarSemCaixa(const std::string& aTexto, const std::string& aPadrao, size_t aInicio) {
  // An empty pattern matches where the search starts, even right at the end of the text.
  if (aPadrao.empty()) return aInicio <= aTexto.size() ? aInicio : std::string::npos;
  const size_t n = aPadrao.size();
  // The start is compared with the size first, because the unsigned subtraction would wrap around
  // for a start beyond the end.
  if (aInicio >= aTexto.size() || aTexto.size() - aInicio < n) return std::string::npos;
  const char* const ini = aTexto.data();
  // Each place where the anchor character stands, in either case, is compared from where the
  // pattern would start there: in the order of those places, which is the order of the starts.
  const size_t k = Ancora(aPadrao);
  const char* const ultimo = ini + (aTexto.size() - n) + k;  // the anchor of the last place a match can start
  const char minuscula = Minuscula(aPadrao[k]);
  const char maiuscula = Letra(minuscula) ? static_cast<char>(minuscula - 'a' + 'A') : minuscula;
  // The next place of c from de up to and including ultimo. The guard is needed because a negative
  // distance would become a huge length for memchr. With a text of 10 bytes, a pattern of 4 and k
  // = 1, ultimo is at 7, so the last start tried is 6.
  auto proximo = [&](const char* de, char c) -> const char* {
    if (de > ultimo) return nullptr;
    return static_cast<const char*>(std::memchr(de, c, static_cast<size_t>(ultimo - de) + 1));
  };
  const char* a = proximo(ini + aInicio + k, minuscula);
  const char* b = maiuscula == minuscula ? nullptr : proximo(ini + aInicio + k, maiuscula);
  while (a || b) {
    // The nearer of the two candidates goes first, which makes the match returned the leftmost one
    // whatever its case.
    const char* q = !b || (a && a < b) ? a : b;
    // Stays inside the text: q is at least aInicio + k from the beginning, and no later than
    // ultimo, so n bytes can be read from p.
    const char* p = q - k;
    size_t i = 0;
    while (i < n && Minuscula(p[i]) == Minuscula(aPadrao[i])) ++i;
    if (i == n) return static_cast<size_t>(p - ini);
    // Only the candidate just tried moves on; the other is still ahead and stays valid, so neither
    // scan goes over the same text twice.
    if (q == a) a = proximo(q + 1, minuscula);
    else b = proximo(q + 1, maiuscula);
  }
  return std::string::npos;
}

std::string TrocarSemCaixa(const std::string& aTexto, const std::string& de, const std::string& para) {
  // An empty pattern would match at every start without moving de_ forward, and the loop below
  // would not end.
  if (de.empty()) return aTexto;
  size_t p = BuscarSemCaixa(aTexto, de);
  if (p == std::string::npos) return aTexto;
  std::string r;
  r.reserve(aTexto.size());
  size_t de_ = 0;
  // The search runs over aTexto, not over the result, so para may itself contain de: replacing "a"
  // by "aa" in "xAx" gives "xaax" and stops. de_ marks the first byte not yet copied.
  for (; p != std::string::npos; p = BuscarSemCaixa(aTexto, de, de_)) {
    r.append(aTexto, de_, p - de_);
    r += para;
    de_ = p + de.size();
  }
  r.append(aTexto, de_, std::string::npos);
  return r;
}

// Names are compared with their case, and the content runs to the first closing tag of that name.
// A longer name that merely begins with aTag is passed over and the search goes on one byte
// further; a start tag that is cut off or never closed ends it with an empty result.
std::string ConteudoElemento(const std::string& aTag, const std::string& aXml) {
  const std::string abre = "<" + aTag;
  for (size_t p = aXml.find(abre); p != std::string::npos; p = aXml.find(abre, p + 1)) {
    const size_t depois = p + abre.size();
    if (depois >= aXml.size()) break;
    const char c = aXml[depois];
    // "<infProtX" is another element; only '>' or a space after the name starts this one.
    if (c != '>' && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/') continue;
    const size_t fimAbre = aXml.find('>', depois);
    if (fimAbre == std::string::npos) break;
    if (aXml[fimAbre - 1] == '/') return {};
    const size_t fecha = aXml.find("</" + aTag + ">", fimAbre);
    if (fecha == std::string::npos) break;
    return aXml.substr(fimAbre + 1, fecha - fimAbre - 1);
  }
  return {};
}

// Checks the length and the separators by position, not the digits. Whatever follows the seconds,
// such as a fraction or the zone offset, is dropped without shifting the time.
std::string DataHoraImpressa(const std::string& aDataHora) {
  const std::string& dh = aDataHora;
  if (dh.size() < 19 || dh[4] != '-' || dh[7] != '-' || dh[10] != 'T' || dh[13] != ':' || dh[16] != ':') return dh;
  return dh.substr(8, 2) + "/" + dh.substr(5, 2) + "/" + dh.substr(0, 4) + " " + dh.substr(11, 8);
}

// Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx). "São" has the
// bytes 53 C3 A3 6F: cut at 2 it would split the "ã", so the result is "S", shorter than n.
std::string CortarTexto(const std::string& aTexto, size_t n) {
  if (aTexto.size() <= n) return aTexto;
  size_t i = n;
  while (i > 0 && (static_cast<unsigned char>(aTexto[i]) & 0xC0) == 0x80) --i;
  return aTexto.substr(0, i);
}

// The map destroys its tables in no set order, so all links are cut here while every source still
// exists.
TabelasImpressao::~TabelasImpressao() {
  // Details first: a detail keeps a pointer to its master's source.
  for (auto it = FOrdem.rbegin(); it != FOrdem.rend(); ++it) FTabelas[*it].ds->SetMasterSource(nullptr);
}

void TabelasImpressao::Criar(const std::string& aNome, const std::vector<CampoImpressao>& aCampos) {
  Tabela t;
  t.ds = std::make_unique<data::TClientDataSet>(aNome);
  for (const auto& c : aCampos) t.ds->FieldDefs().Add(c.nome, c.memo ? data::ftMemo : data::ftString, c.tamanho);
  // The fields are made before opening, so that the long texts keep their declared size (the
  // report data carries it) and the fields outlive a close.
  t.ds->CreateFields();
  for (const auto& c : aCampos)
    if (c.memo) t.ds->FieldByName(c.nome)->SetSize(c.tamanho);
  t.ds->CreateDataSet();
  // The source keeps the address of the data set. Moving t into the map moves only the owning
  // pointers, so that address holds; in Tabela src is declared after ds and therefore destroyed
  // before it.
  t.src = std::make_unique<data::TDataSource>(t.ds.get());
  // Each name is to be created once: this list takes it at every call, while the map holds one
  // table per name.
  FOrdem.push_back(aNome);
  FTabelas[aNome] = std::move(t);
}

void TabelasImpressao::Criar(const std::string& aNome, const std::vector<std::string>& aCampos) {
  std::vector<CampoImpressao> campos;
  for (const auto& c : aCampos) campos.push_back({c});
  Criar(aNome, campos);
}

// Both tables must have been created, or at throws std::out_of_range. One field name serves both
// sides, as the detail's index and as the master's field, so both tables need a field of that
// name. The source is attached last, when index and field are in place.
void TabelasImpressao::Ligar(const std::string& aDetalhe, const std::string& aMestre, const std::string& aCampo) {
  auto& d = *FTabelas.at(aDetalhe).ds;
  d.SetIndexFieldNames(aCampo);
  d.SetMasterFields(aCampo);
  d.SetMasterSource(FTabelas.at(aMestre).src.get());
}

// Gives null for an unknown table, where Set, Get and the row methods throw. The table stays owned
// by this object.
data::TClientDataSet* TabelasImpressao::DataSet(const std::string& aNome) const {
  auto it = FTabelas.find(aNome);
  return it == FTabelas.end() ? nullptr : it->second.ds.get();
}

data::TDataSource* TabelasImpressao::Source(const std::string& aNome) const {
  auto it = FTabelas.find(aNome);
  return it == FTabelas.end() ? nullptr : it->second.src.get();
}

// FTabelas is mutable so that the const readers can get at a table and its field cache. A failed
// look-up throws and leaves FUltima at the last table found.
TabelasImpressao::Tabela& TabelasImpressao::Buscar(std::string_view aTabela) const {
  if (FUltima && FUltima->first == aTabela) return FUltima->second;
  auto it = FTabelas.find(aTabela);
  if (it == FTabelas.end()) throw std::out_of_range("tabela de impressão desconhecida: " + std::string(aTabela));
  FUltima = &*it;
  return it->second;
}

data::TField* TabelasImpressao::Campo(std::string_view aTabela, std::string_view aCampo) const {
  Tabela& t = Buscar(aTabela);
  auto it = t.campos.find(aCampo);
  if (it != t.campos.end()) return it->second;
  // The name becomes a std::string only at the first use of a field; it is moved into the cache
  // after FieldByName has read it.
  std::string nome(aCampo);
  data::TField* f = t.ds->FieldByName(nome);
  t.campos.emplace(std::move(nome), f);
  return f;
}

void TabelasImpressao::Set(std::string_view aTabela, std::string_view aCampo, const std::string& aValor) {
  data::TField* f = Campo(aTabela, aCampo);
  // An empty text stores no value: written to a field of the row being filled that holds none (most
  // of a new row's, the many tags a note leaves out) it changes nothing, and nothing is written.
  // Every row is recorded by Gravar, whether any of its fields were written or not.
  if (aValor.empty() && SemEfeito(*f)) return;
  // The size is applied to bytes, so a text with accents may keep fewer characters than the
  // field's size.
  f->SetAsString(CortarTexto(aValor, static_cast<size_t>(f->Size())));
}

// The field must already be null, since an empty text has to clear a value that is there. In the
// other cases listed the write still goes to the field, which deals with it itself.
bool TabelasImpressao::SemEfeito(const data::TField& f) {
  const data::TDataSet* ds = f.DataSet();
  return ds && (ds->State() == data::dsInsert || ds->State() == data::dsEdit) && !f.ReadOnly() && !f.Calculated() &&
         !f.OnValidate && !f.OnChange && f.IsNull();
}

std::string TabelasImpressao::Get(std::string_view aTabela, std::string_view aCampo) const {
  return Campo(aTabela, aCampo)->AsString();
}

// Set calls for a new row belong between Novo, which appends it, and Gravar, which posts it.
void TabelasImpressao::Novo(std::string_view aTabela) { Buscar(aTabela).ds->Append(); }
void TabelasImpressao::Gravar(std::string_view aTabela) { Buscar(aTabela).ds->Post(); }
void TabelasImpressao::Esvaziar(std::string_view aTabela) { Buscar(aTabela).ds->EmptyDataSet(); }

void PreencherReferencias(TabelasImpressao& aTabelas, const std::string& aInfNFe, const std::string& aNNF) {
  // Most notes refer to none: without the name in the text the note need not be read again.
  if (aInfNFe.find("NFref") == std::string::npos) return;
  for (const auto& ref :
       vizXmlUtils::Selecionar(aInfNFe, "//*[local-name()='NFref']").value_or(std::vector<std::string>{})) {
    // Looks only in the text of this one reference and decodes the XML entities.
    auto tag = [&](const std::string& t) { return vizCodes::Unescape(vizNFeUtils::GetValueTag(t, ref)); };
    // Each pair is a field of the table and the element that fills it. FindField skips a field the
    // table was created without, where Set would go through FieldByName.
    auto linha = [&](const char* tabela, std::initializer_list<std::pair<const char*, std::string>> campos) {
      aTabelas.Novo(tabela);
      // The number of the note being printed; the number of the note referred to goes into its own
      // field, such as "NumeroNF1ARef".
      aTabelas.Set(tabela, "nNF", aNNF);
      for (const auto& [campo, t] : campos)
        if (aTabelas.DataSet(tabela)->FindField(campo)) aTabelas.Set(tabela, campo, tag(t));
      aTabelas.Gravar(tabela);
    };
    linha("DadosNFeReferenciada", {{"ChaveNFeRef", "refNFe"}, {"ChaveNFeSigRef", "refNFeSig"}});
    // The look-up is not told the kind of reference, so an element name shared by several kinds,
    // such as "mod", feeds more than one table.
    linha("DadosNF1AReferenciada", {{"UFNF1ARef", "cUF"},
                                    {"AnoMesNF1ARef", "AAMM"},
                                    {"ModeloNF1ARef", "mod"},
                                    {"SerieNF1ARef", "serie"},
                                    {"NumeroNF1ARef", "nNF"},
                                    {"CNPJNF1ARef", "CNPJ"}});
    // A producer without a CNPJ has the CPF put in the CNPJ field.
    linha("DadosNFProdutorRuralReferenciada", {{"UFNFProdutorRef", "cUF"},
                                               {"AnoMesNFProdutorRef", "AAMM"},
                                               {"ModeloNFProdutorRef", "mod"},
                                               {"SerieNFProdutorRef", "serie"},
                                               {"NumeroNFProdutorRef", "nNF"},
                                               {"IENFProdutorRef", "IE"},
                                               {"CNPJNFProdutorRef", tag("CNPJ").empty() ? "CPF" : "CNPJ"}});
    linha("DadosCupomFiscalReferenciado", {{"NumeroECFCupomFiscalRef", "nECF"},
                                           {"NumeroCOOCupomFiscalRef", "nCOO"},
                                           {"ModeloCupomFiscalRef", "mod"}});
    linha("DadosCTeReferenciado", {{"ChaveCTeRef", "refCTe"}});
  }
}

}  // namespace vizPrintData
