/*
 * Builds printable documents and stores them beside the business rows they print. Two report
 * templates are JSON text, and the contract is an ODT package assembled through a temporary zip
 * file and returned as bytes. The seeding routine first inserts the plain rows, then the layout
 * fields, and at last binds templates, document and query texts as parameters. Template fields and
 * document markers are tied by name to the columns of the stored queries, so a renamed column has
 * to be renamed in both places. The caller owns the transaction.
 */
#include "erpdb/SeedImpressao.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <zip.h>

#include "platform/db/SqlExecutor.h"
#include "platform/rtl/SysUtils.h"

namespace erpdb {

namespace {

using rtl::Variant;

// Runs a statement that has one parameter, :b, bound as a blob. Binding lets templates full of
// quotes, and the zip's binary bytes, reach the database without being written as SQL literals.
void Blob(db::TDatabase& d, const std::string& sql, const std::string& bytes) {
  db::ExecParams p{{"b", db::BindValue{Variant(bytes), data::ftBlob}, db::ParamDir::In}};
  d.Execute(sql, p);
}

// Its two fields, NUMERO_DOCUMENTO and SUBCONTRATADO_NOME, are the two columns of the query stored
// for row 48521. The title's width of 180 is the printable width of the page: 210 for A4 less a
// margin of 15 on each side.
const char* const kDeclaracao = R"({
  "name": "DECLARACAO TRANSPORTADORA",
  "title": "Declaração da Transportadora",
  "pipeline": "RBpp_CTe",
  "page": {"size": "A4", "margins": 15},
  "font": {"family": "DejaVu Sans", "size": 10},
  "bands": [
    {"kind": "detail", "name": "Declaracao", "height": 60, "elements": [
      {"type": "text", "x": 0, "y": 0, "width": 180, "height": 8, "text": "DECLARAÇÃO", "align": "center", "font": {"size": 14, "bold": true}},
      {"type": "text", "x": 0, "y": 14, "width": 40, "height": 6, "text": "CT-e nº"},
      {"type": "text", "x": 40, "y": 14, "width": 60, "height": 6, "field": "NUMERO_DOCUMENTO"},
      {"type": "text", "x": 0, "y": 22, "width": 40, "height": 6, "text": "Transportadora"},
      {"type": "text", "x": 40, "y": 22, "width": 140, "height": 6, "field": "SUBCONTRATADO_NOME"},
      {"type": "text", "x": 0, "y": 30, "width": 180, "height": 12, "wordWrap": true,
       "text": "Declaramos que a carga acima foi recebida em perfeitas condições de conservação e temperatura."}
    ]}
  ]
})";

// The column names are what the contract's markers ask for. The inner joins give no row for a CT-e
// without a trip or a subcontractor, while the LEFT JOIN keeps one without a freight letter and
// leaves VALOR_FRETE null. The CT-e ids are read from KORDA.CLAUSULA_IN under key 17, so they must
// be put there before the query runs. G and D follow the session's numeric characters: 5000 prints
// as 5.000,00 or 5,000.00.
const char* const kSqlContrato =
    "SELECT C.NUMERO_DOCUMENTO, C.SERIE, S.NOME SUBCONTRATADO_NOME, S.CPF_CNPJ SUBCONTRATADO_CPF_CNPJ, "
    "TO_CHAR(CF.TOTAL_SUBCONTRATACAO, 'FM999G999G990D00') VALOR_FRETE, C.PRODUTO_PREDOMINANTE "
    "FROM KORDA_FIS.CTE C JOIN KORDA_FIS.CTE_VIAGEM V ON V.ID_CTE = C.ID_CTE "
    "JOIN KORDA_VEN.ENTIDADE S ON S.ID_ENTIDADE = V.ID_ENTIDADE_SUBCONTRATADO "
    "LEFT JOIN KORDA_FIS.CTE_CARTA_FRETE CF ON CF.ID_CTE = C.ID_CTE "
    "WHERE C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 17)";

}  // namespace

