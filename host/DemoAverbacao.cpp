// The cargo-insurance step of the host's tour: the CT-e 9531 of the billed manifest 1501 is
// registered at an in-process stand-in of its insurer's registration service (SOAP 1.1, RPC,
// ISO-8859-1, verified TLS); its insurance row keeps the registration number, and asking again
// gives the same registration back.
#include "host/DemoCamadas.h"

#include <stdexcept>

#ifdef KORDA_HOST_SEGURO_PEER
#include <cstdlib>
#include <filesystem>

#include "edoc/control/U_AverbacaoCTe.h"
#include "edoc/control/U_ControleEdoc.h"
#include "erpdb/Schema.h"
#include "fiscalkit/foundation/Segredos.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/db/Query.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Classes.h"
#include "peers/SeguradoraPeer.h"
#endif

namespace host {

void DemoCamadas::AverbacaoCTe() {
#ifdef KORDA_HOST_SEGURO_PEER
  namespace fs = std::filesystem;
  using namespace U_AverbacaoCTe;
  // The service's settings and certificates live in a private folder of the run: nothing is
  // written to the output folder.
  const PastaPrivada pasta("korda-averbacao");
  const fs::path& base = pasta.Caminho();
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  // The CT-e's XML: the one the CT-e step had authorised, else the example CT-e shipped with the tour.
  std::string xml;
  const fs::path autorizados = fs::path(out_) / "cte-homologacao" / "XmlTomadorServico";
  if (fs::exists(autorizados))
    for (const auto& e : fs::directory_iterator(autorizados))
      if (e.path().string().size() > 8 && e.path().string().rfind("-cte.xml") == e.path().string().size() - 8)
        xml = rtl::LoadFileBytes(e.path().string());
  if (xml.empty()) xml = rtl::LoadFileBytes((fs::path(vizPaths::HostDir()) / "exemplos" / "cte_v4.00_exemplo.xml").string());

  if (!std::getenv("KORDA_FISCALKIT_KEY")) setenv("KORDA_FISCALKIT_KEY", SegredoDaExecucao().c_str(), 1);
  const std::string senha = SegredoDaExecucao();
  const auto certs = crypto::WriteTestCertificates(crypto::MakeTestCertificates(SegredoDaExecucao()),
                                                   (base / "certs").string());
  peers::HttpPeerOptions tls;
  tls.Tls = true;
  tls.CertFile = certs.serverCertPem;
  tls.KeyFile = certs.serverKeyPem;
  peers::SeguradoraPeer seguradora("frigorifico.demo", senha, tls);
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("update korda_fis.seguradora set senha_web_service = :senha where id_seguradora = 9561");
    q.ParamByName("senha").SetAsString(vizGov::SegredoGuardado(senha));
    q.ExecSQL();
    db::TQuery c("Data_Base");
    c.SQL.Add("update korda_fis.cte set arquivo_cte = :xml where id_cte = 9531");
    c.ParamByName("xml").SetAsString(xml);
    c.ExecSQL();
  }
  rtl::SaveFileBytes((base / "averbacaoConfig.ini").string(),
                    "[Servico]\nHost=" + seguradora.Host() + "\nCA=" + certs.caPem + "\n");
  U_ControleEdoc::DefinirDiretorioConfiguracao(base.string() + "/");
  Linha("  seguradora em " + seguradora.Host() + " (senha guardada protegida no cadastro da seguradora)");
  try {
    const TXMLAverbacao r = averbarCTe(0, 9531);
    if (r.tipoRetorno != TTipoRetorno::trAverbado)
      throw std::runtime_error("CT-e 9531 não averbado: " + r.CodigoErro + " " + r.DescCompletaErro);
    db::TQuery q("Data_Base");
    q.SQL.Add("update korda_fis.cte_seguro set situacao_averbacao = 'A', numero_averbacao = :protocolo");
    q.SQL.Add(" where id_cte = 9531");
    q.ParamByName("protocolo").SetAsString(r.ProtocoloAverbacao);
    q.ExecSQL();
    Linha("  CT-e 9531 (documento " + r.NumDoc + ", série " + r.SerieDoc + "): averbado em " + r.DataAverbacao + " " +
          r.HoraAverbacao + ", protocolo " + r.ProtocoloAverbacao);
    const TXMLAverbacao outra = averbarCTe(0, 9531);
    Linha("  enviado de novo: código " + outra.CodigoErro + " (" + outra.DescCompletaErro + "), protocolo " +
          outra.ProtocoloAverbacao + " — a mesma averbação, nenhuma segunda");
    if (outra.ProtocoloAverbacao != r.ProtocoloAverbacao || seguradora.Averbados().size() != 1)
      throw std::runtime_error("a seguradora registrou a carga duas vezes");
  } catch (...) {
    U_ControleEdoc::DefinirDiretorioConfiguracao("");
    throw;
  }
  U_ControleEdoc::DefinirDiretorioConfiguracao("");
#else
  throw std::runtime_error("a seguradora local não foi compilada (compile com os testes)");
#endif
}

}  // namespace host
