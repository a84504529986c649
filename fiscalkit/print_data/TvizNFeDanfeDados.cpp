#include "fiscalkit/print_data/TvizNFeDanfeDados.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/print_data/TvizNFCeDanfceDados.h"
#include "platform/data/Field.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizPrintData {

using vizNFe::EvizNFeExportarPreverDanfeException;
using vizXmlUtils::TvizNFeXmlUtils;

namespace {

const std::vector<std::string> kCamposDados = {"CodBarra",
                                               "CodBarraDadosNFe",
                                               "NatOper",
                                               "Serie",
                                               "DtEmissao",
                                               "DtSaida",
                                               "nNF",
                                               "nTpNF",
                                               "tpEmis",
                                               "EmitNome",
                                               "EmitCNPJ",
                                               "EmitIE",
                                               "EmitIEST",
                                               "EmitLogradouro",
                                               "EmitEnd",
                                               "EmitNumero",
                                               "EmitBairro",
                                               "EmitMun",
                                               "EmitUF",
                                               "EmitCep",
                                               "EmitIM",
                                               "EmitFone",
                                               "EmitPais",
                                               "EmitFantasia",
                                               "EmitCRT",
                                               "LogotipoEmitente",
                                               "DestNome",
                                               "DestCNPJ",
                                               "DestIE",
                                               "DestIndIE",
                                               "DestLogradouro",
                                               "DestEnd",
                                               "DestNumero",
                                               "DestBairro",
                                               "DestMun",
                                               "DestUF",
                                               "DestCep",
                                               "DestFoneFax",
                                               "DestPais",
                                               "DestEmail",
                                               "BaseCalcIcms",
                                               "ValorIcms",
                                               "BaseCalcIcmsSubs",
                                               "ValorIcmsSubs",
                                               "ValorIcmsDeson",
                                               "ValorFCP",
                                               "ValorFCPST",
                                               "ValorFCPSTRet",
                                               "ValorTotProd",
                                               "ValorFrete",
                                               "ValorSeguro",
                                               "Desconto",
                                               "OutrasDesp",
                                               "ValorIPI",
                                               "ValorIPIDevol",
                                               "ValorII",
                                               "ValorTotNota",
                                               "BaseCalcISSQN",
                                               "ValorTotServ",
                                               "ValorTotISSQN",
                                               "ValorTotCOFINS",
                                               "ValorTotPIS",
                                               "ValorTotTrib",
                                               "vISSRet",
                                               "TraModFrete",
                                               "TraCNPJ",
                                               "TraNome",
                                               "TraIE",
                                               "TraEnd",
                                               "TraMun",
                                               "TraUF",
                                               "TraDescMod",
                                               "VeiCodigoANTT",
                                               "VeiPlaca",
                                               "VeiUF",
                                               "VolQuantidade",
                                               "VolEspecie",
                                               "VolMarca",
                                               "VolNumeracao",
                                               "VolPesoBruto",
                                               "VolPesoLiquido",
                                               "ContinuaObsContribuinte",
                                               "ObsContribuinte",
                                               "nProt",
                                               "dhRecbto",
                                               "nProtEpec",
                                               "FraseHomologacao",
                                               "FraseContingencia",
                                               "DestComplemento",
                                               "EmitComplemento",
                                               "IdentCampo",
                                               "ContCampo",
                                               "EntCNPJ",
                                               "EntEnd",
                                               "EntNumero",
                                               "EntComplemento",
                                               "EntBairro",
                                               "EntMun",
                                               "EntUF",
                                               "JustContingencia",
                                               "dhContingencia",
                                               "hSaida",
                                               "indPag",
                                               "imprimirDuplicata",
                                               "vICMSUFDest",
                                               "vFCPUFDest",
                                               "vICMSUFRemet",
                                               "TarjaCancelada",
                                               "vRetPIS",
                                               "vRetCOFINS",
                                               "vRetCSLL",
                                               "vBCIRRF",
                                               "vIRRF",
                                               "vBCRetPrev",
                                               "vRetPrev",
                                               "vTroco",
                                               "imprimirLocalRetiradaEntrega",
                                               "xMsg",
                                               "ConfigTextoRodapeEsq",
                                               "ConfigTextoRodapeDir",
                                               "TarjaDenegada",
                                               "cNF",
                                               "TotalItemBCalcIcms",
                                               "TotalItemBCalcPIS",
                                               "TotalItemBCalcCOFINS",
                                               "TotalItemBCalcIcmsST",
                                               "TotalItemBcalcFCP",
                                               "TotalItemBcalcFCPST",
                                               "TotalItemBcalcFCPSTRet",
                                               "TotalItemVBcEfet",
                                               "TotalItemVBCSTRet",
                                               "TotalItemIIvBC",
                                               "EmailEmitente",
                                               "ImprimirFrenteVerso",
                                               "ImprimirVlrTotalDanfeSimplific",
                                               "ExibirAcrescimoEDesconto"};

std::vector<std::string> CamposItens(TVersaoManual v) {
  std::vector<std::string> c = {"nNF",
                                "Item",
                                "ItemCodigo",
                                "ItemEAN",
                                "ItemNCM",
                                "ItemCEST",
                                "ItemDescricao",
                                "ItemCST",
                                "ItemORIG",
                                "ItemCFOP",
                                "ItemUnidade",
                                "ItemQuantidade",
                                "ItemVUnit",
                                "ItemUnidadeTributada",
                                "ItemQuantidadeTributada",
                                "ItemVUnitTributado",
                                "ItemVTotal",
                                "ItemEANTributada",
                                "ItemBCalcIcms",
                                "ItemVIcms",
                                "ItemVIPI",
                                "ItemPDevol",
                                "ItemVIPIDevol",
                                "ItemAliqIcms",
                                "ItemAliqIPI",
                                "ItemObs",
                                "ItemNLote",
                                "ItemQLote",
                                "ItemDFab",
                                "ItemDVal",
                                "ItemVPMC",
                                "ItemClEnq",
                                "ItemCNPJProd",
                                "ItemCSelo",
                                "ItemQCelo",
                                "ItemCEnq",
                                "ItemVPIS",
                                "ItemBCalcPIS",
                                "ItemAliqPIS",
                                "ItemCSTPIS",
                                "ItemQBCProdPIS",
                                "ItemVAliqProdPIS",
                                "ItemVCOFINS",
                                "ItemBCalcCOFINS",
                                "ItemAliqCOFINS",
                                "ItemCSTCOFINS",
                                "ItemQBCProdCOFINS",
                                "ItemVAliqProdCOFINS",
                                "ItemBCalcIcmsST",
                                "ItemAliqIcmsST",
                                "ItemVIcmsST",
                                "ItemVDesc",
                                "ItemVSeg",
                                "ItemVFrete",
                                "ItemVOutro",
                                "ItemVTotTrib",
                                "ItemNFCI",
                                "ItemPedido",
                                "ItemIIVBC",
                                "ItemIIvIOF",
                                "ItemIIvDespAdu",
                                "ItemIIvII",
                                "ItemEX_TIPI",
                                "ItemNumeroPed",
                                "ItemPercMargemValorAdiICMSST",
                                "ItemVIcmsDesonerado",
                                "ItemMotivoDesoneracaoICMS",
                                "ItemCBarra",
                                "ItemCBarraTributada"};
  if (v != vizNFeUtils::vm60) return c;
  c.insert(std::find(c.begin(), c.end(), "ItemVPMC") + 1, "ItemCProdANVISA");
  const std::vector<std::string> fcp = {
      "ItemBcalcFCP",      "ItemAliqFCP",        "ItemVFCP",       "ItemPRedBcEfet", "ItemVBcEfet",
      "ItemPImcsEfet",     "ItemVIcmsEfet",      "ItemBcalcFCPST", "ItemAliqFCPST",  "ItemVFCPST",
      "ItemBcalcFCPSTRet", "ItemAliqFCPSTRet",   "ItemVFCPSTRet",  "ItemAliqSuport", "ItemXMotivoIsencao",
      "ItemVBCSTRet",      "ItemVICMSSubstituto"};
  c.insert(std::find(c.begin(), c.end(), "ItemMotivoDesoneracaoICMS") + 1, fcp.begin(), fcp.end());
  c.push_back("ItemPCredSN");
  c.push_back("ItemVCredICMSSN");
  return c;
}

const std::vector<std::string> kCamposLocal = {"nNF",  "CnpjCpf", "xNome", "xLgr",  "nro",   "xCpl", "xBairro", "cMun",
                                               "xMun", "UF",      "CEP",   "cPais", "xPais", "fone", "email",   "IE"};

bool Blob(const std::string& campo) {
  return campo == "ContinuaObsContribuinte" || campo == "ObsContribuinte" || campo == "ItemObs";
}
int TamanhoBlob(const std::string& campo) { return campo == "ItemObs" ? 500 : 8000; }

// The text between the first "<tag>" and the first "</tag>". The notes are read with the NF-e
// namespace declaration taken out, and no tag read here is one that carries it.
std::string ValorTag(const std::string& aTag, const std::string& aXml) { return vizNFCeUtils::GetValueTag(aTag, aXml); }

// The value of the first element of that name, entities replaced by their characters.
std::string Tag(const std::string& aTag, const std::string& aXml) {
  std::string v = ValorTag(aTag, aXml);
  return v.find('&') == std::string::npos ? v : vizCodes::Unescape(v);
}
// The group as "<tag>content</tag>".
std::string Grupo(const std::string& aTag, const std::string& aXml) {
  return "<" + aTag + ">" + ValorTag(aTag, aXml) + "</" + aTag + ">";
}
std::string Valor(const std::string& aTag, const std::string& aXml, int aDecimais = 2) {
  return FormatarValor(ValorTag(aTag, aXml), aDecimais);
}


// Every occurrence replaced, with or without regard to letter case.
std::string Trocar(const std::string& s, const std::string& de, const std::string& para, bool ignorarCaixa) {
  if (de.empty()) return s;
  return ignorarCaixa ? TrocarSemCaixa(s, de, para) : rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
}

// The element's value, read with "." as decimal separator, is a number greater than zero.
bool Positivo(const char* aTag, const std::string& aXml) {
  const std::string v = rtl::Trim(ValorTag(aTag, aXml));
  double n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && p == v.data() + v.size() && n > 0;
}

std::string SemCDATA(std::string s) {
  for (const char* m : {"<![CDATA[", "]]>"}) s = Trocar(s, m, "", true);
  return s;
}

}  // namespace

