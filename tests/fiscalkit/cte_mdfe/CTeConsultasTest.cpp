// The other queries of the CT-e component: the switched-off services on either side of their
// cut-off (an injected clock), the distribution request's shapes and the storing of the documents
// a distribution answer carries.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "peers/SefazComum.h"
#include "platform/net/CurlSession.h"
#include "tests/fiscalkit/foundation/Empacotado.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

using namespace vizCTe;

namespace {

// The table below compares this text whole with ==. If the component's wording drifts by one
// accent, the rows expecting the service off fail, while the rows expecting it on still pass.
const char* kDesativado = "Serviço de inutilização desativado pela SEFAZ devido à implantação da nota técnica 2023.001";

TEST(CTeInutilizacao, SwitchedOffFromItsCutOffInEachEnvironment) {
  AmbienteCTe a;
  auto c = a.Componente();
  // Year and justification vary; the other arguments stay fixed, so a changed message can come
  // only from these two, the environment or the clock.
  auto inutilizar = [&](const std::string& ano, const std::string& just) {
    return Erro([&] { c->InutilizarCT(ano, "12345678000195", "57", "1", "10", "12", just); });
  };
  const std::string just = "NUMERACAO PULADA POR ERRO";
  struct Caso {
    TAmbienteKind amb;
    int a, m, d;
    // The expected state on that day. The cut-off day itself counts as off: production is closed
    // on 26 June 2023 and open on the 25th, homologation closed on 24 April and open on the 23rd.
    bool desligado;
  };
  for (const Caso& k : {Caso{akProducao, 2023, 6, 26, true}, Caso{akProducao, 2023, 6, 25, false},
                        Caso{akHomologacao, 2023, 4, 24, true}, Caso{akHomologacao, 2023, 4, 23, false}}) {
    c->Ambiente = k.amb;
    // The fraction puts the clock at 18:00, so the evening of the last open day must still count
    // as open. The lambda holds k by reference and is dead once the loop ends, which is why
    // Relogio is replaced right after it.
    c->Relogio = [&] { return rtl::EncodeDate(k.a, k.m, k.d) + 0.75; };
    const std::string msg = inutilizar("23", just);
    // For a day with the service on, any other text will do: how the call ends then is not judged
    // here.
    EXPECT_EQ(msg == kDesativado, k.desligado) << msg;
  }
  // Today, in both environments.
  c->Relogio = nullptr;
  // With no clock injected the component goes by the real date, so these two checks need a machine
  // dated after both cut-offs.
  for (auto amb : {akProducao, akHomologacao}) {
    c->Ambiente = amb;
    EXPECT_EQ(inutilizar("23", just), kDesativado);
  }
  // Before the cut-off the checks run.
  c->Ambiente = akHomologacao;
  // This date lies before both cut-offs. The years tried next, 05 and 24, are the nearest ones
  // outside the range 06 to 23.
  c->Relogio = [] { return rtl::EncodeDate(2023, 1, 10); };
  EXPECT_EQ(inutilizar("05", just), "Ano deve ser entre 06 e 23");
  EXPECT_EQ(inutilizar("24", just), "Ano deve ser entre 06 e 23");
  // The justification has 14 characters, one short of the minimum, and the message repeats it.
  EXPECT_EQ(inutilizar("23", "CURTA DEMAIS 1"), "Justificativa deve conter no mínimo 15 caracteres: CURTA DEMAIS 1");
  // The identifier names a file: a series that is no number never reaches the disk.
  EXPECT_NE(Erro([&] { c->InutilizarCT("23", "12345678000195", "57", "1/../x", "10", "12", just); })
                .find("identificador da inutilização"),
            std::string::npos);
}

TEST(CTeConsultas, ReceiptQueryIsGoneFromManual4) {
  AmbienteCTe a;
  auto c = a.Componente();
  EXPECT_EQ(Erro([&] { c->ConsultarRecibo("123456789012345"); }),
            "Consulta recibo descontinuada pela SEFAZ na versão manual 4.00");
  EXPECT_EQ(Erro([&] { c->EnviarCT("1", "<enviCTe/>"); }),
            "Serviço de Autorização Assíncrono desativado pela SEFAZ na versão manual 4.00");
  // Both refusals must come before any traffic: the peer has recorded no exchange.
  EXPECT_TRUE(a.sefaz->Trocas().empty());
  // Under manual 3.00a the receipt query gets past the version check, so its own length check
  // answers: 14 digits given, 15 wanted.
  c->SetVersaoManual(vizCTeUtils::vm300a);
  EXPECT_EQ(Erro([&] { c->ConsultarRecibo("12345678901234"); }),
            "Número do Recibo deve ter exatamente 15 dígitos: 12345678901234");
  // A key that could name a path is refused before anything is sent or written.
  c->SetVersaoManual(vizCTeUtils::vm400);
  // With schema validation off, the refusal has to come from the check of the key itself.
  c->ValidarEsquemaAntesEnvio = false;
  EXPECT_NE(Erro([&] { c->ConsultarCT("../../../../../../../../../../tmp/x-0000000000"); }).find("Chave de acesso inválida"),
            std::string::npos);
  EXPECT_TRUE(a.sefaz->Trocas().empty());
}

TEST(CTeDistribuicao, RequestShapes) {
  AmbienteCTe a;
  auto c = a.Componente();
  struct Caso {
    std::string doc;
    TNSUKind tipo;
    // Fragments the request must hold and must not hold. The forbidden ones are bare names without
    // brackets, so they match an opening tag, a closing tag or any other use.
    std::vector<std::string> tem, naoTem;
  };
  // Two independent choices are crossed: the length of the document number picks CPF (11 digits)
  // or CNPJ (14), and the kind picks distNSU with ultNSU or consNSU with NSU.
  const Caso casos[] = {
      {"12345678901", nkUltimo, {"<CPF>12345678901</CPF>", "<distNSU><ultNSU>0</ultNSU></distNSU>"}, {"CNPJ", "consNSU"}},
      {"12345678000195", nkUltimo, {"<CNPJ>12345678000195</CNPJ>", "<ultNSU>0</ultNSU>"}, {"CPF", "consNSU"}},
      {"12345678901", nkEspecifico, {"<CPF>", "<consNSU><NSU>0</NSU></consNSU>"}, {"CNPJ", "distNSU"}},
      {"12345678000195", nkEspecifico, {"<CNPJ>", "<NSU>0</NSU>"}, {"CPF", "distNSU"}},
  };
  for (const Caso& k : casos) {
    // The builder is called directly and writes the NSU as it gets it, "0" staying "0". The
    // padding to 15 digits belongs to ConsultarDistribuicaoDFe, whose requests are checked further
    // down.
    const std::string p = c->MontarPedidoDistribuicaoDFe("35", k.doc, "0", k.tipo);
    EXPECT_NE(p.find("<distDFeInt"), std::string::npos) << p;
    EXPECT_NE(p.find("<cUFAutor>35</cUFAutor>"), std::string::npos) << p;
    for (const auto& t : k.tem) EXPECT_NE(p.find(t), std::string::npos) << p;
    for (const auto& t : k.naoTem) EXPECT_EQ(p.find(t), std::string::npos) << p;
  }
}

TEST(CTeDistribuicao, StoredDocumentsAreNamedOnlyByAWellFormedId) {
  AmbienteCTe a;
  auto c = a.Componente();
  vizGov::TvizGovUtils u;
  // Wraps a minimal processed CT-e the way an answer carries it, gzip inside base64, with the Id
  // left to the caller. The Id is what the stored file's name is made from.
  auto zip = [&](const std::string& id) {
    return "<docZip NSU=\"1\">" +
           u.CompressBase64Gz("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe><infCte Id=\"" + id +
                              "\"><a>1</a></infCte></CTe></cteProc>") +
           "</docZip>";
  };
  const std::string chave = "35261212345678000195570010000001231123456789";
  // Three documents: a well-formed Id, the same 44 digits behind a path instead of the CTe prefix,
  // and a prefix followed by too few digits. Finding 44 digits somewhere in the Id must not be
  // enough.
  const std::string resposta = "<retDistDFeInt><cStat>138</cStat><loteDistDFeInt>" + zip("CTe" + chave) +
                               zip("../../x" + chave) + zip("CTe123") + "</loteDistDFeInt></retDistDFeInt>";
  const std::string pasta = a.tmp.Path() + "dfe";  // no final separator
  c->TratarXMLRetornoDFe(resposta, pasta);
  EXPECT_TRUE(vizPaths::FileExists(pasta + "/CTe" + chave + "-DFe.xml"));
  // Refused documents do not fail the answer or vanish: both are kept in this list, while the good
  // one is still written.
  EXPECT_EQ(c->DocumentosSemId.size(), 2u);
  // Counts the folder's entries, so a refused document stored there under some other name would
  // show up.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1);
  // Nothing found: nothing written.
  c->TratarXMLRetornoDFe("<retDistDFeInt><cStat>137</cStat></retDistDFeInt>", a.tmp.Path() + "dfe2");
  // Not even the folder is created when the answer carries no documents.
  EXPECT_FALSE(std::filesystem::exists(a.tmp.Path() + "dfe2"));
  // rfind with position 0 tests for a prefix; the detail after the colon is left open.
  EXPECT_EQ(Erro([&] { c->DescompactarXMLZip("isto nao e base64"); }).rfind("Ocorreu um erro ao descompactar o XML: ", 0),
            0u);
}

// A processed CT-e as the distribution carries it.
std::string CteProcDFe(const std::string& chave) {
  // The key goes into the Id and so decides the stored file's name. The cUF element is there for a
  // later check that the content survived.
  return "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe" + chave +
         "\" versao=\"4.00\"><ide><cUF>35</cUF></ide></infCte></CTe></cteProc>";
}

TEST(CTeDistribuicao, AsksThePeerInSoap11UnsignedAndStoresWhatItAnswers) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string chaves[] = {"35261212345678000195570010000001231123456789",
                                "35261212345678000195570010000001241123456785"};
  // The peer numbers documents in the order they are published, so the first key gets NSU 1 and
  // the second NSU 2. The counts in the table rest on that.
  for (const auto& k : chaves) a.sefaz->PublicarDocumentoDFe(CteProcDFe(k));
  struct Caso {
    std::string doc, nsu;
    TNSUKind tipo;
    std::vector<std::string> tem, naoTem;
    // How many files the answer must leave. With nkUltimo the NSU given is excluded: after 0 come
    // documents 1 and 2, after 1 comes document 2. With nkEspecifico exactly the named one comes,
    // hence 1.
    std::size_t arquivos;
  };
  const Caso casos[] = {
      {"12345678901", "0", nkUltimo, {"<CPF>12345678901</CPF>", "<distNSU><ultNSU>000000000000000</ultNSU>"},
       {"CNPJ", "consNSU"}, 2},
      {"12345678000195", "1", nkUltimo, {"<CNPJ>12345678000195</CNPJ>", "<ultNSU>000000000000001</ultNSU>"},
       {"CPF", "consNSU"}, 1},
      {"12345678901", "2", nkEspecifico, {"<CPF>", "<consNSU><NSU>000000000000002</NSU></consNSU>"},
       {"CNPJ", "distNSU"}, 1},
      {"12345678000195", "000000000000001", nkEspecifico, {"<CNPJ>", "<NSU>000000000000001</NSU>"}, {"CPF", "distNSU"},
       1},
  };
  int n = 0;
  for (const Caso& k : casos) {
    const std::string resposta = c->ConsultarDistribuicaoDFe("35", k.doc, k.nsu, k.tipo);
    EXPECT_NE(resposta.find("<cStat>138</cStat>"), std::string::npos) << resposta;
    // Checks the request as the peer received it, after ConsultarDistribuicaoDFe has padded the
    // NSU: "1" arrives as 000000000000001, and a value already 15 digits long is unchanged.
    const std::string pedido = a.sefaz->Trocas().back().Pedido;
    EXPECT_EQ(pedido.find("Signature"), std::string::npos);
    for (const auto& t : k.tem) EXPECT_NE(pedido.find(t), std::string::npos) << pedido;
    for (const auto& t : k.naoTem) EXPECT_EQ(pedido.find(t), std::string::npos) << pedido;
    const peers::RecordedRequest r = a.sefaz->UltimoPedido();
    // SOAP 1.1 shows in the headers: the content type is text/xml and the action travels in its
    // own quoted SOAPAction header, where SOAP 1.2 would use application/soap+xml.
    EXPECT_EQ(r.Header("Content-Type").rfind("text/xml", 0), 0u);
    EXPECT_EQ(r.Header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/cte/wsdl/CTeDistribuicaoDFe/cteDistDFeInteresse\"");
    // Each case stores into a folder of its own, dfe0 to dfe3. Sharing one would mix in the files
    // of earlier cases and spoil the count.
    const std::string pasta = a.tmp.Path() + "dfe" + std::to_string(n++);
    c->TratarXMLRetornoDFe(resposta, pasta);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), static_cast<long>(k.arquivos));
  }
  // The stored document is the one published.
  const std::string salvo = a.tmp.Read("dfe0/CTe" + chaves[1] + "-DFe.xml");
  EXPECT_NE(salvo.find("CTe" + chaves[1]), std::string::npos) << salvo;
  EXPECT_NE(salvo.find("<cUF>35</cUF>"), std::string::npos) << salvo;
  // Nothing after the last NSU.
  EXPECT_NE(c->ConsultarDistribuicaoDFe("35", "12345678901", "2", nkUltimo).find("<cStat>137</cStat>"),
            std::string::npos);
  // The next post of the component speaks SOAP 1.2 again (the peer refuses the other content type).
  EXPECT_NE(c->StatusDoServico().find("<cStat>107</cStat>"), std::string::npos);
}

