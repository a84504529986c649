#pragma once
// The queries the NF-e text is built from: one per group, their column aliases being the text's keys
// and the last column the row's key, never written.

namespace Edoc::sql {

extern const char* const kCabecalho;
extern const char* const kItem;
extern const char* const kExisteCST900;
extern const char* const kExisteCST51;
extern const char* const kExisteCSTMonofasica;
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
extern const char* const kFatura;
extern const char* const kDuplicatas;
extern const char* const kExportacao;
extern const char* const kObsCont;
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
// Which item parts each item of an invoice has (one count per part query) and its drawback.
extern const char* const kPartesDosItens;
extern const char* const kOrigemCombustivel;
extern const char* const kPagamentoCartao;
extern const char* const kPagamento;
extern const char* const kEmail;

// A referenced-document query and whether its keys join IN-list key 33.
struct TReferencia {
  const char* sql;
  bool coleta;
};
// In the order they are written.
extern const TReferencia kReferencias[9];

}  // namespace Edoc::sql
