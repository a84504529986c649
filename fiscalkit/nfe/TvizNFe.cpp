#include "fiscalkit/nfe/TvizNFe.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"
#include "fiscalkit/foundation/vizXmlDestinatario.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "fiscalkit/nfe_model/TvizControllerRulesNFe.h"
#include "fiscalkit/nfe_model/TvizNFeConvXmlToDataset.h"
#include "platform/rtl/Accents.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StrUtils.h"

namespace fs = std::filesystem;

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
  TVersoesEsquema aceitas;
  auto faixa = [&](TVersaoEsquema a, TVersaoEsquema b) {
    for (int i = a; i <= b; ++i) aceitas.insert(static_cast<TVersaoEsquema>(i));
  };
  switch (VersaoManual()) {
    case vm202a: return;
    case vm30: faixa(pl_005a, pl_005f); break;
    case vm40: faixa(pl_006e, pl_006j); break;
    case vm50: faixa(pl_006m, pl_006v); break;
    case vm50a: faixa(pl_008a, pl_008i2); break;
    case vm60: faixa(pl_009, pl_009o); break;
  }
  if (!aceitas.count(v))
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
  AtualizarNFeData();
  ValidarVersaoEsquema(VersaoEsquemaToStr(aVersaoEsquema));
  auto& conv = ObterConversor();
  const std::string versao = ObterVersaoEnvio();
  return conv.ConvertToXml(ArquivoLoteTxt, versao, aLayoutConv, aVersaoEsquema, aExportacao);
}

namespace {
// The Id of the element's start tag read from the text (the notes come from the converter, one
// element each); empty when the tag or the attribute is not there.
std::string IdDoElemento(const std::string& aXml, const std::string& aElemento) {
  const auto ini = aXml.find("<" + aElemento + " ");
  if (ini == std::string::npos) return {};
  const auto fimTag = aXml.find('>', ini);
  const auto id = aXml.find(" Id=\"", ini);
  if (id == std::string::npos || id > fimTag) return {};
  const auto fim = aXml.find('"', id + 5);
  return fim == std::string::npos ? std::string() : aXml.substr(id + 5, fim - id - 5);
}
}  // namespace

std::string TvizNFe::GerarHashCSRT(const std::string& aCSRT, const std::string& aChave) {
  if (aCSRT.size() != 36) throw EvizNFeCheckParams("aCSRT inválida para gerar a HashCSRT.", DiretorioLogErro());
  return ObterUtils().HashSha1Base64(aCSRT + aChave);
}

