#include "peers/GestorEdocTexto.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

namespace peers::gestor {

namespace {
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::string Decodifica(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Param(const RecordedRequest& r, const std::string& nome) {
  auto q = r.Target.find('?');
  if (q == std::string::npos) return "";
  std::string query = r.Target.substr(q + 1);
  size_t inicio = 0;
  while (inicio < query.size()) {
    size_t fim = query.find('&', inicio);
    std::string par = query.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    auto eq = par.find('=');
    if (eq != std::string::npos && par.substr(0, eq) == nome) return Decodifica(par.substr(eq + 1));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return "";
}

std::string Valor(const std::vector<std::pair<std::string, std::string>>& form, const std::string& nome) {
  for (const auto& [k, v] : form)
    if (k == nome) return v;
  return "";
}

std::map<std::string, std::string> LeCookie(const std::string& linha) {
  std::map<std::string, std::string> out;
  const std::string prefixo = "EdocAPIWeb=cnpj=";
  if (linha.compare(0, prefixo.size(), prefixo) != 0 || linha.empty() || linha.back() != ';') return out;
  const std::string s = linha.substr(prefixo.size(), linha.size() - prefixo.size() - 1);
  const auto g = s.find("&grupo="), u = s.find("&usuario=", g == std::string::npos ? 0 : g),
             p = s.find("&senha=", u == std::string::npos ? 0 : u);
  if (g == std::string::npos || u == std::string::npos || p == std::string::npos) return out;
  out["cnpj"] = s.substr(0, g);
  out["grupo"] = s.substr(g + 7, u - g - 7);
  out["usuario"] = s.substr(u + 9, p - u - 9);
  out["senha"] = s.substr(p + 7);
  return out;
}

bool Digitos(const std::string& s, size_t n) {
  if (s.empty() || (n && s.size() != n)) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> out;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find('\n', inicio);
    std::string l = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return out;
}

std::string Agora() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%d/%m/%Y %H:%M:%S", &tm);
  return b;
}

}  // namespace peers::gestor
