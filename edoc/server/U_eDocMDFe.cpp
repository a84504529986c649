// The MDF-e road of the server-mode manager: the native screen's send, resolve, events, states and
// DAMDFE preview with the document server as their transport. The selection goes as one batch in
// the grid's view order ("Formato=tx2" and each manifest's text), each manifest of the answer is
// read back by its key and applied; the server resolves, discards, cancels, closes and hands out
// the XML and the DAMDFE of its manifests. Every answer of a send or resolve is written to the
// audit log before it is checked. An answer that never came (time-out, a dropped connection, a
// 5xx) changes nothing: the manifest stays in processing for "Resolve", which reads the server's
// state.
#include <cstdlib>

#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/server/U_eDoc.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_eDoc {

using U_KORDA::TRetornoManager;
using namespace U_eDoc_Nativo::campos;

namespace {

bool Contem(const std::string& s, const char* parte) { return s.find(parte) != std::string::npos; }

// The fields of the query by key, in the order the line reader takes them on the MDF-e tab.
constexpr const char* kCamposChaveMDFe =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,"
    "dtencerramento,nprotenc";

bool ChaveAcesso(const std::string& s) {
  return s.size() == 44 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The first `n` characters of a UTF-8 text (a character is never cut in two).
std::string PrimeirosCaracteres(const std::string& s, std::size_t n) {
  std::size_t caracteres = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (caracteres++ == n) return s.substr(0, i);
  }
  return s;
}

// The "FA" addresses of a manifest: the recipients of its CT-e and invoices, of its documents that
// are neither, and its issuer.
const char* const kSqlMDFeEmail =
    "SELECT DISTINCT E.EMAIL\n"
    "  FROM KORDA_VEN.ENTIDADE_EMAIL E\n"
    " WHERE E.TIPO_MAIL = 'FA'\n"
    "   AND E.ID_ENTIDADE IN (\n"
    "       SELECT C.ID_ENTIDADE_DESTINATARIO FROM KORDA_FIS.MDFE_DOCUMENTO D\n"
    "         JOIN KORDA_FIS.CTE C ON C.ID_CTE = D.ID_CTE WHERE D.ID_MDFE = :id_mdfe\n"
    "       UNION SELECT N.ID_ENTIDADE_DEST FROM KORDA_FIS.MDFE_DOCUMENTO D\n"
    "         JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL WHERE D.ID_MDFE = :id_mdfe\n"
    "       UNION SELECT D.ID_ENTIDADE_DESTINATARIO FROM KORDA_FIS.MDFE_DOCUMENTO D\n"
    "        WHERE D.ID_MDFE = :id_mdfe AND D.ID_CTE IS NULL AND D.ID_NOTA_FISCAL IS NULL\n"
    "       UNION SELECT M.EMITENTE_ID_ENTIDADE FROM KORDA_FIS.MDFE M WHERE M.ID_MDFE = :id_mdfe)\n"
    " ORDER BY E.EMAIL";

TCSRTEmpresa& CSRTEmpresa() {
  static TCSRTEmpresa f;
  return f;
}

std::string CSRTDoAmbiente(int empresa) {
  const char* v = std::getenv(("KORDA_CSRT_" + std::to_string(empresa)).c_str());
  return v ? std::string(v) : std::string();
}

}  // namespace

void DefinirCSRTEmpresa(TCSRTEmpresa csrt) { CSRTEmpresa() = std::move(csrt); }

std::vector<std::pair<std::string, std::string>> TF_eDoc::SqlDoMDFeServidor() { return {{"Q_MDFeEmail", kSqlMDFeEmail}}; }

// ---- the tab

void TF_eDoc::prepararMDFe() {
  configurarConexaoEdoc(Campo(Q_MDFe, "EMITENTE_CNPJ"));
  VerificaVencimentoCertificado("mdfe");
  carregarMotivosContingencia();
  carregarModosMDFe();
  comboModo->SetItemIndex(0);
  GroupBoxMotivoContingencia->Visible = false;
  try {
    atualizarStatusServicoMDFe();
    FSemControle = false;
  } catch (const std::exception& e) {
    semComunicacao(e.what());
  }
}

