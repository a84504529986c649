#pragma once
// The state changes of an NF-e row (KORDA_NFE.NOTA_FISCAL) that both e-document managers make when
// they send, resolve, print and cancel: each is one block on the "Data_Base" connection with its
// values bound, committed by itself; a failure is raised as rtl::Exception whose text starts with
// the step's own line and a carriage return, followed by the database's message.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/StringList.h"

namespace db {
class TQuery;
}

namespace Edoc {

// Runs one state-change block on "Data_Base" with the values `parametros` binds; a failure is
// raised as rtl::Exception with the prefix (the step's line and its separator) before the
// database's message. The other documents' setters (CT-e, MDF-e) are made of it too.
void executarBlocoSituacao(const std::string& sql, const std::string& prefixo,
                           const std::function<void(db::TQuery&)>& parametros);

// "P", with the database user (trimmed) as the transmitting user.
void setarSituacaoNFeProcessamento(double id);
// "A" with the authorisation date (text "dd/mm/yyyy hh:nn:ss") and protocol; nothing unless the
// given letter is "A".
void setarSituacaoNFeAutorizada(const std::string& protocolo, const std::string& dataAutorizacao,
                                const std::string& situacao, double id);
// An invoice authorised by one protocol of a receipt.
struct TAutorizacaoNFe {
  double id = 0;
  std::string protocolo, dataAutorizacao;
};
// The same "A" for several invoices, committed together (one block for up to 500 of them; a block
// that fails leaves nothing of it written).
void setarSituacaoNFeAutorizada(const std::vector<TAutorizacaoNFe>& autorizacoes);
// Denied, through the invoice package.
void setarSituacaoNFeDenegada(double id);
// "D" (typing).
void setarSituacaoNFeDigitacao(double id);
// "A" after the printed document of a company that does not issue electronically.
void setarSituacaoNFeImpressa(double id);
// The batch's receipt number, inside the replication mode.
void setarReciboNFe(double id, const std::string& recibo);
// The same receipt in every invoice of the batch, by one statement.
void setarReciboNFe(const std::vector<double>& ids, const std::string& recibo);
// The document's XML (the lines' text); nothing when the list is empty.
void setarXmlNFe(double id, const rtl::TStringList& xml);
// The document's XML as the given bytes; nothing when empty.
void setarXmlNFe(double id, const std::string& xml);
// The XML of several documents (id and bytes; an empty one is left out), committed together: one
// block of updates for up to 500 of them.
void setarXmlNFe(const std::vector<std::pair<double, std::string>>& xmls);
// The emission form and the contingency justification, through the invoice package (which keeps
// the access key's emission and check digits in step).
void setarFormaEmissaoNFe(double id, int forma, const std::string& justificativa);
// The same and "P" (processing) with the user who sends, committed together.
void setarFormaEmissaoProcessamentoNFe(double id, int forma, const std::string& justificativa);
// "C" with the cancellation protocol, date (text "dd/mm/yyyy hh:nn:ss") and event XML, inside the
// replication mode.
void gravarCancelamentoNFe(double id, const std::string& protocoloCancelamento, const std::string& dataCancelamento,
                           const std::string& xmlCancelamento);
// The description of a state letter (at most 100 characters).
std::string retornarDescricaoSituacao(const std::string& situacao);

// The SQL texts of the setters, for the schema tests.
const char* const* SqlSituacaoNFe();

}  // namespace Edoc
