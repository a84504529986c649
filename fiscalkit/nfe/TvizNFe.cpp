#include "fiscalkit/nfe/TvizNFe.h"

#include <algorithm>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe_model/TvizNFeConvXmlToDataset.h"
#include "platform/rtl/Accents.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;
using vizXmlUtils::TvizNFeXmlUtils;

// ---------------------------------------------------------------------------------------------
std::string RemoverAcentosListados(const std::string& aTexto, const std::string& aCaracteres) {
  return rtl::TransliterateListed(aTexto, aCaracteres);
}

TvizNFe::TvizNFe() {
  MaxSizeLoteEnvio = 500;
  AnexarDanfePDF = true;
  AtualizarArquivoServidores = true;
  if (SectionINI.empty()) SectionINI = "NFE";
}

TvizNFe::~TvizNFe() = default;

// ---- folders
namespace {
// A folder below the working folder by default; the value expanded, ending with "/".
std::string PastaOuPadrao(const std::string& aValor, const char* aPadrao) {
  return vizPaths::IncludeTrailingDelimiter(
      ExpandPath(aValor.empty() ? vizPaths::WorkDir() + aPadrao : vizPaths::MapPath(aValor)));
}
}  // namespace

std::string TvizNFe::DiretorioXmlDestinatario() const {
  return PastaOuPadrao(fDiretorioXmlDestinatario, "XmlDestinatario/");
}
void TvizNFe::SetDiretorioXmlDestinatario(const std::string& aValue) {
  fDiretorioXmlDestinatario = PastaOuPadrao(aValue, "XmlDestinatario/");
  vizPaths::ForceDirectories(fDiretorioXmlDestinatario);
}
std::string TvizNFe::DiretorioDownloads() const { return PastaOuPadrao(FDiretorioDownloads, "Downloads/"); }
void TvizNFe::SetDiretorioDownloads(const std::string& aValue) {
  FDiretorioDownloads = PastaOuPadrao(aValue, "Downloads/");
  vizPaths::ForceDirectories(FDiretorioDownloads);
}
void TvizNFe::SetDiretorioTemplates(const std::string& aValue) {
  TvizCustomNFe::SetDiretorioTemplates(aValue);
  if (FConversor) FConversor->SetDiretorioTemplates(DiretorioTemplates());
}
void TvizNFe::SetVersaoManual(TVersaoManual aValue) {
  TvizCustomNFe::SetVersaoManual(aValue);
  AtualizarNFeData();
}

// ---- store
void TvizNFe::LoadConfig(const std::string& aConfigFile) {
  if (SectionINI.empty()) SectionINI = "NFE";
  TvizCustomNFe::LoadConfig(aConfigFile);
}
void TvizNFe::LoadConfig(rtl::TMemIniFile* aIniContent) {
  if (SectionINI.empty()) SectionINI = "NFE";
  TvizCustomNFe::LoadConfig(aIniContent);
}
void TvizNFe::SaveConfig(const std::string& aConfigFile) {
  if (SectionINI.empty()) SectionINI = "NFE";
  TvizCustomNFe::SaveConfig(aConfigFile);
}
void TvizNFe::SaveConfig(rtl::TMemIniFile* aIniContent) {
  if (SectionINI.empty()) SectionINI = "NFE";
  TvizCustomNFe::SaveConfig(aIniContent);
}

// Written after the shared keys, each read after them in the same order.
const std::vector<vizConfigStore::TChave<TvizNFe>>& TvizNFe::TabelaConfigNFe() {
  using C = TvizNFe;
  using namespace vizConfigStore::tipos;
  static const std::vector<vizConfigStore::TChave<C>> tabela = {
      {nullptr, "MaxSizeLoteEnvio", T, "500", 1, [](C& c) { return std::to_string(c.MaxSizeLoteEnvio); },
       [](C& c, const std::string& v) {
         int n = 500;
         c.MaxSizeLoteEnvio = rtl::TryStrToInt(v, n) ? n : 500;
       }},
      {nullptr, "DiretorioXmlDestinatario", T, nullptr, 2, [](C& c) { return c.DiretorioXmlDestinatario(); },
       [](C& c, const std::string& v) { c.SetDiretorioXmlDestinatario(v); }, nullptr, nullptr,
       [](C& c) { return c.fDiretorioXmlDestinatario; }},
      {nullptr, "DiretorioDownloads", T, nullptr, 3, [](C& c) { return c.DiretorioDownloads(); },
       [](C& c, const std::string& v) { c.SetDiretorioDownloads(v); }, nullptr, nullptr,
       [](C& c) { return c.FDiretorioDownloads; }},
      {nullptr, "UrlAtualizador", T, nullptr, 4, [](C& c) { return c.UrlAtualizador; },
       [](C& c, const std::string& v) { c.UrlAtualizador = v; }},
  };
  return tabela;
}

