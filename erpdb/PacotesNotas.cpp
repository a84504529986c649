/*
 * Registers two text functions that answer from their argument alone and one invoice check that
 * queries the tables. The functions give Null when there is nothing to return, while the check
 * reports through RaiseOra and returns Null when it passes.
 */
#include "erpdb/PacotesNotas.h"

#include "platform/db/DbError.h"

namespace erpdb {
namespace {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

// VALIDAR_NOTA counts bad tax lines, and an unknown invoice would count zero and pass, so
// existence is tested first.
void ExigeNota(CallContext& x) {
  auto rows = x.sql.Select("SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1", {x.Arg(0)});
  if (rows.empty() || rows[0][0].AsInteger() == 0)
    db::RaiseOra(20001, "Nota fiscal " + rtl::VarToStr(x.Arg(0)) + " não encontrada.");
}

}  // namespace

void RegisterPacotesNotas(db::Catalog& c) {
  // The digits of a text (codes typed with dots and dashes compare by their digits).
  c.Register(Routine{"KORDA.SO_NUMERO", {{"P_TEXTO", ParamDir::In}}, true, true, [](CallContext& x) {
                       if (x.Arg(0).IsNullOrEmpty()) return Variant::Null();
                       std::string d;
                       for (char ch : rtl::VarToStr(x.Arg(0)))
                         if (ch >= '0' && ch <= '9') d += ch;
                       // "12.345-6" gives "123456"; a text such as "abc" gives Null, not an empty
                       // string.
                       return d.empty() ? Variant::Null() : Variant(d);
                     }});
  // Caption of an NF-e emission type (tpEmis) for the lists.
  c.Register(
      Routine{"KORDA_NFE.DESCRICAO_FORMA_EMISSAO", {{"P_FORMA_EMISSAO", ParamDir::In}}, true, true, [](CallContext& x) {
                // The emission code is the index, so the blank entries at 0 and 8 keep the later
                // captions in place.
                static const char* nomes[] = {"",
                                              "Normal",
                                              "Contingência FS",
                                              "Contingência SCAN",
                                              "Contingência EPEC",
                                              "Contingência FS-DA",
                                              "Contingência SVC-AN",
                                              "Contingência SVC-RS",
                                              "",
                                              "Contingência off-line"};
                if (x.Arg(0).IsNullOrEmpty()) return Variant::Null();
                auto f = x.Arg(0).AsInteger();
                // The range test must run before the array is read. Code 9 gives "Contingência
                // off-line"; 8 and 12 give Null.
                return f >= 1 && f <= 9 && *nomes[f] ? Variant(std::string(nomes[f])) : Variant::Null();
              }});
  // An invoice whose tax lines carry a negative base or amount does not validate.
  c.Register(Routine{
      "KORDA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA", {{"P_SEQUENCIAL_NOTA", ParamDir::In}}, false, false, [](CallContext& x) {
        ExigeNota(x);
        // An invoice without tax lines passes, and so does a line whose base and amount are both
        // NULL, since SQL comparisons with NULL are not true.
        auto rows = x.sql.Select(
            "SELECT COUNT(*) FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1 "
            "AND (BASE_CALCULO < 0 OR IMPOSTO_DEBITADO < 0)",
            {x.Arg(0)});
        if (!rows.empty() && rows[0][0].AsInteger() > 0)
          db::RaiseOra(20002, "Tributação da nota fiscal com base ou valor negativo.");
        return Variant::Null();
      }});
}

}  // namespace erpdb
