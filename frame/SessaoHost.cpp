#include "frame/SessaoHost.h"

#include <mutex>

namespace SessaoHost {
namespace {

const char* kDriver = "korda-sessao-host";

class Forward : public db::DriverConnection {
 public:
  explicit Forward(db::DriverConnection& t) : t_(t) {}
  std::unique_ptr<db::DriverCursor> Prepare(const std::string& sql) override { return t_.Prepare(sql); }
  void StartTransaction() override { t_.StartTransaction(); }
  void Commit() override { t_.Commit(); }
  void Rollback() override { t_.Rollback(); }
  // Detaching a handle must not undo the host's pending work (TDatabase::Close rolls back what
  // it thinks is its own transaction): the host's transaction is the host's business.
  bool InTransaction() const override { return !detaching_ && t_.InTransaction(); }
  void Savepoint(const std::string& n) override { t_.Savepoint(n); }
  void RollbackToSavepoint(const std::string& n) override { t_.RollbackToSavepoint(n); }
  void ReleaseSavepoint(const std::string& n) override { t_.ReleaseSavepoint(n); }
  db::SessionContext& Session() override { return t_.Session(); }
  db::Catalog& GetCatalog() override { return t_.GetCatalog(); }
  void AttachLink(const std::string& l, const std::string& p) override { t_.AttachLink(l, p); }
  void ExecuteScript(const std::string& s) override { t_.ExecuteScript(s); }
  bool detaching_ = false;

 private:
  db::DriverConnection& t_;
};

// The session being attached, read by the driver factory during TDatabase::Open.
db::DriverConnection* g_pending = nullptr;

void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    db::RegisterDriver(kDriver, [](const db::ConnectParams&) -> std::unique_ptr<db::DriverConnection> {
      if (!g_pending) throw std::runtime_error("Nenhuma sessão do hospedeiro para anexar");
      return std::make_unique<Forward>(*g_pending);
    });
  });
}

}  // namespace

std::unique_ptr<db::DriverConnection> Encaminha(db::DriverConnection& target) {
  return std::make_unique<Forward>(target);
}

void Anexa(db::TDatabase& d, db::DriverConnection& hostSession) {
  RegisterOnce();
  Desanexa(d);
  auto handler = std::move(d.AfterConnect);
  d.AfterConnect = nullptr;
  std::string driver = d.DriverName;
  d.DriverName = kDriver;
  g_pending = &hostSession;
  try {
    d.Open();
  } catch (...) {
    g_pending = nullptr;
    d.DriverName = driver;
    d.AfterConnect = std::move(handler);
    throw;
  }
  g_pending = nullptr;
  d.AfterConnect = std::move(handler);
  // A later reconnect (after a Close) opens a connection of the module's own again.
  d.DriverName = driver;
}

void Desanexa(db::TDatabase& d) {
  if (!d.Connected()) return;
  if (auto* f = dynamic_cast<Forward*>(&d.Connection())) f->detaching_ = true;
  d.Close();
}

bool Anexada(db::TDatabase& d) { return d.Connected() && dynamic_cast<Forward*>(&d.Connection()) != nullptr; }

}  // namespace SessaoHost
