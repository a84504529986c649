/*
 * Lists print queues: a list function set by the host answers when there is one, otherwise the
 * names are read from the CUPS configuration file.
 */
#include "platform/report/Printers.h"

#include <fstream>
#include <mutex>

namespace report {
namespace {

std::mutex mu;
std::function<std::vector<std::string>()>& Chosen() {
  static std::function<std::vector<std::string>()> list;
  return list;
}

}  // namespace

void SetInstalledPrinters(std::function<std::vector<std::string>()> list) {
  std::lock_guard<std::mutex> l(mu);
  Chosen() = std::move(list);
}

std::vector<std::string> InstalledPrinters() {
  std::function<std::vector<std::string>()> chosen;
  {
    // Copied under the lock but called after it, so a list function may call back in here without
    // deadlocking.
    std::lock_guard<std::mutex> l(mu);
    chosen = Chosen();
  }
  if (chosen) return chosen();
  std::vector<std::string> r;
  std::ifstream f("/etc/cups/printers.conf");
  for (std::string line; std::getline(f, line);) {
    for (const std::string mark : {"<Printer ", "<DefaultPrinter "}) {
      // "<Printer Office>" gives "Office"; a line without the closing '>' or with no name is
      // passed over.
      if (line.rfind(mark, 0) == 0 && line.size() > mark.size() + 1 && line.back() == '>')
        r.push_back(line.substr(mark.size(), line.size() - mark.size() - 1));
    }
  }
  return r;
}

}  // namespace report
