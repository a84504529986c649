// The service taker's side of an authorised CT-e: its DACTE printed and exported (also with its
// cancellation, and for a folder of files), the check of its recipient file, and the e-mails of
// the CT-e with its events and DACTE and of a correction letter, through a loopback SMTP server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "peers/SmtpSink.h"

using namespace vizCTe;
namespace fs = std::filesystem;

namespace {

const std::string kDataHora = "2026-12-18T10:00:00-03:00";
const std::string kModelos = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/";

std::string CCe() { return CCeCTeTeste("PRESTACAO DE SERVICO DE TRANSPORTE FRIGORIFICADO"); }

// The component's DACTE and letter templates, and its mail to the sink.
void Preparar(TvizCTe& c, int aPortaSmtp) {
  TDacteSettings& d = c.DacteSettings();
  d.ModeloRetrato = kModelos + "dacte_retrato.rtm";
  d.ModeloPaisagem = kModelos + "dacte_paisagem.rtm";
  d.ModeloRetratoSimplificado = kModelos + "dacte_simplificado.rtm";
  d.ModeloPaisagemSimplificado = kModelos + "dacte_simplificado.rtm";
  d.ModeloRTMCCe = kModelos + "cte/modeloCCe.rtm";
  ConfigurarEmailTeste(c, aPortaSmtp);
}

std::string Texto(const std::string& aPdf) { return RodarComando("pdftotext -layout '" + aPdf + "' -").second; }

// The bar and QR codes zbarimg reads on the PDF's first page.
std::string Codigos(const AmbienteCTe& a, const std::string& aPdf) {
  const std::string png = a.tmp.Path() + "pagina";
  RodarComando("pdftoppm -r 300 -f 1 -l 1 -png -singlefile '" + aPdf + "' '" + png + "'");
  return RodarComando("zbarimg --raw -q '" + png + ".png'").second;
}

}  // namespace

