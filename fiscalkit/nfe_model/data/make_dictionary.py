#!/usr/bin/env python3
"""Writes NFeDataSets.xml, the converter dictionary of the NF-e model, from the compact tables
below: the groups, their fields (name = tag + "_" + layout id), the master links of the repeated
and item groups, and the pipe records ("REC|value|value|") that fill each field by position.

Run it after changing a table: python3 make_dictionary.py > NFeDataSets.xml
Every field escapes XML on assignment. Sizes are the official schema's limits (the longest value
any declaration of the tag accepts in leiauteNFe_v4.00.xsd and its basic types); tags that layout
4.00 no longer has keep the sizes of the older layouts given below.
"""
import os
from xml.sax.saxutils import quoteattr

SCHEMA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "schemas", "nfe", "PL_009_V4")

TEXT = {"xNome", "xFant", "xLgr", "xCpl", "xBairro", "xMun", "xPais", "natOp", "xProd", "infCpl", "infAdFisco",
        "infAdProd", "xTexto", "xEnder", "xContato", "xJust", "esp", "marca", "xPag", "descANP",
        "xLocDesemb", "xLocExporta", "xLocDespacho", "xLocEmbarq", "xNEmp", "xPed", "xCont", "xMotivoIsencao", "descr",
        "xCampo"}
SIZES = {"infCpl": 5000, "infAdFisco": 2000, "infAdProd": 500, "xProd": 120, "natOp": 60, "xJust": 256,
         "refNFe": 44, "refNFeSig": 44, "refCTe": 44, "chNFe": 44, "Id": 47, "hashCSRT": 28, "xTexto": 60,
         "XTexto": 60, "email": 60, "xContato": 60, "dhEmi": 25, "dhSaiEnt": 25, "dhCont": 25}
# Older layouts that allow more than layout 4.00 for a tag still in it (1.10: a 9-digit cNF).
OLDER_LAYOUTS = {"cNF": 9}
ENUMS = {"tpAmb_B24": "1,2", "tpNF_B11": "0,1", "modFrete_X02": "0,1,2,3,4,9", "indTot_I17b": "0,1"}
REQUIRED = {"cUF_B02", "natOp_B04", "mod_B06", "serie_B07", "nNF_B08", "xNome_C03"}
# Elements the schema requires even when empty (cEAN and cEANTrib of a product without a GTIN).
EMPTY_TAG = {"cEAN_I03", "cEANTrib_I12"}
ATTRS = {"versao_A02", "Id_A03", "nItem_H02", "xCampo_Z05", "xCampo_Z08", "xCampo_VA03", "xCampo_VA06", "dia_ZC05"}

ST = "modBCST_N18 pMVAST_N19 pRedBCST_N20 vBCST_N21 pICMSST_N22 vICMSST_N23"

