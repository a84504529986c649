#include "module/PassosInstalacao.h"

#include <memory>

#include "integrations/CieloCheckout.h"
#include "integrations/IntegracaoMonitoramento.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/IntegracaoSafeTrace.h"
#include "integrations/Reclassificacao.h"
#include "printing/U_BoletosGerados.h"
#include "printing/U_GeracaoBoleto.h"
#include "printing/U_RegBoleto.h"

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
      f->vCodigoEmpresa = empresa;
      f->vSequencialRomaneio = romaneio;
      f->FormShow(f);
      f->btn_EnviaClick(f);
      memo = f->memoRetorno ? f->memoRetorno->PlainText() : std::string();
      faturada = f->vViagemFaturada;
    } catch (...) {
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
    g.CodigoEmpresa = empresa;
    return g.carregarBoleto(titulo);
  };
  s.ImprimeBoletosGerados = [](double, const std::vector<std::string>& arquivos) {
    printing::ImprimeBoletosGerados(arquivos);
  };
  return s;
}

void RegistrarPassosPosFaturamento() {
  U_eDoc_Nativo::RegistrarPassosEdocNativo(std::make_shared<U_eDoc_Nativo::TPassosPosFaturamento>(ServicosPosFaturamento()));
}

}  // namespace instalacao
