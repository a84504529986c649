// The CT-e service frame against the tax authority's loopback peer: the status request end to end
// (schema-valid, over verified TLS with the client certificate), faults of the peer as clear
// errors, answer unwrapping, version detection and fit, and the schema of each command.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/xml/SchemaValidator.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

namespace fs = std::filesystem;
using namespace vizCTe;
using namespace vizCTeUtils;

namespace {

// Checks one status exchange from both ends: the component's answer and logs on one side, and on
// the other the request and client certificate the peer recorded.
TEST(CTeServicos, StatusReachesTheServiceWithAValidRequest) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->SetUF("PR");
  const std::string r = c->StatusDoServico();
  EXPECT_NE(r.find("<cStat>107</cStat>"), std::string::npos) << r;
  // rfind with position 0 can match only at the very start, so nothing may stand before the answer
  // element: no envelope, no XML declaration.
  EXPECT_EQ(r.rfind("<retConsStatServCTe", 0), 0u) << r;
  EXPECT_EQ(ValidarResposta(r, "retConsStatServCTe_v4.00.xsd"), "");
  const auto trocas = a.sefaz->Trocas();
  // An ASSERT, because trocas[0] is read next and an empty list must stop the test here.
  ASSERT_EQ(trocas.size(), 1u);
  EXPECT_EQ(ValidarResposta(trocas[0].Pedido, "consStatServCTe_v4.00.xsd"), "") << trocas[0].Pedido;
  // SetUF was given the letters "PR"; the request must carry the numeric code of that state, 41.
  EXPECT_NE(trocas[0].Pedido.find("<cUF>41</cUF>"), std::string::npos);
  EXPECT_FALSE(a.sefaz->UltimoPedido().ClientCertSubject.empty());
  // Both sides are logged, the request as a request.
  EXPECT_NE(c->UltimoLogEnvio.find("ped-sta"), std::string::npos);
  EXPECT_NE(c->UltimoLogRetorno.find("-sta.xml"), std::string::npos);
  EXPECT_TRUE(fs::exists(c->UltimoLogEnvio));
  // A second status request keeps the first one's logs (they were overwritten).
  const std::string primeiro = c->UltimoLogEnvio, primeiraResposta = c->UltimoLogRetorno;
  c->StatusDoServico();
  EXPECT_NE(c->UltimoLogEnvio, primeiro);
  EXPECT_NE(c->UltimoLogRetorno, primeiraResposta);
  EXPECT_TRUE(fs::exists(primeiro));
  EXPECT_TRUE(fs::exists(primeiraResposta));
}