std::string TF_eDoc::csrtMDFe() {
  const int empresa = Q_MDFe.Active() && !Q_MDFe.IsEmpty() ? static_cast<int>(Numero(Q_MDFe, "CODIGO_EMPRESA"))
                                                           : vCodigoEmpresa;
  return CSRTEmpresa() ? CSRTEmpresa()(empresa) : CSRTDoAmbiente(empresa);
}

std::string TF_eDoc::ambienteMDFe() {
  const std::string& a = lblAmbiente->Caption;
  return a.empty() ? std::string("P") : a.substr(0, 1);
}

void TF_eDoc::registrarRetornoMDFe(const std::string& rotulo, const std::string& numero,
                                   const std::string& resposta) {
  Registra_Log_Retorno("F_eDoc", "insert", rotulo + numero + " - " + rtl::Trim(PrimeirosCaracteres(resposta, 1800)));
}

// ---- status and mode

void TF_eDoc::atualizarStatusServicoMDFe() {
  if (!btnAtualizaStatus->Enabled) return;
  btnAtualizaStatus->Enabled = false;
  exibirLog("Consultando Status do Serviço...", ui::clBlack);
  try {
    const std::string r = getEdoc("/EdocAPIWeb/mdfe/status");
    if (verificarCertificadoVencido(r)) return;
    Edoc::validaException(r, delimitador);
    const GestorEdoc::TStatusGestor st = GestorEdoc::LerStatus(r, 4, 4);
    lblAmbiente->Caption = st.ambiente;
    // "Normal" is six characters; a contingency mode is read with twelve.
    const std::string inicio = rtl::UpperCase(st.modo.substr(0, 10));
    const std::string modo = rtl::Trim(st.modo.substr(0, Contem(inicio, "NORMAL") ? 6 : 12));
    comboModo->SetItemIndex(modo == "Normal" ? 0 : 1);
    GroupBoxMotivoContingencia->Visible = comboModo->ItemIndex() == 1;
    lblSefaz->Caption = st.sefaz;
    RichProgresso->Clear();
    TimerAtualizaStatus->Enabled = true;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

void TF_eDoc::alterarModoMDFe(const std::string& nome) {
  RichProgresso->Clear();
  try {
    exibirLog("Solicitando alteração de modo ...", ui::clBlack);
    const std::string r = getEdoc("/EdocAPIWeb/mdfe/modo?Modo=" + GestorEdoc::CodificarUrl(nome));
    exibirLog("recuperando retorno ...", ui::clBlack);
    Edoc::validaException(r, delimitador);
    const std::size_t p = r.find(delimitadorEdoc());
    exibirLog(rtl::Trim(p == std::string::npos ? r : r.substr(p + 1)), ui::clBlack);
    if (rtl::UpperCase(nome) != "NORMAL") {
      GroupBoxMotivoContingencia->Visible = true;
      ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.",
                     ui::TMsgDlgType::mtInformation, ui::mbOK);
    } else {
      GroupBoxMotivoContingencia->Visible = false;
      ComboBoxMotivoContingencia->SetItemIndex(-1);
      ui::MessageDlg("Modo de Emissão alterado com sucesso para Normal", ui::TMsgDlgType::mtInformation, ui::mbOK);
    }
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
    ui::MessageDlg(std::string("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!") +
                       "\r" + e.what(),
                   ui::TMsgDlgType::mtError, ui::mbOK);
    // The mode the server is really in.
    btnAtualizaStatus->Enabled = true;
    try {
      atualizarStatusServicoMDFe();
    } catch (const std::exception& s) {
      exibirLog(s.what(), ui::clRed);
    }
  }
}

// ---- send

void TF_eDoc::validarEnvioMDFe() {
  if (retornarNumeracaoAutomatica("MDFE") == "1")
    throw rtl::Exception(
        "Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r      automática ativa no "
        "GestorEdoc.");
  fLoteMDFe.Clear();
  fLoteMDFe.Add("Formato=tx2");
  fNumerosLoteMDFe.clear();
}

void TF_eDoc::iniciarOperacaoMDFe(db::TQuery& rows) {
  if (rows.Active() && !rows.IsEmpty()) atualizarStatusServicoMDFe();
}

void TF_eDoc::transmitirMDFe(db::TQuery& rows, Edoc::TMDFe& m, const std::string&, TRetornoManager&) {
  for (const std::string& linha : m.MDFe->Lines()) fLoteMDFe.Add(linha);
  fNumerosLoteMDFe.push_back(Campo(rows, "NUMERO_MDFE"));
}

void TF_eDoc::concluirLoteMDFe(db::TQuery& rows, const std::string&, TRetornoManager& retorno) {
  if (fNumerosLoteMDFe.empty()) return;
  std::string numeros;
  for (const std::string& n : fNumerosLoteMDFe) numeros += (numeros.empty() ? "" : ",") + n;
  exibirLog("Enviando Lote...aguardando retorno da SEFAZ", ui::clBlack);
  const std::string resposta =
      postEdoc("/EdocAPIWeb/mdfe/envia", {"arquivo=" + GestorEdoc::CodificarUrl(fLoteMDFe.Text())});
  registrarRetornoMDFe("Retorno MDFE - ", numeros, resposta);
  Edoc::validaException(resposta, delimitador);
  const char d = delimitadorEdoc();
  // Each answer line names its manifest in one of its first two fields (the first in the lines of
  // a contingency registration): the field that is an access key, whatever else the line holds.
  std::vector<std::pair<std::string, std::string>> consultas;
  for (const std::string& linha : GestorEdoc::LinhasResposta(resposta)) {
    const std::vector<std::string> campos = GestorEdoc::DividirCampos(linha, d);
    std::string chave;
    for (std::size_t i = 0; i < campos.size() && i < 2 && chave.empty(); ++i)
      if (ChaveAcesso(rtl::Trim(campos[i]))) chave = rtl::Trim(campos[i]);
    if (chave.empty()) continue;
    std::string numero;
    if (rows.Locate("CHAVE_ACESSO", rtl::Variant(chave))) numero = Campo(rows, "NUMERO_MDFE");
    std::string linhaConsulta;
    try {
      const std::string r = getEdoc(std::string("/EdocAPIWeb/mdfe/consulta?limite=1&Campos=") + kCamposChaveMDFe +
                                    "&Filtro=chave=" + chave);
      registrarRetornoMDFe("Consulta MDFE - ", numero, r);
      const std::vector<std::string> linhas = GestorEdoc::LinhasResposta(r);
      if (!linhas.empty()) linhaConsulta = linhas.front();
      Edoc::validaException(r, delimitador);
    } catch (const std::exception& e) {
      // No answer for this one: it stays in processing.
      exibirLog("MDFe: " + numero + " : " + e.what(), ui::clRed);
      continue;
    }
    consultas.emplace_back(chave, linhaConsulta);
  }
  const std::string modo = retornarFormaEmissaoMDFe().descricao;
  for (const auto& [chave, linha] : consultas) {
    // A key of no selected manifest is left alone.
    if (!rows.Locate("CHAVE_ACESSO", rtl::Variant(chave))) continue;
    try {
      const int id = static_cast<int>(Numero(rows, "ID_MDFE"));
      TRetornoManager lido = GestorEdoc::LerLinhaDocumento(linha, d, id, GestorEdoc::TListaLinha::MDFe);
      if (!lido.situacao.empty()) lido.descricaoSituacao = retornarDescricaoSituacao(lido.situacao);
      TRetornoManager r;
      montarRetornoContingencia(id, linha, lido, modo, r);
      r.numero_documento = Campo(rows, "NUMERO_MDFE");
      atualizarSituacaoMDFe(r, false);
      exibirRetornoMDFe(r);
      retorno = r;
    } catch (const std::exception& e) {
      exibirLog(e.what(), ui::clRed);
    }
  }
}

// ---- query, resolve and discard

void TF_eDoc::consultarMDFe(const std::string& chave, TRetornoManager& retorno, double id) {
  const std::string resposta = getEdoc(std::string("/EdocAPIWeb/mdfe/consulta?limite=1&Campos=") + kCamposChaveMDFe +
                                       "&Filtro=chave=" + chave);
  Edoc::validaException(resposta, delimitador);
  try {
    const std::vector<std::string> linhas = GestorEdoc::LinhasResposta(resposta);
    TRetornoManager r = GestorEdoc::LerLinhaDocumento(linhas.empty() ? std::string() : linhas.front(),
                                                      delimitadorEdoc(), id, GestorEdoc::TListaLinha::MDFe);
    // A manifest the server does not know has no key of its own there.
    if (!ChaveAcesso(r.chaveAcesso)) r = TRetornoManager{};
    r.id_documento = id;
    if (r.chaveAcesso.empty()) r.chaveAcesso = chave;
    if (!r.situacao.empty()) r.descricaoSituacao = retornarDescricaoSituacao(r.situacao);
    retorno = r;
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Atenção! O Gestor eDoc encontrou problemas com este documento! Verifique! ") +
                         "\r" + e.what());
  }
}

