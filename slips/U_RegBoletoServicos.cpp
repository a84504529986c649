/*
 * Builds the address of each service operation and turns the service's JSON answers into plain
 * text or an rtl::Exception. The address methods hand a fixed path to Endereco, which picks one of
 * four configured hosts. On the reading side LeRespostaRegBoleto parses the text, MembroRegBoleto
 * and Primeiro walk down to a member, and TextoRegBoleto makes a string of it. The inclusion
 * readers take the object that holds "_sucesso" and "_falha", while ProtocoloImpressaoRegBoleto
 * starts from the raw answer.
 */
#include "slips/U_RegBoletoServicos.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace slips {

// The one object is built on the first call. TServicosRegBoleto copies the settings when it is
// constructed, so they must be filled in before that; a later change does not reach an existing
// object.
TConfiguracaoRegBoleto& ConfiguracaoRegBoleto() {
  static TConfiguracaoRegBoleto c;
  return c;
}

std::string TServicosRegBoleto::Endereco(bool principal, bool segueProducao, const char* caminho) const {
  // Both the method's flag and the exact text "1" are needed, so an unset Producao selects
  // homologation.
  const bool producao = segueProducao && Producao == "1";
  const std::string& base = principal ? (producao ? cfg_.HostPrincipalProducao : cfg_.HostPrincipalHomologacao)
                                      : (producao ? cfg_.HostSecundarioProducao : cfg_.HostSecundarioHomologacao);
  if (rtl::Trim(base).empty())
    throw rtl::Exception(std::string("Endereço do RegBoleto (") + (principal ? "principal" : "secundário") + ", " +
                         (producao ? "produção" : "homologação") + ") não configurado");
  // Trailing slashes go because each path brings its own leading one: a host ending in "//" still
  // gets a single slash before "api".
  std::string b = rtl::Trim(base);
  while (!b.empty() && b.back() == '/') b.pop_back();
  return b + caminho;
}

std::string TServicosRegBoleto::IncluiServicoBoleto() const { return Endereco(true, true, "/api/v1/boletos/lote"); }
std::string TServicosRegBoleto::ConsultaBoleto() const { return Endereco(true, true, "/api/v1/boletos"); }
std::string TServicosRegBoleto::DescartaServicoBoleto() const {
  return Endereco(true, true, "/api/v1/boletos/descarta/lote");
}
std::string TServicosRegBoleto::SolicitandoPDF() const {
  return Endereco(true, true, "/api/v1/boletos/impressao/lote");
}
std::string TServicosRegBoleto::ProtocoloPDF() const {
  return Endereco(false, true, "/api/v1/boletos/impressao/lote/");
}
std::string TServicosRegBoleto::GeraArquivoRemessa() const { return Endereco(true, false, "/api/v1/remessas/lote"); }
std::string TServicosRegBoleto::GeraArquivoRemessaAlteracao() const {
  return Endereco(true, false, "/api/v1/boletos/altera/lote");
}
std::string TServicosRegBoleto::GeraArquivoRemessaBaixa() const {
  return Endereco(true, false, "/api/v1/boletos/baixa/lote");
}
std::string TServicosRegBoleto::ConsultaRemessaAlteracao() const {
  return Endereco(true, false, "/api/v1/boletos/altera/lote/");
}
std::string TServicosRegBoleto::ConsultaRemessaBaixa() const {
  return Endereco(true, false, "/api/v1/boletos/baixa/lote/");
}
std::string TServicosRegBoleto::IncluiContaCorrente() const { return Endereco(true, false, "/api/v1/cedentes/contas"); }
std::string TServicosRegBoleto::AlteraContaCorrente() const {
  return Endereco(true, false, "/api/v1/cedentes/contas/");
}
std::string TServicosRegBoleto::IncluiConvenioConta() const {
  return Endereco(true, false, "/api/v1/cedentes/contas/convenios");
}
std::string TServicosRegBoleto::AlteraConvenioConta() const {
  return Endereco(false, false, "/api/v1/cedentes/contas/convenios/");
}
std::string TServicosRegBoleto::UploadArquivoRetornoRemessa() const { return Endereco(true, false, "/api/v1/retornos"); }
std::string TServicosRegBoleto::ConsultaArquivoRetornoRemessa() const {
  return Endereco(true, false, "/api/v1/retornos/");
}

