/*
 * Keeps the Oracle SELECT texts that give the data of an MDF-e, from the header row down to its
 * towns, documents, vehicles, drivers, insurance and freight payments; nothing here runs them. The
 * groups that hang on the manifest alone take its id. Two parents feed children: the town code
 * that ends a kMDFeMunicipioDescarga row is the bind of the four document queries, and the id that
 * ends a kMDFeSeguro row is the bind of kMDFeAverbacao, so the parent has to be read first. The
 * texts are literals, save for MDFeReboque, which puts its text together on the first call.
 */
#include "edoc/common/ConsultasTx2MDFe.h"

namespace Edoc::sql {

// Gives no row when the company has no row in PARAMETROS. The document counts come from an
// aggregate without GROUP BY, which yields one row even for a manifest with no documents, so the
// join on 1 = 1 cannot lose the header; zero or null counts are then left empty by the CASE.
// qCarga_75 adds 0.0001 to the gross weight, so an unset weight gives 0.0001 and 1500 gives
// 1500.0001. idCSRT_183 needs both the company's switch and a bound hash, so it is not written
// without hashCSRT_184.
const char* const kMDFe = R"SQL(/*PRG #4718*/
SELECT '3.00' versao_2,
       'MDFe' || m.chave_acesso id_3,
       LPAD(TO_CHAR(m.emitente_uf_codigo_ibge), 2, '0') cUF_5,
       TO_CHAR(m.tipo_ambiente) tpAmb_6,
       TO_CHAR(m.tipo_emitente) tpEmit_7,
       DECODE(m.tipo_transportador, 'ETC', '1', 'TAC', '2', 'CTC', '3') tpTransp_20,
       LPAD(m.modelo, 2, '0') mod_8,
       TO_CHAR(m.serie) serie_9,
       TO_CHAR(m.numero_mdfe) nMDF_10,
       LPAD(TO_CHAR(m.id_mdfe), 8, '0') cMDF_11,
       SUBSTR(m.chave_acesso, 44, 1) cDV_12,
       TO_CHAR(m.modal) modal_13,
       TO_CHAR(m.data_emissao, 'YYYY-MM-DD') || 'T' || TO_CHAR(m.data_emissao, 'HH24:MI:SS') || m.fuso_horario dhEmi_14,
       TO_CHAR(m.forma_emissao) tpEmis_15,
       TO_CHAR(m.processo_emissao) procEmi_16,
       m.versao_processo verProc_17,
       m.uf_inicio UFIni_18,
       m.uf_fim UFFim_19,
       m.emitente_cnpj CNPJ_26,
       m.emitente_ie IE_27,
       m.emitente_razao_social xNome_28,
       m.emitente_nome_fantasia xFant_29,
       m.emitente_logradouro xLgr_31,
       m.emitente_numero nro_32,
       m.emitente_complemento xCpl_33,
       m.emitente_bairro xBairro_34,
       LPAD(TO_CHAR(m.emitente_municipio_codigo), 7, '0') cMun_35,
       m.emitente_municipio xMun_36,
       KORDA.so_numero(m.emitente_cep) CEP_37,
       m.emitente_uf UF_38,
       m.emitente_fone fone_39,
       m.emitente_email email_40,
       '3.00' versaoModal_42,
       CASE WHEN d.qcte > 0 THEN TO_CHAR(d.qcte) END qCTe_69,
       CASE WHEN d.qct > 0 THEN TO_CHAR(d.qct) END qCT_70,
       CASE WHEN d.qnfe > 0 THEN TO_CHAR(d.qnfe) END qNFe_71,
       CASE WHEN d.qnf > 0 THEN TO_CHAR(d.qnf) END qNF_72,
       TO_CHAR(m.valor_carga, 'FM99999999990.00') vCarga_73,
       m.unidade_carga cUnid_74,
       TO_CHAR(NVL(m.peso_bruto, 0) + 0.0001, 'FM99999999990.0000') qCarga_75,
       m.inf_ad_fisco infAdFisco_79,
       m.inf_complementar infCpl_80,
       LPAD(TO_CHAR(m.tipo_carga), 2, '0') tpCarga_200,
       m.produto_predominante xProd_201,
       m.cean cEAN_202,
       KORDA.so_numero(cf.codigo_ncm) NCM_203,
       KORDA.so_numero(m.cep_carregamento) CEP_204,
       KORDA.so_numero(m.cep_descarregamento) CEP_207,
       p.reponsavel_tecnico_cnpj CNPJ_179,
       p.reponsavel_tecnico_contato XCONTATO_180,
       p.reponsavel_tecnico_email EMAIL_181,
       p.reponsavel_tecnico_fone FONE_182,
       CASE WHEN NVL(p.envia_hash_resp_tecnico, 0) = 1 AND :hashCSRT IS NOT NULL
            THEN LPAD(TO_CHAR(p.id_csrt_resp_tecnico), 3, '0') END idCSRT_183,
       CASE WHEN NVL(p.envia_hash_resp_tecnico, 0) = 1 THEN :hashCSRT END hashCSRT_184,
       m.id_mdfe
  FROM KORDA_FIS.V_MDFE m
  JOIN KORDA_NFE.PARAMETROS p ON p.codigo_empresa = m.codigo_empresa
  LEFT JOIN KORDA_FIS.CLASSIFICACAO_FISCAL cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal
  JOIN (SELECT SUM(CASE WHEN modelo_tipo = 1 THEN 1 ELSE 0 END) qcte, SUM(CASE WHEN modelo_tipo = 2 THEN 1 ELSE 0 END) qct,
               SUM(CASE WHEN modelo_tipo = 3 THEN 1 ELSE 0 END) qnfe, SUM(CASE WHEN modelo_tipo = 4 THEN 1 ELSE 0 END) qnf
          FROM KORDA_FIS.MDFE_DOCUMENTO WHERE id_mdfe = :id_mdfe) d ON 1 = 1
 WHERE m.id_mdfe = :id_mdfe)SQL";

