// Cancellation of the native manager's documents (authorised NF-e and NFC-e, CT-e, MDF-e, and the
// printed invoices of companies that do not issue electronically), number voiding and the billing
// undo of load-manifest invoices and of CT-e.
#include <filesystem>
#include <functional>
#include <vector>

#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/control/U_eDocNFeCancelamento.h"
#include "edoc/events/U_Inutilizacao_eDoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;

namespace {

using namespace campos;

db::TDatabase& Banco() { return db::TQuery("Data_Base").Database(); }

void IniciaTransacao() {
  if (!Banco().InTransaction()) Banco().StartTransaction();
}
void Confirma() {
  if (Banco().InTransaction()) Banco().Commit();
}
void Desfaz() {
  if (Banco().InTransaction()) Banco().Rollback();
}

const char* const kSqlCancelamento =
    "SELECT N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, NVL(N.NUMERO_DOCUMENTO, N.NUMERO) NUMERO_DOCUMENTO, N.SERIE,\n"
    "       N.SITUACAO, N.JUSTIFICATIVA_CANCELAMENTO, N.DATA_EMISSAO,\n"
    "       NVL(N.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_NFE, N.PROTOCOLO NUMERO_PROTOCOLO, N.ESPECIE,\n"
    "       ES.FUSO_HORARIO, S.ID_CUPOM\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = E.UF\n"
    "  LEFT JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal";

// The cancellation answer's protocol, justification, user and date on a CT-e or MDF-e row.
void GravarRetornoCancelamento(const std::string& tabela, const std::string& situacao, const std::string& chave,
                               double id, const std::string& protocolo, const std::string& justificativa,
                               const std::string& data) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("BEGIN /*PRG #6751*/\n  UPDATE " + tabela +
                " SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo,\n"
                "         JUSTIFICATIVA_CANCELAMENTO = :justificativa, USUARIO_CANCELAMENTO = :usuario,\n"
                "         DATA_CANCELAMENTO = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'), " +
                situacao + " = 'C'\n   WHERE " + chave + " = :id;\nEND;");
  q.ParamByName("protocolo").SetAsString(protocolo);
  q.ParamByName("justificativa").SetAsString(justificativa);
  q.ParamByName("usuario").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
  q.ParamByName("data").SetAsString(data);
  q.ParamByName("id").SetAsFloat(id);
  q.ExecSQL();
}

// A CT-e or MDF-e row cancelled with its event XML (kept when none is given) and date, inside the
// replication mode, committed.
void GravarCancelado(const std::string& tabela, const std::string& situacao, const std::string& chave, double id,
                     const std::string& xml, const std::string& data, const std::string& extra) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("BEGIN /*PRG #6751*/\n  KORDA.PKG_RPL.ENABLE_REPLICATION_MODE;\n  UPDATE " + tabela + " SET " + situacao +
                " = 'C'" + extra +
                ", XML_CANCELAMENTO = NVL(:xml_cancelamento, XML_CANCELAMENTO),\n"
                "         DATA_CANCELAMENTO = TO_DATE(:data_cancelamento, 'DD/MM/YYYY HH24:MI:SS')\n   WHERE " +
                chave +
                " = :id;\n  COMMIT;\n  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEXCEPTION WHEN OTHERS THEN\n"
                "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n  RAISE;\nEND;");
  if (xml.empty()) q.ParamByName("xml_cancelamento").SetAsString("");
  else q.ParamByName("xml_cancelamento").SetAsMemo(xml);
  q.ParamByName("data_cancelamento").SetAsString(data);
  q.ParamByName("id").SetAsFloat(id);
  q.ExecSQL();
}

// After a refused cancellation event the document's query at the tax authority decides: still
// authorised there, it goes back to "A" (the "P" set before the event would hide an authorised
// document that nothing here would settle); a query that fails or says anything else leaves "P"
// for Resolve.
bool AindaAutorizado(const std::function<std::string()>& consultar) {
  try {
    TRetornoManager lido;
    U_RetornoEdoc::lerRetornoConsultaDocumento(consultar(), lido);
    return U_RetornoEdoc::retornarSituacaoPorCodigo(rtl::StrToIntDef(lido.situacao, 0)) == "A";
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// ---- entry

void TF_eDoc_Nativo::btnCancelaClick() {
  validarDataFaturamentoRomaneios();
  if (FSemControle)
    AvisoEAborta(
        "Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.");
  cancelarFacade();
}

CancelamentoEdoc::TF_CancelamentoEdoc* TF_eDoc_Nativo::criarDialogoCancelamento() {
  return new U_eDocNFeCancelamento::TF_eDocNFeCancelamento(
      ui::Application(), &Q_NFeSelecionada, &Q_ParametrosVendas, abaVisivel(TabSheetRomaneio),
      [this](ui::TComponent* s) { InformacoesDoCancelamento(s); });
}

void TF_eDoc_Nativo::cancelarFacade() {
  if (abaMDFeVisivel()) {
    verificaSelecaoCancelamentoMDFe(*selecionarMDFe());
    if (!Confirma("Deseja realmente Cancelar esta(s) MDFe(s)?")) return;
    executarRodadaCancelamento(true, [this] { gerenciaCancelamentoMDFe(*selecionarMDFe()); }, [] {});
  } else if (contextoCTe()) {
    db::TQuery& selecao = *selecionarCTe();
    validarCancelamentoCTe(selecao);
    if (!Confirma("Deseja realmente Cancelar esta(s) CTe(s)?")) return;
    // The insurance step takes the CT-e of the run: the list refreshed by the run marks none of
    // those it cancelled, so they are not selected from its marks again.
    std::vector<rtl::Variant> ids;
    for (selecao.First(); !selecao.Eof(); selecao.Next()) ids.push_back(selecao.FieldByName("ID_CTE")->Value());
    auto concluir = [this, &ids] {
      U_KORDA::LimpaClausulaIn(1);
      for (const rtl::Variant& id : ids) U_KORDA::InsereClausulaIn(1, id);
      Q_CTeSelecionado.Close();
      Q_CTeSelecionado.Open();
      concluirCancelamentoCTe(Q_CTeSelecionado);
    };
    try {
      executarRodadaCancelamento(true, [this] { gerenciaCancelamentoCTe(*selecionarCTe()); }, [this] {
        db::TQuery* l = &Q_Cte;
        if (abaMostrada(TabSheetViagem)) l = &Q_Viagem;
        l->Close();
        l->Open();
      });
    } catch (...) {
      concluir();
      throw;
    }
    concluir();
  } else {
    verificaSelecaoCancelamento(*selecionarNFe());
    if (!Confirma("Deseja realmente Cancelar esta(s) NFe(s)?")) return;
    executarRodadaCancelamento(false, [this] {
      gerenciaCancelamento(*selecionarNFe());
      if (utilizaSistemaMonitoramento) Passos().atualizarMonitoramentoCancelamento(*this);
    }, [this] { atualizarSelecao(Q_NFeSelecionada); });
    if (vCancelamento.confirmado && abaVisivel(TabSheetNFe)) GroupBoxCancelamento->Visible = true;
  }
}

// One run: the dialog created once, the settings cleared, the buttons off meanwhile; an exception
// refreshes the list and reaches the log.
void TF_eDoc_Nativo::executarRodadaCancelamento(bool reabrirParametros, const std::function<void()>& rodada,
                                                const std::function<void()>& atualizar) {
  if (reabrirParametros) {
    Q_ParametrosVendas.Close();
    Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaListaAtiva());
    Q_ParametrosVendas.Open();
  }
  fDialogoCancelamento = criarDialogoCancelamento();
  RichProgresso->Clear();
  vCancelamento.justificativa.clear();
  vCancelamento.confirmado = false;
  habilitarBotoes(false, false);
  bool confirmado = false;
  try {
    rodada();
    confirmado = vCancelamento.confirmado;
  } catch (const rtl::EAbort&) {
    confirmado = vCancelamento.confirmado;
  } catch (const std::exception& e) {
    confirmado = vCancelamento.confirmado;
    try {
      atualizar();
    } catch (const std::exception&) {
    }
    exibirLog(e.what(), ui::clRed);
  }
  fDialogoCancelamento->Free();
  fDialogoCancelamento = nullptr;
  // The dialog's release tells the callback that nothing more is to be cancelled.
  vCancelamento.confirmado = confirmado;
  habilitarBotoes(true, false);
}

bool TF_eDoc_Nativo::confirmarCancelamento() {
  fDialogoCancelamento->MemoJustificativaCancelamento->Clear();
  fDialogoCancelamento->validaReimpressao(vCancelamento.tipoReimpressao);
  fDialogoCancelamento->ShowModal();
  return vCancelamento.confirmado;
}

void TF_eDoc_Nativo::InformacoesDoCancelamento(ui::TComponent* sender) {
  auto* f = dynamic_cast<U_eDocNFeCancelamento::TF_eDocNFeCancelamento*>(sender);
  if (!f) return;
  vCancelamento.justificativa = f->justificativa();
  vCancelamento.reimprime = f->vReimprime;
  vCancelamento.confirmado = f->vCancelar;
  vCancelamento.motivo = f->vMotivoCancelamento;
  vCancelamento.recepcao = f->vRecepcaoFisica;
  vCancelamento.pedidoDestino = f->vPedidoDestino;
  vCancelamento.variosComLeitor = f->vVariosDocumentosComLeitor;
}

void TF_eDoc_Nativo::dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                                       int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota) {
  vCancelamento.justificativa = justificativa;
  vCancelamento.motivo = motivo;
  vCancelamento.reimprime = reimprime;
  vCancelamento.recepcao = id_recepcao_produto;
  vCancelamento.pedidoDestino = sequencial_pedido_destino;
  vCancelamento.confirmado = cancelamento_nota;
}

