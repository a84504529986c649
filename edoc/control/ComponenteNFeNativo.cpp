#include "edoc/control/ComponenteNFeNativo.h"

#include "fiscalkit/foundation/vizExceptions.h"

namespace U_ControleEdoc {

namespace {
[[noreturn]] void Indisponivel(vizNFe::TvizNFe& c, const char* aRecurso) {
  throw vizNFe::EvizNFeException(std::string(aRecurso) + " não está disponível nesta instalação do componente NF-e.",
                                 c.DiretorioLogErro());
}
}  // namespace

std::string TComponenteNFeNativo::EnviarCCe(const std::string& aChaveAcesso, const std::string& aCorrecao,
                                            const std::string& aDataHoraEvento, const std::string& aOrgao,
                                            const std::string& aIdLote, int aSequenciaEvento,
                                            const std::string& aFusoHorario) {
  return fNFe.EnviarCCe(aChaveAcesso, aCorrecao, aDataHoraEvento, aOrgao, aIdLote, aSequenciaEvento, aFusoHorario);
}
void TComponenteNFeNativo::ExportarDanfe(const std::string&, const std::string&, bool, const std::string&, int,
                                         const std::string&) {
  Indisponivel(fNFe, "A impressão do DANFE");
}
void TComponenteNFeNativo::ExportarCCe(const std::string& aXml, const std::string& aArquivo) {
  fNFe.ExportarCCe(aXml, aArquivo);
}
void TComponenteNFeNativo::ImprimirCCe(const std::string& aXml, const std::string& aImpressora) {
  fNFe.ImprimirCCe(aXml, aImpressora);
}

void TComponenteNFeNativo::EnviarNotaDestinatarioAnexos(const std::string& aPdf, const std::string& aXml,
                                                        const std::string& aAnexos) {
  auto& m = fNFe.EmailSettings();
  m.ServidorSmtp = fEmail.ServidorSmtp;
  m.Porta = fEmail.Porta;
  m.Autenticacao = fEmail.Autenticacao;
  m.TimeOut = fEmail.TimeOut;
  m.QtdeTentativas = fEmail.QtdeTentativas;
  m.UseTLS = static_cast<vizCodes::TUseTLS>(static_cast<int>(fEmail.UseTLS));
  m.EmailRemetente = fEmail.EmailRemetente;
  m.Usuario = fEmail.Usuario;
  m.Senha = fEmail.Senha;
  m.EmailDestinatario = fEmail.EmailDestinatario;
  m.CC = fEmail.CC;
  m.CCo = fEmail.CCo;
  m.Assunto = fEmail.Assunto;
  m.Mensagem = fEmail.Mensagem;
  fNFe.EnviarNotaDestinatarioAnexos(aPdf, aXml, aAnexos);
}

void RegistrarComponenteNFeNativo() {
  Edoc::RegistrarComponenteNFe([] { return std::make_unique<TComponenteNFeNativo>(); });
}

}  // namespace U_ControleEdoc
