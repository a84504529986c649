// The document-server screen's coupon text against its reviewed texts (NFC-e 4.00, a coupon sent as
// NF-e in layout 3.10 with its change line, an item of situation 900, the unidentified consumer,
// a marketplace sale before and after the intermediary note), each converted by the fiscal kit as
// the server receives it and, signed, valid against the shipped schema of its layout; the card
// receipt that finds its network's operator; the invoice's container split; the technical-note
// dates of an MDF-e; the SIGSIF slaughter-map check; the disabled mode item; the taxable-unit switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedCupomNFCe.h"
#include "erpdb/SeedCupomServidor.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "tests/edoc/native/TelaRomaneio.h"
#include "tests/edoc/server/BalcaoGestor.h"
#include "tests/forms/BaseForms.h"
#include "tests/edoc/common/TesteCupomTx2.h"
#include "peers/GestorEdocPeer.h"
#include "peers/HttpPeer.h"

namespace {

using cupomtx2::kPastaGolden;
using cupomtx2::Ler;
using cupomtx2::Tem;

struct CupomTx2Servidor : ::testing::Test {
  // The kit's folder is the host folder of the whole test: the stored-values key the seed protects
  // the server's password with stays the one it is read with.
  cupomtx2::Conversor kit;
  BaseTelas telas;
  peers::GestorEdocPeer gestor;
  U_eDoc::TF_eDoc* f = nullptr;

  CupomTx2Servidor() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedCupomNFCe(telas.Db().Db(), "127.0.0.1", gestor.Porta());
    erpdb::SeedCupomServidor(telas.Db().Db());
    gestor.CadastraEmpresa("44332211000105", {"LOJA", "balcao", "b4lc@o"});
    testes::SenhaDoBalcao(telas, "b4lc@o");
    telas.Usuario("");
    f = ui::Create<U_eDoc::TF_eDoc>(ui::Application());
    f->IdHTTP1.ReadTimeout = 1500;
    Parametros("E", "4.00");
  }
  ~CupomTx2Servidor() override {
    if (f) f->Free();
  }
  // The terminal's print form and the NF-e layout, read again by the set-up.
  void Parametros(const std::string& forma, const std::string& versaoXml) {
    telas.Db().Exec({"UPDATE KORDA_PDV.PDV SET FORMA_IMPRESSAO = '" + forma + "' WHERE SEQUENCIAL_PDV = 46",
                     "UPDATE KORDA_PDV.PARAMETRO_EMPRESA SET VERSAO_XML = '" + versaoXml + "' WHERE CODIGO_EMPRESA = 44"});
    f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 46, Edoc::oePDV);
    f->lblAmbiente->Caption = "Homologação";
  }
  std::string Texto(double id, Edoc::TTipoEnvioNFCe tipo = Edoc::teNFCE) {
    Edoc::TNFCe c;
    c.id_NFCe = id;
    c.TipoEnvio = tipo;
    f->GerarTX2NFCe(c, f->RichProgresso);
    return c.NFCe->Text();
  }
};

struct Caso {
  const char* arquivo;
  double cupom;
  Edoc::TTipoEnvioNFCe tipo;
  const char* versaoXml;   // the NF-e layout (the NFC-e one stays 4.00)
  bool notaFutura;         // the intermediary note not yet in force
  std::vector<const char*> linhas, semLinhas;  // lines of the text that must, must not stand
  std::vector<const char*> elementos, semElementos;  // the same in the converted document
};

