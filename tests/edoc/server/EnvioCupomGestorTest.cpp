// The coupon sends of both manager screens through the document server's peer, which issues the
// coupons with the fiscal kit and a test certificate: an NFC-e and a coupon NF-e authorised and
// stored with the server's XML, the batch as the peer received it, the pre-check refusals, the
// automatic numbering, the mode line of an offline key, and a lost or refused answer settled by the
// resend without a second authorisation; every request with the company's cookie and exact target.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edoc/native/U_eDoc_Nativo.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedCupomNFCe.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"
#include "tests/edoc/server/BalcaoGestor.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

constexpr const char* kCookie = "EdocAPIWeb=cnpj=44332211000105&grupo=LOJA&usuario=balcao&senha=b4lc@o;";
constexpr const char* kChave4601 = "50261244332211000105650010000046011460100017";
constexpr const char* kChave4602 = "50261244332211000105550020000046021460200020";

// The native screen and the server-mode screen carry the same coupon road.
struct EnvioCupom : ::testing::TestWithParam<bool>, testes::BalcaoGestor {
  TF_eDoc_Nativo* f = nullptr;
  ui::TRichEdit* fita = nullptr;
  Edoc::TFormaEmissao normal{1, "Normal", ""};

  EnvioCupom() {
    f = GetParam() ? ui::Create<U_eDoc::TF_eDoc>(ui::Application()) : ui::Create<TF_eDoc_Nativo>(ui::Application());
    fita = f->RichProgresso;
    f->IdHTTP1.ReadTimeout = 1500;
    f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 46, Edoc::oePDV);
  }
  ~EnvioCupom() override {
    if (f) f->Free();
  }
  std::string Cupom(int id, const std::string& coluna) {
    return rtl::VarToStr(
        telas.Db().Scalar("SELECT " + coluna + " FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(id)));
  }
  std::vector<std::string> Pedidos(const std::string& caminho) {
    std::vector<std::string> r;
    for (const auto& p : gestor.Http().Requests())
      if (p.Path == caminho) r.push_back(p.Method == "GET" ? p.Target : p.Body);
    return r;
  }
  void Confere() {
    for (const auto& c : gestor.Cookies()) EXPECT_EQ(c, kCookie);
    EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
    for (const auto& [chave, n] : gestor.AutorizacoesPorChave()) EXPECT_EQ(n, 1) << chave;
  }
  std::string Fita() const { return fita->PlainText(); }
};

// An NFC-e and a coupon NF-e are authorised: protocol and key on the coupon, the server's signed
// document stored (it passes the schema), the batch stored as it went out, and the consult asked
// with the kind's own fields.
TEST_P(EnvioCupom, CouponsAreAuthorisedAndStoredWithTheServersDocument) {
  EXPECT_TRUE(f->EnviarNFCe(4601, fita, normal, Edoc::teNFCE)) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "A") << Fita();
  EXPECT_EQ(Cupom(4601, "NUMERO_PROTOCOLO"), gestor.Documentos()[kChave4601].protocolo);
  EXPECT_EQ(Cupom(4601, "CHAVE_ACESSO"), kChave4601);
  const std::string xml = Cupom(4601, "XML_SEFAZ");
  EXPECT_EQ(nfeteste::ValidarComXmllint(xml, "procNFe_v4.00.xsd", amb.Pasta()), "");
  EXPECT_NE(xml.find("<mod>65</mod>"), std::string::npos);
  const std::string txt2 = Cupom(4601, "TXT2");
  EXPECT_EQ(txt2.rfind("Formato=tx2\r\nNumLote=", 0), 0u) << txt2;
  ASSERT_EQ(gestor.Lotes().size(), 1u);
  EXPECT_EQ(gestor.Lotes().begin()->second, txt2);
  EXPECT_NE(txt2.find("\r\nImpressora=BALCAO1-TERMICA\r\n"), std::string::npos);
  EXPECT_EQ(txt2.find("ignorarmodo"), std::string::npos);
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfce/consulta").at(0),
            std::string("/EdocAPIWeb/nfce/consulta?&Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,"
                        "dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TvizNFCe&Filtro=chave=") +
                kChave4601 + "&Ordem=handle%20desc");
  EXPECT_NE(Fita().find("   Autorizado o uso da NFCe"), std::string::npos) << Fita();
  EXPECT_NE(Cupom(4601, "LOG_OPERACAO_VENDA").find("Início do Envio da NFCe a SEFAZ"), std::string::npos);
  // A coupon in print form "E" was printed by the server on authorisation: no print request.
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfce/imprime").empty());

  fita->Clear();
  EXPECT_TRUE(f->EnviarNFCe(4602, fita, normal, Edoc::TeNFE)) << Fita();
  EXPECT_EQ(Cupom(4602, "SITUACAO"), "A") << Fita();
  EXPECT_NE(Cupom(4602, "XML_SEFAZ").find("<mod>55</mod>"), std::string::npos);
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfe/consulta").at(0),
            std::string("/EdocAPIWeb/nfe/consulta?&Campos=nprotenvio,chave,") + (GetParam() ? "cstat," : "") +
                "xmotivo,situacao,envemail,email,"
                        "dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TvizNFe&Filtro=chave=" +
                kChave4602 + "&Ordem=handle%20desc");
  EXPECT_NE(Fita().find("   Autorizado o uso da NFe"), std::string::npos) << Fita();
  Confere();
}

