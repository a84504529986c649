// The documents the company received, on the server-mode screen opened for the entry-note screen:
// the " DFe " tab with print, preview and export; the DANFE of a received NF-e and the DACTE of a
// received CT-e previewed from the PDF the document server names (fetched without the company's
// cookie), or printed by the server, with neither the distribution's XML nor the note's state read;
// a key the server does not hold answers an exception, told in red, and nothing opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/SysUtils.h"
#include "peers/GestorEdocPeer.h"
#include "tests/edoc/native/LogTela.h"
#include "tests/forms/BaseForms.h"
#include "tests/support/Command.h"

namespace {

using U_eDoc::TF_eDoc;

constexpr const char* kCnpj = "44332211000105";
constexpr const char* kCookie = "EdocAPIWeb=cnpj=44332211000105&grupo=MATRIZ&usuario=edoc&senha=s3nh@;";
// A received NF-e, a received CT-e and an NF-e the server never took from the distribution.
constexpr const char* kNFe = "50261112345678000195550010000056111000056113";
constexpr const char* kCTe = "50261112345678000195570010000056121000056124";
constexpr const char* kDesconhecida = "50261112345678000195550010000056131000056135";

struct DestinadosGestor : ::testing::Test {
  BaseTelas telas;
  peers::GestorEdocPeer gestor;

  DestinadosGestor() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedEnvioNFe(telas.Db().Db());
    gestor.CadastraEmpresa(kCnpj, {"MATRIZ", "edoc", "s3nh@"});
    gestor.CadastraDocumentoRecebido(kNFe);
    gestor.CadastraDocumentoRecebido(kCTe);
    auto entrada = [](int id, const char* especie, const char* situacao, const char* chave) {
      return "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, ID_NOTA_FISCAL, "
             "CODIGO_EMPRESA, IMPORTADA, ESPECIE, SITUACAO, CHAVE_ACESSO, CODIGO_FORNECEDOR) VALUES (" +
             std::to_string(id) + ", " + std::to_string(id) + ", " + std::to_string(id) + ", 44, 1, '" + especie +
             "', '" + situacao + "', '" + chave + "', 5611)";
    };
    // No distribution XML (KORDA_FIS.MDE_XMLNFE) for any of them, and none of them closed.
    telas.Db().Exec(
        {"UPDATE KORDA_NFE.PARAMETROS SET MENSAGEIRO = 'M', EDOC_HOST = '127.0.0.1', EDOC_PORTA = '" + gestor.Porta() +
             "', EDOC_GRUPO = 'MATRIZ', EDOC_USUARIO = 'edoc', EDOC_SENHA = 's3nh@', EDOC_DELIMITADOR = '|' "
             "WHERE CODIGO_EMPRESA = 44",
         // The user may see company 44's received documents.
         "INSERT INTO KORDA.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) VALUES ('DEMO', 44)",
         "INSERT INTO KORDA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (5611, 'FRIGORIFICO FORNECEDOR')",
         entrada(5611, "nfe", "A", kNFe), entrada(5612, "CTE", "O", kCTe), entrada(5613, "NFE", "F", kDesconhecida)});
  }

  // The server screen of the entry-note screen on received document `id`, the user playing
  // `acoes` on it; the merged PDF it opened (empty when none).
  std::string Abrir(int id, const std::string& acoes, LogTela& log) {
    auto* f = ui::Create<TF_eDoc>(ui::Application());
    f->fncSetIdentificador(U_eDoc_Nativo::kIdentificadorNotaEntrada);
    std::string aberto;
    f->AbrirArquivo = [&aberto](const std::string& a) {
      aberto = a;
      return true;
    };
    log.Capturar(*f);
    auto& u = telas.Usuario("expect-form F_eDoc\n" + acoes + "close\n");
    f->gerenciarNFe(id);
    EXPECT_TRUE(u.Finished()) << u.TranscriptText();
    EXPECT_TRUE(f->TabSheetDFe->TabVisible);
    EXPECT_FALSE(f->TabSheetNFe->TabVisible);
    for (ui::TButton* b : {f->btnEnvia, f->btnCancela, f->btnResolve, f->btnInutiliza, f->btnReenvia})
      EXPECT_FALSE(b->Visible) << b->Name();
    for (ui::TButton* b : {f->btnImprime, f->btnPreview, f->btnExporta}) EXPECT_TRUE(b->Visible) << b->Name();
    f->Free();
    ui::Application()->ProcessMessages();
    return aberto;
  }
  // The requests since `desde`; the targets of their print requests, in order.
  std::size_t desde = 0;
  std::vector<peers::RecordedRequest> Recentes() {
    auto todas = gestor.Http().Requests();
    return std::vector<peers::RecordedRequest>(todas.begin() + static_cast<std::ptrdiff_t>(desde), todas.end());
  }
  std::vector<std::string> Pedidos() {
    std::vector<std::string> r;
    for (const auto& p : Recentes())
      if (p.Path == "/EdocAPIWeb/nfe/imprime" || p.Path == "/EdocAPIWeb/cte/imprime") r.push_back(p.Target);
    return r;
  }
};

}  // namespace