const Caso kCasos[] = {
    {"servidor_nfce_400.tx2", 4601, Edoc::teNFCE, "4.00", false,
     {"tPag_YA02=03", "tBand_YA06=02", "CNPJ_YA05=01027241000197", "vTroco_YA09=4.55", "vTotTrib_W16a=21.37",
      "Impressora=BALCAO1-TERMICA"},
     {"CNPJRECEB_YA07A=44332211000105", "INDINTERMED_B25C=0"},
     {"<tBand>02</tBand>", "<vTroco>4.55</vTroco>", "<vNF>135.45</vNF>"},
     {"<CNPJReceb>"}},
    {"servidor_nfe_cupom_310.tx2", 4602, Edoc::TeNFE, "3.10", false,
     {"VERSAO_A02=3.10", "CEAN_I03=", "SALVAR", "ValorTroco=0.00"},
     {"INCLUIRPARTE=YA", "Impressora=BALCAO1-TERMICA"},
     {"<mod>55</mod>", "versao=\"3.10\"", "<CNPJ>11222333000181</CNPJ>"},
     {"<pag>"}},
    {"servidor_cst900.tx2", 5002, Edoc::teNFCE, "4.00", false,
     {"CSOSN_N12A=900", "VBC_W03=119.80"},
     {"CPF_E03=00000000000"},
     {"<ICMSSN900>", "<vBC>119.80</vBC>"},
     {"<dest>"}},
    {"servidor_consumidor.tx2", 4603, Edoc::teNFCE, "4.00", false,
     {"tPag_YA02=01"},
     {"CPF_E03=00000000000", "XNOME_E04=NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
     {"<tPag>01</tPag>"},
     {"<dest>"}},
    {"servidor_intermediador.tx2", 5001, Edoc::teNFCE, "4.00", false,
     {"indIntermed_b25c=1", "CNPJ_YA05=09339936000116", "INCLUIRPARTE=YB", "CNPJ_YB02=09339936000116",
      "idCadIntTran_YB03=LOJA-KORDA-5001", "tBand_YA06=01"},
     {},
     {"<indIntermed>1</indIntermed>", "<idCadIntTran>LOJA-KORDA-5001</idCadIntTran>"},
     {}},
    // Last: it moves the note's dates.
    {"servidor_intermediador_antes.tx2", 5001, Edoc::teNFCE, "4.00", true,
     {"tBand_YA06=01", "cAut_YA07=AUT500111"},
     {"indIntermed_b25c=1", "INCLUIRPARTE=YB", "CNPJ_YA05=09339936000116", "CNPJ_YA05=01027241000197"},
     {"<tBand>01</tBand>"},
     {"<indIntermed>", "<infIntermed>"}},
};

// Each coupon gives its reviewed text; the kit converts it as the server does and, signed, it
// passes the schema of its layout. KORDA_GRAVAR_GOLDEN=1 writes the texts instead (to be reviewed).
TEST_F(CupomTx2Servidor, CouponsGiveTheirReviewedTextAndPassTheSchema) {
  const bool gravar = std::getenv("KORDA_GRAVAR_GOLDEN") != nullptr;
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.arquivo);
    Parametros("E", c.versaoXml);
    if (c.notaFutura)
      telas.Db().Exec({"UPDATE KORDA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = TO_DATE('2099-01-01', "
                       "'YYYY-MM-DD') WHERE CODIGO_NOTA_TECNICA = '2020.006'"});
    const std::string texto = Texto(c.cupom, c.tipo);
    const std::string arquivo = kPastaGolden + c.arquivo;
    if (gravar) std::ofstream(arquivo, std::ios::binary) << texto;
    else EXPECT_EQ(texto, Ler(arquivo));
    for (const char* l : c.linhas) EXPECT_TRUE(Tem(texto, l)) << l << "\n" << texto;
    for (const char* l : c.semLinhas) EXPECT_FALSE(Tem(texto, l)) << l;
    const bool v310 = std::string(c.versaoXml) == "3.10" && c.tipo == Edoc::TeNFE;
    const std::string xml = kit.Xml(texto, v310);
    EXPECT_EQ(kit.Validar(xml, v310), "");
    for (const char* e : c.elementos) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    for (const char* e : c.semElementos) EXPECT_EQ(xml.find(e), std::string::npos) << e;
  }
}

// The printer line only for an NFC-e printed by the server ("E"); never for a coupon NF-e.
TEST_F(CupomTx2Servidor, PrinterLineOnlyForServerPrintedNFCe) {
  struct {
    const char* forma;
    Edoc::TTipoEnvioNFCe tipo;
    double cupom;
    bool linha;
  } casos[] = {{"E", Edoc::teNFCE, 4601, true}, {"P", Edoc::teNFCE, 4601, false}, {"E", Edoc::TeNFE, 4602, false}};
  for (const auto& c : casos) {
    Parametros(c.forma, "4.00");
    EXPECT_EQ(Tem(Texto(c.cupom, c.tipo), "Impressora=BALCAO1-TERMICA"), c.linha) << c.forma << " " << c.cupom;
  }
}

// A terminal receipt that names only its card network and administrator takes the tax number of
// the network's operator named so; the screen's own steps and look-ups read the same coupon.
TEST_F(CupomTx2Servidor, ReceiptFindsItsNetworksOperatorAndTheStepsMatch) {
  telas.Db().Exec({"UPDATE KORDA_VEN.CATEGORIA_PEDIDO SET UTILIZA_INTERMEDIADOR = 0 WHERE "
                   "SEQUENCIAL_CATEGORIA_PEDIDO = 5001"});
  const std::string texto = Texto(5001);
  EXPECT_TRUE(Tem(texto, "CNPJ_YA05=01027241000197")) << texto;
  EXPECT_FALSE(Tem(texto, "INCLUIRPARTE=YB")) << texto;
  rtl::TStringList pagamentos;
  pagamentos.Add("INCLUIR");
  f->GerarPagamentosTX2NFCe(pagamentos, 5001);
  EXPECT_NE(texto.find(pagamentos.Text().substr(8)), std::string::npos) << pagamentos.Text();
  rtl::TStringList itens;
  f->GerarItensTX2NFCe(itens, f->RichProgresso, 5001);
  EXPECT_NE(texto.find(itens.Text()), std::string::npos);
  rtl::TStringList email;
  f->GerarEmailTX2NFCe(email, f->RichProgresso, Edoc::teNFCE, 4601);
  EXPECT_EQ(email.Count(), 4u);
  EXPECT_EQ(f->categoriaPedidoCupom(5001), 5001);
  EXPECT_EQ(f->cnpjIntermediadorCategoria(5001), "09339936000116");
  EXPECT_EQ(f->PerfilIntermediadorNFCe(5001), "LOJA-KORDA-5001");
  EXPECT_EQ(f->PerfilIntermediadorNFCe(4601), "");
  Edoc::TNFCe c;
  c.id_NFCe = 5001;
  c.NFCe = std::make_shared<rtl::TStringList>(itens);
  f->GravarTX2NFCe(c);
  EXPECT_EQ(rtl::VarToStr(telas.Db().Scalar("SELECT TXT2 FROM KORDA_PDV.CUPOM WHERE ID_CUPOM = 5001")), itens.Text());
}

