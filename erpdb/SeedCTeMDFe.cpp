/*
 * Inserts the demo transport documents of company 47: master data, a load manifest with two
 * invoices, CT-e 4701 to 4708 and 4711 in different tax, vehicle and payer situations, and two
 * MDF-e. Small helpers hold the columns of a normal row and take the differences from the caller;
 * Inserir merges the two and sends the INSERT. The 44-digit access keys are computed by one
 * formula per kind of document, so a reference to another document matches its row without a
 * lookup. SeedCTeMDFe runs four steps in order, as later ones name rows of earlier ones.
 */
#include "erpdb/SeedCTeMDFe.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace erpdb {

namespace {

// Column and SQL literal.
using Valores = std::vector<std::pair<std::string, std::string>>;

// An INSERT of `base` with the columns of `troca` put over it (new ones appended).
void Inserir(db::TDatabase& d, const std::string& tabela, Valores base, const Valores& troca = {}) {
  // Each value is a piece of SQL, not data: text must come with its quotes, while numbers, NULL
  // and TO_DATE calls go in bare. Over a base with CFOP 5353, a change of CFOP to 6353 replaces
  // the value in place, and a column the base lacks goes to the end. If the changes name a column
  // twice, the last one wins.
  for (const auto& t : troca) {
    auto it = base.begin();
    while (it != base.end() && it->first != t.first) ++it;
    if (it == base.end()) base.push_back(t);
    else it->second = t.second;
  }
  std::string colunas, valores;
  // Names and values grow in the same pass, so the n-th value belongs to the n-th column.
  for (const auto& [c, v] : base) {
    colunas += (colunas.empty() ? "" : ", ") + c;
    valores += (valores.empty() ? "" : ", ") + v;
  }
  d.Execute("INSERT INTO " + tabela + " (" + colunas + ") VALUES (" + valores + ")");
}

// Puts the text between quotes as it stands, so it must hold no apostrophe; none of the texts
// passed here has one.
std::string Q(const std::string& s) { return "'" + s + "'"; }
std::string N(long long n) { return std::to_string(n); }
// Expects date and time in full; a day without a time is passed with 00:00:00.
std::string Data(const char* quando) { return std::string("TO_DATE('") + quando + "', 'YYYY-MM-DD HH24:MI:SS')"; }

// Company 47's CNPJ without punctuation. It is part of the CT-e and MDF-e keys and also the
// issuer's number in their rows, and the two have to agree.
const std::string kCnpjEmitente = "12345678000195";

// The 43 digits with their check digit (modulus 11, weights 2 to 9 from the right).
std::string ComDigito(std::string chave) {
  // For the key of invoice 4781 the weighted digits add up to 673; 673 mod 11 is 2, and 11 - 2
  // gives the check digit 9. The weight starts at 2 on the last digit and goes back to 2 after 9.
  int soma = 0, peso = 2;
  for (auto it = chave.rbegin(); it != chave.rend(); ++it, peso = peso == 9 ? 2 : peso + 1) soma += (*it - '0') * peso;
  // Remainders 0 and 1 would give 11 and 10, which are not single digits; both become 0, so the
  // key stays at 44 digits.
  const int dv = 11 - soma % 11;
  return chave + std::to_string(dv >= 10 ? 0 : dv);
}

// Pads to n digits, so 4781 with n = 9 becomes 000004781. A longer number is left whole, not cut,
// and would lengthen a key, so callers must pass values that fit.
std::string Zeros(long long v, std::size_t n) {
  std::string s = std::to_string(v);
  return std::string(n > s.size() ? n - s.size() : 0, '0') + s;
}

// The key of an NF-e of the plant (series 1, normal emission).
std::string ChaveNFe(int numero) { return ComDigito("3526129876543200019855001" + Zeros(numero, 9) + "1" + Zeros(numero, 8)); }

// A party of a CT-e: the parts that differ, over an address in São Paulo.
void Parte(db::TDatabase& d, int cte, const char* papel, const Valores& troca) {
  // papel is the party's role on the CT-e: EMIT, REM, DEST, EXP, REC or TOM here. The base gives
  // São Paulo both as IBGE code and as name, so a party in another town replaces the two together,
  // as DEST does with Campinas.
  Inserir(d, "KORDA_FIS.CTE_PARTICIPANTE",
          {{"ID_CTE", N(cte)},
           {"PAPEL", Q(papel)},
           {"LOGRADOURO", "'RUA DAS INDUSTRIAS'"},
           {"NUMERO", "'100'"},
           {"BAIRRO", "'DISTRITO INDUSTRIAL'"},
           {"CIDADE_CODIGO_IBGE", "3550308"},
           {"CIDADE", "'SAO PAULO'"},
           {"CEP", "'01001000'"},
           {"UF", "'SP'"},
           {"PAIS_CODIGO_IBGE", "1058"},
           {"PAIS", "'BRASIL'"}},
          troca);
}

// The usual parties: the issuing carrier, the plant that sends and the customer that receives.
void PartesPadrao(db::TDatabase& d, int cte) {
  // The registration, names and address of the issuer are the ones Manifestos writes into the
  // EMITENTE columns of the MDF-e; a change here has to be made there too.
  Parte(d, cte, "EMIT",
        {{"CNPJ", Q(kCnpjEmitente)}, {"INSCRICAO_ESTADUAL", "'111222333444'"},
         {"RAZAO_SOCIAL", "'KORDA TRANSPORTES E LOGISTICA LTDA'"}, {"NOME_FANTASIA", "'KORDA TRANSPORTES'"},
         {"LOGRADOURO", "'AVENIDA DO ESTADO'"}, {"NUMERO", "'4700'"}, {"COMPLEMENTO", "'GALPAO 3'"},
         {"BAIRRO", "'CAMBUCI'"}, {"CEP", "'01516000'"}, {"UF_CODIGO_IBGE", "35"}, {"FONE", "'1133334700'"},
         {"REGIME_TRIBUTARIO", "3"}});
  // Entity 4772 is the sender and also the payer that CTe sets by default, so the two have to stay
  // the same entity.
  Parte(d, cte, "REM",
        {{"ID_ENTIDADE", "4772"}, {"CNPJ", "'98765432000198'"}, {"INSCRICAO_ESTADUAL", "'222333444555'"},
         {"RAZAO_SOCIAL", "'FRIGORIFICO KORDA ALIMENTOS LTDA'"}, {"NOME_FANTASIA", "'KORDA ALIMENTOS'"},
         {"FONE", "'1122224700'"}, {"EMAIL", "'expedicao@korda-alimentos.com.br'"},
         {"NAO_CONTRIBUINTE_ICMS", "0"}});
  // The recipient sits in Campinas, where the base CT-e ends: its IBGE code 3509502 equals
  // CIDADE_FIM_CMUN.
  Parte(d, cte, "DEST",
        {{"ID_ENTIDADE", "4773"}, {"CNPJ", "'11222333000181'"}, {"INSCRICAO_ESTADUAL", "'ISENTO'"},
         {"RAZAO_SOCIAL", "'MERCADO CAMPINEIRO DE CARNES LTDA'"}, {"LOGRADOURO", "'RUA DO MERCADO'"},
         {"NUMERO", "'50'"}, {"BAIRRO", "'VILA NOVA'"}, {"CIDADE_CODIGO_IBGE", "3509502"}, {"CIDADE", "'CAMPINAS'"},
         {"CEP", "'13010000'"}, {"NAO_CONTRIBUINTE_ICMS", "0"}});
}

// A CT-e of company 47 with the given columns over a normal road CT-e of layout 4.00 in
// homologation, CST 00, from São Paulo to Campinas.
void CTe(db::TDatabase& d, int id, int numero, const Valores& troca) {
  // The numeric code comes from the id, 47004701 for id 4701, so another row can rebuild this
  // CT-e's key from its number alone. With a different rule here, the keys in the complement, the
  // substitute and the MDF-e's related data would no longer match this column.
  const int codigo = 47000000 + id;
  // The defaults agree with each other: 12 % of the base 1500 is the ICMS of 180, and payer role 0
  // goes with entity 4772, the sender. A caller that changes one of a pair changes the other too,
  // as 4702 does with role 3 and entity 4773.
  Inserir(d, "KORDA_FIS.CTE",
          {{"ID_CTE", N(id)},
           {"CODIGO_EMPRESA", "47"},
           {"SITUACAO", "'D'"},
           {"FECHADO", "1"},
           {"NUMERO_DOCUMENTO", N(numero)},
           {"SERIE", "1"},
           {"CODIGO_NUMERICO", N(codigo)},
           {"CHAVE_ACESSO", Q(ChaveDocumentoTransporte(57, numero, codigo))},
           {"DATA_EMISSAO", Data("2026-12-18 10:00:00")},
           {"CFOP", "5353"},
           {"CFOP_DESCRICAO", "'PRESTACAO DE SERVICO DE TRANSPORTE'"},
           {"FORMA_PAGAMENTO", "0"},
           {"TIPO_AMBIENTE", "2"},
           {"TIPO_CTE", "0"},
           {"PROCESSO_EMISSAO_CTE_VERSAO", "'KORDA 1.0'"},
           {"VERSAO_MODAL", "'4.00'"},
           {"CIDADE_INI_CMUN", "3550308"},
           {"CIDADE_INI_XMUN", "'SAO PAULO'"},
           {"CIDADE_INI_UF", "'SP'"},
           {"CIDADE_FIM_CMUN", "3509502"},
           {"CIDADE_FIM_XMUN", "'CAMPINAS'"},
           {"CIDADE_FIM_UF", "'SP'"},
           {"RETIRA", "1"},
           {"TOMADOR_PAPEL", "0"},
           {"TOMADOR_ID_ENTIDADE", "4772"},
           {"OBSERVACOES_GERAIS", "'CARGA REFRIGERADA'"},
           {"VALOR_PRESTACAO_SERVICO_TOTAL", "1500"},
           {"VALOR_PRESTACAO_SERV_RECEBER", "1500"},
           {"ICMS_CST", "'00'"},
           {"ICMS_BASE_CALCULO", "1500"},
           {"ICMS_ALIQUOTA", "12"},
           {"ICMS_VALOR", "180"},
           {"OBSERVACOES_FISCO", "'ICMS RECOLHIDO PELO EMITENTE'"},
           {"VALOR_TOTAL_CARGA", "25000"},
           {"PRODUTO_PREDOMINANTE", "'CARNE BOVINA CONGELADA'"},
           {"MRODO_RNTRC", "'12345678'"}},
          troca);
}

// The base holds just the ids and the model; what describes the document comes from the caller.
// For model 55, an NF-e, that is the access key; for the other models it is number, values and
// mostly a date.
void Documento(db::TDatabase& d, int id, int cte, int modelo, const Valores& troca) {
  Inserir(d, "KORDA_FIS.CTE_DOCUMENTO",
          {{"ID_CTE_DOCUMENTO", N(id)}, {"ID_CTE", N(cte)}, {"MODELO_DOCUMENTO", N(modelo)}}, troca);
}

// transporte is one of the components 4731 to 4734 that CadastrosGerais inserts; valor is a number
// as SQL text, with a decimal point.
void Componente(db::TDatabase& d, int id, int cte, int transporte, const char* valor) {
  Inserir(d, "KORDA_FIS.CTE_SERVICO_COMPONENTE",
          {{"ID_CTE_SERVICO_COMPONENTE", N(id)}, {"ID_CTE", N(cte)},
           {"ID_CTE_COMPONENTE_TRANSPORTE", N(transporte)}, {"VALOR", valor}});
}

// unidade is stored as quoted text so that '01' keeps its leading zero, while quantidade goes in
// as a bare number.
void Carga(db::TDatabase& d, int id, int cte, const char* unidade, const char* quantidade) {
  Inserir(d, "KORDA_FIS.CTE_CARGA",
          {{"ID_CTE_CARGA", N(id)}, {"ID_CTE", N(cte)}, {"CODIGO_UNIDADE_MEDIDA", Q(unidade)},
           {"TIPO_MEDIDA", "'PESO DECLARADO'"}, {"QUANTIDADE", quantidade}});
}

// An empty rodado stores NULL, as for vehicle 47032. The equipment code is the last three digits
// of the id, so 47011 gives 11; it is not the number of an equipment that Manifestos inserts.
void Veiculo(db::TDatabase& d, int id, int cte, const char* placa, const char* rodado, const Valores& troca = {}) {
  Inserir(d, "KORDA_FIS.CTE_VEICULO",
          {{"ID_CTE_VEICULO", N(id)},
           {"ID_CTE", N(cte)},
           {"CODIGO_EQUIPAMENTO", N(id % 1000)},
           {"RENAVAM", "'1234567'"},
           {"PLACA_VEICULO", Q(placa)},
           {"TARA_KG", "8000"},
           {"CAPACIDADE_KG", "25000"},
           {"CAPACIDADE_M3", "80"},
           {"TIPO_PROPRIEDADE_VEICULO", "'P'"},
           {"TIPO_RODADO", rodado[0] ? Q(rodado) : "NULL"},
           {"TIPO_CARROCERIA", "'02'"},
           {"UF", "'SP'"}},
          troca);
}

// The CPF is stored as passed, and the callers give it both with punctuation and as bare digits,
// so code that reads this table meets both forms.
void Motorista(db::TDatabase& d, int id, int cte, const char* nome, const char* cpf) {
  Inserir(d, "KORDA_FIS.CTE_MOTORISTA", {{"ID_CTE_MOTORISTA", N(id)}, {"ID_CTE", N(cte)}, {"NOME", Q(nome)},
                                         {"CPF", Q(cpf)}});
}

// The two NF-e the plant billed on load manifest 4790.
const std::string kChaveNFe4781 = ChaveNFe(4781);
const std::string kChaveNFe4782 = ChaveNFe(4782);

// Writes the master rows that the later steps name by number: company 47, components 4731 to 4734,
// entities 4771 to 4775, insurer 4769 and the categories. It has to run first.
void CadastrosGerais(db::TDatabase& d) {
  d.Execute(
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, RAMO_ATIVIDADE) "
      "VALUES (47, 'Korda Transportes e Logística Ltda', 'Korda Transportes', 'SP', 'São Paulo', "
      "'12.345.678/0001-95', 'Transporte')");
  d.Execute(
      "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, IDENTIFICACAO_AMBIENTE_NFE, "
      "ENVIA_HASH_RESP_TECNICO, ID_CSRT_RESP_TECNICO, REPONSAVEL_TECNICO_CNPJ, REPONSAVEL_TECNICO_CONTATO, "
      "REPONSAVEL_TECNICO_EMAIL, REPONSAVEL_TECNICO_FONE) VALUES (47, 'N', 2, 1, 1, '12345678000195', "
      "'SUPORTE KORDA', 'suporte@korda.com.br', '1133334444')");
  // The value components are materials of the transport service.
  for (const auto& [codigo, nome] : std::vector<std::pair<int, std::string>>{
           {4731, "FRETE PESO REFRIGERADO"}, {4732, "PEDAGIO"}, {4733, "GRIS"}, {4734, "TAXA DE DESCARGA"}}) {
    // One code serves as the id of both material and component, so component 4732 of a CT-e leads
    // to material 4732 and its name PEDAGIO. The material goes in before the component that points
    // to it.
    d.Execute("INSERT INTO KORDA_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, DESCRICAO, NOME) VALUES (" +
              N(codigo) + ", 'UN', " + Q(nome) + ", " + Q(nome) + ")");
    d.Execute("INSERT INTO KORDA_FIS.CTE_COMPONENTE_TRANSPORTE (ID_CTE_COMPONENTE_TRANSPORTE, CODIGO_MATERIAL) "
              "VALUES (" + N(codigo) + ", " + N(codigo) + ")");
  }
  // The parties' entities with their billing addresses (the recipient has none).
  d.Execute(
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE, UF, RG_INSCRICAO) VALUES "
      "(4771, 'KORDA TRANSPORTES E LOGISTICA LTDA', '12345678000195', 'J', 'SP', '111222333444'), "
      "(4772, 'FRIGORIFICO KORDA ALIMENTOS LTDA', '98765432000198', 'J', 'SP', '222333444555'), "
      "(4773, 'MERCADO CAMPINEIRO DE CARNES LTDA', '11222333000181', 'J', 'SP', 'ISENTO'), "
      "(4774, 'DISTRIBUIDORA PAULISTA DE FRIOS LTDA', '33444555000181', 'J', 'SP', '333444555666'), "
      "(4775, 'TRANSPORTADORA PARCEIRA LTDA', '44555666000181', 'J', 'MG', '0623079040081')");
  // Entity 4772 has two addresses of type FA and one of type CP, 4774 has one, and 4773 none, so a
  // search by type may find several rows, one or nothing.
  d.Execute(
      "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
      "(47721, 4772, 'FA', 'faturamento@korda-alimentos.com.br'), (47722, 4772, 'FA', 'fiscal@korda-alimentos.com.br'), "
      "(47723, 4772, 'CP', 'compras@korda-alimentos.com.br'), (47741, 4774, 'FA', 'nfe@distribuidora-frios.com.br')");
  d.Execute("INSERT INTO KORDA_FIS.SEGURADORA (ID_SEGURADORA, NOME, CNPJ) VALUES (4769, 'SEGURADORA DO FRIO', "
            "'61198164000160')");
  // 4761 is the category CT-e 4701 carries; 4762 has the flag for documents issued outside the
  // system.
  d.Execute("INSERT INTO KORDA_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA) "
            "VALUES (4761, 'TRANSPORTE DE CARGA', 0), (4762, 'CTE EMITIDO EM OUTRO SISTEMA', 1)");
}

