// The steps around billing in the host's tour, on load manifest 4901 of company 49: the follow-ups
// of the send (the credit platform's package refusing invoice 4902's billing, the expired card
// pre-authorisation of invoice 4903, both back in processing; the slips of invoice 4904 sent to the
// slip registration service with their our-numbers generated), "Comprovantes" (the receipts of the
// 27-item invoice 4901 and the stub list), "Documentos" (the pallet voucher), the conference copies
// of invoice 4904 and of CT-e 4702 (back in typing), the shipping files
// queued in the outbox (a customer's fixed-width file written by the shared text writer), and
// "Documentos" on CT-e 49501 of the group's carrier (the documents dialog prints the freight letter
// and the fuelling orders, the database generates the letter's entry invoice). PDFs in
// out/pos-faturamento/.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/DemoCamadas.h"

#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "erpdb/SeedPosFaturamento.h"
#include "frame/U_KORDA.h"
#include "module/PassosInstalacao.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/ImpressoraAplicacao.h"

namespace host {

void AbreRomaneio(U_eDoc_Nativo::TF_eDoc_Nativo& f, int romaneio) {
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(romaneio));
  f.TabSheetRomaneio->TabVisible = true;
  f.PageControl1->SetActivePage(f.TabSheetRomaneio);
  f.Q_Romaneio.Open();
  for (f.Q_Romaneio.First(); !f.Q_Romaneio.Eof(); f.Q_Romaneio.Next()) {
    f.Q_Romaneio.Edit();
    f.Q_Romaneio.FieldByName("SEL")->SetAsInteger(1);
    f.Q_Romaneio.Post();
  }
}

void AbreCTe(U_eDoc_Nativo::TF_eDoc_Nativo& f, int empresa, int id) {
  f.vCodigoEmpresa = empresa;
  U_KORDA::LimpaClausulaIn(15);
  U_KORDA::InsereClausulaIn(15, rtl::Variant(id));
  f.TabSheetCTe->TabVisible = true;
  f.PageControl1->SetActivePage(f.TabSheetCTe);
  f.Q_Cte.Open();
  f.Q_Cte.Edit();
  f.Q_Cte.FieldByName("SEL")->SetAsInteger(1);
  f.Q_Cte.Post();
}

