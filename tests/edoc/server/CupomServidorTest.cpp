// The server screen's own part of the point of sale's coupon road, against the document server's
// peer: the answer reader and the status readers, the send authorised (the TX2 the peer received a
// valid NF-e, the stored XML verified), a rejection discarded, the contingency registrations by the
// server's mode, the certificate's days, the cancellation with its guards, the faults on the send
// and the cancellation settled by the resend, and the CF-e through the SAT host.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edoc/events/GestorEdoc.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedCupomNFCe.h"
#include "erpdb/SeedCupomSat.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/foundation/utilities/Segredos.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"
#include "tests/edoc/server/BalcaoGestor.h"

namespace {

using U_eDoc::TF_eDoc;

constexpr const char* kChave4601 = "50261244332211000105650010000046011460100017";
constexpr const char* kChave4602 = "50261244332211000105550020000046021460200020";
// The same coupons' keys when typed in FS-DA and EPEC emission.
constexpr const char* kChave4601Fsda = "50261244332211000105650010000046015460100010";
constexpr const char* kChave4602Epec = "50261244332211000105550020000046024460200025";
const Edoc::TFormaEmissao kNormal{1, "Normal", ""};

// The answer line of the coupon consult, field by field.
std::string Linha(std::vector<std::string> campos) {
  std::string l;
  for (std::size_t i = 0; i < campos.size(); ++i) l += (i ? "|" : "") + campos[i];
  return l;
}

TEST(RetornoCupom, FieldsByCountLowerCaseReasonsAndNull) {
  const std::vector<std::string> base = {"150260000000001", kChave4601, "100", "Autorizado", "AUTORIZADA", "Não",
                                         "",                "",         "15/12/2026 10:31:05", "4601", "1"};
  struct Caso {
    std::size_t campos;  // 11, 12 or 13 fields
    const char* serie;
    const char* protocoloCancelamento;
    const char* xml;
  } casos[] = {{11, "1", "", ""}, {12, "1", "135260000000009", ""}, {13, "1", "135260000000009", "<nfeProc/>"}};
  for (const Caso& c : casos) {
    std::vector<std::string> f = base;
    if (c.campos >= 12) f.push_back("135260000000009");
    if (c.campos == 13) f.push_back("<nfeProc/>");
    const U_KORDA::TRetornoManager r = GestorEdoc::LerLinhaCupom(Linha(f), '|');
    EXPECT_EQ(r.protocolo, "150260000000001") << c.campos;
    EXPECT_EQ(r.chaveAcesso, kChave4601);
    EXPECT_EQ(r.digitoChaveAcesso, "7");
    EXPECT_EQ(r.numero_documento, "4601");
    EXPECT_EQ(r.serie_documento, c.serie) << c.campos;
    EXPECT_EQ(r.protocoloCancelamento, c.protocoloCancelamento) << c.campos;
    EXPECT_EQ(r.xmlDestinatario, c.xml) << c.campos;
    EXPECT_EQ(r.situacao, "A");
  }
  // With exactly eleven delimiters the cancellation protocol is the whole rest of the line.
  EXPECT_EQ(GestorEdoc::LerLinhaCupom(Linha(base) + "|135260000000009 rest", '|').protocoloCancelamento,
            "135260000000009 rest");
  struct Motivo {
    const char* situacao;
    const char* motivo;
    const char* esperado;
  } motivos[] = {
      {"REJEITADA", "rejeição: lote em processamento", "P"},
      {"REJEITADA", "rejeição: duplicidade de nf-e", "P"},
      {"REJEITADA", "chave não consta na base de dados da sefaz", "P"},
      {"REJEITADA", "rejeição: cpf do destinatário inválido", "D"},
      {"", "null", "P"},
      {"AUTORIZADA", "null", "A"},
      {"DENEGADA", "null", "G"},
      {"R", "null", "P"},
  };
  for (const Motivo& m : motivos) {
    std::vector<std::string> f = base;
    f[3] = m.motivo;
    f[4] = m.situacao;
    EXPECT_EQ(GestorEdoc::LerLinhaCupom(Linha(f), '|').situacao, m.esperado) << m.situacao << " / " << m.motivo;
  }
}

// Both readers with and without the "SCAN=" section: nothing of the other sections is lost when it
// is missing; the NF-e reader knows the NF-e's own modes.
TEST(StatusCupom, ReadersWithAndWithoutScan) {
  auto resposta = [](const char* modo, const std::string& codigo, bool scan) {
    return std::string("AMBIENTE=Homologação\r\nMODOATUAL=") + modo + "\r\n" +
           (scan ? "SCAN=" + codigo + "Serviço em Operação\r\n" : std::string()) + "NORMAL=" + codigo +
           "Serviço Paralisado Momentaneamente\r\n[Estatística]\r\nLotes=1\r\n";
  };
  struct Caso {
    bool nfe, scan;
    const char* modo;
    int esperado;
  } casos[] = {{false, true, "FSDA", 1},  {false, false, "FSDA", 1}, {false, false, "Normal", 0},
               {false, true, "SVCAN", 0}, {true, true, "SVCAN", 4},  {true, false, "EPEC", 4},
               {true, true, "SVCRS", 5},  {true, false, "DPEC", 2}};
  for (const Caso& c : casos) {
    const std::string r = resposta(c.modo, c.nfe ? "[cStat: 108] " : "108|", c.scan);
    const Edoc::TStatusNFCe s = c.nfe ? TF_eDoc::ValidarStatusNFeParametros(r) : TF_eDoc::ValidarStatusNFCe(r);
    const std::string nome = std::string(c.nfe ? "NF-e " : "NFC-e ") + c.modo + (c.scan ? " com SCAN" : " sem SCAN");
    EXPECT_EQ(s.Ambiente, "Homologação") << nome;
    EXPECT_EQ(s.Modo, c.esperado) << nome;
    EXPECT_EQ(s.SitScan, c.scan ? "Serviço em Operação" : "") << nome;
    EXPECT_EQ(s.SitSefaz, "Serviço Paralisado Momentaneamente") << nome;
  }
}

// The server screen on company 44's counter, with the peer issuing the coupons.
struct CupomServidor : ::testing::Test, testes::BalcaoGestor {
  TF_eDoc* f = nullptr;
  ui::TRichEdit* fita = nullptr;