// The items sit in a nested subReport with its own pipeline, apart from the invoice's single
// detail band. Their totals use x 130 and width 30, aligned right, like VALOR_TOTAL in the band
// above, so the column lines up under the invoice total; moving one means moving the other.
std::string LayoutNotaFormulario() {
  return R"({
  "name": "NOTA FORMULARIO 18X18",
  "title": "Nota Fiscal",
  "pipeline": "RBpp_NotaFiscal",
  "page": {"size": "A4", "margins": 8},
  "font": {"family": "DejaVu Sans", "size": 8},
  "bands": [
    {"kind": "detail", "name": "Nota", "height": 40, "elements": [
      {"type": "text", "x": 120, "y": 0, "width": 40, "height": 5, "field": "NUMERO_DOCUMENTO", "align": "right", "font": {"size": 11, "bold": true}},
      {"type": "text", "x": 0, "y": 0, "width": 110, "height": 5, "field": "NOME_EMIT", "font": {"bold": true}},
      {"type": "text", "x": 0, "y": 6, "width": 50, "height": 4, "field": "NATUREZA_OPERACAO"},
      {"type": "text", "x": 140, "y": 6, "width": 20, "height": 4, "field": "SAIDA"},
      {"type": "text", "x": 0, "y": 12, "width": 110, "height": 4, "field": "NOME_DEST"},
      {"type": "text", "x": 115, "y": 12, "width": 45, "height": 4, "field": "CNPJ_CPF_DEST"},
      {"type": "text", "x": 0, "y": 17, "width": 110, "height": 4, "field": "ENDERECO_DEST"},
      {"type": "text", "x": 115, "y": 17, "width": 45, "height": 4, "field": "MUNICIPIO_DEST"},
      {"type": "text", "x": 0, "y": 23, "width": 30, "height": 4, "text": "Emissão"},
      {"type": "text", "x": 30, "y": 23, "width": 30, "height": 4, "field": "DATA_EMISSAO"},
      {"type": "text", "x": 100, "y": 23, "width": 30, "height": 4, "text": "Total R$"},
      {"type": "text", "x": 130, "y": 23, "width": 30, "height": 4, "field": "VALOR_TOTAL", "align": "right"}
    ]},
    {"kind": "subReport", "name": "Itens", "pipeline": "RBpp_ItemNota", "bands": [
      {"kind": "detail", "name": "Item", "height": 5, "elements": [
        {"type": "text", "x": 0, "y": 0, "width": 20, "height": 4, "field": "CODIGO_PRODUTO"},
        {"type": "text", "x": 22, "y": 0, "width": 80, "height": 4, "field": "DESCRICAO"},
        {"type": "text", "x": 104, "y": 0, "width": 20, "height": 4, "field": "QUANTIDADE", "align": "right"},
        {"type": "text", "x": 130, "y": 0, "width": 30, "height": 4, "field": "TOTAL_ITEM", "align": "right"}
      ]}
    ]}
  ]
})";
}

