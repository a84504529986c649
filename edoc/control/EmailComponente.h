#pragma once
// A mail sent through a kit component with the settings the screens filled: copied into the
// component's own settings for the one send, the password removed from them again afterwards
// (sent or not), so that no component keeps it.
#include <utility>

#include "edoc/common/ComponentesFiscais.h"

namespace U_ControleEdoc {

template <class TSettings, class TEnviar>
decltype(auto) EnviarComEmail(const Edoc::TConfiguracaoEmail& de, TSettings& m, TEnviar&& enviar) {
  m.ServidorSmtp = de.ServidorSmtp;
  m.Porta = de.Porta;
  m.Autenticacao = de.Autenticacao;
  m.TimeOut = de.TimeOut;
  m.QtdeTentativas = de.QtdeTentativas;
  m.UseTLS = static_cast<decltype(m.UseTLS)>(static_cast<int>(de.UseTLS));
  m.EmailRemetente = de.EmailRemetente;
  m.Usuario = de.Usuario;
  m.Senha = de.Senha;
  m.EmailDestinatario = de.EmailDestinatario;
  m.CC = de.CC;
  m.CCo = de.CCo;
  m.Assunto = de.Assunto;
  m.Mensagem = de.Mensagem;
  struct Limpa {
    TSettings& m;
    ~Limpa() { m.Senha.clear(); }
  } limpa{m};
  return std::forward<TEnviar>(enviar)();
}

}  // namespace U_ControleEdoc