TEST(CTeTomador, DacteExportedPrintedAndCheckedForItsCancellation) {
  AmbienteCTe a;
  auto c = a.Componente();
  Preparar(*c, 0);
  const std::string nProt = AutorizarCTeTeste(*c);
  const std::string cte = vizPaths::LoadFromFile(c->DiretorioXmlTomadorServico() + kChaveCTeTeste + "-cte.xml");
  const std::string pdf = a.tmp.Path() + "dacte.pdf";
  c->ExportarDACTEParaPDF(cte, "", pdf, 1);
  EXPECT_NE(c->ParametrosImpressao().find("SalvarComo=" + pdf + "\r\nFormatoExportacao=1"), std::string::npos)
      << c->ParametrosImpressao();
  EXPECT_EQ(RodarComando("qpdf --check '" + pdf + "'").first, 0);
  const std::string texto = Texto(pdf);
  EXPECT_NE(rtl::StringReplace(texto, " ", "", rtl::rfReplaceAll).find(kChaveCTeTeste), std::string::npos) << texto;
  const std::string codigos = Codigos(a, pdf);
  EXPECT_NE(codigos.find(kChaveCTeTeste), std::string::npos) << codigos;
  EXPECT_NE(codigos.find(vizCTeUtils::GetValueTag("qrCodCTe", cte).substr(0, 30)), std::string::npos) << codigos;
  EXPECT_EQ(c->ParametrosImpressao().find("TarjaCancelada"), std::string::npos);

  // With its cancellation the stripe goes on; the cancellation of another CT-e is refused.
  ASSERT_EQ(vizCTeUtils::GetValueTag("cStat", c->CancelarCTEvento(kChaveCTeTeste, nProt, "Frete lancado em duplicidade",
                                                                   kDataHora, "1")),
            "135");
  const std::string can = vizPaths::LoadFromFile(c->DiretorioXmlTomadorServico() + kChaveCTeTeste + "-can.xml");
  const std::string semDeclaracao = can.substr(can.find("?>") + 2);
  c->ExportarDACTEParaPDF(cte + semDeclaracao, "", pdf, 1);
  EXPECT_NE(c->ParametrosImpressao().find("TarjaCancelada=1"), std::string::npos);
  EXPECT_EQ(RodarComando("qpdf --check '" + pdf + "'").first, 0);
  const std::string outra = rtl::StringReplace(semDeclaracao, kChaveCTeTeste,
                                               "35261212345678000195570010000009991123456780", rtl::rfReplaceAll);
  EXPECT_EQ(Erro([&] { c->ExportarDACTEParaPDF(cte + outra, "", pdf, 1); }),
            "Os XMLs de envio e cancelamento informados não pertencem a mesma CT-e");

  // A template that is not there names its kind and file.
  c->DacteSettings().ModeloRetrato = "retrato.rtm";
  c->SetDiretorioTemplates(a.tmp.Path() + "Templates/");
  EXPECT_EQ(Erro([&] { c->ExportarDACTEParaPDF(cte, "", pdf, 1); }),
            "Arquivo de modelo Retrato não encontrado: \"retrato.rtm\"");
  // ... and is found in the version's Dacte folder under the templates folder.
  fs::create_directories(a.tmp.Path() + "Templates/4.00/Dacte");
  fs::copy_file(kModelos + "dacte_retrato.rtm", a.tmp.Path() + "Templates/4.00/Dacte/retrato.rtm");
  std::filesystem::remove(pdf);
  c->ExportarDACTEParaPDF(cte, "", pdf, 1);
  EXPECT_TRUE(vizPaths::FileExists(pdf));

  // A folder with one broken XML: the others are exported, the broken one is logged and named.
  const std::string pasta = a.tmp.Path() + "lote/", saida = a.tmp.Path() + "pdfs/";
  fs::create_directories(pasta + "sub");
  fs::create_directories(saida);
  a.tmp.Write("lote/um.xml", cte);
  a.tmp.Write("lote/sub/dois.xml", cte);
  a.tmp.Write("lote/quebrado.xml", "<cteProc><CTe>");
  const std::string erro = Erro([&] { c->ImprimirDacteXmlDiretorio(pasta, "", saida, ""); });
  EXPECT_NE(erro.find("quebrado.xml"), std::string::npos) << erro;
  EXPECT_EQ(erro.find("um.xml"), std::string::npos) << erro;
  EXPECT_TRUE(vizPaths::FileExists(saida + "um.pdf"));
  EXPECT_TRUE(vizPaths::FileExists(saida + "dois.pdf"));
  EXPECT_FALSE(vizPaths::FileExists(saida + "quebrado.pdf"));
  EXPECT_EQ(Erro([&] { c->ImprimirDacteXmlDiretorio(pasta, "", a.tmp.Path() + "nao-existe/", ""); }),
            "Diretório inválido ou inexistente.");
}

TEST(CTeTomador, RecipientFileCheckGivesOneLinePerFailure) {
  AmbienteCTe a;
  auto c = a.Componente();
  AutorizarCTeTeste(*c);
  const std::string cte = vizPaths::LoadFromFile(c->DiretorioXmlTomadorServico() + kChaveCTeTeste + "-cte.xml");
  rtl::TStringList erros;
  EXPECT_TRUE(c->ValidarArquivoXmlDestinatario(cte, &erros));
  EXPECT_EQ(erros.Count(), 0u);
  // A changed value: the signature no longer matches its content.
  const std::string alterado = rtl::StringReplace(cte, "<vTPrest>", "<vTPrest>1", rtl::rfNone);
  EXPECT_FALSE(c->ValidarArquivoXmlDestinatario(alterado, &erros));
  EXPECT_EQ(erros.Count(), 1u) << erros.Text();
  // Another digest in the protocol and no signature: two lines.
  std::string semAssinatura = cte;
  semAssinatura.erase(semAssinatura.find("<Signature"),
                      semAssinatura.find("</Signature>") + 12 - semAssinatura.find("<Signature"));
  const std::string digVal = vizCTeUtils::GetValueTag("digVal", cte);
  semAssinatura = rtl::StringReplace(semAssinatura, "<digVal>" + digVal, "<digVal>x" + digVal, rtl::rfNone);
  EXPECT_FALSE(c->ValidarArquivoXmlDestinatario(semAssinatura, &erros));
  ASSERT_EQ(erros.Count(), 2u) << erros.Text();
  EXPECT_EQ(erros[0], "O conhecimento de transporte não possui assinatura");
  EXPECT_EQ(erros[1], "O DigestValue da nota assinada, difere do digVal do protocolo processado");
}

