// The service taker's side of the CT-e component: the processed CT-e built on request, the check
// of a recipient file, and the e-mails of the CT-e with its events and DACTE, of given files and
// of a correction letter.
#include "fiscalkit/cte_mdfe/TvizCTe.h"

#include <atomic>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "fiscalkit/foundation/vizCTeXmlTomadorServico.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"

namespace fs = std::filesystem;

namespace vizCTe {

namespace {

// A folder of its own under the temporary folder for one e-mail's working copies, so that no
// copy left by an earlier e-mail (or made by another component) is ever attached; removed with
// everything in it when the e-mail is done, sent or not.
class PastaDeTrabalho {
 public:
  // Names the folder from the key, the process id and a counter shared by the whole process, as in
  // "email-<key>-4321-1" and then "email-<key>-4321-2". An empty aTemporario falls back to the
  // system's temporary folder.
  explicit PastaDeTrabalho(const std::string& aTemporario, const std::string& aChave) {
    static std::atomic<unsigned> contador{0};
    const fs::path base = aTemporario.empty() ? fs::temp_directory_path() : fs::path(aTemporario);
    for (;;) {
      caminho_ = base / ("email-" + aChave + "-" + std::to_string(::getpid()) + "-" + std::to_string(++contador));
      std::error_code ec;
      // create_directories returns true only when it made the folder itself. A folder already
      // there gives false with no error, so the loop tries the next number instead of adopting one
      // that may hold another e-mail's files.
      if (fs::create_directories(caminho_, ec)) break;
      if (ec) throw std::runtime_error("Não foi possível criar a pasta temporária " + caminho_.string() + ": " + ec.message());
    }
  }
  // Uses the error_code form because an exception leaving a destructor would end the process; a
  // folder that can't be removed simply stays behind.
  ~PastaDeTrabalho() {
    std::error_code ec;
    fs::remove_all(caminho_, ec);
  }
  // Not copyable: two owners of one path would have the first destructor delete the files the
  // second still uses.
  PastaDeTrabalho(const PastaDeTrabalho&) = delete;
  PastaDeTrabalho& operator=(const PastaDeTrabalho&) = delete;
  // Only composes the path; the file exists once someone writes it.
  std::string Arquivo(const std::string& aNome) const { return (caminho_ / aNome).string(); }

