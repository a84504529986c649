#pragma once
// The slip generation that the e-document managers ask of the slip-issuing screen after billing: the
// slips of the open receivables of the notes listed under IN-list key 9, stored, e-mailed and shown.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/U_EmissaoBoletos.h"
#include "printing/U_eDocImpressaoBoleto.h"

namespace printing {

// What the managers ask for; 0 to 2 generate (and send when asked), opVisualizar also opens the first slip.
enum TOperacaoBoleto { opGerar = 0, opGerarEnviar = 1, opReenviar = 2, opVisualizar = 3 };

class TGeracaoBoleto {
 public:
  // Builds the title and the e-mail of a receivable (the issuing screen fills them from its queries).
  using TMontaTitulo = std::function<std::unique_ptr<bkCobranca::TbkTitulo>(double sequencialTitulo, TEmailBoleto& email)>;
  // Without a builder each receivable's title and e-mail are read as the slip-issuing screen reads them
  // (TituloDoRecebivel).
  TGeracaoBoleto() = default;
  explicit TGeracaoBoleto(TMontaTitulo monta) : monta_(std::move(monta)) {}

  double CodigoEmpresa = 0;
  // True: receivables that already have a stored slip are not generated nor sent again.
  bool EnviaBoletoApenasSeNaoExistir = false;
  // The notes are entry-return invoices (their receivables are read the same way).
  bool NotaDevolucao = false;
  // The PIX provider of the installation, for accounts that charge by PIX when no builder was given;
  // without it those slips carry no PIX charge.
  std::optional<TConexaoPix> Pix;

  // Generates the slips of the open receivables of the notes of key 9 and sends (enviar) or shows
  // (mostrar, or opVisualizar) them; true when every one was generated and, when asked, queued for sending.
  // Before each slip the our-number range of its account is checked (VerificaFaixaDoRecebivel).
  bool GerenciarGeracaoBoleto(int operacao, bool enviar, bool mostrar);
  // The name of the last slip file stored for the receivable; empty when none.
  std::string carregarBoleto(double sequencialTitulo) const;
  // The receivables the last run handled, in order.
  const std::vector<double>& Titulos() const { return titulos_; }

 private:
  std::vector<double> TitulosEmAberto() const;
  TMontaTitulo monta_;
  std::vector<double> titulos_;
};

}  // namespace printing
