#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace fs = std::filesystem;
using namespace vizNFe;
using namespace vizNFeUtils;
using nfeteste::Chaves;

namespace {

const std::string kIdNFe = "http://www.portalfiscal.inf.br/nfe:infNFe";

// The cStat of the first protocol of an answer.
std::string CStatProt(const std::string& aResposta) {
  const auto p = aResposta.find("<infProt");
  return p == std::string::npos ? std::string() : GetValueTag("cStat", aResposta.substr(p));
}

struct NFeOperacoes : ::testing::Test {
  nfeteste::Ambiente amb;
  peers::SefazPeer& sefaz = amb.IniciarSefaz();
  std::unique_ptr<TvizNFe> c = amb.NovoComponente();

  std::string Converter(int aPrimeiro, int aQtde) {
    return c->ConverterLoteParaXml(nfeteste::Tx2Lote(aPrimeiro, aQtde), vizNFeModel::lkTXTDataSet, pl_009o, false);
  }
  std::string Destinatario(const std::string& arquivo) { return amb.tmp.Read("XmlDestinatario/" + arquivo); }
  // Every request the peer got and every answer it gave validate against their schemas.
  void TrocasValidas() {
    for (const auto& t : sefaz.Trocas()) {
      if (!t.Pedido.empty()) {
        EXPECT_EQ(nfeteste::ValidarComXmllint(t.Pedido, t.EsquemaPedido, amb.Pasta()), "") << t.Servico << t.Pedido;
      }
      if (!t.Resposta.empty()) {
        EXPECT_EQ(nfeteste::ValidarComXmllint(t.Resposta, t.EsquemaResposta, amb.Pasta()), "")
            << t.Servico << t.Resposta;
      }
    }
  }
};

TEST_F(NFeOperacoes, SendAndReceiptWriteVerifiedRecipientFiles) {
  const std::string assinado = c->AssinarNota(Converter(1, 3));
  const auto chaves = Chaves(assinado);
  ASSERT_EQ(chaves.size(), 3u);
  c->ValidarEsquemaAntesEnvio = true;
  const std::string envio = c->EnviarNF("1", assinado, false);
  ASSERT_EQ(GetValueTag("cStat", envio), "103") << envio;
  const std::string recibo = ObterNumeroRecibo(envio);
  EXPECT_TRUE(fs::exists(amb.Pasta() + "XmlDestinatario/" + recibo)) << "pointer file of the receipt";
  const std::string retorno = c->ConsultarRecibo(recibo);
  ASSERT_EQ(GetValueTag("cStat", retorno), "104") << retorno;
  for (const auto& chave : chaves) {
    const std::string proc = Destinatario(chave + "-nfe.xml");
    ASSERT_FALSE(proc.empty()) << chave;
    EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procNFe_v4.00.xsd", amb.Pasta()), "");
    EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, kIdNFe, amb.Pasta()), "");
    EXPECT_NE(proc.find(GetValueTag("nProt", sefaz.ProtNFe(chave))), std::string::npos);
    EXPECT_FALSE(fs::exists(amb.Pasta() + "XmlDestinatario/" + chave)) << "the key's pointer is used up";
  }
  EXPECT_FALSE(fs::exists(amb.Pasta() + "XmlDestinatario/" + recibo));
  // A resend of authorised keys: duplicity, nothing authorised twice; the key query answers the
  // stored protocol and makes no second recipient file.
  const std::string reenvio = c->EnviarNFSincrono("2", c->AssinarNota(Converter(1, 1)), false);
  EXPECT_EQ(CStatProt(reenvio), "204");
  const std::string sit = c->ConsultarNF(chaves[0]);
  EXPECT_EQ(GetValueTag("cStat", sit), "100");
  EXPECT_NE(sit.find(GetValueTag("nProt", sefaz.ProtNFe(chaves[0]))), std::string::npos);
  for (const auto& [chave, n] : sefaz.AutorizacoesPorChave()) EXPECT_EQ(n, 1) << chave;
  // On request, from the logs: the same nfeProc; it passes the recipient-file check, a forged
  // protocol digest does not.
  const std::string proc =
      c->GerarXMLEnvioDestinatario(chaves[1], "1-env-lot.xml", recibo + "-pro-rec.xml", amb.Pasta() + "copia.xml");
  EXPECT_EQ(proc, rtl::Trim(Destinatario(chaves[1] + "-nfe.xml")));
  rtl::TStringList erros;
  EXPECT_TRUE(c->ValidarArquivoXmlDestinatario(proc, &erros)) << erros.Text();
  std::string forjado = proc;
  const auto dv = forjado.find("<digVal>") + 8;
  forjado[dv] = forjado[dv] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(c->ValidarArquivoXmlDestinatario(forjado, &erros));
  EXPECT_NE(erros.Text().find("O DigestValue da nota assinada, difere do digVal do protocolo processado"),
            std::string::npos);
  // A note changed after signing keeps its digests and still fails: the signature is verified.
  std::string alterado = proc;
  const auto nome = alterado.find("<xNome>") + 7;
  alterado[nome] = alterado[nome] == 'X' ? 'Y' : 'X';
  EXPECT_FALSE(c->ValidarArquivoXmlDestinatario(alterado, &erros));
  EXPECT_NE(erros.Text().find("A assinatura da nota não confere"), std::string::npos) << erros.Text();
  TrocasValidas();
}

