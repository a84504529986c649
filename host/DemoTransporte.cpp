// The transport-management step of the host's tour: closes a load through the cargo port type
// on an in-process stand-in of the service and shows what it answered.
#include "host/DemoCamadas.h"

#include <stdexcept>

#ifdef KORDA_HOST_TMS_PEER
#include "tests/peers/TmsPeer.h"
#include "tms/cargo/ICargas.h"
#endif

namespace host {

void DemoCamadas::Transporte() {
#ifdef KORDA_HOST_TMS_PEER
  const std::string servico = "http://tempuri.org/";
  const std::string contratos = "http://schemas.datacontract.org";
  peers::TmsPeerOptions opcoes;
  opcoes.ServiceNamespace = servico;
  opcoes.DataContractBase = contratos;
  peers::TmsPeer peer(opcoes);
  peer.Expect({"FecharCarga", {{"protocoloIntegracaoCarga", "", ""}}});
  peers::TmsAnswer resposta;
  resposta.ResultXml = "<a:Mensagem>Carga 4711 fechada para emissão dos documentos.</a:Mensagem><a:Status>true</a:Status>";
  peer.Answer("FecharCarga", resposta);

  tms::soap::TTmsSettings s;
  s.Url = peer.Url();
  s.ServiceNamespace = servico;
  s.DataContractBase = contratos;
  s.SerializationBase = "http://schemas.microsoft.com";
  tms::cargo::ICargas cargas(s);
  auto r = cargas.FecharCarga(4711);
  if (!r) throw std::runtime_error("FecharCarga: o serviço não devolveu resultado.");
  Linha("korda-host:   ICargas.FecharCarga(4711) em " + peer.Url());
  Linha(std::string("korda-host:   Status: ") + (r->Status_Specified() ? (r->GetStatus() ? "true" : "false") : "(ausente)"));
  Linha("korda-host:   Mensagem: " + (r->Mensagem_Specified() ? r->GetMensagem() : std::string("(ausente)")));
#else
  Linha("korda-host:   serviço de transporte de teste indisponível (compilado sem os testes)");
#endif
}

}  // namespace host