TRetornoManager TF_eDoc::resolverMDFeNoTransporte(int id, const std::string& chave, const TRetornoManager& consultado) {
  exibirLog("Setando parâmetros ...", ui::clBlack);
  exibirLog("Resolvendo MDFe...", ui::clBlack);
  // No answer: the manifest stays in processing, nothing discarded.
  const std::string resposta = resolverNoServidor("mdfe", "MDFe", chave);
  registrarRetornoMDFe("Resolve MDFE - ", consultado.numero_documento, resposta);
  try {
    Edoc::validaException(resposta, delimitador);
  } catch (const std::exception& e) {
    // The server refused to settle it: back to typing, removed there unless it never had it.
    const std::string m = e.what();
    setarSituacaoMDFeDigitacao(id);
    if (!Contem(m, "EvizManCTeHandleNotFoundException") && !Contem(m, "EvizManMDFeHandleNotFoundException"))
      descartarMDFe(chave);
    throw;
  }
  TRetornoManager novo;
  consultarMDFe(chave, novo, id);
  novo.numero_documento = consultado.numero_documento;
  return novo;
}

void TF_eDoc::descartarMDFe(const std::string& chave) { descartarNoServidor("mdfe", "MDFe", chave); }

void TF_eDoc::gravarXMLMDFe(const TRetornoManager& r) {
  std::string xml = r.xmlDestinatario;
  if (xml.empty()) {
    try {
      xml = getEdoc("/EdocAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TvizMDFe&Filtro=chave=" + r.chaveAcesso);
    } catch (const std::exception&) {
      xml.clear();
    }
  }
  // An exception, a "not found" or an empty answer is no document: the stored one stays.
  if (Edoc::validaExceptionSemRetornarExcecao(xml)) return;
  xml = rtl::Trim(removerCDATA(xml));
  if (xml.empty() || xml[0] != '<') return;
  try {
    gravarXmlMDFe(r.id_documento, xml);
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao setar o XML no MDFe!") + "\r" + e.what());
  }
}

