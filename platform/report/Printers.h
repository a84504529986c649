#pragma once
// The printers installed on the system, in the order its print server lists them.
#include <functional>
#include <string>
#include <vector>

namespace report {

// The print queues of the system's print server (its configuration's order), or what the list set
// by SetInstalledPrinters gives.
std::vector<std::string> InstalledPrinters();
// Replaces the system's list (a test, a host with its own printers); an empty function restores it.
void SetInstalledPrinters(std::function<std::vector<std::string>()> list);

}  // namespace report
