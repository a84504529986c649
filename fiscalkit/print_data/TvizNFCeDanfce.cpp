/*
 * Turns the print parameters and the NFC-e XML held in GovX().Print into the tables, the template
 * and the QR-code text of a DANFCE. PrepararParametros runs first: it builds FDados when there is
 * none and keeps the addresses, the CSC and the model names in members. CarregarDados then fills
 * FDados from the XML, and only after that can a QR text be built, because MontarUrlQRCode reads
 * its values back from the "Dados" table. The finished text goes into the parameters and into that
 * table before the data sources are handed over in ReportData.
 */
#include "fiscalkit/print_data/TvizNFCeDanfce.h"

#include <charconv>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/print_data/ParametrosImpressao.h"
#include "fiscalkit/foundation/vizReportData.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/crypto/Digest.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace vizPrintData {

using vizNFCe::EvizNFCeCheckParamsException;
using vizNFCe::EvizNFCeConfigException;
using vizNFCe::EvizNFCeReportException;

namespace {


// "1.234,56" -> "1234.56".
std::string ValorPlano(const std::string& aValor) {
  std::string r;
  for (char c : aValor)
    if (c != '.') r += c == ',' ? '.' : c;
  return r;
}

// Writes two upper-case digits for each byte, so the 20 bytes of a SHA-1 give the 40 characters
// that the callers check. The unsigned char keeps bytes above 127 from giving a negative index
// into kHex.
std::string Sha1Hex(const std::string& aTexto) {
  static const char* kHex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : crypto::Digest("SHA1", aTexto)) {
    r += kHex[c >> 4];
    r += kHex[c & 15];
  }
  return r;
}

// The length must match exactly and is counted in bytes. An empty value fails too, so an optional
// value is tested by the caller first.
void Tamanho(const std::string& aCampo, const std::string& aValor, size_t aTamanho) {
  if (aValor.size() != aTamanho)
    throw EvizNFCeCheckParamsException::CreateFmt("Campo %s deve conter %d caracteres para geração do QRCode.",
                                                  {aCampo, static_cast<int>(aTamanho)}, "");
}

void ChecarCSC(const std::string& aCSC) {
  // No built-in code: the taxpayer's CSC signs the QR code, in homologation as in production.
  if (rtl::Trim(aCSC).empty())
    throw EvizNFCeCheckParamsException("Código de segurança do contribuinte (CSC) não informado para geração do QRCode.",
                                       "");
}

// Only "2" selects the homologation address; every other value selects production.
std::string Endereco(const std::string& aTpAmb, const std::string& aUrlHom, const std::string& aUrlProd) {
  return aTpAmb == "2" ? aUrlHom : aUrlProd;
}

}  // namespace

std::string TextoParaHexa(const std::string& aTexto) {
  static const char* kHex = "0123456789abcdef";
  std::string r;
  for (unsigned char c : aTexto) {
    r += kHex[c >> 4];
    r += kHex[c & 15];
  }
  return r;
}

std::string MontarUrlQRCodeNFCeV1(const std::string& aChave, const std::string& aVersao, const std::string& aCDest,
                                  const std::string& aCNPJEmit, const std::string& aDhEmiHex, const std::string& aVNF,
                                  const std::string& aVICMS, const std::string& aDigValHex, const std::string& aTpAmb,
                                  const std::string& aUrlHom, const std::string& aIdToken, const std::string& aCSC,
                                  const std::string& aUrlProd) {
  // A SHA-1 digest is 28 characters long in Base64, and TextoParaHexa doubles them to 56. An empty
  // digest skips the check.
  if (!aDigValHex.empty()) Tamanho("digVal", aDigValHex, 56);
  Tamanho("chNFe", aChave, 44);
  Tamanho("nVersao", aVersao, 3);
  Tamanho("tpAmb", aTpAmb, 1);
  ChecarCSC(aCSC);
  std::string url = Endereco(aTpAmb, aUrlHom, aUrlProd);
  if (url.find('?') == std::string::npos) url += "?";
  const std::string id = aIdToken.empty() ? "000001" : aIdToken;
  std::string query = "chNFe=" + aChave + "&nVersao=" + aVersao + "&tpAmb=" + aTpAmb;
  if (!aCDest.empty()) query += "&cDest=" + aCDest;
  query += "&dhEmi=" + aDhEmiHex + "&vNF=" + ValorPlano(aVNF) + "&vICMS=" + ValorPlano(aVICMS) +
           "&digVal=" + aDigValHex + "&cIdToken=" + id;
  // The CSC is appended for the hash alone and does not appear in the returned text. The hash
  // covers the query exactly as it is returned, so a field changed or moved after this point would
  // no longer match it.
  const std::string hash = Sha1Hex(query + aCSC);
  Tamanho("cHashQRCode", hash, 40);
  return url + query + "&cHashQRCode=" + hash;
}

