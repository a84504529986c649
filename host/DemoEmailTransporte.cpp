/*
 * Starts the mail server in the constructor and writes its port into company 47's parameters, so
 * "Data_Base" must already be open and the object must outlive the sending. The Modelos overloads
 * only set template paths on a component and don't touch the server. Novas reads the server's
 * messages from vistas_ onward, so each report covers just the mail since the previous one.
 */
#include "host/DemoEmailTransporte.h"

#include <stdexcept>

#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "platform/db/Query.h"

namespace host {

EmailTransporteDemo::EmailTransporteDemo(const crypto::TestCertificateFiles& certs) {
  peers::SmtpSinkOptions o;
  o.CertFile = certs.serverCertPem;
  o.KeyFile = certs.serverKeyPem;
  smtp_ = std::make_unique<peers::SmtpSink>(o);
  db::TQuery q("Data_Base");
  q.SQL.Add("UPDATE KORDA_NFE.PARAMETROS SET PORTA_SMTP = :porta WHERE CODIGO_EMPRESA = 47");
  q.ParamByName("porta").SetAsInteger(smtp_->Port());
  q.ExecSQL();
}

void EmailTransporteDemo::Modelos(vizCTe::TvizCTe& c) {
  const std::string modelos = vizPrintData::PastaModelosDanfe();
  vizCTe::TDacteSettings& d = c.DacteSettings();
  d.ModeloRetrato = modelos + "dacte_retrato.rtm";
  d.ModeloPaisagem = modelos + "dacte_paisagem.rtm";
  d.ModeloRetratoSimplificado = d.ModeloPaisagemSimplificado = modelos + "dacte_simplificado.rtm";
  d.ModeloRTMCCe = modelos + "cte/modeloCCe.rtm";
}

void EmailTransporteDemo::Modelos(vizMDFe::TvizMDFe& m) {
  m.DAMDFESettings().ModeloRetrato = vizPrintData::PastaModelosDanfe() + "damdfe.rtm";
}

std::string EmailTransporteDemo::Novas(const std::string& documento, const std::string& anexos,
                                       const std::filesystem::path& eml) {
  const auto msgs = smtp_->Messages();
  std::string para;
  // With vistas_ at 2 and five messages, indexes 2 to 4 are checked and n is 3. With nothing new,
  // `eml` is not written and the line ends in "0".
  for (std::size_t i = vistas_; i < msgs.size(); ++i) {
    // A missing attachment throws before vistas_ moves, so the same messages still count as new in
    // a later call.
    for (const std::string& nome : vizPaths::SepararPorDelimitadores(anexos, ","))
      if (msgs[i].Data.find("filename=\"" + nome + "\"") == std::string::npos)
        throw std::runtime_error("e-mail do " + documento + " sem o anexo " + nome);
    for (const std::string& r : msgs[i].Recipients) para += (para.empty() ? "" : ", ") + r;
    if (i == vistas_) vizPaths::SaveToFile(msgs[i].Data, eml.string());
  }
  const std::size_t n = msgs.size() - vistas_;
  vistas_ = msgs.size();
  return "e-mails do " + documento + ": " + std::to_string(n) + (n ? " para " + para + " (anexos " + anexos + ")" : "");
}

}  // namespace host
