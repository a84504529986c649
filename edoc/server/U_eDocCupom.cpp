// The server screen's own part of the point of sale's coupon road (the rest is the native screen's,
// shared): the consult after a send read for the emission mode (contingency registrations), the
// NF-e service status, the server's emission modes, the contingency reasons, the certificate's
// expiry as the server knows it, the authorised XML kept in a file and the CF-e sent through the
// terminal's SAT host.
#include <fstream>

#include "edoc/control/U_SAT.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/CuponsNativo.h"
#include "edoc/server/U_eDoc.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"

namespace U_eDoc {

using U_KORDA::TRetornoManager;
using namespace U_eDoc_Nativo::campos;
using namespace U_eDoc_Nativo::cupons;

namespace {

// The coupon has an item of ICMS tax situation 900 (the SAT text then carries its own group).
const char* const kSqlCST900 =
    "SELECT COUNT(*) QTDE FROM KORDA_PDV.CUPOM_ITEM WHERE ID_CUPOM = :id_cupom AND ICMS_CST = '900'";

}  // namespace

// ---- the consult after a send, by emission mode

void TF_eDoc::TratarRetornoContingenciaNFCe(const std::string&, const std::string& retorno, TRetornoManager& resultado,
                                            const std::string& descricao, Edoc::TTipoEnvioNFCe TipoEnvio,
                                            double idCupom) {
  // The marks of acceptance are looked for in this upper-cased copy, so the answer's letter case
  // does not matter; the mode's name is compared exactly as it comes, and "FS-DA" and "FSDA" are
  // two different modes here.
  const std::string u = rtl::AnsiUpperCase(retorno);
  const std::string& e = descricao;
  // Whether the answer says the mode's registration was accepted.
  bool aceita = false;
  // The first three modes need proof in the answer: for "DPEC" the texts DPEC, 124 and RECEBIDO
  // must all be there. "FSDA" and "Contingencia Offline" count as accepted by their name alone,
  // and any other mode leaves the answer as it was read.
  if (e == "FS-DA") aceita = Contem(u, "REGISTRADA") && Contem(u, "999");
  else if (e == "DPEC") aceita = Contem(u, "DPEC") && Contem(u, "124") && Contem(u, "RECEBIDO");
  else if (e == "OFFLINE") aceita = Contem(u, "REGISTRADA");
  else aceita = e == "FSDA" || e == "Contingencia Offline";
  try {
    const TRetornoManager lido = lerRetornoConsultaNFCe(retorno);
    // The result is built field by field: the id comes from the caller, and what is not copied
    // here, such as the cancellation protocol, keeps its default.
    TRetornoManager r;
    r.id_documento = idCupom;
    r.protocolo = lido.protocolo;
    r.chaveAcesso = lido.chaveAcesso;
    r.digitoChaveAcesso = lido.digitoChaveAcesso;
    r.codigoRetorno = lido.codigoRetorno;
    r.descricaoRetorno = lido.descricaoRetorno;
    r.situacao = lido.situacao;
    r.descricaoSituacao = lido.descricaoSituacao;
    r.eMailEnviado = lido.eMailEnviado;
    r.destinatariosEmail = lido.destinatariosEmail;
    r.descricaoFormaEmissao = lido.descricaoFormaEmissao;
    r.dataCancelamento = lido.dataCancelamento;
    r.dataAutorizacao = lido.dataAutorizacao;
    r.serie_documento = lido.serie_documento;
    r.numero_documento = lido.numero_documento;
    r.xmlDestinatario = lido.xmlDestinatario;
    if (aceita) {
      if (e == "FS-DA") {
        r.codigoRetorno = "999";
      } else if (e == "DPEC") {
        r.codigoRetorno = "124";
      } else if (e == "OFFLINE") {
        // An accepted offline coupon takes situation R whatever situation was read from the
        // answer.
        r.situacao = "R";
        r.descricaoSituacao = "Em Digitação";
      } else if (r.situacao != "REGISTRADA") {
        // Just "FSDA" and "Contingencia Offline" get here. An answer read with situation A, for
        // example, leaves as P, with the accepted contingency's text below as its description.
        r.situacao = "P";
        r.descricaoSituacao = "Processamento";
      }
      // The server's own description gives way to this text: mode "DPEC" with TeNFE gives "NFe
      // emitida em Contingência DPEC", and any other send type starts with NFCe.
      r.descricaoRetorno = (TipoEnvio == Edoc::TeNFE ? "NFe emitida em Contingência " : "NFCe emitida em Contingência ") + e;
      r.descricaoFormaEmissao = e;
    }
    // Assigned last, so when the reading fails the caller's object keeps what it held before the
    // call.
    resultado = r;
  } catch (const std::exception& x) {
    throw rtl::Exception(std::string("Atenção! O Gestor eDoc encontrou problemas com esta NFCe! Verifique! ") + "\r" +
                         x.what());
  }
}

// The emission mode's description picks the rules applied to the answer. The chave argument is not
// read on the way: the key in the result is the one found in the answer.
TRetornoManager TF_eDoc::lerRetornoEnvioCupom(const std::string& chave, const std::string& consulta,
                                              const Edoc::TFormaEmissao& forma, Edoc::TTipoEnvioNFCe tipo,
                                              double idCupom) {
  TRetornoManager r;
  TratarRetornoContingenciaNFCe(chave, consulta, r, forma.descricao, tipo, idCupom);
  return r;
}

// ---- the NF-e service status

Edoc::TStatusNFCe TF_eDoc::ValidarStatusNFeParametros(const std::string& retorno) {
  // The NF-e sections carry thirteen characters before their text ("[cStat: 107] ").
  return LerStatusCupom(retorno, 13, true);
}

// An answer about an expired certificate is neither validated nor parsed: the caller gets a
// default status and the answer still goes to the log. An answer refused by the validation raises
// before it is logged.
Edoc::TStatusNFCe TF_eDoc::ConsultarStatusNFe(ui::TRichEdit* mmFita) {
  try {
    logCupom(mmFita, ui::clBlack, "Consultando Status do Serviço...", 0);
    const std::string resposta = getEdoc("/EdocAPIWeb/nfe/status");
    Edoc::TStatusNFCe r;
    if (!verificarCertificadoVencido(resposta)) {
      Edoc::validaException(resposta, delimitador);
      r = ValidarStatusNFeParametros(resposta);
    }
    logCupom(mmFita, ui::clBlack, "   " + resposta, 0);
    return r;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

// Gives the raw text for ValidarStatusNFeParametros to parse. Nothing is logged, and an
// expired-certificate answer comes back unvalidated, so the caller may receive text that is not a
// status.
std::string TF_eDoc::ConsultarStatusNFeParametros() {
  const std::string resposta = getEdoc("/EdocAPIWeb/nfe/status");
  if (!verificarCertificadoVencido(resposta)) Edoc::validaException(resposta, delimitador);
  return resposta;
}

// ---- the server's emission modes

std::string TF_eDoc::ConsultaFormaEmissaoNFCE() { return getEdoc("/EdocAPIWeb/nfce/modo?GetConfig=1"); }

// The answer is handed back unvalidated, so an error text from the server reaches the caller as if
// it were the mode.
std::string TF_eDoc::ConsultaFormaEmissaoNFE() { return getEdoc("/EdocAPIWeb/nfe/modo?GetConfig=1"); }

void TF_eDoc::SetarModoManagerNFCe(const std::string& modo) {
  try {
    // The caller's code becomes the server's value: "5" is sent as FSDA and "9" as 10. Any code
    // besides 1, 5 and 9 is sent as an empty modo.
    const std::string valor = modo == "1" ? "1" : modo == "5" ? "FSDA" : modo == "9" ? "10" : "";
    // A switch the server refused is said so, never taken as made.
    Edoc::validaException(getEdoc("/EdocAPIWeb/nfce/modo?modo=" + GestorEdoc::CodificarUrl(valor)), delimitador);
  } catch (const std::exception& e) {
    // The failure ends in this dialog, so the caller cannot tell from the call whether the mode
    // changed.
    ui::MessageDlg(std::string("Problemas ao alterar Modo!\r") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

// Takes the mode by name, where the NFC-e switch takes a code; an empty name sends nothing and
// shows nothing.
void TF_eDoc::AlterarModoNFeParametros(const std::string& modo) {
  if (modo.empty()) return;
  try {
    // The hyphen is dropped for the request alone; the message to the user keeps the name as
    // given.
    const std::string valor = modo == "FS-DA" ? "FSDA" : modo;
    Edoc::validaException(getEdoc("/EdocAPIWeb/nfe/modo?Modo=" + GestorEdoc::CodificarUrl(valor)), delimitador);
    ui::MessageDlg(rtl::UpperCase(modo) != "NORMAL" ? "Modo de Emissão alterado com sucesso para Contingência " + modo + "\r"
                                                   : "Modo de Emissão alterado com sucesso para " + modo,
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Problemas ao alterar Modo!\r") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

// Reasons are appended to what the combo already holds, so loading the same combo twice repeats
// them. A field with "A; B;;" adds A and B: pieces are trimmed and blank ones skipped.
void TF_eDoc::CarregarMotivosContingenciaNFCe(ui::TComboBox& Combo) {
  db::TQuery& p = parametrosCupom();
  if (!p.Active()) p.Open();
  for (const std::string& motivo : GestorEdoc::DividirCampos(Campo(p, "EDOC_MOTIVOS_CONTINGENCIA"), ';'))
    if (!rtl::Trim(motivo).empty()) Combo.Items.Add(rtl::Trim(motivo));
  Combo.SetItemIndex(-1);
}

// ---- the certificate as the server knows it

std::string TF_eDoc::vencimentoCertificado(const std::string& tipo) {
  // With the parameters closed there is no group or CNPJ to ask with, so the result is empty and
  // no request is made; a server error raises instead.
  if (!Q_Parametros.Active()) return {};
  const std::string filtro = "&Grupo=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "EDOC_GRUPO")) +
                             "&CNPJ=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "CNPJ"));
  // The city goes along for "nfse" alone. The type is also part of the request's path, so it must
  // be in the lower case compared here.
  const std::string cidade =
      tipo == "nfse" ? "&nomecidade=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "CIDADE")) : std::string();
  const std::string resposta = getEdoc("/EdocAPIWeb/" + tipo + "/modo?GETVENCIMENTOCERTIFICADO" + cidade + filtro);
  Edoc::validaException(resposta, delimitador);
  return rtl::Trim(resposta);
}

std::string TF_eDoc::avisoCertificadoNaoLocalizado() const {
  return "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Gestor eDoc!";
}

// ---- CF-e SAT

TRetornoManager TF_eDoc::EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& forma,
                                      Edoc::TTipoEnvioNFCe TipoEnvio) {
  U_SAT::TSAT sat(id_Cupom, FtipoConexao);
  Edoc::TNFCe cfe;
  cfe.id_NFCe = id_Cupom;
  cfe.TipoEnvio = TipoEnvio;
  TRetornoManager r;
  logCupom(mmFita, ui::clBlack, "", id_Cupom);
  logCupom(mmFita, ui::clBlack, kTracos, id_Cupom);
  logCupom(mmFita, ui::clBlack, "Início do Envio da CFe ao SAT", id_Cupom);
  logCupom(mmFita, ui::clBlack, " ", id_Cupom);
  // Set before the try: if the coupon cannot be marked as in processing, the exception leaves the
  // method and nothing is sent to the SAT.
  setarSituacaoCupom(id_Cupom, "P", "Problemas ao setar a situação da NFCe para Em Processamento!\r");
  // From here to the catch a failure does not raise; it comes back in descricaoRetorno, so callers
  // must check the result and not rely on an exception.
  try {
    db::TQuery q(U_SAT::kAliasPDV);
    conexaoPDV();
    q.SQL.SetText(kSqlCST900);
    q.ParamByName("id_cupom").SetAsFloat(id_Cupom);
    q.Open();
    // A flag and not the count: three items with 900 still give 1.
    const int cst900 = Numero(q, "QTDE") > 0 ? 1 : 0;
    logCupom(mmFita, ui::clBlack, "   Enviando arquivo...", id_Cupom);
    db::TQuery& p = parametrosCupom();
    // A closed parameter query is passed as null and is not opened here.
    r = sat.enviarCFESat(cst900, cfe, p.Active() ? &p : nullptr, mmFita);
    logCupom(mmFita, ui::clBlack, "   Aguardando retorno do SAT...", id_Cupom);
    logCupom(mmFita, ui::clBlack, "   Processando retorno do SAT...", id_Cupom);
    const std::string& s = r.situacao;
    // Situation A is green. With emission code 1 everything else is red; with other codes R and C
    // are green too, so an R is red under code 1 and green under code 9.
    if (s == "A") logCupom(mmFita, ui::clGreen, "   Autorizado o uso da CFe", id_Cupom);
    else if (forma.codigo == 1 || (s != "R" && s != "C")) logCupom(mmFita, ui::clRed, "   " + r.descricaoRetorno, id_Cupom);
    else logCupom(mmFita, ui::clGreen, "   " + r.descricaoRetorno, id_Cupom);
  } catch (const std::exception& e) {
    // Stored before the logging, so the reason reaches the caller even when the log fails as well.
    r.descricaoRetorno = e.what();
    try {
      logCupom(mmFita, ui::clRed, "   " + std::string(e.what()), id_Cupom);
    } catch (const std::exception&) {
      // The failure is in the answer already; a log that cannot be kept adds nothing.
    }
  }
  // These closing lines are written after success and failure alike, but outside the try: a log
  // failure here does raise.
  logCupom(mmFita, ui::clBlack, " ", id_Cupom);
  logCupom(mmFita, ui::clBlack, "Término do Envio da CFe ao SAT", id_Cupom);
  logCupom(mmFita, ui::clBlack, kTracos, id_Cupom);
  return r;
}

}  // namespace U_eDoc
