// CNAB 240 remittance and return files of bank 104.
#include <cmath>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "slips/bkArquivoCobranca.h"
#include "slips/bkBancos.h"
#include "slips/bkCnab.h"
#include "slips/bkFuncoes.h"
#include "slips/bkRegistroCnab.h"

namespace bkCobranca {
namespace {

using S = std::string;

// The beneficiary's table falls back to "3" for a kind that is neither of the two listed, the
// payer's to "9", so the two functions cannot be merged.
S InscricaoCedente(TTipoInscricao t) { return t == tiPessoaFisica ? "1" : t == tiPessoaJuridica ? "2" : "3"; }
S InscricaoSacado(TTipoInscricao t) { return t == tiPessoaFisica ? "1" : t == tiPessoaJuridica ? "2" : "9"; }
// A character other than '1' and '2', a blank included, reads as tiOutro, so the "3" and "9" above
// both come back as that value.
TTipoInscricao InscricaoLida(char c) { return c == '1' ? tiPessoaFisica : c == '2' ? tiPessoaJuridica : tiOutro; }

// The bank's collection system (SIGCB) knows the beneficiary by branch and beneficiary code, not by account.
// Branch (5) and its digit.
S Agencia(const TbkTitulo& t) {
  // Gives six characters in one piece: in the file header they land on 53 to 57 and 58, where
  // LerRetornoCNAB240 reads the branch and its digit back.
  const TbkContaBancaria& c = t.Cedente.ContaBancaria;
  return CampoNumericoEstrito(c.CodigoAgencia, 5, "Agência", t) + FormataCampoBoleto(c.DigitoAgencia, 1);
}
// Beneficiary code (6), the one the slip's free field carries.
S Beneficiario(const TbkTitulo& t) {
  return CampoNumericoEstrito(t.Cedente.CodigoCedente, 6, "Código do beneficiário", t);
}

// The two-digit movement that the P and Q segments of a title both carry. An occurrence without a
// case raises and names the title; a default code would order something else from the bank.
S Movimento(const TbkTitulo& t) {
  switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaConcederDesconto: return "07";
    case toRemessaCancelarDesconto: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "10";
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return "31";
    default:
      throw rtl::Exception(
          Fmt("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s", {t.NossoNumero, t.SeuNumero}));
  }
}

// A kind without a case is written as "99" and does not stop the file, unlike an unlisted
// occurrence in Movimento.
S Especie(TEspecieDocumento e) {
  switch (e) {
    case edCheque: return "01";
    case edDuplicataMercantil: return "02";
    case edDuplicataMercantialIndicacao: return "03";
    case edDuplicataServico: return "04";
    case edDuplicataServicoIndicacao: return "05";
    case edDuplicataRural: return "06";
    case edLetraCambio: return "07";
    case edNotaCreditoComercial: return "08";
    case edNotaCreditoExportacao: return "09";
    case edNotaCreditoIndustrial: return "10";
    case edNotaCreditoRural: return "11";
    case edNotaPromissoria: return "12";
    case edNotaPromissoriaRural: return "13";
    case edTriplicataMercantil: return "14";
    case edTriplicataServico: return "15";
    case edNotaSeguro: return "16";
    case edRecibo: return "17";
    case edFatura: return "18";
    case edNotaDebito: return "19";
    case edApoliceSeguro: return "20";
    case edMensalidadeEscolar: return "21";
    case edParcelaConsorcio: return "22";
    default: return "99";
  }
}

S Emissao(TEmissaoBoleto e) {
  switch (e) {
    case ebBancoEmite: return "11";
    case ebClienteEmite: return "22";
    case ebBancoReemite: return "41";
    default: return "52";
  }
}

// Whole days after the due date, which must fit the field: cutting them to their last digits
// would protest or write off the title on another day.
S Prazo(rtl::TDateTime vencimento, rtl::TDateTime data, int n, const char* oque, const TbkTitulo& t) {
  // A date counts days, with the time of day as its fraction, so the difference is cut to whole
  // days: from 100.0 to 105.75 is 5, written "05" when n is 2. Both callers pass a date later than
  // the due date, so the count is not negative.
  const long long dias = static_cast<long long>(std::trunc(data - vencimento));
  const S s = std::to_string(dias);
  // Two digits hold up to 99: a protest 120 days after the due date makes three characters and
  // raises, while the same count fits the write-off, whose field has three.
  if (s.size() > static_cast<std::size_t>(n))
    throw rtl::Exception("O prazo de " + S(oque) + " de " + s + " dias não cabe em " + std::to_string(n) +
                         " dígitos (" + t.Identificacao() + ")");
  return FormataCampoBoleto(s, n, false, '0');
}

// Codes are compared as numbers, so "02" arrives as 2. A code without a case becomes
// toRetornoOutrasOcorrencias and does not fail the file; its text stays in the title's
// OcorrenciaOriginal.
TTipoOcorrencia Retorno(long long c) {
  switch (c) {
    case 2: return toRetornoRegistroConfirmado;
    case 3:
    case 30: return toRetornoRegistroRecusado;
    case 6:
    case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Runs on the first title before the headers are built and on each title in the loop, so one file
// cannot mix banks.
void ExigeBanco104(const TbkTitulo& t) {
  if (FormataCampoBoleto(t.Cedente.ContaBancaria.Banco.Codigo(), 3, false, '0') != "104")
    throw rtl::Exception(Fmt("O título (Nosso Número: %s) não pertence ao banco %s (%s)",
                             {t.NossoNumero, "104", "Caixa Econ. Federal"}));
}

// The segment letter is at position 14, index 13. A shorter line answers a blank, which the return
// loop passes over like other unknown segments.
char Segmento(std::string_view linha) { return linha.size() >= 14 ? linha[13] : ' '; }

}  // namespace

// Builds the file in memory: file header, batch header, a P and a Q segment per title, batch
// trailer, file trailer. The field widths of each record add up to 240, so widening one field
// means narrowing another, or everything behind it shifts.
bool GerarRemessaCNAB240(TbkCobranca& c, std::vector<S>& remessa) {
  remessa.clear();
  if (c.Titulos.Count() == 0) throw rtl::Exception("Não há títulos para gerar remessa");
  // The first title speaks for the file: both headers take beneficiary, tax number and branch from
  // it, while each P segment takes branch and code from its own title.
  const TbkTitulo& p = c.Titulos[0];
  ExigeBanco104(p);
  const S agencia = Agencia(p), beneficiario = Beneficiario(p);
  // Position 143 gets "1" here. The return reader wants '2' there, so it refuses a remittance file
  // handed to it by mistake.
  TbkRegistroCnab fh(240);
  fh.Lit("104")
      .Lit("0000")
      .Lit("0")
      .Brancos(9)
      .Lit(InscricaoCedente(p.Cedente.TipoInscricao))
      .N(p.Cedente.NumeroCPFCGC, 14)
      .Zeros(20)
      .Lit(agencia)
      .Lit(beneficiario)
      .Zeros(7)
      .Lit("0")
      .X(p.Cedente.Nome, 30)
      .X("CAIXA ECONOMICA FEDERAL", 30)
      .Brancos(10)
      .Lit("1")
      .DDMMAAAA(c.DataArquivo)
      .HHMMSS(c.DataArquivo)
      .N(c.NumeroArquivo, 6)
      .Lit("050")
      .Lit("00000")
      .Brancos(20)
      .X(c.TipoMovimento == tmRemessaTeste ? "REMESSA-TESTE" : "REMESSA-PRODUCAO", 20)
      .Brancos(4)
      .Brancos(25);
  remessa.push_back(fh.Texto());
  TbkRegistroCnab lh(240);
  lh.Lit("104")
      .Lit("0001")
      .Lit("1")
      .Lit("R")
      .Lit("01")
      .Lit("00")
      .Lit("030")
      .Brancos(1)
      .Lit(InscricaoCedente(p.Cedente.TipoInscricao))
      .N(p.Cedente.NumeroCPFCGC, 15)
      .Lit(beneficiario)
      .Zeros(14)
      .Lit(agencia)
      .Lit(beneficiario)
      .Zeros(7)
      .Lit("0")
      .X(p.Cedente.Nome, 30)
      .Brancos(40)
      .Brancos(40)
      .N(c.NumeroArquivo, 8)
      .DDMMAAAA(c.DataArquivo)
      .Zeros(8)
      .Brancos(33);
  remessa.push_back(lh.Texto());

  // Title k takes records 2k + 1 and 2k + 2 of the batch: the first title 1 and 2, the third 5 and
  // 6.
  for (int k = 0; k < c.Titulos.Count(); ++k) {
    const TbkTitulo& t = c.Titulos[k];
    ExigeBanco104(t);
    const S mov = Movimento(t);
    TbkRegistroCnab sp(240);
    // The our-number of the slip, 17 digits: modality (2) and number (15).
    sp.Lit("104")
        .Lit("0001")
        .Lit("3")
        .N(2LL * k + 1, 5)
        .Lit("P")
        .Brancos(1)
        .Lit(mov)
        .Lit(Agencia(t))
        .Lit(Beneficiario(t))
        .Zeros(11)
        .NS(t.NossoNumero, 17, "Nosso número", t)
        .Lit("1")
        .Lit("1")
        .Lit("1")
        .Lit(Emissao(t.EmissaoBoleto))
        .N(t.SeuNumero, 11)
        .Brancos(4)
        .DDMMAAAA(t.DataVencimento)
        .V(t.ValorDocumento, 15, &t)
        .Lit("00000")
        .Lit("0")
        .Lit(Especie(t.EspecieDocumento))
        .Lit(t.AceiteDocumento == adSim ? "A" : "N")
        .DDMMAAAA(t.DataDocumento);
    // Both branches write 24 characters (kind 1, date 8, amount 15), so the discount starts at 142
    // either way. An amount without a date keeps kind "1" and gets a zero date. The discount below
    // has the same shape, but its kind for none is "0", not "4".
    if (t.ValorMoraJuros.scaled > 0) {
      sp.Lit("1");
      if (t.DataMoraJuros != 0) sp.DDMMAAAA(t.DataMoraJuros);
      else sp.Zeros(8);
      sp.V(t.ValorMoraJuros, 15, &t);
    } else {
      sp.Lit("4").Zeros(8).Zeros(15);
    }
    if (t.ValorDesconto.scaled > 0) {
      sp.Lit("1");
      if (t.DataDesconto != 0) sp.DDMMAAAA(t.DataDesconto);
      else sp.Zeros(8);
      sp.V(t.ValorDesconto, 15, &t);
    } else {
      sp.Lit("0").Zeros(8).Zeros(15);
    }
    sp.V(t.ValorIOF, 15, &t).V(t.ValorAbatimento, 15, &t).X(t.SeuNumero, 25);
    // An unset date is 0, so it is not after the due date and the title gets "3" and "00". Five
    // days after the due date gives "1" and "05".
    if (t.DataProtesto > t.DataVencimento) sp.Lit("1").Lit(Prazo(t.DataVencimento, t.DataProtesto, 2, "protesto", t));
    else sp.Lit("3").Lit("00");
    // Same rule with three digits: 60 days after the due date gives "1" and "060", no later date
    // "2" and "000".
    if (t.DataBaixa > t.DataVencimento) sp.Lit("1").Lit(Prazo(t.DataVencimento, t.DataBaixa, 3, "baixa", t));
    else sp.Lit("2").Lit("000");
    sp.Lit("09").Zeros(10).Brancos(1);
    remessa.push_back(sp.Texto());

    const TbkEndereco& e = t.Sacado.Endereco;
    TbkRegistroCnab sq(240);
    sq.Lit("104")
        .Lit("0001")
        .Lit("3")
        .N(2LL * k + 2, 5)
        .Lit("Q")
        .Brancos(1)
        .Lit(mov)
        .Lit(InscricaoSacado(t.Sacado.TipoInscricao))
        .N(t.Sacado.NumeroCPFCGC, 15)
        .X(t.Sacado.Nome, 40)
        .X(e.Rua + " " + e.Numero + " " + e.Complemento, 40)
        .X(e.Bairro, 15)
        .Lit(FormataCampoBoleto(e.CEP(), 8, true, '0'))
        .X(e.Cidade, 15)
        .Lit(FormataCampoBoleto(e.Estado(), 2, false, ' '))
        .Lit("0")
        .Zeros(15)
        .Brancos(40)
        .Lit("000")
        .Brancos(20)
        .Brancos(8);
    remessa.push_back(sq.Texto());
  }
  const long long n = c.Titulos.Count();
  // The count covers the batch: two records per title, its header and this trailer. Three titles
  // give 2 * 3 + 2 = 8.
  remessa.push_back(TbkRegistroCnab(240)
                        .Lit("104")
                        .Lit("0001")
                        .Lit("5")
                        .Brancos(9)
                        .N(2 * n + 2, 6)
                        .Zeros(6)
                        .Zeros(17)
                        .Zeros(6)
                        .Zeros(17)
                        .Zeros(6)
                        .Zeros(17)
                        .Brancos(31)
                        .Brancos(117)
                        .Texto());
  // Here the count covers the whole file, so the file header and this line are added: three titles
  // give 10, which is the size of remessa after this push.
  remessa.push_back(TbkRegistroCnab(240)
                        .Lit("104")
                        .Lit("9999")
                        .Lit("9")
                        .Brancos(9)
                        .Lit("000001")
                        .N(2 * n + 4, 6)
                        .Brancos(6)
                        .Brancos(205)
                        .Texto());
  return true;
}

// The header checks run before a title is appended, so a file they refuse leaves the list empty.
// After them the records are taken in T and U pairs; a broken pair puts a warning in c.Avisos and
// reading goes on.
bool LerRetornoCNAB240(TbkCobranca& c, const TbkLinhas& retorno) {
  c.Titulos.Clear();
  if (retorno.empty()) throw rtl::Exception("O retorno está vazio. Não há dados para processar");
  ExigeTamanhoRegistro(c, retorno[0], 240, laCNAB240);
  const TbkLeitorCnab h(retorno[0]);
  if (h.Car(143) != '2')
    throw rtl::Exception(c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
  if (h.Texto(1, 3) != "104")
    throw rtl::Exception(Fmt("Este não é um retorno de cobrança do banco %s - %s", {"104", "Caixa Econ. Federal"}));
  if (h.Car(8) != '0')
    throw rtl::Exception("Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");
  // The size is tested first, so retorno[1] is read only when it exists; a file header alone is
  // refused here.
  if (retorno.size() < 2 || TbkLeitorCnab(retorno[1]).Texto(9, 3) != "T01")
    throw rtl::Exception("Este não é um lote de retorno de cobrança");
  const TbkLeitorCnab lote(retorno[1]);
  c.NumeroArquivo = static_cast<int>(lote.Inteiro(184, 8));
  c.DataArquivo = lote.DataDDMMAAAA(192);

  // The file header's beneficiary, given to every title.
  TbkTitulo modelo;
  modelo.Cedente.ContaBancaria.Banco.SetCodigo("104");
  modelo.Cedente.TipoInscricao = InscricaoLida(h.Car(18));
  modelo.Cedente.NumeroCPFCGC = h.Texto(19, 14);
  // The bank's header names branch and beneficiary code; it carries no account.
  modelo.Cedente.ContaBancaria.CodigoAgencia = h.Texto(53, 5);
  modelo.Cedente.ContaBancaria.DigitoAgencia = h.Texto(58, 1);
  modelo.Cedente.CodigoCedente = h.Texto(59, 6);
  modelo.Cedente.Nome = h.TextoLimpo(73, 30);

  // The last two lines are the batch and file trailers and stay out of the loop: of six lines,
  // indexes 2 and 3 are read.
  const std::size_t fim = retorno.size() >= 2 ? retorno.size() - 2 : 0;
  c.Titulos.Reserve(static_cast<int>(fim / 2 + 1));
  // The loop has no step of its own: each path through the body must advance i, by one for a
  // record taken alone and by two for a T with its U.
  for (std::size_t i = 2; i < fim;) {
    const char seg = Segmento(retorno[i]);
    // The U of a pair is consumed together with its T below, so one met here stands alone. The
    // warning counts from 1: index 2 is "Registro 3".
    if (seg == 'U') {
      // A U segment without its T carries no our-number: it cannot be given to any title.
      c.Avisos.push_back("Registro " + std::to_string(i + 1) + ": segmento U sem o segmento T; registro ignorado");
      ++i;
      continue;
    }
    if (seg != 'T') {
      ++i;
      continue;
    }
    // Every T starts a clean title: nothing is inherited from the title before.
    auto t = std::make_unique<TbkTitulo>();
    t->Assign(modelo);
    const TbkLeitorCnab r(retorno[i]);
    t->OcorrenciaOriginal = r.Texto(16, 2);
    t->TipoOcorrencia = Retorno(r.Inteiro(16, 2));
    // The slip's 17-digit our-number: modality (2) and number (15); its digit follows at 57.
    t->NossoNumero = r.Texto(40, 17);
    t->SeuNumero = r.Texto(59, 11);
    t->DataVencimento = r.DataDDMMAAAA(74);
    t->ValorDocumento = r.Valor(82, 15);
    t->Sacado.TipoInscricao = InscricaoLida(r.Car(133));
    t->Sacado.NumeroCPFCGC = r.Texto(134, 15);
    t->Sacado.Nome = r.TextoLimpo(149, 40);
    t->ValorDespesaCobranca = r.Valor(199, 15);
    t->MotivoRejeicaoComando = r.Texto(214, 10);
    ++i;
    // i is already past the T. The next record is consumed only if it is a U ahead of the
    // trailers; otherwise it is left for the next turn, so two T segments in a row give two
    // titles.
    if (i < fim && Segmento(retorno[i]) == 'U') {
      const TbkLeitorCnab u(retorno[i]);
      t->ValorMoraJuros = u.Valor(18, 15);
      t->ValorDesconto = u.Valor(33, 15);
      t->ValorAbatimento = u.Valor(48, 15);
      t->ValorIOF = u.Valor(63, 15);
      t->ValorOutrasDespesas = u.Valor(108, 15);
      t->ValorOutrosCreditos = u.Valor(123, 15);
      t->DataCredito = u.DataDDMMAAAA(146);
      ++i;
    } else {
      // i has moved on, so it equals the T's record number counted from 1: a T at index 2 leaves i
      // at 3. The title is still kept, without the values of a U.
      c.Avisos.push_back("Registro " + std::to_string(i) + ": segmento T sem o segmento U (" + t->Identificacao() +
                         "); juros, descontos e crédito não informados");
    }
    // Has to follow the warning, which still reads t: the move leaves the pointer empty.
    c.Titulos.Append(std::move(t));
  }
  return true;
}

}  // namespace bkCobranca
