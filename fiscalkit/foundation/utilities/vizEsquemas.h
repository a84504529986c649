#pragma once
// Loading the published schemas as they stand. A few published schemas define again a simple type
// of the basic types they include (the NFC-e EPEC and its answer); libxml2 refuses such a schema.
// For those, a working copy is written in a folder of the caller: the schema with its include
// pointing at a copy of the basic types without the types the schema defines itself, so its own
// definitions hold. The published files are never changed.
#include <string>

namespace vizEsquemas {

// The file to load for aXsd: aXsd itself when it defines no type again, else the working copy
// written under aPasta (created when missing).
std::string EsquemaCarregavel(const std::string& aXsd, const std::string& aPasta);

// The published schemas of an NF-e event type, as the authority checks its messages: the batch
// (envEvento), the event with its registration (procEventoNFe) and the batch's answer
// (retEnvEvento). A type without a package of its own (the ICMS-suspension extension requests and
// their cancellation, the authority's own events) has the generic event schemas.
struct TEsquemasEventoNFe {
  std::string Envio, Processado, Retorno;
};
TEsquemasEventoNFe EsquemasEventoNFe(const std::string& aTpEvento);

}  // namespace vizEsquemas
