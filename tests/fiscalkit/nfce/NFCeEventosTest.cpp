// The NFC-e component's events and voiding against the tax authority's loopback peer: the
// cancellation and the cancellation by substitution with their event file, EPEC built, signed
// and sent, the voiding of a range with its file and both ids, the GTIN query; each message and
// file checked with xmllint and xmlsec1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NFCeAmbiente.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizEsquemas.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "platform/crypto/Digest.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "tests/support/Command.h"

using namespace vizNFCe;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

using nfce_fixture::Mensagem;

// Ends in a slash because Xmllint appends a bare schema file name to it.
const std::string kEsquemas = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4/";
// 26 characters, over the minimum of 15 that the cancellation demands, so a case about another
// field isn't stopped by the justification.
const std::string kJust = "Cliente desistiu da compra";

// "" when the command accepts the text (written to a file of aPasta), else its output.
std::string Validar(const std::string& aComando, const std::string& aXml, const std::string& aPasta) {
  // One fixed name for each check: a call overwrites the text of the one before, and after a
  // failure the folder still holds the last text checked.
  const std::string arq = aPasta + "validar.xml";
  { std::ofstream(arq, std::ios::binary) << aXml; }
  // The stream above lives in its own block so that it is flushed and closed before the command
  // opens the file. Standard error is joined to the output because the tools write their
  // diagnostics there, and that text becomes the message of the failed expectation.
  const auto r = test_support::RunCommand(aComando + " '" + arq + "' 2>&1");
  return r.rc == 0 ? "" : r.out;
}
std::string Xmllint(const std::string& aEsquema, const std::string& aXml, const std::string& aPasta) {
  // The EPEC schemas as published define a basic type again: xmllint reads their working copy.
  const std::string xsd = vizEsquemas::EsquemaCarregavel(kEsquemas + aEsquema, aPasta + "esquemas/");
  // With --noout the document isn't echoed, which leaves the validator's messages as the returned
  // text.
  return Validar("xmllint --noout --schema '" + xsd + "'", aXml, aPasta);
}
// Checks the enveloped signature of aElemento (infEvento, infNFe or infInut here). The signature
// refers to that element by its Id, and without a DTD xmlsec1 doesn't know that the attribute is
// an identifier: --id-attr declares it for this element name and namespace, or the reference can't
// be resolved. The signer's certificate must chain to the test authority in caPem.
std::string Xmlsec(const nfceteste::Ambiente& a, const std::string& aElemento, const std::string& aXml) {
  return Validar("xmlsec1 --verify --trusted-pem '" + a.certs.caPem +
                     "' --id-attr:Id http://www.portalfiscal.inf.br/nfe:" + aElemento,
                 aXml, a.tmp.Path());
}

// The cStat of the first event answer ("" when none).
std::string CstatEvento(const std::string& aResposta) {
  // The answer carries a cStat for the batch before the one of each event. Cutting the text at the
  // first retEvento makes the search read the event's own status.
  const auto p = aResposta.find("<retEvento");
  return p == std::string::npos ? "" : GetValueTag("cStat", aResposta.substr(p));
}

// The last request the peer read for a service.
std::string UltimoPedido(const peers::SefazPeer& s, const std::string& aServico) {
  std::string r;
  // No break on a match: a later exchange of the same service replaces the earlier one, and "" is
  // left when the service was never called.
  for (const auto& t : s.Trocas())
    if (t.Servico == aServico) r = t.Pedido;
  return r;
}

// What a later cancellation needs of an authorised coupon: its access key and the protocol that
// authorised it.
struct Autorizada {
  std::string chave, prot;
};

// Signs coupon aNumero, sends it synchronously and returns its key and protocol. It needs the peer
// running, so Sefaz(a) comes first. The checks are EXPECT and not ASSERT because a fatal assertion
// can't be used in a function that returns a value.
Autorizada Autorizar(nfceteste::Ambiente& a, int aNumero) {
  const std::string nota = a.Assinada(aNumero);
  const std::string r = a.c.EnviarNFSincrono("1", nota, false);
  const auto p = r.find("<infProt");
  EXPECT_NE(p, std::string::npos) << r;
  // Read from infProt onwards, so that the status of the batch isn't taken for the status of the
  // note.
  EXPECT_EQ(GetValueTag("cStat", r.substr(p)), "100") << r;
  return {ExtrairChaveNFe(nota), GetValueTag("nProt", r)};
}

// Starts the peer that the sending tests talk to, and hands it back so that they can queue
// failures and read what was registered. Tests that stop at parameter checks leave it out.
peers::SefazPeer& Sefaz(nfceteste::Ambiente& a) { return a.IniciarSefazComCSC(); }

