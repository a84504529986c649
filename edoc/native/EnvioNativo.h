#pragma once
// The NF-e send road of the native manager (U_eDoc_NativoEnvio.cpp): the dispatch of "Envia" by
// tab, the component's send of a built batch with its receipt waits and the outcome of each of its
// invoices, the EPEC events of a batch in EPEC mode (registered, recovered after a lost answer, the
// invoice sent again in normal transmission) and the stored XML of EPEC documents sent again. It
// reaches the screen's lists, hooks and state setters.
#include <string>
#include <vector>

#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/StringList.h"

namespace U_eDoc_Nativo {

class TF_eDoc_Nativo;

class TEnvioNativo {
 public:
  explicit TEnvioNativo(TF_eDoc_Nativo& tela) : t_(tela) {}

  // The send of the shown tab's selection (MDF-e, CT-e, NFS-e or NF-e).
  void enviarFacade();
  // The component's send of a batch, its receipt and the outcome of each of its invoices.
  void transmitirNFeComponente(db::TQuery& rows, const rtl::TStringList& lote, int qtd,
                               U_KORDA::TRetornoManager& retorno);
  // Applies the answers of a batch's receipt to its selected rows (a key of no selected row is
  // skipped), as aplicarRetornoLote does each, in their order; the last applied is kept in
  // `retorno`. Invoices authorised one after another, whose authorisation asks nothing more than
  // their state, date and protocol, are stored by one committed block before the next answer that
  // asks more (an EPEC invoice's, a refusal's) and at the end.
  void aplicarRecibo(db::TQuery& rows, const std::vector<U_KORDA::TRetornoManager>& protocolos,
                     U_KORDA::TRetornoManager& retorno);
  // EPEC mode: the signed batch's EPEC events sent to the national environment in place of the
  // batch. A registered event keeps its invoice in processing under emission form 4 (the NF-e is
  // sent in normal mode later) with the event kept in the invoice's event list; a refused one puts
  // its invoice back to typing and the normal emission.
  void registrarEPEC(db::TQuery& rows, const std::string& assinado, U_KORDA::TRetornoManager& retorno);
  // The registered EPEC (136) in the invoice's event list: its answer's date, protocol, state and
  // reason, and its event file (procEventoNFe).
  void gravarEventoEPEC(int id, const std::string& dhRegEvento, const std::string& protocolo,
                        const std::string& situacao, const std::string& motivo, const std::string& xml);
  // An EPEC the national environment registered but whose answer was lost (573 at the next send,
  // or an EPEC invoice settled): unless the invoice already lists it, the registered event the
  // key's query gives is stored as a 136 answer is.
  void recuperarEventoEPEC(int id, const std::string& chave);
  // An EPEC invoice the authority does not know yet, sent once more on its own in normal
  // transmission through the component (only from the normal mode, not from inside its own send).
  // True when it was sent (or tried): its outcome is in the log.
  bool reenviarEPEC(const U_KORDA::TRetornoManager& r);
  // Inside that send: an EPEC invoice whose normal send does not go through (it cannot be built or
  // signed, or the authority refuses it) waits in processing under emission form 4 with its key
  // and its stored document, its EPEC standing at the authority under that key (typing under the
  // normal emission would give it a new key and leave the EPEC without its NF-e); the user reads
  // why in red. False outside that send: the invoice goes the way of any other.
  bool manterEPECEmProcessamento(const U_KORDA::TRetornoManager& r, const std::string& motivo);
  // Sends the stored XML of the rows as one batch (EPEC documents sent again).
  void enviar_nfeEpec_completo(db::TQuery& rows);
  // Invoices of a batch that never reached the tax authority back to typing and to the normal
  // emission.
  void voltarDigitacao(const std::vector<double>& ids);

 private:
  TF_eDoc_Nativo& t_;
  bool fReenviandoEPEC = false;
};

}  // namespace U_eDoc_Nativo
