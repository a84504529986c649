/*
 * Reads one or more NFC-e documents from Xml into the linked tables that the DANFCE prints.
 * PopulaDataSet drives the work: it empties the tables, makes Xml one well-formed document, checks
 * the authorisation when the business rules are on, and then writes one "Dados" record per note
 * with its detail rows. The filling methods share FXmlNF, the text of the current note, and the
 * current "Dados" record; several read fields that an earlier one wrote, so their order matters.
 * The free functions before them shape values: they cut decimals, look up parameter entries and
 * break the complementary text into a box and its continuation.
 */
#include "fiscalkit/print_data/TvizNFCeDanfceDados.h"

#include <charconv>
#include <map>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/LeituraNota.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace vizPrintData {

using vizNFCe::EvizNFCeReportException;

namespace {

// The constructor makes one field of "Dados" from each name, in this order. The filling methods
// address the fields by these texts, so a name changed here must change in their Set and Get calls
// too.
const std::vector<std::string> kCamposDados = {
    "CodBarra",       "CodBarraDadosNFe",
    "NatOper",        "Serie",
    "DtEmissao",      "DtEmissaoFormatoOriginal",
    "DtSaida",        "nNF",
    "nTpNF",          "tpEmis",
    "EmitNome",       "EmitCNPJ",
    "EmitIE",         "EmitIEST",
    "EmitLogradouro", "EmitEnd",
    "EmitNumero",     "EmitBairro",
    "EmitMun",        "EmitUF",
    "EmitCep",        "EmitIM",
    "EmitFone",       "EmitPais",
    "EmitFantasia",   "LogotipoEmitente",
    "DestNome",       "DestCNPJ",
    "DestIE",         "DestLogradouro",
    "DestEnd",        "DestNumero",
    "DestBairro",     "DestMun",
    "DestUF",         "DestCep",
    "DestFoneFax",    "DestPaisCod",
    "DestPais",       "DestEmail",
    "BaseCalcIcms",   "ValorIcms",
    "BaseCalcIcmsSubs", "ValorIcmsSubs",
    "ValorTotProd",   "ValorFrete",
    "ValorSeguro",    "Desconto",
    "OutrasDesp",     "ValorIPI",
    "ValorTotNota",   "BaseCalcISSQN",
    "ValorTotServ",   "ValorTotISSQN",
    "ValorTotCOFINS", "ValorTotPIS",
    "ValorTotTrib",   "ValorTotOutro",
    "ValorAcrescimo", "ValorTotOutroServico",
    "TraModFrete",    "TraCNPJ",
    "TraNome",        "TraIE",
    "TraEnd",         "TraMun",
    "TraUF",          "TraDescMod",
    "VeiCodigoANTT",  "VeiPlaca",
    "VeiUF",          "VolQuantidade",
    "VolEspecie",     "VolMarca",
    "VolNumeracao",   "VolPesoBruto",
    "VolPesoLiquido", "ContinuaObsContribuinte",
    "ObsContribuinte", "nProt",
    "nProtEpec",      "dhRecbto",
    "FraseHomologacao", "FraseContingencia",
    "DestComplemento", "EmitComplemento",
    "XCampo",         "XTexto",
    "xMsg",           "EntCNPJ",
    "EntEnd",         "EntNumero",
    "EntComplemento", "EntBairro",
    "EntMun",         "EntUF",
    "JustContingencia", "dhContingencia",
    "hSaida",         "indPag",
    "tpImp",          "QuantidadeItensNota",
    "tpAmb",          "digestValue",
    "mod",            "ExibirDetalhamentoNFCe",
    "URLQRCode",      "URLChave",
    "IdentificacaoVia", "TextoLivre",
    "TarjaCancelada", "QRCodeLateral",
    "ModeloQrCode",   "ExibirAcrescimoEDesconto",
    "ImprimirFrete",  "ImprimirFreteProduto",
    "ImprimirISSQNProduto", "ImprimecAut",
    "MensagemIcmsMonofasico"};

// The PIS and COFINS names follow one pattern because PreencherItem puts them together from a
// prefix and the name of the tax, as in "ItemV" + "PIS". Renaming one of them alone breaks that.
const std::vector<std::string> kCamposItens = {
    "nNF",          "QtdeItem",      "Item",           "ItemCodigo",        "ItemEAN",          "ItemNCM",
    "ItemDescricao", "ItemCST",      "ItemORIG",       "ItemCFOP",          "ItemUnidade",      "ItemQuantidade",
    "ItemVUnit",    "ItemVTotal",    "ItemBCalcIcms",  "ItemVIcms",         "ItemAliqIcms",     "ItemObs",
    "ItemVPIS",     "ItemBCalcPIS",  "ItemAliqPIS",    "ItemCSTPIS",        "ItemQBCProdPIS",   "ItemVAliqProdPIS",
    "ItemVCOFINS",  "ItemBCalcCOFINS", "ItemAliqCOFINS", "ItemCSTCOFINS",   "ItemQBCProdCOFINS", "ItemVAliqProdCOFINS",
    "ItemBCalcIcmsST", "ItemAliqIcmsST", "ItemVIcmsST", "ItemVDesc",        "ItemVTotTrib",     "ItemVOutro",
    "nBico",        "nBomba",        "nTanque",        "vEncIni",           "vEncFin",          "ItemVFrete",
    "ItemVISSQN",   "ItemEANTributada", "ItemCBarra",  "ItemCBarraTributada", "ItemInfAdProd"};


const char* const kNsDeclaracao = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

using leitura::Tag;
using leitura::Valor;

// An empty search text returns s unchanged.
std::string Trocar(const std::string& s, const std::string& de, const std::string& para) {
  return de.empty() ? s : rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
}
// Matches by local name at any depth, so prefixes and namespaces do not matter. A failed selection
// gives an empty list, just as no match does.
std::vector<std::string> Elementos(const std::string& aXml, const std::string& aNome) {
  return vizXmlUtils::Selecionar(aXml, "//*[local-name()='" + aNome + "']").value_or(std::vector<std::string>{});
}

// A number of the XML ("." as decimal separator) greater than zero.
bool Positivo(const std::string& aTexto) {
  const std::string v = rtl::Trim(aTexto);
  double n = 0;
  // The trimmed text must be consumed to its end: "1.5" counts, while "1,5", "" and "1.5 L" give
  // false rather than an error.
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && p == v.data() + v.size() && n > 0;
}
// Unlike Positivo, this raises on bad text. Leading zeros are accepted ("01" is 1); an empty text,
// a leading "+" or anything behind the digits raises EConvertError.
int Inteiro(const std::string& aTexto) {
  const std::string v = rtl::Trim(aTexto);
  int n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || p != v.data() + v.size())
    throw rtl::EConvertError(rtl::Format("'%s' não é um número inteiro válido", {aTexto}));
  return n;
}

