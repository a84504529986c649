// The NF-e send road of the native manager: "Envia" and its dispatch by tab, the batch built,
// converted, signed and sent through the NF-e component, the receipt waits and queries, every
// answer mapped to a state and applied to the invoice row, the stored XML, the follow-ups, and
// "Reenvia Email". The "Resolve" road is in U_eDoc_NativoResolve.cpp.
#include <filesystem>
#include <vector>

#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/DataFaturamento.h"
#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;

namespace {

// The justification of the cancellation event (110111) an answer carries, empty when it carries none.
std::string JustificativaCancelamentoRegistrada(const TRetornoManager& r) {
  for (const std::string& texto : {r.XML ? r.XML->Text() : std::string(), r.xmlDestinatario}) {
    const std::size_t tipo = texto.find("<tpEvento>110111</tpEvento>");
    if (tipo == std::string::npos) continue;
    const std::size_t fim = texto.find("</detEvento>", tipo);
    const std::string det = texto.substr(tipo, fim == std::string::npos ? std::string::npos : fim - tipo);
    const std::string xJust = U_RetornoEdoc::extrairValorTag(det, "<xJust", "</xJust");
    if (!rtl::Trim(xJust).empty()) return xJust;
  }
  return {};
}

using namespace campos;

// Characters [inicio, inicio + n) of a text, counting from 1; shorter (or empty) at its end.
std::string Trecho(const std::string& s, std::size_t inicio, std::size_t n) {
  return inicio - 1 < s.size() ? s.substr(inicio - 1, n) : std::string();
}

bool Contem(const std::string& s, const char* parte) { return s.find(parte) != std::string::npos; }

// An NF-e issued in EPEC (model 55, emission form 4 in its key): its authorisation also takes its
// registered event.
bool NFeEmEPEC(const std::string& chave) { return Trecho(chave, 21, 2) == "55" && Trecho(chave, 35, 1) == "4"; }

// The lines of a document's TX2 that describe the document: the printer and mail lines are
// addressed to the document server (this screen prints and mails by itself), and the component's
// model has no field for them.
void AcrescentarDocumento(rtl::TStringList& lote, const rtl::TStringList& tx2) {
  for (const std::string& linha : tx2.Lines()) {
    const std::string nome = linha.substr(0, linha.find('='));
    if (nome == "IMPRESSORA" || nome == "EmailDestinatario" || nome == "EmailCCo" || nome == "Assunto" ||
        nome == "Texto" || nome == "AnexaPDF")
      continue;
    lote.Add(linha);
  }
}

}  // namespace

// ---- buttons and dispatch

