/*
 * Sets up company 53 with what follows billing: a document server, a carrier to be mailed,
 * registered bank slips, insured CT-es and a manifest of 23 invoices. Small helpers produce CNPJs
 * and access keys with check digits, so the key in a column and the key inside the matching XML
 * come from the same call. Statements gather in one list and run in order at the end. The company
 * and the other parties are inserted here, with fixed ids, so the routine is meant to run once per
 * database.
 */
#include "erpdb/SeedPosFaturamentoServidor.h"

#include <string>
#include <vector>

#include "erpdb/PacotesEnvioNFe.h"
#include "platform/rtl/CheckDigit.h"

namespace erpdb {

namespace {

// The CNPJ of twelve digits with its two check digits.
std::string Cnpj(std::string base) {
  // The second pass works on the first one's result, so the second digit covers thirteen digits
  // including the first. For 531234560001 the weighted sum is 176, remainder 0, digit 0; with that
  // 0 appended it is 182, remainder 6, digit 5, giving 53123456000105.
  for (int n = 0; n < 2; ++n) base += static_cast<char>('0' + rtl::Modulo11Digit(base));
  return base;
}

// Pads with zeros on the left: 5351 at width 9 becomes 000005351. A number longer than n is
// returned whole, not cut, and the comparison keeps the unsigned subtraction from wrapping.
// Negative numbers are not catered for.
std::string Zeros(long long v, size_t n) {
  std::string s = std::to_string(v);
  return std::string(n > s.size() ? n - s.size() : 0, '0') + s;
}

// An access key of Goiás, December 2026, of the company, with its check digit.
std::string Chave(const std::string& modelo, long long numero) {
  // Gives 6+14+2+3+9+1+8 = 43 digits, provided modelo has two and numero at most eight. Invoice
  // 153001 ends in 000153001 1 00153001. The year and month are fixed at 2612, in line with the
  // invoices' issue date in December 2026.
  const std::string k = "522612" + Cnpj("531234560001") + modelo + "001" + Zeros(numero, 9) + "1" + Zeros(numero, 8);
  return k + DigitoChaveAcesso(k);
}

// A bare processed CT-e whose only content is its key, prefixed with CTe in the Id attribute.
// Model 57 has to match the model used for CHAVE_ACESSO, or the document and its row would carry
// different keys.
std::string XmlCTe(long long numero) {
  return "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe" +
         Chave("57", numero) + "\" versao=\"4.00\"/></CTe></cteProc>";
}

// The event that cancels a CT-e; 110111 is the standard event type for cancellation. Like the
// other XML it has no single quotes, which lets it be pasted straight into an SQL literal.
std::string XmlCancelamentoCTe(long long numero) {
  return "<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><eventoCTe><infEvento><chCTe>" +
         Chave("57", numero) + "</chCTe><tpEvento>110111</tpEvento></infEvento></eventoCTe></procEventoCTe>";
}

}  // namespace

void SeedPosFaturamentoServidor(db::TDatabase& db) {
  const std::string cnpj = Cnpj("531234560001");
  // The CT-es cover four insurance cases. 5351 and 5352 are authorised and unregistered, one with
  // an insurer that has a web service and one without. 5356 and 5357 are cancelled but still hold
  // a registration number; dated 5 and 40 days back, they lie on either side of insurer 5360's
  // NUMERO_DIA_ENVIO of 10. Only 5351 is linked to manifest 5320 and to MDF-e 5371. Its link to
  // order and note 5301 runs before those rows are inserted further on.
  std::vector<std::string> s = {
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, RAMO_ATIVIDADE, "
      "ENDERECO, NUMERO, BAIRRO, CEP, MAIL_FATURAMENTO_SAIDA) VALUES (53, 'Frigorífico Vale do Araguaia Ltda', "
      "'Vale do Araguaia', 'GO', 'São Miguel do Araguaia', '" +
          cnpj +
          "', 'FRIG', 'Rodovia GO-164', 'km 3', "
          "'Setor Industrial', '76590-000', 'faturamento@valearaguaia.example')",
      // The company issues through the document server (the tests and the demo point it at theirs and
      // store its password, protected as the module reads it).
      "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, "
      "EDOC_SENHA, EDOC_DELIMITADOR) VALUES (53, 'M', '127.0.0.1', '1', 'ARAGUAIA', 'faturamento', NULL, '|')",
      "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, UTILIZA_MONITORAMENTO_VIAGEM) VALUES (53, 1, 0)",
      "INSERT INTO KORDA_FIN.PARAMETROS (CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE) VALUES (53, 5330)",
      // The carrier, its two addresses and its e-mail text.
      "INSERT INTO KORDA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO) VALUES (5301, 'Carga faturada')",
      "INSERT INTO KORDA.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (5301, 5301, "
      "'Carga do romaneio <SEQUENCIAL_ROMANEIO> - placa <Placa_Veiculo>', '<razao_social_transportadora>, as notas da "
      "carga de <RAZAO_SOCIAL_EMPRESA>:' || CHR(13) || CHR(10) || '<lista_dados_notas>')",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, UF) VALUES (5310, "
      "'Transportes Rio Araguaia Ltda', 'J', '" +
          Cnpj("531000100001") +
          "', 'GO'), (5315, "
          "'Casa de Carnes Goiânia Ltda', 'J', '" +
          Cnpj("531500100001") + "', 'GO')",
      "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
      "(5311, 5310, 'FA', 'coleta@rioaraguaia.example'), (5312, 5310, 'CO', 'trafego@rioaraguaia.example'), "
      "(5316, 5315, 'FA', 'compras@casagoiania.example')",
      "INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CNPJ, ID_ENTIDADE, "
      "ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO, UTILIZA_SISTEMA_MONITORAMENTO) VALUES (5310, "
      "'Transportes Rio Araguaia Ltda', '" +
          Cnpj("531000100001") + "', 5310, 1, 5301, 0)",
      "INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO, DATA_SAIDA, "
      "SEQUENCIAL_TRANSPORTADORA, STATUS_MONITORAMENTO) VALUES (5320, 53, 'PQA5F31', SYSDATE, 5310, 'P')",
      // The customer and the charge species.
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, ENDERECO, NUMERO, CIDADE, BAIRRO, CEP, "
      "ID_ENTIDADE, TELEFONE, E_MAIL, FORMA_ANALISE_CREDITO) VALUES (5315, 'Casa de Carnes Goiânia Ltda', 'GO', '" +
          Cnpj("531500100001") +
          "', 'Avenida Anhanguera', '5100', 'Goiânia', 'Centro', '74043-011', 5315, "
          "'6232124455', 'compras@casagoiania.example', 0)",
      "INSERT INTO KORDA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (5301, 'Boleto Bancário', "
      "'CO')",
      // The slip registration service's account: two our-numbers left in its range.
      "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, "
      "NOME, "
      "NUMERO_BOLETO, NOSSO_NUMERO_INI, NOSSO_NUMERO_FIM, TIPO_REMESSA, ID_CONTA_REGBOLETO) VALUES "
      "(5330, 5331, '53300', '7', 'Cobrança registrada Araguaia', 53000, 53000, 53002, 'SM', 5330)",
      "INSERT INTO KORDA_FIN.PARAMETROS_COBRANCA (ID_PARAMETROS_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, "
      "ID_ESPECIE_COBRANCA, TIPO_CONTA, CODIGO_BANCO, CARTEIRA, LOCAL_PAGAMENTO, ACEITE_COBRANCA, MULTA, MORA_DIARIA, "
      "DIAS_PROTESTO, OBSERVACAO_BOLETO, UTILIZA_OBSERVACAO_BOLETO, CONTA_HOMOLOGADA, CERTIFICADO_BOLETO_VENCIMENTO, "
      "CERTIFICADO_BOLETO_DIAS_AVISO) VALUES (5330, 5330, 5301, 'P', 104, '1', 'Pagável em qualquer banco', 'N', 2, "
      "0.033, 5, 'Após o vencimento cobrar multa de R$ <valor_multa>.', 1, '0', NULL, 0)",
      // Insurance: insurer 5360 registers through its web service, 5361 has none.
      "INSERT INTO KORDA_FIS.SEGURADORA (ID_SEGURADORA, NOME, CNPJ, UTILIZA_WEB_SERVICE, CODIGO_ATM, "
      "USUARIO_WEB_SERVICE, BO_ENVIAR_AVERBACAO_PENDENTE, NUMERO_DIA_ENVIO) VALUES "
      "(5360, 'Seguradora Cerrado S.A.', '" +
          Cnpj("536000100001") +
          "', 1, '75360', 'valearaguaia', 1, 10), "
          "(5361, 'Seguradora Sem Serviço S.A.', '" +
          Cnpj("536100100001") + "', 0, NULL, NULL, 0, 0)",
      "INSERT INTO KORDA_FIS.CTE (ID_CTE, SITUACAO, NUMERO_DOCUMENTO, DATA_EMISSAO, CODIGO_EMPRESA, FORMA_EMISSAO, "
      "TIPO_CTE, CHAVE_ACESSO, ARQUIVO_CTE, XML_CANCELAMENTO) VALUES "
      "(5351, 'A', 5351, SYSDATE, 53, 1, 0, '" +
          Chave("57", 5351) + "', '" + XmlCTe(5351) +
          "', NULL), "
          "(5352, 'A', 5352, SYSDATE, 53, 1, 0, '" +
          Chave("57", 5352) + "', '" + XmlCTe(5352) +
          "', NULL), "
          "(5356, 'C', 5356, SYSDATE - 5, 53, 1, 0, '" +
          Chave("57", 5356) + "', '" + XmlCTe(5356) + "', '" + XmlCancelamentoCTe(5356) +
          "'), "
          "(5357, 'C', 5357, SYSDATE - 40, 53, 1, 0, '" +
          Chave("57", 5357) + "', '" + XmlCTe(5357) + "', '" + XmlCancelamentoCTe(5357) + "')",
      "INSERT INTO KORDA_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, ID_SEGURADORA, RESPONSAVEL_SEGURO, NUMERO_APOLICE, "
      "SITUACAO_AVERBACAO, NUMERO_AVERBACAO, XML_RETORNO_AVERBACAO) VALUES "
      "(5351, 5351, 5360, 4, 'AP-5360', 'P', NULL, NULL), (5352, 5352, 5361, 4, 'AP-5361', 'P', NULL, NULL), "
      "(5356, 5356, 5360, 4, 'AP-5360', 'P', '0600-5356', '<RETORNO><AVERBADO/></RETORNO>'), "
      "(5357, 5357, 5360, 4, 'AP-5360', 'P', '0600-5357', '<RETORNO><AVERBADO/></RETORNO>')",
      "INSERT INTO KORDA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_ROMANEIO) VALUES (5353, 5351, 5320)",
      "INSERT INTO KORDA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA, "
      "ID_CTE_VIAGEM_PEDIDO) VALUES (5353, 5301, 5301, 5354)",
      "INSERT INTO KORDA_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO, "
      "ID_SEGURADORA) VALUES (5355, 5354, 5360)",
      "INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO) VALUES "
      "(5371, 53, 5371, 'A', 1)",
      "INSERT INTO KORDA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_CTE, "
      "MUNICIPIO_DESCARREGAMENTO_ID) VALUES (5372, 5371, 1, 5351, 1)",
      "INSERT INTO KORDA_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, ID_SEGURADORA, NUMERO_APOLICE) VALUES "
      "(5381, 5371, 5360, 'AP-5360')",
  };
  // The 23 invoices of manifest 5320, each with its order and outgoing note.
  std::string notas =
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO, "
      "EMITENTE, FORMA_EMISSAO, TIPO_DOCUMENTO, NUMERO, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO, "
      "ID_ENTIDADE_DEST, CNPJ_CPF_DEST, NOME_DEST, VALOR_TOTAL, PESO_BRUTO, ESPECIE) VALUES ";
  // Orders and outgoing notes grow alongside the invoices, one multi-row insert per table, so that
  // each pass of the loop adds one matching row to all three.
  std::string pedidos =
      "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, DATA_EMISSAO, "
      "CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, ID_ESPECIE_COBRANCA) VALUES ";
  std::string saidas =
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, "
      "DATA_EMISSAO, VALOR_TOTAL, PESO_BRUTO, SITUACAO, CODIGO_CLIENTE, ID_NOTA_FISCAL, "
      "SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, DATA_SAIDA, SEQUENCIAL_TRANSPORTADORA, "
      "ID_ESPECIE_COBRANCA) VALUES ";
  // The range 1 to 23 sets the size of the manifest. Later rows name orders and notes 5301 and
  // 5302, so at least the first two passes are needed.
  for (int i = 1; i <= 23; ++i) {
    // One id is shared by the NF-e, the order and the outgoing note: the first pass gives 5301 for
    // all three and invoice number 153001.
    const std::string id = std::to_string(5300 + i), numero = std::to_string(153000 + i);
    // Value and weight differ per invoice, which makes rows easy to tell apart: 1010 and 401 for
    // the first, 1230 and 423 for the last. The receivables below are worked out from these
    // values.
    const std::string valor = std::to_string(1000 + 10 * i), peso = std::to_string(400 + i);
    // The first row has no separator, since a comma straight after VALUES would break the
    // statement.
    const std::string sep = i > 1 ? ", " : "";
    // The key is built from the same number that goes into NUMERO and NUMERO_DOCUMENTO, so the
    // three must change together. The issue date is fixed, not SYSDATE, because the key contains
    // its year and month.
    notas += sep + "(" + id + ", 53, '" + Chave("55", 153000 + i) + "', 'A', 1, 1, 1, " + numero + ", 1, " + numero +
             ", TO_DATE('2026-12-18 07:00:00', 'YYYY-MM-DD HH24:MI:SS'), 5315, '" + Cnpj("531500100001") +
             "', 'Casa de Carnes Goiânia Ltda', " + valor + ", " + peso + ", 'NFe')";
    // Orders are dated yesterday relative to the run, unlike the invoices with their fixed date.
    // 5320 puts the order on the manifest and 5301 is the bank slip species.
    pedidos += sep + "(" + id + ", 53, " + std::to_string(75300 + i) + ", SYSDATE - 1, 5315, 5320, 5301)";
    // The two repeated ids are the links to the NF-e and to the order of the same pass. The
    // manifest and the carrier are stored on the note too, so it can be found without going
    // through the order.
    saidas += sep + "(" + id + ", 53, " + numero + ", '1', TO_DATE('2026-12-18 07:00:00', 'YYYY-MM-DD HH24:MI:SS'), " +
              valor + ", " + peso + ", 'I', 5315, " + id + ", " + id + ", 5320, SYSDATE, 5310, 5301)";
  }
  // Invoices and orders are queued before the outgoing notes, which refer to both.
  s.push_back(notas);
  s.push_back(pedidos);
  s.push_back(saidas);
  // Instalments add up to their invoice: 505 twice makes the 1010 of 153001, and 153002 has a
  // single one of 1020. Due dates count from the day of the run, so the titles are not overdue on
  // a fresh database.
  s.push_back(
      "INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, ESPECIE, "
      "ID_ESPECIE_COBRANCA, DATA_VENCIMENTO, VALOR, CODIGO_CLIENTE, DATA_EMISSAO) VALUES "
      "(5341, 53, '153001-1', 'DM', 5301, SYSDATE + 14, 505, 5315, SYSDATE - 1), "
      "(5342, 53, '153001-2', 'DM', 5301, SYSDATE + 28, 505, 5315, SYSDATE - 1), "
      "(5343, 53, '153002-1', 'DM', 5301, SYSDATE + 14, 1020, 5315, SYSDATE - 1)");
  // Both instalments of the first invoice share order and note 5301; the third receivable belongs
  // to 5302. One note may thus have several receivables.
  s.push_back(
      "INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, "
      "SEQUENCIAL_NOTA_SAIDA) VALUES (5341, 5301, 5301), (5342, 5301, 5301), (5343, 5302, 5302)");
  // None of the three has a usable our-number, but 5342 holds a dot and not NULL, so a test for
  // NULL alone would miss it. Account 5330 has two numbers left for three receivables, which lets
  // its range run out.
  s.push_back(
      "INSERT INTO KORDA_FIN.TITULO_RECEBER_COBRANCA (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, "
      "NOSSO_NUMERO, CODIGO_CLIENTE, SEQUENCIAL_NOTA_SAIDA, NUMERO_NOTA) VALUES "
      "(5341, 5330, NULL, 5315, 5301, '153001'), (5342, 5330, '.', 5315, 5301, '153001'), "
      "(5343, 5330, NULL, 5315, 5302, '153002')");
  // Everything is sent here in list order, one statement per string. The function itself starts
  // and commits no transaction.
  for (const std::string& x : s) db.Execute(x);
}

}  // namespace erpdb
