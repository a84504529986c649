#include "fiscalkit/cte_mdfe/TvizMDFeDatasetX.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizXSDMDFeDataset.h"
#include "fiscalkit/foundation/XsdClientDataSet.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizMDFe {

namespace {

constexpr const char* kNsMDFe = "http://www.portalfiscal.inf.br/mdfe";
constexpr const char* kSecaoModal = "MODAL_RODO_ENVIO";

// A set that loads TX2 text kept in memory.
class ConjuntoTx2 : public TvizXSDMDFeDataset {
 public:
  ConjuntoTx2(const std::string& aMapping, const std::string& aSecao) : TvizXSDMDFeDataset(aMapping, aSecao, true) {}
  void CarregarTexto(const std::string& aTexto) { DoLoadFromTx2Content(aTexto); }
};

[[noreturn]] void Falhar(const std::string& aMensagem) { throw std::runtime_error(aMensagem); }

std::vector<std::string> Linhas(const std::string& aTexto) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= aTexto.size()) {
    const auto fim = aTexto.find('\n', i);
    std::string l = aTexto.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
    if (fim == std::string::npos) break;
    i = fim + 1;
  }
  return out;
}

}  // namespace

struct TvizMDFeDatasetX::Conjuntos {
  // Set 0 is the configuration section's; a manifest (enviMDFe) has its road mode as set 1.
  std::vector<std::unique_ptr<ConjuntoTx2>> Sets;
  std::map<std::string, std::pair<int, std::string>> Comandos;  // upper-cased command -> set, group
  std::map<std::string, int> Campos;                            // lower-cased TX2 key -> set
  bool Manifesto = false;
  bool Carregado = false;
  // What the messages call the document.
  std::string Documento() const { return Manifesto ? "MDF-e" : Sets[0]->XSDElementName(); }
};

TvizMDFeDatasetX::TvizMDFeDatasetX() = default;
TvizMDFeDatasetX::~TvizMDFeDatasetX() = default;

void TvizMDFeDatasetX::CreateDatasets() {
  F.reset();
  try {
    if (!vizPaths::FileExists(MappingFileName))
      Falhar(rtl::Format("Arquivo de mapeamento não encontrado: \"%s\"", {MappingFileName}));
    if (rtl::Trim(Versao) != "3.00") Falhar(rtl::Format("Versão %s não suportada pelo mapeamento.", {Versao}));
    auto c = std::make_unique<Conjuntos>();
    rtl::TMemIniFile ini(MappingFileName);
    std::vector<std::string> secoes = {ConfigSection};
    for (std::size_t s = 0; s < secoes.size(); ++s) {
      if (!ini.SectionExists(secoes[s])) Falhar(rtl::Format("Seção %s não existe no mapeamento.", {secoes[s]}));
      c->Sets.push_back(std::make_unique<ConjuntoTx2>(MappingFileName, secoes[s]));
      // The manifest's road mode is a set of its own.
      if (s == 0 && c->Sets[0]->XSDElementName() == "enviMDFe") {
        c->Manifesto = true;
        secoes.push_back(kSecaoModal);
      }
      rtl::TStringList chaves;
      const std::string nomes = ini.ReadString(secoes[s], "FieldNamesSection", "");
      ini.ReadSection(nomes, chaves);
      for (const std::string& k : chaves.Lines()) c->Campos.emplace(rtl::LowerCase(rtl::Trim(k)), static_cast<int>(s));
    }
    rtl::TStringList comandos;
    ini.ReadSection("comandos", comandos);
    for (const std::string& k : comandos.Lines()) {
      const std::string grupo = k.substr(0, k.find('.'));
      const std::string comando = rtl::UpperCase(rtl::Trim(ini.ReadString("comandos", k, "")));
      // The road mode's groups are datasets of its set; every other group is the main set's.
      const int s = c->Manifesto && c->Sets[1]->GetDataSetByName(grupo) ? 1 : 0;
      if (s == 0 && !c->Sets[0]->GetDataSetByName(grupo))
        Falhar(rtl::Format("O comando %s do mapeamento nomeia o grupo %s, que nenhum conjunto tem.", {comando, grupo}));
      c->Comandos[comando] = {s, grupo};
    }
    F = std::move(c);
  } catch (const std::exception& e) {
    Falhar(std::string("Erro na inicialização dos datasets. ") + e.what());
  }
}

