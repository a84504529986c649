/*
 * Writes remittance files, reads return files and prints a text summary, all around the title list
 * of one TbkCobranca. Both file directions find a three-digit bank code, fetch that bank's rule
 * object and check that it publishes the operation before handing it the work; the layout of the
 * individual records is left to the rule. GerarRemessa takes the code from the first title,
 * LerRetorno from the file header. GerarRelatorio only reads the component, so it shows whatever
 * the last fill or read left there.
 */
#include "slips/bkArquivoCobranca.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkBancos.h"
#include "slips/bkFuncoes.h"
#include "slips/bkRegistroCnab.h"
#include "slips/bkRetorno400.h"

namespace bkCobranca {
namespace {

std::string DataCurta(rtl::TDateTime d) { return rtl::DateToStr(d); }
std::string DataHora(rtl::TDateTime d) { return rtl::DateTimeToStr(d); }
// The mask groups thousands and keeps at least one digit before the decimals and two after, so a
// zero amount still prints as a number.
std::string Valor(rtl::Currency v) { return rtl::FormatCurr("#,##0.00", v); }

// The returned texts are literals, so nobody frees them. An occurrence type without a case of its
// own falls to the default text, so a new type needs a line here to be named in the report.
const char* TextoOcorrencia(TTipoOcorrencia t) {
  switch (t) {
    case toRemessaRegistrar: return "Registrar o título no banco";
    case toRemessaBaixar: return "Baixar o título no banco";
    case toRemessaDebitarEmConta: return "Debitar em conta";
    case toRemessaConcederAbatimento: return "Conceder abatimento";
    case toRemessaCancelarAbatimento: return "Cancelar abatimento";
    case toRemessaConcederDesconto: return "Conceder desconto";
    case toRemessaCancelarDesconto: return "Cancelar desconto";
    case toRemessaAlterarVencimento: return "Alterar vencimento";
    case toRemessaProtestar: return "Protestar o título";
    case toRemessaCancelarInstrucaoProtesto: return "Cancelar instrução de protesto";
    case toRemessaDispensarJuros: return "Dispensar juros";
    case toRemessaAlterarNomeEnderecoSacado: return "Alterar nome e endereço do sacado";
    case toRemessaOutrasOcorrencias: return "Outras ocorrências de remessa";
    case toRetornoRegistroConfirmado: return "Registro do título foi confirmado";
    case toRetornoRegistroRecusado: return "Registro do título foi recusado";
    case toRetornoComandoRecusado: return "Comando recusado";
    case toRetornoLiquidado: return "O título foi liquidado";
    case toRetornoBaixado: return "O título foi baixado";
    case toRetornoRecebimentoInstrucaoBaixar: return "Recebimento de instrução para baixar título";
    case toRetornoBaixaOuLiquidacaoEstornada: return "Baixa / liquidação estornada";
    case toRetornoTituloEmSer: return "Título em ser";
    case toRetornoRecebimentoInstrucaoConcederAbatimento: return "Recebimento de instrução para conceder abatimento";
    case toRetornoAbatimentoConcedido: return "Abatimento concedido";
    case toRetornoRecebimentoInstrucaoCancelarAbatimento: return "Recebimento de instrução para cancelar abatimento";
    case toRetornoAbatimentoCancelado: return "Abatimento cancelado";
    case toRetornoRecebimentoInstrucaoConcederDesconto: return "Recebimento de instrução para conceder desconto";
    case toRetornoDescontoConcedido: return "Desconto concedido";
    case toRetornoRecebimentoInstrucaoCancelarDesconto: return "Recebimento de instrução para cancelar desconto";
    case toRetornoDescontoCancelado: return "Desconto cancelado";
    case toRetornoRecebimentoInstrucaoAlterarDados: return "Recebimento de instrução para alterar dados";
    case toRetornoDadosAlterados: return "Dados alterados";
    case toRetornoRecebimentoInstrucaoAlterarVencimento: return "Recebimento de instrução para alterar vencimento";
    case toRetornoVencimentoAlterado: return "Vencimento alterado";
    case toRetornoRecebimentoInstrucaoProtestar: return "Recebimento de instrução para protestar título";
    case toRetornoProtestado: return "Título protestado";
    case toRetornoRecebimentoInstrucaoSustarProtesto: return "Recebimento de instrução para sustar protesto";
    case toRetornoProtestoSustado: return "Protesto sustado";
    case toRetornoDebitoEmConta: return "Debitado em conta";
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado: return "Recebimento de instrução para alterar nome do sacado";
    case toRetornoNomeSacadoAlterado: return "Nome do sacado alterado";
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
      return "Recebimento instrução para alterar endereço do sacado";
    case toRetornoEnderecoSacadoAlterado: return "Endereço do sacado alterado";
    case toRetornoEncaminhadoACartorio: return "Título encaminhado para cartório";
    case toRetornoRetiradoDeCartorio: return "Título retirado do cartório";
    case toRetornoRecebimentoInstrucaoDispensarJuros: return "Recebimento de instrucão para dispensar juros";
    case toRetornoJurosDispensados: return "Juros dispensados";
    case toRetornoManutencaoTituloVencido: return "Manutenção de título vencido";
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
      return "Recebimento de instrução para alterar tipo de cobrança";
    case toRetornoTipoCobrancaAlterado: return "Tipo de cobrança alterado";
    case toRetornoDespesasProtesto: return "Despesas com protesto";
    case toRetornoDespesasSustacaoProtesto: return "Despesas com sustação de protesto";
    case toRetornoProtestoOuSustacaoEstornado: return "Protesto ou sustação estornado";
    case toRetornoDebitoTarifas: return "Débito de tarifas";
    case toRetornoOutrasOcorrencias: return "Outra ocorrência de retorno";
    default: return "Outra ocorrência não identificada";
  }
}

// Appends up to three lines to r: the name with its registration number, then the address, then
// the bank account. The caller has already pushed the heading that says whose data they are.
void LinhasPessoa(const TbkPessoa& p, std::vector<std::string>& r) {
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      // Both registration masks have 14 digit places, grouped 3+3+3+3+2 for a CPF and 2+3+3+4+2
      // for a CNPJ. Other registration types print the number unformatted.
      r.push_back(" Nome / CPF      : " + p.Nome + " / " +
                  FormataMascaraBoleto("!###\\.###\\.###\\.###\\-##;0; ", p.NumeroCPFCGC));
      break;
    case tiPessoaJuridica:
      r.push_back(" Nome / CNPJ     : " + p.Nome + " / " +
                  FormataMascaraBoleto("!##\\.###\\.###\\/####\\-##;0; ", p.NumeroCPFCGC));
      break;
    default: r.push_back(" Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC);
  }
  // One filled part is enough to print the address line; the separators around empty parts stay.
  const TbkEndereco& e = p.Endereco;
  if (!rtl::Trim(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado() + e.CEP()).empty())
    r.push_back(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro + " - " +
                e.Cidade + " - " + e.Estado() + " - " + FormataMascaraBoleto("#####\\-##;0; ", e.CEP()));
  const TbkContaBancaria& c = p.ContaBancaria;
  // The bank code alone decides: an agency or account number without it is not shown.
  if (!rtl::Trim(c.Banco.Codigo()).empty())
    r.push_back(" Banco/Ag./Conta : " + c.Banco.Codigo() + "-" + c.Banco.Digito() + " - " + c.Banco.Nome() + " / " +
                rtl::Trim(c.CodigoAgencia) + " / " + rtl::Trim(c.NumeroConta) + "-" + rtl::Trim(c.DigitoConta));
}

}  // namespace

// Finds each LF first and then looks for CRs inside that stretch, which lets CR LF, LF and lone CR
// mix in one file. "A\r\nB\rC" gives A, B and C, and "A\n\nB" gives A, an empty line and B. A last
// line without a terminator counts, but a terminator at the end adds no empty line. The views are
// valid only while the bytes of conteudo live.
std::vector<std::string_view> DivideLinhas(std::string_view conteudo) {
  std::vector<std::string_view> linhas;
  // A capacity guess for 240-byte records plus one terminator byte; shorter lines merely make the
  // vector grow.
  linhas.reserve(conteudo.size() / 241 + 1);
  const char* d = conteudo.data();
  const std::size_t n = conteudo.size();
  std::size_t ini = 0;
  while (ini < n) {
    const void* lf = std::memchr(d + ini, '\n', n - ini);
    const std::size_t fim = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - d) : n;
    // Within [ini, fim) a CR ends a line too (CR LF counts once).
    std::size_t s = ini;
    // Remembers that a CR already closed a line in this stretch. Without it, the LF of a CR LF
    // pair would add an empty line below.
    bool cr = false;
    while (const void* r = std::memchr(d + s, '\r', fim - s)) {
      const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(r) - d);
      linhas.emplace_back(d + s, k - s);
      s = k + 1;
      cr = true;
      if (s >= fim) break;
    }
    // Adds what is left after the last CR, or an empty line when the LF stands alone. After "A\r"
    // nothing is left and cr is set, so nothing is added.
    if (s < fim || (!cr && lf)) linhas.emplace_back(d + s, fim - s);
    ini = fim + 1;
  }
  return linhas;
}

