#include "host/DemoAuditoria.h"

#include <filesystem>
#include <fstream>

#include "host/HostDatabase.h"
#include "host/HostUi.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"

namespace host {

void DemoAuditoria(HostDatabase& database, const std::string& out, HostUi& ui) {
  try {
    db::TQuery log(database.Database().DatabaseName());
    log.SQL.Add("SELECT USUARIO, DATA, FORM, ACTION, OBSERVACAO FROM KORDA.LOG_KORDA ORDER BY DATA");
    log.Open();
    const std::filesystem::path pasta = std::filesystem::path(out) / "auditoria";
    std::filesystem::create_directories(pasta);
    const std::filesystem::path arquivo = pasta / "log_korda.txt";
    std::ofstream f(arquivo, std::ios::binary);
    int linhas = 0;
    ui.Show("korda-host: auditoria (korda.log_korda: usuário, data, tela, ação, observação):");
    for (; !log.Eof(); log.Next(), ++linhas) {
      const std::string linha = log.Fields(0)->AsString() + " | " +
                                rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", log.Fields(1)->AsDateTime()) + " | " +
                                log.Fields(2)->AsString() + " | " + log.Fields(3)->AsString() + " | " +
                                log.Fields(4)->AsString();
      ui.Show("  " + linha);
      f << linha << "\n";
    }
    ui.Show("korda-host: " + std::to_string(linhas) + " linha(s) de auditoria gravada(s) em " + arquivo.string());
  } catch (const std::exception& e) {
    ui.Show(std::string("korda-host: auditoria não lida: ") + e.what());
  }
}

}  // namespace host
