#include "platform/rtl/Encoding.h"

#include <gtest/gtest.h>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

TEST(Encoding, SingleByteRoundTrips) {
  const std::string text = "Ação São João ÇÉ ü ß ÿ";
  EXPECT_EQ(Utf8ToLatin1(text).size(), Utf8Length(text));
  EXPECT_EQ(Latin1ToUtf8(Utf8ToLatin1(text)), text);
  EXPECT_EQ(Cp1252ToUtf8(Utf8ToCp1252(text)), text);
  EXPECT_EQ(Utf8ToLatin1("é"), "\xE9");
  // Windows-1252 holds the euro sign, typographic quotes and dashes in 0x80-0x9F; Latin-1 does not.
  EXPECT_EQ(Utf8ToCp1252("€ “x” – …"), "\x80 \x93x\x94 \x96 \x85");
  EXPECT_EQ(Cp1252ToUtf8("\x80\x81"), "€\xC2\x81");
  EXPECT_THROW(Utf8ToLatin1("€"), EEncodingError);
  EXPECT_EQ(Utf8ToLatin1("a€b", TUnmappable::Replace), "a?b");
  EXPECT_EQ(Utf8ToCp1252("日本", TUnmappable::Replace), "??");
  EXPECT_EQ(Utf8ToLatin1("a\xFF" "b", TUnmappable::Replace), "a?b");   // malformed input is unmappable too
}

TEST(Encoding, Validation) {
  EXPECT_TRUE(IsValidUtf8("ação €"));
  for (const char* bad : {"\xE9", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  EXPECT_EQ(AnyToUtf8("a\xE7\xE3o"), "ação");
  EXPECT_EQ(AnyToUtf8("ação"), "ação");
}

}  // namespace
