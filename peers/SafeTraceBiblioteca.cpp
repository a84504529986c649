// The traceability library of the tests: `envioXML` posts the document to the service address with
// Basic authentication over verified TLS (the CA of the setting KORDA_INTEGRACAO_CA) and gives back
// the service's answer text, or a text with "Falha" when the exchange failed.
#include <httplib.h>

#include <cstdlib>
#include <string>

namespace {

// The answer in the ANSI code page the caller reads (characters past Latin-1 become '?').
std::string Ansi(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    } else {
      out += '?';
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* envioXML(const char* url, const char* xml,
                                                                        const char* usuario, const char* senha) {
  // The answer is the caller's until its next call on the same thread. Its string lives in the
  // static thread-local area (glibc keeps room there for libraries opened later), not in a block
  // glibc allocates at the first call: the leak checker of the sanitizer build (clang 16's) takes
  // such a block whose address falls 16 bytes past a page boundary for one of glibc 2.19-2.24, which
  // wrote the block's bounds in the 16 bytes before it. It reads the allocator's own header there
  // as the bounds and its tracer crashed at the exit of a process that had called this function.
  __attribute__((tls_model("initial-exec"))) static thread_local std::string resposta;
  try {
    const std::string endereco = url ? url : "";
    const auto inicio = endereco.find("://");
    const auto barra = inicio == std::string::npos ? std::string::npos : endereco.find('/', inicio + 3);
    const std::string base = barra == std::string::npos ? endereco : endereco.substr(0, barra);
    const std::string caminho = barra == std::string::npos ? "/" : endereco.substr(barra);
    httplib::Client cliente(base);
    if (const char* ca = std::getenv("KORDA_INTEGRACAO_CA")) cliente.set_ca_cert_path(ca);
    cliente.enable_server_certificate_verification(true);
    cliente.set_basic_auth(usuario ? usuario : "", senha ? senha : "");
    cliente.set_connection_timeout(5);
    cliente.set_read_timeout(10);
    auto r = cliente.Post(caminho, xml ? xml : "", "application/xml; charset=windows-1252");
    if (!r) resposta = "Falha de comunicação com o serviço: " + httplib::to_string(r.error());
    else if (r->status < 200 || r->status > 299)
      resposta = "Falha HTTP " + std::to_string(r->status) + ": " + r->body;
    else resposta = r->body;
  } catch (const std::exception& e) {
    resposta = std::string("Falha: ") + e.what();
  }
  resposta = Ansi(resposta);
  return resposta.c_str();
}