// Grouping by town code gives a town once however many loading places it has, and MIN of the id
// keeps the order in which the towns first appear: ids 5, 6 and 7 in towns A, B and A give A, then
// B. MAX picks one name should the rows differ, and SUBSTR cuts it at 60 characters.
const char* const kMDFeMunicipioCarregamento = R"SQL(/*PRG #4718*/
SELECT LPAD(TO_CHAR(l.codigo_municipio_ibge), 7, '0') cMunCarrega_21,
       SUBSTR(MAX(l.nome_municipio), 1, 60) xMunCarrega_22,
       l.codigo_municipio_ibge
  FROM KORDA_FIS.MDFE_LOCAL_CARREGAMENTO l
 WHERE l.id_mdfe = :id_mdfe
 GROUP BY l.codigo_municipio_ibge
 ORDER BY MIN(l.id_mdfe_local_carregamento))SQL";

// The states follow the order of their ids and are not grouped, so a state listed twice is given
// twice.
const char* const kMDFePercurso = R"SQL(/*PRG #4718*/
SELECT u.uf UFPer_24, u.id_mdfe_uf_percurso
  FROM KORDA_FIS.MDFE_UF_PERCURSO u
 WHERE u.id_mdfe = :id_mdfe
 ORDER BY u.id_mdfe_uf_percurso)SQL";

// The unloading towns are derived from the documents, so a document whose city is not found in
// CIDADE adds no town. The grouping is by the IBGE code and not by the city's own id because the
// document queries filter by that code; two city rows with one code make a single town that holds
// the documents of both.
const char* const kMDFeMunicipioDescarga = R"SQL(/*PRG #4718*/
SELECT LPAD(TO_CHAR(c.codigo_municipio_ibge), 7, '0') cMunDescarga_46,
       MAX(c.nome) xMunDescarga_47,
       c.codigo_municipio_ibge
  FROM KORDA_FIS.MDFE_DOCUMENTO d
  JOIN KORDA_FIN.CIDADE c ON c.codigo_cidade = d.municipio_descarregamento_id
 WHERE d.id_mdfe = :id_mdfe
 GROUP BY c.codigo_municipio_ibge
 ORDER BY c.codigo_municipio_ibge)SQL";

// The documents of one model unloading in one town.
#define KORDA_MDFE_DOCUMENTOS(modelo)                                                  \
  "  FROM KORDA_FIS.MDFE_DOCUMENTO d\n"                                                \
  "  JOIN KORDA_FIN.CIDADE c ON c.codigo_cidade = d.municipio_descarregamento_id\n"    \
  " WHERE d.id_mdfe = :id_mdfe AND c.codigo_municipio_ibge = :CODIGO_MUNICIPIO_IBGE\n" \
  "   AND d.modelo_tipo = " modelo "\n"                                               \
  " ORDER BY d.id_mdfe_documento"

