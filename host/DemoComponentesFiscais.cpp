// The components' own step of the host's tour: the NFC-e step's coupon issued again in EPEC
// (contingency: signed with its QR code, registered by its EPEC event, sent later and authorised),
// a coupon to an irregular recipient denied with its "-den.xml", the public CT-e samples read back
// into the CT-e model, and the public MDF-e samples signed as read from disk (byte-order mark
// included) into send structures checked against the official schemas. Everything under
// "componentes/".
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/DemoCamadas.h"

#if KORDA_DEMO_SEFAZ
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "host/DemoMDFe.h"
#include "host/DemoNFCeLocal.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/SchemaValidator.h"
#endif

namespace host {

namespace fs = std::filesystem;

#if KORDA_DEMO_SEFAZ
namespace {

// The coupon's TX2 with one field's value changed (the field must be there).
std::string Trocar(const std::string& aTx2, const std::string& aCampo, const std::string& aValor) {
  const auto p = aTx2.find("\n" + aCampo + "=");
  if (p == std::string::npos) throw std::runtime_error("o TX2 do cupom não tem o campo " + aCampo);
  const auto fim = aTx2.find('\n', p + 1);
  return aTx2.substr(0, p + 1) + aCampo + "=" + aValor + aTx2.substr(fim);
}

// The value of a field line of the TX2.
std::string Valor(const std::string& aTx2, const std::string& aCampo) {
  const auto p = aTx2.find("\n" + aCampo + "=");
  if (p == std::string::npos) throw std::runtime_error("o TX2 do cupom não tem o campo " + aCampo);
  const auto ini = p + aCampo.size() + 2;
  return aTx2.substr(ini, aTx2.find('\n', ini) - ini);
}

// The fields given after the line of aCampo.
std::string Depois(const std::string& aTx2, const std::string& aCampo, const std::string& aLinhas) {
  const auto p = aTx2.find("\n" + aCampo + "=");
  if (p == std::string::npos) throw std::runtime_error("o TX2 do cupom não tem o campo " + aCampo);
  const auto fim = aTx2.find('\n', p + 1);
  return aTx2.substr(0, fim + 1) + aLinhas + aTx2.substr(fim + 1);
}

// The cStat of the answer's protocol (infProt), or of its first event answer.
std::string CStat(const std::string& aResposta, const char* aGrupo) {
  const auto p = aResposta.find(aGrupo);
  return p == std::string::npos ? std::string() : vizNFCeUtils::GetValueTag("cStat", aResposta.substr(p));
}

// The schema errors of a text against one official schema ("" when valid), the first one shown.
std::string Esquema(const std::string& aPasta, const char* aNs, const char* aXsd, const std::string& aXml) {
  xml::SchemaValidator v(fs::canonical(aPasta).string());
  v.AddSchema(aNs, aXsd);
  const auto erros = v.ValidateText(aXml);
  return erros.empty() ? std::string() : std::to_string(erros.size()) + " erro(s), o primeiro: " + erros.front().text;
}

}  // namespace
#endif

void DemoCamadas::ComponentesFiscais() {
#if KORDA_DEMO_SEFAZ
  if (tx2Cupom_.empty()) throw std::runtime_error("o cupom da etapa NFC-e não foi montado");
  const fs::path saida = fs::absolute(fs::path(out_) / "componentes");
  fs::remove_all(saida);
  auto relativo = [&](const fs::path& p) { return fs::relative(p, fs::path(out_)).lexically_normal().string(); };

  // ---- NFC-e in EPEC, then sent; a denied coupon
  peers::SefazPeerOptions o;
  o.DestinatariosIrregulares = {"12345678909"};
  const fs::path pasta = saida / "nfce";
  NFCeLocal local(saida / "nfce-homologacao", pasta, dados_.empresaCnpj, dados_.empresaUf, o);
  vizNFCe::TvizNFCe& c = local.c;
  std::string epec = Trocar(Trocar(tx2Cupom_, "nNF_B08", "9" + std::to_string(dados_.nota)), "tpEmis_B22", "4");
  epec = Depois(epec, "tpEmis_B22",
                "dhCont_B28=" + Valor(epec, "dhEmi_B09") + "\nxJust_B29=Sem comunicacao com a SEFAZ autorizadora\n");
  const std::string assinada = c.AssinarNota(c.ConverterLoteParaXml(epec, vizNFeModel::lkTXTDataSet,
                                                                    vizNFCeUtils::pl_009o));
  const std::string chave = vizNFCeUtils::ExtrairChaveNFe(assinada);
  if (chave.size() != 44 || chave[34] != '4') throw std::runtime_error("o cupom em EPEC não tem tpEmis 4 na chave");
  if (!crypto::VerifyXmlSignature(assinada).valid) throw std::runtime_error("a assinatura do cupom em EPEC não confere");
  const std::string esquemas = (fs::path(vizPaths::SchemasDir()) / "nfe" / "PL_009_V4").string();
  if (const std::string e = Esquema(esquemas, "http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd", assinada);
      !e.empty())
    throw std::runtime_error("cupom em EPEC fora do esquema: " + e);
  Linha("  cupom em EPEC (tpEmis 4) assinado, com o QR code " + vizNFCeUtils::GetValueTag("qrCode", assinada).substr(9, 60) +
        "...");
  const std::string registro = c.EnviarEPEC(c.AssinarEPEC(c.MontarEPEC("1", assinada, vizNFCeUtils::GetValueTag(
                                                                                           "dhEmi", assinada))));
  const fs::path arquivoEpec = pasta / (chave + "-epec.xml");
  if (CStat(registro, "<retEvento") != "136" || !fs::exists(arquivoEpec))
    throw std::runtime_error("EPEC não registrado (cStat " + CStat(registro, "<retEvento") + ")");
  Linha("  EPEC registrado (evento 110140, cStat 136): " + relativo(arquivoEpec));
  const std::string envio = c.EnviarNFSincrono("2", assinada, false);
  const fs::path autorizado = pasta / (chave + "-nfce.xml");
  if (CStat(envio, "<infProt") != "100" || !fs::exists(autorizado))
    throw std::runtime_error("cupom em EPEC não autorizado depois (cStat " + CStat(envio, "<infProt") + ")");
  if (const std::string e = Esquema(esquemas, "http://www.portalfiscal.inf.br/nfe", "procNFe_v4.00.xsd",
                                    vizPaths::LoadFromFile(autorizado.string()));
      !e.empty())
    throw std::runtime_error("cupom em EPEC autorizado fora do esquema: " + e);
  Linha("  enviado depois e autorizado (cStat 100): " + relativo(autorizado) + " (procNFe válido)");

  std::string negado = Trocar(tx2Cupom_, "nNF_B08", "8" + std::to_string(dados_.nota));
  negado = Depois(negado, "CRT_C21", "CPF_E03=12345678909\nindIEDest_E16a=9\n");
  const std::string assinadoNegado =
      c.AssinarNota(c.ConverterLoteParaXml(negado, vizNFeModel::lkTXTDataSet, vizNFCeUtils::pl_009o));
  const std::string chaveNegada = vizNFCeUtils::ExtrairChaveNFe(assinadoNegado);
  const std::string respostaNegada = c.EnviarNFSincrono("3", assinadoNegado, false);
  const fs::path den = pasta / (chaveNegada + "-den.xml");
  if (CStat(respostaNegada, "<infProt") != "302" || !fs::exists(den) || fs::exists(pasta / (chaveNegada + "-nfce.xml")))
    throw std::runtime_error("o cupom do destinatário irregular não ficou denegado em -den.xml");
  Linha("  cupom ao destinatário irregular denegado (cStat 302): " + relativo(den));

  // ---- the public CT-e samples read back into the model
  // The public samples ship with the host (its "exemplos" folder), so an installed demo reads them too.
  const fs::path amostras = fs::path(vizPaths::HostDir()) / "exemplos";
  const fs::path baseCTe = saida / "cte";
  const fs::path esquemasCTe = baseCTe / "Esquemas" / "4.00";
  fs::create_directories(esquemasCTe);
  for (const auto& e : fs::directory_iterator(fs::path(vizPaths::SchemasDir()) / "cte" / "v4.00"))
    fs::copy_file(e.path(), esquemasCTe / e.path().filename());
  fs::copy(fs::path(vizPaths::HostDir()) / "cte", esquemasCTe, fs::copy_options::recursive);
  vizCTe::TvizCTe cte;
  cte.SetVersaoManual(vizCTeUtils::vm400);
  cte.SetUF(dados_.empresaUf);
  cte.CNPJ = dados_.empresaCnpj;
  cte.CaminhoCertificado = local.arquivos.companyPfx;
  cte.SenhaCertificado = "1234";
  cte.AtualizarArquivoServidores = false;
  // Reading documents back uses no service: the lists only name the state.
  for (const char* lista : {"cteServidoresHom.ini", "cteServidoresProd.ini"})
    vizPaths::SaveToFile("[" + dados_.empresaUf + "]\r\n", (baseCTe / lista).string());
  cte.SetArquivoServidoresHom((baseCTe / "cteServidoresHom.ini").string());
  cte.SetArquivoServidoresProd((baseCTe / "cteServidoresProd.ini").string());
  cte.SetDiretorioEsquemas((baseCTe / "Esquemas").string() + "/");
  cte.SetDiretorioLog((baseCTe / "trocas").string() + "/");
  cte.SetDiretorioLogErro((baseCTe / "LogErro").string() + "/");
  for (const char* nome : {"cte_v3.00_rodoviario.xml", "cte_v3.00_multimodal.xml"}) {
    const auto ds = cte.ConverteXmlparaDataSet((amostras / nome).string());
    ds->First();
    Linha(std::string("  ") + nome + " lido para o modelo do CT-e: " + ds->Campo("Id_3")->AsString() + ", emitente " +
          ds->Campo("CNPJ_95")->AsString());
  }

  // ---- the public MDF-e samples signed as read from disk
  SefazMDFeLocal mdfeLocal(saida / "mdfe", "1234");
  vizMDFe::TvizMDFe mdfe;
  mdfeLocal.Configurar(mdfe);
  for (const char* nome : {"mdfe_v3.00_rodoviario.xml", "mdfe_v3.00_pagamento_pix.xml"}) {
    const std::string lido = vizPaths::LoadFromFile((amostras / nome).string());
    const std::string assinado = mdfe.AssinarMDFe(lido);
    const fs::path arquivo = saida / "mdfe" / (std::string("assinado-") + nome);
    vizPaths::SaveToFile(assinado, arquivo.string());
    if (!crypto::VerifyXmlSignature(assinado).valid)
      throw std::runtime_error(std::string(nome) + ": a assinatura não confere");
    const std::string e =
        Esquema(mdfeLocal.esquemasOficiais, "http://www.portalfiscal.inf.br/mdfe", "enviMDFe_v3.00.xsd", assinado);
    Linha(std::string("  ") + nome + (lido.rfind("\xEF\xBB\xBF", 0) == 0 ? " (com BOM)" : "") + " assinado: " +
          relativo(arquivo) + (e.empty() ? " (enviMDFe válido)" : " (os dados do próprio exemplo: " + e + ")"));
  }
#else
  throw std::runtime_error("a SEFAZ de homologação local não foi compilada (compile com os testes)");
#endif
}

}  // namespace host