// The certificate is read and opened once per batch: every note of a batch is signed with the
// certificate checked for it, and one replaced on disk between two batches (same name, same time)
// signs the next batch.
TEST_F(NFeOperacoes, CertificateReplacedBetweenBatchesSignsTheNext) {
  const auto certificados = [](const std::string& aXml) {
    std::vector<std::string> out;
    for (auto a = aXml.find("<X509Certificate>"); a != std::string::npos; a = aXml.find("<X509Certificate>", a + 1))
      out.push_back(aXml.substr(a + 17, aXml.find("</X509Certificate>", a) - a - 17));
    return out;
  };
  const std::string empresa =
      crypto::Certificate::FromPkcs12(nfeteste::Certificados().company.pkcs12, "1234").Base64();
  const std::string outro = crypto::Certificate::FromPkcs12(nfeteste::Certificados().revoked.pkcs12, "1234").Base64();
  const std::string pfx = amb.Pasta() + "troca.pfx";
  fs::copy_file(amb.certs.companyPfx, pfx);
  c->CaminhoCertificado = pfx;
  c->ArquivoListaRevogacao.clear();
  EXPECT_EQ(certificados(c->AssinarNota(Converter(1, 2))), std::vector<std::string>(2, empresa));
  const auto quando = fs::last_write_time(pfx);
  fs::copy_file(amb.certs.revokedPfx, pfx, fs::copy_options::overwrite_existing);
  fs::last_write_time(pfx, quando);
  const std::string segundo = c->AssinarNota(Converter(3, 1));
  EXPECT_EQ(certificados(segundo), std::vector<std::string>{outro});
  EXPECT_EQ(nfeteste::VerificarComXmlsec(segundo, kIdNFe, amb.Pasta()), "");
}

TEST_F(NFeOperacoes, SynchronousAndZippedSends) {
  const std::string um = c->AssinarNota(Converter(10, 1));
  const std::string resp = c->EnviarNFSincrono("5", um, true);
  EXPECT_EQ(CStatProt(resp), "100") << resp;
  EXPECT_FALSE(Destinatario(Chaves(um)[0] + "-nfe.xml").empty());
  const std::string dois = c->AssinarNota(Converter(11, 2));
  const std::string envio = c->EnviarNF("6", dois, true);
  ASSERT_EQ(GetValueTag("cStat", envio), "103") << envio;
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarRecibo(ObterNumeroRecibo(envio))), "104");
  // Refusals before anything is posted.
  const int pedidos = sefaz.Pedidos();
  EXPECT_THROW(c->EnviarNFSincrono("7", dois, false), EvizNFeCheckParams);
  c->SetVersaoManual(vm50);
  EXPECT_THROW(c->EnviarNFSincrono("7", "", false), EvizNFeException);
  EXPECT_EQ(sefaz.Pedidos(), pedidos);
  TrocasValidas();
}

TEST_F(NFeOperacoes, StatusProtocolRegistryAndGtin) {
  EXPECT_EQ(GetValueTag("cStat", c->StatusDoServico()), "107");
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(std::string(44, '1'))), "217");
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarCadastro("12345678000195", "CNPJ", "")), "111");
  EXPECT_THROW(c->ConsultarCadastro("12345678000195", "cnpj", ""), EvizCheckParams);
  EXPECT_EQ(c->NFeData().UF, "SP");
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarGTIN("7891000315507")), "9490");
  EXPECT_THROW(c->ConsultarRecibo("35100000000001"), EvizNFeCheckParams) << "14 digits";
  // A schemas folder without "Mapping.txt" stops the status query before it is posted.
  fs::remove(amb.Pasta() + "Esquemas/vm60/Mapping.txt");
  EXPECT_THROW(c->StatusDoServico(), EvizSchemaValidationException);
  TrocasValidas();
}

