#include "slips/bkCobCodBar.h"

#include <algorithm>

#include "platform/rtl/Interleaved2of5.h"
#include "slips/bkFuncoes.h"

namespace bkCobranca {
namespace {

// Delphi's Copy: positions from 1, silently shorter at the end.
std::string Copia(const std::string& s, std::size_t pos, std::size_t n) {
  if (pos < 1 || pos > s.size()) return {};
  return s.substr(pos - 1, n);
}

// A field of the digitable line: the digits, their modulus-10 digit, a dot after the fifth.
std::string Campo(const std::string& digitos) {
  const std::string c = digitos + Modulo10Boleto(digitos);
  return Copia(c, 1, 5) + "." + Copia(c, 6, std::string::npos);
}

}  // namespace

std::uint8_t TbkImagemBarras::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || y >= Altura || x >= static_cast<int>(Colunas.size())) return 255;
  return Colunas[static_cast<std::size_t>(x)];
}

std::string TbkCobCodBar::LinhaDigitavel() const {
  const std::string& c = Codigo;
  if (c.size() == 44) {
    // The common case, built in place: five groups, three of them with their modulus-10 digit.
    char campo1[9];
    std::copy_n(c.data(), 4, campo1);
    std::copy_n(c.data() + 19, 5, campo1 + 4);
    const std::string_view v1(campo1, 9), v2(c.data() + 24, 10), v3(c.data() + 34, 10);
    std::string r;
    r.reserve(54);
    r.append(v1.substr(0, 5)).append(".").append(v1.substr(5)).append(Modulo10Boleto(v1)).append(" ");
    r.append(v2.substr(0, 5)).append(".").append(v2.substr(5)).append(Modulo10Boleto(v2)).append(" ");
    r.append(v3.substr(0, 5)).append(".").append(v3.substr(5)).append(Modulo10Boleto(v3)).append(" ");
    r.append(c, 4, 1).append(" ").append(c, 5, 14);
    return r;
  }
  return Campo(Copia(c, 1, 4) + Copia(c, 20, 5)) + " " + Campo(Copia(c, 25, 10)) + " " + Campo(Copia(c, 35, 10)) + " " +
         Copia(c, 5, 1) + " " + Copia(c, 6, 14);
}

std::string TbkCobCodBar::PadraoBarras() const {
  // An odd count of digits gets a leading zero, as the symbol needs pairs.
  std::string r;
  if (!rtl::TryInterleaved2of5(Codigo.size() % 2 == 1 ? "0" + Codigo : Codigo, r)) return "Erro";
  return r;
}

TbkImagemBarras TbkCobCodBar::Imagem() const {
  TbkImagemBarras img;
  const std::string padrao = PadraoBarras();
  if (padrao == "Erro") {
    // No font is drawn here: the form that shows the picture prints the text instead of bars.
    img.Texto = "Erro";
    img.Largura = 24;
    img.Colunas.assign(24, 255);
    return img;
  }
  for (std::size_t i = 0; i < padrao.size(); ++i) {
    const std::uint8_t tom = i % 2 == 0 ? 0 : 255;  // odd positions (from 1) are bars
    img.Colunas.insert(img.Colunas.end(), padrao[i] == '1' ? 3 : 1, tom);
  }
  img.Largura = static_cast<int>(img.Colunas.size());
  return img;
}

}  // namespace bkCobranca
