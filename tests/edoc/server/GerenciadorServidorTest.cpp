// The server-mode manager: the controller's choice for messenger mode "M", the load manifest's
// batch sent to the document server's peer and read back by one consult (states, protocols,
// stored XML that validates and verifies), and the faults of the send and of the resolve: a lost
// answer, a late one, a 5xx, a batch kept in processing, a rejection, automatic numbering, an
// expired certificate, a document the server does not know; every request with the company's
// exact cookie line, path, query and form.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"

namespace {

using U_eDoc::TF_eDoc;

constexpr const char* kCnpj = "44332211000105";
constexpr const char* kCookie = "EdocAPIWeb=cnpj=44332211000105&grupo=MATRIZ&usuario=edoc&senha=s3nh@;x&y;";

struct ServidorNFe : ::testing::Test {
  BaseTelas telas;
  nfeteste::Ambiente amb;
  peers::GestorEdocPeer gestor;
  std::vector<std::pair<std::string, ui::TColor>> log;
  std::string historia;

  ServidorNFe() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedEnvioNFe(telas.Db().Db());
    // The password holds "&" and ";": the cookie line carries it as written.
    gestor.CadastraEmpresa(kCnpj, {"MATRIZ", "edoc", "s3nh@;x&y"});
    gestor.UsarEmissor(std::make_shared<peers::EmissorKitFiscal>([this](vizNFe::TvizNFe& c) {
      amb.Configurar(c);
      c.SetUF("MS");
    }));
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET MENSAGEIRO = 'M', EDOC_HOST = '127.0.0.1', EDOC_PORTA = '" +
                     gestor.Porta() +
                     "', EDOC_GRUPO = 'MATRIZ', EDOC_USUARIO = 'edoc', EDOC_SENHA = 's3nh@;x&y', "
                     "EDOC_DELIMITADOR = '|', IMPRESSORAS_EDOC = 'Expedicao;Faturamento' WHERE CODIGO_EMPRESA = 44"});
    U_eDoc::RegistrarGerenciadorServidor();
  }
  ~ServidorNFe() override { U_ControleEdoc::RegistrarGerenciadorServidor({}); }

  // The controller's manager for company 44 on load manifest 4480, the user playing the actions.
  TF_eDoc* Romaneio(const std::string& acoes, long leituraMs = 2000) {
    U_KORDA::LimpaClausulaIn(14);
    U_KORDA::InsereClausulaIn(14, rtl::Variant(4480));
    auto& d = telas.Usuario("expect-form F_eDoc\n" + acoes + "close\n");
    auto* f = dynamic_cast<TF_eDoc*>(U_ControleEdoc::criarGerenciadorEdoc(44));
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    f->IdHTTP1.ReadTimeout = leituraMs;
    auto fechar = f->OnClose;
    f->OnClose = [this, f, fechar](ui::TComponent* c, ui::TCloseAction& a) {
      log.clear();
      for (const auto& x : f->RichProgresso->Lines()) log.push_back({x.Text, x.Color});
      fechar(c, a);
    };
    try {
      f->gerenciarRomaneio();
    } catch (...) {
      ADD_FAILURE() << "painel: " << f->MemoMensagemFalhaComunicacao->Text() << "\nlog: " << f->RichProgresso->PlainText();
      for (const auto& p : gestor.Http().Requests()) ADD_FAILURE() << p.Method << " " << p.Target;
      throw;
    }
    historia.clear();
    for (const auto& l : d.Transcript()) historia += l + "\n";
    EXPECT_TRUE(d.Finished()) << historia;
    return f;
  }
  void Roda(const std::string& acoes, long leituraMs = 2000) {
    TF_eDoc* f = Romaneio(acoes, leituraMs);
    if (f) f->Free();
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Situacoes() {
    std::string s;
    for (int id : {4401, 4403, 4404, 4405})
      s += Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
    return s;
  }
  std::string Log() const {
    std::string s;
    for (const auto& l : log) s += l.first + "\n";
    return s;
  }
  bool TemLinha(const std::string& texto, ui::TColor cor) const {
    for (const auto& x : log)
      if (x.first == texto && x.second == cor) return true;
    return false;
  }
  // The requests of a path (method and target), in order.
  std::vector<std::string> Pedidos(const std::string& caminho) {
    std::vector<std::string> r;
    for (const auto& p : gestor.Http().Requests())
      if (p.Path == caminho) r.push_back(p.Method + " " + p.Target);
    return r;
  }
  // Every request carried the company's exact cookie line, and the peer refused none as malformed.
  void ConfereRequisicoes() {
    for (const auto& c : gestor.Cookies()) EXPECT_EQ(c, kCookie);
    EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
  }
  void ConfereAutorizacoesUnicas() {
    const auto aut = gestor.AutorizacoesPorChave();
    for (const auto& [chave, n] : aut) EXPECT_EQ(n, 1) << chave;
    for (int id : {4401, 4403, 4404, 4405}) {
      const std::string w = " FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id);
      const std::string chave = Valor("SELECT CHAVE_ACESSO" + w);
      ASSERT_EQ(aut.count(chave), 1u) << id;
      EXPECT_EQ(Valor("SELECT PROTOCOLO" + w), gestor.Documentos()[chave].protocolo);
    }
  }
};

