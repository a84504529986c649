// The recovery of a coupon's authorised XML from the document server's peer, in both manager
// screens: the kind's query as the server expects it, the file in the temporary folder with the
// server's bytes, the log lines, the offer to open it; nothing found, a blank key and a key that is
// no key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedCupomNFCe.h"
#include "erpdb/SeedNFeTx2.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/ComCtrls.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/edoc/server/BalcaoGestor.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocPeer.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

// The key carries the fixture's own data: 44332211000105 is the CNPJ registered at the peer, and
// 000004601 is the coupon number the tests pass as 4601. Change them together.
constexpr const char* kChave = "50261244332211000105650010000046011460100017";
const std::string kTracos(40, '-');

// The parameter chooses the screen: true creates the server one, false the native one. Both are
// driven through the native type's pointer, so each test body runs unchanged on either.
struct RecuperacaoXml : ::testing::TestWithParam<bool> {
  BaseTelas telas;
  TempDir tmp;
  std::string tmpAnterior;
  peers::GestorEdocPeer gestor;
  TF_eDoc_Nativo* f = nullptr;
  std::vector<std::string> abertos;

  RecuperacaoXml() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    // The peer must already be listening here, because its port goes into the database. Members
    // are built before this body runs, which guarantees it.
    erpdb::SeedCupomNFCe(telas.Db().Db(), "127.0.0.1", gestor.Porta());
    gestor.CadastraEmpresa("44332211000105", {"LOJA", "balcao", "b4lc@o"});
    testes::SenhaDoBalcao(telas, "b4lc@o");
    const char* t = std::getenv("TMPDIR");
    tmpAnterior = t ? t : "";
    // Redirected before the screen exists, so that the recovered files land in this test's own
    // folder.
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    telas.Usuario("");
    f = GetParam() ? ui::Create<U_eDoc::TF_eDoc>(ui::Application()) : ui::Create<TF_eDoc_Nativo>(ui::Application());
    f->IdHTTP1.ReadTimeout = 1500;
    // Records the path instead of starting a viewer, and answers true as a successful opening
    // would.
    f->AbrirArquivo = [this](const std::string& a) {
      abertos.push_back(a);
      return true;
    };
    f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 46, Edoc::oePDV);
  }
  ~RecuperacaoXml() override {
    // The screen goes first, while the folder, the peer and the list its callback writes to are
    // still alive; members are destroyed only after this body.
    if (f) f->Free();
    if (tmpAnterior.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", tmpAnterior.c_str(), 1);
  }
  std::vector<std::string> Consultas() {
    std::vector<std::string> r;
    for (const auto& p : gestor.Http().Requests())
      if (p.Path.find("/consulta") != std::string::npos) r.push_back(p.Target);
    return r;
  }
  std::vector<std::string> Linhas() const {
    std::vector<std::string> r;
    for (const auto& l : f->RichProgresso->Lines()) r.push_back(l.Text);
    return r;
  }
};

TEST_P(RecuperacaoXml, TheAuthorisedXmlIsSavedAndOfferedForEachKind) {
  // The accented text makes the later byte comparison notice a change of encoding on the way to
  // the file.
  const std::string xml = "<nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe" + std::string(kChave) +
                          "\">Cupom ção</infNFe></NFe></nfeProc>";
  peers::GestorEdocPeer::Documento d;
  d.xml = xml;
  gestor.CadastraDocumento(kChave, d);
  const std::string arquivo = Edoc::GetNomeDiretorioTemp() + kChave + ".xml";
  struct Caso {
    // The count of opened files is cumulative: "Sim" opens one, and "Não" must leave it at one.
    Edoc::TTipoEnvioNFCe tipo;
    const char* caminho;
    const char* visao;
    const char* resposta;
    std::size_t abertos;
  } casos[] = {{Edoc::teNFCE, "nfce", "TvizNFCe", "Sim", 1}, {Edoc::TeNFE, "nfe", "TvizNFe", "Não", 1}};
  std::size_t n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caminho);
    // Without this the second kind could pass on the file the first one wrote. On the first pass
    // there may be nothing to remove, so the result is ignored.
    std::remove(arquivo.c_str());
    f->RichProgresso->Clear();
    auto& u = telas.Usuario(std::string("expect-message \"Deseja visualizar o arquivo XML referente ao cupom nº 4601?\"\n") +
                            "answer " + c.resposta + "\n");
    f->RecuperarXMLNFCe(kChave, f->RichProgresso, 4601, c.tipo);
    EXPECT_TRUE(u.Finished());
    EXPECT_EQ(rtl::LoadFileBytes(arquivo), xml);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"   " + kTracos, "   Recuperando o xml...",
                                                  "      Arquivo xml gerado em: " + arquivo, "   " + kTracos}));
    EXPECT_EQ(abertos.size(), c.abertos);
    // One query is expected per kind, in order; a missing one makes at() throw instead of
    // comparing with the wrong request.
    EXPECT_EQ(Consultas().at(n++), std::string("/EdocAPIWeb/") + c.caminho +
                                       "/consulta?&Campos=xmldestinatario&Visao=" + c.visao + "&Filtro=chave=" +
                                       kChave + "+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc");
  }
  EXPECT_EQ(abertos.at(0), arquivo);
  for (const auto& c : gestor.Cookies())
    EXPECT_EQ(c, "EdocAPIWeb=cnpj=44332211000105&grupo=LOJA&usuario=balcao&senha=b4lc@o;");
  // The streamed front() is evaluated only when the expectation fails, that is, when the list has
  // an element.
  EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
}

// Nothing found writes no file and says so; a blank key asks nothing; a key that is no key of 44
// digits never reaches the server's filter nor a file name.
TEST_P(RecuperacaoXml, NothingFoundBlankAndForeignKeys) {
  // The peer is new for this test and was given no document, so the query succeeds in reaching it
  // but finds nothing.
  f->RecuperarXMLNFCe(kChave, f->RichProgresso, 4601, Edoc::teNFCE);
  EXPECT_FALSE(rtl::FileExists(tmp.Path() + kChave + ".xml"));
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"   " + kTracos, "   Recuperando o xml...",
                                                "     Não foi possível recuperar o xml.", "   " + kTracos}));
  f->RichProgresso->Clear();
  f->RecuperarXMLNFCe("   ", f->RichProgresso, 4601, Edoc::teNFCE);
  EXPECT_TRUE(Linhas().empty());
  EXPECT_THROW(f->RecuperarXMLNFCe("1+or+situacao=CANCELADA", f->RichProgresso, 4601, Edoc::teNFCE), std::exception);
  // The single request is the first call's; the blank and the foreign key added none.
  EXPECT_EQ(Consultas().size(), 1u);
  EXPECT_TRUE(abertos.empty());
  EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
}

INSTANTIATE_TEST_SUITE_P(Telas, RecuperacaoXml, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "Servidor" : "Nativo"; });

}  // namespace
