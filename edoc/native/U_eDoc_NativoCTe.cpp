// The CT-e road of the native manager, on the trip tab and the stand-alone CT-e tab: the selection
// checks, the send of each CT-e in a request of its own through the CT-e component, the answer
// applied to the row, the stored XML, the resolve of CT-e left in processing by the tax authority's
// query, the service status, and the tick handlers of the two CT-e grids. The server screen
// (TF_eDoc) runs these same routines with the document server behind the transport hooks.
#include <filesystem>

#include "edoc/common/EstadosCTe.h"
#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

using U_KORDA::TRetornoManager;
using namespace campos;

namespace {

// The technical responsible's code the CT-e builder hashes: the CT-e component's setting.
class ConfiguracaoCTeTela : public Edoc::IConfiguracaoTx2CTe {
 public:
  explicit ConfiguracaoCTeTela(TF_eDoc_Nativo& tela) : tela_(tela) {}
  std::string CSRT() const override { return tela_.vizCTe() ? tela_.vizCTe()->GetCSRT() : std::string(); }

 private:
  TF_eDoc_Nativo& tela_;
};

// A state the tax authority has not settled yet.
bool EmAberto(const std::string& s) {
  return s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "REJEITADA";
}

// The selected CT-e that may not take the operation: not in the state it asks for, or still open.
const char* const kSqlCTeForaDaOperacao =
    "SELECT COUNT(*) QTDE FROM KORDA_FIS.CTE /*PRG #4715*/\n"
    " WHERE ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    "   AND (NVL(SITUACAO, ' ') <> :situacao OR NVL(FECHADO, 0) = 0)";

// The NF-e billed with the selected CT-e (through their trip orders) that are not authorised.
const char* const kSqlNFeNaoAutorizadaCTe =
    "SELECT E.NUMERO_DOCUMENTO NUMERO_CTE, N.NUMERO NUMERO_NFE /*PRG #4715*/\n"
    "  FROM KORDA_FIS.CTE E\n"
    "  JOIN KORDA_FIS.CTE_VIAGEM V ON V.ID_CTE = E.ID_CTE\n"
    "  JOIN KORDA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM\n"
    "  JOIN KORDA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL\n"
    " WHERE E.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    "   AND NVL(N.SITUACAO, ' ') <> 'A'\n"
    " ORDER BY E.NUMERO_DOCUMENTO, N.NUMERO";

}  // namespace

Edoc::TGeradorTx2CTe& TF_eDoc_Nativo::geradorCTe() {
  if (!fGeradorCTe) {
    fConfiguracaoCTe = std::make_unique<ConfiguracaoCTeTela>(*this);
    Edoc::TOpcoesTx2CTe opcoes;
    opcoes.modoServidor = servidorEdoc();
    fGeradorCTe = std::make_unique<Edoc::TGeradorTx2CTe>("Data_Base", *fConfiguracaoCTe, *flog, opcoes);
  }
  return *fGeradorCTe;
}

// ---- send

void TF_eDoc_Nativo::enviarCTeFacade(db::TQuery& rows) {
  if (!validarSelecaoCTe("E")) return;
  RichProgresso->Clear();
  executarOperacaoCTe(rows, [&] {
    TRetornoManager retorno;
    enviarCTe(rows, retorno);
    exibirLog("", ui::clBlack);
  });
}

void TF_eDoc_Nativo::executarOperacaoCTe(db::TQuery& rows, const std::function<void()>& corpo) {
  try {
    iniciarOperacaoCTe(rows);
    corpo();
    concluirOperacaoCTe(rows);
  } catch (const rtl::EAbort&) {
    reselecionarCTe(rows);
  } catch (const std::exception& e) {
    reselecionarCTe(rows);
    exibirLog(e.what(), ui::clRed);
  }
}

void TF_eDoc_Nativo::concluirOperacaoCTe(db::TQuery& rows) { Passos().averbarSeguroCTe(*this, rows, 1); }