// Only a coupon in typing is sent, a contingency needs its reason, and a server that numbers the
// documents itself is refused before anything changes.
TEST_P(EnvioCupom, RefusalsSendNothing) {
  telas.Usuario("expect-contains \"Somente é permitido enviar NFCe em Digitação\"\nanswer OK\n");
  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 4603"});
  EXPECT_FALSE(f->EnviarNFCe(4603, fita, normal, Edoc::teNFCE));
  telas.Usuario("expect-contains \"Informe o motivo da Contingência\"\nanswer OK\n");
  EXPECT_FALSE(f->EnviarNFCe(4604, fita, Edoc::TFormaEmissao{9, "Contingência OFFLINE", ""}, Edoc::teNFCE));
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfce/envia").empty());
  gestor.NumeracaoAutomatica(true);
  EXPECT_FALSE(f->EnviarNFCe(4601, fita, normal, Edoc::teNFCE));
  EXPECT_NE(Fita().find("automática ativa no GestorEdoc."), std::string::npos) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "D");
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfce/envia").empty());
  Confere();
}

// A key made offline (emission digit 9) sent in normal mode asks the server to keep the key's mode;
// the emission code of a coupon already transmitted is not rewritten.
TEST_P(EnvioCupom, AnOfflineKeySentNormallyCarriesTheModeLine) {
  // Transmitted before: its emission code stays the key's.
  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET ID_TRANSMITIDO = 1 WHERE ID_CUPOM = 4604"});
  f->EnviarNFCe(4604, fita, normal, Edoc::teNFCE);
  EXPECT_EQ(Cupom(4604, "TIPO_EMISSAO_NFCE"), "9");
  const auto form = peers::GestorEdocPeer::Formulario(Pedidos("/EdocAPIWeb/nfce/envia").at(0));
  ASSERT_EQ(form.size(), 1u);
  EXPECT_EQ(form[0].first, "arquivo");
  EXPECT_EQ(form[0].second, Cupom(4604, "TXT2"));
  const std::string txt2 = Cupom(4604, "TXT2");
  EXPECT_EQ(txt2.substr(txt2.size() - 18), "ignorarmodo=true\r\n") << txt2;
  Confere();
}

