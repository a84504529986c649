#include "fiscalkit/nfe/TvizNFEInterface.h"


#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizNFeTemplates.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/FileStamp.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using vizNFeUtils::moEPEC;
using vizNFeUtils::moSVCAN;
using vizNFeUtils::moSVCRS;

std::string RaizWsdlNFe() { return "http://www.portalfiscal.inf.br/nfe/wsdl/"; }

namespace {
// The first place of aBusca in aTexto from aDe on (memmem: the whole text is searched at once
// instead of stopping at every '<' as a find of a tag does).
std::size_t Busca(const std::string& aTexto, std::string_view aBusca, std::size_t aDe) {
  if (aDe > aTexto.size()) return std::string::npos;
  const void* p = ::memmem(aTexto.data() + aDe, aTexto.size() - aDe, aBusca.data(), aBusca.size());
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - aTexto.data()) : std::string::npos;
}
}  // namespace

std::optional<std::string> EsquemaDoMapeamento(const std::string& aMapa, const std::string& aComando) {
  if (aMapa.empty()) return std::nullopt;
  // The look is taken before the file is read: a change while it is read shows at the next look.
  const rtl::FileLook olhar = rtl::FileLook::Of(vizPaths::MapPath(aMapa));
  if (!olhar.stamp.regular) return std::nullopt;
  // A mapping file read: the look that preceded the reading, and its text as an ini.
  struct TMapeamentoLido {
    rtl::FileLook olhar;
    std::shared_ptr<const rtl::TMemIniFile> ini;
  };
  static std::mutex trava;
  static std::map<std::string, TMapeamentoLido> lidos;
  std::shared_ptr<const rtl::TMemIniFile> ini;
  {
    std::lock_guard<std::mutex> g(trava);
    const auto it = lidos.find(aMapa);
    if (it != lidos.end() && it->second.olhar.Unchanged(olhar.stamp)) ini = it->second.ini;
  }
  if (!ini) {
    ini = std::make_shared<const rtl::TMemIniFile>(aMapa);
    std::lock_guard<std::mutex> g(trava);
    lidos[aMapa] = {olhar, ini};
  }
  return ini->ReadString("ValidarXML", aComando, "");
}

std::string LimparBase64Assinatura(std::string aXml) {
  // The text is taken over (a signed text handed on is not copied).
  std::string xml = std::move(aXml);
  auto branco = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
  for (const char* tag : {"SignatureValue", "X509Certificate", "DigestValue"}) {
    const std::string abre = std::string("<") + tag + ">", fecha = std::string("</") + tag + ">";
    for (std::size_t p = 0; (p = Busca(xml, abre, p)) != std::string::npos;) {
      const auto ini = p + abre.size();
      const auto fim = Busca(xml, fecha, ini);
      if (fim == std::string::npos) break;
      // A value without white space (what the signer writes) stays as it is.
      const auto limpo = std::remove_if(xml.begin() + static_cast<std::ptrdiff_t>(ini),
                                        xml.begin() + static_cast<std::ptrdiff_t>(fim), branco);
      const auto tiradas = static_cast<std::size_t>(xml.begin() + static_cast<std::ptrdiff_t>(fim) - limpo);
      if (tiradas) xml.erase(fim - tiradas, tiradas);
      p = fim - tiradas;
    }
  }
  const std::string decl = "<?xml version=\"1.0\"?>";
  if (auto p = Busca(xml, decl, 0); p != std::string::npos) xml.erase(p, decl.size());
  return xml;
}

namespace {
// The national GTIN service operation, used whole as its SOAP action.
const char* kAcaoGtin = "https://dfe-servico.svrs.rs.gov.br/ws/ccgConsGTIN/ccgConsGTIN";

std::string Preencher(const std::string& aTemplate, std::initializer_list<rtl::FormatArg> aArgs) {
  return rtl::Format(aTemplate, aArgs);
}
}  // namespace

std::string TvizNFEInterface::RemoverDeclaracaoXml(const std::string& aXml) {
  std::string s = aXml;
  const std::string decl = "<?xml version=\"1.0\"?>";
  if (auto p = s.find(decl); p != std::string::npos) s.erase(p, decl.size());
  return rtl::StringReplace(s, "\r\n", "", rtl::rfReplaceAll);
}

