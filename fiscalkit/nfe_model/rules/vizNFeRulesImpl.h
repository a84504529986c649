#pragma once
// Shared by the units that define the rule classes: the class registry and the macros that
// declare a document-level or an item-level rule class with its check.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fiscalkit/nfe_model/vizNFeRules.h"

namespace vizNFeModel::rules {

using Fabrica = std::function<std::unique_ptr<TvizNFeRule>(const std::string&, const std::string&, const std::string&,
                                                           const std::string&, TVersaoManual)>;
// Adds a class to the registry; answers true so it can initialise a static.
bool RegistrarClasse(const char* aClasse, Fabrica aFabrica);

// One function of each rule unit (they do nothing; naming them links the unit in).
void AncoraCabecalho();
void AncoraPartes();
void AncoraItens();
void AncoraTributos();
void AncoraTotais();
void Ancorar();

// True when the text equals an entry of the list, ignoring case.
bool In(std::string_view aTexto, std::initializer_list<std::string_view> aLista);
// True when the text's first character is one of the given characters.
bool ComecaCom(std::string_view aTexto, std::string_view aPrimeiros);
// True when the texts are equal ignoring case.
bool IgualSemCaixa(std::string_view a, std::string_view b);

template <class C>
bool Registrar(const char* aClasse) {
  return RegistrarClasse(
      aClasse,
      [](const std::string& n, const std::string& f, const std::string& c, const std::string& m,
         TVersaoManual v) -> std::unique_ptr<TvizNFeRule> { return std::make_unique<C>(n, f, c, m, v); });
}

}  // namespace vizNFeModel::rules

// A document-level rule: the body is its check (after the dataset check); Falha() fails it.
#define VIZ_REGRA(Cls)                                                                \
  class Cls final : public TvizNFeRule {                                              \
   public:                                                                            \
    using TvizNFeRule::TvizNFeRule;                                                   \
    void execute() override {                                                         \
      VerificaDataSet();                                                              \
      Verificar();                                                                    \
    }                                                                                 \
                                                                                      \
   private:                                                                           \
    void Verificar();                                                                 \
    [[noreturn]] void Falha() const { GerarErroRegra(); }                             \
  };                                                                                  \
  [[maybe_unused]] const bool kReg##Cls = ::vizNFeModel::rules::Registrar<Cls>(#Cls); \
  void Cls::Verificar()

// An item-level rule: the body is ExpressaoDeValidacao (true: the current item passes).
#define VIZ_REGRA_ITEM(Cls)                                                           \
  class Cls final : public TvizNFeTemplateItem {                                      \
   public:                                                                            \
    using TvizNFeTemplateItem::TvizNFeTemplateItem;                                   \
    bool ExpressaoDeValidacao() override;                                             \
  };                                                                                  \
  [[maybe_unused]] const bool kReg##Cls = ::vizNFeModel::rules::Registrar<Cls>(#Cls); \
  bool Cls::ExpressaoDeValidacao()
