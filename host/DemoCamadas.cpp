#include "host/DemoCamadas.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"
#include "host/HostUi.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/data/Field.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/TRDprint.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/SchemaValidator.h"
#include "slips/bkArquivoCobranca.h"
#include "slips/bkCobCodBar.h"
#include "slips/bkCobranca.h"

namespace fs = std::filesystem;

namespace host {

namespace {

// One sale of a meat-packing plant in the TX2 layout: one document, one item with its two lots,
// ICMS taxed in full, PIS/COFINS at the basic rates, paid by bank slip. Homologation environment.
const char* kLoteTx2 =
    "INCLUIR\n"
    "versao_A02=4.00\n"
    "cUF_B02=35\n"
    "cNF_B03=20250601\n"
    "natOp_B04=VENDA DE PRODUCAO DO ESTABELECIMENTO\n"
    "mod_B06=55\n"
    "serie_B07=1\n"
    "nNF_B08=5500\n"
    "dhEmi_B09=2025-06-02T08:30:00-03:00\n"
    "dhSaiEnt_B10=2025-06-02T09:00:00-03:00\n"
    "tpNF_B11=1\n"
    "idDest_B11a=1\n"
    "cMunFG_B12=3550308\n"
    "tpImp_B21=1\n"
    "tpEmis_B22=1\n"
    "tpAmb_B24=2\n"
    "finNFe_B25=1\n"
    "indFinal_B25a=0\n"
    "indPres_B25b=1\n"
    "indIntermed_B25c=0\n"
    "procEmi_B26=0\n"
    "verProc_B27=Korda 1.0\n"
    "CNPJ_C02=12345678000195\n"
    "xNome_C03=FRIGORIFICO KORDA LTDA\n"
    "xFant_C04=KORDA\n"
    "xLgr_C06=RUA DAS INDUSTRIAS\n"
    "nro_C07=100\n"
    "xBairro_C09=DISTRITO INDUSTRIAL\n"
    "cMun_C10=3550308\n"
    "xMun_C11=SAO PAULO\n"
    "UF_C12=SP\n"
    "CEP_C13=01001000\n"
    "cPais_C14=1058\n"
    "xPais_C15=BRASIL\n"
    "IE_C17=123456789012\n"
    "CRT_C21=3\n"
    "CNPJ_E02=98765432000198\n"
    "xNome_E04=MERCADO DESTINO LTDA\n"
    "xLgr_E06=AVENIDA CENTRAL\n"
    "nro_E07=200\n"
    "xBairro_E09=CENTRO\n"
    "cMun_E10=3509502\n"
    "xMun_E11=CAMPINAS\n"
    "UF_E12=SP\n"
    "CEP_E13=13010000\n"
    "cPais_E14=1058\n"
    "xPais_E15=BRASIL\n"
    "indIEDest_E16a=1\n"
    "IE_E17=244123456111\n"
    "INCLUIRITEM\n"
    "nItem_H02=1\n"
    "cProd_I02=1001\n"
    "cEAN_I03=SEM GTIN\n"
    "xProd_I04=CARNE BOVINA RESFRIADA - CONTRAFILE\n"
    "NCM_I05=02013000\n"
    "CFOP_I08=5101\n"
    "uCom_I09=KG\n"
    "qCom_I10=100.0000\n"
    "vUnCom_I10a=25.5000000000\n"
    "vProd_I11=2550.00\n"
    "cEANTrib_I12=SEM GTIN\n"
    "uTrib_I13=KG\n"
    "qTrib_I14=100.0000\n"
    "vUnTrib_I14a=25.5000000000\n"
    "indTot_I17b=1\n"
    "orig_N11=0\n"
    "CST_N12=00\n"
    "modBC_N13=3\n"
    "vBC_N15=2550.00\n"
    "pICMS_N16=12.00\n"
    "vICMS_N17=306.00\n"
    "CST_Q06=01\n"
    "vBC_Q07=2550.00\n"
    "pPIS_Q08=1.65\n"
    "vPIS_Q09=42.08\n"
    "CST_S06=01\n"
    "vBC_S07=2550.00\n"
    "pCOFINS_S08=7.60\n"
    "vCOFINS_S11=193.80\n"
    "INCLUIRPARTE=I80\n"
    "nLote_I81=LOTE001\n"
    "qLote_I82=60.000\n"
    "dFab_I83=2025-05-30\n"
    "dVal_I84=2025-06-20\n"
    "SALVARPARTE=I80\n"
    "INCLUIRPARTE=I80\n"
    "nLote_I81=LOTE002\n"
    "qLote_I82=40.000\n"
    "dFab_I83=2025-05-31\n"
    "dVal_I84=2025-06-21\n"
    "SALVARPARTE=I80\n"
    "SALVARITEM\n"
    "vBC_W03=2550.00\n"
    "vICMS_W04=306.00\n"
    "vICMSDeson_W04a=0.00\n"
    "vFCP_W04h=0.00\n"
    "vBCST_W05=0.00\n"
    "vST_W06=0.00\n"
    "vFCPST_W06a=0.00\n"
    "vFCPSTRet_W06b=0.00\n"
    "vProd_W07=2550.00\n"
    "vFrete_W08=0.00\n"
    "vSeg_W09=0.00\n"
    "vDesc_W10=0.00\n"
    "vII_W11=0.00\n"
    "vIPI_W12=0.00\n"
    "vIPIDevol_W12a=0.00\n"
    "vPIS_W13=42.08\n"
    "vCOFINS_W14=193.80\n"
    "vOutro_W15=0.00\n"
    "vNF_W16=2550.00\n"
    "modFrete_X02=0\n"
    "tPag_YA02=15\n"
    "vPag_YA03=2550.00\n"
    "infCpl_Z03=Pedido 4711 - produto mantido entre 0 e 7 graus\n"
    "SALVAR\n";

// The listing of the in-memory products: a title, column heads, one line per product, the count
// and the stock total, and the page number at the foot.
const char* kListagem = R"json({
  "name": "Produtos", "title": "Listagem de Produtos",
  "page": {"size": "A4", "orientation": "portrait", "margins": 12},
  "font": {"family": "DejaVu Sans", "size": 9},
  "bands": [
    {"kind": "pageHeader", "height": 22, "elements": [
      {"type": "text", "text": "Listagem de Produtos", "x": 0, "y": 0, "width": 186, "height": 8,
       "font": {"size": 14, "bold": true}},
      {"type": "text", "text": "Frigorífico Korda Ltda", "x": 0, "y": 8, "width": 186, "height": 6},
      {"type": "text", "text": "Código", "x": 0, "y": 15, "width": 18, "height": 5, "font": {"bold": true}},
      {"type": "text", "text": "Produto", "x": 20, "y": 15, "width": 74, "height": 5, "font": {"bold": true}},
      {"type": "text", "text": "Un", "x": 96, "y": 15, "width": 10, "height": 5, "font": {"bold": true}},
      {"type": "text", "text": "Preço (R$)", "x": 108, "y": 15, "width": 24, "height": 5, "align": "right", "font": {"bold": true}},
      {"type": "text", "text": "Estoque (kg)", "x": 134, "y": 15, "width": 24, "height": 5, "align": "right", "font": {"bold": true}},
      {"type": "text", "text": "Validade", "x": 162, "y": 15, "width": 24, "height": 5, "font": {"bold": true}},
      {"type": "line", "x": 0, "y": 21, "width": 186, "height": 0, "lineWidth": 0.3}]},
    {"kind": "detail", "height": 6, "elements": [
      {"type": "text", "field": "CODIGO", "x": 0, "y": 0, "width": 18, "height": 5},
      {"type": "text", "field": "DESCRICAO", "x": 20, "y": 0, "width": 74, "height": 5},
      {"type": "text", "field": "UNIDADE", "x": 96, "y": 0, "width": 10, "height": 5},
      {"type": "text", "field": "PRECO", "x": 108, "y": 0, "width": 24, "height": 5, "align": "right"},
      {"type": "text", "field": "ESTOQUE", "x": 134, "y": 0, "width": 24, "height": 5, "align": "right"},
      {"type": "text", "field": "VALIDADE", "x": 162, "y": 0, "width": 24, "height": 5}]},
    {"kind": "summary", "height": 10, "elements": [
      {"type": "line", "x": 0, "y": 1, "width": 186, "height": 0, "lineWidth": 0.3},
      {"type": "text", "text": "Produtos:", "x": 20, "y": 3, "width": 20, "height": 5, "font": {"bold": true}},
      {"type": "text", "field": "CODIGO", "aggregate": "count", "x": 40, "y": 3, "width": 20, "height": 5},
      {"type": "text", "text": "Total em estoque:", "x": 96, "y": 3, "width": 36, "height": 5, "font": {"bold": true}},
      {"type": "text", "field": "ESTOQUE", "aggregate": "sum", "x": 134, "y": 3, "width": 24, "height": 5,
       "align": "right", "font": {"bold": true}}]},
    {"kind": "pageFooter", "height": 6, "elements": [
      {"type": "pageNumber", "text": "Página {page} de {pages}", "x": 0, "y": 0, "width": 186, "height": 5, "align": "right"}]}
  ]
})json";

