// The DANFCE: its report data (tables, fields, values as printed), the QR-code text (taken from the
// note or built from the CSC) and the 80 mm PDF written from the shipped report definitions, read
// back with the PDF, text and bar-code tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "fiscalkit/print_data/TvizNFCeDanfce.h"
#include "platform/data/Field.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "platform/report/Report.h"
#include "platform/report/ReportData.h"
#include "platform/rtl/StrUtils.h"
#include "tests/platform/report/HtmlLido.h"
#include "tests/platform/report/TextBoxes.h"
#include "tests/platform/report/TextoComoPdf.h"
#include "tests/support/Command.h"

using namespace vizPrintData;
using danfeteste::EmGrupos;
using danfeteste::Erro;
using danfeteste::Ler;
using danfeteste::Trocar;

namespace {

const std::string kChaveNFCe = "29181033657677000156650010001654399001654399";

std::string NFCe() { return Ler(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfce_com_qrcode.xml"); }
std::string QrDaAmostra() {
  const std::string x = NFCe();
  const size_t a = x.find("<qrCode>") + 8;
  return x.substr(a, x.find("</qrCode>") - a);
}
// The sample without its QR code (the component builds it).
std::string NFCeSemQr() {
  const std::string x = NFCe();
  return x.substr(0, x.find("<infNFeSupl>")) + x.substr(x.find("</infNFeSupl>") + 13);
}

std::string Modelo(const std::string& nome) {
  return std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/" + nome;
}

std::string Params(const std::string& saida, const std::string& extra = "") {
  // The first line of a name counts: the extra lines go first.
  return extra + "\r\nVersaoManual=6.0\r\nModeloDanfce=" + Modelo("danfce.rtm") + "\r\nModeloDanfceMensagemEletronica=" +
         Modelo("danfce_mensagem.rtm") +
         "\r\nFraseHomologacao=EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL\r\nFraseContingencia=EMITIDA "
         "EM CONTINGÊNCIA\r\nURLSefazHom=http://hom.sefaz.example/nfce/qrcode\r\nURLSefazProd=http://"
         "www.sefaz.example/nfce/qrcode\r\nIdTokenNFCe=000001\r\nTokenNFCe=CSC-DE-TESTE-123\r\nUFConfigIni=BA\r\n"
         "SalvarComo=" + saida + "\r\n";
}

std::string Rodar(const std::string& linha) { return test_support::RunCommand(linha).out; }

// The number of characters (not bytes) of a UTF-8 line.
size_t Caracteres(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Campo(TvizNFCeDanfceDados& d, const std::string& tabela, const std::string& campo) {
  return d.DataSet(tabela)->FieldByName(campo)->AsString();
}

// The QR code of the first page, read back at 300 dpi.
std::string LerQr(const std::string& pdf, const std::string& pasta) {
  Rodar("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + pasta + "qr'");
  return Rodar("zbarimg -q --raw -Sdisable -Sqrcode.enable '" + pasta + "qr.png' 2>/dev/null");
}

}  // namespace

TEST(DanfceDados, TablesAndFieldsOfEveryVersion) {
  for (const bool v60 : {false, true}) {
    std::unique_ptr<TvizNFCeDanfceDados> d;
    if (v60) d = std::make_unique<TvizNFCeDanfceDados60>();
    else d = std::make_unique<TvizNFCeDanfceDados50>();
    EXPECT_EQ(d->DataSets().size(), 11u);
    auto* dados = d->DataSet("Dados");
    ASSERT_EQ(dados->FieldCount(), 119);
    EXPECT_EQ(dados->Fields(118)->FieldName(), "MensagemIcmsMonofasico");
    EXPECT_EQ(dados->FieldByName("TextoLivre")->Size(), 10000);
    auto* itens = d->DataSet("DadosItens");
    ASSERT_EQ(itens->FieldCount(), 47);
    EXPECT_EQ(itens->Fields(46)->FieldName(), "ItemInfAdProd");
    EXPECT_NE(d->DataSet("InfAdicObsFisco"), nullptr);
  }
}

TEST(DanfceDados, NumberCuttingAndPaymentNames) {
  struct Corte {
    std::string valor, duas, quatro;
  } cortes[] = {{"12,5", "12,50", "12,5000"}, {"1.234,567", "1.234,56", "1.234,5670"}, {"150", "150,00", "150,0000"},
                {"3", "3,00", "3,0000"},      {"0,1", "0,10", "0,1000"}};
  for (const auto& c : cortes) {
    EXPECT_EQ(TruncarDuasCasas(c.valor), c.duas) << c.valor;
    EXPECT_EQ(TruncarQuatroCasas(c.valor), c.quatro) << c.valor;
  }
  EXPECT_TRUE(ExcedeCasasDecimais("2,1234567", 4));
  EXPECT_FALSE(ExcedeCasasDecimais("2,12340000", 4));
  EXPECT_EQ(TruncarUltimaCasaSignificativa("2,1234567"), "2,1234567");
  EXPECT_EQ(TruncarUltimaCasaSignificativa("2,12345670"), "2,1234567");
  struct Pagamento {
    std::string codigo, nome;
  } pagamentos[] = {{"01", "Dinheiro"},
                    {"03", "Cartão de Crédito"},
                    {"04", "Cartão de Débito"},
                    {"17", "Pagamento Instantâneo (PIX)"},
                    {"20", "Pagamento Instantâneo (PIX) \xE2\x80\x93 Estático"},
                    {"90", "Sem pagamento"},
                    {"99", "Outros"},
                    {"06", "06"},
                    {"", ""}};
  for (const auto& p : pagamentos) EXPECT_EQ(DescricaoFormaPagamento(p.codigo), p.nome) << p.codigo;
  EXPECT_THROW(DescricaoFormaPagamento("x"), std::exception);
}

TEST(DanfceDados, ReadsTheSampleAsPrinted) {
  TvizNFCeDanfceDados60 d;
  d.FraseContingencia = "EM CONTINGÊNCIA";
  d.Xml = NFCe();
  d.PopulaDataSet("ParamsAvancados=textoLivre=a|b;VALORRECEBIDO=200.5;IDENTIFICACAOVIA=Via do cliente");
  auto* dados = d.DataSet("Dados");
  ASSERT_EQ(dados->RecordCount(), 1);
  dados->First();
  EXPECT_EQ(Campo(d, "Dados", "CodBarra"), kChaveNFCe);
  EXPECT_EQ(Campo(d, "Dados", "nNF"), "000165439");
  EXPECT_EQ(Campo(d, "Dados", "DtEmissao"), "01/10/2018 07:28:14");
  EXPECT_EQ(Campo(d, "Dados", "ValorTotNota"), "150,00");
  EXPECT_EQ(Campo(d, "Dados", "FraseContingencia"), "EM CONTINGÊNCIA [PROBLEMAS TECNICOS]");
  EXPECT_EQ(Campo(d, "Dados", "TraDescMod"), "9-Sem Frete");
  EXPECT_EQ(Campo(d, "Dados", "digestValue"), "m9ZrQTKMxv7A1Blnf/nmNGVX+N8=");
  EXPECT_EQ(Campo(d, "Dados", "QuantidadeItensNota"), "2");
  EXPECT_EQ(Campo(d, "Dados", "TextoLivre"), "a\rb");
  EXPECT_EQ(Campo(d, "Dados", "IdentificacaoVia"), "Via do cliente");
  EXPECT_EQ(Campo(d, "Dados", "URLChave"), "http://hinternet.sefaz.ba.gov.br/nfce/consulta");
  auto* itens = d.DataSet("DadosItens");
  ASSERT_EQ(itens->RecordCount(), 2);
  itens->First();
  EXPECT_EQ(Campo(d, "DadosItens", "ItemQuantidade"), "1,0000");
  EXPECT_EQ(Campo(d, "DadosItens", "ItemVUnit"), "96,2200");
  EXPECT_EQ(Campo(d, "DadosItens", "ItemVTotal"), "96,22");
  EXPECT_EQ(Campo(d, "DadosItens", "ItemCST"), "60");
  auto* pag = d.DataSet("DadosPagamentos");
  ASSERT_EQ(pag->RecordCount(), 1);
  pag->First();
  EXPECT_EQ(Campo(d, "DadosPagamentos", "descricaoFormaPagamento"), "Cartão de Débito");
  EXPECT_EQ(Campo(d, "DadosPagamentos", "valorRecebido"), "200,50");
  EXPECT_EQ(Campo(d, "DadosPagamentos", "valorTroco"), "0,00");
}

// A normal-emission note prints only with its authorisation.
TEST(DanfceDados, NormalEmissionNeedsItsProtocol) {
  TvizNFCeDanfceDados60 d;
  d.Xml = Trocar(NFCe(), "<tpEmis>9</tpEmis>", "<tpEmis>1</tpEmis>");
  EXPECT_EQ(Erro([&] { d.PopulaDataSet(""); }), "O Xml não é válido para impressão em modo Normal");
  d.Xml = Trocar(NFCe(), "<tpEmis>9</tpEmis>", "<tpEmis>1</tpEmis>");
  d.ValidarRegrasNegocio = false;
  d.PopulaDataSet("");
  d.DataSet("Dados")->First();
  EXPECT_EQ(Campo(d, "Dados", "FraseHomologacao"), "\rPREVISÃO DE DANFCE. SEM VALOR FISCAL");
}

TEST(DanfceDados, AdditionalInformationSplitsAtTheBox) {
  const std::string longa(150, 'x');
  auto q = QuebrarInformacoesComplementares(longa, 68, 7, false);
  EXPECT_EQ(q.parte, std::string(68, 'x') + "\r\n" + std::string(68, 'x') + "\r\n" + std::string(14, 'x') + "\r\n");
  EXPECT_EQ(q.continuacao, "");
  std::string dez;
  for (int i = 1; i <= 10; ++i) dez += "linha " + std::to_string(i) + "\r\n";
  q = QuebrarInformacoesComplementares(dez, 68, 7, false);
  EXPECT_EQ(q.parte.find("linha 8"), std::string::npos);
  EXPECT_EQ(q.continuacao, "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES\r\nlinha 8\r\nlinha 9\r\nlinha 10\r\n");
  q = QuebrarInformacoesComplementares("um dois\r\ntres quatro cinco", 12, 7, true);
  EXPECT_EQ(q.parte, "um dois \r\ntres quatro \r\ncinco \r\n");
}

// The sample's own QR code is printed as it stands; its PDF reads back.
TEST(DanfcePdf, SampleWithItsQrCode) {
  TempDir dir;
  const std::string pdf = dir.Path() + "danfce.pdf";
  TvizNFCeDanfce danfce;
  danfce.SetVersao(vizNFCeUtils::vm60);
  danfce.SetXML(NFCe());
  danfce.SetParams(Params(pdf, "UFConfigIni=SP"));  // another state: the note's own code is used
  danfce.Exportar();
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = Rodar("pdftotext -layout '" + pdf + "' -");
  for (const std::string& s : std::vector<std::string>{"PMZ CENTRO NORTE S/A", "33657677000156", EmGrupos(kChaveNFCe), "CILINDRO MESTRE DUPLO",
                        "ROLAMENTO RODA DIANTEIRO", "150,00", "Cartão de Débito", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO",
                        "PROBLEMAS TECNICOS", "000165439"})
    EXPECT_NE(texto.find(s), std::string::npos) << s;
  EXPECT_EQ(LerQr(pdf, dir.Path()), QrDaAmostra() + "\n");
  EXPECT_NE(danfce.GetParams().find("\r\nBarcode=" + QrDaAmostra() + "\r\nBarcode2=" + QrDaAmostra()),
            std::string::npos);
  EXPECT_TRUE(danfce.Dados()->DataSet("Dados")->IsEmpty());
}

// Without a QR code in the note the component signs one with the CSC, in the layout of the version.
TEST(DanfcePdf, QrCodeBuiltFromTheCsc) {
  TempDir dir;
  const std::string digestHex = TextoParaHexa("m9ZrQTKMxv7A1Blnf/nmNGVX+N8=");
  auto sha1 = [](const std::string& t) {
    std::string h = Rodar("printf '%s' '" + t + "' | sha1sum | cut -c1-40");
    for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return h.substr(0, 40);
  };
  const std::string v2 = kChaveNFCe + "|2|2|01|150.00|" + digestHex + "|1";
  const std::string esperadoV2 = "http://hom.sefaz.example/nfce/qrcode?p=" + v2 + "|" + sha1(v2 + "CSC-DE-TESTE-123");
  const std::string v1 = "chNFe=" + kChaveNFCe + "&nVersao=100&tpAmb=2&dhEmi=" +
                         TextoParaHexa("2018-10-01T07:28:14-04:00") + "&vNF=150.00&vICMS=0.00&digVal=" + digestHex +
                         "&cIdToken=000001";
  const std::string esperadoV1 =
      "http://hom.sefaz.example/nfce/qrcode?" + v1 + "&cHashQRCode=" + sha1(v1 + "CSC-DE-TESTE-123");
  struct Caso {
    std::string extra, esperado;
  } casos[] = {
      {"", esperadoV2},
      {"ParamsAvancados=ModeloQrCode=100;textoLivre=x", esperadoV1},
      // The layout is read from the first entry alone: after another entry it is not seen, and a
      // 6.0 print builds the second layout.
      {"ParamsAvancados=textoLivre=x;ModeloQrCode=100", esperadoV2},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string pdf = dir.Path() + "qr" + std::to_string(++n) + ".pdf";
    TvizNFCeDanfce danfce;
    danfce.SetXML(NFCeSemQr());
    danfce.SetParams(Params(pdf, c.extra));
    danfce.Exportar();
    EXPECT_EQ(LerQr(pdf, dir.Path()), c.esperado + "\n") << c.extra;
  }
  // The issuer's state must be the configured one; a CSC is required.
  TvizNFCeDanfce danfce;
  danfce.SetXML(NFCeSemQr());
  danfce.SetParams(Params(dir.Path() + "x.pdf", "UFConfigIni=SP"));
  EXPECT_EQ(Erro([&] { danfce.Exportar(); }),
            "A UF do emitente no XML é diferente da UF configurada. Valide a configuração e tente realizar novamente.");
  danfce.SetParams(Params(dir.Path() + "x.pdf", "TokenNFCe="));
  EXPECT_EQ(Erro([&] { danfce.Exportar(); }),
            "Código de segurança do contribuinte (CSC) não informado para geração do QRCode.");
  // The CSC signs the code and is never written: not in the exception logs, not in the files.
  danfce.DiretorioLogErro = dir.Path() + "log/";
  Rodar("mkdir -p '" + danfce.DiretorioLogErro + "'");
  danfce.SetParams(Params(dir.Path() + "x.pdf", "UFConfigIni=SP"));
  EXPECT_NE(Erro([&] { danfce.Exportar(); }), "");
  EXPECT_NE(Rodar("ls '" + dir.Path() + "log/'"), "");
  EXPECT_EQ(Rodar("grep -rl 'CSC-DE-TESTE-123' '" + dir.Path() + "' 2>/dev/null"), "");
}

TEST(DanfcePdf, FormatOfTheNoteChoosesTheDefinition) {
  TempDir dir;
  struct Caso {
    std::string tpImp, texto, erro;
  } casos[] = {
      {"4", "Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica", ""},
      {"5", "Mensagem Eletrônica", ""},
      {"1", "", "Formato de DANFCE desconhecido [Utilizar: 4 - Normal ou 5 - Mensagem Eletrônica]"},
  };
  for (const auto& c : casos) {
    const std::string pdf = dir.Path() + "f" + c.tpImp + ".pdf";
    TvizNFCeDanfce danfce;
    danfce.SetXML(Trocar(NFCe(), "<tpImp>4</tpImp>", "<tpImp>" + c.tpImp + "</tpImp>"));
    danfce.SetParams(Params(pdf));
    EXPECT_EQ(Erro([&] { danfce.Exportar(); }), c.erro);
    if (c.erro.empty()) {
      EXPECT_NE(Rodar("pdftotext '" + pdf + "' -").find(c.texto), std::string::npos) << c.tpImp;
    }
  }
  TvizNFCeDanfce danfce;
  danfce.SetXML(NFCe());
  // Format 3 is the coupon as plain text (it raised).
  danfce.SetParams(Params(dir.Path() + "y.txt", "FormatoExportacao=3"));
  EXPECT_EQ(Erro([&] { danfce.Exportar(); }), "");
  EXPECT_EQ(danfce.FormatoExportacao(), 3);
  EXPECT_NE(Ler(dir.Path() + "y.txt").find("CILINDRO MESTRE DUPLO"), std::string::npos);
  danfce.SetParams(Params(dir.Path() + "y.pdf", "FormatoExportacao=PDF"));
  danfce.Exportar();
  EXPECT_EQ(danfce.FormatoExportacao(), 1);
  danfce.SetXML("");
  EXPECT_EQ(Erro([&] { danfce.Exportar(); }), "XML para impressão da Danfce está vazio.");
}

// An authorised coupon as the NFC-e component stores it: the note with its protocol, which carries
// the tax authority's Id. Its number, its date in Brazilian form (it printed as the XML text) and
// its message (read only from an attribute-free infProt) are what the DANFCE shows.
TEST(DanfceDados, ProtocolWithItsIdAndTheDateAsPrinted) {
  std::string nota = Trocar(NFCe(), "<tpEmis>9</tpEmis>", "<tpEmis>1</tpEmis>");
  nota = nota.substr(nota.find("<NFe"));
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
      "versao=\"4.00\">" + nota + "<protNFe versao=\"4.00\"><infProt Id=\"ID129180012345678\"><tpAmb>2</tpAmb>"
      "<verAplic>BA-1</verAplic><chNFe>" + kChaveNFCe + "</chNFe><dhRecbto>2018-10-01T07:30:02-04:00</dhRecbto>"
      "<nProt>129180012345678</nProt><digVal>m9ZrQTKMxv7A1Blnf/nmNGVX+N8=</digVal><cStat>100</cStat>"
      "<xMotivo>Autorizado o uso da NF-e</xMotivo><cMsg>1</cMsg><xMsg>Consulte pela chave</xMsg></infProt>"
      "</protNFe></nfeProc>";
  TvizNFCeDanfceDados60 d;
  d.Xml = xml;
  d.PopulaDataSet("");
  d.DataSet("Dados")->First();
  EXPECT_EQ(Campo(d, "Dados", "nProt"), "129180012345678");
  EXPECT_EQ(Campo(d, "Dados", "dhRecbto"), "01/10/2018 07:30:02");
  EXPECT_EQ(Campo(d, "Dados", "xMsg"), "Consulte pela chave");
}

// The first item's description wraps over two lines: its quantity line moves under it (it printed
// over the quantity, the unit and the prices), and no text of the coupon overprints another.
TEST(DanfcePdf, LongDescriptionPushesItsQuantityLineDown) {
  TempDir dir;
  TvizNFCeDanfce danfce;
  danfce.SetXML(Trocar(NFCe(), "<xProd>(153 - C2075) -CILINDRO MESTRE DUPLO UN</xProd>",
                       "<xProd>(153 - C2075) -CILINDRO MESTRE DUPLO COM RESERVATORIO E SENSOR DE NIVEL PARA CAMINHAO UN</xProd>"));
  danfce.SetParams(Params(dir.Path() + "longa.pdf", "UFConfigIni=SP"));
  danfce.Exportar();
  report::Report rep(report::ReportDefinition::LoadFile(Modelo("danfce.rtm")));
  report::ReportData dados = report::ReportData::Parse(danfce.UltimosDados());
  auto nota = dados.Open("Dados");
  rep.SetPipeline(nota.get());
  rep.Prepare();
  ASSERT_GE(rep.PageCount(), 1);
  for (const std::string& f : report_test::TextFaults(rep.Pages()[0])) ADD_FAILURE() << f;
  const std::string texto = Rodar("pdftotext -layout '" + dir.Path() + "longa.pdf' -");
  EXPECT_NE(texto.find("96,2200"), std::string::npos) << texto;
}

// The NFC-e settings' default template is shipped where it points (the module's folder, in the
// folder's own letter case: it named "Templates/Vm60/", which no Linux installation has), and prints.
TEST(DanfcePdf, DefaultTemplateIsShippedWhereTheSettingsPoint) {
  vizPaths::SetHostDir(KORDA_BINARY_DIR);
  const std::string modelo = vizSettings::TDanfceSettings().ModeloDanfce;
  vizPaths::SetHostDir("");
  EXPECT_EQ(modelo, std::string(KORDA_BINARY_DIR) + "/Templates/vm60/Danfce/retrato.rtm");
  ASSERT_TRUE(std::filesystem::is_regular_file(modelo)) << modelo;
  TempDir dir;
  TvizNFCeDanfce danfce;
  danfce.SetXML(NFCe());
  danfce.SetParams("ModeloDanfce=" + modelo + "\r\n" + Params(dir.Path() + "padrao.pdf", "UFConfigIni=SP"));
  danfce.Exportar();
  EXPECT_NE(Rodar("pdftotext '" + dir.Path() + "padrao.pdf' -").find("CILINDRO MESTRE DUPLO"), std::string::npos);
}

// Format 2 of the DANFCE (it raised): the HTML page with its texts and the QR code as an image that
// decodes.
TEST(DanfcePdf, HtmlExport) {
  TempDir dir;
  const std::string arquivo = dir.Path() + "danfce.html";
  TvizNFCeDanfce danfce;
  danfce.SetXML(NFCe());
  danfce.SetParams(Params(arquivo, "UFConfigIni=SP\r\nFormatoExportacao=2"));
  danfce.Exportar();
  const std::string saida = Ler(arquivo);
  const std::string texto = report_test::HtmlTexto(saida);
  for (const char* t : {"PMZ CENTRO NORTE S/A", "CILINDRO MESTRE DUPLO", "ROLAMENTO RODA", "150,00", "Cartão de Débito",
                        "000165439", "96,2200", "53,7800"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  std::string lidos;
  int n = 0;
  for (const std::string& png : report_test::HtmlImagens(saida)) {
    const std::string img = dir.Path() + "qr" + std::to_string(++n) + ".png";
    std::ofstream(img, std::ios::binary) << png;
    lidos += Rodar("zbarimg -q --raw -Sdisable -Sqrcode.enable '" + img + "' 2>/dev/null");
  }
  EXPECT_NE(lidos.find(QrDaAmostra()), std::string::npos) << lidos;
}

// A file name where the coupon's XML is expected is refused as invalid XML (it printed an empty DANFCE).
TEST(DanfcePdf, FileNameForTheXmlIsRefused) {
  TempDir dir;
  for (const std::string& xml : {dir.Path() + "cupom.xml", std::string("C:\\cupons\\cupom.xml")}) {
    TvizNFCeDanfce danfce;
    danfce.SetXML(xml);
    danfce.SetParams(Params(dir.Path() + "x.pdf", "UFConfigIni=SP"));
    EXPECT_EQ(Erro([&] { danfce.Exportar(); }), "XML para impressão da Danfce inválido.") << xml;
  }
  EXPECT_EQ(Ler(dir.Path() + "x.pdf"), "");
}

// Format 3 is the DANFCE as the receipt's text printer prints it, 48 columns: it reads line for line
// like the PDF of the same coupon (see TextoComoPdf.h). It wrote each text into a grid by its place,
// so a wrapped description was written over its quantity line ("1,0000IUNTEIRO SEM AB53,7800"),
// item codes were cut to their column ("100153003"), and a caption was overwritten by the value
// beside it ("Protocolo de Autoriza1291..."). Cases: the public sample as it is (issued offline), the
// same coupon authorised (its protocol and date printed), and with a description the PDF wraps too.
TEST(DanfceTexto, ReadsLineForLineLikeItsPdf) {
  std::string nota = Trocar(NFCe(), "<tpEmis>9</tpEmis>", "<tpEmis>1</tpEmis>");
  nota = nota.substr(nota.find("<NFe"));
  const std::string autorizada =
      "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + nota +
      "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>BA-1</verAplic><chNFe>" + kChaveNFCe +
      "</chNFe><dhRecbto>2018-10-01T07:30:02-04:00</dhRecbto><nProt>129180012345678</nProt><digVal>"
      "m9ZrQTKMxv7A1Blnf/nmNGVX+N8=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
      "</infProt></protNFe></nfeProc>";
  struct Caso {
    std::string nome, xml;
    std::vector<std::string> linhas;  // lines the text must hold whole
  } casos[] = {
      {"amostra",
       NFCe(),
       {"CNPJ: 33657677000156 IE: 130796832", "10015300336 (153 - C2075) -CILINDRO MESTRE DUPLO",
        "1,0000 UN 53,7800 53,78", "Troco R$ 0,00"}},
      {"autorizada",
       autorizada,
       {"Protocolo de Autorização: 129180012345678", "Data de Autorização: 01/10/2018 07:30:02"}},
      {"descrição longa",
       Trocar(NFCe(), "<xProd>(153 - C2075) -CILINDRO MESTRE DUPLO UN</xProd>",
              "<xProd>(153 - C2075) -CILINDRO MESTRE DUPLO COM RESERVATORIO E SENSOR DE NIVEL PARA CAMINHAO "
              "UN</xProd>"),
       {"1,0000 UN 96,2200 96,22"}},
  };
  TempDir dir;
  for (const auto& c : casos) {
    std::string saidas[2];
    for (const int formato : {1, 3}) {
      const std::string arquivo = dir.Path() + c.nome + (formato == 1 ? ".pdf" : ".txt");
      TvizNFCeDanfce danfce;
      danfce.SetXML(c.xml);
      danfce.SetParams(Params(arquivo, "UFConfigIni=SP\r\nFormatoExportacao=" + std::to_string(formato)));
      danfce.Exportar();
      saidas[formato == 1 ? 0 : 1] = formato == 1 ? Rodar("pdftotext -layout '" + arquivo + "' -") : Ler(arquivo);
    }
    const std::string& texto = saidas[1];
    EXPECT_EQ(report_test::DiferencaTextoPdf(texto, saidas[0], 48), "") << c.nome << "\n" << texto << saidas[0];
    std::string normal;  // the text's lines with their runs of blanks made one
    for (size_t a = 0, b; a < texto.size(); a = b + 2) {
      b = texto.find("\r\n", a);
      if (b == std::string::npos) break;
      const std::string linha = texto.substr(a, b - a);
      EXPECT_LE(Caracteres(linha), 48u) << c.nome << ": " << linha;
      std::string n;
      for (char ch : linha)
        if (ch != ' ' || (!n.empty() && n.back() != ' ')) n += ch;
      normal += "|" + rtl::Trim(n) + "|";
    }
    for (const std::string& l : c.linhas)
      EXPECT_NE(normal.find("|" + l + "|"), std::string::npos) << c.nome << ": " << l;
    EXPECT_EQ(texto.find('<'), std::string::npos);
  }
}
