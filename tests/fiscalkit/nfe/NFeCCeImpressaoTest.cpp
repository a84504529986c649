// The correction letter printed and mailed through the NF-e component, and the event operations it
// forwards to its event component with their routing.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "peers/SmtpSink.h"
#include "tests/support/Command.h"

namespace fs = std::filesystem;
using namespace vizNFe;
using namespace vizNFeUtils;

namespace {

const std::string kTexto = "Peso liquido correto: 1.700 kg";

struct NFeCCeImpressao : ::testing::Test {
  nfeteste::Ambiente amb;
  peers::SefazPeer& sefaz = amb.IniciarSefaz();
  std::unique_ptr<TvizNFe> c = amb.NovoComponente();

  NFeCCeImpressao() {
    // The letter's report definition where an installation keeps it, above the version folder.
    fs::create_directories(amb.Pasta() + "Templates/cce/Impressao");
    fs::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/ModeloCCe.rtm",
                  amb.Pasta() + "Templates/cce/Impressao/ModeloCCe.rtm");
  }
  static std::string CStat(const std::string& aResposta) { return ValorDoRetEvento("cStat", aResposta); }
  // A key with an authorised letter and its recipient file.
  std::string ChaveComCarta() {
    const auto chaves = nfeteste::Autorizar(*c, 1);
    if (chaves.empty()) return {};
    EXPECT_EQ(CStat(c->EnviarCCe(chaves[0], kTexto, "", "35", "3", 1, "")), "135");
    return chaves[0];
  }
  std::string Carta(const std::string& aChave) { return amb.Pasta() + "XmlDestinatario/" + aChave + "-cce.xml"; }
  static std::string Texto(const std::string& aPdf) {
    return test_support::RunCommand("pdftotext -layout '" + aPdf + "' -").out;
  }
};

// The letter's file exported as a PDF with the settings of the DANFE configuration; a letter that
// was not authorised prints nothing.
TEST_F(NFeCCeImpressao, AuthorisedLetterExportedAsPdf) {
  const std::string chave = ChaveComCarta();
  ASSERT_FALSE(chave.empty());
  auto& d = c->DanfeSettings();
  d.QtdeCopias = 2;
  d.LogotipoEmitente = "logo.png";
  d.LineDelimiter = "|";
  const std::string pdf = amb.Pasta() + "carta.pdf";
  c->ExportarCCe(Carta(chave), pdf);
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = Texto(pdf);
  for (const std::string& t : {std::string("CARTA DE CORREÇÃO ELETRÔNICA"), chave, kTexto})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  const std::string params = c->ObterDanfe().GetParams();
  EXPECT_EQ(params.rfind("QtdeCopias=2\r\nArquivoRtm=", 0), 0u) << params;
  EXPECT_NE(params.find("ModeloCCe.rtm\r\nLogotipoEmitente=logo.png\r\nLineDelimiter=|\r\nSalvarComo=" + pdf + "\r\n"),
            std::string::npos)
      << params;
  EXPECT_EQ(c->ObterEventos().ImpressaoCCeSettings().SalvarComo, pdf);

  // The text of the letter works as its file does; no target exports nothing; only a lower-case
  // ".htm"/".html" asks for HTML, which is written as HTML.
  const std::string xml = amb.tmp.Read("XmlDestinatario/" + chave + "-cce.xml");
  fs::remove(pdf);
  c->ExportarCCe(xml, "");
  EXPECT_FALSE(fs::exists(pdf));
  c->ExportarCCe(xml, amb.Pasta() + "carta.HTML");
  EXPECT_NE(Texto(amb.Pasta() + "carta.HTML").find(chave), std::string::npos);
  EXPECT_EQ(c->ObterDanfe().GetParams().find("FormatoExportacao"), std::string::npos);
  c->ExportarCCe(xml, amb.Pasta() + "carta.html");
  EXPECT_NE(c->ObterDanfe().GetParams().find("FormatoExportacao=2\r\n"), std::string::npos);
  EXPECT_EQ(amb.tmp.Read("carta.html").rfind("<!DOCTYPE html>", 0), 0u);

  // Answered 573, refused before anything is printed.
  std::string recusada = xml;
  recusada.replace(recusada.find("<cStat>135</cStat>"), 18, "<cStat>573</cStat>");
  struct Caso {
    const char* nome;
    std::function<void()> operacao;
  } casos[] = {
      {"ExportarCCe", [&] { c->ExportarCCe(recusada, pdf); }},
      {"ImprimirCCe", [&] { c->ImprimirCCe(recusada, ""); }},
      {"VisualizarCCe", [&] { c->VisualizarCCe(recusada); }},
      {"EditarModeloCCe", [&] { c->EditarModeloCCe(recusada); }},
  };
  for (const auto& k : casos) {
    try {
      k.operacao();
      ADD_FAILURE() << k.nome;
    } catch (const EvizEventoCheckParams& e) {
      EXPECT_STREQ(e.what(), "A CCe não está Autorizada.") << k.nome;
    }
  }
  EXPECT_FALSE(fs::exists(pdf));
}

