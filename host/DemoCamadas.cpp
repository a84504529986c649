/*
 * Runs the host's tour as a table of steps, where a failure in one is printed and counted while
 * the others still go on. The first step reads the company, the invoice, its customer and the
 * materials from the demo database into dados_, and the steps shown here work from that copy. Two
 * more results pass between steps: the TX2 text that NFe leaves in loteNota_ for the homologation
 * steps, and the product table that Produtos fills and Relatorios prints. The free helpers at the
 * top turn this data into TX2 fields, slips and table cells.
 */
#include "host/DemoCamadas.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "erpdb/Schema.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"
#include "frame/U_KORDA.h"
#include "host/DemoNFeHomologacao.h"
#include "host/DemoRecipientesNFe.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/data/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlExecutor.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/TRDprint.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "platform/xml/SchemaValidator.h"
#include "printing/U_GeracaoBoleto.h"
#include "slips/bkArquivoCobranca.h"
#include "slips/bkBoleto.h"
#include "slips/bkCobCodBar.h"
#include "slips/bkCobranca.h"
#include "slips/bkFuncoes.h"

namespace fs = std::filesystem;

namespace host {

namespace {

// The NF-e of one invoice in the TX2 layout: one item with its two lots, ICMS taxed in full at the
// interstate rate, PIS/COFINS at the basic rates, paid by bank slip. Homologation environment. The
// fields in braces come from the demo ERP's invoice, company and customer.
const char* kLoteTx2 =
    "INCLUIR\n"
    "versao_A02=4.00\n"
    "cUF_B02=50\n"
    "cNF_B03={cNF}\n"
    "natOp_B04=VENDA DE PRODUCAO DO ESTABELECIMENTO\n"
    "mod_B06=55\n"
    "serie_B07={serie}\n"
    "nNF_B08={nNF}\n"
    "dhEmi_B09={dhEmi}\n"
    "dhSaiEnt_B10={dhEmi}\n"
    "tpNF_B11=1\n"
    "idDest_B11a={idDest}\n"
    "cMunFG_B12={emit.cMun}\n"
    "tpImp_B21=1\n"
    "tpEmis_B22=1\n"
    "tpAmb_B24=2\n"
    "finNFe_B25=1\n"
    "indFinal_B25a=0\n"
    "indPres_B25b=1\n"
    "indIntermed_B25c=0\n"
    "procEmi_B26=0\n"
    "verProc_B27=Korda 1.0\n"
    "CNPJ_C02={emit.CNPJ}\n"
    "xNome_C03={emit.xNome}\n"
    "xFant_C04={emit.xFant}\n"
    "xLgr_C06={emit.xLgr}\n"
    "nro_C07={emit.nro}\n"
    "xBairro_C09={emit.xBairro}\n"
    "cMun_C10={emit.cMun}\n"
    "xMun_C11={emit.xMun}\n"
    "UF_C12={emit.UF}\n"
    "CEP_C13={emit.CEP}\n"
    "cPais_C14=1058\n"
    "xPais_C15=BRASIL\n"
    "IE_C17={emit.IE}\n"
    "CRT_C21=3\n"
    "CNPJ_E02={dest.CNPJ}\n"
    "xNome_E04={dest.xNome}\n"
    "xLgr_E06={dest.xLgr}\n"
    "nro_E07={dest.nro}\n"
    "xBairro_E09={dest.xBairro}\n"
    "cMun_E10={dest.cMun}\n"
    "xMun_E11={dest.xMun}\n"
    "UF_E12={dest.UF}\n"
    "CEP_E13={dest.CEP}\n"
    "cPais_E14=1058\n"
    "xPais_E15=BRASIL\n"
    "indIEDest_E16a=1\n"
    "IE_E17={dest.IE}\n"
    "INCLUIRITEM\n"
    "nItem_H02=1\n"
    "cProd_I02={cProd}\n"
    "cEAN_I03=SEM GTIN\n"
    "xProd_I04={xProd}\n"
    "NCM_I05=02013000\n"
    "CFOP_I08={CFOP}\n"
    "uCom_I09={uCom}\n"
    "qCom_I10={qCom}\n"
    "vUnCom_I10a={vUnCom}\n"
    "vProd_I11={vProd}\n"
    "cEANTrib_I12=SEM GTIN\n"
    "uTrib_I13={uCom}\n"
    "qTrib_I14={qCom}\n"
    "vUnTrib_I14a={vUnCom}\n"
    "indTot_I17b=1\n"
    "orig_N11=0\n"
    "CST_N12=00\n"
    "modBC_N13=3\n"
    "vBC_N15={vProd}\n"
    "pICMS_N16={pICMS}\n"
    "vICMS_N17={vICMS}\n"
    "CST_Q06=01\n"
    "vBC_Q07={vProd}\n"
    "pPIS_Q08=1.65\n"
    "vPIS_Q09={vPIS}\n"
    "CST_S06=01\n"
    "vBC_S07={vProd}\n"
    "pCOFINS_S08=7.60\n"
    "vCOFINS_S11={vCOFINS}\n"
    "INCLUIRPARTE=I80\n"
    "nLote_I81=LOTE001\n"
    "qLote_I82={qLote1}\n"
    "dFab_I83={dFab}\n"
    "dVal_I84={dVal}\n"
    "SALVARPARTE=I80\n"
    "INCLUIRPARTE=I80\n"
    "nLote_I81=LOTE002\n"
    "qLote_I82={qLote2}\n"
    "dFab_I83={dFab}\n"
    "dVal_I84={dVal}\n"
    "SALVARPARTE=I80\n"
    "SALVARITEM\n"
    "vBC_W03={vProd}\n"
    "vICMS_W04={vICMS}\n"
    "vICMSDeson_W04a=0.00\n"
    "vFCP_W04h=0.00\n"
    "vBCST_W05=0.00\n"
    "vST_W06=0.00\n"
    "vFCPST_W06a=0.00\n"
    "vFCPSTRet_W06b=0.00\n"
    "vProd_W07={vProd}\n"
    "vFrete_W08=0.00\n"
    "vSeg_W09=0.00\n"
    "vDesc_W10=0.00\n"
    "vII_W11=0.00\n"
    "vIPI_W12=0.00\n"
    "vIPIDevol_W12a=0.00\n"
    "vPIS_W13={vPIS}\n"
    "vCOFINS_W14={vCOFINS}\n"
    "vOutro_W15=0.00\n"
    "vNF_W16={vProd}\n"
    "modFrete_X02=0\n"
    "tPag_YA02=15\n"
    "vPag_YA03={vProd}\n"
    "infCpl_Z03=Nota {nNF} - marca {marca} - produto mantido entre 0 e 7 graus\n"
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
      {"type": "text", "text": "{empresa}", "x": 0, "y": 8, "width": 186, "height": 6},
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

// Tidies the path as text, without looking at the disk: out/./nfe/../boletos becomes out/boletos.
// A path that was absolute stays absolute.
std::string Rel(const fs::path& p) { return p.lexically_normal().string(); }

// Left-aligned (or right-aligned) cell of a text table, counting characters, not bytes.
std::string Celula(const std::string& s, size_t largura, bool direita = false) {
  // "Código" has 7 bytes but 6 characters, so a cell of 7 gets one space where a count of bytes
  // would give none. A text longer than the cell is kept whole and pushes the rest of its line to
  // the right.
  const size_t chars = rtl::Utf8Length(s);
  std::string pad(chars < largura ? largura - chars : 0, ' ');
  return direita ? pad + s : s + pad;
}

// A number with a point and a fixed count of decimals, as the TX2 layout writes it (no locale).
std::string Decimal(double v, int casas) {
  char buf[64];
  // Rounds to the given decimals and fills with zeros: Decimal(740.74, 3) gives 740.740. The
  // result ends at r.ptr, as to_chars writes no terminator.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, casas);
  return std::string(buf, r.ptr);
}

// Rounds to the nearest cent, with halves going away from zero: 10.126 becomes 1012.6, then 1013,
// then 10.13. It is applied to an amount before it is written or used as a tax base, so that
// printed values and calculated ones agree.
double Centavos(double v) { return std::round(v * 100) / 100; }

// Strips the punctuation of a formatted number, so 12.345.678/0001-95 becomes 12345678000195. A
// text without digits gives an empty one.
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Replaces every "{name}" of the text by its value.
std::string Preenche(std::string texto, const std::vector<std::pair<std::string, std::string>>& campos) {
  // The fields are replaced one after the other over the whole text, so a value that holds the
  // braces of a later field would be replaced too. A name that is not in the list stays in the
  // text as it is; the listing relies on this, since its {page} and {pages} must reach the report
  // engine untouched.
  for (const auto& [nome, valor] : campos)
    texto = rtl::StringReplace(texto, "{" + nome + "}", valor, rtl::rfReplaceAll);
  return texto;
}

// What the demo database does not keep of a company or customer (state registration, address,
// municipality code), for the NF-e and the slips; the state registrations pass their state's
// check-digit rule and the CNPJs theirs.
struct Complemento {
  // The company or customer code of the database; ComplementoCliente searches by it.
  int codigo;
  const char* cnpj;  // empty for the company: its CNPJ comes from the database
  const char* ie;
  const char* logradouro;
  const char* numero;
  const char* bairro;
  const char* municipio;
  const char* codigoMunicipio;
  const char* cep;
};
// The address and state registration come from here, but the name, CNPJ and state come from the
// database. The two have to describe the same state: the city code starts with 50, as does the cUF
// fixed in the TX2 template.
const Complemento kEmpresa = {
    1, "", "283456787", "Rodovia BR-163", "1200", "Distrito Industrial", "Campo Grande", "5002704", "79000000"};
const Complemento kClientes[] = {
    {101, "98765432000198", "287654320", "Rua Marechal Rondon", "310", "Centro", "Dourados", "5003702", "79800000"},
    {102, "45678912000155", "110220333044", "Avenida do Estado", "5500", "Cambuci", "São Paulo", "3550308", "01516000"},
    {103, "32165498000139", "13104567890", "Avenida Getúlio Vargas", "88", "Centro", "Cuiabá", "5103403", "78005000"},
};

// Returns a reference into the fixed table, valid for the whole run. A customer without a line
// there raises an error instead of producing a document with an empty address, so a new demo
// customer needs a line in kClientes.
const Complemento& ComplementoCliente(int codigo) {
  for (const Complemento& c : kClientes)
    if (c.codigo == codigo) return c;
  throw std::runtime_error("cliente " + std::to_string(codigo) + " sem endereço na demonstração");
}

// A value of the first row of a query on the demo database (raises when there is no row).
std::vector<rtl::Variant> Linha1(db::TDatabase& banco, const std::string& sql, db::ExecParams p = {}) {
  // The values come back in the order of the select list, and LeBanco reads them by position: a
  // column added in the middle of a query shifts the indexes after it.
  auto cursor = db::OpenSql(banco.Connection(), sql, p);
  std::vector<rtl::Variant> linha;
  if (!cursor->Fetch(linha)) throw std::runtime_error("o banco de demonstração não tem: " + sql);
  return linha;
}

// A null column and an empty one both become an empty text, so the callers need not tell them
// apart.
std::string Texto(const rtl::Variant& v) { return v.IsNullOrEmpty() ? "" : v.AsString(); }

// The beneficiary's account at a bank and the invoice's payer, as the receivables department fills
// a slip. The account's check digit is the one the bank's rule gives, so the slip, the bar code and
// the remittance describe the same account.
void PreencheTitulo(bkCobranca::TbkTitulo& t, const std::string& banco, const DadosDemo& d) {
  using namespace bkCobranca;
  t.Cedente.Nome = d.empresa;
  t.Cedente.TipoInscricao = tiPessoaJuridica;
  t.Cedente.NumeroCPFCGC = d.empresaCnpj;
  auto& conta = t.Cedente.ContaBancaria;
  conta.Banco.SetCodigo(banco);
  // Anything other than 341 takes the second branch, which is written for bank 104. A third bank
  // needs a branch of its own, as the lengths of account, beneficiary code and our-number differ.
  if (banco == "341") {
    conta.CodigoAgencia = "0057";
    conta.NumeroConta = "12345";
    // The digit covers agency and account together. By the usual modulus-10 rule, 0057 and 12345
    // are multiplied from the right by 2, 1, 2, 1 and so on, the digits of the products add up to
    // 23, and the digit is the 7 missing to 30. It has to be calculated after both numbers are
    // set.
    conta.DigitoConta = Modulo10Boleto(conta.CodigoAgencia + conta.NumeroConta);
    t.Cedente.CodigoCedente = conta.NumeroConta;
    t.Cedente.DigitoCodigoCedente = conta.DigitoConta;
    t.Carteira = "109";
    // Four zeros and a four-digit invoice number make the eight digits of this bank's our-number;
    // a longer invoice number would need fewer zeros.
    t.NossoNumero = "0000" + std::to_string(d.nota);
  } else {
    // The bank's beneficiary code (6 digits and its modulus-11 digit) opens the free field; the
    // "14" of its registered, beneficiary-issued wallet opens the 17-digit our-number.
    conta.CodigoAgencia = "1234";
    conta.NumeroConta = "00000123";
    t.Cedente.CodigoCedente = "654321";
    t.Cedente.DigitoCodigoCedente = Modulo11Boleto(t.Cedente.CodigoCedente, 9);
    // The lengths are 2, 11 and 4, which make 17 with a four-digit invoice number.
    t.NossoNumero = "14" + std::string(11, '0') + std::to_string(d.nota);
  }
  // The payer is put together from two sources: name and state from the invoice's row, tax number
  // and address from the fixed table.
  const Complemento& c = ComplementoCliente(d.cliente);
  t.Sacado.Nome = d.clienteNome;
  t.Sacado.TipoInscricao = tiPessoaJuridica;
  t.Sacado.NumeroCPFCGC = c.cnpj;
  t.Sacado.Endereco.Rua = c.logradouro;
  t.Sacado.Endereco.Numero = c.numero;
  t.Sacado.Endereco.Bairro = c.bairro;
  t.Sacado.Endereco.SetCEP(c.cep);
  t.Sacado.Endereco.Cidade = c.municipio;
  t.Sacado.Endereco.SetEstado(d.clienteUf);
  t.SeuNumero = "NF" + std::to_string(d.nota);
  t.NumeroDocumento = std::to_string(d.nota) + "/1";
  t.EspecieDocumento = edDuplicataMercantil;
  t.AceiteDocumento = adNao;
  t.DataDocumento = d.data;
  // Dates are counts of days, so adding 30 gives a due date thirty days after the invoice.
  t.DataVencimento = d.data + 30;
  t.ValorDocumento = rtl::Currency::FromDouble(d.total);
  // Interest of 0.03% a day, rounded to the cent: a slip of R$ 10,000.00 gets R$ 3.00. It is set
  // before the instructions, which print this same field, so the text on the slip and the value
  // sent to the bank cannot differ.
  t.ValorMoraJuros = rtl::Currency::FromDouble(Centavos(d.total * 0.0003));
  t.Instrucoes = {"Após o vencimento, juros de R$ " + rtl::FormatCurr("#,##0.00", t.ValorMoraJuros) + " ao dia",
                  "Não receber após 30 dias"};
}

}  // namespace

// Just stores the arguments; the database is first opened by LeBanco. The stream is used by Linha
// during the whole tour, so it has to outlive this object.
DemoCamadas::DemoCamadas(std::string outFolder, std::string dbPath, std::ostream& out)
    : out_(std::move(outFolder)), banco_(std::move(dbPath)), saida_(out) {}

// Flushed line by line, so that what a step has already reported is out even if the process ends
// abruptly in the middle of it.
void DemoCamadas::Linha(const std::string& texto) { saida_ << texto << "\n" << std::flush; }

std::string SegredoDaExecucao() {
  std::random_device rd;
  std::string s;
  // The alphabet has exactly 32 characters, leaving out l, o, 0 and 1, which are easily confused.
  // As 32 divides the 2^32 values of rd(), the remainder favours no character; 24 of them give 120
  // random bits. A change in the alphabet's length has to go into the divisor too.
  for (int i = 0; i < 24; ++i) s += "abcdefghijkmnpqrstuvwxyz23456789"[rd() % 32];
  return s;
}

// Returns the first column of the first row as text, or an empty text when there is no row, so a
// caller cannot tell a missing row from an empty value. The query goes to the connection named
// Data_Base, which must already be open under that name.
std::string ValorSql(const std::string& sql) {
  db::TQuery q("Data_Base");
  q.SQL.Add(sql);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0)->AsString();
}