std::string Rel(const fs::path& p) { return p.lexically_normal().string(); }

// Left-aligned (or right-aligned) cell of a text table, counting characters, not bytes.
std::string Celula(const std::string& s, size_t largura, bool direita = false) {
  size_t chars = 0;
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  std::string pad(chars < largura ? largura - chars : 0, ' ');
  return direita ? pad + s : s + pad;
}

// A beneficiary's account and a payer, as a plant's receivables department fills a slip.
void PreencheTitulo(bkCobranca::TbkTitulo& t, const std::string& banco) {
  using namespace bkCobranca;
  t.Cedente.Nome = "Frigorífico Korda Ltda";
  t.Cedente.TipoInscricao = tiPessoaJuridica;
  t.Cedente.NumeroCPFCGC = "12345678000195";
  t.Cedente.CodigoCedente = "123456";
  t.Cedente.DigitoCodigoCedente = "7";
  auto& conta = t.Cedente.ContaBancaria;
  conta.Banco.SetCodigo(banco);
  conta.CodigoAgencia = "0057";
  conta.DigitoAgencia = "1";
  conta.NumeroConta = "12345";
  conta.DigitoConta = "6";
  t.Sacado.Nome = "Mercado Destino Ltda";
  t.Sacado.TipoInscricao = tiPessoaJuridica;
  t.Sacado.NumeroCPFCGC = "98765432000198";
  t.Sacado.Endereco.Rua = "Avenida Central";
  t.Sacado.Endereco.Numero = "200";
  t.Sacado.Endereco.Bairro = "Centro";
  t.Sacado.Endereco.SetCEP("13010000");
  t.Sacado.Endereco.Cidade = "Campinas";
  t.Sacado.Endereco.SetEstado("SP");
  t.SeuNumero = "NF5500";
  t.NumeroDocumento = "5500/1";
  t.EspecieDocumento = edDuplicataMercantil;
  t.AceiteDocumento = adNao;
  t.DataDocumento = rtl::EncodeDate(2025, 6, 2);
  t.DataVencimento = rtl::EncodeDate(2025, 7, 2);
  t.ValorDocumento = rtl::Currency::FromDouble(2550.00);
  t.ValorMoraJuros = rtl::Currency::FromDouble(0.85);
  t.Instrucoes = {"Após o vencimento, juros de R$ 0,85 ao dia", "Não receber após 30 dias"};
  if (banco == "341") {
    t.Carteira = "109";
    t.NossoNumero = "12345678";
  } else {
    // The "14" of the bank's registered, beneficiary-issued wallet opens the 17-digit our-number.
    t.Cedente.ContaBancaria.CodigoAgencia = "1234";
    t.NossoNumero = "14000000000005500";
  }
}

}  // namespace

