/*
 * Supplies the SELECT statements that gather the data of one CT-e, with columns named after the
 * output keys. The main group is assembled at run time: CabecalhoCTe has Bloco read the key table
 * once per layout, and Expandir fills in the shared conditions held by Pecas. The repeated groups,
 * such as documents, cargo and drivers, are constants. No query is opened here; the caller binds
 * :id_cte, plus :hashCSRT in the main group, or :id_cte_complemento for a complement's components.
 * Conditions on type, service and layout sit in the SQL, so a group that does not apply gives no
 * rows or NULL columns.
 */
#include "edoc/common/ConsultasTx2CTe.h"

#include <array>
#include <map>
#include <sstream>
#include <vector>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace Edoc::sql {

namespace {

// The 4.00 layout has no place for the taker's documents of a substitute nor for the road mode's
// driver: those keys are left out of its block (the drivers go as observations).
// The main group's keys in line order, one a line: key; "4.00"; "3.00"; older layouts. "=" takes
// the cell on its left, "-" writes no line. {NAME} stands for a piece of the table below.
constexpr const char* kChavesPrincipais = R"(
versao_2;v.versao_modal;=;'2.00'
id_3;'CTe' || v.chave_acesso;=;=
cUF_5;v.emitente_uf_codigo_ibge;=;=
cCT_6;v.cct;=;=
CFOP_7;v.cfop;=;=
natOp_8;v.cfop_descricao;=;=
forpag_9;-;-;v.forma_pagamento
mod_10;v.modelo_documento_fiscal;=;=
serie_11;v.serie;=;=
nCT_12;v.numero_documento;=;=
dhEmi_13;v.data_emissao_formatada || v.fuso_horario;=;v.data_emissao_formatada
tpImp_14;v.tipo_impressao;=;=
tpEmis_15;v.forma_emissao;=;=
cDV_16;v.chave_acesso_dv;=;=
tpAmb_17;TO_CHAR(v.tipo_ambiente);=;=
tpCTE_18;v.tipo_cte_texto;=;=
chCTE_1414;-;CASE WHEN v.tipo_cte = 1 THEN v.chave_acesso_complemento END;-
procEmi_19;v.processo_emissao_cte;=;=
verProc_20;v.processo_emissao_cte_versao;=;=
RefCTE_21;-;-;v.chave_acesso_referenciado
cMunEnv_672;v.emitente_cidade_codigo_ibge;=;=
xMunEnv_673;v.emitente_cidade;=;=
UFEnv_674;v.emitente_uf;=;=
modal_25;v.modal;=;=
tpServ_26;TO_CHAR(v.tipo_servico);=;=
cMunIni_27;v.cidade_ini_cmun;=;=
xMunIni_28;v.cidade_ini_xmun;=;=
UFini_29;v.cidade_ini_uf;=;=
cMunFim_30;v.cidade_fim_cmun;=;=
xMunFim_31;v.cidade_fim_xmun;=;=
UFFim_32;v.cidade_fim_uf;=;=
retira_33;v.retira;=;=
indIEToma_1406;{IND_IE_TOMA};=;-
toma_36;CASE WHEN v.tomador_papel IN (0, 1, 2, 3) THEN TO_CHAR(v.tomador_papel) END;=;=
toma_38;CASE WHEN {TOMA4} THEN '4' END;=;=
cnpj_39;CASE WHEN {TOMA4} THEN v.tomador_cnpj END;=;=
cpf_40;CASE WHEN {TOMA4} THEN v.tomador_cpf END;=;=
IE_41;CASE WHEN {TOMA4} THEN v.tomador_inscricao_estadual END;=;=
xNome_42;CASE WHEN {TOMA4} THEN v.tomador_razao_social END;=;=
xFant_43;CASE WHEN {TOMA4} THEN v.tomador_nome_fantasia END;=;=
fone_44;CASE WHEN {TOMA4} THEN v.tomador_telefone END;=;=
xlgr_46;CASE WHEN {TOMA4} THEN v.tomador_logradouro END;=;=
nro_47;CASE WHEN {TOMA4} THEN v.tomador_numero END;=;=
xcpl_48;CASE WHEN {TOMA4} THEN v.tomador_complemento END;=;=
xBairro_49;CASE WHEN {TOMA4} THEN v.tomador_bairro END;=;=
cMun_50;CASE WHEN {TOMA4} THEN v.tomador_cidade_codigo_ibge END;=;=
xMun_51;CASE WHEN {TOMA4} THEN v.tomador_cidade END;=;=
cep_52;CASE WHEN {TOMA4} THEN v.tomador_cep END;=;=
uf_53;CASE WHEN {TOMA4} THEN v.tomador_uf END;=;=
cPais_54;CASE WHEN {TOMA4} THEN v.tomador_pais_codigo_ibge END;=;=
xPais_55;CASE WHEN {TOMA4} THEN v.tomador_pais END;=;=
Email_601;CASE WHEN {TOMA4} THEN v.tomador_email END;=;=
dhCont_602;v.contingencia_data;=;=
xJust_603;v.contingencia_justificativa;=;=
xObs_87;v.observacoes_gerais;=;=
cnpj_95;v.emitente_cnpj;=;=
ie_96;v.emitente_inscricao_estadual;=;=
xNome_97;CASE WHEN v.tipo_ambiente = 1 THEN v.emitente_razao_social ELSE v.remetente_razao_social END;CASE WHEN v.tipo_ambiente = 1 THEN v.emitente_razao_social ELSE {HOMOLOGACAO} END;=
xFant_98;v.emitente_nome_fantasia;=;=
xLgr_100;v.emitente_logradouro;=;=
nro_101;v.emitente_numero;=;=
xCpl_102;v.emitente_complemento;=;=
xBairro_103;v.emitente_bairro;=;=
cMun_104;v.emitente_cidade_codigo_ibge;=;=
xMun_105;v.emitente_cidade;=;=
cep_106;v.emitente_cep;=;=
uf_107;v.emitente_uf;=;=
fone_110;v.emitente_fone;=;=
CRT_1573;v.regime_tributario;-;-
cnpj_112;v.remetente_cnpj;=;=
cpf_113;v.remetente_cpf;=;=
ie_114;v.remetente_inscricao_estadual;=;=
xNome_115;v.remetente_razao_social;CASE WHEN v.tipo_ambiente = 1 THEN v.remetente_razao_social ELSE {HOMOLOGACAO} END;=
xFant_116;v.remetente_nome_fantasia;=;=
fone_117;v.remetente_fone;=;=
xLgr_119;v.remetente_logradouro;=;=
nro_120;v.remetente_numero;=;=
xCpl_121;v.remetente_complemento;=;=
xBairro_122;v.remetente_bairro;=;=
cMun_123;v.remetente_cidade_codigo_ibge;=;=
xMun_124;v.remetente_cidade;=;=
cep_125;v.remetente_cep;=;=
uf_126;v.remetente_uf;=;=
cPais_127;v.remetente_pais_codigo_ibge;=;=
xPais_128;v.remetente_pais;=;=
email_604;v.remetente_email;=;=
cnpj_165;v.expedidor_cnpj;=;=
cpf_166;v.expedidor_cpf;=;=
ie_167;v.expedidor_inscricao_estadual;=;=
xNome_168;CASE WHEN v.expedidor_cnpj IS NULL AND v.expedidor_cpf IS NULL THEN NULL WHEN v.tipo_ambiente = 1 THEN v.expedidor_razao_social ELSE v.remetente_razao_social END;CASE WHEN v.expedidor_cnpj IS NULL AND v.expedidor_cpf IS NULL THEN NULL WHEN v.tipo_ambiente = 1 THEN v.expedidor_razao_social ELSE {HOMOLOGACAO} END;=
fone_169;v.expedidor_fone;=;=
xLgr_171;v.expedidor_endereco;=;=
nro_172;v.expedidor_numero;=;=
xCpl_173;v.expedidor_complemento;=;=
xBairro_174;v.expedidor_bairro;=;=
cMun_175;v.expedidor_cidade_codigo_ibge;=;=
xMun_176;v.expedidor_cidade;=;=
CEP_177;v.expedidor_cep;=;=
UF_178;v.expedidor_uf;=;=
cpais_179;v.expedidor_pais_codigo_ibge;=;=
xPais_180;v.expedidor_pais;=;=
cnpj_182;v.recebedor_cnpj;=;=
cpf_183;v.recebedor_cpf;=;=
ie_184;v.recebedor_inscricao_estadual;=;=
xNome_185;CASE WHEN v.recebedor_cnpj IS NULL AND v.recebedor_cpf IS NULL THEN NULL WHEN v.tipo_ambiente = 1 THEN v.recebedor_razao_social ELSE v.remetente_razao_social END;CASE WHEN v.recebedor_cnpj IS NULL AND v.recebedor_cpf IS NULL THEN NULL WHEN v.tipo_ambiente = 1 THEN v.recebedor_razao_social ELSE {HOMOLOGACAO} END;=
fone_186;v.recebedor_fone;=;=
xLgr_188;v.recebedor_endereco;=;=
nro_189;v.recebedor_numero;=;=
xCpl_190;v.recebedor_complemento;=;=
xBairro_191;v.recebedor_bairro;=;=
cMun_192;v.recebedor_cidade_codigo_ibge;=;=
xMun_193;v.recebedor_cidade;=;=
CEP_194;v.recebedor_cep;=;=
UF_195;v.recebedor_uf;=;=
cpais_196;v.recebedor_pais_codigo_ibge;=;=
xPais_197;v.recebedor_pais;=;=
cnpj_199;v.destinatario_cnpj;=;=
cpf_200;v.destinatario_cpf;=;=
ie_201;v.destinatario_inscri_estadual;=;=
xNome_202;CASE WHEN v.tipo_ambiente = 1 THEN v.destinatario_razao_social ELSE v.remetente_razao_social END;CASE WHEN v.tipo_ambiente = 1 THEN v.destinatario_razao_social ELSE {HOMOLOGACAO} END;=
fone_203;v.destinatario_fone;=;=
isuf_204;v.destinatario_isuf;=;=
xLgr_206;v.destinatario_logradouro;=;=
nro_207;v.destinatario_numero;=;=
xCpl_208;v.destinatario_complemento;=;=
xBairro_209;v.destinatario_bairro;=;=
cMun_210;v.destinatario_cidade_cod_ibge;=;=
xMun_211;v.destinatario_cidade;=;=
cep_212;v.destinatario_cep;=;=
uf_213;v.destinatario_uf;=;=
cPais_214;v.destinatario_pais_codigo_ibge;=;=
xPais_215;v.destinatario_pais;=;=
email_608;v.destinatario_email;=;=
cnpj_217;-;-;CASE WHEN v.retirada_diferente = 1 THEN v.retirada_cnpj END
xNome_219;-;-;CASE WHEN v.retirada_diferente = 1 THEN v.retirada_razao_social END
xLgr_220;-;-;CASE WHEN v.retirada_diferente = 1 THEN v.retirada_endereco END
nro_221;-;-;CASE WHEN v.retirada_diferente = 1 THEN v.retirada_numero END
xBairro_223;-;-;CASE WHEN v.retirada_diferente = 1 THEN v.retirada_bairro END
cMun_224;-;-;CASE WHEN v.retirada_diferente = 1 THEN v.retirada_cidade_cod_ibge END
xMun_225;-;-;CASE WHEN v.retirada_diferente = 1 THEN v.retirada_cidade END
uf_226;-;-;CASE WHEN v.retirada_diferente = 1 THEN v.retirada_uf END
vTPrest_228;v.valor_prestacao_servico_total;=;=
vRec_229;v.valor_prestacao_serv_receber;=;=
cst_609;CASE WHEN {CST} = '00' THEN v.icms_cst END;=;=
vBC_610;CASE WHEN {CST} = '00' THEN v.icms_base_calculo END;=;=
pICMS_611;CASE WHEN {CST} = '00' THEN v.icms_aliquota END;=;=
vICMS_612;CASE WHEN {CST} = '00' THEN v.icms_valor END;=;=
cst_613;CASE WHEN {CST} = '20' THEN v.icms_cst END;=;=
pRedBC_614;CASE WHEN {CST} = '20' THEN v.icms_aliquota_reducao END;=;=
vBC_615;CASE WHEN {CST} = '20' THEN v.icms_base_calculo END;=;=
pICMS_616;CASE WHEN {CST} = '20' THEN v.icms_aliquota END;=;=
vICMS_617;CASE WHEN {CST} = '20' THEN v.icms_valor END;=;=
vICMSDeson_522;CASE WHEN {CST} = '20' THEN v.valor_desoneracao_icms END;=;-
cBenef_523;CASE WHEN {CST} = '20' THEN v.codigo_beneficio_icms END;=;-
cst_618;CASE WHEN {CST} IN ('40', '41', '51') THEN v.icms_cst END;=;=
vICMSDeson_524;CASE WHEN {CST} IN ('40', '41', '51', '45') THEN v.valor_desoneracao_icms END;=;-
cBenef_525;CASE WHEN {CST} IN ('40', '41', '51', '45') THEN v.codigo_beneficio_icms END;=;-
cst_619;CASE WHEN {CST} = '60' THEN v.icms_cst END;=;=
vBCSTRet_620;CASE WHEN {CST} = '60' THEN v.icms_base_calculo END;=;=
vICMSSTRet_621;CASE WHEN {CST} = '60' THEN v.icms_valor END;=;=
pICMSSTRet_622;CASE WHEN {CST} = '60' THEN v.icms_aliquota END;=;=
vICMSDeson_526;CASE WHEN {CST} = '60' THEN v.valor_desoneracao_icms END;=;-
cBenef_527;CASE WHEN {CST} = '60' THEN v.codigo_beneficio_icms END;=;-
cst_624;CASE WHEN {CST} = '90' AND {MESMA_UF} THEN v.icms_cst END;=;=
pRedBC_625;CASE WHEN {CST} = '90' AND {MESMA_UF} THEN v.icms_aliquota_reducao END;=;=
vBC_626;CASE WHEN {CST} = '90' AND {MESMA_UF} THEN v.icms_base_calculo END;=;=
pICMS_627;CASE WHEN {CST} = '90' AND {MESMA_UF} THEN v.icms_aliquota END;=;=
vICMS_628;CASE WHEN {CST} = '90' AND {MESMA_UF} THEN v.icms_valor END;=;=
vICMSDeson_528;CASE WHEN {CST} = '90' AND {MESMA_UF} THEN v.valor_desoneracao_icms END;=;-
cBenef_529;CASE WHEN {CST} = '90' AND {MESMA_UF} THEN v.codigo_beneficio_icms END;=;-
cst_630;CASE WHEN {CST} = '90' AND NOT {MESMA_UF} THEN v.icms_cst END;=;=
pRedBCOutraUF_631;CASE WHEN {CST} = '90' AND NOT {MESMA_UF} THEN v.icms_aliquota_reducao END;=;=
vBCOutraUF_632;CASE WHEN {CST} = '90' AND NOT {MESMA_UF} THEN v.icms_base_calculo END;=;=
pICMSOutraUF_633;CASE WHEN {CST} = '90' AND NOT {MESMA_UF} THEN v.icms_aliquota END;=;=
vICMSOutraUF_634;CASE WHEN {CST} = '90' AND NOT {MESMA_UF} THEN v.icms_valor END;=;=
vICMSDeson_530;CASE WHEN {CST} = '90' AND NOT {MESMA_UF} THEN v.valor_desoneracao_icms END;=;-
cBenef_531;CASE WHEN {CST} = '90' AND NOT {MESMA_UF} THEN v.codigo_beneficio_icms END;=;-
indSN_635;CASE WHEN v.icms_simples_nacional = 1 THEN '1' END;=;=
infAdFisco_267;v.observacoes_fisco;=;=
vCarga_671;CASE WHEN {NORMAL} THEN v.valor_total_carga END;=;=
proPred_271;CASE WHEN {NORMAL} THEN v.produto_predominante END;=;=
versaoModal_636;CASE WHEN {NORMAL} THEN v.versao_modal END;=;=
nfat_637;CASE WHEN {NORMAL} THEN v.numero_documento END;=;=
vOrig_638;CASE WHEN {NORMAL} THEN v.valor_prestacao_servico_total END;=;=
vDesc_639;-;-;-
vLiq_640;CASE WHEN {NORMAL} THEN v.valor_prestacao_servico_total END;=;=
chcte_452;CASE WHEN v.tipo_cte = 3 THEN v.ctesub_ch_acesso_cte_original END;=;=
indAlteraToma_1412;{ALTERA_TOMADOR};-;-
refNFe_454;-;CASE WHEN {SUB_ICMS} AND v.ctesub_chv_nfe_emitido_tomador = 1 THEN v.ctesub_ch_acesso_nfe END;=
refCTe_463;-;CASE WHEN {SUB_ICMS} AND v.ctesub_chv_cte_emitido_tomador = 1 THEN v.ctesub_ch_acesso_cte END;=
cnpj_456;-;CASE WHEN {SUB_DOC} THEN v.ctesub_cnpj END;=
mod_457;-;CASE WHEN {SUB_DOC} THEN v.ctesub_modelo_documento END;=
serie_458;-;CASE WHEN {SUB_DOC} THEN v.ctesub_serie END;=
nro_460;-;CASE WHEN {SUB_DOC} THEN v.ctesub_numero_documento END;=
valor_461;-;CASE WHEN {SUB_DOC} THEN v.ctesub_valor_documento END;=
dEmi_462;-;CASE WHEN {SUB_DOC} THEN TO_CHAR(v.ctesub_data_emissao, 'YYYY-MM-DD') END;=
refCTeAnu_465;-;-;CASE WHEN v.tipo_cte = 3 AND v.ctesub_tomador_icms = 0 THEN v.ctesub_ch_acesso_anulacao END
chCTe_509;-;CASE WHEN v.tipo_cte = 2 THEN v.cteanu_ch_acesso_anulada END;=
dEmi_510;-;CASE WHEN v.tipo_cte = 2 THEN v.cteanu_data_declara_nao_icms END;=
rntrc_305;CASE WHEN {NORMAL} THEN v.mrodo_rntrc END;=;=
dPrev_306;-;-;CASE WHEN {NORMAL} THEN v.mrodo_data_previsao_entrega END
lota_307;-;-;CASE WHEN {NORMAL} THEN v.mrodo_lotacao END
CIOT_1001;-;-;v.registro_ciot
xNome_354;-;v.mrodo_motorista_nome;=
cpf_355;-;v.mrodo_cpf;=
chave_467;-;-;v.chave_acesso_complemento
vBCUFFim_676;CASE WHEN {DIFAL} THEN v.difa_base_calc_uf_destino END;=;=
pICMSUFFim_677;CASE WHEN {DIFAL} THEN v.difa_aliquota_uf_destino END;=;=
pICMSInter_678;CASE WHEN {DIFAL} THEN v.difa_aliquota_interestadual END;=;=
pICMSInterPart_679;CASE WHEN {DIFAL} THEN v.difa_percentual_partilha END;=;=
vICMSUFFim_680;CASE WHEN {DIFAL} THEN v.difa_valor_icms_uf_destino END;=;=
vICMSUFIni_681;CASE WHEN {DIFAL} THEN v.difa_valor_icms_uf_inicio END;=;=
pFCPUFFim_682;CASE WHEN {DIFAL} THEN v.difa_percentual_combate_pobre END;=;=
vFCPUFFim_683;CASE WHEN {DIFAL} THEN v.difa_valor_combate_pobreza END;=;=
CNPJ_471;p.reponsavel_tecnico_cnpj;=;=
xContato_472;p.reponsavel_tecnico_contato;=;=
email_473;p.reponsavel_tecnico_email;=;=
fone_474;p.reponsavel_tecnico_fone;=;=
idCSRT_475;CASE WHEN {HASH} THEN LPAD(TO_CHAR(p.id_csrt_resp_tecnico), 3, '0') END;=;=
hashCSRT_476;CASE WHEN {HASH} THEN :hashCSRT END;=;=
)";

