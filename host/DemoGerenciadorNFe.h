#pragma once
// What the tour's steps of the native manager on load manifest 4480 share: a database of their
// own, the manager with the tour's NF-e component, and the manifest's invoices' states.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "edoc/control/ComponenteNFeNativo.h"
#include "platform/db/Database.h"
#include "peers/SmtpSink.h"

namespace host {

struct HomologacaoLocal;

// A fresh demo database in the folder (the one of an earlier run removed first).
std::unique_ptr<db::TDatabase> BancoProprio(const std::filesystem::path& pasta);
void Executa(const std::string& sql);
// The tour's NF-e component of company 44 as the manager and the letter screen take it.
std::unique_ptr<U_ControleEdoc::TComponenteNFeNativo> ComponenteNFeDemo(HomologacaoLocal& h);
// The manager on manifest 4480 of company 44 with the tour's NF-e component, the user playing
// `acoes` before closing it; the red lines of its log are answered.
std::vector<std::string> Romaneio4480(HomologacaoLocal& h, const std::string& acoes);
// The recipients' mail of company 44 goes to an in-process SMTP server with the tour's certificate.
std::unique_ptr<peers::SmtpSink> CorreioDemo(HomologacaoLocal& h);
// The states of invoices 4401, 4403, 4404 and 4405, in that order.
std::string Situacoes4480();

}  // namespace host