bool TF_eDoc_Nativo::validarSelecaoCTe(const std::string& operacao) {
  bool ok = true;
  auto recusar = [&](const std::string& texto) {
    avisar(texto);
    ok = false;
  };
  const bool envio = operacao == "E";
  if (!Q_CTeSelecionado.Active() || Q_CTeSelecionado.IsEmpty()) recusar("Atenção! Selecione um CTe para prosseguir! ");
  {
    db::TQuery q("Data_Base");
    q.SQL.SetText(kSqlCTeForaDaOperacao);
    q.ParamByName("situacao").SetAsString(envio ? "D" : "P");
    q.Open();
    if (Numero(q, "QTDE") > 0)
      recusar(envio ? "Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso "
                      "tenha CTe em Processamento."
                    : "Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão enviar caso tenha "
                      "CTe em Digitação.");
  }
  if (Q_VerificaFat_NFe_CTe.Active() && !Q_VerificaFat_NFe_CTe.IsEmpty()) {
    // Every selected CT-e with every NF-e billed with it.
    db::TQuery q("Data_Base");
    q.SQL.SetText(kSqlNFeNaoAutorizadaCTe);
    q.Open();
    std::string lista;
    for (; !q.Eof(); q.Next())
      lista += (lista.empty() ? "" : ",") + std::string("CTe ") + Campo(q, "NUMERO_CTE") + " - NFe " +
               Campo(q, "NUMERO_NFE");
    if (envio && !lista.empty())
      recusar("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \r" + lista);
  }
  // A CT-e issued in any contingency mode carries the reason with its date (dhCont and xJust go
  // together in the CT-e): no contingency send without it.
  if (envio) {
    const Edoc::TFormaEmissao forma = retornarFormaEmissaoCTe();
    if (forma.codigo != 1 && rtl::Trim(retornarMotivoContingencia()).empty())
      recusar("Atenção! Informe o motivo da Contingência para prosseguir! ");
  }
  return ok;
}

bool TF_eDoc_Nativo::montarEnvioCTe(Edoc::TCTe& cte, const std::string& identificacao, rtl::TStringList& texto) {
  Edoc::TGeradorTx2CTe& gerador = geradorCTe();
  if (!gerador.validarCTe(identificacao, cte.id_cte)) return false;
  setarFormaEmissaoCTe(cte);
  Edoc::setarSituacaoCTeProcessamento(cte.id_cte);
  gerador.gerarTx2CTe(cte);
  for (const std::string& linha : cte.CTe->Lines()) texto.Add(linha);
  return true;
}

