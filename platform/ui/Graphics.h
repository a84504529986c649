#pragma once
// Colours, fonts and cursors of the component model.
#include <cstdint>
#include <string>

namespace ui {

// A colour as 0x00BBGGRR; system colours have the high byte set.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080, clNavy = 0x800000,
                 clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                 clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                 clWhite = 0xFFFFFF, clBtnFace = 0xFF00000F, clWindow = 0xFF000005, clWindowText = 0xFF000008,
                 clHighlight = 0xFF00000D, clInfoBk = 0xFF000018, clNone = 0x1FFFFFFF;

// Name of a colour for text renderings ("clRed", or "$00BBGGRR").
std::string ColorToString(TColor c);

// The font of a control.
struct TFont {
  std::string Name = "Tahoma";
  int Size = 8;
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

// Mouse cursors the screens set on Screen.
using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crHourGlass = -11, crSQLWait = -17, crHandPoint = -21;

}  // namespace ui
