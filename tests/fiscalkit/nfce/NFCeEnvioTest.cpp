// The NFC-e component against the tax authority's loopback peer: status, synchronous authorisation
// of a signed coupon with its authorised file, the query by key, a lost answer that is settled by
// the key before anything is sent again, the asynchronous lot behind its date gate with the
// receipt query and the recipient files from the logs, and the size limit of a lot.
#include <gtest/gtest.h>

#include <filesystem>

#include "NFCeAmbiente.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "tests/support/Command.h"

using namespace vizNFCe;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

using nfce_fixture::Mensagem;

// The cStat of the answer's protocol ("" when it has none).
std::string Cstat(const std::string& aResposta) {
  const auto p = aResposta.find("<infProt");
  return p == std::string::npos ? "" : GetValueTag("cStat", aResposta.substr(p));
}

TEST(NFCeEnvio, StatusAndSynchronousAuthorisationWriteTheAuthorisedFile) {
  nfceteste::Ambiente a;
  peers::SefazPeerOptions o;
  o.CSCs = {{"1", nfceteste::kCSC}};  // the peer recomputes each QR hash with the CSC it holds
  auto& sefaz = a.IniciarSefaz(o);
  EXPECT_EQ(GetValueTag("cStat", a.c.StatusDoServico()), "107");
  // A coupon whose QR code was made with another CSC is refused and written nowhere.
  a.c.DanfceSettings().TokenNFCe = "OUTROCSC0000000000";
  const std::string errada = a.Assinada(999);
  a.c.DanfceSettings().TokenNFCe = nfceteste::kCSC;
  EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("1", errada, false)), "464");
  EXPECT_FALSE(fs::exists(a.c.DiretorioXmlDestinatario() + ExtrairChaveNFe(errada) + "-nfce.xml"));
  EXPECT_EQ(sefaz.AutorizacoesPorChave().count(ExtrairChaveNFe(errada)), 0u);
  const std::string nota = a.Assinada(1001);
  const std::string chave = ExtrairChaveNFe(nota);
  const std::string r = a.c.EnviarNFSincrono("1", nota, false);
  EXPECT_EQ(Cstat(r), "100") << r;
  const std::string arquivo = a.c.DiretorioXmlDestinatario() + chave + "-nfce.xml";
  ASSERT_TRUE(fs::exists(arquivo));
  const auto lint = test_support::RunCommand("xmllint --noout --schema '" + std::string(KORDA_SCHEMA_DIR) +
                                             "/nfe/PL_009_V4/procNFe_v4.00.xsd' '" + arquivo + "' 2>&1");
  EXPECT_EQ(lint.rc, 0) << lint.out;
  EXPECT_EQ(sefaz.AutorizacoesPorChave()[chave], 1);
  EXPECT_EQ(Cstat(a.c.ConsultarNF(chave)), "100");
}

// How many authorisation requests for the key the peer processed.
int Envios(const peers::SefazPeer& aSefaz, const std::string& aChave) {
  int n = 0;
  for (const auto& t : aSefaz.Trocas())
    if (t.Servico == "NFeAutorizacao4" && t.Pedido.find(aChave) != std::string::npos) ++n;
  return n;
}

// A send that fails is an error and writes nothing; sending again asks for the key first, so a
// coupon the authority already holds is never sent twice, and one it never got is sent once more.
TEST(NFCeEnvio, AFailedSendIsSettledByTheKeyBeforeAnyResend) {
  struct Caso {
    const char* nome;
    peers::SefazFalha falha;
  } casos[] = {
      {"queda depois de autorizar", peers::SefazFalha::QuedaAposGravar},
      {"resposta atrasada", peers::SefazFalha::Atraso},
      {"resposta malformada", peers::SefazFalha::XmlMalformado},
      {"erro 5xx", peers::SefazFalha::Erro5xx},  // nothing done: the second send is the one processed
  };
  nfceteste::Ambiente a;
  peers::SefazPeerOptions o;
  // Well beyond the client's read time-out: libcurl averages the transfer speed over several seconds.
  o.AtrasoMs = 10000;
  auto& sefaz = a.IniciarSefaz(o);
  a.c.TimeOut = 700;
  int numero = 2001;
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    const std::string nota = a.Assinada(numero++);
    const std::string chave = ExtrairChaveNFe(nota);
    const std::string arquivo = a.c.DiretorioXmlDestinatario() + chave + "-nfce.xml";
    sefaz.FalharProximos({{k.falha}});
    EXPECT_NE(Mensagem([&] { a.c.EnviarNFSincrono("1", nota, false); }).find("NFC-e"), std::string::npos);
    EXPECT_FALSE(fs::exists(arquivo));
    EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("2", nota, false)), "100");
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_EQ(Envios(sefaz, chave), 1);
    EXPECT_EQ(sefaz.AutorizacoesPorChave()[chave], 1);
    // The query by key writes the authorised file as well.
    fs::remove(arquivo);
    EXPECT_EQ(Cstat(a.c.ConsultarNF(chave)), "100");
    EXPECT_TRUE(fs::exists(arquivo));
  }
}

