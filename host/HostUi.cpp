#include "host/HostUi.h"

#include <cstring>
#include <stdexcept>
#include <fstream>
#include <istream>
#include <ostream>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UiScript.h"

namespace host {

HostUi::HostUi(std::ostream& out) : out_(out) {
  bridge_.api_version = KORDA_HOST_API_VERSION;
  bridge_.context = this;
  bridge_.read_line = &HostUi::ReadLine;
  bridge_.show = &HostUi::ShowLine;
}

namespace {

const char kOutraSessao[] = "outra-sessao";

// The statement of a host line "outra-sessao COMANDO", or "" for a line of the user.
std::string OtherSessionSql(const std::string& line) {
  std::string t = rtl::Trim(line);
  if (t.rfind(kOutraSessao, 0) != 0 || (t.size() > sizeof kOutraSessao - 1 && t[sizeof kOutraSessao - 1] != ' '))
    return "";
  return rtl::Trim(t.substr(sizeof kOutraSessao - 1));
}

}  // namespace

void HostUi::UseScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rtl::EInOutError("Não foi possível abrir o roteiro " + path);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // A malformed script stops here, before the module is loaded.
    if (OtherSessionSql(line).empty()) ui::ParseScriptLine(line, n);
    script_.push_back(line);
  }
  in_ = nullptr;
}

void HostUi::UseTerminal(std::istream& in) { in_ = &in; }

std::vector<std::string> HostUi::Unused() const {
  std::vector<std::string> out;
  for (size_t i = next_; i < script_.size(); ++i)
    if (!OtherSessionSql(script_[i]).empty() || !ui::ParseScriptLine(script_[i], static_cast<int>(i + 1)).Verb.empty())
      out.push_back(script_[i]);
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
    // The host's own lines run in their turn, between the user's actions.
    std::string sql;
    while (self->next_ < self->script_.size() && !(sql = OtherSessionSql(self->script_[self->next_])).empty()) {
      ++self->next_;
      self->Show("outra sessão> " + sql);
      try {
        if (!self->OtherSession) throw std::runtime_error("nenhuma outra sessão disponível");
        self->OtherSession(sql);
      } catch (const std::exception& e) {
        self->Show(std::string("korda-host: erro na outra sessão: ") + e.what());
        self->otherFailed_ = true;
      }
    }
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
