// The selection of the native manager's lists (the three buttons of the selection bar), the checks
// that guard sending, resolving, printing in typing, exporting and editing observations, the
// observation dialog, the export of the selected documents' XML and the spreadsheet of the load
// manifest's list.
#include <filesystem>
#include <fstream>

#include "edoc/common/ProgressoEdoc.h"
#include "edoc/control/U_eDocObservacao.h"
#include "edoc/native/CamposNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "platform/db/Query.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace U_eDoc_Nativo {

namespace {

using namespace campos;

// Walks the selection from its first row: the numbers of the rows whose state the rule refuses,
// joined by ",", and how many rows there are.
template <class F>
std::pair<std::string, int> Recusados(db::TQuery& q, const char* situacao, const char* numero, F aceita) {
  // The count covers accepted rows too, so a caller can tell "nothing refused" from "nothing
  // selected". Rows 10 in A, 11 in D and 12 in P, with a rule that takes A or C, give "11,12" and
  // 3; an empty selection gives "" and 0.
  std::string lista;
  int n = 0;
  for (q.First(); !q.Eof(); q.Next(), ++n)
    if (!aceita(Campo(q, situacao))) lista += (lista.empty() ? "" : ",") + Campo(q, numero);
  q.First();
  return {lista, n};
}

// Only the first letter counts, so longer codes that begin with A or C pass too. An empty state is
// refused before its first letter is read.
bool AutorizadaOuCancelada(const std::string& s) { return !s.empty() && (s[0] == 'A' || s[0] == 'C'); }

}  // namespace

// ---- selection buttons

void TF_eDoc_Nativo::b_SelecionarTodosClick() { marcarListaAtiva(1, false); }
void TF_eDoc_Nativo::b_DesmarcarTodosClick() { marcarListaAtiva(0, false); }
// The 0 has no effect here: when inverting, marcarLista works from each row's own mark and ignores
// the value.
void TF_eDoc_Nativo::b_InverterSelecaoClick() { marcarListaAtiva(0, true); }

void TF_eDoc_Nativo::marcarListaAtiva(int valor, bool inverter) {
  ui::TTabSheet* aba = PageControl1->ActivePage();
  struct Lista {
    ui::TTabSheet* aba;
    db::TQuery* query;
    ui::TDBGrid* grade;
  };
  // Ties each tab to its query and grid. Only the load manifest's list gets the question about 50
  // rows. A tab missing from the table, or one without a grid, makes the click do nothing.
  for (const Lista& l : {Lista{TabSheetRomaneio, &Q_Romaneio, cxGridDBTRomaneio},
                         Lista{TabSheetOrdemCompra, &Q_OrdemCompra, DBTVOrdemCompra},
                         Lista{TabSheetViagem, &Q_Viagem, cxGridDBTViagem}, Lista{TabSheetCTe, &Q_Cte, cxGridDBTCTeAvulso},
                         Lista{TabSheetMDFe, &Q_MDFe, cxGridDBTMDFe}})
    if (l.aba == aba && l.grade) {
      marcarLista(*l.query, *l.grade, valor, inverter, l.aba == TabSheetRomaneio);
      return;
    }
}

// From here to inverterCTe each method works on one fixed list, whichever tab is showing, with the
// same arguments that marcarListaAtiva would pass for it.
void TF_eDoc_Nativo::marcarRomaneio(int valor) { marcarLista(Q_Romaneio, *cxGridDBTRomaneio, valor, false, true); }
void TF_eDoc_Nativo::inverterRomaneio() { marcarLista(Q_Romaneio, *cxGridDBTRomaneio, 0, true, true); }
void TF_eDoc_Nativo::marcarOrdemCompra(int valor) { marcarLista(Q_OrdemCompra, *DBTVOrdemCompra, valor, false, false); }
void TF_eDoc_Nativo::inverterOrdemCompra() { marcarLista(Q_OrdemCompra, *DBTVOrdemCompra, 0, true, false); }
void TF_eDoc_Nativo::marcarViagem(int valor) { marcarLista(Q_Viagem, *cxGridDBTViagem, valor, false, false); }
void TF_eDoc_Nativo::inverterViagem() { marcarLista(Q_Viagem, *cxGridDBTViagem, 0, true, false); }
void TF_eDoc_Nativo::marcarCTe(int valor) { marcarLista(Q_Cte, *cxGridDBTCTeAvulso, valor, false, false); }
void TF_eDoc_Nativo::inverterCTe() { marcarLista(Q_Cte, *cxGridDBTCTeAvulso, 0, true, false); }

