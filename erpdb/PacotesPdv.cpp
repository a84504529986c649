#include "erpdb/PacotesPdv.h"

#include <string>

#include "platform/db/DbError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"

namespace erpdb {

void RegisterPacotesPdv(db::Catalog& c) {
  using db::ParamDir;
  // The value rounded half away from zero to the given decimals, with a point and no grouping
  // ("12.50", "-0.1235", "3"); Null stays Null. A text that is not a number is ORA-01722.
  c.Register(db::Routine{"KORDA_PDV.FORMAT_VALOR_NFCE",
                         {{"P_VALOR", ParamDir::In}, {"P_DECIMAIS", ParamDir::In}},
                         true,
                         true,
                         [](db::CallContext& x) {
                           if (x.Arg(0).IsNullOrEmpty()) return rtl::Variant::Null();
                           double v = 0;
                           if (x.Arg(0).IsNumeric())
                             v = x.Arg(0).AsFloat();
                           else if (!rtl::TextToFloat(rtl::VarToStr(x.Arg(0)), v))
                             db::RaiseOra(1722, "invalid number");
                           const int casas = x.Arg(1).IsNullOrEmpty() ? 0 : static_cast<int>(x.Arg(1).AsFloat());
                           if (casas < 0 || casas > 10) db::RaiseOra(1722, "invalid number");
                           const std::string mascara = casas == 0 ? "0" : "0." + std::string(casas, '0');
                           return rtl::Variant(
                               rtl::FormatFloat(mascara, rtl::RoundHalfUp(v, casas), rtl::TFormatSettings::Invariant()));
                         }});
  // The digits of a text in their order; Null for Null or a text without digits.
  c.Register(db::Routine{"KORDA_PDV.SO_NUMERO", {{"P_TEXTO", ParamDir::In}}, true, true, [](db::CallContext& x) {
                           std::string d;
                           for (char ch : rtl::VarToStr(x.Arg(0)))
                             if (ch >= '0' && ch <= '9') d += ch;
                           return d.empty() ? rtl::Variant::Null() : rtl::Variant(d);
                         }});
  // The date and time of a terminal's text "dd/mm/yyyy hh:nn:ss" (the time may be left out); Null
  // for Null or an empty text. Any other text is ORA-01843, naming it.
  c.Register(db::Routine{"KORDA_PDV.FORMAT_DATE_PDV", {{"P_DATA", ParamDir::In}}, true, true, [](db::CallContext& x) {
                           const std::string t = rtl::VarToStr(x.Arg(0));
                           if (t.empty()) return rtl::Variant::Null();
                           const rtl::TFormatSettings fs;  // "dd/mm/yyyy" and "hh:nn:ss"
                           rtl::TDateTime d = 0;
                           if (!rtl::TryStrToDateTime(t, d, fs)) db::RaiseOra(1843, "data inválida: \"" + t + "\"");
                           return rtl::Variant::FromDate(d);
                         }});
  // The emission date and time of a coupon as its NFC-e or NF-e carries it: "YYYY-MM-DDTHH:MI:SS"
  // with the offset of Brasília time ("-03:00"); Null stays Null.
  c.Register(db::Routine{"KORDA_PDV.FORMAT_DATE_NFCE", {{"P_DATA", ParamDir::In}}, true, true, [](db::CallContext& x) {
                           if (x.Arg(0).IsNullOrEmpty()) return rtl::Variant::Null();
                           return rtl::Variant(rtl::FormatDateTime("yyyy-mm-dd", x.Arg(0).AsDateTime()) + "T" +
                                               rtl::FormatDateTime("hh:nn:ss", x.Arg(0).AsDateTime()) + "-03:00");
                         }});
  // The payment indicator of a layout 3.10 coupon: the checkout's sales are paid on the spot (0).
  c.Register(db::Routine{"KORDA_PDV.RETORNA_FORMA_PGTO_NFCE", {{"P_ID_CUPOM", ParamDir::In}}, true, true,
                         [](db::CallContext& x) {
                           return x.Arg(0).IsNullOrEmpty() ? rtl::Variant::Null() : rtl::Variant(std::string("0"));
                         }});
  // The description of a coupon's state letter; the letter itself when it has none.
  c.Register(db::Routine{"KORDA_PDV.DESCRICAO_SITUACAO", {{"P_SITUACAO", ParamDir::In}}, true, true,
                         [](db::CallContext& x) {
                           static const std::pair<const char*, const char*> descricoes[] = {
                               {"D", "Digitação"}, {"P", "Em Processamento"}, {"A", "Autorizada"},
                               {"C", "Cancelada"}, {"G", "Denegada"},         {"B", "Não Transmitido"},
                               {"I", "Ignorado"}};
                           const std::string s = rtl::VarToStr(x.Arg(0));
                           for (const auto& [codigo, descricao] : descricoes)
                             if (s == codigo) return rtl::Variant(std::string(descricao));
                           return x.Arg(0);
                         }});
}

}  // namespace erpdb
