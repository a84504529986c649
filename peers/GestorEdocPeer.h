#pragma once
// A loopback stand-in of the outside document server ("Gestor eDoc", paths under "/EdocAPIWeb/"): it
// checks the cookie line of each request against its companies, keeps the documents' states, the
// correction letters with their sequence per access key, the e-mails asked for and the voided
// ranges, and answers in delimited text lines. It also plays the server of a point of sale's SAT
// host ("/EdocAPIWeb/nfce/..."): it checks each coupon's TX2 text, issues it as a CF-e (status
// "06000") under a key of its own, answers the query by integration id, cancels ("07000") and
// prints at its printer or hands out the coupon's PDF.
// As the NF-e server it takes batches of TX2 documents ("NumLote=", "Formato=tx2", the documents),
// issues each through an emitter (the fiscal kit's converter and a test certificate, see
// GestorEdocKit.h), keeps one authorisation per access key, answers the consults by batch and by
// key in the delimited lines of its view, resolves, discards and hands out the XML, and prints or
// hands out the DANFE (the DACTE of a CT-e) of its documents and of those the company received from
// the distribution, an unknown key refused with an exception reply; it can keep a
// batch in processing, reject a document, number the documents itself or report an expired
// certificate. It cancels NF-e and CT-e once each (a second request is refused as already
// cancelled) and hands out their cancellation XML. As the MDF-e server it takes batches of
// manifests ("Formato=tx2" and each manifest from its "incluirenviMDFe"), authorises each once
// per key (or keeps it in processing, rejects it, or registers it in contingency), answers the
// query by key in the 14 fields of its MDF-e view, resolves, discards, cancels and closes (135;
// once each), hands out the XML, the cancellation event and a DAMDFE PDF, and registers the
// driver-inclusion events (573 for a used sequence).
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"

namespace peers {

// A fault the next request meets (then none again).
enum class GestorEdocFalha {
  Nenhuma,
  Atrasa,         // does the work and answers after the delay
  Derruba,        // does the work, then drops the connection without the answer
  Erro500,        // answers 500 without doing anything
  SemDelimitador,  // does the work and answers a text without any delimiter
  Excecao          // answers an exception reply without doing anything
};

// An NF-e issued by the emitter: the signed document and what its line and protocol need.
struct NotaEmitidaGestor {
  std::string chave, nfe, digVal, tpAmb, numero, serie;
};

// What turns one received TX2 document into a signed NF-e (raises with the conversion's message).
class EmissorGestor {
 public:
  virtual ~EmissorGestor() = default;
  virtual NotaEmitidaGestor Emitir(const std::string& tx2) = 0;
  // The authorised document (nfeProc) with its protocol.
  virtual std::string Processo(const NotaEmitidaGestor& nota, const std::string& nProt, int cStat,
                               const std::string& xMotivo) = 0;
};

class GestorEdocPeer {
 public:
  struct Empresa {
    std::string grupo, usuario, senha;
  };
  struct Documento {
    std::string situacao = "AUTORIZADA";
    std::string protocolo, motivo = "Autorizado o uso da NF-e", dtAutorizacao;
    std::string cstat = "100", lote, xml, email, numero, serie, dtCancelamento, nprotcanc;
    std::string xmlCancelamento;  // the cancellation event as the server keeps it (procEvento...)
    std::string dtEncerramento, nprotenc;  // an MDF-e's closing
    NotaEmitidaGestor nota;  // the issued document (sent through the server)
    NotaEmitidaGestor cte;   // a CT-e issued by the CT-e emitter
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
  // A document of another issuer that the server took from the tax authority's distribution for the
  // company (an NF-e or a CT-e), by access key: it prints it and hands out its DANFE or DACTE.
  void CadastraDocumentoRecebido(const std::string& chave);
  // A print of an NF-e or CT-e at the server ("nfe/imprime", "cte/imprime"): path, key, printer named.
  struct ImpressaoDocumento {
    std::string caminho, chave, impressora;
  };
  std::vector<ImpressaoDocumento> ImpressoesDocumento() const;
  // An event already at the server (for the event list).
  void CadastraEvento(Evento e);
  // The fault the next request meets (the next one to `caminho` when given); the delay of Atrasa
  // in milliseconds.
  void Falha(GestorEdocFalha f, int atrasoMs = 0, const std::string& caminho = "");
  // The next voiding is refused with a "Rejeição" reply.
  void RecusaInutilizacao(bool recusa);

