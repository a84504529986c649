/*
 * Runs a small SMTP server on one background thread and keeps the mail it receives for the caller
 * to read. The constructor binds the socket and starts the thread, Serve accepts clients one after
 * another, and Session runs the command dialogue over a Conn that may switch to TLS midway. Stored
 * messages and the count of logins without TLS are shared with the caller under mu, and the atomic
 * stop flag ends the polling waits. The listening socket and the TLS context are released after
 * the thread has been joined.
 */
#include "peers/SmtpSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/rtl/Base64.h"

namespace peers {

namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Unbase64(const std::string& in) {
  std::string out;
  return rtl::TryBase64Decode(in, out) ? out : std::string();
}

// For a MAIL command with a bracketed address and a trailing SIZE=100 this returns just the
// address; without brackets the whole command line comes back.
std::string Between(const std::string& s) {
  auto a = s.find('<'), b = s.find('>');
  return a == std::string::npos || b == std::string::npos ? s : s.substr(a + 1, b - a - 1);
}

// One client connection, plain or TLS, read line by line with a time limit.
class Conn {
 public:
  Conn(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
  // Conn owns the descriptor: SSL_set_fd does not hand it over, so close is still needed after
  // SSL_free.
  ~Conn() {
    if (ssl_) SSL_free(ssl_);
    close(fd_);
  }
  bool StartTls(SSL_CTX* ctx) {
    ssl_ = SSL_new(ctx);
    SSL_set_fd(ssl_, fd_);
    // Bytes that came in clear ahead of the handshake are dropped, so they are not run as commands
    // received over TLS.
    buf_.clear();
    return SSL_accept(ssl_) == 1;
  }
  bool Tls() const { return ssl_ != nullptr; }
  void Send(const std::string& line) {
    std::string s = line + "\r\n";
    if (ssl_) SSL_write(ssl_, s.data(), static_cast<int>(s.size()));
    else (void)::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
  }
  // A line without its CRLF; false on close, time-out or stop.
  bool ReadLine(std::string& line) {
    for (;;) {
      auto nl = buf_.find("\r\n");
      if (nl != std::string::npos) {
        line = buf_.substr(0, nl);
        buf_.erase(0, nl + 2);
        return true;
      }
      // Bytes OpenSSL has already decrypted do not wake poll, so they are read without waiting.
      if (!(ssl_ && SSL_pending(ssl_) > 0)) {
        int waited = 0;
        for (;;) {
          pollfd p{fd_, POLLIN, 0};
          int r = poll(&p, 1, 100);
          if (r > 0) break;
          // Steps of 100 ms let a stop be noticed soon. A hundred empty steps make the 10 s limit,
          // which starts afresh for each chunk, so a line arriving in pieces can take longer.
          if (r < 0 || stop_ || (waited += 100) >= 10000) return false;
        }
      }
      char chunk[4096];
      int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
      if (n <= 0) return false;
      buf_.append(chunk, n);
    }
  }

 private:
  int fd_;
  const std::atomic<bool>& stop_;
  SSL* ssl_ = nullptr;
  std::string buf_;
};

}  // namespace

struct SmtpSink::Impl {
  SmtpSinkOptions options;
  int listenFd = -1;
  int port = 0;
  SSL_CTX* ctx = nullptr;
  std::atomic<bool> stop{false};
  std::thread thread;
  mutable std::mutex mu;
  std::vector<ReceivedMail> messages;
  int clearTextLogins = 0;
  std::chrono::steady_clock::time_point deadline;

