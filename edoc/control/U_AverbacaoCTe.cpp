/*
 * Registers a CT-e, or its cancellation, with the insurer's web service and turns the answer into
 * a TXMLAverbacao. averbarCTe drives the work: it loads the credentials and XML from the database,
 * stops early when the insurer does not use the service, and otherwise builds a port from the ini
 * file, calls it and interprets the reply. The reply is unwrapped twice, first from the SOAP
 * envelope and then from the service's own XML. Configuration is read afresh for each port, and
 * nothing here writes the outcome back to the database.
 */
#include "edoc/control/U_AverbacaoCTe.h"

#include <filesystem>

#include "edoc/control/U_ControleEdoc.h"
#include "fiscalkit/foundation/Segredos.h"
#include "platform/db/Query.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace U_AverbacaoCTe {

namespace {

const char* const kArquivoConfiguracao = "averbacaoConfig.ini";
// Starts with a slash because EnderecoAverbacao removes trailing slashes from the host before
// joining the two.
const char* const kCaminhoServico = "/20/index.soap";

// A null column becomes an empty string, so callers cannot tell the two apart.
std::string Texto(db::TQuery& q, const char* campo) {
  auto* f = q.FieldByName(campo);
  return f->IsNull() ? std::string() : f->AsString();
}

// The text of a child (or of a path of children) below an element; empty when any is missing.
std::string Filho(xml::Node no, std::initializer_list<const char*> caminho) {
  // Descends one level per name and takes the first matching element at each level. For PROTOCOLO,
  // DATA it finds PROTOCOLO below the start node, then DATA below that; if PROTOCOLO is absent,
  // the next pass returns empty.
  for (const char* nome : caminho) {
    if (!no) return {};
    xml::Node achado;
    for (const xml::Node& c : no.Children())
      if (c.IsElement() && c.Name() == nome) {
        achado = c;
        break;
      }
    no = achado;
  }
  return no ? no.Text() : std::string();
}

// Serves the success, test and error groups alike, as the same four names are looked up in each. A
// missing one leaves its field empty.
void LerDocumento(xml::Node grupo, TXMLAverbacao& r) {
  r.NumDoc = Filho(grupo, {"NUMDOC"});
  r.SerieDoc = Filho(grupo, {"SERIEDOC"});
  r.FilialDoc = Filho(grupo, {"FILIALDOC"});
  r.CNPJEmissor = Filho(grupo, {"CNPJEMISSOR"});
}

// Expects the parent of PROTOCOLO, not PROTOCOLO itself: the group for a success or test,
// ERRODETALHE for a repeated registration.
void LerProtocolo(xml::Node pai, TXMLAverbacao& r) {
  r.DataAverbacao = Filho(pai, {"PROTOCOLO", "DATA"});
  r.HoraAverbacao = Filho(pai, {"PROTOCOLO", "HORA"});
  r.ProtocoloAverbacao = Filho(pai, {"PROTOCOLO", "PROTOCOLONUMERO"});
}

// The text an RPC answer carries: the only child of the operation's response element, as text
// (the service escapes its XML) or as markup when it came unescaped.
std::string ResultadoRpc(const std::string& envelope) {
  xml::Document doc = xml::Document::Parse(envelope);
  xml::Node corpo;
  // Looks only at direct children of the envelope, so a Header is passed over.
  for (const xml::Node& c : doc.Root().Children())
    if (c.IsElement() && c.Name() == "Body") corpo = c;
  xml::Node resposta;
  if (corpo)
    for (const xml::Node& c : corpo.Children())
      if (c.IsElement()) {
        resposta = c;
        break;
      }
  xml::Node valor;
  if (resposta)
    for (const xml::Node& c : resposta.Children())
      if (c.IsElement()) {
        valor = c;
        break;
      }
  // Reached when the body is absent or empty, or when the response element has no child element.
  if (!valor) throw net::ESOAPResponseError("Resposta do serviço de averbação sem resultado.");
  // Escaped XML is plain text to the parser, so it has no child elements and Text returns it
  // unescaped. A child element means the XML came as markup, and Text would lose its tags.
  for (const xml::Node& c : valor.Children())
    if (c.IsElement()) return c.Markup();
  return valor.Text();
}

}  // namespace

