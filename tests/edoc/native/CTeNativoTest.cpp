// The native manager's CT-e road against the tax authority's CT-e peer, through the in-process CT-e
// component: each selected CT-e sent in a request of its own (a rejected one stays in processing and
// the next is still sent), the authorised XML kept as the component wrote it (valid against
// procCTe_v4.00 and its signature verified), a CT-e with findings that ends the run unsent, the
// resolve of a CT-e the tax authority does not know, the selection checks, and the tool buttons of
// the CT-e grids' ticks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edoc/control/ComponenteCTeNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/SeedCTeMDFe.h"
#include "frame/U_KORDA.h"
#include "platform/crypto/Digest.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/edoc/native/EmailTransporte.h"
#include "tests/edoc/native/LogTela.h"
#include "tests/forms/BaseForms.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

// The steps around the CT-e road: the cargo insurance is recorded only.
struct PassosTeste : U_eDoc_Nativo::IPassosEdocNativo {
  int averbacoes = 0;
  void averbarSeguroCTe(TF_eDoc_Nativo&, db::TQuery&, int) override { ++averbacoes; }
};

struct CTeNativo : ::testing::Test {
  BaseTelas telas;
  AmbienteCTe cte;
  PastaTemporariaDoTeste tmpdir{cte.tmp.Path()};
  std::shared_ptr<PassosTeste> passos = std::make_shared<PassosTeste>();
  LogTela log;
  std::string historia;
  // Run on the screen's CT-e component after the test folder's settings.
  std::function<void(vizCTe::TvizCTe&)> ajustarComponente;

  // The company's mail server.
  EmailTransporte email;

  CTeNativo() {
    erpdb::SeedCTeMDFe(telas.Db().Db());
    email.Iniciar(telas, cte.certs);
  }

