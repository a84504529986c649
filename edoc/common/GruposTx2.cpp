/*
 * Runs the group queries whose rows become TX2 lines, for one document at a time or for a batch.
 * TConsultasTx2 keeps one query object per SQL text and reopens it for each document, while
 * TGrupoLoteTx2 reads its rows in the constructor, so later lookups run no query. The free
 * functions open a single query, turn rows into groups and store the finished text; storing
 * reports a failure by its return value instead of raising it.
 */
#include "edoc/common/GruposTx2.h"

#include <algorithm>
#include <utility>

#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/TextoTx2.h"
#include "platform/data/Field.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"

namespace Edoc {

TConsultasTx2::TConsultasTx2(std::string alias) : alias_(std::move(alias)) {}
TConsultasTx2::~TConsultasTx2() = default;

db::TQuery& TConsultasTx2::Consulta(const std::string& sql) {
  // The SQL text itself is the key, so texts differing by one space get separate queries. A second
  // call with the same text closes and hands back the same object, ending any reading still under
  // way on it.
  auto& q = consultas_[sql];
  if (!q) {
    q = std::make_unique<db::TQuery>(alias_);
    q->SQL.Add(sql);
  }
  // A build that failed may have left it open.
  q->Close();
  return *q;
}

db::TQuery& TConsultasTx2::Abrir(const std::string& sql, const std::string& parametro, double valor) {
  db::TQuery& q = Consulta(sql);
  q.ParamByName(parametro).SetAsFloat(valor);
  q.Open();
  return q;
}

void TConsultasTx2::Fechar() {
  for (auto& [sql, q] : consultas_) q->Close();
}

TGrupoLoteTx2::TGrupoLoteTx2(const std::string& alias, const std::string& sql, const std::vector<double>& ids,
                             const std::vector<std::string>& valores,
                             const std::function<void(db::TQuery&)>& parametros) {
  // Each pass covers at most kDocumentosPorComando ids: if that were 100, 250 ids would run as
  // 0-99, 100-199 and 200-249. An empty list runs no query.
  for (std::size_t inicio = 0; inicio < ids.size(); inicio += kDocumentosPorComando) {
    db::TQuery q(alias);
    textoComDocumentos(q, sql, ids, inicio, std::min(ids.size(), inicio + kDocumentosPorComando));
    if (parametros) parametros(q);
    q.Open();
    const int colunas = q.FieldCount();
    if (colunas < 2) throw rtl::Exception("Consulta de lote sem a coluna do documento.");
    // With 5 columns, Fields(4) identifies the document, and the count of 4 passed to
    // adicionarCamposTx2 keeps it out of the field lines.
    data::TField* documento = q.Fields(colunas - 1);
    std::vector<data::TField*> campos;
    for (const std::string& v : valores) campos.push_back(q.FieldByName(v));
    for (; !q.Eof(); q.Next()) {
      TLinhaGrupoTx2 linha;
      rtl::TStringList linhasCampos;
      adicionarCamposTx2(linhasCampos, q, colunas - 1);
      linha.campos.reserve(linhasCampos.Count());
      for (std::size_t i = 0; i < linhasCampos.Count(); ++i) linha.campos.push_back(linhasCampos[i]);
      for (data::TField* f : campos) linha.valores.push_back(f->AsVariant());
      linhas_[documento->AsFloat()].push_back(std::move(linha));
    }
  }
}

const std::vector<TLinhaGrupoTx2>& TGrupoLoteTx2::Linhas(double id) const {
  // Static, so the reference returned for an id without rows outlives the call.
  static const std::vector<TLinhaGrupoTx2> kNenhuma;
  const auto it = linhas_.find(id);
  return it == linhas_.end() ? kNenhuma : it->second;
}

std::unique_ptr<db::TQuery> abrirConsultaTx2(const std::string& alias, const std::string& sql,
                                             const std::string& parametro, double valor) {
  auto q = std::make_unique<db::TQuery>(alias);
  q->SQL.Add(sql);
  q->ParamByName(parametro).SetAsFloat(valor);
  q->Open();
  return q;
}

void adicionarGruposTx2(rtl::TStringList& linhas, data::TDataSet& query, const std::string& abertura,
                        const std::string& fechamento) {
  // First() rewinds, so a cursor the caller has already moved does not lose rows; the dataset is
  // left at its end.
  for (query.First(); !query.Eof(); query.Next()) {
    linhas.Add(abertura);
    adicionarCamposTx2(linhas, query);
    linhas.Add(fechamento);
  }
}

bool gravarTextoTx2(const std::string& alias, const std::string& sqlUpdate, double id, const std::string& texto,
                    TLogProgresso& log, const std::string& falha) {
  try {
    db::TQuery q(alias);
    q.SQL.Add(sqlUpdate);
    q.ParamByName("tx2").SetAsString(texto);
    q.ParamByName("id").SetAsFloat(id);
    q.ExecSQL();
    // An UPDATE that matches no row is not a database error, so it is raised here to end in the
    // same catch.
    if (q.RowsAffected() == 0) throw rtl::Exception("Documento " + std::to_string(static_cast<long long>(id)) +
                                                    " não encontrado.");
    return true;
  } catch (const std::exception& e) {
    // The send goes on without the stored copy, but the user learns it is missing.
    log.exibirLog(falha + "\r" + e.what(), ui::clRed);
    return false;
  }
}

std::string textoCampoTx2(data::TDataSet& query, const char* campo) {
  data::TField* f = query.FindField(campo);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

}  // namespace Edoc
