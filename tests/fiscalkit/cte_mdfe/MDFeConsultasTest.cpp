// The MDF-e component's batch send and receipt query behind their date gate, the query of manifests
// not closed, the DF-e distribution kept under access keys, and the inclusion, payment and
// confirmation events against the tax authority's loopback peer.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/net/CurlSession.h"
#include "platform/report/OutputDevice.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"
#include "tests/fiscalkit/foundation/Empacotado.h"
#include "peers/SmtpSink.h"

using namespace vizMDFe;
namespace fs = std::filesystem;

namespace {

// Runs the component against a recording peer and checks three things: the answer text, the
// request the peer stored, and the files left in the test's temporary folder. Each test builds its
// own AmbienteMDFe, and the tests that look at a.sefaz construct it with true. Control usually
// goes from authorising a manifest to taking nProt out of the answer and then calling the event or
// query under test, because the later calls need that protocol. This key ties the steps together:
// it is the access key of the test manifest, and the expected file names, event Ids and query
// answers are built from it.
const std::string kChave = "35261212345678000195580010000000421000000420";

// That local date and time.
std::chrono::system_clock::time_point Em(int aAno, int aMes, int aDia, int aHora = 12, int aMinuto = 0) {
  // Zeroing the whole structure leaves the seconds at 0, so Em(2024, 7, 1, 0, 0) is the exact
  // first instant of that day.
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: 2024 and 7 are stored as 124 and 6.
  t.tm_year = aAno - 1900;
  t.tm_mon = aMes - 1;
  t.tm_mday = aDia;
  t.tm_hour = aHora;
  t.tm_min = aMinuto;
  // A negative value makes mktime work out whether daylight saving applies. The 0 left by the
  // initialiser would declare standard time and could move the result by an hour, enough to cross
  // midnight in the gate cases.
  t.tm_isdst = -1;
  // mktime reads the fields as local time, so the cases hold in whatever zone the test machine
  // runs.
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Counts the direct entries of a folder, subfolders included, without descending. A folder that
// was never created counts as 0, so an expected 0 means that nothing was written, whether or not
// the folder exists.
std::size_t Arquivos(const std::string& aPasta) {
  // directory_iterator throws on a missing folder, so this test has to come first.
  if (!fs::exists(aPasta)) return 0;
  // A default-constructed iterator is the end of the walk. The distance is signed, and the cast
  // lets callers compare it with unsigned literals such as 3u.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(aPasta), fs::directory_iterator()));
}

}  // namespace

// Checks the date rule alone first, then through the component, where it must win over parameter
// checks until the clock is moved back.
TEST(MDFeAssincrono, TheGateFollowsTheLocalDateEitherSideOfTheLastDay) {
  struct Caso {
    std::chrono::system_clock::time_point agora;
    bool desativado;
  };
  // The limit lies between 30 June 2024 23:59, still open, and 1 July 00:00, closed. The December
  // 2023 and January 2025 rows catch a comparison that forgets the year: by month and day alone,
  // 12-31 would look late and 01-01 early.
  const Caso casos[] = {{Em(2024, 6, 1), false},      {Em(2024, 6, 30, 0, 0), false}, {Em(2024, 6, 30, 23, 59), false},
                        {Em(2024, 7, 1, 0, 0), true}, {Em(2024, 7, 1, 0, 1), true},   {Em(2023, 12, 31), false},
                        {Em(2025, 1, 1), true}};
  for (const Caso& k : casos) EXPECT_EQ(ServicoAssincronoDesativado(k.agora), k.desativado);

  // After the last day both operations refuse before anything else, even with valid parameters.
  AmbienteMDFe a;
  auto c = a.Componente();
  // Relogio replaces the current time for this component. The test assigns it again further down
  // on the same object, so the gate has to read it at the call and not keep an earlier result.
  c->Relogio = [] { return Em(2024, 7, 1, 0, 0); };
  EXPECT_EQ(Erro([&] { c->EnviarMDFe("<enviMDFe/>", "12"); }),
            "Envio assíncrono desativado pela SEFAZ devido implantação da nota técnica 2024.001");
  // Both parameters are wrong here, yet the expected text is still the one about the date. This
  // pins the order: gate first, parameters after.
  EXPECT_EQ(Erro([&] { c->EnviarMDFe("", "12A"); }),
            "Envio assíncrono desativado pela SEFAZ devido implantação da nota técnica 2024.001");
  EXPECT_EQ(Erro([&] { c->ConsultarReciboMDFe("351000000000001"); }),
            "Consulta resposta do Lote desativado pela SEFAZ devido implantação da nota técnica 2024.001");
  // The three refused calls must leave no file in the log folder.
  EXPECT_EQ(Arquivos(a.tmp.Path() + "Log/"), 0u);
  // On the last day the parameters are checked instead.
  c->Relogio = [] { return Em(2024, 6, 30, 23, 59); };
  // The XML is filled in and only the batch number is bad, so the message can come from one check
  // only. The next call turns this round.
  EXPECT_EQ(Erro([&] { c->EnviarMDFe("<enviMDFe/>", "12A"); }), "Número de lote deve ter somente números: 12A");
  EXPECT_EQ(Erro([&] { c->EnviarMDFe("", "12"); }), "Favor preencher o parâmetro aXmlMDFe");
  // This receipt has 14 digits and fails on length. The one after it has 15 characters ending in a
  // letter, so it passes the length check and reaches the digits check.
  EXPECT_EQ(Erro([&] { c->ConsultarReciboMDFe("35100000000001"); }),
            "Número do Recibo deve ter exatamente 15 dígitos: 35100000000001");
  EXPECT_EQ(Erro([&] { c->ConsultarReciboMDFe("35100000000000A"); }),
            "Número do Recibo deve ter somente números: 35100000000000A");
}

// Follows one batch from the send to its processed manifest, with the receipt number as the only
// link between the two calls.
TEST(MDFeAssincrono, ABatchSentBeforeTheGateIsFoundByItsReceipt) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  // The date must be on or before the last open day, otherwise both calls below would stop at the
  // gate.
  c->Relogio = [] { return Em(2024, 6, 28); };
  // A batch number given in the text stays; "0" takes the one of the send.
  const std::string assinado = ManifestoAssinado(*c);
  const std::string idLote = Entre(assinado, "<idLote>", "</idLote>");
  // The replacement below searches for this exact number. With an empty one it would look for an
  // element the text may not hold, and the send would no longer start from 0.
  ASSERT_FALSE(idLote.empty());
  // Putting 0 back makes the component fill in the 12 passed as the second argument. The batch
  // number stands outside infMDFe, the element the signature refers to, so changing it leaves the
  // signature valid.
  const std::string resposta =
      c->EnviarMDFe(rtl::StringReplace(assinado, "<idLote>" + idLote + "<", "<idLote>0<", rtl::rfNone), "12");
  // Fatal on failure, because the receipt number is cut out of this answer and everything after
  // depends on it.
  ASSERT_NE(resposta.find("<cStat>103</cStat>"), std::string::npos) << resposta;
  EXPECT_NE(a.sefaz->Trocas().back().Pedido.find("<idLote>12</idLote>"), std::string::npos);
  const std::string nRec = Entre(resposta, "<nRec>", "</nRec>");
  ASSERT_EQ(nRec.size(), 15u);
  // The send leaves a file named after the receipt, without an extension. It marks a batch still
  // waiting for its result and must be gone once the receipt query has written the manifest.
  EXPECT_TRUE(fs::exists(a.tmp.Path() + "XmlDestinatario/" + nRec));
  const std::string recibo = c->ConsultarReciboMDFe(nRec);
  EXPECT_NE(recibo.find("<cStat>100</cStat>"), std::string::npos) << recibo;
  const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + "-mdfe.xml";
  // ErroArquivoDestinatario is printed on failure because the query can return a good answer even
  // when the recipient file was not produced.
  ASSERT_TRUE(fs::exists(arquivo)) << c->ErroArquivoDestinatario;
  EXPECT_EQ(XmllintMDFe(arquivo, "procMDFe_v3.00.xsd"), "");
  // Both key files went with the processed manifest.
  EXPECT_FALSE(fs::exists(a.tmp.Path() + "XmlDestinatario/" + nRec));
  EXPECT_FALSE(fs::exists(a.tmp.Path() + "XmlDestinatario/" + kChave));
  // The send and the receipt query together must count as one authorisation at the peer.
  EXPECT_EQ(a.sefaz->Autorizados(), 1);
}