  // ---- the NF-e server
  // The emitter of the documents received (without one an NF-e batch is refused).
  void UsarEmissor(std::shared_ptr<EmissorGestor> e);
  // Faults drawn for every request from now on, in a repeatable order (seed), each with the
  // given chance in percent (Nenhuma for the rest); `atrasoMs` for Atrasa.
  void FalhasAleatorias(unsigned semente, int percentual, int atrasoMs);
  // The next `n` documents received stay "RECEBIDA" ("Lote em processamento") until resolved.
  void ProcessamentoPendente(int n);
  // The next document received is rejected with this status and reason (nothing is authorised).
  void RejeitaProxima(const std::string& cstat, const std::string& motivo);
  // The server numbers the NF-e itself ("NumeroAutomatico=1" in its configuration).
  void NumeracaoAutomatica(bool sim);
  // The company's certificate expired: the status reply and the authorisations say so.
  void CertificadoVencido(bool sim);
  // The DANFE print modes the screens set ("nfe/modo?ImprimirUnidadeTributada="), in order.
  std::vector<bool> ImpressoesUnidadeTributada() const;
  // The emission mode of the configuration reply ("NORMAL", "FSDA", "SVCAN", "EPEC").
  void ModoOperacao(const std::string& modo);
  // The status replies leave out their "SCAN=" section (true) or carry it (the default).
  void StatusSemScan(bool sim);
  // The certificate's expiry the "GETVENCIMENTOCERTIFICADO" query answers ("dd/mm/yyyy hh:mm:ss";
  // empty: an empty answer).
  void VencimentoCertificado(const std::string& data);
  // The NFC-e send and resolve answer that the server is in stand-by (nothing is done).
  void StandBy(bool sim);
  // The mode switches received ("nfce=<value>", "nfe=<value>") and the DANFE taxable-unit flags.
  std::vector<std::string> MudancasModo() const;
  std::vector<std::string> UnidadesTributadas() const;
  // The print-manager requests received (their forms, decoded).
  std::vector<std::vector<std::pair<std::string, std::string>>> ImpressoesGerenciador() const;
  // Forgets a document (the server lost it).
  void EsqueceDocumento(const std::string& chave);
  // How many times each access key was authorised.
  std::map<std::string, int> AutorizacoesPorChave() const;
  // The documents the server holds, by access key.
  std::map<std::string, Documento> Documentos() const;
  // The batches received: number (the NFC-e's after "nfce/") -> the batch text as decoded.
  std::map<std::string, std::string> Lotes() const;
  // The coupons cancelled (key, justification as received).
  std::vector<std::pair<std::string, std::string>> Cancelamentos() const;
  // Every request refused for a wrong path, query or form (path and reason).
  std::vector<std::string> Recusas() const;

  // ---- the CT-e server ("/EdocAPIWeb/cte/..."): a batch ("incluirenviCTe", "idLote=", "versao=",
  // "salvarenviCTe", "Formato=tx2", the CT-e) or one CT-e ("Formato=tx2" and its text); each CT-e
  // runs from its "incluirCTe" line and names its key in "ID_3=CTe..."; the 4.00 ones are issued
  // through the CT-e emitter when there is one (the others are kept by key alone).
  void UsarEmissorCTe(std::shared_ptr<EmissorGestor> e);
  // A CT-e the server manages, by access key.
  void CadastraDocumentoCTe(const std::string& chave, const Documento& d);
  // Cancels an authorised CT-e at the server as its cancellation request would (the same
  // protocol, XML and record in Cancelamentos(), with an empty justification).
  void CancelaCTe(const std::string& chave);
  // The cancellation XML query of a CT-e answers 500 from now on (or again normally).
  void FalhaXmlCancelamentoCTe(bool sim);
  // The next CT-e resolve answers that the tax authority's service is suspended (108 or 109).
  void ParalisaServicoCTe(const std::string& codigo);
  std::map<std::string, Documento> DocumentosCTe() const;
  // The CT-e texts received, each post's "arquivo" decoded, in order (batches and single CT-e).
  std::vector<std::string> EnviosCTe() const;
  // The CT-e discarded, by key, in order.
  std::vector<std::string> DescartesCTe() const;