std::string DescricaoModFrete(const std::string& aModFrete, TVersaoManual aVersao, const std::string& aNota) {
  if (aVersao < vizNFeUtils::vm40) return {};
  const bool v400 = BuscarSemCaixa(aNota, "versao=\"4.00\"") != std::string::npos;
  static const std::map<std::string, std::string> k400 = {{"0", " - Rem."},  {"1", " - Dest."}, {"2", " - Terc."},
                                                          {"3", " - Rem."},  {"4", " - Dest."}, {"9", "-Sem Frete"}};
  static const std::map<std::string, std::string> kAnterior = {
      {"0", "-Emitente"}, {"1", "-Dest/Rem"}, {"2", "-Terceiros"}, {"9", "-Sem Frete"}};
  const auto& tabela = v400 ? k400 : kAnterior;
  auto it = tabela.find(aModFrete);
  return it == tabela.end() ? std::string() : aModFrete + it->second;
}

std::string PastaModelosDanfe() {
  // The folder beside the schemas, named without "..": the schemas folder may be a link (the build
  // folder links the sources), and ".." of a link is the parent of what it points to.
  std::filesystem::path esquemas = std::filesystem::path(vizPaths::SchemasDir()).lexically_normal();
  if (!esquemas.has_filename()) esquemas = esquemas.parent_path();
  return (esquemas.parent_path() / "Danfe").string() + "/";
}

std::string FormatarValor(const std::string& aValor, int aDecimais) {
  if (aValor.empty()) return aDecimais > 0 ? "0," + std::string(static_cast<size_t>(aDecimais), '0') : "0";
  std::string v = aValor;
  std::replace(v.begin(), v.end(), '.', ',');
  const size_t virgula = v.find(',');
  std::string inteiro = virgula == std::string::npos ? v : v.substr(0, virgula);
  std::string decimais =
      virgula == std::string::npos ? std::string(static_cast<size_t>(aDecimais), '0') : v.substr(virgula + 1);
  bool negativo = !inteiro.empty() && inteiro[0] == '-';
  if (negativo) inteiro.erase(0, 1);
  std::string agrupado;
  for (size_t i = 0; i < inteiro.size(); ++i) {
    if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += '.';
    agrupado += inteiro[i];
  }
  std::string r = (negativo ? "-" : "") + agrupado;
  if (!decimais.empty()) r += "," + decimais;
  return r;
}

// ---------------------------------------------------------------------------------------------
TvizNFeDanfeDados::TvizNFeDanfeDados(TVersaoManual aVersao) : FVersao(aVersao) {
  const bool v60 = FVersao == vizNFeUtils::vm60;
  CriarTabela("Dados", kCamposDados);
  CriarTabela("DadosItens", CamposItens(FVersao));
  CriarTabela("vol",
              {"nNF", "VolQuantidade", "VolEspecie", "VolMarca", "VolNumeracao", "VolPesoBruto", "VolPesoLiquido"});
  CriarTabela("DadosCobranca", {"nNF", "NumDuplicata", "DtVencimento", "ValorDuplicata", "Handle_Duplicata"});
  CriarTabela("DadosFatura", {"nNF", "NumeroFatura", "valorOriginalFatura", "ValorDesconto", "ValorLiquido"});
  if (v60) CriarTabela("DadosLotesRastreabilidade", {"Item", "nLote", "qLote", "dFab", "dVal", "cAgreg"});
  else CriarTabela("DadosLotesMedicamento", {"Item", "nLote", "qLote", "dFab", "dVal", "vPMC"});
  CriarTabela("DadosVeiculosNovos",
              {"Item",    "tpOp",   "chassi",   "cCor", "xCor",    "pot",    "pesoL",       "pesoB",  "nSerie",
               "tpComb",  "nMotor", "CMT",      "dist", "RENAVAM", "anoMod", "anoFab",      "tpPint", "tpVeic",
               "espVeic", "VIN",    "condVeic", "cMod", "cilin",   "lota",   "cCorDENATRAN"});
  if (v60) {
    CriarTabela("DadosPagamento", {"nNF", "indPag", "tPag", "xPag", "vPag", "tpIntegra", "CNPJ", "tBand", "cAut"});
    CriarTabela("DadosDeclaracoesImportacao",
                {"Item", "nDI", "dDI", "xLocDesemb", "UFDesemb", "dDesemb", "tpViaTransp", "vAFRMM", "tpIntermedio",
                 "CNPJ", "UFTerceiro", "cExportador", "nAdicao", "nSeqAdic", "cFabricante", "vDescDI", "nDraw"});
  }
  CriarTabela("DadosLocalRetirada", kCamposLocal);
  CriarTabela("DadosLocalEntrega", kCamposLocal);
  CriarTabela("DadosObsCont", {"nNF", "xCampo", "xTexto"});
  CriarTabela("DadosNFeReferenciada", {"nNF", "ChaveNFeRef", "ChaveNFeSigRef"});
  CriarTabela("DadosNF1AReferenciada",
              {"nNF", "UFNF1ARef", "AnoMesNF1ARef", "ModeloNF1ARef", "SerieNF1ARef", "NumeroNF1ARef", "CNPJNF1ARef"});
  CriarTabela("DadosNFProdutorRuralReferenciada",
              {"nNF", "UFNFProdutorRef", "AnoMesNFProdutorRef", "ModeloNFProdutorRef", "SerieNFProdutorRef",
               "NumeroNFProdutorRef", "IENFProdutorRef", "CNPJNFProdutorRef"});
  CriarTabela("DadosCupomFiscalReferenciado",
              {"nNF", "NumeroECFCupomFiscalRef", "NumeroCOOCupomFiscalRef", "ModeloCupomFiscalRef"});
  CriarTabela("DadosCTeReferenciado", {"nNF", "ChaveCTeRef"});

  // The link order is the order in which a master's details appear in the report data.
  for (const char* d :
       {"vol", "DadosNFeReferenciada", "DadosNF1AReferenciada", "DadosNFProdutorRuralReferenciada",
        "DadosCupomFiscalReferenciado", "DadosCTeReferenciado", "DadosItens", "DadosCobranca", "DadosFatura"})
    Ligar(d, "Dados", "nNF");
  Ligar(v60 ? "DadosLotesRastreabilidade" : "DadosLotesMedicamento", "DadosItens", "Item");
  Ligar("DadosVeiculosNovos", "DadosItens", "Item");
  if (v60) {
    Ligar("DadosPagamento", "Dados", "nNF");
    Ligar("DadosDeclaracoesImportacao", "DadosItens", "Item");
  }
  for (const char* d : {"DadosLocalRetirada", "DadosLocalEntrega", "DadosObsCont"}) Ligar(d, "Dados", "nNF");
}