// Only the header line is measured, by the same rule that LerRetorno uses to choose the layout, so
// a header with trimmed blanks passes.
void ExigeTamanhoRegistro(TbkCobranca& c, std::string_view cabecalho, std::size_t largura, TLayoutArquivo layout) {
  const std::size_t tam = TamanhoRegistro(cabecalho);
  if (tam != largura) {
    // Set before raising, so the component does not keep the layout of a file that failed the
    // check.
    c.LayoutArquivo = laOutro;
    throw rtl::Exception("Tamanho de registro diferente de " + std::to_string(largura) +
                         " bytes. Tamanho = " + std::to_string(tam) + " bytes");
  }
  c.LayoutArquivo = layout;
}

std::size_t TamanhoRegistro(std::string_view linha) {
  const std::size_t n = linha.size();
  // Exact widths win before any guess from the content.
  if (n == 240 || n == 400) return n;
  // Some programs drop the trailing blanks of a record: a return header shorter than its layout
  // is recognised by its fixed opening.
  if (n < 400 && linha.compare(0, 9, "02RETORNO") == 0) return 400;
  // The five zeros are the batch number 0000 and record type 0 of a CNAB240 file header, after the
  // three-digit bank code. A 230-character line starting "00100000" therefore counts as 240. The n
  // >= 8 test comes first because compare throws when its start lies beyond the end of the line.
  if (n < 240 && n >= 8 && linha.compare(3, 5, "00000") == 0) return 240;
  // Any other width is returned as it is, which lets the callers reject it and report the real
  // number.
  return n;
}

