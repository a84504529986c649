// The detail events the CT-e component builds itself: disagreement and its cancellation, delivery
// proof and delivery failure with their cancellations. The image hash equals what openssl gives,
// the caller's texts are escaped, the NF-e list and the version gates follow their rules, and each
// registered event leaves its procEventoCTe file.
#include <gtest/gtest.h>

#include "fiscalkit/foundation/vizExceptions.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

using namespace vizCTe;

namespace {

const std::string kDataHora = "2026-12-18T10:00:00-03:00";
const std::string kNFe1 = "35261212345678000195550010000000011000000011";
const std::string kNFe2 = "35261212345678000195550010000000021000000029";

std::string CStat(const std::string& r) { return vizCTeUtils::GetValueTag("cStat", r); }

std::string Arquivo(TvizCTe& c, const std::string& aTag) {
  return c.DiretorioXmlTomadorServico() + kChaveCTeTeste + "-" + aTag + ".xml";
}

// The detail group of the last event the peer received.
std::string UltimoDetalhe(const AmbienteCTe& a) {
  const std::string p = a.sefaz->Trocas().back().Pedido;
  const auto i = p.find("<detEvento");
  return p.substr(i, p.find("</detEvento>") - i);
}

std::size_t Contar(const std::string& s, const std::string& parte) {
  std::size_t n = 0;
  for (auto p = s.find(parte); p != std::string::npos; p = s.find(parte, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(CTeEventosEntrega, ImageHashIsSha1OfKeyAndBase64FromAFileOrItsText) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string imagem = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/logo_8x8.png";
  const std::string base64 = RodarComando("base64 -w0 '" + imagem + "'").second;
  const auto [rc, esperado] =
      RodarComando("printf '%s' '" + kChaveCTeTeste + base64 + "' | openssl sha1 -binary | base64 -w0");
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(c->HashImagemEntrega(kChaveCTeTeste, imagem), esperado);
  EXPECT_EQ(c->HashImagemEntrega(kChaveCTeTeste, base64), esperado);
  // Sent in the delivery proof, with the positions and the NF-e list.
  const std::string nProt = AutorizarCTeTeste(*c);
  struct Caso {
    std::string lista;
    std::size_t entregas;
  };
  int seq = 0;
  for (const Caso& k : std::vector<Caso>{{kNFe1, 1}, {kNFe1 + "," + kNFe2, 2}, {kNFe1 + ";" + kNFe2, 2}, {"", 0}}) {
    const std::string r = c->EnviarComprovanteEntrega(kChaveCTeTeste, kDataHora, nProt, kDataHora, "12345678909",
                                                      "Jose & Filhos <Ltda>", "-23.550520", "-46.633308", imagem, k.lista,
                                                      std::to_string(++seq));
    ASSERT_EQ(CStat(r), "135") << k.lista << r;
    const std::string det = UltimoDetalhe(a);
    EXPECT_EQ(Contar(det, "<infEntrega>"), k.entregas) << k.lista;
    EXPECT_NE(det.find("<hashEntrega>" + esperado + "</hashEntrega>"), std::string::npos) << det;
    EXPECT_NE(det.find("<xNome>Jose &amp; Filhos &lt;Ltda&gt;</xNome>"), std::string::npos) << det;
    EXPECT_NE(det.find("<latitude>-23.550520</latitude><longitude>-46.633308</longitude>"), std::string::npos);
  }
  EXPECT_NE(c->UltimoLogEnvio.find("ped-eve"), std::string::npos);
  const std::string proc = vizPaths::LoadFromFile(Arquivo(*c, "cent"));
  EXPECT_EQ(ValidarResposta(proc, "procEventoCTe_v4.00.xsd"), "") << proc;
  EXPECT_EQ(VerificarAssinaturaCTe(a, proc, "infEvento"), "");
  // Its cancellation names the proof's protocol.
  const std::string nProtCE = vizCTeUtils::GetValueTag("nProt", proc.substr(proc.find("<retEventoCTe")));
  EXPECT_EQ(CStat(c->CancelarComprovanteEntrega(kChaveCTeTeste, kDataHora, nProt, nProtCE, "1")), "135");
  EXPECT_EQ(ValidarResposta(vizPaths::LoadFromFile(Arquivo(*c, "canccent")), "procEventoCTe_v4.00.xsd"), "");
}

TEST(CTeEventosEntrega, DeliveryFailureAndDisagreementWithTheirCancellations) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string nProt = AutorizarCTeTeste(*c);
  // The justification goes only with reason 4.
  struct Motivo {
    std::string tpMotivo, seq;
    bool justificativa;
  };
  for (const Motivo& m : std::vector<Motivo>{{"4", "1", true}, {"1", "2", false}}) {
    const std::string r = c->EnviarInsucessoEntrega(kChaveCTeTeste, kDataHora, nProt, kDataHora, "002", m.tpMotivo,
                                                    "Destinatario ausente", "", "", "aW1hZ2Vt", kNFe1, m.seq);
    ASSERT_EQ(CStat(r), "135") << r;
    EXPECT_EQ(UltimoDetalhe(a).find("<xJustMotivo>Destinatario ausente</xJustMotivo>") != std::string::npos,
              m.justificativa)
        << m.tpMotivo;
    EXPECT_EQ(UltimoDetalhe(a).find("<latitude>"), std::string::npos);
  }
  const std::string inent = vizPaths::LoadFromFile(Arquivo(*c, "inent"));
  EXPECT_EQ(ValidarResposta(inent, "procEventoCTe_v4.00.xsd"), "") << inent;
  const std::string nProtIE = vizCTeUtils::GetValueTag("nProt", inent.substr(inent.find("<retEventoCTe")));
  EXPECT_EQ(CStat(c->CancelarInsucessoEntrega(kChaveCTeTeste, kDataHora, nProt, nProtIE, "1")), "135");
  EXPECT_TRUE(vizPaths::FileExists(Arquivo(*c, "caninent")));
  // The disagreement goes to the key's state whatever the component's state; the caller's text is escaped.
  c->SetUF("RS");
  const std::string obs = "Servico <nao> prestado & cobrado";
  ASSERT_EQ(CStat(c->EnviarDesacordo(kChaveCTeTeste, kDataHora, obs, "1")), "135");
  const std::string pedido = a.sefaz->Trocas().back().Pedido;
  EXPECT_NE(pedido.find("<cOrgao>35</cOrgao>"), std::string::npos) << pedido;
  EXPECT_NE(pedido.find("<xObs>Servico &lt;nao&gt; prestado &amp; cobrado</xObs>"), std::string::npos) << pedido;
  EXPECT_EQ(c->UF(), "RS");
  const std::string desa = vizPaths::LoadFromFile(Arquivo(*c, "desa"));
  EXPECT_EQ(ValidarResposta(desa, "procEventoCTe_v4.00.xsd"), "");
  const std::string nProtDesa = vizCTeUtils::GetValueTag("nProt", desa.substr(desa.find("<retEventoCTe")));
  EXPECT_EQ(CStat(c->CancelarDesacordo(kChaveCTeTeste, kDataHora, nProtDesa, "1")), "135");
  EXPECT_TRUE(vizPaths::FileExists(Arquivo(*c, "candesa")));
}

TEST(CTeEventosEntrega, ChecksComeBeforeAnythingIsSent) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string curta(14, 'o'), longa(256, 'o');
  const std::string desacordo = "Campo observação deve conter no mínimo 15 e no máximo 255 caracteres";
  struct Caso {
    std::function<std::string()> chamada;
    std::string erro;
  };
  const std::string k = kChaveCTeTeste;
  for (const Caso& t : std::vector<Caso>{
           {[&] { return c->EnviarDesacordo(k, kDataHora, curta, "1"); }, desacordo},
           {[&] { return c->EnviarDesacordo(k, kDataHora, longa, "1"); }, desacordo},
           {[&] { return c->CancelarDesacordo(k, kDataHora, "", "1"); }, "O parâmetro aNumProtocolo está vazio."},
           {[&] { return c->CancelarComprovanteEntrega(k, kDataHora, "1", "", "1"); },
            "O parâmetro aNumProtocoloCE está vazio."},
           {[&] { return c->EnviarComprovanteEntrega("", kDataHora, "1", kDataHora, "1", "x", "", "", "", "", "1"); },
            "O parâmetro aChaveCTe está vazio."},
           {[&] { return c->EnviarInsucessoEntrega(k, kDataHora, "1", kDataHora, "", "", "", "", "", "", "", "1"); },
            "O parâmetro aTpMotivo está vazio."},
       })
    EXPECT_EQ(Erro(t.chamada), t.erro);
  // Before manual 4.00 the version gates come before the parameter checks.
  c->SetVersaoManual(vizCTeUtils::vm300);
  EXPECT_EQ(Erro([&] { c->CancelarDesacordo("", "", "", ""); }),
            "Erro ao Cancelar Prestacao do Servico em Desacordo: Evento disponível na versão Manual 4.00 ou superior.");
  EXPECT_EQ(Erro([&] { c->CancelarInsucessoEntrega("", "", "", "", ""); }),
            "Erro ao Cancelar Insucesso de Entrega: Evento disponível na versão Manual 4.00 ou superior.");
  EXPECT_EQ(Erro([&] { c->EnviarInsucessoEntrega("", "", "", "", "", "", "", "", "", "", "", ""); }),
            "Erro ao Enviar Insucesso de Entrega: Evento disponível na versão Manual 4.00 ou superior");
  EXPECT_TRUE(a.sefaz->Trocas().empty());
  // 15 and 255 characters pass the observation check (the key then names no authorised CT-e).
  c->SetVersaoManual(vizCTeUtils::vm400);
  for (const std::string& obs : {std::string(15, 'o'), std::string(255, 'o')})
    EXPECT_EQ(CStat(c->EnviarDesacordo(k, kDataHora, obs, "1")), "217");
}

TEST(CTeEventosEntrega, MultimodalRegistrationChecksAndSend) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string k = kChaveCTeTeste, registro = "Registro multimodal 0001";
  const std::string data25 = "O campo Data e Hora do evento deve ter o formato: \"yyyy-mm-dd\"T\"hh:nn:ss-ff:ff\" onde o "
                             "\"ff:ff\" é o fuso horário";
  struct Caso {
    std::string chave, registro, documento, dataHora, erro;
  };
  for (const Caso& t : std::vector<Caso>{
           {k.substr(1), registro, "", kDataHora, "A chave do CTe deve possuir exatamente 44 números"},
           {k, std::string(14, 'r'), "", kDataHora, "O campo Registro deve conter entre 15 e 1000 caracteres"},
           {k, std::string(1001, 'r'), "", kDataHora, "O campo Registro deve conter entre 15 e 1000 caracteres"},
           {k, registro, std::string(45, '1'), kDataHora, "O campo NumDocumento deve conter entre 1 e 44 digitos"},
           {k, registro, "", "2026-12-18T10:00:00", data25},
       })
    EXPECT_EQ(Erro([&] { c->GerarXMLEventoMultimodal(t.chave, t.registro, t.documento, t.dataHora, "1"); }), t.erro);
  // An empty document is accepted and leaves no empty element.
  const std::string semDoc = c->GerarXMLEventoMultimodal(k, registro, "", kDataHora, "1");
  EXPECT_EQ(semDoc.find("nDoc"), std::string::npos) << semDoc;
  AutorizarCTeTeste(*c);
  EXPECT_EQ(CStat(c->EnviarEventoMultimodal(semDoc)), "135");
  EXPECT_EQ(CStat(c->EnviarEventoMultimodal(c->GerarXMLEventoMultimodal(k, registro + " & <b>", "123", kDataHora, "2"))),
            "135");
  const std::string mult = vizPaths::LoadFromFile(Arquivo(*c, "mult"));
  EXPECT_EQ(ValidarResposta(mult, "procEventoCTe_v4.00.xsd"), "") << mult;
  EXPECT_NE(mult.find("<xRegistro>" + registro + " &amp; &lt;b&gt;</xRegistro><nDoc>123</nDoc>"), std::string::npos)
      << mult;
}