// An item of an order whose containers go to indirect export splits its quantity among them, cut at
// four decimals with the remainder on the first; each part repeats the drawback number; an item
// with the drawback number alone gets a part with it only, one without either nothing.
TEST_F(CupomTx2Servidor, ContainerSplitAndDrawback) {
  telas.Db().Exec({
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, SUB_OPERACAO, "
      "VENDA_EXPORTACAO_INDIRETA) VALUES (5080, 'VENDA EXPORTACAO INDIRETA', 'EXP', 1)",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, CATEGORIA) VALUES "
      "(5010, 44, 1, 5080), (5020, 44, 1, 5080)",
      "INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, QUANTIDADE) VALUES (5011, 5010, 10), "
      "(5012, 5010, 4), (5013, 5020, 1)",
      "INSERT INTO KORDA_NFE.ITEM_NOTA_NFE (ID_ITEM_NOTA, DRAWBACK) VALUES (5011, '20260000123'), (5013, '20260000777')",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) "
      "VALUES (5010, 44, 5010, 5010), (5020, 44, 5020, 5020)",
      "INSERT INTO KORDA_VEN.PEDIDO_CONTAINER (ID_PEDIDO_CONTAINER, SEQUENCIAL_PEDIDO, NUMERO_CONTAINER) VALUES "
      "(5011, 5010, 'MSKU5011'), (5012, 5010, 'MSKU5012')",
      "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CHAVE_ACESSO) VALUES "
      "(5011, 5011, '50261211222333000181550010000050111000050110'), "
      "(5012, 5012, '50261211222333000181550010000050121000050120'), "
      "(5013, 5013, '50261211222333000181550010000050131000050130')",
      "INSERT INTO KORDA_VEN.CONTAINER_EXPORT_INDIRETA (ID_CONTAINER_EXPORT_INDIRETA, ID_PEDIDO_CONTAINER, "
      "SEQUENCIAL_NOTA_ENTRADA, NUMERO_RE, EXPORTACAO_INDIRETA) VALUES (5011, 5011, 5011, '26123456', 1), "
      "(5012, 5011, 5012, '26123457', 1), (5013, 5012, 5013, '26123458', 1), (5014, 5012, 5011, '26123459', 0)",
  });
  rtl::TStringList l;
  f->adicionaExportacaoTX2(l, 5011);
  std::vector<std::string> esperado;
  const char* partes[][3] = {{"000026123456", "50261211222333000181550010000050111000050110", "3.3334"},
                             {"000026123457", "50261211222333000181550010000050121000050120", "3.3333"},
                             {"000026123458", "50261211222333000181550010000050131000050130", "3.3333"}};
  for (const auto& p : partes)
    for (const std::string& s :
         {std::string("INCLUIRPARTE=detExport"), std::string("nDraw_I51=20260000123"),
          std::string("INCLUIRPARTE=ExportInd"), "NRE_I53=" + std::string(p[0]), "CHNFE_I54=" + std::string(p[1]),
          "QEXPORT_I55=" + std::string(p[2]), std::string("SALVARPARTE=ExportInd"),
          std::string("SALVARPARTE=detExport")})
      esperado.push_back(s);
  EXPECT_EQ(l.Lines(), esperado);
  rtl::TStringList s;
  f->adicionaExportacaoTX2(s, 5013);
  EXPECT_EQ(s.Lines(), (std::vector<std::string>{"INCLUIRPARTE=detExport", "nDraw_I51=20260000777",
                                                 "SALVARPARTE=detExport"}));
  rtl::TStringList nada;
  telas.Db().Exec({"DELETE FROM KORDA_VEN.CONTAINER_EXPORT_INDIRETA"});
  f->adicionaExportacaoTX2(nada, 5012);
  f->adicionaOrigemCombustivelTX2(nada, 5012);
  f->adicionaAutorizadosXMLTX2(nada, 5010);
  EXPECT_EQ(nada.Count(), 0u);
}

