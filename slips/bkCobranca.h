#pragma once
// The bank-slip model: a title (TbkTitulo) with its parties, accounts and PIX data, and the owning title list.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Types.h"
#include "slips/UCondicoesPix.h"
#include "slips/bkCobCodBar.h"
#include "slips/bkTexto.h"

namespace bkCobranca {

enum TTipoInscricao { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento { adSim, adNao };
enum TImprimeComprovanteEntrega { aSim, aNao };
enum TImprimeFichaRegistro { tSim, tNao };
enum TEmissaoBoleto { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };
enum TEspecieDocumento {
  edAluguel,
  edApoliceSeguro,
  edCheque,
  edContrato,
  edContribuicaoConfederativa,
  edCosseguros,
  edDividaAtivaEstado,
  edDividaAtivaMunicipio,
  edDividaAtivaUniao,
  edDuplicataMercantil,
  edDuplicataMercantialIndicacao,
  edDuplicataRural,
  edDuplicataServico,
  edDuplicataServicoIndicacao,
  edFatura,
  edLetraCambio,
  edMensalidadeEscolar,
  edNotaCreditoComercial,
  edNotaCreditoExportacao,
  edNotaCreditoIndustrial,
  edNotaCreditoRural,
  edNotaDebito,
  edNotaPromissoria,
  edNotaPromissoriaRural,
  edNotaSeguro,
  edOutros,
  edParcelaConsorcio,
  edRecibo,
  edTriplicataMercantil,
  edTriplicataServico,
  edWarrant
};
// Members 0 to 13 are remittance requests, 14 to 70 return reports.
enum TTipoOcorrencia {
  toRemessaRegistrar,
  toRemessaBaixar,
  toRemessaDebitarEmConta,
  toRemessaConcederAbatimento,
  toRemessaCancelarAbatimento,
  toRemessaConcederDesconto,
  toRemessaCancelarDesconto,
  toRemessaAlterarVencimento,
  toRemessaProtestar,
  toRemessaCancelarInstrucaoProtesto,
  toRemessaDispensarJuros,
  toRemessaAlterarNomeEnderecoSacado,
  toRemessaAlterarNumeroControle,
  toRemessaOutrasOcorrencias,
  toRetornoRegistroConfirmado,
  toRetornoRegistroRecusado,
  toRetornoComandoRecusado,
  toRetornoLiquidado,
  toRetornoLiquidadoEmCartorio,
  toRetornoLiquidadoParcialmente,
  toRetornoLiquidadoSaldoRestante,
  toRetornoLiquidadoSemRegistro,
  toRetornoLiquidadoPorConta,
  toRetornoBaixaSolicitada,
  toRetornoBaixado,
  toRetornoBaixadoPorDevolucao,
  toRetornoBaixadoFrancoPagamento,
  toRetornoBaixaPorProtesto,
  toRetornoRecebimentoInstrucaoBaixar,
  toRetornoBaixaOuLiquidacaoEstornada,
  toRetornoTituloEmSer,
  toRetornoRecebimentoInstrucaoConcederAbatimento,
  toRetornoAbatimentoConcedido,
  toRetornoRecebimentoInstrucaoCancelarAbatimento,
  toRetornoAbatimentoCancelado,
  toRetornoRecebimentoInstrucaoConcederDesconto,
  toRetornoDescontoConcedido,
  toRetornoRecebimentoInstrucaoCancelarDesconto,
  toRetornoDescontoCancelado,
  toRetornoRecebimentoInstrucaoAlterarDados,
  toRetornoDadosAlterados,
  toRetornoRecebimentoInstrucaoAlterarVencimento,
  toRetornoVencimentoAlterado,
  toRetornoAlteracaoDadosNovaEntrada,
  toRetornoAlteracaoDadosBaixa,
  toRetornoRecebimentoInstrucaoProtestar,
  toRetornoProtestado,
  toRetornoRecebimentoInstrucaoSustarProtesto,
  toRetornoProtestoSustado,
  toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente,
  toRetornoDebitoEmConta,
  toRetornoRecebimentoInstrucaoAlterarNomeSacado,
  toRetornoNomeSacadoAlterado,
  toRetornoRecebimentoInstrucaoAlterarEnderecoSacado,
  toRetornoEnderecoSacadoAlterado,
  toRetornoEncaminhadoACartorio,
  toRetornoRetiradoDeCartorio,
  toRetornoRecebimentoInstrucaoDispensarJuros,
  toRetornoJurosDispensados,
  toRetornoManutencaoTituloVencido,
  toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
  toRetornoTipoCobrancaAlterado,
  toRetornoDespesasProtesto,
  toRetornoDespesasSustacaoProtesto,
  toRetornoDebitoCustasAntecipadas,
  toRetornoCustasCartorioDistribuidor,
  toRetornoCustasEdital,
  toRetornoProtestoOuSustacaoEstornado,
  toRetornoDebitoTarifas,
  toRetornoAcertoDepositaria,
  toRetornoOutrasOcorrencias
};

// Postal address of a party.
class TbkEndereco {
 public:
  // Street, house number, complement, district, city and e-mail.
  TbkTexto Rua, Numero, Complemento, Bairro, Cidade, EMail;
  // State (UF), at most 2 characters.
  const std::string& Estado() const { return estado_; }
  // Stores the state cut to its first 2 characters.
  void SetEstado(std::string_view v);
  // Postal code, at most 8 characters.
  const std::string& CEP() const { return cep_; }
  // Stores the postal code cut to its first 8 characters.
  void SetCEP(std::string_view v);
  // Copies all eight properties.
  void Assign(const TbkEndereco& o);