void TF_eDoc_Nativo::enviarCTe(db::TQuery& rows, TRetornoManager& retorno) {
  validarEnvioCTe();
  if (enviarLoteCTe(rows, retorno)) return;
  // The rows go in the order the grid shows them; each is found in the selection by its id.
  ui::TDBGrid* grade = abaMostrada(TabSheetViagem) ? cxGridDBTViagem : cxGridDBTCTeAvulso;
  ui::TDBGridColumn* colunaId = grade->ColumnByField("ID_CTE");
  std::vector<double> ids;
  for (int i = 0; i < grade->RowCount(); ++i) ids.push_back(grade->CellValue(i, colunaId).AsFloat());
  try {
    for (double id : ids) {
      if (!rows.Locate("ID_CTE", rtl::Variant(id))) continue;
      const std::string numero = Campo(rows, "NUMERO_DOCUMENTO");
      rtl::TStringList texto;
      texto.Add("Formato=tx2");
      Edoc::TCTe cte;
      cte.id_cte = static_cast<int>(id);
      cte.chave_acesso = Campo(rows, "CHAVE_ACESSO");
      if (!montarEnvioCTe(cte, cte.chave_acesso, texto)) {
        // A CT-e with findings is never converted nor sent as a bare header.
        if (pularCTeComAchados()) continue;
        throw rtl::Exception("Atenção! O CTe " + numero +
                             " não passou na validação (veja acima); o envio foi interrompido e ele continua em "
                             "Digitação.");
      }
      exibirLog("CTe " + numero + " enviado a SEFAZ.", ui::clBlack);
      exibirLog("CTe " + numero + " aguardando retorno da SEFAZ", ui::clBlack);
      TRetornoManager resposta;
      if (!transmitirCTe(texto, cte, resposta)) continue;
      try {
        const TRetornoManager saida = montarRetornoCTe(cte.id_cte, cte.chave_acesso, resposta);
        atualizarSituacaoCTe(saida, false);
        registrarRetornoCTe(saida);
        exibirLog("", ui::clBlack);
        retorno = saida;
      } catch (const std::exception& e) {
        exibirLog(e.what(), ui::clRed);
      }
    }
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
  if (!servidorEdoc()) {
    verificaSelecaoReenviarEmailCTe(*selecionarCTe(), true);
    gerenciaReenvioEmailsCte(*selecionarCTe(), true);
  }
}

bool TF_eDoc_Nativo::transmitirCTe(const rtl::TStringList& texto, const Edoc::TCTe& cte, TRetornoManager& resposta) {
  std::string assinado;
  try {
    if (!fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
    const std::string xml = fvizCTe->GerarXMLporTX2(texto.Text());
    assinado = fvizCTe->AssinarCT(xml);
  } catch (const std::exception&) {
    // Nothing reached the tax authority: the CT-e goes back to typing rather than waiting in
    // processing for an answer that cannot come.
    Edoc::setarSituacaoCTeDigitacao(cte.id_cte);
    throw;
  }
  const std::string r = fvizCTe->EnviarCTSincrono(assinado);
  Edoc::validaException(r, delimitador);
  U_RetornoEdoc::lerRetornoEnvioLote(r, resposta);
  // The answer's own status says the message was processed ("104"); the CT-e's is its protocol's.
  if (const std::size_t p = r.find("<protCTe"); p != std::string::npos) {
    const std::string protocolo = r.substr(p);
    const std::string cStat = U_RetornoEdoc::extrairValorTag(protocolo, "<cStat", "</cStat");
    if (!cStat.empty()) {
      resposta.situacao = cStat;
      resposta.descricaoSituacao = U_RetornoEdoc::extrairValorTag(protocolo, "<xMotivo", "</xMotivo");
    }
  }
  if (resposta.chaveAcesso.empty()) resposta.chaveAcesso = cte.chave_acesso;
  return true;
}

void TF_eDoc_Nativo::gravarXmlTomadorCTe(int id, const std::string& chave) {
  // The component writes the taker's file of an authorised CT-e (on the send and on the query):
  // that is the XML kept.
  if (!fvizCTe || chave.empty()) return;
  const std::string pasta = fvizCTe->DiretorioXmlTomadorServico();
  const std::string arquivo = pasta + chave + "-cte.xml";
  if (!pasta.empty() && std::filesystem::exists(arquivo)) {
    rtl::TStringList xml;
    xml.SetText(LerBytes(arquivo));
    Edoc::gravarXmlCTe(xml, id);
  }
}

TRetornoManager TF_eDoc_Nativo::montarRetornoCTe(int id, const std::string& chave, const TRetornoManager& resposta) {
  if (resposta.chaveAcesso == chave) gravarXmlTomadorCTe(id, chave);
  TRetornoManager saida;
  montarRetornoNFe(id, resposta, saida, retornarFormaEmissaoCTe().descricao);
  return saida;
}

// ---- answers and states

void TF_eDoc_Nativo::atualizarSituacaoCTe(const TRetornoManager& r, bool permitirDigitacao) {
  antesAtualizarSituacaoCTe(r);
  const double id = r.id_documento;
  if (r.situacao == "A") {
    Edoc::setarSituacaoCTeAutorizado(r);
  } else if (r.situacao == "G") {
    Edoc::setarSituacaoCTeDenegado(id);
  } else if (r.situacao == "C") {
    setarSituacaoCTeCancelado(id, r.chaveAcesso, "R", xmlCancelamentoCTe(r), r.dataCancelamento);
  } else if (r.situacao == "P") {
    Edoc::setarSituacaoCTeProcessamento(id);
  } else if (r.situacao == "D" && permitirDigitacao) {
    descartarCTe(r.chaveAcesso);
    Edoc::setarSituacaoCTeDigitacao(id);
  }
}

void TF_eDoc_Nativo::setarFormaEmissaoCTe(Edoc::TCTe& cte) {
  Edoc::setarFormaEmissaoCTe(cte, retornarFormaEmissaoCTe(), U_KORDA::DataHoraServidor());
}

void TF_eDoc_Nativo::registrarRetornoCTe(const TRetornoManager& r) {
  const std::string& s = r.situacao;
  const std::string inicio = "CTe: " + r.numero_documento + " : Resultado: ";
  if (s == "C" || (s == "P" && r.descricaoFormaEmissao == "FS-DA")) {
    exibirLog(inicio + r.descricaoRetorno, ui::clGreen);
    return;
  }
  const std::string linha = inicio + rtl::Trim(r.codigoRetorno) + "  " + r.descricaoRetorno;
  if (s == "P" || s == "D" || s == "G") exibirLog(linha, ui::clRed);
  else if (s == "A") exibirLog(linha, ui::clGreen);
  else exibirLog(linha, ui::clBlack);
}

void TF_eDoc_Nativo::reselecionarCTe(db::TQuery& rows) {
  try {
    std::vector<double> ids;
    if (rows.Active())
      for (rows.First(); !rows.Eof(); rows.Next()) ids.push_back(Numero(rows, "ID_CTE"));
    db::TQuery* lista = retornarListaAtiva();
    if (!lista || !lista->FindField("ID_CTE")) return;
    lista->Close();
    lista->Open();
    for (double id : ids) {
      if (!lista->Locate("ID_CTE", rtl::Variant(id))) continue;
      lista->Edit();
      lista->FieldByName("SEL")->SetAsInteger(1);
      lista->Post();
    }
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clBlack);
  }
}

// ---- resolve

void TF_eDoc_Nativo::resolverCTeFacade(db::TQuery& rows) {
  RichProgresso->Clear();
  if (retornarFormaEmissaoCTe().codigo != 1) {
    ui::MessageDlg("Atenção! Somente é possível utilizar o Resolve no modo Normal!", ui::TMsgDlgType::mtWarning,
                   ui::mbOK);
    return;
  }
  if (!validarSelecaoCTe("R")) return;
  executarOperacaoCTe(rows, [&] {
    // The ids first: a resolve may reopen the selection.
    std::vector<std::pair<int, std::string>> ctes;
    for (; !rows.Eof(); rows.Next())
      ctes.emplace_back(static_cast<int>(Numero(rows, "ID_CTE")), Campo(rows, "CHAVE_ACESSO"));
    for (const auto& [id, chave] : ctes) {
      TRetornoManager r;
      resolverCTe(id, chave, r);
      exibirLog("", ui::clBlack);
    }
  });
}

void TF_eDoc_Nativo::resolverCTe(int id, const std::string& chave, TRetornoManager& retorno) {
  try {
    exibirLog("Consultando CTe ...", ui::clBlack);
    TRetornoManager r;
    consultarCTe(chave, r, id);
    if (EmAberto(r.situacao)) {
      exibirLog("Setando parâmetros ...", ui::clBlack);
      exibirLog("Resolvendo CTe...", ui::clBlack);
      TRetornoManager saida;
      if (!resolverCTeNoTransporte(id, chave, r, saida)) return;
      r = saida;
    } else if (r.descricaoRetorno.empty()) {
      r.descricaoRetorno = "CTe Resolvido, faça as correções e transmita novamente";
    }
    exibirLog("Processando retorno...", ui::clBlack);
    atualizarSituacaoCTe(r, true);
    // Settled as authorised (the answer of its send was lost): its XML is kept as the send keeps it.
    if (r.situacao == "A") gravarXmlTomadorCTe(id, chave);
    registrarRetornoCTe(r);
    retorno = r;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
}

bool TF_eDoc_Nativo::resolverCTeNoTransporte(int, const std::string& chave, const TRetornoManager& resposta,
                                             TRetornoManager&) {
  // The tax authority is the only source here: the CT-e waits for its answer.
  exibirLog("CTe " + (resposta.numero_documento.empty() ? chave : resposta.numero_documento) +
                " ainda sem resultado na SEFAZ (" + rtl::Trim(resposta.codigoRetorno + " " + resposta.descricaoRetorno) +
                "); nada foi alterado, tente resolver novamente mais tarde.",
            ui::clBlack);
  return false;
}

void TF_eDoc_Nativo::consultarCTe(const std::string& chave, TRetornoManager& retorno, double id) {
  if (!fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
  lerRetornoConsulta(fvizCTe->ConsultarCT(chave), chave, "chCTe", id, retorno);
}

// ---- service status

void TF_eDoc_Nativo::consultarStatusServicoCTe() {
  if (!btnAtualizaStatus->Enabled) return;
  btnAtualizaStatus->Enabled = false;
  exibirLog("Consultando Status do Serviço...", ui::clBlack);
  try {
    Modos().verificarStatusServicoCTe();
    // With an expired certificate the button stays off.
    if (fvizCTe && U_KORDA::DataHoraServidor() <= fvizCTe->GetVencimentoCertificado())
      TimerAtualizaStatus->Enabled = true;
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

// ---- the CT-e grids' ticks

void TF_eDoc_Nativo::ligarSelecaoCTe() {
  cxGridDBTViagem->ColumnByField("SEL")->Name = "cxGridDBTViagemSel";
  cxGridDBTCTeAvulso->ColumnByField("SEL")->Name = "cxGridDBTCTeAvulsoSel";
  cxGridDBTViagem->ColumnByField("SEL")->OnEditValueChanged = [this](ui::TComponent* s) {
    cxGridDBTViagemSelPropertiesEditValueChanged(s);
  };
  cxGridDBTCTeAvulso->ColumnByField("SEL")->OnEditValueChanged = [this](ui::TComponent* s) {
    cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(s);
  };
}

namespace {

// The selection of the ticked rows of the shown CT-e list (IN-list key 1), and the tool buttons of
// the last selected CT-e's kind.
void SelecaoCTe(TF_eDoc_Nativo& f) {
  db::TQuery& q = *f.selecionarCTe();
  q.Last();
  const std::string especie = q.IsEmpty() ? std::string() : Campo(q, "ESPECIE");
  const int fora = q.IsEmpty() ? 0 : static_cast<int>(Numero(q, "DOCUMENTO_EMITIDO_FORA_SISTEMA"));
  const Edoc::TBotoesCTe b = Edoc::botoesSelecaoCTe(especie, fora);
  if (b.todos) {
    f.habilitarBotoes(true, true);
  } else if (b.somenteImpressao) {
    f.btnImprime->Enabled = true;
    f.btnPreview->Enabled = true;
    for (ui::TControl* c : {static_cast<ui::TControl*>(f.btnEnvia), static_cast<ui::TControl*>(f.btnResolve),
                            static_cast<ui::TControl*>(f.btnCancela), static_cast<ui::TControl*>(f.btnEncerra),
                            static_cast<ui::TControl*>(f.btnReenvia), static_cast<ui::TControl*>(f.btnExporta),
                            static_cast<ui::TControl*>(f.btnInutiliza), static_cast<ui::TControl*>(f.btnDocumentos),
                            static_cast<ui::TControl*>(f.BtnCertificados)})
      c->Enabled = false;
    f.btnTermoCompromisso->Visible = false;
  } else {
    f.habilitarBotoes(false, false);
  }
  if (fora == 1) f.btnCancela->Enabled = true;
}

}  // namespace

void TF_eDoc_Nativo::cxGridDBTViagemSelPropertiesEditValueChanged(ui::TComponent*) { SelecaoCTe(*this); }

void TF_eDoc_Nativo::cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(ui::TComponent*) { SelecaoCTe(*this); }

}  // namespace U_eDoc_Nativo