std::string TvizNFe::PrepararLoteAssinatura(const std::string& aXml, int aNumNotas) {
  std::string texto = RemoverAcentosListados(aXml, CaracteresRemoverAcentos);
  for (int i = 0; i < aNumNotas; ++i) {
    const std::string nota = TvizNFeXmlUtils::GetNota(i, texto, false);
    std::string id = IdDoElemento(nota, "infNFe");
    if (id.empty()) id = TvizNFeXmlUtils::GetXMLAttribute(nota, "infNFe", "Id", DiretorioLogErro());
    if (id.empty()) continue;
    const std::string chave = id.size() > 3 ? id.substr(3) : "";
    if (chave.size() != 44 || !rtl::IsDigits(chave))
      throw EvizSignatureException("Chave inválida, a chave deve conter apenas números, e conter 44 caracteres",
                                   DiretorioLogErro());
    if (IdCSRT.empty() || CSRT.empty() || nota.find("<infRespTec>") == std::string::npos) continue;
    const std::string novaNota = PreencherRespTec(nota, IdCSRT, GerarHashCSRT(CSRT, chave));
    texto.replace(texto.find(nota), nota.size(), novaNota);
  }
  return texto;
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

std::string TvizNFe::NormalizarXmlAssinado(const std::string& aXml) {
  // Only whitespace inside the signature's base64 values may change after signing.
  return LimparBase64Assinatura(aXml);
}

std::string TvizNFe::PrepararXmlAssinatura(const std::string& aNota) {
  // One pass: "º" becomes "o", a CR LF pair or a lone CR or LF one blank; the bytes between are
  // copied a run at a time, the next of each of the three bytes found by memchr.
  std::string out;
  out.reserve(aNota.size());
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
  return out;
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
  std::string resultado;
  AtualizarNFeData();
  const std::string log = DiretorioLogErro();
  if (rtl::Trim(aXML).empty()) throw EvizSignatureException("XML informado está vazio ou inválido", log);
  const int n = TvizNFeXmlUtils::GetNumNotas(aXML);
  if (n == 0) throw EvizNFeException("Não foi possível encontrar notas fiscais no arquivo", log);
  if (n > 50) throw EvizNFeMaxSizeException("O Lote não pode possuir mais de 50 notas.", log);
  ChecarCertificado();
  const std::string preparado = PrepararLoteAssinatura(aXML, n);
  const std::string modelo = LoadTemplate("assinar_nota.xml");
  for (int i = 0; i < n; ++i) {
    std::string nota = TvizNFeXmlUtils::GetNota(i, preparado, false);
    if (nota.empty()) continue;
    // Line breaks are settled before signing (a text value keeps no CR/LF), so nothing that is
    // signed changes afterwards.
    nota = PrepararXmlAssinatura(nota);
    const std::string envelope = rtl::Format(modelo, {nota, std::string()});
    ValidarTipoEmissao(envelope);
    resultado += AssinarElemento(envelope, "infNFe");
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

// ---------------------------------------------------------------------------------------------
// Recipient files made by queries

void TvizNFe::GerarXmlDestinatarioChave(const std::string& aChave, const std::string& aLogName) {
  const std::string pasta = DiretorioXmlDestinatario();
  if (aChave.size() != 44 || !rtl::IsDigits(aChave) || !vizPaths::FileExists(pasta + aChave)) return;
  vizXmlDestinatario::TvizNFeXmlDestinatario b;
  b.OnXmlDestinatario = [this](const std::string& f) {
    if (OnXmlDestinatario) OnXmlDestinatario(f);
  };
  b.Template = LoadTemplate("envioxml_dest.xml");
  b.SetChaveNFe(aChave);
  b.DiretorioXmlDestinatario = pasta;
  b.DiretorioLog = DiretorioLog();
  b.LogConsChave = DiretorioLog() + aLogName;
  b.SalvarComo = pasta + aChave + "-nfe.xml";
  b.GerarXmlDestinatario(aChave, DiretorioLogErro());
}

void TvizNFe::GerarXmlDestinatarioRecibo(const std::string& aRecibo, const std::string& aLogName) {
  CheckConfig();
  if (aLogName.empty()) throw EvizCheckParams("Log de consulta de Recibo não informado", DiretorioLogErro());
  vizXmlDestinatario::TvizNFeXmlDestinatario b;
  b.OnXmlDestinatario = [this](const std::string& f) {
    if (OnXmlDestinatario) OnXmlDestinatario(f);
  };
  b.Template = LoadTemplate("envioxml_dest.xml");
  b.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  b.DiretorioLog = DiretorioLog();
  b.LogConsRec = DiretorioLog() + aLogName;
  b.GerarXmlDestinatario(aRecibo, DiretorioLogErro());
}

std::string TvizNFe::GerarXMLEnvioDestinatario(const std::string& aIdNFe, const std::string& aLogEnvLote,
                                               const std::string& aLogConsReciboOuChave,
                                               const std::string& aSalvarComo) {
  AtualizarNFeData();
  if (aLogConsReciboOuChave.empty())
    throw EvizCheckParams("Log de consulta de Recibo não informado", DiretorioLogErro());
  vizXmlDestinatario::TvizNFeXmlDestinatario b;
  b.Template = LoadTemplate("envioxml_dest.xml");
  b.SetChaveNFe(aIdNFe);
  b.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  b.DiretorioLog = DiretorioLog();
  b.LogEnvio = vizXMLLogs::TvizNFeXMLLogs::LoadLog(aLogEnvLote, DiretorioLog());
  const std::string resposta =
      rtl::UpperCase(vizXMLLogs::TvizNFeXMLLogs::LoadLog(aLogConsReciboOuChave, DiretorioLog()));
  if (resposta.find("RETCONSRECINFE") != std::string::npos) b.LogConsRec = aLogConsReciboOuChave;
  else if (resposta.find("RETCONSSITNFE") != std::string::npos || resposta.find("RETENVINFE") != std::string::npos)
    b.LogConsChave = aLogConsReciboOuChave;
  b.SalvarLogsEmDisco = SalvarLogsEmDisco;
  b.SalvarComo = aSalvarComo;
  return ObterUtils().RemoveBOM(b.GerarXmlDestinatario());
}

std::string TvizNFe::GerarXMLCancelamentoDestinatario(const std::string& aIDNFe, const std::string& aContentLogPedCanc,
                                                      const std::string& aContentLogRetCanc,
                                                      const std::string& aSalvarComo) {
  return vizXmlCancelamentoDestinatario::MontarXmlCancelamentoDestinatario(
      aIDNFe, aContentLogPedCanc, aContentLogRetCanc, DiretorioLog(), DiretorioTemplates(), UF(),
      DiretorioXmlDestinatario(), aSalvarComo, VersaoManual(), DiretorioLogErro());
}

std::string TvizNFe::GerarXMLInutilizacaoDestinatario(const std::string& aIdInut, const std::string& aEnvioInutilizacao,
                                                      const std::string& aRetornoInutilizacao,
                                                      const std::string& aSalvarComo) {
  return vizXmlCancelamentoDestinatario::MontarXmlInutilizacaoDestinatario(
      aIdInut, aEnvioInutilizacao, aRetornoInutilizacao, DiretorioLog(), DiretorioTemplates(), UF(),
      DiretorioXmlDestinatario(), aSalvarComo, VersaoManual(), DiretorioLogErro());
}

bool TvizNFe::ValidarArquivoXmlDestinatario(const std::string& aXml, rtl::TStringList* aErrorList) {
  return vizXmlDestinatario::ValidarArquivoXmlDestinatario(
      aXml,
      [&] {
        ObterGov().ValidateSchema(aXml, GetNameSpaceNFe(),
                                  EsquemaMapeado<EvizFileNotFoundException, EvizCheckParams>(
                                      DiretorioEsquemas(), "XMLDESTINATARIO", DiretorioLogErro()));
      },
      aErrorList);
}

std::string TvizNFe::FormatarXmlInutilizacaoDestinatario(const std::string& aRetorno, const std::string& aPedido) {
  return rtl::Format(LoadTemplate("inutxml_dest.xml"), {aPedido, aRetorno});
}

// ---------------------------------------------------------------------------------------------
// Queries

std::string TvizNFe::StatusDoServico() {
  AtualizarNFeData();
  UpdateIniServidores();
  ChecarCertificado();
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_Status();
  ValidarEsquemaXml(pedido, "STATUS");
  GravarLogXml(pedido, "ped-sta", "", "");
  std::string resposta;
  try {
    resposta = servico.StatusDoServico();
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao consultar status do serviço: ") + e.what(), DiretorioLogErro());
  }
  GravarLogXml(resposta, "sta", "", "");
  return resposta;
}

std::string TvizNFe::ConsultarNF(const std::string& aNotaID) { return ConsultarNF(aNotaID, nullptr); }

std::string TvizNFe::ConsultarNF(const std::string& aNotaID, std::string* aErroDestinatario) {
  AtualizarNFeData();
  UpdateIniServidores();
  ChecarCertificado();
  if (ObterUtils().RemoveAccents(aNotaID) != aNotaID)
    throw EvizNFeCheckParams::CreateFmt("ID da Nota não pode conter acentos: %s", {aNotaID}, DiretorioLogErro());
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_ConsultarNF(aNotaID);
  ValidarEsquemaXml(pedido, "CONSULTANF");
  std::string resposta;
  try {
    resposta = servico.ConsultarNF(aNotaID);
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao consultar NF-e: ") + e.what(), DiretorioLogErro());
  }
  GravarLogXml(pedido, "ped-sit", "", aNotaID);
  const std::string logSit = GravarLogXml(resposta, "sit", "", aNotaID);
  const std::string cStat = GetValueTag("cStat", resposta);
  if (SalvarLogsEmDisco && (cStat == "100" || cStat == "110" || cStat == "301" || cStat == "302" || cStat == "150")) {
    try {
      GerarXmlDestinatarioChave(aNotaID, logSit);
    } catch (const std::exception& e) {
      if (!aErroDestinatario) throw;
      *aErroDestinatario = e.what();
    }
  }
  if (SalvarLogsEmDisco && (cStat == "101" || cStat == "151" || cStat == "155"))
    GravarEventoRegistrado(aNotaID, resposta, "110111", {"135", "155"}, "-caneve.xml");
  // An EPEC registered by the national environment whose answer was lost: the key's query gives it.
  if (SalvarLogsEmDisco) GravarEventoRegistrado(aNotaID, resposta, "110140", {"136"}, "-epec.xml");
  return resposta;
}

void TvizNFe::GravarEventoRegistrado(const std::string& aChave, const std::string& aConsulta,
                                     const std::string& aTipo, std::initializer_list<const char*> aSituacoes,
                                     const std::string& aSufixo) {
  // A registered event of the key whose file is missing (its answer was lost and the note is settled
  // by this query): the authority's registered event is the file.
  if (aChave.size() != 44 || !rtl::IsDigits(aChave)) return;
  const std::string arquivo = DiretorioXmlDestinatario() + aChave + aSufixo;
  if (vizPaths::FileExists(arquivo)) return;
  for (const std::string& proc : EventosRegistrados(aConsulta)) {
    // The event carries no cStat: the first is its answer's.
    const std::string ret = GetValueTag("cStat", proc);
    if (GetValueTag("tpEvento", proc) != aTipo || GetValueTag("chNFe", proc) != aChave ||
        std::none_of(aSituacoes.begin(), aSituacoes.end(), [&ret](const char* c) { return ret == c; }))
      continue;
    try {
      vizPaths::ForceDirectories(DiretorioXmlDestinatario());
      vizPaths::SaveToFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + proc, arquivo);
    } catch (const std::exception& e) {
      EvizNFeException registro(rtl::Format("Não foi possível gravar o arquivo do evento %s: %s",
                                            {arquivo, std::string(e.what())}),
                                DiretorioLogErro());
    }
    return;
  }
}

std::string TvizNFe::ConsultarRecibo(const std::string& aNumRecibo) {
  AtualizarNFeData();
  UpdateIniServidores();
  ChecarCertificado();
  if (aNumRecibo.size() != 15)
    throw EvizNFeCheckParams::CreateFmt("Número do Recibo deve ter exatamente 15 dígitos: %s", {aNumRecibo},
                                        DiretorioLogErro());
  if (ObterUtils().RemoveAccents(aNumRecibo) != aNumRecibo)
    throw EvizNFeCheckParams::CreateFmt("Número do Recibo não pode conter acentos: %s", {aNumRecibo},
                                        DiretorioLogErro());
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_ConsultaRecibo(aNumRecibo);
  ValidarEsquemaXml(pedido, "CONSULTARECIBO");
  GravarLogXml(pedido, "ped-rec", "", aNumRecibo);
  std::string resposta;
  try {
    resposta = servico.ConsultarRecibo(aNumRecibo);
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao consultar recibo: ") + e.what(), DiretorioLogErro());
  }
  const std::string logRec = GravarLogXml(resposta, "pro-rec", "", aNumRecibo);
  const std::string cStat = GetValueTag("cStat", resposta);
  if (SalvarLogsEmDisco && (cStat == "104" || cStat == "110" || cStat == "301" || cStat == "302"))
    GerarXmlDestinatarioRecibo(aNumRecibo, logRec);
  return resposta;
}

std::string TvizNFe::CalculaChaveInutilizacao(const std::string& aAno, const std::string& aCNPJCPF,
                                              const std::string& aModelo, const std::string& aSerie,
                                              const std::string& aNFIni, const std::string& aNFFin) {
  AtualizarNFeData();
  const std::string log = DiretorioLogErro();
  if (const std::string erro = vizCodes::ErroCamposInutilizacao(aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin);
      !erro.empty())
    throw EvizNFeCheckParams(erro, log);
  const std::time_t agora = std::time(nullptr);
  std::tm tm{};
  localtime_r(&agora, &tm);
  const int anoAtual = (tm.tm_year + 1900) % 100;
  const int ano = static_cast<int>(rtl::StrToInt64(aAno));
  if (ano < 6 || ano > anoAtual)
    throw EvizNFeCheckParams::CreateFmt("O Ano da Inutilização deve ser entre %s e %s",
                                        {std::string("06"), vizPaths::Czro(std::to_string(anoAtual), 2)}, log);
  if (aSerie.size() >= 4) throw EvizNFeCheckParams("A Série do Documento Fiscal não pode ser maior que 999", log);
  const std::string documento = aCNPJCPF.size() == 11 ? "000" + aCNPJCPF : aCNPJCPF;
  auto& u = ObterUtils();
  const std::string uf = CodigoUF(UF());
  if (VersaoManual() >= vm40) {
    if (aAno.size() != 2)
      throw EvizNFeIDInutilizacao("O Ano informado na Inutilização deve possuir exatamente 2 dígitos.", log);
    return uf + aAno + documento + aModelo + u.Czro(aSerie, 3) + u.Czro(aNFIni, 9) + u.Czro(aNFFin, 9);
  }
  return uf + documento + aModelo + u.Czro(aSerie, 3) + u.Czro(aNFIni, 9) + u.Czro(aNFFin, 9);
}

std::string TvizNFe::InutilizarNF(const std::string&, const std::string& aAno, const std::string& aCNPJCPF,
                                  const std::string& aModelo, const std::string& aSerie, const std::string& aNFIni,
                                  const std::string& aNFFin, const std::string& aJustificativa) {
  AtualizarNFeData();
  fErroArquivoInutilizacao.clear();
  const std::string notaID = CalculaChaveInutilizacao(aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin);
  ChecarCertificado();
  const std::string log = DiretorioLogErro();
  if (rtl::Utf8Length(aJustificativa) < 15)
    throw EvizNFeCheckParams::CreateFmt("Justificativa deve conter no mínimo 15 caracteres: %s", {aJustificativa}, log);
  std::int64_t ini = 0, fim = 0;
  if (rtl::TryStrToInt64(aNFIni, ini) && rtl::TryStrToInt64(aNFFin, fim) && fim - ini > 10000)
    throw EvizNFeRuleException(
        "[I04]: 201 - Rejeição: Número máximo de numeração a inutilizar ultrapassou o limite (10000).", log);
  const std::string documento = VersaoManual() == vm60 ? MontarTagCNPJCPF(true, aCNPJCPF) : aCNPJCPF;
  const std::string inf = rtl::Format(LoadTemplate("infinut_inutilizarnf.xml"),
                                      {"ID" + notaID, AmbienteToStr(Ambiente), CodigoUF(UF()), aAno, documento, aModelo,
                                       aSerie, aNFIni, aNFFin, EscapeXml(aJustificativa)});
  std::string texto = rtl::Format(LoadTemplate("assinar_inutilizacao.xml"), {inf, std::string()});
  texto = RemoverAcentosListados(texto, CaracteresRemoverAcentos);
  const std::string assinado = AssinarElemento(texto, "infInut");
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_InutilizarNF(assinado);
  // Every voiding request is checked against its schema, a CPF issuer's too.
  ValidarEsquemaXml(pedido, "INUTILIZACAO");
  const std::string id = aAno + aCNPJCPF + aModelo + aSerie + aNFIni + aNFFin;
  GravarLogXml(pedido, "ped-inu", "", id);
  std::string resposta;
  try {
    resposta = servico.InutilizarNF(pedido);
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao inutilizar NF-e: ") + e.what(), log);
  }
  if (SalvarLogsEmDisco && GetValueTag("cStat", resposta) == "102") {
    // A file that cannot be written does not undo the voiding: the answer is returned and the
    // failure is logged and kept for the caller.
    const std::string arquivo = DiretorioXmlDestinatario() + notaID + "-inut.xml";
    try {
      vizPaths::ForceDirectories(DiretorioXmlDestinatario());
      vizPaths::SaveToFile(FormatarXmlInutilizacaoDestinatario(vizXmlCancelamentoDestinatario::LimparLog(resposta),
                                                               vizXmlCancelamentoDestinatario::LimparLog(pedido)),
                           arquivo);
    } catch (const std::exception& e) {
      fErroArquivoInutilizacao =
          rtl::Format("Não foi possível gravar o arquivo da inutilização %s: %s", {arquivo, std::string(e.what())});
      EvizNFeException registro(fErroArquivoInutilizacao, log);
    }
  }
  GravarLogXml(resposta, "inu", "", id);
  return resposta;
}

std::string TvizNFe::ConsultarCadastro(const std::string& aDocumento, const std::string& aTpDocumento,
                                       const std::string& aUF) {
  const std::string uf = aUF.empty() ? UF() : aUF;
  AtualizarNFeData();
  ChecarCertificado();
  auto& servico = ObterServico();
  TNFeData& d = NFeData();
  const std::string ufSalva = d.UF, localSalvo = d.LocalCode;
  const TVersaoManual versaoSalva = d.VersaoManual;
  struct Restaurar {
    TNFeData& d;
    std::string uf, local;
    TVersaoManual vm;
    ~Restaurar() {
      d.UF = uf;
      d.LocalCode = local;
      d.VersaoManual = vm;
    }
  } restaurar{d, ufSalva, localSalvo, versaoSalva};
  d.UF = rtl::UpperCase(uf);
  d.LocalCode = CodigoUF(d.UF);
  if (rtl::Trim(servico.GetWSAddress("CadConsulta4", false)).empty() &&
      !servico.GetWSAddress("CadConsulta3", false).empty())
    d.VersaoManual = vm50a;
  const std::string log = DiretorioLogErro();
  if (aTpDocumento != "CNPJ" && aTpDocumento != "CPF" && aTpDocumento != "IE")
    throw EvizCheckParams::CreateFmt("Tipo de Documento: %s inválido. Informe: [CNPJ, CPF ou IE]", {aTpDocumento}, log);
  if (aTpDocumento == "CNPJ" && aDocumento.size() != 14)
    throw EvizCheckParams::CreateFmt("O CNPJ %s deve conter exatamente 14 dígitos.", {aDocumento}, log);
  if (aTpDocumento == "CPF" && aDocumento.size() != 11)
    throw EvizCheckParams::CreateFmt("O CPF %s deve conter exatamente 11 dígitos.", {aDocumento}, log);
  if (aTpDocumento == "IE" && aDocumento.size() < 3)
    throw EvizCheckParams::CreateFmt("A Inscrição Estadual %s deve conter pelo menos 3 dígitos.", {aDocumento}, log);
  const std::string tag = "<" + aTpDocumento + ">" + EscapeXml(aDocumento) + "</" + aTpDocumento + ">";
  const std::string pedido = servico.GetPedido_ConsultaCadastro(d.UF, tag);
  ValidarEsquemaXml(pedido, "CONSULTACADASTRO");
  std::string resposta;
  try {
    resposta = servico.ConsultarCadastro(d.UF, tag);
  } catch (const std::exception& e) {
    const std::string msg = e.what();
    if (rtl::ContainsText(msg, "Servidor para CadConsulta3 não definido no arquivo") ||
        rtl::ContainsText(msg, "Servidor para CadConsulta4 não definido no arquivo"))
      throw EvizNFeException::CreateFmt("A UF %s não possui serviço definido para ConsultarCadastro.", {uf}, log);
    throw EvizNFeException("Erro ao consultar cadastro: " + msg, log);
  }
  GravarLogXml(pedido, "ped-cad", "", aDocumento);
  GravarLogXml(resposta, "cad", "", aDocumento);
  return resposta;
}

std::string TvizNFe::ConsultarGTIN(const std::string& aGTIN) {
  AtualizarNFeData();
  ChecarCertificado();
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_ConsultaGTIN(EscapeXml(aGTIN));
  ValidarEsquemaXml(pedido, "CONSULTAGTIN");
  GravarLogXml(pedido, "ped-gtin", "", aGTIN);
  std::string resposta;
  try {
    resposta = servico.ConsultarGTIN(EscapeXml(aGTIN));
  } catch (const std::exception& e) {
    throw EvizNFeException(std::string("Erro ao consultar GTIN: ") + e.what(), DiretorioLogErro());
  }
  GravarLogXml(resposta, "gtin", ObterUtils().GetLogFileName("gtin", aGTIN), aGTIN);
  return resposta;
}

std::string TvizNFe::CalculaChaveNFe(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJCPF,
                                     const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                                     const std::string& aCodSistema, const std::string& aTpEmis) {
  AtualizarNFeData();
  if (VersaoManual() >= vm40)
    return MontarChaveNFe(aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aTpEmis, aCodSistema, "");
  return MontarChaveNFeLayoutAntigo(aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aCodSistema, "");
}

std::string TvizNFe::CancelarNF(const std::string&, const std::string&, const std::string&) {
  throw EvizNFeDeprecatedException("O método CancelarNF está obsoleto. Utilize: CancelarNFeEvento", DiretorioLogErro());
}

std::string TvizNFe::GerarNotasAleatorias(int, const std::string&) {
  throw EvizNFeDeprecatedException("O método GerarNotasAleatorias está obsoleto.", DiretorioLogErro());
}

// ---------------------------------------------------------------------------------------------
// Logs and certificates

void TvizNFe::ListarLogs(rtl::TStringList* aList, TLogFilter aFilter, const std::string& aCustomFilter) {
  if (!aList) throw EvizNFeCheckParams("Parâmetro aList não foi instanciado (nil).", DiretorioLogErro());
  const std::string pasta = DiretorioLog();
  if (pasta.empty() || !vizPaths::ForceDirectories(pasta))
    throw EvizNFeLogException::CreateFmt("Diretório de log não pode ser criado ou está vazio: %s", {pasta},
                                         DiretorioLogErro());
  static const char* kMascaras[] = {"*.xml",         "*-nfe.xml",     "*-env-lot.xml", "*-rec.xml",     "*-ped-rec.xml",
                                    "*-pro-rec.xml", "*-den.xml",     "*-ped-can.xml", "*-can.xml",     "*-ped-inu.xml",
                                    "*-inu.xml",     "*-ped-sit.xml", "*-sit.xml",     "*-ped-sta.xml", "*-sta.xml"};
  std::string mascara = aFilter == lfCustom ? aCustomFilter : kMascaras[aFilter];
  if (!rtl::Trim(aCustomFilter).empty() && aFilter != lfCustom) mascara = "*" + aCustomFilter + mascara;
  aList->Clear();
  // The mask holds "*" wildcards only: match by pieces in order.
  auto casa = [](const std::string& nome, const std::string& m) {
    std::vector<std::string> partes = rtl::SplitString(m, "*");
    std::size_t pos = 0;
    for (std::size_t i = 0; i < partes.size(); ++i) {
      const std::string& p = partes[i];
      if (p.empty()) continue;
      if (i == 0) {
        if (nome.compare(0, p.size(), p) != 0) return false;
        pos = p.size();
      } else if (i == partes.size() - 1) {
        return nome.size() >= pos + p.size() && nome.compare(nome.size() - p.size(), p.size(), p) == 0;
      } else {
        pos = nome.find(p, pos);
        if (pos == std::string::npos) return false;
        pos += p.size();
      }
    }
    return true;
  };
  for (const auto& e : fs::directory_iterator(pasta)) {
    const std::string nome = e.path().filename().string();
    if (casa(nome, mascara)) aList->Add(pasta + nome);
  }
}

std::string TvizNFe::LerLog(const std::string& aPathArquivoLog) {
  AtualizarNFeData();
  const std::string caminho = ExpandPath(aPathArquivoLog);
  if (!vizPaths::FileExists(caminho))
    throw EvizNFeCheckParams::CreateFmt("Arquivo de log %s não encontrado.", {caminho}, DiretorioLogErro());
  return ObterGov().LoadFromFile(caminho);
}

namespace {
template <typename F>
auto NoServidor(const std::string& aLog, F&& f) {
  try {
    return f();
  } catch (const vizFiscalException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizCertStoreException(e.what(), aLog);
  }
}
}  // namespace

void TvizNFe::ListarCertificados(rtl::TStringList* aList) {
  if (!aList) throw EvizCheckParams("A lista do certificado não foi instanciada. ", DiretorioLogErro());
  const auto nomes = NoServidor(DiretorioLogErro(), [&] { return ObterGov().ListCertificates(); });
  aList->Clear();
  for (const auto& n : nomes) aList->Add(n);
}
bool TvizNFe::RemoverCertificado(const std::string& CertificateName) {
  return NoServidor(DiretorioLogErro(), [&] {
    ObterGov().RemoveCertificate(CertificateName);
    return true;
  });
}
rtl::TDateTime TvizNFe::GetVencimentoCertificado() {
  return NoServidor(DiretorioLogErro(), [&] { return ObterGov().CertificateExpiration(); });
}
rtl::TDateTime TvizNFe::GetValidadeInicialCertificado() {
  return NoServidor(DiretorioLogErro(), [&] { return ObterGov().CertificateValidFrom(); });
}
std::string TvizNFe::GetNomeCertificadoViaCaminho(const std::string& aCaminho, const std::string& aSenha) {
  return NoServidor(DiretorioLogErro(),
                    [&] { return ObterGov().CertificateNameByPath(vizPaths::MapPath(aCaminho), aSenha); });
}

std::string TvizNFe::AuditarXml(const std::string& aXml, const std::string& aDelimitador, const std::string& aServidor,
                                bool aExibirRegra, bool aExibirHtml, const std::string&) {
  std::string esquemas = DiretorioEsquemas(), modelos = DiretorioTemplates();
  vizNFeUtils::RemoverPastaVersaoManual(esquemas);
  vizNFeUtils::RemoverPastaVersaoManual(modelos);
  modelos = vizPaths::IncludeTrailingDelimiter(modelos);
  rtl::TMemIniFile config(vizPaths::MapPath(modelos + "Auditor/AuditorConfig.ini"));
  if (!ComponenteAuditor) throw EvizNFeException("Componente Validador Client não instanciado", DiretorioLogErro());
  TvizValidadorClientX& a = *ComponenteAuditor;
  if (a.HeigthHtml == 0) a.HeigthHtml = static_cast<int>(rtl::StrToInt64(config.ReadString("AUDITOR", "HeightHtml", "500")));
  if (a.WidthHtml == 0) a.WidthHtml = static_cast<int>(rtl::StrToInt64(config.ReadString("AUDITOR", "WidthHtml", "500")));
  a.Estagio = esProducao;
  a.CodigoProduto = 1;
  a.Servidor = aServidor;
  a.TipoResposta = trJSON;
  a.LinguagemResposta = tlJavaScript;
  a.ExibirRegrasValidacao = aExibirRegra;
  if (a.DiretorioEsquemas.empty()) a.DiretorioEsquemas = esquemas;
  if (a.DiretorioTemplates.empty()) a.DiretorioTemplates = modelos;
  if (a.DiretorioRegras.empty()) a.DiretorioRegras = modelos + "Auditor/Regras/";
  if (a.DiretorioLogErro.empty()) a.DiretorioLogErro = DiretorioLogErro();
  if (!vizPaths::vizDirectoryExists(a.DiretorioRegras)) {
    std::error_code ec;
    // With its parents: the module ships no "Auditor" folder, and a fresh installation audits too.
    std::filesystem::create_directories(vizPaths::MapPath(a.DiretorioRegras), ec);
    if (ec)
      throw EvizNFeException::CreateFmt("Diretório para regras não encontrado. %s", {a.DiretorioRegras},
                                        DiretorioLogErro());
  }
  // The rule sets of the kit for the document's layout (the 4.00 packages have none of the tax
  // authority), unless the caller gave the control a check of its own.
  if (!a.ChecarRegras)
    a.ChecarRegras = [this](const std::string& aNFe) -> std::string {
      try {
        auto ds = ConverteXmlParaDataSet(aNFe, pl_006s);
        vizNFeModel::TvizControllerRulesNFe regras;
        regras.SetNFeDataSet(&ds->Package());
        regras.SetVersaoEsquema(ds->VersaoEsquema());
        regras.AplicarRegras(vizNFeModel::rkSefaz);
      } catch (const std::exception& e) {
        return e.what();
      }
      return {};
    };
  const std::string resultado = a.ValidarXml(aXml, aDelimitador);
  const std::string parte = "Rejeição";
  std::size_t n = 0;
  for (std::size_t p = 0; (p = resultado.find(parte, p)) != std::string::npos; p += parte.size()) ++n;
  a.TotalRejeicao = std::to_string(n);
  if (aExibirHtml) a.ShowHtml(resultado);
  return resultado;
}

// ---------------------------------------------------------------------------------------------
// Events

TvizNFeEventos& TvizNFe::ObterEventos() {
  ObterServico();
  if (!FNFeEventos)
    FNFeEventos = std::make_unique<TvizNFeEventos>(&ObterGov(), &ObterUtils(), &EmailSettings(), DiretorioLogErro());
  ConfigurarEventos();
  return *FNFeEventos;
}

void TvizNFe::ConfigurarEventos() {
  if (!FNFeEventos)
    FNFeEventos = std::make_unique<TvizNFeEventos>(&ObterGov(), &ObterUtils(), &EmailSettings(), DiretorioLogErro());
  TvizNFeEventos& e = *FNFeEventos;
  e.SalvarLogsEmDisco = SalvarLogsEmDisco;
  e.CNPJ = CNPJ;
  e.SetUF(UF());
  e.UFWS = UF();
  e.ArquivoServidoresProd = ArquivoServidoresProd();
  e.ArquivoServidoresHom = ArquivoServidoresHom();
  e.DiretorioEsquemas = DiretorioEsquemas();
  e.DiretorioTemplates = DiretorioTemplates();
  e.DiretorioLog = DiretorioLog();
  e.VersaoManual = VersaoManual();
  e.Ambiente = Ambiente;
  e.ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio;
  e.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  e.DiretorioDownloads = FDiretorioDownloads;
  e.OnXmlCanDestinatario = OnXmlCanDestinatario;
  const auto& d = DanfeSettings();
  TvizImpressaoCCeSettings& cce = e.ImpressaoCCeSettings();
  cce.QtdeCopias = d.QtdeCopias;
  cce.LogotipoEmitente = d.LogotipoEmitente;
  cce.ModeloRTM = d.ModeloRTMCCe;
  cce.LineDelimiter = d.LineDelimiter;
  e.AnexarDanfe = AnexarDanfePDF;
  e.DiretorioLogErro = DiretorioLogErro();
  e.OnDownloadNFe = OnDownloadNFe;
  e.ModoOperacao = ModoOperacao == moEPEC ? moNormal : ModoOperacao;
  // Letters print through this component's DANFE component.
  e.DanfeNFe = &ObterDanfe();
  // A resend answered 573 asks the authority which events the key holds.
  // The query's answer is what counts there, whatever became of the note's own file.
  if (!e.ConsultarSituacao)
    e.ConsultarSituacao = [this](const std::string& aChave) {
      std::string erro;
      return ConsultarNF(aChave, &erro);
    };
}

void TvizNFe::ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora) {
  ConfigurarEventos();
  FNFeEventos->ImprimirCCe(CarregarXmlDanfe(aXmlCCe), aImpressora);
}

void TvizNFe::VisualizarCCe(const std::string& aXmlCCe) {
  ConfigurarEventos();
  FNFeEventos->VisualizarCCe(CarregarXmlDanfe(aXmlCCe));
}

void TvizNFe::EditarModeloCCe(const std::string& aXmlCCe) {
  ConfigurarEventos();
  FNFeEventos->EditarModeloCCe(CarregarXmlDanfe(aXmlCCe));
}

void TvizNFe::ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo) {
  ConfigurarEventos();
  FNFeEventos->ExportarCCe(CarregarXmlDanfe(aXmlCCe), aSalvarComo);
}

