#pragma once
// Per-bank rule classes ("TbkBanco" + code) and the registry that finds them by name at run time.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"

namespace bkCobranca {

class TbkTitulo;
class TbkCobranca;
class TbkLinhasRetorno;

// Lines of a return file, viewed in the buffer that holds the file.
using TbkLinhas = std::vector<std::string_view>;

// The five printed texts that a bank's FormatarBoleto may assign.
struct TbkTextosBoleto {
  std::string AgenciaCodigoCedente, NossoNumero, Carteira, EspecieDocumento, UsoBanco;
};

// Base of every bank rule class; a rule object carries nothing and lives for one call.
class TbkRegraBanco {
 public:
  virtual ~TbkRegraBanco() = default;
  // Whether the class publishes the operation of that exact name (all six, for the engine's banks).
  virtual bool Publica(std::string_view operacao) const;
  // The bank's display name.
  virtual std::string GetNomeBanco() const = 0;
  // Check digit of the title's our-number.
  virtual std::string CalcularDigitoNossoNumero(const TbkTitulo& ATitulo) const = 0;
  // The 25-character free field (bar-code positions 20-44).
  virtual std::string GetCampoLivreCodigoBarra(const TbkTitulo& ATitulo) const = 0;
  // Assigns the bank's printed texts; the ones the bank does not assign keep their values.
  virtual void FormatarBoleto(const TbkTitulo& ATitulo, std::string& AAgenciaCodigoCedente, std::string& ANossoNumero,
                              std::string& ACarteira, std::string& AEspecieDocumento, std::string& AUsoBanco) const = 0;
  // Fills the remittance lines from the component; true when the file is complete.
  virtual bool GerarRemessa(TbkCobranca& ACobranca, std::vector<std::string>& Remessa) const = 0;
  // Reads the return lines into the component.
  virtual bool LerRetorno(TbkCobranca& ACobranca, const TbkLinhas& Retorno) const = 0;
  // Reads the return as LerRetorno does, from its file read block by block instead of from every line
  // held at once; false when the rule does not read this file that way (it is then given the lines).
  virtual bool LerRetornoEmBlocos(TbkCobranca& ACobranca, TbkLinhasRetorno& Retorno) const { return false; }
};

using TbkFabricaRegra = std::function<std::unique_ptr<TbkRegraBanco>()>;

// Registers a rule class under its name (start-up only; a second registration of a name does nothing).
void RegisterClass(const std::string& nome, TbkFabricaRegra fabrica);
// A new rule object of the class of that exact name, or nullptr when none is registered.
std::unique_ptr<TbkRegraBanco> CriaRegra(std::string_view nomeClasse);
// Names of every registered class, sorted.
std::vector<std::string> ClassesRegistradas();

// The rule object for a bank code written to 3 digits; raises msgSemClasse (with %s) when none.
std::unique_ptr<TbkRegraBanco> RegraDoBanco(const std::string& codigo3, const char* msgSemClasse);
// Raises msgSemOperacao (with %s = codigo3) when the rule lacks the operation.
void ExigeOperacao(const TbkRegraBanco& regra, std::string_view operacao, const std::string& codigo3,
                   const char* msgSemOperacao);
// Calls FormatarBoleto of the title's bank; skipped (texts unchanged) when the bank has no rules.
void FormatarBoletoDoTitulo(const TbkTitulo& ATitulo, TbkTextosBoleto& textos);
// Operation of the rule of bank 399 (HSBC): a date in Julian form, the day of its year (1 to 366) followed
// by the year's last digit, as the number ddd * 10 + y (30/01/2013 gives 303, written "0303" in the bar
// code of its unregistered slips). The time of day is ignored.
int DataJuliano(rtl::TDateTime AData);
// Replaces each "%s" of the template, in order, with the given values.
std::string Fmt(std::string_view modelo, std::initializer_list<std::string_view> valores);

}  // namespace bkCobranca
