/*
 * Keeps the Oracle SELECT texts that give the data of an NF-e: header, items, referenced
 * documents, billing, payment, export and e-mail addresses. Queries for one invoice or item bind
 * :id_nota or :id_item_nota; batch queries take :ids and return id_lote to tell whose row it is.
 * kPartesDosItens and kTemReferencias show which detail queries can have rows, and kReferencias
 * sets the order of the reference queries. Simple texts are literals, while reference and export
 * texts that share parts are assembled by helper functions at program start and published as
 * character pointers, so definition order matters.
 */
#include "edoc/common/ConsultasTx2NFe.h"

#include <string>

namespace Edoc::sql {

// The inner SELECT works out flags such as v3, difal and envia_veiculo once, so that the columns
// depending on them agree. v3 is 1 for a layout version starting with 3 and empties the columns
// not given for it. ICMS totals are net of FCP: a valor_icms of 180.00 with 20.00 of FCP gives
// vICMS_W04 160.00, and the 20.00 goes to vFCP_W04H, or '0' when difal is 1. No row comes back
// when the company lacks its parametros or empresa_dados_nfe row or when visualizar is not 1; a
// missing client is tolerated by the outer join.
const char* const kCabecalho = R"SQL(SELECT r.versao_xml versao_A02,
       'NFe' || r.chave_acesso ID_A03,
       r.uf cUF_B02,
       LPAD(NVL(TO_CHAR(r.senha_chave_acesso), TO_CHAR(r.id_nota_fiscal)), 8, '0') cNF_B03,
       r.natureza_operacao natOp_B04,
       CASE WHEN r.v3 = 1 THEN TO_CHAR(r.indicador_pagamento) END indPag_B05,
       NVL(r.modelo_documento, '55') mod_B06,
       r.serie serie_B07,
       r.numero_documento nNF_B08,
       CAST(NULL AS VARCHAR2(1)) dEmi_B09,
       r.data_emissaoh dhEmi_B09,
       CAST(NULL AS VARCHAR2(1)) dSaiEnt_B10,
       r.data_saida_entradah dhSaiEnt_B10,
       CAST(NULL AS VARCHAR2(1)) hSaiEnt_B10a,
       r.tipo_documento tpNF_B11,
       r.codigo_municipio_emit cMunFG_B12,
       '1' tpImp_B21,
       r.forma_emissao tpEmis_B22,
       r.dv_chave_acesso cDV_B23,
       r.identificacao_ambiente_nfe tpAmb_B24,
       r.finalidade_emissao finNFe_B25,
       r.consumidor_final indFinal_B25a,
       CASE WHEN r.finalidade_emissao IN (2, 3) THEN 0 ELSE 9 END indPres_B25b,
       CASE WHEN r.v3 = 0 AND KORDA_PDV.DATAVIGENCIANOTATECNICA('2020.006', r.codigo_empresa, NVL(r.modelo_documento, '55'), '1.10', :AMBIENTE) <= SYSDATE
            THEN CASE WHEN r.tipo_documento = 1 AND (CASE WHEN r.finalidade_emissao IN (2, 3) THEN 0 ELSE 9 END) IN (1, 2, 3, 4, 9) THEN NVL(r.utiliza_intermediador, 0)
                      WHEN r.tipo_documento = 0 AND (CASE WHEN r.finalidade_emissao IN (2, 3) THEN 0 ELSE 9 END) IN (1, 2, 3, 4, 9) THEN 0
                 END
       END indIntermed_b25c,
       '0' procEmi_B26,
       r.versao_procedimento verProc_B27,
       CASE WHEN r.forma_emissao <> 1 THEN r.data_contingencia END dhCont_B28,
       CASE WHEN r.forma_emissao <> 1 THEN r.justificativa_contingencia END xJust_B29,
       CASE WHEN r.tipo_pessoa = 'F' THEN NULL ELSE r.cnpj_emit END CNPJ_C02,
       CASE WHEN r.tipo_pessoa = 'F' THEN r.cnpj_emit END CPF_C02a,
       r.nome_emit xNome_C03,
       r.fantasia_emit xFant_C04,
       r.logradouro_emit xLgr_C06,
       r.numero_emit nro_C07,
       r.complemento_emit xCpl_C08,
       r.bairro_emit xBairro_C09,
       r.codigo_municipio_emit cMun_C10,
       r.municipio_emit xMun_C11,
       r.uf_emit UF_C12,
       r.cep_emit CEP_C13,
       r.codigo_pais_emit cPais_C14,
       r.pais_emit xPais_C15,
       r.fone_emit fone_C16,
       r.ie_emit IE_C17,
       r.iest IEST_C18,
       r.regime_tributario CRT_C21,
       CASE WHEN r.cnpj_cpf_dest IS NULL THEN ' '
            WHEN r.uf_dest = 'EX' THEN ' '
            WHEN LENGTH(r.cnpj_cpf_dest) = 14 AND r.identificacao_ambiente_nfe IN (1, 2) THEN r.cnpj_cpf_dest
       END CNPJ_E02,
       CASE WHEN r.cnpj_cpf_dest IS NULL THEN NULL
            WHEN r.uf_dest = 'EX' THEN NULL
            WHEN LENGTH(r.cnpj_cpf_dest) < 14 THEN r.cnpj_cpf_dest
       END CPF_E03,
       CASE WHEN r.uf_dest = 'EX' THEN NVL(r.cnpj_cpf_dest, ' ') END idEstrangeiro_E03a,
       CASE WHEN r.identificacao_ambiente_nfe = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE r.nome_dest END xNome_E04,
       r.identificacao_ie_destinatario indIEDest_E16a,
       r.logradouro_dest xLgr_E06,
       r.numero_dest nro_E07,
       CAST(NULL AS VARCHAR2(1)) xCpl_E08,
       r.bairro_dest xBairro_E09,
       r.codigo_municipio_dest cMun_E10,
       r.municipio_dest xMun_E11,
       r.uf_dest UF_E12,
       r.cep_dest CEP_E13,
       r.codigo_pais_dest cPais_E14,
       r.pais_dest xPais_E15,
       r.telefone_dest fone_E16,
       CASE WHEN r.inscricao_estadual_dest IS NULL OR r.identificacao_ie_destinatario IN (9, 2) THEN NULL ELSE r.inscricao_estadual_dest END IE_E17,
       CASE WHEN r.suframa_dest IS NOT NULL AND LENGTH(r.suframa_dest) > 0 THEN r.suframa_dest END ISUF_E18,
       CASE WHEN r.v3 = 0 THEN SUBSTR(TRIM(r.e_mail), 1, 60) END email_E19,
       CASE WHEN r.base_calculo_icms IS NULL OR (r.base_calculo_icms IS NULL AND :existeCST51 = 1) OR (r.regime_tributario = 1 AND :existeCST900 = 0) OR :existeCSTMonofasica = 1 THEN '0'
            ELSE r.base_calculo_icms END vBC_W03,
       CASE WHEN r.valor_icms IS NULL OR (r.regime_tributario = 1 AND :existeCST900 = 0) OR :existeCSTMonofasica = 1 THEN '0'
            ELSE TO_CHAR(TO_NUMBER(r.valor_icms, '999999999999990.9999') - NVL(r.valor_fcp, 0), 'FM999999999999990.00') END vICMS_W04,
       r.valor_desoneracao_icms vICMSDeson_W04a,
       NVL(r.base_calculo_icms_st, '0') vBCST_W05,
       CASE WHEN r.valor_icms_st IS NULL THEN '0'
            ELSE TO_CHAR(TO_NUMBER(r.valor_icms_st, '999999999999990.9999') - NVL(r.valor_fcpst, 0) - NVL(r.valor_fcpstret, 0), 'FM999999999999990.00') END vST_W06,
       CASE WHEN r.v3 = 0 THEN TO_CHAR(NVL(r.valor_fcpst, 0), 'FM999999999999990.00') END vFCPST_W06A,
       CASE WHEN r.v3 = 0 THEN TO_CHAR(NVL(r.valor_fcpstret, 0), 'FM999999999999990.00') END vFCPSTRet_W06b,
       CASE WHEN r.v3 = 0 AND r.base_calculo_icms IS NOT NULL AND :existeCSTMonofasica = 1 THEN r.base_calculo_icms END qBCMono_W06b1,
       CASE WHEN r.v3 = 0 AND r.valor_icms IS NOT NULL AND :existeCSTMonofasica = 1 THEN r.valor_icms END vICMSMono_W06c,
       CASE WHEN r.v3 = 0 AND (NVL(TO_NUMBER(r.qbcmonoreten, '999999999999990.9999'), 0) > 0 OR :existeCSTMonofasica = 1) THEN r.qbcmonoreten END qBCMonoReten_W06c1,
       CASE WHEN r.v3 = 0 AND (NVL(TO_NUMBER(r.vicmsmonoreten, '999999999999990.9999'), 0) > 0 OR :existeCSTMonofasica = 1) THEN r.vicmsmonoreten END vICMSMonoReten_W06d,
       CASE WHEN r.v3 = 0 AND (NVL(TO_NUMBER(r.qbcmonoret, '999999999999990.9999'), 0) > 0 OR :existeCSTMonofasica = 1) THEN r.qbcmonoret END qBCMonoRet_W06d1,
       CASE WHEN r.v3 = 0 AND (NVL(TO_NUMBER(r.vicmsmonoret, '999999999999990.9999'), 0) > 0 OR :existeCSTMonofasica = 1) THEN r.vicmsmonoret END vICMSMonoRet_W06e,
       NVL(r.total_produtos, '0') vProd_W07,
       NVL(r.valor_frete, '0') vFrete_W08,
       NVL(r.valor_seguro, '0') vSeg_W09,
       NVL(r.valor_desconto, '0') vDesc_W10,
       NVL(r.valor_imposto_importacao, '0') vII_W11,
       NVL(r.valor_ipi, '0') vIPI_W12,
       NVL(r.valor_ipi_devolvido, '0') vIPIDevol_W12a,
       NVL(r.valor_pis, '0') vPIS_W13,
       NVL(r.valor_cofins, '0') vCOFINS_W14,
       NVL(r.despesas_acessorias, '0') vOutro_W15,
       NVL(r.valor_total, '0') vNF_W16,
       NVL(r.valor_total_impostos, '0') vTotTrib_W16a,
       r.modalidade_frete modFrete_X02,
       CASE WHEN r.cpf_cnpj_trans IS NULL OR r.uf_trans = 'EX' THEN NULL WHEN LENGTH(r.cpf_cnpj_trans) = 14 THEN r.cpf_cnpj_trans END CNPJ_X04,
       CASE WHEN r.cpf_cnpj_trans IS NULL OR r.uf_trans = 'EX' THEN NULL WHEN LENGTH(r.cpf_cnpj_trans) < 14 THEN r.cpf_cnpj_trans END CPF_X05,
       CASE WHEN r.cpf_cnpj_trans IS NULL AND NVL(r.uf_trans, ' ') <> 'EX' THEN NULL ELSE r.xnome_trans END xNome_X06,
       CASE WHEN r.cpf_cnpj_trans IS NULL AND NVL(r.uf_trans, ' ') <> 'EX' THEN NULL ELSE r.ie_trans END IE_X07,
       CASE WHEN r.cpf_cnpj_trans IS NULL AND NVL(r.uf_trans, ' ') <> 'EX' THEN NULL ELSE r.xender_trans END xEnder_X08,
       CASE WHEN r.cpf_cnpj_trans IS NULL AND NVL(r.uf_trans, ' ') <> 'EX' THEN NULL ELSE r.xmun_trans END xMun_X09,
       CASE WHEN r.cpf_cnpj_trans IS NULL AND NVL(r.uf_trans, ' ') <> 'EX' THEN NULL ELSE r.uf_trans END UF_X10,
       CASE WHEN r.envia_veiculo = 1 THEN r.placa END placa_X19,
       CASE WHEN r.envia_veiculo = 1 AND r.placa IS NOT NULL THEN r.uf_placa END UF_X20,
       CASE WHEN r.envia_veiculo = 1 THEN r.rntc END RNTC_X21,
       CASE WHEN r.envia_veiculo = 1 THEN NULLIF(r.placa_reboque, ' ') END placa_X23,
       CASE WHEN r.envia_veiculo = 1 THEN KORDA_FRO.PKG_EQUIPAMENTO.UF_PLACA(NULLIF(r.placa_reboque, ' ')) END UF_X24,
       r.quantidade_volumes qVol_X27,
       r.especie_volumes esp_X28,
       r.marca marca_X29,
       r.peso_liquido pesoL_X31,
       r.peso_bruto pesoB_X32,
       r.numero_lacre nLacre_X34,
       r.informacoes_adicionais_fisco infAdFisco_Z02,
       r.informacoes_complementares infCpl_Z03,
       DECODE(:impressora_edoc, '', NULL, :impressora_edoc) impressora,
       r.iddest idDest_B11a,
       CASE WHEN r.v3 = 0 AND r.difal = 1 AND TO_NUMBER(r.valor_icms_inter_uf_destino, '999999999999990.9999') > 0 THEN r.valor_combate_pobreza END vFCPUFDest_W04c,
       CASE WHEN r.v3 = 0 AND r.difal = 1 AND TO_NUMBER(r.valor_icms_inter_uf_destino, '999999999999990.9999') > 0 THEN r.valor_icms_inter_uf_destino END vICMSUFDest_W04e,
       CASE WHEN r.v3 = 0 AND r.difal = 1 AND TO_NUMBER(r.valor_icms_inter_uf_destino, '999999999999990.9999') > 0 THEN r.valor_icms_inter_uf_rem END vICMSUFRemet_W04g,
       CASE WHEN r.v3 = 1 THEN NULL WHEN r.difal = 1 THEN '0' ELSE TO_CHAR(NVL(r.valor_fcp, 0), 'FM999999999999990.00') END vFCP_W04H,
       CASE WHEN r.retencao = 1 THEN r.transp_valor_servico_retencao END vServ_X12,
       CASE WHEN r.retencao = 1 THEN r.transp_base_icms_retencao END vBCRet_X13,
       CASE WHEN r.retencao = 1 THEN r.transp_aliquota_icms_retencao END pICMSRet_X14,
       CASE WHEN r.retencao = 1 THEN r.transp_valor_icms_retencao END vICMSRet_X15,
       CASE WHEN r.retencao = 1 THEN r.transp_cfop_retencao END CFOP_X16,
       CASE WHEN r.retencao = 1 THEN r.codigo_municipio_emit END cMunFG_X17,
       CASE WHEN r.v3 = 0 THEN r.reponsavel_tecnico_cnpj END CNPJ_ZD02,
       CASE WHEN r.v3 = 0 THEN r.reponsavel_tecnico_contato END XCONTATO_ZD04,
       CASE WHEN r.v3 = 0 THEN r.reponsavel_tecnico_email END EMAIL_ZD05,
       CASE WHEN r.v3 = 0 THEN r.reponsavel_tecnico_fone END FONE_ZD06,
       CASE WHEN r.v3 = 0 AND NVL(r.envia_hash_resp_tecnico, 0) = 1 AND :hashCSRT IS NOT NULL
                 AND KORDA_PDV.DATAVIGENCIANOTATECNICA('2020.005', r.codigo_empresa, NVL(r.modelo_documento, '55'), '1.20', :AMBIENTE) <= SYSDATE
            THEN LPAD(TO_CHAR(r.id_csrt_resp_tecnico), 2, '0') END idCSRT_ZD08,
       CASE WHEN r.v3 = 0 AND NVL(r.envia_hash_resp_tecnico, 0) = 1 AND :hashCSRT IS NOT NULL
                 AND KORDA_PDV.DATAVIGENCIANOTATECNICA('2020.005', r.codigo_empresa, NVL(r.modelo_documento, '55'), '1.20', :AMBIENTE) <= SYSDATE
            THEN :hashCSRT END hashCSRT_ZD09,
       r.id_nota_fiscal id_nota
  FROM (SELECT v.*, e.regime_tributario, p.identificacao_ambiente_nfe, p.versao_procedimento, p.versao_xml,
               p.envia_hash_resp_tecnico, p.id_csrt_resp_tecnico, p.reponsavel_tecnico_cnpj,
               p.reponsavel_tecnico_contato, p.reponsavel_tecnico_email, p.reponsavel_tecnico_fone, c.e_mail,
               CASE WHEN SUBSTR(p.versao_xml, 1, 1) = '3' THEN 1 ELSE 0 END v3,
               CASE WHEN NVL(c.consumidor_final, 0) = 1
                      OR NVL(TO_NUMBER(v.valor_icms_inter_uf_destino, '999999999999990.9999'), 0) > 0
                      OR v.inscricao_estadual_dest IS NULL OR v.identificacao_ie_destinatario IN (9, 2) THEN 1 ELSE 0 END consumidor_final,
               CASE WHEN v.uf_dest = 'EX' THEN 3 WHEN v.uf_dest = v.uf_emit THEN 1 ELSE 2 END iddest,
               CASE WHEN (NVL(c.consumidor_final, 0) = 1
                          OR NVL(TO_NUMBER(v.valor_icms_inter_uf_destino, '999999999999990.9999'), 0) > 0
                          OR v.inscricao_estadual_dest IS NULL OR v.identificacao_ie_destinatario IN (9, 2))
                         AND v.identificacao_ie_destinatario = 9 AND v.uf_dest <> 'EX' AND v.uf_dest <> v.uf_emit
                    THEN 1 ELSE 0 END difal,
               CASE WHEN TO_NUMBER(v.transp_valor_icms_retencao, '999999999999990.9999') = 0 THEN 0 ELSE 1 END retencao,
               CASE WHEN :NAO_ENVIA_TRANSP = 0 THEN CASE WHEN v.uf_dest = 'EX' OR v.uf_dest = v.uf_emit THEN 1 ELSE 0 END
                    ELSE CASE WHEN v.uf_dest = v.uf_emit AND v.municipio_dest = v.municipio_emit THEN 1 ELSE 0 END
               END envia_veiculo,
               (SELECT MAX(NVL(TRIM(REPLACE(REPLACE(REPLACE(DECODE(NVL(ro.transbordo_carga, 0), 0, UPPER(NVL(ro.placa_carreta2, ro.placa_carreta)),
                                                                   (SELECT UPPER(NVL(m.placa_carreta2, m.placa_carreta)) FROM KORDA_VEN.romaneio m
                                                                     WHERE m.sequencial_romaneio = ro.sequencial_romaneio_mestre)),
                                                            '-'), ' '), '.')), ' '))
                  FROM KORDA_VEN.romaneio ro, KORDA_MAT.nota_saida ns
                 WHERE ro.sequencial_romaneio = ns.sequencial_romaneio AND ns.id_nota_fiscal = v.id_nota_fiscal) placa_reboque
          FROM KORDA_NFE.vw_nfe2 v, KORDA_NFE.parametros p, KORDA_FIS.empresa_dados_nfe e, KORDA_FIN.cliente c
         WHERE v.id_nota_fiscal = :id_nota
           AND p.codigo_empresa = v.codigo_empresa
           AND e.codigo_empresa = v.codigo_empresa
           AND c.codigo_cliente(+) = v.codigo_cliente
           AND v.visualizar = 1) r)SQL";