// Every element written exactly "<tag>" between the first "<grupo>" and "</grupo>", in order.
std::vector<std::string> Varrer(const std::string& aXml, const std::string& aGrupo, const std::string& aTag) {
  std::vector<std::string> r;
  // The search works on plain text, so a tag with attributes or a prefix is not found, and only
  // the first group is scanned.
  const size_t a = aXml.find("<" + aGrupo + ">");
  const size_t b = aXml.find("</" + aGrupo + ">");
  if (a == std::string::npos || b == std::string::npos || b < a) return r;
  const std::string abre = "<" + aTag + ">", fecha = "</" + aTag + ">";
  for (size_t p = aXml.find(abre, a); p != std::string::npos && p < b; p = aXml.find(abre, p + 1)) {
    const size_t f = aXml.find(fecha, p);
    // A closing tag beyond the end of the group means the element does not lie inside it; the scan
    // stops with what it has.
    if (f == std::string::npos || f > b) break;
    r.push_back(aXml.substr(p + abre.size(), f - p - abre.size()));
    // The scan goes on from the closing tag, so an element of the same name nested in this one is
    // not listed separately.
    p = f;
  }
  return r;
}

// Gives the two-digit state code that PreencherCodigoBarras passes on for the recipient's UF.
const std::map<std::string, std::string>& CodigosUF() {
  static const std::map<std::string, std::string> k = {
      {"AC", "12"}, {"AL", "27"}, {"AP", "16"}, {"AM", "13"}, {"BA", "29"}, {"CE", "23"}, {"DF", "53"},
      {"ES", "32"}, {"GO", "52"}, {"MA", "21"}, {"MT", "51"}, {"MS", "50"}, {"MG", "31"}, {"PA", "15"},
      {"PB", "25"}, {"PR", "41"}, {"PE", "26"}, {"PI", "22"}, {"RJ", "33"}, {"RN", "24"}, {"RS", "43"},
      {"RO", "11"}, {"RR", "14"}, {"SC", "42"}, {"SP", "35"}, {"SE", "28"}, {"TO", "17"}, {"EX", "99"}};
  return k;
}

// Pads on the left: "123" with n = 9 gives "000000123". A text that is already long enough comes
// back uncut.
std::string Preencher(std::string s, size_t n) {
  if (s.size() < n) s.insert(0, n - s.size(), '0');
  return s;
}

// The decimal part's start (after the first ","), npos when the value has no comma after a digit.
size_t Virgula(const std::string& v) {
  const size_t p = v.find(',');
  return p == std::string::npos || p == 0 ? std::string::npos : p;
}

// Cuts and never rounds: with two places "1,239" gives "1,23". Shorter values are filled, so "1,5"
// gives "1,50" and "12" gives "12,00". An empty text, or one without a comma that holds other
// characters than those of a number, comes back unchanged.
std::string Truncar(const std::string& aValor, size_t aCasas) {
  std::string v = aValor;
  size_t p = Virgula(v);
  if (p == std::string::npos) {
    // An amount written without decimals gets them filled.
    if (v.empty() || v.find_first_not_of("-0123456789.") != std::string::npos) return v;
    v += ",";
    p = v.size() - 1;
  }
  // Adding aCasas zeros first guarantees that the cut below finds enough digits, however few
  // decimals the value had.
  v += std::string(aCasas, '0');
  return v.substr(0, p + 1 + aCasas);
}

}  // namespace

std::string TruncarDuasCasas(const std::string& aValor) { return Truncar(aValor, 2); }
std::string TruncarQuatroCasas(const std::string& aValor) { return Truncar(aValor, 4); }

// Tells whether a non-zero digit stands beyond the n-th decimal. With n = 4, "1,23450" does not
// exceed and "1,23456" does, so trailing zeros do not count.
bool ExcedeCasasDecimais(const std::string& aValor, int n) {
  const size_t p = aValor.find(',');
  const std::string decimais = p == std::string::npos ? aValor : aValor.substr(p + 1);
  if (decimais.size() <= static_cast<size_t>(n)) return false;
  return decimais.find_first_of("123456789", static_cast<size_t>(n)) != std::string::npos;
}

std::string TruncarUltimaCasaSignificativa(const std::string& aValor) {
  const size_t p = aValor.find(',');
  if (p == std::string::npos) return aValor;
  // "1,234560" is cut after the "6" and gives "1,23456". When all decimals are zeros, the last
  // non-zero digit lies before the comma; the value is then returned whole, because a cut there
  // would damage the integer part.
  const size_t u = aValor.find_last_of("123456789");
  return u == std::string::npos || u < p ? aValor : aValor.substr(0, u + 1);
}

std::string DescricaoFormaPagamento(const std::string& aTPag) {
  if (rtl::Trim(aTPag).empty()) return {};
  static const std::map<int, std::string> k = {{1, "Dinheiro"},
                                               {2, "Cheque"},
                                               {3, "Cartão de Crédito"},
                                               {4, "Cartão de Débito"},
                                               {5, "Cartão da Loja (Private Label)"},
                                               {10, "Vale Alimentação"},
                                               {11, "Vale Refeição"},
                                               {12, "Vale Presente"},
                                               {13, "Vale Combustível"},
                                               {14, "Duplicata Mercantil"},
                                               {15, "Boleto Bancário"},
                                               {16, "Depósito Bancário"},
                                               {17, "Pagamento Instantâneo (PIX)"},
                                               {18, "Transferência bancária, Carteira Digital"},
                                               {19, "Programa de fidelidade, Cashback, Crédito Virtual"},
                                               {20, "Pagamento Instantâneo (PIX) \xE2\x80\x93 Estático"},
                                               {21, "Crédito em Loja"},
                                               {22, "Pagamento Eletrônico não Informado"},
                                               {90, "Sem pagamento"},
                                               {99, "Outros"}};
  // The lookup is numeric, so "01" and "1" both find "Dinheiro". An unlisted code prints as
  // itself, and a text that is no integer raises from Inteiro.
  auto it = k.find(Inteiro(aTPag));
  return it == k.end() ? aTPag : it->second;
}

// The first entry with the name wins, without regard to case. A value cannot hold ";", which ends
// the entry, but it can hold "=", since only the first one divides. It is returned untrimmed.
std::string ValorEntrada(const std::string& aLista, const std::string& aNome) {
  for (const auto& entrada : rtl::SplitString(aLista, ";")) {
    const size_t eq = entrada.find('=');
    if (eq != std::string::npos && rtl::SameText(rtl::Trim(entrada.substr(0, eq)), aNome))
      return entrada.substr(eq + 1);
  }
  return {};
}

// Returns the rest of the first matching line with its ";" intact: "ParamsAvancados=a=1;b=2" gives
// "a=1;b=2", which ValorEntrada then takes apart.
std::string ParamsAvancados(const std::string& aParametros) {
  for (const auto& linha : rtl::SplitString(Trocar(aParametros, "\r\n", "\n"), "\n")) {
    const size_t eq = linha.find('=');
    if (eq != std::string::npos && rtl::SameText(rtl::Trim(linha.substr(0, eq)), "ParamsAvancados"))
      return rtl::Trim(linha.substr(eq + 1));
  }
  return {};
}

