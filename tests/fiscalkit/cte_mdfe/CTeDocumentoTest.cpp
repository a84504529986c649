// The CT-e document: TX2 of the manager's builder to a CT-e 4.00 that the official schemas accept
// (document and road mode), the access key kept or computed, empty registrations written where the
// layout wants them, and the TX2 reader's errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"

using namespace vizCTe;

namespace {

std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  const auto i = s.find(a);
  if (i == std::string::npos) return {};
  const auto j = s.find(b, i + a.size());
  return s.substr(i + a.size(), j == std::string::npos ? std::string::npos : j - i - a.size());
}

std::string Trocar(std::string s, const std::string& de, const std::string& para) {
  return rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
}

const std::string kFaltaAssinatura =
    "Element '{http://www.portalfiscal.inf.br/cte}CTe': Missing child element(s). Expected is one of ( "
    "{http://www.portalfiscal.inf.br/cte}infCTeSupl, {http://www.w3.org/2000/09/xmldsig#}Signature ).\n";

}  // namespace

TEST(CTeDocumento, Tx2OfTheBuilderBecomesASchemaValidRoadCTe) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string xml = c->GerarXMLporTX2(DadoCTe("cte_rodo.tx2"));
  // Valid but for the signature, which signing adds.
  EXPECT_EQ(ValidarResposta(xml, "cte_v4.00.xsd"), kFaltaAssinatura) << xml;
  EXPECT_EQ(ValidarResposta("<rodo xmlns=\"http://www.portalfiscal.inf.br/cte\">" + Entre(xml, "<rodo>", "</rodo>") +
                                "</rodo>",
                            "cteModalRodoviario_v4.00.xsd"),
            "");
  EXPECT_NE(xml.find("<infCte Id=\"CTe35261212345678000195570010000001231123456789\" versao=\"4.00\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<rodo><RNTRC>12345678</RNTRC></rodo>"), std::string::npos);
  // The sender has no registration: its element is there, empty.
  EXPECT_NE(Entre(xml, "<rem>", "</rem>").find("<IE></IE>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("VAZIO"), std::string::npos);
  EXPECT_NE(xml.find("<ObsCont xCampo=\"MOTORISTA\"><xTexto>JOAO DA SILVA</xTexto></ObsCont>"), std::string::npos);
}

TEST(CTeDocumento, AccessKeyIsKeptOnlyWhenWholeAndRight) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string base = DadoCTe("cte_rodo.tx2");
  const std::string certo = "CTe35261212345678000195570010000001231123456789";
  struct Caso {
    std::string id, dv, espera;
  };
  for (const Caso& k : {Caso{certo, "9", certo},
                        // No check digit: computed again from the fields.
                        Caso{certo, "", certo}, Caso{"", "", certo},
                        // A shorter Id is computed again.
                        Caso{"CTe3526121234567800019557001000000123112345678", "9", certo}}) {
    std::string tx2 = Trocar(base, "id_3=" + certo, "id_3=" + k.id);
    tx2 = Trocar(tx2, "cDV_16=9", "cDV_16=" + k.dv);
    const std::string xml = c->GerarXMLporTX2(tx2);
    EXPECT_EQ(Entre(xml, "Id=\"", "\""), k.espera) << k.id;
    EXPECT_NE(xml.find("<cDV>9</cDV>"), std::string::npos);
  }
  // A whole key with a wrong digit is refused, naming it.
  const std::string errado = "CTe35261212345678000195570010000001231123456788";
  const std::string msg =
      Erro([&] { c->GerarXMLporTX2(Trocar(Trocar(base, "id_3=" + certo, "id_3=" + errado), "cDV_16=9", "cDV_16=8")); });
  EXPECT_NE(msg.find(errado), std::string::npos) << msg;
}

