// The manual versions 3.0, 4.0 and 5.0 with the file templates the module ships (Templates/<version>/<UF>/
// of the build folder): every service and the correction letter and cancellation events against the
// tax authority's version-2 services, which take the header of their layout and refuse what does
// not carry it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/Document.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace fs = std::filesystem;
using namespace vizNFe;
using namespace vizNFeUtils;

namespace {

const std::string kTemplates = std::string(KORDA_BINARY_DIR) + "/Templates/";
const std::string kEsquemas = std::string(KORDA_BINARY_DIR) + "/Esquemas/";

struct Versao {
  TVersaoManual Manual;
  TVersaoEsquema Esquema;  // a schema package of that manual
  const char* Pasta;
  const char* Layout;      // of the NF-e, the batch and its receipt
  const char* Status;      // of the status and document queries
  const char* Consulta;
};

const Versao kVersoes[] = {{vm30, pl_005f, "vm30", "1.10", "1.07", "1.07"},
                           {vm40, pl_006j, "vm40", "2.00", "2.00", "2.01"},
                           {vm50, pl_006v, "vm50", "2.00", "2.00", "2.01"}};

// The batch without what the layouts 1.10 and 2.00 do not have: the payment (YA), the technical
// contact (ZD) and the item groups of later layouts (traceability I80, fuel benefit code I05G); the
// emission and exit dates without time (dEmi, dSaiEnt) and the payment indicator in ide.
std::string Tx2Antigo(const std::string& aTx2, const std::string& aLayout) {
  std::string r, linha;
  std::string grupo;
  for (std::size_t p = 0; p < aTx2.size();) {
    const auto fim = aTx2.find('\n', p);
    linha = aTx2.substr(p, fim == std::string::npos ? std::string::npos : fim - p + 1);
    p = fim == std::string::npos ? aTx2.size() : fim + 1;
    if (linha.rfind("INCLUIRPARTE=I80", 0) == 0 || linha.rfind("INCLUIRPARTE=I05G", 0) == 0) grupo = linha.substr(13);
    bool fora = !grupo.empty();
    for (const char* g : {"_YA", "_ZD"}) fora = fora || linha.find(g) != std::string::npos;
    if (linha.rfind("SALVARPARTE=", 0) == 0 && !grupo.empty() && linha.substr(12) == grupo) grupo.clear();
    if (linha.rfind("versao_A02=", 0) == 0) linha = "versao_A02=" + aLayout + "\n";
    if (linha.rfind("dhEmi_B09=", 0) == 0) linha = "indPag_B05=0\ndEmi_B09=" + linha.substr(10, 10) + "\n";
    if (linha.rfind("dhSaiEnt_B10=", 0) == 0) linha = "dSaiEnt_B10=" + linha.substr(13, 10) + "\n";
    if (!fora) r += linha;
  }
  return r;
}

std::string Versao(const std::string& aXml) { return xml::Document::Parse(aXml).Root().Attribute("versao"); }

TEST(NFeVersoesAntigas, EveryServiceRunsWithTheShippedTemplates) {
  for (const auto& v : kVersoes) {
    SCOPED_TRACE(v.Pasta);
    nfeteste::Ambiente amb;
    auto& sefaz = amb.IniciarSefaz();
    auto nfe = amb.NovoComponente();
    nfe->SetDiretorioTemplates(kTemplates);
    nfe->SetDiretorioEsquemas(kEsquemas);
    nfe->SetVersaoManual(v.Manual);

    const std::string status = nfe->StatusDoServico();
    EXPECT_EQ(GetValueTag("cStat", status), "107") << status;
    EXPECT_EQ(Versao(status), v.Status);

    const std::string assinado = nfe->AssinarNota(
        nfe->ConverterLoteParaXml(Tx2Antigo(nfeteste::Tx2Lote(31, 2), v.Layout), vizNFeModel::lkTXTDataSet, v.Esquema, false));
    const std::string envio = nfe->EnviarNF("1", assinado, false);
    ASSERT_EQ(GetValueTag("cStat", envio), "103") << envio;
    const std::string recibo = nfe->ConsultarRecibo(ObterNumeroRecibo(envio));
    EXPECT_EQ(GetValueTag("cStat", recibo), "104") << recibo;
    EXPECT_EQ(Versao(recibo), v.Layout);

    const auto chaves = nfeteste::Chaves(assinado);
    ASSERT_EQ(chaves.size(), 2u);
    for (const auto& chave : chaves) {
      // The recipient file: the NF-e as signed and its protocol, in the layout of the version.
      const std::string arquivo = amb.Pasta() + "XmlDestinatario/" + chave + "-nfe.xml";
      ASSERT_TRUE(fs::exists(arquivo)) << arquivo;
      const std::string proc = vizPaths::LoadFromFile(arquivo);
      const xml::Document doc = xml::Document::Parse(proc);
      EXPECT_EQ(doc.Root().Name(), "nfeProc");
      EXPECT_EQ(doc.Root().Attribute("versao"), v.Layout);
      EXPECT_EQ(doc.Root().Find("infNFe").Attribute("versao"), v.Layout);
      EXPECT_EQ(doc.Root().Find("protNFe").Find("cStat").Text(), "100");
      EXPECT_TRUE(crypto::VerifyXmlSignature(proc).valid);

      const std::string consulta = nfe->ConsultarNF(chave);
      EXPECT_EQ(GetValueTag("cStat", consulta), "100") << consulta;
      EXPECT_EQ(Versao(consulta), v.Consulta);
    }
    EXPECT_EQ(sefaz.AutorizacoesPorChave().size(), 2u);

    // A range voided: the recipient file holds the signed request and the answer of the layout.
    const std::string inut =
        nfe->InutilizarNF("", "24", "12345678000195", "55", "1", "900", "905", "Numeracao pulada por falha do sistema");
    EXPECT_EQ(GetValueTag("cStat", inut), "102") << inut;
    EXPECT_EQ(Versao(inut), v.Status);
    EXPECT_EQ(sefaz.Inutilizacoes(), std::vector<std::string>{"1:900-905"});
    int arquivosInut = 0;
    for (const auto& e : fs::directory_iterator(amb.Pasta() + "XmlDestinatario/"))
      if (e.path().string().ends_with("-inut.xml")) {
        ++arquivosInut;
        const std::string proc = vizPaths::LoadFromFile(e.path().string());
        EXPECT_EQ(Versao(proc), v.Status);
        EXPECT_TRUE(crypto::VerifyXmlSignature(proc).valid);
      }
    EXPECT_EQ(arquivosInut, 1);

    // A correction letter and a cancellation by event (layout 1.00 in every version), each with its
    // recipient file valid against the official schema and its signature verified.
    const std::string cce =
        nfe->EnviarCCe(chaves[1], "Peso bruto correto: 1.040,500 kg em 40 volumes", "", "35", "1", 1, "");
    EXPECT_EQ(ValorDoRetEvento("cStat", cce), "135") << cce;
    const std::string canc = nfe->CancelarNFeEvento("", chaves[0], GetValueTag("nProt", sefaz.ProtNFe(chaves[0])),
                                                    "Pedido cancelado pelo cliente", "", 1, "");
    EXPECT_EQ(ValorDoRetEvento("cStat", canc), "135") << canc;
    EXPECT_TRUE(sefaz.Cancelada(chaves[0]));
    for (const auto& [arquivo, esquema] : {std::pair<std::string, const char*>{chaves[1] + "-cce.xml", "procCCeNFe_v1.00.xsd"},
                                           {chaves[0] + "-caneve.xml", "procEventoCancNFe_v1.00.xsd"}}) {
      const std::string proc = amb.tmp.Read("XmlDestinatario/" + arquivo);
      EXPECT_EQ(nfeteste::ValidarComXmllint(proc, esquema, amb.Pasta()), "") << arquivo;
      EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, "http://www.portalfiscal.inf.br/nfe:infEvento", amb.Pasta()), "")
          << arquivo;
    }