// Each displayed row is reached through its own record (not by a text of one of its columns), so
// two rows with the same document number are each marked.
void TF_eDoc_Nativo::marcarLista(db::TQuery& lista, ui::TDBGrid& grade, int valor, bool inverter, bool limite50) {
  if (!lista.Active()) return;
  // Marking or unmarking reads the list again first. Inverting depends on the SEL values the rows
  // hold now, so the list is left as it is.
  if (!inverter) {
    lista.Close();
    lista.Open();
    lista.First();
  }
  // Taken after the list is reopened, so the positions match the records just read. Rows the grid
  // does not display are not in it and keep their mark.
  std::vector<int> linhas = grade.DisplayRows();
  // The question comes last, so it appears only when marking more than 50 displayed rows. With 80
  // rows, "Yes" marks the first 50 and "No" marks all 80; with exactly 50 nothing is asked.
  if (limite50 && !inverter && valor == 1 && linhas.size() > 50 &&
      ui::Application()->MessageBox("Deseja selecionar apenas as 50 primeiras NFe´s ?", "Atenção",
                                    ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES) {
    // Clears SEL on every record, displayed or not, so that no mark from before adds to the 50.
    for (lista.First(); !lista.Eof(); lista.Next()) {
      lista.Edit();
      lista.FieldByName("SEL")->SetAsInteger(0);
      lista.Post();
    }
    linhas.resize(50);
  }
  for (int linha : linhas) {
    // Display positions start at 0 and record numbers at 1, so position 0 is record 1.
    lista.SetRecNo(linha + 1);
    lista.Edit();
    auto* sel = lista.FieldByName("SEL");
    // When inverting, 1 becomes 0 and anything else becomes 1.
    sel->SetAsInteger(inverter ? (sel->AsInteger() == 1 ? 0 : 1) : valor);
    lista.Post();
  }
  lista.First();
}

// ---- checks

bool TF_eDoc_Nativo::verificaSelecaoEnvio(const std::string& operacao) {
  // A failed check warns and lets the next ones run, so the user may see several warnings in one
  // go. Only the limit of 50 leaves at once. "E" is sending; any other operation is checked as
  // resolving.
  bool resultado = true;
  db::TQuery& q = Q_NFeSelecionada;
  if (!q.Active() || q.IsEmpty()) {
    Aviso("Atenção! Selecione uma nota para prosseguir! ");
    resultado = false;
  }
  // Fifty invoices pass and 51 are refused. The limit holds for sending, not for resolving.
  if (operacao == "E" && q.Active() && q.RecordCount() > 50) {
    Aviso("Atenção! Envio não permitido, selecione no máximo 50 NFe´s");
    return false;
  }
  db::TQuery s("Data_Base");
  // The states are read from the invoice table, not from the selection on screen. The ids come
  // from CLAUSULA_IN under key 1, so the selection must have been written there beforehand. NVL
  // makes an invoice without a state count as wrong; a plain <> on a null would leave it out of
  // the count.
  s.SQL.SetText(
      "SELECT COUNT(*) QTDE FROM KORDA_NFE.NOTA_FISCAL\n"
      " WHERE ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1)\n"
      "   AND NVL(SITUACAO, ' ') <> :situacao");
  s.ParamByName("situacao").SetAsString(operacao == "E" ? "D" : "P");
  s.Open();
  if (s.FieldByName("QTDE")->AsInteger() > 0) {
    Aviso(operacao == "E" ? std::string("Atenção! Somente é permitido enviar NFe em Digitação!") + "\r" +
                                "Utilize o botão resolver caso tenha NFe em Processamento."
                          : std::string("Atenção! Somente é permitido resolver NFe em Processamento!") + "\r" +
                                "Utilize o botão enviar caso tenha NFe em Digitação.");
    resultado = false;
  }
  Edoc::TFormaEmissao forma;
  retornarFormaEmissao(forma);
  // A reason is required only when sending in a mode other than 1, and one made of spaces counts
  // as missing.
  if (operacao == "E" && forma.codigo != 1 && rtl::Trim(retornarMotivoContingencia()).empty()) {
    Aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
    resultado = false;
  }
  return resultado;
}

// Follows the pattern of verificaSelecaoEnvio, but takes the states from the selection's own rows
// and applies the limit of 50 without regard to an operation.
bool TF_eDoc_Nativo::verificaSelecaoImpressaoDigitacao() {
  bool resultado = true;
  db::TQuery& q = Q_NFeSelecionada;
  if (!q.Active() || q.IsEmpty()) {
    Aviso("Atenção! Selecione uma nota para prosseguir! ");
    resultado = false;
  }
  if (q.Active() && q.RecordCount() > 50) {
    Aviso("Atenção! Envio não permitido, selecione no máximo 50 Notas");
    return false;
  }
  if (!Recusados(q, "SITUACAO", "NUMERO_DOCUMENTO", [](const std::string& s) { return s == "D"; }).first.empty()) {
    Aviso("Atenção! Somente é permitido imprimir Notas em Digitação!");
    resultado = false;
  }
  return resultado;
}

// At most one of the two messages can apply: with no rows there is nothing to refuse, so the list
// is empty whenever n is 0.
void TF_eDoc_Nativo::verificaSelecaoExportaXml(db::TQuery& q) {
  const auto [lista, n] = Recusados(q, "SITUACAO", "NUMERO_DOCUMENTO", AutorizadaOuCancelada);
  if (!lista.empty())
    AvisoEAborta("A(s) nota(s) " + lista +
                 " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas fiscais "
                 "Autorizadas ou Canceladas! ");
  if (n == 0) AvisoEAborta("Atenção! Selecione uma nota para prosseguir! ");
}

void TF_eDoc_Nativo::verificaSelecaoExportaXMLCTe(db::TQuery& q) {
  const auto [lista, n] = Recusados(q, "SITUACAO", "NUMERO_DOCUMENTO", AutorizadaOuCancelada);
  if (!lista.empty())
    AvisoEAborta("A(s) CTe(s) " + lista +
                 " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas ou "
                 "Canceladas! ");
  if (n == 0) AvisoEAborta("Atenção! Selecione uma CTe para prosseguir! ");
}

// The same rule as for NF-e and CT-e, but the manifest's query names its state and number columns
// differently.
void TF_eDoc_Nativo::verificaSelecaoExportaXMLMDFe(db::TQuery& q) {
  const auto [lista, n] = Recusados(q, "SITUACAO_MDFE", "NUMERO_MDFE", AutorizadaOuCancelada);
  if (!lista.empty())
    AvisoEAborta("O(s) MDFe(s) " + lista +
                 " selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes Autorizados ou "
                 "Cancelados! ");
  if (n == 0) AvisoEAborta("Atenção! Selecione uma MDFe para prosseguir! ");
}

// Observations are edited only on a selection wholly in typing; a selection with a cancelled
// invoice (and the others in typing) opens the text read-only; any other state is refused.
std::string TF_eDoc_Nativo::verificaSelecaoObservacoes(db::TQuery& q) {
  int n = 0;
  bool cancelada = false, outra = false;
  for (q.First(); !q.Eof(); q.Next(), ++n) {
    const std::string s = Campo(q, "SITUACAO");
    if (s == "C") cancelada = true;
    else if (s != "D") outra = true;
  }
  // The cursor goes back to the first row, which is the one whose observations are opened.
  q.First();
  if (n == 0) AvisoEAborta("Selecione uma nota para prosseguir!");
  // Another state outweighs a cancelled one: C, D and A together are refused, C and D give "C",
  // and D alone gives "D".
  if (outra) AvisoEAborta("Somente é permitido alterar observações de notas fiscais em digitaçao!");
  return cancelada ? "C" : "D";
}

// There is no read-only case here as there is for invoices: one cancelled document is enough to
// refuse the selection.
void TF_eDoc_Nativo::verificaSelecaoObservacoesCTe(db::TQuery& q) {
  const auto [lista, n] = Recusados(q, "SITUACAO", "NUMERO_DOCUMENTO", [](const std::string& s) { return s == "D"; });
  if (n == 0) AvisoEAborta("Selecione um conhecimento para prosseguir!");
  if (!lista.empty()) AvisoEAborta("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!");
}

void TF_eDoc_Nativo::verificaSelecaoObservacoesMDFe(db::TQuery& q) {
  const auto [lista, n] =
      Recusados(q, "SITUACAO_MDFE", "NUMERO_MDFE", [](const std::string& s) { return s == "D"; });
  if (n == 0) AvisoEAborta("Selecione um mdfe para prosseguir!");
  if (!lista.empty()) AvisoEAborta("Somente é permitido alterar observações de MDFe em digitaçao!");
}

// ---- observations

void TF_eDoc_Nativo::abrirObservacoes(const std::string& tipoId, double id) {
  Q_Observacoes.Close();
  // All three ids are cleared before one is set, because a parameter keeps its value between
  // openings and the id of a document opened earlier would still be bound.
  for (const char* p : {"id_nota_fiscal", "id_cte", "id_mdfe"}) Q_Observacoes.ParamByName(p).Clear();
  Q_Observacoes.ParamByName(tipoId).SetAsFloat(id);
  Q_Observacoes.Open();
}

// However many invoices are selected, the dialog opens on the observations of the first. The state
// found by the check goes along and tells the dialog whether the text may be changed.
void TF_eDoc_Nativo::observacoes() {
  const std::string situacao = verificaSelecaoObservacoes(*selecionarNFe());
  db::TQuery& sel = *selecionarNFe();
  sel.First();
  abrirObservacoes("id_nota_fiscal", sel.FieldByName("ID_NOTA_FISCAL")->AsFloat());
  mostrarObservacoes(situacao);
}

void TF_eDoc_Nativo::btnObservacoesViagemClick() {
  verificaSelecaoObservacoesCTe(*selecionarCTe());
  observacoesDoPrimeiro(*selecionarCTe(), "id_cte");
}

void TF_eDoc_Nativo::btnObservacaoMDFeClick() {
  verificaSelecaoObservacoesMDFe(*selecionarMDFe());
  observacoesDoPrimeiro(*selecionarMDFe(), "id_mdfe");
}

void TF_eDoc_Nativo::observacoesDoPrimeiro(db::TQuery& sel, const std::string& tipoId) {
  sel.First();
  // The parameter and the column share one name apart from case: "id_cte" is bound from column
  // ID_CTE.
  abrirObservacoes(tipoId, sel.FieldByName(rtl::UpperCase(tipoId))->AsFloat());
  // "D" can be fixed because both callers have just refused any selection not wholly in typing.
  mostrarObservacoes("D");
}

// Q_Observacoes must already be open on the wanted document: the dialog's type is read from its
// current row and is left empty when there are no observations.
void TF_eDoc_Nativo::mostrarObservacoes(const std::string& situacao) {
  auto* f = ui::Create<U_eDocObservacao::TF_eDocObservacao>(this);
  try {
    f->prc_set_situacaoDocumento(situacao);
    f->prc_set_tipoObservacao(Q_Observacoes.IsEmpty() ? std::string() : Campo(Q_Observacoes, "TIPO"));
    f->prc_set_database(&Q_Observacoes.Database());
    f->prc_set_dsObservacoes(&DS_Observacoes);
    f->prc_set_telaEdoc(this);
    f->ShowModal();
  } catch (...) {
    // The form is freed on both ways out, here before the error goes on to the caller and below
    // after a normal close.
    f->Free();
    throw;
  }
  f->Free();
}

// ---- XML export

void TF_eDoc_Nativo::btnExportaClick() { exportarXmlFacade(); }

void TF_eDoc_Nativo::exportarXmlFacade() {
  if (rotaDocumentoDestinado("Exportar")) return;
  // NFS-e has no number of its own: it falls under 0, is checked with the invoice rule and is told
  // apart only in gerenciaExportacao.
  const int tipo = abaMDFeVisivel() ? 2 : contextoCTe() ? 1 : 0;
  db::TQuery& sel = tipo == 2 ? *selecionarMDFe() : tipo == 1 ? *selecionarCTe() : *selecionarNFe();
  // The check runs before the question and outside the try, so a refusal raised there leaves this
  // method before the buttons are disabled.
  if (tipo == 2) verificaSelecaoExportaXMLMDFe(sel);
  else if (tipo == 1) verificaSelecaoExportaXMLCTe(sel);
  else verificaSelecaoExportaXml(sel);
  if (ui::MessageDlg("Deseja realmente Exportar o XML?", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) ==
      ui::mrYes) {
    habilitarBotoes(false, false);
    try {
      std::string pasta;
      if (ui::SelectDirectory("Selecione a pasta", "", pasta)) {
        RichProgresso->Clear();
        // The selection is asked for again after the dialogs, and the rows exported are those it
        // returns now.
        db::TQuery& nova = tipo == 2 ? *selecionarMDFe() : tipo == 1 ? *selecionarCTe() : *selecionarNFe();
        gerenciaExportacao(nova, pasta);
        exibirLog("", ui::clGreen);
        exibirLog("Xml gerado com Sucesso no caminho: " + pasta, ui::clGreen);
      }
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
      // Reached on the first document that fails, so the success line is not written. Files
      // already saved stay in the folder.
      exibirLog(" ", ui::clRed);
      exibirLog(e.what(), ui::clRed);
    }
  }
  // Reached after a "No", a cancelled folder choice, a success or a logged error, so the buttons
  // do not stay disabled.
  habilitarBotoes(true, false);
}

// The tabs are tested in the order used by exportarXmlFacade, with NFS-e added. An error in one
// document ends the loop. The manifest passes a function instead of a text, so its XML is fetched
// inside exportarXml and a failure there is reported like the others.
void TF_eDoc_Nativo::gerenciaExportacao(db::TQuery& q, const std::string& caminho) {
  for (q.First(); !q.Eof(); q.Next()) {
    if (abaMDFeVisivel()) exportarXmlDocumento(Campo(q, "CHAVE_ACESSO"), caminho, [&] { return xmlExportacaoMDFe(q); },
                                               "O MDFe " + Campo(q, "NUMERO_MDFE"));
    else if (contextoCTe()) exportarXmlDocumento(Campo(q, "CHAVE_ACESSO"), caminho, Campo(q, "ARQUIVO_CTE"),
                                                 "O CTe " + Campo(q, "NUMERO_DOCUMENTO"));
    else if (abaMostrada(TabSheetNFSe)) exportarXmlNFSe(Numero(q, "ID_NOTA_FISCAL"), caminho);
    else exportarXmlDocumento(Campo(q, "CHAVE_ACESSO"), caminho, Campo(q, "ARQUIVO_NFE"),
                              "A NFe " + Campo(q, "NUMERO_DOCUMENTO"));
  }
}

// The stored XML written as it is stored (UTF-8 bytes) as folder/key.xml. Only an error answer
// stored in its place is refused, not a document whose text happens to hold the word "exception".
void TF_eDoc_Nativo::exportarXmlDocumento(const std::string& chave, const std::string& caminho, const std::string& xml,
                                          const std::string& documento) {
  // Capturing xml by reference holds because exportarXml calls the function before it returns and
  // does not keep it.
  exportarXmlDocumento(chave, caminho, [&] { return xml; }, documento);
}

std::string TF_eDoc_Nativo::xmlExportacaoMDFe(db::TQuery& q) { return Campo(q, "ARQUIVO_MDFE"); }

void TF_eDoc_Nativo::exportarXmlDocumento(const std::string& chave, const std::string& caminho,
                                          const std::function<std::string()>& obterXml, const std::string& documento) {
  // All the checks run inside the function handed to exportarXml, so each refusal gets the same
  // error dialog as a failed write.
  exportarXml([&] {
    std::string xml = obterXml();
    // The trimmed copy serves only the checks; the file receives the text with its own leading and
    // trailing blanks.
    const std::string texto = rtl::Trim(xml);
    if (texto.empty()) throw rtl::Exception(documento + " não tem XML armazenado.");
    // A stored text that does not begin with "<" is not XML. validaException gets the first chance
    // to raise its own error; if it returns, the general message shows at most 200 bytes of the
    // text.
    if (texto[0] != '<') {
      Edoc::validaException(texto, delimitador);
      throw rtl::Exception(documento + " não tem um XML armazenado, e sim: " + texto.substr(0, 200));
    }
    // The key becomes the file name, so it must be exactly 44 digits; a key of 43 digits, or one
    // with a slash or a letter, is refused before a path is built.
    if (chave.size() != 44 || chave.find_first_not_of("0123456789") != std::string::npos)
      throw rtl::Exception(documento + " não tem uma chave de acesso válida: " + chave);
    return std::pair<std::string, std::string>(caminho + "/" + chave + ".xml", std::move(xml));
  });
}

// A failure is shown in a dialog and then thrown again with the same text, so exportarXmlFacade
// also logs it in red and the export stops.
void TF_eDoc_Nativo::exportarXml(const std::function<std::pair<std::string, std::string>()>& obter) {
  exibirLog("Recuperando XML", ui::clBlack);
  try {
    const auto [arquivo, xml] = obter();
    rtl::SaveFileBytesOr<rtl::Exception>(arquivo, xml, "Não foi possível gravar o arquivo " + arquivo);
  } catch (const std::exception& e) {
    const std::string msg = std::string("Problemas ao exportar XML!") + "\r" + e.what();
    ui::MessageDlg(msg, ui::TMsgDlgType::mtError, ui::mbOK);
    habilitarBotoes(true, false);
    throw rtl::Exception(msg);
  }
}

// ---- the load manifest's spreadsheet

void TF_eDoc_Nativo::btnExportaRomaneioExcelClick() {
  // A closed or empty list is ignored without a message.
  if (Q_Romaneio.Active() && !Q_Romaneio.IsEmpty()) U_KORDA::ExportaGridExcel(*cxGridDBTRomaneio);
}

std::string TF_eDoc_Nativo::removerCDATA(const std::string& retorno) {
  std::string xml = retorno;
  if (rtl::UpperCase(xml).find("<![CDATA[<") != std::string::npos) xml.erase(0, 9);
  // The longer mark goes first because it ends with the shorter one: removing "]]>" alone would
  // leave the delimiter text behind in the XML. Only the first occurrence of each is removed.
  for (const char* marca : {"\\\\linedelimiter]]>", "]]>"})
    if (auto p = xml.find(marca); p != std::string::npos) xml.erase(p, std::string(marca).size());
  return xml;
}

}  // namespace U_eDoc_Nativo