void TF_eDoc_Nativo::executarBotaoDocumento(const char* recusaNFCe, const char* semControle,
                                             const std::function<void()>& acao) {
  if (FIs_NFCe) {
    ui::MessageDlg(recusaNFCe, ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  validarDataFaturamentoRomaneios();
  if (FSemControle) {
    avisar(semControle);
    return;
  }
  habilitarBotoes(false, false);
  try {
    acao();
  } catch (...) {
    habilitarBotoes(true, false);
    throw;
  }
  habilitarBotoes(true, false);
}

void TF_eDoc_Nativo::btnEnviaClick() {
  executarBotaoDocumento(
      "Atenção! Operação não permitida. O envio de documento NFC-e deve ser feito pelo PDV!",
      "Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle.", [this] {
        fEnvio.enviarFacade();
        if (abaVisivel(TabSheetRomaneio)) {
          EnviarEmailTransportadora(*selecionarNFe());
          Passos().enviarArquivoExpedicao(*this, *selecionarNFe());
        }
      });
}

void TEnvioNativo::enviarFacade() {
  if (t_.abaMostrada(t_.TabSheetMDFe)) t_.enviarMDFeFacade(*t_.selecionarMDFe());
  else if (t_.contextoCTe()) t_.enviarCTeFacade(*t_.selecionarCTe());
  else if (t_.abaMostrada(t_.TabSheetNFSe)) t_.enviarNFSeFacade(*t_.selecionarNFSe());
  else t_.enviarNFeFacade(*t_.selecionarNFe());
}

void TF_eDoc_Nativo::btnReenviaClick() {
  reenviarEmailFacade();
  if (abaVisivel(TabSheetRomaneio)) {
    EnviarEmailTransportadora(*selecionarNFe());
    Passos().enviarArquivoExpedicao(*this, *selecionarNFe());
  }
}

// ---- the send

void TF_eDoc_Nativo::enviarNFeFacade(db::TQuery& rows) {
  if (!verificaSelecaoEnvio("E")) return;
  RichProgresso->Clear();
  try {
    const bool romaneio = abaVisivel(TabSheetRomaneio);
    if (romaneio) {
      Passos().validarPreAutorizacaoSupplierPay(*this, rows);
      Passos().validarVendasCartao(*this, rows);
    }
    TRetornoManager retorno;
    enviarLoteNFe(rows, retorno);
    if (romaneio) {
      Passos().enviarFaturamentoSupplierPay(*this, rows);
      Passos().solicitarBoletosSupplierPay(*this, rows);
      Passos().capturarVendasCartao(*this, rows);
    }
    exibirLog("", ui::clBlack);
    Passos().gerarBoletosFaturamento(*this, rows);
    // The pallet voucher is a courtesy print: whatever goes wrong with it does not touch the send.
    try {
      if (Q_NFeSelecionada.Active() && !Q_NFeSelecionada.IsEmpty())
        Passos().valePallet(*this, Numero(Q_NFeSelecionada, "ID_NOTA_FISCAL"));
    } catch (const std::exception&) {
    }
    atualizarSelecao(rows);
    if (utilizaSistemaMonitoramento) Passos().enviarXMLViagemMonitoramento(*this);
    if (utilizaIntegracaoSafeTrace) Passos().enviarXMLSafeTrace(*this);
    db::TQuery q("Data_Base");
    q.SQL.SetText(
        "SELECT NVL(UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO\n"
        "  FROM KORDA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa");
    q.ParamByName("codigo_empresa").SetAsInteger(empresaListaAtiva());
    q.Open();
    // The server screen starts the monitoring for the integration layout "A" too.
    const std::string layout = q.IsEmpty() ? "" : Campo(q, "LAYOUT_INTEGRACAO");
    if (!q.IsEmpty() && Numero(q, "UTILIZA_MONITORAMENTO_VIAGEM") == 1 &&
        (layout == "T" || (servidorEdoc() && layout == "A")))
      Passos().iniciarMonitoramentoViagem(*this);
  } catch (const rtl::EAbort&) {
    atualizarSelecao(rows);
  } catch (const std::exception& e) {
    atualizarSelecao(rows);
    exibirLog("", ui::clRed);
    exibirLog(e.what(), ui::clRed);
  }
}

bool TF_eDoc_Nativo::validarEnvioLoteNFe(db::TQuery&) {
  if (abaVisivel(TabSheetRomaneio) && Q_Romaneio.Active() && !Q_Romaneio.IsEmpty() &&
      Edoc::romaneioPendenteAdquirente(static_cast<int>(Numero(Q_Romaneio, "SEQUENCIAL_ROMANEIO")), *flog)) {
    exibirLog(U_KORDA::TraduzMensagemErro(
                  "Não foi possível transmitir a nota. Para faturamentos do tipo Remessa por Conta e Ordem é "
                  "necessário informar a Chave de Acesso da Nota de Venda do Adquirente no Fechamento do Romaneio e "
                  "Fechar a Remessa."),
              ui::clRed);
    return false;
  }
  return true;
}

void TF_eDoc_Nativo::acrescentarDocumentoLote(rtl::TStringList& lote, const rtl::TStringList& tx2) {
  AcrescentarDocumento(lote, tx2);
}

void TF_eDoc_Nativo::enviarLoteNFe(db::TQuery& rows, TRetornoManager& retorno) {
  if (!validarEnvioLoteNFe(rows)) return;
  if (abaVisivel(TabSheetOrdemCompra)) {
    int saidas = 0, entradas = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      if (Numero(rows, "TIPO_DOCUMENTO") == 1) ++saidas;
      else if (Numero(rows, "TIPO_DOCUMENTO") == 0) ++entradas;
    }
    if (saidas >= 1 && entradas >= 1) {
      ui::MessageDlg("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!",
                     ui::TMsgDlgType::mtError, ui::mbOK);
      return;
    }
  }
  exibirLog("Montando lote de envio NFe...", ui::clBlack);
  rtl::TStringList lote;
  const std::string numeroLote = iniciarLoteNFe(lote);
  int qtd = 0;
  // Each invoice's steps before its TX2 (emission form, processing, carrier rule) run for the whole
  // selection first: the emission form changes the key the header reads. Then the TX2 of the whole
  // selection is read by one query per group.
  std::vector<Edoc::TNFe> notas;
  try {
    for (rows.First(); !rows.Eof(); rows.Next()) {
      Edoc::TNFe& nfe = notas.emplace_back();
      nfe.id_nota = static_cast<int>(Numero(rows, "ID_NOTA_FISCAL"));
      // The emission form, when the screen's goes in, and the processing state by one committed block.
      if (Numero(rows, "FORMA_EMISSAO") == 1) atualizarFormaEmissaoNFe(rows, nfe);
      else setarSituacaoNFeProcessamento(nfe.id_nota);
      validarRegraTransportadora(nfe.id_nota);
      atualizarNumeroNota(rows);
    }
    Edoc::TLoteTx2NFe loteTx2(Ids(rows));
    auto nfe = notas.begin();
    for (rows.First(); !rows.Eof() && nfe != notas.end(); rows.Next(), ++nfe) {
      gerarTx2NFe(*nfe);
      acrescentarDocumentoLote(lote, *nfe->NFe);
      exibirLog("NFe " + Campo(rows, "NUMERO_DOCUMENTO") + " adicionado ao lote.", ui::clBlack);
      ++qtd;
    }
  } catch (const std::exception&) {
    // A rule refused an invoice before the batch went out: nothing reached the tax authority, so
    // the invoices put in processing go back to typing (and to the normal emission), as when the
    // batch cannot be signed. The refusal is what the user is shown.
    std::vector<double> ids;
    for (const Edoc::TNFe& n : notas) ids.push_back(n.id_nota);
    try {
      fEnvio.voltarDigitacao(ids);
    } catch (const std::exception&) {
      // Left in processing, where "Resolve" finds them.
    }
    throw;
  }
  exibirLog("Enviando Lote...aguardando retorno da SEFAZ", ui::clBlack);
  transmitirLoteNFe(rows, lote, numeroLote, qtd, retorno);
}

bool TF_eDoc_Nativo::montarRetornoLote(db::TQuery& rows, const std::string& chave,
                                       const std::function<void(int, const std::string&, TRetornoManager&)>& montar,
                                       TRetornoManager& saida) {
  if (chave.empty() || !rows.Locate("CHAVE_ACESSO", rtl::Variant(chave))) return false;
  Edoc::TFormaEmissao forma;
  retornarFormaEmissao(forma);
  montar(static_cast<int>(Numero(rows, "ID_NOTA_FISCAL")), forma.descricao, saida);
  return true;
}

bool TF_eDoc_Nativo::aplicarRetornoLote(db::TQuery& rows, const std::string& chave,
                                        const std::function<void(int, const std::string&, TRetornoManager&)>& montar,
                                        TRetornoManager& retorno) {
  TRetornoManager saida;
  if (!montarRetornoLote(rows, chave, montar, saida)) return false;
  if (!atualizarSituacaoNFe(saida, true)) registrarRetornoLog(saida, "NFe");
  retorno = saida;
  return true;
}

void TF_eDoc_Nativo::transmitirLoteNFe(db::TQuery& rows, const rtl::TStringList& lote, const std::string&, int qtd,
                                       TRetornoManager& retorno) {
  fEnvio.transmitirNFeComponente(rows, lote, qtd, retorno);
  verificaSelecaoReenviarEmail(*selecionarNFe(), true);
  gerenciaReenvioemails(*selecionarNFe(), true);
}

void TEnvioNativo::transmitirNFeComponente(db::TQuery& rows, const rtl::TStringList& lote, int qtd,
                                           TRetornoManager& retorno) {
  try {
    if (!t_.fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
    TRetornoManager envio;
    std::string assinado;
    try {
      assinado = t_.fvizNFe->AssinarNota(t_.fvizNFe->ConverterLoteParaXml(lote.Text()));
    } catch (const std::exception&) {
      // Nothing reached the tax authority: the invoices go back to typing (and to the normal
      // emission) rather than waiting in processing for an answer that cannot come. Not an EPEC
      // invoice sent again (manterEPECEmProcessamento).
      if (!fReenviandoEPEC) voltarDigitacao(Ids(rows));
      throw;
    }
    if (t_.fvizNFe->GetModoOperacao() == Edoc::moEPEC) {
      registrarEPEC(rows, assinado, retorno);
      return;
    }
    const std::string resposta = t_.fvizNFe->EnviarNF("1", assinado, false);
    U_RetornoEdoc::lerRetornoEnvioLote(resposta, envio);
    Edoc::validaException(resposta, t_.delimitador);
    t_.exibirLog("Processando retorno...", ui::clBlack);
    if (envio.recibo.empty()) {
      // The batch was not received (108 service paralysed, 109 out of service, a refusal of the
      // batch): there is no receipt to query, and the user is told what the authority answered.
      // The invoices stay in processing for "Resolve".
      const std::string motivo =
          "Lote não recebido pela SEFAZ: Código " + rtl::Trim(envio.situacao) + "  " +
          (envio.descricaoSituacao.empty() ? envio.descricaoRetorno : envio.descricaoSituacao);
      t_.exibirLog(motivo, ui::clRed);
      ui::MessageDlg(motivo, ui::TMsgDlgType::mtWarning, ui::mbOK);
      return;
    }

    U_KORDA::TRetornoRecibo recibo;
    auto consultar = [&] {
      // A receipt query that fails is tried again at the next wait; the record keeps what it held.
      try {
        U_RetornoEdoc::lerRetornoConsultaRecibo(t_.fvizNFe->ConsultarRecibo(envio.recibo), qtd, recibo);
      } catch (const std::exception&) {
      }
    };
    t_.Dormir(5000);
    consultar();
    for (int i = 0; recibo.cStat != "104" && i < t_.FNumeroTentativas; ++i) {
      t_.Dormir(t_.FIntervaloConsultaSefaz);
      consultar();
    }
    // The batch's receipt goes into all its invoices by one statement.
    if (!envio.recibo.empty()) Edoc::setarReciboNFe(Ids(rows), envio.recibo);
    // The recipient files the receipt gave go into their invoices together.
    std::vector<std::pair<double, std::string>> xmls;
    for (rows.First(); !rows.Eof(); rows.Next())
      xmls.emplace_back(Numero(rows, "ID_NOTA_FISCAL"), LerBytes(t_.arquivoXmlDestinatario(Campo(rows, "CHAVE_ACESSO"))));
    Edoc::setarXmlNFe(xmls);
    if (recibo.cStat == "104") {
      aplicarRecibo(rows, recibo.protNFe, retorno);
    } else {
      t_.exibirLog(recibo.xMotivo, ui::clBlack);
    }
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

void TEnvioNativo::aplicarRecibo(db::TQuery& rows, const std::vector<TRetornoManager>& protocolos,
                                 TRetornoManager& retorno) {
  // Authorisations after which only their log lines come, written together when the next answer
  // needs more, or at the end; each one's log line after its authorisation is committed, in the
  // answers' order.
  std::vector<TRetornoManager> autorizadas;
  auto gravarAutorizadas = [&] {
    if (autorizadas.empty()) return;
    std::vector<Edoc::TAutorizacaoNFe> lista;
    for (const TRetornoManager& a : autorizadas) lista.push_back({a.id_documento, a.protocolo, a.dataAutorizacao});
    const std::vector<TRetornoManager> gravadas = std::move(autorizadas);
    autorizadas.clear();
    bool juntas = true;
    try {
      Edoc::setarSituacaoNFeAutorizada(lista);
    } catch (const std::exception&) {
      // Nothing of the block stays: each answer is stored on its own, as when it is applied alone,
      // and the one the database refuses raises its error after those before it are logged.
      juntas = false;
    }
    for (const TRetornoManager& a : gravadas) {
      if (juntas) t_.gravarXmlAutorizada(a);
      else t_.atualizarSituacaoNFe(a, true);
      t_.registrarRetornoLog(a, "NFe");
      retorno = a;
    }
  };
  try {
    for (const TRetornoManager& entrada : protocolos) {
      TRetornoManager saida;
      if (!t_.montarRetornoLote(
              rows, entrada.chaveAcesso,
              [&](int id, const std::string& modo, TRetornoManager& s) { t_.montarRetornoNFe(id, entrada, s, modo); },
              saida))
        continue;
      // An EPEC invoice's authorisation also takes its registered event (atualizarSituacaoNFe).
      if (saida.situacao == "A" && !NFeEmEPEC(saida.chaveAcesso)) {
        autorizadas.push_back(std::move(saida));
        continue;
      }
      gravarAutorizadas();
      if (!t_.atualizarSituacaoNFe(saida, true)) t_.registrarRetornoLog(saida, "NFe");
      retorno = saida;
    }
  } catch (const std::exception&) {
    // The answers before the one that failed are stored, as they were before it.
    gravarAutorizadas();
    throw;
  }
  gravarAutorizadas();
}

namespace {

// One answer of an EPEC batch.
struct TRetornoEPEC {
  std::string chave, cStat, xMotivo, nProt, dhRegEvento, retEvento;
};

// The retEvento answers of the batch (the answer may still be wrapped in its SOAP envelope).
std::vector<TRetornoEPEC> LerRetornoEPEC(const std::string& resposta) {
  std::vector<TRetornoEPEC> r;
  for (std::size_t a = resposta.find("<retEvento"); a != std::string::npos; a = resposta.find("<retEvento", a + 1)) {
    const std::size_t b = resposta.find("</retEvento>", a);
    if (b == std::string::npos) break;
    const std::string t = resposta.substr(a, b + 12 - a);
    auto tag = [&t](const char* n) {
      return rtl::Trim(U_RetornoEdoc::extrairValorTag(t, std::string("<") + n, std::string("</") + n));
    };
    r.push_back({tag("chNFe"), tag("cStat"), tag("xMotivo"), tag("nProt"), tag("dhRegEvento"), t});
  }
  return r;
}

// The zone of the first dhEmi of the signed batch ("-03:00" when it has none).
std::string FusoDoLote(const std::string& assinado) {
  const std::string dhEmi = rtl::Trim(U_RetornoEdoc::extrairValorTag(assinado, "<dhEmi", "</dhEmi"));
  if (dhEmi.size() == 25 && (dhEmi[19] == '-' || dhEmi[19] == '+')) return dhEmi.substr(19);
  return "-03:00";
}

}  // namespace

void TEnvioNativo::registrarEPEC(db::TQuery& rows, const std::string& assinado, TRetornoManager& retorno) {
  const std::string fuso = FusoDoLote(assinado);
  t_.exibirLog("Enviando EPEC ao Ambiente Nacional...aguardando retorno da SEFAZ", ui::clBlack);
  const std::string resposta =
      t_.fvizNFe->EnviarEPEC("1", assinado, U_RetornoEdoc::formatarDataHoraEvento("", U_KORDA::DataHoraServidor()), fuso);
  Edoc::validaException(resposta, t_.delimitador);
  t_.exibirLog("Processando retorno...", ui::clBlack);
  const std::vector<TRetornoEPEC> eventos = LerRetornoEPEC(resposta);
  if (eventos.empty()) {
    // The batch itself was not received (a service paralysed or out of service): no EPEC stands
    // at the authority, so the invoices go back to typing and to the normal emission, and the user
    // is told what the authority answered.
    const std::string motivo =
        "EPEC não recebido pelo Ambiente Nacional: Código " +
        rtl::Trim(U_RetornoEdoc::extrairValorTag(resposta, "<cStat", "</cStat")) + "  " +
        rtl::Trim(U_RetornoEdoc::extrairValorTag(resposta, "<xMotivo", "</xMotivo"));
    voltarDigitacao(Ids(rows));
    t_.exibirLog(motivo, ui::clRed);
    ui::MessageDlg(motivo, ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  for (const TRetornoEPEC& e : eventos) {
    if (e.chave.empty() || !rows.Locate("CHAVE_ACESSO", rtl::Variant(e.chave))) continue;
    const int id = static_cast<int>(Numero(rows, "ID_NOTA_FISCAL"));
    TRetornoManager r;
    r.id_documento = id;
    r.chaveAcesso = e.chave;
    r.numero_documento = Trecho(e.chave, 26, 9);
    r.serie_documento = Trecho(e.chave, 23, 3);
    r.codigoRetorno = e.cStat;
    r.protocolo.clear();
    // 136: registered (the NF-e does not exist yet); 573: this key's EPEC was registered before
    // (its answer was lost): either way the invoice is issued in EPEC and waits for the normal send.
    if (e.cStat == "136" || e.cStat == "573") {
      r.situacao = "P";
      r.descricaoSituacao = "Processamento";
      r.descricaoRetorno = "NFe emitida em Contingência EPEC";
      r.descricaoFormaEmissao = "EPEC";
      t_.setarSituacaoNFeProcessamento(id);
      if (e.cStat == "136") {
        const std::string arquivo = LerBytes(t_.arquivoXmlDestinatario(e.chave, "-epec.xml"));
        gravarEventoEPEC(id, e.dhRegEvento, e.nProt, e.cStat, e.xMotivo, arquivo.empty() ? e.retEvento : arquivo);
      } else {
        // Its answer was lost: the registered event is added to the invoice's list once the key's
        // query gives it.
        recuperarEventoEPEC(id, e.chave);
      }
      t_.exibirLog("EPEC da NFe " + r.numero_documento + " registrado: Protocolo " + e.nProt + " - " + e.xMotivo,
                ui::clGreen);
    } else {
      // Nothing stands at the authority for this key: the invoice goes back to typing and to the
      // normal emission.
      r.situacao = "D";
      r.descricaoSituacao = t_.retornarDescricaoSituacao("D");
      r.descricaoRetorno = e.xMotivo;
      t_.setarSituacaoNFeDigitacao(id);
      Edoc::setarFormaEmissaoNFe(id, 1, t_.retornarMotivoContingencia());
    }
    t_.registrarRetornoLog(r, "NFe");
    retorno = r;
  }
}

void TEnvioNativo::voltarDigitacao(const std::vector<double>& ids) {
  for (double id : ids) {
    t_.setarSituacaoNFeDigitacao(id);
    Edoc::setarFormaEmissaoNFe(id, 1, t_.retornarMotivoContingencia());
  }
}

void TEnvioNativo::gravarEventoEPEC(int id, const std::string& dhRegEvento, const std::string& protocolo,
                                    const std::string& situacao, const std::string& motivo, const std::string& xml) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "BEGIN\n"
      "  INSERT INTO KORDA_NFE.NOTA_FISCAL_EVENTOS (ID_NOTA_FISCAL_EVENTOS, ID_NOTA_FISCAL, DATA_HORA, TIPO,\n"
      "         PROTOCOLO, SITUACAO, MOTIVO, XML)\n"
      "  VALUES (KORDA_NFE.SQ_NOTA_FISCAL_EVENTOS.NEXTVAL, :id, TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'), 'EPEC',\n"
      "          :protocolo, :situacao, :motivo, :xml);\n"
      "  COMMIT;\n"
      "END;");
  q.ParamByName("id").SetAsInteger(id);
  q.ParamByName("data").SetAsString(U_RetornoEdoc::formatarDataHoraRetorno(dhRegEvento));
  q.ParamByName("protocolo").SetAsString(protocolo);
  q.ParamByName("situacao").SetAsString(situacao);
  q.ParamByName("motivo").SetAsString(motivo);
  q.ParamByName("xml").SetAsString(xml);
  q.ExecSQL();
}

void TEnvioNativo::recuperarEventoEPEC(int id, const std::string& chave) {
  if (!t_.fvizNFe || chave.size() != 44) return;
  db::TQuery existe("Data_Base");
  existe.SQL.SetText(
      "SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_EVENTOS WHERE ID_NOTA_FISCAL = :id AND TIPO = 'EPEC' "
      "AND SITUACAO = '136'");
  existe.ParamByName("id").SetAsInteger(id);
  existe.Open();
  if (existe.Fields(0)->AsInteger() > 0) return;
  std::string arquivo = LerBytes(t_.arquivoXmlDestinatario(chave, "-epec.xml"));
  if (arquivo.empty()) {
    // The component keeps the registered event of the key's query as the recipient file.
    try {
      t_.fvizNFe->ConsultarNF(chave);
    } catch (const std::exception& e) {
      t_.exibirLog("EPEC da NFe " + Trecho(chave, 26, 9) + " registrado, mas não obtido na consulta: " + e.what(),
                ui::clRed);
      return;
    }
    arquivo = LerBytes(t_.arquivoXmlDestinatario(chave, "-epec.xml"));
  }
  if (arquivo.empty()) return;
  const std::size_t ret = arquivo.find("<retEvento");
  const std::string retEvento = ret == std::string::npos ? std::string() : arquivo.substr(ret);
  auto tag = [&retEvento](const char* n) {
    return rtl::Trim(U_RetornoEdoc::extrairValorTag(retEvento, std::string("<") + n, std::string("</") + n));
  };
  if (tag("cStat") != "136") return;
  gravarEventoEPEC(id, tag("dhRegEvento"), tag("nProt"), "136", tag("xMotivo"), arquivo);
  t_.exibirLog("EPEC da NFe " + Trecho(chave, 26, 9) + " registrado: Protocolo " + tag("nProt") + " - " + tag("xMotivo"),
            ui::clGreen);
}

bool TF_eDoc_Nativo::reenviarEPEC(const TRetornoManager& r) { return fEnvio.reenviarEPEC(r); }

bool TEnvioNativo::reenviarEPEC(const TRetornoManager& r) {
  // Only from the normal mode (the resolve road), and not from inside its own send.
  if (fReenviandoEPEC || !t_.fvizNFe || t_.fvizNFe->GetModoOperacao() != Edoc::moNormal) return false;
  fReenviandoEPEC = true;
  try {
    const int id = static_cast<int>(r.id_documento);
    t_.exibirLog("Envio NFe...", ui::clBlack);
    db::TQuery doc("Data_Base");
    doc.SQL.SetText(
        "SELECT ID_NOTA_FISCAL, CHAVE_ACESSO, NVL(NUMERO_DOCUMENTO, NUMERO) NUMERO_DOCUMENTO, FORMA_EMISSAO\n"
        "  FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota_fiscal");
    doc.ParamByName("id_nota_fiscal").SetAsInteger(id);
    doc.Open();
    rtl::TStringList lote;
    t_.iniciarLoteNFe(lote);
    t_.setarSituacaoNFeProcessamento(id);
    Edoc::TNFe nfe;
    nfe.id_nota = id;
    t_.gerarTx2NFe(nfe);
    t_.acrescentarDocumentoLote(lote, *nfe.NFe);
    t_.exibirLog("Enviando NFe...aguardando retorno da SEFAZ", ui::clBlack);
    TRetornoManager saida;
    transmitirNFeComponente(doc, lote, 1, saida);
  } catch (const std::exception& e) {
    // It was not sent.
    manterEPECEmProcessamento(r, e.what());
  }
  fReenviandoEPEC = false;
  return true;
}

bool TEnvioNativo::manterEPECEmProcessamento(const TRetornoManager& r, const std::string& motivo) {
  if (!fReenviandoEPEC) return false;
  t_.exibirLog("NFe " + r.numero_documento + " em Contingência EPEC continua em Processamento: " + motivo, ui::clRed);
  return true;
}

// ---- answers

void TF_eDoc_Nativo::montarRetornoNFe(int id, const TRetornoManager& entrada, TRetornoManager& retorno,
                                      const std::string& modo) {
  TRetornoManager r;
  try {
    converterRetornoNFe(entrada, r, id);
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Atenção! O Gestor eDoc encontrou problemas com esta NFe! Verifique! ") + "\r" +
                         e.what());
  }
  montarRetornoContingencia(id, entrada.descricaoSituacao, r, modo, retorno);
}

void TF_eDoc_Nativo::montarRetornoContingencia(int id, const std::string& texto, const TRetornoManager& r,
                                               const std::string& modo, TRetornoManager& retorno) {
  const std::string t = rtl::UpperCase(texto);
  bool contingencia = false;
  if (modo == "FS-DA") contingencia = Contem(t, "REGISTRADA") && Contem(t, "999");
  else if (modo == "CONTINGENCIA") contingencia = Contem(t, "REGISTRADA");
  else if (modo == "DPEC") contingencia = Contem(t, "DPEC") && Contem(t, "124") && Contem(t, "RECEBIDO");
  else if (modo == "EPEC")
    contingencia = Contem(t, "EPEC") && Contem(t, "124") && (Contem(t, "RECEBIDO") || Contem(t, "ENVIAD"));
  TRetornoManager s;
  s.id_documento = id;
  s.protocolo = r.protocolo;
  s.chaveAcesso = r.chaveAcesso;
  s.digitoChaveAcesso = r.digitoChaveAcesso;
  s.codigoRetorno = r.codigoRetorno;
  s.descricaoRetorno = r.descricaoRetorno;
  s.situacao = r.situacao;
  s.descricaoSituacao = r.descricaoSituacao;
  s.eMailEnviado = r.eMailEnviado;
  s.destinatariosEmail = r.destinatariosEmail;
  s.descricaoFormaEmissao = r.descricaoFormaEmissao;
  s.dataCancelamento = r.dataCancelamento;
  s.dataAutorizacao = r.dataAutorizacao;
  s.serie_documento = r.serie_documento;
  s.numero_documento = r.numero_documento;
  s.xmlDestinatario = r.xmlDestinatario;
  s.protocoloCancelamento = r.protocoloCancelamento;
  s.dataEncerramento = r.dataEncerramento;
  s.protocoloEncerramento = r.protocoloEncerramento;
  if (contingencia) {
    s.codigoRetorno = modo == "FS-DA" || modo == "CONTINGENCIA" ? "999" : "124";
    s.situacao = "P";
    s.descricaoSituacao = "Processamento";
    s.descricaoRetorno =
        modo == "CONTINGENCIA" ? std::string("MDFe emitido em Contingência") : "NFe emitida em Contingência " + modo;
    s.descricaoFormaEmissao = modo;
  }
  retorno = s;
}

void TF_eDoc_Nativo::converterRetornoNFe(const TRetornoManager& a, TRetornoManager& retorno, double id) {
  try {
    TRetornoManager r;
    r.id_documento = id;
    r.chaveAcesso = a.chaveAcesso;
    r.digitoChaveAcesso = a.chaveAcesso.empty() ? std::string() : a.chaveAcesso.substr(a.chaveAcesso.size() - 1);
    r.modeloDocumento = Trecho(a.chaveAcesso, 21, 2);
    r.serie_documento = Trecho(a.chaveAcesso, 23, 3);
    r.numero_documento = Trecho(a.chaveAcesso, 26, 9);
    r.formaEmissao = Trecho(a.chaveAcesso, 35, 1);
    r.EPEC = r.modeloDocumento == "55" && (Contem(a.descricaoSituacao, " EPEC ") || r.formaEmissao == "4");
    r.codigoRetorno = a.situacao;
    r.descricaoRetorno = a.descricaoSituacao;
    r.protocolo = a.protocolo;
    r.dataAutorizacao = a.dataAutorizacao;
    r.dataCancelamento = a.dataCancelamento;
    r.protocoloCancelamento = a.protocoloCancelamento;
    r.dataEncerramento = a.dataEncerramento;
    r.protocoloEncerramento = a.protocoloEncerramento;
    r.situacao = U_RetornoEdoc::retornarSituacaoPorCodigo(rtl::StrToInt(rtl::Trim(a.situacao)));
    r.xmlDestinatario = a.XML ? a.XML->Text() : std::string();
    r.XML = a.XML;
    if (!r.situacao.empty()) r.descricaoSituacao = retornarDescricaoSituacao(r.situacao);
    retorno = r;
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Atenção! O Gestor eDoc encontrou problemas com este documento! Verifique! ") +
                         "\r" + e.what());
  }
}

bool TF_eDoc_Nativo::atualizarSituacaoNFe(const TRetornoManager& r, bool reenviar) {
  const double id = r.id_documento;
  if (r.situacao == "A") {
    setarSituacaoNFeAutorizada(r.protocolo, r.dataAutorizacao, "A", id);
    gravarXmlAutorizada(r);
    // An NF-e issued in EPEC whose EPEC answer was lost: its registered event joins its list now.
    if (NFeEmEPEC(r.chaveAcesso))
      fEnvio.recuperarEventoEPEC(static_cast<int>(id), r.chaveAcesso);
  } else if (r.situacao == "G") {
    setarSituacaoNFeDenegada(id);
  } else if (r.situacao == "C") {
    // Settled here (the cancellation's answer was lost): the ERP records the justification the
    // authority registered (the one the user typed), not a default of its own.
    if (const std::string registrada = JustificativaCancelamentoRegistrada(r); !registrada.empty())
      vCancelamento.justificativa = registrada;
    // What is stored is the registered cancellation the component kept from the query (its file),
    // not the query's answer.
    const std::string evento = LerBytes(arquivoXmlDestinatario(r.chaveAcesso, "-caneve.xml"));
    setarSituacaoNFeCancelada(id, r.protocoloCancelamento, r.dataCancelamento,
                              evento.empty() ? r.xmlDestinatario : evento);
  } else if (r.situacao == "P") {
    setarSituacaoNFeProcessamento(id);
    validarRegraTransportadora(id);
    if (r.EPEC && reenviar) return reenviarEPEC(r);
  } else if (r.situacao == "D" && NFeEmEPEC(r.chaveAcesso) &&
             fEnvio.manterEPECEmProcessamento(r, "Código " + rtl::Trim(r.codigoRetorno) + "  " + r.descricaoRetorno)) {
    // The authority refused the normal send of an EPEC invoice sent again: it waits in processing
    // with its key, as when that send cannot be built, and the refusal is told.
    return true;
  } else if (r.situacao == "D" && r.EPEC && reenviar && rtl::Trim(r.codigoRetorno) == "217") {
    // An EPEC invoice the authority does not know yet: its contingency is registered under this
    // key, so it is sent now in normal transmission instead of going back to typing (which would
    // give it a new key and leave the registered EPEC without its NF-e).
    return reenviarEPEC(r);
  } else if (r.situacao == "D") {
    descartarNFe(r.chaveAcesso, id);
    setarSituacaoNFeDigitacao(id);
    Edoc::setarFormaEmissaoNFe(id, 1, retornarMotivoContingencia());
  }
  return false;
}

void TF_eDoc_Nativo::registrarRetornoLog(const TRetornoManager& r, const std::string& tipo) {
  const std::string& s = r.situacao;
  const std::string verde = tipo + ": " + r.numero_documento + " : " + r.descricaoRetorno;
  const std::string codigo =
      tipo + ": " + r.numero_documento + " : Código " + rtl::Trim(r.codigoRetorno) + "  " + r.descricaoRetorno;
  const std::string& f = r.descricaoFormaEmissao;
  if ((s == "P" && (f == "FS-DA" || f == "DPEC" || f == "SCAN" || f == "EPEC")) || s == "C")
    exibirLog(verde, ui::clGreen);
  else if (s == "P" || s == "D" || s == "G")
    exibirLog(codigo, ui::clRed);
  else if (s != "A")
    exibirLog(codigo, ui::clBlack);
  else
    exibirLog(verde, ui::clGreen);
}

// ---- state setters of the screen

void TF_eDoc_Nativo::setarSituacaoNFeProcessamento(double id) { Edoc::setarSituacaoNFeProcessamento(id); }
void TF_eDoc_Nativo::setarSituacaoNFeAutorizada(const std::string& protocolo, const std::string& data,
                                                const std::string& situacao, double id) {
  Edoc::setarSituacaoNFeAutorizada(protocolo, data, situacao, id);
}
void TF_eDoc_Nativo::setarSituacaoNFeDenegada(double id) { Edoc::setarSituacaoNFeDenegada(id); }
void TF_eDoc_Nativo::setarSituacaoNFeDigitacao(double id) { Edoc::setarSituacaoNFeDigitacao(id); }
void TF_eDoc_Nativo::setarSituacaoNFeImpressa(double id) { Edoc::setarSituacaoNFeImpressa(id); }
void TF_eDoc_Nativo::setarReciboNFe(int id, const std::string& recibo) { Edoc::setarReciboNFe(id, recibo); }
void TF_eDoc_Nativo::setarXmlNFe(int id, const rtl::TStringList& xml) { Edoc::setarXmlNFe(id, xml); }
std::string TF_eDoc_Nativo::retornarDescricaoSituacao(const std::string& situacao) {
  return Edoc::retornarDescricaoSituacao(situacao);
}

// ---- small services

std::string TF_eDoc_Nativo::arquivoXmlDestinatario(const std::string& chave, const std::string& final) {
  if (!fvizNFe || chave.empty()) return {};
  const std::string pasta = fvizNFe->GetDiretorioXmlDestinatario();
  return pasta.empty() ? std::string() : pasta + chave + final;
}

void TF_eDoc_Nativo::atualizarSelecao(db::TQuery& rows) {
  try {
    db::TQuery* lista = retornarListaAtiva();
    const std::vector<double> ids = Ids(rows);
    if (!lista) return;
    lista->Close();
    lista->Open();
    for (double id : ids) {
      if (!lista->Locate("ID_NOTA_FISCAL", rtl::Variant(id))) continue;
      if (lista->FindField("SEL")) {
        lista->Edit();
        lista->FieldByName("SEL")->SetAsInteger(1);
        lista->Post();
      }
      if (abaVisivel(TabSheetNFe) && Campo(*lista, "SITUACAO") == "C") GroupBoxCancelamento->Visible = true;
    }
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clBlack);
  }
}

void TF_eDoc_Nativo::habilitarBotoes(bool habilitar, bool manterAuxiliares) {
  for (ui::TControl* b : {btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta,
                          btnInutiliza, btnEncerra, btnAtualizaStatus})
    b->Enabled = habilitar;
  for (ui::TControl* b : {static_cast<ui::TControl*>(btnObservacoesRomaneio), static_cast<ui::TControl*>(btnDocumentos),
                          static_cast<ui::TControl*>(btnTermoCompromisso),
                          static_cast<ui::TControl*>(btnObservacoesCompraGado),
                          static_cast<ui::TControl*>(btnComprovante)})
    b->Enabled = habilitar || manterAuxiliares;
}

double TF_eDoc_Nativo::retornarTipoDocumento(double id) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("SELECT TIPO_DOCUMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota_fiscal");
  q.ParamByName("id_nota_fiscal").SetAsFloat(id);
  q.Open();
  return q.IsEmpty() ? 0 : Numero(q, "TIPO_DOCUMENTO");
}

