#include "printing/U_ImpressaoNotaLayout.h"

#include "frame/U_KORDA.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/ModeloRelatorio.h"
#include "printing/U_LayoutNotaFiscal.h"

namespace U_ImpressaoNotaLayout {

namespace {

const char* const kAlias = "Data_Base";

// One row: the invoice as the layouts print it, with its category's layout (an outgoing invoice's
// order category, an entry invoice's entry category).
const char* const kSqlNotaFiscal =
    "SELECT N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA,\n"
    "       N.SITUACAO, N.TIPO_DOCUMENTO, N.NOME_DEST, N.CHAVE_ACESSO, N.PROTOCOLO, N.FORMA_EMISSAO,\n"
    "       SUBSTR(N.CNPJ_CPF_DEST, 1, LENGTH(N.CNPJ_CPF_DEST) - 1) || '-' ||\n"
    "         SUBSTR(N.CNPJ_CPF_DEST, LENGTH(N.CNPJ_CPF_DEST), 1) CNPJ_CPF_DEST,\n"
    "       X.MUNICIPIO_DEST, X.LOGRADOURO_DEST || ', ' || X.NUMERO_DEST ENDERECO_DEST, X.UF_DEST,\n"
    "       X.INSCRICAO_ESTADUAL_DEST,\n"
    "       TO_CHAR(X.TOTAL_PRODUTOS, 'FM999G999G999G990D00') TOTAL_PRODUTOS,\n"
    "       TO_CHAR(X.BASE_CALCULO_ICMS, 'FM999G999G999G990D00') BASE_CALCULO_ICMS,\n"
    "       TO_CHAR(X.VALOR_ICMS, 'FM999G999G999G990D00') VALOR_ICMS,\n"
    "       TO_CHAR(X.VALOR_FRETE, 'FM999G999G999G990D00') VALOR_FRETE,\n"
    "       TO_CHAR(X.DESPESAS_ACESSORIAS, 'FM999G999G999G990D00') DESPESAS_ACESSORIAS,\n"
    "       TO_CHAR(X.VALOR_SEGURO, 'FM999G999G999G990D00') VALOR_SEGURO,\n"
    "       TO_CHAR(N.VALOR_TOTAL, 'FM999G999G999G990D00') VALOR_TOTAL,\n"
    "       TO_CHAR(N.PESO_BRUTO, 'FM999G999G990D000') PESO_BRUTO, TO_CHAR(N.PESO_LIQUIDO, 'FM999G999G990D000') PESO_LIQUIDO,\n"
    "       DECODE(N.TIPO_DOCUMENTO, 1, 'Saída', 'Entrada') TIPO,\n"
    "       (SELECT S.DESCRICAO FROM KORDA_NFE.SITUACAO_TELA S WHERE S.CODIGO = N.SITUACAO) SITUACAO_NOTA,\n"
    "       NVL(DECODE(N.TIPO_DOCUMENTO, 1, CP.ID_LAYOUT_NOTA_FISCAL, CE.ID_LAYOUT_NOTA_FISCAL), 0) ID_LAYOUT_NOTA_FISCAL,\n"
    "       DECODE(N.TIPO_DOCUMENTO, 1, CP.DESCRICAO, CE.DESCRICAO) DESC_CATEGORIA,\n"
    "       X.NATUREZA_OPERACAO, SUBSTR(X.NATUREZA_OPERACAO, 1, 4) CODIGO_NATUREZA_OPERACAO,\n"
    "       SUBSTR(X.NATUREZA_OPERACAO, 5) DESC_NATUREZA_OPERACAO,\n"
    "       TO_CHAR(N.DATA_EMISSAO, 'HH24:MI:SS') HORA_EMISSAO,\n"
    "       DECODE(N.TIPO_DOCUMENTO, 0, 'X', '') ENTRADA, DECODE(N.TIPO_DOCUMENTO, 1, 'X', '') SAIDA,\n"
    "       E.RAZAO_SOCIAL NOME_EMIT, E.CGC CNPJ_EMIT, E.ENDERECO || ', ' || E.NUMERO || ' - ' || E.CIDADE PONTO_PARTIDA,\n"
    "       X.LOGRADOURO_DEST || ', ' || X.NUMERO_DEST || ' - ' || X.MUNICIPIO_DEST PONTO_CHEGADA\n"
    "  FROM KORDA_NFE.NOTA_FISCAL N\n"
    "  LEFT JOIN KORDA_NFE.NOTA_FISCAL_NFE X ON X.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA\n"
    "  LEFT JOIN KORDA_MAT.CATEGORIA_NOTA_ENTRADA CE ON CE.SEQUENCIAL_CATEGORIA_ENTRADA = N.CATEGORIA\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal";

// One row per item of the invoice, with the invoice's totals on every row.
const char* const kSqlItemNota =
    "SELECT Y.CODIGO_PRODUTO, I.QUANTIDADE, Y.QUANTIDADE_TRIBUTAVEL PESO, Y.QUANTIDADE_COMERCIAL QUANTIDADECOMERCIAL,\n"
    "       Y.DESCRICAO, TO_CHAR(I.VALOR_UNITARIO, 'FM999G999G990D0000') VALOR_UNITARIO, I.UNIDADE_MEDIDA,\n"
    "       TO_CHAR(Y.TOTAL_ITEM, 'FM999G999G990D00000') TOTAL_ITEM, I.NCM CLASSIFICACAO_FISCAL,\n"
    "       Y.CST_ICMS SITUACAO_TRIBUTARIA,\n"
    "       TO_CHAR(SUM(Y.TOTAL_ITEM) OVER (), 'FM999G999G990D00') VALOR_TOTAL_ITEM,\n"
    "       SUM(I.QUANTIDADE) OVER () QUANTIDADE_TOTAL, SUM(Y.QUANTIDADE_TRIBUTAVEL) OVER () PESO_TOTAL\n"
    "  FROM KORDA_NFE.ITEM_NOTA I\n"
    "  LEFT JOIN KORDA_NFE.ITEM_NOTA_NFE Y ON Y.ID_ITEM_NOTA = I.ID_ITEM_NOTA\n"
    " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " ORDER BY I.ID_ITEM_NOTA";

const std::vector<std::string> kPipelines = {"RBpp_NotaFiscal", "RBpp_ItemNota"};

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

}  // namespace

void abreSelecao(db::TQuery& q) {
  q.Close();
  q.SQL.SetText(
      "SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SITUACAO FROM KORDA_NFE.NOTA_FISCAL N\n"
      " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
      " ORDER BY N.NUMERO_DOCUMENTO");
  q.Open();
}

bool validaSelecaoImpressao(db::TQuery& q) {
  if (!q.Active() || q.IsEmpty()) {
    Aviso("Atenção! Selecione uma nota para prosseguir! ");
    return false;
  }
  if (q.RecordCount() >= 51) {
    Aviso("Atenção! Envio não permitido, selecione no máximo 50 Notas");
    return false;
  }
  for (q.First(); !q.Eof(); q.Next())
    if (q.FieldByName("SITUACAO")->AsString() != "D") {
      q.First();
      Aviso("Atenção! Somente é permitido imprimir Notas em Digitação!");
      return false;
    }
  q.First();
  return true;
}

void AtribuiPropriedadesImpressora() {
  auto* f = ui::Create<U_LayoutNotaFiscal::TF_LayoutNotaFiscal>(ui::Application());
  try {
    f->SetCustomForm("Custom", 18, 18);
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();
}

TImpressaoNotaLayout::TImpressaoNotaLayout() : Q_NotaFiscal(kAlias), Q_ItemNota(kAlias), Q_NFeSelecionada(kAlias) {
  Q_NotaFiscal.SetName("Q_NotaFiscal");
  Q_ItemNota.SetName("Q_ItemNota");
  Q_NotaFiscal.SQL.SetText(kSqlNotaFiscal);
  Q_ItemNota.SQL.SetText(kSqlItemNota);
  // The items follow the invoice.
  Q_NotaFiscal.AfterScroll = [this](data::TDataSet& d) {
    Q_ItemNota.Close();
    Q_ItemNota.ParamByName("id_nota_fiscal").SetAsFloat(d.FieldByName("ID_NOTA_FISCAL")->AsFloat());
    Q_ItemNota.Open();
  };
}

TImpressaoNotaLayout::~TImpressaoNotaLayout() = default;

void TImpressaoNotaLayout::criaPipelinesNotaFiscal(double id_nota_fiscal) {
  Q_NotaFiscal.Close();
  Q_NotaFiscal.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
  Q_NotaFiscal.Open();
  if (!Q_ItemNota.Active()) {
    Q_ItemNota.ParamByName("id_nota_fiscal").SetAsFloat(id_nota_fiscal);
    Q_ItemNota.Open();
  }
}

void TImpressaoNotaLayout::setarNotaImpressa(double id_nota_fiscal) {
  try {
    db::TQuery q(kAlias);
    q.SQL.Add("UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = :ID");
    q.ParamByName("ID").SetAsFloat(id_nota_fiscal);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Problemas ao setar a situação da Nota para Impressa! \r") + e.what());
  }
}

void TImpressaoNotaLayout::imprimeNotaLayout() {
  abreSelecao(Q_NFeSelecionada);
  if (!validaSelecaoImpressao(Q_NFeSelecionada)) return;
  struct Remarca {
    std::function<void()>& f;
    ~Remarca() {
      if (f) f();
    }
  } remarca{remarcaSelecao};
  AtribuiPropriedadesImpressora();
  {
    auto* confirma = ui::Create<U_LayoutNotaFiscal::TF_eDocValidaNumeroNota>(ui::Application());
    confirma->v_numero_nota = Q_NFeSelecionada.FieldByName("NUMERO_DOCUMENTO")->AsFloat();
    ui::TModalResult r = ui::mrNone;
    try {
      r = confirma->ShowModal();
    } catch (...) {
      confirma->Free();
      throw;
    }
    confirma->Free();
    if (r != ui::mrOk) return;
  }
  db::TQuery preferencias(kAlias);
  preferencias.SQL.Add(
      "SELECT P.IMPRESSORA FROM KORDA.USUARIO_PREFERENCIAS P, KORDA_RH.FUNCIONARIO F WHERE P.ID_ENTIDADE = "
      "F.ID_ENTIDADE AND UPPER(TRIM(F.USERNAME)) = UPPER(TRIM(USER))");
  preferencias.Open();
  const std::string impressora = preferencias.IsEmpty() ? std::string() : rtl::Trim(preferencias.Fields(0)->AsString());
  for (Q_NFeSelecionada.First(); !Q_NFeSelecionada.Eof(); Q_NFeSelecionada.Next()) {
    const double id = Q_NFeSelecionada.FieldByName("ID_NOTA_FISCAL")->AsFloat();
    CurrentReport.reset();
    criaPipelinesNotaFiscal(id);
    const double layout = Q_NotaFiscal.FieldByName("ID_LAYOUT_NOTA_FISCAL")->AsFloat();
    db::TQuery ppQ_Reports(kAlias);
    ppQ_Reports.SQL.Add("SELECT * FROM KORDA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :ID");
    ppQ_Reports.ParamByName("ID").SetAsFloat(layout);
    ppQ_Reports.Open();
    if (!(layout > 0) || ppQ_Reports.IsEmpty() || ppQ_Reports.FieldByName("LAYOUT")->IsNull()) {
      ui::MessageDlg("Layout não cadastrado na Categoria " + Q_NotaFiscal.FieldByName("DESC_CATEGORIA")->AsString() +
                         "! Por favor, verifique!",
                     ui::TMsgDlgType::mtError, ui::mbOK);
      return;
    }
    CurrentReport = std::make_unique<report::Report>(ModeloRelatorio::Carrega(
        ppQ_Reports.FieldByName("DESCRICAO")->AsString(), ppQ_Reports.FieldByName("LAYOUT")->AsString(), kPipelines));
    report::DataSetPipeline nota(Q_NotaFiscal);
    nota.AddDetail("RBpp_ItemNota", Q_ItemNota);
    CurrentReport->SetPipeline(&nota);
    auto& p = ImpressoraAplicacao::Printer();
    const std::string anterior = p.Nome;
    if (!impressora.empty()) p.Nome = impressora;
    try {
      p.ImprimeRelatorio(*CurrentReport);
    } catch (...) {
      p.Nome = anterior;
      CurrentReport->SetPipeline(nullptr);
      throw;
    }
    p.Nome = anterior;
    CurrentReport->SetPipeline(nullptr);
    setarNotaImpressa(id);
  }
}

void TImpressaoNotaLayout::cancelaNotaImpressa(double id_nota_fiscal, bool confirmado, const std::string& justificativa) {
  db::TQuery q(kAlias);
  q.SQL.Add(
      "SELECT N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO, N.JUSTIFICATIVA_CANCELAMENTO,\n"
      "       N.DATA_EMISSAO, NVL(N.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO\n"
      "  FROM KORDA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :ID");
  q.ParamByName("ID").SetAsFloat(id_nota_fiscal);
  q.Open();
  if (q.IsEmpty() || q.FieldByName("SITUACAO")->AsString() != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!");
    return;
  }
  if (!confirmado) return;
  db::TDatabase& banco = *db::TDatabase::FindDatabase(kAlias);
  const bool propria = !banco.InTransaction();
  if (propria) banco.StartTransaction();
  try {
    db::TQuery c(kAlias);
    // The package's own order of arguments; a printed note has no reprint, motive, reception or
    // destination order of a cancellation dialog.
    c.SQL.Add("BEGIN");
    c.SQL.Add("  KORDA.PKG_KORDA.SET_USUARIO(USER);");
    c.SQL.Add("  KORDA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:ID, 0, :JUSTIFICATIVA, :DATA, NULL, NULL, NULL);");
    c.SQL.Add("END;");
    c.ParamByName("ID").SetAsFloat(id_nota_fiscal);
    c.ParamByName("DATA").SetAsDateTime(q.FieldByName("DATA_CANCELAMENTO")->AsDateTime());
    const std::string j = !rtl::Trim(justificativa).empty() ? justificativa
                          : !q.FieldByName("JUSTIFICATIVA_CANCELAMENTO")->IsNull()
                              ? q.FieldByName("JUSTIFICATIVA_CANCELAMENTO")->AsString()
                              : std::string("Erro na Digitação da Nota Fiscal");
    c.ParamByName("JUSTIFICATIVA").SetAsString(j);
    c.ExecSQL();
    if (propria) banco.Commit();
  } catch (const std::exception& e) {
    if (U_KORDA::ValorConfiguracao("CODIGO_PAIS_EMPRESA").AsString() != "5860")
      ui::MessageDlg("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada em vermelho no "
                     "campo \"\"Progresso\"\" !",
                     ui::TMsgDlgType::mtError, ui::mbOK);
    if (propria && banco.InTransaction()) banco.Rollback();
    throw rtl::Exception(e.what());
  }
}

}  // namespace U_ImpressaoNotaLayout
