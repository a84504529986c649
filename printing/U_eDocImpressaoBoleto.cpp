/*
 * Issues a receivable's bank slip in a fixed order: PIX charge, PDF, database copy, then the
 * queued e-mail, each step using what the earlier ones left in the title or the result. The
 * receivable's own row carries the PIX id and location from one issue to the next, while each
 * stored slip is a new row. Reprinting starts from the newest database copy and needs neither the
 * title object nor the PDF first written. Errors leave the issue as exceptions, but the reprint
 * turns them into false.
 */
#include "printing/U_eDocImpressaoBoleto.h"

#include <filesystem>

#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "printing/U_Notify.h"
#include "slips/UQrCode.h"
#include "slips/bkBoleto.h"
#include "slips/bkCobranca.h"

namespace printing {
namespace {

const char* const kAlias = "Data_Base";

rtl::Variant T(const std::string& s) { return rtl::Variant(s); }

// The transaction id and location of the receivable's PIX charge, as kept.
void LePix(double seq, std::string& txid, std::string& location) {
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT PIX_TXID, PIX_LOCATION FROM KORDA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
  q.ParamByName("SEQ").SetAsFloat(seq);
  q.Open();
  if (q.Eof()) throw rtl::Exception("Título a receber " + rtl::FormatFloat("0", seq) + " não encontrado");
  txid = q.FieldByName("PIX_TXID")->AsString();
  location = q.FieldByName("PIX_LOCATION")->AsString();
}

// Both columns are overwritten together, so an empty location clears the stored one. Anything but
// exactly one updated row raises, so an id cannot go unsaved unnoticed when the receivable is
// missing.
void GravaPix(double seq, const std::string& txid, const std::string& location) {
  db::TQuery q(kAlias);
  q.SQL.Add("UPDATE KORDA_FIN.TITULO_RECEBER SET PIX_TXID = :TXID, PIX_LOCATION = :LOC");
  q.SQL.Add(" WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
  q.ParamByName("TXID").SetAsString(txid);
  q.ParamByName("LOC").SetAsString(location);
  q.ParamByName("SEQ").SetAsFloat(seq);
  q.ExecSQL();
  if (q.RowsAffected() != 1) throw rtl::Exception("Título a receber " + rtl::FormatFloat("0", seq) + " não encontrado");
}

}  // namespace

void GravaArquivoBoleto(const TDadosBoleto& d, const std::string& origemSistema, const std::string& justificativa) {
  const std::string origem = origemSistema == "FINANCEIRO" ? "M" : origemSistema == "GESTAO_VENDAS" ? "A" : "";
  db::TQuery q(kAlias);
  q.SQL.Add("INSERT INTO KORDA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER,");
  q.SQL.Add("  NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA)");
  q.SQL.Add("VALUES (KORDA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQ, :NOME, :ARQUIVO, USER, SYSDATE, :ORIGEM,");
  q.SQL.Add("  :VALOR, :JUSTIFICATIVA)");
  q.ParamByName("SEQ").SetAsFloat(d.sequencialTitulo);
  q.ParamByName("NOME").SetAsString(d.nomeArquivo);
  q.ParamByName("ARQUIVO").SetAsBlob(d.arquivoBoleto);
  q.ParamByName("ORIGEM").SetAsString(origem);
  q.ParamByName("VALOR").SetAsCurrency(d.valorBoleto);
  // The justification follows the mapped origin: "GESTAO_VENDAS" gives "A" and keeps it, while ""
  // or a lower-case "financeiro" gives an empty origin and drops it.
  q.ParamByName("JUSTIFICATIVA").SetAsString(origem.empty() ? std::string() : justificativa);
  q.ExecSQL();
}

TBoletoEmitido EmitirBoleto(bkCobranca::TbkTitulo& t, double seq, const TEmailBoleto& email) {
  TBoletoEmitido r;
  bkCobranca::TEmissaoQrCode& e = t.EmissaoQrCode();
  if (e.Gerar == 1) {
    // e refers into the title itself, so the stored id and location are in t when the charge is
    // requested from it.
    LePix(seq, e.TXID, e.idLocation);
    // The id is kept (and committed) before the charge is asked for.
    e.GuardaTxid = [seq](const std::string& txid) { GravaPix(seq, txid, ""); };
    const bkCobranca::TQrCodePIX& q = bkCobranca::GerarCobrancaImediataPix(t);
    // GuardaTxid writes the id with an empty location, so this later write is what fills the
    // location in. An answer without an id is skipped, or it would blank the stored one.
    if (!q.IdTX.empty()) GravaPix(seq, q.IdTX, q.idLocation);
  }
  std::vector<std::string> instrucoes;
  r.arquivoPdf = bkCobranca::GerarPDF(t, "X", "A", instrucoes);
  TDadosBoleto d;
  d.sequencialTitulo = seq;
  d.valorBoleto = t.ValorDocumento;
  d.nomeArquivo = std::filesystem::path(r.arquivoPdf).filename().string();
  d.arquivoBoleto = rtl::LoadFileBytes(r.arquivoPdf);
  GravaArquivoBoleto(d, "", "");
  // The slip is already stored by now, so blank addresses skip only the e-mail and emailNaFila
  // stays false. Addresses made of spaces count as blank.
  if (rtl::Trim(email.destinatario).empty() || rtl::Trim(email.remetente).empty()) return r;
  TNotificacoes n;
  n.chave = rtl::Variant(seq);
  n.tabela = T("KORDA_FIN.TITULO_RECEBER");
  n.remetente = T(email.remetente);
  n.destinatario = T(email.destinatario);
  n.assunto = T(email.assunto);
  n.mensagem = T(email.mensagem);
  n.nome = T(email.clienteRazaoSocial);
  n.codigoEmpresa = rtl::Variant(email.codigoEmpresa);
  n.idProcesso = rtl::Variant(email.idProcesso);
  TEntidade& ent = *n.Entidade;
  ent.idEntidade = rtl::Variant(email.idEntidade);
  // The due date is formatted with explicit Brazilian settings, so its text does not depend on the
  // machine's locale.
  const std::pair<const char*, std::string> tags[] = {
      {"<EMPRESA_CNPJ>", email.empresaCnpj},
      {"<EMPRESA_RAZAO_SOCIAL>", email.empresaRazaoSocial},
      {"<CLIENTE_CNPJ>", email.clienteCnpj},
      {"<CLIENTE_RAZAO_SOCIAL>", email.clienteRazaoSocial},
      {"<TITULO_DATA_VENCIMENTO>", rtl::FormatDateTime("dd/mm/yyyy", t.DataVencimento, rtl::TFormatSettings::Brazilian())},
      {"<TITULO_NUMERO_NOTA>", email.numeroNota},
      {"<LISTA_ANEXO>", ""}};
  for (const auto& [nome, valor] : tags) ent.adicionarTag(T(nome), T(valor));
  auto anexo = std::make_shared<TAnexo>();
  anexo->nomeArquivo = d.nomeArquivo;
  anexo->caminhoArquivo = r.arquivoPdf;
  n.ListaAnexos.emplace_back(d.nomeArquivo, anexo);
  r.emailNaFila = notificar({&n});
  return r;
}

bool ImprimeBoletoGerado(bool visualizar, double seq, std::string* arquivo) {
  try {
    db::TQuery q(kAlias);
    q.SQL.Add("SELECT NOME_ARQUIVO, BOLETO_IMPRESSO FROM KORDA_FIN.TITULO_RECEBER_BOLETO");
    // The first row is the one printed. SYSDATE counts whole seconds, so the id settles ties: of
    // slips 41 and 42 stored in the same second, 42 comes first.
    q.SQL.Add(" WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC");
    q.ParamByName("SEQ").SetAsFloat(seq);
    q.Open();
    if (q.Eof()) return false;
    // The stored name is only shown: the file is named from the receivable, letters and digits only.
    const std::string caminho = (std::filesystem::temp_directory_path() /
                                 ("Boleto" + rtl::FormatFloat("0", seq) + ".pdf")).string();
    rtl::SaveFileBytes(caminho, q.FieldByName("BOLETO_IMPRESSO")->AsString());
    // The path is handed over before the file is opened or printed, so the caller has it even when
    // that step returns false.
    if (arquivo) *arquivo = caminho;
    return visualizar ? U_KORDA::AbreArquivo(caminho) : U_KORDA::ImprimeArquivo(caminho);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace printing
