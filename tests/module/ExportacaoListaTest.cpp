// "Danfe" of the invoice list as a user runs it, through the whole road the module sets up: the
// list's exporter, the factories that make the NF-e, NFC-e and CT-e components, the components' ini
// files and the company's parameters in the stand-in database, the templates shipped beside the
// host. An NF-e, an NFC-e and a CT-e stored as the authorities return them are ticked; each PDF of
// the archive is checked with qpdf, read with pdftotext and its codes decoded with zbarimg.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "edoc/common/ComponentesFiscais.h"
#include "edoc/control/ComponenteCTeNativo.h"
#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/control/U_ControleEdoc.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "module/ComponentesImpressao.h"
#include "platform/ui/DBGrids.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "tests/invoices/TelasNotas.h"
#include "tests/support/Command.h"

namespace {

namespace fs = std::filesystem;
using danfeteste::EmGrupos;
using danfeteste::Ler;
using danfeteste::Trocar;

std::string Rodar(const std::string& linha) { return test_support::RunCommand(linha).out; }

// Whether the PDF holds the 8x8 logo (pdfimages lists page, number, type, width, height, ...).
bool TemLogo(const std::string& pdf) {
  std::istringstream linhas(Rodar("pdfimages -list '" + pdf + "'"));
  for (std::string linha; std::getline(linhas, linha);) {
    std::istringstream campos(linha);
    std::string pagina, numero, tipo, largura, altura;
    campos >> pagina >> numero >> tipo >> largura >> altura;
    if (tipo == "image" && largura == "8" && altura == "8") return true;
  }
  return false;
}

std::string Sql(const std::string& texto) {
  std::string r;
  for (char c : texto) r += c == '\'' ? std::string("''") : std::string(1, c);
  return "'" + r + "'";
}

// The module's own registrations and files, as its load sets them up, undone at the end.
struct Modulo {
  Modulo() {
    U_ControleEdoc::RegistrarComponenteNFeNativo();
    U_ControleEdoc::RegistrarComponentesTransporteNativos();
    KordaEdoc::RegistrarComponenteNFCeNativo();
    U_NotasFiscais::DefineExportadorDanfe(KordaEdoc::ExportarDocumentoAuxiliar);
    // The host's folder: the components' ini files and the templates shipped beside it, through
    // a host folder of the test's own, where the components create their working folders.
    U_ControleEdoc::DefinirDiretorioConfiguracao(KORDA_BINARY_DIR);
    vizPaths::SetHostDir(test_support::HostFolder(KORDA_BINARY_DIR, pasta.string()));
  }
  ~Modulo() {
    U_NotasFiscais::DefineExportadorDanfe(nullptr);
    Edoc::RegistrarComponenteNFe(nullptr);
    Edoc::RegistrarComponenteCTe(nullptr);
    Edoc::RegistrarComponenteNFCe(nullptr);
    U_ControleEdoc::DefinirDiretorioConfiguracao("");
    U_ControleEdoc::LiberarParametrosEdoc();
    vizPaths::SetHostDir("");
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
  }
  const std::filesystem::path pasta = [] {
    std::random_device rd;
    const auto p = std::filesystem::temp_directory_path() / ("korda-exportacao-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
  }();
};

const std::string kChaveNFe = danfeteste::kChave;
const std::string kChaveCTe = "35261211222333000181570010000001011000051014";

// The public NFC-e sample as the authority returns it: in its nfeProc, with a protocol whose
// infProt carries its Id; its published key's check digit (9, where modulus 11 gives 8) mended.
std::string NFCeAutorizada(std::string& chave) {
  std::string nfce = Ler(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfce_com_qrcode.xml");
  if (nfce.rfind("<?xml", 0) == 0) nfce = nfce.substr(nfce.find("?>") + 2);
  const size_t id = nfce.find("Id=\"NFe") + 7;
  const std::string publicada = nfce.substr(id, 44);
  chave = publicada.substr(0, 43) + "8";
  for (size_t p; (p = nfce.find(publicada)) != std::string::npos;) nfce.replace(p, 44, chave);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "versao=\"4.00\">" +
         nfce +
         "<protNFe versao=\"4.00\"><infProt Id=\"ID129180000123456\"><tpAmb>2</tpAmb><verAplic>BA-4.00</verAplic>"
         "<chNFe>" +
         chave +
         "</chNFe><dhRecbto>2018-10-26T14:05:11-03:00</dhRecbto><nProt>129180000123456</nProt><digVal>"
         "AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
         "</infProt></protNFe></nfeProc>";
}

}  // namespace

// Invoice 1003 is a coupon (model 65) whose authorised NFC-e the point of sale stored, 1004 an
// NF-e and 1005 the invoice of a CT-e: "Danfe" writes the DANFCE, the DANFE and the DACTE, each
// through the company's component of its kind, in one archive named as the list names it.
TEST(ExportacaoLista, DanfeOfAnNFeAnNFCeAndACTeThroughTheCompanysComponents) {
  TelasNotas t;
  const Modulo modulo;
  std::string chaveNFCe;
  const std::string nfce = NFCeAutorizada(chaveNFCe);
  auto seq = [&](int numero) {
    return rtl::VarToStr(t.Db().Scalar("SELECT SEQUENCIAL_NOTA_SAIDA FROM KORDA_MAT.NOTA_SAIDA WHERE NOTA_SAIDA = " +
                                       std::to_string(numero)));
  };
  const std::string logo = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/logo_8x8.png";
  t.Db().Exec({
      // The company's parameters: its logo, no template of its own (the component's is used).
      "DELETE FROM KORDA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1",
      "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, ARQUIVO_LOGO) VALUES (1, 'N', " + Sql(logo) + ")",
      "UPDATE KORDA_NFE.NOTA_FISCAL SET ID_MODELO_DOCUMENTO_EFD = 2, CHAVE_ACESSO = '" + chaveNFCe +
          "' WHERE ID_NOTA_FISCAL = (SELECT ID_NOTA_FISCAL FROM KORDA_MAT.NOTA_SAIDA WHERE NOTA_SAIDA = 1003)",
      "INSERT INTO KORDA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO, XML_SEFAZ) VALUES (9003, 1, '" +
          chaveNFCe + "', 'A', " + Sql(nfce) + ")",
      "UPDATE KORDA_MAT.NOTA_SAIDA SET ID_CUPOM = 9003 WHERE NOTA_SAIDA = 1003",
      "UPDATE KORDA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = '" + kChaveNFe + "', ARQUIVO_NFE = " +
          Sql(danfeteste::Amostra()) +
          " WHERE ID_NOTA_FISCAL = (SELECT ID_NOTA_FISCAL FROM KORDA_MAT.NOTA_SAIDA WHERE NOTA_SAIDA = 1004)",
      "UPDATE KORDA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = '" + kChaveCTe +
          "' WHERE ID_NOTA_FISCAL = (SELECT ID_NOTA_FISCAL FROM KORDA_MAT.NOTA_SAIDA WHERE NOTA_SAIDA = 1005)",
      "INSERT INTO KORDA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SITUACAO, CHAVE_ACESSO, SEQUENCIAL_NOTA_SAIDA, ARQUIVO_CTE) "
      "VALUES (9005, 1, 'A', '" +
          kChaveCTe + "', " + seq(1005) + ", " +
          Sql(Ler(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/dacte/cte_v4.00_rodo_11docs.xml")) +
          ")",
  });
  auto* f = ui::Create<U_NotasFiscais::TF_NotasFiscais>(ui::Application());
  f->Show();
  f->AdrockDateTimeEdit1->SetDate(rtl::EncodeDate(2026, 11, 1));
  f->AdrockDateTimeEdit2->SetDate(rtl::EncodeDate(2026, 11, 30));
  f->CkbEmitidas->SetChecked(true);
  f->B_Localiza->Click();
  auto* tick = f->gridNotas->TickColumn();
  for (int i = 0; i < f->gridNotas->RowCount(); ++i) {
    f->gridNotas->SetFocusedRow(i);
    const int numero = f->Q_Grid.FieldByName("NOTA_SAIDA")->AsInteger();
    if (numero >= 1003 && numero <= 1005) f->gridNotas->SetTick(i, tick, true);
  }
  t.Usuario("choose-folder " + t.Pasta() + "\nexpect-message \"Danfe(s) exportado(s) com sucesso!\"\nanswer OK\n");
  try {
    f->btnDanfe->Click();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  EXPECT_TRUE(t.Driver().Finished());
  f->Free();
  auto entradas = LeZip(t.Pasta() + "/ArquivosCompactados - Danfe.zip");
  struct Caso {
    std::string nome, chave;
    std::vector<std::string> textos;
    std::string simbologia, codigo;
    bool logo;
  } casos[] = {
      {"DANFE", kChaveNFe,
       {"DANFE", EmGrupos(kChaveNFe), "FOLHA 1/1", "143180006932433", "25/09/2018 16:21:05",
        "UMA RAZAO SOCIAL DE TESTE"},
       "code128", kChaveNFe, true},
      {"DANFCE", chaveNFCe, {EmGrupos(chaveNFCe), "129180000123456", "Documento Auxiliar da Nota Fiscal de Consumidor"},
       "qrcode", "", false},
      {"DACTE", kChaveCTe, {"DACTE", kChaveCTe, "TRANSPORTADORA FRIGOVIA LTDA", "1.500,75"}, "code128", kChaveCTe,
       true},
  };
  ASSERT_EQ(entradas.size(), 3u);
  for (const Caso& c : casos) {
    ASSERT_TRUE(entradas.count(c.chave + ".pdf")) << c.nome;
    const std::string pdf = t.Pasta() + "/" + c.chave + ".pdf";
    std::ofstream(pdf, std::ios::binary) << entradas[c.chave + ".pdf"];
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0) << c.nome;
    const std::string texto = Rodar("pdftotext -layout '" + pdf + "' -");
    for (const std::string& s : c.textos) EXPECT_NE(texto.find(s), std::string::npos) << c.nome << ": " << s << "\n" << texto;
    Rodar("pdftoppm -r 300 -gray -png -f 1 -l 1 -singlefile '" + pdf + "' '" + t.Pasta() + "/pagina'");
    const std::string lidos = Rodar("zbarimg -q --raw -Sdisable -S" + c.simbologia + ".enable '" + t.Pasta() +
                                    "/pagina.png' 2>/dev/null");
    if (c.simbologia == "qrcode") {
      EXPECT_NE(lidos.find("?p=" + chaveNFCe + "|"), std::string::npos) << c.nome << ": " << lidos;
    } else {
      EXPECT_NE(lidos.find(c.codigo + "\n"), std::string::npos) << c.nome << ": " << lidos;
    }
    // The company's logo reaches the print of its configured component.
    if (c.logo) {
      EXPECT_TRUE(TemLogo(pdf)) << c.nome;
    }
  }
}
