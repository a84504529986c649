/*
 * Turns the current row of a data set into the JSON bodies of the slip service. Each map is a list
 * of column, field and type entries, built on its first use and then shared by reference for the
 * life of the program. EscreveCampos walks a list in order and EscreveCampo converts one entry by
 * its JSON type and by the kind of the column. Since the object keeps insertion order, the order
 * of a list is the order of the fields sent. The text helpers at the end work on UTF-8 by whole
 * characters where accents matter, and MensagensObservacao uses RemoveAcento among them.
 */
#include "slips/UDeDadosParaJSON.h"

#include <cmath>
#include <cstdio>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace slips {
namespace {

using T = TJSONTipoCampo;

TListaCampos SoNomes(std::initializer_list<std::pair<const char*, T>> chaves) {
  TListaCampos l;
  for (const auto& [chave, tipo] : chaves) {
    (void)chave;
    l.emplace_back("", "", tipo);
  }
  return l;
}

bool Inteira(data::TFieldType t) {
  return t == data::ftSmallint || t == data::ftInteger || t == data::ftWord || t == data::ftLargeint ||
         t == data::ftAutoInc;
}

// BCD columns belong here too, so they are read through AsFloat and written with a decimal comma
// like the floating ones.
bool Flutuante(data::TFieldType t) {
  return t == data::ftFloat || t == data::ftCurrency || t == data::ftBCD || t == data::ftFMTBcd;
}

bool Data(data::TFieldType t) { return t == data::ftDate || t == data::ftDateTime || t == data::ftTimeStamp; }

// The text of a column as the module's data sets give it (dates as "dd/mm/yyyy", numbers Brazilian).
std::string TextoColuna(const data::TField& f) {
  if (f.IsNull()) return "";
  const rtl::TFormatSettings br = rtl::TFormatSettings::Brazilian();
  if (Data(f.DataType())) {
    const rtl::TDateTime d = f.AsDateTime();
    // A TDateTime counts days, with the time as the fraction: 45000.5 is noon and prints its time,
    // while 45000.0 prints the date alone. A date-and-time column holding exactly midnight
    // therefore loses its "00:00:00".
    return rtl::FormatDateTime(d == std::floor(d) || f.DataType() == data::ftDate ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss",
                               d, br);
  }
  if (Flutuante(f.DataType())) return rtl::FloatToStr(f.AsFloat(), br);
  return f.AsString();
}

}  // namespace

