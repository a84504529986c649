#pragma once
// A loopback SMTP server for tests that keeps every message it receives.
#include <memory>
#include <string>
#include <vector>

namespace peers {

// One message as delivered.
struct ReceivedMail {
  std::string From;                     // MAIL FROM address
  std::vector<std::string> Recipients;  // RCPT TO addresses
  std::string Data;                     // the message text, dot-unstuffed, CRLF lines
  bool OverTls = false;                 // delivered after STARTTLS
  std::string AuthUser;                 // the user that authenticated, empty without AUTH
};

// How the sink behaves.
struct SmtpSinkOptions {
  std::string CertFile;  // PEM; with CertFile and KeyFile the sink can speak TLS
  std::string KeyFile;
  bool OfferStartTls = true;   // false: STARTTLS neither announced nor accepted, even with a certificate
  std::string User, Password;  // when set, AUTH PLAIN/LOGIN with these is required
  int MaxLifetimeMs = 60000;   // stops by itself after this long
};

// An SMTP server on 127.0.0.1 with a free port; stopped by its destructor.
class SmtpSink {
 public:
  explicit SmtpSink(SmtpSinkOptions options = {});
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // The port it listens on.
  int Port() const;
  // The messages received so far.
  std::vector<ReceivedMail> Messages() const;
  // How many AUTH commands came over a connection without TLS (a login sent in clear).
  int ClearTextLogins() const;
  // Stops listening and waits for the server thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace peers
