#pragma once
// The Enter-key rule every base form shares: Enter moves to the next field as Tab would, except
// in the kinds of control that use Enter themselves.
#include "platform/ui/Forms.h"

namespace RegraEnter {

// Which controls keep their Enter, and the variant of the filter dialogs.
struct Excecoes {
  // Memos keep Enter (a line break) instead of moving on.
  bool memo = false;
  // Move only when the form has an active control; a failure while moving is ignored.
  bool tolerante = false;
};

// Applies the rule to a key typed on the form: on Enter (13) swallows it and moves the focus to the
// next control, or moves a DB grid's selected column one to the right (back to 0 after the last).
void Aplica(ui::TForm& form, char& key, const Excecoes& excecoes);

}  // namespace RegraEnter