// Asks the same question before and after the closing. Only the state held by the peer changes in
// between, so the two statuses must differ.
TEST(MDFeConsultas, NotClosedManifestsAreListedUntilTheClosing) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string nProt = AutorizarManifesto(*c);
  const std::string aberto = c->ConsultarNaoEncerradas();
  EXPECT_NE(aberto.find("<cStat>111</cStat>"), std::string::npos) << aberto;
  EXPECT_NE(aberto.find("<chMDFe>" + kChave + "</chMDFe>"), std::string::npos);
  // Trocas().back() is the latest exchange, so the request has to be copied before another call
  // adds its own.
  const std::string pedido = a.sefaz->Trocas().back().Pedido;
  // The accented letter of the service name must travel as a numeric character reference: Ã is
  // code point 195, hence &#195;.
  EXPECT_NE(pedido.find("<xServ>CONSULTAR N&#195;O ENCERRADOS</xServ><CNPJ>12345678000195</CNPJ>"), std::string::npos)
      << pedido;
  // The closing quotes the protocol of the authorisation. If it is not registered, the last query
  // proves nothing, so a failure stops the test here.
  ASSERT_NE(c->EncerrarMDFe(kChave, nProt, "2026-12-18T10:00:00", "1", "2026-12-18", "31", "3106200", "", "")
                .find("<cStat>135</cStat>"),
            std::string::npos);
  EXPECT_NE(c->ConsultarNaoEncerradas().find("<cStat>112</cStat>"), std::string::npos);
}

