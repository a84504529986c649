/*
 * Runs the recipient-file builders over a temporary folder and checks which files appear, which
 * vanish and which errors come out. Pasta lays down a send log with two signed notes, a receipt
 * answer with their protocols, and an index file named after the receipt that points to the send
 * log. Configurar aims a builder at those folders, and GerarXmlDestinatario then goes from the
 * number given to the index file, the logs and one output file per key. The tests change one of
 * these inputs at a time. They take an empty Read as proof that a file is absent.
 */
#include "fiscalkit/foundation/vizXmlDestinatario.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "../TempDir.h"
#include "Fixtures.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/xml/Document.h"

using namespace vizXmlDestinatario;
using namespace fixtures;

namespace {

struct Pasta {
  TempDir dir;
  std::string k1 = Chave(1), k2 = Chave(2), recibo = "351000000000001";
  // Key 1 has status 100 and matching digests, key 2 has status 302. The argument replaces only
  // the digest in key 2's protocol, so any value other than DIG2 makes it disagree with the send
  // log while key 1 stays good.
  Pasta(const std::string& dig2prot = "DIG2") {
    dir.Write("logs/env-lote1.xml", EnviNFe({NFeAssinada(k1, "DIG1"), NFeAssinada(k2, "DIG2")}));
    dir.Write("logs/ret-rec1.xml", RetConsReci({ProtNFe(k1, "100", "DIG1"), ProtNFe(k2, "302", dig2prot)}));
    dir.Write("dest/" + recibo, "env-lot=env-lote1.xml\r\n");
  }
  // The folder values end in a slash, while the log is given by name only. A test that needs a key
  // query instead of a receipt overrides LogConsRec after this call.
  void Configurar(TvizXmlDestinatarioBase& b) const {
    b.DiretorioLog = dir.Path() + "logs/";
    b.DiretorioXmlDestinatario = dir.Path() + "dest/";
    b.LogConsRec = "ret-rec1.xml";
    b.Template = TemplateNFeProc();
  }
};

TEST(vizXmlDestinatario, ReceiptBuildsAuthorisedAndDeniedFilesAndRemovesIndex) {
  Pasta p;
  TvizNFeXmlDestinatario b;
  p.Configurar(b);
  std::vector<std::string> avisados;
  b.OnXmlDestinatario = [&](const std::string& f) { avisados.push_back(f); };
  // A receipt run returns an empty string because its result goes to disk: status 100 gives the
  // -nfe.xml file and status 302 the -den.xml file.
  EXPECT_EQ(b.GerarXmlDestinatario(p.recibo), "");

  std::string nfe = p.dir.Read("dest/" + p.k1 + "-nfe.xml");
  std::string den = p.dir.Read("dest/" + p.k2 + "-den.xml");
  // These must be fatal checks: on an empty text the size() - 2 below would wrap around and substr
  // would throw.
  ASSERT_FALSE(nfe.empty());
  ASSERT_FALSE(den.empty());
  EXPECT_EQ(nfe.rfind("<?xml", 0), 0u) << "no byte-order mark";
  EXPECT_EQ(nfe.substr(nfe.size() - 2), "\r\n");
  auto doc = xml::Document::Parse(nfe);
  EXPECT_EQ(doc.Root().Name(), "nfeProc");
  EXPECT_EQ(doc.Root().Find("infNFe").Attribute("Id"), "NFe" + p.k1);
  EXPECT_EQ(doc.Root().Find("chNFe").Text(), p.k1);
  EXPECT_EQ(xml::Document::Parse(den).Root().Find("cStat").Text(), "302");
  EXPECT_EQ(p.dir.Read("dest/" + p.recibo), "") << "index file removed";
  // The callback runs once per file written, denied notes included.
  EXPECT_EQ(avisados.size(), 2u);
}

// A key of the receipt missing from the send log ends the run: the keys before it have their files
// (and their index files go), the receipt's index file stays for the next query.
TEST(vizXmlDestinatario, KeyMissingFromTheSendLogStopsAfterTheFilesBeforeIt) {
  Pasta p;
  const std::string k3 = Chave(3);
  // Key 2 is in the send log with the right digest and comes last, so its missing file shows that
  // the run stopped at key 3 rather than skipping it.
  p.dir.Write("logs/ret-rec1.xml", RetConsReci({ProtNFe(p.k1, "100", "DIG1"), ProtNFe(k3, "100", "DIG3"),
                                                ProtNFe(p.k2, "100", "DIG2")}));
  // Each key gets its own index file, which shows how far the run came: key 1's is removed with
  // its file written, key 3's remains.
  for (const std::string& k : {p.k1, k3, p.k2}) p.dir.Write("dest/" + k, "env-lot=env-lote1.xml\r\n");
  TvizNFeXmlDestinatario b;
  p.Configurar(b);
  std::vector<std::string> avisados;
  b.OnXmlDestinatario = [&](const std::string& f) { avisados.push_back(f); };
  EXPECT_THROW(b.GerarXmlDestinatario(p.recibo), vizNFe::EvizNFeXmlDestinatario);
  EXPECT_FALSE(p.dir.Read("dest/" + p.k1 + "-nfe.xml").empty());
  EXPECT_EQ(p.dir.Read("dest/" + p.k1), "");
  EXPECT_EQ(avisados, std::vector<std::string>{p.dir.Path() + "dest/" + p.k1 + "-nfe.xml"});
  EXPECT_EQ(p.dir.Read("dest/" + p.k2 + "-nfe.xml"), "");
  EXPECT_NE(p.dir.Read("dest/" + k3), "");
  EXPECT_NE(p.dir.Read("dest/" + p.recibo), "");
}

// A digest mismatch outranks the status: key 2 would get a -den.xml file for its 302, but gets an
// Erro- file with both digests instead. It raises nothing, and key 1 is still built.
TEST(vizXmlDestinatario, DigestMismatchGivesErrorFileEvenForAcceptedStatus) {
  Pasta p("OUTRO");
  TvizNFeXmlDestinatario b;
  p.Configurar(b);
  b.GerarXmlDestinatario(p.recibo);
  EXPECT_EQ(p.dir.Read("dest/" + p.k2 + "-den.xml"), "");
  EXPECT_EQ(p.dir.Read("dest/Erro-" + p.k2),
            "O digVal encontrado no Xml de Envio DIG2 difere do digVal de processamento OUTRO\r\n");
  EXPECT_FALSE(p.dir.Read("dest/" + p.k1 + "-nfe.xml").empty());
}

// Only the authorised file changes its suffix, to -nfce.xml; a denied note keeps -den.xml in both
// builders.
TEST(vizXmlDestinatario, NFCeUsesItsOwnSuffix) {
  Pasta p;
  TvizNFCeXmlDestinatario b("");
  p.Configurar(b);
  b.GerarXmlDestinatario(p.recibo);
  EXPECT_FALSE(p.dir.Read("dest/" + p.k1 + "-nfce.xml").empty());
  EXPECT_FALSE(p.dir.Read("dest/" + p.k2 + "-den.xml").empty());
}

TEST(vizXmlDestinatario, NumbersThatAreNeitherReceiptNorKey) {
  Pasta p;
  TvizNFeXmlDestinatario b;
  p.Configurar(b);
  // The last two are 15 characters long, like a receipt, but not all digits, so a check on length
  // alone would let them through to become part of a file path.
  for (std::string n : {"12345678901234567890", "35100000000000/", "../../../etc/pa"}) {
    try {
      b.GerarXmlDestinatario(n);
      ADD_FAILURE() << n;
    } catch (const vizNFe::EvizNFeXmlDestinatario& e) {
      EXPECT_EQ(e.Message(), "O Número informado: " + n + " não se refere nem a um Recibo e nem a uma Chave de NFe");
    }
  }
  // A receipt without index file writes nothing and raises nothing.
  EXPECT_EQ(b.GerarXmlDestinatario("351000000000999"), "");
}

TEST(vizXmlDestinatario, KeyQueryRebuildsProtocolWithMessagesAndNoFileSwitch) {
  Pasta p;
  std::string cons = "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><cStat>100</cStat>" +
                     ProtNFe(p.k1, "100", "DIG1");
  // The 10 is the length of "</xMotivo>", so the two message fields land between it and
  // "</infProt>". This needs the fixture to write xMotivo as the last field of infProt.
  cons.insert(cons.find("</xMotivo></infProt>") + 10, "<cMsg>7</cMsg><xMsg>Aviso &amp; nota</xMsg>");
  cons += "</retConsSitNFe>";
  p.dir.Write("logs/cons.xml", cons);
  p.dir.Write("dest/" + p.k1, "env-lot=env-lote1.xml\r\n");
  TvizNFeXmlDestinatario b;
  p.Configurar(b);
  b.LogConsRec = "";
  b.LogConsChave = "cons.xml";
  // With this switch off the document comes back as the return value and the folder is left as it
  // was, index file included.
  b.SalvarLogsEmDisco = false;
  b.SetChaveNFe(p.k1);
  b.LogEnvio = "env-lote1.xml";
  std::string r = b.GerarXmlDestinatario();
  EXPECT_NE(r.find("<infProt Id=\"ID135260000000001\">"), std::string::npos) << r;
  // The ampersand must still be escaped in the rebuilt protocol; copying the decoded text would
  // give a document that is not well formed.
  EXPECT_NE(r.find("</xMotivo><cMsg>7</cMsg><xMsg>Aviso &amp; nota</xMsg></infProt>"), std::string::npos) << r;
  EXPECT_EQ(p.dir.Read("dest/" + p.k1 + "-nfe.xml"), "");
  EXPECT_NE(p.dir.Read("dest/" + p.k1), "") << "index kept when nothing is written";

  b.SalvarLogsEmDisco = true;
  b.SalvarComo = "";
  // Same logs, now with the switch on and the key passed as the number: the text goes to the file,
  // the return value is empty and the index file goes.
  EXPECT_EQ(b.GerarXmlDestinatario(p.k1), "");
  EXPECT_FALSE(p.dir.Read("dest/" + p.k1 + "-nfe.xml").empty());
  EXPECT_EQ(p.dir.Read("dest/" + p.k1), "");
}

// Keys name the files written: one that is not 44 digits, set by the caller or read from an
// answer, is an error naming it and nothing is written.
TEST(vizXmlDestinatario, KeysThatAreNotDigitsNameNoFile) {
  // The second value has exactly 44 characters and the third is all digits but only 43 long, so
  // length and digits must both be checked. The last shows that the NFe prefix is not stripped for
  // the caller.
  const std::string bad[] = {"../fora", "../../" + Chave(1).substr(6), Chave(1).substr(1), "NFe" + Chave(1)};
  for (const auto& chave : bad) {
    SCOPED_TRACE(chave);
    Pasta p;
    TvizNFeXmlDestinatario b;
    p.Configurar(b);
    b.LogEnvio = "env-lote1.xml";
    b.SetChaveNFe(chave);
    try {
      b.GerarXmlDestinatario();
      ADD_FAILURE() << "accepted";
    } catch (const vizNFe::EvizNFeXmlDestinatario& e) {
      EXPECT_NE(e.Message().find("\"" + chave + "\""), std::string::npos) << e.Message();
    }
  }
  Pasta p;
  // Here the bad key comes from the receipt answer. Joined to the dest folder it would name
  // fora-nfe.xml one level up, which is where the check below looks.
  p.dir.Write("logs/ret-rec1.xml", RetConsReci({ProtNFe("../fora", "100", "DIG1")}));
  TvizNFeXmlDestinatario b;
  p.Configurar(b);
  EXPECT_THROW(b.GerarXmlDestinatario(p.recibo), vizNFe::EvizNFeXmlDestinatario);
  EXPECT_EQ(p.dir.Read("fora-nfe.xml"), "");
  EXPECT_EQ(p.dir.Read("dest/" + p.k1 + "-nfe.xml"), "");
}

TEST(vizXmlDestinatario, KeyQueryProtocolOfAnotherKeyIsNotTaken) {
  Pasta p;
  // Key 2's protocol is good and its note is in the send log, so the only thing wrong is that key
  // 1 was asked for.
  p.dir.Write("logs/cons.xml", "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
                                   ProtNFe(p.k2, "100", "DIG2") + "</retConsSitNFe>");
  TvizNFeXmlDestinatario b;
  p.Configurar(b);
  b.LogConsRec = "";
  b.LogConsChave = "cons.xml";
  b.LogEnvio = "env-lote1.xml";
  b.SetChaveNFe(p.k1);
  EXPECT_THROW(b.GerarXmlDestinatario(), vizNFe::EvizNFeXmlDestinatario);
}

}  // namespace

