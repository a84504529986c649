// The cargo insurance of the CT-e after their sends, resolves and cancellations and from the
// "Averbar Seguro" buttons: each outcome of the insurer logged and stored in the CT-e's insurance,
// its trip orders' insurance and the insurance rows of the MDF-e that carry it.
#include "edoc/native/CamposNativo.h"
#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc_Nativo {

namespace {

using namespace campos;
using U_AverbacaoCTe::TTipoRetorno;
using U_AverbacaoCTe::TXMLAverbacao;

// Picks cancelled CT-e whose cancellation the insurer has not yet accepted: the first insurance
// row is pending but already holds a registration XML. The insurer must have opted in, and the
// emission date must lie within its number of days: with 5, a CT-e issued on the 10th is picked up
// to the 15th; a null limit counts as 0, the emission day alone.
const char* const kCtePendenteAverbacaoSeguro =
    "SELECT C.ID_CTE, C.SITUACAO, C.NUMERO_DOCUMENTO\n"
    "  FROM KORDA_FIS.CTE C\n"
    "  JOIN KORDA_FIS.CTE_SEGURO S ON S.ID_CTE = C.ID_CTE\n"
    "  JOIN KORDA_FIS.SEGURADORA G ON G.ID_SEGURADORA = S.ID_SEGURADORA\n"
    " WHERE C.SITUACAO = 'C'\n"
    "   AND S.ID_CTE_SEGURO = (SELECT MIN(X.ID_CTE_SEGURO) FROM KORDA_FIS.CTE_SEGURO X WHERE X.ID_CTE = C.ID_CTE)\n"
    "   AND S.RESPONSAVEL_SEGURO = 4 AND S.SITUACAO_AVERBACAO = 'P' AND S.XML_RETORNO_AVERBACAO IS NOT NULL\n"
    "   AND NVL(G.BO_ENVIAR_AVERBACAO_PENDENTE, 0) = 1\n"
    "   AND ABS(TRUNC(SYSDATE) - TRUNC(C.DATA_EMISSAO)) <= NVL(G.NUMERO_DIA_ENVIO, 0)\n"
    " ORDER BY C.ID_CTE";

// An empty :data is null to Oracle, so NVL falls back to the database's current time. The update
// reaches every insurance row of the CT-e, not just the first.
const char* const kAverbado =
    "UPDATE KORDA_FIS.CTE_SEGURO SET ORIGEM_AVERBACAO = 'A', XML_RETORNO_AVERBACAO = :xml,\n"
    "       NUMERO_AVERBACAO = :protocolo, USUARIO_AVERBACAO = USER,\n"
    "       DATA_AVERBACAO = NVL(TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'), SYSDATE), SITUACAO_AVERBACAO = 'A'\n"
    " WHERE ID_CTE = :id_cte";

// Trip orders can carry insurance of several insurers; only the rows of insurers that also insure
// this CT-e take the number.
const char* const kViagemPedidoSeguro =
    "UPDATE KORDA_FIS.CTE_VIAGEM_PEDIDO_SEGURO SET NUMERO_AVERBACAO = :protocolo\n"
    " WHERE ID_CTE_VIAGEM_PEDIDO IN (SELECT VP.ID_CTE_VIAGEM_PEDIDO FROM KORDA_FIS.CTE_VIAGEM_PEDIDO VP\n"
    "                                  JOIN KORDA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM\n"
    "                                 WHERE V.ID_CTE = :id_cte)\n"
    "   AND ID_SEGURADORA IN (SELECT S.ID_SEGURADORA FROM KORDA_FIS.CTE_SEGURO S WHERE S.ID_CTE = :id_cte)";

// NOT EXISTS keeps a number from being listed twice under one MDF-e insurance. MIN picks a single
// row, so one call adds the number to one MDF-e insurance even when several lack it.
const char* const kMdfeSeguroSemAverbacao =
    "SELECT MIN(MS.ID_MDFE_SEGURO) ID_MDFE_SEGURO\n"
    "  FROM KORDA_FIS.MDFE_SEGURO MS\n"
    "  JOIN KORDA_FIS.MDFE_DOCUMENTO MD ON MD.ID_MDFE = MS.ID_MDFE\n"
    " WHERE MD.ID_CTE = :id_cte\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORDA_FIS.MDFE_SEGURO_AVERBACAO A\n"
    "                    WHERE A.ID_MDFE_SEGURO = MS.ID_MDFE_SEGURO AND A.NUMERO_AVERBACAO = :numero_averbacao)";

// The COMMIT ends whatever transaction the connection has open, so updates run just before it on
// that connection become permanent too.
const char* const kInsereAverbacao =
    "BEGIN\n"
    "  INSERT INTO KORDA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO)\n"
    "  VALUES (KORDA_FIS.SQ_MDFE_SEGURO_AVERBACAO.NEXTVAL, :id_mdfe_seguro, :numero_averbacao);\n"
    "  COMMIT;\n"
    "END;";

const char* const kCancelado =
    "UPDATE KORDA_FIS.CTE_SEGURO SET XML_RETORNO_CANCELAMENTO = :xml, NUMERO_AVERBACAO = :protocolo,\n"
    "       USUARIO_CANCELAMENTO = USER,\n"
    "       DATA_CANCELAMENTO = NVL(TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'), SYSDATE), SITUACAO_AVERBACAO = 'C'\n"
    " WHERE ID_CTE = :id_cte";

const char* const kAverbacoesAnteriores = "SELECT NUMERO_AVERBACAO FROM KORDA_FIS.CTE_SEGURO WHERE ID_CTE = :id_cte";

const char* const kMdfeAverbacoesDoCte =
    "SELECT A.ID_MDFE_SEGURO_AVERBACAO, A.NUMERO_AVERBACAO\n"
    "  FROM KORDA_FIS.MDFE_SEGURO_AVERBACAO A\n"
    "  JOIN KORDA_FIS.MDFE_SEGURO MS ON MS.ID_MDFE_SEGURO = A.ID_MDFE_SEGURO\n"
    "  JOIN KORDA_FIS.MDFE_DOCUMENTO MD ON MD.ID_MDFE = MS.ID_MDFE\n"
    " WHERE MD.ID_CTE = :id_cte";

const char* const kExcluiAverbacao =
    "BEGIN\n"
    "  DELETE FROM KORDA_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO_AVERBACAO = :id_mdfe_seguro_averbacao;\n"
    "  COMMIT;\n"
    "END;";

// Changes the state letter alone. The registration XML stays, and kCtePendenteAverbacaoSeguro
// needs it to find a refused cancellation again.
const char* const kPendente = "UPDATE KORDA_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = :id_cte";

// The registration's date as the update reads it ("DD/MM/YYYY HH24:MI:SS"): the insurer answers its
// date as "YYYY-MM-DD", which is turned round; any other form goes as it came (and a form the
// database cannot read fails the update, which the run reports).
std::string DataAverbacao(const std::string& data, const std::string& hora) {
  std::string d = rtl::Trim(data);
  // "2024-03-05" with the hour "14:30:00" gives "05/03/2024 14:30:00".
  if (d.size() == 10 && d[4] == '-' && d[7] == '-') d = d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4);
  return d + " " + rtl::Trim(hora);
}

