// The DANFE operations of the NF-e component: parameters from the DANFE settings, templates found
// in the templates' Danfe folder, the variants of the print, EPEC and a folder of XML files.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/nfe/TvizNFe.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "tests/support/Command.h"

using namespace danfeteste;

namespace {

std::string Texto(const std::string& pdf) { return test_support::RunCommand("pdftotext '" + pdf + "' -").out; }

std::string Cancelamento(const std::string& chave) {
  return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" + chave + "01\"><chNFe>" +
         chave + "</chNFe><tpEvento>110111</tpEvento></infEvento></evento></procEventoNFe>";
}

// A component whose templates folder holds the shipped DANFE definitions.
struct NFeDanfe : ::testing::Test {
  TempDir dir;
  vizNFe::TvizNFe nfe;
  void SetUp() override {
    nfe.SetDiretorioTemplates(dir.Path() + "Templates/");
    nfe.SetDiretorioLogErro(dir.Path() + "LogErro/");
    const std::string danfe = nfe.DiretorioTemplates() + "Danfe/";
    std::filesystem::create_directories(danfe);
    for (const char* f : {"retrato.rtm", "paisagem.rtm", "RetratoCanc.rtm", "resumo.rtm", "simplificado.rtm"})
      std::filesystem::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/" + f, danfe + f);
  }
};

}  // namespace

TEST_F(NFeDanfe, ParametersComeFromTheDanfeSettings) {
  nfe.DanfeSettings().LogotipoEmitente = "logo.png";
  const std::string p = nfe.PreencherPrintSettings(false);
  for (const std::string& linha :
       std::vector<std::string>{"ImprimirVolume=0\r\n", "ImprimirDuplicata=-1\r\n", "LogotipoEmitente=logo.png\r\n",
                                "ModeloRetrato=" + nfe.DiretorioTemplates() + "Danfe/retrato.rtm\r\n",
                                "ModeloPaisagem=" + nfe.DiretorioTemplates() + "Danfe/paisagem.rtm\r\n"})
    EXPECT_NE(p.find(linha), std::string::npos) << linha;
  EXPECT_NE(nfe.PreencherPrintSettings(true).find("LogotipoEmitente=\r\n"), std::string::npos);
  nfe.DanfeSettings().ModeloRetrato = "naoexiste.rtm";
  EXPECT_NE(nfe.PreencherPrintSettings(false).find("Danfe/retrato.rtm"), std::string::npos);
  std::filesystem::remove(nfe.DiretorioTemplates() + "Danfe/retrato.rtm");
  EXPECT_EQ(Erro([&] { nfe.PreencherPrintSettings(false); }),
            "Arquivo de Modelo Retrato não encontrado: \"naoexiste.rtm\"");
}

TEST_F(NFeDanfe, ExportsTheDanfeAndItsVariants) {
  const std::string pdf = dir.Path() + "danfe.pdf";
  nfe.ExportarDanfe("1", Amostra(), "", 1, pdf, false);
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  EXPECT_NE(Texto(pdf).find(EmGrupos(kChave)), std::string::npos);
  std::filesystem::remove(pdf);
  // With its cancellation the DANFE carries the stamp; the cancellation of another note is refused.
  nfe.ExportarDanfe("1", Amostra() + Cancelamento(kChave), "", 1, pdf, false);
  EXPECT_NE(Texto(pdf).find("CANCELADA"), std::string::npos);
  std::string outra = kChave;
  outra[30] = '9';
  EXPECT_EQ(Erro([&] { nfe.ExportarDanfe("1", Amostra() + Cancelamento(outra), "", 1, pdf, false); }),
            "Os XMLs de envio e cancelamento informados não pertencem a mesma NF-e");
  // An empty file name exports nothing and raises nothing.
  EXPECT_EQ(Erro([&] { nfe.ExportarDanfe("1", Amostra(), "", 1, "", false); }), "");
  // A denied note is stamped; the simplified DANFE is refused outside normal emission.
  nfe.ExportarDanfe("1", Trocar(Amostra(), "<cStat>100</cStat>", "<cStat>302</cStat>"), "", 1, pdf, false);
  EXPECT_NE(Texto(pdf).find("NFe SEM VALOR FISCAL"), std::string::npos);
  nfe.DanfeSimplificado = true;
  EXPECT_EQ(Erro([&] {
              nfe.ExportarDanfe("1", Trocar(Amostra(), "<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>"), "", 1, pdf, false);
            }),
            "Uso do Modelo RTM Danfe Simplificado apenas para NFe em modo Normal ou Scan.");
}

