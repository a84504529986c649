/*
 * Answers the NF-e web services of a tax authority from memory, over the HTTP server started by
 * IniciarPeerSefaz. The constructor registers the paths of the two service tables; a request
 * enters Impl::Atender, which passes version-2 paths on to AtenderV2. Both handlers take a queued
 * fault if there is one, extract and check the message, let Processar build the answer and wrap it
 * in an envelope. Processar works on maps keyed by access key, so most events, queries and
 * downloads depend on an NF-e authorised earlier on the same object. One mutex guards that state,
 * held by a handler from taking the fault to recording the exchange.
 */
#include "peers/SefazPeer.h"

#include "peers/SefazComum.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <deque>
#include <stdexcept>
#include <tuple>

#include <unistd.h>

#include "fiscalkit/foundation/vizEsquemas.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/net/NetExceptions.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaValidator.h"

namespace peers {

namespace {
// Xml() searches for this exact text, the validators are keyed on it and AtenderV2 compares the
// root's namespace with it, so one changed character affects answers and checks alike.
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
// Service names are appended directly, so the trailing slash belongs to the value.
const std::string kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";
const std::string kVerAplic = "SP_NFE_PL009_V4";

std::string Agora() { return AgoraSefaz(); }

std::string El(const std::string& tag, const std::string& v) { return ElementoSefaz(tag, v); }

// Whether a GTIN is one: 8, 12, 13 or 14 digits, the last the GS1 check digit of the others
// (weights 3 and 1 alternating from the digit beside it). Counted here on its own, as the authority
// does, not with the kit's check that it judges.
bool GtinValido(const std::string& aGtin) {
  const std::size_t n = aGtin.size();
  // The length test also rejects the empty string, which lets the last line call back() without a
  // check of its own.
  if ((n != 8 && n != 12 && n != 13 && n != 14) || aGtin.find_first_not_of("0123456789") != std::string::npos)
    return false;
  int soma = 0;
  // Starts beside the check digit and walks left. For 12345670 the sum is 7*3 + 6 + 5*3 + 4 + 3*3
  // + 2 + 1*3 = 60.
  for (std::size_t i = 1; i < aGtin.size(); ++i) soma += (aGtin[aGtin.size() - 1 - i] - '0') * (i % 2 ? 3 : 1);
  // The outer remainder turns 10 into 0: a sum of 60 gives 10 - 0 = 10, hence check digit 0, which
  // is how 12345670 ends.
  return (10 - soma % 10) % 10 == aGtin.back() - '0';
}

// Gives the same empty string for an absent element and an empty one, so callers cannot tell them
// apart. Callers count on Find going deeper than direct children: mod is read from infNFe although
// it sits inside ide.
std::string Texto(const xml::Node& n, const std::string& nome) {
  const xml::Node f = n.Find(nome);
  return f ? f.Text() : std::string();
}

// Gives an element cut out of a batch the default namespace it inherited from its parent, so that
// it can stand alone. The declaration goes right after the tag name: evento versao="1.00" becomes
// evento xmlns="..." versao="1.00". Text that already holds the declaration anywhere, or does not
// begin with a tag, comes back unchanged.
std::string Xml(const std::string& markup) {
  return markup.find("xmlns=\"" + kNs + "\"") == std::string::npos && markup.rfind('<', 0) == 0
             ? markup.substr(0, markup.find_first_of(" >")) + " xmlns=\"" + kNs + "\"" +
                   markup.substr(markup.find_first_of(" >"))
             : markup;
}

// The elements named aNome of the text, as written (a signature is checked on the bytes sent,
// without the namespaces the envelope declares around them).
std::vector<std::string> Trechos(const std::string& aTexto, const std::string& aNome) {
  std::vector<std::string> r;
  const std::string abre = "<" + aNome, fecha = "</" + aNome + ">";
  // The position advances past each match or near match, so the scan ends and the pieces come out
  // in document order, which callers use to pair them with parsed nodes by index.
  for (std::size_t p = 0; (p = aTexto.find(abre, p)) != std::string::npos;) {
    // The character after the name separates the element from longer names that begin alike: a
    // search for NFe must not stop at NFeProc. At the very end of the string the index yields a
    // null character, which is skipped too.
    const char c = aTexto[p + abre.size()];
    if (c != ' ' && c != '>') {
      p += abre.size();
      continue;
    }
    // Pairs with the nearest closing tag, so an element must not contain another of the same name.
    const auto fim = aTexto.find(fecha, p);
    // An element that is never closed ends the scan; the pieces found before it are kept.
    if (fim == std::string::npos) break;
    r.push_back(aTexto.substr(p, fim + fecha.size() - p));
    p = fim + fecha.size();
  }
  return r;
}

// The content of the SOAP body's nfeDadosMsg (or nfeDadosMsgZip), any prefix.
std::string DadosMsg(const std::string& aCorpo, bool& aZip) {
  // The shorter name is also the beginning of the longer one; the test of the following character
  // keeps the search for nfeDadosMsg from accepting nfeDadosMsgZip.
  for (const char* nome : {"nfeDadosMsgZip", "nfeDadosMsg"}) {
    const std::string n = nome;
    std::size_t p = 0;
    while ((p = aCorpo.find(n, p)) != std::string::npos) {
      // Whatever lies between the bracket and the name is the namespace prefix with its colon, for
      // example "nfe:", or nothing. Without a bracket, lt + 1 wraps to 0, so substr is still in
      // range and the condition below rejects the match.
      const std::size_t lt = aCorpo.rfind('<', p);
      const std::string prefixo = aCorpo.substr(lt + 1, p - lt - 1);
      // A slash in the prefix means a closing tag, and a space or closing bracket means the name
      // was found in an attribute or in text; none of these opens the element.
      if (lt != std::string::npos && prefixo.find_first_of(" >/") == std::string::npos &&
          (aCorpo[p + n.size()] == ' ' || aCorpo[p + n.size()] == '>')) {
        const auto ini = aCorpo.find('>', p) + 1;
        // The closing tag must carry the same prefix as the opening one.
        const auto fim = aCorpo.find("</" + prefixo + n + ">", ini);
        if (fim == std::string::npos) break;
        // Tells the caller that the content is Base64 of gzip and must be unpacked before it is
        // read as XML.
        aZip = n == "nfeDadosMsgZip";
        return aCorpo.substr(ini, fim - ini);
      }
      p += n.size();
    }
  }
  // Atender catches this with its other exceptions and answers 225.
  throw std::runtime_error("sem nfeDadosMsg");
}

// One web service. Raiz does more than name the answer: Processar and Simples choose their branch
// by it, so two services with the same Raiz share behaviour. A schema name left empty means that
// the message is checked in another way.
struct Servico {
  std::string Nome, EsquemaPedido, EsquemaResposta, Raiz;  // Raiz: the answer element
};

// The path prefix of a virtual contingency service ("SVCAN" -> "/svcan").
std::string PrefixoContingencia(const std::string& aSecao) {
  std::string p = "/";
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char ch : aSecao) p += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return p;
}

// Services keyed by the path without contingency prefix. The table is static, so references to its
// entries stay valid while a request runs. The event entry's schemas are defaults that Atender
// replaces with those of the event's type.
const std::map<std::string, Servico>& Servicos() {
  static const std::map<std::string, Servico> s = {
      {"/ws/NFeAutorizacao4", {"NFeAutorizacao4", "enviNFe_v4.00.xsd", "retEnviNFe_v4.00.xsd", "retEnviNFe"}},
      {"/ws/NFeRetAutorizacao4",
       {"NFeRetAutorizacao4", "consReciNFe_v4.00.xsd", "retConsReciNFe_v4.00.xsd", "retConsReciNFe"}},
      {"/ws/NFeConsultaProtocolo4",
       {"NFeConsultaProtocolo4", "consSitNFe_v4.00.xsd", "retConsSitNFe_v4.00.xsd", "retConsSitNFe"}},
      {"/ws/NFeStatusServico4",
       {"NFeStatusServico4", "consStatServ_v4.00.xsd", "retConsStatServ_v4.00.xsd", "retConsStatServ"}},
      {"/ws/NFeInutilizacao4", {"NFeInutilizacao4", "inutNFe_v4.00.xsd", "retInutNFe_v4.00.xsd", "retInutNFe"}},
      {"/ws/NFeRecepcaoEvento4",
       {"NFeRecepcaoEvento4", "envEventoCancNFe_v1.00.xsd", "retEnvEventoCancNFe_v1.00.xsd", "retEnvEvento"}},
      // The consumer invoice's EPEC service, with its own layout.
      {"/ws/NFCeRecepcaoEPEC", {"NFCeRecepcaoEPEC", "eventoEPEC_v0.01.xsd", "retEventoEPEC_v0.01.xsd", "retEnvEvento"}},
      {"/ws/CadConsultaCadastro4", {"CadConsultaCadastro4", "consCad_v2.00.xsd", "retConsCad_v2.00.xsd", "retConsCad"}},
      {"/ws/ccgConsGTIN", {"ccgConsGTIN", "consGTIN_v1.00.xsd", "retConsGTIN_v1.00.xsd", "retConsGTIN"}},
      {"/ws/NfeDownloadNF", {"NfeDownloadNF", "downloadNFe_v1.00.xsd", "retDownloadNFe_v1.00.xsd", "retDownloadNFe"}},
      {"/ws/NfeConsultaDest", {"NfeConsultaDest", "consNFeDest_v1.01.xsd", "retconsNFeDest_v1.01.xsd", "retConsNFeDest"}},
      {"/ws/NFeDistribuicaoDFe",
       {"NFeDistribuicaoDFe", "distDFeInt_v1.01.xsd", "retDistDFeInt_v1.01.xsd", "retDistDFeInt"}},
  };
  return s;
}

// The version-2 web services of the manuals 3.0 to 5.0 (NF-e layouts 1.10 and 2.00): each takes a
// SOAP 1.2 envelope whose header nfeCabecMsg, in the service's namespace, carries cUF and
// versaoDados, and whose body nfeDadosMsg carries the message of that version. Their schemas are
// retired (not in the official folder): a message is checked against the published layout by its
// root, version and elements in order; the registry query (consCad 2.00) and the events (1.00)
// against their official schemas.
struct ServicoV2 {
  // Operacao is the last part of the SOAP action; when empty, the action is the service namespace
  // alone. ResultTag names the element that wraps the answer in the body.
  std::string Nome, Operacao, ResultTag;
  Servico Base;                        // the 4.00 service that does the work
  // The keys double as the list of accepted versaoDados values. An empty list means that the
  // message is validated by schema instead of by ConfereElementos.
  std::map<std::string, std::vector<std::string>> Elementos;  // accepted version -> the root's elements
};

// An entry with an empty element list needs a request schema in Base or an envEvento root.
// Otherwise ConfereElementos would run with nothing expected and refuse the first child it met.
const std::map<std::string, ServicoV2>& ServicosV2() {
  static const std::map<std::string, ServicoV2> s = {
      {"/ws/NfeStatusServico2",
       {"NfeStatusServico2", "nfeStatusServicoNF2", "nfeStatusServicoNF2Result",
        {"NfeStatusServico2", "", "", "retConsStatServ"},
        {{"1.07", {"tpAmb", "cUF", "xServ=STATUS"}}, {"2.00", {"tpAmb", "cUF", "xServ=STATUS"}}}}},
      {"/ws/NfeRecepcao2",
       {"NfeRecepcao2", "nfeRecepcaoLote2", "nfeRecepcaoLote2Result", {"NfeRecepcao2", "", "", "retEnviNFe"},
        {{"1.10", {"idLote", "NFe+"}}, {"2.00", {"idLote", "NFe+"}}}}},
      {"/ws/NfeRetRecepcao2",
       {"NfeRetRecepcao2", "nfeRetRecepcao2", "nfeRetRecepcao2Result", {"NfeRetRecepcao2", "", "", "retConsReciNFe"},
        {{"1.10", {"tpAmb", "nRec"}}, {"2.00", {"tpAmb", "nRec"}}}}},
      {"/ws/NfeConsulta2",
       {"NfeConsulta2", "nfeConsultaNF2", "nfeConsultaNF2Result", {"NfeConsulta2", "", "", "retConsSitNFe"},
        {{"1.07", {"tpAmb", "xServ=CONSULTAR", "chNFe"}}, {"2.01", {"tpAmb", "xServ=CONSULTAR", "chNFe"}}}}},
      {"/ws/NfeInutilizacao2",
       {"NfeInutilizacao2", "nfeInutilizacaoNF2", "nfeInutilizacaoNF2Result", {"NfeInutilizacao2", "", "", "retInutNFe"},
        {{"1.07", {"infInut", "Signature"}}, {"2.00", {"infInut", "Signature"}}}}},
      // Events (layout 1.00 whatever the manual): checked against the official schema of their type.
      {"/ws/RecepcaoEvento",
       {"RecepcaoEvento", "nfeRecepcaoEvento", "nfeRecepcaoEventoResult", {"RecepcaoEvento", "", "", "retEnvEvento"},
        {{"1.00", {}}}}},
      {"/ws/CadConsultaCadastro2",
       {"CadConsultaCadastro2", "", "CadConsultaCadastroNF2Result",
        {"CadConsultaCadastro2", "consCad_v2.00.xsd", "", "retConsCad"}, {{"2.00", {}}}}},
  };
  return s;
}

// The root element each version-2 service takes.
std::string RaizPedidoV2(const std::string& aRaizResposta) {
  // Must have an entry for each Base.Raiz used in ServicosV2: at() throws for an unknown name, and
  // AtenderV2 would then answer 243 to a good message. The registry query's root really begins
  // with a capital C.
  static const std::map<std::string, std::string> r = {
      {"retConsStatServ", "consStatServ"}, {"retEnviNFe", "enviNFe"}, {"retConsReciNFe", "consReciNFe"},
      {"retConsSitNFe", "consSitNFe"},     {"retInutNFe", "inutNFe"}, {"retConsCad", "ConsCad"},
      {"retEnvEvento", "envEvento"}};
  return r.at(aRaizResposta);
}

// The direct children of n against the layout's list ("name", "name=fixed value", "name+" for one
// or more); empty when they match.
std::string ConfereElementos(const xml::Node& n, const std::vector<std::string>& aEsperados) {
  // A single index walks the children while the loop walks the layout, so order is checked along
  // with presence. With idLote and NFe+ against idLote, NFe, NFe, the index goes to 1, then to 3,
  // and equals the number of children: a match.
  const auto filhos = n.Children();
  std::size_t i = 0;
  for (const std::string& e : aEsperados) {
    const bool varios = !e.empty() && e.back() == '+';
    const auto igual = e.find('=');
    // An entry carries either the plus or the fixed value, not both. Without an equals sign, igual
    // is npos and substr returns the whole entry.
    const std::string nome = varios ? e.substr(0, e.size() - 1) : e.substr(0, igual);
    int vistos = 0;
    // A plain name consumes one child at most. A repeated one stays at the index and is reported
    // by the next entry as out of order, or after the loop as unexpected.
    while (i < filhos.size() && filhos[i].Name() == nome && (vistos == 0 || varios)) {
      if (igual != std::string::npos && filhos[i].Text() != e.substr(igual + 1))
        return "elemento " + nome + " com valor " + filhos[i].Text();
      ++vistos;
      ++i;
    }
    if (vistos == 0) return "elemento " + nome + " ausente ou fora de ordem";
  }
  // Children left over after the last entry are extra ones; the first of them is named.
  if (i != filhos.size()) return "elemento " + filhos[i].Name() + " não esperado";
  return {};
}

// Text for the xEvento of an event's answer. An unlisted type still gets a description, so the
// answer keeps the element.
std::string DescricaoEvento(const std::string& aTpEvento) {
  if (aTpEvento == "110110") return "Carta de Correcao";
  if (aTpEvento == "110111") return "Cancelamento";
  if (aTpEvento == "110112") return "Cancelamento por substituicao";
  // The recipient's manifestations share their first four digits, so one prefix test covers them
  // all.
  if (aTpEvento.rfind("2102", 0) == 0) return "Manifestacao do Destinatario";
  static const std::map<std::string, std::string> nomes = {
      {"110130", "Comprovante de Entrega da NF-e"},  {"110131", "Cancelamento Comprovante de Entrega da NF-e"},
      {"110192", "Insucesso na Entrega da NF-e"},    {"110193", "Cancelamento Insucesso na Entrega da NF-e"},
      {"110750", "Conciliacao Financeira"},          {"110751", "Cancelamento Conciliacao Financeira"},
      {"110150", "Ator interessado na NF-e"}, {"110140", "EPEC registrado"},        {"111500", "Pedido de Prorrogacao"},
      {"111501", "Pedido de Prorrogacao"},           {"111502", "Cancelamento de Pedido de Prorrogacao"},
      {"111503", "Cancelamento de Pedido de Prorrogacao"}};
  const auto n = nomes.find(aTpEvento);
  return n == nomes.end() ? "Evento" : n->second;
}

// What an EPEC declares of its NF-e (its issue, type, recipient and totals), and the same read from
// an NF-e: the authority takes an NF-e issued in EPEC only with the data its EPEC declared (467).
struct DadosEPEC {
  // The recipient is reduced to a single text by Destinatario, and a field absent from the
  // document is empty. The order matters: both functions that build this type fill it by position.
  std::string dhEmi, tpNF, UF, destinatario, vNF, vICMS, vST;
  // Compares the fields as texts, not as amounts or dates: 10.0 and 10.00 differ, and so do two
  // spellings of the same instant.
  bool operator==(const DadosEPEC&) const = default;
};

// Unlike Texto, reads direct children only and accepts a null node, so optional groups such as
// dest or ICMSTot can be chained without a test at each step.
std::string Filho(const xml::Node& n, const char* nome) {
  const xml::Node f = n ? n.Child(nome) : xml::Node();
  return f ? f.Text() : std::string();
}

// Takes the first of the three that has a value, whichever kind of document it is, so an EPEC and
// its NF-e compare equal only if they identify the recipient by the same number.
std::string Destinatario(const xml::Node& dest) {
  for (const char* tag : {"CNPJ", "CPF", "idEstrangeiro"})
    if (const std::string v = Filho(dest, tag); !v.empty()) return v;
  return {};
}

// In the EPEC detail the state and the totals are direct children of dest.
DadosEPEC DadosDoEPEC(const xml::Node& det) {
  const xml::Node dest = det.Child("dest");
  return {Filho(det, "dhEmi"), Filho(det, "tpNF"),   Filho(dest, "UF"), Destinatario(dest),
          Filho(dest, "vNF"),  Filho(dest, "vICMS"), Filho(dest, "vST")};
}

// Reads the same seven values from where an NF-e keeps them: the state in the recipient's address
// and the totals in ICMSTot.
DadosEPEC DadosDaNFe(const xml::Node& inf) {
  const xml::Node ide = inf.Child("ide"), dest = inf.Child("dest");
  const xml::Node total = inf.Child("total"), tot = total ? total.Child("ICMSTot") : xml::Node();
  return {Filho(ide, "dhEmi"), Filho(ide, "tpNF"), Filho(dest ? dest.Child("enderDest") : xml::Node(), "UF"),
          Destinatario(dest),  Filho(tot, "vNF"),  Filho(tot, "vICMS"),
          Filho(tot, "vST")};
}

// One stored NF-e, authorised or denied. Autorizar stores nothing for a rejected document, so a
// corrected one can be sent again under the same key.
struct Autorizacao {
  std::string NFe;  // as signed and sent
  std::string ProtNFe;
  std::string NProt;
  // Set to 1 when the NF-e is stored. A later submission of the same key is refused before
  // reaching that point, so it stays 1.
  int Protocolos = 0;
  bool Cancelada = false;
  // A denied NF-e has a protocol number as well, but a new submission gets 205 instead of the 204
  // of a duplicate.
  bool Denegada = false;
};
}  // namespace