nlohmann::json LeRespostaRegBoleto(const std::string& resposta) {
  try {
    return nlohmann::json::parse(resposta);
  } catch (const nlohmann::json::exception& e) {
    // Callers then handle one exception type for bad JSON and for missing members.
    throw rtl::Exception(std::string("Resposta do RegBoleto não é um JSON válido: ") + e.what());
  }
}

// The result refers into the caller's document, which must outlive it.
const nlohmann::json& MembroRegBoleto(const nlohmann::json& o, const char* nome) {
  if (!o.is_object() || !o.contains(nome))
    throw rtl::Exception(std::string("Resposta do RegBoleto sem o membro ") + nome);
  return o.at(nome);
}

std::string TextoRegBoleto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  // Numbers, booleans, lists and objects come out as compact JSON, so 15 gives "15". With the
  // replace handler, invalid UTF-8 inside them is substituted instead of raising.
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {
const nlohmann::json& Primeiro(const nlohmann::json& lista, const char* nome) {
  if (!lista.is_array() || lista.empty()) throw rtl::Exception(std::string("Resposta do RegBoleto sem ") + nome + "[0]");
  return lista[0];
}
}  // namespace

std::string StatusInclusaoRegBoleto(const nlohmann::json& dados) {
  // A missing "_sucesso" raises, while an empty list means "ERRO".
  const nlohmann::json& s = MembroRegBoleto(dados, "_sucesso");
  return s.is_array() && !s.empty() ? "SUCESSO" : "ERRO";
}

std::string IdIntegracaoSucessoRegBoleto(const nlohmann::json& dados) {
  return TextoRegBoleto(MembroRegBoleto(Primeiro(MembroRegBoleto(dados, "_sucesso"), "_sucesso"), "idintegracao"));
}

std::string IdIntegracaoFalhaRegBoleto(const nlohmann::json& dados) {
  const nlohmann::json& f = Primeiro(MembroRegBoleto(dados, "_falha"), "_falha");
  // Indexing a const JSON object requires the key to exist, hence the test first. A failure
  // without a "_dados" object gives "", but an object without "idintegracao" raises.
  if (!f.contains("_dados") || !f["_dados"].is_object()) return "";
  return TextoRegBoleto(MembroRegBoleto(f["_dados"], "idintegracao"));
}

std::string ErroInclusaoRegBoleto(const nlohmann::json& dados) {
  const nlohmann::json& erros =
      MembroRegBoleto(MembroRegBoleto(Primeiro(MembroRegBoleto(dados, "_falha"), "_falha"), "_erro"), "erros");
  // The errors may be a string or a nested value; {"campo":"x"} ends up as "campo":"x".
  std::string r = TextoRegBoleto(erros);
  std::string s;
  for (char ch : r)
    if (ch != '{' && ch != '}') s += ch;
  return s;
}

std::string ProtocoloImpressaoRegBoleto(const std::string& resposta) {
  const nlohmann::json r = LeRespostaRegBoleto(resposta);
  if (!r.is_object()) throw rtl::Exception("Resposta do RegBoleto não é um objeto JSON");
  if (!r.contains("_dados")) throw rtl::Exception("Atenção boleto não processado! Objeto _dados não encontrado");
  const std::string p = TextoRegBoleto(MembroRegBoleto(r["_dados"], "protocolo"));
  // A null protocol reads as "" and is caught here too. The trim serves only this test: p is
  // returned as received.
  if (rtl::Trim(p).empty()) throw rtl::Exception("Atenção boleto não processado! Protocolo de impressão vazio");
  return p;
}

}  // namespace slips
