// The Indy-shaped HTTP client against a loopback peer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/net/IdHTTP.h"
#include "platform/net/NetExceptions.h"
#include "peers/HttpPeer.h"

using namespace net;
using peers::HttpPeer;
using peers::PeerReply;

namespace {

PeerReply Echo(const peers::RecordedRequest& r) { return PeerReply{200, r.Method + ":" + r.Body}; }

}  // namespace

TEST(IdHTTP, EachVerbCarriesItsBodyAndTheConfiguredHeaders) {
  HttpPeer peer;
  peer.On("*", "*", Echo);
  TIdHTTP http;
  http.Request.AcceptLanguage = "pt-br";
  http.Request.ContentEncoding = "UFT-8";  // sent as the screens set it
  http.Request.CustomHeaders = {"Cookie: EdocAPIWeb=cnpj=1&grupo=g&usuario=u&senha=a&b;c;"};
  struct Case {
    std::string method, body, answer;
  };
  const std::vector<Case> cases = {
      {"GET", "", "GET:"},
      {"POST", "a=1", "POST:a=1"},
      {"PUT", "{\"x\":1}", "PUT:{\"x\":1}"},
      {"DELETE", "{\"id\":7}", "DELETE:{\"id\":7}"},
      {"DELETE", "", "DELETE:"},
      {"PATCH", "p", "PATCH:p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.body);
    std::string url = peer.Url("/EdocAPIWeb/x");
    std::string got = c.method == "GET"      ? http.Get(url)
                      : c.method == "POST"   ? http.Post(url, c.body)
                      : c.method == "PUT"    ? http.Put(url, c.body)
                      : c.method == "DELETE" ? http.Delete(url, c.body)
                                             : http.Patch(url, c.body);
    EXPECT_EQ(got, c.answer);
    EXPECT_EQ(http.ResponseCode(), 200);
    auto last = peer.LastRequest();
    EXPECT_EQ(last.Header("Cookie"), "EdocAPIWeb=cnpj=1&grupo=g&usuario=u&senha=a&b;c;");
    EXPECT_EQ(last.Header("Accept-Language"), "pt-br");
    EXPECT_EQ(last.Header("Content-Encoding"), "UFT-8");
    EXPECT_EQ(last.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(last.Header("Authorization"), "");
  }
}

TEST(IdHTTP, ErrorStatusRaisesProtocolExceptionWithCodeAndBody) {
  HttpPeer peer;
  peer.Reply("GET", "/404", {404, "{\"status\":\"Erro\"}"});
  peer.Reply("GET", "/403", {403, ""});
  peer.Reply("GET", "/500", {500, "falhou"});
  peer.Reply("GET", "/302", {302, "", "text/plain", {{"Location", "/ok"}}});
  peer.Reply("GET", "/ok", {200, "fim"});
  struct Case {
    std::string path;
    int code;
    std::string body;
  };
  TIdHTTP http;
  for (const Case& c : std::vector<Case>{
           {"/404", 404, "{\"status\":\"Erro\"}"}, {"/403", 403, ""}, {"/500", 500, "falhou"}, {"/302", 302, ""}}) {
    SCOPED_TRACE(c.path);
    try {
      http.Get(peer.Url(c.path));
      ADD_FAILURE() << "no exception";
    } catch (const EIdHTTPProtocolException& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_EQ(e.ErrorMessage(), c.body);
      EXPECT_NE(e.Message().find(std::to_string(c.code)), std::string::npos) << e.Message();
    }
  }
  http.HandleRedirects = true;
  EXPECT_EQ(http.Get(peer.Url("/302")), "fim");
}

TEST(IdHTTP, RefusedConnectionCarriesTheSocketCodeWhereCallersReadIt) {
  // A bound socket that never listens: connecting to it is refused at once.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  TIdHTTP http;
  try {
    http.Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    ADD_FAILURE() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.LastError(), 10061);
    // Characters 16 to 20 of the trimmed text hold the code.
    EXPECT_EQ(e.Message().substr(15, 5), "10061");
  }
  close(fd);
}

TEST(IdHTTP, SilentPeerEndsInReadTimeoutNotSocketError) {
  HttpPeer peer;
  peer.Reply("GET", "/slow", {200, "tarde", "text/plain", {}, 5000});
  peer.Reply("GET", "/fast", {200, "cedo"});
  TIdHTTP http;
  http.ReadTimeout = 1000;
  EXPECT_THROW(http.Get(peer.Url("/slow")), EIdReadTimeout);
  // On a connection kept from an earlier exchange (no connect time of its own) the time-out is still
  // the answer's, never "Tempo esgotado ao conectar".
  EXPECT_EQ(http.Get(peer.Url("/fast")), "cedo");
  try {
    http.Get(peer.Url("/slow"));
    ADD_FAILURE() << "no exception";
  } catch (const EIdReadTimeout& e) {
    EXPECT_EQ(e.Message().find("Tempo esgotado aguardando a resposta de "), 0u) << e.Message();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

TEST(IdHTTP, CookiesComeBackOnlyWhenAllowed) {
  HttpPeer peer;
  peer.Reply("GET", "/login", {200, "ok", "text/plain", {{"Set-Cookie", "sessao=abc; Path=/"}}});
  peer.Reply("GET", "/next", {200, "ok"});
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow);
    TIdHTTP http;
    http.AllowCookies = allow;
    http.Get(peer.Url("/login"));
    http.Get(peer.Url("/next"));
    EXPECT_EQ(peer.LastRequest().Header("Cookie"), allow ? "sessao=abc" : "");
    EXPECT_EQ(http.Cookies().size(), allow ? 1u : 0u);
  }
}

TEST(IdHTTP, FormPostEncodesValuesOnlyWhenAsked) {
  HttpPeer peer;
  peer.On("POST", "/form", Echo);
  TIdHTTP http;
  const std::vector<std::string> fields = {"nome=José & Cia", "obs=a+b=c"};
  EXPECT_EQ(http.PostForm(peer.Url("/form"), fields), "POST:nome=Jos%C3%A9%20%26%20Cia&obs=a%2Bb%3Dc");
  EXPECT_EQ(peer.LastRequest().Header("Content-Type"), "application/x-www-form-urlencoded");
  http.ForceEncodeParams = false;
  EXPECT_EQ(http.PostForm(peer.Url("/form"), {"chave=a%20b", "x=1"}), "POST:chave=a%20b&x=1");
  EXPECT_EQ(http.Request.ContentType, "");  // the form's type does not stick
}

TEST(IdHTTP, BasicAuthenticationOnlyWhenSwitchedOn) {
  HttpPeer peer;
  peer.Reply("GET", "/", {200, "ok"});
  TIdHTTP http;
  http.Request.Username = "usuario";
  http.Request.Password = "s3nh@";
  http.Get(peer.Url("/"));
  EXPECT_EQ(peer.LastRequest().Header("Authorization"), "");
  http.Request.BasicAuthentication = true;
  http.Get(peer.Url("/"));
  EXPECT_EQ(peer.LastRequest().Header("Authorization"), "Basic dXN1YXJpbzpzM25oQA==");
}

TEST(IdHTTP, HeaderWithLineBreakIsRefusedBeforeSending) {
  HttpPeer peer;
  TIdHTTP http;
  http.Request.CustomHeaders = {"Cookie: a=1\r\nX-Injected: 1"};
  EXPECT_THROW(http.Get(peer.Url("/")), EIdException);
  EXPECT_TRUE(peer.Requests().empty());
}

TEST(IdHTTP, ProgressReportsAndCanCancel) {
  HttpPeer peer;
  peer.Reply("GET", "/big", {200, std::string(2 << 20, 'x')});
  TIdHTTP http;
  std::int64_t seen = 0;
  http.OnWork = [&](const TransferProgress& p) {
    seen = std::max(seen, p.DownloadNow);
    return true;
  };
  EXPECT_EQ(http.Get(peer.Url("/big")).size(), 2u << 20);
  EXPECT_EQ(seen, 2 << 20);
  http.OnWork = [](const TransferProgress& p) { return p.DownloadNow == 0; };
  EXPECT_THROW(http.Get(peer.Url("/big")), EIdTransferAborted);
}

// An answer over its limit is refused, whether it announces its length or streams without one, and
// the transfer stops near the limit (a peer sending 64 MiB is cut within the first few KiB).
TEST(IdHTTP, AnswerOverItsLimitIsRefusedWithoutReadingItAll) {
  HttpPeer peer;
  peer.Reply("GET", "/stream", PeerReply{.Status = 200, .StreamBytes = std::size_t{64} << 20});
  peer.Reply("GET", "/long", {200, std::string(1025, 'x')});
  peer.Reply("GET", "/exact", {200, std::string(1024, 'x')});
  TIdHTTP http;
  http.MaxResponseSize = 1024;
  std::int64_t seen = 0;
  http.OnWork = [&](const TransferProgress& p) {
    seen = std::max(seen, p.DownloadNow);
    return true;
  };
  for (const char* path : {"/stream", "/long"}) {
    SCOPED_TRACE(path);
    seen = 0;
    try {
      http.Get(peer.Url(path));
      ADD_FAILURE() << "no exception";
    } catch (const EIdResponseTooLarge& e) {
      EXPECT_EQ(e.Message(), "A resposta de " + peer.Url(path) + " excede o limite de 1 KiB.");
    }
    EXPECT_LT(seen, 1 << 20);
  }
  EXPECT_EQ(http.Get(peer.Url("/exact")).size(), 1024u);  // the limit itself is allowed
}

// The time-out bounds the whole answer: a peer that drips a byte every 100 ms (never silent long
// enough for a per-byte time-out) is cut at the 500 ms time-out instead of holding the call 10 s.
TEST(IdHTTP, DrippingPeerIsCutAtTheTimeOut) {
  HttpPeer peer;
  peer.Reply("GET", "/drip", PeerReply{.Status = 200, .Body = std::string(100, 'x'), .DripMs = 100});
  TIdHTTP http;
  http.ReadTimeout = 500;
  const auto start = std::chrono::steady_clock::now();
  try {
    http.Get(peer.Url("/drip"));
    ADD_FAILURE() << "no exception";
  } catch (const EIdReadTimeout& e) {
    EXPECT_EQ(e.Message(), "Tempo esgotado aguardando a resposta de " + peer.Url("/drip") + ".");
  }
  // Generous for a loaded machine; the drip alone would take 10 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
