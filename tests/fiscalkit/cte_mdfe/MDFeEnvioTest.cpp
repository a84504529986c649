// The MDF-e component against the tax authority's loopback peer: status, the synchronous send
// leaving the processed manifest, the query by key, and a lost or spoilt answer that never loses
// nor duplicates a manifest.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"
#include "peers/HttpPeer.h"
#include "peers/SefazComum.h"
#include "peers/SmtpSink.h"

using namespace vizMDFe;
namespace fs = std::filesystem;

namespace {

const std::string kChave = "35261212345678000195580010000000421000000420";

std::string Xmllint(const AmbienteMDFe&, const std::string& aArquivo, const std::string& aEsquema) {
  return XmllintMDFe(aArquivo, aEsquema);
}

}  // namespace

TEST(MDFeEnvio, AnAuthorisedManifestLeavesItsProcessedFileValidAgainstTheOfficialSchema) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  EXPECT_NE(c->StatusDoServicoMDFe().find("<cStat>107</cStat>"), std::string::npos);
  const std::string resposta = c->EnviarMDFeSincrono(ManifestoAssinado(*c));
  EXPECT_NE(resposta.find("<cStat>100</cStat>"), std::string::npos) << resposta;
  // The header carries the state and the layout version; the body the gzipped manifest.
  const std::string corpo = a.sefaz->UltimoPedido().Body;
  EXPECT_NE(corpo.find("<cUF>35</cUF><versaoDados>3.00</versaoDados>"), std::string::npos) << corpo;
  const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + "-mdfe.xml";
  ASSERT_TRUE(fs::exists(arquivo)) << c->ErroArquivoDestinatario;
  EXPECT_EQ(Xmllint(a, arquivo, "procMDFe_v3.00.xsd"), "");
  EXPECT_EQ(VerificarAssinaturaMDFe(a, a.tmp.Read("XmlDestinatario/" + kChave + "-mdfe.xml"), "infMDFe"), "");
  // The key file that tied the key to its send log is gone.
  EXPECT_FALSE(fs::exists(a.tmp.Path() + "XmlDestinatario/" + kChave));
  EXPECT_EQ(a.sefaz->Autorizados(), 1);
}

TEST(MDFeEnvio, ALostAnswerIsRecoveredByTheQueryAndNeverSentTwice) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string assinado = ManifestoAssinado(*c);
  a.sefaz->FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  EXPECT_THROW(c->EnviarMDFeSincrono(assinado), EvizMDFeEnviarMDFeException);
  // The state authorised it; nothing is written yet, the key file remembers the send.
  EXPECT_EQ(a.sefaz->Autorizados(), 1);
  const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + "-mdfe.xml";
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_TRUE(fs::exists(a.tmp.Path() + "XmlDestinatario/" + kChave));
  // Querying the key before sending again writes the processed manifest.
  const std::string consulta = c->ConsultarMDFe(kChave);
  EXPECT_NE(consulta.find("<cStat>100</cStat>"), std::string::npos) << consulta;
  ASSERT_TRUE(fs::exists(arquivo)) << c->ErroArquivoDestinatario;
  EXPECT_EQ(Xmllint(a, arquivo, "procMDFe_v3.00.xsd"), "");
  // A resend anyway gets the state's duplicity (204), which the component settles by the query:
  // the authorised manifest is answered (it was the bare 204 before), still one manifest.
  const std::string outra = c->EnviarMDFeSincrono(assinado);
  EXPECT_NE(outra.find("<cStat>100</cStat>"), std::string::npos) << outra;
  EXPECT_EQ(a.sefaz->Autorizados(), 1);
}