TEST(MDFeConsultas, RequestsValidateAndManual300bSendsThemWithoutHeader) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  // Without an authorised manifest, the query by key and the query of open manifests could not
  // give the 100 and 111 expected in the table.
  AutorizarManifesto(*c);
  // Each manual version has its schema folder.
  fs::copy(a.tmp.Path() + "Esquemas/3.00a", a.tmp.Path() + "Esquemas/3.00b");
  struct Consulta {
    std::function<std::string()> chamar;
    const char *esquema, *cStat;
  };
  const Consulta consultas[] = {
      {[&] { return c->StatusDoServicoMDFe(); }, "consStatServMDFe_v3.00.xsd", "107"},
      {[&] { return c->ConsultarMDFe(kChave); }, "consSitMDFe_v3.00.xsd", "100"},
      {[&] { return c->ConsultarNaoEncerradas(); }, "consMDFeNaoEnc_v3.00.xsd", "111"},
  };
  // The same component serves both versions, so a change of VersaoManual must take effect on the
  // next call without building a new one.
  for (const auto versao : {vizMDFeUtils::vm30a, vizMDFeUtils::vm30b}) {
    c->VersaoManual = versao;
    for (const Consulta& q : consultas) {
      const std::string resposta = q.chamar();
      EXPECT_NE(resposta.find(std::string("<cStat>") + q.cStat + "</cStat>"), std::string::npos) << resposta;
      // xmllint works on files, so the recorded message is written out first. Pedido is the inner
      // message the schema describes, while Body below is the whole HTTP body with its envelope.
      const std::string pedido = a.tmp.Write("pedido.xml", a.sefaz->Trocas().back().Pedido);
      EXPECT_EQ(XmllintMDFe(pedido, q.esquema), "") << q.esquema;
      const std::string corpo = a.sefaz->UltimoPedido().Body;
      if (versao == vizMDFeUtils::vm30a) {
        // The search text starts at the element name, without the opening bracket, so it also
        // matches a tag with a namespace prefix.
        EXPECT_EQ(Entre(corpo, "cUF>", "<"), "35") << corpo;
        EXPECT_EQ(Entre(corpo, "versaoDados>", "<"), "3.00") << corpo;
      } else {
        EXPECT_EQ(corpo.find("mdfeCabecMsg"), std::string::npos) << corpo;
      }
    }
  }
}

// Three registered documents, the manifest, its closing and its confirmation, must come back as
// three files, each with its own suffix after the key.
TEST(MDFeDistribuicao, DocumentsAreKeptUnderTheirKeysOnly) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string nProt = AutorizarManifesto(*c);
  ASSERT_NE(c->EncerrarMDFe(kChave, nProt, "2026-12-18T10:00:00", "1", "2026-12-18", "31", "3106200", "", "")
                .find("<cStat>135</cStat>"),
            std::string::npos);
  ASSERT_NE(c->ConfirmarServicoMDFe(kChave, nProt, "2026-12-18T10:30:00", "1", "").find("<cStat>135</cStat>"),
            std::string::npos);
  // The contracting party asks for what concerns it.
  const std::string resposta = c->ConsultarDistribuicaoDFe("11222333000181", "0", TNSUKind::nkUltimo);
  EXPECT_NE(resposta.find("<cStat>138</cStat>"), std::string::npos) << resposta;
  // The request carried the issuer and the NSU group the query names, in version 1.00.
  const std::string pedido = a.sefaz->Trocas().back().Pedido;
  // The caller's short 0 is padded to the 15 digits the request needs.
  EXPECT_NE(pedido.find("<CNPJ>11222333000181</CNPJ><distNSU><ultNSU>000000000000000</ultNSU></distNSU>"),
            std::string::npos)
      << pedido;
  EXPECT_NE(a.sefaz->UltimoPedido().Body.find("<versaoDados>1.00</versaoDados>"), std::string::npos);
  // An empty folder argument selects DFe/ under the recipient folder. The later calls name a
  // folder of their own.
  c->TratarXMLRetornoDFe(resposta, "");
  const std::string pasta = a.tmp.Path() + "XmlDestinatario/DFe/";
  EXPECT_EQ(XmllintMDFe(pasta + kChave + "-mdfe.xml", "procMDFe_v3.00.xsd"), "");
  EXPECT_TRUE(fs::exists(pasta + kChave + "-enc.xml"));
  EXPECT_TRUE(fs::exists(pasta + kChave + "-110117.xml"));
  // The exact count also catches an extra file, which the three checks above would miss.
  EXPECT_EQ(Arquivos(pasta), 3u);
  // Another answer status saves nothing.
  c->TratarXMLRetornoDFe("<retDistDFeInt><cStat>137</cStat></retDistDFeInt>", a.tmp.Path() + "nada");
  EXPECT_FALSE(fs::exists(a.tmp.Path() + "nada"));

  // A document whose key is no access key never names a file; what came before it is kept.
  a.sefaz->PublicarDocumentoDFe("<mdfeProc><chMDFe>../../fora</chMDFe></mdfeProc>");
  // The first three documents are already numbered, so asking after 3 reaches the one just
  // published.
  const std::string ruim = c->ConsultarDistribuicaoDFe("11222333000181", "000000000000003", TNSUKind::nkUltimo);
  const std::string outra = a.tmp.Path() + "outra";
  // The refused key has to appear in quotes in the message, so the user can tell which document
  // stopped the loop.
  EXPECT_NE(Erro([&] { c->TratarXMLRetornoDFe(ruim, outra); }).find("\"../../fora\""), std::string::npos);
  // This document is the first of its answer, so nothing comes before it to be kept and the folder
  // holds no file.
  EXPECT_EQ(Arquivos(outra), 0u);
  EXPECT_FALSE(fs::exists(a.tmp.Path() + "fora-mdfe.xml"));
  // A damaged docZip stops the loop with its own error.
  EXPECT_THROW(c->TratarXMLRetornoDFe("<r><cStat>138</cStat><docZip>!!</docZip></r>", outra),
               EvizMDFeDescompactarXMLException);
}