  CupomServidor() {
    f = ui::Create<TF_eDoc>(ui::Application());
    fita = f->RichProgresso;
    f->IdHTTP1.ReadTimeout = 1000;
    f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 46, Edoc::oePDV);
  }
  ~CupomServidor() override {
    if (f) f->Free();
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Cupom(int id, const std::string& coluna) {
    return Valor("SELECT " + coluna + " FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(id));
  }
  std::size_t Pedidos(const std::string& caminho) {
    std::size_t n = 0;
    for (const auto& p : gestor.Http().Requests()) n += p.Path == caminho;
    return n;
  }
  // The server's word on a key, as a coupon letter.
  std::string NoServidor(const std::string& chave) {
    const auto docs = gestor.Documentos();
    auto it = docs.find(chave);
    if (it == docs.end()) return "";
    return it->second.situacao == "AUTORIZADA" ? "A" : it->second.situacao == "CANCELADA" ? "C" : it->second.situacao;
  }
  void Confere() {
    EXPECT_TRUE(gestor.Recusas().empty()) << gestor.Recusas().front();
    for (const auto& [chave, n] : gestor.AutorizacoesPorChave()) EXPECT_EQ(n, 1) << chave;
    for (const auto& c : gestor.Cookies()) EXPECT_EQ(c.find("senha=b4lc@o;"), c.size() - 13);
    // The password never reaches the panel nor the coupons' logs.
    EXPECT_EQ(fita->PlainText().find("b4lc@o"), std::string::npos);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_PDV.CUPOM WHERE LOG_OPERACAO_VENDA LIKE '%b4lc@o%'"), "0");
  }
  std::string Fita() const { return fita->PlainText(); }
};

// The NFC-e is authorised: protocol, key and the server's XML stored, which verifies; the TX2 the
// peer received is a valid NF-e of the shipped layout; a second send of the authorised key is the
// server's duplicate, and the coupon keeps its one authorisation.
TEST_F(CupomServidor, SendAuthorisesWithAVerifiedDocument) {
  EXPECT_TRUE(f->EnviarNFCe(4601, fita, kNormal, Edoc::teNFCE)) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "A") << Fita();
  const auto doc = gestor.Documentos().at(kChave4601);
  EXPECT_EQ(Cupom(4601, "NUMERO_PROTOCOLO"), doc.protocolo);
  EXPECT_EQ(Cupom(4601, "CHAVE_ACESSO"), kChave4601);
  EXPECT_EQ(nfeteste::ValidarComXmllint(doc.nota.nfe, "nfe_v4.00.xsd", amb.Pasta()), "");
  EXPECT_EQ(nfeteste::VerificarComXmlsec(Cupom(4601, "XML_SEFAZ"), "infNFe", amb.Pasta()), "");
  EXPECT_FALSE(f->ExceptionStandBy());
  // Typed again and sent again: the server refuses the duplicate and answers the authorised key.
  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 4601"});
  EXPECT_TRUE(f->EnviarNFCe(4601, fita, kNormal, Edoc::teNFCE)) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "A");
  EXPECT_EQ(gestor.AutorizacoesPorChave().at(kChave4601), 1);
  Confere();
}