std::string TvizMDFeDatasetX::LoadFromTx2(const std::string& aTx2) {
  if (!F) Falhar("Lista de datasets não criada. Utilize o método CreateDataSets.");
  std::string texto = aTx2;
  if (aTx2.find('\n') == std::string::npos && vizPaths::FileExists(aTx2)) texto = vizPaths::LoadFromFile(aTx2);
  const std::vector<std::string> linhas = Linhas(texto);
  // Each set gets the lines that are its own; the others stay as blank lines, so that a line
  // number the loader names is the line of the whole text.
  const std::size_t nSets = F->Sets.size();
  std::vector<std::vector<std::string>> partes(nSets, std::vector<std::string>(linhas.size()));
  std::vector<bool> temLinha(nSets, false);
  int atual = -1;
  std::string grupoAtual;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const std::string l = rtl::Trim(linhas[i]);
    if (l.empty()) continue;
    const int n = static_cast<int>(i) + 1;
    const auto eq = l.find('=');
    if (eq == std::string::npos) {
      const auto c = F->Comandos.find(rtl::UpperCase(l));
      if (c == F->Comandos.end()) {
        // Text before the first command (a header) is not the document's.
        if (atual < 0) continue;
        Falhar(rtl::Format("Comando inválido: %s (linha %d): o leiaute %s do %s não tem esse grupo.",
                           {l, n, Versao, F->Documento()}));
      }
      atual = c->second.first;
      grupoAtual = c->second.second;
      partes[atual][i] = l;
      temLinha[atual] = true;
      continue;
    }
    if (atual < 0) continue;
    const std::string chave = rtl::Trim(l.substr(0, eq));
    int s = -1;
    if (const auto k = F->Campos.find(rtl::LowerCase(chave)); k != F->Campos.end()) s = k->second;
    else if (vizXsd::TvizXsdClientDataSet* d = F->Sets[atual]->GetDataSetByName(grupoAtual); d && d->FindField(chave))
      s = atual;  // an element under its own name
    if (s < 0)
      Falhar(
          rtl::Format("Campo %s não encontrado no leiaute %s do %s (linha %d): o valor \"%s\" não tem onde ser "
                      "gravado.",
                      {chave, Versao, F->Documento(), n, l.substr(eq + 1)}));
    if (s != atual)
      Falhar(rtl::Format("Campo %s não encontrado no grupo %s (linha %d): ele pertence a outro conjunto do MDF-e.",
                         {chave, grupoAtual, n}));
    partes[s][i] = linhas[i];
  }
  if (!temLinha[0]) Falhar("O conteúdo informado não é um caminho nem um tx2 válido.");
  if (F->Manifesto && !temLinha[1]) Falhar("Favor preencher um dos modais com dados");
  // Fresh sets for every document.
  CreateDatasets();
  for (std::size_t s = 0; s < nSets; ++s) {
    std::string t;
    for (const std::string& p : partes[s]) t += p + "\n";
    F->Sets[s]->CarregarTexto(t);
  }
  F->Carregado = true;
  return LoteMdfe();
}