std::string MontarUrlQRCodeNFCeV2(const std::string& aChave, const std::string& aVersao, const std::string& aDhEmi,
                                  const std::string& aVNF, const std::string& aDigValHex, const std::string& aTpAmb,
                                  const std::string& aUrlHom, const std::string& aIdToken, const std::string& aCSC,
                                  const std::string& aUrlProd, const std::string& aTpEmis) {
  if (!aDigValHex.empty()) Tamanho("digVal", aDigValHex, 56);
  Tamanho("chNFe", aChave, 44);
  Tamanho("tpAmb", aTpAmb, 1);
  ChecarCSC(aCSC);
  std::string url = Endereco(aTpAmb, aUrlHom, aUrlProd);
  const size_t q = url.find('?');
  // Both "qr" and "qr?" become "qr?p=", so that the fields joined by "|" follow as the value of
  // one parameter.
  url = q == std::string::npos ? url + "?p=" : url.substr(0, q) + "?p=" + url.substr(q + 1);
  // The CSC id as an integer ("000001" is 1).
  std::string id = rtl::Trim(aIdToken);
  // Strips leading zeros but keeps the last character: "000001" gives "1" and "000" gives "0".
  // From an empty id nothing is erased, and the next line makes it "1".
  id.erase(0, std::min(id.find_first_not_of('0'), id.empty() ? 0 : id.size() - 1));
  if (id.empty()) id = "1";
  std::string texto;
  // Copy counts from 1, so characters 9 and 10 of "2024-05-17T10:00:00-03:00" give the day "17".
  // This is why dhEmi comes here as plain text, while the first layout takes it in hexadecimal.
  if (aTpEmis == "9")
    texto = aChave + "|" + aVersao + "|" + aTpAmb + "|" + rtl::Copy(aDhEmi, 9, 2) + "|" + ValorPlano(aVNF) + "|" +
            aDigValHex + "|" + id;
  else texto = aChave + "|" + aVersao + "|" + aTpAmb + "|" + id;
  const std::string hash = Sha1Hex(texto + aCSC);
  Tamanho("cHashQRCode", hash, 40);
  return url + texto + "|" + hash;
}

// ---------------------------------------------------------------------------------------------
void TvizNFCeDanfce::SetVersao(vizNFCeUtils::TVersaoManual aVersao) {
  // Replaces FDados as a whole: options and rows set before are lost, and a pointer got earlier
  // from Dados() is no longer valid.
  FVersao = aVersao;
  if (aVersao == vizNFCeUtils::vm60) FDados = std::make_unique<TvizNFCeDanfceDados60>();
  else FDados = std::make_unique<TvizNFCeDanfceDados50>();
  FDados->FraseContingencia = "DANFCE em Contingência - impresso em decorrência de problemas técnicos";
  FDados->FraseHomologacao = "SEM VALOR FISCAL";
}

std::string TvizNFCeDanfce::ArquivoExportacao() {

  if (FSalvarComo.empty()) throw EvizNFCeReportException("Arquivo de exportação não informado.", DiretorioLogErro);
  return FSalvarComo;
}

void TvizNFCeDanfce::LimparDataSets() { FDados->LimparDataSets(); }

void TvizNFCeDanfce::Relancar(const std::exception& e) { throw vizNFCe::EvizException(e.what(), DiretorioLogErro); }