void TvizNFe::LerConfiguracoes() {
  TvizCustomNFe::LerConfiguracoes();
  try {
    vizConfigStore::CarregarTabela(*this, ConfigINI(), TabelaConfigNFe(),
                                   vizConfigStore::RegrasDaSecao<TvizNFe>(SectionINI));
  } catch (const std::exception& e) {
    throw EvizNFeConfigException(std::string("Erro ao carregar configurações: ") + e.what(), DiretorioLogErro());
  }
}

void TvizNFe::GravarConfiguracoes() {
  TvizCustomNFe::GravarConfiguracoes();
  vizConfigStore::GravarTabela(*this, ConfigINI(), TabelaConfigNFe(),
                               vizConfigStore::RegrasDaSecao<TvizNFe>(SectionINI));
}

void TvizNFe::CheckConfig() {
  TvizCustomNFe::CheckConfig();
  const std::string pasta = DiretorioXmlDestinatario();
  if (!vizPaths::vizDirectoryExists(pasta) && !vizPaths::ForceDirectories(pasta))
    throw EvizNFeCheckParams::CreateFmt("O caminho configurado para salvar o XMLDestinatario é inválido. %s", {pasta},
                                        DiretorioLogErro());
  if (MaxSizeLoteEnvio <= 0)
    throw EvizNFeCheckParams("O tamanho máximo para o lote está com valor menor que um.", DiretorioLogErro());
}

void TvizNFe::AtualizarNFeData() { TvizCustomNFe::AtualizarNFeData(); }

// ---------------------------------------------------------------------------------------------
// Conversion and signing

vizNFeModel::TvizNFeConverter& TvizNFe::ObterConversor() {
  if (!FConversor) FConversor = std::make_unique<vizNFeModel::TvizNFeConverter>();
  FConversor->SetDiretorioTemplates(DiretorioTemplates());
  FConversor->DiretorioLogErro = DiretorioLogErro();
  return *FConversor;
}

void TvizNFe::ValidarVersaoEsquema(const std::string& aVersaoEsquema) {
  const TVersaoEsquema v = StrToVersaoEsquema(aVersaoEsquema, DiretorioLogErro());
  // The manual version's range of packages; the set of them is made only for the refusal's text.
  TVersaoEsquema de = pl_009o, ate = pl_005a;  // none for a version outside the list
  switch (VersaoManual()) {
    case vm202a: return;
    case vm30: de = pl_005a, ate = pl_005f; break;
    case vm40: de = pl_006e, ate = pl_006j; break;
    case vm50: de = pl_006m, ate = pl_006v; break;
    case vm50a: de = pl_008a, ate = pl_008i2; break;
    case vm60: de = pl_009, ate = pl_009o; break;
  }
  if (v >= de && v <= ate) return;
  TVersoesEsquema aceitas;
  for (int i = de; i <= ate; ++i) aceitas.insert(static_cast<TVersaoEsquema>(i));
  throw EvizNFeVersaoEsquemaException(
      "Versão esquema não condiz com a versão manual definida, utilize ( " + VersoesEsquemaToStr(aceitas) + " ).",
      DiretorioLogErro());
}

std::string TvizNFe::ObterVersaoEnvio() {
  const std::string t = LoadTemplate("pedido_enviarnota.xml");
  const auto p = t.find("versao=");
  if (p == std::string::npos || p + 8 >= t.size())
    throw EvizNFeException("Não foi encontrado o atributo \"versao\" no template: pedido_enviarnota.xml",
                           DiretorioLogErro());
  const char aspa = t[p + 7];
  const auto fim = t.find(aspa, p + 8);
  return t.substr(p + 8, fim - p - 8);
}

