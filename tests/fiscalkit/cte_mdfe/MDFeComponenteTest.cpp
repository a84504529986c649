// The MDF-e component: the manager's TX2 through the dataset control to a signed send structure
// that the official schemas and xmlsec accept, the QR-code supplement, signing variants, the
// dataset errors it maps, and its configuration.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"
#include "peers/HttpPeer.h"

using namespace vizMDFe;

namespace {

const std::string kChave = "35261212345678000195580010000000421000000420";

int Ocorrencias(const std::string& s, const std::string& p) {
  int n = 0;
  for (auto i = s.find(p); i != std::string::npos; i = s.find(p, i + 1)) ++n;
  return n;
}

// xmllint --schema of a text against one schema of the package; "" when it validates.
std::string Xmllint(const AmbienteMDFe& a, const std::string& aXml, const std::string& aEsquema) {
  static int n = 0;
  const std::string arquivo = a.tmp.Write("xmllint-" + std::to_string(++n) + ".xml", aXml);
  auto [rc, saida] =
      RodarComando("xmllint --noout --schema '" + kEsquemasMDFe + "/" + aEsquema + "' '" + arquivo + "'");
  return rc == 0 ? std::string() : saida;
}

// The class of the exception the call raises, or "(sem erro)".
template <typename F>
std::string Classe(F f) {
  try {
    f();
  } catch (const vizFiscalException& e) {
    return e.ClassName();
  } catch (const std::exception& e) {
    return std::string("std: ") + e.what();
  }
  return "(sem erro)";
}

}  // namespace

TEST(MDFeComponente, TheBuildersTx2BecomesASignedManifestTheOfficialSchemasAccept) {
  AmbienteMDFe a;
  auto c = a.Componente();
  const std::string assinado = c->AssinarMDFe(c->ConverterTx2ParaXml(Tx2Manifesto()));
  EXPECT_EQ(VerificarAssinaturaMDFe(a, assinado, "infMDFe"), "");
  const std::string mdfe = vizMDFeUtils::ExtrairElementoXml("MDFe", assinado);
  EXPECT_EQ(Xmllint(a, mdfe, "mdfe_v3.00.xsd"), "") << mdfe;
  EXPECT_EQ(
      Xmllint(a,
              "<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\">" + Entre(assinado, "<rodo>", "</rodo>") + "</rodo>",
              "mdfeModalRodoviario_v3.00.xsd"),
      "");
  // The send structure itself passes the checks before a send (schemas of the batch and its mode).
  EXPECT_NO_THROW(c->ValidarLoteParaEnvio(assinado));
  // One QR-code supplement, right after infMDFe, querying the key in homologation.
  EXPECT_EQ(Ocorrencias(assinado, "<infMDFeSupl>"), 1);
  EXPECT_NE(assinado.find("</infMDFe><infMDFeSupl><qrCodMDFe><![CDATA[https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?"
                          "chMDFe=" +
                          kChave + "&tpAmb=2]]></qrCodMDFe></infMDFeSupl><Signature"),
            std::string::npos)
      << assinado;
}

TEST(MDFeComponente, InContingencyTheQrCodeCarriesTheKeysSignature) {
  AmbienteMDFe a;
  auto c = a.Componente();
  const std::string tx2 = rtl::StringReplace(Tx2Manifesto(), "tpEmis_15=1", "tpEmis_15=2", rtl::rfNone);
  // The key changes with the emission type: computed again.
  std::string semChave = tx2.substr(0, tx2.find("id_3=")) + tx2.substr(tx2.find('\n', tx2.find("id_3=")) + 1);
  semChave = rtl::StringReplace(semChave, "cDV_12=0\n", "", rtl::rfNone);
  const std::string assinado = c->AssinarMDFe(c->ConverterTx2ParaXml(semChave));
  EXPECT_EQ(VerificarAssinaturaMDFe(a, assinado, "infMDFe"), "");
  const std::string chave = Entre(assinado, "chMDFe=", "&");
  ASSERT_EQ(chave.size(), 44u) << assinado;
  const std::string sign = Entre(assinado, "&sign=", "]]>");
  ASSERT_FALSE(sign.empty()) << assinado;
  const std::string dados = a.tmp.Write("chave.txt", chave);
  const std::string b64 = a.tmp.Write("sign.b64", sign + "\n");
  const std::string pub = a.tmp.Path() + "pub.pem";
  ASSERT_EQ(RodarComando("openssl x509 -pubkey -noout -in '" + a.certs.companyCertPem + "' > '" + pub + "'").first, 0);
  ASSERT_EQ(RodarComando("openssl base64 -d -A -in '" + b64 + "' -out '" + a.tmp.Path() + "sign.bin'").first, 0);
  auto [rc, saida] = RodarComando("openssl dgst -sha1 -verify '" + pub + "' -signature '" + a.tmp.Path() +
                                  "sign.bin' '" + dados + "'");
  EXPECT_EQ(rc, 0) << saida;
}

