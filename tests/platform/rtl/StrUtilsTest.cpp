#include "platform/rtl/StrUtils.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

TEST(StrUtils, CaseOfPortugueseText) {
  EXPECT_EQ(AnsiUpperCase("ação é ótima, façam já"), "AÇÃO É ÓTIMA, FAÇAM JÁ");
  EXPECT_EQ(AnsiLowerCase("SÃO JOÃO ÇÜ"), "são joão çü");
  EXPECT_EQ(UpperCase("ação"), "AçãO");                       // the ASCII-only form leaves accented letters alone
  EXPECT_EQ(AnsiUpperCase(std::string("a\xE9z")), "A\xE9Z");  // a stray Latin-1 byte stays as it was
  EXPECT_TRUE(SameText("São Paulo", "SÃO PAULO"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_TRUE(StartsText("NFE", "nfe-123"));
  EXPECT_TRUE(EndsText(".XML", "nota.xml"));
  EXPECT_TRUE(ContainsText("Cancelamento homologado", "HOMOLOG"));
  EXPECT_FALSE(EndsText("abc", "c"));
  EXPECT_EQ(Transliterate("Ação São Ñandú Œuvre ºª"), "Acao Sao Nandu OEuvre oa");
}

// Order ignoring case: letters by their capitals, accented ones too, whatever mix of plain and
// accented text comes first.
TEST(StrUtils, CompareTextOrdersByCapitals) {
  const std::tuple<const char*, const char*, int> casos[] = {
      {"abc", "ABD", -1},         {"abc", "ABC", 0},          {"abc", "ab", 1},   {"a", "[", -1},
      {"_", "A", 1},              {"São Paulo", "SÃO PAULO", 0}, {"cte/ÇÃO/x", "CTE/ção/y", -1},
      {"ação", "AÇÃO", 0},        {"ab\xE9", "AB\xC9", 0},   {"", "", 0},        {"é", "e", 1}};
  auto sinal = [](int c) { return (c > 0) - (c < 0); };
  for (auto [a, b, esperado] : casos) {
    EXPECT_EQ(sinal(CompareText(a, b)), esperado) << a << " / " << b;
    EXPECT_EQ(sinal(CompareText(b, a)), -esperado) << b << " / " << a;
  }
}

TEST(StrUtils, DelphiPositionsAndCopies) {
  EXPECT_EQ(Pos("b", "abcb"), 2u);
  EXPECT_EQ(PosEx("b", "abcb", 3), 4u);
  EXPECT_EQ(Pos("", "abc"), 0u);
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(PosEx("a", "abc", 9), 0u);
  const std::tuple<int, int, const char*> copies[] = {{1, 2, "ab"}, {0, 2, "ab"}, {-5, 1, "a"}, {3, 99, "cde"},
                                                      {6, 1, ""},   {2, 0, ""},   {2, -1, ""}};
  for (auto [index, count, expected] : copies)
    EXPECT_EQ(Copy("abcde", index, count), expected) << index << "," << count;
  EXPECT_EQ(LeftStr("ação", 2), "aç");
  EXPECT_EQ(RightStr("ação", 2), "ão");
  EXPECT_EQ(MidStr("ação", 2, 2), "çã");
  EXPECT_EQ(Utf8Length("ação"), 4u);
  EXPECT_EQ(ReverseString("açb"), "bça");
}

TEST(StrUtils, ReplaceTrimQuoteSplit) {
  EXPECT_EQ(StringReplace("a.b.c", ".", ",", rfReplaceAll), "a,b,c");
  EXPECT_EQ(StringReplace("a.b.c", ".", ",", rfNone), "a,b.c");
  EXPECT_EQ(StringReplace("Ação AÇÃO", "ação", "x", rfReplaceAll | rfIgnoreCase), "x x");
  EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
  EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
  // Matching case, a pattern is replaced only where a character starts, stray bytes being characters.
  struct Caso {
    std::string texto, de, para, esperado;
  };
  for (const Caso& c : std::vector<Caso>{{"açaçã", "ç", "x", "axaxã"},
                                         {"ç", "\xA7", "x", "ç"},
                                         {"\xC3" "a\xA7", "a", "x", "\xC3" "x\xA7"},
                                         {"\xE2\x82" "ab", "\xE2\x82", "-", "-ab"},
                                         {"aaaa", "aa", "x", "xx"},
                                         {"xyz", "xyzw", "x", "xyz"},
                                         {"", "a", "x", ""}})
    EXPECT_EQ(StringReplace(c.texto, c.de, c.para, rfReplaceAll), c.esperado) << c.texto << " / " << c.de;
  // Ignoring case, characters match by their capitals, stray bytes being characters too.
  for (const Caso& c : std::vector<Caso>{{"<?XML a?><?xml b?>", "<?xml", "[", "[ a?>[ b?>"},
                                         {"Ação AÇÃO acao", "ação", "x", "x x acao"},
                                         {"ab\xE9" "c", "B\xE9", "-", "a-c"},
                                         {"ab\xE9" "c", "B\xC9", "-", "ab\xE9" "c"},
                                         {"\xC9" "t\xC3\x89", "\xC3\xA9T\xC3\xA9", "-", "\xC9" "t\xC3\x89"},
                                         {"brBRbR", "br", "|", "|||"},
                                         {"xyz", "XYZW", "x", "xyz"},
                                         {"çç", "Ç", "c", "cc"}})
    EXPECT_EQ(StringReplace(c.texto, c.de, c.para, rfReplaceAll | rfIgnoreCase), c.esperado) << c.texto;
  EXPECT_EQ(StringReplace("brBR", "BR", "|", rfIgnoreCase), "|BR");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  // A set trims only its own characters: a field's spaces keep its tabs, a header line's blanks
  // keep a control byte that Trim would take.
  EXPECT_EQ(TrimSet(" \ta \t", " "), "\ta \t");
  EXPECT_EQ(TrimSet("\r\n a\x01 \t", kBrancosLinha), "a\x01");
  EXPECT_EQ(TrimLeftSet("  a  ", " "), "a  ");
  EXPECT_EQ(TrimRightSet("  a  ", " "), "  a");
  EXPECT_EQ(TrimSet("   ", " "), "");
  EXPECT_EQ(TrimSet("", " "), "");
  // Percent-encoding keeps only ASCII letters, digits and its own set, whatever the locale says of
  // a byte over 127 ("ç" in UTF-8 and in Latin-1).
  EXPECT_EQ(PercentEncode("a b-ç~", "-~"), "a%20b-%C3%A7~");
  EXPECT_EQ(PercentEncode("a b\xE7&", "", true), "a+b%E7%26");
  EXPECT_EQ(PercentEncode(std::string("a\0b", 3), std::string("\0", 1)), "a%00b");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  EXPECT_EQ(SplitString("a;;b,c", ";,"), (std::vector<std::string>{"a", "", "b", "c"}));
  EXPECT_TRUE(SplitString("", ";").empty());
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(PadRight("ão", 4), "ão  ");
  EXPECT_EQ(PadLeft("1234", 3), "1234");
  EXPECT_EQ(OnlyDigits("12.345.678/0001-90"), "12345678000190");
  EXPECT_EQ(DupeString("ab", 3), "ababab");
  EXPECT_EQ(StringOfChar('-', -3), "");
  EXPECT_EQ(IfThen(false, "a", "b"), "b");
}

}  // namespace