// Argument names are matched to values by position in Chamar, so their order here is part of the
// contract with callers. The table is built on first use and shared afterwards.
const std::vector<TOperacaoAverbacao>& OperacoesAverbacao() {
  static const std::vector<TOperacaoAverbacao> ops = {
      {"averbaCTe", {"usuario", "senha", "codatm", "xmlCTe"}},
      {"averbaCTe20", {"usuario", "senha", "codatm", "xmlCTe"}},
      {"averbaNFe", {"usuario", "senha", "codatm", "xmlNFe"}},
      {"averbaNFe20", {"usuario", "senha", "codatm", "xmlNFe"}},
      {"averbaATM",
       {"usuario", "senha", "codatm", "Serie", "Numero", "UFOrigem", "UFDestino", "Urbano", "TipoMercadoria",
        "ValorMercadoria", "Placa", "CodigoLiberacao", "CPFMotorista", "CNPJEmissor", "OCD", "IC", "RI",
        "TranspProprio", "DataEmissao", "TipoDocto", "TipoTransporte", "TipoMovimento", "TaxaRCFDC",
        "PercursoComplementar", "PercursoComplementarTransporte", "PercursoComplementarUFOrigem",
        "PercursoComplementarUFDestino", "RGMotorista", "Ramo", "Filial", "Rastreado", "Escolta", "Observacoes",
        "ValorContainner", "ValorAcessorios", "MeiosProprios", "DataEmbarque", "ValorFrete", "ValorDespesas",
        "ValorImpostos", "ValorLucrosEsperados", "ValorAvarias", "CodigoDaMercadoria", "HoraEmbarque", "CEPOrigem",
        "CEPDestino", "CNPJDDR", "MercadoriaNova", "TipoDeViagem"}},
      {"listaErros", {"usuario", "senha", "codatm"}},
      {"AddBackMail",
       {"usuario", "senha", "codatm", "aplicacao", "assunto", "remetentes", "destinatarios", "corpo", "chave",
        "chaveresp"}},
  };
  return ops;
}

// Sets the protocol options on the client itself, so a client shared with other code is changed
// for that code too. It must not be null.
ATMWebSvrPortType::ATMWebSvrPortType(std::shared_ptr<net::THTTPRIO> rio) : rio_(std::move(rio)) {
  rio_->Version = net::TSOAPVersion::SOAP11;
  rio_->Style = net::TSOAPStyle::Rpc;
  rio_->Encoding = TPortaAverbacao::Codificacao;
}

std::string ATMWebSvrPortType::Chamar(const std::string& aOperacao, const std::vector<std::string>& aValores) {
  const TOperacaoAverbacao* op = nullptr;
  for (const auto& o : OperacoesAverbacao())
    if (o.Nome == aOperacao) op = &o;
  if (!op) throw rtl::Exception("Operação desconhecida no serviço de averbação: " + aOperacao);
  // Without this check a short list would send a request lacking arguments and a long one would
  // read past the names. averbaCTe20, for instance, takes exactly four values.
  if (op->Argumentos.size() != aValores.size())
    throw rtl::Exception("A operação " + aOperacao + " do serviço de averbação recebe " +
                         std::to_string(op->Argumentos.size()) + " argumentos, não " + std::to_string(aValores.size()));
  std::vector<net::TSoapParam> params;
  for (size_t i = 0; i < aValores.size(); ++i) {
    net::TSoapParam p;
    p.Name = op->Argumentos[i];
    p.Value.V = aValores[i];
    params.push_back(std::move(p));
  }
  std::string acao = TPortaAverbacao::SoapAction;
  // SoapAction must contain the placeholder; if it did not, find would return npos and replace
  // would throw std::out_of_range.
  acao.replace(acao.find("%operationName%"), std::string("%operationName%").size(), aOperacao);
  return ResultadoRpc(rio_->Execute(acao, rio_->BuildRequestBody(TPortaAverbacao::Namespace, aOperacao, params)));
}

std::string ATMWebSvrPortType::averbaCTe20(const std::string& usuario, const std::string& senha,
                                           const std::string& codatm, const std::string& xmlCTe) {
  return Chamar("averbaCTe20", {usuario, senha, codatm, xmlCTe});
}

TConfiguracaoAverbacao LerConfiguracaoAverbacao() {
  TConfiguracaoAverbacao c;
  const std::string caminho = U_ControleEdoc::DiretorioConfiguracao() + kArquivoConfiguracao;
  // A missing file is not an error here: the defaults are returned, and an empty host is reported
  // later by EnderecoAverbacao.
  if (!std::filesystem::exists(caminho)) return c;
  rtl::TMemIniFile ini(caminho);
  c.Host = rtl::Trim(ini.ReadString("Servico", "Host", ""));
  c.CA = rtl::Trim(ini.ReadString("Servico", "CA", ""));
  // The fallback values apply only when the file exists but lacks these keys.
  c.TempoConexao = ini.ReadInteger("Servico", "TempoConexao", 30000);
  c.TempoLeitura = ini.ReadInteger("Servico", "TempoLeitura", 60000);
  return c;
}

