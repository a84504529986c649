#include "edoc/control/ComponenteNFeNativo.h"


namespace U_ControleEdoc {

std::string TComponenteNFeNativo::ConverterLoteParaXml(const std::string& aLoteTx2) {
  return fNFe.ConverterLoteParaXml(aLoteTx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false);
}

std::string TComponenteNFeNativo::EnviarCCe(const std::string& aChaveAcesso, const std::string& aCorrecao,
                                            const std::string& aDataHoraEvento, const std::string& aOrgao,
                                            const std::string& aIdLote, int aSequenciaEvento,
                                            const std::string& aFusoHorario) {
  return fNFe.EnviarCCe(aChaveAcesso, aCorrecao, aDataHoraEvento, aOrgao, aIdLote, aSequenciaEvento, aFusoHorario);
}
void TComponenteNFeNativo::ExportarDanfe(const std::string& aLote, const std::string& aXml, bool aCnpjOutraEmpresa,
                                         const std::string& aArquivo, int aFormato, const std::string& aTemplate) {
  fNFe.ExportarDanfe(aLote, aXml, aTemplate, aFormato, aArquivo, aCnpjOutraEmpresa);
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
