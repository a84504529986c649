#pragma once
// A loopback stand-in of the outside document server ("Gestor eDoc", paths under "/EdocAPIWeb/"): it
// checks the cookie line of each request against its companies, keeps the documents' states, the
// correction letters with their sequence per access key, the e-mails asked for and the voided
// ranges, and answers in delimited text lines. It also plays the server of a point of sale's SAT
// host ("/EdocAPIWeb/nfce/..."): it checks each coupon's TX2 text, issues it as a CF-e (status
// "06000") under a key of its own, answers the query by integration id, cancels ("07000") and
// prints at its printer or hands out the coupon's PDF.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/peers/HttpPeer.h"

namespace peers {

// A fault the next request meets (then none again).
enum class GestorEdocFalha {
  Nenhuma,
  Atrasa,         // does the work and answers after the delay
  Derruba,        // does the work, then drops the connection without the answer
  Erro500,        // answers 500 without doing anything
  SemDelimitador  // does the work and answers a text without any delimiter
};

class GestorEdocPeer {
 public:
  struct Empresa {
    std::string grupo, usuario, senha;
  };
  struct Documento {
    std::string situacao = "AUTORIZADA";
    std::string protocolo, motivo = "Autorizado o uso da NF-e", dtAutorizacao;
  };
  // One event registered for an access key (correction letters and the others).
  struct Evento {
    long handle = 0;
    std::string chave, tipo, dataHora, protocolo, situacao, motivo, xml;
    int sequencia = 0;
    std::string correcao;  // the correction text as received
    std::string arquivo;   // the "arquivo" line decoded (the list text)
  };
  struct Email {
    std::string chave, destinatario, assunto, texto;
  };
  struct Inutilizacao {
    std::string caminho, cnpj, ano, serie, inicio, fim, justificativa, protocolo;
    std::string arquivo;  // the "arquivo" line decoded (CT-e ranges send their list as it too)
  };
  // A coupon the SAT host issued, by its integration id.
  struct CupomSat {
    std::string idIntegracao, chave, numero, protocolo, status, descricao;
    std::string dataEmissao, horaEmissao;  // "yyyy-mm-dd", "hh:mm:ss"
    std::string tx2;                       // the coupon's TX2 text as received (decoded)
    std::string protocoloCancelamento;
  };
  // One print at the SAT host's printer.
  struct ImpressaoSat {
    std::string chave, impressora, quantidade;
  };

  explicit GestorEdocPeer(char delimitador = '|');
  // "http://127.0.0.1" (the port goes apart, as the company's parameters keep it).
  std::string Host() const { return "http://127.0.0.1"; }
  std::string Porta() const { return std::to_string(http_.Port()); }
  HttpPeer& Http() { return http_; }

  // A company the server accepts (cookie line with these values).
  void CadastraEmpresa(const std::string& cnpj, const Empresa& e);
  // A document the server manages, by access key.
  void CadastraDocumento(const std::string& chave, const Documento& d);
  // An event already at the server (for the event list).
  void CadastraEvento(Evento e);
  // The fault the next request meets (the next one to `caminho` when given); the delay of Atrasa
  // in milliseconds.
  void Falha(GestorEdocFalha f, int atrasoMs = 0, const std::string& caminho = "");
  // The next voiding is refused with a "Rejeição" reply.
  void RecusaInutilizacao(bool recusa);

  // The next coupon sent is refused with this status and text (nothing is issued).
  void RecusaCupomSat(const std::string& status, const std::string& descricao);
  // The emission date and time of the coupons issued from now on ("yyyy-mm-dd", "hh:mm:ss"); the
  // clock's when not set. `semHifens` writes the date of the query replies as yyyymmdd.
  void DataEmissaoSat(const std::string& data, const std::string& hora, bool semHifens = false);
  // The address the PDF print request answers from now on (empty: the server's own PDF of the key).
  void EnderecoPdfSat(const std::string& url);

  std::vector<CupomSat> CuponsSat() const;
  std::vector<ImpressaoSat> ImpressoesSat() const;
  // The PDF the SAT host hands out for a coupon.
  static std::string PdfCFe(const std::string& chave);
  std::vector<Evento> Eventos() const;
  std::vector<Email> Emails() const;
  std::vector<Inutilizacao> Inutilizacoes() const;
  // The cookie lines received, in order.
  std::vector<std::string> Cookies() const;
  // The PDF the server hands out for a key's correction letter.
  static std::string PdfCCe(const std::string& chave);
  // Decodes a URL-encoded text ("+" is a blank).
  static std::string Decodifica(const std::string& s);
  // The lines of a posted form, decoded (name, value) in order.
  static std::vector<std::pair<std::string, std::string>> Formulario(const std::string& corpo);

 private:
  PeerReply Atende(const RecordedRequest& r);
  PeerReply Consulta(const RecordedRequest& r);
  PeerReply Envia(const RecordedRequest& r);
  PeerReply EnviaEmail(const RecordedRequest& r);
  PeerReply Imprime(const RecordedRequest& r);
  PeerReply Inutiliza(const RecordedRequest& r);
  PeerReply EnviaCupomSat(const RecordedRequest& r);
  PeerReply ConsultaCupomSat(const RecordedRequest& r);
  PeerReply CancelaCupomSat(const RecordedRequest& r);
  PeerReply ImprimeCupomSat(const RecordedRequest& r);
  PeerReply Excecao(const std::string& codigo, const std::string& texto) const;
  std::string Linha(const std::vector<std::string>& campos) const;
  PeerReply Texto(const std::string& corpo) const;

  HttpPeer http_;
  char d_;
  mutable std::mutex m_;
  GestorEdocFalha falha_ = GestorEdocFalha::Nenhuma;
  int atraso_ = 0;
  std::string caminhoFalha_;
  bool recusaInutilizacao_ = false;
  long proximoHandle_ = 1000;
  long proximoProtocolo_ = 135260000000001;
  std::map<std::string, Empresa> empresas_;
  std::map<std::string, Documento> documentos_;
  std::vector<Evento> eventos_;
  std::vector<Email> emails_;
  std::vector<Inutilizacao> inutilizacoes_;
  std::vector<std::string> cookies_;
  std::vector<CupomSat> cupons_;
  std::vector<ImpressaoSat> impressoes_;
  std::string recusaStatus_, recusaDescricao_;
  std::string dataSat_, horaSat_, enderecoPdfSat_;
  bool dataSemHifens_ = false;
  long proximoNumeroCfe_ = 1;
  long proximoProtocoloSat_ = 900004019000001;
};

}  // namespace peers