    const std::string cadastro = nfe->ConsultarCadastro("12345678000195", "CNPJ", "SP");
    EXPECT_EQ(GetValueTag("cStat", cadastro), "111") << cadastro;

    // Every exchange went to a service of those layouts and was taken (none refused).
    const std::set<std::string> servicos = {"NfeStatusServico2", "NfeRecepcao2",   "NfeRetRecepcao2",
                                            "NfeConsulta2",      "NfeInutilizacao2", "CadConsultaCadastro2",
                                            "RecepcaoEvento"};
    for (const auto& t : sefaz.Trocas()) {
      EXPECT_TRUE(servicos.count(t.Servico)) << t.Servico;
      EXPECT_FALSE(t.Pedido.empty()) << t.Servico;
      EXPECT_EQ(t.Resposta.find("Rejei"), std::string::npos) << t.Resposta;
    }
  }
}

// A template of the folder changed the way an installation might: the service refuses the
// envelope with the code of what it lacks; a template missing says which file it looked for.
TEST(NFeVersoesAntigas, TheServiceRefusesAnEnvelopeWithoutItsHeaderAndAMissingTemplateIsNamed) {
  nfeteste::Ambiente amb;
  amb.IniciarSefaz();
  const std::string pasta = amb.Pasta() + "Templates/vm40/SP/";
  fs::create_directories(pasta);
  fs::copy(kTemplates + "vm40/SP", pasta, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string original = vizPaths::LoadFromFile(pasta + "pedido_status.soap");
  auto trocar = [&](const std::string& de, const std::string& para) {
    std::string t = original;
    const auto p = t.find(de);
    EXPECT_NE(p, std::string::npos) << de;
    vizPaths::SaveToFile(t.replace(p, de.size(), para), pasta + "pedido_status.soap");
  };
  const struct {
    const char* de;
    const char* para;
    const char* cStat;
  } casos[] = {
      {"<cUF>%s</cUF>", "<!--%s-->", "409"},
      {"<versaoDados>2.00</versaoDados>", "", "411"},
      {"<versaoDados>2.00</versaoDados>", "<versaoDados>3.10</versaoDados>", "239"},
      {"<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2\">",
       "<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">", "242"},
  };
  auto nfe = amb.NovoComponente();
  nfe->SetDiretorioTemplates(amb.Pasta() + "Templates/");
  nfe->SetDiretorioEsquemas(kEsquemas);
  nfe->SetVersaoManual(vm40);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.para);
    trocar(c.de, c.para);
    EXPECT_EQ(GetValueTag("cStat", nfe->StatusDoServico()), c.cStat);
  }
  // The body's version must be the header's.
  trocar("<versaoDados>2.00</versaoDados>", "<versaoDados>1.07</versaoDados>");
  EXPECT_EQ(GetValueTag("cStat", nfe->StatusDoServico()), "215");

  fs::remove(pasta + "pedido_status.soap");
  try {
    nfe->StatusDoServico();
    FAIL() << "sent without its envelope";
  } catch (const EvizNFeException& e) {
    EXPECT_EQ(e.Message(),
              "Erro ao consultar status do serviço: Arquivo de template não encontrado: " + pasta + "pedido_status.soap");
  }
}

}  // namespace
