#pragma once
// The NF-e component against the tax authority's homologation services played in-process by the
// loopback peer (real TLS with client certificate): demo invoices sent and authorised, recipient
// files written, a number range voided and one invoice cancelled by event.
#include <functional>
#include <string>

namespace host {

// Runs the tour into outFolder/nfe-homologacao with the module's files found beside the program
// (the converter dictionary, the schemas and the component's data files), sending loteTx2 under
// three numbers. Raises on the first failure; answers the number of authorised invoices.
int DemoNFeHomologacao(const std::string& outFolder, const std::string& loteTx2,
                       const std::function<void(const std::string&)>& linha);

}  // namespace host