// The export rows of an export sale's item on the document server, one case per source: the service
// item's rows with the entry invoice (indirect sale) or the remittance invoice (batch sale) for an
// invoice typed in, the order item's rows of the item's material for a billed one, the containers
// of the item's order, and those of the order of the authorised invoice a return gives back; each
// part repeats the item's drawback number. Another sub-operation, a 2.x layout, an entry document
// or the return of an invoice not authorised give none.
TEST_F(CupomTx2Servidor, ExportRowsOfEverySource) {
  telas.Db().Exec({
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, SUB_OPERACAO, "
      "VENDA_EXPORTACAO_INDIRETA, VENDA_EXPORTACAO_LOTE) VALUES (5080, 'EXPORTACAO INDIRETA', 'EXP', 1, 0), "
      "(5081, 'EXPORTACAO POR LOTE', 'EXP', 0, 1), (5082, 'VENDA NORMAL', 'VEN', 1, 1)",
      "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML) VALUES (5080, '2.00')",
      // Invoices: company, type, category, origin, situation.
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, CATEGORIA, ORIGEM, SITUACAO, "
      "CHAVE_ACESSO) VALUES (5081, 44, 1, 5080, 'A', 'D', NULL), (5083, 44, 1, 5081, 'A', 'D', NULL), "
      "(5084, 44, 1, 5082, 'F', 'A', '50261244332211000105550010000050841000050840'), "
      "(5085, 44, 1, 5080, 'F', 'D', NULL), (5087, 44, 1, 5081, 'F', 'D', NULL), (5089, 44, 1, 5080, 'F', 'A', NULL), "
      "(5091, 44, 1, 5080, 'F', 'D', NULL), (5093, 44, 1, 5080, 'F', 'D', NULL), (5095, 44, 1, 5080, 'F', 'D', NULL), "
      "(5096, 44, 1, 5082, 'A', 'D', NULL), (5097, 5080, 1, 5080, 'A', 'D', NULL), (5098, 44, 0, 5080, 'A', 'D', NULL)",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL_NFE (ID_NOTA_FISCAL, FINALIDADE_EMISSAO) VALUES (5091, 4), (5093, 4)",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, MODELO, ID_NOTA_FISCAL_DEVOLVIDA) VALUES "
      "(5091, '55', 5089), (5093, '55', 5095)",
      "INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, QUANTIDADE, "
      "SEQUENCIAL_ITEM_NOTA_SERVICO) VALUES (5081, 5081, 4401, 5081, 20, 5081), (5083, 5083, 4401, 5083, 9, 5083), "
      "(5084, 5084, 4401, 5084, 9, NULL), (5085, 5085, 4401, 5085, 8, NULL), (5087, 5087, 4401, 5087, 6, NULL), "
      "(5089, 5089, 4401, 5089, 5, NULL), (5091, 5091, 4401, 5091, 1, NULL), (5093, 5093, 4401, 5093, 1, NULL), "
      "(5095, 5095, 4401, 5095, 1, NULL), (5096, 5096, 4401, 5096, 2, 5096), (5097, 5097, 4401, 5097, 2, 5097), "
      "(5098, 5098, 4401, 5098, 2, 5098)",
      "INSERT INTO KORDA_NFE.ITEM_NOTA_NFE (ID_ITEM_NOTA, DRAWBACK) VALUES (5081, '20260005081'), (5089, '20260005089')",
      "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CHAVE_ACESSO) VALUES "
      "(5081, 5081, '50261211222333000181550010000050811000050810'), "
      "(5082, 5082, '50261211222333000181550010000050821000050820')",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) "
      "VALUES (5084, 44, 5084, NULL), (5085, 44, 5085, 5085), (5087, 44, 5087, 5087), (5089, 44, 5089, 5089), "
      "(5095, 44, 5095, 5089)",
      "INSERT INTO KORDA_MAT.ITEM_NOTA_EXPORTACAO (ID_ITEM_NOTA_EXPORTACAO, SEQUENCIAL_ITEM_NOTA_SERVICO, NUMERO_RE, "
      "SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_NOTA_SAIDA_REMESSA, QUANTIDADE) VALUES "
      "(5081, 5081, '2612345678901234', 5081, 5084, 12.5), (5082, 5081, '261234567891', 5082, NULL, 7.25), "
      "(5083, 5083, '261234567892', 5081, 5084, 9), (5096, 5096, '261234567896', 5081, 5084, 2), "
      "(5097, 5097, '261234567897', 5081, 5084, 2), (5098, 5098, '261234567898', 5081, 5084, 2)",
      "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES "
      "(5085, 5085, 4401), (5087, 5087, 4401)",
      // The order item's rows of another material are another item's.
      "INSERT INTO KORDA_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, CODIGO_MATERIAL, "
      "NUMERO_RE, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_NOTA_SAIDA_REMESSA, QUANTIDADE) VALUES "
      "(5085, 5085, 5085, '261234567885', 5082, 5084, 8), (5086, 5085, 9999, '261234567886', 5081, 5084, 8), "
      "(5087, 5087, 5087, '261234567887', 5081, 5084, 6)",
      "INSERT INTO KORDA_VEN.PEDIDO_CONTAINER (ID_PEDIDO_CONTAINER, SEQUENCIAL_PEDIDO, NUMERO_CONTAINER) VALUES "
      "(5089, 5089, 'MSKU5089')",
      "INSERT INTO KORDA_VEN.CONTAINER_EXPORT_INDIRETA (ID_CONTAINER_EXPORT_INDIRETA, ID_PEDIDO_CONTAINER, "
      "SEQUENCIAL_NOTA_ENTRADA, NUMERO_RE, EXPORTACAO_INDIRETA) VALUES (5089, 5089, 5081, '26125089', 1), "
      "(5090, 5089, 5082, '26125090', 1)",
  });
  const std::string entrada1 = "50261211222333000181550010000050811000050810";
  const std::string entrada2 = "50261211222333000181550010000050821000050820";
  const std::string remessa = "50261244332211000105550010000050841000050840";
  struct Parte {
    std::string re, chave, quantidade;
  };
  struct CasoExportacao {
    const char* nome;
    int item;
    std::string drawback;
    std::vector<Parte> partes;
  };
  const CasoExportacao casos[] = {
      {"indirect sale typed in", 5081, "20260005081",
       {{"261234567890", entrada1, "12.5000"}, {"261234567891", entrada2, "7.2500"}}},
      {"batch sale typed in", 5083, "", {{"261234567892", remessa, "9.0000"}}},
      {"indirect sale billed", 5085, "", {{"261234567885", entrada2, "8.0000"}}},
      {"batch sale billed", 5087, "", {{"261234567887", remessa, "6.0000"}}},
      {"containers of the order", 5089, "20260005089",
       {{"000026125089", entrada1, "2.5000"}, {"000026125090", entrada2, "2.5000"}}},
      {"return of an authorised invoice", 5091, "", {{"000026125089", entrada1, "0.5000"}, {"000026125090", entrada2, "0.5000"}}},
      {"return of an invoice not authorised", 5093, "", {}},
      {"category of another sub-operation", 5096, "", {}},
      {"layout 2.x", 5097, "", {}},
      {"entry document", 5098, "", {}},
  };
  for (const CasoExportacao& c : casos) {
    std::vector<std::string> esperado;
    for (const Parte& p : c.partes) {
      esperado.push_back("INCLUIRPARTE=detExport");
      if (!c.drawback.empty()) esperado.push_back("nDraw_I51=" + c.drawback);
      for (const std::string& l : {std::string("INCLUIRPARTE=ExportInd"), "NRE_I53=" + p.re, "CHNFE_I54=" + p.chave,
                                   "QEXPORT_I55=" + p.quantidade, std::string("SALVARPARTE=ExportInd"),
                                   std::string("SALVARPARTE=detExport")})
        esperado.push_back(l);
    }
    rtl::TStringList l;
    f->adicionaExportacaoTX2(l, c.item);
    EXPECT_EQ(l.Lines(), esperado) << c.nome;
  }
  // A typed-in row without its registration number: the group requires it, so the item's text is
  // refused, naming the row, rather than written without it.
  telas.Db().Exec({"UPDATE KORDA_MAT.ITEM_NOTA_EXPORTACAO SET NUMERO_RE = NULL WHERE ID_ITEM_NOTA_EXPORTACAO = 5083"});
  rtl::TStringList l;
  try {
    f->adicionaExportacaoTX2(l, 5083);
    ADD_FAILURE() << "uma linha sem registro de exportação foi escrita";
  } catch (const rtl::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("nRE_I53"), std::string::npos) << e.what();
  }
}