// Written out instead of using the macro because it needs one more join. That join is a LEFT JOIN,
// so a document typed in without a linked CT-e is kept; NVL prefers the linked CT-e's key and
// falls back to the key stored on the document.
const char* const kMDFeCTe =
    "/*PRG #4718*/\n"
    "SELECT NVL(e.chave_acesso, d.chave_acesso) chCTe_49, d.id_mdfe_documento\n"
    "  FROM KORDA_FIS.MDFE_DOCUMENTO d\n"
    "  JOIN KORDA_FIN.CIDADE c ON c.codigo_cidade = d.municipio_descarregamento_id\n"
    "  LEFT JOIN KORDA_FIS.CTE e ON e.id_cte = d.id_cte\n"
    " WHERE d.id_mdfe = :id_mdfe AND c.codigo_municipio_ibge = :CODIGO_MUNICIPIO_IBGE\n"
    "   AND d.modelo_tipo = 1\n"
    " ORDER BY d.id_mdfe_documento";

// The compiler pastes the macro's literals onto this one, so the model has to be passed as a
// string literal, and the text before it has to end in a newline or space to stay apart from FROM.
// The SELECT list relies on the alias d that the macro defines.
const char* const kMDFeCT =
    "/*PRG #4718*/\n"
    "SELECT d.numero nCT_52, d.serie serie_53, TO_CHAR(d.data_emissao, 'YYYY-MM-DD') dEmi_55,\n"
    "       TO_CHAR(d.valor, 'FM99999999990.00') vCarga_56, d.id_mdfe_documento\n" KORDA_MDFE_DOCUMENTOS("2");

// The contingency key is given just for a linked invoice with forma_emissao 5; a document without
// a linked invoice has no forma_emissao, so SegCodBarra_59 stays empty while chNFe_58 comes from
// the document.
const char* const kMDFeNFe =
    "/*PRG #4718*/\n"
    "SELECT NVL(n.chave_acesso, d.chave_acesso) chNFe_58,\n"
    "       CASE WHEN n.forma_emissao = 5 THEN n.chave_acesso_contingencia END SegCodBarra_59, d.id_mdfe_documento\n"
    "  FROM KORDA_FIS.MDFE_DOCUMENTO d\n"
    "  JOIN KORDA_FIN.CIDADE c ON c.codigo_cidade = d.municipio_descarregamento_id\n"
    "  LEFT JOIN KORDA_NFE.NOTA_FISCAL n ON n.id_nota_fiscal = d.id_nota_fiscal\n"
    " WHERE d.id_mdfe = :id_mdfe AND c.codigo_municipio_ibge = :CODIGO_MUNICIPIO_IBGE\n"
    "   AND d.modelo_tipo = 3\n"
    " ORDER BY d.id_mdfe_documento";

// UF_62 is read from the alias c, the unloading town joined inside the macro, while the other
// columns come from the document row d. Renaming either alias in the macro breaks this text.
const char* const kMDFeNF =
    "/*PRG #4718*/\n"
    "SELECT d.cnpj CNPJ_61, c.uf UF_62, d.numero nNF_63, d.serie serie_64, TO_CHAR(d.data_emissao, 'YYYY-MM-DD') dEmi_65,\n"
    "       TO_CHAR(d.valor, 'FM99999999990.00') vNF_66, d.pin PIN_67, d.id_mdfe_documento\n" KORDA_MDFE_DOCUMENTOS("4");

#undef KORDA_MDFE_DOCUMENTOS

// One row per seal, in the order of the ids.
const char* const kMDFeLacre = R"SQL(/*PRG #4718*/
SELECT l.numero_lacre nLacre_77, l.id_mdfe_lacre
  FROM KORDA_FIS.MDFE_LACRE l
 WHERE l.id_mdfe = :id_mdfe
 ORDER BY l.id_mdfe_lacre)SQL";