TEST(NFCeEventos, CancellationWritesItsEventFileOnceAndARepeatIsRefused) {
  nfceteste::Ambiente a;
  auto& sefaz = Sefaz(a);
  const Autorizada n = Autorizar(a, 3001);
  std::vector<std::string> avisados;
  a.c.OnXmlCanDestinatario = [&](const std::string& f) { avisados.push_back(f); };
  // Date, offset and batch number are left empty for the component to fill: the request is checked
  // below for offset -03:00 and batch 1. The 1 before the offset is the event's sequence number,
  // which ends the Id as "01".
  const std::string r = a.c.CancelarNF(n.chave, n.prot, kJust, "", 1, "", "");
  EXPECT_EQ(CstatEvento(r), "135") << r;
  EXPECT_TRUE(sefaz.Cancelada(n.chave));
  const std::string pedido = UltimoPedido(sefaz, "NFeRecepcaoEvento4");
  EXPECT_EQ(Xmllint("envEventoCancNFe_v1.00.xsd", pedido, a.tmp.Path()), "");
  EXPECT_NE(pedido.find("<idLote>1</idLote>"), std::string::npos);
  // The Id is "ID", the event type 110111, the 44-digit key and the sequence in two digits: 2 + 6
  // + 44 + 2 = 54 characters.
  EXPECT_NE(pedido.find("Id=\"ID110111" + n.chave + "01\""), std::string::npos);
  EXPECT_NE(pedido.find("-03:00</dhEvento>"), std::string::npos);  // the default offset
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + n.chave + "-caneve.xml";
  ASSERT_TRUE(fs::exists(arquivo));
  // The callback gets the full path of the file, once per file written. The list is compared
  // whole, so a second notice would fail here too.
  EXPECT_EQ(avisados, std::vector<std::string>{arquivo});
  const std::string proc = rtl::LoadFileBytes(arquivo);
  EXPECT_EQ(Xmllint("procEventoNFe_v1.00.xsd", proc, a.tmp.Path()), "");
  // The signed event now sits inside another document. Verifying it there shows that wrapping it
  // with the answer didn't disturb the signed content.
  EXPECT_EQ(Xmlsec(a, "infEvento", proc), "");
  EXPECT_TRUE(a.c.ErroArquivoDestinatario().empty());
  // Asked again: the authority refuses the duplicate, the answer comes back and nothing is rewritten.
  const std::string repetido = a.c.CancelarNF(n.chave, n.prot, kJust, "", 1, "", "");
  EXPECT_EQ(CstatEvento(repetido), "573");
  EXPECT_EQ(avisados.size(), 1u);
  // The peer counts registrations under "key:event type". Two requests were made and the count
  // stays at 1.
  EXPECT_EQ(sefaz.EventosRegistrados()[n.chave + ":110111"], 1);
}

// The event file of a cancellation whose answer was lost is rebuilt, once, from the key query
// when the retry is refused as a duplicate.
TEST(NFCeEventos, ALostCancellationAnswerIsAnErrorAndNeverRegistersTwice) {
  nfceteste::Ambiente a;
  auto& sefaz = Sefaz(a);
  const Autorizada n = Autorizar(a, 3101);
  std::vector<std::string> avisados;
  a.c.OnXmlCanDestinatario = [&](const std::string& f) { avisados.push_back(f); };
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + n.chave + "-caneve.xml";
  // In both passes the caller gets an exception and no file, since no readable answer came back.
  // One of the two requests did get registered nevertheless: the third attempt is answered 573
  // with the count at 1.
  for (auto falha : {peers::SefazFalha::QuedaAposGravar, peers::SefazFalha::XmlMalformado}) {
    // One failure is queued per pass, and the cancellation on the next line uses it up.
    sefaz.FalharProximos({{falha}});
    EXPECT_FALSE(Mensagem([&] { a.c.CancelarNF(n.chave, n.prot, kJust, "", 1, "", ""); }).empty());
    EXPECT_FALSE(fs::exists(arquivo));
  }
  EXPECT_EQ(CstatEvento(a.c.CancelarNF(n.chave, n.prot, kJust, "", 1, "", "")), "573");
  EXPECT_EQ(sefaz.EventosRegistrados()[n.chave + ":110111"], 1);
  // A refused retry still leaves the file in place, unlike the repeat in the test above, where the
  // file was already there and the refusal wrote nothing.
  ASSERT_TRUE(fs::exists(arquivo)) << a.c.ErroArquivoDestinatario();
  EXPECT_EQ(avisados, std::vector<std::string>{arquivo});
  const std::string proc = rtl::LoadFileBytes(arquivo);
  EXPECT_EQ(Xmllint("procEventoNFe_v1.00.xsd", proc, a.tmp.Path()), "");
  // The rebuilt file has to meet the same schema and signature checks as one written from a direct
  // answer, so the event in it must be the signed one.
  EXPECT_EQ(Xmlsec(a, "infEvento", proc), "") << proc;
  // The key may carry events of other types; this makes sure that the cancellation was the one
  // picked.
  EXPECT_NE(proc.find("<tpEvento>110111</tpEvento>"), std::string::npos);
  EXPECT_EQ(CstatEvento(a.c.CancelarNF(n.chave, n.prot, kJust, "", 1, "", "")), "573");
  EXPECT_EQ(avisados.size(), 1u) << "an existing file is not rebuilt";
  // 5xx: nothing was done, the next request registers it.
  const Autorizada m = Autorizar(a, 3102);
  // A second coupon is used because the first is already cancelled. Here the retry gets 135 and
  // not 573, which tells this failure apart from the two above, where the event had been recorded.
  sefaz.FalharProximos({{peers::SefazFalha::Erro5xx}});
  EXPECT_FALSE(Mensagem([&] { a.c.CancelarNF(m.chave, m.prot, kJust, "", 1, "", ""); }).empty());
  EXPECT_EQ(CstatEvento(a.c.CancelarNF(m.chave, m.prot, kJust, "", 1, "", "")), "135");
}

