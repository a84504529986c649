// CNAB 400 remittance and return files: the layout shared by banks 341 and 653, and the one of bank 104.
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "slips/bkArquivoCobranca.h"
#include "slips/bkBancos.h"
#include "slips/bkCnab.h"
#include "slips/bkFuncoes.h"
#include "slips/bkRegistroCnab.h"
#include "slips/bkRetorno400.h"

namespace bkCobranca {
namespace {

using S = std::string;

// Two characters here, against one in CNAB 240, and the same "03" fallback for beneficiary and
// payer.
S CodigoInscricao(TTipoInscricao t) { return t == tiPessoaFisica ? "01" : t == tiPessoaJuridica ? "02" : "03"; }
TTipoInscricao InscricaoLida(const S& c) { return c == "01" ? tiPessoaFisica : c == "02" ? tiPessoaJuridica : tiOutro; }
S Endereco40(const TbkEndereco& e) { return e.Rua + " " + e.Numero + " " + e.Complemento; }
// Record number in the file. With three titles the header is 1, the details are 2 to 4 (index + 2)
// and the trailer is 5 (count + 2).
S Sequencia(long long n) { return FormataCampoBoleto(std::to_string(n), 6, false, '0'); }

// Payer's postal block of the detail record: street, district, postal code, city, state.
void EnderecoSacado(TbkRegistroCnab& r, const TbkEndereco& e) {
  // The block is 77 characters long (40 + 12 + 8 + 15 + 2) and lies at 275 to 351 in both
  // remittance layouts. A change of width here moves the end of the detail record of all three
  // banks.
  r.X(Endereco40(e), 40)
      .X(e.Bairro, 12)
      .Lit(FormataCampoBoleto(e.CEP(), 8, true, '0'))
      .X(e.Cidade, 15)
      .Lit(FormataCampoBoleto(e.Estado(), 2, false, ' '));
}

// Codes belong to this layout: cancelling a protest is "18" here and "10" in CNAB 240, so the
// tables cannot be shared. An occurrence without a case raises, which stops the remittance.
S OcorrenciaItau(const TbkTitulo& t) {
  switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaAlterarNumeroControle: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "18";
    case toRemessaDispensarJuros: return "47";
    default:
      throw rtl::Exception(
          Fmt("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s", {t.NossoNumero, t.SeuNumero}));
  }
}

// Several kinds share a code, so the way back is not exact: edDuplicataMercantialIndicacao goes
// out as "01", and EspecieRetornoItau reads 1 as edDuplicataMercantil.
S EspecieItau(TEspecieDocumento e) {
  switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return "01";
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return "02";
    case edNotaSeguro: return "03";
    case edMensalidadeEscolar: return "04";
    case edRecibo: return "05";
    case edContrato: return "06";
    case edCosseguros: return "07";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return "08";
    case edLetraCambio: return "09";
    case edNotaDebito: return "13";
    default: return "99";
  }
}

TTipoOcorrencia RetornoItau(long long c) {
  switch (c) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6:
    case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16:
    case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34:
    case 45: return toRetornoDespesasProtesto;
    case 35:
    case 46: return toRetornoDespesasSustacaoProtesto;
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 33:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 48:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56: return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
  }
}

TEspecieDocumento EspecieRetornoItau(const TbkLeitorCnab& r) {
  // A blank field is settled before the number conversion. It ends as edOutros, as does a number
  // without a case.
  if (r.Texto(174, 2) == "  ") return edOutros;
  switch (r.Inteiro(174, 2)) {
    case 1: return edDuplicataMercantil;
    case 2: return edNotaPromissoria;
    case 3: return edNotaSeguro;
    case 4: return edMensalidadeEscolar;
    case 5: return edRecibo;
    case 6: return edContrato;
    case 7: return edCosseguros;
    case 8: return edDuplicataServico;
    case 9: return edLetraCambio;
    case 13: return edNotaDebito;
    default: return edOutros;
  }
}

// Bank 104 takes five occurrences in this layout, and the numbers shift against OcorrenciaItau:
// granting a rebate is "03" here, "04" there. The protest instructions have no case and raise.
S OcorrenciaCaixa400(const TbkTitulo& t) {
  switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "03";
    case toRemessaCancelarAbatimento: return "04";
    case toRemessaAlterarVencimento: return "05";
    default:
      throw rtl::Exception(
          Fmt("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s", {t.NossoNumero, t.SeuNumero}));
  }
}

