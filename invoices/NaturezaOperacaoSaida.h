#pragma once
// The outgoing CFOP of an invoice item, as the item editors and the header's item save check it:
// the nature must exist among the outgoing ones and, when the invoice validates CFOPs
// (`VALIDA_CFOP` = 1), be of the invoice's kind: in-state ('DE') when the company's and the
// recipient's states are equal, export/import ('EI') for a recipient abroad ("EX"), out-of-state
// ('FE') otherwise. The look-up offers the natures of that kind.
#include <functional>
#include <string>

namespace NaturezaOperacaoSaida {

struct TNaturezaSaida {
  std::string TipoNatureza;
  std::string Nome;
  std::string Operacao;
};

// The kind of nature the invoice takes ('DE', 'FE' or 'EI').
std::string TipoNaturezaExigido(const std::string& ufEmpresa, const std::string& ufDestino);

// Reads the outgoing nature `codigo` (the statement carries `tag`, e.g. "/*PRG #6754*/") and checks
// it. A refusal shows its error, runs `aoRecusar` (the editor focuses its CFOP edit) and ends in a
// silent abort.
TNaturezaSaida ValidaNaturezaSaida(const std::string& tag, double codigo, int validaCfop, const std::string& ufEmpresa,
                                   const std::string& ufDestino, const std::function<void()>& aoRecusar = {});

// The look-up statement of the CFOP button: the natures of the invoice's kind when it validates
// CFOPs, every outgoing nature otherwise; columns name and code, ordered by name.
std::string SqlPesquisaNaturezas(const std::string& tag, int validaCfop, const std::string& ufEmpresa,
                                 const std::string& ufDestino);

}  // namespace NaturezaOperacaoSaida