// A statement that fails raises through here and through gravarRetornoAverbacao, which ends the
// row loop of processarAverbacaoCTe.
void Executar(const char* sql, const std::vector<std::pair<const char*, rtl::Variant>>& p) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  for (const auto& [nome, valor] : p) q.ParamByName(nome).SetValue(valor);
  q.ExecSQL();
}

}  // namespace

void TPassosPosFaturamento::btnAverbarSeguroClick(TF_eDoc_Nativo& f) {
  // Stops before the log is cleared, and outside the try below, so the abort travels on to the
  // caller.
  if (f.FSemControle)
    AvisoEAborta("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle.");
  f.RichProgresso->Clear();
  f.exibirLog("Iniciando processo de Averbação Seguro CTe...", ui::clBlack);
  // A failure is shown in red in the log: the user learns that the registration did not happen.
  try {
    // averbarSeguroCTe logs its own failures, so what is caught here comes chiefly from the
    // selection. An EAbort is dropped quietly, being the silent end of an operation.
    averbarSeguroCTe(f, *f.selecionarCTe(), 1);
  } catch (const rtl::EAbort&) {
  } catch (const std::exception& e) {
    f.exibirLog(e.what(), ui::clRed);
  }
}

// Runs two passes, the given rows and then the pending cancellations, and refreshes the list with
// its marks whichever way they end. Both share one try, so a failure in the first pass skips the
// second. The integer argument is not used.
void TPassosPosFaturamento::averbarSeguroCTe(TF_eDoc_Nativo& f, db::TQuery& rows, int) {
  // Reopening the list loses the SEL marks, so the ids are read from CLAUSULA_IN first and the
  // marks set again afterwards. An id that the reopened list no longer shows is passed over.
  // Errors are swallowed because the handler below calls this before logging: a second exception
  // here would hide the first.
  auto reselecionar = [&f] {
    try {
      if (db::TQuery* lista = f.retornarListaAtiva(); lista && lista->FindField("ID_CTE")) {
        std::vector<double> ids;
        db::TQuery sel("Data_Base");
        sel.SQL.SetText("SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1");
        sel.Open();
        for (; !sel.Eof(); sel.Next()) ids.push_back(sel.Fields(0)->AsFloat());
        lista->Close();
        lista->Open();
        for (double id : ids)
          if (lista->Locate("ID_CTE", rtl::Variant(id)) && lista->FindField("SEL")) {
            lista->Edit();
            lista->FieldByName("SEL")->SetAsInteger(1);
            lista->Post();
          }
      }
    } catch (const std::exception&) {
    }
  };
  try {
    processarAverbacaoCTe(f, rows);
    // Opened only after the first pass, so a cancellation which that pass has just left pending
    // can be tried again in the same run.
    db::TQuery pendentes("Data_Base");
    pendentes.SQL.SetText(kCtePendenteAverbacaoSeguro);
    pendentes.Open();
    processarAverbacaoCTe(f, pendentes);
    reselecionar();
  } catch (const std::exception& e) {
    reselecionar();
    f.exibirLog(e.what(), ui::clRed);
  }
}

