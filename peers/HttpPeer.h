#pragma once
// A loopback HTTP(S) server for tests: scripted answers, every request recorded.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace peers {

// One request as the peer received it.
struct RecordedRequest {
  std::string Method;
  std::string Path;    // without the query
  std::string Target;  // as sent, with the query
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  std::string ClientCertSubject;  // the TLS client certificate's subject, empty without one
  // The first value of a header, case-insensitive; empty when absent.
  std::string Header(const std::string& name) const;
  // The value of a query or form parameter.
  std::map<std::string, std::string> Params;
};

// What the peer answers.
struct PeerReply {
  int Status = 200;
  std::string Body;
  std::string ContentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> Headers;
  int DelayMs = 0;              // wait before answering (cut short when the peer stops)
  bool DropConnection = false;  // send the headers, then close the connection without the body
  int DripMs = 0;               // send the body one byte at a time, this long apart
  std::size_t StreamBytes = 0;  // instead of Body: this many bytes made as they go, chunked, no length
};

// How the peer listens.
struct HttpPeerOptions {
  bool Tls = false;
  std::string CertFile;       // PEM server certificate (Tls)
  std::string KeyFile;        // PEM private key (Tls)
  std::string ClientCAFile;   // when set, a client certificate issued by this CA is required
  int MaxLifetimeMs = 60000;  // the peer stops by itself after this long
};

using PeerHandler = std::function<PeerReply(const RecordedRequest&)>;

// An HTTP or HTTPS server on 127.0.0.1 with a free port; stopped by its destructor.
class HttpPeer {
 public:
  explicit HttpPeer(HttpPeerOptions options = {});
  ~HttpPeer();
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  // The port it listens on.
  int Port() const { return port_; }
  // "http(s)://127.0.0.1:<port>" followed by the path.
  std::string Url(const std::string& path = "") const;
  // Answers requests of a method ("*" for any) and exact path ("*" for any) with a handler.
  void On(const std::string& method, const std::string& path, PeerHandler handler);
  // Answers with a fixed reply.
  void Reply(const std::string& method, const std::string& path, PeerReply reply);
  // Every request received so far, in order.
  std::vector<RecordedRequest> Requests() const;
  // The last request received (an empty one when none).
  RecordedRequest LastRequest() const;
  // Stops listening and waits for the server thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace peers