// A plain resend after a lost answer settles it by itself: the key is queried before anything is
// sent again, the processed manifest is written and nothing reaches the state twice (before the
// mend the resend came back 204 with no file until the key was queried by hand).
TEST(MDFeEnvio, APlainResendAfterALostAnswerSettlesTheKey) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string assinado = ManifestoAssinado(*c);
  a.sefaz->FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  EXPECT_THROW(c->EnviarMDFeSincrono(assinado), EvizMDFeEnviarMDFeException);
  const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + "-mdfe.xml";
  const std::string r = c->EnviarMDFeSincrono(assinado);
  EXPECT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
  ASSERT_TRUE(fs::exists(arquivo)) << c->ErroArquivoDestinatario;
  EXPECT_EQ(Xmllint(a, arquivo, "procMDFe_v3.00.xsd"), "");
  EXPECT_EQ(a.sefaz->Autorizados(), 1);
  int envios = 0;
  for (const auto& t : a.sefaz->Trocas())
    if (t.Servico.find("Recepcao") != std::string::npos) ++envios;
  EXPECT_EQ(envios, 1);
}

// A resend keeps the logs of the send before it: every synchronous send of a key names its three
// logs (the document, the envelope and the answer) by an id of its own, the key and then
// "<key>_2", as the NF-e's sends do; before, a resend's envelope and answer overwrote the first
// send's, so the refusal that came first was lost.
TEST(EnvioSincrono, EachSendOfAKeyKeepsItsOwnLogs) {
  auto conferir = [](const std::string& aPasta, const std::string& aChave) {
    auto ler = [](const std::string& aArquivo) {
      std::ifstream in(aArquivo, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const char* sufixo : {"env-lot", "env-lot-sinc", "ret-env-lot-sinc"})
      for (const std::string& id : {aChave, aChave + "_2"})
        EXPECT_TRUE(fs::exists(aPasta + id + "-" + sufixo + ".xml")) << id << "-" << sufixo;
    EXPECT_NE(ler(aPasta + aChave + "-ret-env-lot-sinc.xml").find("<cStat>108</cStat>"), std::string::npos);
    EXPECT_NE(ler(aPasta + aChave + "_2-ret-env-lot-sinc.xml").find("<cStat>100</cStat>"), std::string::npos);
  };
  {
    SCOPED_TRACE("CT-e");
    AmbienteCTe a;
    auto c = a.Componente();
    std::string xml = c->GerarXMLporTX2(DadoCTe("cte_rodo.tx2"));
    const std::string assinado = c->AssinarCT(xml);
    a.sefaz->FalharProximos({{peers::SefazFalha::CStat, 108}});
    EXPECT_NE(c->EnviarCTSincrono(assinado).find("<cStat>108</cStat>"), std::string::npos);
    EXPECT_NE(c->EnviarCTSincrono(assinado).find("<cStat>100</cStat>"), std::string::npos);
    conferir(c->DiretorioLog(), kChaveCTeTeste);
  }
  {
    SCOPED_TRACE("MDF-e");
    AmbienteMDFe a(true);
    auto c = a.Componente();
    const std::string assinado = ManifestoAssinado(*c);
    a.sefaz->FalharProximos({{peers::SefazFalha::CStat, 108}});
    EXPECT_NE(c->EnviarMDFeSincrono(assinado).find("<cStat>108</cStat>"), std::string::npos);
    EXPECT_NE(c->EnviarMDFeSincrono(assinado).find("<cStat>100</cStat>"), std::string::npos);
    conferir(c->DiretorioLog(), kChave);
  }
}

TEST(MDFeEnvio, SpoiltAnswersAreClearErrorsAndTheQueryStillFindsTheManifest) {
  struct Caso {
    peers::SefazFalha falha;
    bool trabalhou;  // the state did the work before spoiling the answer
    const char* trecho;
  };
  const Caso casos[] = {{peers::SefazFalha::Erro5xx, false, "503"},
                        {peers::SefazFalha::XmlMalformado, true, "Resposta inválida do servidor"},
                        // A late answer is either read (libcurl measures its patience over whole
                        // seconds) or a time-out.
                        {peers::SefazFalha::Atraso, true, "Tempo esgotado"}};
  for (const Caso& k : casos) {
    AmbienteMDFe a(true);
    auto c = a.Componente();
    c->TimeOut = 1000;  // the late answer comes after 2.5 s
    const std::string assinado = ManifestoAssinado(*c);
    a.sefaz->FalharProximos({{k.falha}});
    const std::string msg = Erro([&] { c->EnviarMDFeSincrono(assinado); });
    if (k.falha != peers::SefazFalha::Atraso || msg != "(sem erro)") {
      EXPECT_NE(msg.find(k.trecho), std::string::npos) << msg;
    }
    EXPECT_EQ(a.sefaz->Autorizados(), k.trabalhou ? 1 : 0) << msg;
    const std::string consulta = c->ConsultarMDFe(kChave);
    EXPECT_NE(consulta.find(k.trabalhou ? "<cStat>100</cStat>" : "<cStat>217</cStat>"), std::string::npos) << consulta;
    EXPECT_EQ(fs::exists(a.tmp.Path() + "XmlDestinatario/" + kChave + "-mdfe.xml"), k.trabalhou);
  }
}

TEST(MDFeEnvio, ParametersAndTheProcessedFilesInputsAreChecked) {
  AmbienteMDFe a;
  auto c = a.Componente();
  EXPECT_EQ(Erro([&] { c->ConsultarMDFe(kChave.substr(1)); }),
            "ID da MDFe deve conter exatamente 44 dígitos: " + kChave.substr(1));
  EXPECT_EQ(Erro([&] { c->ConsultarMDFe("3526121234567800019958001000000042100000042A"); }),
            "Chave da MDFe deve ter somente números: 3526121234567800019958001000000042100000042A");
  c->VersaoManual = vizMDFeUtils::vm30;
  EXPECT_EQ(Erro([&] { c->EnviarMDFeSincrono(""); }),
            "Só é possível fazer o envio síncrono de MDF-e com versão manual 3.00a ou superior.");
  c->VersaoManual = vizMDFeUtils::vm30a;
  EXPECT_EQ(Erro([&] { c->GerarXMLDestinatarioMDFe(kChave, vizMDFeUtils::toStatus, ""); }),
            "Não é possível gerar o XML destinatário com a operação informada: StatusDoServicoMDFe");
  const std::string envio = "<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe Id=\"MDFe" + kChave +
                            "\"/><Signature><DigestValue>AAA=</DigestValue></Signature></MDFe>";
  auto resposta = [&](const std::string& dig, const std::string& chave) {
    return "<retMDFe><protMDFe versao=\"3.00\"><infProt><chMDFe>" + chave + "</chMDFe><digVal>" + dig +
           "</digVal><cStat>100</cStat></infProt></protMDFe></retMDFe>";
  };
  EXPECT_EQ(Erro([&] { c->GerarXMLDestinatarioMDFe(kChave, envio, resposta("BBB=", kChave), ""); }),
            "O digVal encontrado no Xml de Envio AAA= difere do digVal de processamento BBB= ");
  EXPECT_EQ(Erro([&] { c->GerarXMLDestinatarioMDFe(kChave, envio, resposta("AAA=", std::string(44, '1')), ""); }),
            "Erro ao manipular o log de consulta. Favor verificar o seu conteúdo.");
  EXPECT_NE(c->GerarXMLDestinatarioMDFe(kChave, envio, resposta("AAA=", kChave), "").find("</MDFe><protMDFe"),
            std::string::npos);
}

namespace {

// An authorised manifest of the fixture: its protocol number.
std::string Autorizar(TvizMDFe& c) { return AutorizarManifesto(c); }

}  // namespace

TEST(MDFeEventos, DriverAndClosingAreRegisteredOnceAndKeptAsProcessedEvents) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string nProt = Autorizar(*c);
  // A driver whose name needs escaping; the date without zone gets the default zone.
  const std::string condutor =
      c->IncluirCondutorMDFe(kChave, nProt, "2026-12-18T09:00:00", "1", "JOSE D'AVILA & FILHOS", "12345678909", "");
  EXPECT_NE(condutor.find("<cStat>135</cStat>"), std::string::npos) << condutor;
  const std::string pedido = a.sefaz->Trocas().back().Pedido;
  EXPECT_NE(pedido.find("<dhEvento>2026-12-18T09:00:00-03:00</dhEvento>"), std::string::npos) << pedido;
  EXPECT_NE(pedido.find("Id=\"ID110114" + kChave + "01\""), std::string::npos) << pedido;
  EXPECT_NE(pedido.find("<nSeqEvento>1</nSeqEvento>"), std::string::npos);
  EXPECT_NE(pedido.find("<xNome>JOSE D'AVILA &amp; FILHOS</xNome>"), std::string::npos) << pedido;
  EXPECT_EQ(XmllintMDFe(DetalheEmArquivo(a, pedido, "evIncCondutorMDFe"), "evIncCondutorMDFe_v3.00.xsd"), "");
  const std::string inccond = a.tmp.Path() + "XmlDestinatario/" + kChave + "-inccond.xml";
  ASSERT_TRUE(fs::exists(inccond)) << c->ErroArquivoDestinatario;
  EXPECT_EQ(Xmllint(a, inccond, "procEventoMDFe_v3.00.xsd"), "");
  EXPECT_EQ(VerificarAssinaturaMDFe(a, a.tmp.Read("XmlDestinatario/" + kChave + "-inccond.xml"), "infEvento"), "");
  // The same sequence again is a duplicate.
  EXPECT_NE(c->IncluirCondutorMDFe(kChave, nProt, "2026-12-18T09:05:00", "1", "OUTRO", "98765432100", "")
                .find("<cStat>631</cStat>"),
            std::string::npos);
  // Closing, with a zone given in the date: sent unchanged.
  const std::string enc =
      c->EncerrarMDFe(kChave, nProt, "2026-12-18T10:00:00-02:00", "1", "2026-12-18", "31", "3106200", "-04:00", "0");
  EXPECT_NE(enc.find("<cStat>135</cStat>"), std::string::npos) << enc;
  EXPECT_NE(a.sefaz->Trocas().back().Pedido.find("<dhEvento>2026-12-18T10:00:00-02:00</dhEvento>"), std::string::npos);
  const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + "-enc.xml";
  ASSERT_TRUE(fs::exists(arquivo)) << c->ErroArquivoDestinatario;
  EXPECT_EQ(Xmllint(a, arquivo, "procEventoMDFe_v3.00.xsd"), "");
  // The emitter's event and the authority's answer each keep their signature.
  const std::string proc = vizPaths::LoadFromFile(arquivo);
  EXPECT_EQ(VerificarAssinaturaMDFe(a, proc, "infEvento"), "") << proc;
  EXPECT_EQ(
      VerificarAssinaturaMDFe(a, proc, "infEvento", "//*[local-name()='retEventoMDFe']/*[local-name()='Signature']"),
      "")
      << proc;
  EXPECT_NE(c->ConsultarMDFe(kChave).find("<cStat>132</cStat>"), std::string::npos);
  // A closed manifest takes no cancellation; nothing is written.
  EXPECT_NE(c->CancelarMDFe(kChave, nProt, "Justificativa de teste", "2026-12-18T11:00:00", "1", "")
                .find("<cStat>609</cStat>"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(a.tmp.Path() + "XmlDestinatario/" + kChave + "-can.xml"));
}

TEST(MDFeEventos, CancellationIsRegisteredOnAKnownKeyOnly) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  // An event on a key the state does not know is refused; no file.
  EXPECT_NE(c->CancelarMDFe(kChave, "935000000000001", "Emitido por engano!", "2026-12-18T11:00:00", "1", "")
                .find("<cStat>217</cStat>"),
            std::string::npos);
  const std::string nProt = Autorizar(*c);
  // A justification of exactly 15 characters passes.
  const std::string can = c->CancelarMDFe(kChave, nProt, "Emitido errado.", "2026-12-18T11:00:00", "1", "");
  EXPECT_NE(can.find("<cStat>135</cStat>"), std::string::npos) << can;
  const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + "-can.xml";
  ASSERT_TRUE(fs::exists(arquivo)) << c->ErroArquivoDestinatario;
  EXPECT_EQ(Xmllint(a, arquivo, "procEventoMDFe_v3.00.xsd"), "");
  EXPECT_NE(c->ConsultarMDFe(kChave).find("<cStat>101</cStat>"), std::string::npos);
  EXPECT_NE(c->EncerrarMDFe(kChave, nProt, "2026-12-18T12:00:00", "1", "2026-12-18", "31", "3106200", "", "")
                .find("<cStat>218</cStat>"),
            std::string::npos);
}