// The prints of an authorised coupon by the terminal's print form: the workstation's PDF taken only
// from the server's host and only when it is a PDF, the print manager's form; the authorised XML
// kept in a file named by the key.
TEST_F(CupomServidor, PrintsAndTheAuthorisedXml) {
  ASSERT_TRUE(f->EnviarNFCe(4601, fita, kNormal, Edoc::teNFCE)) << Fita();
  std::vector<std::string> impressos;
  f->ImprimirPdfCupom = [&](const std::string& arquivo) {
    impressos.push_back(arquivo);
    return true;
  };
  auto forma = [&](const char* letra) {
    telas.Db().Exec({std::string("UPDATE KORDA_PDV.PDV SET FORMA_IMPRESSAO = '") + letra + "' WHERE SEQUENCIAL_PDV = 46"});
    f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 46, Edoc::oePDV);
  };
  forma("L");
  struct Caso {
    std::string endereco;  // what the server answers for the PDF's address ("" its own)
    const char* erro;      // "" when printed
  } casos[] = {{"", ""},
               {"http://203.0.113.9:" + gestor.Porta() + "/EdocAPIWeb/pdf/" + kChave4601 + "-dfe.pdf",
                "não é do Gestor eDoc"},
               {gestor.Host() + ":" + gestor.Porta() + "/EdocAPIWeb/nfce/status", "não devolveu um PDF"}};
  for (const Caso& c : casos) {
    gestor.EnderecoPdfSat(c.endereco);
    impressos.clear();
    try {
      f->ImprimirNFCe(kChave4601, fita);
      EXPECT_STREQ(c.erro, "") << c.endereco;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
      EXPECT_STRNE(c.erro, "");
    }
    EXPECT_EQ(impressos.size(), *c.erro ? 0u : 1u) << c.endereco;
  }
  EXPECT_THROW(f->ImprimirNFe_NFCeGestorEdoc("", "../../etc/passwd", Edoc::teNFCE, "R"), rtl::Exception);
  forma("P");
  f->ImprimirNFCe(kChave4601, fita);
  ASSERT_EQ(gestor.ImpressoesGerenciador().size(), 1u);
  EXPECT_EQ(gestor.ImpressoesGerenciador()[0][3].second, "44332211000105");
  EXPECT_EQ(gestor.ImpressoesGerenciador()[0][4].second, "LOJA");

  std::vector<std::string> abertos;
  f->AbrirArquivo = [&](const std::string& arquivo) {
    abertos.push_back(arquivo);
    return true;
  };
  telas.Usuario("expect-message \"Deseja visualizar o arquivo XML referente ao cupom nº 4601?\"\nanswer Sim\n");
  f->RecuperarXMLNFCe(kChave4601, fita, 4601, Edoc::teNFCE);
  ASSERT_EQ(abertos.size(), 1u) << Fita();
  EXPECT_EQ(abertos[0].substr(abertos[0].size() - 48), std::string(kChave4601) + ".xml");
  EXPECT_EQ(nfeteste::VerificarComXmlsec(testes::LerArquivo(abertos[0]), "infNFe", amb.Pasta()), "");
  // A key the server has no authorised document of: said, nothing written.
  f->RecuperarXMLNFCe(kChave4602, fita, 4602, Edoc::TeNFE);
  EXPECT_NE(Fita().find("Não foi possível recuperar o xml."), std::string::npos);
  Confere();
}