TEST(NFCeEventos, CancellationBySubstitutionNamesTheNewCoupon) {
  nfceteste::Ambiente a;
  auto& sefaz = Sefaz(a);
  // Both coupons must be authorised first: the old one is cancelled, and the new one is named in
  // the event as the coupon that replaces it.
  const Autorizada velha = Autorizar(a, 3201), nova = Autorizar(a, 3202);
  // A date-time with its own offset keeps it; caller texts are escaped into the signed event.
  const std::string r = a.c.CancelarNFSubstituicao(velha.chave, velha.prot, "Substituida <por> outra & nova",
                                                   "2026-12-18T11:00:00-02:00", 1, "", "35", "korda 1.0", nova.chave,
                                                   taEmpresaEmitente, "7");
  EXPECT_EQ(CstatEvento(r), "135") << r;
  const std::string pedido = UltimoPedido(sefaz, "NFeRecepcaoEvento4");
  // The justification holds "<", ">" and "&". The request passes the schema because these were
  // escaped when the event was built, ahead of the signature that is verified further down.
  EXPECT_EQ(Xmllint("envEventoCancSubst_v1.00.xsd", pedido, a.tmp.Path()), "");
  // -02:00 differs from the default -03:00, so a date rewritten with the default offset would be
  // noticed.
  EXPECT_NE(pedido.find("<dhEvento>2026-12-18T11:00:00-02:00</dhEvento>"), std::string::npos);
  EXPECT_NE(pedido.find("<chNFeRef>" + nova.chave + "</chNFeRef>"), std::string::npos);
  EXPECT_NE(pedido.find("<idLote>7</idLote>"), std::string::npos);
  // Named after the cancelled coupon, with the same suffix as a plain cancellation, though the
  // content follows another schema.
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + velha.chave + "-caneve.xml";
  ASSERT_TRUE(fs::exists(arquivo));
  const std::string proc = rtl::LoadFileBytes(arquivo);
  EXPECT_EQ(Xmllint("procEventoCancSubst_v1.00.xsd", proc, a.tmp.Path()), "");
  EXPECT_EQ(Xmlsec(a, "infEvento", proc), "");
  EXPECT_TRUE(sefaz.Cancelada(velha.chave));
  // The replacing coupon is merely referenced and must stay valid.
  EXPECT_FALSE(sefaz.Cancelada(nova.chave));
}

