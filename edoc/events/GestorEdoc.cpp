/*
 * Speaks the text protocol of the document server: it prepares the HTTP client, builds request
 * bodies and turns delimited replies into records or exceptions. A caller first applies the
 * connection settings, which gives the base address and puts the access cookie on the client, then
 * sends a request and passes the reply to the matching reader. Replies are cut by position, so the
 * order of fields matters throughout. Server states are reduced to single letters, which the text
 * of the reason can override. Refusals reported in a reply are raised as EGestorEdoc with the
 * readable part of the reply.
 */
#include "edoc/events/GestorEdoc.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "fiscalkit/foundation/Segredos.h"
#include "platform/db/Query.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace GestorEdoc {

namespace {

std::string Apara(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  // Blank text is answered here, because the length computed below needs at least one other
  // character.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string Minusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ComecaCom(const std::string& s, const std::string& prefixo) { return s.compare(0, prefixo.size(), prefixo) == 0; }

// The position of the n-th delimiter (from 1), npos when the reply has fewer.
size_t PosicaoDelimitador(const std::string& resposta, char delimitador, int n) {
  // Here npos means that nothing has been found yet, so the first search starts at 0 and later
  // ones just after the previous hit. In a|b|c the second delimiter is at position 3. An n below 1
  // skips the loop and also yields npos.
  size_t pos = std::string::npos;
  for (int i = 0; i < n; ++i) {
    pos = resposta.find(delimitador, pos == std::string::npos ? 0 : pos + 1);
    if (pos == std::string::npos) return pos;
  }
  return pos;
}

std::string FaltaCampo(int n) {
  return "Resposta do Gestor eDoc ilegível: o campo " + std::to_string(n) + " não veio delimitado.";
}

// Letters and digits as the Windows letter-or-digit test sees them, accented letters included.
bool LetraOuDigito(char32_t cp) {
  // Below 0x80 the C library decides. Above it the ranges take in accented Latin, Greek and
  // Cyrillic letters. The two exclusions at 0xD7 and 0xF7 are the multiplication and division
  // signs, which lie among the Latin letters.
  if (cp < 0x80) return std::isalnum(static_cast<int>(cp)) != 0;
  if (cp == 0xAA || cp == 0xB5 || cp == 0xBA) return true;
  if (cp >= 0xC0 && cp <= 0x24F) return cp != 0xD7 && cp != 0xF7;
  return (cp >= 0x370 && cp <= 0x3FF && cp != 0x37E && cp != 0x387) || (cp >= 0x400 && cp <= 0x481) ||
         (cp >= 0x48A && cp <= 0x52F);
}

const std::u32string& SimbolosAceitos() {
  static const std::u32string s = U"<>!@#$%\u00A8&*()_-+={}[]?;:,.|/*\"~^\u00B4`";
  return s;
}

// Replaces the first occurrence only.
void TrocaPrimeiro(std::string& s, const std::string& de, const std::string& para) {
  auto pos = s.find(de);
  if (pos != std::string::npos) s.replace(pos, de.size(), para);
}

// A time-out setting in seconds, as milliseconds; 0 when unset.
long SegundosConfigurados(const char* nome) {
  const char* t = std::getenv(nome);
  // An unset or empty variable gives 0, which the caller takes as leaving the client's own limit
  // in place.
  if (!t || !*t) return 0;
  int segundos = 0;
  const char* fim = t + std::strlen(t);
  const auto r = std::from_chars(t, fim, segundos);
  // The whole text must be a positive number: 30 gives 30000 milliseconds, while 30s, 0 and -5
  // raise an exception instead of being ignored.
  if (r.ec != std::errc() || r.ptr != fim || segundos <= 0)
    throw EGestorEdoc(std::string(nome) + " inválido: \"" + t + "\" (segundos, maior que zero).");
  return segundos * 1000L;
}

}  // namespace

// The scheme is added when the trimmed host does not already begin with http, in upper or lower
// case. The same test accepts https, so a TLS address keeps its scheme. The port is appended as
// received.
std::string EnderecoBase(const std::string& host, const std::string& porta) {
  std::string h = Apara(host);
  if (ComecaCom(Minusculas(h), "http")) return h + ":" + porta;
  return "http://" + h + ":" + porta;
}

std::string LinhaCookie(const TConexaoGestor& c) {
  // The parameters keep the server's password protected, as every other secret of the ERP; a value
  // stored in clear before that still goes out as it was written.
  const std::string senha = vizGov::SegredoProtegido(c.senha) ? vizGov::SegredoLido(c.senha) : c.senha;
  // The result is a complete header line, name included, because it goes into the client's list of
  // custom headers as it is.
  return "Cookie: EdocAPIWeb=cnpj=" + c.cnpj + "&grupo=" + c.grupo + "&usuario=" + c.usuario + "&senha=" + senha +
         ";";
}

std::string SenhaGuardada(const std::string& tabela, const std::string& coluna, const std::string& senha,
                          const std::string& alias) {
  // The column's width as the database gives it to every query of the column.
  db::TQuery q(alias);
  // The condition is false for each row, so no data is read, yet the opened query still describes
  // the column. Table and column names cannot be bound as parameters, which is why they are joined
  // into the text.
  q.SQL.Add("SELECT " + coluna + " FROM " + tabela + " WHERE 1 = 0");
  q.Open();
  const int largura = q.Fields(0)->Size();
  // A width of zero means that the size is not known, and the form without a limit is used.
  return largura > 0 ? vizGov::SegredoGuardado(senha, coluna, static_cast<std::size_t>(largura))
                     : vizGov::SegredoGuardado(senha);
}

std::string CaminhoEventos(const std::string& chave) {
  return "/EdocAPIWeb/nfe/consulta?Campos=handle,datahoraevento,tipo,protocolo,situacao,motivo,xmldestinatario"
         "&Visao=TvizVWEventos&Filtro=chavenota=" +
         CodificarUrl(chave);
}

std::string AplicarConexao(net::TIdHTTP& http, const TConexaoGestor& c) {
  // Assigning a list of one replaces the headers left from an earlier call, so a reused client
  // does not carry two cookies. Other custom headers must be added after this call.
  http.Request.CustomHeaders.assign(1, LinhaCookie(c));
  // The document server hands over XML and PDF files besides its replies.
  http.MaxResponseSize = net::kDownloadMaxResponseBytes;
  // The installation may bound the wait for the server's answer (KORDA_GESTOR_EDOC_TIMEOUT, in
  // seconds; without it the client's own time-out holds)
  // and for the connection itself (KORDA_GESTOR_EDOC_CONNECT_TIMEOUT).
  if (long ms = SegundosConfigurados("KORDA_GESTOR_EDOC_TIMEOUT"); ms > 0) http.ReadTimeout = ms;
  if (long ms = SegundosConfigurados("KORDA_GESTOR_EDOC_CONNECT_TIMEOUT"); ms > 0) http.ConnectTimeout = ms;
  std::string base = EnderecoBase(c.host, c.porta);
  // An address given with TLS is used with the server's certificate checked, whatever ran before.
  if (ComecaCom(Minusculas(base), "https://")) http.SSLOptions.VerifyPeer = true;
  return base;
}

// Keeps empty fields, so positions stay meaningful: a||b gives three fields with the middle one
// empty, a trailing delimiter adds an empty last field, and an empty line gives one empty field.
std::vector<std::string> DividirCampos(const std::string& linha, char delimitador) {
  std::vector<std::string> campos;
  size_t inicio = 0;
  for (;;) {
    size_t pos = linha.find(delimitador, inicio);
    if (pos == std::string::npos) {
      campos.push_back(linha.substr(inicio));
      return campos;
    }
    campos.push_back(linha.substr(inicio, pos - inicio));
    inicio = pos + 1;
  }
}

// Unlike DividirCampos, it drops empty fields and treats delimiters inside quotes as text. With a
// semicolon as delimiter, a;;'b;c' gives two fields, a and 'b;c', and the quotes stay in the
// value. Line breaks outside quotes also separate fields.
std::vector<std::string> ExtrairCampos(const std::string& linha, char delimitador) {
  std::vector<std::string> campos;
  std::string campo;
  char aspa = 0;
  for (char c : linha) {
    if (aspa == 0 && (c == delimitador || c == '\r' || c == '\n')) {
      if (!campo.empty()) campos.push_back(std::move(campo));
      campo.clear();
      continue;
    }
    // The variable remembers which quote opened the text, and the same character must close it.
    // The other kind inside it is ordinary text, and a quote left open takes in the rest of the
    // line.
    if (c == '\'' || c == '"') aspa = aspa == 0 ? c : (aspa == c ? 0 : aspa);
    campo += c;
  }
  if (!campo.empty()) campos.push_back(std::move(campo));
  return campos;
}

// A field counts when a delimiter closes it. In a|b|c, field 2 is b, but asking for field 3 raises
// an exception because nothing follows the c. RestoApos is the way to read such a tail.
std::string Campo(const std::string& resposta, char delimitador, int n) {
  size_t fim = PosicaoDelimitador(resposta, delimitador, n);
  if (n < 1 || fim == std::string::npos) throw EGestorEdoc(FaltaCampo(n));
  // The first field has no delimiter before it, so its start is set to 0 directly.
  size_t inicio = n == 1 ? 0 : PosicaoDelimitador(resposta, delimitador, n - 1) + 1;
  return resposta.substr(inicio, fim - inicio);
}

// Returns what follows the n-th delimiter with later delimiters kept: a|b|c gives b|c for 1 and c
// for 2.
std::string RestoApos(const std::string& resposta, char delimitador, int n) {
  size_t pos = PosicaoDelimitador(resposta, delimitador, n);
  if (n < 1 || pos == std::string::npos) throw EGestorEdoc(FaltaCampo(n));
  return resposta.substr(pos + 1);
}

// Does nothing unless the reply contains the word exception, in upper or lower case. The message
// is then what follows the second delimiter, so Exception|5|Falha raises Falha. A reply with fewer
// delimiters is used whole.
void ValidaException(const std::string& resposta, char delimitador) {
  std::string upper = resposta;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper.find("EXCEPTION") == std::string::npos) return;
  size_t pos = PosicaoDelimitador(resposta, delimitador, 2);
  std::string texto = pos == std::string::npos ? resposta : resposta.substr(pos + 1);
  // The text is converted when it is not valid UTF-8, so accents in the message remain readable.
  if (!rtl::IsValidUtf8(texto)) texto = rtl::AnyToUtf8(texto);
  // If nothing readable follows the second delimiter, the whole reply becomes the message, so the
  // exception does not carry a blank text in its place.
  throw EGestorEdoc(Apara(texto).empty() ? Apara(resposta) : Apara(texto));
}