// A docZip unpacks within the distribution's answer limit: one a little past it is refused in the
// words of an answer over its limit, the document before it written; one just under it is written
// whole.
TEST(CTeDistribuicao, DocumentsUnpackWithinTheDistributionLimit) {
  AmbienteCTe a;
  auto c = a.Componente();
  // The limit is taken from the transport's constant, but the message expected below spells out 32
  // MiB, so changing the constant means changing that text as well.
  constexpr std::int64_t kLimite = net::kDownloadMaxResponseBytes;
  const std::string chave = "35261212345678000195570010000001231123456789",
                    outra = "35261212345678000195570010000001241123456785";
  a.sefaz->PublicarDocumentoDFe(CteProcDFe(chave));
  a.sefaz->PublicarDocZipDFe(ZerosEmpacotados(kLimite + 1));
  const std::string pasta = a.tmp.Path() + "dfe";
  // This call stands outside Erro on purpose: the packed answer is small enough to be received,
  // and the limit is met only when TratarXMLRetornoDFe unpacks the second document.
  const std::string resposta = c->ConsultarDistribuicaoDFe("35", "12345678000195", "0", nkUltimo);
  EXPECT_EQ(Erro([&] { c->TratarXMLRetornoDFe(resposta, pasta); }),
            "Ocorreu um erro ao descompactar o XML: A resposta (docZip descompactado) excede o limite de 32 MiB.");
  // Documents are stored one by one in the answer's order, and a failure on a later one does not
  // undo those already written.
  EXPECT_TRUE(vizPaths::FileExists(pasta + "/CTe" + chave + "-DFe.xml"));
  const std::string inicio =
                        "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe" +
                        outra + "\" versao=\"4.00\">",
                    fim = "</infCte></CTe></cteProc>";
  // The third document published gets NSU 3. It is asked for with nkEspecifico so that the
  // oversized one at NSU 2 does not come along and fail the call again.
  a.sefaz->PublicarDocZipDFe(DocumentoEmpacotado(inicio, fim, kLimite - 64));
  c->TratarXMLRetornoDFe(c->ConsultarDistribuicaoDFe("35", "12345678000195", "3", nkEspecifico), pasta);
  const std::string salvo = a.tmp.Read("dfe/CTe" + outra + "-DFe.xml");
  // The size must match to the byte, so neither a cut nor an addition goes unnoticed: with 32 MiB
  // that is 33,554,432 - 64 = 33,554,368 bytes.
  EXPECT_EQ(salvo.size(), static_cast<std::size_t>(kLimite - 64));
  EXPECT_EQ(salvo.rfind(inicio, 0), 0u);
}

