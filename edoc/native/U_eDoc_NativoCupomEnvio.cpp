// The point of sale's coupon sends through the document server, one road for the NFC-e and the
// coupon sent as NF-e: the pre-check, the batch (number, the coupon's TX2 text, the mode line),
// its store with the coupon, the post, the consult of the key and the answer applied to the
// coupon; the resend that settles a coupon the server may already hold; the service status.
#include "edoc/common/GeradorTx2Cupom.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/control/U_SAT.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/CuponsNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;
using namespace campos;
using namespace cupons;


// ---- status and the server's settings

std::string TF_eDoc_Nativo::retornarNumeracaoAutomatica(const std::string& tipo) {
  // Always the company's server: a request never goes to whatever address the client used last.
  const std::string resposta = getEdoc("/EdocAPIWeb/" + rtl::LowerCase(tipo) + "/modo?GetConfig=1");
  return GestorEdoc::ValorConfiguracao(resposta, "NumeroAutomatico");
}

Edoc::TStatusNFCe TF_eDoc_Nativo::LerStatusCupom(const std::string& retorno, std::size_t salto, bool modosNFe) {
  const GestorEdoc::TStatusGestor s = GestorEdoc::LerStatus(retorno, salto, salto);
  Edoc::TStatusNFCe r;
  r.Ambiente = s.ambiente;
  r.SitScan = s.scan;
  r.SitSefaz = s.sefaz;
  if (s.modo == "Normal") r.Modo = 0;
  else if (s.modo == "FSDA" || s.modo == "FS") r.Modo = 1;
  else if (s.modo == "DPEC") r.Modo = 2;
  else if (s.modo == "SCAN") r.Modo = 3;
  else if (modosNFe && (s.modo == "SVCAN" || s.modo == "EPEC")) r.Modo = 4;
  else if (modosNFe && s.modo == "SVCRS") r.Modo = 5;
  return r;
}

Edoc::TStatusNFCe TF_eDoc_Nativo::ValidarStatusNFCe(const std::string& retorno) { return LerStatusCupom(retorno, 3, false); }

