#include "platform/crypto/Certificate.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/OpenSsl.h"
#include "platform/crypto/RevocationList.h"
#include "platform/rtl/Classes.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

namespace crypto {

using namespace ossl;

struct Certificate::Impl {
  X509Ptr cert;
  KeyPtr key;
  X509StackPtr chain;
  std::shared_ptr<void> signerCache;
  // The certificate's Base64 (every signature carries it), made once: the certificate never changes
  // after it is read.
  std::once_flag base64Once;
  std::string base64;
  // A signing context set up once per digest name: OpenSSL's set-up of a signature (finding the
  // digest and the signature's implementation by name, a context for the key) costs as much as
  // hashing a fiscal document, and each signature starts from a copy of it instead. The list and
  // the set-up contexts are touched only under signersLock; the copies are the caller's own, so
  // threads sign with the same certificate at once. The key never changes after it is read.
  std::mutex signersLock;
  std::vector<std::pair<std::string, MdCtxPtr>> signers;
};

namespace {

std::string Digits(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

// The value of an ICP-Brasil otherName in the subjectAltName; the value is a string type (usually OCTET STRING).
std::string OtherName(X509* cert, const char* oid) {
  std::string found;
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!names) return found;
  ASN1_OBJECT* wanted = OBJ_txt2obj(oid, 1);
  for (int i = 0; i < sk_GENERAL_NAME_num(names) && found.empty(); ++i) {
    GENERAL_NAME* gen = sk_GENERAL_NAME_value(names, i);
    if (gen->type != GEN_OTHERNAME || OBJ_cmp(gen->d.otherName->type_id, wanted) != 0) continue;
    ASN1_TYPE* value = gen->d.otherName->value;
    if (!value) continue;
    switch (value->type) {
      case V_ASN1_OCTET_STRING:
      case V_ASN1_UTF8STRING:
      case V_ASN1_PRINTABLESTRING:
      case V_ASN1_IA5STRING:
      case V_ASN1_T61STRING:
      case V_ASN1_VISIBLESTRING: {
        const ASN1_STRING* s = value->value.asn1_string;
        found.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
        break;
      }
      default: break;
    }
  }
  ASN1_OBJECT_free(wanted);
  GENERAL_NAMES_free(names);
  return found;
}

std::string AfterColon(const std::string& cn, size_t digits) {
  const size_t colon = cn.rfind(':');
  if (colon == std::string::npos) return {};
  std::string tail = Digits(cn.substr(colon + 1));
  return tail.size() == digits ? tail : std::string();
}

rtl::TDateTime ToDateTime(std::time_t t) { return 25569.0 + static_cast<double>(t) / 86400.0; }

}  // namespace

Certificate Certificate::FromPkcs12(const std::string& bytes, const std::string& password) {
  BioPtr in = MemoryIn(bytes);
  P12Ptr p12(d2i_PKCS12_bio(in.get(), nullptr));
  if (!p12) {
    ERR_clear_error();
    throw ECryptoError("Arquivo de certificado PKCS#12 inválido ou danificado");
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  if (PKCS12_parse(p12.get(), password.c_str(), &key, &cert, &chain) != 1) {
    ERR_clear_error();
    throw ECryptoError("Senha do certificado incorreta ou arquivo PKCS#12 inválido");
  }
  Certificate c;
  c.impl_ = std::make_shared<Impl>();
  c.impl_->key.reset(key);
  c.impl_->cert.reset(cert);
  c.impl_->chain.reset(chain);
  if (!cert) throw ECryptoError("O arquivo PKCS#12 não contém certificado");
  return c;
}

namespace {

// The file's bytes (each batch reads its certificate again). What a read failure leaves (a
// folder's nothing) goes on to the opening, which refuses it.
std::string ReadPkcs12File(const std::string& path) {
  std::string bytes;
  bool aberto = false;
  if (rtl::ReadFileBytes(path, bytes, &aberto) != 0 && !aberto)
    throw ECryptoError("Não foi possível abrir o certificado " + path);
  return bytes;
}

// The certificates opened by OpenPkcs12File, the last used first, each beside its file's bytes as
// they were opened and the salted digest of its password (the salt drawn once per process): an
// entry serves only a file whose bytes are all the same now, compared whole (a digest of them cost
// more than the comparison, and the bytes are the file as it stands on disk), and the same password.
class OpenedPkcs12 {
 public:
  static OpenedPkcs12& Instance() {
    static OpenedPkcs12 opened;
    return opened;
  }
  std::string PasswordTag(const std::string& password) const { return Hmac("SHA256", salt_, password); }
  bool Find(const std::string& bytes, const std::string& passwordTag, Certificate& out) {
    std::lock_guard<std::mutex> lock(lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->bytes != bytes || it->passwordTag != passwordTag) continue;
      out = it->certificate;
      std::rotate(entries_.begin(), it, it + 1);
      return true;
    }
    return false;
  }
  void Keep(std::string bytes, std::string passwordTag, const Certificate& c) {
    std::lock_guard<std::mutex> lock(lock_);
    entries_.insert(entries_.begin(), Entry{std::move(bytes), std::move(passwordTag), c});
    if (entries_.size() > kEntries) entries_.pop_back();
  }

 private:
  struct Entry {
    std::string bytes;
    std::string passwordTag;
    Certificate certificate;
  };
  static constexpr std::size_t kEntries = 8;
  OpenedPkcs12() : salt_(32, '\0') {
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt_.data()), static_cast<int>(salt_.size())) != 1)
      Fail("Falha ao iniciar o gerador aleatório");
  }
  std::string salt_;
  std::mutex lock_;
  std::vector<Entry> entries_;
};