struct SefazPeer::Impl {
  SefazPeerOptions o;
  // Mutable so that the const queries of SefazPeer can lock it. It is not recursive: no method
  // called while it is held may lock it again.
  mutable std::mutex mu;
  // Seeded from the options, so the same sequence of requests draws the same faults again.
  std::mt19937 rnd;
  // Faults waiting for the next requests, one per request, first in first out; both handlers take
  // from it.
  std::deque<SefazFalhaPedido> fila;
  // Access key to NF-e; it is shared by the state's services and the contingency ones, so a key
  // authorised at one is a duplicate at the other.
  std::map<std::string, Autorizacao> notas;
  std::map<std::string, std::vector<std::string>> recibos;  // nRec -> protNFe of the batch
  std::vector<std::string> inutilizadas;
  std::vector<std::tuple<std::string, long long, long long>> faixas;  // issuer:model:series, first, last
  std::vector<SefazTroca> trocas;
  std::map<std::string, std::vector<int>> registros;  // key + ":" + type -> sequences registered
  std::map<std::string, std::string> procEventos;     // key -> procEventoNFe of its registered events
  std::map<std::string, DadosEPEC> epecs;             // key -> what its registered EPEC declared
  std::map<std::pair<std::string, std::string>, std::string> empacotados;  // (key, element) -> its packed text
  // Filled by Validador at the first use of each schema file and kept for the life of the object.
  std::map<std::string, std::shared_ptr<xml::SchemaValidator>> validadores;
  long long seqRecibo = 0, seqProt = 0;
  // Passed from Atender to Processar through this member. 155 makes an accepted cancellation
  // answer as one past its deadline; any other value leaves the normal 135.
  int cStatEvento = 0;
  std::string pastaEsquemas;  // working copies of the schemas libxml2 refuses as published