  // ---- the NFS-e server ("/EdocAPIWeb/nfse/..."): a batch ("formato=tx2", "padrao=VizNFSe" except
  // for the city of Tiferno, "nomecidade=" and the RPS, each from its "INCLUIRRPS" line) answered one
  // line per RPS ("handle|idintegracao|rps|series|situation|reason|"), an RPS already held (same
  // company, number and series) answered "EvizManNFSeJaExiste" naming "rps(n)" and "série(s)"; the
  // consults by handle, integration id or company, number and series (the fields nprotenvio,
  // idintegracao, cstat, motivo, situacao, envemail, email, dtCancelamento, dtAutorizacao, numero,
  // serie, nprotcanc, or the handle alone; "Nenhum registro encontrado" when none), the resolve, the
  // discard and the cancellation ("nprotcanc|100|text", once) by the company's city; the mail of an
  // issued NFS-e by its handle (in Emails(), the handle in place of the key) and its PDF by the
  // RPS's number and series.
  struct Rps {
    std::string handle, cnpj, idIntegracao, numero, serie, situacao, motivo, nfse, protocolo, dtAutorizacao;
    std::string nprotcanc, dtCancelamento, texto;
  };
  // The city of the company's RPS (its "nomecidade" and "NomeCidade" are checked against it).
  void CadastraCidadeNFSe(const std::string& cnpj, const std::string& cidade);
  // The next `n` RPS received stay in this server state ("REGISTRADA": until resolved; "PENDENTE":
  // the resolve changes nothing).
  void SituacaoRps(const std::string& situacao, int n = 1);
  // The RPS the server holds (the discarded ones left out) and the handles discarded, in order.
  std::vector<Rps> RpsRecebidos() const;
  std::vector<std::string> DescartesNFSe() const;
  // The NFS-e printed at the server (handle, printer named), in order.
  std::vector<std::pair<std::string, std::string>> ImpressoesNFSe() const;
  // How many NFS-e were issued for each integration id.
  std::map<std::string, int> NFSePorIntegracao() const;

  // ---- the MDF-e server ("/EdocAPIWeb/mdfe/...")
  void CadastraDocumentoMDFe(const std::string& chave, const Documento& d);
  std::map<std::string, Documento> DocumentosMDFe() const;
  // The batches received, each "arquivo" decoded, in order.
  std::vector<std::string> EnviosMDFe() const;
  // The manifests discarded, by key, in order.
  std::vector<std::string> DescartesMDFe() const;
  // The next cancellation or closing is refused with this status and text.
  void RecusaEventoMDFe(const std::string& cstat, const std::string& motivo);
  // The server's MDF-e emission mode as its status names it ("Normal", "Contingencia"): in
  // contingency the manifests are registered ("999") instead of authorised.
  void ModoMDFe(const std::string& modo);
  // The address the DAMDFE print request answers from now on (empty: the server's own PDF).
  void EnderecoPdfMDFe(const std::string& url);
  static std::string PdfMDFe(const std::string& chave);
  // From now on the document XML query of a manifest answers an exception, and its cancellation
  // XML query 500 (or again normally).
  void FalhaXmlMDFe(bool documento, bool cancelamento);
  // The forms of the MDF-e events received (path, decoded form), in order.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> EventosMDFe() const;

  // The next coupon sent is refused with this status and text (nothing is issued).
  void RecusaCupomSat(const std::string& status, const std::string& descricao);
  // The emission date and time of the coupons issued from now on ("yyyy-mm-dd", "hh:mm:ss"); the
  // clock's when not set. `semHifens` writes the date of the query replies as yyyymmdd.
  void DataEmissaoSat(const std::string& data, const std::string& hora, bool semHifens = false);
  // The address the PDF print requests answer from now on, of the SAT's coupons and of the server's
  // documents (empty: the server's own PDF of the key).
  void EnderecoPdfSat(const std::string& url);

