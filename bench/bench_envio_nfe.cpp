// The native manager's NF-e send of 50-invoice batches against the tax authority's peer running in
// this process: each invoice's TX2 built from the database, the batch converted, signed, sent, its
// receipt queried (waits 0) and every answer applied to its invoice row (state, protocol, receipt,
// stored XML). The mail after authorisation (its DANFE and SMTP work) is left out. Goal: at least
// 100 invoices per second on one core; run pinned (taskset -c N), the peer's work shares the core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Fixture.h"
#include "erpdb/PacotesEnvioNFe.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace {

constexpr int kLote = 50;
constexpr int kPrimeira = 460001;

// The component with the mail after authorisation switched off.
class NFeSemEmail : public U_ControleEdoc::TComponenteNFeNativo {
 public:
  void ExportarDanfe(const std::string&, const std::string&, bool, const std::string&, int,
                     const std::string&) override {}
  void EnviarNotaDestinatarioAnexos(const std::string&, const std::string&, const std::string&) override {}
};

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
    i.SQL.SetText("INSERT INTO " + tabela + " (" + cols + ") VALUES (" + vals + ")");
    for (const auto& [n, v] : valores) i.ParamByName(n).SetValue(v);
    i.ExecSQL();
  }
}

// The key of invoice number n of the demo series (form 1, its own code).
std::string Chave(int numero, int codigo) {
  char base[64];
  std::snprintf(base, sizeof base, "5026124433221100010555001%09d1%08d", numero, codigo);
  std::string k(base);
  return k + erpdb::DigitoChaveAcesso(k);
}

struct Mundo {
  erpdb::Fixture fx{"Data_Base"};
  nfeteste::Ambiente amb;
  int rodada = 0;
  Mundo() {
    erpdb::SeedNFeTx2(fx.Db());
    erpdb::SeedEnvioNFe(fx.Db());
    amb.IniciarSefaz();
    for (int k = 0; k < kLote; ++k) {
      const int id = kPrimeira + k;
      Clonar("KORDA_NFE.NOTA_FISCAL", "ID_NOTA_FISCAL", 4401, id);
      Clonar("KORDA_NFE.NOTA_FISCAL_NFE", "ID_NOTA_FISCAL", 4401, id,
             {{"SENHA_CHAVE_ACESSO", rtl::Variant(20000000 + k)}});
      // Invoice 4401 has one item, 440101.
      Clonar("KORDA_NFE.ITEM_NOTA", "ID_NOTA_FISCAL", 4401, id, {{"ID_ITEM_NOTA", rtl::Variant(id * 10)}});
      Clonar("KORDA_NFE.ITEM_NOTA_NFE", "ID_ITEM_NOTA", 440101, id * 10, {{"ID_NOTA_FISCAL", rtl::Variant(id)}});
      Clonar("KORDA_NFE.NOTA_FISCAL_DUPLICATA", "ID_NOTA_FISCAL", 4401, id);
      Clonar("KORDA_MAT.NOTA_SAIDA", "ID_NOTA_FISCAL", 4401, id, {{"SEQUENCIAL_NOTA_SAIDA", rtl::Variant(id)}});
    }
  }
  // The batch back in typing under numbers no batch has used: the peer authorises each key once.
  void NovaRodada() {
    ++rodada;
    for (int k = 0; k < kLote; ++k) {
      const int id = kPrimeira + k, numero = 100000 * rodada + k;
      fx.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1, PROTOCOLO = NULL, "
               "NUMERO_RECIBO = NULL, ARQUIVO_NFE = NULL, NUMERO_DOCUMENTO = " + std::to_string(numero) +
               ", CHAVE_ACESSO = '" + Chave(numero, 20000000 + k) + "' WHERE ID_NOTA_FISCAL = " + std::to_string(id)});
    }
    U_KORDA::LimpaClausulaIn(1);
    for (int k = 0; k < kLote; ++k) U_KORDA::InsereClausulaIn(1, rtl::Variant(kPrimeira + k));
  }
};

void BM_EnvioLote50NFe(benchmark::State& state) {
  static Mundo m;
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver scoped(usuario);
  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  auto c = std::make_unique<NFeSemEmail>();
  m.amb.Configurar(c->Componente());
  c->Componente().SetUF("MS");
  f->DefinirComponentes(std::move(c), nullptr, nullptr);
  f->Dormir = [](int) {};
  f->FNumeroTentativas = 20;
  std::size_t autorizadas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.NovaRodada();
    f->Q_NFeSelecionada.Close();
    f->Q_NFeSelecionada.Open();
    state.ResumeTiming();
    U_KORDA::TRetornoManager r;
    f->enviarLoteNFe(f->Q_NFeSelecionada, r);
    state.PauseTiming();
    autorizadas = static_cast<std::size_t>(
        m.fx.Scalar("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE SITUACAO = 'A' AND ID_NOTA_FISCAL >= " +
                    std::to_string(kPrimeira))
            .AsInteger());
    if (autorizadas != kLote) {
      state.SkipWithError(("lote não autorizado por inteiro: " + std::to_string(autorizadas)).c_str());
      break;
    }
    state.ResumeTiming();
  }
  f->Free();
  ui::Application()->FreeReleased();
  state.counters["notas/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLote, benchmark::Counter::kIsRate);
  state.counters["autorizadas"] = static_cast<double>(autorizadas);
}
BENCHMARK(BM_EnvioLote50NFe)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