// The pieces the table names.
const std::map<std::string, std::string>& Pecas() {
  // CST is NULL when icms_simples_nacional is 1, so no comparison with it holds and the ICMS
  // groups stay NULL; only indSN_635 is filled. Code '90' is split by MESMA_UF: start and issuer
  // both in SP fill the group from cst_624, start in MG with issuer in SP the one from cst_630,
  // and two missing states count as equal. ALTERA_TOMADOR turns a missing role into -1 because 0
  // is a real role, the sender's, and the two must not compare as equal.
  static const std::map<std::string, std::string> p = {
      {"HOMOLOGACAO", "'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"},
      {"TOMA4", "v.tomador_papel = 4"},
      {"CST", "CASE WHEN NVL(v.icms_simples_nacional, 0) <> 1 THEN v.icms_cst END"},
      {"MESMA_UF", "NVL(v.cidade_ini_uf, ' ') = NVL(v.emitente_uf, ' ')"},
      {"NORMAL", "v.tipo_cte IN (0, 3)"},
      {"SUB_ICMS", "v.tipo_cte = 3 AND v.ctesub_tomador_icms = 1"},
      {"SUB_DOC", "v.tipo_cte = 3 AND v.ctesub_tomador_icms = 1 AND v.ctesub_inf_nfe_cte_tomador = 1"},
      {"DIFAL", "NVL(v.difa_aliquota_uf_destino_valor, 0) > 0"},
      {"HASH", "NVL(p.envia_hash_resp_tecnico, 0) = 1 AND :hashCSRT IS NOT NULL"},
      // The substituted CT-e had another taker (role or entity).
      {"ALTERA_TOMADOR",
       "CASE WHEN v.tipo_cte = 3 AND EXISTS (SELECT 1 FROM KORDA_FIS.CTE s WHERE s.id_cte = v.id_cte_substituido "
       "AND (NVL(s.tomador_papel, -1) <> NVL(v.tomador_papel, -1) OR NVL(s.tomador_id_entidade, 0) <> "
       "NVL(v.tomador_id_entidade, 0))) THEN '1' END"},
      // The taker's ICMS indicator: 9 not a contributor, 2 exempt, 1 a contributor with registration.
      {"IND_IE_TOMA",
       "CASE WHEN {NAO_CONTRIBUINTE} = 1 THEN '9' WHEN {NAO_CONTRIBUINTE} = 0 AND TRIM({IE_TOMADOR}) = 'ISENTO' THEN '2' "
       "WHEN {NAO_CONTRIBUINTE} = 0 AND {IE_TOMADOR} IS NOT NULL THEN '1' END"},
      {"NAO_CONTRIBUINTE",
       "DECODE(v.tomador_papel, 0, v.rem_naocontribuinte_icms, 1, v.exp_naocontribuinte_icms, 2, "
       "v.rec_naocontribuinte_icms, 3, v.dest_naocontribuinte_icms, 4, v.tom_naocontribuinte_icms)"},
      {"IE_TOMADOR",
       "DECODE(v.tomador_papel, 0, v.remetente_inscricao_estadual, 1, v.expedidor_inscricao_estadual, 2, "
       "v.recebedor_inscricao_estadual, 3, v.destinatario_inscri_estadual, 4, v.tomador_inscricao_estadual)"},
  };
  // The texts go out with inner names unresolved: IND_IE_TOMA still holds {NAO_CONTRIBUINTE} and
  // {IE_TOMADOR}. Both choose the column of the party in the taker's role, so role 3 with flag 0
  // and registration 'ISENTO' reads the recipient's columns and gives '2'. The 'ISENTO' test must
  // precede the not-null test, which would give '1'. An empty flag matches no branch and leaves
  // NULL.
  return p;
}

