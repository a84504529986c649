#!/usr/bin/env python3
"""Writes the NFC-e converter dictionaries, one per family of schema packages whose field
identifiers agree, from the compact tables below:

  a  pl_006n .. pl_007a   ->  NFCeDataSets_pl006n.xml   (layout 3.00)
  b  pl_008a .. pl_008i1  ->  NFCeDataSets_pl008a.xml   (layout 3.10)
  c  pl_009  .. pl_009o   ->  NFCeDataSets.xml          (layout 4.00)

A field "name@bc" belongs to the families listed after "@" only; a plain name to all three. The
groups written whole (retirada, entrega, DI, ISSQN ...) list their fields in each family's schema
order. Sizes are the official 4.00 schema's limits (those of the NF-e dictionary generator); the
required flags are read from the official schema of each family's layout (schema_required).

Run it after changing a table: python3 make_dictionary.py (writes the three files beside it).
"""
import os
import sys
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "nfe_model", "data"))
import make_dictionary as nfe  # noqa: E402  (the schema-size reader of the NF-e dictionary)

FAMILIES = {"a": "NFCeDataSets_pl006n.xml", "b": "NFCeDataSets_pl008a.xml", "c": "NFCeDataSets.xml"}

ATTRS = {"versao_A02", "Id_A03", "nItem_H02", "xCampo_Z05", "xCampo_Z08", "dia_ZC05"}
EMPTY_TAG = {"cEAN_I03", "cEANTrib_I12"}
# The layout whose official schema gives each family's required fields. The 3.00 schema is not
# shipped: the 3.10 one, which took over the consumer invoice's fields of 3.00, stands for it, for
# the elements 3.00 has (STAND_IN).
LAYOUTS = {"a": "3.10", "b": "3.10", "c": "4.00"}
STAND_IN = {"a"}
# The groups of the document where the schema's required elements of each element land.
SCHEMA_GROUPS = {"infNFe": "A", "ide": "B", "emit": "C", "enderEmit": "C", "det": "H", "prod": "I",
                 "ICMSTot": "W", "transp": "X", "pag": "YA", "detPag": "YA"}
# Required by the schema but not typed: the key and its check digit are composed during the save.
COMPOSED = {"Id_A03", "cDV_B23"}


def documentation(x):
    """The schema's documentation of an element or attribute on one line ("" when none)."""
    d = x.find(f"{nfe.XS}annotation/{nfe.XS}documentation")
    return " ".join((d.text or "").split()) if d is not None else ""


def schema_required(layout):
    """The (group, XML name, documentation) of every element and attribute the schema requires in
    a document: those of infNFe and of its required elements, all the way down, leaving out the
    members of a choice (none of them is required alone) and the optional elements with all they
    hold."""
    import xml.etree.ElementTree as ET
    xs = nfe.XS
    roots = [ET.parse(os.path.join(nfe.SCHEMA_DIR, f"{n}_v{layout}.xsd")).getroot()
             for n in ("leiauteNFe", "tiposBasico")]
    types = {c.get("name"): c for r in roots for c in r.findall(xs + "complexType")}
    found = []

    def complex_type(ct, element):
        for a in ct.findall(xs + "attribute"):
            if a.get("use") == "required":
                found.append((SCHEMA_GROUPS.get(element), a.get("name"), documentation(a)))
        for seq in ct.findall(xs + "sequence"):
            sequence(seq, element)

    def sequence(seq, element):
        for x in seq:
            if x.get("minOccurs", "1") == "0":
                continue
            if x.tag == xs + "sequence":
                sequence(x, element)
            elif x.tag == xs + "element":
                ct = x.find(xs + "complexType")
                if ct is None:
                    ct = types.get(x.get("type", "").split(":")[-1])
                if ct is not None:
                    complex_type(ct, x.get("name"))
                else:
                    found.append((SCHEMA_GROUPS.get(element), x.get("name"), documentation(x)))

    inf = types["TNFe"].find(f"{xs}sequence/{xs}element[@name='infNFe']")
    complex_type(inf.find(xs + "complexType"), "infNFe")
    return found


