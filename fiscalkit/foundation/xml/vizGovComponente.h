#pragma once
// What the NF-e and NFC-e components push alike into the kit's server before an operation, and
// their certificate check, each raising the family's exception class (a template argument).
#include <exception>
#include <string>

#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizPaths.h"

namespace vizGov {

// The connection of a component C (its TimeOut in milliseconds, ArquivoCAConfiavel,
// ArquivoCACertificado, ArquivoListaRevogacao, SalvarLogsEmDisco and ChaveCriptografia): the
// services' time-out (60 s when not set) and trusted CA file; the server's certificate always
// verified (whatever IgnoreInvalidCertificates says) and checked against the server revocation
// list; the signer's issuer authorities and revocation list; the log switch; the key of the
// protection of secrets when one is set.
template <class C>
void ConfigurarConexao(TvizGovX& aGov, const C& c) {
  aGov.Http.TimeOut = c.TimeOut > 0 ? c.TimeOut : 60000;
  aGov.Http.CAFile = vizPaths::MapPath(c.ArquivoCAConfiavel);
  aGov.Http.VerifyPeer = true;
  c.AplicarVerificacaoServidor(aGov.Http);
  aGov.Signer.IssuerCAFile = c.ArquivoCACertificado;
  aGov.Signer.CRLFile = c.ArquivoListaRevogacao;
  aGov.SetSaveLogToFile(c.SalvarLogsEmDisco);
  if (!c.ChaveCriptografia.empty()) aGov.Configure("ChaveCriptografia", c.ChaveCriptografia);
}

// The kit's certificate check of the component's server; any failure (setting the server up
// included) raises ECert with its message.
template <class ECert, class C>
void ChecarCertificado(C& c) {
  try {
    c.ObterGov().CheckCertificate();
  } catch (const std::exception& e) {
    throw ECert(e.what(), c.DiretorioLogErro());
  }
}

}  // namespace vizGov
