// The NFC-e store as saved: every key in its place and form, from the defaults, from a store where
// every value differs from its default, and from an older store with the older key names.
#include "fiscalkit/nfce/TvizNFCe.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/fiscalkit/foundation/utilities/ConfigGolden.h"

namespace {

// Keys that share a name across sections carry different values here, so a value that lands in the
// wrong section shows in the saved text: TimeOut is 4321 in NFCE, 45 in INTEGRADOR and 100 in
// MAIL. A new setting belongs here with a value other than its default, as MaxSizeLoteEnvio=321
// stands against 500; with the default, a key ignored on load would still be saved as the same
// text. ParamsAvancados=p=1 has a second equals sign that is part of the value.
const char* kCompleto =
    "[NFCE]\r\nDiretorioLogErro=erros\r\nDiretorioLog=registros\r\nCNPJ=12345678000195\r\n"
    "CaminhoCertificado=cert.pfx\r\nSenhaCertificado=segredo-cert\r\nNomeCertificado=EMPRESA TESTE\r\n"
    "HashCertificado=ABCDEF\r\nArquivoCAConfiavel=/etc/ca.pem\r\nArquivoCACertificado=certs/ac.pem\r\n"
    "ArquivoListaRevogacao=certs/ac.crl\r\nTipoCertificado=SMARTCARD\r\nPinCode=9876\r\n"
    "DiretorioTemplates=modelos\r\nDiretorioEsquemas=xsd\r\nArquivoServidoresHom=hom.ini\r\n"
    "ArquivoServidoresProd=prod.ini\r\nAtualizarArquivoServidores=0\r\nAmbiente=1\r\nValidarEsquemaAntesEnvio=1\r\n"
    "IgnoreInvalidCertificates=1\r\nConexaoSegura=0\r\nProxy=proxy:3128\r\nSenha=segredo-proxy\r\n"
    "Usuario=usuario\r\nTimeOut=4321\r\nCaracteresRemoverAcentos=&<>\r\nVersaoManual=5.0a\r\nUF=RS\r\n"
    "MaxSizeLoteEnvio=321\r\nDiretorioXmlDestinatario=dest\r\nDiretorioTemporario=temp\r\nSalvarLogsEmDisco=0\r\n"
    "IdCSRT=01\r\nCSRT=G8063VRT\r\nHttpLibs=curl\r\nUtilizarEscPOS=1\r\nAnexarDanfcePDF=0\r\n"
    "[INTEGRADOR]\r\nAtivar=1\r\nDiretorioEntrada=<host>/entrada\r\nDiretorioSaida=<host>/saida\r\nTimeOut=45\r\n"
    "NumeroSessao=222222\r\n"
    "[MAIL]\r\nServidorSmtp=smtp.exemplo.com.br\r\nEmailRemetente=a@b.c\r\nEmailDestinatario=d@e.f\r\n"
    "Assunto=NFC-e\r\nMensagem=Segue\r\nUsuario=mailer\r\nSenha=segredo-mail\r\nPorta=587\r\nAutenticacao=1\r\n"
    "TimeOut=100\r\nCCo=x@y.z\r\nCC=w@y.z\r\nConteudoHtml=1\r\nUseSecureBlackBox=1\r\nQtdeTentativas=5\r\n"
    "UseTLS=UseExplicitTLS\r\n"
    "[DANFCE]\r\nFraseHomologacao=HOMOLOGA\r\nLogotipoEmitente=logo.png\r\nFraseContingencia=CONTINGE\r\n"
    "LineDelimiter=;\r\nQtdeCopias=3\r\nInfCplMaxCol=80\r\nInfCplMaxRow=9\r\nInfCplQuebrarLinhaAut=1\r\n"
    "ModeloDanfce=d.rtm\r\nModeloDanfceMensagemEletronica=m.rtm\r\nFormatoDanfce=MENSAGEMELETRONICA\r\n"
    "ExibirDetalhamento=0\r\nExibirAcrescimoEDesconto=0\r\nTokenNFCe=token\r\nIdTokenNFCe=000001\r\n"
    "ParamsAvancados=p=1\r\nImprimirFrete=0\r\nImprimirFreteProduto=1\r\nImprimirISSQNProduto=1\r\n"
    "ImprimecAut=1\r\nMensagemIcmsMonofasico=1\r\n"
    "[ESCPOS]\r\nModeloEscPos=3\r\nPortaEscPos=COM9\r\nColunasFonteNormalEscPos=40\r\nEspacoEntreLinhasEscPos=2\r\n"
    "LinhasEntreCuponsEscPos=4\r\nCortaPapelEscPos=0\r\nPaginaDeCodigoEscPos=5\r\nQtdeCopiasEscPos=2\r\n"
    "ImprimeNomeFantasiaEscPos=0\r\nImprimeDescAcrescItemEscPos=0\r\nResumidoEscPos=1\r\n"
    "BibliotecaEscPos=libpos.so\r\n";

TEST(NFCeConfigGolden, SavedStoreKeepsItsLayout) {
  TempDir tmp;
  // The complete store has Ativar=1, and loading refuses an active integrator whose exchange
  // folders do not exist, so one empty file in each brings entrada and saida into being first.
  tmp.Write("entrada/x", "");
  tmp.Write("saida/x", "");
  // Built from the source directory, so the working directory of the test run does not matter.
  const std::string pasta = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfce/golden/config/";
  // The three cases share one fixed key, so it cannot be a reason for the saved text to differ
  // between runs.
  auto novo = [](vizNFCe::TvizNFCe& c) { c.ChaveCriptografia = "k1"; };
  configGolden::ConferirCaso<vizNFCe::TvizNFCe>(pasta, "nfce-padrao", "[NFCE]\r\n", tmp.Path(), novo);
  configGolden::ConferirCaso<vizNFCe::TvizNFCe>(pasta, "nfce-completo", kCompleto, tmp.Path(), novo);
  // ValidarEsquema and Servidor are the older names of ValidarEsquemaAntesEnvio and ServidorSmtp;
  // a store that holds them is saved under the names it came with.
  configGolden::ConferirCaso<vizNFCe::TvizNFCe>(
      pasta, "nfce-chaves-novas", "[NFCE]\r\nValidarEsquema=1\r\n[MAIL]\r\nServidor=smtp.novo\r\n", tmp.Path(), novo);
}

}  // namespace