def required_fields(fam):
    """The family's fields the schema requires: the field of each required element in its group
    (the first of that name: the totals of ICMSTot come before those of ISSQNtot in group W), but
    for the composed ones and those written even empty (the schema lets them be empty); with the
    schema's documentation of each, the hint of its messages."""
    fields = {}
    for group, _, names in GROUPS:
        for token in names.split():
            name, _, fams = token.partition("@")
            if not fams or fam in fams:
                fields.setdefault((group, name.split("_")[0]), name)
    required = {}
    for group, tag, doc in schema_required(LAYOUTS[fam]):
        if (group, tag) not in fields and fam in STAND_IN:
            continue
        if group is None or (group, tag) not in fields:
            sys.exit(f"no field of the family {fam} for the required element {tag} (group {group})")
        required.setdefault(fields[(group, tag)], doc)
    return {name: doc for name, doc in required.items() if name not in COMPOSED | EMPTY_TAG}


ENUMS = {"tpAmb_B24": "1,2", "tpNF_B11": "0,1", "modFrete_X02": "0,1,2,3,4,9",
         "indTot_I17b": "0,1"}
# The hints of the messages of a required or enumerated field: these, else the first line of the
# schema's documentation of its element (every such field has one: the generator stops otherwise).
HINTS = {"cUF_B02": "Código IBGE da UF do emitente", "mod_B06": "65 para NFC-e",
         "serie_B07": "Série do documento", "nNF_B08": "Número do documento",
         "tpAmb_B24": "1 - Produção; 2 - Homologação", "tpNF_B11": "0 - Entrada; 1 - Saída",
         "modFrete_X02": "0, 1, 2, 3, 4 ou 9 (9 - Sem ocorrência de transporte)",
         "indTot_I17b": "0 - o valor do item não compõe o total da NF-e; 1 - compõe"}

ST = "modBCST_N18 pMVAST_N19 pRedBCST_N20 vBCST_N21 pICMSST_N22 vICMSST_N23"

# The groups whose fields every NFC-e family shares with the NF-e dictionary come from its table.
NFE = {g[0]: g for g in nfe.GROUPS}

