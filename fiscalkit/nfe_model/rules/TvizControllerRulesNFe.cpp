/*
 * Chooses the validation rules that apply to a schema package and runs them against the
 * controller's data sets. Each manual version has its rules in one text, which Ler turns into
 * registrations with class name, field, message and version; RegrasDoConjunto picks the text, or a
 * short fixed list for rkViz. AplicarRegras first creates a rule object for every registration and
 * only then executes them, in the order of the text. The objects wait in the member fListRules
 * between these two steps, and rules named in fExcecoesDeRegras are created but not executed.
 */
#include "fiscalkit/nfe_model/TvizControllerRulesNFe.h"

#include <cctype>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFeModel {
namespace {

using vizNFeUtils::TVersaoEsquema;

// The sets as the taxpayer manual's register lists them: "code/rejection code/field", then the
// class when it is not "TvizNFe" + the code with its points turned into underscores ("?GN16" and
// "?GW16": chosen by the schema package), then "{vm50}" when the rule carries that version.
// vm40
const char* const kConjunto_vm40 =
    "GA03/502/ID_A03;"
    "GB07/266/serie_B07;"
    "GB09.1/228/dEmi_B09 [TvizNFeGB09];"
    "GB10.2/506/dSaiEnt_B10;"
    "GB10a/NT 2011.004 (Item 2.1)/hSaiEnt_B10a;"
    "GB12/270/cMunFG_B12;"
    "GB12.1/271/cMunFG_B12;"
    "GB13/547/refNFe_B13;"
    "GB17/548/CNPJ_B17;"
    "GB20d/549/CNPJ_B20d;"
    "GB20e/550/CPF_B20e;"
    "GB20i/552/refCTe_B20i;"
    "GB22/556/tpEmis_B22;"
    "GB22.1/557/tpEmis_B22;"
    "GB23/253/cDV_B23;"
    "GB25/254/finNFe_B25;"
    "GB25.1/255/finNFe_B25;"
    "GB25.2/269/finNFe_B25;"
    "GB26/451/procEmi_B26;"
    "GB28/558/dhCont_B28;"
    "GC02/207/CNPJ_C02;"
    "GC02a/407/CPF_C02a [TvizNFeGC02_a];"
    "GC02a.1/401/CPF_C02a [TvizNFeGC02_a1];"
    "GC10/272/cMun_C10;"
    "GC10.1/273/cMun_C10;"
    "GC17/229/IE_C17;"
    "GD01/403/;"
    "GE02/507/CNPJ_E02;"
    "GE02.1/508/CNPJ_E02;"
    "GE02.2/208/CNPJ_E02;"
    "GE03/237/CPF_E03;"
    "GE10/274/cMun_E10;"
    "GE10.1/275/cMun_E10;"
    "GE10.2/509/cMun_E10;"
    "GE14/510/cPais_E14;"
    "GE14.1/511/cPais_E14;"
    "GE17/210/IE_E17;"
    "GF02/512/CNPJ_F02;"
    "GF02a/540/CPF_F02a [TvizNFeGF02_a];"
    "GF07/513/cMun_F07;"
    "GF07.1/276/cMun_F07;"
    "GF07.2/277/cMun_F07;"
    "GG02/514/CNPJ_G02;"
    "GG02a/541/CPF_G02a [TvizNFeGG02_a];"
    "GG07/515/cMun_G07;"
    "GG07.1/279/cMun_G07;"
    "GG07.2/279/cMun_G07;"
    "GI03/611/cEAN_I03;"
    "GI12/612/cEANTrib_I12;"
    "GI08/518/CFOP_I08;"
    "GI08.1/519/CFOP_I08;"
    "GI08.2/520/CFOP_I08;"
    "GI08.3/521/CFOP_I08;"
    "GI08.4/522/CFOP_I08;"
    "GI08.5/523/CFOP_I08;"
    "GI08.7/525/CFOP_I08;"
    "GI08.8/526/CFOP_I08;"
    "GN12/527/CST_N12;"
    "GN17/528/vICMS_N17;"
    "GU01/530/;"
    "GU05/287/cMunFG_U05;"
    "GX04/542/CNPJ_X04;"
    "GX05/543/CPF_X05;"
    "GX07/559/UF_X10;"
    "GX17/288/cMunFG_X17;"
    "GI01//;"
    "GI18//;"
    "GY01//;"
    "GN28/625/motDesICMS_N28;"
    "GN28.1/626/motDesICMS_N28;"
    "GN28.2/627/motDesICMS_N28;"
    "GW03/531/;"
    "GW04/532/;"
    "GW05/533/;"
    "GW06/534/;"
    "GW07/564/;"
    "GW08/535/;"
    "GW09/536/;"
    "GW10/537/;"
    "GW12/538/;"
    "GW11/601/vII_P04;"
    "GW13/602/vPIS_Q09;"
    "GW14/603/vCOFINS_S11;"
    "GW15/604/vOutro_I17a;"
    "GW18/605/vProd_I11;"
    "GW19/606/vBC_U02;"
    "GW20/607/vISSQN_U04;"
    "GW21/608/vPIS_Q09;"
    "GW22/609/vCOFINS_S11;"
    "GI05.2/777/NCM_I05;"
    "GI05.3/471/NCM_I05;";

// vm50
const char* const kConjunto_vm50 =
    "GA03/502/ID_A03;"
    "GB07/266/serie_B07;"
    "GB10.2/506/dSaiEnt_B10;"
    "GB10a/NT 2011.004 (Item 2.1)/hSaiEnt_B10a;"
    "GB12/270/cMunFG_B12;"
    "GB12.1/271/cMunFG_B12;"
    "GB13/547/refNFe_B13;"
    "GB17/548/CNPJ_B17;"
    "GB20d/549/CNPJ_B20d;"
    "GB20e/550/CPF_B20e;"
    "GB20i/552/refCTe_B20i;"
    "GB22/556/tpEmis_B22;"
    "GB22.1/557/tpEmis_B22;"
    "GB23/253/cDV_B23;"
    "GB25/254/finNFe_B25;"
    "GB25.1/255/finNFe_B25;"
    "GB25.2/269/finNFe_B25;"
    "GB26/451/procEmi_B26;"
    "GB28/558/dhCont_B28;"
    "GC02/207/CNPJ_C02;"
    "GC02a/407/CPF_C02a [TvizNFeGC02_a];"
    "GC02a.1/401/CPF_C02a [TvizNFeGC02_a1];"
    "GC10/272/cMun_C10;"
    "GC10.1/273/cMun_C10;"
    "GC17/229/IE_C17;"
    "GD01/403/;"
    "GE02/507/CNPJ_E02;"
    "GE02.1/508/CNPJ_E02;"
    "GE02.2/208/CNPJ_E02;"
    "GE03/237/CPF_E03;"
    "GE10/274/cMun_E10;"
    "GE10.1/275/cMun_E10;"
    "GE10.2/509/cMun_E10;"
    "GE14/510/cPais_E14;"
    "GE14.1/511/cPais_E14;"
    "GE17/210/IE_E17;"
    "GF02/512/CNPJ_F02;"
    "GF02a/540/CPF_F02a [TvizNFeGF02_a];"
    "GF07/513/cMun_F07;"
    "GF07.1/276/cMun_F07;"
    "GF07.2/277/cMun_F07;"
    "GG02/514/CNPJ_G02;"
    "GG02a/541/CPF_G02a [TvizNFeGG02_a];"
    "GG07/515/cMun_G07;"
    "GG07.1/279/cMun_G07;"
    "GG07.2/279/cMun_G07;"
    "GI03/611/cEAN_I03;"
    "GI12/612/cEANTrib_I12;"
    "GI08/518/CFOP_I08;"
    "GI08.1/519/CFOP_I08;"
    "GI08.2/520/CFOP_I08;"
    "GI08.3/521/CFOP_I08;"
    "GI08.4/522/CFOP_I08;"
    "GI08.5/523/CFOP_I08;"
    "GI08.7/525/CFOP_I08;"
    "GI08.8/526/CFOP_I08;"
    "GN12/527/CST_N12 ou CSOSN_N12a;"
    "GN17/528/vICMS_N17;"
    "GU01/530/;"
    "GU05/287/cMunFG_U05;"
    "GX04/542/CNPJ_X04;"
    "GX05/543/CPF_X05;"
    "GX07/559/UF_X10;"
    "GX17/288/cMunFG_X17;"
    "GI01//;"
    "GI18//;"
    "GY01//;"
    "GN28.2/627/motDesICMS_N28;"
    "GW03/531/ [TvizNFeGW03_NT003_2012];"
    "GW04/532/ [TvizNFeGW04_NT003_2012];"
    "GW05/533/ [TvizNFeGW05_NT003_2012];"
    "GW06/534/ [TvizNFeGW06_NT003_2012];"
    "GW07/564/ [TvizNFeGW07_NT003_2012];"
    "GW08/535/ [TvizNFeGW08_NT003_2012];"
    "GW09/536/ [TvizNFeGW09_NT003_2012];"
    "GW10/537/ [TvizNFeGW10_NT003_2012];"
    "GW11/601/vII_P04 [TvizNFeGW11_NT003_2012];"
    "GW12/538/ [TvizNFeGW12_NT003_2012];"
    "GW13/602/vPIS_Q09 [TvizNFeGW13_NT003_2012];"
    "GW14/603/vCOFINS_S11 [TvizNFeGW14_NT003_2012];"
    "GW15/604/vOutro_I17a [TvizNFeGW15_NT003_2012];"
    "GW18/605/vProd_I11 [TvizNFeGW18_NT003_2012];"
    "GW19/606/vBC_U02 [TvizNFeGW19_NT003_2012];"
    "GW20/607/vISSQN_U04 [TvizNFeGW20_NT003_2012];"
    "GW21/608/vPIS_Q09 [TvizNFeGW21_NT003_2012];"
    "GW22/609/vCOFINS_S11 [TvizNFeGW22_NT003_2012];"
    "J02c/615/ [TvizNFeJ02_c_NT003_2012];"
    "GB09.1/228/dEmi_B09 [TvizNFeGB09_1_NT003_2012];"
    "GL101/660/ [TvizNFeGL101_NT003_2012];"
    "GN28/625/motDesICMS_N28 [TvizNFeGN28_NT003_2012];"
    "GN28.1/626/motDesICMS_N28 [TvizNFeGN28_1_NT003_2012];"
    "GI05.2/777/NCM_I05;"
    "GI05.3/471/NCM_I05;"
    "GN16/663/orig_N11 [?GN16];"
    "GB13a/679/refNFe_B13 [TvizNFeGB13a_NT003_2013];"
    "GB13b/680/refNFe_B13 [TvizNFeGB13b_NT003_2013];"
    "GB20/681/refNF_B20 [TvizNFeGB20_NT003_2013];"
    "GB20ha/682/refNFP_B20ha [TvizNFeGB20ha_NT003_2013];"
    "GB20ia/683/refCTe_B20i [TvizNFeGB20ia_NT003_2013];"
    "GB20m/684/refECF_B20m [TvizNFeGB20m_NT003_2013];"
    "GB25.3/678/retNFe_B13 ou cUF_B15 [TvizNFeGB25_3_NT003_2013];"
    "GW16b/685/vTotTrib_W16a [TvizNFeGW16b_NT003_2013];";

// vm50a
const char* const kConjunto_vm50a =
    "GA03/502/ID_A03;"
    "GB06/765/mod_B06;"
    "GB06.1/450/mod_B06;"
    "GB26.1/370/procEmi_B26;"
    "GB07/266/serie_B07;"
    "GB10.3/506/dhSaiEnt_B10;"
    "GB12/270/cMunFG_B12;"
    "GB12.1/271/cMunFG_B12;"
    "GB13/547/refNFe_BA02;"
    "GB17/548/CNPJ_BA06;"
    "GB20d/549/CNPJ_B20d;"
    "GB20e/550/CPF_B20e;"
    "GB20i/552/refCTe_B20i;"
    "GB21.2/710/tpImp_B21;"
    "GB22/556/tpEmis_B22;"
    "GB22.1/711/tpEmis_B22;"
    "GB22.3/570/tpEmis_B22;"
    "GB23/253/cDV_B23;"
    "GB25/254/finNFe_B25;"
    "GB25.1/255/finNFe_B25;"
    "GB25.2/269/finNFe_B25;"
    "GB25.3/254/finNFe_B25;"
    "GB25.4/255/finNfe_B25;"
    "GB25b/794/indPres_B25b;"
    "GB25.7/321/finNFe_B25;"
    "GB26/451/procEmi_B26;"
    "GB28/558/dhCont_B28;"
    "GC02/207/CNPJ_C02;"
    "GC02a/407/CPF_C02a [TvizNFeGC02_a];"
    "GC02a.1/401/CPF_C02a [TvizNFeGC02_a1];"
    "GC10/272/cMun_C10;"
    "GC10.1/273/cMun_C10;"
    "GC17/229/IE_C17;"
    "GC18.14/347/IEST_C18;"
    "GC18.40/363/IEST_C18;"
    "GD01/403/;"
    "GD01.2/369/ProcEmi;"
    "GE02/507/CNPJ_E02;"
    "GE02.1/508/CNPJ_E02;"
    "GE02.2/208/CNPJ_E02;"
    "GE03/237/CPF_E03;"
    "GE10/274/cMun_E10;"
    "GE10.1/275/cMun_E10;"
    "GE10.2/509/cMun_E10 [TvizNFeGE10_2_NT005_2013];"
    "GE14/510/cPais_E14 [TvizNFeGE14_NT005_2013];"
    "GE14.1/511/cPais_E14 [TvizNFeGE14_1_NT005_2013];"
    "GE17/210/IE_E17;"
    "GF02/512/CNPJ_F02;"
    "GF02a/540/CPF_F02a [TvizNFeGF02_a];"
    "GF07/513/cMun_F07;"
    "GF07.1/276/cMun_F07;"
    "GF07.2/277/cMun_F07;"
    "GG02/514/CNPJ_G02;"
    "GG02a/541/CPF_G02a [TvizNFeGG02_a];"
    "GG07/515/cMun_G07;"
    "GG07.1/279/cMun_G07;"
    "GG07.2/279/cMun_G07;"
    "GI03/611/cEAN_I03;"
    "GI12/612/cEANTrib_I12;"
    "GI08/518/CFOP_I08;"
    "GI08.1/519/CFOP_I08;"
    "GI08.2/520/CFOP_I08;"
    "GI08.3/521/CFOP_I08;"
    "GI08.4/732/CFOP_I08;"
    "GI08.5/733/CFOP_I08 [TvizNFeGI08_5_NT005_2013];"
    "GI08.7/525/CFOP_I08;"
    "GI08.8/526/CFOP_I08 [TvizNFeGI08_8_NT005_2013] {vm50};"
    "GI08.9/731/CFOP_I08;"
    "GI08.10/732/CFOP_I08;"
    "GI08.12/327/CFOP_I08;"
    "GI08.13/328/CFOP_I08;"
    "GI17.10/483/vDesc_I17;"
    "GI23.10/376/dDesemb_I23;"
    "GN12/527/CST_N12 ou CSOSN_N12a;"
    "GN17/528/vICMS_N17 [TvizNFeGN17_NT005_2013];"
    "GU01/530/;"
    "GU05.10/287/cMunFG_U05;"
    "GX04/542/CNPJ_X04;"
    "GX05/543/CPF_X05;"
    "GX07/559/UF_X10;"
    "GX17/288/cMunFG_X17;"
    "GI01//;"
    "GI18//;"
    "GY01//;"
    "GW03/531/ [TvizNFeGW03_NT003_2012];"
    "GW04/532/ [TvizNFeGW04_NT003_2012];"
    "GW04.a/795/vICMSDeson_W04a [TvizNFeGW04a];"
    "GW05/533/ [TvizNFeGW05_NT003_2012];"
    "GW06/534/ [TvizNFeGW06_NT003_2012];"
    "GW07/564/ [TvizNFeGW07_NT003_2012];"
    "GW08/535/ [TvizNFeGW08_NT003_2012];"
    "GW09/536/ [TvizNFeGW09_NT003_2012];"
    "GW10/537/ [TvizNFeGW10_NT003_2012];"
    "GW11/601/vII_P04 [TvizNFeGW11_NT003_2012];"
    "GW12/538/ [TvizNFeGW12_NT003_2012];"
    "GI08.20/597/ [TvizNFeGI08_120_NT005_2013];"
    "GI08.30/599/ [TvizNFeGI08_130_NT005_2013];"
    "GW13/602/vPIS_Q09 [TvizNFeGW13_NT003_2012];"
    "GW14/603/vCOFINS_S11 [TvizNFeGW14_NT003_2012];"
    "GW15/604/vOutro_I17a [TvizNFeGW15_NT003_2012];"
    "GW18/605/vProd_I11 [TvizNFeGW18_NT003_2012];"
    "GW19/606/vBC_U02 [TvizNFeGW19_NT003_2012];"
    "GW20/607/vISSQN_U04 [TvizNFeGW20_NT003_2012];"
    "GW21/608/vPIS_Q09 [TvizNFeGW21_NT003_2012];"
    "GW22/609/vCOFINS_S11 [TvizNFeGW22_NT003_2012];"
    "J02c/615/ [TvizNFeJ02_c_NT003_2012];"
    "GB09.1/228/dhEmi_B09 [TvizNFeGB09_1_NT003_2012];"
    "GB09.2/703/dhEmi_B09;"
    "GL101/660/ [TvizNFeGL101_NT003_2012];"
    "GN28/625/motDesICMS_N28 [TvizNFeGN28_NT003_2012];"
    "GN28.1/626/motDesICMS_N28 [TvizNFeGN28_1_NT003_2012];"
    "GE01/719/;"
    "GE03a/720/idEstrangeiro_E03a;"
    "GE03a.1/721/idEstrangeiro_E03a;"
    "GE03a.2/722/indPres_B25b;"
    "GE03a.3/723/idEstrangeiro_E03a;"
    "GE04/724/xNome_E04;"
    "GE05/726/enderDest_E05;"
    "GE12/727/UF_E12;"
    "GE12.1/771/UF_C12;"
    "GE12.2/772/UF_C12;"
    "GE12.3/773/UF_C12;"
    "GE16.a/790/indIEDest_E16a [TvizNFeGE16a];"
    "GE17.1/728/IE_E17;"
    "GE17.2/791/IE_E17;"
    "GE17.3/792/IE_E17;"
    "GI23.b/330/vAFRMM_I23b;"
    "GI23.d/331/CNPJ_I23d;"
    "GI23d.1/332/CNPJ_I23d;"
    "GI23.e/333/UFTerceiro_I23e;"
    "GI29.a/334/nDraw_I29a;"
    "GI50/336/detExport_I50;"
    "GI51/338/nDraw_I51;"
    "GI54/342/chNFe_I54;"
    "GI54.1/343/chNFe_I54;"
    "GL102a/461/pMixGN_L102a;"
    "GLB01.3/350/nRECOPI_LB01;"
    "GN16_04/663/pICMS_N16;"
    "GN16a/351/vICMSOp_N16a;"
    "GN16c/352/vICMSDif_N16c;"
    "GN17_2/528/vICMS_N17;"
    "GN28_2/626/motDesICMS_N28 [TvizNFeGN28_2_NT005_2013];"
    "GO09_10/388/cEnq_O06;"
    "GQ01_2/745/;"
    "GS01_2/748/;"
    "GW16a/685/vTotTrib_W16a;"
    "GW22b/364/vDeducao_W22b;"
    "GW22c/365/vOutro_W22c;"
    "GW22d/366/vDescIncond_W22d;"
    "GW22e/367/vDescCond_W22e;"
    "GW22f/368/vISSRet_W22f;"
    "GX04.1/362/CNPJ_X04;"
    "GZA01/355/;"
    "GZA01.1/356/;"
    "GZB02/359/xNEmp_ZB02;"
    "GI05.10/777/NCM_I05;"
    "GI05.3/471/NCM_I05;"
    "GLA11.10/379/encerrante_LA11;"
    "GLA16.10/380/vEncFin_LA16;"
    "GN16/663/orig_N11 [?GN16];"
    "N16.20/693/orig_N11 [TvizNFeN16_20_NT003_2015];"
    "GW16b/685/vTotTrib_W16a [TvizNFeGW16b_NT003_2013];"
    "GNA01.20/694/ICMSUFDest_NA07 [TvizNFeNA01_20_NT003_2015];"
    "GNA01.30/695/ICMSUFDest_NA07 [TvizNFeNA01_30_NT003_2015];"
    "GNA09.10/697/pICMSInter_NA09 [TvizNFeNA09_10_NT003_2015];"
    "GNA09.30/698/pICMSInter_NA09 [TvizNFeNA09_30_NT003_2015];"
    "NA13.10/793/vFCPUFDest_NA13 [TvizNFeNA13_10_NT003_2015];"
    "W04c.10/798/vFCPUFDest_W04c [TvizNFeW04c_10_NT003_2015];"
    "W04e.10/799/vICMSUFDest_W04e [TvizNFeW04e_10_NT003_2015];"
    "W04g.10/800/vICMSUFRemet_W04g [TvizNFeW04g_10_NT003_2015];"
    "E16a.30/805/indIEDest_E16a [TvizNFeE16a_30_NT003_2015];"
    "N12.70/508/indIEDest_E16a [TvizNFeN12_70_NT003_2015];"
    "N12.80/529/indIEDest_E16a [TvizNFeN12_80_NT003_2015];"
    "N12a.70/600/CSOSN_N12a [TvizNFeN12a_70_NT003_2015];"
    "N23.10/806/vICMSST_N23 [TvizNFeN23_10_NT003_2015];"
    "NA09.20/697/pICMSInter_NA09 [TvizNFeNA09_20_NT003_2015];"
    "NA11.10/699/pICMSInterPart_NA11 [TvizNFeNA11_10_NT003_2015];"
    "GW16/610/vNF_W16 [?GW16] {vm50};"
    "BA02.40/316/refNFe_BA02 [TvizNFeBA02_40_NT015_002];"
    "U14.10/389/cMun_U14 [TvizNFeU14_10_NT015_002];"
    "B09.30/315/dhEmi_B09 [TvizNFeB09_30_NT015_002];"
    "G07.20/278/cMun_G07 [TvizNFeG07_20_NT015_002];"
    "I08.190/701/CFOP_I08 [TvizNFeI08_190_NT015_002];";

// Derives the class name that an entry may leave out: "GB10.2" becomes "TvizNFeGB10_2", and "GA03"
// becomes "TvizNFeGA03". An entry whose class is named differently has to give it in brackets, as
// GB09.1 does in the vm40 set with TvizNFeGB09.
std::string ClassePadrao(const std::string& aCodigo) {
  std::string c = "TvizNFe" + aCodigo;
  // A point can't be part of a C++ class name, so every one is replaced. The loop works by
  // reference and changes c in place.
  for (char& ch : c)
    if (ch == '.') ch = '_';
  return c;
}

// The view may point into a temporary, such as the substr results in Ler. Building a string of its
// own here means the result doesn't depend on that temporary.
std::string Apara(std::string_view s) { return std::string(rtl::TrimSet(s, " ")); }

// Reads one set from left to right and returns its registrations in the same order, which later is
// the order of execution. The marks at the end of an entry are cut off from the right, first the
// version and then the class, until only "code/rejection code/field" is left to be split. aVersao
// is the version for entries without a mark; aEsquema serves only to settle the two "?" classes.
std::vector<TvizRegistroRegra> Ler(const char* aConjunto, TVersaoManual aVersao, TVersaoEsquema aEsquema) {
  std::vector<TvizRegistroRegra> r;
  std::string texto(aConjunto);
  std::size_t ini = 0;
  while (ini < texto.size()) {
    // Every entry, the last one included, has to end with a semicolon. Without it find would
    // return npos, fim + 1 would wrap to 0, and the loop would start again at the first entry. For
    // the same reason no semicolon may occur inside an entry.
    std::size_t fim = texto.find(';', ini);
    std::string e = texto.substr(ini, fim - ini);
    ini = fim + 1;
    TvizRegistroRegra reg;
    reg.VersaoManual = aVersao;
    // This has to come before the class is read. The mark stands behind the bracket, and the class
    // step erases everything from the bracket on, so in the other order the mark would be lost and
    // the entry would keep aVersao. In the sets only GI08.8 and GW16 of vm50a carry it.
    if (auto p = e.find(" {vm50}"); p != std::string::npos) {
      reg.VersaoManual = vizNFeUtils::vm50;
      e.erase(p);
    }
    if (auto p = e.find(" ["); p != std::string::npos) {
      // Skips the blank and the bracket and stops before the closing one. For "GW16/610/vNF_W16
      // [?GW16]" p is 16 and the closing bracket is at 23, so five characters are taken from 18:
      // "?GW16".
      reg.Classe = e.substr(p + 2, e.find(']', p) - p - 2);
      e.erase(p);
    }
    // Both slashes must be present even when nothing stands between or after them. In "GI01//"
    // they are at 4 and 5, so the rejection code and the field come out empty and only the code is
    // filled.
    std::size_t b1 = e.find('/'), b2 = e.find('/', b1 + 1);
    reg.Codigo = e.substr(0, b1);
    reg.CodMensagem = Apara(e.substr(b1 + 1, b2 - b1 - 1));
    reg.Campo = Apara(e.substr(b2 + 1));
    // An empty class means that the entry had no bracket. The test comes before the two "?"
    // comparisons, which only names given in brackets can match.
    if (reg.Classe.empty()) reg.Classe = ClassePadrao(reg.Codigo);
    // The "?" names are placeholders and have to be replaced here, as CriarRegra is given whatever
    // is in Classe. The choice goes by schema package and not by manual version: GN16 is in both
    // the vm50 and the vm50a set, and only pl_006s selects the NT006_2013 class.
    if (reg.Classe == "?GN16")
      reg.Classe = aEsquema == vizNFeUtils::pl_006s ? "TvizNFeGN16_NT006_2013" : "TvizNFeGN16_NT005_2012";
    if (reg.Classe == "?GW16")
      reg.Classe = aEsquema == vizNFeUtils::pl_008a ? "TvizNFeGW16_NT005_2013" : "TvizNFeGW16_NT003_2012";
    // Comes after the version mark has been read, because the wording can depend on the version,
    // as it does for GC02a.1.
    reg.Mensagem = MensagemDaRegra(reg.Codigo, reg.CodMensagem, reg.VersaoManual);
    r.push_back(std::move(reg));
  }
  return r;
}

}  // namespace

