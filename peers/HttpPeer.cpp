#include "peers/HttpPeer.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace peers {

namespace {
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  auto want = Lower(name);
  for (const auto& [k, v] : Headers)
    if (Lower(k) == want) return v;
  return {};
}

struct HttpPeer::Impl {
  HttpPeerOptions options;
  std::unique_ptr<httplib::Server> server;
  std::thread listener, watchdog;
  mutable std::mutex mu;
  std::condition_variable cv;
  bool stopping = false;
  struct Route {
    std::string method, path;
    PeerHandler handler;
  };
  std::vector<Route> routes;
  std::vector<RecordedRequest> requests;

  void Handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.Method = req.method;
    rec.Path = req.path;
    rec.Target = req.target;
    rec.Body = req.body;
    for (const auto& [k, v] : req.headers) rec.Headers.emplace_back(k, v);
    for (const auto& [k, v] : req.params) rec.Params.emplace(k, v);
    for (const auto& [k, f] : req.files) rec.Params.emplace(k, f.content);
    if (req.ssl) {
      if (X509* cert = SSL_get1_peer_certificate(const_cast<SSL*>(req.ssl))) {
        char buf[512];
        X509_NAME_oneline(X509_get_subject_name(cert), buf, sizeof buf);
        rec.ClientCertSubject = buf;
        X509_free(cert);
      }
    }
    PeerHandler handler;
    {
      std::lock_guard lock(mu);
      requests.push_back(rec);
      for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        if ((it->method == "*" || it->method == req.method) && (it->path == "*" || it->path == req.path)) {
          handler = it->handler;
          break;
        }
      }
    }
    PeerReply reply;
    if (handler) {
      reply = handler(rec);
    } else {
      reply.Status = 404;
      reply.Body = "Not Found";
    }
    if (reply.DelayMs > 0) {
      std::unique_lock lock(mu);
      cv.wait_for(lock, std::chrono::milliseconds(reply.DelayMs), [&] { return stopping; });
    }
    res.status = reply.Status;
    // The server library leaves a GET body unread; close so it is not taken for the next request.
    if (req.method == "GET" && req.get_header_value("Content-Length") != "" &&
        req.get_header_value("Content-Length") != "0")
      res.set_header("Connection", "close");
    for (const auto& [k, v] : reply.Headers) res.set_header(k, v);
    if (reply.DropConnection) {
      // The announced body never comes: the client sees the connection close mid-answer.
      res.set_content_provider(reply.Body.size() + 1, reply.ContentType,
                               [](size_t, size_t, httplib::DataSink&) { return false; });
    } else if (reply.DripMs > 0) {
      // A slow peer: every byte on time for a reader that waits on bytes, the whole far too late.
      res.set_content_provider(reply.Body.size(), reply.ContentType,
                               [this, body = reply.Body, ms = reply.DripMs](size_t at, size_t, httplib::DataSink& sink) {
                                 {
                                   std::unique_lock lock(mu);
                                   if (cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; }))
                                     return false;
                                 }
                                 return sink.write(body.data() + at, 1);
                               });
    } else if (reply.StreamBytes > 0) {
      // A huge answer, never held whole by the peer either.
      res.set_chunked_content_provider(reply.ContentType, [total = reply.StreamBytes](size_t at, httplib::DataSink& sink) {
        static const std::string bloco(64 * 1024, 'x');
        if (at >= total) {
          sink.done();
          return true;
        }
        return sink.write(bloco.data(), std::min(bloco.size(), total - at));
      });
    } else {
      res.set_content(reply.Body, reply.ContentType);
    }
  }
};

HttpPeer::HttpPeer(HttpPeerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  const auto& o = impl_->options;
  if (o.Tls) {
    impl_->server = std::make_unique<httplib::SSLServer>(o.CertFile.c_str(), o.KeyFile.c_str(),
                                                         o.ClientCAFile.empty() ? nullptr : o.ClientCAFile.c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  if (!impl_->server->is_valid()) throw std::runtime_error("peer: invalid server (certificate files?)");
  auto* impl = impl_.get();
  auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->Handle(req, res); };
  // Bodies are read here, not by the library: a form post may carry a whole batch of documents
  // (the document server's NF-e batches of up to 50 invoices), far above the library's 8 KiB
  // limit for the forms it parses itself.
  auto leitor = [impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    httplib::Request copia = req;
    if (req.is_multipart_form_data()) {
      httplib::MultipartFormDataItems itens;
      reader(
          [&](const httplib::MultipartFormData& f) {
            itens.push_back(f);
            return true;
          },
          [&](const char* d, size_t n) {
            itens.back().content.append(d, n);
            return true;
          });
      for (auto& i : itens) copia.files.emplace(i.name, i);
    } else {
      reader([&](const char* d, size_t n) {
        copia.body.append(d, n);
        return true;
      });
      if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        httplib::detail::parse_query_text(copia.body, copia.params);
    }
    impl->Handle(copia, res);
  };
  impl_->server->Get(".*", handler)
      .Post(".*", leitor)
      .Put(".*", handler)
      .Patch(".*", handler)
      .Delete(".*", handler)
      .Options(".*", handler);
  impl_->server->set_read_timeout(5, 0);
  impl_->server->set_write_timeout(5, 0);
  impl_->server->set_keep_alive_timeout(2);
  port_ = impl_->server->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("peer: could not bind 127.0.0.1");
  impl_->listener = std::thread([impl] { impl->server->listen_after_bind(); });
  // stop() only works once the server runs, so wait for it (bounded).
  for (int i = 0; i < 2000 && !impl_->server->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->watchdog = std::thread([impl] {
    std::unique_lock lock(impl->mu);
    if (!impl->cv.wait_for(lock, std::chrono::milliseconds(impl->options.MaxLifetimeMs),
                           [impl] { return impl->stopping; })) {
      impl->stopping = true;
      impl->cv.notify_all();
      lock.unlock();
      impl->server->stop();
    }
  });
}

HttpPeer::~HttpPeer() { Stop(); }

void HttpPeer::Stop() {
  {
    std::lock_guard lock(impl_->mu);
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  if (impl_->watchdog.joinable()) impl_->watchdog.join();
  impl_->server->stop();
  if (impl_->listener.joinable()) impl_->listener.join();
}

std::string HttpPeer::Url(const std::string& path) const {
  return std::string(impl_->options.Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpPeer::On(const std::string& method, const std::string& path, PeerHandler handler) {
  std::lock_guard lock(impl_->mu);
  impl_->routes.push_back({method, path, std::move(handler)});
}

void HttpPeer::Reply(const std::string& method, const std::string& path, PeerReply reply) {
  On(method, path, [reply](const RecordedRequest&) { return reply; });
}

std::vector<RecordedRequest> HttpPeer::Requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests;
}

RecordedRequest HttpPeer::LastRequest() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests.empty() ? RecordedRequest{} : impl_->requests.back();
}

}  // namespace peers
