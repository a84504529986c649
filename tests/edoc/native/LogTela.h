#pragma once
// The progress log of a manager screen as it stood when the screen closed, for the tests of the
// document roads.
#include <string>
#include <utility>
#include <vector>

#include "edoc/native/U_eDoc_Nativo.h"

struct LogTela {
  std::vector<std::pair<std::string, ui::TColor>> linhas;

  // Keeps the screen's log lines when it closes (its own closing still runs).
  void Capturar(U_eDoc_Nativo::TF_eDoc_Nativo& f) {
    auto fechar = f.OnClose;
    f.OnClose = [this, &f, fechar](ui::TComponent* quem, ui::TCloseAction& a) {
      linhas.clear();
      for (const auto& x : f.RichProgresso->Lines()) linhas.push_back({x.Text, x.Color});
      if (fechar) fechar(quem, a);
    };
  }
  // The lines, one a line.
  std::string Texto() const {
    std::string s;
    for (const auto& l : linhas) s += l.first + "\n";
    return s;
  }
  // A line holding the text in that colour.
  bool Tem(const std::string& parte, ui::TColor cor) const {
    for (const auto& x : linhas)
      if (x.first.find(parte) != std::string::npos && x.second == cor) return true;
    return false;
  }
};