constexpr const char* kCamposLote =
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
    "xmldestinatario";
constexpr const char* kCamposChave =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,nprotcanc";

// Messenger "M" gets the server screen; the manifest's four invoices go in one batch with the
// batch number, are authorised by the server, and their stored XML is the server's nfeProc.
TEST_F(ServidorNFe, TheManifestsBatchGoesThroughTheServerAndTheXmlIsStored) {
  Roda("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "AAAA") << Log();
  ConfereRequisicoes();
  ConfereAutorizacoesUnicas();
  // The requests, in order: the mode at start, the numbering check, the batch, its consult.
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfe/modo"),
            (std::vector<std::string>{"GET /EdocAPIWeb/nfe/modo?getconfig", "GET /EdocAPIWeb/nfe/modo?GetConfig=1"}));
  const auto lotes = gestor.Lotes();
  ASSERT_EQ(lotes.size(), 1u);
  const std::string& lote = lotes.begin()->second;
  EXPECT_EQ(lote.rfind("NumLote=" + lotes.begin()->first + "\r\nFormato=tx2\r\nINCLUIR", 0), 0u) << lote.substr(0, 80);
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfe/consulta"),
            (std::vector<std::string>{std::string("GET /EdocAPIWeb/nfe/consulta?Campos=") + kCamposLote +
                                      "&Visao=TvizNFe&Filtro=lote=" + lotes.begin()->first}));
  for (const auto& p : gestor.Http().Requests())
    if (p.Path == "/EdocAPIWeb/nfe/envia") {
      const auto form = peers::GestorEdocPeer::Formulario(p.Body);
      ASSERT_EQ(form.size(), 1u);
      EXPECT_EQ(form[0].first, "arquivo");
      EXPECT_EQ(p.Header("Content-Type"), "application/x-www-form-urlencoded");
    }
  for (int id : {4401, 4403, 4404, 4405}) {
    const std::string xml =
        Valor("SELECT ARQUIVO_NFE FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
    EXPECT_EQ(nfeteste::ValidarComXmllint(xml, "procNFe_v4.00.xsd", amb.Pasta()), "") << id;
    EXPECT_EQ(nfeteste::VerificarComXmlsec(xml, "infNFe", amb.Pasta()), "") << id;
  }
  EXPECT_TRUE(TemLinha("Montando lote de envio NFe...", ui::clBlack)) << Log();
  EXPECT_TRUE(TemLinha("Processando retorno...", ui::clBlack));
  EXPECT_TRUE(TemLinha("NFe: 1001 : Autorizado o uso da NF-e", ui::clGreen)) << Log();
}

// The faults of the send, each ending in one authorisation per invoice after "Resolve": the
// invoices stay in processing while the answer is missing, and nothing is discarded.
struct CasoFalha {
  const char* nome;
  peers::GestorEdocFalha falha;
  const char* caminho;
};

struct FalhaEnvio : ServidorNFe, ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhaEnvio, ALostOrSpoiltAnswerLeavesProcessingAndResolveSettlesIt) {
  // The client gives up after a second without a byte; the late answer comes after 2.5 s.
  gestor.Falha(GetParam().falha, 2500, GetParam().caminho);
  Roda("click btnEnvia\n", 1000);
  EXPECT_EQ(Situacoes(), "PPPP") << Log();
  Roda("click btnResolve\n", 1000);
  EXPECT_EQ(Situacoes(), "AAAA") << Log();
  ConfereRequisicoes();
  ConfereAutorizacoesUnicas();
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfe/descarta").empty());
  // The server had authorised them: no resolve is asked, the consult by key settles each.
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfe/resolve").empty());
  const auto consultas = Pedidos("/EdocAPIWeb/nfe/consulta");
  ASSERT_FALSE(consultas.empty());
  EXPECT_EQ(consultas.back().rfind(std::string("GET /EdocAPIWeb/nfe/consulta?limite=1&Campos=") + kCamposChave +
                                       "&Filtro=chave=",
                                   0),
            0u)
      << consultas.back();
}