// One component takes all the faults in turn, so each case also shows that it still works after
// the failure before it. The certificate part comes last because it leaves the component unable to
// connect.
TEST(CTeServicos, PeerFaultsAreClearErrors) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->TimeOut = 1000;
  using peers::SefazFalha;
  struct Caso {
    SefazFalha falha;
    std::string contem;
  };
  // An empty contem is found at position 0 of whatever message comes, so for QuedaAposGravar the
  // real checks are the exception's type and that its message is not empty.
  for (const Caso& k : {Caso{SefazFalha::Erro5xx, "503"}, Caso{SefazFalha::NaoEncontrado, "404"},
                        Caso{SefazFalha::XmlMalformado, "Não foi possível desenvelopar o XML"},
                        Caso{SefazFalha::QuedaAposGravar, ""}}) {
    a.sefaz->FalharProximos({{k.falha}});
    try {
      c->StatusDoServico();
      // ADD_FAILURE rather than FAIL lets the remaining faults run. An exception of another type
      // is not caught here and ends the whole test as failed.
      ADD_FAILURE() << static_cast<int>(k.falha);
    } catch (const EvizCTeException& e) {
      EXPECT_NE(std::string(e.what()).find(k.contem), std::string::npos) << e.what();
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
  // A late answer is either read (libcurl measures its patience over whole seconds) or a clear error.
  a.sefaz->FalharProximos({{SefazFalha::Atraso}});
  try {
    EXPECT_NE(c->StatusDoServico().find("<cStat>107</cStat>"), std::string::npos);
  } catch (const EvizCTeException& e) {
    EXPECT_NE(std::string(e.what()).find("Tempo esgotado"), std::string::npos) << e.what();
  }
  // A refusal by the state is an answer, not a failure.
  a.sefaz->FalharProximos({{SefazFalha::CStat, 108}});
  EXPECT_NE(c->StatusDoServico().find("<cStat>108</cStat>"), std::string::npos);
  // The server's certificate is always verified, whatever the old switch says.
  c->IgnoreInvalidCertificates = true;
  // Without a CA file there is nothing to verify the peer's certificate against. The call must
  // still fail although the switch above asks for invalid certificates to be ignored.
  c->ArquivoCAConfiavel.clear();
  EXPECT_THROW(c->StatusDoServico(), EvizCTeException);
}

TEST(CTeServicos, StatusNeedsTheMappingAndAnAddress) {
  AmbienteCTe a;
  auto c = a.Componente();
  // The servers file gives no status address for this mode, so the request is built and logged
  // before the lookup fails.
  c->SetModoOperacao(moFSDA);
  EXPECT_THROW(
      {
        try {
          c->StatusDoServico();
        } catch (const EvizCTeException& e) {
          EXPECT_STREQ(e.what(), ("Servidor para CteStatusServicoV4 não definido no arquivo: " + a.tmp.Path() +
                                  "cteServidoresHom.ini")
                                     .c_str());
          // Rethrown so that the enclosing EXPECT_THROW sees it; swallowed here, the macro would
          // report that nothing was thrown.
          throw;
        }
      },
      EvizCTeException);
  EXPECT_NE(c->UltimoLogEnvio.find("ped-sta"), std::string::npos);  // logged before the address
  c->SetModoOperacao(moNormal);
  // With the check before sending switched off, the mapping file is still required: the error
  // expected below is raised all the same.
  c->ValidarEsquemaAntesEnvio = false;
  fs::remove(a.tmp.Path() + "Esquemas/4.00/MappingCTe.txt");
  try {
    c->StatusDoServico();
    FAIL();
  } catch (const EvizCTeException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Arquivo " + a.tmp.Path() +
                  "Esquemas/4.00/MappingCTe.txt utilizado na validação de esquema, não foi encontrado");
  }
}

TEST(CTeServicos, CommandSchemasAndValidation) {
  AmbienteCTe a;
  auto c = a.Componente();
  EXPECT_EQ(c->ObterArquivoEsquema("STATUS", false), a.tmp.Path() + "Esquemas/4.00/consStatServCTe_v4.00.xsd");
  EXPECT_EQ(c->ObterArquivoEsquema("CONSULTACT", false), a.tmp.Path() + "Esquemas/4.00/consSitCTe_v4.00.xsd");
  try {
    c->ObterArquivoEsquema("NADA", false);
    FAIL();
  } catch (const EvizCTeCheckParams& e) {
    EXPECT_STREQ(e.what(), "Não foi encontrado mapeamento de esquema XML para o comando NADA");
  }
  // A validator error fails the check and is kept in ErrosValidador.
  const std::string ruim =
      "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>7</tpAmb><cUF>35</cUF>"
      "<xServ>STATUS</xServ></consStatServCTe>";
  EXPECT_THROW(c->ValidarXmlComando(ruim, "STATUS", false), EvizCTeSchemaValidationException);
  EXPECT_GT(c->ErrosValidador().Count(), 0);
  std::string bom = ruim;
  // Swaps three characters for three and touches only tpAmb, so this one value decides between the
  // refusal above and the acceptance below.
  bom.replace(bom.find(">7<"), 3, ">2<");
  c->ValidarXmlComando(bom, "STATUS", false);
  // A check that passes leaves the list empty, so it holds the errors of the latest check and does
  // not add up over several.
  EXPECT_EQ(c->ErrosValidador().Count(), 0);
}