std::string TvizNFEInterface::LoadTemplate(const std::string& aNomeTemplate) {
  if (FNFEData->VersaoManual >= vizNFeUtils::vm50a)
    return vizNFeTemplates::TvizNFeTemplates::LoadTemplate(FNFEData->VersaoManual, FNFEData->UF, aNomeTemplate,
                                                           FNFEData);
  const std::string arquivo =
      FUtils->ExpandPath(vizPaths::IncludeTrailingDelimiter(FNFEData->DiretorioTemplates) + FNFEData->UF + "/") +
      aNomeTemplate;
  if (!vizPaths::FileExists(arquivo))
    throw EvizTemplateNotFoundException::CreateFmt("Arquivo de template não encontrado: %s", {arquivo},
                                                   DiretorioLogErro);
  return FUtils->RemoveAccents(FUtils->LoadFromFile(arquivo));
}

std::string TvizNFEInterface::GetWSAddress(const std::string& aWSName, bool aValidar) {
  std::string endereco;
  const auto modo = FNFEData->ModoOperacao;
  if (modo != moEPEC && FNFEData->ServersIni) {
    const std::string secao = modo == moSVCAN ? "SVCAN" : modo == moSVCRS ? "SVCRS" : FNFEData->UF;
    endereco = FNFEData->ServersIni->ReadString(secao, aWSName, "");
  }
  if (endereco.empty() && aValidar) {
    const std::string arquivo = FNFEData->ServersIni ? FNFEData->ServersIni->FileName() : "";
    throw EvizNFeAddressException::CreateFmt("Servidor para %s não definido no arquivo: %s", {aWSName, arquivo},
                                             DiretorioLogErro);
  }
  return endereco;
}

// ---- request bodies
std::string TvizNFEInterface::GetPedido_Status() {
  return Preencher(LoadTemplate("pedido_status.xml"), {FNFEData->AmbienteStr, FNFEData->LocalCode});
}
std::string TvizNFEInterface::GetPedido_CancelarNF(const std::string& aCancelamentoAssinado) {
  return RemoverDeclaracaoXml(Preencher(LoadTemplate("pedido_cancelarnf.xml"), {aCancelamentoAssinado}));
}
std::string TvizNFEInterface::GetPedido_ConsultarNF(const std::string& aNotaID) {
  return Preencher(LoadTemplate("pedido_consultanf.xml"), {FNFEData->AmbienteStr, aNotaID});
}
std::string TvizNFEInterface::GetPedido_ConsultaRecibo(const std::string& aNumRecibo) {
  return Preencher(LoadTemplate("pedido_consultarecibo.xml"), {FNFEData->AmbienteStr, aNumRecibo});
}
std::string TvizNFEInterface::GetPedido_InutilizarNF(const std::string& aInutilizacaoAssinado) {
  return RemoverDeclaracaoXml(Preencher(LoadTemplate("pedido_inutilizarnf.xml"), {aInutilizacaoAssinado}));
}
std::string TvizNFEInterface::GetPedido_ConsultaCadastro(const std::string& aUF, const std::string& aXmlDocumento) {
  return Preencher(LoadTemplate("pedido_consultacadastro.xml"), {aUF, aXmlDocumento});
}
std::string TvizNFEInterface::GetPedido_ConsultaGTIN(const std::string& aGTIN) {
  return Preencher(LoadTemplate("consulta_gtin.xml"), {aGTIN});
}

std::string TvizNFEInterface::CalculaChaveNFe(const std::string& aDtEmissao, const std::string& aUF,
                                              const std::string& aCNPJCPF, const std::string& aModelo,
                                              const std::string& aSerie, const std::string& aNRNota,
                                              const std::string& aCodSistema, const std::string& aTpEmis) {
  return vizNFeUtils::MontarChaveNFe(aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aTpEmis, aCodSistema, "");
}

// ---- posting
std::string TvizNFEInterface::Compactar(const std::string& aTexto) {
  return FUtils->EncodeBase64(FUtils->GZipString(aTexto));
}

std::string TvizNFEInterface::Postar(TOperacaoNFe aOp, const std::string& aCorpo, bool aCompactado) {
  const TServicoNFe s = Servico(aOp, aCompactado);
  const std::string endereco = GetWSAddress(s.Chave, true);
  const std::string corpo = aCompactado ? Compactar(aCorpo) : aCorpo;
  const std::string modelo = LoadTemplate(s.Envelope);
  const std::string envelope =
      s.EnvelopeComUF ? Preencher(modelo, {FNFEData->LocalCode, corpo}) : Preencher(modelo, {corpo});
  const std::string raiz = RaizWsdlNFe();
  const std::string acao = rtl::StartsText("http", s.Acao) ? s.Acao : raiz + s.Acao;
  const std::string ns = rtl::StartsText("http", s.Namespace) ? s.Namespace : raiz + s.Namespace;
  return ExtrairRetorno(FGov->PostSOAP(endereco, envelope, acao, s.TagResultado, ns));
}

