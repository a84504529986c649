/*
 * Obtains the PIX charge of a title and stores its payload, location and transaction id in the
 * title's QRCodePix. The two entry points at the end copy the title's emission settings into a
 * configuration and a charge, deal with an earlier charge, and call the immediate or the due-date
 * creation. Each of those builds a JSON body and sends it through a ClientePix, which fetches its
 * token on the first call. The provider's payload is used when it sends one, otherwise a BR Code
 * is built here from the location. For a bank other than 341 the creations return an empty result
 * without any call.
 */
#include "slips/UQrCode.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/net/CurlSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "slips/bkCobranca.h"
#include "slips/bkFuncoes.h"

namespace bkCobranca {
namespace {

using nlohmann::json;

std::string Digitos(std::string_view s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// An amount as the API writes it: "1234.56", whatever the locale.
std::string Valor2(double v) {
  char buf[64];
  // Rounding to whole cents first sends halves away from zero, so 0.125 becomes 13 cents and
  // "0.13".
  const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

// One field of a BR Code: id, two-digit length, value.
std::string Tlv(const char* id, const std::string& valor, const char* campo) {
  // The length has two digits, so 99 is the largest value a field can carry, counted in bytes. For
  // example id "53" with "986" gives "5303986".
  if (valor.size() > 99) throw EPixError(std::string("O campo ") + campo + " do QR Code PIX passa de 99 caracteres");
  char tam[3];
  std::snprintf(tam, sizeof tam, "%02zu", valor.size());
  return std::string(id) + tam + valor;
}

// A text of the BR Code: upper case without accents, at most `maximo` characters; longer is an error.
std::string TextoBrCode(std::string_view texto, std::size_t maximo, const char* campo) {
  const std::string t = rtl::Trim(texto);
  if (t.empty()) throw EPixError(std::string("Informe o ") + campo + " do recebedor PIX");
  const std::string s = rtl::Trim(FormataCampoBoleto(t, static_cast<int>(t.size()), true, ' '));
  // The limit applies to the formatted text, which is what enters the payload. A long name is
  // refused rather than silently cut.
  if (s.size() > maximo)
    throw EPixError(std::string("O ") + campo + " do recebedor PIX (" + s + ") passa de " + std::to_string(maximo) +
                    " caracteres");
  return s;
}

// The bank code is held as a double, hence the rounding before the comparison.
bool Provedor341(const TConfiguracaoPix& cfg) { return std::lround(cfg.CodigoBanco) == 341; }

// One client of the provider: its token and its calls, over mutual TLS.
class ClientePix {
 public:
  // The client keeps a reference to the configuration, so the configuration must outlive it.
  explicit ClientePix(const TConfiguracaoPix& cfg) : cfg_(cfg) {
    if (cfg.UrlApi.empty() || cfg.UrlToken.empty())
      throw EPixError("Os endereços do provedor PIX não estão configurados");
  }

  // Sends a call with the bearer token; the answer's status and body.
  net::HttpResponse Chamar(const std::string& metodo, const std::string& caminho, const std::string& corpo = "") {
    // The token is requested once per client and reused by its later calls, such as the lookup and
    // the creation of one immediate charge. It is not renewed, so a client should serve a single
    // operation.
    if (token_.empty()) token_ = Token();
    net::HttpRequest r = Base(metodo, cfg_.UrlApi + caminho);
    r.Headers.push_back({"Authorization", "Bearer " + token_});
    if (!corpo.empty()) {
      r.Headers.push_back({"Content-Type", "application/json"});
      r.Body = corpo;
      r.HasBody = true;
    }
    return sessao_.Perform(r);
  }

 private:
  net::HttpRequest Base(const std::string& metodo, const std::string& url) const {
    net::HttpRequest r;
    r.Method = metodo;
    r.Url = url;
    // One setting serves both the connection and the read; zero leaves the defaults of the
    // request.
    if (cfg_.TimeOut > 0) r.ConnectTimeoutMs = r.ReadTimeoutMs = cfg_.TimeOut;
    r.Tls.CAFile = cfg_.ArqCA;
    r.Tls.CertFile = cfg_.ArqCertificado;
    r.Tls.KeyFile = cfg_.ArqChavePrivada;
    return r;
  }
  // The OAuth2 client-credentials token; the secret and the token are never written anywhere.
  std::string Token() {
    net::HttpRequest r = Base("POST", cfg_.UrlToken);
    r.Headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    // Both values are encoded because a '&', '=' or '+' inside them would otherwise change the
    // form's fields.
    r.Body = "grant_type=client_credentials&client_id=" + net::UrlEncode(cfg_.ClientID) +
             "&client_secret=" + net::UrlEncode(cfg_.ClientSecret);
    r.HasBody = true;
    const net::HttpResponse a = sessao_.Perform(r);
    if (a.StatusCode != 200)
      throw EPixError("O provedor PIX recusou as credenciais (HTTP " + std::to_string(a.StatusCode) + ")");
    // With exceptions off, a broken body parses to a discarded value that is not an object, so it
    // ends in the same error as an answer without a token.
    const json j = json::parse(a.Body, nullptr, false);
    if (!j.is_object() || !j.contains("access_token") || !j["access_token"].is_string() ||
        j["access_token"].get<std::string>().empty())
      throw EPixError("A resposta do provedor PIX ao pedido de token não traz o token");
    return j["access_token"].get<std::string>();
  }

  const TConfiguracaoPix& cfg_;
  net::CurlSession sessao_;
  std::string token_;
};

json Ler(const net::HttpResponse& a, const char* oque) {
  json j = json::parse(a.Body, nullptr, false);
  if (!j.is_object())
    throw EPixError(std::string("A resposta do provedor PIX ") + oque + " não é um JSON válido (HTTP " +
                    std::to_string(a.StatusCode) + ")");
  return j;
}

// A missing key and a value that is not a string both give "", so callers need a single test.
std::string Texto(const json& j, const char* chave) {
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json Devedor(const TCobranca& c) {
  const std::string nome = rtl::Trim(c.CompradorNome);
  // A null result means no debtor, and the callers then leave "devedor" out of the body. A
  // document without a name is ignored, while a name without a document is an error.
  if (nome.empty()) return nullptr;
  const std::string doc = Digitos(c.CompradorDocumento);
  if (doc.empty()) throw EPixError("Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ");
  json d;
  // A CPF has 11 digits and a CNPJ 14, so the count taken after punctuation is dropped chooses the
  // key.
  d[doc.size() < 12 ? "cpf" : "cnpj"] = doc;
  d["nome"] = nome;
  return d;
}

// The result of a created charge: its copy-and-paste payload, or our BR Code of its location.
TDadosQrCode Resultado(const TConfiguracaoPix& cfg, const json& cob, const std::string& txid) {
  TDadosQrCode r;
  // The location is read inside "loc" when that is an object, and at the top level otherwise.
  r.idLocation = cob.contains("loc") && cob["loc"].is_object() ? Texto(cob["loc"], "location") : Texto(cob, "location");
  r.QrCode = rtl::Trim(Texto(cob, "pixCopiaECola"));
  if (r.QrCode.empty() && !r.idLocation.empty()) r.QrCode = GerarQrCodeDinamicoPix(cfg, r.idLocation);
  if (r.QrCode.empty()) throw EPixError("A cobrança PIX " + txid + " foi criada sem QR Code nem location");
  r.IdTX = txid;
  return r;
}

// Creates the charge under the id; the id is handed to the caller first.
TDadosQrCode Criar(ClientePix& cli, const TConfiguracaoPix& cfg, const TCobranca& cob, const char* recurso,
                   const std::string& txid, const json& corpo) {
  // The id goes out before the call so that the caller still has it if the answer is lost. An
  // immediate charge can then be looked up under it and reused or created, instead of being made
  // twice.
  if (cob.GuardaTxid) cob.GuardaTxid(txid);
  const net::HttpResponse a = cli.Chamar("PUT", std::string("/") + recurso + "/" + txid, corpo.dump());
  // A refusal by status gives an empty result, not an exception; an accepted answer that cannot be
  // read raises EPixError.
  if (a.StatusCode != 200 && a.StatusCode != 201) return {};
  return LerCobrancaCriada(cfg, a.Body, txid);
}

}  // namespace

TDadosQrCode LerCobrancaCriada(const TConfiguracaoPix& cfg, const std::string& corpo, const std::string& txid) {
  net::HttpResponse a;
  // The status only fills the error text of Ler; the body takes the same path as a creation
  // answer.
  a.StatusCode = 201;
  a.Body = corpo;
  return Resultado(cfg, Ler(a, "à criação da cobrança"), txid);
}

std::string CRC16BrCode(std::string_view dados) {
  unsigned crc = 0xFFFF;
  for (unsigned char ch : dados) {
    // Each byte enters at the top of the 16-bit register, then eight shifts follow, with the
    // polynomial applied whenever the bit leaving is 1. The masks are needed because unsigned is
    // wider than 16 bits.
    crc ^= static_cast<unsigned>(ch) << 8;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  char buf[5];
  std::snprintf(buf, sizeof buf, "%04X", crc);
  return buf;
}

std::string NovoTxid() {
  std::random_device rd;
  static const char* const hex = "0123456789ABCDEF";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    // Four draws of 32 bits give four bytes each and two digits per byte, 32 digits in all.
    const unsigned v = rd();
    for (int k = 0; k < 4; ++k) {
      id += hex[(v >> (k * 8 + 4)) & 0xF];
      id += hex[(v >> (k * 8)) & 0xF];
    }
  }
  // A version-4 GUID.
  id[12] = '4';
  // The variant digit must be 8, 9, A or B. The character code modulo 4 picks one: 'B' is 66, 66 %
  // 4 is 2, so the digit becomes 'A'.
  id[16] = hex[8 + (id[16] % 4)];
  return id;
}

std::string GerarQrCodeDinamicoPix(const TConfiguracaoPix& cfg, std::string_view location) {
  std::string loc(location);
  // The payload carries the location without its scheme.
  for (const char* p : {"https://", "http://"})
    if (loc.rfind(p, 0) == 0) loc = loc.substr(std::string_view(p).size());
  // Field 26 nests two others and must itself fit in 99 bytes. The "br.gov.bcb.pix" part takes 18
  // and the header of the location 4, which leaves 77 for the location.
  std::string s = Tlv("00", "01", "formato") + Tlv("01", "12", "iniciação") +
                  Tlv("26", Tlv("00", "br.gov.bcb.pix", "GUI") + Tlv("25", loc, "location"), "conta") +
                  Tlv("52", "0000", "categoria") + Tlv("53", "986", "moeda") + Tlv("58", "BR", "país") +
                  Tlv("59", TextoBrCode(cfg.RecebedorNome, 25, "nome"), "nome") +
                  Tlv("60", TextoBrCode(cfg.RecebedorCidade, 15, "cidade"), "cidade");
  const std::string cep = Digitos(cfg.RecebedorCEP);
  if (!cep.empty()) s += Tlv("61", cep, "CEP");
  // The checksum also covers its own id and length, so "6304" must be in the text before the CRC
  // is computed.
  s += Tlv("62", Tlv("05", "***", "txid"), "adicionais") + "6304";
  return s + CRC16BrCode(s);
}

TDadosQrCode CriarCobrancaPixImediata(const TConfiguracaoPix& cfg, const TCobranca& cob) {
  if (!Provedor341(cfg)) return {};
  json corpo;
  corpo["calendario"]["expiracao"] = cob.TempoExpiracao;
  if (json d = Devedor(cob); !d.is_null()) corpo["devedor"] = d;
  corpo["valor"]["original"] = Valor2(cob.ValorOriginal);
  corpo["valor"]["modalidadeAlteracao"] = cob.AlterarValor ? 1 : 0;
  corpo["chave"] = cfg.ChavePIX;
  ClientePix cli(cfg);
  std::string txid;
  if (!cob.QR_TXID.empty()) {
    // An earlier charge of this slip: reused while active; created under its id when it never reached the
    // provider; a charge that is paid or removed gives way to a new one.
    const net::HttpResponse a = cli.Chamar("GET", "/cob/" + cob.QR_TXID);
    // The id was handed out but the charge does not exist at the provider, so the same id is used
    // for the creation.
    if (a.StatusCode == 404) {
      txid = cob.QR_TXID;
    } else if (a.StatusCode == 200) {
      const json atual = Ler(a, "à consulta da cobrança");
      if (Texto(atual, "status") == "ATIVA") {
        // The saved location wins over the one in the answer. Reusing a charge returns here
        // without calling GuardaTxid, since the id has not changed.
        const std::string loc =
            !cob.QR_IDLOCATION.empty() ? cob.QR_IDLOCATION
            : atual.contains("loc") && atual["loc"].is_object() ? Texto(atual["loc"], "location")
                                                                : std::string();
        if (!loc.empty()) return {loc, GerarQrCodeDinamicoPix(cfg, loc), cob.QR_TXID};
        return Resultado(cfg, atual, cob.QR_TXID);
      }
    } else {
      // With any other status it is unknown whether the earlier charge can still be paid, so
      // creating another could leave two open for one slip.
      throw EPixError("A consulta da cobrança PIX " + cob.QR_TXID + " não foi respondida (HTTP " +
                      std::to_string(a.StatusCode) + "); nenhuma nova cobrança foi criada");
    }
  }
  if (txid.empty()) txid = NovoTxid();
  return Criar(cli, cfg, cob, "cob", txid, corpo);
}

TDadosQrCode CriarCobrancaPixVencimento(const TConfiguracaoPix& cfg, const TCobranca& cob) {
  if (!Provedor341(cfg)) return {};
  json corpo;
  corpo["calendario"]["dataDeVencimento"] = rtl::FormatDateTime("yyyy-mm-dd", cob.Vencimento);
  corpo["calendario"]["validadeAposVencimento"] = cob.DiasPagarAposVenc;
  if (json d = Devedor(cob); !d.is_null()) corpo["devedor"] = d;
  json& v = corpo["valor"];
  v["original"] = Valor2(cob.ValorOriginal);
  // Mode 0 means no fine, and the object is left out instead of sent with zeros; interest below
  // follows the same rule.
  if (cob.MultaModaliade != 0) v["multa"] = {{"modalidade", cob.MultaModaliade}, {"valorPerc", Valor2(cob.MultaValorPerc)}};
  if (cob.JurosModaliade != 0) v["juros"] = {{"modalidade", cob.JurosModaliade}, {"valorPerc", Valor2(cob.JurosValorPerc)}};
  // Modes 1 and 2 carry a list of dated discounts, here a single one valid until the due date;
  // other non-zero modes carry the value directly. The explicit json::array keeps that one entry a
  // list.
  if (cob.DescontoModaliade == 1 || cob.DescontoModaliade == 2)
    v["desconto"] = {{"modalidade", cob.DescontoModaliade},
                     {"descontoDataFixa",
                      json::array({{{"data", rtl::FormatDateTime("yyyy-mm-dd", cob.Vencimento)},
                                    {"valorPerc", Valor2(cob.DescontoValorPerc)}}})}};
  else if (cob.DescontoModaliade != 0)
    v["desconto"] = {{"modalidade", cob.DescontoModaliade}, {"valorPerc", Valor2(cob.DescontoValorPerc)}};
  corpo["chave"] = cfg.ChavePIX;
  ClientePix cli(cfg);
  // QR_TXID is not looked at here; removing the earlier charge is left to the caller.
  return Criar(cli, cfg, cob, "cobv", NovoTxid(), corpo);
}

bool RevisarCobrancaPixVencimento(const TConfiguracaoPix& cfg, const TCobranca& cob) {
  // Nothing to remove counts as success. An earlier id under another bank counts as not removed.
  if (cob.QR_TXID.empty()) return true;
  if (!Provedor341(cfg)) return false;
  ClientePix cli(cfg);
  const net::HttpResponse a =
      cli.Chamar("PATCH", "/cobv/" + cob.QR_TXID, json{{"status", "REMOVIDA_PELO_USUARIO_RECEBEDOR"}}.dump());
  return a.StatusCode == 200;
}

namespace {

// QR_IDLOCATION is not filled here; the immediate path sets it itself.
void Copia(const TEmissaoQrCode& e, TConfiguracaoPix& cfg, TCobranca& cob) {
  // The values are matched by position, so this order must follow the declaration of
  // TConfiguracaoPix; two swapped strings would still compile.
  cfg = TConfiguracaoPix{e.ChavePIX,   e.RecebedorNome, e.RecebedorCEP,    e.RecebedorCidade, e.RecebedorUF,
                         e.Ambiente,   e.TimeOut,       e.CodigoBanco,     e.ClientID,        e.ClientSecret,
                         e.ArqChavePrivada, e.ArqCertificado, e.UrlApi, e.UrlToken, e.ArqCA};
  cob.CompradorDocumento = e.CompradorDocumento;
  cob.CompradorNome = e.CompradorNome;
  // The life and the amount switch are read by the immediate charge only.
  static_cast<TCondicoesPix&>(cob) = e;
  cob.QR_TXID = e.TXID;
  cob.GuardaTxid = e.GuardaTxid;
}

// An empty result clears all three fields, which is how a title with generation switched off loses
// an earlier QR Code.
TQrCodePIX& Guarda(TbkTitulo& t, const TDadosQrCode& d) {
  TQrCodePIX& q = t.QRCodePix();
  q.QrCode = d.QrCode;
  q.idLocation = d.idLocation;
  q.IdTX = d.IdTX;
  return q;
}

}  // namespace

TQrCodePIX& GerarCobrancaImediataPix(TbkTitulo& t) {
  TEmissaoQrCode& e = t.EmissaoQrCode();
  if (e.Gerar != 1) return Guarda(t, {});
  TConfiguracaoPix cfg;
  TCobranca cob;
  Copia(e, cfg, cob);
  cob.QR_IDLOCATION = e.idLocation;
  // If the creation raises, no old payload stays on the title. The id can be cleared next because
  // Copia has already put it in the charge.
  t.QRCodePix().QrCode.clear();
  e.TXID.clear();
  return Guarda(t, CriarCobrancaPixImediata(cfg, cob));
}

TQrCodePIX& GerarCobrancaPix(TbkTitulo& t) {
  TEmissaoQrCode& e = t.EmissaoQrCode();
  if (e.Gerar != 1) return Guarda(t, {});
  TConfiguracaoPix cfg;
  TCobranca cob;
  Copia(e, cfg, cob);
  if (!cob.QR_TXID.empty() && !RevisarCobrancaPixVencimento(cfg, cob))
    throw EPixError("A cobrança PIX anterior (" + cob.QR_TXID +
                    ") não pôde ser removida; a nova cobrança não foi criada");
  // Cleared only after the removal succeeded: when it fails, the title keeps the old id and a new
  // attempt starts with the removal again.
  e.TXID.clear();
  return Guarda(t, CriarCobrancaPixVencimento(cfg, cob));
}

}  // namespace bkCobranca