// An export invoice typed in, built whole by the server screen: its parts come from the service
// item's rows (not the rows billing stored), and the text, converted by the fiscal kit as the
// server receives it and signed, passes the shipped schema.
TEST_F(CupomTx2Servidor, ExportInvoiceTextFromTheServiceItemPassesTheSchema) {
  telas.Db().Exec({
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, SUB_OPERACAO, "
      "VENDA_EXPORTACAO_INDIRETA) VALUES (5080, 'EXPORTACAO INDIRETA', 'EXP', 1)",
      "UPDATE KORDA_NFE.NOTA_FISCAL SET CATEGORIA = 5080, ORIGEM = 'A' WHERE ID_NOTA_FISCAL = 4405",
      "UPDATE KORDA_NFE.ITEM_NOTA SET SEQUENCIAL_ITEM_NOTA_SERVICO = 5094 WHERE ID_ITEM_NOTA = 440501",
      "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CHAVE_ACESSO) VALUES "
      "(5094, 5094, '50261211222333000181550010000050941000050940'), "
      "(5095, 5095, '50261211222333000181550010000050951000050950')",
      "INSERT INTO KORDA_MAT.ITEM_NOTA_EXPORTACAO (ID_ITEM_NOTA_EXPORTACAO, SEQUENCIAL_ITEM_NOTA_SERVICO, NUMERO_RE, "
      "SEQUENCIAL_NOTA_ENTRADA, QUANTIDADE) VALUES (5094, 5094, '261230005094', 5094, 60), "
      "(5095, 5094, '261230005095', 5095, 40)",
  });
  Edoc::TNFe nfe;
  nfe.id_nota = 4405;
  f->gerarTx2NFe(nfe);
  const std::string texto = nfe.NFe->Text();
  EXPECT_TRUE(Tem(texto, "CHNFE_I54=50261211222333000181550010000050941000050940")) << texto;
  EXPECT_TRUE(Tem(texto, "QEXPORT_I55=40.0000")) << texto;
  EXPECT_FALSE(Tem(texto, "CHNFE_I54=35261118236120000158550010000001011000001015")) << texto;
  const std::string xml = kit.Xml(texto, false);
  EXPECT_EQ(kit.Validar(xml, false), "");
  for (const char* e : {"<exportInd><nRE>261230005094</nRE><chNFe>50261211222333000181550010000050941000050940</chNFe>"
                        "<qExport>60.0000</qExport></exportInd>",
                        "<nDraw>20269999999</nDraw>"}) {
    int n = 0;
    for (std::size_t p = 0; (p = xml.find(e, p)) != std::string::npos; p += std::string(e).size()) ++n;
    EXPECT_EQ(n, std::string(e).find("nDraw") != std::string::npos ? 2 : 1) << e << "\n" << xml;
  }
}

// A fuel item writes one LA18 part per origin: its own rows, else its product's.
TEST_F(CupomTx2Servidor, FuelOriginOfTheItemOrItsProduct) {
  telas.Db().Exec({
      "INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, SEQUENCIAL_PRODUTO) VALUES (5051, 5050, 4601), "
      "(5052, 5050, 4601)",
      "INSERT INTO KORDA_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (ID_PRODUTO_ORIGEM_COMBUSTIVEL, SEQUENCIAL_PRODUTO, "
      "UF_ORIGEM_PRODUTOR, PERCENTUAL_ORIGEM_UF, INDICADOR_EXPORTACAO) VALUES (5051, 4601, 'SP', 40, 1), "
      "(5052, 4601, 'MS', 60, NULL)",
      "INSERT INTO KORDA_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL (ID_ITEM_NOTA, INDICADOR_EXPORTACAO, UF, "
      "PERCENTUAL_ORIGEM_UF) VALUES (5052, 0, 'MT', 100)",
  });
  auto sefaz = [&](const char* uf) {
    return rtl::VarToStr(
        telas.Db().Scalar(std::string("SELECT CODIGO_ORGAO_SEFAZ FROM KORDA_MAT.ESTADO WHERE UF = '") + uf + "'"));
  };
  rtl::TStringList produto, proprio;
  f->adicionaOrigemCombustivelTX2(produto, 5051);
  f->adicionaOrigemCombustivelTX2(proprio, 5052);
  EXPECT_EQ(produto.Lines(),
            (std::vector<std::string>{"INCLUIRPARTE=LA18", "INDIMPORT_LA19=0", "CUFORIG_LA20=" + sefaz("MS"),
                                      "PORIG_LA21=60.0000", "SALVARPARTE=LA18", "INCLUIRPARTE=LA18",
                                      "INDIMPORT_LA19=1", "CUFORIG_LA20=" + sefaz("SP"), "PORIG_LA21=40.0000",
                                      "SALVARPARTE=LA18"}));
  EXPECT_EQ(proprio.Lines(), (std::vector<std::string>{"INCLUIRPARTE=LA18", "INDIMPORT_LA19=0",
                                                       "CUFORIG_LA20=" + sefaz("MT"), "PORIG_LA21=100.0000",
                                                       "SALVARPARTE=LA18"}));
}

