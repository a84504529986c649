// Oracle SQL texts of the module run through the bridge on the stand-in, with Oracle's results.
#include <gtest/gtest.h>

#include "erpdb/Fixture.h"
#include "platform/db/DbError.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/Query.h"

namespace {

// Renders a value as the console does: NULL as "<null>", dates as dd/mm/yyyy hh24:mi:ss.
std::string Show(const rtl::Variant& v) {
  // Oracle treats an empty string as NULL, so both print alike. This comes first because the
  // branches below read a real value.
  if (v.IsNullOrEmpty()) return "<null>";
  db::NlsSettings nls = db::NlsSettings::Brazilian();
  // Dates and numbers are both read as a float, so the type decides here, before the number
  // branch, whether a day count is printed through the date mask.
  if (v.Type() == rtl::VarType::Date) return db::OraDateToChar(v.AsFloat(), "DD/MM/YYYY HH24:MI:SS", nls);
  // Under these settings 1.5 prints as "1,5" and 0.5 as ",5", with no zero before the comma, as
  // Oracle does without a mask.
  if (v.IsNumeric()) return db::OraNumberToText(v.AsFloat(), nls);
  return v.AsString();
}

// GoogleTest builds a new object for each test, and the fixture's database comes with it. The
// tests rely on that: two of them expect the same sequence to start at 1.
class OracleSql : public ::testing::Test {
 protected:
  void SetUp() override {
    // Invoices 501 and 502 are the base of the expected results in the tests below. Their totals
    // add up to 1501, only 502 has a time of day, and its NULL situation feeds the NULL cases.
    // Adding a row here changes counts, sums and row numbers in several tables.
    fx.Exec({
        "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, DATA_EMISSAO, "
        "VALOR_TOTAL, SITUACAO) VALUES (10, 1, 501, '1', TO_DATE('15/03/2024', 'DD/MM/YYYY'), 1500.5, 'I')",
        "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, DATA_EMISSAO, "
        "VALOR_TOTAL, SITUACAO) VALUES (11, 1, 502, '1', TO_DATE('31/01/2024 10:30:00', 'DD/MM/YYYY HH24:MI:SS'), 0.5, "
        "NULL)",
        "INSERT INTO KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA (SEQUENCIAL_NOTA_SAIDA, USUARIO) VALUES (10, 'DEMO')",
        "INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, TRIBUTACAO_MONOFASICA) "
        "VALUES ('061', 'Monofásica', 1)",
        "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (7, 'Cliente Sete', 'MT')",
        "INSERT INTO KORDA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'Plataforma de Viagens', "
        "'http://127.0.0.1:1')",
        "INSERT INTO KORDA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, OPERACAO) "
        "VALUES (1, 1, 'Viagem', 'P')",
    });
  }
  struct Case {
    const char* sql;
    const char* expected;  // rows joined by ';', columns by '|'
  };
  // The array's size is deduced, so a table can grow without a count to maintain. A query without
  // rows gives an empty text, and two rows of two columns give "a|b;c|d".
  template <size_t N>
  void Check(const Case (&cases)[N]) {
    for (auto& c : cases) {
      SCOPED_TRACE(c.sql);
      std::string got;
      // An error becomes the obtained text instead of ending the test, so it shows as a mismatch
      // under its own statement and the remaining cases still run.
      try {
        auto rows = fx.Rows(c.sql);
        for (size_t r = 0; r < rows.size(); ++r) {
          if (r) got += ";";
          // The conditional is in parentheses because + binds tighter than ?: and would otherwise
          // drop the value's text after the first column.
          for (size_t k = 0; k < rows[r].size(); ++k) got += (k ? "|" : "") + Show(rows[r][k]);
        }
      } catch (const std::exception& e) {
        got = std::string("error: ") + e.what();
      }
      EXPECT_EQ(got, c.expected);
    }
  }
  erpdb::Fixture fx;
};

TEST_F(OracleSql, StatementsGiveOracleResults) {
  // Some results need tracing. MOD takes the dividend's sign and returns the dividend for a zero
  // divisor, hence -1 and 7. ROUND(2.675, 2) is 2,68 as decimal arithmetic gives, though the
  // nearest binary double lies below the half. A number too wide for '9G999' becomes six '#', five
  // for the mask and one for the sign. 15/03/2024 plus 30 is 14/04/2024: 16 days finish March and
  // 14 remain. 05/01/2024 is a Friday, day 6 when Sunday is 1, and its name is padded to the
  // longest day name.
  const Case cases[] = {
      // Session and company routines of the shared unit.
      {"select user \"USER\" from dual", "DEMO"},
      {"select KORDA.PKG_KORDA.Get_Empresa EMPRESA from dual", "1"},
      {"select RAZAO_SOCIAL NOME from KORDA_FIS.EMPRESA WHERE Codigo_Empresa=2", "Frigorífico Demonstração Filial"},
      {"SELECT RAMO_ATIVIDADE FROM KORDA_FIS.EMPRESA \n WHERE CODIGO_EMPRESA = 1 ", "Frigorífico"},
      {"select UPPER(min(name)) NAME from KORDA.parameters", "KORDA_DEMO"},
      {"SELECT LOGOTIPO FROM KORDA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORDA.PKG_KORDA.GET_EMPRESA", "<null>"},
      {"SELECT ativa_log_auditoria FROM KORDA.CONFIG_KORDA", "0"},
      {"select korda.pkg_erro.MENSAGEM_PKG('ORA-00001: unique constraint (X) violated') mensagem from dual",
       "Registro já cadastrado."},
      {"select korda.pkg_erro.MENSAGEM_PKG('qualquer') mensagem from dual", "<null>"},
      {"Select nvl(cte_permitir_faturar,1) cte_permitir_faturar\n  from korda_rh.funcionario\n where username = "
       "TRIM(User) ",
       "1"},
      {"select count(*) from korda_fis.situacao_tributaria st where st.codigo_situacao_tributaria = '061' "
       "and nvl(st.tributacao_monofasica,0) = 1",
       "1"},
      {"select korda_ven.pkg_produto_origem_combustivel.produto_tributacao_monofasica(1\n,'E')tributacao_monofasica \n "
       "from korda.dual ",
       "<null>"},
      {"select count(1) from korda_mat.integracao_api ia, korda_mat.integracao_recurso ir "
       "where ia.id_integracao_api = ir.id_integracao_api and upper(ir.nome_recurso) = upper('viagem')\n"
       "and upper(ia.nome)         like ('%'||upper('VIAGENS')||'%')\nand ia.url                 is not null",
       "1"},
      // Invoice list: the company combo and the history flag.
      {"select /*PRG #6751*/ codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social, uf,"
       " cidade ||' - ' ||uf cidade, nome_empresa from KORDA_FIS.EMPRESA where "
       "korda.permissao_empresa(empresa.codigo_empresa) = 1"
       " order by razao_social",
       "1|( 01) Frigorífico Demonstração Ltda|MS|Campo Grande - MS|Frigo Demo"},
      {"SELECT /*PRG #6751*/ COUNT(1) qtde\n  FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA\n WHERE "
       "SEQUENCIAL_NOTA_SAIDA = 10",
       "1"},
      // Characters by their code, above U+FFFF too.
      {"select chr(231) || chr(8364) || chr(128004) c, ascii(chr(128004)) a, ascii('ç') b from dual",
       "ç€\xF0\x9F\x90\x84|128004|231"},
      // NULL rules: '' is NULL, DECODE matches NULL, '||' skips NULL, NVL2.
      {"select case when '' is null then 'sim' else 'nao' end from dual", "sim"},
      {"select decode(null, null, 'igual', 'diferente') from dual", "igual"},
      {"select decode(3, 1, 'um', 2, 'dois') from dual", "<null>"},
      {"select 'a' || null || 'b', null || null from dual", "ab|<null>"},
      {"select nvl2(null, 1, 2), nvl(null, 'x'), coalesce(null, null, 3) from dual", "2|x|3"},
      {"select greatest(1, 5, 3), least('b', 'a'), greatest(1, null) from dual", "5|a|<null>"},
      // Numbers under the Brazilian NLS.
      {"select to_char(1234.5, 'FM999G990D00'), to_char(0.5), to_char(-7, '09'), to_number('1,5') * 2 from dual",
       "1.234,50|,5|-07|3"},
      {"select round(2.675, 2), trunc(-2.7), mod(-7, 3), mod(7, 0), sign(-3), ceil(1.1), floor(-1.1), power(2, 10) "
       "from dual",
       "2,68|-2|-1|7|-1|2|-2|1024"},
      {"select to_char(12, '999'), to_char(1234567, '9G999'), to_char(0, '990D00') from dual", "  12|######|   0,00"},
      // Text functions.
      {"select lpad('7', 3, '0'), rpad('abcdef', 3), lpad('x', 0), substr('abcdef', -3, 2), substr('abc', 0, 2) from "
       "dual",
       "007|abc|<null>|de|ab"},
      {"select instr('a,b,c', ',', 1, 2), instr('a,b,c', ',', -1), ltrim('xxabc', 'x'), rtrim('abc  '), trim('  a  ') "
       "from dual",
       "4|4|abc|abc|a"},
      {"select length(''), length('ação'), upper('ação'), initcap('joão da silva'), replace('a-b-c', '-'), "
       "translate('abc', 'ab', 'x') from dual",
       "<null>|4|AÇÃO|João Da Silva|abc|xc"},
      {"select chr(65) || chr(66), ascii('A') from dual", "AB|65"},
      // Dates: stored as days, Oracle arithmetic, masks and functions.
      {"select to_char(data_emissao, 'DD/MM/YYYY'), data_emissao + 30, data_emissao - to_date('01/03/2024') "
       "from korda_mat.nota_saida where sequencial_nota_saida = 10",
       "15/03/2024|14/04/2024 00:00:00|14"},
      {"select to_char(to_date('05/01/2024 14:05:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YY HH:MI:SS AM D DAY MON "
       "MONTH') from dual",
       "05/01/24 02:05:09 PM 6 SEXTA-FEIRA   JAN JANEIRO  "},
      {"select add_months(to_date('31/01/2024'), 1), last_day(to_date('10/02/2023')), "
       "months_between(to_date('31/03/2024'), to_date('29/02/2024')) from dual",
       "29/02/2024 00:00:00|28/02/2023 00:00:00|1"},
      {"select trunc(to_date('15/03/2024 10:00:00', 'DD/MM/YYYY HH24:MI:SS')), trunc(to_date('15/03/2024'), 'MM'), "
       "extract(year from to_date('15/03/2024')) from dual",
       "15/03/2024 00:00:00|01/03/2024 00:00:00|2024"},
      {"select count(*) from korda_mat.nota_saida where data_emissao between to_date('01/01/2024') and sysdate", "2"},
      {"select trunc(sysdate) - trunc(sysdate - 1) from dual", "1"},
      // ROWNUM, FOR UPDATE, analytic functions, MINUS, DELETE without FROM.
      {"select nota_saida from korda_mat.nota_saida where rownum = 1 order by nota_saida", "501"},
      {"select nota_saida from korda_mat.nota_saida where codigo_empresa = 1 and rownum <= 5 order by nota_saida desc",
       "502;501"},
      {"select rownum, decode(rownum, 1, 'primeira', 'outra') from korda_mat.nota_saida order by sequencial_nota_saida",
       "1|primeira;2|outra"},
      {"select nota_saida, sum(valor_total) over (partition by codigo_empresa), row_number() over (order by nota_saida "
       "desc) "
       "from korda_mat.nota_saida order by nota_saida",
       "501|1501|2;502|1501|1"},
      {"select sequencial_nota_saida from korda_mat.nota_saida where sequencial_nota_saida = 10 for update nowait",
       "10"},
      {"select uf from korda_mat.estado minus select uf from korda_fin.cliente order by 1", "MS;SP"},
      {"select nvl(n.situacao, 'P') from korda_mat.nota_saida n where n.sequencial_nota_saida = 11", "P"},
      {"select korda_mat.nota_saida.nota_saida from korda_mat.nota_saida where "
       "korda_mat.nota_saida.sequencial_nota_saida = 10",
       "501"},
  };
  // All these statements are queries that change no data, so the cases can be reordered or
  // extended freely.
  Check(cases);
}

// The answers Oracle documents for the semantics SQLite answers differently by default.
TEST_F(OracleSql, OracleSemantics) {
  // With the base rows these give four situations, I, NULL, C and G, so that each sort order has
  // one right answer. The two brands differ in case and only one holds an underscore, which
  // separates case-sensitive matching from an escaped '_'. Invoice 503 has no total, for the
  // aggregates and for sorting NULL.
  fx.Exec({
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, VALOR_TOTAL, "
      "TOTAL_PRODUTOS, SITUACAO, MARCA) VALUES (12, 1, 499, '1', 7, 2, 'C', 'Frigo')",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, VALOR_TOTAL, "
      "TOTAL_PRODUTOS, SITUACAO, MARCA) VALUES (13, 1, 503, '1', NULL, NULL, 'G', 'frigo_demo')",
  });
  // In 10 - 4 / 8 * 2 the quotient is 0.5, so the result is 9; integer division would give 10.
  // Situation <> 'I' counts C and G but not the NULL row, whose comparison is unknown. With ROWNUM
  // <= 3 the first three rows found are 501, 502 and 499, and only then are they sorted to
  // 502;501;499, so 503 never appears. Sorting inside a subquery first makes ROWNUM <= 2 give
  // 503;502.
  const Case cases[] = {
      // Arithmetic: division of integers is exact; a day fraction adds hours.
      {"select 7 / 2, 1 / 4, valor_total / total_produtos from korda_mat.nota_saida where sequencial_nota_saida = 12",
       "3,5|,25|3,5"},
      {"select to_char(to_date('01/01/2024') + 1/24, 'DD/MM/YYYY HH24:MI') from dual", "01/01/2024 01:00"},
      {"select 10 - 4 / 8 * 2, mod(7, 2) / 2 from dual", "9|,5"},
      // Text: '=' and LIKE are case-sensitive; '_' is one character; ESCAPE makes '_' literal.
      {"select count(*) from korda_mat.nota_saida where marca = 'frigo'", "0"},
      {"select count(*) from korda_mat.nota_saida where marca like 'F%'", "1"},
      {"select count(*) from korda_mat.nota_saida where marca like 'frigo%'", "1"},
      {"select count(*) from korda_mat.nota_saida where marca like 'frigo\\_%' escape '\\'", "1"},
      {"select case when 'ação' like 'a__o' then 1 else 0 end, case when 'AÇÃO' like 'ação' then 1 else 0 end from "
       "dual",
       "1|0"},
      // NULLs: comparisons with NULL are unknown; aggregates skip NULLs; LIKE of NULL is unknown.
      {"select count(*), count(valor_total), sum(valor_total) from korda_mat.nota_saida where sequencial_nota_saida in "
       "(12, 13)",
       "2|1|7"},
      {"select count(*) from korda_mat.nota_saida where valor_total = null or marca like null", "0"},
      {"select count(*) from korda_mat.nota_saida where situacao <> 'I'", "2"},
      // Sorting: NULL is last ascending and first descending unless NULLS FIRST/LAST says otherwise.
      {"select nvl(situacao, '-') from korda_mat.nota_saida order by situacao", "C;G;I;-"},
      {"select nvl(situacao, '-') from korda_mat.nota_saida order by situacao desc", "-;I;G;C"},
      {"select nvl(situacao, '-') from korda_mat.nota_saida order by situacao nulls first", "-;C;G;I"},
      {"select nvl(situacao, '-') from korda_mat.nota_saida order by situacao desc nulls last", "I;G;C;-"},
      {"select nota_saida, row_number() over (order by valor_total) from korda_mat.nota_saida order by 2",
       "502|1;499|2;501|3;503|4"},
      // ROWNUM numbers the rows before ORDER BY sorts them (rows are found in insertion order here).
      {"select nota_saida from korda_mat.nota_saida where rownum = 1 order by nota_saida desc", "501"},
      {"select nota_saida from korda_mat.nota_saida where rownum = 1", "501"},
      {"select n.nota_saida from korda_mat.nota_saida n where n.codigo_empresa = 1 and rownum <= 3 "
       "order by n.nota_saida desc",
       "502;501;499"},
      {"select nota_saida from (select nota_saida from korda_mat.nota_saida order by nota_saida desc) where rownum <= "
       "2",
       "503;502"},
  };
  Check(cases);
}

// What the certificate reports ask of the bridge: old-style outer joins, DECODE over grouped
// minima and maxima (NULL matches NULL), window counts and sums over a grouped query, hours.
TEST_F(OracleSql, ReportStatementsOfTheCertificates) {
  // The rows make one company of each sort: company 1 has one invoice with a customer and one
  // without, company 2 has two different customers, and company 3 has a single invoice with a zero
  // total and no customer. Invoice 602 has no issue date, so its hour must come out NULL.
  fx.Exec({
      "UPDATE KORDA_MAT.NOTA_SAIDA SET CODIGO_CLIENTE = 7 WHERE SEQUENCIAL_NOTA_SAIDA = 10",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (8, 'Cliente Oito', 'SP')",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, DATA_EMISSAO, VALOR_TOTAL, "
      "CODIGO_CLIENTE) VALUES (12, 2, 601, TO_DATE('05/02/2024 14:05:09', 'DD/MM/YYYY HH24:MI:SS'), 10, 7)",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, VALOR_TOTAL, "
      "CODIGO_CLIENTE) "
      "VALUES (13, 2, 602, 20, 8)",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, VALOR_TOTAL) "
      "VALUES (14, 3, 701, 0)",
      "INSERT INTO KORDA_FRO.VEICULO (CODIGO_VEICULO, DESCRICAO) VALUES (1, 'CAMINHAO FRIGORIFICO')",
      "UPDATE KORDA_FIS.EMPRESA SET DATA_FATURAMENTO = TO_DATE('24/11/2026') WHERE CODIGO_EMPRESA = 1",
  });
  // For company 2 the minimum is Cliente Oito and the maximum Cliente Sete, so DECODE falls to
  // DIVERSOS; for company 3 both are NULL, which DECODE treats as equal, and the result is NULL.
  // The halves are 750.5, 15 and 0, and their sum of 765.5 repeats on every grouped row. Customer
  // 7 is in MT, so the marked 'SP' filter leaves invoice 501 with a NULL name, while the unmarked
  // 'MT' filter removes 502 altogether.
  const Case cases[] = {
      // (+) keeps the invoice without a customer; the marked table may stand first in the list.
      {"select n.nota_saida, c.razao_social from korda_mat.nota_saida n, korda_fin.cliente c "
       "where n.codigo_cliente = c.codigo_cliente(+) and n.codigo_empresa = 1 order by 1",
       "501|Cliente Sete;502|<null>"},
      {"select n.nota_saida, c.razao_social from korda_fin.cliente c, korda_mat.nota_saida n "
       "where c.codigo_cliente (+) = n.codigo_cliente and n.codigo_empresa = 1 order by 1",
       "501|Cliente Sete;502|<null>"},
      // A marked filter belongs to the join; an unmarked one filters the joined rows.
      {"select n.nota_saida, c.razao_social from korda_mat.nota_saida n, korda_fin.cliente c "
       "where n.codigo_cliente = c.codigo_cliente(+) and c.uf(+) = 'SP' and n.codigo_empresa = 1 order by 1",
       "501|<null>;502|<null>"},
      {"select n.nota_saida, c.razao_social from korda_mat.nota_saida n, korda_fin.cliente c "
       "where n.codigo_cliente = c.codigo_cliente(+) and c.uf = 'MT' and n.codigo_empresa = 1 order by 1",
       "501|Cliente Sete"},
      {"select n.nota_saida, c.razao_social, h.usuario from korda_mat.nota_saida n, korda_fin.cliente c, "
       "korda_mat.historico_alteracao_nf_saida h where n.codigo_cliente = c.codigo_cliente(+) "
       "and h.sequencial_nota_saida = n.sequencial_nota_saida",
       "501|Cliente Sete|DEMO"},
      // One consignee per company, "DIVERSOS" when they differ, NULL when there is none.
      {"select n.codigo_empresa, decode(min(c.razao_social), max(c.razao_social), min(c.razao_social), 'DIVERSOS') "
       "from korda_mat.nota_saida n, korda_fin.cliente c where n.codigo_cliente = c.codigo_cliente(+) "
       "group by n.codigo_empresa order by 1",
       "1|Cliente Sete;2|DIVERSOS;3|<null>"},
      {"select nota_saida, count(*) over(), count(1) over(partition by codigo_empresa) from korda_mat.nota_saida order "
       "by 1",
       "501|5|2;502|5|2;601|5|2;602|5|2;701|5|1"},
      // Half of each company's total, a zero total staying zero, summed over the grouped rows.
      {"select codigo_empresa, sum(valor_total), sum(decode(sum(valor_total), 0, 0, sum(valor_total) * 50 / 100)) "
       "over() "
       "from korda_mat.nota_saida group by codigo_empresa order by 1",
       "1|1501|765,5;2|30|765,5;3|0|765,5"},
      {"select to_char(data_emissao, 'HH24:MI') from korda_mat.nota_saida where nota_saida in (501, 502, 601, 602) "
       "order by nota_saida",
       "00:00;10:30;14:05;<null>"},
      // The ERP's routines: a vehicle's description and a company's billing date (NULL where unknown).
      {"select substr(korda_fro.descricao_equipamento(1), 1, 8) || ' PLACA: ' || 'ABC1D23', "
       "korda_fro.descricao_equipamento(2) from dual",
       "CAMINHAO PLACA: ABC1D23|<null>"},
      {"SELECT to_char(Korda_ven.pkg_nota_saida.data_faturamento(1), 'DD/MM/YYYY') Data_Faturamento, "
       "korda_ven.pkg_nota_saida.data_faturamento(2), korda_ven.pkg_nota_saida.data_faturamento(9) FROM dual",
       "24/11/2026|<null>|<null>"},
  };
  Check(cases);
}

