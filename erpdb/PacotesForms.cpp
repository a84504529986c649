/*
 * Answers permission questions, translates database messages and buffers accounting notes, keeping
 * its state between calls in the session's variables. SET_FORM must run before the GET_NO_*
 * functions for them to deny anything, since they look up the current user's denials for the
 * screen it stored. The accounting notes form a list made of numbered variables plus a counter:
 * ANOTA appends, GRAVA copies the list to the table and ZERA empties it. GRAVA leaves the list as
 * it is, so without ZERA a later GRAVA inserts the same notes again.
 */
#include "erpdb/PacotesForms.h"

#include <string>

#include "platform/rtl/DateUtils.h"

namespace erpdb {
namespace {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

const char* kFormVar = "KORDA.PKG_KORDA.FORM";
// Holds the number of notes under this very name, and is also the prefix of the variables that
// hold each note's fields.
const char* kPendentes = "KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.PENDENTES";

// 1 when the current user is denied the action on the screen set by SET_FORM, else 0. The schema
// owner may do everything; a session that named no screen is denied nothing.
Variant Negado(CallContext& x, const char* acao) {
  // Access is open by default: without a matching row, or with a null PERMITE, the answer is 0. A
  // single row with PERMITE = 0 is enough to deny, whatever other rows say.
  std::string form = rtl::VarToStr(x.session.Var(kFormVar));
  if (form.empty() || x.session.user == "KORDA") return Variant(0);
  auto rows = x.sql.Select(
      "SELECT COUNT(*) FROM KORDA.PERMISSAO_USUARIO WHERE USERNAME = :1 AND UPPER(FORM) = UPPER(:2) "
      "AND UPPER(ACAO) = UPPER(:3) AND NVL(PERMITE, 1) = 0",
      {Variant(x.session.user), Variant(form), Variant(std::string(acao))});
  return Variant(!rows.empty() && rows[0][0].AsInteger() > 0 ? 1 : 0);
}

// Name of the variable for one field of note i, counted from 0: the key of the first note ends in
// ".PENDENTES.0.CHAVE".
std::string Pendente(int i, const char* campo) {
  return std::string(kPendentes) + "." + std::to_string(i) + "." + campo;
}

// The order matters twice: it matches the parameters of ANOTA_INCONSISTENCIA, and from the second
// name on it matches the column order of the insert in GRAVA_INCONSISTENCIA.
const char* kCamposPendentes[] = {"CODIGO_EMPRESA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"};

}  // namespace

void RegisterPacotesForms(db::Catalog& c) {
  // The screen whose rights GET_NO_* answer for this session.
  c.Register(Routine{"KORDA.PKG_KORDA.SET_FORM", {{"P_FORM", ParamDir::In}}, false, false, [](CallContext& x) {
                       x.session.vars[kFormVar] = x.Arg(0);
                       return Variant::Null();
                     }});
  c.Register(
      Routine{"KORDA.PKG_KORDA.GET_NO_INSERT", {}, true, false, [](CallContext& x) { return Negado(x, "insert"); }});
  c.Register(
      Routine{"KORDA.PKG_KORDA.GET_NO_UPDATE", {}, true, false, [](CallContext& x) { return Negado(x, "update"); }});
  c.Register(
      Routine{"KORDA.PKG_KORDA.GET_NO_DELETE", {}, true, false, [](CallContext& x) { return Negado(x, "delete"); }});
  // The text a user should read for a raw database message: the one registered for its ORA code,
  // else the message itself.
  c.Register(Routine{"KORDA.PKG_ERRO.MENSAGEM_ERRO", {{"P_MENSAGEM", ParamDir::In}}, true, false, [](CallContext& x) {
                       std::string msg = rtl::VarToStr(x.Arg(0));
                       auto p = msg.find("ORA-");
                       // A code takes nine characters, "ORA-" and five digits, so "ORA-01476:
                       // divisor" is looked up as "ORA-01476". The length test leaves out a code
                       // cut short at the end of the text, and only the first code in the message
                       // is tried.
                       if (p != std::string::npos && p + 9 <= msg.size()) {
                         auto rows = x.sql.Select("SELECT MENSAGEM FROM KORDA.MENSAGEM_ERRO WHERE CODIGO_ERRO = :1",
                                                  {Variant(msg.substr(p, 9))});
                         // A code registered with a null or empty text falls through to the raw
                         // message.
                         if (!rows.empty() && !rows[0][0].IsNullOrEmpty()) return rows[0][0];
                       }
                       return Variant(msg);
                     }});
  // On-line accounting notes, per session, what it could not account; GRAVA_INCONSISTENCIA writes
  // those notes into KORDA_FIS.INCONSISTENCIA_CONTABILIZACAO dated now, ZERA_INCONSISTENCIA
  // forgets them.
  c.Register(Routine{"KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ANOTA_INCONSISTENCIA",
                     {{"P_EMPRESA", ParamDir::In},
                      {"P_CHAVE", ParamDir::In},
                      {"P_ESPECIE", ParamDir::In},
                      {"P_DOCUMENTO", ParamDir::In},
                      {"P_DESCRICAO", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       Variant n = x.session.Var(kPendentes);
                       // The counter is also the index of the next free note: unset means the list
                       // is empty and this note becomes number 0.
                       int i = n.IsNullOrEmpty() ? 0 : static_cast<int>(n.AsInteger());
                       for (int k = 0; k < 5; ++k) x.session.vars[Pendente(i, kCamposPendentes[k])] = x.Arg(k);
                       x.session.vars[kPendentes] = Variant(i + 1);
                       return Variant::Null();
                     }});
  c.Register(Routine{
      "KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", {}, false, false, [](CallContext& x) {
        Variant n = x.session.Var(kPendentes);
        int total = n.IsNullOrEmpty() ? 0 : static_cast<int>(n.AsInteger());
        for (int i = 0; i < total; ++i) {
          // The date is not part of the note; it goes in second place to match the DATA column,
          // which is why the loop below starts at field 1 instead of 0.
          std::vector<Variant> args{x.session.Var(Pendente(i, "CODIGO_EMPRESA")), Variant::FromDate(rtl::Now())};
          for (int k = 1; k < 5; ++k) args.push_back(x.session.Var(Pendente(i, kCamposPendentes[k])));
          x.sql.Exec(
              "INSERT INTO KORDA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
              "DOCUMENTO, DESCRICAO_ERRO) VALUES (:1, :2, :3, :4, :5, :6)",
              args);
        }
        return Variant::Null();
      }});
  c.Register(Routine{"KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", {}, false, false, [](CallContext& x) {
                       Variant n = x.session.Var(kPendentes);
                       int total = n.IsNullOrEmpty() ? 0 : static_cast<int>(n.AsInteger());
                       // The counter says which keys exist, so it is read before the fields are
                       // erased and removed after them.
                       for (int i = 0; i < total; ++i)
                         for (const char* campo : kCamposPendentes) x.session.vars.erase(Pendente(i, campo));
                       x.session.vars.erase(kPendentes);
                       return Variant::Null();
                     }});
}

}  // namespace erpdb
