#pragma once
// The NF-e (model 55) TX2 text built from the ERP database: header groups, referenced documents,
// billing, export and observation fields, the parties allowed to download the XML, the items with
// their import, export and fuel parts, the payment groups and the e-mail lines. Both manager screens
// call it once per invoice they send (the native screen's send inside a batch, TLoteTx2NFe); it needs
// no screen.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edoc/common/EdocTypes.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

namespace Edoc {

class TLogProgresso;
struct TLinhaGrupoTx2;

// What the builder reads from the NF-e component's settings.
class IConfiguracaoTx2NFe {
 public:
  virtual ~IConfiguracaoTx2NFe() = default;
  // The technical responsible's security code (CSRT); empty when none is configured. A secret:
  // it is only hashed with the access key, never written or logged.
  virtual std::string CSRT() const = 0;
};

// How the screen that calls the builder is set up.
struct TOpcoesTx2NFe {
  // The environment label's first letter ("P" production, "H" homologation); empty means "P".
  std::string ambiente;
  // The user's e-document printer written as IMPRESSORA; empty writes no line.
  std::string impressora;
  // The document-server screen: referenced keys are not collected (IN-list key 33) and the
  // presumed-credit group is written without looking at the company's flag; an item's export rows
  // come from its service item or order item and the containers (the native screen reads the rows
  // billing split and stored with the invoice, and the containers).
  bool modoServidor = false;
};

class TLoteTx2NFe;

// A parameter of the invoice's company read by one query, its parameter :1 the company
// (`porEmpresa`) or the invoice (`porNota`).
struct TValorEmpresaTx2 {
  const char* porEmpresa;
  const char* porNota;
};

class TGeradorTx2NFe {
 public:
  // `alias` names the database connection the queries run on ("Data_Base" in the screens).
  TGeradorTx2NFe(std::string alias, const IConfiguracaoTx2NFe& configuracao, TLogProgresso& log,
                 TOpcoesTx2NFe opcoes = {});

  // Builds the text of documento.id_nota into a new documento.NFe, fills documento.chave_acesso
  // and stores the text with the invoice (a failed store is logged in red, the text stays).
  // Raises rtl::Exception when a rule refuses the invoice; nothing is stored then.
  void gerarTx2NFe(TNFe& documento);
  // Appends the item groups of the invoice.
  void escreverItensNFe(rtl::TStringList& linhas, double idNota);
  // Appends one AUTXML part per party allowed to download the invoice's XML.
  void adicionarAutorizadosXmlTx2(rtl::TStringList& linhas, double idNota);
  // Appends the item's export parts (detExport with its indirect export and drawback number).
  void adicionarExportacaoTx2(rtl::TStringList& linhas, double idItem);
  // Appends one LA18 part per fuel-origin row of the item.
  void adicionarOrigemCombustivelTx2(rtl::TStringList& linhas, double idItem);
  // Appends the payment (YA) and intermediary (YB) groups of the invoice.
  void incluirPagamentosNFe(rtl::TStringList& linhas, double idNota);
  // Entry documents (tipo 0) only: refuses an invoice whose entry category undoes stock without a
  // cancellation movement type.
  void validarCategoriaNotaEntrada(int tipo, double idNota);
  // Runs the database's carrier rule for the invoice; an error becomes "Problemas na Validação".
  void validarRegraTransportadora(double idNota);

 private:
  struct DadosNota;
  struct Grupos;
  // The invoice's group rows: taken from the batch being built when the invoice is one of it
  // (each invoice's rows are taken once), else read for that invoice alone.
  Grupos grupos(double idNota);
  void escreverItens(rtl::TStringList& linhas, const Grupos& grupos);
  // `podeTer` false: the batch found no row a reference starts from, and no query is run.
  void escreverReferencias(rtl::TStringList& linhas, double idNota, bool podeTer = true);
  void escreverCobranca(rtl::TStringList& linhas, double idNota, const Grupos& grupos);
  void escreverPrimeiraLinha(rtl::TStringList& linhas, const char* consulta, double idNota);
  // What the payment groups read of the invoice besides its payment rows: given by the batch, or
  // read for the invoice alone when `doLote` is null.
  struct DadosPagamento;
  void incluirPagamentos(rtl::TStringList& linhas, double idNota, const DadosPagamento* doLote);
  // The batch's payment rows of the invoice, read for the batch's invoices of its model and company
  // by one statement per intermediary flag.
  const std::vector<TLinhaGrupoTx2>& pagamentosDoLote(const DadosNota& dados, const std::string& flag);

