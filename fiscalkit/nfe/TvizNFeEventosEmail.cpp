// The correction letter mailed to the recipient: the letter's file is attached from a fresh
// private copy, removed whatever happens.
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/PastaPrivada.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace vizNFe {

// Mails a correction letter's XML file, with its PDF when AnexarDanfe is set, after checking that
// the file exists and that EventoAutorizado accepts it. The settings are copied from
// FEmailSettings to FGov->Email, the attachments are gathered in a private folder, and SendEmail
// gets the recipient and the attachment list. Failures from the settings check onward are rethrown
// as one message naming the recipient.
void TvizNFeEventos::EnviarCCeDestinatario(const std::string& aFileName) {
  if (aFileName.empty())
    throw EvizEventoCheckParams("É necessário informar o arquivo XML para Anexar no Email.", DiretorioLogErro);
  if (!vizPaths::FileExists(aFileName))
    throw EvizEventoFileNotFoundException::CreateFmt("Arquivo: [%s] XML da CCe não foi encontrado", {aFileName},
                                                     DiretorioLogErro);
  // Read before the try block because the handler needs it in the message; with no settings it is
  // empty and the first check inside throws.
  const std::string destinatario = FEmailSettings ? FEmailSettings->EmailDestinatario : std::string();
  try {
    if (!FEmailSettings) throw EvizEventoCheckParams("Configuração de e-mail não informada.");
    if (!EventoAutorizado(aFileName)) throw EvizEventoCheckParams("A CCe não está Autorizada.");
    const vizNFeUtils::TvizEmailSettings& m = *FEmailSettings;
    auto& s = FGov->Email;
    s.ServidorSmtp = m.ServidorSmtp;
    s.Autenticacao = m.Autenticacao;
    s.EmailRemetente = m.EmailRemetente;
    s.Assunto = m.Assunto;
    s.Mensagem = m.Mensagem;
    s.Usuario = m.Usuario;
    s.Senha = m.Senha;
    s.Porta = m.Porta;
    s.TimeOut = m.TimeOut;
    s.ConteudoHtml = m.ConteudoHtml;
    s.CC = m.CC;
    s.CCo = m.CCo;
    s.QtdeTentativas = m.QtdeTentativas;
    s.UseTLS = static_cast<int>(m.UseTLS);
    // Declared ahead of the copies and kept until after SendEmail, since the attachments live in
    // it; leaving the block by an exception destroys it too.
    TPastaPrivada pasta;
    std::string anexos = pasta.Copiar(vizPaths::MapPath(aFileName));
    if (AnexarDanfe) {
      // The letter's PDF, named after its file ("<key>-cce.xml" gives "<key>-cce.pdf").
      const std::filesystem::path xml = std::filesystem::path(vizPaths::MapPath(aFileName)).filename();
      const std::string pdf = pasta.Caminho(xml.stem().string() + ".pdf");
      ExportarCCe(vizPaths::LoadFromFile(vizPaths::MapPath(aFileName)), pdf);
      if (!vizPaths::FileExists(pdf))
        throw EvizFileNotFoundException::CreateFmt("Arquivo não Encontrado: %s ", {pdf}, DiretorioLogErro);
      // Attachments form one text with a line break between paths.
      anexos += "\r\n" + pdf;
    }
    FGov->SendEmail(destinatario, anexos);
  } catch (const std::exception& e) {
    throw EvizNFeException(
        rtl::Format("Erro ao enviar CCe ao destinatario: %s: %s", {destinatario, std::string(e.what())}),
        DiretorioLogErro);
  }
}

}  // namespace vizNFe