# group: (master, key field, fields)
GROUPS = [
    ("A", None, "versao_A02 Id_A03"),
    ("B", None, "cUF_B02 cNF_B03 natOp_B04 indPag_B05 mod_B06 serie_B07 nNF_B08 dEmi_B09 dhEmi_B09 dSaiEnt_B10 "
                "dhSaiEnt_B10 hSaiEnt_B10a tpNF_B11 idDest_B11a cMunFG_B12 tpImp_B21 tpEmis_B22 cDV_B23 tpAmb_B24 "
                "finNFe_B25 indFinal_B25a indPres_B25b indIntermed_B25c procEmi_B26 verProc_B27 dhCont_B28 "
                "xJust_B29"),
    ("NREF", None, "refNFe_B13 cUF_B15 AAMM_B16 CNPJ_B17 mod_B18 serie_B19 nNF_B20 cUF_B20b AAMM_B20c CNPJ_B20d "
                   "CPF_B20e IE_B20f mod_B20g serie_B20h nNF_B20ha refCTe_B20i mod_B20k nECF_B20l nCOO_B20m "
                   "refNFe_BA02 refNFeSig_BA02a cUF_BA04 AAMM_BA05 CNPJ_BA06 mod_BA07 serie_BA08 nNF_BA09 cUF_BA11 "
                   "AAMM_BA12 CNPJ_BA13 CPF_BA14 IE_BA15 mod_BA16 serie_BA17 nNF_BA18 refCTe_BA19 mod_BA21 "
                   "nECF_BA22 nCOO_BA23"),
    ("C", None, "CNPJ_C02 CPF_C02a xNome_C03 xFant_C04 xLgr_C06 nro_C07 xCpl_C08 xBairro_C09 cMun_C10 xMun_C11 "
                "UF_C12 CEP_C13 cPais_C14 xPais_C15 fone_C16 IE_C17 IEST_C18 IM_C19 CNAE_C20 CRT_C21"),
    ("D", None, "CNPJ_D02 xOrgao_D03 matr_D04 xAgente_D05 fone_D06 UF_D07 nDAR_D08 dEmi_D09 vDAR_D10 repEmi_D11 "
                "dPag_D12"),
    ("E", None, "CNPJ_E02 CPF_E03 idEstrangeiro_E03a xNome_E04 xLgr_E06 nro_E07 xCpl_E08 xBairro_E09 cMun_E10 "
                "xMun_E11 UF_E12 CEP_E13 cPais_E14 xPais_E15 fone_E16 indIEDest_E16a IE_E17 ISUF_E18 IM_E18a "
                "email_E19"),
    ("F", None, "CNPJ_F02 CPF_F02a xNome_F02b xLgr_F03 nro_F04 xCpl_F05 xBairro_F06 cMun_F07 xMun_F08 UF_F09 CEP_F10 "
                "cPais_F11 xPais_F12 fone_F13 email_F14 IE_F15"),
    ("G", None, "CNPJ_G02 CPF_G02a xNome_G02b xLgr_G03 nro_G04 xCpl_G05 xBairro_G06 cMun_G07 xMun_G08 UF_G09 CEP_G10 "
                "cPais_G11 xPais_G12 fone_G13 email_G14 IE_G15"),
    ("AUTXML", None, "CNPJ_GA02 CPF_GA03"),
    ("H", None, "nItem_H02"),
    ("I", "H", "cProd_I02 cEAN_I03 cBarra_I03a xProd_I04 NCM_I05 CEST_I05c indEscala_I05d CNPJFab_I05e cBenef_I05f "
               "EXTIPI_I06 CFOP_I08 uCom_I09 qCom_I10 vUnCom_I10a vProd_I11 cEANTrib_I12 cBarraTrib_I12a uTrib_I13 "
               "qTrib_I14 vUnTrib_I14a vFrete_I15 vSeg_I16 vDesc_I17 vOutro_I17a indTot_I17b xPed_I30 "
               "nItemPed_I31 xPed_I60 nItemPed_I61 nFCI_I70"),
    ("NVE", "H", "NVE_I05a"),
    ("I05G", "H", "cCredPresumido_I05h pCredPresumido_I05i vCredPresumido_I05j"),
    ("DI", "H", "nDI_I19 dDI_I20 xLocDesemb_I21 UFDesemb_I22 dDesemb_I23 tpViaTransp_I23a vAFRMM_I23b "
                "tpIntermedio_I23c CNPJ_I23d UFTerceiro_I23e cExportador_I24"),
    ("ADI", "DI", "nAdicao_I26 nSeqAdic_I27 cFabricante_I28 vDescDI_I29 nDraw_I29a"),
    ("DETEXPORT", "H", "nDraw_I51"),
    ("EXPORTIND", "DETEXPORT", "nRE_I53 chNFe_I54 qExport_I55"),
    ("I80", "H", "nLote_I81 qLote_I82 dFab_I83 dVal_I84 cAgreg_I85"),
    ("J", "H", "tpOp_J02 chassi_J03 cCor_J04 xCor_J05 pot_J06 cilin_J07 pesoL_J08 pesoB_J09 nSerie_J10 tpComb_J11 "
               "nMotor_J12 CMT_J13 dist_J14 anoMod_J16 anoFab_J17 tpPint_J18 tpVeic_J19 espVeic_J20 VIN_J21 "
               "condVeic_J22 cMod_J23 cCorDENATRAN_J24 lota_J25 tpRest_J26"),
    ("K", "H", "cProdANVISA_K01a xMotivoIsencao_K01b nLote_K02 qLote_K03 dFab_K04 dVal_K05 vPMC_K06"),
    ("L", "H", "tpArma_L02 nSerie_L03 nCano_L04 descr_L05"),
    ("L1", "H", "cProdANP_L102 CODIF_L103 qTemp_L104 qBCProd_L106 vAliqProd_L107 vCIDE_L108 vBCICMS_L110 "
                "vICMS_L111 vBCICMSST_L112 vICMSST_L113 vBCICMSSTDest_L115 vICMSSTDest_L116 vBCICMSSTCons_L118 "
                "vICMSSTCons_L119 UFcons_L120 cProdANP_LA02 descANP_LA03 pMixGN_LA03 pGLP_LA03a pGNn_LA03b "
                "pGNi_LA03c vPart_LA03d CODIF_LA04 qTemp_LA05 UFCons_LA06 qBCProd_LA08 vAliqProd_LA09 vCIDE_LA10 "
                "nBico_LA12 nBomba_LA13 nTanque_LA14 vEncIni_LA15 vEncFin_LA16 pBio_LA17"),
    ("LA18", "H", "indImport_LA19 cUFOrig_LA20 pOrig_LA21"),
    ("L2", "H", "nRECOPI_L109 nRECOPI_LB01"),
    ("M", "H", "vTotTrib_M02"),
    ("N", "H", "orig_N11 CST_N12 CSOSN_N12a modBC_N13 pRedBC_N14 cBenefRBC_N14a vBC_N15 pICMS_N16 vICMSOp_N16a "
               "pDif_N16b vICMSDif_N16c vICMS_N17 vBCFCP_N17a pFCP_N17b vFCP_N17c pFCPDif_N17d vFCPDif_N17e "
               "vFCPEfet_N17f " + ST + " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d UFST_N24 pBCOp_N25 vBCSTRet_N26 "
               "pST_N26a vICMSSubstituto_N26b vICMSSTRet_N27 vBCFCPSTRet_N27a pFCPSTRet_N27b vFCPSTRet_N27d "
               "vICMSDeson_N27a motDesICMS_N28 vICMSDeson_N28a indDeduzDeson_N28b pCredSN_N29 vCredICMSSN_N30 "
               "vBCSTDest_N31 vICMSSTDest_N32 vICMSSTDeson_N33a motDesICMSST_N33b pRedBCEfet_N34 vBCEfet_N35 "
               "pICMSEfet_N36 vICMSEfet_N37 qBCMono_N37a adRemICMS_N38 vICMSMono_N39 qBCMonoReten_N39a "
               "adRemICMSReten_N40 vICMSMonoReten_N41 vICMSMonoOp_N41a pDif_N42 vICMSMonoDif_N43 qBCMonoRet_N43a "
               "adRemICMSRet_N44 vICMSMonoRet_N45 pRedAdRem_N47 motRedAdRem_N48"),
    ("NA", "H", "vBCUFDest_NA03 vBCFCPUFDest_NA04 pFCPUFDest_NA05 pICMSUFDest_NA07 pICMSInter_NA09 "
                "pICMSInterPart_NA11 vFCPUFDest_NA13 vICMSUFDest_NA15 vICMSUFRemet_NA17"),
    ("O", "H", "clEnq_O02 CNPJProd_O03 cSelo_O04 qSelo_O05 cEnq_O06 CST_O09 vBC_O10 qUnid_O11 vUnid_O12 pIPI_O13 "
               "vIPI_O14"),
    ("P", "H", "vBC_P02 vDespAdu_P03 vII_P04 vIOF_P05"),
    ("Q", "H", "CST_Q06 vBC_Q07 pPIS_Q08 vPIS_Q09 qBCProd_Q10 vAliqProd_Q11"),
    ("R", "H", "vBC_R02 pPIS_R03 qBCProd_R04 vAliqProd_R05 vPIS_R06 indSomaPISST_R07"),
    ("S", "H", "CST_S06 vBC_S07 pCOFINS_S08 qBCProd_S09 vAliqProd_S10 vCOFINS_S11"),
    ("T", "H", "vBC_T02 pCOFINS_T03 qBCProd_T04 vAliqProd_T05 vCOFINS_T06 indSomaCOFINSST_T07"),
    ("U", "H", "vBC_U02 vAliq_U03 vISSQN_U04 cMunFG_U05 cListServ_U06 vDeducao_U07 vOutro_U08 vDescIncond_U09 "
               "vDescCond_U10 vISSRet_U11 indISS_U12 cServico_U13 cMun_U14 cPais_U15 nProcesso_U16 "
               "indIncentivo_U17"),
    ("UB", "H", "pDevol_UA02 vIPIDevol_UA04"),
    ("V", "H", "infAdProd_V01"),
    ("V01", "H", "xCampo_VA03 xTexto_VA04 xCampo_VA06 xTexto_VA07"),
    ("W", None, "vBC_W03 vICMS_W04 vICMSDeson_W04a vFCPUFDest_W04c vICMSUFDest_W04e vICMSUFRemet_W04g vFCP_W04h "
                "vBCST_W05 vST_W06 vFCPST_W06a vFCPSTRet_W06b qBCMono_W06b1 vICMSMono_W06c qBCMonoReten_W06c1 "
                "vICMSMonoReten_W06d qBCMonoRet_W06d1 vICMSMonoRet_W06e vProd_W07 vFrete_W08 vSeg_W09 vDesc_W10 "
                "vII_W11 vIPI_W12 vIPIDevol_W12a vPIS_W13 vCOFINS_W14 vOutro_W15 vNF_W16 vTotTrib_W16a vServ_W18 "
                "vBC_W19 vISS_W20 vPIS_W21 vCOFINS_W22 dCompet_W22a vDeducao_W22b vOutro_W22c vDescIncond_W22d "
                "vDescCond_W22e vISSRet_W22f cRegTrib_W22g vRetPIS_W24 vRetCOFINS_W25 vRetCSLL_W26 vBCIRRF_W27 "
                "vIRRF_W28 vBCRetPrev_W29 vRetPrev_W30"),
    ("X", None, "modFrete_X02 CNPJ_X04 CPF_X05 xNome_X06 IE_X07 xEnder_X08 xMun_X09 UF_X10 vServ_X12 vBCRet_X13 "
                "pICMSRet_X14 vICMSRet_X15 CFOP_X16 cMunFG_X17 placa_X19 UF_X20 RNTC_X21 vagao_X25a balsa_X25b"),
    ("REBOQUE", None, "placa_X23 UF_X24 RNTC_X25"),
    ("VOL", None, "qVol_X27 esp_X28 marca_X29 nVol_X30 pesoL_X31 pesoB_X32"),
    ("LACRE", "VOL", "nLacre_X34"),
    ("Y", None, "nFat_Y03 vOrig_Y04 vDesc_Y05 vLiq_Y06"),
    ("DUP", None, "nDup_Y08 dVenc_Y09 vDup_Y10"),
    ("YA01", None, "vTroco_YA09"),
    ("YA", None, "indPag_YA01b tPag_YA02 xPag_YA02a vPag_YA03 dPag_YA03a CNPJPag_YA03c UFPag_YA03d tpIntegra_YA04a "
                 "CNPJ_YA05 tBand_YA06 cAut_YA07 CNPJReceb_YA07a idTermPag_YA07b"),
    ("YB", None, "CNPJ_YB02 idCadIntTran_YB03"),
    ("Z", None, "infAdFisco_Z02 infCpl_Z03 UFEmbarq_ZA02 xLocEmbarq_ZA03 UFSaidaPais_ZA02 xLocExporta_ZA03 "
                "xLocDespacho_ZA04 xNEmp_ZB02 xPed_ZB03 xCont_ZB04"),
    ("OBSCONT", None, "xCampo_Z05 xTexto_Z06"),
    ("OBSFISCO", None, "xCampo_Z08 xTexto_Z09"),
    ("PROCREF", None, "nProc_Z11 indProc_Z12 tpAto_Z13"),
    ("ZD", None, "CNPJ_ZD02 xContato_ZD04 email_ZD05 fone_ZD06 idCSRT_ZD08 hashCSRT_ZD09"),
    ("CANA", None, "safra_ZC02 ref_ZC03 qTotMes_ZC07 qTotAnt_ZC08 qTotGer_ZC09 vFor_ZC13 vTotDed_ZC14 vLiqFor_ZC15"),
    ("FORDIA", "CANA", "dia_ZC05 qtde_ZC06"),
    ("DEDUC", "CANA", "xDed_ZC11 vDed_ZC12"),
    ("ZX", None, "qrCode_ZX02 urlChave_ZX03"),
    ("MANAGER", None, "obs_MANAGER"),
]

