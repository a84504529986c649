/*
 * Plays the host for the frame tests. The constructor creates the host's database first, then
 * starts the module, writes the session rows and, when asked, hands the session over through
 * DBSync. The destructor ends the module before the database, because the module works on the
 * host's connection.
 */
#include "SessaoModulo.h"

#include "platform/db/SqlExecutor.h"

SessaoModulo::SessaoModulo(const std::string& user, bool sync, const Params& params)
    : host_(std::make_unique<erpdb::Fixture>("Host_Base", true, user)) {
  KordaEdoc::InicializaModulo();
  WriteSession(params);
  if (sync) Sync();
}

SessaoModulo::~SessaoModulo() {
  KordaEdoc::LibExit();
  host_.reset();
}

void SessaoModulo::WriteSession(const Params& params) {
  db::TDatabase& d = host_->Db();
  d.Execute("delete from korda.korda_session");
  int order = 0;
  for (const auto& [name, value] : params) {
    // The counter starts at 1 and follows the order of params, which DBSync has to reproduce in
    // the parameter list.
    db::ExecParams p{{"NAME", {rtl::Variant("*BDE*" + name), data::ftString}},
                     {"C_VALUE", {rtl::Variant(value), data::ftString}},
                     {"N_VALUE", {rtl::Variant(++order), data::ftInteger}}};
    d.Execute("insert into korda.korda_session (name, c_value, n_value) values (:name, :c_value, :n_value)", p);
  }
}

void SessaoModulo::Sync() {
  KordaEdoc::SessaoDoHost s;
  s.conexao = &host_->Db().Connection();
  s.banco = host_->Key();
  KordaEdoc::DBSync(s);
}
