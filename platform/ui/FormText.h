#pragma once
// A plain-text picture of a form: its controls, captions, values and grid rows.
#include <functional>
#include <string>

namespace ui {

class TForm;
class TControl;

// Renders a form and its showing controls, one per line, indented by nesting.
std::string RenderForm(const TForm& form);
// Extra lines for a control (grids register theirs); returns "" when it adds nothing.
using ControlRenderer = std::function<std::string(const TControl& control, const std::string& indent)>;
// Adds a renderer asked for every control; layers above register theirs once (e.g. the grid).
void RegisterControlRenderer(ControlRenderer r);

}  // namespace ui