ICMS = {  # record: fields after orig (layout 4.00 members)
    "N02": "CST_N12 modBC_N13 vBC_N15 pICMS_N16 vICMS_N17 pFCP_N17b vFCP_N17c",
    "N03": "CST_N12 modBC_N13 vBC_N15 pICMS_N16 vICMS_N17 vBCFCP_N17a pFCP_N17b vFCP_N17c " + ST +
           " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d vICMSSTDeson_N33a motDesICMSST_N33b",
    "N04": "CST_N12 modBC_N13 pRedBC_N14 vBC_N15 pICMS_N16 vICMS_N17 vBCFCP_N17a pFCP_N17b vFCP_N17c "
           "vICMSDeson_N28a motDesICMS_N28 indDeduzDeson_N28b",
    "N05": "CST_N12 " + ST + " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d vICMSDeson_N28a motDesICMS_N28 "
           "indDeduzDeson_N28b",
    "N06": "CST_N12 vICMSDeson_N28a motDesICMS_N28 indDeduzDeson_N28b vICMS_N17",
    "N07": "CST_N12 modBC_N13 pRedBC_N14 cBenefRBC_N14a vBC_N15 pICMS_N16 vICMSOp_N16a pDif_N16b vICMSDif_N16c "
           "vICMS_N17 vBCFCP_N17a pFCP_N17b vFCP_N17c pFCPDif_N17d vFCPDif_N17e vFCPEfet_N17f",
    "N08": "CST_N12 vBCSTRet_N26 pST_N26a vICMSSubstituto_N26b vICMSSTRet_N27 vBCFCPSTRet_N27a pFCPSTRet_N27b "
           "vFCPSTRet_N27d pRedBCEfet_N34 vBCEfet_N35 pICMSEfet_N36 vICMSEfet_N37",
    "N09": "CST_N12 modBC_N13 pRedBC_N14 vBC_N15 pICMS_N16 vICMS_N17 vBCFCP_N17a pFCP_N17b vFCP_N17c " + ST +
           " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d vICMSDeson_N28a motDesICMS_N28 indDeduzDeson_N28b "
           "vICMSSTDeson_N33a motDesICMSST_N33b",
    "N10": "CST_N12 modBC_N13 vBC_N15 pRedBC_N14 pICMS_N16 vICMS_N17 vBCFCP_N17a pFCP_N17b vFCP_N17c " + ST +
           " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d vICMSDeson_N28a motDesICMS_N28 indDeduzDeson_N28b "
           "vICMSSTDeson_N33a motDesICMSST_N33b",
    "N10A": "CST_N12 modBC_N13 vBC_N15 pRedBC_N14 pICMS_N16 vICMS_N17 " + ST +
            " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d pBCOp_N25 UFST_N24",
    "N10B": "CST_N12 vBCSTRet_N26 pST_N26a vICMSSubstituto_N26b vICMSSTRet_N27 vBCFCPSTRet_N27a pFCPSTRet_N27b "
            "vFCPSTRet_N27d vBCSTDest_N31 vICMSSTDest_N32 pRedBCEfet_N34 vBCEfet_N35 pICMSEfet_N36 vICMSEfet_N37",
    "N10C": "CSOSN_N12a pCredSN_N29 vCredICMSSN_N30",
    "N10D": "CSOSN_N12a",
    "N10E": "CSOSN_N12a " + ST + " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d pCredSN_N29 vCredICMSSN_N30",
    "N10F": "CSOSN_N12a " + ST + " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d",
    "N10G": "CSOSN_N12a vBCSTRet_N26 pST_N26a vICMSSubstituto_N26b vICMSSTRet_N27 vBCFCPSTRet_N27a pFCPSTRet_N27b "
            "vFCPSTRet_N27d pRedBCEfet_N34 vBCEfet_N35 pICMSEfet_N36 vICMSEfet_N37",
    "N10H": "CSOSN_N12a modBC_N13 vBC_N15 pRedBC_N14 pICMS_N16 vICMS_N17 " + ST +
            " vBCFCPST_N23a pFCPST_N23b vFCPST_N23d pCredSN_N29 vCredICMSSN_N30",
    "N10I": "CST_N12 qBCMono_N37a adRemICMS_N38 vICMSMono_N39",
    "N10J": "CST_N12 qBCMono_N37a adRemICMS_N38 vICMSMono_N39 qBCMonoReten_N39a adRemICMSReten_N40 "
            "vICMSMonoReten_N41 pRedAdRem_N47 motRedAdRem_N48",
    "N10K": "CST_N12 qBCMono_N37a adRemICMS_N38 vICMSMonoOp_N41a pDif_N42 vICMSMonoDif_N43 vICMSMono_N39",
    "N10L": "CST_N12 qBCMonoRet_N43a adRemICMSRet_N44 vICMSMonoRet_N45",
}

