#pragma once
// Authenticators a REST client applies to each request (Basic, OAuth2 Bearer).
#include <string>

#include "platform/net/CurlSession.h"
#include "platform/net/TlsSettings.h"

namespace net {

// Something that adds credentials to an outgoing request.
class TCustomAuthenticator {
 public:
  virtual ~TCustomAuthenticator() = default;
  // Adds the credentials to the request about to be sent.
  virtual void Authenticate(HttpRequest& request) = 0;
  // Clears the credentials.
  virtual void ResetToDefaults() = 0;
};

// HTTP Basic authentication with a user name and password.
class THTTPBasicAuthenticator : public TCustomAuthenticator {
 public:
  THTTPBasicAuthenticator() = default;
  THTTPBasicAuthenticator(std::string user, std::string password)
      : Username(std::move(user)), Password(std::move(password)) {}
  std::string Username;
  std::string Password;  // never logged
  void Authenticate(HttpRequest& request) override;
  void ResetToDefaults() override { Username.clear(), Password.clear(); }
};

// How the OAuth2 access token is presented.
enum class TOAuth2TokenType { ttNONE, ttBEARER };

// OAuth2: presents an access token and can obtain one with the password grant.
class TOAuth2Authenticator : public TCustomAuthenticator {
 public:
  std::string AccessToken;  // never logged
  std::string RefreshToken;
  TOAuth2TokenType TokenType = TOAuth2TokenType::ttBEARER;
  long ExpiresInSeconds = 0;  // as the token endpoint said; 0 when unknown
  std::string TokenEndpoint;
  std::string ClientID;
  std::string ClientSecret;  // never logged
  std::string Scope;
  TlsSettings SSLOptions;
  long TimeoutMs = 30000;

  void Authenticate(HttpRequest& request) override;
  void ResetToDefaults() override;
  // Asks TokenEndpoint for a token with the resource-owner password grant and keeps it;
  // raises ERESTException with the server's answer when it is refused.
  void RequestPasswordGrant(const std::string& username, const std::string& password);
};

}  // namespace net
