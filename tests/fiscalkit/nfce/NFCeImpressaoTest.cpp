// The DANFCE printed and previewed by the NFC-e component: through the report devices (the printer
// taken by a recording device, the preview's pages by the preview handler), a cancelled coupon with
// its event file stamped, and through the receipt printer's library, loaded from its configured
// path only, which records its 20 settings, activate, print and deactivate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "NFCeAmbiente.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "platform/report/OutputDevice.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/print_data/Amostras.h"
#include "peers/SmtpSink.h"
#include "tests/support/Command.h"

using namespace vizNFCe;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

using nfce_fixture::Mensagem;

std::string Modelo() { return std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/danfce.rtm"; }

// What the printer device was given: the printer's name and the PDF written for each job.
struct Impressora {
  // The two lists run in parallel: nomes[i] and arquivos[i] belong to the same job, because Output
  // appends to both.
  std::vector<std::string> nomes, arquivos;
};

// Stands in for a real printer: instead of printing, it saves the job's PDF in the given folder
// and notes the printer's name. It holds only a pointer to the Impressora, so that record must
// outlive the device.
class DispositivoGravador : public report::OutputDevice {
 public:
  DispositivoGravador(Impressora* aImpressora, std::string aPasta) : i_(aImpressora), pasta_(std::move(aPasta)) {}
  std::string Output(report::PrintJob& job, const report::PrintSettings& s) override {
    // The number comes from the jobs recorded so far plus one, so the first job is impresso-1.pdf
    // at index 0 and the second impresso-2.pdf at index 1. It has to be computed before arquivos
    // grows below.
    const std::string arquivo = pasta_ + "impresso-" + std::to_string(i_->arquivos.size() + 1) + ".pdf";
    rtl::SaveFileBytes(arquivo, job.PdfBytes());
    i_->nomes.push_back(s.printerName);
    i_->arquivos.push_back(arquivo);
    return "";
  }

 private:
  Impressora* i_;
  std::string pasta_;
};

// The final "-" makes pdftotext write to standard output, which is what gets returned. The exit
// code is not looked at, and the single quotes mean the path itself must not contain one.
std::string Texto(const std::string& aPdf) {
  return test_support::RunCommand("pdftotext -layout '" + aPdf + "' -").out;
}

struct Autorizado {
  std::string chave, arquivo, prot;
};

// Signs and sends one coupon, then gathers what the tests need: the key is read from the signed
// note, the protocol from the answer. The file path is composed from the key, not looked up, so a
// caller that depends on the file should check that it exists.
Autorizado Autorizar(nfceteste::Ambiente& a, int aNumero) {
  const std::string nota = a.Assinada(aNumero);
  const std::string r = a.c.EnviarNFSincrono("1", nota, false);
  const std::string chave = ExtrairChaveNFe(nota);
  return {chave, a.c.DiretorioXmlDestinatario() + chave + "-nfce.xml", GetValueTag("nProt", r)};
}

TEST(NFCeImpressao, PrintAndPreviewGoThroughTheReportDevicesAndACancelledCouponPrintsStamped) {
  nfceteste::Ambiente a;
  a.IniciarSefazComCSC();
  const Autorizado n = Autorizar(a, 4001);
  ASSERT_TRUE(fs::exists(n.arquivo));
  Impressora impressora;
  // The factory makes a new device when called, but the record lives in impressora, outside the
  // device. That is how the second print further down is counted as job 2.
  report::RegisterDevice("Printer", [&] { return std::make_unique<DispositivoGravador>(&impressora, a.tmp.Path()); });
  a.c.ImprimirDanfce("0", n.arquivo, Modelo(), "Caixa 1");
  ASSERT_EQ(impressora.arquivos.size(), 1u);
  EXPECT_EQ(impressora.nomes[0], "Caixa 1");
  // qpdf exits with 0 only when it finds neither errors nor warnings; its output is discarded
  // because only the code matters.
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + impressora.arquivos[0] + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = Texto(impressora.arquivos[0]);
  EXPECT_NE(texto.find(danfeteste::EmGrupos(n.chave)), std::string::npos) << texto;
  // The printed total uses a decimal comma, while the XML holds 60.00.
  EXPECT_NE(texto.find("60,00"), std::string::npos) << texto;
  // An absent stripe means something only because the two checks above have shown that text was
  // extracted.
  EXPECT_EQ(texto.find("NOTA CANCELADA"), std::string::npos);

  std::vector<std::string> paginas;
  report::SetPreviewHandler([&](const std::string&, const std::vector<std::string>& p) { paginas = p; });
  a.c.VisualizarDanfce("0", n.arquivo, Modelo());
  // The handler writes to the local paginas by reference, so it is removed before that variable
  // goes out of scope.
  report::SetPreviewHandler(nullptr);
  ASSERT_FALSE(paginas.empty());
  // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(paginas[0].substr(1, 3), "PNG");

  // Cancelled at the authority, the pair of files prints with the stripe.
  const std::string r = a.c.CancelarNF(n.chave, n.prot, "Cliente desistiu da compra", "", 1, "", "");
  const std::string evento = a.c.DiretorioXmlDestinatario() + n.chave + "-caneve.xml";
  ASSERT_TRUE(fs::exists(evento)) << r;
  // Both paths travel in one argument, separated by a comma: the coupon first, then its event.
  a.c.ImprimirDanfce("0", n.arquivo + ", " + evento, Modelo(), "Caixa 1");
  ASSERT_EQ(impressora.arquivos.size(), 2u);
  EXPECT_NE(Texto(impressora.arquivos[1]).find("NOTA CANCELADA"), std::string::npos);
}

TEST(NFCeImpressao, TheReceiptPrinterLibraryComesFromItsConfiguredPathAndGetsEveryCall) {
  nfceteste::Ambiente a;
  a.IniciarSefazComCSC();
  const Autorizado n = Autorizar(a, 4101);
  const std::string registro = a.tmp.Path() + "escpos.txt";
  // Set before the first print, since the lines read back below are expected at this path.
  setenv("KORDA_ESCPOS_REGISTRO", registro.c_str(), 1);
  a.c.UtilizarEscPOS = true;
  a.c.EscPosSettings().PortaEscPos = "/dev/usb/lp0";
  a.c.EscPosSettings().QtdeCopiasEscPos = 2;
  // A bare name would be looked up on the library search path: refused, nothing printed.
  for (const std::string nome : {"", "libkorda_escpos_teste.so", "peers/libkorda_escpos_teste.so"}) {
    a.c.BibliotecaEscPos = nome;
    EXPECT_NE(Mensagem([&] { a.c.ImprimirDanfce("0", n.arquivo, "", ""); }).find("caminho completo"),
              std::string::npos)
        << nome;
  }
  // The record file must still be missing here: none of the three refused names, the empty, the
  // bare and the relative one, led to a recorded call.
  EXPECT_FALSE(fs::exists(registro));
  a.c.BibliotecaEscPos = std::string(KORDA_BINARY_DIR) + "/peers/libkorda_escpos_teste.so";
  a.c.ImprimirDanfce("0", n.arquivo, "", "");
  std::vector<std::string> linhas;
  std::istringstream in(rtl::LoadFileBytes(registro));
  for (std::string l; std::getline(in, l);) linhas.push_back(l);
  // 20 settings at indexes 0 to 19, then activate at 20, print at 21 and deactivate at 22. The
  // assertion also guards the fixed indexes used below.
  ASSERT_EQ(linhas.size(), 23u);
  EXPECT_EQ(linhas[0], "config|PosPrinter|Modelo|1");
  EXPECT_EQ(linhas[1], "config|PosPrinter|Porta|/dev/usb/lp0");
  EXPECT_EQ(linhas[12], "config|Danfe|TipoRelatorio|1");
  EXPECT_EQ(linhas[19], "config|Danfe|ImprimeNomeFantasia|0");
  EXPECT_EQ(linhas[20], "ativar");
  const std::string xml = rtl::LoadFileBytes(n.arquivo);
  // rfind with position 0 can match only at the start, so this is a prefix test on the key and the
  // beginning of the address.
  EXPECT_EQ(linhas[21].rfind("imprimir|" + n.chave + "|https://", 0), 0u) << linhas[21];
  EXPECT_NE(linhas[21].find("|" + n.prot + "|"), std::string::npos);
  EXPECT_NE(linhas[21].find("|" + GetValueTag("digVal", xml) + "|"), std::string::npos);
  // The last field is the 2 set in QtdeCopiasEscPos above.
  EXPECT_EQ(linhas[21].substr(linhas[21].size() - 4), "|1|2");
  EXPECT_EQ(linhas[22], "desativar");
  // The environment belongs to the whole process, so the variable is removed for the tests that
  // run after this one.
  unsetenv("KORDA_ESCPOS_REGISTRO");
}

}  // namespace

