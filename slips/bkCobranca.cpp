/*
 * Holds the data of bank slips and derives their codes from it. A title keeps its parties, dates
 * and values, and hands whatever differs from bank to bank to a rule object looked up by the
 * three-digit bank code. CodigoBarra joins the rule's free field with the bank, due-date factor
 * and value, and returns a TbkCobCodBar ready to give the digitable line or the picture. The
 * Assign methods copy field by field, down through the nested objects, and the list relies on them
 * to store its own copies of titles.
 */
#include "slips/bkCobranca.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/CheckDigit.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/StrUtils.h"
#include "slips/bkBancos.h"
#include "slips/bkFuncoes.h"

namespace bkCobranca {
namespace {

// The first n characters (not bytes) of a UTF-8 text.
std::string PrimeirosCaracteres(std::string_view v, std::size_t n) {
  return rtl::LeftStr(v, static_cast<std::int64_t>(n));
}

}  // namespace

void TbkEndereco::SetEstado(std::string_view v) { estado_ = PrimeirosCaracteres(v, 2); }
// The cut counts characters, punctuation included, so the text should arrive as bare digits:
// "12345678" is kept whole, while "12345-678" would keep "12345-67".
void TbkEndereco::SetCEP(std::string_view v) { cep_ = PrimeirosCaracteres(v, 8); }

void TbkEndereco::Assign(const TbkEndereco& o) {
  Rua = o.Rua;
  Numero = o.Numero;
  Complemento = o.Complemento;
  Bairro = o.Bairro;
  Cidade = o.Cidade;
  // Copied straight to the private field, since the source's setter has already cut it to length.
  estado_ = o.estado_;
  cep_ = o.cep_;
  EMail = o.EMail;
}

// Keeps the code at three digits, so "1" is stored as "001" and can be compared with literals such
// as "021". An all-zero code counts as no bank and is stored as empty text, which Digito tests
// for.
void TbkBanco::SetCodigo(std::string_view v) {
  std::string c = FormataCampoBoleto(v, 3, false, '0');
  codigo_ = c == "000" ? std::string() : c;
}

std::string TbkBanco::Digito() const { return codigo_.empty() ? std::string() : Modulo11Boleto(codigo_, 9); }

std::string TbkBanco::Nome() const {
  // An unset bank is stored as empty text, so the code is padded again to give the lookup and its
  // messages three positions.
  const std::string c = FormataCampoBoleto(codigo_, 3, false, '0');
  auto regra = RegraDoBanco(c, "O banco %s não está disponível");
  ExigeOperacao(*regra, "GetNomeBanco", c, "O nome do banco %s não está disponível");
  return regra->GetNomeBanco();
}

void TbkContaBancaria::Assign(const TbkContaBancaria& o) {
  Banco.Assign(o.Banco);
  CodigoAgencia = o.CodigoAgencia;
  DigitoAgencia = o.DigitoAgencia;
  PostoAgencia = o.PostoAgencia;
  NumeroConta = o.NumeroConta;
  DigitoConta = o.DigitoConta;
  NomeCliente = o.NomeCliente;
  TipoConta = o.TipoConta;
  UsoBanco = o.UsoBanco;
  TipoContrato = o.TipoContrato;
  NumeroContrato = o.NumeroContrato;
  DigitoContrato = o.DigitoContrato;
}

void TbkPessoa::Assign(const TbkPessoa& o) {
  TipoInscricao = o.TipoInscricao;
  NumeroCPFCGC = o.NumeroCPFCGC;
  Nome = o.Nome;
  EnderecoCedente = o.EnderecoCedente;
  RazaoSocial = o.RazaoSocial;
  Endereco.Assign(o.Endereco);
  ContaBancaria.Assign(o.ContaBancaria);
}

void TbkCedente::Assign(const TbkCedente& o) {
  // The base part goes first through TbkPessoa::Assign, which also copies the address and the bank
  // account; the fields below exist in the assignor alone. A new field in either type must be
  // added to its own Assign by hand.
  TbkPessoa::Assign(o);
  CodigoConvenio = o.CodigoConvenio;
  CodigoCedente = o.CodigoCedente;
  DigitoCodigoCedente = o.DigitoCodigoCedente;
  LinhaDigitavelRecibPagador = o.LinhaDigitavelRecibPagador;
  Cedente7posicoes = o.Cedente7posicoes;
  IOS = o.IOS;
}

void TbkTitulo::Assign(const TbkTitulo& o) {
  if (&o == this) return;
  OcorrenciaOriginal = o.OcorrenciaOriginal;
  TipoOcorrencia = o.TipoOcorrencia;
  MotivoRejeicaoComando = o.MotivoRejeicaoComando;
  Cedente.Assign(o.Cedente);
  Sacado.Assign(o.Sacado);
  // The guarantor is created on demand. If the source has none but this title does, the existing
  // object is blanked and not freed, so references already handed out by SacadoAvalista() stay
  // valid.
  if (o.sacadoAvalista_) SacadoAvalista().Assign(*o.sacadoAvalista_);
  else if (sacadoAvalista_) sacadoAvalista_->Assign(TbkPessoa{});
  LocalPagamento = o.LocalPagamento;
  SeuNumero = o.SeuNumero;
  NossoNumero = o.NossoNumero;
  NumeroDocumento = o.NumeroDocumento;
  Carteira = o.Carteira;
  AceiteDocumento = o.AceiteDocumento;
  ImprimeComprovanteEntrega = o.ImprimeComprovanteEntrega;
  ImprimeFichaRegistro = o.ImprimeFichaRegistro;
  EspecieDocumento = o.EspecieDocumento;
  DataProcessamento = o.DataProcessamento;
  DataDocumento = o.DataDocumento;
  DataVencimento = o.DataVencimento;
  DataOcorrencia = o.DataOcorrencia;
  DataCredito = o.DataCredito;
  DataAbatimento = o.DataAbatimento;
  DataDesconto = o.DataDesconto;
  DataMoraJuros = o.DataMoraJuros;
  DataProtesto = o.DataProtesto;
  DataBaixa = o.DataBaixa;
  ValorDocumento = o.ValorDocumento;
  ValorDespesaCobranca = o.ValorDespesaCobranca;
  ValorAbatimento = o.ValorAbatimento;
  ValorDesconto = o.ValorDesconto;
  ValorMoraJuros = o.ValorMoraJuros;
  ValorIOF = o.ValorIOF;
  ValorOutrasDespesas = o.ValorOutrasDespesas;
  ValorOutrosCreditos = o.ValorOutrosCreditos;
  Instrucoes = o.Instrucoes;
  EmissaoBoleto = o.EmissaoBoleto;
  DescontoAbatimento = o.DescontoAbatimento;
  ValorCobrado = o.ValorCobrado;
  Parcela = o.Parcela;
  Modalidade = o.Modalidade;
  TipoIdentificadorBoleto = o.TipoIdentificadorBoleto;
  CobrancaRegistrada = o.CobrancaRegistrada;
  GeraObsevacaoPadraoVariaveis = o.GeraObsevacaoPadraoVariaveis;
}

const std::string& TbkTitulo::LocalPagamentoPadrao() {
  static const std::string texto = "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO";
  return texto;
}

// Creates the object on first use, so merely calling this on a non-const title allocates it. The
// const overload allocates nothing and returns one shared blank object instead. The two QR code
// pairs below work the same way.
TbkPessoa& TbkTitulo::SacadoAvalista() {
  if (!sacadoAvalista_) sacadoAvalista_ = std::make_unique<TbkPessoa>();
  return *sacadoAvalista_;
}
const TbkPessoa& TbkTitulo::SacadoAvalista() const {
  static const TbkPessoa vazio;
  return sacadoAvalista_ ? *sacadoAvalista_ : vazio;
}
TEmissaoQrCode& TbkTitulo::EmissaoQrCode() {
  if (!emissaoQrCode_) emissaoQrCode_ = std::make_unique<TEmissaoQrCode>();
  return *emissaoQrCode_;
}
const TEmissaoQrCode& TbkTitulo::EmissaoQrCode() const {
  static const TEmissaoQrCode vazio;
  return emissaoQrCode_ ? *emissaoQrCode_ : vazio;
}
TQrCodePIX& TbkTitulo::QRCodePix() {
  if (!qrCodePix_) qrCodePix_ = std::make_unique<TQrCodePIX>();
  return *qrCodePix_;
}
const TQrCodePIX& TbkTitulo::QRCodePix() const {
  static const TQrCodePIX vazio;
  return qrCodePix_ ? *qrCodePix_ : vazio;
}

// The bank whose rules apply, which can differ from the code stored in the account. Code that
// needs the account's own bank must read Cedente.ContaBancaria.Banco.Codigo() directly, as
// CodigoBarra does for bank 021.
std::string TbkTitulo::CodigoBancoEfetivo() const {
  std::string c = FormataCampoBoleto(Cedente.ContaBancaria.Banco.Codigo(), 3, false, '0');
  // Bank 229 issues its slips through bank 237, whose rules and code the slip carries.
  return c == "229" ? std::string("237") : c;
}

std::string TbkTitulo::Identificacao() const { return "Nosso número: " + NossoNumero + " / Seu número: " + SeuNumero; }

std::string TbkTitulo::CalcularDigitoNossoNumero() const {
  const std::string c = CodigoBancoEfetivo();
  auto regra = RegraDoBanco(c, "Os boletos para o banco %s não estão disponíveis");
  // Checked before the call, with a message naming the bank, because a rule may exist for a bank
  // without offering this calculation.
  ExigeOperacao(*regra, "CalcularDigitoNossoNumero", c,
                "O cálculo do dígito do nosso número para o banco %s não está disponível");
  return regra->CalcularDigitoNossoNumero(*this);
}

// Not const, because it also updates ChaveASBACE. That happens after the value and free-field
// checks, so a failure in them leaves the earlier key in place.
TbkCobCodBar TbkTitulo::CodigoBarra() {
  const std::string banco = CodigoBancoEfetivo();
  auto regra = RegraDoBanco(banco, "Os boletos para o banco %s não estão disponíveis");
  ExigeOperacao(*regra, "GetCampoLivreCodigoBarra", banco,
                "A geração de código de barras para títulos do banco %s não está disponível");
  // The value field holds ten digits of cents: a value that does not fit would silently
  // produce a slip for another amount.
  const std::int64_t s = ValorDocumento.scaled;
  // The scaled value has four decimals; this rounds to cents, halves away from zero. For 123.4567,
  // scaled is 1234567, and (1234567 + 50) / 100 gives 12346.
  const std::int64_t centavos = s >= 0 ? (s + 50) / 100 : (s - 50) / 100;
  if (centavos < 0 || centavos > 9999999999LL)
    throw rtl::Exception("O valor do título (" + Identificacao() + ") não cabe no campo de valor do código de barras");
  const std::string fator = FormataCampoBoleto(FatorVencimento(DataVencimento), 4, false, '0');
  char valor[10];
  // Fills the ten positions from the right, leaving leading zeros: 12346 becomes "0000012346". The
  // array has no terminating zero, so it is appended below with its explicit size.
  for (std::int64_t v = centavos, i = 9; i >= 0; --i, v /= 10) valor[i] = static_cast<char>('0' + v % 10);
  const std::string livre = regra->GetCampoLivreCodigoBarra(*this);
  // A free field of another length would shift the whole code: the slip could not be paid.
  if (livre.size() != 25)
    throw rtl::Exception("O campo livre do código de barras do banco " + banco + " tem " +
                         std::to_string(livre.size()) + " posições em vez de 25 (" + Identificacao() + ")");

  std::string corpo;
  corpo.reserve(44);
  // Bank 3, currency 1, factor 4, value 10 and free field 25 make 43 digits. The check digit is
  // computed over these and becomes the 44th.
  corpo.append(banco).append("9").append(fator).append(valor, sizeof valor).append(livre);
  // General check digit: modulus 11, weights 2-9 from the right; remainders 0, 1 and 10 give 1.
  const char dv = static_cast<char>('0' + rtl::Modulo11Digit(corpo, 9, 1, 1));
  // Tests the stored bank code, not the effective one. For other banks the key is cleared, so a
  // title moved from bank 021 does not keep an old one.
  if (Cedente.ContaBancaria.Banco.Codigo() == "021") ChaveASBACE = livre;
  else ChaveASBACE = TbkTexto();
  TbkCobCodBar cb;
  cb.Codigo.reserve(44);
  // The check digit goes in fifth place, after bank and currency. LinhaDigitavel depends on this
  // position, as it takes that digit as a group of its own.
  cb.Codigo.append(corpo, 0, 4).append(1, dv).append(corpo, 4, std::string::npos);
  return cb;
}

// Reads the three texts as numbers and returns their plain sum as text, with no modulus taken:
// "10", "20" and "5" give "35".
std::string TbkTitulo::ModuloHsbc(std::string_view valor1, std::string_view valor2, std::string_view valor3) const {
  const double soma = rtl::StrToFloat(std::string(valor1)) + rtl::StrToFloat(std::string(valor2)) +
                      rtl::StrToFloat(std::string(valor3));
  return rtl::FloatToStr(soma);
}

// Stores a copy, so later changes to the caller's title do not reach the list. Append takes over
// the object itself. Both return the new item's index.
int TbkTituloList::Add(const TbkTitulo& titulo) {
  auto copia = std::make_unique<TbkTitulo>();
  copia->Assign(titulo);
  return Append(std::move(copia));
}

int TbkTituloList::Append(std::unique_ptr<TbkTitulo> titulo) {
  itens_.push_back(std::move(titulo));
  return Count() - 1;
}

void TbkTituloList::Insert(int indice, std::unique_ptr<TbkTitulo> titulo) {
  // An index equal to Count() is accepted here and inserts at the end; SetItem and GetItem need an
  // existing item.
  if (indice < 0 || indice > Count())
    throw rtl::EListError("Índice fora dos limites da lista (" + std::to_string(indice) + ")");
  itens_.insert(itens_.begin() + indice, std::move(titulo));
}

void TbkTituloList::SetItem(int indice, std::unique_ptr<TbkTitulo> titulo) {
  if (indice < 0 || indice >= Count())
    throw rtl::EListError("Índice fora dos limites da lista (" + std::to_string(indice) + ")");
  // The title that was here is destroyed, so references or pointers to it become invalid.
  itens_[static_cast<std::size_t>(indice)] = std::move(titulo);
}

TbkTitulo& TbkTituloList::GetItem(int indice) const {
  if (indice < 0 || indice >= Count())
    throw rtl::EListError("Índice fora dos limites da lista (" + std::to_string(indice) + ")");
  return *itens_[static_cast<std::size_t>(indice)];
}

// Compares addresses, not contents: a title passed to Add is not found through its own pointer,
// since the list holds a copy. Use the address of what GetItem returns.
int TbkTituloList::IndexOf(const TbkTitulo* titulo) const {
  for (int i = 0; i < Count(); ++i)
    if (itens_[static_cast<std::size_t>(i)].get() == titulo) return i;
  return -1;
}

// Destroys the title, so the caller's pointer must not be used afterwards. Returns the index it
// had, or -1 with the list unchanged; later items move down by one.
int TbkTituloList::Remove(const TbkTitulo* titulo) {
  const int i = IndexOf(titulo);
  if (i >= 0) itens_.erase(itens_.begin() + i);
  return i;
}

}  // namespace bkCobranca
