#include "erpdb/PacotesEnvioNFe.h"

#include "platform/db/DbError.h"
#include <cstdint>
#include <ctime>

#include "platform/rtl/StrUtils.h"

namespace erpdb {
namespace {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

const char* kUsuarioVar = "KORDA.PKG_KORDA.USUARIO";

// The user the packages record: the one SET_USUARIO gave, else the session's.
Variant Usuario(CallContext& x) {
  Variant v = x.session.Var(kUsuarioVar);
  return v.IsNullOrEmpty() ? Variant(x.session.user) : v;
}

void Registra(CallContext& x, const std::string& rotina, const Variant& id, const std::string& detalhe) {
  x.sql.Exec("INSERT INTO KORDA_NFE.LOG_PACOTE_NFE (ID_LOG_PACOTE_NFE, ROTINA, ID_DOCUMENTO, DETALHE, USUARIO) "
             "VALUES (KORDA_NFE.SQ_LOG_PACOTE_NFE.NEXTVAL, :1, :2, :3, :4)",
             {Variant(rotina), id, Variant(detalhe.substr(0, 400)), Usuario(x)});
}

// Now on the clock of the invoice's company, as the database gives it (SYSTIMESTAMP AT TIME ZONE
// the zone of the company's state, KORDA_MAT.ESTADO.FUSO_HORARIO; Brasília's "-03:00" when the state
// has none), whatever zone the server's own clock runs in: "YYYY-MM-DD HH24:MI:SS".
std::string AgoraNaEmpresa(CallContext& x, const Variant& idNota) {
  auto rows = x.sql.Select(
      "SELECT NVL(ES.FUSO_HORARIO, '-03:00') FROM KORDA_NFE.NOTA_FISCAL N JOIN KORDA_FIS.EMPRESA E ON "
      "E.CODIGO_EMPRESA = N.CODIGO_EMPRESA LEFT JOIN KORDA_MAT.ESTADO ES ON ES.UF = E.UF WHERE N.ID_NOTA_FISCAL = :1",
      {idNota});
  const std::string fuso = rows.empty() ? std::string("-03:00") : rtl::VarToStr(rows[0][0]);
  auto digito = [&](size_t i) { return fuso[i] >= '0' && fuso[i] <= '9'; };
  if (fuso.size() != 6 || (fuso[0] != '-' && fuso[0] != '+') || !digito(1) || !digito(2) || fuso[3] != ':' ||
      !digito(4) || !digito(5))
    db::RaiseOra(20004, "Fuso horário inválido no estado da empresa: \"" + fuso + "\".");
  const int minutos = ((fuso[1] - '0') * 10 + (fuso[2] - '0')) * 60 + (fuso[4] - '0') * 10 + (fuso[5] - '0');
  const std::time_t agora = std::time(nullptr) + (fuso[0] == '-' ? -60 : 60) * minutos;
  std::tm t{};
  gmtime_r(&agora, &t);
  auto dois = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  return std::to_string(t.tm_year + 1900) + "-" + dois(t.tm_mon + 1) + "-" + dois(t.tm_mday) + " " + dois(t.tm_hour) +
         ":" + dois(t.tm_min) + ":" + dois(t.tm_sec);
}

bool SoDigitos(const std::string& s) {
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

}  // namespace

char DigitoChaveAcesso(const std::string& chave43) {
  int soma = 0, peso = 2;
  for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

void RegisterPacotesEnvioNFe(db::Catalog& c) {
  c.Register(Routine{"KORDA.PKG_KORDA.SET_USUARIO", {{"P_USUARIO", ParamDir::In}}, false, false, [](CallContext& x) {
                       x.session.vars[kUsuarioVar] = x.Arg(0);
                       return Variant::Null();
                     }});
  // The invoice's emission form and contingency justification. The access key carries the form
  // in its 35th digit and a check digit over the rest: both follow the new form, so the key and
  // the document's tpEmis never disagree. A key that is not 44 digits with a right check digit is
  // refused (nothing changes).
  c.Register(Routine{"KORDA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO",
                     {{"P_ID_NOTA", ParamDir::In}, {"P_FORMA_EMISSAO", ParamDir::In}, {"P_JUSTIFICATIVA", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1",
                                                {x.Arg(0)});
                       if (rows.empty())
                         db::RaiseOra(20001, "Nota fiscal " + rtl::VarToStr(x.Arg(0)) + " não encontrada.");
                       const std::int64_t forma = x.Arg(1).IsNullOrEmpty() ? 1 : x.Arg(1).AsInteger();
                       if (forma < 1 || forma > 9)
                         db::RaiseOra(20002, "Forma de emissão inválida: " + rtl::VarToStr(x.Arg(1)) + ".");
                       std::string chave = rtl::VarToStr(rows[0][0]);
                       if (!chave.empty()) {
                         if (chave.size() != 44 || !SoDigitos(chave) || DigitoChaveAcesso(chave.substr(0, 43)) != chave[43])
                           db::RaiseOra(20003, "Chave de acesso inválida na nota fiscal " + rtl::VarToStr(x.Arg(0)) +
                                                   ": " + chave + ".");
                         chave[34] = static_cast<char>('0' + forma);
                         chave[43] = DigitoChaveAcesso(chave.substr(0, 43));
                       }
                       const bool normal = forma == 1;
                       // The moment of the stamp on the company's clock: the view writes it with
                       // that zone's offset (dhCont).
                       x.sql.Exec(
                           "UPDATE KORDA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :1, CHAVE_ACESSO = :2, "
                           "JUSTIFICATIVA_CONTINGENCIA = :3, DATA_CONTINGENCIA = TO_DATE(:4, 'YYYY-MM-DD "
                           "HH24:MI:SS') WHERE ID_NOTA_FISCAL = :5",
                           {Variant(static_cast<std::int64_t>(forma)), chave.empty() ? Variant::Null() : Variant(chave),
                            normal ? Variant::Null() : x.Arg(2),
                            normal ? Variant::Null() : Variant(AgoraNaEmpresa(x, x.Arg(0))), x.Arg(0)});
                       return Variant::Null();
                     }});
  // A denied invoice: its NF-e and its outgoing note are denied ("G").
  c.Register(Routine{"KORDA_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE",
                     {{"P_ID_NOTA_FISCAL", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       if (x.sql.Exec("UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'G' WHERE ID_NOTA_FISCAL = :1",
                                      {x.Arg(0)}) == 0)
                         db::RaiseOra(20001, "Nota fiscal " + rtl::VarToStr(x.Arg(0)) + " não encontrada.");
                       x.sql.Exec("UPDATE KORDA_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE ID_NOTA_FISCAL = :1", {x.Arg(0)});
                       Registra(x, "DENEGAR_NFE_FACADE", x.Arg(0), "");
                       return Variant::Null();
                     }});
  // The ERP's record of an invoice's cancellation: the outgoing note cancelled on that date by the
  // package's user, the justification and motive kept with the NF-e. A note already cancelled is
  // refused: the goods and receivables would be reversed twice.
  c.Register(Routine{"KORDA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE",
                     {{"P_ID_NOTA_FISCAL", ParamDir::In},
                      {"P_REIMPRIME_NOTA", ParamDir::In},
                      {"P_JUSTIFICATIVA", ParamDir::In},
                      {"P_DATA_CANCELAMENTO", ParamDir::In},
                      {"P_MOTIVO_CANCELAMENTO", ParamDir::In},
                      {"P_ID_RECEPCAO_FISICA", ParamDir::In},
                      {"P_SEQUENCIA_PEDIDO_DESTINO", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select(
                           "SELECT N.ID_NOTA_FISCAL, S.SITUACAO FROM KORDA_NFE.NOTA_FISCAL N LEFT JOIN "
                           "KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL WHERE N.ID_NOTA_FISCAL = :1",
                           {x.Arg(0)});
                       if (rows.empty())
                         db::RaiseOra(20001, "Nota fiscal " + rtl::VarToStr(x.Arg(0)) + " não encontrada.");
                       if (rtl::VarToStr(rows[0][1]) == "C")
                         db::RaiseOra(20010, "A nota fiscal " + rtl::VarToStr(x.Arg(0)) + " já está cancelada no ERP.");
                       x.sql.Exec("UPDATE KORDA_MAT.NOTA_SAIDA SET SITUACAO = 'C', DATA_CANCELAMENTO = :1, "
                                  "USUARIO_CANCELAMENTO = :2 WHERE ID_NOTA_FISCAL = :3",
                                  {x.Arg(3), Usuario(x), x.Arg(0)});
                       x.sql.Exec("UPDATE KORDA_NFE.NOTA_FISCAL SET JUSTIFICATIVA_CANCELAMENTO = :1, "
                                  "MOTIVO_CANCELAMENTO = :2, USUARIO_CANCELAMENTO = :3 WHERE ID_NOTA_FISCAL = :4",
                                  {x.Arg(2), x.Arg(4), Usuario(x), x.Arg(0)});
                       Registra(x, "CANCELAR_NFE", x.Arg(0),
                                "reimprime=" + rtl::VarToStr(x.Arg(1)) + " motivo=" + rtl::VarToStr(x.Arg(4)) +
                                    " recepcao=" + rtl::VarToStr(x.Arg(5)) + " pedido=" + rtl::VarToStr(x.Arg(6)));
                       return Variant::Null();
                     }});
  // The ERP's record of a CT-e that will not travel (cancelled "C" or denied "G"): its state and
  // the package's user, and its receivables leave it.
  c.Register(Routine{"KORDA_FIS.PKG_CTE.CANCELAR_CTE",
                     {{"P_ID_CTE", ParamDir::In}, {"P_DATA_CANCELAMENTO", ParamDir::In}, {"P_SITUACAO", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       if (x.sql.Exec("UPDATE KORDA_FIS.CTE SET SITUACAO = :1, USUARIO_CANCELAMENTO = :2 WHERE "
                                      "ID_CTE = :3",
                                      {x.Arg(2), Usuario(x), x.Arg(0)}) == 0)
                         db::RaiseOra(20001, "CT-e " + rtl::VarToStr(x.Arg(0)) + " não encontrado.");
                       x.sql.Exec("DELETE FROM KORDA_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = :1", {x.Arg(0)});
                       Registra(x, "CANCELAR_CTE", x.Arg(0),
                                "data=" + rtl::VarToStr(x.Arg(1)) + " situacao=" + rtl::VarToStr(x.Arg(2)));
                       return Variant::Null();
                     }});
  // The billing of a CT-e undone: the CT-e leaves its trip and is removed.
  for (const char* nome : {"KORDA_FIS.PKG_CTE.DESFATURAR_CTE", "KORDA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO"})
    c.Register(Routine{nome,
                       {{"P_ID_VIAGEM", ParamDir::In}, {"P_ID_CTE", ParamDir::In}},
                       false,
                       false,
                       [nome = std::string(nome)](CallContext& x) {
                         x.sql.Exec("DELETE FROM KORDA_FIS.CTE_VIAGEM WHERE ID_CTE = :1", {x.Arg(1)});
                         if (x.sql.Exec("DELETE FROM KORDA_FIS.CTE WHERE ID_CTE = :1 AND SITUACAO = 'D'", {x.Arg(1)}) == 0)
                           db::RaiseOra(20001, "CT-e " + rtl::VarToStr(x.Arg(1)) + " não está em digitação.");
                         Registra(x, nome.substr(nome.rfind('.') + 1), x.Arg(1), "viagem=" + rtl::VarToStr(x.Arg(0)));
                         return Variant::Null();
                       }});
  // The billing of a sales order of a load manifest undone: its invoices in typing (and their
  // outgoing notes) are removed; an invoice that left typing is refused.
  c.Register(Routine{"KORDA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO",
                     {{"P_SEQ_ROMANEIO", ParamDir::In}, {"P_SEQUENCIAL_PEDIDO", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select(
                           "SELECT S.SEQUENCIAL_NOTA_SAIDA, S.ID_NOTA_FISCAL, N.SITUACAO, N.NUMERO_DOCUMENTO "
                           "FROM KORDA_MAT.NOTA_SAIDA S LEFT JOIN KORDA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = "
                           "S.ID_NOTA_FISCAL WHERE S.SEQUENCIAL_ROMANEIO = :1 AND S.SEQUENCIAL_PEDIDO = :2",
                           {x.Arg(0), x.Arg(1)});
                       if (rows.empty())
                         db::RaiseOra(20020, "O pedido " + rtl::VarToStr(x.Arg(1)) + " não está faturado no romaneio " +
                                                 rtl::VarToStr(x.Arg(0)) + ".");
                       for (const auto& r : rows)
                         if (!r[2].IsNullOrEmpty() && rtl::VarToStr(r[2]) != "D")
                           db::RaiseOra(20021, "A nota fiscal " + rtl::VarToStr(r[3]) +
                                                   " não está em digitação: o faturamento não pode ser desfeito.");
                       for (const auto& r : rows) {
                         x.sql.Exec("DELETE FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1", {r[1]});
                         x.sql.Exec("DELETE FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1", {r[0]});
                         Registra(x, "DESFAZER_FATURAMENTO", r[1],
                                  "romaneio=" + rtl::VarToStr(x.Arg(0)) + " pedido=" + rtl::VarToStr(x.Arg(1)));
                       }
                       return Variant::Null();
                     }});
  // The received amount of a receivable (all its settlements).
  c.Register(Routine{"KORDA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS",
                     {{"P_SEQUENCIAL_TITULO_RECEBER", ParamDir::In}},
                     true,
                     false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select("SELECT NVL(SUM(VALOR_RECEBIDO), 0) FROM KORDA_FIN.TITULO_RECEBER WHERE "
                                                "SEQUENCIAL_TITULO_RECEBER = :1",
                                                {x.Arg(0)});
                       return rows.empty() ? Variant(0) : rows[0][0];
                     }});
  // The description of an MDF-e state letter.
  c.Register(Routine{"KORDA_FIS.PKG_MDFE.DESCRICAO_SITUACAO", {{"P_SITUACAO", ParamDir::In}}, true, true,
                     [](CallContext& x) {
                       const std::string s = rtl::VarToStr(x.Arg(0));
                       const char* d = s == "D"   ? "Em Digitação"
                                       : s == "P" ? "Em Processamento"
                                       : s == "A" ? "Autorizado"
                                       : s == "C" ? "Cancelado"
                                       : s == "E" ? "Encerrado"
                                       : s == "G" ? "Denegado"
                                                  : "";
                       return *d ? Variant(std::string(d)) : Variant::Null();
                     }});
}

}  // namespace erpdb
