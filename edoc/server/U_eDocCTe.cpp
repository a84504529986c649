// The CT-e road of the server-mode manager: the native screen's send, resolve and state routines
// with the document server as their transport. A company whose modal version is not "4.00" sends
// its selection as one batch read back by one consult; "4.00" sends one request per CT-e and reads
// each back by its key. The server resolves, discards and hands out the XML of its CT-e.
#include "edoc/common/EstadosCTe.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/server/U_eDoc.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc {

using U_KORDA::TRetornoManager;
using namespace U_eDoc_Nativo::campos;

namespace {

bool Contem(const std::string& s, const char* parte) { return s.find(parte) != std::string::npos; }

// The status code stands on its own in the answer ("108 - ...", "|109|"): the same digits inside an
// access key, a protocol or a batch number are not a code.
bool CodigoIsolado(const std::string& texto, const char* codigo) {
  const std::string c = codigo;
  auto digito = [&texto](size_t i) { return texto[i] >= '0' && texto[i] <= '9'; };
  for (size_t p = texto.find(c); p != std::string::npos; p = texto.find(c, p + 1))
    if ((p == 0 || !digito(p - 1)) && (p + c.size() >= texto.size() || !digito(p + c.size()))) return true;
  return false;
}

// The fields of the batch consult and of the consult by key, in the order the line reader takes them.
constexpr const char* kCamposLoteCTe =
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,nct,serie,nprotcanc,"
    "xmlcteautorizado";
constexpr const char* kCamposChaveCTe =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,numero,serie";

std::string Parametro(db::TQuery& q, const char* campo) {
  auto* f = q.Active() && !q.IsEmpty() ? q.FindField(campo) : nullptr;
  return f ? f->AsString() : std::string();
}

}  // namespace

void TF_eDoc::validarEnvioCTe() {
  if (retornarNumeracaoAutomatica("CTE") == "1")
    throw rtl::Exception(
        "Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r      automática ativa no "
        "GestorEdoc.");
}

std::string TF_eDoc::incluirLoteCTe(rtl::TStringList& lote) {
  const std::string numero = rtl::FormatFloat("0", U_KORDA::ProximoSequencial("KORDA_FIS.SQ_CTE_NUMERO_LOTE"));
  const std::string versao = Parametro(Q_Parametros, "VERSAO_CTE_MODAL");
  if (rtl::Trim(versao) != "4.00") {
    lote.Add("incluirenviCTe");
    lote.Add("idLote=" + numero);
    lote.Add("versao=" + versao);
    lote.Add("salvarenviCTe");
  }
  return numero;
}

bool TF_eDoc::enviarLoteCTe(db::TQuery& rows, TRetornoManager& retorno) {
  if (rtl::Trim(Parametro(Q_Parametros, "VERSAO_CTE_MODAL")) == "4.00") return false;
  exibirLog("Montando lote de envio CTe...", ui::clBlack);
  rtl::TStringList lote;
  const std::string numeroLote = incluirLoteCTe(lote);
  lote.Add("Formato=tx2");
  int qtd = 0;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    Edoc::TCTe cte;
    cte.id_cte = static_cast<int>(Numero(rows, "ID_CTE"));
    cte.chave_acesso = Campo(rows, "CHAVE_ACESSO");
    const std::string numero = Campo(rows, "NUMERO_DOCUMENTO");
    if (!montarEnvioCTe(cte, numero, lote)) continue;
    exibirLog("CTe " + numero + " adicionado ao lote.", ui::clBlack);
    ++qtd;
  }
  // A batch without any CT-e would be the header alone: nothing is posted.
  if (qtd == 0) {
    exibirLog("Nenhum CTe da seleção passou na validação: nenhum lote foi enviado ao Gestor eDoc.", ui::clRed);
    return true;
  }
  exibirLog("Enviando Lote...aguardando retorno da SEFAZ", ui::clBlack);
  const std::string envio = postEdoc("/EdocAPIWeb/cte/envia", {"arquivo=" + GestorEdoc::CodificarUrl(lote.Text())});
  Edoc::validaException(envio, delimitador);
  const std::string resposta = getEdoc(std::string("/EdocAPIWeb/cte/consulta?Campos=") + kCamposLoteCTe +
                                       "&Visao=TvizCTe&Filtro=lote=" + numeroLote);
  Edoc::validaException(resposta, delimitador);
  rows.Close();
  rows.Open();
  const std::string modo = retornarFormaEmissaoCTe().descricao;
  for (const std::string& linha : GestorEdoc::LinhasResposta(resposta)) {
    const std::vector<std::string> campos = GestorEdoc::DividirCampos(linha, delimitadorEdoc());
    const std::string chave = campos.size() > 2 ? campos[1] : std::string();
    if (chave.empty() || !rows.Locate("CHAVE_ACESSO", rtl::Variant(chave))) continue;
    const int id = static_cast<int>(Numero(rows, "ID_CTE"));
    try {
      TRetornoManager saida;
      montarRetornoNFe(id, chave, saida, false, modo, linha);
      atualizarSituacaoCTe(saida, false);
      registrarRetornoCTe(saida);
      retorno = saida;
    } catch (const std::exception& e) {
      Edoc::TCTe cte;
      cte.id_cte = id;
      setarFormaEmissaoCTe(cte);
      exibirLog(e.what(), ui::clRed);
    }
  }
  return true;
}

bool TF_eDoc::transmitirCTe(const rtl::TStringList& texto, const Edoc::TCTe& cte, TRetornoManager& resposta) {
  const std::string envio = postEdoc("/EdocAPIWeb/cte/envia", {"arquivo=" + GestorEdoc::CodificarUrl(texto.Text())});
  Edoc::validaException(envio, delimitador);
  consultarCTe(cte.chave_acesso, resposta, cte.id_cte);
  // Only an authorisation is applied now; anything else is settled by "Resolve".
  return resposta.situacao == "A";
}