void TvizNFe::EnviarCCeDestinatario(const std::string& aCCe) {
  AtualizarNFeData();
  ConfigurarEventos();
  std::string arquivo = vizPaths::MapPath(aCCe);
  if (!vizPaths::FileExists(arquivo)) {
    // A key names its letter in the recipient folder.
    if (!rtl::IsDigitName(aCCe, {44}))
      throw EvizEventoFileNotFoundException::CreateFmt("Arquivo: [%s] XML da CCe não foi encontrado", {aCCe},
                                                       DiretorioLogErro());
    arquivo = vizPaths::IncludeTrailingDelimiter(ObterUtils().ExpandPath(DiretorioXmlDestinatario())) + aCCe +
              "-cce.xml";
  }
  FNFeEventos->EnviarCCeDestinatario(arquivo);
}

std::string TvizNFe::CancelarNFeEvento(const std::string& aIdLote, const std::string& aNotaID,
                                       const std::string& aNumProtocolo, const std::string& aJustificativa,
                                       const std::string& aDataHoraEvento, int aSequenciaEvento,
                                       const std::string& aFusoHorario) {
  AtualizarNFeData();
  // The justification loses the accents listed (the event component escapes it).
  return ObterEventos().CancelarNFeEvento(aIdLote, aNotaID, aNumProtocolo,
                                          RemoverAcentosListados(aJustificativa, CaracteresRemoverAcentos),
                                          aDataHoraEvento, aSequenciaEvento, aFusoHorario);
}