TEST(MDFeComponente, SigningKeepsOneStructureOneSignatureAndOneSupplement) {
  AmbienteMDFe a;
  auto c = a.Componente();
  const std::string xml = c->ConverterTx2ParaXml(Tx2Manifesto());
  // Signing twice gives one signature and one supplement.
  const std::string duas = c->AssinarMDFe(c->AssinarMDFe(xml));
  EXPECT_EQ(Ocorrencias(duas, "</Signature>"), 1);
  EXPECT_EQ(Ocorrencias(duas, "<infMDFeSupl>"), 1);
  EXPECT_EQ(VerificarAssinaturaMDFe(a, duas, "infMDFe"), "");
  // A bare infMDFe is wrapped in the send structure with idLote 0.
  const std::string inf = "<infMDFe" + Entre(xml, "<infMDFe", "</infMDFe>") + "</infMDFe>";
  const std::string envolto = c->AssinarMDFe(inf);
  EXPECT_NE(envolto.find("<idLote>0</idLote><MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe"),
            std::string::npos)
      << envolto;
  EXPECT_EQ(VerificarAssinaturaMDFe(a, envolto, "infMDFe"), "");
  // Two manifests are refused.
  const std::string dois = rtl::StringReplace(xml, "</MDFe>", "</MDFe><MDFe>" + inf + "</MDFe>", rtl::rfNone);
  ASSERT_NE(dois, xml);
  EXPECT_EQ(Erro([&] { c->AssinarMDFe(dois); }), "O Lote não pode possuir mais de 1 nota.");
  // Manual 3.00 (before the QR code) removes a supplement and adds none.
  c->VersaoManual = vizMDFeUtils::vm30;
  const std::string v30 = c->AssinarMDFe(duas);
  EXPECT_EQ(Ocorrencias(v30, "infMDFeSupl"), 0) << v30;
  EXPECT_EQ(Ocorrencias(v30, "</Signature>"), 1);
}

TEST(MDFeComponente, ConversionErrorsBecomeTheDatasetExceptionOfTheirMessage) {
  struct Caso {
    const char* mensagem;
    const char* classe;
  };
  const Caso casos[] = {
      {"Erro na inicialização dos datasets. x", "EvizMDFeDataSetCreateException"},
      {"O conteúdo informado não é um caminho nem um tx2 válido.", "EvizMDFeDataSetTX2ConteudoInvalidoException"},
      {"Comando inválido: incluirinfCT (linha 3)", "EvizMDFeDataSetTX2ConteudoInvalidoException"},
      {"erro na carga do arquivo tx2: operação desconhecida", "EvizMDFeDataSetTX2ConteudoInvalidoException"},
      {"Favor preencher um dos modais com dados", "EvizMDFeDataSetModalNaoEncontradoException"},
      {"Favor preencher com dados somente um modal", "EvizMDFeDataSetMultiplosModaisException"},
      {"Campo xNome não encontrado", "EvizMDFeDataSetCampoNaoEncontradoException"},
      {"Não é permitido incluir mais de uma MDFe", "EvizMDFeDataSetIncluirException"},
      {"Edição não permitida. Abra o dataset principal para edição antes de continuar.",
       "EvizMDFeDataSetEditarException"},
      {"Lista de datasets não criada. Utilize o método CreateDataSets.", "EvizMDFeDataSetNaoEncontradoException"},
      {"Parte rodo não foi encontrada", "EvizMDFeDataSetNaoEncontradoException"},
      {"Erro na carga do arquivo TX2: x não é um conjunto de datasets válido.",
       "EvizMDFeDataSetNaoEncontradoException"},
      // "Campo" alone, without "não encontrado", is no field error.
      {"Campo inválido", "EvizMDFeDataSetException"},
  };
  for (const Caso& k : casos)
    EXPECT_EQ(Classe([&] { TvizMDFe::TratarExcecaoDataset(std::runtime_error(k.mensagem)); }), k.classe) << k.mensagem;
  // Through the component: an empty text, and a key the layout lacks.
  AmbienteMDFe a;
  auto c = a.Componente();
  EXPECT_EQ(Erro([&] { c->ConverterTx2ParaXml(""); }),
            "Favor informar o caminho ou o conteúdo do TX2 a ser convertido");
  const std::string tx2 = rtl::StringReplace(Tx2Manifesto(), "qCTe_69=1\n", "qCTe_69=1\nqCT_70=1\n", rtl::rfNone);
  EXPECT_EQ(Classe([&] { c->ConverterTx2ParaXml(tx2); }), "EvizMDFeDataSetCampoNaoEncontradoException");
}

