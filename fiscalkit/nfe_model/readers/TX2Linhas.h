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
#include <utility>

#include "fiscalkit/foundation/TextoEntrada.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"

namespace vizNFeModel {

// Raises the family's exception for line aLinha (0-based), its text as shown and the reason.
using TFalhaLinhaTX2 = std::function<void(std::size_t aLinha, const std::string& aTexto, const std::string& aErro)>;

namespace tx2detalhe {
// Assigns the value of a field line: trimmed, its tabs removed (most values hold none and are
// assigned as they stand in the line).
template <class TCampo>
void AtribuirValor(TCampo* aCampo, std::string_view aResto) {
  aCampo->SetLineText(TrimView(aResto));
}

enum class TVerbo { Nenhum, Incluir, IncluirItem, SalvarItem, IncluirCobranca, SalvarCobranca, Salvar, Cancelar,
                    IncluirParte, SalvarParte };

// The verb a line's name spells (upper case only with aExato), found without copying the name: by
// its length and its first two letters, which tell most field names apart at once, then the whole
// name. Inlined into the line loop, where most lines are answered by the first tests.
[[gnu::always_inline]] inline TVerbo Verbo(std::string_view aNome, bool aExato) {
  constexpr unsigned kLengths = 1u << 6 | 1u << 7 | 1u << 8 | 1u << 10 | 1u << 11 | 1u << 12 | 1u << 14 | 1u << 15;
  const std::size_t n = aNome.size();
  if (n > 15 || (kLengths >> n & 1u) == 0) return TVerbo::Nenhum;
  const char c0 = static_cast<char>(aExato ? aNome[0] : aNome[0] & ~0x20);
  const char c1 = static_cast<char>(aExato ? aNome[1] : aNome[1] & ~0x20);
  if ((c0 != 'I' && c0 != 'S' && c0 != 'C') || (c1 != 'N' && c1 != 'A')) return TVerbo::Nenhum;
  const auto is = [aNome, c0, aExato](std::string_view aTexto, TVerbo aVerbo) {
    const bool igual = c0 == aTexto[0] && (aExato ? NoCaseEqual::SameBytes(aNome.data(), aTexto.data(), aTexto.size())
                                                  : NoCaseEqual{}(aNome, aTexto));
    return igual ? aVerbo : TVerbo::Nenhum;
  };
  switch (n) {
    case 6: return is("SALVAR", TVerbo::Salvar);
    case 7: return is("INCLUIR", TVerbo::Incluir);
    case 8: return is("CANCELAR", TVerbo::Cancelar);
    case 10: return is("SALVARITEM", TVerbo::SalvarItem);
    case 11: return c0 == 'I' ? is("INCLUIRITEM", TVerbo::IncluirItem) : is("SALVARPARTE", TVerbo::SalvarParte);
    case 12: return is("INCLUIRPARTE", TVerbo::IncluirParte);
    case 14: return is("SALVARCOBRANCA", TVerbo::SalvarCobranca);
    default: return is("INCLUIRCOBRANCA", TVerbo::IncluirCobranca);
  }
}
}  // namespace tx2detalhe

// Applies the lines of the text (read in place, one after another; see TLineReader) to the document
// set; aSemDocumento names the refusal of an item, bill or part verb while no document is open. With
// aVerboExato a verb is recognised in upper case only (a line "incluir" is then a field line).
template <class TDataSets>
void AplicarLinhasTX2(std::string_view aTexto, TDataSets& aDs, const std::string& aSemDocumento,
                      const TFalhaLinhaTX2& aFalha, bool aVerboExato = false) {
  TLineReader linhas(aTexto);
  std::string_view line;
  std::size_t eq;
  bool legivel;
  for (std::size_t n = 0; linhas.Next(line, eq, legivel); ++n) {
    const std::string_view name = line.substr(0, eq);
    using V = tx2detalhe::TVerbo;
    const V verb = tx2detalhe::Verbo(TrimView(name), aVerboExato);
    const std::string_view rest = eq == std::string::npos ? line : line.substr(eq + 1);
    if (const std::size_t p = legivel ? std::string::npos : vizTexto::PrimeiroDefeito(line);
        p != std::string::npos)
      aFalha(n, vizTexto::Visivel(line),
             "O campo " + vizTexto::Visivel(name) + " tem " + vizTexto::DescreverDefeito(line, p) + ".");
    // Items, billing and parts belong to a document: without INCLUIR they would be lost.
    const bool aberto = aDs.State() == TDataSetState::dsInsert || aDs.State() == TDataSetState::dsEdit;
    if (!aberto && verb != V::Nenhum && verb != V::Incluir && verb != V::Salvar && verb != V::Cancelar)
      aFalha(n, vizTexto::Visivel(line), aSemDocumento);
    if (verb == V::Incluir) aDs.Incluir();
    else if (verb == V::IncluirItem) aDs.IncluirItem();
    else if (verb == V::SalvarItem) aDs.SalvarItem();
    else if (verb == V::IncluirCobranca) aDs.IncluirCobranca();
    else if (verb == V::SalvarCobranca) aDs.SalvarCobranca();
    else if (verb == V::Salvar) aDs.Salvar();
    else if (verb == V::Cancelar) aDs.Cancelar();
    else if (verb == V::IncluirParte) aDs.IncluirPart(std::string(rest));
    else if (verb == V::SalvarParte) aDs.SalvarPart(std::string(rest));
    else if (!line.empty()) {
      try {
        tx2detalhe::AtribuirValor(aDs.CampoLinha(name), eq == std::string::npos ? std::string_view() : rest);
      } catch (const std::exception& e) {
        aFalha(n, std::string(line), e.what());
      }
    }
  }
}

}  // namespace vizNFeModel