// The simplified DANFE: the configured template, else the shipped one; the key's bar code reads back.
TEST_F(NFeDanfe, SimplifiedDanfeWithItsTemplate) {
  const std::string pdf = dir.Path() + "simplificado.pdf";
  nfe.DanfeSimplificado = true;
  // None, one that is missing (the shipped one is taken), and a template of the user's own.
  const std::string configurados[] = {"", "naoexiste.rtm", dir.Path() + "retrato.rtm"};
  std::filesystem::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/retrato.rtm",
                             dir.Path() + "retrato.rtm");
  for (const auto& configurado : configurados) {
    nfe.DanfeSettings().ModeloDanfeSimplificado = configurado;
    std::filesystem::remove(pdf);
    nfe.ExportarDanfe("1", Amostra(), "", 1, pdf, false);
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
    const std::string texto = Texto(pdf);
    EXPECT_EQ(texto.find("DANFE SIMPLIFICADO") != std::string::npos, configurado != dir.Path() + "retrato.rtm")
        << configurado;
    EXPECT_NE(texto.find(EmGrupos(kChave)), std::string::npos);
  }
  nfe.DanfeSettings().ModeloDanfeSimplificado = "";
  nfe.ExportarDanfe("1", Amostra(), "", 1, pdf, false);
  const std::string texto = Texto(pdf);
  for (const char* parte : {"143180006932433", "25/09/2018 16:21:05"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte;
  // The note's total prints only when the settings ask for it.
  for (const bool total : {false, true}) {
    nfe.DanfeSettings().ImprimirVlrTotalDanfeSimplificado = total;
    const std::string comTotal = dir.Path() + (total ? "com-total.pdf" : "sem-total.pdf");
    nfe.ExportarDanfe("1", Amostra(), "", 1, comTotal, false);
    const std::string lido = Texto(comTotal);
    EXPECT_EQ(lido.find("VALOR TOTAL DA NOTA") != std::string::npos, total) << lido;
    EXPECT_EQ(lido.find("500,00") != std::string::npos, total) << lido;
  }
  test_support::RunCommand("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + dir.Path() + "etiqueta'");
  EXPECT_EQ(test_support::RunCommand("zbarimg -q --raw -Sdisable -Scode128.enable '" + dir.Path() +
                                     "etiqueta.png' 2>/dev/null")
                .out,
            kChave + "\n");
}

TEST_F(NFeDanfe, EpecAndPreview) {
  const std::string pdf = dir.Path() + "epec.pdf";
  const std::string epec = Trocar(Amostra(), "<tpEmis>1</tpEmis>", "<tpEmis>4</tpEmis>");
  EXPECT_EQ(Erro([&] { nfe.ExportarEPEC(epec, "", "2018-09-25T10:00:00-03:00", "", 1, pdf); }),
            "Número de Protocolo do EPEC não foi informado");
  EXPECT_EQ(Erro([&] { nfe.ExportarEPEC("<a/>", "135", "x", "", 1, pdf); }), "O XML informado de EPEC é inválido");
  nfe.ExportarEPEC(epec, "135180000000001", "25/09/2018 10:00:00", "", 1, pdf);
  EXPECT_NE(Texto(pdf).find("Danfe em contingência"), std::string::npos);
  // The EPEC protocol and its time print in the protocol box.
  for (const char* parte : {"135180000000001", "25/09/2018 10:00:00"})
    EXPECT_NE(Texto(pdf).find(parte), std::string::npos) << parte;
  // The preview of a note without protocol says it has no fiscal value.
  const std::string previa = dir.Path() + "previa.pdf";
  const std::string nota = Amostra();
  const std::string infNFe = nota.substr(nota.find("<infNFe"), nota.find("</infNFe>") + 9 - nota.find("<infNFe"));
  nfe.ExportarPreverDanfe("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + infNFe + "</NFe>", "", previa);
  EXPECT_NE(Texto(previa).find("PREVISÃO DE DANFE. SEM VALOR FISCAL"), std::string::npos);
  EXPECT_EQ(Erro([&] {
              nfe.ExportarPreverDanfe("<quebrado>", "", previa);
            }).rfind("Falha ao Exportar o PDF de previsão: ", 0),
            0u);
}

// Every file of the tree is tried; the ones that failed are reported to the caller at the end.
TEST_F(NFeDanfe, FolderOfXmlFiles) {
  const std::string xmls = dir.Path() + "xmls/", pdfs = dir.Path() + "pdfs/";
  std::filesystem::create_directories(xmls + "sub");
  std::filesystem::create_directories(pdfs);
  dir.Write("xmls/a.xml", Amostra());
  dir.Write("xmls/sub/b.xml", Amostra());
  dir.Write("xmls/c.xml", "<nfeProc><NFe>");
  const std::string erro = Erro([&] { nfe.ImprimirDanfeXmlDiretorio(xmls, "", pdfs, ""); });
  EXPECT_NE(erro.find("c.xml"), std::string::npos) << erro;
  EXPECT_EQ(erro.find("a.xml"), std::string::npos) << erro;
  for (const char* f : {"a.pdf", "b.pdf"}) EXPECT_NE(Texto(pdfs + f).find(EmGrupos(kChave)), std::string::npos) << f;
  EXPECT_NE(dir.Read("LogErro/nfe_exception.log").find("c.xml com problema(s)"), std::string::npos);
  EXPECT_EQ(Erro([&] { nfe.ImprimirDanfeXmlDiretorio(xmls, "", dir.Path() + "nada/", ""); }),
            "Diretório inválido ou inexistente.");
}

TEST_F(NFeDanfe, ContingencyBarCodeOfTheRecipientData) {
  // FS-DA: the recipient's state, emission type, recipient, value, whether the note's first ICMS and
  // ICMS-ST bases are filled (an item's, not the totals), day, modulo-11 check digit.
  const std::string nota = Trocar(Amostra(), "<tpEmis>1</tpEmis>", "<tpEmis>5</tpEmis>");
  const struct {
    std::string de, para, inicio;
  } casos[] = {
      {"", "", "355587165230001190000000005000022" "25"},
      {"<vBCST>0.00</vBCST>", "<vBCST>12.00</vBCST>", "355587165230001190000000005000021" "25"},
      {"<vBC>0.00</vBC>", "<vBC>30.00</vBC>", "355587165230001190000000005000012" "25"},
      {"<UF>SP</UF>", "<UF>EX</UF>", "995587165230001190000000005000022" "25"},
  };
  for (const auto& c : casos) {
    const std::string codigo = nfe.CalcularCodigoBarrasNFeOffline(c.de.empty() ? nota : Trocar(nota, c.de, c.para));
    ASSERT_EQ(codigo.size(), 36u) << codigo;
    EXPECT_EQ(codigo.substr(0, 35), c.inicio) << c.para;
    int soma = 0, peso = 2;
    for (int i = 34; i >= 0; --i) {
      soma += (codigo[static_cast<size_t>(i)] - '0') * peso;
      peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    EXPECT_EQ(codigo[35] - '0', resto < 2 ? 0 : 11 - resto);
  }
  const std::string codigo = nfe.CalcularCodigoBarrasNFeOffline(nota);
  // Printed as its own bar code, which reads back.
  const std::string pdf = dir.Path() + "fsda.pdf";
  nfe.ExportarDanfe("1", nota, "", 1, pdf, false);
  test_support::RunCommand("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + dir.Path() + "p'");
  const std::string lidos = test_support::RunCommand("zbarimg -q --raw '" + dir.Path() + "p.png' 2>/dev/null").out;
  EXPECT_NE(lidos.find(codigo), std::string::npos) << lidos;
  EXPECT_NE(lidos.find(kChave), std::string::npos) << lidos;
}