  std::vector<CupomSat> CuponsSat() const;
  std::vector<ImpressaoSat> ImpressoesSat() const;
  // The PDF the SAT host hands out for a coupon.
  static std::string PdfCFe(const std::string& chave);
  // The DANFE (model 55) or DANFCE (model 65) the server hands out for a document's key, and the
  // DACTE of a CT-e's.
  static std::string PdfDanfe(const std::string& chave);
  static std::string PdfDacte(const std::string& chave);
  std::vector<Evento> Eventos() const;
  std::vector<Email> Emails() const;
  std::vector<Inutilizacao> Inutilizacoes() const;
  // The cookie lines received, in order.
  std::vector<std::string> Cookies() const;
  // The PDF the server hands out for a key's correction letter.
  static std::string PdfCCe(const std::string& chave);
  // What the server converts of one received document: its own lines (printer, e-mail, change)
  // left out and the sending kind of the identifier ("NFCE", "NFE") read as the model's "NFe".
  static std::string DocumentoTx2(const std::string& tx2);
  // Decodes a URL-encoded text ("+" is a blank).
  static std::string Decodifica(const std::string& s);
  // The lines of an e-mail post (the URL-encoded list text whose values are encoded once more).
  static std::vector<std::pair<std::string, std::string>> ListaEmail(const std::string& corpo);
  // The lines of a posted form, decoded (name, value) in order.
  static std::vector<std::pair<std::string, std::string>> Formulario(const std::string& corpo);