// Replaces each {NAME} by its text, so "CASE WHEN {TOMA4} THEN '4' END" becomes "CASE WHEN
// v.tomador_papel = 4 THEN '4' END". No parentheses are added: a piece must keep its meaning next
// to AND and NOT. A piece with a bare OR would change the cells that add a further AND, while
// MESMA_UF works after NOT because SQL evaluates the comparison first.
std::string Expandir(std::string s) {
  // Each pass searches from the start of the text, so names brought in by a piece are resolved as
  // well. A piece leading back to its own name would loop forever; none does.
  for (std::size_t a; (a = s.find('{')) != std::string::npos;) {
    const std::size_t b = s.find('}', a);
    // Without a closing brace b is npos and the name runs to the end of the text; the test below
    // raises before b reaches the replacement.
    const auto it = Pecas().find(s.substr(a + 1, b - a - 1));
    if (b == std::string::npos || it == Pecas().end())
      throw rtl::Exception("Consulta do CT-e: peça desconhecida em \"" + s + "\".");
    s.replace(a, b - a + 1, it->second);
  }
  return s;
}

// Builds the main SELECT for one layout. coluna is the cell to read in each table line: 1 for
// 4.00, 2 for 3.00, 3 for older layouts; cell 0 is the key and becomes the column name. The line
// versao_2 gives "'2.00' versao_2" for coluna 3 and "v.versao_modal versao_2" for 1 and 2. Moving
// a line in the table moves its column in all three statements.
std::string Bloco(int coluna) {
  // Same order as cells 1 to 3 of the table. The conditions exclude one another, so at most one
  // block returns a given CT-e. NVL sends a CT-e without layout version to the older group; with a
  // plain NOT IN, NULL would match no block at all.
  static const char* const kVersoes[] = {"v.versao_modal = '4.00'", "v.versao_modal = '3.00'",
                                         "NVL(v.versao_modal, ' ') NOT IN ('3.00', '4.00')"};
  std::ostringstream sql;
  sql << "SELECT ";
  std::istringstream tabela(kChavesPrincipais);
  bool primeira = true;
  for (std::string linha; std::getline(tabela, linha);) {
    // The raw string begins with a line break, so the first line read is empty and must not count
    // as malformed.
    if (rtl::Trim(linha).empty()) continue;
    std::vector<std::string> c;
    // Cuts the line at each semicolon; the part behind the last one ends the loop.
    // "serie_11;v.serie;=;=" gives four cells. There is no quoting, so an expression in the table
    // cannot contain a semicolon, not even inside an SQL text literal.
    for (std::size_t a = 0;;) {
      const std::size_t b = linha.find(';', a);
      c.push_back(linha.substr(a, b == std::string::npos ? std::string::npos : b - a));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    // The steps below index up to cell 3. A forgotten cell raises here instead of shifting an
    // expression to another layout.
    if (c.size() != 4) throw rtl::Exception("Consulta do CT-e: linha mal formada \"" + linha + "\".");
    // Walks left over "=" to the cell with the content. For coluna 3,
    // "ie_96;v.emitente_inscricao_estadual;=;=" goes 3, 2, 1 and takes cell 1, while refNFe_454
    // stops at its expression in cell 2. An "=" repeats a "-" too. Cell 1 must never be "=",
    // because the walk would then end on the key itself.
    int k = coluna;
    while (c[k] == "=") --k;
    // A key the layout lacks is still selected, as NULL, so the three statements return the same
    // columns in the same order and a reader can ask for a key whatever the layout.
    const std::string expr = c[k] == "-" ? "NULL" : Expandir(c[k]);
    sql << (primeira ? "" : ",\n       ") << expr << " " << c[0];
    primeira = false;
  }
  // The inner join to PARAMETROS supplies keys 471 to 475 and the flag for the hash; a company
  // without a row there gives an empty result even when the CT-e exists. Both idCSRT_475 and
  // hashCSRT_476 need that flag at 1 and a non-null :hashCSRT, so binding NULL leaves the pair
  // out. An id of 7 is written as '007'.
  sql << ",\n       v.id_cte\n"
         "  FROM KORDA_FIS.V_CTE v\n"
         "  JOIN KORDA_NFE.PARAMETROS p ON p.codigo_empresa = v.codigo_empresa\n"
         " WHERE v.id_cte = :id_cte AND "
      << kVersoes[coluna - 1];
  return "/*PRG #4714*/\n" + sql.str();
}

}  // namespace