// SUBSTR(tag_icms, 2, 2) drops the first digit, so '110' is handled as '10'; '900' gives '00' too,
// which is why several conditions name it apart. With caixa at 1, quantity and price are converted
// to boxes: 24 units at 5.00 with 12 per box become 2.0000 at 60.0000000000, which keeps the
// product. pICMS_N16 is net of FCP, 20 less 2 giving 18.0000. nItem_H02 restarts at 1 for each
// invoice of the batch, and the final ORDER BY 1 sorts by it. Items without a product or client
// row are kept by the outer joins.
const char* const kItem = R"SQL(SELECT ROW_NUMBER() OVER (PARTITION BY r.id_nota_fiscal ORDER BY r.id_item_nota) nItem_H02,
       r.codigo_produto cProd_I02,
       CASE WHEN r.v3 = 1 THEN NVL(TRIM(r.dun14_comercial), TRIM(r.ean))
            WHEN r.caixa = 1
            THEN NVL(DECODE(KORDA.VALIDA_GTIN(r.ean14), 1, r.ean14, NVL(TRIM(r.ean), 'SEM GTIN')), 'SEM GTIN')
            ELSE NVL(TRIM(r.dun14_comercial), NVL(TRIM(r.ean), 'SEM GTIN')) END cEAN_I03,
       CASE WHEN r.v3 = 0 AND (SELECT KORDA_PDV.DATAVIGENCIANOTATECNICA('2020.005', :EMPRESA, :MODELO_DOC, '1.00', :AMBIENTE) FROM DUAL) <= SYSDATE THEN r.codigo_barras END cBarra_I03a,
       CASE WHEN r.pedido_cliente_item_produto IS NULL THEN r.descricao ELSE r.pedido_cliente_item_produto || ' - ' || r.descricao END xProd_I04,
       r.ncm NCM_I05,
       r.codigo_cest CEST_I05c,
       CASE WHEN r.v3 = 0 AND r.codigo_cest IS NOT NULL THEN 'S' END indEscala_I05d,
       CAST(NULL AS VARCHAR2(1)) CNPJFab_I05e,
       CASE WHEN r.v3 = 0 THEN r.codigo_beneficio_icms END cBenef_I05f,
       CAST(NULL AS VARCHAR2(1)) EXTIPI_I06,
       r.cfop CFOP_I08,
       CASE WHEN r.caixa = 1 THEN 'CX' ELSE NVL(r.unidade_comercial, r.unidade_medida) END uCom_I09,
       CASE WHEN r.tipo_devolucao = 'V' THEN '0'
            WHEN r.caixa = 1 THEN TO_CHAR(r.qtd_semformatar / NVL(r.quantidade_embalagem, 1), 'FM99999999990.0000')
            ELSE NVL(r.quantidade_comercial, r.quantidade) END qCom_I10,
       CASE WHEN r.caixa = 1 THEN TO_CHAR(r.valor_unitsemformatar * NVL(r.quantidade_embalagem, 1), 'FM99999999990.0000000000')
            ELSE NVL(r.valor_unitario_comercial, r.valor_unitario) END vUnCom_I10a,
       CASE WHEN r.origem_nota = 'A' AND r.valor_desconto > '0' THEN TO_CHAR(r.qtd_semformatar * r.valor_unitsemformatar, 'FM999999999999990.00')
            ELSE r.total_item END vProd_I11,
       CASE WHEN r.v3 = 1 THEN TRIM(r.ean) ELSE NVL(TRIM(r.ean), 'SEM GTIN') END cEANTrib_I12,
       CASE WHEN r.v3 = 0 AND (SELECT KORDA_PDV.DATAVIGENCIANOTATECNICA('2020.005', :EMPRESA, :MODELO_DOC, '1.00', :AMBIENTE) FROM DUAL) <= SYSDATE THEN TRIM(r.codigo_barras) END cBarraTrib_I71,
       r.unidade_tributavel uTrib_I13,
       CASE WHEN r.tipo_devolucao = 'V' THEN '0' ELSE r.quantidade_tributavel END qTrib_I14,
       r.valor_unitario_tributavel vUnTrib_I14a,
       CASE WHEN r.valor_frete = '0.00' THEN NULL ELSE r.valor_frete END vFrete_I15,
       r.valor_seguro vSeg_I16,
       r.valor_desconto vDesc_I17,
       r.despesas_acessorias vOutro_I17a,
       r.indtot indTot_I17b,
       CASE WHEN r.perc_mercadoria_devolvida = '0.00' THEN NULL ELSE r.perc_mercadoria_devolvida END pDevol_UA02,
       CASE WHEN r.valor_ipi_devolvido = '0.00' THEN NULL ELSE r.valor_ipi_devolvido END vIPIDevol_UA04,
       NVL(r.informacoes_adicionais, '') infAdProd_V01,
       DECODE(r.origem, '9', '0', CASE WHEN r.simples = 1 THEN '0' ELSE r.origem END) orig_N11,
       CASE WHEN r.simples = 1 THEN NULL ELSE r.cst_icms END CST_N12,
       CASE WHEN r.tag_icms IN ('002','015','030','053','061','130','230','330','430','530','630','730','830',
                                '040','140','240','340','440','540','640','740','840',
                                '041','141','241','341','441','541','641','741','841',
                                '050','150','250','350','450','550','650','750','850',
                                '060','160','260','360','460','560','660','760','860') THEN NULL ELSE r.modalidade_icms END modBC_N13,
       CASE WHEN r.base_zero = 1 THEN NULL WHEN r.com_base = 1 THEN r.base_calculo_icms END vBC_N15,
       CASE WHEN r.base_zero = 1 THEN NULL
            WHEN r.com_base = 1 THEN TO_CHAR(TO_NUMBER(r.aliquota_icms_v310, '99990.9999') - NVL(r.perc_fcp, 0), 'FM99990.0000') END pICMS_N16,
       CASE WHEN r.base_zero = 1 THEN NULL
            WHEN r.com_base = 1 THEN TO_CHAR(TO_NUMBER(r.valor_icms, '999999999999990.99') - NVL(r.valor_fcp, 0), 'FM999999999999990.00') END vICMS_N17,
       CASE WHEN r.v3 = 1 OR r.difal = 1 THEN NULL
            WHEN SUBSTR(r.tag_icms, 2, 2) IN ('10','20','51','70','90') AND NVL(r.perc_fcp, 0) <> 0 THEN TO_CHAR(r.base_fcp, 'FM999999999999990.00') END vBCFCP_N17a,
       CASE WHEN r.v3 = 1 OR r.difal = 1 THEN NULL
            WHEN SUBSTR(r.tag_icms, 2, 2) IN ('00','10','20','51','70','90') AND NVL(r.perc_fcp, 0) <> 0 AND r.tag_icms <> '900' THEN TO_CHAR(r.perc_fcp, 'FM990.0000') END pFCP_N17b,
       CASE WHEN r.v3 = 1 OR r.difal = 1 THEN NULL
            WHEN SUBSTR(r.tag_icms, 2, 2) IN ('00','10','20','51','70','90') AND NVL(r.perc_fcp, 0) <> 0 AND r.tag_icms <> '900' THEN TO_CHAR(r.valor_fcp, 'FM999999999999990.00') END vFCP_N17c,
       CASE WHEN r.v3 = 0 AND r.com_st = 1 AND r.tag_icms <> '900' THEN TO_CHAR(r.base_fcpst, 'FM999999999999990.00') END vBCFCPST_N23a,
       CASE WHEN r.v3 = 0 AND r.com_st = 1 AND r.tag_icms <> '900' THEN r.perc_fcpst END pFCPST_N23b,
       CASE WHEN r.v3 = 0 AND r.com_st = 1 AND r.tag_icms <> '900' THEN TO_CHAR(r.valor_fcpst, 'FM999999999999990.00') END vFCPST_N23d,
       CASE WHEN r.v3 = 0 AND r.retido = 1 THEN r.aliquota_icms_st_cf END pST_N26a,
       CASE WHEN r.v3 = 0 AND r.retido = 1 THEN r.valor_icms_substituto END vICMSSubstituto_N26b,
       CASE WHEN r.v3 = 0 AND r.retido = 1 THEN TO_CHAR(r.base_fcpstret, 'FM999999999999990.00') END vBCFCPSTRet_N27a,
       CASE WHEN r.v3 = 0 AND r.retido = 1 THEN r.perc_fcpstret END pFCPSTRet_N27b,
       CASE WHEN r.v3 = 0 AND r.retido = 1 THEN TO_CHAR(r.valor_fcpstret, 'FM999999999999990.00') END vFCPSTRet_N27d,
       CASE WHEN r.v3 = 0 AND SUBSTR(r.tag_icms, 2, 2) IN ('20','30','40','41','50','70','90') AND r.tag_icms NOT IN ('900')
                 AND r.valor_desoneracao_icms IS NOT NULL THEN r.valor_desoneracao_icms END vICMSDeson_N28a,
       CASE WHEN r.mono IN ('002','015','053') AND r.valor_icms_monofasica IS NOT NULL THEN r.base_calculo_icms_monofasica END qBCMono_N37a,
       CASE WHEN r.mono IN ('002','015','053') AND r.valor_icms_monofasica IS NOT NULL THEN r.aliquota_icms_monofasica END adRemICMS_N38,
       CASE WHEN r.mono IN ('002','015','053') AND r.valor_icms_monofasica IS NOT NULL THEN r.valor_icms_monofasica END vICMSMono_N39,
       CASE WHEN r.com_st = 1 OR r.tag_icms = '203' THEN r.modalidade_icms_st END modBCST_N18,
       CASE WHEN r.v3 = 0 AND (r.com_st = 1 OR r.tag_icms = '203') AND r.modalidade_icms_st = '4' AND r.margem_lucro IS NOT NULL THEN r.margem_lucro END pMVAST_N19,
       CASE WHEN (r.com_st = 1 OR r.tag_icms = '203') AND r.valor_icms_st IS NOT NULL THEN r.base_calculo_st END vBCST_N21,
       CASE WHEN r.v3 = 0 AND (r.com_st = 1 OR r.tag_icms = '203') AND r.valor_icms_st IS NOT NULL
            THEN TO_CHAR(TO_NUMBER(r.aliquota_icms_st_v310, '99990.9999') - NVL(TO_NUMBER(r.perc_fcpst, '990.9999'), 0), 'FM99990.0000') END pICMSST_N22,
       CASE WHEN r.v3 = 0 AND (r.com_st = 1 OR r.tag_icms = '203')
            THEN TO_CHAR(TO_NUMBER(r.valor_icms_st, '999999999999990.99') - NVL(r.valor_fcpst, 0), 'FM999999999999990.00') END vICMSST_N23,
       CASE WHEN r.mono = '015' AND r.vicmsmonoreten IS NOT NULL THEN TO_CHAR(r.qbcmonoreten, 'FM999999999990.0000') END qBCMonoReten_N39a,
       CASE WHEN r.mono = '015' AND r.vicmsmonoreten IS NOT NULL THEN TO_CHAR(r.adremicmsreten, 'FM990.0000') END adRemICMSReten_N40,
       CASE WHEN r.mono = '015' AND r.vicmsmonoreten IS NOT NULL THEN TO_CHAR(r.vicmsmonoreten, 'FM999999999999990.00') END vICMSMonoReten_N41,
       CASE WHEN r.mono = '015' AND r.vicmsmonoreten IS NOT NULL THEN TO_CHAR(r.predadrem, 'FM990.00') END pRedAdRem_N47,
       CASE WHEN r.mono = '015' AND r.vicmsmonoreten IS NOT NULL THEN TO_CHAR(r.motredadrem) END motRedAdRem_N48,
       CASE WHEN SUBSTR(r.tag_icms, 2, 2) IN ('20','51','70','90') OR r.tag_icms = '900' THEN DECODE(r.aliquota_reducao, '0.00', NULL, r.aliquota_reducao) END pRedBC_N14,
       CASE WHEN SUBSTR(r.tag_icms, 2, 2) IN ('30','70','90') OR r.tag_icms = '900'
            THEN DECODE(r.aliquota_reducao_st, '0.00', NULL, r.aliquota_reducao_st) END pRedBCST_N20,
       CASE WHEN r.v3 = 0 AND ((SUBSTR(r.tag_icms, 2, 2) IN ('30','40','41','51') OR r.tag_icms = '090') AND r.valor_desoneracao_icms IS NOT NULL
                 OR (r.codigo_beneficio_icms IS NOT NULL AND r.valor_desoneracao_icms IS NOT NULL AND r.motivo_desoneracao_icms IS NOT NULL))
            THEN r.motivo_desoneracao_icms END motDesICMS_N28,
       CASE WHEN r.v3 = 0 AND (SELECT KORDA_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, '1.11', :AMBIENTE) FROM DUAL) <= SYSDATE
                 AND SUBSTR(r.tag_icms, 2, 2) IN ('20','30','40','41','50','51','70','90') AND r.tag_icms <> '900' AND r.valor_desoneracao_icms IS NOT NULL
            THEN DECODE(r.motivo_desoneracao_icms, '7', 1, 0) END indDeduzDeson_N28b,
       CASE WHEN r.v3 = 0 AND r.tag_icms = '051' AND NVL(r.icms_diferido, 0) > 0 AND NVL(TO_NUMBER(r.aliquota_reducao, '990.99'), 0) > 0
                 AND (SELECT KORDA_PDV.DATAVIGENCIANOTATECNICA('2019.001', :EMPRESA, :MODELO_DOC, '1.62', :AMBIENTE) FROM DUAL) <= SYSDATE
            THEN NVL(r.codigo_ajuste_apuracao_df, '0') END cBenefRBC_N14a,
       CASE WHEN r.v3 = 0 AND r.tag_icms = '051' AND NVL(r.icms_diferido, 0) > 0 THEN NVL(r.valor_icms_operacao, '0') END VICMSOP_N16A,
       CASE WHEN r.v3 = 0 AND r.tag_icms = '051' AND NVL(r.icms_diferido, 0) > 0 THEN NVL(r.pdif_n16b, '0') END PDIF_N16B,
       CASE WHEN r.v3 = 0 AND r.tag_icms = '051' AND NVL(r.icms_diferido, 0) > 0 THEN NVL(r.valor_icms_diferido, '0') END VICMSDIF_N16C,
       CASE WHEN r.mono = '053' AND r.vicmsmonoop IS NOT NULL THEN TO_CHAR(r.vicmsmonoop, 'FM999999999999990.00') END vICMSMonoOP_N41a,
       CASE WHEN r.mono = '053' AND r.pdif_monofasica IS NOT NULL THEN TO_CHAR(r.pdif_monofasica, 'FM990.0000') END pDif_n42,
       CASE WHEN r.mono = '053' AND r.vicmsmonodif IS NOT NULL THEN TO_CHAR(r.vicmsmonodif, 'FM999999999999990.00') END vICMSMonoDif_N43,
       CASE WHEN r.v3 = 0 AND r.retido = 1 THEN NVL(r.base_calculo_icms_st_retido, '0.00') END vBCSTRet_N26,
       CASE WHEN r.v3 = 0 AND r.retido = 1 THEN NVL(r.valor_icms_st_retido, '0.00') END vICMSSTRet_N27,
       CAST(NULL AS VARCHAR2(1)) vBCSTDest_N31,
       CAST(NULL AS VARCHAR2(1)) vICMSSTDest_N32,
       CAST(NULL AS VARCHAR2(1)) vICMSDeson_N27a,
       CASE WHEN r.mono = '061' AND r.qbcmonoret IS NOT NULL THEN TO_CHAR(r.qbcmonoret, 'FM999999999990.0000') END qBCMonoRet_N43a,
       CASE WHEN r.mono = '061' AND r.adremicmsret IS NOT NULL THEN TO_CHAR(r.adremicmsret, 'FM990.0000') END adRemICMSRet_N44,
       CASE WHEN r.mono = '061' AND r.vicmsmonoret IS NOT NULL THEN TO_CHAR(r.vicmsmonoret, 'FM999999999999990.00') END vICMSMonoRet_N45,
       CASE WHEN r.v3 = 0 AND (r.tag_icms IN ('101','102','201','202','900') OR r.simples = 1) THEN r.tag_icms END CSOSN_N12a,
       CASE WHEN r.tag_icms IN ('101','201','900') THEN DECODE(r.aliquota_icms_v310, '0.0000', NULL, r.aliquota_icms_v310) END pCredSN_N29,
       CASE WHEN r.tag_icms IN ('101','201','900') THEN DECODE(r.valor_icms, '0.00', NULL, r.valor_icms) END vCredICMSSN_N30,
       LPAD(r.codigo_enquadramento, 3, '0') cEnq_O06,
       r.cst_ipi CST_O09,
       CASE WHEN r.tag_ipi = '07' THEN r.base_calculo_ipi END vBC_O10,
       CASE WHEN r.tag_ipi = '07' THEN r.aliquota_ipi_v310 END pIPI_O13,
       CASE WHEN r.tag_ipi = '07' THEN r.valor_ipi END vIPI_O14,
       CASE WHEN NVL(r.valor_imposto_importacao, '0') <> '0' THEN r.base_calculo_importacao END vBC_P02,
       CASE WHEN NVL(r.valor_imposto_importacao, '0') <> '0' THEN r.despesas_aduaneiras END vDespAdu_P03,
       CASE WHEN NVL(r.valor_imposto_importacao, '0') <> '0' THEN r.valor_imposto_importacao END vII_P04,
       CASE WHEN NVL(r.valor_imposto_importacao, '0') <> '0' THEN r.iof END vIOF_P05,
       r.cst_pis CST_Q06,
       CASE WHEN r.cst_pis IN ('01','02') OR r.cst_pis NOT IN ('01','02','03','04','06','07','08','09') THEN r.base_calculo_pis END vBC_Q07,
       CASE WHEN r.cst_pis IN ('01','02') OR r.cst_pis NOT IN ('01','02','03','04','06','07','08','09') THEN r.aliquota_pis_v310 END pPis_Q08,
       CASE WHEN r.cst_pis IN ('01','02','03') OR r.cst_pis NOT IN ('01','02','03','04','06','07','08','09') THEN r.valor_pis END vPIS_Q09,
       CASE WHEN r.cst_pis = '03' THEN r.quantidade END qBCProd_Q10,
       CASE WHEN r.cst_pis = '03' THEN TO_CHAR(TO_NUMBER(r.valor_pis, '999999999999990.99'), 'FM99999999990.0000') END vAliqProd_Q11,
       r.cst_cofins CST_S06,
       CASE WHEN r.cst_cofins IN ('01','02') OR r.cst_cofins NOT IN ('01','02','03','04','06','07','08','09') THEN r.base_calculo_cofins END vBC_S07,
       CASE WHEN r.cst_cofins IN ('01','02') OR r.cst_cofins NOT IN ('01','02','03','04','06','07','08','09') THEN r.aliquota_cofins_v310 END pcofins_S08,
       CASE WHEN r.cst_cofins IN ('01','02','03') OR r.cst_cofins NOT IN ('01','02','03','04','06','07','08','09') THEN r.valor_cofins END vcofins_S11,
       CASE WHEN r.cst_cofins = '03' THEN r.quantidade END qBCProd_S09,
       CASE WHEN r.cst_cofins = '03' THEN TO_CHAR(TO_NUMBER(r.valor_cofins, '999999999999990.99'), 'FM99999999990.0000') END vAliqProd_S10,
       CAST(NULL AS VARCHAR2(1)) cProdANP_L102,
       CAST(NULL AS VARCHAR2(1)) UFCons_L120,
       NVL(r.valor_total_impostos, '0') vTotTrib_M02,
       CASE WHEN r.v3 = 0 AND NVL(r.codigo_produto_anp, '0') <> '0' THEN NVL(r.uf_consumo, r.uf_dest) END UFCons_LA06,
       CASE WHEN NVL(r.codigo_produto_anp, '0') <> '0' THEN r.codigo_produto_anp END cProdANP_LA02,
       CASE WHEN NVL(r.codigo_produto_anp, '0') <> '0' THEN r.descricao_produto_anp END descANP_LA03,
       CASE WHEN NVL(r.codigo_produto_anp, '0') <> '0' AND r.indice_mistura IS NOT NULL THEN TO_CHAR(r.indice_mistura, 'FM9990.0000') END pBio_LA17,
       CAST(NULL AS VARCHAR2(1)) nRECOPI_LB01,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 THEN TO_CHAR(NVL(r.base_calculo_icms_uf_destino, 0), 'FM999999999999990.00') END vBCUFDest_NA03,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 AND NVL(r.valor_combate_pobreza, 0) <> 0
            THEN TO_CHAR(NVL(r.base_calculo_icms_uf_destino, 0), 'FM999999999999990.00') END vBCFCPUfDest_NA04,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 THEN TO_CHAR(NVL(r.percentual_combate_pobreza, 0), 'FM990.0000') END pFCPUFDest_NA05,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 THEN TO_CHAR(r.aliq_icms_interna_uf_destino, 'FM990.0000') END pICMSUFDest_NA07,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 THEN TO_CHAR(NVL(r.aliquota_icms_inter, 0), 'FM990.00') END pICMSInter_NA09,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 THEN TO_CHAR(NVL(r.percentual_icms_inter_part, 100), 'FM990.0000') END pICMSInterPart_NA11,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 THEN TO_CHAR(NVL(r.valor_combate_pobreza, 0), 'FM999999999999990.00') END vFCPUFDest_NA13,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 THEN TO_CHAR(NVL(r.valor_icms_inter_uf_destino, 0), 'FM999999999999990.00') END vICMSUFDest_NA15,
       CASE WHEN r.v3 = 0 AND r.difal_item = 1 THEN TO_CHAR(NVL(r.valor_icms_inter_uf_rem, 0), 'FM999999999999990.00') END vICMSUFRemet_NA17,
       CAST(NULL AS VARCHAR2(1)) xPED_I30,
       CAST(NULL AS VARCHAR2(1)) nItemPed_I31,
       TRIM(r.pedido_cliente) xPED_I60,
       CASE WHEN r.pedido_cliente IS NOT NULL THEN TO_CHAR(NVL(r.pedido_cliente_item, ROW_NUMBER() OVER (PARTITION BY r.id_nota_fiscal ORDER BY r.id_item_nota)), 'FM000000') END nItemPed_I61,
       r.id_item_nota id_item_nota, r.id_nota_fiscal id_lote
  FROM (SELECT i.*, x.uf_dest, em.uf uf_emit, x.sub_operacao, nf.tipo_documento, x.origem_nota, nf.codigo_empresa codigo_empresa_nota,
               x.identificacao_ie_destinatario, x.codigo_ajuste_apuracao_df, e.regime_tributario,
               CAST(NULL AS VARCHAR2(60)) pedido_cliente_item_produto,
               pr.quantidade_caixa quantidade_embalagem,
               (SELECT MAX(kp.value) FROM KORDA.parameters kp WHERE kp.name = 'korda_instalacao') name,
               (SELECT MAX(ean.ean) FROM KORDA_VEN.produto_ean ean
                 WHERE ean.sequencial_produto = i.sequencial_produto AND ean.padrao = '14' AND ean.codigo_empresa = nf.codigo_empresa) ean14,
               CASE WHEN NVL(pr.apuracao_quantidade_expedida, 0) > 0 AND NVL(pr.quantidade_caixa, 0) > 1
                         AND (SELECT MAX(kp.value) FROM KORDA.parameters kp WHERE kp.name = 'korda_instalacao') = 'ARDEMO' THEN 1 ELSE 0 END caixa,
               CASE WHEN SUBSTR(p.versao_xml, 1, 1) = '3' THEN 1 ELSE 0 END v3,
               CASE WHEN i.tag_icms IN ('101','102','103','201','202','203','300','400','500','900') AND NVL(e.regime_tributario, 0) = 1 THEN 1 ELSE 0 END simples,
               CASE WHEN i.tag_icms IN ('002','015','051','053','061','151','251','351','451','551','651','751','851')
                         AND i.base_calculo_icms = '0.00' THEN 1 ELSE 0 END base_zero,
               CASE WHEN SUBSTR(i.tag_icms, 2, 2) IN ('00','10','20','51','70','90') THEN 1 ELSE 0 END com_base,
               CASE WHEN SUBSTR(i.tag_icms, 2, 2) IN ('10','30','70','90') OR i.tag_icms = '900' THEN 1 ELSE 0 END com_st,
               CASE WHEN SUBSTR(i.tag_icms, 2, 2) = '60' THEN 1 ELSE 0 END retido,
               CASE WHEN i.tag_icms IN ('002','015','053','061') AND NVL(i.tributacao_monofasica, 0) = 1 THEN i.tag_icms END mono,
               CASE WHEN x.identificacao_ie_destinatario = 9 AND x.uf_dest <> 'EX' AND x.uf_dest <> em.uf
                         AND (NVL(c.consumidor_final, 0) = 1 OR x.inscricao_estadual_dest IS NULL OR x.identificacao_ie_destinatario IN (9, 2))
                    THEN 1 ELSE 0 END difal,
               -- The interstate difference of a sale to a final consumer who pays no ICMS, once the
               -- destination's internal rate is known.
               CASE WHEN x.identificacao_ie_destinatario = 9 AND x.uf_dest <> 'EX' AND x.uf_dest <> em.uf
                         AND NVL(i.aliq_icms_interna_uf_destino, 0) > 0 THEN 1 ELSE 0 END difal_item
          FROM KORDA_NFE.vw_item_nfe2 i, KORDA_NFE.nota_fiscal nf, KORDA_NFE.nota_fiscal_nfe x, KORDA_FIS.empresa em,
               KORDA_NFE.parametros p, KORDA_FIS.empresa_dados_nfe e,
               KORDA_VEN.produto pr, KORDA_FIN.cliente c
         WHERE i.id_nota_fiscal IN (:ids)
           AND nf.id_nota_fiscal = i.id_nota_fiscal
           AND x.id_nota_fiscal = i.id_nota_fiscal
           AND em.codigo_empresa = nf.codigo_empresa
           AND p.codigo_empresa = nf.codigo_empresa
           AND e.codigo_empresa = nf.codigo_empresa
           AND pr.sequencial_produto(+) = i.sequencial_produto
           AND c.codigo_cliente(+) = x.codigo_cliente
         ORDER BY i.id_nota_fiscal, i.id_item_nota) r
 ORDER BY r.id_nota_fiscal, 1)SQL";