// Asks the insurer about one CT-e at a time and stores each answer before going on. An exception
// leaves the remaining rows unprocessed.
void TPassosPosFaturamento::processarAverbacaoCTe(TF_eDoc_Nativo& f, db::TQuery& rows) {
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const double id = Numero(rows, "ID_CTE");
    // The CT-e's own state chooses the request: "C" asks for the registration to be cancelled, any
    // other letter asks for a registration. Every row of the pending query is "C", so that pass
    // only cancels.
    const bool cancelar = Campo(rows, "SITUACAO") == "C";
    const std::string rotulo = cancelar ? "Cancelamento Averbação" : "Averbado";
    // A bound AverbarCTe hook takes the place of the direct call to the insurer's unit.
    const TXMLAverbacao r =
        s_.AverbarCTe ? s_.AverbarCTe(cancelar, id) : U_AverbacaoCTe::averbarCTe(cancelar ? 1 : 0, id);
    switch (r.tipoRetorno) {
      case TTipoRetorno::trAverbado:
        f.exibirLog("", ui::clGreen);
        // Storing comes before the success line, so the log does not announce a registration whose
        // update failed.
        gravarRetornoAverbacao(r, cancelar, id);
        f.exibirLog("Averbação Seguro. CTe " + r.NumDoc + " " + rotulo +
                        " com Sucesso! Protocolo Averbação: " + r.ProtocoloAverbacao,
                    ui::clGreen);
        break;
      case TTipoRetorno::trErroAverbacao:
        f.exibirLog("", ui::clRed);
        // Code 001 is logged and nothing more: the insurance keeps its state. Any other error goes
        // through gravarRetornoAverbacao, which marks it pending.
        if (r.CodigoErro == "001") {
          f.exibirLog("Averbação Seguro. CTe " + r.NumDoc + ". Erro: " + r.CodigoErro + " | " + r.DescCompletaErro,
                      ui::clRed);
        } else {
          gravarRetornoAverbacao(r, cancelar, id);
          f.exibirLog("Averbação Seguro. CTe " + Campo(rows, "NUMERO_DOCUMENTO") + ". Erro: " + r.CodigoErro + " | " +
                          r.DescCompletaErro,
                      ui::clRed);
        }
        break;
      // A test answer is stored exactly as a real one, since gravarRetornoAverbacao counts both as
      // success.
      case TTipoRetorno::trTeste:
        f.exibirLog("", ui::clGreen);
        gravarRetornoAverbacao(r, cancelar, id);
        f.exibirLog("Averbação Seguro. CTe " + r.NumDoc + " Averbado com Sucesso! Protocolo Averbação: " +
                        r.ProtocoloAverbacao,
                    ui::clGreen);
        break;
      // With no insurer, or one without a web service, the row passes without a log line or a
      // stored change.
      case TTipoRetorno::trNaoUtilizaWebService:
      case TTipoRetorno::trNaoPossuiSeguradora:
        break;
    }
  }
}