InformacoesQuebradas QuebrarInformacoesComplementares(const std::string& aTexto, int aColunas, int aLinhas,
                                                      bool aAutomatico) {
  InformacoesQuebradas r;
  // Both limits are clamped before the cast, because a negative int would turn into a huge size_t.
  // They are compared with string sizes, so a column is one byte.
  const size_t colunas = static_cast<size_t>(std::max(1, aColunas));
  const size_t linhas = static_cast<size_t>(std::max(0, aLinhas));
  if (aAutomatico) {
    // Line breaks are lost; the words are refilled into lines shorter than the box.
    std::string texto = Trocar(Trocar(Trocar(aTexto, "\r\n", " "), "\n", " "), "\r", " ");
    texto = Trocar(texto, "  ", " ");
    std::vector<std::string> lista;
    std::string atual;
    bool transborda = false;
    // With 10 columns and 1 line, "AAAA BBBB CCCC" first collects "AAAA BBBB " (5 + 4 is below
    // 10). "CCCC" no longer fits, so the line is stored, the box is full, and "CCCC " becomes the
    // continuation.
    for (const auto& palavra : rtl::SplitString(texto, " ")) {
      // Once transborda is set, the remaining words run on in atual as one unbroken line. A word
      // longer than the box is kept whole, not split.
      if (transborda || atual.size() + palavra.size() < colunas) {
        atual += palavra + " ";
        continue;
      }
      if (!rtl::Trim(atual).empty()) lista.push_back(atual);
      atual = palavra + " ";
      // A full box sends this word and the rest to the continuation.
      transborda = lista.size() >= linhas;
    }
    // The line being collected is not stored yet when the loop ends. After an overflow atual is
    // the continuation instead, so it must not be added to the box.
    if (!transborda && !rtl::Trim(atual).empty()) lista.push_back(atual);
    for (const auto& l : lista) r.parte += l + "\r\n";
    if (transborda) r.continuacao = atual;
  } else {
    std::vector<std::string> resto = rtl::SplitString(Trocar(Trocar(aTexto, "\r\n", "\n"), "\r", "\n"), "\n");
    // A text that ends with a line break has no empty line after it.
    if (!resto.empty() && resto.back().empty()) resto.pop_back();
    size_t feitas = 0;
    for (size_t i = 0; i < resto.size(); ++i) {
      std::string l = resto[i];
      while (true) {
        // feitas counts printed rows, not source lines, so one long line can use up several. When
        // the box is full, the rest of this line and all later lines go to the continuation
        // without being cut to the width.
        if (feitas >= linhas) {
          r.continuacao += l + "\r\n";
          break;
        }
        ++feitas;
        if (l.size() > colunas) {
          const std::string pedaco = CortarTexto(l, colunas);
          r.parte += pedaco + "\r\n";
          // Only the printed piece is removed, and the remainder goes round again as the next row.
          // This relies on pedaco being the beginning of l.
          l.erase(0, pedaco.size());
          continue;
        }
        r.parte += l + "\r\n";
        break;
      }
    }
  }
  // The heading is added only when something is left over, so an empty continuacao tells that the
  // whole text fitted.
  if (!r.continuacao.empty()) r.continuacao = "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES\r\n" + r.continuacao;
  return r;
}

// ---------------------------------------------------------------------------------------------
TvizNFCeDanfceDados::TvizNFCeDanfceDados(bool aVersao60) : FVersao60(aVersao60) {
  // The tables and their links are built once, here; filling only adds rows. "Dados" is created
  // ahead of the details, which are linked to it by nNF.
  std::vector<CampoImpressao> dados;
  for (const auto& c : kCamposDados) {
    int tamanho = 255;
    if (c == "ContinuaObsContribuinte" || c == "ObsContribuinte") tamanho = 8000;
    // The QR text is printed as a code: the whole text of the schema's size, never a cut one.
    else if (c == "URLQRCode") tamanho = 600;
    else if (c == "TextoLivre") tamanho = 10000;
    dados.push_back({c, tamanho});
  }
  FTabelas.Criar("Dados", dados);
  std::vector<CampoImpressao> itens;
  for (const auto& c : kCamposItens) itens.push_back({c, c == "ItemObs" ? 500 : 255, c == "ItemObs"});
  FTabelas.Criar("DadosItens", itens);
  FTabelas.Criar("vol",
                 std::vector<std::string>{"nNF", "VolQuantidade", "VolEspecie", "VolMarca", "VolNumeracao",
                                          "VolPesoBruto", "VolPesoLiquido"});
  FTabelas.Criar("DadosCobranca", std::vector<std::string>{"nNF", "NumDuplicata", "DtVencimento", "ValorDuplicata"});
  FTabelas.Criar("DadosNFeReferenciada", std::vector<std::string>{"nNF", "ChaveNFeRef"});
  FTabelas.Criar("DadosNF1AReferenciada",
                 std::vector<std::string>{"nNF", "UFNF1ARef", "AnoMesNF1ARef", "ModeloNF1ARef", "SerieNF1ARef",
                                          "NumeroNF1ARef", "CNPJNF1ARef"});
  FTabelas.Criar("DadosNFProdutorRuralReferenciada",
                 std::vector<std::string>{"nNF", "UFNFProdutorRef", "AnoMesNFProdutorRef", "ModeloNFProdutorRef",
                                          "SerieNFProdutorRef", "NumeroNFProdutorRef", "IENFProdutorRef",
                                          "CNPJNFProdutorRef"});
  FTabelas.Criar("DadosCupomFiscalReferenciado",
                 std::vector<std::string>{"nNF", "NumeroECFCupomFiscalRef", "NumeroCOOCupomFiscalRef",
                                          "ModeloCupomFiscalRef"});
  FTabelas.Criar("DadosCTeReferenciado", std::vector<std::string>{"nNF", "ChaveCTeRef"});
  FTabelas.Criar("DadosPagamentos",
                 std::vector<std::string>{"nNF", "formaPagamento", "valorPago", "valorTroco", "valorRecebido", "cnpj",
                                          "bandeira", "cAut", "descricaoFormaPagamento"});
  FTabelas.Criar("InfAdicObsFisco", std::vector<std::string>{"nNF", "InfAdicObsFiscoTexto", "InfAdicObsFiscoCampo"});
  // The link order is the order in which a note's details follow its fields in the report data.
  for (const char* d : {"vol", "DadosNFeReferenciada", "DadosNF1AReferenciada", "DadosNFProdutorRuralReferenciada",
                        "DadosCupomFiscalReferenciado", "DadosCTeReferenciado", "DadosItens", "DadosPagamentos",
                        "DadosCobranca", "InfAdicObsFisco"})
    FTabelas.Ligar(d, "Dados", "nNF");
}

TvizNFCeDanfceDados::~TvizNFCeDanfceDados() = default;

// The pointers refer to tables held by FTabelas. Callers must not delete them or keep them beyond
// the life of this object.
std::vector<data::TClientDataSet*> TvizNFCeDanfceDados::DataSets() const {
  std::vector<data::TClientDataSet*> r;
  for (const auto& n : FTabelas.Nomes()) r.push_back(FTabelas.DataSet(n));
  return r;
}

// Repeats the order of the details linked in the constructor; a new detail table has to be added
// in both places.
std::vector<data::TDataSource*> TvizNFCeDanfceDados::DataSources() const {
  std::vector<data::TDataSource*> r;
  // Every detail of "Dados" in its link order, which is their order inside each note's record.
  for (const char* n : {"Dados", "vol", "DadosNFeReferenciada", "DadosNF1AReferenciada",
                        "DadosNFProdutorRuralReferenciada", "DadosCupomFiscalReferenciado", "DadosCTeReferenciado",
                        "DadosItens", "DadosPagamentos", "DadosCobranca", "InfAdicObsFisco"})
    r.push_back(FTabelas.Source(n));
  return r;
}

void TvizNFCeDanfceDados::LimparDataSets() {
  for (const auto& n : FTabelas.Nomes()) FTabelas.Esvaziar(n);
}