  void Serve() {
    // A client that drops the connection mid-answer must not kill the process: a TLS write to a
    // closed socket raises SIGPIPE in the writing thread, so this thread keeps it blocked and the
    // write fails with EPIPE instead (the plain-text road sends with MSG_NOSIGNAL).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // One client is served at a time while others wait in the listen queue. The deadline is tested
    // between sessions and does not cut one short.
    while (!stop && std::chrono::steady_clock::now() < deadline) {
      pollfd p{listenFd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      int fd = accept(listenFd, nullptr, nullptr);
      if (fd < 0) continue;
      Conn conn(fd, stop);
      Session(conn);
    }
  }

  void Session(Conn& c) {
    c.Send("220 127.0.0.1 ESMTP sink");
    ReceivedMail mail;
    std::string authUser;
    bool authed = options.User.empty();
    std::string line;
    while (c.ReadLine(line)) {
      std::string cmd = Upper(line.substr(0, line.find(' ')));
      if (cmd == "EHLO") {
        c.Send("250-127.0.0.1");
        if (ctx && options.OfferStartTls && !c.Tls()) c.Send("250-STARTTLS");
        if (!options.User.empty()) c.Send("250-AUTH PLAIN LOGIN");
        c.Send("250 8BITMIME");
      } else if (cmd == "HELO") {
        c.Send("250 127.0.0.1");
      } else if (cmd == "STARTTLS" && ctx && options.OfferStartTls && !c.Tls()) {
        c.Send("220 Ready to start TLS");
        if (!c.StartTls(ctx)) return;
      } else if (cmd == "AUTH") {
        // Counted before the credentials are looked at, so failed attempts count too.
        if (!c.Tls()) {
          std::lock_guard lock(mu);
          ++clearTextLogins;
        }
        std::string rest = line.size() > 5 ? line.substr(5) : "";
        std::string mech = Upper(rest.substr(0, rest.find(' ')));
        std::string user, pass;
        if (mech == "PLAIN") {
          std::string arg = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
          if (arg.empty()) {
            c.Send("334 ");
            if (!c.ReadLine(arg)) return;
          }
          std::string dec = Unbase64(arg);  // authzid \0 user \0 password
          // If the decoded bytes are NUL, "user", NUL, "pw", the NULs sit at 0 and 5, which gives
          // user "user" and password "pw". With fewer than two NULs both stay empty.
          auto a = dec.find('\0'), b = dec.find('\0', a + 1);
          if (a != std::string::npos && b != std::string::npos)
            user = dec.substr(a + 1, b - a - 1), pass = dec.substr(b + 1);
        } else if (mech == "LOGIN") {
          std::string u, p;
          c.Send("334 VXNlcm5hbWU6");
          if (!c.ReadLine(u)) return;
          c.Send("334 UGFzc3dvcmQ6");
          if (!c.ReadLine(p)) return;
          user = Unbase64(u), pass = Unbase64(p);
        }
        // With no configured user this test cannot pass: AUTH gets 535, although MAIL is accepted
        // without it.
        if (!options.User.empty() && user == options.User && pass == options.Password) {
          authed = true;
          authUser = user;
          c.Send("235 Authentication successful");
        } else {
          c.Send("535 Authentication failed");
        }
      } else if (cmd == "MAIL") {
        if (!authed) {
          c.Send("530 Authentication required");
          continue;
        }
        mail = ReceivedMail{};
        mail.From = Between(line);
        c.Send("250 OK");
      } else if (cmd == "RCPT") {
        mail.Recipients.push_back(Between(line));
        c.Send("250 OK");
      } else if (cmd == "DATA") {
        if (mail.Recipients.empty()) {
          c.Send("554 No valid recipients");
          continue;
        }
        c.Send("354 End data with <CR><LF>.<CR><LF>");
        std::string data;
        bool done = false;
        while (c.ReadLine(line)) {
          if (line == ".") {
            done = true;
            break;
          }
          // The sender doubles a leading dot, so "..x" is stored as ".x". ReadLine removed the
          // CRLF, which is put back here.
          data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
        }
        // A connection lost before the final dot leaves nothing stored.
        if (!done) return;
        mail.Data = std::move(data);
        mail.OverTls = c.Tls();
        mail.AuthUser = authUser;
        {
          // Stored before the 250 goes out, so a client that has its confirmation can count on the
          // message being in Messages.
          std::lock_guard lock(mu);
          messages.push_back(mail);
        }
        c.Send("250 OK queued");
      } else if (cmd == "RSET") {
        mail = ReceivedMail{};
        c.Send("250 OK");
      } else if (cmd == "NOOP") {
        c.Send("250 OK");
      } else if (cmd == "QUIT") {
        c.Send("221 Bye");
        return;
      } else {
        c.Send("502 Command not implemented");
      }
    }
  }
};

SmtpSink::SmtpSink(SmtpSinkOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  if (!impl_->options.CertFile.empty()) {
    impl_->ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(impl_->ctx, impl_->options.CertFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(impl_->ctx, impl_->options.KeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
      throw std::runtime_error("smtp sink: bad certificate files");
  }
  impl_->listenFd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(impl_->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still zero, so the system picks a free port; getsockname can read it back only
  // after bind.
  if (bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(impl_->listenFd, 8) != 0)
    throw std::runtime_error("smtp sink: could not listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  impl_->port = ntohs(addr.sin_port);
  impl_->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(impl_->options.MaxLifetimeMs);
  // The thread works on the heap object, whose address stays put, and Stop joins it before impl_
  // is freed.
  auto* impl = impl_.get();
  impl_->thread = std::thread([impl] { impl->Serve(); });
}

// A running session may still use ctx, so the thread is joined before the context is freed.
SmtpSink::~SmtpSink() {
  Stop();
  if (impl_->ctx) SSL_CTX_free(impl_->ctx);
}

// The flag is set before the join, which would otherwise wait for the deadline. The socket is
// closed after it, so Serve does not poll a closed descriptor. The two guards let the destructor
// call this again after an explicit Stop.
void SmtpSink::Stop() {
  impl_->stop = true;
  if (impl_->thread.joinable()) impl_->thread.join();
  if (impl_->listenFd >= 0) {
    close(impl_->listenFd);
    impl_->listenFd = -1;
  }
}

int SmtpSink::ClearTextLogins() const {
  std::lock_guard lock(impl_->mu);
  return impl_->clearTextLogins;
}

int SmtpSink::Port() const { return impl_->port; }

std::vector<ReceivedMail> SmtpSink::Messages() const {
  std::lock_guard lock(impl_->mu);
  return impl_->messages;
}

}  // namespace peers