// Fault mended: the authority's peer answered a GTIN with a wrong check digit with success, in the
// GTIN query and in the authorisation. It refuses it as the authority does: the query with its
// rejection naming the GTIN, the authorisation with 611 for the item's cEAN and 612 for cEANTrib.
TEST_F(NFeOperacoes, GtinWithAWrongCheckDigitIsRefused) {
  const auto consulta = [&](const std::string& aGtin) { return c->ConsultarGTIN(aGtin); };
  EXPECT_EQ(GetValueTag("cStat", consulta("7891000315507")), "9490");
  EXPECT_EQ(GetValueTag("tpGTIN", consulta("7891000315507")), "13");
  EXPECT_EQ(GetValueTag("tpGTIN", consulta("17891000315504")), "14");
  for (const std::string gtin : {"7891000315508", "78912346", "17891000315505"}) {
    const std::string r = consulta(gtin);
    EXPECT_EQ(GetValueTag("cStat", r), "9491") << gtin << r;
    EXPECT_EQ(GetValueTag("xMotivo", r), "Rejeição: GTIN inválido") << r;
    EXPECT_EQ(GetValueTag("GTIN", r), gtin);
    EXPECT_EQ(r.find("<xProd>"), std::string::npos) << r;
  }
  // One note per case: its first item's GTINs.
  struct Caso {
    std::string cEAN, cEANTrib, cStat, xMotivo;
  } casos[] = {
      {"7891000315507", "7891000315507", "100", "Autorizado o uso da NF-e"},
      {"7891000315508", "7891000315507", "611", "Rejeição: cEAN inválido"},
      {"7891000315507", "7891000315508", "612", "Rejeição: cEANTrib inválido"},
      {"SEM GTIN", "78912346", "612", "Rejeição: cEANTrib inválido"},
  };
  std::string tx2;
  int numero = 30;
  for (const auto& k : casos) {
    std::string nota = nfeteste::Tx2Nota(++numero);
    nota.replace(nota.find("cEAN_I03=SEM GTIN"), 17, "cEAN_I03=" + k.cEAN);
    nota.replace(nota.find("cEANTrib_I12=SEM GTIN"), 21, "cEANTrib_I12=" + k.cEANTrib);
    tx2 += nota;
  }
  const std::string lote = c->AssinarNota(c->ConverterLoteParaXml(tx2, vizNFeModel::lkTXTDataSet, pl_009o, false));
  const std::string retorno = c->ConsultarRecibo(ObterNumeroRecibo(c->EnviarNF("1", lote, false)));
  const auto chaves = Chaves(lote);
  ASSERT_EQ(chaves.size(), std::size(casos));
  for (std::size_t i = 0; i < chaves.size(); ++i) {
    const auto p = retorno.find("<chNFe>" + chaves[i] + "</chNFe>");
    ASSERT_NE(p, std::string::npos) << retorno;
    const std::string prot = retorno.substr(p, retorno.find("</infProt>", p) - p);
    EXPECT_EQ(GetValueTag("cStat", prot), casos[i].cStat) << casos[i].cEAN << " " << casos[i].cEANTrib;
    EXPECT_EQ(GetValueTag("xMotivo", prot), casos[i].xMotivo);
  }
  TrocasValidas();
}

TEST_F(NFeOperacoes, VoidingRangesAndIds) {
  const std::string cnpj = "12345678000195";
  EXPECT_EQ(c->CalculaChaveInutilizacao("24", cnpj, "55", "1", "10", "20"), "3524" + cnpj + "55001000000010000000020");
  EXPECT_EQ(c->CalculaChaveInutilizacao("24", "12345678909", "55", "1", "10", "20"),
            "3524000123456789095500100000001000000002"
            "0");
  EXPECT_THROW(c->CalculaChaveInutilizacao("05", cnpj, "55", "1", "1", "2"), EvizNFeCheckParams);
  EXPECT_THROW(c->CalculaChaveInutilizacao("99", cnpj, "55", "1", "1", "2"), EvizNFeCheckParams);
  EXPECT_THROW(c->CalculaChaveInutilizacao("24", cnpj, "55", "1000", "1", "2"), EvizNFeCheckParams);
  const std::string just = "Numeracao pulada & <erro> de sistema";
  try {
    c->InutilizarNF("", "24", cnpj, "55", "1", "1", "10002", just);
    FAIL();
  } catch (const EvizNFeRuleException& e) {
    EXPECT_NE(std::string(e.what()).find("[I04]: 201"), std::string::npos);
  }
  EXPECT_THROW(c->InutilizarNF("", "24", cnpj, "55", "1", "1", "2", "justificativa!"), EvizNFeCheckParams);
  const std::string resp = c->InutilizarNF("", "24", cnpj, "55", "1", "1", "10001", just);
  ASSERT_EQ(GetValueTag("cStat", resp), "102") << resp;
  const std::string id = c->CalculaChaveInutilizacao("24", cnpj, "55", "1", "1", "10001");
  const std::string proc = Destinatario(id + "-inut.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procInutNFe_v4.00.xsd", amb.Pasta()), "");
  EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, "http://www.portalfiscal.inf.br/nfe:infInut", amb.Pasta()), "");
  EXPECT_EQ(sefaz.Inutilizacoes(), std::vector<std::string>{"1:1-10001"});
  const std::string logId = "24" + cnpj + "55" + "1" + "1" + "10001";
  const std::string deNovo = c->GerarXMLInutilizacaoDestinatario(id, logId + "-ped-inu.xml", logId + "-inu.xml", "");
  EXPECT_EQ(nfeteste::ValidarComXmllint(deNovo, "procInutNFe_v4.00.xsd", amb.Pasta()), "");
  // A voiding whose recipient file cannot be written returns its answer and says so.
  const std::string id2 = c->CalculaChaveInutilizacao("24", cnpj, "55", "1", "20000", "20001");
  fs::create_directories(amb.Pasta() + "XmlDestinatario/" + id2 + "-inut.xml");
  EXPECT_EQ(GetValueTag("cStat", c->InutilizarNF("", "24", cnpj, "55", "1", "20000", "20001", just)), "102");
  EXPECT_NE(c->ErroArquivoInutilizacao().find(id2 + "-inut.xml"), std::string::npos);
  TrocasValidas();
}

TEST_F(NFeOperacoes, CpfIssuerVoidingIsValidatedToo) {
  // The voiding layout takes a CNPJ only: a CPF issuer's request is refused by the schema here,
  // never posted.
  const int pedidos = sefaz.Pedidos();
  EXPECT_THROW(c->InutilizarNF("", "24", "12345678909", "55", "2", "1", "2", "Numeracao pulada por erro"),
               EvizSchemaValidationException);
  EXPECT_EQ(sefaz.Pedidos(), pedidos);
}