// Per invoice of the batch, how many of its items have the CST 900, a CST 51 and a single-phase CST.
const char* const kModeloEmpresa = R"SQL(SELECT m.codigo modelo, n.codigo_empresa empresa, n.tipo_documento, c.cnpj_intermediador,
       c.identificacao_perfil, n.id_nota_fiscal chave, n.id_nota_fiscal id_lote
  FROM KORDA_NFE.nota_fiscal n, KORDA_FIS.modelo_documento_efd m, KORDA_VEN.categoria_pedido c
 WHERE n.id_nota_fiscal IN (:ids) AND m.id_modelo_documento_efd(+) = n.id_modelo_documento_efd
   AND c.sequencial_categoria_pedido(+) = n.categoria)SQL";

// Sums a 1 for each matching item, so items with '900', '151', '015' and '015' give 1, 1 and 2. An
// invoice with no item in both tables gives no row at all instead of zeros, so a missing row has
// to be read as none. The sums are counts, whereas kCabecalho compares :existeCST900 with 0 and
// :existeCSTMonofasica with 1: the second is read there as a flag, and a raw count of 3 would not
// match it.
const char* const kExisteCSTs = R"SQL(SELECT SUM(CASE WHEN y.cst_icms = '900' THEN 1 ELSE 0 END) existe900,
       SUM(CASE WHEN y.cst_icms IN ('051', '151', '251') THEN 1 ELSE 0 END) existe51,
       SUM(CASE WHEN y.cst_icms IN ('002', '015', '053') THEN 1 ELSE 0 END) existeMonofasica,
       i.id_nota_fiscal chave, i.id_nota_fiscal id_lote
  FROM KORDA_NFE.item_nota i, KORDA_NFE.item_nota_nfe y
 WHERE y.id_item_nota = i.id_item_nota AND i.id_nota_fiscal IN (:ids)
 GROUP BY i.id_nota_fiscal)SQL";