// ---- NF-e

void TF_eDoc_Nativo::verificaSelecaoCancelamento(db::TQuery& q) {
  vCancelamento.tipoReimpressao = "0";
  std::string recusadas;
  int n = 0, scan = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    if (VerificaBO(static_cast<int>(Numero(q, "ID_NOTA_FISCAL")))) {
      ui::MessageDlg("Nota fiscal [" + rtl::FormatFloat("00000000", Numero(q, "NUMERO_DOCUMENTO")) + "] " + "\r" +
                         "contem Ocorrencia de Devolução não podendo ser cancelada!",
                     ui::TMsgDlgType::mtInformation, ui::mbOK);
      continue;
    }
    if (Campo(q, "SITUACAO") != "A") recusadas += (recusadas.empty() ? "" : ",") + Campo(q, "NUMERO_DOCUMENTO");
    if (Campo(q, "TIPO_DOCUMENTO") == "1") vCancelamento.tipoReimpressao = "1";
    ++n;
    if (Numero(q, "FORMA_EMISSAO") == 3) ++scan;
  }
  q.First();
  if (!recusadas.empty())
    AvisoEAborta("Não é permitido o cancelamento da(s) nota(s) " + recusadas +
                 " pois somente é permitido o cancelamento de notas fiscais Autorizadas! ");
  if (n == 0) AvisoEAborta("Atenção! Selecione uma nota para prosseguir! ");
  Edoc::TFormaEmissao forma;
  retornarFormaEmissao(forma);
  if (forma.codigo != 3 && scan > 0)
    AvisoEAborta(
        "Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada transmitida em "
        "Contigência SCAN ");
  if (V_ValidaSigSifApuracaoFechamentoAbate)
    AvisoEAborta(
        "Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso seja "
        "necessário reabra a apuração.!");
  if (V_ExistGuiaRecolhimento)
    AvisoEAborta(
        "Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
        "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir com o "
        "cancelamento.");
}

bool TF_eDoc_Nativo::VerificaBO(int AID_NFe) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT COUNT(*) QTDE FROM KORDA_MAT.NOTA_SAIDA S\n"
      "  JOIN KORDA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B ON B.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
      " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal");
  q.ParamByName("id_nota_fiscal").SetAsInteger(AID_NFe);
  q.Open();
  return Numero(q, "QTDE") > 0;
}

void TF_eDoc_Nativo::gerenciaCancelamento(db::TQuery& q) {
  abrirParametros();
  Q_ParametrosVendas.Close();
  Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetAsInteger(Campo(Q_Parametros, "CODIGO_EMPRESA").empty()
                                                                     ? empresaListaAtiva()
                                                                     : static_cast<int>(Numero(Q_Parametros, "CODIGO_EMPRESA")));
  Q_ParametrosVendas.Open();
  if (!confirmarCancelamento()) return;
  std::vector<double> ids;
  for (q.First(); !q.Eof(); q.Next()) ids.push_back(Numero(q, "ID_NOTA_FISCAL"));
  for (double id : ids) {
    if (q.Locate("ID_NOTA_FISCAL", rtl::Variant(id)) == false) continue;
    if (Numero(Q_ParametrosVendas, "UTILIZA_NFE") != 0) executarCancelamentoNFe(id);
    else cancelarNotaImpressa(id);
  }
  atualizarSelecao(q);
}

void TF_eDoc_Nativo::abrirCancelamento(double id) {
  Q_cancelamento.Close();
  Q_cancelamento.SQL.SetText(kSqlCancelamento);
  Q_cancelamento.ParamByName("id_nota_fiscal").SetAsFloat(id);
  Q_cancelamento.Open();
}