// A docZip unpacks within the distribution's answer limit: one a little past it is refused in the
// words of an answer over its limit and stops the loop, the document before it written; one just
// under it is written whole.
TEST(MDFeDistribuicao, DocumentsUnpackWithinTheDistributionLimit) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  // Taken from the network layer's constant, so the sizes below follow it. The expected message
  // spells out 32 MiB, or 33,554,432 bytes, and must change along with it.
  constexpr std::int64_t kLimite = net::kDownloadMaxResponseBytes;
  const std::string outra = "35261212345678000195580010000000431000000435";
  const std::string inicio = "<mdfeProc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><chMDFe>",
                    fim = "</mdfeProc>";
  // The order matters: a good document, one a single byte over the limit, then another good one.
  // They take numbers 1, 2 and 3.
  a.sefaz->PublicarDocumentoDFe(inicio + kChave + "</chMDFe>" + fim);
  a.sefaz->PublicarDocZipDFe(ZerosEmpacotados(kLimite + 1));
  a.sefaz->PublicarDocumentoDFe(inicio + outra + "</chMDFe>" + fim);
  const std::string pasta = a.tmp.Path() + "dfe/";
  const std::string resposta = c->ConsultarDistribuicaoDFe("11222333000181", "0", TNSUKind::nkUltimo);
  // The 2 in the message is the position of the docZip in the answer, counted from 1.
  EXPECT_EQ(Erro([&] { c->TratarXMLRetornoDFe(resposta, pasta); }),
            "Não foi possível descompactar o docZip 2: A resposta (docZip descompactado) excede o limite de 32 MiB.");
  EXPECT_TRUE(fs::exists(pasta + kChave + "-mdfe.xml"));
  // The third document is valid in itself. Its absence shows that the loop stopped at the second
  // and did not skip over it.
  EXPECT_FALSE(fs::exists(pasta + outra + "-mdfe.xml"));
  a.sefaz->PublicarDocZipDFe(DocumentoEmpacotado(inicio + outra + "</chMDFe>", fim, kLimite - 64));
  // Number 4 is the document published on the line above. Asking for it alone keeps the oversized
  // one out of the answer, which would otherwise stop the loop again.
  c->TratarXMLRetornoDFe(c->ConsultarDistribuicaoDFe("11222333000181", "000000000000004", TNSUKind::nkEspecifico),
                         pasta);
  const std::string salvo = a.tmp.Read("dfe/" + outra + "-mdfe.xml");
  // The exact size shows that the file was not cut short on the way: 33,554,432 - 64 = 33,554,368
  // bytes.
  EXPECT_EQ(salvo.size(), static_cast<std::size_t>(kLimite - 64));
  // rfind with position 0 looks only at the start of the text, so this means "begins with" and
  // does not scan the whole large file.
  EXPECT_EQ(salvo.rfind(inicio + outra, 0), 0u);
}

