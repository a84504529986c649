/*
 * Answers MDF-e requests from state held in memory, building the XML of its answers as text. The
 * request path picks a row of the service table, and the answer root named in that row selects the
 * handler. Reception records an authorisation, events change the manifest's situation, and the
 * queries, receipts and distribution read those same maps back, so a manifest must be authorised
 * before an event or a query can find it. One counter numbers protocols and receipts alike. The
 * handlers run inside AtenderSoapSefaz with the peer's lock held, while the public methods take
 * that lock themselves.
 */
#include "peers/SefazMDFePeer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

#include "fiscalkit/foundation/vizGovUtils.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/SefazComum.h"

namespace peers {

namespace {
// Written on the answer roots and on an event detail that lacks it, and also given to the shared
// state as the peer's namespace.
const std::string kNs = "http://www.portalfiscal.inf.br/mdfe";
const std::string kVerAplic = "RS-MDFe-3.00";

std::string El(const std::string& tag, const std::string& v) { return ElementoSefaz(tag, v); }

using Servico = ServicoSefaz;

// Rows follow the field order of ServicoSefaz: name, request schema, answer schema, answer root,
// result element. The answer root doubles as the dispatch key in Atender and Resposta, so a new
// row needs its root handled there, or it falls through to the query by key. The static map lives
// on after the call, which lets callers keep references to its rows.
const std::map<std::string, Servico>& Servicos() {
  static const std::map<std::string, Servico> s = {
      {"/mdfe/MDFeStatusServico",
       {"MDFeStatusServico", "consStatServMDFe_v3.00.xsd", "retConsStatServMDFe_v3.00.xsd", "retConsStatServMDFe",
        "mdfeStatusServicoMDFResult"}},
      {"/mdfe/MDFeRecepcaoSinc",
       {"MDFeRecepcaoSinc", "mdfe_v3.00.xsd", "retMDFe_v3.00.xsd", "retMDFe", "mdfeRecepcaoResult"}},
      {"/mdfe/MDFeRecepcaoEvento",
       {"MDFeRecepcaoEvento", "eventoMDFe_v3.00.xsd", "retEventoMDFe_v3.00.xsd", "retEventoMDFe",
        "mdfeRecepcaoEventoResult"}},
      {"/mdfe/MDFeConsulta",
       {"MDFeConsulta", "consSitMDFe_v3.00.xsd", "retConsSitMDFe_v3.00.xsd", "retConsSitMDFe",
        "mdfeConsultaMDFResult"}},
      {"/mdfe/MDFeRecepcao",
       {"MDFeRecepcao", "enviMDFe_v3.00.xsd", "retEnviMDFe_v3.00.xsd", "retEnviMDFe", "mdfeRecepcaoLoteResult"}},
      {"/mdfe/MDFeRetRecepcao",
       {"MDFeRetRecepcao", "consReciMDFe_v3.00.xsd", "retConsReciMDFe_v3.00.xsd", "retConsReciMDFe",
        "mdfeRetRecepcaoResult"}},
      {"/mdfe/MDFeConsultaNaoEncerradas",
       {"MDFeConsNaoEnc", "consMDFeNaoEnc_v3.00.xsd", "retConsMDFeNaoEnc_v3.00.xsd", "retConsMDFeNaoEnc",
        "mdfeConsNaoEncResult"}},
      // The package publishes no schema of the distribution request; the module's own is used.
      {"/mdfe/MDFeConsultaDFe",
       {"MDFeDistribuicaoDFe", "distDFeIntMDFe_v1.00.xsd", "", "retDistDFeInt", "mdfeDistDFeInteresseResult"}},
  };
  return s;
}
}  // namespace

// Handlers in this struct expect mu to be held already, as Validador requires. They must not call
// FalharProximos or Trocas, which lock the same non-recursive mutex.
struct SefazMDFePeer::Impl : EstadoSefaz {
  SefazMDFePeerOptions o;
  // Entries are never removed: a cancelled or closed manifest stays here and only gains an entry
  // in situacoes.
  std::map<std::string, std::string> autorizados;  // key -> protMDFe
  // No entry means the manifest is still open, which Situacao reports as 100.
  std::map<std::string, std::string> situacoes;    // key -> "101" cancelled, "132" closed
  std::map<std::string, int> eventos;              // tpEvento + key + nSeqEvento -> registered
  std::map<std::string, std::vector<std::string>> processados;  // key -> its registered events (procEventoMDFe)
  std::map<std::string, std::string> recibos;      // receipt -> key of the batch's manifest
  std::map<std::string, std::string> emissores;    // key -> issuer CNPJ or CPF
  // Append only: removing or reordering an element would renumber the documents clients have
  // already read and shift the positions used by empacotadosDFe.
  std::vector<std::string> documentosDFe;          // distributed documents; the NSU is the position + 1
  std::map<std::size_t, std::string> empacotadosDFe;  // position -> the packed text handed over as given
  // Raised before use, so the first number is 1. Authorisations, batch receipts and registered
  // events all draw from it, so the numbers of one kind can have gaps.
  long long seqProt = 0;