  ~Impl() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!pastaEsquemas.empty()) std::filesystem::remove_all(pastaEsquemas, ec);
  }
  // Chooses the folder's name on first use and keeps it. The process id separates concurrent
  // processes and the counter separates objects within one; the counter is atomic because each
  // object has its own mutex.
  const std::string& PastaEsquemas() {
    if (pastaEsquemas.empty()) {
      static std::atomic<int> seq{0};
      pastaEsquemas = (std::filesystem::temp_directory_path() /
                       ("korda-sefaz-esquemas-" + std::to_string(::getpid()) + "-" + std::to_string(++seq)))
                          .string();
    }
    return pastaEsquemas;
  }
  // falhas counts the faults when they are taken for a request, queued or drawn; pedidos counts
  // the requests that reach a handler, refused ones included.
  int falhas = 0, pedidos = 0;

  // Call it with mu held, since it fills the cache. If loading throws, the slot stays null and the
  // next call tries again.
  std::shared_ptr<xml::SchemaValidator> Validador(const std::string& arquivo) {
    auto& v = validadores[arquivo];
    if (!v) {
      // A published schema that libxml2 refuses as it stands is loaded through its working copy.
      const std::filesystem::path carregavel =
          vizEsquemas::EsquemaCarregavel(o.SchemaDir + "/" + arquivo, PastaEsquemas());
      // The validator gets the folder and the schema gets its bare file name, so the folder must
      // be that of the file actually loaded, which may be the working copy's.
      v = std::make_shared<xml::SchemaValidator>(carregavel.parent_path().string());
      v->AddSchema(kNs, carregavel.filename().string());
    }
    return v;
  }

  // Pads the sequence to 12 digits behind a three-digit prefix, 15 in all: prefix 135 with 42
  // gives 135000000000042. The sequence must not exceed 12 digits, or the padding length would
  // wrap around.
  static std::string Numero(const char* aPrefixo, long long aSeq) {
    const std::string n = std::to_string(aSeq);
    return aPrefixo + std::string(12 - n.size(), '0') + n;
  }
  AssinanteSefaz assinante;
  std::string NovoRecibo() { return Numero("351", ++seqRecibo); }
  // Authorisations, events and voided ranges draw from this one counter, so no protocol number is
  // given twice by the same object. Receipts have their own.
  std::string NovoProt() { return Numero("135", ++seqProt); }

  // Inserts corpo as it stands, so it must already be markup. AtenderV2 later searches for the
  // version attribute exactly as written here to rewrite it.
  std::string Ret(const std::string& raiz, const std::string& versao, const std::string& corpo) {
    return "<" + raiz + " xmlns=\"" + kNs + "\" versao=\"" + versao + "\">" + corpo + "</" + raiz + ">";
  }

  // The answer of a service that only says a status.
  std::string Simples(const Servico& s, const std::string& tpAmb, int cStat, const std::string& xMotivo) {
    // Each layout puts the status in a different place and requires different companions, hence a
    // branch per Raiz. Nothing is taken from the request, because this also answers requests that
    // could not be read: receipt, batch and CNPJ are filled with zeros.
    const std::string st = El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo);
    if (s.Raiz == "retEnviNFe" || s.Raiz == "retConsStatServ")
      return Ret(s.Raiz, "4.00",
                 El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + st + El("cUF", "35") + El("dhRecbto", Agora()));
    if (s.Raiz == "retConsReciNFe")
      return Ret(s.Raiz, "4.00",
                 El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("nRec", "000000000000000") + st + El("cUF", "35") +
                     El("dhRecbto", Agora()));
    if (s.Raiz == "retConsSitNFe")
      return Ret(s.Raiz, "4.00",
                 El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + st + El("cUF", "35") + El("dhRecbto", Agora()));
    if (s.Raiz == "retInutNFe")
      return Ret(s.Raiz, "4.00",
                 "<infInut>" + El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + st + El("cUF", "35") +
                     El("dhRecbto", Agora()) + "</infInut>");
    if (s.Raiz == "retEnvEvento")
      return Ret(s.Raiz, "1.00",
                 El("idLote", "0") + El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cOrgao", "35") + st);
    if (s.Raiz == "retConsCad")
      return Ret(s.Raiz, "2.00",
                 "<infCons>" + El("verAplic", kVerAplic) + st + El("UF", "SP") + El("CNPJ", "00000000000000") +
                     El("dhCons", Agora()) + El("cUF", "35") + "</infCons>");
    return Ret(s.Raiz, "1.00", El("verAplic", kVerAplic) + st + El("dhResp", Agora()));
  }

  std::string ProtNFe(const std::string& tpAmb, const std::string& chave, const std::string& nProt,
                      const std::string& digVal, int cStat, const std::string& xMotivo) {
    // Rejections pass an empty protocol number and digest; authorised and denied documents pass
    // both.
    return ProtocoloSefaz("protNFe", "ID", kVerAplic, tpAmb, "chNFe", chave, nProt, digVal, cStat, xMotivo);
  }

  // The hash of a QR code of layout 2 ("...?p=params|hash"): SHA-1 of the parameters followed by the
  // CSC of the id they name (the last parameter), in hex.
  bool QrCodeConfere(const std::string& aLink) const {
    const auto p = aLink.find("?p=");
    // With p=K|2|2|1|HASH the last bar separates the hash, the parameters are K|2|2|1, and what
    // follows their own last bar, 1, is the id of the CSC.
    const auto ultimo = aLink.rfind('|');
    // A bar found only before the parameters would give a negative length below, so it counts as
    // no hash at all.
    if (p == std::string::npos || ultimo == std::string::npos || ultimo < p) return false;
    const std::string params = aLink.substr(p + 3, ultimo - p - 3);
    const auto csc = o.CSCs.find(params.substr(params.rfind('|') + 1));
    if (csc == o.CSCs.end()) return false;
    // The CSC is appended to the parameters with no separator between them.
    std::string esperado = crypto::Sha1Hex(params + csc->second), hash = aLink.substr(ultimo + 1);
    // Hex digits may come in either case, so both sides are raised to upper case before they are
    // compared.
    for (auto* t : {&esperado, &hash})
      for (char& ch : *t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return hash == esperado;
  }

  // The emission type an authority takes: a virtual contingency service only its own (6 SVC-AN,
  // 7 SVC-RS), a state's service every other (normal, EPEC, FS-DA), none of the virtual ones; a
  // contingency document carries when and why it entered contingency, a normal one neither.
  static std::string RecusaEmissao(const std::string& autoridade, const xml::Node& inf) {
    const xml::Node ide = inf.Child("ide");
    const std::string tpEmis = Texto(ide, "tpEmis");
    // Empty for a state's own service, which is how the two tests below tell the two kinds of
    // authority apart.
    const std::string proprio = autoridade == "SVCAN" ? "6" : autoridade == "SVCRS" ? "7" : "";
    // The text splits the name after its third letter: SVCAN is shown as SVC-AN.
    // CStatRecusaEmissao gives this refusal 516.
    if (!proprio.empty() && tpEmis != proprio)
      return "Rejeição: Tipo de Emissão diferente de " + proprio + " na " + autoridade.substr(0, 3) + "-" +
             autoridade.substr(3);
    if (proprio.empty() && (tpEmis == "6" || tpEmis == "7"))
      return "Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC";
    // Only both fields together count as a justification; a contingency NF-e with just one of them
    // is refused with 557.
    const bool justificada = !Texto(ide, "xJust").empty() && !Texto(ide, "dhCont").empty();
    if (tpEmis == "1" && justificada)
      return "Rejeição: Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal";
    if (tpEmis != "1" && !justificada) return "Rejeição: A Justificativa de entrada em contingência deve ser informada";
    return {};
  }
  // An item's GTIN other than "SEM GTIN" with a wrong check digit: the authority refuses the
  // document, the item's unit (cEAN) before its taxable unit (cEANTrib). 0 when every one holds.
  static std::pair<int, std::string> RecusaGtin(const xml::Node& inf) {
    static const std::tuple<const char*, int, const char*> kCampos[] = {
        {"cEAN", 611, "Rejeição: cEAN inválido"}, {"cEANTrib", 612, "Rejeição: cEANTrib inválido"}};
    // Goes item by item, so a wrong cEANTrib in the first item is reported before a wrong cEAN in
    // the second. The first failure ends the search.
    for (const xml::Node& det : inf.Children("det"))
      for (const auto& [campo, cStat, xMotivo] : kCampos) {
        const std::string gtin = det.Child("prod").Child(campo).Text();
        // An empty field and the literal SEM GTIN both pass: they declare that the item has no
        // code.
        if (!gtin.empty() && gtin != "SEM GTIN" && !GtinValido(gtin)) return {cStat, xMotivo};
      }
    return {0, {}};
  }

  // Derives the status from the wording chosen in RecusaEmissao, so a changed text there must be
  // changed here too, or it falls through to 516.
  static int CStatRecusaEmissao(const std::string& xMotivo) {
    if (xMotivo.find("só é válido") != std::string::npos) return 570;
    // Must come before the next test: the shorter phrase "deve ser informada" would not match this
    // text, but the order keeps the negative wording tied to 556 whatever the next phrase becomes.
    if (xMotivo.find("não deve ser informada") != std::string::npos) return 556;
    if (xMotivo.find("deve ser informada") != std::string::npos) return 557;
    return 516;
  }

  // Authorises (or refuses) one signed NF-e; the protNFe of the answer.
  std::string Autorizar(const xml::Node& nfe, const std::string& markup, const std::string& tpAmb,
                        const std::string& autoridade = "") {
    // The checks run in a fixed order and the first failure gives the status: signature, emission
    // type, GTIN, QR code, denied, duplicate, EPEC. A duplicate whose signature is broken is
    // therefore answered 297, not 204.
    const xml::Node inf = nfe.Child("infNFe");
    const std::string id = inf ? inf.Attribute("Id") : "";
    // An Id of 47 characters is the letters NFe followed by the 44-digit key; an Id of another
    // length is used whole.
    const std::string chave = id.size() == 47 ? id.substr(3) : id;
    // Works on the element's text as it was sent, not on the parsed node, because the digest
    // depends on the exact content.
    const crypto::SignatureCheck c = crypto::VerifyXmlSignature(markup);
    if (!c.valid) return ProtNFe(tpAmb, chave, "", "", 297, "Rejeição: Assinatura difere do calculado");
    if (Texto(inf, "mod") == "55")
      if (const std::string recusa = RecusaEmissao(autoridade, inf); !recusa.empty())
        return ProtNFe(tpAmb, chave, "", "", CStatRecusaEmissao(recusa), recusa);
    if (const auto [cStat, xMotivo] = RecusaGtin(inf); cStat != 0) return ProtNFe(tpAmb, chave, "", "", cStat, xMotivo);
    // For the consumer invoice only, and only when the options supply CSCs; without them there is
    // nothing to compute the hash with, and the check is skipped.
    if (Texto(inf, "mod") == "65" && !o.CSCs.empty() && !QrCodeConfere(Texto(nfe, "qrCode")))
      return ProtNFe(tpAmb, chave, "", "", 464, "Rejeição: Código de Hash no QR-Code difere do calculado");
    // Denied documents are kept in the same map, so they must be tested before the general
    // duplicate.
    auto it = notas.find(chave);
    if (it != notas.end() && it->second.Denegada)
      return ProtNFe(tpAmb, chave, "", "", 205, "Rejeição: NF-e está denegada na base de dados da SEFAZ [nProt:" +
                                                     it->second.NProt + "]");
    if (it != notas.end())
      return ProtNFe(tpAmb, chave, "", "", 204, "Rejeição: Duplicidade de NF-e [nProt:" + it->second.NProt + "]");
    // An NF-e issued in EPEC (tpEmis 4) is authorised only once its EPEC event is registered, and only
    // with the data that event declared.
    if (Texto(inf, "mod") == "55" && Texto(inf.Child("ide"), "tpEmis") == "4") {
      // The key is the one the event branch of Processar builds, access key, colon and type. That
      // branch fills the entry as soon as it creates it, so its presence means that the EPEC was
      // registered.
      if (registros.find(chave + ":110140") == registros.end())
        return ProtNFe(tpAmb, chave, "", "", 468, "Rejeição: NF-e com Tipo Emissão = 4, sem EPEC correspondente");
      if (const auto epec = epecs.find(chave); epec != epecs.end() && !(epec->second == DadosDaNFe(inf)))
        return ProtNFe(tpAmb, chave, "", "", 467, "Rejeição: Dados da NF-e divergentes do EPEC");
    }
    // The digest of the document's own signature goes into the protocol, which ties the protocol
    // to the content that was authorised.
    const std::string digVal = Texto(nfe, "DigestValue");
    const xml::Node dest = inf.Child("dest");
    // The recipient's CNPJ if there is one, otherwise the CPF; empty when the NF-e names neither,
    // and then it cannot be denied.
    const std::string doc = dest ? (Texto(dest, "CNPJ").empty() ? Texto(dest, "CPF") : Texto(dest, "CNPJ")) : "";
    Autorizacao a;
    // Inside the batch the namespace may be declared only on the parent; the stored copy is later
    // handed out alone, so it gets its own declaration.
    a.NFe = Xml(markup);
    a.NProt = NovoProt();
    a.Denegada = !doc.empty() && std::find(o.DestinatariosIrregulares.begin(), o.DestinatariosIrregulares.end(),
                                           doc) != o.DestinatariosIrregulares.end();
    // Denial is not a rejection: it takes a protocol number, is stored and is answered with 302.
    a.ProtNFe = a.Denegada ? ProtNFe(tpAmb, chave, a.NProt, digVal, 302,
                                     "Uso Denegado: Irregularidade fiscal do destinatário")
                           : ProtNFe(tpAmb, chave, a.NProt, digVal, 100, "Autorizado o uso da NF-e");
    a.Protocolos = 1;
    notas[chave] = a;
    return a.ProtNFe;
  }

  // Chooses the work by s.Raiz, so services of both versions meet in the same branches; whatever
  // matches none is treated as the GTIN query. texto must be the text msg was parsed from, since
  // signatures are checked on it. Call it with mu held.
  std::string Processar(const Servico& s, const xml::Document& msg, const std::string& texto,
                        const std::string& autoridade = "") {
    const xml::Node r = msg.Root();
    // A message without tpAmb is answered as environment 2.
    const std::string tpAmb = Texto(r, "tpAmb").empty() ? "2" : Texto(r, "tpAmb");
    if (s.Raiz == "retEnviNFe") {
      std::string prots;
      const auto textos = Trechos(texto, "NFe");
      const auto nfes = r.Children("NFe");
      // Node and text of each NF-e are paired by position; the loop stops at the shorter list so
      // that neither is read past its end.
      for (std::size_t i = 0; i < nfes.size() && i < textos.size(); ++i) prots += Autorizar(nfes[i], textos[i], tpAmb, autoridade);
      const bool sinc = Texto(r, "indSinc") == "1";
      if (sinc)
        return Ret(s.Raiz, "4.00",
                   El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cStat", "104") +
                       El("xMotivo", "Lote processado") + El("cUF", "35") + El("dhRecbto", Agora()) + prots);
      // An asynchronous batch has already been processed by now. The receipt only postpones
      // handing over the results, so the receipt query finds them finished at once.
      const std::string nRec = NovoRecibo();
      // The vector holds a single string with the batch's protocols joined, in the order of its
      // NF-e.
      recibos[nRec] = {prots};
      return Ret(s.Raiz, "4.00",
                 El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cStat", "103") +
                     El("xMotivo", "Lote recebido com sucesso") + El("cUF", "35") + El("dhRecbto", Agora()) +
                     "<infRec>" + El("nRec", nRec) + El("tMed", "1") + "</infRec>");
    }
    if (s.Raiz == "retConsReciNFe") {
      const std::string nRec = Texto(r, "nRec");
      auto it = recibos.find(nRec);
      // Receipts come only from asynchronous batches of this object; any other number gets 106.
      if (it == recibos.end())
        return Ret(s.Raiz, "4.00",
                   El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("nRec", nRec) + El("cStat", "106") +
                       El("xMotivo", "Lote não localizado") + El("cUF", "35") + El("dhRecbto", Agora()));
      std::string prots;
      for (const auto& p : it->second) prots += p;
      return Ret(s.Raiz, "4.00",
                 El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("nRec", nRec) + El("cStat", "104") +
                     El("xMotivo", "Lote processado") + El("cUF", "35") + El("dhRecbto", Agora()) + prots);
    }
    if (s.Raiz == "retConsSitNFe") {
      const std::string chave = Texto(r, "chNFe");
      auto it = notas.find(chave);
      const std::string cab = El("tpAmb", tpAmb) + El("verAplic", kVerAplic);
      if (it == notas.end())
        return Ret(s.Raiz, "4.00",
                   cab + El("cStat", "217") + El("xMotivo", "Rejeição: NF-e não consta na base de dados da SEFAZ") +
                       El("cUF", "35") + El("dhRecbto", Agora()) + El("chNFe", chave));
      // Cancellation takes precedence over the other states in the status. The protocol returned
      // with it is still the original one, and the cancellation itself follows among the
      // registered events.
      const bool canc = it->second.Cancelada, den = it->second.Denegada;
      return Ret(s.Raiz, "4.00",
                 cab + El("cStat", canc ? "101" : den ? "302" : "100") +
                     El("xMotivo", canc  ? "Cancelamento de NF-e homologado"
                                   : den ? "Uso Denegado: Irregularidade fiscal do destinatário"
                                         : "Autorizado o uso da NF-e") +
                     El("cUF", "35") + El("dhRecbto", Agora()) + El("chNFe", chave) + it->second.ProtNFe + procEventos[chave]);
    }
    if (s.Raiz == "retConsStatServ")
      return Ret(s.Raiz, "4.00",
                 El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cStat", "107") +
                     El("xMotivo", "Serviço em Operação") + El("cUF", "35") + El("dhRecbto", Agora()) +
                     El("tMed", "1"));
    if (s.Raiz == "retInutNFe") {
      const xml::Node inf = r.Child("infInut");
      const crypto::SignatureCheck c = crypto::VerifyXmlSignature(texto);
      // completo echoes the numbered range back and nProt, when given, adds the Id and the
      // protocol number. Rejections have no protocol, so they get neither.
      auto resp = [&](int cStat, const std::string& xMotivo, bool completo, const std::string& nProt) {
        std::string corpo = El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cStat", std::to_string(cStat)) +
                            El("xMotivo", xMotivo) + El("cUF", Texto(inf, "cUF"));
        if (completo) {
          corpo += El("ano", Texto(inf, "ano"));
          if (!Texto(inf, "CNPJ").empty()) corpo += El("CNPJ", Texto(inf, "CNPJ"));
          corpo += El("mod", Texto(inf, "mod")) + El("serie", Texto(inf, "serie")) +
                   El("nNFIni", Texto(inf, "nNFIni")) + El("nNFFin", Texto(inf, "nNFFin"));
        }
        corpo += El("dhRecbto", Agora());
        if (!nProt.empty()) corpo += El("nProt", nProt);
        return Ret(
            s.Raiz, "4.00",
            "<infInut" + (nProt.empty() ? std::string() : " Id=\"ID" + nProt + "\"") + ">" + corpo + "</infInut>");
      };
      if (!c.valid) return resp(297, "Rejeição: Assinatura difere do calculado", false, "");
      // A number that cannot be converted throws, and the handler turns that into a rejection of
      // the message.
      const long long ini = std::stoll(Texto(inf, "nNFIni")), fim = std::stoll(Texto(inf, "nNFFin"));
      // A range overlaps only one of the same issuer, model and series.
      const std::string serie = Texto(inf, "CNPJ") + Texto(inf, "CPF") + ":" + Texto(inf, "mod") + ":" +
                                std::to_string(std::stoll("0" + Texto(inf, "serie")));
      // Two ranges overlap when each begins no later than the other ends. With 10-20 voided, 20-25
      // is refused because 20 <= 20 and 10 <= 25, while 21-25 passes. The series was compared as a
      // number, so 001 and 1 are the same series.
      for (const auto& [s0, a, b] : faixas)
        if (s0 == serie && ini <= b && a <= fim)
          return resp(256, "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ", true, "");
      faixas.emplace_back(serie, ini, fim);
      // The readable form that Inutilizacoes returns, for example 1:10-20, with the series as it
      // was sent.
      inutilizadas.push_back(Texto(inf, "serie") + ":" + std::to_string(ini) + "-" + std::to_string(fim));
      return resp(102, "Inutilização de número homologado", true, NovoProt());
    }
    if (s.Raiz == "retEnvEvento") {
      std::string rets;
      const auto textos = Trechos(texto, "evento");
      const auto eventos = r.Children("evento");
      // Each event is judged on its own, in order, and sees the effects of the ones before it: a
      // second cancellation in the same batch is already a duplicate.
      for (std::size_t i = 0; i < eventos.size(); ++i) {
        const xml::Node& ev = eventos[i];
        const xml::Node inf = ev.Child("infEvento");
        const std::string chave = Texto(inf, "chNFe"), tp = Texto(inf, "tpEvento"), seq = Texto(inf, "nSeqEvento");
        int cStat = 135;
        // nProt stays empty unless the event is registered. The code below uses that to decide
        // whether to sign the answer and whether to keep the event.
        std::string xMotivo = "Evento registrado e vinculado a NF-e", nProt;
        auto it = notas.find(chave);
        // The index is tested first, so an event without a matching text is refused with 297
        // instead of reading past the list. The namespace inherited from the batch is put back
        // before the signature is checked.
        if (i >= textos.size() || !crypto::VerifyXmlSignature(Xml(textos[i])).valid) {
          cStat = 297;
          xMotivo = "Rejeição: Assinatura difere do calculado";
        } else if (tp == "110140") {
          // EPEC: the national environment registers the contingency before the NF-e exists.
          auto& seqs = registros[chave + ":" + tp];
          // An EPEC is registered once per key, whatever sequence the event carries.
          if (!seqs.empty()) {
            cStat = 573;
            xMotivo = "Rejeição: Duplicidade de Evento";
          } else {
            seqs.push_back(1);
            // Positions 20 and 21 of the 44-digit key hold the document's model. What was declared
            // is kept only for model 55, the one Autorizar compares with it later.
            if (chave.size() == 44 && chave.substr(20, 2) == "55") epecs[chave] = DadosDoEPEC(inf.Child("detEvento"));
            // 136 says that the event is registered but linked to no document, as opposed to 135.
            cStat = 136;
            nProt = NovoProt();
            xMotivo = "Evento registrado, mas não vinculado a NF-e";
          }
        } else if (it == notas.end()) {
          cStat = 217;
          xMotivo = "Rejeição: NF-e não consta na base de dados da SEFAZ";
        } else if (tp != "110111" && tp != "110112") {
          // Any other event: one registration per key, type and sequence.
          auto& seqs = registros[chave + ":" + tp];
          // The sequence is compared as a number, so 1 and 01 count as the same registration.
          const int n = std::stoi(seq);
          if (std::find(seqs.begin(), seqs.end(), n) != seqs.end()) {
            cStat = 573;
            xMotivo = "Rejeição: Duplicidade de Evento";
          } else {
            seqs.push_back(n);
            nProt = NovoProt();
            xMotivo = "Evento registrado e vinculado a NF-e";
          }
        } else if (it->second.Cancelada) {
          // Covers both kinds of cancellation: once the NF-e is cancelled by either, a further
          // request of either type is a duplicate.
          cStat = 573;
          xMotivo = "Rejeição: Duplicidade de Evento";
        } else if (Texto(inf, "nProt") != it->second.NProt) {
          cStat = 222;
          xMotivo = "Rejeição: Protocolo de Autorização de Uso difere do cadastrado";
        } else {
          // From here on the protocol query answers 101 for this key.
          it->second.Cancelada = true;
          registros[chave + ":" + tp].push_back(std::stoi(seq));
          nProt = NovoProt();
          // The cancellation is registered just the same; only the status and the text tell the
          // client that it came late.
          if (cStatEvento == 155) {
            cStat = 155;
            xMotivo = "Cancelamento homologado fora de prazo";
          }
        }
        std::string corpo = El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cOrgao", Texto(inf, "cOrgao")) +
                            El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo) + El("chNFe", chave) +
                            El("tpEvento", tp) + El("xEvento", DescricaoEvento(tp)) + El("nSeqEvento", seq);
        // The answers to EPEC and to the cancellation of a failed delivery name the author (their schemas
        // require it).
        if (tp == "110193" || tp == "110140") {
          // Without cOrgaoAutor in the request, the author is the issuer's state, which is the
          // first two digits of the key.
          const std::string autor = Texto(inf.Child("detEvento"), "cOrgaoAutor");
          corpo += El("cOrgaoAutor", autor.empty() ? chave.substr(0, 2) : autor);
        }
        corpo += El("dhRegEvento", Agora());
        if (!nProt.empty()) corpo += El("nProt", nProt);
        // A registered event's answer is signed by the authority where it writes it, with its Id,
        // before it goes into the batch's answer and the envelope.
        const std::string ret =
            nProt.empty() ? "<retEvento versao=\"1.00\"><infEvento>" + corpo + "</infEvento></retEvento>"
                          : assinante.Assinado("<retEvento xmlns=\"" + kNs + "\" versao=\"1.00\"><infEvento Id=\"ID" +
                                                   nProt + "\">" + corpo + "</infEvento></retEvento>",
                                               "infEvento");
        // Rejected events are answered too, unsigned, so the batch's answer has one retEvento per
        // event in the order sent.
        rets += ret;
        // What it registered is answered again by the protocol query, as sent and signed.
        if (!nProt.empty())
          procEventos[chave] += "<procEventoNFe versao=\"1.00\">" + Xml(textos[i]) + ret + "</procEventoNFe>";
      }
      // The batch's own status is 128 even when every event in it was rejected; the outcome of
      // each is in its retEvento.
      return Ret(s.Raiz, "1.00",
                 El("idLote", Texto(r, "idLote")) + El("tpAmb", tpAmb) + El("verAplic", kVerAplic) +
                     El("cOrgao", "35") + El("cStat", "128") + El("xMotivo", "Lote de Evento Processado") + rets);
    }
    // The text of a key's element: what was set to be handed over as given, else the document packed.
    auto empacotado = [&](const std::string& chave, const std::string& campo, const std::string& documento) {
      // Looked up by key and element name: NFeZip, protNFeZip or docZip. A text set through
      // EntregarEmpacotado goes out unchanged; the branches below get here only for a stored NF-e,
      // so setting one does not make an unknown key available.
      const auto e = empacotados.find({chave, campo});
      return e != empacotados.end() ? e->second : vizGov::TvizGovUtils().CompressBase64Gz(documento);
    };
    if (s.Raiz == "retDownloadNFe") {
      // Each authorised key: its NF-e and protocol, each in Base64 of gzip (140); others 633.
      std::string rets;
      for (const auto& k : r.Children("chNFe")) {
        const std::string chave = k.Text();
        auto it = notas.find(chave);
        // An unknown key is refused inside its own retNFe, and the remaining keys are still
        // served.
        if (it == notas.end()) {
          rets += "<retNFe>" + El("chNFe", chave) + El("cStat", "633") +
                  El("xMotivo", "Rejeição: NF-e indisponível para download") + "</retNFe>";
          continue;
        }
        rets += "<retNFe>" + El("chNFe", chave) + El("cStat", "140") + El("xMotivo", "Download disponibilizado") +
                "<procNFeGrupoZip>" + El("NFeZip", empacotado(chave, "NFeZip", it->second.NFe)) +
                El("protNFeZip",
                   empacotado(chave, "protNFeZip", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + it->second.ProtNFe)) +
                "</procNFeGrupoZip></retNFe>";
      }
      return Ret(s.Raiz, "1.00",
                 El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cStat", "139") +
                     El("xMotivo", "Pedido de Download processado") + El("dhResp", Agora()) + rets);
    }
    if (s.Raiz == "retConsNFeDest") {
      // No NF-e is addressed to the company here: nothing found after the NSU asked for (given back
      // without its leading zeros, none at all for NSU 0).
      std::string nsu = Texto(r, "ultNSU");
      // For 000000000000120 this leaves 120. For zeros alone the search returns npos, erase
      // removes the whole string, and the answer then omits ultNSU.
      nsu.erase(0, nsu.find_first_not_of('0'));
      return Ret(s.Raiz, "1.01",
                 El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cStat", "137") +
                     El("xMotivo", "Nenhum documento localizado para o Destinatario") + El("dhResp", Agora()) +
                     El("indCont", "0") + (nsu.empty() ? std::string() : El("ultNSU", nsu)));
    }
    if (s.Raiz == "retDistDFeInt") {
      // By key: the document of an authorised key, as a procNFe in Base64 of gzip (138); else 137.
      const std::string chave = Texto(r.Child("consChNFe"), "chNFe");
      auto it = notas.find(chave);
      const std::string cab = El("tpAmb", tpAmb) + El("verAplic", kVerAplic);
      // The key is empty when the request is not a query by key, so a query by NSU also finds
      // nothing.
      if (chave.empty() || it == notas.end())
        return Ret(s.Raiz, "1.01",
                   cab + El("cStat", "137") + El("xMotivo", "Nenhum documento localizado") +
                       El("dhResp", Agora()) + El("ultNSU", "000000000000000") + El("maxNSU", "000000000000000"));
      // Joins the stored document and its protocol; both were kept as complete elements, so no
      // further wrapping is needed.
      const std::string proc = "<nfeProc xmlns=\"" + kNs + "\" versao=\"4.00\">" + it->second.NFe +
                               it->second.ProtNFe + "</nfeProc>";
      return Ret(s.Raiz, "1.01",
                 cab + El("cStat", "138") + El("xMotivo", "Documento localizado") + El("dhResp", Agora()) +
                     El("ultNSU", "000000000000001") + El("maxNSU", "000000000000001") +
                     "<loteDistDFeInt><docZip NSU=\"000000000000001\" schema=\"procNFe_v4.00.xsd\">" +
                     empacotado(chave, "docZip", proc) + "</docZip></loteDistDFeInt>");
    }
    if (s.Raiz == "retConsCad") {
      const xml::Node inf = r.Child("infCons");
      std::string doc;
      // Echoes the identification that was asked for; if several are filled in, the last of this
      // order is used. The company found is the same fixed one for any query.
      for (const char* t : {"CNPJ", "CPF", "IE"})
        if (!Texto(inf, t).empty()) doc = El(t, Texto(inf, t));
      return Ret(s.Raiz, "2.00",
                 "<infCons>" + El("verAplic", kVerAplic) + El("cStat", "111") +
                     El("xMotivo", "Consulta cadastro com uma ocorrência") + El("UF", Texto(inf, "UF")) + doc +
                     El("dhCons", Agora()) + El("cUF", "35") + "<infCad>" + El("IE", "123456789012") +
                     El("CNPJ", "12345678000195") + El("UF", Texto(inf, "UF")) + El("cSit", "1") +
                     El("indCredNFe", "1") + El("indCredCTe", "4") + El("xNome", "EMPRESA TESTE LTDA") +
                     "</infCad></infCons>");
    }
    // The GTIN query: a GTIN whose check digit is wrong (or of no GTIN's length) is refused, naming
    // it; any other is found, its type being its number of digits.
    const std::string gtin = Texto(r, "GTIN");
    if (!GtinValido(gtin))
      return Ret(s.Raiz, "1.00",
                 El("verAplic", kVerAplic) + El("cStat", "9491") + El("xMotivo", "Rejeição: GTIN inválido") +
                     El("dhResp", Agora()) + El("GTIN", gtin));
    return Ret(s.Raiz, "1.00",
               El("verAplic", kVerAplic) + El("cStat", "9490") + El("xMotivo", "Consulta realizada com sucesso") +
                   El("dhResp", Agora()) + El("GTIN", gtin) + El("tpGTIN", std::to_string(gtin.size())) +
                   El("xProd", "PRODUTO DE TESTE") + El("NCM", "02013000"));
  }

  // A version-2 request: the envelope and its header first, then the message of its version.
  PeerReply AtenderV2(const ServicoV2& s, const RecordedRequest& req) {
    // This one namespace is required of the request's header and body elements, begins the SOAP
    // action and is declared on the answer.
    const std::string ns = kWsdl + s.Nome;
    PeerReply reply;
    reply.ContentType = "application/soap+xml; charset=utf-8";
    // The record of this exchange. Each way out below adds it to trocas, refusals and faults
    // included; its answer is filled in only at the end.
    SefazTroca troca{s.Nome, "", "", s.Base.EsquemaPedido, ""};
    std::lock_guard lock(mu);
    ++pedidos;
    SefazFalhaPedido falha;
    // Only queued faults apply here; the random rate is used by Atender alone. The fault is
    // consumed even if the request is then refused for its content type.
    if (!fila.empty()) {
      falha = fila.front();
      fila.pop_front();
    }
    if (falha.Tipo != SefazFalha::Nenhuma) ++falhas;
    // SOAP 1.2 only, dispatched by the action of its content type.
    const std::string tipo = req.Header("Content-Type");
    // For a status request the action is the namespace, a slash and nfeStatusServicoNF2; the
    // registry query has no operation and uses the namespace alone.
    const std::string acao = ns + (s.Operacao.empty() ? "" : "/" + s.Operacao);
    // rfind from position 0 is a prefix test, so parameters such as charset and action may follow
    // the media type.
    if (tipo.rfind("application/soap+xml", 0) != 0) {
      trocas.push_back(troca);
      return PeerReply{415, "Unsupported Media Type", "text/plain", {}, 0};
    }
    // The action must be in double quotes and match exactly, otherwise a SOAP fault is returned
    // instead of a fiscal status.
    if (tipo.find("action=\"" + acao + "\"") == std::string::npos) {
      trocas.push_back(troca);
      return PeerReply{500,
                       EnvelopeSefaz("<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
                                     "<soap:Reason><soap:Text xml:lang=\"en\">Server did not recognize the value of "
                                     "HTTP Header SOAPAction.</soap:Text></soap:Reason></soap:Fault>"),
                       "application/soap+xml; charset=utf-8",
                       {},
                       0};
    }
    // True when the fault already supplies the reply, before the message is read: nothing is
    // authorised or registered.
    if (FalhaSemTrabalho(falha.Tipo, reply)) {
      trocas.push_back(troca);
      return reply;
    }
    // Used in the answer's header and body when the request is refused before its own version has
    // been accepted.
    std::string versao = "2.00";
    auto recusa = [&](int cStat, const std::string& xMotivo) {
      return Simples(s.Base, "2", cStat, xMotivo);
    };
    std::string resposta;
    try {
      const xml::Document env = xml::Document::Parse(req.Body);
      const xml::Node raiz = env.Root();
      const xml::Node cabec = raiz.Find("nfeCabecMsg");
      const xml::Node dados = raiz.Find("nfeDadosMsg");
      const xml::Node cuf = cabec ? cabec.Child("cUF") : xml::Node();
      const xml::Node versaoDados = cabec ? cabec.Child("versaoDados") : xml::Node();
      // The header is checked from the outside in: envelope and namespaces, cUF, then versaoDados.
      // The later conditions can therefore use the nodes whose presence the earlier ones
      // established.
      if (raiz.Name() != "Envelope" || raiz.NamespaceUri() != "http://www.w3.org/2003/05/soap-envelope" || !cabec ||
          cabec.NamespaceUri() != ns || !dados || dados.NamespaceUri() != ns) {
        resposta = recusa(242, "Rejeição: Cabeçalho - Falha no Schema XML");
      } else if (!cuf) {
        resposta = recusa(409, "Rejeição: Campo cUF inexistente no elemento nfeCabecMsg do SOAP Header");
      } else if (cuf.Text().size() != 2 || cuf.Text().find_first_not_of("0123456789") != std::string::npos) {
        resposta = recusa(410, "Rejeição: UF informada no campo cUF não é atendida pelo Web Service");
      } else if (!versaoDados) {
        resposta = recusa(411, "Rejeição: Campo versaoDados inexistente no elemento nfeCabecMsg do SOAP Header");
      } else if (!s.Elementos.count(versaoDados.Text())) {
        resposta = recusa(239, "Rejeição: Cabeçalho - Versão do arquivo XML não suportada");
      } else {
        // From here on answers carry the version the client asked for, refusals included.
        versao = versaoDados.Text();
        // The message as sent: its signatures are checked on those bytes.
        const std::string mensagem = DadosMsgSefaz(req.Body, "nfeDadosMsg");
        troca.Pedido = mensagem;
        const xml::Document msg = xml::Document::Parse(mensagem);
        const xml::Node m = msg.Root();
        std::string problema;
        // Each test applies only if the previous ones passed. problema stays empty for a good
        // message; its text serves only as a mark, since all these problems are answered with the
        // same 215.
        if (m.Name() != RaizPedidoV2(s.Base.Raiz) || m.NamespaceUri() != kNs)
          problema = "raiz " + m.Name();
        else if (m.Attribute("versao") != versao)
          problema = "versão " + m.Attribute("versao") + " diferente de versaoDados " + versao;
        else if (m.Name() == "envEvento") {
          // The schema depends on the event's type, so the one recorded for the service is
          // replaced before validation and the exchange shows which was used.
          troca.EsquemaPedido = vizEsquemas::EsquemasEventoNFe(Texto(m, "tpEvento")).Envio;
          problema = Validador(troca.EsquemaPedido)->ValidateText(mensagem).empty() ? "" : "esquema";
        } else if (!s.Base.EsquemaPedido.empty())
          problema = Validador(s.Base.EsquemaPedido)->ValidateText(mensagem).empty() ? "" : "esquema";
        else
          problema = ConfereElementos(m, s.Elementos.at(versao));
        // The batch and each NF-e inside it state a version separately, and both must be the one
        // in the header.
        if (problema.empty() && m.Name() == "enviNFe")
          for (const auto& nfe : m.Children("NFe"))
            if (nfe.Child("infNFe").Attribute("versao") != versao) problema = "NF-e de outra versão";
        // The first pass saw only infInut and Signature; this one checks the order and fixed
        // values inside infInut.
        if (problema.empty() && m.Name() == "inutNFe")
          problema = ConfereElementos(m.Child("infInut"),
                                      {"tpAmb", "xServ=INUTILIZAR", "cUF", "ano", "CNPJ", "mod", "serie", "nNFIni",
                                       "nNFFin", "xJust"});
        resposta = problema.empty() ? Processar(s.Base, msg, mensagem)
                                    : recusa(215, "Rejeição: Falha no schema XML");
      }
    } catch (const std::exception&) {
      resposta = recusa(243, "Rejeição: XML Mal Formado");
    }
    // The answer in the layout asked for.
    if (s.Base.Raiz != "retConsCad")
      for (std::size_t p = 0; (p = resposta.find("versao=\"4.00\"", p)) != std::string::npos; p += 8)
        resposta.replace(p + 8, 4, versao);
    reply.Body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope " + std::string(kDeclaracoesEnvelope) +
                 "><soap:Header><nfeCabecMsg xmlns=\"" + ns + "\"><cUF>35</cUF><versaoDados>" + versao +
                 "</versaoDados></nfeCabecMsg></soap:Header><soap:Body><" + s.ResultTag + " xmlns=\"" + ns + "\">" +
                 resposta + "</" + s.ResultTag + "></soap:Body></soap:Envelope>";
    // Processing is over when this fault is applied, so an answer that is lost leaves its effects
    // behind: the client that resends the NF-e gets 204. The answer is recorded only when this
    // returns true.
    if (AplicarFalhaResposta(falha.Tipo, o.AtrasoMs, "<soap:Envelope><soap:Body>", reply)) troca.Resposta = resposta;
    trocas.push_back(troca);
    return reply;
  }

  PeerReply Atender(const std::string& caminho, const RecordedRequest& req) {
    // The virtual contingency services answer under their own prefix ("/svcan", "/svcrs").
    std::string autoridade, path = caminho;
    for (const char* svc : {"SVCAN", "SVCRS"})
      if (const std::string prefixo = PrefixoContingencia(svc); caminho.rfind(prefixo + "/", 0) == 0) {
        autoridade = svc;
        // With the prefix removed, the same table serves every authority. autoridade alone
        // remembers which one was called, and only Autorizar uses it.
        path = caminho.substr(prefixo.size());
      }
    // Must come before the lock: AtenderV2 takes the same mutex itself, and locking it twice from
    // one thread is not allowed.
    if (const auto v2 = ServicosV2().find(path); v2 != ServicosV2().end()) return AtenderV2(v2->second, req);
    // at() cannot fail for the paths the constructor registers, since they come from this same
    // table.
    const Servico& s = Servicos().at(path);
    SefazFalhaPedido falha;
    std::lock_guard lock(mu);
    ++pedidos;
    if (!fila.empty()) {
      falha = fila.front();
      fila.pop_front();
    } else if (o.TaxaFalhas > 0 && std::uniform_real_distribution<double>(0, 1)(rnd) < o.TaxaFalhas) {
      // Both bounds of the distribution are included, hence size - 1. FalhasSorteadas must not be
      // empty when the rate is above zero.
      falha.Tipo = o.FalhasSorteadas[std::uniform_int_distribution<std::size_t>(0, o.FalhasSorteadas.size() - 1)(rnd)];
    }
    if (falha.Tipo != SefazFalha::Nenhuma) ++falhas;
    cStatEvento = 0;
    SefazTroca troca{s.Nome, "", "", s.EsquemaPedido, s.EsquemaResposta};
    PeerReply reply;
    reply.ContentType = "application/soap+xml; charset=utf-8";
    // A fault that needs no work ends here, after the request is counted but before its message is
    // read, so Pedido and Resposta stay empty in the record.
    if (FalhaSemTrabalho(falha.Tipo, reply)) {
      trocas.push_back(troca);
      return reply;
    }
    std::string resposta;
    try {
      // The tree is discarded because the message is cut from the raw text; parsing serves to
      // throw on a malformed envelope, which is answered with 225.
      xml::Document::Parse(req.Body);  // a well-formed envelope
      bool zip = false;
      std::string mensagem = DadosMsg(req.Body, zip);
      if (zip) {
        vizGov::TvizGovUtils u;
        // Unpacking may throw EIdResponseTooLarge, which has its own handler below and is answered
        // with 214.
        mensagem = u.DecompressBase64Gz(mensagem);
        troca.Zipado = true;
      }
      // Drops blanks before the first tag. A message without any tag makes substr throw, and the
      // answer is 225.
      mensagem = mensagem.substr(mensagem.find('<'));
      // The XML declaration is removed so that what is recorded and validated begins at the root
      // element.
      if (mensagem.rfind("<?xml", 0) == 0) mensagem = mensagem.substr(mensagem.find("?>") + 2);
      troca.Pedido = mensagem;
      const std::string tpAmb = "2";
      // This fault replaces the processing, not just the answer: the message is neither validated
      // nor registered.
      if (falha.Tipo == SefazFalha::CStat) {
        resposta = Simples(s, tpAmb, falha.CStat, "Rejeição: serviço indisponível no momento");
      } else {
        // The consumer invoice's EPEC service keeps the schemas of its table entry; the general
        // event service has one pair per type.
        if (s.Raiz == "retEnvEvento" && s.Nome != "NFCeRecepcaoEPEC") {
          // The tag is ten characters long and the type that follows it has six digits, such as
          // 110111. Without the tag, an empty type is passed on.
          const auto p = mensagem.find("<tpEvento>");
          // The schemas of the type of its first event, as the authority checks a batch.
          const auto esquemas =
              vizEsquemas::EsquemasEventoNFe(p == std::string::npos ? "" : mensagem.substr(p + 10, 6));
          troca.EsquemaPedido = esquemas.Envio;
          troca.EsquemaResposta = esquemas.Retorno;
        }
        const auto erros = Validador(troca.EsquemaPedido)->ValidateText(mensagem);
        if (!erros.empty()) {
          resposta = Simples(s, tpAmb, 225, "Rejeição: Falha no Schema XML");
        } else {
          cStatEvento = falha.CStatEvento;
          // Parses the extracted message by itself, since a zipped one does not exist as elements
          // in the envelope. Nodes and text then come from the same string, as Processar requires.
          resposta = Processar(s, xml::Document::Parse(mensagem), mensagem, autoridade);
        }
      }
    } catch (const net::EIdResponseTooLarge&) {
      // A zipped message that unpacks past the service's limit is refused as an oversize one.
      resposta = Simples(s, "2", 214, "Rejeição: Tamanho da mensagem excedeu o limite estabelecido");
    } catch (const std::exception&) {
      resposta = Simples(s, "2", 225, "Rejeição: Falha no Schema XML");
    }
    const std::string resultado = "<nfeResultMsg xmlns=\"" + kWsdl + s.Nome + "\">" + resposta + "</nfeResultMsg>";
    // The distribution service wraps its answer in elements named after its operation instead of
    // nfeResultMsg, and the GTIN query puts a further element around nfeResultMsg.
    if (s.Nome == "NFeDistribuicaoDFe")
      reply.Body = EnvelopeSefaz("<nfeDistDFeInteresseResponse xmlns=\"" + kWsdl +
                                 "NFeDistribuicaoDFe\"><nfeDistDFeInteresseResult>" + resposta +
                                 "</nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse>");
    else
      reply.Body = EnvelopeSefaz(s.Nome == "ccgConsGTIN" ? "<ccgConsGTINResponse xmlns=\"" + kWsdl + "ccgConsGtin\">" +
                                                               resultado + "</ccgConsGTINResponse>"
                                                         : resultado);
    // As in AtenderV2, the request has taken effect before the fault touches the reply, and an
    // empty Resposta in the record means that the answer was not passed on whole.
    if (AplicarFalhaResposta(falha.Tipo, o.AtrasoMs, "<soap:Envelope><soap:Body><nfeResultMsg>", reply))
      troca.Resposta = resposta;
    trocas.push_back(troca);
    return reply;
  }
};