// The first vehicle's owner columns are filled when outro_proprietario is not 0; a null there
// counts as no other owner, because null <> 0 is not true. An owner of type F fills the CPF column
// and one of type J the CNPJ column. MAX over the toll vouchers reduces several rows to the single
// value a scalar subquery may return. LPAD brings a short RNTRC to eight characters, 123456
// becoming 00123456.
const char* const kMDFeModalRodoviario = R"SQL(/*PRG #4718*/
SELECT LPAD(m.rntrc, 8, '0') RNTRC_rodo_2,
       TO_CHAR(m.veiculo1_codigo) cInt_rodo_5,
       m.veiculo1_placa placa_rodo_6,
       TO_CHAR(m.veiculo1_tara) tara_rodo_7,
       TO_CHAR(m.veiculo1_capacidade_kg) capKG_rodo_8,
       TO_CHAR(m.veiculo1_capacidade_m3) capM3_rodo_9,
       CASE WHEN m.veiculo1_outro_proprietario <> 0 AND m.veiculo1_tipo_proprietario = 'F'
            THEN KORDA.so_numero(m.veiculo1_cpf_cnpj_proprietario) END CPF_rodo_28,
       CASE WHEN m.veiculo1_outro_proprietario <> 0 AND m.veiculo1_tipo_proprietario = 'J'
            THEN KORDA.so_numero(m.veiculo1_cpf_cnpj_proprietario) END CNPJ_rodo_29,
       CASE WHEN m.veiculo1_outro_proprietario <> 0 THEN LPAD(m.veiculo1_rntrc_proprietario, 8, '0') END RNTRC_rodo_11,
       CASE WHEN m.veiculo1_outro_proprietario <> 0 THEN m.veiculo1_nome_proprietario END xNome_rodo_30,
       CASE WHEN m.veiculo1_outro_proprietario <> 0 THEN m.veiculo1_ie_proprietario END IE_rodo_31,
       CASE WHEN m.veiculo1_outro_proprietario <> 0 THEN m.veiculo1_uf_proprietario END UF_rodo_32,
       CASE WHEN m.veiculo1_outro_proprietario <> 0 THEN '2' END tpProp_33,
       m.veiculo1_tipo_rodado tpRod_rodo_34,
       m.veiculo1_tipo_carroceria tpCar_rodo_35,
       m.veiculo1_uf UF_rodo_36,
       CASE WHEN :NT_2021_001 = 1 THEN (SELECT LPAD(TO_CHAR(MAX(v.combinacao_veicular)), 2, '0')
                                          FROM KORDA_FIS.MDFE_VALE_PEDAGIO v WHERE v.id_mdfe = m.id_mdfe) END
         CATEGCOMBVEIC_RODO_213,
       m.id_mdfe
  FROM KORDA_FIS.V_MDFE m
 WHERE m.id_mdfe = :id_mdfe)SQL";

// A row needs both the registration and the responsible CNPJ. kMDFeContratante repeats these two
// conditions to decide that it gives nothing, so a change here has to be made there too.
const char* const kMDFeCiotRodoviario = R"SQL(/*PRG #4718*/
SELECT LPAD(c.registro_ciot, 12, '0') CIOT_rodo_3, c.cnpj_responsavel_ciot CNPJ_rodo_161, c.id_mdfe_ciot
  FROM KORDA_FIS.MDFE_CIOT c
 WHERE c.id_mdfe = :id_mdfe AND c.registro_ciot IS NOT NULL AND c.cnpj_responsavel_ciot IS NOT NULL
 ORDER BY c.id_mdfe_ciot)SQL";

// The CPF goes through so_numero, while the name is given as stored; the drivers come in the order
// of their ids.
const char* const kMDFeCondutor = R"SQL(/*PRG #4718*/
SELECT c.nome xNome_rodo_13, KORDA.so_numero(c.cpf) CPF_rodo_14, c.id_mdfe_motorista
  FROM KORDA_FIS.MDFE_MOTORISTA c
 WHERE c.id_mdfe = :id_mdfe
 ORDER BY c.id_mdfe_motorista)SQL";