 private:
  TbkTexto estado_, cep_;
};

// The bank of an account.
class TbkBanco {
 public:
  // Three-digit bank code, or empty.
  const std::string& Codigo() const { return codigo_; }
  // Stores the code right-aligned to 3 digits; "000" (or nothing) leaves it empty.
  void SetCodigo(std::string_view v);
  // Check digit of the bank code (modulus 11, weights 2-9); empty without a code.
  std::string Digito() const;
  // The bank's name from its rule class; raises when the bank has no rules.
  std::string Nome() const;
  // Copies the code through the normalising write.
  void Assign(const TbkBanco& o) { SetCodigo(o.codigo_); }

 private:
  TbkTexto codigo_;
};

// A bank account, with the correspondent bank that may serve it.
class TbkContaBancaria {
 public:
  // Bank of the account.
  TbkBanco Banco;
  // Branch, its digit, account and its digit.
  TbkTexto CodigoAgencia, DigitoAgencia, NumeroConta, DigitoConta;
  // Service post of the branch.
  TbkTexto PostoAgencia;
  // Correspondent bank that issues the account's slips, and the branch/account there.
  TbkTexto BancoCorrespondente, CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente;
  TbkTexto NumeroContaCorrespondente, DigitoContaCorrespondente;
  // CIP code, holder, account type, the slip's bank-use box and the collection contract.
  TbkTexto CIP, NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
  // 1: the our-number is shown with its check digit.
  int ImprimirDigitoBoleto = 0;
  // 1: bank 237 formats the our-number by its standard rule.
  int NossoNumeroRegraPadrao = 0;
  // Chooses the wording of the instructions heading on the slip forms ("S" or other).
  TbkTexto BoletoResponsabilidade;
  // Copies bank, branch, account, holder, type, bank-use and contract; keeps correspondent, CIP and switches.
  void Assign(const TbkContaBancaria& o);
};

// A party of the slip: payer, guarantor, and the base of the beneficiary.
class TbkPessoa {
 public:
  // Kind of tax registration (CPF, CNPJ, other).
  TTipoInscricao TipoInscricao = tiPessoaFisica;
  // Tax number and name.
  TbkTexto NumeroCPFCGC, Nome;
  // The whole address as one text, and the legal name.
  TbkTexto EnderecoCedente, RazaoSocial;
  // Postal address.
  TbkEndereco Endereco;
  // Bank account.
  TbkContaBancaria ContaBancaria;
  // Copies the party with its address and account.
  void Assign(const TbkPessoa& o);
};

// The beneficiary, with the codes its bank assigned.
class TbkCedente : public TbkPessoa {
 public:
  // Agreement, company identification and code at the bank, beneficiary code and its digit.
  TbkTexto CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco;
  TbkTexto CodigoCedente, DigitoCodigoCedente;
  // "1": the payer's receipt of the standard form shows the digitable line.
  TbkTexto LinhaDigitavelRecibPagador;
  // The beneficiary code has 7 positions (bank 104).
  bool Cedente7posicoes = false;
  // Santander's IOS digit of the bar code: empty or "0" for most beneficiaries, the IOF rate (7, 8, 9) of insurers.
  TbkTexto IOS;
  // Copies the party part and the agreement/beneficiary codes; keeps company identification and code.
  void Assign(const TbkCedente& o);
};

// PIX settings of one slip (filled by the issuing screen), with the terms of the charge.
struct TEmissaoQrCode : TCondicoesPix {
  int Gerar = 0;
  std::string ChavePIX, RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
  int Ambiente = 0;
  int TimeOut = 0;
  double CodigoBanco = 0;
  std::string ClientID, ClientSecret, ArqChavePrivada, ArqCertificado, CompradorDocumento, CompradorNome;
  std::string TXID, idLocation;
  // The provider's charge API and token addresses, and a PEM file of CAs to trust instead of the system's.
  std::string UrlApi, UrlToken, ArqCA;
  // Called with a charge's transaction id before the charge is requested, so the caller keeps it with the
  // receivable: after a lost answer the next issue finds that charge instead of creating a second one.
  std::function<void(const std::string& txid)> GuardaTxid;
};

// Result of a PIX charge.
struct TQrCodePIX {
  std::string idLocation, QrCode, IdTX;
};

// One bank slip.
class TbkTitulo {
 public:
  TbkTitulo() = default;
  virtual ~TbkTitulo() = default;
  TbkTitulo(const TbkTitulo&) = delete;
  TbkTitulo& operator=(const TbkTitulo&) = delete;

