// The event operations of the CT-e component: it copies its settings into its event component
// and delegates; after a registered cancellation it writes the cancellation recipient file.
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizCTeXmlTomadorServico.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

TvizCTeEventos& TvizCTe::Eventos() {
  if (!FEventos) FEventos = std::make_unique<TvizCTeEventos>(&GetGov(), &GetUtils());
  ConfigurarEventos();
  return *FEventos;
}

void TvizCTe::ConfigurarEventos() {
  if (!FEventos) FEventos = std::make_unique<TvizCTeEventos>(&GetGov(), &GetUtils());
  TvizCTeEventos& e = *FEventos;
  e.VersaoManualCustom = FVersaoManual;
  e.CNPJ = CNPJ;
  e.Ambiente = Ambiente;
  e.SetLocal(Local());
  e.VersaoProduto = GetVersao();
  e.SetDiretorioEsquemas(DiretorioEsquemas());
  e.SetDiretorioTemplates(DiretorioTemplates());
  e.SetDiretorioXmlTomadorServico(DiretorioXmlTomadorServico());
  e.SetDiretorioLog(DiretorioLog());
  e.SetDiretorioLogErro(DiretorioLogErro());
  e.SetDiretorioTemporario(DiretorioTemporario());
  e.TipoCertificado = TipoCertificado;
  e.ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio;
  e.CaminhoCertificado = CaminhoCertificado;
  e.SenhaCertificado = SenhaCertificado;
  e.SetNomeCertificado(NomeCertificado());
  e.PinCode = PinCode;
  e.IgnoreInvalidCertificates = IgnoreInvalidCertificates;
  e.SetMappingFileName(MappingFileName());
  e.SetMappingFileNameCCe(MappingFileNameCCe());
  e.OnLog = OnLog;
  e.OnLogContent = OnLogContent;
  e.OnXmlEveDestinatario = OnXmlEveDestinatario;
  e.SalvarLogsEmDisco = SalvarLogsEmDisco;
  e.HttpLibs = HttpLibs;
  e.CaracteresRemoverAcentos = CaracteresRemoverAcentos;
  e.SetModoOperacao(ModoOperacao());
  e.SetArquivoServidoresHom(ArquivoServidoresHom());
  e.SetArquivoServidoresProd(ArquivoServidoresProd());
  // The connection settings too: events go out through the same proxy, time-out and trust.
  e.Proxy = Proxy;
  e.Usuario = Usuario;
  e.Senha = Senha;
  e.TimeOut = TimeOut;
  e.ConexaoSegura = ConexaoSegura;
  e.ArquivoCAConfiavel = ArquivoCAConfiavel;
  e.ChaveCriptografia = ChaveCriptografia;
  e.EmailSettings() = EmailSettings();
  e.ConsultarChave = [this](const std::string& aChave) { return ConsultarCT(aChave); };
}

std::string TvizCTe::CancelarCTEvento(const std::string& aChaveCTe, const std::string& aNumProtocolo,
                                      const std::string& aJustificativa, const std::string& aDataHoraEvento,
                                      const std::string& aSequenciaEvento) {
  TvizCTeEventos& e = Eventos();
  std::string logEnvio, logRetorno;
  const std::string resposta = e.CancelarCTEvento(aChaveCTe, aNumProtocolo, rtl::Trim(aJustificativa),
                                                  aDataHoraEvento, aSequenciaEvento, logEnvio, logRetorno);
  UltimoLogEnvio = e.UltimoLogEnvio;
  UltimoLogRetorno = e.UltimoLogRetorno;
  ErroArquivoEvento.clear();
  if (SalvarLogsEmDisco && vizCTeUtils::GetValueTag("cStat", resposta) == "135") {
    // The cancellation is registered: a file that cannot be written is told apart, never as a
    // failed cancellation (which would be sent again).
    try {
      GerarXmlCancelamentoDestinatario(aChaveCTe, vizPaths::LoadFromFile(logEnvio), vizPaths::LoadFromFile(logRetorno),
                                       DiretorioXmlTomadorServico() +
                                           rtl::CheckDigitName(aChaveCTe, {44}, "chave do CT-e") + "-can.xml");
    } catch (const std::exception& ex) {
      ErroArquivoEvento = ex.what();
    }
  }
  return resposta;
}

std::string TvizCTe::CancelarCT(const std::string&, const std::string&, const std::string&) {
  throw EvizCTeDeprecatedException("O método CancelarCT está obsoleto. Utilize: CancelarCTEvento", DiretorioLogErro());
}

std::string TvizCTe::EnviarCCe(const std::string& aChaveCTe, const std::string& aDataHoraEvento,
                               const std::string& aXmlEvento, const std::string& aSequenciaEvento) {
  TvizCTeEventos& e = Eventos();
  const std::string resposta = e.EnviarCCe(aChaveCTe, aDataHoraEvento, aSequenciaEvento, aXmlEvento);
  ErroArquivoEvento = e.ErroArquivoEvento;
  return resposta;
}

std::string TvizCTe::GerarXmlCancelamentoDestinatario(const std::string& aIDCTe, const std::string& aContentLogPedCanc,
                                                      const std::string& aContentLogRetCanc,
                                                      const std::string& aSalvarComo) {
  vizCTeXmlTomadorServico::TvizCTeXmlCancelamentoDestinatario b(DiretorioLogErro(), FVersaoManual);
  b.SetLogPedCanc(rtl::Trim(aContentLogPedCanc));
  b.SetLogRetCanc(rtl::Trim(aContentLogRetCanc));
  b.Template = LoadTemplate(rtl::ContainsText(aContentLogPedCanc, "110111") ? "evxml_dest.xml" : "cancxml_dest.xml");
  b.IdCTe = aIDCTe;
  const std::string texto = b.GerarXmlCancelamentoDestinatario();
  std::string arquivo = aSalvarComo;
  if (arquivo.empty() && SalvarLogsEmDisco)
    arquivo = DiretorioXmlTomadorServico() + rtl::CheckDigitName(aIDCTe, {44}, "chave do CT-e") + "-can.xml";
  if (arquivo.empty()) return texto;
  rtl::SaveFileBytes(arquivo, texto);
  if (OnXmlcanDestinatario) OnXmlcanDestinatario(arquivo, texto);
  return texto;
}

}  // namespace vizCTe