TEST(MDFeDistribuicao, ParametersFailInsideTheDistributionMessage) {
  AmbienteMDFe a;
  auto c = a.Componente();
  const std::string p = "Um problema foi encontrado durante a Consulta de Distribuição DF-e: ";
  struct Caso {
    const char *doc, *nsu, *espera;
  };
  // Each row has one bad value. The NSU rows use a document number that passes, and the document
  // rows use 0, which is accepted even though it does not have 15 digits. The last two numbers
  // have the right length and fail only on their check digits.
  const Caso casos[] = {{"11222333000181", "12345", "\"NSU deve conter 15 dígitos.\""},
                        {"11222333000181", "00000000000001A", "\"NSU deve conter somente números.\""},
                        {"1234567800019", "0", "\"Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos.\""},
                        {"12345678000198", "0", "\"CNPJ é inválido.\""},
                        {"12345678900", "0", "\"CPF é inválido.\""}};
  for (const Caso& k : casos)
    EXPECT_EQ(Erro([&] { c->ConsultarDistribuicaoDFe(k.doc, k.nsu, TNSUKind::nkUltimo); }), p + k.espera)
        << k.doc << " " << k.nsu;
  // A rejected parameter must stop the call before a request is logged.
  EXPECT_EQ(Arquivos(a.tmp.Path() + "Log/"), 0u);
}

TEST(MDFeEventos, InclusionPaymentAndConfirmationAreRegisteredWithValidDetails) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string nProt = AutorizarManifesto(*c);
  const std::string nfe1 = "35261212345678000195550010000000011000000019";
  const std::string nfe2 = "31261212345678000195550010000000021000000025";
  // The cities and keys come as parallel lists separated by semicolons and are matched by
  // position: 3106200 goes with BELO HORIZONTE and nfe1. The stray spaces around the separators
  // are deliberate and must not reach the XML.
  const std::string inc = c->InclusaoDFe(kChave, nProt, "2026-12-18T09:00:00", "1", "3550308", "SÃO PAULO & CIA",
                                         "3106200; 3550308", "BELO HORIZONTE;SAO PAULO", nfe1 + " ;" + nfe2, "");
  EXPECT_NE(inc.find("<cStat>135</cStat>"), std::string::npos) << inc;
  const std::string pedido = a.sefaz->Trocas().back().Pedido;
  // Matching across the boundary shows that the first infDoc closes with its one key before the
  // second city opens, so the keys are neither mixed nor gathered under one city.
  EXPECT_NE(
      pedido.find("<infDoc><cMunDescarga>3106200</cMunDescarga><xMunDescarga>BELO HORIZONTE</xMunDescarga><chNFe>" +
                  nfe1 + "</chNFe></infDoc><infDoc><cMunDescarga>3550308</cMunDescarga>"),
      std::string::npos)
      << pedido;
  // Accents go before signing; the ampersand is escaped.
  EXPECT_NE(pedido.find("<xMunCarrega>SAO PAULO &amp; CIA</xMunCarrega>"), std::string::npos) << pedido;
  // The event's detail has a schema of its own, so it is taken out of the request and validated
  // separately.
  EXPECT_EQ(XmllintMDFe(DetalheEmArquivo(a, pedido, "evIncDFeMDFe"), "evInclusaoDFeMDFe_v3.00.xsd"), "");

  // For this event the caller supplies the whole detail element. The protocol goes inside it and
  // is not a parameter of the call, unlike the inclusion and the confirmation.
  const std::string pagto =
      "<evPagtoOperMDFe><descEvento>Pagamento Operacao MDF-e</descEvento><nProt>" + nProt +
      "</nProt><infViagens><qtdViagens>00001</qtdViagens><nroViagem>00001</nroViagem></infViagens>"
      "<infPag><xNome>TRANSPORTES LTDA</xNome><CNPJ>12345678000195</CNPJ><Comp><tpComp>01</tpComp><vComp>100.00</vComp>"
      "</Comp><vContrato>100.00</vContrato><indPag>0</indPag><infBanc><PIX>pix@exemplo.com.br</PIX></infBanc></infPag>"
      "</evPagtoOperMDFe>";
  const std::string rp = c->PagamentoOperacaoMDFe(kChave, "2026-12-18T09:10:00", "1", "", pagto);
  EXPECT_NE(rp.find("<cStat>135</cStat>"), std::string::npos) << rp;
  EXPECT_EQ(
      XmllintMDFe(DetalheEmArquivo(a, a.sefaz->Trocas().back().Pedido, "evPagtoOperMDFe"), "evPagtoOperMDFe_v3.00.xsd"),
      "");
  const std::string confirma = c->ConfirmarServicoMDFe(kChave, nProt, "2026-12-18T09:20:00", "1", "");
  EXPECT_NE(confirma.find("<cStat>135</cStat>"), std::string::npos) << confirma;
  EXPECT_EQ(XmllintMDFe(DetalheEmArquivo(a, a.sefaz->Trocas().back().Pedido, "evConfirmaServMDFe"),
                        "evConfirmaServMDFe_v3.00.xsd"),
            "");
  // The three events share the manifest's key, so the suffix is what keeps their files from
  // overwriting one another. All three must fit the same processed-event schema.
  for (const char* fim : {"-incdfe.xml", "-pagtoop.xml", "-confirmaserv.xml"})
    EXPECT_EQ(XmllintMDFe(a.tmp.Path() + "XmlDestinatario/" + kChave + fim, "procEventoMDFe_v3.00.xsd"), "") << fim;
}