std::string ContratoOdt() {
  // The markers are written as &lt;&lt; and &gt;&gt; because a bare < would break the XML; a
  // reader sees << and >> again after parsing. The bold span T1 covers only the first part of
  // NUMERO_DOCUMENTO, and the series marker is in lower case while the query's column is SERIE, so
  // it matches only if letter case is ignored.
  const std::string conteudo =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">"
      "<office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
      "fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
      "<office:body><office:text>"
      "<text:h text:outline-level=\"1\">CONTRATO DE PRESTAÇÃO DE SERVIÇO DE TRANSPORTE</text:h>"
      "<text:p>Contratado: &lt;&lt;SUBCONTRATADO_NOME&gt;&gt;, CNPJ/CPF &lt;&lt;SUBCONTRATADO_CPF_CNPJ&gt;&gt;.</text:p>"
      "<text:p>Objeto: o transporte de &lt;&lt;PRODUTO_PREDOMINANTE&gt;&gt; do CT-e nº "
      "<text:span text:style-name=\"T1\">&lt;&lt;NUMERO_</text:span>DOCUMENTO&gt;&gt; série &lt;&lt;serie&gt;&gt;.</text:p>"
      "<text:p>Valor do frete: R$ &lt;&lt;VALOR_FRETE&gt;&gt;.</text:p>"
      "<text:p>Observação: &lt;&lt;OBSERVACAO_CONTRATO&gt;&gt;</text:p>"
      "</office:text></office:body></office:document-content>\n";
  // The package's table of contents: the root entry repeats the media type stored in the mimetype
  // entry, and the two must stay equal. A further part added to the zip needs its own file-entry
  // here.
  const std::string manifesto =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
      "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>\n";
  // This has to be a writable array, since mkstemp replaces the six X characters in place with the
  // name it picked.
  char caminho[] = "/tmp/korda-contrato-XXXXXX";
  const int fd = mkstemp(caminho);
  if (fd < 0) throw rtl::Exception("Não foi possível criar o modelo de contrato.");
  close(fd);
  // mkstemp was used only to obtain an unused name. The empty file it made must go, because
  // ZIP_EXCL below makes zip_open fail when the file exists.
  std::remove(caminho);
  int erro = 0;
  zip_t* z = zip_open(caminho, ZIP_CREATE | ZIP_EXCL, &erro);
  if (!z) throw rtl::Exception("Não foi possível criar o modelo de contrato.");
  // Adds one entry to the open archive. The 0 passed to zip_source_buffer tells libzip that it
  // doesn't own the buffer, and the bytes are read only when zip_close writes the archive, so each
  // text given here has to live until then.
  auto adiciona = [&](const char* nome, const std::string& texto, bool guardado) {
    zip_source_t* s = zip_source_buffer(z, texto.data(), texto.size(), 0);
    const zip_int64_t i = zip_file_add(z, nome, s, ZIP_FL_ENC_UTF_8);
    // zip_file_add takes over the source only when it succeeds; on failure it still belongs to
    // this code and has to be freed here.
    if (i < 0) {
      zip_source_free(s);
      throw rtl::Exception("Não foi possível criar o modelo de contrato.");
    }
    // The package's media type comes first and uncompressed, as the format requires.
    if (guardado) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
  };
  // Kept in a named string and not passed as a literal: a temporary would be destroyed after the
  // call, before zip_close reads its bytes.
  const std::string tipo = "application/vnd.oasis.opendocument.text";
  // Nothing has been written to disk at this stage, so a failed entry only needs the archive
  // handle discarded before the exception goes on to the caller.
  try {
    adiciona("mimetype", tipo, true);
    adiciona("META-INF/manifest.xml", manifesto, false);
    adiciona("content.xml", conteudo, false);
  } catch (...) {
    zip_discard(z);
    throw;
  }
  // The zip is really written here. When zip_close fails it leaves the handle open, so it must be
  // discarded to free it.
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw rtl::Exception("Não foi possível criar o modelo de contrato.");
  }
  // Binary mode keeps the zip's bytes unchanged. The name is removed once the content is in
  // memory, even though the stream is still open, which POSIX allows, and the caller receives the
  // whole package in a string.
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  std::remove(caminho);
  return s.str();
}