TEST(MDFeEventos, ParametersAreCheckedBeforeAnythingIsSent) {
  AmbienteMDFe a;
  auto c = a.Componente();
  struct Caso {
    std::string dh, fuso, chave, just, espera;
  };
  const std::string j = "Justificativa longa";
  const Caso casos[] = {
      {"2026-12-18T11:00:00", "", kChave, "Quatorze chars",
       "A justificativa de cancelamento deve conter mais que 15 caracteres."},
      // Characters, not bytes: 14 characters, one of them accented (15 bytes).
      {"2026-12-18T11:00:00", "", kChave, "Emissão errada",
       "A justificativa de cancelamento deve conter mais que 15 caracteres."},
      {"2026-12-18 11:00:00", "", kChave, j, "Formato da data e hora do evento está incorreto. yyyy-mm-ddThh:mm:ss"},
      // 20 characters or more are sent unchanged, and then must match a pattern.
      {"2026-12-18T11:00:00Z-", "", kChave, j, "Formato da data e hora do evento está incorreto. yyyy-mm-ddThh:mm:ss"},
      {"2026-12-18T11:00:00", "-3:00", kChave, j,
       "Fuso Horário do evento inválido, o valor deve ser no formato -HH:MM"},
      {"2026-12-18T11:00:00", "", kChave.substr(1), j, "A chave da MDF-e deve conter exatamente 44 dígitos."},
      {"2026-12-18T11:00:00", "", "", j, "A chave da MDF-e não pode estar vazio"},
  };
  for (const Caso& k : casos)
    EXPECT_EQ(Erro([&] { c->CancelarMDFe(k.chave, "935000000000001", k.just, k.dh, "1", k.fuso); }), k.espera) << k.dh;
  EXPECT_EQ(Erro([&] { c->IncluirCondutorMDFe(kChave, "", "2026-12-18T11:00:00", "1", "X", "1", ""); }),
            "O número do protocolo precisa ser preenchido.");
  EXPECT_EQ(Erro([&] { c->EncerrarMDFe(kChave, "1", "2026-12-18T11:00:00", "1", "", "31", "1", "", ""); }),
            "A data de encerramento precisa ser preenchida.");
  EXPECT_EQ(Erro([&] {
              c->GerarXMLEventoDestinatarioMDFe(kChave, vizMDFeUtils::toStatus, "", "");
            }).rfind("Tipo de Operação informada incorretamente", 0),
            0u);
  // Nothing reached a log.
  EXPECT_FALSE(fs::exists(a.tmp.Path() + "Log/" + kChave + "-can-env.xml"));
}

