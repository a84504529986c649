// The NFC-e component's voiding of number ranges (with its id and recipient file) and the GTIN
// query, through the NF-e service object of manual 6.0.
#include <charconv>
#include <cstdint>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCe {

using namespace vizNFCeUtils;

namespace {

bool Inteiro(const std::string& aTexto, std::int64_t& aValor) {
  const auto r = std::from_chars(aTexto.data(), aTexto.data() + aTexto.size(), aValor);
  return !aTexto.empty() && r.ec == std::errc() && r.ptr == aTexto.data() + aTexto.size();
}

std::string Zeros(const std::string& aValor, std::size_t aTamanho) {
  return aValor.size() >= aTamanho ? aValor : std::string(aTamanho - aValor.size(), '0') + aValor;
}

std::string DoisDigitos(int aAno) {
  const int a = aAno % 100;
  return std::string(1, static_cast<char>('0' + a / 10)) + static_cast<char>('0' + a % 10);
}

}  // namespace

std::string TvizNFCe::CalculaChaveInutilizacao(const std::string& aAno, const std::string& aCNPJCPF,
                                               const std::string& aModelo, const std::string& aSerie,
                                               const std::string& aNFIni, const std::string& aNFFin) {
  using E = EvizNFCeCheckParamsException;
  const std::string log = DiretorioLogErro();
  if (const std::string erro = vizCodes::ErroCamposInutilizacao(aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin);
      !erro.empty())
    throw E(erro, log);
  std::int64_t ini = 0, fim = 0, ano = 0;
  Inteiro(aNFIni, ini);
  Inteiro(aNFFin, fim);
  Inteiro(aAno, ano);
  if (ini > fim)
    throw E::CreateFmt("O Número da Nota Fiscal Inicial \"%s\" não pode ser maior que o número final \"%s\"",
                       {aNFIni, aNFFin}, log);
  const int atual = AnoCorrente > 0 ? AnoCorrente % 100 : rtl::YearOf(Agora()) % 100;
  if (ano < 6 || ano > atual)
    throw E::CreateFmt("O Ano da Inutilização deve ser entre %s e %s", {"06", DoisDigitos(atual)}, log);
  if (aSerie.size() >= 4) throw E("A Série do Documento Fiscal não pode ser maior que 999", log);
  const std::string documento = aCNPJCPF.size() == 11 ? "000" + aCNPJCPF : aCNPJCPF;
  if (fVersaoManual == vm50b)
    throw E::CreateFmt("Cálculo da ID de Inutilização não foi implementada para a versão (%s).",
                       {VersaoManualToStr(fVersaoManual)}, log);
  if (aAno.size() != 2) throw E("O Ano informado na Inutilização deve possuir exatamente 2 dígitos.", log);
  // Not cut: a series or number longer than its place would give another id.
  if (aNFIni.size() > 9 || aNFFin.size() > 9)
    throw E("O Número da Nota Fiscal deve ter no máximo 9 dígitos.", log);
  return CodigoUFAtual() + aAno + documento + aModelo + Zeros(aSerie, 3) + Zeros(aNFIni, 9) + Zeros(aNFFin, 9);
}