TEST_F(NFeOperacoes, SigningChecks) {
  const std::string lote = Converter(100, 51);
  try {
    c->AssinarNota(lote);
    FAIL();
  } catch (const EvizNFeMaxSizeException& e) {
    EXPECT_STREQ(e.what(), "O Lote não pode possuir mais de 50 notas.");
  }
  const std::string cinquenta = lote.substr(0, lote.rfind("<infNFe"));
  EXPECT_EQ(Chaves(c->AssinarNota(cinquenta)).size(), 50u);
  EXPECT_THROW(c->AssinarNota("<x/>"), EvizNFeException);
  std::string letra = Converter(1, 1);
  letra[letra.find("Id=\"NFe") + 20] = 'A';
  EXPECT_THROW(c->AssinarNota(letra), EvizSignatureException);
  // Emission types.
  struct Caso {
    std::string troca;
    TModoOperacao modo;
    bool aceita;
  };
  const Caso casos[] = {
      {"<tpEmis>9</tpEmis>", moNormal, false},
      {"<tpEmis>1</tpEmis><xJust>x</xJust>", moNormal, false},
      {"<tpEmis>6</tpEmis>", moSVCRS, false},
      {"<tpEmis>1</tpEmis>", moNormal, true},
  };
  for (const auto& caso : casos) {
    std::string nota = Converter(1, 1);
    nota.replace(nota.find("<tpEmis>1</tpEmis>"), 18, caso.troca);
    c->ModoOperacao = caso.modo;
    if (caso.aceita) EXPECT_NO_THROW(c->AssinarNota(nota)) << caso.troca;
    else EXPECT_THROW(c->AssinarNota(nota), EvizNFeException) << caso.troca;
  }
  c->ModoOperacao = moNormal;
  // Batch size limit: 500,000 characters pass, 500,001 do not.
  EXPECT_NO_THROW(c->ValidarTamanhoArquivoEnvio(std::string(500000, 'x')));
  EXPECT_THROW(c->ValidarTamanhoArquivoEnvio(std::string(500001, 'x')), EvizNFeMaxSizeException);
}

TEST_F(NFeOperacoes, CsrtHashGoesIntoRespTec) {
  std::string nota = Converter(1, 1);
  nota.replace(nota.find("</infNFe>"), 9,
               "<infRespTec><CNPJ>12345678000195</CNPJ><xContato>Suporte</xContato><email>a@b.com.br</email>"
               "<fone>1133334444</fone></infRespTec></infNFe>");
  c->IdCSRT = "01";
  c->CSRT = std::string(35, 'C');
  EXPECT_THROW(c->AssinarNota(nota), EvizNFeCheckParams);
  c->CSRT = std::string(36, 'C');
  const std::string assinado = c->AssinarNota(nota);
  const std::string chave = Chaves(assinado)[0];
  EXPECT_NE(
      assinado.find("<idCSRT>01</idCSRT><hashCSRT>" + c->GerarHashCSRT(c->CSRT, chave) + "</hashCSRT></infRespTec>"),
      std::string::npos);
  EXPECT_EQ(nfeteste::VerificarComXmlsec(assinado, kIdNFe, amb.Pasta()), "");
}

// A text value with a line break: the signed note verifies (the break is settled before signing).
TEST_F(NFeOperacoes, LineBreakSettledBeforeSigning) {
  std::string nota = Converter(1, 1);
  const auto p = nota.find("<natOp>") + 7;
  nota.insert(p + 5, "\r\n");
  const std::string assinado = c->AssinarNota(nota);
  EXPECT_EQ(nfeteste::VerificarComXmlsec(assinado, kIdNFe, amb.Pasta()), "");
  EXPECT_EQ(GetValueTag("cStat", c->EnviarNFSincrono("1", assinado, false)), "104");
  EXPECT_EQ(sefaz.AutorizacoesPorChave().size(), 1u);
}

TEST_F(NFeOperacoes, ServerCertificateAlwaysVerified) {
  c->ArquivoCAConfiavel.clear();
  c->IgnoreInvalidCertificates = true;
  EXPECT_THROW(c->StatusDoServico(), EvizNFeException);
  EXPECT_EQ(sefaz.Pedidos(), 0);
  c->ArquivoCAConfiavel = amb.certs.caPem;
  EXPECT_EQ(GetValueTag("cStat", c->StatusDoServico()), "107");
}

