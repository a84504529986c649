/*
 * Wraps OpenSSL's C calls so that callers get C++ strings and owning pointers. Failures go through
 * Fail, which empties OpenSSL's error queue into the exception's message. The text writers share
 * one path: print into a memory BIO, then copy it out with Drain.
 */
#include "platform/crypto/OpenSsl.h"

#include "platform/crypto/CryptoError.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <ctime>

namespace crypto::ossl {

// Each ERR_get_error call removes the oldest entry, so reasons are joined in the order they were
// raised and none is left for a later failure.
std::string LastError() {
  std::string text;
  unsigned long code;
  while ((code = ERR_get_error()) != 0) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text.empty() ? "erro desconhecido" : text;
}

void Fail(const std::string& what) { throw ECryptoError(what + ": " + LastError()); }

// The BIO reads the caller's bytes in place, so they must outlive it.
BioPtr MemoryIn(std::string_view bytes) {
  BioPtr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  if (!bio) Fail("Falha ao criar buffer de memória");
  return bio;
}

// The pointer still belongs to the BIO; the bytes are copied before the caller frees it.
std::string Drain(BIO* bio) {
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  return std::string(data ? data : "", len > 0 ? static_cast<size_t>(len) : 0);
}

std::string CertificatePem(X509* cert) {
  BioPtr out(BIO_new(BIO_s_mem()));
  if (!out || PEM_write_bio_X509(out.get(), cert) != 1) Fail("Falha ao gravar certificado PEM");
  return Drain(out.get());
}

std::string CertificateDer(X509* cert) {
  int len = i2d_X509(cert, nullptr);
  if (len <= 0) Fail("Falha ao codificar certificado");
  std::string der(static_cast<size_t>(len), '\0');
  // i2d_X509 moves the pointer it is given past what it writes, hence a separate variable.
  auto* p = reinterpret_cast<unsigned char*>(der.data());
  i2d_X509(cert, &p);
  return der;
}

std::string NameText(const X509_NAME* name) {
  BioPtr out(BIO_new(BIO_s_mem()));
  // RFC 2253 order and escaping, but keep UTF-8 characters as they are (names carry accents).
  const unsigned long flags = (XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  X509_NAME_print_ex(out.get(), name, 0, flags);
  return Drain(out.get());
}

std::string SerialHex(const X509* cert) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
  BIGNUM* bn = ASN1_INTEGER_to_BN(serial, nullptr);
  if (!bn) Fail("Número de série inválido");
  char* hex = BN_bn2hex(bn);
  std::string text = hex ? hex : "";
  OPENSSL_free(hex);
  BN_free(bn);
  return text;
}

long long ToUnixTime(const ASN1_TIME* t) {
  struct tm tm {};
  // Null is tested first because ASN1_TIME_to_tm would take it as the current time.
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
  return static_cast<long long>(timegm(&tm));
}

}  // namespace crypto::ossl
