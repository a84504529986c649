// The point of sale's coupon operations of the manager through the document server's peer: the
// set-up from the point of sale's parameters, cancellation together with the database (accepted,
// refused, after a cash closing), voiding, resolve and discard, the e-mail and the reprint, and
// the coupon log; every request with the company's exact cookie line and form. The CF-e resend
// and cancellation through the terminal's SAT host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edoc/control/U_SAT.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/SeedCupomSat.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/foundation/utilities/Segredos.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocPeer.h"
#include "tests/edoc/server/BalcaoGestor.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

constexpr const char* kChave = "50261244332211000105650010000009011123456780";
constexpr const char* kCookie = "EdocAPIWeb=cnpj=44332211000105&grupo=PDV&usuario=caixa&senha=pdv;";

struct CupomGestor : ::testing::Test {
  BaseTelas telas;
  peers::GestorEdocPeer gestor;
  TF_eDoc_Nativo* f = nullptr;
  ui::TRichEdit* fita = nullptr;

  CupomGestor() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    gestor.CadastraEmpresa("44332211000105", {"PDV", "caixa", "pdv"});
    peers::GestorEdocPeer::Documento d;
    d.protocolo = "150260000000901";
    d.motivo = "Autorizado o uso da NFC-e";
    gestor.CadastraDocumento(kChave, d);
    telas.Db().Exec({
        "INSERT INTO KORDA_PDV.PARAMETRO_EMPRESA (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFCE, EDOC_HOST, EDOC_PORTA, "
        "EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR, VERSAO_XML_NFCE, VERSAO_XML) VALUES (44, 2, "
        "'127.0.0.1', '" + gestor.Porta() + "', 'PDV', 'caixa', 'pdv', '|', '4.00', '4.00')",
        "INSERT INTO KORDA_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, DESCRICAO, ATIVO, NFCE_IMPRESSORA, FORMA_IMPRESSAO) "
        "VALUES (7, 44, 'Caixa 1', 1, 'Caixa 1 & Balcão', 'E')",
        "INSERT INTO KORDA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SERIE, SITUACAO, "
        "CHAVE_ACESSO, TIPO_EMISSAO_NFCE, CRIACAO_DATA) VALUES (901, 44, 7, 901, '1', 'A', '" + std::string(kChave) +
            "', 1, SYSDATE - 1)",
        "INSERT INTO KORDA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, ATIVO) VALUES "
        "(5, 'Crédito loja', '05', 1)",
        "INSERT INTO KORDA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, VALOR, "
        "RECEBIMENTO_ENVIADO) VALUES (9011, 901, 5, 58.9, 1)",
    });
    f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    fita = f->RichProgresso;
    f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 7, Edoc::oePDV);
  }
  ~CupomGestor() override {
    if (f) f->Free();
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Cupom(const std::string& coluna) {
    return Valor("SELECT " + coluna + " FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 901");
  }
  std::vector<std::string> Pedidos(const std::string& caminho) {
    std::vector<std::string> r;
    for (const auto& p : gestor.Http().Requests())
      if (p.Path == caminho) r.push_back(p.Method == "GET" ? p.Target : p.Body);
    return r;
  }
  void ConfereCookies() {
    for (const auto& c : gestor.Cookies()) EXPECT_EQ(c, kCookie);
    EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
  }
  std::string Fita() const { return fita->PlainText(); }
};

