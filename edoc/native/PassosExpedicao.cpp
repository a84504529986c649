// Shipping files by customer layout: for every invoice of a load manifest whose customer asks for
// it, the file of its layout (fields, order and formats of the customer's choice) built and queued
// in the outbox as an e-mail attachment, one notification per billing address.
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/TextoTx2.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc_Nativo {

namespace {

using namespace campos;

// Returns no row when the entity is not a customer; enviarArquivoExpedicao then takes layout 0 and
// skips the invoice.
const char* const kClienteExpedicao =
    "SELECT C.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, C.ID_LAYOUT_ARQUIVO_EXP_REC\n"
    "  FROM KORDA_FIN.CLIENTE C\n"
    "  JOIN KORDA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
    " WHERE E.ID_ENTIDADE = :ID_ENTIDADE_DEST";

// Yields a row only for a layout that cannot be used, so an empty result lets the invoice go on.
// 'A' is tested first: a layout that is both inactive and not for shipping is reported as
// inactive.
const char* const kVerificaLayoutExp =
    "SELECT CASE WHEN NVL(L.ATIVO, 0) = 0 THEN 'A' WHEN NVL(L.EXPEDICAO, 0) = 0 THEN 'B' END TIPO\n"
    "  FROM KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC L\n"
    " WHERE L.ID_LAYOUT = :ID_LAYOUT_ARQUIVO_EXP_REC AND (NVL(L.ATIVO, 0) = 0 OR NVL(L.EXPEDICAO, 0) = 0)";

// The layout's fields; a field that is not among the available ones has no display name.
const char* const kLayoutArquivoCampos =
    "SELECT C.CAMPO, D.DESCRICAO, C.FORMATO, C.ORDEM\n"
    "  FROM KORDA_VEN.LAYOUT_EXP_REC_CAMPOS C\n"
    "  LEFT JOIN KORDA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D ON D.CAMPO = C.CAMPO\n"
    " WHERE C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT_ARQUIVO_EXP_REC\n"
    " ORDER BY C.ORDEM";

// Finds a field's format by its place, not by its name. ROW_NUMBER counts from 1 in ORDEM order,
// the order of the layout's field list, so fields with ORDEM 10, 20 and 30 are positions 1, 2 and
// 3 and VALOR 2 brings the format of ORDEM 20.
const char* const kLocalizaFormatoCampo =
    "SELECT X.FORMATO FROM (\n"
    "  SELECT C.FORMATO, ROW_NUMBER() OVER (ORDER BY C.ORDEM) POSICAO\n"
    "    FROM KORDA_VEN.LAYOUT_EXP_REC_CAMPOS C WHERE C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT) X\n"
    " WHERE X.POSICAO = :VALOR";

// The letter read here picks both the writer and the file extension in gerarArquivoExpedicao.
const char* const kFormatoLayout =
    "SELECT FORMATO FROM KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT = :ID_LAYOUT_ARQUIVO_EXP_REC";

// The join brings no column; it makes the result empty when the company has no row in PARAMETROS.
// DISTINCT keeps an address registered twice from being notified twice.
const char* const kEmail =
    "SELECT DISTINCT EE.EMAIL\n"
    "  FROM KORDA_VEN.ENTIDADE_EMAIL EE\n"
    "  JOIN KORDA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    " WHERE EE.ID_ENTIDADE = :ID_ENTIDADE AND EE.TIPO_MAIL = 'FA' AND EE.EMAIL IS NOT NULL\n"
    " ORDER BY EE.EMAIL";

// All three tables must match: without the parameter row, the text it points to or the
// notification process, nothing comes back and notificarArquivoExpedicao gives up with a log line.
const char* const kAutoTexto =
    "SELECT A.MENSAGEM, A.ASSUNTO, PN.REMETENTE_DEFAULT\n"
    "  FROM KORDA_VEN.PARAMETROS P\n"
    "  JOIN KORDA.AUTO_TEXTO A ON A.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL\n"
    "  JOIN KORDA.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = 7\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// The row is written with ENVIADO 0, and TABELA with CHAVE ties it back to the invoice. The
// process number must stay equal to the one kAutoTexto takes the sender from.
const char* const kInserirNotificacao =
    "INSERT INTO KORDA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,\n"
    "       REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
    "VALUES (:ID_NOTIFICACAO, 7, SYSDATE, TRIM(USER), 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0,\n"
    "        'KORDA_NFE.NOTA_FISCAL', :CHAVE, :CODIGO_EMPRESA)";

// ID_NOTIFICACAO must be the number just used in kInserirNotificacao, which is why that number is
// fetched beforehand instead of inside the INSERT.
const char* const kInserirAnexo =
    "INSERT INTO KORDA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
    "VALUES (KORDA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)";

// The text has to be day first, as in 25/03/2024 14:30:00; a text Oracle cannot read as such
// raises an error, which ends the file in gerarArquivoExpedicao's handler.
const char* const kFormatarDataHora =
    "SELECT TO_CHAR(TO_DATE(:TEXTO, 'DD/MM/YYYY HH24:MI:SS'), :FORMATO) VALOR FROM DUAL";
// RPAD both pads and cuts to the length of the format: with the format XXXXX, AB becomes AB and
// three blanks, and ABCDEFG becomes ABCDE. An empty format gives a null, which Um turns into an
// empty text.
const char* const kCompletarTexto = "SELECT RPAD(NVL(:VALOR, ' '), LENGTH(:FORMATO)) VALOR FROM DUAL";

// Reaches the database through the same name the queries use, so the transaction opened on it
// covers their inserts. The reference outlives the temporary query, so the database must not
// belong to that query.
db::TDatabase& Banco() { return db::TQuery("Data_Base").Database(); }

// The search resumes after the inserted text, which lets the replacement contain the searched
// text: doubling the quote in a"b gives a""b and stops, where resuming at the same place would
// never end.
std::string Substituir(std::string s, const std::string& de, const std::string& para) {
  for (std::size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
  return s;
}

// "<NUMERO_PEDIDO>" in any letter case.
std::string SubstituirPedido(const std::string& texto, const std::string& pedido) {
  const std::string marca = "<NUMERO_PEDIDO>";
  std::string r;
  // The marker is searched in an upper-case copy while the pieces are cut from the original, so
  // the rest of the text keeps its letter case. This relies on upper-casing not changing the
  // length of the text.
  const std::string alto = rtl::UpperCase(texto);
  std::size_t i = 0;
  for (std::size_t p = alto.find(marca); p != std::string::npos; p = alto.find(marca, i)) {
    // For "Pedido <numero_pedido> ok" and order 77 the marker is at 7, so "Pedido " and 77 are
    // copied and i moves to 22, from where the tail " ok" is taken after the loop. The inserted
    // number is not searched again.
    r += texto.substr(i, p - i) + pedido;
    i = p + marca.size();
  }
  return r + texto.substr(i);
}

// Accepts a letter or underscore followed by letters, digits or underscores: CAMPO_1 passes, while
// 1CAMPO, A.B and an empty text do not. The cast to unsigned char is needed because isalnum is
// undefined for negative values, which accented bytes can be.
bool Identificador(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Runs a one-value query and gives the first column of the first row as text. No row and a null
// value both come back as an empty text, so a caller cannot tell them apart.
std::string Um(const char* sql, const std::vector<std::pair<const char*, rtl::Variant>>& p) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  for (const auto& [n, v] : p) q.ParamByName(n).SetValue(v);
  q.Open();
  return q.IsEmpty() || q.Fields(0)->IsNull() ? std::string() : q.Fields(0)->AsString();
}

// How the writers see a column: its display name and format decide its kind.
struct TColuna {
  std::string nome, formato;
  bool numerico = false, fixo = false, data = false, hora = false, zeros = false;
};

// Classifies the columns of the data query once per file, since every column costs a query for its
// format. Columns and layout fields must stay in the same order and number, because they are
// matched by position only.
std::vector<TColuna> Colunas(db::TQuery& dados, double layout) {
  std::vector<TColuna> c;
  for (int i = 0; i < dados.FieldCount(); ++i) {
    TColuna k;
    data::TField* f = dados.Fields(i);
    k.nome = f->FieldName();
    // Dataset fields count from 0 and the layout positions from 1, hence i + 1.
    k.formato = Um(kLocalizaFormatoCampo, {{"ID_LAYOUT", rtl::Variant(layout)}, {"VALOR", rtl::Variant(i + 1)}});
    k.numerico = f->DataType() == data::ftFloat || f->DataType() == data::ftInteger ||
                 f->DataType() == data::ftLargeint || f->DataType() == data::ftBCD;
    // The kind comes from the start of the display name, which sqlDadosExpedicao made the column
    // name. The comparison is case-sensitive, so renaming a field's description can change how its
    // values are written; only the HORA test ignores case and position.
    k.fixo = k.nome.substr(0, 10) == "Texto Fixo";
    k.data = k.nome.substr(0, 4) == "Data";
    k.hora = rtl::UpperCase(k.nome).find("HORA") != std::string::npos;
    k.zeros = k.nome.substr(0, 5) == "Zeros";
    c.push_back(k);
  }
  return c;
}

// The date step: a text that is a date in the short format is written with the format as a
// date-time format; else a format with "9" (not of a fixed text) is an edit mask.
std::string PassoData(const std::string& texto, const TColuna& c, bool mascara) {
  rtl::TDateTime d = 0;
  // The length and slash tests come before the parse so that other texts the date parser might
  // accept are left alone. With the format YYYYMMDD, 25/03/2024 is written as 20240325.
  if (texto.size() == 10 && texto[2] == '/' && texto[5] == '/' && rtl::TryStrToDate(texto, d))
    return rtl::FormatDateTime(rtl::LowerCase(c.formato), d);
  if (mascara && !c.fixo && c.formato.find('9') != std::string::npos)
    return TPassosPosFaturamento::aplicarMascara(c.formato, texto);
  return texto;
}

// Rule A of the fixed-width writers (and of the CSV).
std::string RegraA(const TColuna& c, data::TField& f) {
  const std::string& F = c.formato;
  std::string t;
  // The order of the cases matters. A fixed text writes the format itself and ignores the field,
  // and a name such as "Data Hora" starts with "Data", so it takes the date case and not the hour
  // one.
  if (c.fixo) t = F;
  else if (c.data) t = f.IsNull() ? std::string() : f.AsString();
  else if (c.hora) t = TPassosPosFaturamento::formatarDataHoraCampo(f.AsString(), F);
  else if (!F.empty() && (F[0] == '0' || F[0] == '9'))
    t = TPassosPosFaturamento::formatarNumeroCampo(F, f.IsNull() ? rtl::Variant(0) : f.Value(), c.nome);
  else t = TPassosPosFaturamento::completarTextoCampo(F, f.AsString());
  return PassoData(t, c, true);
}

// A null under a format starting with 9 becomes one blank, which the CSV writer trims to an empty
// cell; under other formats the null goes on to the number formatter.
std::string ValorNumerico(const TColuna& c, data::TField& f) {
  if (f.IsNull() && !c.formato.empty() && c.formato[0] == '9') return " ";
  return TPassosPosFaturamento::formatarNumeroCampo(c.formato, f.Value(), c.nome);
}

// A failed write raises with the file's name, so the writers need no result to check and
// gerarArquivoExpedicao does not mail a partial file.
void Gravar(const std::string& arquivo, const std::string& texto) {
  rtl::SaveFileBytesOr<rtl::Exception>(arquivo, texto, "O arquivo " + arquivo + " não foi gravado.");
}

}  // namespace

std::string TPassosPosFaturamento::formatarNumeroCampo(const std::string& formato, const rtl::Variant& valor,
                                                      const std::string& campo) {
  return Edoc::formatarNumeroCampo(valor, formato, campo);
}

std::string TPassosPosFaturamento::formatarDataHoraCampo(const std::string& texto, const std::string& formato) {
  // Commas in the layout's format are turned into dots before Oracle receives it as a date
  // picture.
  return Um(kFormatarDataHora, {{"TEXTO", rtl::Variant(texto)}, {"FORMATO", rtl::Variant(Substituir(formato, ",", "."))}});
}

std::string TPassosPosFaturamento::completarTextoCampo(const std::string& formato, const std::string& valor) {
  // Oracle treats an empty text as null, so a blank is sent instead and the result still gets the
  // full width of the format.
  return Um(kCompletarTexto, {{"VALOR", rtl::Variant(valor.empty() ? std::string(" ") : valor)},
                              {"FORMATO", rtl::Variant(formato)}});
}

// The layouts' edit masks: "9", "0", "#", "A", "a", "L", "l", "C" and "c" take one character of the
// text (a blank when the text has ended), "\" makes the next character a literal, any other
// character is a literal; what follows the first ";" (the mask's options) is not written.
std::string TPassosPosFaturamento::aplicarMascara(const std::string& mascara, const std::string& texto) {
  // When there is no ";" find gives npos and substr keeps the whole mask.
  const std::string m = mascara.substr(0, mascara.find(';'));
  std::string r;
  std::size_t i = 0;
  for (std::size_t k = 0; k < m.size(); ++k) {
    const char c = m[k];
    if (c == '\\' && k + 1 < m.size()) {
      r += m[++k];
    } else if (std::string("90#AaLlCc").find(c) != std::string::npos) {
      // The text advances only on a taking character, never on a literal: 99/99;1 with 1234 gives
      // 12/34, and with 123 it gives 12/3 and a blank. Text left over after the mask ends is
      // dropped.
      r += i < texto.size() ? texto[i++] : ' ';
    } else {
      r += c;
    }
  }
  return r;
}

// Builds the SELECT from pairs of view column and display name, each pair as TMP.COLUMN "Name".
// The display name becomes the column name that Colunas classifies and the writers print. An empty
// list would leave a SELECT without columns, so callers must bring at least one field.
std::string TPassosPosFaturamento::sqlDadosExpedicao(const std::vector<std::pair<std::string, std::string>>& campos) {
  std::string s = "SELECT\n";
  bool primeiro = true;
  for (const auto& [campo, descricao] : campos) {
    // A column name cannot be a bound parameter and goes straight into the SQL text, so anything
    // but a plain identifier is refused. The description may hold any text, because it is quoted
    // and its own quotes are doubled.
    if (!Identificador(campo)) throw rtl::Exception("Campo inválido no layout: " + campo);
    s += (primeiro ? "  " : " ,") + std::string("TMP.") + campo + " \"" + Substituir(descricao, "\"", "\"\"") + "\"\n";
    primeiro = false;
  }
  return s +
         " FROM ( SELECT V.* \n"
         "          FROM KORDA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V \n"
         "         WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL \n"
         "        ) TMP ";
}

// Walks the invoices and decides, for each one, whether its customer's layout can be used, then
// leaves the building and mailing to gerarArquivoExpedicao. A problem with one invoice's layout is
// logged and the loop goes on to the next.
void TPassosPosFaturamento::enviarArquivoExpedicao(TF_eDoc_Nativo& f, db::TQuery& rows) {
  fConfigurando = false;
  fFinal = 0;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    fFinal = 0;
    db::TQuery c("Data_Base");
    c.SQL.SetText(kClienteExpedicao);
    c.ParamByName("ID_ENTIDADE_DEST").SetAsFloat(Numero(rows, "ID_ENTIDADE_DEST"));
    c.Open();
    const double layout = c.IsEmpty() ? 0 : Numero(c, "ID_LAYOUT_ARQUIVO_EXP_REC");
    // Checked before the customer's e-mail flag, so a layout that cannot be used is logged even
    // when that flag is off.
    const std::string tipo = Um(kVerificaLayoutExp, {{"ID_LAYOUT_ARQUIVO_EXP_REC", rtl::Variant(layout)}});
    const std::string inicio = "Arquivo Expedição não enviado porque o Layout " + std::to_string(static_cast<long long>(layout)) +
                               " parametrizado nas Preferências do Cliente " +
                               std::to_string(static_cast<long long>(Numero(rows, "ID_ENTIDADE_DEST")));
    if (tipo == "A") {
      f.exibirLog(inicio + " não está Ativo.", ui::clRed);
      continue;
    }
    if (tipo == "B") {
      f.exibirLog(inicio + " não é do tipo Expedição.", ui::clRed);
      continue;
    }
    if (c.IsEmpty() || Numero(c, "ENVIAR_ARQUIVO_EXPEDICAO_EMAIL") != 1) continue;
    // fConfigurando holds the two opening messages to one appearance per run, and only when some
    // customer really asks for the file.
    if (!fConfigurando) {
      f.exibirLog("Configurando Layout Da Expedição para envio de email...", ui::clBlack);
      f.exibirLog("Carregando parâmetros...", ui::clBlack);
      fConfigurando = true;
    }
    db::TQuery campos("Data_Base");
    campos.SQL.SetText(kLayoutArquivoCampos);
    campos.ParamByName("ID_LAYOUT_ARQUIVO_EXP_REC").SetAsFloat(layout);
    campos.Open();
    // A layout without fields is skipped silently; it could not form a valid SELECT.
    if (campos.IsEmpty()) continue;
    gerarArquivoExpedicao(f, layout, Campo(rows, "NUMERO_DOCUMENTO"), static_cast<int>(Numero(rows, "CODIGO_EMPRESA")),
                          Numero(rows, "ID_NOTA_FISCAL"), Numero(rows, "ID_ENTIDADE_DEST"));
  }
  // fFinal is set by gerarArquivoExpedicao and vExisteAutoTexto by notificarArquivoExpedicao, so
  // the closing message needs a file that was completed and a configured text.
  if (fFinal == 1 && vExisteAutoTexto) f.exibirLog("Envio de email com o Layout da Expedição finalizado.", ui::clBlack);
}

// Validates the layout's fields, runs the data query for one invoice, writes the file in the
// temporary folder, queues it for each address and deletes it. Errors raised from the writing on
// are logged here and do not reach the caller's loop.
void TPassosPosFaturamento::gerarArquivoExpedicao(TF_eDoc_Nativo& f, double layout, const std::string& numero,
                                                  int empresaNota, double id, double entidade) {
  db::TQuery email("Data_Base");
  email.SQL.SetText(kEmail);
  email.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaNota);
  email.ParamByName("ID_ENTIDADE").SetAsFloat(entidade);
  email.Open();
  db::TQuery campos("Data_Base");
  campos.SQL.SetText(kLayoutArquivoCampos);
  campos.ParamByName("ID_LAYOUT_ARQUIVO_EXP_REC").SetAsFloat(layout);
  campos.Open();
  // A field the layout may not use, or one that is no plain identifier, never reaches the query:
  // it is named as the field with a format problem.
  std::vector<std::pair<std::string, std::string>> lista;
  int posicao = 0;
  for (; !campos.Eof(); campos.Next()) {
    ++posicao;
    const std::string campo = rtl::Trim(Campo(campos, "CAMPO"));
    // DESCRICAO is null when the left join found no available field of that name. One such field
    // abandons the whole file, since leaving it out would shift the positions by which Colunas
    // finds the formats.
    if (campos.FieldByName("DESCRICAO")->IsNull() || !Identificador(campo)) {
      f.exibirLog("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado "
                  "possui o campo " +
                      std::to_string(posicao) + " - " + campo + " com problema de formato." +
                      " Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! " +
                      "O campo não está entre os campos disponíveis do layout.",
                  ui::clRed);
      fFinal = 0;
      return;
    }
    lista.emplace_back(campo, Campo(campos, "DESCRICAO"));
  }
  db::TQuery dados("Data_Base");
  dados.SQL.SetText(sqlDadosExpedicao(lista));
  dados.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id);
  dados.Open();
  if (dados.IsEmpty()) {
    f.exibirLog("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora para envio "
                "do Arquivo por E-mail!",
                ui::clRed);
    return;
  }
  std::string arquivo;
  // Cleared so that an error raised before the first field is written does not name a field of the
  // previous invoice.
  fCampoEmEscrita.clear();
  try {
    fFinal = 1;
    const std::string tipo = Um(kFormatoLayout, {{"ID_LAYOUT_ARQUIVO_EXP_REC", rtl::Variant(layout)}});
    const std::string ext = tipo == "J" ? ".json" : tipo == "E" ? ".csv" : ".txt";
    arquivo = Edoc::GetNomeDiretorioTemp() + "EXPEDICAO_NF" + numero + ext;
    std::error_code ec;
    // Removes a leftover of the same name from an earlier run. Without it, a format letter that
    // matches no writer would find the old file in the exists test below and mail it. The error
    // code form keeps a missing file from raising.
    std::filesystem::remove(arquivo, ec);
    // The fixed text layouts are written by a bound function; when none is bound, the exception is
    // caught below and its message is logged. That function also receives fCampoEmEscrita to
    // report the field it is on.
    if (tipo == "T" || tipo == "P" || tipo == "F" || tipo == "I") {
      if (!s_.GravarArquivoExpedicaoTexto)
        throw rtl::Exception("O gravador dos layouts de texto da expedição ainda não está disponível nesta instalação.");
      // The bound writer receives the dataset on its first row; the JSON and CSV writers rewind it
      // themselves.
      dados.First();
      s_.GravarArquivoExpedicaoTexto(dados, tipo, layout, arquivo, fCampoEmEscrita);
    } else if (tipo == "J") {
      gravarArquivoExpedicaoJson(dados, layout, arquivo);
    } else if (tipo == "E") {
      gravarArquivoExpedicaoCsv(dados, layout, arquivo);
    }
    if (std::filesystem::exists(arquivo))
      for (email.First(); !email.Eof(); email.Next())
        notificarArquivoExpedicao(f, arquivo, Campo(email, "EMAIL"), empresaNota, numero,
                                  std::to_string(static_cast<long long>(id)));
    // The file can go at once, because each notification has already stored its bytes as an
    // attachment.
    std::filesystem::remove(arquivo, ec);
    // Tested after the build, so a layout error is reported even for a customer without an
    // address.
    if (email.IsEmpty()) {
      f.exibirLog("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento " +
                      numero + "!",
                  ui::clRed);
      fFinal = 0;
    }
  } catch (const std::exception& e) {
    std::error_code ec;
    if (!arquivo.empty()) std::filesystem::remove(arquivo, ec);
    f.exibirLog("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui "
                "o campo " +
                    fCampoEmEscrita + " com problema de formato." +
                    " Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! " + e.what(),
                ui::clRed);
    fFinal = 0;
  }
}