INSTANTIATE_TEST_SUITE_P(
    Gestor, FalhaEnvio,
    ::testing::Values(CasoFalha{"DerrubaEnvio", peers::GestorEdocFalha::Derruba, "/EdocAPIWeb/nfe/envia"},
                      CasoFalha{"AtrasaConsulta", peers::GestorEdocFalha::Atrasa, "/EdocAPIWeb/nfe/consulta"},
                      CasoFalha{"Erro500Consulta", peers::GestorEdocFalha::Erro500, "/EdocAPIWeb/nfe/consulta"},
                      CasoFalha{"LinhaSemDelimitador", peers::GestorEdocFalha::SemDelimitador,
                                "/EdocAPIWeb/nfe/consulta"}),
    [](const auto& i) { return std::string(i.param.nome); });

// A batch the server keeps in processing is settled by the server's resolve; a 5xx or a lost
// answer of the resolve leaves the invoices in processing, and the next resolve settles them.
TEST_F(ServidorNFe, ABatchInProcessingIsResolvedAtTheServerAndAFailedResolveKeepsProcessing) {
  gestor.ProcessamentoPendente(4);
  Roda("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "PPPP") << Log();
  gestor.Falha(peers::GestorEdocFalha::Erro500, 0, "/EdocAPIWeb/nfe/resolve");
  Roda("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "PAAA") << Log();
  EXPECT_NE(Log().find("ela continua em processamento"), std::string::npos) << Log();
  Roda("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "AAAA") << Log();
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfe/resolve").size(), 5u);
  for (const auto& p : gestor.Http().Requests())
    if (p.Path == "/EdocAPIWeb/nfe/resolve") {
      const auto form = peers::GestorEdocPeer::Formulario(p.Body);
      ASSERT_EQ(form.size(), 1u);
      EXPECT_EQ(form[0].first, "chaveNota");
      EXPECT_EQ(form[0].second.size(), 44u);
    }
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfe/descarta").empty());
  ConfereRequisicoes();
  ConfereAutorizacoesUnicas();
}

// A rejected document is removed from the server and goes back to typing in normal mode; sent
// again it is authorised once.
TEST_F(ServidorNFe, ARejectionDiscardsAtTheServerAndTheInvoiceIsSentAgain) {
  gestor.RejeitaProxima("225", "Rejeição: Falha no Schema XML do lote de NFe");
  Roda("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "DAAA") << Log();
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfe/descarta").size(), 1u);
  EXPECT_EQ(Valor("SELECT FORMA_EMISSAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"), "1");
  EXPECT_TRUE(TemLinha("NFe: 1001 : Código 225  Rejeição: Falha no Schema XML do lote de NFe", ui::clRed))
      << Log();
  Roda("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "AAAA") << Log();
  ConfereRequisicoes();
  ConfereAutorizacoesUnicas();
}

// The server refusals of a resolve: a document it does not know, or an expired certificate, goes
// back to typing without a discard; any other refusal discards it first.
TEST_F(ServidorNFe, RefusedResolvesGoBackToTypingAndDiscardOnlyWhatTheServerHolds) {
  gestor.ProcessamentoPendente(4);
  Roda("click btnEnvia\n");
  ASSERT_EQ(Situacoes(), "PPPP") << Log();
  // The server lost 4401; the certificate expired for the others.
  gestor.EsqueceDocumento(Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"));
  gestor.CertificadoVencido(true);
  Roda("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "DDDD") << Log();
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfe/descarta").empty());
  EXPECT_NE(Log().find("Certificado vencido em 01/01/2026"), std::string::npos) << Log();
  EXPECT_NE(Log().find("EvizManNFeHandleNotFoundException Documento não encontrado"), std::string::npos) << Log();
  ConfereRequisicoes();
  // Sent again once the certificate is renewed, each is authorised once.
  gestor.CertificadoVencido(false);
  Roda("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "AAAA") << Log();
  ConfereAutorizacoesUnicas();
}

// Any other refusal of a resolve discards the document at the server before it goes back to typing.
TEST_F(ServidorNFe, ARefusedResolveDiscardsTheDocumentFirst) {
  gestor.ProcessamentoPendente(1);
  Roda("click btnEnvia\n");
  ASSERT_EQ(Situacoes(), "PAAA") << Log();
  gestor.RejeitaProxima("301", "Uso Denegado: Irregularidade fiscal do emitente");
  Roda("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "DAAA") << Log();
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfe/descarta").size(), 1u);
  ConfereRequisicoes();
}

// Automatic numbering at the server stops the send before anything is built.
TEST_F(ServidorNFe, AutomaticNumberingAtTheServerRefusesTheSend) {
  gestor.NumeracaoAutomatica(true);
  Roda("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "DDDD") << Log();
  EXPECT_TRUE(Pedidos("/EdocAPIWeb/nfe/envia").empty());
  EXPECT_TRUE(TemLinha("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática "
                       "ativa no GestorEdoc.",
                       ui::clRed))
      << Log();
  ConfereRequisicoes();
}

}  // namespace

namespace {

// The 44-digit key of a key with another number (positions 26 to 34) and its check digit.
std::string ChaveComNumero(const std::string& chave, long numero) {
  std::string n = std::to_string(numero);
  std::string k = chave.substr(0, 25) + std::string(9 - n.size(), '0') + n + chave.substr(34, 9);
  int soma = 0, peso = 2;
  for (auto it = k.rbegin(); it != k.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return k + static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// A seeded soak: round after round the manifest's four invoices get new numbers and are sent
// while a third of the server's requests are dropped after the work, answered 500, answered
// without delimiters or late; the user resolves what is left in processing and sends again what
// went back to typing. Every round ends with the four authorised with the server's protocol, and
// no access key is ever authorised twice.
TEST_F(ServidorNFe, ASeededSoakOfFaultySendsEndsWithOneAuthorisationPerDocument) {
  constexpr int kRodadas = 60;
  const int ids[] = {4401, 4403, 4404, 4405};
  std::map<int, std::string> chaves;
  for (int id : ids)
    chaves[id] = Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  gestor.FalhasAleatorias(20261210, 33, 40);
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(4480));
  auto& d = telas.Usuario("expect-form F_eDoc\n");
  auto* f = dynamic_cast<TF_eDoc*>(U_ControleEdoc::criarGerenciadorEdoc(44));
  ASSERT_NE(f, nullptr);
  f->IdHTTP1.ReadTimeout = 1000;
  int rodada = 0, passos = 0, envios = 0;
  long numero = 7000;
  bool fim = false;
  d.LineSource = [&](std::string& linha, const std::string&) {
    if (fim) return false;
    const std::string s = Situacoes();
    if (++passos > kRodadas * 12) {
      ADD_FAILURE() << "a rodada " << rodada << " não termina: " << s;
      fim = true;
      linha = "close";
      return true;
    }
    if (s == "AAAA" || rodada == 0) {
      if (rodada > 0) {
        for (int id : ids) {
          const std::string w = " FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id);
          EXPECT_EQ(Valor("SELECT PROTOCOLO" + w), gestor.Documentos()[Valor("SELECT CHAVE_ACESSO" + w)].protocolo);
        }
      }
      if (++rodada > kRodadas) {
        fim = true;
        linha = "close";
        return true;
      }
      for (int id : ids) {
        ++numero;
        telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D', PROTOCOLO = NULL, ARQUIVO_NFE = NULL, "
                         "FORMA_EMISSAO = 1, NUMERO_DOCUMENTO = " + std::to_string(numero) + ", CHAVE_ACESSO = '" +
                         ChaveComNumero(chaves[id], numero) + "' WHERE ID_NOTA_FISCAL = " + std::to_string(id)});
      }
    }
    // Only the rows the next operation takes are ticked.
    const std::string agora = Situacoes();
    const char alvo = agora.find('P') != std::string::npos ? 'P' : 'D';
    f->Q_Romaneio.Close();
    f->Q_Romaneio.Open();
    for (f->Q_Romaneio.First(); !f->Q_Romaneio.Eof(); f->Q_Romaneio.Next()) {
      f->Q_Romaneio.Edit();
      f->Q_Romaneio.FieldByName("SEL")->SetAsInteger(f->Q_Romaneio.FieldByName("SITUACAO")->AsString()[0] == alvo);
      f->Q_Romaneio.Post();
    }
    if (alvo == 'D') ++envios;
    linha = alvo == 'P' ? "click btnResolve" : "click btnEnvia";
    return true;
  };
  f->gerenciarRomaneio();
  f->Free();
  const auto aut = gestor.AutorizacoesPorChave();
  EXPECT_EQ(aut.size(), 4u * kRodadas);
  for (const auto& [chave, n] : aut) EXPECT_EQ(n, 1) << chave;
  // The faults did strike: more sends than rounds, resolves, and nothing left out of step.
  EXPECT_GT(envios, kRodadas);
  EXPECT_FALSE(Pedidos("/EdocAPIWeb/nfe/resolve").empty());
  ConfereRequisicoes();
}

}  // namespace
