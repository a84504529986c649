/*
 * Joins the signed document of a send log with its protocol and writes the pair as one recipient
 * file. Juntar does the join: it takes the note from NotaAssinada and the infProt from Protocolo,
 * compares their digests and fills Template. The entry without a number handles the key already
 * set; the entry with a number finds the send log through an index file and, for a receipt,
 * repeats the join key by key while the logs stay cached. The steps pass state through fChave,
 * SalvarComo and the log members, so these must be set before Juntar runs. Juntar may itself
 * change SalvarComo, so callers read it again afterwards.
 */
#include "fiscalkit/foundation/vizXmlDestinatario.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/rtl/StringList.h"

namespace vizXmlDestinatario {

namespace {

const char* kNaoEncontrada = "NFe Id: %s não encontrada no Log : %s ";

bool SoDigitos(const std::string& s) { return !s.empty() && rtl::IsDigits(s); }

const char* kChaveInvalida = "Chave inválida para nome de arquivo: \"%s\" (esperados 44 dígitos)";

// Puts Id first and versao second in the infNFe start tag, one blank apart.
std::string EndireitarInfNFe(const std::string& aNota) {
  // The fixed widths fit Id="NFe" plus 44 digits (4 + 3 + 44 + 1 = 52 characters) and
  // versao="4.00" (7 + 6 = 13). Whatever stands between the two attributes is replaced by one
  // blank. Canonical XML sorts attributes and normalises the blanks between them, so respacing
  // these two does not change the digest of the signed element.
  auto pId = aNota.find(" Id=");
  if (pId == std::string::npos) return aNota;
  std::string antes = aNota.substr(0, pId + 1);
  // A start tag that already has versao before Id comes back unchanged.
  if (antes.find("versao=") != std::string::npos) return aNota;
  auto pVer = aNota.find("versao=");
  if (pVer == std::string::npos || pVer < pId) return aNota;
  return antes + aNota.substr(pId + 1, 52) + " " + aNota.substr(pVer, 13) + aNota.substr(pVer + 13);
}

}  // namespace

bool ValidarArquivoXmlDestinatario(const std::string& aXml, const std::function<void()>& aValidarEsquema,
                                   rtl::TStringList* aErrorList) {
  rtl::TStringList erros;
  // The destructor copies the lines on every way out, an exception included. It is declared after
  // erros, so it is destroyed first and still finds the list alive.
  struct Copiar {
    rtl::TStringList& de;
    rtl::TStringList* para;
    ~Copiar() {
      if (para) para->SetText(de.Text());
    }
  } copiar{erros, aErrorList};
  try {
    // A schema failure is only noted, so the signature and digest checks still run and one call
    // can report several problems.
    aValidarEsquema();
  } catch (const std::exception& e) {
    erros.Add(e.what());
  }
  // The signature itself, not only its presence: a file whose note is unsigned or altered fails.
  if (!vizNFeUtils::IsSignedXml(aXml)) {
    erros.Add("A nota não possui assinatura");
  } else {
    const crypto::SignatureCheck c = crypto::VerifyXmlSignature(aXml);
    if (!c.valid) erros.Add("A assinatura da nota não confere: " + c.reason);
  }
  // With true the slice runs from the infNFe start tag to the end of protNFe, so it also holds the
  // Signature that follows infNFe, where the DigestValue stands.
  const std::string nota = vizXmlUtils::TvizNFeXmlUtils::GetNota(0, aXml, true);
  const auto p = aXml.find("<infProt");
  // If the closing tag is missing, npos - p is at least as long as the rest of the text, so substr
  // simply takes everything up to the end.
  const std::string protocolo =
      p == std::string::npos ? std::string() : aXml.substr(p, aXml.find("</infProt>", p) - p);
  if (!vizNFeUtils::CompareDigValLogs(nota, protocolo))
    erros.Add("O DigestValue da nota assinada, difere do digVal do protocolo processado");
  return erros.Count() == 0;
}

void TvizXmlDestinatarioBase::ChecarChave(const std::string& aChave) const {
  // The key names the files written here: anything but 44 digits would reach another folder.
  if (rtl::IsDigitName(aChave, {44})) return;
  if (fNFCe) throw vizNFCe::EvizNFCeXmlDestinatarioException::CreateFmt(kChaveInvalida, {aChave}, fDiretorioLogErro);
  throw vizNFe::EvizNFeXmlDestinatario::CreateFmt(kChaveInvalida, {aChave});
}

const std::string& TvizXmlDestinatarioBase::LogDoLote(const std::string& aLog, int aQual) {
  // Outside a receipt the caller's own string is returned by reference, not a copy; NotaAssinada
  // relies on that identity.
  if (!fLendoLote) return aLog;
  std::string& lido = fLidos[aQual];
  // Slot 0 is the send log and slot 1 the receipt answer. A log rejected below as not being XML
  // leaves its slot empty, so it is loaded again for the next key.
  if (lido.empty()) {
    lido = fNFCe ? vizXMLLogs::TvizNFCeXMLLogs::LoadLog(aLog, DiretorioLog, fDiretorioLogErro)
                 : vizXMLLogs::TvizNFeXMLLogs::LoadLog(aLog, DiretorioLog);
    // Skips leading blanks and control characters. The cast matters where char is signed: a byte
    // such as 0xEF would otherwise compare as negative and be skipped like a blank, although it is
    // content.
    const auto inicio =
        std::find_if(lido.begin(), lido.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
    if (inicio == lido.end() || *inicio != '<') lido.clear();
  }
  return lido.empty() ? aLog : lido;
}

std::string TvizXmlDestinatarioBase::Protocolo() {
  auto naoEncontrada = [&](const std::string& log) {
    if (fNFCe)
      throw vizNFCe::EvizNFCeXmlDestinatarioException::CreateFmt("NFce Id: %s não encontrada no Log : %s ",
                                                                 {fChave, log}, fDiretorioLogErro);
    throw vizNFe::EvizNFeXmlDestinatario::CreateFmt(kNaoEncontrada, {fChave, log});
  };
  std::string prot;
  // The receipt answer takes precedence; the key query is consulted only when LogConsRec is empty.
  // The receipt's infProt is used as found, the key query's is rebuilt field by field.
  if (!LogConsRec.empty()) {
    prot = fNFCe
               ? vizXMLLogs::TvizNFCeXMLLogs::AchaInfProtLogConsRec(fChave, LogDoLote(LogConsRec, 1), DiretorioLog,
                                                                    fDiretorioLogErro)
               : vizXMLLogs::TvizNFeXMLLogs::AchaInfProtLogConsRec(fChave, LogDoLote(LogConsRec, 1), DiretorioLog, "");
    if (prot.empty()) naoEncontrada(LogConsRec);
  } else {
    std::string achado =
        fNFCe ? vizXMLLogs::TvizNFCeXMLLogs::AchaInfProtLogConsNF(fChave, LogConsChave, DiretorioLog, fDiretorioLogErro)
              : vizXMLLogs::TvizNFeXMLLogs::AchaInfProtLogConsNF(fChave, LogConsChave, DiretorioLog);
    if (achado.empty()) naoEncontrada(LogConsChave);
    auto v = [&](const char* tag) {
      return fNFCe ? vizCodes::GetValueTagXml(tag, achado) : vizNFeUtils::GetValueTag(tag, achado);
    };
    std::string cStat = v("cStat");
    // Any other status yields no protocol: Juntar then returns empty, and its callers write
    // nothing and keep the index file.
    if (cStat != "100" && cStat != "110" && cStat != "301" && cStat != "302" && cStat != "150") return {};
    // The answer is rebuilt from its values so that the protocol carries no foreign markup; the
    // values are escaped again as they were read back as text.
    auto el = [&](const char* tag) {
      return std::string("<") + tag + ">" + vizNFeUtils::EscapeXml(v(tag)) + "</" + tag + ">";
    };
    std::string corpo = el("tpAmb") + el("verAplic") + el("chNFe") + el("dhRecbto") + el("nProt") + el("digVal") +
                        el("cStat") + el("xMotivo");
    // cMsg and xMsg travel as a pair, and both are left out when the answer has no cMsg.
    if (!v("cMsg").empty()) corpo += el("cMsg") + el("xMsg");
    // The NF-e form carries an Id made from the protocol number: nProt 135 gives Id="ID135". The
    // NFC-e form has no Id.
    prot = fNFCe ? "<infProt>" + corpo + "</infProt>"
                 : "<infProt Id=\"ID" + vizNFeUtils::EscapeXml(v("nProt")) + "\">" + corpo + "</infProt>";
    // A name is chosen only when the caller gave none. With cStat 150 it is the key plus Sufixo(),
    // with cStat 301 the key plus "-den.xml".
    if (SalvarComo.empty())
      SalvarComo = DiretorioXmlDestinatario + fChave + (cStat == "100" || cStat == "150" ? Sufixo() : "-den.xml");
  }
  // The protocol as the answer holds it, without the declarations of its envelope.
  return vizXmlUtils::RemoverNamespacesNaoUsados(
      vizXmlUtils::RemoverNamespacePadrao(rtl::Trim(prot), vizXmlUtils::kNsNFe));
}

std::string TvizXmlDestinatarioBase::NotaAssinada() {
  // The result is either LogEnvio itself or the cached slot, so comparing addresses below tells
  // whether the log was cached as XML. The per-key table is built only from the cached slot.
  const std::string& log = LogDoLote(LogEnvio, 0);
  // Within a receipt the log read once is walked once for all its keys.
  if (fLendoLote && &log != &LogEnvio) {
    if (!fNotasDoLote) fNotasDoLote.emplace(fNFCe, log, fNFCe ? fDiretorioLogErro : std::string());
    return fNotasDoLote->Acha(fChave);
  }
  return fNFCe ? vizXMLLogs::TvizNFCeXMLLogs::AchaNFCeAssinadaLogEnvio(fChave, log, DiretorioLog, fDiretorioLogErro)
               : vizXMLLogs::TvizNFeXMLLogs::AchaNFeAssinadaLogEnvio(fChave, log, DiretorioLog, "");
}

std::string TvizXmlDestinatarioBase::Juntar() {
  // Three outcomes are possible: the filled template, empty when there is no usable protocol, or
  // an error text with SalvarComo redirected to the "Erro-" file. Callers write any text that is
  // not empty, so a digest mismatch ends up on disk instead of raising.
  std::string nota = NotaAssinada();
  if (nota.empty()) {
    if (fNFCe)
      throw vizNFCe::EvizNFCeXmlDestinatarioException::CreateFmt("NFCe Id: %s não encontrada no Log : %s ",
                                                                 {fChave, LogEnvio}, fDiretorioLogErro);
    throw vizNFe::EvizNFeXmlDestinatario::CreateFmt(kNaoEncontrada, {fChave, LogEnvio});
  }
  if (!fNFCe) nota = EndireitarInfNFe(nota);
  std::string prot = Protocolo();
  if (prot.empty()) return {};

  std::string digest = vizNFeUtils::GetValueTag("DigestValue", nota);
  std::string digVal = vizNFeUtils::GetValueTag("digVal", prot);
  std::string cStat = vizNFeUtils::GetValueTag("cStat", prot);
  std::string erro;
  // A protocol belongs to the document only when it carries the digest of what was signed; a
  // document whose digest differs is not the one the tax authority authorised.
  if (digest != digVal)
    erro =
        rtl::Format("O digVal encontrado no Xml de Envio %s difere do digVal de processamento %s ", {digest, digVal});
  else if (!fNFCe && cStat != "100" && cStat != "110" && cStat != "150" && cStat != "301" && cStat != "302")
    erro = rtl::Format("O xml não está autorizado, cstat de retorno: %s ", {cStat});
  // The template's first %s receives the note and its second the protocol, so a template must hold
  // them in that order.
  if (erro.empty()) return rtl::Format(Template, {nota, prot});
  vizGov::TvizGovUtils u;
  SalvarComo = vizPaths::IncludeTrailingDelimiter(u.ExpandPath(DiretorioXmlDestinatario)) + "Erro-" + fChave;
  return erro;
}

void TvizXmlDestinatarioBase::Gravar(const std::string& aTexto) {
  if (SalvarComo.empty()) return;
  // NF-e gets a second attempt through TvizGovUtils, and if that fails too, the message of the
  // first failure is raised. NFC-e raises at once with its error-log folder. The event is reached
  // only after one of the writes succeeded.
  try {
    vizXMLLogs::GravarLinhasUtf8SemBOM(aTexto, SalvarComo);
  } catch (const std::exception& e) {
    std::string primeira = e.what();
    if (fNFCe) throw vizNFCe::EvizNFCeXmlDestinatarioException(primeira, fDiretorioLogErro);
    try {
      vizGov::TvizGovUtils u;
      u.SaveToFileUtf8(aTexto, SalvarComo);
    } catch (const std::exception&) {
      throw rtl::Exception(primeira);
    }
  }
  if (OnXmlDestinatario) OnXmlDestinatario(SalvarComo);
}

std::string TvizXmlDestinatarioBase::GerarXmlDestinatario() {
  ChecarChave(fChave);
  std::string r = rtl::Trim(Juntar());
  if (!r.empty() && SalvarLogsEmDisco) {
    // Gravar raises when it cannot write, so the index file is removed only once the text is on
    // disk; after a failure it is still there for another run.
    Gravar(r);
    std::string indice = DiretorioXmlDestinatario + fChave;
    if (SoDigitos(fChave) && vizPaths::FileExists(indice)) std::remove(indice.c_str());
  }
  return r;
}

void TvizXmlDestinatarioBase::GerarUm() { GerarXmlDestinatario(); }

std::string TvizXmlDestinatarioBase::GerarXmlDestinatario(const std::string& aNumDoc, const std::string& aPathLog) {
  std::string pathLog = fNFCe ? fDiretorioLogErro : aPathLog;
  // Index files are named by the number: only digits may become part of a path.
  if ((aNumDoc.size() != 15 && aNumDoc.size() != 44) || !SoDigitos(aNumDoc)) {
    if (fNFCe)
      throw vizNFCe::EvizNFCeXmlDestinatarioException::CreateFmt(
          "O Número informado: %s não se refere nem a um Recibo e nem a uma Chave de NFce", {aNumDoc}, pathLog);
    throw vizNFe::EvizNFeXmlDestinatario::CreateFmt(
        "O Número informado: %s não se refere nem a um Recibo e nem a uma Chave de NFe", {aNumDoc}, pathLog);
  }
  // Folders and names are joined by plain concatenation, so both directory members must end with a
  // delimiter: "/out" plus a key would give "/out4321..." in the parent folder.
  std::string indice = DiretorioXmlDestinatario + aNumDoc;
  // The index file supplies the name of the send log. Without one there is nothing to look up, and
  // the call ends quietly.
  std::string envLot = vizXMLLogs::LerEnvLot(indice);
  if (envLot.empty()) return {};
  LogEnvio = DiretorioLog + envLot;

  if (aNumDoc.size() == 15) {
    auto lista = [&](std::initializer_list<int> stats) {
      rtl::TStringList l;
      if (fNFCe) vizXMLLogs::TvizNFCeXMLLogs::ListaChavesLogRecibo(LogConsRec, stats, &l, DiretorioLog, pathLog);
      else vizXMLLogs::TvizNFeXMLLogs::ListaChavesLogRecibo(LogConsRec, stats, &l, DiretorioLog, pathLog);
      return l;
    };
    // The receipt's files go to disk together; each key's index goes only after its file is there,
    // and a key that fails ends the run after the files of the keys before it are written.
    auto construir = [&](const rtl::TStringList& l, const std::string& sufixo) {
      struct Arquivo {
        std::string chave, caminho, texto;
      };
      std::vector<Arquivo> arquivos;
      std::exception_ptr falha;
      // Turns the log cache on for this group of keys. The destructor empties it on every exit,
      // since the next receipt may point to other logs.
      struct Lote {
        TvizXmlDestinatarioBase& b;
        explicit Lote(TvizXmlDestinatarioBase& b) : b(b) { b.fLendoLote = true; }
        ~Lote() {
          b.fLendoLote = false;
          for (std::string& l : b.fLidos) l.clear();
          b.fNotasDoLote.reset();
        }
      } lendo(*this);
      try {
        for (const auto& chave : l.Lines()) {
          // A key taken from the answer names the file: anything but 44 digits is refused.
          ChecarChave(chave);
          fChave = chave;
          // Set before the join, so Protocolo keeps this name. Juntar may still redirect it to the
          // "Erro-" file, which is why the list below stores SalvarComo and not a recomputed path.
          SalvarComo = DiretorioXmlDestinatario + chave + sufixo;
          std::string r = rtl::Trim(Juntar());
          if (!r.empty() && SalvarLogsEmDisco && !SalvarComo.empty())
            arquivos.push_back({chave, SalvarComo, std::move(r)});
        }
      } catch (...) {
        falha = std::current_exception();
      }
      std::vector<std::pair<std::string, std::string>> lote;
      for (const Arquivo& a : arquivos) {
        rtl::TStringList linhas;
        linhas.SetText(a.texto);
        lote.emplace_back(a.caminho, linhas.Text());
      }
      bool gravados = false;
      try {
        // Only a file-creation error leads to the one-by-one fallback. Another exception leaves
        // the function here, with the index files untouched.
        rtl::SaveFilesBytes(lote);
        gravados = true;
      } catch (const rtl::EFCreateError&) {
        // Written again one by one below, as a single file is (with its own way out).
      }
      for (const Arquivo& a : arquivos) {
        SalvarComo = a.caminho;
        // Gravar fires the event itself, so the other branch fires it only for files written as a
        // batch.
        if (!gravados) Gravar(a.texto);
        else if (OnXmlDestinatario) OnXmlDestinatario(SalvarComo);
        const std::string indiceChave = DiretorioXmlDestinatario + a.chave;
        if (vizPaths::FileExists(indiceChave)) std::remove(indiceChave.c_str());
      }
      // Rethrown before the receipt's index is deleted, so a receipt with a failed key can be run
      // again. An empty key list keeps that index as well.
      if (falha) std::rethrow_exception(falha);
      if (l.Count() > 0 && SalvarLogsEmDisco && vizPaths::FileExists(indice)) std::remove(indice.c_str());
    };
    // Two passes, each with its own cache. The first may delete the receipt's index, which does no
    // harm to the second because LogEnvio was already taken from it. A key that fails in the first
    // pass prevents the second.
    construir(lista({100, 150}), Sufixo());
    construir(lista({110, 301, 302}), "-den.xml");
  } else {
    fChave = aNumDoc;
    std::string prot =
        fNFCe ? vizXMLLogs::TvizNFCeXMLLogs::AchaInfProtLogConsNF(aNumDoc, LogConsChave, DiretorioLog, pathLog)
              : vizXMLLogs::TvizNFeXMLLogs::AchaInfProtLogConsNF(aNumDoc, LogConsChave, DiretorioLog);
    std::string cStat = fNFCe ? vizCodes::GetValueTagXml("cStat", prot) : vizNFeUtils::GetValueTag("cStat", prot);
    // Naming the file here keeps Protocolo from choosing: cStat 100 gives the key plus Sufixo(), a
    // status other than 100 or 150 gives "-den.xml". GerarUm then checks the key, joins and
    // writes.
    SalvarComo = DiretorioXmlDestinatario + aNumDoc + (cStat == "100" || cStat == "150" ? Sufixo() : "-den.xml");
    GerarUm();
  }
  return {};
}

}  // namespace vizXmlDestinatario