TEST(MDFeDamdfe, TheClosedManifestExportsAReadablePdfWithItsStripe) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string nProt = Autorizar(*c);
  ASSERT_NE(c->EncerrarMDFe(kChave, nProt, "2026-12-18T10:00:00", "1", "2026-12-18", "31", "3106200", "", "")
                .find("<cStat>135</cStat>"),
            std::string::npos);
  c->DAMDFESettings().ModeloRetrato = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/damdfe.rtm";
  const std::string xml =
      a.tmp.Read("XmlDestinatario/" + kChave + "-mdfe.xml") + a.tmp.Read("XmlDestinatario/" + kChave + "-enc.xml");
  const std::string pdf = a.tmp.Path() + "damdfe.pdf";
  c->ExportarMDFe(xml, "", 1, pdf);
  EXPECT_EQ(RodarComando("qpdf --check '" + pdf + "'").first, 0);
  const std::string texto = RodarComando("pdftotext '" + pdf + "' -").second;
  EXPECT_NE(texto.find(kChave), std::string::npos) << texto;
  EXPECT_NE(texto.find(nProt), std::string::npos) << texto;
  EXPECT_NE(texto.find("ENCERRADA"), std::string::npos) << texto;
  RodarComando("pdftoppm -r 200 -gray -png '" + pdf + "' '" + a.tmp.Path() + "pg'");
  const std::string codigos = RodarComando("zbarimg -q --raw '" + a.tmp.Path() + "'pg*.png 2>/dev/null").second;
  EXPECT_NE(codigos.find("chMDFe=" + kChave + "&tpAmb=2"), std::string::npos) << codigos;
  // A closing event of another key does not belong to this manifest.
  const std::string outra =
      rtl::StringReplace(a.tmp.Read("XmlDestinatario/" + kChave + "-enc.xml"), "<chMDFe>" + kChave,
                         "<chMDFe>" + std::string(44, '1'), rtl::rfReplaceAll);
  EXPECT_EQ(Erro([&] { c->ExportarMDFe(a.tmp.Read("XmlDestinatario/" + kChave + "-mdfe.xml") + outra, "", 1, pdf); }),
            "Erro ao comparar a chave do MDF-e");
  EXPECT_EQ(Erro([&] { c->ExportarMDFe("", "", 1, pdf); }), "Favor preencher o campo aXMLDestinatario");
}

