#pragma once
// Issuing the bank slip of a receivable: its PIX charge, the PDF stored as a slip file of the receivable,
// the slip e-mail queued in the outbox, and the print of the stored file.
#include <string>
#include <vector>

#include "platform/rtl/Types.h"

namespace bkCobranca {
class TbkTitulo;
}

namespace printing {

// One stored slip file.
struct TDadosBoleto {
  double sequencialTitulo = 0;
  rtl::Currency valorBoleto;
  std::string nomeArquivo, origem, justificativa, arquivoBoleto;
};

// Stores a slip file of the receivable (origin "FINANCEIRO" → "M", "GESTAO_VENDAS" → "A", else empty;
// the justification only with those two origins).
void GravaArquivoBoleto(const TDadosBoleto& dados, const std::string& origemSistema, const std::string& justificativa);

// The slip e-mail of a receivable; nothing is queued when the recipients or the sender are blank.
struct TEmailBoleto {
  std::string destinatario, remetente, assunto, mensagem;
  double idProcesso = 1, codigoEmpresa = 0, idEntidade = 0;
  std::string clienteCnpj, clienteRazaoSocial, empresaCnpj, empresaRazaoSocial, numeroNota;
};

// What the issue did.
struct TBoletoEmitido {
  std::string arquivoPdf;     // the PDF written in the temporary folder
  bool emailNaFila = false;   // the e-mail and its attachment were queued
};

// Issues the title of the receivable: the PIX charge when asked (its transaction id is stored with the
// receivable before the request and reused next time), the PDF stored in KORDA_FIN.TITULO_RECEBER_BOLETO,
// and the e-mail with the stored PDF queued through the outbox.
TBoletoEmitido EmitirBoleto(bkCobranca::TbkTitulo& titulo, double sequencialTitulo, const TEmailBoleto& email);

// Writes the newest stored slip file of the receivable to the temporary folder and opens (Visualizar) or
// prints it; false when there is none or on any error.
bool ImprimeBoletoGerado(bool visualizar, double sequencialTitulo, std::string* arquivo = nullptr);

}  // namespace printing