// A rejection is discarded at the server and the coupon goes back to typing; a coupon without its
// key posts nothing and never asks with an empty filter; a server in stand-by is named.
TEST_F(CupomServidor, RejectionsKeylessCouponsAndStandBy) {
  gestor.RejeitaProxima("778", "Rejeição: Informado NCM inexistente");
  EXPECT_FALSE(f->EnviarNFCe(4601, fita, kNormal, Edoc::teNFCE)) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "D") << Fita();
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfce/descarta"), 1u);
  EXPECT_EQ(NoServidor(kChave4601), "");
  EXPECT_NE(Fita().find("Informado NCM inexistente"), std::string::npos);

  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET CHAVE_ACESSO = NULL WHERE ID_CUPOM = 4603"});
  const std::size_t envios = Pedidos("/EdocAPIWeb/nfce/envia");
  // Offline contingency, where any answer would count as issued: without a key, nothing is.
  EXPECT_FALSE(f->EnviarNFCe(4603, fita, Edoc::TFormaEmissao{9, "OFFLINE", "Sem internet"}, Edoc::teNFCE));
  EXPECT_EQ(Pedidos("/EdocAPIWeb/nfce/envia"), envios);
  EXPECT_EQ(Cupom(4603, "SITUACAO"), "D");
  EXPECT_NE(Fita().find("não tem chave de acesso"), std::string::npos) << Fita();
  for (const auto& p : gestor.Http().Requests()) EXPECT_EQ(p.Target.find("chave=&"), std::string::npos) << p.Target;

  gestor.StandBy(true);
  EXPECT_FALSE(f->EnviarNFCe(4601, fita, kNormal, Edoc::teNFCE));
  EXPECT_TRUE(f->ExceptionStandBy());
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "D") << Fita();
  Confere();
}

