#pragma once
// What the tour's coupon steps share: the counter's document server of company 44.
#include "host/DemoNFeHomologacao.h"
#include "peers/GestorEdocPeer.h"

namespace host {

// Registers company 44's counter (group "LOJA") at the in-process document server, whose NF-e
// and NFC-e the fiscal kit issues with the tour's component h, and points the company's
// parameters at it with a password of this run.
void GestorDoBalcao(peers::GestorEdocPeer& servidor, HomologacaoLocal& h);

}  // namespace host