// Builds the endpoint from a host with its scheme. Surrounding blanks and any number of trailing
// slashes are dropped first, so a host of slashes alone counts as not configured.
std::string EnderecoAverbacao(const std::string& aHost) {
  std::string h = rtl::Trim(aHost);
  while (!h.empty() && h.back() == '/') h.pop_back();
  if (h.empty())
    throw rtl::Exception(std::string("Endereço do serviço de averbação não configurado (") + kArquivoConfiguracao +
                         ", [Servico] Host).");
  // Comparing rfind at position 0 with 0 tests for a prefix. The comparison is case-sensitive, so
  // a scheme in capitals is refused.
  if (h.rfind("http://", 0) != 0 && h.rfind("https://", 0) != 0)
    throw rtl::Exception("Endereço do serviço de averbação inválido: " + h);
  return h + kCaminhoServico;
}

// The query added here is cut off again by obterServicoAverbacao before the call.
std::string EnderecoWsdlAverbacao(const std::string& aHost) {
  return EnderecoAverbacao(aHost) + "?wsdl/averbaCTeRequest";
}

std::shared_ptr<ATMWebSvrPortType> obterServicoAverbacao(bool aUsarWsdl, const std::string& aEndereco,
                                                         std::shared_ptr<net::THTTPRIO> aCliente) {
  const TConfiguracaoAverbacao cfg = LerConfiguracaoAverbacao();
  std::string endereco = aEndereco;
  // The configured host is needed only when no address was passed, so an explicit address works
  // without an ini file.
  if (endereco.empty()) endereco = aUsarWsdl ? EnderecoWsdlAverbacao(cfg.Host) : EnderecoAverbacao(cfg.Host);
  // A client supplied by the caller keeps its own certificate file, size limit and timeouts; only
  // a client made here takes them from the configuration.
  if (!aCliente) {
    aCliente = std::make_shared<net::THTTPRIO>();
    aCliente->SSLOptions.CAFile = cfg.CA;
    aCliente->MaxResponseSize = net::kServiceMaxResponseBytes;
    aCliente->ConnectTimeout = cfg.TempoConexao;
    aCliente->ReadTimeout = cfg.TempoLeitura;
  }
  // The service's WSDL names its own address as the port's location: the endpoint is the WSDL
  // address without its query.
  if (aUsarWsdl) endereco = endereco.substr(0, endereco.find('?'));
  aCliente->URL = endereco;
  return std::make_shared<ATMWebSvrPortType>(std::move(aCliente));
}

// Only the first matching insurance row is used. When none matches, the result keeps the initial
// values of TEnvioAverbacao, and averbarCTe decides from its retorno what to report.
TEnvioAverbacao carregarDadosAverbacao(double aIdCte) {
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT C.ARQUIVO_CTE, C.XML_CANCELAMENTO, S.UTILIZA_WEB_SERVICE, S.CODIGO_ATM,");
  q.SQL.Add("       S.USUARIO_WEB_SERVICE, S.SENHA_WEB_SERVICE");
  q.SQL.Add("  FROM KORDA_FIS.CTE C, KORDA_FIS.CTE_SEGURO CS, KORDA_FIS.SEGURADORA S");
  q.SQL.Add(" WHERE C.ID_CTE = :ID_CTE");
  q.SQL.Add("   AND CS.ID_CTE = C.ID_CTE");
  q.SQL.Add("   AND S.ID_SEGURADORA = CS.ID_SEGURADORA");
  q.SQL.Add("   AND C.TIPO_CTE = 0");
  q.SQL.Add("   AND CS.RESPONSAVEL_SEGURO = 4");
  // A null status must count as pending: in SQL a null compared with 'C' is not true, and the row
  // would be dropped without NVL.
  q.SQL.Add("   AND NVL(CS.SITUACAO_AVERBACAO, 'P') <> 'C'");
  // Makes the choice of the first row repeatable when a CT-e has several insurance rows.
  q.SQL.Add(" ORDER BY CS.ID_CTE_SEGURO");
  q.ParamByName("ID_CTE").SetAsFloat(aIdCte);
  q.Open();
  TEnvioAverbacao e;
  if (q.IsEmpty()) return e;
  // Null counts as not using the service; only the value 1 enables it.
  e.utilizaWebService = !q.FieldByName("UTILIZA_WEB_SERVICE")->IsNull() &&
                        q.FieldByName("UTILIZA_WEB_SERVICE")->AsInteger() == 1;
  e.usuario = Texto(q, "USUARIO_WEB_SERVICE");
  // The stored password goes through SegredoLido before use and is not sent as read from the
  // column.
  e.senha = vizGov::SegredoLido(Texto(q, "SENHA_WEB_SERVICE"));
  e.codAtm = Texto(q, "CODIGO_ATM");
  e.xmlCte = Texto(q, "ARQUIVO_CTE");
  e.xmlCteCancel = Texto(q, "XML_CANCELAMENTO");
  e.retorno = e.utilizaWebService ? 1 : 0;
  return e;
}

