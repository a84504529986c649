// The member search of the trip platforms' answers (kept apart: it reads outside input and is
// fuzzed on its own).
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "integrations/RequisicaoViagem.h"
#include "platform/rtl/StrUtils.h"

namespace integracoes {

namespace {

// Deeper answers are no platform's: they fail the search instead of the stack.
constexpr int kProfundidadeMaxima = 256;

bool Procura(const nlohmann::ordered_json& obj, const std::string& nome, std::string& achado, int profundidade = 0) {
  if (profundidade > kProfundidadeMaxima) throw std::runtime_error("profundidade");
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const auto& v = it.value();
    if (v.is_object()) {
      if (Procura(v, nome, achado, profundidade + 1)) return true;
    } else if (v.is_array()) {
      if (v.empty() || !v[0].is_object()) throw std::runtime_error("array");
      if (Procura(v[0], nome, achado, profundidade + 1)) return true;
    } else if (rtl::UpperCase(rtl::Trim(it.key())) == rtl::UpperCase(nome)) {
      achado = v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : v.dump();
      return !achado.empty();
    }
  }
  return false;
}

}  // namespace

std::string getCamposJsonString(const std::string& json, const std::string& value) {
  try {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(json);
    if (!j.is_object()) return "";
    std::string achado;
    Procura(j, value, achado);
    return achado;
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace integracoes