// The further vehicles are numbered columns of the one V_MDFE row, so one SELECT per number,
// joined by UNION ALL, turns them into up to three rows with the same aliases. The text does not
// vary between calls; the manifest enters through the :id_mdfe bind.
const std::string& MDFeReboque() {
  // The lambda runs once, on the first call, and C++ makes concurrent first callers wait until the
  // text is complete.
  static const std::string s = [] {
    // These 14 characters, newline included, are the starting length that the test inside the loop
    // relies on.
    std::string r = "/*PRG #4718*/\n";
    // The numbers are text because they are pasted into column names as well as into the ordem
    // column.
    for (const char* n : {"2", "3", "4"}) {
      // For "2" this gives m.veiculo2_, the prefix of that vehicle's columns.
      const std::string v = std::string("m.veiculo") + n + "_";
      // Shared by the owner columns below, so that they are filled or left empty together.
      const std::string outro = v + "outro_proprietario <> 0";
      // On the first pass the length is 14, not above 20, so no UNION ALL is put before the first
      // SELECT; later passes are far beyond it. An opening comment longer than 20 characters would
      // break the statement.
      if (r.size() > 20) r += "UNION ALL\n";
      // UNION ALL matches columns by position and takes the names from the first SELECT, so the
      // passes must keep one column order. A vehicle without a code is dropped by the WHERE. ordem
      // is the bare number, so it sorts as a number and ends the row as its key.
      r += "SELECT TO_CHAR(" + v + "codigo) cInt_rodo_16, " + v + "placa placa_rodo_17, TO_CHAR(" + v +
           "tara) tara_rodo_18,\n"
           "       TO_CHAR(" + v + "capacidade_kg) capKG_rodo_19, TO_CHAR(" + v + "capacidade_m3) capM3_rodo_20,\n"
           "       CASE WHEN " + outro + " AND " + v + "tipo_proprietario = 'F' THEN KORDA.so_numero(" + v +
           "cpf_cnpj_proprietario) END CPF_rodo_37,\n"
           "       CASE WHEN " + outro + " AND " + v + "tipo_proprietario = 'J' THEN KORDA.so_numero(" + v +
           "cpf_cnpj_proprietario) END CNPJ_rodo_38,\n"
           "       CASE WHEN " + outro + " THEN LPAD(" + v + "rntrc_proprietario, 8, '0') END RNTRC_rodo_22,\n"
           "       CASE WHEN " + outro + " THEN " + v + "nome_proprietario END xNome_rodo_39,\n"
           "       CASE WHEN " + outro + " THEN " + v + "ie_proprietario END IE_rodo_40,\n"
           "       CASE WHEN " + outro + " THEN " + v + "uf_proprietario END UF_rodo_41,\n"
           "       CASE WHEN " + outro + " THEN '2' END tpProp_42,\n"
           "       " + v + "tipo_carroceria tpCar_rodo_43, " + v + "uf UF_rodo_44, " + n + " ordem\n"
           "  FROM KORDA_FIS.V_MDFE m\n"
           " WHERE m.id_mdfe = :id_mdfe AND " + v + "codigo IS NOT NULL\n";
    }
    // Placed after the last SELECT, the ORDER BY sorts the whole union. With vehicles 2 and 4 set
    // and 3 empty, the rows are 2, then 4.
    return r + " ORDER BY ordem";
  }();
  // The reference stays valid until the program ends, so callers need not copy the text.
  return s;
}

// The voucher's type is left empty unless :NT_2021_001 is 1. A row in this table, whatever its
// contents, also keeps kMDFeContratante from giving the contractors.
const char* const kMDFeValePedagio = R"SQL(/*PRG #4718*/
SELECT v.cnpj_fornecedor CNPJForn_rodo_25,
       v.cnpj_responsavel CNPJPg_rodo_26,
       v.numero_compra nCompra_rodo_27,
       TO_CHAR(v.valor, 'FM99999999990.00') vValePed_rodo_71,
       CASE WHEN :NT_2021_001 = 1 THEN v.tipo END tpValePed_rodo_212,
       v.id_mdfe_vale_pedagio
  FROM KORDA_FIS.MDFE_VALE_PEDAGIO v
 WHERE v.id_mdfe = :id_mdfe
 ORDER BY v.id_mdfe_vale_pedagio)SQL";