TEST_F(OracleSql, SequencesAndInLists) {
  // ProximoSequencial, LimpaClausulaIn, InsereClausulaIn and the consuming SQL.
  EXPECT_EQ(Show(fx.Scalar("SELECT KORDA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL SEQUENCIAL FROM DUAL")), "1");
  // The lower-case name must reach the same sequence, so it continues at 2 instead of starting
  // another.
  EXPECT_EQ(Show(fx.Scalar("SELECT korda_mat.sq_integracao_log.nextval FROM DUAL")), "2");
  // CURRVAL repeats the last number without using one up. Oracle defines it only after a NEXTVAL
  // in the same session, so it has to follow the two above.
  EXPECT_EQ(Show(fx.Scalar("SELECT KORDA_MAT.SQ_INTEGRACAO_LOG.CURRVAL FROM DUAL")), "2");
  try {
    fx.Rows("SELECT KORDA.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL");
    // Reached only when no error was raised; FAIL ends the test here.
    FAIL();
  } catch (const db::EDBEngineError& e) {
    // ORA-02289 is Oracle's error for a sequence that does not exist.
    EXPECT_EQ(e.ErrorCode(), 2289);
  }
  db::TQuery q;
  // Clears key 0 first, so that the sums and counts below see only the three rows inserted here.
  // Oracle allows DELETE without FROM.
  q.SQL.Add("DELETE KORDA.CLAUSULA_IN WHERE CHAVE = :Chave");
  q.ParamByName("Chave").SetAsInteger(0);
  q.ExecSQL();
  // Each entry supplies the column and the closing parenthesis of the insert's column list. The
  // result is three rows under key 0, each with one typed column filled and the other two left
  // out.
  const struct {
    const char* column;
    rtl::Variant value;
  } ins[] = {
      {"NUMERO ) ", rtl::Variant("1,5")}, {"DATA )", rtl::Variant("15/03/2024")}, {"CARACTER ) ", rtl::Variant("G")}};
  for (auto& i : ins) {
    db::TQuery a;
    a.SQL.Add("INSERT INTO KORDA.CLAUSULA_IN ( CHAVE , ");
    a.SQL.Add(i.column);
    a.SQL.Add("VALUES ( :CHAVE , :DADOS )");
    a.ParamByName("CHAVE").SetAsInteger(0);
    // Every value is bound as text, whatever the column's type, so the conversion is left to the
    // database. "1,5" must become 1.5 for the doubled sum below to be 3.
    a.ParamByName("DADOS").SetAsString(i.value.AsString());
    a.ExecSQL();
    EXPECT_EQ(a.RowsAffected(), 1);
  }
  // The texts were converted to the columns' types with the session's NLS settings.
  EXPECT_EQ(Show(fx.Scalar("SELECT SUM(NUMERO) * 2 FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0")), "3");
  // Only invoice 501 was issued on 15/03/2024 at midnight. The other two rows of the list have no
  // date, and a NULL in an IN list matches nothing.
  EXPECT_EQ(Show(fx.Scalar("SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA WHERE DATA_EMISSAO IN "
                           "(SELECT DATA FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0)")),
            "1");
  // The base invoices have the situations 'I' and NULL, so 'G' finds none.
  EXPECT_EQ(Show(fx.Scalar("SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA WHERE SITUACAO IN "
                           "(SELECT CARACTER FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0)")),
            "0");
}

