#pragma once
// Values as the Ravex platform reads them, shared by the order and the billed-trip sends.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace integracoes::ravex {

// A number as the platform reads it: the first decimal comma as a point.
inline std::string Ponto(std::string s) {
  const auto virgula = s.find(',');
  if (virgula != std::string::npos) s[virgula] = '.';
  return s;
}

// A date and time as the platform's date text (the local date and time, marked UTC without a shift).
inline std::string Data(rtl::TDateTime d) { return rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"", d); }

// A date column as the platform's date text; empty for a null date.
inline std::string DataCampo(db::TQuery& q, const char* campo) {
  auto* f = q.FieldByName(campo);
  return f->IsNull() ? std::string() : Data(f->AsDateTime());
}

// A member of an answer's object as text (a string or a whole number); empty when absent.
inline std::string Membro(const nlohmann::json& objeto, const char* nome) {
  if (!objeto.is_object()) return "";
  const auto it = objeto.find(nome);
  if (it == objeto.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  throw rtl::Exception(std::string("Valor inválido em ") + nome + ": " + it->dump());
}

// The id an answer gives: its "data" when that is the id, else the member "id" of "data", else the
// answer's own member "id".
inline std::string IdResposta(const std::string& resposta) {
  const auto j = nlohmann::json::parse(resposta, nullptr, false);
  if (!j.is_object()) return "";
  if (!j.contains("data")) return Membro(j, "id");
  const auto& d = j["data"];
  if (d.is_string() || d.is_number_integer()) return Membro(j, "data");
  if (d.is_object()) return Membro(d, "id");
  return "";
}

// Stores a platform id: `sql` updates one row with the parameters :id and :chave.
inline void GravaId(const char* sql, const std::string& id, double chave) {
  db::TQuery q("Data_Base");
  q.SQL.Add(sql);
  if (id.empty()) q.ParamByName("id").Clear();
  else q.ParamByName("id").SetAsString(id);
  q.ParamByName("chave").SetAsFloat(chave);
  q.ExecSQL();
}

}  // namespace integracoes::ravex
