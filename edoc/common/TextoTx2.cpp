/*
 * Turns database values into the text of fiscal documents: NAME=value lines from a query's current
 * row, numbers and dates run through Oracle-style masks, and fixed-width fields. The simple
 * lookups go through Valor or Texto, which run a query with one numeric parameter named 1 and
 * treat a missing row as Null. The formatters need no query; they use the Brazilian settings and
 * change commas in a mask to dots before applying it, and the number formatter puts the commas
 * back at the end.
 */
#include "edoc/common/TextoTx2.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "edoc/common/ProgressoEdoc.h"
#include "frame/U_KORDA.h"
#include "platform/data/DataSet.h"
#include "platform/crypto/Digest.h"
#include "platform/data/Field.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/Query.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace Edoc {

namespace {

constexpr const char* kAlias = "Data_Base";

// The first column of the first row of a query with one numeric parameter; Null when no row.
rtl::Variant Valor(const std::string& sql, double chave) {
  db::TQuery q(kAlias);
  q.SQL.Add(sql);
  q.ParamByName("1").SetAsFloat(chave);
  q.Open();
  return q.IsEmpty() ? rtl::Variant::Null() : q.Fields(0)->AsVariant();
}

std::string Texto(const std::string& sql, double chave) { return rtl::VarToStr(Valor(sql, chave)); }

std::string TrocaVirgulas(std::string s, char por) {
  for (char& c : s)
    if (c == ',') c = por;
  return s;
}

// Counts characters rather than bytes, since an accented letter takes two bytes in UTF-8.
std::size_t Caracteres(const std::string& s) { return rtl::Utf8ToCodePoints(s).size(); }

}  // namespace

void adicionarCamposTx2(rtl::TStringList& linhas, data::TDataSet& query) {
  adicionarCamposTx2(linhas, query, query.FieldCount());
}

void adicionarCamposTx2(rtl::TStringList& linhas, data::TDataSet& query, int colunas) {
  const int n = std::min(colunas, query.FieldCount());
  // The last of the n columns is left out: with n of 5, at most the first 4 give lines, and with n
  // of 1 or less none does.
  for (int i = 0; i + 1 < n; ++i) {
    data::TField* f = query.Fields(i);
    // A null column produces no line at all, while one holding just blanks is trimmed and gives
    // "NAME=".
    if (f->IsNull()) continue;
    const std::string valor = f->AsString();
    // Only a value of several lines needs its lines joined; the others are just trimmed.
    const bool variasLinhas = valor.find_first_of("\r\n") != std::string::npos;
    linhas.Add(rtl::UpperCase(f->FieldName()) + "=" + rtl::Trim(variasLinhas ? U_KORDA::JuntaLinhas(valor) : valor));
  }
}

bool gravarTx2NFe(const TNFe& documento, TLogProgresso& log) {
  try {
    db::TQuery q(kAlias);
    q.SQL.Add("UPDATE KORDA_NFE.nota_fiscal SET arquivo_tx2 = :tx2 WHERE id_nota_fiscal = :id");
    // A document without its NFe list stores an empty text instead of failing.
    q.ParamByName("tx2").SetAsString(documento.NFe ? documento.NFe->Text() : std::string());
    q.ParamByName("id").SetAsInteger(documento.id_nota);
    q.ExecSQL();
    // An UPDATE that matches no row is not a database error; raising inside the try sends this
    // case through the same log line and false result.
    if (q.RowsAffected() == 0) throw rtl::Exception("Nota fiscal " + std::to_string(documento.id_nota) + " não encontrada.");
    return true;
  } catch (const std::exception& e) {
    // The send goes on without the stored copy, but the user learns it is missing.
    log.exibirLog(std::string("Problemas ao gravar o arquivo TX2 da NFe\r") + e.what(), ui::clRed);
    return false;
  }
}