namespace {
// Runs aAcao; any failure comes back as EvizNFeException aPrefixo + its message.
template <class F>
std::string ComPrefixo(const std::string& aPrefixo, const std::string& aLogErro, F&& aAcao) {
  try {
    return aAcao();
  } catch (const std::exception& e) {
    throw EvizNFeException(aPrefixo + e.what(), aLogErro);
  }
}
}  // namespace

std::string TvizNFe::EnviarCCe(const std::string& aNotaID, const std::string& aTextoCorrecao,
                               const std::string& aDataHoraEvento, const std::string& aOrgao,
                               const std::string& aIdLote, int aSequenciaEvento, const std::string& aFusoHorario) {
  return ComPrefixo("Erro ao enviar CCe: ", DiretorioLogErro(), [&] {
    AtualizarNFeData();
    return ObterEventos().EnviarCCe(aNotaID, RemoverAcentosListados(aTextoCorrecao, CaracteresRemoverAcentos),
                                    aDataHoraEvento, aOrgao, aIdLote, aSequenciaEvento, aFusoHorario);
  });
}

std::string TvizNFe::EnviarCCe(const std::string& aIdLote, const std::string& aXmlCCe) {
  return ComPrefixo("Erro ao enviar CCe: ", DiretorioLogErro(), [&] {
    AtualizarNFeData();
    return ObterEventos().EnviarCCe(aIdLote, aXmlCCe);
  });
}