TEST(MDFeEventos, InclusionListsMustHaveOneCodeNameAndKeyEach) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  // Only the count mismatches carry this prefix. An empty list is refused with its bare message.
  const std::string p = "Houve um problema durante a geração do XML de InclusaoDFe do MDF-e. ";
  const std::string lista = "Lista de Municipios e Chaves devem conter a mesma quantidade de registros";
  struct Caso {
    const char *codigos, *nomes, *chaves;
    std::string espera;
  };
  // The first three rows leave one list empty each, and the message must name that list. The
  // others fill all three with unequal counts: 2, 2 and 3, then 2, 1 and 2, then 1, 2 and 1, so
  // comparing only codes with keys would miss the last two.
  const Caso casos[] = {
      {"1;2", "A;B", "", "A Lista de Chaves de DFe precisa ser preenchida."},
      {"", "A", "X", "A Lista de Códigos das Cidades de Descarregamento precisa ser preenchida."},
      {"1", "", "X", "A Lista de Nomes das Cidades de Descarregamento precisa ser preenchida."},
      {"1;2", "A;B", "X;Y;Z", p + lista},
      {"1;2", "A", "X;Y", p + lista},
      {"1", "A;B", "X", p + lista},
  };
  for (const Caso& k : casos)
    EXPECT_EQ(Erro([&] {
                // The protocol is made up. That does no harm, since these calls must fail before
                // the peer is asked.
                c->InclusaoDFe(kChave, "935000000000001", "2026-12-18T09:00:00", "1", "3550308", "SAO PAULO", k.codigos,
                               k.nomes, k.chaves, "");
              }),
              k.espera)
        << k.codigos << "|" << k.nomes << "|" << k.chaves;
  // A text of blanks alone counts as empty, here and for the protocol below.
  EXPECT_EQ(Erro([&] { c->PagamentoOperacaoMDFe(kChave, "2026-12-18T09:00:00", "1", "", "  "); }),
            "Favor preencher o campo aXmlEvento");
  EXPECT_EQ(Erro([&] { c->ConfirmarServicoMDFe(kChave, " ", "2026-12-18T09:00:00", "1", ""); }),
            "O número do protocolo precisa ser preenchido.");
  // Nothing was sent.
  EXPECT_TRUE(a.sefaz->Trocas().empty());
}

// A date of 19 characters has no zone and receives the one given, or -03:00 when none is given.
// One that already ends in a zone, such as -02:00, stays as it is even if another is passed. Under
// vm10 a cancellation keeps the bare date, while a confirmation still gets the zone.
TEST(MDFeEventos, TheEventDateTakesTheZoneByLengthVersionAndEvent) {
  AmbienteMDFe a(true);
  struct Caso {
    vizMDFeUtils::TVersaoManualMDFe versao;
    bool confirmacao;
    const char *dh, *fuso, *enviado, *sequencia, *id;
  };
  // The Id carries the sequence in two digits; nSeqEvento as given.
  const Caso casos[] = {
      {vizMDFeUtils::vm30a, false, "2026-12-18T09:00:00", "", "2026-12-18T09:00:00-03:00", "3", "03"},
      {vizMDFeUtils::vm30a, false, "2026-12-18T09:00:00", "-04:00", "2026-12-18T09:00:00-04:00", "12", "12"},
      {vizMDFeUtils::vm30a, false, "2026-12-18T09:00:00-02:00", "-04:00", "2026-12-18T09:00:00-02:00", "3", "03"},
      {vizMDFeUtils::vm30b, false, "2026-12-18T09:00:00", "", "2026-12-18T09:00:00-03:00", "3", "03"},
      {vizMDFeUtils::vm10, false, "2026-12-18T09:00:00", "", "2026-12-18T09:00:00", "3", "03"},
      {vizMDFeUtils::vm10, true, "2026-12-18T09:00:00", "", "2026-12-18T09:00:00-03:00", "3", "03"},
      {vizMDFeUtils::vm30a, true, "2026-12-18T09:00:00", "-05:00", "2026-12-18T09:00:00-05:00", "12", "12"},
  };
  for (const Caso& k : casos) {
    // A new component for each row keeps one row's settings from reaching the next. The peer is
    // shared, so the checks must read its latest request.
    auto c = a.Componente();
    c->VersaoManual = k.versao;
    // This test prepares no schema folder for the other manual versions, and only the text of the
    // request matters here.
    c->ValidarEsquemaAntesEnvio = false;
    // The peer never issued this protocol. Only the request is examined, so its answer to the
    // event is ignored.
    if (k.confirmacao) c->ConfirmarServicoMDFe(kChave, "935000000000001", k.dh, k.sequencia, k.fuso);
    else c->CancelarMDFe(kChave, "935000000000001", "Justificativa <de> teste & cia", k.dh, k.sequencia, k.fuso);
    const std::string corpo = a.sefaz->UltimoPedido().Body;
    EXPECT_EQ(Entre(corpo, "<dhEvento>", "</dhEvento>"), k.enviado) << k.dh << " " << k.fuso << " " << k.versao;
    // The Id is ID, the six-digit event type, the 44-digit key and the sequence in two digits.
    // Sequence 3 of a cancellation gives ID110111, the key, then 03: 54 characters in all.
    EXPECT_NE(corpo.find(std::string("Id=\"ID") + (k.confirmacao ? "110117" : "110111") + kChave + k.id + "\""),
              std::string::npos)
        << corpo;
    EXPECT_NE(corpo.find(std::string("<nSeqEvento>") + k.sequencia + "</nSeqEvento>"), std::string::npos);
    // The caller's justification is escaped.
    if (!k.confirmacao) {
      // The exact text also rules out double escaping, which would turn &amp; into &amp;amp;.
      EXPECT_NE(corpo.find("<xJust>Justificativa &lt;de&gt; teste &amp; cia</xJust>"), std::string::npos) << corpo;
    }
    // The 3.00b envelope has no header.
    EXPECT_EQ(corpo.find("mdfeCabecMsg") == std::string::npos, k.versao == vizMDFeUtils::vm30b);
  }
}

