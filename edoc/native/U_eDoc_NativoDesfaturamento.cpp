// Number voiding of the native manager (NF-e, NFS-e; CT-e by the server screen) and the billing undo
// of load-manifest invoices and of CT-e.
#include <filesystem>
#include <functional>
#include <vector>
#include "edoc/common/SituacaoNFe.h"
#include "edoc/control/U_RetornoEdoc.h"
#include "edoc/control/U_eDocNFeCancelamento.h"
#include "edoc/events/U_Inutilizacao_eDoc.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/CancelamentoNativo.h"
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
using namespace campos;
using namespace cancelamento;

// ---- number voiding

void TF_eDoc_Nativo::btnInutilizaClick() {
  RichProgresso->Clear();
  Desfaturamento().inutilizarFacade();
}

void TDesfaturamentoNativo::inutilizarFacade() {
  if (t_.abaMDFeVisivel()) {
    ui::MessageDlg("Falta Desenvolver!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  if (t_.contextoCTe()) {
    t_.inutilizarCTe();
    return;
  }
  U_Inutilizacao_eDoc::setarTipoInutilizacao(t_.abaMostrada(t_.TabSheetNFSe) ? 1 : 0);
  auto* f = ui::Create<U_Inutilizacao_eDoc::TF_Inutilizacao_eDoc>(&t_);
  f->InutilizarNFe = [this](const std::string& ano, const std::string& cnpj, const std::string& modelo,
                            const std::string& serie, const std::string& ini, const std::string& fim,
                            const std::string& justificativa) {
    return t_.InutilizarNFe(ano, cnpj, modelo, serie, ini, fim, justificativa);
  };
  ui::ShowModalAndFree(f);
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

void TDesfaturamentoNativo::verificaSelecaoFaturamento(db::TQuery& q) {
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
  const bool mdfe = t_.abaMDFeVisivel(), cte = t_.contextoCTe();
  if (n == 0)
    AvisoEAborta(mdfe ? "Selecione um MDFe para processeguir!"
                      : cte ? "Selecione um CTe para prosseguir!" : "Selecione uma nota para prosseguir!");
  if (aceito != "D")
    AvisoEAborta(mdfe  ? "Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!"
                 : cte ? "Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"
                       : "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!");
}

void TF_eDoc_Nativo::btnDesfazerClick() {
  Desfaturamento().verificaSelecaoFaturamento(*selecionarNFe());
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
        Desfaturamento().estornarControleICMSST(l.notaSaida);
        Desfaturamento().excluirControleICMSST(l.notaSaida);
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
void TDesfaturamentoNativo::estornarControleICMSST(double sequencial_nota_saida) {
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

void TDesfaturamentoNativo::excluirControleICMSST(double sequencial_nota_saida) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("DELETE FROM KORDA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida");
  q.ParamByName("sequencial_nota_saida").SetAsFloat(sequencial_nota_saida);
  q.ExecSQL();
}

void TF_eDoc_Nativo::btnDesfazerFaturamentoCTeClick() {
  U_KORDA::VerificaPermissaoCTe();
  Desfaturamento().verificaSelecaoFaturamento(*selecionarCTe());
  if (!Confirma("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?")) rtl::Abort();
  habilitarBotoes(false, false);
  db::TQuery* lista = abaMostrada(TabSheetViagem) ? &Q_Viagem : &Q_Cte;
  std::vector<std::pair<double, double>> ctes;
  for (lista->First(); !lista->Eof(); lista->Next())
    if (Numero(*lista, "SEL") == 1)
      ctes.emplace_back(Numero(Q_Viagem, "ID_CTE_VIAGEM"), Numero(*lista, "ID_CTE"));
  try {
    for (const auto& [viagem, cte] : ctes) Desfaturamento().desfaturarCTe(static_cast<int>(viagem), static_cast<int>(cte));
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

void TDesfaturamentoNativo::desfaturarCTe(int id_viagem, int id_cte) {
  db::TQuery q("Data_Base");
  const bool romaneio = t_.Q_VerificaFat_NFe_CTe.Active() && !t_.Q_VerificaFat_NFe_CTe.IsEmpty();
  q.SQL.SetText(romaneio ? "BEGIN KORDA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte); COMMIT; END;"
                         : "BEGIN KORDA_FIS.PKG_CTE.DESFATURAR_CTE(:p_id_viagem, :p_id_cte); COMMIT; END;");
  if (!romaneio) q.ParamByName("p_id_viagem").SetAsInteger(id_viagem);
  q.ParamByName("p_id_cte").SetAsInteger(id_cte);
  q.ExecSQL();
}

}  // namespace U_eDoc_Nativo