// Builds the whole file in memory, a header line with the display names and one line per row, with
// ";" between cells and none after the last, and writes it once at the end. An error in any cell
// therefore leaves no file behind.
void TPassosPosFaturamento::gravarArquivoExpedicaoCsv(db::TQuery& dados, double layout, const std::string& arquivo) {
  const std::vector<TColuna> colunas = Colunas(dados, layout);
  std::string texto;
  for (std::size_t i = 0; i < colunas.size(); ++i) texto += colunas[i].nome + (i + 1 < colunas.size() ? ";" : "");
  texto += "\r\n";
  for (dados.First(); !dados.Eof(); dados.Next()) {
    for (std::size_t i = 0; i < colunas.size(); ++i) {
      // Updated before the value is formatted, so an exception names the field at fault, as in "3
      // - Data".
      fCampoEmEscrita = std::to_string(i + 1) + " - " + colunas[i].nome;
      data::TField& f = *dados.Fields(static_cast<int>(i));
      const std::string v = colunas[i].numerico ? ValorNumerico(colunas[i], f) : RegraA(colunas[i], f);
      // Trimming undoes the padding of completarTextoCampo, so AB padded to five characters is
      // written as AB.
      texto += rtl::Trim(v) + (i + 1 < colunas.size() ? ";" : "");
    }
    texto += "\r\n";
  }
  Gravar(arquivo, texto);
}