// Gives a row when the invoice has origin 'ES' and its entry category neither updates the stock on
// entry nor names a movement type for cancelling; otherwise it gives none, so the presence of the
// row is the answer and the description says which category it is. An unset
// atualiza_estoque_entrada does not equal 'N' and gives no row. The column n.categoria is matched
// here with the entry categories, while kModeloEmpresa matches it with the order categories.
const char* const kCategoriaEntradaSemEstorno = R"SQL(SELECT c.sequencial_categoria_entrada categoria, c.descricao
  FROM KORDA_NFE.nota_fiscal n, KORDA_NFE.nota_fiscal_nfe x, KORDA_MAT.categoria_nota_entrada c
 WHERE n.id_nota_fiscal = :id_nota AND x.id_nota_fiscal = n.id_nota_fiscal
   AND c.sequencial_categoria_entrada = n.categoria AND c.atualiza_estoque_entrada = 'N'
   AND c.tipo_movimentacao_cancelamento IS NULL AND x.origem_nota = 'ES')SQL";

namespace {

// The referenced documents are written under their ids of group BA, which layout 3.10 has as well
// as 4.00 (the group B ids refNFe_B13 ... are those of layout 2.00: the component writes no
// reference of a 3.10 invoice from them).

// An access key referenced by the invoice (`chave_ref` of the source, which also gives the
// invoice's company `codigo_empresa` and the order `ordem`). With `foraDaLista` a key already in
// IN-list key 33 (written by an earlier reference) is left out.
std::string PorChave(const std::string& origem, bool foraDaLista) {
  // The source is pasted in as a derived table, so it has to be a complete SELECT that names its
  // columns chave_ref and ordem. The list's null entries are filtered out because a single null
  // would make NOT IN unknown for each key that is not in the list, and no row would be left; an
  // empty list lets all keys through. :chave_in is part of the text just when foraDaLista is true,
  // so the binds differ between the queries built here. Sorting by ordem and then by key makes
  // ties come out in a steady order.
  return "SELECT o.chave_ref refNFe_BA02, o.ordem chave\n"
         "  FROM (" + origem + ") o\n"
         " WHERE o.chave_ref IS NOT NULL\n" +
         (foraDaLista ? "   AND o.chave_ref NOT IN (SELECT c.caracter FROM KORDA.clausula_in c WHERE c.chave = :chave_in "
                        "AND c.caracter IS NOT NULL)\n"
                      : "") +
         " ORDER BY o.ordem, o.chave_ref";
}

// The entry notes whose goods the containers of an order carry (`sequencial_pedido` of `pedidos`).
std::string NotasDosContainers(const std::string& pedidos) {
  // Containers of one order can share an entry note, so DISTINCT gives it once: three containers,
  // two of them with the same note, give two rows. This works because the key itself serves as
  // ordem; a container id in that place would make the rows differ and bring the repeats back. The
  // pasted SELECT must offer codigo_empresa besides sequencial_pedido, as both are read from pd.
  // Notes without a key still come out of here and are dropped by PorChave.
  return "SELECT DISTINCT ne.chave_acesso chave_ref, pd.codigo_empresa, ne.chave_acesso ordem\n"
         "  FROM (" + pedidos + ") pd, KORDA_VEN.pedido_container pc, KORDA_VEN.container_nota_entrada cn,\n"
         "       KORDA_MAT.nota_entrada ne\n"
         " WHERE pc.sequencial_pedido = pd.sequencial_pedido AND cn.id_pedido_container = pc.id_pedido_container\n"
         "   AND ne.sequencial_nota_entrada = cn.sequencial_nota_entrada";
}

// Starts from the order of the invoice's own outgoing note and cites the entry notes in that
// order's containers. An invoice with no outgoing note, such as an entry invoice, therefore gives
// nothing. Neither the order's category nor the container's exportacao_indireta mark is tested,
// unlike in RateioContainers, so it is enough that a container is tied to an entry note. Besides
// :id_nota it needs :chave_in, since keys already written are left out.
const std::string kRefExportacaoIndiretaSql = PorChave(
    NotasDosContainers("SELECT ns.sequencial_pedido, n.codigo_empresa FROM KORDA_MAT.nota_saida ns, KORDA_NFE.nota_fiscal n "
                       "WHERE ns.id_nota_fiscal = :id_nota AND n.id_nota_fiscal = ns.id_nota_fiscal"),
    true);

// The returned documents of a return invoice, neither cancelled nor denied, of the given models.
std::string Devolvidos(const std::string& modelos) {
  // The models are pasted inside IN (...), so they have to come quoted and separated by commas, as
  // in "'59', '65'". An unset situacao counts as 'A' through NVL; without it the comparison with
  // null would be unknown and the document would be lost. In the same way a document without a
  // model counts as '55'. The key doubles as the sort value, and rows without a key are left for
  // PorChave to drop.
  return "SELECT d.chave_acesso_devolvida chave_ref, n.codigo_empresa, d.chave_acesso_devolvida ordem\n"
         "  FROM KORDA_NFE.nota_fiscal_devolucao d, KORDA_NFE.nota_fiscal_nfe x, KORDA_NFE.nota_fiscal n\n"
         " WHERE d.id_nota_fiscal = :id_nota AND x.id_nota_fiscal = d.id_nota_fiscal AND x.finalidade_emissao = 4\n"
         "   AND n.id_nota_fiscal = d.id_nota_fiscal AND NVL(d.situacao, 'A') NOT IN ('C', 'G')\n"
         "   AND NVL(d.modelo, '55') IN (" + modelos + ")";
}

// What a return invoice returns, each by its kind: an NF-e by its key, a model 1 invoice or a rural
// producer's note (model "04") by its data, a CT-e by its key.
const std::string kRefDevolucaoSql = R"SQL(SELECT CASE WHEN r.modelo = '55' THEN r.chave_ref END refNFe_BA02,
       CASE WHEN r.modelo = '01' THEN r.cuf END cUF_BA04,
       CASE WHEN r.modelo = '01' THEN r.aamm END AAMM_BA05,
       CASE WHEN r.modelo = '01' THEN r.cpf_cnpj END CNPJ_BA06,
       CASE WHEN r.modelo = '01' THEN '01' END mod_BA07,
       CASE WHEN r.modelo = '01' THEN r.serie END serie_BA08,
       CASE WHEN r.modelo = '01' THEN r.numero END nNF_BA09,
       CASE WHEN r.modelo = '04' THEN r.cuf END cUF_BA11,
       CASE WHEN r.modelo = '04' THEN r.aamm END AAMM_BA12,
       CASE WHEN r.modelo = '04' AND LENGTH(r.cpf_cnpj) = 14 THEN r.cpf_cnpj END CNPJ_BA13,
       CASE WHEN r.modelo = '04' AND LENGTH(r.cpf_cnpj) < 14 THEN r.cpf_cnpj END CPF_BA14,
       CASE WHEN r.modelo = '04' THEN NVL(r.inscricao_estadual, 'ISENTO') END IE_BA15,
       CASE WHEN r.modelo = '04' THEN '04' END mod_BA16,
       CASE WHEN r.modelo = '04' THEN r.serie END serie_BA17,
       CASE WHEN r.modelo = '04' THEN r.numero END nNF_BA18,
       CASE WHEN r.modelo = '57' THEN r.chave_ref END refCTe_BA19,
       r.ordem chave
  FROM (SELECT NVL(d.modelo, '55') modelo, d.chave_acesso_devolvida chave_ref,
               (SELECT TO_CHAR(e.codigo_orgao_sefaz) FROM KORDA_MAT.estado e WHERE e.uf = d.uf) cuf,
               TO_CHAR(d.data_emissao, 'YYMM') aamm, d.cpf_cnpj, d.inscricao_estadual,
               CASE WHEN NVL(LENGTH(TRIM(TRANSLATE(d.serie, '0123456789', '          '))), 0) = 0 THEN TO_CHAR(TO_NUMBER(NVL(d.serie, '0'))) ELSE '0' END serie,
               TO_CHAR(d.numero) numero,
               CASE NVL(d.modelo, '55') WHEN '55' THEN 1 WHEN '01' THEN 2 WHEN '04' THEN 3 ELSE 4 END grupo,
               NVL(d.chave_acesso_devolvida, LPAD(TO_CHAR(d.numero), 9, '0')) ordem
          FROM KORDA_NFE.nota_fiscal_devolucao d, KORDA_NFE.nota_fiscal_nfe x
         WHERE d.id_nota_fiscal = :id_nota AND x.id_nota_fiscal = d.id_nota_fiscal AND x.finalidade_emissao = 4
           AND NVL(d.situacao, 'A') NOT IN ('C', 'G') AND NVL(d.modelo, '55') IN ('55', '01', '04', '57')) r
 WHERE (r.modelo IN ('55', '57') AND r.chave_ref IS NOT NULL) OR (r.modelo IN ('01', '04') AND r.numero IS NOT NULL)
 ORDER BY r.grupo, r.ordem)SQL";