// A coupon the authority denies (302, its recipient irregular) keeps the denial as "<key>-den.xml",
// never as an authorised file, and a resend settles it by the key without sending again; with
// SalvarLogsEmDisco off neither a denial nor an authorisation writes a file. Before the mend the
// denial wrote no file at all.
TEST(NFCeEnvio, ADeniedCouponKeepsItsDenialFile) {
  nfceteste::Ambiente a;
  peers::SefazPeerOptions o;
  o.DestinatariosIrregulares = {"12345678909"};
  auto& sefaz = a.IniciarSefaz(o);
  const std::string pasta = a.c.DiretorioXmlDestinatario();
  const std::string nota = a.Assinada(4001), chave = ExtrairChaveNFe(nota);
  EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("1", nota, false)), "302");
  const std::string den = pasta + chave + "-den.xml";
  ASSERT_TRUE(fs::exists(den));
  EXPECT_FALSE(fs::exists(pasta + chave + "-nfce.xml"));
  const std::string proc = rtl::LoadFileBytes(den);
  EXPECT_EQ(GetValueTag("cStat", proc.substr(proc.find("<infProt"))), "302");
  const auto lint = test_support::RunCommand("xmllint --noout --schema '" + std::string(KORDA_SCHEMA_DIR) +
                                             "/nfe/PL_009_V4/procNFe_v4.00.xsd' '" + den + "' 2>&1");
  EXPECT_EQ(lint.rc, 0) << lint.out;
  // Sent again: the key answers the denial, nothing goes twice, and the file is written from the query.
  fs::remove(den);
  EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("2", nota, false)), "302");
  EXPECT_TRUE(fs::exists(den));
  EXPECT_EQ(Envios(sefaz, chave), 1);
  a.c.SalvarLogsEmDisco = false;
  nfce_fixture::Linhas l = nfce_fixture::Cupom(pl_009o, 2, "4002", "");
  for (auto& [k, v] : l)
    if (k == "CPF_E03") v = "98765432100";
  const std::string regular = a.c.AssinarNota(a.Converter(nfceteste::Tx2(l)));
  const std::string negada = a.Assinada(4003);
  EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("3", regular, false)), "100");
  EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("4", negada, false)), "302");
  for (const std::string& k : {ExtrairChaveNFe(regular), ExtrairChaveNFe(negada)})
    for (const char* sufixo : {"", "-nfce.xml", "-den.xml"}) EXPECT_FALSE(fs::exists(pasta + k + sufixo)) << k << sufixo;
}

// Every asynchronous send is refused from the day the service was switched off in the environment,
// before its arguments are looked at.
TEST(NFCeEnvio, TheAsynchronousSendIsRefusedFromItsCutOffDate) {
  struct Caso {
    TAmbienteKind ambiente;
    int ano, mes, dia;
    bool recusado;
  } casos[] = {{akHomologacao, 2023, 7, 23, false}, {akHomologacao, 2023, 7, 24, true},
               {akProducao, 2023, 9, 3, false},    {akProducao, 2023, 9, 4, true},
               {akProducao, 2023, 8, 1, false},    {akHomologacao, 2023, 8, 1, true}};
  nfceteste::Ambiente a;
  for (const auto& k : casos) {
    SCOPED_TRACE(std::to_string(k.ambiente) + " " + std::to_string(k.mes) + "/" + std::to_string(k.dia));
    a.c.Ambiente = k.ambiente;
    a.c.Relogio = [&] { return rtl::EncodeDate(k.ano, k.mes, k.dia) + 0.9; };
    const std::string m = Mensagem([&] { a.c.EnviarNF("1", " ", false); });
    EXPECT_EQ(m, k.recusado ? "Envio assíncrono desativado pela SEFAZ devido à implantação da nota técnica 2023.002"
                            : "Favor preencher o parâmetro aLoteNotas");
  }
}