// Uses a connection name of its own, apart from the Data_Base that the ERP code works with. What
// the tour needs is copied into dados_, so the connection is not used after this method.
void DemoCamadas::LeBanco() {
  auto banco = erpdb::OpenDemoDatabase(banco_, "Demo_Camadas");
  auto e = Linha1(*banco, "select razao_social, cgc, uf, cidade from korda_fis.empresa where codigo_empresa = 1");
  dados_.empresa = Texto(e[0]);
  // Kept in two forms: bare digits for the XML documents and slips, and the formatted text for
  // what people read.
  dados_.empresaCnpj = Digitos(Texto(e[1]));
  dados_.empresaCnpjFormatado = Texto(e[1]);
  dados_.empresaUf = Texto(e[2]);
  // The invoice the user's script opens in the header editor: its NF-e, its slips, its remittance.
  db::ExecParams p{{"nota", db::BindValue{rtl::Variant(kNota), data::ftInteger}, db::ParamDir::In}};
  // The inner join makes an invoice whose customer is missing give no row, and Linha1 then throws.
  // The invoice number is bound as a parameter, not written into the text.
  auto n = Linha1(*banco,
                  "select n.nota_saida, n.serie, n.data_emissao, n.valor_total, n.chave_acesso_nfe, n.peso_liquido, "
                  "n.marca, c.codigo_cliente, c.razao_social, c.uf from korda_mat.nota_saida n "
                  "join korda_fin.cliente c on c.codigo_cliente = n.codigo_cliente "
                  "where n.codigo_empresa = 1 and n.nota_saida = :nota",
                  p);
  // This is also the mark that the data was read: Run refuses the later steps while it is 0, which
  // is how it stays when one of the two queries above fails.
  dados_.nota = static_cast<int>(n[0].AsInteger());
  dados_.serie = Texto(n[1]);
  // Days as a floating-point number, with the time of day in the fraction. This is why other steps
  // can add days to it and NFe can take the hour of issue from it.
  dados_.data = n[2].AsFloat();
  dados_.total = n[3].AsFloat();
  dados_.chave = Texto(n[4]);
  dados_.peso = n[5].AsFloat();
  dados_.marca = Texto(n[6]);
  dados_.cliente = static_cast<int>(n[7].AsInteger());
  dados_.clienteNome = Texto(n[8]);
  dados_.clienteUf = Texto(n[9]);
  db::ExecParams nenhum;
  auto cursor = db::OpenSql(banco->Connection(),
                            "select codigo_material, descricao, codigo_unidade_medida from korda_mat.material "
                            "order by codigo_material",
                            nenhum);
  // Emptied first, so that a second reading does not list the materials twice. The query orders
  // them by code because NFe puts the first one on the invoice, and the choice must not depend on
  // the order the database returns rows in.
  dados_.materiais.clear();
  for (std::vector<rtl::Variant> m; cursor->Fetch(m);)
    dados_.materiais.push_back({static_cast<int>(m[0].AsInteger()), Texto(m[1]), Texto(m[2])});
  // Stops here because NFe takes the first material without asking whether there is one.
  if (dados_.materiais.empty()) throw std::runtime_error("o banco de demonstração não tem materiais");
  Linha("  empresa " + dados_.empresa + " (" + dados_.empresaCnpjFormatado + ", " + dados_.empresaUf + "); nota " +
        std::to_string(dados_.nota) + " de " + rtl::FormatDateTime("dd/mm/yyyy", dados_.data) + " para " +
        dados_.clienteNome + " (" + dados_.clienteUf + "), R$ " + rtl::FormatFloat("#,##0.00", dados_.total));
}

