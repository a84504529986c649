// CT-e events sent to the tax authority's peer: the cancellation registered once, with its
// recipient file valid and signed; refusals that write nothing; and answers lost after the state
// did the work, which the key query recovers so that no event is ever registered twice.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/foundation/vizExceptions.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

using namespace vizCTe;

namespace {

const std::string kJust = "Frete lancado em duplicidade";
const std::string kDataHora = "2026-12-18T10:00:00-03:00";

std::string CCe(const std::string& aValor) { return CCeCTeTeste(aValor); }

std::string CStat(const std::string& r) { return vizCTeUtils::GetValueTag("cStat", r); }

// How many requests reached a service of the peer.
std::size_t Pedidos(const AmbienteCTe& a, const std::string& aServico) {
  std::size_t n = 0;
  for (const auto& t : a.sefaz->Trocas()) n += t.Servico == aServico;
  return n;
}

std::string Arquivo(TvizCTe& c, const std::string& aTag) {
  return c.DiretorioXmlTomadorServico() + kChaveCTeTeste + "-" + aTag + ".xml";
}

}  // namespace

TEST(CTeEventosEnvio, CancellationIsRegisteredOnceAndLeavesItsValidSignedFile) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string nProt = AutorizarCTeTeste(*c);
  std::string avisado;
  c->OnXmlcanDestinatario = [&](const std::string& f, const std::string&) { avisado = f; };
  const std::string r = c->CancelarCTEvento(kChaveCTeTeste, nProt, "  " + kJust + "  ", kDataHora, "1");
  ASSERT_EQ(CStat(r), "135") << r;
  EXPECT_EQ(ValidarResposta(r, "retEventoCTe_v4.00.xsd"), "") << r;
  EXPECT_EQ(c->ErroArquivoEvento, "");
  // What the peer received is the schema-valid signed event, with the trimmed justification.
  const std::string pedido = a.sefaz->Trocas().back().Pedido;
  EXPECT_EQ(ValidarResposta(pedido, "eventoCTe_v4.00.xsd"), "") << pedido;
  EXPECT_EQ(VerificarAssinaturaCTe(a, pedido, "infEvento"), "");
  EXPECT_NE(pedido.find("<xJust>" + kJust + "</xJust>"), std::string::npos) << pedido;
  // Its recipient file: procEventoCTe of the signed event and the answer.
  const std::string arquivo = Arquivo(*c, "can");
  EXPECT_EQ(avisado, arquivo);
  const std::string proc = vizPaths::LoadFromFile(arquivo);
  EXPECT_EQ(ValidarResposta(proc, "procEventoCTe_v4.00.xsd"), "") << proc;
  EXPECT_EQ(VerificarAssinaturaCTe(a, proc, "infEvento"), "");
  // The authority's answer keeps its signature.
  EXPECT_EQ(
      VerificarAssinaturaCTe(a, proc, "infEvento", "//*[local-name()='retEventoCTe']/*[local-name()='Signature']"), "")
      << proc;
  EXPECT_NE(proc.find(vizCTeUtils::GetValueTag("nProt", r)), std::string::npos);
  EXPECT_EQ(c->UltimoLogRetorno.find("-eve.xml") + 8, c->UltimoLogRetorno.size()) << c->UltimoLogRetorno;
  // The same event again is a duplicate, a new sequence meets a cancelled CT-e; neither touches
  // the file, and the key query tells the CT-e is cancelled.
  EXPECT_EQ(CStat(c->CancelarCTEvento(kChaveCTeTeste, nProt, kJust, kDataHora, "1")), "573");
  EXPECT_EQ(CStat(c->CancelarCTEvento(kChaveCTeTeste, nProt, kJust, kDataHora, "2")), "218");
  EXPECT_EQ(CStat(c->EnviarCCe(kChaveCTeTeste, kDataHora, CCe("Prestacao de servico"), "1")), "218");
  EXPECT_FALSE(vizPaths::FileExists(Arquivo(*c, "cce")));
  EXPECT_EQ(vizPaths::LoadFromFile(arquivo), proc);
  EXPECT_EQ(CStat(c->ConsultarCT(kChaveCTeTeste)), "101");
  EXPECT_EQ(Erro([&] { c->CancelarCT(kChaveCTeTeste, nProt, kJust); }),
            "O método CancelarCT está obsoleto. Utilize: CancelarCTEvento");
}