DemoCamadas::DemoCamadas(std::string outFolder, std::string projectRoot, HostUi& ui)
    : out_(std::move(outFolder)), raiz_(std::move(projectRoot)), ui_(ui) {}

void DemoCamadas::Linha(const std::string& texto) { ui_.Show(texto); }

int DemoCamadas::Run() {
  struct Etapa {
    const char* titulo;
    void (DemoCamadas::*fazer)();
  };
  const Etapa etapas[] = {
      {"dados: produtos numa tabela em memória", &DemoCamadas::Produtos},
      {"NF-e: lote TX2 convertido, assinado e validado", &DemoCamadas::NFe},
      {"boletos: bancos 341 e 104 e a remessa CNAB 400", &DemoCamadas::Boletos},
      {"relatórios: listagem em PDF e página da impressora de texto", &DemoCamadas::Relatorios},
  };
  const int total = static_cast<int>(std::size(etapas));
  Linha("korda-host: demonstração das camadas (saída em " + out_ + ")");
  int falhas = 0, numero = 0;
  for (const Etapa& etapa : etapas) {
    Linha("korda-host: [" + std::to_string(++numero) + "/" + std::to_string(total) + "] " + etapa.titulo);
    try {
      (this->*etapa.fazer)();
    } catch (const std::exception& e) {
      ++falhas;
      Linha(std::string("korda-host:   ERRO nesta etapa: ") + e.what() + " (a demonstração continua)");
    }
  }
  Linha(falhas == 0 ? std::string("korda-host: camadas concluídas sem erros")
                    : "korda-host: camadas concluídas com " + std::to_string(falhas) + " etapa(s) com erro");
  return falhas;
}

