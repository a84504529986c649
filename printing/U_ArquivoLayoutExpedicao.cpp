#include "printing/U_ArquivoLayoutExpedicao.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "edoc/common/TextoTx2.h"
#include "frame/U_KORDA.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "printing/MaskUtils.h"
#include "printing/U_Notify.h"

namespace U_ArquivoLayoutExpedicao {

namespace {

const char* const kAlias = "Data_Base";

std::string Substitui(const std::string& s, const std::string& de, const std::string& para) {
  return rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
}

// The kind of a field, told by its column name (the layout field's description).
bool TextoFixo(const std::string& nome) { return nome.compare(0, 10, "Texto Fixo") == 0; }
bool Data(const std::string& nome) { return nome.compare(0, 4, "Data") == 0; }
bool Hora(const std::string& nome) { return rtl::AnsiUpperCase(nome).find("HORA") != std::string::npos; }
bool Zeros(const std::string& nome) { return nome.compare(0, 5, "Zeros") == 0; }

// Oracle numbers reach the writer as numeric fields; every other column is read as text.
bool Numerico(const data::TField& f) {
  switch (f.DataType()) {
    case data::ftSmallint:
    case data::ftInteger:
    case data::ftWord:
    case data::ftFloat:
    case data::ftCurrency:
    case data::ftBCD:
    case data::ftLargeint:
    case data::ftFMTBcd: return true;
    default: return false;
  }
}

std::string Valor(const data::TField& f) { return f.IsNull() ? std::string() : f.AsString(); }

// A text read as a date of the short date format "dd/mm/yyyy": day and month of one or two digits,
// a year of two or four, separated by "/"; every other text is not a date.
bool LeData(const std::string& texto, rtl::TDateTime& data) {
  int partes[3] = {0, 0, 0}, digitos[3] = {0, 0, 0}, k = 0;
  for (char c : texto) {
    if (c == '/') {
      if (++k > 2) return false;
    } else if (c >= '0' && c <= '9') {
      // More than four digits in a part is no date (and would overflow the part).
      if (++digitos[k] > 4) return false;
      partes[k] = partes[k] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  if (k != 2 || digitos[0] < 1 || digitos[0] > 2 || digitos[1] < 1 || digitos[1] > 2 ||
      (digitos[2] != 2 && digitos[2] != 4))
    return false;
  int ano = partes[2];
  if (digitos[2] == 2) ano += ano < 50 ? 2000 : 1900;
  return rtl::TryEncodeDate(ano, partes[1], partes[0], data);
}

std::string Uma(db::TQuery& q) {
  q.Open();
  data::TField* f = q.Fields(0);
  return f->IsNull() ? std::string() : f->AsString();
}

// NUM, for a text or a number (a null one is 0), by the TX2 writer's formatter: a number that does
// not fit its mask is an error naming the field, never a number cut to the mask's width.
std::string Numero(const std::string& mascara, const rtl::Variant& valor, const std::string& campo) {
  return Edoc::formatarNumeroCampo(valor.IsNullOrEmpty() ? rtl::Variant(0.0) : valor, mascara, campo);
}

std::string Finaliza(const std::string& texto, const std::string& mascara, const std::string& nome) {
  rtl::TDateTime d = 0;
  if (LeData(texto, d)) return rtl::FormatDateTime(mascara, d);
  if (mascara.find('9') != std::string::npos && !TextoFixo(nome)) return MaskUtils::FormatMaskText(mascara, texto);
  return texto;
}

std::string BrancoNumero(const std::string& mascara, const data::TField& f) {
  if (f.IsNull() && !mascara.empty() && mascara[0] == '9') return " ";
  return Numero(mascara, f.IsNull() ? rtl::Variant(0.0) : rtl::Variant(f.AsFloat()), f.FieldName());
}

std::string Base(const data::TField& f, const std::string& mascara) {
  const std::string& nome = f.FieldName();
  if (TextoFixo(nome)) return mascara;
  if (Data(nome)) return Valor(f);
  if (Hora(nome)) return formataHoraLayout(Valor(f), mascara);
  if (!mascara.empty() && (mascara[0] == '0' || mascara[0] == '9'))
    return Numero(mascara, f.IsNull() ? rtl::Variant(0.0) : rtl::Variant(Valor(f)), nome);
  return formataTextoLayout(mascara, f.IsNull() ? rtl::Variant::Null() : rtl::Variant(Valor(f)));
}

std::string FixoLargura(const data::TField& f, const std::string& mascara) {
  if (Numerico(f)) return BrancoNumero(mascara, f);
  return Finaliza(Base(f, mascara), mascara, f.FieldName());
}

// A later field of "P" and "I": a fixed text loses its separator characters, "HORA" comes before
// "Zeros", and the edit-mask step applies.
std::string CampoSeparado(const data::TField& f, const std::string& mascara, char separador) {
  if (Numerico(f)) return BrancoNumero(mascara, f);
  const std::string& nome = f.FieldName();
  std::string t;
  if (TextoFixo(nome)) t = Substitui(mascara, std::string(1, separador), " ");
  else if (Hora(nome)) t = formataHoraLayout(Valor(f), mascara);
  else if (Zeros(nome)) t = mascara;
  else t = Substitui(Valor(f), ",", ".");
  return rtl::Trim(Finaliza(t, mascara, nome));
}

// A field of "T" that is not a number: "Zeros" before "HORA", fixed texts as they are, no edit mask.
std::string CampoVirgula(const data::TField& f, const std::string& mascara) {
  const std::string& nome = f.FieldName();
  std::string t;
  if (TextoFixo(nome) || Zeros(nome)) t = mascara;
  else if (Hora(nome)) t = formataHoraLayout(Valor(f), mascara);
  else t = Substitui(Valor(f), ",", ".");
  rtl::TDateTime d = 0;
  if (LeData(t, d)) t = rtl::FormatDateTime(mascara, d);
  return rtl::Trim(t);
}

// The field's mask: the layout's field at that position (fields of the catalogue only, in their
// order); empty when the position has none.
std::string Mascara(double idLayout, int posicao) {
  db::TQuery q(kAlias);
  q.SQL.Add(
      "SELECT FORMATO FROM (SELECT C.FORMATO, ROW_NUMBER() OVER (ORDER BY C.ORDEM) SEQ "
      "FROM KORDA_VEN.LAYOUT_EXP_REC_CAMPOS C, KORDA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D "
      "WHERE D.CAMPO = C.CAMPO AND C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT) WHERE SEQ = :VALOR");
  q.ParamByName("ID_LAYOUT").SetAsFloat(idLayout);
  q.ParamByName("VALOR").SetAsInteger(posicao);
  q.Open();
  return q.IsEmpty() || q.Fields(0)->IsNull() ? std::string() : q.Fields(0)->AsString();
}

}  // namespace

std::string formatoLayoutArquivo(double idLayout) {
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT FORMATO FROM KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT = :ID_LAYOUT");
  q.ParamByName("ID_LAYOUT").SetAsFloat(idLayout);
  q.Open();
  return q.IsEmpty() || q.Fields(0)->IsNull() ? std::string() : q.Fields(0)->AsString();
}

std::string formataTextoLayout(const std::string& mascara, const rtl::Variant& valor) {
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT  RPAD(:VALOR, :TAMANHO) as RESULTADO FROM DUAL");
  const std::string texto = valor.IsNullOrEmpty() ? std::string() : rtl::VarToStr(valor);
  q.ParamByName("VALOR").SetAsString(texto.empty() ? " " : texto);
  q.ParamByName("TAMANHO").SetAsInteger(static_cast<int>(rtl::Utf8ToCodePoints(mascara).size()));
  return Uma(q);
}

std::string formataNumeroLayout(const std::string& mascara, const rtl::Variant& valor, const std::string& campo) {
  return Numero(mascara, valor, campo);
}

std::string formataHoraLayout(const std::string& valor, const std::string& mascara) {
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT TO_CHAR(TO_DATE(:VALOR,'DD/MM/YYYY HH24:MI:SS'),:MASCARA) FROM DUAL");
  q.ParamByName("VALOR").SetAsString(valor);
  q.ParamByName("MASCARA").SetAsString(Substitui(mascara, ",", "."));
  return Uma(q);
}

void TArquivoLayoutExpedicao::gravaArquivoLayout(data::TDataSet& dados, const std::string& formato, double idLayout,
                                                 const std::string& caminho) {
  // The file is written whole at the end: a file cut in the middle of a record is no expedition
  // file, and nobody may mail it.
  std::string conteudo;
  try {
    auto grava = [&](const std::string& texto) { conteudo += rtl::Utf8ToCp1252(texto); };
    const bool conhecido = formato == "F" || formato == "P" || formato == "T" || formato == "I";
    const char separador = formato == "P" ? ';' : formato == "I" ? '|' : ',';
    for (; conhecido && !dados.Eof(); dados.Next()) {
      for (int i = 0; i < dados.FieldCount(); ++i) {
        const data::TField& f = *dados.Fields(i);
        campoAtual_ = std::to_string(i + 1) + " - " + f.FieldName();
        const std::string mascara = Mascara(idLayout, i + 1);
        std::string texto;
        if (formato == "F") {
          texto = FixoLargura(f, mascara);
        } else if (formato == "T") {
          texto = Numerico(f) ? BrancoNumero(mascara, f) : CampoVirgula(f, mascara);
          if (i == 0) texto = rtl::Trim(texto);
          else texto = rtl::Trim(std::string(1, separador) + Substitui(texto, ",", "."));
        } else if (i == 0) {
          texto = rtl::Trim(FixoLargura(f, mascara));
        } else {
          texto = rtl::Trim(std::string(1, separador) + CampoSeparado(f, mascara, separador));
        }
        grava(texto);
      }
      grava("\r\n");
    }
    rtl::SaveFileBytesOr<rtl::Exception>(caminho, conteudo, "Não foi possível gravar o arquivo \"" + caminho + "\".");
  } catch (...) {
    // Nor does an earlier file of that name stay to be mailed in its place.
    std::error_code ec;
    std::filesystem::remove(caminho, ec);
    throw;
  }
}

std::unique_ptr<db::TQuery> consultaDadosLayout(double idLayout, double idNotaFiscal) {
  db::TQuery campos(kAlias);
  campos.SQL.Add(
      "SELECT C.CAMPO, D.DESCRICAO FROM KORDA_VEN.V_ARQUIVO_EXPEDICAO C, KORDA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D "
      "WHERE D.CAMPO = C.CAMPO AND C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT ORDER BY C.ORDEM");
  campos.ParamByName("ID_LAYOUT").SetAsFloat(idLayout);
  campos.Open();
  std::string colunas;
  for (; !campos.Eof(); campos.Next()) {
    // Names come from the layout, which users maintain: only a plain column name and a
    // description without quotes reach the statement.
    const std::string campo = campos.FieldByName("CAMPO")->AsString();
    const std::string descricao = campos.FieldByName("DESCRICAO")->AsString();
    bool nome = !campo.empty();
    for (char c : campo) nome = nome && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!nome || descricao.empty() || descricao.find('"') != std::string::npos)
      throw rtl::Exception("O campo \"" + campo + "\" do layout de arquivo de expedição é inválido.");
    colunas += std::string(colunas.empty() ? "" : ", ") + "TMP." + campo + " \"" + descricao + "\"";
  }
  if (colunas.empty()) throw rtl::Exception("O layout de arquivo de expedição não possui campos.");
  auto q = std::make_unique<db::TQuery>(kAlias);
  q->SQL.Add("SELECT " + colunas + " FROM KORDA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC TMP");
  q->SQL.Add("WHERE TMP.ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY TMP.ID_ITEM_NOTA");
  q->ParamByName("ID_NOTA_FISCAL").SetAsFloat(idNotaFiscal);
  q->Open();
  return q;
}

bool enviaArquivoLayoutExpedicao(double idNotaFiscal, double idLayout, double idEntidade, const std::string& rotulo,
                                 Edoc::TLogProgresso& log) {
  const std::string formato = formatoLayoutArquivo(idLayout);
  if (formato != "F" && formato != "P" && formato != "T" && formato != "I") {
    log.exibirLog("   O formato \"" + formato + "\" do layout de arquivo de expedição não é gravado por esta rotina.",
                  ui::clRed);
    return false;
  }
  // The label is the caller's text: it names a file of the temporary folder and nothing else.
  std::string nome = U_KORDA::NomeArquivoValido("EXPEDICAO_NF" + rotulo + ".txt");
  while (!nome.empty() && nome.front() == '.') nome.erase(nome.begin());
  const std::string caminho = (std::filesystem::temp_directory_path() / nome).string();
  std::error_code ec;
  std::filesystem::remove(caminho, ec);
  TArquivoLayoutExpedicao escritor;
  try {
    auto dados = consultaDadosLayout(idLayout, idNotaFiscal);
    if (dados->IsEmpty()) {
      log.exibirLog("   Não há dados de expedição para a nota " + rotulo + ".", ui::clRed);
      return false;
    }
    dados->First();
    escritor.gravaArquivoLayout(*dados, formato, idLayout, caminho);
  } catch (const std::exception& e) {
    log.exibirLog(
        "Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui o "
        "campo " +
            escritor.CampoAtual() + " com problema de formato." +
            " Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ",
        ui::clRed);
    log.exibirLog(std::string("   ") + e.what(), ui::clRed);
    return false;
  }
  db::TQuery emails(kAlias);
  emails.SQL.Add("SELECT EMAIL FROM KORDA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID AND TIPO_MAIL = 'FA'");
  emails.ParamByName("ID").SetAsFloat(idEntidade);
  emails.Open();
  std::vector<std::unique_ptr<printing::TNotificacoes>> mensagens;
  for (; !emails.Eof(); emails.Next()) {
    auto n = std::make_unique<printing::TNotificacoes>();
    n->tabela = rtl::Variant(std::string("KORDA_NFE.NOTA_FISCAL"));
    n->chave = rtl::Variant(idNotaFiscal);
    n->destinatario = rtl::Variant(emails.FieldByName("EMAIL")->AsString());
    n->assunto = rtl::Variant("Arquivo de Expedição - Nota Fiscal " + rotulo);
    n->mensagem = rtl::Variant("Segue em anexo o arquivo de expedição da nota fiscal " + rotulo + ".");
    n->Entidade->idEntidade = rtl::Variant(idEntidade);
    auto anexo = std::make_shared<printing::TAnexo>();
    anexo->nomeArquivo = nome;
    anexo->caminhoArquivo = caminho;
    n->ListaAnexos.emplace_back(nome, anexo);
    mensagens.push_back(std::move(n));
  }
  std::vector<printing::TNotificacoes*> lista;
  for (auto& m : mensagens) lista.push_back(m.get());
  const bool enviado = !lista.empty() && printing::notificar(lista);
  std::filesystem::remove(caminho, ec);
  log.exibirLog(enviado ? "   Arquivo de expedição da nota " + rotulo + " enviado por e-mail."
                        : "   O arquivo de expedição da nota " + rotulo + " não foi enviado por e-mail.",
                enviado ? ui::clGreen : ui::clRed);
  return enviado;
}

}  // namespace U_ArquivoLayoutExpedicao