// Before the cut-off: a lot of two coupons gets a receipt, the receipt query writes each coupon's
// file from the send log its marker names, and the same file comes from the logs on request. A
// lot whose answer was lost is settled by the query of each key.
TEST(NFCeEnvio, AnAsynchronousLotIsAuthorisedThroughItsReceipt) {
  nfceteste::Ambiente a;
  auto& sefaz = a.IniciarSefazComCSC();
  a.c.Relogio = [] { return rtl::EncodeDate(2023, 7, 20); };
  a.c.ValidarEsquemaAntesEnvio = true;
  std::vector<std::string> avisados;
  a.c.OnXmlDestinatario = [&](const std::string& f) { avisados.push_back(f); };
  const std::string n1 = a.Assinada(6001), n2 = a.Assinada(6002);
  const std::string c1 = ExtrairChaveNFe(n1), c2 = ExtrairChaveNFe(n2);
  const std::string pasta = a.c.DiretorioXmlDestinatario();
  const std::string r = a.c.EnviarNF("7", n1 + n2, false);
  EXPECT_EQ(GetValueTag("cStat", r), "103") << r;
  const std::string recibo = ObterNumeroRecibo(r);
  ASSERT_EQ(recibo.size(), 15u);
  for (const auto& marcador : {recibo, c1, c2})
    EXPECT_EQ(rtl::LoadFileBytes(pasta + marcador), "env-lot=7-env-lot.xml") << marcador;
  EXPECT_EQ(GetValueTag("cStat", a.c.ConsultarRecibo(recibo)), "104");
  for (const auto& chave : {c1, c2}) {
    const std::string arquivo = pasta + chave + "-nfce.xml";
    ASSERT_TRUE(fs::exists(arquivo)) << chave;
    const auto lint = test_support::RunCommand("xmllint --noout --schema '" + std::string(KORDA_SCHEMA_DIR) +
                                               "/nfe/PL_009_V4/procNFe_v4.00.xsd' '" + arquivo + "' 2>&1");
    EXPECT_EQ(lint.rc, 0) << lint.out;
    rtl::TStringList erros;
    EXPECT_TRUE(a.c.ValidarArquivoXmlDestinatario(rtl::LoadFileBytes(arquivo), &erros)) << erros.Text();
    EXPECT_FALSE(fs::exists(pasta + chave)) << "the key's marker is used up";
  }
  EXPECT_EQ(avisados, (std::vector<std::string>{pasta + c1 + "-nfce.xml", pasta + c2 + "-nfce.xml"}));
  EXPECT_FALSE(fs::exists(pasta + recibo));
  // From the logs, on request: the same nfeProc; a log that answers neither kind finds no protocol.
  const std::string proc = a.c.GerarXMLEnvioDestinatario(c2, "7-env-lot.xml", recibo + "-pro-rec.xml", "");
  EXPECT_EQ(proc, rtl::Trim(rtl::LoadFileBytes(pasta + c2 + "-nfce.xml")));
  EXPECT_NE(proc.find("<nfeProc"), std::string::npos) << proc;
  EXPECT_NE(Mensagem([&] { a.c.GerarXMLEnvioDestinatario(c2, "7-env-lot.xml", "<outro/>", ""); }), "");
  EXPECT_EQ(Mensagem([&] { a.c.ConsultarRecibo("12345678901234"); }),
            "Número do Recibo deve ter exatamente 15 dígitos: 12345678901234");
  // The answer of the next lot is lost after the authority authorised it: the markers remain and
  // the query of the key writes the file; a resend is refused as a duplicate.
  const std::string n3 = a.Assinada(6003), c3 = ExtrairChaveNFe(n3);
  sefaz.FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  EXPECT_NE(Mensagem([&] { a.c.EnviarNF("8", n3, false); }).find("Consulte as chaves do lote"), std::string::npos);
  EXPECT_TRUE(fs::exists(pasta + c3));
  EXPECT_EQ(Cstat(a.c.ConsultarNF(c3)), "100");
  EXPECT_TRUE(fs::exists(pasta + c3 + "-nfce.xml"));
  const std::string reenvio = a.c.EnviarNF("9", n3, false);
  EXPECT_EQ(Cstat(a.c.ConsultarRecibo(ObterNumeroRecibo(reenvio))), "204");
  EXPECT_EQ(sefaz.AutorizacoesPorChave()[c3], 1);
}

