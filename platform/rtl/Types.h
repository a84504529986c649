#pragma once
// Basic scalar types shared by every layer.
#include <compare>
#include <cstdint>

namespace rtl {

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// Fixed-point money with four decimal places, stored scaled by 10,000.
struct Currency {
  std::int64_t scaled = 0;
  static Currency FromDouble(double v);
  double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
  friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
  friend auto operator<=>(Currency a, Currency b) { return a.scaled <=> b.scaled; }
};

}  // namespace rtl