// The send log is read once for all the keys of a receipt; a log that is missing, empty or not XML
// still fails at the first key with its own message, and a key missing from it names the log file.
TEST(vizXmlDestinatario, ReceiptWithABadSendLogFailsNamingTheLog) {
  struct Caso {
    const char* nome;
    const char* conteudo;  // nullptr: no file
    const char* mensagem;
  };
  const Caso casos[] = {
      {"ausente", nullptr, "não existe"},
      {"vazio", "  \r\n", "Arquivo de Log Vazio"},
      {"sem XML", "lixo", "Arquivo Log não contém Chave de NFe ou é inválido."},
      {"sem a nota", "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>", "não encontrada no Log"},
  };
  for (const Caso& c : casos) {
    Pasta p;
    // Pasta has already written a good send log, so a case either overwrites it or deletes it.
    if (c.conteudo) p.dir.Write("logs/env-lote1.xml", c.conteudo);
    else std::remove((p.dir.Path() + "logs/env-lote1.xml").c_str());
    TvizNFeXmlDestinatario b;
    p.Configurar(b);
    try {
      b.GerarXmlDestinatario(p.recibo);
      ADD_FAILURE() << c.nome << ": no error";
    } catch (const std::exception& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find(c.mensagem), std::string::npos) << c.nome << ": " << m;
      if (c.conteudo == nullptr || std::string(c.mensagem) == "não encontrada no Log") {
        EXPECT_NE(m.find(p.dir.Path() + "logs/env-lote1.xml"), std::string::npos) << c.nome << ": " << m;
      }
      // The message may name the log file but must not carry the log's content.
      EXPECT_EQ(m.find("<enviNFe"), std::string::npos) << c.nome << ": " << m;
    }
    EXPECT_EQ(p.dir.Read("dest/" + p.k1 + "-nfe.xml"), "") << c.nome;
    EXPECT_NE(p.dir.Read("dest/" + p.recibo), "") << c.nome << ": the index file stays";
  }
}