  // What the title asks of the bank (remittance) or what the bank reports (return).
  TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
  // The bank's own occurrence code as read from a return file, and its rejection reason.
  TbkTexto OcorrenciaOriginal, MotivoRejeicaoComando;
  // Place-of-payment text.
  TbkTexto LocalPagamento = TbkTexto::Fixo(LocalPagamentoPadrao());
  // Beneficiary.
  TbkCedente Cedente;
  // Payer.
  TbkPessoa Sacado;
  // Beneficiary's reference, our-number (without digit), document number, portfolio.
  std::string SeuNumero, NossoNumero;
  TbkTexto NumeroDocumento, Carteira;
  // Acceptance, receipt parts and species of the document.
  TAceiteDocumento AceiteDocumento = adNao;
  TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
  TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
  TEspecieDocumento EspecieDocumento = edRecibo;
  // Dates (0: none); the due date drives the factor of the bar code.
  rtl::TDateTime DataProcessamento = 0, DataDocumento = 0, DataVencimento = 0, DataOcorrencia = 0, DataCredito = 0,
                 DataAbatimento = 0, DataDesconto = 0, DataMoraJuros = 0, DataProtesto = 0, DataBaixa = 0;
  // Amounts; the face value drives the value field of the bar code.
  rtl::Currency ValorDocumento, ValorDespesaCobranca, ValorAbatimento, ValorDesconto, ValorMoraJuros, ValorIOF,
      ValorOutrasDespesas, ValorOutrosCreditos;
  // Instruction lines.
  std::vector<std::string> Instrucoes;
  // Who issues the slip.
  TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
  // Discount or rebate shown on the slip; amount charged (return).
  rtl::Currency DescontoAbatimento, ValorCobrado;
  // Instalment.
  TbkTexto Parcela;
  // Collection modality of the contract (bank 756: "01" simple, "02" discounted...); empty: taken from the portfolio.
  TbkTexto Modalidade;
  // Identifier type, carried for the caller.
  int TipoIdentificadorBoleto = 4;
  // 1: registered collection; 0: unregistered.
  int CobrancaRegistrada = 1;
  // Due date in Julian form (bank 399); ASBACE key written by the bar code of bank 021.
  TbkTexto DataJuliana, ChaveASBACE;
  // Whether the forms generate their standard observation texts.
  int GeraObsevacaoPadraoVariaveis = 0;
  // Printing type (bank 336).
  int TipoImpressaoBoleto = 0;

