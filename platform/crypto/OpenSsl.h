#pragma once
// Small owners and helpers over OpenSSL objects, shared by this folder's units.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>
#include <string_view>

namespace crypto::ossl {

template <auto Fn>
struct Deleter {
  template <class T>
  void operator()(T* p) const {
    if (p) Fn(p);
  }
};

using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using CrlPtr = std::unique_ptr<X509_CRL, Deleter<X509_CRL_free>>;
using P12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12_free>>;
using NamePtr = std::unique_ptr<X509_NAME, Deleter<X509_NAME_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;

// Frees a stack of certificates together with the certificates in it.
struct X509StackDeleter {
  void operator()(STACK_OF(X509) * s) const {
    if (s) sk_X509_pop_free(s, X509_free);
  }
};
using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackDeleter>;

// The text of OpenSSL's error queue (emptied), or "erro desconhecido" when it is empty.
std::string LastError();

// Raises ECryptoError with "<what>: <OpenSSL's reason>".
[[noreturn]] void Fail(const std::string& what);

// A read-only memory BIO over the bytes.
BioPtr MemoryIn(std::string_view bytes);

// Everything written so far to a memory BIO.
std::string Drain(BIO* bio);

// The certificate as PEM text.
std::string CertificatePem(X509* cert);

// The certificate's DER bytes.
std::string CertificateDer(X509* cert);

// The name in one-line RFC 2253 form with UTF-8 values ("CN=...,O=...,C=BR").
std::string NameText(const X509_NAME* name);

// The certificate's serial number in upper-case hex, without leading zeros.
std::string SerialHex(const X509* cert);

// The time as seconds since 1970 (UTC).
long long ToUnixTime(const ASN1_TIME* t);

}  // namespace crypto::ossl