// A longer setting counts by its first character, and an empty one falls back to the vertical bar.
char Delimitador(const std::string& configurado) { return configurado.empty() ? '|' : configurado[0]; }

std::string CodificarUrl(const std::string& texto) { return rtl::PercentEncode(texto, "!$'()*-.@_", true); }

std::string RemoveCaracteresEnter(const std::string& texto) {
  // The loop runs for invalid text and stops at the first sequence that cannot be decoded. The
  // position in the message counts bytes from 1, not characters.
  if (!rtl::IsValidUtf8(texto)) {
    size_t i = 0;
    char32_t cp = 0;
    while (i < texto.size()) {
      size_t antes = i;
      if (!rtl::NextCodePoint(texto, i, cp))
        throw EGestorEdoc("Texto da correção com caractere inválido (UTF-8) na posição " + std::to_string(antes + 1) +
                          ".");
    }
  }
  std::string s = texto;
  TrocaPrimeiro(s, "\u00E7", "c");
  TrocaPrimeiro(s, "\u00C7", "C");
  std::string out;
  // Characters outside the accepted set are left out. A carriage return becomes two spaces and a
  // line feed is dropped, so a Windows line break between two words leaves two spaces.
  for (char32_t cp : rtl::Utf8ToCodePoints(s)) {
    if (LetraOuDigito(cp) || cp == U' ' || SimbolosAceitos().find(cp) != std::u32string::npos)
      rtl::AppendUtf8(out, cp);
    else if (cp == U'\r')
      out += "  ";
  }
  return out;
}

