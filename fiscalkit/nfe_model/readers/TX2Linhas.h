#pragma once
// The TX2 line loop shared by the document sets of the NF-e and NFC-e families: each line is a verb
// (INCLUIR, INCLUIRITEM, SALVARITEM, INCLUIRCOBRANCA, SALVARCOBRANCA, SALVAR, CANCELAR,
// INCLUIRPARTE=group, SALVARPARTE=group; blanks around the name ignored) or a
// "field=value" line (the value trimmed, tabs removed). Broken UTF-8 or a control character, and an
// item, bill or part outside a document, are refused naming the line; a field line that fails is
// refused with the line and the model's message. The caller turns each refusal into its family's
// exception (aFalha must throw).
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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
// The lines of a TX2 text read one after another, split at CR, LF and CRLF (a final line break
// adds no empty line, as TLineReader reads them), each with the place of its first '=' and whether
// it is printable ASCII and tabs only (the usual line, with nothing the UTF-8 check could refuse),
// all three found in the one pass that finds where the line ends: sixteen bytes at a time, the last
// few of the text copied out so that nothing past its end is read.
class TLinhas {
 public:
  explicit TLinhas(std::string_view aTexto) : at_(aTexto.data()), end_(aTexto.data() + aTexto.size()) {}

  // The next line, the place of its first '=' (npos: none) and whether it is plain; false once the
  // text is over. Inlined into the loop that reads the lines, which then makes its constants once.
  [[gnu::always_inline]] bool Next(std::string_view& aLinha, std::size_t& aIgual, bool& aLegivel) {
    if (at_ >= end_) return false;
    const char* stop = end_;
    const char* igual = nullptr;
    bool legivel = true;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), eq = _mm_set1_epi8('='),
                  tab = _mm_set1_epi8('\t'), one = _mm_set1_epi8(1), bound = _mm_set1_epi8(0x21);
    for (const char* p = at_; p < end_; p += 16) {
      __m128i v;
      unsigned inside = 0xFFFFu;  // the bytes of the text among the sixteen
      if (end_ - p >= 16) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      } else {
        alignas(16) char tail[16] = {};
        std::memcpy(tail, p, static_cast<std::size_t>(end_ - p));
        v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
        inside = (1u << (end_ - p)) - 1;
      }
      const auto mask = [inside](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)) & inside; };
      const unsigned ends = mask(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
      // The bytes of this line among them: those before its end.
      const unsigned line = ends ? (ends & (0u - ends)) - 1 : inside;
      // Below 0x20 but the tab, or from 0x7F on: one added, those are the bytes below 0x21 as signed
      // numbers (0x7F to 0xFE turn negative, 0xFF turns 0).
      const unsigned odd =
          mask(_mm_andnot_si128(_mm_cmpeq_epi8(v, tab), _mm_cmplt_epi8(_mm_add_epi8(v, one), bound)));
      if (odd & line) legivel = false;
      if (!igual) {
        if (const unsigned eqs = mask(_mm_cmpeq_epi8(v, eq)) & line) igual = p + __builtin_ctz(eqs);
      }
      if (ends) {
        stop = p + __builtin_ctz(ends);
        break;
      }
    }
#else
    for (const char* p = at_; p < end_; ++p) {
      const auto b = static_cast<unsigned char>(*p);
      if (b == '\n' || b == '\r') {
        stop = p;
        break;
      }
      if (b == '=' && !igual) igual = p;
      if ((b < 0x20 && b != '\t') || b >= 0x7F) legivel = false;
    }
#endif
    aLinha = std::string_view(at_, static_cast<std::size_t>(stop - at_));
    aIgual = igual ? static_cast<std::size_t>(igual - at_) : std::string_view::npos;
    aLegivel = legivel;
    if (stop == end_) at_ = end_;
    else at_ = *stop == '\r' && stop + 1 < end_ && stop[1] == '\n' ? stop + 2 : stop + 1;
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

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
  tx2detalhe::TLinhas linhas(aTexto);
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
