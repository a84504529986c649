#include "fiscalkit/print_data/LeituraNota.h"

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"

namespace vizPrintData::leitura {

std::string ValorTag(const std::string& aTag, const std::string& aXml) { return vizNFCeUtils::GetValueTag(aTag, aXml); }

std::string Tag(const std::string& aTag, const std::string& aXml) {
  std::string v = ValorTag(aTag, aXml);
  return v.find('&') == std::string::npos ? v : vizCodes::Unescape(v);
}

std::string Grupo(const std::string& aTag, const std::string& aXml) {
  return "<" + aTag + ">" + ValorTag(aTag, aXml) + "</" + aTag + ">";
}

std::string Valor(const std::string& aTag, const std::string& aXml, int aDecimais) {
  return FormatarValor(ValorTag(aTag, aXml), aDecimais);
}

const ParteImpressao kEmitente = {"emit",
                                  "EmitCNPJ",
                                  "EmitEnd",
                                  {{"EmitNome", "xNome"},
                                   {"EmitFantasia", "xFant"},
                                   {"EmitIE", "IE"},
                                   {"EmitLogradouro", "xLgr"},
                                   {"EmitNumero", "nro"},
                                   {"EmitBairro", "xBairro"},
                                   {"EmitMun", "xMun"},
                                   {"EmitUF", "UF"},
                                   {"EmitCep", "CEP"},
                                   {"EmitPais", "xPais"},
                                   {"EmitIEST", "IEST"},
                                   {"EmitIM", "IM"},
                                   {"EmitFone", "fone"},
                                   {"EmitComplemento", "xCpl"}}};

const ParteImpressao kDestinatario = {"dest",
                                      "DestCNPJ",
                                      "DestEnd",
                                      {{"DestNome", "xNome"},
                                       {"DestIE", "IE"},
                                       {"DestLogradouro", "xLgr"},
                                       {"DestNumero", "nro"},
                                       {"DestBairro", "xBairro"},
                                       {"DestMun", "xMun"},
                                       {"DestUF", "UF"},
                                       {"DestCep", "CEP"},
                                       {"DestPais", "xPais"},
                                       {"DestFoneFax", "fone"},
                                       {"DestEmail", "email"},
                                       {"DestComplemento", "xCpl"}}};

const ParteImpressao kEntrega = {"entrega",
                                 "EntCNPJ",
                                 nullptr,
                                 {{"EntEnd", "xLgr"},
                                  {"EntNumero", "nro"},
                                  {"EntComplemento", "xCpl"},
                                  {"EntBairro", "xBairro"},
                                  {"EntMun", "xMun"},
                                  {"EntUF", "UF"}}};

void PreencherParte(TabelasImpressao& aTabelas, const std::string& aNota, const ParteImpressao& aParte,
                    std::initializer_list<const char*> aDocumentos, std::initializer_list<CampoTag> aExtras) {
  const std::string g = Grupo(aParte.grupo, aNota);
  std::string documento;
  for (const char* tag : aDocumentos) {
    documento = Tag(tag, g);
    if (!documento.empty()) break;
  }
  aTabelas.Set("Dados", aParte.campoDocumento, documento);
  if (aParte.campoEndereco) aTabelas.Set("Dados", aParte.campoEndereco, Tag("xLgr", g) + ", " + Tag("nro", g));
  for (const auto& l : aParte.linhas) aTabelas.Set("Dados", l.campo, Tag(l.tag, g));
  for (const auto& l : aExtras) aTabelas.Set("Dados", l.campo, Tag(l.tag, g));
}

}  // namespace vizPrintData::leitura