// The field order matters, because ComArquivo repeats these lines in that order inside its last
// entry.
std::vector<std::string> ListaEnvioCCe(const TEnvioCCe& e) {
  std::vector<std::string> l{"DOCUMENTO=CCE",
                             "chavenota=" + e.chave,
                             "dhEvento=" + e.dhEvento,
                             "orgao=" + e.orgao,
                             "SeqEvento=" + std::to_string(e.seqEvento),
                             "correcao=" + e.correcao,
                             "lote=0",
                             "fuso=" + e.fuso};
  return ComArquivo(std::move(l));
}

std::vector<std::string> ComArquivo(std::vector<std::string> linhas) {
  std::string texto;
  for (const auto& linha : linhas) texto += linha + "\r\n";
  // The extra entry is built from the lines as they were before it is appended, so it does not
  // contain itself. Its value is already encoded, and passing the list through CorpoFormulario
  // encodes it a second time.
  linhas.push_back("arquivo=" + CodificarUrl(texto));
  return linhas;
}

std::string ListaEmailCCe(const std::string& chave, const std::string& destinatario) {
  const std::pair<const char*, std::string> campos[] = {
      {"DOCUMENTO", "CCE"},
      {"EmailDestinatario", destinatario},
      {"ChaveNota", chave},
      {"EmailCCo", ""},
      {"EmailCC", ""},
      {"Assunto", "Envio de Nota Fiscal Eletrônica"},
      {"Texto", "Segue em anexo o XML da Carta de Correção Eletrônica"},
      {"AnexaPDF", "1"}};
  std::string texto;
  for (const auto& [nome, valor] : campos) texto += std::string(nome) + "=" + CodificarUrl(valor) + "\r\n";
  // Values are encoded singly and then the whole text once more, so the result travels as one
  // value. An ampersand in a value becomes %26 first and %2526 after the second pass.
  return CodificarUrl(texto);
}