// The enum's numeric value is the index, so its values must follow the table: 0 for 4.00, 1 for
// 3.00, 2 for older layouts, one less than Bloco's coluna. The reference points into a static
// array and stays valid until static objects are destroyed at program end. One text serves every
// CT-e, since only the parameters change.
const std::string& CabecalhoCTe(TBlocoCTe bloco) {
  // All three texts are built on the first call, so a malformed line or unknown piece anywhere in
  // the table raises then, whichever layout was asked for. After such an exception the array
  // remains uninitialised and the next call tries again.
  static const std::array<std::string, 3> blocos = {Bloco(1), Bloco(2), Bloco(3)};
  return blocos[static_cast<int>(bloco)];
}

// The conditions of the layouts that carry the vehicles, drivers, tolls and insurance as groups.
#define KORDA_CTE_ANTERIOR "NVL(c.versao_modal, ' ') NOT IN ('3.00', '4.00')"

// Each row fills one of two sets of columns: model 55 gives its access key and PIN, models 1 and 4
// give number, date and amounts, so model 1 has mod_605 '01' and a NULL chave_156. The amount
// format keeps two decimals: 0.5 becomes '0.50'. Pickup keys 145 to 154 also need an older layout.
// The macro stands between raw strings because inside one its name would remain plain text. NVL
// keeps the documents of a CT-e with empty type or service, which NULL in NOT IN would drop.
const char* const kCTeInfNFe = R"SQL(/*PRG #4714*/
SELECT CASE WHEN d.modelo_documento <> 55 THEN LPAD(TO_CHAR(d.modelo_documento), 2, '0') END mod_605,
       CASE WHEN d.modelo_documento <> 55 THEN d.serie END serie_132,
       CASE WHEN d.modelo_documento <> 55 THEN d.numero END nDoc_133,
       CASE WHEN d.modelo_documento <> 55 THEN TO_CHAR(d.data_emissao, 'YYYY-MM-DD') END dEmi_134,
       CASE WHEN d.modelo_documento <> 55 THEN TO_CHAR(d.base_calculo_icms, 'FM9999999999990.00') END vBC_135,
       CASE WHEN d.modelo_documento <> 55 THEN TO_CHAR(d.valor_icms, 'FM9999999999990.00') END vICMS_136,
       CASE WHEN d.modelo_documento <> 55 THEN TO_CHAR(d.base_calculo_icms_st, 'FM9999999999990.00') END vBCST_137,
       CASE WHEN d.modelo_documento <> 55 THEN TO_CHAR(d.valor_icms_st, 'FM9999999999990.00') END vST_138,
       CASE WHEN d.modelo_documento <> 55 THEN TO_CHAR(d.valor_total_produtos, 'FM9999999999990.00') END vProd_139,
       CASE WHEN d.modelo_documento <> 55 THEN TO_CHAR(d.valor_total, 'FM9999999999990.00') END vNF_140,
       CASE WHEN d.modelo_documento <> 55 THEN TO_CHAR(d.codigo_natureza_operacao) END nCFOP_141,
       CASE WHEN d.modelo_documento <> 55 AND d.retirada_diferente = 1 AND )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN d.retirada_cnpj END cnpj_145,
       CASE WHEN d.modelo_documento <> 55 AND d.retirada_diferente = 1 AND )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN d.retirada_razao_social END xNome_147,
       CASE WHEN d.modelo_documento <> 55 AND d.retirada_diferente = 1 AND )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN d.retirada_endereco END xLgr_148,
       CASE WHEN d.modelo_documento <> 55 AND d.retirada_diferente = 1 AND )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN d.retirada_numero END nro_149,
       CASE WHEN d.modelo_documento <> 55 AND d.retirada_diferente = 1 AND )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN d.retirada_bairro END xBairro_151,
       CASE WHEN d.modelo_documento <> 55 AND d.retirada_diferente = 1 AND )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN TO_CHAR(d.retirada_cidade_cod_ibge) END cMun_152,
       CASE WHEN d.modelo_documento <> 55 AND d.retirada_diferente = 1 AND )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN d.retirada_cidade END xMun_153,
       CASE WHEN d.modelo_documento <> 55 AND d.retirada_diferente = 1 AND )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN d.retirada_uf END uf_154,
       CASE WHEN d.modelo_documento = 55 THEN d.nfe_chave_acesso END chave_156,
       CASE WHEN d.modelo_documento = 55 THEN d.nfe_pin END pin_157,
       d.id_cte_documento
  FROM KORDA_FIS.CTE_DOCUMENTO d
  JOIN KORDA_FIS.CTE c ON c.id_cte = d.id_cte
 WHERE d.id_cte = :id_cte
   AND d.modelo_documento IN (1, 4, 55)
   AND NVL(c.tipo_cte, 0) NOT IN (1, 2)
   AND NVL(c.tipo_servico, 0) NOT IN (3, 4)
 ORDER BY d.id_cte_documento)SQL";

