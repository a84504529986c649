// The tax authority's 183 rules of manual 5.0a applied to one saved 3.10 document of 20 items, as
// the document set does on save (a new controller and new rule objects per document).
// Goal: at least 1,000 documents per second on one core.
#include <benchmark/benchmark.h>

#include <ctime>
#include <stdexcept>
#include <string>

#include "fiscalkit/nfe_model/TvizControllerRulesNFe.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"

namespace {

namespace nu = vizNFeUtils;
using namespace vizNFeModel;

// A 3.10 document of 20 items that passes the whole set, emitted an hour ago.
std::string Documento() {
  std::time_t t = std::time(nullptr) - 4 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char emissao[32];
  std::strftime(emissao, sizeof emissao, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  std::string s =
      "INCLUIR\nversao_A02=3.10\ncUF_B02=35\ncNF_B03=12345678\nnatOp_B04=VENDA\nindPag_B05=0\nmod_B06=55\n"
      "serie_B07=1\nnNF_B08=1001\ndhEmi_B09=" +
      std::string(emissao) +
      "\ntpNF_B11=1\nidDest_B11a=1\ncMunFG_B12=3550308\ntpImp_B21=1\ntpEmis_B22=1\ntpAmb_B24=2\nfinNFe_B25=1\n"
      "indFinal_B25a=0\nindPres_B25b=1\nprocEmi_B26=0\nverProc_B27=K\nCNPJ_C02=12345678000195\nxNome_C03=EMITENTE\n"
      "xLgr_C06=RUA A\nnro_C07=1\nxBairro_C09=CENTRO\ncMun_C10=3550308\nxMun_C11=SAO PAULO\nUF_C12=SP\n"
      "IE_C17=123456789012\nCRT_C21=3\nCNPJ_E02=98765432000198\nxNome_E04=DESTINO\nxLgr_E06=RUA B\nnro_E07=2\n"
      "xBairro_E09=CENTRO\ncMun_E10=3509502\nxMun_E11=CAMPINAS\nUF_E12=SP\ncPais_E14=1058\nindIEDest_E16a=1\n"
      "IE_E17=244123456111\nvBC_W03=200.00\nvICMS_W04=24.00\nvProd_W07=200.00\nvNF_W16=200.00\nmodFrete_X02=9\n";
  for (int i = 1; i <= 20; ++i)
    s += "INCLUIRITEM\nnItem_H02=" + std::to_string(i) +
         "\ncProd_I02=1001\nxProd_I04=CARNE\nNCM_I05=02013000\nCFOP_I08=5101\nuCom_I09=KG\nqCom_I10=1.0000\n"
         "vUnCom_I10a=10.00\nvProd_I11=10.00\nuTrib_I13=KG\nqTrib_I14=1.0000\nvUnTrib_I14a=10.00\nindTot_I17b=1\n"
         "orig_N11=0\nCST_N12=00\nmodBC_N13=3\nvBC_N15=10.00\npICMS_N16=12.00\nvICMS_N17=1.20\nCST_Q06=07\n"
         "CST_S06=07\nSALVARITEM\n";
  return s + "SALVAR\n";
}

void BM_Regras183Itens20(benchmark::State& state) {
  TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";
  conv.VersaoEsquema = nu::pl_008i2;
  conv.SetTXT(Documento());
  TvizNFeDataSets& ds = conv.ConverterDataSet();
  for (auto _ : state) {
    TvizControllerRulesNFe c;
    c.SetNFeDataSet(&ds.Package());
    c.SetVersaoEsquema(nu::pl_008i2);
    c.AplicarRegras(rkSefaz);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Regras183Itens20)->Unit(benchmark::kMicrosecond);

}  // namespace