// Here n is the entry invoice being written and r the invoice it refers to, linked through the
// entry note's document list. The NVL on r.situacao keeps a referenced invoice whose state is
// unset, and one whose model is not found counts as '55'. An invoice that has rows in
// nota_fiscal_devolucao is left out as a whole, because kRefDevolucao and the other return queries
// draw its references from that table. This is the one PorChave text built without the list test,
// so it contains no :chave_in to bind.
const std::string kRefEntradaDocumentosSql = PorChave(
    "SELECT r.chave_acesso chave_ref, n.codigo_empresa, d.id_nota_entrada_documentos ordem\n"
    "  FROM KORDA_MAT.nota_entrada ne, KORDA_MAT.nota_entrada_documentos d, KORDA_NFE.nota_fiscal r, KORDA_NFE.nota_fiscal n\n"
    " WHERE ne.id_nota_fiscal = :id_nota AND n.id_nota_fiscal = ne.id_nota_fiscal AND n.tipo_documento = 0\n"
    "   AND d.sequencial_nota_entrada = ne.sequencial_nota_entrada AND r.id_nota_fiscal = d.id_nota_fiscal_referenciada\n"
    "   AND NVL(r.situacao, ' ') NOT IN ('C', 'R')\n"
    "   AND NVL((SELECT m.codigo FROM KORDA_FIS.modelo_documento_efd m WHERE m.id_modelo_documento_efd = r.id_modelo_documento_efd), '55') = '55'\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORDA_NFE.nota_fiscal_devolucao dv WHERE dv.id_nota_fiscal = n.id_nota_fiscal)",
    false);

// The outgoing side of the same idea, with fewer conditions: the state, the model and the kind of
// the referenced invoice are not tested, so a linked invoice counts as soon as it has a key. The
// sort value is the id of the link, so the references follow the order of the link rows. Since a
// linked document may also have been cited by a query that ran before, the keys already in the
// list are skipped.
const std::string kRefSaidaDocumentosSql = PorChave(
    "SELECT r.chave_acesso chave_ref, n.codigo_empresa, sd.id_nota_saida_documentos ordem\n"
    "  FROM KORDA_MAT.nota_saida_documentos sd, KORDA_MAT.nota_saida ns, KORDA_NFE.nota_fiscal r, KORDA_NFE.nota_fiscal n\n"
    " WHERE ns.id_nota_fiscal = :id_nota AND sd.sequencial_nota_saida = ns.sequencial_nota_saida\n"
    "   AND r.id_nota_fiscal = sd.id_nota_fiscal_referenciada AND n.id_nota_fiscal = ns.id_nota_fiscal",
    true);

// Covers the returned documents of models 59 and 65. kRefDevolucao takes models 55, 01, 04 and 57
// and kRefECF takes 2D and 2B, so the three share nota_fiscal_devolucao without giving the same
// row twice. A model added to one of them must not be in another.
const std::string kRefCupomSql = PorChave(Devolvidos("'59', '65'"), true);

// Follows the returned invoice instead of the invoice being written: the return's rows lead
// through id_nota_fiscal_devolvida to the outgoing note of the original sale, then to its order
// and to the entry notes in its containers. A returned document that is not linked to an own
// invoice has no such id and adds nothing. When a return covers two invoices of one order, both
// lead to the same notes, and the DISTINCT in NotasDosContainers merges them. The conditions on
// purpose and state match those of Devolvidos.
const std::string kRefDevolucaoExportIndiretaSql = PorChave(
    NotasDosContainers("SELECT ns.sequencial_pedido, n.codigo_empresa FROM KORDA_NFE.nota_fiscal_devolucao d, "
                       "KORDA_NFE.nota_fiscal_nfe x, KORDA_NFE.nota_fiscal n, KORDA_MAT.nota_saida ns WHERE "
                       "d.id_nota_fiscal = :id_nota AND x.id_nota_fiscal = d.id_nota_fiscal AND x.finalidade_emissao = 4 "
                       "AND n.id_nota_fiscal = d.id_nota_fiscal AND NVL(d.situacao, 'A') NOT IN ('C', 'G') AND "
                       "ns.id_nota_fiscal = d.id_nota_fiscal_devolvida"),
    true);

}  // namespace

// An entry document that complements another entry note of the same supplier (complement number
// and series): the complemented note's key when it was authorised, else its model 1 data.
const char* const kRefComplementoEntrada = R"SQL(SELECT CASE WHEN r.autorizada = 1 THEN r.chave_acesso END refNFe_BA02,
       CASE WHEN r.autorizada = 0 THEN r.cuf END cUF_BA04,
       CASE WHEN r.autorizada = 0 THEN r.aamm END AAMM_BA05,
       CASE WHEN r.autorizada = 0 THEN r.cnpj END CNPJ_BA06,
       CASE WHEN r.autorizada = 0 THEN '01' END mod_BA07,
       CASE WHEN r.autorizada = 0 THEN r.serie END serie_BA08,
       CASE WHEN r.autorizada = 0 THEN r.numero END nNF_BA09,
       r.sequencial_nota_entrada chave
  FROM (SELECT c.chave_acesso, CASE WHEN c.situacao_nfe = 'A' AND c.chave_acesso IS NOT NULL THEN 1 ELSE 0 END autorizada,
               TO_CHAR(est.codigo_orgao_sefaz) cuf, TO_CHAR(c.data_emissao, 'YYMM') aamm,
               REPLACE(REPLACE(REPLACE(f.cgc, '.', ''), '/', ''), '-', '') cnpj,
               CASE WHEN NVL(LENGTH(TRIM(TRANSLATE(c.serie, '0123456789', '          '))), 0) = 0 THEN TO_CHAR(TO_NUMBER(NVL(c.serie, '0'))) ELSE '0' END serie,
               TO_CHAR(c.nota_entrada) numero, c.sequencial_nota_entrada
          FROM KORDA_MAT.nota_entrada e, KORDA_NFE.nota_fiscal n, KORDA_MAT.nota_entrada c, KORDA_MAT.fornecedor f,
               KORDA_MAT.estado est
         WHERE e.id_nota_fiscal = :id_nota AND n.id_nota_fiscal = e.id_nota_fiscal AND n.tipo_documento = 0
           AND e.nota_complemento IS NOT NULL
           AND c.codigo_fornecedor = e.codigo_fornecedor AND c.nota_entrada = e.nota_complemento
           AND NVL(c.serie, ' ') = NVL(e.serie_complemento, ' ')
           AND f.codigo_fornecedor = c.codigo_fornecedor AND est.uf(+) = f.uf) r
 ORDER BY r.sequencial_nota_entrada)SQL";

// The pointer reads from a std::string that is built at program start. Within one source file such
// objects are set up in the order of their definitions, so this line has to stay below the string
// it uses. It remains valid because the string is const and lives until the program ends. Static
// initialisers of other source files cannot rely on it, as the order between files is not fixed;
// texts that are plain literals, such as kRefECF, have no such limit.
const char* const kRefExportacaoIndireta = kRefExportacaoIndiretaSql.c_str();
// Though its text is one plain literal, it is held in a std::string, so this pointer too is set at
// program start and not at compile time.
const char* const kRefDevolucao = kRefDevolucaoSql.c_str();
// Binds :id_nota alone, whereas the other PorChave texts published here also need :chave_in.
const char* const kRefEntradaDocumentos = kRefEntradaDocumentosSql.c_str();
const char* const kRefSaidaDocumentos = kRefSaidaDocumentosSql.c_str();

// Tax coupons returned by the invoice, by terminal number and counter.
const char* const kRefECF = R"SQL(SELECT d.modelo mod_BA21, LPAD(pv.codigo_pdv, 3, '0') nECF_BA22, LPAD(TO_CHAR(d.numero_coo), 6, '0') nCOO_BA23,
       d.numero_coo chave
  FROM KORDA_NFE.nota_fiscal_devolucao d, KORDA_FIN.pdv pv
 WHERE d.id_nota_fiscal = :id_nota AND d.modelo IN ('2D', '2B') AND NVL(d.situacao, 'A') NOT IN ('C', 'G')
   AND pv.sequencial_pdv = d.sequencial_pdv
 ORDER BY pv.codigo_pdv, d.numero_coo)SQL";

// A returned document of these models that has no key leaves no row, because there are no data
// columns to stand in for the key as kRefDevolucao has for models 01 and 04.
const char* const kRefCupom = kRefCupomSql.c_str();

// The rural producers' notes the invoice lists, then the producer documents issued for its entry
// note at the note's rural property: by key when they have one, else by their data.
const char* const kRefNotasProdutor = R"SQL(SELECT v.chave_acesso refNFe_BA02,
       CASE WHEN v.chave_acesso IS NULL THEN v.codigo_uf END cUF_BA11,
       CASE WHEN v.chave_acesso IS NULL THEN v.aamm END AAMM_BA12,
       CASE WHEN v.chave_acesso IS NULL AND LENGTH(v.cpf_cnpj) = 14 THEN v.cpf_cnpj END CNPJ_BA13,
       CASE WHEN v.chave_acesso IS NULL AND LENGTH(v.cpf_cnpj) < 14 THEN v.cpf_cnpj END CPF_BA14,
       CASE WHEN v.chave_acesso IS NULL THEN v.inscricao_estadual END IE_BA15,
       CASE WHEN v.chave_acesso IS NULL THEN v.modelo END mod_BA16,
       CASE WHEN v.chave_acesso IS NULL THEN v.serie END serie_BA17,
       CASE WHEN v.chave_acesso IS NULL THEN v.numero END nNF_BA18,
       v.id chave
  FROM (SELECT 1 fonte, p.id_nota_fiscal_produtor id, p.chave_acesso, p.codigo_uf, p.aamm, p.cpf_cnpj,
               p.inscricao_estadual, p.modelo, p.serie, p.numero
          FROM KORDA_NFE.vw_nota_fiscal_produtor2 p
         WHERE p.id_nota_fiscal = :id_nota
        UNION ALL
        SELECT 2, dp.id_documento_produtor, dp.chave_acesso,
               (SELECT TO_CHAR(e.codigo_orgao_sefaz) FROM KORDA_MAT.estado e WHERE e.uf = dp.uf),
               TO_CHAR(dp.data_emissao, 'YYMM'), dp.cpf_cnpj, NVL(dp.inscricao_estadual, 'ISENTO'),
               NVL(dp.modelo, '04'), TO_CHAR(NVL(dp.serie, 0)), TO_CHAR(dp.numero)
          FROM KORDA_MAT.nota_entrada ne, KORDA_PEC.documento_produtor dp
         WHERE ne.id_nota_fiscal = :id_nota AND dp.id_propriedade_rural = ne.id_propriedade_rural
           AND dp.sequencial_nota_entrada = ne.sequencial_nota_entrada) v
 ORDER BY v.fonte, v.id)SQL";