# group: (master, fields)
GROUPS = [
    NFE["A"],
    ("B", None, "cUF_B02 cNF_B03 natOp_B04 indPag_B05@ab mod_B06 serie_B07 nNF_B08 dhEmi_B09 dhSaiEnt_B10@c "
                "tpNF_B11 idDest_B11a cMunFG_B12 tpImp_B21 tpEmis_B22 cDV_B23 tpAmb_B24 finNFe_B25 "
                "indFinal_B25a indPres_B25b indIntermed_B25c@c procEmi_B26 verProc_B27 dhCont_B28 xJust_B29"),
    ("NREF", None, "refNFe_B13@a cUF_B15@a AAMM_B16@a CNPJ_B17@a mod_B18@a serie_B19@a nNF_B20@a cUF_B20b@a "
                   "AAMM_B20c@a CNPJ_B20d@a CPF_B20e@a IE_B20f@a mod_B20g@a serie_B20h@a nNF_B20ha@a refCTe_B20i@a "
                   "mod_B20k@a nECF_B20l@a nCOO_B20m@a "
                   "refNFe_BA02@bc cUF_BA04@bc AAMM_BA05@bc CNPJ_BA06@bc mod_BA07@bc serie_BA08@bc nNF_BA09@bc "
                   "cUF_BA11@bc AAMM_BA12@bc CNPJ_BA13@bc CPF_BA14@bc IE_BA15@bc mod_BA16@bc serie_BA17@bc "
                   "nNF_BA18@bc refCTe_BA19@bc mod_BA21@bc nECF_BA22@bc nCOO_BA23@bc"),
    NFE["C"],
    NFE["D"],
    ("E", None, "CNPJ_E02 CPF_E03 idEstrangeiro_E03a xNome_E04 xLgr_E06 nro_E07 xCpl_E08 xBairro_E09 cMun_E10 "
                "xMun_E11 UF_E12 CEP_E13 cPais_E14 xPais_E15 fone_E16 indIEDest_E16a@bc IE_E17 ISUF_E18 "
                "IM_E18a@bc email_E19"),
    ("F", None, "CNPJ_F02 CPF_F02a xNome_F02b@c xLgr_F03 nro_F04 xCpl_F05 xBairro_F06 cMun_F07 xMun_F08 UF_F09 "
                "CEP_F10@c cPais_F11@c xPais_F12@c fone_F13@c email_F14@c IE_F15@c"),
    ("G", None, "CNPJ_G02 CPF_G02a xNome_G02b@c xLgr_G03 nro_G04 xCpl_G05 xBairro_G06 cMun_G07 xMun_G08 UF_G09 "
                "CEP_G10@c cPais_G11@c xPais_G12@c fone_G13@c email_G14@c IE_G15@c"),
    ("AUTXML", None, "CNPJ_GA02@bc CPF_GA03@bc"),
    NFE["H"],
    ("I", "H", "cProd_I02 cEAN_I03 cBarra_I03a@c xProd_I04 NCM_I05 CEST_I05c@bc indEscala_I05d@c CNPJFab_I05e@c "
               "cBenef_I05f@c EXTIPI_I06 CFOP_I08 uCom_I09 qCom_I10 vUnCom_I10a vProd_I11 cEANTrib_I12 "
               "cBarraTrib_I12a@c uTrib_I13 qTrib_I14 vUnTrib_I14a vFrete_I15 vSeg_I16 vDesc_I17 vOutro_I17a "
               "indTot_I17b xPed_I30@ab nItemPed_I31@ab xPed_I60@c nItemPed_I61@c nFCI_I70@bc"),
    ("I05G", "H", "cCredPresumido_I05h@c pCredPresumido_I05i@c vCredPresumido_I05j@c"),
    ("DI", "H", "nDI_I19 dDI_I20 xLocDesemb_I21 UFDesemb_I22 dDesemb_I23 tpViaTransp_I23a@bc vAFRMM_I23b@bc "
                "tpIntermedio_I23c@bc CNPJ_I23d@bc UFTerceiro_I23e@bc cExportador_I24"),
    ("ADI", "DI", "nAdicao_I26 nSeqAdic_I27 cFabricante_I28 vDescDI_I29 nDraw_I29a@bc"),
    ("DETEXPORT", "H", "nDraw_I51@bc"),
    ("EXPORTIND", "DETEXPORT", "nRE_I53@bc chNFe_I54@bc qExport_I55@bc"),
    ("I80", "H", "nLote_I81@c qLote_I82@c dFab_I83@c dVal_I84@c cAgreg_I85@c"),
    ("J", "H", "tpOp_J02 chassi_J03 cCor_J04 xCor_J05 pot_J06 cilin_J07 pesoL_J08 pesoB_J09 nSerie_J10 tpComb_J11 "
               "nMotor_J12 CMT_J13 dist_J14 anoMod_J16 anoFab_J17 tpPint_J18 tpVeic_J19 espVeic_J20 VIN_J21 "
               "condVeic_J22 cMod_J23 cCorDENATRAN_J24@bc lota_J25 tpRest_J26"),
    ("K", "H", "cProdANVISA_K01a@c xMotivoIsencao_K01b@c nLote_K02@ab qLote_K03@ab dFab_K04@ab dVal_K05@ab "
               "vPMC_K06"),
    NFE["L"],
    ("L1", "H", "cProdANP_L102@a CODIF_L103@a qTemp_L104@a qBCProd_L106@a vAliqProd_L107@a vCIDE_L108@a "
                "vBCICMS_L110@a vICMS_L111@a vBCICMSST_L112@a vICMSST_L113@a UFCons_L120@a "
                "cProdANP_LA02@bc pMixGN_LA03@b descANP_LA03@c pGLP_LA03a@c pGNn_LA03b@c pGNi_LA03c@c "
                "vPart_LA03d@c CODIF_LA04@bc qTemp_LA05@bc UFCons_LA06@bc qBCProd_LA08@bc vAliqProd_LA09@bc "
                "vCIDE_LA10@bc nBico_LA12@bc nBomba_LA13@bc nTanque_LA14@bc vEncIni_LA15@bc vEncFin_LA16@bc "
                "pBio_LA17@c"),
    ("LA18", "H", "indImport_LA19@c cUFOrig_LA20@c pOrig_LA21@c"),
    NFE["M"],
    ("N", "H", "orig_N11 CST_N12 CSOSN_N12a modBC_N13 pRedBC_N14 cBenefRBC_N14a@c vBC_N15 pICMS_N16 "
               "vICMSOp_N16a@bc pDif_N16b@bc vICMSDif_N16c@bc vICMS_N17 vBCFCP_N17a@c pFCP_N17b@c vFCP_N17c@c "
               "pFCPDif_N17d@c vFCPDif_N17e@c vFCPEfet_N17f@c " + ST + " vBCFCPST_N23a@c pFCPST_N23b@c "
               "vFCPST_N23d@c UFST_N24 pBCOp_N25 vBCSTRet_N26 pST_N26a@c vICMSSTRet_N27 vBCFCPSTRet_N27a@c "
               "pFCPSTRet_N27b@c vFCPSTRet_N27d@c vICMSDeson_N27a@b motDesICMS_N28 vICMSDeson_N28a@c "
               "indDeduzDeson_N28b@c pCredSN_N29 vCredICMSSN_N30 vBCSTDest_N31 vICMSSTDest_N32 "
               "vICMSSTDeson_N33a@c motDesICMSST_N33b@c pRedBCEfet_N34@c vBCEfet_N35@c pICMSEfet_N36@c "
               "vICMSEfet_N37@c qBCMono_N37a@c adRemICMS_N38@c vICMSMono_N39@c qBCMonoReten_N39a@c "
               "adRemICMSReten_N40@c vICMSMonoReten_N41@c vICMSMonoOp_N41a@c pDif_N42@c vICMSMonoDif_N43@c "
               "qBCMonoRet_N43a@c adRemICMSRet_N44@c vICMSMonoRet_N45@c pRedAdRem_N47@c motRedAdRem_N48@c"),
    ("ICMSUFDEST", "H", "vBCUFDest_NA03@bc vBCFCPUFDest_NA04@c pFCPUFDest_NA05@bc pICMSUFDest_NA07@bc "
                        "pICMSInter_NA09@bc pICMSInterPart_NA11@bc vFCPUFDest_NA13@bc vICMSUFDest_NA15@bc "
                        "vICMSUFRemet_NA17@bc"),
    NFE["O"],
    NFE["P"],
    NFE["Q"],
    ("R", "H", "vBC_R02 pPIS_R03 qBCProd_R04 vAliqProd_R05 vPIS_R06 indSomaPISST_R07@c"),
    NFE["S"],
    ("T", "H", "vBC_T02 pCOFINS_T03 qBCProd_T04 vAliqProd_T05 vCOFINS_T06 indSomaCOFINSST_T07@c"),
    ("U", "H", "vBC_U02 vAliq_U03 vISSQN_U04 cMunFG_U05 cListServ_U06 cSitTrib_U07@a vDeducao_U07@bc vOutro_U08@bc "
               "vDescIncond_U09@bc vDescCond_U10@bc vISSRet_U11@bc indISS_U12@bc cServico_U13@bc cMun_U14@bc "
               "cPais_U15@bc nProcesso_U16@bc indIncentivo_U17@bc"),
    NFE["V"],
    ("W", None, "vBC_W03 vICMS_W04 vICMSDeson_W04a@bc vFCPUFDest_W04c@bc vICMSUFDest_W04e@bc vICMSUFRemet_W04g@bc "
                "vFCP_W04h@c vBCST_W05 vST_W06 vFCPST_W06a@c vFCPSTRet_W06b@c qBCMono_W06b1@c vICMSMono_W06c@c "
                "qBCMonoReten_W06c1@c vICMSMonoReten_W06d@c qBCMonoRet_W06d1@c vICMSMonoRet_W06e@c vProd_W07 "
                "vFrete_W08 vSeg_W09 vDesc_W10 vII_W11 vIPI_W12 vIPIDevol_W12a@c vPIS_W13 vCOFINS_W14 vOutro_W15 "
                "vNF_W16 vTotTrib_W16a vServ_W18 vBC_W19 vISS_W20 vPIS_W21 vCOFINS_W22 dCompet_W22a@bc "
                "vDeducao_W22b@bc vOutro_W22c@bc vDescIncond_W22d@bc vDescCond_W22e@bc vISSRet_W22f@bc "
                "cRegTrib_W22g@bc vRetPIS_W24 vRetCOFINS_W25 vRetCSLL_W26 vBCIRRF_W27 vIRRF_W28 vBCRetPrev_W29 "
                "vRetPrev_W30"),
    NFE["X"],
    NFE["REBOQUE"],
    NFE["VOL"],
    NFE["LACRE"],
    NFE["Y"],
    NFE["DUP"],
    ("YA01", None, "vTroco_YA09@c"),
    ("YA", None, "indPag_YA01b@c tPag_YA02 xPag_YA02a@c vPag_YA03 dPag_YA03a@c CNPJPag_YA03c@c UFPag_YA03d@c "
                 "tpIntegra_YA04a@bc CNPJ_YA05 tBand_YA06 cAut_YA07 CNPJReceb_YA07a@c idTermPag_YA07b@c"),
    ("YB", None, "CNPJ_YB02@c idCadIntTran_YB03@c"),
    ("Z", None, "infAdFisco_Z02 infCpl_Z03 UFEmbarq_ZA02@a xLocEmbarq_ZA03@a UFSaidaPais_ZA02@bc "
                "xLocExporta_ZA03@bc xLocDespacho_ZA04@bc xNEmp_ZB02 xPed_ZB03 xCont_ZB04"),
    NFE["OBSCONT"],
    NFE["OBSFISCO"],
    ("PROCREF", None, "nProc_Z11 indProc_Z12 tpAto_Z13@c"),
    NFE["CANA"],
    NFE["FORDIA"],
    NFE["DEDUC"],
    ("ZD", None, "CNPJ_ZD02@c xContato_ZD04@c email_ZD05@c fone_ZD06@c idCSRT_ZD08@c hashCSRT_ZD09@c"),
    ("ZX", None, "qrCode_ZX02@bc urlChave_ZX03@c"),
    NFE["MANAGER"],
]

