/*
 * Writes a CT-e's state, emission mode and XML onto its database row and answers the questions a
 * screen asks before it offers or runs an operation. The writes go through one helper that opens a
 * query, lets the caller bind its parameters, executes it and puts the step's own message before a
 * database error. The reads open their own queries, so their errors reach the caller unchanged.
 * Nothing is kept between calls: each works from the CT-e id or the answer it is given.
 */
#include "edoc/common/EstadosCTe.h"

#include "platform/data/Field.h"
#include "platform/db/Query.h"
#include <functional>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace Edoc {

namespace {

constexpr const char* kAlias = "Data_Base";

// Runs one block; a database error is raised again after the step's own first line.
void Executar(const std::string& sql, const std::string& falha, const std::function<void(db::TQuery&)>& parametros) {
  // The query is created inside the try, so a failure while binding parameters gets the step's
  // message just as one from ExecSQL does. The SQL text is set before the callback runs because
  // the parameters it looks up by name come from that text.
  try {
    db::TQuery q(kAlias);
    q.SQL.Add(sql);
    parametros(q);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw rtl::Exception(falha + e.what());
  }
}

}  // namespace

void setarFormaEmissaoCTe(TCTe& cte, const TFormaEmissao& forma, rtl::TDateTime quando) {
  // Set before the update runs, so the record in memory carries the new description even when the
  // database step raises.
  cte.descricaoFormaEmissao = forma.descricao;
  // Every contingency mode keeps when and why it was used, not only FS-DA.
  const bool contingencia = forma.codigo != 1;
  Executar(
      "BEGIN /*PRG #4715*/\n"
      "  UPDATE korda_fis.cte SET forma_emissao = :p_forma_emissao, contingencia_data = :p_data_contingencia,\n"
      "         contingencia_justificativa = :p_justificativa WHERE id_cte = :p_id_cte;\n"
      "  COMMIT;\n"
      "END;",
      "Problemas ao setar a forma de Emissão do CTe! ", [&](db::TQuery& q) {
        q.ParamByName("p_forma_emissao").SetAsInteger(forma.codigo);
        // Code 1 clears both columns, which also wipes the date and reason of an earlier
        // contingency; any other code, such as 5, writes `quando` and the trimmed reason.
        if (contingencia) q.ParamByName("p_data_contingencia").SetAsDateTime(quando);
        else q.ParamByName("p_data_contingencia").Clear();
        if (contingencia) q.ParamByName("p_justificativa").SetAsString(rtl::Trim(forma.MotivoContingencia));
        else q.ParamByName("p_justificativa").Clear();
        q.ParamByName("p_id_cte").SetAsInteger(cte.id_cte);
      });
}

void setarSituacaoCTeProcessamento(double idCte) {
  Executar(
      "BEGIN /*PRG #4715*/\n"
      "  UPDATE korda_fis.cte SET situacao = 'P', usuario_transmissao = :usuario WHERE id_cte = :id_cte;\n"
      "  COMMIT;\n"
      "END;",
      "Problemas ao setar a CTe em processamento\r", [&](db::TQuery& q) {
        q.ParamByName("usuario").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
        q.ParamByName("id_cte").SetAsFloat(idCte);
      });
}

void setarSituacaoCTeDigitacao(double idCte) {
  Executar(
      "BEGIN /*PRG #4715*/\n"
      "  UPDATE korda_fis.cte SET situacao = 'D', forma_emissao = 1 WHERE id_cte = :id_cte;\n"
      "  COMMIT;\n"
      "END;",
      "Problemas ao setar a CTe em digitação\r", [&](db::TQuery& q) { q.ParamByName("id_cte").SetAsFloat(idCte); });
}

void setarSituacaoCTeAutorizado(const U_KORDA::TRetornoManager& retorno) {
  if (retorno.situacao != "A") return;
  Executar(
      "BEGIN /*PRG #4715*/\n"
      "  UPDATE korda_fis.cte SET situacao = 'A', data_autorizacao = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss'),\n"
      "         numero_protocolo = :protocolo WHERE id_cte = :id_cte;\n"
      "  COMMIT;\n"
      "END;",
      "Problemas ao setar a CTe para Autorizada\r", [&](db::TQuery& q) {
        // The date travels as text and the block's TO_DATE parses it, so an answer in another form
        // fails there and surfaces with this step's message.
        q.ParamByName("data").SetAsString(retorno.dataAutorizacao);
        q.ParamByName("protocolo").SetAsString(retorno.protocolo);
        q.ParamByName("id_cte").SetAsFloat(retorno.id_documento);
      });
}