PastaPrivada::PastaPrivada(const std::string& prefixo) {
  std::string modelo = "/tmp/" + prefixo + "-XXXXXX";
  // mkdtemp replaces the six X in place and creates the folder, open to the current user alone, in
  // one operation, so two runs cannot get the same one. The text is copied to caminho_ after it
  // succeeded; on failure the constructor throws and the destructor does not run.
  if (!mkdtemp(modelo.data())) throw std::runtime_error("sem pasta temporária para " + prefixo);
  caminho_ = modelo;
}

PastaPrivada::~PastaPrivada() {
  std::error_code ec;
  // The overload with an error code does not throw for a folder that cannot be removed, which
  // matters because a destructor may run while another exception is under way. The error is
  // dropped.
  std::filesystem::remove_all(caminho_, ec);
}

// Returns the number of failed steps, so 0 means the tour went through without errors.
int DemoCamadas::Run() {
  struct Etapa {
    const char* titulo;
    void (DemoCamadas::*fazer)();
  };
  // The order of the table is the order of execution, and some steps depend on it: LeBanco must be
  // first because the guard in the loop lets only the first one run without data, and NFe must
  // precede NFeHomologacao and RecipientesNFe, which send the TX2 it prepared.
  const Etapa etapas[] = {
      {"banco do ERP: a empresa, a nota e o cliente da demonstração", &DemoCamadas::LeBanco},
      {"dados: os materiais do ERP numa tabela em memória", &DemoCamadas::Produtos},
      {"NF-e da nota: conversão do lote TX2, assinatura e validação no esquema", &DemoCamadas::NFe},
      {"boletos da nota: bancos 341 e 104 e a remessa CNAB 400", &DemoCamadas::Boletos},
      {"emissão de boletos: PIX, faixa de nosso-número, PDF guardado, e-mail pela fila e registro no RegBoleto",
       &DemoCamadas::EmissaoBoletos},
      {"boletos em imagem ao lado dos seus PDFs e a janela da faixa de nosso-número na geração dos gerenciadores",
       &DemoCamadas::ImagemBoletoEFaixa},
      {"NF-e em homologação: envio, recibo, inutilização e cancelamento", &DemoCamadas::NFeHomologacao},
      {"CT-e em homologação: TX2 do frete, CT-e assinado, autorizado, consultado, corrigido, DACTE, e-mail ao tomador "
       "e "
       "cancelamento",
       &DemoCamadas::CTeHomologacao},
      {"seguro da carga: o CT-e averbado na seguradora (SOAP em ISO-8859-1) e a averbação repetida",
       &DemoCamadas::AverbacaoCTe},
      {"MDF-e em homologação: manifesto rodoviário assinado, autorizado, pago, encerrado e o DAMDFE em PDF",
       &DemoCamadas::MDFeHomologacao},
      {"relatórios: listagem em PDF e página da impressora de texto", &DemoCamadas::Relatorios},
      {"DANFE e DANFCE: as notas autorizadas em PDF e o NFC-e de exemplo com o QR code", &DemoCamadas::Danfe},
      {"DACTE e DAMDFE: o CT-e 4.00 e o MDF-e 3.00 de exemplo em PDF", &DemoCamadas::Dacte},
      {"eventos da NF-e: carta de correção (arquivo, PDF e e-mail), manifestação e distribuição pela chave",
       &DemoCamadas::EventosNFe},
      {"Gestor eDoc: carta de correção da nota 2001 (empresa 2) e a sua lista de eventos", &DemoCamadas::GestorEdoc},
      {"transporte: FecharCarga no serviço de gestão de transporte", &DemoCamadas::Transporte},
      {"monitoramento de viagem: o romaneio 1101 na Trafegus e um retorno de roteirização da Ravex",
       &DemoCamadas::Viagens},
      {"monitoramento de viagem: o romaneio 1101 na Trafegus com o local de entrega do pedido e uma inclusão cuja "
       "resposta se perdeu",
       &DemoCamadas::ViagemLocalEntrega},
      {"viagens por SOAP: a SMP do romaneio 1601 (layout A) e a viagem do romaneio 1701 no serviço de viagens "
       "legado (layout R)",
       &DemoCamadas::Smp},
      {"pedidos: reclassificação do romaneio 9801, captura do cartão do pedido 98021 e rastreabilidade do romaneio "
       "9803",
       &DemoCamadas::Pedidos},
      {"caixas expedidas: a caixa CX1 do pedido 96101 levada ao pedido 96201 da filial (banco MASTER) e de volta",
       &DemoCamadas::Expedicao},
      {"impressões: carta frete do CT-e 4831, nota em formulário 18 x 18 cm, arquivos de expedição, guia pelos "
       "parâmetros de impressão e o contrato mesclado",
       &DemoCamadas::Impressao},
      {"regras de validação: regras técnicas no lote 4.00 e as 183 regras do manual 5.0a", &DemoCamadas::Regras},
      {"ramos de atividade: as notas das empresas 60 (FRIG) e 61 (SOAP) no editor de notas, com os itens, o gado da "
       "devolução e a propriedade rural",
       &DemoCamadas::RamosAtividade},
      {"NFC-e: cupom digitado pelos verbos (pl_009o), regras do manual 6.0, assinatura e esquema; o mesmo "
       "cupom pelo componente: autorizado, DANFCE e cancelado",
       &DemoCamadas::NFCe},
      {"DANFCE em texto: o cupom autorizado exportado no formato 3 pelo modelo de texto instalado, ao lado do seu PDF",
       &DemoCamadas::DanfceTexto},
      {"componentes fiscais: NFC-e em EPEC emitida e depois autorizada, cupom denegado com o seu -den.xml, CT-e de "
       "exemplo lidos para o modelo e MDF-e de exemplo assinados como lidos do disco",
       &DemoCamadas::ComponentesFiscais},
      {"gerenciador e-Doc: a NF-e da nota 1005 e o romaneio 1501 pelo controlador", &DemoCamadas::GerenciadorEdoc},
      {"gerenciador e-Doc: Envia do romaneio 4480 (lote autorizado, XML guardado, e-mails, transportadora), DANFE "
       "unido e cancelamento da nota 4401",
       &DemoCamadas::EnvioNFeGerenciador},
      {"NF-e com lotes de mesmo número: dois lotes 1, carta de correção do lote 1, cancelamento com a resposta perdida "
       "e o seu reenvio, cada nota e evento com o seu arquivo do destinatário",
       &DemoCamadas::RecipientesNFe},
      {"gerenciador e-Doc em contingência: a nota sem modelo de documento aberta pela lista; o romaneio 4480 em EPEC "
       "(eventos registrados no Ambiente Nacional) e em SVC-AN (resposta perdida), resolvidos no modo Normal com o "
       "XML de cada nota validado",
       &DemoCamadas::ContingenciaGerenciador},
      {"gerenciador e-Doc com os arquivos do destinatário: o romaneio 4480 em dois lotes 1, carta de correção da nota "
       "4403, cancelamento da nota 4401 com a resposta perdida resolvido pelo Resolve, cada nota e evento com o seu "
       "arquivo validado e assinatura conferida",
       &DemoCamadas::RecipientesGerenciador},
      {"gerenciador e-Doc: os CT-e da viagem do romaneio 4790 à SEFAZ, o CT-e 4701 cancelado e o CT-e 4708 pelo Gestor "
       "eDoc",
       &DemoCamadas::CTeGerenciador},
      {"gerenciador e-Doc: o MDF-e 4751 do romaneio 4790 enviado, com condutor incluído pelo Gestor eDoc, e encerrado",
       &DemoCamadas::MDFeGerenciador},
      {"gerenciador e-Doc pelo Gestor eDoc: o MDF-e 4752 enviado, com condutor, DAMDFE unido e encerrado",
       &DemoCamadas::MDFeServidor},
      {"gerenciador e-Doc: a aba MDF-e do romaneio 4790 com os manifestos emitidos", &DemoCamadas::AbaMDFeRomaneio},
      {"gerenciador e-Doc: a aba Ordem de Compra da ordem 6101 (documentos dos acertos; cancelamento recusado pela "
       "guia de ICMS)",
       &DemoCamadas::AbaOrdemCompra},
      {"depois do faturamento: os passos do romaneio 4901 (plataforma de crédito, cartão, boletos pelo tipo de "
       "remessa), comprovantes, relação de canhotos, vale palete, arquivos de expedição, carta frete e ordens de "
       "abastecimento do CT-e 49501",
       &DemoCamadas::PosFaturamento},
      {"depois do faturamento no Gestor eDoc: e-mails da transportadora do romaneio 5320, seguro do CT-e 5351 e "
       "boletos da conta RegBoleto guardados",
       &DemoCamadas::PosFaturamentoServidor},
      {"NFC-e pelo Gestor eDoc: o cupom 4601 do balcão (empresa 44) enviado, consultado e cancelado",
       &DemoCamadas::CupomNFCe},
      {"NFS-e pelo Gestor eDoc: o lote de RPS das notas 5401 e 5402 (empresa 44) autorizado, a chave de cada RPS, uma "
       "NFS-e cancelada, o e-mail e a visualização de outra",
       &DemoCamadas::NFSeGestor},
      {"gerenciador e-Doc pelo Gestor eDoc: o RPS 5403 marcado na grade da aba NFS-e e enviado sozinho, a DANFE da "
       "NF-e recebida 5621 e as ordens de abastecimento do CT-e 49501 na tela do servidor",
       &DemoCamadas::AbasServidor},
      {"Gestor eDoc em modo servidor: NFC-e 5101 e NF-e 5102 do Balcão 2, a 5103 resolvida, a 5101 cancelada e o "
       "DANFCE em PDF",
       &DemoCamadas::CupomServidor},
      // Last: its printer stands in for the report layer's from then on.
      {"CF-e SAT: o cupom 3601 da loja (empresa 36) autorizado pelo SAT do Caixa 01 e impresso",
       &DemoCamadas::CupomSat},
  };
  // Taken from the table itself, so a step added there is counted in the [n/total] heading without
  // another change.
  const int total = static_cast<int>(std::size(etapas));
  Linha("korda-host: demonstração das camadas (saída em " + out_ + ")");
  int falhas = 0, numero = 0;
  for (const Etapa& etapa : etapas) {
    // The number is increased here, before the guard below looks at it, so LeBanco runs with 1 and
    // the steps after it with 2 or more.
    Linha("korda-host: [" + std::to_string(++numero) + "/" + std::to_string(total) + "] " + etapa.titulo);
    try {
      // Every step after the first tells the story of the database's invoice.
      if (numero > 1 && dados_.nota == 0) throw std::runtime_error("sem os dados do banco do ERP");
      (this->*etapa.fazer)();
    } catch (const std::exception& e) {
      // A step reports failure by throwing a std::exception; its text is printed and the loop goes
      // on. A step that only prints a problem and returns counts as successful.
      ++falhas;
      Linha(std::string("korda-host:   ERRO nesta etapa: ") + e.what() + " (a demonstração continua)");
    }
  }
  Linha(falhas == 0 ? std::string("korda-host: camadas concluídas sem erros")
                    : "korda-host: camadas concluídas com " + std::to_string(falhas) + " etapa(s) com erro");
  return falhas;
}

