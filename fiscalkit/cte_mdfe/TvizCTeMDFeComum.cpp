/*
 * Holds the steps two kinds of component share as free functions that keep nothing between calls.
 * What differs between the components comes in as arguments, mostly callbacks that raise, log,
 * check or send. TestarEmail is the one function here that alters an argument, and it puts the old
 * values back before it returns.
 */
#include "fiscalkit/cte_mdfe/TvizCTeMDFeComum.h"

#include "fiscalkit/cte_mdfe/TvizCustomCTe.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTeMDFe {

std::string ProtegerSegredo(vizGov::TvizGovUtils& aUtils, const std::string& aValor) {
  if (aValor.empty()) return "";
  // Takes the plain value: the prefix is not looked for here, so protecting twice wraps twice and
  // one DesprotegerSegredo takes off only the outer layer.
  return vizCTe::kPrefixoProtegidoCTe + aUtils.Encrypt(aValor);
}

std::string DesprotegerSegredo(vizGov::TvizGovUtils& aUtils, const std::string& aValor) {
  const std::string prefixo = vizCTe::kPrefixoProtegidoCTe;
  if (!rtl::StartsStr(prefixo, aValor)) return aValor;
  return aUtils.Decrypt(aValor.substr(prefixo.size()));
}

std::string DescompactarXml(vizGov::TvizGovUtils& aUtils, const std::string& aXML, const TFalhar& aFalharVazio,
                            const TFalhar& aFalhar) {
  try {
    const std::string xml = aUtils.DecompressBase64Gz(rtl::Trim(aXML), net::kDownloadMaxResponseBytes, "docZip");
    if (xml.empty()) aFalharVazio("Verifique se o conteúdo informado é um xml compactado válido");
    return xml;
  } catch (const std::exception& e) {
    aFalhar(std::string("Ocorreu um erro ao descompactar o XML: ") + e.what());
  }
  // Reached only when aFalhar returns instead of throwing.
  return "";
}

bool AtualizarServidores(const vizNFe::TAtualizacaoServidores& aAtualizacao,
                         const std::function<void(const std::string& aMensagem)>& aRegistrar) {
  // False therefore also means "nothing to do", not just "failed".
  if (vizNFe::ListasServidoresRecentes(aAtualizacao.ArquivoProd, aAtualizacao.ArquivoHom))
    return false;
  // A single reported message is enough to turn the result false.
  bool falhou = false;
  vizNFe::AtualizarListasServidores(aAtualizacao, [&](const std::string& m) {
    falhou = true;
    aRegistrar(m);
  });
  return !falhou;
}

std::string CampoEmailVazio(const vizSettings::TvizEmailSettingsBase& m, const char* aRotuloUsuario) {
  const std::pair<const char*, bool> campos[] = {
      {"ServidorSmtp", m.ServidorSmtp.empty()}, {"Porta", m.Porta == 0},        {aRotuloUsuario, m.Usuario.empty()},
      {"Senha", m.Senha.empty()},               {"Assunto", m.Assunto.empty()}, {"Mensagem", m.Mensagem.empty()}};
  // The order of the table decides: with Porta 0 and Senha empty the answer is "Porta".
  for (const auto& [nome, vazio] : campos)
    if (vazio) return nome;
  return "";
}

std::string TestarEmail(vizSettings::TvizEmailSettingsBase& m, const std::string& aComponente,
                        const std::function<void()>& aChecar, const std::function<void()>& aEnviar) {
  const std::string assunto = m.Assunto, mensagem = m.Mensagem;
  std::string resultado;
  try {
    // Checked before the test texts go in, so that an empty configured subject or message is still
    // seen.
    aChecar();
    m.Assunto = "Teste de configuração de e-mail do Componente " + aComponente;
    m.Mensagem = "Se você recebeu este email é porque suas configurações estão corretas!";
    aEnviar();
  } catch (const std::exception& e) {
    resultado = std::string("Erro ao testar configurações de email: ") + e.what();
  }
  m.Assunto = assunto;
  m.Mensagem = mensagem;
  return resultado;
}

}  // namespace vizCTeMDFe
