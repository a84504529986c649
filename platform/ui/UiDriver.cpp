/*
 * Converts between dialog buttons, modal results and user text with one table, kButtons, and a
 * list of answer aliases. Lookups scan the table by button bit or by result, and its order is also
 * the display order. DescribeRequest uses these lookups to print a dialog as one line, while
 * ParseModalResult goes the other way, from a typed answer to a result.
 */
#include "platform/ui/UiDriver.h"

#include <cctype>

namespace ui {

namespace {
struct Btn {
  TMsgDlgButtons b;
  TModalResult r;
  const char* caption;
};
// ButtonList returns buttons in row order, so moving a row changes the order in which they are
// listed. A button without a row has no result or caption and drops out of lists.
const Btn kButtons[] = {{mbYes, mrYes, "Sim"},
                        {mbNo, mrNo, "Não"},
                        {mbOK, mrOk, "OK"},
                        {mbCancel, mrCancel, "Cancelar"},
                        {mbAbort, mrAbort, "Abortar"},
                        {mbRetry, mrRetry, "Repetir"},
                        {mbIgnore, mrIgnore, "Ignorar"},
                        {mbAll, mrAll, "Todos"},
                        {mbNoToAll, mrNoToAll, "Não para todos"},
                        {mbYesToAll, mrYesToAll, "Sim para todos"},
                        {mbClose, mrClose, "Fechar"}};

// Reduces an answer to a form fit for comparing: "&Não" gives "nao", since '&' is dropped and the
// UTF-8 pair C3 A3 becomes 'a'. Pairs after C3 that are not listed become '?', which matches no
// alias.
std::string Fold(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '&') continue;
    // The accented letters of the answers ("Não") fold to their plain letter.
    if (c == 0xC3 && i + 1 < s.size()) {
      unsigned char d = static_cast<unsigned char>(s[++i]);
      if (d == 0xA3 || d == 0x83) out += 'a';
      else if (d == 0xA7 || d == 0x87) out += 'c';
      else out += '?';
      continue;
    }
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}
}  // namespace

// Compares for equality, so a set of several buttons, such as mbYesNo (1 | 2 = 3), matches no row
// and gives mrNone.
TModalResult ButtonResult(TMsgDlgButtons button) {
  for (const auto& b : kButtons)
    if (b.b == button) return b.r;
  return mrNone;
}

std::string ButtonCaption(TMsgDlgButtons button) {
  for (const auto& b : kButtons)
    if (b.b == button) return b.caption;
  return "";
}

// Tests bits, so the input may be a set: mbOKCancel is 4 | 8 = 12 and gives mbOK, then mbCancel.
// Bits without a row are ignored.
std::vector<TMsgDlgButtons> ButtonList(TMsgDlgButtons set) {
  std::vector<TMsgDlgButtons> out;
  for (const auto& b : kButtons)
    if (set & b.b) out.push_back(b.b);
  return out;
}

std::string ModalResultCaption(TModalResult r) {
  for (const auto& b : kButtons)
    if (b.r == r) return b.caption;
  return "";
}

// The whole folded text has to equal an alias: "NÃO" becomes "nao" and gives mrNo, while "sim,
// claro" gives mrNone.
TModalResult ParseModalResult(const std::string& text) {
  std::string f = Fold(text);
  struct Alias {
    const char* name;
    TModalResult r;
  };
  static const Alias kAliases[] = {{"sim", mrYes},
                                   {"yes", mrYes},
                                   {"s", mrYes},
                                   {"y", mrYes},
                                   {"nao", mrNo},
                                   {"no", mrNo},
                                   {"n", mrNo},
                                   {"ok", mrOk},
                                   {"cancelar", mrCancel},
                                   {"cancel", mrCancel},
                                   {"abortar", mrAbort},
                                   {"abort", mrAbort},
                                   {"repetir", mrRetry},
                                   {"retry", mrRetry},
                                   {"ignorar", mrIgnore},
                                   {"ignore", mrIgnore},
                                   {"todos", mrAll},
                                   {"all", mrAll},
                                   {"nao para todos", mrNoToAll},
                                   {"notoall", mrNoToAll},
                                   {"sim para todos", mrYesToAll},
                                   {"yestoall", mrYesToAll},
                                   {"fechar", mrClose},
                                   {"close", mrClose}};
  for (const auto& a : kAliases)
    if (f == a.name) return a.r;
  return mrNone;
}

// A message titled Aviso with the text "Gravar?" and mbYesNo becomes "[Aviso] Gravar? {Sim/Não}".
// The leading '[' is also the character by which TerminalUiDriver::ReadLine recognises a dialog.
std::string DescribeRequest(const DialogRequest& r) {
  std::string s;
  switch (r.Kind) {
    case DialogKind::Message: {
      s = "[" + r.Title + "] " + r.Text + " {";
      bool first = true;
      for (auto b : ButtonList(r.Buttons)) {
        s += (first ? "" : "/") + ButtonCaption(b);
        first = false;
      }
      s += "}";
      break;
    }
    case DialogKind::InputQuery: s = "[" + r.Title + "] " + r.Text + " (entrada: \"" + r.Value + "\")"; break;
    case DialogKind::OpenFile: s = "[" + r.Title + "] abrir arquivo " + r.Filter; break;
    case DialogKind::SaveFile: s = "[" + r.Title + "] salvar arquivo \"" + r.Value + "\" " + r.Filter; break;
    case DialogKind::SelectFolder: s = "[" + r.Title + "] escolher pasta"; break;
    case DialogKind::SelectPrinter: s = "[" + r.Title + "] escolher impressora"; break;
  }
  return s;
}

}  // namespace ui