// Builds the product table from nothing, then prints it. Relatorios calls it again when it finds
// the table closed or empty, so it has to work more than once on the same object.
void DemoCamadas::Produtos() {
  using namespace data;
  // The table is closed and its old definitions are removed before the new ones, or a second call
  // would add the same six fields again.
  produtos_.Close();
  produtos_.FieldDefs().Clear();
  produtos_.FieldDefs().Add("CODIGO", ftInteger);
  produtos_.FieldDefs().Add("DESCRICAO", ftString, 60);
  produtos_.FieldDefs().Add("UNIDADE", ftString, 6);
  produtos_.FieldDefs().Add("PRECO", ftFloat);
  produtos_.FieldDefs().Add("ESTOQUE", ftFloat);
  produtos_.FieldDefs().Add("VALIDADE", ftDate);
  produtos_.CreateDataSet();
  // The display formats act on DisplayText, which the printed table below uses; AsFloat still
  // gives the stored number, so the total does not depend on them.
  produtos_.FieldByName("PRECO")->SetDisplayFormat("#,##0.00");
  produtos_.FieldByName("ESTOQUE")->SetDisplayFormat("#,##0.00");
  produtos_.FieldByName("VALIDADE")->SetDisplayFormat("dd/mm/yyyy");
  // The price list and the stock of the day of the invoice (the demo database keeps neither).
  const double precos[] = {dados_.total / dados_.peso, 62.40, 150.00};
  const double estoques[] = {12480.75, 8530.40, 320.00};
  const int validades[] = {14, 14, 180};
  // The three example values repeat through i % 3: the fourth material gets the price, stock and
  // shelf life of the first. The first price is the invoice's total divided by its weight, so the
  // listing agrees with the unit price that NFe calculates for the same material.
  for (size_t i = 0; i < dados_.materiais.size(); ++i) {
    const Material& m = dados_.materiais[i];
    produtos_.Append();
    produtos_.FieldByName("CODIGO")->SetAsInteger(m.codigo);
    produtos_.FieldByName("DESCRICAO")->SetAsString(m.descricao);
    produtos_.FieldByName("UNIDADE")->SetAsString(m.unidade);
    // Stored already rounded to cents, so that the total below is made from the prices people see.
    produtos_.FieldByName("PRECO")->SetAsFloat(Centavos(precos[i % 3]));
    produtos_.FieldByName("ESTOQUE")->SetAsFloat(estoques[i % 3]);
    // Adds whole days to the invoice's date, such as 14 for the first material.
    produtos_.FieldByName("VALIDADE")->SetAsDateTime(dados_.data + validades[i % 3]);
    produtos_.Post();
  }
  // The widths here and those of the heading line below have to be changed together. A row starts
  // with one space and puts another before each cell, which matches the two spaces at the start of
  // the heading.
  const std::vector<std::pair<const char*, size_t>> colunas = {{"CODIGO", 7}, {"DESCRICAO", 38}, {"UNIDADE", 4},
                                                               {"PRECO", 12}, {"ESTOQUE", 12},   {"VALIDADE", 10}};
  auto direita = [](const std::string& c) { return c == "PRECO" || c == "ESTOQUE"; };
  Linha("  " + Celula("Código", 7) + " " + Celula("Produto", 38) + " " + Celula("Un", 4) + " " +
        Celula("Preço (R$)", 12, true) + " " + Celula("Estoque", 12, true) + " Validade");
  double total = 0;
  for (produtos_.First(); !produtos_.Eof(); produtos_.Next()) {
    std::string linha = " ";
    for (const auto& [campo, largura] : colunas)
      linha += " " + Celula(produtos_.FieldByName(campo)->DisplayText(), largura, direita(campo));
    // The last cell is padded to its width as well; trimming takes off the blanks at the end of
    // the line.
    Linha(rtl::TrimRight(linha));
    // Added up without rounding; the two decimals appear only when the total is printed.
    total += produtos_.FieldByName("PRECO")->AsFloat() * produtos_.FieldByName("ESTOQUE")->AsFloat();
  }
  Linha("  " + std::to_string(produtos_.RecordCount()) + " produtos; valor do estoque R$ " +
        rtl::FormatFloat("#,##0.00", total) + " em " + rtl::FormatDateTime("dd/mm/yyyy", dados_.data));
}