void TF_eDoc_Nativo::atualizarFormaEmissaoNFe(db::TQuery& rows, Edoc::TNFe& nfe) {
  Edoc::TFormaEmissao forma;
  retornarFormaEmissao(forma);
  nfe.descricaoFormaEmissao = forma.descricao;
  // The motive shown on the screen travels with every stamp.
  Edoc::setarFormaEmissaoProcessamentoNFe(Numero(rows, "ID_NOTA_FISCAL"), forma.codigo, retornarMotivoContingencia());
}

void TF_eDoc_Nativo::atualizarNumeroNota(db::TQuery& rows) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT NVL(NUMERO_DOCUMENTO, NUMERO) NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO, FORMA_EMISSAO\n"
      "  FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota_fiscal");
  q.ParamByName("id_nota_fiscal").SetAsFloat(Numero(rows, "ID_NOTA_FISCAL"));
  q.Open();
  if (q.IsEmpty()) return;
  rows.Edit();
  for (const char* c : {"NUMERO_DOCUMENTO", "SERIE", "CHAVE_ACESSO", "FORMA_EMISSAO"})
    if (auto* f = rows.FindField(c)) f->SetAsVariant(q.FieldByName(c)->Value());
  rows.Post();
  ui::Application()->ProcessMessages();
}

