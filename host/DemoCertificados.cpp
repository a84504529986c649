/*
 * Prints sanitary certificates and a transit guide by handing a host-built form to the print
 * exports of a loaded module, then stores each job as text and PDF under the export's name. Every
 * print goes through ImprimeCertificado, which fills the form in one of two ways: from orders in
 * the database or from typed fields and products. The order prints share the rows of
 * KORDA.CLAUSULA_IN with key 0, rewritten before each one, so they must run one after another. The
 * per-invoice demo also reads its text file back and compares fixed positions. A failed print is
 * shown and the next one still runs.
 */
#include "host/DemoCertificados.h"

#include <filesystem>
#include <fstream>

#include "host/CertificateForm.h"
#include "host/HostDatabase.h"
#include "host/HostUi.h"
#include "module/KordaHostApi.h"
#include "host/ModuleLoader.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/Encoding.h"

namespace host {

// The underscores on both sides count: "ex_impressao_certificado_sanitario_avulso_tolvane"
// matches, while a name that ends in "_avulso" would not.
bool ExportacaoAvulsa(const std::string& exportacao) { return exportacao.find("_avulso_") != std::string::npos; }

void ImprimeCertificado(ModuleLoader& module, HostDatabase& database, const std::string& out,
                        const ImpressaoCertificado& impressao, HostUi& ui) {
  // Looked up first, so an unknown export raises before the order rows or the form are touched.
  auto print = module.Find<KordaPrintExportFn>(impressao.exportacao.c_str());
  if (!print) throw std::runtime_error("o módulo não exporta " + impressao.exportacao);
  db::TDatabase& d = database.Database();
  const bool avulsa = ExportacaoAvulsa(impressao.exportacao);
  if (!avulsa) {
    // The chosen orders, where the module's statements find them.
    d.Execute("DELETE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0");
    // One row per order under key 0, inserted after the old ones are deleted; otherwise the orders
    // of the previous print would still be selected.
    for (int pedido : impressao.pedidos) {
      db::ExecParams p{{"NUMERO", db::BindValue{rtl::Variant(pedido), data::ftInteger}, db::ParamDir::In}};
      d.Execute("INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :NUMERO)", p);
    }
  }
  CertificateForm form(&d, avulsa ? CertificateForm::Tipo::Avulsa : CertificateForm::Tipo::Inspecao);
  // The stand-alone form gets its whole content from the caller: no query is opened and `pedidos`
  // is not read.
  if (avulsa) {
    for (const auto& [k, v] : impressao.campos) form.SetField(k, v);
    form.SetProducts(impressao.produtos);
  } else {
    // Follows the order list: orders 7001 and 7002 give 2.0.
    form.SetPlain("QuantidadePedidos", rtl::Variant(static_cast<double>(impressao.pedidos.size())));
    // A default, set before the caller's fields: the Ostrel edition sends "4711" for this name
    // afterwards, while the per-invoice editions send none.
    form.SetPlain("NumeroDocumento", rtl::Variant(1.0));
    for (const auto& [k, v] : impressao.campos) form.SetField(k, v);
    // Comes after the order rows and the fields are in place, and before the orders are selected.
    form.OpenQueries();
    form.SelectOrders(impressao.pedidos);
  }
  form.OpenJob();
  KordaCertificateForm* formVar = form.Handle();  // the host's variable, passed by its address
  ui.Show("korda-host: " + impressao.exportacao);
  // Runs on both ways out of the print. The commit comes before the test for cells, so database
  // work is kept even when nothing was printed; in that case no file is written.
  auto grava = [&] {
    if (d.InTransaction()) d.Commit();
    if (form.Cells().empty()) return;
    const auto base = std::filesystem::path(out) / impressao.exportacao;
    // Binary mode leaves line feeds and form feeds as they are, and TextoEm counts on them. The
    // temporary stream closes at the end of this statement, so the text is complete before the PDF
    // is rendered.
    std::ofstream(base.string() + ".txt", std::ios::binary) << form.Text();
    form.JobPrinter().RenderPdf(base.string() + ".pdf");
    ui.Show("korda-host: impressão (" + std::to_string(form.Pages()) + " página(s)) gravada em " + base.string() +
            ".txt e .pdf");
  };
  try {
    print(&formVar);
  } catch (...) {
    // Whatever was printed before the failure is still stored, then the same exception goes on to
    // the caller.
    grava();
    throw;
  }
  grava();
}

namespace {

// The text of a printed job at a page, row and column (from 1), as long as the expected text.
std::string TextoEm(const std::string& job, int pagina, int linha, int coluna, std::size_t tamanho) {
  std::size_t inicio = 0;
  // Pages are split by form feeds: page 1 needs no step, page 2 starts just after the first one. A
  // job with too few pages gives an empty text.
  for (int p = 1; p < pagina; ++p) {
    inicio = job.find('\f', inicio);
    if (inicio == std::string::npos) return {};
    ++inicio;
  }
  // Row 11 starts after ten line feeds counted from the start of the page.
  for (int l = 1; l < linha; ++l) {
    inicio = job.find('\n', inicio);
    if (inicio == std::string::npos) return {};
    ++inicio;
  }
  // Columns count characters, not bytes: an "ã" takes two bytes in UTF-8 and would shift
  // everything to its right. A last row without a line feed runs to the end of the job.
  const std::u32string texto =
      rtl::Utf8ToCodePoints(job.substr(inicio, job.find('\n', inicio) - inicio), rtl::TUnmappable::Replace);
  // Also keeps substr from raising when the row ends well before the column.
  if (texto.size() < static_cast<std::size_t>(coluna)) return {};
  return rtl::CodePointsToUtf8(texto.substr(static_cast<std::size_t>(coluna - 1), tamanho));
}

struct CelulaEsperada {
  int pagina, linha, coluna;
  std::string texto;
};

}  // namespace

void DemoCertificadosPorNota(ModuleLoader& module, HostDatabase& database, const std::string& out, HostUi& ui) {
  ui.Show("korda-host: certificados por nota (Marquel-norte e Tolvane) da carga 900: notas 1003 e 1005");
  // Both editions: invoice 1003 on page 1, closed by a block with its number and no continuation
  // mark; invoice 1005 from row 11 of page 2. The two orders go to different customers and places:
  // "DIVERSOS" as consignee and destination. Marquel-norte prints its separator below 1005's items;
  // Tolvane closes each invoice with its observation block (126 asterisks, then "Obs:").
  const struct {
    const char* exportacao;
    // Page, row, first column and text: {1, 24, 22, "1003"} expects the number in columns 22 to 25
    // of row 24 on page 1.
    std::vector<CelulaEsperada> celulas;
  } edicoes[] = {
      {"ex_impressao_certificado_sanitario_marquelnorte",
       {{1, 11, 9, "CARNE BOVINA RESFRIADA"},
        {1, 24, 22, "1003"},
        {1, 27, 86, "DIVERSOS"},
        {1, 28, 86, "Frigo Demo"},
        {1, 29, 86, "DIVERSOS"},
        {1, 30, 86, "LACRE 445566"},
        {2, 11, 9, "FARINHA DE CARNE E OSSOS"},
        {2, 15, 9, std::string(73, '*')},
        {2, 24, 22, "1005"}}},
      {"ex_impressao_certificado_sanitario_tolvane",
       {{1, 11, 9, "CARNE BOVINA RESFRIADA"},
        {1, 14, 9, std::string(126, '*')},
        {1, 15, 9, "Obs:"},
        {1, 24, 22, "1003"},
        {1, 27, 86, "DIVERSOS"},
        {2, 11, 9, "FARINHA DE CARNE E OSSOS"},
        {2, 15, 9, std::string(126, '*')},
        {2, 16, 9, "Obs:"},
        {2, 24, 22, "1005"}}},
  };
  for (const auto& e : edicoes) {
    try {
      ImprimeCertificado(module, database, out,
                         {e.exportacao, {7001, 7002}, {{"edGrau1", "0"}, {"edVias", "2"}, {"edSerie", "1"}}}, ui);
      // Read back from the file just stored. If it cannot be opened the job is empty, and every
      // position reads as "" and is reported.
      std::ifstream arquivo((std::filesystem::path(out) / (std::string(e.exportacao) + ".txt")).string(),
                            std::ios::binary);
      const std::string job((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
      int conferidas = 0;
      for (const auto& c : e.celulas) {
        // Only as many characters as expected are read, so a longer product description that
        // begins with the expected words still matches.
        const std::string lido = TextoEm(job, c.pagina, c.linha, c.coluna, rtl::Utf8ToCodePoints(c.texto).size());
        if (lido == c.texto) ++conferidas;
        else
          ui.Show("korda-host:   página " + std::to_string(c.pagina) + ", linha " + std::to_string(c.linha) +
                  ", coluna " + std::to_string(c.coluna) + ": \"" + lido + "\" em vez de \"" + c.texto + "\"");
      }
      // Differences lower the count without raising; a full match shows "9 de 9" for either
      // edition.
      ui.Show("korda-host:   " + std::to_string(conferidas) + " de " + std::to_string(e.celulas.size()) +
              " posições do leiaute conferidas no texto impresso");
    } catch (const std::exception& ex) {
      ui.Show(std::string("korda-host:   erro: ") + ex.what());
    }
  }
}

void DemoCertificados(ModuleLoader& module, HostDatabase& database, const std::string& out, HostUi& ui) {
  ui.Show("korda-host: certificados sanitários da carga 900 (pedidos 7001 e 7002)");
  const std::vector<int> carga = {7001, 7002};
  const struct {
    const char* exportacao;
    const char* numero;
  } edicoes[] = {{"ex_impressao_certificado_sanitario_ostrel", "4711"},
                 {"ex_impressao_certificado_sanitario_ardemo", "4712"}};
  for (const auto& e : edicoes) {
    try {
      ImprimeCertificado(
          module, database, out,
          {e.exportacao, carga, {{"NumeroDocumento", e.numero}, {"edGrau1", "0"}, {"edVias", "2"}, {"edSerie", "1"}}},
          ui);
    } catch (const std::exception& ex) {
      ui.Show(std::string("korda-host:   erro: ") + ex.what());
    }
  }
  DemoCertificadosPorNota(module, database, out, ui);
  // Listed after the order prints, so rows they commit to this table appear too.
  db::TQuery lotes(database.Database().DatabaseName());
  lotes.SQL.Add(
      "SELECT ID_LOTE_ENTRADA, CODIGO_SIF, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KORDA_PCP.LOTE_ENTRADA "
      "ORDER BY ID_LOTE_ENTRADA");
  lotes.Open();
  ui.Show("korda-host: lotes de produção (lote, SIF, tipo, número):");
  // A lot without document type and number ends in two dashes.
  for (; !lotes.Eof(); lotes.Next())
    ui.Show("  " + lotes.Fields(0)->AsString() + "  " + lotes.Fields(1)->AsString() + "  " +
            (lotes.Fields(2)->IsNull() ? std::string("-") : lotes.Fields(2)->AsString()) + "  " +
            (lotes.Fields(3)->IsNull() ? std::string("-") : lotes.Fields(3)->AsString()));
  // A certificate typed on the stand-alone form: no load, orders or invoices behind it.
  try {
    // The order list stays empty because this export takes the stand-alone path; quantities go in
    // as text, just as a user would type them.
    ImprimeCertificado(module, database, out,
                       {"ex_impressao_certificado_sanitario_avulso_tolvane",
                        {},
                        {{"Edit2", "Casa de Carnes Aurora Ltda"},
                         {"Edit3", "CAMINHAO BAU REFRIGERADO PLACA: DEF4G56"},
                         {"Edit4", "Dourados - MS"},
                         {"Edit5", "07:15"},
                         {"Edit6", "LACRE 778899"},
                         {"Edit7", "02"},
                         {"Edit8", "2207"},
                         {"Edit9", "1"},
                         {"Edit10", "0"},
                         {"Edit11", "°C"},
                         {"Edit13", "Frigorífico Demonstração Ltda"},
                         {"Edit14", "SIF 1234"},
                         {"Edit15", "Frigorífico Demonstração Ltda"},
                         {"Memo1", "Produto mantido sob refrigeração.\r\nTransporte em veículo lacrado."}},
                        {{"CARNE BOVINA RESFRIADA - COSTELA", "480,5", "16", "CAIXA"},
                         {"CARNE BOVINA RESFRIADA - ACEM", "1.020", "34", "CAIXA"}}},
                       ui);
  } catch (const std::exception& ex) {
    ui.Show(std::string("korda-host:   erro: ") + ex.what());
  }
  try {
    // Without "_avulso_" in its name the guide takes the order path, with the same two orders and
    // no fields beyond the defaults.
    ImprimeCertificado(module, database, out, {"ex_impressao_guia_transito_ostrel", carga, {}}, ui);
  } catch (const std::exception& ex) {
    ui.Show(std::string("korda-host:   guia de trânsito: ") + ex.what());
  }
}

}  // namespace host