// A revoked company certificate signed and sent: with the revocation list configured it does
// neither (the tax authority hears nothing), a valid one still does, and without the list nothing
// changes. A configured list file that is empty is no "no list" (before, the revoked certificate
// then signed and its note was authorised): it is refused naming the file.
TEST_F(NFeOperacoes, RevokedCompanyCertificateNeitherSignsNorSends) {
  const std::string assinado = c->AssinarNota(Converter(1, 1));
  const std::string vazia = amb.Pasta() + "lista-vazia.crl";
  { std::ofstream criar(vazia); }
  c->ArquivoCACertificado = amb.certs.caPem;
  c->CaminhoCertificado = amb.certs.revokedPfx;
  for (const auto& [lista, erro] :
       std::vector<std::pair<std::string, std::string>>{{amb.certs.crlPem, "O certificado digital foi revogado."},
                                                        {vazia, "Arquivo da lista de revogação vazio: " + vazia}}) {
    c->ArquivoListaRevogacao = lista;
    for (const auto& operacao : std::vector<std::function<void()>>{[&] { c->AssinarNota(Converter(1, 1)); },
                                                                   [&] { c->EnviarNFSincrono("1", assinado, false); },
                                                                   [&] { c->StatusDoServico(); }}) {
      try {
        operacao();
        ADD_FAILURE() << "o certificado revogado foi aceito com " << lista;
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(erro), std::string::npos) << e.what();
      }
    }
  }
  EXPECT_EQ(sefaz.Pedidos(), 0);
  EXPECT_TRUE(sefaz.AutorizacoesPorChave().empty());
  c->ArquivoListaRevogacao = amb.certs.crlPem;
  c->CaminhoCertificado = amb.certs.companyPfx;
  EXPECT_EQ(GetValueTag("cStat", c->EnviarNFSincrono("1", c->AssinarNota(Converter(1, 1)), false)), "104");
  EXPECT_EQ(sefaz.AutorizacoesPorChave().size(), 1u);
  c->ArquivoListaRevogacao.clear();
  c->CaminhoCertificado = amb.certs.revokedPfx;
  EXPECT_NE(c->AssinarNota(Converter(2, 1)).find("<SignatureValue>"), std::string::npos);
}

// A cancellation whose answer is lost, settled by the key query (as the managers' Resolve does)
// instead of a resend: the query's registered cancellation becomes the recipient file (before,
// none was written). A file already there is kept, and a note that is only authorised gets none.
TEST_F(NFeOperacoes, AKeyQueryOfACancelledNoteKeepsTheRegisteredCancellation) {
  const std::string assinado = c->AssinarNota(Converter(1, 2));
  ASSERT_EQ(GetValueTag("cStat", c->ConsultarRecibo(ObterNumeroRecibo(c->EnviarNF("1", assinado, false)))), "104");
  const auto chaves = Chaves(assinado);
  sefaz.FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  EXPECT_THROW(c->CancelarNFeEvento("", chaves[0], GetValueTag("nProt", sefaz.ProtNFe(chaves[0])),
                                    "Pedido cancelado pelo cliente", "", 1, ""),
               EvizNFeException);
  ASSERT_TRUE(sefaz.Cancelada(chaves[0]));
  EXPECT_EQ(Destinatario(chaves[0] + "-caneve.xml"), "");
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(chaves[0])), "101");
  const std::string proc = Destinatario(chaves[0] + "-caneve.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procEventoCancNFe_v1.00.xsd", amb.Pasta()), "");
  EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, "http://www.portalfiscal.inf.br/nfe:infEvento", amb.Pasta()), "");
  // Built from the situation query's answer: the authority's signature on its event answer holds.
  EXPECT_EQ(nfeteste::VerificarRetEventoComXmlsec(proc, amb.Pasta()), "") << proc;
  amb.tmp.Write("XmlDestinatario/" + chaves[0] + "-caneve.xml", "<kept/>");
  c->ConsultarNF(chaves[0]);
  EXPECT_EQ(Destinatario(chaves[0] + "-caneve.xml"), "<kept/>");
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(chaves[1])), "100");
  EXPECT_FALSE(fs::exists(amb.Pasta() + "XmlDestinatario/" + chaves[1] + "-caneve.xml"));
}

TEST_F(NFeOperacoes, CancellationByEvent) {
  const std::string assinado = c->AssinarNota(Converter(1, 3));
  ASSERT_EQ(GetValueTag("cStat", c->ConsultarRecibo(ObterNumeroRecibo(c->EnviarNF("1", assinado, false)))), "104");
  const auto chaves = Chaves(assinado);
  std::string arquivoEvento;
  c->OnXmlCanDestinatario = [&](const std::string& f) { arquivoEvento = f; };
  const std::string just = "Erro de digitacao: valor & <quantidade> errados";
  const std::string nProt = GetValueTag("nProt", sefaz.ProtNFe(chaves[0]));
  const std::string resp = c->CancelarNFeEvento("", chaves[0], nProt, just, "", 1, "");
  EXPECT_EQ(ValorDoRetEvento("cStat", resp), "135") << resp;
  EXPECT_TRUE(sefaz.Cancelada(chaves[0]));
  const std::string proc = Destinatario(chaves[0] + "-caneve.xml");
  EXPECT_EQ(arquivoEvento, amb.Pasta() + "XmlDestinatario/" + chaves[0] + "-caneve.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procEventoCancNFe_v1.00.xsd", amb.Pasta()), "");
  EXPECT_EQ(nfeteste::VerificarComXmlsec(proc, "http://www.portalfiscal.inf.br/nfe:infEvento", amb.Pasta()), "");
  EXPECT_NE(proc.find("&amp; &lt;quantidade&gt;"), std::string::npos);
  EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(chaves[0])), "101");
  // 155 writes its copy like 135.
  peers::SefazFalhaPedido fora;
  fora.CStatEvento = 155;
  sefaz.FalharProximos({fora});
  c->CancelarNFeEvento("", chaves[1], GetValueTag("nProt", sefaz.ProtNFe(chaves[1])), just, "", 1, "");
  EXPECT_FALSE(Destinatario(chaves[1] + "-caneve.xml").empty());
  // An accepted cancellation whose copy cannot be written still returns its answer; the copy's
  // failure is reported apart.
  fs::create_directories(amb.Pasta() + "XmlDestinatario/" + chaves[2] + "-caneve.xml");
  const std::string r3 =
      c->CancelarNFeEvento("", chaves[2], GetValueTag("nProt", sefaz.ProtNFe(chaves[2])), just, "", 1, "");
  EXPECT_EQ(ValorDoRetEvento("cStat", r3), "135");
  EXPECT_NE(c->ObterEventos().ErroArquivoDestinatario().find(chaves[2] + "-caneve.xml"), std::string::npos);
  // One "Not Found (404)" is retried; a 503 is not.
  sefaz.FalharProximos({{peers::SefazFalha::NaoEncontrado}});
  EXPECT_EQ(ValorDoRetEvento("cStat", c->CancelarNFeEvento("", chaves[0], nProt, just, "", 2, "")), "573");
  sefaz.FalharProximos({{peers::SefazFalha::Erro5xx}});
  EXPECT_THROW(c->CancelarNFeEvento("", chaves[0], nProt, just, "", 3, ""), EvizNFeException);
  TrocasValidas();
}

