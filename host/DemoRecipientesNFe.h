#pragma once
// The NF-e component driven the way the native manager drives it (every batch numbered "1"): two
// batches, a correction letter of batch "1", a cancellation whose answer is lost and its resend.
#include <functional>
#include <string>

namespace host {

// Runs the tour into outFolder/nfe-recipientes, sending loteTx2 under four numbers in two batches;
// raises on the first document or event without its valid, verified recipient file. Answers the
// number of authorised invoices.
int DemoRecipientesNFe(const std::string& outFolder, const std::string& loteTx2,
                       const std::function<void(const std::string&)>& linha);

}  // namespace host
