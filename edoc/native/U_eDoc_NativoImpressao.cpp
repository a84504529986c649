// Printing and preview of the native manager's documents (DANFE, DANFCE, DACTE, DAMDFE through the
// fiscal components; documents that are not fiscal documents yet to the conference report), and
// the slip issuing of a selection's authorised invoices.
#include <filesystem>
#include <utility>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/common/SituacaoNFe.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

namespace {

using namespace campos;

// The error_code overload keeps an unreachable or malformed path from throwing; it simply counts
// as absent, and so does a directory.
bool Existe(const std::string& arquivo) {
  std::error_code ec;
  return std::filesystem::is_regular_file(arquivo, ec);
}

// The time stamp runs down to the second, so "Danfe" on 5 March 2024 at 14:07:09 gives
// Danfe05032024140709.pdf. Two merges of the same type within one second would share a name.
std::string NomeUnido(const std::string& tipo) {
  return tipo + rtl::FormatDateTime("ddmmyyyyhhnnss", rtl::Now()) + ".pdf";
}

// The closing message of a print run.
void Conclusao(bool imprimiu, const std::string& naoImpressos) {
  const std::string recusa =
      "Os Documentos " + naoImpressos + " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
  // Nothing is shown when nothing was printed and nothing was refused, as when each document of
  // the run failed; the caller reports failures itself.
  if (!imprimiu && !naoImpressos.empty())
    ui::MessageDlg(recusa, ui::TMsgDlgType::mtWarning, ui::mbOK);
  else if (imprimiu && !naoImpressos.empty())
    ui::MessageDlg(recusa + "\r" + "OS outros Documentos Selecionados foram impressos!", ui::TMsgDlgType::mtWarning,
                   ui::mbOK);
  else if (imprimiu)
    ui::MessageDlg("Documentos impressos na impressora padrão!", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

// Abort raises EAbort, so a caller never gets past this call with an empty selection. The facades
// count on that exception to switch the buttons back on.
void SemSelecao(db::TQuery& q) {
  if (q.IsEmpty()) {
    ui::MessageDlg("Nenhum Documento Selecionado para ser Impresso!", ui::TMsgDlgType::mtWarning, ui::mbOK);
    rtl::Abort();
  }
}

}  // namespace

// Decides whether a row may be printed as a fiscal document: authorised, issued with a form other
// than 1, or in one of the single-letter situations of outros. With "EC", situation "C" and form 1
// pass and "D" with form 1 is refused, while "D" with form 5 passes. An empty outros leaves just
// the first two ways.
bool TImpressaoNativo::imprimivel(db::TQuery& q, const char* situacao, const char* forma, const char* outros) {
  const std::string s = Campo(q, situacao);
  if (s == "A" || Numero(q, forma) != 1) return true;
  // The size test keeps an empty or longer situation from matching on its first letter.
  for (const char* o = outros; *o; ++o)
    if (s.size() == 1 && s[0] == *o) return true;
  return false;
}

// The company's DANFE template; when it is the default one of the component's template folder and
// the installation keeps none there, the component's own default is used (an empty name).
std::string TImpressaoNativo::caminhoDanfe() {
  // Without the NF-e component the default is empty, and with no template configured the result is
  // then empty too.
  const std::string padrao = t_.fvizNFe ? t_.fvizNFe->GetDiretorioTemplates() + "Danfe/retrato.rtm" : std::string();
  // The default is written back to the form, so later calls find it there as if it had been
  // configured.
  if (t_.Caminho_RTM.empty()) t_.Caminho_RTM = padrao;
  // Just the default path is checked on disk; a configured path is returned as it stands, and a
  // wrong one shows up when the component uses it.
  if (t_.Caminho_RTM == padrao && !Existe(padrao)) return {};
  return t_.Caminho_RTM;
}

// The stored XML of an invoice, or its recipient file (then stored with the invoice).
std::string TImpressaoNativo::xmlDaNota(db::TQuery& q) {
  std::string xml = Campo(q, "ARQUIVO_NFE");
  // Trim makes a stored value of blanks count as no XML.
  if (rtl::Trim(xml).empty()) {
    const std::string arquivo = t_.arquivoXmlDestinatario(Campo(q, "CHAVE_ACESSO"));
    if (!arquivo.empty() && Existe(arquivo)) {
      xml = LerBytes(arquivo);
      Edoc::setarXmlNFe(Numero(q, "ID_NOTA_FISCAL"), xml);
    }
  }
  // Still blank when neither source had the XML; exportarDanfeNota turns that into an error naming
  // the invoice.
  return xml;
}

// The DANFE (DANFCE on the NFC-e screen) of the invoice in a PDF of the temporary folder.
std::string TF_eDoc_Nativo::exportarDanfeNota(db::TQuery& q) {
  // The XML and the file name are obtained before the try, so a failure in either reaches the
  // caller without the DANFE prefix added below.
  const std::string xml = Impressao().xmlDaNota(q);
  const std::string arquivo = Edoc::GetNomeDiretorioTemp() + rtl::CheckDigitName(Campo(q, "CHAVE_ACESSO"), {44}, "Chave de acesso") + ".pdf";
  try {
    if (rtl::Trim(xml).empty()) throw rtl::Exception("A nota " + Campo(q, "NUMERO_DOCUMENTO") + " não tem XML armazenado.");
    if (FIs_NFCe) {
      if (!fvizNFCe) throw rtl::Exception("Componente NFC-e não disponível nesta instalação.");
      fvizNFCe->ExportarDanfce("1", xml, arquivo, 1, fvizNFCe->GetDiretorioTemplates() + "Danfce/retrato.rtm");
    } else {
      if (!fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
      fvizNFe->ExportarDanfe("1", xml, false, arquivo, 1, Impressao().caminhoDanfe());
    }
    // An export that ends without leaving a file becomes an error here, so a path returned to the
    // callers can go into their merge list.
    if (!Existe(arquivo)) throw rtl::Exception("O arquivo " + arquivo + " não foi gravado.");
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string(" Falha ao obter a DANFE da NFe!") + "\r" + e.what());
  }
  return arquivo;
}

// A received document of the entry-note screen has its own route.
void TF_eDoc_Nativo::btnImprimeClick() {
  if (!rotaDocumentoDestinado("Imprimir")) Impressao().imprimeFacade();
}
void TF_eDoc_Nativo::btnPreviewClick() {
  if (!rotaDocumentoDestinado("Visualizar")) Impressao().previewFacade();
}

// The MDF-e tab is tested first, then the CT-e context, and whatever remains takes the NF-e road.
// The buttons are restored on both ways out, and the exception goes on to the caller.
void TImpressaoNativo::imprimeFacade() {
  t_.habilitarBotoes(false, false);
  try {
    if (t_.abaMDFeVisivel()) {
      db::TQuery& q = *t_.selecionarMDFe();
      SemSelecao(q);
      std::string nao;
      bool imprimiu = false;
      for (q.First(); !q.Eof(); q.Next()) {
        if (!imprimivel(q, "SITUACAO_MDFE", "FORMA_EMISSAO", "EC")) {
          nao += (nao.empty() ? "" : ", ") + Campo(q, "NUMERO_MDFE");
          continue;
        }
        // Tested per document, after the refusal check, so a selection with nothing but refused
        // documents still gets its closing message without the component.
        if (!t_.fvizMDFe) throw rtl::Exception("Componente MDF-e não disponível nesta instalação.");
        // An exception here ends the run with no closing message, though documents already sent
        // stay sent. imprimirNFe differs: it catches per document and goes on.
        t_.fvizMDFe->ImprimirMDFe(Campo(q, "ARQUIVO_MDFE"), "", t_.FNomeImpressora);
        imprimiu = true;
      }
      Conclusao(imprimiu, nao);
    } else if (t_.contextoCTe()) {
      db::TQuery& q = *t_.selecionarCTe();
      SemSelecao(q);
      std::string nao;
      bool imprimiu = false;
      for (q.First(); !q.Eof(); q.Next()) {
        // For a CT-e just "C" is added to the authorised ones; "E", accepted for an MDF-e, is
        // refused here when the form is 1.
        if (!imprimivel(q, "SITUACAO", "FORMA_EMISSAO", "C")) {
          nao += (nao.empty() ? "" : ", ") + Campo(q, "NUMERO_DOCUMENTO");
          continue;
        }
        if (!t_.fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
        t_.fvizCTe->ImprimirDACTE(Campo(q, "ARQUIVO_CTE"), "", t_.FNomeImpressora);
        imprimiu = true;
      }
      Conclusao(imprimiu, nao);
    } else {
      imprimirNFe();
    }
  } catch (...) {
    t_.habilitarBotoes(true, false);
    throw;
  }
  t_.habilitarBotoes(true, false);
}

// The NF-e road: a failure of a document is reported (the log in red and an error dialog) and the
// closing message speaks only of what was printed.
void TImpressaoNativo::imprimirNFe() {
  // Key 5 collects the ids for the conference report; ids left by an earlier print or preview
  // would mix with this selection.
  U_KORDA::LimpaClausulaIn(5);
  // The NFS-e tab's documents go the same road, their PDF or print from the document server.
  const bool nfse = t_.abaMostrada(t_.TabSheetNFSe);
  db::TQuery& q = nfse ? *t_.selecionarNFSe() : *t_.selecionarNFe();
  SemSelecao(q);
  t_.antesImpressaoNFe();
  q.First();
  // Read from the first row and applied to the whole run, so a selection is either merged into one
  // PDF or printed document by document.
  const bool pdf = Numero(q, "IMPRIME_DOCUMENTO_PDF") != 0;
  std::string nao, falhas;
  bool imprimiu = false;
  std::vector<std::string> arquivos;
  for (q.First(); !q.Eof(); q.Next()) {
    const double id = Numero(q, "ID_NOTA_FISCAL");
    const bool cancelada = Campo(q, "SITUACAO") == "C";
    try {
      // With no extra letters, a cancelled invoice of form 1 is refused too. In PDF mode its id
      // goes to key 5; otherwise NFE_TARJA_CANCELADA 1 sends it there, and any other refused
      // document is named in the closing message.
      if (!imprimivel(q, "SITUACAO", "FORMA_EMISSAO", "")) {
        if (pdf) {
          U_KORDA::InsereClausulaIn(5, rtl::Variant(id));
        } else if (cancelada && Numero(q, "NFE_TARJA_CANCELADA") == 1) {
          U_KORDA::InsereClausulaIn(5, rtl::Variant(id));
          imprimiu = true;
        } else {
          nao += (nao.empty() ? "" : ", ") + Campo(q, "NUMERO_DOCUMENTO");
        }
        continue;
      }
      if (nfse) {
        if (pdf) arquivos.push_back(t_.baixarPdfNFSe(q));
        else t_.imprimirNFSeNoServidor(q);
        // In PDF mode nothing has reached the printer yet; the flag waits for the merged file
        // after the loop.
        imprimiu = imprimiu || !pdf;
      } else if (pdf) {
        arquivos.push_back(t_.exportarDanfeNota(q));
      } else {
        const std::string xml = xmlDaNota(q);
        if (t_.FIs_NFCe) {
          if (!t_.fvizNFCe) throw rtl::Exception("Componente NFC-e não disponível nesta instalação.");
          t_.fvizNFCe->ImprimirDanfce("1", xml, t_.FNomeImpressora, "");
        } else {
          if (!t_.fvizNFe) throw rtl::Exception("Componente NF-e não disponível nesta instalação.");
          t_.fvizNFe->ImprimirDanfe("1", xml, t_.FNomeImpressora, "");
        }
        imprimiu = true;
      }
    } catch (const rtl::EAbort&) {
      // This handler has to stand before the general one, which would otherwise log a deliberate
      // abort as a failed document. The abort ends the whole run, and imprimeFacade restores the
      // buttons.
      throw;
    } catch (const std::exception& e) {
      t_.exibirLog(e.what(), ui::clRed);
      // The failure is kept by document number and the loop goes on, so one bad invoice does not
      // hold back the rest.
      falhas += (falhas.empty() ? "" : ", ") + Campo(q, "NUMERO_DOCUMENTO");
    }
  }
  if (!arquivos.empty()) {
    try {
      const std::string unido = U_KORDA::UneArquivosPDF(arquivos, NomeUnido("Danfe"));
      // Stored before printing, so the merged file stays known even if the printer refuses it.
      t_.fUltimoPdf = unido;
      if (!t_.ImprimirArquivo(unido)) throw rtl::Exception("O arquivo " + unido + " não foi enviado à impressora.");
      imprimiu = true;
    } catch (const std::exception& e) {
      t_.exibirLog(e.what(), ui::clRed);
      // The merge concerns all the exported files at once, so the failure is listed under this
      // label instead of a document number.
      falhas += (falhas.empty() ? "" : ", ") + std::string("arquivo unido");
    }
  }
  if (!falhas.empty())
    ui::MessageDlg("Não foi possível imprimir: " + falhas + ". Verifique a mensagem em vermelho no campo Progresso!",
                   ui::TMsgDlgType::mtError, ui::mbOK);
  Conclusao(imprimiu, nao);
  // The loop left the cursor past the end; Last brings it back to a row that can be read. The test
  // below therefore looks at the last document of the selection alone.
  q.Last();
  if (Campo(q, "SITUACAO") == "C" && Numero(q, "NFE_TARJA_CANCELADA") == 1)
    t_.Passos().relatorioConferenciaDanfe(t_, "Documento", " ", "Cancelado", false);
}

// Unlike imprimeFacade, it lets no standard exception through: an abort ends silently, since its
// message was already shown, and other errors go to the log in red. The preview methods rely on
// this to get the buttons back when they leave early.
void TImpressaoNativo::previewFacade() {
  try {
    if (t_.contextoCTe()) t_.previewCTe();
    else if (t_.abaMDFeVisivel()) t_.previewMDFe();
    else if (t_.abaMostrada(t_.TabSheetNFSe)) t_.previewNFSe();
    else t_.previewNFe();
  } catch (const rtl::EAbort&) {
    t_.habilitarBotoes(true, false);
  } catch (const std::exception& e) {
    t_.habilitarBotoes(true, false);
    t_.exibirLog(e.what(), ui::clRed);
  }
}

void TF_eDoc_Nativo::previewNFe() {
  U_KORDA::LimpaClausulaIn(5);
  habilitarBotoes(false, false);
  db::TQuery& q = *selecionarNFe();
  // An empty selection aborts here with the buttons off; previewFacade switches them on again.
  SemSelecao(q);
  antesImpressaoNFe();
  exibirLog("Buscando documentos eletrônicos...", ui::clBlack);
  std::vector<std::string> arquivos;
  for (q.First(); !q.Eof(); q.Next()) {
    const double id = Numero(q, "ID_NOTA_FISCAL");
    try {
      if (!Impressao().imprimivel(q, "SITUACAO", "FORMA_EMISSAO", "")) {
        // Not exported but collected under key 5, for the conference shown after the PDF.
        U_KORDA::InsereClausulaIn(5, rtl::Variant(id));
      } else {
        exibirLog("Realizando download da NF-e " + Campo(q, "NUMERO_DOCUMENTO") + " ...", ui::clBlack);
        arquivos.push_back(exportarDanfeNota(q));
      }
    } catch (const std::exception& e) {
      // The document is left out of the merged PDF and the loop continues with the next one.
      exibirLog(e.what(), ui::clRed);
    }
    // Lets the progress lines appear during a long loop. It also lets user events in, which is why
    // the buttons are off meanwhile.
    ui::Application()->ProcessMessages();
  }
  if (!arquivos.empty()) {
    exibirLog("Donwload realizado com sucesso, abrindo arquivo ...", ui::clBlack);
    fUltimoPdf = U_KORDA::UneArquivosPDF(arquivos, NomeUnido("Danfe"));
    AbrirArquivo(fUltimoPdf);
  }
  habilitarBotoes(true, false);
  db::TQuery conferencia("Data_Base");
  conferencia.SQL.SetText("SELECT COUNT(*) QTDE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 5");
  conferencia.Open();
  // A positive count means that at least one document was refused in the loop. The last row of the
  // selection then decides between warning, cancelled report and plain conference.
  if (Numero(conferencia, "QTDE") > 0) {
    q.Last();
    const bool cancelada = Campo(q, "SITUACAO") == "C";
    if (cancelada && Numero(q, "NFE_TARJA_CANCELADA") == 0) {
      ui::MessageDlg("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!",
                     ui::TMsgDlgType::mtWarning, ui::mbOK);
      // The merged PDF, if there was one, has already been opened by now; the abort just skips the
      // conference.
      rtl::Abort();
    }
    habilitarBotoes(false, false);
    if (cancelada) Passos().relatorioConferenciaDanfe(*this, "Documento", " ", "Cancelado", true);
    else Passos().relatorioConferenciaDanfe(*this, "Documento", "para", "Conferência", true);
    habilitarBotoes(true, false);
  }
}

void TF_eDoc_Nativo::previewCTe() {
  U_KORDA::LimpaClausulaIn(5);
  U_KORDA::LimpaClausulaIn(25);
  habilitarBotoes(false, false);
  db::TQuery& q = *selecionarCTe();
  SemSelecao(q);
  std::vector<std::string> arquivos;
  for (q.First(); !q.Eof(); q.Next()) {
    try {
      const std::string s = Campo(q, "SITUACAO");
      // Narrower than imprimivel in the emission form: just form 5 lets a CT-e through whatever
      // its situation. A "D" with form 7 goes to the conference list, with form 5 it is exported.
      if (s != "A" && s != "C" && Numero(q, "FORMA_EMISSAO") != 5) {
        U_KORDA::InsereClausulaIn(Numero(q, "DOCUMENTO_MANUAL") != 0 ? 25 : 5, rtl::Variant(Numero(q, "ID_CTE")));
        continue;
      }
      if (!fvizCTe) throw rtl::Exception("Componente CT-e não disponível nesta instalação.");
      const std::string arquivo = Edoc::GetNomeDiretorioTemp() + rtl::CheckDigitName(Campo(q, "CHAVE_ACESSO"), {44}, "Chave de acesso") + ".pdf";
      fvizCTe->ExportarDACTEParaPDF(Campo(q, "ARQUIVO_CTE"), "", 1, arquivo);
      arquivos.push_back(arquivo);
    } catch (const std::exception& e) {
      exibirLog(e.what(), ui::clRed);
    }
  }
  if (!arquivos.empty()) {
    fUltimoPdf = U_KORDA::UneArquivosPDF(arquivos, NomeUnido("Dactes"));
    AbrirArquivo(fUltimoPdf);
  }
  // Switched on before the reports because each one turns them off and on for itself, and there
  // may be none to show.
  habilitarBotoes(true, false);
  // The CT-e not yet valid as fiscal documents: the conference of the electronic ones (key 5), the
  // manual CT-e report of the manual ones (key 25), each with the buttons off while it shows.
  for (const auto& [chave, manual] : {std::pair{5, false}, std::pair{25, true}}) {
    if (!ContagemPositiva("SELECT COUNT(*) QTDE FROM KORDA.CLAUSULA_IN WHERE CHAVE = :chave", "chave", chave))
      continue;
    habilitarBotoes(false, false);
    try {
      Passos().relatorioConferenciaDacte(*this, manual, true);
    } catch (...) {
      habilitarBotoes(true, false);
      throw;
    }
    habilitarBotoes(true, false);
  }
}

void TF_eDoc_Nativo::previewMDFe() {
  habilitarBotoes(false, false);
  try {
    db::TQuery& q = *selecionarMDFe();
    SemSelecao(q);
    std::vector<std::string> arquivos;
    std::string nao;
    // The ids are obtained first and Locate then puts the query on each one, since the checks and
    // the export read the current row. No document has its own catch, so one failed export ends
    // the preview before the merge.
    for (double id : idsMDFeSelecionados(q)) {
      q.Locate("ID_MDFE", rtl::Variant(id));
      if (!Impressao().imprimivel(q, "SITUACAO_MDFE", "FORMA_EMISSAO", "EC")) {
        nao += (nao.empty() ? "" : ", ") + Campo(q, "NUMERO_MDFE");
        continue;
      }
      const std::string arquivo = Edoc::GetNomeDiretorioTemp() + rtl::CheckDigitName(Campo(q, "CHAVE_ACESSO"), {44}, "Chave de acesso") + ".pdf";
      exportarDamdfe(q, arquivo);
      arquivos.push_back(arquivo);
    }
    // Called just when something was refused; otherwise a preview would announce that the
    // documents went to the default printer.
    if (!nao.empty()) Conclusao(!arquivos.empty(), nao);
    if (!arquivos.empty()) {
      fUltimoPdf = U_KORDA::UneArquivosPDF(arquivos, NomeUnido("MDFe"));
      AbrirArquivo(fUltimoPdf);
    }
  } catch (...) {
    habilitarBotoes(true, false);
    throw;
  }
  habilitarBotoes(true, false);
}

void TF_eDoc_Nativo::exportarDamdfe(db::TQuery& q, const std::string& arquivo) {
  if (!fvizMDFe) throw rtl::Exception("Componente MDF-e não disponível nesta instalação.");
  fvizMDFe->ExportarMDFe(Campo(q, "ARQUIVO_MDFE"), "", arquivo, 1);
}

// Accepts "A" in any form, and "D" or "P" when the form is not 1: "P" with form 5 passes, "P" with
// form 1 and any "C" are refused. A single refused row aborts the whole selection, with the
// numbers listed together.
void TF_eDoc_Nativo::verificaSelecaoAutorizada(db::TQuery& q) {
  std::string falhas;
  int n = 0;
  // Starts at the current row without calling First and leaves the query at its end, so the caller
  // has to position it before and reposition it after.
  for (; !q.Eof(); q.Next(), ++n) {
    const std::string s = Campo(q, "SITUACAO");
    const bool ok = s == "A" || ((s == "D" || s == "P") && Numero(q, "FORMA_EMISSAO") != 1);
    if (!ok) falhas += (falhas.empty() ? "" : ",") + Campo(q, "NUMERO_DOCUMENTO");
  }
  if (!falhas.empty()) {
    ui::MessageDlg("Não é permitido a impressão dos Documentos da(s) nota(s) " + falhas +
                       " pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou Emitidas "
                       "em Contingência! ",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  // Counting the rows walked tells an empty selection from one in which every document passed.
  if (n == 0) {
    ui::MessageDlg("Atenção! Selecione uma nota para prosseguir! ", ui::TMsgDlgType::mtWarning, ui::mbOK);
    rtl::Abort();
  }
}

// ---- slips of a selection

std::string TF_eDoc_Nativo::tipoRemessaContaPadrao(int empresa) {
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT C.ID_CONTA_REGBOLETO, C.TIPO_REMESSA\n"
      "  FROM KORDA_FIN.PARAMETROS P\n"
      "  JOIN KORDA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE\n"
      " WHERE P.CODIGO_EMPRESA = :codigo_empresa");
  q.ParamByName("codigo_empresa").SetAsInteger(empresa);
  q.Open();
  // No account for the company gives "SM", as does an account with an empty type. A filled
  // ID_CONTA_REGBOLETO wins over TIPO_REMESSA and gives "PG". gerarBoletosSelecionados goes on
  // just with "SM".
  if (q.IsEmpty()) return "SM";
  if (!Campo(q, "ID_CONTA_REGBOLETO").empty()) return "PG";
  const std::string tipo = Campo(q, "TIPO_REMESSA");
  return tipo.empty() ? "SM" : tipo;
}

// Works through two lists in CLAUSULA_IN: key 7 takes the invoice ids of the selection and feeds
// the query, key 9 takes the outgoing notes found for slips. Standard exceptions end in the log,
// so the caller learns nothing of a failure from here.
void TF_eDoc_Nativo::gerarBoletosSelecionados(db::TQuery& q, int operacao) {
  bool criada = false;
  try {
    U_KORDA::LimpaClausulaIn(7);
    // A prefix test: any situation beginning with "A" is taken, where imprimivel wants exactly
    // "A".
    for (q.First(); !q.Eof(); q.Next())
      if (Campo(q, "SITUACAO").rfind("A", 0) == 0) U_KORDA::InsereClausulaIn(7, rtl::Variant(Numero(q, "ID_NOTA_FISCAL")));
    q.First();
    db::TQuery d("Data_Base");
    // The order's charge type comes before the note's own. A description beginning with "CA" in
    // either case marks the note "S" and it is skipped below; a missing description becomes a
    // blank and gives "N", so the note is kept.
    d.SQL.SetText(
        "SELECT S.CODIGO_EMPRESA, S.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_NOTA_SAIDA,\n"
        "       CASE WHEN UPPER(NVL(EC.DESCRICAO, ' ')) LIKE 'CA%' THEN 'S' ELSE 'N' END DUPLICATA\n"
        "  FROM KORDA_MAT.NOTA_SAIDA S\n"
        "  LEFT JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
        "  LEFT JOIN KORDA_FIN.ESPECIE_COBRANCA EC\n"
        "         ON EC.ID_ESPECIE_COBRANCA = NVL(P.ID_ESPECIE_COBRANCA, S.ID_ESPECIE_COBRANCA)\n"
        " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 7)\n"
        " ORDER BY S.SEQUENCIAL_NOTA_SAIDA DESC");
    d.Open();
    U_KORDA::LimpaClausulaIn(9);
    bool achou = false;
    double empresa = 0;
    for (; !d.Eof(); d.Next())
      if (Campo(d, "DUPLICATA") != "S") {
        U_KORDA::InsereClausulaIn(9, rtl::Variant(Numero(d, "SEQUENCIAL_NOTA_SAIDA")));
        achou = true;
        // Overwritten by each kept note, so the last one counts. As the order is descending, notes
        // 30, 20 and 10 leave the company of note 10, whose default account is then checked.
        empresa = Numero(d, "CODIGO_EMPRESA");
      }
    // Leaves the method with both lists still filled, since the clearing below is not reached; the
    // next run empties them before using them.
    if (!achou || tipoRemessaContaPadrao(static_cast<int>(empresa)) != "SM") return;
    // Set before the generation starts, so the lists are cleared even if it throws.
    criada = true;
    exibirLog("", ui::clBlack);
    exibirLog("Iniciando geração e envio dos Boletos...", ui::clBlack);
    TPedidoBoletos pedido;
    pedido.empresa = empresa;
    pedido.enviaApenasSeNaoExistir = true;
    pedido.operacao = operacao;
    pedido.enviar = true;
    pedido.mostrar = false;
    // The request carries no invoice ids, and both lists stay filled until this call has returned.
    if (GerarBoletos(pedido)) exibirLog("Geração dos Boletos Concluída...", ui::clGreen);
    else exibirLog("Falha no Envio dos Boletos!", ui::clRed);
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
  if (criada) {
    // A try of its own, because an exception here would be outside the handler above and would
    // reach the caller after the slips were already dealt with.
    try {
      U_KORDA::LimpaClausulaIn(7);
      U_KORDA::LimpaClausulaIn(9);
    } catch (const std::exception& e) {
      exibirLog(e.what(), ui::clRed);
    }
  }
}

}  // namespace U_eDoc_Nativo