  // The stand-alone CT-e tab of the ids, the user playing the actions before closing it.
  // (An empty id list: the screen of load manifest 4790 instead.)
  void Tela(const std::vector<int>& ids, const std::string& acoes,
            const std::function<void(TF_eDoc_Nativo&)>& antes = {}) {
    U_KORDA::LimpaClausulaIn(15);
    U_KORDA::LimpaClausulaIn(14);
    for (int id : ids) U_KORDA::InsereClausulaIn(15, rtl::Variant(id));
    if (ids.empty()) U_KORDA::InsereClausulaIn(14, rtl::Variant(4790));
    auto& d = telas.Usuario("expect-form F_eDoc_Nativo\n" + acoes + "close\n");
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    auto c = std::make_unique<U_ControleEdoc::TComponenteCTeNativo>();
    cte.Configurar(c->Componente());
    EmailTransporte::ModelosDacte(c->Componente());
    if (ajustarComponente) ajustarComponente(c->Componente());
    f->DefinirComponentes(nullptr, std::move(c), nullptr);
    f->DefinirPassos(passos);
    if (antes) antes(*f);
    log.Capturar(*f);
    if (ids.empty()) f->gerenciarRomaneio();
    else f->gerenciarCTe();
    historia.clear();
    for (const auto& l : d.Transcript()) historia += l + "\n";
    EXPECT_TRUE(d.Finished()) << historia << Log();
    ui::Application()->ProcessMessages();
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Situacao(int id) { return Valor("SELECT SITUACAO FROM KORDA_FIS.CTE WHERE ID_CTE = " + std::to_string(id)); }
  std::string Log() const { return log.Texto(); }
  bool TemLinha(const std::string& parte, ui::TColor cor) const { return log.Tem(parte, cor); }
  // How many CT-e reached the tax authority's synchronous reception.
  int Envios() {
    int n = 0;
    for (const auto& t : cte.sefaz->Trocas())
      if (t.Servico.rfind("CTeRecepcaoSinc", 0) == 0) ++n;
    return n;
  }
};

// Three CT-e whose second is rejected: the first and third authorised with date, protocol and the
// taker's XML (schema-valid, signature verified), the second kept in processing; resolved later,
// the tax authority does not know it and it goes back to typing in normal mode.
TEST_F(CTeNativo, ThreeCTeTheMiddleRejectedThenResolved) {
  // The screen's two status queries, the first CT-e, then the second refused.
  cte.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma},
                             {peers::SefazFalha::Nenhuma},
                             {peers::SefazFalha::Nenhuma},
                             {peers::SefazFalha::CStat, 539}});
  Tela({4701, 4707, 4708}, "click btnEnvia\n");
  EXPECT_EQ(Situacao(4701) + Situacao(4707) + Situacao(4708), "APA") << Log();
  for (int id : {4701, 4708}) {
    SCOPED_TRACE(id);
    const std::string sid = std::to_string(id);
    EXPECT_FALSE(Valor("SELECT NUMERO_PROTOCOLO FROM KORDA_FIS.CTE WHERE ID_CTE = " + sid).empty());
    EXPECT_FALSE(Valor("SELECT DATA_AUTORIZACAO FROM KORDA_FIS.CTE WHERE ID_CTE = " + sid).empty());
    EXPECT_EQ(Valor("SELECT USUARIO_TRANSMISSAO FROM KORDA_FIS.CTE WHERE ID_CTE = " + sid), "DEMO");
    EXPECT_EQ(Valor("SELECT FORMA_EMISSAO FROM KORDA_FIS.CTE WHERE ID_CTE = " + sid), "1");
    EXPECT_TRUE(telas.Db().Scalar("SELECT CONTINGENCIA_DATA FROM KORDA_FIS.CTE WHERE ID_CTE = " + sid).IsNull());
    const std::string xml = Valor("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = " + sid);
    ASSERT_NE(xml.find("<cteProc"), std::string::npos) << xml;
    const std::string arquivo = cte.tmp.Write("proc-" + sid + ".xml", xml);
    auto [rc, saida] = RodarComando("xmllint --noout --schema '" + kEsquemasCTe + "/procCTe_v4.00.xsd' '" + arquivo + "'");
    EXPECT_EQ(rc, 0) << saida;
    EXPECT_EQ(VerificarAssinaturaCTe(cte, xml), "");
  }
  EXPECT_TRUE(telas.Db().Scalar("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = 4707").IsNull());
  EXPECT_TRUE(TemLinha("CTe: 000004707 : Resultado: 539", ui::clRed)) << Log();
  EXPECT_TRUE(TemLinha("CTe: 000004708 : Resultado: 100", ui::clGreen)) << Log();
  EXPECT_EQ(passos->averbacoes, 1);
  // Mailed after the authorisation: both authorised CT-e to their sender's two billing addresses.
  EXPECT_EQ(email.Mensagens().size(), 4u) << Log();

  // Only the CT-e in processing is ticked when the tab opens again.
  Tela({4701, 4707, 4708}, "click btnResolve\n");
  EXPECT_EQ(Situacao(4707), "D") << Log();
  EXPECT_EQ(Valor("SELECT FORMA_EMISSAO FROM KORDA_FIS.CTE WHERE ID_CTE = 4707"), "1");
  EXPECT_EQ(Situacao(4701) + Situacao(4708), "AA");
  EXPECT_TRUE(TemLinha("Processando retorno...", ui::clBlack)) << Log();
  EXPECT_EQ(passos->averbacoes, 2);
}