// The server is started last because requests may arrive as soon as it listens, and they need the
// options, the generator and the signer in place.
SefazPeer::SefazPeer(SefazPeerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->o = std::move(options);
  impl_->rnd.seed(impl_->o.Semente);
  impl_->assinante.Definir(impl_->o.CertFile, impl_->o.KeyFile);
  std::vector<std::string> caminhos;
  for (const auto& [path, s] : Servicos()) {
    caminhos.push_back(path);
    // Every 4.00 path is also registered under the two contingency prefixes; the version-2 paths
    // exist only without a prefix.
    for (const char* svc : {"SVCAN", "SVCRS"}) caminhos.push_back(PrefixoContingencia(svc) + path);
  }
  for (const auto& [path, s] : ServicosV2()) caminhos.push_back(path);
  // The handler captures the Impl itself rather than this object; it is owned through a pointer,
  // so its address does not change.
  Impl* impl = impl_.get();
  http_ = IniciarPeerSefaz(impl->o.CertFile, impl->o.KeyFile, impl->o.ClientCAFile, impl->o.MaxLifetimeMs, caminhos,
                           [impl](const std::string& p, const RecordedRequest& r) { return impl->Atender(p, r); });
}

// The server must stop before impl_ is destroyed, because its handler works on that object.
SefazPeer::~SefazPeer() { http_->Stop(); }

