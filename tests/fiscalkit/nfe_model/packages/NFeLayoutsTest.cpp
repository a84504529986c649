// The 1.10, 2.00 and 3.10 schema packages: each row writes one small document in one package and
// pins what that layout writes differently from its neighbours.
#include <gtest/gtest.h>

#include <string>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"

using namespace vizNFeModel;
namespace nu = vizNFeUtils;

namespace {

const std::string kDict = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";

// One document of one item with the fields every old layout needs; aHeader and aItem are TX2 lines
// added to the document and to the item (a field given again takes the later value).
std::string Doc(const std::string& aHeader, const std::string& aItem) {
  return "INCLUIR\nversao_A02=2.00\ncUF_B02=35\ncNF_B03=123\nnatOp_B04=VENDA\nindPag_B05=0\nmod_B06=55\n"
         "serie_B07=1\nnNF_B08=1001\ndEmi_B09=2012-05-10\ndhEmi_B09=2012-05-10T10:00:00-03:00\ntpNF_B11=1\n"
         "cMunFG_B12=3550308\ntpImp_B21=1\ntpEmis_B22=1\ntpAmb_B24=2\nfinNFe_B25=1\nprocEmi_B26=0\nverProc_B27=K\n"
         "CNPJ_C02=12345678000195\nxNome_C03=EMITENTE\nxLgr_C06=RUA A\nnro_C07=1\nxBairro_C09=CENTRO\n"
         "cMun_C10=3550308\nxMun_C11=SAO PAULO\nUF_C12=SP\nIE_C17=123456789012\nCRT_C21=3\n"
         "xNome_E04=DESTINO\nxLgr_E06=RUA B\nnro_E07=2\nxBairro_E09=CENTRO\ncMun_E10=3509502\nxMun_E11=CAMPINAS\n"
         "UF_E12=SP\n" +
         aHeader +
         "INCLUIRITEM\nnItem_H02=1\ncProd_I02=1001\nxProd_I04=CARNE\nNCM_I05=02013000\nCFOP_I08=5101\n"
         "uCom_I09=KG\nqCom_I10=1.0000\nvUnCom_I10a=10.00\nvProd_I11=10.00\nuTrib_I13=KG\nqTrib_I14=1.0000\n"
         "vUnTrib_I14a=10.00\nindTot_I17b=1\norig_N11=0\nCST_N12=00\nCST_Q06=01\nCST_S06=01\n" +
         aItem + "SALVARITEM\nSALVAR\n";
}

std::string Write(nu::TVersaoEsquema aVersao, const std::string& aHeader, const std::string& aItem) {
  TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = kDict;
  conv.VersaoEsquema = aVersao;
  conv.SetTXT(Doc(aHeader, aItem));
  return conv.Converter();
}

struct Row {
  nu::TVersaoEsquema pkg;
  const char* header;
  const char* item;
  const char* present;  // must be in the XML ("" = no check)
  const char* absent;   // must not be in the XML ("" = no check)
};

void Check(const std::vector<Row>& aRows) {
  for (const auto& r : aRows) {
    const std::string where = nu::VersaoEsquemaToStr(r.pkg) + " | " + r.header + " | " + r.item;
    std::string xml;
    try {
      xml = Write(r.pkg, r.header, r.item);
    } catch (const std::exception& e) {
      ADD_FAILURE() << where << ": " << e.what();
      continue;
    }
    if (*r.present) {
      EXPECT_NE(xml.find(r.present), std::string::npos) << where << "\nwants " << r.present << "\n" << xml;
    }
    if (*r.absent) {
      EXPECT_EQ(xml.find(r.absent), std::string::npos) << where << "\nno " << r.absent << "\n" << xml;
    }
  }
}

#define ST_RET "vBCSTRet_N26=1.00\n"
#define ICMS51 "CST_N12=51\nvBC_N15=10.00\npICMS_N16=12.00\nvICMSOp_N16a=1.20\nvICMS_N17=1.20\n"
#define IPI50 \
  "CST_O09=50\ncEnq_O06=999\nvBC_O10=10.00\npIPI_O13=5.00\nqUnid_O11=1.0000\nvUnid_O12=0.5000\nvIPI_O14=0.50\n"

TEST(NFeLayouts, IcmsMembers) {
  Check({
      // 1.10 knows no ST-retained member: 41 is always ICMS40 with origin and code only.
      {nu::pl_005c, "", "CST_N12=41\n" ST_RET, "<ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40></ICMS>", ""},
      // 2.00: 41 turns into ICMSST only on the retained base/value or the destination base.
      {nu::pl_006e, "", "CST_N12=41\nvICMSSTDest_N32=1.00\n", "<ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40>",
       "<ICMSST>"},
      {nu::pl_006e, "", "CST_N12=41\n" ST_RET,
       "<ICMS><ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>1.00</vBCSTRet></ICMSST>", ""},
      {nu::pl_006e, "", "CST_N12=10\nUFST_N24=PR\n",
       "<ICMS><ICMSPart><orig>0</orig><CST>10</CST><UFST>PR</UFST></ICMSPart>", "<ICMS10>"},
      {nu::pl_006e, "", "CST_N12=10\nUFST_N24=PR\nCSOSN_N12a=900\n",
       "<ICMS><ICMSSN900><orig>0</orig><CSOSN>900</CSOSN></ICMSSN900></ICMS>", "<ICMSPart>"},
      {nu::pl_006e, "", "CST_N12=\nCSOSN_N12a=102\n",
       "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>", ""},
      {nu::pl_006e, "", "CST_N12=\n", "<imposto><PIS>", "<ICMS>"},
      {nu::pl_006e, "", "CST_N12=40\nvICMSDeson_N27a=5.00\nmotDesICMS_N28=9\n",
       "<ICMS40><orig>0</orig><CST>40</CST><motDesICMS>9</motDesICMS></ICMS40>", ""},
      // 3.10: deferral fields inside ICMS51 and the relief value in the relieved members.
      {nu::pl_006e, "", ICMS51, "<pICMS>12.00</pICMS><vICMS>1.20</vICMS></ICMS51>", "<vICMSOp>"},
      {nu::pl_008a, "", ICMS51, "<pICMS>12.00</pICMS><vICMSOp>1.20</vICMSOp><vICMS>1.20</vICMS></ICMS51>", ""},
      {nu::pl_008a, "", "CST_N12=40\nvICMSDeson_N27a=5.00\nmotDesICMS_N28=9\n",
       "<ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>5.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS40>", ""},
      // 3.10 (pl_008g on): interstate destination ICMS after the other taxes.
      {nu::pl_008g, "", "vBCUFDest_NA03=10.00\n", "<ICMSUFDest><vBCUFDest>10.00</vBCUFDest></ICMSUFDest></imposto>",
       ""},
      {nu::pl_006e, "", "cProdANP_L102=320102001\nUFCons_L120=SP\n", "<UFCons>SP</UFCons></comb>", ""},
  });
}

TEST(NFeLayouts, PisCofinsAndIpi) {
  Check({
      {nu::pl_005f, "", "CST_Q06=05\n", "<PIS><PISNT><CST>05</CST></PISNT></PIS>", ""},
      {nu::pl_005f, "", "CST_Q06=50\nvBC_Q07=10.00\npPIS_Q08=1.65\nvPIS_Q09=0.17\n",
       "<PIS><PISOutr><CST>50</CST><vBC>10.00</vBC><pPIS>1.65</pPIS><vPIS>0.17</vPIS></PISOutr></PIS>", ""},
      {nu::pl_006g, "", "CST_S06=99\n", "<COFINS><COFINSOutr><CST>99</CST></COFINSOutr></COFINS>", ""},
      // 3.10 leaves PIS and COFINS out when the item has no code.
      {nu::pl_008a, "", "CST_Q06=\nCST_S06=\n", "</ICMS></imposto>", "<PIS>"},
      // 2.00 writes the rate after the base; 1.10 after the unit value.
      {nu::pl_006e, "", IPI50,
       "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>10.00</vBC><pIPI>5.00</pIPI><qUnid>1.0000</"
       "qUnid><vUnid>0.5000</vUnid><vIPI>0.50</vIPI></IPITrib></IPI>",
       ""},
      {nu::pl_005c, "", IPI50,
       "<IPITrib><CST>50</CST><vBC>10.00</vBC><qUnid>1.0000</qUnid><vUnid>0.5000</vUnid><pIPI>5.00</pIPI><vIPI>0.50</"
       "vIPI></IPITrib>",
       ""},
      {nu::pl_006e, "", "cEnq_O06=999\n", "", "<IPI>"},
  });
  // The 2.00 base knows only 01-09 and 99: a code of the long list is refused, not written empty.
  // An item that lacks both codes names the first of its taxes, PIS.
  const struct {
    nu::TVersaoEsquema pkg;
    const char* item;
    const char* message;
  } refused[] = {
      {nu::pl_006e, "CST_Q06=50\n", "CST 50 não previsto para o grupo PIS."},
      {nu::pl_005a, "CST_Q06=\nCST_S06=\n", "CST  não previsto para o grupo PIS."},
  };
  for (const auto& r : refused) {
    try {
      Write(r.pkg, "", r.item);
      ADD_FAILURE() << nu::VersaoEsquemaToStr(r.pkg) << " " << r.item;
    } catch (const vizNFe::EvizNFeDataSetException& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
  }
}

#define NREF(x) "INCLUIRPARTE=NREF\n" x "SALVARPARTE=NREF\n"
#define CHAVE_REF "35120512345678000195550010000009991000012347"

TEST(NFeLayouts, KeyIdeAndReferences) {
  Check({
      // Layout 2.00 fills cNF to 8 digits (emission type in the key); 1.10 to 9.
      {nu::pl_006e, "", "", "<cNF>00000123</cNF>", ""},
      {nu::pl_005a, "", "", "<cNF>000000123</cNF>", ""},
      // A document issued by the tax office: 2.00 keys it on that CNPJ only for an emitter with a CPF;
      // 3.10 whenever it is there.
      {nu::pl_006e, "CNPJ_D02=11222333000181\n", "", "Id=\"NFe351205123456780001955", ""},
      {nu::pl_006e, "CNPJ_D02=11222333000181\nCPF_C02a=12345678909\n", "", "Id=\"NFe351205112223330001815", ""},
      {nu::pl_008a, "CNPJ_D02=11222333000181\n", "", "Id=\"NFe351205112223330001815", ""},
      // 2.00: references between the two lists of ide; 3.10: last.
      {nu::pl_006e, "hSaiEnt_B10a=10:00:00\n" NREF("refNFe_B13=" CHAVE_REF "\n"), "",
       "<hSaiEnt>10:00:00</hSaiEnt><tpNF>1</tpNF><cMunFG>3550308</cMunFG><NFref><refNFe>" CHAVE_REF
       "</refNFe></NFref><tpImp>",
       ""},
      {nu::pl_008a, NREF("refNFe_BA02=" CHAVE_REF "\n"), "",
       "<verProc>K</verProc><NFref><refNFe>" CHAVE_REF "</refNFe></NFref></ide>", ""},
      // One reference per record: the first kind that gives a text.
      {nu::pl_006e, NREF("refNFe_B13=" CHAVE_REF "\ncUF_B15=35\n"), "", "<NFref><refNFe>" CHAVE_REF "</refNFe></NFref>",
       "<refNF>"},
      {nu::pl_006e, NREF("mod_B20k=2D\nnECF_B20l=1\nnCOO_B20m=123\n"), "",
       "<NFref><refECF><mod>2D</mod><nECF>1</nECF><nCOO>123</nCOO></refECF></NFref>", ""},
  });
}

TEST(NFeLayouts, RecipientAndPlaces) {
  Check({
      // 3.10: a recipient without a document number gets the empty foreign id when it is abroad,
      // is not a taxpayer without IE, or the operation is an export.
      {nu::pl_008a, "UF_E12=EX\n", "", "<dest><idEstrangeiro/><xNome>DESTINO</xNome>", ""},
      {nu::pl_008a, "UF_E12=EX\nCPF_E03=12345678909\n", "", "<dest><CPF>12345678909</CPF><xNome>", "<idEstrangeiro/>"},
      {nu::pl_008a, "indIEDest_E16a=9\n", "", "<dest><idEstrangeiro/>", ""},
      {nu::pl_008a, "indIEDest_E16a=2\n", "", "<dest><xNome>", "<idEstrangeiro/>"},
      {nu::pl_008a, "indIEDest_E16a=2\nidDest_B11a=3\n", "", "<dest><idEstrangeiro/>", ""},
      {nu::pl_006e, "UF_E12=EX\nemail_E19=a@b.com.br\n", "", "</enderDest><email>a@b.com.br</email></dest>",
       "<idEstrangeiro"},
      // 3.10: a pickup or delivery place without CNPJ/CPF opens with an empty CNPJ.
      {nu::pl_008a, "xLgr_F03=RUA C\nnro_F04=3\n", "", "<retirada><CNPJ/><xLgr>RUA C</xLgr><nro>3</nro></retirada>",
       ""},
      {nu::pl_008a, "CPF_F02a=12345678909\nxLgr_F03=RUA C\n", "", "<retirada><CPF>12345678909</CPF><xLgr>RUA C</xLgr>",
       "<CNPJ/>"},
      {nu::pl_008a, "xLgr_G03=RUA D\n", "", "<entrega><CNPJ/><xLgr>RUA D</xLgr></entrega>", ""},
      {nu::pl_006e, "xLgr_F03=RUA C\n", "", "<retirada><xLgr>RUA C</xLgr></retirada>", "<CNPJ/>"},
  });
}

TEST(NFeLayouts, ItemsTotalsAndAdditions) {
  Check({
      // Approximate tax total from pl_006r on, per item and in ICMSTot.
      {nu::pl_006r, "vNF_W16=10.00\nvTotTrib_W16a=3.00\n", "vTotTrib_M02=3.00\n",
       "<imposto><vTotTrib>3.00</vTotTrib><ICMS>", ""},
      {nu::pl_006r, "vNF_W16=10.00\nvTotTrib_W16a=3.00\n", "", "<vNF>10.00</vNF><vTotTrib>3.00</vTotTrib></ICMSTot>",
       ""},
      {nu::pl_006q, "vTotTrib_W16a=3.00\n", "vTotTrib_M02=3.00\n", "", "<vTotTrib>"},
      // FCI number from pl_006s on; 3.10 renumbers the order fields.
      {nu::pl_006s, "", "xPed_I30=P1\nnFCI_I70=ABC\n", "<xPed>P1</xPed><nFCI>ABC</nFCI></prod>", ""},
      {nu::pl_006r, "", "xPed_I30=P1\nnFCI_I70=ABC\n", "<xPed>P1</xPed></prod>", "<nFCI>"},
      {nu::pl_008a, "", "xPed_I60=P1\nnItemPed_I61=2\n", "<xPed>P1</xPed><nItemPed>2</nItemPed></prod>", ""},
      // 3.10: NVE codes after NCM (an empty record adds nothing); CEST from pl_008g on.
      {nu::pl_008a, "", "INCLUIRPARTE=NVE\nNVE_I05a=AA0001\nSALVARPARTE=NVE\nINCLUIRPARTE=NVE\nSALVARPARTE=NVE\n",
       "<NCM>02013000</NCM><NVE>AA0001</NVE><CFOP>", ""},
      {nu::pl_008g, "", "CEST_I05c=0100100\n", "<NCM>02013000</NCM><CEST>0100100</CEST><CFOP>", ""},
      {nu::pl_008a, "", "CEST_I05c=0100100\n", "", "<CEST>"},
      // 3.10: returned-goods IPI after imposto, without pDevol when only the value is there.
      {nu::pl_008a, "", "vIPIDevol_UA04=1.00\n",
       "</imposto><impostoDevol><IPI><vIPIDevol>1.00</vIPIDevol></IPI></impostoDevol></det>", "<pDevol>"},
      // Fuel: 2.00 codes, 3.10 codes, pump readings from pl_008g on.
      {nu::pl_006e, "", "cProdANP_L102=320102001\nqBCProd_L106=1.0000\n",
       "<comb><cProdANP>320102001</cProdANP><CIDE><qBCProd>1.0000</qBCProd></CIDE></comb>", ""},
      {nu::pl_008g, "", "cProdANP_LA02=320102001\nnBico_LA12=1\n",
       "<comb><cProdANP>320102001</cProdANP><encerrante><nBico>1</nBico></encerrante></comb>", ""},
      {nu::pl_008f, "", "cProdANP_LA02=320102001\nnBico_LA12=1\n", "<comb><cProdANP>320102001</cProdANP></comb>",
       "<encerrante>"},
      // pl_008g: destination-state ICMS totals right after the relief total.
      {nu::pl_008g, "vICMSDeson_W04a=0.00\nvFCPUFDest_W04c=1.00\nvBCST_W05=0.00\n", "",
       "<vICMSDeson>0.00</vICMSDeson><vFCPUFDest>1.00</vFCPUFDest><vBCST>0.00</vBCST>", ""},
      {nu::pl_008a, "vICMSDeson_W04a=0.00\nvFCPUFDest_W04c=1.00\n", "", "<vICMSDeson>0.00</vICMSDeson>",
       "<vFCPUFDest>"},
      // Export places: 2.00 boarding names, 3.10 exit names.
      {nu::pl_006e, "UFEmbarq_ZA02=SP\nxLocEmbarq_ZA03=SANTOS\n", "",
       "<exporta><UFEmbarq>SP</UFEmbarq><xLocEmbarq>SANTOS</xLocEmbarq></exporta>", ""},
      {nu::pl_008a, "UFSaidaPais_ZA02=SP\nxLocExporta_ZA03=SANTOS\n", "",
       "<exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>SANTOS</xLocExporta></exporta>", ""},
      // Sugar cane (2.00 on): a daily supply without quantity is skipped.
      {nu::pl_006e, "safra_ZC02=2012\nINCLUIRPARTE=FORDIA\ndia_ZC05=1\nSALVARPARTE=FORDIA\n", "",
       "<cana><safra>2012</safra></cana>", "<forDia"},
      {nu::pl_006e, "safra_ZC02=2012\nINCLUIRPARTE=FORDIA\ndia_ZC05=1\nqtde_ZC06=5.0\nSALVARPARTE=FORDIA\n", "",
       "<cana><safra>2012</safra><forDia dia=\"1\"><qtde>5.0</qtde></forDia></cana>", ""},
  });
}

}  // namespace
