#pragma once
// U_RetornoEdoc: reads every answer of the tax authority's web services (and of the document server,
// which hands back the same answers) into the shared return records, maps status codes to the
// document state letters and formats the answer and event timestamps.
#include <string>

#include "frame/U_KORDA.h"
#include "platform/rtl/Types.h"

namespace U_RetornoEdoc {

// Each reader parses the answer (a malformed one raises xml::EXmlError and leaves the record as it
// was), starts from an empty record and replaces aRetorno with it; the record's XML list holds the
// whole answer. An answer without a document element leaves the record as it was.

// Service status: situacao (cStat) and descricaoRetorno (xMotivo).
void lerRetornoStatusServico(const std::string& aXml, U_KORDA::TRetornoManager& aRetorno);
// Batch submission: the root's status and reason, the receipt number and, for synchronous CT-e and
// MDF-e answers, the protocol.
void lerRetornoEnvioLote(const std::string& aXml, U_KORDA::TRetornoManager& aRetorno);
// Correction-letter event answer (NF-e or CT-e).
void lerRetornoEventoCCe(const std::string& aXml, U_KORDA::TRetornoManager& aRetorno);
// Document query: status, key, authorisation, cancellation and closing protocols and dates.
void lerRetornoConsultaDocumento(const std::string& aXml, U_KORDA::TRetornoManager& aRetorno);
// Receipt query: one protNFe entry per document of the batch (aQtdeDocumentos entries at least;
// protocols beyond that number are appended, never dropped).
void lerRetornoConsultaRecibo(const std::string& aXml, int aQtdeDocumentos, U_KORDA::TRetornoRecibo& aRetorno);
// Cancellation event answer (NF-e, CT-e or MDF-e).
void lerRetornoEventoCancelamento(const std::string& aXml, U_KORDA::TRetornoManager& aRetorno);
// Number-range voiding answer: codigoRetorno ("102": granted), reason, protocol and date.
void lerRetornoInutilizacao(const std::string& aXml, U_KORDA::TRetornoManager& aRetorno);
// Event list; raises rtl::Exception "656 - Consumo Indevido" when the root's cStat is 656.
void lerRetornoEventos(const std::string& aXml, U_KORDA::TRetEventos& aRetorno);

// The document state letter of a status code ("A", "C", "P", "G", "E", "X"; "D" for any other).
std::string retornarSituacaoPorCodigo(int aCodigo);
// The state of an event: "A" for 135, "P" otherwise.
std::string retornarSituacaoEvento(int aCodigo);
// The name of an event type ("110110" Carta de Correção ...; "" for others); a non-numeric type
// raises rtl::EConvertError.
std::string retornarDescricaoEvento(const std::string& aTipoEvento);

// An answer timestamp ("2019-03-07T14:05:09-03:00") as "07/03/2019 14:05:09"; "" for "".
std::string formatarDataHoraRetorno(const std::string& aDataHora);
// A moment as "yyyy-mm-ddThh:nn:ss" followed by the zone suffix when given.
std::string formatarDataHoraEvento(const std::string& aFuso, rtl::TDateTime aDataHora);
// The text between an opening-tag prefix ("<cStat", whose ">" is skipped) and a closing-tag prefix
// ("</cStat"); "" when either is absent.
std::string extrairValorTag(const std::string& aTexto, const std::string& aTagAbre, const std::string& aTagFecha);

}  // namespace U_RetornoEdoc