// ---------------------------------------------------------------------------------------------
void TvizNFCeDanfceDados::PopulaDataSet(const std::string& aParametros) {
  // Without this, a second run would add its rows to those of the first.
  LimparDataSets();
  // Rewrites Xml, so it comes before every count and selection made on it.
  PrepararXml();
  // With the rules off the print is a preview: no protocol is demanded, and a phrase set further
  // down marks it as having no fiscal value.
  if (ValidarRegrasNegocio) ValidarNota();
  FNamespace = BuscarSemCaixa(Xml, std::string(" ") + kNsDeclaracao) != std::string::npos;
  const int notas = vizXmlUtils::ContarTags(Xml, "infNFe");
  FItensXml = static_cast<int>(Elementos(Xml, "det").size());
  const auto infNFes = Elementos(Xml, "infNFe");
  for (int n = 0; n < notas; ++n) {
    // The filling methods below read this text. The default namespace is taken out, since helpers
    // such as Varrer compare tags literally and would miss one that carries a declaration.
    FXmlNF = vizXmlUtils::RemoverNamespacePadrao(ObterXmlNota(n), vizXmlUtils::kNsNFe);
    FTabelas.Novo("Dados");
    // The order of these calls matters. The recipient comes before the barcode, which reads DestUF
    // and DestCNPJ; the identification comes before the volumes, which copy nNF; the volumes come
    // before the complementary information, which lists them.
    PreencherEmitente();
    PreencherDestinatario();
    PreencherMensagemProtocolo();
    PreencherEntrega();
    PreencherIdentificacao();
    PreencherTotais();
    PreencherTransporte();
    PreencherVeiculo();
    PreencherVolumes();
    PreencherVolumesCabecalho();
    PreencherCodigoBarras();
    PreencherInformacoesComplementares();
    PreencherTotaisISSQN();
    PreencherDigestValue();
    PreencherParametrosAvancados(aParametros);
    // Comes after PreencherIdentificacao so that the preview phrase replaces the homologation
    // phrase that method may have set.
    if (!ValidarRegrasNegocio) Set("Dados", "FraseHomologacao", "\rPREVISÃO DE DANFCE. SEM VALOR FISCAL");
    auto logico = [&](const char* campo, bool v) { Set("Dados", campo, v ? "T" : "F"); };
    logico("ExibirDetalhamentoNFCe", ExibirDetalhamento);
    logico("ExibirAcrescimoEDesconto", ExibirAcrescimoEDesconto);
    logico("ImprimirFrete", ImprimirFrete);
    logico("ImprimirFreteProduto", ImprimirFreteProduto);
    logico("ImprimirISSQNProduto", ImprimirISSQNProduto);
    logico("ImprimecAut", ImprimecAut);
    logico("MensagemIcmsMonofasico", MensagemIcmsMonofasico);
    if (ImprimirTarjaCancelada) Set("Dados", "TarjaCancelada", "NOTA CANCELADA");
    // The note's record is posted before its items, references and payments are written. It
    // remains the current record, from which the later methods read nNF.
    FTabelas.Gravar("Dados");
    // The number of notes and this list come from two different calls, so the index is checked; a
    // note beyond the list gets an empty text instead of an access out of range.
    const std::string infNFe =
        static_cast<size_t>(n) < infNFes.size()
            ? vizXmlUtils::RemoverNamespacePadrao(infNFes[static_cast<size_t>(n)], vizXmlUtils::kNsNFe)
            : std::string();
    PreencherItens(infNFe);
    PreencherReferencias(infNFe);
    PreencherPagamentos(infNFe, aParametros);
    PreencherDuplicatas();
    PreencherObservacoesFisco();
  }
}

void TvizNFCeDanfceDados::PrepararXml() {
  if (Xml.find("<?xml") != std::string::npos) {
    // An XML declaration is allowed only at the very start of a document, so it is dropped up to
    // its ">" before the text is wrapped in "root".
    const size_t p = Xml.find('>');
    if (p != std::string::npos) Xml = "<root>" + Xml.substr(p + 1) + "</root>";
  }
  // Several documents one after the other become one (each may carry its own declaration).
  if (!vizXmlUtils::cte::IsValidXml(Xml)) {
    std::string corpo = Xml;
    // Each pass removes one declaration or other processing instruction and searches again from
    // the start. One that is never closed ends the loop, and the validity check below decides.
    for (size_t a; (a = corpo.find("<?")) != std::string::npos;) {
      const size_t b = corpo.find("?>", a);
      if (b == std::string::npos) break;
      corpo.erase(a, b + 2 - a);
    }
    // The text may already have been wrapped above, which gives a root within a root. Elementos
    // finds its elements at any depth, so the extra level changes nothing for it.
    Xml = "<root>" + corpo + "</root>";
    if (!vizXmlUtils::cte::IsValidXml(Xml))
      throw EvizNFCeReportException("XML para impressão da Danfce inválido.", DiretorioLogErro);
  }
  // A text without a coupon (a file name given for the XML) is no DANFCE: it printed as an empty one.
  if (vizXmlUtils::ContarTags(Xml, "infNFe") < 1)
    throw EvizNFCeReportException("XML para impressão da Danfce inválido.", DiretorioLogErro);
}

// Reads the whole Xml rather than FXmlNF, and raises EConvertError when tpEmis is empty or no
// integer.
int TvizNFCeDanfceDados::GetTipoEmissao() const { return Inteiro(vizNFCeUtils::ObterValorTag("tpEmis", Xml)); }

// Only emission types 1 and 3 must carry their authorisation; the others return at once. Each note
// is matched by position with its own nfeProc, which needs a protNFe, the cStat "100" and a
// protocol number.
void TvizNFCeDanfceDados::ValidarNota() {
  const int tipo = GetTipoEmissao();
  if (tipo != 1 && tipo != 3) return;
  const int notas = vizXmlUtils::ContarTags(Xml, "infNFe");
  const auto procs = Elementos(Xml, "nfeProc");
  for (int n = 0; n < notas; ++n) {
    // With fewer nfeProc elements than notes, proc stays empty and fails the first test below.
    const std::string proc = static_cast<size_t>(n) < procs.size() ? procs[static_cast<size_t>(n)] : std::string();
    if (proc.find("protNFe") == std::string::npos)
      throw EvizNFCeReportException("O Xml não é válido para impressão em modo Normal", DiretorioLogErro);
    if (vizNFCeUtils::ObterValorTag("cStat", proc) != "100")
      throw EvizNFCeReportException("Danfce não autorizada para Impressão.", DiretorioLogErro);
    if (vizNFCeUtils::ObterValorTag("nProt", proc).empty())
      throw EvizNFCeReportException("Número de Protocolo não encontrado.", DiretorioLogErro);
  }
}