TEST(CTeEventosEnvio, RefusalsAndUnsavedLogsWriteNoFile) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string nProt = AutorizarCTeTeste(*c);
  const std::string outra = "35261212345678000195570010000009991123456780";
  struct Caso {
    std::string chave, protocolo, cStat;
    std::vector<peers::SefazFalhaPedido> falhas;
  };
  for (const Caso& k : std::vector<Caso>{
           {outra, nProt, "217", {}},                                              // unknown CT-e
           {kChaveCTeTeste, "135269999999999", "222", {}},                         // another protocol
           {kChaveCTeTeste, nProt, "108", {{peers::SefazFalha::CStat, 108}}},      // service refusal
           {kChaveCTeTeste, nProt, "999", {{peers::SefazFalha::Nenhuma, 0, 999}}},  // event refused
       }) {
    a.sefaz->FalharProximos(k.falhas);
    EXPECT_EQ(CStat(c->CancelarCTEvento(k.chave, k.protocolo, kJust, kDataHora, "1")), k.cStat) << k.chave;
    EXPECT_FALSE(vizPaths::FileExists(c->DiretorioXmlTomadorServico() + k.chave + "-can.xml")) << k.cStat;
  }
  // Registered, but logs are not kept on disk: no file either.
  c->SalvarLogsEmDisco = false;
  EXPECT_EQ(CStat(c->CancelarCTEvento(kChaveCTeTeste, nProt, kJust, kDataHora, "1")), "135");
  EXPECT_FALSE(vizPaths::FileExists(Arquivo(*c, "can")));
}

TEST(CTeEventosEnvio, LostAnswersAreRecoveredByTheKeyQueryAndNeverRegisteredTwice) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->TimeOut = 1000;  // the peer answers late after 2.5 s
  const std::string nProt = AutorizarCTeTeste(*c);
  using peers::SefazFalha;
  // The state did the work and the answer was dropped, spoiled or late: the event's own record is
  // the answer, and its file is written.
  int seq = 0;
  for (SefazFalha f : {SefazFalha::QuedaAposGravar, SefazFalha::XmlMalformado, SefazFalha::Atraso}) {
    std::filesystem::remove(Arquivo(*c, "cce"));
    const std::size_t consultas = Pedidos(a, "CTeConsultaV4");
    a.sefaz->FalharProximos({{f}});
    const std::string r = c->EnviarCCe(kChaveCTeTeste, kDataHora, CCe("Prestacao de servico"), std::to_string(++seq));
    EXPECT_EQ(CStat(r), "135") << static_cast<int>(f) << r;
    EXPECT_EQ(vizCTeUtils::GetValueTag("nSeqEvento", r), std::to_string(seq));
    // (A late answer may still arrive within the time-out; then no query is needed.)
    if (f != SefazFalha::Atraso) {
      EXPECT_EQ(Pedidos(a, "CTeConsultaV4"), consultas + 1) << static_cast<int>(f);
    }
    EXPECT_EQ(ValidarResposta(vizPaths::LoadFromFile(Arquivo(*c, "cce")), "procEventoCTe_v4.00.xsd"), "");
  }
  // Nothing done (503): the query does not find it, the error says so, and the event may be sent again.
  a.sefaz->FalharProximos({{SefazFalha::Erro5xx}});
  const std::string erro = Erro([&] { c->EnviarCCe(kChaveCTeTeste, kDataHora, CCe("Outra correcao"), "4"); });
  EXPECT_NE(erro.find("a consulta pela chave não o encontrou registrado"), std::string::npos) << erro;
  EXPECT_NE(erro.find("503"), std::string::npos) << erro;
  EXPECT_EQ(CStat(c->EnviarCCe(kChaveCTeTeste, kDataHora, CCe("Outra correcao"), "4")), "135");
  // The cancellation whose answer is dropped is registered once and leaves its file.
  a.sefaz->FalharProximos({{SefazFalha::QuedaAposGravar}});
  EXPECT_EQ(CStat(c->CancelarCTEvento(kChaveCTeTeste, nProt, kJust, kDataHora, "1")), "135");
  EXPECT_EQ(ValidarResposta(vizPaths::LoadFromFile(Arquivo(*c, "can")), "procEventoCTe_v4.00.xsd"), "");
  EXPECT_EQ(CStat(c->CancelarCTEvento(kChaveCTeTeste, nProt, kJust, kDataHora, "1")), "573");
  // Every event the state holds for the key is there once.
  const std::string situacao = c->ConsultarCT(kChaveCTeTeste);
  std::size_t eventos = 0;
  for (auto p = situacao.find("<retEventoCTe"); p != std::string::npos; p = situacao.find("<retEventoCTe", p + 1))
    ++eventos;
  EXPECT_EQ(eventos, 5u) << situacao;
}