std::string TvizNFe::MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                                  const std::string& aDataHoraEvento, const std::string& aOrgao, int aSequenciaEvento,
                                  const std::string& aFusoHorario) {
  return ObterEventos().MontarXmlCCe(aChaveNFe, aTextoCorrecao, aDataHoraEvento, aOrgao, aSequenciaEvento,
                                     aFusoHorario);
}

std::string TvizNFe::AssinarCCe(const std::string& aXmlCCe) { return ObterEventos().AssinarCCe(aXmlCCe); }

std::string TvizNFe::GerarXMLCCeDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                             const std::string& aLogRetEvento, const std::string& aSalvarComo) {
  return ObterEventos().GerarXMLCCeDestinatario(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo);
}

#define KORDA_DESTINATARIO_EVENTO(Nome, NomeEventos)                                                            \
  std::string TvizNFe::Nome(const std::string& aIDEvento, const std::string& aLogEvento,                          \
                            const std::string& aLogRetEvento, const std::string& aSalvarComo) {                   \
    ConfigurarEventos();                                                                                         \
    return FNFeEventos->NomeEventos(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo);                          \
  }
KORDA_DESTINATARIO_EVENTO(GerarXMLManifestoDestinatario, GerarXMLManifestoDestinatario)
KORDA_DESTINATARIO_EVENTO(GerarXMLAtorInteressadoDestinatario, GerarXMLDestinatarioAtorInteressado)
KORDA_DESTINATARIO_EVENTO(GerarXMLComprovanteEntregaDestinatario, GerarXMLDestinatarioComprovanteEntrega)
KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoComprovanteEntregaDestinatario,
                          GerarXMLDestinatarioCancelamentoComprovanteEntrega)