std::string modeloDocumentoNFe(double idNota) {
  std::string m = Texto(
      "SELECT m.codigo FROM KORDA_FIS.MODELO_DOCUMENTO_EFD m, KORDA_NFE.NOTA_FISCAL n "
      "WHERE m.id_modelo_documento_efd = n.id_modelo_documento_efd AND n.id_nota_fiscal = :1",
      idNota);
  // No row or an empty code counts as model 55.
  return m.empty() ? "55" : m;
}

std::string cnpjIntermediadorNFe(double idNota) {
  return Texto(
      "SELECT c.cnpj_intermediador FROM KORDA_VEN.CATEGORIA_PEDIDO c, KORDA_NFE.NOTA_FISCAL n "
      "WHERE c.sequencial_categoria_pedido = n.categoria AND n.id_nota_fiscal = :1",
      idNota);
}

std::string perfilCategoriaNFe(double idNota) {
  return Texto(
      "SELECT c.identificacao_perfil FROM KORDA_VEN.CATEGORIA_PEDIDO c, KORDA_NFE.NOTA_FISCAL n "
      "WHERE c.sequencial_categoria_pedido = n.categoria AND n.id_nota_fiscal = :1",
      idNota);
}

std::string formatoLayoutExpedicao(double idLayout) {
  return Texto("SELECT formato FROM KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE id_layout = :1", idLayout);
}

int envioGrupoCreditoPresumido(double empresa) {
  rtl::Variant v =
      Valor("SELECT envia_grupo_cred_presumido_xml FROM KORDA_FIS.parametro_livros WHERE codigo_empresa = :1", empresa);
  return v.IsNullOrEmpty() ? 0 : static_cast<int>(v.AsInteger());
}

rtl::TDateTime dataVigenciaNotaTecnica(const std::string& codigo, const std::string& modelo,
                                       const std::string& ambiente, const std::string& versao, double empresa) {
  return dataVigenciaNotaTecnica(kAlias, codigo, modelo, ambiente, versao, empresa);
}

rtl::TDateTime dataVigenciaNotaTecnica(const std::string& alias, const std::string& codigo, const std::string& modelo,
                                       const std::string& ambiente, const std::string& versao, double empresa) {
  db::TQuery q(alias);
  q.SQL.Add(
      "SELECT KORDA_PDV.datavigencianotatecnica(:codigo, :empresa, :modelo, :versao, :ambiente) DATA_VIGENCIA "
      "FROM DUAL");
  q.ParamByName("codigo").SetAsString(codigo);
  q.ParamByName("empresa").SetAsFloat(empresa);
  q.ParamByName("modelo").SetAsString(modelo);
  q.ParamByName("versao").SetAsString(versao);
  q.ParamByName("ambiente").SetAsString(ambiente);
  q.Open();
  data::TField* f = q.FieldByName("DATA_VIGENCIA");
  // DUAL gives one row, so just the value can be missing. The 0 then means no date, and callers
  // must test for it before comparing, since it lies before any current date.
  return f->IsNull() ? 0 : f->AsDateTime();
}

std::string hashCSRT(const std::string& csrt, const std::string& chaveAcesso) {
  // Tested before the key, so with no code configured a malformed key raises nothing.
  if (csrt.empty()) return {};
  bool digitos = chaveAcesso.size() == 44;
  for (char c : chaveAcesso) digitos = digitos && c >= '0' && c <= '9';
  if (!digitos) throw rtl::Exception("Chave de acesso \"" + chaveAcesso + "\" inválida para o hash do CSRT.");
  // The code goes before the key; the other order gives a different hash.
  return rtl::Base64Encode(crypto::Digest("SHA1", csrt + chaveAcesso));
}

bool ufValida(const std::string& uf) {
  // An empty state passes; the list is consulted for a filled one.
  if (uf.empty()) return true;
  static const std::string kUfs = "SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO";
  // Codes are two letters each: a match that straddles two codes ("PF") is none.
  std::string u = rtl::UpperCase(uf);
  if (u.size() != 2) return false;
  for (std::size_t i = 0; i + 1 < kUfs.size(); i += 2)
    if (kUfs.compare(i, 2, u) == 0) return true;
  return false;
}

