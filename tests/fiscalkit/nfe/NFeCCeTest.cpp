/*
 * Exercises the correction letter, the recipient's manifestation and the splitting of distribution
 * answers against a local peer that plays the tax authority. Tests that send go through the
 * component to the peer and then check three places: the status in the answer, the file left under
 * XmlDestinatario, and what the peer recorded. An event can be registered only for an invoice the
 * peer has authorised, so those tests call Autorizar first. Tables of cases cover the input
 * checks, with accepted and refused rows in one loop. Order matters inside the tests, as many
 * steps rely on events or files left by earlier ones.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace fs = std::filesystem;
using namespace vizNFe;
using namespace vizNFeUtils;

namespace {

// Namespace and local name of the signed element, joined by a colon, as handed to the xmlsec
// check.
const std::string kIdEvento = "http://www.portalfiscal.inf.br/nfe:infEvento";
// At 30 characters this is above the 15 minimum, so tests using it never fail because of the text.
const std::string kTexto = "Quantidade do item 1 corrigida";

// Members are built in declaration order: the environment first, then the peer and the component
// taken from it. Destruction runs in reverse, so the component goes before the environment.
// GoogleTest builds a new fixture for each test, so no event or file carries over between tests.
struct NFeCCe : ::testing::Test {
  nfeteste::Ambiente amb;
  peers::SefazPeer& sefaz = amb.IniciarSefaz();
  std::unique_ptr<TvizNFe> c = amb.NovoComponente();

  // Keys of aQtde invoices authorised by the peer.
  std::vector<std::string> Autorizar(int aQtde) { return nfeteste::Autorizar(*c, aQtde); }
  // Pasta() is joined without a separator, so it has to end with one.
  std::string Arquivo(const std::string& aChave) { return amb.Pasta() + "XmlDestinatario/" + aChave + "-cce.xml"; }
  static std::string CStat(const std::string& aResposta) { return ValorDoRetEvento("cStat", aResposta); }
};

TEST_F(NFeCCe, BuildChecksAndCorrectionText) {
  const std::string chave = "35240512345678000195550010000000011123456780";
  // One call to MontarXmlCCe and its outcome. erro is compared as the whole message, so a change
  // of wording breaks the row.
  struct Caso {
    std::string texto, orgao;
    int seq;
    std::string chave, erro, trecho;  // erro empty: builds, and xCorrecao holds trecho
  };
  // Limits come in pairs: 15 characters pass and 14 fail, sequence 20 passes and 21 fails. Fifteen
  // spaces pass, so length is counted without trimming. Dropping the first digit leaves a 43-digit
  // key; adding "X" brings it back to 44, so the row gets past the length check to the digits
  // check. The last row has both a short text and an empty key, and expects the key's message: the
  // key is checked first.
  const Caso casos[] = {
      {"123456789012345", "35", 1, chave, "", "<xCorrecao>123456789012345</xCorrecao>"},
      {"12345678901234", "35", 1, chave, "O Texto de Correção deve ter no mínimo 15 Caracteres", ""},
      {std::string(15, ' '), "35", 1, chave, "", "<xCorrecao>"},
      {"", "35", 1, chave, "Favor preencher o Texto de Correção", ""},
      {"Peso bruto \xE2\x80\x93 liquido", "35", 1, chave, "", "Peso bruto &#8208; liquido"},
      {"Linha um\r\nLinha dois", "35", 1, chave, "", "<xCorrecao>Linha um Linha dois</xCorrecao>"},
      {"Marca A & B <caixa>", "35", 1, chave, "", "Marca A &amp; B &lt;caixa&gt;"},
      {"Acentuação mantida aqui", "35", 20, chave, "", "Acentuação mantida aqui"},
      {kTexto, "", 1, chave, "Favor Preencher Órgão.", ""},
      {kTexto, "3", 1, chave, "Código do Órgão deve conter exatamente 2 dígitos", ""},
      {kTexto, "99", 1, chave, "Código do Órgão incorreto.", ""},
      {kTexto, "91", 1, chave, "", "<cOrgao>91</cOrgao>"},
      {kTexto, "35", 0, chave, "Sequência mínima de 1 e máxima de 20.", ""},
      {kTexto, "35", 21, chave, "Sequência mínima de 1 e máxima de 20.", ""},
      {kTexto, "35", 1, chave.substr(1), "Chave da NF-e deve conter exatamente 44 dígitos.", ""},
      {kTexto, "35", 1, chave.substr(1) + "X", "Chave da NF-e deve conter apenas números.", ""},
      {"curto", "35", 1, "", "Chave da NF-e está vazia.", ""},
  };
  // Both directions are covered: a row that should fail but builds is caught by comparing its erro
  // with the empty string, and a row that should build but throws is caught in the handler. An
  // exception of another type leaves the loop and fails the test.
  for (const auto& k : casos) {
    try {
      const std::string xml = c->MontarXmlCCe(k.chave, k.texto, "2024-05-10T12:00:00", k.orgao, k.seq, "");
      EXPECT_EQ(k.erro, "") << k.texto;
      EXPECT_NE(xml.find(k.trecho), std::string::npos) << xml;
      // The sequence takes two digits in the Id: 1 gives "01" and 20 stays "20". With "ID110110"
      // and a 44-digit key, the Id has 8 + 44 + 2 = 54 characters.
      const std::string seq = k.seq < 10 ? "0" + std::to_string(k.seq) : std::to_string(k.seq);
      EXPECT_NE(xml.find("Id=\"ID110110" + k.chave + seq + "\""), std::string::npos) << xml;
      // The date is passed without an offset, so the -03:00 must come from the component.
      EXPECT_NE(xml.find("<dhEvento>2024-05-10T12:00:00-03:00</dhEvento>"), std::string::npos);
    } catch (const EvizEventoCheckParams& e) {
      EXPECT_EQ(e.what(), k.erro) << k.texto;
    }
  }
  // An 11-digit issuer writes a CPF element; the Id is the letter's even after a cancellation
  // set the component's event type.
  EXPECT_EQ(ValorDoRetEvento("cStat",
                             c->CancelarNFeEvento("", chave, "135000000000001", "justificativa de teste", "", 1, "")),
            "217");
  // The same CNPJ property takes either document; its 11 digits are what select the CPF element.
  // The 217 above is expected because this test authorises no invoice.
  c->CNPJ = "12345678909";
  const std::string cpf = c->MontarXmlCCe(chave, kTexto, "", "35", 1, "");
  EXPECT_NE(cpf.find("<CPF>12345678909</CPF>"), std::string::npos) << cpf;
  EXPECT_NE(cpf.find("Id=\"ID110110"), std::string::npos) << cpf;
}

TEST_F(NFeCCe, IdOfACorrectionLetter) {
  // A key of 44 threes would need 6 as its check digit, so these rows also show that building the
  // Id does not verify that digit.
  const std::string chave(44, '3');
  struct Caso {
    std::string chave;
    int seq;
    std::string esperado;  // empty: fails with erro
    std::string erro;
  };
  // Sequence 1 is padded to "01" while 12 is used as it is. A key of 43 digits and an empty one
  // get the same message.
  const Caso casos[] = {
      {chave, 1, "ID110110" + chave + "01", ""},
      {chave, 12, "ID110110" + chave + "12", ""},
      {chave.substr(1), 1, "", "Chave inválida para Gerar ID da CCe."},
      {"", 1, "", "Chave inválida para Gerar ID da CCe."},
      {chave, 0, "", "Sequência Evento inválida para Gerar ID da CCe."},
  };
  for (const auto& k : casos) {
    try {
      // If a row that should fail returns an Id instead, the Id is compared with an empty esperado
      // and the row fails here.
      EXPECT_EQ(c->GerarIdCCe(k.chave, k.seq), k.esperado);
    } catch (const EvizNFeGerarIdCCeException& e) {
      EXPECT_EQ(e.what(), k.erro);
      // Without this, a row expecting an Id would be judged by its message alone when it throws.
      EXPECT_TRUE(k.esperado.empty());
    }
  }
}

TEST_F(NFeCCe, LetterRegisteredOnceWithItsRecipientFile) {
  // Each key serves one scenario: the first repeated and successive sequences, the second a lost
  // answer, the third a recipient file that cannot be written.
  const auto chaves = Autorizar(3);
  ASSERT_EQ(chaves.size(), 3u);
  // Only the listed characters lose their accents, so "Correção" is sent as "Correcao".
  c->CaracteresRemoverAcentos = "çã";
  const std::string r1 = c->EnviarCCe(chaves[0], "Correção do peso & da descrição", "", "35", "7", 1, "");
  ASSERT_EQ(CStat(r1), "135") << r1;
  const std::string proc = amb.tmp.Read("XmlDestinatario/" + chaves[0] + "-cce.xml");
  // The validators return an empty string on success and otherwise a text that the failed
  // expectation prints.
  EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procCCeNFe_v1.00.xsd", amb.Pasta()), "") << proc;
  EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, kIdEvento, amb.Pasta()), "");
  // The authority's answer is kept as it signed it (its infEvento with its Id): the SOAP envelope's
  // namespaces carried onto it broke its signature.
  EXPECT_EQ(nfeteste::VerificarRetEventoComXmlsec(proc, amb.Pasta()), "") << proc;
  EXPECT_NE(proc.find("Correcao do peso &amp; da descricao"), std::string::npos) << proc;
  // Each request and answer against its schema.
  for (const auto& t : sefaz.Trocas()) {
    // Authorising the invoices also left exchanges in the list, and those follow other schemas.
    if (t.Servico != "NFeRecepcaoEvento4") continue;
    EXPECT_EQ(t.EsquemaPedido, "envCCe_v1.00.xsd");
    EXPECT_EQ(nfeteste::ValidarComXmllint(t.Pedido, t.EsquemaPedido, amb.Pasta()), "") << t.Pedido;
    EXPECT_EQ(nfeteste::ValidarComXmllint(t.Resposta, t.EsquemaResposta, amb.Pasta()), "") << t.Resposta;
  }
  // The same sequence again: 573 and no file; the next sequence is registered.
  fs::remove(Arquivo(chaves[0]));
  // The fifth argument differs from the first send, yet the answer is still 573: the repeat is
  // recognised by the event itself, here the same key and sequence.
  EXPECT_EQ(CStat(c->EnviarCCe(chaves[0], kTexto, "", "35", "8", 1, "")), "573");
  EXPECT_FALSE(fs::exists(Arquivo(chaves[0])));
  EXPECT_EQ(CStat(c->EnviarCCe(chaves[0], kTexto, "", "35", "9", 2, "")), "135");
  EXPECT_TRUE(fs::exists(Arquivo(chaves[0])));
  // A lost answer: the event was registered; sending the same letter again answers 573, never a
  // second registration.
  sefaz.FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  // Just one fault is queued, so it hits this send and the repeat below gets a normal answer.
  try {
    c->EnviarCCe(chaves[1], kTexto, "", "35", "10", 1, "");
    ADD_FAILURE() << "a lost answer must fail";
  } catch (const EvizNFeException& e) {
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // cause after it free.
    EXPECT_EQ(std::string(e.what()).rfind("Erro ao enviar CCe: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(CStat(c->EnviarCCe(chaves[1], kTexto, "", "35", "11", 1, "")), "573");
  // The count is per key and event type, whatever the sequence. The second key has 1 despite two
  // sends; the first has 2, for sequences 1 and 2, as its refused repeat adds nothing.
  EXPECT_EQ(sefaz.EventosRegistrados()[chaves[1] + ":110110"], 1);
  EXPECT_EQ(sefaz.EventosRegistrados()[chaves[0] + ":110110"], 2);
  // An unknown key: refused, no file.
  const std::string desconhecida = "35240512345678000195550010000009991123456780";
  EXPECT_EQ(CStat(c->EnviarCCe(desconhecida, kTexto, "", "35", "12", 1, "")), "217");
  EXPECT_FALSE(fs::exists(Arquivo(desconhecida)));
  // An accepted letter whose copy cannot be written returns its answer; the copy is reported apart.
  fs::create_directories(Arquivo(chaves[2]));
  // A directory now stands at the exact path of the copy, so the file cannot be created there.
  EXPECT_EQ(CStat(c->EnviarCCe(chaves[2], kTexto, "", "35", "13", 1, "")), "135");
  EXPECT_NE(c->ObterEventos().ErroArquivoDestinatario().find(chaves[2] + "-cce.xml"), std::string::npos);
  EXPECT_EQ(sefaz.EventosRegistrados()[chaves[2] + ":110110"], 1);
}

TEST_F(NFeCCe, RecipientFileOnRequest) {
  const auto chaves = Autorizar(1);
  // Building, signing and sending are separate steps here, which keeps the signed text at hand for
  // a second send.
  const std::string evento = c->AssinarCCe(c->MontarXmlCCe(chaves[0], kTexto, "", "35", 1, ""));
  EXPECT_EQ(nfeteste::VerificarComXmlsec(evento, kIdEvento, amb.Pasta()), "");
  // This overload takes an event already signed. Its first argument also names the log files read
  // below: "5" gives 5-env-lot.xml and 5-rec.xml.
  const std::string resposta = c->EnviarCCe("5", evento);
  ASSERT_EQ(CStat(resposta), "135") << resposta;
  const std::string id = "ID110110" + chaves[0] + "01";
  // The answer and request texts, or their log files, give the same document.
  const std::string destino = amb.Pasta() + "copia-cce.xml";
  const std::string proc = c->GerarXMLCCeDestinatario(id, "5-env-lot.xml", "5-rec.xml", destino);
  EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procCCeNFe_v1.00.xsd", amb.Pasta()), "");
  EXPECT_TRUE(fs::exists(destino));
  // A refused answer gives no document.
  const std::string recusa = c->EnviarCCe("6", evento);
  ASSERT_EQ(CStat(recusa), "573");
  // The accepted letter left its copy here; unless it is removed, the last check would find that
  // old file.
  fs::remove(destino);
  try {
    // The request is given as a log name and the answer as text, so the two forms can be mixed.
    c->GerarXMLCCeDestinatario(id, "6-env-lot.xml", recusa, destino);
    ADD_FAILURE();
  } catch (const EvizEventoXmlDestinatario& e) {
    EXPECT_STREQ(e.what(), "Não foi possível gerar o XML Destinatário: A CCe não está autorizada.");
  }
  EXPECT_FALSE(fs::exists(destino));
}

}  // namespace

namespace {

// The recipient's manifestation goes to the national environment (órgão 91) and keeps its file.
TEST_F(NFeCCe, RecipientManifestation) {
  const auto chaves = Autorizar(1);
  const std::string& chave = chaves[0];
  const std::string just = "Mercadoria nao chegou & foi devolvida";
  // sufixo is empty for rows that leave no file, and cStat is empty for rows that must throw
  // before any answer.
  struct Caso {
    int tipo;
    std::string doc, just;
    int seq;
    std::string cStat, sufixo, erro;  // erro: the failure's message
  };
  // Row order counts: the fifth row repeats type 1 with sequence 1 and gets 573 only because the
  // first row registered it. Later refusals stop at the component's checks: a five-character
  // justification, type 5, a 13-digit document, and 14 digits with wrong check digits.
  const Caso casos[] = {
      {1, "12345678000195", "", 1, "135", "-co-mde.xml", ""},
      {2, "12345678909", "", 1, "135", "-ci-mde.xml", ""},
      {3, "12345678000195", "", 12, "135", "-do-mde.xml", ""},
      {4, "12345678000195", just, 1, "135", "-or-mde.xml", ""},
      {1, "12345678000195", "", 1, "573", "", ""},
      {4, "12345678000195", "curta", 2, "", "", "Justificativa deve possuir no mínimo 15 caracteres."},
      {5, "12345678000195", "", 1, "", "", "Tipo do evento inválido.Apenas 1,2,3 e 4 são aceitos"},
      {1, "1234567800019", "", 2, "", "", "Campo CNPJ/CPF é inválido."},
      {1, "12345678000100", "", 2, "", "", "CNPJ é inválido."},
  };
  for (const auto& k : casos) {
    // Clearing all four names makes sure that a file read below was written by this row. Removing
    // a path that does not exist is not an error.
    for (const char* s : {"-co-mde.xml", "-ci-mde.xml", "-do-mde.xml", "-or-mde.xml"})
      fs::remove(amb.Pasta() + "XmlDestinatario/" + chave + s);
    try {
      const std::string r = c->EnviarManifestacaoDestinatario(k.tipo, chave, k.doc, k.just, "", k.seq, "", "35");
      EXPECT_EQ(CStat(r), k.cStat) << r;
      if (k.sufixo.empty()) continue;
      const std::string proc = amb.tmp.Read("XmlDestinatario/" + chave + k.sufixo);
      EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procConfRecebtoNFe_v1.00.xsd", amb.Pasta()), "") << k.tipo << proc;
      EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, kIdEvento, amb.Pasta()), "");
      // The call passes "35", yet the file must carry 91.
      EXPECT_NE(proc.find("<cOrgao>91</cOrgao>"), std::string::npos);
      if (k.tipo == 4) {
        EXPECT_NE(proc.find("devolvida"), std::string::npos);
      }
      EXPECT_EQ(c->ObterEventos().ErroArquivoDestinatario(), "");
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(k.erro), std::string::npos) << e.what();
      // An empty erro is found in any message, so the search above would accept an unexpected
      // exception; this line rejects it.
      EXPECT_FALSE(k.erro.empty()) << e.what();
    }
  }
  for (const auto& t : sefaz.Trocas())
    if (t.Servico == "NFeRecepcaoEvento4") {
      EXPECT_EQ(t.EsquemaPedido, "envConfRecebto_v1.00.xsd");
      EXPECT_EQ(nfeteste::ValidarComXmllint(t.Pedido, t.EsquemaPedido, amb.Pasta()), "") << t.Pedido;
      EXPECT_EQ(nfeteste::ValidarComXmllint(t.Resposta, t.EsquemaResposta, amb.Pasta()), "") << t.Resposta;
    }
  // The national routing does not outlive the call: the next event goes to the issuer's state.
  EXPECT_EQ(GetValueTag("cOrgao", c->MontarXmlCCe(chave, kTexto, "", "35", 1, "")), "35");
  // The manifestations must leave the events object on the issuer's own state, São Paulo, whose
  // code is 35.
  EXPECT_EQ(c->ObterEventos().UF(), "SP");
}

}  // namespace

namespace {

// A distribution answer with cStat 138 and the documents given, each as Base64 of gzip.
std::string RetornoDFe(vizGov::TvizGovUtils& u, const std::vector<std::string>& aDocs,
                       const std::string& aCStat = "138") {
  std::string zips;
  // Fourteen zeros and the index make a 15-digit NSU for up to nine documents. The schema is "x"
  // for each, so the kind of document can be told only from its content.
  for (std::size_t i = 0; i < aDocs.size(); ++i)
    zips += "<docZip NSU=\"00000000000000" + std::to_string(i + 1) + "\" schema=\"x\">" + u.CompressBase64Gz(aDocs[i]) +
            "</docZip>";
  return "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb><cStat>" +
         aCStat + "</cStat><xMotivo>x</xMotivo><loteDistDFeInt>" + zips + "</loteDistDFeInt></retDistDFeInt>";
}

TEST_F(NFeCCe, DistributionDocumentsBecomeFiles) {
  vizGov::TvizGovUtils u;
  const std::string k1 = "35240512345678000195550010000000011123456780",
                    k2 = "35240512345678000195550010000000021123456781";
  const std::string k3 = "35240512345678000195550010000000031123456782";
  const std::string resNFe = "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + k1 +
                             "</chNFe><xNome>Frigorífico São João</xNome></resNFe>";
  const std::string resEvento = "<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + k2 +
                                "</chNFe><tpEvento>110110</tpEvento></resEvento>";
  const std::string nfe =
      "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><chNFe>" + k3 + "</chNFe></nfeProc>";
  // Given without a trailing separator and not created beforehand, so the component has to do
  // both.
  const std::string dir = amb.Pasta() + "dfe";
  // 137: nothing is written.
  c->TratarXMLRetornoDFe(RetornoDFe(u, {resNFe}, "137"), dir);
  EXPECT_FALSE(fs::exists(dir));
  c->TratarXMLRetornoDFe(RetornoDFe(u, {resNFe, resEvento, nfe}), dir);
  // Each kind gets its own name: a summary goes to the Resumo subfolder, an event of type 110110
  // ends in -cce.xml, a full invoice in -nfe.xml. Contents are compared byte for byte.
  EXPECT_EQ(amb.tmp.Read("dfe/Resumo/" + k1 + ".xml"), resNFe) << "UTF-8 kept";
  EXPECT_EQ(amb.tmp.Read("dfe/" + k2 + "-cce.xml"), resEvento);
  EXPECT_EQ(amb.tmp.Read("dfe/" + k3 + "-nfe.xml"), nfe);
  // Without a folder: the recipient folder's "DFe".
  c->TratarXMLRetornoDFe(RetornoDFe(u, {nfe}), "");
  EXPECT_TRUE(fs::exists(amb.Pasta() + "XmlDestinatario/DFe/" + k3 + "-nfe.xml"));
  // A key that is not 44 digits names no file; the good document is still written.
  const std::string ruim = "<resNFe versao=\"1.01\"><chNFe>../../evil</chNFe></resNFe>";
  // Clears the files of the earlier call, so the invoice found below must come from the next one.
  fs::remove_all(dir);
  try {
    // The bad document comes first, so the good one is written only if the work goes on past the
    // failure and the exception is raised afterwards.
    c->TratarXMLRetornoDFe(RetornoDFe(u, {ruim, nfe}), dir);
    ADD_FAILURE();
  } catch (const EvizNFeDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("../../evil"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(dir + "/" + k3 + "-nfe.xml"));
  // Under dfe/Resumo, "../../evil.xml" would resolve to this path, so this is where a file named
  // from the raw key would land.
  EXPECT_FALSE(fs::exists(amb.Pasta() + "evil.xml"));
  // A folder that cannot be created is an error, not a folder elsewhere.
  amb.tmp.Write("arquivo", "x");
  // "arquivo" is a regular file, so no folder can be created beneath it.
  EXPECT_THROW(c->TratarXMLRetornoDFe(RetornoDFe(u, {nfe}), amb.Pasta() + "arquivo/sub"), EvizNFeDFeException);
  // Text that is not Base64 gzip.
  try {
    c->DescompactarXMLZip("isto nao e gzip");
    ADD_FAILURE();
  } catch (const EvizNFeDescompactarXMLException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao descompactar o XML: ", 0), 0u) << e.what();
  }
}

}  // namespace
