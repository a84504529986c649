#pragma once
// The sample NF-e of the DANFE tests and small text helpers.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace danfeteste {

inline const std::string kChave = "43180906929383000163550010000000261000010301";

inline std::string Ler(const std::string& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An access key as the DANFE and the DANFCE print it: eleven groups of four digits.
inline std::string EmGrupos(const std::string& chave) {
  std::string r;
  for (size_t i = 0; i < chave.size(); i += 4) r += (i ? " " : "") + chave.substr(i, 4);
  return r;
}

// The authorised sample note (with its protocol).
inline std::string Amostra() { return Ler(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfe_layout4_com_prot.xml"); }

// The text with the first occurrence of de replaced.
inline std::string Trocar(std::string s, const std::string& de, const std::string& para) {
  const size_t p = s.find(de);
  if (p != std::string::npos) s.replace(p, de.size(), para);
  return s;
}

// The message of what the call raised; empty when it raised nothing.
inline std::string Erro(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace danfeteste