// Sequence DDL takes a name and numbers only: anything else is refused, naming it, and the
// other sequences stay as they were.
TEST_F(OracleSql, SequenceDdlTakesOnlyNames) {
  // A start and a step other than 1 make the later check telling: the next number has to be
  // exactly 15.
  fx.Db().Execute("CREATE SEQUENCE KORDA.SQ_TESTE START WITH 10 INCREMENT BY 5");
  EXPECT_EQ(Show(fx.Scalar("SELECT KORDA.SQ_TESTE.NEXTVAL FROM DUAL")), "10");
  // The texts try a quote that would close a name early, extra values after a name, a trailing
  // comment, a quoted name with a blank and a name of three parts.
  const char* bad[] = {"DROP SEQUENCE x' OR NAME <> '",   "DROP SEQUENCE KORDA.SQ_TESTE' OR '1'='1",
                       "CREATE SEQUENCE 'X', 1, 1), ('Y", "CREATE SEQUENCE SQ_Y START WITH 1)--",
                       "DROP SEQUENCE \"SQ X\"",          "DROP SEQUENCE a.b.c"};
  for (const char* sql : bad) {
    SCOPED_TRACE(sql);
    try {
      fx.Db().Execute(sql);
      // ADD_FAILURE records the miss and goes on, so one accepted text does not hide the others.
      ADD_FAILURE() << "no error";
    } catch (const db::EDBEngineError& e) {
      // ORA-00911 stands for an invalid character and ORA-00922 for an invalid option; which one
      // applies depends on where the text stops being valid.
      EXPECT_TRUE(e.ErrorCode() == 911 || e.ErrorCode() == 922) << e.what();
    }
  }
  // 15 follows the 10 taken above, which shows that the refused statements neither dropped the
  // sequence, restarted it nor used a number.
  EXPECT_EQ(Show(fx.Scalar("SELECT KORDA.SQ_TESTE.NEXTVAL FROM DUAL")), "15");
  // A sequence the refused texts do not name still gives its first number.
  EXPECT_EQ(Show(fx.Scalar("SELECT KORDA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL FROM DUAL")), "1");
  // The lower-case name must find the sequence created in upper case; the next call then has to
  // fail.
  fx.Db().Execute("DROP SEQUENCE korda.sq_teste");
  EXPECT_THROW(fx.Scalar("SELECT KORDA.SQ_TESTE.NEXTVAL FROM DUAL"), db::EDBEngineError);
}