TEST(MDFeEmail, TheManifestReachesTheSinkWithItsPdfAndTheTemporaryFilesGo) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  Autorizar(*c);
  peers::SmtpSink smtp;
  auto& m = ConfigurarEmailMDFe(a, *c, smtp.Port());
  const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + "-mdfe.xml";
  c->EnviaEmailXMLMDFe(arquivo, "", "");
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Recipients, std::vector<std::string>{"logistica@cliente.com.br"});
  EXPECT_NE(msgs[0].Data.find(kChave + "-mdfe.xml"), std::string::npos);
  EXPECT_NE(msgs[0].Data.find(kChave + ".pdf"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(a.tmp.Path() + "Temp/"));
  // A missing extra attachment stops the mail; the temporary files go all the same.
  EXPECT_EQ(Erro([&] { c->EnviaEmailXMLMDFe(arquivo, a.tmp.Path() + "falta.pdf", "outro@cliente.com.br"); }),
            "O arquivo \"" + a.tmp.Path() + "falta.pdf\" informado nos anexos não foi encontrado");
  EXPECT_TRUE(fs::is_empty(a.tmp.Path() + "Temp/"));
  EXPECT_EQ(Erro([&] { c->EnviaEmailXMLMDFe("<a/>", "", ""); }),
            "O xml informado é inválido pois não contém a tag infEvento nem a tag infMDFe");
  // The test message never raises: an empty field or a refused connection is its text.
  EXPECT_EQ(c->TestarEmailConfig(),
            "Erro ao testar configurações de email: O campo Usuário da configuração de e-mail está vazio.");
  m.Usuario = "mdfe";
  m.Senha = "segredo";
  EXPECT_EQ(c->TestarEmailConfig(), "");
  EXPECT_EQ(smtp.Messages().size(), 2u);
  EXPECT_EQ(m.Assunto, "Manifesto");
  m.Porta = 1;
  EXPECT_EQ(c->TestarEmailConfig().rfind("Erro ao testar configurações de email: ", 0), 0u);
}