void TF_eDoc_Nativo::executarCancelamentoNFe(double id) {
  abrirCancelamento(id);
  if (Campo(Q_cancelamento, "SITUACAO") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!");
    return;
  }
  if (possuiMDFeAtivo(0, id)) {
    Aviso("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"" +
          Campo(Q_MDFeDocumentos, "DESCRICAO_SITUACAO") + "\"!");
    return;
  }
  if (!FIs_NFCe) setarSituacaoNFeProcessamento(id);
  vCancelamento.ultimaMensagem.clear();
  if (!vCancelamento.confirmado) return;
  try {
    exibirLog("Configurando Cancelamento...", ui::clBlack);
    IniciaTransacao();
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    const std::string chave = Campo(Q_cancelamento, "CHAVE_ACESSO");
    // The ERP's record runs inside the transaction, before the request: a refused cancellation
    // leaves the ERP as it was. An NFC-e's coupon is cancelled in the same transaction for the
    // same reason.
    if (FIs_NFCe)
      setarSituacaoCupomCancelado(Numero(Q_cancelamento, "ID_CUPOM"),
                                  rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", U_KORDA::DataHoraServidor()),
                                  U_KORDA::UsuarioAtual(), vCancelamento.justificativa);
    else
      registrarCancelamentoNFe(static_cast<int>(id), Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE")->AsDateTime());
    const TCancelamentoTransporte c = cancelarNFeNoTransporte(id, chave);
    const TRetornoManager& consulta = c.documento;
    if (consulta.situacao != "C") {
      Desfaz();
      // Still authorised where it was issued: the document goes back to "A" (the "P" set before the
      // request would otherwise hide an authorised invoice); an unknown outcome stays "P" for Resolve.
      if (consulta.situacao == "A") {
        Edoc::setarSituacaoNFeAutorizada(Campo(Q_cancelamento, "NUMERO_PROTOCOLO").empty() ? consulta.protocolo
                                                                                           : Campo(Q_cancelamento,
                                                                                                   "NUMERO_PROTOCOLO"),
                                         consulta.dataAutorizacao.empty()
                                             ? rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", U_KORDA::DataHoraServidor())
                                             : consulta.dataAutorizacao,
                                         "A", id);
      }
      exibirLog("", ui::clRed);
      exibirLog(c.mensagem, ui::clRed);
    } else {
      Confirma();
      if (c.gravar) {
        setarSituacaoNFeCancelada(id, consulta.protocoloCancelamento, consulta.dataCancelamento, c.xml, false);
        Passos().cancelarFaturamentoSupplierPay(*this, id);
      }
      exibirLog("", ui::clGreen);
      exibirLog(c.mensagem, ui::clGreen);
    }
    vCancelamento.ultimaMensagem.clear();
  } catch (const std::exception& e) {
    if (!Q_ParametrosVendas.Active()) {
      Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaListaAtiva());
      Q_ParametrosVendas.Open();
    }
    if (Numero(Q_ParametrosVendas, "UTILIZA_NFE") != 0)
      ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da NFe.") + "\r" +
                         "Verifique a mensagem destacada em vermelho no campo \"Progresso\" !",
                     ui::TMsgDlgType::mtError, ui::mbOK);
    else
      ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da NFe.") + "\r" +
                         "Segue abaixo o erro retornado." + "\r" + e.what(),
                     ui::TMsgDlgType::mtError, ui::mbOK);
    Desfaz();
    throw rtl::Exception(e.what());
  }
}