// Works in stages that each throw on failure: fill the template, convert it to XML, compare the
// access key, sign, validate, write. The file therefore exists only for an NF-e that passed them.
void DemoCamadas::NFe() {
  // Forgets the path of an earlier run, so a failure below cannot leave it pointing at an old
  // file.
  arquivoNFe_.clear();
  const fs::path pasta = fs::path(out_) / "nfe";
  // The access key the database holds for the invoice gives the NF-e its number, series and code.
  if (dados_.chave.size() != 44)
    throw std::runtime_error("a nota " + std::to_string(dados_.nota) + " não tem chave de acesso");
  const Complemento& dest = ComplementoCliente(dados_.cliente);
  const Material& item = dados_.materiais.front();
  // Rounded before the taxes are calculated, because it is also the base printed beside them. With
  // 10,000.00, ICMS is 1,700.00 at 17% when customer and company share a state and 1,200.00 at 12%
  // otherwise; PIS is 165.00 and COFINS 760.00. The same comparison of states picks idDest and
  // CFOP, so the four fields change together.
  const double vProd = Centavos(dados_.total);
  // The first lot takes 60% of the weight, rounded to three decimals, and the second gets what is
  // left, not 40% rounded apart, so that the two add up to the item. A weight of 1234.567 gives
  // 740.740 and 493.827.
  const double qLote1 = std::round(dados_.peso * 0.6 * 1000) / 1000;
  const std::string dia = rtl::FormatDateTime("yyyy-mm-dd", dados_.data);
  // The 44 digits of an access key are state (2), year and month (4), CNPJ (14), model (2), series
  // (3), number (9), issue type (1), random code (8) and check digit (1). Counting from 0, the
  // series is at 22 and the code at 35. stoi takes off the leading zeros, 001 becoming 1, as the
  // series field is written without them. Reusing both is what lets the converter arrive at the
  // key the database already holds.
  const std::string lote0 =
      Preenche(kLoteTx2, {{"cNF", dados_.chave.substr(35, 8)},
                          {"serie", std::to_string(std::stoi(dados_.chave.substr(22, 3)))},
                          {"nNF", std::to_string(dados_.nota)},
                          {"dhEmi", dia + "T" + rtl::FormatDateTime("hh:nn:ss", dados_.data) + "-04:00"},
                          {"idDest", dados_.clienteUf == dados_.empresaUf ? "1" : "2"},
                          {"CFOP", dados_.clienteUf == dados_.empresaUf ? "5101" : "6101"},
                          {"pICMS", dados_.clienteUf == dados_.empresaUf ? "17.00" : "12.00"},
                          {"vICMS", Decimal(Centavos(vProd * (dados_.clienteUf == dados_.empresaUf ? 0.17 : 0.12)), 2)},
                          {"emit.CNPJ", dados_.empresaCnpj},
                          {"emit.xNome", dados_.empresa},
                          {"emit.xFant", "KORDA"},
                          {"emit.xLgr", kEmpresa.logradouro},
                          {"emit.nro", kEmpresa.numero},
                          {"emit.xBairro", kEmpresa.bairro},
                          {"emit.cMun", kEmpresa.codigoMunicipio},
                          {"emit.xMun", kEmpresa.municipio},
                          {"emit.UF", dados_.empresaUf},
                          {"emit.CEP", kEmpresa.cep},
                          {"emit.IE", kEmpresa.ie},
                          {"dest.CNPJ", dest.cnpj},
                          {"dest.xNome", dados_.clienteNome},
                          {"dest.xLgr", dest.logradouro},
                          {"dest.nro", dest.numero},
                          {"dest.xBairro", dest.bairro},
                          {"dest.cMun", dest.codigoMunicipio},
                          {"dest.xMun", dest.municipio},
                          {"dest.UF", dados_.clienteUf},
                          {"dest.CEP", dest.cep},
                          {"dest.IE", dest.ie},
                          {"cProd", std::to_string(item.codigo)},
                          {"xProd", item.descricao},
                          {"uCom", item.unidade},
                          {"qCom", Decimal(dados_.peso, 4)},
                          {"vUnCom", Decimal(vProd / dados_.peso, 10)},
                          {"vProd", Decimal(vProd, 2)},
                          {"vPIS", Decimal(Centavos(vProd * 0.0165), 2)},
                          {"vCOFINS", Decimal(Centavos(vProd * 0.076), 2)},
                          {"qLote1", Decimal(qLote1, 3)},
                          {"qLote2", Decimal(dados_.peso - qLote1, 3)},
                          {"dFab", rtl::FormatDateTime("yyyy-mm-dd", dados_.data - 3)},
                          {"dVal", rtl::FormatDateTime("yyyy-mm-dd", dados_.data + 14)},
                          {"marca", dados_.marca}});

  vizNFeModel::TvizNFeConverter conversor;
  // HostDir is joined to the name without a separator, so it has to end in one.
  conversor.SetDiretorioTemplates(vizPaths::HostDir() + "templates");
  // Saved before the conversion and the checks, so the homologation steps have the text even if
  // this step fails further on.
  loteNota_ = lote0;
  std::string lote = conversor.ConvertToXml(lote0, "4.00", vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o);
  while (!lote.empty() && (lote.back() == '\n' || lote.back() == '\r')) lote.pop_back();
  // With the line breaks at the end removed, one left in the middle means a second NF-e, and
  // nothing left means the converter produced none.
  if (lote.empty() || lote.find('\n') != std::string::npos)
    throw std::runtime_error("o lote deveria dar exatamente uma NF-e");
  const std::string chave = vizNFeUtils::ExtrairChaveNFe(lote);
  // The converter builds the key from the TX2 fields, so a difference here says that one of them
  // departs from the invoice in the database: the month of issue, the CNPJ, the series, the number
  // or the code.
  if (chave != dados_.chave)
    throw std::runtime_error("a chave " + chave + " não é a da nota no banco (" + dados_.chave + ")");
  if (!vizNFeUtils::ValidarDigitoChaveNFe(chave, vizNFeUtils::vm60))
    throw std::runtime_error("o dígito verificador da chave " + chave + " não confere");
  Linha("  nota " + std::to_string(dados_.nota) + ": chave de acesso " + chave +
        " (a do banco do ERP; dígito verificador confere)");

  // A throw-away certificate: a fresh test CA issues an e-CNPJ-like certificate of the issuer.
  crypto::TestCertificateMaker ac("Korda AC de Teste");
  crypto::TestCertificateRequest pedido;
  // Brazilian company certificates carry the name and the CNPJ in the subject, joined by a colon;
  // the test certificate follows that form.
  pedido.commonName = rtl::AnsiUpperCase(dados_.empresa) + ":" + dados_.empresaCnpj;
  pedido.cnpj = dados_.empresaCnpj;
  const crypto::TestCertificate emitido = ac.Issue(pedido);
  const auto certificado = crypto::Certificate::FromPem(emitido.certificatePem, emitido.privateKeyPem);
  // The NF-e is wrapped in its root element before signing, not after. The digest is taken over
  // the canonical form of infNFe, which includes the namespace inherited from NFe, so adding the
  // root later would break the signature.
  std::string assinado = crypto::SignXml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + lote + "</NFe>",
      "infNFe", certificado);
  // Checked on the same text that is validated and saved below, so what is reported here holds for
  // the file.
  const crypto::SignatureCheck conferida = crypto::VerifyXmlSignature(assinado);
  if (!conferida.valid) throw std::runtime_error("a assinatura não confere: " + conferida.reason);
  Linha("  assinada com certificado de teste (" + emitido.subject + "): assinatura conferida");

  // Written only when it validates against the schemas shipped with the module.
  const fs::path esquemas = fs::path(vizPaths::SchemasDir()) / "nfe" / "PL_009_V4";
  // Tested before canonical, which would throw a less helpful error for a folder that does not
  // exist.
  if (!fs::is_directory(esquemas)) throw std::runtime_error("esquemas PL_009_V4 não encontrados em " + Rel(esquemas));
  xml::SchemaValidator validador(fs::canonical(esquemas).string());
  validador.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
  const auto erros = validador.ValidateText(assinado);
  if (!erros.empty()) {
    std::string texto = std::to_string(erros.size()) + " erro(s) no esquema PL_009_V4";
    // The message shows the first five errors at most, after giving the full count; one wrong
    // element can bring a long list with it.
    for (size_t i = 0; i < erros.size() && i < 5; ++i)
      texto += "; linha " + std::to_string(erros[i].line) + ": " + erros[i].text;
    throw std::runtime_error(texto);
  }
  Linha("  validada no esquema PL_009_V4 (nfe_v4.00.xsd): sem erros");
  fs::create_directories(pasta);
  const fs::path arquivo = pasta / (chave + "-nfe.xml");
  // Written byte for byte. Indenting or changing the content of infNFe at this point would
  // invalidate the signature.
  rtl::SaveFileBytes(arquivo.string(), assinado);
  // Set last, so a path here means that a signed and validated file was written.
  arquivoNFe_ = arquivo.string();
  Linha("  gravada em " + Rel(arquivo));
}