// The size limit, in thousands of characters (written with the decimal comma whatever the process
// locale); a lot over it still passes the signature and schema
// checks before it goes zipped.
TEST(NFCeEnvio, ALotOverTheLimitIsCheckedAndGoesZipped) {
  nfceteste::Ambiente a;
  struct Caso {
    std::size_t tamanho;
    const char* erro;
  } casos[] = {{500000, ""}, {500001, "O Lote de NFCes possui 500,001 KB ultrapassando o limite de 500 KB."}};
  for (const auto& k : casos) EXPECT_EQ(Mensagem([&] { a.c.ValidarTamanhoArquivoEnvio(std::string(k.tamanho, 'x')); }), k.erro);
  auto& sefaz = a.IniciarSefazComCSC();
  a.c.ValidarEsquemaAntesEnvio = true;
  a.c.MaxSizeLoteEnvio = 1;
  EXPECT_EQ(Mensagem([&] { a.c.EnviarNFSincrono("1", a.Converter(nfceteste::Tx2(nfce_fixture::Cupom(pl_009o))), false); }),
            "A nota não possui assinatura");
  const std::string nota = a.Assinada(6101);
  std::string invalida = nota;
  invalida.replace(invalida.find("<natOp>"), 7, "<natOpx>");
  invalida.replace(invalida.find("</natOp>"), 8, "</natOpx>");
  EXPECT_NE(Mensagem([&] { a.c.EnviarNFSincrono("1", invalida, false); }), "");
  EXPECT_EQ(Cstat(a.c.EnviarNFSincrono("1", nota, false)), "100");
  const auto trocas = sefaz.Trocas();
  ASSERT_FALSE(trocas.empty());
  EXPECT_NE(trocas.back().Pedido.find("<indSinc>1</indSinc>"), std::string::npos);
  EXPECT_TRUE(trocas.back().Zipado);
}

// Each note's header (with one sample item) and each item (in a sample header) are checked on
// their own; every failure is listed and one error closes the check.
TEST(NFCeEnvio, TheItemCheckListsEachHeaderAndItemFailure) {
  nfceteste::Ambiente a;
  const std::string boa = a.Assinada(6201);
  std::string ruim = a.Assinada(6202);
  ruim.replace(ruim.find("<natOp>"), 7, "<natOpx>");
  ruim.replace(ruim.find("</natOp>"), 8, "</natOpx>");
  const auto ncm = ruim.find("<NCM>", ruim.find("<det nItem=\"2\""));
  ASSERT_NE(ncm, std::string::npos);
  ruim.replace(ncm + 5, 8, "ABCDEFGH");
  const std::string erro = "O arquivo contém 1 ou mais erros no de validação de esquema.";
  a.c.ValidarEsquemaAntesEnvio = false;
  EXPECT_EQ(Mensagem([&] { a.c.ValidarLoteItem("1", boa + ruim); }), "");
  EXPECT_EQ(a.c.ErrosValidador().Count(), 0u);
  a.c.ValidarEsquemaAntesEnvio = true;
  EXPECT_EQ(Mensagem([&] { a.c.ValidarLoteItem("1", boa); }), "");
  EXPECT_EQ(Mensagem([&] { a.c.ValidarLoteItem("1", boa + "\r\n" + ruim); }), erro);
  const auto linhas = a.c.ErrosValidador().Lines();
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].rfind("Lote: 2 - ", 0), 0u) << linhas[0];
  EXPECT_NE(linhas[0].find("natOpx"), std::string::npos) << linhas[0];
  EXPECT_EQ(linhas[1].rfind("Lote: 2 - Item: 2 - ", 0), 0u) << linhas[1];
  EXPECT_NE(linhas[1].find("NCM"), std::string::npos) << linhas[1];
  EXPECT_EQ(Mensagem([&] { a.c.ValidarLoteItem("lote-á", boa); }), "Numero do Lote não pode conter acento: lote-á");
  EXPECT_EQ(a.c.ErrosValidador().Count(), 0u);
}

}  // namespace