namespace {

// The first file of the folder whose name holds the text.
std::string ArquivoCom(const std::string& aPasta, const std::string& aTrecho) {
  // The order of a directory walk is not defined, so the text must fit a single file for the
  // result to be predictable. A missing folder throws.
  for (const auto& e : fs::directory_iterator(aPasta))
    if (e.path().filename().string().find(aTrecho) != std::string::npos) return e.path().string();
  // An empty result means no match. It has to be checked before use as a path.
  return {};
}

}  // namespace

TEST(MDFeDamdfe, PrintAndPreviewsGoThroughThePrintLayerWithTheStripe) {
  // With a spooler present the print would go to paper and leave no PDF for the checks below.
  if (RodarComando("command -v lp").first == 0) GTEST_SKIP() << "a spooler would really print";
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string nProt = AutorizarManifesto(*c);
  ASSERT_NE(
      c->CancelarMDFe(kChave, nProt, "Carga nao embarcada", "2026-12-18T11:00:00", "1", "").find("<cStat>135</cStat>"),
      std::string::npos);
  c->DAMDFESettings().ModeloRetrato = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/damdfe.rtm";
  c->SetDiretorioTemporario(a.tmp.Path() + "Temp/");
  const std::string mdfe = a.tmp.Read("XmlDestinatario/" + kChave + "-mdfe.xml");
  // The manifest and its cancellation are joined into one text. The component must find both in it
  // and compare their keys before it prints the cancelled stripe.
  const std::string xml = mdfe + a.tmp.Read("XmlDestinatario/" + kChave + "-can.xml");
  std::vector<std::string> linhas;
  c->OnProgress = [&](const std::string& l) { linhas.push_back(l); };
  // Without a spooler the print is a PDF in the temporary folder.
  c->ImprimirMDFe(xml, "", "");
  EXPECT_EQ(linhas.back(), "ImprimirMDFe: Impressão do MDFe finalizada");
  const std::string impresso = ArquivoCom(a.tmp.Path() + "Temp/", ".pdf");
  // The commands below need a real path, so a missing PDF ends the test here.
  ASSERT_FALSE(impresso.empty());
  EXPECT_EQ(RodarComando("qpdf --check '" + impresso + "'").first, 0);
  const std::string texto = RodarComando("pdftotext '" + impresso + "' -").second;
  // The protocol and the stripe show that the authorisation and the cancellation were both read
  // from the joined text, not just the manifest.
  for (const std::string& t : {kChave, nProt, std::string("CANCELADA")})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;

  // The previews hand their pages to whoever shows them.
  std::size_t paginas = 0;
  // The handler is global to the report layer and holds a reference to the local counter. It must
  // be removed before this test returns, or a later preview would write to a variable that no
  // longer exists.
  report::SetPreviewHandler([&](const std::string&, const std::vector<std::string>& p) { paginas += p.size(); });
  c->VisualizarMDFe(xml, "");
  c->PreverMDFe(mdfe, "");
  report::SetPreviewHandler(nullptr);
  EXPECT_GE(paginas, 2u);
  // The export with the preview phrase.
  const std::string pdf = a.tmp.Path() + "previa.pdf";
  c->ExportarPreverDAMDFE(mdfe, "", 1, pdf);
  EXPECT_NE(RodarComando("pdftotext '" + pdf + "' -").second.find("PREVISÃO DE DAMDFE"), std::string::npos);

  // A cancellation of another key does not belong to the manifest; the editor is not installed.
  const std::string outra =
      mdfe + rtl::StringReplace(a.tmp.Read("XmlDestinatario/" + kChave + "-can.xml"), "<chMDFe>" + kChave,
                                "<chMDFe>" + std::string(44, '1'), rtl::rfReplaceAll);
  // The swapped key is 44 ones, so it has the right length and only the comparison can fail.
  // Viewing and printing share this message, while the export has its own wording.
  EXPECT_EQ(Erro([&] { c->VisualizarMDFe(outra, ""); }),
            "Os XMLs de envio e cancelamento informados não pertencem a mesma MDF-e");
  EXPECT_EQ(Erro([&] { c->ImprimirMDFe(outra, "", "PDF"); }),
            "Os XMLs de envio e cancelamento informados não pertencem a mesma MDF-e");
  EXPECT_EQ(Erro([&] { c->ExportarMDFe(outra, "", 1, pdf); }), "Erro ao comparar a chave do MDF-e");
  EXPECT_THROW(c->EditarModeloMDFe(mdfe, ""), EvizMDFeReportException);
  EXPECT_EQ(Erro([&] { c->ImprimirMDFe("", "", ""); }), "O parâmetro aXMLDestinatario não pode ser vazio");
  EXPECT_EQ(Erro([&] { c->PreverMDFe("", ""); }), "Favor preencher o campo aXML");
}