TEST(CTeDistribuicao, BadValuesAndFaultyAnswersAreClearErrors) {
  AmbienteCTe a;
  auto c = a.Componente();
  // Thirteen digits fall between the two accepted lengths, 11 and 14.
  EXPECT_EQ(Erro([&] { c->ConsultarDistribuicaoDFe("35", "1234567800019", "0", nkUltimo); }),
            "Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos: 1234567800019");
  EXPECT_EQ(Erro([&] { c->ConsultarDistribuicaoDFe("35", "12345678000195", "1234567890123456", nkUltimo); }),
            "NSU deve conter até 15 dígitos: 1234567890123456");
  // Short enough, but the sign is not a digit: the length alone does not make an NSU valid.
  EXPECT_EQ(Erro([&] { c->ConsultarDistribuicaoDFe("35", "12345678000195", "-1", nkEspecifico); }),
            "NSU deve conter até 15 dígitos: -1");
  EXPECT_EQ(Erro([&] { c->ConsultarDistribuicaoDFe("3", "12345678000195", "0", nkUltimo); }),
            "Código da UF do autor deve conter 2 dígitos: 3");
  // All four bad values were refused before anything was posted.
  EXPECT_TRUE(a.sefaz->Trocas().empty());
  using peers::SefazFalha;
  for (auto [falha, contem] : {std::pair{SefazFalha::Erro5xx, "503"},
                               std::pair{SefazFalha::XmlMalformado, "Não foi possível desenvelopar o XML"}}) {
    // Queues one failure, which the next request uses up, so each round of the loop starts clean.
    a.sefaz->FalharProximos({{falha}});
    try {
      c->ConsultarDistribuicaoDFe("35", "12345678000195", "0", nkUltimo);
      ADD_FAILURE() << static_cast<int>(falha);
    } catch (const EvizCTeException& e) {
      // The handler names EvizCTeException, so the type is tested along with the text: an error of
      // another type would escape and fail the test.
      EXPECT_NE(std::string(e.what()).find(contem), std::string::npos) << e.what();
    }
  }
  // After a failed post too, the next one speaks SOAP 1.2.
  EXPECT_NE(c->StatusDoServico().find("<cStat>107</cStat>"), std::string::npos);
}