void DemoCamadas::PosFaturamento() {
  namespace fs = std::filesystem;
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  if (ValorSql("select count(*) from korda_fis.empresa where codigo_empresa = 49") == "0")
    erpdb::SeedPosFaturamento(*banco);
  const fs::path pasta = fs::path(out_) / "pos-faturamento";
  fs::create_directories(pasta);
  std::vector<std::string> servicos;
  U_eDoc_Nativo::TServicosPosFaturamento s;
  // The printing units as the module binds them; the outside services are the tour's.
  {
    const U_eDoc_Nativo::TServicosPosFaturamento modulo = instalacao::ServicosPosFaturamento();
    s.GravarArquivoExpedicaoTexto = modulo.GravarArquivoExpedicaoTexto;
    s.DocumentosCTe = modulo.DocumentosCTe;
    s.ImprimeCartaFrete = modulo.ImprimeCartaFrete;
  }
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
  std::string sufixo = "-romaneio-4901";
  s.SaidaRelatorio = [&pasta, &sufixo](report::Report& r, const std::string& nome, bool) {
    r.RenderPdf((pasta / (nome + sufixo + ".pdf")).string());
  };
  s.Esperar = [](int) {};
  U_eDoc_Nativo::TPassosPosFaturamento passos(s);

  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  AbreRomaneio(*f, 4901);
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
                   ValorSql("select situacao from korda_nfe.nota_fiscal where id_nota_fiscal = " + std::to_string(id));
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
    // Conference copies of what is not yet a valid fiscal document: the DANFE conference of invoice
    // 4904 and the DACTE conference of the trip's CT-e 4702, which "Resolve" sent back to typing.
    U_KORDA::LimpaClausulaIn(5);
    U_KORDA::InsereClausulaIn(5, rtl::Variant(4904));
    sufixo = "-nota-4904";
    passos.relatorioConferenciaDanfe(*f, "Documento", "para", "Conferência", false);
    std::vector<std::string> conferencias = {"danfe-conferencia-nota-4904.pdf"};
    if (ValorSql("select count(*) from korda_fis.cte where id_cte = 4702") != "0") {
      U_KORDA::LimpaClausulaIn(5);
      U_KORDA::InsereClausulaIn(5, rtl::Variant(4702));
      sufixo = "-cte-4702";
      passos.relatorioConferenciaDacte(*f, false, false);
      conferencias.push_back("dacte-conferencia-cte-4702.pdf");
    }
    sufixo = "-romaneio-4901";
    for (const std::string& n : conferencias) {
      if (!fs::exists(pasta / n)) throw std::runtime_error("o PDF " + n + " não foi gravado");
      Linha("korda-host:   pos-faturamento/" + n);
    }
    // The shipping files of the manifest's invoices, queued in the outbox.
    const std::string antes = ValorSql("select count(*) from korda.notificacao_anexo");
    passos.enviarArquivoExpedicao(*f, *f->selecionarNFe());
    Linha("korda-host:   arquivos de expedição na fila de notificações: " +
          ValorSql("select count(*) from korda.notificacao_anexo where nome_arquivo like 'EXPEDICAO_NF%'") +
          " (antes: " + antes + ")");
    // Mercado Boiadeiro moves to the fixed-width layout 4906 and invoice 4904's e-mail is sent again:
    // the shared text writer's file is queued (a copy beside the PDFs).
    db::TQuery preferencia("Data_Base");
    preferencia.SQL.Add("update korda_fin.cliente set id_layout_arquivo_exp_rec = 4906 where codigo_cliente = 4902");
    preferencia.ExecSQL();
    for (f->Q_Romaneio.First(); !f->Q_Romaneio.Eof(); f->Q_Romaneio.Next()) {
      f->Q_Romaneio.Edit();
      f->Q_Romaneio.FieldByName("SEL")->SetAsInteger(f->Q_Romaneio.FieldByName("ID_NOTA_FISCAL")->AsInteger() == 4904);
      f->Q_Romaneio.Post();
    }
    passos.enviarArquivoExpedicao(*f, *f->selecionarNFe());
    db::TQuery anexo("Data_Base");
    anexo.SQL.Add("select anexo from korda.notificacao_anexo where nome_arquivo = 'EXPEDICAO_NF104904.txt'");
    anexo.Open();
    if (anexo.IsEmpty()) throw std::runtime_error("o arquivo de expedição de largura fixa não entrou na fila");
    {
      std::ofstream o(pasta / "EXPEDICAO_NF104904.txt", std::ios::binary);
      o << anexo.Fields(0)->AsString();
    }
    Linha("korda-host:   arquivo de expedição de largura fixa da nota 104904 na fila: pos-faturamento/"
          "EXPEDICAO_NF104904.txt");
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();

  // "Documentos" on CT-e 49501 of Serra Verde Logística: the user prints the freight letter and the
  // fuelling orders in the documents dialog; the letter's entry invoice follows.
  auto& impressora = ImpressoraAplicacao::Printer();
  const std::string spool = (pasta / "spool").string(), spoolAnterior = impressora.Spooler,
                    pastaAnterior = impressora.PastaSaida;
  fs::create_directories(spool);
  impressora.Spooler.clear();
  impressora.PastaSaida = spool;
  struct Restaura {
    std::string spooler, pasta, spool;
    ~Restaura() {
      ImpressoraAplicacao::Printer().Spooler = spooler;
      ImpressoraAplicacao::Printer().PastaSaida = pasta;
      std::error_code ec;
      std::filesystem::remove_all(spool, ec);
    }
  } restaura{spoolAnterior, pastaAnterior, spool};
  sufixo = "-cte-49501";
  auto usuario = ui::ScriptedUiDriver::FromText("expect-form F_eDocImpressaoDocumentos\nclick B_Imprime\n");
  ui::ScopedUiDriver scoped(usuario);
  auto* c = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  try {
    AbreCTe(*c, 495, 49501);
    passos.btnDocumentosClick(*c);
  } catch (...) {
    c->Free();
    throw;
  }
  c->Free();
  std::string carta;
  for (const auto& e : fs::directory_iterator(spool)) carta = e.path().string();
  if (carta.empty()) throw std::runtime_error("a carta frete do CT-e 49501 não foi impressa");
  fs::rename(carta, pasta / "carta-frete-cte-49501.pdf");
  if (!fs::exists(pasta / "abastecimento-cte-49501.pdf"))
    throw std::runtime_error("as ordens de abastecimento do CT-e 49501 não foram impressas");
  Linha("korda-host:   pos-faturamento/carta-frete-cte-49501.pdf (carta frete nº 0000000149501)");
  Linha("korda-host:   pos-faturamento/abastecimento-cte-49501.pdf (ordens de abastecimento 701 a 703)");
  Linha("korda-host:   nota de entrada da carta frete 49505: " +
        ValorSql("select count(*) from korda_mat.nota_entrada where sequencial_carta_frete = 49505"));
}

}  // namespace host