KORDA_DESTINATARIO_EVENTO(GerarXMLInsucessoEntregaDestinatario, GerarXMLDestinatarioInsucessoEntrega)
KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoInsucessoEntregaDestinatario,
                          GerarXMLDestinatarioCancelamentoInsucessoEntrega)
KORDA_DESTINATARIO_EVENTO(GerarXMLConciliacaoFinanceiraDestinatario, GerarXMLDestinatarioConciliacaoFinanceira)
KORDA_DESTINATARIO_EVENTO(GerarXMLCancelamentoConciliacaoFinanceiraDestinatario,
                          GerarXMLDestinatarioCancelamentoConciliacaoFinanceira)
#undef KORDA_DESTINATARIO_EVENTO

std::string TvizNFe::GerarXMLEPECDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                              const std::string& aLogRetEvento, const std::string& aSalvarComo) {
  ConfigurarEventos();
  return ObterUtils().RemoveBOM(
      FNFeEventos->GerarXMLEPECDestinatario(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo));
}

std::string TvizNFe::EnviarManifestacaoDestinatario(int aTpEvento, const std::string& aNotaID,
                                                    const std::string& aCNPJCPF, const std::string& aJustificativa,
                                                    const std::string& aDataHoraEvento, int aSequenciaEvento,
                                                    const std::string& aFusoHorario, const std::string&) {
  return EventosRoteados(TRotaEvento::Nacional)
      .ManifestacaoDestinatario(aTpEvento, aNotaID, aCNPJCPF,
                                RemoverAcentosListados(aJustificativa, CaracteresRemoverAcentos), aDataHoraEvento,
                                aFusoHorario, aSequenciaEvento);
}

std::string TvizNFe::MontarEPEC(const std::string& aIdLote, const std::string& aXmlEnvio,
                                const std::string& aDHEvento, const std::string& aFusoHorario) {
  return ObterEventos().MontarXmlEPEC(aIdLote, aXmlEnvio, aDHEvento, aFusoHorario);
}

std::string TvizNFe::AssinarEPEC(const std::string& aXMLEpec) { return ObterEventos().AssinarEPEC(aXMLEpec); }

std::string TvizNFe::EnviarEPEC(const std::string& aXMLEpecAssinado) {
  return ComPrefixo("Erro ao enviar EPEC: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Nacional).EnviarEPEC(aXMLEpecAssinado);
  });
}

TvizNFeEventos& TvizNFe::EventosRoteados(TRotaEvento aRota) {
  AtualizarNFeData();
  TvizNFeEventos& e = ObterEventos();
  if (aRota == TRotaEvento::SvcrsNacional) e.ModoOperacao = moSVCRS;
  if (aRota != TRotaEvento::Estado) e.ConfigurarWsNacional();
  return e;
}

std::string TvizNFe::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                             const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                             const std::string& aOrgao, TTipoPedidoProrrogacao aTpEvento,
                                             int aSequenciaEvento, const std::string& aFusoHorario) {
  return ComPrefixo("Erro ao enviar o Pedido de Prorrogação: ", DiretorioLogErro(), [&] {
    TvizNFeEventos& e = EventosRoteados(TRotaEvento::Estado);
    std::string r = e.EnviarPedidoProrrogacao(aIdLote, aChaveNFe, aNumProtocolo, aDataHoraEvento, aOrgao,
                                              TipoPedidoProrrogacaoToStr(aTpEvento), aSequenciaEvento, aFusoHorario);
    e.Itens.clear();
    e.Quantidades.clear();
    return r;
  });
}

std::string TvizNFe::EnviarPedidoProrrogacao(const std::string& aIdLote, const std::string& aXmlPedProrrogacao) {
  return ComPrefixo("Erro ao enviar o Pedido de Prorrogação: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Estado).EnviarPedidoProrrogacao(aIdLote, aXmlPedProrrogacao);
  });
}

std::string TvizNFe::CancelarPedidoProrrogacao(const std::string& aIdLote, const std::string& aChaveNFe,
                                               const std::string& aNumProtocolo, const std::string& aDataHoraEvento,
                                               TTipoCancelamentoPedidoProrrogacao aTpEvento, int aSequenciaEvento,
                                               const std::string& aFusoHorario) {
  return ComPrefixo("Erro ao enviar o cancelamento do Pedido de Prorrogação: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Estado)
        .CancelarPedidoProrrogacao(aIdLote, aChaveNFe, aNumProtocolo, aDataHoraEvento,
                                   TipoCancelamentoPedidoProrrogacaoToStr(aTpEvento), aSequenciaEvento, aFusoHorario);
  });
}

