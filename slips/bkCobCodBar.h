#pragma once
// The 44-digit bar code of a bank slip, its digitable line and its Interleaved 2 of 5 picture.
#include <cstdint>
#include <string>
#include <vector>

namespace bkCobranca {

// A bar-code picture: black and white columns, each a full-height line (0 black, 255 white).
struct TbkImagemBarras {
  int Largura = 0;
  int Altura = 50;
  std::vector<std::uint8_t> Colunas;  // one shade per x position
  std::string Texto;                  // "Erro" when the code holds a non-digit; no bars then
  // Shade of the pixel at (x, y); white outside the picture.
  std::uint8_t Pixel(int x, int y) const;
};

class TbkCobCodBar {
 public:
  // The 44 digits; no check on write.
  std::string Codigo;
  // The 47-digit digitable line in five groups (54 characters for a 44-digit code).
  std::string LinhaDigitavel() const;
  // A new picture of the bars: 1 pixel per narrow element, 3 per wide, 50 pixels high.
  TbkImagemBarras Imagem() const;
  // Narrow ("0") and wide ("1") elements, start and stop included; "Erro" for a non-digit.
  std::string PadraoBarras() const;
};

}  // namespace bkCobranca