TF_eDoc_Nativo::TCancelamentoTransporte TF_eDoc_Nativo::cancelarNFeNoTransporte(double id, const std::string& chave) {
  const std::string dataHora = U_RetornoEdoc::formatarDataHoraEvento("", U_KORDA::DataHoraServidor());
  std::string resposta;
  if (FIs_NFCe) {
    if (!fvizNFCe) throw rtl::Exception("Componente NFC-e não disponível nesta instalação.");
    resposta = fvizNFCe->CancelarNF(chave, Campo(Q_cancelamento, "NUMERO_PROTOCOLO"), vCancelamento.justificativa,
                                    dataHora, 1, Campo(Q_cancelamento, "FUSO_HORARIO"), "1");
  } else {
    if (!fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
    resposta = fvizNFe->CancelarNFeEvento(chave, Campo(Q_cancelamento, "NUMERO_PROTOCOLO"), vCancelamento.justificativa,
                                          dataHora, 1, Campo(Q_cancelamento, "FUSO_HORARIO"), "1");
  }
  TRetornoManager evento, consulta;
  U_RetornoEdoc::lerRetornoEventoCancelamento(resposta, evento);
  try {
    const std::string c = FIs_NFCe ? fvizNFCe->ConsultarNF(chave) : fvizNFe->ConsultarNF(chave);
    TRetornoManager lido;
    U_RetornoEdoc::lerRetornoConsultaDocumento(c, lido);
    converterRetornoNFe(lido, consulta, id);
  } catch (const std::exception&) {
    consulta = TRetornoManager{};
    if (resposta.find("135") != std::string::npos) {
      const std::size_t p = resposta.find("<infEvento");
      const std::size_t f = resposta.find("</infEvento>");
      const std::string inf = p != std::string::npos && f != std::string::npos ? resposta.substr(p, f - p) : resposta;
      consulta.protocoloCancelamento = U_RetornoEdoc::extrairValorTag(inf, "<nProt", "</nProt");
      consulta.situacao = U_RetornoEdoc::retornarSituacaoPorCodigo(
          rtl::StrToIntDef(U_RetornoEdoc::extrairValorTag(inf, "<cStat", "</cStat"), 0));
      consulta.descricaoSituacao = U_RetornoEdoc::extrairValorTag(inf, "<xMotivo", "</xMotivo");
      consulta.dataCancelamento =
          U_RetornoEdoc::formatarDataHoraRetorno(U_RetornoEdoc::extrairValorTag(inf, "<dhRegEvento", "</dhRegEvento"));
      consulta.descricaoRetorno = consulta.descricaoSituacao;
    }
  }
  TCancelamentoTransporte c;
  c.documento = consulta;
  c.xml = LerBytes(arquivoXmlDestinatario(chave, "-caneve.xml"));
  c.mensagem = consulta.situacao == "C" ? consulta.descricaoRetorno : evento.descricaoRetorno;
  return c;
}

void TF_eDoc_Nativo::registrarCancelamentoNFe(int id, rtl::TDateTime data) {
  if (rtl::Trim(vCancelamento.justificativa).empty())
    vCancelamento.justificativa = Q_cancelamento.FieldByName("JUSTIFICATIVA_CANCELAMENTO")->IsNull()
                                      ? std::string("Erro na Digitação da Nota Fiscal")
                                      : Campo(Q_cancelamento, "JUSTIFICATIVA_CANCELAMENTO");
  try {
    db::TQuery q("Data_Base");
    q.SQL.SetText(
        "BEGIN /*PRG #6751*/\n"
        "  KORDA.PKG_KORDA.SET_USUARIO(USER);\n"
        "  KORDA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:id_nota_fiscal, :reimprime_nota, :justificativa,\n"
        "    :data_cancelamento, :motivo_cancelamento, :id_recepcao_fisica, :sequencia_pedido_destino);\n"
        "END;");
    q.ParamByName("id_nota_fiscal").SetAsInteger(id);
    q.ParamByName("reimprime_nota").SetAsInteger(vCancelamento.reimprime);
    q.ParamByName("justificativa").SetAsString(vCancelamento.justificativa);
    q.ParamByName("data_cancelamento").SetAsDateTime(data);
    q.ParamByName("motivo_cancelamento").SetAsString(vCancelamento.motivo);
    // The selected row's goods reception and destination order when the dialog took them per
    // document (reader documents), else the dialog's.
    const bool porLinha = vCancelamento.variosComLeitor;
    Q_NFeSelecionada.Locate("ID_NOTA_FISCAL", rtl::Variant(id));
    const double recepcaoLinha = Numero(Q_NFeSelecionada, "ID_RECEPCAO_PRODUTO");
    const double pedidoLinha = Numero(Q_NFeSelecionada, "SEQUENCIAL_PEDIDO_DESTINO");
    if (vCancelamento.recepcao < 1 && recepcaoLinha < 1) q.ParamByName("id_recepcao_fisica").SetAsString("");
    else q.ParamByName("id_recepcao_fisica").SetAsFloat(porLinha ? recepcaoLinha : vCancelamento.recepcao);
    if (vCancelamento.pedidoDestino < 1 && pedidoLinha < 1) q.ParamByName("sequencia_pedido_destino").SetAsString("");
    else q.ParamByName("sequencia_pedido_destino").SetAsFloat(porLinha ? pedidoLinha : vCancelamento.pedidoDestino);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(U_KORDA::TraduzMensagemErro(e.what()));
  }
}

void TF_eDoc_Nativo::setarSituacaoNFeCancelada(double id, const std::string& protocolo, const std::string& data,
                                               const std::string& xml, bool registrar) {
  try {
    // The ERP's record of the cancellation is made once: the cancellation run has made it in its
    // transaction; an answer read elsewhere (a resolve) has not.
    if (registrar) {
      if (!Q_cancelamento.Active() || Q_cancelamento.IsEmpty() || Numero(Q_cancelamento, "ID_NOTA_FISCAL") != id)
        abrirCancelamento(id);
      registrarCancelamentoNFe(static_cast<int>(id), Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE")->AsDateTime());
    }
    Edoc::gravarCancelamentoNFe(id, protocolo, data, xml);
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

void TF_eDoc_Nativo::cancelarNotaImpressa(double id) {
  abrirCancelamento(id);
  if (Campo(Q_cancelamento, "SITUACAO") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!");
    return;
  }
  vCancelamento.ultimaMensagem.clear();
  if (!vCancelamento.confirmado) return;
  try {
    IniciaTransacao();
    registrarCancelamentoNFe(static_cast<int>(id), Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE")->AsDateTime());
    Confirma();
  } catch (const std::exception& e) {
    rtl::Variant pais = U_KORDA::ValorConfiguracao("CODIGO_PAIS_EMPRESA");
    if (avisaErroCancelamentoImpressa(pais.IsNull() ? std::string() : rtl::VarToStr(pais)))
      ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da Nota.") + "\r" +
                         "Verifique a mensagem destacada em vermelho no campo \"\"Progresso\"\" !",
                     ui::TMsgDlgType::mtError, ui::mbOK);
    Desfaz();
    throw rtl::Exception(e.what());
  }
}

void TF_eDoc_Nativo::BtnCancelaIntegralClick() { cancelarImpressao(0); }
void TF_eDoc_Nativo::BtnCancelaFormularioClick() { cancelarImpressao(1); }

void TF_eDoc_Nativo::cancelarImpressao(int pImprime) {
  try {
    verificaSelecaoCancelamento(*selecionarNFe());
    if (Confirma("Deseja realmente Cancelar esta(s) Nota(s)?")) {
      fDialogoCancelamento = criarDialogoCancelamento();
      fDialogoCancelamento->imprime = pImprime;
      vCancelamento.justificativa.clear();
      vCancelamento.confirmado = false;
      habilitaControlesImpressao(false, false);
      bool confirmado = false;
      try {
        gerenciaCancelamento(*selecionarNFe());
        confirmado = vCancelamento.confirmado;
      } catch (...) {
        fDialogoCancelamento->Free();
        fDialogoCancelamento = nullptr;
        throw;
      }
      fDialogoCancelamento->Free();
      fDialogoCancelamento = nullptr;
      vCancelamento.confirmado = confirmado;
      if (confirmado && abaVisivel(TabSheetNFe)) GroupBoxCancelamento->Visible = true;
    }
  } catch (const rtl::EAbort&) {
    habilitaControlesImpressao(true, false);
    throw;
  } catch (const std::exception& e) {
    atualizarSelecao(Q_NFeSelecionada);
    exibirLog("", ui::clRed);
    exibirLog(e.what(), ui::clRed);
  }
  habilitaControlesImpressao(true, false);
}

void TF_eDoc_Nativo::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException) {
  BtnCancelaIntegral->Enabled = habilitar;
  btnDocumentosPy->Enabled = habilitar || habilitarCasoException;
  btnComprovantePy->Enabled = habilitar || habilitarCasoException;
  BtnCancelaFormulario->Enabled = habilitar && PageControl1->ActivePage() == TabSheetRomaneio;
}

// ---- CT-e

void TF_eDoc_Nativo::validarCancelamentoCTe(db::TQuery& q) {
  vCancelamento.tipoReimpressao = "0";
  std::string recusados;
  int n = 0, scan = 0;
  for (q.First(); !q.Eof(); q.Next(), ++n) {
    if (Campo(q, "SITUACAO") != "A") recusados += (recusados.empty() ? "" : ",") + Campo(q, "NUMERO_DOCUMENTO");
    if (Numero(q, "FORMA_EMISSAO") == 3) ++scan;
  }
  q.First();
  if (!recusados.empty())
    AvisoEAborta("Não é permitido o cancelamento da(s) CTe(s) " + recusados +
                 " pois somente é permitido o cancelamento de CTe Autorizadas! ");
  if (n == 0) AvisoEAborta("Atenção! Selecione uma CTe para prosseguir! ");
  if (retornarFormaEmissaoCTe().codigo != 3 && scan > 0)
    AvisoEAborta(
        "Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada transmitida em "
        "Contigência SCAN ");
}

void TF_eDoc_Nativo::gerenciaCancelamentoCTe(db::TQuery& q) {
  if (!confirmarCancelamento()) return;
  iniciarCancelamentoCTe(q);
  std::vector<double> ids;
  for (q.First(); !q.Eof(); q.Next()) ids.push_back(Numero(q, "ID_CTE"));
  for (double id : ids) executarCancelamentoCTe(id);
  db::TQuery* l = abaMostrada(TabSheetViagem) ? &Q_Viagem : &Q_Cte;
  if (l->Active()) {
    l->Close();
    l->Open();
  }
}

void TF_eDoc_Nativo::concluirCancelamentoCTe(db::TQuery& rows) { Passos().averbarSeguroCTe(*this, rows, 0); }

bool TF_eDoc_Nativo::possuiTituloRecebidoCTe(double id_cte) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT COUNT(*) QTDE FROM KORDA_FIS.CTE_TITULO_RECEBER C\n"
      " WHERE C.ID_CTE = :id_cte\n"
      "   AND KORDA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(C.SEQUENCIAL_TITULO_RECEBER) > 0");
  q.ParamByName("id_cte").SetAsFloat(id_cte);
  q.Open();
  return Numero(q, "QTDE") > 0;
}

int TF_eDoc_Nativo::documentoEmitidoForaSistema(double id_cte) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("SELECT NVL(DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) FORA FROM KORDA_FIS.CTE WHERE ID_CTE = :id_cte");
  q.ParamByName("id_cte").SetAsFloat(id_cte);
  q.Open();
  return q.IsEmpty() ? 0 : static_cast<int>(Numero(q, "FORA"));
}