TEST(CTeDocumento, Tx2ReaderErrors) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string base = DadoCTe("cte_rodo.tx2");
  struct Caso {
    std::string tx2, contem;
  };
  const Caso casos[] = {
      {Trocar(base, "xObs_87=", "xNaoExiste_9999="),
       "Erro: Campo \"xNaoExiste_9999\" não encontrado no Dataset. Verifique se a versão do manual configurada está "
       "correta. (Versão configurada: 4.00)"},
      {Trocar(base, "incluirComp\n", "incluirNada\n"), "Comando inválido: \"incluirNada\""},
      // Beyond the schema's limit: refused, naming the field and the line.
      {Trocar(base, "xObs_87=CARGA REFRIGERADA", "xObs_87=" + std::string(2001, 'A')),
       "valor do campo \"xObs_87\" recusado na linha"},
      // Bytes that are not UTF-8, or a control character: refused where they are read (they used
      // to reach the document writer, which failed in the XML parser's words).
      {Trocar(base, "xObs_87=CARGA REFRIGERADA", "xObs_87=CARGA \xff REFRIGERADA"),
       "Erro: valor do campo \"xObs_87\" recusado na linha 35: UTF-8 inválido (byte 0xFF)"},
      {Trocar(base, "xObs_87=CARGA REFRIGERADA", "xObs_87=CARGA \x01REFRIGERADA"),
       "Erro: valor do campo \"xObs_87\" recusado na linha 35: caractere de controle 0x01"},
      // A field of a group that was not opened.
      {Trocar(base, "incluirinfQ\n", ""), "\"cUnid_274\""},
      {"Formato=tx2\nINCLUIRCTE=x", "nenhum comando"},
      {"nada", "Conteúdo inválido ou Arquivo TX2 não foi encontrado no caminho \"nada\""},
  };
  for (const Caso& k : casos) {
    const std::string msg = Erro([&] { c->GerarXMLporTX2(k.tx2); });
    EXPECT_NE(msg.find(k.contem), std::string::npos) << msg;
  }
}

// The model kept between conversions follows its mapping file: a mapping rewritten in place with
// its size and times kept (as a copy that keeps times leaves it) builds the next CT-e by what it
// now says, for the full and the simplified CT-e alike.
TEST(CTeDocumento, AMappingRewrittenWithItsTimesKeptBuildsTheNextCTe) {
  namespace fs = std::filesystem;
  struct Caso {
    const char* tx2;
    const char* mapeamento;  // under the version's folder
    std::string campo, trocado;
  };
  const Caso casos[] = {{"cte_rodo.tx2", "MappingCTe.txt", "xObs_87", "xObt_87"},
                        {"cte_simp.tx2", "SIMP/MappingCTe.txt", "natOp_8", "natOq_8"}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.mapeamento);
    AmbienteCTe a;
    auto c = a.Componente();
    const std::string tx2 = DadoCTe(k.tx2);
    ASSERT_NE(c->GerarXMLporTX2(tx2).find("<infCte "), std::string::npos);
    const std::string arquivo = a.tmp.Path() + "Esquemas/4.00/" + k.mapeamento;
    const auto quando = fs::last_write_time(arquivo);
    const std::string texto = rtl::LoadFileBytes(arquivo);
    ASSERT_NE(texto.find(k.campo + "="), std::string::npos);
    rtl::SaveFileBytes(arquivo, Trocar(texto, k.campo + "=", k.trocado + "="));
    fs::last_write_time(arquivo, quando);
    EXPECT_NE(Erro([&] { c->GerarXMLporTX2(tx2); }).find("Campo \"" + k.campo + "\" não encontrado no Dataset"),
              std::string::npos);
    // Put back, the mapping builds the CT-e again.
    rtl::SaveFileBytes(arquivo, texto);
    fs::last_write_time(arquivo, quando);
    EXPECT_NE(c->GerarXMLporTX2(tx2).find("<infCte "), std::string::npos);
  }
}

TEST(CTeDocumento, OnlyOneModeMayHoldData) {
  AmbienteCTe a;
  auto c = a.Componente();
  std::string tx2 = Trocar(DadoCTe("cte_rodo.tx2"), "rntrc_305=12345678\n", "rntrc_305=12345678\nnMinu_2083=123456789\n");
  // The air mode's first field has an automatic number: find it in the mapping.
  const std::string mapa = DadoCTe("../../../../fiscalkit/cte_mdfe/data/MappingCTe.txt");
  const auto p = mapa.find("=aereo/nMinu");
  ASSERT_NE(p, std::string::npos);
  const std::string nome = mapa.substr(mapa.rfind('\n', p) + 1, p - mapa.rfind('\n', p) - 1);
  tx2 = Trocar(tx2, "nMinu_2083", nome);
  EXPECT_EQ(Erro([&] { c->GerarXMLporTX2(tx2); }), "Favor preencher com dados somente um modal");
}

TEST(CTeAssinatura, SignedCTeVerifiesAndIsSchemaValid) {
  AmbienteCTe a;
  auto c = a.Componente();
  std::string xml = c->GerarXMLporTX2(DadoCTe("cte_rodo.tx2"));
  const std::string assinado = c->AssinarCT(xml);
  EXPECT_EQ(ValidarResposta(assinado, "cte_v4.00.xsd"), "") << assinado;
  EXPECT_EQ(VerificarAssinaturaCTe(a, assinado), "");
  EXPECT_NE(assinado.find("<Reference URI=\"#CTe35261212345678000195570010000001231123456789\">"), std::string::npos);
  // The server list names no QR-code address: no supplement.
  EXPECT_EQ(assinado.find("infCTeSupl"), std::string::npos);
  // Signed already: returned as it is.
  std::string denovo = assinado;
  EXPECT_EQ(c->AssinarCT(denovo), assinado);
}