void DemoCamadas::NFeHomologacao() {
#if KORDA_DEMO_SEFAZ
  // Takes the TX2 that NFe left in loteNota_, which is empty when that step stopped before filling
  // the template. The lambda sends the lines of the other module through Linha, so they come out
  // in order on the same stream.
  const int n = DemoNFeHomologacao(out_, loteNota_, [this](const std::string& l) { Linha(l); });
  Linha("  " + std::to_string(n) + " NF-e autorizadas com arquivo do destinatário");
#else
  throw std::runtime_error("a SEFAZ de homologação local não foi compilada (compile com os testes)");
#endif
}

void DemoCamadas::RecipientesNFe() {
#if KORDA_DEMO_SEFAZ
  DemoRecipientesNFe(out_, loteNota_, [this](const std::string& l) { Linha(l); });
#else
  throw std::runtime_error("a SEFAZ de homologação local não foi compilada (compile com os testes)");
#endif
}

// Besides printing the slips, checks that slip and remittance describe the same account: the bar
// code of bank 341 and the header of its remittance file are produced by separate code, and their
// account digits are compared at the end.
void DemoCamadas::Boletos() {
  using namespace bkCobranca;
  const fs::path pasta = fs::path(out_) / "boletos";
  fs::create_directories(pasta);
  std::string contaNoCodigo;
  for (const std::string banco : {"341", "104"}) {
    // A new title for each bank, so that no field set for 341 remains in the slip of 104.
    TbkTitulo t;
    PreencheTitulo(t, banco, dados_);
    const TbkCobCodBar codigo = t.CodigoBarra();
    Linha("  banco " + banco + " agência " + t.Cedente.ContaBancaria.CodigoAgencia + " beneficiário " +
          t.Cedente.CodigoCedente + "-" + t.Cedente.DigitoCodigoCedente + ", nosso número " + t.NossoNumero + "-" +
          t.CalcularDigitoNossoNumero() + ", vencimento " + rtl::FormatDateTime("dd/mm/yyyy", t.DataVencimento) +
          ", R$ " + rtl::FormatCurr("#,##0.00", t.ValorDocumento));
    Linha("    código de barras " + codigo.Codigo);
    Linha("    linha digitável  " + codigo.LinhaDigitavel());
    // The bank's free field carries agency, account and its digit (positions 32-41).
    if (banco == "341") contaNoCodigo = codigo.Codigo.substr(31, 10);
  }
  TbkCobranca remessa;
  remessa.NumeroArquivo = 1;
  // Dates count days, so 14 hours are 14 * 3600 / 86400, about 0.5833 of a day, added to the
  // invoice's date.
  remessa.DataArquivo = dados_.data + (14 * 3600.0) / 86400.0;
  remessa.LayoutArquivo = laCNAB400;
  remessa.NomeArquivo = (pasta / "341-remessa-cnab400.rem").string();
  TbkTitulo t;
  // Filled by the same function and data as the slip above, which is what makes the comparison
  // below meaningful.
  PreencheTitulo(t, "341", dados_);
  remessa.Titulos.Add(t);
  if (!remessa.GerarRemessa()) throw std::runtime_error("o banco 341 não gerou a remessa CNAB 400");
  // The header record names the account (agency, "00", account, digit at positions 27-38).
  std::ifstream lida(remessa.NomeArquivo, std::ios::binary);
  std::string cabecalho;
  // The header is the first line of the file. Binary mode leaves a carriage return at its end,
  // well after the positions read here.
  std::getline(lida, cabecalho);
  // Agency 0057, account 12345 and digit 7 stand in the header as 005700123457; skipping the two
  // zeros gives 0057123457, the same ten characters cut from the bar code. A header too short to
  // hold them gives an empty text, which cannot match and so ends in the error below.
  const std::string contaNaRemessa = cabecalho.size() >= 38 ? cabecalho.substr(26, 4) + cabecalho.substr(32, 6) : "";
  if (contaNaRemessa != contaNoCodigo)
    throw std::runtime_error("a remessa descreve a conta " + contaNaRemessa + ", o boleto a " + contaNoCodigo);
  Linha("  remessa CNAB 400 do banco 341 gravada em " + Rel(remessa.NomeArquivo) + " (" +
        std::to_string(fs::file_size(remessa.NomeArquivo)) + " bytes): a mesma conta e dígito do boleto");
}

