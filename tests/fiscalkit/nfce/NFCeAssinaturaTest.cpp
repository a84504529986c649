// The NFC-e component's road from a TX2 lot to signed coupons: conversion, signing with the
// technical-responsible code, each coupon's own supplement (QR code and key-query address), checked
// against the official schema, xmlsec1 and hashes recomputed with openssl.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>
#include <vector>

#include "NFCeAmbiente.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "tests/support/Command.h"

using namespace vizNFCe;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

const std::string kCSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";  // 36 characters
using nfce_fixture::Mensagem;
using nfceteste::Ambiente;
using nfceteste::kCSC;
using nfceteste::kUrlChave;
using nfceteste::Tx2;

// Inserts field lines right before the coupon's SALVAR.
nfce_fixture::Linhas Com(nfce_fixture::Linhas l, const nfce_fixture::Linhas& aMais) {
  l.insert(l.end() - 1, aMais.begin(), aMais.end());
  return l;
}

// The NFe elements of a signing result, in order.
std::vector<std::string> Notas(const std::string& aXml) {
  std::vector<std::string> r;
  for (std::size_t p = 0; (p = aXml.find("<NFe ", p)) != std::string::npos;) {
    const auto fim = aXml.find("</NFe>", p) + 6;
    r.push_back(aXml.substr(p, fim - p));
    p = fim;
  }
  return r;
}

std::string Sha1Hex(const std::string& aTexto, const std::string& aPasta) {
  const std::string arq = aPasta + "hash.txt";
  { std::ofstream(arq, std::ios::binary) << aTexto; }
  const auto r = test_support::RunCommand("openssl dgst -sha1 -r '" + arq + "'");
  return rtl::UpperCase(r.out.substr(0, 40));
}

// The QR link's hash recomputed with openssl from its own parameters and the CSC.
void ConferirHashQr(const std::string& aLink, const std::string& aPasta) {
  std::string dados, hash;
  if (const auto p = aLink.find("?p="); p != std::string::npos) {
    const auto ultimo = aLink.rfind('|');
    dados = aLink.substr(p + 3, ultimo - p - 3) + kCSC;
    hash = aLink.substr(ultimo + 1);
  } else {
    const auto p1 = aLink.find('?'), h = aLink.find("&cHashQRCode=");
    ASSERT_NE(h, std::string::npos) << aLink;
    dados = aLink.substr(p1 + 1, h - p1 - 1) + kCSC;
    hash = aLink.substr(h + 13);
  }
  EXPECT_EQ(rtl::UpperCase(hash), Sha1Hex(dados, aPasta)) << aLink;
}

std::string Validar(const std::string& aComando, const std::string& aXml, const std::string& aPasta) {
  const std::string arq = aPasta + "nfce.xml";
  { std::ofstream(arq, std::ios::binary) << aXml; }
  const auto r = test_support::RunCommand(aComando + " '" + arq + "' 2>&1");
  return r.rc == 0 ? "" : r.out;
}