TEST(MDFeEnvio, AProcessedFileThatCannotBeWrittenNeverFailsAReceivedAnswer) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string pasta = a.tmp.Path() + "XmlDestinatario/";
  // A folder where the processed manifest should go: the file cannot be written.
  fs::create_directories(pasta + kChave + "-mdfe.xml");
  const std::string resposta = c->EnviarMDFeSincrono(ManifestoAssinado(*c));
  EXPECT_NE(resposta.find("<cStat>100</cStat>"), std::string::npos) << resposta;
  EXPECT_FALSE(c->ErroArquivoDestinatario.empty());
  // The key file stays, so that the query writes the file once it can.
  EXPECT_TRUE(fs::exists(pasta + kChave));
  fs::remove(pasta + kChave + "-mdfe.xml");
  EXPECT_NE(c->ConsultarMDFe(kChave).find("<cStat>100</cStat>"), std::string::npos);
  EXPECT_EQ(Xmllint(a, pasta + kChave + "-mdfe.xml", "procMDFe_v3.00.xsd"), "") << c->ErroArquivoDestinatario;
  EXPECT_FALSE(fs::exists(pasta + kChave));
  // A registered event likewise: its answer, and the reason apart.
  fs::create_directories(pasta + kChave + "-enc.xml");
  const std::string nProt = Entre(a.tmp.Read("XmlDestinatario/" + kChave + "-mdfe.xml"), "<nProt>", "</nProt>");
  const std::string enc =
      c->EncerrarMDFe(kChave, nProt, "2026-12-18T10:00:00", "1", "2026-12-18", "31", "3106200", "", "0");
  EXPECT_NE(enc.find("<cStat>135</cStat>"), std::string::npos) << enc;
  EXPECT_EQ(c->ErroArquivoDestinatario.rfind("Não foi possível gerar o XML destinatário do evento: ", 0), 0u)
      << c->ErroArquivoDestinatario;
  EXPECT_EQ(a.sefaz->Autorizados(), 1);
}