TvizNFeDanfeDados::~TvizNFeDanfeDados() = default;

void TvizNFeDanfeDados::CriarTabela(const std::string& aNome, const std::vector<std::string>& aCampos) {
  std::vector<CampoImpressao> campos;
  for (const auto& c : aCampos) campos.push_back({c, Blob(c) ? TamanhoBlob(c) : 255, Blob(c)});
  FTabelas.Criar(aNome, campos);
}

data::TClientDataSet* TvizNFeDanfeDados::DataSet(const std::string& aNome) const { return FTabelas.DataSet(aNome); }

std::vector<data::TClientDataSet*> TvizNFeDanfeDados::DataSets() const {
  std::vector<data::TClientDataSet*> r;
  for (const auto& n : FTabelas.Nomes()) r.push_back(FTabelas.DataSet(n));
  return r;
}

std::vector<data::TDataSource*> TvizNFeDanfeDados::DataSources() const {
  // In the link order, which the serializer writes a master's details in: "vol", the five
  // references, then "DadosItens" (with its own details), as the construction links them.
  const bool v60 = FVersao == vizNFeUtils::vm60;
  std::vector<std::string> nomes = {"Dados",
                                    "vol",
                                    "DadosNFeReferenciada",
                                    "DadosNF1AReferenciada",
                                    "DadosNFProdutorRuralReferenciada",
                                    "DadosCupomFiscalReferenciado",
                                    "DadosCTeReferenciado",
                                    "DadosItens",
                                    "DadosCobranca",
                                    "DadosFatura",
                                    v60 ? "DadosLotesRastreabilidade" : "DadosLotesMedicamento",
                                    "DadosVeiculosNovos"};
  if (v60) {
    nomes.push_back("DadosPagamento");
    nomes.push_back("DadosDeclaracoesImportacao");
  }
  for (const char* n : {"DadosLocalRetirada", "DadosLocalEntrega", "DadosObsCont"}) nomes.push_back(n);
  std::vector<data::TDataSource*> r;
  for (const auto& n : nomes) r.push_back(FTabelas.Source(n));
  return r;
}

void TvizNFeDanfeDados::EsvaziarDataSets() {
  for (auto* ds : DataSets()) ds->EmptyDataSet();
}

// ---------------------------------------------------------------------------------------------
void TvizNFeDanfeDados::PopulaDataSet() {
  EsvaziarDataSets();
  // Several documents in one text (a batch, a note followed by its events) become one document.
  std::string xml = Xml;
  for (;;) {
    const size_t a = xml.find("<?");
    const size_t b = a == std::string::npos ? a : xml.find("?>", a);
    if (b == std::string::npos) break;
    xml = Trocar(xml, xml.substr(a, b + 2 - a), "", true);
  }
  Xml = "<root>" + xml + "</root>";
  // The notes and their processed forms, selected from the whole text read once.
  std::optional<std::vector<std::string>> infNFes;
  std::vector<std::string> procs;
  try {
    const xml::Document doc = xml::Document::Parse(Xml);
    infNFes.emplace();
    for (const auto& no : doc.SelectNodes("//*[local-name()='infNFe']")) infNFes->push_back(no.Markup());
    for (const auto& no : doc.SelectNodes("//*[local-name()='nfeProc']")) procs.push_back(no.Markup());
  } catch (const std::exception&) {
    infNFes.reset();
  }
  // A text without a note (a file name given for the XML, any other text) is no DANFE: it printed
  // as an empty one.
  if (!infNFes || infNFes->empty())
    throw EvizNFeExportarPreverDanfeException("XML para exportação do Danfe inválido.", DiretorioLogErro);
  auto proc = [&](size_t n) { return n < procs.size() ? procs[n] : std::string(); };
  if (ValidarRegrasNegocio) ValidarNota(infNFes->size(), procs);
  for (size_t n = 0; n < infNFes->size(); ++n) {
    const std::string& infNFe = (*infNFes)[n];
    // Each note is checked by its own emission type.
    const std::string tpEmis = Tag("tpEmis", infNFe);
    std::string nota = infNFe;
    if (ValidarRegrasNegocio) {
      if (tpEmis == "1" || tpEmis == "3" || tpEmis == "6" || tpEmis == "7" ||
          (tpEmis == "4" && Xml.find("nProt") != std::string::npos)) {
        if (!proc(n).empty()) nota = proc(n);
        if (tpEmis == "4" && !proc(n).empty()) {
          ProtocoloDPEC = Tag("nProt", proc(n));
          DataHoraDPEC = Tag("dhRecbto", proc(n));
        }
      }
    }
    PreencherNota(nota, infNFe);
  }
}

void TvizNFeDanfeDados::PreencherNota(const std::string& aNota, const std::string& aInfNFe) {
  std::string nota = vizXmlUtils::RemoverNamespacePadrao(aNota, vizXmlUtils::kNsNFe);
  Novo("Dados");
  PreencherEmitente(nota);
  PreencherDestinatario(nota);
  PreencherIdentificacao(nota);
  PreencherCodigoBarras(aNota);
  PreencherVolumes(nota);
  PreencherVeiculo(nota);
  PreencherInformacoesComplementares(nota);
  nota = SemCDATA(nota);
  const std::string entrega = Grupo("entrega", nota);
  Set("Dados", "EntCNPJ", Tag("CNPJ", entrega).empty() ? Tag("CPF", entrega) : Tag("CNPJ", entrega));
  for (auto [campo, tag] : {std::pair{"EntEnd", "xLgr"},
                            {"EntNumero", "nro"},
                            {"EntComplemento", "xCpl"},
                            {"EntBairro", "xBairro"},
                            {"EntMun", "xMun"},
                            {"EntUF", "UF"}})
    Set("Dados", campo, Tag(tag, entrega));
  PreencherTotais(nota);
  PreencherTransporte(nota);
  PreencherProtocolo(nota);

  if (!ValidarRegrasNegocio) Set("Dados", "FraseHomologacao", "PREVISÃO DE DANFE. SEM VALOR FISCAL");
  Set("Dados", "ExibirAcrescimoEDesconto", ExibirAcrescimoEDesconto ? "T" : "F");
  if (ImprimirTarjaCancelada && TvizNFeXmlUtils::NFeIsCancelado(Get("Dados", "CodBarra"), Xml))
    Set("Dados", "TarjaCancelada", "CANCELADA");
  if (ImprimirTarjaDenegada) Set("Dados", "TarjaDenegada", "NFe SEM VALOR FISCAL\r\n" + Tag("xMotivo", nota));
  if (!ConfigTextoRodapeEsq.empty()) Set("Dados", "ConfigTextoRodapeEsq", ConfigTextoRodapeEsq);
  if (!ConfigTextoRodapeDir.empty()) Set("Dados", "ConfigTextoRodapeDir", ConfigTextoRodapeDir);
  if (!EmailEmitente.empty()) Set("Dados", "EmailEmitente", EmailEmitente);

  PreencherItens(vizXmlUtils::RemoverNamespacePadrao(aInfNFe, vizXmlUtils::kNsNFe));
  const std::string nNF = Get("Dados", "nNF");
  Gravar("Dados");
  PreencherReferencias(vizXmlUtils::RemoverNamespacePadrao(aInfNFe, vizXmlUtils::kNsNFe));
  PreencherDuplicatas(nota);
  if (FVersao == vizNFeUtils::vm60) PreencherPagamentos(nota);
  for (auto [tabela, grupo] : {std::pair{"DadosLocalRetirada", "retirada"}, {"DadosLocalEntrega", "entrega"}}) {
    Novo(tabela);
    Set(tabela, "nNF", nNF);
    const std::string g = ValorTag(grupo, nota);
    if (!g.empty()) {
      Set(tabela, "CnpjCpf", Tag("CNPJ", g).empty() ? Tag("CPF", g) : Tag("CNPJ", g));
      for (size_t i = 2; i < kCamposLocal.size(); ++i) Set(tabela, kCamposLocal[i], Tag(kCamposLocal[i], g));
    }
    Gravar(tabela);
  }
}