TEST(CTeServicos, VersionDetectionAndFit) {
  struct Caso {
    std::string xml;
    TVersaoManualCTe versao;
  };
  // The last case has no versao attribute and is read as 4.00.
  for (const Caso& k : {Caso{"<CTe versao=\"3.00\"/>", vm300}, Caso{"<CTe versao=\"2.00\"/>", vm200},
                        Caso{"<CTe versao=\"1.04\"/>", vm104}, Caso{"<CTe versao=\"1.03\"/>", vm103},
                        Caso{"<CTe versao=\"4.00\"/>", vm400}, Caso{"<CTe/>", vm400}})
    EXPECT_EQ(TvizCTe::ObterVersaoXml(k.xml), k.versao) << k.xml;
  TempDir tmp;
  TvizCTe c;
  // Manual 3.00a accepts a document marked 3.00, so the fit is not a comparison of the two texts.
  // The accepted calls stand outside a try: a throw there fails the test.
  c.SetVersaoManual(vm300a);
  c.ChecarVersaoXml("<CTe versao=\"3.00\"/>");
  c.SetVersaoManual(vm400);
  c.ChecarVersaoXml("<CTe versao=\"4.00\"/>");
  try {
    c.ChecarVersaoXml("<CTe versao=\"3.00\"/>");
    FAIL();
  } catch (const EvizCTeVersaoManualException& e) {
    EXPECT_STREQ(e.what(), "A VersaoManual: 4.00 não é compatível com a versão do XML informado: 3.00");
  }
}

TEST(CTeServicos, AnswerUnwrapping) {
  TempDir tmp;
  TvizCTe c;
  auto env = [](const std::string& corpo) {
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>" + corpo +
           "</s:Body></s:Envelope>";
  };
  struct Caso {
    std::string resultado, resposta;
  };
  // The wrapper does not settle the answer inside it: cteStatusServicoCTResult comes with
  // retConsStatServCte and retConsStatServCTe, which differ in one letter's case, and
  // cteRecepcaoResult with retCTe or retCTeSimp.
  for (const Caso& k :
       {Caso{"cteRetRecepcaoResult", "retConsReciCTe"}, Caso{"cteInutilizacaoCTResult", "retInutCTe"},
        Caso{"cteRecepcaoLoteResult", "retEnviCte"}, Caso{"cteStatusServicoCTResult", "retConsStatServCte"},
        Caso{"cteStatusServicoCTResult", "retConsStatServCTe"}, Caso{"cteConsultaCTResult", "retConsSitCTe"},
        Caso{"cteRecepcaoResult", "retCTe"}, Caso{"cteRecepcaoSincResult", "retCTe"},
        Caso{"cteRecepcaoResult", "retCTeSimp"}, Caso{"cteRecepcaoSimpResult", "retCTeSimp"}}) {
    const std::string ret =
        "<" + k.resposta + " xmlns=\"http://www.portalfiscal.inf.br/cte\"><cStat>100</cStat></" + k.resposta + ">";
    const std::string r =
        c.DesenveloparResposta(env("<" + k.resultado + " xmlns=\"urn:x\">" + ret + "</" + k.resultado + ">"));
    EXPECT_EQ(r.rfind("<" + k.resposta, 0), 0u) << k.resultado << "/" << k.resposta << ": " << r;
    EXPECT_NE(r.find("<cStat>100</cStat>"), std::string::npos);
  }
  // The distribution answer lies one level deeper than those above, in a Result element inside a
  // Response element.
  const std::string dist =
      env("<cteDistDFeInteresseResponse><cteDistDFeInteresseResult><retDistDFeInt>"
          "<cStat>138</cStat></retDistDFeInt></cteDistDFeInteresseResult></cteDistDFeInteresseResponse>");
  EXPECT_EQ(c.DesenveloparResposta(dist).rfind("<retDistDFeInt", 0), 0u);
  const std::string outro = env("<x><y/></x>");
  // A body of no known kind comes back unchanged, envelope included, and raises no error.
  EXPECT_EQ(c.DesenveloparResposta(outro), outro);
  try {
    // The element is never closed, so parsing fails. The message is built from a fixed opening,
    // the parser's own words and, after "  XML: ", the text that was given.
    c.DesenveloparResposta("<soap:Envelope>");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Não foi possível desenvelopar o XML. Erro: ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("  XML: <soap:Envelope>"), std::string::npos);
  }
}

}  // namespace

