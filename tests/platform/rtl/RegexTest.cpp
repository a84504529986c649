#include "platform/rtl/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

using rtl::Regex;

TEST(Regex, WholeTextSearchAndCase) {
  struct Caso {
    const char* padrao;
    unsigned flags;
    std::string texto;
    bool inteiro, achado;
  };
  for (const Caso& c : std::vector<Caso>{
           {R"([+-]?(\d+(\.\d*)?|\.\d+))", Regex::None, "-12.5", true, true},
           {R"([+-]?(\d+(\.\d*)?|\.\d+))", Regex::None, "12.5x", false, true},
           {R"([+-]?(\d+(\.\d*)?|\.\d+))", Regex::None, "x", false, false},
           {"HTTPS?://", Regex::Caseless, "https://a", false, true},
           {"HTTPS?://", Regex::None, "https://a", false, false},
           // Bytes by default: a byte that is no UTF-8 is a character like any other.
           {"a.b", Regex::None, "a\xE7" "b", true, true},
           // Characters where asked: "ç" is one of them, and a text that is no UTF-8 matches nothing.
           {"a.b", Regex::Utf8, "a\xC3\xA7" "b", true, true},
           {"a.b", Regex::Utf8, "a\xE7" "b", false, false},
       }) {
    const Regex re(c.padrao, c.flags);
    EXPECT_EQ(re.Matches(c.texto), c.inteiro) << c.padrao << " / " << c.texto;
    EXPECT_EQ(re.Search(c.texto), c.achado) << c.padrao << " / " << c.texto;
  }
}

TEST(Regex, EveryMatchWithItsGroupsAndReplacement) {
  const Regex declaracao(R"re( xmlns:([A-Za-z_]\w*)="([^"]*)"|(<))re");
  const std::string xml = R"(<a xmlns:s="S" xmlns:t="T">)";
  const auto todos = declaracao.FindAll(xml);
  ASSERT_EQ(todos.size(), 3u);
  EXPECT_EQ(todos[0][0], "<");
  EXPECT_EQ(todos[0][1], "");  // a group that took no part
  EXPECT_EQ(todos[1][1], "s");
  EXPECT_EQ(todos[1].position, 2u);
  EXPECT_EQ(todos[2][2], "T");
  EXPECT_EQ(Regex("(<([A-Za-z0-9_]+:)?token>)[^<]*(</)").ReplaceAll("<x:token>123</x:token><token>9</token>", "$1***$3"),
            "<x:token>***</x:token><token>***</token>");
  EXPECT_EQ(Regex("b").ReplaceAll("abcb", "$$[$0]"), "a$[b]c$[b]");
  // An empty match moves on one character (a whole one where the pattern reads characters).
  EXPECT_EQ(Regex("x*").ReplaceAll("ab", "-"), "-a-b-");
  EXPECT_EQ(Regex("x*", Regex::Utf8).ReplaceAll("ç", "-"), "-ç-");
}

TEST(Regex, AnInvalidPatternNamesItself) {
  try {
    Regex("a(b");
    FAIL() << "an unclosed group compiled";
  } catch (const rtl::EArgumentException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Expressão regular inválida (a(b): ", 0), 0u) << e.what();
  }
}