// Writes an array with one object per row, keyed by display name. The ordered variant of the JSON
// type is needed to keep the keys in the layout's order; the plain one would sort them by name.
void TPassosPosFaturamento::gravarArquivoExpedicaoJson(db::TQuery& dados, double layout, const std::string& arquivo) {
  const std::vector<TColuna> colunas = Colunas(dados, layout);
  nlohmann::ordered_json linhas = nlohmann::ordered_json::array();
  for (dados.First(); !dados.Eof(); dados.Next()) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < colunas.size(); ++i) {
      const TColuna& c = colunas[i];
      fCampoEmEscrita = std::to_string(i + 1) + " - " + c.nome;
      data::TField& f = *dados.Fields(static_cast<int>(i));
      if (c.numerico) {
        const double v = f.IsNull() ? 0 : f.AsFloat();
        if (f.IsNull()) o[c.nome] = nullptr;
        else if (v == static_cast<double>(static_cast<long long>(v))) o[c.nome] = static_cast<long long>(v);
        else o[c.nome] = v;
      } else if (c.fixo) {
        o[c.nome] = c.formato;
      } else {
        const std::string t = f.IsNull() ? std::string() : f.AsString();
        rtl::TDateTime d = 0;
        const bool data = t.size() == 10 && t[2] == '/' && t[5] == '/' && rtl::TryStrToDate(t, d);
        // Only dates are reformatted here: the masks, padding and hour formats of the CSV are not
        // applied, and a date without a format keeps its original text.
        o[c.nome] = data && !c.formato.empty() ? rtl::FormatDateTime(rtl::LowerCase(c.formato), d) : t;
      }
    }
    linhas.push_back(std::move(o));
  }
  Gravar(arquivo, linhas.dump());
}