// The slips of banks 341 and 104 as their PDFs and, beside each, its pictures (the standard form in
// black and white and its payment slip alone, whose bar codes read); then the managers' slip generation
// of receivable 9702, whose 104 account is close to the end of its our-number range: the range window
// opens before the slip and the user closes it.
void DemoCamadas::ImagemBoletoEFaixa() {
  using namespace bkCobranca;
  const fs::path pasta = fs::path(out_) / "boletos";
  fs::create_directories(pasta);
  for (const std::string banco : {"341", "104"}) {
    TbkTitulo t;
    PreencheTitulo(t, banco, dados_);
    std::vector<std::string> instrucoes;
    const fs::path pdf = GerarPDF(t, "X", "A", instrucoes, pasta.string());
    // Both picture names come from the path GerarPDF returned, so they stay beside the PDF
    // whatever name it chose: x.pdf gives x.png and x-ficha.png.
    fs::path png = pdf, ficha = pdf;
    png.replace_extension(".png");
    ficha.replace_filename(pdf.stem().string() + "-ficha.png");
    rtl::SaveFileBytes(png.string(), ImagemBoleto(t));
    rtl::SaveFileBytes(ficha.string(), ImagemFichaCompensacao(t));
    Linha("  boleto do banco " + banco + " em " + Rel(pdf) + " e suas imagens em " + Rel(png) + " e " + Rel(ficha) +
          ", código de barras " + t.CodigoBarra().Codigo);
  }
  // Held until the end of the method: the query below and the slip generation reach the database
  // by the name Data_Base, not through this variable.
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  // Receivable 9702 of note 7001, listed for the managers' slip generation (IN-list key 9).
  db::TQuery q("Data_Base");
  // Inserted only if receivable 9702 has no row yet, so the step can be repeated on the same
  // database without duplicating the link.
  q.SQL.Add("INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO,");
  q.SQL.Add("  SEQUENCIAL_NOTA_SAIDA) SELECT 9702, 0, 7001 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM");
  q.SQL.Add("  KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9702)");
  q.ExecSQL();
  // The IN list outlives this call and is found by its key alone. It is emptied before use, so
  // that entries left by others do not bring in more receivables, and again afterwards, so that
  // 7001 does not reach the next user of key 9.
  U_KORDA::LimpaClausulaIn(9);
  U_KORDA::InsereClausulaIn(9, rtl::Variant(7001));
  // The scripted user waits for the range window and presses its exit button. The window is modal
  // to the generation, so the answer has to be prepared before the generation starts.
  auto usuario = ui::ScriptedUiDriver::FromText("expect-form F_MensagemNossoNumero\nclick B_Sair\n");
  bool gerado = false;
  {
    // The script is in force just within this block. The result is kept in a variable declared
    // outside it, so the IN list can be cleared before the outcome is judged.
    ui::ScopedUiDriver scoped(usuario);
    printing::TGeracaoBoleto geracao;
    geracao.CodigoEmpresa = 1;
    gerado = geracao.GerenciarGeracaoBoleto(printing::opGerar, false, false);
  }
  U_KORDA::LimpaClausulaIn(9);
  bool aberta = false;
  // The driver recorded what was shown during the generation; an entry of kind "tela" with the
  // form's name proves that the window really opened.
  for (const ui::ShownText& s : usuario->Shown())
    if (s.Kind == "tela" && s.Title == "F_MensagemNossoNumero") {
      aberta = true;
      Linha("  geração de boletos dos gerenciadores, título 9702 (conta 9104, banco 104): janela \"" + s.Text +
            "\" aberta antes do boleto e fechada em \"Ok\"" + (gerado ? ", boleto gerado" : ""));
    }
  // The window is tested before the slip: if both are missing, the message points to the first
  // thing that went wrong.
  if (!aberta) throw std::runtime_error("a janela da faixa de nosso-número não abriu");
  if (!gerado) throw std::runtime_error("o boleto do título 9702 não foi gerado");
}