// The same number means different things to the two layouts: 2 is a write-off here but a confirmed
// registration in RetornoItau, and 6 is changed data here but a payment there. The table must
// therefore come from the file's layout.
TTipoOcorrencia RetornoCaixa400(long long c) {
  switch (c) {
    case 1: return toRetornoRegistroConfirmado;
    case 2:
    case 23:
    case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 30: return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21:
    case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28:
    case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31:
    case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Header values of a CNAB 400 return handed to every title of the file.
struct Cabecalho400 {
  TbkTexto nomeCedente;  // one text held by every title
  TbkBanco banco;        // normalised once for the file, copied into each title
};

Cabecalho400 NovoCabecalho400(std::string nomeCedente, std::string_view banco) {
  Cabecalho400 cab{std::move(nomeCedente), {}};
  cab.banco.SetCodigo(banco);
  return cab;
}

// Called after the header has been recognised, because it already writes date and number into the
// collection. Name, bank and date sit at the same positions in both layouts; the file number does
// not, so its position is passed in.
Cabecalho400 LeCabecalho400(TbkCobranca& c, const TbkLeitorCnab& h, std::size_t posNumero, std::size_t tamNumero) {
  Cabecalho400 cab = NovoCabecalho400(h.TextoLimpo(47, 30), h.Texto(77, 3));
  c.DataArquivo = h.DataDDMMAA(95);
  c.NumeroArquivo = static_cast<int>(h.Inteiro(posNumero, tamNumero));
  return cab;
}

std::unique_ptr<TbkTitulo> TituloDoCabecalho(const Cabecalho400& cab) {
  // Every record starts from a clean title: nothing is inherited from the record before.
  auto t = std::make_unique<TbkTitulo>();
  t->Cedente.Nome = cab.nomeCedente;
  t->Cedente.ContaBancaria.Banco = cab.banco;
  return t;
}

}  // namespace

// The texts of the records read so far, by field: the beneficiary's account and codes, the portfolio,
// the occurrence and the payers' names come back record after record, and a title whose field reads
// the same bytes as an earlier record's holds that record's text instead of a copy of its own.
class TbkTextosRetorno400 {
 public:
  // The field (position p, width n) as written, blank-filled when the record was cut short.
  const TbkTexto& Bruto(const TbkLeitorCnab& r, std::size_t p, std::size_t n) {
    return Busca(r, p, n, [&] { return r.Texto(p, n); });
  }
  // The field turned into UTF-8 and trimmed, as TbkLeitorCnab::TextoLimpo reads it.
  const TbkTexto& Limpo(const TbkLeitorCnab& r, std::size_t p, std::size_t n) {
    // The flag makes the cleaned reading a key of its own, so it is not answered with the raw text
    // of the same field.
    return Busca(r, p, n | kLimpo, [&] { return r.TextoLimpo(p, n); });
  }

 private:
  // A bit far above the field widths in use, so it can travel inside n: 30 becomes 65566, and
  // Busca masks it off to get 30 again.
  static constexpr std::size_t kLimpo = std::size_t{1} << 16;
  static constexpr std::size_t kEntradas = 256;
  struct Entrada {
    std::size_t p = 0, n = 0;
    std::string bytes;
    TbkTexto texto;
  };
  // Hashes position, width and bytes to one slot of the table. A hit needs all three to be equal,
  // so a hash collision costs a fresh reading but cannot return another field's text. A miss
  // overwrites the slot, which bounds the memory whatever the file holds. The reference returned
  // is good until a later call reuses the slot, so callers copy it into the title at once.
  template <class Le>
  const TbkTexto& Busca(const TbkLeitorCnab& r, std::size_t p, std::size_t n, Le le) {
    const std::size_t largura = n & (kLimpo - 1);
    const std::string_view bytes = r.Trecho(p, largura);
    std::uint64_t h = 1469598103934665603ull ^ (p * 31 + n);
    // The cast keeps accented bytes in the range 128 to 255; where char is signed they would
    // otherwise be negative and spread their sign over the high bits.
    for (char ch : bytes) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    Entrada& e = entradas_[h % kEntradas];
    if (e.p != p || e.n != n || e.bytes != bytes) {
      e.p = p;
      e.n = n;
      // The slot needs its own copy of the bytes, because the view points into a line whose buffer
      // is reused for later records.
      e.bytes.assign(bytes);
      e.texto = le();
    }
    return e.texto;
  }
  Entrada entradas_[kEntradas];
};

namespace {

using Textos400 = TbkTextosRetorno400;

// Values common to both CNAB 400 return layouts.
void LeValores400(const TbkLeitorCnab& r, Textos400& x, TbkTitulo& t) {
  // The record view TbkRegistroRetorno400 reads some of these fields on its own (positions 38,
  // 153, 228, 241, 267 and 325). A position changed here has to change there too, or the view and
  // the full title disagree.
  t.Cedente.TipoInscricao = InscricaoLida(r.Texto(2, 2));
  t.Cedente.NumeroCPFCGC = x.Bruto(r, 4, 14);
  t.Cedente.ContaBancaria.CodigoAgencia = x.Bruto(r, 18, 4);
  // Read straight from the record, not through the shared texts: this number tends to differ from
  // title to title, so a lookup would seldom hit.
  t.SeuNumero = r.TextoLimpo(38, 25);
  t.ValorDocumento = r.Valor(153, 13);
  t.ValorDespesaCobranca = r.Valor(176, 13);
  t.ValorIOF = r.Valor(215, 13);
  t.ValorAbatimento = r.Valor(228, 13);
  t.ValorDesconto = r.Valor(241, 13);
  t.ValorMoraJuros = r.Valor(267, 13);
  t.ValorOutrosCreditos = r.Valor(280, 13);
  t.Sacado.Nome = x.Limpo(r, 325, 30);
}

void LeItau400(const TbkLeitorCnab& r, Textos400& x, TbkTitulo& t) {
  t.Sacado.TipoInscricao = tiOutro;
  // One field feeds both the account and the beneficiary code, and the digit below does the same
  // for their check digits.
  t.Cedente.ContaBancaria.NumeroConta = t.Cedente.CodigoCedente = x.Bruto(r, 24, 5);
  t.Cedente.ContaBancaria.DigitoConta = t.Cedente.DigitoCodigoCedente = x.Bruto(r, 29, 1);
  r.Atribui(t.NossoNumero, 63, 8);
  t.Carteira = x.Bruto(r, 83, 3);
  t.OcorrenciaOriginal = x.Bruto(r, 109, 2);
  t.TipoOcorrencia = RetornoItau(r.Inteiro(109, 2));
  t.EspecieDocumento = EspecieRetornoItau(r);
  t.DataCredito = r.DataDDMMAA(296);
}

void LeCaixa400(const TbkLeitorCnab& r, Textos400& x, TbkTitulo& t) {
  t.Cedente.ContaBancaria.NumeroConta = x.Bruto(r, 22, 11);
  t.Cedente.ContaBancaria.DigitoConta = x.Bruto(r, 33, 1);
  r.Atribui(t.NossoNumero, 63, 10);
  // The three-character code is kept twice, as the occurrence and as the rejection reason.
  t.MotivoRejeicaoComando = t.OcorrenciaOriginal = x.Bruto(r, 80, 3);
  t.TipoOcorrencia = RetornoCaixa400(r.Inteiro(80, 3));
  t.Carteira = x.Bruto(r, 107, 2);
  t.DataCredito = r.DataDDMMAA(294);
}

void ExigeLinhas(const TbkLinhas& retorno) {
  if (retorno.empty()) throw rtl::Exception("O retorno está vazio. Não há dados para processar");
}

// The return's header names the bank the titles belong to.
void ExigeBanco400(const TbkLeitorCnab& h, const S& codigo, const S& nome) {
  if (h.Texto(77, 3) != codigo)
    throw rtl::Exception(Fmt("Este não é um retorno de cobrança do banco %s - %s", {codigo, nome}));
}

using LeBanco400 = void (*)(const TbkLeitorCnab&, Textos400&, TbkTitulo&);

// The title of one detail record: started from the header, the values common to the layouts, then
// the bank's own fields.
std::unique_ptr<TbkTitulo> TituloLido(const TbkLeitorCnab& r, const Cabecalho400& cab, Textos400& x,
                                      LeBanco400 aLeBanco) {
  // Used for whole files and for the stream's Titulo(), so a title has the same fields whichever
  // way the file was read.
  auto t = TituloDoCabecalho(cab);
  LeValores400(r, x, *t);
  aLeBanco(r, x, *t);
  return t;
}

// The lines of a return held whole, shown one by one as the block reader shows them.
struct LinhasInteiras {
  const TbkLinhas& linhas;
  // Starts behind the header. Proxima stops one short of the end, so the trailer is not shown: of
  // five lines, indexes 1 to 3 come out.
  std::size_t i = 1;
  bool Proxima(std::string_view& l) {
    if (i + 1 >= linhas.size()) return false;
    l = linhas[i++];
    return true;
  }
};

// Every detail record ('1') between the header and the trailer becomes a title.
template <class Linhas>
void LeDetalhes400(TbkCobranca& c, Linhas& linhas, std::size_t previstos, const Cabecalho400& cab,
                   LeBanco400 aLeBanco) {
  // The forecast only sets capacity and may be too high: a file held whole passes its line count,
  // header and trailer included.
  c.Titulos.Reserve(static_cast<int>(previstos));
  Textos400 textos;
  for (std::string_view l; linhas.Proxima(l);) {
    // The empty test comes first because l[0] needs a character. Records of other types are
    // skipped without a warning.
    if (l.empty() || l[0] != '1') continue;
    c.Titulos.Append(TituloLido(TbkLeitorCnab(l), cab, textos, aLeBanco));
  }
}

// Records a file of that size may hold: 400 characters and at least one byte of line end each.
std::size_t RegistrosPrevistos(const TbkLinhasRetorno& r) { return static_cast<std::size_t>(r.Tamanho() / 401); }

}  // namespace

// Where a CNAB 400 return layout keeps the fields the record view reads, and its bank reader.
struct TbkLayoutRetorno400 {
  // Positions count from 1, as in the record readers. The last one refers to the file header, the
  // others to the detail record.
  std::size_t posNossoNumero, tamNossoNumero, posOcorrencia, tamOcorrencia, posDataCredito, posNumeroArquivo;
  TTipoOcorrencia (*ocorrencia)(long long);
  void (*leBanco)(const TbkLeitorCnab&, TbkTextosRetorno400&, TbkTitulo&);
};

namespace {
// The values follow the order of the struct's fields, and the compiler would not notice two
// swapped numbers. 109 appears twice with reason: the occurrence in a detail record and the file
// number in the header.
const TbkLayoutRetorno400 kItau400{63, 8, 109, 2, 296, 109, RetornoItau, LeItau400};
const TbkLayoutRetorno400 kCaixa400{63, 10, 80, 3, 294, 390, RetornoCaixa400, LeCaixa400};
}  // namespace

// The header is filled from the first title, while each detail record uses its own title's
// account. The code is compared with every title's bank before its record is built; the name
// serves the error message. A raise in the loop leaves the records built so far in the vector.
bool GerarRemessaCnab400Itau(const S& codigo, const S& nome, TbkCobranca& c, std::vector<S>& remessa) {
  remessa.clear();
  const TbkTitulo& p = c.Titulos[0];
  const TbkContaBancaria& cp = p.Cedente.ContaBancaria;
  TbkRegistroCnab h(400);
  h.Lit("01REMESSA01")
      .X("COBRANCA", 15)
      .NS(cp.CodigoAgencia, 4, "Agência", p)
      .Lit("00")
      .NS(cp.NumeroConta, 5, "Conta", p)
      .X(cp.DigitoConta, 1)
      .Brancos(8)
      .X(p.Cedente.Nome, 30)
      .N(cp.Banco.Codigo(), 3)
      .X(cp.Banco.Nome(), 15)
      .DDMMAA(c.DataArquivo)
      .Brancos(294)
      .Lit("000001");
  remessa.push_back(h.Texto());
  for (int i = 0; i < c.Titulos.Count(); ++i) {
    const TbkTitulo& t = c.Titulos[i];
    const TbkContaBancaria& ct = t.Cedente.ContaBancaria;
    if (FormataCampoBoleto(ct.Banco.Codigo(), 3, false, '0') != codigo)
      throw rtl::Exception(Fmt("Titulo não pertence ao banco %s - %s", {codigo, nome}));
    TbkRegistroCnab r(400);
    r.Lit("1")
        .Lit(CodigoInscricao(t.Cedente.TipoInscricao))
        .N(t.Cedente.NumeroCPFCGC, 14)
        .NS(ct.CodigoAgencia, 4, "Agência", t)
        .Lit("00")
        .NS(ct.NumeroConta, 5, "Conta", t)
        .X(ct.DigitoConta, 1)
        .Brancos(8)
        .X(t.SeuNumero, 25)
        .N(t.NossoNumero, 8)
        .Zeros(13)
        .N(t.Carteira, 3)
        .Brancos(21)
        .Lit("I")
        .Lit(OcorrenciaItau(t))
        .X(t.NumeroDocumento, 10)
        .DDMMAA(t.DataVencimento)
        .V(t.ValorDocumento, 13, &t)
        .N(ct.Banco.Codigo(), 3)
        .Lit("00000")
        .Lit(EspecieItau(t.EspecieDocumento))
        .Lit(t.AceiteDocumento == adSim ? "A" : "N")
        .DDMMAA(t.DataDocumento)
        .Brancos(4)
        .V(t.ValorMoraJuros, 13, &t);
    // Without a discount date six zeros hold the place, so the amounts behind it keep their
    // positions.
    if (t.DataDesconto != 0) r.DDMMAA(t.DataDesconto);
    else r.Lit("000000");
    r.V(t.ValorDesconto, 13, &t)
        .V(t.ValorIOF, 13, &t)
        .V(t.ValorAbatimento, 13, &t)
        .Lit(CodigoInscricao(t.Sacado.TipoInscricao))
        .N(t.Sacado.NumeroCPFCGC, 14)
        .X(t.Sacado.Nome, 30)
        .Brancos(10);
    EnderecoSacado(r, t.Sacado.Endereco);
    // 351 characters are written by now; 43 blanks and the six-digit number complete the 400.
    r.Brancos(43).Lit(Sequencia(i + 2));
    remessa.push_back(r.Texto());
  }
  remessa.push_back(TbkRegistroCnab(400).Lit("9").Brancos(393).Lit(Sequencia(c.Titulos.Count() + 2)).Texto());
  return true;
}

namespace {

// Common entry of both overloads. The opening 19 characters tell a return from a remittance, which
// starts with "01REMESSA01"; next comes the bank, and only then are date and file number stored in
// the collection.
Cabecalho400 CabecalhoItau400(const S& codigo, const S& nome, TbkCobranca& c, std::string_view linha) {
  c.Titulos.Clear();
  const TbkLeitorCnab h(linha);
  if (h.Texto(1, 19) != "02RETORNO01COBRANCA")
    throw rtl::Exception(c.NomeArquivo + " não é um arquivo de retorno de cobrança");
  ExigeBanco400(h, codigo, nome);
  return LeCabecalho400(c, h, kItau400.posNumeroArquivo, 5);
}

}  // namespace

bool LerRetornoCnab400Itau(const S& codigo, const S& nome, TbkCobranca& c, const TbkLinhas& retorno) {
  // Cleared before the empty test, so an empty return does not leave the titles of an earlier file
  // behind. ExigeLinhas in turn has to run before retorno[0] is taken.
  c.Titulos.Clear();
  ExigeLinhas(retorno);
  const Cabecalho400 cab = CabecalhoItau400(codigo, nome, c, retorno[0]);
  LinhasInteiras linhas{retorno};
  LeDetalhes400(c, linhas, retorno.size(), cab, kItau400.leBanco);
  return true;
}

bool LerRetornoCnab400Itau(const S& codigo, const S& nome, TbkCobranca& c, TbkLinhasRetorno& retorno) {
  // The header line was already read when the stream object was built, so the detail loop starts
  // at the second line. The lines pass through one at a time, but the titles all stay in the
  // collection.
  const Cabecalho400 cab = CabecalhoItau400(codigo, nome, c, retorno.Cabecalho());
  LeDetalhes400(c, retorno, RegistrosPrevistos(retorno), cab, kItau400.leBanco);
  return true;
}

// Same frame as the remittance of banks 341 and 653, with other widths: the account takes 11
// characters where that one uses two zeros and 5, and the header carries the file number at 390,
// where kCaixa400 expects it in a return.
bool GerarRemessaCNAB400(TbkCobranca& c, std::vector<S>& remessa) {
  remessa.clear();
  const TbkTitulo& p = c.Titulos[0];
  const TbkContaBancaria& cp = p.Cedente.ContaBancaria;
  TbkRegistroCnab h(400);
  h.Lit("01REMESSA01")
      .X("COBRANCA", 15)
      .NS(cp.CodigoAgencia, 4, "Agência", p)
      .NS(cp.NumeroConta, 11, "Conta", p)
      .X(cp.DigitoConta, 1)
      .Brancos(4)
      .X(p.Cedente.Nome, 30)
      .N(cp.Banco.Codigo(), 3)
      .X("C ECON FEDERAL", 15)
      .DDMMAA(c.DataArquivo)
      .Brancos(289)
      .N(c.NumeroArquivo, 5)
      .Lit("000001");
  remessa.push_back(h.Texto());
  for (int i = 0; i < c.Titulos.Count(); ++i) {
    const TbkTitulo& t = c.Titulos[i];
    const TbkContaBancaria& ct = t.Cedente.ContaBancaria;
    if (FormataCampoBoleto(ct.Banco.Codigo(), 3, false, '0') != "104")
      throw rtl::Exception(Fmt("Titulo não pertence ao banco %s - %s", {"104", "Caixa Econ. Federal"}));
    S instrucoes;
    for (const S& l : t.Instrucoes) instrucoes += l + "\r\n";
    TbkRegistroCnab r(400);
    r.Lit("1")
        .Lit(CodigoInscricao(t.Cedente.TipoInscricao))
        .N(t.Cedente.NumeroCPFCGC, 14)
        .NS(ct.CodigoAgencia, 4, "Agência", t)
        .NS(ct.NumeroConta, 11, "Conta", t)
        .X(ct.DigitoConta, 1)
        .Brancos(2)
        .Lit("00")
        .X(t.SeuNumero, 25)
        .N(t.NossoNumero, 10)
        .N(t.CalcularDigitoNossoNumero(), 1)
        .Brancos(3)
        .X(instrucoes, 30)
        .N(t.Carteira, 2)
        .Lit(OcorrenciaCaixa400(t))
        .X(t.SeuNumero, 10)
        .DDMMAA(t.DataVencimento)
        .V(t.ValorDocumento, 13, &t)
        .N(ct.Banco.Codigo(), 3)
        .Lit("00000")
        .Lit("09")
        .Lit("N")
        .DDMMAA(t.DataDocumento)
        .Brancos(4)
        .Zeros(13)
        .Zeros(6)
        .Zeros(13)
        .Zeros(13)
        .Zeros(13)
        .Lit(CodigoInscricao(t.Sacado.TipoInscricao))
        .N(t.Sacado.NumeroCPFCGC, 14)
        .X(t.Sacado.Nome, 40);
    // The payer's name took 40 characters, where the other layout writes 30 and ten blanks, so the
    // address block starts at 275 here too.
    EnderecoSacado(r, t.Sacado.Endereco);
    r.Zeros(6).Zeros(10).Brancos(22).Lit("00").Lit("00").Lit("1").Lit(Sequencia(i + 2));
    remessa.push_back(r.Texto());
  }
  remessa.push_back(TbkRegistroCnab(400).Lit("9").Brancos(393).Lit(Sequencia(c.Titulos.Count() + 2)).Texto());
  return true;
}

namespace {

Cabecalho400 CabecalhoCaixa400(TbkCobranca& c, std::string_view linha) {
  c.Titulos.Clear();
  // The length comes first, since the positions read below hold for 400-character records.
  ExigeTamanhoRegistro(c, linha, 400, laCNAB400);
  const TbkLeitorCnab h(linha);
  if (h.Texto(1, 19) != "02RETORNO01COBRANCA")
    throw rtl::Exception(c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
  ExigeBanco400(h, "104", "Caixa Econ. Federal");
  return LeCabecalho400(c, h, kCaixa400.posNumeroArquivo, 5);
}

}  // namespace

bool LerRetornoCNAB400(TbkCobranca& c, const TbkLinhas& retorno) {
  c.Titulos.Clear();
  ExigeLinhas(retorno);
  const Cabecalho400 cab = CabecalhoCaixa400(c, retorno[0]);
  LinhasInteiras linhas{retorno};
  LeDetalhes400(c, linhas, retorno.size(), cab, kCaixa400.leBanco);
  return true;
}

bool LerRetornoCNAB400(TbkCobranca& c, TbkLinhasRetorno& retorno) {
  const Cabecalho400 cab = CabecalhoCaixa400(c, retorno.Cabecalho());
  LeDetalhes400(c, retorno, RegistrosPrevistos(retorno), cab, kCaixa400.leBanco);
  return true;
}

// ---------------------------------------------------------------- reading a return in a stream

namespace {

// p counts from 1. A line cut short gives what is left of the field, without blank fill: position
// 63, width 8 of a 66-character line gives four characters. A line that ends before p gives an
// empty view.
std::string_view Campo(std::string_view linha, std::size_t p, std::size_t n) {
  return p - 1 < linha.size() ? linha.substr(p - 1, n) : std::string_view();
}

// Besides blanks and tabs, 0x1A, the old DOS end-of-file mark, counts as blank. Otherwise a last
// line holding just that character would pass for the trailer, and the real trailer for a record.
bool LinhaEmBranco(std::string_view l) { return l.find_first_not_of(" \t\x1A") == std::string_view::npos; }

// Small enough to come from the heap's free room again at every read (not mapped and cleared anew), large
// enough that the reads of the file are few.
constexpr std::size_t kBloco = 64 * 1024;

}  // namespace

// The view points into the current line and is good until the reader moves on; a caller who needs
// the number longer has to copy it.
std::string_view TbkRegistroRetorno400::NossoNumero() const {
  return Campo(linha_, layout_->posNossoNumero, layout_->tamNossoNumero);
}
std::string_view TbkRegistroRetorno400::OcorrenciaOriginal() const {
  return Campo(linha_, layout_->posOcorrencia, layout_->tamOcorrencia);
}
TTipoOcorrencia TbkRegistroRetorno400::TipoOcorrencia() const {
  return layout_->ocorrencia(TbkLeitorCnab(linha_).Inteiro(layout_->posOcorrencia, layout_->tamOcorrencia));
}
std::string TbkRegistroRetorno400::SeuNumero() const { return TbkLeitorCnab(linha_).TextoLimpo(38, 25); }
std::string TbkRegistroRetorno400::NomeSacado() const { return TbkLeitorCnab(linha_).TextoLimpo(325, 30); }
rtl::Currency TbkRegistroRetorno400::ValorDocumento() const { return TbkLeitorCnab(linha_).Valor(153, 13); }
rtl::Currency TbkRegistroRetorno400::ValorAbatimento() const { return TbkLeitorCnab(linha_).Valor(228, 13); }
rtl::Currency TbkRegistroRetorno400::ValorDesconto() const { return TbkLeitorCnab(linha_).Valor(241, 13); }
rtl::Currency TbkRegistroRetorno400::ValorMoraJuros() const { return TbkLeitorCnab(linha_).Valor(267, 13); }
rtl::TDateTime TbkRegistroRetorno400::DataCredito() const {
  return TbkLeitorCnab(linha_).DataDDMMAA(layout_->posDataCredito);
}
// Builds a full title for a caller who needs more than the single fields. The header values are
// put together anew at each call, while the texts come from the reader's table, so repeated ones
// are still found there.
std::unique_ptr<TbkTitulo> TbkRegistroRetorno400::Titulo() const {
  return TituloLido(TbkLeitorCnab(linha_), NovoCabecalho400(*nomeCedente_, *banco_), *textos_, layout_->leBanco);
}

TbkLinhasRetorno::TbkLinhasRetorno(const std::string& arquivo) : arquivo_(arquivo) {
  std::error_code ec;
  // With the error code the check returns false and does not throw, so a missing path, a folder
  // and an unreadable path all end in the module's own exception.
  if (!std::filesystem::is_regular_file(arquivo, ec))
    throw rtl::Exception("O arquivo " + arquivo + " não foi localizado");
  tamanho_ = std::filesystem::file_size(arquivo, ec);
  // Binary mode keeps the runtime from translating line ends, which LeLinha handles itself.
  f_ = std::fopen(arquivo.c_str(), "rb");
  if (!f_) throw rtl::EInOutError("Não foi possível abrir o arquivo " + arquivo);
  // The destructor does not run for an object whose constructor throws, so the open file has to be
  // closed here before the exception goes on.
  try {
    std::setvbuf(f_, nullptr, _IONBF, 0);  // the block is the only buffer
    bloco_ = std::make_unique_for_overwrite<char[]>(kBloco);
    if (!LeLinha(cabecalho_)) return;
    // Three lines: a non-blank line after the header with a blank one before it, or two non-blank ones.
    bool saltouBranca = false;
    // Reads ahead only as far as the three-line question needs. Header, detail, trailer gives
    // true; header, blank, trailer also gives true, and there the third line is not read yet;
    // header and trailer alone give false.
    temSeguinte_ = LeNaoVazia(seguinte_, &saltouBranca);
    if (temSeguinte_ && !saltouBranca) temTerceira_ = LeNaoVazia(terceira_);
    tresLinhas_ = temSeguinte_ && (saltouBranca || temTerceira_);
  } catch (...) {
    std::fclose(f_);
    throw;
  }
}

TbkLinhasRetorno::~TbkLinhasRetorno() { std::fclose(f_); }

// The next line of the file (ended by CR LF, LF or CR) copied into `destino`; false at the end.
bool TbkLinhasRetorno::LeLinha(std::string& destino) {
  destino.clear();
  // Set once part of a line has been taken without its end, so a last line that lacks a line end
  // is still returned.
  bool algo = false;
  for (;;) {
    if (ini_ == fim_) {
      if (fimArquivo_) return algo;
      fim_ = std::fread(bloco_.get(), 1, kBloco, f_);
      ini_ = 0;
      if (fim_ == 0) {
        // fread gives 0 both at the end and on a failure. Without this test a read error would
        // look like a shorter file.
        if (std::ferror(f_)) throw rtl::EInOutError("Falha ao ler o arquivo " + arquivo_);
        fimArquivo_ = true;
        return algo;
      }
      if (pularLF_) {
        pularLF_ = false;
        // If the block holds nothing but that LF, another one has to be read. Going on with an
        // empty range would set algo and, at the end of the file, return a line that does not
        // exist.
        if (bloco_[0] == '\n' && ++ini_ == fim_) continue;
      }
    }
    const char* d = bloco_.get();
    const void* lf = std::memchr(d + ini_, '\n', fim_ - ini_);
    const std::size_t limite = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - d) : fim_;
    // CR is searched only up to the LF found, which keeps the search inside the line. In "ABC",
    // CR, LF the CR is at 3 and the LF at 4: three characters are copied and both ends are passed
    // over. A CR with no LF behind it ends the line alone.
    const void* cr = std::memchr(d + ini_, '\r', limite - ini_);
    const std::size_t k = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - d) : limite;
    destino.append(d + ini_, k - ini_);
    if (k == fim_) {  // the line goes on in the next block
      ini_ = fim_;
      algo = true;
      continue;
    }
    ini_ = k + 1;
    if (d[k] == '\r') {
      if (ini_ < fim_) {
        if (d[ini_] == '\n') ++ini_;
      } else {
        pularLF_ = true;  // a CR LF split between two blocks counts once
      }
    }
    return true;
  }
}

