// The utility unit: text layout, numbers, rounding, SHA-1 and the radix-64 encoding.
#include "frame/U_Utilitarios.h"

#include <gtest/gtest.h>

#include "platform/rtl/DateUtils.h"

namespace {

using namespace U_Utilitarios;

TEST(U_Utilitarios, TextLayout) {
  EXPECT_EQ(TiraEspacosEsquerda("   abc "), "abc ");
  EXPECT_EQ(TiraEspacosDireita(" abc   "), " abc");
  EXPECT_EQ(TiraEspacosDireita("abc\t"), "abc\t");  // only the blank counts
  EXPECT_EQ(TiraEspacos("    "), "");
  struct Align {
    const char* text;
    int width;
    const char* out;
  } aligns[] = {{"abcd", 8, "    abcd"}, {"abcd", 2, "abcd"}, {" ab ", 6, "  ab"}, {"", 3, "   "}};
  // The padding is counted from the length before trimming: " ab " has 4 characters, so 6 - 4 = 2
  // blanks go in front of the trimmed "ab". Text longer than the width is kept whole.
  for (const auto& a : aligns) EXPECT_EQ(AlinhaDireita(a.text, a.width), a.out) << a.text;
  EXPECT_EQ(ReplicaCaractere('-', 3), "---");
  EXPECT_EQ(ReplicaCaractere('-', -3), "");
  EXPECT_EQ(ReplicaTexto("ab", 2), "abab");
  EXPECT_EQ(ReplicaTexto("ab", 0), "");
  struct Just {
    const char* text;
    int width;
    const char* out;
  } justs[] = {
      {"a b c", 9, "a  b    c"}, {"abcdef", 4, "abcd"}, {"abc", 6, "abc"}, {"a b", 3, "a b"}, {"a b", 5, "a   b"}};
  // Extra blanks go only into existing gaps, and the last gap can take more: "a b c" needs 4 more
  // to reach 9, 1 in the first gap and 3 in the second. Without a gap short text stays as it is,
  // while long text is cut to the width.
  for (const auto& j : justs) EXPECT_EQ(JustificaTexto(j.text, j.width), j.out) << j.text << " " << j.width;
  EXPECT_EQ(SubstituiCaractere("1.234.567", '.', ','), "1,234,567");
  struct Cut {
    const char* text;
    int pos, count;
    const char* out;
  } cuts[] = {{"abcdef", 2, 3, "aef"}, {"abcdef", 5, 10, "abcd"}, {"abc", 4, 1, "abc"}, {"abc", 1, 0, "abc"}};
  // Positions count from 1. A count running past the end removes the rest, and a start past the
  // end removes nothing.
  for (const auto& c : cuts) EXPECT_EQ(RemoveTrecho(c.text, c.pos, c.count), c.out);
}

TEST(U_Utilitarios, DatesAndNumbers) {
  EXPECT_EQ(MesPorExtenso(2), "Fevereiro");
  auto d = SeparaDataHora(rtl::EncodeDateTime(2026, 12, 17, 19, 5, 7, 250));
  EXPECT_EQ(d.Ano, 2026);
  EXPECT_EQ(d.Mes, 12);
  EXPECT_EQ(d.Dia, 17);
  EXPECT_EQ(d.Hora, 19);
  EXPECT_EQ(d.Minuto, 5);
  EXPECT_EQ(d.Segundo, 7);
  EXPECT_EQ(d.Milissegundo, 250);
  struct Doc {
    const char* in;
    const char* out;
  } docs[] = {{"sem dígitos", "00000000000000"},
              {"123.456.789-01", "00012345678901"},
              {"12.345.678/0001-95", "12345678000195"},
              {"123456789012345", "123456789012345"}};
  // Non-digits are dropped and zeros fill the left up to 14, but a longer number is not cut.
  for (const auto& c : docs) EXPECT_EQ(FormataDocumento14(c.in), c.out);
  EXPECT_DOUBLE_EQ(TextoParaNumero("1.234,56", -1), 1234.56);
  // The second argument comes back when the text is not a number.
  EXPECT_DOUBLE_EQ(TextoParaNumero("abc", -1), -1);
  struct Round {
    unsigned char decimals;
    double in, out;
  } rounds[] = {{2, 2.675, 2.67}, {0, 12.5, 12}, {0, 13.5, 14}, {2, 0.125, 0.12}, {2, 0.375, 0.38}};
  // Exact ties go to the even digit, so 12.5 gives 12 and 13.5 gives 14. 2.675 is no tie: its
  // nearest double lies slightly below it, hence 2.67.
  for (const auto& r : rounds) EXPECT_DOUBLE_EQ(ArredondaValor(r.decimals, r.in), r.out) << r.in;
}

TEST(U_Utilitarios, Sha1) {
  struct Case {
    std::string text;
    const char* hex;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) EXPECT_EQ(SHA1Hexadecimal(SHA1Texto(c.text)), c.hex) << c.text.size();
  // Fed in pieces that straddle the 64-byte blocks, the digest is the same.
  std::string text(130, 'x');
  TSHA1Contexto ctx;
  SHA1Inicia(ctx);
  // 64 is not a multiple of 7, so the tenth piece (bytes 63 to 69) crosses a block boundary. The
  // last piece has only 4 bytes.
  for (std::size_t i = 0; i < text.size(); i += 7)
    SHA1Atualiza(ctx, text.data() + i, std::min<std::size_t>(7, text.size() - i));
  TSHA1Digest d{};
  SHA1Finaliza(ctx, d);
  EXPECT_EQ(d, SHA1Texto(text));
  EXPECT_EQ(ctx.Tamanho, 0u);  // the working state is cleared
  SHA1Finaliza(ctx, d);        // a cleared context digests the empty text, as a new one does
  EXPECT_EQ(SHA1Hexadecimal(d), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // One compression step over the padded block of "abc" gives its digest.
  std::uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::uint8_t block[64] = {'a', 'b', 'c', 0x80};
  // The padding ends with the message length in bits, big-endian: 3 * 8 = 24 fits in the last
  // byte.
  block[63] = 24;
  SHA1Transforma(state, block);
  EXPECT_EQ(state[0], 0xa9993e36u);
  EXPECT_EQ(state[4], 0x9cd0d89du);
}

TEST(U_Utilitarios, CodificaBase64UsesTheDigitsFirstAlphabetWithoutPadding) {
  using namespace std::string_literals;
  // "abc" splits into the 6-bit values 24, 22, 9 and 35, which are O, M, 9 and Z when 0-9 come
  // before A-Z. The s suffix keeps the zero bytes, where a plain literal would end at the first.
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {{"abc", "OM9Z"}, {"a", "OG"}, {"ab", "OM8"}, {"", ""}, {"\xff\xff\xff"s, "////"}, {"\0\0\0"s, "0000"}};
  for (const auto& c : cases) EXPECT_EQ(CodificaBase64(c.in), c.out) << c.out;
}

TEST(U_Utilitarios, Variants) {
  EXPECT_EQ(ValorNaoNulo(rtl::Variant::Null(), rtl::Variant(5)).AsInteger(), 5);
  // Zero is a value, so only null gives way to the second argument.
  EXPECT_EQ(ValorNaoNulo(rtl::Variant(0), rtl::Variant(5)).AsInteger(), 0);
  EXPECT_NE(NomeArquivoModulo().find("frame_tests"), std::string::npos);
}

}  // namespace