std::string CorpoFormulario(const std::vector<std::string>& linhas) {
  std::string corpo;
  for (const auto& linha : linhas) {
    if (!corpo.empty()) corpo += '&';
    // The split is at the first equals sign, so a value may contain others: a=b=c is sent as name
    // a with the value b=c, whose sign is encoded. A line without the sign is encoded whole.
    auto eq = linha.find('=');
    if (eq == std::string::npos)
      corpo += CodificarUrl(linha);
    else
      corpo += CodificarUrl(linha.substr(0, eq)) + "=" + CodificarUrl(linha.substr(eq + 1));
  }
  return corpo;
}

std::string PostarCorpo(net::TIdHTTP& http, const std::string& url, const std::string& corpo) {
  // The body arrives already encoded, so the client must not encode it again. Otherwise the
  // percent signs themselves would be escaped.
  http.ForceEncodeParams = false;
  return http.PostForm(url, {corpo});
}

std::string PostarFormulario(net::TIdHTTP& http, const std::string& url, const std::vector<std::string>& linhas) {
  return PostarCorpo(http, url, CorpoFormulario(linhas));
}

// Creates one folder per process at the first call and returns the same path, with its final
// slash, afterwards. If creation fails the exception leaves the once flag unset, so a later call
// tries again.
std::string PastaTemporariaPrivada() {
  static std::once_flag once;
  static std::string pasta;
  std::call_once(once, [] {
    std::string modelo = (std::filesystem::temp_directory_path() / "korda-edoc-XXXXXX").string();
    // mkdtemp replaces the six X characters in place with a unique ending and creates the folder
    // with access for its owner alone.
    if (!mkdtemp(modelo.data())) throw EGestorEdoc("Não foi possível criar a pasta temporária privada.");
    pasta = modelo + "/";
    // The folder and what was fetched into it go with the process.
    std::atexit([] {
      // Errors at exit are put in ec and ignored. The path still exists at this point, because
      // exit handlers registered after a static object was built run before its destruction.
      std::error_code ec;
      std::filesystem::remove_all(pasta, ec);
    });
  });
  return pasta;
}