// Load manifest 4790: two invoices of the plant and the trip of their two CT-e.
void Viagem(db::TDatabase& d) {
  // The plate KTR4A70 is also that of the first vehicle of CT-e 4701 and of equipment 4741, the
  // first vehicle of the MDF-e.
  d.Execute("INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO, DATA_SAIDA) VALUES "
            "(4790, 47, 'KTR4A70', " + Data("2026-12-18 06:00:00") + ")");
  // The two invoices add up to the figures of CT-e 4701: 15000 + 10000 is its cargo value of
  // 25000, and 6000 + 4000 is the 10000 of its first cargo row. Invoice 4781 has emission form 1,
  // 4782 has form 5.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO, NUMERO, "
            "SERIE, FORMA_EMISSAO, VALOR_TOTAL, PESO_BRUTO) VALUES (4781, 47, " + Q(kChaveNFe4781) +
            ", 'A', 4781, 1, 1, 15000, 6000), (4782, 47, " + Q(kChaveNFe4782) + ", 'A', 4782, 1, 5, 10000, 4000)");
  // Only 4782, the invoice with emission form 5, gets a contingency key; MDF-e 4751 carries this
  // invoice directly, not through a CT-e.
  d.Execute("UPDATE KORDA_NFE.NOTA_FISCAL SET CHAVE_ACESSO_CONTINGENCIA = '352612987654320001985500100000478210' "
            "WHERE ID_NOTA_FISCAL = 4782");
  // Ties each invoice to the load manifest and to an order, 47801 or 47802; the CTE_VIAGEM_PEDIDO
  // rows use the same order numbers.
  d.Execute("INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, VALOR_TOTAL, "
            "SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, ID_NOTA_FISCAL) VALUES (4781, 47, 4781, '1', 15000, 4790, 47801, "
            "4781), (4782, 47, 4782, '1', 10000, 4790, 47802, 4782)");
  // One trip row for each CT-e, both on manifest 4790, so the manifest leads to its CT-e through
  // this table.
  d.Execute("INSERT INTO KORDA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_ROMANEIO) VALUES (4791, 4701, 4790), "
            "(4792, 4702, 4790)");
  d.Execute("INSERT INTO KORDA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES "
            "(4791, 47801, 4781), (4792, 47802, 4782)");

  // The plain case: the defaults of CTe plus a category, both invoices, a vehicle of each kind and
  // two components, 1200 + 300, that make the 1500 of the service.
  CTe(d, 4701, 4701, {{"ID_CATEGORIA_CTE", "4761"}});
  PartesPadrao(d, 4701);
  Documento(d, 47011, 4701, 55, {{"NFE_CHAVE_ACESSO", Q(kChaveNFe4781)}});
  // The second invoice also has a PIN, so this CT-e holds one document with it and one without.
  Documento(d, 47012, 4701, 55, {{"NFE_CHAVE_ACESSO", Q(kChaveNFe4782)}, {"NFE_PIN", "'123456'"}});
  Componente(d, 47011, 4701, 4731, "1200");
  Componente(d, 47012, 4701, 4732, "300");
  Carga(d, 47011, 4701, "01", "10000");
  Carga(d, 47012, 4701, "03", "380");
  Veiculo(d, 47011, 4701, "KTR4A70", "03");
  Veiculo(d, 47012, 4701, "KTR4B71", "00");
  Motorista(d, 47011, 4701, "JOAO DA SILVA", "123.456.789-09");
  // The insurance has a policy but a NULL endorsement number, and its situation is 'P'; the first
  // insurance of CT-e 4703 shows the case with a number.
  d.Execute("INSERT INTO KORDA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, ID_SEGURADORA, RESPONSAVEL_SEGURO, "
            "NUMERO_APOLICE, NUMERO_AVERBACAO, VALOR_CARGA, SITUACAO_AVERBACAO) VALUES (47011, 4701, 4769, 4, "
            "'APOLICE-4701', NULL, 25000, 'P')");

  // A reduced base, worked from 1500: less 33.33 % it is 1000.05, 12 % of that is 120.01 after
  // rounding, and the relief of 59.99 is what remains of the full 180. These figures have to
  // change together. The recipient pays here, role 3 with entity 4773.
  CTe(d, 4702, 4702,
      {{"VERSAO_MODAL", "'3.00'"}, {"ICMS_CST", "'20'"}, {"ICMS_ALIQUOTA_REDUCAO", "33.33"},
       {"ICMS_BASE_CALCULO", "1000.05"}, {"ICMS_VALOR", "120.01"}, {"TOMADOR_PAPEL", "3"},
       {"TOMADOR_ID_ENTIDADE", "4773"}, {"VALOR_DESONERACAO_ICMS", "59.99"}, {"CODIGO_BENEFICIO_ICMS", "'SP800001'"}});
  PartesPadrao(d, 4702);
  Parte(d, 4702, "EXP",
        {{"CNPJ", "'33444555000181'"}, {"INSCRICAO_ESTADUAL", "'333444555666'"},
         {"RAZAO_SOCIAL", "'DISTRIBUIDORA PAULISTA DE FRIOS LTDA'"}, {"FONE", "'1144445555'"}});
  // The receiver is a person: it has a CPF where the other parties have a CNPJ, and no state
  // registration.
  Parte(d, 4702, "REC",
        {{"CPF", "'12345678909'"}, {"RAZAO_SOCIAL", "'JOSE RECEBEDOR DOS SANTOS'"}, {"CIDADE_CODIGO_IBGE", "3509502"},
         {"CIDADE", "'CAMPINAS'"}});
  // Model 1 is a paper invoice and has no access key, so it is described by series, number, date,
  // tax bases and totals.
  Documento(d, 47021, 4702, 1,
            {{"SERIE", "'1'"}, {"NUMERO", "'4790'"}, {"DATA_EMISSAO", Data("2026-12-17 00:00:00")},
             {"BASE_CALCULO_ICMS", "1000"}, {"VALOR_ICMS", "120"}, {"BASE_CALCULO_ICMS_ST", "0"},
             {"VALOR_ICMS_ST", "0"}, {"VALOR_TOTAL_PRODUTOS", "1000"}, {"VALOR_TOTAL", "1000"},
             {"CODIGO_NATUREZA_OPERACAO", "5101"}});
  // Model 99 takes a number that is not numeric, DECL-12, so the column has to be read as text.
  Documento(d, 47022, 4702, 99,
            {{"NUMERO", "'DECL-12'"}, {"DATA_EMISSAO", Data("2026-12-17 00:00:00")}, {"VALOR_TOTAL", "350.5"},
             {"DATA_PREVISAO_ENTREGA", Data("2026-12-20 00:00:00")}});
  Componente(d, 47021, 4702, 4731, "1000.05");
  Carga(d, 47021, 4702, "01", "850.5");
  Veiculo(d, 47021, 4702, "KTR4C72", "02");
  Motorista(d, 47021, 4702, "MARIA SOUZA", "98765432100");
  // A second driver; 4702 is the one CT-e of this seed with two, which makes it the case for code
  // that lists them.
  Motorista(d, 47022, 4702, "PEDRO LIMA", "11144477735");
  // These CNPJs are written with punctuation, while those of the parties are bare digits, so both
  // forms occur within one CT-e.
  d.Execute("INSERT INTO KORDA_FIS.CTE_VALE_PEDAGIO (ID_CTE_VALE_PEDAGIO, ID_CTE, CNPJ_FORNECEDOR, NUMERO_COMPROVANTE, "
            "CNPJ_PAGAMENTO) VALUES (47021, 4702, '44.555.666/0001-81', '9988776655', '12.345.678/0001-95')");
}

