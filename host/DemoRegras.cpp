// The tour's step of the NF-e validation rules: the invoice's 4.00 batch converted with the kit's
// technical rules on, then a document of layout 3.10 checked against the 183 rules of manual 5.0a,
// once as written and once with a series reserved for another use.
#include <ctime>
#include <stdexcept>
#include <string>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe_model/TvizControllerRulesNFe.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"
#include "host/DemoCamadas.h"

namespace host {

namespace {

// A sale inside São Paulo in layout 3.10, emitted an hour ago.
std::string Documento310(const std::string& serie) {
  // São Paulo runs at UTC-3, so taking four hours off UTC gives local time one hour back: at 15:00
  // UTC the text reads 11:00:00-03:00, when the local clock shows 12:00. The offset is literal
  // text in the format, so the subtraction and the suffix must change together.
  std::time_t t = std::time(nullptr) - 4 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char emissao[32];
  std::strftime(emissao, sizeof emissao, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  // Only the series and the emission time vary. The amounts agree with each other and must be
  // edited together: 1.0000 KG at 10.00 gives vProd 10.00, and 12.00% of that base gives vICMS
  // 1.20, repeated in the W totals.
  return "INCLUIR\nversao_A02=3.10\ncUF_B02=35\ncNF_B03=12345678\nnatOp_B04=VENDA\nindPag_B05=0\nmod_B06=55\n"
         "serie_B07=" +
         serie + "\nnNF_B08=1001\ndhEmi_B09=" + emissao +
         "\ntpNF_B11=1\nidDest_B11a=1\ncMunFG_B12=3550308\ntpImp_B21=1\ntpEmis_B22=1\ntpAmb_B24=2\nfinNFe_B25=1\n"
         "indFinal_B25a=0\nindPres_B25b=1\nprocEmi_B26=0\nverProc_B27=KORDA\nCNPJ_C02=12345678000195\n"
         "xNome_C03=FRIGORIFICO DE EXEMPLO\nxLgr_C06=RUA A\nnro_C07=1\nxBairro_C09=CENTRO\ncMun_C10=3550308\n"
         "xMun_C11=SAO PAULO\nUF_C12=SP\nCEP_C13=01001000\nIE_C17=123456789012\nCRT_C21=3\n"
         "CNPJ_E02=98765432000198\nxNome_E04=MERCADO DE EXEMPLO\nxLgr_E06=RUA B\nnro_E07=2\nxBairro_E09=CENTRO\n"
         "cMun_E10=3509502\nxMun_E11=CAMPINAS\nUF_E12=SP\ncPais_E14=1058\nindIEDest_E16a=1\nIE_E17=244123456111\n"
         "vBC_W03=10.00\nvICMS_W04=1.20\nvProd_W07=10.00\nvNF_W16=10.00\nmodFrete_X02=9\n"
         "INCLUIRITEM\nnItem_H02=1\ncProd_I02=1001\nxProd_I04=CARNE BOVINA\nNCM_I05=02013000\nCFOP_I08=5101\n"
         "uCom_I09=KG\nqCom_I10=1.0000\nvUnCom_I10a=10.00\nvProd_I11=10.00\nuTrib_I13=KG\nqTrib_I14=1.0000\n"
         "vUnTrib_I14a=10.00\nindTot_I17b=1\norig_N11=0\nCST_N12=00\nmodBC_N13=3\nvBC_N15=10.00\npICMS_N16=12.00\n"
         "vICMS_N17=1.20\nCST_Q06=07\nCST_S06=07\nSALVARITEM\nSALVAR\n";
}

}  // namespace

// Needs loteNota_ filled beforehand. An exception from either of the first two conversions leaves
// the step; only the last one is expected to be refused.
void DemoCamadas::Regras() {
  namespace nm = vizNFeModel;
  const std::string dicionario = vizPaths::HostDir() + "templates/Conversor/NFeDataSets.xml";
  if (loteNota_.empty()) throw std::runtime_error("sem o lote TX2 da nota");
  {
    nm::TvizNFeConvTXTDataSet conv;
    conv.XMLDicionario = dicionario;
    conv.VersaoEsquema = vizNFeUtils::pl_009o;
    conv.ValidaRegrasNegocioViz = true;
    conv.ValidaRegrasNegocio = true;  // the 4.00 packages have no rejection set: nothing more runs
    conv.SetTXT(loteNota_);
    const std::string lote = conv.Converter();
    Linha("  lote 4.00 da nota com as regras técnicas Viz1-Viz4: " + std::to_string(lote.size()) +
          " bytes (sem regras de rejeição no leiaute 4.00)");
  }
  // A fresh converter, so the schema version and rule switches of the 4.00 run don't carry over.
  nm::TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = dicionario;
  conv.VersaoEsquema = vizNFeUtils::pl_008i2;
  conv.ValidaRegrasNegocio = true;
  conv.SetTXT(Documento310("1"));
  // The converted text is dropped: returning without an exception is what counts as approval, and
  // the next line is reached only then.
  conv.Converter();
  Linha("  NF-e 3.10 de exemplo: aprovada nas " +
        std::to_string(nm::RegrasDoConjunto(nm::rkSefaz, vizNFeUtils::pl_008i2).size()) + " regras do manual 5.0a");
  // The same converter keeps its dictionary, schema and rule switch, so the series is the only
  // deliberate difference from the approved document.
  conv.SetTXT(Documento310("890"));
  try {
    conv.Converter();
  } catch (const vizNFe::EvizNFeRuleException& e) {
    std::string m = e.Message();
    // Joins a message of several lines into one log line; each pass removes one line break, so the
    // search ends.
    for (std::size_t p; (p = m.find("\r\n")) != std::string::npos;) m.replace(p, 2, " ");
    Linha("  a mesma NF-e com série 890: recusada - " + m);
    // The refusal is the successful end of the step; a conversion that returns normally falls
    // through to the throw below.
    return;
  }
  throw std::runtime_error("a série 890 não foi recusada");
}

}  // namespace host
