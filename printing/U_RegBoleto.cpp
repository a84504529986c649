/*
 * Registers bank slips for receivables with a web service, then asks that service for the PDFs and
 * can store them in the database. Inclusion checks the certificate dates, builds one JSON object
 * per row, posts the slips one at a time and writes the returned integration id to the receivable;
 * printing works from that id and passes over rows that have none. The id column is the state both
 * flows share, and clearing it opens the way for a new registration. Both flows walk the caller's
 * dataset with its own cursor, so the helpers read whichever row is current.
 */
#include "printing/U_RegBoleto.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/net/IdHTTP.h"
#include "platform/net/NetExceptions.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "printing/U_eDocImpressaoBoleto.h"

namespace printing {
namespace {

const char* const kAlias = "Data_Base";
using slips::TJsonOrdenado;

// A column the dataset lacks reads as empty text, so callers cannot tell it from a blank value.
std::string Coluna(const data::TDataSet& ds, const char* nome) {
  const data::TField* f = ds.FindField(nome);
  return f ? f->AsString() : std::string();
}

double Sequencial(const data::TDataSet& ds) { return ds.FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsFloat(); }

std::string NossoNumero(const data::TDataSet& ds) { return Coluna(ds, "NUMERO_TITULO_BANCO"); }

std::string DataCurta(rtl::TDateTime d) { return rtl::FormatDateTime("dd/mm/yyyy", d, rtl::TFormatSettings::Brazilian()); }

// The request body as the service takes it: single-byte Windows-1252 text.
std::string Corpo(const std::string& json) {
  // The body is converted before the request goes out, so a text that cannot be converted stops
  // the post itself.
  try {
    return rtl::Utf8ToCp1252(json);
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Texto do boleto com caractere que o RegBoleto não aceita: ") + e.what());
  }
}

// Escapes only the value; the address must not carry a query string yet. With parameter
// "IdIntegracao" and id "7" the result ends in "?IdIntegracao=7".
std::string ComId(const std::string& endereco, const char* parametro, const std::string& id) {
  return endereco + "?" + parametro + "=" + net::UrlEncode(id);
}

// The column name goes into the SQL as text, so it must be a constant of the code; the value is
// bound as a parameter. Keyed by the title it clears one receivable, keyed by the integration id
// it clears all that hold that id. Matching no row is not an error.
void LimpaIntegracao(const std::string& onde, const rtl::Variant& valor) {
  db::TQuery q(kAlias);
  q.SQL.Add("UPDATE KORDA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_REGBOLETO = NULL WHERE " + onde + " = :VALOR");
  q.ParamByName("VALOR").SetValue(valor);
  q.ExecSQL();
}

// With a log the text goes there and no dialog opens, so a batch is not held up by message boxes.
void AvisoOuErro(ui::TRichEdit* log, const std::string& texto, ui::TMsgDlgType tipo) {
  if (log) AdicionaLogRegBoleto(*log, texto, tipo == ui::TMsgDlgType::mtError ? ui::clRed : ui::clBlack);
  else ui::MessageDlg(texto, tipo, ui::mbOK);
}

// Runs fn inside a transaction of the session (or of the caller's, when one is open).
template <class F>
void EmTransacao(F&& fn) {
  // Without a session found, or with a transaction already open, fn runs with no commit or
  // rollback here: the outcome then belongs to the caller.
  db::TDatabase* d = db::TDatabase::FindDatabase(kAlias);
  const bool propria = d && !d->InTransaction();
  if (propria) d->StartTransaction();
  try {
    fn();
    if (propria) d->Commit();
  } catch (...) {
    // The state is asked again because the exception may come from the commit itself. The rethrow
    // lets the caller record the failure.
    if (propria && d->InTransaction()) d->Rollback();
    throw;
  }
}

// Replaces the variables of a slip observation by the receivable's values.
std::string SubstituiVariaveis(std::string obs, const data::TDataSet& t) {
  const double seq = Sequencial(t);
  // Gives the first column of the first row, empty text for no row or a null, and the marker
  // "\x01" for a failed query, so that "nothing found" and "could not look" stay apart.
  auto primeiro = [seq](const char* sql) -> std::string {
    try {
      db::TQuery q(kAlias);
      q.SQL.Add(sql);
      q.ParamByName("SEQ").SetAsFloat(seq);
      q.Open();
      return q.Eof() || q.Fields(0)->IsNull() ? std::string() : q.Fields(0)->AsString();
    } catch (const std::exception&) {
      return "\x01";  // look-up failed: the variable stays
    }
  };
  // An empty value erases the variable from the text, while the marker leaves it standing as
  // written.
  auto troca = [&obs](const char* var, const std::string& valor) {
    if (valor != "\x01") obs = rtl::StringReplace(obs, var, valor, rtl::rfReplaceAll);
  };
  // A title may be tied to several invoices; the ordering makes the lowest sequence win each time.
  // The look-up runs even when the text does not use the variable.
  troca("<numero nota>",
        primeiro("SELECT N.NOTA_SAIDA FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER R JOIN KORDA_MAT.NOTA_SAIDA N"
                 " ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQ"
                 " ORDER BY N.SEQUENCIAL_NOTA_SAIDA"));
  troca("<numero pedido>",
        primeiro("/*PRG# 9070*/ SELECT P.NUMERO_PEDIDO FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER R JOIN"
                 " KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO"
                 " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQ ORDER BY P.SEQUENCIAL_PEDIDO"));
  troca("<codigo cliente>",
        primeiro("SELECT CODIGO_CLIENTE FROM KORDA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ"));
  troca("<codigo agente>",
        primeiro("SELECT CODIGO_REPRESENTANTE FROM KORDA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ"));
  const rtl::TFormatSettings br = rtl::TFormatSettings::Brazilian();
  // An allowance of 1234.5 gives " Conceder Abatimento de R$1.234,50 sobre o Valor do Título";
  // zero or less removes the variable.
  const double abatimento = t.FieldByName("DESCONTO_ABATIMENTO")->AsFloat();
  troca("<valor abatimento>", abatimento > 0 ? " Conceder Abatimento de R$" + rtl::FormatFloat(",0.00", abatimento, br) +
                                                   " sobre o Valor do Título"
                                             : std::string());
  // Unlike the allowance, this has no thousands separator and no special case for zero: 1234.5
  // gives "1234,50" and 0 gives "0,00".
  troca("<valor_multa>", rtl::FormatFloat("####0.00", t.FieldByName("VALOR_MULTA")->AsFloat(), br));
  // 5 days give "Sujeito a Protesto após 5 dias do Vencimento"; zero or a negative count removes
  // the variable.
  const int dias = t.FieldByName("DIAS_PROTESTO")->AsInteger();
  troca("<dias protesto>",
        dias > 0 ? "Sujeito a Protesto após " + std::to_string(dias) + " dias do Vencimento" : std::string());
  return obs;
}

// Compact, on one line. The strict handler throws on invalid UTF-8 instead of replacing the bytes,
// so a damaged text is not sent in altered form.
std::string Json(const TJsonOrdenado& j) { return j.dump(-1, ' ', false, TJsonOrdenado::error_handler_t::strict); }

}  // namespace

void AdicionaLogRegBoleto(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) {
  log.AddLine(texto, cor, true);
  if (log.CanFocus()) log.SetFocus();
}

// Without the column the environment is "0". Callers run this on a new services object before they
// ask it for an address.
void DefineAmbienteRegBoleto(const data::TDataSet& ds, slips::TServicosRegBoleto& s) {
  const data::TField* f = ds.FindField("conta_homologada");
  s.Producao = f ? f->AsString() : "0";
}

std::unique_ptr<net::TIdHTTP> CriaHTTPRegBoleto(const data::TDataSet& ds) {
  const slips::TConfiguracaoRegBoleto& cfg = slips::ConfiguracaoRegBoleto();
  // The configured default stands in only when the column is absent; a blank value in an existing
  // column is sent as it is.
  const data::TField* f = ds.FindField("CNPJ");
  const std::string cnpj = f ? f->AsString() : cfg.CnpjCedentePadrao;
  // The value becomes part of a header line, where a line break would start another header. The
  // cast matters where char is signed: bytes from 0x80 up would be negative there and count as
  // control characters.
  for (char ch : cnpj)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
      throw rtl::Exception("CNPJ do cedente com caractere de controle: não é enviado ao RegBoleto");
  auto http = std::make_unique<net::TIdHTTP>();
  http->Request.ContentType = "application/json";
  http->Request.Accept = "application/json, */*";
  http->Request.CustomHeaders.push_back("cnpj-cedente: " + cnpj);
  http->SSLOptions = cfg.Tls;
  http->ConnectTimeout = cfg.ConnectTimeoutMs;
  http->ReadTimeout = cfg.ReadTimeoutMs;
  return http;
}

void GravaIntegracaoRegBoleto(const std::string& id, double seq, const std::string& tipoRemessa) {
  db::TQuery q(kAlias);
  q.SQL.Add("UPDATE KORDA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_REGBOLETO = :ID_INTEGRACAO,");
  q.SQL.Add(" TIPO_REMESSA = :TIPO_REMESSA WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
  q.ParamByName("ID_INTEGRACAO").SetAsString(id);
  q.ParamByName("TIPO_REMESSA").SetAsString(tipoRemessa);
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(seq);
  q.ExecSQL();
  // The key must match exactly one receivable. The message carries the id because the service has
  // already issued it and it would otherwise be lost.
  if (q.RowsAffected() != 1)
    throw rtl::Exception("Título a receber " + rtl::FormatFloat("0", seq) + " não encontrado para gravar o id " + id);
}

// An unknown account gives empty text, which inclusion then writes as the receivable's remittance
// type.
std::string TipoRemessaConta(double seqConta) {
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT TIPO_REMESSA FROM KORDA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :SQ");
  q.ParamByName("SQ").SetAsFloat(seqConta);
  q.Open();
  return q.Eof() ? std::string() : q.Fields(0)->AsString();
}

void RegistraLogRegBoleto(const std::string& req, const std::string& resp, const std::string& msg,
                          const std::string& resultado, double seq) {
  // Catching everything also protects callers that log from inside a handler: an exception
  // escaping here would replace the one they are about to rethrow.
  try {
    db::TQuery q(kAlias);
    q.SQL.Add("BEGIN korda_fin.pkg_historico_regboleto.inserir_log(p_sequencial_titulo_receber => :SEQ,");
    q.SQL.Add(" p_json => :JSON, p_json_retorno => :RETORNO, p_resultado => :RESULTADO, p_mensagem => :MENSAGEM); END;");
    q.ParamByName("SEQ").SetAsFloat(seq);
    q.ParamByName("JSON").SetAsMemo(rtl::AnyToUtf8(req));
    q.ParamByName("RETORNO").SetAsMemo(rtl::AnyToUtf8(resp));
    q.ParamByName("RESULTADO").SetAsString(resultado);
    q.ParamByName("MENSAGEM").SetAsString(msg);
    q.ExecSQL();
  } catch (...) {
    // The log never fails the flow that writes it.
  }
}

// An empty id_integracao in the result means the service returned no data for the id; inclusion
// relies on that. Communication errors leave as exceptions, so they are not mistaken for an
// unknown slip.
tregBoleto ConsultaSituacaoRegBoleto(const data::TDataSet& ds) {
  slips::TServicosRegBoleto s;
  DefineAmbienteRegBoleto(ds, s);
  auto http = CriaHTTPRegBoleto(ds);
  const std::string id = rtl::Trim(Coluna(ds, "ID_INTEGRACAO_REGBOLETO"));
  const nlohmann::json r = slips::LeRespostaRegBoleto(http->Get(ComId(s.ConsultaBoleto(), "IdIntegracao", id)));
  const nlohmann::json& dados = slips::MembroRegBoleto(r, "_dados");
  tregBoleto t;
  // Just the first element is read, and the id returned is the one asked for, not one taken from
  // the answer.
  if (dados.is_array() && !dados.empty()) {
    t.situacao = slips::TextoRegBoleto(slips::MembroRegBoleto(dados[0], "situacao"));
    t.id_integracao = id;
  }
  return t;
}

// Returns an array with one object per title in row order, which inclusion needs to pair objects
// with rows. The cursor ends past the last row, so a caller that goes on reading must rewind.
std::string MontaJsonBoletos(data::TDataSet& titulos, const slips::TListaCampos& lista, data::TDataSet& obs) {
  TJsonOrdenado arr = TJsonOrdenado::array();
  titulos.First();
  while (!titulos.Eof()) {
    TJsonOrdenado o = TJsonOrdenado::object();
    slips::EscreveCampos(titulos, lista, o);
    // Opening a query that is already open would keep the old rows, so it is closed first and runs
    // again for each title.
    if (dynamic_cast<db::TQuery*>(&obs)) obs.Close();
    obs.Open();
    obs.First();
    const std::string texto = SubstituiVariaveis(obs.FieldByName("OBSERVACAO_BOLETO")->AsString(), titulos);
    const std::vector<std::string> msgs = slips::MensagensObservacao(texto);
    // Numbering starts at 1 and blank messages keep their place: "A", "", "C" fill
    // TituloMensagem01 and TituloMensagem03, and 02 is left out.
    for (std::size_t k = 0; k < msgs.size(); ++k)
      if (!msgs[k].empty()) o["TituloMensagem0" + std::to_string(k + 1)] = msgs[k];
    arr.push_back(std::move(o));
    titulos.Next();
  }
  return Json(arr);
}

// Both columns must exist in the dataset even if their values are null. They are read from the
// current row, once for the whole batch.
void VerificaCertificadoRegBoleto(const data::TDataSet& t) {
  const data::TField* dias = t.FindField("certificado_boleto_dias_aviso");
  if (!dias)
    throw rtl::Exception(
        "Atenção! Campo [certificado_boleto_dias_aviso] não informado no processo de Inclusão do RegBoleto");
  const data::TField* venc = t.FindField("certificado_boleto_vencimento");
  if (!venc)
    throw rtl::Exception(
        "Atenção! Campo [certificado_boleto_vencimento] não informado no processo de Inclusão do RegBoleto");
  // A null or zero date means there is no expiry to check, so neither the error nor the warning
  // applies.
  const rtl::TDateTime vencimento = venc->IsNull() ? 0 : venc->AsDateTime();
  if (vencimento <= 0) return;
  const rtl::TDateTime hoje = rtl::Date();
  // The expiry day itself already counts as expired.
  if (hoje >= vencimento)
    throw rtl::Exception("O Certificado está Vencido desde " + DataCurta(vencimento) +
                         "! É necessário atualizá-lo na Plataforma RegBoleto e também nos Parâmetros de Cobrança! ");
  const int aviso = dias->IsNull() ? 0 : dias->AsInteger();
  // With expiry on the 20th, today the 10th and a notice of 15 days, 10 <= 15 and the warning says
  // 10 days. A null or zero notice turns the warning off; it does not stop the inclusion.
  const double faltam = vencimento - hoje;
  if (aviso > 0 && faltam <= aviso)
    ui::MessageDlg("Faltam " + std::to_string(static_cast<long long>(faltam)) +
                       " dias para o vencimento do Certificado! É necessário atualizá-lo na Plataforma RegBoleto e "
                       "também nos Parâmetros de Cobrança antes do vencimento que é " +
                       DataCurta(vencimento) + " !",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
}

void IncluiBoletosRegBoleto(data::TDataSet& titulos, data::TDataSet& obs, ui::TRichEdit* log) {
  // Comes before the first request, so an expired certificate stops the batch with nothing
  // registered.
  VerificaCertificadoRegBoleto(titulos);
  auto http = CriaHTTPRegBoleto(titulos);
  // All bodies are built before the first post, so a title whose data cannot be written stops the
  // batch early. The ordered type keeps the fields in the order they were written.
  const TJsonOrdenado boletos = TJsonOrdenado::parse(MontaJsonBoletos(titulos, slips::ListaCamposBoleto(), obs));
  std::vector<std::string> erros, sucessos;
  // Building the JSON left the cursor at the end. From here object and row advance together, so a
  // path that goes on to the next slip must call Next exactly once.
  titulos.First();
  slips::TServicosRegBoleto servicos;
  DefineAmbienteRegBoleto(titulos, servicos);
  for (const TJsonOrdenado& boleto : boletos) {
    if (titulos.Eof()) break;
    const double seq = Sequencial(titulos);
    const std::string nosso = NossoNumero(titulos);
    // A title that already has an id is looked up first, to avoid registering it twice. If the
    // service knows it, the row is passed over without a history entry; if not, the old id is
    // cleared and the slip is posted again. An error in this look-up ends the batch.
    if (!rtl::Trim(Coluna(titulos, "ID_INTEGRACAO_REGBOLETO")).empty()) {
      if (!ConsultaSituacaoRegBoleto(titulos).id_integracao.empty()) {
        ui::Application()->ProcessMessages();
        titulos.Next();
        continue;
      }
      LimpaIntegracao("SEQUENCIAL_TITULO_RECEBER", rtl::Variant(seq));
    }
    // The service takes an array, but slips go one by one so that a refusal concerns a single
    // title.
    const std::string corpo = "[" + Json(boleto) + "]";
    std::string resposta, resultado, mensagem;
    try {
      resposta = http->Post(servicos.IncluiServicoBoleto(), Corpo(corpo));
      const int status = http->ResponseCode();
      const nlohmann::json r = status == 200 ? slips::LeRespostaRegBoleto(resposta) : nlohmann::json::object();
      const nlohmann::json& dados = status == 200 ? slips::MembroRegBoleto(r, "_dados") : r;
      if (status == 200 && slips::StatusInclusaoRegBoleto(dados) == "ERRO") {
        std::string id;
        // A refusal may come without a usable id. That is treated as an empty id, so the service's
        // own error text is still reported.
        try {
          id = slips::IdIntegracaoFalhaRegBoleto(dados);
        } catch (const std::exception&) {
          id.clear();
        }
        resultado = "Erro";
        mensagem = slips::ErroInclusaoRegBoleto(dados);
        // A refused slip that got an id keeps it, so printing can find it later; its error then
        // goes to the history alone. Without an id the error joins the list shown at the end.
        if (!rtl::Trim(id).empty()) {
          GravaIntegracaoRegBoleto(id, seq, TipoRemessaConta(titulos.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT")->AsFloat()));
        } else {
          erros.push_back("Ocorreu um erro:" + mensagem);
        }
      } else if (status == 200) {
        GravaIntegracaoRegBoleto(slips::IdIntegracaoSucessoRegBoleto(dados), seq,
                                 TipoRemessaConta(titulos.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT")->AsFloat()));
        resultado = "Sucesso";
        mensagem = "Boleto com título nosso número " + nosso + " foi incluído.";
        sucessos.push_back(mensagem);
      }
    } catch (const net::EIdHTTPProtocolException& e) {
      // A refusal by HTTP status concerns this title only: it is noted and the loop goes on.
      resposta = e.ErrorMessage();
      resultado = "Erro";
      mensagem = e.ErrorMessage();
      std::string linha;
      // Without a log, statuses 400 and 403 are shown at once in a dialog and stay out of the
      // list, so they do not raise the closing exception.
      if (e.ErrorCode() == 400) {
        if (log) {
          erros.push_back("Boleto com o título nosso número " + nosso + " não foi incluído. ");
          erros.push_back("Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio "
                          "Número. Campos Obrigatórios. ");
        } else {
          ui::MessageDlg(" Boleto " + nosso + " não Gerado, Verifique os campos Cedente Conta Número, " +
                             "Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios.",
                         ui::TMsgDlgType::mtWarning, ui::mbOK);
        }
      } else if (e.ErrorCode() == 403) {
        if (log) {
          erros.push_back("Boleto com título nosso número " + nosso + " não foi incluído. ");
          erros.push_back("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
        } else {
          ui::MessageDlg(" Boleto " + nosso + " não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ",
                         ui::TMsgDlgType::mtWarning, ui::mbOK);
        }
      } else {
        // Any other refusal is reported too: the slip was not registered.
        erros.push_back("Boleto com título nosso número " + nosso + " não foi incluído. " + e.Message() + " " +
                        e.ErrorMessage());
      }
    } catch (const std::exception& e) {
      // Other failures end the batch, so the history entry has to be written before the rethrow;
      // the common one after the handlers is not reached.
      RegistraLogRegBoleto(corpo, resposta, e.what(), "Erro", seq);
      throw;
    }
    RegistraLogRegBoleto(corpo, resposta, mensagem, resultado, seq);
    ui::Application()->ProcessMessages();
    titulos.Next();
  }
  // Errors are printed first, then successes. Without a log, the errors are joined by line breaks
  // into one exception, raised only after the remaining titles had their turn.
  if (log) {
    for (const std::string& l : erros) AdicionaLogRegBoleto(*log, l, ui::clRed);
    for (const std::string& l : sucessos) AdicionaLogRegBoleto(*log, l, ui::clGreen);
  } else if (!erros.empty()) {
    std::string m;
    for (const std::string& l : erros) m += (m.empty() ? "" : "\n") + l;
    throw rtl::Exception(m);
  }
}

void DescartaBoletoRegBoleto(const data::TDataSet& ds, const std::string& id) {
  slips::TServicosRegBoleto s;
  DefineAmbienteRegBoleto(ds, s);
  auto http = CriaHTTPRegBoleto(ds);
  // The body is an array holding the one id, such as ["7"]. The stored id is cleared only after
  // the answer has been read, so a failed discard leaves it in place for another try.
  slips::LeRespostaRegBoleto(http->Post(s.DescartaServicoBoleto(), Corpo(Json(TJsonOrdenado::array({id})))));
  LimpaIntegracao("ID_INTEGRACAO_REGBOLETO", rtl::Variant(id));
}

// Removes all stored files of the title; having none is fine. Printing calls it inside a
// transaction together with the insert.
void ApagaArquivosBoleto(double seq) {
  db::TQuery q(kAlias);
  q.SQL.Add("DELETE FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :PARAMETRO");
  q.ParamByName("PARAMETRO").SetAsFloat(seq);
  q.ExecSQL();
}

// Keeps ASCII letters and digits only, so separators in the id cannot alter the path. Id "a1-b2"
// on 5 March 2024 gives "pb_05-03-2024_a1b2.pdf"; "a1b2" on the same day gives the same name.
std::string NomeArquivoRegBoleto(const std::string& id, rtl::TDateTime data) {
  std::string limpo;
  for (char ch : id)
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) limpo += ch;
  if (limpo.empty()) throw rtl::Exception("Id de integração do RegBoleto sem letras ou dígitos: '" + id + "'");
  return "pb_" + rtl::FormatDateTime("dd-mm-yyyy", data, rtl::TFormatSettings::Brazilian()) + "_" + limpo + ".pdf";
}

void ImprimeBoletosRegBoleto(data::TDataSet& titulos, const std::string& origemSistema,
                             const std::string& origemChamada, const std::string& justificativa,
                             ui::TRichEdit* log) {
  titulos.First();
  while (!titulos.Eof()) {
    const data::TField* fid = titulos.FindField("ID_INTEGRACAO_REGBOLETO");
    // Titles never registered, or whose id was cleared, are passed over without a message or
    // history entry.
    if (!fid || fid->IsNull() || rtl::Trim(fid->AsString()).empty()) {
      titulos.Next();
      continue;
    }
    const double seq = Sequencial(titulos);
    const std::string id = rtl::Trim(fid->AsString());
    std::string requisicao, resposta, resultado, mensagem;
    // The handler below takes in the whole work on one title, so a failure is recorded and the
    // next title follows, unlike in inclusion.
    try {
      slips::TServicosRegBoleto s;
      DefineAmbienteRegBoleto(titulos, s);
      auto http = CriaHTTPRegBoleto(titulos);
      requisicao = ComId(s.ConsultaBoleto(), "IdIntegracao", id);
      resposta = http->Get(requisicao);
      const nlohmann::json situacao = slips::LeRespostaRegBoleto(resposta);
      const nlohmann::json& dados = slips::MembroRegBoleto(situacao, "_dados");
      if (!dados.is_array() || dados.empty()) {
        resultado = "Sucesso";
      } else {
        slips::MembroRegBoleto(dados[0], "situacao");
        const std::string pedido = slips::MontaJsonImpressao(titulos, slips::ListaCamposImpressao(), {id});
        resposta = http->Post(s.SolicitandoPDF(), Corpo(pedido));
        // The answer is searched as plain text. Failure is tested first, so an answer holding both
        // words counts as a failure.
        if (resposta.find("FALHA") != std::string::npos) {
          // A failed slip is discarded at the service; there is nothing to download.
          const nlohmann::json m =
              slips::LeRespostaRegBoleto(http->Get(ComId(s.ConsultaBoleto(), "idIntegracao", id)));
          const nlohmann::json& md = slips::MembroRegBoleto(m, "_dados");
          // The reason is read before the discard, while the slip is still registered; without one
          // the warning simply omits it.
          const std::string motivo =
              md.is_array() && !md.empty() && md[0].contains("motivo") ? slips::TextoRegBoleto(md[0]["motivo"]) : "";
          // Also clears the stored id, so the next inclusion registers the title directly instead
          // of looking up the failed slip.
          DescartaBoletoRegBoleto(titulos, id);
          resposta.clear();
          resultado = "erro";
          mensagem = "Boleto em situação de Falha";
          const std::string aviso = "Atenção! Boleto em situação de Falha, por favor, verifique os dados do título." +
                                    (motivo.empty() ? std::string() : " Motivo: " + motivo);
          AvisoOuErro(log, aviso, ui::TMsgDlgType::mtWarning);
        } else if (resposta.find("PROCESSANDO") != std::string::npos) {
          // The PDF is not ready yet: the next run fetches it.
          resultado = "erro";
          mensagem = "Impressão em processamento";
          if (log) AdicionaLogRegBoleto(*log, "Boleto " + NossoNumero(titulos) + ": impressão em processamento", ui::clBlack);
        } else {
          const std::string protocolo = slips::ProtocoloImpressaoRegBoleto(resposta);
          // Gives the service time to produce the PDF before it is fetched. The pause blocks the
          // calling thread for each printed slip.
          std::this_thread::sleep_for(std::chrono::milliseconds(slips::ConfiguracaoRegBoleto().PausaPdfMs));
          auto pdfHttp = CriaHTTPRegBoleto(titulos);
          const std::string pdf = pdfHttp->Get(s.ProtocoloPDF() + net::UrlEncode(protocolo));
          // Tests the file signature at the very start, so an error page delivered as a normal
          // answer is not stored as a slip.
          if (pdf.rfind("%PDF-", 0) != 0)
            throw rtl::Exception("Atenção! O RegBoleto não devolveu um PDF para o boleto " + NossoNumero(titulos));
          // For other origins the PDF is fetched and checked but not stored.
          if (origemChamada == "E-DOC" || origemChamada == "TITULOS_RECEBER") {
            const std::string nome = NomeArquivoRegBoleto(id, rtl::Date());
            const std::string caminho = (std::filesystem::temp_directory_path() / nome).string();
            // Deletes the temporary file however the block is left. It is set up before the write
            // so that a half-written file goes too, and it uses the error code form because a
            // destructor must not throw.
            struct Apaga {
              std::string c;
              ~Apaga() { std::error_code ec; std::filesystem::remove(c, ec); }
            } apaga{caminho};
            rtl::SaveFileBytes(caminho, pdf);
            TDadosBoleto d;
            d.sequencialTitulo = seq;
            d.valorBoleto = rtl::Currency::FromDouble(titulos.FieldByName("VALOR")->AsFloat());
            d.nomeArquivo = nome;
            d.arquivoBoleto = rtl::LoadFileBytes(caminho);
            // "E-DOC" replaces the title's earlier files, while "TITULOS_RECEBER" adds to them.
            // When the transaction is opened here, a failed insert also undoes the delete.
            EmTransacao([&] {
              if (origemChamada == "E-DOC") ApagaArquivosBoleto(seq);
              GravaArquivoBoleto(d, origemSistema, justificativa);
            });
          }
          resultado = "Sucesso";
        }
      }
    } catch (const std::exception& e) {
      resultado = "Erro";
      mensagem = e.what();
      // The service's own explanation is in the response body, so it is added to the exception's
      // text.
      if (const auto* p = dynamic_cast<const net::EIdHTTPProtocolException*>(&e))
        mensagem += " " + p->ErrorMessage();
      AvisoOuErro(log, mensagem, ui::TMsgDlgType::mtError);
    }
    // Reached after success and failure alike. The request recorded is the look-up address, not
    // the print body.
    RegistraLogRegBoleto(requisicao, resposta, mensagem, resultado, seq);
    ui::Application()->ProcessMessages();
    titulos.Next();
  }
}

}  // namespace printing