// Its models 0, 10 and 99 do not overlap with those of kCTeInfNFe, so a document appears in at
// most one of the two lists. LPAD gives two characters, 0 becoming '00'. A CT-e of type 2 keeps
// these rows, whereas kCTeInfNFe excludes types 1 and 2; services 3 and 4 give none in either.
const char* const kCTeInfOutros = R"SQL(/*PRG #4714*/
SELECT LPAD(TO_CHAR(d.modelo_documento), 2, '0') tpDoc_159,
       CASE WHEN d.modelo_documento = 99 THEN 'Outros' END descOutros_160,
       d.numero nDoc_161,
       TO_CHAR(d.data_emissao, 'YYYY-MM-DD') dEmi_162,
       TO_CHAR(d.valor_total, 'FM9999999999990.00') vDocFisc_163,
       TO_CHAR(d.data_previsao_entrega, 'YYYY-MM-DD') dPrev_801,
       d.id_cte_documento
  FROM KORDA_FIS.CTE_DOCUMENTO d
  JOIN KORDA_FIS.CTE c ON c.id_cte = d.id_cte
 WHERE d.id_cte = :id_cte
   AND d.modelo_documento IN (0, 10, 99)
   AND NVL(c.tipo_cte, 0) <> 1
   AND NVL(c.tipo_servico, 0) NOT IN (3, 4)
 ORDER BY d.id_cte_documento)SQL";

