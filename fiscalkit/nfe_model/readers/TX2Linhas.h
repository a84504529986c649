#pragma once
// The TX2 line loop shared by the document sets of the NF-e and NFC-e families: each line is a verb
// (INCLUIR, INCLUIRITEM, SALVARITEM, INCLUIRCOBRANCA, SALVARCOBRANCA, SALVAR, CANCELAR,
// INCLUIRPARTE=group, SALVARPARTE=group; blanks around the name ignored) or a
// "field=value" line (the value trimmed, tabs removed). Broken UTF-8 or a control character, and an
// item, bill or part outside a document, are refused naming the line; a field line that fails is
// refused with the line and the model's message. The caller turns each refusal into its family's
// exception (aFalha must throw).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/foundation/TextoEntrada.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"

namespace vizNFeModel {

// Raises the family's exception for line aLinha (0-based), its text as shown and the reason.
using TFalhaLinhaTX2 = std::function<void(std::size_t aLinha, const std::string& aTexto, const std::string& aErro)>;

namespace tx2detalhe {
// Printable ASCII and tabs only: the usual TX2 line, with nothing the UTF-8 check could refuse.
inline bool AsciiLegivel(std::string_view aLinha) {
  for (const char c : aLinha) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b >= 0x7F) return false;
  }
  return true;
}
}  // namespace tx2detalhe

// Applies the lines to the document set; aSemDocumento names the refusal of an item, bill or part
// verb while no document is open. With aVerboExato a verb is recognised in upper case only (a line
// "incluir" is then a field line).
template <class TDataSets>
void AplicarLinhasTX2(const std::vector<std::string_view>& aLinhas, TDataSets& aDs, const std::string& aSemDocumento,
                      const TFalhaLinhaTX2& aFalha, bool aVerboExato = false) {
  for (std::size_t n = 0; n < aLinhas.size(); ++n) {
    const std::string_view line = aLinhas[n];
    const auto eq = line.find('=');
    const std::string_view name = line.substr(0, eq);
    const std::string verb = aVerboExato ? std::string(TrimView(name)) : Upper(TrimView(name));
    const std::string_view rest = eq == std::string::npos ? line : line.substr(eq + 1);
    if (const std::size_t p = tx2detalhe::AsciiLegivel(line) ? std::string::npos : vizTexto::PrimeiroDefeito(line);
        p != std::string::npos)
      aFalha(n, vizTexto::Visivel(line),
             "O campo " + vizTexto::Visivel(name) + " tem " + vizTexto::DescreverDefeito(line, p) + ".");
    // Items, billing and parts belong to a document: without INCLUIR they would be lost.
    const bool aberto = aDs.State() == TDataSetState::dsInsert || aDs.State() == TDataSetState::dsEdit;
    if (!aberto && (verb == "INCLUIRITEM" || verb == "SALVARITEM" || verb == "INCLUIRCOBRANCA" ||
                    verb == "SALVARCOBRANCA" || verb == "INCLUIRPARTE" || verb == "SALVARPARTE"))
      aFalha(n, vizTexto::Visivel(line), aSemDocumento);
    if (verb == "INCLUIR") aDs.Incluir();
    else if (verb == "INCLUIRITEM") aDs.IncluirItem();
    else if (verb == "SALVARITEM") aDs.SalvarItem();
    else if (verb == "INCLUIRCOBRANCA") aDs.IncluirCobranca();
    else if (verb == "SALVARCOBRANCA") aDs.SalvarCobranca();
    else if (verb == "SALVAR") aDs.Salvar();
    else if (verb == "CANCELAR") aDs.Cancelar();
    else if (verb == "INCLUIRPARTE") aDs.IncluirPart(std::string(rest));
    else if (verb == "SALVARPARTE") aDs.SalvarPart(std::string(rest));
    else if (!line.empty()) {
      try {
        aDs.Campo(std::string(name))->SetAsString(eq == std::string::npos ? std::string() : RemoveTabs(TrimView(rest)));
      } catch (const std::exception& e) {
        aFalha(n, std::string(line), e.what());
      }
    }
  }
}

}  // namespace vizNFeModel
