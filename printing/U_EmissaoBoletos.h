#pragma once
// Issuing the slips of receivables as the slip-issuing screen does: one title per receivable from its
// account and customer, the PIX charge where the account asks for it, the our-number range check, the
// PDF stored as a slip file of the receivable and e-mailed to the customer through the outbox.
#include <memory>
#include <string>
#include <vector>

#include "printing/U_eDocImpressaoBoleto.h"

namespace printing {

// How this installation reaches its PIX provider (settings, never database rows).
struct TConexaoPix {
  std::string ClientID, ClientSecret;
  std::string ArqCertificado, ArqChavePrivada, ArqCA;  // PEM files of the client certificate and trusted CAs
  std::string UrlApi, UrlToken;
  int TimeOut = 30000;
  int TempoExpiracao = 86400;
};

// What was done for one receivable.
struct TBoletoRecebivel {
  double sequencialTitulo = 0;
  std::string banco;                 // three-digit code
  std::string nossoNumero;           // as printed
  std::string avisoFaixa;            // the range warning of its account ("" when none)
  TBoletoEmitido emitido;            // the PDF and whether the e-mail was queued
  std::string erro;                  // why it was not issued ("" when it was)
};

// The slip title of a receivable: beneficiary (the receivable's company and account), payer (its
// customer), amounts, dates and the account's collection data; the PIX charge is asked for when the
// account generates PIX and `pix` is given. A receivable without our-number takes the next number of its
// account (or bank) and keeps it. When `email` is given it receives the slip e-mail the issue queues: the
// customer's financial addresses, the financial process's sender and its first text.
std::unique_ptr<bkCobranca::TbkTitulo> TituloDoRecebivel(double sequencialTitulo, const TConexaoPix* pix,
                                                         TEmailBoleto* email = nullptr);

// Issues the slips of the receivables in order; a failure of one is reported in its entry and the next
// ones are still issued. The range warning of each account is read before its number is taken, and shown
// in its modal window when `mostraAvisoFaixa` (the screen's way); it never stops the issue.
std::vector<TBoletoRecebivel> EmitirBoletosDosTitulos(const std::vector<double>& sequenciais, const TConexaoPix* pix,
                                                      bool mostraAvisoFaixa = false);

// The our-number range check of the receivable's collection account (VerificaFaixaNossoNumero), run before
// its slip: the window opens when the range is used up or nearly so. It only informs; a receivable
// without a collection account, or a failed query, shows nothing.
void VerificaFaixaDoRecebivel(double sequencialTitulo);

// The file name of the last slip stored for the receivable; empty when none.
std::string carregarBoleto(double sequencialTitulo);

}  // namespace printing