TEST(MDFeEnvio, TheServerCertificateIsAlwaysVerified) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  // The system's authorities do not know the test peer's certificate.
  c->ArquivoCAConfiavel.clear();
  EXPECT_NE(Erro([&] { c->StatusDoServicoMDFe(); }), "(sem erro)");
  EXPECT_TRUE(a.sefaz->Trocas().empty());
  c->ArquivoCAConfiavel = a.certs.caPem;
  EXPECT_NE(c->StatusDoServicoMDFe().find("<cStat>107</cStat>"), std::string::npos);
}

TEST(MDFeEnvio, TheBatchSizeCountsCharactersAndTheLimitItselfPasses) {
  AmbienteMDFe a;
  auto c = a.Componente();
  c->MaxSizeLoteEnvio = 1;
  const std::string semAssinatura = "O MDFe não possui assinatura";
  struct Caso {
    std::string lote, espera;
  };
  // "<a>" and "</a>" are 7 characters.
  const Caso casos[] = {
      {"<a>" + std::string(993, 'x') + "</a>", semAssinatura},
      {"<a>" + std::string(992, 'x') + "ç</a>", semAssinatura},  // 1000 characters, 1001 bytes
      {"<a>" + std::string(994, 'x') + "</a>", "O Lote de MDFes possui 1,001 KB ultrapassando o limite de 1 KB."},
      {"", "O Lote de MDFes informado está vazio"},
  };
  for (const Caso& k : casos) EXPECT_EQ(Erro([&] { c->ValidarLoteParaEnvio(k.lote); }), k.espera) << k.lote.size();
}

TEST(MDFeServidores, ListsOlderThanFourHoursAreReplacedOnlyByUsableOnes) {
  AmbienteMDFe a(true);
  vizMDFe::SetDiretorioLogErro(a.tmp.Path() + "LogErro/");
  peers::HttpPeerOptions o;
  o.Tls = true;
  o.CertFile = a.certs.serverCertPem;
  o.KeyFile = a.certs.serverKeyPem;
  peers::HttpPeer site(o);
  const std::string prod = ListaServidoresMDFe(a.sefaz->Url(""), true);
  const std::string hom = ListaServidoresMDFe(a.sefaz->Url(""), false);
  std::string zipProd = peers::Zip("mdfeServidoresProd.ini", prod);
  // The homologation list of the download lacks the event service of one state.
  std::string zipHom = peers::Zip("mdfeServidoresHom.ini",
                                  rtl::StringReplace(hom, "MDFeRecepcaoEvento=", "MDFeRecepcaoEventoX=", rtl::rfNone));
  site.On("GET", "/ini-servidores/mdfe/mdfeServidoresProd.zip", [&](const peers::RecordedRequest&) {
    return peers::PeerReply{200, zipProd, "application/zip", {}, 0};
  });
  site.On("GET", "/ini-servidores/mdfe/mdfeServidoresHom.zip", [&](const peers::RecordedRequest&) {
    return peers::PeerReply{200, zipHom, "application/zip", {}, 0};
  });
  a.tmp.Write("mdfeServidoresProd.ini", "antigo prod");
  a.tmp.Write("mdfeServidoresHom.ini", "antigo hom");
  a.tmp.Write("bkp_mdfeServidoresProd.ini", "copia velha");
  auto c = a.Componente();
  c->UrlServidores = site.Url("/");
  c->AtualizarArquivoServidores = true;
  auto envelhecer = [&](const char* arquivo, int horas) {
    fs::last_write_time(a.tmp.Path() + arquivo, fs::file_time_type::clock::now() - std::chrono::hours(horas));
  };
  // Younger than 4 hours: nothing is fetched.
  envelhecer("mdfeServidoresProd.ini", 3);
  envelhecer("mdfeServidoresHom.ini", 3);
  c->UpdateIniServidores();
  EXPECT_TRUE(site.Requests().empty());
  // Four hours: both are fetched; the unusable one leaves both old files in place.
  envelhecer("mdfeServidoresHom.ini", 4);
  c->UpdateIniServidores();
  EXPECT_EQ(site.Requests().size(), 2u);
  EXPECT_EQ(a.tmp.Read("mdfeServidoresProd.ini"), "antigo prod");
  EXPECT_EQ(a.tmp.Read("mdfeServidoresHom.ini"), "antigo hom");
  EXPECT_NE(a.tmp.Read("LogErro/mdfe_exception.log").find("MDFeRecepcaoEvento"), std::string::npos)
      << a.tmp.Read("LogErro/mdfe_exception.log");
  // A usable download replaces both; the old copy beside them is never brought back.
  zipHom = peers::Zip("mdfeServidoresHom.ini", hom);
  c->UpdateIniServidores();
  EXPECT_EQ(a.tmp.Read("mdfeServidoresProd.ini"), prod);
  EXPECT_EQ(a.tmp.Read("mdfeServidoresHom.ini"), hom);
  // Fresh now: the next operation fetches nothing and is served by the new list.
  EXPECT_NE(c->StatusDoServicoMDFe().find("<cStat>107</cStat>"), std::string::npos);
  EXPECT_EQ(site.Requests().size(), 4u);
  vizMDFe::ResetDiretorioLogErro();
}

