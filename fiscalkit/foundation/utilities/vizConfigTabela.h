#pragma once
// One load and one save of a component's configuration store over a table of its keys.
//
// The table lists the keys in the order the store is written (a new store's layout); each row also
// gives its place in the load order, since loading runs the members' setters, which read what was
// loaded before them. A row reads the key's text as its kind says, hands the member the value as
// stored text ("1"/"0" for a switch, decimal for a number, the plain text for a secret), and writes
// back what the member answers. The e-mail section is one row: the shared block below.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/vizConfigStore.h"
#include "fiscalkit/foundation/vizSettings.h"
#include "platform/rtl/IniFile.h"

namespace vizConfigStore {

enum class TTipoChave {
  Texto,            // as it stands
  Inteiro,          // a whole number; the default when the text is not one
  Logico,           // a switch, read as the component reads switches
  Segredo,          // protected when written; read through the component's unprotection
  SegredoOuPadrao,  // a secret whose absent key keeps the default (not unprotected)
  Email             // the "MAIL" section's block (no key of its own)
};

// The kinds under short names, for the tables.
namespace tipos {
inline constexpr TTipoChave T = TTipoChave::Texto, N = TTipoChave::Inteiro, B = TTipoChave::Logico,
                            S = TTipoChave::Segredo, P = TTipoChave::SegredoOuPadrao;
}  // namespace tipos

template <class C>
struct TChave {
  const char* secao;  // nullptr: the component's own section
  const char* chave;
  TTipoChave tipo;
  const char* padrao;                       // the default as stored text; nullptr: the member's value
  int leitura;                              // place in the load order; 0: not read
  std::string (*obter)(C&);                 // the member as stored text; nullptr: never written
  void (*definir)(C&, const std::string&);  // sets the member from its stored text
  bool (*gravarSe)(C&) = nullptr;           // written only when it answers true (nullptr: always)
  const char* alias = nullptr;              // the key used instead, read and written, when the store has it
  std::string (*padraoLido)(C&) = nullptr;  // the default when it is not the written value nor a text
};

// What differs between the components when they read and write their store.
template <class C>
struct TRegrasConfig {
  std::string secao;            // the component's own section
  bool logicoNumerico = false;  // a switch is a whole number, non-zero on ("0"/"False" off otherwise)
  std::string (*proteger)(C&, const std::string&);
  std::string (*desproteger)(C&, const std::string&);
  // The e-mail block: its settings, how its TLS text is read, the order of its keys when written
  // (nullptr: the usual one), and whether the server goes under "ServidorSmtp" unless the store has
  // "Servidor".
  vizSettings::TvizEmailSettingsBase& (*email)(C&);
  vizCodes::TUseTLS (*lerTLS)(C&, const std::string&);
  const std::vector<std::string>* ordemEmail = nullptr;
  bool emailServidorAntigo = false;
};

// Rules for a table of plain keys only (no secret, no e-mail block) in the section.
template <class C>
TRegrasConfig<C> RegrasDaSecao(std::string aSecao) {
  TRegrasConfig<C> r{};
  r.secao = std::move(aSecao);
  return r;
}

// The switch stored under the key (aPadrao when absent): a whole number, non-zero on, when
// aNumerico; else "0" and "False" (any case) off and any other text on.
bool LerLogico(rtl::TMemIniFile& aIni, bool aNumerico, const std::string& aSecao, const std::string& aChave,
               bool aPadrao);

// The "MAIL" section read into the settings; aDesproteger unprotects the password, aLerTLS reads the
// TLS text.
void LerEmail(rtl::TMemIniFile& aIni, vizSettings::TvizEmailSettingsBase& aEmail, bool aLogicoNumerico,
              bool aServidorAntigo, const std::function<std::string(const std::string&)>& aDesproteger,
              const std::function<vizCodes::TUseTLS(const std::string&)>& aLerTLS);

template <class C>
void LerEmail(rtl::TMemIniFile& aIni, const TRegrasConfig<C>& aRegras, C& aComponente) {
  LerEmail(
      aIni, aRegras.email(aComponente), aRegras.logicoNumerico, aRegras.emailServidorAntigo,
      [&](const std::string& v) { return aRegras.desproteger(aComponente, v); },
      [&](const std::string& v) { return aRegras.lerTLS(aComponente, v); });
}

template <class C>
void GravarEmail(rtl::TMemIniFile& aIni, const TRegrasConfig<C>& aRegras, C& aComponente) {
  const auto& m = aRegras.email(aComponente);
  const bool antigo = aRegras.emailServidorAntigo && !aIni.ValueExists("MAIL", "Servidor");
  GravarEmail(aIni, m, aRegras.proteger(aComponente, m.Senha), antigo ? "ServidorSmtp" : "Servidor",
              aRegras.ordemEmail);
}

template <class C>
std::string ChaveDaLinha(rtl::TMemIniFile& aIni, const std::string& aSecao, const TChave<C>& aLinha) {
  return aLinha.alias && aIni.ValueExists(aSecao, aLinha.alias) ? aLinha.alias : aLinha.chave;
}

template <class C>
void CarregarTabela(C& aComponente, rtl::TMemIniFile& aIni, const std::vector<TChave<C>>& aTabela,
                    const TRegrasConfig<C>& aRegras) {
  int ultima = 0;
  for (const auto& l : aTabela) ultima = std::max(ultima, l.leitura);
  for (int ordem = 1; ordem <= ultima; ++ordem)
    for (const auto& l : aTabela) {
      if (l.leitura != ordem) continue;
      if (l.tipo == TTipoChave::Email) {
        LerEmail(aIni, aRegras, aComponente);
        continue;
      }
      const std::string secao = l.secao ? l.secao : aRegras.secao;
      const std::string chave = ChaveDaLinha(aIni, secao, l);
      const std::string padrao = l.padraoLido ? l.padraoLido(aComponente)
                                 : l.padrao   ? std::string(l.padrao)
                                              : l.obter(aComponente);
      switch (l.tipo) {
        case TTipoChave::Texto: l.definir(aComponente, aIni.ReadString(secao, chave, padrao)); break;
        case TTipoChave::Inteiro:
          l.definir(aComponente, std::to_string(Inteiro(aIni.ReadString(secao, chave, ""), Inteiro(padrao, 0))));
          break;
        case TTipoChave::Logico:
          l.definir(aComponente, TextoLogico(LerLogico(aIni, aRegras.logicoNumerico, secao, chave, padrao == "1")));
          break;
        case TTipoChave::Segredo:
          l.definir(aComponente, aRegras.desproteger(aComponente, aIni.ReadString(secao, chave, padrao)));
          break;
        case TTipoChave::SegredoOuPadrao:
          l.definir(aComponente, aIni.ValueExists(secao, chave)
                                     ? aRegras.desproteger(aComponente, aIni.ReadString(secao, chave, ""))
                                     : padrao);
          break;
        case TTipoChave::Email: break;
      }
    }
}

template <class C>
void GravarTabela(C& aComponente, rtl::TMemIniFile& aIni, const std::vector<TChave<C>>& aTabela,
                  const TRegrasConfig<C>& aRegras) {
  for (const auto& l : aTabela) {
    if (l.tipo == TTipoChave::Email) {
      GravarEmail(aIni, aRegras, aComponente);
      continue;
    }
    if (!l.obter || (l.gravarSe && !l.gravarSe(aComponente))) continue;
    const std::string secao = l.secao ? l.secao : aRegras.secao;
    const std::string chave = ChaveDaLinha(aIni, secao, l);
    const std::string valor = l.obter(aComponente);
    const bool segredo = l.tipo == TTipoChave::Segredo || l.tipo == TTipoChave::SegredoOuPadrao;
    aIni.WriteString(secao, chave, segredo ? aRegras.proteger(aComponente, valor) : valor);
  }
}

// A member of the component reached through a chain of member pointers (a settings group, held
// by value or by unique_ptr, then its field).
template <class T>
T& ObjetoDoMembro(T& t) {
  return t;
}
template <class T>
T& ObjetoDoMembro(std::unique_ptr<T>& t) {
  return *t;
}
template <auto M, auto... Ms, class T>
auto& Acessar(T& t) {
  auto& m = ObjetoDoMembro(t).*M;
  if constexpr (sizeof...(Ms) == 0) return m;
  else return Acessar<Ms...>(m);
}

// The row of a member read and written as it stands, by its type: a text as it is, a whole number
// (0 when the text is not one) and a switch ("1" on). The member is the chain of pointers Ms.
template <class C, auto... Ms>
TChave<C> Membro(const char* aSecao, const char* aChave, TTipoChave aTipo, const char* aPadrao, int aLeitura,
                 bool (*aGravarSe)(C&) = nullptr, const char* aAlias = nullptr) {
  using V = std::remove_cvref_t<decltype(Acessar<Ms...>(std::declval<C&>()))>;
  std::string (*obter)(C&) = [](C& c) -> std::string {
    if constexpr (std::is_same_v<V, bool>) return TextoLogico(Acessar<Ms...>(c));
    else if constexpr (std::is_same_v<V, int>) return std::to_string(Acessar<Ms...>(c));
    else return Acessar<Ms...>(c);
  };
  void (*definir)(C&, const std::string&) = [](C& c, const std::string& v) {
    if constexpr (std::is_same_v<V, bool>) Acessar<Ms...>(c) = v == "1";
    else if constexpr (std::is_same_v<V, int>) Acessar<Ms...>(c) = Inteiro(v, 0);
    else Acessar<Ms...>(c) = v;
  };
  return {aSecao, aChave, aTipo, aPadrao, aLeitura, obter, definir, aGravarSe, aAlias};
}

// For a row written only once the member is set (a text not empty).
template <class C, auto... Ms>
bool Preenchido(C& c) {
  return !Acessar<Ms...>(c).empty();
}

// The rows of the certificate checks every component stores alike (vizGov::TvizVerificacaoCertificados),
// each under its member's name in the section aSecao (nullptr: the component's own) and written
// once configured, so the store of an installation that never set it stays as it was: the
// authorities of the company's certificate, their revocation list, the servers' revocation list.
template <class C>
TChave<C> ChaveArquivoCACertificado(const char* aSecao, int aLeitura) {
  return Membro<C, &C::ArquivoCACertificado>(aSecao, "ArquivoCACertificado", TTipoChave::Texto, "", aLeitura,
                                             Preenchido<C, &C::ArquivoCACertificado>);
}
template <class C>
TChave<C> ChaveArquivoListaRevogacao(const char* aSecao, int aLeitura) {
  return Membro<C, &C::ArquivoListaRevogacao>(aSecao, "ArquivoListaRevogacao", TTipoChave::Texto, "", aLeitura,
                                              Preenchido<C, &C::ArquivoListaRevogacao>);
}
template <class C>
TChave<C> ChaveArquivoListaRevogacaoServidor(const char* aSecao, int aLeitura) {
  return Membro<C, &C::ArquivoListaRevogacaoServidor>(aSecao, "ArquivoListaRevogacaoServidor", TTipoChave::Texto, "",
                                                      aLeitura, Preenchido<C, &C::ArquivoListaRevogacaoServidor>);
}

// The certificate name as stored: its text without the first line break.
std::string NomeCertificadoGravado(std::string aTexto);
// The certificate store of a certificate kind, as the key "Repositorio" holds it.
std::string RepositorioCertificado(int aTipo);

}  // namespace vizConfigStore