// Decides how much of the document the filling methods see. Where a protocol is expected the whole
// nfeProc is returned, because nProt and dhRecbto lie outside NFe and PreencherIdentificacao looks
// for them in the same text. Otherwise the n-th NFe, or a bare infNFe, is enough.
std::string TvizNFCeDanfceDados::ObterXmlNota(int n) {
  const std::string nome = Elementos(Xml, "NFe").empty() ? "infNFe" : "NFe";
  auto enesimo = [&](const std::string& aNome) {
    const auto e = Elementos(Xml, aNome);
    return static_cast<size_t>(n) < e.size() ? e[static_cast<size_t>(n)] : std::string();
  };
  if (!ValidarRegrasNegocio) return enesimo(nome);
  const int tipo = GetTipoEmissao();
  const bool proc = Xml.find("nfeProc") != std::string::npos;
  if ((tipo == 1 || tipo == 3 || tipo == 9) && proc) return enesimo("nfeProc");
  if (tipo == 4 && Xml.find("nProt") != std::string::npos) {
    const std::string nota = enesimo("nfeProc");
    // Takes the place of the values given as parameters; PreencherIdentificacao prints them
    // afterwards. When the document holds no protocol, the parameter values stand.
    ProtocoloEPEC = vizNFCeUtils::ObterValorTag("nProt", nota);
    DataHoraEPEC = vizNFCeUtils::ObterValorTag("dhRecbto", nota);
    return nota;
  }
  return enesimo(nome);
}

std::string TvizNFCeDanfceDados::Grupo(const std::string& aTag, const std::string& aXml, bool aLinhas) const {
  // Rebuilds the group without its attributes, so that a later Tag call sees this group alone. An
  // absent group gives an empty pair of tags, never an empty text.
  std::string g = "<" + aTag + ">" + vizNFCeUtils::ObterValorTag(aTag, aXml) + "</" + aTag + ">";
  // The delimiter becomes the character reference of a carriage return; callers that ask for this
  // unescape the text afterwards.
  if (aLinhas && !LineDelimiter.empty()) g = Trocar(g, LineDelimiter, "&#xD;");
  return g;
}

// The DANFCE's own row of the parties: the recipient's country code. The emitter and the delivery
// place print their CNPJ only; the recipient's CNPJ or CPF comes before a foreigner's id, and a note
// without a recipient leaves its fields empty.
void TvizNFCeDanfceDados::PreencherEmitente() { leitura::PreencherParte(FTabelas, FXmlNF, leitura::kEmitente, {"CNPJ"}); }

void TvizNFCeDanfceDados::PreencherDestinatario() {
  if (vizNFCeUtils::ObterValorTag("dest", FXmlNF).empty()) return;
  leitura::PreencherParte(FTabelas, FXmlNF, leitura::kDestinatario, {"CNPJ", "CPF", "idEstrangeiro"},
                          {{"DestPaisCod", "cPais"}});
}

void TvizNFCeDanfceDados::PreencherMensagemProtocolo() {
  const std::string msg = Tag("xMsg", ConteudoElemento("infProt", FXmlNF));
  std::vector<std::string> partes;
  // Line breaks and "|" both separate, and empty pieces are dropped. A single piece prints the
  // message as it came, two are joined, and from three on the second and third are printed:
  // "A|B|C|D" gives "B C".
  for (const auto& p : rtl::SplitString(Trocar(Trocar(Trocar(msg, "\r\n", "|"), "\n", "|"), "\r", "|"), "|"))
    if (!p.empty()) partes.push_back(p);
  if (partes.size() <= 1) Set("Dados", "xMsg", msg);
  else if (partes.size() == 2) Set("Dados", "xMsg", partes[0] + " " + partes[1]);
  else Set("Dados", "xMsg", partes[1] + " " + partes[2]);
}

void TvizNFCeDanfceDados::PreencherEntrega() {
  leitura::PreencherParte(FTabelas, FXmlNF, leitura::kEntrega, {"CNPJ"});
}

void TvizNFCeDanfceDados::PreencherIdentificacao() {
  const std::string ide = Grupo("ide", FXmlNF);
  const std::string tpEmis = Tag("tpEmis", ide);
  // DtEmissaoFormatoOriginal keeps dhEmi as written, because the QR-code text is built from that
  // form, while DtEmissao below is converted for printing.
  for (auto [campo, tag] : {std::pair{"tpEmis", "tpEmis"},
                            {"tpImp", "tpImp"},
                            {"NatOper", "natOp"},
                            {"Serie", "serie"},
                            {"DtEmissaoFormatoOriginal", "dhEmi"},
                            {"indPag", "indPag"},
                            {"tpAmb", "tpAmb"},
                            {"mod", "mod"},
                            {"nTpNF", "tpNF"}})
    Set("Dados", campo, Tag(tag, ide));
  Set("Dados", "DtEmissao", vizNFCeUtils::ConverterDataPorVersao(Tag("dhEmi", ide), DiretorioLogErro));
  Set("Dados", "DtSaida", vizNFCeUtils::ConverterDataPorVersao(Tag("dSaiEnt", ide), DiretorioLogErro));
  Set("Dados", "nNF", Preencher(Tag("nNF", ide), 9));
  if (Tag("tpAmb", ide) == "2") Set("Dados", "FraseHomologacao", FraseHomologacao);
  if (tpEmis != "1") Set("Dados", "FraseContingencia", FraseContingencia);
  // For types 1, 3 and 9 the protocol is read from the note itself. For type 4 it comes from
  // ProtocoloEPEC, filled by ObterXmlNota or by the print parameters, and printing stops without
  // it.
  if (tpEmis == "1" || tpEmis == "3" || tpEmis == "9") {
    Set("Dados", "nProt", Tag("nProt", FXmlNF));
    Set("Dados", "dhRecbto", DataHoraImpressa(Tag("dhRecbto", FXmlNF)));
  } else if (tpEmis == "2" || tpEmis == "5") {
    Set("Dados", "nProt", "");
    Set("Dados", "dhRecbto", "");
  } else if (tpEmis == "4") {
    if (ProtocoloEPEC.empty()) throw EvizNFCeReportException("Protocolo de EPEC não foi informado", DiretorioLogErro);
    Set("Dados", "nProtEpec", ProtocoloEPEC);
    Set("Dados", "dhRecbto", DataHoraImpressa(DataHoraEPEC));
  }
  Set("Dados", "hSaida", Tag("hSaiEnt", Xml));
  if (GetTipoEmissao() > 1) {
    const std::string just = Tag("xJust", Xml);
    // Reads back the phrase written above and adds the reason, as in "phrase [reason]", so it must
    // stay after that assignment.
    Set("Dados", "FraseContingencia", Get("Dados", "FraseContingencia") + " [" + just + "]");
    Set("Dados", "dhContingencia", Tag("dhCont", Xml));
    Set("Dados", "JustContingencia", just);
  }
  if (FVersao60) Set("Dados", "URLChave", Tag("urlChave", Xml));
}