std::string TvizNFEInterface::StatusDoServico() { return Postar(TOperacaoNFe::Status, GetPedido_Status()); }

std::string PedirStatusDoServico(TvizNFEInterface& aServico, const TPassosStatus& aPassos) {
  const std::string pedido = aServico.GetPedido_Status();
  aPassos.Validar(pedido, "STATUS");
  aPassos.Registrar(pedido, "ped-sta");
  std::string resposta;
  try {
    resposta = aServico.StatusDoServico();
  } catch (const std::exception& e) {
    if (aPassos.Repassar && aPassos.Repassar(e)) throw;
    aPassos.Falha(std::string("Erro ao consultar status do serviço: ") + e.what());
    throw;  // Falha raises; kept for a handler that would not
  }
  if (aPassos.LerResposta) resposta = aPassos.LerResposta(resposta);
  aPassos.Registrar(resposta, "sta");
  return resposta;
}
std::string TvizNFEInterface::CancelarNF(const std::string& aCancelamentoAssinado) {
  return Postar(TOperacaoNFe::Cancelar, GetPedido_CancelarNF(aCancelamentoAssinado));
}
std::string TvizNFEInterface::ConsultarNF(const std::string& aNotaID) {
  return Postar(TOperacaoNFe::ConsultarNF, GetPedido_ConsultarNF(aNotaID));
}
std::string TvizNFEInterface::InutilizarNF(const std::string& aInutilizacaoAssinada) {
  return Postar(TOperacaoNFe::Inutilizar, GetPedido_InutilizarNF(aInutilizacaoAssinada));
}
std::string TvizNFEInterface::EnviarNF(const std::string&, const std::string& aLoteNotas, bool aCompactado) {
  return Postar(TOperacaoNFe::Enviar, aLoteNotas, aCompactado);
}
std::string TvizNFEInterface::EnviarNFSincrono(const std::string&, const std::string& aLoteNota, bool aCompactado) {
  return Postar(TOperacaoNFe::EnviarSincrono, aLoteNota, aCompactado);
}
std::string TvizNFEInterface::ConsultarRecibo(const std::string& aNumRecibo) {
  return Postar(TOperacaoNFe::ConsultarRecibo, GetPedido_ConsultaRecibo(aNumRecibo));
}
std::string TvizNFEInterface::ConsultarCadastro(const std::string& aUF, const std::string& aXmlDocumento) {
  return Postar(TOperacaoNFe::ConsultarCadastro, GetPedido_ConsultaCadastro(aUF, aXmlDocumento));
}
std::string TvizNFEInterface::ConsultarGTIN(const std::string& aGTIN) {
  return Postar(TOperacaoNFe::ConsultarGTIN, GetPedido_ConsultaGTIN(aGTIN));
}