void DemoCamadas::Produtos() {
  using namespace data;
  produtos_.Close();
  produtos_.FieldDefs().Clear();
  produtos_.FieldDefs().Add("CODIGO", ftInteger);
  produtos_.FieldDefs().Add("DESCRICAO", ftString, 60);
  produtos_.FieldDefs().Add("UNIDADE", ftString, 3);
  produtos_.FieldDefs().Add("PRECO", ftFloat);
  produtos_.FieldDefs().Add("ESTOQUE", ftFloat);
  produtos_.FieldDefs().Add("VALIDADE", ftDate);
  produtos_.CreateDataSet();
  produtos_.FieldByName("PRECO")->SetDisplayFormat("#,##0.00");
  produtos_.FieldByName("ESTOQUE")->SetDisplayFormat("#,##0.00");
  produtos_.FieldByName("VALIDADE")->SetDisplayFormat("dd/mm/yyyy");
  struct P {
    int codigo;
    const char* descricao;
    const char* un;
    double preco, estoque;
    int a, m, d;
  };
  const P itens[] = {
      {1001, "Carne bovina resfriada - contrafilé", "KG", 25.50, 12480.75, 2025, 6, 20},
      {1002, "Picanha bovina embalada a vácuo", "KG", 79.90, 1530.40, 2025, 7, 15},
      {1003, "Costela bovina congelada", "KG", 18.35, 23100.00, 2026, 3, 1},
      {2001, "Linguiça toscana", "KG", 20.00, 845.25, 2025, 6, 30},
      {3001, "Miúdos bovinos congelados - fígado", "KG", 9.80, 2150.00, 2025, 12, 31},
  };
  for (const P& p : itens) {
    produtos_.Append();
    produtos_.FieldByName("CODIGO")->SetAsInteger(p.codigo);
    produtos_.FieldByName("DESCRICAO")->SetAsString(p.descricao);
    produtos_.FieldByName("UNIDADE")->SetAsString(p.un);
    produtos_.FieldByName("PRECO")->SetAsFloat(p.preco);
    produtos_.FieldByName("ESTOQUE")->SetAsFloat(p.estoque);
    produtos_.FieldByName("VALIDADE")->SetAsDateTime(rtl::EncodeDate(p.a, p.m, p.d));
    produtos_.Post();
  }
  const std::vector<std::pair<const char*, size_t>> colunas = {
      {"CODIGO", 7}, {"DESCRICAO", 38}, {"UNIDADE", 4}, {"PRECO", 12}, {"ESTOQUE", 12}, {"VALIDADE", 10}};
  auto direita = [](const std::string& c) { return c == "PRECO" || c == "ESTOQUE"; };
  Linha("  " + Celula("Código", 7) + " " + Celula("Produto", 38) + " " + Celula("Un", 4) + " " +
        Celula("Preço (R$)", 12, true) + " " + Celula("Estoque (kg)", 12, true) + " Validade");
  double total = 0;
  for (produtos_.First(); !produtos_.Eof(); produtos_.Next()) {
    std::string linha = " ";
    for (const auto& [campo, largura] : colunas)
      linha += " " + Celula(produtos_.FieldByName(campo)->DisplayText(), largura, direita(campo));
    Linha(rtl::TrimRight(linha));
    total += produtos_.FieldByName("PRECO")->AsFloat() * produtos_.FieldByName("ESTOQUE")->AsFloat();
  }
  Linha("  " + std::to_string(produtos_.RecordCount()) + " produtos; valor do estoque R$ " +
        rtl::FormatFloat("#,##0.00", total) + " em " + rtl::FormatDateTime("dd/mm/yyyy", rtl::EncodeDate(2025, 6, 2)));
}