// Texts run again are translated and prepared once, yet what they mean follows the database: a
// sequence DDL behind comments is still one, a function registered after a failed call is found,
// a column added after a statement was prepared is seen, and many one-off statements in between
// change nothing.
TEST_F(OracleSql, RepeatedTextsFollowTheCatalogAndTheSchema) {
  fx.Db().Execute("-- numbering of the test\n/* kept apart */ create sequence KORDA.SQ_CACHE START WITH 7");
  EXPECT_EQ(Show(fx.Scalar("SELECT KORDA.SQ_CACHE.NEXTVAL FROM DUAL")), "7");
  // The same text runs three times: it fails before the function is registered, gives 42 after it,
  // and gives 42 again after the table change and the other statements. A remembered failure would
  // break the second run.
  const std::string chamada = "SELECT KORDA.PKG_CACHE.DOBRO(21) FROM DUAL";
  EXPECT_THROW(fx.Scalar(chamada), db::EDBEngineError);
  // Registering goes straight to the connection's catalog, with no SQL in between that could
  // prompt a fresh translation of the text.
  fx.Db().Connection().GetCatalog().Register(
      db::Routine{"KORDA.PKG_CACHE.DOBRO", {{"P", db::ParamDir::In}}, true, true,
                  [](db::CallContext& x) { return rtl::Variant(x.Arg(0).AsFloat() * 2); }});
  EXPECT_EQ(Show(fx.Scalar(chamada)), "42");
  const std::string linha = "SELECT * FROM KORDA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 7";
  // Running the query before the ALTER matters: it gets the text prepared with the old column
  // list. Customer 7 comes from SetUp, so at(0) has a row.
  const std::size_t colunas = fx.Rows(linha).at(0).size();
  fx.Db().Execute("ALTER TABLE KORDA_FIN.CLIENTE ADD COLUMN APELIDO_CACHE VARCHAR2(20)");
  // Each number makes a different text, so none of the 700 can reuse the preparation of another.
  for (int i = 0; i < 700; ++i) fx.Scalar("SELECT " + std::to_string(i) + " FROM DUAL");
  // SELECT * has to be expanded again after the ALTER; an old preparation would still return the
  // former number of columns.
  EXPECT_EQ(fx.Rows(linha).at(0).size(), colunas + 1);
  EXPECT_EQ(Show(fx.Scalar(chamada)), "42");
}

