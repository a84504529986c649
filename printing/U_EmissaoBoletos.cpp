/*
 * Turns receivables into bank slips: LeRecebivel reads one joined row, MontaTitulo maps it to a
 * title, and EmailDoRecebivel maps the same open row to the e-mail. Building a title can write to
 * the database, because a receivable without an our-number draws one from the counter through
 * ProximoNossoNumero. For that reason the range warning is read before MontaTitulo runs.
 * EmitirBoletosDosTitulos turns a failure into text in that receivable's entry, while
 * TituloDoRecebivel lets it reach the caller.
 */
#include "printing/U_EmissaoBoletos.h"

#include <exception>

#include "frame/U_KORDA.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "printing/U_FaixaNossoNumero.h"
#include "slips/bkCobranca.h"

namespace printing {
namespace {

const char* const kAlias = "Data_Base";

// Keeps the ASCII digits and drops the punctuation of stored documents and postal codes:
// "12345-678" becomes "12345678", and text without digits becomes empty.
std::string Digitos(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// Pads the bank code to three digits, so 1 gives "001" and 45 gives "045".
std::string Banco3(double codigo) { return rtl::FormatFloat("000", codigo); }

// Takes the next our-number of the account (or of the bank, when the bank numbers its slips) and keeps
// it with the receivable, all in one transaction.
std::string ProximoNossoNumero(double seq, double conta, double banco) {
  db::TDatabase* d = db::TDatabase::FindDatabase(kAlias);
  // A transaction is opened here only when none is running. Inside a caller's transaction the
  // commit and rollback stay with the caller, so the number is kept or lost with the caller's
  // work.
  const bool propria = d && !d->InTransaction();
  if (propria) d->StartTransaction();
  try {
    db::TQuery q(kAlias);
    q.SQL.Add("SELECT NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO, B.NUMERO_BOLETO NUMERO_BANCO,");
    // The two tables are not joined to each other; each is narrowed by its own key in the WHERE,
    // so the row pairs the bank with the account.
    q.SQL.Add("  CC.NUMERO_BOLETO NUMERO_CONTA FROM KORDA_FIN.BANCO B, KORDA_FIN.CONTA_CORRENTE CC");
    q.SQL.Add(" WHERE B.CODIGO_BANCO = :BANCO AND CC.SEQUENCIAL_CONTA_CORRENTE = :CONTA");
    q.ParamByName("BANCO").SetAsFloat(banco);
    q.ParamByName("CONTA").SetAsFloat(conta);
    q.Open();
    if (q.Eof()) throw rtl::Exception("Conta corrente " + rtl::FormatFloat("0", conta) + " sem banco cadastrado");
    const bool porBanco = q.FieldByName("TIPO")->AsString() == "B";
    data::TField* atual = q.FieldByName(porBanco ? "NUMERO_BANCO" : "NUMERO_CONTA");
    // The counter holds the last number given. A null counter counts as 0 and gives 1; a stored
    // 1041 gives 1042.
    const double proximo = (atual->IsNull() ? 0 : atual->AsFloat()) + 1;
    db::TQuery u(kAlias);
    u.SQL.Add(porBanco ? "UPDATE KORDA_FIN.BANCO SET NUMERO_BOLETO = :N WHERE CODIGO_BANCO = :CHAVE"
                       : "UPDATE KORDA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :N WHERE SEQUENCIAL_CONTA_CORRENTE = :CHAVE");
    u.ParamByName("N").SetAsFloat(proximo);
    // The key must follow the same porBanco choice as the UPDATE text above, since :CHAVE is a
    // bank code in one and an account sequence in the other.
    u.ParamByName("CHAVE").SetAsFloat(porBanco ? banco : conta);
    u.ExecSQL();
    const std::string numero = rtl::FormatFloat("0", proximo);
    // Saving the number with the receivable is what makes a later run reuse it: MontaTitulo then
    // finds NOSSO_NUMERO filled and does not advance the counter again.
    db::TQuery t(kAlias);
    t.SQL.Add("UPDATE KORDA_FIN.TITULO_RECEBER_COBRANCA SET NOSSO_NUMERO = :N WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
    t.ParamByName("N").SetAsString(numero);
    t.ParamByName("SEQ").SetAsFloat(seq);
    t.ExecSQL();
    if (propria) d->Commit();
    return numero;
  } catch (...) {
    if (propria && d->InTransaction()) d->Rollback();
    throw;
  }
}

// The receivable with its account, company and customer.
struct Recebivel {
  double seq = 0, conta = 0, banco = 0, empresa = 0, entidade = 0;
  // Stays open on its single row after LeRecebivel returns, because MontaTitulo and
  // EmailDoRecebivel still read their columns from it.
  std::unique_ptr<db::TQuery> q;
};

Recebivel LeRecebivel(double seq) {
  Recebivel r;
  r.seq = seq;
  r.q = std::make_unique<db::TQuery>(kAlias);
  db::TQuery& q = *r.q;
  q.SQL.Add("SELECT TR.CODIGO_EMPRESA, TR.NUMERO_TITULO, TR.DATA_VENCIMENTO, TR.VALOR, TRC.NOSSO_NUMERO,");
  q.SQL.Add("  TRC.NUMERO_NOTA, TRC.SEQUENCIAL_CONTA_CORRENTE, AG.CODIGO_BANCO, AG.CODIGO_AGENCIA,");
  q.SQL.Add("  AG.DIGITO DIGITO_AGENCIA, CC.NUMERO_CONTA, CC.DIGITO DIGITO_CONTA, CCC.CARTEIRA, CCC.CODIGO_CEDENTE,");
  q.SQL.Add("  CCC.DIGITO_CEDENTE, NVL(CCC.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA, NVL(CCC.GERA_PIX, 0) GERA_PIX,");
  q.SQL.Add("  CCC.CHAVE_PIX, E.RAZAO_SOCIAL EMPRESA_NOME, E.CGC EMPRESA_CNPJ, E.CIDADE EMPRESA_CIDADE,");
  q.SQL.Add("  E.UF EMPRESA_UF, C.RAZAO_SOCIAL CLIENTE_NOME, C.CGC CLIENTE_CNPJ, C.ENDERECO, C.NUMERO, C.BAIRRO,");
  q.SQL.Add("  C.CIDADE, C.UF, C.CEP, C.ID_ENTIDADE");
  q.SQL.Add("  FROM KORDA_FIN.TITULO_RECEBER TR");
  q.SQL.Add("  JOIN KORDA_FIN.TITULO_RECEBER_COBRANCA TRC ON TRC.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER");
  q.SQL.Add("  JOIN KORDA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TRC.SEQUENCIAL_CONTA_CORRENTE");
  q.SQL.Add("  JOIN KORDA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA");
  // Collection data and company are optional, unlike the account, agency and customer, whose
  // absence drops the row. Without collection data the NVL defaults apply: registered collection 1
  // and PIX 0.
  q.SQL.Add("  LEFT JOIN KORDA_FIN.CONTA_CORRENTE_COBRANCA CCC ON CCC.SEQUENCIAL_CONTA_CORRENTE = CC.SEQUENCIAL_CONTA_CORRENTE");
  q.SQL.Add("  LEFT JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA");
  q.SQL.Add("  JOIN KORDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = TRC.CODIGO_CLIENTE");
  q.SQL.Add(" WHERE TR.SEQUENCIAL_TITULO_RECEBER = :SEQ");
  q.ParamByName("SEQ").SetAsFloat(seq);
  q.Open();
  if (q.Eof())
    throw rtl::Exception("Título a receber " + rtl::FormatFloat("0", seq) + " sem conta de cobrança ou cliente");
  r.conta = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE")->AsFloat();
  r.banco = q.FieldByName("CODIGO_BANCO")->AsFloat();
  r.empresa = q.FieldByName("CODIGO_EMPRESA")->AsFloat();
  // 0 stands for a customer without an entity; the e-mail addresses are later searched with this
  // id.
  r.entidade = q.FieldByName("ID_ENTIDADE")->IsNull() ? 0 : q.FieldByName("ID_ENTIDADE")->AsFloat();
  return r;
}

std::string S(db::TQuery& q, const char* campo) { return q.FieldByName(campo)->AsString(); }

std::unique_ptr<bkCobranca::TbkTitulo> MontaTitulo(Recebivel& r, const TConexaoPix* pix) {
  using namespace bkCobranca;
  db::TQuery& q = *r.q;
  auto t = std::make_unique<TbkTitulo>();
  TbkContaBancaria& c = t->Cedente.ContaBancaria;
  c.Banco.SetCodigo(Banco3(r.banco));
  c.CodigoAgencia = S(q, "CODIGO_AGENCIA");
  c.DigitoAgencia = S(q, "DIGITO_AGENCIA");
  c.NumeroConta = S(q, "NUMERO_CONTA");
  c.DigitoConta = S(q, "DIGITO_CONTA");
  t->Cedente.Nome = S(q, "EMPRESA_NOME");
  t->Cedente.NumeroCPFCGC = Digitos(S(q, "EMPRESA_CNPJ"));
  t->Cedente.TipoInscricao = tiPessoaJuridica;
  t->Cedente.CodigoCedente = S(q, "CODIGO_CEDENTE");
  t->Cedente.DigitoCodigoCedente = S(q, "DIGITO_CEDENTE");
  t->Cedente.CodigoConvenio = S(q, "CODIGO_CEDENTE");
  t->Sacado.Nome = S(q, "CLIENTE_NOME");
  t->Sacado.NumeroCPFCGC = Digitos(S(q, "CLIENTE_CNPJ"));
  // Eleven digits are a person's CPF. Any other length, an empty document included, is treated as
  // a company.
  t->Sacado.TipoInscricao = t->Sacado.NumeroCPFCGC.size() == 11 ? tiPessoaFisica : tiPessoaJuridica;
  t->Sacado.Endereco.Rua = S(q, "ENDERECO");
  t->Sacado.Endereco.Numero = S(q, "NUMERO");
  t->Sacado.Endereco.Bairro = S(q, "BAIRRO");
  t->Sacado.Endereco.Cidade = S(q, "CIDADE");
  t->Sacado.Endereco.SetEstado(S(q, "UF"));
  t->Sacado.Endereco.SetCEP(Digitos(S(q, "CEP")));
  t->Carteira = S(q, "CARTEIRA");
  t->CobrancaRegistrada = q.FieldByName("COBRANCA_REGISTRADA")->AsInteger();
  t->NossoNumero = S(q, "NOSSO_NUMERO");
  // Writes to the database: from here on the receivable owns this number, even if a later step of
  // the issue fails, unless a surrounding transaction is rolled back.
  if (t->NossoNumero.empty()) t->NossoNumero = ProximoNossoNumero(r.seq, r.conta, r.banco);
  t->NumeroDocumento = S(q, "NUMERO_TITULO");
  // The date comes from the server clock and loses its time part: a date value of 45292.75 becomes
  // 45292.
  t->DataDocumento = static_cast<double>(rtl::Trunc(U_KORDA::DataHoraServidor()));
  t->DataProcessamento = t->DataDocumento;
  t->DataVencimento = q.FieldByName("DATA_VENCIMENTO")->AsDateTime();
  t->ValorDocumento = q.FieldByName("VALOR")->AsCurrency();
  // PIX needs both the installation's connection and the account's flag; with either missing the
  // title is built without charge data.
  if (pix && q.FieldByName("GERA_PIX")->AsInteger() == 1) {
    TEmissaoQrCode& e = t->EmissaoQrCode();
    e.Gerar = 1;
    e.CodigoBanco = r.banco;
    e.ChavePIX = S(q, "CHAVE_PIX");
    e.RecebedorNome = t->Cedente.Nome;
    e.RecebedorCidade = S(q, "EMPRESA_CIDADE");
    e.RecebedorUF = S(q, "EMPRESA_UF");
    e.CompradorNome = t->Sacado.Nome;
    e.CompradorDocumento = t->Sacado.NumeroCPFCGC;
    e.Vencimento = t->DataVencimento;
    e.ValorOriginal = t->ValorDocumento.ToDouble();
    e.ClientID = pix->ClientID;
    e.ClientSecret = pix->ClientSecret;
    e.ArqCertificado = pix->ArqCertificado;
    e.ArqChavePrivada = pix->ArqChavePrivada;
    e.ArqCA = pix->ArqCA;
    e.UrlApi = pix->UrlApi;
    e.UrlToken = pix->UrlToken;
    e.TimeOut = pix->TimeOut;
    e.TempoExpiracao = pix->TempoExpiracao;
  }
  return t;
}

// The slip e-mail: the customer's financial addresses, the process's sender and its first text.
TEmailBoleto EmailDoRecebivel(const Recebivel& r) {
  TEmailBoleto m;
  db::TQuery& q = *r.q;
  // The same process id is fixed in the query for sender and text below; the two must change
  // together.
  m.idProcesso = 1;
  m.codigoEmpresa = r.empresa;
  m.idEntidade = r.entidade;
  m.clienteCnpj = S(q, "CLIENTE_CNPJ");
  m.clienteRazaoSocial = S(q, "CLIENTE_NOME");
  m.empresaCnpj = S(q, "EMPRESA_CNPJ");
  m.empresaRazaoSocial = S(q, "EMPRESA_NOME");
  m.numeroNota = S(q, "NUMERO_NOTA");
  db::TQuery e(kAlias);
  e.SQL.Add("SELECT EMAIL FROM KORDA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID AND TIPO_MAIL = 'FI'");
  e.SQL.Add(" ORDER BY ID_ENTIDADE_EMAIL");
  e.ParamByName("ID").SetAsFloat(r.entidade);
  e.Open();
  // Joins the addresses with semicolons in id order, with no leading separator: two rows give
  // "first;second", and no rows leave the recipient empty.
  for (; !e.Eof(); e.Next()) m.destinatario += (m.destinatario.empty() ? "" : ";") + S(e, "EMAIL");
  db::TQuery p(kAlias);
  p.SQL.Add("SELECT P.REMETENTE_DEFAULT, A.ASSUNTO, A.MENSAGEM FROM KORDA.PROCESSO_NOTIFICACAO P");
  p.SQL.Add("  LEFT JOIN KORDA.AUTO_TEXTO A ON A.ID_PROCESSO_NOTIFICACAO = P.ID_PROCESSO_NOTIFICACAO");
  // Only the first row is used, so the lowest ID_AUTO_TEXTO supplies subject and message. The LEFT
  // JOIN still yields the sender when the process has no text.
  p.SQL.Add(" WHERE P.ID_PROCESSO_NOTIFICACAO = 1 ORDER BY A.ID_AUTO_TEXTO");
  p.Open();
  if (!p.Eof()) {
    m.remetente = S(p, "REMETENTE_DEFAULT");
    m.assunto = S(p, "ASSUNTO");
    m.mensagem = S(p, "MENSAGEM");
  }
  return m;
}

}  // namespace

std::unique_ptr<bkCobranca::TbkTitulo> TituloDoRecebivel(double seq, const TConexaoPix* pix, TEmailBoleto* email) {
  Recebivel r = LeRecebivel(seq);
  auto t = MontaTitulo(r, pix);
  if (email) *email = EmailDoRecebivel(r);
  return t;
}

// The result has one entry per requested sequence, in the same order, whether or not the slip was
// issued.
std::vector<TBoletoRecebivel> EmitirBoletosDosTitulos(const std::vector<double>& sequenciais, const TConexaoPix* pix,
                                                      bool mostraAvisoFaixa) {
  std::vector<TBoletoRecebivel> r;
  for (double seq : sequenciais) {
    TBoletoRecebivel b;
    b.sequencialTitulo = seq;
    try {
      Recebivel rec = LeRecebivel(seq);
      b.banco = Banco3(rec.banco);
      // Read before MontaTitulo, which may advance the counter; afterwards the warning would
      // describe the number following this slip's own.
      b.avisoFaixa = MensagemFaixaNossoNumero(rtl::Variant(rec.banco), rtl::Variant(rec.conta));
      if (mostraAvisoFaixa && !b.avisoFaixa.empty()) MostraMensagemNossoNumero(b.avisoFaixa, rec.conta);
      auto titulo = MontaTitulo(rec, pix);
      b.nossoNumero = titulo->NossoNumero;
      b.emitido = EmitirBoleto(*titulo, seq, EmailDoRecebivel(rec));
    } catch (const std::exception& e) {
      // The entry keeps what was filled before the failure, so a bank, a warning or an our-number
      // can stand beside the error text.
      b.erro = e.what();
    }
    r.push_back(std::move(b));
  }
  return r;
}

void VerificaFaixaDoRecebivel(double seq) {
  double banco = 0, conta = 0;
  try {
    db::TQuery q(kAlias);
    q.SQL.Add("SELECT AG.CODIGO_BANCO, TRC.SEQUENCIAL_CONTA_CORRENTE FROM KORDA_FIN.TITULO_RECEBER_COBRANCA TRC");
    q.SQL.Add("  JOIN KORDA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TRC.SEQUENCIAL_CONTA_CORRENTE");
    q.SQL.Add("  JOIN KORDA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA");
    q.SQL.Add(" WHERE TRC.SEQUENCIAL_TITULO_RECEBER = :SEQ");
    q.ParamByName("SEQ").SetAsFloat(seq);
    q.Open();
    if (q.Eof()) return;
    banco = q.Fields(0)->AsFloat();
    conta = q.Fields(1)->AsFloat();
  } catch (const std::exception&) {
    return;  // the check only informs
  }
  // Called outside the try: a failed lookup above stays silent, but an exception from the message
  // window itself reaches the caller.
  VerificaFaixaNossoNumero(rtl::Variant(banco), rtl::Variant(conta));
}

std::string carregarBoleto(double seq) {
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT NOME_ARQUIVO FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
  // The newest creation date wins, and the higher id decides between files created at the same
  // moment.
  q.SQL.Add(" ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC");
  q.ParamByName("SEQ").SetAsFloat(seq);
  q.Open();
  return q.Eof() ? std::string() : S(q, "NOME_ARQUIVO");
}

}  // namespace printing
