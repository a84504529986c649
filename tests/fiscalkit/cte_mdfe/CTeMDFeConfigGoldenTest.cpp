// The CT-e and MDF-e stores as saved: every key in its place and form, from the defaults and from a
// store where every value differs from its default.
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/foundation/utilities/ConfigGolden.h"

namespace {

// Usuario, Senha and TimeOut occur in both [CTE] and [MAIL], with different values (4321 and 100
// for TimeOut), so a value read from or saved to the wrong section shows up. When a key is added
// to the store, it needs a line here with a value other than its default, or this case will not
// exercise it.
const char* kCTeCompleto =
    "[CTE]\r\nDiretorioLogErro=erros\r\nDiretorioLog=registros\r\nCNPJ=12345678000195\r\nVersaoManual=4.00\r\n"
    "MappingFileName=Mapa.txt\r\nMaxSizeLoteEnvio=321\r\nDiretorioXmlTomadorServico=tomador\r\n"
    "AnexarDactePDF=0\r\nIgnoreInvalidCertificates=1\r\n"
    "SenhaCertificado=segredo-cert\r\nCSRT=G8063VRT\r\nUF=RS\r\n"
    "ArquivoServidoresHom=hom.ini\r\nArquivoServidoresProd=prod.ini\r\nDiretorioEsquemas=xsd\r\n"
    "DiretorioTemplates=modelos\r\nDiretorioTemporario=temp\r\nAmbiente=1\r\nUsuario=usuario\r\n"
    "Senha=segredo-proxy\r\nTimeOut=4321\r\nConexaoSegura=1\r\nValidarEsquema=1\r\nProxy=proxy:3128\r\n"
    "ModoOperacao=SVCRS\r\nMappingFileNameCCe=MapaCCe.txt\r\nPinCode=9876\r\nAtualizarArquivoServidores=0\r\n"
    "HttpLibs=curl\r\nCaracteresRemoverAcentos=&<>\r\nArquivoCAConfiavel=/etc/ca.pem\r\n"
    "ArquivoCACertificado=certs/ac.pem\r\nArquivoListaRevogacao=certs/ac.crl\r\n"
    "[DACTE]\r\nLogotipoEmitente=logo.png\r\nModeloRetrato=r.rtm\r\nModeloPaisagem=p.rtm\r\n"
    "ModeloRetratoSimplificado=rs.rtm\r\nModeloPaisagemSimplificado=ps.rtm\r\nFraseHomologacao=HOMOLOGA\r\n"
    "FraseContingencia=CONTINGE\r\nQtdeCopias=3\r\nLineDelimiter=;\r\nModeloRTMCCe=cce.rtm\r\n"
    "[MAIL]\r\nServidor=smtp.exemplo.com.br\r\nEmailRemetente=a@b.c\r\nEmailDestinatario=d@e.f\r\nAssunto=CT-e\r\n"
    "Mensagem=Segue\r\nUsuario=mailer\r\nSenha=segredo-mail\r\nPorta=587\r\nAutenticacao=1\r\nTimeOut=100\r\n"
    "CCo=x@y.z\r\nCC=w@y.z\r\nConteudoHtml=1\r\nUseSecureBlackBox=1\r\nQtdeTentativas=5\r\nUseTLS=UseExplicitTLS\r\n";

// The key names are not those of the CT-e store, so lines cannot be copied across: the proxy login
// is UsuarioProxy and SenhaProxy instead of Usuario and Senha, Pincode has a small c, and the PDF
// attachment switch sits in [MAIL] rather than in the main section. The blanks around EMPRESA
// TESTE are part of the input; trimming them changes the case.
const char* kMDFeCompleto =
    "[MDFE]\r\nDiretorioLogErro=erros\r\nDiretorioLog=registros\r\nCNPJ=12345678000195\r\n"
    "NomeCertificado= EMPRESA TESTE \r\nArquivoServidoresHom=hom.ini\r\nArquivoServidoresProd=prod.ini\r\n"
    "Ambiente=1\r\nValidarEsquemaAntesEnvio=0\r\nProxy=proxy:3128\r\nUsuarioProxy=usuario\r\n"
    "SenhaProxy=segredo-proxy\r\nTimeOut=4321\r\nCaracteresRemoverAcentos=&<>\r\nVersaoManual=3.00b\r\nUF=RS\r\n"
    "MaxSizeLoteEnvio=321\r\nDiretorioXmlDestinatario=dest\r\nDiretorioEsquemas=xsd\r\nDiretorioTemplates=modelos\r\n"
    "Pincode=9876\r\nModoOperacao=CONTINGENCIA\r\nTipoCertificado=SMARTCARD\r\nDiretorioTemporario=temp\r\n"
    "CaminhoCertificado=cert.pfx\r\nSenhaCertificado=segredo-cert\r\nAtualizarArquivoServidores=0\r\n"
    "HttpLibs=curl\r\n"
    "[MAIL]\r\nAnexarDamdfePDF=0\r\nServidor=smtp.exemplo.com.br\r\nEmailRemetente=a@b.c\r\nEmailDestinatario=d@e.f\r\n"
    "Assunto=MDF-e\r\nMensagem=Segue\r\nUsuario=mailer\r\nSenha=segredo-mail\r\nPorta=587\r\nAutenticacao=1\r\n"
    "TimeOut=100\r\nCC=w@y.z\r\nCCo=x@y.z\r\nConteudoHtml=1\r\nUseSecureBlackBox=1\r\nQtdeTentativas=5\r\n"
    "UseTLS=UseExplicitTLS\r\n"
    "[DAMDFE]\r\nLogotipoEmitente=logo.png\r\nFraseContingencia=CONTINGE\r\nFraseHomologacao=HOMOLOGA\r\n"
    "ModeloRetrato=r.rtm\r\nModeloPaisagem=p.rtm\r\nLineDelimiter=;\r\nQtdeCopias=3\r\nModeloImpressao=Paisagem\r\n"
    "ImprimirComposicaoCarga=0\r\nImprimirUFsPercurso=1\r\n";

// Built on the source root given by the build, not on the working directory. Both stores share
// this folder, so the cte- and mdfe- prefixes of the case names keep their files apart.
const std::string kPasta = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/golden/config/";

TEST(CTeConfigGolden, SavedStoreKeepsItsLayout) {
  TempDir tmp;
  // Both CT-e cases get the same fixed encryption key, so a difference between them does not come
  // from the key.
  auto novo = [](vizCTe::TvizCTe& c) { c.ChaveCriptografia = "k1"; };
  // The input is a bare section header, so every value saved comes from the component's defaults;
  // changing a default changes the expected result of this case.
  configGolden::ConferirCaso<vizCTe::TvizCTe>(kPasta, "cte-padrao", "[CTE]\r\n", tmp.Path(), novo);
  // Not loaded back: the CC-e mapping is saved resolved and grows by its folder on every load.
  configGolden::ConferirCaso<vizCTe::TvizCTe>(kPasta, "cte-completo", kCTeCompleto, tmp.Path(), novo, false);
}

TEST(MDFeConfigGolden, SavedStoreKeepsItsLayout) {
  TempDir tmp;
  // The MDF-e component needs no preparation, but the helper still takes a setup function, so an
  // empty one is passed.
  auto novo = [](vizMDFe::TvizMDFe&) {};
  configGolden::ConferirCaso<vizMDFe::TvizMDFe>(kPasta, "mdfe-padrao", "[MDFE]\r\n", tmp.Path(), novo);
  // Unlike the full CT-e case, this one leaves out the last argument and so follows the helper's
  // default, as the two default cases do.
  configGolden::ConferirCaso<vizMDFe::TvizMDFe>(kPasta, "mdfe-completo", kMDFeCompleto, tmp.Path(), novo);
}

}  // namespace