TEST(MDFeComponente, ConfigurationDefaultsChecksAndProtectedSecrets) {
  AmbienteMDFe a;
  // A file with empty sections differs from a component that never loaded one.
  TvizMDFe nunca;
  EXPECT_EQ(nunca.VersaoManual, vizMDFeUtils::vm30a);
  EXPECT_FALSE(nunca.ValidarEsquemaAntesEnvio);
  TvizMDFe vazio;
  vazio.AtualizarArquivoServidores = false;
  vazio.LoadConfig(a.tmp.Write("vazio.ini", "[MDFE]\r\n[MAIL]\r\n[DAMDFE]\r\n"));
  EXPECT_EQ(vazio.VersaoManual, vizMDFeUtils::vm30b);
  EXPECT_EQ(vazio.UF, "PR");
  EXPECT_EQ(vazio.Ambiente, vizCodes::akHomologacao);
  EXPECT_TRUE(vazio.ValidarEsquemaAntesEnvio);
  EXPECT_TRUE(vazio.AtualizarArquivoServidores);
  EXPECT_EQ(vazio.Proxy, "Proxy");
  EXPECT_EQ(vazio.DAMDFESettings().LineDelimiter, "");
  EXPECT_EQ(vazio.EmailSettings().UseTLS, vizCodes::utUseRequireTLS);
  // Texts of the file that are no version fail the load; others fall back.
  TvizMDFe t;
  EXPECT_EQ(Classe([&] { t.LoadConfig(a.tmp.Write("v.ini", "[MDFE]\r\nVersaoManual=2.00\r\n")); }),
            "EvizMDFeLoadConfigException");
  t.LoadConfig(a.tmp.Write("m.ini", "[MDFE]\r\nModoOperacao=contingencia\r\nTipoCertificado=xyz\r\n"));
  EXPECT_EQ(t.ModoOperacao, vizMDFeUtils::moContingencia);
  EXPECT_EQ(t.TipoCertificado, vizCodes::ckFile);
  EXPECT_EQ(Erro([&] { t.LoadConfig(a.tmp.Path() + "falta.ini"); }),
            "Arquivo ini de configuração não foi encontrado em " + a.tmp.Path() + "falta.ini");

  // CheckConfig names the first setting that is wrong, in its order.
  struct Caso {
    std::function<void(TvizMDFe&)> mudar;
    std::string espera;
  };
  const Caso casos[] = {
      {[](TvizMDFe& c) {
         c.UF.clear();
         c.CNPJ.clear();
       },
       "O campo UF está vazio."},
      {[](TvizMDFe& c) {
         c.CNPJ.clear();
         c.ArquivoServidoresHom.clear();
       },
       "O campo CNPJ está vazio."},
      {[](TvizMDFe& c) { c.CNPJ = "123456789012"; }, "O CNPJ/CPF não possui 14 ou 11 digitos. 123456789012"},
      {[](TvizMDFe& c) { c.ArquivoServidoresHom.clear(); }, "O ArquivoServidoresHom não pode ser vazio."},
      // An environment the store does not know loads, and fails here.
      {[&](TvizMDFe& c) {
         c.LoadConfig(a.tmp.Write("amb.ini", "[MDFE]\r\nAmbiente=3\r\nUF=SP\r\nCNPJ=12345678000195\r\n"));
       },
       "O Ambiente não pode ser vazio."},
      {[&](TvizMDFe& c) { c.ArquivoServidoresHom = a.tmp.Path() + "nao.ini"; },
       "Caminho dos servidores de Homologação inválido. " + a.tmp.Path() + "nao.ini"},
      // In homologation a missing production list is no error; in production it is.
      {[&](TvizMDFe& c) { c.ArquivoServidoresProd = a.tmp.Path() + "nao.ini"; }, "(sem erro)"},
      {[&](TvizMDFe& c) {
         c.ArquivoServidoresProd = a.tmp.Path() + "nao.ini";
         c.Ambiente = vizCodes::akProducao;
       },
       "Caminho dos servidores de Produção inválido. " + a.tmp.Path() + "nao.ini"},
      {[](TvizMDFe& c) { c.MaxSizeLoteEnvio = 0; }, "O tamanho máximo para o lote está com valor menor que um."},
      {[](TvizMDFe& c) { c.CNPJ = "12345678909"; }, "(sem erro)"},
  };
  for (const Caso& k : casos) {
    auto c = a.Componente();
    k.mudar(*c);
    EXPECT_EQ(Erro([&] { c->CheckConfig(); }), k.espera);
  }

  // Saved and loaded again: every value back, the secrets never in the clear.
  auto c = a.Componente();
  c->PinCode = "pin-1234";
  c->SenhaProxy = "proxy-senha";
  c->EmailSettings().Senha = "smtp-senha";
  c->VersaoManual = vizMDFeUtils::vm30b;
  c->DAMDFESettings().SetModeloImpressao(2);
  c->ArquivoListaRevogacaoServidor = "certs/sefaz.crl";
  const std::string arquivo = a.tmp.Path() + "salvo.ini";
  c->SaveConfig(arquivo);
  const std::string texto = a.tmp.Read("salvo.ini");
  for (const char* segredo : {"pin-1234", "proxy-senha", "smtp-senha", "1234"})
    EXPECT_EQ(texto.find(std::string("=") + segredo + "\r"), std::string::npos) << segredo;
  TvizMDFe lido;
  lido.LoadConfig(arquivo);
  EXPECT_EQ(lido.PinCode, "pin-1234");
  EXPECT_EQ(lido.SenhaProxy, "proxy-senha");
  EXPECT_EQ(lido.SenhaCertificado, "1234");
  EXPECT_EQ(lido.EmailSettings().Senha, "smtp-senha");
  EXPECT_EQ(lido.VersaoManual, vizMDFeUtils::vm30b);
  EXPECT_EQ(lido.DAMDFESettings().ModeloImpressao(), 2);
  EXPECT_EQ(lido.ArquivoListaRevogacaoServidor, "certs/sefaz.crl");
  EXPECT_EQ(lido.CNPJ, c->CNPJ);
  EXPECT_EQ(lido.ArquivoServidoresHom, c->ArquivoServidoresHom);
  EXPECT_EQ(lido.ObterCodigoUF("sp"), 35);
  EXPECT_EQ(Erro([&] { lido.ObterCodigoUF("AN"); }), "UF AN não encontrada.");
}