// An accepted cancellation is stored with the server's protocol, the receipts to send again and
// the pending mark; the user's justification reaches the server as typed (encoded, so its "&"
// and "=" add no field); the coupon's log is kept as the panel shows it.
TEST_F(CupomGestor, CancellationStandsOrFallsWithTheServersAnswer) {
  telas.Usuario("");
  const std::string justificativa = "Cliente desistiu & pediu estorno=total; ação";
  f->CancelarNFCe(901, kChave, justificativa, fita, "OPERADOR", Edoc::teNFCE);
  EXPECT_EQ(Cupom("SITUACAO"), "C") << Fita();
  EXPECT_EQ(Cupom("CANCELAMENTO_MOTIVO"), justificativa);
  EXPECT_EQ(Cupom("CANCELAMENTO_USER"), "OPERADOR");
  EXPECT_EQ(Cupom("SITUACAO_WS_OFFLINE"), "P");
  EXPECT_FALSE(Cupom("CANCELAMENTO_DATA").empty());
  EXPECT_EQ(Cupom("CANCELAMENTO_PROTOCOLO"), gestor.Documentos()[kChave].nprotcanc);
  EXPECT_EQ(Valor("SELECT RECEBIMENTO_ENVIADO FROM KORDA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 901"), "0");
  ASSERT_EQ(gestor.Cancelamentos().size(), 1u);
  EXPECT_EQ(gestor.Cancelamentos()[0].second, justificativa);
  const auto form = peers::GestorEdocPeer::Formulario(Pedidos("/EdocAPIWeb/nfce/cancela").at(0));
  ASSERT_EQ(form.size(), 4u);
  EXPECT_EQ(form[2], (std::pair<std::string, std::string>{"CNPJ", "44332211000105"}));
  EXPECT_EQ(form[3], (std::pair<std::string, std::string>{"Grupo", "PDV"}));
  EXPECT_NE(Fita().find("   Evento Registrado e Vinculado a NFCe!"), std::string::npos) << Fita();
  EXPECT_NE(Cupom("LOG_OPERACAO_VENDA").find("Cancelando NFCe..."), std::string::npos);
  EXPECT_NE(Cupom("LOG_OPERACAO_VENDA").find("   Evento Registrado e Vinculado a NFCe!"), std::string::npos);
  ConfereCookies();
}

TEST_F(CupomGestor, ARefusedOrForbiddenCancellationLeavesTheCouponAuthorised) {
  // Refused by the server: logged in red, rolled back.
  gestor.RecusaCupomSat("218", "Rejeição: Prazo de cancelamento superior ao previsto");
  f->CancelarNFCe(901, kChave, "Desistência", fita, "OPERADOR", Edoc::teNFCE);
  EXPECT_EQ(Cupom("SITUACAO"), "A");
  EXPECT_EQ(Cupom("CANCELAMENTO_MOTIVO"), "");
  EXPECT_EQ(Valor("SELECT RECEBIMENTO_ENVIADO FROM KORDA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 901"), "1");
  EXPECT_NE(Fita().find("Prazo de cancelamento superior"), std::string::npos) << Fita();
  // After the terminal's cash closing: refused before the server is asked.
  telas.Db().Exec({"INSERT INTO KORDA_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (1, 7, "
                   "SYSDATE)"});
  telas.Usuario("expect-message \"Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já "
                "realizado.\"\nanswer OK\n");
  EXPECT_THROW(f->CancelarNFCe(901, kChave, "Desistência", fita, "OPERADOR", Edoc::teNFCE), rtl::EAbort);
  EXPECT_EQ(Cupom("SITUACAO"), "A");
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfce/cancela").size(), 1u);
  // Not authorised: the warning, nothing sent.
  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 901"});
  telas.Usuario("expect-contains \"Somente é permitido cancelar uma nota fiscal de consumidor eletrônica\"\n"
                "answer OK\n");
  f->CancelarNFCe(901, kChave, "Desistência", fita, "OPERADOR", Edoc::teNFCE);
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfce/cancela").size(), 1u);
  ConfereCookies();
}

// Voiding sends the year's last two digits and the typed values encoded; a rejection, and the
// granted voiding (code 102) too, raises only when asked to, with the answer's description.
TEST_F(CupomGestor, VoidingSendsTheShortYearAndRaisesOnlyWhenAsked) {
  U_KORDA::TRetornoManager r = f->InutilizarNFCe("1", "950", "955", "Falha & salto de numeração", false, Edoc::teNFCE);
  EXPECT_EQ(r.codigoRetorno, "102");
  EXPECT_FALSE(r.protocolo.empty());
  ASSERT_EQ(gestor.Inutilizacoes().size(), 1u);
  const auto i = gestor.Inutilizacoes()[0];
  EXPECT_EQ(i.ano, rtl::FormatDateTime("yy", rtl::Now()));
  EXPECT_EQ(i.justificativa, "Falha & salto de numeração");
  EXPECT_EQ(i.cnpj, "44332211000105");
  try {
    f->InutilizarNFCe("1", "956", "960", "Falha", true, Edoc::teNFCE);
    ADD_FAILURE() << "a voiding of code 102 asked to raise did not";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), r.descricaoRetorno);
  }
  EXPECT_EQ(gestor.Inutilizacoes().size(), 2u);
  gestor.RecusaInutilizacao(true);
  r = f->InutilizarNFCe("1", "950", "955", "Falha", false, Edoc::teNFCE);
  EXPECT_EQ(r.codigoRetorno, "241");
  EXPECT_NE(r.retorno_completo.find("Rejeição"), std::string::npos);
  gestor.RecusaInutilizacao(true);
  EXPECT_THROW(f->InutilizarNFCe("1", "950", "955", "Falha", true, Edoc::teNFCE), std::exception);
  ConfereCookies();
}