TXMLAverbacao processarRetornoAverbacao(const std::string& aResposta) {
  TXMLAverbacao r;
  r.XML = aResposta;
  // The upper-case copy serves only to choose the group. AVERBADO wins over TESTE, and an answer
  // with neither marker is treated as ERRO.
  const std::string maiusculas = rtl::UpperCase(aResposta);
  const char* grupo = maiusculas.find("<AVERBADO>") != std::string::npos ? "AVERBADO"
                      : maiusculas.find("<TESTE>") != std::string::npos  ? "TESTE"
                                                                          : "ERRO";
  xml::Document doc = xml::Document::Parse(aResposta);
  xml::Node achado;
  // The group must be a direct child of the root and its name must match exactly.
  for (const xml::Node& c : doc.Root().Children())
    if (c.IsElement() && c.Name() == grupo) {
      achado = c;
      break;
    }
  if (!achado) {
    // A marker without its group proves nothing: no registration is reported without its data.
    r.tipoRetorno = TTipoRetorno::trErroAverbacao;
    r.DescCompletaErro = std::string("Resposta da averbação sem o grupo ") + grupo + ".";
    return r;
  }
  LerDocumento(achado, r);
  // Success and test answers carry their protocol directly in the group and differ only in the
  // result type.
  if (std::string(grupo) != "ERRO") {
    LerProtocolo(achado, r);
    r.tipoRetorno = std::string(grupo) == "AVERBADO" ? TTipoRetorno::trAverbado : TTipoRetorno::trTeste;
    return r;
  }
  r.CodigoErro = Filho(achado, {"ERRODETALHE", "CODIGO"});
  r.ValorEnviado = Filho(achado, {"ERRODETALHE", "VALORENVIADO"});
  r.ValorEsperado = Filho(achado, {"ERRODETALHE", "VALORESPERADO"});
  r.Limite = Filho(achado, {"ERRODETALHE", "LIMITE"});
  r.DescCompletaErro = Filho(achado, {"ERRODETALHE", "DESCCOMPLETA"});
  r.tipoRetorno = TTipoRetorno::trErroAverbacao;
  // With code 001 the type set just above is replaced by trAverbado, but the code and description
  // stay filled. Callers must therefore judge by tipoRetorno and not by an empty CodigoErro.
  if (r.CodigoErro == "001") {
    // Already registered: the answer carries the earlier registration's protocol.
    xml::Node detalhe;
    for (const xml::Node& c : achado.Children())
      if (c.IsElement() && c.Name() == "ERRODETALHE") detalhe = c;
    LerProtocolo(detalhe, r);
    r.tipoRetorno = TTipoRetorno::trAverbado;
  }
  return r;
}

// A type of 1 sends the cancellation XML and any other value sends the CT-e itself. Exceptions
// from the configuration, the call or the parsing reach the caller.
TXMLAverbacao averbarCTe(int aTipo, double aIdCte) {
  const TEnvioAverbacao e = carregarDadosAverbacao(aIdCte);
  if (!e.utilizaWebService) {
    TXMLAverbacao r;
    // Separates a CT-e without a matching insurer, marked by -1, from one whose insurer does not
    // use the web service.
    r.tipoRetorno = e.retorno == -1 ? TTipoRetorno::trNaoPossuiSeguradora : TTipoRetorno::trNaoUtilizaWebService;
    return r;
  }
  // The empty address makes the port use the configured host, without the WSDL form.
  auto servico = obterServicoAverbacao(false, "");
  return processarRetornoAverbacao(
      servico->averbaCTe20(e.usuario, e.senha, e.codAtm, aTipo == 1 ? e.xmlCteCancel : e.xmlCte));
}

}  // namespace U_AverbacaoCTe