void TF_eDoc_Nativo::validarDataFaturamentoRomaneios() {
  if (vParametroDataFaturamento != 1 || !Q_Romaneio.Active()) return;
  for (Q_Romaneio.First(); !Q_Romaneio.Eof(); Q_Romaneio.Next()) {
    if (Numero(Q_Romaneio, "FORMA_EMISSAO") != 1) continue;
    auto* saida = Q_Romaneio.FindField("DATA_SAIDA");
    const std::string data = saida && !saida->IsNull() ? rtl::FormatDateTime("dd/mm/yyyy", saida->AsDateTime()) : "";
    Edoc::validarDataFaturamento(vDataFaturamento, data, vCodigoEmpresa);
  }
  Q_Romaneio.First();
}

void TEnvioNativo::enviar_nfeEpec_completo(db::TQuery& rows) {
  try {
    std::string lote;
    const auto inicio = rows.RecNo();
    for (; !rows.Eof(); rows.Next()) lote += Campo(rows, "ARQUIVO_NFE");
    rows.SetRecNo(inicio);
    TRetornoManager envio;
    const std::string resposta = t_.fvizNFe->EnviarNF("1", lote, false);
    U_RetornoEdoc::lerRetornoEnvioLote(resposta, envio);
    Edoc::validaException(resposta, t_.delimitador);
    t_.exibirLog("Processando retorno...", ui::clBlack);
    if (envio.situacao != "103") return;
    U_KORDA::TRetornoRecibo recibo;
    U_RetornoEdoc::lerRetornoConsultaRecibo(t_.fvizNFe->ConsultarRecibo(envio.recibo), rows.RecordCount(), recibo);
    for (TRetornoManager entrada : recibo.protNFe) {
      if (entrada.chaveAcesso.empty() || !rows.Locate("CHAVE_ACESSO", rtl::Variant(entrada.chaveAcesso))) continue;
      const int id = static_cast<int>(Numero(rows, "ID_NOTA_FISCAL"));
      t_.setarReciboNFe(id, envio.recibo);
      entrada.XML = Linhas(Campo(rows, "ARQUIVO_NFE"));
      Edoc::TFormaEmissao forma;
      t_.retornarFormaEmissao(forma);
      TRetornoManager saida;
      t_.montarRetornoNFe(id, entrada, saida, forma.descricao);
      if (!t_.atualizarSituacaoNFe(saida, true)) t_.registrarRetornoLog(saida, "NFe");
    }
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

void TF_eDoc_Nativo::Registra_Log_Retorno(const std::string& form, const std::string& action,
                                          const std::string& observacao) {
  try {
    db::TQuery q("Data_Base");
    q.SQL.SetText(
        "BEGIN\n"
        "  INSERT INTO KORDA.LOG_KORDA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
        "  VALUES (USER, SYSDATE, :form, :action, :observacao);\n"
        "  COMMIT;\n"
        "END;");
    q.ParamByName("form").SetAsString(form);
    q.ParamByName("action").SetAsString(action);
    q.ParamByName("observacao").SetAsString(observacao);
    q.ExecSQL();
  } catch (const std::exception&) {
  }
}

}  // namespace U_eDoc_Nativo
