#pragma once
// A JSON answer of a loopback peer.
#include <nlohmann/json.hpp>

#include "peers/HttpPeer.h"

namespace peers {

inline PeerReply JsonReply(int status, const nlohmann::json& body) {
  PeerReply r;
  r.Status = status;
  r.Body = body.dump();
  r.ContentType = "application/json";
  return r;
}

}  // namespace peers