TEST(CTeAssinatura, QrCodeOnlyWithItsAddressAndSignedInContingency) {
  AmbienteCTe a;
  a.tmp.Write("cteServidoresHom.ini", rtl::StringReplace(a.sefaz->ListaServidores(false), "[SP]\r\n",
                                                          "[SP]\r\nCTeConsultaQrCode=https://hom.example.com/cte/qrCode\r\n",
                                                          rtl::rfNone));
  auto c = a.Componente();
  for (const char* tpEmis : {"1", "5"}) {
    std::string tx2 = Trocar(DadoCTe("cte_rodo.tx2"), "tpEmis_15=1", std::string("tpEmis_15=") + tpEmis);
    if (std::string(tpEmis) == "5")
      tx2 = Trocar(tx2, "toma_36=0\n", "toma_36=0\ndhCont_602=2026-12-18T09:00:00-03:00\nxJust_603=SISTEMA DA SEFAZ FORA DO AR\n");
    std::string xml = c->GerarXMLporTX2(tx2);
    const std::string assinado = c->AssinarCT(xml);
    EXPECT_EQ(ValidarResposta(assinado, "cte_v4.00.xsd"), "") << assinado;
    EXPECT_EQ(VerificarAssinaturaCTe(a, assinado), "");
    const std::string chave = Entre(assinado, "Id=\"CTe", "\"");
    const std::string qr = Entre(assinado, "<qrCodCTe><![CDATA[", "]]>");
    ASSERT_EQ(qr.rfind("https://hom.example.com/cte/qrCode?chCTe=" + chave + "&tpAmb=2", 0), 0u) << assinado;
    // Between infCte and the signature.
    EXPECT_LT(assinado.find("</infCte><infCTeSupl>"), assinado.find("<Signature"));
    const std::string sign = Entre(qr, "&sign=", "\n");
    if (std::string(tpEmis) == "1") {
      EXPECT_EQ(qr.find("&sign="), std::string::npos);
      continue;
    }
    // The key signed with the issuer's key (RSA-SHA1), as openssl verifies it.
    const std::string dados = a.tmp.Write("chave.txt", chave);
    a.tmp.Write("sign.b64", sign + "\n");
    auto [rc1, s1] = RodarComando("openssl base64 -d -A -in '" + a.tmp.Path() + "sign.b64' -out '" + a.tmp.Path() +
                                  "sign.bin'");
    ASSERT_EQ(rc1, 0) << s1;
    auto [rc2, s2] = RodarComando("openssl x509 -in '" + a.certs.companyCertPem + "' -pubkey -noout > '" + a.tmp.Path() +
                                  "pub.pem'");
    ASSERT_EQ(rc2, 0) << s2;
    auto [rc3, s3] = RodarComando("openssl dgst -sha1 -verify '" + a.tmp.Path() + "pub.pem' -signature '" +
                                  a.tmp.Path() + "sign.bin' '" + dados + "'");
    EXPECT_EQ(rc3, 0) << s3;
  }
}

TEST(CTeAssinatura, BatchLimitsAndDuplicates) {
  AmbienteCTe a;
  auto c = a.Componente();
  std::string um = c->GerarXMLporTX2(DadoCTe("cte_rodo.tx2"));
  const std::string inf = "<infCte" + Entre(um, "<infCte", "</infCte>") + "</infCte>";
  auto lote = [&](int n, bool iguais) {
    std::string l = "<enviCTe>";
    for (int i = 0; i < n; ++i) {
      std::string t = inf;
      if (!iguais) t = Trocar(t, "00000012311234567", rtl::Format("%.9d1123456", {i + 1}).substr(0, 17));
      l += "<CTe>" + t + "</CTe>";
    }
    return l + "</enviCTe>";
  };
  std::string cinquenta = lote(50, false);
  EXPECT_NO_THROW(c->AssinarCT(cinquenta));
  std::string cinquentaEUm = lote(51, false);
  EXPECT_EQ(Erro([&] { c->AssinarCT(cinquentaEUm); }), "O Lote não pode possuir mais de 50 conhecimentos.");
  std::string dois = lote(2, true);
  EXPECT_EQ(Erro([&] { c->AssinarCT(dois); }), "Não é Possível Assinar um Lote com CTe´s Iguais.");
  std::string nenhum = "<enviCTe/>";
  EXPECT_EQ(Erro([&] { c->AssinarCT(nenhum); }), "Não foi possível encontrar conhecimentos de transporte no arquivo");
}