// Builds the server list in INI form, with CRLF line ends. aProducao changes only the portal
// address in the first section; the services point at this peer in both cases.
std::string SefazPeer::ListaServidores(bool aProducao) const {
  std::string t = "[GERAL]\r\nendereco=" +
                  std::string(aProducao ? "https://www.nfe.fazenda.gov.br/portal/webServices.aspx"
                                        : "https://hom.nfe.fazenda.gov.br/portal/webServices.aspx") +
                  "\r\n";
  for (const char* secao :
       {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG",    "PA",    "PB",
        "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "SVCAN", "SVCRS", "AN"}) {
    // Each state gets a section with the same addresses, so a client configured for any of them
    // reaches this same object.
    t += std::string("[") + secao + "]\r\n";
    // The virtual contingency services are authorities of their own, under their own addresses.
    const std::string svc = std::string(secao).rfind("SVC", 0) == 0 ? PrefixoContingencia(secao) : "";
    // These four services are the ones listed with the contingency prefix, which is how Atender
    // learns the authority. The others use the plain path even in the contingency sections.
    t += "NfeStatusServico4=" + Url(svc + "/ws/NFeStatusServico4") + "\r\n";
    t += "NfeRecepcao4=" + Url(svc + "/ws/NFeAutorizacao4") + "\r\n";
    t += "NfeRetRecepcao4=" + Url(svc + "/ws/NFeRetAutorizacao4") + "\r\n";
    t += "NfeConsulta4=" + Url(svc + "/ws/NFeConsultaProtocolo4") + "\r\n";
    t += "NfeInutilizacao4=" + Url("/ws/NFeInutilizacao4") + "\r\n";
    t += "nfeRecepcaoEvento4=" + Url("/ws/NFeRecepcaoEvento4") + "\r\n";
    t += "NfeRecepcaoEPEC=" + Url("/ws/NFCeRecepcaoEPEC") + "\r\n";
    t += "CadConsulta4=" + Url("/ws/CadConsultaCadastro4") + "\r\n";
    t += "GTINConsulta1=" + Url("/ws/ccgConsGTIN") + "\r\n";
    t += "nfeDistDFeInteresse=" + Url("/ws/NFeDistribuicaoDFe") + "\r\n";
    t += "NfeDownloadNF=" + Url("/ws/NfeDownloadNF") + "\r\n";
    t += "nfeConsultaNFDest=" + Url("/ws/NfeConsultaDest") + "\r\n";
    t += "nfeRecepcaoEvento=" + Url("/ws/RecepcaoEvento") + "\r\n";
    // The version-2 services, under the keys of 3.0 and of 4.0 and 5.0.
    for (const char* sufixo : {"", "2"})
      for (const auto& [chave, caminho] : std::vector<std::pair<std::string, std::string>>{
               {"NfeStatusServico", "/ws/NfeStatusServico2"}, {"NfeRecepcao", "/ws/NfeRecepcao2"},
               {"NfeRetRecepcao", "/ws/NfeRetRecepcao2"},     {"NfeConsulta", "/ws/NfeConsulta2"},
               {"NfeInutilizacao", "/ws/NfeInutilizacao2"},   {"CadConsulta", "/ws/CadConsultaCadastro2"}})
        t += chave + sufixo + "=" + Url(caminho) + "\r\n";
  }
  return t;
}

// Adds to the faults still waiting instead of replacing them. An entry of type Nenhuma lets its
// request through, and also spares it the random draw, which happens only with an empty queue.
void SefazPeer::FalharProximos(std::vector<SefazFalhaPedido> aFalhas) {
  std::lock_guard lock(impl_->mu);
  for (auto& f : aFalhas) impl_->fila.push_back(f);
}

// Applies from the next request on. Zero turns the draw off, and 1 makes it hit whenever the queue
// is empty.
void SefazPeer::DefinirTaxaFalhas(double aTaxa) {
  std::lock_guard lock(impl_->mu);
  impl_->o.TaxaFalhas = aTaxa;
}

// aCampo must be the element's name as Processar asks for it. Setting the same pair again replaces
// the earlier text.
void SefazPeer::EntregarEmpacotado(const std::string& aChave, const std::string& aCampo, std::string aEmpacotado) {
  std::lock_guard lock(impl_->mu);
  impl_->empacotados[{aChave, aCampo}] = std::move(aEmpacotado);
}

// Includes denied and cancelled NF-e, since all of them stay in the map; rejected ones do not
// appear.
std::map<std::string, int> SefazPeer::AutorizacoesPorChave() const {
  std::lock_guard lock(impl_->mu);
  std::map<std::string, int> r;
  for (const auto& [k, a] : impl_->notas) r[k] = a.Protocolos;
  return r;
}

// Empty for a key that was never stored. A denied NF-e returns its protocol with status 302.
std::string SefazPeer::ProtNFe(const std::string& aChave) const {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->notas.find(aChave);
  return it == impl_->notas.end() ? std::string() : it->second.ProtNFe;
}

// False for an unknown key as well as for an NF-e still in force.
bool SefazPeer::Cancelada(const std::string& aChave) const {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->notas.find(aChave);
  return it != impl_->notas.end() && it->second.Cancelada;
}

std::vector<std::string> SefazPeer::Inutilizacoes() const {
  std::lock_guard lock(impl_->mu);
  return impl_->inutilizadas;
}

// Returns a copy taken under the lock, in the order the exchanges were recorded, so the caller can
// go through it while further requests arrive.
std::vector<SefazTroca> SefazPeer::Trocas() const {
  std::lock_guard lock(impl_->mu);
  return impl_->trocas;
}

// The keys are access key, colon and event type, and the value is how many sequences were
// accepted: two correction letters for one NF-e give 2 under 110110.
std::map<std::string, int> SefazPeer::EventosRegistrados() const {
  std::lock_guard lock(impl_->mu);
  std::map<std::string, int> r;
  for (const auto& [k, seqs] : impl_->registros) r[k] = static_cast<int>(seqs.size());
  return r;
}

// Counts faults by request taken, so one that was queued but not yet reached by a request is not
// included.
int SefazPeer::FalhasInjetadas() const {
  std::lock_guard lock(impl_->mu);
  return impl_->falhas;
}

// Counts requests of both service versions, including those cut short by a fault or refused for
// their content type.
int SefazPeer::Pedidos() const {
  std::lock_guard lock(impl_->mu);
  return impl_->pedidos;
}

}  // namespace peers
