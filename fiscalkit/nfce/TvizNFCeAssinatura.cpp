// The NFC-e component's signing road: notes wrapped and signed one by one, each with the supplement
// that follows it in the input, the QR-code link computed from its own signed values and, under
// vm60, the key-query address; the technical-responsible code fields filled before signing.
#include <algorithm>
#include <cstring>
#include <utility>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/QrCode.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizGovComponente.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizNFCeTemplates.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfe/EmailKit.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/crypto/Digest.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCe {

using namespace vizNFCeUtils;

namespace {
// Largest batch AssinarNota accepts: 50 notes pass, 51 raise EvizNFCeMaxSizeException before any
// is signed. The number also appears in that message, so the two change together.
constexpr int kMaxNotas = 50;

// Position of the i-th "<infNFe " of the text (0 first), npos when there is none.
std::size_t InicioNota(const std::string& aTexto, int aIndice) {
  // The space that ends the search text keeps "<infNFeSupl>" from counting as a note. The step of
  // 9 goes past the match just found; if it lands beyond the end of the text, find returns npos
  // and the loop stops.
  std::size_t p = 0;
  for (int i = 0; (p = aTexto.find("<infNFe ", p)) != std::string::npos; ++i, p += 9)
    if (i == aIndice) return p;
  return std::string::npos;
}

// The content of the supplement that follows note aIndice, before the next note; empty when none.
// Empty qrCode and urlChave elements are dropped: they are filled for this note.
std::string SuplementoDaNota(const std::string& aTexto, int aIndice) {
  const std::size_t ini = InicioNota(aTexto, aIndice);
  if (ini == std::string::npos) return {};
  const std::size_t fimNota = aTexto.find("</infNFe>", ini);
  if (fimNota == std::string::npos) return {};
  // For the last note proxima is npos, the largest size_t, so the comparisons below hold without a
  // special case. With the next note at 700 and a supplement found at 900, the supplement belongs
  // to a later note and the result is empty.
  const std::size_t proxima = aTexto.find("<infNFe ", fimNota);
  const std::size_t a = aTexto.find("<infNFeSupl>", fimNota);
  if (a == std::string::npos || a > proxima) return {};
  const std::size_t b = aTexto.find("</infNFeSupl>", a);
  if (b == std::string::npos || b > proxima) return {};
  // 12 is the length of "<infNFeSupl>", so what is kept lies strictly between the two tags.
  std::string conteudo = aTexto.substr(a + 12, b - a - 12);
  // InserirSuplemento decides by the mere presence of these names whether to compute the link and
  // the address. An empty element left here would pass for a value the note brought itself, and
  // nothing would be filled in.
  for (const char* vazio : {"<qrCode></qrCode>", "<qrCode/>", "<urlChave></urlChave>", "<urlChave/>"})
    conteudo = rtl::StringReplace(conteudo, vazio, "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  return conteudo;
}

// The Id attribute of the first infNFe start tag, read from the text ("" when it has none): the
// note was just cut out of the text, so a parse of the whole document would find the same.
std::string IdInfNFe(const std::string& aTexto) {
  const std::size_t ini = aTexto.find("<infNFe");
  if (ini == std::string::npos) return {};
  const std::size_t fim = aTexto.find('>', ini);
  const std::size_t id = aTexto.find(" Id=\"", ini);
  // An Id found after the closing '>' belongs to some other element and is refused. The result
  // keeps its prefix, so callers that want the bare key cut the first three characters.
  if (fim == std::string::npos || id == std::string::npos || id > fim) return {};
  const std::size_t aspas = aTexto.find('"', id + 5);
  return aspas == std::string::npos || aspas > fim ? std::string() : aTexto.substr(id + 5, aspas - id - 5);
}

// The first place of aBusca in aTexto without regard to ASCII letter case (no copy of the text).
std::size_t PosSemCaixa(const std::string& aTexto, const std::string& aBusca) {
  // Adding 32 turns 'A' to 'Z' into 'a' to 'z'. Other bytes, including those of multi-byte
  // characters, compare as they are.
  auto minuscula = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (!aBusca.empty() && minuscula(aBusca[0]) == aBusca[0] && (aBusca[0] < 'a' || aBusca[0] > 'z')) {
    // A first character without case ('<'): its places are found by memchr and only there the rest compared.
    const char* const ini = aTexto.data();
    const char* const fim = ini + aTexto.size();
    // The rest of the text must be at least as long as aBusca, both here and after memchr has
    // moved p, or std::equal would read past the end. In "<a><Qr" a search for "<qr" fails at 0,
    // moves on to 3, where exactly three characters remain, and returns 3.
    for (const char* p = ini; static_cast<std::size_t>(fim - p) >= aBusca.size(); ++p) {
      p = static_cast<const char*>(std::memchr(p, aBusca[0], static_cast<std::size_t>(fim - p)));
      if (!p || static_cast<std::size_t>(fim - p) < aBusca.size()) break;
      if (std::equal(aBusca.begin() + 1, aBusca.end(), p + 1, [&](char a, char b) { return minuscula(a) == minuscula(b); }))
        return static_cast<std::size_t>(p - ini);
    }
    return std::string::npos;
  }
  // Reached when aBusca starts with a letter, as "urlchave" does, or is empty; an empty search
  // text gives position 0.
  const auto p = std::search(aTexto.begin(), aTexto.end(), aBusca.begin(), aBusca.end(),
                             [&](char a, char b) { return minuscula(a) == minuscula(b); });
  return p == aTexto.end() && !aBusca.empty() ? std::string::npos : static_cast<std::size_t>(p - aTexto.begin());
}
}  // namespace

// An empty template counts as a missing one and throws, so callers can search and format the
// result without testing it first.
std::string TvizNFCe::LoadTemplate(const std::string& aNome) {
  const std::string t = vizNFCeTemplates::TvizNFCeTemplates::LoadTemplate(fVersaoManual, FUF, aNome);
  if (t.empty())
    throw EvizTemplateNotFoundException::CreateFmt("Arquivo de template não encontrado: %s", {aNome},
                                                   DiretorioLogErro());
  return t;
}

// The object is created on the first call and kept in FGov, which owns it; the reference lives as
// long as that member holds it. Certificate, e-mail and connection settings are applied again on
// every call, so a property changed in between takes effect at the next use.
vizGov::TvizGovX& TvizNFCe::ObterGov() {
  if (!FGov) FGov = std::make_unique<vizGov::TvizGovX>();
  vizGov::TvizGovX& g = *FGov;
  vizNFe::ConfigurarCertificados(g, CaminhoCertificado, SenhaCertificado, FNomeCertificado.Text(), PinCode);
  vizNFe::ConfigurarEmail(g, FEmailSettings);
  vizGov::ConfigurarConexao(g, *this);
  return g;
}

void TvizNFCe::ChecarCertificado() { vizGov::ChecarCertificado<EvizCertStoreException>(*this); }

// Collects the schema versions that map to the manual version in force and throws when
// aVersaoEsquema is not among them. The whole set is built first because the message lists the
// accepted versions.
void TvizNFCe::VerificarVersaoEsquema(TVersaoEsquema aVersaoEsquema) {
  TVersoesEsquema permitidas;
  // The bounds rely on the order of the enum: a schema version declared outside pl_006n to pl_009o
  // is refused until the range is widened.
  for (int i = pl_006n; i <= pl_009o; ++i) {
    const auto v = static_cast<TVersaoEsquema>(i);
    if (VersaoEsquemaToVersaoManual(v, DiretorioLogErro()) == fVersaoManual) permitidas.insert(v);
  }
  if (permitidas.count(aVersaoEsquema) == 0)
    throw EvizNFCeVersaoEsquemaInvalidaException(
        "Versão esquema não condiz com a versão manual definida, utilize ( " + VersoesEsquemaToStr(permitidas) + " ).",
        DiretorioLogErro());
}

std::string TvizNFCe::ConverterLoteParaXml(const std::string& aLote, vizNFCeModel::TLayoutConvKind aLayoutConv,
                                           TVersaoEsquema aVersaoEsquema) {
  VerificarVersaoEsquema(aVersaoEsquema);
  // FConversor is a member shared by both conversions, so its directories are brought up to date
  // before each use.
  FConversor.DiretorioTemplates = DiretorioTemplates();
  FConversor.DiretorioLogErro = DiretorioLogErro();
  if (LoadTemplate("pedido_enviarnota.xml").find("versao=\"") == std::string::npos)
    throw EvizNFCeException("Não foi encontrado o atributo \"versao\" no template: pedido_enviarnota.xml",
                            DiretorioLogErro());
  // A lot is its text or the name of the file that holds it (TX2 or JSON, a byte-order mark dropped).
  const bool arquivo = !aLote.empty() && aLote.size() < 4096 && aLote.find_first_of("\r\n{=") == std::string::npos &&
                       vizPaths::FileExists(vizPaths::MapPath(aLote));
  // A line break, '{' or '=' marks the argument as content, since TX2 is made of name=value lines
  // and JSON opens with a brace. "lote.tx2" is loaded if that file exists; "campo=1" is converted
  // as text even if a file had that name. A name with no file behind it also goes to the converter
  // as text.
  if (arquivo)
    return FConversor.ConvertToXml(ObterUtils().RemoveBOM(vizPaths::LoadFromFile(vizPaths::MapPath(aLote))),
                                   aLayoutConv, aVersaoEsquema);
  return FConversor.ConvertToXml(aLote, aLayoutConv, aVersaoEsquema);
}

std::unique_ptr<vizNFCeModel::TvizNFCeDataSets> TvizNFCe::ConverterXmlParaDataSet(
    const std::string& aXml, TVersaoEsquema aVersaoEsquema, std::vector<std::string>* aDadosAutorizacao) {
  FConversor.DiretorioTemplates = DiretorioTemplates();
  FConversor.DiretorioLogErro = DiretorioLogErro();
  return FConversor.ConvertXmlToDataSet(ObterUtils().RemoveBOM(aXml), aVersaoEsquema, aDadosAutorizacao);
}

// ---- print parameters
std::string TvizNFCe::ValorParametro(const std::string& aNome) const {
  // Names compare without regard to case. An unknown name gives "", which the caller can't tell
  // from a parameter set to empty.
  for (const auto& [nome, valor] : FParametros)
    if (rtl::SameText(nome, aNome)) return valor;
  return {};
}

void TvizNFCe::DefinirParametro(const std::string& aNome, const std::string& aValor) {
  // Replacing the value in place keeps one entry per name and the order of the list; only a new
  // name is appended.
  for (auto& [nome, valor] : FParametros)
    if (rtl::SameText(nome, aNome)) {
      valor = aValor;
      return;
    }
  FParametros.emplace_back(aNome, aValor);
}

// Rebuilds the whole list from FDanfceSettings and the server lists, so values set earlier through
// DefinirParametro are lost. GetLinkQRCode calls this for each link, which means a change meant to
// last belongs in the settings.
void TvizNFCe::MontarParametrosDanfce() {
  const auto& d = FDanfceSettings;
  auto sn = [](bool v) { return std::string(v ? "-1" : "0"); };
  const std::string versao = VersaoManualToStr(fVersaoManual);
  auto urlQr = [&](const std::string& aArquivo, const std::string& aPadrao) {
    const rtl::TMemIniFile& ini = CarregarArquivoServidores(aArquivo);
    // The key with the manual version wins over the plain state key. With FUF "SP", "SP_" plus the
    // version is read first, and "SP" only if that is absent or empty. When neither exists,
    // production falls back to "" and homologation to the state code itself.
    const std::string v = ini.ReadString("URLQRCODE", FUF + "_" + versao, "");
    return v.empty() ? ini.ReadString("URLQRCODE", FUF, aPadrao) : v;
  };
  FParametros.clear();
  FParametros = {{"QtdeCopias", std::to_string(d.QtdeCopias)},
                 {"Versao", versao},
                 {"LogotipoEmitente", d.LogotipoEmitente},
                 {"FraseContingencia", d.FraseContingencia},
                 {"FraseHomologacao", d.FraseHomologacao},
                 {"VersaoManual", versao},
                 {"LineDelimiter", d.LineDelimiter},
                 {"InfCplMaxCol", std::to_string(d.InfCplMaxCol)},
                 {"InfCplMaxRow", std::to_string(d.InfCplMaxRow)},
                 {"InfCplQuebrarLinhaAut", sn(d.InfCplQuebrarLinhaAut)},
                 {"ModeloDanfce", d.ModeloDanfce},
                 {"ModeloDanfceMensagemEletronica", d.ModeloDanfceMensagemEletronica},
                 {"URLSefazProd", urlQr(ArquivoServidoresProd(), "")},
                 {"URLSefazHom", urlQr(ArquivoServidoresHom(), FUF)},
                 {"ExibirDetalhamento", sn(d.ExibirDetalhamento)},
                 {"ExibirAcrescimoEDesconto", sn(d.ExibirAcrescimoEDesconto)},
                 {"ImprimirFrete", sn(d.ImprimirFrete)},
                 {"ImprimirFreteProduto", sn(d.ImprimirFreteProduto)},
                 {"ImprimirISSQNProduto", sn(d.ImprimirISSQNProduto)},
                 {"ImprimecAut", sn(d.ImprimecAut)},
                 {"MensagemIcmsMonofasico", sn(d.MensagemIcmsMonofasico)},
                 {"TokenNFCe", d.TokenNFCe},
                 {"IdTokenNFCe", d.IdTokenNFCe},
                 {"ParamsAvancados", d.ParamsAvancados},
                 {"UFConfigIni", FUF}};
}

// ---- signing
std::string TvizNFCe::CalcularHashCSRT(const std::string& aIDNFCe, const std::string& aCSRT) {
  // The length is checked in bytes and must be exactly 36, so a code with stray spaces or a line
  // break is refused before anything is hashed.
  if (aCSRT.size() != 36)
    throw EvizNFCeCheckParamsException("aCSRT inválida para gerar a HashCSRT.", DiretorioLogErro());
  // The order of the two parts matters, because the hash of the key followed by the code would
  // differ. AssinarNota passes the key without its three-letter prefix: 36 + 44 characters go in,
  // and the 20 bytes of SHA-1 come out as 28 Base64 characters.
  return ObterUtils().HashSha1Base64(aCSRT + aIDNFCe);
}

std::string TvizNFCe::CalculaChaveNFCe(const std::string& aDtEmissao, const std::string& aUF,
                                       const std::string& aCNPJ, const std::string& aModelo,
                                       const std::string& aSerie, const std::string& aNRNota,
                                       const std::string& aCodSistema, const std::string& aTpEmis) {
  // MontarChaveNFe takes the emission type before the system code, the reverse of this method's
  // parameters. All of them are strings, so the compiler would not notice a swap.
  return MontarChaveNFe(aDtEmissao, aUF, aCNPJ, aModelo, aSerie, aNRNota, aTpEmis, aCodSistema, DiretorioLogErro());
}

// Throws when the emission type and the contingency justification contradict each other, and
// returns silently otherwise. AssinarNota calls it on the wrapped note before signing.
void TvizNFCe::ValidarTipoEmissao(const std::string& aNota) {
  using E = EvizNFCeRegraDeNegocioException;
  const std::string tpEmis = GetValueTag("tpEmis", aNota);
  // A plain search for the names: either one anywhere in the note counts as a justification. For a
  // contingency type the length test below still needs the text of xJust itself.
  const bool justificada = aNota.find("xJust") != std::string::npos || aNota.find("dhCon") != std::string::npos;
  static const char* kTipos[] = {"1", "2", "3", "4", "5", "6", "7", "9"};
  const bool conhecido = std::any_of(std::begin(kTipos), std::end(kTipos), [&](const char* t) { return tpEmis == t; });
  if (tpEmis == "1") {
    if (justificada)
      throw E("556 - Rejeição: Justificativa de entrada em contingência não deve ser informada para tipo de emissão "
              "normal",
              DiretorioLogErro());
    return;
  }
  // An absent or empty tpEmis ends here too, as does "8", which is not in the list.
  if (!conhecido) throw E::CreateFmt("Tipo de Emissão %s é inválido. Utilize (1,2,3,4,5,6,7 e 9)", {tpEmis}, DiretorioLogErro());
  if (!justificada) throw E("557 - Rejeição: A Justificativa de entrada em contingência deve ser informada", DiretorioLogErro());
  // Characters are counted, not bytes, so an accented letter weighs one. "Falha internet" has 14
  // and is refused.
  if (rtl::Utf8Length(GetValueTag("xJust", aNota)) < 15)
    throw E("A justificativa para entrada em contingência deve ter no mínimo 15 dígitos.", DiretorioLogErro());
}

// Takes the layout from the ModeloQrCode entry of the advanced parameters, then from qrcode.ini in
// the host directory, and gives "" when neither has it. Callers compare the result with "100" and
// treat every other value alike, including "".
std::string TvizNFCe::ModeloQrCode() {
  rtl::TStringList avancados;
  avancados.SetText(rtl::StringReplace(FDanfceSettings.ParamsAvancados, ";", "\n", rtl::rfReplaceAll));
  // The test is for the name, not the value, so an entry "ModeloQrCode=" with nothing after it
  // still takes precedence and the ini file is not read.
  if (avancados.IndexOfName("ModeloQrCode") >= 0) return avancados.Values("ModeloQrCode");
  const std::string ini = vizPaths::HostDir() + "qrcode.ini";
  return vizPaths::FileExists(ini) ? rtl::TMemIniFile(ini).ReadString("modeloqrcode", "modelo", "") : std::string();
}

// Stops notes whose emission form the vm60 link can't carry. With tpEmis "5", no QR code of its
// own and a layout other than "100" the note is refused; with "9" it passes at the first test.
// Unknown types pass as well, since ValidarTipoEmissao has already dealt with them.
void TvizNFCe::ValidarTipoEmissaoQrCode(const std::string& aNota, const std::string& aSuplemento) {
  static const std::pair<const char*, const char*> kSemQrCode[] = {{"2", "contingência FS-IA"},
                                                                   {"5", "contingência FS-DA"},
                                                                   {"6", "contingência SVC-AN"},
                                                                   {"7", "contingência SVC-RS"}};
  const std::string tpEmis = GetValueTag("tpEmis", aNota);
  const auto semQrCode =
      std::find_if(std::begin(kSemQrCode), std::end(kSemQrCode), [&](const auto& f) { return tpEmis == f.first; });
  // A form the link carries (the common case, settled before the settings are read); a note that
  // brings its own QR code, or whose link is of layout 1 (no emission form in it).
  if (semQrCode == std::end(kSemQrCode) || fVersaoManual != vm60 ||
      PosSemCaixa(aSuplemento, "<qrcode>") != std::string::npos || ModeloQrCode() == "100")
    return;
  throw EvizNFCeRegraDeNegocioException::CreateFmt(
      "Tipo de Emissão %s (%s) não pode ser informado no QR Code da NFC-e. Utilize (1,3,4 e 9)",
      {tpEmis, semQrCode->second}, DiretorioLogErro());
}

// Runs on the signed note because GetLinkQRCode reads its DigestValue. The supplement goes in
// after </infNFe>, outside the element that was signed, so adding it leaves the digest valid.
std::string TvizNFCe::InserirSuplemento(const std::string& aAssinada, const std::string& aConteudo) {
  std::string nota = aAssinada;
  const std::size_t fim = PosSemCaixa(nota, "</infNFe>");
  if (fim == std::string::npos) return nota;
  if (fVersaoManual < vm50b) return nota;  // no supplement before the 5.0b layout
  std::string supl = "<infNFeSupl>" + aConteudo + "</infNFeSupl>";
  if (PosSemCaixa(aConteudo, "<qrcode>") == std::string::npos) {
    std::string link = GetLinkQRCode(nota);
    const std::string modelo = LoadTemplate("qrcode.xml");
    // Inside a CDATA section '&' stands as it is, but a template without one needs "&amp;", or the
    // separators of the link would make the XML malformed. Changing qrcode.xml therefore changes
    // which form is written.
    if (modelo.find("<![CDATA[%s]]>") == std::string::npos) link = rtl::StringReplace(link, "&", "&amp;", rtl::rfReplaceAll);
    // 12 is the length of "<infNFeSupl>": the QR code becomes the first child, ahead of whatever
    // the note brought.
    supl.insert(12, rtl::Format(modelo, {link}));
  }
  if (fVersaoManual == vm60 && PosSemCaixa(aConteudo, "urlchave") == std::string::npos) {
    const std::string url = ObterArquivoServidores().ReadString("URLCONSULTACHAVE", FUF, "");
    // 13 is the length of "</infNFeSupl>", so the address lands just before the closing tag, after
    // the QR code and the note's own content.
    supl.insert(supl.size() - 13,
                "<urlChave>" + rtl::StringReplace(url, "&", "&amp;", rtl::rfReplaceAll) + "</urlChave>");
  }
  // 9 is the length of "</infNFe>", which puts the supplement directly behind the closing tag.
  nota.insert(fim + 9, supl);
  return nota;
}

// Returns the signed notes joined in input order. It is all or nothing: an exception at any note
// discards those already signed in this call.
std::string TvizNFCe::AssinarNota(const std::string& aXML) {
  // The QR link and the key-query address of every note read the server lists: once per call.
  struct TUmaLeitura {
    unsigned& atual;
    TUmaLeitura(unsigned& aAtual, unsigned& aContagem) : atual(aAtual) {
      // Zero means that no signing call is running. When the unsigned counter wraps round to 0 it
      // is raised once more, so a call never gets that number.
      if (++aContagem == 0) ++aContagem;
      atual = aContagem;
    }
    // Being a destructor, it also clears the mark when a note throws.
    ~TUmaLeitura() { atual = 0; }
  } umaLeitura(FAssinaturaAtual, FAssinaturas);
  // Only characters of more than one byte are replaced: a text of plain ASCII stays as it is.
  const bool ascii = std::all_of(aXML.begin(), aXML.end(), [](unsigned char ch) { return ch < 0x80; });
  const std::string texto = ascii ? aXML : vizNFe::RemoverAcentosListados(aXML, CaracteresRemoverAcentos);
  // The certificate checked is the one that signs every note: read and opened once for the batch.
  const vizGov::TvizGovX::TCertificateOperation certificado(ObterGov());
  // Comes before the notes are counted, so a certificate problem is reported ahead of an empty or
  // oversized batch.
  ChecarCertificado();
  const int n = vizXmlUtils::nfce::GetNumNotas(texto);
  if (n > kMaxNotas) throw EvizNFCeMaxSizeException("O Lote não pode possuir mais de 50 notas.", DiretorioLogErro());
  if (n == 0) throw EvizNFCeException("Não foi possível encontrar notas fiscais no arquivo", DiretorioLogErro());
  const std::string modelo = LoadTemplate("assinar_nota.xml");
  std::string resultado;
  // The notes are cut in one pass.
  const std::vector<std::string_view> notas = vizXmlUtils::TvizNFeXmlUtils::GetNotas(texto, false);
  // The index i picks both the cut note and, through SuplementoDaNota, its supplement in texto.
  // Skipped notes must keep their number, or the later ones would receive a neighbour's
  // supplement. The views in notas own no characters, so texto has to stay unchanged until the
  // loop ends.
  for (int i = 0; i < n; ++i) {
    const std::string_view nota =
        static_cast<std::size_t>(i) < notas.size() ? notas[static_cast<std::size_t>(i)] : std::string_view();
    if (nota.empty()) continue;
    // Line breaks are settled before signing, so nothing signed changes afterwards.
    const std::string envelope = rtl::Format(modelo, {vizNFe::TvizNFe::PrepararXmlAssinatura(nota), std::string()});
    ValidarTipoEmissao(envelope);
    // The cheap reading of the start tag comes first and the full search only when it finds
    // nothing. The id must carry its prefix, since substr(3) below removes three characters to get
    // the key.
    std::string id = IdInfNFe(envelope);
    if (id.empty()) id = ObterChaveAcessoXml(envelope, true);
    if (id.empty()) {
      // With neither Id nor key there is nothing for a signature to refer to, so the note joins
      // the result wrapped but unsigned and without a supplement.
      resultado += vizNFe::LimparBase64Assinatura(envelope);
      continue;
    }
    const std::string suplemento = SuplementoDaNota(texto, i);
    ValidarTipoEmissaoQrCode(envelope, suplemento);
    // Any std::exception from here on, whether from the hash, the signature or the link, leaves as
    // EvizNFCeSignatureException with the same text. The two validations stand before the try, so
    // their business-rule exceptions keep their own type.
    try {
      std::string assinar = envelope;
      // Filled only when both settings are present and the note has an infRespTec group. It has to
      // precede SignXmlById because the group is part of the signed infNFe, and a later change
      // would break the digest.
      if (!IdCSRT.empty() && !CSRT.empty() && !GetValueTag("infRespTec", envelope).empty())
        assinar = vizNFe::PreencherRespTec(envelope, IdCSRT, CalcularHashCSRT(id.substr(3), CSRT));
      vizGov::TvizGovX& gov = ObterGov();
      // Must be set before SignXmlById, and it limits the signature to infNFe; this is what allows
      // the supplement to be added afterwards.
      gov.Signer.ElementToSign = "infNFe";
      const std::string assinada = vizNFe::LimparBase64Assinatura(gov.SignXmlById(assinar, id));
      resultado += InserirSuplemento(assinada, suplemento);
    } catch (const std::exception& e) {
      throw EvizNFCeSignatureException(e.what(), DiretorioLogErro());
    }
  }
  return resultado;
}

// Builds the link from the note's own values and the freshly rebuilt print parameters. The XML is
// expected to be signed: without a DigestValue the digest part of the link stays empty. Failures
// of the steps in the try come out as EvizNFCeGetLinkQRCodeException with the cause appended.
std::string TvizNFCe::GetLinkQRCode(const std::string& aXML) {
  if (aXML.empty()) throw EvizNFCeGetLinkQRCodeException("Arquivo xml informado vazio", DiretorioLogErro());
  // Plain ASCII is its own code page 1252 text; anything else goes through the conversion.
  auto Hexa = [this](const std::string& aTexto) {
    // Each byte becomes two hexadecimal digits: "19" gives "3139", and a 28-character Base64
    // digest gives 56 digits.
    return std::all_of(aTexto.begin(), aTexto.end(), [](unsigned char ch) { return ch < 0x80; })
               ? crypto::ToHex(aTexto)
               : TextoParaHexa(aTexto, DiretorioLogErro());
  };
  try {
    // Must come before the ValorParametro calls below, which read the list this fills.
    MontarParametrosDanfce();
    const std::string id = IdInfNFe(aXML);
    // An id longer than its three-letter prefix yields the key directly; otherwise the key is
    // looked up in the XML.
    const std::string chave = id.size() > 3 ? id.substr(3) : ObterChaveAcessoXml(aXML, false);
    const TValoresTags tags(aXML, {"dest", "emit", "ide", "total", "tpEmis", "DigestValue"});
    // The buyer is identified by the first of CNPJ, CPF and idEstrangeiro that has a value. For a
    // note without an identified buyer cDest stays empty, which is not an error here.
    std::string cDest = tags.ValorFilho("dest", "CNPJ");
    if (cDest.empty()) cDest = tags.ValorFilho("dest", "CPF");
    if (cDest.empty()) cDest = tags.ValorFilho("dest", "idEstrangeiro");
    const std::string cnpj = tags.ValorFilho("emit", "CNPJ");
    const std::string dhEmi = tags.ValorFilho("ide", "dhEmi");
    const std::string vNF = tags.ValorFilho("total", "vNF");
    const std::string vICMS = tags.ValorFilho("total", "vICMS");
    const std::string tpEmis = tags.Valor("tpEmis");
    const std::string tpAmb = tags.ValorFilho("ide", "tpAmb");
    const std::string digest = tags.Valor("DigestValue");
    const std::string digVal = digest.empty() ? std::string() : Hexa(digest);
    const std::string modeloQr = ModeloQrCode();
    const std::string hom = ValorParametro("URLSefazHom"), prod = ValorParametro("URLSefazProd");
    const std::string csc = ValorParametro("TokenNFCe"), idCsc = ValorParametro("IdTokenNFCe");
    // The second layout needs both vm60 and a model other than "100", so an unset model under vm60
    // takes it, and older manual versions use the first. The second gets dhEmi as written plus
    // tpEmis; the first gets dhEmi in hexadecimal and no emission type. In both calls the
    // production address comes after the token, apart from the homologation one.
    if (modeloQr != "100" && fVersaoManual == vm60)
      return MontarUrlQRCodeNFCeV2(chave, "2", cDest, cnpj, dhEmi, vNF, vICMS, digVal, tpAmb, hom, idCsc, csc, prod,
                                   tpEmis);
    return MontarUrlQRCodeNFCeV1(chave, "100", cDest, cnpj, Hexa(dhEmi), vNF, vICMS, digVal, tpAmb, hom,
                                 idCsc, csc, prod);
  } catch (const std::exception& e) {
    throw EvizNFCeGetLinkQRCodeException(
        std::string("Ocorreu um erro na geração do link do QRCode com a seguinte mensagem: ") + e.what(), DiretorioLogErro());
  }
}

}  // namespace vizNFCe
