#include "host/HostUi.h"

#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/UiScript.h"

namespace host {

HostUi::HostUi(std::ostream& out) : out_(out) {
  bridge_.api_version = KORDA_HOST_API_VERSION;
  bridge_.context = this;
  bridge_.read_line = &HostUi::ReadLine;
  bridge_.show = &HostUi::ShowLine;
}

void HostUi::UseScript(const std::string& path) {
  ui::LoadScript(path);  // a malformed script stops here, before the module is loaded
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) script_.push_back(line);
  in_ = nullptr;
}

void HostUi::UseTerminal(std::istream& in) { in_ = &in; }

std::vector<std::string> HostUi::Unused() const {
  std::vector<std::string> out;
  for (size_t i = next_; i < script_.size(); ++i)
    if (!ui::ParseScriptLine(script_[i], static_cast<int>(i + 1)).Verb.empty()) out.push_back(script_[i]);
  return out;
}

void HostUi::Show(const std::string& line) { out_ << line << "\n" << std::flush; }

int HostUi::ReadLine(void* ctx, const char* what, char* buffer, size_t size) {
  auto* self = static_cast<HostUi*>(ctx);
  std::string line;
  if (self->in_) {
    std::string context = what ? what : "";
    bool dialog = !context.empty() && context[0] == '[';
    if (!context.empty()) self->out_ << context << (context.back() == '\n' ? "" : "\n");
    self->out_ << (dialog ? "resposta> " : "ação> ") << std::flush;
    if (!std::getline(*self->in_, line)) return 0;
  } else {
    if (self->next_ >= self->script_.size()) return 0;
    line = self->script_[self->next_++];
  }
  if (size == 0) return 0;
  size_t n = std::min(line.size(), size - 1);
  std::memcpy(buffer, line.data(), n);
  buffer[n] = '\0';
  return 1;
}

void HostUi::ShowLine(void* ctx, const char* line) { static_cast<HostUi*>(ctx)->Show(line ? line : ""); }

}  // namespace host
