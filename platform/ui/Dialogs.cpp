/*
 * Turns each standard prompt (message, text input, folder, file, printer) into a DialogRequest,
 * passes it to the application's driver through Ask, and maps the DialogAnswer back to a result
 * code or a bool. Nothing here draws a window, so how a prompt is shown or answered is up to the
 * driver. The functions that return bool write the caller's variable or the dialog's property only
 * after an mrOk answer, so a cancelled prompt leaves the earlier value in place.
 */
#include "platform/ui/Dialogs.h"

#include <algorithm>

#include "platform/ui/Forms.h"

namespace ui {

std::string MsgDlgTitle(TMsgDlgType t) {
  switch (t) {
    case TMsgDlgType::mtWarning: return "Aviso";
    case TMsgDlgType::mtError: return "Erro";
    case TMsgDlgType::mtInformation: return "Informação";
    case TMsgDlgType::mtConfirmation: return "Confirmação";
    case TMsgDlgType::mtCustom: break;
  }
  // Reached for mtCustom, which has no caption of its own.
  return Application()->Title;
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
               TMsgDlgButtons DefaultButton) {
  DialogRequest r;
  r.Kind = DialogKind::Message;
  r.Title = MsgDlgTitle(DlgType);
  r.Text = Msg;
  r.MsgType = DlgType;
  // An empty button set becomes mbOK, so the list.front() fallback below has a button to work
  // with.
  r.Buttons = Buttons ? Buttons : mbOK;
  auto list = ButtonList(r.Buttons);
  // A default that is not among the shown buttons, including the 0 passed by the shorter overload,
  // gives way to the first button of the list.
  r.DefaultResult = (DefaultButton & r.Buttons) ? ButtonResult(DefaultButton) : ButtonResult(list.front());
  return Application()->Driver().Ask(r).Result;
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return MessageDlg(Msg, DlgType, Buttons, HelpCtx, 0);
}

void ShowMessage(const std::string& Msg) {
  DialogRequest r;
  r.Title = Application()->Title;
  r.Text = Msg;
  r.MsgType = TMsgDlgType::mtCustom;
  r.Buttons = mbOK;
  r.DefaultResult = mrOk;
  Application()->Driver().Ask(r);
}

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  DialogRequest r;
  r.Kind = DialogKind::InputQuery;
  r.Title = Caption;
  r.Text = Prompt;
  r.Value = Value;
  r.Buttons = mbOK | mbCancel;
  r.DefaultResult = mrOk;
  DialogAnswer a = Application()->Driver().Ask(r);
  // Only the result is tested, so an empty text confirmed with OK counts as an answer.
  if (a.Result != mrOk) return false;
  Value = a.Value;
  return true;
}

// Cancelling and confirming the unchanged default give the same result; call InputQuery to tell
// them apart.
std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default) {
  std::string v = Default;
  return InputQuery(Caption, Prompt, v) ? v : Default;
}

bool SelectDirectory(const std::string& Caption, const std::string& Root, std::string& Directory) {
  DialogRequest r;
  r.Kind = DialogKind::SelectFolder;
  r.Title = Caption;
  r.InitialDir = Root;
  r.Value = Directory;
  r.Buttons = mbOK | mbCancel;
  DialogAnswer a = Application()->Driver().Ask(r);
  // Unlike InputQuery, an empty value counts as a cancel here.
  if (a.Result != mrOk || a.Value.empty()) return false;
  Directory = a.Value;
  return true;
}

bool TOpenDialog::Execute() {
  DialogRequest r;
  r.Kind = Kind();
  r.Title = Title.empty() ? (Kind() == DialogKind::SaveFile ? "Salvar como" : "Abrir") : Title;
  r.Value = FileName;
  r.Filter = Filter;
  r.InitialDir = InitialDir;
  r.DefaultExt = DefaultExt;
  r.Buttons = mbOK | mbCancel;
  DialogAnswer a = Application()->Driver().Ask(r);
  if (a.Result != mrOk || a.Value.empty()) return false;
  FileName = a.Value;
  // A name typed without extension gets one, as the platform's dialog does: the chosen
  // filter's extension when it names one ("*.XLSX"), else DefaultExt.
  if (!DefaultExt.empty()) {
    auto slash = FileName.find_last_of('/');
    auto dot = FileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/report" still gets an extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
      std::string ext = DefaultExt[0] == '.' ? DefaultExt.substr(1) : DefaultExt;
      std::vector<std::string> parts;
      size_t start = 0;
      for (size_t bar; (bar = Filter.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(Filter.substr(start, bar - start));
      parts.push_back(Filter.substr(start));
      // Filter alternates labels and patterns and FilterIndex counts from 1: in
      // "Excel|*.xlsx;*.xls|Text|*.txt", index 2 gives parts[3], "*.txt". Values below 1 count as
      // 1.
      size_t patternAt = static_cast<size_t>(std::max(FilterIndex, 1)) * 2 - 1;
      if (!Filter.empty() && patternAt < parts.size()) {
        std::string pattern = parts[patternAt].substr(0, parts[patternAt].find(';'));
        // Only the first pattern of a group is used, so "*.xlsx;*.xls" yields "xlsx"; "*.*" has a
        // wildcard after the dot and keeps DefaultExt.
        if (pattern.rfind("*.", 0) == 0 && pattern.find_first_of("*?", 2) == std::string::npos) ext = pattern.substr(2);
      }
      FileName += "." + ext;
    }
  }
  return true;
}

bool TPrintDialog::Execute() {
  DialogRequest r;
  r.Kind = DialogKind::SelectPrinter;
  r.Title = "Imprimir";
  r.Choices = Printers;
  r.Value = PrinterName;
  r.Buttons = mbOK | mbCancel;
  DialogAnswer a = Application()->Driver().Ask(r);
  if (a.Result != mrOk) return false;
  PrinterName = a.Value;
  return true;
}

}  // namespace ui