// A PKCS#12 file's bytes opened; a failure names the file.
Certificate OpenPkcs12Bytes(const std::string& bytes, const std::string& password, const std::string& path) {
  try {
    return Certificate::FromPkcs12(bytes, password);
  } catch (const ECryptoError& e) {
    throw ECryptoError(std::string(e.what()) + ": " + path);
  }
}

}  // namespace

Certificate Certificate::LoadPkcs12File(const std::string& path, const std::string& password) {
  return OpenPkcs12Bytes(ReadPkcs12File(path), password, path);
}

Certificate Certificate::OpenPkcs12File(const std::string& path, const std::string& password) {
  std::string bytes = ReadPkcs12File(path);
  OpenedPkcs12& opened = OpenedPkcs12::Instance();
  std::string tag = opened.PasswordTag(password);
  Certificate c;
  if (opened.Find(bytes, tag, c)) return c;
  c = OpenPkcs12Bytes(bytes, password, path);
  opened.Keep(std::move(bytes), std::move(tag), c);
  return c;
}

Certificate Certificate::FromPem(const std::string& certificatePem, const std::string& privateKeyPem) {
  Certificate c;
  c.impl_ = std::make_shared<Impl>();
  BioPtr in = MemoryIn(certificatePem);
  c.impl_->cert.reset(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
  if (!c.impl_->cert) Fail("Certificado PEM inválido");
  if (!privateKeyPem.empty()) {
    BioPtr keyIn = MemoryIn(privateKeyPem);
    c.impl_->key.reset(PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr));
    if (!c.impl_->key) Fail("Chave privada PEM inválida");
  }
  return c;
}

std::string Certificate::Subject() const { return NameText(X509_get_subject_name(impl_->cert.get())); }
std::string Certificate::Issuer() const { return NameText(X509_get_issuer_name(impl_->cert.get())); }

std::string Certificate::CommonName() const {
  X509_NAME* name = X509_get_subject_name(impl_->cert.get());
  const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (at < 0) return {};
  unsigned char* utf8 = nullptr;
  const int len = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
  if (len < 0) return {};
  std::string cn(reinterpret_cast<char*>(utf8), static_cast<size_t>(len));
  OPENSSL_free(utf8);
  return cn;
}

std::string Certificate::SerialHex() const { return ossl::SerialHex(impl_->cert.get()); }

std::string Certificate::Cnpj() const {
  std::string v = Digits(OtherName(impl_->cert.get(), "2.16.76.1.3.3"));
  if (v.size() == 14) return v;
  return AfterColon(CommonName(), 14);
}

std::string Certificate::Cpf() const {
  // Holder data: birth date (8 digits) followed by the CPF (11 digits).
  const std::string data = OtherName(impl_->cert.get(), "2.16.76.1.3.1");
  if (data.size() >= 19) {
    std::string cpf = Digits(data.substr(8, 11));
    if (cpf.size() == 11) return cpf;
  }
  return AfterColon(CommonName(), 11);
}

std::time_t Certificate::NotBeforeTime() const {
  return static_cast<std::time_t>(ToUnixTime(X509_get0_notBefore(impl_->cert.get())));
}
std::time_t Certificate::NotAfterTime() const {
  return static_cast<std::time_t>(ToUnixTime(X509_get0_notAfter(impl_->cert.get())));
}
rtl::TDateTime Certificate::NotBefore() const { return ToDateTime(NotBeforeTime()); }
rtl::TDateTime Certificate::NotAfter() const { return ToDateTime(NotAfterTime()); }

