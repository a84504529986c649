#pragma once
// Ordering of field values for sorting, master-detail matching, Locate and filters.
#include "platform/rtl/Variant.h"

namespace data {

// Three-way comparison (-1, 0, 1): Null sorts first and equals Null; numbers (also dates,
// money and booleans) compare by value; text by bytes, or ignoring case; a text against a
// number compares as a number when the text reads as one ("10" = 10), else as text.
int CompareVariants(const rtl::Variant& a, const rtl::Variant& b, bool caseInsensitive);

}  // namespace data