TEST(NFCeEventos, CancellationParametersAreCheckedInOrderBeforeAnythingIsSent) {
  nfceteste::Ambiente a;  // no service address for events: a request that passes fails on it
  // The protocol has the required 15 digits. Dropping the first gives the row with 14, adding a
  // "1" the row with 16. The two keys use different digits so that the cancelled and the
  // referenced one can't be confused.
  const std::string chave(44, '3'), prot = "135260000000001", ref(44, '4');
  // Each row spoils one parameter and leaves the rest valid, so the message names the check that
  // stopped it. The last row spoils nothing: a justification of exactly 15 characters goes through
  // the checks and fails on the missing address, whose message names the service.
  struct Caso {
    const char* nome;
    std::string chave, prot, just, dh, fuso, ref, msg;
  } casos[] = {
      {"protocolo vazio", chave, "", kJust, "", "", ref, "Código do Protocolo não pode ser vazio."},
      {"fuso", chave, prot, kJust, "", "03:00", ref, "Fuso Horario do evento inválido"},
      {"data", chave, prot, kJust, "ontem a tarde", "", ref, "Data/Hora do evento inválida"},
      {"chave vazia", "  ", prot, kJust, "", "", ref, "Chave da NF-e está vazia"},
      {"chave curta", chave.substr(1), prot, kJust, "", "", ref, "exatamente 44 dígitos"},
      {"referenciada vazia", chave, prot, kJust, "", "", " ", "Chave da NF-e referenciada está vazia"},
      {"referenciada curta", chave, prot, kJust, "", "", ref.substr(1), "referenciada deve conter exatamente 44"},
      {"justificativa 14", chave, prot, std::string(14, 'x'), "", "", ref, "no mínimo 15 dígitos"},
      {"protocolo 14", chave, prot.substr(1), kJust, "", "", ref, "Número do protocolo deve ter 15 dígitos"},
      {"protocolo 16", chave, prot + "1", kJust, "", "", ref, "Número do protocolo deve ter 15 dígitos"},
      {"chave com letra", chave.substr(1) + "A", prot, kJust, "", "", ref, "Chave da NF-e deve conter apenas números"},
      {"justificativa 15 passa", chave, prot, std::string(15, 'x'), "", "", ref, "nfeRecepcaoEvento4"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    const std::string m = Mensagem([&] { a.c.CancelarNFSubstituicao(k.chave, k.prot, k.just, k.dh, 1, k.fuso, "35",
                                                                     "1", k.ref, taEmpresaEmitente, ""); });
    EXPECT_NE(m.find(k.msg), std::string::npos) << m;
    // The plain cancellation shares these checks but takes no referenced key. The two rows that
    // spoil that key are skipped here, as nothing would be wrong with them.
    if (k.ref == ref) {
      const std::string c = Mensagem([&] { a.c.CancelarNF(k.chave, k.prot, k.just, k.dh, 1, k.fuso, ""); });
      EXPECT_NE(c.find(k.msg), std::string::npos) << c;
    }
  }
  // Before manual 6.0 the substitution is built, checked and logged, then refused.
  fs::create_directory_symlink(a.tmp.Path() + "Esquemas/vm60", a.tmp.Path() + "Esquemas/vm50b");
  // The link created above gives this manual version a schema folder with the files of vm60. The
  // event can then pass its schema check and reach the refusal by version.
  a.c.SetVersaoManual(vm50b);
  EXPECT_EQ(Mensagem([&] {
              a.c.CancelarNFSubstituicao(chave, prot, kJust, "", 1, "", "35", "1", ref, taEmpresaEmitente, "");
            }),
            "Cancelamento por substituição disponível somente para NFCe a partir versão 4.00");
  // Searched by a fragment of the name, since the rest of it isn't fixed here. Finding the entry
  // proves that the refusal came after the event was built and logged.
  bool logado = false;
  for (const auto& e : fs::directory_iterator(a.c.DiretorioLog()))
    logado = logado || e.path().filename().string().find("caneve-sub-env") != std::string::npos;
  EXPECT_TRUE(logado);
}

// A bare infNFe with the recipient group given.
std::string InfNFe(const std::string& aChave, const std::string& aEmit, const std::string& aDest) {
  // aDest is inserted as it is, so "" gives a note without a recipient group. aEmit is a parameter
  // so that a malformed issuer number can be tried; the remaining values are fixed.
  return "<infNFe Id=\"NFe" + aChave + "\" versao=\"4.00\"><ide><cUF>35</cUF><dhEmi>2026-12-18T10:00:00-03:00</dhEmi>"
         "<tpNF>1</tpNF></ide><emit><CNPJ>" + aEmit + "</CNPJ><enderEmit><UF>SP</UF></enderEmit>"
         "<IE>111111111119</IE></emit>" + aDest + "<total><ICMSTot><vICMS>5.40</vICMS><vNF>60.00</vNF></ICMSTot>"
         "</total></infNFe>";
}

// Two notes go into one batch, the first with a complete recipient. If the builder kept any
// recipient value from one note to the next, the second event would show the CNPJ, state or IE of
// the first.
TEST(NFCeEventos, EpecEventsTakeEachNoteOwnRecipient) {
  nfceteste::Ambiente a;
  const std::string k1(44, '1'), k2(44, '2');
  const std::string cnpjIe = "<dest><CNPJ>99888777000166</CNPJ><enderDest><UF>MG</UF></enderDest><IE>0620001</IE>"
                             "</dest>";
  // Same recipient as the one above except for the word ISENTO, which isn't a registration number:
  // the expected group closes right after the CNPJ, so an IE left over from either note would
  // break the match.
  const std::string isento = "<dest><CNPJ>99888777000166</CNPJ><enderDest><UF>MG</UF></enderDest><IE>ISENTO</IE>"
                             "</dest>";
  const std::string exterior = "<dest><idEstrangeiro>X1</idEstrangeiro><enderDest><UF>EX</UF></enderDest></dest>";
  // destSegundo is the group expected in the second event; "" means that the event must have no
  // group.
  struct Caso {
    const char* nome;
    std::string primeiro, segundo, destSegundo;
  } casos[] = {
      {"sem destinatário depois de um com IE", cnpjIe, "", ""},
      {"exterior depois de um com IE", cnpjIe, exterior, "<dest><UF>EX</UF><idEstrangeiro></idEstrangeiro></dest>"},
      {"isento", cnpjIe, isento, "<dest><UF>MG</UF><CNPJ>99888777000166</CNPJ></dest>"},
      {"consumidor sem endereço", cnpjIe, "<dest><CPF>12345678909</CPF></dest>", ""},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    // The notes are passed as one concatenated text, and each becomes an event of its own.
    const std::string lote = a.c.MontarEPEC(
        "", InfNFe(k1, "11222333000181", k.primeiro) + InfNFe(k2, "11222333000181", k.segundo),
        "2026-12-18T10:05:00-03:00");
    // An empty batch number stays empty at this step; signing fills it in, as the next test shows.
    EXPECT_NE(lote.find("<idLote></idLote>"), std::string::npos);
    // The Id of the second event marks where the batch is split. What comes before belongs to the
    // first event, what follows to the second.
    const auto segundo = lote.find("Id=\"ID110140" + k2 + "01\"");
    ASSERT_NE(segundo, std::string::npos) << lote;
    EXPECT_LT(lote.find("Id=\"ID110140" + k1 + "01\""), segundo);
    // The event puts the state first, then the CNPJ and the IE, while the note has the state
    // between the other two. A plain copy of the note's group wouldn't match.
    EXPECT_NE(lote.substr(0, segundo).find("<dest><UF>MG</UF><CNPJ>99888777000166</CNPJ><IE>0620001</IE></dest>"),
              std::string::npos);
    const std::string evento2 = lote.substr(segundo);
    // Covers the missing recipient and also the consumer known by CPF alone: without an address
    // there is no state to declare, and the group is left out.
    if (k.destSegundo.empty())
      EXPECT_EQ(evento2.find("<dest>"), std::string::npos) << evento2;
    else
      EXPECT_NE(evento2.find(k.destSegundo), std::string::npos) << evento2;
  }
  // The issuer number has 13 digits, one short of a CNPJ and more than a CPF.
  EXPECT_EQ(Mensagem([&] { a.c.MontarEPEC("1", InfNFe(k1, "1122233300018", ""), "2026-12-18T10:05:00-03:00"); }),
            "Não foi possível montar o EPEC da nota porque o xml de entrada é inválido. Erro: CNPJ/CPF do emitente é "
            "inválido");
  EXPECT_EQ(Mensagem([&] { a.c.MontarEPEC("1", "<NFe/>", "2026-12-18T10:05:00-03:00"); }),
            "Um problema foi encontrado durante a geração do XML de evento EPEC: \"Xml inválido para montar o evento "
            "EPEC.\"");
  // A single blank counts as empty.
  EXPECT_EQ(Mensagem([&] { a.c.MontarEPEC("1", InfNFe(k1, "11222333000181", ""), " "); }),
            "Data/Hora do evento não pode ser vazio.");
}

TEST(NFCeEventos, EpecIsSignedSentAndWrittenOnce) {
  nfceteste::Ambiente a;
  auto& sefaz = Sefaz(a);
  const std::string n1 = a.Assinada(3301), n2 = a.Assinada(3302);
  const std::string lote = a.c.MontarEPEC("", n1 + n2, "2026-12-18T10:05:00-03:00");
  // Unsigned: refused before anything is logged.
  EXPECT_EQ(Mensagem([&] { a.c.EnviarEPEC(lote); }), "A nota não possui assinatura");
  // The folder is tested for existence before it is listed, because a directory_iterator over a
  // missing folder throws. It may already hold logs from signing the coupons, so the names are
  // searched for "epec" and the folder isn't expected to be empty.
  EXPECT_FALSE(fs::exists(a.c.DiretorioLog()) && !fs::is_empty(a.c.DiretorioLog()) &&
               [&] {
                 for (const auto& e : fs::directory_iterator(a.c.DiretorioLog()))
                   if (e.path().filename().string().find("epec") != std::string::npos) return true;
                 return false;
               }());
  // Signing gives the empty batch number the value 1. The schema check that follows covers a batch
  // of two signed events.
  const std::string assinado = a.c.AssinarEPEC(lote);
  EXPECT_NE(assinado.find("<idLote>1</idLote>"), std::string::npos);
  EXPECT_EQ(Xmllint("eventoEPEC_v0.01.xsd", assinado, a.tmp.Path()), "");
  // xmlsec1 verifies the first signature it finds, so the check uses a batch with a single event.
  const std::string um = a.c.AssinarEPEC(a.c.MontarEPEC("2", n1, "2026-12-18T10:05:00-03:00"));
  EXPECT_EQ(Xmlsec(a, "infEvento", um), "");
  // Turns on the component's own schema check, so the batch has to pass it before it leaves.
  a.c.ValidarEsquemaAntesEnvio = true;
  const std::string r = a.c.EnviarEPEC(assinado);
  // CstatEvento reads the first answer, which belongs to n1; the file and the count below are
  // looked up by the key of n1 as well.
  EXPECT_EQ(CstatEvento(r), "136") << r;
  const std::string chave1 = ExtrairChaveNFe(n1);
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + chave1 + "-epec.xml";
  ASSERT_TRUE(fs::exists(arquivo)) << a.c.ErroArquivoDestinatario();
  const std::string proc = rtl::LoadFileBytes(arquivo);
  EXPECT_NE(proc.find("<procEventoNFe"), std::string::npos);
  EXPECT_NE(proc.find("<tpEvento>110140</tpEvento>"), std::string::npos);
  EXPECT_EQ(Xmlsec(a, "infEvento", proc), "");
  // Sending the same signed batch again is refused as a duplicate, and the count for n1 stays at
  // 1.
  EXPECT_EQ(CstatEvento(a.c.EnviarEPEC(assinado)), "573");
  EXPECT_EQ(sefaz.EventosRegistrados()[chave1 + ":110140"], 1);
}

// A coupon issued in EPEC (tpEmis 4): it signs, its EPEC is registered, and sent later it is
// authorised with its file written once. Before the mend the QR builder refused tpEmis 4. The QR
// text is the online one (key, version, environment, CSC id): the official schema gives that form
// to tpEmis 1, 3 and 4, where a text without parameters would leave the coupon schema-invalid.
TEST(NFCeEventos, AnEpecCouponSignsIsRegisteredAndIsSentLater) {
  nfceteste::Ambiente a;
  auto& sefaz = Sefaz(a);
  // The QR text is passed as "", so the one checked below is made by the component when it signs.
  nfce_fixture::Linhas l = nfce_fixture::Cupom(pl_009o, 2, "3401", "");
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->first == "tpEmis_B22") {
      // Changed before the insertion, which may move the elements and invalidate the iterator. For
      // the same reason the loop is left right after it.
      it->second = "4";
      l.insert(it + 1, {{"dhCont_B28", "2026-12-18T09:55:00-03:00"}, {"xJust_B29", "Sem conexao com a SEFAZ autorizadora"}});
      break;
    }
  const std::string nota = a.c.AssinarNota(a.Converter(nfceteste::Tx2(l)));
  const std::string chave = ExtrairChaveNFe(nota);
  // In the key, state 2 + year and month 4 + CNPJ 14 + model 2 + series 3 + number 9 take up 34
  // digits, so index 34 is the emission type.
  ASSERT_EQ(chave.substr(34, 1), "4");
  const std::string qr = GetValueTag("qrCode", nota);
  const std::string params = chave + "|2|2|1";
  // The hash is taken over the parameters followed directly by the CSC, with no separator, and the
  // CSC itself doesn't appear in the text. Both sides are compared in lower case, so the letter
  // case of the hash digits doesn't matter.
  EXPECT_EQ(rtl::LowerCase(qr), "<![cdata[https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + params + "|" +
                                    crypto::Sha1Hex(params + nfceteste::kCSC) + "]]>");
  EXPECT_EQ(Xmlsec(a, "infNFe", nota), "");
  EXPECT_EQ(Xmllint("nfe_v4.00.xsd", nota, a.tmp.Path()), "");
  const std::string r = a.c.EnviarEPEC(a.c.AssinarEPEC(a.c.MontarEPEC("7", nota, "2026-12-18T10:05:00-03:00")));
  EXPECT_EQ(CstatEvento(r), "136") << r;
  EXPECT_TRUE(fs::exists(a.c.DiretorioXmlDestinatario() + chave + "-epec.xml"));
  // The very text signed under EPEC is sent, with no new signature and the same key, which ties
  // the authorisation to the event already registered.
  const std::string env = a.c.EnviarNFSincrono("8", nota, false);
  const auto p = env.find("<infProt");
  ASSERT_NE(p, std::string::npos) << env;
  EXPECT_EQ(GetValueTag("cStat", env.substr(p)), "100") << env;
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + chave + "-nfce.xml";
  ASSERT_TRUE(fs::exists(arquivo));
  EXPECT_EQ(Xmllint("procNFe_v4.00.xsd", rtl::LoadFileBytes(arquivo), a.tmp.Path()), "");
  EXPECT_EQ(sefaz.AutorizacoesPorChave()[chave], 1);
  // The later authorisation adds no second EPEC event: one of each stands under the same key.
  EXPECT_EQ(sefaz.EventosRegistrados()[chave + ":110140"], 1);
}