  static std::string Ret(const Servico& s, const std::string& corpo) {
    return "<" + s.Raiz + " xmlns=\"" + kNs + "\" versao=\"3.00\">" + corpo + "</" + s.Raiz + ">";
  }

  // The answer without a protocol, in the order of its schema.
  static std::string Resposta(const Servico& s, const std::string& tpAmb, const std::string& cUF, int cStat,
                              const std::string& xMotivo, const std::string& prot = "") {
    const std::string st = El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo);
    // The two reception answers put cUF before verAplic, while the others put it after xMotivo.
    // The order matters because the elements form a schema sequence.
    if (s.Raiz == "retMDFe" || s.Raiz == "retEnviMDFe")
      return Ret(s, El("tpAmb", tpAmb) + El("cUF", cUF) + El("verAplic", kVerAplic) + st + prot);
    std::string corpo = El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + st + El("cUF", cUF);
    // Only the status answer carries a receipt time and an average time here.
    if (s.Raiz == "retConsStatServMDFe") corpo += El("dhRecbto", AgoraSefaz()) + El("tMed", "1");
    return Ret(s, corpo + prot);
  }

  // An empty nProt leaves out both the Id attribute and the nProt element, which is how a
  // rejection is written; an empty digVal likewise leaves out the digest. With nProt
  // 935000000000001 the Id becomes MDFe935000000000001.
  static std::string Prot(const std::string& tpAmb, const std::string& chave, const std::string& nProt,
                          const std::string& digVal, int cStat, const std::string& xMotivo) {
    return "<protMDFe versao=\"3.00\"><infProt" + (nProt.empty() ? std::string() : " Id=\"MDFe" + nProt + "\"") + ">" +
           El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("chMDFe", chave) + El("dhRecbto", AgoraSefaz()) +
           (nProt.empty() ? std::string() : El("nProt", nProt)) +
           (digVal.empty() ? std::string() : El("digVal", digVal)) + El("cStat", std::to_string(cStat)) +
           El("xMotivo", xMotivo) + "</infProt></protMDFe>";
  }