// The server's contingency registrations by its mode and the emission the point of sale chose:
// the code, the text and the coupon's state; a contingency send that got no answer is not issued.
TEST_F(CupomServidor, ContingencyRegistrationsByTheServersMode) {
  struct Caso {
    const char* modoNFCe;  // the NFC-e switch's code, or "" for the NF-e's by name
    const char* modoNFe;
    Edoc::TFormaEmissao forma;
    int cupom;
    Edoc::TTipoEnvioNFCe tipo;
    const char* codigo;  // the code the adjusted record carries (kept in RETORNO_SEFAZ's reading)
    const char* situacao;
    const char* texto;
  } casos[] = {
      {"5", "", {5, "FS-DA", "Queda da internet"}, 4601, Edoc::teNFCE, "999", "D", "NFCe emitida em Contingência FS-DA"},
      {"", "DPEC", {4, "DPEC", "Sefaz fora do ar"}, 4602, Edoc::TeNFE, "124", "D", "NFe emitida em Contingência DPEC"},
      {"9", "", {9, "OFFLINE", "Sem internet"}, 4603, Edoc::teNFCE, "", "D", "NFCe emitida em Contingência OFFLINE"},
  };
  // Typed in the emission they are sent in (the key's emission digit says so), with the terminal's
  // changes to FS-DA and EPEC logged before them: the server converts them for real. The offline
  // NFC-e keeps the code it was typed with (transmitted before): the server's NF-e component signs
  // only the emission types of model 55.
  telas.Db().Exec(
      {"UPDATE KORDA_PDV.CUPOM SET CHAVE_ACESSO = CASE ID_CUPOM WHEN 4601 THEN '" + std::string(kChave4601Fsda) +
           "' ELSE '" + kChave4602Epec + "' END WHERE ID_CUPOM IN (4601, 4602)",
       "UPDATE KORDA_PDV.CUPOM SET ID_TRANSMITIDO = 1 WHERE ID_CUPOM = 4603",
       "INSERT INTO KORDA_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, "
       "TIPO_EMISSAO) VALUES "
       "(4611, 46, TO_DATE('2026-12-15 09:00:00', 'YYYY-MM-DD HH24:MI:SS'), 'Queda da internet no caixa 1', 5), "
       "(4612, 46, TO_DATE('2026-12-15 09:10:00', 'YYYY-MM-DD HH24:MI:SS'), 'SEFAZ autorizadora fora do ar', 4)"});
  const std::vector<std::string> motivos = {"Queda da internet no caixa 1", "SEFAZ autorizadora fora do ar"};
  for (const Caso& c : casos) {
    if (*c.modoNFCe) f->SetarModoManagerNFCe(c.modoNFCe);
    else {
      telas.Usuario("expect-contains \"Modo de Emissão alterado com sucesso para Contingência DPEC\"\nanswer OK\n");
      f->AlterarModoNFeParametros(c.modoNFe);
    }
    fita->Clear();
    EXPECT_TRUE(f->EnviarNFCe(c.cupom, fita, c.forma, c.tipo)) << c.forma.descricao << Fita();
    EXPECT_EQ(Cupom(c.cupom, "SITUACAO"), c.situacao) << c.forma.descricao;
    EXPECT_NE(Fita().find(std::string("   ") + c.texto), std::string::npos) << c.forma.descricao << Fita();
    U_KORDA::TRetornoManager r;
    f->TratarRetornoContingenciaNFCe("", Cupom(c.cupom, "RETORNO_SEFAZ"), r, c.forma.descricao, c.tipo, c.cupom);
    EXPECT_EQ(r.codigoRetorno, c.codigo) << c.forma.descricao;
    EXPECT_EQ(r.descricaoFormaEmissao, c.forma.descricao);
    EXPECT_EQ(r.id_documento, c.cupom);
    // What the server registered is the coupon's document, valid, with its contingency date and reason.
    if (c.forma.codigo == 9) continue;
    const std::string nfe = gestor.Documentos().at(Cupom(c.cupom, "CHAVE_ACESSO")).nota.nfe;
    EXPECT_EQ(nfeteste::ValidarComXmllint(nfe, "nfe_v4.00.xsd", amb.Pasta()), "") << c.forma.descricao;
    EXPECT_NE(nfe.find("<tpEmis>" + std::to_string(c.forma.codigo) + "</tpEmis>"), std::string::npos) << nfe;
    EXPECT_NE(nfe.find("<dhCont>2026-12-15T"), std::string::npos) << nfe;
    EXPECT_NE(nfe.find("<xJust>" + motivos[static_cast<std::size_t>(&c - casos)] + "</xJust>"), std::string::npos)
        << nfe;
  }
  EXPECT_EQ(gestor.MudancasModo(), (std::vector<std::string>{"nfce=FSDA", "nfe=DPEC", "nfce=10"}));
  EXPECT_TRUE(gestor.AutorizacoesPorChave().empty());
  // Back to normal: the resend authorises what the server registered.
  f->SetarModoManagerNFCe("1");
  EXPECT_TRUE(f->ReenviarNFCe(4601, fita, kNormal, "CAIXA", Edoc::teNFCE, 0)) << Fita();
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "A");
  // A registration that does not match the chosen emission is left as the server said; FSDA and the
  // offline contingency are taken as registered whatever the answer.
  U_KORDA::TRetornoManager r;
  const std::string registrada = "1|" + std::string(kChave4601) + "|100|Autorizado o uso|AUTORIZADA|Não||||4601|1|";
  f->TratarRetornoContingenciaNFCe("", registrada, r, "FS-DA", Edoc::teNFCE, 4601);
  EXPECT_EQ(r.codigoRetorno, "100");
  EXPECT_EQ(r.situacao, "A");
  f->TratarRetornoContingenciaNFCe("", registrada, r, "Contingencia Offline", Edoc::teNFCE, 4601);
  EXPECT_EQ(r.situacao, "P");
  EXPECT_EQ(r.descricaoRetorno, "NFCe emitida em Contingência Contingencia Offline");
  // No answer in contingency: the coupon waits, and the send does not count it as issued.
  gestor.Falha(peers::GestorEdocFalha::Erro500, 0, "/EdocAPIWeb/nfce/envia");
  telas.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 4604"});
  EXPECT_FALSE(f->EnviarNFCe(4604, fita, Edoc::TFormaEmissao{9, "OFFLINE", "Sem internet"}, Edoc::teNFCE));
  EXPECT_EQ(Cupom(4604, "SITUACAO"), "P");
  Confere();
}

