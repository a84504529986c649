// Mail through the SMTP client into the loopback sink.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/net/IdSMTP.h"
#include "platform/net/NetExceptions.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Encoding.h"
#include "peers/SmtpSink.h"
#include "tests/platform/net/TestPki.h"
#include "tests/support/ScopedLocale.h"

using namespace net;

namespace {

// Sends a sample invoice mail through the SMTP client into a loopback sink and checks what
// arrived, or that nothing did. TlsSink and Invoice build the two ends: a server with a
// certificate and one login, and a message with To, Cc, Bcc and two attachments. The delivery test
// compares envelope, headers and attachments with that message; the failure test runs a table of
// settings and expects a given exception class and empty sinks. The last two tests call the header
// encoder and the message's own address checks directly, without a server.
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
  // The length is given because the bytes contain a zero: 8 for %PDF-1.4 plus 3 more make 11.
  // Built from the bare literal, the string would end after the eighth byte.
  m.AddAttachment("danfe.pdf", std::string("%PDF-1.4\0\xff\x01", 11), "application/pdf");
  return m;
}

std::string B64(const std::string& s) { return rtl::Base64Encode(s); }

}  // namespace

TEST(IdSMTP, DeliversAMessageWithTwoAttachmentsOverStartTls) {
  // Under this locale, locale-aware day and month names would come out in Portuguese; the
  // expression for Date further down accepts the English ones alone.
  const test_support::ScopedLocale ptBr({"pt_BR.UTF-8"});
  peers::SmtpSink sink(TlsSink());
  TIdSMTP smtp;
  smtp.Host = "127.0.0.1";
  smtp.Port = sink.Port();
  smtp.Username = "nfe@empresa.com.br";
  smtp.Password = "s&nha";
  smtp.SSLOptions.CAFile = TestPki().caPem;
  smtp.SSLOptions.CRLFile = TestPki().crlDer;  // the server's certificate is not listed
  for (TIdUseTLS tls : {TIdUseTLS::utUseRequireTLS, TIdUseTLS::utUseExplicitTLS}) {
    smtp.UseTLS = tls;
    smtp.Send(Invoice());
  }

  auto mails = sink.Messages();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_TRUE(mails[1].OverTls);
  const auto& m = mails[0];
  EXPECT_TRUE(m.OverTls);
  EXPECT_EQ(m.AuthUser, "nfe@empresa.com.br");
  EXPECT_EQ(m.From, "nfe@empresa.com.br");
  // The envelope lists To, then Cc, then Bcc. The Bcc address has to be here to be delivered to,
  // yet must be missing from the transmitted data.
  EXPECT_EQ(m.Recipients,
            (std::vector<std::string>{"cliente@exemplo.com.br", "contador@exemplo.com.br", "arquivo@empresa.com.br"}));
  EXPECT_EQ(m.Data.find("arquivo@empresa.com.br"), std::string::npos) << "Bcc leaked into the headers";
  // The subject is 24 bytes in UTF-8, so its Base64 form has 32 characters and the encoded word
  // 44. With the 9 of the field name that stays below the 76-character line, so one unfolded word
  // is expected.
  EXPECT_NE(m.Data.find("Subject: =?UTF-8?B?" + B64("NF-e nº 1234 - Série 1") + "?="), std::string::npos);
  EXPECT_NE(m.Data.find("Cc: \"Contador\" <contador@exemplo.com.br>"), std::string::npos);
  EXPECT_NE(m.Data.find("multipart/mixed"), std::string::npos);
  EXPECT_TRUE(std::regex_search(m.Data, std::regex("\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{1,2} "
                                                   "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                   "[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}\r\n")))
      << m.Data.substr(0, 600);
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
  peers::SmtpSinkOptions quietOptions = TlsSink();
  quietOptions.OfferStartTls = false;
  peers::SmtpSink quiet(quietOptions);  // could speak TLS, but does not offer it
  // The .invalid top-level domain is reserved and does not resolve, so a case that gets as far as
  // connecting ends in a socket error.
  const std::string nowhere = "smtp.exemplo.invalid";
  struct Case {
    std::string name;
    int port;
    std::string password;
    bool trustCa;
    TIdUseTLS tls;
    const char* expected;
    std::string host = "127.0.0.1";
    bool allowCleartext = false;
    std::string crlFile;
  };
  const std::string emptyCrl = (std::filesystem::path(TestPki().crlPem).parent_path() / "vazia-smtp.crl").string();
  { std::ofstream create(emptyCrl); }
  const std::vector<Case> cases = {
      {"wrong password", sink.Port(), "errada", true, TIdUseTLS::utUseRequireTLS, "EIdSMTPReplyError"},
      {"untrusted server", sink.Port(), "s&nha", false, TIdUseTLS::utUseRequireTLS, "EIdTLSError"},
      {"TLS required, none offered", plain.Port(), "", true, TIdUseTLS::utUseRequireTLS, "EIdTLSError"},
      {"explicit TLS, none offered", quiet.Port(), "s&nha", true, TIdUseTLS::utUseExplicitTLS, "EIdTLSError"},
      {"explicit TLS, no login, none offered", quiet.Port(), "", true, TIdUseTLS::utUseExplicitTLS, "EIdTLSError"},
      // A login in clear to another machine is refused before any connection...
      {"login in clear to another host", 25, "s&nha", true, TIdUseTLS::utNoTLSSupport, "EIdTLSError", nowhere},
      // ...unless the setting named for it allows it: then the attempt goes on (and finds no host).
      {"login in clear allowed", 25, "s&nha", true, TIdUseTLS::utNoTLSSupport, "EIdSocketError", nowhere, true},
      // A configured revocation list that holds no list stops the mail before it connects.
      {"empty revocation list", sink.Port(), "s&nha", true, TIdUseTLS::utUseRequireTLS, "EIdTLSError", "127.0.0.1",
       false, emptyCrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdSMTP smtp;
    smtp.Host = c.host;
    smtp.Port = c.port;
    smtp.AllowCleartextLogin = c.allowCleartext;
    // An empty password stands for no login at all: the user name stays unset too.
    if (!c.password.empty()) smtp.Username = "nfe@empresa.com.br", smtp.Password = c.password;
    smtp.UseTLS = c.tls;
    if (c.trustCa) smtp.SSLOptions.CAFile = TestPki().caPem;
    smtp.SSLOptions.CRLFile = c.crlFile;
    try {
      smtp.Send(Invoice());
      ADD_FAILURE() << "no exception";
    } catch (const EIdException& e) {
      EXPECT_STREQ(e.ClassName(), c.expected) << e.Message();
      // The password must not show up in the error text. Searching for an empty string would match
      // at position 0 and fail the check, so rows without a password look for a control character
      // instead.
      EXPECT_EQ(e.Message().find(c.password.empty() ? "\x01" : c.password), std::string::npos);
    }
  }
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_TRUE(plain.Messages().empty());
  EXPECT_TRUE(quiet.Messages().empty());
  EXPECT_EQ(quiet.ClearTextLogins(), 0);
}

TEST(IdSMTP, LoginWithoutTlsOnlyToThisMachine) {
  peers::SmtpSinkOptions o;
  o.User = "nfe@empresa.com.br";
  o.Password = "s&nha";
  peers::SmtpSink sink(o);
  // Neither UseTLS nor AllowCleartextLogin is set: with the defaults, a login in clear goes
  // through because the host is the loopback address.
  TIdSMTP smtp;
  smtp.Host = "127.0.0.1";
  smtp.Port = sink.Port();
  smtp.Username = o.User;
  smtp.Password = o.Password;
  smtp.Send(Invoice());
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].AuthUser, o.User);
}

TEST(IdMessage, HeaderTextIsFoldedIntoEncodedWordsOfWholeCharacters) {
  // Accents (2 bytes), the euro sign (3 bytes) and an emoji (4 bytes) across many word boundaries.
  std::string text;
  // A round adds 40 bytes, or 41 once the number has two digits, so the text has 482. A
  // 75-character word leaves 63 for Base64, usable as 60, which is 45 bytes; at least 11 lines
  // result.
  for (int i = 0; i < 12; ++i) text += "Nota fiscal nº " + std::to_string(i) + " – açúcar € \xF0\x9F\x90\x84 ";
  const std::string field = "Subject: " + EncodeHeaderText(text, 9);
  std::string decoded;
  std::size_t lines = 0;
  for (std::size_t at = 0; at <= field.size();) {
    std::size_t end = field.find("\r\n", at);
    if (end == std::string::npos) end = field.size();
    const std::string line = field.substr(at, end - at);
    ++lines;
    EXPECT_LE(line.size(), 76u) << line;
    const auto open = line.find("=?UTF-8?B?");
    ASSERT_NE(open, std::string::npos) << line;
    const std::string word = line.substr(open);
    EXPECT_LE(word.size(), 75u);
    ASSERT_EQ(word.substr(word.size() - 2), "?=");
    std::string bytes;
    // The opening =?UTF-8?B? takes 10 characters and the closing ?= takes 2, hence the start at 10
    // and the 12 subtracted.
    ASSERT_TRUE(rtl::TryBase64Decode(word.substr(10, word.size() - 12), bytes));
    EXPECT_TRUE(rtl::IsValidUtf8(bytes)) << "a character split between two words";
    decoded += bytes;
    at = end + 2;
  }
  EXPECT_GT(lines, 5u);
  EXPECT_EQ(decoded, text);
  EXPECT_EQ(EncodeHeaderText("NF-e 123"), "NF-e 123");
  // C3 opens a two-byte character that a parenthesis cannot continue, so the text is not valid
  // UTF-8 and is refused rather than encoded.
  EXPECT_THROW(EncodeHeaderText("Nota \xC3("), EIdException);
}

TEST(IdMessage, LineBreakInAnAddressIsRefused) {
  TIdMessage m = Invoice();
  // Written out as it stands, the line break would end the field and turn the rest into a Bcc
  // header of its own.
  m.Recipients.push_back({"x@y.com\r\nBcc: alvo@z.com", ""});
  EXPECT_THROW(m.HeaderFields(), EIdException);
  EXPECT_THROW(m.EnvelopeRecipients(), EIdException);
}
