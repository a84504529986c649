/*
 * Builds a throwaway RSA certificate authority and issues certificates in the ICP-Brasil layout
 * from it, for tests. The constructor makes the CA key and self-signed certificate, and Issue
 * signs each leaf with that key. Revoke only queues a serial, which the next CrlPem or CrlDer call
 * puts in a freshly signed CRL. MakeSet runs these steps in order to get one good company and
 * server certificate plus variants that should be refused. WriteTestCertificates then saves the
 * set to a folder, with private material readable by its owner only.
 */
#include "platform/crypto/TestCertificates.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/OpenSsl.h"
#include "platform/rtl/Classes.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace crypto {

using namespace ossl;

namespace {

KeyPtr NewKey(int bits) {
  KeyPtr key(EVP_RSA_gen(static_cast<unsigned>(bits)));
  if (!key) Fail("Falha ao gerar chave RSA");
  return key;
}

// The top bit is forced to one, so the serial has exactly 64 bits and can't be zero. Random
// serials let Issue run without a counter, and they are what the CRL uses to tell apart
// certificates with the same subject.
void SetRandomSerial(X509* cert) {
  BIGNUM* bn = BN_new();
  if (!bn || BN_rand(bn, 64, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) != 1) {
    BN_free(bn);
    Fail("Falha ao sortear número de série");
  }
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
}

// An empty value adds nothing, so optional request fields can be passed straight in. Each entry
// goes at the end as its own RDN (-1, 0), so the order of calls is the order of the subject name.
// The length of -1 means the text is read up to its first NUL.
void AddEntry(X509_NAME* name, const char* field, const std::string& value) {
  if (value.empty()) return;
  if (X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()), -1,
                                 -1, 0) != 1)
    Fail(std::string("Falha ao montar o nome (") + field + ")");
}

// The context gives OpenSSL the certificates that some values are computed from: "hash" reads the
// public key of cert, and "keyid" reads the subject key identifier of issuer. So the public key
// must be set before this is called, and the CA needs its own identifier before it issues. For the
// self-signed CA both arguments are the same certificate.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) Fail(std::string("Falha ao montar extensão ") + OBJ_nid2sn(nid));
  // X509_add_ext stores a copy, so ext is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// ICP-Brasil puts the holder's numbers in subjectAltName otherNames whose value is an OCTET STRING of digits.
