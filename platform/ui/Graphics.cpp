/*
 * Converts a colour value to text by searching a fixed table of known colours, and falls back to a
 * hexadecimal form for the rest.
 */
#include "platform/ui/Graphics.h"

#include <cstdio>

namespace ui {

std::string ColorToString(TColor c) {
  struct Named {
    TColor c;
    const char* n;
  };
  static const Named kNames[] = {{clBlack, "clBlack"},
                                 {clMaroon, "clMaroon"},
                                 {clGreen, "clGreen"},
                                 {clOlive, "clOlive"},
                                 {clNavy, "clNavy"},
                                 {clPurple, "clPurple"},
                                 {clTeal, "clTeal"},
                                 {clGray, "clGray"},
                                 {clSilver, "clSilver"},
                                 {clRed, "clRed"},
                                 {clLime, "clLime"},
                                 {clYellow, "clYellow"},
                                 {clBlue, "clBlue"},
                                 {clFuchsia, "clFuchsia"},
                                 {clAqua, "clAqua"},
                                 {clWhite, "clWhite"},
                                 {clBtnFace, "clBtnFace"},
                                 {clWindow, "clWindow"},
                                 {clWindowText, "clWindowText"},
                                 {clHighlight, "clHighlight"},
                                 {clInfoBk, "clInfoBk"},
                                 {clNone, "clNone"}};
  // The comparison covers all 32 bits, so 0xFF000008 prints as "clWindowText" while the plain
  // colour 0x00000008 finds no entry and prints as "$00000008".
  for (const auto& n : kNames)
    if (n.c == c) return n.n;
  char buf[16];
  // "$", eight zero-padded upper-case digits and the terminator take 10 of the 16 bytes; 0x12AB
  // gives "$000012AB".
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace ui