// ---- per version
namespace {
[[noreturn]] void NaoDisponivel(const char* aClasse, const std::string& aPathLog) {
  throw EvizNFeException::CreateFmt("Operação não disponível na versão do manual (%s).", {std::string(aClasse)},
                                    aPathLog);
}

// 3.0 and 4.0 share SOAP values and envelope templates (".soap"); their keys differ by the suffix "2".
// 3.0 takes its envelope from a ".soap" file as well: the request's own file ("pedido_status.xml")
// formatted a second time around the body can never be an envelope holding that body.
TServicoNFe Servico30e40(TOperacaoNFe aOp, bool a40, const char* aClasse, const std::string& aPathLog) {
  const std::string sufixo = a40 ? "2" : "";
  switch (aOp) {
    case TOperacaoNFe::Status:
      return {"NfeStatusServico" + sufixo, "NfeStatusServico2", "NfeStatusServico2/nfeStatusServicoNF2",
              "nfeStatusServicoNF2Result", "pedido_status.soap"};
    case TOperacaoNFe::Cancelar:
      return {"NfeCancelamento" + sufixo, "NfeCancelamento2", "NfeCancelamento2/nfeCancelamentoNF2",
              "nfeCancelamentoNF2Result", "pedido_cancelarnf.soap"};
    case TOperacaoNFe::ConsultarNF:
      return {"NfeConsulta" + sufixo, "NfeConsulta2", "NfeConsulta2/nfeConsultaNF2", "nfeConsultaNF2Result",
              "pedido_consultanf.soap"};
    case TOperacaoNFe::Inutilizar:
      return {"NfeInutilizacao" + sufixo, "NfeInutilizacao2", "NfeInutilizacao2/nfeInutilizacaoNF2",
              "nfeInutilizacaoNF2Result", "pedido_inutilizarnf.soap"};
    case TOperacaoNFe::Enviar:
      return {"NfeRecepcao" + sufixo, "NfeRecepcao2", "NfeRecepcao2/nfeRecepcaoLote2", "nfeRecepcaoLote2Result",
              "pedido_enviarnfe.soap"};
    case TOperacaoNFe::ConsultarRecibo:
      return {"NfeRetRecepcao" + sufixo, "NfeRetRecepcao2", "NfeRetRecepcao2/nfeRetRecepcao2", "nfeRetRecepcao2Result",
              "pedido_consultarecibo.soap"};
    case TOperacaoNFe::ConsultarCadastro:
      return {"CadConsulta" + sufixo, "CadConsultaCadastro2", "CadConsultaCadastro2", "CadConsultaCadastroNF2Result",
              "pedido_consultacadastro.soap"};
    default: NaoDisponivel(aClasse, aPathLog);
  }
}
}  // namespace

TServicoNFe TvizNFE30Intf::Servico(TOperacaoNFe aOp, bool) const {
  return Servico30e40(aOp, false, ClassName(), DiretorioLogErro);
}

TServicoNFe TvizNFE40Intf::Servico(TOperacaoNFe aOp, bool) const {
  return Servico30e40(aOp, true, ClassName(), DiretorioLogErro);
}

std::string TvizNFE40Intf::CompactarLote(const std::string& aTexto) {
  return FUtils->EncodeBase64(FUtils->GZipString(aTexto));
}

TServicoNFe TvizNFE50aIntf::Servico(TOperacaoNFe aOp, bool aCompactado) const {
  switch (aOp) {
    case TOperacaoNFe::Status:
      return {"NfeStatusServico3", "NfeStatusServico3", "NfeStatusServico3/nfeStatusServicoNF",
              "nfeStatusServicoNFResult", "pedido_status.soap"};
    case TOperacaoNFe::ConsultarNF:
      return {"NfeConsulta3", "NfeConsulta3", "NfeConsulta3/nfeConsultaNF", "nfeConsultaNFResult",
              "pedido_consultanf.soap"};
    case TOperacaoNFe::Inutilizar:
      return {"NfeInutilizacao3", "NfeInutilizacao3", "NfeInutilizacao3/nfeInutilizacaoNF", "nfeInutilizacaoNFResult",
              "pedido_inutilizarnf.soap"};
    case TOperacaoNFe::Enviar:
    case TOperacaoNFe::EnviarSincrono:
      if (aCompactado)
        return {"NfeRecepcao3", "NfeAutorizacao",
                aOp == TOperacaoNFe::Enviar ? "NfeAutorizacao/nfeAutorizacaoLoteZip"
                                            : "NfeAutorizacao/NfeAutorizacaoLoteZip",
                "nfeAutorizacaoLoteZipResult", "pedido_enviarnfezip.soap"};
      return {"NfeRecepcao3", "NfeAutorizacao", "NfeAutorizacao/NfeAutorizacaoLote", "nfeAutorizacaoLoteResult",
              "pedido_enviarnfe.soap"};
    case TOperacaoNFe::ConsultarRecibo:
      return {"NfeRetRecepcao3", "NfeRetAutorizacao", "NfeRetAutorizacao/NfeRetAutorizacaoLote",
              "NfeRetAutorizacaoLoteResult", "pedido_consultarecibo.soap"};
    case TOperacaoNFe::ConsultarCadastro:
      return {"CadConsulta3", "CadConsultaCadastro2", "CadConsultaCadastro2/consultaCadastro2",
              "consultaCadastro2Result", "pedido_consultacadastro.soap"};
    default: return TvizNFE40Intf::Servico(aOp, aCompactado);
  }
}

std::string TvizNFE50aIntf::CompactarLoteBase64Gz(const std::string& aTexto) {
  return FUtils->CompressBase64Gz(aTexto);
}

std::string TvizNFE50aIntf::Compactar(const std::string& aTexto) { return CompactarLote(aTexto); }