// The server's presence and configuration, its modes switched (a refused switch said so, never
// reported as made) and the point of sale's contingency reasons.
TEST_F(CupomServidor, ModesReasonsAndTheServersPresence) {
  EXPECT_TRUE(f->verificarManagerAtivoNFCe());
  gestor.Falha(peers::GestorEdocFalha::Excecao, 0, "/EdocAPIWeb/nfce/modo");
  EXPECT_FALSE(f->verificarManagerAtivoNFCe());
  EXPECT_NE(f->ConsultaFormaEmissaoNFCE().find("NumeroAutomatico=0"), std::string::npos);
  telas.Usuario("expect-message \"Modo de Emissão alterado com sucesso para Normal\"\nanswer OK\n"
                "expect-contains \"Problemas ao alterar Modo!\"\nanswer OK\n");
  f->AlterarModoNFeParametros("Normal");
  f->AlterarModoNFeParametros("SVC-XX");
  f->AlterarModoNFeParametros("");
  f->SetarModoManagerNFCe("5");
  EXPECT_NE(f->ConsultaFormaEmissaoNFE().find("ModoOperacao=FSDA"), std::string::npos);
  EXPECT_EQ(gestor.MudancasModo(), (std::vector<std::string>{"nfe=Normal", "nfce=FSDA"}));
  telas.Usuario("");
  struct Caso {
    const char* motivos;
    std::vector<std::string> itens;
  } casos[] = {{" Queda de energia ; ;;Sem internet;", {"Anterior", "Queda de energia", "Sem internet"}},
               {";;", {"Anterior"}},
               {"", {"Anterior"}}};
  for (const Caso& c : casos) {
    telas.Db().Exec({std::string("UPDATE KORDA_PDV.PARAMETRO_EMPRESA SET EDOC_MOTIVOS_CONTINGENCIA = '") + c.motivos +
                     "' WHERE CODIGO_EMPRESA = 44"});
    f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 46, Edoc::oePDV);
    ui::TComboBox combo(nullptr);
    combo.Items.Add("Anterior");
    combo.SetItemIndex(0);
    f->CarregarMotivosContingenciaNFCe(combo);
    std::vector<std::string> itens;
    for (int i = 0; i < combo.Items.Count(); ++i) itens.push_back(combo.Items.Strings(i));
    EXPECT_EQ(itens, c.itens) << c.motivos;
    EXPECT_EQ(combo.ItemIndex(), -1);
  }
  Confere();
}

// The days the server's certificate has left: a warning below the threshold, today, expired, none at
// the threshold; an empty answer and a refusal said so.
TEST_F(CupomServidor, CertificateDaysFromTheServer) {
  telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET EDOC_GRUPO = 'LOJA', QTD_DIAS_NOTIFICACAO = 50 "
                   "WHERE CODIGO_EMPRESA = 44"});
  f->Q_Parametros.Close();
  f->Q_Parametros.ParamByName("codigo_empresa").SetAsInteger(44);
  f->Q_Parametros.Open();
  struct Caso {
    int dias;
    const char* aviso;
  } casos[] = {{10, "Faltam 10 Dia(s) para vencer o Certificado Digital!"},
               {0, "O Certificado Digital Vence Hoje!"},
               {-1, "O Certificado Digital expirou!"},
               {50, ""}};
  for (const Caso& c : casos) {
    gestor.VencimentoCertificado(rtl::FormatDateTime("dd/mm/yyyy", rtl::Now() + c.dias) + " 23:59:59");
    f->VerificaVencimentoCertificado("nfe");
    EXPECT_EQ(f->lblInfoCertificado->Caption, c.aviso) << c.dias;
  }
  // The NFS-e's certificate is asked for with the company's city (encoded).
  f->VerificaVencimentoCertificado("nfse");
  EXPECT_EQ(f->lblInfoCertificado->Caption, "");
  bool comCidade = false;
  for (const auto& p : gestor.Http().Requests())
    if (p.Path == "/EdocAPIWeb/nfse/modo") comCidade = p.Target.find("GETVENCIMENTOCERTIFICADO&nomecidade=CAMPO+GRANDE&Grupo=LOJA&CNPJ=44332211000105") != std::string::npos;
  EXPECT_TRUE(comCidade);
  gestor.VencimentoCertificado("");
  f->VerificaVencimentoCertificado("nfe");
  EXPECT_EQ(f->lblInfoCertificado->Caption, "Data de Validade do Certificado não encontrada!");
  telas.Usuario("expect-contains \"Favor verifique o cadastro no Gestor eDoc!\"\nanswer OK\n");
  telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET EDOC_GRUPO = 'OUTRO' WHERE CODIGO_EMPRESA = 44"});
  f->Q_Parametros.Close();
  f->Q_Parametros.Open();
  f->VerificaVencimentoCertificado("nfe");
  EXPECT_EQ(f->lblInfoCertificado->Caption, "");
  telas.Usuario("");
  // The NF-e status through the server, its sections cut with and without "SCAN=".
  for (bool semScan : {false, true}) {
    gestor.StatusSemScan(semScan);
    const Edoc::TStatusNFCe s = f->ConsultarStatusNFe(fita);
    EXPECT_EQ(s.SitSefaz, "Serviço em Operação");
    EXPECT_EQ(s.SitScan, semScan ? "" : "Serviço em Operação");
  }
  Confere();
}