# The pipe records of the layout-4.00 text: record id -> fields at positions 2, 3, ...
RECORDS = {
    "A": "versao_A02 Id_A03",
    "B": "cUF_B02 cNF_B03 natOp_B04 mod_B06 serie_B07 nNF_B08 dhEmi_B09 dhSaiEnt_B10 tpNF_B11 idDest_B11a "
         "cMunFG_B12 tpImp_B21 tpEmis_B22 cDV_B23 tpAmb_B24 finNFe_B25 indFinal_B25a indPres_B25b "
         "indIntermed_B25c procEmi_B26 verProc_B27 dhCont_B28 xJust_B29",
    "BA02": "refNFe_BA02", "BA03": "cUF_BA04 AAMM_BA05 CNPJ_BA06 mod_BA07 serie_BA08 nNF_BA09",
    "BA10": "cUF_BA11 AAMM_BA12 IE_BA15 mod_BA16 serie_BA17 nNF_BA18 refCTe_BA19",
    "BA20": "mod_BA21 nECF_BA22 nCOO_BA23",
    "C": "xNome_C03 xFant_C04 IE_C17 IEST_C18 IM_C19 CNAE_C20 CRT_C21", "C02": "CNPJ_C02", "C02A": "CPF_C02a",
    "C05": "xLgr_C06 nro_C07 xCpl_C08 xBairro_C09 cMun_C10 xMun_C11 UF_C12 CEP_C13 cPais_C14 xPais_C15 fone_C16",
    "E": "xNome_E04 indIEDest_E16a IE_E17 ISUF_E18 IM_E18a email_E19", "E02": "CNPJ_E02", "E03": "CPF_E03",
    "E03A": "idEstrangeiro_E03a",
    "E05": "xLgr_E06 nro_E07 xCpl_E08 xBairro_E09 cMun_E10 xMun_E11 UF_E12 CEP_E13 cPais_E14 xPais_E15 fone_E16",
    "F": "CNPJ_F02 CPF_F02a xNome_F02b xLgr_F03 nro_F04 xCpl_F05 xBairro_F06 cMun_F07 xMun_F08 UF_F09 CEP_F10 "
         "cPais_F11 xPais_F12 fone_F13 email_F14 IE_F15",
    "G": "CNPJ_G02 CPF_G02a xNome_G02b xLgr_G03 nro_G04 xCpl_G05 xBairro_G06 cMun_G07 xMun_G08 UF_G09 CEP_G10 "
         "cPais_G11 xPais_G12 fone_G13 email_G14 IE_G15",
    "GA02": "CNPJ_GA02", "GA03": "CPF_GA03",
    "H": "nItem_H02",
    "I": "cProd_I02 cEAN_I03 cBarra_I03a xProd_I04 NCM_I05 CEST_I05c indEscala_I05d CNPJFab_I05e cBenef_I05f "
         "EXTIPI_I06 CFOP_I08 uCom_I09 qCom_I10 vUnCom_I10a vProd_I11 cEANTrib_I12 cBarraTrib_I12a uTrib_I13 "
         "qTrib_I14 vUnTrib_I14a vFrete_I15 vSeg_I16 vDesc_I17 vOutro_I17a indTot_I17b xPed_I60 nItemPed_I61 "
         "nFCI_I70",
    "I05A": "NVE_I05a", "I05G": "cCredPresumido_I05h pCredPresumido_I05i vCredPresumido_I05j",
    "I80": "nLote_I81 qLote_I82 dFab_I83 dVal_I84 cAgreg_I85",
    "K": "cProdANVISA_K01a xMotivoIsencao_K01b vPMC_K06",
    "L01": "cProdANP_LA02 descANP_LA03 pGLP_LA03a pGNn_LA03b pGNi_LA03c vPart_LA03d CODIF_LA04 qTemp_LA05 "
           "UFCons_LA06 pBio_LA17",
    "L105": "qBCProd_LA08 vAliqProd_LA09 vCIDE_LA10", "LA11": "nBico_LA12 nBomba_LA13 nTanque_LA14 vEncIni_LA15 "
                                                              "vEncFin_LA16",
    "LA18": "indImport_LA19 cUFOrig_LA20 pOrig_LA21",
    "M": "vTotTrib_M02",
    "NA": "vBCUFDest_NA03 vBCFCPUFDest_NA04 pFCPUFDest_NA05 pICMSUFDest_NA07 pICMSInter_NA09 pICMSInterPart_NA11 "
          "vFCPUFDest_NA13 vICMSUFDest_NA15 vICMSUFRemet_NA17",
    "O": "CNPJProd_O03 cSelo_O04 qSelo_O05 cEnq_O06", "O07": "CST_O09 vIPI_O14", "O08": "CST_O09",
    "O10": "vBC_O10 pIPI_O13", "O11": "qUnid_O11 vUnid_O12",
    "Q02": "CST_Q06 vBC_Q07 pPIS_Q08 vPIS_Q09", "Q03": "CST_Q06 qBCProd_Q10 vAliqProd_Q11 vPIS_Q09",
    "Q04": "CST_Q06", "Q05": "CST_Q06 vPIS_Q09", "Q07": "vBC_Q07 pPIS_Q08",
    "S02": "CST_S06 vBC_S07 pCOFINS_S08 vCOFINS_S11", "S03": "CST_S06 qBCProd_S09 vAliqProd_S10 vCOFINS_S11",
    "S04": "CST_S06", "S05": "CST_S06 vCOFINS_S11", "S07": "vBC_S07 pCOFINS_S08",
    "V": "infAdProd_V01",
    "W02": "vBC_W03 vICMS_W04 vICMSDeson_W04a vFCPUFDest_W04c vICMSUFDest_W04e vICMSUFRemet_W04g vFCP_W04h "
           "vBCST_W05 vST_W06 vFCPST_W06a vFCPSTRet_W06b vProd_W07 vFrete_W08 vSeg_W09 vDesc_W10 vII_W11 vIPI_W12 "
           "vIPIDevol_W12a vPIS_W13 vCOFINS_W14 vOutro_W15 vNF_W16 vTotTrib_W16a",
    "X": "modFrete_X02", "X03": "xNome_X06 IE_X07 xEnder_X08 xMun_X09 UF_X10", "X04": "CNPJ_X04", "X05": "CPF_X05",
    "X18": "placa_X19 UF_X20 RNTC_X21", "X22": "placa_X23 UF_X24 RNTC_X25",
    "X26": "qVol_X27 esp_X28 marca_X29 nVol_X30 pesoL_X31 pesoB_X32", "X33": "nLacre_X34",
    "Y02": "nFat_Y03 vOrig_Y04 vDesc_Y05 vLiq_Y06", "Y07": "nDup_Y08 dVenc_Y09 vDup_Y10",
    "YA": "indPag_YA01b tPag_YA02 xPag_YA02a vPag_YA03 dPag_YA03a CNPJPag_YA03c UFPag_YA03d",
    "YA04": "tpIntegra_YA04a CNPJ_YA05 tBand_YA06 cAut_YA07 CNPJReceb_YA07a idTermPag_YA07b",
    "YA09": "vTroco_YA09", "YB": "CNPJ_YB02 idCadIntTran_YB03",
    "Z": "infAdFisco_Z02 infCpl_Z03", "Z04": "xCampo_Z05 xTexto_Z06", "Z07": "xCampo_Z08 xTexto_Z09",
    "Z10": "nProc_Z11 indProc_Z12 tpAto_Z13",
    "ZA": "UFSaidaPais_ZA02 xLocExporta_ZA03 xLocDespacho_ZA04", "ZB": "xNEmp_ZB02 xPed_ZB03 xCont_ZB04",
    "ZD": "CNPJ_ZD02 xContato_ZD04 email_ZD05 fone_ZD06 idCSRT_ZD08 hashCSRT_ZD09",
}
for rec, fields in ICMS.items():
    RECORDS[rec] = "orig_N11 " + fields
