#pragma once
// Recipient files of NF-e / NFC-e cancellations (older request and event), voiding of a number
// range and recipient manifestation: the request joined with the tax authority's answer, after
// checking that both belong together and that the answer shows an accepted operation.
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"

namespace vizXmlCancelamentoDestinatario {

// Which operation a builder joins.
enum class TTipoOperacao { CancelamentoAntigo, CancelamentoEvento, CancelamentoNFCe, Inutilizacao, Manifestacao };

// One builder per operation; set the id, the template and both logs, then call Gerar.
class TvizXmlOperacaoDestinatario {
 public:
  explicit TvizXmlOperacaoDestinatario(TTipoOperacao aTipo, std::string aPathLog = "")
      : PathLog(std::move(aPathLog)), fTipo(aTipo) {}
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

// The NF-e cancellation recipient file from the request and answer logs (each a full path, a file
// of the log folder or the XML itself): through the event builder when the request holds an
// evento ("110111" + key + "01"), else through the older builder with the key. Manual versions
// from vm50a on take the built-in template, older ones "<templates>/<UF>/cancxml_dest.xml" or
// "eventoxml_dest.xml". Written to aSalvarComo (its folder created) when that is set.
// aDiretorioDestinatario is not used. Raises EvizNFeNotaCanceladaDestinatario.
std::string MontarXmlCancelamentoDestinatario(const std::string& aChave, const std::string& aLogPedido,
                                              const std::string& aLogRetorno, const std::string& aDiretorioLog,
                                              const std::string& aDiretorioTemplates, const std::string& aUF,
                                              const std::string& aDiretorioDestinatario, const std::string& aSalvarComo,
                                              vizNFeUtils::TVersaoManual aVersaoManual, const std::string& aPathLog);
// The NF-e voiding recipient file of the range id, as above with the template "inutxml_dest.xml".
std::string MontarXmlInutilizacaoDestinatario(const std::string& aIdInut, const std::string& aLogPedido,
                                              const std::string& aLogRetorno, const std::string& aDiretorioLog,
                                              const std::string& aDiretorioTemplates, const std::string& aUF,
                                              const std::string& aDiretorioDestinatario, const std::string& aSalvarComo,
                                              vizNFeUtils::TVersaoManual aVersaoManual, const std::string& aPathLog);

namespace nfce {
// The NFC-e cancellation recipient file: empty (nothing written) when the request holds no evento;
// else the NFC-e builder with "110111" or, for a substitution, "110112" + key + "01" and the
// template "cancxmlevento_dest.xml" (built-in from vm50b on).
std::string MontarXmlCancelamentoDestinatario(const std::string& aChave, const std::string& aLogPedido,
                                              const std::string& aLogRetorno, const std::string& aDiretorioLog,
                                              const std::string& aDiretorioTemplates, const std::string& aUF,
                                              const std::string& aDiretorioDestinatario, const std::string& aSalvarComo,
                                              vizNFCeUtils::TVersaoManual aVersaoManual,
                                              const std::string& aDiretorioLogErro);
}  // namespace nfce

}  // namespace vizXmlCancelamentoDestinatario