// ---- events

TRetornoManager TF_eDoc::cancelarMDFeNoTransporte(double id, db::TQuery& c) {
  const std::string chave = Campo(c, "CHAVE_ACESSO");
  const std::string evento = U_RetornoEdoc::formatarDataHoraEvento(Campo(c, "FUSO"), U_KORDA::DataHoraServidor());
  const std::string resposta = postEdoc(
      "/EdocAPIWeb/mdfe/cancela",
      {"ChaveNota=" + GestorEdoc::CodificarUrl(chave) +
       "&Justificativa=" + GestorEdoc::CodificarUrl(vCancelamento.justificativa) +
       "&DHEvento=" + GestorEdoc::CodificarUrl(evento)});
  Edoc::validaException(resposta, delimitador);
  const char d = delimitadorEdoc();
  const std::vector<std::string> campos = GestorEdoc::DividirCampos(resposta, d);
  TRetornoManager r;
  r.protocoloCancelamento = campos.empty() ? std::string() : rtl::Trim(campos[0]);
  r.codigoRetorno = campos.size() > 1 ? rtl::Trim(campos[1]) : std::string();
  r.descricaoRetorno = rtl::Trim(RestanteResposta(resposta, d, 2));
  vCancelamento.ultimaMensagem = r.descricaoRetorno;
  if (r.codigoRetorno != "135") return r;
  // The cancellation's date as the server keeps it, else the time of the answer.
  try {
    TRetornoManager doc;
    consultarMDFe(chave, doc, id);
    r.dataCancelamento = doc.dataCancelamento;
  } catch (const std::exception&) {
    r.dataCancelamento.clear();
  }
  if (r.dataCancelamento.empty())
    r.dataCancelamento = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", U_KORDA::DataHoraServidor());
  r.xmlDestinatario = consultarXmlCancelamentoMDFe(chave);
  return r;
}

