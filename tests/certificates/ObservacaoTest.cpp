// Where each edition cuts its observation: a table of observation lengths per edition with the
// lines each one prints. Every edition has its own thresholds and loop; the lengths are counted in
// characters, so an accented text cuts where a plain one does.
#include <map>

#include "certificates/sanitary/medium/CertificadoHexaro.h"
#include "certificates/sanitary/medium/CertificadoMarquel.h"
#include "certificates/sanitary/medium/CertificadoZentor.h"
#include "certificates/sanitary/small/CertificadoPequeno.h"
#include "tests/certificates/CertificadoFixture.h"

using namespace certificados;

namespace {

std::string Letras(const std::string& c, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += c;
  return s;
}
// n characters: "A" (or another letter) and a closing "Z", so a dropped last character shows.
std::string Texto(int n, const std::string& letra = "A") { return Letras(letra, n - 1) + "Z"; }

struct Edicao {
  const char* nome;
  CertificadoFixture::Rotina rotina;
  int coluna;            // the observation lines' column
  int primeira;          // the row of the first line after one item row and the asterisk line
  bool temperatura;      // the Zentor editions close with the temperature lines, which are skipped
};

struct Caso {
  int tamanho;
  std::vector<std::string> linhas;  // the lines printed, in order
};

class Observacao : public CertificadoFixture {
 public:
  // The lines printed at the edition's column from its first observation row on.
  std::vector<std::string> Impressas(const Edicao& e) const {
    std::map<int, std::string> porLinha;
    for (const auto& c : impresso->Cells())
      if (c.page == 1 && c.column == e.coluna && c.row >= e.primeira) porLinha[c.row] = c.text;
    std::vector<std::string> linhas;
    for (const auto& [linha, texto] : porLinha) {
      if (e.temperatura && (texto == "Temp.: 5 C" || texto == "5 C")) continue;
      linhas.push_back(texto);
    }
    return linhas;
  }
  void Confere(const Edicao& e, const std::vector<Caso>& casos, const std::string& letra = "A") {
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(e.nome) + ", observação de " + std::to_string(c.tamanho) + " caracteres " + letra);
      Relatorio(1);
      form.SetText("Memo1", Texto(c.tamanho, letra));
      form.SetText("edGrau1", "5");
      form.SetText("edGrau2", "C");
      Roda(e.rotina);
      EXPECT_EQ(Impressas(e), c.linhas);
    }
  }
};

const Edicao kMarquel{"Marquel", ImprimeCertificadoSanitarioMarquel, 9, 13, false};
const Edicao kNuvelo{"Nuvelo", ImprimeCertificadoSanitarioNuvelo, 15, 14, false};
const Edicao kZentorNorvi{"Zentor_Norvi", ImprimeCertificadoSanitarioZentorNorvi, 4, 17, true};
const Edicao kHexaro{"Hexaro", ImprimeCertificadoSanitarioHexaro, 4, 14, false};
const Edicao kZentor{"Zentor", ImprimeCertificadoSanitarioZentor, 6, 17, true};

// Three lines of 126: the first above one character, the second above 126, the third above 253
// (not 252): 253 characters print two lines and drop the last one.
std::vector<Caso> Casos126(const std::string& a) {
  const std::string a126 = Letras(a, 126);
  return {{1, {}},
          {2, {Texto(2, a)}},
          {126, {Texto(126, a)}},
          {127, {a126, "Z"}},
          {252, {a126, Texto(126, a)}},
          {253, {a126, a126}},
          {254, {a126, a126, Texto(2, a)}},
          {300, {a126, a126, Texto(48, a)}},
          {400, {a126, a126, a126}}};
}

TEST_F(Observacao, LinesOf126CharactersUpToThree) {
  fx.Exec({"UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = 'METODO_A'"});  // Nuvelo's lines at column 15
  for (const Edicao* e : {&kMarquel, &kNuvelo, &kZentorNorvi}) {
    Confere(*e, Casos126("A"));
    Confere(*e, Casos126("É"), "É");  // two bytes a character: the same cuts
  }
}

// Hexaro: three lines of 86, the first above one character, the second above 86, the third above
// 173 (not 172).
TEST_F(Observacao, HexaroLinesOf86CharactersUpToThree) {
  const std::string a86 = Letras("A", 86);
  Confere(kHexaro, {{1, {}},
                    {2, {"AZ"}},
                    {86, {Texto(86)}},
                    {87, {a86, "Z"}},
                    {172, {a86, Texto(86)}},
                    {173, {a86, a86}},
                    {174, {a86, a86, "AZ"}},
                    {300, {a86, a86, a86}}});
}

// Zentor: lines of 126 while the text left has two characters or more, with no limit of lines; a
// single character left does not print.
TEST_F(Observacao, ZentorLinesOf126WhileTwoCharactersAreLeft) {
  const std::string a126 = Letras("A", 126);
  Confere(kZentor, {{1, {}},
                    {2, {"AZ"}},
                    {126, {Texto(126)}},
                    {127, {a126}},
                    {128, {a126, "AZ"}},
                    {253, {a126, a126}},
                    {400, {a126, a126, a126, Texto(22)}}});
}

}  // namespace