# The records of the layout's other groups: import declarations and their additions, export,
# vehicle, weapon, ISSQN, II, PIS and COFINS ST, returned taxes, item observations, cane, and the
# totals and transport fields W02 and X leave out.
RECORDS.update({
    "I18": "nDI_I19 dDI_I20 xLocDesemb_I21 UFDesemb_I22 dDesemb_I23 tpViaTransp_I23a vAFRMM_I23b tpIntermedio_I23c "
           "CNPJ_I23d UFTerceiro_I23e cExportador_I24",
    "I25": "nAdicao_I26 nSeqAdic_I27 cFabricante_I28 vDescDI_I29 nDraw_I29a",
    "I50": "nDraw_I51", "I52": "nRE_I53 chNFe_I54 qExport_I55",
    "J": "tpOp_J02 chassi_J03 cCor_J04 xCor_J05 pot_J06 cilin_J07 pesoL_J08 pesoB_J09 nSerie_J10 tpComb_J11 "
         "nMotor_J12 CMT_J13 dist_J14 anoMod_J16 anoFab_J17 tpPint_J18 tpVeic_J19 espVeic_J20 VIN_J21 condVeic_J22 "
         "cMod_J23 cCorDENATRAN_J24 lota_J25 tpRest_J26",
    "L": "tpArma_L02 nSerie_L03 nCano_L04 descr_L05",
    "U": "vBC_U02 vAliq_U03 vISSQN_U04 cMunFG_U05 cListServ_U06 vDeducao_U07 vOutro_U08 vDescIncond_U09 "
         "vDescCond_U10 vISSRet_U11 indISS_U12 cServico_U13 cMun_U14 cPais_U15 nProcesso_U16 indIncentivo_U17",
    "P": "vBC_P02 vDespAdu_P03 vII_P04 vIOF_P05",
    "R": "vPIS_R06 indSomaPISST_R07", "R02": "vBC_R02 pPIS_R03", "R04": "qBCProd_R04 vAliqProd_R05",
    "T": "vCOFINS_T06 indSomaCOFINSST_T07", "T02": "vBC_T02 pCOFINS_T03", "T04": "qBCProd_T04 vAliqProd_T05",
    "UA": "pDevol_UA02 vIPIDevol_UA04",
    "VA02": "xCampo_VA03 xTexto_VA04", "VA05": "xCampo_VA06 xTexto_VA07",
    "ZC01": "safra_ZC02 ref_ZC03 qTotMes_ZC07 qTotAnt_ZC08 qTotGer_ZC09 vFor_ZC13 vTotDed_ZC14 vLiqFor_ZC15",
    "ZC04": "dia_ZC05 qtde_ZC06", "ZC10": "xDed_ZC11 vDed_ZC12",
    "W17": "vServ_W18 vBC_W19 vISS_W20 vPIS_W21 vCOFINS_W22 dCompet_W22a vDeducao_W22b vOutro_W22c vDescIncond_W22d "
           "vDescCond_W22e vISSRet_W22f cRegTrib_W22g",
    "W23": "vRetPIS_W24 vRetCOFINS_W25 vRetCSLL_W26 vBCIRRF_W27 vIRRF_W28 vBCRetPrev_W29 vRetPrev_W30",
    "X11": "vServ_X12 vBCRet_X13 pICMSRet_X14 vICMSRet_X15 CFOP_X16 cMunFG_X17", "X25A": "vagao_X25a",
    "X25B": "balsa_X25b",
})
# The monophase ICMS totals follow the last position of W02.
RECORDS["W02"] += " qBCMono_W06b1 vICMSMono_W06c qBCMonoReten_W06c1 vICMSMonoReten_W06d qBCMonoRet_W06d1 vICMSMonoRet_W06e"