// The connection drops after the tax authority authorised the CT-e: it waits in processing, and
// Resolve takes the authorisation and keeps the taker's XML as the send does (before, a CT-e so
// settled had no XML: its export, print and mail had nothing).
TEST_F(CTeNativo, ACTeSettledByResolveAfterALostAnswerKeepsItsXml) {
  // The screen's two status queries, then the send whose answer is lost.
  cte.sefaz->FalharProximos(
      {{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::Nenhuma}, {peers::SefazFalha::QuedaAposGravar}});
  Tela({4707}, "click btnEnvia\n");
  ASSERT_EQ(Situacao(4707), "P") << Log();
  EXPECT_TRUE(telas.Db().Scalar("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = 4707").IsNull());
  Tela({4707}, "click btnResolve\n");
  ASSERT_EQ(Situacao(4707), "A") << Log();
  const std::string xml = Valor("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = 4707");
  ASSERT_NE(xml.find("<cteProc"), std::string::npos) << Log();
  const std::string arquivo = cte.tmp.Write("proc-resolve.xml", xml);
  auto [rc, saida] = RodarComando("xmllint --noout --schema '" + kEsquemasCTe + "/procCTe_v4.00.xsd' '" + arquivo + "'");
  EXPECT_EQ(rc, 0) << saida;
  EXPECT_EQ(VerificarAssinaturaCTe(cte, xml), "");
  EXPECT_EQ(Envios(), 1);
}

// A CT-e with findings ends the run after them: the one before keeps its authorisation, it stays in
// typing with nothing built, and the one after it is not sent.
TEST_F(CTeNativo, FindingsEndTheRunUnsent) {
  telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET ICMS_CST = '20', ICMS_ALIQUOTA_REDUCAO = 0 WHERE ID_CTE = 4707"});
  Tela({4701, 4707, 4708}, "click btnEnvia\n");
  EXPECT_EQ(Situacao(4701) + Situacao(4707) + Situacao(4708), "ADD") << Log();
  EXPECT_TRUE(telas.Db().Scalar("SELECT ARQUIVO_TX2 FROM KORDA_FIS.CTE WHERE ID_CTE = 4707").IsNull());
  EXPECT_TRUE(TemLinha("O campo Alíquota Redução ICMS deverá ser preenchido.", ui::clRed)) << Log();
  EXPECT_TRUE(TemLinha("não passou na validação", ui::clRed)) << Log();
  EXPECT_EQ(Envios(), 1);
  EXPECT_TRUE(email.Mensagens().empty());
}

// Sending in a contingency mode needs its reason, and a resolve needs the normal mode; an open CT-e
// or one in the wrong state cannot be sent or resolved. Nothing reaches the tax authority.
TEST_F(CTeNativo, SelectionChecks) {
  telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET FECHADO = 0 WHERE ID_CTE = 4708"});
  Tela({4701, 4708}, "click btnEnvia\n"
                     "expect-message \"Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o "
                     "botão resolver caso tenha CTe em Processamento.\"\nanswer OK\n"
                     "click btnResolve\n"
                     "expect-message \"Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão "
                     "enviar caso tenha CTe em Digitação.\"\nanswer OK\n");
  EXPECT_EQ(Situacao(4701) + Situacao(4708), "DD");
  Tela({4701}, "select comboModo FS-DA\nanswer Sim\nanswer OK\nclick btnEnvia\n"
               "expect-message \"Atenção! Informe o motivo da Contingência para prosseguir! \"\nanswer OK\n"
               "click btnResolve\n"
               "expect-message \"Atenção! Somente é possível utilizar o Resolve no modo Normal!\"\nanswer OK\n");
  EXPECT_EQ(Situacao(4701), "D");
  EXPECT_EQ(Envios(), 0);
}

// On the load manifest's trip tab, a CT-e whose NF-e is not authorised yet is not sent.
TEST_F(CTeNativo, TripCTeWithUnauthorisedNFeIsNotSent) {
  // The company issues NF-e: the manifest's screen shows its operations.
  telas.Db().Exec({"INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (47, 1)",
                   "UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 4782"});
  Tela({}, "select PageControl1 TabSheetViagem\nclick btnEnvia\n"
           "expect-message \"Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \r"
           "CTe 4702 - NFe 4782\"\nanswer OK\n");
  EXPECT_EQ(Situacao(4701) + Situacao(4702), "DD");
  EXPECT_EQ(Envios(), 0);
}

