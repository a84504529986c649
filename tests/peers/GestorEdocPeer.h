#pragma once
// A loopback stand-in of the outside document server ("Gestor eDoc", paths under "/EdocAPIWeb/"): it
// checks the cookie line of each request against its companies, keeps the documents' states, the
// correction letters with their sequence per access key, the e-mails asked for and the voided
// ranges, and answers in delimited text lines.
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
};

}  // namespace peers