void TvizNFe::AdicionarItens(const std::string& aNumItens, const std::string& aQtdeItens) {
  if (!FNFeEventos) ConfigurarEventos();
  FNFeEventos->Itens.push_back(aNumItens);
  FNFeEventos->Quantidades.push_back(aQtdeItens);
}

std::string TvizNFe::EnviarEventoFisco(const std::string&, const std::string&, const std::string&,
                                       const std::string&, const rtl::TStringList*, const rtl::TStringList*,
                                       const rtl::TStringList*, const rtl::TStringList*, const rtl::TStringList*,
                                       const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&, const std::string&,
                                       const std::string& aTpEvento, int, const std::string&) {
  ConfigurarEventos();
  return FNFeEventos->EnviarEventoFisco(aTpEvento);
}

std::string TvizNFe::EnviarAtorInteressado(const std::string& aChaveNFe, const std::string& aOrgao,
                                           const std::string& aDataHoraEvento, const std::string& aIdLote,
                                           const std::string& aOrgaoAutor, const std::string& aCnpjCpfAutorizado,
                                           const std::string& aVersaoAplicativo, int aSequenciaEvento,
                                           TTipoAutorAtorInteressado aTpAutor, TTipoAutorizacao aTpAutorizacao,
                                           const std::string& aFusoHorario) {
  return ComPrefixo("Erro ao enviar o Ator Interessado: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Nacional)
        .EnviarAtorInteressado(aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor, aCnpjCpfAutorizado,
                               TipoAutorAtorInteressadoToStr(aTpAutor), TipoAutorizacaoToStr(aTpAutorizacao),
                               aVersaoAplicativo, aSequenciaEvento, aFusoHorario);
  });
}

std::string TvizNFe::EnviarAtorInteressado(const std::string& aIdLote, const std::string& aXmlAtorInteressado) {
  return ComPrefixo("Erro ao enviar o Ator Interessado: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Nacional).EnviarAtorInteressado(aIdLote, aXmlAtorInteressado);
  });
}

std::string TvizNFe::EnviarComprovanteEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                              const std::string& aDataHoraEvento, const std::string& aIdLote,
                                              const std::string& aOrgaoAutor, const std::string& aDataHoraEntrega,
                                              const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                              const std::string& aNumDocIdent, const std::string& aNomeAssinanteComp,
                                              const std::string& aLatitude, const std::string& aLongitude,
                                              const std::string& aPathImagemEntrega, int aSequenciaEvento,
                                              TTipoAutorNFe aTpAutor) {
  return ComPrefixo("Erro ao enviar o Comprovante Entrega: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Nacional)
        .EnviarComprovanteEntrega(aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor, aDataHoraEntrega,
                                  aVersaoAplicativo, TipoAutorToStr(aTpAutor), aFusoHorario, aNumDocIdent,
                                  aNomeAssinanteComp, aLatitude, aLongitude, aPathImagemEntrega, aSequenciaEvento);
  });
}

std::string TvizNFe::EnviarComprovanteEntrega(const std::string& aIdLote, const std::string& aXmlComprovanteEntrega) {
  return ComPrefixo("Erro ao enviar o Comprovante Entrega: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Nacional).EnviarComprovanteEntrega(aIdLote, aXmlComprovanteEntrega);
  });
}

std::string TvizNFe::CancelarComprovanteEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                                const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                                const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                                const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                                int aSequenciaEvento, TTipoAutorNFe aTpAutor) {
  return ComPrefixo("Erro ao enviar o Cancelamento do Comprovante Entrega: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Nacional)
        .CancelarComprovanteEntrega(aIdLote, aChaveNFe, aNumProtocoloEvento, aOrgao, aDataHoraEvento, aOrgaoAutor,
                                    aVersaoAplicativo, TipoAutorToStr(aTpAutor), aFusoHorario, aSequenciaEvento);
  });
}

std::string TvizNFe::CancelarComprovanteEntrega(const std::string& aIdLote,
                                                const std::string& aXmlCancelamentoComprovanteEntrega) {
  return ComPrefixo("Erro ao enviar o Cancelamento do Comprovante Entrega: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::Nacional)
        .CancelarComprovanteEntrega(aIdLote, aXmlCancelamentoComprovanteEntrega);
  });
}

std::string TvizNFe::EnviarInsucessoEntrega(const std::string& aChaveNFe, const std::string& aOrgao,
                                            const std::string& aDataHoraEvento, const std::string& aIdLote,
                                            const std::string& aOrgaoAutor,
                                            const std::string& aDataHoraTentativaEntrega,
                                            const std::string& aVersaoAplicativo, const std::string& aFusoHorario,
                                            const std::string& aNumTentativa, const std::string& aLatitude,
                                            const std::string& aLongitude,
                                            const std::string& aPathImagemTentativaEntrega,
                                            const std::string& aJustMotivo, int aSequenciaEvento,
                                            TTipoMotivoInsucesso aTpMotivo) {
  return ComPrefixo("Erro ao enviar o Insucesso na Entrega: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::SvcrsNacional)
        .EnviarInsucessoEntrega(aChaveNFe, aOrgao, aDataHoraEvento, aIdLote, aOrgaoAutor, aDataHoraTentativaEntrega,
                                aVersaoAplicativo, aFusoHorario, aNumTentativa, aLatitude, aLongitude,
                                aPathImagemTentativaEntrega, TipoMotivoInsucessoToStr(aTpMotivo), aJustMotivo,
                                aSequenciaEvento);
  });
}

std::string TvizNFe::EnviarInsucessoEntrega(const std::string& aIdLote, const std::string& aXmlInsucessoEntrega) {
  return ComPrefixo("Erro ao enviar o Insucesso na Entrega: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::SvcrsNacional).EnviarInsucessoEntrega(aIdLote, aXmlInsucessoEntrega);
  });
}

std::string TvizNFe::CancelarInsucessoEntrega(const std::string& aIdLote, const std::string& aChaveNFe,
                                              const std::string& aNumProtocoloEvento, const std::string& aOrgao,
                                              const std::string& aOrgaoAutor, const std::string& aVersaoAplicativo,
                                              const std::string& aDataHoraEvento, const std::string& aFusoHorario,
                                              int aSequenciaEvento) {
  return ComPrefixo("Erro ao enviar o Cancelamento do Insucesso na Entrega: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::SvcrsNacional)
        .CancelarInsucessoEntrega(aIdLote, aChaveNFe, aNumProtocoloEvento, aOrgao, aOrgaoAutor, aVersaoAplicativo,
                                  aDataHoraEvento, aFusoHorario, aSequenciaEvento);
  });
}

std::string TvizNFe::CancelarInsucessoEntrega(const std::string& aIdLote,
                                              const std::string& aXmlCancelamentoInsucessoEntrega) {
  return ComPrefixo("Erro ao enviar o Cancelamento do Insucesso na Entrega: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::SvcrsNacional)
        .CancelarInsucessoEntrega(aIdLote, aXmlCancelamentoInsucessoEntrega);
  });
}