TEST(MDFeComponente, TheManifestsJsonConvertsLikeItsTx2) {
  AmbienteMDFe a;
  auto c = a.Componente();
  // The TX2 as JSON: each command a text, each run of key lines one object.
  auto texto = [](const std::string& v) {
    std::string r = "\"";
    for (char ch : v) r += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
    return r + "\"";
  };
  std::string json = "{\"lote\": [", objeto;
  auto fechar = [&] {
    if (objeto.empty()) return;
    json += (json.back() == '[' ? "{" : ",{") + objeto + "}";
    objeto.clear();
  };
  for (const std::string& linha : rtl::SplitString(Tx2Manifesto(), "\n")) {
    if (linha.empty()) continue;
    const auto igual = linha.find('=');
    if (igual == std::string::npos) {
      fechar();
      json += (json.back() == '[' ? "" : ",") + texto(linha);
    } else {
      objeto += (objeto.empty() ? "" : ",") + texto(linha.substr(0, igual)) + ":" + texto(linha.substr(igual + 1));
    }
  }
  fechar();
  json += "]}";
  const std::string esperado = c->ConverterTx2ParaXml(Tx2Manifesto());
  EXPECT_EQ(c->ConverterJsonParaXml(json), esperado);
  EXPECT_EQ(c->ConverterJsonParaXml(a.tmp.Write("mdfe.json", json)), esperado);
  EXPECT_EQ(c->ConverterTx2ParaXml(c->ConverterJsonParaTx2(json)), esperado);
  // Failures are told in the JSON's words.
  EXPECT_EQ(Erro([&] { c->ConverterJsonParaXml("[\"INCLUIRNFE\"]"); }),
            "Erro ao gerar XML por Json: JSON inválido: passo 0, verbo desconhecido \"INCLUIRNFE\".");
  EXPECT_EQ(Erro([&] { c->ConverterJsonParaXml("[]"); }),
            "Erro ao gerar XML por Json: Favor informar o caminho ou o conteúdo do JSON a ser convertido");
}