void TvizNFCeDanfce::PrepararParametros() {
  auto& g = GovX();
  const std::string params = g.Print.Params;
  // The value of a line (the advanced parameters hold ";" inside their value).
  auto P = [&](const char* nome) {
    // The first line with the name wins. Names are trimmed and compared without regard to case,
    // values are returned untouched, and only the first "=" divides, so an address that contains
    // "=" survives. A name not found gives "".
    for (const auto& linha : rtl::SplitString(rtl::StringReplace(params, "\r\n", "\n", rtl::rfReplaceAll), "\n")) {
      const size_t eq = linha.find('=');
      if (eq != std::string::npos && rtl::SameText(rtl::Trim(linha.substr(0, eq)), nome)) return linha.substr(eq + 1);
    }
    return std::string();
  };
  const std::string& log = DiretorioLogErro;
  // Has to come before the options below, since SetVersao builds a new FDados and would discard
  // them.
  if (const std::string v = P("VersaoManual"); !v.empty()) SetVersao(vizNFCeUtils::StrToVersaoManual(v, log));
  // Without a VersaoManual line the data object of the previous operation is kept; one is built
  // here only when none exists yet.
  if (!FDados) SetVersao(FVersao);
  auto& d = *FDados;
  d.DiretorioLogErro = log;
  FModeloDanfce = P("ModeloDanfce");
  FModeloDanfceMensagemEletronica = P("ModeloDanfceMensagemEletronica");
  d.FraseContingencia = P("FraseContingencia");
  d.FraseHomologacao = P("FraseHomologacao");
  d.ProtocoloEPEC = P("ProtocoloEPEC");
  d.DataHoraEPEC = P("DataHoraEPEC");
  d.LineDelimiter = P("LineDelimiter");
  FURLSefazProd = P("URLSefazProd");
  FURLSefazHom = P("URLSefazHom");
  FTokenNFCe = P("TokenNFCe");
  FIdTokenNFCe = P("IdTokenNFCe");
  FUFConfigIni = P("UFConfigIni");
  d.ImprimirTarjaCancelada = P("ImprimirTarjaCancelada") == "1";
  const LeitorParametros<EvizNFCeReportException> ler{P, log};
  ler.Logico("ExibirDetalhamento", d.ExibirDetalhamento);
  ler.Logico("ExibirAcrescimoEDesconto", d.ExibirAcrescimoEDesconto);
  ler.Logico("ImprimirVolume", d.ImprimirVolume);
  ler.Inteiro("QtdeCopias", g.Print.Copies);
  ler.Inteiro("InfCplMaxCol", d.InfCplMaxCol);
  ler.Inteiro("InfCplMaxRow", d.InfCplMaxRow);
  ler.Logico("ValidarRegrasNegocio", d.ValidarRegrasNegocio);
  ler.Logico("InfCplQuebrarLinhaAut", d.InfCplQuebrarLinhaAut);
  ler.Logico("ImprimirFrete", d.ImprimirFrete);
  ler.Logico("ImprimirFreteProduto", d.ImprimirFreteProduto);
  ler.Logico("ImprimirISSQNProduto", d.ImprimirISSQNProduto);
  ler.Logico("ImprimecAut", d.ImprimecAut);
  ler.Logico("MensagemIcmsMonofasico", d.MensagemIcmsMonofasico);
  // Every operation chooses its format: an export after another format's is a PDF again.
  const std::string formato = P("FormatoExportacao");
  FFormato = formato == "2" ? 2 : formato == "3" ? 3 : 1;
  // Depends on the two model names read above and on the XML already being in GovX().Print.
  g.Print.Template = ObterArquivoRtm();
  g.Print.PrinterName = P("Impressora");
  FSalvarComo = P("SalvarComo");
  if (!vizPaths::FileExists(g.Print.Template))
    throw EvizNFCeReportException::CreateFmt("Arquivo \"%s\" não encontrado.", {g.Print.Template}, log);
}

std::string TvizNFCeDanfce::ObterArquivoRtm() {
  auto& g = GovX();
  const std::string tpImp = rtl::Trim(vizNFCeUtils::ObterValorTag("tpImp", g.Print.Xml));
  std::string rtm;
  // A note without tpImp, or with "0", prints with the same model as "4".
  if (tpImp.empty() || tpImp == "0" || tpImp == "4") rtm = FModeloDanfce;
  else if (tpImp == "5") rtm = FModeloDanfceMensagemEletronica;
  else
    throw EvizNFCeReportException(
        "Formato de DANFCE desconhecido [Utilizar: 4 - Normal ou 5 - Mensagem Eletrônica]", DiretorioLogErro);
  return rtm.empty() ? rtm : g.ExpandPath(rtm);
}