TEST(NFeEventos, CancellationChecks) {
  nfeteste::Ambiente amb;
  auto c = amb.NovoComponente();
  TvizNFeEventos e(nullptr, nullptr, nullptr, amb.Pasta() + "LogErro/");
  std::string chave9 =
      "35220512345678000195550010000000019"
      "12345678";
  chave9[34] = '9';
  chave9 += "0";
  ASSERT_EQ(chave9.size(), 44u);
  std::string chave1 = chave9;
  chave1[34] = '1';
  struct Caso {
    std::string chave, data, fuso;
    const char* erro;  // nullptr: passes
  };
  const Caso casos[] = {
      {chave9, "", "-03:00", nullptr},
      {chave9, "2022-05-01T10:00:00", "-03:00", nullptr},
      {chave9, "2022-05-02T10:00:00", "-03:00",
       "A chave de acesso da NF-e informada no evento está com código de tpEmis inválido"},
      {chave1, "2024-03-01T10:00:00", "-03:00", nullptr},
      {chave1, "01/03/2024 10:00", "-03:00", "Erro na conversão de datas: ano inválido"},
      {chave1, "", "-0300", "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
      {chave1, "", "03:00", "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
      {chave1, "", "-3:00", "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
      {"", "", "-03:00", "Chave da NF-e está vazia"},
      {chave1.substr(1), "", "-03:00", "Chave da NF-e deve conter exatamente 44 dígitos"},
  };
  for (const auto& caso : casos) {
    try {
      e.ChecarCancelamento(caso.chave, caso.data, caso.fuso);
      EXPECT_EQ(caso.erro, nullptr) << caso.data << caso.fuso;
    } catch (const std::exception& ex) {
      ASSERT_NE(caso.erro, nullptr) << ex.what();
      EXPECT_STREQ(ex.what(), caso.erro);
    }
  }
  EXPECT_EQ(TvizNFeEventos::FormatarDataHoraEvento("2024-03-01T10:00:00"), "2024-03-01T10:00:00");
}

}  // namespace

namespace {

// Each fault the peer can inject, on a send: what the client sees and whether the work was done.
TEST(NFeFalhas, EachFaultOnASend) {
  nfeteste::Ambiente amb;
  peers::SefazPeerOptions o;
  o.AtrasoMs = 7000;  // beyond the client's read time-out (libcurl averages the transfer speed over seconds)
  peers::SefazPeer& sefaz = amb.IniciarSefaz(o);
  auto c = amb.NovoComponente();
  c->TimeOut = 700;
  struct Caso {
    peers::SefazFalha falha;
    bool lanca;       // the send raises
    std::string sit;  // the key query afterwards
  };
  const Caso casos[] = {
      {peers::SefazFalha::Atraso, true, "100"},  {peers::SefazFalha::QuedaAposGravar, true, "100"},
      // A malformed answer was handed on as the service's reply: it is a communication failure
      // now (the work was done all the same, as the key query shows).
      {peers::SefazFalha::Erro5xx, true, "217"}, {peers::SefazFalha::XmlMalformado, true, "100"},
      {peers::SefazFalha::CStat, false, "217"},
  };
  int numero = 500;
  for (const auto& caso : casos) {
    const std::string assinado = c->AssinarNota(
        c->ConverterLoteParaXml(nfeteste::Tx2Lote(++numero, 1), vizNFeModel::lkTXTDataSet, pl_009o, false));
    sefaz.FalharProximos({{caso.falha, 108}});
    bool lancou = false;
    std::string resposta;
    try {
      resposta = c->EnviarNF(std::to_string(numero), assinado, false);
    } catch (const EvizNFeException& e) {
      lancou = true;
      EXPECT_EQ(std::string(e.what()).rfind("Erro ao enviar NF-e: ", 0), 0u) << e.what();
    }
    // A late answer may still arrive within the client's patience (libcurl measures it over
    // seconds): either way the work was done.
    if (caso.falha != peers::SefazFalha::Atraso) {
      EXPECT_EQ(lancou, caso.lanca) << static_cast<int>(caso.falha) << resposta;
      if (!lancou) {
        EXPECT_NE(GetValueTag("cStat", resposta), "103") << resposta;
      }
    }
    const std::string chave = Chaves(assinado)[0];
    EXPECT_EQ(GetValueTag("cStat", c->ConsultarNF(chave)), caso.sit) << static_cast<int>(caso.falha);
    EXPECT_EQ(amb.tmp.Read("XmlDestinatario/" + chave + "-nfe.xml").empty(), caso.sit != "100");
  }
  EXPECT_EQ(sefaz.FalhasInjetadas(), 5);
}

}  // namespace

namespace {

TEST_F(NFeOperacoes, EventBaseBatchIdAndRecipientFile) {
  const std::string assinado = c->AssinarNota(Converter(30, 1));
  ASSERT_EQ(CStatProt(c->EnviarNFSincrono("1", assinado, false)), "100");
  const std::string chave = Chaves(assinado)[0];
  TvizNFeEventos& e = c->ObterEventos();
  // A protocol number the schema refuses stops the cancellation before the post (the event type stays set).
  const int pedidos = sefaz.Pedidos();
  EXPECT_THROW(e.CancelarNFeEvento("", std::string(44, '1'), "1", "justificativa de teste", "", 1, ""),
               EvizNFeException);
  EXPECT_EQ(sefaz.Pedidos(), pedidos);
  EXPECT_EQ(e.GerarIdEvento(chave, 1), "ID110111" + chave + "01");
  EXPECT_EQ(e.GerarIdEvento(chave, 1).size(), 54u);
  EXPECT_EQ(e.GerarIdEvento(chave, 100).size(), 55u);
  EXPECT_NO_THROW(e.ValidarTamanhoLote(std::string(500000, 'x'), 500));
  EXPECT_THROW(e.ValidarTamanhoLote(std::string(500001, 'x'), 500), EvizEventoMaxSizeException);
  EXPECT_THROW(e.ObterIdEvento("<evento/>"), EvizEventosException);
  // The generic batch send with a cancellation built here, and its recipient file.
  const std::string corpo = rtl::Format(
      e.LoadTemplate("evento_cancelar.xml"),
      {e.GerarIdEvento(chave, 1), std::string("35"), std::string("2"), std::string("<CNPJ>12345678000195</CNPJ>"),
       chave, std::string("2024-05-10T12:00:00-03:00"), std::string("110111"), std::string("1"),
       GetValueTag("nProt", sefaz.ProtNFe(chave)), std::string("Cancelamento por lote generico")});
  const std::string evento = e.AssinarEventos(corpo);
  std::string logEnvio, logRetorno;
  const std::string resp =
      e.EnviarLoteEvento("9", "evento_enviocancelar.xml", "ENVIOCANCEVENTO", evento, "", "", &logEnvio, &logRetorno);
  EXPECT_EQ(ValorDoRetEvento("cStat", resp), "135") << resp;
  const std::string destino = amb.Pasta() + "XmlDestinatario/" + chave + "-generico.xml";
  const std::string proc = e.GerarXmlDestinatarioEvento(e.ObterIdEvento(evento).substr(1), logEnvio, logRetorno,
                                                        destino, "eventoxml_dest.xml");
  EXPECT_EQ(nfeteste::ValidarComXmllint(proc, "procEventoCancNFe_v1.00.xsd", amb.Pasta()), "");
  EXPECT_TRUE(fs::exists(destino));
}

}  // namespace

namespace {

TEST_F(NFeOperacoes, NoLogFilesWhenSavingIsOff) {
  const std::string assinado = c->AssinarNota(Converter(40, 1));
  int conteudos = 0;
  c->OnLogContent = [&](const std::string&, const std::string&, const std::string&, const std::string&) {
    ++conteudos;
  };
  c->SalvarLogsEmDisco = false;
  EXPECT_EQ(GetValueTag("cStat", c->EnviarNF("3", assinado, false)), "103");
  EXPECT_EQ(conteudos, 2);
  EXPECT_FALSE(fs::exists(amb.Pasta() + "Log") && !fs::is_empty(amb.Pasta() + "Log"));
  EXPECT_TRUE(fs::is_empty(amb.Pasta() + "XmlDestinatario"));
}

// Manual 5.0 reads its templates from the state's folder and uses the 4.0 keys.
TEST_F(NFeOperacoes, Manual50UsesFileTemplatesAndItsKeys) {
  c->SetVersaoManual(vm50);
  fs::create_directories(amb.Pasta() + "Esquemas/vm50");
  fs::copy_file(amb.Pasta() + "Esquemas/vm60/Mapping.txt", amb.Pasta() + "Esquemas/vm50/Mapping.txt");
  fs::copy_file(amb.Pasta() + "Esquemas/vm60/consStatServ_v4.00.xsd",
                amb.Pasta() + "Esquemas/vm50/consStatServ_v4.00.xsd");
  for (const auto& e : fs::directory_iterator(amb.Pasta() + "Esquemas/vm60"))
    if (e.path().filename().string().rfind("leiaute", 0) == 0 || e.path().filename().string().rfind("tipos", 0) == 0 ||
        e.path().filename().string().rfind("xmldsig", 0) == 0)
      fs::copy_file(e.path(), amb.Pasta() + "Esquemas/vm50/" + e.path().filename().string(),
                    fs::copy_options::skip_existing);
  try {
    c->StatusDoServico();
    FAIL();
  } catch (const EvizTemplateNotFoundException& e) {
    EXPECT_NE(std::string(e.what()).find("Templates/vm50/SP/pedido_status.xml"), std::string::npos) << e.what();
  }
  amb.tmp.Write("Templates/vm50/SP/pedido_status.xml",
                "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>%s</tpAmb>"
                "<cUF>%s</cUF><xServ>STATUS</xServ></consStatServ>");
  amb.tmp.Write("Templates/vm50/SP/pedido_status.soap",
                "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                "<soap12:Header>%s</soap12:Header><soap12:Body>%s</soap12:Body></soap12:Envelope>");
  // The 4.0 key's version-2 service takes it, and refuses an envelope without its header.
  EXPECT_EQ(GetValueTag("cStat", c->StatusDoServico()), "242");
  ASSERT_EQ(sefaz.Trocas().size(), 1u);
  EXPECT_EQ(sefaz.Trocas()[0].Servico, "NfeStatusServico2");
}

}  // namespace

// The texts put together for signing: line breaks and "º" settled before, white space taken out of
// the signature's values and the bare declaration dropped after, listed accents replaced.
TEST(NFeTextosAssinatura, PreparadosELimposComoAntes) {
  const std::pair<std::string, std::string> preparar[] = {
      {"a\r\nb\rc\nd", "a b c d"}, {"N\xC2\xBA 1", "No 1"}, {"\xC2\xA9x\xC2", "\xC2\xA9x\xC2"},
      {"\r\n\r\n\n", "   "},     {"x\xC2\xBA\xC2\xBA\r\xC2\r\r\n", "xoo \xC2  "}, {"", ""},
  };
  for (const auto& [de, para] : preparar) EXPECT_EQ(TvizNFe::PrepararXmlAssinatura(de), para) << de;
  const std::pair<std::string, std::string> limpar[] = {
      {"<?xml version=\"1.0\"?><a><DigestValue> ab\r\ncd </DigestValue><SignatureValue>x y</SignatureValue>"
       "<X509Certificate>\tz\n</X509Certificate><DigestValue>e f</DigestValue></a>",
       "<a><DigestValue>abcd</DigestValue><SignatureValue>xy</SignatureValue><X509Certificate>z</X509Certificate>"
       "<DigestValue>ef</DigestValue></a>"},
      {"<a><SignatureValue>abc</SignatureValue></a>", "<a><SignatureValue>abc</SignatureValue></a>"},
      {"<DigestValue> a b", "<DigestValue> a b"},
  };
  for (const auto& [de, para] : limpar) EXPECT_EQ(LimparBase64Assinatura(de), para) << de;
  EXPECT_EQ(RemoverAcentosListados("A\xC3\xA7\xC3\xA3o \xC3\xA9 \xC3\xA7", "\xC3\xA7\xC3\xA3"), "Acao \xC3\xA9 c");
  EXPECT_EQ(RemoverAcentosListados("sem acento", "\xC3\xA7"), "sem acento");
}

// The server's revocation list is a setting of its own: with the list of the servers' authority a
// revoked tax-authority server is refused before any request, a valid one still answers, and the
// company certificate's list (ArquivoListaRevogacao) never reaches the HTTPS check, where a list of
// another authority than the server's would refuse every connection.
TEST(NFeServidorRevogado, TheServersListRefusesARevokedServerApartFromTheCompanyList) {
  nfeteste::Ambiente amb;
  peers::SefazPeerOptions o;
  o.CertFile = amb.certs.revokedServerCertPem;
  o.KeyFile = amb.certs.revokedServerKeyPem;
  peers::SefazPeer* sefaz = &amb.IniciarSefaz(o);
  auto c = amb.NovoComponente();
  c->ArquivoCACertificado = amb.certs.caPem;
  c->ArquivoListaRevogacao = amb.certs.crlPem;
  EXPECT_EQ(GetValueTag("cStat", c->StatusDoServico()), "107");  // the company's list checks the company alone

  c->ArquivoListaRevogacaoServidor = amb.certs.crlPem;
  try {
    c->StatusDoServico();
    ADD_FAILURE() << "o servidor revogado foi aceito";
  } catch (const EvizNFeException& e) {
    EXPECT_NE(std::string(e.what()).find("O certificado do servidor foi revogado"), std::string::npos) << e.what();
  }
  EXPECT_EQ(sefaz->Pedidos(), 1);

  sefaz = &amb.IniciarSefaz();
  EXPECT_EQ(GetValueTag("cStat", c->StatusDoServico()), "107");
  EXPECT_EQ(sefaz->Pedidos(), 1);
}

// An answer of the tax authority that runs on was read up to the HTTP client's 64 MiB default: it is
// refused past the service's limit with the message naming the address, and the next request works.
TEST_F(NFeOperacoes, AnAnswerPastItsLimitIsRefused) {
  sefaz.FalharProximos({{peers::SefazFalha::RespostaEnorme}});
  try {
    c->StatusDoServico();
    ADD_FAILURE() << "a resposta de 8 MiB foi aceita";
  } catch (const EvizNFeException& e) {
    EXPECT_NE(std::string(e.what()).find("/NFeStatusServico4 excede o limite de 4 MiB."), std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("A resposta de https://"), std::string::npos) << e.what();
  }
  EXPECT_EQ(GetValueTag("cStat", c->StatusDoServico()), "107");
}