// These CT-e belong to no trip of manifest 4790. Viagem has to run before, as 4704 complements
// 4701 and 4702, and 4705 replaces 4701. In 4703 the DIFA values follow from the base of 1500: 18
// - 12 leaves 6 %, which is 90, and the further 2 % is 30.
void CTeAvulsos(db::TDatabase& d) {
  // An older layout, production, from another state (CST 90 of another state), a third party's
  // vehicle, toll voucher, insurance, pick-up place and previous documents of the shipper.
  CTe(d, 4703, 4703,
      {{"VERSAO_MODAL", "'2.00'"}, {"TIPO_AMBIENTE", "1"}, {"ICMS_CST", "'90'"}, {"ICMS_ALIQUOTA_REDUCAO", "10"},
       {"CIDADE_INI_CMUN", "5002704"}, {"CIDADE_INI_XMUN", "'CAMPO GRANDE'"}, {"CIDADE_INI_UF", "'MS'"},
       {"CFOP", "6353"}, {"CHAVE_ACESSO_REFERENCIADO", Q(ChaveDocumentoTransporte(57, 4600, 47004600))},
       {"FORMA_PAGAMENTO", "1"}, {"RETIRADA_DIFERENTE", "1"}, {"RETIRADA_CNPJ", "'33444555000181'"},
       {"RETIRADA_RAZAO_SOCIAL", "'DISTRIBUIDORA PAULISTA DE FRIOS LTDA'"}, {"RETIRADA_ENDERECO", "'RUA DO FRIO'"},
       {"RETIRADA_NUMERO", "'12'"}, {"RETIRADA_BAIRRO", "'CENTRO'"}, {"RETIRADA_CIDADE_COD_IBGE", "5002704"},
       {"RETIRADA_CIDADE", "'CAMPO GRANDE'"}, {"RETIRADA_UF", "'MS'"},
       {"MRODO_DATA_PREVISAO_ENTREGA", Data("2026-12-21 00:00:00")}, {"MRODO_LOTACAO", "1"},
       {"REGISTRO_CIOT", "'123456789012'"}, {"MRODO_MOTORISTA_NOME", "'JOAO DA SILVA'"},
       {"MRODO_CPF", "'12345678909'"}, {"EMISSOR_DOC_ANTERIOR_PAPEL", "1"},
       {"DIFA_BASE_CALC_UF_DESTINO", "1500"}, {"DIFA_ALIQUOTA_UF_DESTINO", "18"},
       {"DIFA_ALIQUOTA_INTERESTADUAL", "12"}, {"DIFA_PERCENTUAL_PARTILHA", "100"},
       {"DIFA_VALOR_ICMS_UF_DESTINO", "90"}, {"DIFA_VALOR_ICMS_UF_INICIO", "0"},
       {"DIFA_PERCENTUAL_COMBATE_POBRE", "2"}, {"DIFA_VALOR_COMBATE_POBREZA", "30"}});
  PartesPadrao(d, 4703);
  // The previous documents of this CT-e are the shipper's, so the shipper has to be among its
  // parties.
  Parte(d, 4703, "EXP",
        {{"CNPJ", "'33444555000181'"}, {"INSCRICAO_ESTADUAL", "'333444555666'"},
         {"RAZAO_SOCIAL", "'DISTRIBUIDORA PAULISTA DE FRIOS LTDA'"}, {"UF", "'MS'"}});
  // A document can carry a pick-up place of its own; this one repeats the place given in the
  // CT-e's header.
  Documento(d, 47031, 4703, 4,
            {{"SERIE", "'2'"}, {"NUMERO", "'17'"}, {"DATA_EMISSAO", Data("2026-12-16 00:00:00")},
             {"VALOR_TOTAL_PRODUTOS", "500"}, {"VALOR_TOTAL", "500"}, {"CODIGO_NATUREZA_OPERACAO", "6101"},
             {"RETIRADA_DIFERENTE", "1"}, {"RETIRADA_CNPJ", "'33444555000181'"},
             {"RETIRADA_RAZAO_SOCIAL", "'DISTRIBUIDORA PAULISTA DE FRIOS LTDA'"},
             {"RETIRADA_ENDERECO", "'RUA DO FRIO'"}, {"RETIRADA_NUMERO", "'12'"}, {"RETIRADA_BAIRRO", "'CENTRO'"},
             {"RETIRADA_CIDADE_COD_IBGE", "5002704"}, {"RETIRADA_CIDADE", "'CAMPO GRANDE'"},
             {"RETIRADA_UF", "'MS'"}});
  // The leanest document row of the seed: number and total, with series, date and tax columns left
  // out.
  Documento(d, 47032, 4703, 10, {{"NUMERO", "'778'"}, {"VALOR_TOTAL", "80"}});
  // Together with the next component, 1400 + 100 make the 1500 of the service.
  Componente(d, 47031, 4703, 4731, "1400");
  Componente(d, 47032, 4703, 4733, "100");
  Carga(d, 47031, 4703, "01", "1200.125");
  Veiculo(d, 47031, 4703, "KTR4D73", "03");
  // A third party's vehicle: property type 'T' comes with the owner's columns, which the vehicles
  // of type 'P' do not fill. The owner is entity 4775, whose record holds the same CNPJ and
  // registration as bare digits.
  Veiculo(d, 47032, 4703, "MTP1E74", "",
          {{"TIPO_PROPRIEDADE_VEICULO", "'T'"}, {"TIPO_PROPRIETARIO", "'J'"},
           {"CNPJ_CPF_PROPRIETARIO", "'44.555.666/0001-81'"}, {"RNTRC_PROPRIETARIO", "'654321'"},
           {"RAZAO_SOCIAL_PROPRIETARIO", "'TRANSPORTADORA PARCEIRA LTDA'"}, {"INSCRICAO_PROPRIETARIO", "'062.307.904/0081'"},
           {"UF_PROPRIETARIO", "'MG'"}, {"UF", "'MG'"}});
  Motorista(d, 47031, 4703, "JOAO DA SILVA", "123.456.789-09");
  d.Execute("INSERT INTO KORDA_FIS.CTE_VALE_PEDAGIO (ID_CTE_VALE_PEDAGIO, ID_CTE, CNPJ_FORNECEDOR, NUMERO_COMPROVANTE, "
            "CNPJ_PAGAMENTO) VALUES (47031, 4703, '44.555.666/0001-81', '5544332211', '12.345.678/0001-95')");
  // Two insurances on one CT-e: the first has an endorsement number and a value, the second has
  // NULL and 0.
  d.Execute("INSERT INTO KORDA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, ID_SEGURADORA, RESPONSAVEL_SEGURO, "
            "NUMERO_APOLICE, NUMERO_AVERBACAO, VALOR_CARGA) VALUES (47031, 4703, 4769, 4, 'APOLICE-4703', "
            "'AV-4703', 25000), (47032, 4703, 4769, 5, 'APOLICE-4703B', NULL, 0)");
  // Two previous CT-e by key and a third row whose key is NULL, so a reader of this table has to
  // allow for a row without a key. Numbers 4500 and 4501 have no CT-e row in this seed.
  d.Execute("INSERT INTO KORDA_FIS.CTE_DOCANTERIOR (ID_CTE_DOCANTERIOR, ID_CTE, CHAVE_ACESSO) VALUES (47031, 4703, " +
            Q(ChaveDocumentoTransporte(57, 4500, 47004500)) + "), (47032, 4703, " +
            Q(ChaveDocumentoTransporte(57, 4501, 47004501)) + "), (47033, 4703, NULL)");

  // A complement of values of two CT-e, each with the components it adds.
  CTe(d, 4704, 4704,
      {{"TIPO_CTE", "1"}, {"CHAVE_ACESSO_COMPLEMENTO", Q(ChaveDocumentoTransporte(57, 4701, 47004701))},
       {"VALOR_PRESTACAO_SERVICO_TOTAL", "250"}, {"VALOR_PRESTACAO_SERV_RECEBER", "250"},
       {"ICMS_BASE_CALCULO", "250"}, {"ICMS_VALOR", "30"}});
  PartesPadrao(d, 4704);
  Documento(d, 47041, 4704, 55, {{"NFE_CHAVE_ACESSO", Q(kChaveNFe4781)}});
  Componente(d, 47041, 4704, 4734, "250");
  // The header column holds just the first complemented CT-e, 4701; this table lists both, so 4702
  // is found only here.
  d.Execute("INSERT INTO KORDA_FIS.CTE_COMPLEMENTO (ID_CTE_COMPLEMENTO, ID_CTE, CHAVE_ACESSO_COMPLEMENTO) VALUES "
            "(47041, 4704, " + Q(ChaveDocumentoTransporte(57, 4701, 47004701)) + "), (47042, 4704, " +
            Q(ChaveDocumentoTransporte(57, 4702, 47004702)) + ")");
  // 150 + 50 for CT-e 4701 and 50 for 4702 make the 250 that the header and the component row of
  // 4704 give as total.
  d.Execute("INSERT INTO KORDA_FIS.CTE_COMPLEMENTO_COMPONENTE (ID_CTE_COMPLEMENTO_COMPONENTE, ID_CTE_COMPLEMENTO, "
            "ID_CTE_COMPONENTE_TRANSPORTE, VALOR) VALUES (470411, 47041, 4734, 150), (470412, 47041, 4732, 50), "
            "(470421, 47042, 4734, 50)");

  // The substitute of 4701, taken by its recipient: another taker than the CT-e it replaces.
  CTe(d, 4705, 4705,
      {{"TIPO_CTE", "3"}, {"ID_CTE_SUBSTITUIDO", "4701"}, {"TOMADOR_PAPEL", "3"}, {"TOMADOR_ID_ENTIDADE", "4773"},
       {"CTESUB_CH_ACESSO_CTE_ORIGINAL", Q(ChaveDocumentoTransporte(57, 4701, 47004701))},
       {"CTESUB_TOMADOR_ICMS", "1"}, {"CTESUB_CHV_NFE_EMITIDO_TOMADOR", "1"},
       {"CTESUB_CH_ACESSO_NFE", Q(kChaveNFe4782)}, {"CTESUB_CHV_CTE_EMITIDO_TOMADOR", "1"},
       {"CTESUB_CH_ACESSO_CTE", Q(ChaveDocumentoTransporte(57, 4600, 47004600))},
       {"CTESUB_INF_NFE_CTE_TOMADOR", "1"}, {"CTESUB_CNPJ", "'11222333000181'"},
       {"CTESUB_MODELO_DOCUMENTO", "'01'"}, {"CTESUB_SERIE", "'1'"}, {"CTESUB_NUMERO_DOCUMENTO", "880"},
       {"CTESUB_VALOR_DOCUMENTO", "1500"}, {"CTESUB_DATA_EMISSAO", Data("2026-12-18 00:00:00")},
       {"CTESUB_CH_ACESSO_ANULACAO", Q(ChaveDocumentoTransporte(57, 4706, 47004706))}});
  // The header of 4705 already names the annulment 4706, which is inserted after it. That works
  // because the computed key is stored, not an id that would have to exist.
  PartesPadrao(d, 4705);
  Documento(d, 47051, 4705, 55, {{"NFE_CHAVE_ACESSO", Q(kChaveNFe4781)}});
  Componente(d, 47051, 4705, 4731, "1500");
  Carga(d, 47051, 4705, "01", "10000");
  Veiculo(d, 47051, 4705, "KTR4A70", "03");

  // The annulment of a CT-e whose taker declared it received no service.
  CTe(d, 4706, 4706,
      {{"TIPO_CTE", "2"}, {"VERSAO_MODAL", "'3.00'"},
       {"CTEANU_CH_ACESSO_ANULADA", Q(ChaveDocumentoTransporte(57, 4600, 47004600))},
       {"CTEANU_DATA_DECLARA_NAO_ICMS", Data("2026-12-15 00:00:00")}});
  // The annulled CT-e 4600 has no row in this seed; 4703 and 4705 refer to it by the same computed
  // key.
  PartesPadrao(d, 4706);
  Documento(d, 47061, 4706, 99, {{"NUMERO", "'DECL-4706'"}, {"VALOR_TOTAL", "1500"}});
  Componente(d, 47061, 4706, 4731, "1500");

  // Another party takes the service (role 4).
  CTe(d, 4707, 4707, {{"TOMADOR_PAPEL", "4"}, {"TOMADOR_ID_ENTIDADE", "4774"}});
  PartesPadrao(d, 4707);
  // The payer is none of the usual parties, so it needs a row of its own, TOM, for the same entity
  // 4774 that the header names.
  Parte(d, 4707, "TOM",
        {{"ID_ENTIDADE", "4774"}, {"CNPJ", "'33444555000181'"}, {"INSCRICAO_ESTADUAL", "'333444555666'"},
         {"RAZAO_SOCIAL", "'DISTRIBUIDORA PAULISTA DE FRIOS LTDA'"}, {"NOME_FANTASIA", "'FRIOS PAULISTA'"},
         {"FONE", "'1144445555'"}, {"COMPLEMENTO", "'SALA 2'"}, {"EMAIL", "'nfe@distribuidora-frios.com.br'"},
         {"NAO_CONTRIBUINTE_ICMS", "0"}});
  Documento(d, 47071, 4707, 55, {{"NFE_CHAVE_ACESSO", Q(kChaveNFe4781)}});
  Componente(d, 47071, 4707, 4731, "1500");
  Carga(d, 47071, 4707, "01", "10000");
  Veiculo(d, 47071, 4707, "KTR4A70", "03");

  // Six vehicles typed: the layout takes the first four (the trailers of them first).
  CTe(d, 4708, 4708, {});
  PartesPadrao(d, 4708);
  Documento(d, 47081, 4708, 55, {{"NFE_CHAVE_ACESSO", Q(kChaveNFe4781)}});
  Componente(d, 47081, 4708, 4731, "1500");
  Carga(d, 47081, 4708, "01", "10000");
  // The first letter decides the type in the loop: T gives '03', R gives '00'. The first four
  // typed are two trailers and two tractors, ids 47081 to 47084, in mixed order; TRA1A05 and
  // REB1A06 are the surplus.
  const char* placas[] = {"REB1A01", "TRA1A02", "REB1A03", "TRA1A04", "TRA1A05", "REB1A06"};
  for (int i = 0; i < 6; ++i)
    Veiculo(d, 47081 + i, 4708, placas[i], placas[i][0] == 'T' ? "03" : "00");

  // Ten NF-e carried (the builder's benchmark).
  CTe(d, 4711, 4711, {});
  PartesPadrao(d, 4711);
  // The keys run from invoice number 4711 to 4720. They come from ChaveNFe alone, and this seed
  // has no invoice rows behind them.
  for (int i = 0; i < 10; ++i)
    Documento(d, 47110 + i, 4711, 55, {{"NFE_CHAVE_ACESSO", Q(ChaveNFe(4711 + i))}});
  Componente(d, 47111, 4711, 4731, "1200");
  Componente(d, 47112, 4711, 4732, "300");
  Carga(d, 47111, 4711, "01", "10000");
  Veiculo(d, 47111, 4711, "KTR4A70", "03");
  Veiculo(d, 47112, 4711, "KTR4B71", "00");
  Motorista(d, 47111, 4711, "JOAO DA SILVA", "12345678909");
}