// A coupon the server keeps in processing is resolved there and stored authorised; one the
// server does not know is not resolved (the resend looks after it).
TEST_F(CupomGestor, ResolveSettlesTheCouponsTheServerHolds) {
  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'P', NUMERO_PROTOCOLO = NULL WHERE ID_CUPOM = 901"});
  peers::GestorEdocPeer::Documento d;
  d.situacao = "RECEBIDA";
  d.cstat = "105";
  d.motivo = "Lote em processamento";
  gestor.CadastraDocumento(kChave, d);
  f->ResolverNFCe(901, kChave, fita, Edoc::teNFCE);
  EXPECT_EQ(Cupom("SITUACAO"), "A") << Fita();
  EXPECT_EQ(Cupom("NUMERO_PROTOCOLO"), gestor.Documentos()[kChave].protocolo);
  const auto form = peers::GestorEdocPeer::Formulario(Pedidos("/EdocAPIWeb/nfce/resolve").at(0));
  EXPECT_EQ(form, (std::vector<std::pair<std::string, std::string>>{{"chaveNota", kChave}}));
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfce/consulta").at(0),
            std::string("/EdocAPIWeb/nfce/consulta?limite=1&Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,"
                        "email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TvizNFCe&"
                        "Filtro=chave=") + kChave);
  // Unknown at the server: nothing is resolved nor discarded, the coupon waits.
  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 901"});
  gestor.EsqueceDocumento(kChave);
  f->ResolverNFCe(901, kChave, fita, Edoc::teNFCE);
  EXPECT_EQ(Cupom("SITUACAO"), "P") << Fita();
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfce/resolve").size(), 1u);
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfce/descarta").empty());
  // The point of sale's log is stored as the panel shows it, accents and all.
  EXPECT_NE(Cupom("LOG_OPERACAO_VENDA").find("Somente os Cupons com a situação em"), std::string::npos);
  ConfereCookies();
}

// The e-mail log names the addresses in every case, also when the server's answer raised; an empty
// list asks nothing.
TEST_F(CupomGestor, TheMailLogNamesTheAddressesInEveryCase) {
  f->EnviarEmailNFCe(901, "", kChave, fita, Edoc::teNFCE);
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfce/email").empty());
  EXPECT_EQ(Fita(), "");
  f->EnviarEmailNFCe(901, "cliente@exemplo.com.br", kChave, fita, Edoc::teNFCE);
  ASSERT_EQ(gestor.Emails().size(), 1u);
  EXPECT_EQ(gestor.Emails()[0].destinatario, "cliente@exemplo.com.br");
  EXPECT_NE(Fita().find("E-mail enviado para: cliente@exemplo.com.br"), std::string::npos) << Fita();
  fita->Clear();
  EXPECT_THROW(f->EnviarEmailNFCe(901, "outro@exemplo.com.br", "50261244332211000105650010000009991123456789", fita,
                                  Edoc::teNFCE),
               std::exception);
  EXPECT_NE(Fita().find("E-mail enviado para: outro@exemplo.com.br"), std::string::npos) << Fita();
  ConfereCookies();
}