// The contractor only when the manifest has no complete CIOT and no toll voucher.
const char* const kMDFeContratante = R"SQL(/*PRG #4718*/
SELECT c.cpf CPF_rodo_172,
       c.cnpj CNPJ_rodo_173,
       c.nome xNome_210,
       c.id_estrangeiro idEstrangeiro_211,
       CASE WHEN :NT_2022_001 = 1 THEN c.numero_contrato END NroContrato_219,
       CASE WHEN :NT_2022_001 = 1 THEN TO_CHAR(c.valor_contrato_global, 'FM99999999990.00') END vContratoGlobal_220,
       c.id_mdfe_contratante
  FROM KORDA_FIS.MDFE_CONTRATANTE c
 WHERE c.id_mdfe = :id_mdfe
   AND NOT EXISTS (SELECT 1 FROM KORDA_FIS.MDFE_CIOT t WHERE t.id_mdfe = c.id_mdfe
                      AND t.registro_ciot IS NOT NULL AND t.cnpj_responsavel_ciot IS NOT NULL)
   AND NOT EXISTS (SELECT 1 FROM KORDA_FIS.MDFE_VALE_PEDAGIO v WHERE v.id_mdfe = c.id_mdfe)
 ORDER BY c.id_mdfe_contratante)SQL";

// The layout's responsible codes: 4 (issuer) is written 1 and 5 (contractor) 2.
const char* const kMDFeSeguro = R"SQL(/*PRG #4718*/
SELECT TO_CHAR(DECODE(s.responsavel_seguro, 4, 1, 5, 2, s.responsavel_seguro)) respSeg_153,
       s.cnpj_responsavel CNPJ_154,
       s.nome_seguradora xSeg_156,
       s.cnpj_seguradora CNPJ_157,
       s.numero_apolice nApol_158,
       s.id_mdfe_seguro
  FROM KORDA_FIS.MDFE_SEGURO s
 WHERE s.id_mdfe = :id_mdfe
 ORDER BY s.id_mdfe_seguro)SQL";

// Runs once for each insurance row, with that row's key as the bind. A blank number is skipped
// because TRIM turns it into an empty string, which Oracle treats as null.
const char* const kMDFeAverbacao = R"SQL(/*PRG #4718*/
SELECT TRIM(a.numero_averbacao) nAver_159, a.id_mdfe_seguro_averbacao
  FROM KORDA_FIS.MDFE_SEGURO_AVERBACAO a
 WHERE a.id_mdfe_seguro = :id_mdfe_seguro AND TRIM(a.numero_averbacao) IS NOT NULL
 ORDER BY a.id_mdfe_seguro_averbacao)SQL";

// The LEFT JOIN keeps a payment whose payer is not found, with its name and documents empty. The
// payer's type F, J or E chooses which of the three document columns is filled. With :NT_2021_001
// at 1, a PIX key replaces the bank, agency and IPEF columns; at 0 the key is ignored and the bank
// data are given. The flag must not be bound as null: with a PIX key set, NOT of an unknown
// condition is unknown and both ways come out empty.
const char* const kMDFeInfPag = R"SQL(/*PRG #4718*/
SELECT e.nome xnome_185,
       CASE WHEN e.tipo_entidade = 'F' THEN KORDA.so_numero(e.cpf_cnpj) END CPF_186,
       CASE WHEN e.tipo_entidade = 'J' THEN KORDA.so_numero(e.cpf_cnpj) END CNPJ_187,
       CASE WHEN e.tipo_entidade = 'E' THEN e.cpf_cnpj END idEstrangeiro_188,
       TO_CHAR(NVL(f.valor_contrato, 0), 'FM99999999990.00') vContrato_189,
       CASE WHEN :NT_2021_001 = 1 AND f.alto_desempenho = 1 THEN '1' END indAltoDesemp_214,
       TO_CHAR(f.tipo_pagamento) indPag_190,
       CASE WHEN :NT_2021_001 = 1 THEN f.chave_pix END PIX_215,
       CASE WHEN NOT (:NT_2021_001 = 1 AND f.chave_pix IS NOT NULL) THEN LPAD(f.codigo_banco, 3, '0') END codBanco_191,
       CASE WHEN NOT (:NT_2021_001 = 1 AND f.chave_pix IS NOT NULL) THEN f.codigo_agencia || f.digito_agencia END
         codAgencia_192,
       CASE WHEN NOT (:NT_2021_001 = 1 AND f.chave_pix IS NOT NULL) THEN f.cnpj_ipef END CNPJIPEF_193,
       CASE WHEN :NT_2021_002 = 1 AND f.tipo_pagamento = 1 THEN TO_CHAR(NVL(f.valor_adiantamento, 0), 'FM99999999990.00') END
         vAdiant_216,
       CASE WHEN :NT_2022_001 = 1 AND f.indicador_antecipa_adiant > 0 THEN TO_CHAR(f.indicador_antecipa_adiant) END
         indAntecipaAdiant_217,
       CASE WHEN :NT_2022_001 = 1 THEN TO_CHAR(NVL(f.tipo_antecipacao, 0)) END tpAntecip_218,
       f.id_mdfe_pagamento_frete
  FROM KORDA_FIS.MDFE_PAGAMENTO_FRETE f
  LEFT JOIN KORDA_VEN.ENTIDADE e ON e.id_entidade = f.id_entidade_pagador
 WHERE f.id_mdfe = :id_mdfe
 ORDER BY f.id_mdfe_pagamento_frete)SQL";