// A CT-e sent in a contingency mode keeps the mode, the server's time and the reason on its row.
TEST_F(CTeNativo, ContingencySendKeepsModeDateAndReason) {
  telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'SEFAZ FORA DO AR;QUEDA DE LINK' "
                   "WHERE CODIGO_EMPRESA = 47"});
  Tela({4701}, "select comboModo FS-DA\nanswer Sim\nanswer OK\nselect ComboBoxMotivoContingencia \"SEFAZ FORA DO AR\"\n"
               "click btnEnvia\n");
  EXPECT_EQ(Valor("SELECT FORMA_EMISSAO FROM KORDA_FIS.CTE WHERE ID_CTE = 4701"), "5") << Log() << historia;
  EXPECT_FALSE(telas.Db().Scalar("SELECT CONTINGENCIA_DATA FROM KORDA_FIS.CTE WHERE ID_CTE = 4701").IsNull());
  EXPECT_EQ(Valor("SELECT CONTINGENCIA_JUSTIFICATIVA FROM KORDA_FIS.CTE WHERE ID_CTE = 4701"), "SEFAZ FORA DO AR");
}

// The ticks of the CT-e grid set the tool buttons by the last selected CT-e's kind.
TEST_F(CTeNativo, TicksSetTheToolButtons) {
  telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET ESPECIE = 'CT', SITUACAO = 'A' WHERE ID_CTE = 4708",
                   "UPDATE KORDA_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 4707"});
  std::vector<std::string> estados;
  Tela({4701, 4707, 4708}, "", [&](TF_eDoc_Nativo& f) {
    auto ler = [&f, &estados](const std::string& nome) {
      estados.push_back(nome + ":" + (f.btnEnvia->Enabled ? "E" : "e") + (f.btnImprime->Enabled ? "I" : "i") +
                        (f.btnCancela->Enabled ? "C" : "c") + (f.btnDocumentos->Enabled ? "D" : "d") +
                        (f.btnTermoCompromisso->Visible ? "T" : "t"));
    };
    f.OnShow = [this, &f, ler, old = f.OnShow](ui::TComponent* s) {
      if (old) old(s);
      auto* g = f.cxGridDBTCTeAvulso;
      auto* sel = g->ColumnByField("SEL");
      g->SetTick(0, sel, false);  // 4701 off: nothing selected
      ler("nenhum");
      g->SetTick(2, sel, true);  // the paper CT
      ler("CT");
      telas.Db().Exec({"UPDATE KORDA_FIS.CTE SET ID_CATEGORIA_CTE = 4762 WHERE ID_CTE = 4708"});
      g->SetTick(2, sel, false);
      g->SetTick(2, sel, true);  // the paper CT issued outside the system
      ler("CT fora");
      g->SetTick(2, sel, false);
      g->SetTick(0, sel, true);  // the electronic CT-e alone
      ler("CTe");
    };
  });
  EXPECT_EQ(estados, (std::vector<std::string>{"nenhum:eicdt", "CT:eIcdt", "CT fora:eICdt", "CTe:EICDt"}));
}

}  // namespace