// Returns a new list on each call and creates no rule objects. For rkViz the schema plays no part;
// for other kinds it decides which set is read.
std::vector<TvizRegistroRegra> RegrasDoConjunto(TTipoRegraKind aTipo, TVersaoEsquema aVersaoEsquema) {
  if (aTipo == rkViz) {
    std::vector<TvizRegistroRegra> r;
    // These four have no field, rejection code or message, and their version is vm50 whatever the
    // schema. "Viz1" gets the class TvizNFeViz1.
    for (const char* c : {"Viz1", "Viz2", "Viz3", "Viz4"})
      r.push_back({c, "", "", "", ClassePadrao(c), vizNFeUtils::vm50});
    return r;
  }
  // Several schema packages can lead to one manual version, so the schema itself is passed on to
  // Ler too; the version alone would not be enough to settle the "?" classes.
  switch (vizNFeUtils::VersaoEsquemaToVersaoManual(aVersaoEsquema)) {
    case vizNFeUtils::vm40: return Ler(kConjunto_vm40, vizNFeUtils::vm40, aVersaoEsquema);
    case vizNFeUtils::vm50: return Ler(kConjunto_vm50, vizNFeUtils::vm50, aVersaoEsquema);
    case vizNFeUtils::vm50a: return Ler(kConjunto_vm50a, vizNFeUtils::vm50a, aVersaoEsquema);
    // A schema whose manual version has no set gives an empty list. AplicarRegras then runs
    // nothing and raises nothing.
    default: return {};
  }
}