TRetornoManager TF_eDoc::montarRetornoCTe(int, const std::string&, const TRetornoManager& resposta) {
  TRetornoManager r = resposta;
  r.descricaoFormaEmissao = retornarFormaEmissaoCTe().descricao;
  return r;
}

std::string TF_eDoc::linhaCTe(const std::string& chave) {
  const std::string resposta =
      getEdoc(std::string("/EdocAPIWeb/cte/consulta?limite=1&Campos=") + kCamposChaveCTe + "&Filtro=chave=" + chave);
  Edoc::validaException(resposta, delimitador);
  const std::vector<std::string> linhas = GestorEdoc::LinhasResposta(resposta);
  return linhas.empty() ? std::string() : linhas.front();
}

void TF_eDoc::consultarCTe(const std::string& chave, TRetornoManager& retorno, double id) {
  converterRetornoNFe(linhaCTe(chave), retorno, id);
}

void TF_eDoc::consultarDocumento(const std::string& chave, TRetornoManager& retorno, double id) {
  if (contextoCTe()) consultarCTe(chave, retorno, id);
  else consultarNFe(chave, id, retorno);
}

bool TF_eDoc::servicoParalisado(const std::string& resposta) {
  const std::string u = rtl::AnsiUpperCase(resposta);
  if (!Contem(u, "PARALISADO")) return false;
  if (CodigoIsolado(resposta, "108")) {
    exibirLog("SEFAZ: Serviço paralizado Momentaneamente", ui::clRed);
    return true;
  }
  if (CodigoIsolado(resposta, "109")) {
    exibirLog("SEFAZ: Serviço paralizado sem Previsão", ui::clRed);
    return true;
  }
  return false;
}

bool TF_eDoc::resolverCTeNoTransporte(int id, const std::string& chave, const TRetornoManager&,
                                      TRetornoManager& saida) {
  std::string r;
  try {
    r = postEdoc("/EdocAPIWeb/cte/resolve", {"chaveNota=" + GestorEdoc::CodificarUrl(chave)});
  } catch (const std::exception& e) {
    // No answer: the server may well have settled the CT-e, so it stays in processing.
    throw rtl::Exception(
        std::string("Falha de comunicação com o Gestor eDoc ao resolver o CTe; ele continua em processamento.\r") +
        e.what());
  }
  // A suspended service settles nothing: the CT-e waits in processing.
  if (servicoParalisado(r)) return false;
  try {
    Edoc::validaException(r, delimitador);
  } catch (const std::exception& e) {
    if (!Contem(e.what(), "EvizManCTeHandleNotFoundException")) descartarCTe(chave);
    Edoc::setarSituacaoCTeDigitacao(id);
    throw;
  }
  montarRetornoNFe(id, chave, saida, true, "", r);
  return true;
}

void TF_eDoc::descartarCTe(const std::string& chave) { descartarNoServidor("cte", "CTe", chave); }

void TF_eDoc::antesAtualizarSituacaoCTe(const TRetornoManager& r) {
  std::string xml = r.xmlDestinatario;
  if (xml.empty()) {
    try {
      xml = getEdoc("/EdocAPIWeb/cte/xml?ChaveNota=" + r.chaveAcesso);
      if (Edoc::validaExceptionSemRetornarExcecao(xml)) xml = "  ";
    } catch (const std::exception&) {
      xml.clear();
    }
  }
  if (xml.empty()) return;
  rtl::TStringList lista;
  lista.SetText(xml);
  Edoc::gravarXmlCTe(lista, r.id_documento);
}

std::string TF_eDoc::xmlCancelamentoCTe(const TRetornoManager& r) { return consultarXmlCancelamentoCTe(r.chaveAcesso); }

void TF_eDoc::consultarStatusServicoCTe() {
  if (!btnAtualizaStatus->Enabled) return;
  btnAtualizaStatus->Enabled = false;
  exibirLog("Consultando Status do Serviço...", ui::clBlack);
  try {
    const std::string r = getEdoc("/EdocAPIWeb/cte/status");
    if (verificarCertificadoVencido(r)) return;
    Edoc::validaException(r, delimitador);
    const GestorEdoc::TStatusGestor st = GestorEdoc::LerStatus(r, 4, 4);
    lblSefaz->Caption = st.sefaz;
    lblScan->Caption = st.scan;
    RichProgresso->Clear();
    TimerAtualizaStatus->Enabled = true;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

void TF_eDoc::iniciarOperacaoCTe(db::TQuery& rows) {
  if (rows.Active() && !rows.IsEmpty()) consultarStatusServicoCTe();
}

void TF_eDoc::concluirOperacaoCTe(db::TQuery& rows) {
  if (rows.Active() && !rows.IsEmpty()) consultarStatusServicoCTe();
  TF_eDoc_Nativo::concluirOperacaoCTe(rows);
}

void TF_eDoc::iniciarCancelamentoCTe(db::TQuery& rows) {
  // The run keeps the tool buttons off, the status button among them, which would make the query
  // a step that never runs: a confirmed run asks the status in any case.
  btnAtualizaStatus->Enabled = true;
  iniciarOperacaoCTe(rows);
}

void TF_eDoc::concluirCancelamentoCTe(db::TQuery& rows) {
  // The send's follow-up (status, then the insurance of the selection and of the pending ones); the
  // CT-e cancelled are cancelled at the insurer too when the status query fails.
  try {
    if (rows.Active() && !rows.IsEmpty()) consultarStatusServicoCTe();
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
  TF_eDoc_Nativo::concluirOperacaoCTe(rows);
}

}  // namespace U_eDoc