TEST(MDFeEmail, TheProcessedFilesAreBuiltFromTheLogsAndMailed) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string assinado = ManifestoAssinado(*c);
  // The signed text and this answer are kept because the first mail is built from them directly,
  // with no file involved.
  const std::string resposta = c->EnviarMDFeSincrono(assinado);
  const std::string nProt = Entre(resposta, "<nProt>", "</nProt>");
  ASSERT_NE(c->EncerrarMDFe(kChave, nProt, "2026-12-18T10:00:00", "1", "2026-12-18", "31", "3106200", "", "")
                .find("<cStat>135</cStat>"),
            std::string::npos);
  peers::SmtpSink smtp;
  ConfigurarEmailMDFe(a, *c, smtp.Port());
  // The manifest from its send text and answer, with its DAMDFE.
  c->EnviaEmailXMLMDFe(kChave, vizMDFeUtils::toEnvio, assinado, resposta, "", "");
  // The closing from its log files, without a DAMDFE.
  const std::string log = a.tmp.Path() + "Log/";
  // The same two parameters accept file paths as well as XML text: here they point at the logged
  // request and answer of the closing.
  c->EnviaEmailXMLMDFe(kChave, vizMDFeUtils::toEncerramento, ArquivoCom(log, "enc-env"), ArquivoCom(log, "enc-ret"), "",
                       "fiscal@cliente.com.br");
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_NE(msgs[0].Data.find(kChave + "-mdfe.xml"), std::string::npos);
  EXPECT_NE(msgs[0].Data.find(kChave + ".pdf"), std::string::npos);
  // The address given in the call must be the only recipient of this message.
  EXPECT_EQ(msgs[1].Recipients, std::vector<std::string>{"fiscal@cliente.com.br"});
  EXPECT_NE(msgs[1].Data.find(kChave + "-enc.xml"), std::string::npos);
  EXPECT_EQ(msgs[1].Data.find(kChave + ".pdf"), std::string::npos);
  // The attachments are built in this folder and must be removed after sending. is_empty throws if
  // the folder does not exist, so its presence is checked too.
  EXPECT_TRUE(fs::is_empty(a.tmp.Path() + "Temp/"));
  // The texts passed are the ones that worked above, so only the operation can be the reason for
  // the refusal.
  for (auto op : {vizMDFeUtils::toConsultaRecibo, vizMDFeUtils::toStatus, vizMDFeUtils::toPagamentoOperacao})
    EXPECT_EQ(Erro([&] { c->EnviaEmailXMLMDFe(kChave, op, assinado, resposta, "", ""); }),
              "Operação não suportada para este método. Operações suportadas:(toEnvio,toCancelamento,toEncerramento)");
  EXPECT_EQ(Erro([&] { c->EnviaEmailXMLMDFe(kChave, vizMDFeUtils::toEnvio, "<a>", resposta, "", ""); }),
            "Xml do log de envio é inválido");
  // Still two messages: none of the refused calls may have sent mail.
  EXPECT_EQ(smtp.Messages().size(), 2u);
}