TEST(CTeAssinatura, AssinarXmlWithAnIdSignsThatElement) {
  AmbienteCTe a;
  auto c = a.Componente();
  std::string xml =
      "<lote xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe1\"><a>1</a></infCte><infCte "
      "Id=\"CTe2\"><a>2</a></infCte></lote>";
  c->AssinarXml(xml, "CTe2");
  EXPECT_NE(xml.find("URI=\"#CTe2\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("URI=\"#CTe1\""), std::string::npos);
  std::string semId = "<a/>";
  EXPECT_EQ(Erro([&] { c->AssinarXml(semId); }), "Campo Id não encontrado para nota fiscal");
}

namespace {
std::string CTeAssinado(TvizCTe& c, const std::string& aTx2) {
  std::string xml = c.GerarXMLporTX2(aTx2);
  return c.AssinarCT(xml);
}
const std::string kChave = "35261212345678000195570010000001231123456789";
}  // namespace

TEST(CTeEnvio, AuthorisedOnceAndItsFileIsValid) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string assinado = CTeAssinado(*c, DadoCTe("cte_rodo.tx2"));
  std::string avisado;
  c->OnGenerateXMLTomadorServico = [&](const std::string& f, const std::string&) { avisado = f; };
  const std::string r = c->EnviarCTSincrono(assinado);
  EXPECT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
  EXPECT_EQ(ValidarResposta(r, "retCTe_v4.00.xsd"), "") << r;
  EXPECT_EQ(c->ErroArquivoTomadorServico, "");
  const std::string arquivo = c->DiretorioXmlTomadorServico() + kChave + "-cte.xml";
  EXPECT_EQ(avisado, arquivo);
  const std::string proc = vizPaths::LoadFromFile(arquivo);
  EXPECT_EQ(ValidarResposta(proc, "procCTe_v4.00.xsd"), "") << proc;
  EXPECT_EQ(VerificarAssinaturaCTe(a, proc), "");
  EXPECT_FALSE(vizPaths::FileExists(c->DiretorioXmlTomadorServico() + kChave)) << "marker left";
  // What the peer received was the schema-valid signed CT-e.
  ASSERT_FALSE(a.sefaz->Trocas().empty());
  EXPECT_EQ(ValidarResposta(a.sefaz->Trocas().back().Pedido, "cte_v4.00.xsd"), "");
  // A second send of the same document is refused as a duplicate (204), which the component settles
  // by the query: the authorised CT-e is answered (it was the bare 204 before); the file stays.
  const std::string r2 = c->EnviarCTSincrono(assinado);
  EXPECT_NE(r2.find("<cStat>100</cStat>"), std::string::npos) << r2;
  EXPECT_EQ(vizPaths::LoadFromFile(arquivo), proc);
}

TEST(CTeEnvio, AnswerLostAfterAuthorisingIsRecoveredByTheKeyQuery) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->TimeOut = 1000;
  const std::string assinado = CTeAssinado(*c, DadoCTe("cte_rodo.tx2"));
  a.sefaz->FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  EXPECT_THROW(c->EnviarCTSincrono(assinado), EvizCTeException);
  const std::string arquivo = c->DiretorioXmlTomadorServico() + kChave + "-cte.xml";
  EXPECT_FALSE(vizPaths::FileExists(arquivo));
  EXPECT_TRUE(vizPaths::FileExists(c->DiretorioXmlTomadorServico() + kChave)) << "the marker stays";
  // The key query finds it authorised and writes its file.
  const std::string r = c->ConsultarCT(kChave);
  EXPECT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
  EXPECT_EQ(ValidarResposta(r, "retConsSitCTe_v4.00.xsd"), "") << r;
  EXPECT_EQ(ValidarResposta(vizPaths::LoadFromFile(arquivo), "procCTe_v4.00.xsd"), "");
  // Sending again never makes a second document: the duplicity is settled by the query.
  EXPECT_NE(c->EnviarCTSincrono(assinado).find("<cStat>100</cStat>"), std::string::npos);
}

// A plain resend after a lost answer settles it by itself: the key is queried before anything is
// sent again and the processed file is written (before the mend the resend came back 204 and no file
// was written until the key was queried by hand).
TEST(CTeEnvio, APlainResendAfterALostAnswerSettlesTheKey) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->TimeOut = 1000;
  const std::string assinado = CTeAssinado(*c, DadoCTe("cte_rodo.tx2"));
  a.sefaz->FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  EXPECT_THROW(c->EnviarCTSincrono(assinado), EvizCTeException);
  const std::string r = c->EnviarCTSincrono(assinado);
  EXPECT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
  const std::string arquivo = c->DiretorioXmlTomadorServico() + kChave + "-cte.xml";
  ASSERT_TRUE(vizPaths::FileExists(arquivo)) << c->ErroArquivoTomadorServico;
  EXPECT_EQ(ValidarResposta(vizPaths::LoadFromFile(arquivo), "procCTe_v4.00.xsd"), "");
  int envios = 0;
  for (const auto& t : a.sefaz->Trocas())
    if (t.Servico.find("Recepcao") != std::string::npos) ++envios;
  EXPECT_EQ(envios, 1);
  // Answered with duplicity without a marker (another installation's send): settled the same way.
  std::filesystem::remove(arquivo);
  EXPECT_NE(c->EnviarCTSincrono(assinado).find("<cStat>100</cStat>"), std::string::npos);
  EXPECT_TRUE(vizPaths::FileExists(arquivo));
}

