#pragma once
// What a tax-authority peer's faults and recorded exchanges are: shared by the peers and by the
// serving frame they have in common (SefazComum.h), which needs nothing else of any one peer.
#include <string>

namespace peers {

// What a request suffers instead of a normal answer.
enum class SefazFalha {
  Nenhuma,
  Atraso,           // the work is done, the answer comes after AtrasoMs
  QuedaAposGravar,  // the work is done, the connection closes without the answer
  Erro5xx,          // nothing is done, HTTP 503
  XmlMalformado,    // the work is done, the answer is not XML
  CStat,            // nothing is done, the service answers the given cStat
  NaoEncontrado,    // nothing is done, HTTP 404
  RespostaEnorme    // the work is done, the answer runs on for 8 MiB without a length
};

struct SefazFalhaPedido {
  SefazFalha Tipo = SefazFalha::Nenhuma;
  int CStat = 108;      // for CStat
  int CStatEvento = 0;  // when set, an event that would be registered is answered with this cStat
};

// One exchange as the peer saw it: the message inside the SOAP body and the answer message.
struct SefazTroca {
  std::string Servico;                         // "NFeAutorizacao4", "NFeRetAutorizacao4" ...
  std::string Pedido;                          // the request message (enviNFe, consReciNFe ...), empty when unreadable
  std::string Resposta;                        // the answer message (retEnviNFe ...), empty when a fault replaced it
  std::string EsquemaPedido, EsquemaResposta;  // the schema files of both
  bool Zipado = false;                         // the message came zipped (nfeDadosMsgZip)
};

}  // namespace peers