namespace {

// Returns a reference to the component's own settings, not a copy: what a test later changes
// through it applies to the next mail. Host and port point at the local sink, which collects the
// messages.
vizNFCeUtils::TvizEmailSettings& ConfigurarEmail(nfceteste::Ambiente& a, peers::SmtpSink& smtp) {
  auto& m = a.c.EmailSettings();
  m.ServidorSmtp = "127.0.0.1";
  m.Porta = smtp.Port();
  m.EmailRemetente = "nfce@korda.example";
  m.EmailDestinatario = "cliente@example.com";
  m.Assunto = "Seu cupom";
  m.Mensagem = "Segue o cupom.";
  m.UseTLS = vizCodes::utNoTLSSupport;
  m.TimeOut = 5000;
  return m;
}

// The names of the files attached to a mail, in order.
std::vector<std::string> Anexos(const std::string& aDados) {
  std::vector<std::string> r;
  const std::string marca = "filename=\"";
  // The name starts after the 10 characters of the marker and runs to the next quote. With the
  // marker at 20 and the closing quote at 35, substr starts at 30 and takes 35 - 20 - 10 = 5
  // characters, such as a.xml. Searching on from p + 1 finds the next attachment.
  for (auto p = aDados.find(marca); p != std::string::npos; p = aDados.find(marca, p + 1))
    r.push_back(aDados.substr(p + marca.size(), aDados.find('"', p + marca.size()) - p - marca.size()));
  return r;
}

TEST(NFCeDestinatario, TheAuthorisedCouponIsMailedXmlThenPdfAndItsFileIsChecked) {
  nfceteste::Ambiente a;
  a.IniciarSefazComCSC();
  const Autorizado n = Autorizar(a, 4201);
  const std::string xml = rtl::LoadFileBytes(n.arquivo);
  rtl::TStringList erros;
  // A stale line, so that the count of 0 below proves the validation empties the list it is given.
  erros.Add("antigo");
  EXPECT_TRUE(a.c.ValidarArquivoXmlDestinatario(xml, &erros)) << erros.Text();
  EXPECT_EQ(erros.Count(), 0u);
  // Unsigned: the schema and the signature check both fail; an altered note fails its signature.
  const auto ini = xml.find("<Signature"), fim = xml.find("</Signature>");
  // 12 is the length of the closing tag </Signature>, so the cut removes the whole element.
  const std::string semAssinatura = xml.substr(0, ini) + xml.substr(fim + 12);
  EXPECT_FALSE(a.c.ValidarArquivoXmlDestinatario(semAssinatura, &erros));
  EXPECT_NE(erros.Text().find("A nota não possui assinatura"), std::string::npos) << erros.Text();
  const std::string alterado = rtl::StringReplace(xml, "<vNF>60.00</vNF>", "<vNF>6.00</vNF>", rtl::rfReplaceAll);
  // If the total were not written exactly as 60.00, the replacement would change nothing and the
  // next check would be testing the valid note.
  ASSERT_NE(alterado, xml);
  EXPECT_FALSE(a.c.ValidarArquivoXmlDestinatario(alterado, &erros));
  EXPECT_NE(erros.Text().find("A assinatura da nota não confere"), std::string::npos) << erros.Text();
  // Blank content raises an exception instead of returning false, even with no error list to fill.
  EXPECT_NE(Mensagem([&] { a.c.ValidarArquivoXmlDestinatario(" ", nullptr); }).find("Xml sem conteúdo"),
            std::string::npos);

  peers::SmtpSink smtp;
  auto& m = ConfigurarEmail(a, smtp);
  m.AnexarDanfcePDF = true;
  // EnviarNotaDestinatario takes no template argument, so the one for the attached PDF is set
  // here.
  a.c.DanfceSettings().ModeloDanfce = Modelo();
  a.c.EnviarNotaDestinatario(n.chave);
  m.AnexarDanfcePDF = false;
  a.c.EnviarNotaDestinatario(n.chave);
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].Recipients, std::vector<std::string>{"cliente@example.com"});
  const auto pxml = msgs[0].Data.find(n.chave + "-nfce.xml"), ppdf = msgs[0].Data.find(n.chave + ".pdf");
  ASSERT_NE(pxml, std::string::npos);
  // Needed before the order check: npos is the largest value, so a missing PDF would still compare
  // as coming after the XML.
  ASSERT_NE(ppdf, std::string::npos);
  EXPECT_LT(pxml, ppdf);
  EXPECT_EQ(msgs[1].Data.find(".pdf"), std::string::npos);
  EXPECT_NE(Mensagem([&] { a.c.EnviarNotaDestinatario(std::string(44, '9')); }).find("não encontrado"),
            std::string::npos);
  // A key with a folder prefix is rejected as invalid, a different error from that of the 44 nines
  // above, which have a key's length but no file.
  EXPECT_NE(Mensagem([&] { a.c.EnviarNotaDestinatario("../" + n.chave); }).find("inválida"), std::string::npos);
  // Still 2: neither failed call sent a mail.
  EXPECT_EQ(smtp.Messages().size(), 2u);
}

