// Mail through the SMTP client into the loopback sink.
#include <gtest/gtest.h>

#include "platform/net/IdSMTP.h"
#include "platform/net/NetExceptions.h"
#include "tests/peers/SmtpSink.h"
#include "tests/platform/net/TestPki.h"

using namespace net;

namespace {

peers::SmtpSinkOptions TlsSink() {
  peers::SmtpSinkOptions o;
  o.CertFile = TestPki().serverCertPem;
  o.KeyFile = TestPki().serverKeyPem;
  o.User = "nfe@empresa.com.br";
  o.Password = "s&nha";
  return o;
}

TIdMessage Invoice() {
  TIdMessage m;
  m.From = {"nfe@empresa.com.br", "Frigorífico Teste"};
  m.Recipients = {{"cliente@exemplo.com.br", ""}};
  m.CCList = {{"contador@exemplo.com.br", "Contador"}};
  m.BccList = {{"arquivo@empresa.com.br", ""}};
  m.Subject = "NF-e nº 1234 - Série 1";
  m.Body = "Segue a nota fiscal eletrônica.\r\n";
  m.AddAttachment("35240112345678000195550010000012341000012345-nfe.xml", "<nfeProc>ção</nfeProc>", "application/xml");
  m.AddAttachment("danfe.pdf", std::string("%PDF-1.4\0\xff\x01", 11), "application/pdf");
  return m;
}

std::string B64(const std::string& s) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < s.size(); i += 3) {
    unsigned v = (unsigned char)s[i] << 16 | (i + 1 < s.size() ? (unsigned char)s[i + 1] << 8 : 0) |
                 (i + 2 < s.size() ? (unsigned char)s[i + 2] : 0);
    out += t[v >> 18];
    out += t[(v >> 12) & 63];
    out += i + 1 < s.size() ? t[(v >> 6) & 63] : '=';
    out += i + 2 < s.size() ? t[v & 63] : '=';
  }
  return out;
}

}  // namespace

TEST(IdSMTP, DeliversAMessageWithTwoAttachmentsOverStartTls) {
  peers::SmtpSink sink(TlsSink());
  TIdSMTP smtp;
  smtp.Host = "127.0.0.1";
  smtp.Port = sink.Port();
  smtp.Username = "nfe@empresa.com.br";
  smtp.Password = "s&nha";
  smtp.UseTLS = TIdUseTLS::utUseRequireTLS;
  smtp.SSLOptions.CAFile = TestPki().caPem;
  smtp.Send(Invoice());

  auto mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1u);
  const auto& m = mails[0];
  EXPECT_TRUE(m.OverTls);
  EXPECT_EQ(m.AuthUser, "nfe@empresa.com.br");
  EXPECT_EQ(m.From, "nfe@empresa.com.br");
  EXPECT_EQ(m.Recipients,
            (std::vector<std::string>{"cliente@exemplo.com.br", "contador@exemplo.com.br", "arquivo@empresa.com.br"}));
  EXPECT_EQ(m.Data.find("arquivo@empresa.com.br"), std::string::npos) << "Bcc leaked into the headers";
  EXPECT_NE(m.Data.find("Subject: =?UTF-8?B?" + B64("NF-e nº 1234 - Série 1") + "?="), std::string::npos);
  EXPECT_NE(m.Data.find("Cc: \"Contador\" <contador@exemplo.com.br>"), std::string::npos);
  EXPECT_NE(m.Data.find("multipart/mixed"), std::string::npos);
  for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
           {"35240112345678000195550010000012341000012345-nfe.xml", "<nfeProc>ção</nfeProc>"},
           {"danfe.pdf", std::string("%PDF-1.4\0\xff\x01", 11)}}) {
    SCOPED_TRACE(name);
    EXPECT_NE(m.Data.find("filename=\"" + name + "\""), std::string::npos);
    EXPECT_NE(m.Data.find(B64(content)), std::string::npos);
  }
}

TEST(IdSMTP, FailuresAreReportedNotSwallowed) {
  peers::SmtpSink sink(TlsSink());
  peers::SmtpSink plain;  // offers no STARTTLS
  struct Case {
    std::string name;
    int port;
    std::string password;
    bool trustCa;
    TIdUseTLS tls;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"wrong password", sink.Port(), "errada", true, TIdUseTLS::utUseRequireTLS, "EIdSMTPReplyError"},
      {"untrusted server", sink.Port(), "s&nha", false, TIdUseTLS::utUseRequireTLS, "EIdTLSError"},
      {"TLS required, none offered", plain.Port(), "", true, TIdUseTLS::utUseRequireTLS, "EIdTLSError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdSMTP smtp;
    smtp.Host = "127.0.0.1";
    smtp.Port = c.port;
    if (!c.password.empty()) smtp.Username = "nfe@empresa.com.br", smtp.Password = c.password;
    smtp.UseTLS = c.tls;
    if (c.trustCa) smtp.SSLOptions.CAFile = TestPki().caPem;
    try {
      smtp.Send(Invoice());
      ADD_FAILURE() << "no exception";
    } catch (const EIdException& e) {
      EXPECT_STREQ(e.ClassName(), c.expected) << e.Message();
      EXPECT_EQ(e.Message().find(c.password.empty() ? "\x01" : c.password), std::string::npos);
    }
  }
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_TRUE(plain.Messages().empty());
}

TEST(IdMessage, LineBreakInAnAddressIsRefused) {
  TIdMessage m = Invoice();
  m.Recipients.push_back({"x@y.com\r\nBcc: alvo@z.com", ""});
  EXPECT_THROW(m.ToMime(), EIdException);
  EXPECT_THROW(m.EnvelopeRecipients(), EIdException);
}