// Which report definition a letter prints with.
TEST_F(NFeCCeImpressao, TemplateOfTheLetter) {
  const std::string propria = amb.Pasta() + "Templates/cce/Impressao/ModeloCCe.rtm";
  struct Caso {
    std::string configurado;
    bool instalado;  // the templates folder holds cce/Impressao/ModeloCCe.rtm
    std::string esperado;
  } casos[] = {
      {"", true, propria},
      {"   ", true, propria},
      {" minha.rtm", true, " minha.rtm"},
      {"", false, vizPrintData::PastaModelosDanfe() + "ModeloCCe.rtm"},
  };
  for (const auto& k : casos) {
    if (!k.instalado) fs::remove(propria);
    c->DanfeSettings().ModeloRTMCCe = k.configurado;
    c->ConfigurarEventos();
    const std::string params = c->ObterEventos().MontarParametrosImpressaoCCe();
    EXPECT_NE(params.find("\r\nArquivoRtm=" + k.esperado + "\r\n"), std::string::npos) << params;
  }
  TvizImpressaoCCeSettings s;
  s.ModeloRTM = "a.rtm";
  s.LogotipoEmitente = "l.png";
  EXPECT_EQ(s.GetParams(), "ModeloRTM=a.rtm\r\nLogotipoEmitente=l.png\r\nQtdeCopias=1\r\n");
}

// Mailed by its key: the letter's file, and its PDF when AnexarDanfePDF; nothing stays behind.
TEST_F(NFeCCeImpressao, LetterMailedWithItsPdf) {
  const std::string chave = ChaveComCarta();
  ASSERT_FALSE(chave.empty());
  peers::SmtpSink smtp;
  nfeteste::ConfigurarEmail(*c, smtp.Port());
  const int antes = nfeteste::PastasDeEmail();
  for (const bool pdf : {true, false}) {
    c->AnexarDanfePDF = pdf;
    c->EnviarCCeDestinatario(chave);
  }
  c->EnviarCCeDestinatario(Carta(chave));
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_NE(msgs[0].Data.find(chave + "-cce.xml"), std::string::npos);
  EXPECT_NE(msgs[0].Data.find(chave + "-cce.pdf"), std::string::npos);
  EXPECT_NE(msgs[1].Data.find(chave + "-cce.xml"), std::string::npos);
  EXPECT_EQ(msgs[1].Data.find(".pdf"), std::string::npos);
  EXPECT_NE(msgs[2].Data.find(chave + "-cce.xml"), std::string::npos);
  EXPECT_EQ(nfeteste::PastasDeEmail(), antes);
  // A name that is neither a file nor a key is not looked for in the recipient folder.
  for (const std::string& nome : {std::string("../") + chave, chave.substr(1)}) {
    try {
      c->EnviarCCeDestinatario(nome);
      ADD_FAILURE() << nome;
    } catch (const EvizEventoFileNotFoundException& e) {
      EXPECT_EQ(std::string(e.what()), "Arquivo: [" + nome + "] XML da CCe não foi encontrado");
    }
  }
  EXPECT_EQ(smtp.Messages().size(), 3u);
}