// Some rows point ahead to rows written later: category 4801 names layout 4801, and the query rows
// 48511 and 48521 name models 4851 and 4852, which the Blob calls further down insert. The set is
// therefore complete only when the whole routine has run.
void SeedImpressao(db::TDatabase& d) {
  // The amounts of invoice 4821 agree across its tables: 25 kg at 39.9 give 997.5, and 35 kg at
  // 8.57142857 give 300 after rounding, so the total is 1297.5 and the net weight 60. A change to
  // an item has to be carried into both header rows, since nothing here recalculates them.
  const char* seed[] = {
      // Company 8 prints its invoices on paper.
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, ENDERECO, NUMERO, "
      "CEP) VALUES (8, 'Frigorífico Papel Ltda', 'Frigo Papel', 'MS', 'Três Lagoas', '48.555.666/0001-32', "
      "'Rua do Formulário', '18', '79600-000')",
      "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (8, 0)",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_LAYOUT_NOTA_FISCAL) VALUES "
      "(4801, 'Venda em formulário', 4801), (4802, 'Remessa sem layout', NULL)",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, "
      "SERIE, DATA_EMISSAO, CATEGORIA, NOME_DEST, CNPJ_CPF_DEST, VALOR_TOTAL, PESO_BRUTO, PESO_LIQUIDO) VALUES (4821, 8, "
      "'D', 1, 1001, 1, TO_DATE('2024-03-05', 'YYYY-MM-DD'), 4801, 'Açougue Boi Gordo Ltda', '11222333000181', "
      "1297.5, 62.5, 60)",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL_NFE (ID_NOTA_FISCAL, NATUREZA_OPERACAO, LOGRADOURO_DEST, NUMERO_DEST, "
      "MUNICIPIO_DEST, UF_DEST, TOTAL_PRODUTOS) VALUES (4821, '5101VENDA DE PRODUÇÃO', 'Rua Central', '9', "
      "'Campo Grande', 'MS', 1297.5)",
      "INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, QUANTIDADE, VALOR_UNITARIO, UNIDADE_MEDIDA, NCM) "
      "VALUES (48211, 4821, 25, 39.9, 'KG', '02013000'), (48212, 4821, 35, 8.57142857, 'KG', '02062000')",
      "INSERT INTO KORDA_NFE.ITEM_NOTA_NFE (ID_ITEM_NOTA, CODIGO_PRODUTO, DESCRICAO, TOTAL_ITEM, QUANTIDADE_TRIBUTAVEL) "
      "VALUES (48211, '96001', 'Picanha', 997.5, 25), (48212, '96004', 'Costela', 300, 35)",
      // One expedition layout per text format, over the same fields.
      "INSERT INTO KORDA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT, DESCRICAO, FORMATO) VALUES (4811, 'Largura fixa', 'F'), "
      "(4812, 'Ponto e vírgula', 'P'), (4813, 'Vírgula', 'T'), (4814, 'Barra vertical', 'I')",
      // The freight letter of CT-e 4831 (company 1), carried by a subcontracted carrier.
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, RG_INSCRICAO, ENDERECO, NUMERO_ENDERECO, CIDADE, UF, "
      "FONE) VALUES (4841, 'Transportes Rodabem Ltda', '98.765.432/0001-98', '283000111', 'Av. do Frete', '50', "
      "'Dourados', 'MS', '67 3411-0000'), (4842, 'Atacado Boi Bom Ltda', '11.222.333/0001-81', '283999000', "
      "'Rua Central', '9', 'Campinas', 'SP', NULL), (4843, 'José da Silva Motorista', NULL, NULL, NULL, NULL, "
      "'Dourados', 'MS', '67 99999-0000')",
      "INSERT INTO KORDA_RH.FUNCIONARIO (NOME, CODIGO_FUNCIONARIO, CPF, RG, CNH, ID_ENTIDADE) VALUES "
      "('José da Silva Motorista', 4843, '12345678909', '1234567', '01234567890', 4843)",
      "INSERT INTO KORDA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, PLACA, UF_PLACA, DESCRICAO, MARCA, CIDADE_PLACA) VALUES "
      "(4844, 'ABC1D23', 'MS', 'CAVALO MECANICO', 'Volvo', 'Dourados')",
      "INSERT INTO KORDA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, "
      "CHAVE_ACESSO, DATA_EMISSAO, EMITENTE_ID_ENTIDADE, TOMADOR_PAPEL, ID_ENTIDADE_REMETENTE, ID_ENTIDADE_RECEBEDOR, "
      "ID_ENTIDADE_TOMADOR, PRODUTO_PREDOMINANTE, QUANTIDADE_CARGA, UNIDADE_CARGA, VALOR_TOTAL_CARGA, "
      "VALOR_PRESTACAO_SERVICO_TOTAL, TIPO_CTE) VALUES (4831, 1, 1, 2345, 'A', 1, "
      "'50241212345678000195570010000023451000023456', TO_DATE('2024-12-10', 'YYYY-MM-DD'), 4842, 4, 4842, 4842, 4842, "
      "'CARNE BOVINA RESFRIADA', 12500, 'KG', 150000, 5000, 0)",
      "INSERT INTO KORDA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE, SUBCONTRATACAO, ID_ENTIDADE_SUBCONTRATADO, "
      "VALOR_SEGURO_CARTA_FRETE, VALOR_PEDAGIO_CARTA_FRETE, VALOR_ADIANTAMENTO, VALOR_INSS, VALOR_SEST_SENAT, "
      "VALOR_IRRF) VALUES (4831, 4831, 1, 4841, 80, 150, 2000, 100, 50, 0)",
      "INSERT INTO KORDA_FIS.CTE_VIAGEM_VEICULO (ID_CTE_VIAGEM, ORDEM, CODIGO_EQUIPAMENTO) VALUES (4831, 1, 4844)",
      "INSERT INTO KORDA_FIS.CTE_MOTORISTA (ID_CTE_MOTORISTA, ID_CTE, CODIGO_FUNCIONARIO) VALUES (4831, 4831, 4843)",
      "INSERT INTO KORDA_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO_DOCUMENTO, NUMERO) VALUES (4831, 4831, 1, "
      "'1005')",
      "INSERT INTO KORDA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, VALOR_SUBCONTRATACAO, "
      "TOTAL_SUBCONTRATACAO, QUANTIDADE_ENTREGUE, PERCENTUAL_TOLERANCIA, TIPO_TOLERANCIA, OUTROS_DESCONTOS) VALUES "
      "(4831, 4831, 4800, 5000, 12500, 0.5, 'T', 300)",
      // The contract and the declaration the DEMO user's document group may print.
      "INSERT INTO KORDA.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (4861, 'Documentos de transporte')",
      "INSERT INTO KORDA.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (4861, 'DEMO')",
      "INSERT INTO KORDA.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES "
      "(4862, 4861, 'Transporte')",
      "INSERT INTO KORDA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, ID_QUERY_MASTER, "
      "PESQUISA) VALUES (48511, 4851, 'Contrato', NULL, 0), (48521, 4852, 'CTe', NULL, 0)",
      "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA) SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM "
      "KORDA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1)",
      "UPDATE KORDA_VEN.PARAMETROS SET ID_MODELO_DOCUMENTO_CONTRATO = 4851, SERIE_CERTIFICADO = '1', "
      "GRAUS_CERTIFICADO = '0', VIAS_CERTIFICADO = 3, INFORMAR_NUMERO_SIF = 1, IMPRIME_DADOS_CERTIFICADO = 0 "
      "WHERE CODIGO_EMPRESA = 1",
      "INSERT INTO KORDA_VEN.DOCUMENTOS_TRANSPORTADORA (ID_DOCUMENTOS_TRANSPORTADORA, CODIGO_EMPRESA, ID_ENTIDADE, "
      "ID_MODELO_DOCUMENTO) VALUES (4853, 1, 4842, 4852)",
      "UPDATE KORDA.CONFIG_KORDA SET IMPRIME_GUIA_TRANSITO = 'ex_impressao_guia_transito_ostrel', "
      "IMPRIME_CERTIFICADO_INSPECAO = 'ex_impressao_certificado_sanitario_ostrel'",
  };
  // The order matters for company 1's parameters: its row is first inserted if absent, so the
  // UPDATE that follows has a row to change. The last UPDATE has no WHERE and sets the export
  // names on all rows of KORDA.CONFIG_KORDA.
  for (const char* s : seed) d.Execute(s);
  // Each text holds a field name and its format with the quotes between them, while the INSERT
  // below adds the outer quotes. For layout 4811 and the first entry the values become (4811,
  // 'NUMERO_NOTA', '000000', 1).
  const std::pair<int, const char*> campos[] = {{1, "NUMERO_NOTA', '000000"}, {2, "DATA_EMISSAO', 'yyyymmdd"},
                                                {3, "CODIGO_PRODUTO', 'XXXXXX"}, {4, "DESCRICAO_PRODUTO', 'XXXXXXXXXXXXXXX"},
                                                {5, "QUANTIDADE', '000000,000"}, {6, "VALOR_TOTAL_ITEM', '0000000000,00"}};
  // Four layouts with six fields each make 24 rows. The bounds must follow the layout ids inserted
  // above; the fields are the same in all of them, so the layouts differ in description and format
  // letter only.
  for (int layout = 4811; layout <= 4814; ++layout)
    for (const auto& [ordem, campo] : campos)
      d.Execute("INSERT INTO KORDA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM) VALUES (" +
                std::to_string(layout) + ", '" + campo + "', " + std::to_string(ordem) + ")");
  // This is the layout that category 4801 already names, which links invoice 4821 to its printed
  // form.
  Blob(d, "INSERT INTO KORDA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (4801, "
          "'NOTA FORMULARIO 18X18', :b)",
       LayoutNotaFormulario());
  // Folder 4862 belongs to document group 4861, whose user is DEMO; that chain ties the model to
  // the user. The type is 'O' here, for the ODT package, and 'R' for the report template stored
  // next.
  Blob(d, "INSERT INTO KORDA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, MODELO, TIPO, "
          "ID_GRUPO_DOCUMENTO_PASTA) VALUES (4851, 'CONTRATO PRESTACAO SERVICO', 'contrato_transporte.odt', :b, 'O', 4862)",
       ContratoOdt());
  Blob(d, "INSERT INTO KORDA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, MODELO, TIPO, "
          "ID_GRUPO_DOCUMENTO_PASTA) VALUES (4852, 'DECLARACAO TRANSPORTADORA', 'declaracao.json', :b, 'R', 4862)",
       kDeclaracao);
  // The query's row was inserted earlier without its text. Binding the text spares doubling the
  // quotes around the number format inside it, and it goes as ftMemo because it is characters, not
  // bytes.
  db::ExecParams p{{"c", db::BindValue{Variant(std::string(kSqlContrato)), data::ftMemo}, db::ParamDir::In}};
  d.Execute("UPDATE KORDA.MODELO_DOCUMENTO_QUERY SET COMANDO_SQL = :c WHERE ID_MODELO_DOCUMENTO_QUERY = 48511", p);
  // The declaration needs only the number and the subcontractor's name, so it leaves out the
  // freight letter, but it takes its CT-e ids from the same key 17 as the contract.
  const std::string declaracao =
      "SELECT C.NUMERO_DOCUMENTO, S.NOME SUBCONTRATADO_NOME FROM KORDA_FIS.CTE C "
      "JOIN KORDA_FIS.CTE_VIAGEM V ON V.ID_CTE = C.ID_CTE JOIN KORDA_VEN.ENTIDADE S ON S.ID_ENTIDADE = "
      "V.ID_ENTIDADE_SUBCONTRATADO WHERE C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 17)";
  // Only the value changes; the parameter keeps its name c, its memo type and its direction, which
  // the second UPDATE needs as well.
  p[0].bind.value = Variant(declaracao);
  d.Execute("UPDATE KORDA.MODELO_DOCUMENTO_QUERY SET COMANDO_SQL = :c WHERE ID_MODELO_DOCUMENTO_QUERY = 48521", p);
}

}  // namespace erpdb