TEST(CTeEnvio, PeerFaultsAreClearErrorsAndNothingIsAuthorisedTwice) {
  AmbienteCTe a;
  auto c = a.Componente();
  // Room for a loaded machine (an answer that comes is never waited for); only the late answer
  // below meets the short time-out.
  c->TimeOut = 10000;
  const std::string assinado = CTeAssinado(*c, DadoCTe("cte_rodo.tx2"));
  using peers::SefazFalha;
  a.sefaz->FalharProximos({{SefazFalha::Erro5xx}});
  EXPECT_NE(Erro([&] { c->EnviarCTSincrono(assinado); }).find("503"), std::string::npos);
  // Sent before without an answer: the key is queried first (not there), then the send's answer is spoilt.
  a.sefaz->FalharProximos({{SefazFalha::Nenhuma}, {SefazFalha::XmlMalformado}});
  const std::string malformada = Erro([&] { c->EnviarCTSincrono(assinado); });
  EXPECT_NE(malformada.find("Não foi possível desenvelopar o XML"), std::string::npos) << malformada;
  // The malformed answer came after the work: the key query tells it is authorised.
  EXPECT_NE(c->ConsultarCT(kChave).find("<cStat>100</cStat>"), std::string::npos);
  // Each send kept its own log, named by the send's own id (the resend's overwrote the first one's).
  EXPECT_TRUE(vizPaths::FileExists(c->DiretorioLog() + kChave + "-env-lot.xml"));
  EXPECT_TRUE(vizPaths::FileExists(c->DiretorioLog() + kChave + "_2-env-lot.xml"));
  c->TimeOut = 1000;
  a.sefaz->FalharProximos({{SefazFalha::Atraso}});
  const std::string msg = Erro([&] { c->EnviarCTSincrono(assinado); });
  EXPECT_TRUE(msg.find("Tempo esgotado") != std::string::npos || msg == "(sem erro)") << msg;
  // Whatever the late answer did, the key is settled before the next case.
  c->TimeOut = 10000;
  c->ConsultarCT(kChave);
  // A refusal is an answer, not a failure.
  a.sefaz->FalharProximos({{SefazFalha::CStat, 108}});
  EXPECT_NE(c->EnviarCTSincrono(assinado).find("<cStat>108</cStat>"), std::string::npos);
}

TEST(CTeEnvio, ChecksBeforeTheSend) {
  AmbienteCTe a;
  auto c = a.Componente();
  EXPECT_EQ(Erro([&] { c->EnviarCTSincrono(""); }), "Favor preencher o parâmetro aXML");
  const std::string assinado = CTeAssinado(*c, DadoCTe("cte_rodo.tx2"));
  const std::string semAssinatura = assinado.substr(0, assinado.find("<Signature")) + "</CTe>";
  EXPECT_EQ(Erro([&] { c->EnviarCTSincrono(semAssinatura); }), "O conhecimento de transporte não possui assinatura");
  // The size limit: 500,000 characters pass, 500,001 do not.
  c->ValidarEsquemaAntesEnvio = false;
  const std::string base = "<CTe><Signature>x</Signature></CTe>";
  const std::string de500k = base + std::string(500000 - base.size(), ' ');
  EXPECT_NO_THROW(c->ValidarLoteParaEnvio("1", de500k));
  EXPECT_EQ(Erro([&] { c->ValidarLoteParaEnvio("1", de500k + " "); }),
            "O Lote de CTes possui 500,001 KB ultrapassando o limite de 500 KB.");
  c->SetVersaoManual(vizCTeUtils::vm300);
  EXPECT_EQ(Erro([&] { c->EnviarCTSincrono(assinado); }),
            "Só é possível fazer o envio síncrono de CT-e com versão manual 3.00a ou superior.");
  EXPECT_EQ(a.sefaz->Trocas().size(), 0u);
}