// An MDF-e that does not exist is dated 01/01/2021, so no note is in force for it; an existing one
// follows its company's note dates.
TEST_F(CupomTx2Servidor, TechnicalNoteDatesOfAnMDFe) {
  EXPECT_EQ(f->dataVigenciaNotaTecnicaMDFe("2021.001", 1.01, 5099), 44197);
  EXPECT_FALSE(f->notaTecnica2021001VigenteMDFe(5099));
  telas.Db().Exec({"INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA) VALUES (5050, 44)"});
  EXPECT_FALSE(f->notaTecnica2021001VigenteMDFe(5050));
  telas.Db().Exec({"INSERT INTO KORDA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA, MODELO, VERSAO, "
                   "AMBIENTE, DATA_VIGENCIA) VALUES ('2021.001', 44, '58', '1.01', 'H', TO_DATE('2024-06-01', "
                   "'YYYY-MM-DD')), ('2021.002', 44, '58', '1.00', 'H', TO_DATE('2099-06-01', 'YYYY-MM-DD'))"});
  EXPECT_TRUE(f->notaTecnica2021001VigenteMDFe(5050));
  EXPECT_FALSE(f->notaTecnicaVigenteMDFe("2021.002", 1.00, 5050));
  f->lblAmbiente->Caption = "";  // production: no date there
  EXPECT_FALSE(f->notaTecnica2021001VigenteMDFe(5050));
  EXPECT_EQ(f->dataVigenciaNotaTecnicaFD("2020.006", "65", "H", 1.10, 44), 45383);  // 01/04/2024
  EXPECT_EQ(f->dataVigenciaNotaTecnica("2020.006", "65", "H", 1.10, 44), 45383);
}

// A purchase order whose slaughter batch lies in a closed period is blocked; an open period (no
// closing date, or situation "A") and a batch of another day are not.
TEST_F(CupomTx2Servidor, ClosedSigsifSlaughterPeriod) {
  telas.Db().Exec({
      "INSERT INTO KORDA_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA) VALUES "
      "(5061, 1, TO_DATE('2026-12-01', 'YYYY-MM-DD')), (5062, 2, TO_DATE('2026-12-02', 'YYYY-MM-DD'))",
      "INSERT INTO KORDA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO) VALUES (5061, 5060)",
      "INSERT INTO KORDA_PEC.ACERTO_LOTE (ID_ACERTO_LOTE, ID_ACERTO, ID_LOTE_ABATE) VALUES (5061, 5061, 5061), "
      "(5062, 5061, 5062)",
      "INSERT INTO KORDA_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, FECHAMENTO_DATA, SITUACAO) "
      "VALUES (5061, TO_DATE('2026-12-01', 'YYYY-MM-DD'), NULL, 'F')",
      "INSERT INTO KORDA_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE_LOTE, ID_SIGSIF_APURACAO_ABATE, "
      "ID_LOTE_ABATE) VALUES (5061, 5061, 5061), (5062, 5061, 5062)",
  });
  struct {
    const char* sql;
    bool fechada;
  } casos[] = {
      {"UPDATE KORDA_PCP.SIGSIF_APURACAO_ABATE SET FECHAMENTO_DATA = NULL, SITUACAO = 'F'", false},
      {"UPDATE KORDA_PCP.SIGSIF_APURACAO_ABATE SET FECHAMENTO_DATA = TO_DATE('2026-12-05', 'YYYY-MM-DD'), "
       "SITUACAO = 'A'", false},
      {"UPDATE KORDA_PCP.SIGSIF_APURACAO_ABATE SET SITUACAO = 'F'", true},
      {"UPDATE KORDA_PCP.SIGSIF_APURACAO_ABATE SET SITUACAO = NULL", true},
  };
  for (const auto& c : casos) {
    telas.Db().Exec({c.sql});
    EXPECT_EQ(U_eDoc::TF_eDoc::apuracaoAbateFechada(5060), c.fechada) << c.sql;
  }
  EXPECT_FALSE(U_eDoc::TF_eDoc::apuracaoAbateFechada(5099));
}