TEST(MDFeEventos, ALostEventAnswerIsTheStatesRecordOfItAndNeverADuplicate) {
  struct Caso {
    peers::SefazFalha falha;
    bool trabalhou;  // the state registered the event before spoiling the answer
  };
  const Caso casos[] = {{peers::SefazFalha::QuedaAposGravar, true},
                        {peers::SefazFalha::XmlMalformado, true},
                        {peers::SefazFalha::Erro5xx, false}};
  for (const Caso& k : casos) {
    AmbienteMDFe a(true);
    auto c = a.Componente();
    const std::string nProt = Autorizar(*c);
    a.sefaz->FalharProximos({{k.falha}});
    auto encerrar = [&] {
      return c->EncerrarMDFe(kChave, nProt, "2026-12-18T10:00:00", "1", "2026-12-18", "31", "3106200", "", "0");
    };
    const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + "-enc.xml";
    if (k.trabalhou) {
      const std::string enc = encerrar();
      EXPECT_NE(enc.find("<cStat>135</cStat>"), std::string::npos) << enc;
    } else {
      EXPECT_NE(Erro(encerrar).find("503"), std::string::npos);
      EXPECT_FALSE(fs::exists(arquivo));
      // Not registered: sending again registers it.
      EXPECT_NE(encerrar().find("<cStat>135</cStat>"), std::string::npos);
    }
    ASSERT_TRUE(fs::exists(arquivo)) << c->ErroArquivoDestinatario;
    EXPECT_EQ(Xmllint(a, arquivo, "procEventoMDFe_v3.00.xsd"), "");
    EXPECT_EQ(VerificarAssinaturaMDFe(a, a.tmp.Read("XmlDestinatario/" + kChave + "-enc.xml"), "infEvento"), "");
    EXPECT_NE(c->ConsultarMDFe(kChave).find("<cStat>132</cStat>"), std::string::npos);
  }
  // A second driver event under the same sequence whose send fails is not answered with the first
  // one's record.
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string nProt = Autorizar(*c);
  ASSERT_NE(c->IncluirCondutorMDFe(kChave, nProt, "2026-12-18T09:00:00", "1", "JOAO", "12345678909", "")
                .find("<cStat>135</cStat>"),
            std::string::npos);
  a.sefaz->FalharProximos({{peers::SefazFalha::Erro5xx}});
  EXPECT_NE(Erro([&] {
              c->IncluirCondutorMDFe(kChave, nProt, "2026-12-18T09:30:00", "1", "JOSE", "98765432100", "");
            }).find("503"),
            std::string::npos);
}
