/*
 * Checks conversion between UTF-8, Latin-1, Windows-1252 and code points. Conversions are strict
 * by default and throw EEncodingError; TUnmappable::Replace substitutes a mark instead. Valid
 * texts go there and back, while malformed bytes and code points outside Unicode's range test the
 * failure paths.
 */
#include "platform/rtl/Encoding.h"

#include <gtest/gtest.h>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

TEST(Encoding, SingleByteRoundTrips) {
  const std::string text = "Ação São João ÇÉ ü ß ÿ";
  // Latin-1 takes one byte per character, so its size equals the UTF-8 text's character count.
  EXPECT_EQ(Utf8ToLatin1(text).size(), Utf8Length(text));
  EXPECT_EQ(Latin1ToUtf8(Utf8ToLatin1(text)), text);
  EXPECT_EQ(Cp1252ToUtf8(Utf8ToCp1252(text)), text);
  EXPECT_EQ(Utf8ToLatin1("é"), "\xE9");
  // Windows-1252 holds the euro sign, typographic quotes and dashes in 0x80-0x9F; Latin-1 does not.
  EXPECT_EQ(Utf8ToCp1252("€ “x” – …"), "\x80 \x93x\x94 \x96 \x85");
  // Windows-1252 assigns no character to 0x81; it becomes U+0081 instead of failing.
  EXPECT_EQ(Cp1252ToUtf8("\x80\x81"), "€\xC2\x81");
  EXPECT_THROW(Utf8ToLatin1("€"), EEncodingError);
  EXPECT_EQ(Utf8ToLatin1("a€b", TUnmappable::Replace), "a?b");
  // One "?" per character, not per byte: these two take six bytes in UTF-8.
  EXPECT_EQ(Utf8ToCp1252("日本", TUnmappable::Replace), "??");
  // The literal is split because "b" is a hex digit and would otherwise join the \xFF escape.
  EXPECT_EQ(Utf8ToLatin1("a\xFF"
                         "b",
                         TUnmappable::Replace),
            "a?b");  // malformed input is unmappable too
}

TEST(Encoding, Validation) {
  EXPECT_TRUE(IsValidUtf8("ação €"));
  // In order: a lead byte alone, a sequence cut short, an overlong "/", a surrogate, and a value
  // above U+10FFFF.
  for (const char* bad : {"\xE9", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  // Text that is not valid UTF-8 is read as single-byte; valid UTF-8 passes unchanged.
  EXPECT_EQ(AnyToUtf8("a\xE7\xE3o"), "ação");
  EXPECT_EQ(AnyToUtf8("ação"), "ação");
}

TEST(Encoding, CodePointsInAndOut) {
  struct Case {
    char32_t cp;
    const char* utf8;
  } cases[] = {{U'A', "A"},
               {0xE7, "\xC3\xA7"},
               {0x20AC, "\xE2\x82\xAC"},
               {0xFFFD, "\xEF\xBF\xBD"},
               {0x10000, "\xF0\x90\x80\x80"},
               {0x1F404, "\xF0\x9F\x90\x84"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  std::u32string all;
  std::string joined;
  for (const auto& c : cases) {
    std::string out;
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, c.utf8) << static_cast<unsigned>(c.cp);
    all += c.cp;
    joined += out;
  }
  EXPECT_EQ(Utf8ToCodePoints(joined), all);
  EXPECT_EQ(CodePointsToUtf8(all), joined);
  // In code points the replacement is U+FFFD, not "?".
  EXPECT_EQ(Utf8ToCodePoints("a\xE9"
                             "b",
                             TUnmappable::Replace),
            U"a\uFFFD"
            "b");
  // Both ends of the surrogate range, then values above U+10FFFF.
  for (char32_t bad : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
    std::string out;
    EXPECT_THROW(AppendUtf8(out, bad), EEncodingError) << static_cast<unsigned>(bad);
  }
  // Strict reading names the byte; lenient reading keeps a stray byte as its Latin-1 character.
  try {
    Utf8ToCodePoints("ab\xC3\xA7\xE9z");
    ADD_FAILURE() << "accepted";
  } catch (const EEncodingError& e) {
    // Bytes are counted from 1: a, b and the two bytes of "ç" come first, so \xE9 is the fifth.
    EXPECT_NE(std::string(e.what()).find("byte 5"), std::string::npos) << e.what();
  }
  std::size_t i = 0;
  EXPECT_EQ(NextCodePointOrByte("\xE9z", i), char32_t(0xE9));
  // Only the stray byte is consumed, so the next read starts at "z".
  EXPECT_EQ(i, 1u);
}

}  // namespace
