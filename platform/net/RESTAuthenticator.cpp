#include "platform/net/RESTAuthenticator.h"

#include <nlohmann/json.hpp>

#include "platform/net/RESTClient.h"

namespace net {

void THTTPBasicAuthenticator::Authenticate(HttpRequest& request) {
  request.Username = Username;
  request.Password = Password;
}

void TOAuth2Authenticator::Authenticate(HttpRequest& request) {
  if (AccessToken.empty()) return;
  std::string type = TokenType == TOAuth2TokenType::ttBEARER ? "Bearer " : "";
  request.Headers.emplace_back("Authorization", type + AccessToken);
}

void TOAuth2Authenticator::ResetToDefaults() { *this = TOAuth2Authenticator{}; }

void TOAuth2Authenticator::RequestPasswordGrant(const std::string& username, const std::string& password) {
  if (TokenEndpoint.empty()) throw ERESTException("Endereço do token OAuth2 não informado.");
  HttpRequest rq;
  rq.Method = "POST";
  rq.Url = TokenEndpoint;
  rq.Tls = SSLOptions;
  rq.ConnectTimeoutMs = TimeoutMs;
  rq.ReadTimeoutMs = TimeoutMs;
  rq.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  rq.Headers.emplace_back("Accept", "application/json");
  rq.Body = "grant_type=password&username=" + UrlEncode(username) + "&password=" + UrlEncode(password);
  if (!Scope.empty()) rq.Body += "&scope=" + UrlEncode(Scope);
  if (!ClientID.empty()) {
    // Client credentials travel as Basic authentication, as RFC 6749 prefers.
    rq.Username = ClientID;
    rq.Password = ClientSecret;
  }
  rq.HasBody = true;
  CurlSession session;
  HttpResponse r = session.Perform(rq);
  nlohmann::json answer = nlohmann::json::parse(r.Body, nullptr, false);
  if (r.StatusCode < 200 || r.StatusCode > 299 || !answer.is_object() || !answer.contains("access_token") ||
      !answer["access_token"].is_string()) {
    std::string why =
        answer.is_object() && answer.contains("error_description") && answer["error_description"].is_string()
            ? answer["error_description"].get<std::string>()
            : r.Body;
    throw ERESTException("Falha ao obter o token OAuth2 (HTTP " + std::to_string(r.StatusCode) + "): " + why);
  }
  AccessToken = answer["access_token"].get<std::string>();
  if (answer.contains("refresh_token") && answer["refresh_token"].is_string())
    RefreshToken = answer["refresh_token"].get<std::string>();
  ExpiresInSeconds =
      answer.contains("expires_in") && answer["expires_in"].is_number_integer() ? answer["expires_in"].get<long>() : 0;
  TokenType = TOAuth2TokenType::ttBEARER;
}

}  // namespace net
