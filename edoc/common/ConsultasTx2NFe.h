#pragma once
// The queries the NF-e text is built from: one per group, their column aliases being the text's keys
// and the last column the row's key, never written. A query of the batch ("(:ids)" its list of
// invoices) reads its group for every invoice of a send at once: its last column is the row's
// invoice, the one before it the row's key.

namespace Edoc::sql {

extern const char* const kCabecalho;
// Of the batch: the invoice's model (its code, none without one) and company, and what its
// payments ask of it: its document type and its order category's intermediary and profile.
extern const char* const kModeloEmpresa;
// Of the batch.
extern const char* const kItem;
// Of the batch: the invoice's item counts of CST 900, 51 and single-phase CSTs.
extern const char* const kExisteCSTs;
extern const char* const kCategoriaEntradaSemEstorno;
// The referenced-document queries, in the order they are written.
extern const char* const kRefComplementoEntrada;
extern const char* const kRefExportacaoIndireta;
extern const char* const kRefDevolucao;
extern const char* const kRefEntradaDocumentos;
extern const char* const kRefSaidaDocumentos;
extern const char* const kRefECF;
extern const char* const kRefCupom;
extern const char* const kRefNotasProdutor;
extern const char* const kRefDevolucaoExportIndireta;
// Of the batch: the invoices with a row some referenced-document query starts from (a return, an
// entry note, an outgoing note's documents or its order's containers, a rural producer's note); an
// invoice without one references nothing.
extern const char* const kTemReferencias;
extern const char* const kFatura;
// Of the batch.
extern const char* const kDuplicatas;
extern const char* const kExportacao;
extern const char* const kObsCont;
// Of the batch.
extern const char* const kAutorizaXml;
extern const char* const kDI;
extern const char* const kAdicoes;
extern const char* const kCreditoPresumido;
extern const char* const kItemExportacao;
extern const char* const kExportIndireta;
extern const char* const kExportContainer;
// The document server's export rows of an item: the service item's or the order item's rows with
// the entry or remittance invoice, and the container splits of the item and of a returned invoice.
extern const char* const kExportacaoServidor;
extern const char* const kDrawback;
// Of the batch: which item parts each item of an invoice has (one count per part query) and its
// drawback.
extern const char* const kPartesDosItens;
extern const char* const kOrigemCombustivel;
extern const char* const kPagamentoCartao;
extern const char* const kPagamento;
// Of the batch.
extern const char* const kEmail;

// A referenced-document query and whether its keys join IN-list key 33.
struct TReferencia {
  const char* sql;
  bool coleta;
};
// In the order they are written.
extern const TReferencia kReferencias[9];

}  // namespace Edoc::sql