 private:
  fs::path caminho_;
};

// A log reference as the builder takes it: an absolute path as given; a name of the log folder
// when that file exists; otherwise the value itself (the XML text).
std::string ResolverLog(const std::string& aLog, const std::string& aDiretorioLog) {
  if (aLog.empty() || aLog[0] == '/' || vizPaths::HasDrivePart(aLog)) return aLog;
  const std::string caminho = vizPaths::IncludeTrailingDelimiter(aDiretorioLog) + aLog;
  // The '<' test comes first, so a whole XML text is not probed on disk as if it were a file name.
  // A name not found in the log folder comes back unchanged.
  return aLog.find('<') == std::string::npos && vizPaths::FileExists(caminho) ? caminho : aLog;
}

std::string TextoDoLog(const std::string& aLog) {
  return aLog.find('<') == std::string::npos && vizPaths::FileExists(aLog) ? vizPaths::LoadFromFile(aLog) : aLog;
}

}  // namespace

// Both logs and the key are mandatory. Each log may be a path, a name in the log folder or the XML
// itself; the builder then receives the query log as either a receipt query or a key query,
// depending on what the text holds.
std::string TvizCTe::GerarXMLEnvioTomadorServico(const std::string& aIdCTe, const std::string& aLogEnvLote,
                                                 const std::string& aLogConsReciboOuChave,
                                                 const std::string& aSalvarComo) {
  const std::string log = DiretorioLogErro();
  if (aLogConsReciboOuChave.empty()) throw EvizCTeCheckParams("Log de consulta de Recibo não informado", log);
  // 44 is the length of the bare key; the Id attribute's form with its "CTe" prefix has 47
  // characters and is refused.
  if (aIdCTe.size() != 44) throw EvizCTeCheckParams("Chave informada está vazia ou inválida", log);
  if (aLogEnvLote.empty()) throw EvizCTeCheckParams("Log de envio não informado", log);
  vizCTeXmlTomadorServico::TvizCTeXmlTomadorServico t(log);
  t.VersaoManual = FVersaoManual;
  const std::string pastaLog = vizPaths::IncludeTrailingDelimiter(GetUtils().ExpandPath(DiretorioLog()));
  const std::string pasta = vizPaths::IncludeTrailingDelimiter(GetUtils().ExpandPath(DiretorioXmlTomadorServico()));
  const std::string envio = ResolverLog(aLogEnvLote, pastaLog);
  const std::string consulta = ResolverLog(aLogConsReciboOuChave, pastaLog);
  t.Template = LoadTemplate(vizCTeUtils::TvizCTEUtilsXml::isXMlSimplificado(envio) ? "envioxml_dest_simp.xml"
                                                                                   : "envioxml_dest.xml");
  t.ChaveCTe = aIdCTe;
  t.DiretorioXmlTomadorServico = pasta;
  t.DiretorioLog = pastaLog;
  t.LogEnvio = envio;
  // Upper-cased only for the tag searches below; the builder gets the reference itself, not this
  // text.
  const std::string texto = rtl::UpperCase(TextoDoLog(consulta));
  // Below 4.00 an answer holding retConsReciCTe is the receipt query. A retConsSitCTe in any
  // version, or a protCTe in 4.00, goes in as the key query. When no test matches, neither
  // property is set.
  if (FVersaoManual < vizCTeUtils::vm400 && texto.find("RETCONSRECICTE") != std::string::npos)
    t.LogConsRec = consulta;
  else if ((FVersaoManual == vizCTeUtils::vm400 && texto.find("PROTCTE") != std::string::npos) ||
           texto.find("RETCONSSITCTE") != std::string::npos)
    t.LogConsChave = consulta;
  t.SalvarComo = aSalvarComo;
  t.OnGenerateXMLTomadorServico = OnGenerateXMLTomadorServico;
  const std::string r = t.GerarXmlTomadorServico();
  std::error_code ec;
  // Drops the marker file named by the key, which GravarMarcadores writes and EnviarCTSincrono
  // takes as a sign of a send without a settled answer. A failed build throws before this line, so
  // its marker stays; a failed removal is ignored.
  fs::remove(pasta + aIdCTe, ec);
  return r;
}

// Problems found by the signature checks are gathered as messages, so one call can report several.
// The result is true only when the list ends empty.
bool TvizCTe::ValidarArquivoXmlDestinatario(const std::string& aXml, rtl::TStringList* aErrorList) {
  rtl::TStringList erros;
  try {
    Eventos().ChecarAssinatura(aXml);
    // A signature that is there must also be the document's own: a changed file is not valid.
    if (!crypto::VerifyXmlSignature(aXml).valid)
      erros.Add("A assinatura do conhecimento de transporte não confere com o seu conteúdo");
  } catch (const std::exception& e) {
    erros.Add(e.what());
  }
  // Runs even after a signature error, so both kinds of problem reach the list. It stands outside
  // the try: an exception raised here goes to the caller.
  if (!vizCTeUtils::TvizCTEUtilsXml::CompareDigValLogsCTe(aXml, aXml))
    erros.Add("O DigestValue da nota assinada, difere do digVal do protocolo processado");
  // Replaces whatever the caller's list held, so a valid file leaves it empty.
  if (aErrorList) aErrorList->SetText(erros.Text());
  return erros.Count() == 0;
}

// Gathers the CT-e, its events and optionally the DACTE in a private working folder, then mails
// them. With either log given the CT-e is built from the logs; with none it is taken from the
// service taker's folder.
bool TvizCTe::EnviarConhecimentoTomador(const std::string& aIdCTe, const std::string& aLogEnvLote,
                                        const std::string& aLogConsRecibo) {
  const std::string log = DiretorioLogErro();
  const std::string chave = rtl::Trim(aIdCTe);
  if (chave.empty()) throw EvizCTeCheckParams("É necessário informar o parâmetro aIdCTe", log);
  // The key becomes part of folder and file names, so it must be 44 digits before the folder is
  // made. The object has to live until the end of the method, because the mail reads its
  // attachments from this folder.
  const PastaDeTrabalho t(GetUtils().ExpandPath(DiretorioTemporario()), rtl::CheckDigitName(chave, {44}, "chave do CT-e"));
  const std::string cte = t.Arquivo(chave + "-cte.xml");
  if (!aLogEnvLote.empty() || !aLogConsRecibo.empty()) {
    // One log alone is enough to come here, but the builder demands both, so a single one ends in
    // its parameter error.
    GerarXMLEnvioTomadorServico(chave, aLogEnvLote, aLogConsRecibo, cte);
  } else {
    const std::string d = vizPaths::IncludeTrailingDelimiter(GetUtils().ExpandPath(DiretorioXmlTomadorServico()));
    // "<key>.xml" is preferred and "<key>-cte.xml" is the second choice. Either one is copied
    // under the "-cte.xml" name, so the attachment is named alike in both cases.
    std::string origem = d + chave + ".xml";
    if (!vizPaths::FileExists(origem)) origem = d + chave + "-cte.xml";
    if (!vizPaths::FileExists(origem))
      throw EvizCTeException::CreateFmt("Xml do CTe: %s na pasta XMLTomadorServico não encontrado.", {chave}, log);
    fs::copy_file(origem, cte);
    // A missing event file is normal and skipped. The copies can't collide with existing files,
    // since the working folder is new.
    for (const char* sufixo : {"-can.xml", "-epec.xml", "-cce.xml", "-mult.xml"})
      if (vizPaths::FileExists(d + chave + sufixo)) fs::copy_file(d + chave + sufixo, t.Arquivo(chave + sufixo));
  }
  if (!vizPaths::FileExists(cte)) throw EvizCTeFileNotFoundException::CreateFmt("Arquivo não Encontrado: %s ", {cte}, log);
  // The CT-e comes first, then the events found in the working folder, and the PDF last.
  std::vector<std::string> anexos = {cte};
  for (const char* sufixo : {"-can.xml", "-cce.xml", "-epec.xml", "-mult.xml"})
    if (vizPaths::FileExists(t.Arquivo(chave + sufixo))) anexos.push_back(t.Arquivo(chave + sufixo));
  if (AnexarDactePDF) {
    const std::string texto = vizPaths::LoadFromFile(cte);
    // Only tpImp "1" selects portrait; another value or a missing tag prints landscape.
    const bool retrato = vizCTeUtils::GetValueTag("tpImp", texto) == "1";
    const bool simplificado = vizCTeUtils::TvizCTEUtilsXml::isXMlSimplificado(texto);
    const std::string modelo = simplificado ? (retrato ? FDacteSettings.ModeloRetratoSimplificado
                                                       : FDacteSettings.ModeloPaisagemSimplificado)
                                            : (retrato ? FDacteSettings.ModeloRetrato : FDacteSettings.ModeloPaisagem);
    const std::string pdf = t.Arquivo(chave + ".pdf");
    ExportarDACTEParaPDF(texto, ObterNomeCompletoArquivoDACTE(retrato ? "modelo Retrato" : "modelo Paisagem", modelo),
                         pdf, 1);
    // An export that left no file stops the e-mail here, rather than letting it go without the
    // DACTE that was asked for.
    if (!vizPaths::FileExists(pdf)) throw EvizCTeFileNotFoundException::CreateFmt("Arquivo não Encontrado: %s ", {pdf}, log);
    anexos.push_back(pdf);
  }
  // One path per line with CRLF between them and none at the end: two files give "a.xml\r\na.pdf".
  std::string lista;
  for (const std::string& a : anexos) lista += (lista.empty() ? "" : "\r\n") + a;
  try {
    GetGov().SendEmail(EmailSettings().EmailDestinatario, lista);
  } catch (const std::exception& e) {
    throw EvizCTeEnvioEmail("Erro ao enviar email ao Tomador: " + std::string(e.what()), log);
  }
  return true;
}

// aCCe is either an existing file or the stem of one: a stem X is looked up as "X-cce.xml" in the
// event component's own folder, not this component's.
void TvizCTe::EnviarCCeTomador(const std::string& aCCe) {
  TvizCTeEventos& e = Eventos();
  const std::string arquivo =
      !aCCe.empty() && vizPaths::FileExists(aCCe)
          ? aCCe
          : vizPaths::IncludeTrailingDelimiter(GetUtils().ExpandPath(e.DiretorioXmlTomadorServico())) + aCCe + "-cce.xml";
  // The letter's PDF is printed with this component's print settings.
  if (e.AnexarDactePDF && vizPaths::FileExists(arquivo)) {
    // The print parameters are copied to the event component last, after both calls that prepare
    // them for this letter have run.
    try {
      PreencherPrintSettings();
      AjustarVersaoCCe(vizPaths::LoadFromFile(arquivo));
      e.Params = FParametrosImpressao.Text();
    } catch (const std::exception& x) {
      throw EvizCTeCCeException("Erro ao enviar CCe ao Tomador: " + std::string(x.what()), DiretorioLogErro());
    }
  }
  GetGov();  // the owner's mail settings reach the server the event component mails through
  e.EnviarCCeTomador(arquivo);
}

// Bad arguments throw, but a failed send returns false, unlike EnviarConhecimentoTomador, which
// throws for both. Callers must look at the result.
bool TvizCTe::EnviarConhecimentoTomadorAnexos(const std::string& aCaminhoXML, const std::string& aCaminhoPDF,
                                              const std::string& aAnexos) {
  const std::string log = DiretorioLogErro();
  if (aCaminhoXML.empty() && aCaminhoPDF.empty())
    throw EvizCTeCheckParams("É necessário informar pelo menos um arquivo para Anexar no Email", log);
  if (!aCaminhoPDF.empty() && !vizPaths::FileExists(aCaminhoPDF))
    throw EvizCTeFileNotFoundException::CreateFmt("Arquivo: [%s] PDF do DACTE não foi encontrado", {aCaminhoPDF},
                                                  log);
  if (!aCaminhoXML.empty() && !vizPaths::FileExists(aCaminhoXML))
    throw EvizCTeFileNotFoundException::CreateFmt("Arquivo: [%s] XML do CTe não foi encontrado", {aCaminhoXML}, log);
  std::vector<std::string> anexos;
  if (!aCaminhoPDF.empty()) anexos.push_back(aCaminhoPDF);
  if (!aCaminhoXML.empty()) anexos.push_back(aCaminhoXML);
  // Extra files come as a comma-separated list. Each is checked before anything is mailed, so one
  // missing file stops the whole e-mail.
  if (!aAnexos.empty())
    for (const std::string& item : GetGov().ParseString(aAnexos, ",")) {
      if (!vizPaths::FileExists(item))
        throw EvizCTeCheckParams::CreateFmt("Arquivo %s não encontrado para anexar ao email.", {item}, log);
      anexos.push_back(item);
    }
  std::string lista;
  for (const std::string& a : anexos) lista += (lista.empty() ? "" : "\r\n") + a;
  try {
    GetGov().SendEmail(EmailSettings().EmailDestinatario, lista);
  } catch (const std::exception&) {
    // The caller is told by the result that nothing was sent.
    return false;
  }
  return true;
}

}  // namespace vizCTe