TEST(NFCeAssinatura, Tx2LotBecomesSignedCouponsEachWithItsOwnSupplement) {
  Ambiente a;
  a.c.IdCSRT = "01";
  a.c.CSRT = kCSRT;
  const std::string lote = a.Converter(Tx2(nfce_fixture::Cupom(pl_009o, 2, "1001", "")) +
                                       Tx2(nfce_fixture::Cupom(pl_009o, 3, "1002", "")));
  // Line breaks inside a note are settled before it is signed: every note still verifies.
  const std::string assinado = a.c.AssinarNota(rtl::StringReplace(lote, "<ide>", "\r\n<ide>", rtl::rfReplaceAll));
  EXPECT_EQ(assinado.find('\r'), std::string::npos);
  const auto notas = Notas(assinado);
  ASSERT_EQ(notas.size(), 2u);
  const std::string esquema = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4/nfe_v4.00.xsd";
  std::vector<std::string> chaves;
  for (const auto& nota : notas) {
    const std::string chave = ExtrairChaveNFe(nota);
    ASSERT_EQ(chave.size(), 44u);
    chaves.push_back(chave);
    EXPECT_EQ(Validar("xmllint --noout --schema '" + esquema + "'", nota, a.tmp.Path()), "");
    EXPECT_EQ(Validar("xmlsec1 --verify --trusted-pem '" + a.certs.caPem +
                          "' --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe",
                      nota, a.tmp.Path()),
              "");
    // The supplement follows infNFe and precedes the signature; its link is this note's.
    const auto supl = nota.find("</infNFe><infNFeSupl><qrCode><![CDATA[");
    ASSERT_NE(supl, std::string::npos);
    EXPECT_LT(supl, nota.find("<Signature"));
    const std::string link = vizNFCeUtils::GetValueTag("qrCode", nota);
    const std::string url = link.substr(9, link.size() - 12);  // inside the CDATA section
    EXPECT_EQ(url.rfind("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + chave + "|2|2|1|", 0), 0u) << url;
    ConferirHashQr(url, a.tmp.Path());
    EXPECT_NE(nota.find("<urlChave>" + rtl::StringReplace(kUrlChave, "&", "&amp;", rtl::rfReplaceAll) +
                        "</urlChave></infNFeSupl>"),
              std::string::npos);
    // The technical-responsible code: Base64(SHA-1(CSRT + key)), as openssl computes it.
    const std::string arq = a.tmp.Path() + "csrt.txt";
    { std::ofstream(arq, std::ios::binary) << kCSRT + chave; }
    const auto h = test_support::RunCommand("openssl dgst -sha1 -binary '" + arq + "' | openssl base64 -A");
    EXPECT_NE(nota.find("<idCSRT>01</idCSRT><hashCSRT>" + h.out + "</hashCSRT></infRespTec>"), std::string::npos);
  }
  EXPECT_NE(chaves[0], chaves[1]);
}

// The link's layout: 2 online, 2 offline for a contingency coupon (day, amount and digest), 1 when
// the advanced parameters ask for "100"; each hash recomputed with openssl and each link read back
// from the DANFCE page.
TEST(NFCeAssinatura, QrCodeLayoutsCarryTheirHashes) {
  const nfce_fixture::Linhas contingencia = {{"tpEmis_B22", "9"},
                                             {"dhCont_B28", "2026-12-18T09:30:00-03:00"},
                                             {"xJust_B29", "Sem comunicacao com a SEFAZ desde cedo"}};
  struct Caso {
    const char* nome;
    nfce_fixture::Linhas mais;
    const char* avancados;
    std::function<void(const std::string& url, const std::string& nota)> conferir;
  } casos[] = {
      {"v2 online", {}, "", [](const std::string& url, const std::string& nota) {
         EXPECT_EQ(url.find("?p=" + ExtrairChaveNFe(nota) + "|2|2|1|"), url.find("?p="));
       }},
      {"v2 offline", contingencia, "", [](const std::string& url, const std::string& nota) {
         std::string hex;
         static const char* d = "0123456789abcdef";
         for (unsigned char ch : vizNFCeUtils::GetValueTag("DigestValue", nota)) {
           hex += d[ch >> 4];
           hex += d[ch & 15];
         }
         EXPECT_NE(url.find("?p=" + ExtrairChaveNFe(nota) + "|2|2|18|90.00|" + hex + "|1|"), std::string::npos);
       }},
      {"v1", {}, "ExibirQr=1;ModeloQrCode=100", [](const std::string& url, const std::string& nota) {
         EXPECT_NE(url.find("?chNFe=" + ExtrairChaveNFe(nota) + "&nVersao=100&tpAmb=2&cDest=12345678909&dhEmi="),
                   std::string::npos);
       }},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    Ambiente a;
    a.c.DanfceSettings().ParamsAvancados = k.avancados;
    const std::string nota = a.c.AssinarNota(a.Converter(Tx2(Com(nfce_fixture::Cupom(pl_009o, 3, "77", ""), k.mais))));
    const std::string link = vizNFCeUtils::GetValueTag("qrCode", nota);
    const std::string url = link.substr(9, link.size() - 12);
    k.conferir(url, nota);
    ConferirHashQr(url, a.tmp.Path());
    // The DANFCE page carries the same link in its QR code (the preview: not yet authorised).
    const std::string pdf = a.tmp.Path() + "previa.pdf";
    a.c.ExportarPreverDanfce(nota, std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/danfce.rtm", pdf);
    test_support::RunCommand("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + a.tmp.Path() + "qr'");
    EXPECT_EQ(test_support::RunCommand("zbarimg -q --raw -Sdisable -Sqrcode.enable '" + a.tmp.Path() +
                                       "qr.png' 2>/dev/null")
                  .out,
              rtl::StringReplace(url, "&amp;", "&", rtl::rfReplaceAll) + "\n");
    EXPECT_NE(test_support::RunCommand("pdftotext -layout '" + pdf + "' -").out.find("PREVISÃO DE DANFCE"),
              std::string::npos);
    EXPECT_EQ(Validar("xmlsec1 --verify --trusted-pem '" + a.certs.caPem +
                          "' --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe",
                      nota, a.tmp.Path()),
              "");
  }
}

// The QR code of layout 2 carries the normal (1), SCAN (3), EPEC (4) and offline (9) forms only:
// a coupon of another form is refused before it is signed, naming the form (before, it was signed
// with a link "?p=|" and the hash of nothing, which the official schema refuses). With the link of
// layout 1, which carries no form, the same coupon still signs.
TEST(NFCeAssinatura, AnEmissionFormTheQrCodeCannotCarryIsRefusedBeforeSigning) {
  struct Caso {
    const char* tpEmis;
    const char* forma;
  } casos[] = {{"2", "contingência FS-IA"},
               {"5", "contingência FS-DA"},
               {"6", "contingência SVC-AN"},
               {"7", "contingência SVC-RS"}};
  Ambiente a;
  for (const auto& k : casos) {
    SCOPED_TRACE(k.tpEmis);
    const nfce_fixture::Linhas contingencia = {{"tpEmis_B22", k.tpEmis},
                                               {"dhCont_B28", "2026-12-18T09:30:00-03:00"},
                                               {"xJust_B29", "Sem comunicacao com a SEFAZ desde cedo"}};
    const std::string xml = a.Converter(Tx2(Com(nfce_fixture::Cupom(pl_009o, 3, "77", ""), contingencia)));
    a.c.DanfceSettings().ParamsAvancados = "";
    EXPECT_EQ(Mensagem([&] { a.c.AssinarNota(xml); }),
              std::string("Tipo de Emissão ") + k.tpEmis + " (" + k.forma +
                  ") não pode ser informado no QR Code da NFC-e. Utilize (1,3,4 e 9)");
    a.c.DanfceSettings().ParamsAvancados = "ModeloQrCode=100";
    const std::string nota = a.c.AssinarNota(xml);
    EXPECT_NE(vizNFCeUtils::GetValueTag("qrCode", nota).find("&nVersao=100&"), std::string::npos) << nota;
  }
}

TEST(NFCeAssinatura, NotesAreCheckedBeforeAnyIsSigned) {
  Ambiente a;
  auto ide = [](const std::string& aCampos) {
    return "<infNFe Id=\"NFe35261211222333000181650010000010011000001239\" versao=\"4.00\"><ide>" + aCampos +
           "</ide></infNFe>";
  };
  std::string muitas;
  for (int i = 0; i < 51; ++i) muitas += ide("<tpEmis>1</tpEmis>");
  struct Caso {
    std::string xml, mensagem;
  } casos[] = {
      {muitas, "O Lote não pode possuir mais de 50 notas."},
      {"<NFe/>", "Não foi possível encontrar notas fiscais no arquivo"},
      {ide("<tpEmis>1</tpEmis><dhCont>2026-12-18T09:00:00-03:00</dhCont>"),
       "556 - Rejeição: Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal"},
      {ide("<tpEmis>9</tpEmis>"), "557 - Rejeição: A Justificativa de entrada em contingência deve ser informada"},
      {ide("<tpEmis>9</tpEmis><dhCont>2026-12-18T09:00:00-03:00</dhCont>"),
       "A justificativa para entrada em contingência deve ter no mínimo 15 dígitos."},
      {ide("<tpEmis>8</tpEmis>"), "Tipo de Emissão 8 é inválido. Utilize (1,2,3,4,5,6,7 e 9)"},
  };
  for (const auto& k : casos) EXPECT_EQ(Mensagem([&] { a.c.AssinarNota(k.xml); }), k.mensagem) << k.xml.substr(0, 120);
  // A note without Id comes back wrapped, unsigned and without supplement.
  const std::string semId = a.c.AssinarNota("<infNFe versao=\"4.00\"><ide><tpEmis>1</tpEmis></ide></infNFe>");
  EXPECT_EQ(semId, "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\"><ide><tpEmis>1</tpEmis>"
                   "</ide></infNFe></NFe>");
  EXPECT_EQ(Mensagem([&] { a.c.CalcularHashCSRT("35", kCSRT.substr(1)); }), "aCSRT inválida para gerar a HashCSRT.");
  EXPECT_EQ(Mensagem([&] { a.c.GetLinkQRCode(""); }), "Arquivo xml informado vazio");
}

TEST(NFCeAssinatura, ConverterRefusesWhatItCannotConvert) {
  Ambiente a;
  const std::string cupom = Tx2(nfce_fixture::Cupom(pl_009o, 1, "5", ""));
  struct Caso {
    std::string tx2;
    vizNFeModel::TLayoutConvKind layout;
    std::string inicio;
  } casos[] = {
      {cupom.substr(0, cupom.rfind("SALVAR")), vizNFeModel::lkTXTDataSet, "NFCe não foi Salva."},
      {"incluir\n", vizNFeModel::lkTXTDataSet, "Não foi possível converter a Linha: [0] incluir\rErro: "},
      {"INCLUIR\ncUF_B02 =35\n", vizNFeModel::lkTXTDataSet, "Não foi possível converter a Linha: [1] cUF_B02 =35"},
      {"INCLUIRITEM\n", vizNFeModel::lkTXTDataSet, "Não foi possível converter a Linha: [0] INCLUIRITEM"},
      {"", vizNFeModel::lkTXTDataSet, "Conteúdo a ser convertido é inválido."},
      {cupom, vizNFeModel::lkTXTRec, "Layout de Conversão Inválido."},
  };
  for (const auto& k : casos) {
    const std::string m = Mensagem([&] { a.c.ConverterLoteParaXml(k.tx2, k.layout, pl_009o); });
    EXPECT_EQ(m.rfind(k.inicio, 0), 0u) << k.tx2.substr(0, 40) << " -> " << m;
  }
  // Values are trimmed; field names are case-insensitive.
  const std::string xml = a.Converter(rtl::StringReplace(cupom, "cNF_B03=123", "cnf_b03=  456 ", rtl::rfReplaceAll));
  EXPECT_NE(xml.find("<cNF>00000456</cNF>"), std::string::npos) << xml.substr(0, 400);
  fs::remove_all(a.tmp.Path() + "Templates/vm60/Conversor");
  EXPECT_EQ(Mensagem([&] { a.Converter(cupom); }), "Arquivo de template do conversor não encontrado: " +
                                                       a.tmp.Path() + "Templates/vm60/Conversor/NFCeDataSets.xml");
}

// An NFC-e read back into the document set is written again as it was, in the packages of each
// dictionary family; the protocol of an authorised one is kept apart.
TEST(NFCeAssinatura, XmlIsReadBackIntoTheDocumentSet) {
  Ambiente a;
  // Each package is converted under its own manual version (the converter dictionaries are the same).
  for (const char* vm : {"vm50", "vm50b"})
    fs::create_directory_symlink(a.tmp.Path() + "Templates/vm60", a.tmp.Path() + "Templates/" + vm);
  for (auto v : {pl_009o, pl_008i1, pl_007a}) {
    SCOPED_TRACE(std::to_string(v));
    a.c.SetVersaoManual(VersaoEsquemaToVersaoManual(v));
    auto linhas = nfce_fixture::Cupom(v, 3, "88");
    if (v >= pl_009) {
      // The first item with two batches: they are read back into that item.
      const auto item = std::find(linhas.begin(), linhas.end(), std::pair<std::string, std::string>{"SALVARITEM", ""});
      linhas.insert(item, {{"INCLUIRPARTE", "I80"}, {"nLote_I81", "L1"}, {"qLote_I82", "1.000"},
                           {"dFab_I83", "2026-12-01"}, {"dVal_I84", "2027-01-01"}, {"SALVARPARTE", "I80"},
                           {"INCLUIRPARTE", "I80"}, {"nLote_I81", "L2"}, {"qLote_I82", "0.500"},
                           {"dFab_I83", "2026-12-02"}, {"dVal_I84", "2027-01-02"}, {"SALVARPARTE", "I80"}});
    }
    const std::string xml = a.c.ConverterLoteParaXml(Tx2(linhas), vizNFeModel::lkTXTDataSet, v);
    if (v >= pl_009) {
      EXPECT_NE(xml.find("<nLote>L2</nLote>"), std::string::npos);
    }
    std::vector<std::string> dados;
    const auto ds = a.c.ConverterXmlParaDataSet(xml, v, &dados);
    ASSERT_EQ(ds->LoteNFCe().size(), 1u);
    EXPECT_EQ(rtl::Trim(ds->LoteNFCe()[0]), rtl::Trim(xml));
    EXPECT_EQ(dados, (std::vector<std::string>{"tpAmb=", "verAplic=", "chNFe=", "dhRecbto=", "nProt=", "digVal=",
                                               "cStat=", "xMotivo="}));
  }
  // Authorised: the signed note in its nfeProc; the protocol's data, and the same infNFe again.
  a.c.SetVersaoManual(vm60);
  a.IniciarSefazComCSC();
  const std::string nota = a.Assinada(8801);
  const std::string chave = ExtrairChaveNFe(nota);
  a.c.EnviarNFSincrono("1", nota, false);
  const std::string proc = rtl::LoadFileBytes(a.c.DiretorioXmlDestinatario() + chave + "-nfce.xml");
  std::vector<std::string> dados;
  const auto ds = a.c.ConverterXmlParaDataSet(proc, pl_009o, &dados);
  const std::string escrito = ds->LoteNFCe()[0];
  const auto ini = nota.find("<infNFe "), fim = nota.find("</infNFe>") + 9;
  EXPECT_EQ(escrito.substr(0, escrito.find("</infNFe>") + 9), nota.substr(ini, fim - ini));
  EXPECT_EQ(dados[2], "chNFe=" + chave);
  EXPECT_EQ(dados[6], "cStat=100");
  EXPECT_EQ(dados[4], "nProt=" + GetValueTag("nProt", proc));
  EXPECT_EQ(ds->Campo("qrCode_ZX02")->AsString().rfind("https://", 0), 0u) << "held plain, without CDATA";
  EXPECT_EQ(Mensagem([&] { a.c.ConverterXmlParaDataSet("<retConsStatServ/>", pl_009o); }),
            "O XML informado não contém uma NFC-e (infNFe).");
  // The layout's texts hold no line break and the batch is one document per line: a value read
  // with one, raw or as a reference, in an element or an attribute, is refused, naming its field.
  for (const auto& [de, para, campo] :
       {std::tuple<std::string, std::string, std::string>{"<natOp>", "<natOp>VENDA\r\n", "natOp_B04"},
        {"<xProd>", "<xProd>&#10;", "xProd_I04"},
        {"<det nItem=\"1\">", "<det nItem=\"1&#13;\">", "nItem_H02"}}) {
    std::string quebrada = proc;
    ASSERT_NE(quebrada.find(de), std::string::npos) << de;
    quebrada.replace(quebrada.find(de), de.size(), para);
    const std::string msg = Mensagem([&] { a.c.ConverterXmlParaDataSet(quebrada, pl_009o); });
    EXPECT_NE(msg.find("O campo " + campo + " contém uma quebra de linha, que o leiaute da NFC-e não admite."),
              std::string::npos)
        << msg;
  }
}

}  // namespace

namespace {
// The lot's lines as the JSON form: verbs as strings, fields as one-member objects.
std::string Json(const std::string& aTx2) {
  std::string json = "[", linha;
  std::istringstream in(aTx2);
  auto esc = [](const std::string& s) {
    std::string r;
    for (char c : s) r += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return r;
  };
  while (std::getline(in, linha)) {
    if (linha.empty()) continue;
    json += json.size() > 1 ? "," : "";
    const auto eq = linha.find('=');
    json += eq == std::string::npos ? "\"" + linha + "\""
                                    : "{\"" + esc(linha.substr(0, eq)) + "\":\"" + esc(linha.substr(eq + 1)) + "\"}";
  }
  return json + "]";
}
}  // namespace

// A value already escaped in the TX2 is kept (it was "&amp;amp;"), a lot is read from the file it
// is named by (TX2 with a byte-order mark, or JSON; it was taken for the text), and a package of
// another manual version is refused with its own message (it failed on a missing field).
TEST(NFCeAssinatura, TheLotIsReadAsWrittenFromItsTextOrItsFile) {
  Ambiente a;
  nfce_fixture::Linhas l = nfce_fixture::Cupom(pl_009o, 2, "5001", "");
  const std::string plano = a.Converter(Tx2(l));
  EXPECT_NE(plano.find("<xNome>Frigorifico Korda &amp; Filhos &lt;Matriz&gt;</xNome>"), std::string::npos);
  for (auto& [k, v] : l)
    if (k == "xNome_C03") v = "Frigorifico Korda &amp; Filhos &lt;Matriz&gt;";
  EXPECT_EQ(a.Converter(Tx2(l)), plano);
  a.tmp.Write("lote.tx2", "\xEF\xBB\xBF" + Tx2(l));
  a.tmp.Write("lote.json", Json(Tx2(l)));
  EXPECT_EQ(a.Converter(a.tmp.Path() + "lote.tx2"), plano);
  EXPECT_EQ(a.c.ConverterLoteParaXml(a.tmp.Path() + "lote.json", vizNFeModel::lkTXTJson, pl_009o), plano);
  EXPECT_EQ(a.c.ConverterLoteParaXml(Json(Tx2(l)), vizNFeModel::lkTXTJson, pl_009o), plano);
  a.c.SetVersaoManual(vm50b);
  EXPECT_EQ(Mensagem([&] { a.Converter(Tx2(l)); }),
            "Versão esquema não condiz com a versão manual definida, utilize ( pl_008g, pl_008h, pl_008i, pl_008i1 ).");
  a.c.SetVersaoManual(vm60);
  EXPECT_EQ(Mensagem([&] { a.c.ConverterLoteParaXml(Tx2(l), vizNFeModel::lkTXTDataSet, pl_008h); }),
            "Versão esquema não condiz com a versão manual definida, utilize ( pl_009, pl_009g, pl_009k, pl_009m, "
            "pl_009n, pl_009o ).");
}