std::string TvizNFe::EnviarConciliacaoFinanceira(
    const std::string& aChaveNFe, const std::string& aOrgao, const std::string& aVersaoAplicativo,
    const std::string& aDataHoraEvento, const std::string& aIdLote, const std::string& aFusoHorario,
    int aSequenciaEvento, const std::string& aIndicadorPagamento, const std::string& aTipoPagamento,
    const std::string& aDescricaoPagamento, const std::string& aValorPagamento, const std::string& aDataPagamento,
    const std::string& aCNPJPagamento, const std::string& aUFPagamento, const std::string& aCNPJInstituicaoFinanceira,
    const std::string& aBandeira, const std::string& aNumeroAutorizacao, const std::string& aCNPJRecebedor,
    const std::string& aUFRecebedor) {
  return ComPrefixo("Erro ao enviar a Conciliação Financeira: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::SvcrsNacional)
        .EnviarConciliacaoFinanceira(aChaveNFe, aOrgao, aVersaoAplicativo, aDataHoraEvento, aIdLote, aFusoHorario,
                                     aSequenciaEvento, aIndicadorPagamento, aTipoPagamento, aDescricaoPagamento,
                                     aValorPagamento, aDataPagamento, aCNPJPagamento, aUFPagamento,
                                     aCNPJInstituicaoFinanceira, aBandeira, aNumeroAutorizacao, aCNPJRecebedor,
                                     aUFRecebedor);
  });
}

std::string TvizNFe::EnviarConciliacaoFinanceira(const std::string& aIdLote,
                                                 const std::string& aXmlConciliacaoFinanceira) {
  return ComPrefixo("Erro ao enviar a Conciliação financeira: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::SvcrsNacional).EnviarConciliacaoFinanceira(aIdLote, aXmlConciliacaoFinanceira);
  });
}

std::string TvizNFe::CancelarConciliacaoFinanceira(const std::string& aChaveNFe, const std::string& aOrgao,
                                                   const std::string& aVersaoAplicativo,
                                                   const std::string& aDataHoraEvento, const std::string& aIdLote,
                                                   const std::string& aFusoHorario, int aSequenciaEvento,
                                                   const std::string& aNumProtocoloEvento) {
  return ComPrefixo("Erro ao enviar o Cancelamento da Conciliação Financeira: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::SvcrsNacional)
        .CancelarConciliacaoFinanceira(aChaveNFe, aOrgao, aVersaoAplicativo, aDataHoraEvento, aIdLote, aFusoHorario,
                                       aSequenciaEvento, aNumProtocoloEvento);
  });
}

std::string TvizNFe::CancelarConciliacaoFinanceira(const std::string& aIdLote,
                                                   const std::string& aXmlConciliacaoFinanceira) {
  // The signed cancellation goes to the cancellation's send (its logs and its recipient file).
  return ComPrefixo("Erro ao cancelar a Conciliação financeira: ", DiretorioLogErro(), [&] {
    return EventosRoteados(TRotaEvento::SvcrsNacional)
        .CancelarConciliacaoFinanceira(aIdLote, aXmlConciliacaoFinanceira);
  });
}

std::string TvizNFe::ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                              const std::string& aNSU, TvizNFeEventos::TNSUKind aTipoNSU) {
  AtualizarNFeData();
  return ObterEventos().ConsultarDistribuicaoDFe(aCodigoUF, aCNPJCPF, aNSU, aTipoNSU, "");
}

std::string TvizNFe::ConsultarNFeDestinadas(int, int, const std::string&) {
  throw EvizNFeDeprecatedException("O método ConsultarNFeDestinadas está obsoleto. Utilize: ConsultarDistribuicaoDFe",
                                   DiretorioLogErro());
}

std::string TvizNFe::DownloadNFe(const std::string&, const std::string&) {
  throw EvizNFeDeprecatedException("O método DownloadNFe está obsoleto. Utilize: ConsultarDistribuicaoDFeChave",
                                   DiretorioLogErro());
}

std::string TvizNFe::ConsultarDistribuicaoDFeChave(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                                   const std::string& aChave) {
  AtualizarNFeData();
  return ObterEventos().ConsultarDistribuicaoDFe(aCodigoUF, aCNPJCPF, "000000000000000",
                                                 TvizNFeEventos::TNSUKind::nkConsChNFe, aChave);
}

std::string TvizNFe::DescompactarXMLZip(const std::string& aXML) {
  try {
    const std::string xml = ObterUtils().DecompressBase64Gz(rtl::Trim(aXML));
    if (xml.empty())
      throw EvizNFeDescompactarXMLException("Verifique se o conteúdo informado é um xml compactado válido");
    return xml;
  } catch (const std::exception& e) {
    throw EvizNFeDescompactarXMLException(std::string("Ocorreu um erro ao descompactar o XML: ") + e.what(),
                                          DiretorioLogErro());
  }
}

void TvizNFe::TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio) {
  if (GetValueTag("cStat", aXML) != "138") return;
  vizGov::TvizGovUtils& u = ObterUtils();
  const std::string base = vizPaths::IncludeTrailingDelimiter(
      rtl::Trim(aDiretorio).empty() ? vizPaths::IncludeTrailingDelimiter(DiretorioXmlDestinatario()) + "DFe"
                                    : u.ExpandPath(aDiretorio));
  const std::string resumo = base + "Resumo/";
  if (!vizPaths::ForceDirectories(resumo))
    throw EvizNFeDFeException("Não foi possível criar a pasta dos documentos da distribuição: " + resumo,
                              DiretorioLogErro());
  std::vector<std::string> zips;
  u.XPathSelectNodes(aXML, "//*[local-name()=\"docZip\"]", zips, "", true);
  std::string recusadas;
  for (const std::string& zip : zips) {
    const std::string doc = DescompactarXMLZip(zip);
    const std::string chave = rtl::Trim(GetValueTag("chNFe", doc));
    if (chave.empty()) continue;
    if (!rtl::IsDigitName(chave, {44})) {
      recusadas += (recusadas.empty() ? "" : ", ") + chave;
      continue;
    }
    std::string arquivo;
    if (rtl::ContainsText(doc, "<resNFe ")) {
      arquivo = resumo + chave + ".xml";
    } else if (rtl::ContainsText(doc, "<resEvento ") || rtl::ContainsText(doc, "<procEventoNFe ")) {
      const std::string tp = GetValueTag("tpEvento", doc);
      const std::string sufixo = tp == "110111"              ? "-caneve.xml"
                                 : tp == "110110"            ? "-cce.xml"
                                 : tp == "210200"            ? "-co-mde.xml"
                                 : tp == "210210"            ? "-ci-mde.xml"
                                 : tp == "210220"            ? "-do-mde.xml"
                                 : tp == "210240"            ? "-or-mde.xml"
                                 : rtl::IsDigitName(tp, {6}) ? "-" + tp + ".xml"
                                                             : "-evento.xml";
      arquivo = base + chave + sufixo;
    } else {
      arquivo = base + chave + "-nfe.xml";
    }
    rtl::SaveFileBytes(arquivo, doc);
  }
  if (!recusadas.empty())
    throw EvizNFeDFeException(
        "Documentos da distribuição sem chave de acesso válida (44 dígitos) não foram gravados: " + recusadas,
        DiretorioLogErro());
}

std::string TvizNFe::GerarIdCCe(const std::string& aChaveNFe, int aSeqEvento) {
  int32_t comoNumero = 0;
  const auto [fim, erro] = std::from_chars(aChaveNFe.data(), aChaveNFe.data() + aChaveNFe.size(), comoNumero);
  const bool inteiro = !aChaveNFe.empty() && erro == std::errc() && fim == aChaveNFe.data() + aChaveNFe.size();
  if (aChaveNFe.size() != 44 || inteiro)
    throw EvizNFeGerarIdCCeException("Chave inválida para Gerar ID da CCe.", DiretorioLogErro());
  if (aSeqEvento <= 0)
    throw EvizNFeGerarIdCCeException("Sequência Evento inválida para Gerar ID da CCe.", DiretorioLogErro());
  const std::string seq = std::to_string(aSeqEvento);
  return "ID110110" + aChaveNFe + (seq.size() < 2 ? "0" + seq : seq);
}

}  // namespace vizNFe
