// The print parameters of the DANFE and the DANFCE: a value that does not convert stops the print
// with a message naming the parameter, in each family's class.
#include <gtest/gtest.h>

#include <string>

#include "fiscalkit/print_data/TvizNFCeDanfce.h"
#include "fiscalkit/print_data/TvizNFeDanfe.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/print_data/Amostras.h"

using namespace vizPrintData;
using namespace danfeteste;

TEST(ParametrosImpressao, AValueThatDoesNotConvertNamesTheParameter) {
  TempDir tmp;
  // The three values fail in different ways: a word, an integer with a letter after its digits,
  // and a number with a decimal comma. The message quotes the value as it was given.
  struct Caso {
    std::string parametro, mensagem;
  } casos[] = {
      {"ImprimirVolume=talvez", "Parâmetro de impressão ImprimirVolume não é um valor lógico: \"talvez\"."},
      {"InfCplMaxCol=7x", "Parâmetro de impressão InfCplMaxCol não é um número inteiro: \"7x\"."},
      {"ValidarRegrasNegocio=2,5", "Parâmetro de impressão ValidarRegrasNegocio não é um valor lógico: \"2,5\"."},
  };
  // New objects for each case, so no parameter set by an earlier one is left to fail first.
  for (const auto& c : casos) {
    TvizNFeDanfe danfe;
    danfe.SetVersao(vizNFeUtils::vm40);
    danfe.SetXML(Amostra());
    danfe.SetParams(c.parametro + "\r\nSalvarComo=" + tmp.Path() + "danfe.pdf\r\n");
    EXPECT_EQ(Erro([&] { danfe.Exportar(); }), c.mensagem) << "DANFE";
    // Erro compares only the text, so a second export checks the exception's type; it must fail
    // again on the same object.
    EXPECT_THROW(danfe.Exportar(), vizNFe::EvizException);
    TvizNFCeDanfce danfce;
    danfce.SetXML(Ler(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfce_com_qrcode.xml"));
    // Here the layout version travels among the parameters, while the DANFE above takes it through
    // SetVersao.
    danfce.SetParams(c.parametro + "\r\nVersaoManual=6.0\r\nSalvarComo=" + tmp.Path() + "danfce.pdf\r\n");
    EXPECT_EQ(Erro([&] { danfce.Exportar(); }), c.mensagem) << "DANFCE";
    EXPECT_THROW(danfce.Exportar(), vizNFCe::EvizException);
  }
}
