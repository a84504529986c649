// The "Resolve" road of the native manager: the button and its dispatch by tab, the NF-e left in
// processing settled by their batch's receipt or by each key's query, every answer applied to the
// invoice row.
#include <vector>

#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;
using namespace campos;

namespace {

bool Contem(const std::string& s, const char* parte) { return s.find(parte) != std::string::npos; }

}  // namespace

// The work is handed over as a callback, so resolverFacade runs only if executarBotaoDocumento
// calls it; the two texts are the warnings for its refusals.
void TF_eDoc_Nativo::btnResolveClick() {
  executarBotaoDocumento("Atenção! Operação não permitida. Resolver documento NFC-e deve ser feito pelo PDV!",
                         "Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle.",
                         [this] { fResolve.resolverFacade(); });
}

// ---- resolve

void TF_eDoc_Nativo::resolverNFeFacade(db::TQuery& rows) { fResolve.resolverNFeFacade(rows); }

// The tests run in order and the first match wins, with NF-e as the fallback. Only the chosen
// branch asks for its selection. MDF-e, CT-e and NFS-e go back to the form, while NF-e stays in
// this class.
void TResolveNativo::resolverFacade() {
  if (t_.abaMostrada(t_.TabSheetMDFe)) t_.resolverMDFeFacade(*t_.selecionarMDFe());
  else if (t_.contextoCTe()) t_.resolverCTeFacade(*t_.selecionarCTe());
  else if (t_.abaMostrada(t_.TabSheetNFSe)) t_.resolverNFSeFacade(*t_.selecionarNFSe());
  else resolverNFeFacade(*t_.selecionarNFe());
}

void TResolveNativo::resolverNFeFacade(db::TQuery& rows) {
  t_.RichProgresso->Clear();
  Edoc::TFormaEmissao forma;
  t_.retornarFormaEmissao(forma);
  // Codes 1 and 3 go on. Any other code ends here, before a document is queried or a billing step
  // is run.
  if (forma.codigo != 1 && forma.codigo != 3) {
    ui::MessageDlg("Atenção! Somente é possível utilizar o Resolve no modo Normal!", ui::TMsgDlgType::mtWarning,
                   ui::mbOK);
    return;
  }
  // The ids are copied before the rows are walked and refreshed, because the last loop of this
  // method works from this list and not from the row set.
  const std::vector<double> ids = Ids(rows);
  // The receipt is tried first because one query can settle a whole batch. When it returns true,
  // the key-by-key loop is skipped, but the refresh and the billing steps below still run.
  const bool porRecibo = t_.resolverPorRecibo(rows);
  if (!porRecibo) {
    // A refused selection leaves the method altogether, so neither the refresh nor the billing
    // steps run.
    if (!t_.verificaSelecaoEnvio("R")) return;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const int id = static_cast<int>(Numero(rows, "ID_NOTA_FISCAL"));
      const std::string chave = Campo(rows, "CHAVE_ACESSO");
      try {
        // Without an access key there is nothing to query, so the invoice is put back in typing
        // and can be sent again.
        if (!chave.empty()) {
          t_.exibirLog("Consultando NFe ...", ui::clBlack);
          TRetornoManager resposta, saida;
          t_.consultarNFe(chave, id, resposta);
          resolverNFe(id, chave, saida, resposta);
          // The XML is filled in only when the row had none, and only when the recipient's file
          // yields some bytes, so a stored XML is not replaced and an empty one is not written.
          if (Campo(rows, "ARQUIVO_NFE").empty())
            if (const std::string xml = LerBytes(t_.arquivoXmlDestinatario(chave)); !xml.empty()) Edoc::setarXmlNFe(id, xml);
        } else {
          t_.exibirLog("Resolvendo NFe...", ui::clBlack);
          t_.setarSituacaoNFeDigitacao(id);
          t_.exibirLog("NFe Resolvida!!", ui::clBlack);
        }
      } catch (const std::exception& e) {
        // Caught inside the loop, so one failing invoice is logged in red and the next ones are
        // still resolved.
        t_.exibirLog(e.what(), ui::clRed);
      }
      t_.exibirLog("", ui::clBlack);
    }
  }
  // Refreshed before the billing steps, which all receive these rows after the resolve has changed
  // the invoices.
  t_.atualizarSelecao(rows);
  t_.Passos().enviarFaturamentoSupplierPay(t_, rows);
  t_.Passos().solicitarBoletosSupplierPay(t_, rows);
  // The server screen leaves the slips of a resolve to the slip run.
  if (!t_.servidorEdoc()) t_.Passos().gerarBoletosFaturamento(t_, rows);
  t_.Passos().capturarVendasCartao(t_, rows);
  for (double id : ids) t_.Passos().cancelarFaturamentoSupplierPay(t_, id);
}