// FS-DA not permitted: its item reads "FS-DA (Desabilitado)" once, carries the mark and, chosen,
// sets the tag to -1; permitted, or without a box, nothing changes.
TEST_F(CupomTx2Servidor, DisabledModeItem) {
  ui::TComboBox box(nullptr);
  for (const char* m : {"Normal", "FS-DA", "SVC-AN"}) box.Items.Add(m);
  box.SetItemIndex(1);
  f->vPermiteContigenciaFSDA = true;
  f->desabilitaItemModo(&box, 1, true);
  EXPECT_EQ(box.Items.Strings(1), "FS-DA");
  f->vPermiteContigenciaFSDA = false;
  f->desabilitaItemModo(nullptr, 1, true);
  f->desabilitaItemModo(&box, 5, true);
  f->desabilitaItemModo(&box, 1, false);
  EXPECT_EQ(box.Items.Strings(1), "FS-DA");
  f->desabilitaItemModo(&box, 1, true);
  f->desabilitaItemModo(&box, 1, true);
  EXPECT_EQ(box.Items.Strings(1), "FS-DA (Desabilitado)");
  EXPECT_EQ(box.Items.Objects(1), 1);
  EXPECT_EQ(box.Tag, -1);
  EXPECT_EQ(box.ItemIndex(), 1);
}

// A scripted document server for the requests the shared peer does not answer: each GET gets
// `resposta`.
struct ServidorRoteirizado {
  peers::HttpPeer http;
  std::string resposta;
  ServidorRoteirizado(CupomTx2Servidor& t) {
    http.On("GET", "*", [this](const peers::RecordedRequest&) {
      peers::PeerReply r;
      r.Body = resposta;
      return r;
    });
    t.telas.Db().Exec({"UPDATE KORDA_PDV.PARAMETRO_EMPRESA SET EDOC_PORTA = '" + std::to_string(http.Port()) +
                       "' WHERE CODIGO_EMPRESA = 44"});
    t.Parametros("E", "4.00");
  }
};

// The DANFE prints the taxable unit when a selected invoice has an item whose units differ.
TEST_F(CupomTx2Servidor, TaxableUnitSwitch) {
  ServidorRoteirizado servidor(*this);
  servidor.resposta = "OK";
  telas.Db().Exec({"INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA) VALUES "
                   "(5031, 5030, 'CX'), (5041, 5040, 'KG')",
                   "INSERT INTO KORDA_NFE.ITEM_NOTA_NFE (ID_ITEM_NOTA, UNIDADE_TRIBUTAVEL) VALUES (5031, 'KG'), (5041, 'KG')"});
  for (auto [nota, flag] : {std::pair<int, const char*>{5040, "0"}, {5030, "1"}}) {
    telas.Db().Exec({"DELETE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1",
                     "INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(nota) + ")"});
    f->configuraImpressaoUnidadeTributada();
    EXPECT_EQ(servidor.http.LastRequest().Target, std::string("/EdocAPIWeb/nfe/modo?ImprimirUnidadeTributada=") + flag);
  }
  servidor.resposta = "|EXCEPTION|EvizManRequisicaoInvalida|modo inválido";
  EXPECT_THROW(f->configuraImpressaoUnidadeTributada(), rtl::Exception);
}

// The certificate's expiry as the server tells it: 10 days ahead warns, 50 (the threshold) does
// not, the same day and the day before say so; no date, or an answer that is no date, says so too.
TEST_F(CupomTx2Servidor, CertificateWarningFromTheServer) {
  ServidorRoteirizado servidor(*this);
  // The parameters of the list's company, as a tab's opening leaves them.
  f->Q_Parametros.Close();
  f->Q_Parametros.ParamByName("codigo_empresa").SetAsInteger(44);
  f->Q_Parametros.Open();
  auto dia = [&](int d) {
    return rtl::VarToStr(telas.Db().Scalar("SELECT TO_CHAR(SYSDATE + " + std::to_string(d) +
                                           ", 'DD/MM/YYYY HH24:MI:SS') FROM DUAL"));
  };
  struct {
    int dias;
    const char* aviso;
  } casos[] = {{10, "Faltam 10 Dia(s) para vencer o Certificado Digital!"},
               {50, ""},
               {0, "O Certificado Digital Vence Hoje!"},
               {-1, "O Certificado Digital expirou!"}};
  for (const auto& c : casos) {
    servidor.resposta = dia(c.dias);
    f->VerificaVencimentoCertificado("nfe");
    EXPECT_EQ(f->lblInfoCertificado->Caption, c.aviso) << c.dias;
    EXPECT_EQ(f->lblInfoDataCertificado->Caption, servidor.resposta);
  }
  EXPECT_EQ(servidor.http.LastRequest().Target,
            "/EdocAPIWeb/nfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=" +
                rtl::VarToStr(telas.Db().Scalar("SELECT EDOC_GRUPO FROM KORDA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 44")) +
                "&CNPJ=44332211000105");
  servidor.resposta = "";
  f->VerificaVencimentoCertificado("nfse");
  EXPECT_EQ(f->lblInfoCertificado->Caption, "Data de Validade do Certificado não encontrada!");
  EXPECT_NE(servidor.http.LastRequest().Target.find("&nomecidade=CAMPO+GRANDE&Grupo="), std::string::npos)
      << servidor.http.LastRequest().Target;
  servidor.resposta = "amanhã";
  telas.Driver().Add("answer OK");
  f->VerificaVencimentoCertificado("nfe");
  ASSERT_FALSE(telas.Driver().Messages().empty());
  EXPECT_EQ(telas.Driver().Messages().back().rfind(
                "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Gestor eDoc!\r", 0),
            0u)
      << telas.Driver().Messages().back();
}

// The EPEC control runs the stand-by timer every interval of minutes while it is on; without an
// interval it warns and ends the operation with the timer off; off, the timer stays off. FS-DA is
// permitted by the sales parameter (1 when empty).
TEST_F(CupomTx2Servidor, EpecControlAndFsdaPermission) {
  struct {
    int ativa, intervalo;
    bool habilitar, ligado, aborta;
  } casos[] = {{1, 15, true, true, false},
               {1, 15, false, false, false},
               {1, 0, true, false, true},
               {0, 15, true, false, false}};
  for (const auto& c : casos) {
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = " + std::to_string(c.ativa) +
                     ", CONTROLE_EPEC_INTERVALO = " + std::to_string(c.intervalo) + " WHERE CODIGO_EMPRESA = 44"});
    f->Q_Parametros.Close();
    f->Q_Parametros.ParamByName("codigo_empresa").SetAsInteger(44);
    f->Q_Parametros.Open();
    f->TimerStandBy->Enabled = true;
    telas.Usuario(c.aborta ? "answer OK" : "");
    bool abortou = false;
    try {
      f->HabilitarControleContingenciaEPEC(c.habilitar);
    } catch (const rtl::EAbort&) {
      abortou = true;
    }
    EXPECT_EQ(abortou, c.aborta) << c.ativa << " " << c.intervalo;
    EXPECT_EQ(f->TimerStandBy->Enabled, c.ligado) << c.ativa << " " << c.intervalo;
    if (c.ligado) {
      EXPECT_EQ(f->TimerStandBy->Interval, 900000);
    }
    EXPECT_EQ(telas.Driver().Messages(),
              c.aborta ? std::vector<std::string>{"Intervalo para o Controle de Contingência EPEC não configurado nos "
                                                  "Parametros da NFe. Por favor Verique!"}
                       : std::vector<std::string>{});
  }
  for (auto [valor, permite] : {std::pair<const char*, bool>{"1", true}, {"0", false}, {"NULL", true}}) {
    telas.Db().Exec({std::string("UPDATE KORDA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = ") + valor +
                     " WHERE CODIGO_EMPRESA = 44"});
    EXPECT_EQ(f->permiteContingenciaFSDA(44), permite) << valor;
  }
}