void TvizNFCeDanfceDados::PreencherTotais() {
  const std::string g = Grupo("total", FXmlNF);
  // The tags are sought within the total group, so that the vBC or vProd of an item is not taken
  // for the note's.
  for (auto [campo, tag] : {std::pair{"BaseCalcIcms", "vBC"},
                            {"ValorIcms", "vICMS"},
                            {"BaseCalcIcmsSubs", "vBCST"},
                            {"ValorIcmsSubs", "vST"},
                            {"ValorTotProd", "vProd"},
                            {"ValorFrete", "vFrete"},
                            {"ValorSeguro", "vSeg"},
                            {"Desconto", "vDesc"},
                            {"OutrasDesp", "vOutro"},
                            {"ValorIPI", "vIPI"},
                            {"ValorTotNota", "vNF"},
                            {"ValorTotCOFINS", "vCOFINS"},
                            {"ValorTotPIS", "vPIS"},
                            {"ValorTotTrib", "vTotTrib"},
                            {"ValorTotOutro", "vOutro"}})
    Set("Dados", campo, Valor(tag, g));
  // The service totals have a vOutro of their own; narrowing the text to ISSQNtot keeps it apart
  // from OutrasDesp.
  Set("Dados", "ValorTotOutroServico", Valor("vOutro", Grupo("ISSQNtot", g)));
  // Freight shown apart is not an addition.
  const bool freteAParte = ImprimirFrete || (ExibirDetalhamento && ImprimirFreteProduto);
  // With freight 10,00, insurance 2,00 and other expenses 1,00 the result is 13,00, or 3,00 when
  // the freight is shown on its own. The fields are read back as numbers, so they must have been
  // written before.
  const double soma = (freteAParte ? 0 : NumeroBR(Get("Dados", "ValorFrete"))) + NumeroBR(Get("Dados", "ValorSeguro")) +
                      NumeroBR(Get("Dados", "OutrasDesp")) + NumeroBR(Get("Dados", "ValorTotOutroServico"));
  Set("Dados", "ValorAcrescimo", FormatarValor(TextoCurto(soma)));
}

void TvizNFCeDanfceDados::PreencherTransporte() {
  const std::string g = Grupo("transp", FXmlNF);
  const std::string mod = vizNFCeUtils::ObterValorTag("modFrete", g);
  Set("Dados", "TraModFrete", mod);
  const std::string tr = Grupo("transporta", g);
  // The CPF stands in only when the carrier has no CNPJ.
  Set("Dados", "TraCNPJ", Tag("CNPJ", tr).empty() ? Tag("CPF", tr) : Tag("CNPJ", tr));
  for (auto [campo, tag] :
       {std::pair{"TraNome", "xNome"}, {"TraIE", "IE"}, {"TraEnd", "xEnder"}, {"TraMun", "xMun"}, {"TraUF", "UF"}})
    Set("Dados", campo, Tag(tag, g));
  static const std::map<std::string, std::string> kSufixos = {
      {"0", "-Emitente"}, {"1", "-Dest/Rem"}, {"2", "-Terceiros"}, {"9", "-Sem Frete"}};
  auto it = kSufixos.find(mod);
  // "1" prints as "1-Dest/Rem". A mode without a suffix leaves this field blank, while TraModFrete
  // still holds the code.
  Set("Dados", "TraDescMod", it == kSufixos.end() ? std::string() : mod + it->second);
}

void TvizNFCeDanfceDados::PreencherVeiculo() {
  const std::string g = Grupo("veicTransp", FXmlNF);
  Set("Dados", "VeiCodigoANTT", Tag("RNTC", g));
  Set("Dados", "VeiPlaca", Tag("placa", g));
  Set("Dados", "VeiUF", Tag("UF", g));
}

void TvizNFCeDanfceDados::PreencherVolumes() {
  // Taken from the open "Dados" record, already padded to nine digits by PreencherIdentificacao;
  // it ties each volume to its note.
  const std::string nNF = Get("Dados", "nNF");
  for (const auto& v : Varrer(FXmlNF, "transp", "vol")) {
    FTabelas.Novo("vol");
    Set("vol", "nNF", nNF);
    for (auto [campo, tag] : {std::pair{"VolQuantidade", "qVol"},
                              {"VolEspecie", "esp"},
                              {"VolMarca", "marca"},
                              {"VolNumeracao", "nVol"}})
      Set("vol", campo, Tag(tag, v));
    const std::string pesoL = vizNFCeUtils::ObterValorTag("pesoL", v), pesoB = vizNFCeUtils::ObterValorTag("pesoB", v);
    // Weights print with three decimals; a missing one stays blank instead of being formatted as a
    // number.
    Set("vol", "VolPesoLiquido", pesoL.empty() ? "" : FormatarValor(pesoL, 3));
    Set("vol", "VolPesoBruto", pesoB.empty() ? "" : FormatarValor(pesoB, 3));
    FTabelas.Gravar("vol");
  }
}

void TvizNFCeDanfceDados::PreencherVolumesCabecalho() { vizPrintData::PreencherVolumesCabecalho(FTabelas, ImprimirVolume); }

void TvizNFCeDanfceDados::PreencherCodigoBarras() {
  const std::string id = vizXmlUtils::SelecionarPrimeiro(FXmlNF, "//*[local-name()='infNFe']/@Id", "", true);
  // The Id is a three-character prefix followed by the access key, and removing it leaves the 44
  // characters that the QR-code functions demand. A shorter Id gives an empty key.
  Set("Dados", "CodBarra", id.size() > 3 ? id.substr(3) : std::string());
  const std::string tpEmis = vizNFCeUtils::ObterValorTag("tpEmis", FXmlNF);
  if (tpEmis != "2" && tpEmis != "5") return;
  auto uf = CodigosUF().find(Get("Dados", "DestUF"));
  // The point is removed and the amount is later padded to 14 digits: "150.00" becomes "15000" and
  // then "00000000015000".
  std::string vNF = vizNFCeUtils::ObterValorTag("vNF", FXmlNF);
  if (const size_t p = vNF.find('.'); p != std::string::npos) vNF.erase(p, 1);
  // A comparison of texts, not of numbers: exactly "0.00" gives "2", everything else "1".
  auto flag = [&](const char* tag) { return vizNFCeUtils::ObterValorTag(tag, FXmlNF) == "0.00" ? "2" : "1"; };
  // dEmi is preferred and dhEmi stands in for it. Both hold the day at index 8, so "2024-05-17"
  // gives "17"; a text shorter than 10 characters gives no day.
  std::string dia = vizNFCeUtils::ObterValorTag("dEmi", FXmlNF);
  if (dia.empty()) dia = vizNFCeUtils::ObterValorTag("dhEmi", FXmlNF);
  Set("Dados", "CodBarraDadosNFe",
      vizNFCeUtils::CalcularCodigoBarrasAdic(uf == CodigosUF().end() ? "" : uf->second, tpEmis,
                                             Preencher(Get("Dados", "DestCNPJ"), 14), Preencher(vNF, 14), flag("vBC"),
                                             flag("vBCST"), dia.size() >= 10 ? dia.substr(8, 2) : "",
                                             DiretorioLogErro));
}

void TvizNFCeDanfceDados::PreencherInformacoesComplementares() {
  // Unescaping comes before the tags are read, so the line breaks that Grupo put in as references
  // reach the fields as real characters.
  const std::string g = vizCodes::Unescape(Grupo("infAdic", FXmlNF, true));
  std::string fisco = vizNFCeUtils::ObterValorTag("infAdFisco", g);
  const std::string cpl = vizNFCeUtils::ObterValorTag("infCpl", g);
  // Grupo returns an empty pair of tags for an absent group, so this comparison, not a test for an
  // empty text, tells that there is no infAdic.
  if (g != "<infAdic></infAdic>") {
    Set("Dados", "XTexto", vizNFCeUtils::ObterValorTag("xTexto", g));
    Set("Dados", "XCampo", cpl);
  }
  if (!fisco.empty()) fisco = "\r\nObservações destinadas ao Fisco:\r\n" + fisco;
  std::string volumes;
  auto* vol = FTabelas.DataSet("vol");
  // Volumes are listed here only when there are two or more. The loop walks the rows that
  // PreencherVolumes posted and moves the cursor of "vol".
  if (ImprimirVolume && vol->RecordCount() > 1)
    for (vol->First(); !vol->Eof(); vol->Next())
      volumes += "Esp.: " + Get("vol", "VolEspecie") + " Marca: " + Get("vol", "VolMarca") +
                 " Num.: " + Get("vol", "VolNumeracao") + "\r\n";
  // All pieces are broken as one text and share the box. The remarks for the tax office come last,
  // so they are the first to pass into the continuation.
  const auto q = QuebrarInformacoesComplementares(TextoIcmsMonofasico() + volumes + cpl + fisco, InfCplMaxCol,
                                                  InfCplMaxRow, InfCplQuebrarLinhaAut);
  Set("Dados", "ObsContribuinte", q.parte);
  Set("Dados", "ContinuaObsContribuinte", q.continuacao);
  Set("Dados", "QuantidadeItensNota", std::to_string(FItensXml));
}

