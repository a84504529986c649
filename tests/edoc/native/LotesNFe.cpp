/*
 * Builds batches of invoices straight in the database by copying one model invoice row by row.
 * ClonarNotas has to run first, because EmDigitacao only updates rows that already exist. Both
 * take the access code from the same id through Codigo, so the stored code and the one inside the
 * key agree. Selecionar touches no table and just fills the IN list with the ids.
 */
#include "tests/edoc/native/LotesNFe.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "erpdb/PacotesEnvioNFe.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"

namespace lotesnfe {

namespace {

constexpr int kModelo = 4401;
constexpr int kItemModelo = 440101;  // the model's one item
// The access-key code of a copy: its own, from its id.
int Codigo(int aId) { return 20000000 + aId; }

// Copies every row of a table whose key column is `de` under the key `para`, with the given values.
void Clonar(const std::string& tabela, const std::string& chave, int de, int para,
            const std::vector<std::pair<std::string, rtl::Variant>>& trocas = {}) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("SELECT * FROM " + tabela + " WHERE " + chave + " = " + std::to_string(de));
  q.Open();
  for (; !q.Eof(); q.Next()) {
    std::string cols, vals;
    db::TQuery i("Data_Base");
    std::vector<std::pair<std::string, rtl::Variant>> valores;
    // Columns are read from the result set, so the copy follows the table's own columns.
    // Replacements come after the key and win over it.
    for (int c = 0; c < q.FieldCount(); ++c) {
      const std::string nome = q.Fields(c)->FieldName();
      rtl::Variant v = q.Fields(c)->Value();
      if (nome == chave) v = rtl::Variant(para);
      for (const auto& [n, t] : trocas)
        if (n == nome) v = t;
      cols += (c ? ", " : "") + nome;
      vals += (c ? ", :p" : ":p") + std::to_string(c);
      valores.emplace_back("p" + std::to_string(c), v);
    }
    // Values go in as parameters p0, p1 and so on, numbered by column position.
    i.SQL.SetText("INSERT INTO " + tabela + " (" + cols + ") VALUES (" + vals + ")");
    for (const auto& [n, v] : valores) i.ParamByName(n).SetValue(v);
    i.ExecSQL();
  }
}

}  // namespace

void ClonarNotas(int aPrimeira, int aQuantidade) {
  for (int k = 0; k < aQuantidade; ++k) {
    const int id = aPrimeira + k;
    Clonar("KORDA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL", kModelo, id);
    Clonar("KORDA_NFE.NOTA_FISCAL_NFE", "ID_NOTA_FISCAL", kModelo, id,
           {{"SENHA_CHAVE_ACESSO", rtl::Variant(Codigo(id))}});
    // Item ids are id * 10, so invoice 5001 gets item 50010; the next line must use the same
    // formula to keep both item rows paired.
    Clonar("KORDA_NFE.ITEM_NOTA", "ID_NOTA_FISCAL", kModelo, id, {{"ID_ITEM_NOTA", rtl::Variant(id * 10)}});
    Clonar("KORDA_NFE.ITEM_NOTA_NFE", "ID_ITEM_NOTA", kItemModelo, id * 10, {{"ID_NOTA_FISCAL", rtl::Variant(id)}});
    Clonar("KORDA_NFE.NOTA_FISCAL_DUPLICATA", "ID_NOTA_FISCAL", kModelo, id);
    Clonar("KORDA_MAT.NOTA_SAIDA", "ID_NOTA_FISCAL", kModelo, id, {{"SEQUENCIAL_NOTA_SAIDA", rtl::Variant(id)}});
  }
}

std::string Chave(int aNumero, int aCodigo) {
  char base[64];
  // 25 fixed digits, nine of number, the 1 and eight of code make 43; the check digit is the 44th.
  // Number 1234 with code 20005001 ends in 000001234120005001 before that digit.
  std::snprintf(base, sizeof base, "5026124433221100010555001%09d1%08d", aNumero, aCodigo);
  std::string k(base);
  return k + erpdb::DigitoChaveAcesso(k);
}

void EmDigitacao(int aPrimeira, int aQuantidade, int aNumero) {
  for (int k = 0; k < aQuantidade; ++k) {
    db::TQuery q("Data_Base");
    q.SQL.SetText(
        "UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1, PROTOCOLO = NULL, NUMERO_RECIBO = NULL, "
        "ARQUIVO_NFE = NULL, NUMERO_DOCUMENTO = :numero, CHAVE_ACESSO = :chave WHERE ID_NOTA_FISCAL = :id");
    q.ParamByName("numero").SetAsInteger(aNumero + k);
    q.ParamByName("chave").SetAsString(Chave(aNumero + k, Codigo(aPrimeira + k)));
    q.ParamByName("id").SetAsInteger(aPrimeira + k);
    q.ExecSQL();
  }
}

void Selecionar(int aPrimeira, int aQuantidade) {
  // Clearing first drops ids left by an earlier selection; a quantity of zero leaves the list
  // empty.
  U_KORDA::LimpaClausulaIn(1);
  for (int k = 0; k < aQuantidade; ++k) U_KORDA::InsereClausulaIn(1, rtl::Variant(aPrimeira + k));
}

}  // namespace lotesnfe