// The audit line keeps the server's text as it came, quotes included.
TEST_F(CupomTx2Servidor, AuditLineKeepsTheAnswer) {
  const std::string texto = "MDFe 5050 - 100|Autorizado o uso do MDF-e'); DELETE FROM KORDA.LOG_KORDA; --";
  f->Registra_Log_Retorno("F_eDoc", "insert", texto);
  EXPECT_EQ(rtl::VarToStr(telas.Db().Scalar("SELECT OBSERVACAO FROM KORDA.LOG_KORDA WHERE FORM = 'F_eDoc' AND "
                                            "ACTION = 'insert'")),
            texto);
}

// The billing date handed over by the invoice list guards the screen's operations: off, nothing is
// checked; on, every invoice of the list in normal emission must be of that open day.
TEST_F(CupomTx2Servidor, BillingDateControlOfTheList) {
  erpdb::SeedEnvioNFe(telas.Db().Db());
  auto* tela = teste::TelaRomaneio<U_eDoc::TF_eDoc>(4480);
  telas.Db().Exec({"UPDATE KORDA_MAT.NOTA_SAIDA SET DATA_SAIDA = TO_DATE('2026-12-10', 'YYYY-MM-DD') WHERE "
                   "SEQUENCIAL_ROMANEIO = 4480"});
  tela->Q_Romaneio.Close();
  tela->Q_Romaneio.Open();
  struct {
    int ligado;
    const char* data;
    const char* erro;
  } casos[] = {
      {0, "09/12/2026", ""},
      {1, "10/12/2026", ""},
      {1, "09/12/2026", "Operação não permitida! A Data de Faturamento escolhida está Fechada! "},
      {1, "11/12/2026", "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "},
      {1, "12/12/2026", "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "},
  };
  for (const auto& c : casos) {
    telas.Usuario(*c.erro ? "answer OK" : "");
    tela->parametroControleDataFaturamento(c.ligado, c.data, 44);
    bool abortou = false;
    try {
      tela->validarDataFaturamentoRomaneios();
    } catch (const rtl::EAbort&) {
      abortou = true;
    }
    EXPECT_EQ(abortou, *c.erro != 0) << c.data;
    EXPECT_EQ(telas.Driver().Messages(), *c.erro ? std::vector<std::string>{c.erro} : std::vector<std::string>{})
        << c.data;
  }
  // One invoice of another day blocks the list, whichever invoices are ticked.
  telas.Db().Exec({"UPDATE KORDA_MAT.NOTA_SAIDA SET DATA_SAIDA = TO_DATE('2026-12-09', 'YYYY-MM-DD') WHERE "
                   "ID_NOTA_FISCAL = 4405"});
  tela->Q_Romaneio.Close();
  tela->Q_Romaneio.Open();
  telas.Usuario("answer OK");
  tela->parametroControleDataFaturamento(1, "10/12/2026", 44);
  EXPECT_THROW(tela->validarDataFaturamentoRomaneios(), rtl::EAbort);
  ASSERT_EQ(telas.Driver().Messages().size(), 1u);
  EXPECT_EQ(telas.Driver().Messages()[0].rfind("Operação não permitida! A nota selecionada não pertence a mesma data "
                                               "de faturamento escolhida na tela principal! (Data Saída Nota: 09/12/2026",
                                               0),
            0u)
      << telas.Driver().Messages()[0];
  tela->Free();
}

}  // namespace