// The role's password is one quoted value whatever it holds; one that cannot be quoted is
// refused without being shown, and the role must be a name.
TEST_F(OracleSql, RolePasswordIsOneQuotedValue) {
  // The blank and the semicolon would end an unquoted password, and the rest would read as a
  // second SET ROLE.
  const std::string senha = "a b; SET ROLE NONE";
  fx.Db().Connection().GetCatalog().SetRolePassword("KORDA_TESTE", senha);
  // The role is given in lower case and must be enabled under its upper-case name, as Oracle folds
  // unquoted names.
  fx.Db().Execute(db::SetRoleSql("korda_teste", senha));
  EXPECT_EQ(fx.Db().Session().enabledRole, "KORDA_TESTE");
  try {
    // A double quote would close the quoted value, and Oracle has no way to escape one inside it,
    // so the text is refused while it is being built, before anything is executed.
    db::SetRoleSql("KORDA_USER", "x\"y");
    ADD_FAILURE() << "quoted";
  } catch (const db::EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 988);
    // The error may name the problem but must not repeat the password, since messages can end up
    // on screens and in logs.
    EXPECT_EQ(std::string(e.what()).find("x\"y"), std::string::npos);
  }
  // The role name is not quoted, so extra words in it would become part of the statement; only a
  // plain name passes.
  EXPECT_THROW(db::SetRoleSql("KORDA_USER IDENTIFIED BY x", "x"), db::EDBEngineError);
}