// Accepts a reply when it contains |102| and no sign of refusal, so an unknown or empty reply also
// raises an exception.
void ValidaInutilizacao(const std::string& resposta) {
  std::string upper = resposta;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  bool recusa = upper.find("EXCEPTION") != std::string::npos || upper.find("REJEICAO") != std::string::npos;
  // Upper-casing works byte by byte and may leave the accented letters of UTF-8 text in lower
  // case. The spellings are therefore listed separately, including the mixed one that this
  // produces.
  for (const char* r : {"Rejeição", "REJEIÇÃO", "rejeição", "REJEIçãO"})
    if (resposta.find(r) != std::string::npos || upper.find(r) != std::string::npos) recusa = true;
  if (!recusa && upper.find("|102|") != std::string::npos) return;
  // This message is cut at commas, not at the reply's delimiter: a,b,Falha raises Falha, and a
  // reply with fewer than two commas is used whole.
  size_t primeira = resposta.find(',');
  size_t segunda = primeira == std::string::npos ? primeira : resposta.find(',', primeira + 1);
  std::string texto = segunda == std::string::npos ? resposta : resposta.substr(segunda + 1);
  throw EGestorEdoc(Apara(texto).empty() ? Apara(resposta) : Apara(texto));
}

// Bars and semicolons become spaces first, and the protocol is the text up to the first space.
// From 123|102|ok, Feito the protocol is 123 and the remainder is 102 ok, Feito. The form
// AteVirgula takes the message after the comma, while the other takes what follows the next space,
// here ok, Feito. When the mark is missing the message is empty.
TRetornoInutilizacao LerRetornoInutilizacao(const std::string& resposta, TFormaRetornoInutilizacao forma) {
  std::string s = Apara(resposta);
  for (auto& c : s)
    if (c == '|' || c == ';') c = ' ';
  TRetornoInutilizacao r;
  size_t branco = s.find(' ');
  r.protocolo = s.substr(0, branco);
  std::string resto = branco == std::string::npos ? "" : s.substr(branco + 1);
  size_t fim = resto.find(forma == TFormaRetornoInutilizacao::AteVirgula ? ',' : ' ');
  r.mensagem = fim == std::string::npos ? "" : resto.substr(fim + 1);
  return r;
}

// ---- what the manager screens share with the dialogs

void VerificarParametros(const TParametrosGestor& p) {
  // The list order decides which message the user sees when several settings are blank. The cnpj
  // is not among the settings checked.
  const std::pair<const std::string*, const char*> ordem[] = {
      {&p.host, "Atenção! Host não configurado!"},         {&p.porta, "Atenção! Porta não configurada!"},
      {&p.grupo, "Atenção! Grupo não configurado!"},       {&p.usuario, "Atenção! Usuario não configurado!"},
      {&p.senha, "Atenção! Senha não configurada!"},       {&p.delimitador, "Atenção! Delimitador não configurado!"}};
  for (const auto& [valor, mensagem] : ordem)
    if (Apara(*valor).empty()) throw EGestorEdoc(mensagem);
}

void ConfigurarConexao(net::TIdHTTP& http, const TParametrosGestor& p, std::string& ServerURL,
                       std::string& delimitador) {
  try {
    VerificarParametros(p);
    // Host and port are trimmed again here, while the other values go out as stored even though
    // their check ignored surrounding blanks.
    ServerURL = AplicarConexao(http, {Apara(p.host), Apara(p.porta), p.grupo, p.usuario, p.senha, p.cnpj});
    delimitador = p.delimitador;
  } catch (...) {
    // A failed setup leaves nothing of an earlier connection. The empty ServerURL is also what
    // Obter and Postar test before sending, so they refuse to run after a failure here.
    http.Request.CustomHeaders.clear();
    ServerURL.clear();
    delimitador.clear();
    throw;
  }
}

std::string Obter(net::TIdHTTP& http, const std::string& ServerURL, const std::string& caminho) {
  if (ServerURL.empty()) throw EGestorEdoc("Conexão com o Gestor eDoc não configurada.");
  return http.Get(ServerURL + caminho);
}

std::string Postar(net::TIdHTTP& http, const std::string& ServerURL, const std::string& caminho,
                   const std::vector<std::string>& linhas) {
  if (ServerURL.empty()) throw EGestorEdoc("Conexão com o Gestor eDoc não configurada.");
  std::string corpo;
  // The lines are joined as they are, without encoding, so callers must supply values already
  // encoded. PostarFormulario is the variant that encodes them.
  for (const auto& l : linhas) corpo += (corpo.empty() ? "" : "&") + l;
  return PostarCorpo(http, ServerURL + caminho, corpo);
}