// The cancellation mailed from its logs (the file built is kept as "<key>-caneve.xml") or from the
// recipient folder, the coupon mailed from its send logs, and given files mailed in their order.
TEST(NFCeDestinatario, CancellationCouponFromLogsAndGivenFilesAreMailed) {
  nfceteste::Ambiente a;
  a.IniciarSefazComCSC();
  const Autorizado n = Autorizar(a, 4301);
  peers::SmtpSink smtp;
  auto& m = ConfigurarEmail(a, smtp);
  m.AnexarDanfcePDF = false;
  const std::string pasta = a.c.DiretorioXmlDestinatario();
  // From the send logs of the synchronous send.
  fs::remove(n.arquivo);
  // The recipient file has just been deleted, so the attachment can come only from the two logs,
  // which are named without a folder.
  a.c.EnviarNotaDestinatario(n.chave, n.chave + "-env-sinc-lot.xml", n.chave + "-env-sinc-ret.xml");
  ASSERT_EQ(smtp.Messages().size(), 1u);
  EXPECT_EQ(Anexos(smtp.Messages()[0].Data), std::vector<std::string>{n.chave + "-nfce.xml"});
  // The cancellation: without any file it is an error naming the key.
  EXPECT_EQ(Mensagem([&] { a.c.EnviarNotaCanceladaDestinatario(n.chave, "", "", ""); }),
            "Xml de Cancelamento da NFe: " + n.chave + " não foi encontrado na pasta XMLDestinatário.");
  // Switched on before the cancellation, whose request and answer logs are read back below.
  a.c.SalvarLogsEmDisco = true;
  a.c.CancelarNF(n.chave, n.prot, "Cliente desistiu da compra", "", 1, "", "");
  const std::string evento = pasta + n.chave + "-caneve.xml";
  // The event file is remembered and deleted, so that the comparison after the send shows it was
  // rebuilt from the logs byte for byte.
  const std::string gravado = rtl::LoadFileBytes(evento);
  fs::remove(evento);
  a.c.EnviarNotaCanceladaDestinatario(n.chave, n.chave + "-caneve-env.xml", n.chave + "-caneve-ret.xml",
                                      "outro@example.com");
  EXPECT_EQ(rtl::LoadFileBytes(evento), gravado) << "the file built from the logs is kept";
  // With no log names it uses the file the previous call left in the recipient folder, so the
  // order of these two calls matters. The empty address falls back to EmailDestinatario, as the
  // recipients checked below show.
  a.c.EnviarNotaCanceladaDestinatario(n.chave, "", "", "");
  auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[1].Recipients, std::vector<std::string>{"outro@example.com"});
  EXPECT_EQ(msgs[2].Recipients, std::vector<std::string>{"cliente@example.com"});
  for (int i : {1, 2}) EXPECT_EQ(Anexos(msgs[i].Data), std::vector<std::string>{n.chave + "-caneve.xml"});
  // Given files: a PDF alone; XML content as a file of its own (not left behind); all in order.
  const std::string pdf = a.tmp.Path() + "cupom.pdf", extra = a.tmp.Path() + "extra.txt";
  a.tmp.Write("cupom.pdf", "%PDF-1.4");
  a.tmp.Write("extra.txt", "observacoes");
  a.c.EnviarNotaDestinatarioAnexos(pdf, "", "");
  // The fixed clock makes the generated name predictable: 18/12/2026 at 10:05:07 gives
  // 18122026100507.xml.
  a.c.Relogio = [] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(10, 5, 7, 0); };
  // The second argument is the XML text itself, not a path. The spaces around the third show that
  // the path is trimmed.
  a.c.EnviarNotaDestinatarioAnexos(pdf, gravado, " " + extra + " ");
  msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(Anexos(msgs[3].Data), std::vector<std::string>{"cupom.pdf"});
  EXPECT_EQ(Anexos(msgs[4].Data), (std::vector<std::string>{"cupom.pdf", "18122026100507.xml", "extra.txt"}));
  // One row for each refusal. The last has a valid PDF and a missing extra file, so the unchanged
  // count of 5 afterwards also shows that no partial mail goes out.
  const struct {
    std::string pdf, xml, outros, erro;
  } erros[] = {
      {"", "", "", "É necessário informar pelo menos um arquivo para anexar no email"},
      {a.tmp.Path() + "nada.pdf", "", "", "Arquivo: [" + a.tmp.Path() + "nada.pdf] PDF da danfce não foi encontrado"},
      {"", "nao e xml", "", "Arquivo: [nao e xml] XML da NFCe não foi encontrado"},
      {pdf, "", "nada.txt", "Arquivo nada.txt não encontrado para anexar ao email."},
  };
  for (const auto& e : erros)
    EXPECT_EQ(Mensagem([&] { a.c.EnviarNotaDestinatarioAnexos(e.pdf, e.xml, e.outros); }), e.erro);
  EXPECT_EQ(smtp.Messages().size(), 5u);
  // The event file exists by now and the address argument is empty too, so the missing address is
  // the only thing left to fail.
  m.EmailDestinatario = "";
  EXPECT_EQ(Mensagem([&] { a.c.EnviarNotaCanceladaDestinatario(n.chave, "", "", ""); }),
            "O endereço de email do destinatário deve ser preenchido antes de executar o envio.");
}

}  // namespace