std::string TvizNFe::ConverterLoteParaXml(const std::string& ArquivoLoteTxt, vizNFeModel::TLayoutConvKind aLayoutConv,
                                          TVersaoEsquema aVersaoEsquema, bool aExportacao) {
  const TOperacaoPastas operacao(*this);
  AtualizarNFeData();
  ValidarVersaoEsquema(VersaoEsquemaToStr(aVersaoEsquema));
  auto& conv = ObterConversor();
  const std::string versao = ObterVersaoEnvio();
  return conv.ConvertToXml(ArquivoLoteTxt, versao, aLayoutConv, aVersaoEsquema, aExportacao);
}

namespace {
// The Id of the element's start tag read from the text (the notes come from the converter, one
// element each); empty when the tag or the attribute is not there.
std::string IdDoElemento(std::string_view aXml, const std::string& aElemento) {
  const auto ini = aXml.find("<" + aElemento + " ");
  if (ini == std::string::npos) return {};
  const auto fimTag = aXml.find('>', ini);
  const auto id = aXml.find(" Id=\"", ini);
  if (id == std::string::npos || id > fimTag) return {};
  const auto fim = aXml.find('"', id + 5);
  return fim == std::string::npos ? std::string() : std::string(aXml.substr(id + 5, fim - id - 5));
}
}  // namespace

std::string TvizNFe::GerarHashCSRT(const std::string& aCSRT, const std::string& aChave) {
  if (aCSRT.size() != 36) throw EvizNFeCheckParams("aCSRT inválida para gerar a HashCSRT.", DiretorioLogErro());
  return ObterUtils().HashSha1Base64(aCSRT + aChave);
}

std::vector<std::string_view> TvizNFe::PrepararLoteAssinatura(const std::string& aXml, int aNumNotas,
                                                             std::string& aTexto) {
  aTexto = RemoverAcentosListados(aXml, CaracteresRemoverAcentos);
  // The notes are cut once; only a note given its technical responsible's CSRT changes the text,
  // and the notes after it are cut again from the new text.
  std::vector<std::string_view> pecas = TvizNFeXmlUtils::GetNotas(aTexto, false);
  const auto nota = [&pecas](int i) {
    return static_cast<std::size_t>(i) < pecas.size() ? pecas[static_cast<std::size_t>(i)] : std::string_view();
  };
  for (int i = 0; i < aNumNotas; ++i) {
    std::string id = IdDoElemento(nota(i), "infNFe");
    if (id.empty()) id = TvizNFeXmlUtils::GetXMLAttribute(std::string(nota(i)), "infNFe", "Id", DiretorioLogErro());
    if (id.empty()) continue;
    const std::string chave = id.size() > 3 ? id.substr(3) : "";
    if (chave.size() != 44 || !rtl::IsDigits(chave))
      throw EvizSignatureException("Chave inválida, a chave deve conter apenas números, e conter 44 caracteres",
                                   DiretorioLogErro());
    if (IdCSRT.empty() || CSRT.empty() || nota(i).find("<infRespTec>") == std::string::npos) continue;
    const std::string antiga(nota(i));
    const std::string novaNota = PreencherRespTec(antiga, IdCSRT, GerarHashCSRT(CSRT, chave));
    aTexto.replace(aTexto.find(antiga), antiga.size(), novaNota);
    pecas = TvizNFeXmlUtils::GetNotas(aTexto, false);
  }
  pecas.resize(static_cast<std::size_t>(std::max(aNumNotas, 0)));
  return pecas;
}

std::string PreencherRespTec(const std::string& aNota, const std::string& aIdCSRT, const std::string& aHashCSRT) {
  const auto pIni = aNota.find("<infRespTec>");
  const auto pFim = aNota.find("</infRespTec>");
  if (pIni == std::string::npos || pFim == std::string::npos || pFim < pIni) return aNota;
  std::string grupo = aNota.substr(pIni + 12, pFim - pIni - 12);
  auto definir = [&grupo](const std::string& tag, const std::string& valor) {
    const auto a = grupo.find("<" + tag + ">");
    const auto b = grupo.find("</" + tag + ">");
    if (a != std::string::npos && b != std::string::npos && b > a)
      grupo = grupo.substr(0, a) + "<" + tag + ">" + valor + grupo.substr(b);
    else grupo += "<" + tag + ">" + valor + "</" + tag + ">";
  };
  definir("idCSRT", EscapeXml(aIdCSRT));
  definir("hashCSRT", aHashCSRT);
  return aNota.substr(0, pIni + 12) + grupo + aNota.substr(pFim);
}

