// The certificate forms' text printer: rows and columns to plain text and to PDF.
#include <gtest/gtest.h>

#include "ReportTestUtil.h"
#include "platform/report/TRDprint.h"

using namespace report;

TEST(TRDprint, PlainTextPlacesRowsAndColumnsAndNeverClips) {
  TRDprint rd;
  rd.TamanhoQteLinhas = 5;
  rd.TamanhoQteColunas = 20;
  rd.Abrir();
  rd.ImpF(1, 1, "CERTIFICADO", {TFonte::negrito, TFonte::expandido});
  rd.ImpF(2, 3, "Picanha", {TFonte::comp17});
  rd.Imp(2, 15, "12.345,678 KG");             // runs past column 20
  rd.ImpF(3, 4, "AÇÚCAR", {TFonte::normal});  // accented letters take one column each
  rd.Imp(3, 5, "xy");                         // a later text overwrites what lies under it
  rd.Imp(7, 2, "abaixo do formulário");       // past the last row
  rd.Imp(0, -3, "canto");                     // computed 0 or less prints at the first row/column
  rd.Imp(4, 1, "quebra\r\nde linha");
  rd.Fechar();
  ASSERT_EQ(rd.PageCount(), 1);
  EXPECT_EQ(rd.ToText(),
            "cantoFICADO\n"
            "  Picanha     12.345,678 KG\n"
            "   AxyCAR\n"
            "quebra  de linha\n"
            "\n"
            "\n"
            " abaixo do formulário\n");
}

TEST(TRDprint, NewPageRestartsRowsAndSeparatesPages) {
  TRDprint rd;
  rd.TamanhoQteLinhas = 2;
  rd.Abrir();
  rd.Imp(2, 1, "um");
  rd.Novapagina();
  rd.Imp(1, 2, "dois");
  EXPECT_EQ(rd.PageCount(), 2);
  EXPECT_EQ(rd.ToText(), "\num\n\f dois\n\n");
  EXPECT_EQ(rd.PageText(1), " dois\n\n");
  rd.Abrir();  // a new job forgets the old pages
  EXPECT_EQ(rd.PageCount(), 1);
  EXPECT_EQ(rd.ToText(), "\n\n");
}

TEST(TRDprint, PdfKeepsColumnsAndTextPastTheMargin) {
  TRDprint rd;
  rd.TamanhoQteLinhas = 44;
  rd.TamanhoQteColunas = 136;
  rd.FonteTamanhoPadrao = TFonteTamanhoPadrao::S17cpp;
  rd.Abrir();
  rd.ImpF(1, 1, "CERTIFICADO SANITARIO", {TFonte::expandido});
  rd.ImpF(3, 1, "DESCRICAO", {TFonte::comp17});
  rd.ImpF(3, 60, "PESO", {TFonte::comp17});
  rd.ImpF(3, 130, "ALEM DA MARGEM DIREITA", {TFonte::comp17});
  rd.ImpF(50, 1, "ABAIXO DA ULTIMA LINHA", {TFonte::negrito});
  rd.Novapagina();
  rd.Imp(1, 1, "SEGUNDA PAGINA");
  report_test::TempDir dir;
  rd.RenderPdf(dir.File("cert.pdf"));
  EXPECT_EQ(report_test::PdfPages(dir.File("cert.pdf")), 2);
  const std::string page1 = report_test::PdfText(dir.File("cert.pdf"), 1, 1);
  for (const char* t : {"CERTIFICADO SANITARIO", "ALEM DA MARGEM DIREITA", "ABAIXO DA ULTIMA LINHA"})
    EXPECT_NE(page1.find(t), std::string::npos) << t;
  // Columns at the form's pitch: PESO starts 59 columns (of 1/17 inch) after DESCRICAO.
  const std::string pdf = dir.File("cert.pdf");
  EXPECT_NEAR(report_test::WordX(pdf, 1, "PESO") - report_test::WordX(pdf, 1, "DESCRICAO"), 59 * 72.0 / 17, 0.5);
  EXPECT_NE(report_test::PdfText(dir.File("cert.pdf"), 2, 2).find("SEGUNDA PAGINA"), std::string::npos);
}
