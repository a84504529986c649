/*
 * Turns a form into text by walking its control tree depth first. RenderForm writes the form's
 * header, then RenderControl writes a line for each showing child and recurses one level deeper.
 * Renderers added through RegisterControlRenderer sit in one shared list and run after the
 * control's own line, before its children.
 */
#include "platform/ui/FormText.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Forms.h"

namespace ui {

namespace {
std::vector<ControlRenderer>& Renderers() {
  static std::vector<ControlRenderer> r;
  return r;
}

// Drops trailing line breaks and joins the rest, so "a\r\nb\n" becomes "a / b" and the value stays
// on its control's line.
std::string OneLine(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  std::string o;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') continue;
    o += s[i] == '\n' ? std::string(" / ") : std::string(1, s[i]);
  }
  return o;
}

void RenderControl(const TControl& c, int depth, std::string& out) {
  // Returning before the recursion leaves out everything inside a control that is not showing.
  if (!c.Showing()) return;
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  std::string line = indent + c.ClassName() + " " + c.Name();
  if (!c.Caption.empty()) line += " \"" + c.Caption + "\"";
  std::string v = c.DisplayValue();
  if (!v.empty() && v != c.Caption) line += " = " + OneLine(v);
  if (!c.Enabled) line += " [desabilitado]";
  out += line + "\n";
  for (const auto& r : Renderers()) out += r(c, indent + "  ");
  std::vector<TControl*> kids = c.Controls();
  std::stable_sort(kids.begin(), kids.end(),
                   [](TControl* a, TControl* b) { return a->Top != b->Top ? a->Top < b->Top : a->Left < b->Left; });
  for (const TControl* k : kids) RenderControl(*k, depth + 1, out);
}
}  // namespace

void RegisterControlRenderer(ControlRenderer r) { Renderers().push_back(std::move(r)); }

std::string RenderForm(const TForm& form) {
  std::string out = "== " + form.ClassName() + " " + form.Name() + " \"" + form.Caption + "\"" +
                    (form.Modal() ? " (modal)" : "") + " ==\n";
  std::vector<TControl*> kids = form.Controls();
  std::stable_sort(kids.begin(), kids.end(),
                   [](TControl* a, TControl* b) { return a->Top != b->Top ? a->Top < b->Top : a->Left < b->Left; });
  for (const TControl* k : kids) RenderControl(*k, 1, out);
  return out;
}

}  // namespace ui