// Each family goes where it belongs: failed delivery and reconciliation to SVC-RS's national
// reception, the interested party to the national environment, the rest to the issuer's state; a
// routing chosen for one call never outlives it. The server list here has the event reception in
// the SVC-RS section only.
TEST_F(NFeCCeImpressao, ForwardedEventsAndTheirRouting) {
  const auto chaves = nfeteste::Autorizar(*c, 1);
  ASSERT_EQ(chaves.size(), 1u);
  const std::string& chave = chaves[0];
  {
    std::string lista, secao;
    std::istringstream in(amb.tmp.Read("nfeServidoresHom.ini"));
    for (std::string linha; std::getline(in, linha);) {
      if (linha.rfind("[", 0) == 0) secao = linha;
      if (linha.rfind("nfeRecepcaoEvento4=", 0) == 0 && secao.rfind("[SVCRS]", 0) != 0) continue;
      lista += linha + "\n";
    }
    amb.tmp.Write("nfeServidoresHom.ini", lista);
  }
  EXPECT_EQ(CStat(c->EnviarInsucessoEntrega(chave, "92", "", "4", "35", "2024-05-10T10:00:00", "Korda 1.0", "", "2",
                                            "", "", "foto", "Recebedor ausente no endereço", 1, tmiOutros)),
            "135");
  EXPECT_EQ(CStat(c->EnviarConciliacaoFinanceira(chave, "92", "Korda 1.0", "", "6", "", 1, "0", "01", "", "100.00",
                                                 "2024-05-10", "", "", "", "", "", "", "")),
            "135");
  EXPECT_TRUE(fs::exists(amb.Pasta() + "XmlDestinatario/" + chave + "-econf.xml"));
  const std::string semEndereco = "Servidor para nfeRecepcaoEvento4 não definido";
  struct Caso {
    std::string prefixo;
    std::function<void()> operacao;
  } casos[] = {
      {"Erro ao enviar o Ator Interessado: " + semEndereco,
       [&] {
         c->EnviarAtorInteressado(chave, "91", "", "1", "35", "11222333000181", "Korda 1.0", 1, taaiEmitente,
                                  tazPermite, "");
       }},
      {"Erro ao enviar o Comprovante Entrega: " + semEndereco,
       [&] {
         c->EnviarComprovanteEntrega(chave, "91", "", "2", "35", "2024-05-10T09:30:00", "Korda 1.0", "", "RG 1",
                                     "Ana Souza", "", "", "imagem.png", 1, tanEmitente);
       }},
      // The cancellation after them goes to the issuer's state again, and keeps its own message.
      {"Erro ao cancelar NF-e por evento: " + semEndereco,
       [&] {
         c->CancelarNFeEvento("8", chave, GetValueTag("nProt", sefaz.ProtNFe(chave)), "Pedido cancelado pelo cliente",
                              "", 1, "");
       }},
      {"Erro ao enviar o Pedido de Prorrogação: " + semEndereco,
       [&] {
         c->AdicionarItens("1", "10");
         c->EnviarPedidoProrrogacao("9", chave, GetValueTag("nProt", sefaz.ProtNFe(chave)), "", "35", tEPP1, 1, "");
       }},
      {"O método ConsultarNFeDestinadas está obsoleto. Utilize: ConsultarDistribuicaoDFe",
       [&] { c->ConsultarNFeDestinadas(0, 0, ""); }},
      {"O método DownloadNFe está obsoleto. Utilize: ConsultarDistribuicaoDFeChave",
       [&] { c->DownloadNFe(chave, "91"); }},
      {"O evento do Fisco (resposta ao pedido de prorrogação) é registrado pela SEFAZ",
       [&] {
         c->EnviarEventoFisco("1", chave, "ID111500" + chave + "01", "1", nullptr, nullptr, nullptr, nullptr, nullptr,
                              "", "", "", "", "", "35", "411500", 1, "");
       }},
  };
  for (const auto& k : casos) {
    try {
      k.operacao();
      ADD_FAILURE() << k.prefixo;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind(k.prefixo, 0), 0u) << e.what();
    }
  }
  // A failed extension request keeps its items for the next try.
  EXPECT_EQ(c->ObterEventos().Itens, std::vector<std::string>{"1"});
  EXPECT_EQ(sefaz.EventosRegistrados()[chave + ":110111"], 0);
  // The distribution by NSU goes to the national environment.
  const std::string dist =
      c->ConsultarDistribuicaoDFe("35", "12345678000195", "000000000000000", TvizNFeEventos::TNSUKind::nkUltimo);
  EXPECT_EQ(GetValueTag("cStat", dist), "137") << dist;
  EXPECT_NE(sefaz.Trocas().back().Pedido.find("<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"),
            std::string::npos);
}

}  // namespace