std::string formatarDataHoraCampo(const std::string& data, const std::string& mascara) {
  db::NlsSettings nls = db::NlsSettings::Brazilian();
  db::OraDate d = db::OraCharToDate(data, "DD/MM/YYYY HH24:MI:SS", nls);
  return db::OraDateToChar(d, TrocaVirgulas(mascara, '.'), nls);
}

std::string formatarNumeroCampo(double valor, const std::string& mascara, const std::string& campo) {
  std::string m = TrocaVirgulas(mascara, '.');
  // FM is removed wherever it stands and a single one is put in front below, because in TO_CHAR a
  // second FM switches the first one off.
  for (std::size_t p; (p = rtl::UpperCase(m).find("FM")) != std::string::npos;) m.erase(p, 2);
  // 12.5 with the mask "990,00" gives "12.50" here and "12,50" at the end. With "90,00", -12.5
  // gives "-12.50", 6 characters for a mask of 5, and raises.
  std::string r = db::OraNumberToChar(valor, "FM" + m, db::NlsSettings::Brazilian());
  // TO_CHAR fills a value too wide for its mask with '#'; a layout field never takes it cut.
  if (r.find('#') != std::string::npos || Caracteres(r) > m.size())
    throw rtl::Exception("O valor " + db::OraNumberToText(valor, db::NlsSettings()) +
                         (campo.empty() ? std::string() : " do campo " + campo) + " não cabe na máscara " + mascara +
                         ".");
  r = rtl::Trim(r);
  if (mascara.find(',') != std::string::npos)
    for (char& c : r)
      if (c == '.') c = ',';
  return r;
}

std::string formatarNumeroCampo(const rtl::Variant& valor, const std::string& mascara, const std::string& campo) {
  if (valor.IsNullOrEmpty()) return {};
  if (valor.IsNumeric()) return formatarNumeroCampo(valor.AsFloat(), mascara, campo);
  std::string texto = rtl::Trim(rtl::VarToStr(valor));
  if (texto.empty()) return {};
  std::string numero = rtl::StringReplace(texto, ",", ".", rtl::rfReplaceAll);
  // from_chars takes a leading minus but not a plus.
  if (numero[0] == '+') numero.erase(0, 1);
  double v = 0;
  const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), v);
  // The whole text must be consumed: "1.234,5" has become "1.234.5", where reading stops at the
  // second dot, so it raises. isfinite refuses "inf" and "nan", which from_chars accepts.
  if (erro != std::errc() || fim != numero.data() + numero.size() || !std::isfinite(v))
    throw rtl::Exception("O valor " + texto + (campo.empty() ? std::string() : " do campo " + campo) +
                         " não é um número para a máscara " + mascara + ".");
  return formatarNumeroCampo(v, mascara, campo);
}

std::string completarTextoCampo(const rtl::Variant& valor, int tamanho) {
  std::string t;
  if (valor.IsNullOrEmpty())
    t = " ";
  else if (valor.IsNumeric())
    t = db::OraNumberToText(valor.AsFloat(), db::NlsSettings::Brazilian());
  else
    t = rtl::VarToStr(valor);
  // The fixed-width layout's own rule (the database's RPAD): a longer text is cut to the field,
  // by characters, not bytes.
  std::u32string c = rtl::Utf8ToCodePoints(t);
  // A negative size counts as 0 and gives an empty text; cast directly, it would become a huge
  // length.
  const std::size_t campo = tamanho > 0 ? static_cast<std::size_t>(tamanho) : 0;
  // Cuts and pads in one step: "AÇO" gives "AÇ" for size 2, and the same text plus two blanks for
  // size 5.
  c.resize(campo, U' ');
  return rtl::CodePointsToUtf8(c);
}

}  // namespace Edoc