std::string TvizMDFeDatasetX::LoteMdfe() {
  if (!F || !F->Carregado)
    Falhar("Não foi possível encontrar o dataset " + (F && !F->Manifesto ? F->Documento() : std::string("enviMDFe")));
  xml::Document doc = xml::Document::Parse(F->Sets[0]->AsXML());
  // Any other document (an event's detail) is the main set's element as it stands.
  if (!F->Manifesto) {
    if (doc.Root().Children().empty()) Falhar("Não foi possível encontrar o dataset " + F->Sets[0]->XSDElementName());
    return doc.Root().Markup();
  }
  doc.AddSelectionNamespace("m", kNsMDFe);
  xml::Node inf = doc.SelectSingleNode("//m:infMDFe");
  if (!inf) Falhar("Não foi possível encontrar o dataset enviMDFe");
  auto valor = [&](const std::string& caminho) {
    return rtl::Trim(doc.EvaluateString("string(" + caminho + ")", inf));
  };
  // The access key: a whole one given with its digit is kept when the digit is right.
  const std::string id = inf.Attribute("Id");
  std::string digito;  // the digit of a computed key when the text had no cDV
  const std::string dv = valor("m:ide/m:cDV");
  if (id.size() >= 47 && !dv.empty()) {
    const std::string chave = id.substr(id.size() - 44);
    bool certo = id.size() == 48 && id.rfind("MDFe", 0) == 0 && chave.back() == dv.back() &&
                 vizMDFeUtils::PossuiSomenteNros(chave);
    try {
      certo = certo && vizMDFeUtils::DigVerificador(chave.substr(0, 43), 9, false) == chave.substr(43);
    } catch (const std::exception&) {
      certo = false;
    }
    if (!certo)
      Falhar(
          rtl::Format("Chave de acesso inválida no campo id_3: \"%s\" (cDV_12: \"%s\"): o dígito verificador não "
                      "confere.",
                      {id, dv}));
  } else {
    const std::string chave = vizMDFeUtils::CalculaChave(
        valor("m:ide/m:cUF"), valor("m:ide/m:dhEmi"), valor("m:emit/m:CNPJ") + valor("m:emit/m:CPF"),
        valor("m:ide/m:mod"), valor("m:ide/m:serie"), valor("m:ide/m:nMDF"), valor("m:ide/m:tpEmis"),
        valor("m:ide/m:cMDF"));
    inf.SetAttribute("Id", "MDFe" + chave);
    if (xml::Node cdv = doc.SelectSingleNode("m:ide/m:cDV", inf)) cdv.SetText(chave.substr(43));
    else digito = chave.substr(43);
  }
  // The road mode inside infModal.
  xml::Node infModal = doc.SelectSingleNode("m:infModal", inf);
  if (!infModal) Falhar("Favor preencher um dos modais com dados");
  // A marker element: no value of the document can read as markup.
  const std::string marca = "<kordaModal/>";
  infModal.SetText("");
  infModal.AddElement("kordaModal", kNsMDFe);
  xml::Document rodo = xml::Document::Parse(F->Sets[1]->AsXML());
  std::string modal = rodo.Root().Markup();
  if (rodo.Root().Children().empty()) Falhar("Favor preencher um dos modais com dados");
  // The mode is written in the manifest's default namespace.
  modal = rtl::StringReplace(modal, " xmlns=\"" + std::string(kNsMDFe) + "\"", "", rtl::rfReplaceAll);
  std::string out = doc.Root().Markup();
  const auto p = out.find(marca);
  if (p == std::string::npos) Falhar("Favor preencher um dos modais com dados");
  out.replace(p, marca.size(), modal);
  // The MDFe element declares its namespace, so that it stands alone when taken out of enviMDFe.
  if (const auto m = out.find("<MDFe>"); m != std::string::npos)
    out.replace(m, 6, "<MDFe xmlns=\"" + std::string(kNsMDFe) + "\">");
  // cDV follows cMDF in ide.
  if (!digito.empty()) {
    const auto cmdf = out.find("</cMDF>");
    if (cmdf == std::string::npos) Falhar("Campo cMDF_11 não encontrado no manifesto gerado.");
    out.insert(cmdf + 7, "<cDV>" + digito + "</cDV>");
  }
  return out;
}

}  // namespace vizMDFe
