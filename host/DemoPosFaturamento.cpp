// The steps around billing in the host's tour, on load manifest 4901 of company 49: the follow-ups
// of the send (the credit platform's package refusing invoice 4902's billing, the expired card
// pre-authorisation of invoice 4903, both back in processing; the slips of invoice 4904 sent to the
// slip registration service with their our-numbers generated), "Comprovantes" (the receipts of the
// 27-item invoice 4901 and the stub list), "Documentos" (the pallet voucher), the shipping files
// queued in the outbox. PDFs in out/pos-faturamento/.
#include <filesystem>
#include <stdexcept>

#include "host/DemoCamadas.h"

#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "erpdb/SeedPosFaturamento.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Forms.h"

namespace host {

namespace {

std::string Valor(const std::string& sql) {
  db::TQuery q("Data_Base");
  q.SQL.Add(sql);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0)->AsString();
}

}  // namespace

void DemoCamadas::PosFaturamento() {
  namespace fs = std::filesystem;
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  if (Valor("select count(*) from korda_fis.empresa where codigo_empresa = 49") == "0")
    erpdb::SeedPosFaturamento(*banco);
  const fs::path pasta = fs::path(out_) / "pos-faturamento";
  fs::create_directories(pasta);
  std::vector<std::string> servicos;
  U_eDoc_Nativo::TServicosPosFaturamento s;
  // The card checkout answers the payment query of order 4903 (its history says the rest).
  s.ConsultarPagamentoCartao = [&servicos](const std::string& p, std::string&) {
    servicos.push_back("checkout: consulta do pedido " + p);
    return std::string("OK");
  };
  s.CapturarTransacaoCartao = [&servicos](const std::string& p, std::string&) {
    servicos.push_back("checkout: captura do pedido " + p);
    return std::string("OK");
  };
  s.IncluiBoletosRegBoleto = [&servicos](data::TDataSet& p, data::TDataSet&, ui::TRichEdit*) {
    for (p.First(); !p.Eof(); p.Next())
      servicos.push_back("RegBoleto: título " + p.FieldByName("SEQUENCIAL_TITULO_RECEBER")->AsString() +
                         ", nosso número " + p.FieldByName("NUMERO_TITULO_BANCO")->AsString());
  };
  s.SaidaRelatorio = [&pasta](report::Report& r, const std::string& nome, bool) {
    r.RenderPdf((pasta / (nome + "-romaneio-4901.pdf")).string());
  };
  s.Esperar = [](int) {};
  U_eDoc_Nativo::TPassosPosFaturamento passos(s);

  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(4901));
  f->TabSheetRomaneio->TabVisible = true;
  f->PageControl1->SetActivePage(f->TabSheetRomaneio);
  f->Q_Romaneio.Open();
  for (f->Q_Romaneio.First(); !f->Q_Romaneio.Eof(); f->Q_Romaneio.Next()) {
    f->Q_Romaneio.Edit();
    f->Q_Romaneio.FieldByName("SEL")->SetAsInteger(1);
    f->Q_Romaneio.Post();
  }
  try {
    db::TQuery& sel = *f->selecionarNFe();
    passos.validarPreAutorizacaoSupplierPay(*f, sel);
    passos.validarVendasCartao(*f, sel);
    passos.enviarFaturamentoSupplierPay(*f, sel);
    passos.solicitarBoletosSupplierPay(*f, sel);
    passos.capturarVendasCartao(*f, sel);
    passos.gerarBoletosFaturamento(*f, *f->selecionarNFe());
    for (const auto& l : f->RichProgresso->Lines())
      if (!l.Text.empty()) Linha(std::string("korda-host:   ") + (l.Color == ui::clRed ? "(vermelho) " : "") + l.Text);
    for (const auto& l : servicos) Linha("korda-host:   " + l);
    std::string situacoes;
    for (int id : {4901, 4902, 4903, 4904})
      situacoes += " " + std::to_string(id) + "=" +
                   Valor("select situacao from korda_nfe.nota_fiscal where id_nota_fiscal = " + std::to_string(id));
    Linha("korda-host:   situação das notas depois dos passos:" + situacoes);

    // "Comprovantes" of the 27-item invoice and the stub list of the manifest's first two invoices.
    for (f->Q_Romaneio.First(); !f->Q_Romaneio.Eof(); f->Q_Romaneio.Next()) {
      const int id = f->Q_Romaneio.FieldByName("ID_NOTA_FISCAL")->AsInteger();
      f->Q_Romaneio.Edit();
      f->Q_Romaneio.FieldByName("SEL")->SetAsInteger(id == 4901 || id == 4902);
      f->Q_Romaneio.Post();
    }
    f->selecionarNFe();
    U_KORDA::LimpaClausulaIn(13);
    passos.imprimeComprovante(*f, 13, false);
    passos.imprimirRelacaoCanhotos(*f, false);
    passos.valePallet(*f, 4901);
    for (const char* n : {"comprovante", "canhotos", "valepallet"}) {
      const fs::path p = pasta / (std::string(n) + "-romaneio-4901.pdf");
      if (!fs::exists(p)) throw std::runtime_error("o PDF " + p.string() + " não foi gravado");
      Linha("korda-host:   pos-faturamento/" + p.filename().string());
    }
    // The shipping files of the manifest's invoices, queued in the outbox.
    const std::string antes = Valor("select count(*) from korda.notificacao_anexo");
    passos.enviarArquivoExpedicao(*f, *f->selecionarNFe());
    Linha("korda-host:   arquivos de expedição na fila de notificações: " +
          Valor("select count(*) from korda.notificacao_anexo where nome_arquivo like 'EXPEDICAO_NF%'") +
          " (antes: " + antes + ")");
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();
}

}  // namespace host