std::string TF_eDoc::encerrarMDFeNoTransporte(db::TQuery& q) {
  const auto v = [&](const char* campo) { return GestorEdoc::CodificarUrl(Campo(q, campo)); };
  return postEdoc("/EdocAPIWeb/mdfe/encerra",
                  {"ChaveNota=" + v("CHAVE_ACESSO") + "&DHEvento=" + v("DATA_HORA_EVENTO") + "&NumProtocolo=" +
                   v("NUMERO_PROTOCOLO") + "&SequenciaEvento=1" + "&DataEncerramento=" + v("DATA_ENCERRAMENTO_MDFE") +
                   "&CodUfEncerramento=" + v("EMITENTE_UF_CODIGO_IBGE") + "&CodMunicipioEncerramento=" +
                   v("EMITENTE_MUNICIPIO_CODIGO")});
}

// ---- e-mail and XML export

void TF_eDoc::enviarEmailMDFe(db::TQuery& q, bool) {
  reenviarEmailMDFe(Campo(q, "CHAVE_ACESSO"), Numero(q, "ID_MDFE"), Campo(q, "NUMERO_MDFE"));
}

void TF_eDoc::reenviarEmailMDFe(const std::string& chave, double id, const std::string& numero) {
  exibirLog("Configurando envio de email...", ui::clBlack);
  exibirLog("Carregando parâmetros...", ui::clBlack);
  db::TQuery q("Data_Base");
  q.SQL.SetText(kSqlMDFeEmail);
  q.ParamByName("id_mdfe").SetAsFloat(id);
  q.Open();
  try {
    for (; !q.Eof(); q.Next()) {
      const std::string endereco = Campo(q, "EMAIL");
      // Each post carries only its own recipient; the values and then the whole text URL-encoded.
      std::string texto;
      for (const auto& [nome, valor] : std::initializer_list<std::pair<const char*, std::string>>{
               {"EmailDestinatario", endereco},
               {"ChaveNota", chave},
               {"Assunto", "Envio de Manifesto Eletrônico de Documentos Fiscais"},
               {"Texto", "Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais"},
               {"AnexaPDF", "1"}})
        texto += std::string(nome) + "=" + GestorEdoc::CodificarUrl(valor) + "\r\n";
      exibirLog("Enviando email...", ui::clBlack);
      const std::string r = postEdoc("/EdocAPIWeb/mdfe/email", {GestorEdoc::CodificarUrl(texto)});
      exibirLog("Recuperando retorno...", ui::clBlack);
      Edoc::validaException(r, delimitador);
      exibirLog(rtl::Trim(r) + "! MDFe: " + numero + " ! Destinatário :" + endereco, ui::clGreen);
    }
  } catch (const std::exception& e) {
    habilitarBotoes(true, false);
    exibirLog(e.what(), ui::clRed);
  }
}

std::string TF_eDoc::xmlExportacaoMDFe(db::TQuery& q) {
  return getEdoc("/EdocAPIWeb/mdfe/xml?ChaveNota=" + GestorEdoc::CodificarUrl(Campo(q, "CHAVE_ACESSO")));
}

// ---- DAMDFE

void TF_eDoc::exportarDamdfe(db::TQuery& q, const std::string& arquivo) {
  const std::string chave = Campo(q, "CHAVE_ACESSO");
  const std::string endereco =
      rtl::Trim(getEdoc("/EdocAPIWeb/mdfe/imprime?ChaveNota=" + GestorEdoc::CodificarUrl(chave) + "&Url=1"));
  Edoc::validaException(endereco, delimitador);
  // Only a PDF of the document server itself is fetched, and only a PDF is kept.
  if (ServerURL.empty() || endereco.compare(0, ServerURL.size() + 1, ServerURL + "/") != 0)
    throw rtl::Exception("O Gestor eDoc indicou um DAMDFE fora do seu endereço: " + endereco);
  const std::string pdf = IdHTTP1.Get(endereco);
  if (pdf.compare(0, 5, "%PDF-") != 0)
    throw rtl::Exception("O Gestor eDoc não devolveu um PDF do DAMDFE da chave " + chave + ".");
  rtl::SaveFileBytes(arquivo, pdf);
}

}  // namespace U_eDoc
