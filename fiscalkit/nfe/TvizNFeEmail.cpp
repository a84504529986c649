// The recipient's e-mail of the NF-e component: files the caller wrote (DANFE PDF, NF-e XML and
// others) mailed with the e-mail settings as they are at the call, and the test of those settings.
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

void TvizNFe::ChecarConfiguracaoEmail() {
  const auto& m = EmailSettings();
  const std::pair<bool, const char*> campos[] = {
      {m.ServidorSmtp.empty(), "ServidorSmtp"}, {m.Porta == 0, "Porta"},       {m.Usuario.empty(), "Usuário"},
      {m.Senha.empty(), "Senha"},               {m.Assunto.empty(), "Assunto"}, {m.Mensagem.empty(), "Mensagem"},
  };
  for (const auto& [vazio, rotulo] : campos)
    if (vazio)
      throw EvizNFeException::CreateFmt("O campo %s da configuração de e-mail está vazio.", {rotulo},
                                        DiretorioLogErro());
}

std::string TvizNFe::TestarEmailConfig() {
  auto& m = EmailSettings();
  const std::string assunto = m.Assunto, mensagem = m.Mensagem;
  std::string resultado;
  try {
    AtualizarNFeData();
    ChecarConfiguracaoEmail();
    m.Assunto = "Teste de configuração de e-mail do Componente NFe";
    m.Mensagem = "Se você recebeu este email é porque suas configurações estão corretas!";
    ObterGov().SendEmail(m.EmailDestinatario, "");
  } catch (const std::exception& e) {
    resultado = std::string("Erro ao testar configurações de email: ") + e.what();
  }
  m.Assunto = assunto;
  m.Mensagem = mensagem;
  return resultado;
}

void TvizNFe::EnviarNotaDestinatarioAnexos(const std::string& aArquivoPDF, const std::string& aArquivoXML,
                                           const std::string& aOutros) {
  AtualizarNFeData();
  const std::string log = DiretorioLogErro();
  std::string anexos;
  auto anexar = [&](const std::string& aArquivo) { anexos += (anexos.empty() ? "" : "\r\n") + aArquivo; };
  if (!aArquivoPDF.empty()) anexar(vizPaths::MapPath(aArquivoPDF));
  if (!aArquivoXML.empty()) anexar(vizPaths::MapPath(aArquivoXML));
  if (!aOutros.empty())
    for (const std::string& nome : vizPaths::SepararPorDelimitadores(aOutros, ",")) {
      const std::string arquivo = rtl::Trim(nome);
      if (!vizPaths::FileExists(vizPaths::MapPath(arquivo)))
        throw EvizNFeCheckParams::CreateFmt("Arquivo %s não encontrado para anexar ao email.", {arquivo}, log);
      anexar(vizPaths::MapPath(arquivo));
    }
  if (aArquivoPDF.empty() && aArquivoXML.empty())
    throw EvizCheckParams("É necessário informar pelo menos um arquivo para Anexar no Email", log);
  if (!aArquivoPDF.empty() && !vizPaths::FileExists(vizPaths::MapPath(aArquivoPDF)))
    throw EvizFileNotFoundException::CreateFmt("Arquivo: [%s] PDF da danfe não foi encontrado", {aArquivoPDF}, log);
  if (!aArquivoXML.empty() && !vizPaths::FileExists(vizPaths::MapPath(aArquivoXML)))
    throw EvizFileNotFoundException::CreateFmt("Arquivo: [%s] XML da NFe não foi encontrado", {aArquivoXML}, log);
  const std::string destinatario = EmailSettings().EmailDestinatario;
  try {
    ObterGov().SendEmail(destinatario, anexos);
  } catch (const std::exception& e) {
    throw EvizNFeEnviarNotaDestinatarioException::CreateFmt("Erro ao enviar e-mail ao destinatário: %s: %s",
                                                            {destinatario, std::string(e.what())}, log);
  }
}

void TvizNFe::EmailDanfe(const std::string&, const std::string&, const std::string&) {
  throw EvizNFeDeprecatedException(
      "O método EmailDanfe está obsoleto. Utilize: EnviarNotaDestinatario ou EnviarNotaDestinatarioAnexos",
      DiretorioLogErro());
}

}  // namespace vizNFe