namespace {

TEST(CTeConsultas, QueryByKeyReachesTheServiceWithAValidRequest) {
  AmbienteCTe a;
  auto c = a.Componente();
  // The parts are padded to fixed widths: 35, 2612 from the date, the 14 digits of the CNPJ, 57,
  // 001, 000000123, 1 and 12345678 make 43 digits, and the check digit makes 44.
  const std::string chave = c->CalculaChave("35", "2026-12-01", "12345678000195", "57", "1", "123", "1", "12345678");
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.substr(0, 2), "35");
  const std::string r = c->ConsultarCT(chave);
  EXPECT_EQ(r.rfind("<retConsSitCTe", 0), 0u) << r;
  // A query the service answers with a refusal returns that answer and does not throw.
  EXPECT_NE(r.find("<cStat>217</cStat>"), std::string::npos) << r;
  EXPECT_EQ(ValidarResposta(r, "retConsSitCTe_v4.00.xsd"), "");
  const auto trocas = a.sefaz->Trocas();
  ASSERT_EQ(trocas.size(), 1u);
  EXPECT_EQ(ValidarResposta(trocas[0].Pedido, "consSitCTe_v4.00.xsd"), "") << trocas[0].Pedido;
  EXPECT_NE(trocas[0].Pedido.find("<chCTe>" + chave + "</chCTe>"), std::string::npos);
  EXPECT_NE(c->UltimoLogEnvio.find(chave + "-ped-sit"), std::string::npos);
  EXPECT_NE(c->UltimoLogRetorno.find("-" + chave + "-sit.xml"), std::string::npos) << c->UltimoLogRetorno;
  // Refused before anything is sent.
  try {
    // This key is too short as well, yet the error names the accent, so that check runs before the
    // schema's.
    c->ConsultarCT("3512é");
    FAIL();
  } catch (const EvizCTeCheckParams& e) {
    EXPECT_STREQ(e.what(), "ID da Chave não pode conter acentos: 3512é");
  }
  // Dropping the first digit leaves 43, which the schema refuses.
  EXPECT_THROW(c->ConsultarCT(chave.substr(1)), EvizCTeSchemaValidationException);
  // Still the single exchange of the valid query: neither refused key reached the peer.
  EXPECT_EQ(a.sefaz->Trocas().size(), 1u);
}

}  // namespace

namespace {

// The servers' revocation list reaches the CT-e's HTTPS check (the MDF-e's goes the same way): a
// revoked tax-authority server is refused before the request, and without the list nothing changes.
TEST(CTeServicos, TheServersRevocationListRefusesARevokedServer) {
  AmbienteCTe a;
  peers::SefazCTePeerOptions o;
  o.CertFile = a.certs.revokedServerCertPem;
  o.KeyFile = a.certs.revokedServerKeyPem;
  o.ClientCAFile = a.certs.caPem;
  o.SchemaDir = kEsquemasCTe;
  a.sefaz = std::make_unique<peers::SefazCTePeer>(o);
  // The server list is written again from the new peer, so that the component is sent to the one
  // with the revoked certificate.
  a.tmp.Write("cteServidoresHom.ini", a.sefaz->ListaServidores(false));
  auto c = a.Componente();
  c->SetUF("PR");
  // Succeeds with the revoked certificate, which shows that the refusal below comes from the list
  // and not from the certificate chain.
  EXPECT_NE(c->StatusDoServico().find("<cStat>107</cStat>"), std::string::npos);
  c->ArquivoListaRevogacaoServidor = a.certs.crlPem;
  EXPECT_NE(Erro([&] { c->StatusDoServico(); }).find("O certificado do servidor foi revogado"), std::string::npos);
  // Only the first call was recorded; the refused one ended before a request arrived.
  EXPECT_EQ(a.sefaz->Trocas().size(), 1u);
}

}  // namespace
