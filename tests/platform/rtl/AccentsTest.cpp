#include "platform/rtl/Accents.h"

#include <gtest/gtest.h>

#include <string>

using namespace rtl;

namespace {

// Each list folds its own letters the way its writers always did and keeps every other character.
TEST(Accents, ListedLettersFoldTheRestStays) {
  struct Caso {
    const char* nome;
    std::string_view letras;
    const char* texto;
    const char* esperado;
  };
  for (const Caso& c : {
           Caso{"valores da NF-e", kLetrasAcentuadas, "Ação São João ÑÇü", "Acao Sao Joao NCu"},
           // The ordinal indicators, the sharp s, the ring A and the Euro sign are not in its list.
           Caso{"valores da NF-e, fora da lista", kLetrasAcentuadas, "1º 2ª ß Å €", "1º 2ª ß Å €"},
           Caso{"textos do CT-e", kLetrasAcentuadasOrdinais, "1º andar, 2ª via: ÀÉÎÕÜ", "1o andar, 2a via: AEIOU"},
           Caso{"lista do chamador", "ãõ", "Ã ã õ é", "Ã a o é"},
           Caso{"lista vazia", "", "ação", "ação"},
           // Plain ASCII is passed over eight bytes at a time: letters before, across and after
           // those blocks.
           Caso{"letra depois de um bloco", kLetrasAcentuadas, "12345678ção", "12345678cao"},
           Caso{"letra entre dois blocos", kLetrasAcentuadas, "1234567ção 1234567", "1234567cao 1234567"},
           Caso{"letra no fim", kLetrasAcentuadas, "<xNome>ABCDEFGHIJKLMNOP</xNome>É", "<xNome>ABCDEFGHIJKLMNOP</xNome>E"},
           Caso{"só ASCII", kLetrasAcentuadas, "<infNFe Id=\"NFe35\">0123456789</infNFe>",
                "<infNFe Id=\"NFe35\">0123456789</infNFe>"},
       }) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(TransliterateListed(c.texto, c.letras), c.esperado);
  }
  // Bytes that are no UTF-8 (a lead byte cut short, a lone continuation byte) stay as they are.
  // The NF-e component's own folding read a lead byte cut short by the end as the Latin-1 letter
  // of that byte ("a\xC3" -> "aA"); the datasets' and the CT-e texts' foldings kept it, as here.
  EXPECT_EQ(TransliterateListed("a\xC3", kLetrasAcentuadas), "a\xC3");
  EXPECT_EQ(TransliterateListed("\xA1x\xC3\xA1", kLetrasAcentuadas), "\xA1xa");
  EXPECT_EQ(TransliterateListed(std::string("\0ç", 3), kLetrasAcentuadas), std::string("\0c", 2));
}

}  // namespace