// An entry with an empty column name still sends its field, with the default of its type, which
// for these texts is "". Removing such an entry would drop the field from the body, and moving one
// would change the field order.
const TListaCampos& ListaCamposBoleto() {
  static const TListaCampos l = [] {
    const std::pair<const char*, const char*> texto[] = {
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento"},
        {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero"},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV"},
        {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero"},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco"},
        {"CNPJ_CLIENTE", "SacadoCPFCNPJ"},
        {"EMAIL_FINANCEIRO", "SacadoEmail"},
        {"ENDERECO_NUMERO_REGBOLETO", "SacadoEnderecoNumero"},
        {"BAIRRO", "SacadoEnderecoBairro"},
        {"CEP", "SacadoEnderecoCep"},
        {"CIDADE", "SacadoEnderecoCidade"},
        {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento"},
        {"ENDERECO", "SacadoEnderecoLogradouro"},
        {"SacadoEnderecoPais", "SacadoEnderecoPais"},
        {"UF", "SacadoEnderecoUf"},
        {"NOME_CLIENTE", "SacadoNome"},
        {"SacadoTelefone", "SacadoTelefone"},
        {"SacadoCelular", "SacadoCelular"},
        {"DATA_EMISSAO", "TituloDataEmissao"},
        {"DATA_VENCIMENTO", "TituloDataVencimento"},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero"},
        {"NUMERO_TITULO", "TituloNumeroDocumento"},
        {"VALOR", "TituloValor"},
        {"ACEITE_COBRANCA", "TituloAceite"},
        {"TituloDocEspecie", "TituloDocEspecie"},
        {"", "TituloCodDesconto"},
        {"DATA_DESCONTO", "TituloDataDesconto"},
        {"DESCONTO", "TituloValorDescontoTaxa"},
        {"", "TituloCodDesconto2"},
        {"", "TituloDataDesconto2"},
        {"", "TituloValorDescontoTaxa2"},
        {"", "TituloCodigoJuros"},
        {"", "TituloDataJuros"},
        {"", "TituloValorJuros"},
        {"TituloCodigoMulta", "TituloCodigoMulta"},
        {"TituloDataMulta", "TituloDataMulta"},
        {"MULTA", "TituloValorMultaTaxa"},
        {"CODIGO_PROTESTO", "titulocodprotesto"},
        {"DIAS_PROTESTO", "TituloPrazoProtesto"},
        {"", "TituloCodBaixaDevolucao"},
        {"", "TituloPrazoBaixa"},
        {"", "TituloSacadorAvalista"},
        {"", "TituloSacadorAvalistaEndereco"},
        {"", "TituloSacadorAvalistaCidade"},
        {"", "TituloSacadorAvalistaCEP"},
        {"", "TituloSacadorAvalistaUF"},
        {"", "TituloInscricaoSacadorAvalista"},
        {"", "TituloEmissaoBoleto"},
        {"", "TituloCategoria"},
        {"", "TituloPostagemBoleto"},
        {"", "TituloCodEmissaoBloqueto"},
        {"", "TituloOutrosAcrescimos"},
        {"", "TituloInformacoesAdicionais"},
        {"", "TituloInstrucoes"},
        {"", "TituloParcela"},
        {"", "TituloVariacaoCarteira"},
        {"", "TituloCodigoReferencia"},
        {"", "TituloTipoCobranca"}};
    TListaCampos r;
    // Only TituloValor is money and gets thousands separators and two decimals ("1.234,50"). The
    // other amounts are plain text, so a floating 1234.5 in DESCONTO goes out as "1234,5".
    for (const auto& [coluna, campo] : texto)
      r.emplace_back(coluna, campo, std::string(campo) == "TituloValor" ? T::tpMoney : T::tpString);
    r.emplace_back("hibrido", "hibrido", T::tpBoolean);
    return r;
  }();
  return l;
}

const TListaCampos& ListaCamposImpressao() {
  static const TListaCampos l{TDeDadosParaJSON("TIPO_IMPRESSAO_REGBOLETO", "TipoImpressao", T::tpInteger)};
  return l;
}

const TListaCampos& ListaCamposCedente() {
  static const TListaCampos l = SoNomes(
      {{"CedenteRazaoSocial", T::tpString}, {"CedenteNomeFantasia", T::tpString}, {"CedenteCPFCNPJ", T::tpString},
       {"CedenteEnderecoLogradouro", T::tpString}, {"CedenteEnderecoNumero", T::tpString},
       {"CedenteEnderecoComplemento", T::tpString}, {"CedenteEnderecoBairro", T::tpString},
       {"CedenteEnderecoCEP", T::tpString}, {"CedenteEnderecoCidadeIBGE", T::tpString},
       {"CedenteTelefone", T::tpString}, {"CedenteEmail", T::tpString}});
  return l;
}

const TListaCampos& ListaCamposConta() {
  static const TListaCampos l = SoNomes(
      {{"ContaCodigoBanco", T::tpString}, {"ContaAgencia", T::tpString}, {"ContaAgenciaDV", T::tpString},
       {"ContaNumero", T::tpString}, {"ContaNumeroDV", T::tpString}, {"ContaTipo", T::tpString},
       {"ContaCodigoBeneficiario", T::tpString}, {"ContaCodigoEmpresa", T::tpString},
       {"ContaValidacaoAtiva", T::tpBoolean}, {"ContaImpressaoAtualizada", T::tpBoolean}});
  return l;
}

const TListaCampos& ListaCamposConvenio() {
  static const TListaCampos l = SoNomes(
      {{"ConvenioNumero", T::tpString}, {"ConvenioDescricao", T::tpString}, {"ConvenioCarteira", T::tpString},
       {"ConvenioEspecie", T::tpString}, {"ConvenioPadraoCNAB", T::tpString},
       {"ConvenioReiniciarDiariamente", T::tpBoolean}, {"ConvenioNumeroRemessa", T::tpString},
       {"ConvenioUtilizaVan", T::tpBoolean}, {"Conta", T::tpInteger}, {"ConvenioDensidaDeRemessa", T::tpInteger},
       {"ConvenioApiId", T::tpString}, {"ConvenioApiKey", T::tpString}, {"ConvenioApiSecret", T::tpString},
       {"ConvenioEstacao", T::tpString}, {"ConvenioNossoNumeroBanco", T::tpBoolean}});
  return l;
}

// Sets one field of the object, replacing the value in place if the name is already there. A
// missing column and a null one are not always alike: for tpNumeric a missing column writes the
// number 0, but a null floating column writes an empty string.
void EscreveCampo(const data::TDataSet& ds, const TDeDadosParaJSON& c, TJsonOrdenado& o) {
  // An empty column name is never looked up; it goes straight to the missing-column case of each
  // type.
  const data::TField* f = c.NomeColunaDataSet.empty() ? nullptr : ds.FindField(c.NomeColunaDataSet);
  const std::string& nome = c.NomeColunaAPI;
  const rtl::TFormatSettings br = rtl::TFormatSettings::Brazilian();
  switch (c.TipoDoCampoJSON) {
    case T::tpString:
      // Only the capital "Á" is replaced; "á", "Ã" and the other accented letters stay in the
      // value.
      o[nome] = f ? rtl::StringReplace(TextoColuna(*f), "Á", "A", rtl::rfReplaceAll) : std::string();
      return;
    case T::tpNumeric:
      // The JSON type follows the column: a floating 12.5 becomes the string "12,5", an integer 12
      // the number 12. With a column of another kind the field is not created at all.
      if (!f) o[nome] = 0;
      else if (Flutuante(f->DataType())) o[nome] = TextoColuna(*f);
      else if (Inteira(f->DataType())) o[nome] = f->IsNull() ? 0 : f->AsInteger();
      return;
    case T::tpInteger:
      o[nome] = !f || f->IsNull() ? 0 : f->AsInteger();
      return;
    case T::tpBoolean:
      if (!f || f->IsNull()) {
        o[nome] = false;
      } else if (f->DataType() == data::ftString || f->DataType() == data::ftWideString ||
                 f->DataType() == data::ftMemo) {
        // Text counts as true when its first character after leading blanks is T or Y in either
        // case, so " true" and "yes" are true. Empty text and anything else, "1" included, is
        // false.
        const std::string s = rtl::UpperCase(rtl::TrimLeft(f->AsString()));
        o[nome] = !s.empty() && (s[0] == 'T' || s[0] == 'Y');
      } else {
        o[nome] = f->AsBoolean();
      }
      return;
    case T::tpDate:
    case T::tpDateTime:
      // A missing column or one whose text is blank writes JSON null, not an empty string.
      if (!f || rtl::Trim(f->AsString()).empty()) {
        o[nome] = nullptr;
      } else {
        // The day comes first and the quoted T is copied literally, as in
        // "05-03-2024T14:30:00.000"; "nn" is the minutes, since "mm" is the month.
        o[nome] = rtl::FormatDateTime(c.TipoDoCampoJSON == T::tpDate ? "dd-mm-yyyy" : "dd-mm-yyyy\"T\"hh:nn:ss.zzz",
                                      f->AsDateTime(), br);
      }
      return;
    case T::tpMoney:
      // A missing column writes the number 0, a floating one a formatted string such as
      // "1.234,50". Other kinds, integers included, create no field.
      if (!f) o[nome] = 0;
      else if (Flutuante(f->DataType())) o[nome] = rtl::FormatFloat("#,##0.00", f->AsFloat(), br);
      return;
  }
}

void EscreveCampos(const data::TDataSet& ds, const TListaCampos& lista, TJsonOrdenado& o) {
  for (const TDeDadosParaJSON& c : lista) EscreveCampo(ds, c, o);
}

std::string MontaJsonImpressao(const data::TDataSet& ds, const TListaCampos& lista,
                               const std::vector<std::string>& ids) {
  TJsonOrdenado o = TJsonOrdenado::object();
  EscreveCampos(ds, lista, o);
  o["Boletos"] = ids;
  // Compact output on one line, with accents kept as UTF-8. The strict handler makes the dump
  // throw on invalid UTF-8 rather than send altered text.
  return o.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
}

std::vector<std::string> MensagensObservacao(const std::string& observacao) {
  std::string resto;
  // Line breaks are removed, not turned into spaces, so "A" and "B." on two lines become "AB.".
  for (char ch : observacao)
    if (ch != '\r' && ch != '\n') resto += ch;
  std::vector<std::string> r;
  if (rtl::Trim(resto).empty()) return r;
  // Each pass takes the text up to the next point and erases it from the front. Any point cuts,
  // even inside a number: "Multa de 1.500 reais." gives "Multa de 1." and "500 reais.". The loop
  // ends at eight messages or when no point is left.
  while (r.size() < 8) {
    const std::size_t ponto = resto.find('.');
    if (ponto == std::string::npos) break;
    std::u32string frase = rtl::Utf8ToCodePoints(rtl::Trim(resto.substr(0, ponto + 1)));
    // The cut counts code points, so it cannot split a multi-byte letter. RemoveAcento then gives
    // one byte per code point, which keeps the message within 70 bytes as well. A sentence that is
    // cut loses its final point.
    if (frase.size() > 70) frase.resize(70);
    r.push_back(TFMXUtils::RemoveAcento(rtl::CodePointsToUtf8(frase)));
    resto.erase(0, ponto + 1);
  }
  return r;
}

namespace TFMXUtils {

std::string HexToString(const std::string& hex4) {
  if (hex4.size() != 4) throw rtl::EConvertError("'" + hex4 + "' não é um valor hexadecimal válido");
  char32_t cp = 0;
  for (char ch : hex4) {
    int v;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    else if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    else throw rtl::EConvertError("'" + hex4 + "' não é um valor hexadecimal válido");
    // Each digit shifts the earlier ones up by four bits: "00E7" gives 14 and then 14 * 16 + 7 =
    // 231, the code of "ç".
    cp = cp * 16 + static_cast<char32_t>(v);
  }
  std::string r;
  rtl::AppendUtf8(r, cp);
  return r;
}

std::string ReplaceHexToString(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    if (texto.compare(i, 2, "\\u") == 0) {
      // An escape near the end of the text yields fewer than four characters here, and HexToString
      // raises for it. A complete one takes six characters, hence the step below.
      r += HexToString(texto.substr(i + 2, 4));
      i += 6;
    } else {
      r += texto[i++];
    }
  }
  return r;
}

std::string RemoveAcento(const std::string& texto) {
  // U+00C0 to U+00FF without their accents; '?' where US-ASCII has no counterpart.
  static const char kLatin1[] =
      "AAAAAA?CEEEEIIII"
      "DNOOOOO?OUUUUY??"
      "aaaaaa?ceeeeiiii"
      "dnooooo?ouuuuy?y";
  std::string r;
  // Every code point gives exactly one output byte. The table is indexed from U+00C0: "ç" is
  // U+00E7, position 39, which holds 'c'. The ordinal signs lie below the table and are mapped
  // separately, so "nº" becomes "no".
  for (char32_t cp : rtl::Utf8ToCodePoints(texto)) {
    if (cp < 0x80) r += static_cast<char>(cp);
    else if (cp >= 0xC0 && cp <= 0xFF) r += kLatin1[cp - 0xC0];
    else if (cp == 0xAA) r += 'a';
    else if (cp == 0xBA) r += 'o';
    else r += '?';
  }
  return r;
}

std::string StringToHex(const std::string& texto) {
  std::string r;
  for (char32_t cp : rtl::Utf8ToCodePoints(texto)) {
    char buf[16];
    // Two digits are a minimum, not a width: "A" gives "41" and "ç" gives "E7", but "€" gives
    // "20AC". The result has no separators.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(cp));
    r += buf;
  }
  return r;
}

std::string ReplaceCommaText(const std::string& texto) { return rtl::StringReplace(texto, "\"", "", rtl::rfReplaceAll); }

}  // namespace TFMXUtils

}  // namespace slips