TEST(CTeEnvio, AFileThatCannotBeWrittenIsNoFailedSend) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string assinado = CTeAssinado(*c, DadoCTe("cte_rodo.tx2"));
  const std::string arquivo = c->DiretorioXmlTomadorServico() + kChave + "-cte.xml";
  std::filesystem::create_directories(arquivo);  // a folder where the file should go
  const std::string r = c->EnviarCTSincrono(assinado);
  EXPECT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
  EXPECT_NE(c->ErroArquivoTomadorServico, "");
  EXPECT_TRUE(vizPaths::FileExists(c->DiretorioXmlTomadorServico() + kChave)) << "the marker stays";
  std::filesystem::remove(arquivo);
  EXPECT_NE(c->ConsultarCT(kChave).find("<cStat>100</cStat>"), std::string::npos);
  EXPECT_EQ(ValidarResposta(vizPaths::LoadFromFile(arquivo), "procCTe_v4.00.xsd"), "");
}

TEST(CTeEnvio, SimplifiedCTeFromTx2ToItsProcessedFile) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->SetUF("PR");  // the state whose services take the simplified CT-e
  std::string xml = c->GerarXMLporTX2(DadoCTe("cte_simp.tx2"));
  EXPECT_EQ(ValidarResposta(xml, "cteSimp_v4.00.xsd"),
            "Element '{http://www.portalfiscal.inf.br/cte}CTeSimp': Missing child element(s). Expected is one of ( "
            "{http://www.portalfiscal.inf.br/cte}infCTeSupl, {http://www.w3.org/2000/09/xmldsig#}Signature ).\n")
      << xml;
  const std::string assinado = c->AssinarCT(xml);
  EXPECT_EQ(ValidarResposta(assinado, "cteSimp_v4.00.xsd"), "") << assinado;
  EXPECT_EQ(VerificarAssinaturaCTe(a, assinado), "");
  const std::string r = c->EnviarCTSincrono(assinado);
  EXPECT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
  const std::string chave = "35261212345678000195570010000001241123456794";
  const std::string proc = vizPaths::LoadFromFile(c->DiretorioXmlTomadorServico() + chave + "-cte.xml");
  EXPECT_EQ(ValidarResposta(proc, "procCTeSimp_v4.00.xsd"), "") << proc;
}

TEST(CTeDataSet, VerbsModesAndTheReaderEdges) {
  AmbienteCTe a;
  const std::string mapa = a.tmp.Path() + "Esquemas/4.00/MappingCTe.txt";
  TvizCTeDataSet ds(mapa, "XMLENVIO", "4.00");
  EXPECT_EQ(ds.DatasetCTe()->Name(), "CTe");
  // The document verbs keep their states.
  ds.Incluir();
  EXPECT_EQ(Erro([&] { ds.Incluir(); }), "Inclusão não permitida. O Dataset está aberto, salve-o antes de continuar.");
  ds.Campo("cUF_5")->SetAsString("35");
  ds.Salvar();
  EXPECT_EQ(ds.Count(), 1);
  EXPECT_EQ(Erro([&] { ds.EditarParte("infQ"); }),
            "Edição não permitida. Abra o dataset principal para edição antes de continuar.");
  // Every mode set is there for a regular model; a simplified one has only three.
  EXPECT_NO_THROW(ds.ObterConjuntoModal("ferrov"));
  EXPECT_TRUE(ds.CampoExiste("chave_467")) << "a synonym of the mapping";
  ds.Limpar();
  // A part command in lower case with blanks; a first empty line skips no header.
  ds.LoadFromTX2Content("\nINCLUIRCTE\ncUF_5=35\nincluirparte = infQ\ncUnid_274=01\nsalvarparte=infQ\nSALVARCTE\n");
  EXPECT_EQ(ds.Parte("infQ")->Count(), 1);
  TvizCTeDataSet simp(mapa, "XMLENVIO", "4.00");
  simp.SetCteSimplificado(true);
  EXPECT_EQ(simp.DatasetCTe()->Name(), "CTeSimp");
  EXPECT_EQ(Erro([&] { simp.ObterConjuntoModal("ferrov"); }),
            "Erro na carga do arquivo TX2: \"ferrov\" não é um conjunto de datasets válido.");
  TvizCTeDataSet antigo;
  antigo.SetMappingFileName(mapa);
  antigo.SetVersao("3.00");
  EXPECT_EQ(Erro([&] { antigo.SetCteSimplificado(true), antigo.CreateDataSets(); }),
            "Versão do Manual informada: 3.00 não é suportada na versão simplificada. \rUtilize: 4.00");
  EXPECT_EQ(Erro([&] { TvizCTeDataSet().Incluir(); }), "Lista de datasets não criada. Utilize o método CreateDataSets.");
}

