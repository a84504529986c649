#pragma once
// Small reads and dialogs the native manager's units share: a column of the current row as text or
// number (empty or 0 when the query lacks it), warnings that end the operation, a recipient file.
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalForm.h"

namespace U_eDoc_Nativo::campos {

inline std::string Campo(db::TQuery& q, const char* nome) {
  auto* f = q.FindField(nome);
  return f ? f->AsString() : std::string();
}

inline double Numero(db::TQuery& q, const char* nome) {
  auto* f = q.FindField(nome);
  return f && !f->IsNull() ? f->AsFloat() : 0;
}

// Whether the count (column QTDE) a query of one parameter gives is above zero; an integral value
// is bound as an integer, any other as a number.
template <class TValor>
bool ContagemPositiva(const char* sql, const char* parametro, TValor valor) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  if constexpr (std::is_integral_v<TValor>) q.ParamByName(parametro).SetAsInteger(valor);
  else q.ParamByName(parametro).SetAsFloat(valor);
  q.Open();
  return Numero(q, "QTDE") > 0;
}

inline void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

// The warning, then the silent abort that ends the operation.
[[noreturn]] inline void AvisoEAborta(const std::string& texto) {
  Aviso(texto);
  rtl::Abort();
}

inline bool Confirma(const std::string& texto) {
  return ui::MessageDlg(texto, ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes;
}

// A text as lines (shared by copies of a return record).
inline std::shared_ptr<rtl::TStringList> Linhas(const std::string& texto) {
  auto l = std::make_shared<rtl::TStringList>();
  l->SetText(texto);
  return l;
}

// A file (UTF-8) as lines; null when it does not exist.
inline std::shared_ptr<rtl::TStringList> LerArquivo(const std::string& arquivo) {
  std::error_code ec;
  if (arquivo.empty() || !std::filesystem::is_regular_file(arquivo, ec)) return nullptr;
  auto l = std::make_shared<rtl::TStringList>();
  l->LoadFromFile(arquivo, rtl::TEncoding::UTF8);
  return l;
}

// A file's bytes as stored (the recipient XML exactly as the component wrote it); empty when it
// does not exist.
inline std::string LerBytes(const std::string& arquivo) {
  std::error_code ec;
  if (arquivo.empty() || !std::filesystem::is_regular_file(arquivo, ec)) return {};
  return rtl::LoadFileBytes(arquivo);
}

// The invoice ids of the rows in a small list, so that a caller's query may be reopened meanwhile.
inline std::vector<double> Ids(db::TQuery& rows) {
  std::vector<double> ids;
  for (rows.First(); !rows.Eof(); rows.Next()) ids.push_back(Numero(rows, "ID_NOTA_FISCAL"));
  rows.First();
  return ids;
}

}  // namespace U_eDoc_Nativo::campos