// A reprint at a terminal that prints at the server names the printer (encoded); a first print
// sends nothing (the coupon's TX2 carried the printer).
TEST_F(CupomGestor, ReprintAtTheServersPrinterNamesTheTerminalsPrinter) {
  EXPECT_EQ(f->ImprimirNFe_NFCeGestorEdoc("901", kChave, Edoc::teNFCE, "I"), "");
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfce/imprime").empty());
  f->ImprimirNFe_NFCeGestorEdoc("901", kChave, Edoc::teNFCE, "R");
  ASSERT_EQ(Pedidos("/EdocAPIWeb/nfce/imprime").size(), 1u);
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfce/imprime")[0],
            std::string("/EdocAPIWeb/nfce/imprime?ChaveNota=") + kChave +
                "&Url=0&ModoImpressao=impressora&Impressora=Caixa+1+%26+Balc%C3%A3o&quantidade=1&TextoLivre=SEGUNDA%20VIA");
  ASSERT_EQ(gestor.ImpressoesSat().size(), 1u);
  EXPECT_EQ(gestor.ImpressoesSat()[0].impressora, "Caixa 1 & Balcão");
  ConfereCookies();
}

// The manager's own lines are only shown; "Gravar" appends the panel to the stored log.
TEST_F(CupomGestor, TheManagersLinesAreShownAndGravarStoresThePanel) {
  f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 7, Edoc::oeGerenciadoreDOC);
  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET LOG_OPERACAO_VENDA = 'venda' WHERE ID_CUPOM = 901"});
  f->RegistrarLogNFCe("Consultando NFCe...", fita, 901);
  EXPECT_EQ(Cupom("LOG_OPERACAO_VENDA"), "venda");
  f->RegistrarLogNFCe("Gravar", fita, 901);
  EXPECT_EQ(Cupom("LOG_OPERACAO_VENDA"), "venda\r\n" + fita->PlainText());
  EXPECT_NE(fita->PlainText().find("   Consultando NFCe..."), std::string::npos);
}

}  // namespace

namespace {

// The CF-e SAT coupons of the demo shop through its terminal's SAT host (the peer in its SAT-host
// role): the resend takes the SAT's word (authorised or cancelled), a coupon the SAT does not
// know goes back to typing; the cancellation keeps the user's justification on the coupon row.
TEST(CupomSatGestor, ResendAndCancellationThroughTheSatHost) {
  testes::CaixaSat caixa;
  BaseTelas& b = caixa.b;
  peers::GestorEdocPeer& sat = caixa.sat;
  auto valor = [&](const std::string& coluna, int id) {
    return rtl::VarToStr(b.Db().Scalar("SELECT " + coluna + " FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = " +
                                       std::to_string(id)));
  };
  {
    U_SAT::TSAT s(3601, Edoc::tcDBE);
    Edoc::TNFCe c;
    c.id_NFCe = 3601;
    c.TipoEnvio = Edoc::TeCFE;
    s.enviarCFESat(0, c, nullptr, nullptr);
  }
  ASSERT_EQ(sat.CuponsSat().size(), 1u);
  const std::string chave = sat.CuponsSat()[0].chave;
  auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
  f->FtipoConexao = Edoc::tcDBE;
  b.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM IN (3601, 3602)"});
  const Edoc::TFormaEmissao normal{1, "Normal", ""};
  EXPECT_TRUE(f->ReenviarCFe(3601, f->RichProgresso, normal, "OPERADOR", Edoc::TeCFE));
  EXPECT_EQ(valor("SITUACAO", 3601), "A");
  EXPECT_EQ(valor("CHAVE_ACESSO", 3601), chave);
  EXPECT_FALSE(f->ReenviarCFe(3602, f->RichProgresso, normal, "OPERADOR", Edoc::TeCFE));
  EXPECT_EQ(valor("SITUACAO", 3602), "D");
  f->CancelarCFe(3601, chave, "Cliente & desistência", f->RichProgresso, "OPERADOR", Edoc::TeCFE);
  EXPECT_EQ(valor("SITUACAO", 3601), "C") << f->RichProgresso->PlainText();
  EXPECT_EQ(valor("CANCELAMENTO_MOTIVO", 3601), "Cliente & desistência");
  EXPECT_EQ(sat.CuponsSat()[0].status, "07000");
  EXPECT_NE(f->RichProgresso->PlainText().find("Evento Registrado e Vinculado a CFe!"), std::string::npos);
  f->Free();
}

}  // namespace