# Sizes the 4.00 schema does not give (tags of the older layouts, free texts without a limit).
SIZES = {"cSitTrib": 1, "UFEmbarq": 2, "xLocEmbarq": 60, "pMixGN": 6, "qrCode": 600, "urlChave": 85,
         "obs": 60, "vCIDE": 16}


def main():
    schema = nfe.schema_sizes([os.path.join(nfe.SCHEMA_DIR, f)
                               for f in ("leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd")])
    for fam, file_name in FAMILIES.items():
        required = required_fields(fam)
        out = ['<?xml version="1.0" encoding="UTF-8"?>', "<NFCeDataSets>"]
        for group, master, fields in GROUPS:
            out.append(f"  <{group}>")
            out.append("    <campos>")
            out.append('      <campo nome="handle" tamanho="10"/>')
            key = None
            if master:
                key = "h" + master.capitalize()
                out.append(f'      <campo nome="{key}" tamanho="10"/>')
            for token in fields.split():
                name, _, fams = token.partition("@")
                if fams and fam not in fams:
                    continue
                tag = name.split("_")[0]
                size = SIZES.get(tag) or schema.get(tag) or nfe.SIZES.get(tag, 60 if tag in nfe.TEXT else 20)
                attrs = [f'nome="{name}"', f'tamanho="{size}"', 'visible="s"']
                if name not in ATTRS:
                    attrs.append('tpnode="elemento"')
                if name in EMPTY_TAG:
                    attrs.append('tagvazia="s"')
                if name in required:
                    attrs.append('requerido="s"')
                if name in ENUMS:
                    attrs.append(f"enum={quoteattr(ENUMS[name])}")
                hint = HINTS.get(name) or required.get(name)
                if not hint and (name in required or name in ENUMS):
                    sys.exit(f"no hint for the field {name} of the family {fam}")
                if hint:
                    attrs.append(f"dica={quoteattr(hint)}")
                out.append("      <campo " + " ".join(attrs) + "/>")
            out.append("    </campos>")
            if master:
                out.append(f'    <link mastersource="{master}" masterfield="handle" keyfield="{key}"/>')
            else:
                out.append("    <link/>")
            out.append(f"  </{group}>")
        out.append("</NFCeDataSets>")
        with open(os.path.join(HERE, file_name), "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