TEST(CTeTomador, TheTakerGetsTheCTeItsEventsAndDacteFromFreshCopies) {
  AmbienteCTe a;
  peers::SmtpSink smtp;
  auto c = a.Componente();
  Preparar(*c, smtp.Port());
  c->SetDiretorioTemporario(a.tmp.Path() + "Temp/");
  AutorizarCTeTeste(*c);
  ASSERT_EQ(vizCTeUtils::GetValueTag("cStat", c->EnviarCCe(kChaveCTeTeste, kDataHora, CCe(), "1")), "135");
  // Copies an earlier e-mail left in the temporary folder are never attached.
  a.tmp.Write("Temp/" + kChaveCTeTeste + "-can.xml", "<antigo/>");
  a.tmp.Write("Temp/" + kChaveCTeTeste + "-epec.xml", "<antigo/>");
  EXPECT_TRUE(c->EnviarConhecimentoTomador(kChaveCTeTeste, "", ""));
  auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 1u);
  const std::string& d = msgs[0].Data;
  const auto xml = d.find(kChaveCTeTeste + "-cte.xml"), cce = d.find(kChaveCTeTeste + "-cce.xml"),
             pdf = d.find(kChaveCTeTeste + ".pdf");
  ASSERT_NE(xml, std::string::npos);
  ASSERT_NE(cce, std::string::npos);
  ASSERT_NE(pdf, std::string::npos);
  EXPECT_LT(xml, cce);
  EXPECT_LT(cce, pdf);
  EXPECT_EQ(d.find("-can.xml"), std::string::npos);
  EXPECT_EQ(d.find("-epec.xml"), std::string::npos);
  // The working copies are gone; what was there before stays.
  std::size_t entradas = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(a.tmp.Path() + "Temp")) ++entradas;
  EXPECT_EQ(entradas, 2u);
  // Without its file in the recipient folder: named, nothing mailed.
  const std::string outra = "35261212345678000195570010000009991123456780";
  EXPECT_EQ(Erro([&] { c->EnviarConhecimentoTomador(outra, "", ""); }),
            "Xml do CTe: " + outra + " na pasta XMLTomadorServico não encontrado.");
  EXPECT_EQ(Erro([&] { c->EnviarConhecimentoTomador("  ", "", ""); }), "É necessário informar o parâmetro aIdCTe");

  // The correction letter by key, with its PDF; a key without a letter is named.
  c->Eventos().AnexarDactePDF = true;
  c->EnviarCCeTomador(kChaveCTeTeste);
  msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_NE(msgs[1].Data.find(kChaveCTeTeste + "-cce.xml"), std::string::npos);
  EXPECT_NE(msgs[1].Data.find(kChaveCTeTeste + "-cce.pdf"), std::string::npos);
  EXPECT_FALSE(vizPaths::FileExists(a.tmp.Path() + "Temp/" + kChaveCTeTeste + "-cce.pdf"));
  const std::string falta = c->DiretorioXmlTomadorServico() + outra + "-cce.xml";
  EXPECT_EQ(Erro([&] { c->EnviarCCeTomador(outra); }),
            "Erro ao enviar CCe ao Tomador: Arquivo: [" + falta + "] XML da CCe não foi encontrado");

  // A server that refuses the message: the error says so.
  c->EmailSettings().Porta = 1;
  const std::string erro = Erro([&] { c->EnviarConhecimentoTomador(kChaveCTeTeste, "", ""); });
  EXPECT_EQ(erro.rfind("Erro ao enviar email ao Tomador: ", 0), 0u) << erro;
  entradas = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(a.tmp.Path() + "Temp")) ++entradas;
  EXPECT_EQ(entradas, 2u);
}