void TvizNFeDanfeDados::PreencherIdentificacao(const std::string& aNota) {
  const std::string ide = Grupo("ide", aNota);
  const std::string tpEmis = Tag("tpEmis", ide);
  Set("Dados", "tpEmis", tpEmis);
  const std::string tpNF = Tag("tpNF", ide);
  // The 2.0.2a layout prints entry as 1 and exit as 2; later layouts print the code as written.
  if (FVersao != vizNFeUtils::vm202a) Set("Dados", "nTpNF", tpNF);
  else if (tpNF == "0" || tpNF == "1") Set("Dados", "nTpNF", tpNF == "0" ? "1" : "2");
  Set("Dados", "NatOper", Tag("natOp", ide));
  Set("Dados", "Serie", Tag("serie", ide));
  const std::string dhEmi = Tag("dhEmi", ide), dhSai = Tag("dhSaiEnt", ide);
  Set("Dados", "DtEmissao",
      dhEmi.empty() ? vizNFeUtils::ConverterData(Tag("dEmi", ide), DiretorioLogErro)
                    : vizNFeUtils::ConverterDataPorVersao(dhEmi, "3.10", DiretorioLogErro));
  Set("Dados", "DtSaida",
      dhSai.empty() ? vizNFeUtils::ConverterData(Tag("dSaiEnt", ide), DiretorioLogErro)
                    : vizNFeUtils::ConverterDataPorVersao(dhSai, "3.10", DiretorioLogErro));
  if (!dhSai.empty()) Set("Dados", "hSaida", vizNFeUtils::ConverterHora(dhSai, DiretorioLogErro));
  std::string nNF = Tag("nNF", ide);
  if (nNF.size() < 9) nNF.insert(0, 9 - nNF.size(), '0');
  Set("Dados", "nNF", nNF);
  Set("Dados", "indPag", Tag("indPag", ide));
  Set("Dados", "cNF", Tag("cNF", ide));
  Set("Dados", "imprimirDuplicata", ImprimirDuplicata ? "1" : "0");
  Set("Dados", "imprimirLocalRetiradaEntrega", ImprimirLocalRetiradaEntrega ? "1" : "0");
  Set("Dados", "ImprimirFrenteVerso", vizNFeUtils::ImprimirFrenteVersoToStr(ImprimirFrenteVerso));
  Set("Dados", "ImprimirVlrTotalDanfeSimplific", ImprimirVlrTotalDanfeSimplificado ? "1" : "0");
  if (Tag("tpAmb", ide) == "2") Set("Dados", "FraseHomologacao", FraseHomologacao);
  if (tpEmis != "1") {
    const std::string just = Tag("xJust", ide);
    // From layout 4.0 on the phrase carries the justification between brackets.
    Set("Dados", "FraseContingencia",
        FVersao >= vizNFeUtils::vm40 && !tpEmis.empty() ? FraseContingencia + " [" + just + "]" : FraseContingencia);
    Set("Dados", "JustContingencia", just);
    Set("Dados", "dhContingencia", Tag("dhCont", ide));
  }
}

void TvizNFeDanfeDados::PreencherEmitente(const std::string& aNota) {
  const std::string g = Grupo("emit", aNota);
  Set("Dados", "EmitNome", Tag("xNome", g));
  Set("Dados", "EmitFantasia", Tag("xFant", g));
  Set("Dados", "EmitCNPJ", Tag("CPF", g).empty() ? Tag("CNPJ", g) : Tag("CPF", g));
  Set("Dados", "EmitIE", Tag("IE", g));
  Set("Dados", "EmitEnd", Tag("xLgr", g) + ", " + Tag("nro", g));
  for (auto [campo, tag] : {std::pair{"EmitLogradouro", "xLgr"},
                            {"EmitNumero", "nro"},
                            {"EmitBairro", "xBairro"},
                            {"EmitMun", "xMun"},
                            {"EmitUF", "UF"},
                            {"EmitCep", "CEP"},
                            {"EmitPais", "xPais"},
                            {"EmitIEST", "IEST"},
                            {"EmitIM", "IM"},
                            {"EmitFone", "fone"},
                            {"EmitComplemento", "xCpl"},
                            {"EmitCRT", "CRT"}})
    Set("Dados", campo, Tag(tag, g));
}

void TvizNFeDanfeDados::PreencherDestinatario(const std::string& aNota) {
  const std::string g = Grupo("dest", aNota);
  std::string doc = Tag("idEstrangeiro", g);
  if (doc.empty()) doc = Tag("CNPJ", g);
  if (doc.empty()) doc = Tag("CPF", g);
  Set("Dados", "DestCNPJ", doc);
  Set("Dados", "DestIE", Tag("IE", g));
  Set("Dados", "DestIndIE", Tag("indIEDest", g));
  Set("Dados", "DestNome", Tag("xNome", g));
  Set("Dados", "DestEnd", Tag("xLgr", g) + ", " + Tag("nro", g));
  for (auto [campo, tag] : {std::pair{"DestLogradouro", "xLgr"},
                            {"DestNumero", "nro"},
                            {"DestBairro", "xBairro"},
                            {"DestMun", "xMun"},
                            {"DestUF", "UF"},
                            {"DestCep", "CEP"},
                            {"DestPais", "xPais"},
                            {"DestFoneFax", "fone"},
                            {"DestEmail", "email"},
                            {"DestComplemento", "xCpl"}})
    Set("Dados", campo, Tag(tag, g));
}

void TvizNFeDanfeDados::PreencherCodigoBarras(const std::string& aNota) {
  // The infNFe Id without its "NFe" prefix; found by local name, with or without the namespace.
  const std::string id = vizXmlUtils::SelecionarPrimeiro(aNota, "//*[local-name()='infNFe']/@Id", "", true);
  Set("Dados", "CodBarra", id.size() > 3 ? id.substr(3) : std::string());
  const std::string tpEmis = Get("Dados", "tpEmis");
  if (tpEmis == "2" || tpEmis == "5") Set("Dados", "CodBarraDadosNFe", GetCodigoBarrasNFeOffline(aNota));
}

std::string TvizNFeDanfeDados::GetCodigoBarrasNFeOffline(const std::string& aNota) const {
  // The recipient's data: its state and document, the note's value, whether the first ICMS and
  // ICMS-ST bases of the note (an item's, before the totals) are filled, and the day of issue.
  const std::string nota = vizXmlUtils::RemoverNamespacePadrao(aNota, vizXmlUtils::kNsNFe);
  const std::string ide = Grupo("ide", nota), dest = Grupo("dest", nota);
  std::string doc = Tag("idEstrangeiro", dest);
  if (doc.empty()) doc = Tag("CNPJ", dest);
  if (doc.empty()) doc = Tag("CPF", dest);
  std::string vNF = Tag("vNF", nota);
  if (const size_t p = vNF.find('.'); p != std::string::npos) vNF.erase(p, 1);
  auto base = [&](const char* tag) { return Tag(tag, nota) == "0.00" ? "2" : "1"; };
  std::string dh = Tag("dhEmi", ide);
  if (dh.empty()) dh = Tag("dEmi", ide);
  const std::string dia = dh.size() >= 10 ? dh.substr(8, 2) : std::string();
  const std::string uf = Tag("UF", dest);
  return vizNFeUtils::CalcularCodigoBarrasAdic(uf == "EX" ? "99" : vizCodes::CodigoUF(uf), Tag("tpEmis", ide), doc,
                                               vNF, base("vBC"), base("vBCST"), dia, DiretorioLogErro);
}

void TvizNFeDanfeDados::PreencherVolumes(const std::string& aNota) {
  const std::string transp = ValorTag("transp", aNota);
  const std::string nNF = Get("Dados", "nNF");
  auto vols = vizXmlUtils::Selecionar("<transp>" + transp + "</transp>", "/transp/vol");
  for (const auto& v : vols.value_or(std::vector<std::string>{})) {
    auto& ds = *FTabelas.DataSet("vol");
    const std::string pesoL = ValorTag("pesoL", v), pesoB = ValorTag("pesoB", v);
    const std::string valores[] = {Tag("qVol", v),
              Tag("esp", v),
              Tag("marca", v),
              Tag("nVol", v),
              pesoB.empty() ? "" : FormatarValor(pesoB, 3),
              pesoL.empty() ? "" : FormatarValor(pesoL, 3)};
    ds.Append();
    Set("vol", "nNF", nNF);
    const char* campos[] = {"VolQuantidade", "VolEspecie",   "VolMarca",
                            "VolNumeracao",  "VolPesoBruto", "VolPesoLiquido"};
    for (size_t i = 0; i < 6; ++i) Set("vol", campos[i], valores[i]);
    ds.Post();
  }
  PreencherVolumesCabecalho(FTabelas, ImprimirVolume);
}