  // The guarantor (drawer); created on first use, so titles read in bulk from a file stay small.
  TbkPessoa& SacadoAvalista();
  // The guarantor, or an empty party when none was set.
  const TbkPessoa& SacadoAvalista() const;
  // PIX settings of the slip (all zero until set).
  TEmissaoQrCode& EmissaoQrCode();
  // PIX settings, or all-zero settings when none were set.
  const TEmissaoQrCode& EmissaoQrCode() const;
  // Result of the last PIX charge.
  TQrCodePIX& QRCodePix();
  // Result of the last PIX charge, or an empty one.
  const TQrCodePIX& QRCodePix() const;

  // The place-of-payment text every new title starts with.
  static const std::string& LocalPagamentoPadrao();
  // Copies the title's data (not DataJuliana, ChaveASBACE, TipoImpressaoBoleto nor the PIX objects).
  void Assign(const TbkTitulo& o);
  // The bank code whose rules serve this title: the account bank as 3 digits, 229 served as 237.
  std::string CodigoBancoEfetivo() const;
  // Our-number check digit as the bank's rules compute it.
  std::string CalcularDigitoNossoNumero() const;
  // Same as CalcularDigitoNossoNumero.
  std::string DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
  // A new bar code of the title (44 digits); also sets ChaveASBACE (bank 021) or clears it.
  TbkCobCodBar CodigoBarra();
  // Sum of three decimal texts (decimal comma) as general-format text.
  std::string ModuloHsbc(std::string_view valor1, std::string_view valor2, std::string_view valor3) const;
  // "Nosso número: %s / Seu número: %s": how messages name this title.
  std::string Identificacao() const;

 private:
  std::unique_ptr<TbkPessoa> sacadoAvalista_;
  std::unique_ptr<TEmissaoQrCode> emissaoQrCode_;
  std::unique_ptr<TQrCodePIX> qrCodePix_;
};

// An owning list of titles.
class TbkTituloList {
 public:
  // Stores a copy of the title (made by Assign) and returns its index.
  int Add(const TbkTitulo& titulo);
  // Takes ownership of a title and appends it; returns its index.
  int Append(std::unique_ptr<TbkTitulo> titulo);
  // Stores the title itself at the index (the list owns it).
  void Insert(int indice, std::unique_ptr<TbkTitulo> titulo);
  // Replaces (and destroys) the title at the index with the given one.
  void SetItem(int indice, std::unique_ptr<TbkTitulo> titulo);
  // The title at the index; raises EListError when out of range.
  TbkTitulo& GetItem(int indice) const;
  TbkTitulo& operator[](int indice) const { return GetItem(indice); }
  // Index of that very object, or -1.
  int IndexOf(const TbkTitulo* titulo) const;
  // Removes and destroys the title; its former index or -1.
  int Remove(const TbkTitulo* titulo);
  // First index from `inicio` whose title is of class T (exactly, or T or a descendant); -1 when none.
  template <class T>
  int FindInstanceOf(bool exato, int inicio = 0) const {
    for (int i = inicio < 0 ? 0 : inicio; i < Count(); ++i) {
      const TbkTitulo* t = itens_[static_cast<std::size_t>(i)].get();
      if (exato ? typeid(*t) == typeid(T) : dynamic_cast<const T*>(t) != nullptr) return i;
    }
    return -1;
  }
  // Number of titles.
  int Count() const { return static_cast<int>(itens_.size()); }
  // Destroys every title.
  void Clear() { itens_.clear(); }
  // Reserves room for n titles.
  void Reserve(int n) { itens_.reserve(static_cast<std::size_t>(n)); }

 private:
  std::vector<std::unique_ptr<TbkTitulo>> itens_;
};

}  // namespace bkCobranca