std::string TvizNFCeDanfceDados::TextoIcmsMonofasico() const {
  if (!MensagemIcmsMonofasico) return {};
  const std::string tot = Grupo("total", FXmlNF);
  // Quantity and tax come from the note's totals. The rate is found only in the item's tax group,
  // so it is handed in.
  auto linha = [&](const char* titulo, const char* bc, const std::string& aliq, const char* valor) {
    return std::string("ICMS monofásico ") + titulo + ": BC " + Valor(bc, tot) + " (em litros); Alíquota: R$ " +
           FormatarValor(aliq) + "; ICMS mono: R$ " + Valor(valor, tot) + "\r\n";
  };
  const std::string proprio = "próprio", retencao = "sujeito a retenção";
  std::string t;
  const std::string g02 = vizNFCeUtils::ObterValorTag("ICMS02", FXmlNF);
  if (!g02.empty() && Positivo(vizNFCeUtils::ObterValorTag("qBCMono", tot)))
    t += linha(proprio.c_str(), "qBCMono", vizNFCeUtils::ObterValorTag("adRemICMS", g02), "vICMSMono");
  const std::string g15 = vizNFCeUtils::ObterValorTag("ICMS15", FXmlNF);
  if (!g15.empty()) {
    // ICMS15 can give two lines, one for the issuer's own tax and one for the retained tax, each
    // printed only when its own total quantity is above zero.
    if (Positivo(vizNFCeUtils::ObterValorTag("qBCMono", tot)))
      t += linha(proprio.c_str(), "qBCMono", vizNFCeUtils::ObterValorTag("adRemICMS", g15), "vICMSMono");
    if (Positivo(vizNFCeUtils::ObterValorTag("qBCMonoReten", tot)))
      t += linha(retencao.c_str(), "qBCMonoReten", vizNFCeUtils::ObterValorTag("adRemICMSReten", g15),
                 "vICMSMonoReten");
  }
  if (!vizNFCeUtils::ObterValorTag("ICMS53", FXmlNF).empty())
    t += "ICMS monofásico sobre combustíveis diferido conforme Convênio ICMS 199/2022\r\n";
  if (!vizNFCeUtils::ObterValorTag("ICMS61", FXmlNF).empty())
    t += "ICMS monofásico sobre combustíveis cobrado anteriormente conforme Convênio ICMS 199/2022";
  // The leading break starts the message on a new line; without any message the text stays empty,
  // so the box does not begin with a blank line.
  return t.empty() ? t : "\r\n" + t;
}

void TvizNFCeDanfceDados::PreencherTotaisISSQN() {
  const std::string g = Grupo("ISSQNtot", FXmlNF);
  Set("Dados", "ValorTotServ", Valor("vServ", g));
  // Within ISSQNtot, vBC is the base of the services, distinct from the ICMS base that
  // PreencherTotais stores.
  Set("Dados", "BaseCalcISSQN", Valor("vBC", g));
  Set("Dados", "ValorTotISSQN", Valor("vISS", g));
}

void TvizNFCeDanfceDados::PreencherDigestValue() {
  // The signature's digest is used when present. The SHA-1 calculated in its place also has 28
  // characters in Base64, so it passes the length check of the QR-code text.
  std::string digest = vizNFCeUtils::ObterValorTag("DigestValue", FXmlNF);
  // An offline note not yet signed: the digest of the note as it stands.
  if (digest.empty() && GetTipoEmissao() == 9) digest = crypto::Base64Encode(crypto::Digest("SHA1", FXmlNF));
  Set("Dados", "digestValue", digest);
}

void TvizNFCeDanfceDados::PreencherParametrosAvancados(const std::string& aParametros) {
  const std::string lista = ParamsAvancados(aParametros);
  // "|" stands for a line break here, because a real one would end the parameter's line. An absent
  // entry leaves the field as it is, which holds for the two entries below as well.
  if (const std::string livre = ValorEntrada(lista, "textoLivre"); !livre.empty())
    Set("Dados", "TextoLivre", Trocar(livre, "|", "\r"));
  if (const std::string lateral = ValorEntrada(lista, "QRCodeLateral"); !lateral.empty())
    Set("Dados", "QRCodeLateral", lateral);
  if (const std::string via = ValorEntrada(lista, "IDENTIFICACAOVIA"); !via.empty()) Set("Dados", "IdentificacaoVia", via);
}

void TvizNFCeDanfceDados::PreencherItens(const std::string& aInfNFe) {
  for (const auto& det : Elementos(aInfNFe, "det")) {
    FTabelas.Novo("DadosItens");
    // nItem is an attribute of det, which is the root of the fragment that Elementos returned.
    PreencherItem(det, vizXmlUtils::SelecionarPrimeiro(det, "/*/@nItem", "", true));
    FTabelas.Gravar("DadosItens");
  }
}