Edoc::TStatusNFCe TF_eDoc_Nativo::ConsultarStatusNFCe(ui::TRichEdit* mmFita) {
  try {
    logCupom(mmFita, ui::clBlack, "Consultando Status do Serviço...", 0);
    const std::string resposta = getEdoc("/EdocAPIWeb/nfce/status");
    const Edoc::TStatusNFCe r = ValidarStatusNFCe(resposta);
    logCupom(mmFita, ui::clBlack, "   " + resposta, 0);
    return r;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

bool TF_eDoc_Nativo::verificarManagerAtivoNFCe() {
  try {
    return !Contem(rtl::UpperCase(getEdoc("/EdocAPIWeb/nfce/modo")), "EXCEPTION");
  } catch (const std::exception&) {
    return false;
  }
}

std::string TF_eDoc_Nativo::ambienteCupom() {
  // The environment the screen shows; else the server's own, production when it says none.
  std::string ambiente = rtl::Trim(lblAmbiente ? lblAmbiente->Caption : std::string());
  if (ambiente.empty()) ambiente = rtl::Trim(ValidarStatusNFCe(getEdoc("/EdocAPIWeb/nfce/status")).Ambiente);
  return ambiente.empty() ? "P" : ambiente.substr(0, 1);
}

// ---- the coupon's text and its store

Edoc::TOpcoesTx2Cupom TF_eDoc_Nativo::opcoesTx2Cupom() {
  db::TQuery& p = parametrosCupom();
  Edoc::TOpcoesTx2Cupom opcoes;
  opcoes.ambiente = ambienteCupom();
  opcoes.versaoXmlNFCe = Campo(p, "VERSAO_XML_NFCE");
  opcoes.versaoXml = Campo(p, "VERSAO_XML");
  opcoes.formaImpressao = Campo(p, "FORMA_IMPRESSAO");
  opcoes.impressora = Campo(p, "NFCE_IMPRESSORA");
  return opcoes;
}

void TF_eDoc_Nativo::gerarTx2Cupom(Edoc::TNFCe& cupom, ui::TRichEdit*) {
  const Edoc::TOpcoesTx2Cupom opcoes = opcoesTx2Cupom();
  conexaoPDV();
  Edoc::TGeradorTx2Cupom gerador(U_SAT::kAliasPDV, flog.get());
  gerador.gerarTx2Cupom(cupom, opcoes);
}

void TF_eDoc_Nativo::gravarTx2Cupom(double idCupom, const std::string& tx2) {
  try {
    db::TQuery q(U_SAT::kAliasPDV);
    conexaoPDV();
    // Kept as it went out (UTF-8), never narrowed to a code page.
    q.SQL.SetText("UPDATE KORDA_PDV.CUPOM SET TXT2 = :txt2 WHERE ID_CUPOM = :id_cupom");
    q.ParamByName("txt2").SetAsString(tx2);
    q.ParamByName("id_cupom").SetAsFloat(idCupom);
    q.ExecSQL();
  } catch (const std::exception&) {
    // The text is kept with the coupon for reference only: the send goes on without it.
  }
}

// ---- the send

void TF_eDoc_Nativo::enviarLoteCupom(double idCupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& forma,
                                     Edoc::TTipoEnvioNFCe tipo, TRetornoManager& retorno) {
  const bool nfce = tipo == Edoc::teNFCE;
  const std::string w = Palavra(tipo);
  if (!nfce && RichProgresso) RichProgresso->Clear();
  TRetornoManager r;
  try {
    if (retornarNumeracaoAutomatica(nfce ? "NFCE" : "NFE") == "1")
      throw rtl::Exception(std::string("Atenção! Operação não permitida!\r    O ducumento ") +
                           (nfce ? "NFC-e" : "NF-e") + " está com numeração\r      automática ativa no GestorEdoc.");
    rtl::TStringList lote;
    lote.Add("Formato=tx2");
    lote.Add("NumLote=" + rtl::FormatFloat("0", GerarNFCeNumeroLote(tipo)));
    logCupom(mmFita, ui::clBlack, "", idCupom);
    logCupom(mmFita, ui::clBlack, kTracos, idCupom);
    logCupom(mmFita, ui::clBlack, "Início do Envio da " + w + " a SEFAZ", idCupom);
    logCupom(mmFita, ui::clBlack, " ", idCupom);
    setarSituacaoCupom(idCupom, "P", "Problemas ao setar a situação da NFCe para Em Processamento!\r");
    Edoc::TNFCe cupom;
    cupom.id_NFCe = idCupom;
    cupom.TipoEnvio = tipo;
    gerarTx2Cupom(cupom, mmFita);
    for (std::size_t i = 0; i < cupom.NFCe->Count(); ++i) lote.Add((*cupom.NFCe)[i]);
    db::TQuery q(U_SAT::kAliasPDV);
    q.SQL.SetText(kSqlNFCe);
    q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
    q.Open();
    const std::string chave = Campo(q, "CHAVE_ACESSO");
    // Without its key the coupon could be neither consulted (an empty filter) nor settled later:
    // nothing goes out and it stays in typing.
    if (rtl::Trim(chave).empty()) {
      fEnvioCupomSemResposta = true;
      setarSituacaoCupom(idCupom, "D", "Problemas ao setar a situação da NFCe para Digitação\r");
      throw rtl::Exception("Atenção! O cupom " + rtl::FormatFloat("0", idCupom) +
                           " não tem chave de acesso: nada foi enviado ao Gestor eDoc.");
    }
    // A key made in offline contingency sent now in normal mode: the server keeps the key's mode.
    if (nfce && chave.size() >= 35 && chave[34] == '9' && forma.codigo != 9) lote.Add("ignorarmodo=true");
    gravarTx2Cupom(idCupom, lote.Text());
    logCupom(mmFita, ui::clBlack, "   Enviando arquivo...", idCupom);
    logCupom(mmFita, ui::clBlack, "   Aguardando retorno da SEFAZ...", idCupom);
    // The native screen's coupon NF-e view has no status code; the server screen's asks for it.
    const std::string campos = nfce || servidorEdoc() ? "nprotenvio,chave,cstat,xmotivo," : "nprotenvio,chave,xmotivo,";
    std::string resposta, consulta;
    try {
      resposta =
          postEdoc("/EdocAPIWeb/" + Caminho(tipo) + "/envia", {"arquivo=" + GestorEdoc::CodificarUrl(lote.Text())});
      consulta =
          getEdoc("/EdocAPIWeb/" + Caminho(tipo) + "/consulta?&Campos=" + campos +
                  "situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=" +
                  (nfce ? "TvizNFCe" : "TvizNFe") + "&Filtro=chave=" + chave + "&Ordem=handle%20desc");
    } catch (const std::exception&) {
      // Time-out, dropped connection, an HTTP error: the server may hold the coupon or not.
      fEnvioCupomSemResposta = true;
      throw;
    }
    logCupom(mmFita, ui::clBlack, "   Processando retorno da SEFAZ...", idCupom);
    const std::vector<std::string> camposConsulta = GestorEdoc::DividirCampos(consulta, delimitadorEdoc());
    r = lerRetornoEnvioCupom(camposConsulta.size() > 1 ? camposConsulta[1] : std::string(), consulta, forma, tipo,
                             idCupom);
    GravarXMLRetornoSefaz(r.xmlDestinatario, consulta, idCupom);
    atualizarSituacaoCupom(r, mmFita, tipo);
    if (r.situacao != "A") Edoc::validaException(nfce ? resposta : r.descricaoRetorno + resposta, delimitador);
    if (rtl::Trim(r.eMailEnviado) == "Sim")
      logCupom(mmFita, ui::clBlack, "   E-mail enviado para: " + r.destinatariosEmail, idCupom);
    const bool contingenciaAceita =
        forma.codigo != 1 && (r.situacao == "R" || r.situacao == "ENVIADA" || r.situacao == "REGISTRADA");
    if (r.situacao == "A") {
      logCupom(mmFita, ui::clGreen, "   Autorizado o uso da " + w, idCupom);
      ImprimirNFe_NFCeGestorEdoc(rtl::FormatFloat("0", idCupom), r.chaveAcesso, tipo, "I");
    } else if (contingenciaAceita) {
      logCupom(mmFita, ui::clGreen, "   " + r.descricaoRetorno, idCupom);
      ImprimirNFe_NFCeGestorEdoc(rtl::FormatFloat("0", idCupom), chave, tipo, "I");
    } else {
      logCupom(mmFita, ui::clRed, "   " + r.descricaoRetorno, idCupom);
    }
    if (!nfce) retorno = r;
  } catch (const std::exception& e) {
    logCupom(mmFita, ui::clRed, "   " + std::string(e.what()), idCupom);
    if (!nfce) retorno.descricaoRetorno = e.what();
    if (nfce) {
      exceptionStandBy = Contem(rtl::UpperCase(e.what()), "EVIZMANNFCESTANDBYEXCEPTION");
      // The server screen's record names the failure (the native one keeps what was read).
      if (servidorEdoc()) r.descricaoRetorno = e.what();
    }
  }
  logCupom(mmFita, ui::clBlack, " ", idCupom);
  logCupom(mmFita, ui::clBlack, "Término do Envio da " + w + " a SEFAZ", idCupom);
  logCupom(mmFita, ui::clBlack, kTracos, idCupom);
  if (nfce) retorno = r;
}

TRetornoManager TF_eDoc_Nativo::lerRetornoEnvioCupom(const std::string&, const std::string& consulta,
                                                     const Edoc::TFormaEmissao&, Edoc::TTipoEnvioNFCe tipo,
                                                     double idCupom) {
  const bool nfce = tipo == Edoc::teNFCE;
  std::string linha = consulta;
  if (!nfce) {
    // The coupon NF-e's view has no status code: its place stays empty in the line read.
    const char d = delimitadorEdoc();
    const std::size_t p1 = linha.find(d);
    const std::size_t p2 = p1 == std::string::npos ? p1 : linha.find(d, p1 + 1);
    if (p2 != std::string::npos) linha.insert(p2 + 1, std::string(1, d));
  }
  TRetornoManager r = lerRetornoConsultaNFCe(linha);
  r.id_documento = idCupom;
  if (r.codigoRetorno == "100" || r.codigoRetorno == "150" || (!nfce && r.situacao == "A"))
    r.descricaoRetorno = nfce ? (r.codigoRetorno == "150" ? "Autorizado o uso da NFCe, Autorização Fora Do Prazo"
                                                          : "Autorizado o uso da NFCe")
                              : "Autorizado o uso da NFe";
  return r;
}

bool TF_eDoc_Nativo::EnviarNFCe(double idCupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& forma,
                                Edoc::TTipoEnvioNFCe TipoEnvio) {
  conexaoPDV();
  auto abrir = [&] {
    auto q = std::make_unique<db::TQuery>(U_SAT::kAliasPDV);
    q->SQL.SetText(kSqlNFCe);
    q->ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
    q->Open();
    return q;
  };
  auto q = abrir();
  if (q->IsEmpty()) throw rtl::Exception("Cupom " + rtl::FormatFloat("0", idCupom) + " não encontrado.");
  if (Numero(*q, "TIPO_EMISSAO_NFCE") != forma.codigo) {
    db::TQuery u(U_SAT::kAliasPDV);
    u.SQL.SetText(
        "UPDATE KORDA_PDV.CUPOM SET TIPO_EMISSAO_NFCE = :codigo\n"
        " WHERE ID_CUPOM = :id_cupom AND NVL(ID_TRANSMITIDO, 0) = 0");
    u.ParamByName("codigo").SetAsInteger(forma.codigo);
    u.ParamByName("id_cupom").SetAsFloat(idCupom);
    u.ExecSQL();
  }
  // atualizarDataEmissaoCupom: a coupon of this month not yet authorised is issued now.
  db::TQuery data(U_SAT::kAliasPDV);
  data.SQL.SetText(
      "BEGIN\n"
      "  UPDATE KORDA_PDV.CUPOM SET DATA_EMISSAO = SYSDATE\n"
      "   WHERE ID_CUPOM = :id_cupom AND DATA_AUTORIZACAO IS NULL\n"
      "     AND TO_CHAR(DATA_EMISSAO, 'MM/YYYY') = TO_CHAR(SYSDATE, 'MM/YYYY');\n"
      "  COMMIT;\n"
      "END;");
  data.ParamByName("id_cupom").SetAsFloat(idCupom);
  data.ExecSQL();
  // validarSituacaoCupom
  bool recusado = false;
  if (Campo(*q, "SITUACAO") != "D") {
    Aviso("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha NFCe em "
          "Processamento.");
    recusado = true;
  }
  if (forma.codigo != 1 && rtl::Trim(forma.MotivoContingencia).empty()) {
    Aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
    recusado = true;
  }
  if (recusado) return false;
  TRetornoManager r;
  fEnvioCupomSemResposta = false;
  if (TipoEnvio == Edoc::TeNFE || TipoEnvio == Edoc::teNFCE) enviarLoteCupom(idCupom, mmFita, forma, TipoEnvio, r);
  // Without the server's answer nothing says the coupon was issued, in contingency neither.
  if (fEnvioCupomSemResposta || Contem(r.descricaoRetorno, "Exception")) return false;
  q = abrir();
  const std::string s = Campo(*q, "SITUACAO");
  return s == "A" || s == "G" || forma.codigo != 1;
}

void TF_eDoc_Nativo::gravarXmlCupomAutorizado(const TRetornoManager& r, double idCupom) {
  // A coupon settled as authorised keeps the server's document, as the send keeps it; an answer
  // without one leaves what is stored.
  if (!rtl::Trim(r.xmlDestinatario).empty()) GravarXMLRetornoSefaz(r.xmlDestinatario, r.retorno_completo, idCupom);
}

bool TF_eDoc_Nativo::ReenviarNFCe(double idCupom, ui::TRichEdit* mmFita, const Edoc::TFormaEmissao& forma,
                                  const std::string& UserName, Edoc::TTipoEnvioNFCe TipoEnvio, int docPendente) {
  conexaoPDV();
  db::TQuery q(U_SAT::kAliasPDV);
  q.SQL.SetText(kSqlNFCe);
  q.ParamByName("P_ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
  const std::string chave = Campo(q, "CHAVE_ACESSO");
  if (chave.empty()) return false;
  const std::string local = Campo(q, "SITUACAO");
  TRetornoManager r;
  consultarNFCePorChave(chave, TipoEnvio, r, idCupom);
  const std::string& s = r.situacao;
  if (s == "A") {
    if (local != "A") {
      logCupom(mmFita, ui::clBlack,
               "O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema.",
               idCupom);
      setarSituacaoCupomAutorizado(r);
      gravarXmlCupomAutorizado(r, idCupom);
      logCupom(mmFita, ui::clBlack, "Atualização realizada!", idCupom);
      logCupom(mmFita, ui::clBlack, r.descricaoRetorno, idCupom);
    }
    return true;
  }
  if (s == "C") {
    if (local != "C") {
      logCupom(mmFita, ui::clBlack,
               "O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema.",
               idCupom);
      setarSituacaoCupomCancelado(idCupom, r.dataCancelamento, UserName, "Cancelamento da NFCe");
      logCupom(mmFita, ui::clBlack, "Atualização realizada!", idCupom);
      logCupom(mmFita, ui::clBlack, r.descricaoRetorno, idCupom);
    }
    return false;
  }
  if (s == "RECEBIDA" || s == "ENVIADA" || s == "REGISTRADA" || s == "P") {
    const std::string resposta = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
    if (docPendente == 1) TratarRejeicaoManagerNFCe(resposta, idCupom);
    consultarNFCePorChave(chave, TipoEnvio, r, idCupom);
    atualizarSituacaoCupom(r, mmFita, TipoEnvio);
    if (r.situacao == "A") gravarXmlCupomAutorizado(r, idCupom);
    return r.situacao == "A";
  }
  if (!s.empty()) {
    consultarNFCePorChave(chave, TipoEnvio, r, idCupom);
    logCupom(mmFita, ui::clBlack, r.descricaoRetorno, idCupom);
    return !Contem(rtl::UpperCase(r.descricaoRetorno), "EXCEPTION");
  }
  // The server does not know the coupon.
  if (local == "P") setarSituacaoCupom(idCupom, "D", "Problemas ao setar a situação da NFCe para Digitação\r");
  if (Campo(q, "SITUACAO_CUPOM_IGNORADO") == "N" && local == "I") {
    setarSituacaoCupom(idCupom, "B", "Problemas ao setar a situação da NFCe para Não Transmitido\r");
    logCupom(mmFita, ui::clBlack, "Documento Não encontrado. Cupom foi ANULADA", idCupom);
    return false;
  }
  return EnviarNFCe(idCupom, mmFita, forma, TipoEnvio);
}

}  // namespace U_eDoc_Nativo