TEST(MDFeComponente, CertificateXmlUtilitiesAndTheLocalUpdater) {
  AmbienteMDFe a;
  auto c = a.Componente();
  EXPECT_EQ(Erro([&] { c->ListarCertificados(nullptr); }), "A lista do certificado não foi instanciada. ");
  EXPECT_EQ(Erro([&] { c->RemoverCertificado(""); }), "Favor informar o nome do certificado");
  EXPECT_GT(c->GetVencimentoCertificado(), rtl::Now());
  EXPECT_NE(c->ReformatXml("<a><b>1</b></a>").find("\n"), std::string::npos);
  // A docZip and what is not one.
  const std::string zip = RodarComando("printf '<a/>' | gzip | base64 -w0").second;
  EXPECT_EQ(c->DescompactarXMLZip(" " + zip + "\n"), "<a/>");
  const std::string vazio = RodarComando("printf '' | gzip | base64 -w0").second;
  EXPECT_EQ(Erro([&] { c->DescompactarXMLZip(vazio); }),
            "Ocorreu um erro ao descompactar o XML: Verifique se o conteúdo informado é um xml compactado válido");
  EXPECT_EQ(Erro([&] { c->DescompactarXMLZip("!!"); }).rfind("Ocorreu um erro ao descompactar o XML: ", 0), 0u);

  // The local updater: asked on this machine only, with the folders and the options.
  c->SetDiretorioTemplates(a.tmp.Path());
  peers::HttpPeer atualizador;
  atualizador.Reply("GET", "/atualizar", peers::PeerReply{200, "ok", "text/plain", {}, 0});
  c->UrlAtualizador = atualizador.Url("/atualizar");
  struct Caso {
    std::string versao, espera;
  };
  const Caso casos[] = {{" ", "Favor preencher o parâmetro aVersao"},
                        {"10.1.66", "Parâmetro aVersao com valor inválido."},
                        {"10.1.66.x", "Parâmetro aVersao com valor inválido."}};
  for (const Caso& k : casos) EXPECT_EQ(Erro([&] { c->AtualizarVersao(k.versao, {}); }), k.espera) << k.versao;
  EXPECT_TRUE(atualizador.Requests().empty());
  EXPECT_TRUE(c->AtualizarVersao("10.1.66.1", {}));
  auto r = atualizador.LastRequest();
  EXPECT_EQ(r.Params.at("versao"), "10.1.66.1");
  EXPECT_EQ(r.Params.at("tipo"), "MDFE");
  EXPECT_EQ(r.Params.at("pastaInis"), a.tmp.Path());
  for (const char* p : {"reiniciarAplicacao", "naoAtualizarRTMs", "naoMostrarProgresso"})
    EXPECT_EQ(r.Params.at(p), "0");
  EXPECT_TRUE(c->AtualizarVersao("10.1.66.1", {auMDFeReiniciarAplicacao, auMDFeNaoMostrarProgresso}));
  r = atualizador.LastRequest();
  EXPECT_EQ(r.Params.at("reiniciarAplicacao"), "1");
  EXPECT_EQ(r.Params.at("naoAtualizarRTMs"), "0");
  EXPECT_EQ(r.Params.at("naoMostrarProgresso"), "1");
  // An empty answer is no update; an address off this machine is never asked.
  atualizador.Reply("GET", "/atualizar", peers::PeerReply{200, "", "text/plain", {}, 0});
  EXPECT_FALSE(c->AtualizarVersao("10.1.66.1", {}));
  c->UrlAtualizador = "http://exemplo.com.br/atualizar";
  EXPECT_EQ(Erro([&] { c->AtualizarVersao("10.1.66.1", {}); }),
            "O atualizador local deve estar neste computador (127.0.0.1): http://exemplo.com.br/atualizar");
  // Without the schema folder.
  c->UrlAtualizador = atualizador.Url("/atualizar");
  c->SetDiretorioEsquemas(a.tmp.Path() + "nao/");
  EXPECT_EQ(Erro([&] { c->AtualizarVersao("10.1.66.1", {}); }),
            "Caminho da pasta Esquemas inválido. " + a.tmp.Path() + "nao/");
}