INF = float("inf")


def pattern_max(p):
    """Longest text an XSD pattern can match (INF when unbounded)."""
    pos = 0

    def alt():
        nonlocal pos
        best = seq()
        while pos < len(p) and p[pos] == "|":
            pos += 1
            best = max(best, seq())
        return best

    def seq():
        nonlocal pos
        total = 0
        while pos < len(p) and p[pos] not in "|)":
            total += quant(atom())
        return total

    def atom():
        nonlocal pos
        c = p[pos]
        if c == "(":
            pos += 1
            n = alt()
            pos += 1  # ")"
            return n
        if c == "[":
            depth = 0
            while True:
                if p[pos] == "\\":
                    pos += 2
                    continue
                if p[pos] == "[":
                    depth += 1
                elif p[pos] == "]":
                    depth -= 1
                    if depth == 0:
                        pos += 1
                        return 1
                pos += 1
        pos += 2 if c == "\\" else 1
        return 1

    def quant(n):
        nonlocal pos
        if pos >= len(p):
            return n
        c = p[pos]
        if c in "*+":
            pos += 1
            return INF if n else 0
        if c == "?":
            pos += 1
            return n
        if c == "{":
            end = p.index("}", pos)
            body = p[pos + 1:end]
            pos = end + 1
            hi = body.split(",")[-1] if "," in body else body
            return INF if hi == "" else n * int(hi)
        return n

    return alt()