// Stands last in kReferencias, so when the queries run in that order, the keys written by all the
// others can already be in the list that it checks.
const char* const kRefDevolucaoExportIndireta = kRefDevolucaoExportIndiretaSql.c_str();

// Finds, for a whole batch, the invoices for which the reference queries can have something to
// give. The conditions are wider than those queries: states, models and keys are not tested, so a
// returned id means that the queries are worth running and not that a reference exists. The
// reverse is firm: each query in kReferencias reads from at least one source tested here, so an
// invoice that is missing from the result has no reference. A query with a new source added to
// kReferencias needs an EXISTS for it here, or this test will miss its invoices.
const char* const kTemReferencias = R"SQL(SELECT n.id_nota_fiscal chave, n.id_nota_fiscal id_lote
  FROM KORDA_NFE.nota_fiscal n
 WHERE n.id_nota_fiscal IN (:ids)
   AND (EXISTS (SELECT 1 FROM KORDA_NFE.nota_fiscal_devolucao d WHERE d.id_nota_fiscal = n.id_nota_fiscal)
        OR EXISTS (SELECT 1 FROM KORDA_MAT.nota_entrada e WHERE e.id_nota_fiscal = n.id_nota_fiscal)
        OR EXISTS (SELECT 1 FROM KORDA_MAT.nota_saida ns, KORDA_MAT.nota_saida_documentos sd
                    WHERE ns.id_nota_fiscal = n.id_nota_fiscal AND sd.sequencial_nota_saida = ns.sequencial_nota_saida)
        OR EXISTS (SELECT 1 FROM KORDA_MAT.nota_saida ns, KORDA_VEN.pedido_container pc
                    WHERE ns.id_nota_fiscal = n.id_nota_fiscal AND pc.sequencial_pedido = ns.sequencial_pedido)
        OR EXISTS (SELECT 1 FROM KORDA_NFE.vw_nota_fiscal_produtor2 p WHERE p.id_nota_fiscal = n.id_nota_fiscal)))SQL";

// The bill is not stored but summed from the instalments: three of 100.00 give vOrig_Y04 300.00,
// vDesc_Y05 0.00 and vLiq_Y06 300.00. The net value equals the original because no discount is
// taken into account; the CASE just decides whether the zero discount is written, which it is in
// environment 2 and, in the others, from a fixed day on. Because of the GROUP BY, an invoice
// without instalments gives no row instead of a row of nulls, so it gets no bill group.
const char* const kFatura = R"SQL(SELECT f.numero_documento nFat_Y03, f.vorig vOrig_Y04,
       CASE WHEN :ambiente = 2 OR TRUNC(SYSDATE) >= TO_DATE('03/09/2018', 'DD/MM/YYYY') OR NVL(TRIM(f.vdesc), '0.00') <> '0.00'
            THEN NVL(TRIM(f.vdesc), '0.00') END vDesc_Y05,
       f.vliq vLiq_Y06, f.id_nota_fiscal chave
  FROM (SELECT TO_CHAR(n.numero_documento) numero_documento, n.id_nota_fiscal,
               TO_CHAR(SUM(d.valor), 'FM999999999999990.00') vorig, '0.00' vdesc,
               TO_CHAR(SUM(d.valor), 'FM999999999999990.00') vliq
          FROM KORDA_NFE.nota_fiscal n, KORDA_NFE.nota_fiscal_duplicata d
         WHERE n.id_nota_fiscal = :id_nota AND d.id_nota_fiscal = n.id_nota_fiscal
         GROUP BY n.numero_documento, n.id_nota_fiscal) f)SQL";

// The instalment number is made here and not read from the table: ROW_NUMBER counts by due date,
// then by numero for equal dates, and restarts for each invoice of the batch. The instalment due
// first thus gets 001 even when it was entered last. FM000 has room for three digits, so an
// invoice is limited to 999 instalments; a larger number would come out as # signs. The outer
// ORDER BY keeps an invoice's rows together and in the order of their numbers.
const char* const kDuplicatas = R"SQL(SELECT TO_CHAR(d.ordem, 'FM000') nDup_Y08, d.dvenc dVenc_Y09, d.vdup vDup_Y10, d.id_nota_fiscal chave,
       d.id_nota_fiscal id_lote
  FROM (SELECT TO_CHAR(data_vencimento, 'YYYY-MM-DD') dvenc, TO_CHAR(valor, 'FM999999999999990.00') vdup, id_nota_fiscal,
               ROW_NUMBER() OVER (PARTITION BY id_nota_fiscal ORDER BY data_vencimento, numero) ordem
          FROM KORDA_NFE.nota_fiscal_duplicata
         WHERE id_nota_fiscal IN (:ids)) d
 ORDER BY d.id_nota_fiscal, d.ordem)SQL";

// The row depends on uf_embarque alone: a place of shipment without a state gives nothing, while a
// state without a place gives a row with xLocExporta_ZA03 empty. UFEmbarq_ZA02 and xLocEmbarq_ZA03
// share their group ids with the two filled columns but stay null; the CAST gives these bare nulls
// a definite text type, so the result keeps the same columns and types.
const char* const kExportacao = R"SQL(SELECT CAST(NULL AS VARCHAR2(1)) UFEmbarq_ZA02, x.uf_embarque UFSaidaPais_ZA02,
       CAST(NULL AS VARCHAR2(1)) xLocEmbarq_ZA03, x.local_embarque xLocExporta_ZA03, x.id_nota_fiscal chave
  FROM KORDA_NFE.nota_fiscal_nfe x
 WHERE x.id_nota_fiscal = :id_nota AND x.uf_embarque IS NOT NULL)SQL";

// The taxpayer's observation: the first of the order's observation for an invoice of the branch,
// the early-slaughter incentive map of an entry note's settlement, and the container coverage.
const char* const kObsCont = R"SQL(SELECT o.xCampo_Z05, o.xTexto_Z06, o.id_nota
  FROM (SELECT 1 ordem, 'Filial' xCampo_Z05, TRIM(pe.obs_cont) xTexto_Z06, x.id_nota_fiscal id_nota
          FROM KORDA_NFE.nota_fiscal_nfe x, KORDA_NFE.nota_fiscal n, KORDA_MAT.nota_saida ns, KORDA_VEN.pedido pe
         WHERE x.id_nota_fiscal = :id_nota AND x.origem_nota = 'F' AND n.id_nota_fiscal = x.id_nota_fiscal
           AND n.tipo_documento = 1 AND ns.id_nota_fiscal = x.id_nota_fiscal AND pe.sequencial_pedido = ns.sequencial_pedido
           AND TRIM(pe.obs_cont) IS NOT NULL
        UNION ALL
        SELECT 2, 'Precoce_MS', KORDA_PEC.PKG_ACERTO.NUMERO_MAPA_INCENTIVO_PRECOCE(a.id_acerto), a.id_nota_fiscal
          FROM KORDA_PEC.acerto a, KORDA_NFE.nota_fiscal n
         WHERE a.id_nota_fiscal = :id_nota AND n.id_nota_fiscal = a.id_nota_fiscal AND n.tipo_documento = 0
           AND KORDA_PEC.PKG_ACERTO.NUMERO_MAPA_INCENTIVO_PRECOCE(a.id_acerto) IS NOT NULL
           AND EXISTS (SELECT 1 FROM KORDA_PEC.acerto_item_especie ie WHERE ie.id_acerto = a.id_acerto AND ie.incentivo_precoce = 1)
        UNION ALL
        SELECT 3, 'ValorContainer', TO_CHAR(x.valor_cobertura_container, 'FM9999999999990.00'), x.id_nota_fiscal
          FROM KORDA_NFE.nota_fiscal_nfe x
         WHERE x.id_nota_fiscal = :id_nota AND x.valor_cobertura_container IS NOT NULL) o
 ORDER BY o.ordem)SQL";

// The length decides the column: 14 characters go to CNPJ_GA02 and fewer to CPF_GA03, so at most
// one of them is filled. This needs the numbers stored as bare digits, since a CPF written with
// dots and a dash also has 14 characters and would be given as a CNPJ. A row with no number leaves
// both columns empty. Sorting by invoice first keeps the rows of one invoice together in the
// batch.
const char* const kAutorizaXml = R"SQL(SELECT CASE WHEN LENGTH(a.cpf_cnpj) = 14 THEN a.cpf_cnpj END CNPJ_GA02,
       CASE WHEN LENGTH(a.cpf_cnpj) < 14 THEN a.cpf_cnpj END CPF_GA03, a.id_nota_fiscal chave, a.id_nota_fiscal id_lote
  FROM KORDA_NFE.nota_fiscal_autoriza_xml a
 WHERE a.id_nota_fiscal IN (:ids)
 ORDER BY a.id_nota_fiscal, a.cpf_cnpj)SQL";

// The technical note's start date, looked up for the company, model and environment, chooses
// between two ways of giving the third party. Once it is in force, a state of 'EX' is left out and
// the number goes to cnpj_I23d for an entity of type J or to CPF_I23d1 for type F; before that,
// the state is given as it is and the number goes to cnpj_I23d whatever the type. With
// intermediary type 1 these columns stay empty either way. vAFRMM_I23b is filled for transport
// route 1 alone, and a declaration without an intermediary is kept by the outer join.
const char* const kDI = R"SQL(SELECT di.numero_di nDI_I19, TO_CHAR(di.data_desembaraco, 'YYYY-MM-DD') dDI_I20,
       di.local_desembaraco xLocDesemb_I21, di.uf_desembaraco UFDesemb_I22,
       CASE WHEN (SELECT KORDA_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, '1.11', :AMBIENTE) FROM DUAL) <= SYSDATE THEN DECODE(di.import_tipo_intermediador, 1, NULL, DECODE(ei.uf, 'EX', NULL, ei.uf))
            ELSE DECODE(di.import_tipo_intermediador, 1, NULL, ei.uf) END ufTerceiro_I23e,
       TO_CHAR(di.data_desembaraco, 'YYYY-MM-DD') dDesemb_I23,
       TO_CHAR(di.tpvia_transporte_intermediario) tpViaTransp_I23a,
       DECODE(di.tpvia_transporte_intermediario, 1, TO_CHAR(di.despesas_aduaneiras, 'FM99990.00'), NULL) vAFRMM_I23b,
       TO_CHAR(di.import_tipo_intermediador) tpIntermedio_I23c,
       CASE WHEN (SELECT KORDA_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, '1.11', :AMBIENTE) FROM DUAL) <= SYSDATE THEN DECODE(di.import_tipo_intermediador, 1, NULL, DECODE(ei.tipo_entidade, 'J', ei.cpf_cnpj, NULL))
            ELSE DECODE(di.import_tipo_intermediador, 1, NULL, ei.cpf_cnpj) END cnpj_I23d,
       CASE WHEN (SELECT KORDA_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, '1.11', :AMBIENTE) FROM DUAL) <= SYSDATE THEN DECODE(di.import_tipo_intermediador, 1, NULL, DECODE(ei.tipo_entidade, 'F', ei.cpf_cnpj, NULL)) END CPF_I23d1,
       di.id_entidade_exportador cExportador_I24, di.id_item_nota
  FROM KORDA_NFE.item_nota_di di, KORDA_VEN.entidade ei
 WHERE di.id_item_nota = :id_item_nota AND ei.id_entidade(+) = di.id_entidade_intermediario)SQL";

// The sorting is done in the inner SELECT because Oracle assigns ROWNUM before it applies an ORDER
// BY of the same level; numbering outside makes the sequence follow numero_adicao. Additions 3 and
// 7 are thus given with nSeqAdic_I27 1 and 2. Rows are chosen by item, so the sequence runs
// through all the additions stored for the item. A discount that is zero or unset leaves
// vDescDI_I29 empty.
const char* const kAdicoes = R"SQL(SELECT TO_CHAR(a.numero_adicao) nAdicao_I26, ROWNUM nSeqAdic_I27, a.codigo_fabricante cFabricante_I28,
       CASE WHEN NVL(a.desconto, 0) <> 0 THEN TO_CHAR(a.desconto, 'FM999999999999990.00') END vDescDI_I29,
       a.numero_acdraw nDraw_I29a, a.id_item_nota chave
  FROM (SELECT * FROM KORDA_NFE.item_nota_di_adicao WHERE id_item_nota = :id_item_nota ORDER BY numero_adicao) a)SQL";

// Gives a row when the item has a credit above zero, the company's layout does not start with 3
// and the technical note is in force; the other tables are joined just to reach the company's
// layout version. A company with no version set gets no row, because a comparison with null is not
// true. The date function is wrapped in a SELECT from DUAL, which lets Oracle keep its result
// instead of calling it again for each row.
const char* const kCreditoPresumido = R"SQL(SELECT y.cod_ajuste_presumido_apuracao cCredPresumido_I05h,
       TO_CHAR(NVL(y.aliquota_credito_presumido, 0), 'FM990.0000') pCredPresumido_I05i,
       TO_CHAR(NVL(y.valor_credito_presumido, 0), 'FM9999999999990.00') vCredPresumido_I05j, y.id_item_nota
  FROM KORDA_NFE.item_nota_nfe y, KORDA_NFE.item_nota i, KORDA_NFE.nota_fiscal n, KORDA_NFE.parametros p
 WHERE y.id_item_nota = :id_item_nota AND i.id_item_nota = y.id_item_nota AND n.id_nota_fiscal = i.id_nota_fiscal
   AND p.codigo_empresa = n.codigo_empresa AND SUBSTR(p.versao_xml, 1, 1) <> '3'
   AND NVL(y.valor_credito_presumido, 0) > 0
   AND (SELECT KORDA_PDV.DATAVIGENCIANOTATECNICA('2019.001', :EMPRESA, :MODELO_DOC, '1.62', :AMBIENTE) FROM DUAL) <= SYSDATE)SQL";