namespace {

// An authorised NF-e mailed from its recipient file, with its DANFE when AnexarDanfePDF; the copies
// are gone afterwards; what cannot be mailed is said before anything is sent.
TEST_F(NFeCCeImpressao, InvoiceMailedFromTheRecipientFolder) {
  const auto chaves = nfeteste::Autorizar(*c, 1);
  ASSERT_EQ(chaves.size(), 1u);
  const std::string& chave = chaves[0];
  const std::string danfe = c->DiretorioTemplates() + "Danfe/";
  fs::create_directories(danfe);
  for (const char* f : {"retrato.rtm", "paisagem.rtm", "RetratoCanc.rtm", "resumo.rtm"})
    fs::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/" + f, danfe + f);
  peers::SmtpSink smtp;
  auto& m = nfeteste::ConfigurarEmail(*c, smtp.Port());
  m.Usuario = "nfe";
  m.Senha = "segredo";
  const int antes = nfeteste::PastasDeEmail();
  for (const bool pdf : {true, false}) {
    c->AnexarDanfePDF = pdf;
    c->EnviarNotaDestinatario(chave, "", "");
  }
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_NE(msgs[0].Data.find("filename=\"" + chave + "-nfe.xml\""), std::string::npos);
  EXPECT_NE(msgs[0].Data.find("filename=\"" + chave + ".pdf\""), std::string::npos);
  EXPECT_NE(msgs[1].Data.find("filename=\"" + chave + "-nfe.xml\""), std::string::npos);
  EXPECT_EQ(msgs[1].Data.find(".pdf"), std::string::npos);
  EXPECT_EQ(nfeteste::PastasDeEmail(), antes);
  const std::string desconhecida = "35240512345678000195550010000009991123456780";
  struct Caso {
    std::string chave;
    int porta;
    std::string erro;
  } casos[] = {
      {desconhecida, smtp.Port(), "Xml da NFe: " + desconhecida + " na pasta XMLDestinatário não encontrado."},
      {"../" + chave, smtp.Port(), "Chave da NF-e inválida para o e-mail ao destinatário: ../" + chave},
      {chave, 0, "O campo Porta da configuração de e-mail está vazio."},
  };
  for (const auto& k : casos) {
    m.Porta = k.porta;
    try {
      c->EnviarNotaDestinatario(k.chave, "", "");
      ADD_FAILURE() << k.erro;
    } catch (const EvizNFeException& e) {
      EXPECT_EQ(e.what(), k.erro);
    }
  }
  EXPECT_EQ(smtp.Messages().size(), 2u);
  EXPECT_EQ(nfeteste::PastasDeEmail(), antes);
}

// The cancellation document mailed: found in the recipient folder, or made again from the two log
// files of the cancellation (and kept there); what cannot be mailed is said before anything is sent,
// and the private copies are gone afterwards.
TEST_F(NFeCCeImpressao, CancellationMailedToTheRecipient) {
  const auto chaves = nfeteste::Autorizar(*c, 1);
  ASSERT_EQ(chaves.size(), 1u);
  const std::string& chave = chaves[0];
  c->SalvarLogsEmDisco = true;
  const std::string r = c->CancelarNFeEvento("5", chave, GetValueTag("nProt", sefaz.ProtNFe(chave)),
                                             "Cancelamento por erro na emissao", "", 1, "");
  ASSERT_EQ(CStat(r), "135") << r;
  const std::string caneve = vizPaths::IncludeTrailingDelimiter(c->DiretorioXmlDestinatario()) + chave + "-caneve.xml";
  ASSERT_TRUE(fs::exists(caneve));
  std::string logPed, logRet;
  for (const auto& f : fs::directory_iterator(c->DiretorioLog())) {
    const std::string nome = f.path().filename().string();
    if (nome.find(chave) == std::string::npos) continue;
    if (nome.find("caneve-env") != std::string::npos) logPed = f.path().string();
    if (nome.find("caneve-ret") != std::string::npos) logRet = f.path().string();
  }
  ASSERT_FALSE(logPed.empty());
  ASSERT_FALSE(logRet.empty());
  peers::SmtpSink smtp;
  auto& m = nfeteste::ConfigurarEmail(*c, smtp.Port());
  const int antes = nfeteste::PastasDeEmail();
  c->EnviarNotaCanceladaDestinatario(chave, "", "", "");
  fs::remove(caneve);
  c->EnviarNotaCanceladaDestinatario(chave, logPed, logRet, "outro@cliente.com.br");
  EXPECT_TRUE(fs::exists(caneve));
  EXPECT_EQ(nfeteste::ValidarComXmllint(vizPaths::LoadFromFile(caneve), "procEventoNFe_v1.00.xsd", amb.Pasta()), "");
  const auto msgs = smtp.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  for (const auto& msg : msgs) EXPECT_NE(msg.Data.find("filename=\"" + chave + "-caneve.xml\""), std::string::npos);
  EXPECT_EQ(msgs[0].Recipients, std::vector<std::string>{m.EmailDestinatario});
  EXPECT_EQ(msgs[1].Recipients, std::vector<std::string>{"outro@cliente.com.br"});
  EXPECT_EQ(nfeteste::PastasDeEmail(), antes);
  const std::string desconhecida = "35240512345678000195550010000009991123456780";
  struct Caso {
    std::string chave, logPed, logRet, endereco, padrao, erro;
  } casos[] = {
      {desconhecida, "", "", "", m.EmailDestinatario,
       "Xml de Cancelamento da NFe: " + desconhecida + " não foi encontrado na pasta XMLDestinatário."},
      {chave, logPed, "", "", m.EmailDestinatario, "O Log informado está errado ou inválido."},
      {chave, logPed, logRet + ".falta", "", m.EmailDestinatario, "O Log informado está errado ou inválido."},
      {chave, "", "", "", "", "O endereço de email do destinatário deve ser preenchido antes de executar o envio."},
      {"../" + chave, "", "", "", m.EmailDestinatario,
       "Chave da NF-e inválida para o e-mail ao destinatário: ../" + chave},
  };
  const std::string padrao = m.EmailDestinatario;
  for (const auto& k : casos) {
    m.EmailDestinatario = k.padrao;
    try {
      c->EnviarNotaCanceladaDestinatario(k.chave, k.logPed, k.logRet, k.endereco);
      ADD_FAILURE() << k.erro;
    } catch (const EvizNFeException& e) {
      EXPECT_EQ(e.what(), k.erro);
    }
  }
  m.EmailDestinatario = padrao;
  EXPECT_EQ(smtp.Messages().size(), 2u);
  EXPECT_EQ(nfeteste::PastasDeEmail(), antes);
}

// The cancellation's justification loses the accents listed and keeps the others, escaped.
TEST_F(NFeCCeImpressao, CancellationJustificationWithoutTheListedAccents) {
  const auto chaves = nfeteste::Autorizar(*c, 1);
  ASSERT_EQ(chaves.size(), 1u);
  c->CaracteresRemoverAcentos = "çã";
  const std::string r = c->CancelarNFeEvento("4", chaves[0], GetValueTag("nProt", sefaz.ProtNFe(chaves[0])),
                                             "Duplicação da operação & do pedido é erro", "", 1, "");
  ASSERT_EQ(CStat(r), "135") << r;
  const std::string pedido = sefaz.Trocas().back().Pedido;
  EXPECT_NE(pedido.find("<xJust>Duplicacao da operacao &amp; do pedido é erro</xJust>"), std::string::npos) << pedido;
}

// The older query of NF-e addressed to the company: checked before anything is posted, sent to the
// national environment in its official layout; the NF-e component's own name for it is retired.
TEST_F(NFeCCeImpressao, AddressedInvoiceQuery) {
  auto& e = c->ObterEventos();
  const std::string r = e.ConsultarNFeDestinadas(0, 1, " ");
  EXPECT_EQ(GetValueTag("cStat", r), "137") << r;
  ASSERT_FALSE(sefaz.Trocas().empty());
  const auto t = sefaz.Trocas().back();
  ASSERT_EQ(t.Servico, "NfeConsultaDest");
  EXPECT_EQ(nfeteste::ValidarComXmllint(t.Pedido, "consNFeDest_v1.01.xsd", amb.Pasta()), "") << t.Pedido;
  EXPECT_EQ(nfeteste::ValidarComXmllint(t.Resposta, "retconsNFeDest_v1.01.xsd", amb.Pasta()), "") << t.Resposta;
  EXPECT_NE(t.Pedido.find("<CNPJ>12345678000195</CNPJ><indNFe>0</indNFe><indEmi>1</indEmi><ultNSU>0</ultNSU>"),
            std::string::npos)
      << t.Pedido;
  EXPECT_EQ(GetValueTag("cStat", e.ConsultarNFeDestinadas(2, 0, "000000000000123")), "137");
  const size_t trocas = sefaz.Trocas().size();
  struct Caso {
    int indNFe, indEmi;
    std::string ultNSU, cnpj, erro;
  } casos[] = {
      {3, 0, "0", "12345678000195", "Indicador de NF-e (indNFe) da Consulta é inválido."},
      {-1, 0, "0", "12345678000195", "Indicador de NF-e (indNFe) da Consulta é inválido."},
      {0, 2, "0", "12345678000195", "Indicador do Emissor (indEmi) da NF-e é inválido."},
      {0, 0, "12a", "12345678000195", "Último NSU (ultNSU) deve conter apenas números."},
      {0, 0, "1234567890123456", "12345678000195", "Último NSU (ultNSU) deve conter apenas no máximo 15 dígitos."},
      {0, 0, "0", "12345678000100", "CNPJ é inválido."},
      {0, 0, "0", "12345678900", "CPF é inválido."},
      {0, 0, "0", "12345678909",
       "A Consulta de NF Destinadas identifica o destinatário apenas por CNPJ: use a Consulta de Distribuição DF-e."},
  };
  for (const auto& k : casos) {
    e.CNPJ = k.cnpj;
    try {
      e.ConsultarNFeDestinadas(k.indNFe, k.indEmi, k.ultNSU);
      ADD_FAILURE() << k.erro;
    } catch (const EvizNFeEventosException& x) {
      EXPECT_EQ(x.what(), k.erro);
    }
  }
  EXPECT_EQ(sefaz.Trocas().size(), trocas);
}

}  // namespace