TEST(CTeDistribuicao, PeerRefusesRequestsOfAnotherShape) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->StatusDoServico();  // loads the certificate
  const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/cte\"";
  // A correct NSU group, reused so that each case departs from the accepted shape in one point.
  const std::string nsu = "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>";
  // In order, the departures are: another version, another namespace, a CNPJ of 11 digits, an
  // ultNSU without padding, an ultNSU inside consNSU, and a signature.
  const std::string casos[] = {
      "<distDFeInt " + ns + " versao=\"1.01\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CPF>12345678901</CPF>" + nsu +
          "</distDFeInt>",
      "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor>"
      "<CPF>12345678901</CPF>" + nsu + "</distDFeInt>",
      "<distDFeInt " + ns + " versao=\"1.00\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>12345678901</CNPJ>" + nsu +
          "</distDFeInt>",
      "<distDFeInt " + ns + " versao=\"1.00\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CPF>12345678901</CPF>"
      "<distNSU><ultNSU>0</ultNSU></distNSU></distDFeInt>",
      "<distDFeInt " + ns + " versao=\"1.00\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CPF>12345678901</CPF>"
      "<consNSU><ultNSU>000000000000000</ultNSU></consNSU></distDFeInt>",
      "<distDFeInt " + ns + " versao=\"1.00\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CPF>12345678901</CPF>" + nsu +
          "<Signature/></distDFeInt>",
  };
  // This is a reference to the component's own transport. Posting through it bypasses the
  // component's request builder and checks, which would never let these shapes out.
  vizGov::TvizGovX& gov = c->GetGov();
  gov.Http.ContentType = "text/xml; charset=\"utf-8\"";
  const std::string acao = "http://www.portalfiscal.inf.br/cte/wsdl/CTeDistribuicaoDFe/cteDistDFeInteresse";
  for (const std::string& pedido : casos) {
    const std::string envelope =
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><cteDistDFeInteresse "
        "xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeDistribuicaoDFe\"><cteDadosMsg>" + pedido +
        "</cteDadosMsg></cteDistDFeInteresse></soap:Body></soap:Envelope>";
    const std::string r = gov.PostSOAP(a.sefaz->Url("/ws/CTeDistribuicaoDFe"), envelope, acao, "", "");
    // The refusal is an ordinary answer with status 215 in its body, so PostSOAP returns it
    // instead of raising an error.
    EXPECT_NE(r.find("<cStat>215</cStat>"), std::string::npos) << pedido << "\n" << r;
  }
  // A SOAP 1.2 post is refused by the SOAP 1.1 service.
  gov.Http.ContentType = "";
  // Unlike the 215 answers, this refusal is at HTTP level and reaches the caller as an error
  // naming the code 415.
  EXPECT_NE(Erro([&] { gov.PostSOAP(a.sefaz->Url("/ws/CTeDistribuicaoDFe"), "<a/>", acao, "", ""); }).find("415"),
            std::string::npos);
}

}  // namespace

