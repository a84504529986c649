/*
 * Reads user-action scripts into lists of ScriptAction. LoadScript reads a file into memory and
 * hands the text to ParseScript, which feeds it line by line to ParseScriptLine. That splits a
 * line into tokens, takes the first as the verb and checks it against ScriptVerbs, so the help
 * list is also the list of legal verbs. An error in one line throws, and no partial script is
 * returned.
 */
#include "platform/ui/UiScript.h"

#include <fstream>
#include <sstream>

#include "platform/ui/UiDriver.h"

namespace ui {

// ParseScriptLine rejects a verb that is not in this list, so a new one has to be added here
// before a script can use it. The list is built on the first call and the reference stays valid
// afterwards.
const std::vector<std::pair<std::string, std::string>>& ScriptVerbs() {
  static const std::vector<std::pair<std::string, std::string>> kVerbs = {
      {"answer", "answer BOTÃO — responde a próxima mensagem (Sim, Não, OK, Cancelar, ...)"},
      {"expect-message", "expect-message \"texto\" — a próxima mensagem tem exatamente este texto"},
      {"expect-contains", "expect-contains \"parte\" — a próxima mensagem contém este trecho"},
      {"expect-title", "expect-title \"título\" — o próximo diálogo tem este título"},
      {"input", "input \"texto\" — confirma a próxima caixa de entrada com este texto"},
      {"choose-file", "choose-file CAMINHO — escolhe o arquivo no próximo diálogo de abrir/salvar"},
      {"choose-folder", "choose-folder CAMINHO — escolhe a pasta no próximo diálogo de pastas"},
      {"choose-printer", "choose-printer \"nome\" — escolhe a impressora no próximo diálogo de impressão"},
      {"cancel", "cancel — cancela o próximo diálogo"},
      {"expect-form", "expect-form NOME — a próxima tela aberta é este formulário"},
      {"type", "type CONTROLE texto — digita no controle (edit, memo, data, número, combo)"},
      {"select", "select CONTROLE \"item\" — escolhe um item (combo, lista, grupo de opções, aba)"},
      {"check", "check CONTROLE — marca a caixa"},
      {"uncheck", "uncheck CONTROLE — desmarca a caixa"},
      {"click", "click CONTROLE — clica no botão, item de menu ou controle"},
      {"dblclick", "dblclick CONTROLE — clique duplo (na grade: na linha focada)"},
      {"focus", "focus CONTROLE — põe o foco no controle"},
      {"key", "key TECLA — pressiona uma tecla na tela (Enter, Esc, F5, Ctrl+S, ...)"},
      {"timer", "timer CONTROLE — dispara o temporizador"},
      {"close", "close — fecha a tela atual (como o botão fechar da janela)"},
      {"expect-value", "expect-value CONTROLE \"texto\" — o controle mostra este valor"},
      {"expect-enabled", "expect-enabled CONTROLE — o controle está habilitado"},
      {"expect-disabled", "expect-disabled CONTROLE — o controle está desabilitado"},
      {"row", "row GRADE N — foca a linha N (a partir de 1) da grade"},
      {"tick", "tick GRADE N — marca a linha N da grade"},
      {"untick", "untick GRADE N — desmarca a linha N da grade"},
      {"sort", "sort GRADE COLUNA — clica no título da coluna da grade"},
      {"filter", "filter GRADE \"expressão\" — aplica um filtro à grade"},
      {"expect-rows", "expect-rows GRADE N — a grade mostra N linhas"},
  };
  return kVerbs;
}

// With Args edNome, Ana and Maria, Rest(1) gives "Ana Maria". Runs of blanks between unquoted
// words shrink to one; quoting the text keeps them.
std::string ScriptAction::Rest(size_t i) const {
  std::string s;
  for (size_t k = i; k < Args.size(); ++k) s += (k > i ? " " : "") + Args[k];
  return s;
}

// expect-form is absent because it concerns a screen opening and has its own test, IsFormOpenVerb.
bool ScriptAction::IsDialogVerb() const {
  return Verb == "answer" || Verb == "input" || Verb == "choose-file" || Verb == "choose-folder" ||
         Verb == "choose-printer" || Verb == "cancel" || Verb == "expect-message" || Verb == "expect-contains" ||
         Verb == "expect-title";
}

ScriptAction ParseScriptLine(const std::string& line, int lineNo) {
  ScriptAction a;
  a.Line = lineNo;
  a.Raw = line;
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // A '#' starts a comment only before the first token; later it is plain text, so "type edCor
    // #12" keeps "#12" as an argument.
    if (c == '#' && tokens.empty()) break;
    std::string tok;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // Inside quotes a backslash escapes the next character: n and r give line breaks, others
        // stand for themselves. A Windows path in quotes therefore needs doubled backslashes,
        // while an unquoted one is taken literally.
        if (line[i] == '\\' && i + 1 < line.size()) {
          char e = line[i + 1];
          tok += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          tok += line[i++];
        }
      }
      if (!closed) throw EUiScriptError("linha " + std::to_string(lineNo) + ": aspas não fechadas");
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
        tok += line[i++];
    }
    // Pushed even when empty, so a pair of quotes with nothing between them still counts as an
    // argument.
    tokens.push_back(tok);
  }
  // Blank and comment lines return here with Line and Raw set but no Verb, which is how
  // ParseScript knows to drop them.
  if (tokens.empty()) return a;
  a.Verb = tokens.front();
  a.Args.assign(tokens.begin() + 1, tokens.end());
  bool known = false;
  for (const auto& v : ScriptVerbs())
    if (v.first == a.Verb) known = true;
  if (!known) throw EUiScriptError("linha " + std::to_string(lineNo) + ": ação desconhecida \"" + a.Verb + "\"");
  return a;
}

std::vector<ScriptAction> ParseScript(const std::string& text) {
  std::vector<ScriptAction> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // n also counts the lines that are dropped, so the numbers in error messages match the lines
    // of the text.
    ScriptAction a = ParseScriptLine(line, ++n);
    if (!a.Verb.empty()) out.push_back(std::move(a));
  }
  return out;
}

std::vector<ScriptAction> LoadScript(const std::string& path) {
  // Binary mode leaves the CR of a CRLF ending in the line; ParseScriptLine skips it as a blank
  // outside quotes.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rtl::EInOutError("Não foi possível abrir o roteiro " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseScript(ss.str());
}

}  // namespace ui