namespace {

// Files the caller wrote mailed to the recipient: what is attached for each combination, what is
// refused before anything is sent, and the test of the settings.
TEST(NFeEmail, AttachmentsOfTheRecipientsMail) {
  nfeteste::Ambiente amb;
  auto c = amb.NovoComponente();
  peers::SmtpSink smtp;
  auto& m = nfeteste::ConfigurarEmail(*c, smtp.Port());
  const std::string pdf = amb.tmp.Write("danfe.pdf", "%PDF-1.4"), xml = amb.tmp.Write("nota-nfe.xml", "<NFe/>");
  const std::string outro = amb.tmp.Write("boleto.pdf", "%PDF-1.4"), falta = amb.Pasta() + "falta.pdf";
  struct Caso {
    std::string pdf, xml, outros;
    std::vector<std::string> anexos;  // file names in the message; empty: refused with erro
    std::string erro;
  } casos[] = {
      {pdf, "", "", {"danfe.pdf"}, ""},
      {"", xml, "", {"nota-nfe.xml"}, ""},
      {pdf, xml, outro + ", " + xml, {"danfe.pdf", "nota-nfe.xml", "boleto.pdf"}, ""},
      {"", "", "", {}, "É necessário informar pelo menos um arquivo para Anexar no Email"},
      {"", "", outro, {}, "É necessário informar pelo menos um arquivo para Anexar no Email"},
      {pdf, "", outro + "," + falta, {}, "Arquivo " + falta + " não encontrado para anexar ao email."},
      {falta, xml, "", {}, "Arquivo: [" + falta + "] PDF da danfe não foi encontrado"},
      {pdf, falta, "", {}, "Arquivo: [" + falta + "] XML da NFe não foi encontrado"},
  };
  size_t enviadas = 0;
  for (const auto& k : casos) {
    try {
      c->EnviarNotaDestinatarioAnexos(k.pdf, k.xml, k.outros);
      const auto msgs = smtp.Messages();
      ASSERT_EQ(msgs.size(), ++enviadas) << k.erro;
      for (const auto& a : k.anexos)
        EXPECT_NE(msgs.back().Data.find("filename=\"" + a + "\""), std::string::npos) << a;
      EXPECT_TRUE(k.erro.empty());
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), k.erro);
    }
  }
  EXPECT_EQ(smtp.Messages().size(), enviadas);
  // The settings' test: a missing setting is named, nothing raised, subject and message kept.
  m.Usuario = "nfe";
  m.Senha = "segredo";
  EXPECT_EQ(c->TestarEmailConfig(), "");
  EXPECT_EQ(smtp.Messages().size(), enviadas + 1);
  m.Porta = 0;
  EXPECT_EQ(c->TestarEmailConfig(),
            "Erro ao testar configurações de email: O campo Porta da configuração de e-mail está vazio.");
  EXPECT_EQ(m.Assunto, "Carta de correção");
  EXPECT_EQ(m.Mensagem, "Segue a carta de correção.");
  // A mailer failure names the address and the cause.
  m.Porta = 1;
  try {
    c->EnviarNotaDestinatarioAnexos(pdf, "", "");
    ADD_FAILURE();
  } catch (const EvizNFeEnviarNotaDestinatarioException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro ao enviar e-mail ao destinatário: compras@cliente.com.br: ", 0), 0u)
        << e.what();
  }
  EXPECT_ANY_THROW(c->EmailDanfe("1", xml, ""));
}

}  // namespace