void TvizNFe::ValidarTipoEmissao(const std::string& aNota) {
  const std::string log = DiretorioLogErro();
  const std::string tpEmis = GetValueTag("tpEmis", aNota);
  if (VersaoManual() >= vm40) {
    if (tpEmis == "1") {
      if (aNota.find("xJust") != std::string::npos || aNota.find("dhCont") != std::string::npos)
        throw EvizNFeException(
            "556 - Rejeição: Justificativa de entrada em contingência não deve ser informada para tipo de emissão "
            "normal",
            log);
    } else if (tpEmis.size() == 1 && tpEmis[0] >= '2' && tpEmis[0] <= '7') {
      if (aNota.find("xJust") == std::string::npos && aNota.find("dhCont") == std::string::npos)
        throw EvizNFeException("557 - Rejeição: A Justificativa de entrada em contingência deve ser informada", log);
      if (rtl::Utf8Length(GetValueTag("xJust", aNota)) < 15)
        throw EvizNFeException("A justificativa para entrada em contingência deve ter no mínimo 15 dígitos.", log);
    } else {
      throw EvizNFeException::CreateFmt("Tipo de emissão (tpEmis) %s não aceito: informe de 1 a 7.",
                                        {tpEmis.empty() ? std::string("vazio") : tpEmis}, log);
    }
  }
  if (ModoOperacao == moSVCAN && tpEmis != "6")
    throw EvizNFeModoOperacaoException("No Modo Operação SVCAN (SVC-AN), o tipo emissão (tpEmis) deve ser igual a 6.",
                                       log);
  if (ModoOperacao == moSVCRS && tpEmis != "7")
    throw EvizNFeModoOperacaoException("No Modo Operação SVCRS (SVC-RS), o tipo emissão (tpEmis) deve ser igual a 7.",
                                       log);
  if (ModoOperacao == moEPEC && tpEmis != "4")
    throw EvizNFeModoOperacaoException("No Modo Operação EPEC, o tipo emissão (tpEmis) deve ser igual a 4.", log);
}

std::string TvizNFe::NormalizarXmlAssinado(std::string aXml) {
  // Only whitespace inside the signature's base64 values may change after signing.
  return LimparBase64Assinatura(std::move(aXml));
}

std::string TvizNFe::PrepararXmlAssinatura(std::string_view aNota) {
  std::string out;
  out.reserve(aNota.size());
  AcrescentarXmlAssinatura(aNota, out);
  return out;
}

void TvizNFe::AcrescentarXmlAssinatura(std::string_view aNota, std::string& out) {
  // One pass: "º" becomes "o", a CR LF pair or a lone CR or LF one blank; the bytes between are
  // copied a run at a time, the next of each of the three bytes found by memchr.
  const std::size_t n = aNota.size();
  auto proximo = [&](char c, std::size_t de) {
    const void* p = de < n ? std::memchr(aNota.data() + de, c, n - de) : nullptr;
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - aNota.data()) : n;
  };
  std::size_t cr = proximo('\r', 0), lf = proximo('\n', 0), c2 = proximo('\xC2', 0), run = 0;
  while (true) {
    const std::size_t i = std::min({cr, lf, c2});
    if (i >= n) break;
    const char c = aNota[i];
    std::size_t depois = i + 1;
    if (c == '\xC2') {
      c2 = proximo('\xC2', i + 1);
      if (i + 1 >= n || aNota[i + 1] != '\xBA') continue;
      depois = i + 2;
    } else if (c == '\r' && i + 1 < n && aNota[i + 1] == '\n') {
      depois = i + 2;
    }
    out.append(aNota, run, i - run);
    out += c == '\xC2' ? 'o' : ' ';
    run = depois;
    if (cr < depois) cr = proximo('\r', depois);
    if (lf < depois) lf = proximo('\n', depois);
  }
  out.append(aNota, run, n - run);
}