// The subquery reduces MATERIAL to one name per code; joined directly, a material with three rows
// would list its component three times. MAX merely picks one name in a repeatable way. A component
// whose code has no material is dropped by the inner join. Type 1 gives no rows here: its amounts
// come from kCTeComplementoCompPrest.
const char* const kCTeCompPrest = R"SQL(/*PRG #4714*/
SELECT SUBSTR(m.nome, 1, 15) xNome_231,
       TO_CHAR(s.valor, 'FM99999999999990.00') vComp_232,
       s.id_cte_servico_componente
  FROM KORDA_FIS.CTE_SERVICO_COMPONENTE s
  JOIN KORDA_FIS.CTE c ON c.id_cte = s.id_cte
  JOIN KORDA_FIS.CTE_COMPONENTE_TRANSPORTE t ON t.id_cte_componente_transporte = s.id_cte_componente_transporte
  JOIN (SELECT codigo_material, MAX(nome) nome FROM KORDA_MAT.MATERIAL GROUP BY codigo_material) m
    ON m.codigo_material = t.codigo_material
 WHERE s.id_cte = :id_cte
   AND NVL(c.tipo_cte, 0) <> 1
 ORDER BY s.id_cte_servico_componente)SQL";

// Types 0 and 3 only, an empty type counting as 0. The measure type found for the unit in
// V_CTE_TIPO_MEDIDA wins; the left join and NVL fall back on the type stored with the cargo. Four
// decimals are written, so 12.5 becomes '12.5000'.
const char* const kCTeCarga = R"SQL(/*PRG #4714*/
SELECT g.codigo_unidade_medida cUnid_274,
       NVL(tm.tipo_medida, g.tipo_medida) tpMed_275,
       TO_CHAR(g.quantidade, 'FM999999999990.0000') qCarga_276,
       g.id_cte_carga
  FROM KORDA_FIS.CTE_CARGA g
  JOIN KORDA_FIS.CTE c ON c.id_cte = g.id_cte
  LEFT JOIN KORDA_FIS.V_CTE_TIPO_MEDIDA tm ON tm.codigo_unidade_medida = g.codigo_unidade_medida
 WHERE g.id_cte = :id_cte
   AND NVL(c.tipo_cte, 0) IN (0, 3)
 ORDER BY g.id_cte_carga)SQL";

// The macro condition removes every row for layouts 3.00 and 4.00. vCarga_675 is NULL for a zero
// value and for a missing one, as NULL <> 0 is not true. Types 0 and 3 both list their insurance,
// but only type 0 gives numero_averbacao. The left join keeps a policy without a matching insurer,
// with an empty name.
const char* const kCTeSeguro = R"SQL(/*PRG #4714*/
SELECT TO_CHAR(s.responsavel_seguro) respSeg_299,
       g.nome xSeg_300,
       s.numero_apolice nApol_301,
       CASE WHEN NVL(c.tipo_cte, 0) = 0 THEN s.numero_averbacao END nAver_302,
       CASE WHEN s.valor_carga <> 0 THEN TO_CHAR(s.valor_carga, 'FM99999999999990.00') END vCarga_675,
       s.id_cte_seguro
  FROM KORDA_FIS.CTE_SEGURO s
  JOIN KORDA_FIS.CTE c ON c.id_cte = s.id_cte
  LEFT JOIN KORDA_FIS.SEGURADORA g ON g.id_seguradora = s.id_seguradora
 WHERE s.id_cte = :id_cte
   AND NVL(c.tipo_cte, 0) IN (0, 3)
   AND )SQL" KORDA_CTE_ANTERIOR R"SQL(
 ORDER BY s.id_cte_seguro)SQL";