// Writes town, fleet and classification rows first and then MDF-e 4751 and 4752. It needs the
// manifest, invoices and CT-e of Viagem and entity 4772 from CadastrosGerais, so it runs last.
void Manifestos(db::TDatabase& d) {
  // Towns 4762 and 4763 differ in name but share IBGE code 3509502. MDF-e 4751 unloads at both, so
  // grouping by the code gives one town where grouping by id would give two.
  d.Execute("INSERT INTO KORDA_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_MUNICIPIO_IBGE) VALUES "
            "(4761, 'SAO PAULO', 'SP', 3550308), (4762, 'CAMPINAS', 'SP', 3509502), "
            "(4763, 'CAMPINAS (DISTRITO DE BARAO GERALDO)', 'SP', 3509502), (4764, 'BELO HORIZONTE', 'MG', 3106200)");
  d.Execute("INSERT INTO KORDA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES "
            "(4749, '0202.30.00')");
  // This owner belongs to trailer 4742, the equipment with OUTRO_PROPRIETARIO set to 1; tractor
  // 4741 has no owner row.
  d.Execute("INSERT INTO KORDA_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, CNPJ_CPF, TIPO_PESSOA, RNTRC, "
            "INSCRICAO_ESTADUAL, UF) VALUES (4745, 'MARIA SOUZA', '98765432100', 'F', '777888', 'ISENTO', 'MG')");
  d.Execute("INSERT INTO KORDA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, PLACA, UF_PLACA, TIPO_RODADO, DESCRICAO, TARA_KG, "
            "CAPACIDADE_KG, CAPACIDADE_M3, TIPO_CARROCERIA, OUTRO_PROPRIETARIO, CODIGO_PROPRIETARIO) VALUES "
            "(4741, 'KTR4A70', 'SP', '03', 'CAVALO MECANICO', 8000, 20000, 80, '00', 0, NULL), "
            "(4742, 'KTR4B71', 'MG', '00', 'SEMI-REBOQUE FRIGORIFICO', 5000, 25000, 90, '02', 1, 4745)");
  // Writes one MDF-e with the child rows that both manifests share. A child id is id * 10 plus a
  // running number, so 4751 gets 47511 and 47512 and 4752 gets 47521 and 47522; with more than ten
  // rows in a table the first would run into the ids of the second.
  auto manifesto = [&](int id, int numero) {
    // The code in an MDF-e key is the id itself, 00004751 once padded, not 47000000 plus the id as
    // for a CT-e.
    const int codigo = id;
    Inserir(d, "KORDA_FIS.MDFE",
            {{"ID_MDFE", N(id)},
             {"CODIGO_EMPRESA", "47"},
             {"SEQUENCIAL_ROMANEIO", "4790"},
             {"NUMERO_MDFE", N(numero)},
             {"SERIE", "1"},
             {"CHAVE_ACESSO", Q(ChaveDocumentoTransporte(58, numero, codigo))},
             {"SITUACAO_FECHAMENTO", "'F'"},
             {"TIPO_AMBIENTE", "2"},
             {"TIPO_EMITENTE", "1"},
             {"TIPO_TRANSPORTADOR", "'ETC'"},
             {"DATA_EMISSAO", Data("2026-12-18 08:30:00")},
             {"VERSAO_PROCESSO", "'KORDA 1.0'"},
             {"UF_INICIO", "'SP'"},
             {"UF_FIM", "'SP'"},
             {"EMITENTE_UF_CODIGO_IBGE", "35"},
             {"EMITENTE_MUNICIPIO_CODIGO", "3550308"},
             {"EMITENTE_CNPJ", Q(kCnpjEmitente)},
             {"EMITENTE_IE", "'111222333444'"},
             {"EMITENTE_RAZAO_SOCIAL", "'KORDA TRANSPORTES E LOGISTICA LTDA'"},
             {"EMITENTE_NOME_FANTASIA", "'KORDA TRANSPORTES'"},
             {"EMITENTE_LOGRADOURO", "'AVENIDA DO ESTADO'"},
             {"EMITENTE_NUMERO", "'4700'"},
             {"EMITENTE_COMPLEMENTO", "'GALPAO 3'"},
             {"EMITENTE_BAIRRO", "'CAMBUCI'"},
             {"EMITENTE_MUNICIPIO", "'SAO PAULO'"},
             {"EMITENTE_CEP", "'01516-000'"},
             {"EMITENTE_UF", "'SP'"},
             {"EMITENTE_FONE", "'1133334700'"},
             {"EMITENTE_EMAIL", "'fiscal@korda-transportes.com.br'"},
             {"RNTRC", "'123456'"},
             {"CODIGO_VEICULO1", "4741"},
             {"CODIGO_VEICULO2", "4742"},
             {"VALOR_CARGA", "25000"},
             {"UNIDADE_CARGA", "'01'"},
             {"PESO_BRUTO", "10000"},
             {"INF_AD_FISCO", "'CARGA REFRIGERADA'"},
             {"INF_COMPLEMENTAR", "'MANTER A 0 GRAUS'"},
             {"TIPO_CARGA", "5"},
             {"PRODUTO_PREDOMINANTE", "'CARNE BOVINA CONGELADA'"},
             {"CEAN", "'SEM GTIN'"},
             {"ID_CLASSIFICACAO_FISCAL", "4749"},
             {"CEP_CARREGAMENTO", "'01516-000'"},
             {"CEP_DESCARREGAMENTO", "'13010-000'"}});
    Inserir(d, "KORDA_FIS.MDFE_LOCAL_CARREGAMENTO",
            {{"ID_MDFE_LOCAL_CARREGAMENTO", N(id * 10 + 1)}, {"ID_MDFE", N(id)}, {"CODIGO_MUNICIPIO_IBGE", "3550308"},
             {"NOME_MUNICIPIO", "'SAO PAULO'"}});
    // The same loading town again under another id, so a reader that wants each town once has to
    // drop the repeat.
    Inserir(d, "KORDA_FIS.MDFE_LOCAL_CARREGAMENTO",
            {{"ID_MDFE_LOCAL_CARREGAMENTO", N(id * 10 + 2)}, {"ID_MDFE", N(id)}, {"CODIGO_MUNICIPIO_IBGE", "3550308"},
             {"NOME_MUNICIPIO", "'SAO PAULO'"}});
    Inserir(d, "KORDA_FIS.MDFE_MOTORISTA",
            {{"ID_MDFE_MOTORISTA", N(id * 10 + 1)}, {"ID_MDFE", N(id)}, {"NOME", "'JOAO DA SILVA'"},
             {"CPF", "'123.456.789-09'"}});
    Inserir(d, "KORDA_FIS.MDFE_LACRE", {{"ID_MDFE_LACRE", N(id * 10 + 1)}, {"ID_MDFE", N(id)},
                                        {"NUMERO_LACRE", Q("LACRE-" + N(id))}});
    Inserir(d, "KORDA_FIS.MDFE_SEGURO",
            {{"ID_MDFE_SEGURO", N(id * 10 + 1)}, {"ID_MDFE", N(id)}, {"RESPONSAVEL_SEGURO", "4"},
             {"CNPJ_RESPONSAVEL", Q(kCnpjEmitente)}, {"NOME_SEGURADORA", "'SEGURADORA DO FRIO'"},
             {"CNPJ_SEGURADORA", "'61198164000160'"}, {"NUMERO_APOLICE", "'APOLICE-4751'"}});
    Inserir(d, "KORDA_FIS.MDFE_SEGURO_AVERBACAO",
            {{"ID_MDFE_SEGURO_AVERBACAO", N(id * 10 + 1)}, {"ID_MDFE_SEGURO", N(id * 10 + 1)},
             {"NUMERO_AVERBACAO", "'AVERB-0001'"}});
    // The endorsement number consists of blanks: it is not NULL, so a test for NULL alone does not
    // catch it.
    Inserir(d, "KORDA_FIS.MDFE_SEGURO_AVERBACAO",
            {{"ID_MDFE_SEGURO_AVERBACAO", N(id * 10 + 2)}, {"ID_MDFE_SEGURO", N(id * 10 + 1)},
             {"NUMERO_AVERBACAO", "'   '"}});
    // A second insurance, with the contracting customer's CNPJ as responsible party; unlike the
    // first it has no endorsement rows.
    Inserir(d, "KORDA_FIS.MDFE_SEGURO",
            {{"ID_MDFE_SEGURO", N(id * 10 + 2)}, {"ID_MDFE", N(id)}, {"RESPONSAVEL_SEGURO", "5"},
             {"CNPJ_RESPONSAVEL", "'98765432000198'"}, {"NOME_SEGURADORA", "'SEGURADORA DO FRIO'"},
             {"CNPJ_SEGURADORA", "'61198164000160'"}, {"NUMERO_APOLICE", "'APOLICE-CONTRATANTE'"}});
    Inserir(d, "KORDA_FIS.MDFE_CONTRATANTE",
            {{"ID_MDFE_CONTRATANTE", N(id * 10 + 1)}, {"ID_MDFE", N(id)}, {"CNPJ", "'98765432000198'"},
             {"NOME", "'FRIGORIFICO KORDA ALIMENTOS LTDA'"}, {"NUMERO_CONTRATO", "'CT-2026-47'"},
             {"VALOR_CONTRATO_GLOBAL", "5000"}});
    // The contract value of 4500 is made up in two ways: by the components 4200 + 300, and by an
    // advance of 500 plus two instalments of 2000. A change to one amount has to be carried
    // through both sums.
    Inserir(d, "KORDA_FIS.MDFE_PAGAMENTO_FRETE",
            {{"ID_MDFE_PAGAMENTO_FRETE", N(id * 10 + 1)},
             {"ID_MDFE", N(id)},
             {"ID_ENTIDADE_PAGADOR", "4772"},
             {"VALOR_CONTRATO", "4500"},
             {"ALTO_DESEMPENHO", "1"},
             {"TIPO_PAGAMENTO", "1"},
             {"CHAVE_PIX", "'fiscal@korda-alimentos.com.br'"},
             {"CODIGO_BANCO", "'1'"},
             {"CODIGO_AGENCIA", "'1234'"},
             {"DIGITO_AGENCIA", "'5'"},
             {"VALOR_ADIANTAMENTO", "500"},
             {"INDICADOR_ANTECIPA_ADIANT", "1"},
             {"TIPO_ANTECIPACAO", "2"}});
    for (const auto& [n, tipo, valor, descricao] :
         std::vector<std::tuple<int, int, const char*, const char*>>{{1, 4, "4200", "FRETE"}, {2, 1, "300", "VALE PEDAGIO"}})
      Inserir(d, "KORDA_FIS.MDFE_COMPONENTES_PAG_FRETE",
              {{"ID_MDFE_COMPONENTES_PAG_FRETE", N(id * 10 + n)}, {"ID_MDFE_PAGAMENTO_FRETE", N(id * 10 + 1)},
               {"ID_TIPO_COMPONENTE_FRETE", N(tipo)}, {"VALOR", valor}, {"DESCRICAO", Q(descricao)}});
    // Typed out of order: they are numbered by due date.
    Inserir(d, "KORDA_FIS.MDFE_PAGAMENTO_PRAZO",
            {{"ID_MDFE_PAGAMENTO_PRAZO", N(id * 10 + 1)}, {"ID_MDFE_PAGAMENTO_FRETE", N(id * 10 + 1)},
             {"DATA_VENCIMENTO", Data("2027-02-18 00:00:00")}, {"VALOR", "2000"}});
    // Second by id but due first, on 18 January against 18 February of the row before it.
    Inserir(d, "KORDA_FIS.MDFE_PAGAMENTO_PRAZO",
            {{"ID_MDFE_PAGAMENTO_PRAZO", N(id * 10 + 2)}, {"ID_MDFE_PAGAMENTO_FRETE", N(id * 10 + 1)},
             {"DATA_VENCIMENTO", Data("2027-01-18 00:00:00")}, {"VALOR", "2000"}});
  };
  // Both manifests get the same columns and child rows apart from ids, number, key and seal; the
  // inserts that follow give each its documents and what else sets them apart.
  manifesto(4751, 4751);
  manifesto(4752, 4752);
  // 4751: the trip's two CT-e unload in Campinas (typed under two names of the town), its NF-e 4782
  // in contingency at São Paulo; CIOT and a toll voucher.
  d.Execute("INSERT INTO KORDA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_CTE, ID_NOTA_FISCAL, "
            "CHAVE_ACESSO, MUNICIPIO_DESCARREGAMENTO_ID) VALUES (47511, 4751, 1, 4701, NULL, NULL, 4762), "
            "(47512, 4751, 1, 4702, NULL, NULL, 4763), (47513, 4751, 3, NULL, 4782, NULL, 4761), "
            "(47521, 4752, 3, NULL, 4781, NULL, 4762)");
  d.Execute("INSERT INTO KORDA_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF) VALUES (47511, 4751, 'MG'), "
            "(47512, 4751, 'RJ')");
  // The row of 4752 has a responsible CNPJ but a NULL registration, so the presence of a row here
  // does not prove that there is a CIOT number.
  d.Execute("INSERT INTO KORDA_FIS.MDFE_CIOT (ID_MDFE_CIOT, ID_MDFE, REGISTRO_CIOT, CNPJ_RESPONSAVEL_CIOT) VALUES "
            "(47511, 4751, '12', '12345678000195'), (47521, 4752, NULL, '12345678000195')");
  d.Execute("INSERT INTO KORDA_FIS.MDFE_VALE_PEDAGIO (ID_MDFE_VALE_PEDAGIO, ID_MDFE, CNPJ_FORNECEDOR, CNPJ_RESPONSAVEL, "
            "NUMERO_COMPRA, VALOR, TIPO, COMBINACAO_VEICULAR) VALUES (47511, 4751, '44555666000181', '12345678000195', "
            "'9988776655', 150, '01', 7)");
  // The technical notes of the payment groups, in force for the company from 2022.
  for (const char* ambiente : {"H", "P"})
    for (const auto& [codigo, versao] : std::vector<std::pair<const char*, const char*>>{
             {"2021.001", "1.01"}, {"2021.002", "1.02"}, {"2022.001", "1.00"}})
      d.Execute(std::string("INSERT INTO KORDA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA, MODELO, "
                            "VERSAO, AMBIENTE, DATA_VIGENCIA) VALUES ('") +
                codigo + "', 47, '58', '" + versao + "', '" + ambiente + "', " + Data("2022-03-01 00:00:00") + ")");
}

}  // namespace

// The fields make up the 43 digits that the check digit is computed on: 352612 (6), CNPJ (14),
// model (2), series 001 (3), number (9), emission type (1) and code (8). The remainder holds the
// code to eight digits; model, number and emission type have to fit as passed. kCnpjEmitente is a
// global of this file, so no other file may call this while its own globals are being initialised.
std::string ChaveDocumentoTransporte(int modelo, int numero, int codigo, int tpEmis) {
  return ComDigito("352612" + kCnpjEmitente + Zeros(modelo, 2) + "001" + Zeros(numero, 9) + Zeros(tpEmis, 1) +
                   Zeros(codigo % 100000000, 8));
}

// Inserts with fixed ids and opens no transaction of its own: OpenDemoDatabase calls it when it
// has just created the schema, inside the transaction that spans the seeds. The order of the four
// steps has to stay.
void SeedCTeMDFe(db::TDatabase& d) {
  CadastrosGerais(d);
  Viagem(d);
  CTeAvulsos(d);
  Manifestos(d);
}

}  // namespace erpdb