// The technical responsible's CSRT comes from the CT-e component's settings, where it is stored
// protected: the authorised CT-e carries idCSRT and the base64 SHA-1 of the CSRT and its own key,
// and the CSRT itself shows in no log, no stored text and no file of the component's folder.
TEST_F(CTeNativo, CsrtFromTheComponentSettingsHashedWithTheKeyNeverLogged) {
  const std::string csrt = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  const std::string arquivoIni = cte.tmp.Path() + "/cteConfig-csrt.ini";
  {
    auto origem = cte.Componente();
    origem->CSRT = csrt;
    rtl::TMemIniFile ini(arquivoIni);
    origem->SaveConfig(&ini);
    ini.UpdateFile();
  }
  ajustarComponente = [&](vizCTe::TvizCTe& c) {
    rtl::TMemIniFile ini(arquivoIni);
    c.LoadConfig(&ini);
    cte.Configurar(c);
  };
  Tela({4701}, "click btnEnvia\n");
  ASSERT_EQ(Situacao(4701), "A") << Log();
  const std::string chave = Valor("SELECT CHAVE_ACESSO FROM KORDA_FIS.CTE WHERE ID_CTE = 4701");
  const std::string xml = Valor("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = 4701");
  EXPECT_NE(xml.find("<idCSRT>001</idCSRT>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<hashCSRT>" + rtl::Base64Encode(crypto::Digest("SHA1", csrt + chave)) + "</hashCSRT>"),
            std::string::npos)
      << xml;
  // Nowhere in the clear: the log, the stored texts, the settings file, the component's files.
  EXPECT_EQ(Log().find(csrt), std::string::npos);
  EXPECT_EQ(xml.find(csrt), std::string::npos);
  EXPECT_EQ(Valor("SELECT ARQUIVO_TX2 FROM KORDA_FIS.CTE WHERE ID_CTE = 4701").find(csrt), std::string::npos);
  auto [rc, achados] = RodarComando("grep -rl '" + csrt + "' '" + cte.tmp.Path() + "' || true");
  EXPECT_EQ(achados, "") << "CSRT em claro em: " << achados;
}

// A CT-e authorised on the native screen is mailed once to its taker's billing address (role 4: the
// declared taker), over STARTTLS with the company's login: the XML as stored and the DACTE, whose
// PDF passes qpdf and shows the key. The password shows in no log and no file, and neither the
// screen's settings nor the component keep it.
TEST_F(CTeNativo, AuthorisedCTeIsMailedToItsTakerWithXmlAndDacte) {
  Tela({4707}, "click btnEnvia\n");
  ASSERT_EQ(Situacao(4707), "A") << Log();
  const std::string chave = Valor("SELECT CHAVE_ACESSO FROM KORDA_FIS.CTE WHERE ID_CTE = 4707");
  const auto msgs = email.Mensagens();
  ASSERT_EQ(msgs.size(), 1u) << Log();
  EXPECT_EQ(msgs[0].Recipients, (std::vector<std::string>{"nfe@distribuidora-frios.com.br"}));
  EXPECT_EQ(msgs[0].From, "cte@korda-transportes.com.br");
  EXPECT_EQ(msgs[0].AuthUser, EmailTransporte::kUsuario);
  EXPECT_TRUE(msgs[0].OverTls);
  EXPECT_EQ(EmailTransporte::Anexo(msgs[0].Data, chave + ".xml"),
            Valor("SELECT ARQUIVO_CTE FROM KORDA_FIS.CTE WHERE ID_CTE = 4707"));
  EXPECT_EQ(EmailTransporte::ProblemaDoPdf(EmailTransporte::Anexo(msgs[0].Data, chave + ".pdf"), cte.tmp.Path(),
                                           "dacte-4707.pdf", chave),
            "");
  // After an authorisation the mail logs nothing of its own.
  EXPECT_FALSE(TemLinha("Enviando email...", ui::clBlack)) << Log();
  EXPECT_EQ(Log().find(EmailTransporte::kSenha), std::string::npos);
  EXPECT_EQ(EmailTransporte::ArquivosCom(cte.tmp.Path(), EmailTransporte::kSenha), std::vector<std::string>{});
}