TEST(CTeTomador, ProcessedCTeOnRequestFromTheSendAndQueryLogs) {
  AmbienteCTe a;
  peers::SmtpSink smtp;
  auto c = a.Componente();
  Preparar(*c, smtp.Port());
  c->SetDiretorioTemporario(a.tmp.Path() + "Temp/");
  AutorizarCTeTeste(*c);
  // The send's own logs in the log folder: the CT-e sent and the answer with its protocol.
  const std::string pastaLog = vizPaths::IncludeTrailingDelimiter(c->GetUtils().ExpandPath(c->DiretorioLog()));
  std::string envio, retorno;
  for (const auto& e : fs::directory_iterator(pastaLog)) {
    const std::string nome = e.path().filename().string();
    if (nome.find(kChaveCTeTeste) == std::string::npos) continue;
    if (nome.find("-env-lot.xml") != std::string::npos) envio = nome;
    if (nome.find("-ret-env-lot-sinc.xml") != std::string::npos) retorno = pastaLog + nome;
  }
  ASSERT_NE(envio, "");
  ASSERT_NE(retorno, "");
  const std::string arquivo = a.tmp.Path() + "pedido-cte.xml";
  const std::string proc = c->GerarXMLEnvioTomadorServico(kChaveCTeTeste, envio, retorno, arquivo);
  EXPECT_EQ(ValidarResposta(vizPaths::LoadFromFile(arquivo), "procCTe_v4.00.xsd"), "") << proc;
  EXPECT_EQ(VerificarAssinaturaCTe(a, proc), "");
  // The key's own query answers too.
  c->ConsultarCT(kChaveCTeTeste);
  EXPECT_EQ(ValidarResposta(c->GerarXMLEnvioTomadorServico(kChaveCTeTeste, envio, c->UltimoLogRetorno, ""),
                            "procCTe_v4.00.xsd"),
            "");
  for (const auto& [chave, log, erro] :
       {std::tuple<std::string, std::string, std::string>{kChaveCTeTeste.substr(1), envio,
                                                          "Chave informada está vazia ou inválida"},
        {kChaveCTeTeste, "", "Log de envio não informado"}})
    EXPECT_EQ(Erro([&] { c->GerarXMLEnvioTomadorServico(chave, log, retorno, ""); }), erro);
  EXPECT_EQ(Erro([&] { c->GerarXMLEnvioTomadorServico(kChaveCTeTeste, envio, "", ""); }),
            "Log de consulta de Recibo não informado");
  // Mailed from the logs, without the recipient folder's file.
  std::filesystem::remove(c->DiretorioXmlTomadorServico() + kChaveCTeTeste + "-cte.xml");
  c->AnexarDactePDF = false;
  EXPECT_TRUE(c->EnviarConhecimentoTomador(kChaveCTeTeste, envio, retorno));
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].Data.find(kChaveCTeTeste + "-cte.xml"), std::string::npos);
}

// A correction letter prints with its own template: an installation whose templates folder holds
// the letter's template and none of the four DACTE ones prints it (the letter asked for all four).
TEST(CTeTomador, CorrectionLetterNeedsOnlyItsOwnTemplate) {
  AmbienteCTe a;
  auto c = a.Componente();
  c->SetDiretorioTemplates(a.tmp.Path() + "Templates/");
  fs::create_directories(a.tmp.Path() + "Templates/cce/Impressao");
  fs::copy_file(kModelos + "cte/modeloCCe.rtm", a.tmp.Path() + "Templates/cce/Impressao/modeloCCe.rtm");
  const std::string cce = DadoCTe("cce/procEventoCTe_cce.xml");
  const std::string pdf = a.tmp.Path() + "cce.pdf";
  c->ExportarCCe(cce, "", pdf, 1);
  EXPECT_EQ(RodarComando("qpdf --check '" + pdf + "'").first, 0);
  EXPECT_NE(RodarComando("pdftotext '" + pdf + "' -").second.find("CARTA DE CORREÇÃO"), std::string::npos);
  // The DACTE itself still names the template it lacks.
  EXPECT_EQ(Erro([&] { c->ExportarDACTEParaPDF(DadoCTe("cce/procEventoCTe_cce.xml"), "", pdf, 1); })
                .rfind("Arquivo de modelo Retrato não encontrado", 0),
            0u);
}