namespace {

bool Tem(const std::string& texto, const char* parte) { return texto.find(parte) != std::string::npos; }

// Characters [inicio, inicio + n) counting from 1; shorter (or empty) past the end.
std::string Trecho(const std::string& s, std::size_t inicio, std::size_t n) {
  // Positions count from 1, so ABCDE with start 2 and length 3 gives BCD. The test avoids substr
  // raising an exception on a short or empty text.
  return inicio - 1 < s.size() ? s.substr(inicio - 1, n) : std::string();
}

// The first twelve fields of a line and what follows them (the delimiters of the rest kept).
struct TCamposLinha {
  std::vector<std::string> campos;
  std::string resto;
  const std::string& operator[](std::size_t i) const {
    static const std::string vazio;
    // A missing position reads as empty text, so Registro can ask for its twelve fields even when
    // the line is shorter.
    return i < campos.size() ? campos[i] : vazio;
  }
};

// Cuts up to quantos fields and leaves the rest untouched: a|b|c|d cut at 2 gives a and b, with
// c|d as the rest. This matters for lines that end in XML, whose content may contain the
// delimiter.
TCamposLinha Cortar(const std::string& linha, char d, std::size_t quantos) {
  TCamposLinha c;
  std::size_t inicio = 0;
  while (c.campos.size() < quantos) {
    const std::size_t p = linha.find(d, inicio);
    if (p == std::string::npos) {
      // The last piece needs no closing delimiter, unlike in Campo, and a line ending in a
      // delimiter gives an empty last field.
      if (inicio <= linha.size()) c.campos.push_back(linha.substr(inicio));
      return c;
    }
    c.campos.push_back(linha.substr(inicio, p - inicio));
    inicio = p + 1;
  }
  c.resto = linha.substr(std::min(inicio, linha.size()));
  return c;
}

// Maps fields to the record by position, so a change in the server's column order must be made
// here for both documents and coupons.
U_KORDA::TRetornoManager Registro(const TCamposLinha& c) {
  U_KORDA::TRetornoManager r;
  r.protocolo = c[0];
  r.chaveAcesso = c[1];
  // The check digit is the last character of the key, and an empty key is tested first because it
  // has no last character.
  r.digitoChaveAcesso = r.chaveAcesso.empty() ? std::string() : r.chaveAcesso.substr(r.chaveAcesso.size() - 1);
  r.codigoRetorno = c[2];
  r.descricaoRetorno = c[3];
  r.situacao = c[4];
  r.eMailEnviado = c[5];
  r.destinatariosEmail = c[6];
  r.dataCancelamento = c[7];
  r.dataAutorizacao = c[8];
  r.numero_documento = c[9];
  r.serie_documento = c[10];
  r.protocoloCancelamento = c[11];
  return r;
}

// The recipient XML after the fields: the CDATA opening dropped, cut after the document's end.
std::string XmlDestinatario(const std::string& resto, const char* fim) {
  if (Apara(resto).empty()) return {};
  // Nine characters is the length of a CDATA opening, and a shorter rest gives empty text.
  std::string xml = resto.size() > 9 ? resto.substr(9) : std::string();
  const std::size_t p = xml.find(fim);
  // Cutting just after the closing element removes the CDATA ending and what follows it. If that
  // element is not found, the text is kept to its end.
  if (p != std::string::npos) xml.erase(p + std::strlen(fim));
  return xml;
}

}  // namespace