  // The invoice's model and company, asked for by the items and by the payments: while
  // gerarTx2NFe builds an invoice they are looked up once for it, otherwise on every call.
  struct DadosNota {
    double id = 0;
    std::string modelo;
    double empresa = 0;
  };
  DadosNota dadosNota(double idNota);
  // A value that depends only on the invoice's company and `chave`: while the invoice is one of the
  // active batch's, `ler` reads it once for the whole batch; otherwise `sozinha` reads it, as a
  // build of one invoice always has.
  rtl::Variant daEmpresa(double idNota, const std::string& chave, const std::function<rtl::Variant(double empresa)>& ler,
                         const std::function<rtl::Variant()>& sozinha);
  rtl::Variant valorDaEmpresa(double idNota, const TValorEmpresaTx2& valor);
  // The same for a value read by the invoice's company in either case.
  rtl::Variant daEmpresa(double idNota, const std::string& chave, const std::function<rtl::Variant(double empresa)>& ler);
  // The date a technical note takes effect for the invoice's model and company.
  rtl::TDateTime vigencia(double idNota, const char* nota, const char* versao);
  friend class TLoteTx2NFe;

  std::string alias_;
  const IConfiguracaoTx2NFe& configuracao_;
  TLogProgresso& log_;
  TOpcoesTx2NFe opcoes_;
  std::optional<DadosNota> notaEmConstrucao_;
};

// The invoices of one send, whose texts are built one after the other: while it lives (on the
// thread that made it), the first build of one of its invoices reads each group of the text (the
// headers, by one query per distinct setting of their other parameters; items and their parts,
// duplicates, the parties allowed the XML, the mail addresses, the CST counts, which invoices may
// reference other documents, the card payments; the payment rows by one query per model, company
// and intermediary flag, at the first build that asks for that flag) by one query for all of them,
// and every build of one of them takes its
// own rows from there. Whatever a send writes to its invoices before their texts (the emission
// form, the key, the state) is written for all of them before the first build. Each
// invoice's rows serve one build: a second build of the same invoice reads its rows again, as a
// build outside a batch does. The text of every invoice is the same as built alone.
class TLoteTx2NFe {
 public:
  explicit TLoteTx2NFe(std::vector<double> ids);
  ~TLoteTx2NFe();
  TLoteTx2NFe(const TLoteTx2NFe&) = delete;
  TLoteTx2NFe& operator=(const TLoteTx2NFe&) = delete;

 private:
  friend class TGeradorTx2NFe;
  struct Dados;
  std::vector<double> ids_;
  std::unique_ptr<Dados> dados_;
  TLoteTx2NFe* anterior_;
};

// The same as one call: builds, fills and stores the text of documento.id_nota.
void gerarTx2NFe(const std::string& alias, TNFe& documento, const IConfiguracaoTx2NFe& configuracao,
                 TLogProgresso& log, const TOpcoesTx2NFe& opcoes = {});

// The mail lines a TX2 ends with, per document family: how the addresses are joined, the subject
// (followed by the document's number), the text and whether the PDF goes attached.
struct TMensagemEmailTx2 {
  char separador;
  std::string assunto;
  std::string texto;
  bool anexaPdf;
};
extern const TMensagemEmailTx2 kMensagemEmailNFe;
extern const TMensagemEmailTx2 kMensagemEmailNFSe;
// Appends the mail lines of the invoice: its recipient's billing addresses as the addressees and
// its carrier's as the blind copy (the carrier is the addressee when the recipient has none).
void adicionarEmailTx2(const std::string& alias, rtl::TStringList& linhas, double idNota,
                       const TMensagemEmailTx2& mensagem);

}  // namespace Edoc