// The empty code is ruled out first because find reports an empty text as found at 0, which would
// skip such a rule under any list. A longer code in the list also covers the shorter ones it
// begins with: "GI08.12" skips GI08.1 and GI08 too, while "GI08" alone leaves GI08.1 running. The
// list needs no particular separator.
bool TvizControllerRulesNFe::Exceptuada(const std::string& aCodigo, const std::string& aExcecoes) {
  // A plain, case-sensitive search: texts written for the original skip the same rules ("GW16b"
  // skips GW16 as well).
  return !aCodigo.empty() && aExcecoes.find(aCodigo) != std::string::npos;
}

// Works in two passes, so that a class missing anywhere in the set is noticed before the first
// rule has run.
void TvizControllerRulesNFe::AplicarRegras(TTipoRegraKind aTipoRegra) {
  for (const auto& reg : RegrasDoConjunto(aTipoRegra, fVersaoEsquema)) {
    auto regra = CriarRegra(reg.Classe, reg.Codigo, reg.Campo, reg.CodMensagem, reg.Mensagem, reg.VersaoManual);
    // CriarRegra answers with an empty pointer for a class it can't create. The log directory is
    // taken from the data sets only when there are some; otherwise the exception gets an empty
    // one. An excepted rule needs its class as well, since exceptions are looked at only in the
    // second pass.
    if (!regra)
      throw vizNFe::EvizNFeRuleException("Classe de regra não encontrada: " + reg.Classe,
                                         fNFeDataSets ? fNFeDataSets->DiretorioLogErro : std::string());
    fListRules.push_back(std::move(regra));
  }
  try {
    for (auto& regra : fListRules) {
      // Has to be set before execute, and all rules get the same pointer, so they look at the same
      // document data.
      regra->DataSet = fNFeDataSets;
      // The registrations are gone by now, so the rule's own Name() is what is searched for in the
      // exceptions.
      if (Exceptuada(regra->Name(), fExcecoesDeRegras)) continue;
      regra->execute();
    }
  } catch (...) {
    // An exception from a rule ends the run, and the rules after it are not executed. The list is
    // emptied before the same exception goes on to the caller.
    fListRules.clear();
    throw;
  }
  // The list is a member and the first pass only appends to it. Rules left here would be executed
  // again by the next call, together with the new ones.
  fListRules.clear();
}

}  // namespace vizNFeModel
