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
  EXPECT_FALSE(Variant::Null() == Variant());
}

TEST(Variant, TextToNumberUsesBrazilianSeparators) {
  EXPECT_DOUBLE_EQ(Variant("1.234,56").AsFloat(), 1234.56);
  EXPECT_EQ(Variant(12.5).AsString(), "12,5");
  EXPECT_THROW(Variant("abc").AsFloat(), rtl::EVariantTypeCastError);
  EXPECT_EQ(Variant::Of(VarType::Word, 7).Type(), VarType::Word);
}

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
  EXPECT_DOUBLE_EQ(Variant("46373,5").AsDateTime(), 46373.5);
  EXPECT_THROW(Variant("31/02/2026").AsDateTime(), rtl::EVariantTypeCastError);
  EXPECT_THROW(Variant("1,2,3").AsFloat(), rtl::EVariantTypeCastError);
  EXPECT_THROW(Variant("").AsFloat(), rtl::EVariantTypeCastError);
}