// The cancellation: refused by the server (still "A"), blocked by a cash closing (still "A"), then
// accepted (135, "C" with the protocol).
TEST_F(CupomServidor, CancellationAndItsGuards) {
  ASSERT_TRUE(f->EnviarNFCe(4601, fita, kNormal, Edoc::teNFCE)) << Fita();
  gestor.RecusaCupomSat("501", "Rejeição: prazo de cancelamento superior ao previsto");
  f->CancelarNFCe(4601, kChave4601, "Cliente desistiu", fita, "CAIXA", Edoc::teNFCE);
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "A") << Fita();
  EXPECT_NE(Fita().find("prazo de cancelamento"), std::string::npos);
  telas.Db().Exec({"INSERT INTO KORDA_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES "
                   "(5101, 46, SYSDATE + 1)"});
  telas.Usuario("expect-contains \"Fechamento de caixa já realizado.\"\nanswer OK\n");
  EXPECT_THROW(f->CancelarNFCe(4601, kChave4601, "Cliente desistiu", fita, "CAIXA", Edoc::teNFCE), rtl::EAbort);
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "A");
  EXPECT_EQ(NoServidor(kChave4601), "A");
  telas.Db().Exec({"DELETE FROM KORDA_PDV.FECHAMENTO WHERE ID_FECHAMENTO = 5101"});
  telas.Usuario("");
  f->CancelarNFCe(4601, kChave4601, "Cliente desistiu", fita, "CAIXA", Edoc::teNFCE);
  EXPECT_EQ(Cupom(4601, "SITUACAO"), "C") << Fita();
  EXPECT_EQ(Cupom(4601, "CANCELAMENTO_PROTOCOLO"), gestor.Documentos().at(kChave4601).nprotcanc);
  Confere();
}

// A dropped, late or failed answer on the send and on the cancellation: the resend brings the coupon
// to the server's state, and the server holds one authorisation per key. (The late answer is met by
// the consult that follows each post: after a post's upload the client's idle clock only runs out
// seconds later.)
TEST_F(CupomServidor, FaultsOnSendAndCancelAreSettledByTheResend) {
  struct Caso {
    peers::GestorEdocFalha falha;
    const char* nome;
    const char* envio;  // the request the fault meets
    const char* cancelamento;
  } casos[] = {{peers::GestorEdocFalha::Derruba, "derruba", "envia", "cancela"},
               {peers::GestorEdocFalha::Atrasa, "atrasa", "consulta", "consulta"},
               {peers::GestorEdocFalha::Erro500, "500", "envia", "cancela"}};
  const int cupons[] = {4601, 4602, 4603};
  for (std::size_t i = 0; i < 3; ++i) {
    const Caso& c = casos[i];
    const int id = cupons[i];
    const Edoc::TTipoEnvioNFCe tipo = id == 4602 ? Edoc::TeNFE : Edoc::teNFCE;
    const std::string caminho = tipo == Edoc::TeNFE ? "/EdocAPIWeb/nfe/" : "/EdocAPIWeb/nfce/";
    gestor.Falha(c.falha, 2500, caminho + c.envio);
    EXPECT_FALSE(f->EnviarNFCe(id, fita, kNormal, tipo)) << c.nome;
    EXPECT_EQ(Cupom(id, "SITUACAO"), "P") << c.nome << Fita();
    EXPECT_TRUE(f->ReenviarNFCe(id, fita, kNormal, "CAIXA", tipo, 0)) << c.nome << Fita();
    const std::string chave = Cupom(id, "CHAVE_ACESSO");
    EXPECT_EQ(Cupom(id, "SITUACAO"), "A") << c.nome;
    EXPECT_EQ(NoServidor(chave), "A") << c.nome;

    gestor.Falha(c.falha, 2500, caminho + c.cancelamento);
    telas.Usuario("expect-contains \"Ocorreu um erro durante o cancelamento do Cupom!\"\nanswer OK\n");
    EXPECT_THROW(f->CancelarNFCe(id, chave, "Troca de mercadoria", fita, "CAIXA", tipo), rtl::EAbort) << c.nome;
    telas.Usuario("");
    EXPECT_EQ(Cupom(id, "SITUACAO"), "A") << c.nome;
    // Whatever the server did, the resend takes its word.
    f->ReenviarNFCe(id, fita, kNormal, "CAIXA", tipo, 0);
    EXPECT_EQ(Cupom(id, "SITUACAO"), NoServidor(chave)) << c.nome << Fita();
    EXPECT_EQ(NoServidor(chave), c.falha == peers::GestorEdocFalha::Erro500 ? "A" : "C") << c.nome;
  }
  EXPECT_EQ(gestor.AutorizacoesPorChave().size(), 3u);
  Confere();
}