bool TF_eDoc_Nativo::resolverPorRecibo(db::TQuery& rows) { return fResolve.resolverPorRecibo(rows); }

// Returns true once the user has accepted the batch, even if an error then stops it halfway. A
// missing receipt, a batch of one, another status, a "No" or an earlier error returns false, and
// the caller goes key by key.
bool TResolveNativo::resolverPorRecibo(db::TQuery& rows) {
  bool porRecibo = false;
  rows.First();
  // Only the first selected row is looked at: its receipt stands for the whole run, and it must
  // still be in processing.
  if (!rows.IsEmpty() && !Campo(rows, "NUMERO_RECIBO").empty() && Campo(rows, "SITUACAO") == "P") {
    try {
      db::TQuery lote("Data_Base");
      // Reads every invoice of the receipt, selected or not. The window count repeats the batch
      // size on each row: three invoices under one receipt give QTDE_NFE = 3 on all three.
      lote.SQL.SetText(
          "SELECT NUMERO_RECIBO, CHAVE_ACESSO, ID_NOTA_FISCAL, SITUACAO, ARQUIVO_NFE, NUMERO_DOCUMENTO, PROTOCOLO,\n"
          "       COUNT(*) OVER () QTDE_NFE\n"
          "  FROM KORDA_NFE.NOTA_FISCAL WHERE NUMERO_RECIBO = :numero_recibo");
      lote.ParamByName("numero_recibo").SetAsString(Campo(rows, "NUMERO_RECIBO"));
      lote.Open();
      const int qtde = lote.IsEmpty() ? 0 : static_cast<int>(Numero(lote, "QTDE_NFE"));
      // A receipt with a single invoice gains nothing here and is left to the query by key.
      if (qtde > 1) {
        U_KORDA::TRetornoRecibo recibo;
        U_RetornoEdoc::lerRetornoConsultaRecibo(t_.fvizNFe->ConsultarRecibo(Campo(rows, "NUMERO_RECIBO")), qtde, recibo);
        // The question is asked only after the status matches, since the right side of && is not
        // evaluated otherwise.
        if (recibo.cStat == "104" &&
            ui::MessageDlg("Deseja resolver todos os documentos em \"Processamento\" deste mesmo Lote/Recibo?",
                           ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes) {
          porRecibo = true;
          for (const TRetornoManager& entrada : recibo.protNFe) {
            // The order matters: Locate places lote on the invoice of this answer, and SITUACAO
            // and the reads below belong to that row. Answers with no key, with a key not in the
            // batch, or for an invoice no longer in "P" are passed over.
            if (entrada.chaveAcesso.empty() || !lote.Locate("CHAVE_ACESSO", rtl::Variant(entrada.chaveAcesso)) ||
                Campo(lote, "SITUACAO") != "P")
              continue;
            TRetornoManager r, saida;
            const int id = static_cast<int>(Numero(lote, "ID_NOTA_FISCAL"));
            if (!Campo(lote, "PROTOCOLO").empty()) {
              // Authorised before (its protocol kept), it waits on a later event: a cancellation whose
              // answer was lost. The receipt still says authorised; only its key's query tells.
              t_.consultarNFe(entrada.chaveAcesso, id, r);
              resolverNFe(id, entrada.chaveAcesso, saida, r);
              continue;
            }
            // The receipt's entry goes through the same conversion that lerRetornoConsulta applies
            // to a key's answer, so resolverNFe gets one form from both roads.
            t_.converterRetornoNFe(entrada, r, id);
            resolverNFe(id, entrada.chaveAcesso, saida, r);
            if (Campo(lote, "ARQUIVO_NFE").empty())
              if (const std::string xml = LerBytes(t_.arquivoXmlDestinatario(entrada.chaveAcesso)); !xml.empty()) Edoc::setarXmlNFe(id, xml);
          }
        }
      }
    } catch (const std::exception& e) {
      t_.exibirLog(e.what(), ui::clRed);
    }
  }
  return porRecibo;
}

// Without the NF-e component it throws rather than returning an empty answer; both resolve roads
// catch this and write it to the progress log.
void TF_eDoc_Nativo::consultarNFe(const std::string& chave, double id, TRetornoManager& retorno) {
  if (!fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
  lerRetornoConsulta(fvizNFe->ConsultarNF(chave), chave, "chNFe", id, retorno);
}

void TF_eDoc_Nativo::lerRetornoConsulta(const std::string& resposta, const std::string& chave, const char* tagChave,
                                        double id, TRetornoManager& retorno) {
  // Two readings are tried: the structured reader, then the bare tags of the text. tagChave names
  // the key's tag, so the method is not tied to NF-e.
  TRetornoManager a;
  try {
    U_RetornoEdoc::lerRetornoConsultaDocumento(resposta, a);
    // This throw lands in the catch just below, so an answer read without a status code also gets
    // the second reading.
    if (a.situacao.empty()) throw rtl::Exception("A consulta do documento não trouxe o código de retorno.");
  } catch (const std::exception&) {
    // An answer the reader cannot take is still the tax authority's word when it carries its codes.
    if (!Contem(resposta, "cStat")) throw;
    // Starts again from an empty record, so nothing the failed reading had already filled is mixed
    // with the values taken from the tags.
    a = TRetornoManager{};
    a.situacao = U_RetornoEdoc::extrairValorTag(resposta, "<cStat", "</cStat");
    a.protocolo = U_RetornoEdoc::extrairValorTag(resposta, "<nProt", "</nProt");
    a.chaveAcesso =
        U_RetornoEdoc::extrairValorTag(resposta, std::string("<") + tagChave, std::string("</") + tagChave);
    a.descricaoSituacao = U_RetornoEdoc::extrairValorTag(resposta, "<xMotivo", "</xMotivo");
    a.XML = Linhas(resposta);
  }
  // An answer may leave the key out; the key that was asked for then identifies the document.
  if (a.chaveAcesso.empty()) a.chaveAcesso = chave;
  converterRetornoNFe(a, retorno, id);
}

// Errors are logged and not passed on, so the caller continues as after a success. retorno is
// filled only when every step went through; otherwise it keeps what the caller had in it.
void TResolveNativo::resolverNFe(int id, const std::string& chave, TRetornoManager& retorno,
                                 const TRetornoManager& resposta) {
  try {
    const TRetornoManager r = t_.resolverNoTransporte(id, chave, resposta);
    t_.exibirLog("Processando retorno...", ui::clBlack);
    // An EPEC invoice sent again has told its own outcome.
    if (!t_.atualizarSituacaoNFe(r, true)) t_.registrarRetornoLog(r, "NFe");
    retorno = r;
  } catch (const std::exception& e) {
    t_.exibirLog(e.what(), ui::clRed);
  }
}

// The answer is returned unchanged in every case; the states tested here only decide whether the
// two progress lines are written.
TRetornoManager TF_eDoc_Nativo::resolverNoTransporte(int, const std::string&, const TRetornoManager& resposta) {
  const std::string& s = resposta.situacao;
  if (s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "RECEBIDA") {
    exibirLog("Setando parâmetros ...", ui::clBlack);
    exibirLog("Resolvendo NFe...", ui::clBlack);
  }
  return resposta;
}

}  // namespace U_eDoc_Nativo
