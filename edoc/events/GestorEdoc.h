#pragma once
// GestorEdoc: what the fiscal event dialogs share when they talk to the outside document server
// ("Gestor eDoc", rooted at "/EdocAPIWeb/"): its address, the cookie line that identifies the
// company, the reading of its delimited replies and the encoding of the forms posted to it.
#include <string>
#include <vector>

#include "frame/U_KORDA.h"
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

// The text the parameters keep for the server's password in tabela.coluna (KORDA_NFE.PARAMETROS
// EDOC_SENHA and XML_SENHA, KORDA_PDV.PARAMETRO_EMPRESA EDOC_SENHA) of the database under `alias`:
// its protected form, which LinhaCookie reads (empty stays empty). A password whose protected form
// is longer than the column, as the database declares it, raises naming the field, before anything
// is written: never a cut value that could not be read back.
std::string SenhaGuardada(const std::string& tabela, const std::string& coluna, const std::string& senha,
                          const std::string& alias = "Data_Base");

// Points the client at the company: its custom headers become the cookie line alone (nothing of
// an earlier company survives) and an "https://" address is used with the peer's certificate
// verified. Returns the base address.
std::string AplicarConexao(net::TIdHTTP& http, const TConexaoGestor& c);

// Splits a reply line at every delimiter, keeping empty fields in their places.
std::vector<std::string> DividirCampos(const std::string& linha, char delimitador);
// Splits a reply line as the string extraction of the record readers does: at the delimiter and at
// line ends, never inside single or double quotes (which stay in the field), and drops the empty
// fields, so the fields after an empty one move up.
std::vector<std::string> ExtrairCampos(const std::string& linha, char delimitador);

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
// A granted voiding reply read, its separators ("|", ";") made blanks: the protocol before the
// first blank, then the status code, then the message. The NF-e and NFS-e replies end the code's
// field at the first comma ("135...|102|,Inutilização ..."); the CT-e reply at the next blank
// ("135...|102|Inutilizacao ...").
struct TRetornoInutilizacao {
  std::string protocolo, mensagem;
};
enum class TFormaRetornoInutilizacao { AteVirgula, AteBranco };
TRetornoInutilizacao LerRetornoInutilizacao(const std::string& resposta,
                                            TFormaRetornoInutilizacao forma = TFormaRetornoInutilizacao::AteVirgula);

// ---- what the manager screens share with the dialogs

// A company's access to the document server as the manager screens read it (the NF-e parameters
// or the point of sale's). The password is a secret: never logged nor shown.
struct TParametrosGestor {
  std::string host, porta, grupo, usuario, senha, delimitador, cnpj;
};

// Checks host, port, group, user, password and delimiter in this order (a text blank after
// trimming is missing); the first missing one raises EGestorEdoc with its message ("Atenção! Host
// não configurado!" ... "Atenção! Delimitador não configurado!").
void VerificarParametros(const TParametrosGestor& p);

// A manager screen's connection: the parameters checked, the client's custom headers become the
// cookie line alone, the base address and the delimiter set. Any failure first clears the
// headers, the address and the delimiter (no later request goes out under an earlier company's
// identity) and is raised again.
void ConfigurarConexao(net::TIdHTTP& http, const TParametrosGestor& p, std::string& ServerURL,
                       std::string& delimitador);

// GET of ServerURL + the path (with its query); EGestorEdoc when no connection is configured.
std::string Obter(net::TIdHTTP& http, const std::string& ServerURL, const std::string& caminho);
// POST of form lines joined by "&" as they stand (the caller encodes the values that need it).
std::string Postar(net::TIdHTTP& http, const std::string& ServerURL, const std::string& caminho,
                   const std::vector<std::string>& linhas);

// Which list a document line belongs to: the MDF-e lines carry the closing fields, the CT-e lines
// end their recipient XML at "</cteProc>", the NFS-e lines keep the server's situation as the
// description.
enum class TListaLinha { NFe, CTe, MDFe, NFSe };

// A document line of the server (nprotenvio, chave, cstat, motivo, situacao, envemail, email,
// dtCancelamento, dtAutorizacao, numero, serie, nprotcanc and, for the batch consult, the
// recipient XML) read into a record: the key parts and the EPEC flag derived from the key, and
// the server's situation turned into a state letter ("DUPLICIDADE", "LOTE EM PROCESSAMENTO" ...
// keep the document in processing). `descricaoSituacao` is left to the caller.
U_KORDA::TRetornoManager LerLinhaDocumento(const std::string& linha, char delimitador, double id, TListaLinha lista);

// A coupon consult line (the fields of LerLinhaDocumento, in that order) read into a record with
// the coupon's own state rules: "REJEITADA" and "INUTILIZADA" are "D", and a description naming
// a document still in processing ("DUPLICIDADE", "OPERATION TIMED OUT", "ENVIADA", ...) or "NULL"
// is "P". `descricaoSituacao` is left to the caller.
U_KORDA::TRetornoManager LerLinhaCupom(const std::string& linha, char delimitador);

// A reply that also refuses rejections: "EXCEPTION" (as written), "REJEICAO" or "|102|"
// (upper-cased) raise EGestorEdoc with the reply less the text up to and including its first
// delimiter, twice.
void ValidarRejeicao(const std::string& resposta, char delimitador);

// The parts of a status reply ("AMBIENTE=... MODOATUAL=... SCAN=... NORMAL=... [Estatística]"),
// each with "|" and ";" turned into blanks and trimmed; `saltoScan` and `saltoNormal` characters
// are skipped after "SCAN=" and "NORMAL=" (the status code and its separator).
struct TStatusGestor {
  std::string ambiente, modo, scan, sefaz;
};
TStatusGestor LerStatus(const std::string& resposta, std::size_t saltoScan, std::size_t saltoNormal);

// The lines of a list reply (line ends CR LF, LF or CR), blank ones left out.
std::vector<std::string> LinhasResposta(const std::string& resposta);

// The value of a key in a name=value configuration reply (case of the key ignored); empty when
// absent.
std::string ValorConfiguracao(const std::string& resposta, const std::string& chave);

}  // namespace GestorEdoc