// "Reenvia Email" mails an authorised CT-e to the party its taker role names; a party without
// billing address, or a role that names none, gets the red line and no message.
TEST_F(CTeNativo, ResentToThePartyOfTheTakerRole) {
  Tela({4701}, "click btnEnvia\n");
  ASSERT_EQ(Situacao(4701), "A") << Log();
  telas.Db().Exec({"INSERT INTO KORDA_FIS.CTE_PARTICIPANTE (ID_CTE, PAPEL, ID_ENTIDADE, RAZAO_SOCIAL) VALUES "
                   "(4701, 'EXP', 4774, 'DISTRIBUIDORA PAULISTA DE FRIOS LTDA'), "
                   "(4701, 'REC', 4775, 'TRANSPORTADORA PARCEIRA LTDA'), "
                   "(4701, 'TOM', 4771, 'KORDA TRANSPORTES E LOGISTICA LTDA')"});
  struct Caso {
    const char* papel;
    std::vector<std::string> enderecos;
    std::string linha;  // green when mailed, red when not
  };
  const Caso casos[] = {
      {"0", {"faturamento@korda-alimentos.com.br", "fiscal@korda-alimentos.com.br"},
       "! CTe: 4701 ! Destinatário :FRIGORIFICO KORDA ALIMENTOS LTDA"},
      {"1", {"nfe@distribuidora-frios.com.br"}, "! CTe: 4701 ! Destinatário :DISTRIBUIDORA PAULISTA DE FRIOS LTDA"},
      {"2", {}, "Não existe email cadastrado para destinatário: TRANSPORTADORA PARCEIRA LTDA, cte :4701"},
      {"3", {"compras@mercadocampineiro.com.br"}, "! CTe: 4701 ! Destinatário :MERCADO CAMPINEIRO DE CARNES LTDA"},
      {"4", {"fiscal@korda-transportes.com.br"}, "! CTe: 4701 ! Destinatário :KORDA TRANSPORTES E LOGISTICA LTDA"},
      {"7", {}, "Não existe email cadastrado para destinatário: , cte :4701"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.papel);
    telas.Db().Exec({std::string("UPDATE KORDA_FIS.CTE SET TOMADOR_PAPEL = ") + c.papel + " WHERE ID_CTE = 4701"});
    const std::size_t antes = email.Mensagens().size();
    Tela({4701}, "tick cxGridDBTCTeAvulso 1\nclick btnReenvia\nexpect-message \"Deseja reenviar o email da CTe?\"\n"
                 "answer Sim\n");
    std::vector<std::string> enderecos;
    const auto msgs = email.Mensagens();
    for (std::size_t i = antes; i < msgs.size(); ++i) enderecos.insert(enderecos.end(), msgs[i].Recipients.begin(),
                                                                       msgs[i].Recipients.end());
    EXPECT_EQ(enderecos, c.enderecos) << Log();
    EXPECT_TRUE(TemLinha(c.linha, c.enderecos.empty() ? ui::clRed : ui::clGreen)) << Log();
  }
}

// A message the mail server refuses (a wrong password) ends that CT-e's mail: the failure in red,
// the tool buttons enabled again; the CT-e stays authorised and no password reaches the log.
TEST_F(CTeNativo, RefusedMessageIsLoggedAndTheButtonsComeBack) {
  const std::string errada = "Senha#Antiga-46";
  EmailTransporte::Senha(telas, errada);
  Tela({4707}, "click btnEnvia\n");
  ASSERT_EQ(Situacao(4707), "A") << Log();
  EXPECT_TRUE(TemLinha("Não foi possível enviar o email do CTe 4707 para nfe@distribuidora-frios.com.br", ui::clRed))
      << Log();
  bool habilitado = false;
  Tela({4707}, "", [&](TF_eDoc_Nativo& f) {
    f.OnShow = [&f, &habilitado, old = f.OnShow](ui::TComponent* s) {
      if (old) old(s);
      f.cxGridDBTCTeAvulso->SetTick(0, f.cxGridDBTCTeAvulso->ColumnByField("SEL"), true);
      f.habilitarBotoes(false, false);
      f.gerenciaReenvioEmailsCte(*f.selecionarCTe(), false);
      habilitado = f.btnEnvia->Enabled;
    };
  });
  EXPECT_TRUE(habilitado);
  EXPECT_TRUE(TemLinha("Não foi possível enviar o email do CTe 4707", ui::clRed)) << Log();
  EXPECT_TRUE(email.Mensagens().empty());
  for (const std::string& senha : {errada, std::string(EmailTransporte::kSenha)}) {
    EXPECT_EQ(Log().find(senha), std::string::npos);
    EXPECT_EQ(EmailTransporte::ArquivosCom(cte.tmp.Path(), senha), std::vector<std::string>{});
  }
}