// Takes one of three ways: an error only marks the insurance pending; a registration is written to
// the CT-e, its trip orders and an MDF-e; a cancellation is written to the CT-e and its numbers
// are removed from the MDF-e.
void TPassosPosFaturamento::gravarRetornoAverbacao(const TXMLAverbacao& r, bool cancelar, double id) {
  const bool sucesso = r.tipoRetorno == TTipoRetorno::trAverbado || r.tipoRetorno == TTipoRetorno::trTeste;
  // A blank date must stay empty for the updates to fall back to the current time. Passed through
  // DataAverbacao it would become a space plus the hour, which is not empty and does not read as a
  // date.
  const std::string data =
      rtl::Trim(r.DataAverbacao).empty() ? std::string() : DataAverbacao(r.DataAverbacao, r.HoraAverbacao);
  const rtl::Variant idCte(id);
  if (!sucesso) {
    Executar(kPendente, {{"id_cte", idCte}});
    return;
  }
  const rtl::Variant protocolo(r.ProtocoloAverbacao);
  if (!cancelar) {
    Executar(kAverbado, {{"xml", rtl::Variant(r.XML)}, {"protocolo", protocolo}, {"data", rtl::Variant(data)},
                         {"id_cte", idCte}});
    Executar(kViagemPedidoSeguro, {{"protocolo", protocolo}, {"id_cte", idCte}});
    // Without a registration number there is nothing to list under the MDF-e.
    if (r.ProtocoloAverbacao.empty()) return;
    db::TQuery m("Data_Base");
    m.SQL.SetText(kMdfeSeguroSemAverbacao);
    m.ParamByName("id_cte").SetAsFloat(id);
    m.ParamByName("numero_averbacao").SetAsString(r.ProtocoloAverbacao);
    m.Open();
    // MIN without GROUP BY returns one row even when nothing matches, holding null; the null test
    // is therefore what detects that no MDF-e insurance needs the number.
    if (!m.IsEmpty() && !m.Fields(0)->IsNull())
      Executar(kInsereAverbacao, {{"id_mdfe_seguro", m.Fields(0)->Value()}, {"numero_averbacao", protocolo}});
    return;
  }
  // The registration number stored before the cancellation: the MDF-e rows list that number, which
  // the insurer's cancellation answer need not repeat.
  std::vector<std::string> numeros = {r.ProtocoloAverbacao};
  {
    db::TQuery a("Data_Base");
    a.SQL.SetText(kAverbacoesAnteriores);
    a.ParamByName("id_cte").SetAsFloat(id);
    a.Open();
    for (; !a.Eof(); a.Next())
      if (!a.Fields(0)->IsNull()) numeros.push_back(a.Fields(0)->AsString());
  }
  // Overwrites NUMERO_AVERBACAO, so it must follow the read above; run first, it would lose the
  // old number and leave the MDF-e rows in place.
  Executar(kCancelado, {{"xml", rtl::Variant(r.XML)}, {"protocolo", protocolo}, {"data", rtl::Variant(data)},
                        {"id_cte", idCte}});
  db::TQuery m("Data_Base");
  m.SQL.SetText(kMdfeAverbacoesDoCte);
  m.ParamByName("id_cte").SetAsFloat(id);
  m.Open();
  std::vector<rtl::Variant> excluir;
  // With the answer 900 and the stored number 500, an MDF-e row numbered 500 is marked for
  // deletion and one numbered 620 stays. Empty numbers are skipped, or an answer without a
  // protocol would match rows that have none. The break keeps a row from being marked twice when
  // the answer repeats the stored number.
  for (; !m.Eof(); m.Next())
    for (const std::string& n : numeros)
      if (!n.empty() && Campo(m, "NUMERO_AVERBACAO") == n) {
        excluir.push_back(m.FieldByName("ID_MDFE_SEGURO_AVERBACAO")->Value());
        break;
      }
  // The deletes wait until the reading loop has ended, because each one commits on its own.
  for (const rtl::Variant& v : excluir) Executar(kExcluiAverbacao, {{"id_mdfe_seguro_averbacao", v}});
}

// Gives the ten statements above by name, and a new one has to be added by hand. The CLAUSULA_IN
// read in averbarSeguroCTe is written in place and is not among them.
std::vector<std::pair<std::string, std::string>> SqlAverbacao() {
  return {{"Q_CtePendenteAverbacaoSeguro", kCtePendenteAverbacaoSeguro},
          {"Q_AverbadoCTe", kAverbado},
          {"Q_ViagemPedidoSeguro", kViagemPedidoSeguro},
          {"Q_MdfeSeguroSemAverbacao", kMdfeSeguroSemAverbacao},
          {"Q_insereAverbacao", kInsereAverbacao},
          {"Q_CanceladoCTe", kCancelado},
          {"Q_AverbacoesAnteriores", kAverbacoesAnteriores},
          {"Q_MdfeAverbacoesDoCte", kMdfeAverbacoesDoCte},
          {"Q_ExcluiAverbacao", kExcluiAverbacao},
          {"Q_PendenteAverbacao", kPendente}};
}

}  // namespace U_eDoc_Nativo