void setarSituacaoCTeDenegado(double idCte) {
  // The RAISE after the mode is switched off lets the failure reach Executar. Without it the block
  // would end normally and the cancellation below would run for a CT-e that was not marked 'G'.
  Executar(
      "BEGIN /*PRG #4715*/\n"
      "  KORDA.pkg_rpl.enable_replication_mode;\n"
      "  UPDATE korda_fis.cte SET situacao = 'G' WHERE id_cte = :id_cte;\n"
      "  COMMIT;\n"
      "  KORDA.pkg_rpl.disable_replication_mode;\n"
      "EXCEPTION WHEN OTHERS THEN\n"
      "  KORDA.pkg_rpl.disable_replication_mode;\n"
      "  RAISE;\n"
      "END;",
      "Problemas ao setar a CTe para Denegada\r", [&](db::TQuery& q) { q.ParamByName("id_cte").SetAsFloat(idCte); });
  // Runs only once the first block has committed, since an error there leaves this method.
  Executar(
      "BEGIN /*PRG #4715*/\n"
      "  KORDA_FIS.pkg_cte.cancelar_cte(:id_cte, SYSDATE, 'G');\n"
      "  COMMIT;\n"
      "END;",
      "Problemas ao setar a CTe para Denegada\r", [&](db::TQuery& q) { q.ParamByName("id_cte").SetAsFloat(idCte); });
}

void gravarXmlCTe(const rtl::TStringList& xml, double idCte) {
  const std::string texto = xml.Text();
  if (texto.empty()) return;
  // A single UPDATE without the COMMIT that the state blocks carry, so when it becomes permanent
  // depends on the connection's transaction handling.
  Executar("UPDATE korda_fis.cte SET arquivo_cte = :xml WHERE id_cte = :id_cte", "Problemas ao setar o XML no CTe!\r",
           [&](db::TQuery& q) {
             q.ParamByName("xml").SetAsString(texto);
             q.ParamByName("id_cte").SetAsFloat(idCte);
           });
}

bool possuiTituloRecebidoCTe(double idCte) {
  db::TQuery q(kAlias);
  q.SQL.Add(
      "SELECT COUNT(*) recebidos FROM KORDA_FIS.cte_titulo_receber t\n"
      " WHERE t.id_cte = :id_cte AND KORDA_FIN.pkg_titulo_receber.valor_recebido_todos(t.sequencial_titulo_receber) > 0");
  q.ParamByName("id_cte").SetAsFloat(idCte);
  q.Open();
  // COUNT(*) gives one row even when nothing matches, so no empty check is needed here.
  return q.FieldByName("recebidos")->AsInteger() > 0;
}

int documentoEmitidoForaSistema(double idCte) {
  db::TQuery q(kAlias);
  q.SQL.Add(
      "SELECT NVL(k.documento_emitido_fora_sistema, 0) fora FROM KORDA_FIS.CTE c\n"
      "  JOIN KORDA_FIS.CATEGORIA_CTE k ON k.id_categoria_cte = c.id_categoria_cte WHERE c.id_cte = :id_cte");
  q.ParamByName("id_cte").SetAsFloat(idCte);
  q.Open();
  // The inner join gives no row when the CT-e or its category is missing, and that counts as 0;
  // the NVL covers a category whose flag is null.
  return q.IsEmpty() ? 0 : static_cast<int>(q.FieldByName("fora")->AsInteger());
}

TBotoesCTe botoesSelecaoCTe(const std::string& especie, int foraSistema) {
  TBotoesCTe b;
  b.todos = especie == "CTe";
  b.somenteImpressao = especie == "CT";
  // Species "CT" with flag 1 gives print only plus cancellation, "CTe" with 0 gives all buttons
  // and cancellation, and "CT" with 0 leaves cancellation off.
  b.cancela = b.todos || foraSistema == 1;
  return b;
}

}  // namespace Edoc