std::string TvizNFCe::InutilizarNF(const std::string& aNotaID, const std::string& aAno, const std::string& aCNPJ,
                                   const std::string& aModelo, const std::string& aSerie, const std::string& aNFIni,
                                   const std::string& aNFFin, const std::string& aJustificativa) {
  using E = EvizNFCeCheckParamsException;
  CheckConfig();
  const std::string log = DiretorioLogErro();
  FErroArquivoDestinatario.clear();
  vizGov::TvizGovUtils& u = ObterUtils();
  const std::pair<const std::string*, const char*> acentos[] = {
      {&aNotaID, "O Id da Nota não pode conter acento: %s"}, {&aAno, "O Ano não pode conter acento: %s"},
      {&aCNPJ, "O CNPJ não pode conter acento: %s"},         {&aModelo, "O Modelo não pode conter acento: %s"},
      {&aSerie, "O Série não pode conter acento: %s"}};
  for (const auto& [valor, msg] : acentos)
    if (u.RemoveAccents(*valor) != *valor) throw E::CreateFmt(msg, {*valor}, log);
  std::int64_t ano = 0, ini = 0, fim = 0;
  if (!Inteiro(aAno, ano)) throw E::CreateFmt("O Ano da Inutilização \"%s\" deve ser um número Inteiro.", {aAno}, log);
  const int atual = AnoCorrente > 0 ? AnoCorrente % 100 : rtl::YearOf(Agora()) % 100;
  if (ano < 6 || ano > atual) throw E::CreateFmt("O Ano deve ser entre %s e %s", {"06", DoisDigitos(atual)}, log);
  if (Inteiro(aNFIni, ini) && Inteiro(aNFFin, fim) && fim - ini > 10000)
    throw E("[I04]: 201 - Rejeição: Número máximo de numeração a inutilizar ultrapassou o limite (10000).", log);
  ChecarCertificado();
  if (aAno.size() != 2) throw E("O Ano informado na Inutilização deve possuir exatamente 2 dígitos.", log);
  if (aSerie.size() > 3 || aNFIni.size() > 9 || aNFFin.size() > 9)
    throw E("A Série (até 3 dígitos) ou os números (até 9 dígitos) da inutilização não cabem no seu campo.", log);
  const std::string id =
      CodigoUFAtual() + aAno + aCNPJ + aModelo + Zeros(aSerie, 3) + Zeros(aNFIni, 9) + Zeros(aNFFin, 9);
  // Caller texts go into the signed request as element content: escaped.
  const std::string inf =
      rtl::Format(LoadTemplate("infinut_inutilizarnf.xml"),
                  {"ID" + id, Ambiente == akProducao ? "1" : "2", CodigoUFAtual(), EscapeXml(aAno), EscapeXml(aCNPJ),
                   EscapeXml(aModelo), EscapeXml(aSerie), EscapeXml(aNFIni), EscapeXml(aNFFin),
                   EscapeXml(u.DynamicRemoveAccents(aJustificativa, CaracteresRemoverAcentos))});
  const std::string texto = rtl::Format(LoadTemplate("assinar_inutilizacao.xml"), {inf, std::string()});
  vizGov::TvizGovX& gov = ObterGov();
  gov.Signer.ElementToSign = "infInut";
  std::string assinado;
  try {
    assinado = vizNFe::LimparBase64Assinatura(gov.SignXmlById(texto, ObterIdNota(texto, log)));
    assinado = rtl::StringReplace(RemoveHeaderXml(assinado), "\r\n", "", rtl::rfReplaceAll);
  } catch (const vizFiscalException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizSignatureException(e.what(), log);
  }
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_InutilizarNF(assinado);
  ValidarEsquema(pedido, "INUTILIZACAO");
  const std::string idLog = aAno + aCNPJ + aModelo + aSerie + aNFIni + aNFFin;
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  u.Log(pedido, "ped-inu", idLog, "", DiretorioLog());
  std::string resposta;
  try {
    if (FIntegrador.Ativar)
      resposta = TrocarPeloIntegrador(
          MontarEnvioMFe(u.EncodeBase64(EnvelopeSoap("pedido_inutilizarnf.soap", pedido)),
                         VersaoManualToVersaoLayout(fVersaoManual), id.substr(0, 2), DataHoraSemSeparadores(pedido),
                         "0.00", id, "NfeInutilizacao2Soap12"),
          "ped-inu", "ret-inu");
    else
      resposta = ExtrairRetornoSoap(servico.InutilizarNF(pedido));
  } catch (const std::exception& e) {
    throw EvizNFCeException(std::string("Erro ao inutilizar NFC-e: ") + e.what() +
                                " Consulte a faixa antes de pedir de novo.",
                            log);
  }
  const std::string cStat = GetValueTag("cStat", resposta);
  if (cStat.empty() || !u.IsValidXml(resposta))
    throw EvizNFCeException("A resposta da inutilização não pôde ser lida. Consulte a faixa antes de pedir de novo.",
                            log);
  if (SalvarLogsEmDisco && cStat == "102" && (fVersaoManual == vm50b || fVersaoManual == vm60)) {
    // A file that cannot be written does not undo the voiding: the answer is returned and the
    // failure is kept for the caller.
    const std::string arquivo = DiretorioXmlDestinatario() + id + "-inut.xml";
    try {
      vizPaths::ForceDirectories(DiretorioXmlDestinatario());
      rtl::SaveFileBytes(arquivo, GerarxmlDestinatarioInutilizacao(resposta, pedido));
    } catch (const std::exception& e) {
      FErroArquivoDestinatario = rtl::Format("Inutilização homologada, mas o arquivo %s não foi gravado: %s",
                                             {arquivo, std::string(e.what())});
      EvizNFCeXmlDestinatarioException registro(FErroArquivoDestinatario, log);
    }
  }
  u.Log(resposta, "inu", idLog, "", DiretorioLog());
  return resposta;
}

std::string TvizNFCe::ConsultarGTIN(const std::string& aGTIN) {
  CheckConfig();
  ChecarCertificado();
  const std::string log = DiretorioLogErro();
  if (aGTIN.empty() || aGTIN.size() > 14 || !rtl::IsDigits(aGTIN))
    throw EvizNFCeCheckParamsException::CreateFmt("GTIN inválido: %s", {aGTIN}, log);
  auto& servico = ObterServico();
  const std::string pedido = servico.GetPedido_ConsultaGTIN(aGTIN);
  ValidarEsquema(pedido, "CONSULTAGTIN");
  vizGov::TvizGovUtils& u = ObterUtils();
  u.SetSaveLogToFile(SalvarLogsEmDisco);
  u.Log(pedido, "ped-gtin", aGTIN, "", DiretorioLog());
  std::string resposta;
  try {
    resposta = servico.ConsultarGTIN(aGTIN);
  } catch (const std::exception& e) {
    throw EvizNFCeException(std::string("Erro ao consultar GTIN: ") + e.what(), log);
  }
  if (GetValueTag("cStat", resposta).empty())
    throw EvizNFCeException("Erro ao consultar GTIN: a resposta não pôde ser lida.", log);
  u.Log(resposta, "gtin", aGTIN, u.GetLogFileName("gtin", aGTIN), DiretorioLog());
  return resposta;
}

}  // namespace vizNFCe