  // The synchronous reception: a signed manifest is authorised once per key.
  std::string Recepcao(const Servico& s, const std::string& documento) {
    const xml::Document doc = xml::Document::Parse(documento);
    const std::string tpAmb = doc.Root().Find("tpAmb").Text(), cUF = doc.Root().Find("cUF").Text();
    const std::string id = doc.Root().Find("infMDFe").Attribute("Id");
    // A full Id is the four letters MDFe plus a 44-digit key, 48 characters in all, so the prefix
    // is cut off. An Id of another length is used whole as the key.
    const std::string chave = id.size() == 48 ? id.substr(4) : id;
    auto ret = [&](int cStat, const std::string& xMotivo, const std::string& prot) {
      return Resposta(s, tpAmb, cUF, cStat, xMotivo, prot);
    };
    // The signature is checked before the duplicate lookup, so an altered copy of an authorised
    // manifest gets 297 and not 204. Neither refusal changes the state or uses up a number.
    if (!crypto::VerifyXmlSignature(documento).valid) return ret(297, "Rejeição: Assinatura difere do calculado", "");
    if (auto it = autorizados.find(chave); it != autorizados.end()) {
      // Skips the 7 characters of the opening tag and takes the 15 digits that follow. This relies
      // on the fixed length of the protocol numbers built below.
      const std::string nProt = it->second.substr(it->second.find("<nProt>") + 7, 15);
      // The outer status says the file was processed; the duplicate itself is reported as 204 in
      // the inner protocol, which has no number of its own.
      return ret(104, "Arquivo processado",
                 Prot(tpAmb, chave, "", "", 204, "Rejeição: Duplicidade de MDF-e [nProt:" + nProt + "]"));
    }
    const std::string n = std::to_string(++seqProt);
    // The number is 9, the two-digit cUF and the counter padded to 12 digits. With cUF 35 and
    // counter 1 it is 935000000000001, 15 digits long.
    const std::string prot = Prot(tpAmb, chave, "9" + cUF + std::string(12 - n.size(), '0') + n,
                                  doc.Root().Find("DigestValue").Text(), 100, "Autorizado o uso do MDF-e");
    autorizados[chave] = prot;
    const xml::Node emit = doc.Root().Find("emit");
    // The issuer is kept apart so that NaoEncerrados can filter by it without parsing the manifest
    // again. CNPJ is preferred, then CPF, and without an emit element it stays empty.
    emissores[chave] = emit ? (emit.Find("CNPJ") ? emit.Find("CNPJ").Text() : emit.Find("CPF").Text()) : "";
    // The manifest is embedded as text, which only gives well-formed XML because Preparar, or the
    // cut made in Lote, has already dropped any XML declaration.
    documentosDFe.push_back("<mdfeProc xmlns=\"" + kNs + "\" versao=\"3.00\">" + documento + prot + "</mdfeProc>");
    return ret(104, "Arquivo processado", prot);
  }

  // The batch reception: the manifest is processed at once and its receipt answers the query.
  std::string Lote(const Servico& s, const std::string& texto, const xml::Document& msg) {
    const std::string tpAmb = msg.Root().Find("tpAmb").Text(), cUF = msg.Root().Find("cUF").Text();
    // The manifest is cut out of the received text, not rebuilt from the parsed tree, so its
    // signature is checked over the text as sent. The search takes the first opening and the last
    // closing tag, and the 7 added below is the length of the closing tag.
    const auto ini = texto.find("<MDFe"), fim = texto.rfind("</MDFe>");
    if (ini == std::string::npos || fim == std::string::npos)
      return Resposta(s, tpAmb, cUF, 215, "Rejeição: Falha no schema XML");
    std::string documento = texto.substr(ini, fim + 7 - ini);
    // The answer is discarded; what counts is whether the key ends up in autorizados, where Recibo
    // looks later. The row passed in only shapes that unused answer.
    Recepcao(Servicos().at("/mdfe/MDFeRecepcaoSinc"), documento);
    const std::string n = std::to_string(++seqProt);
    // The receipt is cUF, a zero and 12 padded digits. If the manifest took counter 1, its receipt
    // takes 2 and reads 350000000000002 for cUF 35. Recibo reads the state back from the first two
    // digits.
    const std::string nRec = cUF + "0" + std::string(12 - n.size(), '0') + n;
    const std::string id = msg.Root().Find("infMDFe").Attribute("Id");
    recibos[nRec] = id.size() == 48 ? id.substr(4) : id;
    return Resposta(s, tpAmb, cUF, 103, "Lote recebido com sucesso",
                    "<infRec>" + El("nRec", nRec) + El("dhRecbto", AgoraSefaz()) + El("tMed", "1") + "</infRec>");
  }