void DemoCamadas::NFe() {
  arquivoNFe_.clear();
  const fs::path pasta = fs::path(out_) / "nfe";
  const fs::path templates = fs::path(out_) / "templates";
  fs::create_directories(pasta);
  fs::create_directories(templates / "Conversor");
  fs::copy_file(fs::path(raiz_) / "fiscalkit" / "nfe_model" / "data" / "NFeDataSets.xml",
                templates / "Conversor" / "NFeDataSets.xml", fs::copy_options::overwrite_existing);

  vizNFeModel::TvizNFeConverter conversor;
  conversor.SetDiretorioTemplates(templates.string());
  std::string lote = conversor.ConvertToXml(kLoteTx2, "4.00", vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o);
  while (!lote.empty() && (lote.back() == '\n' || lote.back() == '\r')) lote.pop_back();
  if (lote.empty() || lote.find('\n') != std::string::npos)
    throw std::runtime_error("o lote deveria dar exatamente uma NF-e");
  const std::string chave = vizNFeUtils::ExtrairChaveNFe(lote);
  Linha("  chave de acesso " + chave + (vizNFeUtils::ValidarDigitoChaveNFe(chave, vizNFeUtils::vm60)
                                            ? " (dígito verificador confere)"
                                            : " (DÍGITO VERIFICADOR NÃO CONFERE)"));

  // A throw-away certificate: a fresh test CA issues an e-CNPJ-like certificate of the issuer.
  crypto::TestCertificateMaker ac("Korda AC de Teste");
  crypto::TestCertificateRequest pedido;
  pedido.commonName = "FRIGORIFICO KORDA LTDA:12345678000195";
  pedido.cnpj = "12345678000195";
  const crypto::TestCertificate emitido = ac.Issue(pedido);
  const auto certificado = crypto::Certificate::FromPem(emitido.certificatePem, emitido.privateKeyPem);
  std::string assinado = crypto::SignXml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + lote + "</NFe>",
      "infNFe", certificado);
  const crypto::SignatureCheck conferida = crypto::VerifyXmlSignature(assinado);
  Linha(std::string("  assinada com certificado de teste (") + emitido.subject + "): assinatura " +
        (conferida.valid ? "conferida" : "NÃO confere: " + conferida.reason));

  const fs::path esquemas = fs::path(raiz_) / "fiscalkit" / "schemas" / "nfe" / "PL_009_V4";
  if (fs::is_directory(esquemas)) {
    xml::SchemaValidator validador(fs::canonical(esquemas).string());
    validador.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
    const auto erros = validador.ValidateText(assinado);
    if (erros.empty()) {
      Linha("  validada no esquema PL_009_V4 (nfe_v4.00.xsd): sem erros");
    } else {
      Linha("  validação no esquema PL_009_V4: " + std::to_string(erros.size()) + " erro(s)");
      for (size_t i = 0; i < erros.size() && i < 5; ++i)
        Linha("    linha " + std::to_string(erros[i].line) + ": " + erros[i].text);
    }
  } else {
    Linha("  esquemas PL_009_V4 não encontrados em " + Rel(esquemas) + ": NF-e NÃO validada");
  }

  const fs::path arquivo = pasta / (chave + "-nfe.xml");
  rtl::SaveFileBytes(arquivo.string(), assinado);
  arquivoNFe_ = arquivo.string();
  Linha("  gravada em " + Rel(arquivo));
}

