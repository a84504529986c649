#pragma once
// Recipient files of NF-e / NFC-e cancellations (older request and event), voiding of a number
// range and recipient manifestation: the request joined with the tax authority's answer, after
// checking that both belong together and that the answer shows an accepted operation.
#include <string>
#include <vector>

namespace vizXmlCancelamentoDestinatario {

// Which operation a builder joins.
enum class TTipoOperacao { CancelamentoAntigo, CancelamentoEvento, CancelamentoNFCe, Inutilizacao, Manifestacao };

// One builder per operation; set the id, the template and both logs, then call Gerar.
class TvizXmlOperacaoDestinatario {
 public:
  explicit TvizXmlOperacaoDestinatario(TTipoOperacao aTipo, std::string aPathLog = "")
      : fTipo(aTipo), PathLog(std::move(aPathLog)) {}
  // The id the request's Id must contain (with or without "ID"): key, event id or range id.
  std::string Id;
  std::string Template;
  // The manifestation's event code; set before the request log.
  std::string TipoEvento;
  // The error-log folder of the exceptions.
  std::string PathLog;
  // Stores the request log text; raises when it does not hold this operation's request.
  void SetLogPedido(const std::string& aValue);
  // Stores the answer log text; raises when it does not hold this operation's answer.
  void SetLogRetorno(const std::string& aValue);
  const std::string& LogPedido() const { return fLogPed; }
  const std::string& LogRetorno() const { return fLogRet; }
  // The template filled with the request and the answer; raises when a check fails.
  std::string Gerar();

 private:
  [[noreturn]] void Falha(const std::string& aMsg) const;
  TTipoOperacao fTipo;
  std::string fLogPed, fLogRet;
};

// Removes the XML declarations and every CR LF pair from a log text.
std::string LimparLog(std::string aTexto);

}  // namespace vizXmlCancelamentoDestinatario
