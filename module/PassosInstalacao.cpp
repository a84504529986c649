/*
 * Builds a table of callbacks through which the native e-document manager reaches card payment,
 * trip monitoring, slip and print services, and registers it with that manager. Building the table
 * starts no service and opens no window or query; that happens when a callback is called. The
 * callbacks translate between the manager's plain arguments and each service's own class, form or
 * function. Objects and forms they create are made per call and let go at its end, except the
 * freight letter object, which stays for later calls.
 */
#include "module/PassosInstalacao.h"

#include <map>
#include <memory>

#include "edoc/native/U_eDoc_Nativo.h"
#include "integrations/CieloCheckout.h"
#include "integrations/IntegracaoMonitoramento.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/IntegracaoSafeTrace.h"
#include "integrations/Reclassificacao.h"
#include "platform/db/Query.h"
#include "printing/U_ArquivoLayoutExpedicao.h"
#include "printing/U_BoletosGerados.h"
#include "printing/U_CartaFrete.h"
#include "printing/U_GeracaoBoleto.h"
#include "printing/U_ImpressaoNotaLayout.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_RegBoleto.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "printing/U_eDocImpressaoBoleto.h"
#include "printing/U_eDocImpressaoDocumentos.h"

namespace instalacao {

U_eDoc_Nativo::TServicosPosFaturamento ServicosPosFaturamento() {
  U_eDoc_Nativo::TServicosPosFaturamento s;
  s.ConsultarPagamentoCartao = [](const std::string& pedido, std::string& json) {
    TCieloCheckout c;
    return c.ConsultarPagamentoCheckoutOrderNumber(pedido, json);
  };
  s.CapturarTransacaoCartao = [](const std::string& pedido, std::string& json) {
    TCieloCheckout c;
    return c.CapturarTransacao(pedido, json);
  };
  s.EnviarViagemMonitoramento = [](int empresa, double romaneio, int& protocolo, std::string& mensagem) {
    // Both texts are scratch for the service and end with the call; the caller sees only protocolo
    // and mensagem.
    std::string envio, retorno;
    ::EnviarViagemMonitoramento(envio, retorno, protocolo, empresa, romaneio, true, mensagem);
  };
  s.CancelarViagemMonitoramento = [](int protocolo, const std::string& romaneio, int empresa, int& resultado,
                                     std::string& mensagem) {
    std::string retorno;
    ::CancelarViagemMonitoramento(protocolo, romaneio, "", empresa, retorno, resultado, true, mensagem);
  };
  s.EnviarRomaneioSafeTrace = [](int empresa, double romaneio) {
    std::string buffer;
    ::EnviarRomaneioSafeTrace(buffer, true, empresa, romaneio);
  };
  s.IniciarMonitoramentoViagem = [](int empresa, double romaneio, std::string& memo) {
    auto* f = ui::Create<TF_IntegracaoMonitoramentoViagens>(ui::Application());
    bool faturada = false;
    try {
      // The form is driven by code instead of a user: company and romaneio go in first, then the
      // show handler and the button's click handler are called directly, in that order.
      f->vCodigoEmpresa = empresa;
      f->vSequencialRomaneio = romaneio;
      f->FormShow(f);
      f->btn_EnviaClick(f);
      // Memo and flag live in the form, so they are copied out before Free. A form without the
      // memo control gives an empty text.
      memo = f->memoRetorno ? f->memoRetorno->PlainText() : std::string();
      faturada = f->vViagemFaturada;
    } catch (...) {
      // A throw in any step still frees the form, and the caller gets the exception instead of a
      // result.
      f->Free();
      throw;
    }
    f->Free();
    return faturada;
  };
  s.PostReclassificacao = [](const std::string& id, const std::string& operacao, const std::string& tipo) {
    TReclassificacao r;
    return r.Post_Reclassificacao(id, operacao, tipo, "N");
  };
  s.IncluiBoletosRegBoleto = [](data::TDataSet& p, data::TDataSet& obs, ui::TRichEdit* log) {
    printing::IncluiBoletosRegBoleto(p, obs, log);
  };
  s.ImprimeBoletosRegBoleto = [](data::TDataSet& t, const std::string& origem, const std::string& origemArquivo,
                                 ui::TRichEdit* log) { printing::ImprimeBoletosRegBoleto(t, origem, origemArquivo, "", log); };
  s.CarregarBoleto = [](double empresa, double titulo) {
    printing::TGeracaoBoleto g;
    // carregarBoleto receives only the title, so the company has to be on the object before the
    // call.
    g.CodigoEmpresa = empresa;
    return g.carregarBoleto(titulo);
  };
  // The first argument is ignored; the file list alone goes to the printing.
  s.ImprimeBoletosGerados = [](double, const std::vector<std::string>& arquivos) {
    printing::ImprimeBoletosGerados(arquivos);
  };
  s.VisualizarBoletoGerado = [](double titulo) { return printing::ImprimeBoletoGerado(true, titulo); };
  s.ImprimeDocumentoSemTela = [](const std::vector<std::pair<std::string, std::string>>& parametros, double documento,
                                 bool visualizar) {
    std::map<std::string, rtl::Variant> p;
    // A repeated name keeps its last value: ("A", "1") followed by ("A", "2") leaves "2".
    for (const auto& [nome, valor] : parametros) p[nome] = rtl::Variant(valor);
    // The last two arguments swap places against the callback's own order; bool and double convert
    // silently, so a mix-up would still compile.
    U_ImprimeDocumento::TF_ImprimeDocumento::ImprimeDocumentoSemTela(p, visualizar, documento);
  };
  s.ImprimirCertificadoGuia = [](double id_nota_fiscal) {
    db::TQuery q("Data_Base");
    q.SQL.Add("SELECT SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA FROM KORDA_MAT.NOTA_SAIDA "
              "WHERE ID_NOTA_FISCAL = :ID");
    q.ParamByName("ID").SetAsFloat(id_nota_fiscal);
    q.Open();
    // An id without an invoice ends quietly, before any form is created.
    if (q.IsEmpty()) return;
    auto* d = ui::Create<U_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao>(
        ui::Application());
    try {
      d->SequencialNotaSaida = q.FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsFloat();
      d->NotaSaida = q.FieldByName("NOTA_SAIDA")->AsFloat();
      d->CodigoEmpresa = q.FieldByName("CODIGO_EMPRESA")->AsFloat();
      d->ShowModal();
    } catch (...) {
      d->Release();
      throw;
    }
    d->Release();
  };
  s.GravarArquivoExpedicaoTexto = [](db::TQuery& dados, const std::string& tipo, double layout,
                                     const std::string& arquivo, std::string& campo) {
    U_ArquivoLayoutExpedicao::TArquivoLayoutExpedicao escritor;
    try {
      escritor.gravaArquivoLayout(dados, tipo, layout, arquivo);
    } catch (...) {
      // The writer dies with this scope, so its current field is saved for the caller before the
      // exception goes on; the normal path does the same.
      campo = escritor.CampoAtual();
      throw;
    }
    campo = escritor.CampoAtual();
  };
  s.DocumentosCTe = [](std::function<void(bool)> cartaFrete, std::function<void(bool)> abastecimento) {
    auto* d = ui::Create<U_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos>(ui::Application());
    try {
      // Both callbacks must be in the form before ShowModal, which returns only once the window is
      // closed.
      d->imprimeCartaFrete = std::move(cartaFrete);
      d->previewAbastecimentoViagem = std::move(abastecimento);
      d->ShowModal();
    } catch (...) {
      d->Release();
      throw;
    }
    d->Release();
  };
  // The letter's queries keep their rows after a print, for the entry invoices of the documents run.
  auto cartaFrete = std::make_shared<std::unique_ptr<U_CartaFrete::TCartaFrete>>();
  // The capture is a shared pointer by value: the letter object outlives this function, and copies
  // of the callback share it. Capturing the unique_ptr itself would make the lambda impossible to
  // copy.
  s.ImprimeCartaFrete = [cartaFrete](bool imprimir, std::vector<U_eDoc_Nativo::TCartaFreteRodada>& cartas) {
    if (!*cartaFrete) *cartaFrete = std::make_unique<U_CartaFrete::TCartaFrete>();
    U_CartaFrete::TCartaFrete* carta = cartaFrete->get();
    // Closing both queries first means that one found active after the print was opened by this
    // run; otherwise rows of an earlier letter could be reported again.
    carta->Q_CartaFrete.Close();
    carta->Q_CartaFreteImpressa.Close();
    carta->imprimeCartaFrete(imprimir);
    // Rows are appended and cartas is not cleared here. With two rows in Q_CartaFrete and
    // Q_CartaFreteImpressa closed, it grows by two entries, both marked true; rows of the second
    // query are marked false.
    for (auto [q, primeira] : {std::pair{&carta->Q_CartaFrete, true}, {&carta->Q_CartaFreteImpressa, false}}) {
      if (!q->Active()) continue;
      for (q->First(); !q->Eof(); q->Next())
        cartas.push_back({q->FieldByName("ID_CTE")->AsFloat(), q->FieldByName("SEQUENCIAL_CARTA_FRETE")->AsFloat(),
                          primeira});
    }
  };
  s.ImprimirLayoutNotaFiscal = [](U_eDoc_Nativo::TF_eDoc_Nativo& f) {
    f.selecionarNFe();
    U_ImpressaoNotaLayout::TImpressaoNotaLayout nota;
    // The references to f and nota hold because both outlive the print call below, and the hook
    // must be set before that call to be of use to it.
    nota.remarcaSelecao = [&f, &nota] { f.atualizarSelecao(nota.Q_NFeSelecionada); };
    nota.imprimeNotaLayout();
  };
  return s;
}

void RegistrarPassosPosFaturamento() {
  // The shared object carries the table, so the callbacks stay usable after this function returns.
  U_eDoc_Nativo::RegistrarPassosEdocNativo(std::make_shared<U_eDoc_Nativo::TPassosPosFaturamento>(ServicosPosFaturamento()));
}

}  // namespace instalacao