// The answer lost after the server did the work, or a 500: the coupon waits in processing and the
// resend settles it from the server (authorised there) or sends it again (unknown there), never
// authorising a key twice.
TEST_P(EnvioCupom, LostOrRefusedAnswersAreSettledByTheResend) {
  gestor.Falha(peers::GestorEdocFalha::Derruba, 0, "/EdocAPIWeb/nfce/envia");
  EXPECT_FALSE(f->EnviarNFCe(4601, fita, normal, Edoc::teNFCE));
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "P") << Fita();
  EXPECT_TRUE(f->ReenviarNFCe(4601, fita, normal, "CAIXA", Edoc::teNFCE, 0)) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "A");
  EXPECT_EQ(Cupom(4601, "NUMERO_PROTOCOLO"), gestor.Documentos()[kChave4601].protocolo);
  // Settled by the resend, it keeps the server's document as the send does (before, nothing: its
  // export, print and mail had no XML).
  EXPECT_EQ(nfeteste::ValidarComXmllint(Cupom(4601, "XML_SEFAZ"), "procNFe_v4.00.xsd", amb.Pasta()), "");

  gestor.Falha(peers::GestorEdocFalha::Erro500, 0, "/EdocAPIWeb/nfce/envia");
  EXPECT_FALSE(f->EnviarNFCe(4603, fita, normal, Edoc::teNFCE));
  EXPECT_EQ(Cupom(4603, "SITUACAO"), "P") << Fita();
  EXPECT_TRUE(f->ReenviarNFCe(4603, fita, normal, "CAIXA", Edoc::teNFCE, 0)) << Fita();
  EXPECT_EQ(Cupom(4603, "SITUACAO"), "A") << Fita();
  EXPECT_EQ(nfeteste::ValidarComXmllint(Cupom(4603, "XML_SEFAZ"), "procNFe_v4.00.xsd", amb.Pasta()), "");
  // Authorised at both ends: nothing more to do.
  const std::size_t pedidos = gestor.Http().Requests().size();
  EXPECT_TRUE(f->ReenviarNFCe(4603, fita, normal, "CAIXA", Edoc::teNFCE, 0));
  EXPECT_EQ(gestor.Http().Requests().size(), pedidos + 1);
  EXPECT_EQ(gestor.AutorizacoesPorChave().size(), 2u);
  Confere();
}

// A resolve that gets no answer (500, dropped) leaves the coupon in processing and discards
// nothing; the resend settles it from the server.
TEST_P(EnvioCupom, AResolveWithoutAnswerKeepsTheCouponInProcessing) {
  gestor.ProcessamentoPendente(1);
  EXPECT_FALSE(f->EnviarNFCe(4601, fita, normal, Edoc::teNFCE)) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "P") << Fita();
  for (auto falha : {peers::GestorEdocFalha::Erro500, peers::GestorEdocFalha::Derruba}) {
    gestor.Falha(falha, 0, "/EdocAPIWeb/nfce/resolve");
    f->ResolverNFCe(4601, kChave4601, fita, Edoc::teNFCE);
    EXPECT_EQ(Cupom(4601, "SITUACAO"), "P") << Fita();
    EXPECT_NE(Fita().find("continua em processamento"), std::string::npos) << Fita();
    EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfce/descarta").empty());
  }
  // The dropped resolve did its work at the server: the resend takes the authorisation from there.
  EXPECT_TRUE(f->ReenviarNFCe(4601, fita, normal, "CAIXA", Edoc::teNFCE, 0)) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "A") << Fita();
  Confere();
}

// The NFC-e status answer cut into environment, mode, contingency and authority states; an
// unknown mode text leaves the mode at normal.
TEST(StatusNFCe, TheStatusAnswerIsCutIntoItsParts) {
  struct Caso {
    const char* modo;
    int esperado;
  };
  for (const Caso& c : {Caso{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"DPEC", 2}, {"SCAN", 3}, {"OFFLINE", 0}}) {
    const Edoc::TStatusNFCe s = TF_eDoc_Nativo::ValidarStatusNFCe(
        std::string("AMBIENTE=Homologação\r\nMODOATUAL=") + c.modo +
        "\r\nSCAN=107|Serviço em Operação\r\nNORMAL=108|Serviço Paralisado Momentaneamente\r\n[Estatística]\r\n"
        "Lotes=3\r\n");
    EXPECT_EQ(s.Modo, c.esperado) << c.modo;
    EXPECT_EQ(s.Ambiente, "Homologação");
    EXPECT_EQ(s.SitScan, "Serviço em Operação");
    EXPECT_EQ(s.SitSefaz, "Serviço Paralisado Momentaneamente");
  }
}

INSTANTIATE_TEST_SUITE_P(Telas, EnvioCupom, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Servidor" : "Nativo"); });

}  // namespace