std::string TvizNFe::AssinarElemento(const std::string& aXml, const std::string& aElemento) {
  vizGov::TvizGovX& gov = ObterGov();
  gov.Signer.ElementToSign = aElemento;
  std::string id = IdDoElemento(aXml, aElemento);
  if (id.empty()) id = ObterIdNota(aXml, DiretorioLogErro());
  try {
    return NormalizarXmlAssinado(gov.SignXmlById(aXml, id));
  } catch (const std::exception& e) {
    throw EvizSignatureException(e.what(), DiretorioLogErro());
  }
}

std::string TvizNFe::AssinarNota(const std::string& aXML) {
  // One operation: the folders are checked once for the batch, not once per note and step.
  const TOperacaoPastas operacao(*this);
  std::string resultado;
  AtualizarNFeData();
  const std::string log = DiretorioLogErro();
  if (std::all_of(aXML.begin(), aXML.end(), [](unsigned char c) { return c <= ' '; }))
    throw EvizSignatureException("XML informado está vazio ou inválido", log);
  const int n = TvizNFeXmlUtils::GetNumNotas(aXML);
  if (n == 0) throw EvizNFeException("Não foi possível encontrar notas fiscais no arquivo", log);
  if (n > 50) throw EvizNFeMaxSizeException("O Lote não pode possuir mais de 50 notas.", log);
  // The certificate checked is the one that signs every note: read and opened once for the batch.
  const vizGov::TvizGovX::TCertificateOperation certificado(ObterGov());
  ChecarCertificado();
  std::string preparado;
  const std::vector<std::string_view> notas = PrepararLoteAssinatura(aXML, n, preparado);
  const std::string modelo = LoadTemplate("assinar_nota.xml");
  // Where "%s%s" (the note and nothing) are the template's only conversions, the note is written
  // straight into its place, as Format would write it.
  const std::size_t lugar = modelo.find("%s%s");
  const bool direto =
      lugar != std::string::npos && modelo.find('%') == lugar && modelo.find('%', lugar + 4) == std::string::npos;
  for (const std::string_view nota : notas) {
    if (nota.empty()) continue;
    // Line breaks are settled before signing (a text value keeps no CR/LF), so nothing that is
    // signed changes afterwards.
    std::string envelope;
    if (direto) {
      envelope.reserve(modelo.size() + nota.size());
      envelope.append(modelo, 0, lugar);
      AcrescentarXmlAssinatura(nota, envelope);
      envelope.append(modelo, lugar + 4);
    } else {
      envelope = rtl::Format(modelo, {PrepararXmlAssinatura(nota), std::string()});
    }
    ValidarTipoEmissao(envelope);
    std::string assinada = AssinarElemento(envelope, "infNFe");
    if (resultado.empty()) resultado = std::move(assinada);
    else resultado += assinada;
  }
  return resultado;
}

void TvizNFe::ValidarTamanhoArquivoEnvio(const std::string& aLoteNotas) {
  if (aLoteNotas.empty()) throw EvizNFeMaxSizeException("O Lote de NFes informado está vazio", DiretorioLogErro());
  const double kb = static_cast<double>(aLoteNotas.size()) / 1000.0;
  if (kb > MaxSizeLoteEnvio)
    throw EvizNFeMaxSizeException::CreateFmt("O Lote de NFes possui %s KB ultrapassando o limite de %s KB.",
                                             {rtl::FloatToStr(kb), std::to_string(MaxSizeLoteEnvio)},
                                             DiretorioLogErro());
}

std::string TvizNFe::ValidarLoteParaEnvio(const std::string& aNumLote, const std::string& aLoteNotas) {
  const TOperacaoPastas operacao(*this);
  std::string notas = rtl::StringReplace(aLoteNotas, "\n", "", rtl::rfReplaceAll);
  notas = rtl::StringReplace(notas, "\r", "", rtl::rfReplaceAll);
  const std::string lote = rtl::Format(LoadTemplate("pedido_enviarnota.xml"), {aNumLote, notas, std::string()});
  ChecarCertificado();
  if (ObterUtils().RemoveAccents(aNumLote) != aNumLote)
    throw EvizNFeCheckParams::CreateFmt("Numero do Lote não pode conter acento: %s", {aNumLote}, DiretorioLogErro());
  ValidarTamanhoArquivoEnvio(aLoteNotas);
  if (!IsSignedXml(aLoteNotas)) throw EvizSignatureException("A nota não possui assinatura", DiretorioLogErro());
  if (ValidarEsquemaAntesEnvio) ValidarEsquemaXml(lote, "ENVIO");
  return lote;
}