// The services of manual 3.00 (batch, receipt, voiding) were closed by the states in 2023; before
// that the component talks to them and the peer checks signature and shape.
TEST(CTeServicos300, BatchReceiptAndVoidingBeforeTheCutOff) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string cte = vizCTeUtils::ExtrairElementoXml("CTe", CTeAssinado(*c, DadoCTe("cte_rodo.tx2")));
  // No 3.00 schemas ship: a mapping that names them, with validation off.
  c->ValidarEsquemaAntesEnvio = false;
  std::filesystem::create_directories(a.tmp.Path() + "Esquemas/3.00a");
  a.tmp.Write("Esquemas/3.00a/MappingCTe.txt",
              "[ValidarXML]\r\nENVIO=enviCTe_v3.00.xsd\r\nRODO=cteModalRodoviario_v3.00.xsd\r\n"
              "CONSULTARECIBO=consReciCTe_v3.00.xsd\r\nINUTILIZACAO=inutCTe_v3.00.xsd\r\n");
  c->SetVersaoManual(vizCTeUtils::vm300a);
  const std::string lote =
      "<enviCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><idLote>0</idLote>" + cte + "</enviCTe>";
  const std::string r = c->EnviarCT("17", lote);
  EXPECT_NE(r.find("<cStat>103</cStat>"), std::string::npos) << r;
  EXPECT_NE(a.sefaz->Trocas().back().Pedido.find("<idLote>17</idLote>"), std::string::npos);
  const std::string recibo = c->ExtrairRecibo(r);
  ASSERT_EQ(recibo.size(), 15u) << r;
  EXPECT_TRUE(vizPaths::FileExists(c->DiretorioXmlTomadorServico() + recibo)) << "receipt marker";
  // The receipt's answer authorises the CT-e and leaves its file.
  const std::string ret = c->ConsultarRecibo(recibo);
  EXPECT_NE(ret.find("<cStat>104</cStat>"), std::string::npos) << ret;
  EXPECT_NE(ret.find("<cStat>100</cStat>"), std::string::npos) << ret;
  const std::string proc = vizPaths::LoadFromFile(c->DiretorioXmlTomadorServico() + kChave + "-cte.xml");
  EXPECT_NE(proc.find("<nProt>"), std::string::npos) << proc;
  EXPECT_EQ(VerificarAssinaturaCTe(a, proc), "");
  // The same CT-e again: a duplicate; an unknown receipt: not found; a batch without idLote: clear error.
  const std::string r2 = c->EnviarCT("18", lote);
  EXPECT_NE(c->ConsultarRecibo(c->ExtrairRecibo(r2)).find("<cStat>204</cStat>"), std::string::npos);
  EXPECT_NE(c->ConsultarRecibo("351000000000099").find("<cStat>106</cStat>"), std::string::npos);
  EXPECT_EQ(Erro([&] { c->EnviarCT("19", "<enviCTe>" + cte + "</enviCTe>"); }),
            "XML informado está incompleto (não foi encontrado o nó \"idLote\").");
  // A CT-e whose signature no longer matches is refused by the batch.
  std::string adulterado = cte;
  adulterado.replace(adulterado.find("<nCT>"), 5, "<nCT>9");
  const std::string r3 = c->EnviarCT(
      "20", "<enviCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><idLote>20</idLote>" + adulterado +
                "</enviCTe>");
  EXPECT_NE(c->ConsultarRecibo(c->ExtrairRecibo(r3)).find("<cStat>297</cStat>"), std::string::npos);

  // Voiding, with the clock before the cut-off.
  c->Relogio = [] { return rtl::EncodeDate(2023, 1, 10); };
  const std::string just = "NUMERACAO PULADA POR ERRO";
  for (const std::string fim : {"30", "40"}) {
    const std::string inu = c->InutilizarCT("23", "12345678000195", "57", "1", "10", fim, just);
    EXPECT_NE(inu.find("<cStat>102</cStat>"), std::string::npos) << inu;
    EXPECT_NE(a.sefaz->Trocas().back().Pedido.find("Signature"), std::string::npos);
    const std::string id = "351234567800019557001000000010" + std::string(7, '0') + fim;
    const std::string arquivo = vizPaths::LoadFromFile(c->DiretorioXmlTomadorServico() + id + "-inut.xml");
    EXPECT_NE(arquivo.find("<procInutCTe"), std::string::npos) << arquivo;
    EXPECT_NE(arquivo.find("<cStat>102</cStat>"), std::string::npos) << arquivo;
    // The same range again is refused.
    EXPECT_NE(c->InutilizarCT("23", "12345678000195", "57", "1", "10", fim, just).find("<cStat>256</cStat>"),
              std::string::npos);
  }
}