  std::string Recibo(const Servico& s, const xml::Document& msg) {
    const std::string tpAmb = msg.Root().Find("tpAmb").Text(), nRec = msg.Root().Find("nRec").Text();
    const std::string cUF = nRec.substr(0, 2);
    auto ret = [&](int cStat, const std::string& xMotivo, const std::string& prot) {
      // Built here and not through Resposta because nRec has to stand between verAplic and cStat.
      return Ret(s, El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("nRec", nRec) +
                        El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo) + El("cUF", cUF) + prot);
    };
    const auto it = recibos.find(nRec);
    if (it == recibos.end()) return ret(106, "Lote não localizado", "");
    // A manifest of the batch that was not authorised answers with the rejection of its signature.
    const auto prot = autorizados.find(it->second);
    // The outer status is 104 in both cases, so a client has to read the inner protocol to learn
    // whether the manifest was authorised.
    return ret(104, "Lote processado",
               prot != autorizados.end()
                   ? prot->second
                   : Prot(tpAmb, it->second, "", "", 297, "Rejeição: Assinatura difere do calculado"));
  }

  std::string NaoEncerrados(const Servico& s, const xml::Document& msg) {
    const std::string tpAmb = msg.Root().Find("tpAmb").Text();
    const xml::Node doc = msg.Root().Find("CNPJ") ? msg.Root().Find("CNPJ") : msg.Root().Find("CPF");
    const std::string emissor = doc ? doc.Text() : "";
    std::string lista;
    // Lists manifests of this issuer with no entry in situacoes, so cancelled ones drop out as
    // well as closed ones. The map's order makes the list come out sorted by key.
    for (const auto& [chave, prot] : autorizados)
      if (emissores[chave] == emissor && !situacoes.count(chave))
        lista +=
            "<infMDFe>" + El("chMDFe", chave) + El("nProt", prot.substr(prot.find("<nProt>") + 7, 15)) + "</infMDFe>";
    if (lista.empty()) return Resposta(s, tpAmb, "35", 112, "Consulta não encerrados não localizou MDF-e nessa situação");
    return Resposta(s, tpAmb, "35", 111, "Consulta não encerrados localizou MDF-e nessa situação", lista);
  }

  // The docZip of the document at a position: the packed text published as given, else the document packed.
  std::string DocZip(std::size_t i) const {
    const auto e = empacotadosDFe.find(i);
    // Ordinary documents are stored plain and compressed each time they are served.
    return e != empacotadosDFe.end() ? e->second : vizGov::TvizGovUtils().CompressBase64Gz(documentosDFe[i]);
  }

  // Every authorised manifest and registered event, then the published documents, one docZip per
  // NSU after the one asked.
  std::string Distribuicao(const xml::Document& msg) {
    const std::string tpAmb = msg.Root().Find("tpAmb").Text();
    const xml::Node ult = msg.Root().Find("ultNSU"), um = msg.Root().Find("NSU");
    // ultNSU asks for what follows a number, NSU for one document alone. Leading zeros are fine,
    // as stoull reads decimal: 000000000000050 gives 50.
    const std::size_t de = std::stoull(ult ? ult.Text() : um.Text());
    auto nsu15 = [](std::size_t n) {
      const std::string t = std::to_string(n);
      return std::string(15 - t.size(), '0') + t;
    };
    auto resposta = [&](int cStat, const std::string& xMotivo, const std::string& resto) {
      return "<retDistDFeInt xmlns=\"" + kNs + "\" versao=\"1.00\">" + El("tpAmb", tpAmb) + El("verAplic", kVerAplic) +
             El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo) + El("dhResp", AgoraSefaz()) + resto +
             "</retDistDFeInt>";
    };
    std::string lote;
    // NSU is position plus 1, so ultNSU can serve directly as the first position. With 60
    // documents, ultNSU 0 serves positions 0 to 49 as NSU 1 to 50, and ultNSU 50 serves the
    // remaining ten. NSU 7 serves position 6 alone. NSU 0 or a number past the end leaves the loop
    // empty.
    std::size_t fim = ult ? std::min(documentosDFe.size(), de + 50) : std::min(documentosDFe.size(), de);
    for (std::size_t i = ult ? de : (de == 0 ? 0 : de - 1); i < fim; ++i) {
      // The schema name is chosen from the plain text. A document published already packed has an
      // empty entry here, so it is labelled as a manifest.
      const std::string& d = documentosDFe[i];
      const char* esquema =
          d.find("<procEventoMDFe") != std::string::npos ? "procEventoMDFe_v3.00.xsd" : "procMDFe_v3.00.xsd";
      lote += "<docZip NSU=\"" + nsu15(i + 1) + "\" schema=\"" + esquema + "\">" + DocZip(i) + "</docZip>";
    }
    // fim equals the NSU of the last document served, so the client can send it back as its next
    // ultNSU. When nothing was found the number asked for is echoed, and maxNSU still tells how
    // many documents exist.
    const std::string nsus = El("ultNSU", nsu15(lote.empty() ? de : fim)) + El("maxNSU", nsu15(documentosDFe.size()));
    if (lote.empty()) return resposta(137, "Nenhum documento localizado", nsus);
    return resposta(138, "Documento(s) localizado(s)", nsus + El("loteDistDFeInt", lote));
  }

  std::string Situacao(const Servico& s, const std::string& tpAmb, const std::string& chave) {
    auto it = autorizados.find(chave);
    if (it == autorizados.end())
      return Resposta(s, tpAmb, chave.substr(0, 2), 217, "Rejeição: MDF-e não consta na base de dados da SEFAZ");
    // The stored text is itself the status code, converted to a number for the answer, so
    // situacoes must hold only numeric strings.
    const std::string sit = situacoes.count(chave) ? situacoes[chave] : "100";
    const char* motivo = sit == "101"   ? "Cancelamento de MDF-e homologado"
                         : sit == "132" ? "Encerramento de MDF-e homologado"
                                        : "Autorizado o uso do MDF-e";
    // The manifest's protocol, then each event registered on it.
    std::string eventosDaChave;
    // Each stored entry is already a whole procEventoMDFe with its request and answer, and it is
    // placed inside an outer element of the same name. A manifest without events adds nothing.
    for (const std::string& e : processados[chave]) eventosDaChave += "<procEventoMDFe versao=\"3.00\">" + e + "</procEventoMDFe>";
    return Resposta(s, tpAmb, chave.substr(0, 2), std::stoi(sit), motivo, it->second + eventosDaChave);
  }

  // An event of an authorised manifest: registered once per type and sequence, with the detail
  // valid against its own schema; a cancelled or closed manifest takes no cancellation or closing.
  std::string Evento(const std::string& texto, const xml::Document& msg) {
    const xml::Node inf = msg.Root().Find("infEvento");
    // Yields empty text when infEvento is absent. The type is then empty too and is refused with
    // 490 below, before inf is used directly.
    auto campo = [&](const char* n) { return inf ? inf.Find(n).Text() : std::string(); };
    const std::string chave = campo("chMDFe"), tp = campo("tpEvento"), seq = campo("nSeqEvento");
    // With registrado false the answer has no Id, number or signature and the counter stays put.
    // With true it takes the next number, so it must be called once, after the checks have passed.
    auto ret = [&](int cStat, const std::string& xMotivo, bool registrado) {
      std::string corpo = El("tpAmb", campo("tpAmb")) + El("verAplic", kVerAplic) + El("cOrgao", campo("cOrgao")) +
                          El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo) + El("chMDFe", chave) +
                          El("tpEvento", tp);
      if (!registrado)
        return "<retEventoMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><infEvento>" + corpo +
               "</infEvento></retEventoMDFe>";
      const std::string n = std::to_string(++seqProt);
      // Same 15-digit layout as a manifest's protocol, with the state taken from the first two
      // digits of the key.
      const std::string nProt = "9" + chave.substr(0, 2) + std::string(12 - n.size(), '0') + n;
      corpo +=
          El("xEvento", "Registrado") + El("nSeqEvento", seq) + El("dhRegEvento", AgoraSefaz()) + El("nProt", nProt);
      // Signed by the authority, with its Id, as it registers it.
      return Autoridade.Assinado("<retEventoMDFe xmlns=\"" + kNs + "\" versao=\"3.00\"><infEvento Id=\"ID" + nProt +
                                     "\">" + corpo + "</infEvento></retEventoMDFe>",
                                 "infEvento");
    };
    // Type -> detail element and its schema.
    const std::map<std::string, std::pair<std::string, std::string>> detalhes = {
        {"110111", {"evCancMDFe", "evCancMDFe"}},
        {"110112", {"evEncMDFe", "evEncMDFe"}},
        {"110114", {"evIncCondutorMDFe", "evIncCondutorMDFe"}},
        {"110115", {"evIncDFeMDFe", "evInclusaoDFeMDFe"}},
        {"110116", {"evPagtoOperMDFe", "evPagtoOperMDFe"}},
        {"110117", {"evConfirmaServMDFe", "evConfirmaServMDFe"}},
        {"110118", {"evAlteracaoPagtoServMDFe", "evAlteracaoPagtoServMDFe"}}};
    const auto d = detalhes.find(tp);
    if (d == detalhes.end()) return ret(490, "Rejeição: Tipo do evento inválido", false);
    const xml::Node det = inf.Find(d->second.first);
    if (!det) return ret(215, "Rejeição: Falha no schema XML", false);
    // The detail against its own schema, in the manifest's namespace.
    std::string detalhe = det.Markup();
    // Cut out on its own, the detail may lose a namespace declared on an ancestor, and its schema
    // would then not match. The declaration goes right after the unprefixed element name: for
    // evCancMDFe, 10 letters, at position 11.
    if (detalhe.find("xmlns=") == std::string::npos)
      detalhe.insert(1 + d->second.first.size(), " xmlns=\"" + kNs + "\"");
    // ValidateText returns the problems found, so an empty result means the detail is valid.
    if (!Validador(d->second.second + "_v3.00.xsd")->ValidateText(detalhe).empty())
      return ret(215, "Rejeição: Falha no schema XML do evento", false);
    // The Id must be ID, the type, the key and the sequence padded to two digits: type 110111 with
    // sequence 1 gives ID110111, the key, then 01.
    if (inf.Attribute("Id") != "ID" + tp + chave + (seq.size() < 2 ? "0" + seq : seq))
      return ret(215, "Rejeição: Id do evento não confere", false);
    if (!crypto::VerifyXmlSignature(texto).valid) return ret(297, "Rejeição: Assinatura difere do calculado", false);
    if (!autorizados.count(chave)) return ret(217, "Rejeição: MDF-e não consta na base de dados da SEFAZ", false);
    // Checked before the manifest's situation, so repeating a cancellation with the same sequence
    // gets 631, while a second one with a new sequence gets 218.
    if (eventos.count(tp + chave + seq)) return ret(631, "Rejeição: Duplicidade de evento", false);
    // A cancelled or closed manifest takes no cancellation, closing or inclusion; the contractor's
    // confirmation and the payments still come after the trip.
    if (situacoes.count(chave) && tp != "110116" && tp != "110117" && tp != "110118")
      return ret(situacoes[chave] == "101" ? 218 : 609,
                 situacoes[chave] == "101" ? "Rejeição: MDF-e já está cancelado" : "Rejeição: MDF-e já está encerrado",
                 false);
    eventos[tp + chave + seq] = 1;
    // Only cancellation and closing change the situation. The check above has already refused both
    // for a manifest that has one, so a stored situation is never overwritten.
    if (tp == "110111") situacoes[chave] = "101";
    if (tp == "110112") situacoes[chave] = "132";
    const std::string r = ret(135, "Evento registrado e vinculado a MDF-e", true);
    // The request and its signed answer are stored together and take the next NSU. The same text
    // is then copied to processados for the query by key, so the push has to come first.
    documentosDFe.push_back("<procEventoMDFe xmlns=\"" + kNs + "\" versao=\"3.00\">" + texto + r + "</procEventoMDFe>");
    processados[chave].push_back(documentosDFe.back());
    return r;
  }

  PeerReply Atender(const std::string& path, const RecordedRequest& req) {
    // The served paths come from this same table, so the lookup finds its row. The lambdas below
    // hold s by reference, which is sound because the table is static.
    const Servico& s = Servicos().at(path);
    AtendimentoSefaz a;
    a.TagDados = "mdfeDadosMsg";
    a.Preparar = [&s](std::string m) {
      // The manifest of a send travels gzipped in base64.
      if (s.Raiz == "retMDFe") m = vizGov::TvizGovUtils().DecompressBase64Gz(m);
      // A declaration can still be inside the unpacked text, and it would break the documents that
      // later embed this message.
      if (m.rfind("<?xml", 0) == 0) m = m.substr(m.find("?>") + 2);
      return m;
    };
    a.Responder = [this, &s](const std::string& mensagem, const xml::Document& msg, const SefazFalhaPedido& falha) {
      const xml::Node cuf = msg.Root().Find("cUF");
      // Not every request carries cUF or tpAmb, so the answer falls back to 35 and 2.
      const std::string uf = cuf ? cuf.Text() : "35";
      const xml::Node amb = msg.Root().Find("tpAmb");
      const std::string tpAmb = amb ? amb.Text() : "2";
      // An injected status comes before validation and dispatch, so the request changes no state
      // and the client can send it again as if new.
      if (falha.Tipo == SefazFalha::CStat)
        return Resposta(s, tpAmb, uf, falha.CStat, "Rejeição: serviço indisponível no momento");
      // Handlers run only on messages that pass the schema, which is why they read fields without
      // checking that each is present.
      if (!Validador(s.EsquemaPedido)->ValidateText(mensagem).empty())
        return Resposta(s, tpAmb, uf, 215, "Rejeição: Falha no schema XML");
      if (s.Raiz == "retMDFe") return Recepcao(s, mensagem);
      if (s.Raiz == "retEventoMDFe") return Evento(mensagem, msg);
      if (s.Raiz == "retEnviMDFe") return Lote(s, mensagem, msg);
      if (s.Raiz == "retConsReciMDFe") return Recibo(s, msg);
      if (s.Raiz == "retConsMDFeNaoEnc") return NaoEncerrados(s, msg);
      if (s.Raiz == "retDistDFeInt") return Distribuicao(msg);
      if (s.Raiz == "retConsStatServMDFe") return Resposta(s, tpAmb, uf, 107, "Serviço em Operação");
      // The remaining service is the query by key.
      return Situacao(s, tpAmb, msg.Root().Find("chMDFe").Text());
    };
    // Nothing could be read from the message, so the environment and state are the same defaults
    // as above.
    a.Ilegivel = [&s](int cStat, const std::string& xMotivo) { return Resposta(s, "2", "35", cStat, xMotivo); };
    return AtenderSoapSefaz(*this, s, req, o.AtrasoMs, a);
  }
};