// The CF-e through the SAT host: a send authorised, a send the SAT refuses (kept in processing,
// the reason returned), a resend taken from the SAT without sending, a resend of a coupon the SAT
// does not know sent again; the cancellation only of an authorised coupon.
TEST(CupomSatServidor, SendResendAndCancelThroughTheSatHost) {
  testes::CaixaSat caixa;
  BaseTelas& b = caixa.b;
  peers::GestorEdocPeer& sat = caixa.sat;
  auto valor = [&](int id) {
    return rtl::VarToStr(b.Db().Scalar("SELECT SITUACAO FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(id)));
  };
  auto* f = ui::Create<TF_eDoc>(ui::Application());
  f->FtipoConexao = Edoc::tcDBE;
  ui::TRichEdit* fita = f->RichProgresso;
  struct Caso {
    const char* nome;
    std::function<bool()> operacao;
    int cupom;
    const char* situacao;
    std::size_t emitidos;  // CF-e the SAT issued so far
  } casos[] = {
      {"recusa", [&] { sat.RecusaCupomSat("06001", "Código de ativação inválido");
                       const auto r = f->EnviarCFeSAT(3601, fita, kNormal, Edoc::TeCFE);
                       return r.descricaoRetorno.find("Código de ativação inválido") != std::string::npos; },
       3601, "P", 0},
      {"envio", [&] { return f->EnviarCFeSAT(3601, fita, kNormal, Edoc::TeCFE).situacao == "A"; }, 3601, "A", 1},
      {"reenvio de autorizado", [&] {
         b.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 3601"});
         return f->ReenviarCFe(3601, fita, kNormal, "OPERADOR", Edoc::TeCFE); }, 3601, "A", 1},
      {"reenvio de desconhecido", [&] {
         b.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 3602"});
         return f->ReenviarCFe(3602, fita, kNormal, "OPERADOR", Edoc::TeCFE); }, 3602, "A", 2},
  };
  for (const Caso& c : casos) {
    EXPECT_TRUE(c.operacao()) << c.nome << fita->PlainText();
    EXPECT_EQ(valor(c.cupom), c.situacao) << c.nome;
    EXPECT_EQ(sat.CuponsSat().size(), c.emitidos) << c.nome;
  }
  EXPECT_NE(fita->PlainText().find("   Autorizado o uso da CFe"), std::string::npos);
  b.Usuario("expect-contains \"Somente é permitido cancelar um CFe-SAT na situação\"\nanswer OK\n");
  b.Db().Exec({"UPDATE KORDA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 3602"});
  f->CancelarCFe(3602, sat.CuponsSat()[1].chave, "Desistência", fita, "OPERADOR", Edoc::TeCFE);
  EXPECT_EQ(valor(3602), "P");
  b.Usuario("");
  f->CancelarCFe(3601, sat.CuponsSat()[0].chave, "Desistência", fita, "OPERADOR", Edoc::TeCFE);
  EXPECT_EQ(valor(3601), "C") << fita->PlainText();
  EXPECT_EQ(sat.CuponsSat()[0].status, "07000");
  f->Free();
}

}  // namespace