// The JSON of the TX2 steps (commands as texts, each "key=value" line as an object) converts to
// the same CT-e as the TX2.
TEST(CTeJson, SameDocumentAsItsTx2AndErrorsNameTheJson) {
  AmbienteCTe a;
  auto c = a.Componente();
  const std::string tx2 = DadoCTe("cte_rodo.tx2");
  auto texto = [](const std::string& v) {
    std::string r = "\"";
    for (char ch : v) r += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
    return r + "\"";
  };
  std::string json = "[";
  std::size_t ini = 0;
  while (ini < tx2.size()) {
    std::size_t fim = tx2.find('\n', ini);
    if (fim == std::string::npos) fim = tx2.size();
    std::string linha = tx2.substr(ini, fim - ini);
    ini = fim + 1;
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.empty() || linha.rfind("Formato=", 0) == 0) continue;
    const auto igual = linha.find('=');
    json += (json.size() > 1 ? "," : "") +
            (igual == std::string::npos ? texto(linha)
                                        : "{" + texto(linha.substr(0, igual)) + ":" + texto(linha.substr(igual + 1)) + "}");
  }
  json += "]";
  const std::string esperado = c->GerarXMLporTX2(tx2);
  EXPECT_EQ(c->GerarXMLporJson(json), esperado);
  const std::string arquivo = a.tmp.Write("cte.json", json);
  EXPECT_EQ(c->GerarXMLporJson(arquivo), esperado);
  EXPECT_EQ(Erro([&] { c->GerarXMLporJson("[\"INCLUIRNFE\"]"); }),
            "Erro ao gerar XML por Json: JSON inválido: passo 0, verbo desconhecido \"INCLUIRNFE\".");
  const std::string vazio = Erro([&] { c->GerarXMLporJson("[]"); });
  EXPECT_EQ(vazio.rfind("Erro ao gerar XML por Json: ", 0), 0u) << vazio;
  EXPECT_EQ(vazio.find("TX2"), std::string::npos) << vazio;
  EXPECT_NE(vazio.find("JSON"), std::string::npos) << vazio;
}

// A CT-e read back into the document model: the component's own CT-e (signed), its processed file
// (cteProc), a lot (enviCTe) and the public 3.00 samples (road, multimodal), each with its key,
// issuer and mode in the model. Before the mend every input failed: the shipped mapping had no
// section for reading a document back.
TEST(CTeDocumento, DocumentsAreReadBackIntoTheModel) {
  AmbienteCTe a;
  auto c = a.Componente();
  std::string xml = c->GerarXMLporTX2(DadoCTe("cte_rodo.tx2"));
  const std::string assinado = c->AssinarCT(xml);
  AutorizarCTeTeste(*c);
  const std::string proc = rtl::LoadFileBytes(c->DiretorioXmlTomadorServico() + kChaveCTeTeste + "-cte.xml");
  const std::string amostras = std::string(KORDA_SAMPLES_DIR) + "/cte/";
  struct Caso {
    const char* nome;
    std::string xml, chave, cnpj, modal;
  } casos[] = {
      {"assinado", assinado, kChaveCTeTeste, "12345678000195", "rodo"},
      {"cteProc", proc, kChaveCTeTeste, "12345678000195", "rodo"},
      {"enviCTe", "<enviCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><idLote>1</idLote>" +
                      assinado.substr(assinado.find("<CTe")) + "</enviCTe>",
       kChaveCTeTeste, "12345678000195", "rodo"},
      {"amostra rodoviária", amostras + "cte_v3.00_rodoviario.xml", "43120178408960000182570010000000041000000047",
       "78408960000182", "rodo"},
      {"amostra multimodal", amostras + "cte_v3.00_multimodal.xml", "", "", "multimodal"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    std::unique_ptr<TvizCTeDataSet> ds;
    ASSERT_NO_THROW(ds = c->ConverteXmlparaDataSet(k.xml));
    ds->First();
    const std::string id = ds->Campo("Id_3")->AsString();
    if (!k.chave.empty()) {
      EXPECT_EQ(id, "CTe" + k.chave);
    } else {
      EXPECT_EQ(id.size(), 47u);
    }
    if (!k.cnpj.empty()) {
      EXPECT_EQ(ds->Campo("CNPJ_95")->AsString(), k.cnpj);
    }
  }
  // A lot of two CT-e is refused by name: the model reads one document at a time.
  const std::string doc = assinado.substr(assinado.find("<CTe"));
  EXPECT_EQ(Erro([&] {
              c->ConverteXmlparaDataSet("<enviCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><idLote>1"
                                        "</idLote>" + doc + doc + "</enviCTe>");
            }),
            "Erro ao converter o XML para Dataset: \"O lote possui 2 CT-e: converta um CT-e de cada vez.\"");
}
