/*
 * Builds the in-memory tables of the print data for one layout version, links the details to their
 * masters and hands them out. The constructor first creates the tables from the field lists, then
 * links details to Dados by nNF or to DadosItens by Item. Table and field names are plain strings
 * shared with the methods that fill the rows, so a rename has to be made in both places. Two
 * orders coexist: DataSets follows the creation, DataSources follows the links. Version vm60 has
 * two more tables than the others, another batch table and extra item columns.
 */
#include <algorithm>

#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "fiscalkit/print_data/TvizNFeDanfeDadosInterno.h"

namespace vizPrintData {

using namespace danfe;

namespace {

// The columns of the note's row, the same for every layout version and created in this order. The
// names are looked up as text, so their exact spelling counts, uneven letter case included:
// PreencherItens writes to "TotalItemBcalcFCP" but also to "TotalItemBCalcPIS".
// "ImprimirVlrTotalDanfeSimplific" is shorter than the option member with the similar name, so one
// cannot be derived from the other.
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

// Gives the item columns in creation order: a common list for all versions, into which vm60
// inserts its own columns at fixed places. PreencherItem writes these columns by name, so a column
// added to its vm60 branch has to be added here too.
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
  // The test is for vm60 exactly, not for vm60 and later, and PreencherItem and the constructor
  // compare in the same way. A further version would get the common list until all these places
  // are extended.
  if (v != vizNFeUtils::vm60) return c;
  // The new column goes right after ItemVPMC. The name searched for must be in the list above: if
  // it were not, find would return end() and adding 1 to it would be undefined behaviour. Removing
  // or renaming ItemVPMC therefore means changing this line as well.
  c.insert(std::find(c.begin(), c.end(), "ItemVPMC") + 1, "ItemCProdANVISA");
  const std::vector<std::string> fcp = {
      "ItemBcalcFCP",      "ItemAliqFCP",        "ItemVFCP",       "ItemPRedBcEfet", "ItemVBcEfet",
      "ItemPImcsEfet",     "ItemVIcmsEfet",      "ItemBcalcFCPST", "ItemAliqFCPST",  "ItemVFCPST",
      "ItemBcalcFCPSTRet", "ItemAliqFCPSTRet",   "ItemVFCPSTRet",  "ItemAliqSuport", "ItemXMotivoIsencao",
      "ItemVBCSTRet",      "ItemVICMSSubstituto"};
  // The position is searched afresh because the insertion above may have moved the vector's
  // storage and made older iterators invalid. The 17 columns land between
  // ItemMotivoDesoneracaoICMS and ItemCBarra, in the order in which they are listed.
  c.insert(std::find(c.begin(), c.end(), "ItemMotivoDesoneracaoICMS") + 1, fcp.begin(), fcp.end());
  // These two go to the very end, after ItemCBarraTributada, and not with the block inserted
  // above, although PreencherItem fills them in the same loop as most of that block.
  c.push_back("ItemPCredSN");
  c.push_back("ItemVCredICMSSN");
  return c;
}

// Decides by the column name alone, whatever the table, so a new table that reuses one of these
// three names would get a long-text column too. Other columns are limited to the plain size that
// CriarTabela gives them.
bool Blob(const std::string& campo) {
  return campo == "ContinuaObsContribuinte" || campo == "ObsContribuinte" || campo == "ItemObs";
}
// Meaningful only for names that Blob accepts: anything but ItemObs gets 8000 here, even an
// ordinary column. CriarTabela therefore asks Blob first.
int TamanhoBlob(const std::string& campo) { return campo == "ItemObs" ? 500 : 8000; }

}  // namespace

