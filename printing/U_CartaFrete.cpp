/*
 * Selects freight letters by CT-e, splits them into first prints and reprints, and prints or
 * previews each as one A4 page holding three copies. The layout is built once as JSON and parsed
 * into a single report object that the whole class shares, so texts, visibility and marks set for
 * one letter stay there until something sets them again. A run starts from the CT-es the caller
 * left under IN-list key 1, sorts them into keys 5 and 6, opens one query per key and records
 * emissions before the output. While the report runs, a handler on its detail band fills in what
 * the main query does not carry: notices, titles, invoice numbers and vehicles. The draft marks
 * must be set before the print, because the print step itself does not touch them.
 */
#include "printing/U_CartaFrete.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "forms/Componentes.h"
#include "forms/U_Preview.h"
#include "frame/U_KORDA.h"
#include "platform/data/Field.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "printing/ImpressoraAplicacao.h"

namespace U_CartaFrete {

namespace {

using nlohmann::json;

// Database alias that the queries here are created with, both the two public ones and the
// short-lived local ones.
const char* const kAlias = "Data_Base";
// Display format in two halves, the first for positive values and zero, the second for negative
// ones, which keep their minus sign; both show two decimals.
const char* const kMoeda = "#,0.00;-#,0.00";

// One letter per CT-e of the selection under the given key, the company's own fleet left out
// (a subcontractor that is a carrier whose CPF/CNPJ is the CNPJ of a company of the ERP).
const char* const kSqlCartas =
    "SELECT CF.SEQUENCIAL_CARTA_FRETE,\n"
    "       LPAD(TO_CHAR(TO_NUMBER(TO_CHAR(C.SERIE) || TO_CHAR(C.NUMERO_DOCUMENTO))), 13, '0') NUMERO_CARTA_FRETE,\n"
    "       C.ID_CTE, C.SERIE, C.NUMERO_DOCUMENTO, C.CHAVE_ACESSO, C.DATA_EMISSAO, C.EMITENTE_ID_ENTIDADE,\n"
    "       V.ID_CTE_VIAGEM, V.REGISTRO_CIOT, CF.TOTAL_SUBCONTRATACAO,\n"
    "       NVL(V.VALOR_SEGURO_CARTA_FRETE, 0) VALOR_SEGURO, NVL(V.VALOR_PEDAGIO_CARTA_FRETE, 0) VALOR_PEDAGIO,\n"
    "       NVL(V.VALOR_INSS, 0) VALOR_INSS, NVL(V.VALOR_SEST_SENAT, 0) VALOR_SISTSENAT, NVL(V.VALOR_IRRF, 0) VALOR_IRRF,\n"
    "       CF.VALOR_SUBCONTRATACAO VALOR_COMBINADO, CF.QUANTIDADE_ENTREGUE, CF.PERCENTUAL_TOLERANCIA,\n"
    "       CF.TIPO_TOLERANCIA, NVL(CF.OUTROS_DESCONTOS, 0) OUTROS_DESCONTOS,\n"
    "       NVL(V.VALOR_ADIANTAMENTO, 0) SUBCONTRATADO_ADIANTAMENTO,\n"
    // Other discounts print on the letter but are not taken from the balance.
    "       NVL(CF.TOTAL_SUBCONTRATACAO, 0) - NVL(V.VALOR_INSS, 0) - NVL(V.VALOR_SEST_SENAT, 0)\n"
    "         - NVL(V.VALOR_ADIANTAMENTO, 0) - NVL(V.VALOR_PEDAGIO_CARTA_FRETE, 0) - NVL(V.VALOR_IRRF, 0)\n"
    "         - NVL(V.VALOR_SEGURO_CARTA_FRETE, 0) SALDO_RECEBER,\n"
    "       C.VALOR_PRESTACAO_SERVICO_TOTAL, C.VALOR_TOTAL_CARGA,\n"
    "       E.RAZAO_SOCIAL EMITENTE_RAZAO_SOCIAL, E.NOME_FANTASIA EMITENTE_NOME_FANTASIA, E.CGC EMITENTE_CNPJ,\n"
    "       D.INSCRICAO_ESTADUAL EMITENTE_INSCRICAO_ESTADUAL, E.ENDERECO EMITENTE_LOGRADOURO, E.NUMERO EMITENTE_NUMERO,\n"
    "       E.ENDERECO || ' - ' || E.NUMERO EMITENTE_LOGRADOURO_COMPLETO, E.CEP EMITENTE_CEP, E.CIDADE EMITENTE_CIDADE,\n"
    "       E.UF EMITENTE_UF, E.CEP || ' - ' || E.CIDADE || ' - ' || E.NUMERO EMITENTE_CEP_COMPLETO,\n"
    "       T.NOME TOMADOR_RAZAO_SOCIAL, T.NOME_FANTASIA TOMADOR_NOME_FANTASIA, T.CPF_CNPJ TOMADOR_CNPJ,\n"
    "       T.RG_INSCRICAO TOMADOR_INSCRICAO_ESTADUAL, T.ENDERECO TOMADOR_LOGRADOURO, T.NUMERO_ENDERECO TOMADOR_NUMERO,\n"
    "       T.ENDERECO || ' - ' || T.NUMERO_ENDERECO TOMADOR_LOGRADOURO_COMPLETO, T.CEP TOMADOR_CEP,\n"
    "       T.CIDADE TOMADOR_CIDADE, T.UF TOMADOR_UF,\n"
    "       M.NOME MOTORISTA_NOME, M.CPF MOTORISTA_CPF, M.RG MOTORISTA_RG, ME.FONE MOTORISTA_FONE,\n"
    "       ME.CIDADE MOTORISTA_CIDADE, ME.UF MOTORISTA_UF, M.CNH MOTORISTA_CNH, M.VALIDADE_CNH MOTORISTA_VALIDADE_CNH,\n"
    "       M.NUMERO_PIS,\n"
    "       S.NOME SUBCONTRATADO_NOME, S.ENDERECO || ', ' || S.NUMERO_ENDERECO SUBCONTRATADO_ENDERECO,\n"
    "       S.CIDADE SUBCONTRATADO_CIDADE, S.UF SUBCONTRATADO_UF, S.FONE SUBCONTRATADO_FONE,\n"
    "       S.CPF_CNPJ SUBCONTRATADO_CPF_CNPJ, S.RG_INSCRICAO SUBCONTRATADO_RG_INSCRICAO,\n"
    "       EX.NOME || ' - ' || EX.ENDERECO EXPEDIDOR, RE.NOME || ' - ' || RE.ENDERECO RECEBEDOR,\n"
    "       C.PRODUTO_PREDOMINANTE, TO_CHAR(C.QUANTIDADE_CARGA) || ' ' || C.UNIDADE_CARGA QUANTIDADE,\n"
    "       (SELECT MIN(F.NOME) FROM KORDA_RH.FUNCIONARIO F WHERE UPPER(TRIM(F.USERNAME)) = UPPER(TRIM(USER))) FUNCINARIO,\n"
    "       CASE WHEN CF.TIPO_TOLERANCIA = 'T' THEN 'X' END MARCA_TOTAL,\n"
    "       CASE WHEN CF.TIPO_TOLERANCIA = 'P' THEN 'X' END MARCA_DIFERENCA\n"
    "  FROM KORDA_FIS.CTE_CARTA_FRETE CF\n"
    "  JOIN KORDA_FIS.CTE C ON C.ID_CTE = CF.ID_CTE\n"
    "  LEFT JOIN KORDA_FIS.CTE_VIAGEM V ON V.ID_CTE = C.ID_CTE\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_FIS.EMPRESA_DADOS_NFE D ON D.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORDA_VEN.ENTIDADE T ON T.ID_ENTIDADE = DECODE(C.TOMADOR_PAPEL, 0, C.ID_ENTIDADE_REMETENTE,\n"
    "       1, C.ID_ENTIDADE_EXPEDIDOR, 2, C.ID_ENTIDADE_RECEBEDOR, 3, C.ID_ENTIDADE_DESTINATARIO, C.ID_ENTIDADE_TOMADOR)\n"
    "  LEFT JOIN KORDA_FIS.CTE_MOTORISTA CM ON CM.ID_CTE_MOTORISTA =\n"
    "       (SELECT MIN(X.ID_CTE_MOTORISTA) FROM KORDA_FIS.CTE_MOTORISTA X WHERE X.ID_CTE = C.ID_CTE)\n"
    "  LEFT JOIN KORDA_RH.FUNCIONARIO M ON M.CODIGO_FUNCIONARIO = CM.CODIGO_FUNCIONARIO\n"
    "  LEFT JOIN KORDA_VEN.ENTIDADE ME ON ME.ID_ENTIDADE = M.ID_ENTIDADE\n"
    "  LEFT JOIN KORDA_VEN.ENTIDADE S ON S.ID_ENTIDADE = V.ID_ENTIDADE_SUBCONTRATADO\n"
    "  LEFT JOIN KORDA_VEN.ENTIDADE EX ON EX.ID_ENTIDADE = C.ID_ENTIDADE_EXPEDIDOR\n"
    "  LEFT JOIN KORDA_VEN.ENTIDADE RE ON RE.ID_ENTIDADE = C.ID_ENTIDADE_RECEBEDOR\n"
    " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
    "   AND C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = :CHAVE)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORDA_VEN.TRANSPORTADORA TR\n"
    "                     JOIN KORDA_VEN.ENTIDADE TE ON TE.ID_ENTIDADE = TR.ID_ENTIDADE\n"
    "                     JOIN KORDA_FIS.EMPRESA EM ON REPLACE(REPLACE(REPLACE(EM.CGC, '.', ''), '/', ''), '-', '') =\n"
    "                          REPLACE(REPLACE(REPLACE(TE.CPF_CNPJ, '.', ''), '/', ''), '-', '')\n"
    "                    WHERE TR.ID_ENTIDADE = V.ID_ENTIDADE_SUBCONTRATADO)\n"
    " ORDER BY C.SERIE, C.NUMERO_DOCUMENTO";

// Columns of kSqlCartas that AbreCartas gives the money format. A money column added to the query
// has to be added here too, or it prints unformatted. The balance among them is already net: a
// total of 1000 with INSS 110, SEST/SENAT 25, advance 300, toll 50, IRRF 15 and insurance 20 gives
// 480, and OUTROS_DESCONTOS of 30 would leave it at 480.
const char* const kCamposMoeda[] = {"TOTAL_SUBCONTRATACAO", "VALOR_SEGURO",      "VALOR_PEDAGIO",
                                    "VALOR_INSS",           "VALOR_SISTSENAT",   "VALOR_IRRF",
                                    "VALOR_COMBINADO",      "OUTROS_DESCONTOS",  "SUBCONTRATADO_ADIANTAMENTO",
                                    "SALDO_RECEBER",        "VALOR_TOTAL_CARGA", "VALOR_PRESTACAO_SERVICO_TOTAL"};

// ---- The letter's layout: three copies on one A4 page, each a left column of the common blocks
// and a right column of the copy's own (millimetres from the band's top-left corner). ----

json Texto(const std::string& nome, double x, double y, double w, const std::string& texto, double tamanho = 7,
           bool negrito = false) {
  // The height of 3.6 mm suits one line of the default size; callers with larger type or several
  // lines overwrite "height" on the returned object before adding it.
  return {{"type", "text"}, {"name", nome}, {"x", x}, {"y", y}, {"width", w}, {"height", 3.6}, {"text", texto},
          {"font", {{"size", tamanho}, {"bold", negrito}}}};
}

// Starts from a Texto with an empty text, then swaps the "text" key for "field", so the element
// takes its value from the query row instead of a fixed string.
json Campo(const std::string& nome, double x, double y, double w, const std::string& campo, double tamanho = 7,
           bool negrito = false) {
  json j = Texto(nome, x, y, w, "", tamanho, negrito);
  j.erase("text");
  j["field"] = campo;
  // A value longer than its place prints smaller, never cut.
  j["shrinkToFit"] = true;
  return j;
}

// Drawing context of one copy: the element list shared by the three copies, the copy's number and
// its top on the page. The number ends each element name, which keeps names apart between copies
// and lets the printing code find them again. Par and Valor add y0 themselves and take a y counted
// from the copy's top; code that adds elements directly has to add y0 on its own.
struct Copia {
  json& e;
  int n;
  double y0;
  // A label and its field on one line.
  void Par(double x, double y, const std::string& rotulo, double wr, const std::string& campo, double wc) {
    // The names come from the column, so a column goes through Par only once per copy:
    // ID_CTE_VIAGEM in copy 2 gives "lblID_CTE_VIAGEM2" and "txtID_CTE_VIAGEM2".
    e.push_back(Texto("lbl" + campo + std::to_string(n), x, y0 + y, wr, rotulo));
    e.push_back(Campo("txt" + campo + std::to_string(n), x + wr, y0 + y, wc, campo));
  }
  // A money line: label, "R$" and the value aligned right, in a label's width of wr (the value's
  // place is 24 mm, or 20 in the two columns of the arrival-weight block).
  void Valor(double x, double y, const std::string& rotulo, const std::string& campo, const std::string& nome,
             double wr = 40, double wv = 24) {
    // The element name is given apart from the column, because one column can stand in two blocks
    // of the same copy: in copy 3 VALOR_SEGURO is both Motorista2 and Peso2.
    e.push_back(Texto("lbl" + nome + std::to_string(n), x, y0 + y, wr, rotulo));
    e.push_back(Texto("lblRS" + nome + std::to_string(n), x + wr, y0 + y, 5, "R$"));
    // A line without a column keeps its label and "R$" and gets no value element, as for the
    // missing goods, which the query does not supply.
    if (campo.empty()) return;
    json c = Campo("txt" + nome + std::to_string(n), x + wr + 5, y0 + y, wv, campo);
    c["align"] = "right";
    e.push_back(c);
  }
};

// Adds what the three copies have in common: issuer, letter number and bar code, owner, driver,
// vehicles, goods and the hidden draft mark. The right column below the bar code is left to
// Definicao.
void Comum(Copia& c) {
  json& e = c.e;
  const int n = c.n;
  const std::string s = std::to_string(n);
  const double y = c.y0;
  // Placed without a picture; Imprime puts the logo's bytes into the three images before the first
  // print.
  e.push_back({{"type", "image"}, {"name", "imgLogo" + s}, {"x", 0}, {"y", y}, {"width", 22}, {"height", 14}});
  e.push_back(Campo("txtEmitente" + s, 24, y, 100, "EMITENTE_RAZAO_SOCIAL", 9, true));
  e.push_back(Texto("lblCnpjEmitente" + s, 24, y + 4.5, 9, "CNPJ"));
  e.push_back(Campo("txtCnpjEmitente" + s, 33, y + 4.5, 32, "EMITENTE_CNPJ"));
  e.push_back(Texto("lblIEEmitente" + s, 66, y + 4.5, 20, "Inscr. Estadual"));
  e.push_back(Campo("txtIEEmitente" + s, 86, y + 4.5, 38, "EMITENTE_INSCRICAO_ESTADUAL"));
  e.push_back(Texto("lblEnderecoEmitente" + s, 24, y + 8, 13, "Endereço"));
  e.push_back(Campo("txtEnderecoEmitente" + s, 37, y + 8, 87, "EMITENTE_LOGRADOURO_COMPLETO"));
  e.push_back(Texto("lblCepEmitente" + s, 24, y + 11.5, 8, "CEP"));
  e.push_back(Campo("txtCepEmitente" + s, 32, y + 11.5, 92, "EMITENTE_CEP_COMPLETO"));
  // The number's line leaves room above for the third copy's second title line.
  e.push_back(Texto("lblNumero" + s, 127, y + 7, 6, "Nº", 8, true));
  e.push_back(Campo("txtNumero" + s, 133, y + 7, 40, "NUMERO_CARTA_FRETE", 8, true));
  // The bar code reads the same column as the printed number, so both show the 13 digits with
  // their leading zeros.
  e.push_back({{"type", "barcode"}, {"name", "bcNumero" + s}, {"symbology", "code128"}, {"field", "NUMERO_CARTA_FRETE"},
               {"x", 127}, {"y", y + 10.5}, {"width", 60}, {"height", 7}});
  c.Par(0, 18, "Data de Emissão", 21, "DATA_EMISSAO", 20);
  c.Par(42, 18, "Viagem", 10, "ID_CTE_VIAGEM", 16);
  c.Par(0, 21.5, "Chave CT-e", 15, "CHAVE_ACESSO", 110);
  c.Par(0, 25.5, "Proprietário", 16, "SUBCONTRATADO_NOME", 74);
  c.Par(92, 25.5, "Fone", 7, "SUBCONTRATADO_FONE", 26);
  c.Par(0, 29, "Endereço", 12, "SUBCONTRATADO_ENDERECO", 78);
  c.Par(92, 29, "Cidade", 9, "SUBCONTRATADO_CIDADE", 24);
  c.Par(0, 32.5, "UF", 5, "SUBCONTRATADO_UF", 8);
  c.Par(14, 32.5, "CNPJ / CPF", 15, "SUBCONTRATADO_CPF_CNPJ", 32);
  c.Par(62, 32.5, "Insc. Est. / RG", 20, "SUBCONTRATADO_RG_INSCRICAO", 43);
  c.Par(0, 36.5, "Motorista", 13, "MOTORISTA_NOME", 60);
  c.Par(74, 36.5, "CPF", 6, "MOTORISTA_CPF", 22);
  c.Par(103, 36.5, "RG", 5, "MOTORISTA_RG", 17);
  c.Par(0, 40, "Fone", 7, "MOTORISTA_FONE", 24);
  c.Par(32, 40, "Cidade", 9, "MOTORISTA_CIDADE", 30);
  c.Par(72, 40, "UF", 5, "MOTORISTA_UF", 8);
  c.Par(86, 40, "CNH", 6, "MOTORISTA_CNH", 33);
  c.Par(0, 43.5, "Vencimento CNH", 22, "MOTORISTA_VALIDADE_CNH", 20);
  c.Par(44, 43.5, "PIS", 5, "NUMERO_PIS", 30);
  // Four vehicle rows, 3.3 mm apart, at 47.5, 50.8, 54.1 and 57.4 mm. NUMERO_PLACA1 and the like
  // are not columns of the query: they serve to name the elements, such as "txtNUMERO_PLACA23" for
  // vehicle 2 in copy 3, and PreparaCarta replaces the field with the vehicle's text. More rows
  // here need the same limit in its loop.
  for (int v = 1; v <= 4; ++v) {
    const double yl = 47.5 + (v - 1) * 3.3;
    const std::string k = std::to_string(v);
    c.Par(0, yl, "Placa", 8, "NUMERO_PLACA" + k, 18);
    c.Par(27, yl, "Marca", 9, "MARCA_VEICULO" + k, 40);
    c.Par(77, yl, "Cidade", 9, "CIDADE_PLACA" + k, 28);
    c.Par(115, yl, "UF", 4, "UF_PLACA" + k, 6);
  }
  e.push_back(Texto("lblMercadoria" + s, 0, y + 61, 125, "M E R C A D O R I A    T R A N S P O R T A D A ", 7, true));
  c.Par(0, 64.5, "Natureza Carga", 20, "PRODUTO_PREDOMINANTE", 40);
  c.Par(62, 64.5, "Valor Mercadoria", 23, "VALOR_TOTAL_CARGA", 38);
  c.Par(0, 68, "Quant kg/ton/m³", 21, "QUANTIDADE", 39);
  e.push_back(Texto("lblNotaFiscal" + s, 62, y + 68, 16, "Nota Fiscal"));
  // Empty until PreparaCarta writes the list of document numbers for the letter being printed.
  e.push_back(Texto("txtNotaFiscal" + s, 78, y + 68, 47, ""));
  c.Par(0, 71.5, "Local de Coleta", 21, "EXPEDIDOR", 40);
  c.Par(62, 71.5, "Local de Entrega", 22, "RECEBEDOR", 41);
  // The draft mark, in large grey type across the copy. It starts hidden, and MarcasRascunho finds
  // it by this name to show or hide it.
  json rasc = Texto("lblSemValor" + s, 20, y + 28, 160, "Sem Valor", 60, true);
  rasc["height"] = 25;
  rasc["color"] = "#B0B0B0";
  rasc["align"] = "center";
  rasc["visible"] = false;
  e.push_back(rasc);
}

// Paying customer's block for the right column, used by copies 1 and 3. The y is counted from the
// copy's top, and the block takes about 14 mm below it (last line at y + 10.5).
void Pagador(Copia& c, double y) {
  c.Par(127, y, "Cliente Pagador", 21, "TOMADOR_RAZAO_SOCIAL", 49);
  c.Par(127, y + 3.5, "CNPJ", 7, "TOMADOR_CNPJ", 25);
  c.Par(160, y + 3.5, "IE", 4, "TOMADOR_INSCRICAO_ESTADUAL", 33);
  c.Par(127, y + 7, "Endereço", 12, "TOMADOR_LOGRADOURO_COMPLETO", 58);
  c.Par(127, y + 10.5, "CEP", 6, "TOMADOR_CEP", 15);
  c.Par(149, y + 10.5, "Cidade", 9, "TOMADOR_CIDADE", 30);
  c.Par(189, y + 10.5, "UF", 4, "TOMADOR_UF", 5);
}

// Driver's account of the freight, used by copy 2 at 18 mm and by copy 3 at 36 mm. From y it runs
// down to about y + 41.3, so in copy 2 it ends at 59.3, just above the "Obs." line at 59.5;
// another line in the table would run into it.
void ComposicaoMotorista(Copia& c, double x, double y) {
  const std::string s = std::to_string(c.n);
  c.Valor(x, y, "Frete Combinando", "VALOR_COMBINADO", "FreteCombinado");
  c.e.push_back(Texto("lblPesoChegada" + s, x, c.y0 + y + 3.5, 40, "Peso Chegada"));
  c.Par(x + 40, y + 3.5, "Tolerância %", 17, "PERCENTUAL_TOLERANCIA", 13);
  c.e.push_back(Texto("lblDescontarQuebras" + s, x, c.y0 + y + 7, 24, "Descontar Quebras"));
  // The tick boxes are drawn empty, and the X comes from a field laid over each. The query gives
  // MARCA_TOTAL for a TIPO_TOLERANCIA of 'T' and MARCA_DIFERENCA for 'P'; with another value or
  // null both boxes stay empty.
  c.e.push_back({{"type", "box"}, {"name", "boxTotal" + s}, {"x", x + 25}, {"y", c.y0 + y + 7.3}, {"width", 3},
                 {"height", 3}});
  c.e.push_back(Campo("txtMarcaTotal" + s, x + 25.6, c.y0 + y + 7, 3, "MARCA_TOTAL"));
  c.e.push_back(Texto("lblTotal" + s, x + 29, c.y0 + y + 7, 10, "Total"));
  c.e.push_back({{"type", "box"}, {"name", "boxDiferenca" + s}, {"x", x + 40}, {"y", c.y0 + y + 7.3}, {"width", 3},
                 {"height", 3}});
  c.e.push_back(Campo("txtMarcaDiferenca" + s, x + 40.6, c.y0 + y + 7, 3, "MARCA_DIFERENCA"));
  c.e.push_back(Texto("lblDiferenca" + s, x + 44, c.y0 + y + 7, 14, "Diferença"));
  // Label and column of each money line, in printing order. An empty column prints the label and
  // "R$" alone.
  const std::pair<const char*, const char*> linhas[] = {
      {"Adiantamento de Frete", "SUBCONTRATADO_ADIANTAMENTO"},
      {"(-) Seguro", "VALOR_SEGURO"},
      {"(-) Falta Mercadorias kg", ""},
      {"(-) Pedagio", "VALOR_PEDAGIO"},
      {"Saldo a Receber", "SALDO_RECEBER"},
      {"(-) Imp Renda na Fonte", "VALOR_IRRF"},
      {"(-) INSS", "VALOR_INSS"},
      {"(-) SEST/SENAT", "VALOR_SISTSENAT"},
      {"(-) Outros", "OUTROS_DESCONTOS"}};
  // The first line starts at y + 10.5 and each next one 3.4 mm lower, so the ninth starts at y +
  // 37.7.
  double yl = y + 10.5;
  int k = 0;
  for (const auto& [rotulo, campo] : linhas) {
    // Elements are numbered by position, so inserting or moving a line renames those after it.
    c.Valor(x, yl, rotulo, campo, "Motorista" + std::to_string(++k));
    yl += 3.4;
  }
}

// Builds the whole report definition as JSON. One detail band fills the page, so each row of the
// query prints on a page of its own: A4 less two margins of 6.35 mm leaves 197.3 by 284.3 mm, and
// the band is 284 high.
json Definicao() {
  json bands = json::array();
  json e = json::array();
  // Top of each copy within the band. Copy 1 has 77 mm, copy 2 has 80 and copy 3 the remaining
  // 127, which its weight block, address and signatures need.
  const double inicio[] = {0, 77, 157};
  const char* titulos[] = {"ADIANTAMENTO DE FRETE", "MOTORISTA", "CARTA FRETE"};
  for (int n = 1; n <= 3; ++n) {
    Copia c{e, n, inicio[n - 1]};
    const std::string s = std::to_string(n);
    Comum(c);
    // Copies 1 and 2 have one fixed title. Copy 3 has two title lines that PreparaCarta rewrites
    // for each letter, so the first has a name of its own, "lblTipoCarta", and is shown or hidden
    // separately; "lblTitulo3" follows the header like the titles of the other copies.
    if (n < 3) {
      json t = Texto("lblTitulo" + s, 127, c.y0, 70, titulos[n - 1], 11, true);
      t["height"] = 4.6;
      e.push_back(t);
    } else {
      json t = Texto("lblTipoCarta", 127, c.y0, 70, titulos[2], 11, true);
      t["height"] = 4.6;
      e.push_back(t);
      e.push_back(Texto("lblTitulo3", 127, c.y0 + 4.4, 70, "RODOVIÁRIO DE BENS", 6.5, true));
    }
    if (n == 1) {
      Pagador(c, 18);
      c.Valor(127, 33, "Adiantamento de Frete", "SUBCONTRATADO_ADIANTAMENTO", "Adiantamento");
      c.Valor(127, 36.5, "Outros", "OUTROS_DESCONTOS", "Outros");
      c.Par(127, 40, "Reimpresso por:", 21, "FUNCINARIO", 49);
    } else if (n == 2) {
      ComposicaoMotorista(c, 127, 18);
      e.push_back(Texto("lblObs2", 127, c.y0 + 59.5, 8, "Obs."));
    } else {
      Pagador(c, 18);
      e.push_back(Texto("lblComposicaoMotorista", 127, c.y0 + 32.5, 70,
                        "C O M P O S I Ç Ã O   D O   D O   F R E T E   -   M O T O R I S T A", 5.5, true));
      ComposicaoMotorista(c, 127, 36);
      e.push_back(Texto("lblComposicaoPeso", 0, c.y0 + 76, 125,
                        "C O M P O S I Ç Ã O   D O   D O   F R E T E   -   P E S O   C H E G A D A ", 7, true));
      const std::pair<const char*, const char*> linhas[] = {
          {"Valor do Frete", "TOTAL_SUBCONTRATACAO"}, {"( - ) Seguro", "VALOR_SEGURO"},
          {"( - ) Pedagio", "VALOR_PEDAGIO"},         {"( - ) INSS", "VALOR_INSS"},
          {"( - ) SEST/SENAT", "VALOR_SISTSENAT"},    {"( - ) Adiantamento", "SUBCONTRATADO_ADIANTAMENTO"},
          {"( - ) Falta Mercadorias Kg", ""},         {"( - ) IRRF", "VALOR_IRRF"},
          {"( - ) Outros", "OUTROS_DESCONTOS"},       {"Saldo a Receber", "SALDO_RECEBER"}};
      // The ten lines of the arrival-weight block go in two columns of five, both starting at 79.5
      // mm.
      double yl = 79.5;
      int k = 0;
      for (const auto& [rotulo, campo] : linhas) {
        // Two columns of 60 mm in the 125 of the left side: nothing of the first reaches the second.
        const double x = k < 5 ? 0 : 64;
        ++k;
        c.Valor(x, yl, rotulo, campo, "Peso" + std::to_string(k), 35, 20);
        // k is already raised here, so after the fifth line the height goes back to 79.5 and the
        // sixth starts the second column at x = 64. Each column ends with a line at 93.1 mm, above
        // the address title at 97.5.
        yl = k == 5 ? 79.5 : yl + 3.4;
      }
      e.push_back(Texto("lblCorrespondencia", 0, c.y0 + 97.5, 125, "ENDEREÇO PARA CORRESPONDÊNCIA", 7, true));
      e.push_back(Campo("txtCorrespondencia", 0, c.y0 + 101, 125, "EMITENTE_LOGRADOURO_COMPLETO"));
      e.push_back(Campo("txtCorrespondenciaCep", 0, c.y0 + 104.5, 125, "EMITENTE_CEP_COMPLETO"));
      c.Par(0, 108.5, "Reimpresso por:", 21, "FUNCINARIO", 60);
      e.push_back({{"type", "line"}, {"name", "linFuncionario"}, {"x", 0}, {"y", c.y0 + 119}, {"width", 60},
                   {"height", 0}});
      e.push_back(Campo("txtFuncionario", 0, c.y0 + 115, 60, "FUNCINARIO"));
      e.push_back(Texto("lblNomeFuncionario", 0, c.y0 + 119.5, 60, "Nome do Funcionário"));
      e.push_back({{"type", "line"}, {"name", "linAssinatura"}, {"x", 70}, {"y", c.y0 + 119}, {"width", 55},
                   {"height", 0}});
      e.push_back(Texto("lblAssinatura", 70, c.y0 + 119.5, 55, "Assinatura"));
    }
    // Notice box, placed below the last block of each copy's right column: at 45, 63 or 82 mm. Its
    // text stays empty here and is written by PreparaCarta for each letter.
    json memo = Texto("memoAviso" + s, 127, c.y0 + (n == 1 ? 45 : n == 2 ? 63 : 82), 70, "", 7, true);
    memo["height"] = 16;
    memo["wordWrap"] = true;
    e.push_back(memo);
    if (n < 3)
      e.push_back({{"type", "line"}, {"name", "linCorte" + s}, {"x", 0}, {"y", inicio[n] - 1.5}, {"width", 197.3},
                   {"height", 0}, {"lineWidth", 0.1}});
  }
  // Imprime attaches its handler to the band by this name, so the two must change together.
  bands.push_back({{"kind", "detail"}, {"name", "ppDetailBand7"}, {"height", 284}, {"elements", e}});
  return {{"name", "ppCartaFrete"},
          {"title", "Carta Frete"},
          {"page", {{"size", "A4"}, {"orientation", "portrait"}, {"margins", 6.35}}},
          {"font", {{"family", "DejaVu Sans"}, {"size", 7}}},
          {"bands", bands}};
}

// The reprint question: its text, and "Modo Rascunho." checked at first.
bool PerguntaReimpressao(const std::string& numeros, bool& rascunho) {
  // The form is created here and freed on both ways out, normal and by exception.
  auto* f = ui::Create<ui::TForm>(ui::Application());
  f->SetName("ReimpressaoCartaFrete");
  f->Caption = "Reimpressão de Carta frete";
  f->Height = 150;
  f->BorderStyle = ui::TFormBorderStyle::bsDialog;
  auto* l = Componentes::Novo<ui::TLabel>(f, "Message", f);
  l->Caption = "Carta Frete  Nº [" + numeros + "] já impressa.\rDeseja reimprimir?";
  auto* cb = Componentes::Novo<ui::TCheckBox>(f, "ModoRascunho", f);
  cb->Caption = "Modo Rascunho.";
  cb->Width = 300;
  cb->Top = 100;
  cb->Left = 8;
  cb->SetChecked(true);
  auto* sim = Componentes::Novo<ui::TButton>(f, "Yes", f);
  sim->Caption = "&Sim";
  // A button's modal result closes the form and becomes what ShowModal returns; only "Sim" makes
  // the function return true.
  sim->ModalResult = ui::mrYes;
  auto* nao = Componentes::Novo<ui::TButton>(f, "No", f);
  nao->Caption = "&Não";
  nao->ModalResult = ui::mrNo;
  ui::TModalResult r = ui::mrNone;
  try {
    r = f->ShowModal();
    // Read while the form still exists, and whichever button closed it; the caller uses it only
    // after a yes.
    rascunho = cb->Checked();
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();
  return r == ui::mrYes;
}

}  // namespace

// The query builds the same kind of number for itself with LPAD, so a change of format has to be
// made in both places.
std::string NumeroCartaFrete(const std::string& serie, const std::string& numero) {
  const std::string digitos = rtl::Trim(serie) + rtl::Trim(numero);
  long long n = 0;
  // Parsing as a number drops leading zeros of the series ("001" and "2345" give 12345) and checks
  // the input at the same time. It throws when both parts are blank, when a character is left
  // over, as in "23A", and when the number does not fit a long long.
  auto r = std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
  if (digitos.empty() || r.ec != std::errc() || r.ptr != digitos.data() + digitos.size())
    throw rtl::Exception("Série e número do CT-e inválidos para a carta frete: \"" + serie + "\", \"" + numero + "\".");
  const std::string t = std::to_string(n);
  // Pads up to 13 digits; a longer number is returned whole, not cut.
  return t.size() >= 13 ? t : std::string(13 - t.size(), '0') + t;
}

// Parses the layout once for the object's life. No query is opened yet; that happens in
// AbreCartas.
TCartaFrete::TCartaFrete()
    : Q_CartaFrete(kAlias),
      Q_CartaFreteImpressa(kAlias),
      relatorio_(std::make_unique<report::Report>(report::ReportDefinition::Parse(Definicao().dump()))) {}

TCartaFrete::~TCartaFrete() = default;

// Opens one group of letters, those whose CT-e is in the IN-list under key 1 and also under chave.
// Both lists must be filled before the call. The result can be empty although the lists are not: a
// CT-e without a freight letter, or one subcontracted to the company's own fleet, gives no row.
void TCartaFrete::AbreCartas(db::TQuery& q, int chave) {
  q.Close();
  q.SQL.SetText(kSqlCartas);
  q.ParamByName("CHAVE").SetAsInteger(chave);
  q.Open();
  // Done after Open, on the fields of the result; a name without a field is passed over.
  for (const char* c : kCamposMoeda)
    if (data::TField* f = q.FindField(c)) f->SetDisplayFormat(kMoeda);
}

// Adds a row at each call, without looking for an earlier one. These rows are what
// imprimeCartaFrete counts: once a letter has one, later runs treat it as a reprint.
void TCartaFrete::registraEmissaoCartaFrete(double sequencial_carta_frete) {
  db::TQuery q(kAlias);
  q.SQL.Add(
      "INSERT INTO KORDA_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA) "
      "VALUES (:ID, :CARTA, USER, SYSDATE)");
  q.ParamByName("ID").SetAsFloat(U_KORDA::ProximoSequencial("KORDA_FIS.SQ_CTE_CARTA_FRETE_EMISSAO"));
  q.ParamByName("CARTA").SetAsFloat(sequencial_carta_frete);
  q.ExecSQL();
}

// Shows or hides the draft mark on the three copies. The setting stays on the shared report, so
// each printing path sets it before Imprime.
void TCartaFrete::MarcasRascunho(bool visiveis) {
  for (int n = 1; n <= 3; ++n) relatorio_->FindElement("lblSemValor" + std::to_string(n))->visible = visiveis;
}

void TCartaFrete::CabecalhoVisivel(bool visivel) {
  // Names without the copy number, which the loop adds. The letter number, its bar code and
  // "lblTipoCarta" are not in the list, so they do not follow the header.
  static const char* const kCabecalho[] = {"imgLogo",        "txtEmitente",         "lblCnpjEmitente",
                                           "txtCnpjEmitente", "lblIEEmitente",       "txtIEEmitente",
                                           "lblEnderecoEmitente", "txtEnderecoEmitente", "lblCepEmitente",
                                           "txtCepEmitente", "lblTitulo"};
  for (int n = 1; n <= 3; ++n)
    for (const char* nome : kCabecalho)
      if (report::Element* el = relatorio_->FindElement(nome + std::to_string(n))) el->visible = visivel;
}

// The notices, the letter-kind title and the header of one letter, from its own row: a run of
// several letters gives each the notices of its own contract and its own carrier's header choice.
void TCartaFrete::PreparaCarta(db::TQuery& q) {
  // Reads the row the query stands on, so it depends on being called while the report is at that
  // letter. A blank or missing CIOT makes it a freight letter, anything else a transport contract.
  const std::string ciot = rtl::Trim(q.FieldByName("REGISTRO_CIOT")->AsString());
  // Returns a reference to the element's text, so assigning to memo(n) changes the report itself.
  auto memo = [&](int n) -> std::string& { return relatorio_->FindElement("memoAviso" + std::to_string(n))->text; };
  report::Element* tipo = relatorio_->FindElement("lblTipoCarta");
  report::Element* titulo2 = relatorio_->FindElement("lblTitulo3");
  // Both branches set the three notices and both title lines. Leaving one out would let the
  // previous letter's text print on this one.
  if (!ciot.empty()) {
    for (int n = 1; n <= 3; ++n)
      memo(n) = "A T E N Ç Ã O\nNÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS\nREGISTRO NO CIOT: " + ciot;
    tipo->text = "CONTRATO DE TRANSPORTES";
    titulo2->text = "RODOVIÁRIO DE BENS";
  } else {
    memo(3) = "A T E N Ç Ã O\nVALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS\nEM ATÉ 10 DIAS DA EMISSÃO";
    tipo->text = "CARTA FRETE";
    memo(1) = "A T E N Ç Ã O\nNO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,\nPLACA E DADOS DO MOTORISTA";
    titulo2->text.clear();
    memo(2) = "A T E N Ç Ã O\nNÃO VALE PARA RECEBIMENTO DE FRETE";
  }
  // The carrier that asked for letters without the company's header gets them only on a contract
  // with CIOT, and never with the letter-kind title; every other carrier's letter has its header.
  db::TQuery p(kAlias);
  p.SQL.Add(
      "SELECT 1 FROM KORDA_VEN.PARAMETROS WHERE SEQUENCIAL_TRANSPORTADORA = :EMITENTE "
      "AND NVL(RETIRAR_CABECALHO_CARTA_FRETE, 0) = 1");
  p.ParamByName("EMITENTE").SetAsFloat(q.FieldByName("EMITENTE_ID_ENTIDADE")->AsFloat());
  p.Open();
  // A row comes back only when the issuer's parameter is 1; an issuer without parameters, or with
  // a null there, counts as not having asked.
  const bool retira = !p.IsEmpty();
  // With the parameter set, a letter with CIOT shows the header and one without hides it; with it
  // unset both show it. Set for every letter, since the report keeps the previous one's state.
  CabecalhoVisivel(!retira || !ciot.empty());
  tipo->visible = !retira;
  // The documents the CT-e carries: each its number, or the number inside its NF-e's access key.
  db::TQuery d(kAlias);
  // In the 44-digit NF-e key the number takes positions 26 to 34, so one read from the key keeps
  // its leading zeros, such as "000012345", while a stored NUMERO comes as it is.
  d.SQL.Add(
      "SELECT NVL(NUMERO, SUBSTR(NFE_CHAVE_ACESSO, 26, 9)) NUMERO FROM KORDA_FIS.CTE_DOCUMENTO "
      "WHERE ID_CTE = :ID_CTE ORDER BY ID_CTE_DOCUMENTO");
  d.ParamByName("ID_CTE").SetAsFloat(q.FieldByName("ID_CTE")->AsFloat());
  d.Open();
  std::string notas;
  // Joins the numbers with commas, as in "123,000012345". Without documents the text is empty,
  // which also wipes the previous letter's list.
  for (; !d.Eof(); d.Next()) notas += (notas.empty() ? "" : ",") + d.FieldByName("NUMERO")->AsString();
  for (int n = 1; n <= 3; ++n) relatorio_->FindElement("txtNotaFiscal" + std::to_string(n))->text = notas;
  // The vehicles of the trip, up to four.
  db::TQuery v(kAlias);
  v.SQL.Add(
      "SELECT NVL(E.MARCA, SUBSTR(E.DESCRICAO, 1, 30)) MARCA, E.PLACA, E.CIDADE_PLACA, E.UF_PLACA "
      "FROM KORDA_FIS.CTE_VIAGEM_VEICULO VV JOIN KORDA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = "
      "VV.CODIGO_EQUIPAMENTO WHERE VV.ID_CTE_VIAGEM = :VIAGEM ORDER BY VV.ORDEM");
  v.ParamByName("VIAGEM").SetAsFloat(q.FieldByName("ID_CTE_VIAGEM")->AsFloat());
  v.Open();
  // Runs through the four places even when the trip has fewer vehicles: a place without one gets
  // empty text, so plates of the previous letter do not remain. Vehicles after the fourth in ORDEM
  // are not printed.
  for (int k = 1; k <= 4; ++k) {
    const bool ha = !v.Eof();
    const std::pair<const char*, const char*> campos[] = {
        {"NUMERO_PLACA", "PLACA"}, {"MARCA_VEICULO", "MARCA"}, {"CIDADE_PLACA", "CIDADE_PLACA"}, {"UF_PLACA", "UF_PLACA"}};
    for (const auto& [elemento, coluna] : campos)
      for (int n = 1; n <= 3; ++n) {
        report::Element* el = relatorio_->FindElement("txt" + std::string(elemento) + std::to_string(k) + std::to_string(n));
        // The layout gave the element a field name the query does not have; it is cleared so that
        // the text set next is what prints.
        el->field.clear();
        el->text = ha ? v.FieldByName(coluna)->AsString() : std::string();
      }
    // Moves on only after the vehicle has been written to all three copies.
    if (ha) v.Next();
  }
}

// Common path of first prints and reprints: ties the report to q and prints or previews it, one
// page per row. It neither sets the draft marks nor records emissions; the callers do both
// beforehand. An empty query does nothing.
void TCartaFrete::Imprime(db::TQuery& q, bool p_imprimir) {
  if (q.IsEmpty()) return;
  // The company's logo goes into the three images once in this object's life; without one they stay empty.
  if (!logoCarregado_) {
    // Raised before the load, so a company without a logo, or a load that failed, is not asked for
    // again by this object.
    logoCarregado_ = true;
    const std::string logo = U_KORDA::LogotipoEmpresa();
    for (int n = 1; n <= 3; ++n) relatorio_->FindElement("imgLogo" + std::to_string(n))->imageBytes = logo;
  }
  // A local object whose address the report holds. It has to be detached before this method ends,
  // by exception too, or the report would keep a pointer to something destroyed.
  report::DataSetPipeline dados(q);
  relatorio_->SetPipeline(&dados);
  // Runs before the band of each letter prints, which is when PreparaCarta can still change that
  // page's texts and visibility.
  relatorio_->OnBeforePrint("ppDetailBand7", [this, &q](report::Band&, bool&) { PreparaCarta(q); });
  // The loops that record emissions or gather numbers leave the query at its end, so it goes back
  // to the first letter here.
  q.First();
  try {
    if (p_imprimir) {
      ImpressoraAplicacao::Printer().ImprimeRelatorio(*relatorio_);
    } else {
      // The preview form is freed on both ways out; an exception then goes on to the outer
      // handler, which detaches the pipeline.
      auto* p = ui::Create<U_Preview::TF_Preview>(ui::Application());
      try {
        p->Execute(*relatorio_);
      } catch (...) {
        p->Free();
        throw;
      }
      p->Free();
    }
  } catch (...) {
    relatorio_->SetPipeline(nullptr);
    throw;
  }
  relatorio_->SetPipeline(nullptr);
}

// Prints with the draft marks as they stand and records nothing; reprimeCartaFrete's choices must
// already be made when it is called from there.
void TCartaFrete::imprimeCartaFreteImpressa(bool p_imprimir) { Imprime(Q_CartaFreteImpressa, p_imprimir); }

void TCartaFrete::reimprimeCartaFrete(bool p_imprimir) {
  db::TQuery u(kAlias);
  // The presence of a row for the current user is the whole permission; no other column is looked
  // at.
  u.SQL.Add("SELECT 1 FROM KORDA_FIS.PARAMETROS_USUARIO_2VIA WHERE USUARIO = :USUARIO");
  u.ParamByName("USUARIO").SetAsString(rtl::Trim(U_KORDA::UsuarioAtual()));
  u.Open();
  // A user without the permission is not asked: the letters come out with the draft marks and no
  // emission is recorded.
  if (u.IsEmpty()) {
    MarcasRascunho(true);
  } else {
    std::string numeros;
    for (Q_CartaFreteImpressa.First(); !Q_CartaFreteImpressa.Eof(); Q_CartaFreteImpressa.Next()) {
      const std::string n = Q_CartaFreteImpressa.FieldByName("NUMERO_CARTA_FRETE")->AsString();
      // Going through a number removes the padding for the question: "0000000012345" is shown as
      // 12345. Several letters are listed in one question, separated by commas, and the answer
      // holds for all of them.
      numeros += (numeros.empty() ? "" : ", ") + std::to_string(std::stoll(n));
    }
    bool rascunho = true;
    // Any answer but yes ends the reprint here, with nothing printed, recorded or changed in the
    // marks.
    if (!PerguntaReimpressao(numeros, rascunho)) return;
    MarcasRascunho(rascunho);
    // Only a reprint without draft marks counts as an emission. It is recorded before the output,
    // and for a preview as well as for a print.
    if (!rascunho)
      for (Q_CartaFreteImpressa.First(); !Q_CartaFreteImpressa.Eof(); Q_CartaFreteImpressa.Next())
        registraEmissaoCartaFrete(Q_CartaFreteImpressa.FieldByName("SEQUENCIAL_CARTA_FRETE")->AsFloat());
  }
  imprimeCartaFreteImpressa(p_imprimir);
}

// Entry point of a run. The caller must have put the selected CT-es under IN-list key 1; keys 5
// and 6 are this method's own and are rebuilt each time.
void TCartaFrete::imprimeCartaFrete(bool p_imprimir) {
  db::TQuery sel(kAlias);
  // EMISSOES counts the emissions recorded for any freight letter of the CT-e; it alone decides
  // between first print and reprint. A null FORMA_EMISSAO counts as 1, normal emission.
  sel.SQL.Add(
      "SELECT C.ID_CTE, C.NUMERO_DOCUMENTO, C.SITUACAO, NVL(C.FORMA_EMISSAO, 1) FORMA_EMISSAO,\n"
      "       (SELECT COUNT(*) FROM KORDA_FIS.CTE_CARTA_FRETE_EMISSAO E, KORDA_FIS.CTE_CARTA_FRETE F\n"
      "         WHERE E.ID_CTE_CARTA_FRETE = F.SEQUENCIAL_CARTA_FRETE AND F.ID_CTE = C.ID_CTE) EMISSOES\n"
      "  FROM KORDA_FIS.CTE C WHERE C.ID_CTE IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
      " ORDER BY C.NUMERO_DOCUMENTO");
  sel.Open();
  if (sel.IsEmpty()) {
    ui::MessageDlg("Nenhum Documento Selecionado para ser Impresso!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    return;
  }
  // A CT-e of normal emission not authorised yet is told and left out; the others print.
  U_KORDA::LimpaClausulaIn(5);
  // Both lists are emptied first, so CT-es left from an earlier run do not get into this one.
  U_KORDA::LimpaClausulaIn(6);
  for (; !sel.Eof(); sel.Next()) {
    // The authorisation is asked only of FORMA_EMISSAO 1; a CT-e with another value goes on
    // whatever its SITUACAO.
    if (sel.FieldByName("SITUACAO")->AsString() != "A" && sel.FieldByName("FORMA_EMISSAO")->AsInteger() == 1) {
      ui::MessageDlg("O CT-e " + sel.FieldByName("NUMERO_DOCUMENTO")->AsString() +
                         " Não esta com situação Autorizada! Por favor Verifique.",
                     ui::TMsgDlgType::mtWarning, ui::mbOK);
      continue;
    }
    // With no emission the CT-e goes under key 6, with one or more under key 5, so it lands in
    // exactly one of the two groups.
    U_KORDA::InsereClausulaIn(sel.FieldByName("EMISSOES")->AsInteger() > 0 ? 5 : 6,
                              rtl::Variant(sel.FieldByName("ID_CTE")->AsFloat()));
  }
  // The groups are fixed before anything is recorded, so the emissions added below for the first
  // prints do not turn them into reprints in this same run.
  AbreCartas(Q_CartaFrete, 6);
  AbreCartas(Q_CartaFreteImpressa, 5);
  if (!Q_CartaFrete.IsEmpty()) {
    // One emission per letter, recorded before the output and for a preview too.
    for (Q_CartaFrete.First(); !Q_CartaFrete.Eof(); Q_CartaFrete.Next())
      registraEmissaoCartaFrete(Q_CartaFrete.FieldByName("SEQUENCIAL_CARTA_FRETE")->AsFloat());
    // A first print is the original: no draft marks, whatever an earlier reprint left on the report.
    MarcasRascunho(false);
    Imprime(Q_CartaFrete, p_imprimir);
  }
  // Reprints come after the first prints as an output of their own, since the draft marks apply to
  // the whole report and the two groups can need different settings.
  if (!Q_CartaFreteImpressa.IsEmpty()) reimprimeCartaFrete(p_imprimir);
}

}  // namespace U_CartaFrete