// The flag is raised but not lowered here, so the caller has to start it at false.
bool TbkLinhasRetorno::LeNaoVazia(std::string& destino, bool* saltouBranca) {
  while (LeLinha(destino)) {
    if (!LinhaEmBranco(destino)) return true;
    if (saltouBranca) *saltouBranca = true;
  }
  return false;
}

bool TbkLinhasRetorno::Proxima(std::string_view& linha) {
  // A line is known to lie before the trailer only when another non-blank line follows it.
  if (!temSeguinte_) return false;
  // Lines change places by swapping, so their buffers are reused and not copied. For header,
  // detail, trailer the first call returns the detail with the trailer waiting in seguinte_; the
  // second finds nothing behind the trailer and returns false. The view handed out is good until
  // the next call.
  atual_.swap(seguinte_);
  // The constructor may have read a third line already; it has to be used up before the file is
  // read again, or one record would be lost.
  if (temTerceira_) {
    seguinte_.swap(terceira_);
    temTerceira_ = false;
  } else {
    temSeguinte_ = LeNaoVazia(seguinte_);
  }
  if (!temSeguinte_) return false;
  linha = atual_;
  return true;
}

TbkLeitorRetorno400::TbkLeitorRetorno400(const std::string& arquivo)
    : linhas_(arquivo), textos_(std::make_unique<TbkTextosRetorno400>()) {
  const std::string& cab = linhas_.Cabecalho();
  const TbkLeitorCnab h(cab);
  // Length and opening text are checked before the bank code is taken from position 77, which
  // means something only in such a header.
  if (TamanhoRegistro(cab) != 400 || h.Texto(1, 19) != "02RETORNO01COBRANCA")
    throw rtl::Exception(arquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
  banco_ = h.Texto(77, 3);
  auto regra = RegraDoBanco(banco_, "Processamento de arquivos remessa / retorno para o banco %s não está disponível");
  ExigeOperacao(*regra, "LerRetorno", banco_, "O processamento de arquivo retorno do banco %s não está disponível");
  // Passing the bank rules is not enough: the stream also needs a table of positions, so a bank
  // that can read returns but has no layout here raises below.
  const TbkLayoutRetorno400* layout = banco_ == "341" || banco_ == "653" ? &kItau400
                                      : banco_ == "104"                  ? &kCaixa400
                                                                         : nullptr;
  if (!layout)
    throw rtl::Exception(Fmt("Leitura de retorno CNAB400 em fluxo não disponível para o banco %s", {banco_}));
  nomeCedente_ = h.TextoLimpo(47, 30);
  dataArquivo_ = h.DataDDMMAA(95);
  numeroArquivo_ = static_cast<int>(h.Inteiro(layout->posNumeroArquivo, 5));
  // One record object serves the whole file. It holds pointers to the reader's own name, bank and
  // text table, so it must not be used after the reader is gone.
  registro_.layout_ = layout;
  registro_.nomeCedente_ = &nomeCedente_;
  registro_.banco_ = &banco_;
  registro_.textos_ = textos_.get();
}

// Defined here because the unique_ptr can delete the text table only where its class is complete.
TbkLeitorRetorno400::~TbkLeitorRetorno400() = default;

bool TbkLeitorRetorno400::Proximo() {
  for (std::string_view l; linhas_.Proxima(l);) {
    // No empty test is needed, since Proxima hands out non-blank lines only. Taking the next
    // detail line replaces the previous one in the same record, and with it the views already
    // given out.
    if (l[0] == '1') {
      registro_.linha_ = l;
      return true;
    }
  }
  return false;
}

}  // namespace bkCobranca