void TF_eDoc_Nativo::executarCancelamentoCTe(double id) {
  db::TQuery& c = Q_CancelamentoCTe;
  c.Close();
  c.SQL.SetText(
      "SELECT E.ID_CTE, E.JUSTIFICATIVA_CANCELAMENTO, E.DATA_CANCELAMENTO, E.SITUACAO, E.CHAVE_ACESSO,\n"
      "       E.EMITENTE_CNPJ CNPJ, NVL(E.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_CTE, ES.FUSO_HORARIO FUSO,\n"
      "       E.NUMERO_PROTOCOLO PROTOCOLO\n"
      "  FROM KORDA_FIS.CTE E\n"
      "  LEFT JOIN KORDA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
      "  LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = EM.UF\n"
      " WHERE E.ID_CTE = :id_cte");
  c.ParamByName("id_cte").SetAsFloat(id);
  c.Open();
  if (Campo(c, "SITUACAO") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!");
    return;
  }
  if (possuiMDFeAtivo(id, 0)) {
    Aviso("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"" +
          Campo(Q_MDFeDocumentos, "DESCRICAO_SITUACAO") + "\"!");
    return;
  }
  if (possuiTituloRecebidoCTe(id)) {
    Aviso("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a baixa do "
          "Titulo se quiser continuar o Cancelamento!\"" +
          Campo(Q_MDFeDocumentos, "DESCRICAO_SITUACAO") + "\"!");
    return;
  }
  setarSituacaoDocumento("KORDA_FIS.CTE", "SITUACAO", "ID_CTE", id, "P", "Problemas ao setar a CTe em processamento");
  vCancelamento.ultimaMensagem.clear();
  if (!vCancelamento.confirmado) return;
  TRetornoManager r;
  auto voltarAutorizadoCTe = [&] {
    if (cteAindaAutorizado(Campo(c, "CHAVE_ACESSO")))
      setarSituacaoDocumento("KORDA_FIS.CTE", "SITUACAO", "ID_CTE", id, "A", "Problemas ao setar a CTe autorizada");
  };
  try {
    exibirLog("Configurando Cancelamento...", ui::clBlack);
    IniciaTransacao();
    registrarCancelamentoCTe(static_cast<int>(id),
                             rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", c.FieldByName("DATA_CANCELAMENTO_CTE")->AsDateTime()));
    if (documentoEmitidoForaSistema(id) != 0) {
      // Issued outside the system: no event to send; the ERP's record ends committed.
      Confirma();
      return;
    }
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    r = cancelarCTeNoTransporte(id, c);
    if (r.situacao != "219")
      validaRetornoCancelamentoCTe(r.protocoloCancelamento, r.codigoRetorno, r.descricaoRetorno,
                                   vCancelamento.justificativa, id, r.dataCancelamento);
    if (r.codigoRetorno != "101" && r.codigoRetorno != "135") {
      Desfaz();
      voltarAutorizadoCTe();
      exibirLog("", ui::clRed);
      exibirLog(r.situacao == "219" ? r.descricaoSituacao : r.descricaoRetorno, ui::clRed);
    } else {
      Confirma();
      setarSituacaoCTeCancelado(id, Campo(c, "CHAVE_ACESSO"), "N", r.XML ? r.XML->Text() : std::string(),
                                r.dataCancelamento);
    }
  } catch (const std::exception& e) {
    ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da CTe.") + "\r" +
                       "Verifique a mensagem destacada em vermelho no campo \"Progresso\" !",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    Desfaz();
    voltarAutorizadoCTe();
    exibirLog(r.descricaoRetorno, ui::clRed);
    throw rtl::Exception(e.what());
  }
}

TRetornoManager TF_eDoc_Nativo::cancelarCTeNoTransporte(double, db::TQuery& c) {
  if (!fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
  const std::string resposta = fvizCTe->CancelarCTEvento(
      Campo(c, "CHAVE_ACESSO"), Campo(c, "PROTOCOLO"), vCancelamento.justificativa,
      U_RetornoEdoc::formatarDataHoraEvento(Campo(c, "FUSO"), U_KORDA::DataHoraServidor()), "1");
  TRetornoManager r;
  U_RetornoEdoc::lerRetornoEventoCancelamento(resposta, r);
  // The cancellation kept is the event with its registration (procEventoCTe) as the component
  // wrote it for this accepted event; the bare answer only when it wrote none.
  if (r.codigoRetorno != "101" && r.codigoRetorno != "135") return r;
  const std::string pasta = fvizCTe->DiretorioXmlTomadorServico();
  const std::string xml = pasta.empty() ? std::string() : LerBytes(pasta + Campo(c, "CHAVE_ACESSO") + "-can.xml");
  if (!xml.empty()) r.XML = Linhas(xml);
  return r;
}

bool TF_eDoc_Nativo::cteAindaAutorizado(const std::string& chave) {
  return fvizCTe && AindaAutorizado([&] { return fvizCTe->ConsultarCT(chave); });
}

void TF_eDoc_Nativo::registrarCancelamentoCTe(int id, const std::string& data) {
  if (rtl::Trim(vCancelamento.justificativa).empty())
    vCancelamento.justificativa = Q_CancelamentoCTe.FieldByName("JUSTIFICATIVA_CANCELAMENTO")->IsNull()
                                      ? std::string("Erro na Digitação da Nota Fiscal")
                                      : Campo(Q_CancelamentoCTe, "JUSTIFICATIVA_CANCELAMENTO");
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "BEGIN /*PRG #6751*/\n"
      "  KORDA.PKG_KORDA.SET_USUARIO(USER);\n"
      "  KORDA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, :data_cancelamento, 'C');\n"
      "END;");
  q.ParamByName("id_cte").SetAsInteger(id);
  q.ParamByName("data_cancelamento").SetAsString(data);
  q.ExecSQL();
}

std::string TF_eDoc_Nativo::validaRetornoCancelamentoCTe(const std::string& protocolo, const std::string& codigo,
                                                         const std::string& mensagem,
                                                         const std::string& justificativa, double id,
                                                         const std::string& data) {
  if (codigo != "101" && codigo != "135") throw rtl::Exception(mensagem);
  GravarRetornoCancelamento("KORDA_FIS.CTE", "SITUACAO", "ID_CTE", id, protocolo, justificativa, data);
  exibirLog("", ui::clGreen);
  exibirLog(mensagem, ui::clGreen);
  return codigo;
}

void TF_eDoc_Nativo::setarSituacaoCTeCancelado(double id, const std::string&, const std::string& tipo,
                                               const std::string& xml, const std::string& data) {
  try {
    GravarCancelado("KORDA_FIS.CTE", "SITUACAO", "ID_CTE", id, xml, data, "");
    if (tipo == "R") {
      db::TQuery r("Data_Base");
      r.SQL.SetText("BEGIN KORDA_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, SYSDATE, 'C'); COMMIT; END;");
      r.ParamByName("id_cte").SetAsFloat(id);
      r.ExecSQL();
    }
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao setar a CTe Cancelado") + "\r" + e.what());
  }
}

// ---- MDF-e

void TF_eDoc_Nativo::verificaSelecaoCancelamentoMDFe(db::TQuery& q) {
  vCancelamento.tipoReimpressao = "0";
  std::string recusados;
  int n = 0;
  for (q.First(); !q.Eof(); q.Next(), ++n) {
    const std::string s = Campo(q, "SITUACAO_MDFE");
    if (s.empty() || (s[0] != 'A' && s[0] != 'E')) recusados += (recusados.empty() ? "" : ",") + Campo(q, "NUMERO_MDFE");
  }
  q.First();
  if (!recusados.empty())
    AvisoEAborta("Não é permitido o cancelamento da(s) MDFe(s) " + recusados +
                 " pois somente é permitido o cancelamento de MDFe Autorizadas! ");
  if (n == 0) AvisoEAborta("Atenção! Selecione uma MDFe para prosseguir! ");
}

void TF_eDoc_Nativo::gerenciaCancelamentoMDFe(db::TQuery& q) {
  if (!confirmarCancelamento()) return;
  iniciarOperacaoMDFe(q);
  for (double id : idsMDFeSelecionados(q)) executarCancelamentoMDFe(id);
}

void TF_eDoc_Nativo::executarCancelamentoMDFe(double id) {
  db::TQuery& c = Q_CancelamentoMDFe;
  c.Close();
  c.SQL.SetText(
      "SELECT M.ID_MDFE, M.JUSTIFICATIVA_CANCELAMENTO, M.DATA_CANCELAMENTO, M.SITUACAO_MDFE, M.CHAVE_ACESSO,\n"
      "       M.EMITENTE_CNPJ CNPJ, NVL(M.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_MDFE,\n"
      "       ES.FUSO_HORARIO FUSO, M.NUMERO_PROTOCOLO PROTOCOLO\n"
      "  FROM KORDA_FIS.MDFE M\n"
      "  LEFT JOIN KORDA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = M.CODIGO_EMPRESA\n"
      "  LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = EM.UF\n"
      " WHERE M.ID_MDFE = :ID_MDFE");
  c.ParamByName("ID_MDFE").SetAsFloat(id);
  c.Open();
  if (Campo(c, "SITUACAO_MDFE") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!");
    return;
  }
  setarSituacaoDocumento("KORDA_FIS.MDFE", "SITUACAO_MDFE", "ID_MDFE", id, "P",
                         "Problemas ao setar a MDFe em processamento");
  vCancelamento.ultimaMensagem.clear();
  if (!vCancelamento.confirmado) return;
  try {
    exibirLog("Configurando Cancelamento...", ui::clBlack);
    IniciaTransacao();
    exibirLog("Carregando dados Cancelamento...", ui::clBlack);
    exibirLog("Recebendo Retorno...", ui::clBlack);
    TRetornoManager r = cancelarMDFeNoTransporte(id, c);
    validaRetornoCancelamentoMDFe(r.protocoloCancelamento, r.codigoRetorno, r.descricaoRetorno,
                                  vCancelamento.justificativa, id, r.dataCancelamento);
    Confirma();
    setarSituacaoMDFeCancelado(id, Campo(c, "CHAVE_ACESSO"), r.xmlDestinatario, r.dataCancelamento);
  } catch (const std::exception& e) {
    Desfaz();
    if (mdfeAindaAutorizado(Campo(c, "CHAVE_ACESSO")))
      setarSituacaoDocumento("KORDA_FIS.MDFE", "SITUACAO_MDFE", "ID_MDFE", id, "A",
                             "Problemas ao setar a MDFe autorizada");
    throw rtl::Exception(e.what());
  }
}

TRetornoManager TF_eDoc_Nativo::cancelarMDFeNoTransporte(double, db::TQuery& c) {
  if (!fvizMDFe) throw rtl::Exception("Componente MDF-e não disponível nesta instalação.");
  const std::string fuso = Campo(c, "FUSO");
  const std::string resposta =
      fvizMDFe->CancelarMDFe(Campo(c, "CHAVE_ACESSO"), Campo(c, "PROTOCOLO"), vCancelamento.justificativa,
                             U_RetornoEdoc::formatarDataHoraEvento(fuso, U_KORDA::DataHoraServidor()), "1", fuso);
  TRetornoManager r;
  U_RetornoEdoc::lerRetornoEventoCancelamento(resposta, r);
  // The processed event the component keeps (event and answer, signed) is the cancellation's
  // document; the bare answer only when the component wrote none.
  if (r.codigoRetorno == "135") {
    r.xmlDestinatario = LerBytes(fvizMDFe->GetDiretorioXmlDestinatario() + Campo(c, "CHAVE_ACESSO") + "-can.xml");
    if (r.xmlDestinatario.empty() && r.XML) r.xmlDestinatario = r.XML->Text();
  }
  return r;
}

bool TF_eDoc_Nativo::mdfeAindaAutorizado(const std::string& chave) {
  return fvizMDFe && AindaAutorizado([&] { return fvizMDFe->ConsultarMDFe(chave); });
}

std::string TF_eDoc_Nativo::validaRetornoCancelamentoMDFe(const std::string& protocolo, const std::string& codigo,
                                                          const std::string& mensagem,
                                                          const std::string& justificativa, double id,
                                                          const std::string& data) {
  if (codigo != "135") throw rtl::Exception(mensagem);
  GravarRetornoCancelamento("KORDA_FIS.MDFE", "SITUACAO_MDFE", "ID_MDFE", id, protocolo, justificativa, data);
  exibirLog("", ui::clGreen);
  exibirLog(mensagem, ui::clGreen);
  return codigo;
}

// The cancellation date comes with the event's answer and is stored with the XML.
void TF_eDoc_Nativo::setarSituacaoMDFeCancelado(double id, const std::string&, const std::string& xml,
                                                const std::string& data) {
  try {
    GravarCancelado("KORDA_FIS.MDFE", "SITUACAO_MDFE", "ID_MDFE", id, xml, data, ", USUARIO_CANCELAMENTO = USER");
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao setar a MDFe Cancelado") + "\r" + e.what());
  }
}

void TF_eDoc_Nativo::setarSituacaoMDFeDenegado(double id) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "BEGIN /*PRG #6751*/\n"
      "  KORDA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
      "  UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = :id_mdfe;\n"
      "  COMMIT;\n"
      "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
      "EXCEPTION WHEN OTHERS THEN\n"
      "  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
      "  RAISE;\n"
      "END;");
  q.ParamByName("id_mdfe").SetAsFloat(id);
  q.ExecSQL();
}