XS = "{http://www.w3.org/2001/XMLSchema}"


def schema_sizes(files):
    """Longest value each element or attribute name may hold anywhere in the schema files."""
    import xml.etree.ElementTree as ET
    roots = [ET.parse(f).getroot() for f in files]
    named = {}
    for r in roots:
        for st in r.iter(XS + "simpleType"):
            if st.get("name"):
                named[st.get("name")] = st

    def type_bound(name):
        name = name.split(":")[-1]
        return simple_bound(named[name]) if name in named else INF

    def simple_bound(st):
        r = st.find(XS + "restriction")
        if r is None:
            return INF
        base = r.get("base", "")
        bound = type_bound(base)
        # Lengths of base64 data count octets: the text is four characters per three octets.
        chars = (lambda n: (n + 2) // 3 * 4) if base.endswith("base64Binary") else (lambda n: n)
        pats = [pattern_max(f.get("value")) for f in r.findall(XS + "pattern")]
        enums = [len(f.get("value")) for f in r.findall(XS + "enumeration")]
        for facet in ("maxLength", "length"):
            f = r.find(XS + facet)
            if f is not None:
                bound = min(bound, chars(int(f.get("value"))))
        if pats:
            bound = min(bound, max(pats))
        if enums:
            bound = min(bound, max(enums))
        return bound

    complex_types = {c.get("name") for r in roots for c in r.iter(XS + "complexType") if c.get("name")}
    sizes = {}
    for r in roots:
        for kind in ("element", "attribute"):
            for e in r.iter(XS + kind):
                name = e.get("name")
                if not name:
                    continue
                st = e.find(XS + "simpleType")
                if st is not None:
                    b = simple_bound(st)
                elif e.get("type") and e.get("type").split(":")[-1] not in complex_types:
                    b = type_bound(e.get("type"))
                else:
                    continue
                # Declarations without a limit (xs:ID of the protocol, signature values) say nothing.
                if b != INF:
                    sizes[name] = max(sizes.get(name, 0), b)
    return sizes


def main():
    schema = schema_sizes([os.path.join(SCHEMA_DIR, f) for f in ("leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd")])
    recs = {}
    for rec, fields in RECORDS.items():
        for pos, name in enumerate(fields.split(), start=2):
            recs.setdefault(name, []).append(f"{rec}={pos}")
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<NFeDataSets>"]
    for group, master, fields in GROUPS:
        out.append(f"  <{group}>")
        out.append("    <campos>")
        out.append('      <campo nome="handle" tamanho="10"/>')
        key = None
        if master:
            key = "h" + master.capitalize()
            out.append(f'      <campo nome="{key}" tamanho="10"/>')
        for name in fields.split():
            tag = name.split("_")[0]
            size = max(schema.get(tag) or SIZES.get(tag, 60 if tag in TEXT else 20), OLDER_LAYOUTS.get(tag, 0))
            attrs = [f'nome="{name}"', f'tamanho="{size}"', 'visible="s"']
            if name not in ATTRS:
                attrs.append('tpnode="elemento"')
            attrs.append('escape="s"')
            if name in EMPTY_TAG:
                attrs.append('tagvazia="s"')
            if name in REQUIRED:
                attrs.append('requerido="s"')
            if name in ENUMS:
                attrs.append(f"enum={quoteattr(ENUMS[name])}")
            if name in recs:
                attrs.append(f'rec="{",".join(recs[name])}"')
            out.append("      <campo " + " ".join(attrs) + "/>")
        out.append("    </campos>")
        if master:
            out.append(f'    <link mastersource="{master}" masterfield="handle" keyfield="{key}"/>')
        else:
            out.append("    <link/>")
        out.append(f"  </{group}>")
    out.append("</NFeDataSets>")
    print("\n".join(out))


if __name__ == "__main__":
    main()