std::string TvizNFE50aIntf::Extrair(const std::string& aRetorno, const std::vector<std::string>& aCaminhos) {
  try {
    if (!FUtils->IsValidXml(aRetorno)) return aRetorno;
    const std::string ns = "xmlns:soap='" + FUtils->GetXMLNamespace(aRetorno) + "'";
    for (const auto& caminho : aCaminhos) {
      std::string valor;
      if (FUtils->XPathSelectSingleNode(aRetorno, caminho, valor, ns, false) && !valor.empty()) return valor;
    }
  } catch (const std::exception&) {
  }
  return aRetorno;
}

std::string TvizNFE50aIntf::ExtrairRetorno(const std::string& aRetorno) {
  return Extrair(aRetorno, {"//*[local-name()=\"retConsReciNFe\"]", "//*[local-name()=\"retConsSitNFe\"]",
                            "//*[local-name()=\"retEnviNFe\"]", "//*[local-name()=\"retInutNFe\"]",
                            "./soap:Envelope/soap:Body/*"});
}

TServicoNFe TvizNFE60Intf::Servico(TOperacaoNFe aOp, bool aCompactado) const {
  switch (aOp) {
    case TOperacaoNFe::Status:
      return {"NfeStatusServico4",        "NfeStatusServico4",  "NfeStatusServico4/nfeStatusServicoNF",
              "nfeStatusServicoNFResult", "pedido_status.soap", false};
    case TOperacaoNFe::ConsultarNF:
      return {"NfeConsulta4",        "NfeConsulta4",           "NfeConsulta4/nfeConsultaNF",
              "nfeConsultaNFResult", "pedido_consultanf.soap", false};
    case TOperacaoNFe::Inutilizar:
      return {"NfeInutilizacao4",        "NfeInutilizacao4",         "NfeInutilizacao4/nfeInutilizacaoNF",
              "nfeInutilizacaoNFResult", "pedido_inutilizarnf.soap", false};
    case TOperacaoNFe::Enviar:
    case TOperacaoNFe::EnviarSincrono:
      if (aCompactado)
        return {"NfeRecepcao4",
                "NfeAutorizacao4",
                aOp == TOperacaoNFe::Enviar ? "NfeAutorizacao4/nfeAutorizacaoLoteZIP"
                                            : "NfeAutorizacao4/NfeAutorizacaoLoteZip",
                aOp == TOperacaoNFe::Enviar ? "nfeAutorizacaoLoteZIPResult" : "nfeAutorizacaoLoteZipResult",
                "pedido_enviarnfezip.soap",
                false};
      return {"NfeRecepcao4",
              "NfeAutorizacao4",
              "NfeAutorizacao4/NfeAutorizacaoLote",
              "nfeAutorizacaoLoteResult",
              "pedido_enviarnfe.soap",
              false};
    case TOperacaoNFe::ConsultarRecibo:
      return {"NfeRetRecepcao4",     "NFeRetAutorizacao4",         "NFeRetAutorizacao4/NFeRetAutorizacao4",
              "nfeConsultaNFResult", "pedido_consultarecibo.soap", false};
    case TOperacaoNFe::ConsultarCadastro:
      if (FNFEData->VersaoManual == vizNFeUtils::vm50a) return TvizNFE50aIntf::Servico(aOp, aCompactado);
      return {"CadConsulta4",
              "CadConsultaCadastro4",
              "CadConsultaCadastro4/consultaCadastro",
              "consultaCadastro2Result",
              "pedido_consultacadastro.soap",
              false};
    case TOperacaoNFe::ConsultarGTIN:
      return {"GTINConsulta1", "ccgConsGtin", kAcaoGtin, "ccgConsGTINResponse", "consulta_gtin.soap", false};
    default: return TvizNFE50aIntf::Servico(aOp, aCompactado);
  }
}

std::string TvizNFE60Intf::ExtrairRetorno(const std::string& aRetorno) {
  return Extrair(aRetorno, {"//*[local-name()=\"retConsStatServ\"]", "//*[local-name()=\"retConsReciNFe\"]",
                            "//*[local-name()=\"retConsSitNFe\"]", "//*[local-name()=\"retEnviNFe\"]",
                            "//*[local-name()=\"retInutNFe\"]", "//*[local-name()=\"retConsCad\"]",
                            "./soap:Envelope/soap:Body/*", "//*[local-name()=\"retConsGTIN\"]"});
}

}  // namespace vizNFe