void TvizNFe::ValidarEsquemaXml(const std::string& aXml, const std::string& aComando) {
  const TOperacaoPastas operacao(*this);
  const std::string log = DiretorioLogErro();
  vizGov::TvizGovX& gov = ObterGov();
  try {
    if (aXml.find("schemaLocation") != std::string::npos) {
      gov.ValidateSchemaByDirectory(aXml, DiretorioEsquemas());
      return;
    }
    gov.ValidateSchema(aXml, GetNameSpaceNFe(),
                       EsquemaMapeado<EvizFileNotFoundException, EvizCheckParams>(DiretorioEsquemas(), aComando, log));
    ErrosValidador().Clear();
  } catch (const std::exception& e) {
    ErrosValidador().Clear();
    for (const auto& l : gov.GetValidatorErrors()) ErrosValidador().Add(l);
    throw EvizSchemaValidationException(e.what(), log);
  }
}

void TvizNFe::GravarArquivoPonteiro(const std::string& aNome, const std::string& aLogEnvio) {
  const std::string pasta = DiretorioXmlDestinatario();
  vizPaths::ForceDirectories(pasta);
  ObterUtils().SaveToFile("env-lot=" + aLogEnvio, pasta + aNome);
}

void TvizNFe::GravarPonteirosLote(const std::string& aLogEnvio) {
  if (!SalvarLogsEmDisco) return;
  rtl::TStringList chaves;
  vizXMLLogs::TvizNFeXMLLogs::ListaChavesLogEnv(DiretorioLog() + aLogEnvio, &chaves, DiretorioLog(),
                                                DiretorioLogErro());
  // The batch's pointers go to disk together (the same files GravarArquivoPonteiro writes one by one).
  const std::string pasta = DiretorioXmlDestinatario();
  std::vector<std::pair<std::string, std::string>> arquivos;
  for (const auto& chave : chaves.Lines())
    if (chave.size() == 44 && rtl::IsDigits(chave))
      arquivos.emplace_back(vizPaths::MapPath(pasta + chave), "env-lot=" + aLogEnvio);
  if (arquivos.empty()) return;
  vizPaths::ForceDirectories(pasta);
  try {
    rtl::SaveFilesBytes(arquivos);
  } catch (const rtl::EFCreateError&) {
    // Nothing was replaced: one by one, as a single write does, so that a lasting failure is told
    // as it is there.
    for (const auto& chave : chaves.Lines())
      if (chave.size() == 44 && rtl::IsDigits(chave)) GravarArquivoPonteiro(chave, aLogEnvio);
  }
}

std::string TvizNFe::EnviarNF(const std::string& aNumLote, const std::string& aLoteNotas, bool aCompactado) {
  const TOperacaoPastas operacao(*this);
  if (rtl::Trim(aLoteNotas).empty())
    throw EvizNFeCheckParams("Favor preencher o parâmetro aLoteNotas", DiretorioLogErro());
  AtualizarNFeData();
  UpdateIniServidores();
  const std::string lote = ValidarLoteParaEnvio(aNumLote, aLoteNotas);
  // Callers repeat batch numbers: the send log this batch's queries read is this batch's own.
  const std::string idLog = IdLogUnico(aNumLote, {"env-lot", "rec"});
  const std::string envLog = ObterUtils().GetLogFileName("env-lot", idLog);
  GravarLogXml(lote, "env-lot", envLog, aNumLote);
  GravarPonteirosLote(envLog);
  std::string resposta;
  try {
    resposta = ObterServico().EnviarNF(aNumLote, lote, aCompactado);
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao enviar NF-e: ") + e.what(), DiretorioLogErro());
  }
  GravarLogXml(resposta, "rec", ObterUtils().GetLogFileName("rec", idLog), aNumLote);
  const std::string recibo = ObterNumeroRecibo(resposta);
  if (!recibo.empty() && SalvarLogsEmDisco && recibo.size() == 15 && rtl::IsDigits(recibo))
    GravarArquivoPonteiro(recibo, envLog);
  return resposta;
}