void TF_eDoc_Nativo::setarSituacaoMDFeDigitacao(double id) {
  try {
    db::TQuery q("Data_Base");
    q.SQL.SetText(
        "BEGIN /*PRG #6751*/\n"
        "  UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 1 WHERE ID_MDFE = :id_mdfe;\n"
        "  COMMIT;\n"
        "END;");
    q.ParamByName("id_mdfe").SetAsFloat(id);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao setar a MDFe em digitação") + "\r" + e.what());
  }
}

// A CT-e or MDF-e row's state, committed at once (before the cancellation's transaction).
// The point-of-sale coupon of an NFC-e cancelled, inside the cancellation's transaction (a refused
// event rolls it back with the rest).

void TF_eDoc_Nativo::setarSituacaoDocumento(const std::string& tabela, const std::string& coluna,
                                            const std::string& chave, double id, const std::string& situacao,
                                            const std::string& prefixo) {
  try {
    db::TQuery q("Data_Base");
    q.SQL.SetText("BEGIN /*PRG #6751*/\n  UPDATE " + tabela + " SET " + coluna + " = :situacao WHERE " + chave +
                  " = :id;\n  COMMIT;\nEND;");
    q.ParamByName("situacao").SetAsString(situacao);
    q.ParamByName("id").SetAsFloat(id);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(prefixo + "\r" + e.what());
  }
}