 private:
  PeerReply Atende(const RecordedRequest& r);
  PeerReply Consulta(const RecordedRequest& r);
  PeerReply Envia(const RecordedRequest& r);
  PeerReply EnviaLote(const std::string& arquivo, const std::string& familia = "");
  PeerReply Resolve(const RecordedRequest& r, bool cte = false);
  PeerReply Descarta(const RecordedRequest& r, bool cte = false);
  PeerReply Xml(const RecordedRequest& r, bool cte = false);
  PeerReply EnviaCTe(const RecordedRequest& r);
  PeerReply ConsultaCTe(const RecordedRequest& r);
  // With the lock held: authorises a received CT-e (its cteProc when it was issued).
  void AutorizarCTe(Documento& d);
  PeerReply Modo(const RecordedRequest& r);
  PeerReply Status(const RecordedRequest& r);
  PeerReply GerenciadorImpressao(const RecordedRequest& r);
  // With the lock held: a received document registered in the contingency of the server's mode
  // (true), or left to the authorisation.
  bool RegistrarContingencia(Documento& d);
  PeerReply CancelaCupom(const RecordedRequest& r);
  // The MDF-e driver-inclusion event ("ICO"): once per key and sequence (573 for a used one); the
  // name and CPF kept as "name;cpf" in the event's correction text.
  PeerReply IncluiCondutor(const RecordedRequest& r);
  // CT-e cancellation (ChaveNota, Justificativa, fuso, CNPJ, Grupo): "protocol|135|text" once,
  // "|218|..." for a CT-e already cancelled; and the CT-e consults by key (its line, or its
  // cancellation XML as "<![CDATA[...]]>").
  PeerReply CancelaCTe(const RecordedRequest& r);
  // With the lock held: the document cancelled, its protocol, date and cancellation XML (in the
  // document's namespace; a CT-e's line then reads 135), recorded in Cancelamentos().
  void Cancelar(const std::string& chave, Documento& d, const std::string& tipo, const std::string& justificativa);
  // With the lock held: a registered event (135) with the next handle and protocol.
  Evento NovoEvento(const std::string& chave, const std::string& tipo, const std::string& dataHora, int sequencia,
                    const std::string& motivo);
  PeerReply Recusa(const RecordedRequest& r, const std::string& motivo);
  // The MDF-e paths but the driver inclusion (GestorEdocPeerMDFe.cpp).
  PeerReply AtendeMDFe(const RecordedRequest& r);
  PeerReply EnviaMDFe(const RecordedRequest& r);
  PeerReply ConsultaMDFe(const RecordedRequest& r);
  PeerReply EventoMDFe(const RecordedRequest& r);
  std::string LinhaMDFe(const std::string& chave, const Documento& d) const;
  // With the lock held: the manifest authorised (its protocol, date and the count of the key).
  void AutorizarMDFe(const std::string& chave, Documento& d);
  // With the lock held: authorises a received document (unless refused); its new state.
  void Autorizar(Documento& d);
  std::string LinhaNFe(const std::string& chave, const Documento& d, bool comXml) const;
  PeerReply EnviaEmail(const RecordedRequest& r);
  PeerReply Imprime(const RecordedRequest& r);
  // The DANFE (NF-e) or DACTE (CT-e) of a document the server holds or received: its PDF's address or
  // its print; an unknown key is an exception reply.
  PeerReply ImprimeDocumento(const RecordedRequest& r, const std::string& chave, bool cte);
  PeerReply Inutiliza(const RecordedRequest& r);
  PeerReply EnviaCupomSat(const RecordedRequest& r);
  PeerReply ConsultaCupomSat(const RecordedRequest& r);
  PeerReply CancelaCupomSat(const RecordedRequest& r);
  PeerReply ImprimeCupomSat(const RecordedRequest& r);
  PeerReply Excecao(const std::string& codigo, const std::string& texto) const;
  // The NFS-e paths (GestorEdocNFSe.cpp).
  PeerReply AtendeNFSe(const RecordedRequest& r);
  PeerReply EnviaNFSe(const RecordedRequest& r, const std::string& cnpj);
  PeerReply ConsultaNFSe(const RecordedRequest& r, const std::string& cnpj);
  std::string LinhaRps(const Rps& rps) const;
  Rps* RpsPorHandle(const std::string& handle);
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
  std::shared_ptr<EmissorGestor> emissor_;
  std::shared_ptr<EmissorGestor> emissorCTe_;
  std::map<std::string, Documento> documentosCTe_;
  std::map<std::string, std::vector<std::pair<std::string, Documento>>> linhasLoteCTe_;
  std::vector<std::string> enviosCTe_, descartesCTe_;
  std::string paralisaCTe_;
  bool falhaXmlCancelamentoCTe_ = false;
  std::map<std::string, Documento> documentosMDFe_;
  std::vector<std::string> enviosMDFe_, descartesMDFe_;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> eventosMDFe_;
  std::string recusaEventoCstat_, recusaEventoMotivo_, modoMDFe_ = "Normal", enderecoPdfMDFe_;
  bool falhaXmlMDFe_ = false, falhaXmlCancelamentoMDFe_ = false;
  unsigned semente_ = 0;
  int percentual_ = 0, atrasoAleatorio_ = 0;
  int pendentes_ = 0;
  std::string rejeitaCstat_, rejeitaMotivo_;
  bool numeracaoAutomatica_ = false, certificadoVencido_ = false;
  std::string modo_ = "NORMAL";
  bool statusSemScan_ = false, standBy_ = false;
  std::string vencimentoCertificado_;
  std::vector<std::pair<std::string, std::string>> impressoesNFSe_;
  std::set<std::string> recebidos_;
  std::vector<ImpressaoDocumento> impressoesDocumento_;
  std::vector<std::string> mudancasModo_, unidadesTributadas_;
  std::vector<std::vector<std::pair<std::string, std::string>>> impressoesGerenciador_;
  std::map<std::string, int> autorizacoes_;
  std::map<std::string, std::string> lotes_;
  std::map<std::string, std::vector<std::pair<std::string, Documento>>> linhasLote_;
  std::vector<std::string> recusas_;
  std::vector<std::pair<std::string, std::string>> cancelamentos_;
  std::map<std::string, std::string> cidadesNFSe_;
  std::vector<Rps> rps_;
  std::vector<std::string> descartesNFSe_;
  std::map<std::string, int> nfsePorIntegracao_;
  std::string situacaoRps_;
  int rpsNaSituacao_ = 0;
  long proximoNFSe_ = 2026000001;
};

}  // namespace peers