void TvizNFCeDanfceDados::PreencherItem(const std::string& aItem, const std::string& aNumero) {
  const std::string T = "DadosItens";
  Set(T, "Item", aNumero);
  for (auto [campo, tag] : {std::pair{"ItemCodigo", "cProd"},
                            {"ItemEAN", "cEAN"},
                            {"ItemEANTributada", "cEANTrib"},
                            {"ItemCBarra", "cBarra"},
                            {"ItemCBarraTributada", "cBarraTrib"},
                            {"ItemNCM", "NCM"},
                            {"ItemCST", "CST"},
                            {"ItemORIG", "orig"},
                            {"ItemCFOP", "CFOP"},
                            {"ItemUnidade", "uCom"}})
    Set(T, campo, Tag(tag, aItem));
  // Keeps line breaks inside a text: Grupo turns the delimiter into a character reference, and
  // Unescape turns that into the character.
  auto comLinhas = [&](const char* tag) { return vizCodes::Unescape(Tag(tag, Grupo(tag, aItem, true))); };
  Set(T, "ItemDescricao", comLinhas("xProd"));
  Set(T, "ItemInfAdProd", comLinhas("infAdProd"));
  Set(T, "ItemObs", comLinhas("infAdProd"));
  Set(T, "ItemQuantidade", TruncarQuatroCasas(Valor("qCom", aItem)));
  const std::string vUnit = Valor("vUnCom", aItem);
  // Prices show at least four decimals and lose no significant one: "2,5" prints as "2,5000",
  // "1,234567000" as "1,234567".
  Set(T, "ItemVUnit", ExcedeCasasDecimais(vUnit, 4) ? TruncarUltimaCasaSignificativa(vUnit) : TruncarQuatroCasas(vUnit));
  for (auto [campo, tag] : {std::pair{"ItemVTotal", "vProd"},
                            {"ItemVDesc", "vDesc"},
                            {"ItemVTotTrib", "vTotTrib"},
                            {"ItemVOutro", "vOutro"},
                            {"ItemVFrete", "vFrete"},
                            {"ItemVISSQN", "vISSQN"}})
    Set(T, campo, TruncarDuasCasas(Valor(tag, aItem)));
  for (const char* c : {"nBico", "nBomba", "nTanque", "vEncIni", "vEncFin"}) Set(T, c, comLinhas(c));
  // Narrowed to the ICMS group because vBC also occurs under PIS and COFINS.
  const std::string icms = Grupo("ICMS", aItem);
  Set(T, "ItemVIcms", Tag("motDesICMS", icms) == "7" ? "" : Valor("vICMS", icms));
  for (auto [campo, tag] : {std::pair{"ItemBCalcIcms", "vBC"},
                            {"ItemAliqIcms", "pICMS"},
                            {"ItemAliqIcmsST", "pICMSST"},
                            {"ItemVIcmsST", "vICMSST"},
                            {"ItemBCalcIcmsST", "vBCST"}})
    Set(T, campo, Valor(tag, icms));
  for (const char* grupo : {"PIS", "COFINS"}) {
    const std::string g = Grupo(grupo, aItem);
    const std::string s = grupo;
    // Field and tag names are put together from the tax: "PIS" gives ItemVPIS from vPIS and,
    // below, ItemAliqPIS from pPIS.
    Set(T, "ItemV" + s, Valor("v" + s, g));
    Set(T, "ItemBCalc" + s, Valor("vBC", g));
    Set(T, "ItemAliq" + s, Valor("p" + s, g));
    Set(T, "ItemQBCProd" + s, Valor("qBCProd", g));
    Set(T, "ItemVAliqProd" + s, Valor("vAliqProd", g));
    Set(T, "ItemCST" + s, Tag("CST", g));
  }
  // CSOSN replaces the CST written at the top, and an ISSQN item then clears whichever is there.
  // Both lines must stay after that first assignment and in this order.
  if (!Tag("CSOSN", aItem).empty()) Set(T, "ItemCST", Tag("CSOSN", aItem));
  if (!vizNFCeUtils::ObterValorTag("ISSQN", aItem).empty()) Set(T, "ItemCST", "");
}

void TvizNFCeDanfceDados::PreencherReferencias(const std::string& aInfNFe) {
  vizPrintData::PreencherReferencias(FTabelas, aInfNFe, Get("Dados", "nNF"));
}

void TvizNFCeDanfceDados::PreencherPagamentos(const std::string& aInfNFe, const std::string& aParametros) {
  const std::string lista = rtl::UpperCase(rtl::Trim(ParamsAvancados(aParametros)));
  auto dinheiro = [](const std::string& v) {
    if (v.empty()) return v;
    double n = 0;
    // The point is turned into the Brazilian comma first, so "10.5" and "10,5" both give "10,50".
    // A value with a thousands mark is therefore not accepted.
    if (!rtl::TryStrToFloat(Trocar(v, ".", ","), n, rtl::TFormatSettings::Brazilian()))
      throw rtl::EConvertError(rtl::Format("'%s' não é um valor válido", {v}));
    return rtl::FormatFloat("0.00", n, rtl::TFormatSettings::Brazilian());
  };
  // Worked out once, before the loop: the parameters hold one change and one received amount,
  // which serve all payment rows.
  const std::string trocoParam = lista.empty() ? "" : dinheiro(rtl::Trim(ValorEntrada(lista, "VALORTROCO")));
  const std::string recebido = lista.empty() ? "" : dinheiro(rtl::Trim(ValorEntrada(lista, "VALORRECEBIDO")));
  const auto pags = Elementos(aInfNFe, "pag");
  // In the newer version each detPag is a payment; in the other the pag element itself is one.
  const auto pagamentos = FVersao60 ? Elementos(aInfNFe, "detPag") : pags;
  for (const auto& p : pagamentos) {
    FTabelas.Novo("DadosPagamentos");
    const std::string tPag = Tag("tPag", p);
    Set("DadosPagamentos", "formaPagamento", tPag);
    Set("DadosPagamentos", "valorPago", Valor("vPag", p));
    const std::string card = Grupo("card", p);
    Set("DadosPagamentos", "cnpj", Tag("CNPJ", card));
    Set("DadosPagamentos", "bandeira", Tag("tBand", card));
    Set("DadosPagamentos", "cAut", Tag("cAut", card));
    const std::string xPag = Tag("xPag", p);
    // For code 99 the note's own description is used when it has one; otherwise the table gives
    // "Outros".
    Set("DadosPagamentos", "descricaoFormaPagamento",
        tPag == "99" && !xPag.empty() ? xPag : DescricaoFormaPagamento(tPag));
    std::string troco = trocoParam;
    // In the newer version the change is read from the first pag, so all rows show the same
    // amount; in the other it belongs to the payment itself. A value in the XML wins over the
    // VALORTROCO parameter, and without either the change is zero.
    const std::string trocoXml = vizNFCeUtils::ObterValorTag("vTroco", FVersao60 ? (pags.empty() ? "" : pags[0]) : p);
    if (!trocoXml.empty()) troco = trocoXml;
    Set("DadosPagamentos", "valorTroco", FormatarValor(troco.empty() ? "0.00" : troco));
    Set("DadosPagamentos", "valorRecebido", FormatarValor(recebido));
    FTabelas.Gravar("DadosPagamentos");
  }
}

void TvizNFCeDanfceDados::PreencherDuplicatas() {
  const std::string nNF = Get("Dados", "nNF");
  for (const auto& dup : Varrer(FXmlNF, "cobr", "dup")) {
    FTabelas.Novo("DadosCobranca");
    Set("DadosCobranca", "nNF", nNF);
    Set("DadosCobranca", "NumDuplicata", Tag("nDup", dup));
    const std::string d = vizNFCeUtils::ObterValorTag("dVenc", dup);
    // Copy counts from 1: "2024-05-17" is printed as "17/05/2024".
    Set("DadosCobranca", "DtVencimento", rtl::Copy(d, 9, 2) + "/" + rtl::Copy(d, 6, 2) + "/" + rtl::Copy(d, 1, 4));
    Set("DadosCobranca", "ValorDuplicata", Valor("vDup", dup));
    FTabelas.Gravar("DadosCobranca");
  }
}

void TvizNFCeDanfceDados::PreencherObservacoesFisco() {
  const std::string infNFe = vizXmlUtils::SelecionarPrimeiro(FXmlNF, "//*[local-name()='infNFe']");
  for (const auto& obs : Elementos(infNFe, "obsCont")) {
    FTabelas.Novo("InfAdicObsFisco");
    // The name of the remark is an attribute of the element, while its text is a child element,
    // hence the two ways of reading them.
    Set("InfAdicObsFisco", "InfAdicObsFiscoCampo", vizXmlUtils::SelecionarPrimeiro(obs, "/*/@xCampo", "", true));
    Set("InfAdicObsFisco", "InfAdicObsFiscoTexto", Tag("xTexto", obs));
    FTabelas.Gravar("InfAdicObsFisco");
  }
}

}  // namespace vizPrintData