void DemoCamadas::Boletos() {
  using namespace bkCobranca;
  const fs::path pasta = fs::path(out_) / "boletos";
  fs::create_directories(pasta);
  for (const std::string banco : {"341", "104"}) {
    TbkTitulo t;
    PreencheTitulo(t, banco);
    const TbkCobCodBar codigo = t.CodigoBarra();
    Linha("  banco " + banco + " nosso número " + t.NossoNumero + "-" + t.CalcularDigitoNossoNumero() +
          ", vencimento " + rtl::FormatDateTime("dd/mm/yyyy", t.DataVencimento) + ", R$ " +
          rtl::FormatCurr("#,##0.00", t.ValorDocumento));
    Linha("    código de barras " + codigo.Codigo);
    Linha("    linha digitável  " + codigo.LinhaDigitavel());
  }
  TbkCobranca remessa;
  remessa.NumeroArquivo = 1;
  remessa.DataArquivo = rtl::EncodeDate(2025, 6, 2) + (14 * 3600.0) / 86400.0;
  remessa.LayoutArquivo = laCNAB400;
  remessa.NomeArquivo = (pasta / "341-remessa-cnab400.rem").string();
  TbkTitulo t;
  PreencheTitulo(t, "341");
  remessa.Titulos.Add(t);
  if (!remessa.GerarRemessa()) throw std::runtime_error("o banco 341 não gerou a remessa CNAB 400");
  Linha("  remessa CNAB 400 do banco 341 gravada em " + Rel(remessa.NomeArquivo) + " (" +
        std::to_string(fs::file_size(remessa.NomeArquivo)) + " bytes)");
}

void DemoCamadas::Relatorios() {
  const fs::path pasta = fs::path(out_) / "relatorios";
  fs::create_directories(pasta);
  if (!produtos_.Active() || produtos_.IsEmpty()) Produtos();

  report::DataSetPipeline itens(produtos_);
  report::Report listagem(report::ReportDefinition::Parse(kListagem));
  listagem.SetPipeline(&itens);
  const fs::path pdf = pasta / "produtos.pdf";
  listagem.RenderPdf(pdf.string());
  const size_t paginas = listagem.Pages().size();
  Linha("  listagem de produtos (" + std::to_string(paginas) + (paginas == 1 ? " página" : " páginas") +
        ") gravada em " + Rel(pdf));

  // A page of the text printer as the certificate forms use it: rows and columns, condensed items.
  report::TRDprint impressora;
  impressora.TamanhoQteLinhas = 30;
  impressora.TamanhoQteColunas = 80;
  impressora.Abrir();
  impressora.ImpF(2, 20, "CERTIFICADO SANITÁRIO - DEMONSTRAÇÃO", {report::TFonte::negrito});
  impressora.Imp(4, 2, "Estabelecimento: FRIGORÍFICO KORDA LTDA");
  impressora.Imp(5, 2, "CNPJ: 12.345.678/0001-95");
  impressora.Imp(7, 2, "Produto");
  impressora.Imp(7, 50, "Quantidade");
  impressora.Imp(7, 66, "Validade");
  int linha = 8;
  for (produtos_.First(); !produtos_.Eof() && linha < 20; produtos_.Next(), ++linha) {
    impressora.ImpF(linha, 2, produtos_.FieldByName("DESCRICAO")->AsString(), {report::TFonte::comp17});
    impressora.Imp(linha, 50, produtos_.FieldByName("ESTOQUE")->DisplayText() + " " +
                                  produtos_.FieldByName("UNIDADE")->AsString());
    impressora.Imp(linha, 66, produtos_.FieldByName("VALIDADE")->DisplayText());
  }
  impressora.Imp(26, 2, "Emitido em " + rtl::FormatDateTime("dd/mm/yyyy", rtl::EncodeDate(2025, 6, 2)));
  impressora.Fechar();
  const fs::path txt = pasta / "certificado.txt";
  rtl::SaveFileBytes(txt.string(), impressora.ToText());
  Linha("  página da impressora de texto gravada em " + Rel(txt));
}

}  // namespace host
