/*
 * Keeps the map from class name to factory and gives the rest of the component its bank rules. A
 * bank code becomes a class name, CriaRegra looks it up and the factory makes the rule object,
 * which the caller owns. RegraDoBanco and ExigeOperacao raise when something is lacking, whereas
 * CriaRegra returns nullptr.
 */
#include "slips/bkBancos.h"

#include <algorithm>
#include <map>

#include "platform/rtl/SysUtils.h"
#include "slips/bkCobranca.h"
#include "slips/bkFuncoes.h"

namespace bkCobranca {

void RegistraBancosDaCobranca(std::map<std::string, TbkFabricaRegra, std::less<>>& registro);  // bkRegrasBancos.cpp

namespace {

std::map<std::string, TbkFabricaRegra, std::less<>>& Registro() {
  // Filled once, thread-safely, on first use; afterwards only read (tests may add classes first).
  static std::map<std::string, TbkFabricaRegra, std::less<>> registro = [] {
    std::map<std::string, TbkFabricaRegra, std::less<>> r;
    RegistraBancosDaCobranca(r);
    return r;
  }();
  return registro;
}

}  // namespace

bool TbkRegraBanco::Publica(std::string_view) const { return true; }

// Registro() loads the built-in classes before emplace runs, so their names cannot be replaced
// from here.
void RegisterClass(const std::string& nome, TbkFabricaRegra fabrica) { Registro().emplace(nome, std::move(fabrica)); }

std::unique_ptr<TbkRegraBanco> CriaRegra(std::string_view nomeClasse) {
  auto& r = Registro();
  auto it = r.find(nomeClasse);
  return it == r.end() ? nullptr : it->second();
}

std::vector<std::string> ClassesRegistradas() {
  std::vector<std::string> nomes;
  for (auto& [nome, f] : Registro()) nomes.push_back(nome);
  return nomes;
}

// "%d" is replaced like "%s". Once the values run out the marks stay: "%s/%s" with only "104"
// gives "104/%s".
std::string Fmt(std::string_view modelo, std::initializer_list<std::string_view> valores) {
  std::string r;
  auto it = valores.begin();
  for (std::size_t i = 0; i < modelo.size(); ++i) {
    if (modelo[i] == '%' && i + 1 < modelo.size() && (modelo[i + 1] == 's' || modelo[i + 1] == 'd') &&
        it != valores.end()) {
      r.append(*it++);
      ++i;
    } else {
      r.push_back(modelo[i]);
    }
  }
  return r;
}

std::unique_ptr<TbkRegraBanco> RegraDoBanco(const std::string& codigo3, const char* msgSemClasse) {
  char nome[16] = "TbkBanco";
  // The prefix takes 8 of the 16 characters, so at most 7 of the code are copied; "104" gives
  // "TbkBanco104".
  std::size_t n = std::min<std::size_t>(codigo3.size(), 7);
  std::copy_n(codigo3.data(), n, nome + 8);
  auto regra = CriaRegra(std::string_view(nome, 8 + n));
  if (!regra) throw rtl::Exception(Fmt(msgSemClasse, {codigo3}));
  return regra;
}

void ExigeOperacao(const TbkRegraBanco& regra, std::string_view operacao, const std::string& codigo3,
                   const char* msgSemOperacao) {
  if (!regra.Publica(operacao)) throw rtl::Exception(Fmt(msgSemOperacao, {codigo3}));
}

void FormatarBoletoDoTitulo(const TbkTitulo& ATitulo, TbkTextosBoleto& t) {
  // Uses CriaRegra directly because a bank without rules must leave the texts alone, not raise.
  auto regra = CriaRegra("TbkBanco" + ATitulo.CodigoBancoEfetivo());
  if (!regra || !regra->Publica("FormatarBoleto")) return;
  regra->FormatarBoleto(ATitulo, t.AgenciaCodigoCedente, t.NossoNumero, t.Carteira, t.EspecieDocumento, t.UsoBanco);
}

}  // namespace bkCobranca
