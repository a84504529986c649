#pragma once
// GestorEdoc: what the fiscal event dialogs share when they talk to the outside document server
// ("Gestor eDoc", rooted at "/EdocAPIWeb/"): its address, the cookie line that identifies the
// company, the reading of its delimited replies and the encoding of the forms posted to it.
#include <string>
#include <vector>

#include "platform/net/IdHTTP.h"
#include "platform/rtl/SysUtils.h"

namespace GestorEdoc {

// A failure the document server reported ("EXCEPTION") or a reply that cannot be read.
class EGestorEdoc : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EGestorEdoc"; }
};

// The company's access to the document server, as its parameters hold it.
struct TConexaoGestor {
  std::string host, porta, grupo, usuario;
  std::string senha;  // a secret: never logged nor shown
  std::string cnpj;   // digits only
};

// "http://" + host + ":" + port; a host already given with its scheme ("http://", "https://") is
// kept as it stands.
std::string EnderecoBase(const std::string& host, const std::string& porta);

// The single header line that identifies the company at the server (it carries the password:
// never log or show it).
std::string LinhaCookie(const TConexaoGestor& c);

// Points the client at the company: its custom headers become the cookie line alone (nothing of
// an earlier company survives) and an "https://" address is used with the peer's certificate
// verified. Returns the base address.
std::string AplicarConexao(net::TIdHTTP& http, const TConexaoGestor& c);

// Splits a reply line at every delimiter, keeping empty fields in their places.
std::vector<std::string> DividirCampos(const std::string& linha, char delimitador);

// Field n (from 1) of a reply: the text between the (n-1)-th and the n-th delimiter. A reply that
// does not hold that many delimiters cannot be read by position: EGestorEdoc naming the field.
std::string Campo(const std::string& resposta, char delimitador, int n);
// Everything after the n-th delimiter (empty when there is nothing after it); EGestorEdoc when the
// reply holds fewer delimiters.
std::string RestoApos(const std::string& resposta, char delimitador, int n);

// A reply containing "EXCEPTION" (any case) is the server's failure: EGestorEdoc with the text
// after its second delimiter (the whole reply when it has no such text).
void ValidaException(const std::string& resposta, char delimitador);

// The document server's delimiter: the first character of the configured text, "|" when empty.
char Delimitador(const std::string& configurado);

// URL encoding as the server expects it: letters, digits and ! $ ' ( ) * - . @ _ stay, a blank
// becomes "+", every other byte of the UTF-8 text becomes "%" and two upper-case hex digits.
std::string CodificarUrl(const std::string& texto);
// The path (after the base address) of the server's events of an NF-e, by its access key: handle,
// date-time, type, protocol, status, reason and recipient XML per record.
std::string CaminhoEventos(const std::string& chave);

// Cleans a correction text for the tax authority: the first "ç" and the first "Ç" lose their
// cedilla; letters (accented ones too), digits, blanks and the symbols
// <>!@#$%¨&*()_-+={}[]?;:,.|/*"~^´` stay; a carriage return becomes two blanks; anything else
// (line feeds, tabs, other symbols) is dropped. Not trimmed. Invalid UTF-8 raises EGestorEdoc
// naming the byte.
std::string RemoveCaracteresEnter(const std::string& texto);

// The form of a correction letter for "/EdocAPIWeb/nfe/envia": the lines DOCUMENTO=CCE, chavenota,
// dhEvento, orgao, SeqEvento, correcao, lote=0, fuso and, last, arquivo (the URL encoding of the
// lines before it joined by CR LF).
struct TEnvioCCe {
  std::string chave, dhEvento, orgao, correcao, fuso;
  int seqEvento = 1;
};
std::vector<std::string> ListaEnvioCCe(const TEnvioCCe& e);
// A form list with its last line "arquivo": the URL encoding of the lines joined (each ended) by
// CR LF.
std::vector<std::string> ComArquivo(std::vector<std::string> linhas);

// The form of one e-mail of a correction letter for "/EdocAPIWeb/nfe/email": its lines (values
// URL-encoded) joined by CR LF and URL-encoded once more as the only line.
std::string ListaEmailCCe(const std::string& chave, const std::string& destinatario);

// The body a form list goes out as: each line's name and value URL-encoded, joined with "&". The
// same list always gives the same body.
std::string CorpoFormulario(const std::vector<std::string>& linhas);

// POSTs a form list (application/x-www-form-urlencoded) and returns the reply.
std::string PostarFormulario(net::TIdHTTP& http, const std::string& url, const std::vector<std::string>& linhas);
// POSTs a body already encoded as a form.
std::string PostarCorpo(net::TIdHTTP& http, const std::string& url, const std::string& corpo);

// A folder of this process that only its user can read (created once, mode 0700, removed when the
// process ends), ending with "/": the PDFs fetched from the server go there.
std::string PastaTemporariaPrivada();

// A voiding reply ("|"-separated): granted only when it holds "|102|" and no "EXCEPTION" nor
// "Rejeição" (in any case, with or without accents); otherwise EGestorEdoc with the text after the
// reply's second comma (the whole reply when it has none).
void ValidaInutilizacao(const std::string& resposta);
// A granted voiding reply read: the protocol before the first separator, the message after the
// first comma.
struct TRetornoInutilizacao {
  std::string protocolo, mensagem;
};
TRetornoInutilizacao LerRetornoInutilizacao(const std::string& resposta);

}  // namespace GestorEdoc
