// The NF-e store as saved: every key in its place and form, from the defaults and from a store
// where every value differs from its default.
#include "fiscalkit/nfe/TvizNFe.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/foundation/utilities/ConfigGolden.h"

namespace {

// Store text for the second case. The compiler joins the pieces with nothing between them, so each
// entry must carry its own \r\n, or two entries would run into one line. Usuario, Senha and
// TimeOut stand in both [NFE] and [MAIL] with different values (TimeOut 4321 and 100), so a value
// taken from the wrong section shows in the saved store. When a property is added, give it here a
// value other than its default.
const char* kCompleto =
    "[NFE]\r\nDiretorioLogErro=erros\r\nDiretorioLog=registros\r\nCNPJ=12345678000195\r\n"
    "CaminhoCertificado=cert.pfx\r\nSenhaCertificado=segredo-cert\r\nNomeCertificado=EMPRESA TESTE\r\n"
    "TipoCertificado=SMARTCARD\r\nVersaoManual=5.0a\r\nDiretorioTemplates=modelos\r\nDiretorioEsquemas=xsd\r\n"
    "ArquivoServidoresHom=hom.ini\r\nArquivoServidoresProd=prod.ini\r\nAmbiente=1\r\nValidarEsquema=1\r\n"
    "IgnoreInvalidCertificates=True\r\nPinCode=9876\r\nConexaoSegura=0\r\nProxy=proxy:3128\r\n"
    "Senha=segredo-proxy\r\nUsuario=usuario\r\nTimeOut=4321\r\nCaracteresRemoverAcentos=&<>\r\nUF=RS\r\n"
    "DiretorioTemporario=temp\r\nModoOperacao=SVCRS\r\nSalvarLogsEmDisco=False\r\nAnexarDanfePDF=0\r\n"
    "AtualizarArquivoServidores=0\r\nIdCSRT=01\r\nCSRT=G8063VRT\r\nHttpLibs=curl\r\nArquivoCAConfiavel=/etc/ca.pem\r\n"
    "ArquivoCACertificado=certs/ac.pem\r\nArquivoListaRevogacao=certs/ac.crl\r\nUrlServidores=https://srv\r\n"
    "MaxSizeLoteEnvio=321\r\nDiretorioXmlDestinatario=dest\r\nDiretorioDownloads=baixados\r\n"
    "UrlAtualizador=https://atualizador\r\nChaveDesconhecida=fica\r\n"
    "[MAIL]\r\nServidor=smtp.exemplo.com.br\r\nEmailRemetente=a@b.c\r\nEmailDestinatario=d@e.f\r\nAssunto=NF-e\r\n"
    "Mensagem=Segue\r\nUsuario=mailer\r\nSenha=segredo-mail\r\nPorta=587\r\nAutenticacao=1\r\nTimeOut=100\r\n"
    "CCo=x@y.z\r\nCC=w@y.z\r\nConteudoHtml=1\r\nUseSecureBlackBox=1\r\nQtdeTentativas=5\r\nUseTLS=UseExplicitTLS\r\n"
    "[DANFE]\r\nFraseHomologacao=HOMOLOGA\r\nLogotipoEmitente=logo.png\r\nFraseContingencia=CONTINGE\r\n"
    "ModeloRetrato=r.rtm\r\nModeloPaisagem=p.rtm\r\nModeloDanfeSimplificado=s.rtm\r\nLineDelimiter=;\r\n"
    "QtdeCopias=3\r\nInfCplMaxCol=80\r\nInfCplMaxRow=9\r\nInfCplQuebrarLinhaAut=1\r\nImprimirVolume=1\r\n"
    "ImprimirDuplicata=0\r\nMensagemPartilhaAutomatica=0\r\nMensagemFCP=1\r\nImprimirUnidadeTributada=1\r\n"
    "DanfeSimplificado=1\r\nModeloRTMCCe=cce.rtm\r\nImprimirObsCont=0\r\nModeloRetratoCancelamento=c.rtm\r\n"
    "ImprimirFrenteVerso=Horizontal\r\nImprimirLocalRetiradaEntrega=1\r\nMensagemIcmsDesonerado=0\r\n"
    "ModeloDanfeXmlResumo=x.rtm\r\nEmailEmitente=emit@e.com\r\nImprimirVlrTotalDanfeSimplificado=0\r\n"
    "MensagemIcmsMonofasico=0\r\nExibirAcrescimoEDesconto=1\r\n";

TEST(NFeConfigGolden, SavedStoreKeepsItsLayout) {
  TempDir tmp;
  // Built from the source tree's path, since the test runs with a temporary folder of its own and
  // a relative path could miss the golden files. KORDA_SOURCE_DIR has to expand to a string.
  const std::string pasta = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfe/golden/config/";
  // Both cases set the same ChaveCriptografia, as the store tests do for the component that saves
  // secrets and the one that reads them back.
  auto novo = [](vizNFe::TvizNFe& c) { c.ChaveCriptografia = "k1"; };
  // A bare [NFE] header sets no key, so the values saved in this case come from the component's
  // defaults.
  configGolden::ConferirCaso<vizNFe::TvizNFe>(pasta, "nfe-padrao", "[NFE]\r\n", tmp.Path(), novo);
  configGolden::ConferirCaso<vizNFe::TvizNFe>(pasta, "nfe-completo", kCompleto, tmp.Path(), novo);
}

}  // namespace