// Reads one document line in three steps: the fields by position, the gaps filled from the access
// key, and the state reduced to a letter. The order matters because the state depends on EPEC,
// which depends on the model taken from the key.
U_KORDA::TRetornoManager LerLinhaDocumento(const std::string& linha, char d, double id, TListaLinha lista) {
  // A manifest line has two more fields, the closing date and its protocol, and is read without
  // XML at the end.
  const TCamposLinha c = Cortar(linha, d, lista == TListaLinha::MDFe ? 14 : 12);
  U_KORDA::TRetornoManager r = Registro(c);
  r.id_documento = id;
  if (lista == TListaLinha::MDFe) {
    r.dataEncerramento = c[12];
    r.protocoloEncerramento = c[13];
  } else {
    r.xmlDestinatario = XmlDestinatario(c.resto, lista == TListaLinha::CTe ? "</cteProc>" : "</nfeProc>");
  }
  const std::string& k = r.chaveAcesso;
  // The fixed positions follow the layout of the access key: model at 21, series at 23, number at
  // 26 and emission form at 35. A short or empty key gives empty values.
  r.modeloDocumento = Trecho(k, 21, 2);
  r.formaEmissao = Trecho(k, 35, 1);
  // The line's own number and series win, and the key fills in when they are empty. Values from
  // the key keep their leading zeros.
  if (r.numero_documento.empty()) r.numero_documento = Trecho(k, 26, 9);
  if (r.serie_documento.empty()) r.serie_documento = Trecho(k, 23, 3);
  r.EPEC = r.modeloDocumento == "55" && (Tem(linha, " EPEC ") || r.formaEmissao == "4");
  const std::string s = rtl::AnsiUpperCase(r.situacao), motivo = rtl::AnsiUpperCase(r.descricaoRetorno);
  const bool autorizado = Tem(motivo, "AUTORIZADO") || r.EPEC;
  // Names not matched here stay as received. A rejected document becomes P when its reason says
  // AUTORIZADO or it is EPEC, and D otherwise, while RECEBIDA without either keeps its full name.
  if (s == "ENCERRADA") r.situacao = "E";
  else if (s == "AUTORIZADA") r.situacao = "A";
  else if (s == "CANCELADA") r.situacao = "C";
  else if (s == "DENEGADA") r.situacao = "G";
  else if (s == "REJEITADA") r.situacao = autorizado ? "P" : "D";
  else if (s == "INUTILIZADA") r.situacao = autorizado ? r.situacao : "D";
  else if (s == "RECEBIDA" && autorizado) r.situacao = "P";
  // These reasons replace whatever state was set above, even A or C, so this test must remain
  // last.
  if (Tem(motivo, "INDEVIDO") || Tem(motivo, "EXISTE CT-E JA AUTORIZADO") || Tem(motivo, "LOTE EM PROCESSAMENTO") ||
      Tem(motivo, "DUPLICIDADE") || (lista == TListaLinha::MDFe && Tem(motivo, "POSTERIOR A DATA/HORA")))
    r.situacao = "P";
  return r;
}

std::vector<std::string> LinhasResposta(const std::string& resposta) {
  rtl::TStringList l;
  l.SetText(resposta);
  std::vector<std::string> r;
  for (const std::string& linha : l.Lines())
    if (!rtl::Trim(linha).empty()) r.push_back(linha);
  return r;
}

// Shares the twelve fields with LerLinhaDocumento but does not fill gaps from the access key, and
// its reasons for state P are a different list.
U_KORDA::TRetornoManager LerLinhaCupom(const std::string& linha, char d) {
  const TCamposLinha c = Cortar(linha, d, 12);
  U_KORDA::TRetornoManager r = Registro(c);
  // The text after the fields is kept whole here, with no opening or ending cut off.
  if (!Apara(c.resto).empty()) r.xmlDestinatario = c.resto;
  const std::string s = rtl::AnsiUpperCase(r.situacao), motivo = rtl::AnsiUpperCase(r.descricaoRetorno);
  if (s == "AUTORIZADA") r.situacao = "A";
  else if (s == "CANCELADA") r.situacao = "C";
  else if (s == "DENEGADA") r.situacao = "G";
  else if (s == "REJEITADA" || s == "INUTILIZADA") r.situacao = "D";
  bool processando = false;
  // The reason is already in upper case, so the entries must be too. One of them appears with and
  // without its accent because the comparison is exact.
  for (const char* p : {"INDEVIDO", "EXISTE NFE JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE",
                        "INVALIDCONTENTTYPE", "OPERATION TIMED OUT", "NAO CONSTA NA BASE DE DADOS DA SEFAZ",
                        "NÃO CONSTA NA BASE DE DADOS DA SEFAZ", "ENVIADA", "ENVIADO"})
    if (Tem(motivo, p)) processando = true;
  // A listed reason sets P over any state. NULL is weaker and leaves A, C and G alone, so a
  // rejected coupon with NULL in its reason goes from D to P.
  if (processando) r.situacao = "P";
  else if (Tem(motivo, "NULL") && r.situacao != "A" && r.situacao != "C" && r.situacao != "G") r.situacao = "P";
  return r;
}