// Queues one e-mail for one address, with its own commit. A failure is logged and not raised, so
// the remaining addresses are still tried.
void TPassosPosFaturamento::notificarArquivoExpedicao(TF_eDoc_Nativo& f, const std::string& arquivo,
                                                      const std::string& destinatario, int empresaNota,
                                                      const std::string&, const std::string& id) {
  db::TQuery t("Data_Base");
  t.SQL.SetText(kAutoTexto);
  t.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaNota);
  t.Open();
  // Kept in the object because enviarArquivoExpedicao reads it after the loop to decide on the
  // closing message.
  vExisteAutoTexto = !t.IsEmpty();
  if (!vExisteAutoTexto) {
    f.exibirLog("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi configurado! "
                "Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!",
                ui::clRed);
    return;
  }
  std::string pedido;
  // The order number comes from the screen's manifest query when it is open and has that column;
  // otherwise the marker is replaced by an empty text.
  if (f.Q_Romaneio.Active() && f.Q_Romaneio.FindField("NUMERO_PEDIDO")) pedido = Campo(f.Q_Romaneio, "NUMERO_PEDIDO");
  const std::string mensagem = SubstituirPedido(Campo(t, "MENSAGEM"), pedido);
  const std::string assunto = SubstituirPedido(Campo(t, "ASSUNTO"), pedido);
  try {
    const std::string bytes = rtl::LoadFileBytes(arquivo);
    // Notification and attachment go into one transaction, so a failure in the second insert does
    // not leave an e-mail without its file. StartTransaction is skipped when one is already open.
    if (!Banco().InTransaction()) Banco().StartTransaction();
    const double idNotificacao = U_KORDA::ProximoSequencial("KORDA.SQ_NOTIFICACAO");
    db::TQuery n("Data_Base");
    n.SQL.SetText(kInserirNotificacao);
    n.ParamByName("ID_NOTIFICACAO").SetAsFloat(idNotificacao);
    n.ParamByName("REMETENTE").SetAsString(Campo(t, "REMETENTE_DEFAULT"));
    n.ParamByName("DESTINATARIO").SetAsString(destinatario);
    n.ParamByName("ASSUNTO").SetAsString(assunto);
    n.ParamByName("MENSAGEM").SetAsString(mensagem);
    n.ParamByName("CHAVE").SetAsString(id);
    n.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaNota);
    n.ExecSQL();
    db::TQuery a("Data_Base");
    a.SQL.SetText(kInserirAnexo);
    a.ParamByName("ID_NOTIFICACAO").SetAsFloat(idNotificacao);
    a.ParamByName("ANEXO").SetAsBlob(bytes);
    // Only the file name is stored, without the temporary folder's path.
    a.ParamByName("NOME_ARQUIVO").SetAsString(std::filesystem::path(arquivo).filename().string());
    a.ExecSQL();
    Banco().Commit();
  } catch (const std::exception& e) {
    if (Banco().InTransaction()) Banco().Rollback();
    f.exibirLog(std::string("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ") +
                    e.what(),
                ui::clRed);
  }
}

// Pairs each fixed statement with a query name, giving other code access to texts that are private
// to this unit. The data query is absent because sqlDadosExpedicao builds it for each layout.
std::vector<std::pair<std::string, std::string>> SqlExpedicao() {
  return {{"Q_ClienteExpedicao", kClienteExpedicao},
          {"Q_VerificaLayoutExp", kVerificaLayoutExp},
          {"Q_LayoutArquivoCampos", kLayoutArquivoCampos},
          {"Q_LocalizaFormatoCampo", kLocalizaFormatoCampo},
          {"Q_FormatoLayout", kFormatoLayout},
          {"Q_email", kEmail},
          {"Q_AutoTexto", kAutoTexto},
          {"qryInserirNotificacoes", kInserirNotificacao},
          {"qryInserirAnexoNotificacao", kInserirAnexo},
          {"Q_FormatarDataHora", kFormatarDataHora},
          {"Q_CompletarTexto", kCompletarTexto}};
}

}  // namespace U_eDoc_Nativo
