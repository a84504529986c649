#pragma once
// The mail server of company 47 played in-process for the tour's native CT-e and MDF-e steps: a
// loopback SMTP server speaking STARTTLS with the step's server certificate, the company's
// parameters pointed at it, the DACTE and DAMDFE templates shipped beside the program put on the
// components, and what the server received. Only with the tests' peers built (KORDA_DEMO_SEFAZ).
#include <filesystem>
#include <memory>
#include <string>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "platform/crypto/TestCertificates.h"
#include "peers/SmtpSink.h"

namespace host {

class EmailTransporteDemo {
 public:
  explicit EmailTransporteDemo(const crypto::TestCertificateFiles& certs);
  static void Modelos(vizCTe::TvizCTe& c);
  static void Modelos(vizMDFe::TvizMDFe& m);
  // The messages received since the last call, as one line ("e-mails do <documento>: N para ...");
  // throws unless each carries both files named by `anexos` (comma-separated). The first of them
  // is kept as `eml`.
  std::string Novas(const std::string& documento, const std::string& anexos, const std::filesystem::path& eml);

 private:
  std::unique_ptr<peers::SmtpSink> smtp_;
  std::size_t vistas_ = 0;
};

}  // namespace host