// The state is filled in before the server starts, since a request may arrive as soon as it
// listens. The callback keeps a raw pointer to Impl, which stays valid because impl_ owns it on
// the heap and the peer cannot be copied. The server's certificate and key also sign the
// registered events.
SefazMDFePeer::SefazMDFePeer(SefazMDFePeerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->o = std::move(options);
  impl_->SchemaDir = impl_->o.SchemaDir;
  impl_->Namespace = kNs;
  impl_->Autoridade.Definir(impl_->o.CertFile, impl_->o.KeyFile);
  Impl* impl = impl_.get();
  http_ = IniciarPeerSefaz(impl->o.CertFile, impl->o.KeyFile, impl->o.ClientCAFile, impl->o.MaxLifetimeMs, Servicos(),
                           [impl](const std::string& p, const RecordedRequest& r) { return impl->Atender(p, r); });
}

// The server is stopped while impl_ still exists, because its callback uses that object. The
// member order helps too: http_ is declared last and so destroyed first.
SefazMDFePeer::~SefazMDFePeer() { http_->Stop(); }

// Takes no lock here: the inherited method does, and locking mu twice on one thread would
// deadlock. The same goes for Trocas.
void SefazMDFePeer::FalharProximos(std::vector<SefazFalhaPedido> aFalhas) { impl_->FalharProximos(std::move(aFalhas)); }

std::vector<SefazTroca> SefazMDFePeer::Trocas() const { return impl_->Trocas(); }

// Takes plain XML, which DocZip compresses when it is served. The lock is needed because a request
// may be reading the list at the same time.
void SefazMDFePeer::PublicarDocumentoDFe(const std::string& aXml) {
  std::lock_guard lock(impl_->mu);
  impl_->documentosDFe.push_back(aXml);
}

void SefazMDFePeer::PublicarDocZipDFe(std::string aEmpacotado) {
  std::lock_guard lock(impl_->mu);
  // The size is read before the empty placeholder is added, so both share one position. With three
  // documents present the text is stored under 3 and served as NSU 4. Swapping the two steps would
  // tie it to the wrong document.
  impl_->empacotadosDFe[impl_->documentosDFe.size()] = std::move(aEmpacotado);
  impl_->documentosDFe.emplace_back();
}

// Counts distinct keys, including manifests cancelled or closed since; duplicates and rejected
// sends add nothing.
int SefazMDFePeer::Autorizados() const {
  std::lock_guard lock(impl_->mu);
  return static_cast<int>(impl_->autorizados.size());
}

}  // namespace peers