// The previous documents with a key: those of the CT-e's trip orders (each link naming its
// issuer's role) or, for a CT-e without trip order, those typed on it.
#define KORDA_CTE_DOCANTERIORES \
  "SELECT 1 origem, vp.emissor_doc_anterior_papel papel, da.chave_acesso, da.id_viagem_pedido_docanterior id\n" \
  "  FROM KORDA_FIS.CTE_VIAGEM cv\n" \
  "  JOIN KORDA_FIS.CTE_VIAGEM_PEDIDO vp ON vp.id_cte_viagem = cv.id_cte_viagem\n" \
  "  JOIN KORDA_FIS.VIAGEM_PEDIDO_DOCANTERIOR da ON da.id_cte_viagem = vp.id_cte_viagem\n" \
  "   AND da.sequencial_nota_saida = vp.sequencial_nota_saida\n" \
  " WHERE cv.id_cte = :id_cte AND da.chave_acesso IS NOT NULL\n" \
  "UNION ALL\n" \
  "SELECT 2, c.emissor_doc_anterior_papel, da.chave_acesso, da.id_cte_docanterior\n" \
  "  FROM KORDA_FIS.CTE c\n" \
  "  JOIN KORDA_FIS.CTE_DOCANTERIOR da ON da.id_cte = c.id_cte\n" \
  " WHERE c.id_cte = :id_cte AND da.chave_acesso IS NOT NULL\n" \
  "   AND NOT EXISTS (SELECT 1 FROM KORDA_FIS.CTE_VIAGEM cv JOIN KORDA_FIS.CTE_VIAGEM_PEDIDO vp\n" \
  "                     ON vp.id_cte_viagem = cv.id_cte_viagem WHERE cv.id_cte = c.id_cte)\n"

// When a link has a role, DECODE takes that party's data from the view; a role outside 0 to 4
// leaves only the CNPJ, characters 7 to 20 of the access key. When the CT-e itself has no role,
// the second branch looks that CNPJ up in ENTIDADE. Both can yield the same issuer, as when a trip
// link has a role and the CT-e none: GROUP BY merges rows equal in all four columns, and
// MIN(ordem) keeps the earliest place. The final 0 stands where other lists return a row id.
const char* const kCTeDocAnteriorEmissor = R"SQL(/*PRG #4714*/
SELECT CNPJ_284, IE_286, UF_287, xNome_288, 0 chave
  FROM (SELECT DECODE(a.papel, 0, v.remetente_cnpj, 1, v.expedidor_cnpj, 2, v.recebedor_cnpj, 3, v.destinatario_cnpj,
                      4, v.tomador_cnpj, SUBSTR(a.chave_acesso, 7, 14)) CNPJ_284,
               DECODE(a.papel, 0, v.remetente_inscricao_estadual, 1, v.expedidor_inscricao_estadual, 2,
                      v.recebedor_inscricao_estadual, 3, v.destinatario_inscri_estadual, 4,
                      v.tomador_inscricao_estadual) IE_286,
               DECODE(a.papel, 0, v.remetente_uf, 1, v.expedidor_uf, 2, v.recebedor_uf, 3, v.destinatario_uf, 4,
                      v.tomador_uf) UF_287,
               DECODE(a.papel, 0, v.remetente_razao_social, 1, v.expedidor_razao_social, 2, v.recebedor_razao_social,
                      3, v.destinatario_razao_social, 4, v.tomador_razao_social) xNome_288,
               a.origem ordem
          FROM ()SQL" KORDA_CTE_DOCANTERIORES R"SQL() a
          JOIN KORDA_FIS.V_CTE v ON v.id_cte = :id_cte
         WHERE a.papel IS NOT NULL
        UNION ALL
        SELECT SUBSTR(a.chave_acesso, 7, 14), e.rg_inscricao, e.uf, e.nome, 3
          FROM ()SQL" KORDA_CTE_DOCANTERIORES R"SQL() a
          JOIN KORDA_FIS.CTE c ON c.id_cte = :id_cte
          JOIN KORDA_VEN.ENTIDADE e ON e.cpf_cnpj = SUBSTR(a.chave_acesso, 7, 14)
         WHERE c.emissor_doc_anterior_papel IS NULL) x
 WHERE EXISTS (SELECT 1 FROM KORDA_FIS.CTE c WHERE c.id_cte = :id_cte AND NVL(c.tipo_servico, 0) NOT IN (3, 4))
 GROUP BY CNPJ_284, IE_286, UF_287, xNome_288
 ORDER BY MIN(ordem), CNPJ_284)SQL";

// Shares its source query and service condition with kCTeDocAnteriorEmissor, so keys and issuers
// stay in step only if both change together. The source uses typed documents only when there is no
// trip order, so all rows of one CT-e have the same origem and the id decides their order.
const char* const kCTeDocAnterior = R"SQL(/*PRG #4714*/
SELECT a.chave_acesso chCTe_1410, a.id
  FROM ()SQL" KORDA_CTE_DOCANTERIORES R"SQL() a
  JOIN KORDA_FIS.CTE c ON c.id_cte = :id_cte
 WHERE NVL(c.tipo_servico, 0) NOT IN (3, 4)
 ORDER BY a.origem, a.id)SQL";

// Complements kCTeDocAnterior: the keys of service 4 go out under their own name here and are
// excluded there, and service 3 is in neither. An empty service fails the equality, so no NVL is
// needed.
const char* const kCTeDocMultimodal = R"SQL(/*PRG #4714*/
SELECT a.chave_acesso ChCTeMultimodal_1415, a.id
  FROM ()SQL" KORDA_CTE_DOCANTERIORES R"SQL() a
  JOIN KORDA_FIS.CTE c ON c.id_cte = :id_cte
 WHERE c.tipo_servico = 4
 ORDER BY a.origem, a.id)SQL";

// One row per complemented CT-e, and from layout 4.00 on one more with the view's key alone.
const char* const kCTeComplemento = R"SQL(/*PRG #4714*/
SELECT chave_467, chCTE_1414, id_cte_complemento
  FROM (SELECT DISTINCT chave_467, chCTE_1414, id_cte_complemento
  FROM (SELECT k.chave_acesso_complemento chave_467, NULL chCTE_1414, k.id_cte_complemento
          FROM KORDA_FIS.CTE_COMPLEMENTO k
          JOIN KORDA_FIS.CTE c ON c.id_cte = k.id_cte
         WHERE k.id_cte = :id_cte AND c.tipo_cte = 1
        UNION ALL
        SELECT NULL, v.chave_acesso_complemento, 0
          FROM KORDA_FIS.V_CTE v
         WHERE v.id_cte = :id_cte AND v.tipo_cte = 1
           AND NVL(TO_NUMBER(SUBSTR(v.versao_modal, 1, 1)), 0) >= 4))
 ORDER BY CASE WHEN id_cte_complemento = 0 THEN 1 ELSE 0 END, id_cte_complemento)SQL";