TEST_F(DestinadosGestor, PreviewOpensTheServersDanfeOrDacteOfTheReceivedDocument) {
  struct Caso {
    int id;
    const char* chave;
    const char* pedido;
    const char* unido;  // the merged file's name begins so
    const char* texto;  // the page reads
    const char* tab;
  } casos[] = {{5611, kNFe, "/EdocAPIWeb/nfe/imprime?ChaveNota=%s&url=1&ModoImpressao=PDF", "Danfe", "DANFE ", " NFe "},
               {5612, kCTe, "/EdocAPIWeb/cte/imprime?ChaveNota=%s&url=1", "Dactes", "DACTE ", " CTe "}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    desde = gestor.Http().Requests().size();
    LogTela log;
    const std::string aberto =
        Abrir(c.id,
              "expect-value LblDanfeDacte " + std::string(c.unido == std::string("Danfe") ? "DANFE" : "DACTE") +
                  "\nclick btnPreview\n",
              log);
    char pedido[200];
    std::snprintf(pedido, sizeof pedido, c.pedido, c.chave);
    EXPECT_EQ(Pedidos(), std::vector<std::string>{pedido});
    ASSERT_FALSE(aberto.empty()) << log.Texto();
    EXPECT_EQ(std::filesystem::path(aberto).filename().string().rfind(c.unido, 0), 0u) << aberto;
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + aberto + "' >/dev/null 2>&1").rc, 0);
    const auto texto = test_support::RunCommand("pdftotext '" + aberto + "' - 2>&1");
    EXPECT_NE(texto.out.find(c.texto + std::string(c.chave)), std::string::npos) << texto.out;
    EXPECT_TRUE(
        log.Tem("Donwload realizado com sucesso, abrindo arquivo ...", c.id == 5611 ? ui::clBlack : ui::clGreen))
        << log.Texto();
    // The PDF is fetched by its address alone: the company's cookie stays with the server.
    for (const auto& p : Recentes()) {
      if (p.Path.rfind("/EdocAPIWeb/pdf/", 0) == 0) EXPECT_TRUE(p.Header("Cookie").empty()) << p.Target;
      else EXPECT_EQ(p.Header("Cookie"), kCookie) << p.Target;
    }
  }
  EXPECT_TRUE(gestor.ImpressoesDocumento().empty());
  EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
}

TEST_F(DestinadosGestor, PrintIsTheServersAndAnUnknownKeyIsToldInRed) {
  struct Caso {
    int id;
    const char* chave;
    const char* pedido;
  } casos[] = {
      {5611, kNFe, "/EdocAPIWeb/nfe/imprime?ChaveNota=%s&Impressora=&ModoImpressao=Impressora&quantidade=1&Url=0"},
      {5612, kCTe, "/EdocAPIWeb/cte/imprime?ChaveNota=%s&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    desde = gestor.Http().Requests().size();
    LogTela log;
    const std::string aberto =
        Abrir(c.id, "click btnImprime\nexpect-message \"Documento impresso na impressora padrão!\"\nanswer OK\n", log);
    EXPECT_TRUE(aberto.empty());
    char pedido[200];
    std::snprintf(pedido, sizeof pedido, c.pedido, c.chave);
    EXPECT_EQ(Pedidos(), std::vector<std::string>{pedido});
    ASSERT_FALSE(gestor.ImpressoesDocumento().empty());
    EXPECT_EQ(gestor.ImpressoesDocumento().back().chave, c.chave);
  }
  EXPECT_EQ(gestor.ImpressoesDocumento().size(), 2u);
  // The server does not hold the document: its exception in red, no file, no message, nothing else
  // asked; the export still reads the distribution's XML, which it does not have either.
  for (const char* acao : {"click btnPreview\n", "click btnImprime\n"}) {
    SCOPED_TRACE(acao);
    desde = gestor.Http().Requests().size();
    LogTela log;
    EXPECT_TRUE(Abrir(5613, acao, log).empty());
    EXPECT_TRUE(
        log.Tem(std::string("EXCEPTION|EvizManNFeHandleNotFoundException|Documento não encontrado: ") + kDesconhecida,
                ui::clRed))
        << log.Texto();
    EXPECT_EQ(Pedidos().size(), 1u);
  }
  LogTela exportacao;
  Abrir(5613, "click btnExporta\n", exportacao);
  EXPECT_TRUE(exportacao.Tem("Documento eletrônico ainda não disponibilizado pela Sefaz...", ui::clRed))
      << exportacao.Texto();
  EXPECT_EQ(gestor.ImpressoesDocumento().size(), 2u);
  EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
}
