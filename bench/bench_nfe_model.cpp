// TX2 -> XML of layout 4.00: a batch of 1,000 documents of 20 items each.
#include <benchmark/benchmark.h>

#include <string>

#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"

namespace {

std::string Document(int n) {
  std::string t = "INCLUIR\nversao_A02=4.00\ncUF_B02=35\ncNF_B03=" + std::to_string(1000 + n) +
                  "\nnatOp_B04=VENDA\nmod_B06=55\nserie_B07=1\nnNF_B08=" + std::to_string(n + 1) +
                  "\ndhEmi_B09=2024-05-10T10:00:00-03:00\ntpNF_B11=1\nidDest_B11a=1\ncMunFG_B12=3550308\ntpImp_B21=1\n"
                  "tpEmis_B22=1\ntpAmb_B24=2\nfinNFe_B25=1\nindFinal_B25a=0\nindPres_B25b=1\nprocEmi_B26=0\n"
                  "verProc_B27=Korda\nCNPJ_C02=12345678000195\nxNome_C03=FRIGORIFICO & CIA\nxLgr_C06=RUA A\n"
                  "nro_C07=1\nxBairro_C09=CENTRO\ncMun_C10=3550308\nxMun_C11=SAO PAULO\nUF_C12=SP\nIE_C17=123\n"
                  "CRT_C21=3\nCNPJ_E02=98765432000198\nxNome_E04=CLIENTE\nxLgr_E06=RUA B\nnro_E07=2\n"
                  "xBairro_E09=CENTRO\ncMun_E10=3550308\nxMun_E11=SAO PAULO\nUF_E12=SP\nindIEDest_E16a=1\n"
                  "IE_E17=456\n";
  for (int i = 1; i <= 20; ++i) {
    t += "INCLUIRITEM\nnItem_H02=" + std::to_string(i) +
         "\ncProd_I02=100" + std::to_string(i) +
         "\ncEAN_I03=SEM GTIN\nxProd_I04=CARNE BOVINA\nNCM_I05=02013000\nCFOP_I08=5101\nuCom_I09=KG\n"
         "qCom_I10=10.0000\nvUnCom_I10a=25.00\nvProd_I11=250.00\ncEANTrib_I12=SEM GTIN\nuTrib_I13=KG\n"
         "qTrib_I14=10.0000\nvUnTrib_I14a=25.00\nindTot_I17b=1\norig_N11=0\nCST_N12=00\nmodBC_N13=3\n"
         "vBC_N15=250.00\npICMS_N16=12.00\nvICMS_N17=30.00\nCST_Q06=01\nvBC_Q07=250.00\npPIS_Q08=1.65\n"
         "vPIS_Q09=4.13\nCST_S06=01\nvBC_S07=250.00\npCOFINS_S08=7.60\nvCOFINS_S11=19.00\n"
         "INCLUIRPARTE=I80\nnLote_I81=L1\nqLote_I82=10.000\ndFab_I83=2024-05-01\ndVal_I84=2024-06-01\n"
         "SALVARPARTE=I80\nSALVARITEM\n";
  }
  t += "vBC_W03=5000.00\nvICMS_W04=600.00\nvProd_W07=5000.00\nvNF_W16=5000.00\nmodFrete_X02=9\n"
       "tPag_YA02=01\nvPag_YA03=5000.00\nSALVAR\n";
  return t;
}

void BM_Tx2ToXml_1000x20(benchmark::State& state) {
  std::string batch;
  for (int n = 0; n < 1000; ++n) batch += Document(n);
  for (auto _ : state) {
    vizNFeModel::TvizNFeConvTXTDataSet conv;
    conv.XMLDicionario = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";
    conv.SetTXT(batch);
    std::string xml = conv.Converter();
    benchmark::DoNotOptimize(xml);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Tx2ToXml_1000x20)->Unit(benchmark::kMillisecond);

}  // namespace