void DemoCamadas::Relatorios() {
  const fs::path pasta = fs::path(out_) / "relatorios";
  fs::create_directories(pasta);
  // Makes the step independent of the earlier one: if the product step failed or left nothing, the
  // table is built now and its lines are printed here.
  if (!produtos_.Active() || produtos_.IsEmpty()) Produtos();

  // The report keeps a pointer to this pipeline, so it is declared first and outlives the report.
  report::DataSetPipeline itens(produtos_);
  // The company name is put into the JSON text before it is parsed, so it must not hold quotes or
  // backslashes.
  report::Report listagem(report::ReportDefinition::Parse(Preenche(kListagem, {{"empresa", dados_.empresa}})));
  listagem.SetPipeline(&itens);
  const fs::path pdf = pasta / "produtos.pdf";
  listagem.RenderPdf(pdf.string());
  // The pages are counted after rendering, which is what lays them out.
  const size_t paginas = listagem.Pages().size();
  Linha("  listagem de produtos (" + std::to_string(paginas) + (paginas == 1 ? " página" : " páginas") +
        ") gravada em " + Rel(pdf));

  // A page of the text printer as the certificate forms use it: rows and columns, condensed items.
  report::TRDprint impressora;
  // The page size is set before Abrir: 30 rows of 80 columns, inside which the positions below
  // must stay.
  impressora.TamanhoQteLinhas = 30;
  impressora.TamanhoQteColunas = 80;
  impressora.Abrir();
  impressora.ImpF(2, 20, "CERTIFICADO SANITÁRIO - DEMONSTRAÇÃO", {report::TFonte::negrito});
  impressora.Imp(4, 2, "Estabelecimento: " + rtl::AnsiUpperCase(dados_.empresa));
  impressora.Imp(5, 2, "CNPJ: " + dados_.empresaCnpjFormatado);
  impressora.Imp(6, 2, "Nota fiscal: " + std::to_string(dados_.nota) + " - destinatário: " + dados_.clienteNome);
  impressora.Imp(7, 2, "Produto");
  impressora.Imp(7, 50, "Quantidade");
  impressora.Imp(7, 66, "Validade");
  int linha = 8;
  // Rows 8 to 19 take twelve products at most; more are left out so that the list cannot run into
  // the issue date at row 26.
  for (produtos_.First(); !produtos_.Eof() && linha < 20; produtos_.Next(), ++linha) {
    // A description may have 60 characters, but there are 48 columns between its start at 2 and
    // the quantity at 50, so it is printed in condensed type while the other two cells keep the
    // normal width.
    impressora.ImpF(linha, 2, produtos_.FieldByName("DESCRICAO")->AsString(), {report::TFonte::comp17});
    impressora.Imp(
        linha, 50,
        produtos_.FieldByName("ESTOQUE")->DisplayText() + " " + produtos_.FieldByName("UNIDADE")->AsString());
    impressora.Imp(linha, 66, produtos_.FieldByName("VALIDADE")->DisplayText());
  }
  impressora.Imp(26, 2, "Emitido em " + rtl::FormatDateTime("dd/mm/yyyy", dados_.data));
  // The page is closed before its text is taken, so the last line printed is part of what ToText
  // returns.
  impressora.Fechar();
  const fs::path txt = pasta / "certificado.txt";
  rtl::SaveFileBytes(txt.string(), impressora.ToText());
  Linha("  página da impressora de texto gravada em " + Rel(txt));
}

}  // namespace host
