#pragma once
// The expedition file of an invoice by its customer's layout: the fields of the layout in order,
// each formatted through its format text (numbers by the TX2 writer's formatter, times and text
// widths by the database, dates and edit masks here), written as fixed width ("F"), semicolon
// ("P"), comma ("T") or pipe ("I") separated records in the Windows-1252 code page with CR LF line ends. Both
// e-document managers write and mail the file with it.
#include <functional>
#include <memory>
#include <string>

#include "edoc/common/ProgressoEdoc.h"
#include "platform/data/DataSet.h"
#include "platform/db/Query.h"
#include "platform/rtl/Variant.h"

namespace U_ArquivoLayoutExpedicao {

// The layout's format letter ("T", "P", "F", "J", "E" or "I"); empty when there is no such layout.
std::string formatoLayoutArquivo(double idLayout);

// The value's text padded with blanks on the right, or cut, to the mask's length (one blank for an
// empty or null value), by the database's RPAD.
std::string formataTextoLayout(const std::string& mascara, const rtl::Variant& valor);
// The number (0 when null; a text holding a number is read) by the number mask ("0"/"9" digits,
// "," the decimal comma), trimmed. A number wider than the mask raises rtl::Exception naming the
// value, the field (when given) and the mask: a number cut to the width would be a wrong value.
std::string formataNumeroLayout(const std::string& mascara, const rtl::Variant& valor, const std::string& campo = {});
// A "dd/mm/yyyy hh24:mi:ss" text by a database date mask (TO_CHAR).
std::string formataHoraLayout(const std::string& valor, const std::string& mascara);

// The writer of the text formats. It keeps the field being written, for the caller's message.
class TArquivoLayoutExpedicao {
 public:
  // Writes the file from the rows of dados, from its current row to its end; every field's mask
  // is read from the layout by its position. Any other format letter gives an empty file. On a
  // failure (a database error of a mask, a value the code page cannot hold, a file error) the
  // partly written file is removed and the error raised.
  void gravaArquivoLayout(data::TDataSet& dados, const std::string& formato, double idLayout,
                          const std::string& caminho);
  // The field being (or last) written: its position from 1, " - " and its column name.
  const std::string& CampoAtual() const { return campoAtual_; }

 private:
  std::string campoAtual_;
};

// The expedition data of one invoice laid out by the layout: one column per field of the layout in
// its order, named by the field's description, one row per item. A field that names no column of
// the expedition data is refused by name.
std::unique_ptr<db::TQuery> consultaDadosLayout(double idLayout, double idNotaFiscal);

// Writes the invoice's expedition file in the temporary folder ("EXPEDICAO_NF" + label + ".txt")
// and queues it to every billing ("FA") address of the entity through the outbox, then removes
// it. Failures and missing data are logged (the message names the field with the bad format);
// a file that could not be written whole is never mailed. True when the file was queued.
bool enviaArquivoLayoutExpedicao(double idNotaFiscal, double idLayout, double idEntidade, const std::string& rotulo,
                                 Edoc::TLogProgresso& log);

}  // namespace U_ArquivoLayoutExpedicao