void TvizNFeDanfeDados::PreencherVeiculo(std::string& aNota) {
  std::string g = ValorTag("veicTransp", aNota);
  if (g.empty()) g = ValorTag("reboque", aNota);
  Set("Dados", "VeiCodigoANTT", Tag("RNTC", g));
  Set("Dados", "VeiPlaca", Tag("placa", g));
  Set("Dados", "VeiUF", Tag("UF", g));
  if (!Get("Dados", "VeiPlaca").empty()) return;
  // A plate written between square brackets in the additional information.
  const std::string infCpl = ValorTag("infCpl", aNota);
  const size_t a = infCpl.find('['), b = infCpl.find(']');
  if (a == std::string::npos || b == std::string::npos || b < a) return;
  const std::string marca = infCpl.substr(a, b - a + 1);
  std::string t = rtl::UpperCase(marca);
  if (t.find("PLACA") == std::string::npos) return;
  // Only the printed additional information loses the bracketed text.
  const size_t ini = aNota.find("<infCpl>");
  const size_t fim = aNota.find("</infCpl>", ini);
  if (ini != std::string::npos && fim != std::string::npos)
    aNota = aNota.substr(0, ini) + Trocar(aNota.substr(ini, fim - ini), marca, "", false) + aNota.substr(fim);
  t = rtl::Trim(Trocar(t, "[", "", false));
  t = rtl::Trim(Trocar(t, "]", "", false));
  t = t.substr(t.find("PLACA"));
  for (const char* s : {"PLACA", "VEICULO", ":"}) t = rtl::Trim(Trocar(t, s, "", false));
  std::string uf;
  for (const char* u : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                        "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
    if (t.find(std::string("-") + u) != std::string::npos || t.find(std::string(" ") + u) != std::string::npos) {
      uf = u;
      break;
    }
  t = rtl::Trim(Trocar(t, "-" + uf, "", false));
  t = rtl::Trim(Trocar(t, " " + uf, "", false));
  t = rtl::Trim(Trocar(t, "-", "", false));
  if (t.empty()) return;
  Set("Dados", "VeiPlaca", t);
  Set("Dados", "VeiUF", uf);
}

void TvizNFeDanfeDados::PreencherInformacoesComplementares(const std::string& aNota) {
  const std::string total = Grupo("total", aNota);
  // Line breaks of the texts are written with the line delimiter.
  auto linhas = [&](std::string t) { return LineDelimiter.empty() ? t : Trocar(t, LineDelimiter, "\r", false); };
  const std::string infAdic = ValorTag("infAdic", aNota);
  std::string fisco = SemCDATA(linhas(Tag("infAdFisco", infAdic)));
  const std::string cpl = linhas(Tag("infCpl", infAdic));

  // The contributor's observations: rows of their own, the first on the header, and lines of the
  // text when asked.
  std::string obsCont;
  const std::string nNF = Get("Dados", "nNF");
  bool primeira = true;
  for (const auto& obs :
       vizXmlUtils::Selecionar("<r>" + infAdic + "</r>", "/r/obsCont").value_or(std::vector<std::string>{})) {
    const std::string campo = vizXmlUtils::SelecionarPrimeiro(obs, "/obsCont/@xCampo", "", true);
    const std::string texto = Tag("xTexto", obs);
    if (ImprimirObsCont) obsCont += " " + campo + ": " + texto + "\r\n";
    if (primeira) {
      Set("Dados", "IdentCampo", campo);
      Set("Dados", "ContCampo", texto);
      primeira = false;
    }
    Novo("DadosObsCont");
    Set("DadosObsCont", "nNF", nNF);
    Set("DadosObsCont", "xCampo", campo);
    Set("DadosObsCont", "xTexto", texto);
    Gravar("DadosObsCont");
  }
  obsCont = SemCDATA(obsCont);

  std::string duplicatas;
  if (ImprimirDuplicata)
    for (const auto& dup : vizXmlUtils::Selecionar(Grupo("cobr", aNota), "//*[local-name()='dup']")
                               .value_or(std::vector<std::string>{})) {
      const std::string d = ValorTag("dVenc", dup);
      duplicatas += "Parcela Num.: " + Tag("nDup", dup) + ", Venc.: " + rtl::Copy(d, 9, 2) + "/" + rtl::Copy(d, 6, 2) +
                    "/" + rtl::Copy(d, 1, 4) + ", Valor: " + Valor("vDup", dup) + "\r\n";
    }

  auto positivo = [&](const char* tag) { return Positivo(tag, total); };
  std::string fcp;
  if (MensagemFCP) {
    fcp = "\r\n";
    if (positivo("vFCP")) fcp += "Total FCP R$:" + Valor("vFCP", total) + "\r\n";
    if (positivo("vFCPST")) fcp += "Total FCP ST R$:" + Valor("vFCPST", total) + "\r\n";
    if (positivo("vFCPSTRet")) fcp += "Total FCP ST Retido Ant. R$:" + Valor("vFCPSTRet", total) + "\r\n";
  }
  std::string partilha;
  if (MensagemPartilhaAutomatica)
    for (auto [tag, titulo] :
         {std::pair{"vFCPUFDest", "Total do ICMS relativo Fundo de Combate à Pobreza para a UF do destinatário: "},
          {"vICMSUFDest", "Total do ICMS interestadual para a UF do destinatário: "},
          {"vICMSUFRemet", "Total do ICMS interestadual para a UF do remetente: "}}) {
      const std::string v = ValorTag(tag, total);
      if (!v.empty() && v != "0.00") partilha += std::string("\r\n") + titulo + FormatarValor(v);
    }
  std::string desonerado;
  if (MensagemIcmsDesonerado) {
    const std::string v = Valor("vICMSDeson", Grupo("ICMSTot", aNota));
    if (v.find_first_of("123456789") != std::string::npos) desonerado = " Valor do ICMS Desonerado: " + v;
  }
  if (!fisco.empty()) fisco = "\r\nObservações destinadas ao Fisco:\r\n" + fisco;
  std::string volumes;
  auto* vol = DataSet("vol");
  if (ImprimirVolume && vol->RecordCount() > 1)
    for (vol->First(); !vol->Eof(); vol->Next()) {
      const char* campos[] = {"VolEspecie", "VolMarca", "VolNumeracao", "VolQuantidade", "VolPesoLiquido"};
      std::string v[5];
      for (int i = 0; i < 5; ++i) v[i] = Get("vol", campos[i]);
      if ((v[0] + v[1] + v[2] + v[3] + v[4]).empty()) continue;
      volumes += "Esp.: " + v[0] + " Marca: " + v[1] + " Num.: " + v[2] + " Qtd.: " + v[3] + " P.Liq.: " + v[4] + "\r\n";
    }

  const auto q = QuebrarInformacoesComplementares(
      volumes + duplicatas + cpl + fisco + partilha + obsCont + fcp + desonerado, InfCplMaxCol, InfCplMaxRow,
      InfCplQuebrarLinhaAut);
  Set("Dados", "ObsContribuinte", SemCDATA(q.parte));
  Set("Dados", "ContinuaObsContribuinte", SemCDATA(q.continuacao));
}

void TvizNFeDanfeDados::PreencherTotais(const std::string& aNota) {
  const std::string g = Grupo("total", aNota);
  for (auto [campo, tag] : {std::pair{"BaseCalcIcms", "vBC"},
                            {"ValorIcms", "vICMS"},
                            {"BaseCalcIcmsSubs", "vBCST"},
                            {"ValorIcmsSubs", "vST"},
                            {"ValorIcmsDeson", "vICMSDeson"},
                            {"ValorFCP", "vFCP"},
                            {"ValorFCPST", "vFCPST"},
                            {"ValorFCPSTRet", "vFCPSTRet"},
                            {"ValorTotProd", "vProd"},
                            {"ValorFrete", "vFrete"},
                            {"ValorSeguro", "vSeg"},
                            {"Desconto", "vDesc"},
                            {"OutrasDesp", "vOutro"},
                            {"ValorII", "vII"},
                            {"ValorIPI", "vIPI"},
                            {"ValorIPIDevol", "vIPIDevol"},
                            {"ValorTotNota", "vNF"},
                            {"ValorTotCOFINS", "vCOFINS"},
                            {"ValorTotTrib", "vTotTrib"},
                            {"ValorTotPIS", "vPIS"}})
    Set("Dados", campo, Valor(tag, g));
  const std::string iss = Grupo("ISSQNtot", aNota);
  for (auto [campo, tag] : {std::pair{"ValorTotServ", "vServ"},
                            {"BaseCalcISSQN", "vBC"},
                            {"ValorTotISSQN", "vISS"},
                            {"vISSRet", "vISSRet"}})
    Set("Dados", campo, Valor(tag, iss));
  const std::string ret = Grupo("retTrib", aNota);
  for (const char* c : {"vRetPIS", "vRetCOFINS", "vRetCSLL", "vBCIRRF", "vIRRF", "vBCRetPrev", "vRetPrev"})
    Set("Dados", c, Valor(c, ret));
  Set("Dados", "vTroco", FVersao == vizNFeUtils::vm60 ? Valor("vTroco", Grupo("pag", aNota)) : "0,00");
  for (const char* c : {"vICMSUFDest", "vFCPUFDest", "vICMSUFRemet"}) Set("Dados", c, Valor(c, g));
}

void TvizNFeDanfeDados::PreencherTransporte(const std::string& aNota) {
  const std::string g = Grupo("transp", aNota);
  const std::string mod = Tag("modFrete", g);
  Set("Dados", "TraModFrete", mod);
  Set("Dados", "TraDescMod", DescricaoModFrete(mod, FVersao, aNota));
  const std::string tr = Grupo("transporta", g);
  Set("Dados", "TraCNPJ", Tag("CNPJ", tr).empty() ? Tag("CPF", tr) : Tag("CNPJ", tr));
  for (auto [campo, tag] :
       {std::pair{"TraNome", "xNome"}, {"TraIE", "IE"}, {"TraEnd", "xEnder"}, {"TraMun", "xMun"}, {"TraUF", "UF"}})
    Set("Dados", campo, Tag(tag, tr));
}

// The protocol of the note by its emission type: the authorisation read from the note; in
// contingency (FS, EPEC, FS-DA) the DPEC or EPEC protocol given by the caller. The 2.0.2a layout
// prints the authorisation's protocol as it is found.
void TvizNFeDanfeDados::PreencherProtocolo(const std::string& aNota) {
  // The date and time of the protocol as printed ("DD/MM/AAAA HH:MM:SS"); other texts as given.
  const auto exibir = DataHoraImpressa;
  const std::string tpEmis = FVersao == vizNFeUtils::vm202a ? "1" : Tag("tpEmis", aNota);
  if (tpEmis == "1" || tpEmis == "3" || tpEmis == "6" || tpEmis == "7") {
    const std::string prot = ConteudoElemento("infProt", aNota);
    Set("Dados", "nProt", Tag("nProt", prot));
    Set("Dados", "dhRecbto", exibir(Tag("dhRecbto", prot)));
    if (FVersao != vizNFeUtils::vm202a) Set("Dados", "xMsg", Tag("xMsg", prot));
  } else if (tpEmis == "2" || tpEmis == "4" || tpEmis == "5") {
    if (!ProtocoloDPEC.empty() && ProtocoloEPEC.empty()) {
      Set("Dados", "nProt", ProtocoloDPEC);
      Set("Dados", "dhRecbto", exibir(DataHoraDPEC));
    } else if (!ProtocoloEPEC.empty()) {
      Set("Dados", "nProtEpec", ProtocoloEPEC);
      Set("Dados", "dhRecbto", exibir(DataHoraEPEC));
    }
  }
}

void TvizNFeDanfeDados::PreencherItens(const std::string& aInfNFe) {
  // Each item with its number, from one reading of the note; a note that does not read has no items.
  std::vector<std::pair<std::string, std::string>> itens;
  try {
    const xml::Document doc = xml::Document::Parse(aInfNFe);
    for (const auto& det : doc.SelectNodes("//*[local-name()='det']"))
      itens.emplace_back(det.Markup(), det.Attribute("nItem"));
  } catch (const std::exception&) {
    itens.clear();
  }
  for (const auto& [det, numero] : itens) {
    Novo("DadosItens");
    PreencherItem(SemCDATA(vizXmlUtils::RemoverNamespacePadrao(det, vizXmlUtils::kNsNFe)), numero);
    Gravar("DadosItens");
  }
}

void TvizNFeDanfeDados::PreencherItem(const std::string& aItem, const std::string& aNumero) {
  const std::string T = "DadosItens";
  Set(T, "nNF", Get("Dados", "nNF"));
  Set(T, "Item", aNumero);
  const std::string prod = Grupo("prod", aItem);
  for (auto [campo, tag] : {std::pair{"ItemCodigo", "cProd"},
                            {"ItemEAN", "cEAN"},
                            {"ItemCBarra", "cBarra"},
                            {"ItemNCM", "NCM"},
                            {"ItemCEST", "CEST"},
                            {"ItemPedido", "xPed"},
                            {"ItemEX_TIPI", "EXTIPI"},
                            {"ItemNumeroPed", "nItemPed"},
                            {"ItemCFOP", "CFOP"},
                            {"ItemUnidade", "uCom"},
                            {"ItemEANTributada", "cEANTrib"},
                            {"ItemCBarraTributada", "cBarraTrib"},
                            {"ItemNFCI", "nFCI"}})
    Set(T, campo, Tag(tag, prod));
  std::string descricao = Tag("xProd", prod);
  if (!LineDelimiter.empty()) descricao = Trocar(descricao, LineDelimiter, "\r", false);
  Set(T, "ItemDescricao", descricao);
  const std::string imposto = Grupo("imposto", aItem);
  const std::string icms = Grupo("ICMS", imposto);
  Set(T, "ItemORIG", Tag("orig", icms));
  Set(T, "ItemCST", Tag("CST", imposto));
  if (FVersao >= vizNFeUtils::vm40) {
    if (!Tag("CSOSN", icms).empty()) Set(T, "ItemCST", Tag("CSOSN", icms));
    if (!ValorTag("ISSQN", imposto).empty()) Set(T, "ItemCST", "");
  }
  Set(T, "ItemQuantidade", Valor("qCom", prod, 4));
  Set(T, "ItemVUnit", Valor("vUnCom", prod));
  if (ImprimirUnidadeTributada) {
    Set(T, "ItemUnidadeTributada", Tag("uTrib", prod));
    Set(T, "ItemQuantidadeTributada", Valor("qTrib", prod, 4));
    Set(T, "ItemVUnitTributado", Valor("vUnTrib", prod));
  }
  Set(T, "ItemVTotal", Valor("vProd", prod));
  for (auto [campo, tag] :
       {std::pair{"ItemVDesc", "vDesc"}, {"ItemVSeg", "vSeg"}, {"ItemVFrete", "vFrete"}, {"ItemVOutro", "vOutro"}})
    Set(T, campo, Valor(tag, prod));
  Set(T, "ItemVTotTrib", Valor("vTotTrib", imposto));
  const std::string ipi = Grupo("IPI", imposto);
  Set(T, "ItemAliqIPI", Valor("pIPI", ipi));
  Set(T, "ItemVIPI", Valor("vIPI", ipi));
  for (auto [campo, tag] : {std::pair{"ItemClEnq", "clEnq"},
                            {"ItemCNPJProd", "CNPJProd"},
                            {"ItemCSelo", "cSelo"},
                            {"ItemQCelo", "qSelo"},
                            {"ItemCEnq", "cEnq"}})
    Set(T, campo, Tag(tag, ipi));
  Set(T, "ItemObs", ObservacaoItem(aItem, icms));
  Set(T, "ItemVIcms", Tag("motDesICMS", icms) == "7" ? "" : Valor("vICMS", icms));
  for (auto [campo, tag] : {std::pair{"ItemBCalcIcms", "vBC"},
                            {"ItemAliqIcms", "pICMS"},
                            {"ItemAliqIcmsST", "pICMSST"},
                            {"ItemVIcmsST", "vICMSST"},
                            {"ItemBCalcIcmsST", "vBCST"},
                            {"ItemPercMargemValorAdiICMSST", "pMVAST"},
                            {"ItemVIcmsDesonerado", "vICMSDeson"}})
    Set(T, campo, Valor(tag, icms));
  Set(T, "ItemMotivoDesoneracaoICMS", Tag("motDesICMS", icms));
  const std::string pis = Grupo("PIS", imposto), cofins = Grupo("COFINS", imposto);
  for (auto [campo, tag] : {std::pair{"ItemVPIS", "vPIS"},
                            {"ItemBCalcPIS", "vBC"},
                            {"ItemAliqPIS", "pPIS"},
                            {"ItemQBCProdPIS", "qBCProd"},
                            {"ItemVAliqProdPIS", "vAliqProd"}})
    Set(T, campo, Valor(tag, pis));
  Set(T, "ItemCSTPIS", Tag("CST", pis));
  for (auto [campo, tag] : {std::pair{"ItemVCOFINS", "vCOFINS"},
                            {"ItemBCalcCOFINS", "vBC"},
                            {"ItemAliqCOFINS", "pCOFINS"},
                            {"ItemQBCProdCOFINS", "qBCProd"},
                            {"ItemVAliqProdCOFINS", "vAliqProd"}})
    Set(T, campo, Valor(tag, cofins));
  Set(T, "ItemCSTCOFINS", Tag("CST", cofins));
  const std::string ii = Grupo("II", imposto);
  for (auto [campo, tag] :
       {std::pair{"ItemIIVBC", "vBC"}, {"ItemIIvDespAdu", "vDespAdu"}, {"ItemIIvII", "vII"}, {"ItemIIvIOF", "vIOF"}})
    Set(T, campo, Valor(tag, ii));
  Set(T, "ItemPDevol", Tag("pDevol", aItem));
  Set(T, "ItemVIPIDevol", Tag("vIPIDevol", aItem));
  if (FVersao == vizNFeUtils::vm60) {
    for (auto [campo, tag] : {std::pair{"ItemBcalcFCP", "vBCFCP"},
                              {"ItemAliqFCP", "pFCP"},
                              {"ItemVFCP", "vFCP"},
                              {"ItemBcalcFCPST", "vBCFCPST"},
                              {"ItemAliqFCPST", "pFCPST"},
                              {"ItemVFCPST", "vFCPST"},
                              {"ItemBcalcFCPSTRet", "vBCFCPSTRet"},
                              {"ItemAliqFCPSTRet", "pFCPSTRet"},
                              {"ItemVFCPSTRet", "vFCPSTRet"},
                              {"ItemPRedBcEfet", "pRedBCEfet"},
                              {"ItemVBcEfet", "vBCEfet"},
                              {"ItemPImcsEfet", "pICMSEfet"},
                              {"ItemVIcmsEfet", "vICMSEfet"},
                              {"ItemAliqSuport", "pST"},
                              {"ItemVBCSTRet", "vBCSTRet"},
                              {"ItemVICMSSubstituto", "vICMSSubstituto"},
                              {"ItemPCredSN", "pCredSN"},
                              {"ItemVCredICMSSN", "vCredICMSSN"}})
      Set(T, campo, Valor(tag, icms));
    Set(T, "ItemNLote", Tag("nLote", prod));
    Set(T, "ItemVPMC", Valor("vPMC", prod));
    Set(T, "ItemXMotivoIsencao", Tag("xMotivoIsencao", prod));
    Set(T, "ItemCProdANVISA", Tag("cProdANVISA", prod));
  } else {
    for (auto [campo, tag] :
         {std::pair{"ItemNLote", "nLote"}, {"ItemQLote", "qLote"}, {"ItemDFab", "dFab"}, {"ItemDVal", "dVal"}})
      Set(T, campo, Tag(tag, prod));
    Set(T, "ItemVPMC", Valor("vPMC", prod));
  }
  PreencherDetalhesItem(aItem);
  SomarTotaisItem();
}

// The item's text: its additional information, then (when asked) its FCP and monophasic-fuel lines.
std::string TvizNFeDanfeDados::ObservacaoItem(const std::string& aItem, const std::string& aIcms) const {
  std::string texto = Tag("infAdProd", aItem);
  if (!LineDelimiter.empty()) texto = Trocar(texto, LineDelimiter, "\r", false);
  auto positivo = [&](const char* tag) { return Positivo(tag, aIcms); };
  std::string fcp;
  if (MensagemFCP) {
    if (positivo("vFCP"))
      fcp += "Base de Cálculo FCP: R$" + Valor(Tag("CST", aIcms) == "00" ? "vBC" : "vBCFCP", aIcms) +
             "\r\nAlíquota FCP: " + Valor("pFCP", aIcms) + "%\r\nValor FCP: R$" + Valor("vFCP", aIcms);
    if (positivo("vFCPST"))
      fcp += "\r\nBase de Cálculo FCP ST: R$" + Valor("vBCFCPST", aIcms) + "\r\nAlíquota FCP ST: " +
             Valor("pFCPST", aIcms) + "%\r\nValor FCP ST: R$" + Valor("vFCPST", aIcms);
    if (positivo("vFCPSTRet"))
      fcp += "\r\nBase Cálculo FCP ST Retido Ant. R$" + Valor("vBCFCPSTRet", aIcms) +
             "\r\nAlíquota FCP ST Retido Ant.: " + Valor("pFCPSTRet", aIcms) + "%\r\nValor FCP ST Retido Ant. R$: " +
             Valor("vFCPSTRet", aIcms);
  }
  std::string mono;
  if (MensagemIcmsMonofasico) {
    const std::string cst = Tag("CST", aIcms);
    auto linha = [&](const char* titulo, const char* bc, const char* aliq, const char* valor) {
      return std::string("ICMS monofásico ") + titulo + ": BC " + Valor(bc, aIcms) + " (em litros); Alíquota: R$ " +
             Valor(aliq, aIcms) + "; ICMS mono: R$ " + Valor(valor, aIcms);
    };
    if ((cst == "02" || cst == "15") && positivo("qBCMono")) mono = linha("próprio", "qBCMono", "adRemICMS", "vICMSMono");
    if (cst == "15" && positivo("qBCMonoReten"))
      mono += (mono.empty() ? "" : "\r\n") +
              linha("sujeito a retenção", "qBCMonoReten", "adRemICMSReten", "vICMSMonoReten");
    if (cst == "53") mono = "ICMS monofásico sobre combustíveis diferido conforme Convênio ICMS 199/2022";
    if (cst == "61") mono = "ICMS monofásico sobre combustíveis cobrado anteriormente conforme Convênio ICMS 199/2022";
  }
  if (!fcp.empty()) texto += "\r\n" + fcp;
  if (!mono.empty()) texto += "\r\n" + mono;
  return texto;
}

// The rows of the item's details: medicine batches (or batch traceability and import declarations
// from layout 6.0 on) and the new vehicle, each linked to the item by its number.
void TvizNFeDanfeDados::PreencherDetalhesItem(const std::string& aItem) {
  const std::string item = Get("DadosItens", "Item");
  const std::string prod = Grupo("prod", aItem);
  // A group whose tag does not stand in the text is not there: the text need not be read for it.
  auto selecionar = [](const std::string& xml, const char* tag, const std::string& xpath) {
    if (xml.find(std::string("<") + tag) == std::string::npos) return std::vector<std::string>{};
    return vizXmlUtils::Selecionar(xml, xpath).value_or(std::vector<std::string>{});
  };
  auto linhas = [&](const char* tabela, const char* tag, const auto& preencher) {
    const auto grupos = selecionar(prod, tag, std::string("/prod/") + tag);
    for (const auto& g : grupos) {
      Novo(tabela);
      Set(tabela, "Item", item);
      preencher(g);
      Gravar(tabela);
    }
    if (grupos.empty() && DataSet(tabela)->IsEmpty()) {
      Novo(tabela);
      Gravar(tabela);
    }
  };
  auto data = [&](const std::string& v) { return vizNFeUtils::ConverterData(v, DiretorioLogErro); };
  if (FVersao == vizNFeUtils::vm60) {
    linhas("DadosLotesRastreabilidade", "rastro", [&](const std::string& g) {
      for (const char* c : {"nLote", "qLote", "cAgreg"}) Set("DadosLotesRastreabilidade", c, Tag(c, g));
      for (const char* c : {"dFab", "dVal"}) Set("DadosLotesRastreabilidade", c, data(Tag(c, g)));
    });
    const std::string T = "DadosDeclaracoesImportacao";
    auto declaracao = [&](const std::string& di) {
      Set(T, "Item", item);
      for (const char* c : {"nDI", "xLocDesemb", "UFDesemb", "tpViaTransp", "tpIntermedio", "CNPJ", "UFTerceiro",
                            "cExportador"})
        Set(T, c, Tag(c, di));
      for (const char* c : {"dDI", "dDesemb"}) Set(T, c, data(Tag(c, di)));
      Set(T, "vAFRMM", Valor("vAFRMM", di));
    };
    const auto dis = selecionar(prod, "DI", "/prod/DI");
    for (const auto& di : dis) {
      const auto adis = selecionar(di, "adi", "/DI/adi");
      if (adis.empty()) {
        Novo(T);
        declaracao(di);
        Gravar(T);
      }
      for (const auto& adi : adis) {
        Novo(T);
        declaracao(di);
        for (const char* c : {"nAdicao", "nSeqAdic", "cFabricante", "nDraw"}) Set(T, c, Tag(c, adi));
        Set(T, "vDescDI", Valor("vDescDI", adi));
        Gravar(T);
      }
    }
    if (dis.empty() && DataSet(T)->IsEmpty()) {
      Novo(T);
      Gravar(T);
    }
  } else {
    linhas("DadosLotesMedicamento", "med", [&](const std::string& g) {
      for (const char* c : {"nLote", "qLote"}) Set("DadosLotesMedicamento", c, Tag(c, g));
      for (const char* c : {"dFab", "dVal"}) Set("DadosLotesMedicamento", c, data(Tag(c, g)));
      Set("DadosLotesMedicamento", "vPMC", Valor("vPMC", g));
    });
  }
  const std::string veic = Grupo("veicProd", prod);
  Novo("DadosVeiculosNovos");
  Set("DadosVeiculosNovos", "Item", item);
  for (const char* c : {"tpOp", "chassi", "cCor", "xCor", "pot", "cilin", "pesoL", "pesoB", "nSerie", "tpComb", "nMotor",
                        "CMT", "dist", "RENAVAM", "anoMod", "anoFab", "tpPint", "tpVeic", "espVeic", "VIN", "condVeic",
                        "cMod", "lota", "cCorDENATRAN"})
    Set("DadosVeiculosNovos", c, Tag(c, veic));
  Gravar("DadosVeiculosNovos");
}

// The note's totals of the items' bases, in cents so that nothing is lost to rounding.
void TvizNFeDanfeDados::SomarTotaisItem() {
  auto centavos = [](const std::string& v) {
    std::string digitos;
    bool negativo = false;
    size_t decimais = 0;
    bool virgula = false;
    for (char c : v) {
      if (c == '-') negativo = true;
      else if (c == ',') virgula = true;
      else if (c >= '0' && c <= '9' && (!virgula || decimais < 2)) {
        digitos += c;
        if (virgula) ++decimais;
      }
    }
    while (decimais++ < 2) digitos += '0';
    long long n = 0;
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
    return negativo ? -n : n;
  };
  auto texto = [](long long n) {
    const bool negativo = n < 0;
    if (negativo) n = -n;
    std::string d = std::to_string(n);
    if (d.size() < 3) d.insert(0, 3 - d.size(), '0');
    return (negativo ? "-" : "") + FormatarValor(d.substr(0, d.size() - 2) + "." + d.substr(d.size() - 2));
  };
  auto* itens = DataSet("DadosItens");
  for (auto [total, campo] : {std::pair{"TotalItemBCalcIcms", "ItemBCalcIcms"},
                              {"TotalItemBCalcPIS", "ItemBCalcPIS"},
                              {"TotalItemBCalcCOFINS", "ItemBCalcCOFINS"},
                              {"TotalItemBCalcIcmsST", "ItemBCalcIcmsST"},
                              {"TotalItemBcalcFCP", "ItemBcalcFCP"},
                              {"TotalItemBcalcFCPST", "ItemBcalcFCPST"},
                              {"TotalItemBcalcFCPSTRet", "ItemBcalcFCPSTRet"},
                              {"TotalItemVBcEfet", "ItemVBcEfet"},
                              {"TotalItemVBCSTRet", "ItemVBCSTRet"},
                              {"TotalItemIIvBC", "ItemIIVBC"}}) {
    if (!itens->FindField(campo)) continue;
    Set("Dados", total, texto(centavos(Get("Dados", total)) + centavos(Get("DadosItens", campo))));
  }
}

void TvizNFeDanfeDados::PreencherReferencias(const std::string& aInfNFe) {
  vizPrintData::PreencherReferencias(FTabelas, aInfNFe, Get("Dados", "nNF"));
}

// Normal and SCAN emission print only authorised or denied notes with their protocol.
void TvizNFeDanfeDados::ValidarNota(size_t aNotas, const std::vector<std::string>& aProcessadas) {
  if (FVersao == vizNFeUtils::vm202a) {
    if (Xml.find("Signature") == std::string::npos)
      throw EvizNFeReportException("A Nota não possui Assinatura", DiretorioLogErro);
    return;
  }
  const std::string tpEmis = Tag("tpEmis", Xml);
  if (tpEmis != "1" && tpEmis != "3") return;
  for (size_t n = 0; n < aNotas; ++n) {
    const std::string proc = n < aProcessadas.size() ? aProcessadas[n] : std::string();
    if (proc.find("protNFe") == std::string::npos)
      throw EvizNFeReportException("O Xml não é válido para impressão em modo Normal / SCAN", DiretorioLogErro);
    const std::string cStat = Tag("cStat", proc);
    if (cStat != "100" && cStat != "301" && cStat != "302")
      throw EvizNFeReportException("Danfe não autorizada para Impressão.", DiretorioLogErro);
    if (Tag("nProt", proc).empty())
      throw EvizNFeReportException("Número de Protocolo não encontrado.", DiretorioLogErro);
  }
}

void TvizNFeDanfeDados::PreencherDuplicatas(const std::string& aNota) {
  const std::string cobr = Grupo("cobr", aNota);
  const std::string nNF = Get("Dados", "nNF");
  // Each bill is known by where its closing tag stands in the note (1-based), in document order.
  const size_t ini = aNota.find("<cobr>"), fim = aNota.find("</cobr>");
  for (size_t p = ini; ini != std::string::npos && fim != std::string::npos && p < fim;) {
    const size_t a = aNota.find("<dup>", p);
    const size_t b = a == std::string::npos ? a : aNota.find("</dup>", a);
    if (b == std::string::npos || b > fim) break;
    p = b + 6;
    const std::string dup = aNota.substr(a + 5, b - a - 5);
    Novo("DadosCobranca");
    Set("DadosCobranca", "nNF", nNF);
    Set("DadosCobranca", "Handle_Duplicata", std::to_string(b + 1));
    Set("DadosCobranca", "NumDuplicata", Tag("nDup", dup));
    // A bill without its due date prints the bare separators.
    const std::string venc = vizNFeUtils::ConverterData(Tag("dVenc", dup), DiretorioLogErro);
    Set("DadosCobranca", "DtVencimento", venc.empty() ? "//" : venc);
    Set("DadosCobranca", "ValorDuplicata", Valor("vDup", dup));
    Gravar("DadosCobranca");
  }
  for (const auto& fat : vizXmlUtils::Selecionar(cobr, "/cobr/fat").value_or(std::vector<std::string>{})) {
    Novo("DadosFatura");
    Set("DadosFatura", "nNF", nNF);
    Set("DadosFatura", "NumeroFatura", Tag("nFat", fat));
    Set("DadosFatura", "valorOriginalFatura", Valor("vOrig", fat));
    Set("DadosFatura", "ValorDesconto", Valor("vDesc", fat));
    Set("DadosFatura", "ValorLiquido", Valor("vLiq", fat));
    Gravar("DadosFatura");
  }
}

void TvizNFeDanfeDados::PreencherPagamentos(const std::string& aNota) {
  const std::string nNF = Get("Dados", "nNF");
  auto pags = vizXmlUtils::Selecionar(Grupo("pag", aNota), "/pag/detPag").value_or(std::vector<std::string>{});
  if (pags.empty()) {
    Novo("DadosPagamento");
    Gravar("DadosPagamento");
  }
  for (const auto& p : pags) {
    Novo("DadosPagamento");
    Set("DadosPagamento", "nNF", nNF);
    for (const char* c : {"indPag", "tPag", "xPag", "tpIntegra", "CNPJ", "tBand", "cAut"})
      Set("DadosPagamento", c, Tag(c, p));
    Set("DadosPagamento", "vPag", Valor("vPag", p));
    Gravar("DadosPagamento");
  }
}

std::unique_ptr<TvizNFeDanfeDados> CriarDanfeDados(TVersaoManual aVersao) {
  switch (aVersao) {
    case vizNFeUtils::vm202a: return std::make_unique<TvizNFeDanfeDados202>();
    case vizNFeUtils::vm30: return std::make_unique<TvizNFeDanfeDados30>();
    case vizNFeUtils::vm40: return std::make_unique<TvizNFeDanfeDados40>();
    case vizNFeUtils::vm50: return std::make_unique<TvizNFeDanfeDados50>();
    case vizNFeUtils::vm50a: return std::make_unique<TvizNFeDanfeDados50a>();
    case vizNFeUtils::vm60: return std::make_unique<TvizNFeDanfeDados60>();
  }
  return std::make_unique<TvizNFeDanfeDados40>();
}

}  // namespace vizPrintData