// All lines are collected in memory and the file is saved only after the rule reports success, so
// a rule that raises or returns false causes no write to NomeArquivo.
bool TbkCobranca::GerarRemessa() {
  if (Titulos.Count() == 0)
    throw rtl::Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
  std::vector<std::string> remessa;
  // A test remittance stays a test; every other kind, the initial tmRetorno included, becomes a
  // normal remittance. This happens before the rule runs, as the rule receives the whole
  // component.
  if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
  // The first title alone chooses the bank, so the list should hold titles of a single bank.
  const std::string codigo = FormataCampoBoleto(Titulos[0].Cedente.ContaBancaria.Banco.Codigo(), 3, false, '0');
  auto regra = RegraDoBanco(codigo, "Processamento de arquivos remessa / retorno para o banco %s não está disponível");
  ExigeOperacao(*regra, "GerarRemessa", codigo, "A geração de arquivo remessa para o banco %s não está disponível");
  const bool ok = regra->GerarRemessa(*this, remessa);
  if (ok) {
    std::string conteudo;
    // Every record gets its CR LF, the last one too.
    for (auto& l : remessa) conteudo.append(l).append("\r\n");
    rtl::SaveFileBytesOr<rtl::EInOutError>(NomeArquivo, conteudo, "Falha ao gravar o arquivo " + NomeArquivo);
  }
  return ok;
}

namespace {

// The whole file, for the readers that need every line at once.
std::unique_ptr<char[]> LeArquivoInteiro(const std::string& nome, std::size_t& tamanho) {
  // The file's bytes land in room that is not cleared first.
  std::ifstream f(nome, std::ios::binary | std::ios::ate);
  if (!f) throw rtl::EInOutError("Não foi possível abrir o arquivo " + nome);
  // The stream was opened at its end, so the position is the file size. Binary mode keeps that
  // count equal to the bytes read, with CR LF untouched.
  tamanho = static_cast<std::size_t>(f.tellg());
  auto bytes = std::make_unique_for_overwrite<char[]>(tamanho);
  f.seekg(0);
  f.read(bytes.get(), static_cast<std::streamsize>(tamanho));
  // A file that yields fewer bytes than measured fails here, so no uninitialised tail of the
  // buffer is handed out.
  if (!f) throw rtl::EInOutError("Falha ao ler o arquivo " + nome);
  return bytes;
}

}  // namespace

