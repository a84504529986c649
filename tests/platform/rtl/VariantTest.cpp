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
