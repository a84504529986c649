// The transport-management step of the host's tour: closes a load through the cargo port type
// on an in-process stand-in of the service and shows what it answered, then reads a page of the
// loads waiting for integration and shows how many came and the total.
#include "host/DemoCamadas.h"

#include <stdexcept>

#ifdef KORDA_HOST_TMS_PEER
#include "peers/TmsPeer.h"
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
  peer.Expect({"FecharCarga", "", {{"protocoloIntegracaoCarga", "", ""}}});
  peer.Expect({"BuscarCargasPendentesIntegracao",
               "",
               {{"inicio", "", ""},
                {"limite", "", ""},
                {"codigoIntegracaoTipoOperacao", "", ""},
                {"codigoIntegracaoFilial", "", ""}}});
  peers::TmsAnswer resposta;
  resposta.ResultXml =
      "<a:Mensagem>Carga 4711 fechada para emissão dos documentos.</a:Mensagem><a:Status>true</a:Status>";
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
  Linha(std::string("korda-host:   Status: ") +
        (r->Status_Specified() ? (r->GetStatus() ? "true" : "false") : "(ausente)"));
  Linha("korda-host:   Mensagem: " + (r->Mensagem_Specified() ? r->GetMensagem() : std::string("(ausente)")));

  // A page of the loads waiting for integration: three protocols of the seven there are.
  peers::TmsAnswer pagina;
  const std::string carga = contratos + "/2004/07/Dominio.ObjetosDeValor.WebService.Carga";
  pagina.ResultXml = "<a:Objeto><a:Itens xmlns:b=\"" + carga + "\">";
  for (int p : {5101, 5102, 5103})
    pagina.ResultXml += "<b:Protocolos><b:protocoloIntegracaoCarga>" + std::to_string(p) +
                        "</b:protocoloIntegracaoCarga></b:Protocolos>";
  pagina.ResultXml +=
      "</a:Itens><a:NumeroTotalDeRegistro>7</a:NumeroTotalDeRegistro></a:Objeto><a:Status>true</a:Status>";
  peer.Answer("BuscarCargasPendentesIntegracao", pagina);
  auto pendentes = cargas.BuscarCargasPendentesIntegracao(0, 3, "", "");
  if (!pendentes || !pendentes->GetObjeto())
    throw std::runtime_error("BuscarCargasPendentesIntegracao: o serviço não devolveu a página.");
  const auto itens = pendentes->GetObjeto()->GetItens();
  std::string protocolos;
  for (const auto& i : itens)
    protocolos += (protocolos.empty() ? "" : ", ") + std::to_string(i ? i->GetprotocoloIntegracaoCarga() : 0);
  Linha("korda-host:   ICargas.BuscarCargasPendentesIntegracao(0, 3): " + std::to_string(itens.size()) + " cargas (" +
        protocolos + ") de " + std::to_string(pendentes->GetObjeto()->GetNumeroTotalDeRegistro()) + " no total");
#else
  Linha("korda-host:   serviço de transporte de teste indisponível (compilado sem os testes)");
#endif
}

}  // namespace host
