// The cancellation and voiding of the server-mode manager: the native screen's runs (selection checks,
// confirmation, the ERP's record in one transaction with the request, the state setters) with the
// document server as the transport. An invoice or CT-e whose answer was lost, came late or was a
// 5xx is asked for by key before anything is decided, so a cancellation the server made is stored
// and one it did not make leaves the document authorised: a retried cancellation is never sent
// twice, and one that happened is never lost.
#include "edoc/control/U_eDocCancelamento.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/events/U_Inutilizacao_CTe.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/server/U_eDoc.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ModalForm.h"

namespace U_eDoc {

using U_KORDA::TRetornoManager;
using namespace U_eDoc_Nativo::campos;

namespace {

// The XML of a "<![CDATA[...]]>" reply, up to and including the first of the closing tags.
std::string XmlDaResposta(const std::string& resposta, std::initializer_list<const char*> fechamentos) {
  if (resposta.size() <= 9) return {};
  const std::string texto = resposta.substr(9);
  for (const char* f : fechamentos) {
    const std::size_t p = texto.find(f);
    if (p != std::string::npos) return texto.substr(0, p + std::string(f).size());
  }
  return {};
}

// The cancellation XML the server keeps for a document (family "nfe", "cte", "mdfe"; its field and
// view), empty when the server has none or cannot be asked.
std::string XmlCancelamentoServidor(TF_eDoc& tela, const std::string& familia, const std::string& campo,
                                    const std::string& visao, const std::string& chave,
                                    std::initializer_list<const char*> fechamentos) {
  try {
    const std::string r = tela.getEdoc("/EdocAPIWeb/" + familia + "/consulta?limite=1&Campos=" + campo +
                                       "&Visao=" + visao + "&Filtro=chave=" + chave);
    Edoc::validaException(r, tela.delimitador);
    return XmlDaResposta(r, fechamentos);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::string TF_eDoc::RestanteResposta(const std::string& resposta, char d, int n) {
  std::size_t p = 0;
  for (int i = 0; i < n; ++i) {
    p = resposta.find(d, p);
    if (p == std::string::npos) return {};
    ++p;
  }
  return resposta.substr(p);
}

// ---- the dialog

CancelamentoEdoc::TF_CancelamentoEdoc* TF_eDoc::criarDialogoCancelamento() {
  return ui::Create<U_eDocCancelamento::TF_eDocCancelamento>(this);
}

bool TF_eDoc::confirmarCancelamento() {
  Edoc::IGerenteEventos* anterior = Edoc::F_eDoc();
  Edoc::F_eDoc() = &Gerente();
  try {
    const bool confirmado = TF_eDoc_Nativo::confirmarCancelamento();
    Edoc::F_eDoc() = anterior;
    return confirmado;
  } catch (...) {
    Edoc::F_eDoc() = anterior;
    throw;
  }
}

std::vector<std::string> TF_eDoc::formularioCancelamento(const std::string& primeiraLinha, const std::string& cnpj) {
  return {primeiraLinha, "CNPJ=" + GestorEdoc::CodificarUrl(cnpj),
          "Grupo=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "EDOC_GRUPO"))};
}

// ---- NF-e

TRetornoManager TF_eDoc::validaRetornoCancelamento(const std::string& retorno, double id_nota,
                                                   const std::string& chave_acesso) {
  vCancelamento.ultimaMensagem = RestanteResposta(retorno, delimitadorEdoc(), 2);
  TRetornoManager r;
  consultarNFe(chave_acesso, id_nota, r);
  return r;
}

std::string TF_eDoc::buscarXmlCancelamentoDestinatario(const std::string& chave_acesso) {
  // The server keeps the cancellation as the old process document or as the 4.00 event.
  return XmlCancelamentoServidor(*this, "nfe", "xmlcancdestinatario", "TvizNFe", chave_acesso,
                                 {"</procCancNFe>", "</procEventoNFe>"});
}

TF_eDoc::TCancelamentoTransporte TF_eDoc::cancelarNFSeNoTransporte(double id) {
  TCancelamentoTransporte c;
  // The server brings the NFS-e's cancelled state with the next resolve.
  c.gravar = false;
  const std::string idTexto = rtl::FloatToStr(id);
  try {
    const std::string resposta = postEdoc(
        "/EdocAPIWeb/nfse/cancela",
        {"NomeCidade=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "CIDADE")),
         "SerieRPS=" + GestorEdoc::CodificarUrl(Campo(Q_cancelamento, "SERIE")),
         "NumRPS=" + GestorEdoc::CodificarUrl(Campo(Q_cancelamento, "NUMERO_DOCUMENTO")), "IDIntegracao=" + idTexto,
         "CNPJ=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "CNPJ")),
         "Grupo=" + GestorEdoc::CodificarUrl(Campo(Q_Parametros, "EDOC_GRUPO"))});
    Edoc::validaException(resposta, delimitador);
    vCancelamento.ultimaMensagem = RestanteResposta(resposta, delimitadorEdoc(), 2);
  } catch (const std::exception& e) {
    // No usable answer: the server's word on the NFS-e decides (a failing query raises).
    std::string linha;
    consultarNFSePorIdIntegracao(idTexto, linha);
    Edoc::validaException(linha, delimitador);
    if (!nfseEncontrada(linha)) throw;
    lerRetornoNFSe(linha, c.documento);
    if (c.documento.situacao != "C") {
      if (c.documento.situacao != "A") throw;
      c.mensagem = e.what();
      return c;
    }
  }
  c.documento.id_documento = id;
  c.documento.situacao = "C";
  c.documento.protocoloCancelamento.clear();
  c.documento.dataCancelamento = rtl::FormatDateTime("dd/mm/yyyy", U_KORDA::DataHoraServidor());
  c.mensagem = "Cancelamento de NFSe feito com sucesso!";
  return c;
}

TF_eDoc::TCancelamentoTransporte TF_eDoc::cancelarNFeNoTransporte(double id, const std::string& chave) {
  if (abaMostrada(TabSheetNFSe)) return cancelarNFSeNoTransporte(id);
  TCancelamentoTransporte c;
  try {
    const std::string resposta = postEdoc(
        "/EdocAPIWeb/nfe/cancela",
        formularioCancelamento("ChaveNota=" + GestorEdoc::CodificarUrl(chave) +
                                   "&Justificativa=" + GestorEdoc::CodificarUrl(vCancelamento.justificativa),
                               Campo(Q_Parametros, "CNPJ")));
    Edoc::validaException(resposta, delimitador);
    c.documento = validaRetornoCancelamento(resposta, id, chave);
    c.mensagem = vCancelamento.ultimaMensagem;
  } catch (const std::exception& e) {
    // No usable answer: the server's word on the invoice decides (a failing query raises).
    consultarNFe(chave, id, c.documento);
    if (c.documento.situacao != "C" && c.documento.situacao != "A") throw;
    c.mensagem = c.documento.situacao == "C" ? c.documento.descricaoRetorno : e.what();
  }
  if (c.documento.situacao == "C") c.xml = buscarXmlCancelamentoDestinatario(chave);
  return c;
}

// ---- CT-e

void TF_eDoc::consultarCTeCancelamento(const std::string& chave, double id, TRetornoManager& retorno) {
  retorno = GestorEdoc::LerLinhaDocumento(linhaCTe(chave), delimitadorEdoc(), id, GestorEdoc::TListaLinha::CTe);
}

std::string TF_eDoc::consultarXmlCancelamentoCTe(const std::string& chave_acesso) {
  return XmlCancelamentoServidor(*this, "cte", "xmlctecancelamento", "TvizCTe", chave_acesso, {"</procEventoCTe>"});
}

std::string TF_eDoc::consultarXmlCancelamentoMDFe(const std::string& chave) {
  return XmlCancelamentoServidor(*this, "mdfe", "xmlcancdestinatario", "TvizMDFe", chave,
                                 {"</procCancMDFe>", "</procEventoMDFe>"});
}

TRetornoManager TF_eDoc::cancelarCTeNoTransporte(double id, db::TQuery& c) {
  const std::string chave = Campo(c, "CHAVE_ACESSO");
  TRetornoManager r;
  try {
    const std::string resposta = postEdoc(
        "/EdocAPIWeb/cte/cancela",
        formularioCancelamento("ChaveNota=" + GestorEdoc::CodificarUrl(chave) +
                                   "&Justificativa=" + GestorEdoc::CodificarUrl(vCancelamento.justificativa) +
                                   "&fuso=" + GestorEdoc::CodificarUrl(Campo(c, "FUSO")),
                               Campo(c, "CNPJ")));
    Edoc::validaException(resposta, delimitador);
    const std::vector<std::string> campos = GestorEdoc::DividirCampos(resposta, delimitadorEdoc());
    r.protocoloCancelamento = campos.empty() ? std::string() : campos[0];
    r.codigoRetorno = campos.size() > 1 ? rtl::Trim(campos[1]) : std::string();
    r.descricaoRetorno = RestanteResposta(resposta, delimitadorEdoc(), 2);
  } catch (const std::exception& e) {
    r.descricaoRetorno = e.what();
  }
  vCancelamento.ultimaMensagem = r.descricaoRetorno;
  TRetornoManager doc;
  if (r.codigoRetorno != "101" && r.codigoRetorno != "135") {
    // Refused, or no answer: a CT-e the server had already cancelled (an earlier answer lost) is
    // stored as cancelled with that cancellation's protocol; otherwise the refusal stands.
    try {
      consultarCTeCancelamento(chave, id, doc);
    } catch (const std::exception&) {
      doc = TRetornoManager{};
    }
    if (doc.situacao != "C") {
      if (r.codigoRetorno.empty()) r.codigoRetorno = "999";
      r.situacao = r.codigoRetorno;
      return r;
    }
    r.codigoRetorno = "135";
  } else {
    try {
      consultarCTeCancelamento(chave, id, doc);
    } catch (const std::exception&) {
      // The cancellation stands; its date is the server's time of the answer.
      doc.dataCancelamento = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", U_KORDA::DataHoraServidor());
    }
  }
  r.situacao = r.codigoRetorno;
  const std::string xml = consultarXmlCancelamentoCTe(chave);
  if (r.protocoloCancelamento.empty()) r.protocoloCancelamento = rtl::Trim(ExtrairProtocolo(xml));
  r.dataCancelamento = doc.dataCancelamento.empty()
                           ? rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", U_KORDA::DataHoraServidor())
                           : doc.dataCancelamento;
  if (!xml.empty()) r.XML = Linhas(xml);
  return r;
}

bool TF_eDoc::cteAindaAutorizado(const std::string& chave) {
  try {
    TRetornoManager doc;
    consultarCTeCancelamento(chave, 0, doc);
    return doc.situacao == "A";
  } catch (const std::exception&) {
    return false;
  }
}

// ---- voiding

void TF_eDoc::inutilizarCTe() {
  auto* f = ui::Create<U_Inutilizacao_CTe::TF_Inutilizacao_CTe>(this);
  ui::ShowModalAndFree(f);
}

std::string TF_eDoc::ExtrairProtocolo(const std::string& xml) {
  const std::size_t ret = xml.find("<retEvento");
  if (ret == std::string::npos) return {};
  const std::size_t a = xml.find("<nProt>", ret), b = xml.find("</nProt>", ret);
  return a == std::string::npos || b == std::string::npos || b < a ? std::string() : xml.substr(a + 7, b - a - 7);
}

}  // namespace U_eDoc