// ---- number voiding

void TF_eDoc_Nativo::btnInutilizaClick() {
  RichProgresso->Clear();
  inutilizarFacade();
}

void TF_eDoc_Nativo::inutilizarFacade() {
  if (abaMDFeVisivel()) {
    ui::MessageDlg("Falta Desenvolver!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  if (contextoCTe()) {
    inutilizarCTe();
    return;
  }
  U_Inutilizacao_eDoc::setarTipoInutilizacao(abaMostrada(TabSheetNFSe) ? 1 : 0);
  auto* f = ui::Create<U_Inutilizacao_eDoc::TF_Inutilizacao_eDoc>(this);
  f->InutilizarNFe = [this](const std::string& ano, const std::string& cnpj, const std::string& modelo,
                            const std::string& serie, const std::string& ini, const std::string& fim,
                            const std::string& justificativa) {
    return InutilizarNFe(ano, cnpj, modelo, serie, ini, fim, justificativa);
  };
  try {
    f->ShowModal();
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();
}

void TF_eDoc_Nativo::inutilizarCTe() {
  ui::MessageDlg(
      "A partir de 24/04/2023 para ambientes de homologação e 26/06/2023 para ambientes de produção o serviço de "
      "Inutilização de CT-e será desativado pela SEFAZ conforme Norma Técnica 2023.001",
      ui::TMsgDlgType::mtError, ui::mbOK);
}

TRetornoManager TF_eDoc_Nativo::InutilizarNFe(const std::string& aAno, const std::string& aCNPJCPF,
                                              const std::string& aModelo, const std::string& aSerie,
                                              const std::string& aNFIni, const std::string& aNFFin,
                                              const std::string& aJustificativa) {
  if (!fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
  TRetornoManager r;
  U_RetornoEdoc::lerRetornoInutilizacao(
      fvizNFe->InutilizarNF("", aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa), r);
  return r;
}

void TF_eDoc_Nativo::prcInutilizarCTe(ui::TComponent*, const std::string& aAno, const std::string& aCNPJCPF,
                                      const std::string& aModelo, const std::string& aSerie, const std::string& aNFIni,
                                      const std::string& aNFFin, const std::string& aJustificativa,
                                      TRetornoManager& pRetorno) {
  pRetorno = TRetornoManager{};
  if (!fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
  U_RetornoEdoc::lerRetornoInutilizacao(fvizCTe->InutilizarCT(aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin,
                                                              aJustificativa),
                                        pRetorno);
}

// ---- billing undo

void TF_eDoc_Nativo::verificaSelecaoFaturamento(db::TQuery& q) {
  std::string aceito = "D";
  int n = 0;
  for (q.First(); !q.Eof(); q.Next(), ++n) {
    bool faturado = false;
    try {
      rtl::Variant v = U_KORDA::BuscaValorCampo("KORDA_MAT.NOTA_SAIDA", "SEQUENCIAL_PEDIDO_FATURADO", "ID_NOTA_FISCAL", "",
                                                rtl::Variant(static_cast<int>(Numero(q, "ID_NOTA_FISCAL"))));
      faturado = !v.IsNullOrEmpty() && v.AsFloat() > 0;
    } catch (const std::exception&) {
    }
    const bool importado = Campo(q, "CTE_IMPORTADO_TERCEIRO") == "1";
    const bool reentrega = Campo(q, "REENTREGA") == "Sim";
    if (Campo(q, "SITUACAO") != "D" && !faturado && !importado && !reentrega) aceito = Campo(q, "SITUACAO");
  }
  q.First();
  const bool mdfe = abaMDFeVisivel(), cte = contextoCTe();
  if (n == 0)
    AvisoEAborta(mdfe ? "Selecione um MDFe para processeguir!"
                      : cte ? "Selecione um CTe para prosseguir!" : "Selecione uma nota para prosseguir!");
  if (aceito != "D")
    AvisoEAborta(mdfe  ? "Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!"
                 : cte ? "Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"
                       : "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!");
}

void TF_eDoc_Nativo::btnDesfazerClick() {
  verificaSelecaoFaturamento(*selecionarNFe());
  if (!Confirma("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?")) rtl::Abort();
  Q_Romaneio.First();
  const int reentregas = static_cast<int>(Numero(Q_Romaneio, "QTDE_REENTREGA"));
  if (reentregas > 0 && reentregas != V_QtdeReentradaSelecionado &&
      !Confirma("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?"))
    rtl::Abort();
  habilitarBotoes(false, false);
  struct Linha {
    double romaneio, pedido, notaSaida;
    bool reentrega, exigeChave, remessaFechada, notaReferenciada;
  };
  std::vector<Linha> linhas;
  // What the undo needs of each ticked invoice, read from the database by the invoice's id.
  db::TQuery dados("Data_Base");
  dados.SQL.SetText(
      "SELECT S.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_PEDIDO, S.SEQUENCIAL_NOTA_SAIDA, R.DATA_FECHAMENTO_REMESSA,\n"
      "       (SELECT NVL(SUM(NVL(CP.EXIGIR_CHAVE_ADIQUIRENTE_ROMAN, 0)), 0) FROM KORDA_MAT.NOTA_SAIDA S2\n"
      "          JOIN KORDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = S2.SEQUENCIAL_CATEGORIA_PEDIDO\n"
      "         WHERE S2.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO) EXIGIR_CHAVE_ADIQUIRENTE_ROMAN,\n"
      "       (SELECT COUNT(*) FROM KORDA_VEN.NOTA_VENDA_ADQUIRENTE A\n"
      "          JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = A.SEQUENCIAL_PEDIDO\n"
      "         WHERE P.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO) NOTA_REMESSA_REFERENCIADA\n"
      "  FROM KORDA_MAT.NOTA_SAIDA S\n"
      "  JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
      " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal");
  for (Q_Romaneio.First(); !Q_Romaneio.Eof(); Q_Romaneio.Next()) {
    if (Numero(Q_Romaneio, "SEL") != 1) continue;
    dados.Close();
    dados.ParamByName("id_nota_fiscal").SetAsFloat(Numero(Q_Romaneio, "ID_NOTA_FISCAL"));
    dados.Open();
    if (dados.IsEmpty()) continue;
    linhas.push_back({Numero(dados, "SEQUENCIAL_ROMANEIO"), Numero(dados, "SEQUENCIAL_PEDIDO"),
                      Numero(dados, "SEQUENCIAL_NOTA_SAIDA"), Campo(Q_Romaneio, "REENTREGA") == "Sim",
                      Numero(dados, "EXIGIR_CHAVE_ADIQUIRENTE_ROMAN") >= 1,
                      !Campo(dados, "DATA_FECHAMENTO_REMESSA").empty(),
                      Numero(dados, "NOTA_REMESSA_REFERENCIADA") > 0});
  }
  for (const Linha& l : linhas) {
    try {
      IniciaTransacao();
      if (l.exigeChave && l.remessaFechada && l.notaReferenciada)
        AvisoEAborta(std::string("Atenção! Este Romaneio possui Remessa por Conta e Ordem fechada.") + "\r" +
                     "É necessário \"desfazer o fechamento\" da Remessa por Conta e Ordem desse romaneio para cancelar "
                     "o faturamento.");
      // The ICMS-ST control rows of this row's own outgoing note, read before the undo removes it.
      std::vector<double> controles;
      if (!l.reentrega) {
        Q_VerificaControle.Close();
        Q_VerificaControle.ParamByName("P_NOTA_SAIDA").SetAsFloat(l.notaSaida);
        Q_VerificaControle.Open();
        for (; !Q_VerificaControle.Eof(); Q_VerificaControle.Next())
          controles.push_back(Numero(Q_VerificaControle, "ID_CONTROLE_ICMSST_RETIDO"));
      }
      // The webhook hears of the undo first: a refusal there leaves the billing as it was.
      Passos().enviarReclassificacaoWebhook(*this, static_cast<int>(l.romaneio), "D");
      db::TQuery d("Data_Base");
      d.SQL.SetText(
          "BEGIN /*PRG #6751*/\n"
          "  KORDA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido);\n"
          "END;");
      d.ParamByName("seq_romaneio").SetAsFloat(l.romaneio);
      d.ParamByName("sequencial_pedido").SetAsFloat(l.pedido);
      d.ExecSQL();
      // The reversal commits its own block (and with it the undo before it); the final commit
      // covers the deletion of the control rows.
      if (!controles.empty()) {
        estornarControleICMSST(l.notaSaida);
        excluirControleICMSST(l.notaSaida);
      }
      Confirma();
    } catch (...) {
      Desfaz();
      habilitarBotoes(true, true);
      atualizarSelecao(Q_NFeSelecionada);
      throw;
    }
  }
  ui::MessageDlg("Processamento Concluído!", ui::TMsgDlgType::mtInformation, ui::mbOK);
  atualizarSelecao(Q_NFeSelecionada);
  habilitarBotoes(true, false);
}

// Gives back to the other outgoing notes' control rows the units this note no longer uses; each
// update is a block that commits.
void TF_eDoc_Nativo::estornarControleICMSST(double sequencial_nota_saida) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT C.ID_CONTROLE_ICMSST_RETIDO, C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL\n"
      "  FROM KORDA_VEN.CONTROLE_ICMSST_RETIDO C\n"
      "  JOIN KORDA_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA\n"
      "                               AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL\n"
      " WHERE C.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida");
  q.ParamByName("sequencial_nota_saida").SetAsFloat(sequencial_nota_saida);
  q.Open();
  if (q.IsEmpty() || Numero(q, "SEQUENCIAL_NOTA_ENTRADA") <= 0) return;
  for (; !q.Eof(); q.Next()) {
    db::TQuery s("Data_Base");
    s.SQL.SetText(
        "SELECT I.QUANTIDADE - (SELECT NVL(SUM(X.UNIDADES_UTILIZADAS), 0) FROM KORDA_VEN.CONTROLE_ICMSST_RETIDO X\n"
        "                        WHERE X.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA\n"
        "                          AND X.CODIGO_MATERIAL = C.CODIGO_MATERIAL\n"
        "                          AND X.SEQUENCIAL_NOTA_SAIDA <> :nota) QUANTIDADE,\n"
        "       C.ID_CONTROLE_ICMSST_RETIDO\n"
        "  FROM KORDA_VEN.CONTROLE_ICMSST_RETIDO C\n"
        "  JOIN KORDA_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA\n"
        "                               AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL\n"
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = TO_NUMBER(:entrada) AND C.CODIGO_MATERIAL = TO_NUMBER(:material)\n"
        "   AND C.SEQUENCIAL_NOTA_SAIDA <> :nota\n"
        " ORDER BY C.ID_CONTROLE_ICMSST_RETIDO");
    s.ParamByName("nota").SetAsFloat(sequencial_nota_saida);
    s.ParamByName("entrada").SetAsString(rtl::FormatFloat("0", Numero(q, "SEQUENCIAL_NOTA_ENTRADA")));
    s.ParamByName("material").SetAsString(rtl::FormatFloat("0", Numero(q, "CODIGO_MATERIAL")));
    s.Open();
    if (s.IsEmpty() || Numero(s, "QUANTIDADE") <= 0) continue;
    db::TQuery u("Data_Base");
    u.SQL.SetText(
        "BEGIN\n"
        "  UPDATE KORDA_VEN.CONTROLE_ICMSST_RETIDO SET UNIDADES_DISPONIVEIS = :quantidade\n"
        "   WHERE ID_CONTROLE_ICMSST_RETIDO = :id;\n"
        "  COMMIT;\n"
        "END;");
    u.ParamByName("quantidade").SetAsFloat(Numero(s, "QUANTIDADE"));
    u.ParamByName("id").SetAsFloat(Numero(s, "ID_CONTROLE_ICMSST_RETIDO"));
    u.ExecSQL();
  }
}

void TF_eDoc_Nativo::excluirControleICMSST(double sequencial_nota_saida) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("DELETE FROM KORDA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida");
  q.ParamByName("sequencial_nota_saida").SetAsFloat(sequencial_nota_saida);
  q.ExecSQL();
}

void TF_eDoc_Nativo::btnDesfazerFaturamentoCTeClick() {
  U_KORDA::VerificaPermissaoCTe();
  verificaSelecaoFaturamento(*selecionarCTe());
  if (!Confirma("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?")) rtl::Abort();
  habilitarBotoes(false, false);
  db::TQuery* lista = abaMostrada(TabSheetViagem) ? &Q_Viagem : &Q_Cte;
  std::vector<std::pair<double, double>> ctes;
  for (lista->First(); !lista->Eof(); lista->Next())
    if (Numero(*lista, "SEL") == 1)
      ctes.emplace_back(Numero(Q_Viagem, "ID_CTE_VIAGEM"), Numero(*lista, "ID_CTE"));
  try {
    for (const auto& [viagem, cte] : ctes) desfaturarCTe(static_cast<int>(viagem), static_cast<int>(cte));
  } catch (...) {
    habilitarBotoes(true, false);
    if (lista->Active()) {
      lista->Close();
      lista->Open();
    }
    throw;
  }
  ui::MessageDlg("Processamento Concluído!", ui::TMsgDlgType::mtInformation, ui::mbOK);
  if (lista->Active()) {
    lista->Close();
    lista->Open();
  }
  habilitarBotoes(true, false);
}

void TF_eDoc_Nativo::desfaturarCTe(int id_viagem, int id_cte) {
  db::TQuery q("Data_Base");
  const bool romaneio = Q_VerificaFat_NFe_CTe.Active() && !Q_VerificaFat_NFe_CTe.IsEmpty();
  q.SQL.SetText(romaneio ? "BEGIN KORDA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte); COMMIT; END;"
                         : "BEGIN KORDA_FIS.PKG_CTE.DESFATURAR_CTE(:p_id_viagem, :p_id_cte); COMMIT; END;");
  if (!romaneio) q.ParamByName("p_id_viagem").SetAsInteger(id_viagem);
  q.ParamByName("p_id_cte").SetAsInteger(id_cte);
  q.ExecSQL();
}

}  // namespace U_eDoc_Nativo
