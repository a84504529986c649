// The EPEC of a CT-e issued in the prior-issue contingency: its detail built from the CT-e as
// sent (the taker of toma3 or toma4, with a CNPJ or a CPF), signed, registered once by the EPEC
// service (136) with its recipient file, and the failures that stop it or lose its answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

using namespace vizCTe;

namespace {

const std::string kDataHora = "2026-12-18T10:00:00-03:00";
const std::string kJust = "Servico de autorizacao indisponivel";

// The test CT-e of that number issued in EPEC (tpEmis 4), its key to match.
std::string CTeEpec(TvizCTe& c, int aNumero = 123) {
  const std::string n = std::to_string(aNumero);
  std::string chave = "3526121234567800019557001" + std::string(9 - n.size(), '0') + n + "412345678";
  int soma = 0, peso = 2;
  for (auto i = chave.size(); i-- > 0; peso = peso == 9 ? 2 : peso + 1) soma += (chave[i] - '0') * peso;
  const int dv = 11 - soma % 11;
  chave += std::to_string(dv >= 10 ? 0 : dv);
  std::string tx2 = DadoCTe("cte_rodo.tx2");
  for (const auto& [de, para] : {std::pair<std::string, std::string>{"tpEmis_15=1", "tpEmis_15=4"},
                                 {"CTe35261212345678000195570010000001231123456789", "CTe" + chave},
                                 {"cDV_16=9", "cDV_16=" + chave.substr(43)},
                                 {"nCT_12=123\n", "nCT_12=" + n + "\n"}})
    tx2 = rtl::StringReplace(tx2, de, para, rtl::rfReplaceAll);
  return c.GerarXMLporTX2(tx2);
}

// The detail group, declaring the CT-e namespace it is read in.
std::string Detalhe(const std::string& aEvento) {
  const auto ini = aEvento.find("<evEPECCTe"), fim = aEvento.find("</evEPECCTe>");
  if (ini == std::string::npos || fim == std::string::npos) return "";
  std::string d = aEvento.substr(ini, fim + 12 - ini);
  if (d.rfind("<evEPECCTe>", 0) == 0) d.insert(10, " xmlns=\"http://www.portalfiscal.inf.br/cte\"");
  return d;
}

std::string Com(std::string aXml, const std::string& aDe, const std::string& aPara) {
  const auto p = aXml.find(aDe);
  if (p == std::string::npos) throw std::runtime_error("sem " + aDe);
  return aXml.replace(p, aDe.size(), aPara);
}

}  // namespace

TEST(CTeEpec, DetailComesFromTheCTeAndItsTaker) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->SetUF("SP");
  const std::string cte = CTeEpec(*c);
  const std::string chave = vizCTeUtils::TvizCTEUtils::ExtrairChaveCTe(cte);
  const std::string evento = c->MontarEPEC(cte, kDataHora, kJust + " & rede");
  // The key and the issuer of the CT-e, the authority of the contingency, type and sequence.
  EXPECT_NE(evento.find("Id=\"ID110113" + chave + "001\""), std::string::npos) << evento;
  EXPECT_EQ(vizCTeUtils::GetValueTag("cOrgao", evento), "43");
  EXPECT_EQ(vizCTeUtils::GetValueTag("CNPJ", evento), "12345678000195");
  EXPECT_EQ(vizCTeUtils::GetValueTag("nSeqEvento", evento), "01");
  const std::string det = Detalhe(evento);
  EXPECT_NE(det.find("<xJust>" + kJust + " &amp; rede</xJust>"), std::string::npos) << det;
  EXPECT_NE(det.find("<vICMS>180.00</vICMS>"), std::string::npos) << det;
  // toma3 0: the sender is the taker.
  EXPECT_NE(det.find("<toma>0</toma>"), std::string::npos) << det;
  EXPECT_NE(det.find("<CNPJ>98765432000198</CNPJ>"), std::string::npos) << det;
  const std::string assinado = c->AssinarEPEC(evento);
  EXPECT_EQ(ValidarResposta(assinado, "eventoCTe_v4.00.xsd"), "") << assinado;
  EXPECT_EQ(ValidarResposta(Detalhe(assinado), "evEPECCTe_v4.00.xsd"), "") << Detalhe(assinado);
  EXPECT_EQ(VerificarAssinaturaCTe(a, assinado, "infEvento"), "");

  // A taker of toma4 with a CPF writes the CPF element; a CT-e without ICMS value writes 0.00.
  std::string cpf = Com(cte, "<toma3><toma>0</toma></toma3>",
                        "<toma4><toma>4</toma><CPF>11144477735</CPF><xNome>JOAO DA SILVA</xNome><enderToma>"
                        "<xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                        "<xMun>SAO PAULO</xMun><UF>SP</UF></enderToma></toma4>");
  cpf = Com(cpf, "<vICMS>180.00</vICMS>", "");
  const std::string detCpf = Detalhe(c->AssinarEPEC(c->MontarEPEC(cpf, kDataHora, kJust)));
  EXPECT_EQ(ValidarResposta(detCpf, "evEPECCTe_v4.00.xsd"), "") << detCpf;
  EXPECT_NE(detCpf.find("<toma>4</toma><UF>SP</UF><CPF>11144477735</CPF>"), std::string::npos) << detCpf;
  EXPECT_EQ(detCpf.find("<IE>"), std::string::npos) << detCpf;
  EXPECT_NE(detCpf.find("<vICMS>0.00</vICMS>"), std::string::npos) << detCpf;

  // The issuing body of the contingency by the component's state.
  for (const auto& [uf, orgao] : {std::pair<const char*, const char*>{"MG", "35"}, {"rs", "35"}, {"PR", "35"},
                                  {"SP", "43"}, {"MS", "43"}}) {
    c->SetUF(uf);
    EXPECT_EQ(vizCTeUtils::GetValueTag("cOrgao", c->MontarEPEC(cte, kDataHora, kJust)), orgao) << uf;
  }
}

