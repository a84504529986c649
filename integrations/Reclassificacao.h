#pragma once
// The reclassification message of the webhook API: which quantities and weights of a document pass
// from an origin product to a destination product, posted to the API "QuenmarWebhooks".
#include <memory>
#include <string>

#include "integrations/Webhooks_API_Conn.h"

class TReclassificacao {
 public:
  TReclassificacao();
  ~TReclassificacao();
  TReclassificacao(const TReclassificacao&) = delete;
  TReclassificacao& operator=(const TReclassificacao&) = delete;

  // Posts the reclassification of kind ATipoReclassificacao of document AId_Reclassificacao ("OP"
  // and "EP" a production table, "NF" an incoming invoice, "FAT" a load manifest; any other kind is
  // refused) always with POST, the message's "operacao" and
  // the log word following AOperacao. Returns "OK" (also when the resource is not configured or the
  // document has no header) or the failure's text; an id that is not a number is a failure. A
  // connection or registry failure is raised.
  std::string Post_Reclassificacao(const std::string& AId_Reclassificacao, const std::string& AOperacao,
                                   const std::string& ATipoReclassificacao, const std::string& AJsonRetorno);

 private:
  std::unique_ptr<TConexao> FConexao;
};