// Carries the export registration held on the item itself, and gives nothing when it is not set.
// The aliases nRE_I53, chNFe_I54 and qExport_I55 are those of the indirect export queries, so both
// kinds of row land under the same keys; here just the registration is filled, and the key and
// quantity stay null. The number is given as stored, without the padding to 12 characters that
// kExportIndireta applies.
const char* const kItemExportacao = R"SQL(SELECT CAST(NULL AS VARCHAR2(1)) nDraw_I51, y.numero_re nRE_I53, CAST(NULL AS VARCHAR2(1)) chNFe_I54,
       CAST(NULL AS VARCHAR2(1)) qExport_I55, y.id_item_nota
  FROM KORDA_NFE.item_nota_nfe y
 WHERE y.id_item_nota = :id_item_nota AND y.numero_re IS NOT NULL)SQL";

// The shares are stored already divided, and their rounding may leave them short of the exported
// total, so the row with ROWNUM 1 takes the difference. With a total of 100 and three shares of
// 33.3333, the sum is 99.9999 and that row becomes 33.3334. SUM() OVER () adds up all the item's
// rows without merging them. ROWNUM is assigned before the sort, so the adjusted row need not be
// the first one listed. An unset registration becomes twelve zeros, and a shorter one is padded on
// the left.
const char* const kExportIndireta = R"SQL(SELECT LPAD(NVL(SUBSTR(e.numero_re, 1, 12), '0'), 12, '0') nRE_I53, e.chave_acesso_nfe chNFe_I54,
       TO_CHAR(e.quantidade_rateada + DECODE(ROWNUM, 1, (t.qtdtotal - (SUM(e.quantidade_rateada) OVER ())), 0), 'FM99999999990.0000') qExport_I55,
       e.id_item_nota chave
  FROM KORDA_NFE.item_nota_export_indireta e,
       (SELECT NVL(y.quantidade_exportada, 0) qtdtotal FROM KORDA_NFE.item_nota_nfe y WHERE y.id_item_nota = :id_item_nota) t
 WHERE e.id_item_nota = :id_item_nota
 ORDER BY e.chave_acesso_nfe)SQL";

namespace {

// Indirect export by container: the containers of the item's order marked for it (the derived
// table `itens` gives id_item_nota, sequencial_pedido and the item's total), each with the entry
// invoice of its goods; the total goes equally to each, cut at four decimals, and what the cut
// leaves goes to the first.
std::string RateioContainers(const std::string& itens, int fonte) {
  // With a total of 100 and three containers, TRUNC gives 33.3333 each, 99.9999 in all, and the
  // container with the lowest id takes the missing 0.0001, so the shares add up to the total.
  // COUNT(*) OVER () counts the rows left after the WHERE, so a container without an entry key
  // takes no share. The windows are not partitioned, so `itens` has to be limited to one item, and
  // it must name its quantity column total. The source number closes the row and lets
  // kExportacaoServidorSql sort its branches.
  return "SELECT LPAD(NVL(SUBSTR(c.numero_re, 1, 12), '0'), 12, '0') nRE_I53, ne.chave_acesso chNFe_I54,\n"
         "       TO_CHAR(TRUNC(q.total / COUNT(*) OVER (), 4)\n"
         "               + CASE WHEN ROW_NUMBER() OVER (ORDER BY c.id_container_export_indireta) = 1\n"
         "                      THEN q.total - TRUNC(q.total / COUNT(*) OVER (), 4) * COUNT(*) OVER () ELSE 0 END,\n"
         "               'FM99999999990.0000') qExport_I55,\n"
         "       c.id_container_export_indireta chave, " + std::to_string(fonte) + " fonte\n"
         "  FROM (" + itens + ") q, KORDA_VEN.pedido_container pc, KORDA_VEN.container_export_indireta c,\n"
         "       KORDA_MAT.nota_entrada ne\n"
         " WHERE pc.sequencial_pedido = q.sequencial_pedido\n"
         "   AND c.id_pedido_container = pc.id_pedido_container AND NVL(c.exportacao_indireta, 0) = 1\n"
         "   AND ne.sequencial_nota_entrada = c.sequencial_nota_entrada AND ne.chave_acesso IS NOT NULL";
}

// The item's quantity to export: the exported quantity of its NF-e facts, else its own.
const char* const kTotalItem =
    "NVL((SELECT y.quantidade_exportada FROM KORDA_NFE.item_nota_nfe y WHERE y.id_item_nota = i.id_item_nota), "
    "NVL(i.quantidade, 0)) total";

// Shares the item's quantity among the containers of the order behind its own outgoing note. The
// conditions of kItemExportavel are not applied, so neither the order's category nor the layout
// version matters here; the containers' own mark is what decides. The source number 5 has no
// effect in this text, since there is a single source, and is there because RateioContainers
// always adds it. The ORDER BY refers to the alias chave, the container's export id, which is also
// the order used to pick the container that takes the remainder.
const std::string kExportContainerSql =
    RateioContainers(std::string("SELECT i.id_item_nota, ns.sequencial_pedido, ") + kTotalItem +
                         " FROM KORDA_NFE.item_nota i, KORDA_MAT.nota_saida ns"
                         " WHERE i.id_item_nota = :id_item_nota AND ns.id_nota_fiscal = i.id_nota_fiscal",
                     5) +
    "\n ORDER BY chave";

// The item when it may carry indirect export: an outgoing invoice of an order category of
// sub-operation "EXP", of a company whose NF-e layout is not a 2.x one.
const char* const kItemExportavel =
    "SELECT i.id_item_nota, i.id_nota_fiscal, i.codigo_material, i.sequencial_produto, i.sequencial_item_nota_servico,\n"
    "               n.origem, NVL(c.venda_exportacao_indireta, 0) indireta,\n"
    "               NVL(c.venda_exportacao_lote, 0) lote\n"
    "          FROM KORDA_NFE.item_nota i, KORDA_NFE.nota_fiscal n, KORDA_VEN.categoria_pedido c, KORDA_NFE.parametros p\n"
    "         WHERE i.id_item_nota = :id_item_nota AND n.id_nota_fiscal = i.id_nota_fiscal AND n.tipo_documento = 1\n"
    "           AND c.sequencial_categoria_pedido = n.categoria AND c.sub_operacao = 'EXP'\n"
    "           AND p.codigo_empresa = n.codigo_empresa AND SUBSTR(NVL(p.versao_xml, ' '), 1, 1) <> '2'";

// Where an item's export rows are kept: a service item's own rows for an invoice typed in
// (origin "A"), its order item's rows of the same material for a billed one (origin "F").
struct TLinhasExportacao {
  // A piece of a FROM list, pasted after a comma and followed by another, so it has neither at its
  // ends. It has to give the export rows the alias e, from which LinhasExportacao reads the
  // registration and the quantity.
  const char* tabelas;
  // Conditions that tie the rows to the item t. They come right after WHERE, so the piece must not
  // start with AND, and several conditions carry their own ANDs between them.
  const char* ligacao;
  // The id column of the export rows, with its alias; it is given as chave and sets the order of
  // the rows within one source.
  const char* chave;
};
// A direct link: the item's service sequence is the one stored on the export rows. An item without
// that sequence matches nothing, since null equals no value. Because t.origem holds one value,
// this place and kLinhasPedido exclude each other, and an item never gets rows from both, although
// the union contains the branches of each.
const TLinhasExportacao kLinhasServico{
    "KORDA_MAT.item_nota_exportacao e",
    "t.origem = 'A' AND e.sequencial_item_nota_servico = t.sequencial_item_nota_servico",
    "e.id_item_nota_exportacao"};
// Goes from the invoice to its outgoing note, to the order, and then through all the order's items
// to their export rows. The invoice item and the order item are not linked directly; the material
// picks the rows. When the same material stands in two items of the order, the export rows of both
// are given. An invoice item without a material matches none.
const TLinhasExportacao kLinhasPedido{
    "KORDA_MAT.nota_saida ns, KORDA_VEN.item_pedido ip, KORDA_VEN.item_pedido_exportacao e",
    "t.origem = 'F' AND ns.id_nota_fiscal = t.id_nota_fiscal AND ip.sequencial_pedido = ns.sequencial_pedido\n"
    "   AND e.sequencial_item_pedido = ip.sequencial_item_pedido AND e.codigo_material = t.codigo_material",
    "e.id_item_pedido_exportacao"};

// The document whose key an export row gives: the entry invoice that brought the goods for an
// indirect export sale, the remittance invoice that sent them for a batch export sale.
struct TDocumentoExportacao {
  // Another piece of the FROM list, pasted last. It has to define the alias d on a table that has
  // chave_acesso.
  const char* tabelas;
  // Pasted after an AND, and so written without one at the start. It joins d to the export row e
  // and also tests the category's flag on t, which switches the branch on or off.
  const char* ligacao;
};
// A single step is enough, because the entry note holds its own access key. The join is an inner
// one, so an export row that names no entry note is left out. The indireta flag comes from
// venda_exportacao_indireta of the order's category, with an unset value counting as 0.
const TDocumentoExportacao kNotaEntrada{
    "KORDA_MAT.nota_entrada d", "t.indireta = 1 AND d.sequencial_nota_entrada = e.sequencial_nota_entrada"};
// Takes two steps, since the export row names the outgoing note while the key is on its invoice.
// The outgoing note is called rs because kLinhasPedido already uses ns in the same FROM list. The
// lote and indireta flags are independent: a category with both set takes rows through both
// documents, told apart by their source numbers.
const TDocumentoExportacao kNotaRemessa{
    "KORDA_MAT.nota_saida rs, KORDA_NFE.nota_fiscal d",
    "t.lote = 1 AND rs.sequencial_nota_saida = e.sequencial_nota_saida_remessa AND d.id_nota_fiscal = rs.id_nota_fiscal"};

// Builds one SELECT from a place of rows and a kind of document, so two of each give the four
// first branches of kExportacaoServidorSql. Both sets of pieces end up in one FROM list, so their
// aliases must differ from each other and from t. The columns have to stay in the order used by
// RateioContainers, because UNION ALL pairs them by position. Unlike there, the quantity is given
// as stored on the export row, with nothing shared out and no remainder to place.
std::string LinhasExportacao(const TLinhasExportacao& l, const TDocumentoExportacao& d, int fonte) {
  // The first piece is made a std::string so that + joins text; two character pointers cannot be
  // added in C++.
  return std::string("SELECT SUBSTR(e.numero_re, 1, 12) nRE_I53, d.chave_acesso chNFe_I54,\n"
                     "       TO_CHAR(e.quantidade, 'FM99999999990.0000') qExport_I55, ") +
         l.chave + " chave, " + std::to_string(fonte) + " fonte\n  FROM (" + kItemExportavel + ") t, " + l.tabelas +
         ", " + d.tabelas + "\n WHERE " + l.ligacao + "\n   AND " + d.ligacao;
}

// Joins six branches, numbered 1 to 6 by fonte, and sorts by that number and then by chave; the
// branches take their ids from different tables, so chave alone would mix them. The outer SELECT
// leaves fonte out, so the row ends with chave. Each branch includes kItemExportavel and with it
// :id_item_nota, so an item that fails its conditions gives nothing from any source. Branches 5
// and 6 each share out the item's whole total among their own containers, because the windows in
// RateioContainers work within one branch.
const std::string kExportacaoServidorSql =
    "SELECT r.nRE_I53, r.chNFe_I54, r.qExport_I55, r.chave\n  FROM (" +
    LinhasExportacao(kLinhasServico, kNotaEntrada, 1) + "\nUNION ALL\n" +
    LinhasExportacao(kLinhasServico, kNotaRemessa, 2) + "\nUNION ALL\n" +
    LinhasExportacao(kLinhasPedido, kNotaEntrada, 3) + "\nUNION ALL\n" +
    LinhasExportacao(kLinhasPedido, kNotaRemessa, 4) + "\nUNION ALL\n" +
    // The item's own order's containers.
    RateioContainers(std::string("SELECT i.id_item_nota, ns.sequencial_pedido, ") + kTotalItem + " FROM (" +
                         kItemExportavel +
                         ") t, KORDA_NFE.item_nota i, KORDA_MAT.nota_saida ns"
                         " WHERE i.id_item_nota = t.id_item_nota AND ns.id_nota_fiscal = t.id_nota_fiscal",
                     5) +
    "\nUNION ALL\n" +
    // A return invoice's item: the containers of the order of the authorised invoice it returns,
    // when that invoice has the same product.
    RateioContainers(std::string("SELECT i.id_item_nota, ns.sequencial_pedido, ") + kTotalItem + " FROM (" +
                         kItemExportavel +
                         ") t, KORDA_NFE.item_nota i, KORDA_NFE.nota_fiscal_nfe x, KORDA_NFE.nota_fiscal_devolucao dv,"
                         " KORDA_NFE.nota_fiscal nd, KORDA_MAT.nota_saida ns"
                         " WHERE i.id_item_nota = t.id_item_nota AND x.id_nota_fiscal = t.id_nota_fiscal"
                         " AND x.finalidade_emissao = 4 AND dv.id_nota_fiscal = t.id_nota_fiscal"
                         " AND NVL(dv.situacao, 'A') NOT IN ('C', 'G') AND nd.id_nota_fiscal = dv.id_nota_fiscal_devolvida"
                         " AND nd.situacao = 'A' AND EXISTS (SELECT 1 FROM KORDA_NFE.item_nota ri"
                         " WHERE ri.id_nota_fiscal = nd.id_nota_fiscal AND ri.sequencial_produto = t.sequencial_produto)"
                         " AND ns.id_nota_fiscal = nd.id_nota_fiscal",
                     6) +
    ") r\n ORDER BY r.fonte, r.chave";

}  // namespace