void AddOtherName(GENERAL_NAMES* names, const char* oid, const std::string& value) {
  // Ownership moves inward at each step: type takes octets, gen takes type and the OID object, and
  // the list takes gen. Only the list is freed, by Issue. The 1 passed to OBJ_txt2obj accepts
  // dotted numbers only, not names.
  ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(octets, reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
  ASN1_TYPE* type = ASN1_TYPE_new();
  ASN1_TYPE_set(type, V_ASN1_OCTET_STRING, octets);
  GENERAL_NAME* gen = GENERAL_NAME_new();
  GENERAL_NAME_set0_othername(gen, OBJ_txt2obj(oid, 1), type);
  sk_GENERAL_NAME_push(names, gen);
}

void AddText(GENERAL_NAMES* names, int type, const std::string& value) {
  GENERAL_NAME* gen = nullptr;
  if (type == GEN_IPADD) {
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(value.c_str());
    if (!ip) throw ECryptoError("Endereço IP inválido: " + value);
    gen = GENERAL_NAME_new();
    GENERAL_NAME_set0_value(gen, GEN_IPADD, ip);
  } else {
    ASN1_IA5STRING* ia5 = ASN1_IA5STRING_new();
    ASN1_STRING_set(ia5, value.data(), static_cast<int>(value.size()));
    gen = GENERAL_NAME_new();
    GENERAL_NAME_set0_value(gen, type, ia5);
  }
  sk_GENERAL_NAME_push(names, gen);
}

// Holder data as ICP-Brasil lays it out: birth date (ddmmyyyy), CPF, NIS, RG, issuing body and state.
std::string PersonData(const std::string& cpf) {
  // Fields are found by position, so the widths matter: 8 + 11 + 11 + 15 + 6 = 51 digits with an
  // 11-digit CPF. The CPF length isn't checked here, and a shorter one would shift everything
  // after it. Unknown numbers are filled with zeros.
  return "01011980" + cpf + std::string(11, '0') + std::string(15, '0') + std::string(6, '0');
}

std::string KeyPem(EVP_PKEY* key) {
  BioPtr out(BIO_new(BIO_s_mem()));
  // No cipher is given, so the key is written unencrypted; the set's password protects only the
  // PKCS#12 form.
  if (PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    Fail("Falha ao gravar chave PEM");
  return Drain(out.get());
}

std::string Pkcs12(EVP_PKEY* key, X509* cert, X509* ca, const std::string& password, const std::string& name) {
  X509StackPtr chain(sk_X509_new_null());
  if (ca) {
    // The extra reference belongs to the stack, so the caller keeps its own hold on ca. With a
    // null ca the chain stays empty.
    X509_up_ref(ca);
    sk_X509_push(chain.get(), ca);
  }
  // The zeros select OpenSSL's default algorithms, iteration counts and key type.
  P12Ptr p12(PKCS12_create(password.c_str(), name.c_str(), key, cert, chain.get(), 0, 0, 0, 0, 0));
  if (!p12) Fail("Falha ao montar PKCS#12");
  BioPtr out(BIO_new(BIO_s_mem()));
  if (i2d_PKCS12_bio(out.get(), p12.get()) != 1) Fail("Falha ao gravar PKCS#12");
  return Drain(out.get());
}

// A private key or a PKCS#12 file (which holds one) is readable by its owner only from its first byte.
void WriteFile(const std::filesystem::path& path, const std::string& bytes, bool privado) {
  try {
    // The mode is handed to the save call instead of being set afterwards, which would leave a
    // moment with wider access.
    if (privado) rtl::SaveFileBytes(path.string(), bytes, 0600);
    else rtl::SaveFileBytes(path.string(), bytes);
  } catch (const std::exception& e) {
    throw ECryptoError("Não foi possível gravar " + path.string() + " (" + e.what() + ")");
  }
}

// The folder of a set: made for its owner alone when this creates it (its parents as usual).
void MakeFolder(const std::filesystem::path& folder) {
  // A bare name such as "certs" has an empty parent, which create_directories would reject, so the
  // current folder stands in.
  std::filesystem::create_directories(folder.parent_path().empty() ? "." : folder.parent_path());
  // A folder that already exists is accepted and keeps the mode it has.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw ECryptoError("Não foi possível criar a pasta " + folder.string() + " (" + std::strerror(errno) + ")");
}

}  // namespace

// State shared by the maker's methods: the CA key and certificate that sign everything, and the
// serials revoked so far. The maker owns it through a raw pointer and deletes it in its
// destructor.
struct TestCertificateMaker::Impl {
  int bits = 2048;
  std::string password;
  KeyPtr caKey;
  X509Ptr caCert;
  TestCertificate ca;
  // Hex serials in the order they were revoked; nothing removes them, so later CRLs still list
  // earlier ones.
  std::vector<std::string> revoked;

  // Returns an unsigned certificate without subject, issuer or extensions, which the caller adds
  // before signing. The days count from now and may be negative: -400 and -1 give a validity that
  // ended yesterday.
  X509Ptr NewCertificate(EVP_PKEY* key, long fromDays, long toDays) {
    X509Ptr cert(X509_new());
    if (!cert) Fail("Falha ao criar certificado");
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    SetRandomSerial(cert.get());
    X509_time_adj_ex(X509_getm_notBefore(cert.get()), fromDays, 0, nullptr);
    X509_time_adj_ex(X509_getm_notAfter(cert.get()), toDays, 0, nullptr);
    X509_set_pubkey(cert.get(), key);
    return cert;
  }

  // Exports the certificate as it stands, so it must run after signing. A null issuer, as for the
  // CA, leaves the PKCS#12 without a chain.
  TestCertificate Describe(EVP_PKEY* key, X509* cert, X509* issuer, const std::string& friendly) {
    TestCertificate out;
    out.certificatePem = CertificatePem(cert);
    out.privateKeyPem = KeyPem(key);
    out.password = password;
    out.pkcs12 = Pkcs12(key, cert, issuer, password, friendly);
    out.serialHex = SerialHex(cert);
    out.subject = NameText(X509_get_subject_name(cert));
    return out;
  }
};

TestCertificateMaker::TestCertificateMaker(std::string caCommonName, int keyBits, std::string password)
    : impl_(new Impl) {
  impl_->bits = keyBits;
  impl_->password = std::move(password);
  impl_->caKey = NewKey(keyBits);
  impl_->caCert = impl_->NewCertificate(impl_->caKey.get(), -30, 3650);
  X509* cert = impl_->caCert.get();
  X509_NAME* name = X509_get_subject_name(cert);
  AddEntry(name, "C", "BR");
  AddEntry(name, "O", "ICP-Brasil");
  AddEntry(name, "CN", caCommonName);
  // The issuer name is copied, so this has to follow the last AddEntry for the CA to be
  // self-issued.
  X509_set_issuer_name(cert, name);
  AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(cert, cert, NID_subject_key_identifier, "hash");
  // The signature covers names, dates and extensions, so nothing may be changed after it.
  if (X509_sign(cert, impl_->caKey.get(), EVP_sha256()) <= 0) Fail("Falha ao assinar a AC de teste");
  impl_->ca = impl_->Describe(impl_->caKey.get(), cert, nullptr, caCommonName);
}

TestCertificateMaker::~TestCertificateMaker() { delete impl_; }

const TestCertificate& TestCertificateMaker::Ca() const { return impl_->ca; }

TestCertificate TestCertificateMaker::Issue(const TestCertificateRequest& request) {
  KeyPtr key = NewKey(impl_->bits);
  X509Ptr cert = impl_->NewCertificate(key.get(), request.notBeforeDays, request.notAfterDays);
  X509* c = cert.get();
  X509* ca = impl_->caCert.get();
  X509_NAME* name = X509_get_subject_name(c);
  AddEntry(name, "C", "BR");
  AddEntry(name, "O", request.organization);
  AddEntry(name, "OU", request.organizationalUnit);
  AddEntry(name, "CN", request.commonName);
  X509_set_issuer_name(c, X509_get_subject_name(ca));

  AddExtension(c, ca, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(c, ca, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
  // Server only gives "serverAuth", client only "clientAuth,emailProtection", and both give the
  // three joined by a comma. With neither, the extension is left out.
  std::string eku;
  if (request.serverAuth) eku = "serverAuth";
  if (request.clientAuth) eku += std::string(eku.empty() ? "" : ",") + "clientAuth,emailProtection";
  if (!eku.empty()) AddExtension(c, ca, NID_ext_key_usage, eku.c_str());
  AddExtension(c, ca, NID_subject_key_identifier, "hash");
  AddExtension(c, ca, NID_authority_key_identifier, "keyid:always");

  GENERAL_NAMES* alt = sk_GENERAL_NAME_new_null();
  for (const auto& dns : request.dnsNames) AddText(alt, GEN_DNS, dns);
  for (const auto& ip : request.ipAddresses) AddText(alt, GEN_IPADD, ip);
  if (!request.cpf.empty()) AddOtherName(alt, "2.16.76.1.3.1", PersonData(request.cpf));
  if (!request.cnpj.empty()) {
    AddOtherName(alt, "2.16.76.1.3.4",
                 PersonData(request.responsibleCpf.empty() ? "00000000191" : request.responsibleCpf));
    AddOtherName(alt, "2.16.76.1.3.2", "RESPONSAVEL TESTE");
    AddOtherName(alt, "2.16.76.1.3.3", request.cnpj);
    AddOtherName(alt, "2.16.76.1.3.7", std::string(12, '0'));
  }
  // The extension is encoded from the list, which therefore is still freed below. An empty list
  // adds no extension.
  if (sk_GENERAL_NAME_num(alt) > 0) X509_add1_ext_i2d(c, NID_subject_alt_name, alt, 0, X509V3_ADD_DEFAULT);
  GENERAL_NAMES_free(alt);

  if (X509_sign(c, impl_->caKey.get(), EVP_sha256()) <= 0) Fail("Falha ao assinar certificado de teste");
  return impl_->Describe(key.get(), c, ca, request.commonName);
}

// The text isn't checked here; a serial that can't be read as hex makes the next CRL call throw.
void TestCertificateMaker::Revoke(const std::string& serialHex) { impl_->revoked.push_back(serialHex); }

namespace {
// The CRL of the CA listing the serials, valid from yesterday for 30 days.
CrlPtr MakeCrl(X509* caCert, EVP_PKEY* caKey, const std::vector<std::string>& revoked) {
  CrlPtr crl(X509_CRL_new());
  // Counted from zero as well: 1 means a v2 CRL.
  X509_CRL_set_version(crl.get(), 1);
  X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(caCert));
  ASN1_TIME* last = X509_time_adj_ex(nullptr, -1, 0, nullptr);
  ASN1_TIME* next = X509_time_adj_ex(nullptr, 30, 0, nullptr);
  X509_CRL_set1_lastUpdate(crl.get(), last);
  X509_CRL_set1_nextUpdate(crl.get(), next);
  for (const auto& hex : revoked) {
    BIGNUM* bn = nullptr;
    if (BN_hex2bn(&bn, hex.c_str()) == 0) throw ECryptoError("Número de série inválido: " + hex);
    ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(bn, nullptr);
    X509_REVOKED* entry = X509_REVOKED_new();
    X509_REVOKED_set_serialNumber(entry, serial);
    // Each entry gets the CRL's own start, yesterday, as its revocation date. Serial and date are
    // copied into the entry, while add0 hands the entry itself to the CRL, so only the first two
    // are freed here.
    X509_REVOKED_set_revocationDate(entry, last);
    X509_CRL_add0_revoked(crl.get(), entry);
    ASN1_INTEGER_free(serial);
    BN_free(bn);
  }
  ASN1_TIME_free(last);
  ASN1_TIME_free(next);
  // Sorting reorders the entries by serial, so it comes before the signature that covers them.
  X509_CRL_sort(crl.get());
  if (X509_CRL_sign(crl.get(), caKey, EVP_sha256()) <= 0) Fail("Falha ao assinar a LCR");
  return crl;
}
}  // namespace

std::string TestCertificateMaker::CrlPem() const {
  CrlPtr crl = MakeCrl(impl_->caCert.get(), impl_->caKey.get(), impl_->revoked);
  BioPtr out(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509_CRL(out.get(), crl.get());
  return Drain(out.get());
}

// Builds and signs its own CRL instead of converting the one from CrlPem; both list the serials
// revoked up to the call.
std::string TestCertificateMaker::CrlDer() const {
  CrlPtr crl = MakeCrl(impl_->caCert.get(), impl_->caKey.get(), impl_->revoked);
  BioPtr out(BIO_new(BIO_s_mem()));
  i2d_X509_CRL_bio(out.get(), crl.get());
  return Drain(out.get());
}

TestCertificateSet TestCertificateMaker::MakeSet() {
  TestCertificateSet set;
  set.ca = Ca();

  TestCertificateRequest server;
  server.commonName = "localhost";
  server.organization = "Korda Teste";
  server.dnsNames = {"localhost"};
  server.ipAddresses = {"127.0.0.1"};
  server.serverAuth = true;
  server.clientAuth = false;
  set.server = Issue(server);

  TestCertificateRequest company;
  company.commonName = "EMPRESA TESTE LTDA:12345678000195";
  company.organizationalUnit = "Certificado PJ A1";
  company.cnpj = "12345678000195";
  set.company = Issue(company);

  // The variants start from the company request and change one aspect, so a test that sees one
  // refused knows the cause.
  TestCertificateRequest expired = company;
  expired.notBeforeDays = -400;
  expired.notAfterDays = -1;
  set.expired = Issue(expired);

  set.revoked = Issue(company);
  Revoke(set.revoked.serialHex);

  TestCertificateRequest noClientAuth = company;
  noClientAuth.clientAuth = false;  // no extendedKeyUsage at all would allow every usage
  noClientAuth.serverAuth = true;
  set.noClientAuth = Issue(noClientAuth);

  // Same names as the good server certificate but a new key and serial, so only the CRL separates
  // them.
  set.revokedServer = Issue(server);
  Revoke(set.revokedServer.serialHex);
  // Both CRLs are made after the two Revoke calls; made earlier, they would miss a serial.
  set.crlPem = CrlPem();
  set.crlDer = CrlDer();
  return set;
}

// The maker and its CA state end with this call, so the CA key survives only as
// set.ca.privateKeyPem.
TestCertificateSet MakeTestCertificates(const std::string& password) {
  TestCertificateMaker maker("Korda Test CA", 2048, password);
  return maker.MakeSet();
}

// Returns the path of each file written. The CA's private key is not among them. A failed write
// throws and leaves the files already saved in place.
TestCertificateFiles WriteTestCertificates(const TestCertificateSet& set, const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path dir(folder);
  MakeFolder(dir);
  TestCertificateFiles files;
  auto put = [&](std::string& path, const char* name, const std::string& bytes, bool privado = false) {
    path = (dir / name).string();
    WriteFile(path, bytes, privado);
  };
  // The keys and the PKCS#12 files that hold them are private; certificates and the CRL are public.
  put(files.caPem, "ca.pem", set.ca.certificatePem);
  put(files.serverCertPem, "server.pem", set.server.certificatePem);
  put(files.serverKeyPem, "server.key", set.server.privateKeyPem, true);
  put(files.serverPfx, "server.pfx", set.server.pkcs12, true);
  put(files.companyCertPem, "company.pem", set.company.certificatePem);
  put(files.companyKeyPem, "company.key", set.company.privateKeyPem, true);
  put(files.companyPfx, "company.pfx", set.company.pkcs12, true);
  put(files.expiredPfx, "expired.pfx", set.expired.pkcs12, true);
  put(files.revokedPfx, "revoked.pfx", set.revoked.pkcs12, true);
  put(files.noClientAuthPfx, "noclientauth.pfx", set.noClientAuth.pkcs12, true);
  put(files.revokedServerCertPem, "revoked-server.pem", set.revokedServer.certificatePem);
  put(files.revokedServerKeyPem, "revoked-server.key", set.revokedServer.privateKeyPem, true);
  put(files.crlPem, "ca.crl", set.crlPem);
  put(files.crlDer, "ca-der.crl", set.crlDer);
  return files;
}

}  // namespace crypto
