// The NF-e component's queries (service status, a note, a receipt, the registry, a GTIN), the
// voiding of numbers and the recipient files the queries make.
#include "fiscalkit/nfe/TvizNFe.h"

#include <algorithm>
#include <ctime>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"
#include "fiscalkit/foundation/vizXmlDestinatario.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;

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
  // The answer as the service gives it; any failure of the service is this family's exception.
  return PedirStatusDoServico(
      ObterServico(),
      {[this](const std::string& aXml, const std::string& aComando) { ValidarEsquemaXml(aXml, aComando); },
       [this](const std::string& aXml, const std::string& aTipo) { GravarLogXml(aXml, aTipo, "", ""); }, nullptr,
       nullptr, [this](const std::string& m) { throw EvizNFeException(m, DiretorioLogErro()); }});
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

}  // namespace vizNFe