// ---------------------------------------------------------------------------------------------
TvizNFeDanfeDados::TvizNFeDanfeDados(TVersaoManual aVersao)
    : FNota(std::make_unique<leitura::NotaIndexada>()), FVersao(aVersao) {
  // FVersao is already set at this point, since members are initialised before the body runs. The
  // derived classes do no more than pass their version, so the whole difference between the
  // versions' table sets is decided here.
  const bool v60 = FVersao == vizNFeUtils::vm60;
  // The creation order is also the order in which DataSets returns the tables and EsvaziarDataSets
  // empties them, so moving a call changes both. Dados comes first and DadosItens second, ahead of
  // the tables that are linked to them.
  CriarTabela("Dados", kCamposDados);
  CriarTabela("DadosItens", CamposItens(FVersao));
  CriarTabela("vol",
              {"nNF", "VolQuantidade", "VolEspecie", "VolMarca", "VolNumeracao", "VolPesoBruto", "VolPesoLiquido"});
  CriarTabela("DadosCobranca", {"nNF", "NumDuplicata", "DtVencimento", "ValorDuplicata", "Handle_Duplicata"});
  CriarTabela("DadosFatura", {"nNF", "NumeroFatura", "valorOriginalFatura", "ValorDesconto", "ValorLiquido"});
  // Exactly one of the two batch tables exists. The same choice is made again at the link below,
  // in DataSources and in PreencherDetalhesItem, and the four must agree. Their last columns
  // differ: cAgreg for the traceability batches, vPMC for the medicine batches.
  if (v60) CriarTabela("DadosLotesRastreabilidade", {"Item", "nLote", "qLote", "dFab", "dVal", "cAgreg"});
  else CriarTabela("DadosLotesMedicamento", {"Item", "nLote", "qLote", "dFab", "dVal", "vPMC"});
  CriarTabela("DadosVeiculosNovos",
              {"Item",    "tpOp",   "chassi",   "cCor", "xCor",    "pot",    "pesoL",       "pesoB",  "nSerie",
               "tpComb",  "nMotor", "CMT",      "dist", "RENAVAM", "anoMod", "anoFab",      "tpPint", "tpVeic",
               "espVeic", "VIN",    "condVeic", "cMod", "cilin",   "lota",   "cCorDENATRAN"});
  // Only vm60 has these two tables. With them the constructor creates 17 tables, without them 15.
  // Code that works for several versions has to test for them, as DataSet gives nullptr for a
  // table the version does not have.
  if (v60) {
    CriarTabela("DadosPagamento", {"nNF", "indPag", "tPag", "xPag", "vPag", "tpIntegra", "CNPJ", "tBand", "cAut"});
    CriarTabela("DadosDeclaracoesImportacao",
                {"Item", "nDI", "dDI", "xLocDesemb", "UFDesemb", "dDesemb", "tpViaTransp", "vAFRMM", "tpIntermedio",
                 "CNPJ", "UFTerceiro", "cExportador", "nAdicao", "nSeqAdic", "cFabricante", "vDescDI", "nDraw"});
  }
  // Pick-up and delivery places share one field list, so a column added to kCamposLocal appears in
  // both tables.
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
  // Details of an item are linked by the item number alone; these tables have no nNF column. The
  // value comes from the Item column of DadosItens, which PreencherDetalhesItem copies into each
  // row it writes for a batch, vehicle or declaration.
  Ligar(v60 ? "DadosLotesRastreabilidade" : "DadosLotesMedicamento", "DadosItens", "Item");
  Ligar("DadosVeiculosNovos", "DadosItens", "Item");
  // Linked after the batches and vehicles to keep the order that DataSources repeats for these two
  // names. The condition must match the one at the creation, so that only tables that were created
  // are linked.
  if (v60) {
    Ligar("DadosPagamento", "Dados", "nNF");
    Ligar("DadosDeclaracoesImportacao", "DadosItens", "Item");
  }
  // These three are linked last in every version, and DataSources likewise puts them at its end.
  for (const char* d : {"DadosLocalRetirada", "DadosLocalEntrega", "DadosObsCont"}) Ligar(d, "Dados", "nNF");
}

// Defaulted here and not in the class because FNota is a unique_ptr to a type the header only
// declares: destroying it needs the complete type, which this file has through its includes. An
// inline default in the header would not compile for users that see the declaration alone.
TvizNFeDanfeDados::~TvizNFeDanfeDados() = default;

// Turns plain names into column definitions of name, size and long-text flag. "nNF" becomes a
// column of size 255 without the flag, "ItemObs" one of 500 with it, and "ObsContribuinte" one of
// 8000 with it. The order of aCampos is kept.
void TvizNFeDanfeDados::CriarTabela(const std::string& aNome, const std::vector<std::string>& aCampos) {
  std::vector<CampoImpressao> campos;
  for (const auto& c : aCampos) campos.push_back({c, Blob(c) ? TamanhoBlob(c) : 255, Blob(c)});
  FTabelas.Criar(aNome, campos);
}

data::TClientDataSet* TvizNFeDanfeDados::DataSet(const std::string& aNome) const { return FTabelas.DataSet(aNome); }

// The vector is built anew on each call, but its pointers lead to the tables this object works
// with, so a change made through them is seen by the filling methods.
std::vector<data::TClientDataSet*> TvizNFeDanfeDados::DataSets() const {
  std::vector<data::TClientDataSet*> r;
  for (const auto& n : FTabelas.Nomes()) r.push_back(FTabelas.DataSet(n));
  return r;
}

std::vector<data::TDataSource*> TvizNFeDanfeDados::DataSources() const {
  // In the link order, which the serializer writes a master's details in: "vol", the five
  // references, then "DadosItens" (with its own details), as the construction links them.
  const bool v60 = FVersao == vizNFeUtils::vm60;
  // This list repeats by hand the order of the Ligar calls in the constructor, so a table added
  // there has to be added here at the matching place. It differs from the creation order:
  // DadosItens is created second but stands eighth here, after vol and the five references.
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
  // Same condition as at the creation, so Source is asked only for names the version has: 12 names
  // above, 2 here and 3 below make 17 for vm60, and 15 for the others.
  if (v60) {
    nomes.push_back("DadosPagamento");
    nomes.push_back("DadosDeclaracoesImportacao");
  }
  for (const char* n : {"DadosLocalRetirada", "DadosLocalEntrega", "DadosObsCont"}) nomes.push_back(n);
  std::vector<data::TDataSource*> r;
  for (const auto& n : nomes) r.push_back(FTabelas.Source(n));
  return r;
}

// Covers whatever tables the version has, since it goes through DataSets and not a list of its
// own. The print options are left alone. Emptying also matters to PreencherDetalhesItem, which
// adds its blank batch or import row only while the table has no rows.
void TvizNFeDanfeDados::EsvaziarDataSets() {
  for (auto* ds : DataSets()) ds->EmptyDataSet();
}

}  // namespace vizPrintData