TEST(NFCeEventos, EpecProtocolIsCheckedBeforeTheEpecDanfceIsPrinted) {
  nfceteste::Ambiente a;
  // An empty msg marks the row that must pass. It has to stay last, because the export loop below
  // writes to one shared PDF and expects the file to be absent after each refused row.
  struct Caso {
    std::string prot, dh, msg;
  } casos[] = {
      {"", "2026-12-18T10:05:00-03:00", "Número de Protocolo do EPEC não foi informado"},
      {"135260000000001", "", "Data Hora do EPEC não foi informado"},
      {"135260000000001", "2026-12-18T10:05:00", "Data Hora do EPEC está em um formato inválido"},
      {"135260000000001", "2026-12-18T10:05:00-03:00", ""},
  };
  for (const auto& k : casos) {
    const std::string m = Mensagem([&] { a.c.ValidarProtocoloEPEC(k.prot, k.dh); });
    if (k.msg.empty())
      EXPECT_EQ(m, "");
    else
      EXPECT_NE(m.find(k.msg), std::string::npos) << m;
  }
  // The DANFCE of a coupon issued under EPEC: refused before anything is printed without a valid
  // protocol, else exported with the EPEC's date-time and the contingency phrase.
  auto linhas = nfce_fixture::Cupom(pl_009o, 2, "3401", "");
  // Inserted before the last line, which is SALVAR: fields typed after it would come too late for
  // the document.
  linhas.insert(linhas.end() - 1, {{"tpEmis_B22", "4"},
                                   {"dhCont_B28", "2026-12-18T09:30:00-03:00"},
                                   {"xJust_B29", "Sem comunicacao com a SEFAZ desde cedo"}});
  // (The QR link has no layout for an EPEC issue: the coupon is printed as converted.)
  const std::string nota = a.Converter(nfceteste::Tx2(linhas));
  const std::string modelo = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/danfce.rtm";
  const std::string pdf = a.tmp.Path() + "epec.pdf";
  for (const auto& k : casos) {
    const std::string m = Mensagem([&] { a.c.ExportarEPEC(nota, k.prot, k.dh, modelo, 1, pdf); });
    EXPECT_EQ(m.empty(), k.msg.empty()) << m;
    // The file exists exactly when the call was accepted, so a refusal that had already begun the
    // export would be caught.
    EXPECT_EQ(fs::exists(pdf), k.msg.empty());
  }
  const auto texto = test_support::RunCommand("pdftotext -layout '" + pdf + "' -").out;
  // The date-time 2026-12-18T10:05:00-03:00 is printed in day/month/year form.
  EXPECT_NE(texto.find("18/12/2026"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Danfce em contingência"), std::string::npos) << texto;
  // The printed key is split into groups, so the expected text is grouped the same way before the
  // search.
  EXPECT_NE(texto.find(danfeteste::EmGrupos(ExtrairChaveNFe(nota))), std::string::npos) << texto;
}

TEST(NFCeInutilizacao, AVoidedRangeIsWrittenWithItsAnswer) {
  nfceteste::Ambiente a;
  auto& sefaz = Sefaz(a);
  // Sets the current year by hand, so the year check doesn't depend on the day the test runs.
  a.c.AnoCorrente = 26;
  const std::string r = a.c.InutilizarNF("", "26", a.c.CNPJ, "65", "1", "10", "20", "Numeracao pulada por falha");
  EXPECT_EQ(GetValueTag("cStat", r), "102") << r;
  EXPECT_EQ(Xmllint("inutNFe_v4.00.xsd", UltimoPedido(sefaz, "NFeInutilizacao4"), a.tmp.Path()), "");
  // State 35, year 26, the CNPJ, model 65, series 001, then 000000010 and 000000020: the series is
  // padded to 3 digits and both numbers to 9. The method must give the same text, and the file is
  // named after it.
  const std::string id = "3526" + a.c.CNPJ + "65001000000010000000020";
  EXPECT_EQ(id, a.c.CalculaChaveInutilizacao("26", a.c.CNPJ, "65", "1", "10", "20"));
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + id + "-inut.xml";
  ASSERT_TRUE(fs::exists(arquivo)) << a.c.ErroArquivoDestinatario();
  const std::string proc = rtl::LoadFileBytes(arquivo);
  EXPECT_EQ(Xmllint("procInutNFe_v4.00.xsd", proc, a.tmp.Path()), "");
  EXPECT_EQ(Xmlsec(a, "infInut", proc), "");
  // The peer lists a voided range as series:first-last.
  EXPECT_EQ(sefaz.Inutilizacoes(), std::vector<std::string>{"1:10-20"});
  // An overlapping range is refused by the authority: the answer comes back, no file is written.
  fs::remove(arquivo);
  // 15 to 25 shares the numbers 15 to 20 with the range already voided in series 1.
  EXPECT_EQ(GetValueTag("cStat", a.c.InutilizarNF("", "26", a.c.CNPJ, "65", "1", "15", "25", "Numeracao pulada de novo")),
            "256");
  EXPECT_FALSE(fs::exists(arquivo));
  // The same numbers of another series are another range.
  EXPECT_EQ(GetValueTag("cStat", a.c.InutilizarNF("", "26", a.c.CNPJ, "65", "3", "15", "25", "Numeracao pulada na serie 3")),
            "102");
  // 10,001 numbers pass the check.
  EXPECT_EQ(GetValueTag("cStat", a.c.InutilizarNF("", "26", a.c.CNPJ, "65", "2", "100", "10100", "Faixa grande pulada")),
            "102");
  EXPECT_EQ(GetValueTag("cStat", a.c.ConsultarGTIN("7891234567895")), "9490");
}

TEST(NFCeInutilizacao, YearRangeAndIdChecks) {
  nfceteste::Ambiente a;
  // With the year fixed at 26 the accepted years run from 06 to 26, so "05" and "27" are the
  // nearest values on either side.
  a.c.AnoCorrente = 26;
  const std::string cnpj = a.c.CNPJ, j = "Numeracao pulada por falha";
  // Rows starting with "id:" call the id calculation, the others the voiding itself; no peer is
  // started, since the checks raise first. The limit compares the difference of the ends: 10002 -
  // 1 = 10001 is refused, while 10100 - 100 = 10000 passes in the test above.
  struct Caso {
    const char* nome;
    std::function<void()> f;
    std::string msg;
  } casos[] = {
      {"ano 05", [&] { a.c.InutilizarNF("", "05", cnpj, "65", "1", "1", "2", j); }, "O Ano deve ser entre 06 e 26"},
      {"ano seguinte", [&] { a.c.InutilizarNF("", "27", cnpj, "65", "1", "1", "2", j); },
       "O Ano deve ser entre 06 e 26"},
      {"10.002 números", [&] { a.c.InutilizarNF("", "26", cnpj, "65", "1", "1", "10002", j); },
       "[I04]: 201 - Rejeição: Número máximo de numeração a inutilizar ultrapassou o limite (10000)."},
      {"acento", [&] { a.c.InutilizarNF("", "26", cnpj, "65", "sé", "1", "2", j); }, "O Série não pode conter acento"},
      {"id: vazio", [&] { a.c.CalculaChaveInutilizacao("26", "", "65", "1", "1", "2"); }, "são campos obrigatórios"},
      {"id: inteiro", [&] { a.c.CalculaChaveInutilizacao("26", cnpj, "65", "1a", "1", "2"); },
       "A Série do Documento Fiscal \"1a\" deve ser um número Inteiro."},
      {"id: início maior", [&] { a.c.CalculaChaveInutilizacao("26", cnpj, "65", "1", "3", "2"); },
       "não pode ser maior que o número final"},
      {"id: ano", [&] { a.c.CalculaChaveInutilizacao("05", cnpj, "65", "1", "1", "2"); },
       "O Ano da Inutilização deve ser entre 06 e 26"},
      {"id: série", [&] { a.c.CalculaChaveInutilizacao("26", cnpj, "65", "1000", "1", "2"); },
       "A Série do Documento Fiscal não pode ser maior que 999"},
      {"id: número longo", [&] { a.c.CalculaChaveInutilizacao("26", cnpj, "65", "1", "1", "1234567890"); },
       "no máximo 9 dígitos"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    const std::string m = Mensagem(k.f);
    EXPECT_NE(m.find(k.msg), std::string::npos) << m;
  }
  // A CPF issuer's id takes "000" before the eleven digits.
  EXPECT_EQ(a.c.CalculaChaveInutilizacao("26", "12345678909", "65", "1", "10", "20"),
            "3526" "00012345678909" "65" "001" "000000010" "000000020");
  // Left for the end because the version stays set on the component, and the calculations above
  // need the one it starts with.
  a.c.SetVersaoManual(vm50b);
  EXPECT_NE(Mensagem([&] { a.c.CalculaChaveInutilizacao("26", cnpj, "65", "1", "1", "2"); })
                .find("Cálculo da ID de Inutilização não foi implementada para a versão (5.0b)."),
            std::string::npos);
}

// The fiscal menu file: Santa Catarina only, the file carried in Base64, signed on request (the
// signature verifies), written where asked.
TEST(NFCeMenuFiscal, TheFileGoesInBase64SignedOnRequest) {
  nfceteste::Ambiente a;
  a.tmp.Write("menu.txt", "relatorio do caixa\n");
  // Blanks and a line break: the file exists, yet it counts as having no content.
  a.tmp.Write("vazio.txt", "  \n");
  const std::string arquivo = a.tmp.Path() + "menu.txt";
  // The other arguments are valid, so the refusal comes from the state alone. It has to run before
  // SetUF below.
  EXPECT_EQ(Mensagem([&] { a.c.GerarXMLMenuFiscal("1", "SQLite", "x86_64", arquivo, false, ""); }),
            "Permitido apenas para UF SC.");
  a.c.SetUF("SC");
  // A fixed clock makes the whole XML predictable: the date comes out as 18122026 and the time as
  // 090807, zeros kept.
  a.c.Relogio = [] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(9, 8, 7, 0); };
  // One bad argument per row, compared with the full message. In the last row the file to sign is
  // fine and the target name has no extension.
  struct Caso {
    std::string nro, bd, sis, arq, salvar, erro;
  } casos[] = {
      {" ", "SQLite", "x86_64", arquivo, "", "Número do arquivo não pode estar vazio."},
      {"1", "", "x86_64", arquivo, "", "Arquitetura do banco de dados não pode estar vazio."},
      {"1", "SQLite", "", arquivo, "", "Arquitetura do sistema não pode estar vazio."},
      {"1", "SQLite", "x86_64", "", "", "Caminho do arquivo não pode estar vazio."},
      {"1", "SQLite", "x86_64", a.tmp.Path() + "falta.txt", "", "O arquivo informado não existe: " + a.tmp.Path() + "falta.txt"},
      {"1", "SQLite", "x86_64", a.tmp.Path() + "vazio.txt", "", "Não há conteudo no arquivo: " + a.tmp.Path() + "vazio.txt"},
      {"1", "SQLite", "x86_64", arquivo, a.tmp.Path() + "semextensao",
       "Informe um nome de arquivo válido para ser salvo: " + a.tmp.Path() + "semextensao"},
  };
  for (const auto& k : casos)
    EXPECT_EQ(Mensagem([&] { a.c.GerarXMLMenuFiscal(k.nro, k.bd, k.sis, k.arq, false, k.salvar); }), k.erro);
  // The quotes in the database name end up inside an attribute, where they must become &quot; or
  // they would close it.
  const std::string simples = a.c.GerarXMLMenuFiscal("7", "SQLite \"3\"", "x86_64", arquivo, false, "");
  vizGov::TvizGovUtils u;
  EXPECT_EQ(simples, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><menuFiscal xmlns=\"http://www.sef.sc.gov.br/nfce/"
                     "menufiscal\"><arquivo nroArquivo=\"7\" data=\"18122026\" hora=\"090807\" arqBD=\"SQLite "
                     "&quot;3&quot;\" arqSist=\"x86_64\"><![CDATA[" +
                         u.EncodeBase64("relatorio do caixa\n") + "]]></arquivo></menuFiscal>");
  // The test doesn't create the Menu folder; the save has to cope with that.
  const std::string salvo = a.tmp.Path() + "Menu/menu.xml";
  const std::string assinado = a.c.GerarXMLMenuFiscal("7", "SQLite", "x86_64", arquivo, true, salvo);
  EXPECT_EQ(rtl::LoadFileBytes(salvo), assinado);
  // Calls Validar directly: Xmlsec declares an Id in the NF-e namespace, while this document has
  // its own namespace and verifies without one.
  EXPECT_EQ(Validar("xmlsec1 --verify --trusted-pem '" + a.certs.caPem + "'", assinado, a.tmp.Path()), "");
}

}  // namespace
