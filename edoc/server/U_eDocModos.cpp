// The server-mode manager's NF-e service status (the document server's status reply cut into the
// environment, the mode it runs in, the contingency service and the tax authority's service), the
// DANFE of a preview or PDF print fetched from the server, and the single re-send of an EPEC
// invoice in normal transmission.
#include <fstream>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/server/U_eDoc.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc {

using U_KORDA::TRetornoManager;
using namespace U_eDoc_Nativo::campos;

// ---- service status

void TF_eDoc::consultarStatusServicoNFe() {
  btnAtualizaStatus->Enabled = false;
  exibirLog("Consultando Status do Serviço...", ui::clBlack);
  try {
    const std::string r = getEdoc("/EdocAPIWeb/nfe/status");
    if (verificarCertificadoVencido(r)) return;
    // The NF-e list again, FS-DA marked when the company does not allow it.
    comboModo->Items.Clear();
    for (const std::string& m : {std::string("Normal"), std::string("FS-DA"), Campo(Q_Parametros, "SVC"),
                                 std::string("EPEC")})
      comboModo->Items.Add(m);
    comboModo->SetItemIndex(0);
    desabilitarItemModo(*comboModo, 1, !vPermiteContigenciaFSDA);
    std::string modo;
    validarStatus(r, modo);
    if (rtl::UpperCase(modo) != "EPEC") {
      Edoc::validaException(r, delimitador);
      TimerAtualizaStatus->Enabled = true;
    } else {
      TimerAtualizaStatus->Enabled = false;
    }
    RichProgresso->Clear();
  } catch (const std::exception& e) {
    throw rtl::Exception(e.what());
  }
}

void TF_eDoc::validarStatus(const std::string& resposta, std::string& modo) {
  // The contingency and the tax authority's texts follow a status code and its separator.
  const GestorEdoc::TStatusGestor st = GestorEdoc::LerStatus(resposta, 4, 4);
  lblAmbiente->Caption = st.ambiente;
  modo = st.modo;
  const std::string m = rtl::UpperCase(modo);
  int i = 0;
  if (m == "FSDA" || m == "FS") i = 1;
  else if (m == "SVCAN" || m == "SVCRS") i = 2;
  else if (m == "EPEC") i = 3;
  if (i < comboModo->Items.Count()) comboModo->SetItemIndex(i);
  GroupBoxMotivoContingencia->Visible = comboModo->ItemIndex() > 0;
  lblScan->Caption = st.scan;
  lblSefaz->Caption = st.sefaz;
}

// ---- printing

void TF_eDoc::antesImpressaoNFe() { definirModoImpressaoUnidadeTributada(); }

void TF_eDoc::definirModoImpressaoUnidadeTributada() {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT COUNT(*) QTDE FROM KORDA_NFE.ITEM_NOTA I\n"
      "  JOIN KORDA_NFE.ITEM_NOTA_NFE Y ON Y.ID_ITEM_NOTA = I.ID_ITEM_NOTA\n"
      " WHERE I.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
      "   AND NVL(I.UNIDADE_MEDIDA, ' ') <> NVL(Y.UNIDADE_TRIBUTAVEL, ' ')");
  q.Open();
  const bool tributada = Numero(q, "QTDE") > 0 || rtl::UpperCase(U_KORDA::NomeBancoDados()) == "ARDEMO";
  Edoc::validaException(getEdoc(std::string("/EdocAPIWeb/nfe/modo?ImprimirUnidadeTributada=") + (tributada ? "1" : "0")),
                        delimitador);
}

std::string TF_eDoc::exportarDanfeNota(db::TQuery& q) {
  const std::string chave = rtl::CheckDigitName(Campo(q, "CHAVE_ACESSO"), {44}, "Chave de acesso");
  const std::string arquivo = Edoc::GetNomeDiretorioTemp() + chave + ".pdf";
  try {
    const std::string r = getEdoc("/EdocAPIWeb/nfe/imprime?ChaveNota=" + chave + "&url=1&ModoImpressao=PDF");
    const std::string pdf = baixarArquivoEdoc(r, "PDF");
    if (pdf.rfind("%PDF", 0) != 0) throw rtl::Exception("O arquivo do Gestor eDoc não é um PDF: " + rtl::Trim(r));
    rtl::SaveFileBytesOr<rtl::Exception>(arquivo, pdf, "O arquivo " + arquivo + " não foi gravado.");
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string(" Falha ao obter a DANFE da NFe!") + "\r" + e.what());
  }
  return arquivo;
}

// ---- the EPEC invoice sent once more in normal transmission

bool TF_eDoc::reenviarEPEC(const TRetornoManager& r) {
  reenviarNFe(static_cast<int>(r.id_documento));
  return true;
}

void TF_eDoc::reenviarNFe(int id) {
  exibirLog("Envio NFe...", ui::clBlack);
  rtl::TStringList lote;
  const std::string numero = gerarNumeroLote(lote);
  lote.Add("Formato=tx2");
  setarSituacaoNFeProcessamento(id);
  Edoc::TNFe nfe;
  nfe.id_nota = id;
  gerarTx2NFe(nfe);
  if (nfe.NFe)
    for (const std::string& linha : nfe.NFe->Lines()) lote.Add(linha);
  lote.Add("ignorarmodo=true");
  exibirLog("Enviando NFe...aguardando retorno da SEFAZ", ui::clBlack);
  const std::string envio = postEdoc("/EdocAPIWeb/nfe/envia", {"arquivo=" + GestorEdoc::CodificarUrl(lote.Text())});
  Edoc::validaException(envio, delimitador);
  exibirLog("Processando retorno...", ui::clBlack);
  const std::string resposta = getEdoc(
      "/EdocAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
      "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TvizNFe&Filtro=lote=" +
      numero);
  Edoc::validaException(resposta, delimitador);
  const std::vector<std::string> linhas = GestorEdoc::LinhasResposta(resposta);
  // Not listed yet: the invoice stays in processing for "Resolve".
  if (linhas.empty()) return;
  const std::vector<std::string> campos = GestorEdoc::DividirCampos(linhas.front(), delimitadorEdoc());
  TRetornoManager saida;
  montarRetornoNFe(id, campos.size() > 1 ? campos[1] : std::string(), saida, false, "", linhas.front());
  atualizarSituacaoNFe(saida, false);
  registrarRetornoLog(saida, "NFe");
}

}  // namespace U_eDoc
