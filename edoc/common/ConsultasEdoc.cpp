/*
 * Answers small yes/no and value questions about documents by running one-key queries. The public
 * checks pass their SQL to Numero, which opens a query of its own and returns one number, and they
 * read that number as an id, a setting or a count. textoComDocumentos stands apart: it prepares a
 * query owned by the caller and leaves opening it to the caller.
 */
#include "edoc/common/ConsultasEdoc.h"

#include "edoc/common/ProgressoEdoc.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"

namespace Edoc {

namespace {

// The first column of the first row for one numeric key, as a number (0 when no row or NULL).
double Numero(const std::string& sql, double chave) {
  db::TQuery q("Data_Base");
  q.SQL.Add(sql);
  q.ParamByName("1").SetAsFloat(chave);
  q.Open();
  return q.IsEmpty() || q.Fields(0)->IsNull() ? 0 : q.Fields(0)->AsFloat();
}

}  // namespace

// For ids {10, 20, 30}, inicio 1 and fim 3 the list is "(:id_lote_0, :id_lote_1)", bound to 20 and
// 30. Names restart at 0 in each slice, so slices of equal length share one text. The caller must
// keep inicio < fim <= ids.size(), since an empty range would give "()".
void textoComDocumentos(db::TQuery& q, const std::string& sql, const std::vector<double>& ids, std::size_t inicio,
                        std::size_t fim) {
  static const std::string kMarca = "(:ids)";
  // Checked before the query is touched, so on this error it keeps its former text.
  if (sql.find(kMarca) == std::string::npos) throw rtl::Exception("Comando sem a lista de documentos.");
  std::string lista = "(";
  for (std::size_t i = inicio; i < fim; ++i) lista += (i > inicio ? ", :id_lote_" : ":id_lote_") + std::to_string(i - inicio);
  lista += ")";
  std::string texto = sql;
  // The marker may occur several times; the search goes on behind the inserted list.
  for (std::size_t p = texto.find(kMarca); p != std::string::npos; p = texto.find(kMarca, p + lista.size()))
    texto.replace(p, kMarca.size(), lista);
  q.SQL.Clear();
  q.SQL.Add(texto);
  for (std::size_t i = inicio; i < fim; ++i) q.ParamByName("id_lote_" + std::to_string(i - inicio)).SetAsFloat(ids[i]);
}

double empresaDaNota(double idNota) {
  return Numero("SELECT CODIGO_EMPRESA FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1", idNota);
}

short geraDocSemValidadeFiscal(double idNota) {
  return static_cast<short>(Numero(
      "SELECT c.gera_doc_sem_validade_fiscal FROM KORDA_MAT.NOTA_SAIDA s, KORDA_VEN.CATEGORIA_PEDIDO c "
      "WHERE c.sequencial_categoria_pedido = s.sequencial_categoria_pedido AND s.id_nota_fiscal = :1",
      idNota));
}

bool existeGuiaRecolhimento(double idOrdemCompra, double empresa) {
  double informa = Numero(
      "SELECT NVL(INFORMAR_GUIA_RECOLHIMENTO, 0) FROM KORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO WHERE CODIGO_EMPRESA = :1",
      empresa);
  // A company without a parameter row yields 0 and ends here too, without the second query.
  if (informa != 1) return false;
  return Numero(
             "SELECT COUNT(*) FROM KORDA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS WHERE ID_ORDEM_COMPRA = :1 "
             "AND NUMERO_GUIA IS NOT NULL",
             idOrdemCompra) > 0;
}

bool verificaApuracaoSigSifFechada(double idOrdemCompra) {
  return Numero(
             "SELECT COUNT(*)\n"
             "  FROM KORDA_PEC.ACERTO A, KORDA_PEC.ACERTO_LOTE AL, KORDA_PEC.LOTE_ABATE LA,\n"
             "       KORDA_PCP.SIGSIF_APURACAO_ABATE_LOTE SL, KORDA_PCP.SIGSIF_APURACAO_ABATE S\n"
             " WHERE A.ID_ORDEM_COMPRA_GADO = :1 AND AL.ID_ACERTO = A.ID_ACERTO\n"
             "   AND LA.ID_LOTE_ABATE = AL.ID_LOTE_ABATE AND SL.ID_LOTE_ABATE = LA.ID_LOTE_ABATE\n"
             "   AND S.ID_SIGSIF_APURACAO_ABATE = SL.ID_SIGSIF_APURACAO_ABATE AND TRUNC(S.DATA_ABATE) = TRUNC(LA.DATA)\n"
             "   AND S.FECHAMENTO_DATA IS NOT NULL AND NVL(S.SITUACAO, ' ') <> 'A'",
             idOrdemCompra) > 0;
}

bool romaneioPendenteAdquirente(int romaneio, TLogProgresso& log) {
  try {
    return Numero(
               "SELECT COUNT(*) FROM KORDA_VEN.PEDIDO p, KORDA_VEN.CATEGORIA_PEDIDO c, KORDA_VEN.ROMANEIO r, "
               "KORDA_VEN.NOTA_VENDA_ADQUIRENTE a "
               "WHERE p.sequencial_romaneio = :1 AND r.sequencial_romaneio = p.sequencial_romaneio "
               "AND NVL(p.situacao, ' ') NOT IN ('C', 'R') "
               "AND c.sequencial_categoria_pedido = p.sequencial_categoria_pedido "
               "AND NVL(c.exigir_chave_adiquirente_roman, 0) = 1 AND a.sequencial_pedido = p.sequencial_pedido "
               "AND (a.chave_acesso_nota_venda IS NULL OR r.data_fechamento_remessa IS NULL)",
               romaneio) > 0;
  } catch (const std::exception& e) {
    // Callers receive the translated text as an rtl::Exception, whatever standard exception was
    // raised.
    std::string mensagem = U_KORDA::TraduzMensagemErro(e.what());
    log.exibirLog(mensagem, ui::clRed);
    throw rtl::Exception(mensagem);
  }
}

}  // namespace Edoc