TEST(CTeEventosEnvio, RegisteredEventWhoseFileFailsStillReturnsItsAnswer) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string nProt = AutorizarCTeTeste(*c);
  // A folder where the files should go blocks both recipient files.
  std::filesystem::create_directories(Arquivo(*c, "cce") + "/x");
  std::filesystem::create_directories(Arquivo(*c, "can") + "/x");
  EXPECT_EQ(CStat(c->EnviarCCe(kChaveCTeTeste, kDataHora, CCe("Prestacao de servico"), "1")), "135");
  EXPECT_NE(c->ErroArquivoEvento, "");
  EXPECT_EQ(CStat(c->CancelarCTEvento(kChaveCTeTeste, nProt, kJust, kDataHora, "1")), "135");
  EXPECT_NE(c->ErroArquivoEvento, "");
}

TEST(CTeEventosEnvio, CorrectionLetterFromTx2IsBuiltNamedWhereWrongAndSent) {
  AmbienteCTe a;
  auto c = a.Componente();
  AutorizarCTeTeste(*c);
  const std::string cabecalho = "Formato=tx2\nincluirCCe\ncOrgao_2=35\ntpAmb_3=2\nCNPJ_4=12345678000195\nchCTe_6=" +
                                kChaveCTeTeste + "\ndhEvento_7=" + kDataHora + "\nnSeqEvento_9=1\nsalvarCCe\n";
  auto correcao = [](const std::string& aCampo, const std::string& aValor) {
    return "incluirinfCorrecao\ngrupoAlterado_3=ide\ncampoAlterado_4=" + aCampo + "\nvalorAlterado_5=" + aValor +
           "\nsalvarinfCorrecao\n";
  };
  const std::string tx2 = cabecalho + correcao("natOp", "PRESTACAO DE SERVICO & FRETE") + correcao("xObs", "CARGA RESFRIADA");
  const std::string inf = c->GerarXMLCCeporTX2(tx2);
  EXPECT_NE(inf.find("Id=\"ID110110" + kChaveCTeTeste + "001\""), std::string::npos) << inf;
  EXPECT_NE(inf.find("<valorAlterado>PRESTACAO DE SERVICO &amp; FRETE</valorAlterado>"), std::string::npos) << inf;
  EXPECT_NE(inf.find("<campoAlterado>xObs</campoAlterado>"), std::string::npos) << inf;
  // Sent as it is: registered, signed, with its recipient file.
  const std::string r = c->EnviarCCe(inf);
  ASSERT_EQ(CStat(r), "135") << r;
  const std::string proc = vizPaths::LoadFromFile(Arquivo(*c, "cce"));
  EXPECT_EQ(ValidarResposta(proc, "procEventoCTe_v4.00.xsd"), "") << proc;
  EXPECT_EQ(VerificarAssinaturaCTe(a, proc, "infEvento"), "");
  EXPECT_EQ(CStat(c->EnviarCCe(inf)), "573");

  // What cannot be written is named, with its line.
  struct Caso {
    std::string tx2, erro;
  };
  for (const Caso& k : std::vector<Caso>{
           {cabecalho + "incluirinfCorrecao\ngrupoAlterado_3=ide\ncorAlterada_9=x\nsalvarinfCorrecao\n",
            "Campo corAlterada_9 não encontrado no leiaute da carta de correção (linha 12)"},
           {cabecalho, "A carta de correção não tem nenhuma correção (incluirinfCorrecao)."},
           {cabecalho + "grupoAlterado_3=ide\n", "Campo grupoAlterado_3 (linha 10) fora do grupo infCorrecao."},
           {cabecalho + correcao("natOp", std::string(501, 'X')), "Correção fora do leiaute do evCCeCTe"},
           {cabecalho + "incluirinfCorrecao\ngrupoAlterado_3=ide\n", "O grupo aberto na linha 10 não foi salvo."},
           {"Formato=tx2\nincluirNFe\n", "Comando inválido: incluirNFe (linha 2)"},
       }) {
    const std::string erro = Erro([&] { c->GerarXMLCCeporTX2(k.tx2); });
    EXPECT_NE(erro.find(k.erro), std::string::npos) << erro;
  }
}
