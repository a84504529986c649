// The native manager's NF-e send under a tax authority that fails at random: batches of 50 sent
// from the screen, then one "Resolve" of everything left in processing. No invoice the authority
// authorised is lost to the ERP, none is authorised twice, none stays in processing.
//
// KORDA_ENVIO_FALHAS_NOTAS sets the number of invoices (a multiple of 50; the suite sends 200, the
// soak script scripts/soak-envio-nfe.sh 1,000).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/foundation/XmlText.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "tests/edoc/native/LotesNFe.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace {

constexpr int kPrimeira = 470001;
constexpr int kLote = 50;

int Quantidade() {
  const char* n = std::getenv("KORDA_ENVIO_FALHAS_NOTAS");
  const int q = n ? std::atoi(n) : 200;
  return q > 0 ? (q + kLote - 1) / kLote * kLote : 200;
}

std::string Valor(const std::string& sql) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  q.Open();
  return q.Eof() ? std::string() : rtl::VarToStr(q.Fields(0)->Value());
}

TEST(EnvioNFeFalhas, BatchesSentAtAThirdOfFaultsEndAuthorisedOnceAfterOneResolve) {
  const int total = Quantidade();
  erpdb::Fixture fx{"Data_Base"};
  erpdb::SeedNFeTx2(fx.Db());
  erpdb::SeedEnvioNFe(fx.Db());
  nfeteste::Ambiente amb;
  peers::SefazPeerOptions o;
  o.Semente = 20261228;
  o.TaxaFalhas = 0.35;
  // A late answer comes after the client's time-out (both short: no test waits on a wall clock).
  o.AtrasoMs = 600;
  peers::SefazPeer& sefaz = amb.IniciarSefaz(o);
  lotesnfe::ClonarNotas(kPrimeira, total);
  lotesnfe::EmDigitacao(kPrimeira, total, 700001);

  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  // The question of the by-receipt road is answered "Não": every key is queried on its own.
  usuario->LineSource = [](std::string& linha, const std::string& contexto) {
    if (contexto.find("Deseja resolver todos os documentos") == std::string::npos) return false;
    linha = "answer Não";
    return true;
  };
  ui::ScopedUiDriver scoped(usuario);
  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  auto c = std::make_unique<lotesnfe::NFeSemEmail>();
  amb.Configurar(c->Componente());
  c->Componente().SetUF("MS");
  c->Componente().TimeOut = 300;
  auto& componente = c->Componente();
  f->DefinirComponentes(std::move(c), nullptr, nullptr);
  f->Dormir = [](int) {};
  auto selecionar = [&](const std::string& filtro, int limite) {
    U_KORDA::LimpaClausulaIn(1);
    db::TQuery q("Data_Base");
    q.SQL.SetText("SELECT ID_NOTA_FISCAL FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL BETWEEN " +
                  std::to_string(kPrimeira) + " AND " + std::to_string(kPrimeira + total - 1) + " AND " + filtro +
                  " ORDER BY ID_NOTA_FISCAL");
    int n = 0;
    for (q.Open(); !q.Eof() && n < limite; q.Next(), ++n) U_KORDA::InsereClausulaIn(1, q.Fields(0)->Value());
    f->Q_NFeSelecionada.Close();
    f->Q_NFeSelecionada.Open();
    return n;
  };

  for (int lote = 0; lote < total / kLote; ++lote) {
    lotesnfe::Selecionar(kPrimeira + lote * kLote, kLote);
    f->Q_NFeSelecionada.Close();
    f->Q_NFeSelecionada.Open();
    f->enviarNFeFacade(f->Q_NFeSelecionada);
  }
  const int falhas = sefaz.FalhasInjetadas();
  const int emProcessamento = selecionar("SITUACAO = 'P'", total);
  // The authority is back: one Resolve of everything left in processing. The client waits as an
  // installation does again: the short wait that made the peer's late answers late would time out
  // sound answers of a slow build (under the address checker the resend timed out at 300 ms).
  sefaz.DefinirTaxaFalhas(0);
  componente.TimeOut = 60000;
  if (emProcessamento > 0) f->resolverNFeFacade(f->Q_NFeSelecionada);

  const auto autorizadas = sefaz.AutorizacoesPorChave();
  int perdidas = 0, duplicadas = 0, presas = 0, semXml = 0, voltaram = 0;
  std::map<std::string, int> porSituacao;
  db::TQuery q("Data_Base");
  q.SQL.SetText("SELECT CHAVE_ACESSO, SITUACAO, PROTOCOLO, ARQUIVO_NFE FROM KORDA_NFE.NOTA_FISCAL "
                "WHERE ID_NOTA_FISCAL BETWEEN " + std::to_string(kPrimeira) + " AND " +
                std::to_string(kPrimeira + total - 1));
  for (q.Open(); !q.Eof(); q.Next()) {
    const std::string chave = rtl::VarToStr(q.Fields(0)->Value()), situacao = rtl::VarToStr(q.Fields(1)->Value());
    ++porSituacao[situacao];
    const auto a = autorizadas.find(chave);
    const int vezes = a == autorizadas.end() ? 0 : a->second;
    duplicadas += vezes > 1 ? vezes - 1 : 0;
    if (situacao == "P") ++presas;
    if (situacao == "D" && vezes == 0) ++voltaram;  // never reached the authority: back in typing to be sent
    // Lost: authorised by the authority and not so in the ERP, or the other way round, or without
    // the authority's protocol in the stored document.
    if ((vezes > 0) != (situacao == "A") ||
        (vezes > 0 && rtl::VarToStr(q.Fields(2)->Value()) !=
                          vizNFeUtils::GetValueTag("nProt", sefaz.ProtNFe(chave))))
      ++perdidas;
    const std::string xml = rtl::VarToStr(q.Fields(3)->Value());
    if (situacao == "A" && xml.find(rtl::VarToStr(q.Fields(2)->Value())) == std::string::npos) ++semXml;
  }
  std::cout << "notas " << total << ", falhas injetadas " << falhas << ", em processamento antes do Resolve "
            << emProcessamento << ", autorizadas " << porSituacao["A"] << ", de volta à digitação " << voltaram
            << ", pedidos " << sefaz.Pedidos() << "\n";
  EXPECT_GT(falhas, 0);
  EXPECT_GT(emProcessamento, 0);
  EXPECT_EQ(perdidas, 0);
  EXPECT_EQ(duplicadas, 0);
  EXPECT_EQ(presas, 0);
  EXPECT_EQ(semXml, 0);
  EXPECT_EQ(porSituacao["A"] + voltaram, total);

  // What came back to typing goes again (50 a send), and every invoice ends authorised once.
  for (int lotes = 0; lotes < total / kLote && selecionar("SITUACAO = 'D'", kLote) > 0; ++lotes)
    f->enviarNFeFacade(f->Q_NFeSelecionada);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE SITUACAO = 'A' AND ID_NOTA_FISCAL >= " +
                  std::to_string(kPrimeira)),
            std::to_string(total));
  for (const auto& [chave, vezes] : sefaz.AutorizacoesPorChave()) EXPECT_EQ(vezes, 1) << chave;
  f->Free();
  ui::Application()->FreeReleased();
}

}  // namespace