// Manifests as they come from disk: the public samples with their byte-order mark and XML
// declaration, and a whole MDFe document, are signed into one schema-valid send structure (before
// the mend the mark failed the signing and a whole document was wrapped in a second MDFe); two bare
// infMDFe are refused as two manifests without the text of either in the message or the log.
TEST(MDFeComponente, ManifestsFromDiskAreSignedAsTheyStand) {
  AmbienteMDFe a;
  auto c = a.Componente();
  const std::string amostras = std::string(KORDA_SAMPLES_DIR) + "/mdfe/";
  for (const char* nome : {"mdfe_v3.00_rodoviario.xml", "mdfe_v3.00_pagamento_pix.xml"}) {
    SCOPED_TRACE(nome);
    const std::string lido = rtl::LoadFileBytes(amostras + nome);
    ASSERT_EQ(lido.substr(0, 3), "\xEF\xBB\xBF");
    std::string assinado;
    ASSERT_NO_THROW(assinado = c->AssinarMDFe(lido));
    EXPECT_EQ(Ocorrencias(assinado, "<MDFe "), 1) << assinado.substr(0, 300);
    EXPECT_EQ(Ocorrencias(assinado, "</Signature>"), 1);
    EXPECT_EQ(VerificarAssinaturaMDFe(a, assinado, "infMDFe"), "");
    a.tmp.Write("assinado.xml", assinado);
    const std::string erros = XmllintMDFe(a.tmp.Path() + "assinado.xml", "enviMDFe_v3.00.xsd");
    if (std::string(nome) == "mdfe_v3.00_rodoviario.xml") {
      EXPECT_EQ(erros, "");
    } else {
      // The payment sample's own placeholder data breaks value patterns (nMDF 00000000, a 45-digit
      // chCTe, zero CNPJ and CEP): those are its errors, and none of the structure the signing built.
      std::istringstream linhas(erros);
      for (std::string l; std::getline(linhas, l);) {
        if (l.find("Schemas validity error") == std::string::npos) continue;
        EXPECT_NE(l.find("[facet '"), std::string::npos) << l;
      }
    }
  }
  const std::string xml = c->ConverterTx2ParaXml(Tx2Manifesto());
  const std::string inteiro = c->AssinarMDFe(xml);
  EXPECT_EQ(Ocorrencias(inteiro, "<MDFe "), 1) << inteiro.substr(0, 300);
  a.tmp.Write("inteiro.xml", inteiro);
  EXPECT_EQ(XmllintMDFe(a.tmp.Path() + "inteiro.xml", "enviMDFe_v3.00.xsd"), "");
  const std::string inf = "<infMDFe" + Entre(xml, "<infMDFe", "</infMDFe>") + "</infMDFe>";
  const std::string msg = Erro([&] { c->AssinarMDFe(inf + inf); });
  EXPECT_EQ(msg, "O Lote não pode possuir mais de 1 nota.");
}
