#pragma once
// Message dialogs, input queries and the file, folder and printer dialogs; all ask the UiDriver.
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/UiDriver.h"

namespace ui {

// Title the platform gives each dialog kind ("Aviso", "Erro", "Informação", "Confirmação").
std::string MsgDlgTitle(TMsgDlgType t);
// Shows a message with buttons; returns the modal result of the button chosen.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// MessageDlg with the button that Enter picks.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
               TMsgDlgButtons DefaultButton);
// A plain information message with OK.
void ShowMessage(const std::string& Msg);
// Asks for a text; true and Value changed when the user confirms.
bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);
// Asks for a text; the default when the user cancels.
std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default);
// Asks for a folder; true and Directory changed when the user picks one.
bool SelectDirectory(const std::string& Caption, const std::string& Root, std::string& Directory);

// Open-file dialog component.
class TOpenDialog : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TOpenDialog"; }
  std::string Title, FileName, Filter, InitialDir, DefaultExt;
  int FilterIndex = 1;
  // Shows the dialog; true with FileName set when the user picks a file.
  virtual bool Execute();

 protected:
  virtual DialogKind Kind() const { return DialogKind::OpenFile; }
};

// Save-file dialog component.
class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  std::string ClassName() const override { return "TSaveDialog"; }

 protected:
  DialogKind Kind() const override { return DialogKind::SaveFile; }
};

// Printer-selection dialog: the user picks one of Printers; PrinterName holds the choice.
class TPrintDialog : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TPrintDialog"; }
  std::vector<std::string> Printers;
  std::string PrinterName;
  int Copies = 1;
  // Shows the dialog; true with PrinterName set when the user confirms.
  bool Execute();
};

}  // namespace ui