namespace {

// Lists older than 4 hours are fetched again; a download that is not a usable list leaves the
// old files (and never brings back an old copy lying beside them).
TEST(CTeServidores, RefreshTakesOnlyUsableListsAndKeepsTheOldOnesOtherwise) {
  namespace fs = std::filesystem;
  AmbienteCTe a;
  peers::HttpPeerOptions o;
  o.Tls = true;
  o.CertFile = a.certs.serverCertPem;
  o.KeyFile = a.certs.serverKeyPem;
  peers::HttpPeer site(o);
  const std::string prod = a.sefaz->ListaServidores(true), hom = a.sefaz->ListaServidores(false);
  std::string zipProd = peers::Zip("cteServidoresProd.ini", prod);
  // One service name is spoilt, at its first occurrence, so the archive opens normally and the
  // list inside is what makes it unusable.
  std::string zipHom = peers::Zip("cteServidoresHom.ini", rtl::StringReplace(hom, "CTeRecepcaoSincV4", "X", rtl::rfNone));
  // Both handlers capture the archives by reference: assigning zipHom later in the test changes
  // what the site serves without registering it again.
  site.On("GET", "/ini-servidores/cte/cteServidoresProd.zip",
          [&](const peers::RecordedRequest&) { return peers::PeerReply{200, zipProd, "application/zip", {}, 0}; });
  site.On("GET", "/ini-servidores/cte/cteServidoresHom.zip",
          [&](const peers::RecordedRequest&) { return peers::PeerReply{200, zipHom, "application/zip", {}, 0}; });
  // Contents that no real list could have, so each later read tells at once whether a file was
  // replaced.
  a.tmp.Write("cteServidoresProd.ini", "antigo prod");
  a.tmp.Write("cteServidoresHom.ini", "antigo hom");
  a.tmp.Write("bkp_cteServidoresProd.ini", "copia velha");
  auto c = a.Componente();
  c->UrlServidores = site.Url("/");
  auto envelhecer = [&](const char* arquivo, int horas) {
    // Sets the file's modification time back by the given hours, since the age of a list is judged
    // by that time.
    fs::last_write_time(a.tmp.Path() + arquivo, fs::file_time_type::clock::now() - std::chrono::hours(horas));
  };
  envelhecer("cteServidoresProd.ini", 5);
  c->UpdateIniServidores();
  EXPECT_TRUE(site.Requests().empty()) << "refresh switched off";
  c->AtualizarArquivoServidores = true;
  envelhecer("cteServidoresProd.ini", 3);
  c->UpdateIniServidores();
  EXPECT_TRUE(site.Requests().empty()) << "both younger than 4 hours";
  // One old list is enough to fetch both: production is 3 hours old here, yet two requests follow.
  envelhecer("cteServidoresHom.ini", 5);
  c->UpdateIniServidores();  // the homologation list misses a service
  EXPECT_EQ(site.Requests().size(), 2u);
  // The pair is replaced together or not at all. The production download was good, but it is
  // dropped because the homologation one was not.
  EXPECT_EQ(a.tmp.Read("cteServidoresProd.ini"), "antigo prod");
  EXPECT_EQ(a.tmp.Read("cteServidoresHom.ini"), "antigo hom");
  // An unusable list is not raised to the caller; the reason, with the missing service's name,
  // goes to the exception log.
  EXPECT_NE(a.tmp.Read("LogErro/cte_exception.log").find("a lista não define CTeRecepcaoSincV4"), std::string::npos);
  zipHom = peers::Zip("cteServidoresHom.ini", hom);
  // The failed attempt left the homologation file's age at 5 hours, so this call tries again
  // without any further ageing.
  c->UpdateIniServidores();
  EXPECT_EQ(a.tmp.Read("cteServidoresProd.ini"), prod);
  EXPECT_EQ(a.tmp.Read("cteServidoresHom.ini"), hom);
  EXPECT_EQ(a.tmp.Read("bkp_cteServidoresProd.ini"), "copia velha");
  // The refreshed list serves the next operation.
  EXPECT_NE(c->StatusDoServico().find("<cStat>107</cStat>"), std::string::npos);
  // Two requests from the refused refresh and two from the good one. The status query added none,
  // as the lists had just been written.
  EXPECT_EQ(site.Requests().size(), 4u);
}

}  // namespace
