// The two payment events given as TX2: converted through the payment mappings into the event's
// detail, signed, registered by the tax authority's loopback peer and kept as processed events; a
// blank or refused text, a missing mapping and a detail outside its schema send nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"

using namespace vizMDFe;
namespace fs = std::filesystem;

namespace {

const std::string kChave = "35261212345678000195580010000000421000000420";

// A payment fixture with the manifest's protocol in place of the example one.
std::string Tx2Pagamento(const std::string& aArquivo, const std::string& aProtocolo) {
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/mdfe/" + aArquivo, std::ios::binary);
  const std::string t(std::istreambuf_iterator<char>(in), {});
  return rtl::StringReplace(t, "nProt_2002=935000000000001", "nProt_2002=" + aProtocolo, rtl::rfNone);
}

using TEventoPorTx2 = std::string (TvizMDFe::*)(const std::string&, const std::string&, const std::string&,
                                                const std::string&, const std::string&);

struct Pagamento {
  TEventoPorTx2 operacao;
  const char *tx2, *tpEvento, *detalhe, *esquema, *fim;
};
const Pagamento kPagamentos[] = {
    {&TvizMDFe::PagamentoOperacaoMDFePorTX2, "pagamento_operacao.tx2", "110116", "evPagtoOperMDFe",
     "evPagtoOperMDFe_v3.00.xsd", "-pagtoop.xml"},
    {&TvizMDFe::AlteracaoPagamentoServicoMDFePorTX2, "alteracao_pagamento_servico.tx2", "110118",
     "evAlteracaoPagtoServMDFe", "evAlteracaoPagtoServMDFe_v3.00.xsd", "-alteracaopagserv.xml"},
};

// What the call raised: a message of the MDF-e family as "classe: mensagem", any other as it came.
template <typename F>
std::string Falha(F f) {
  try {
    f();
  } catch (const vizFiscalException& e) {
    return std::string(e.ClassName()) + ": " + e.what();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sem erro)";
}

}  // namespace

TEST(MDFePagamentos, TheTx2OfEachPaymentBecomesASignedRegisteredEventValidAgainstItsSchemas) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string nProt = AutorizarManifesto(*c);
  bool comoArquivo = true;  // the first given as a file, the second as text
  for (const Pagamento& p : kPagamentos) {
    std::string tx2 = Tx2Pagamento(p.tx2, nProt);
    if (comoArquivo) tx2 = a.tmp.Write(p.tx2, tx2);
    comoArquivo = false;
    const std::string resposta = (c.get()->*p.operacao)(kChave, "2026-12-18T09:10:00", "1", "", tx2);
    EXPECT_NE(resposta.find("<cStat>135</cStat>"), std::string::npos) << p.tx2 << resposta;
    const std::string pedido = a.sefaz->Trocas().back().Pedido;
    EXPECT_NE(pedido.find("Id=\"ID" + std::string(p.tpEvento) + kChave + "01\""), std::string::npos) << pedido;
    EXPECT_NE(pedido.find("<detEvento versaoEvento=\"3.00\"><" + std::string(p.detalhe)), std::string::npos) << pedido;
    EXPECT_NE(pedido.find("<nProt>" + nProt + "</nProt>"), std::string::npos) << pedido;
    EXPECT_EQ(XmllintMDFe(DetalheEmArquivo(a, pedido, p.detalhe), p.esquema), "") << pedido;
    EXPECT_EQ(VerificarAssinaturaMDFe(a, pedido, "infEvento"), "");
    const std::string arquivo = a.tmp.Path() + "XmlDestinatario/" + kChave + p.fim;
    ASSERT_TRUE(fs::exists(arquivo)) << c->ErroArquivoDestinatario;
    EXPECT_EQ(XmllintMDFe(arquivo, "procEventoMDFe_v3.00.xsd"), "");
  }
}

TEST(MDFePagamentos, ABlankRefusedOrInvalidTx2SendsNothing) {
  AmbienteMDFe a(true);
  auto c = a.Componente();
  const std::string tx2 = Tx2Pagamento("pagamento_operacao.tx2", "935000000000001");
  auto pagar = [&](const std::string& t) {
    return Falha([&] { c->PagamentoOperacaoMDFePorTX2(kChave, "2026-12-18T09:10:00", "1", "", t); });
  };
  // A blank text is refused before any dataset control: not even the mapping is looked for.
  c->SetDiretorioEsquemas(a.tmp.Path() + "SemEsquemas/");
  for (const Pagamento& p : kPagamentos)
    EXPECT_EQ(Falha([&] { (c.get()->*p.operacao)(kChave, "2026-12-18T09:10:00", "1", "", " \r\n"); }),
              "EvizMDFeEventosException: Favor preencher o campo aTx2Evento")
        << p.tx2;
  // Without the mapping, the control's own error, unchanged.
  EXPECT_EQ(pagar(tx2), "Erro na inicialização dos datasets. Arquivo de mapeamento não encontrado: \"" + a.tmp.Path() +
                            "SemEsquemas/3.00a/MappingPagtoOperMDFe.txt\"");
  c->SetDiretorioEsquemas(a.tmp.Path() + "Esquemas/");
  // A key the event has no element for: the control's error, naming it and its line.
  const std::string alto =
      rtl::StringReplace(tx2, "indPag_190=1\n", "indPag_190=1\nindAltoDesemp_214=1\n", rtl::rfNone);
  EXPECT_EQ(
      pagar(alto).rfind("Campo indAltoDesemp_214 não encontrado no leiaute 3.00 do evPagtoOperMDFe (linha 12)", 0), 0u)
      << pagar(alto);
  // A detail outside its schema fails the check before the send and names the element.
  const std::string viagens = rtl::StringReplace(tx2, "qtdViagens_2003=00002", "qtdViagens_2003=2", rtl::rfNone);
  EXPECT_EQ(pagar(viagens).rfind("EvizMDFeFalhaEsquemaException: ", 0), 0u) << pagar(viagens);
  EXPECT_NE(c->ErrosValidador().Text().find("qtdViagens"), std::string::npos);
  EXPECT_TRUE(a.sefaz->Trocas().empty());
  // Without the check the state refuses it.
  c->ValidarEsquemaAntesEnvio = false;
  const std::string r = c->PagamentoOperacaoMDFePorTX2(kChave, "2026-12-18T09:10:00", "1", "", viagens);
  EXPECT_NE(r.find("<cStat>215</cStat>"), std::string::npos) << r;
  EXPECT_FALSE(fs::exists(a.tmp.Path() + "XmlDestinatario/" + kChave + "-pagtoop.xml"));
}
