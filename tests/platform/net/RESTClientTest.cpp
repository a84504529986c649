// The REST-shaped client against a loopback peer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/net/RESTClient.h"
#include "peers/HttpPeer.h"

using namespace net;
using peers::HttpPeer;
using peers::PeerReply;

// Runs the REST client against an HTTP peer on the same machine and checks both sides of an
// exchange: what the peer recorded and what the response object holds afterwards. A test registers
// replies, points a client at the peer, ties client and response to a request and calls Execute,
// which fills that response with the answer. In this first test one request object serves five
// methods in turn, so ResetToDefaults has to come first in the loop, or parameters and body of the
// previous case would carry over. The later tests cover error statuses, authenticators, the token
// grant, multipart forms and redirects.
TEST(RESTClient, UrlBodyAndMethodReachThePeer) {
  HttpPeer peer;
  peer.On("*", "*", [](const peers::RecordedRequest&) { return PeerReply{201, "{\"ok\":true}", "application/json"}; });
  TRESTClient client(peer.Url("/api/"));
  TRESTResponse response;
  TRESTRequest request(&client, &response);
  struct Case {
    TRESTRequestMethod method;
    std::string name, resource, target;
  };
  // The slash in 42/7 has to become %2F, or the value would split into two path segments. A
  // leading slash in the resource must not double the one that ends the base address, and a query
  // written into the resource itself is kept, as PATCH shows.
  const std::vector<Case> cases = {
      {TRESTRequestMethod::rmGET, "GET", "Transacao/{id}", "/api/Transacao/42%2F7?filtro=a%20b"},
      {TRESTRequestMethod::rmPOST, "POST", "/Transacao/{id}", "/api/Transacao/42%2F7"},
      {TRESTRequestMethod::rmPUT, "PUT", "Transacao", "/api/Transacao"},
      {TRESTRequestMethod::rmDELETE, "DELETE", "Transacao", "/api/Transacao?filtro=a%20b"},
      {TRESTRequestMethod::rmPATCH, "PATCH", "Transacao?x=1", "/api/Transacao?x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    request.ResetToDefaults();
    request.Method = c.method;
    request.Resource = c.resource;
    request.AddParameter("id", "42/7", TRESTRequestParameterKind::pkURLSEGMENT);
    // Given without a kind, the parameter travels in the query string for these two methods, which
    // is why just their expected targets end in filtro=a%20b.
    if (c.method == TRESTRequestMethod::rmGET || c.method == TRESTRequestMethod::rmDELETE)
      request.AddParameter("filtro", "a b");
    request.AddParameter("X-Empresa", "1", TRESTRequestParameterKind::pkHTTPHEADER);
    // The body goes with every method, GET and DELETE included.
    request.AddBody("{\"pedido\":1}");
    request.Execute();
    EXPECT_EQ(response.StatusCode, 201);
    EXPECT_EQ(response.Content, "{\"ok\":true}");
    EXPECT_EQ(response.ContentType, "application/json");
    auto last = peer.LastRequest();
    EXPECT_EQ(last.Method, c.name);
    EXPECT_EQ(last.Target, c.target);
    // The peer's server library does not read GET bodies; the announced length shows it was sent.
    if (c.method == TRESTRequestMethod::rmGET) EXPECT_EQ(last.Header("Content-Length"), "12");
    else EXPECT_EQ(last.Body, "{\"pedido\":1}");
    EXPECT_EQ(last.Header("Content-Type"), "application/json");
    EXPECT_EQ(last.Header("X-Empresa"), "1");
  }
}

TEST(RESTClient, ErrorStatusFillsTheResponseWithoutRaising) {
  HttpPeer peer;
  peer.Reply("GET", "/x", {404, ""});
  peer.Reply("POST", "/x", {500, "{\"message\":\"falha\"}"});
  TRESTClient client(peer.Url());
  TRESTResponse response;
  TRESTRequest request(&client, &response);
  request.Resource = "x";
  request.Execute();
  // An error status is an ordinary result here: Execute returns, and the caller has to look at
  // StatusCode.
  EXPECT_EQ(response.StatusCode, 404);
  EXPECT_EQ(response.Content, "");
  request.Method = TRESTRequestMethod::rmPOST;
  request.Execute();
  EXPECT_EQ(response.StatusCode, 500);
  EXPECT_EQ(response.Content, "{\"message\":\"falha\"}");
}

TEST(RESTClient, AuthenticatorsAndRedirects) {
  HttpPeer peer;
  peer.Reply("GET", "/old", {301, "", "text/plain", {{"Location", "/new"}}});
  peer.Reply("GET", "/new", {200, "novo"});
  TRESTClient client(peer.Url());
  TRESTResponse response;
  TRESTRequest request(&client, &response);
  request.Resource = "old";

  THTTPBasicAuthenticator basic("loja", "segredo");
  client.Authenticator = &basic;
  request.Execute();
  EXPECT_EQ(response.Content, "novo");  // redirects are followed by default
  // The last request is the one for /new, so this also shows that the credentials go along with a
  // redirect inside the same server. The value is user name, colon and password in Base64.
  EXPECT_EQ(peer.LastRequest().Header("Authorization"), "Basic bG9qYTpzZWdyZWRv");

  TOAuth2Authenticator oauth;
  oauth.AccessToken = "tok123";
  client.Authenticator = &oauth;
  request.Execute();
  EXPECT_EQ(peer.LastRequest().Header("Authorization"), "Bearer tok123");

  client.HandleRedirects = false;
  request.Execute();
  EXPECT_EQ(response.StatusCode, 301);
}

TEST(RESTClient, OAuth2PasswordGrantObtainsTheTokenOrReportsTheRefusal) {
  HttpPeer peer;
  // The handler accepts one exact combination: password grant, user, password, and the client's id
  // and secret as a Basic header. The ampersand in the password would cut the form field short if
  // it were sent unencoded, and the comparison would fail.
  peer.On("POST", "/token", [](const peers::RecordedRequest& r) {
    bool good = r.Params.count("grant_type") && r.Params.at("grant_type") == "password" &&
                r.Params.at("username") == "op" && r.Params.at("password") == "p&ss" &&
                r.Header("Authorization") == "Basic Y2xpOnNlYw==";
    if (!good)
      return PeerReply{400, "{\"error\":\"invalid_grant\",\"error_description\":\"Usuário inválido\"}",
                       "application/json"};
    return PeerReply{200, "{\"access_token\":\"AT\",\"token_type\":\"bearer\",\"expires_in\":3600}",
                     "application/json"};
  });
  TOAuth2Authenticator oauth;
  oauth.TokenEndpoint = peer.Url("/token");
  oauth.ClientID = "cli";
  oauth.ClientSecret = "sec";
  oauth.RequestPasswordGrant("op", "p&ss");
  EXPECT_EQ(oauth.AccessToken, "AT");
  EXPECT_EQ(oauth.ExpiresInSeconds, 3600);

  // The copy keeps endpoint, client id and secret, so the wrong password is the one difference.
  // Its token is cleared because the copy brought AT along, and the last check expects that a
  // refusal leaves the token empty.
  TOAuth2Authenticator refused = oauth;
  refused.AccessToken.clear();
  try {
    refused.RequestPasswordGrant("op", "wrong");
    ADD_FAILURE() << "no exception";
  } catch (const ERESTException& e) {
    EXPECT_NE(e.Message().find("Usuário inválido"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(refused.AccessToken, "");
}

TEST(RESTClient, MultipartFieldsAndFiles) {
  HttpPeer peer;
  peer.Reply("POST", "/upload", {200, "ok"});
  auto dir = std::filesystem::temp_directory_path() / ("korda-net-rest-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the request needs it.
  std::ofstream(dir / "nota.xml") << "<NFe/>";
  TRESTClient client(peer.Url());
  TRESTResponse response;
  TRESTRequest request(&client, &response);
  request.Method = TRESTRequestMethod::rmPOST;
  request.Resource = "upload";
  request.AddField("cnpj", "12345678000195");
  request.AddFile("arquivo", (dir / "nota.xml").string(), "application/xml");
  request.AddParameter("modelo", "55");  // a plain parameter joins the multipart form
  request.Execute();
  auto last = peer.LastRequest();
  EXPECT_NE(last.Header("Content-Type").find("multipart/form-data"), std::string::npos);
  EXPECT_EQ(last.Params["cnpj"], "12345678000195");
  EXPECT_EQ(last.Params["arquivo"], "<NFe/>");
  EXPECT_EQ(last.Params["modelo"], "55");
  std::filesystem::remove_all(dir);
}

// Redirects stay on the address called: another port, host or scheme is refused before anything is
// sent there; the same origin, relative or written out, is still followed.
TEST(RESTClient, RedirectNeverLeavesTheConfiguredHost) {
  // The two servers differ in port alone. The second would answer whatever reaches it, so its
  // empty request list at the end proves that nothing was sent there.
  HttpPeer peer, other;
  other.Reply("*", "*", {200, "outro servidor"});
  peer.Reply("GET", "/new", {200, "novo"});
  const std::string port = std::to_string(peer.Port());
  struct Case {
    std::string location;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"/new", true},
      {"http://127.0.0.1:" + port + "/new", true},
      {"HTTP://127.0.0.1:" + port + "/new", true},
      {other.Url("/alvo"), false},                      // another port
      {"http://localhost:" + port + "/new", false},     // another host name, even for the same machine
      {"https://127.0.0.1:" + port + "/new", false},    // another scheme
      {"ftp://127.0.0.1:" + port + "/new", false},
  };
  TRESTClient client(peer.Url());
  // 1 << 10 is 1024 bytes: plenty for the short replies in the loop, but half of the 2048-byte
  // answer used at the end.
  client.MaxResponseSize = 1 << 10;
  TRESTResponse response;
  TRESTRequest request(&client, &response);
  request.Resource = "old";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    peer.Reply("GET", "/old", {302, "", "text/plain", {{"Location", c.location}}});
    // Counting from here, a followed redirect adds two requests, /old and then /new, while a
    // refused one adds just /old.
    const size_t before = peer.Requests().size();
    if (c.followed) {
      request.Execute();
      EXPECT_EQ(response.Content, "novo");
      EXPECT_EQ(peer.Requests().size(), before + 2);
      continue;
    }
    try {
      request.Execute();
      ADD_FAILURE() << "followed";
    } catch (const EIdRedirectRefused& e) {
      EXPECT_EQ(e.Message().find("Redirecionamento recusado: " + peer.Url("/old") + " redireciona para outro servidor"),
                0u)
          << e.Message();
    }
    EXPECT_EQ(peer.Requests().size(), before + 1);
  }
  EXPECT_TRUE(other.Requests().empty());
  // The client's own limit reaches the exchange.
  peer.Reply("GET", "/old", {200, std::string(2048, 'x')});
  EXPECT_THROW(request.Execute(), EIdResponseTooLarge);
}
