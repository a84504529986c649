/*
 * Turns a CT-e correction letter written as TX2 text into the infEvento XML of its event.
 * CreateDatasets must run first: it reads the mapping that gives the group and element of each TX2
 * key. LoadFromTx2 then parses the text line by line into one event group and a list of
 * corrections, and LoteCCe builds the XML from them, checking the correction part against the
 * schema. The three share the state behind F, and the problems they detect are thrown as
 * std::runtime_error.
 */
#include "fiscalkit/cte_mdfe/TvizCCeCTeDatasetX.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/SchemaValidator.h"

namespace vizCTe {

namespace {

constexpr const char* kNsCTe = "http://www.portalfiscal.inf.br/cte";
// The literal the schema asks for (the text without accents).
constexpr const char* kCondUso =
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta "
    "de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a prestacao de servico "
    "de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto "
    "tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a correcao de dados "
    "cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;III - a data de emissao ou de "
    "saida.";

[[noreturn]] void Falhar(const std::string& aMensagem) { throw std::runtime_error(aMensagem); }

// One group of the letter as read: its element values by name, and the TX2 line of each.
struct Grupo {
  std::map<std::string, std::string> Valores;
  std::map<std::string, int> Linhas;
};

std::string El(const std::string& aNome, const std::string& aValor) {
  return "<" + aNome + ">" + vizEventosXML::TvizEventosXMLUtils::EscapeXml(aValor) + "</" + aNome + ">";
}

}  // namespace

// A null F means that no mapping is loaded. Carregado turns true only after a whole letter has
// passed the parser's checks, and LoteCCe refuses to run without it.
struct TvizCCeCTeDatasetX::Dados {
  std::map<std::string, std::pair<std::string, std::string>> Campos;  // lower-cased key -> group, element
  std::string PastaEsquemas;
  Grupo Evento;
  std::vector<Grupo> Correcoes;
  bool Carregado = false;
};

TvizCCeCTeDatasetX::TvizCCeCTeDatasetX() = default;
TvizCCeCTeDatasetX::~TvizCCeCTeDatasetX() = default;

void TvizCCeCTeDatasetX::CreateDatasets() {
  // The old state goes first, so a failed call leaves no mapping at all instead of the previous
  // one.
  F.reset();
  try {
    if (!vizPaths::FileExists(MappingFileName))
      Falhar(rtl::Format("Arquivo de mapeamento não encontrado: \"%s\"", {MappingFileName}));
    const std::string v = rtl::Trim(Versao);
    if (v != "4.00" && v != "3.00" && v != "3.00a") Falhar(rtl::Format("Versão %s não suportada pelo mapeamento.", {Versao}));
    rtl::TMemIniFile ini(MappingFileName);
    if (!ini.SectionExists(ConfigSection)) Falhar(rtl::Format("Seção %s não existe no mapeamento.", {ConfigSection}));
    // The mapping is found in two steps: the configured section names the section that holds the
    // TX2 keys.
    const std::string nomes = ini.ReadString(ConfigSection, "FieldNamesSection", "");
    if (nomes.empty() || !ini.SectionExists(nomes))
      Falhar(rtl::Format("Seção de campos %s não existe no mapeamento.", {nomes}));
    auto d = std::make_unique<Dados>();
    rtl::TStringList chaves;
    ini.ReadSection(nomes, chaves);
    for (const std::string& k : chaves.Lines()) {
      const std::string caminho = rtl::Trim(ini.ReadString(nomes, k, ""));
      const auto barra = caminho.find('/');
      if (barra == std::string::npos) Falhar(rtl::Format("Campo %s sem grupo no mapeamento: \"%s\"", {k, caminho}));
      // Split at the first slash: infEvento/chCTe gives group infEvento and element chCTe. The key
      // is stored in lower case because the parser looks it up that way, so TX2 keys may be
      // written in either case.
      d->Campos[rtl::LowerCase(rtl::Trim(k))] = {caminho.substr(0, barra), caminho.substr(barra + 1)};
    }
    // The schemas are looked for in the mapping file's folder, or in the current one when its name
    // has no path.
    const auto p = MappingFileName.find_last_of("/\\");
    d->PastaEsquemas = p == std::string::npos ? "." : MappingFileName.substr(0, p);
    F = std::move(d);
  } catch (const std::exception& e) {
    Falhar(std::string("Erro na inicialização dos datasets. ") + e.what());
  }
}

std::string TvizCCeCTeDatasetX::LoadFromTx2(const std::string& aTx2) {
  if (!F) Falhar("Lista de datasets não criada. Utilize o método CreateDataSets.");
  std::string texto = aTx2;
  // The argument is a path or the letter itself. Text with a line break is taken as content
  // without a look at the disk; a single line that names no existing file is parsed as TX2 and
  // refused there.
  if (aTx2.find('\n') == std::string::npos && vizPaths::FileExists(aTx2)) texto = vizPaths::LoadFromFile(aTx2);
  if (!rtl::IsValidUtf8(texto)) Falhar("O TX2 da carta de correção não é UTF-8 válido.");
  // The previous letter is cleared before parsing, so after a failed load LoteCCe raises an error
  // instead of returning the old one.
  F->Evento = Grupo{};
  F->Correcoes.clear();
  F->Carregado = false;
  Grupo* atual = nullptr;
  std::string grupoAtual, abertoEm;
  int n = 0;
  std::size_t i = 0;
  // Runs until i passes the size, so a last line without a line break is still read. Blank lines
  // count in n, which keeps the line numbers in messages true to the text.
  while (i <= texto.size()) {
    const auto fim = texto.find('\n', i);
    std::string l = rtl::Trim(texto.substr(i, fim == std::string::npos ? std::string::npos : fim - i));
    i = fim == std::string::npos ? texto.size() + 1 : fim + 1;
    ++n;
    if (l.empty()) continue;
    const auto eq = l.find('=');
    if (eq == std::string::npos) {
      const std::string c = rtl::LowerCase(l);
      if (c == "incluircce" || c == "incluirinfcorrecao") {
        if (atual) Falhar(rtl::Format("Comando %s (linha %d) antes de salvar o grupo aberto na linha %s.", {l, n, abertoEm}));
        if (c == "incluircce") {
          if (!F->Evento.Valores.empty()) Falhar(rtl::Format("Segundo grupo incluirCCe (linha %d): a carta é uma só.", {n}));
          atual = &F->Evento;
          grupoAtual = "infEvento";
        } else {
          F->Correcoes.emplace_back();
          // The pointer stays valid because no correction can be added while a group is open, so
          // the vector does not grow under it.
          atual = &F->Correcoes.back();
          grupoAtual = "infCorrecao";
        }
        abertoEm = std::to_string(n);
      } else if (c == "salvarcce" || c == "salvarinfcorrecao") {
        // The two comparisons agree only when the save command matches the open group, so
        // salvarCCe cannot close a correction.
        if (!atual || (c == "salvarcce") != (grupoAtual == "infEvento"))
          Falhar(rtl::Format("Comando %s (linha %d) sem o grupo correspondente aberto.", {l, n}));
        atual = nullptr;
      } else {
        Falhar(rtl::Format("Comando inválido: %s (linha %d): a carta de correção não tem esse grupo.", {l, n}));
      }
      continue;
    }
    const std::string chave = rtl::Trim(l.substr(0, eq));
    if (rtl::SameText(chave, "Formato")) continue;
    const auto campo = F->Campos.find(rtl::LowerCase(chave));
    if (campo == F->Campos.end())
      Falhar(rtl::Format("Campo %s não encontrado no leiaute da carta de correção (linha %d): o valor \"%s\" não tem onde "
                         "ser gravado.",
                         {chave, n, l.substr(eq + 1)}));
    if (!atual || campo->second.first != grupoAtual)
      Falhar(rtl::Format("Campo %s (linha %d) fora do grupo %s.", {chave, n, campo->second.first}));
    // Only the first equals sign separates key and value, so a value of A=B is stored whole. A key
    // repeated within its group keeps the last value.
    atual->Valores[campo->second.second] = l.substr(eq + 1);
    atual->Linhas[campo->second.second] = n;
  }
  if (atual) Falhar(rtl::Format("O grupo aberto na linha %s não foi salvo.", {abertoEm}));
  if (F->Evento.Valores.empty()) Falhar("O conteúdo informado não é um caminho nem um tx2 válido da carta de correção.");
  if (F->Correcoes.empty()) Falhar("A carta de correção não tem nenhuma correção (incluirinfCorrecao).");
  F->Carregado = true;
  return LoteCCe();
}

std::string TvizCCeCTeDatasetX::LoteCCe() {
  if (!F || !F->Carregado) Falhar("Não foi possível encontrar o dataset da carta de correção");
  const Grupo& e = F->Evento;
  auto valor = [&](const char* aNome) {
    const auto it = e.Valores.find(aNome);
    if (it == e.Valores.end() || rtl::Trim(it->second).empty())
      Falhar(rtl::Format("Campo %s não informado no grupo incluirCCe.", {aNome}));
    return rtl::Trim(it->second);
  };
  const std::string chave = valor("chCTe"), seq = valor("nSeqEvento");
  const std::size_t digitos = rtl::Trim(Versao) == "4.00" ? 3 : 2;
  // Only the Id takes the padded number: 1 becomes 001 in version 4.00 and 01 in the others, while
  // nSeqEvento keeps its own text. A longer number is left whole.
  const std::string seqId = seq.size() < digitos ? std::string(digitos - seq.size(), '0') + seq : seq;
  std::string det = "<evCCeCTe><descEvento>Carta de Correcao</descEvento>";
  for (const Grupo& c : F->Correcoes) {
    det += "<infCorrecao>";
    // The names stand in the order of the schema's sequence, and an empty value leaves its element
    // out.
    for (const char* nome : {"grupoAlterado", "campoAlterado", "valorAlterado", "nroItemAlterado"})
      if (const auto it = c.Valores.find(nome); it != c.Valores.end() && !it->second.empty()) det += El(nome, it->second);
    det += "</infCorrecao>";
  }
  det += El("xCondUso", kCondUso) + "</evCCeCTe>";
  // Each value must fit its schema type: the first that does not is named with its line.
  xml::SchemaValidator v(F->PastaEsquemas);
  v.AddSchema(kNsCTe, "evCCeCTe_v4.00.xsd");
  // Validation needs the namespace on the root, so a copy gets it: the 9 characters skipped are
  // the opening bracket and the name evCCeCTe. The returned XML keeps the plain tag.
  const std::string comNs = "<evCCeCTe xmlns=\"" + std::string(kNsCTe) + "\"" + det.substr(9);
  if (const auto erros = v.ValidateText(comNs); !erros.empty())
    Falhar("Correção fora do leiaute do evCCeCTe: " + erros.front().text);
  // Version 3.00a is written as 3.00.
  const std::string versao = rtl::Trim(Versao) == "4.00" ? "4.00" : "3.00";
  // The Id joins the event type, the access key and the padded number, so the 110110 in it and the
  // one in tpEvento must stay equal.
  return "<infEvento Id=\"ID110110" + chave + seqId + "\">" + El("cOrgao", valor("cOrgao")) +
         El("tpAmb", valor("tpAmb")) + El("CNPJ", valor("CNPJ")) + El("chCTe", chave) +
         El("dhEvento", valor("dhEvento")) + El("tpEvento", "110110") + El("nSeqEvento", seq) +
         "<detEvento versaoEvento=\"" + versao + "\">" + det + "</detEvento></infEvento>";
}

}  // namespace vizCTe