// The old titles and notices go before anything is checked, so a file that is too short or
// rejected leaves none of the previous read behind. The header then settles layout and bank, and
// the rule fills the list.
bool TbkCobranca::LerRetorno() {
  Titulos.Clear();
  Avisos.clear();
  // The file is read block by block: a large return is not held whole while its titles are made.
  TbkLinhasRetorno arquivo(NomeArquivo);
  // An end-of-file mark or blank lines after the trailer are not records.
  if (!arquivo.TemTresLinhas()) return false;

  const std::string_view cab = arquivo.Cabecalho();
  std::string codigo;
  switch (TamanhoRegistro(cab)) {
    case 240:
      LayoutArquivo = laCNAB240;
      // Position 143 of the CNAB240 file header is 1 for a remittance and 2 for a return.
      // LayoutArquivo is already set when this raises.
      if (TbkLeitorCnab(cab).Car(143) != '2')
        throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
      codigo = TbkLeitorCnab(cab).Texto(1, 3);
      break;
    case 400:
      LayoutArquivo = laCNAB400;
      // The opening joins record type 0, the return mark 2, the word RETORNO, service 01 and
      // COBRANCA, 19 characters in all. The bank code stands at positions 77 to 79 in this layout,
      // not at the start.
      if (TbkLeitorCnab(cab).Texto(1, 19) != "02RETORNO01COBRANCA")
        throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
      codigo = TbkLeitorCnab(cab).Texto(77, 3);
      break;
    default:
      LayoutArquivo = laOutro;
      throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
  }
  TipoMovimento = tmRetorno;
  auto regra = RegraDoBanco(codigo, "Processamento de arquivos remessa / retorno para o banco %s não está disponível");
  ExigeOperacao(*regra, "LerRetorno", codigo, "O processamento de arquivo retorno do banco %s não está disponível");
  // Reading by blocks is tried first. A rule that does not override it answers false and gets
  // every line at once below.
  if (regra->LerRetornoEmBlocos(*this, arquivo)) return true;
  std::size_t tamanho = 0;
  // This buffer must outlive linhas, whose entries are views into it.
  const std::unique_ptr<char[]> bytes = LeArquivoInteiro(NomeArquivo, tamanho);
  std::vector<std::string_view> linhas = DivideLinhas(std::string_view(bytes.get(), tamanho));
  while (!linhas.empty() && linhas.back().find_first_not_of(" \t\x1A") == std::string::npos) linhas.pop_back();
  regra->LerRetorno(*this, linhas);
  return true;
}