TEST(CTeEpec, ACTeThatCannotGoAsEpecNamesWhy) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->SetUF("SP");
  const std::string cte = CTeEpec(*c);
  const std::string infCte = vizCTeUtils::ExtrairElementoXml("infCte", cte);
  struct Caso {
    std::string xml, erro;
  };
  for (const Caso& k : std::vector<Caso>{
           {Com(cte, "<tpEmis>4</tpEmis>", "<tpEmis>1</tpEmis>"), "Para emissão EPEC o campo tpEmis deve ser igual a 4"},
           {cte + infCte, "Não é possível enviar EPEC em lote"},
           {Com(cte, "<CNPJ>98765432000198</CNPJ>", "<CNPJ>9876543200019</CNPJ>"),
            "Campo CPF/CNPJ do tomador é inválido ou inexistente."},
           {Com(cte, "<toma3><toma>0</toma></toma3>", "<toma3><toma>7</toma></toma3>"),
            "Campo inválido para toma03 (campo \"toma_36\")"},
       })
    EXPECT_EQ(Erro([&] { c->MontarEPEC(k.xml, kDataHora, kJust); }), k.erro);
  // A signing failure reaches the caller as a signature failure.
  c->SenhaCertificado = "errada";
  const std::string evento = c->MontarEPEC(cte, kDataHora, kJust);
  try {
    c->AssinarEPEC(evento);
    ADD_FAILURE() << "assinou com a senha errada";
  } catch (const EvizCTeSignatureException&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

TEST(CTeEpec, RegisteredOnceWithItsFileAndALostAnswerIsNeverSentTwice) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->SetUF("SP");
  c->TimeOut = 1000;
  const std::string cte = CTeEpec(*c);
  const std::string chave = vizCTeUtils::TvizCTEUtils::ExtrairChaveCTe(cte);
  const std::string arquivo = c->DiretorioXmlTomadorServico() + chave + "-epec.xml";
  const std::string assinado = c->AssinarEPEC(c->MontarEPEC(cte, kDataHora, kJust));
  // A refusal of the service writes no file.
  a.sefaz->FalharProximos({{peers::SefazFalha::CStat, 108}});
  EXPECT_EQ(vizCTeUtils::GetValueTag("cStat", c->EnviarEPEC(assinado)), "108");
  EXPECT_FALSE(vizPaths::FileExists(arquivo));
  // Nothing done (503), or done and the answer dropped or spoiled: a clear error that tells
  // what to do; the same EPEC sent again is registered once.
  for (peers::SefazFalha f : {peers::SefazFalha::Erro5xx, peers::SefazFalha::QuedaAposGravar}) {
    a.sefaz->FalharProximos({{f}});
    const std::string erro = Erro([&] { c->EnviarEPEC(assinado); });
    EXPECT_NE(erro.find("EPEC do CT-e " + chave + " sem resposta do serviço"), std::string::npos) << erro;
    EXPECT_NE(erro.find("envie o mesmo EPEC de novo"), std::string::npos) << erro;
    EXPECT_FALSE(vizPaths::FileExists(arquivo));
  }
  // The drop came after the state registered it: the repeat is a duplicate, no second EPEC.
  const std::string dup = c->EnviarEPEC(assinado);
  EXPECT_EQ(vizCTeUtils::GetValueTag("cStat", dup), "573") << dup;
  EXPECT_FALSE(vizPaths::FileExists(arquivo));

  // Another CT-e in EPEC, this time answered: 136 and "<key>-epec.xml", valid and signed.
  const std::string cte2 = CTeEpec(*c, 124);
  const std::string chave2 = vizCTeUtils::TvizCTEUtils::ExtrairChaveCTe(cte2);
  const std::string r = c->EnviarEPEC(c->AssinarEPEC(c->MontarEPEC(cte2, kDataHora, kJust)));
  EXPECT_EQ(vizCTeUtils::GetValueTag("cStat", r), "136") << r;
  EXPECT_EQ(ValidarResposta(r, "retEventoCTe_v4.00.xsd"), "") << r;
  EXPECT_EQ(c->ErroArquivoEvento, "");
  const std::string arquivo2 = c->DiretorioXmlTomadorServico() + chave2 + "-epec.xml";
  const std::string proc = vizPaths::LoadFromFile(arquivo2);
  EXPECT_EQ(ValidarResposta(proc, "procEventoCTe_v4.00.xsd"), "") << proc;
  EXPECT_EQ(VerificarAssinaturaCTe(a, proc, "infEvento"), "");
  // It went to the EPEC service, not to the event service of the state.
  EXPECT_EQ(a.sefaz->Trocas().back().Servico, "CTeRecepcaoEventoEPECV4");
  // Not kept on disk: no file.
  c->SalvarLogsEmDisco = false;
  std::filesystem::remove(arquivo2);
  EXPECT_EQ(vizCTeUtils::GetValueTag("cStat", c->EnviarEPEC(c->AssinarEPEC(c->MontarEPEC(cte2, kDataHora, kJust)))),
            "573");
  EXPECT_FALSE(vizPaths::FileExists(arquivo2));
}
