#include "edoc/events/GestorEdoc.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/rtl/Encoding.h"

namespace GestorEdoc {

namespace {

std::string Apara(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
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

}  // namespace

std::string EnderecoBase(const std::string& host, const std::string& porta) {
  std::string h = Apara(host);
  if (ComecaCom(Minusculas(h), "http")) return h + ":" + porta;
  return "http://" + h + ":" + porta;
}

std::string LinhaCookie(const TConexaoGestor& c) {
  return "Cookie: EdocAPIWeb=cnpj=" + c.cnpj + "&grupo=" + c.grupo + "&usuario=" + c.usuario + "&senha=" + c.senha +
         ";";
}

std::string CaminhoEventos(const std::string& chave) {
  return "/EdocAPIWeb/nfe/consulta?Campos=handle,datahoraevento,tipo,protocolo,situacao,motivo,xmldestinatario"
         "&Visao=TvizVWEventos&Filtro=chavenota=" +
         CodificarUrl(chave);
}

std::string AplicarConexao(net::TIdHTTP& http, const TConexaoGestor& c) {
  http.Request.CustomHeaders.assign(1, LinhaCookie(c));
  // The installation may bound the wait for the server's answer (KORDA_GESTOR_EDOC_TIMEOUT, in
  // seconds); without it the client's own time-out holds.
  if (const char* t = std::getenv("KORDA_GESTOR_EDOC_TIMEOUT"); t && *t) {
    int segundos = 0;
    const char* fim = t + std::strlen(t);
    const auto r = std::from_chars(t, fim, segundos);
    if (r.ec != std::errc() || r.ptr != fim || segundos <= 0)
      throw EGestorEdoc(std::string("KORDA_GESTOR_EDOC_TIMEOUT inválido: \"") + t + "\" (segundos, maior que zero).");
    http.ReadTimeout = segundos * 1000L;
  }
  std::string base = EnderecoBase(c.host, c.porta);
  // An address given with TLS is used with the server's certificate checked, whatever ran before.
  if (ComecaCom(Minusculas(base), "https://")) http.SSLOptions.VerifyPeer = true;
  return base;
}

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

std::string Campo(const std::string& resposta, char delimitador, int n) {
  size_t fim = PosicaoDelimitador(resposta, delimitador, n);
  if (n < 1 || fim == std::string::npos) throw EGestorEdoc(FaltaCampo(n));
  size_t inicio = n == 1 ? 0 : PosicaoDelimitador(resposta, delimitador, n - 1) + 1;
  return resposta.substr(inicio, fim - inicio);
}

std::string RestoApos(const std::string& resposta, char delimitador, int n) {
  size_t pos = PosicaoDelimitador(resposta, delimitador, n);
  if (n < 1 || pos == std::string::npos) throw EGestorEdoc(FaltaCampo(n));
  return resposta.substr(pos + 1);
}

void ValidaException(const std::string& resposta, char delimitador) {
  std::string upper = resposta;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper.find("EXCEPTION") == std::string::npos) return;
  size_t pos = PosicaoDelimitador(resposta, delimitador, 2);
  std::string texto = pos == std::string::npos ? resposta : resposta.substr(pos + 1);
  if (!rtl::IsValidUtf8(texto)) texto = rtl::AnyToUtf8(texto);
  throw EGestorEdoc(Apara(texto).empty() ? Apara(resposta) : Apara(texto));
}

char Delimitador(const std::string& configurado) { return configurado.empty() ? '|' : configurado[0]; }

std::string CodificarUrl(const std::string& texto) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(texto.size() * 3);
  for (unsigned char c : texto) {
    if (std::isalnum(c) || std::string_view("!$'()*-.@_").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string RemoveCaracteresEnter(const std::string& texto) {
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
  for (char32_t cp : rtl::Utf8ToCodePoints(s)) {
    if (LetraOuDigito(cp) || cp == U' ' || SimbolosAceitos().find(cp) != std::u32string::npos)
      rtl::AppendUtf8(out, cp);
    else if (cp == U'\r')
      out += "  ";
  }
  return out;
}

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
  return CodificarUrl(texto);
}

std::string CorpoFormulario(const std::vector<std::string>& linhas) {
  std::string corpo;
  for (const auto& linha : linhas) {
    if (!corpo.empty()) corpo += '&';
    auto eq = linha.find('=');
    if (eq == std::string::npos)
      corpo += CodificarUrl(linha);
    else
      corpo += CodificarUrl(linha.substr(0, eq)) + "=" + CodificarUrl(linha.substr(eq + 1));
  }
  return corpo;
}

std::string PostarCorpo(net::TIdHTTP& http, const std::string& url, const std::string& corpo) {
  http.ForceEncodeParams = false;
  return http.PostForm(url, {corpo});
}

std::string PostarFormulario(net::TIdHTTP& http, const std::string& url, const std::vector<std::string>& linhas) {
  return PostarCorpo(http, url, CorpoFormulario(linhas));
}

std::string PastaTemporariaPrivada() {
  static std::once_flag once;
  static std::string pasta;
  std::call_once(once, [] {
    std::string modelo = (std::filesystem::temp_directory_path() / "korda-edoc-XXXXXX").string();
    if (!mkdtemp(modelo.data())) throw EGestorEdoc("Não foi possível criar a pasta temporária privada.");
    pasta = modelo + "/";
    // The folder and what was fetched into it go with the process.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(pasta, ec);
    });
  });
  return pasta;
}

void ValidaInutilizacao(const std::string& resposta) {
  std::string upper = resposta;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  bool recusa = upper.find("EXCEPTION") != std::string::npos || upper.find("REJEICAO") != std::string::npos;
  for (const char* r : {"Rejeição", "REJEIÇÃO", "rejeição", "REJEIçãO"})
    if (resposta.find(r) != std::string::npos || upper.find(r) != std::string::npos) recusa = true;
  if (!recusa && upper.find("|102|") != std::string::npos) return;
  size_t primeira = resposta.find(',');
  size_t segunda = primeira == std::string::npos ? primeira : resposta.find(',', primeira + 1);
  std::string texto = segunda == std::string::npos ? resposta : resposta.substr(segunda + 1);
  throw EGestorEdoc(Apara(texto).empty() ? Apara(resposta) : Apara(texto));
}

TRetornoInutilizacao LerRetornoInutilizacao(const std::string& resposta) {
  std::string s = Apara(resposta);
  for (auto& c : s)
    if (c == '|' || c == ';') c = ' ';
  TRetornoInutilizacao r;
  size_t branco = s.find(' ');
  r.protocolo = s.substr(0, branco);
  std::string resto = branco == std::string::npos ? "" : s.substr(branco + 1);
  size_t virgula = resto.find(',');
  r.mensagem = virgula == std::string::npos ? "" : resto.substr(virgula + 1);
  return r;
}

}  // namespace GestorEdoc
