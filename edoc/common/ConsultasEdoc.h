#pragma once
// The managers' look-ups of a document's company and the business checks they make before
// opening a cattle purchase order or sending the invoices of a load manifest.
#include <cstddef>
#include <string>
#include <vector>

namespace db {
class TQuery;
}

namespace Edoc {

class TLogProgresso;

// Documents bound per statement that names a list of them: far below the database's limit of
// parameters (a batch of the screens is one statement).
constexpr std::size_t kDocumentosPorComando = 500;
// Gives the query the text `sql` where "(:ids)" stands for a list of parameters, one per id of
// ids[inicio, fim), and binds those ids. Only parameter names go into the text. Raises when the
// text names no such list.
void textoComDocumentos(db::TQuery& q, const std::string& sql, const std::vector<double>& ids, std::size_t inicio,
                        std::size_t fim);

// The company of an invoice (0 when the invoice does not exist).
double empresaDaNota(double idNota);
// The order category's "documents without fiscal value" setting of the invoice's outgoing note
// (0 when none).
short geraDocSemValidadeFiscal(double idNota);
// True when the company's cattle-purchase parameters ask for the ICMS payment guide and the order
// has at least one guide number.
bool existeGuiaRecolhimento(double idOrdemCompra, double empresa);
// True when a slaughter batch of the order's settlements is listed in the SIGSIF slaughter
// apuration of its slaughter date, and that apuration is closed (closing date set) and not in
// state "A".
bool verificaApuracaoSigSifFechada(double idOrdemCompra);
// True when an active order of the load manifest whose category requires the acquirer's invoice
// key has an acquirer-invoice row without key, or has one while the manifest's shipment is not
// closed. A failure of the check is logged in red and raised again: the send must not go on as
// though nothing were pending.
bool romaneioPendenteAdquirente(int romaneio, TLogProgresso& log);

}  // namespace Edoc
