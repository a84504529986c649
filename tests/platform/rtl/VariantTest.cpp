/*
 * Checks how a Variant converts between kinds and that assignment carries kind and value together.
 * Conversions to and from text use the Brazilian separators and date order, and text that fits no
 * number or date raises EVariantTypeCastError.
 */
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

using rtl::Variant;
using rtl::VarType;

TEST(Variant, NullAndEmptyConvertToNeutralValues) {
  EXPECT_TRUE(Variant().IsEmpty());
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_EQ(Variant::Null().AsString(), "");
  EXPECT_EQ(Variant().AsInteger(), 0);
  // Both convert to neutral values, yet they remain distinct kinds and do not compare equal.
  EXPECT_FALSE(Variant::Null() == Variant());
}

TEST(Variant, TextToNumberUsesBrazilianSeparators) {
  // Thousands points are accepted in this conversion, whereas StrToFloat refuses them.
  EXPECT_DOUBLE_EQ(Variant("1.234,56").AsFloat(), 1234.56);
  EXPECT_EQ(Variant(12.5).AsString(), "12,5");
  EXPECT_THROW(Variant("abc").AsFloat(), rtl::EVariantTypeCastError);
  EXPECT_EQ(Variant::Of(VarType::Word, 7).Type(), VarType::Word);
}

// A single needs its own precision: 0.1f widened to double is about 0.100000001, yet must print as
// 0,1. Dates count days, so .5 is noon, and a whole number prints without a time.
TEST(Variant, TextFollowsFormatSettingsPerKind) {
  const std::pair<Variant, const char*> cases[] = {
      {Variant(0.1 + 0.2), "0,3"},
      {Variant(1e20), "1E20"},
      {Variant(rtl::Currency{123400}), "12,34"},
      {Variant::OfSingle(0.1f), "0,1"},
      {Variant::FromDate(46373.5), "17/12/2026 12:00:00"},
      {Variant::FromDate(46373), "17/12/2026"},
      {Variant(true), "True"},
      {Variant::Of(VarType::Byte, 200), "200"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(v.AsString(), text) << static_cast<int>(v.Type());
}

TEST(Variant, TextToDateAndNumber) {
  EXPECT_DOUBLE_EQ(Variant("17/12/2026").AsDateTime(), 46373);
  EXPECT_DOUBLE_EQ(Variant("17/12/2026 06:00").AsDateTime(), 46373.25);
  // Text that is no date but reads as a number is taken as the day count itself.
  EXPECT_DOUBLE_EQ(Variant("46373,5").AsDateTime(), 46373.5);
  EXPECT_THROW(Variant("31/02/2026").AsDateTime(), rtl::EVariantTypeCastError);
  EXPECT_THROW(Variant("1,2,3").AsFloat(), rtl::EVariantTypeCastError);
  EXPECT_THROW(Variant("").AsFloat(), rtl::EVariantTypeCastError);
}

TEST(Variant, CopiesAndMovesKeepKindAndValueBetweenEveryPairOfKinds) {
  // The kind is kept beside the storage: replacing a value of one kind by one of any other, by
  // copy or by move, must leave the new kind and value, never a mix of the two.
  const Variant samples[] = {
      Variant(),
      Variant::Null(),
      Variant(true),
      Variant(-7),
      Variant::Of(VarType::Word, 9),
      Variant(std::int64_t{1} << 40),
      Variant(2.5),
      Variant::FromDate(46000.5),
      Variant::OfSingle(0.25f),
      Variant(rtl::Currency{15000}),
      Variant("curto"),
      Variant::OfOleStr(std::string(100, 'x')),
      Variant(rtl::VariantArray{Variant(1), Variant("a")}),
  };
  // Thirteen samples give 169 pairs, each sample also being assigned over its own kind.
  for (const Variant& from : samples)
    for (const Variant& to : samples) {
      SCOPED_TRACE(std::to_string(static_cast<int>(to.Type())) + " <- " + std::to_string(static_cast<int>(from.Type())));
      Variant copied = to;
      copied = from;
      Variant moved = to;
      // The move takes a copy, because the samples are const and serve again in later pairs.
      Variant source = from;
      moved = std::move(source);
      for (const Variant* v : {&copied, &moved}) {
        EXPECT_EQ(v->Type(), from.Type());
        // Arrays are compared by their elements, the other kinds by their text.
        if (from.IsArray()) EXPECT_EQ(v->AsArray(), from.AsArray());
        else EXPECT_EQ(v->AsString(), from.AsString());
      }
    }
}