void ValidarRejeicao(const std::string& resposta, char d) {
  const std::string u = rtl::AnsiUpperCase(resposta);
  if (!Tem(resposta, "EXCEPTION") && !Tem(u, "REJEICAO") && !Tem(u, "REJEIÇÃO") && !Tem(resposta, "|102|")) return;
  std::string texto = resposta;
  // Removes up to two leading pieces: a|b|Falha and a|Falha both leave Falha, and a text without
  // the delimiter stays whole.
  for (int i = 0; i < 2; ++i)
    if (const std::size_t p = texto.find(d); p != std::string::npos) texto.erase(0, p + 1);
  throw EGestorEdoc(Apara(texto).empty() ? Apara(resposta) : Apara(texto));
}

namespace {

std::string Limpa(std::string s) {
  for (char& c : s)
    if (c == '|' || c == ';') c = ' ';
  return Apara(s);
}

// The text after the marker (and `salto` more characters, not bytes) up to the first of the end
// markers (the rest when none is found; empty when the marker is missing).
std::string Secao(const std::string& s, const char* marca, std::size_t salto,
                  std::initializer_list<const char*> fins, bool semFimVazio = false) {
  const std::size_t p = s.find(marca);
  if (p == std::string::npos) return {};
  std::size_t inicio = p + std::strlen(marca);
  for (std::size_t n = 0; n < salto && inicio < s.size(); ++n) {
    // Moves one byte and then past the continuation bytes of UTF-8, so an accented letter counts
    // as one skipped character and is not cut in half.
    ++inicio;
    while (inicio < s.size() && (static_cast<unsigned char>(s[inicio]) & 0xC0) == 0x80) ++inicio;
  }
  std::size_t fim = std::string::npos;
  // The nearest end marker wins, whatever its place in the list. A missing marker gives npos, the
  // largest value, so it loses to one that was found.
  for (const char* f : fins) fim = std::min(fim, s.find(f, inicio));
  if (fim == std::string::npos && semFimVazio) return {};
  return Limpa(s.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
}

}  // namespace

TStatusGestor LerStatus(const std::string& resposta, std::size_t saltoScan, std::size_t saltoNormal) {
  std::string s;
  for (std::size_t i = 0; i < resposta.size(); ++i) {
    // The return of a Windows line break is dropped and its line feed becomes a space, so the pair
    // leaves one space. A return or line feed alone also becomes one.
    if (resposta[i] == '\r' && i + 1 < resposta.size() && resposta[i + 1] == '\n') continue;
    s += resposta[i] == '\r' || resposta[i] == '\n' ? ' ' : resposta[i];
  }
  s = Apara(s);
  TStatusGestor st;
  // Each section runs from its marker to the next one: AMBIENTE=Teste MODOATUAL=Normal gives Teste
  // as ambiente and Normal as modo. Markers are matched in exactly this case.
  st.ambiente = Secao(s, "AMBIENTE=", 0, {"MODOATUAL"});
  st.modo = Secao(s, "MODOATUAL=", 0, {"SCAN=", "NORMAL="});
  st.scan = Secao(s, "SCAN=", saltoScan, {"NORMAL="});
  // Here the end marker is required. Without the statistics heading the value is empty, while the
  // sections above would run to the end of the text.
  st.sefaz = Secao(s, "NORMAL=", saltoNormal, {"[Estatística]"}, true);
  return st;
}

// Looks for the first line whose name matches, ignoring case and surrounding blanks: Porta = 8080
// answers 8080 for porta. Lines without an equals sign are skipped. A missing name and an empty
// value both give empty text.
std::string ValorConfiguracao(const std::string& resposta, const std::string& chave) {
  const std::string procurada = Minusculas(chave);
  std::size_t inicio = 0;
  while (inicio < resposta.size()) {
    std::size_t fim = resposta.find('\n', inicio);
    std::string linha = Apara(resposta.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    const std::size_t eq = linha.find('=');
    if (eq != std::string::npos && Minusculas(Apara(linha.substr(0, eq))) == procurada)
      return Apara(linha.substr(eq + 1));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return {};
}

}  // namespace GestorEdoc