bool Certificate::IsExpired(std::time_t now) const { return now < NotBeforeTime() || now > NotAfterTime(); }

bool Certificate::HasPrivateKey() const { return impl_->key != nullptr; }

std::string Certificate::Der() const { return CertificateDer(impl_->cert.get()); }
std::string Certificate::Base64() const {
  std::call_once(impl_->base64Once, [this] { impl_->base64 = Base64Encode(Der()); });
  return impl_->base64;
}
std::string Certificate::Pem() const { return CertificatePem(impl_->cert.get()); }

std::string Certificate::Sign(const std::string& data, const std::string& digest) const {
  if (!impl_->key) throw ECryptoError("O certificado não tem chave privada");
  MdCtxPtr ctx(EVP_MD_CTX_new());
  if (!ctx) Fail("Falha ao assinar");
  {
    std::lock_guard<std::mutex> lock(impl_->signersLock);
    EVP_MD_CTX* ready = nullptr;
    for (const auto& [name, setUp] : impl_->signers)
      if (name == digest) ready = setUp.get();
    if (!ready) {
      MdCtxPtr setUp(EVP_MD_CTX_new());
      if (!setUp ||
          EVP_DigestSignInit_ex(setUp.get(), nullptr, digest.c_str(), nullptr, nullptr, impl_->key.get(), nullptr) != 1)
        Fail("Falha ao assinar");
      ready = setUp.get();
      impl_->signers.emplace_back(digest, std::move(setUp));
    }
    if (EVP_MD_CTX_copy_ex(ctx.get(), ready) != 1) Fail("Falha ao assinar");
  }
  // The copy signs once: its final step need not keep it for more.
  EVP_MD_CTX_set_flags(ctx.get(), EVP_MD_CTX_FLAG_FINALISE);
  size_t len = 0;
  if (EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
    Fail("Falha ao assinar");
  std::string sig(len, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
    Fail("Falha ao assinar");
  sig.resize(len);
  return sig;
}

std::string Certificate::VerifyChain(const std::string& trustedCaPem, const std::string& crlPem, std::time_t at) const {
  if (crlPem.empty()) return Verify(trustedCaPem, nullptr, at);
  const RevocationList crls = RevocationList::FromBytes(crlPem);
  return Verify(trustedCaPem, &crls, at);
}

std::string Certificate::VerifyChain(const std::string& trustedCaPem, const RevocationList& crls,
                                     std::time_t at) const {
  return Verify(trustedCaPem, &crls, at);
}

std::string Certificate::Verify(const std::string& trustedCaPem, const RevocationList* crls, std::time_t at) const {
  std::unique_ptr<X509_STORE, Deleter<X509_STORE_free>> store(X509_STORE_new());
  BioPtr caIn = MemoryIn(trustedCaPem);
  int added = 0;
  while (X509* ca = PEM_read_bio_X509(caIn.get(), nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store.get(), ca);
    X509_free(ca);
    ++added;
  }
  ERR_clear_error();
  if (added == 0) throw ECryptoError("Nenhum certificado de AC confiável informado");
  if (crls) crls->AddToStore(store.get(), false);
  std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>> ctx(X509_STORE_CTX_new());
  X509_STORE_CTX_init(ctx.get(), store.get(), impl_->cert.get(), impl_->chain.get());
  if (at) X509_STORE_CTX_set_time(ctx.get(), 0, at);
  if (X509_verify_cert(ctx.get()) == 1) return {};
  ERR_clear_error();
  return X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
}

bool Certificate::AllowsClientAuthentication() const {
  X509* c = impl_->cert.get();
  if ((X509_get_extension_flags(c) & EXFLAG_XKUSAGE) == 0) return true;
  return (X509_get_extended_key_usage(c) & XKU_SSL_CLIENT) != 0;
}

bool Certificate::UseInTlsContext(void* sslContext) const {
  auto* ctx = static_cast<SSL_CTX*>(sslContext);
  if (!impl_->key || SSL_CTX_use_certificate(ctx, impl_->cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx, impl_->key.get()) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
    ERR_clear_error();
    return false;
  }
  for (int i = 0; impl_->chain && i < sk_X509_num(impl_->chain.get()); ++i)
    if (SSL_CTX_add1_chain_cert(ctx, sk_X509_value(impl_->chain.get(), i)) != 1) {
      ERR_clear_error();
      return false;
    }
  return true;
}

x509_st* Certificate::RawCertificate() const { return impl_->cert.get(); }
evp_pkey_st* Certificate::RawKey() const { return impl_->key.get(); }
std::shared_ptr<void>& Certificate::SignerCache() const { return impl_->signerCache; }

}  // namespace crypto