// Works on one complement at a time: the parameter is the id_cte_complemento that kCTeComplemento
// returns in its last column, where 0 marks the extra row holding the view's key. Names are given
// whole, unlike the 15 characters of kCTeCompPrest, and MATERIAL is again reduced to one row per
// code.
const char* const kCTeComplementoCompPrest = R"SQL(/*PRG #4714*/
SELECT m.nome xNome_471,
       TO_CHAR(k.valor, 'FM99999999999990.00') vComp_472,
       k.id_cte_complemento_componente
  FROM KORDA_FIS.CTE_COMPLEMENTO_COMPONENTE k
  JOIN KORDA_FIS.CTE_COMPONENTE_TRANSPORTE t ON t.id_cte_componente_transporte = k.id_cte_componente_transporte
  JOIN (SELECT codigo_material, MAX(nome) nome FROM KORDA_MAT.MATERIAL GROUP BY codigo_material) m
    ON m.codigo_material = t.codigo_material
 WHERE k.id_cte_complemento = :id_cte_complemento
 ORDER BY k.id_cte_complemento_componente)SQL";

// For layouts 3.00 and 4.00 there are no rows at all, whereas kCTeVeiculos and kCTeMotoristas
// still return theirs with other columns filled. An empty layout version counts as older through
// the macro's NVL. SUBSTR limits each CNPJ to 14 characters.
const char* const kCTeValePedagio = R"SQL(/*PRG #4714*/
SELECT SUBSTR(KORDA.so_numero(p.cnpj_fornecedor), 1, 14) CNPJForn_1002,
       p.numero_comprovante nCompra_1003,
       SUBSTR(KORDA.so_numero(p.cnpj_pagamento), 1, 14) CNPJPg_1004,
       p.id_cte_vale_pedagio
  FROM KORDA_FIS.CTE_VALE_PEDAGIO p
  JOIN KORDA_FIS.CTE c ON c.id_cte = p.id_cte
 WHERE p.id_cte = :id_cte
   AND NVL(c.tipo_cte, 0) IN (0, 3)
   AND )SQL" KORDA_CTE_ANTERIOR R"SQL(
 ORDER BY p.id_cte_vale_pedagio)SQL";

// The first four vehicles in the order they were typed, the trailers (tpVeic 1) first.
const char* const kCTeVeiculos = R"SQL(/*PRG #4714*/
SELECT CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN TO_CHAR(w.codigo_equipamento) END cInt_332,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN LPAD(w.renavam, 9, '0') END renavam_333,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN w.placa_veiculo END placa_334,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN TO_CHAR(NVL(w.tara_kg, 0)) END tara_335,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN TO_CHAR(NVL(w.capacidade_kg, 0)) END capKG_336,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN TO_CHAR(NVL(w.capacidade_m3, 0)) END capM3_337,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN w.tipo_propriedade_veiculo END tpProp_338,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN CASE WHEN NVL(w.tipo_rodado, '00') = '00' THEN '1' ELSE '0' END END tpVeic_339,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN NVL(w.tipo_rodado, '00') END tpRod_340,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN NVL(w.tipo_carroceria, '00') END tpCar_341,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN w.uf END uf_342,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( AND w.tipo_propriedade_veiculo = 'T' AND w.tipo_proprietario = 'F'
            THEN LPAD(KORDA.so_numero(w.cnpj_cpf_proprietario), 11, '0') END CPF_344,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( AND w.tipo_propriedade_veiculo = 'T' AND w.tipo_proprietario = 'J'
            THEN LPAD(KORDA.so_numero(w.cnpj_cpf_proprietario), 14, '0') END CNPJ_345,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( AND w.tipo_propriedade_veiculo = 'T' THEN LPAD(w.rntrc_proprietario, 8, '0') END RNTRC_346,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( AND w.tipo_propriedade_veiculo = 'T' THEN w.razao_social_proprietario END xNome_347,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( AND w.tipo_propriedade_veiculo = 'T'
            THEN CASE WHEN UPPER(w.inscricao_proprietario) = 'ISENTO' THEN 'ISENTO' ELSE KORDA.so_numero(w.inscricao_proprietario) END END IE_348,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( AND w.tipo_propriedade_veiculo = 'T' THEN w.uf_proprietario END UF_349,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( AND w.tipo_propriedade_veiculo = 'T' THEN '2' END tpProp_350,
       CASE WHEN c.versao_modal IN ('3.00', '4.00') THEN 'PLACA' END xCampo_89,
       CASE WHEN c.versao_modal IN ('3.00', '4.00') THEN w.placa_veiculo END xTexto_90,
       w.id_cte_veiculo
  FROM KORDA_FIS.CTE_VEICULO w
  JOIN KORDA_FIS.CTE c ON c.id_cte = w.id_cte
 WHERE w.id_cte = :id_cte
   AND NVL(c.tipo_cte, 0) IN (0, 3)
   AND (SELECT COUNT(*) FROM KORDA_FIS.CTE_VEICULO o
         WHERE o.id_cte = w.id_cte AND o.id_cte_veiculo < w.id_cte_veiculo) < 4
 ORDER BY tpVeic_339 DESC, w.id_cte_veiculo)SQL";

// Each driver gives a row in every layout, but in different columns. Older layouts fill keys 354
// and 355; 3.00 and 4.00 leave those NULL and send 'MOTORISTA' with the name as an observation, as
// kCTeVeiculos does with 'PLACA'. LPAD restores a lost leading zero: 1234567890 becomes
// '01234567890'. There is no limit like the four vehicles. A further layout version would count as
// older until it is added to the macro and to these IN lists.
const char* const kCTeMotoristas = R"SQL(/*PRG #4714*/
SELECT CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN m.nome END xNome_354,
       CASE WHEN )SQL" KORDA_CTE_ANTERIOR R"SQL( THEN LPAD(KORDA.so_numero(m.cpf), 11, '0') END CPF_355,
       CASE WHEN c.versao_modal IN ('3.00', '4.00') THEN 'MOTORISTA' END xCampo_89,
       CASE WHEN c.versao_modal IN ('3.00', '4.00') THEN m.nome END xTexto_90,
       m.id_cte_motorista
  FROM KORDA_FIS.CTE_MOTORISTA m
  JOIN KORDA_FIS.CTE c ON c.id_cte = m.id_cte
 WHERE m.id_cte = :id_cte
   AND NVL(c.tipo_cte, 0) IN (0, 3)
 ORDER BY m.id_cte_motorista)SQL";

#undef KORDA_CTE_ANTERIOR
#undef KORDA_CTE_DOCANTERIORES

}  // namespace Edoc::sql