std::string TvizNFe::EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota, bool aCompactado) {
  const TOperacaoPastas operacao(*this);
  if (VersaoManual() < vm50a)
    throw EvizNFeException("Só é possível fazer o envio síncrono de NF-e com versão manual 5.0a ou superior.", "");
  if (rtl::Trim(aLoteNota).empty())
    throw EvizNFeCheckParams("Favor preencher o parâmetro aLoteNota", DiretorioLogErro());
  if (TvizNFeXmlUtils::GetNumNotas(aLoteNota) > 1)
    throw EvizNFeCheckParams("O lote de notas para envio síncrono deve conter somente uma NF-e", DiretorioLogErro());
  AtualizarNFeData();
  UpdateIniServidores();
  std::string lote = ValidarLoteParaEnvio(aNumLote, aLoteNota);
  if (auto p = rtl::Pos("<indsinc>0</indsinc>", rtl::LowerCase(lote)); p > 0)
    lote.replace(p - 1, 20, "<indSinc>1</indSinc>");
  const std::string chave = ExtrairChaveNFe(aLoteNota);
  const std::string idLog = IdLogUnico(chave, {"env-sinc-lot", "env-sinc-ret"});
  const std::string envLog = ObterUtils().GetLogFileName("env-sinc-lot", idLog);
  GravarLogXml(lote, "env-sinc-lot", envLog, chave);
  GravarPonteirosLote(envLog);
  std::string resposta, cStat;
  try {
    resposta = ObterServico().EnviarNFSincrono(aNumLote, lote, aCompactado);
    cStat = ObterUtils().GetValueTag("cStat", resposta, "infProt");
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao enviar NF-e (síncrono): ") + e.what(), DiretorioLogErro());
  }
  const std::string retLog = ObterUtils().GetLogFileName("env-sinc-ret", idLog);
  GravarLogXml(resposta, "rec-sinc", retLog, chave);
  if (SalvarLogsEmDisco && (cStat == "100" || cStat == "110" || cStat == "301" || cStat == "302" || cStat == "150"))
    GerarXmlDestinatarioChave(chave, retLog);
  return resposta;
}

std::unique_ptr<vizNFeModel::TvizNFeDataSets> TvizNFe::ConverteXmlParaDataSet(const std::string& aXml,
                                                                              TVersaoEsquema aVersaoEsquema) {
  // A text that is a document (its first character past a byte-order mark and blanks is '<') is the
  // document, whatever file its text might also name; any other text naming a file is that file,
  // whose bytes never reach the error (a file that is no XML is refused by its name alone).
  const auto pareceXml = [this](const std::string& t) {
    const std::string semBom = ObterUtils().RemoveBOM(t);
    return rtl::TrimLeftSet(semBom, rtl::kBrancosLinha).substr(0, 1) == "<";
  };
  const std::string caminho = pareceXml(aXml) ? std::string() : vizPaths::MapPath(aXml);
  const bool arquivo = !caminho.empty() && vizPaths::FileExists(caminho);
  const std::string xml = arquivo ? ObterUtils().LoadFromFile(caminho) : aXml;
  if (arquivo && !pareceXml(xml))
    throw EvizNFeDataSetException("Ocorreu um erro durante a conversão do XML com a seguinte mensagem: o arquivo \"" +
                                      caminho + "\" não contém um documento XML.",
                                  DiretorioLogErro());
  TVersaoEsquema versao = aVersaoEsquema;
  if (versao == pl_006s) {
    if (rtl::ContainsText(xml, "versao=\"4.00\"")) versao = pl_009o;
    else if (rtl::ContainsText(xml, "versao=\"3.10\"")) versao = pl_008i2;
  }
  try {
    return vizNFeModel::ConvertXmlToDataSet(ObterConversor(), xml, "", versao, false);
  } catch (const std::exception& e) {
    throw EvizNFeDataSetException(
        std::string("Ocorreu um erro durante a conversão do XML com a seguinte mensagem: ") + e.what(),
        DiretorioLogErro());
  }
}

void TvizNFe::ValidarLoteItem(const std::string&, const std::string&) {
  throw EvizNFeDeprecatedException(
      "O método ValidarLoteItem está obsoleto. Utilize: ValidarLoteParaEnvio ou AuditarXml", DiretorioLogErro());
}

}  // namespace vizNFe
