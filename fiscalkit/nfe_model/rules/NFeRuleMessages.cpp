// The texts of the validation rules' failures, in one place: the rejection code of the tax
// authority with the taxpayer manual's description, and the few texts a rule code carries itself.
#include "fiscalkit/nfe_model/TvizControllerRulesNFe.h"

#include <cstring>
#include <map>

namespace vizNFeModel {
namespace {

// Rejection code -> description of the taxpayer manual.
const std::map<std::string, const char*>& Descricoes() {
  // Built on the first call and kept for the rest of the run, so later calls only look up. The
  // keys are rejection codes as text, written exactly as the rule sets have them between their
  // slashes: "508" is found, " 508" would not be. A code may stand here only once, because a map
  // keeps a single entry for equal keys and drops the other without an error. The texts go in
  // without "Rejeição: ", since MensagemDaRegra puts that in front; writing it here too would show
  // it twice.
  static const std::map<std::string, const char*> m = {
      {"207", "CNPJ do emitente inválido"},
      {"208", "CNPJ do destinatário inválido"},
      {"210", "IE do destinatário inválida"},
      {"228", "Data de Emissão muito atrasada"},
      {"229", "IE do emitente não informada"},
      {"237", "CPF do destinatário inválido"},
      {"253", "Digito Verificador da chave de acesso composta inválida"},
      {"254", "NF-e complementar não possui NF referenciada"},
      {"255", "NF-e complementar possui mais de uma NF referenciada"},
      {"266", "Série utilizada não permitida no Web Service"},
      {"269", "CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada"},
      {"270", "Código Município do Fato Gerador: dígito inválido"},
      {"271", "Código Município do Fato Gerador: difere da UF do emitente"},
      {"272", "Código Município do Emitente: dígito inválido"},
      {"273", "Código Município do Emitente: difere da UF do emitente"},
      {"274", "Código Município do Destinatário: dígito inválido"},
      {"275", "Código Município do Destinatário: difere da UF do Destinatário"},
      {"276", "Código Município do Local de Retirada: dígito inválido"},
      {"277", "Código Município do Local de Retirada: difere da UF do Local de Retirada"},
      {"278", "Código Município do Local de Entrega: dígito inválido"},
      {"279", "Código Município do Local de Entrega: difere da UF do Local de Entrega"},
      {"287", "Código Município do FG - ISSQN: dígito inválido"},
      {"288", "Código Município do FG - Transporte: dígito inválido"},
      {"315", "Data de Emissão anterior ao início da autorização de Nota Fiscal na UF"},
      {"316", "Nota Fiscal referenciada com a mesma Chave de Acesso da Nota Fiscal atual"},
      {"321", "NF-e de devolução de mercadoria não possui documento fiscal referenciado"},
      {"327", "CFOP inválido para NF-e com finalidade de devolução de mercadoria"},
      {"328", "CFOP de devolução de mercadoria para NF-e que não tem finalidade de devolução de mercadoria"},
      {"330", "Informado valor da AFRMM na importação por via de transporte diferente de Marítima"},
      {"331", "Não informado CNPJ do adquirente ou do encomendante nesta forma de importação"},
      {"332", "CNPJ do adquirente ou do encomendante da importação inválido"},
      {"333", "Não informada a UF do adquirente ou do encomendante nesta forma de importação"},
      {"334", "Número do processo de drawback não informado na importação"},
      {"336", "Informado o grupo de exportação no item para CFOP que não é de exportação"},
      {"338", "Número de processo de drawback não informado na exportação"},
      {"342", "Chave de Acesso informada na Exportação Indireta com DV inválido"},
      {"343", "Modelo da NF-e informada na Exportação Indireta diferente de 55"},
      {"347", "Informada IE do substituto tributário em operação com o exterior"},
      {"350", "Número do RECOPI informado inválido"},
      {"351", "Valor do ICMS da Operação no CST=51 difere do produto BC e Alíquota"},
      {"352", "Valor do ICMS Diferido no CST=51 difere do produto Valor ICMS Operação e percentual diferimento"},
      {"355", "Informar o local de saída do Pais no caso da exportação"},
      {"356", "Informar o local de saída do Pais somente no caso da exportação"},
      {"359", "Informar o Empenho na compra com relação ao Órgão Público"},
      {"362", "Venda de combustível sem informação do Transportador"},
      {"363", "Total do ISS difere do somatório dos itens"},
      {"364", "Total do valor da dedução do ISS difere do somatório dos itens"},
      {"365", "Total de outras retenções difere do somatório dos itens"},
      {"366", "Total do desconto incondicionado ISS difere do somatório dos itens"},
      {"367", "Total do desconto condicionado ISS difere do somatório dos itens"},
      {"368", "Total de ISS retido difere do somatório dos itens"},
      {"369", "Não informado o grupo avulsa na emissão pelo Fisco"},
      {"370", "Nota Fiscal Avulsa com tipo de emissão inválido"},
      {"376", "Data do Desembaraço Aduaneiro inválida"},
      {"379", "Grupo de Encerrante na NF-e (modelo 55) para CFOP diferente de venda de combustível"},
      {"380", "Valor do Encerrante final não é superior ao Encerrante inicial"},
      {"388", "Código de Enquadramento Legal do IPI incompatível com o CST"},
      {"389", "Código Município ISSQN inexistente"},
      {"401", "CPF do remetente inválido"},
      {"403", "O grupo de informações da NF-e avulsa é de uso exclusivo do Fisco"},
      {"407", "O CPF só pode ser informado no campo emitente para a NF-e avulsa"},
      {"450", "Modelo da NF-e diferente de 55"},
      {"451", "Processo de emissão informado inválido"},
      {"461", "Informado percentual de Gás Natural na mistura para produto diferente de GLP"},
      {"471", "Informado NCM=00 indevidamente"},
      {"483", "Valor do desconto maior que valor do produto"},
      {"502", "Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes"},
      {"506", "Data de Saída menor que a Data de Emissão"},
      {"507", "O CNPJ do destinatário/remetente não deve ser informado em operação com o exterior"},
      {"508", "CST incompatível na operação com Não Contribuinte"},
      {"509", "Informado código de município diferente de \"9999999\" para operação com o exterior"},
      {"510", "Operação com Exterior e Código País destinatário é 1058 (Brasil) ou não informado"},
      {"511", "Não é de Operação com Exterior e Código País destinatário difere de 1058 (Brasil)"},
      {"512", "CNPJ do Local de Retirada inválido"},
      {"513", "Código Município do Local de Retirada deve ser 9999999 para UF retirada = EX"},
      {"514", "CNPJ do Local de Entrega inválido"},
      {"515", "Código Município do Local de Entrega deve ser 9999999 para UF entrega = EX"},
      {"518", "CFOP de entrada para NF-e de saída"},
      {"519", "CFOP de saída para NF-e de entrada"},
      {"520", "CFOP de Operação com Exterior e UF destinatário difere de EX"},
      {"521",
       "CFOP de Operação Estadual e UF do emitente difere da UF do destinatário para destinatário contribuinte do "
       "ICMS"},
      {"522", "CFOP de Operação Estadual e UF emitente difere da UF remetente para remetente contribuinte do ICMS"},
      {"523", "CFOP não é de Operação Estadual e UF emitente igual a UF destinatário"},
      {"525", "CFOP de Importação e não informado dados da DI"},
      {"526", "CFOP de Exportação e não informado Local de Embarque"},
      {"527", "Operação de Exportação com informação de ICMS incompatível"},
      {"528", "Valor do ICMS difere do produto BC e Alíquota"},
      {"529", "NCM de informação obrigatória para produto tributado pelo IPI"},
      {"530", "Operação com tributação de ISSQN sem informar a Inscrição Municipal"},
      {"531", "Total da BC ICMS difere do somatório dos itens"},
      {"532", "Total do ICMS difere do somatório dos itens"},
      {"533", "Total da BC ICMS-ST difere do somatório dos itens"},
      {"534", "Total do ICMS-ST difere do somatório dos itens"},
      {"535", "Total do Frete difere do somatório dos itens"},
      {"536", "Total do Seguro difere do somatório dos itens"},
      {"537", "Total do Desconto difere do somatório dos itens"},
      {"538", "Total do IPI difere do somatório dos itens"},
      {"540", "CPF do Local de Retirada inválido"},
      {"541", "CPF do Local de Entrega inválido"},
      {"542", "CNPJ do Transportador inválido"},
      {"543", "CPF do Transportador inválido"},
      {"547", "Dígito Verificador da Chave de Acesso da NF-e Referenciada inválido"},
      {"548", "CNPJ da NF referenciada inválido"},
      {"549", "CNPJ da NF referenciada de produtor inválido"},
      {"550", "CPF da NF referenciada de produtor inválido"},
      {"552", "Dígito Verificador da Chave de Acesso do CT-e Referenciado inválido"},
      {"556", "Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal"},
      {"557", "A Justificativa de entrada em contingência deve ser informada"},
      {"558", "Data de entrada em contingência posterior a data de recebimento"},
      {"559", "UF do Transportador não informada"},
      {"564", "Total do Produto / Serviço difere do somatório dos itens"},
      {"570", "Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC"},
      {"597", "CFOP de Importação e não informado dados de IPI"},
      {"599", "CFOP de Importação e não informado dados de II"},
      {"600", "CSOSN incompatível na operação com Não Contribuinte"},
      {"601", "Total do II difere do somatório dos itens"},
      {"602", "Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
      {"603", "Total do COFINS difere do somatório dos itens sujeitos ao ICMS"},
      {"604", "Total do vOutro difere do somatório dos itens"},
      {"605", "Total do vServ difere do somatório do vProd dos itens sujeitos ao ISSQN"},
      {"606", "Total do vBC do ISS difere do somatório dos itens"},
      {"607", "Total do ISS difere do somatório dos itens"},
      {"608", "Total do PIS difere do somatório dos itens sujeitos ao ISSQN"},
      {"609", "Total do COFINS difere do somatório dos itens sujeitos ao ISSQN"},
      {"610", "Total da NF difere do somatório dos Valores compõe o valor Total da NF"},
      {"611", "cEAN inválido"},
      {"612", "cEANTrib inválido"},
      {"615", "Erro na Chave de Acesso - Campo Id falta a literal NFe"},
      {"625", "Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM"},
      {"626", "CFOP de operação isenta para ZFM diferente do previsto"},
      {"627", "O valor do ICMS desonerado deve ser informado"},
      {"660", "CFOP de Combustível e não informado grupo de combustível da NF-e"},
      {"663",
       "Alíquota do ICMS com valor superior a 4 por cento na operação de saída interestadual com produtos importados"},
      {"678", "NF referenciada com UF diferente da NF-e complementar"},
      {"679", "Modelo da NF-e referenciada diferente de 55"},
      {"680", "Duplicidade de NF-e referenciada (Chave de Acesso referenciada mais de uma vez)"},
      {"681", "Duplicidade de NF Modelo 1 referenciada (CNPJ, Modelo, Série e Número)"},
      {"682", "Duplicidade de NF de Produtor referenciada (IE, Modelo, Série e Número)"},
      {"683", "Modelo do CT-e referenciado diferente de 57"},
      {"684", "Duplicidade de Cupom Fiscal referenciado (Modelo, Número de Ordem e COO)"},
      {"685", "Total do Valor Aproximado dos Tributos difere do somatório dos itens"},
      {"693", "Alíquota de ICMS superior a definida para a operação interestadual"},
      {"694", "Não informado o grupo de ICMS para a UF de destino"},
      {"695", "Informado indevidamente o grupo de ICMS para a UF de destino"},
      {"697", "Alíquota interestadual do ICMS com origem diferente do previsto"},
      {"698", "Alíquota interestadual do ICMS incompatível com as UF envolvidas na operação"},
      {"699", "Percentual do ICMS Interestadual para a UF de destino difere do previsto para o ano da Data de Emissão"},
      {"701", "Não informada Nota Fiscal referenciada (CFOP de Exportação Indireta)"},
      {"703", "Data-Hora de Emissão posterior ao horário de recebimento"},
      {"710", "Nota Fiscal com formato de DANFE inválido"},
      {"711", "NF-e com contingência off-line"},
      {"719", "NF-e sem a identificação do destinatário"},
      {"720", "Na operação com Exterior deve ser informada tag idEstrangeiro"},
      {"721", "Operação interestadual deve informar CNPJ ou CPF"},
      {"722", "Operação interna com idEstrangeiro informado deve ser presencial"},
      {"723", "Operação interna com idEstrangeiro informado deve ser para consumidor final"},
      {"724", "NF-e sem o nome do destinatário"},
      {"726", "NF-e sem a informação de endereço do destinatário"},
      {"727", "Operação com Exterior e UF diferente de EX"},
      {"728", "NF-e sem informação da IE do destinatário"},
      {"731", "CFOP de operação com Exterior e idDest <> 3"},
      {"732", "CFOP de operação interestadual e idDest <> 2"},
      {"733", "CFOP de operação interna e idDest <> 1"},
      {"745", "NF-e sem grupo do PIS"},
      {"748", "NF-e sem grupo da COFINS"},
      {"765", "Lote só poderá conter NF-e ou NFC-e"},
      {"771", "Operação Interestadual e UF de destino com EX"},
      {"772", "Operação Interestadual e UF de destino igual à UF do emitente"},
      {"773", "Operação Interna e UF de destino difere da UF do emitente"},
      {"777", "Obrigatória a informação do NCM completo"},
      {"790", "Operação com Exterior para destinatário Contribuinte de ICMS"},
      {"791", "NF-e com indicação de destinatário isento de IE, com a informação da IE do destinatário"},
      {"792", "Informada a IE do destinatário para operação com destinatário no Exterior"},
      {"793", "Valor do ICMS relativo ao Fundo de Combate à Pobreza na UF de destino difere do calculado"},
      {"794", "NF-e com indicativo de NFC-e com entrega a domicílio"},
      {"795", "Total do ICMS desonerado difere do somatório dos itens"},
      {"798",
       "Valor total do ICMS relativo Fundo de Combate à Pobreza (FCP) da UF de destino difere do somatório do valor "
       "dos itens"},
      {"799", "Valor total do ICMS Interestadual da UF de destino difere do somatório dos itens"},
      {"800", "Valor total do ICMS Interestadual da UF do remetente difere do somatório dos itens"},
      {"805", "A SEFAZ do destinatário não permite Contribuinte Isento de Inscrição Estadual"},
      {"806", "Operação com ICMS-ST sem informação do CEST"},
  };
  // The map is static, so the reference outlives the call. That also lets MensagemDaRegra compare
  // an iterator from one call with end() from another, as both belong to the same map.
  return m;
}

// Texts that a rule code carries itself (limits of the kit and texts the register quotes).
const char* TextoDaRegra(const std::string& aCodigo, vizNFeUtils::TVersaoManual aVersao) {
  // The whole code has to match, case included, so "GI01" says nothing about a longer code that
  // begins with it. The sets list this rule as "GI01//", with an empty rejection code; Descricoes
  // has no empty key, so this line is the one source of its message. The text goes out as it
  // stands, without the "Rejeição: " prefix that descriptions from the table get.
  if (aCodigo == "GI01") return "Número de ocorrências da Declaração de Importação maior que 100";
  // Listed as "GI18//", so it also depends on this line for a message. The 100 is mere text here:
  // nothing in this function counts, and a changed limit has to be changed in the wording by hand.
  if (aCodigo == "GI18") return "Número de ocorrências das Adições maior que 100";
  // The third rule listed without a rejection code ("GY01//"). Its limit is worded as 120, not 100
  // as in the two texts above.
  if (aCodigo == "GY01") return "Número de ocorrências do Grupo da Duplicata maior que 120";
  // The sets give this rule "NT 2011.004 (Item 2.1)" where others have a rejection number. That is
  // no key of Descricoes, so without this line the message would come out empty. The rule is
  // listed for vm40 and vm50 but not for vm50a.
  if (aCodigo == "GB10a")
    return "Rejeição: Hora Saída (hSaiEnt_B10a) não pode ser informada sem sua respectiva Data de Saída (dSaiEnt_B10)";
  // The leading blank is part of the message, as nothing on the way out of MensagemDaRegra trims
  // it; code that compares messages has to allow for it. Rejection 663 has the same wording in
  // Descricoes, so the blank is the only difference this line makes. GN16_04 shares that rejection
  // but is another code, so it takes the table's text, without the blank.
  if (aCodigo == "GN16")
    return " Rejeição: Alíquota do ICMS com valor superior a 4 por cento na operação de saída interestadual com "
           "produtos importados";
  // Takes the place of the table's text for rejection 502, which writes "Campo Id" where this one
  // has "Campo ID". The rule is in the sets of all three manual versions, so the wording is the
  // same for each.
  if (aCodigo == "GA03")
    return "Rejeição: Erro na Chave de Acesso - Campo ID não corresponde à concatenação dos campos correspondentes";
  // Rejection codes the manual gave another meaning later: the rule names the rejection it checks.
  if (aCodigo == "GE02.1") return "Rejeição: CNPJ com conteúdo nulo só é válido para operação com exterior";
  // The set lists this rule with rejection 529, whose description in Descricoes is about an
  // obligatory NCM. Without this line a CST failure would be reported with that NCM text. GE02.1
  // above is the same case with 508: the table's text for it speaks of a CST, while the rule
  // reports a CNPJ without content. N12.70 also uses 508 and does take the table's wording, so the
  // table entry can't simply be replaced.
  if (aCodigo == "N12.80")
    return "Rejeição: CST incompatível na operação com Contribuinte Isento de Inscrição Estadual";
  // Rejection 615 stands in the table for a missing "NFe" literal in the Id, whereas this rule
  // reports the year within the access key. The code has no leading G, unlike most of its
  // neighbours, and has to be written just as in the vm50 and vm50a sets.
  if (aCodigo == "J02c") return "Rejeição: Erro na Chave de Acesso - Ano menor que 06 ou Ano maior que Ano corrente";
  // The one text that depends on aVersao. With vm50a it names the emitente; with any other version
  // it names the remetente, which is also what the table holds for rejection 401. The version is
  // the one on the registration, not the one of the set: an entry marked {vm50} inside the vm50a
  // set would get the remetente text. GC02a.1 has no such mark, so there it gets the emitente.
  if (aCodigo == "GC02a.1")
    return aVersao == vizNFeUtils::vm50a ? "Rejeição: CPF do emitente inválido" : "Rejeição: CPF do remetente inválido";
  // Null means that the rule carries no text and the table decides. It is not the same as an empty
  // text, which the caller would take as the final message.
  return nullptr;
}

}  // namespace

// Gives the message for one registration in three steps: the text the rule carries, else the
// description of its rejection code with "Rejeição: " in front, else an empty string. For example,
// GB07 with 266 has no text of its own and becomes "Rejeição: Série utilizada não permitida no Web
// Service". GB10a with its "NT 2011.004 (Item 2.1)" is answered in the first step and never
// reaches the table.
std::string MensagemDaRegra(const std::string& aCodigo, const std::string& aCodMensagem,
                            vizNFeUtils::TVersaoManual aVersao) {
  // The rule's own text has to be asked for first. Several rules that have one, such as N12.80
  // with 529 and J02c with 615, also have a rejection code that the table knows, so looking there
  // first would return the description of a different failure. The literal is copied into the
  // returned string unchanged.
  if (const char* t = TextoDaRegra(aCodigo, aVersao)) return t;
  // Looks for the exact text of the code. More than one rule may share a description this way:
  // GG07.1 and GG07.2 both arrive with 279 and get the same message. find, unlike operator[], adds
  // nothing for an unknown code and works on the const map.
  auto it = Descricoes().find(aCodMensagem);
  // An unknown or empty rejection code gives an empty message, not an error, and the rule is still
  // registered. So a new entry in the sets needs either a description in the table or a text in
  // TextoDaRegra, or its failure will carry no wording from here. The description is made a
  // std::string first because two literals can't be joined with +.
  return it == Descricoes().end() ? std::string() : "Rejeição: " + std::string(it->second);
}

}  // namespace vizNFeModel