// Gives the components of all the manifest's payments, ordered by payment and then by component.
// The component's own description wins over that of its type, and the result is cut at 60
// characters.
const char* const kMDFeComp = R"SQL(/*PRG #4718*/
SELECT LPAD(TO_CHAR(t.codigo), 2, '0') tpComp_194,
       TO_CHAR(c.valor, 'FM99999999990.00') vComp_195,
       SUBSTR(NVL(c.descricao, t.descricao), 1, 60) xComp_196,
       c.id_mdfe_componentes_pag_frete
  FROM KORDA_FIS.MDFE_COMPONENTES_PAG_FRETE c
  JOIN KORDA_FIS.MDFE_PAGAMENTO_FRETE f ON f.id_mdfe_pagamento_frete = c.id_mdfe_pagamento_frete
  JOIN KORDA_FIS.V_TIPO_COMPONENTE_FRETE t ON t.id_tipo_componente_frete = c.id_tipo_componente_frete
 WHERE f.id_mdfe = :id_mdfe
 ORDER BY f.id_mdfe_pagamento_frete, c.id_mdfe_componentes_pag_frete)SQL";

// The instalments numbered in the order of their due dates.
const char* const kMDFeInfPrazo = R"SQL(/*PRG #4718*/
SELECT LPAD(TO_CHAR((SELECT COUNT(*) FROM KORDA_FIS.MDFE_PAGAMENTO_PRAZO z
                       JOIN KORDA_FIS.MDFE_PAGAMENTO_FRETE g ON g.id_mdfe_pagamento_frete = z.id_mdfe_pagamento_frete
                      WHERE g.id_mdfe = f.id_mdfe AND g.tipo_pagamento = 1
                        AND (z.data_vencimento < p.data_vencimento OR (z.data_vencimento = p.data_vencimento
                             AND z.id_mdfe_pagamento_prazo <= p.id_mdfe_pagamento_prazo)))), 3, '0') nParcela_197,
       TO_CHAR(p.data_vencimento, 'YYYY-MM-DD') dVenc_198,
       TO_CHAR(p.valor, 'FM99999999990.00') vParcela_199,
       p.id_mdfe_pagamento_prazo
  FROM KORDA_FIS.MDFE_PAGAMENTO_PRAZO p
  JOIN KORDA_FIS.MDFE_PAGAMENTO_FRETE f ON f.id_mdfe_pagamento_frete = p.id_mdfe_pagamento_frete
 WHERE f.id_mdfe = :id_mdfe AND f.tipo_pagamento = 1
 ORDER BY p.data_vencimento, p.id_mdfe_pagamento_prazo)SQL";

// One of the two ids has to be 0, which switches the search to the other; with both non-zero
// neither condition holds and no manifest is found. Using IN instead of a join lists a manifest
// once even when it carries the document several times. A state code outside the DECODE list is
// given as it is.
const char* const kMDFeDocumentos = R"SQL(/*PRG #4718*/
SELECT m.id_mdfe, m.numero_mdfe, m.situacao_mdfe,
       DECODE(m.situacao_mdfe, 'D', 'Digitação', 'P', 'Processamento', 'A', 'Autorizada', 'G', 'Denegada',
              'C', 'Cancelada', 'E', 'Encerrada', m.situacao_mdfe) descricao_situacao
  FROM KORDA_FIS.MDFE m
 WHERE m.id_mdfe IN (SELECT d.id_mdfe FROM KORDA_FIS.MDFE_DOCUMENTO d
                      WHERE (:id_cte = 0 AND d.id_nota_fiscal = :id_nota_fiscal)
                         OR (:id_nota_fiscal = 0 AND d.id_cte = :id_cte))
 ORDER BY m.numero_mdfe)SQL";

}  // namespace Edoc::sql