TEST_F(OracleSql, ErrorsCarryOracleCodes) {
  // Company 1 already exists, hence ORA-00001. The empty NAME is NULL to Oracle and fails as a
  // missing required value, 1400. The day 31/02/2024 is outside its month, 1847. In the last four,
  // the marker stands under OR (1719), on two tables of one predicate (1468), on two tables that
  // would each be optional to the other (1416), and in a query that also has an ANSI join (25156).
  const struct {
    const char* sql;
    int code;
  } cases[] = {
      {"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (1)", 1},
      {"INSERT INTO KORDA.KORDA_SESSION (NAME) VALUES ('')", 1400},
      {"SELECT * FROM KORDA.TABELA_INEXISTENTE", 942},
      {"SELECT COLUNA_INEXISTENTE FROM KORDA.CONFIG_KORDA", 904},
      {"SELECT TO_NUMBER('abc') FROM DUAL", 1722},
      {"SELECT TO_DATE('31/02/2024') FROM DUAL", 1847},
      {"BEGIN KORDA_NFE.DESCRICAO_SITUACAO_TELAS('Z', :cor); END;", 1008},
      {"BEGIN KORDA.PKG_INEXISTENTE.X; END;", 6550},
      {"SET ROLE KORDA_USER IDENTIFIED BY SENHAERRADA", 1979},
      // The outer join marker: on an AND term of one marked table, in a list without ANSI joins.
      {"SELECT 1 FROM KORDA_MAT.NOTA_SAIDA N, KORDA_FIN.CLIENTE C WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE(+) "
       "OR N.CODIGO_CLIENTE IS NULL",
       1719},
      {"SELECT 1 FROM KORDA_MAT.NOTA_SAIDA N, KORDA_FIN.CLIENTE C, KORDA_MAT.ESTADO E "
       "WHERE N.CODIGO_CLIENTE(+) = C.CODIGO_CLIENTE(+)",
       1468},
      {"SELECT 1 FROM KORDA_MAT.NOTA_SAIDA N, KORDA_FIN.CLIENTE C WHERE N.CODIGO_CLIENTE(+) = 1 "
       "AND C.CODIGO_CLIENTE(+) = 2",
       1416},
      {"SELECT 1 FROM KORDA_MAT.NOTA_SAIDA N JOIN KORDA_FIN.CLIENTE C ON 1 = 1, KORDA_MAT.ESTADO E "
       "WHERE E.UF(+) = C.UF",
       25156},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      // Queries go through Execute too, since only the error matters here and no rows are read.
      fx.Db().Execute(c.sql);
      ADD_FAILURE() << "no error";
    } catch (const db::EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << e.what();
    }
  }
  // The role password never shows in the message.
  try {
    // The table above already requires this statement to fail with 1979, so here only the wording
    // of the message is checked.
    fx.Db().Execute("SET ROLE KORDA_USER IDENTIFIED BY SENHAERRADA");
  } catch (const db::EDBEngineError& e) {
    EXPECT_EQ(std::string(e.what()).find("SENHAERRADA"), std::string::npos);
  }
}

}  // namespace