void TvizNFCeDanfce::CarregarDados() {
  auto& g = GovX();
  if (g.Print.Xml.empty())
    throw EvizNFCeReportException("XML para impressão da Danfce está vazio.", DiretorioLogErro);
  // An unsigned note written without the NF-e namespace gets it.
  const std::string ns = "xmlns=\"" + std::string(vizXmlUtils::kNsNFe) + "\"";
  // A DigestValue marks a signed note. It is left untouched, because an inserted attribute would
  // change the content that the signature covers.
  if (g.Print.Xml.find("DigestValue") == std::string::npos) {
    const size_t a = g.Print.Xml.find("<infNFe");
    const size_t b = a == std::string::npos ? a : g.Print.Xml.find('>', a);
    if (b != std::string::npos && g.Print.Xml.substr(a, b - a).find(ns) == std::string::npos)
      g.Print.Xml.insert(a + 7, " " + ns);
  }
  FDados->Xml = g.Print.Xml;
  FDados->PopulaDataSet(g.Print.Params);
  // Has to follow PopulaDataSet: a text built here takes the key, the totals and the digest from
  // the "Dados" record.
  const std::string qr = ObterUrlQRCode();
  g.Print.Params += "\r\nBarcode=" + qr;
  g.Print.Params += "\r\nBarcode2=" + qr;
  auto* dados = FDados->DataSet("Dados");
  if (!dados->IsEmpty()) {
    // PopulaDataSet has already posted the record, so it must be reopened to take the field.
    dados->Edit();
    FDados->SetDados("URLQRCode", qr);
    dados->Post();
  }
  g.Print.ReportData = vizReportData::TDadosRelatorio::DasTabelas(FDados->DataSources());
}

std::string TvizNFCeDanfce::ObterUrlQRCode() {
  const std::string& xml = GovX().Print.Xml;
  const std::string qr = vizNFCeUtils::RemoverCDATA(vizNFCeUtils::ObterValorTag("qrCode", xml));
  // A valid text found in the note is preferred to a built one. It is unescaped because XML
  // escapes the "&" between its parameters.
  if (!qr.empty() && vizNFCeUtils::ValidarURL(qr)) return vizCodes::Unescape(qr);
  // Reached only when the text has to be built. The addresses, the CSC and its id then come from
  // the settings, so these must belong to the issuer's state.
  if (vizNFCeUtils::ObterValorTag("UF", xml, "emit") != FUFConfigIni)
    throw EvizNFCeConfigException(
        "A UF do emitente no XML é diferente da UF configurada. Valide a configuração e tente realizar novamente.",
        DiretorioLogErro);
  return MontarUrlQRCode();
}

std::string TvizNFCeDanfce::ObterModeloQrCode() {
  // The layout is read from the first entry of the advanced parameters alone: the parameter text is
  // split at ";" before the value of "ParamsAvancados" is taken, so an entry after another is not seen.
  const std::string primeira = ParamsAvancados(rtl::StringReplace(GovX().Print.Params, ";", "\r\n", rtl::rfReplaceAll));
  // "ParamsAvancados=ModeloQrCode=100;textoLivre=x" leaves "ModeloQrCode=100" here, which gives
  // "100". A value found this way wins over qrcode.ini.
  const std::string modelo = ValorEntrada(primeira, "ModeloQrCode");
  if (!modelo.empty()) return modelo;
  const std::string ini = vizNFCeUtils::GetActualDir() + "qrcode.ini";
  if (!vizPaths::FileExists(ini)) return {};
  rtl::TIniFile f(ini);
  return f.ReadString("modeloqrcode", "modelo", "");
}

std::string TvizNFCeDanfce::MontarUrlQRCode() {
  const std::string modelo = ObterModeloQrCode();
  auto& d = *FDados;
  const std::string chave = d.Dados("CodBarra"), dest = d.Dados("DestCNPJ"), emit = d.Dados("EmitCNPJ"),
                    dhEmi = d.Dados("DtEmissaoFormatoOriginal"), vNF = d.Dados("ValorTotNota"),
                    vICMS = d.Dados("ValorIcms"), digest = TextoParaHexa(d.Dados("digestValue")),
                    tpAmb = d.Dados("tpAmb"), tpEmis = d.Dados("tpEmis");
  // An empty model means the second layout for vm60; only "100" forces the first one there. The
  // other manual version uses the first layout whatever the model says.
  if (modelo != "100" && FVersao == vizNFCeUtils::vm60)
    return MontarUrlQRCodeNFCeV2(chave, "2", dhEmi, vNF, digest, tpAmb, FURLSefazHom, FIdTokenNFCe, FTokenNFCe,
                                 FURLSefazProd, tpEmis);
  return MontarUrlQRCodeNFCeV1(chave, "100", dest, emit, TextoParaHexa(dhEmi), vNF, vICMS, digest, tpAmb, FURLSefazHom,
                               FIdTokenNFCe, FTokenNFCe, FURLSefazProd);
}

}  // namespace vizPrintData