std::vector<std::string> TbkCobranca::GerarRelatorio() const {
  const std::string igual(80, '='), traco(80, '-');
  std::vector<std::string> r;
  r.push_back(igual);
  r.push_back("");
  r.push_back("Nome do arquivo  : " + NomeArquivo);
  r.push_back("Número do arquivo: " + std::to_string(NumeroArquivo));
  r.push_back("Data do arquivo  : " + DataHora(DataArquivo));
  r.push_back(LayoutArquivo == laCNAB240   ? "Layout do arquivo: CNAB240"
              : LayoutArquivo == laCNAB400 ? "Layout do arquivo: CNAB400"
                                           : "Layout do arquivo: Outro");
  // Indexed by the numeric value of TipoMovimento, so the texts must stay in the order of that
  // enumeration and cover all its values.
  static const char* const kMov[] = {"Remessa", "Retorno", "Remessa - Teste", "Retorno - Teste", "Outro"};
  r.push_back(std::string("Tipo de movimento: ") + kMov[TipoMovimento]);
  r.push_back("");
  r.push_back(igual);

  for (int i = 0; i < Titulos.Count(); ++i) {
    const TbkTitulo& t = Titulos[i];
    r.push_back("");
    r.push_back(std::string("Tipo ocorrência  : ") + TextoOcorrencia(t.TipoOcorrencia));
    // The three helpers below drop a line when its value is missing: blank text, a date of 0, or
    // an amount that is not above zero. Text is trimmed only for the test and printed as stored.
    auto texto = [&](const char* rotulo, const std::string& v) {
      if (!rtl::Trim(v).empty()) r.push_back(rotulo + v);
    };
    auto data = [&](const char* rotulo, rtl::TDateTime d) {
      if (d != 0) r.push_back(rotulo + DataCurta(d));
    };
    auto valor = [&](const char* rotulo, rtl::Currency v) {
      if (v.scaled > 0) r.push_back(rotulo + Valor(v));
    };
    texto("Motivo rejeição  : ", t.MotivoRejeicaoComando);
    texto("Seu número       : ", t.SeuNumero);
    if (!rtl::Trim(t.NossoNumero).empty()) {
      std::string l = "Nosso número     : " + t.NossoNumero;
      // The check digit is calculated by the title only when the account asks for it to be
      // printed.
      if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) l += "-" + t.CalcularDigitoNossoNumero();
      r.push_back(l);
    }
    texto("Carteira         : ", t.Carteira);
    texto("Número documento : ", t.NumeroDocumento);
    data("Data documento   : ", t.DataDocumento);
    data("Data vencimento  : ", t.DataVencimento);
    data("Data ocorrência  : ", t.DataOcorrencia);
    data("Data crédito     : ", t.DataCredito);
    // Pushed directly instead of through valor, so a document amount of zero still shows.
    r.push_back("Valor documento  : " + Valor(t.ValorDocumento));
    valor("Despesa cobrança : ", t.ValorDespesaCobranca);
    data("Abatimento até   : ", t.DataAbatimento);
    valor("Valor abatimento : ", t.ValorAbatimento);
    if (t.ValorDesconto.scaled > 0) {
      // With a date, the amount is labelled as a value per day; without one, as a single total.
      // Interest below follows the same pattern.
      if (t.DataDesconto != 0) {
        r.push_back("Desconto até     : " + DataCurta(t.DataDesconto));
        r.push_back("Vr. desconto/dia : " + Valor(t.ValorDesconto));
      } else {
        r.push_back("Valor desconto   : " + Valor(t.ValorDesconto));
      }
    }
    if (t.ValorMoraJuros.scaled > 0) {
      if (t.DataMoraJuros != 0) {
        r.push_back("Juros a partir de: " + DataCurta(t.DataMoraJuros));
        r.push_back("Valor juros/dia  : " + Valor(t.ValorMoraJuros));
      } else {
        r.push_back("Valor mora/juros : " + Valor(t.ValorMoraJuros));
      }
    }
    valor("Outros acréscimos: ", t.ValorOutrosCreditos);
    valor("Valor IOF        : ", t.ValorIOF);
    // The credit is worked out only for titles with a credit date. A document of 100.00 with a fee
    // of 2.00, a discount of 5.00 and interest of 1.50 gives 94.50. ValorOutrasDespesas is
    // subtracted too, although it has no line of its own in the report.
    if (t.DataCredito != 0) {
      // The IOF is withheld by the bank on its own statement and does not enter the credit.
      const rtl::Currency credito{t.ValorDocumento.scaled - t.ValorDespesaCobranca.scaled - t.ValorAbatimento.scaled -
                                  t.ValorDesconto.scaled + t.ValorMoraJuros.scaled + t.ValorOutrosCreditos.scaled -
                                  t.ValorOutrasDespesas.scaled};
      // Printed whatever its sign, unlike the amounts that go through valor.
      r.push_back("Valor do crédito : " + Valor(credito));
    }
    data("Protestar em     : ", t.DataProtesto);
    data("Baixar em        : ", t.DataBaixa);
    r.push_back("CEDENTE");
    LinhasPessoa(t.Cedente, r);
    // Either part is enough to print the line, and the hyphen stays even when the digit is blank.
    if (!rtl::Trim(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente).empty())
      r.push_back(" Código cedente  : " + rtl::Trim(t.Cedente.CodigoCedente) + "-" +
                  rtl::Trim(t.Cedente.DigitoCodigoCedente));
    r.push_back("SACADO");
    LinhasPessoa(t.Sacado, r);
    // The instructions become one entry with CR LF inside, so a single element of the result can
    // span several printed lines.
    std::string instr;
    for (std::size_t k = 0; k < t.Instrucoes.size(); ++k) instr += t.Instrucoes[k] + "\r\n";
    if (!rtl::Trim(instr).empty()) {
      r.push_back("<INSTRUÇÕES>     :");
      r.push_back(instr);
    }
    r.push_back("");
    r.push_back(traco);
  }
  return r;
}

}  // namespace bkCobranca