// Its rows have five columns and end with fonte, which is 5 throughout, while those of
// kExportacaoServidor have four and end with chave. Code that reads the last column has to allow
// for that.
const char* const kExportContainer = kExportContainerSql.c_str();
// Needs :id_item_nota alone, although the name occurs several times in the text: bound by name,
// one value serves all the branches.
const char* const kExportacaoServidor = kExportacaoServidorSql.c_str();

// The item's drawback act number.
const char* const kDrawback = R"SQL(SELECT y.drawback numero_drawnback, y.id_item_nota FROM KORDA_NFE.item_nota_nfe y
 WHERE y.id_item_nota = :id_item_nota)SQL";

// The fuel origins of the item: its own rows, else those of its product.
const char* const kOrigemCombustivel = R"SQL(SELECT TO_CHAR(NVL(po.indicador_exportacao, 0)) indImport_LA19, TO_CHAR(est.codigo_orgao_sefaz) cUFOrig_LA20,
       TO_CHAR(po.percentual_origem_uf, 'FM9990.0000') pOrig_LA21, po.id_item_nota
  FROM (SELECT o.indicador_exportacao, o.uf, o.percentual_origem_uf, o.id_item_nota
          FROM KORDA_NFE.item_nota_origem_combustivel o
         WHERE o.id_item_nota = :id_item_nota
        UNION ALL
        SELECT p.indicador_exportacao, p.uf_origem_produtor, p.percentual_origem_uf, i.id_item_nota
          FROM KORDA_NFE.item_nota i, KORDA_VEN.produto_origem_combustivel p
         WHERE i.id_item_nota = :id_item_nota AND p.sequencial_produto = i.sequencial_produto
           AND NOT EXISTS (SELECT 1 FROM KORDA_NFE.item_nota_origem_combustivel o2 WHERE o2.id_item_nota = i.id_item_nota)) po,
       KORDA_MAT.estado est
 WHERE est.uf = po.uf
 ORDER BY po.uf)SQL";

// The last card transaction of the invoice's order, when the order's charge species is a card one
// with its credentialing company; the company's tax number (CNPJRECEB) comes along.
const char* const kPagamentoCartao = R"SQL(SELECT NVL(x.forma_pgto_sefaz, '03') TPAG_YA02, TO_CHAR(x.valor_total, 'FM999999999999990.00') VPAG_YA03,
       x.descricao_pagamento XPAG, cc.cnpj CNPJ_CREDENCIADORA,
       CASE WHEN LENGTH(cc.cnpj) > 11 THEN LPAD(cc.cnpj, 14, '0') END CNPJPAG,
       CASE WHEN LENGTH(cc.cnpj) > 11 THEN (SELECT MAX(en.uf) FROM KORDA_VEN.entidade en WHERE en.cpf_cnpj = cc.cnpj) END UFPAG,
       REPLACE(REPLACE(REPLACE(em.cgc, '.', ''), '/', ''), '-', '') CNPJ_EMPRESA, ed.tipo_pessoa TIPO_PESSOA,
       h.bandeira BANDEIRA, h.codigo_autorizacao CAUT_YA07
  FROM KORDA_NFE.nota_fiscal_nfe x, KORDA_NFE.nota_fiscal n, KORDA_FIS.empresa em, KORDA_FIS.empresa_dados_nfe ed,
       KORDA_MAT.nota_saida ns, KORDA_VEN.pedido pe, KORDA_FIN.especie_cobranca ec,
       KORDA_FIN.credenciadora_cartao cc, KORDA_VEN.historico_transacao_cartao h
 WHERE x.id_nota_fiscal = :id_nota AND n.id_nota_fiscal = x.id_nota_fiscal AND em.codigo_empresa = n.codigo_empresa
   AND ed.codigo_empresa(+) = n.codigo_empresa
   AND ns.id_nota_fiscal = x.id_nota_fiscal AND pe.sequencial_pedido = ns.sequencial_pedido
   AND ec.id_especie_cobranca = pe.id_especie_cobranca AND ec.tipo = 'CT' AND cc.id_credenciadora_cartao = ec.id_credenciadora_cartao
   AND h.id_historico_transacao_cartao = (SELECT MAX(h2.id_historico_transacao_cartao) FROM KORDA_VEN.historico_transacao_cartao h2
                                           WHERE h2.sequencial_pedido = pe.sequencial_pedido))SQL";

// The invoice's one payment row: the payment code of the invoice, else of the charge species of
// its outgoing note; the bank agency of its first receivable for a slip (code 15).
const char* const kPagamento = R"SQL(SELECT t.tpag TPAG_YA02,
       CASE WHEN t.finalidade_emissao = 1 AND t.tpag = '99' THEN NVL(t.descricao_pagamento, 'OUTROS') END XPAG_YA02A,
       CASE WHEN t.finalidade_emissao = 1 AND t.tpag <> '90' THEN TO_CHAR(t.valor_total, 'FM999999999999990.00')
            ELSE '0.00' END VPAG_YA03,
       CASE WHEN t.tipo_documento <> 0 AND (t.tpag IN ('03', '04') OR :ENVIOU_B25C = '1') THEN '1' END TPINTEGRA_YA04A,
       CASE WHEN t.tipo_documento = 1 AND :ENVIOU_B25C = '1' AND :CNPJ_INTERMED IS NOT NULL
                 AND KORDA_PDV.DATAVIGENCIANOTATECNICA('2020.006', :EMPRESA, :MODELO_DOC, '1.10', :AMBIENTE) <= SYSDATE
            THEN :CNPJ_INTERMED END CNPJ_YA05,
       CASE WHEN t.tpag = '15' AND LENGTH(t.cnpj_agencia) > 11 AND t.uf_agencia IS NOT NULL
                 AND KORDA_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, '1.11', :AMBIENTE) <= SYSDATE
            THEN LPAD(t.cnpj_agencia, 14, '0') END CNPJPAG_YA03C,
       CASE WHEN t.tpag = '15' AND LENGTH(t.cnpj_agencia) > 11 AND t.uf_agencia IS NOT NULL
                 AND KORDA_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, '1.11', :AMBIENTE) <= SYSDATE
            THEN t.uf_agencia END UFPAG_YA03D,
       t.id_nota_fiscal chave
  FROM (SELECT t0.*, REPLACE(REPLACE(REPLACE(ag.cnpj, '.', ''), '/', ''), '-', '') cnpj_agencia, ag.uf uf_agencia
  FROM (SELECT n.id_nota_fiscal, n.tipo_documento, x.finalidade_emissao, x.valor_total, x.descricao_pagamento,
               CASE WHEN x.finalidade_emissao <> 1 THEN NVL(x.forma_pgto_sefaz, '90')
                    WHEN n.tipo_documento = 0 THEN NVL(x.forma_pgto_sefaz, '99')
                    ELSE NVL(x.forma_pgto_sefaz,
                             NVL((SELECT DECODE(ec.tipo, 'AV', '01', 'CH', '02', 'CA', '05', 'CO', '15', '99')
                                    FROM KORDA_MAT.nota_saida ns, KORDA_FIN.especie_cobranca ec
                                   WHERE ns.id_nota_fiscal = n.id_nota_fiscal AND ec.id_especie_cobranca = ns.id_especie_cobranca),
                                 '99')) END tpag,
               (SELECT cco.sequencial_agencia FROM KORDA_FIN.conta_corrente cco, KORDA_FIN.titulo_receber_cobranca trc
                 WHERE cco.sequencial_conta_corrente = trc.sequencial_conta_corrente
                   AND trc.sequencial_titulo_receber = (SELECT MIN(t1.sequencial_titulo_receber)
                                                          FROM KORDA_FIN.titulo_receber_cobranca t1, KORDA_MAT.nota_saida s1
                                                         WHERE s1.id_nota_fiscal = n.id_nota_fiscal
                                                           AND t1.sequencial_nota_saida = s1.sequencial_nota_saida)) id_agencia
          FROM KORDA_NFE.nota_fiscal n, KORDA_NFE.nota_fiscal_nfe x, KORDA_NFE.parametros p
         WHERE n.id_nota_fiscal = :id_nota AND x.id_nota_fiscal = n.id_nota_fiscal AND p.codigo_empresa = n.codigo_empresa
           AND SUBSTR(p.versao_xml, 1, 1) <> '3') t0
  LEFT JOIN KORDA_FIN.agencia ag ON ag.sequencial_agencia = t0.id_agencia) t)SQL";

// The billing addresses of the invoice's recipient ("D") and of its carrier ("T").
const char* const kEmail = R"SQL(SELECT e.tipo, TRIM(e.email) email, TO_CHAR(n.numero_documento) numero, e.id_entidade_email,
       n.id_nota_fiscal id_lote
  FROM (SELECT 'D' tipo, ee.email, ee.id_entidade_email, 1 ordem, nd.id_nota_fiscal id_nota
          FROM KORDA_NFE.nota_fiscal nd, KORDA_VEN.entidade_email ee
         WHERE nd.id_nota_fiscal IN (:ids) AND ee.id_entidade = nd.id_entidade_dest AND ee.tipo_mail = 'FA'
        UNION ALL
        SELECT 'T', ee.email, ee.id_entidade_email, 2, ns.id_nota_fiscal
          FROM KORDA_MAT.nota_saida ns, KORDA_VEN.transportadora t, KORDA_VEN.entidade_email ee
         WHERE ns.id_nota_fiscal IN (:ids) AND t.sequencial_transportadora = ns.sequencial_transportadora
           AND ee.id_entidade = t.id_entidade AND ee.tipo_mail = 'FA') e, KORDA_NFE.nota_fiscal n
 WHERE n.id_nota_fiscal = e.id_nota AND TRIM(e.email) IS NOT NULL
 ORDER BY n.id_nota_fiscal, e.ordem, e.id_entidade_email)SQL";

// One row per item of the batch, with counts that tell which detail queries can have rows: tem_di
// for kDI and kAdicoes, tem_credito for kCreditoPresumido, tem_container for kExportContainer, and
// so on. The counts are scalar subqueries, so an item with nothing still gives a row, with zeros.
// They test less than the queries do, so a count above zero promises no row. They are not row
// totals either: with two fuel origins of its own and three of its product, an item gives 5, while
// kOrigemCombustivel returns the two. numero_drawnback comes along, under kDrawback's alias.
const char* const kPartesDosItens = R"SQL(SELECT i.id_item_nota,
       (SELECT COUNT(*) FROM KORDA_NFE.item_nota_di di WHERE di.id_item_nota = i.id_item_nota) tem_di,
       (SELECT COUNT(*) FROM KORDA_NFE.item_nota_nfe y WHERE y.id_item_nota = i.id_item_nota AND NVL(y.valor_credito_presumido, 0) > 0) tem_credito,
       (SELECT COUNT(*) FROM KORDA_NFE.item_nota_nfe y WHERE y.id_item_nota = i.id_item_nota AND y.numero_re IS NOT NULL) tem_exportacao,
       (SELECT COUNT(*) FROM KORDA_NFE.item_nota_export_indireta e WHERE e.id_item_nota = i.id_item_nota) tem_indireta,
       (SELECT COUNT(*) FROM KORDA_MAT.nota_saida ns, KORDA_VEN.pedido_container pc, KORDA_VEN.container_export_indireta c
         WHERE ns.id_nota_fiscal = i.id_nota_fiscal AND pc.sequencial_pedido = ns.sequencial_pedido
           AND c.id_pedido_container = pc.id_pedido_container AND NVL(c.exportacao_indireta, 0) = 1) tem_container,
       (SELECT COUNT(*) FROM KORDA_NFE.item_nota_origem_combustivel po WHERE po.id_item_nota = i.id_item_nota)
       + (SELECT COUNT(*) FROM KORDA_VEN.produto_origem_combustivel pc WHERE pc.sequencial_produto = i.sequencial_produto) tem_combustivel,
       (SELECT y.drawback FROM KORDA_NFE.item_nota_nfe y WHERE y.id_item_nota = i.id_item_nota) numero_drawnback,
       i.id_nota_fiscal id_lote
  FROM KORDA_NFE.item_nota i
 WHERE i.id_nota_fiscal IN (:ids))SQL";

// The order matters: queries with the :chave_in test leave out keys already listed, so a document
// reachable in several ways is credited to the earlier query. The second value is true exactly for
// the queries that have a refNFe_BA02 column; kRefECF, which has none, is the one false. Several
// pointers are set at program start, so the table has to stay below them all. The size is fixed at
// 9: a tenth entry will not compile until it is raised, and removing an entry without lowering it
// leaves an empty one at the end.
const TReferencia kReferencias[9] = {
    {kRefComplementoEntrada, true}, {kRefExportacaoIndireta, true}, {kRefDevolucao, true},
    {kRefEntradaDocumentos, true},  {kRefSaidaDocumentos, true},    {kRefECF, false},
    {kRefCupom, true},              {kRefNotasProdutor, true},      {kRefDevolucaoExportIndireta, true}};

}  // namespace Edoc::sql
